#pragma once
// Hooks that take the texts the parsing runtime would write to its console
// and pass them to the log under the module "antl": errors through log_e,
// information through log_i. The syntax error listener of the constraint
// language reports every syntax error through log_e.

#include <string>

namespace antlr4 {

void log_e(const std::string& text);
void log_i(const std::string& text);

}  // namespace antlr4
