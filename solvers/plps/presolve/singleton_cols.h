#pragma once
// Singleton columns: a column with one matrix entry. In an equation it is
// eliminated: its objective moves onto the row, its entry goes, and its
// bounds become the row's sides (or the row goes when both are implied). In
// an inequality, dual arguments either fix it at a bound or show the row
// tight at its finite side, after which it is treated as in an equation.

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class SingletonCols : public PresolveMethod {
public:
    SingletonCols();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
};

}  // namespace plps
