/*
 * Appends presolve reductions to flat parallel arrays. A store operation adds a type, pushes its
 * (index, value) pairs and ends with finishStorage, which notes the end offset, so record i spans
 * pairs record_start[i] up to record_start[i + 1]. Indices are translated through the two mappings
 * at the moment of the store, so compress must follow a renumbering of the problem before the next
 * record. Dual-only operations return before touching the arrays, which keeps types and offsets in
 * step.
 */
#include "solvers/plps/problem/postsolve_storage.h"

#include <numeric>

#include <tbb/parallel_invoke.h>

namespace plps {

// Negative counts become zero so the resizes below stay valid. postsolve_type keeps its primal
// default, so a caller wanting dual records has to set it before the first store.
PostsolveStorage::PostsolveStorage(const Problem& problem, const Num& num)
    : original_col_count(problem.getNCols() < 0 ? 0 : problem.getNCols()),
      original_row_count(problem.getNRows() < 0 ? 0 : problem.getNRows()),
      original_problem(problem),
      tolerances(num) {
    original_col_mapping.resize(at(original_col_count));
    std::iota(original_col_mapping.begin(), original_col_mapping.end(), 0);
    original_row_mapping.resize(at(original_row_count));
    std::iota(original_row_mapping.begin(), original_row_mapping.end(), 0);
    if (original_problem.matrix.rowStore.lineCount >= 0) original_problem.compress(true);
}

// Writes 3 + length pairs, with the infinity flags of the sides in the index slot; a row with 2
// entries takes 5. The stored length lets a reader step over the block when more data follows it
// in the record.
void PostsolveStorage::push_row_block(int row, const SparseVectorView& entries, double lhs, bool lhsInf, double rhs,
                                      bool rhsInf) {
    push(orig_row(row), entries.length);
    push(lhsInf ? 1 : 0, lhs);
    push(rhsInf ? 1 : 0, rhs);
    for (int k = 0; k < entries.length; ++k) push(orig_col(entries.indices[k]), entries.values[k]);
}

void PostsolveStorage::push_back_row(int row, const Problem& problem) {
    const ConstraintMatrix& m = problem.matrix;
    const auto r = at(row);
    push_row_block(row, m.getRowCoefficients(row), m.leftSides[r], m.rowFlagList[r].test(RowFlag::kLhsInfinite),
                   m.rightSides[r], m.rowFlagList[r].test(RowFlag::kRhsInfinite));
}

// Writes 4 + length pairs. The upper bound precedes the lower one, the reverse of
// storeReducedBoundsAndCost.
void PostsolveStorage::push_back_col(int col, const Problem& problem) {
    const SparseVectorView column = problem.matrix.getColumnCoefficients(col);
    const auto c = at(col);
    const ColFlags f = problem.domains.flags[c];
    push(orig_col(col), column.length);
    push(0, problem.objective[c]);
    push(f.test(ColFlag::kUpperInfinite) ? 1 : 0, problem.domains.upper_bounds[c]);
    push(f.test(ColFlag::kLowerInfinite) ? 1 : 0, problem.domains.lower_bounds[c]);
    for (int k = 0; k < column.length; ++k) push(orig_row(column.indices[k]), column.values[k]);
}

void PostsolveStorage::storeFixedCol(int col, double value, const SparseVectorView& column,
                                     const std::vector<double>& objective) {
    record_types.push_back(ReductionType::fixed_col);
    push(orig_col(col), value);
    if (is_dual()) {
        // A primal record ends with the single pair above. Here the length sits in the index slot,
        // not in the value slot as in the row and column blocks.
        push(column.length, objective[at(col)]);
        for (int k = 0; k < column.length; ++k) push(orig_row(column.indices[k]), column.values[k]);
    }
    finishStorage();
}

// No entry count is stored: it is the record's pair count minus one. The entries are copied as
// given, without filtering out col.
void PostsolveStorage::storeSubstitution(int col, SparseVectorView equation, double side) {
    record_types.push_back(ReductionType::substituted_col);
    push(orig_col(col), side);
    for (int k = 0; k < equation.length; ++k) push(orig_col(equation.indices[k]), equation.values[k]);
    finishStorage();
}

// Row and column must still be intact in `problem`, since their data is read here. The column part
// starts at pair 3 + row length; in primal mode it is one pair naming the column.
void PostsolveStorage::storeSubstitution(int col, int row, const Problem& problem) {
    record_types.push_back(ReductionType::substituted_col_with_row);
    push_back_row(row, problem);
    if (is_dual())
        push_back_col(col, problem);
    else
        push(orig_col(col), 0.0);
    finishStorage();
}

void PostsolveStorage::storeParallelCols(int col1, bool integral1, bool lowerInfinite1, double& lower1,
                                         bool upperInfinite1, double& upper1, int col2, bool integral2,
                                         bool lowerInfinite2, double& lower2, bool upperInfinite2, double& upper2,
                                         double& scale) {
    // An integral column with a finite lower and an infinite upper bound gives 0 | 4 | 16 = 20.
    const auto flags_word = [](bool lowerInf, bool upperInf, bool integral) {
        return (lowerInf ? 1 : 0) | (upperInf ? 4 : 0) | (integral ? 16 : 0);
    };
    push(orig_col(col1), lower1);
    push(flags_word(lowerInfinite1, upperInfinite1, integral1), upper1);
    push(orig_col(col2), lower2);
    push(flags_word(lowerInfinite2, upperInfinite2, integral2), upper2);
    push(-1, scale);
    record_types.push_back(ReductionType::parallel_cols);
    finishStorage();
}

void PostsolveStorage::storeVarBoundChange(bool isLower, int col, double oldBound, bool oldInfinite, double newBound) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::var_bound_change);
    push(isLower ? 1 : 0, 0.0);
    // The new bound goes before the old one, opposite to the parameter order, and carries no
    // infinity flag.
    push(orig_col(col), newBound);
    push(oldInfinite ? 1 : 0, oldBound);
    finishStorage();
}

// Recorded in primal mode too. One row block follows per column entry, so a column meeting rows of
// 2 and 3 entries gives 3 + 5 + 6 = 14 pairs.
void PostsolveStorage::storeFixedInfCol(int col, double direction, double bound, bool boundInfinite,
                                        const Problem& problem) {
    record_types.push_back(ReductionType::fixed_inf_col);
    const SparseVectorView column = problem.matrix.getColumnCoefficients(col);
    push(orig_col(col), direction);
    push(column.length, 0.0);
    push(boundInfinite ? 1 : 0, bound);
    for (int k = 0; k < column.length; ++k) push_back_row(column.indices[k], problem);
    finishStorage();
}

void PostsolveStorage::storeRedundantRow(int row) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::redundant_row);
    push(orig_row(row), 0.0);
    finishStorage();
}

void PostsolveStorage::storeRowBoundChange(bool isLhs, int row, double newValue, bool newInfinite, double oldValue,
                                           bool oldInfinite) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::row_bound_change);
    // The row index travels in the value slot because the index slot holds the side flag; a double
    // represents a 32-bit int exactly.
    push(isLhs ? 1 : 0, orig_row(row));
    push(newInfinite ? 1 : 0, newValue);
    push(oldInfinite ? 1 : 0, oldValue);
    finishStorage();
}

void PostsolveStorage::storeReasonForRowBoundChangeForcedByRow(int keptRow, int otherRow, double ratio) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::reason_for_row_bound_change);
    push(orig_row(keptRow), ratio);
    push(orig_row(otherRow), 0.0);
    finishStorage();
}

void PostsolveStorage::storeRowBoundChangeForcedByRow(bool isLhs, int row, double value, bool infinite) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::row_bound_change_forced_by_row);
    push(isLhs ? 1 : 0, orig_row(row));
    push(infinite ? 1 : 0, value);
    finishStorage();
}

// Entries and sides come from the caller, so the saved state need not match the current matrix.
void PostsolveStorage::storeSavedRow(int row, const SparseVectorView& entries, double lhs, double rhs,
                                     const RowFlags& flags) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::saved_row);
    push_row_block(row, entries, lhs, flags.test(RowFlag::kLhsInfinite), rhs, flags.test(RowFlag::kRhsInfinite));
    finishStorage();
}

// Writes no counts, so a reader needs the reduced dimensions: 3 columns and 2 rows give 6 + 4 + 3
// = 13 pairs. Positions refer to the reduced problem and are not translated.
void PostsolveStorage::storeReducedBoundsAndCost(const std::vector<double>& lower, const std::vector<double>& upper,
                                                 const std::vector<double>& lhs, const std::vector<double>& rhs,
                                                 const std::vector<double>& objective,
                                                 const std::vector<RowFlags>& rowFlags,
                                                 const std::vector<ColFlags>& colFlags) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::reduced_bounds_and_cost);
    for (std::size_t j = 0; j < lower.size(); ++j) {
        push(colFlags[j].test(ColFlag::kLowerInfinite) ? 1 : 0, lower[j]);
        push(colFlags[j].test(ColFlag::kUpperInfinite) ? 1 : 0, upper[j]);
    }
    for (std::size_t i = 0; i < lhs.size(); ++i) {
        push(rowFlags[i].test(RowFlag::kLhsInfinite) ? 1 : 0, lhs[i]);
        push(rowFlags[i].test(RowFlag::kRhsInfinite) ? 1 : 0, rhs[i]);
    }
    for (std::size_t j = 0; j < objective.size(); ++j) push(static_cast<int>(j), objective[j]);
    finishStorage();
}

void PostsolveStorage::storeDualValue(bool isColumn, int index, double value) {
    if (!is_dual()) return;
    record_types.push_back(isColumn ? ReductionType::column_dual_value : ReductionType::row_dual_value);
    push(index, value);
    finishStorage();
}

void PostsolveStorage::storeCoefficientChange(int row, int col, double newValue) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::coefficient_change);
    push(orig_row(row), newValue);
    push(orig_col(col), 0.0);
    finishStorage();
}

void PostsolveStorage::storeSparsify(int eqRow, int target, double scale) {
    if (!is_dual()) return;
    record_types.push_back(ReductionType::sparsified_row);
    push(orig_row(eqRow), scale);
    push(orig_row(target), 0.0);
    finishStorage();
}

// Expects the maps Problem::compress returned for the same step. If column 1 of three is removed,
// original_col_mapping goes from 0, 1, 2 to 0, 2, so new column 1 still leads to original 2. The
// tasks write different vectors and need no lock.
void PostsolveStorage::compress(const std::vector<int>& rowMap, const std::vector<int>& colMap, bool full) {
    tbb::parallel_invoke([&] { compress_vector(colMap, original_col_mapping, full); },
                         [&] { compress_vector(rowMap, original_row_mapping, full); });
}

}  // namespace plps
