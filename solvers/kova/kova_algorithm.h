#pragma once
// zb::kova::kova_algorithm: the facade of the KOVA simplex LP solver, the
// solver component of algorithm type kova (4).
//
//   auto kova = std::make_shared<zb::kova::kova_algorithm>();  // registers "kova.*"
//   if (kova->is_enabled()) application.run_algorithm_solvers(*kova);
//
// Constructing one creates the implementation and registers the KOVA
// parameter table with the process-wide parameter manager (a second
// construction changes no value; the manager warns once per id). The
// component runs only when "kova.algorithm_enable" is true.

#include <string>

#include "app/algorithm_base.h"

namespace zb::kova {

class kova_algorithm : public zb::algorithm_base {
public:
    kova_algorithm();
    ~kova_algorithm() override = default;

    // "kova.algorithm_enable" (false without a parameter manager).
    bool is_enabled() const override;
    bool is_enable() const;
    std::string get_name() const;
};

}  // namespace zb::kova
