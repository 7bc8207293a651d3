#pragma once
// Small formula families for the CDST tests: seeded random k-CNF, pigeon
// hole, parity chains and graph colouring, and a brute-force status for
// formulas of few variables.

#include <cstdlib>
#include <random>
#include <vector>

#include "solvers/cdst/tests/cdst_test_util.h"

namespace cdst::testing {

inline clause_list random_kcnf(unsigned seed, int vars, int count, int k = 3) {
    std::mt19937 rng(seed);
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

// n pigeons in `holes` holes: unsatisfiable when n > holes.
inline clause_list pigeon_hole(int n, int holes) {
    auto var = [holes](int p, int h) { return p * holes + h + 1; };
    clause_list f;
    for (int p = 0; p < n; ++p) {
        std::vector<int> c;
        for (int h = 0; h < holes; ++h) c.push_back(var(p, h));
        f.push_back(c);
    }
    for (int h = 0; h < holes; ++h)
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) f.push_back({-var(p, h), -var(q, h)});
    return f;
}

// x1 ^ ... ^ xn computed through a chain of XOR gates (auxiliary variables
// n+1 ...), asserted to be `odd`, and again with the inputs in reverse
// order asserted to be the opposite when `contradict` is set.
inline clause_list parity_chain(int n, bool contradict) {
    clause_list f;
    int next = n + 1;
    auto xor_gate = [&](int a, int b) {
        const int y = next++;
        f.push_back({-y, a, b});
        f.push_back({-y, -a, -b});
        f.push_back({y, -a, b});
        f.push_back({y, a, -b});
        return y;
    };
    int acc = 1;
    for (int i = 2; i <= n; ++i) acc = xor_gate(acc, i);
    f.push_back({acc});
    if (contradict) {
        int back = n;
        for (int i = n - 1; i >= 1; --i) back = xor_gate(back, i);
        f.push_back({-back});
    }
    return f;
}

// A `colours`-colouring of the cycle of `nodes` nodes, plus chords i -> i+2
// when `chords` is set.
inline clause_list colouring(int nodes, int colours, bool chords) {
    auto var = [colours](int n, int c) { return n * colours + c + 1; };
    clause_list f;
    for (int n = 0; n < nodes; ++n) {
        std::vector<int> c;
        for (int k = 0; k < colours; ++k) c.push_back(var(n, k));
        f.push_back(c);
        for (int a = 0; a < colours; ++a)
            for (int b = a + 1; b < colours; ++b) f.push_back({-var(n, a), -var(n, b)});
    }
    auto edge = [&](int a, int b) {
        for (int k = 0; k < colours; ++k) f.push_back({-var(a, k), -var(b, k)});
    };
    for (int n = 0; n < nodes; ++n) {
        edge(n, (n + 1) % nodes);
        if (chords) edge(n, (n + 2) % nodes);
    }
    return f;
}

inline int max_variable(const clause_list& f) {
    int m = 0;
    for (const auto& c : f)
        for (int lit : c) m = std::max(m, std::abs(lit));
    return m;
}

// 10 or 20 by enumeration; only for formulas of at most 22 variables.
inline int brute_force_status(const clause_list& f) {
    const int n = max_variable(f);
    for (std::uint32_t a = 0; a < (1u << n); ++a) {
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

}  // namespace cdst::testing
