#pragma once
// Parallel columns: columns whose matrix columns and objective coefficients
// are multiples of each other are merged into one (pairs of integral
// columns only where the kept column's range covers the merged one). In
// symmetry mode the same search, run with merging switched off, yields the
// pairs as symmetries of the problem.

#include <cstdint>
#include <vector>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

class ParallelColDetection : public PresolveMethod {
public:
    ParallelColDetection();
    bool initialize(const Problem& problem) override;
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;
    PresolveStatus execute_symmetries(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                      Reductions& reductions, const Timer& timer) override;

    static void computeSupportId(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& ids);
    static void computeColHashes(const ConstraintMatrix& matrix, const std::vector<double>& objective,
                                 std::vector<std::uint32_t>& hashes);
    // Records the merges of one run of candidate columns.
    static void findParallelCols(const Num& num, const int* run, int length, const ConstraintMatrix& matrix,
                                 const std::vector<double>& objective, const VariableDomains& domains,
                                 bool pseudoBoolean, Reductions& reductions);
};

}  // namespace plps
