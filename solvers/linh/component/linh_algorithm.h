#pragma once
// linhg::linh_algorithm: the facade of the LINH solver, the solver
// component of algorithm type linh (6).
//
//   auto linh = std::make_shared<linhg::linh_algorithm>();  // registers "linh.*"
//   if (linh->is_enabled()) application.run_algorithm_solvers(*linh);
//
// Constructing one creates the implementation and registers the LINH
// parameter table with the process-wide parameter manager (a second
// construction changes no value; the manager warns once per id). The
// component runs only when "linh.algorithm_enable" is true.

#include <string>

#include "app/algorithm_base.h"

namespace linhg {

class linh_algorithm : public zb::algorithm_base {
public:
    linh_algorithm();
    ~linh_algorithm() override = default;

    // "linh.algorithm_enable" (false without a parameter manager).
    bool is_enabled() const override;
    static bool is_enable();
    static std::string get_name();
};

}  // namespace linhg
