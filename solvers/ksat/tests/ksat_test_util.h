#pragma once
// Helpers of the KSAT tests: a solver instance over a parameter copy with
// chosen values, formulas as vectors of clauses, model checks and a brute
// force answer for small formulas.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/store/param_manager.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace ksat_test {

using clauses = std::vector<std::vector<int>>;

// Every KSAT parameter at its default, then `values` by key; the search time
// limit is always set.
inline std::shared_ptr<zb::store::param_store> make_params(const std::map<std::string, std::string>& values = {}) {
    zb::store::param_manager manager;
    manager.init();
    kis::ksat_param::init_map(manager);
    std::map<std::string, std::string> all = {{"ksat.search_time_limit", "60"}};
    for (const auto& [key, value] : values) all[key] = value;
    manager.set_values_from_str_map(all);
    return manager.clone_store([](zb::store::param p) { return kis::ksat_param::in_block(p); });
}

inline std::unique_ptr<kis::ksat_solver> make_solver(const std::map<std::string, std::string>& values = {},
                                                     std::uint8_t mode = 0) {
    auto solver = std::make_unique<kis::ksat_solver>();
    solver->set_param_store(make_params(values));
    solver->configuration_mode = mode;
    solver->init();
    return solver;
}

inline bool load(kis::ksat_solver& solver, const clauses& cnf) {
    for (const auto& clause : cnf) {
        for (int lit : clause) {
            if (!solver.ksat_add(lit)) return false;
        }
        if (!solver.ksat_add(0)) return false;
    }
    return true;
}

// Every clause holds under the solver's model. A clause with a literal and
// its negation holds whatever the value: its variable may have been
// eliminated without any clause left to give it a value.
inline bool satisfies(const kis::ksat_solver& solver, const clauses& cnf) {
    for (const auto& clause : cnf) {
        bool sat = false;
        for (int lit : clause) {
            sat = sat || solver.get_ksat_value(lit) == lit ||
                  std::find(clause.begin(), clause.end(), -lit) != clause.end();
        }
        if (!sat) return false;
    }
    return true;
}

inline int max_var(const clauses& cnf) {
    int n = 0;
    for (const auto& c : cnf) {
        for (int l : c) n = std::max(n, std::abs(l));
    }
    return n;
}

// 10 or 20 by trying every assignment (at most 20 variables).
inline std::uint8_t brute_force(const clauses& cnf) {
    const int n = max_var(cnf);
    for (std::uint32_t m = 0; m < (1u << n); ++m) {
        bool all = true;
        for (const auto& c : cnf) {
            bool sat = false;
            for (int l : c) {
                const bool v = (m >> (std::abs(l) - 1)) & 1u;
                sat = sat || (l > 0 ? v : !v);
            }
            if (!sat) {
                all = false;
                break;
            }
        }
        if (all) return 10;
    }
    return 20;
}

inline clauses random_3cnf(std::mt19937& rng, int vars, int count) {
    std::uniform_int_distribution<int> var(1, vars), sign(0, 1);
    clauses cnf;
    for (int i = 0; i < count; ++i) {
        std::vector<int> c;
        for (int k = 0; k < 3; ++k) c.push_back(sign(rng) ? var(rng) : -var(rng));
        cnf.push_back(c);
    }
    return cnf;
}

}  // namespace ksat_test
