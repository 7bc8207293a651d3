#pragma once
// Test environment of the model file readers: the shared service
// environment with the parser switch the LP readers look up.

#include <array>

#include "core/store/param_table.h"
#include "core/testing/service_env.h"

namespace zb::testing {

// The parser switch the LP readers look up, as the KOVA table registers it.
inline constexpr std::array c_formats_rows = {
    store::bool_row(304, "kova.linear_parser_verbose_mode", "false",
                    "Enable/disable verbose logging mode for all Linear parsers"),
};

class formats_env : public service_env {
public:
    formats_env() : service_env(c_formats_rows) {}
};

}  // namespace zb::testing
