/*
 * Decides whether a running interpreter fits the series the module was built for, and formats the
 * texts shown to the user.
 */
#include "module/version_info.h"

#include <cstring>

#include "core/base/ssb.h"

namespace zb::module_info {

bool interpreter_matches(const char* series, const char* running_version) {
    if (series == nullptr || running_version == nullptr) return false;
    const std::size_t length = std::strlen(series);
    if (std::strncmp(running_version, series, length) != 0) return false;
    // The prefix matched, so this index reads at worst the closing zero character, which is no
    // digit. Series "3.1" against "3.11.7" finds '1' here and is refused.
    const char next = running_version[length];
    return next < '0' || next > '9';
}

std::string interpreter_mismatch_message(const char* series, const char* running_version) {
    // A null text is refused by interpreter_matches, so it can also arrive here, and %s needs a
    // real string.
    return ssb("Python version mismatch: module was compiled for Python %s, but the interpreter version is "
               "incompatible: %s.",
               series != nullptr ? series : "", running_version != nullptr ? running_version : "")
        .c_str();
}

std::string module_text(const char* module_name) {
    return ssb("module <%s> - SAT & LP solvers and encoders.", module_name).c_str();
}

std::string submodule_text(const char* module_name, const char* submodule_name) {
    return ssb("submodule <%s.%s>", module_name, submodule_name).c_str();
}

}  // namespace zb::module_info
