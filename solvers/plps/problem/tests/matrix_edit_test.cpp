// Editing the constraint matrix in place: making room, aggregation,
// sparsify, deletion, objective substitution and redundant bounds; both
// stores must hold the same entries afterwards and the kept activities must
// equal recomputed ones.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/problem_update.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps {
namespace {

using testing::inf;
using testing::TinyModel;

using Entries = std::map<std::pair<int, int>, double>;

// Collects the live entries from the row store, keyed (row, column). A negative length marks a
// deleted row, which is skipped; an empty row of length 0 is still checked against the store.
Entries by_rows(const ConstraintMatrix& m) {
    Entries out;
    for (int i = 0; i < m.getNRows(); ++i) {
        if (m.rowLengths[at(i)] < 0) continue;
        const SparseVectorView r = m.getRowCoefficients(i);
        EXPECT_EQ(r.length, m.rowLengths[at(i)]) << "row " << i;
        for (int k = 0; k < r.length; ++k) out[{i, r.indices[k]}] = r.values[k];
    }
    return out;
}

// Reads the column store but keeps the key order (row, column), so the result compares directly
// with that of by_rows.
Entries by_cols(const ConstraintMatrix& m) {
    Entries out;
    for (int j = 0; j < m.getNCols(); ++j) {
        if (m.colLengths[at(j)] < 0) continue;
        const SparseVectorView c = m.getColumnCoefficients(j);
        EXPECT_EQ(c.length, m.colLengths[at(j)]) << "column " << j;
        for (int k = 0; k < c.length; ++k) out[{c.indices[k], j}] = c.values[k];
    }
    return out;
}

// Checks that the two stores mirror each other and that the incrementally kept activities match
// fresh ones. Activities of deleted rows are not compared.
void expect_consistent(const Problem& p) {
    const Entries rows = by_rows(p.matrix);
    EXPECT_EQ(rows, by_cols(p.matrix));
    // The count must cover live entries only. A duplicate index within a row would also show here,
    // since the map would hold fewer entries than the store counts.
    EXPECT_EQ(static_cast<int>(rows.size()), p.matrix.rowStore.entryCount);
    EXPECT_EQ(p.matrix.rowStore.entryCount, p.matrix.colStore.entryCount);
    for (int i = 0; i < p.getNRows(); ++i) {
        if (p.matrix.rowLengths[at(i)] < 0) continue;
        const SparseVectorView r = p.matrix.getRowCoefficients(i);
        const RowActivity fresh = compute_row_activity(r.values, r.indices, r.length, p.domains);
        EXPECT_DOUBLE_EQ(p.activities[at(i)].minActivity, fresh.minActivity) << "row " << i;
        EXPECT_DOUBLE_EQ(p.activities[at(i)].maxActivity, fresh.maxActivity) << "row " << i;
        EXPECT_EQ(p.activities[at(i)].minInfCount, fresh.minInfCount) << "row " << i;
        EXPECT_EQ(p.activities[at(i)].maxInfCount, fresh.maxInfCount) << "row " << i;
    }
}

// Scratch buffers and result lists handed to the matrix edits. A test that makes several edits
// with one object has to clear the lists itself where it checks the results of a single edit.
struct Lists {
    std::vector<int> ibuf, changed, singletonRows, singletonCols, emptyCols;
    std::vector<double> vbuf;
    std::vector<std::tuple<int, int, double>> columnChanges;
};

// r0: x0 + x1 + x2 = 4; r1: 2 x0 + x3 <= 10; r2: x0 - x1 >= -5; x in [0, 3].
TinyModel aggregation_model() {
    // The lists are the objective, lower bounds, upper bounds, one left empty, the dense rows, the
    // left sides and the right sides. An infinite side makes a row one-sided, and equal sides make
    // r0 an equation.
    return {{1.0, 1.0, 1.0, 1.0},
            {0.0, 0.0, 0.0, 0.0},
            {3.0, 3.0, 3.0, 3.0},
            {},
            {{1.0, 1.0, 1.0, 0.0}, {2.0, 0.0, 0.0, 1.0}, {1.0, -1.0, 0.0, 0.0}},
            {4.0, -inf, -5.0},
            {4.0, 10.0, inf}};
}

TEST(plps_aggregation, substitutes_a_column_out_of_every_row_through_the_equation) {
    Problem p = testing::build(aggregation_model());
    // The activities must be current before the edit, because expect_consistent compares the kept
    // values with recomputed ones at the end.
    p.recomputeAllActivities();
    Lists l;
    ConstraintMatrix& m = p.matrix;
    ASSERT_TRUE(m.checkAggregationSparsityCondition(0, m.getRowCoefficients(0), 10, 10, l.ibuf));
    m.aggregate(Num{}, 0, m.getRowCoefficients(0), 4.0, p.domains, l.ibuf, l.vbuf, l.columnChanges, l.changed,
                p.activities, l.singletonRows, l.singletonCols, l.emptyCols, 0);
    // x0 = 4 - x1 - x2: r1 becomes -2 x1 - 2 x2 + x3 <= 2, r2 becomes -2 x1 - x2 >= -9.
    const Entries want{{{1, 1}, -2.0}, {{1, 2}, -2.0}, {{1, 3}, 1.0}, {{2, 1}, -2.0}, {{2, 2}, -1.0}};
    EXPECT_EQ(by_rows(m), want);
    // The constant 4 of the equation moves to the sides, scaled by each row's x0 coefficient: 10 -
    // 2 * 4 = 2 here and -5 - 1 * 4 = -9 for r2.
    EXPECT_EQ(m.rightSides[1], 2.0);
    EXPECT_EQ(m.leftSides[2], -9.0);
    // The equation is used up by the substitution: its row is deleted, as is column 0, which must
    // also be reported among the empty columns.
    EXPECT_EQ(m.rowLengths[0], -1);
    EXPECT_TRUE(m.rowFlagList[0].test(RowFlag::kRedundantRow));
    EXPECT_EQ(m.colLengths[0], -1);
    EXPECT_NE(std::find(l.emptyCols.begin(), l.emptyCols.end(), 0), l.emptyCols.end());
    expect_consistent(p);
}

TEST(plps_aggregation, drops_a_cancelled_entry_from_both_stores_and_is_refused_beyond_the_fill_in_limit) {
    // r0: x0 + x1 = 1 (equation); r1: x0 - x1 + x2 <= 3 gets -2 x1;
    // r2: x0 + x1 >= 0 loses x1 entirely. The estimated fill-in is -4.
    const TinyModel model{
        {0.0, 0.0, 0.0},  {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {}, {{1.0, 1.0, 0.0}, {1.0, -1.0, 1.0}, {1.0, 1.0, 0.0}},
        {1.0, -inf, 0.0}, {1.0, 3.0, inf}};
    Problem p = testing::build(model);
    p.recomputeAllActivities();
    Lists l;
    ConstraintMatrix& m = p.matrix;
    // The estimate of -4 is above a limit of -5, so the check refuses; the next call passes with a
    // limit of 0.
    EXPECT_FALSE(m.checkAggregationSparsityCondition(0, m.getRowCoefficients(0), -5, 10, l.ibuf));
    ASSERT_TRUE(m.checkAggregationSparsityCondition(0, m.getRowCoefficients(0), 0, 10, l.ibuf));
    m.aggregate(Num{}, 0, m.getRowCoefficients(0), 1.0, p.domains, l.ibuf, l.vbuf, l.columnChanges, l.changed,
                p.activities, l.singletonRows, l.singletonCols, l.emptyCols, 0);
    // Seven entries become two, a change of -5. That is one fewer than estimated, because x1
    // cancels in r2 on top of the substitution itself.
    EXPECT_EQ(by_rows(m), (Entries{{{1, 1}, -2.0}, {{1, 2}, 1.0}}));
    // The row is empty but not deleted, so its length is 0 rather than -1. Its left side still
    // takes the constant: 0 - 1 = -1.
    EXPECT_EQ(m.rowLengths[2], 0);
    EXPECT_EQ(m.leftSides[2], -1.0);
    expect_consistent(p);
}

TEST(plps_sparsify, cancels_entries_of_the_target_row_or_refuses_without_change) {
    // e: x0 + x1 = 1; t: 2 x0 + 2 x1 + x2 <= 5; u: x0 + 2 x1 <= 9 (one
    // cancellation, one tiny remainder).
    const TinyModel model{{0.0, 0.0, 0.0},
                          {0.0, 0.0, 0.0},
                          {1.0, 1.0, 1.0},
                          {},
                          {{1.0, 1.0, 0.0}, {2.0, 2.0, 1.0}, {1.0, 1.0 + 1e-7, 0.0}},
                          {1.0, -inf, -inf},
                          {1.0, 5.0, 9.0}};
    Problem p = testing::build(model);
    p.recomputeAllActivities();
    Lists l;
    ConstraintMatrix& m = p.matrix;
    const Entries before = by_rows(m);
    // Adding -1 times e to u cancels x0, but x1 keeps (1 + 1e-7) - 1, about 1e-7: too large to
    // count as zero, too small to keep. The result 0 means refused, and the row must be left as it
    // was.
    EXPECT_EQ(m.sparsify(Num{}, 0, -1.0, 2, l.ibuf, l.vbuf, p.domains, l.changed, p.activities, l.singletonRows,
                         l.singletonCols, l.emptyCols, 0),
              0)
        << "a remainder between epsilon and the tolerance";
    EXPECT_EQ(by_rows(m), before);
    // Adding -2 times e to t cancels both shared entries, 2 - 2 = 0 each, which matches the
    // expected result of 2.
    EXPECT_EQ(m.sparsify(Num{}, 0, -2.0, 1, l.ibuf, l.vbuf, p.domains, l.changed, p.activities, l.singletonRows,
                         l.singletonCols, l.emptyCols, 0),
              2);
    EXPECT_EQ(m.getRowCoefficients(1).length, 1);
    // The side follows the same combination: 5 - 2 * 1 = 3. Only x2 is left in the row, so it is
    // reported as a singleton.
    EXPECT_EQ(m.rightSides[1], 3.0);
    EXPECT_EQ(l.singletonRows, (std::vector<int>{1}));
    expect_consistent(p);
}

TEST(plps_constraint_matrix, deletes_rows_and_columns_once_and_flushes_zeros_out_of_both_stores) {
    Problem p = testing::build(aggregation_model());
    p.recomputeAllActivities();
    Lists l;
    ConstraintMatrix& m = p.matrix;
    std::vector<int> rows, cols;
    const Entries before = by_rows(m);
    m.deleteRowsAndCols(rows, cols, p.activities, l.singletonRows, l.singletonCols, l.emptyCols);
    EXPECT_EQ(by_rows(m), before) << "nothing listed, nothing changed";

    // Row 2 and its column 1 go together: column 1's length drops once.
    rows = {2};
    cols = {1};
    m.deleteRowsAndCols(rows, cols, p.activities, l.singletonRows, l.singletonCols, l.emptyCols);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(cols.empty());
    // Columns started with lengths 3, 2, 1 and 1. Row 2 takes one entry from column 0, giving 2,
    // while column 1 is marked -1 and must not be reduced further by the row's deletion.
    EXPECT_EQ(m.colLengths, (std::vector<int>{2, -1, 1, 1}));
    EXPECT_EQ(m.rowLengths, (std::vector<int>{2, 2, -1}));
    EXPECT_EQ(by_rows(m), by_cols(m));
    // Of the 7 entries, row 2 held two and column 1 had one more in row 0, so 7 - 3 = 4 remain.
    // Counting the shared entry (2, 1) twice would give 3.
    EXPECT_EQ(m.rowStore.entryCount, 4);
    EXPECT_EQ(m.colStore.entryCount, 4);

    // A flush setting entries to zero removes them from both stores; row 1
    // loses its last entry and lands on no list.
    MatrixBuffer buffer;
    buffer.addEntry(1, 0, 0.0);
    buffer.addEntry(1, 3, 0.0);
    // The deletions above may have filled these lists; clearing them lets the checks below see the
    // flush alone.
    l.singletonRows.clear();
    l.singletonCols.clear();
    l.emptyCols.clear();
    m.changeCoefficients(buffer, l.singletonRows, l.singletonCols, l.emptyCols, p.activities, nullptr);
    EXPECT_EQ(m.rowLengths[1], 0);
    // With no entries left, both activities must come back to exactly 0.
    EXPECT_EQ(p.activities[1].minActivity, 0.0);
    EXPECT_EQ(p.activities[1].maxActivity, 0.0);
    EXPECT_TRUE(l.singletonRows.empty());
    // Column 0 still had entries in rows 0 and 1 and drops to one, while column 3 had its only
    // entry in row 1 and becomes empty.
    EXPECT_EQ(l.singletonCols, (std::vector<int>{0}));
    EXPECT_EQ(l.emptyCols, (std::vector<int>{3}));
    EXPECT_EQ(by_rows(m), by_cols(m));
}

TEST(plps_sparse_storage, makes_room_by_moving_neighbours_within_the_shift_limit) {
    // Three packed lines of 2 entries each and 4 free slots at the end.
    SparseStorage s(3, 6, 6, 1.0, 0);
    // The constructor gives 6 * 1.0 + 3 * 0 = 6 slots, so the four free ones are added by hand.
    // slotCount and the closing range have to be raised to match, because the room after the last
    // line is measured up to the closing range.
    s.entryValues.resize(10);
    s.entryIndices.resize(10);
    s.slotCount = 10;
    for (int i = 0; i < 3; ++i) {
        s.lineRanges[at(i)] = {2 * i, 2 * i + 2};
        for (int k = 0; k < 2; ++k) {
            s.entryIndices[at(2 * i + k)] = k;
            // The value encodes line and position, so an entry that lands in the wrong place after
            // a shift is noticed.
            s.entryValues[at(2 * i + k)] = 10 * i + k;
        }
    }
    s.lineRanges[3] = {10, 10};
    const int last = 2;
    EXPECT_TRUE(s.shiftRows(&last, 1, 0, {4})) << "the last line uses the free slots at the end";
    EXPECT_EQ(s.lineRanges[2].beginSlot, 4);
    const int first = 0;
    EXPECT_FALSE(s.shiftRows(&first, 1, 3, {2})) << "the first line never uses room before line 0";
    EXPECT_TRUE(s.shiftRows(&first, 1, 4, {2}));
    EXPECT_EQ(s.freeRoom(0), 2);
    for (int i = 0; i < 3; ++i) {
        const SparseVectorView v = s.line(i);
        ASSERT_EQ(v.length, 2);
        EXPECT_EQ(v.values[0], 10.0 * i);
        EXPECT_EQ(v.values[1], 10.0 * i + 1);
    }
}

TEST(plps_problem, substitutes_a_column_out_of_the_objective_through_an_equation) {
    // min x0 + 2 x1 + x2 with x0 + x1 - x2 = 4: x0 = 4 - x1 + x2.
    const TinyModel model{{1.0, 2.0, 1.0}, {0.0, 0.0, 0.0}, {9.0, 9.0, 9.0}, {}, {{1.0, 1.0, -1.0}}, {4.0}, {4.0}};
    Problem p = testing::build(model);
    p.substituteVarInObj(Num{}, 0, 0);
    // Substituting x0 with cost 1 gives (4 - x1 + x2) + 2 x1 + x2 = 4 + x1 + 2 x2: the costs
    // become 0, 1 and 2, and the constant goes to the offset.
    EXPECT_EQ(p.objective, (std::vector<double>{0.0, 1.0, 2.0}));
    EXPECT_EQ(p.offset, 4.0);
}

TEST(plps_problem, frees_a_column_only_when_both_bounds_are_implied) {
    // x0 + x1 >= 2 with x1 in [0, 1] implies x0 >= 1 > 0; x0's upper bound is
    // infinite already: x0 becomes free. x2 has both bounds finite: kept.
    const TinyModel model{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {inf, 1.0, 5.0}, {}, {{1.0, 1.0, 0.0}, {0.0, 1.0, 1.0}},
                          {2.0, 0.0},      {inf, 10.0}};
    Problem p = testing::build(model);
    p.recomputeAllActivities();
    // The call receives copies of the flags and activities, and the checks below read its results
    // from these copies, not from the problem.
    std::vector<ColFlags> flags = p.domains.flags;
    std::vector<RowActivity> acts = p.activities;
    const auto [removed, freed] = p.removeRedundantBounds(Num{}, flags, acts);
    // Only the finite lower bound of x0 counts as removed, since its upper bound was infinite from
    // the start; the column still counts as freed.
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(freed, 1);
    EXPECT_TRUE(flags[0].test(ColFlag::kLowerInfinite));
    EXPECT_FALSE(flags[2].test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite));
    // With its lower bound gone, x0 adds one infinite contribution to the minimum activity of the
    // first row.
    EXPECT_EQ(acts[0].minInfCount, 1);
}

TEST(plps_transactions, replace_and_aggregate_columns_through_the_update) {
    TinyModel model = aggregation_model();
    Problem problem = testing::build(model);
    Num num;
    PostsolveStorage postsolve(problem, num);
    Statistics stats;
    ProblemUpdate update(problem, postsolve, stats, num, std::make_unique<EmptyCertificate>());
    problem.recomputeAllActivities();
    update.set_hold_substitutions(false);
    Reductions log;
    log.aggregateFreeCol(0, 0);
    log.replaceCol(3, 2, 2.0, 1.0);  // x3 = 2 x2 + 1
    // Taken after the last add, because a further record could reallocate the vector and leave the
    // pointer dangling. Record 0 is the aggregation; records 1 and 2 are the replacement and its
    // payload, which have to be applied together.
    const Reduction* r = log.records().data();
    EXPECT_EQ(update.applyTransaction(r, r + 1, ArgumentType::kPrimal), TsxResult::kApplied);
    EXPECT_TRUE(problem.domains.flags[0].test(ColFlag::kSubstitutedCol));
    // The substitution also covers the objective: the cost of x0 moves to the other columns of the
    // equation and to the offset.
    EXPECT_EQ(problem.objective[0], 0.0);
    EXPECT_EQ(postsolve.record_types.back(), ReductionType::substituted_col_with_row);
    expect_consistent(problem);
    EXPECT_EQ(update.applyTransaction(r + 1, r + 3, ArgumentType::kPrimal), TsxResult::kApplied);
    EXPECT_TRUE(problem.domains.flags[3].test(ColFlag::kSubstitutedCol));
    // x3 in [0, 3] bounds x2 to [-0.5, 1]: the upper bound 1 is kept.
    EXPECT_EQ(problem.domains.upper_bounds[2], 1.0);
    // The two reductions leave different postsolve record types: the aggregation through an
    // equation was stored with its row, the plain replacement without one.
    EXPECT_EQ(postsolve.record_types.back(), ReductionType::substituted_col);
    // r1: -2 x1 - 2 x2 + x3 <= 2 became -2 x1 <= 1 once x3 = 2 x2 + 1.
    EXPECT_EQ(by_rows(problem.matrix), (Entries{{{1, 1}, -2.0}, {{2, 1}, -2.0}, {{2, 2}, -1.0}}));
    // Inserting x3 adds 2 to the x2 coefficient of -2, which cancels it, and moves the constant to
    // the side: 2 - 1 = 1. r2 does not contain x3 and keeps its entries.
    EXPECT_EQ(problem.matrix.rightSides[1], 1.0);
    expect_consistent(problem);
}

}  // namespace
}  // namespace plps
