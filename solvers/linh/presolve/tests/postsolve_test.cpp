/*
 * Pushes hand-written reductions onto an HgPostsolveStack, undoes them on a small solution and
 * compares the restored values, duals and basis statuses with figures worked out by hand. A
 * typical test sizes the index maps, pushes records, fills a Point with the reduced solution and
 * calls undo, which works from the last record back to the first. Later tests cover merged
 * columns, whose one value is split in two within bounds and integrality, and the stack's index
 * maps, positions and flags. Mind the argument order: initializeIndexMaps takes rows before
 * columns, Point takes columns before rows.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::kInf;
using RowType = HgPostsolveStack::RowType;
using Status = HgBasisStatus;

// Entries (index, value) viewed as a slice of the store's kind.
struct Entries {
    Entries(std::vector<int> i, std::vector<double> v) : index(std::move(i)), value(std::move(v)) {
        // Sized from the member index, since the parameter i has already been moved from. The
        // positions 0, 1, 2, ... make the slice read both arrays in order.
        positions.resize(index.size());
        std::iota(positions.begin(), positions.end(), 0);
    }
    // Built from pointers into the three vectors, so an Entries object has to outlive the slices
    // made from it.
    HgMatrixSlice<HgTripletPositionSlice> slice() const {
        return HgMatrixSlice<HgTripletPositionSlice>(index.data(), value.data(), positions.data(),
                                                     static_cast<int>(positions.size()));
    }
    std::vector<int> index;
    std::vector<double> value;
    std::vector<int> positions;
};

const HgMatrixSlice<HgEmptySlice> kNoEntries;

// A solution and basis of numCol columns and numRow rows, duals valid.
struct Point {
    // Everything starts basic at zero with values, duals and basis marked valid, so a test sets
    // only the entries its reduction reads or has to overwrite.
    Point(int numCol, int numRow) {
        const auto n = static_cast<std::size_t>(numCol), m = static_cast<std::size_t>(numRow);
        solution.value_valid = true;
        solution.dual_valid = true;
        solution.col_value.assign(n, 0.0);
        solution.col_dual.assign(n, 0.0);
        solution.row_value.assign(m, 0.0);
        solution.row_dual.assign(m, 0.0);
        basis.valid = true;
        basis.col_status.assign(n, Status::kBasic);
        basis.row_status.assign(m, Status::kBasic);
    }
    HgSolution solution;
    HgBasis basis;
    std::vector<double>& x() { return solution.col_value; }
    std::vector<double>& z() { return solution.col_dual; }
    std::vector<double>& y() { return solution.row_value; }
    std::vector<double>& w() { return solution.row_dual; }
    Status& col(std::size_t j) { return basis.col_status[j]; }
    Status& row(std::size_t i) { return basis.row_status[i]; }
};

class presolve_undo : public ::testing::Test {
protected:
    presolve_undo() { options.log_dev_level = 0; }
    void undo(Point& point) { stack.undo(options, point.solution, point.basis); }
    // Declared first, so it is constructed before the options and the stack and destroyed after
    // them.
    testing::linh_log_root root;
    HgOptions options;
    HgPostsolveStack stack;
};

TEST_F(presolve_undo, linear_transform_scales_value_and_dual) {
    stack.initializeIndexMaps(0, 1);
    // The record stands for x = 2 x' + 1: the value 3 becomes 2 * 3 + 1 = 7, and the reduced cost
    // 4 becomes 4 / 2 = 2.
    stack.linearTransform(0, 2.0, 1.0);
    Point p(1, 0);
    p.x()[0] = 3;
    p.z()[0] = 4;
    undo(p);
    EXPECT_EQ(p.x()[0], 7.0);
    EXPECT_EQ(p.z()[0], 2.0);
    std::vector<double> original{7.0};
    // The opposite direction, from original to reduced values: (7 - 1) / 2 = 3.
    EXPECT_EQ(stack.getReducedPrimalSolution(original), (std::vector<double>{3.0}));
}

TEST_F(presolve_undo, free_column_substitution_restores_the_column_from_its_row) {
    // x0 + 2 x1 = 5; x1 (cost 3) also in row 1 with coefficient 1.
    stack.initializeIndexMaps(2, 2);
    const Entries row({0, 1}, {1, 2});
    const Entries col({0, 1}, {2, 1});
    // With x0 = 1 the row gives x1 = (5 - 1 * 1) / 2 = 2. The row's dual is then chosen to make
    // the reduced cost of x1 zero.
    stack.freeColSubstitution(0, 1, 5.0, 3.0, RowType::kEquality, row.slice(), col.slice());
    Point p(2, 2);
    p.x()[0] = 1;
    p.w()[1] = 0.5;
    // A stale value that undo has to replace, because the column comes back basic.
    p.z()[1] = 9;
    undo(p);
    EXPECT_EQ(p.x()[1], 2.0);
    EXPECT_EQ(p.y()[0], 5.0);
    EXPECT_EQ(p.w()[0], 1.25);  // (3 - 1 * 0.5) / 2
    EXPECT_EQ(p.z()[1], 0.0);
    EXPECT_EQ(p.col(1), Status::kBasic);
    EXPECT_EQ(p.row(0), Status::kLower);
}

TEST_F(presolve_undo, doubleton_equation_makes_the_substituted_column_basic) {
    // 2 x0 + 4 x1 = 8, x1 substituted (cost 1, also in row 1 with 2).
    stack.initializeIndexMaps(2, 2);
    const Entries col({0, 1}, {4, 2});
    // x1 = (8 - 2 * 2) / 4 = 1 lies inside its bounds [0, 5], and neither flag says that a bound
    // of x0 came from x1. So x1 turns basic, and the row gets the dual that zeroes its reduced
    // cost: (1 - 2 * 0.5) / 4 = 0.
    stack.doubletonEquation(0, 1, 0, 4.0, 2.0, 8.0, 0.0, 5.0, 1.0, false, false, RowType::kEquality, col.slice());
    Point p(2, 2);
    p.x()[0] = 2;
    p.w()[1] = 0.5;
    undo(p);
    EXPECT_EQ(p.x()[1], 1.0);
    EXPECT_EQ(p.w()[0], 0.0);
    EXPECT_EQ(p.z()[1], 0.0);
    EXPECT_EQ(p.z()[0], 0.0);
    // The substituted column's dual row holds: 1 - (4 w0 + 2 w1) = z1.
    EXPECT_EQ(1.0 - (4 * p.w()[0] + 2 * p.w()[1]), p.z()[1]);
    EXPECT_EQ(p.col(1), Status::kBasic);
    EXPECT_EQ(p.row(0), Status::kLower);
}

TEST_F(presolve_undo, doubleton_equation_at_a_tightened_bound_makes_the_kept_column_basic) {
    // x0 + x1 = 3 with x1 in [0, 1] tightened x0's lower bound to 2.
    stack.initializeIndexMaps(1, 2);
    const Entries col({0}, {1});
    // The first flag marks x0's lower bound as derived from this equation. x0 rests there with
    // reduced cost 5, but the restored model gets that bound only through the row, so the row
    // takes the dual 5 / 1 = 5. That leaves x0 with 5 - 1 * 5 = 0 and gives x1 the reduced cost 0
    // - 1 * 5 = -5.
    stack.doubletonEquation(0, 1, 0, 1.0, 1.0, 3.0, 0.0, 1.0, 0.0, true, false, RowType::kEquality, col.slice());
    Point p(2, 1);
    p.x()[0] = 2;
    p.z()[0] = 5;  // at its (tightened) lower bound
    p.col(0) = Status::kLower;
    undo(p);
    EXPECT_EQ(p.x()[1], 1.0);
    EXPECT_EQ(p.z()[0], 0.0);
    EXPECT_EQ(p.w()[0], 5.0);
    EXPECT_EQ(p.z()[1], -5.0);  // x1 sits at its upper bound 1
    EXPECT_EQ(p.col(0), Status::kBasic);
    EXPECT_EQ(p.col(1), Status::kUpper);
}

TEST_F(presolve_undo, doubleton_equation_without_a_model_row_restores_only_the_value) {
    stack.initializeIndexMaps(1, 2);
    // Row -1 means that the equation has no row in the model. The value still follows as x1 = (4 -
    // 1 * 2) / 2 = 1, but there is no dual to set, so the reduced cost 3 and the dual 7 of the
    // unrelated row 0 must survive.
    stack.doubletonEquation(-1, 1, 0, 2.0, 1.0, 4.0, 0.0, 5.0, 1.0, false, false, RowType::kEquality, kNoEntries);
    Point p(2, 1);
    p.x()[0] = 2;
    p.z()[0] = 3;
    p.w()[0] = 7;
    undo(p);
    EXPECT_EQ(p.x()[1], 1.0);
    EXPECT_EQ(p.z()[0], 3.0);
    EXPECT_EQ(p.z()[1], 0.0);
    EXPECT_EQ(p.w()[0], 7.0);
}

TEST_F(presolve_undo, equation_additions_move_the_target_duals_onto_the_equation) {
    stack.initializeIndexMaps(3, 1);
    const Entries eq({0}, {1});
    // Adding s times the equation to a row with dual w makes the equation carry s * w more in the
    // original model. Undo therefore adds to the equation's dual and leaves the target rows' duals
    // alone.
    stack.equalityRowAddition(1, 0, 2.0, eq.slice());
    stack.equalityRowAdditions(0, eq.slice(), {{1, 2.0}, {2, -1.0}});
    Point p(1, 3);
    p.w() = {1, 3, 4};
    undo(p);
    // Additions first (pushed last): 1 + 2*3 - 4 = 3; then 2 * 3 + 3 = 9.
    EXPECT_EQ(p.w()[0], 9.0);
    EXPECT_EQ(p.w()[1], 3.0);
}

TEST_F(presolve_undo, singleton_row_carries_the_reduced_cost_of_a_tightened_bound) {
    stack.initializeIndexMaps(2, 1);
    // Undone second. The reduced cost 4 belongs to a bound that only this row provides, so it
    // moves onto the row as 4 / 2 = 2; the row becomes nonbasic and the column basic.
    stack.singletonRow(0, 0, 2.0, true, false);  // 2 x0 >= 2 gave x0's lower bound
    // Undone first. This row tightened no bound, so its stale dual 8 is cleared and the reduced
    // cost 4 is left for the record above.
    stack.singletonRow(1, 0, 1.0, false, false);
    Point p(1, 2);
    p.z()[0] = 4;
    p.w()[1] = 8;
    undo(p);
    EXPECT_EQ(p.w()[0], 2.0);
    EXPECT_EQ(p.z()[0], 0.0);
    EXPECT_EQ(p.row(0), Status::kLower);
    EXPECT_EQ(p.col(0), Status::kBasic);
    EXPECT_EQ(p.w()[1], 0.0);
    EXPECT_EQ(p.row(1), Status::kBasic);
}

TEST_F(presolve_undo, fixed_column_gets_its_reduced_cost_and_a_side) {
    stack.initializeIndexMaps(2, 2);
    const Entries col({0, 1}, {1, 2});
    // The reduced cost is the cost less the column's entries times the row duals: 2 - (1 * 1 + 2 *
    // 0.5) = 0.
    stack.removedFixedCol(0, 3.0, 2.0, col.slice());
    // Without entries the reduced cost is just the cost 1. The side comes from the record and not
    // from the sign, so the column is at its upper bound even with a positive reduced cost.
    stack.fixedColAtUpper(1, 4.0, 1.0, kNoEntries);
    Point p(2, 2);
    p.w() = {1, 0.5};
    undo(p);
    EXPECT_EQ(p.x()[0], 3.0);
    EXPECT_EQ(p.x()[1], 4.0);
    EXPECT_EQ(p.z()[0], 0.0);
    EXPECT_EQ(p.col(0), Status::kLower);  // a zero reduced cost picks the lower side
    EXPECT_EQ(p.z()[1], 1.0);
    EXPECT_EQ(p.col(1), Status::kUpper);
}

TEST_F(presolve_undo, redundant_row_is_basic_with_a_zero_dual) {
    stack.initializeIndexMaps(1, 1);
    // A redundant row binds nothing, so undo must discard the dual 3 and the kLower status set
    // below.
    stack.redundantRow(0);
    Point p(1, 1);
    p.w()[0] = 3;
    p.row(0) = Status::kLower;
    undo(p);
    EXPECT_EQ(p.w()[0], 0.0);
    EXPECT_EQ(p.row(0), Status::kBasic);
}

TEST_F(presolve_undo, forcing_row_takes_the_dual_that_makes_its_columns_dual_feasible) {
    // x0 + x1 <= 2 with both columns at their lower bound 1; their reduced
    // costs -1 and -3 are wrong for a lower bound until the row takes -3.
    stack.initializeIndexMaps(1, 2);
    const Entries row({0, 1}, {1, 1});
    // The row's dual has to repair both columns, so the more demanding of -1 / 1 and -3 / 1 wins.
    // With -3 the reduced costs become -1 + 3 = 2 and -3 + 3 = 0; the column that reaches zero
    // turns basic in exchange for the row, which is held at its upper side.
    stack.forcingRow(0, row.slice(), 2.0, RowType::kAtMost);
    Point p(2, 1);
    p.z() = {-1, -3};
    p.col(0) = p.col(1) = Status::kLower;
    undo(p);
    EXPECT_EQ(p.w()[0], -3.0);
    EXPECT_EQ(p.z()[0], 2.0);
    EXPECT_EQ(p.z()[1], 0.0);
    EXPECT_EQ(p.row(0), Status::kUpper);
    EXPECT_EQ(p.col(1), Status::kBasic);
    EXPECT_EQ(p.col(0), Status::kLower);
}

TEST_F(presolve_undo, forcing_column_sits_where_its_tightest_row_puts_it) {
    // Column 2 (x >= 0) removed with rows 0 (coefficient 2) and 1 (1).
    stack.initializeIndexMaps(2, 3);
    const Entries col({0, 1}, {2, 1});
    // Pushed before its rows and so undone after them, because it works from the row values they
    // leave behind. Each row record stores its side less the contribution of the other columns,
    // and the column then divides that by its own coefficient.
    stack.forcingColumn(2, col.slice(), 0.0, 0.0, true, false);
    const Entries row1({0, 2}, {2, 1});
    stack.forcingColumnRemovedRow(2, 1, 5.0, row1.slice());
    const Entries row0({1, 2}, {1, 2});
    stack.forcingColumnRemovedRow(2, 0, 7.0, row0.slice());
    Point p(3, 2);
    p.x() = {1, 2, 0};
    undo(p);
    EXPECT_EQ(p.y()[1], 3.0);  // 5 - 2 * 1
    EXPECT_EQ(p.y()[0], 5.0);  // 7 - 1 * 2
    // Row 1 demands the larger value, 3 against 2.5, so it becomes nonbasic in exchange for the
    // column, while row 0 is not tight and stays basic.
    EXPECT_EQ(p.x()[2], 3.0);  // max(5 / 2, 3 / 1)
    EXPECT_EQ(p.col(2), Status::kBasic);
    EXPECT_EQ(p.row(1), Status::kLower);
    EXPECT_EQ(p.row(0), Status::kBasic);
}

TEST_F(presolve_undo, forcing_column_without_model_rows_stays_at_its_bound) {
    stack.initializeIndexMaps(0, 1);
    // With no rows there is no ratio to take, so the column keeps the recorded bound 2; the first
    // flag is false, which makes that its upper bound.
    stack.forcingColumn(0, kNoEntries, 0.0, 2.0, false, false);
    Point p(1, 0);
    undo(p);
    EXPECT_EQ(p.x()[0], 2.0);
    EXPECT_EQ(p.col(0), Status::kUpper);
}

TEST_F(presolve_undo, duplicate_row_at_a_tightened_side_hands_its_dual_over) {
    stack.initializeIndexMaps(2, 1);
    // Only the lower side of row 0 came from row 1. The positive dual 4 presses on that side, so
    // it is handed over as 4 / 2 = 2, and row 0 is left basic with a zero dual.
    stack.duplicateRow(0, false, true, 1, 2.0);
    Point p(1, 2);
    p.w()[0] = 4;
    p.row(0) = Status::kBasic;
    undo(p);
    EXPECT_EQ(p.w()[1], 2.0);
    EXPECT_EQ(p.row(1), Status::kLower);
    EXPECT_EQ(p.w()[0], 0.0);
    EXPECT_EQ(p.row(0), Status::kBasic);
}

TEST_F(presolve_undo, slack_column_takes_the_rows_dual_and_basic_status) {
    // x0 + 2 s = 4 with the slack s (column 1).
    stack.initializeIndexMaps(1, 2);
    const Entries row({0, 1}, {1, 2});
    // The slack takes what x0 leaves, (4 - 1 * 2) / 2 = 1, which brings the row's activity to 4.
    // The row is basic by Point's default; the slack takes over that status, and the row, with its
    // negative dual, becomes nonbasic at its upper side.
    stack.slackColSubstitution(0, 1, 4.0, row.slice());
    Point p(2, 1);
    p.x()[0] = 2;
    p.w()[0] = -2;
    undo(p);
    EXPECT_EQ(p.x()[1], 1.0);
    EXPECT_EQ(p.y()[0], 4.0);
    EXPECT_EQ(p.z()[1], 4.0);  // 0 - 2 * (-2): the slack's dual row holds
    EXPECT_EQ(p.col(1), Status::kBasic);
    EXPECT_EQ(p.row(0), Status::kUpper);
}

TEST_F(presolve_undo, a_record_row_at_the_solution_row_count_is_no_model_row) {
    stack.initializeIndexMaps(2, 1);
    stack.redundantRow(1);
    // The record for row 1 survives this second call, but the solution below has only row 0. Undo
    // must pass over the record, neither growing w nor touching row 0's dual.
    stack.initializeIndexMaps(1, 1);  // a model of one row carries the record on
    Point p(1, 1);
    p.w()[0] = 3;
    undo(p);
    ASSERT_EQ(p.w().size(), 1u);
    EXPECT_EQ(p.w()[0], 3.0);
}

// ---- merged columns ----

struct MergeCase {
    const char* name;
    // The merged column stands for the kept column plus scale times the duplicate.
    double scale;
    double colLower, colUpper, dupLower, dupUpper;
    bool colIntegral, dupIntegral;
    bool ok;
};

class presolve_merge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(presolve_merge, only_merges_that_postsolve_can_split_are_recorded) {
    const MergeCase& c = GetParam();
    HgPostsolveStack stack;
    stack.initializeIndexMaps(0, 2);
    EXPECT_EQ(stack.duplicateColumn(c.scale, c.colLower, c.colUpper, c.dupLower, c.dupUpper, 0, 1, c.colIntegral,
                                    c.dupIntegral, 1e-6),
              c.ok);
    // A refused merge must leave no trace: no record, and column 0 still open to transformation.
    // An accepted merge closes column 0 to it.
    EXPECT_EQ(stack.numReductions(), c.ok ? 1u : 0u);
    EXPECT_EQ(stack.isColTransformable(0), !c.ok);
}

// With both columns integer and the kept one in [0, 1], scale 2 leaves no gaps, since 2 y and 2 y
// + 1 cover the integers, while scale 3 cannot reach a sum such as 2. A continuous kept column in
// [0, 2] beside an integer duplicate with scale 3 misses sums such as 2.5. A continuous duplicate
// fixed at 2 has no room to absorb the fraction left by an integer column. With scale 0 the merged
// value says nothing about the duplicate.
INSTANTIATE_TEST_SUITE_P(
    cases, presolve_merge,
    ::testing::Values(MergeCase{"integers_fractional_scale", 2.5, 0, 10, 0, 10, true, true, false},
                      MergeCase{"integers_scale_within_range", 2, 0, 1, 0, 10, true, true, true},
                      MergeCase{"integers_scale_beyond_range", 3, 0, 1, 0, 10, true, true, false},
                      MergeCase{"integer_kept_fixed_continuous", 1, 0, 10, 2, 2, true, false, false},
                      MergeCase{"continuous_kept_short_range", 3, 0, 2, 0, 10, false, true, false},
                      MergeCase{"zero_scale", 0, 0, 1, 0, 1, false, false, false},
                      MergeCase{"continuous", -1.5, -kInf, kInf, 0, 1, false, false, true}),
    [](const ::testing::TestParamInfo<MergeCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(presolve_undo, a_merged_column_at_its_upper_bound_splits_along_the_scale) {
    stack.initializeIndexMaps(0, 2);
    // Because the scale is negative, the merged upper bound pairs the kept column's upper bound
    // with the duplicate's lower bound, and undo has to split it the same way.
    ASSERT_TRUE(stack.duplicateColumn(-1.0, 0, 4, 1, 3, 0, 1, false, false, 1e-6));
    Point p(2, 0);
    p.x()[0] = 3;  // 4 - 1 * 1
    p.col(0) = Status::kUpper;
    undo(p);
    EXPECT_EQ(p.x()[0], 4.0);
    EXPECT_EQ(p.x()[1], 1.0);
    EXPECT_EQ(p.col(1), Status::kLower);
}

TEST_F(presolve_undo, a_basic_merged_column_puts_the_kept_column_at_zero_without_a_lower_bound) {
    stack.initializeIndexMaps(0, 2);
    // One basic merged column can leave only one of the pair basic. The kept column has no lower
    // bound to rest on, so it goes to zero, and the duplicate takes (2.5 - 0) / 1 = 2.5, inside
    // [0, 10].
    ASSERT_TRUE(stack.duplicateColumn(1.0, -kInf, 5, 0, 10, 0, 1, false, false, 1e-6));
    Point p(2, 0);
    p.x()[0] = 2.5;
    undo(p);
    EXPECT_EQ(p.x()[0], 0.0);
    EXPECT_EQ(p.x()[1], 2.5);
    EXPECT_EQ(p.col(0), Status::kZero);
    EXPECT_EQ(p.col(1), Status::kBasic);
}

TEST_F(presolve_undo, a_second_split_respects_integrality) {
    const HgPostsolveStack::DuplicateColumn merge{1.0, 0, 3, 0, 1, 0, 1, true, false};
    Point p(2, 0);
    // Rounding x down to 2 leaves y = 0.5 inside [0, 1]; x = 3 would need y = -0.5.
    merge.undoFix(options, p.solution, 2.5);
    EXPECT_EQ(p.x()[0], 2.0);
    EXPECT_EQ(p.x()[1], 0.5);
    std::vector<double> original{2.0, 0.5};
    // Merges the pair again, writing 2 + 1 * 0.5 = 2.5 into the kept column's entry.
    merge.transformToPresolvedSpace(original);
    EXPECT_EQ(original[0], 2.5);
}

// A merged integer column x and continuous duplicate y (x + scale y = m)
// split on the MIP's road (no duals, no basis): x at an integer, y within its
// bounds, the sum kept. Rounding x up alone pushed y below its lower bound.
struct SplitCase {
    const char* name;
    // Held as a bare record, so the split runs without a stack or index maps.
    HgPostsolveStack::DuplicateColumn merge;
    double merged;
    double x, y;
    bool secondSplit = false;  // the fallback split (undoFix) alone
};

class presolve_split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(presolve_split, keeps_both_columns_within_their_bounds) {
    const SplitCase& c = GetParam();
    testing::linh_log_root root;
    HgOptions options;
    options.log_dev_level = 0;
    HgSolution solution;
    solution.value_valid = true;
    solution.col_value = {c.merged, 0.0};
    HgBasis basis;
    // Splitting relies on a merge that passes this check, so a case that fails it would test
    // nothing useful.
    ASSERT_TRUE(c.merge.okMerge(options.mip_feasibility_tolerance));
    if (c.secondSplit) {
        c.merge.undoFix(options, solution, c.merged);
    } else {
        c.merge.undo(options, solution, basis);
    }
    EXPECT_DOUBLE_EQ(solution.col_value[0], c.x);
    // y is the remainder divided by the scale, such as (-8.2 + 6) / 0.2 = -11, which floating
    // point does not reach exactly; hence the tolerance.
    EXPECT_NEAR(solution.col_value[1], c.y, 1e-12);
}

// {scale, x lower, x upper, y lower, y upper, x, y, x integral, y integral}
INSTANTIATE_TEST_SUITE_P(
    cases, presolve_split,
    ::testing::Values(
        // x + 0.2 y = -8.2, y in [-15, 25]: x in [-13.2, -5.2], so -6 (not -5).
        SplitCase{"free_integer_below_the_range", {0.2, -kInf, kInf, -15, 25, 0, 1, true, false}, -8.2, -6, -11},
        // x + 0.2 y = 10.2: x in [5.2, 13.2], so 6.
        SplitCase{"free_integer_above_the_range", {0.2, -kInf, kInf, -15, 25, 0, 1, true, false}, 10.2, 6, 21},
        // x - 0.5 y = -3.3, y in [0, 4], x in [-10, 0]: x in [-3.3, -1.3].
        SplitCase{"negative_scale", {-0.5, -10, 0, 0, 4, 0, 1, true, false}, -3.3, -3, 0.6},
        // The second split tries a free integer both ways from 0.
        SplitCase{
            "second_split_of_a_free_integer", {0.2, -kInf, kInf, -15, 25, 0, 1, true, false}, -8.2, -6, -11, true}),
    [](const ::testing::TestParamInfo<SplitCase>& caseInfo) { return std::string(caseInfo.param.name); });

// ---- traversal ----

TEST_F(presolve_undo, reduced_values_are_scattered_to_their_original_indices) {
    // Column 1 of three fixed at 5 and compacted away.
    stack.initializeIndexMaps(1, 3);
    const Entries col({0}, {1});
    // Recorded before the compaction, while the column still has index 1.
    stack.fixedColAtLower(1, 5.0, 0.0, col.slice());
    // Each entry is the index after compaction, -1 for a removed one. Column 2 becomes column 1,
    // so the reduced columns 0 and 1 stand for the original 0 and 2.
    stack.compressIndexMaps({0}, {0, -1, 1});
    EXPECT_EQ(stack.getOrigColsIndex(), (std::vector<int>{0, 2}));
    Point p(2, 1);
    p.x() = {1, 2};
    p.col(1) = Status::kUpper;
    undo(p);
    // The vector grows from two entries to three: reduced column 1 moves to index 2 together with
    // its kUpper status, which frees index 1 for the fixed value 5.
    EXPECT_EQ(p.x(), (std::vector<double>{1, 5, 2}));
    EXPECT_EQ(p.basis.col_status, (std::vector<Status>{Status::kBasic, Status::kLower, Status::kUpper}));
    // The stack is kept: a second undo of the same reduced point agrees.
    Point q(2, 1);
    q.x() = {1, 2};
    undo(q);
    EXPECT_EQ(q.x(), p.x());
}

TEST_F(presolve_undo, undo_until_refuses_a_point_of_another_size_and_stops_at_the_count) {
    stack.initializeIndexMaps(1, 2);
    stack.removedFixedCol(0, 3.0, 0.0, kNoEntries);
    stack.removedFixedCol(1, 4.0, 0.0, kNoEntries);
    // Three columns where the stack expects two, so undoUntil must return without writing
    // anything.
    Point wrong(3, 1);
    stack.undoUntil(options, wrong.solution, wrong.basis, 0);
    EXPECT_EQ(wrong.x(), (std::vector<double>{0, 0, 0}));
    Point p(2, 1);
    // The last argument is the number of records left in place: 2 undoes none, and 1 below undoes
    // just the last one pushed, so x1 becomes 4 while x0 stays 0.
    stack.undoUntil(options, p.solution, p.basis, 2);
    EXPECT_EQ(p.x(), (std::vector<double>{0, 0}));
    stack.undoUntil(options, p.solution, p.basis, 1);
    EXPECT_EQ(p.x(), (std::vector<double>{0, 4}));
}

TEST_F(presolve_undo, a_reported_column_is_logged_around_every_reduction) {
    stack.initializeIndexMaps(0, 1);
    stack.removedFixedCol(0, 3.0, 0.0, kNoEntries);
    Point p(1, 0);
    // The extra argument names the column to report. Its lines are logged even though the fixture
    // sets log_dev_level to 0.
    stack.undo(options, p.solution, p.basis, 0);
    EXPECT_TRUE(root.log().contains_part("Before  reduction  0 (type  6): col_value[ 0] = 0"));
    EXPECT_TRUE(root.log().contains_part("After last reduction: col_value[ 0] = 3"));
}

// ---- the stack's bookkeeping ----

TEST(presolve_stack, positions_mark_the_end_of_each_reductions_values) {
    HgPostsolveStack stack;
    stack.initializeIndexMaps(1, 2);
    stack.redundantRow(0);
    stack.removedFixedCol(1, 1.0, 0.0, kNoEntries);
    const auto& reductions = stack.getReductions();
    ASSERT_EQ(reductions.size(), 2u);
    // A position is a running byte count taken after the record's values are pushed, so a
    // reduction's values lie between the previous position and its own.
    EXPECT_EQ(reductions[0].position, sizeof(HgPostsolveStack::RedundantRow));
    // A fixed column without entries still pushes its (empty) vector's count.
    EXPECT_EQ(reductions[1].position,
              sizeof(HgPostsolveStack::RedundantRow) + sizeof(HgPostsolveStack::FixedCol) + sizeof(uint64_t));
}

TEST(presolve_stack, maps_compose_and_reinitialising_keeps_records_and_flags) {
    HgPostsolveStack stack;
    stack.initializeIndexMaps(10, 3);
    // Drops rows 4 and 7, leaving the original rows 0, 1, 2, 3, 5, 6, 8 and 9. The next map is
    // indexed by these new positions and drops positions 0 and 2, which are the original rows 0
    // and 2.
    stack.compressIndexMaps({0, 1, 2, 3, -1, 4, 5, -1, 6, 7}, {0, 1, 2});
    stack.compressIndexMaps({-1, 0, -1, 1, 2, 3, 4, 5}, {0, 1, 2});
    EXPECT_EQ(stack.getOrigRowsIndex(), (std::vector<int>{1, 3, 5, 6, 8, 9}));
    HgPostsolveStack small;
    small.initializeIndexMaps(10, 0);
    small.compressIndexMaps({0, -1, 1, -1, -1, -1, -1, -1, -1, -1}, {});
    EXPECT_EQ(small.getOrigRowsIndex(), (std::vector<int>{0, 2}));

    ASSERT_TRUE(stack.duplicateColumn(1.0, 0, 1, 0, 1, 0, 1, false, false, 1e-6));
    // Starting over resets neither the merge record nor the mark on column 0; column 2 took no
    // part in the merge and stays transformable.
    stack.initializeIndexMaps(10, 3);
    EXPECT_EQ(stack.numReductions(), 1u);
    EXPECT_FALSE(stack.isColTransformable(0));
    EXPECT_TRUE(stack.isColTransformable(2));
}

}  // namespace
}  // namespace linh::presolve
