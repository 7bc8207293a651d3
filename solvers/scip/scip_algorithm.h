#pragma once
// scipa::scip_algorithm: the facade of the scip component, algorithm type
// scip (7): an outside SCIP 10 library, loaded at run time from
// "scip.lib_scip_path", solves the run's LP/MIP file.
//
//   auto scip = std::make_shared<scipa::scip_algorithm>();   // registers "scip.*"
//   if (scip->is_enabled()) application.run_algorithm_solvers(*scip);
//
// Constructing one creates the implementation and registers the nine
// "scip.*" parameters with the process-wide parameter manager.

#include <string>

#include "app/algorithm_base.h"

namespace scipa {

class scip_algorithm : public zb::algorithm_base {
public:
    scip_algorithm();
    ~scip_algorithm() override = default;

    // "scip.algorithm_enable".
    bool is_enabled() const override;
    static bool is_enable();
    static std::string get_name();
};

}  // namespace scipa
