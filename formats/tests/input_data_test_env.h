#pragma once
// Test environment of the model file readers: the shared service
// environment with the parser switch the LP readers look up.

#include "core/store/param_desc.h"
#include "core/testing/service_env.h"

namespace zb::testing {

class formats_env : public service_env {
public:
    formats_env()
        : service_env({
              // The parser switch the LP readers look up, as the KOVA table registers it.
              {304, store::param_desc("kova.linear_parser_verbose_mode", "false", "", "", store::value_type::bool_type,
                                      "Enable/disable verbose logging mode for all Linear parsers")},
          }) {}
};

}  // namespace zb::testing
