#pragma once
// plps::PostsolveStorage: what presolve leaves for postsolve: a copy of the
// problem as handed to presolve, the map from every row and column of the
// current problem to its original index, and an append-only list of
// reduction records, each a ReductionType with a run of (index, value)
// pairs, in the order the reductions took effect. Row and column arguments
// of the store operations are current indices; the records hold original
// ones. A primal storage ignores the dual-only records.

#include <cstdint>
#include <vector>

#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/solution.h"
#include "solvers/plps/problem/types.h"

namespace plps {

enum class ReductionType : std::int32_t {
    fixed_col = 0,
    substituted_col = 1,
    parallel_cols = 2,
    substituted_col_with_row = 3,
    var_bound_change = 4,
    fixed_inf_col = 5,
    redundant_row = 7,
    row_bound_change = 8,
    reason_for_row_bound_change = 9,
    row_bound_change_forced_by_row = 10,
    saved_row = 11,
    reduced_bounds_and_cost = 12,
    column_dual_value = 13,
    row_dual_value = 14,
    coefficient_change = 15,
    // A multiple of an equation added to another row (dual only).
    sparsified_row = 16,
};

class PostsolveStorage {
public:
    PostsolveStorage() = default;
    // A primal storage for `problem` with identity mappings.
    PostsolveStorage(const Problem& problem, const Num& num);
    PostsolveStorage(PostsolveStorage&&) noexcept = default;
    PostsolveStorage& operator=(PostsolveStorage&&) noexcept = default;
    PostsolveStorage(const PostsolveStorage&) = default;
    PostsolveStorage& operator=(const PostsolveStorage&) = default;

    void storeFixedCol(int col, double value, const SparseVectorView& column, const std::vector<double>& objective);
    void storeSubstitution(int col, SparseVectorView equation, double side);
    void storeSubstitution(int col, int row, const Problem& problem);
    void storeParallelCols(int col1, bool integral1, bool lowerInfinite1, double& lower1, bool upperInfinite1,
                           double& upper1, int col2, bool integral2, bool lowerInfinite2, double& lower2,
                           bool upperInfinite2, double& upper2, double& scale);
    void storeVarBoundChange(bool isLower, int col, double oldBound, bool oldInfinite, double newBound);
    void storeFixedInfCol(int col, double direction, double bound, bool boundInfinite, const Problem& problem);
    void storeRedundantRow(int row);
    void storeRowBoundChange(bool isLhs, int row, double newValue, bool newInfinite, double oldValue, bool oldInfinite);
    void storeReasonForRowBoundChangeForcedByRow(int keptRow, int otherRow, double ratio);
    void storeRowBoundChangeForcedByRow(bool isLhs, int row, double value, bool infinite);
    void storeSavedRow(int row, const SparseVectorView& entries, double lhs, double rhs, const RowFlags& flags);
    void storeReducedBoundsAndCost(const std::vector<double>& lower, const std::vector<double>& upper,
                                   const std::vector<double>& lhs, const std::vector<double>& rhs,
                                   const std::vector<double>& objective, const std::vector<RowFlags>& rowFlags,
                                   const std::vector<ColFlags>& colFlags);
    void storeDualValue(bool isColumn, int index, double value);
    void storeCoefficientChange(int row, int col, double newValue);
    // `scale` times equation `eqRow` was added to row `target`.
    void storeSparsify(int eqRow, int target, double scale);

    // Append a saved row or column block without opening or closing a record.
    void push_back_row(int row, const Problem& problem);
    void push_back_col(int col, const Problem& problem);
    // Closes the current record.
    void finishStorage() { record_start.push_back(static_cast<int>(pair_values.size())); }

    // Follows a compression of the problem.
    void compress(const std::vector<int>& rowMap, const std::vector<int>& colMap, bool full);

    int record_count() const { return static_cast<int>(record_types.size()); }
    bool is_dual() const { return postsolve_type == PostsolveType::dual; }

    int original_col_count = 0;
    int original_row_count = 0;
    std::vector<int> original_col_mapping;
    std::vector<int> original_row_mapping;
    PostsolveType postsolve_type = PostsolveType::primal;
    std::vector<ReductionType> record_types;
    std::vector<int> pair_indices;
    std::vector<double> pair_values;
    std::vector<int> record_start{0};
    Problem original_problem;
    Num tolerances;

private:
    void push(int index, double value) {
        pair_indices.push_back(index);
        pair_values.push_back(value);
    }
    int orig_col(int col) const { return original_col_mapping[at(col)]; }
    int orig_row(int row) const { return original_row_mapping[at(row)]; }
    void push_row_block(int row, const SparseVectorView& entries, double lhs, bool lhsInf, double rhs, bool rhsInf);
};

}  // namespace plps
