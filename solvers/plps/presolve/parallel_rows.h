#pragma once
// Parallel rows: groups of rows whose coefficient vectors are multiples of
// each other. One row of each group stays, with the tightest combination of
// the group's sides; the others are marked redundant.

#include <cstdint>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class ParallelRowDetection : public PresolveMethod {
public:
    ParallelRowDetection();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    static void computeSupportId(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& ids);
    static void computeRowHashes(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& hashes);
    // The rows of a run that are multiples of its first row, the first row
    // first; empty when fewer than two.
    static void findParallelRows(const Num& num, const int* run, int length, const ConstraintMatrix& matrix,
                                 std::vector<int>& parallel);
};

}  // namespace plps
