#pragma once
// Formula families and an exhaustive decider for the tests of the SAT
// solvers. A formula is a list of DIMACS clauses; nothing here knows a solver.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace zb::testing::sat {

using clause_list = std::vector<std::vector<int>>;

// The largest variable of the formula (0 when it has none).
inline int max_variable(const clause_list& f) {
    int m = 0;
    for (const auto& c : f)
        for (int lit : c) m = std::max(m, std::abs(lit));
    return m;
}

// `pigeons` pigeons in `holes` holes: unsatisfiable when pigeons > holes.
// Pigeon p in hole h is variable p * holes + h + 1; the pigeons' clauses
// come first, then the at-most-one clauses hole by hole.
inline clause_list pigeonhole(int pigeons, int holes) {
    auto var = [holes](int p, int h) { return p * holes + h + 1; };
    clause_list f;
    for (int p = 0; p < pigeons; ++p) {
        std::vector<int> c;
        for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
        f.push_back(c);
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < pigeons; ++p)
            for (int q = p + 1; q < pigeons; ++q) f.push_back({-var(p, h), -var(q, h)});
    return f;
}

// Uniform random k-CNF over 1..vars without a repeated variable inside a
// clause, drawn from `rng` (a variable, then its sign once it is new).
inline clause_list random_kcnf(std::mt19937& rng, int vars, int count, int k = 3) {
    std::uniform_int_distribution<int> pick(1, vars);
    std::bernoulli_distribution sign(0.5);
    clause_list f;
    for (int i = 0; i < count; ++i) {
        std::vector<int> c;
        while (static_cast<int>(c.size()) < k) {
            const int v = pick(rng);
            bool seen = false;
            for (int lit : c) seen = seen || std::abs(lit) == v;
            if (!seen) c.push_back(sign(rng) ? v : -v);
        }
        f.push_back(c);
    }
    return f;
}

// The same from a fresh generator seeded with `seed`.
inline clause_list random_kcnf(unsigned seed, int vars, int count, int k = 3) {
    std::mt19937 rng(seed);
    return random_kcnf(rng, vars, count, k);
}

// The formula with every literal negated: the same structure with every
// variable's polarity swapped.
inline clause_list mirrored(clause_list f) {
    for (auto& c : f)
        for (int& lit : c) lit = -lit;
    return f;
}

// Random k-CNF whose literals are drawn independently (a sign, then a
// variable): clauses may repeat a literal or hold a tautology.
inline clause_list random_literal_cnf(std::mt19937& rng, int vars, int count, int k = 3) {
    std::uniform_int_distribution<int> var(1, vars), sign(0, 1);
    clause_list f;
    for (int i = 0; i < count; ++i) {
        std::vector<int> c;
        for (int j = 0; j < k; ++j) c.push_back(sign(rng) ? var(rng) : -var(rng));
        f.push_back(c);
    }
    return f;
}

// 10 (satisfiable) or 20 by trying every assignment of the formula's
// variables with the literals of `fixed` forced true; at most 24 variables.
inline int brute_force_status(const clause_list& f, const std::vector<int>& fixed = {}) {
    int n = max_variable(f);
    for (int lit : fixed) n = std::max(n, std::abs(lit));
    std::uint32_t must_true = 0;
    std::uint32_t must_false = 0;
    for (int lit : fixed) {
        if (lit > 0)
            must_true |= 1u << (lit - 1);
        else
            must_false |= 1u << (-lit - 1);
    }
    if ((must_true & must_false) != 0) return 20;
    for (std::uint32_t a = 0; a < (1u << n); ++a) {
        if ((a & must_true) != must_true || (a & must_false) != 0) continue;
        bool all = true;
        for (const auto& c : f) {
            bool satisfied = false;
            for (int lit : c) {
                const bool value = ((a >> (std::abs(lit) - 1)) & 1u) != 0;
                if (value == (lit > 0)) {
                    satisfied = true;
                    break;
                }
            }
            if (!satisfied) {
                all = false;
                break;
            }
        }
        if (all) return 10;
    }
    return 20;
}

}  // namespace zb::testing::sat
