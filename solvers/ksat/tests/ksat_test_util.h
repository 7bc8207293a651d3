#pragma once
// Helpers of the KSAT tests: a solver instance over a parameter copy with
// chosen values, formulas as vectors of clauses and model checks; the
// formula families and the brute-force answer come from the shared SAT
// test support.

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
#include "solvers/testing/sat_formulas.h"

namespace ksat_test {

using clauses = zb::testing::sat::clause_list;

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

inline int max_var(const clauses& cnf) { return zb::testing::sat::max_variable(cnf); }

// 10 or 20 by trying every assignment (at most 20 variables).
inline std::uint8_t brute_force(const clauses& cnf) {
    return static_cast<std::uint8_t>(zb::testing::sat::brute_force_status(cnf));
}

// Random 3-CNF with independently drawn literals (repeats and tautologies
// possible).
inline clauses random_3cnf(std::mt19937& rng, int vars, int count) {
    return zb::testing::sat::random_literal_cnf(rng, vars, count, 3);
}

}  // namespace ksat_test
