#pragma once
// zb::kova::kova_algorithm: the facade of the KOVA simplex LP solver, the
// solver component of algorithm type kova (4).
//
//   auto kova = std::make_shared<zb::kova::kova_algorithm>(make_pmip_controller);  // registers "kova.*"
//   if (kova->is_enabled()) application.run_algorithm_solvers(*kova);
//
// Constructing one creates the implementation and registers the KOVA
// parameter table with the process-wide parameter manager (a second
// construction changes no value; the manager warns once per id). The
// component runs only when "kova.algorithm_enable" is true. Every
// init_memory makes a parallel-MIP controller with make_pmip_controller and
// fails when it gives none.

#include <string>

#include "app/algorithm_base.h"
#include "app/parallel_mip/parallel_mip_controller.h"

namespace zb::kova {

class kova_algorithm : public zb::algorithm_base {
public:
    explicit kova_algorithm(zb::parallel_mip_factory make_pmip_controller);
    ~kova_algorithm() override = default;

    // "kova.algorithm_enable" (false without a parameter manager).
    bool is_enabled() const override;
    bool is_enable() const;
    std::string get_name() const;
};

}  // namespace zb::kova
