#pragma once
// Test environment of the LP parser frame and the LP text reader and writer:
// the shared service environment with the parser switches of the simplex
// component, a whole-file read and a search by message prefix.

#include <array>
#include <string>

#include "core/store/param_table.h"
#include "core/testing/service_env.h"
#include "formats/lp_parser_base.h"

namespace zb::testing {

inline constexpr std::array c_lp_text_rows = {
    store::bool_row(kova::c_param_linear_parser_verbose_mode, "kova.linear_parser_verbose_mode", "false",
                    "Verbose LP parsers"),
    store::bool_row(kova::c_param_saving_statistics, "kova.saving_statistics", "false", "Input statistics"),
};

class lp_text_env : public service_env {
public:
    lp_text_env() : service_env(c_lp_text_rows) {}

    std::string read(const std::string& full) const { return read_bytes(full); }
    // The first message that begins with `prefix`, or the empty text.
    std::string message_starting(const std::string& prefix) const {
        for (const log_entry& e : log().entries()) {
            if (e.text.rfind(prefix, 0) == 0) return e.text;
        }
        return {};
    }
};

}  // namespace zb::testing
