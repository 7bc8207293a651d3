#pragma once
// Test environment of the LP parser frame and the LP text reader and writer:
// the shared service environment with the parser switches of the simplex
// component, a whole-file read and a search by message prefix.

#include <string>

#include "core/store/param_desc.h"
#include "core/testing/service_env.h"
#include "formats/lp_parser_base.h"

namespace zb::testing {

class lp_text_env : public service_env {
public:
    lp_text_env()
        : service_env({
              {kova::c_param_linear_parser_verbose_mode,
               store::param_desc("kova.linear_parser_verbose_mode", "false", "false", "true",
                                 store::value_type::bool_type, "Verbose LP parsers")},
              {kova::c_param_saving_statistics,
               store::param_desc("kova.saving_statistics", "false", "false", "true", store::value_type::bool_type,
                                 "Input statistics")},
          }) {}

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
