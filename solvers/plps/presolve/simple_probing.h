#pragma once
// Simple probing: an equation whose right-hand side lies halfway between
// its minimal and maximal activity and that holds a binary column whose
// coefficient spans half of that range is decided by the binary column:
// every other column sits at one bound when it is 0 and at the other when it
// is 1, so each becomes an affine function of the binary column.

#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class SimpleProbing : public PresolveMethod {
public:
    SimpleProbing();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // Probes one row into `reductions`; true when a binary column of the row
    // decides it (also when no other column needed a replacement).
    static bool perform_simple_probing_step(const Num& num, Reductions& reductions, const VariableDomains& domains,
                                            const std::vector<ColFlags>& colFlags,
                                            const std::vector<RowActivity>& activities, const ConstraintMatrix& matrix,
                                            const std::vector<double>& rhs, const std::vector<int>& rowSizes,
                                            const std::vector<RowFlags>& rowFlags, int row);
    // Replaces every other column of the row by factor * binary + offset.
    static void calculateReductionsForSimpleProbing(const Num& num, Reductions& reductions,
                                                    const VariableDomains& domains, const double* values,
                                                    const int* columns, double h, int length, int binary);
};

}  // namespace plps
