#pragma once
// plps::Probing: fixes binary columns tentatively to 1 and to 0, propagates
// each fixing on a private copy of the domains (ProbingView), and turns
// what the two branches imply into reductions: a fixing when one branch is
// infeasible, the weaker of two tightened bounds, and substitutions of
// columns that follow the probed one. Candidates are probed in batches in
// parallel under a work budget counted in matrix entries.

#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class Probing : public PresolveMethod {
public:
    Probing();
    bool initialize(const Problem& problem) override;
    void compress(const std::vector<int>& rowMap, const std::vector<int>& colMap) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

private:
    std::vector<int> m_nprobed;  // probes of each column by this method
};

}  // namespace plps
