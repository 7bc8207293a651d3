// The presolver's problem model: the sparse store's sizes, the builder's
// order, duplicates and spacing, row and column flags, counts, copies and
// compression.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/problem_builder.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps {
namespace {

using testing::inf;

// The expected slots are nnz * ratio, cut to a whole number, plus space for each row.
struct StoreCase {
    const char* name;
    int rows, nnz;
    double ratio;
    int space, slots;
};

class plps_sparse_storage_size : public ::testing::TestWithParam<StoreCase> {};

TEST_P(plps_sparse_storage_size, allocates_spare_room_per_entry_and_per_line) {
    const StoreCase& c = GetParam();
    const SparseStorage s(c.rows, 7, c.nnz, c.ratio, c.space);
    EXPECT_EQ(s.slotCount, c.slots);
    EXPECT_EQ(s.entryValues.size(), static_cast<std::size_t>(c.slots));
    EXPECT_EQ(s.entryIndices.size(), static_cast<std::size_t>(c.slots));
    // There is one range more than there are rows. The extra one closes the store, and a fatal
    // check guards the element accesses below.
    ASSERT_EQ(s.lineRanges.size(), static_cast<std::size_t>(c.rows) + 1);
    // With no rows, element 0 is the closing range itself and holds the slot count, so the check
    // for an unplaced line must be skipped.
    if (c.rows > 0) {
        EXPECT_EQ(s.lineRanges[0], (IndexRange{-1, -1}));
    }
    EXPECT_EQ(s.lineRanges.back(), (IndexRange{c.slots, c.slots}));
}

// Worked out, 5 * 2.0 + 3 * 4 = 22 slots; 3 * 1.5 = 4.5 is cut to 4 with no room per row; and
// without rows or entries nothing is allocated.
INSTANTIATE_TEST_SUITE_P(cases, plps_sparse_storage_size,
                         ::testing::Values(StoreCase{"ratio_2_space_4", 3, 5, 2.0, 4, 22},
                                           StoreCase{"fraction_is_cut", 2, 3, 1.5, 0, 4},
                                           StoreCase{"empty", 0, 0, 2.0, 4, 0}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_sparse_storage, default_store_has_no_lines_and_negative_counts) {
    const SparseStorage s;
    EXPECT_TRUE(s.entryValues.empty());
    EXPECT_EQ(s.lineCount, -1);
    EXPECT_EQ(s.entryCount, -1);
    EXPECT_EQ(s.roomFactor, 0.0);
}

// Reads a line through its view, so spare slots behind the entries stay out of the result, and
// stored order is kept so that comparisons also test the sorting.
std::vector<std::pair<int, double>> line_of(const SparseStorage& s, int i) {
    std::vector<std::pair<int, double>> out;
    const SparseVectorView v = s.line(i);
    for (int k = 0; k < v.length; ++k) out.emplace_back(v.indices[k], v.values[k]);
    return out;
}

TEST(plps_problem_builder, builds_empty_stores_with_room_when_there_are_no_entries) {
    ProblemBuilder b;
    b.setNumCols(3);
    b.setNumRows(2);
    const Problem p = b.build();
    // Even without entries each line brings its 4 slots: 2 rows make 8 and 3 columns make 12.
    EXPECT_EQ(p.matrix.rowStore.slotCount, 8);
    EXPECT_EQ(p.matrix.colStore.slotCount, 12);
    // The ranges of the empty lines stay at slot 0 and do not spread over the allocated room.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(p.matrix.rowStore.lineRanges[at(i)], (IndexRange{0, 0}));
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p.matrix.colStore.lineRanges[at(j)], (IndexRange{0, 0}));
    EXPECT_EQ(p.getNnz(), 0);
    EXPECT_EQ(p.matrix.rowLengths, (std::vector<int>{0, 0}));
}

TEST(plps_problem_builder, sorts_reverse_entries_keeps_duplicates_in_order_and_spaces_lines) {
    ProblemBuilder b;
    b.setNumCols(3);
    b.setNumRows(2);
    // Row 0 gets three entries in reverse order; (1, 1) is added twice.
    b.addEntry(1, 1, 5.0);
    b.addEntry(0, 2, 3.0);
    b.addEntry(0, 1, 2.0);
    b.addEntry(1, 1, 6.0);
    b.addEntry(0, 0, 1.0);
    const Problem p = b.build();
    const ConstraintMatrix& m = p.matrix;
    using L = std::vector<std::pair<int, double>>;
    EXPECT_EQ(line_of(m.rowStore, 0), (L{{0, 1.0}, {1, 2.0}, {2, 3.0}}));
    // Duplicates are stored side by side and not summed, so the row length of 2 and the total of 5
    // entries below count both.
    EXPECT_EQ(line_of(m.rowStore, 1), (L{{1, 5.0}, {1, 6.0}}));
    EXPECT_EQ(line_of(m.colStore, 1), (L{{0, 2.0}, {1, 5.0}, {1, 6.0}}));
    // A row of 3 entries starting at 0 is followed by the next one at 4 + 2 * 3.
    EXPECT_EQ(m.rowStore.lineRanges[1].beginSlot, 10);
    // Row 1 has 2 entries and takes 4 + 2 * 2 = 8 slots from slot 10 on, which gives 18.
    EXPECT_EQ(m.rowStore.slotCount, 18);
    EXPECT_EQ(m.rowLengths, (std::vector<int>{3, 2}));
    EXPECT_EQ(m.colLengths, (std::vector<int>{1, 3, 1}));
    EXPECT_EQ(p.getNnz(), 5);
    EXPECT_EQ(m.colStore.entryCount, 5);
}

// The ranges are compared up to and including the closing one, hence the <= in the first loop.
// Line contents are compared through their views, so what lies in spare slots does not matter. The
// line counts must agree first, because b is indexed with the count of a.
void expect_same_store(const SparseStorage& a, const SparseStorage& b) {
    EXPECT_EQ(a.slotCount, b.slotCount);
    EXPECT_EQ(a.entryCount, b.entryCount);
    ASSERT_EQ(a.lineCount, b.lineCount);
    for (int i = 0; i <= a.lineCount; ++i) EXPECT_EQ(a.lineRanges[at(i)], b.lineRanges[at(i)]) << "line " << i;
    for (int i = 0; i < a.lineCount; ++i) EXPECT_EQ(line_of(a, i), line_of(b, i)) << "line " << i;
}

TEST(plps_matrix_buffer, walks_match_a_stable_sort_of_random_entries_in_both_orders) {
    // A fixed seed repeats the same entries on each run with a given standard library. Drawing 400
    // entries for 144 positions makes duplicates certain.
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> pos(0, 11);
    MatrixBuffer buffer;
    ProblemBuilder builder;
    builder.setNumRows(12);
    builder.setNumCols(12);
    std::vector<std::tuple<int, int, double>> entries;
    for (int k = 0; k < 400; ++k) {
        const int r = pos(gen);
        const int c = pos(gen);
        // The value is the insertion number, so it shows in which order duplicates come out.
        buffer.addEntry(r, c, k);
        builder.addEntry(r, c, k);
        entries.emplace_back(r, c, k);
    }
    // The builder's counting sorts give the stores of the trees' walks.
    const Problem built = builder.build();
    // The room factor 2.0 and the 4 slots per line must match the spacing the builder uses, or the
    // ranges would differ even with equal entries.
    expect_same_store(built.matrix.rowStore, buffer.buildCSR(12, 12, 2.0, 4));
    expect_same_store(built.matrix.colStore, buffer.buildCSC(12, 12, 2.0, 4));
    for (const bool rowMajor : {true, false}) {
        auto expected = entries;
        // The comparison looks at row and column but not at the value, and the sort is stable, so
        // duplicates stay in insertion order. The walks have to reproduce exactly that.
        std::stable_sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) {
            return rowMajor ? std::tie(std::get<0>(x), std::get<1>(x)) < std::tie(std::get<0>(y), std::get<1>(y))
                            : std::tie(std::get<1>(x), std::get<0>(x)) < std::tie(std::get<1>(y), std::get<0>(y));
        });
        std::vector<std::tuple<int, int, double>> walked;
        // The stack carries the position of a walk from begin to next, so both must be given the
        // same one.
        MatrixBuffer::Stack stack;
        if (rowMajor) {
            for (const MatrixEntry* e = buffer.begin<true>(stack); e != buffer.end(); e = buffer.next<true>(stack))
                walked.emplace_back(e->row, e->col, e->val);
        } else {
            for (const MatrixEntry* e = buffer.begin<false>(stack); e != buffer.end(); e = buffer.next<false>(stack))
                walked.emplace_back(e->row, e->col, e->val);
        }
        EXPECT_EQ(walked, expected) << (rowMajor ? "row order" : "column order");
    }
    // The lookup and the backward search below both need an entry at (3, 4) among the random ones.
    // Another seed or a smaller number of entries may not provide it.
    ASSERT_NE(buffer.find(3, 4), nullptr);
    // Searching from the back gives the entry added last at this position, which is the duplicate
    // that find must return.
    const double last = std::get<2>(*std::find_if(
        entries.rbegin(), entries.rend(), [](const auto& e) { return std::get<0>(e) == 3 && std::get<1>(e) == 4; }));
    EXPECT_EQ(buffer.find(3, 4)->val, last);
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    // A walk over a cleared buffer has to start at the end, so that the loops above would run zero
    // times.
    MatrixBuffer::Stack stack;
    EXPECT_EQ(buffer.begin<true>(stack), buffer.end());
}

struct BorderCase {
    const char* name;
    double lhs, rhs;
    std::uint8_t flags;
};

class plps_row_borders : public ::testing::TestWithParam<BorderCase> {};

// Every row enters with its infinity flags set from its borders.
TEST_P(plps_row_borders, set_the_row_flags) {
    // The flags are derived from the borders alone: an infinite left side sets bit 1, an infinite
    // right side bit 2, and equal finite sides bit 4.
    const BorderCase& c = GetParam();
    ProblemBuilder b;
    b.setNumCols(1);
    b.setNumRows(1);
    b.setRowBounds(0, c.lhs, c.rhs);
    b.addEntry(0, 0, 1.0);
    const Problem p = b.build();
    EXPECT_EQ(p.matrix.rowFlagList[0].bits(), c.flags);
}

INSTANTIATE_TEST_SUITE_P(cases, plps_row_borders,
                         ::testing::Values(BorderCase{"ranged_keeps_both_sides", 1.0, 5.0, 0},
                                           BorderCase{"free_gets_both_flags", -inf, inf, 1 | 2},
                                           BorderCase{"less_equal", -inf, 2.0, 1},
                                           BorderCase{"greater_equal", 1.0, inf, 2},
                                           BorderCase{"equal_sides_are_an_equation", 3.0, 3.0, 4}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_problem, counts_columns_by_integrality_and_flags_continuous_problems) {
    ProblemBuilder b;
    b.setNumCols(3);
    b.setColIntegral(1, true);
    Problem p = b.build();
    EXPECT_EQ(p.integer_count, 1);
    EXPECT_EQ(p.continuous_count, 2);
    // One integer column out of three is enough to take the continuous flag away.
    EXPECT_FALSE(p.test_flag(ProblemFlag::kContinuous));

    VariableDomains d = p.domains;
    // The assignment replaces the whole flag set, so the integral mark from the builder is gone as
    // well.
    d.flags[1] = ColFlags(ColFlag::kImpliedIntegerCol);  // implied integer counts as continuous
    // Handing the domains back makes the problem count again: the one integer column moves over,
    // giving 0 and 3.
    p.setVariableDomains(std::move(d));
    EXPECT_EQ(p.integer_count, 0);
    EXPECT_EQ(p.continuous_count, 3);

    ProblemBuilder none;
    const Problem empty = none.build();
    EXPECT_EQ(empty.integer_count, 0);
    EXPECT_EQ(empty.continuous_count, 0);
    // A problem without columns has no integer column, so it counts as continuous.
    EXPECT_TRUE(empty.test_flag(ProblemFlag::kContinuous));
}

TEST(plps_problem, a_maximisation_keeps_its_offset_and_sense_through_copy_and_move) {
    testing::TinyModel m = testing::three_row_lp();
    m.maximise = true;
    m.offset = 2.5;
    Problem built = testing::build(m);
    EXPECT_TRUE(built.maximise);
    EXPECT_EQ(built.offset, 2.5);
    // The copy is made before the move and serves as the reference for what the moved problem must
    // hold.
    const Problem copy = built;
    Problem moved = std::move(built);
    EXPECT_TRUE(moved.maximise);
    EXPECT_EQ(moved.offset, 2.5);
    EXPECT_EQ(moved.objective, copy.objective);
    EXPECT_EQ(moved.col_names, copy.col_names);
    EXPECT_TRUE(built.objective.empty());  // NOLINT(bugprone-use-after-move): the move leaves it empty
    EXPECT_TRUE(built.col_names.empty());
    EXPECT_EQ(line_of(moved.matrix.rowStore, 2), line_of(copy.matrix.rowStore, 2));
}

TEST(plps_problem, compression_keeps_room_or_packs_tightly_and_maps_deleted_lines) {
    Problem p = testing::build(testing::three_row_lp());
    // Keeping everything without `full` leaves each line floor(2 n) + 4 slots.
    auto [rowMap, colMap] = p.compress(false);
    EXPECT_EQ(rowMap, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(colMap, (std::vector<int>{0, 1}));
    EXPECT_EQ(p.matrix.rowStore.lineRanges[1].beginSlot, 8);
    // Each of the three rows has 2 entries and takes 2 * 2 + 4 = 8 slots, so 24 in all.
    EXPECT_EQ(p.matrix.rowStore.slotCount, 24);

    // Delete row 1 and column 0 the way a flush does, then compress fully.
    std::vector<int> rows{1};
    std::vector<int> cols{0};
    std::vector<int> singletonRows, singletonCols, emptyCols;
    // With x0 and row 1 gone, rows 0 and 2 keep just their entry in x1 and are reported as
    // singletons. Column 1 still has two entries and is not.
    p.matrix.deleteRowsAndCols(rows, cols, p.activities, singletonRows, singletonCols, emptyCols);
    EXPECT_EQ(singletonRows, (std::vector<int>{0, 2}));
    // This symmetry names the deleted column 0 and must vanish in the compression. The next one,
    // of column 1 with itself, must survive and be renumbered to (0, 0).
    p.symmetries.addSymmetry(0, 1, SymmetryType::kSwap);
    p.symmetries.addSymmetry(1, 1, SymmetryType::kSwapComplemented);
    std::tie(rowMap, colMap) = p.compress(true);
    EXPECT_EQ(rowMap, (std::vector<int>{0, -1, 1}));
    EXPECT_EQ(colMap, (std::vector<int>{-1, 0}));
    const SparseStorage& rs = p.matrix.rowStore;
    EXPECT_EQ(rs.lineCount, 2);
    EXPECT_EQ(rs.slotCount, 2);  // no spare slot between lines and none at the end
    EXPECT_EQ(line_of(rs, 0), (std::vector<std::pair<int, double>>{{0, 1.0}}));
    EXPECT_EQ(line_of(rs, 1), (std::vector<std::pair<int, double>>{{0, 1.0}}));
    EXPECT_EQ(line_of(p.matrix.colStore, 0), (std::vector<std::pair<int, double>>{{0, 1.0}, {1, 1.0}}));
    // Sides and costs are packed along with the matrix: rows 0 and 2 keep their left sides 1 and
    // 3, and x1 keeps its cost 2.
    EXPECT_EQ(p.matrix.leftSides, (std::vector<double>{1.0, 3.0}));
    EXPECT_EQ(p.objective, (std::vector<double>{2.0}));
    ASSERT_EQ(p.symmetries.size(), 1u);
    EXPECT_EQ(p.symmetries.records()[0], (Symmetry{0, 0, SymmetryType::kSwapComplemented}));
    // The store also records its new spacing, under which 2 entries need 2 * 1.0 + 0 = 2 slots.
    EXPECT_EQ(rs.roomFactor, 1.0);
    EXPECT_EQ(rs.minLineRoom, 0);
}

}  // namespace
}  // namespace plps
