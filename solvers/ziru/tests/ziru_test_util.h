#pragma once
// Helpers of the ZIRU tests: a service environment with the MaxSAT table
// registered and small builders of literal lists.

#include <initializer_list>
#include <map>
#include <string>

#include "core/testing/service_env.h"
#include "solvers/ziru/formula/maxsat_formula.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat::testing {

class ziru_env : public zb::testing::service_env {
public:
    explicit ziru_env(const std::map<std::string, std::string>& keys = {})
        : zb::testing::service_env({}, "velmar_ziru") {
        ziru_param::init_map(params());
        params().set_values_from_str_map(keys);
        log().reset();
    }
};

// glcs literals from DIMACS integers.
inline zb::zb_vector<glcs::Lit> lits(std::initializer_list<int> dimacs) {
    zb::zb_vector<glcs::Lit> out;
    for (int d : dimacs) out.push_back(dimacs_to_lit(d));
    return out;
}

}  // namespace omsat::testing
