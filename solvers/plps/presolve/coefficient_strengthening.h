#pragma once
// Coefficient strengthening: in one-sided rows whose activity changed, the
// coefficients of integral columns that exceed the row's largest possible
// excess over its side are cut down to that excess, and the side moves by
// the difference, which keeps every integral solution and tightens the LP.

#include <utility>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class CoefficientStrengthening : public PresolveMethod {
public:
    CoefficientStrengthening();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // Strengthens one row into `reductions`; true when it recorded a
    // transaction. `scratch` is reused between rows.
    static bool perform_coefficient_tightening(const Num& num, const VariableDomains& domains,
                                               const std::vector<RowActivity>& activities, int row,
                                               const ConstraintMatrix& matrix, const std::vector<double>& lhs,
                                               const std::vector<double>& rhs, const std::vector<RowFlags>& rowFlags,
                                               const std::vector<ColFlags>& colFlags, Reductions& reductions,
                                               std::vector<std::pair<double, int>>& scratch);
};

}  // namespace plps
