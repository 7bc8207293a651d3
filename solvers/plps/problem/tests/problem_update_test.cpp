// The problem update: bound changes and fixings, activities and locks after
// edits, trivial presolve on tiny models with known reductions, scripted
// transactions against the locks, and compression keeping the mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "solvers/plps/problem/problem_update.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps {
namespace {

using testing::inf;
using testing::TinyModel;

// A problem with its postsolve storage, statistics and update, as a
// presolve run holds them.
struct PresolveRun {
    // The order of these members matters, because they are initialised in the order of
    // declaration. The storage is built from the problem and the tolerances, and the update from
    // all four members before it.
    Problem problem;
    Num num;
    PostsolveStorage postsolve;
    Statistics stats;
    ProblemUpdate update;

    explicit PresolveRun(const TinyModel& m, PostsolveType type = PostsolveType::primal)
        : problem(testing::build(m)),
          postsolve(problem, num),
          update(problem, postsolve, stats, num, std::make_unique<EmptyCertificate>()) {
        // The storage starts out as primal. The type has to be set before the first record is
        // written, since a primal storage drops dual-only records such as redundant rows.
        postsolve.postsolve_type = type;
    }
    // Activities and locks as a presolve run computes them at its start.
    PresolveRun& with_activities() {
        // Later changes adjust the activities step by step, so tests that compare them need this
        // full computation first. It returns a reference so that the run itself is used and not a
        // copy.
        problem.recomputeAllActivities();
        problem.recomputeLocks();
        return *this;
    }
    // Computes each row's activity anew from the current coefficients and bounds and compares it
    // with the one kept through the edits. Infinity counts must match exactly and the finite sums
    // up to a few units in the last place. A missed or doubled update therefore shows up here,
    // provided with_activities() ran before the edits.
    void expect_activities_as_recomputed() const {
        for (int i = 0; i < problem.getNRows(); ++i) {
            const SparseVectorView row = problem.matrix.getRowCoefficients(i);
            const RowActivity fresh = compute_row_activity(row.values, row.indices, row.length, problem.domains);
            const RowActivity& kept = problem.activities[at(i)];
            EXPECT_EQ(kept.minInfCount, fresh.minInfCount) << "row " << i;
            EXPECT_EQ(kept.maxInfCount, fresh.maxInfCount) << "row " << i;
            EXPECT_DOUBLE_EQ(kept.minActivity, fresh.minActivity) << "row " << i;
            EXPECT_DOUBLE_EQ(kept.maxActivity, fresh.maxActivity) << "row " << i;
        }
    }
};

// One column x in [0, 5] (integral or not) in the row x + y >= 1, y in [0, 4].
TinyModel one_bounded_column(bool integral) {
    // The braces fill the model in the order costs, lower bounds, upper bounds, integrality, rows,
    // left sides, right sides.
    return {{1.0, 1.0}, {0.0, 0.0}, {5.0, 4.0}, {integral, false}, {{1.0, 1.0}}, {1.0}, {inf}};
}

// The status, lower bound, fixed mark and number of changed bounds are the values expected after
// the call; column 0 starts with the range [0, 5].
struct BoundCase {
    const char* name;
    bool integral;
    double value;
    PresolveStatus status;
    double lower;
    bool fixed;
    int changed_bounds;
};

class plps_change_lower_bound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(plps_change_lower_bound, tightens_rounds_or_refuses) {
    const BoundCase& c = GetParam();
    PresolveRun run(one_bounded_column(c.integral));
    run.with_activities();
    EXPECT_EQ(run.update.changeLB(0, c.value, ArgumentType::kPrimal), c.status);
    EXPECT_EQ(run.problem.domains.lower_bounds[0], c.lower);
    EXPECT_EQ(run.problem.domains.flags[0].test(ColFlag::kFixedCol), c.fixed);
    EXPECT_EQ(run.stats.changed_bounds, c.changed_bounds);
    // This holds for refused and ignored changes too, which must leave the activities alone.
    run.expect_activities_as_recomputed();
}

INSTANTIATE_TEST_SUITE_P(
    cases, plps_change_lower_bound,
    ::testing::Values(BoundCase{"integral_within_tolerance_rounds_down", true, 2.0000001, PresolveStatus::reduced, 2.0,
                                false, 1},
                      BoundCase{"integral_rounds_up", true, 2.3, PresolveStatus::reduced, 3.0, false, 1},
                      BoundCase{"just_above_upper_fixes", false, 5.0000005, PresolveStatus::reduced, 5.0, true, 1},
                      BoundCase{"beyond_upper_is_infeasible", false, 5.1, PresolveStatus::infeasible, 0.0, false, 1},
                      BoundCase{"looser_bound_is_no_change", false, -1.0, PresolveStatus::unchanged, 0.0, false, 0}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_problem_update, a_bound_raised_to_the_huge_value_counts_as_infinite_in_the_activities) {
    // x in [0, inf) in x + y >= 1: the lower bound 0 contributes to the
    // minimum activity until it becomes huge.
    const TinyModel m{{1.0, 1.0}, {0.0, 0.0}, {inf, 4.0}, {}, {{1.0, 1.0}}, {1.0}, {inf}};
    PresolveRun run(m);
    run.with_activities();
    EXPECT_EQ(run.update.changeLB(0, 2e8, ArgumentType::kPrimal), PresolveStatus::reduced);
    // The huge mark is separate from the infinite one: the bound keeps its value 2e8, but
    // activities treat it as missing. That is why the minimum gains an infinity count below.
    EXPECT_TRUE(run.problem.domains.flags[0].test(ColFlag::kLowerHuge));
    EXPECT_FALSE(run.problem.domains.flags[0].test(ColFlag::kLowerInfinite));
    EXPECT_EQ(run.problem.domains.lower_bounds[0], 2e8);
    EXPECT_EQ(run.problem.activities[0].minInfCount, 1);
    run.expect_activities_as_recomputed();
}

TEST(plps_problem_update, fixing_checks_bounds_and_integrality_and_counts_only_real_changes) {
    TinyModel m = one_bounded_column(true);
    // The second column starts with equal bounds, so fixing it at 2 asks for nothing new. It must
    // neither raise the counter nor enter the list of deleted columns.
    m.lower[1] = m.upper[1] = 2.0;
    PresolveRun run(m);
    run.with_activities();
    EXPECT_EQ(run.update.fixCol(1, 2.0, ArgumentType::kPrimal), PresolveStatus::unchanged);
    EXPECT_EQ(run.stats.changed_bounds, 0);
    // The value lies within [0, 5] but is fractional for an integral column. The refusal must
    // leave the column usable, as the next call fixes it at 3.
    EXPECT_EQ(run.update.fixCol(0, 2.5, ArgumentType::kPrimal), PresolveStatus::infeasible);
    EXPECT_EQ(run.update.fixCol(0, 3.0, ArgumentType::kPrimal), PresolveStatus::reduced);
    // A fixed column no longer counts as integer, so the count drops from 1 to 0.
    EXPECT_EQ(run.problem.integer_count, 0);
    EXPECT_EQ(run.update.deleted_cols(), (std::vector<int>{0}));
    run.expect_activities_as_recomputed();
}

TEST(plps_problem_update, a_row_marked_redundant_twice_is_recorded_twice_but_deleted_once) {
    // Redundant rows are recorded in a dual storage only, so the count of two records needs this
    // type.
    PresolveRun run(testing::three_row_lp(), PostsolveType::dual);
    run.update.markRowRedundant(1, ArgumentType::kPrimal);
    run.update.markRowRedundant(1, ArgumentType::kPrimal);
    EXPECT_EQ(run.postsolve.record_types,
              (std::vector<ReductionType>{ReductionType::redundant_row, ReductionType::redundant_row}));
    // The second call adds a record but finds the row already marked, so neither the list nor the
    // statistics grow again.
    EXPECT_EQ(run.update.deleted_rows(), (std::vector<int>{1}));
    EXPECT_EQ(run.stats.deleted_rows, 1);
}

TEST(plps_problem_update, an_activity_change_is_registered_once_per_round) {
    PresolveRun run(testing::three_row_lp());
    run.with_activities();
    // Both changes below fall into the same step. A change of the minimum and one of the maximum
    // then put the row on the list once, not twice.
    run.stats.step = 1;
    RowActivity& act = run.problem.activities[0];
    run.update.update_activity(ActivityChange::kMinActivity, 0, act);
    run.update.update_activity(ActivityChange::kMaxActivity, 0, act);
    EXPECT_EQ(run.update.changed_activity_rows(), (std::vector<int>{0}));
}

TEST(plps_problem_update, merging_parallel_columns_with_opposite_signs_keeps_one_infinite_contribution) {
    // x0 = -x1 column-wise; x0 in [0, inf), x1 in (-inf, 3]: the merged x1
    // has an infinite lower bound and the row keeps one infinity count.
    const TinyModel m{{0.0, 0.0}, {0.0, -inf}, {inf, 3.0}, {}, {{-1.0, 1.0}}, {-10.0}, {inf}};
    PresolveRun run(m);
    run.with_activities();
    // Both columns push the minimum to minus infinity: -x0 through the infinite upper bound of x0,
    // and x1 through its infinite lower bound.
    EXPECT_EQ(run.problem.activities[0].minInfCount, 2);
    // The merged column stands for x1 - x0. Its upper bound is 3 - 0 = 3, reached at x0 = 0. The
    // lower bound is infinite, so its number means nothing and the flag is checked instead.
    const auto [lower, upper] = run.update.merge_parallel_columns(0, 1, -1.0);
    EXPECT_EQ(upper, 3.0);
    (void)lower;
    EXPECT_TRUE(run.problem.domains.flags[1].test(ColFlag::kLowerInfinite));
    EXPECT_TRUE(run.problem.domains.flags[0].test(ColFlag::kSubstitutedCol));
    // One infinite contribution has to go together with column 0. Leaving both would keep a count
    // that the single remaining column cannot account for.
    EXPECT_EQ(run.problem.activities[0].minInfCount, 1);
    EXPECT_EQ(run.problem.activities[0].maxActivity, 3.0);
    EXPECT_EQ(run.postsolve.record_types, (std::vector<ReductionType>{ReductionType::parallel_cols}));
}

TEST(plps_problem_update, locks_count_the_finite_sides_by_coefficient_sign) {
    PresolveRun run(testing::three_row_lp());
    run.problem.recomputeLocks();
    // The down locks come first. Lowering x0 can break the left sides of rows 0 and 2, and raising
    // it the right sides of rows 1 and 2, hence 2 and 2.
    EXPECT_EQ(run.problem.locks[0], (Locks{2, 2}));
    // In row 1 the coefficient of x1 is -1, so lowering x1 raises the activity towards the right
    // side. With the left sides of rows 0 and 2 this makes 3 down locks; the right side of row 2
    // is the one up lock.
    EXPECT_EQ(run.problem.locks[1], (Locks{3, 1}));
}

// A zero in from stands for a coefficient being inserted, and a zero in to for one being removed.
// The flag, and not the bound's number, says whether a bound is infinite.
struct CoeffCase {
    const char* name;
    double from, to, lower, upper;
    ColFlag infinite;
};

class plps_activity_after_coefficient_change : public ::testing::TestWithParam<CoeffCase> {};

// One row 3 y + a x with y in [1, 2]: the kept activity after a -> a' equals
// the activity recomputed with a'.
TEST_P(plps_activity_after_coefficient_change, equals_the_recomputed_activity) {
    const CoeffCase& c = GetParam();
    VariableDomains d;
    d.lower_bounds = {c.lower, 1.0};
    d.upper_bounds = {c.upper, 2.0};
    d.flags = {ColFlags(c.infinite), ColFlags{}};
    const int indices[2] = {0, 1};
    const double before[2] = {c.from, 3.0};
    const double after[2] = {c.to, 3.0};
    // A zero coefficient is no entry of the row. For an insertion the starting row therefore
    // consists of y alone.
    const int length = c.from == 0.0 ? 1 : 2;
    // The offset 2 - length skips the slot of x when the row starts with y alone.
    RowActivity act = compute_row_activity(before + (2 - length), indices + (2 - length), length, d);
    int calls = 0;
    // The row passed here already holds the new coefficient, and the old one comes in separately.
    // On a removal it keeps both slots, with an explicit zero for x.
    update_activity_after_coeffchange(d, 0, c.from, c.to, act, 2, indices, after, Num{},
                                      [&](ActivityChange, RowActivity&) { ++calls; });
    const int newLength = c.to == 0.0 ? 1 : 2;
    const RowActivity fresh = compute_row_activity(after + (2 - newLength), indices + (2 - newLength), newLength, d);
    // In the sign change from 2 to -3 with x in [1, 4], the minimum goes from 2 + 3 = 5 to -12 + 3
    // = -9 and the maximum from 8 + 6 = 14 to -3 + 6 = 3. The bound that each side uses swaps.
    EXPECT_DOUBLE_EQ(act.minActivity, fresh.minActivity);
    EXPECT_DOUBLE_EQ(act.maxActivity, fresh.maxActivity);
    EXPECT_EQ(act.minInfCount, fresh.minInfCount);
    EXPECT_EQ(act.maxInfCount, fresh.maxInfCount);
}

// The removal takes the infinite upper bound out of the minimum, whose count falls from 1 to 0 and
// leaves 3 * 1 = 3. In the last case the infinite lower bound stays in the maximum, while the
// minimum moves from -8 + 3 = -5 to -4 + 3 = -1.
INSTANTIATE_TEST_SUITE_P(
    cases, plps_activity_after_coefficient_change,
    ::testing::Values(CoeffCase{"sign_change", 2.0, -3.0, 1.0, 4.0, ColFlag::kNone},
                      CoeffCase{"insertion", 0.0, 2.0, 1.0, 4.0, ColFlag::kNone},
                      CoeffCase{"removal_of_an_infinite_bound", -1.0, 0.0, 1.0, 0.0, ColFlag::kUpperInfinite},
                      CoeffCase{"same_sign", 2.0, 5.0, -1.0, 4.0, ColFlag::kNone},
                      CoeffCase{"same_sign_huge_step", 1.0, 3e8, 1.0, 4.0, ColFlag::kNone},
                      CoeffCase{"same_sign_with_infinite_lower", -2.0, -1.0, 0.0, 4.0, ColFlag::kLowerInfinite}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_constraint_matrix, inserts_a_coefficient_only_with_two_free_slots) {
    PresolveRun run(testing::three_row_lp());
    run.with_activities();
    ConstraintMatrix& m = run.problem.matrix;
    std::vector<int> ibuf, changed;
    std::vector<double> vbuf;
    // Row 0 has 2 entries and 8 slots; squeeze its room to one slot.
    m.rowStore.lineRanges[0].endSlot = m.rowStore.lineRanges[1].beginSlot - 1;
    // The range now begins elsewhere, so both entries have to be written again at the new place:
    // row 1 begins at slot 8, which puts row 0 into slots 5 and 6 and leaves slot 7 free.
    m.rowStore.lineRanges[0].beginSlot = m.rowStore.lineRanges[0].endSlot - 2;
    m.rowStore.entryIndices[at(m.rowStore.lineRanges[0].beginSlot)] = 0;
    m.rowStore.entryIndices[at(m.rowStore.lineRanges[0].beginSlot + 1)] = 1;
    m.rowStore.entryValues[at(m.rowStore.lineRanges[0].beginSlot)] = 1.0;
    m.rowStore.entryValues[at(m.rowStore.lineRanges[0].beginSlot + 1)] = 1.0;
    ASSERT_EQ(m.rowStore.freeRoom(0), 1);
    // One free slot is too few and the call returns false, although column 1 already has an entry
    // in this row.
    EXPECT_FALSE(
        m.change_coefficient(run.num, 0, 1, 7.0, run.problem.domains, ibuf, vbuf, changed, run.problem.activities, 0));
    // Row 1 has two entries and six free slots; fake a third column for it.
    ProblemBuilder b;
    b.setNumCols(3);
    b.setNumRows(1);
    b.setColBounds(2, 1.0, 2.0);
    b.setColBounds(0, 0.0, 1.0);
    b.setColBounds(1, 0.0, 1.0);
    b.setRowBounds(0, 0.0, 5.0);
    b.addEntry(0, 0, 1.0);
    Problem p = b.build();
    // The insertion adjusts existing activities, so they have to be computed first.
    p.recomputeAllActivities();
    EXPECT_TRUE(p.matrix.change_coefficient(run.num, 0, 2, 3.0, p.domains, ibuf, vbuf, changed, p.activities, 0));
    EXPECT_EQ(p.matrix.rowLengths[0], 2);
    EXPECT_EQ(p.matrix.colLengths[2], 1);
    EXPECT_EQ(p.getNnz(), 2);
    // The row x0 + 3 x2 with x0 in [0, 1] and x2 in [1, 2] reaches from 0 + 3 * 1 = 3 to 1 + 3 * 2
    // = 7.
    EXPECT_EQ(p.activities[0].minActivity, 3.0);
    EXPECT_EQ(p.activities[0].maxActivity, 7.0);
    EXPECT_EQ(changed, (std::vector<int>{0}));
}

// The original problem, evaluated at the values of the fixed-column
// records, must be feasible with the objective the reduced offset says.
void expect_fixings_solve_the_original(const PostsolveStorage& s, double offset) {
    const Problem& p = s.original_problem;
    // Columns start as NaN, so one without a fixing record turns the objective into NaN and fails
    // the comparison. A start of 0 could hide the missing record.
    std::vector<double> x(at(p.getNCols()), std::nan(""));
    for (int k = 0; k < s.record_count(); ++k)
        if (s.record_types[at(k)] == ReductionType::fixed_col)
            x[at(s.pair_indices[at(s.record_start[at(k)])])] = s.pair_values[at(s.record_start[at(k)])];
    // Starts from the offset of the original problem, because the reduced offset contains it as
    // well as the cost of each fixed column.
    double objective = p.offset;
    for (int j = 0; j < p.getNCols(); ++j) objective += p.objective[at(j)] * x[at(j)];
    EXPECT_DOUBLE_EQ(objective, offset);
    for (int i = 0; i < p.getNRows(); ++i) {
        const SparseVectorView row = p.matrix.getRowCoefficients(i);
        double activity = 0.0;
        for (int k = 0; k < row.length; ++k) activity += row.values[k] * x[at(row.indices[k])];
        const RowFlags f = p.matrix.rowFlagList[at(i)];
        // An infinite side is marked by its flag. The number stored for it is no limit and must
        // not be compared.
        if (!f.test(RowFlag::kLhsInfinite)) {
            EXPECT_GE(activity, p.matrix.leftSides[at(i)] - 1e-9) << "row " << i;
        }
        if (!f.test(RowFlag::kRhsInfinite)) {
            EXPECT_LE(activity, p.matrix.rightSides[at(i)] + 1e-9) << "row " << i;
        }
    }
}

TEST(plps_trivial_presolve, removes_a_singleton_equation_an_empty_column_and_a_redundant_row) {
    PresolveRun run(testing::fixings_lp());
    EXPECT_NE(run.update.trivialPresolve(), PresolveStatus::infeasible);
    const std::vector<double> fixed{2.0, 1.0, 3.0};
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(run.problem.domains.flags[at(j)].test(ColFlag::kFixedCol)) << "column " << j;
        // A length of -1 marks a deleted line, as opposed to 0 for a line that is merely empty.
        EXPECT_EQ(run.problem.matrix.colLengths[at(j)], -1) << "column " << j;
    }
    EXPECT_EQ(run.problem.matrix.rowLengths, (std::vector<int>{-1, -1}));
    EXPECT_DOUBLE_EQ(run.problem.offset, 4.0);
    // The storage is primal, so the removed rows leave no trace among the records; just the three
    // fixings remain.
    EXPECT_EQ(run.postsolve.record_types, (std::vector<ReductionType>(3, ReductionType::fixed_col)));
    expect_fixings_solve_the_original(run.postsolve, run.problem.offset);
    // The active counts already fall with the deletions, while the problem keeps its size until
    // the compression below.
    EXPECT_EQ(run.update.getNActiveCols(), 0);
    EXPECT_EQ(run.update.getNActiveRows(), 0);
    run.update.compress(true);
    EXPECT_EQ(run.problem.getNCols(), 0);
    EXPECT_EQ(run.problem.getNRows(), 0);
    EXPECT_TRUE(run.postsolve.original_col_mapping.empty());
}

TEST(plps_trivial_presolve, leaves_a_problem_without_trivial_reductions_alone) {
    PresolveRun run(testing::three_row_lp());
    run.update.trivialPresolve();
    EXPECT_EQ(run.postsolve.record_count(), 0);
    EXPECT_EQ(run.update.getNActiveRows(), 3);
    EXPECT_EQ(run.update.getNActiveCols(), 2);
    EXPECT_TRUE(run.problem.matrix.rowFlagList[2].test(RowFlag::kEquality));
    // A presolve that finds nothing must not mark rows as changed either.
    EXPECT_TRUE(run.update.changed_rows().empty());
}

// The status merely separates infeasible from the rest, so a case that names unchanged also passes
// when the presolve reports a reduction. What happened in detail is left to check.
struct TrivialCase {
    const char* name;
    TinyModel model;
    PresolveStatus status;
    std::function<void(const PresolveRun&)> check;
};

class plps_trivial_presolve_case : public ::testing::TestWithParam<TrivialCase> {};

TEST_P(plps_trivial_presolve_case, finds_the_known_reduction) {
    const TrivialCase& c = GetParam();
    PresolveRun run(c.model);
    const PresolveStatus status = run.update.trivialPresolve();
    if (c.status == PresolveStatus::infeasible) {
        EXPECT_EQ(status, PresolveStatus::infeasible);
    } else {
        EXPECT_NE(status, PresolveStatus::infeasible);
    }
    // Infeasible cases carry no check, and calling an empty std::function would throw.
    if (c.check) c.check(run);
}

// Two columns in the ranged row 0 <= x + y <= 10 unless the case says otherwise.
TinyModel two_in_a_range(std::vector<double> lower, std::vector<double> upper, std::vector<bool> integral = {}) {
    // An empty integral list leaves both columns continuous.
    return {{1.0, -1.0}, std::move(lower), std::move(upper), std::move(integral), {{1.0, 1.0}}, {0.0}, {10.0}};
}

// In the first case lower bound 3 lies above upper bound 2. The empty rows ask for 0 >= 1e-7,
// which holds within the tolerance 1e-6 and makes the row redundant, and for 0 >= 1e-5, which does
// not and makes the problem infeasible.
INSTANTIATE_TEST_SUITE_P(
    cases, plps_trivial_presolve_case,
    ::testing::Values(
        TrivialCase{"contradictory_bounds", two_in_a_range({3.0, 0.0}, {2.0, 1.0}), PresolveStatus::infeasible, {}},
        TrivialCase{"integral_bounds_round_inwards", two_in_a_range({0.5, 0.0}, {2.7, 1.0}, {true, false}),
                    PresolveStatus::unchanged,
                    [](const PresolveRun& r) {
                        // The range [0.5, 2.7] of the integral column shrinks to [1, 2]. Both of
                        // its bounds count as changed, while the continuous column adds nothing.
                        EXPECT_EQ(r.problem.domains.lower_bounds[0], 1.0);
                        EXPECT_EQ(r.problem.domains.upper_bounds[0], 2.0);
                        EXPECT_EQ(r.stats.changed_bounds, 2);
                    }},
        TrivialCase{
            "empty_row_within_tolerance",
            {{1.0}, {0.0}, {1.0}, {}, {{0.0}}, {1e-7}, {inf}},
            PresolveStatus::unchanged,
            [](const PresolveRun& r) { EXPECT_TRUE(r.problem.matrix.rowFlagList[0].test(RowFlag::kRedundantRow)); }},
        TrivialCase{"empty_row_beyond_tolerance",
                    {{1.0}, {0.0}, {1.0}, {}, {{0.0}}, {1e-5}, {inf}},
                    PresolveStatus::infeasible,
                    {}},
        // A row is redundant within the tolerance in its own scale: 3e-7 x + 3e-7 y
        // <= 1.45e-6 reaches 2.1e-6 at x = 4, y = 3, off by 2 units of x, though
        // by less than the plain tolerance 1e-6; a row of unit coefficients
        // off by 5e-7 is still redundant.
        TrivialCase{"row_of_tiny_coefficients_is_judged_in_its_own_scale",
                    {{-1.0, -1.0}, {0.0, 0.0}, {4.0, 3.0}, {}, {{3e-7, 3e-7}}, {-inf}, {1.45e-6}},
                    PresolveStatus::unchanged,
                    [](const PresolveRun& r) {
                        EXPECT_FALSE(r.problem.matrix.rowFlagList[0].test(RowFlag::kRedundantRow));
                        EXPECT_EQ(r.problem.matrix.rowLengths[0], 2);
                    }},
        TrivialCase{
            "row_of_unit_coefficients_within_the_tolerance_is_redundant",
            {{-1.0, -1.0}, {0.0, 0.0}, {4.0, 3.0}, {}, {{1.0, 1.0}}, {-inf}, {7.0 - 5e-7}},
            PresolveStatus::unchanged,
            [](const PresolveRun& r) { EXPECT_TRUE(r.problem.matrix.rowFlagList[0].test(RowFlag::kRedundantRow)); }},
        TrivialCase{"singleton_equation_near_zero_fixes_at_zero",
                    {{0.0, 1.0}, {-1.0, 0.0}, {1.0, 1.0}, {}, {{2.0, 0.0}, {1.0, 1.0}}, {1e-12, -inf}, {1e-12, 1.5}},
                    PresolveStatus::unchanged,
                    [](const PresolveRun& r) {
                        // The equation 2 x = 1e-12 gives x = 5e-13, which is replaced by exactly
                        // 0. The bounds are therefore compared without a tolerance.
                        EXPECT_TRUE(r.problem.domains.flags[0].test(ColFlag::kFixedCol));
                        EXPECT_EQ(r.problem.domains.lower_bounds[0], 0.0);
                        EXPECT_EQ(r.problem.domains.upper_bounds[0], 0.0);
                    }},
        TrivialCase{"empty_column_without_cost_goes_to_the_bound_nearest_zero",
                    // The ranged row is redundant; its columns, left empty, are
                    // fixed when the flush removes them.
                    {{0.0, 0.0, 0.0}, {-5.0, 2.0, -5.0}, {-2.0, 5.0, 5.0}, {}, {{1.0, 1.0, 1.0}}, {-100.0}, {100.0}},
                    PresolveStatus::unchanged,
                    [](const PresolveRun& r) {
                        // Of [-5, -2], [2, 5] and [-5, 5] the values nearest zero are -2, 2 and 0.
                        // They are looked up by the column in the record, so the order of the
                        // fixings does not matter.
                        const std::vector<double> want{-2.0, 2.0, 0.0};
                        for (int k = 0; k < r.postsolve.record_count(); ++k) {
                            const int col = r.postsolve.pair_indices[at(r.postsolve.record_start[at(k)])];
                            EXPECT_EQ(r.postsolve.pair_values[at(r.postsolve.record_start[at(k)])], want[at(col)]);
                        }
                        // The loop above would pass without any record, so the number of fixings
                        // is checked as well.
                        EXPECT_EQ(r.postsolve.record_count(), 3);
                    }}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_transactions, are_refused_by_their_locks_and_measured_by_the_statistics) {
    PresolveRun run(testing::three_row_lp());
    run.with_activities();
    Reductions log;
    // Returns the start and end positions of the newest transaction. Positions stay valid while
    // the log grows, whereas pointers into it may not.
    const auto transaction = [&](const std::function<void()>& record) {
        log.startTransaction();
        record();
        log.closeTransaction();
        return log.transactions().back();
    };
    const auto apply = [&](Reductions::Transaction t) {
        // The pointers are formed at the moment of applying, after recording has finished and can
        // no longer move the records.
        return run.update.applyTransaction(log.records().data() + t.start, log.records().data() + t.end,
                                           ArgumentType::kPrimal);
    };
    const Statistics before = run.stats;
    // With substitutions held back, the sparsify further down comes back as postponed, neither
    // applied nor refused.
    run.update.set_hold_substitutions(true);
    EXPECT_EQ(apply(transaction([&] { log.changeColLB(0, 1.0); })), TsxResult::kApplied);
    // The transaction before changed a bound of column 0, so a lock on the bounds of that column
    // can no longer be granted.
    EXPECT_EQ(apply(transaction([&] {
                  log.lockColBounds(0);
                  log.changeColUB(1, 3.0);
              })),
              TsxResult::kConflict);
    EXPECT_EQ(run.problem.domains.upper_bounds[1], 4.0) << "a refused transaction changes nothing";
    EXPECT_EQ(apply(transaction([&] {
                  log.lockCol(0);
                  log.changeColUB(1, 3.0);
              })),
              TsxResult::kApplied)
        << "a bound change does not touch the column lock";
    EXPECT_EQ(apply(transaction([&] { log.changeMatrixEntry(2, 1, 5.0); })), TsxResult::kApplied);
    EXPECT_EQ(run.problem.matrix.getRowCoefficients(2).values[1], 1.0) << "existing entries change at the flush";
    // The entry changed just before lies in row 2. The row lock fails although that change has not
    // reached the matrix yet.
    EXPECT_EQ(apply(transaction([&] {
                  log.lockRow(2);
                  log.changeRowRHS(2, 9.0);
              })),
              TsxResult::kConflict);
    EXPECT_EQ(apply(transaction([&] { log.sparsify(2, 0, nullptr); })), TsxResult::kPostponed);

    const Statistics delta = run.stats - before;
    // The two are the lower bound of column 0 and the upper bound of column 1. Refused
    // transactions leave no mark in the statistics, so the rejected right side counts as 0 below.
    EXPECT_EQ(delta.changed_bounds, 2);
    EXPECT_EQ(delta.changed_entries, 1);
    EXPECT_EQ(delta.changed_sides, 0);
    EXPECT_EQ(run.stats - run.stats, Statistics{});
    // The most severe status wins, and an empty list counts as unchanged.
    EXPECT_EQ(max_status({PresolveStatus::reduced, PresolveStatus::infeasible}), PresolveStatus::infeasible);
    EXPECT_EQ(max_status({}), PresolveStatus::unchanged);

    EXPECT_NE(run.update.flush(false), PresolveStatus::infeasible);
    EXPECT_EQ(run.problem.matrix.getRowCoefficients(2).values[1], 5.0);
    // The flush has to write the new value into both stores. Row 2 is the last row of column 1, so
    // its entry comes last in the column.
    const SparseVectorView column = run.problem.matrix.getColumnCoefficients(1);
    EXPECT_EQ(column.values[column.length - 1], 5.0);
    run.expect_activities_as_recomputed();
}

TEST(plps_transactions, a_parallel_column_merge_refuses_later_row_locked_transactions_on_its_rows) {
    // x1 = 2 x0 column by column (objective too), all binary. Merged, x0
    // stands for x0 + 2 x1 in [0, 3]. Rounding x0 + 2 x1 + 4 x2 <= 5 found on
    // the unmerged row drops x0 and sets the side to 4; applied after the
    // merge it would drop 2 x1 with it and cut off x1 = 1, x2 = 0.
    const TinyModel m{{1.0, 2.0, 3.0},
                      {0.0, 0.0, 0.0},
                      {1.0, 1.0, 1.0},
                      {true, true, true},
                      {{1.0, 2.0, 4.0}, {-1.0, -2.0, -1.0}, {0.0, 0.0, 1.0}},
                      {-inf, -inf, -inf},
                      {5.0, -1.0, 1.0}};
    PresolveRun run(m);
    run.with_activities();
    Reductions log;
    const auto apply = [&](const std::function<void()>& record) {
        log.startTransaction();
        record();
        log.closeTransaction();
        const Reductions::Transaction t = log.transactions().back();
        return run.update.applyTransaction(log.records().data() + t.start, log.records().data() + t.end,
                                           ArgumentType::kPrimal);
    };
    // Both columns are locked so that the merge is refused if either was changed before. Column 1
    // goes into column 0, whose upper bound becomes 1 + 2 * 1 = 3.
    ASSERT_EQ(apply([&] {
                  log.lockCol(1);
                  log.lockCol(0);
                  log.mark_parallel_cols(1, 0);
              }),
              TsxResult::kApplied);
    ASSERT_EQ(run.problem.domains.upper_bounds[0], 3.0);
    struct RowCase {
        int row;
        TsxResult result;
    };
    // Rows 0 and 1 contain the merged columns and must refuse a row lock. Row 2 holds x2 alone, so
    // its transaction still goes through.
    for (const RowCase c :
         {RowCase{0, TsxResult::kConflict}, RowCase{1, TsxResult::kConflict}, RowCase{2, TsxResult::kApplied}}) {
        const double side = run.problem.matrix.rightSides[at(c.row)];
        EXPECT_EQ(apply([&] {
                      log.lockRow(c.row);
                      // Row 2 has no entry in column 0, so its transaction changes just the side.
                      if (c.row != 2) log.changeMatrixEntry(c.row, 0, 0.0);
                      log.changeRowRHS(c.row, side - 1.0);
                  }),
                  c.result)
            << "row " << c.row;
    }
    EXPECT_EQ(run.problem.matrix.rightSides[0], 5.0) << "a refused transaction changes nothing";
    // The accepted transaction lowers the side from 1 to 0, which shows that the merge does not
    // block unrelated rows.
    EXPECT_EQ(run.problem.matrix.rightSides[2], 0.0);
}

TEST(plps_transactions, set_row_sides_snapping_to_the_other_side_and_make_them_infinite_once) {
    // Changes of row sides are recorded in a dual storage only, which the record check at the end
    // relies on.
    PresolveRun run(testing::three_row_lp(), PostsolveType::dual);
    run.with_activities();
    Reductions log;
    log.changeRowRHS(0, 1.0 + 1e-10);  // within epsilon of the left side: an equation
    log.changeRowLHSInf(1);            // already infinite: nothing
    log.changeRowLHS(1, 2.0);          // above the right side 1: infeasible
    // The pointer is taken after the last record, as adding more could move the array. Each
    // reduction is then applied by itself as a range of one.
    const Reduction* r = log.records().data();
    EXPECT_EQ(run.update.applyTransaction(r, r + 1, ArgumentType::kPrimal), TsxResult::kApplied);
    // The side becomes exactly 1.0 and not 1.0 + 1e-10, so that both sides of the equation are
    // equal.
    EXPECT_EQ(run.problem.matrix.rightSides[0], 1.0);
    EXPECT_TRUE(run.problem.matrix.rowFlagList[0].test(RowFlag::kEquality));
    EXPECT_EQ(run.update.applyTransaction(r + 1, r + 2, ArgumentType::kPrimal), TsxResult::kApplied);
    // The second reduction was accepted but had nothing to do, so the count stays at the one side
    // changed by the first.
    EXPECT_EQ(run.stats.changed_sides, 1);
    EXPECT_EQ(run.update.applyTransaction(r + 2, r + 3, ArgumentType::kPrimal), TsxResult::kInfeasible);
    // Neither the idle nor the infeasible reduction may leave a record behind.
    EXPECT_EQ(run.postsolve.record_types, (std::vector<ReductionType>{ReductionType::row_bound_change}));
}

TEST(plps_transactions, mark_implied_integers_fix_at_infinity_and_substitute_out_of_the_objective) {
    // min x0 + 2 x1 with r0: x0 + x1 = 4 and r1: x2 <= 3; x1 in [0.5, 3.7],
    // x2 in (-inf, 5].
    const TinyModel m{{1.0, 2.0, 0.0}, {0.0, 0.5, -inf}, {9.0, 3.7, 5.0}, {}, {{1.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
                      {4.0, -inf},     {4.0, 3.0}};
    PresolveRun run(m);
    run.with_activities();
    Reductions log;
    log.impliedInteger(1);
    const int rows[1] = {1};
    // This call writes two reductions, the ones at 1 and 2. They have to be applied together as
    // the range from r + 1 to r + 3, which puts the substitution at position 3.
    log.fixColNegativeInfinity(2, 1, rows);
    log.substituteColInObjective(0, 0);
    const Reduction* r = log.records().data();
    EXPECT_EQ(run.update.applyTransaction(r, r + 1, ArgumentType::kPrimal), TsxResult::kApplied);
    EXPECT_TRUE(run.problem.domains.flags[1].test(ColFlag::kImpliedIntegerCol));
    // Marking the column as implied integer also rounds its bounds inwards, from [0.5, 3.7] to [1,
    // 3].
    EXPECT_EQ(run.problem.domains.lower_bounds[1], 1.0);
    EXPECT_EQ(run.problem.domains.upper_bounds[1], 3.0);

    EXPECT_EQ(run.update.applyTransaction(r + 1, r + 3, ArgumentType::kPrimal), TsxResult::kApplied);
    // A column that can fall without limit satisfies x2 <= 3 for free, so its row goes together
    // with it.
    EXPECT_TRUE(run.problem.matrix.rowFlagList[1].test(RowFlag::kRedundantRow));
    EXPECT_TRUE(run.problem.domains.flags[2].test(ColFlag::kFixedCol));
    // The rounded bounds and the redundant row leave no record, because a primal storage drops
    // both kinds.
    EXPECT_EQ(run.postsolve.record_types, (std::vector<ReductionType>{ReductionType::fixed_inf_col}));

    EXPECT_EQ(run.update.applyTransaction(r + 3, r + 4, ArgumentType::kPrimal), TsxResult::kApplied);
    EXPECT_TRUE(run.problem.domains.flags[0].test(ColFlag::kSubstitutedCol));
    // Row 0 gives x0 = 4 - x1, so x0 + 2 x1 becomes 4 + x1: the cost of x0 vanishes, that of x1
    // falls to 1 and the offset gains 4.
    EXPECT_EQ(run.problem.objective, (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(run.problem.offset, 4.0);
    EXPECT_EQ(run.postsolve.record_types.back(), ReductionType::substituted_col_with_row);
    // The columns are listed in the order of their deletion, not by index.
    EXPECT_EQ(run.update.deleted_cols(), (std::vector<int>{2, 0}));
    run.expect_activities_as_recomputed();
}

TEST(plps_problem_update, compression_keeps_the_mapping_to_the_original_problem) {
    PresolveRun run(testing::three_row_lp());
    run.with_activities();
    run.update.markRowRedundant(0, ArgumentType::kPrimal);
    ASSERT_EQ(run.update.fixCol(0, 1.0, ArgumentType::kPrimal), PresolveStatus::reduced);
    // The marked row and the fixed column take effect in the matrix at the flush, so it has to run
    // before the compression.
    ASSERT_NE(run.update.flush(true), PresolveStatus::infeasible);
    run.update.compress(true);
    // x0 = 1 moved into the sides: x0 - x1 <= 1 became -x1 <= 0, implied by
    // x1 >= 0, and 2 x0 + x1 = 3 became x1 = 1.
    EXPECT_EQ(run.problem.getNCols(), 1);
    EXPECT_EQ(run.problem.getNRows(), 1);
    EXPECT_EQ(run.postsolve.original_col_mapping, (std::vector<int>{1}));
    // Original row 2 is the one row left, now under index 0.
    EXPECT_EQ(run.postsolve.original_row_mapping, (std::vector<int>{2}));
    // The permutation must shrink and be renumbered with the columns, or it would name a column
    // that is gone.
    EXPECT_EQ(run.update.random_col_permutation(), (std::vector<int>{0}));
    // The side of the equation is 3 - 2 * 1 = 1 after x0 = 1 has been moved over.
    EXPECT_EQ(run.problem.matrix.rightSides, (std::vector<double>{1.0}));
    run.expect_activities_as_recomputed();
    // Column 0 now means original column 1. The record written by the flush must show that index,
    // which proves that the update and the storage were compressed alike.
    ASSERT_EQ(run.update.fixCol(0, 1.0, ArgumentType::kPrimal), PresolveStatus::reduced);
    run.update.flush(true);
    const int last = run.postsolve.record_count() - 1;
    EXPECT_EQ(run.postsolve.pair_indices[at(run.postsolve.record_start[at(last)])], 1) << "the original index";
}

}  // namespace
}  // namespace plps
