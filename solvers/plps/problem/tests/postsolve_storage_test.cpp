// The postsolve storage: every record type written directly, the primal
// storage ignoring the dual-only ones, and the mappings through compression.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps {
namespace {

using Pairs = std::vector<std::pair<int, double>>;

// Record k owns the slots from record_start[k] up to, but not including, record_start[k + 1] in
// two parallel arrays, so k must lie below record_count(). The pairs come back in the order they
// were written, which lets a comparison check the layout as well as the numbers.
Pairs record_pairs(const PostsolveStorage& s, int k) {
    Pairs out;
    for (int p = s.record_start[at(k)]; p < s.record_start[at(k + 1)]; ++p)
        out.emplace_back(s.pair_indices[at(p)], s.pair_values[at(p)]);
    return out;
}

using Fixture = testing::RemappedStorage;

// The write call uses current indices, while the expected pairs hold original ones. The fixture's
// mapping, as the cases show it, takes current columns 0, 1 to original 1, 0 and current rows 0,
// 1, 2 to original 1, 2, 0.
struct RecordCase {
    const char* name;
    std::function<void(PostsolveStorage&, const Problem&)> write;
    ReductionType type;
    Pairs dual;
    Pairs primal;  // empty with no record: the record is dual-only
};

class plps_postsolve_record : public ::testing::TestWithParam<RecordCase> {};

TEST_P(plps_postsolve_record, holds_the_hand_computed_pairs) {
    const RecordCase& c = GetParam();
    for (const PostsolveType type : {PostsolveType::dual, PostsolveType::primal}) {
        // A new fixture for each storage type keeps the record under test at index 0; in a shared
        // one the second write would land behind the first.
        Fixture f(type);
        c.write(f.storage, f.problem);
        const Pairs& expected = type == PostsolveType::dual ? c.dual : c.primal;
        // This has to come before the checks below: with no record stored, reading record_types[0]
        // or the pairs of record 0 would run past the end.
        if (expected.empty()) {
            EXPECT_EQ(f.storage.record_count(), 0) << "a primal storage ignores a dual-only record";
            // The start array keeps its leading 0 even without records, as that is where the first
            // record will begin.
            EXPECT_EQ(f.storage.record_start, (std::vector<int>{0}));
            EXPECT_TRUE(f.storage.pair_values.empty());
            continue;
        }
        // A fatal check, because the lines below index record 0.
        ASSERT_EQ(f.storage.record_count(), 1);
        EXPECT_EQ(f.storage.record_types[0], c.type);
        EXPECT_EQ(record_pairs(f.storage, 0), expected) << (type == PostsolveType::dual ? "dual" : "primal");
        // The last start doubles as the end of the newest record, so it must equal the number of
        // stored pairs.
        EXPECT_EQ(f.storage.record_start.back(), static_cast<int>(f.storage.pair_values.size()));
    }
}

// The stored problem, three_row_lp: rows {1 1 | >= 1}, {1 -1 | <= 1},
// {2 1 | = 3}; objective (1, 2); bounds [0, 4].
INSTANTIATE_TEST_SUITE_P(
    cases, plps_postsolve_record,
    ::testing::Values(
        RecordCase{"fixed_col",
                   [](PostsolveStorage& s, const Problem& p) {
                       // Current column 0 is original 1, so the record opens with (1, 2.5). A dual
                       // storage adds the column's length 3 with its cost 1, then the entries 1,
                       // 1, 2 under original rows 1, 2, 0; a primal one stops after the first
                       // pair.
                       s.storeFixedCol(0, 2.5, p.matrix.getColumnCoefficients(0), p.objective);
                   },
                   ReductionType::fixed_col,
                   {{1, 2.5}, {3, 1.0}, {1, 1.0}, {2, 1.0}, {0, 2.0}},
                   {{1, 2.5}}},
        RecordCase{"substituted_col",
                   [](PostsolveStorage& s, const Problem& p) {
                       // Column 1 is original 0 and is paired with the side 3. The equation 2 x0 +
                       // x1 = 3 follows with its columns mapped, giving (1, 2) and (0, 1). Both
                       // storage types keep the whole equation, since recovering the value needs
                       // it.
                       s.storeSubstitution(1, p.matrix.getRowCoefficients(2), 3.0);
                   },
                   ReductionType::substituted_col,
                   {{0, 3.0}, {1, 2.0}, {0, 1.0}},
                   {{0, 3.0}, {1, 2.0}, {0, 1.0}}},
        RecordCase{"substituted_col_with_row",
                   [](PostsolveStorage& s, const Problem& p) { s.storeSubstitution(1, 2, p); },
                   ReductionType::substituted_col_with_row,
                   // row block of row 2 (original 0), then the column block of
                   // column 1 (original 0): upper bound before lower.
                   {{0, 2.0}, {0, 3.0}, {0, 3.0}, {1, 2.0}, {0, 1.0},
                    {0, 3.0}, {0, 2.0}, {0, 4.0}, {0, 0.0}, {1, 1.0}, {2, -1.0}, {0, 1.0}},
                   {{0, 2.0}, {0, 3.0}, {0, 3.0}, {1, 2.0}, {0, 1.0}, {0, 0.0}}},
        RecordCase{"parallel_cols",
                   [](PostsolveStorage& s, const Problem&) {
                       // Each column takes two pairs, and its three booleans are packed into the
                       // index of the second one: true, false, true gives 4 | 16 for the first
                       // column and false, true, false gives 1 for the other. The closing pair
                       // carries the scale under index -1, which is no column.
                       double l1 = -1.0, u1 = 2.0, l2 = 0.0, u2 = 0.0, scale = -2.0;
                       s.storeParallelCols(0, true, false, l1, true, u1, 1, false, true, l2, false, u2, scale);
                   },
                   ReductionType::parallel_cols,
                   {{1, -1.0}, {4 | 16, 2.0}, {0, 0.0}, {1, 0.0}, {-1, -2.0}},
                   {{1, -1.0}, {4 | 16, 2.0}, {0, 0.0}, {1, 0.0}, {-1, -2.0}}},
        RecordCase{"var_bound_change",
                   [](PostsolveStorage& s, const Problem&) { s.storeVarBoundChange(true, 1, 0.0, true, 3.0); },
                   ReductionType::var_bound_change,
                   {{1, 0.0}, {0, 3.0}, {1, 0.0}},
                   {}},
        RecordCase{"fixed_inf_col",
                   [](PostsolveStorage& s, const Problem& p) { s.storeFixedInfCol(1, -1.0, 4.0, false, p); },
                   ReductionType::fixed_inf_col,
                   // column 1 lies in rows 0, 1, 2 (original 1, 2, 0)
                   {{0, -1.0}, {3, 0.0}, {0, 4.0},
                    {1, 2.0}, {0, 1.0}, {1, 0.0}, {1, 1.0}, {0, 1.0},
                    {2, 2.0}, {1, 0.0}, {0, 1.0}, {1, 1.0}, {0, -1.0},
                    {0, 2.0}, {0, 3.0}, {0, 3.0}, {1, 2.0}, {0, 1.0}},
                   {{0, -1.0}, {3, 0.0}, {0, 4.0},
                    {1, 2.0}, {0, 1.0}, {1, 0.0}, {1, 1.0}, {0, 1.0},
                    {2, 2.0}, {1, 0.0}, {0, 1.0}, {1, 1.0}, {0, -1.0},
                    {0, 2.0}, {0, 3.0}, {0, 3.0}, {1, 2.0}, {0, 1.0}}},
        RecordCase{"redundant_row", [](PostsolveStorage& s, const Problem&) { s.storeRedundantRow(2); },
                   ReductionType::redundant_row, {{0, 0.0}}, {}},
        RecordCase{"row_bound_change",
                   [](PostsolveStorage& s, const Problem&) { s.storeRowBoundChange(false, 0, 7.0, false, 0.0, true); },
                   ReductionType::row_bound_change,
                   {{0, 1.0}, {0, 7.0}, {1, 0.0}},
                   {}},
        RecordCase{"reason_for_row_bound_change",
                   [](PostsolveStorage& s, const Problem&) { s.storeReasonForRowBoundChangeForcedByRow(1, 2, 0.5); },
                   ReductionType::reason_for_row_bound_change,
                   {{2, 0.5}, {0, 0.0}},
                   {}},
        RecordCase{"row_bound_change_forced_by_row",
                   [](PostsolveStorage& s, const Problem&) { s.storeRowBoundChangeForcedByRow(true, 1, -2.0, false); },
                   ReductionType::row_bound_change_forced_by_row,
                   {{1, 2.0}, {0, -2.0}},
                   {}},
        RecordCase{"saved_row_without_entries",
                   [](PostsolveStorage& s, const Problem&) {
                       // The first pair holds the original row 1 and the entry count 0. The two
                       // sides follow, each with its infinity mark as the index: the finite left
                       // side gives (0, 1.0) and the infinite right side (1, 0.0).
                       s.storeSavedRow(0, SparseVectorView{}, 1.0, 0.0, RowFlags(RowFlag::kRhsInfinite));
                   },
                   ReductionType::saved_row,
                   {{1, 0.0}, {0, 1.0}, {1, 0.0}},
                   {}},
        RecordCase{"reduced_bounds_and_cost",
                   [](PostsolveStorage& s, const Problem& p) {
                       // The order is lower and upper bound column by column, then left and right
                       // side, then the costs. The indices of bounds and sides are infinity marks.
                       // The costs (1, 2) sit under 0 and 1, so these indices are current columns
                       // and do not go through the mapping.
                       s.storeReducedBoundsAndCost(p.domains.lower_bounds, p.domains.upper_bounds,
                                                   {1.0}, {0.0}, p.objective, {RowFlags(RowFlag::kRhsInfinite)},
                                                   p.domains.flags);
                   },
                   ReductionType::reduced_bounds_and_cost,
                   {{0, 0.0}, {0, 4.0}, {0, 0.0}, {0, 4.0}, {0, 1.0}, {1, 0.0}, {0, 1.0}, {1, 2.0}},
                   {}},
        RecordCase{"column_dual_value", [](PostsolveStorage& s, const Problem&) { s.storeDualValue(true, 1, 0.25); },
                   ReductionType::column_dual_value, {{1, 0.25}}, {}},
        RecordCase{"row_dual_value", [](PostsolveStorage& s, const Problem&) { s.storeDualValue(false, 2, -1.5); },
                   ReductionType::row_dual_value, {{2, -1.5}}, {}},
        RecordCase{"coefficient_change",
                   [](PostsolveStorage& s, const Problem&) { s.storeCoefficientChange(1, 0, 9.0); },
                   ReductionType::coefficient_change,
                   {{2, 9.0}, {1, 0.0}},
                   {}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_postsolve_storage, starts_with_identity_mappings_and_a_packed_copy) {
    const Problem p = testing::build(testing::three_row_lp());
    const PostsolveStorage s(p, Num{});
    EXPECT_EQ(s.original_col_mapping, (std::vector<int>{0, 1}));
    EXPECT_EQ(s.original_row_mapping, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.postsolve_type, PostsolveType::primal);
    EXPECT_EQ(s.record_start, (std::vector<int>{0}));
    // The built problem leaves spare slots behind its rows, while the stored copy has exactly one
    // slot per entry.
    EXPECT_EQ(s.original_problem.matrix.rowStore.slotCount, p.getNnz());
    EXPECT_EQ(s.original_problem.matrix.leftSides, p.matrix.leftSides);

    // A builder given no sizes yields a problem of no rows and no columns, for which both mappings
    // must be empty.
    ProblemBuilder none;
    const PostsolveStorage empty(none.build(), Num{});
    EXPECT_TRUE(empty.original_col_mapping.empty());
    EXPECT_TRUE(empty.original_row_mapping.empty());
    EXPECT_EQ(empty.record_count(), 0);
}

TEST(plps_postsolve_storage, compression_maps_indices_and_keeps_earlier_records) {
    const Problem p = testing::build(testing::three_row_lp());
    PostsolveStorage s(p, Num{});
    // The storage is primal, so a fixing keeps just its column and value, and an empty column view
    // is enough.
    s.storeFixedCol(0, 1.0, SparseVectorView{}, p.objective);
    s.compress({0, 1, 2}, {0, 1}, false);
    EXPECT_EQ(s.original_col_mapping, (std::vector<int>{0, 1}));
    // The maps run from current to new index, rows first, with -1 for a deleted line. Dropping row
    // 0 and column 0 leaves original rows 1, 2 and original column 1.
    s.compress({-1, 0, 1}, {-1, 0}, true);
    EXPECT_EQ(s.original_col_mapping, (std::vector<int>{1}));
    EXPECT_EQ(s.original_row_mapping, (std::vector<int>{1, 2}));
    s.storeFixedCol(0, 3.0, SparseVectorView{}, p.objective);  // current column 0 is original 1
    // Indices are translated when a record is written, so the compression in between must leave
    // this older record as it was.
    EXPECT_EQ(record_pairs(s, 0), (Pairs{{0, 1.0}}));
    EXPECT_EQ(record_pairs(s, 1), (Pairs{{1, 3.0}}));
    // The maps are sized by the current problem, now two rows and one column, and not by the
    // original one.
    s.compress({-1, -1}, {-1}, true);
    EXPECT_TRUE(s.original_col_mapping.empty());
    EXPECT_TRUE(s.original_row_mapping.empty());
}

TEST(plps_postsolve_storage, moves_with_its_records_and_problem) {
    const Problem p = testing::build(testing::three_row_lp());
    PostsolveStorage s(p, Num{1e-7, 1e-5, 1e6, false});
    s.storeFixedCol(1, 2.0, SparseVectorView{}, p.objective);
    PostsolveStorage moved;
    // The target is a default-constructed storage, so the records, problem and tolerances checked
    // below can only have come from the move.
    moved = std::move(s);
    EXPECT_EQ(moved.record_count(), 1);
    EXPECT_EQ(moved.original_problem.getNRows(), 3);
    EXPECT_EQ(moved.tolerances.feastol, 1e-5);
    EXPECT_FALSE(moved.tolerances.use_abs_feasibility);
}

}  // namespace
}  // namespace plps
