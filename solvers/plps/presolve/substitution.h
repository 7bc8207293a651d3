#pragma once
// plps::Substitution: eliminates columns through equations. For an
// equation it picks a column whose bounds the rows already imply (an
// implied-free column), so that the column can be expressed through the
// equation and removed without losing its bounds; the problem update
// performs the aggregation. Equations used less often are tried first.

#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class Substitution : public PresolveMethod {
public:
    Substitution();
    bool initialize(const Problem& problem) override;
    void compress(const std::vector<int>& rowMap, const std::vector<int>& colMap) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

private:
    std::vector<int> m_substitution_count;  // substitutions recorded through each row
};

}  // namespace plps
