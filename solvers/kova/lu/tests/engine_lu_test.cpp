// Sparse LU factorisation of the basis: the pivot queue, the reordered
// matrix, the Markowitz elimination and the triangular solves, checked
// against dense references.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/lu/lu_decomposition.h"
#include "solvers/kova/lu/lu_factorization.h"
#include "solvers/kova/lu/pivot_queue.h"
#include "solvers/kova/model/reorder_matrix.h"
#include "solvers/kova/model/tests/engine_test_support.h"

namespace {

using namespace kova_test;
using queue = zb::indexed_priority_queue<u64, u64>;

// ---------------------------------------------------------------- queue

TEST(indexed_priority_queue, push_refuses_a_key_in_the_heap_and_reinserts_only_popped_keys) {
    // With true as its third argument, push accepts a key only if it carries the popped mark. Key
    // 9 is refused first because it was never in the heap and later because erase with false
    // leaves no mark; key 4 is accepted after pop.
    queue q;
    EXPECT_TRUE(q.push(4, 7, false));
    EXPECT_FALSE(q.push(4, 1, false));
    // The refused push must not have changed the stored priority.
    EXPECT_EQ(q.priority_of(4), 7u);
    EXPECT_FALSE(q.push(9, 1, true)) << "never pushed";
    EXPECT_TRUE(q.push(9, 3, false));
    EXPECT_TRUE(q.erase(9, false));
    EXPECT_FALSE(q.push(9, 3, true)) << "erased without mark";
    const auto top = q.pop();
    EXPECT_EQ(top.key, 4u);
    EXPECT_EQ(q.place_of(4), queue::popped);
    EXPECT_TRUE(q.push(4, 2, true));
    EXPECT_EQ(q.top().key, 4u);
}

TEST(indexed_priority_queue, update_moves_a_node_and_refuses_unchanged_or_popped_keys) {
    queue q;
    // Priorities run from 10 to 15, so key 3 already has 13 and updating it to 13 reports no
    // change.
    for (u64 k = 0; k < 6; ++k) q.push(k, 10 + k, false);
    EXPECT_FALSE(q.update(3, 13));
    // Key 5 first climbs from 15 to 1, then sinks to 20, which covers moves in both directions.
    EXPECT_TRUE(q.update(5, 1));
    EXPECT_EQ(q.top().key, 5u);
    EXPECT_TRUE(q.update(5, 20));
    EXPECT_EQ(q.top().key, 0u);
    q.pop();
    EXPECT_FALSE(q.update(0, 2));
    // After all the moves, each remaining key's recorded place must still point at its own node.
    for (u64 k = 1; k < 6; ++k) EXPECT_EQ(q.nodes()[q.place_of(k)].key, k);
}

TEST(indexed_priority_queue, erase_and_swap_keys_keep_places_consistent) {
    queue q;
    // An empty heap refuses even equal keys, whereas further down the same call succeeds on a
    // filled heap although key 7 is absent.
    EXPECT_FALSE(q.swap_keys(1, 1)) << "empty heap";
    q.push(1, 5, false);
    EXPECT_TRUE(q.erase(1, true));
    EXPECT_TRUE(q.empty());
    q.push(2, 5, false);
    q.push(3, 8, false);
    q.push(4, 9, false);
    EXPECT_TRUE(q.swap_keys(7, 7)) << "same key, even absent";
    EXPECT_FALSE(q.swap_keys(2, 7));
    // The keys trade priorities: 4 takes over 5 and becomes the top, 2 gets 9. The elimination
    // relies on this when it swaps two positions.
    EXPECT_TRUE(q.swap_keys(2, 4));
    EXPECT_EQ(q.priority_of(4), 5u);
    EXPECT_EQ(q.priority_of(2), 9u);
    EXPECT_EQ(q.top().key, 4u);
    EXPECT_TRUE(q.erase(2, false));
    EXPECT_EQ(q.place_of(2), queue::absent);
    EXPECT_EQ(q.size(), 2u);
}

TEST(indexed_priority_queue, equal_priorities_keep_their_relative_places) {
    // Places among equal priorities matter because they settle which of several equally short
    // columns is looked at first, and with it the pivot order.
    queue q;
    for (u64 k = 0; k < 7; ++k) q.push(k, 1, false);
    for (u64 k = 0; k < 7; ++k) EXPECT_EQ(q.nodes()[k].key, k);
    q.push(7, 1, false);
    EXPECT_EQ(q.nodes()[7].key, 7u) << "sift_up stops below an equal parent";
    // A tie between the children takes the left one.
    queue t;
    t.push(0, 0, false);
    t.push(1, 5, false);
    t.push(2, 5, false);
    t.pop();
    EXPECT_EQ(t.top().key, 2u) << "the last node moved to the top, then stayed above an equal child";
}

// ---------------------------------------------------------------- reordered matrix

TEST(reorder_sparse_matrix, exchanges_are_bookkeeping_until_materialised) {
    zb::testing::log_capture log;
    zb::math::reorder_sparse_matrix_t<double> a;
    a.assign_matrix(to_sparse({{1, 2, 0}, {0, 3, 4}, {5, 0, 6}}));
    // Swapping a row with itself succeeds but must not mark the matrix as reordered.
    EXPECT_TRUE(a.swap_rows(1, 1));
    EXPECT_FALSE(a.is_reordered);
    EXPECT_FALSE(a.swap_rows(0, 3));
    EXPECT_TRUE(log.contains("Unable to swap rows: <0> and <3>"));
    EXPECT_FALSE(a.swap_cols(3, 0));
    EXPECT_TRUE(log.contains("Unable to swap columns: <3> and <0>"));
    // The row order becomes 2, 1, 0 and the column order 1, 0, 2. Position (0, 1) therefore stands
    // for stored row 2, column 0, which holds 5.
    ASSERT_TRUE(a.swap_rows(0, 2));
    ASSERT_TRUE(a.swap_cols(0, 1));
    EXPECT_TRUE(a.is_reordered);
    EXPECT_EQ(a.get(0, 0), 1.0) << "storage untouched";
    a.materialize_reordering();
    EXPECT_FALSE(a.is_reordered);
    // Position (i, j) now holds what stored row row_perm[i], column col_perm[j] held.
    const dense expected = {{0, 5, 6}, {3, 0, 4}, {2, 1, 0}};
    for (u64 i = 0; i < 3; ++i)
        for (u64 j = 0; j < 3; ++j) EXPECT_EQ(a.get(i, j), expected[i][j]) << i << "," << j;
    // One count is kept by the matrix and the other is taken through the rows, so agreement shows
    // that the row lists were rebuilt along with the columns.
    EXPECT_EQ(a.get_cell_count(), 6u);
    EXPECT_EQ(a.calc_cell_count_by_rows(), 6u);
    zb::math::sparse_vector_t<double> cells;
    a.get_row_sp_data(0, cells);
    EXPECT_EQ(cells.get_cell_count(), 2u);
}

TEST(reorder_sparse_matrix, set_column_block_with_mesh_keeps_rows_in_step) {
    zb::math::reorder_sparse_matrix_t<double> a;
    a.assign_matrix(to_sparse({{1, 2}, {0, 3}, {4, 0}}));
    // Column 0 held cells in rows 0 and 2 and now gets rows 1 and 2. Row 0 must lose an item, row
    // 1 must gain one, and row 2 must show the new value.
    zb::zb_vector<zb::math::sparse_mcell_t<double>> cells;
    cells.push_back({1, 7.0});
    cells.push_back({2, 8.0});
    a.set_column_block_with_mesh(0, cells);
    EXPECT_EQ(a.get_cell_count(), 4u);
    EXPECT_EQ(a.calc_cell_count_by_rows(), 4u);
    zb::math::vec_t<double> row;
    a.get_row_data(1, row);
    EXPECT_EQ(row.get(0), 7.0);
    EXPECT_EQ(row.get(1), 3.0);
    a.get_row_data(0, row);
    EXPECT_EQ(row.get(0), 0.0);
    // An empty block clears the column. Row 0 had already lost its cell in column 0, so it ends up
    // with no items.
    a.set_column_block_with_mesh(1, {});
    EXPECT_EQ(a.get_cell_count(), 2u);
    EXPECT_EQ(a.calc_cell_count_by_rows(), 2u);
    EXPECT_TRUE(a.row_items(0).empty());
}

// ---------------------------------------------------------------- factorisation

struct factorised {
    // After a successful run this holds both factors in one matrix, together with the row and
    // column orders.
    zb::kova::lu_fact_data data;
    // Thresholds and queue contents stay in this object from one factorise call to the next.
    zb::kova::lu_decomposition<double> lu;
    bool ok = false;
};

// Replaces the matrix in f but keeps its lu object, so thresholds set beforehand apply.
void factorise(factorised& f, const dense& b) {
    f.data.assign_matrix(to_sparse(b));
    f.ok = f.lu.compute_lu(f.data);
}

// B[row_order[i]][col_order[j]] = sum_t L[i][t] U[t][j].
double reconstruction_error(const factorised& f, const dense& b) {
    const u64 n = b.size();
    double worst = 0.0;
    for (u64 i = 0; i < n; ++i)
        for (u64 j = 0; j < n; ++j) {
            double sum = 0.0;
            // L is zero above its diagonal and U below its own, so terms past min(i, j) vanish.
            // Entry (2, 1) is L(2,0) * U(0,1) + L(2,1) * U(1,1).
            for (u64 t = 0; t <= std::min(i, j); ++t) {
                // The unit diagonal of L is not stored; that place holds the pivot of U.
                const double l = t == i ? 1.0 : f.data.get(i, t);
                sum += l * f.data.get(t, j);
            }
            worst = std::max(worst, std::fabs(sum - b[f.data.row_order[i]][f.data.col_order[j]]));
        }
    return worst;
}

struct random_case {
    u64 n;
    double density;
    std::uint32_t seed;
};

// gtest finds this through argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of random_case.
void PrintTo(const random_case& c, std::ostream* os) { *os << "n=" << c.n << " density=" << c.density; }

class lu_random : public ::testing::TestWithParam<random_case> {};

// Checks the factors directly first, then runs the solves on the same matrix through a model.
TEST_P(lu_random, factors_reproduce_the_matrix_and_solves_leave_small_residuals) {
    zb::testing::log_capture log;
    const random_case c = GetParam();
    const dense b = random_matrix(c.n, c.density, c.seed);
    factorised f;
    factorise(f, b);
    ASSERT_TRUE(f.ok);
    EXPECT_FALSE(f.data.is_reordered);
    EXPECT_LT(reconstruction_error(f, b), 1e-10);
    // Each pivot takes its row and column key out, so a full factorisation leaves no counts behind
    // for the next one.
    EXPECT_TRUE(f.lu.row_queue.empty());
    EXPECT_TRUE(f.lu.col_queue.empty());

    auto model = std::make_shared<zb::kova::dual_model>();
    model->basis_matrix.assign_matrix(to_sparse(b));
    zb::kova::LU_factorization_matrix lu;
    ASSERT_TRUE(lu.initialize(model));
    // One full right-hand side and one mostly empty one, so the solves also meet many zeros.
    for (const double density : {1.0, 0.1}) {
        const std::vector<double> rhs = random_vector(c.n, c.seed + 17, density);
        zb::math::vec_t<double> x = to_vec(rhs);
        // The solves overwrite their argument, which is why rhs is kept apart for the residual.
        ASSERT_TRUE(lu.ftran(x));
        EXPECT_LT(max_difference(multiply(b, to_std(x)), rhs), 1e-9) << "B x = a";
        zb::math::vec_t<double> y = to_vec(rhs);
        ASSERT_TRUE(lu.btran(y));
        EXPECT_LT(max_difference(multiply_transposed(b, to_std(y)), rhs), 1e-9) << "B^T y = c";

        // Exact equality demands that the split solves do the same arithmetic in the same order as
        // the full one. B = L U up to the orders, so ftran goes through L and then U.
        zb::math::vec_t<double> halves = to_vec(rhs);
        lu.ftran_for_lower(halves);
        ASSERT_TRUE(lu.ftran_for_upper(halves));
        EXPECT_EQ(to_std(halves), to_std(x)) << "the two halves are the full ftran";
        halves = to_vec(rhs);
        // The transpose reverses the product, so U comes first here and L second.
        ASSERT_TRUE(lu.btran_for_upper(halves));
        lu.btran_for_lower(halves);
        EXPECT_EQ(to_std(halves), to_std(y)) << "the two halves are the full btran";
    }
}

// Each case must give a nonsingular matrix, including the 1 by 1 case with density 0, since the
// test asserts that the factorisation succeeds.
INSTANTIATE_TEST_SUITE_P(engine, lu_random,
                         ::testing::Values(random_case{1, 0.0, 1}, random_case{5, 0.4, 2}, random_case{12, 0.2, 3},
                                           random_case{40, 0.05, 4}, random_case{60, 0.15, 5},
                                           random_case{150, 0.02, 6}));

TEST(lu_decomposition, diagonal_matrix_takes_column_singletons_only) {
    factorised f;
    // A permuted diagonal: with one cell per column there is nothing below a pivot, hence no
    // multipliers.
    const dense b = {{0, 0, 3}, {2, 0, 0}, {0, 5, 0}};
    factorise(f, b);
    ASSERT_TRUE(f.ok);
    for (u64 i = 0; i < 3; ++i)
        for (u64 j = 0; j < i; ++j) EXPECT_EQ(f.data.get(i, j), 0.0) << "L is empty";
    EXPECT_LT(reconstruction_error(f, b), 1e-15);
    const dense d = {{4, 0}, {0, 3}};
    factorise(f, d);
    ASSERT_TRUE(f.ok);
    // Each pivot lies on the original diagonal, so its row and column index agree, whatever order
    // the pivots are taken in.
    EXPECT_EQ(f.data.row_order, f.data.col_order);
}

TEST(lu_decomposition, empty_and_non_square_matrices) {
    zb::testing::log_capture log;
    factorised f;
    // The data has never been given a matrix, and zero rows count as success.
    EXPECT_TRUE(f.lu.compute_lu(f.data)) << "n = 0";
    f.data.assign_matrix(to_sparse({{1, 2, 3}, {4, 5, 6}}));
    // The marker values show that a matrix of the wrong shape is rejected before the orders are
    // reset.
    f.data.row_order = {9, 9};
    EXPECT_FALSE(f.lu.compute_lu(f.data));
    EXPECT_TRUE(log.contains("Basis for LU decomposition should be square matrix: rows(2) != cols(3)"));
    EXPECT_EQ(f.data.row_order, (zb::zb_vector<u64>{9, 9}));
}

TEST(lu_decomposition, singular_matrices_list_their_unpivoted_rows_and_columns) {
    zb::testing::log_capture log;
    factorised f;
    // The lone cell is below the threshold of 1e-9 but is not empty, so the column is unpivoted
    // without being counted as dependent.
    factorise(f, {{1e-12}});
    EXPECT_FALSE(f.ok);
    EXPECT_TRUE(log.contains(
        "Basis matrix is singular! No valid pivot at step 0 of 1 (threshold = 1e-09); rank deficit >= 0; skip events = "
        "0; dependent orig cols = []"));
    EXPECT_EQ(f.data.unpivoted_cols, (zb::zb_vector<u64>{0}));
    EXPECT_EQ(f.data.unpivoted_rows, (zb::zb_vector<u64>{0}));

    // Clears the log so that the next check cannot match the previous message.
    log.log().reset();
    factorise(f, {{1, 0, 2}, {0, 0, 3}, {4, 0, 5}});
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.data.unpivoted_cols, (zb::zb_vector<u64>{1}));
    EXPECT_TRUE(log.contains_part("dependent orig cols = [1]"));

    // Dependent rows: the third row is the sum of the first two.
    log.log().reset();
    factorise(f, {{1, 2, 0}, {0, 1, 1}, {1, 3, 1}});
    EXPECT_FALSE(f.ok);
    // Which row and column remain depends on the pivots chosen, so only the number left over is
    // checked: rank 2 out of 3 leaves one of each.
    EXPECT_EQ(f.data.unpivoted_cols.size(), 1u);
    EXPECT_EQ(f.data.unpivoted_rows.size(), 1u);
}

TEST(lu_decomposition, more_than_32_dependent_columns_are_cut_in_the_message) {
    zb::testing::log_capture log;
    const u64 n = 40;
    dense b(n, std::vector<double>(n, 0.0));
    b[0][0] = 1.0;  // one pivot, then 39 empty columns
    factorised f;
    factorise(f, b);
    EXPECT_FALSE(f.ok);
    std::string listed;
    for (const auto& e : log.entries()) {
        const auto open = e.text.find("dependent orig cols = [");
        // The searched text is 23 characters long, so the rest starts at the first column number.
        if (open != std::string::npos) listed = e.text.substr(open + 23);
    }
    // An empty string would make size() - 6 wrap around in the next check.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.substr(listed.size() - 6), ", ...]");
    // 32 listed columns have 31 commas between them, and one more precedes the dots.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), ','), 32) << listed;
    // The cut affects the list alone; the deficit and the unpivoted columns still cover all 39.
    EXPECT_TRUE(log.contains_part("rank deficit >= 39;"));
    EXPECT_EQ(f.data.unpivoted_cols.size(), 39u);
}

TEST(lu_decomposition, threshold_values_are_inclusive) {
    zb::testing::log_capture log;
    factorised f;
    f.lu.singular_threshold = 0.5;
    factorise(f, {{0.5}});
    EXPECT_TRUE(f.ok) << "a pivot equal to the singular threshold is accepted";
    // With a threshold of 1 only the largest entry of a column is a
    // candidate; the Markowitz cost then decides between columns.
    f.lu.singular_threshold = 1e-9;
    f.lu.pivot_threshold = 1.0;
    // The columns offer 2, 4 and 3 as their largest entries, in different rows. With 3 cells in
    // every row and column, each candidate costs 2 * 2 = 4 at the first step.
    const dense b = {{1, 4, 1}, {2, 1, 1}, {1, 1, 3}};
    factorise(f, b);
    ASSERT_TRUE(f.ok);
    EXPECT_LT(reconstruction_error(f, b), 1e-12);
}

TEST(lu_decomposition, cancellation_leaves_no_stored_zero) {
    factorised f;
    // Eliminating row 0 from row 1 cancels the (1, 1) entry exactly.
    const dense b = {{2, 4, 1, 0}, {1, 2, 0, 3}, {0, 1, 5, 1}, {1, 0, 1, 4}};
    factorise(f, b);
    ASSERT_TRUE(f.ok);
    EXPECT_LT(reconstruction_error(f, b), 1e-12);
    // Goes through the cells of both factors. The bound 2^-51, about 4.4e-16, is the one at or
    // below which the reference elimination treats a value as zero.
    for (u64 j = 0; j < 4; ++j)
        for (const auto& cell : f.data.column_cells(j)) EXPECT_GT(std::fabs(cell.value), 0x1p-51);
}

// ---------------------------------------------------------------- solves

TEST(lu_factorization_matrix, zero_diagonal_is_reported_and_leaves_the_argument) {
    zb::testing::log_capture log;
    auto model = std::make_shared<zb::kova::dual_model>();
    model->basis_matrix.assign_matrix(to_sparse({{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}));
    zb::kova::LU_factorization_matrix lu;
    ASSERT_TRUE(lu.initialize(model));
    // Changed after a successful initialize, so the failure arises in the solve and not in the
    // factorisation.
    lu.u_diagonal[1] = 0.0;
    zb::math::vec_t<double> x = to_vec({1, 2, 3});
    EXPECT_FALSE(lu.ftran(x));
    EXPECT_TRUE(log.contains("Zero diagonal element in U at row = 1"));
    // The caller's vector must survive a failed solve, so nothing may be written back before the
    // whole solve has succeeded.
    EXPECT_EQ(to_std(x), (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(lu.btran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{1, 2, 3}));
    const auto entries = log.entries();
    // The function name proves that btran logged the failure itself, as ftran's earlier entry
    // could otherwise satisfy a text search.
    EXPECT_EQ(entries.back().function, "btran");
}

TEST(lu_factorization_matrix, longer_arguments_are_gathered_and_zeroed) {
    auto model = std::make_shared<zb::kova::dual_model>();
    model->basis_matrix.assign_matrix(to_sparse({{2, 0}, {0, 4}}));
    zb::kova::LU_factorization_matrix lu;
    ASSERT_TRUE(lu.initialize(model));
    // The basis has 2 rows, so the first two entries give 2 / 2 = 1 and 4 / 4 = 1, while the extra
    // 9 must be cleared and not left over.
    zb::math::vec_t<double> x = to_vec({2, 4, 9});
    ASSERT_TRUE(lu.ftran(x));
    EXPECT_EQ(to_std(x), (std::vector<double>{1, 1, 0}));
}

TEST(lu_factorization_matrix, singular_basis_keeps_the_earlier_state) {
    zb::testing::log_capture log;
    std::shared_ptr<zb::kova::dual_model> missing;
    auto model = std::make_shared<zb::kova::dual_model>();
    zb::kova::LU_factorization_matrix lu;
    EXPECT_FALSE(lu.initialize(missing));
    EXPECT_TRUE(log.contains("LU decomposition: dual model is empty."));
    // Eliminating with either row leaves 1 - 1 = 0, so no second pivot exists.
    model->basis_matrix.assign_matrix(to_sparse({{1, 1}, {1, 1}}));
    EXPECT_FALSE(lu.initialize(model));
    EXPECT_FALSE(lu.initialized);
    EXPECT_TRUE(log.contains("LU decomposition failed: the basis matrix may be singular."));
    EXPECT_TRUE(log.contains_part("Basis matrix is singular!"));
}

TEST(lu_factorization_matrix, inverse_norm_bound_of_small_triangles) {
    zb::testing::log_capture log;
    auto model = std::make_shared<zb::kova::dual_model>();
    zb::kova::LU_factorization_matrix lu;
    EXPECT_EQ(lu.compute_upper_bound_inverse_infinity_norm(), std::numeric_limits<double>::infinity()) << "n = 0";
    model->basis_matrix.assign_matrix(to_sparse({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    ASSERT_TRUE(lu.initialize(model));
    EXPECT_EQ(lu.compute_upper_bound_inverse_infinity_norm(), 1.0);
    // The inverse is diagonal with 1/2 and 1/4, and the larger of the two is expected. The same
    // object is initialised again, so the new factors must replace those of the identity.
    model->basis_matrix.assign_matrix(to_sparse({{2, 0}, {0, 4}}));
    ASSERT_TRUE(lu.initialize(model));
    EXPECT_EQ(lu.compute_upper_bound_inverse_infinity_norm(), 0.5);
    // Upper triangle [[1, 2], [0, 1]]: y = (1, 1), z = (1 - 2, 1) -> 1 * 1.
    model->basis_matrix.assign_matrix(to_sparse({{1, 2}, {0, 1}}));
    ASSERT_TRUE(lu.initialize(model));
    EXPECT_EQ(lu.compute_upper_bound_inverse_infinity_norm(), 1.0);
}

TEST(lu_factorization_matrix, dense_upper_factor_matches_the_stored_one) {
    auto model = std::make_shared<zb::kova::dual_model>();
    const dense b = random_matrix(8, 0.3, 11);
    model->basis_matrix.assign_matrix(to_sparse(b));
    zb::kova::LU_factorization_matrix lu;
    ASSERT_TRUE(lu.initialize(model));
    zb::math::mat_t<double> u;
    ASSERT_TRUE(lu.get_upper_mat(u));
    ASSERT_EQ(u.get_rows(), 8u);
    // Entries below the diagonal must come out as zero in the dense copy; upper_entry is asked
    // only for places on or above it.
    for (u64 i = 0; i < 8; ++i)
        for (u64 j = 0; j < 8; ++j) EXPECT_EQ(u.get(i, j), j >= i ? lu.upper_entry(i, j) : 0.0);
}

}  // namespace
