#pragma once
// Helpers of the embedded solver's tests: clause sets in DIMACS-style
// literals, a brute-force check, loading into a solver, and generators.

#include "encoder/bxpr/esat/solver.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace esat_test {

using clauses_t = std::vector<std::vector<int>>;  // DIMACS-style literals

inline esat::Lit to_lit(int d) { return esat::mkLit(std::abs(d) - 1, d < 0); }

inline bool satisfies(clauses_t const& cls, std::uint32_t assign) {
    for (auto const& c : cls) {
        bool ok = false;
        for (int d : c) ok = ok || (((assign >> (std::abs(d) - 1)) & 1u) != 0) == (d > 0);
        if (!ok) return false;
    }
    return true;
}

// Loads the clauses; false when a clause already makes the set unsatisfiable.
inline bool load(esat::Solver& s, int nvars, clauses_t const& cls) {
    for (int v = 0; v < nvars; ++v) s.newVar(true, true);
    bool ok = true;
    for (auto const& c : cls) {
        s.add_tmp.clear();
        for (int d : c) s.add_tmp.push_back(to_lit(d));
        ok = s.addClause_(s.add_tmp) && ok;
    }
    return ok;
}

inline clauses_t random_cnf(std::mt19937& rng, int nvars, int nclauses, int width) {
    clauses_t cls;
    std::uniform_int_distribution<int> var(1, nvars), sign(0, 1);
    for (int i = 0; i < nclauses; ++i) {
        std::vector<int> c;
        for (int k = 0; k < width; ++k) c.push_back(sign(rng) ? var(rng) : -var(rng));
        cls.push_back(c);
    }
    return cls;
}

inline clauses_t pigeonhole(int holes) {
    int const pigeons = holes + 1;
    auto v = [&](int p, int h) { return p * holes + h + 1; };
    clauses_t cls;
    for (int p = 0; p < pigeons; ++p) {
        std::vector<int> c;
        for (int h = 0; h < holes; ++h) c.push_back(v(p, h));
        cls.push_back(c);
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q) cls.push_back({-v(p, h), -v(q, h)});
    return cls;
}

inline std::size_t count_models(clauses_t const& cls, int nvars) {
    std::size_t models = 0;
    for (std::uint32_t a = 0; a < (1u << nvars); ++a) models += satisfies(cls, a) ? 1u : 0u;
    return models;
}

// Whether the solver's model satisfies every clause.
inline bool model_satisfies(esat::Solver const& s, clauses_t const& cls) {
    for (auto const& c : cls) {
        bool ok = false;
        for (int d : c) ok = ok || (s.model[static_cast<std::size_t>(std::abs(d) - 1)] == esat::l_True) == (d > 0);
        if (!ok) return false;
    }
    return true;
}

// Counts the models over the first `nvars` variables by solving and
// blocking each one; every model found must satisfy `cls`. Leaves the
// solver with its blocking clauses.
inline std::size_t enumerate_models(esat::Solver& s, int nvars, clauses_t const& cls) {
    std::size_t found = 0;
    while (s.solve_() == esat::l_True) {
        if (!model_satisfies(s, cls)) return static_cast<std::size_t>(-1);
        s.add_tmp.clear();
        for (int v = 0; v < nvars; ++v)
            s.add_tmp.push_back(esat::mkLit(v, s.model[static_cast<std::size_t>(v)] == esat::l_True));
        ++found;
        s.addClause_(s.add_tmp);
    }
    return found;
}

}  // namespace esat_test
