#pragma once
// Version texts of the module and the interpreter check made at import.
// The module accepts only the interpreter series it was built for: a
// running version "3.11.7" matches the series "3.11", while "3.110" or
// "3.12.1" do not.

#include <string>

namespace zb::module_info {

// The module's own version, also its Python __version__.
inline constexpr const char* module_version = "0.3.1.2975";

// True when the running interpreter's version text belongs to `series`: it
// begins with the series and the next character is not a decimal digit.
bool interpreter_matches(const char* series, const char* running_version);

// The import error text for a refused interpreter.
std::string interpreter_mismatch_message(const char* series, const char* running_version);

// "module <brisel> - SAT & LP solvers and encoders." for the name brisel.
std::string module_text(const char* module_name);
// "submodule <brisel.bxpr>" for brisel and bxpr.
std::string submodule_text(const char* module_name, const char* submodule_name);

}  // namespace zb::module_info
