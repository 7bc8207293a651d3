#pragma once
// glcs::glcs_algorithm: the GLCS solver as the manager sees it, the
// component of algorithm type glcs (1). Constructing it creates its
// implementation (glcs::glcs_algorithm_impl) and registers the GLCS
// parameter table with the process-wide root's parameter manager, so the
// process-wide root must exist first. The runner asks is_enabled (the
// parameter "glcs.algorithm_enable") before each run and drives the
// implementation through the zb::algorithm_base operations.

#include "app/algorithm_base.h"

namespace glcs {

class glcs_algorithm : public zb::algorithm_base {
public:
    glcs_algorithm();
    ~glcs_algorithm() override = default;

    bool is_enabled() const override;

    // Whether "glcs.algorithm_enable" is set; needs no facade object.
    static bool is_enable();
    // "GLCS"; needs no facade object.
    static const char* get_name();
};

}  // namespace glcs
