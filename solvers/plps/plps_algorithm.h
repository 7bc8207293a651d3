#pragma once
// plps::plps_algorithm: the facade of the PLPS presolver, the solver
// component of algorithm type plps (5).
//
//   auto presolver = std::make_shared<plps::plps_algorithm>();  // registers "plps.*"
//   if (presolver->is_enabled()) application.run_algorithm_solvers(*presolver);
//
// As a component PLPS only presolves: it reads the input LP storage,
// presolves it and leaves the reduced model, without a solution, as its LP
// model with result status feasible (10). It runs only when
// "plps.algorithm_enable" is true.

#include <string>

#include "app/algorithm_base.h"

namespace plps {

class plps_algorithm : public zb::algorithm_base {
public:
    plps_algorithm();
    ~plps_algorithm() override;

    // "plps.algorithm_enable".
    bool is_enabled() const override;
    static bool is_enable();
    static std::string get_name() { return "PLPS"; }
};

}  // namespace plps
