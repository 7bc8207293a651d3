#pragma once
// Helpers of the CDST tests: a service environment with the CDST table,
// loading DIMACS clause lists into a cd_solver and checking its model.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/services/algorithm_types.h"
#include "core/testing/service_env.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/testing/sat_formulas.h"

namespace cdst::testing {

using clause_list = zb::testing::sat::clause_list;

// The solve() answers as the raw status bytes the solver returns.
constexpr std::uint8_t sat = static_cast<std::uint8_t>(zb::result_status::sat);
constexpr std::uint8_t unsat = static_cast<std::uint8_t>(zb::result_status::unsat);

// Root services with the CDST table registered; `keys` set by name.
class cdst_env : public zb::testing::service_env {
public:
    explicit cdst_env(const std::map<std::string, std::string>& keys = {})
        : zb::testing::service_env(cdst_param::rows(), "velmar_cdst") {
        params().set_values_from_str_map(keys);
        log().reset();
    }
};

inline void load(cd_solver& s, const clause_list& clauses) {
    for (const auto& c : clauses) {
        for (int lit : c) s.add(lit);
        s.add(0);
    }
}

// True when the solver's values satisfy every clause and agree with val(-v).
inline bool model_satisfies(cd_solver& s, const clause_list& clauses) {
    for (const auto& c : clauses) {
        bool satisfied = false;
        for (int lit : c) {
            if (s.val(lit) != -s.val(-lit)) return false;
            if (s.val(lit) > 0) satisfied = true;
        }
        if (!satisfied) return false;
    }
    return true;
}

inline std::vector<int> flat(const clause_list& clauses) {
    std::vector<int> out;
    for (const auto& c : clauses) {
        out.insert(out.end(), c.begin(), c.end());
        out.push_back(0);
    }
    return out;
}

}  // namespace cdst::testing
