#pragma once
// plps::CliqueMerging: finds rows that allow at most one of their binary
// columns to be 1 (clique rows), builds the conflict graph of their columns,
// grows each clique row greedily into a larger clique and marks the clique
// rows the larger clique contains as redundant. x1 + x2 <= 1, x2 + x3 <= 1
// and x1 + x3 <= 1 become x1 + x2 + x3 <= 1.
//
// Constructed disabled; initialize() reads its settings and
// "plps.clique_merging_enabled". Which start rows a parallel pass skips can
// depend on the order its chunks run; the recorded order does not.

#include <set>
#include <utility>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class CliqueMerging : public PresolveMethod {
public:
    CliqueMerging();
    bool initialize(const Problem& problem) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // Whether `row` allows at most one of its binary columns to be 1.
    static bool is_clique(const Problem& problem, int row, const Num& num);

private:
    int m_max_edges = 1000000;
    int m_max_clique_size = 100;
    int m_max_greedy_calls = 10000;
    int m_max_calls = 1;
    int m_calls = 0;
};

}  // namespace plps
