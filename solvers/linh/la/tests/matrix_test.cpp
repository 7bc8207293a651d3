// Storage, formats and editing of the sparse matrix, checked against dense copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/la/HgScale.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/la/tests/matrix_reference.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::at;
using testing::Dense;
using testing::fromDense;
using testing::randomMatrix;
using testing::toDense;
using testing::zeros;

// Every stored vector lists its indices strictly increasingly (within each part of a partitioned row).
void expectIncreasing(const HgSparseMatrix& m) {
    const int num_vec = m.isColwise() ? m.num_col_ : m.num_row_;
    for (int v = 0; v < num_vec; v++) {
        // In a partitioned row p_end_ is where the second part starts. The other formats have a
        // single part, so split is the vector's end, which k never reaches, and no pair is
        // skipped.
        const int split = m.format_ == MatrixFormat::kRowwisePartitioned ? m.p_end_.data()[v] : m.start_.data()[v + 1];
        // Starting one past the first entry leaves empty and one-entry vectors without a
        // comparison.
        for (int k = m.start_.data()[v] + 1; k < m.start_.data()[v + 1]; k++) {
            // The pair (k - 1, k) straddles the two parts here, and the order restarts at the
            // boundary: a row listing columns 1, 4 | 0, 3 is valid although 0 follows 4.
            if (k == split) continue;
            EXPECT_LT(m.index_.data()[k - 1], m.index_.data()[k]) << "vector " << v;
        }
    }
}

// Takes random column-wise matrices to row-wise and back, in place and through the create
// functions. The shapes include no rows or columns at all, a matrix without nonzeros and a single
// row.
TEST(linh_matrix, conversions_keep_the_values_and_order_every_vector) {
    std::mt19937 rng(11);
    for (const auto& [rows, cols, density] : std::vector<std::tuple<int, int, double>>{
             {0, 0, 0.5}, {3, 4, 0.0}, {1, 7, 0.6}, {9, 5, 0.3}, {40, 60, 0.08}}) {
        HgSparseMatrix m = randomMatrix(rng, rows, cols, density);
        const Dense dense = toDense(m);
        HgSparseMatrix rowwise = m;
        rowwise.ensureRowwise();
        EXPECT_TRUE(rowwise.isRowwise());
        // One start per row plus the end, so the matrix with no rows still has one start.
        EXPECT_EQ(rowwise.start_.size(), static_cast<size_t>(rows) + 1);
        // Exact comparison of doubles is right here, because a conversion moves values without
        // computing on them.
        EXPECT_EQ(toDense(rowwise), dense);
        expectIncreasing(rowwise);
        HgSparseMatrix back = rowwise;
        back.setFormat(MatrixFormat::kColwise);
        // Equality includes the layout, so this holds only if the way back lists rows increasingly
        // in each column, as fromDense built them.
        EXPECT_EQ(back, m);
        // equivalent() compares across orientations, so it is asked both ways round: column-wise
        // against row-wise and the reverse.
        EXPECT_TRUE(m.equivalent(rowwise));
        EXPECT_TRUE(rowwise.equivalent(m));

        HgSparseMatrix copy;
        // Building a row-wise copy from another matrix must give the same layout as converting in
        // place.
        copy.createRowwise(m);
        EXPECT_EQ(copy, rowwise);
        HgSparseMatrix colwise;
        colwise.createColwise(rowwise);
        EXPECT_EQ(colwise, m);
    }
}

TEST(linh_matrix, equality_compares_values_and_layout) {
    HgSparseMatrix a = fromDense({{1, 0}, {0, 2}}, 2);
    HgSparseMatrix b = a;
    EXPECT_TRUE(a == b);
    // Entry 1 is the 2 at row 1, column 1. Both matrices get NaN in the same place, so their
    // layouts still agree and only the comparison of values can tell them apart.
    b.value_[1] = std::nan("");
    a.value_[1] = std::nan("");
    EXPECT_FALSE(a == b);  // NaN never compares equal
    // Same pattern of nonzeros, one different value (3 against 2).
    HgSparseMatrix c = fromDense({{1, 0}, {0, 3}}, 2);
    EXPECT_FALSE(c.equivalent(fromDense({{1, 0}, {0, 2}}, 2)));
}

TEST(linh_matrix, partitioned_copy_orders_rows_and_converts_back) {
    std::mt19937 rng(5);
    HgSparseMatrix m = randomMatrix(rng, 12, 15, 0.35);
    std::vector<int8_t> flags(15);
    // Columns 0, 3, 6, 9 and 12 are unflagged and belong in the second part of their rows; the
    // other ten go in the first.
    for (size_t j = 0; j < flags.size(); j++) flags[j] = static_cast<int8_t>(j % 3 != 0);
    HgSparseMatrix part;
    part.createRowwisePartitioned(m, flags.data());
    EXPECT_EQ(part.format_, MatrixFormat::kRowwisePartitioned);
    EXPECT_TRUE(part.debugPartitionOk(flags.data()));
    expectIncreasing(part);
    EXPECT_EQ(toDense(part), toDense(m));
    // A partitioned matrix already counts as row-wise, so ensureRowwise() must leave it alone,
    // including p_end_, rather than merge the two parts.
    HgSparseMatrix unchanged = part;
    unchanged.ensureRowwise();
    EXPECT_EQ(unchanged, part);
    EXPECT_EQ(unchanged.p_end_, part.p_end_);
    // Going column-wise drops the partition, and rows must again increase in each column although
    // the source rows were not in plain column order.
    unchanged.ensureColwise();
    EXPECT_EQ(unchanged, m);

    HgSparseMatrix all_in;
    // Without flags each column counts as flagged: the first part fills the row and p_end_ equals
    // the next row's start.
    all_in.createRowwisePartitioned(m, nullptr);
    for (int r = 0; r < 12; r++)
        EXPECT_EQ(all_in.p_end_[static_cast<size_t>(r)], all_in.start_[static_cast<size_t>(r) + 1]);
    std::vector<int8_t> ones(15, 1);
    EXPECT_TRUE(all_in.debugPartitionOk(ones.data()));
    // The same matrix fails against flags that want columns 0, 3, 6, ... behind p_end_, which
    // shows that the check can say no.
    EXPECT_FALSE(all_in.debugPartitionOk(flags.data()));
}

// Basis changes on the partitioned copy: after each, every row holds exactly its flagged columns before p_end_.
TEST(linh_matrix, update_moves_entering_and_leaving_columns_between_the_parts) {
    std::mt19937 rng(17);
    const int num_row = 20;
    const int num_col = 30;
    HgSparseMatrix m = randomMatrix(rng, num_row, num_col, 0.25);
    std::vector<int8_t> nonbasic(static_cast<size_t>(num_col), 1);
    std::vector<int> basic;
    // Columns 0..9 basic at first; the row variables num_col.. are never in the copy.
    for (int j = 0; j < 10; j++) {
        nonbasic[static_cast<size_t>(j)] = 0;
        basic.push_back(j);
    }
    HgSparseMatrix part;
    part.createRowwisePartitioned(m, nonbasic.data());
    const Dense dense = toDense(m);
    // Draws 0..29 are columns and 30..49 are row variables.
    std::uniform_int_distribution<int> pick_var(0, num_col + num_row - 1);
    for (int step = 0; step < 200; step++) {
        // Entering: a nonbasic column or a row variable; leaving: a basic column or a row variable.
        int var_in = pick_var(rng);
        // A basic column cannot enter again, so it is replaced by row variable 30. That one has no
        // entries in the copy, and only the leaving side then moves anything.
        if (var_in < num_col && !nonbasic[static_cast<size_t>(var_in)]) var_in = num_col;
        // The position is taken before basic changes and is used again for the erase below. The
        // modulo needs a nonempty list, which the refill at the end of the loop body guarantees.
        const size_t out_pos = static_cast<size_t>(step) % basic.size();
        // On each fourth step row variable 31 leaves, so a column can enter without another
        // leaving and the number of basic columns can change.
        int var_out = step % 4 == 0 ? num_col + 1 : basic[out_pos];
        part.update(var_in, var_out, m);
        // The flags follow the exchange only after update(), so the check below compares the copy
        // with the new basis. Row variables have no flag, hence the bounds.
        if (var_in < num_col) nonbasic[static_cast<size_t>(var_in)] = 0;
        if (var_out < num_col) nonbasic[static_cast<size_t>(var_out)] = 1;
        if (var_out < num_col) basic.erase(basic.begin() + static_cast<long>(out_pos));
        if (var_in < num_col) basic.push_back(var_in);
        // Row variable 32 keeps the list usable when the last column has left. It is never erased,
        // since only columns are, so the list cannot run empty again.
        if (basic.empty()) basic.push_back(num_col + 2);
        ASSERT_TRUE(part.debugPartitionOk(nonbasic.data())) << "step " << step;
    }
    // Exchanges may only reorder entries within their rows, so after 200 steps the dense form is
    // still the original.
    EXPECT_EQ(toDense(part), dense);

    // An exchange and its reverse restore every row's partition size.
    HgSparseMatrix fresh;
    fresh.createRowwisePartitioned(m, nonbasic.data());
    // Both scans have no bound of their own: they need at least one nonbasic and one basic column
    // after the loop above.
    int entering = 0;
    while (!nonbasic[static_cast<size_t>(entering)]) entering++;
    int leaving = 0;
    while (nonbasic[static_cast<size_t>(leaving)]) leaving++;
    const std::vector<int> before = fresh.p_end_;
    // The entering column takes one entry out of the first part of each row it occurs in, and the
    // leaving column adds one. The reverse exchange undoes both counts. Only p_end_ is compared,
    // as the order within a part may differ.
    fresh.update(entering, leaving, m);
    fresh.update(leaving, entering, m);
    EXPECT_EQ(fresh.p_end_, before);
}

// The column-to-slot map that spares update() its row searches gives exactly the layout the searches give.
TEST(linh_matrix, update_through_the_slot_map_equals_update_by_search) {
    std::mt19937 rng(29);
    const int num_row = 25;
    const int num_col = 40;
    const HgSparseMatrix m = randomMatrix(rng, num_row, num_col, 0.2);
    std::vector<int8_t> nonbasic(static_cast<size_t>(num_col), 1);
    // Even columns start basic and odd ones nonbasic, 20 of each. Every step swaps one for one, so
    // both kinds remain and the wrapping scans below come to an end.
    for (size_t j = 0; j < nonbasic.size(); j += 2) nonbasic[j] = 0;
    HgSparseMatrix mapped;
    mapped.createRowwisePartitioned(m, nonbasic.data());
    HgSparseMatrix searched = mapped;
    testing::linh_log_root root;
    ASSERT_EQ(searched.assess(root.options, "Copy", 0, 1e300), HgStatus::kOk);  // drops the map, keeps the entries
    // Both copies must start from the same layout, or a later difference would say nothing about
    // update().
    ASSERT_EQ(searched, mapped);
    std::uniform_int_distribution<int> pick(0, num_col - 1);
    for (int step = 0; step < 300; step++) {
        // A draw of the wrong kind moves on to the next column of the right kind, wrapping at the
        // end: at the first step 6 is basic, so 7 enters, and 39 is nonbasic, so 0 leaves.
        int var_in = pick(rng);
        int var_out = pick(rng);
        while (!nonbasic[static_cast<size_t>(var_in)]) var_in = (var_in + 1) % num_col;
        while (nonbasic[static_cast<size_t>(var_out)]) var_out = (var_out + 1) % num_col;
        mapped.update(var_in, var_out, m);
        searched.update(var_in, var_out, m);
        nonbasic[static_cast<size_t>(var_in)] = 0;
        nonbasic[static_cast<size_t>(var_out)] = 1;
        // Stricter than the partition check: entries must also stand in the same order within each
        // part, so both ways have to make the same swaps.
        ASSERT_EQ(mapped, searched) << "step " << step;
        ASSERT_EQ(mapped.p_end_, searched.p_end_);
    }
    EXPECT_TRUE(mapped.debugPartitionOk(nonbasic.data()));
}

TEST(linh_matrix, an_empty_matrix_converts_to_zero_starts) {
    HgSparseMatrix m;
    m.num_row_ = 3;
    m.num_col_ = 2;
    // Two columns need three starts. Turned row-wise, the same matrix needs four for its three
    // rows, so the array has to grow even though there is nothing to move.
    m.start_ = {0, 0, 0};
    m.ensureRowwise();
    EXPECT_EQ(m.start_, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(m.index_.empty());
    // clear() goes back to column-wise with the single start 0, from which the nonzero count reads
    // 0.
    m.clear();
    EXPECT_TRUE(m.isColwise());
    EXPECT_EQ(m.start_, (std::vector<int>{0}));
    EXPECT_EQ(m.numNz(), 0);
}

// One call of addCols(). Base and block are dense with equal numbers of rows; the column counts
// stand apart because fromDense() takes them as an argument. base_format is set before the call
// and expected_format is checked after it.
struct AddColsCase {
    const char* name;
    Dense base;
    int base_cols;
    MatrixFormat base_format;
    Dense block;
    int block_cols;
    MatrixFormat expected_format;
};

class linh_matrix_add_cols : public ::testing::TestWithParam<AddColsCase> {};

TEST_P(linh_matrix_add_cols, appends_the_block_and_chooses_the_cheaper_side) {
    const AddColsCase& c = GetParam();
    HgSparseMatrix m = fromDense(c.base, c.base_cols);
    // fromDense() builds column-wise, so the base is converted here, while the block stays
    // column-wise.
    m.setFormat(c.base_format);
    const HgSparseMatrix block = fromDense(c.block, c.block_cols);
    m.addCols(block);
    EXPECT_EQ(m.format_, c.expected_format);
    EXPECT_EQ(m.num_col_, c.base_cols + c.block_cols);
    Dense expected = zeros(static_cast<int>(c.base.size()), c.base_cols + c.block_cols);
    for (int i = 0; i < static_cast<int>(c.base.size()); i++) {
        for (int j = 0; j < c.base_cols; j++) at(expected, i, j) = at(c.base, i, j);
        // The block stands to the right of the base: its column j becomes base_cols + j.
        for (int j = 0; j < c.block_cols; j++) at(expected, i, c.base_cols + j) = at(c.block, i, j);
    }
    EXPECT_EQ(toDense(m), expected);
    if (m.isRowwise()) {
        // New entries end their rows, in increasing new-column order.
        for (int r = 0; r < m.num_row_; r++) {
            // in_new latches at the first index from the block, and an old column after that
            // fails. With two base columns, indices 0, 2 pass and 2, 0 would not.
            bool in_new = false;
            for (int k = m.start_[static_cast<size_t>(r)]; k < m.start_[static_cast<size_t>(r) + 1]; k++) {
                const bool is_new = m.index_[static_cast<size_t>(k)] >= c.base_cols;
                EXPECT_TRUE(is_new || !in_new);
                in_new = in_new || is_new;
            }
        }
    }
}

// The base has 3 nonzeros. A row-wise base turns column-wise for the block with 5 nonzeros but
// stays row-wise for the one with 3, so a tie does not convert. A column-wise base stays as it is.
INSTANTIATE_TEST_SUITE_P(
    linh_matrix, linh_matrix_add_cols,
    ::testing::Values(
        AddColsCase{"colwise", {{1, 0}, {2, 3}}, 2, MatrixFormat::kColwise, {{4}, {5}}, 1, MatrixFormat::kColwise},
        AddColsCase{
            "no_nonzeros", {{1, 0}, {2, 3}}, 2, MatrixFormat::kColwise, {{0, 0}, {0, 0}}, 2, MatrixFormat::kColwise},
        AddColsCase{"rowwise_fewer_nonzeros_than_block",
                    {{1, 0}, {2, 3}},
                    2,
                    MatrixFormat::kRowwise,
                    {{4, 6, 0}, {5, 7, 8}},
                    3,
                    MatrixFormat::kColwise},
        AddColsCase{"rowwise_as_many_nonzeros_as_block",
                    {{1, 0}, {2, 3}},
                    2,
                    MatrixFormat::kRowwise,
                    {{4, 0}, {5, 7}},
                    2,
                    MatrixFormat::kRowwise},
        AddColsCase{
            "rowwise_empty_block", {{1, 0}, {2, 3}}, 2, MatrixFormat::kRowwise, {{0}, {0}}, 1, MatrixFormat::kRowwise}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// The base has starts 0, 2, 3. Each of the three empty columns begins and ends at 3, which adds
// three more 3s.
TEST(linh_matrix, add_cols_with_no_nonzeros_repeats_the_last_start) {
    HgSparseMatrix m = fromDense({{1, 0}, {2, 3}}, 2);
    m.addCols(fromDense({{0, 0, 0}, {0, 0, 0}}, 3));
    EXPECT_EQ(m.start_, (std::vector<int>{0, 2, 3, 3, 3, 3}));
}

TEST(linh_matrix, add_cols_to_a_partitioned_matrix_keeps_its_partition) {
    HgSparseMatrix source = fromDense({{1, 2}, {0, 3}}, 2);
    const int8_t flags[] = {1, 0};
    HgSparseMatrix part;
    part.createRowwisePartitioned(source, flags);
    // These flags are indexed by the block's own columns, so new column 2 is unflagged and 3 is
    // flagged. Row 0 must then hold columns 0 and 3 before p_end_, and 1 and 2 after it: the 5 has
    // to go in ahead of an entry already stored.
    const int8_t new_flags[] = {0, 1};
    part.addCols(fromDense({{4, 5}, {6, 0}}, 2), new_flags);
    const int8_t all_flags[] = {1, 0, 0, 1};
    EXPECT_TRUE(part.debugPartitionOk(all_flags));
    EXPECT_EQ(toDense(part), (Dense{{1, 2, 4, 5}, {0, 3, 6, 0}}));
}

TEST(linh_matrix, add_rows_merges_into_columns_or_appends_to_rows) {
    const Dense base = {{1, 0, 2}, {0, 3, 0}};
    const Dense block = {{4, 0, 5}};
    const Dense stacked = {{1, 0, 2}, {0, 3, 0}, {4, 0, 5}};
    HgSparseMatrix new_rows = fromDense(block, 3);
    // The block of new rows is passed row-wise, the counterpart of the column-wise block that
    // addCols() takes.
    new_rows.ensureRowwise();

    HgSparseMatrix colwise = fromDense(base, 3);
    // The base has 3 nonzeros against 2 in the block, so it stays column-wise and the new entries
    // are worked into its columns. Row 2 is the largest index, so it must come last in columns 0
    // and 2.
    colwise.addRows(new_rows);
    EXPECT_TRUE(colwise.isColwise());
    EXPECT_EQ(toDense(colwise), stacked);
    expectIncreasing(colwise);

    HgSparseMatrix sparse_base = fromDense({{0, 0, 0}, {0, 3, 0}}, 3);
    sparse_base.addRows(new_rows);
    EXPECT_TRUE(sparse_base.isRowwise());  // fewer nonzeros than the block: converted
    EXPECT_EQ(toDense(sparse_base), (Dense{{0, 0, 0}, {0, 3, 0}, {4, 0, 5}}));

    HgSparseMatrix part;
    const int8_t flags[] = {0, 1, 1};
    part.createRowwisePartitioned(fromDense(base, 3), flags);
    // New rows leave the set of columns unchanged, so the flags that built the partition are
    // passed again to split the new row.
    part.addRows(new_rows, flags);
    EXPECT_EQ(part.num_row_, 3);
    EXPECT_TRUE(part.debugPartitionOk(flags));
    EXPECT_EQ(part.index_[static_cast<size_t>(part.start_[2])], 2);  // the flagged column first
    EXPECT_EQ(toDense(part), stacked);

    HgSparseMatrix empty_rows;
    empty_rows.format_ = MatrixFormat::kRowwise;
    empty_rows.num_col_ = 3;
    empty_rows.num_row_ = 2;
    // Two rows without entries, built by hand: three starts, all zero. Appending them repeats the
    // last start, 3, twice.
    empty_rows.start_ = {0, 0, 0};
    HgSparseMatrix rowwise = fromDense(base, 3);
    rowwise.ensureRowwise();
    rowwise.addRows(empty_rows);
    EXPECT_EQ(rowwise.start_, (std::vector<int>{0, 2, 3, 3, 3}));
}

TEST(linh_matrix, get_col_get_row_and_get_rows_agree_with_the_dense_matrix) {
    std::mt19937 rng(3);
    const HgSparseMatrix m = randomMatrix(rng, 8, 6, 0.4);
    const Dense dense = toDense(m);
    HgSparseMatrix rowwise = m;
    rowwise.ensureRowwise();
    // Eight places hold the longest vector asked for, a column with its 8 rows; a row needs at
    // most 6.
    std::vector<int> index(8);
    std::vector<double> value(8);
    // The same questions go to both orientations: one reads a stored vector directly, the other
    // has to collect the entries from across the matrix.
    for (const HgSparseMatrix* matrix : std::vector<const HgSparseMatrix*>{&m, &rowwise}) {
        for (int i = 0; i < 8; i++) {
            int num_nz = -1;
            matrix->getRow(i, num_nz, index.data(), value.data());
            int listed = 0;
            for (int j = 0; j < 6; j++) {
                if (at(dense, i, j) == 0) continue;
                // Stops the test before it reads places that getRow() did not fill.
                ASSERT_LT(listed, num_nz);
                EXPECT_EQ(index[static_cast<size_t>(listed)], j);  // increasing column order
                EXPECT_EQ(value[static_cast<size_t>(listed)], at(dense, i, j));
                listed++;
            }
            EXPECT_EQ(listed, num_nz);
        }
        for (int j = 0; j < 6; j++) {
            int num_nz = -1;
            matrix->getCol(j, num_nz, index.data(), value.data());
            // Unlike the rows above, a column is first spread into dense form, so this accepts its
            // entries in any order.
            Dense column = zeros(8, 1);
            for (int k = 0; k < num_nz; k++)
                at(column, index[static_cast<size_t>(k)], 0) = value[static_cast<size_t>(k)];
            for (int i = 0; i < 8; i++) EXPECT_EQ(at(column, i, 0), at(dense, i, j));
        }
    }
    HgIndexCollection rows;
    const int set[] = {1, 4, 7};
    ASSERT_EQ(create(rows, 3, set, 8), 0);
    // One start per selected row and no closing one; the end of the last row comes from num_nz.
    // The entry arrays have 8 * 6 = 48 places, enough for the whole matrix.
    std::vector<int> start(3);
    std::vector<int> all_index(48);
    std::vector<double> all_value(48);
    int num_nz = 0;
    m.getRows(rows, num_nz, start.data(), all_index.data(), all_value.data());
    // Running sum of the lengths of the selected rows so far: each row must start where the
    // previous one ended, and the final sum must be the total.
    int expected_start = 0;
    for (size_t r = 0; r < 3; r++) {
        EXPECT_EQ(start[r], expected_start);
        int row_nz = 0;
        m.getRow(set[r], row_nz, index.data(), value.data());
        for (int k = 0; k < row_nz; k++)
            EXPECT_EQ(all_index[static_cast<size_t>(expected_start + k)], index[static_cast<size_t>(k)]);
        expected_start += row_nz;
    }
    EXPECT_EQ(num_nz, expected_start);
}

// A dense matrix without the selected columns or rows.
Dense withoutCols(const Dense& d, const std::vector<int>& mask) {
    // Keeps one row per input row even when each column is dropped, which is what toDense() gives
    // for a matrix with rows but no columns.
    Dense result(d.size());
    for (size_t i = 0; i < d.size(); i++)
        for (size_t j = 0; j < mask.size(); j++)
            if (!mask[j]) result[i].push_back(d[i][j]);
    return result;
}
Dense withoutRows(const Dense& d, const std::vector<int>& mask) {
    // With each row masked the result is empty and no longer tells how many columns there were;
    // the deletion test handles that case apart.
    Dense result;
    for (size_t i = 0; i < d.size(); i++)
        if (!mask[i]) result.push_back(d[i]);
    return result;
}

// The mask states the expected deletion for each kind, and its length is the dimension. from and
// to are used for kind 0 alone, include both ends and have to agree with the mask: 2 to 4 goes
// with {0, 0, 1, 1, 1, 0, 0}.
struct DeleteCase {
    const char* name;
    int kind;  // 0 interval [from, to], 1 set, 2 mask
    int from;
    int to;
    std::vector<int> mask;
};

class linh_matrix_delete : public ::testing::TestWithParam<DeleteCase> {};

// Builds the same selection in the form the case asks for. The checks are EXPECT rather than
// ASSERT because a fatal assertion returns without a value, which this function cannot do.
HgIndexCollection collectionOf(const DeleteCase& c) {
    HgIndexCollection collection;
    const int dimension = static_cast<int>(c.mask.size());
    if (c.kind == 0) {
        EXPECT_EQ(create(collection, c.from, c.to, dimension), 0);
    } else if (c.kind == 1) {
        // The set comes from the mask in increasing order: {1, 0, 1, 1, 0, 0, 1, 0} gives 0, 2, 3,
        // 6.
        std::vector<int> set;
        for (int j = 0; j < dimension; j++)
            if (c.mask[static_cast<size_t>(j)]) set.push_back(j);
        EXPECT_EQ(create(collection, static_cast<int>(set.size()), set.data(), dimension), 0);
    } else {
        EXPECT_EQ(create(collection, c.mask.data(), dimension), 0);
    }
    return collection;
}

TEST_P(linh_matrix_delete, columns_and_rows_match_the_dense_deletion) {
    const DeleteCase& c = GetParam();
    const int n = static_cast<int>(c.mask.size());
    std::mt19937 rng(23);
    // Square, so that one collection of dimension n can select columns as well as rows.
    const HgSparseMatrix square = randomMatrix(rng, n, n, 0.5);
    const Dense dense = toDense(square);
    HgSparseMatrix cols = square;
    cols.deleteCols(collectionOf(c));
    EXPECT_EQ(cols.num_col_, n - static_cast<int>(std::count(c.mask.begin(), c.mask.end(), 1)));
    EXPECT_EQ(toDense(cols), withoutCols(dense, c.mask));
    HgSparseMatrix rows = square;
    rows.deleteRows(collectionOf(c));
    const Dense expected_rows = withoutRows(dense, c.mask);
    EXPECT_EQ(rows.num_row_, static_cast<int>(expected_rows.size()));
    if (rows.num_row_ > 0) {
        EXPECT_EQ(toDense(rows), expected_rows);
    } else {
        // With no rows left the dense forms would both be empty whatever the starts say, so the
        // starts are checked instead: n columns remain, each empty, giving n + 1 zeros.
        EXPECT_EQ(rows.start_, std::vector<int>(static_cast<size_t>(n) + 1, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(linh_matrix, linh_matrix_delete,
                         ::testing::Values(DeleteCase{"interval_middle", 0, 2, 4, {0, 0, 1, 1, 1, 0, 0}},
                                           DeleteCase{"interval_to_end", 0, 5, 6, {0, 0, 0, 0, 0, 1, 1}},
                                           DeleteCase{"set_runs", 1, 0, 0, {1, 0, 1, 1, 0, 0, 1, 0}},
                                           DeleteCase{"set_single_last", 1, 0, 0, {0, 0, 0, 1}},
                                           DeleteCase{"mask_starting_with_kept", 2, 0, 0, {0, 1, 1, 0, 1, 0}},
                                           DeleteCase{"mask_everything", 2, 0, 0, {1, 1, 1, 1}},
                                           DeleteCase{"mask_nothing", 2, 0, 0, {0, 0, 0}}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_matrix, slice_and_add_vec) {
    std::mt19937 rng(8);
    const HgSparseMatrix m = randomMatrix(rng, 5, 7, 0.5);
    HgSparseMatrix slice;
    // Both ends are included: columns 2, 3 and 4 become 0, 1 and 2, and the starts are shifted to
    // begin at 0.
    slice.createSlice(m, 2, 4);
    const Dense dense = toDense(m);
    Dense expected = zeros(5, 3);
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 3; j++) at(expected, i, j) = at(dense, i, j + 2);
    EXPECT_EQ(toDense(slice), expected);
    EXPECT_EQ(slice.start_.front(), 0);

    HgSparseMatrix grown = fromDense({{1}, {0}}, 1);
    const int index[] = {1, 0};
    const double value[] = {3, -1};
    // The last argument multiplies the values: row 1 gets 3 * 2 = 6 and row 0 gets -1 * 2 = -2. As
    // the matrix is column-wise, the vector becomes a new column.
    grown.addVec(2, index, value, 2.0);
    EXPECT_EQ(toDense(grown), (Dense{{1, -2}, {0, 6}}));
}

struct ScalingCase {
    const char* name;
    double largest;
    double factor;
};

class linh_matrix_scaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(linh_matrix_scaling, takes_the_power_of_two_nearest_the_inverse_within_limits) {
    const ScalingCase& c = GetParam();
    // The largest magnitude is on the negative entry, so a maximum taken without the absolute
    // value would give another factor. For largest 0 fromDense() stores nothing and both columns
    // are empty.
    HgSparseMatrix m = fromDense({{c.largest / 2, 0}, {-c.largest, 0}}, 2);
    // The filler -7 shows that a factor of 1 was really written for an empty column and not just
    // left there.
    std::vector<double> scale(2, -7);
    // The argument 20 limits factors to 2^-20 up to 2^20 = 1048576. For 3 the inverse is 0.333,
    // nearer to 0.25 than to 0.5. For 1e-9 the inverse is about 2^30, so the upper limit applies.
    m.considerColScaling(20, scale.data());
    EXPECT_EQ(scale[0], c.factor);
    EXPECT_EQ(scale[1], 1);  // an empty column
    // With largest 0 there is no stored entry to read.
    if (c.largest != 0) {
        EXPECT_EQ(m.value_[1], -c.largest * c.factor);
    }
    HgSparseMatrix other = m;
    other.considerRowScaling(20, scale.data());  // wrong orientation: nothing
    EXPECT_EQ(other, m);
    EXPECT_EQ(scale[0], c.factor);
}

INSTANTIATE_TEST_SUITE_P(linh_matrix, linh_matrix_scaling,
                         ::testing::Values(ScalingCase{"clamped_up", 1e-9, 1048576.0}, ScalingCase{"three", 3, 0.25},
                                           ScalingCase{"zero", 0, 1},
                                           ScalingCase{"clamped_down", 1e12, 1.0 / 1048576.0}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_matrix, scale_factors_apply_in_either_orientation_and_undo) {
    std::mt19937 rng(31);
    const HgSparseMatrix m = randomMatrix(rng, 6, 5, 0.5);
    HgScale scale;
    // The factors are powers of two, so scaling and its undoing are exact for these values and the
    // dense forms can be compared with ==.
    scale.col = {2, 0.5, 4, 1, 8};
    scale.row = {0.25, 2, 1, 16, 0.5, 4};
    const Dense dense = toDense(m);
    Dense expected = dense;
    for (int i = 0; i < 6; i++)
        for (int j = 0; j < 5; j++)
            at(expected, i, j) *= scale.col[static_cast<size_t>(j)] * scale.row[static_cast<size_t>(i)];
    for (const MatrixFormat format : {MatrixFormat::kColwise, MatrixFormat::kRowwise}) {
        HgSparseMatrix scaled = m;
        scaled.setFormat(format);
        scaled.applyScale(scale);
        EXPECT_EQ(toDense(scaled), expected);
        scaled.unapplyScale(scale);
        EXPECT_EQ(toDense(scaled), dense);
        // Column and row factors applied one after the other must give the same as applyScale().
        scaled.applyColScale(scale);
        scaled.applyRowScale(scale);
        EXPECT_EQ(toDense(scaled), expected);
        // Each orientation has one of these two along its stored vectors and the other across
        // them. Entry (3, 1) gets both factors, 2 * 0.5, and ends up unchanged.
        scaled.scaleCol(1, 2.0);
        scaled.scaleRow(3, 0.5);
        Dense twice = expected;
        for (int i = 0; i < 6; i++) at(twice, i, 1) *= 2.0;
        for (int j = 0; j < 5; j++) at(twice, 3, j) *= 0.5;
        EXPECT_EQ(toDense(scaled), twice);
    }
    double smallest = 1e300;
    double largest = 0;
    // m itself was never scaled, only its copies, so the magnitudes keep the bound of 4 from
    // randomMatrix(). The smallest is above 0 because zeros are not stored.
    m.range(smallest, largest);
    EXPECT_GT(smallest, 0);
    EXPECT_LE(largest, 4);
}

}  // namespace
}  // namespace linh
