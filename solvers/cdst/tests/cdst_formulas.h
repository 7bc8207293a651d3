#pragma once
// Formula families of the CDST tests beyond the shared ones: parity chains
// and graph colouring.

#include <cstdlib>
#include <random>
#include <vector>

#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/testing/sat_formulas.h"

namespace cdst::testing {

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

}  // namespace cdst::testing
