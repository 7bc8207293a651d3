/*
 * Checks the products, scaling, sums and text output of the sparse matrix. Small tables with
 * results worked out by hand fix the values, the refusals and their log texts. Random matrices are
 * then kept twice, dense and sparse: plain loops over the dense copy define the result, and the
 * sparse result must equal it bit for bit. A change in the order of summation can therefore fail
 * these tests even where the result is mathematically the same. The arithmetic tests also follow
 * cells that turn zero, which stay stored or are removed depending on a threshold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "math/sparse_matrix.h"
#include "math/tests/sparse_check.h"

using math_test::dense;
using math_test::from_rows;
using math_test::items;
using math_test::to_rows;
using math_test::views_agree;
using zb::math::sparse_matrix_t;
using zb::math::sparse_vector_t;
using zb::u64;
using zb::math::vec_t;
using zb::testing::log_capture;

using table = std::vector<std::vector<double>>;

namespace {

// Not square on purpose of the size checks: a vector of 3 fits mult and one of 4 fits btran, so
// mixed-up dimensions are noticed. The row sums are 3, 3, 9, 13 and the column sums 5, 9, 14.
const table sample_4_by_3 = {{1, 0, 2}, {0, 3, 0}, {4, 0, 5}, {0, 6, 7}};

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals another with the same bits.
// T has to be a type without padding, as float and double are.
template <typename T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The products as defined: every result entry adds its products in
// increasing index order, starting from 0, one rounding per operation.
template <typename T>
std::vector<T> reference_mult(const std::vector<std::vector<T>>& a, const std::vector<T>& b) {
    // Each row of the table must have at least as many entries as b. Zero entries are skipped
    // because the sparse matrix has no cell there; multiplying them would matter for an infinite
    // b, as 0 times infinity is NaN.
    std::vector<T> out(a.size(), T(0));
    for (u64 i = 0; i < a.size(); ++i) {
        // The sum has the element type, so the float runs store a float after each step instead of
        // gathering the sum in a double.
        T s = 0;
        for (u64 c = 0; c < b.size(); ++c)
            if (a[i][c] != 0) s = s + a[i][c] * b[c];
        out[i] = s;
    }
    return out;
}

// The row vector b times the table, one entry per column. With skip set, a row is left out when
// the magnitude of its b entry is at most tol: at tol 0.5 an entry of 0.5 is dropped and -0.6 is
// used. A NaN entry makes the comparison false, so its row takes part.
template <typename T>
std::vector<T> reference_btran(const std::vector<std::vector<T>>& a, const std::vector<T>& b, T tol, bool skip) {
    // The column count is read from the first row, so an empty table gives an empty result.
    const u64 n = a.empty() ? 0 : a[0].size();
    std::vector<T> out(n, T(0));
    for (u64 c = 0; c < n; ++c) {
        T s = 0;
        for (u64 r = 0; r < a.size(); ++r) {
            if (a[r][c] == 0 || (skip && tol >= std::fabs(b[r]))) continue;
            s = s + a[r][c] * b[r];
        }
        out[c] = s;
    }
    return out;
}

// One matrix held twice: the dense table serves the reference loops and the sparse matrix is the
// one under test. Both must receive the same writes.
template <typename T>
struct random_case {
    std::vector<std::vector<T>> a;
    sparse_matrix_t<T> m;
};

// Builds a random sparse matrix and its dense twin. The generator is taken by reference, so each
// call moves the caller's sequence on. A density of 0.3 is the chance per visit that an empty
// position is filled, so the share of cells varies and a small matrix can end up with none.
template <typename T>
random_case<T> random_matrix(std::mt19937& rng, u64 rows, u64 cols, double density) {
    std::uniform_real_distribution<double> value(-10, 10);
    std::bernoulli_distribution present(density);
    random_case<T> c;
    c.a.assign(rows, std::vector<T>(cols, T(0)));
    c.m.init(0, rows, cols);
    // Fill in a scattered order through both writing paths.
    for (u64 k = 0; k < rows * cols; ++k) {
        // The walk may come back to a position and miss others: with 2 rows and 3 columns, steps 0
        // and 2 both land on (0, 0). Rows are not visited top down either, so cells have to be
        // inserted in front of existing ones in a column.
        const u64 r = (k * 7919) % rows;
        const u64 col = (k / rows + k) % cols;
        // A position that is already filled is left alone and, because || stops early, takes no
        // draw from the generator.
        if (c.a[r][col] != 0 || !present(rng)) continue;
        c.a[r][col] = static_cast<T>(value(rng));
        if (k % 2 == 0)
            c.m.set(r, col, c.a[r][col]);
        else
            c.m.set_cell_value(r, col, c.a[r][col], false);
    }
    return c;
}

}  // namespace

// The first argument picks row or column and the last one asks for an exact size. Without it a
// shorter vector passes, but a longer one is refused in both modes. The index for the other
// direction is given as 0 here.
TEST(sparse_matrix_products, check_values_on_a_4_by_3_matrix) {
    log_capture log;
    const sparse_matrix_t<double> m = from_rows(sample_4_by_3);
    EXPECT_TRUE(m.check_values(true, 0, 0, vec_t<double>(3, 1.0), true));
    EXPECT_TRUE(m.check_values(true, 0, 0, vec_t<double>(2, 1.0), false));
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(m.check_values(true, 0, 0, vec_t<double>(2, 1.0), true));
    EXPECT_TRUE(log.contains("Opration in row [0] is invalid: A-columns(3) != or < row-vector size(2)"));
    EXPECT_FALSE(m.check_values(true, 1, 0, vec_t<double>(4, 1.0), false));
    EXPECT_TRUE(log.contains("Opration in row [1] is invalid: A-columns(3) != or < row-vector size(4)"));
    EXPECT_FALSE(m.check_values(false, 0, 2, vec_t<double>(5, 1.0), false));
    EXPECT_TRUE(log.contains("Operation in column [2] is invalid: A-rows(4) != or < column-vector size(5)"));
    EXPECT_TRUE(m.check_values(false, 0, 2, vec_t<double>(4, 1.0), true));
    // An empty vector and a line outside the matrix are refused without a log entry, so only size
    // mismatches raise the count.
    const std::size_t logged = log.entries().size();
    EXPECT_FALSE(m.check_values(true, 0, 0, vec_t<double>(), false));
    EXPECT_FALSE(m.check_values(true, 4, 0, vec_t<double>(1, 1.0), false));
    EXPECT_FALSE(m.check_values(false, 0, 3, vec_t<double>(1, 1.0), false));
    EXPECT_EQ(log.entries().size(), logged);
}

TEST(sparse_matrix_products, mult_and_btran_on_a_hand_checked_case) {
    const sparse_matrix_t<double> m = from_rows(sample_4_by_3);
    vec_t<double> res;
    // Row 2 gives 4 * 1 + 5 * 3 = 19 and row 3 gives 6 * 2 + 7 * 3 = 33.
    ASSERT_TRUE(m.mult(res, dense<double>({1, 2, 3})));
    EXPECT_EQ(items(res), (std::vector<double>{7, 6, 19, 33}));
    // A unit vector picks out column 0, including its zeros.
    ASSERT_TRUE(m.ftran(res, dense<double>({1, 0, 0})));
    EXPECT_EQ(items(res), (std::vector<double>{1, 0, 4, 0}));
    ASSERT_TRUE(m.btran(res, dense<double>({1, 1, 1, 1})));
    EXPECT_EQ(items(res), (std::vector<double>{5, 9, 14}));
    // At tolerance 0 only entries of b equal to 0 are skipped. There are none here, so the result
    // has to match btran.
    ASSERT_TRUE(m.btran_ex1(res, dense<double>({1, 1, 1, 1}), 0.0));
    EXPECT_EQ(items(res), (std::vector<double>{5, 9, 14}));
    EXPECT_EQ(m.dot_by_row(2, dense<double>({1, 1, 1})), 9.0);
    // A shorter vector limits the sum to its own length: only the 4 in column 0 counts and the 5
    // in column 2 is left out. The short column sum below works the same way: 2 + 5 = 7 without
    // the last 7.
    EXPECT_EQ(m.dot_by_row(2, dense<double>({1, 1})), 4.0);
    EXPECT_EQ(m.dot_by_column(2, dense<double>({1, 1, 1, 1})), 14.0);
    EXPECT_EQ(m.dot_by_column(2, dense<double>({1, 1, 1})), 7.0);
}

TEST(sparse_matrix_products, refusals_leave_the_result_untouched) {
    log_capture log;
    const sparse_matrix_t<double> m = from_rows(sample_4_by_3);
    // The single 42 is the marker for the refusals below: its size fits no valid result, so any
    // write or resize would show in the check near the end.
    vec_t<double> res = dense<double>({42});
    EXPECT_FALSE(m.mult(res, vec_t<double>()));
    EXPECT_FALSE(sparse_matrix_t<double>().mult(res, dense<double>({1})));
    sparse_matrix_t<double> hollow;
    // A matrix that has dimensions but no cells is refused like an empty one, also without a log
    // entry.
    hollow.init(0, 2, 2);
    EXPECT_FALSE(hollow.mult(res, dense<double>({1, 1})));
    EXPECT_FALSE(hollow.btran(res, dense<double>({1, 1})));
    EXPECT_TRUE(log.entries().empty());

    EXPECT_FALSE(m.mult(res, vec_t<double>(4, 1.0)));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = A*b}: A.cols(3) != b.size(4)"));
    EXPECT_FALSE(m.ftran(res, vec_t<double>(2, 1.0)));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = A*b}: A.cols(3) != b.size(2)"));
    // A refused ftran is reported under the name mult, with the same text.
    EXPECT_EQ(log.entries().back().function, "mult");
    EXPECT_FALSE(m.btran(res, vec_t<double>(3, 1.0)));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = b*A} error: A.rows(4) != b.size(3)"));
    EXPECT_FALSE(m.btran_ex1(res, vec_t<double>(3, 1.0), 0.0));
    EXPECT_TRUE(log.contains("Btran sparse {res = b*A} error: A.rows(4) != b.size(3)"));

    // Each vector has the size its product expects, so the only fault left is that result and
    // operand are the same object.
    vec_t<double> same3(3, 1.0);
    vec_t<double> same4(4, 1.0);
    EXPECT_FALSE(m.mult(same3, same3));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = A*b}:  res == b"));
    EXPECT_FALSE(m.btran(same4, same4));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = b*A} error:  res == b"));
    EXPECT_FALSE(m.btran_ex1(same4, same4, 0.0));
    EXPECT_TRUE(log.contains("Btran sparse {res = b*A} error:  res == b"));
    // A size mismatch is reported before aliasing.
    EXPECT_FALSE(m.mult(same4, same4));
    EXPECT_TRUE(log.contains("Matrix multiplication {res = A*b}: A.cols(3) != b.size(4)"));
    EXPECT_EQ(items(res), (std::vector<double>{42}));
    // The dot product returns a number, not a flag, so a refusal looks like a sum of 0; only the
    // log tells them apart.
    EXPECT_EQ(m.dot_by_row(0, vec_t<double>(4, 1.0)), 0.0);
    EXPECT_TRUE(log.contains("Opration in row [0] is invalid: A-columns(3) != or < row-vector size(4)"));
}

// Stored zeros still count as cells, so the matrix is not taken for an empty one: mult succeeds
// and writes zeros, where a matrix without any cells would be refused.
TEST(sparse_matrix_products, zero_cells_waiting_for_removal_take_part) {
    sparse_matrix_t<double> m = from_rows({{1, 0}, {0, 2}});
    m.set_cell_value(0, 0, 0.0, false);
    m.set_cell_value(1, 1, 0.0, false);
    vec_t<double> res;
    ASSERT_TRUE(m.mult(res, dense<double>({1, 1})));
    EXPECT_EQ(items(res), (std::vector<double>{0, 0}));
}

TEST(sparse_matrix_products, btran_ex1_skips_rows_by_tolerance) {
    const sparse_matrix_t<double> m = from_rows({{1, 2}, {3, 4}});
    vec_t<double> res;
    // The test is "at most the tolerance": 0.5 at tolerance 0.5 drops row 0, while -0.6 keeps row
    // 1. The expected values are written as products so that they round exactly as the code under
    // test does.
    ASSERT_TRUE(m.btran_ex1(res, dense<double>({0.5, -0.6}), 0.5));
    EXPECT_EQ(items(res), (std::vector<double>{3 * -0.6, 4 * -0.6}));
    ASSERT_TRUE(m.btran_ex1(res, dense<double>({0.0, 2.0}), 0.0));
    EXPECT_EQ(items(res), (std::vector<double>{6, 8}));
    const sparse_matrix_t<double> tall = from_rows({{1, 0}, {0, 2}, {0, 0}});
    // NaN is not at most 0, so row 0 is kept and column 0 becomes NaN. The other rows are skipped,
    // and column 1 has no cell in row 0, so its result stays 0.
    ASSERT_TRUE(tall.btran_ex1(res, dense<double>({std::numeric_limits<double>::quiet_NaN(), 0, 0}), 0.0));
    EXPECT_TRUE(std::isnan(res.get(0)));
    EXPECT_EQ(res.get(1), 0.0);

    sparse_matrix_t<double> no_rows;
    // With three columns and no rows the empty vector has the right size. btran_ex1 accepts it and
    // returns three zeros, whereas btran refuses.
    no_rows.update_column_count(3);
    ASSERT_TRUE(no_rows.btran_ex1(res, vec_t<double>(), 0.0));
    EXPECT_EQ(items(res), (std::vector<double>(3, 0.0)));
    EXPECT_FALSE(no_rows.btran(res, vec_t<double>()));
}

// Random matrices of both element types against the defined summation
// order, bit for bit; b holds values of many magnitudes so that any other
// order would round differently.
template <typename T>
void check_random_products(unsigned seed) {
    // The standard fixes the numbers of mt19937 but not those of the distributions, so a seed
    // repeats a run with one standard library and may give other matrices with another.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> mag(-12, 12);
    for (int round = 0; round < 30; ++round) {
        const u64 rows = 1 + rng() % 40;
        const u64 cols = 1 + rng() % 40;
        const double density = static_cast<double>(1 + rng() % 9) / 10.0;
        random_case<T> c = random_matrix<T>(rng, rows, cols, density);
        // The ASSERT macros need a function returning void and leave only this function, which
        // ends the remaining rounds at the first mismatch.
        ASSERT_TRUE(views_agree(c.m));
        // A matrix without cells would make the products return false, so such a round has nothing
        // to compare.
        if (c.m.get_cell_count() == 0) continue;
        std::vector<T> bc(cols), br(rows);
        vec_t<T> vc, vr;
        // Entries for mult range from 1e-12 to 1e12 with either sign. Those for btran, in the next
        // line, are 0 in about a quarter of the cases and otherwise lie between 0.001 and 1000,
        // which gives the tolerances below something to sort.
        for (T& x : bc) x = static_cast<T>((rng() % 2 ? 1 : -1) * std::pow(10.0, mag(rng)));
        for (T& x : br) x = static_cast<T>((rng() % 4 == 0 ? 0.0 : 1.0) * std::pow(10.0, mag(rng) / 4));
        for (T x : bc) vc.expand(1, x);
        for (T x : br) vr.expand(1, x);

        vec_t<T> res;
        ASSERT_TRUE(c.m.mult(res, vc));
        const std::vector<T> want = reference_mult(c.a, bc);
        for (u64 i = 0; i < rows; ++i) ASSERT_TRUE(same_bits(res.get(i), want[i])) << "mult row " << i;
        // The single-row product is held to the same reference as mult, so the two must add in the
        // same order.
        for (u64 i = 0; i < rows; ++i) ASSERT_TRUE(same_bits(c.m.dot_by_row(i, vc), want[i])) << "dot_by_row " << i;

        ASSERT_TRUE(c.m.btran(res, vr));
        const std::vector<T> want_t = reference_btran(c.a, br, T(0), false);
        for (u64 j = 0; j < cols; ++j) ASSERT_TRUE(same_bits(res.get(j), want_t[j])) << "btran col " << j;
        for (u64 j = 0; j < cols; ++j)
            ASSERT_TRUE(same_bits(c.m.dot_by_column(j, vr), want_t[j])) << "dot_by_column " << j;

        // Tolerances that keep all, most and few rows (both walks of btran_ex1).
        for (T tol : {T(0), T(0.9), T(3), T(100), T(1e9)}) {
            // Tolerance 0 drops just the zero entries, and 1e9 lies above the largest possible
            // entry of 1000, so it drops every row and the result must be all zeros.
            ASSERT_TRUE(c.m.btran_ex1(res, vr, tol));
            const std::vector<T> want_e = reference_btran(c.a, br, tol, true);
            for (u64 j = 0; j < cols; ++j) ASSERT_TRUE(same_bits(res.get(j), want_e[j])) << "btran_ex1 col " << j;
        }
    }
}

TEST(sparse_matrix_products, random_vector_products_match_the_defined_order_double) {
    check_random_products<double>(11);
}

// Float keeps roughly 7 decimal digits, so with entries this far apart in size many additions
// round, which makes a changed order easy to see.
TEST(sparse_matrix_products, random_vector_products_match_the_defined_order_float) {
    check_random_products<float>(12);
}

TEST(sparse_matrix_products, mul_mat_new_against_a_dense_product) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        // The inner size n is shared, so the two factors fit each other in every round.
        const u64 m = 1 + rng() % 15, n = 1 + rng() % 15, p = 1 + rng() % 15;
        random_case<double> a = random_matrix<double>(rng, m, n, 0.3);
        random_case<double> b = random_matrix<double>(rng, n, p, 0.3);
        if (a.m.get_cell_count() == 0 || b.m.get_cell_count() == 0) continue;
        const sparse_matrix_t<double> c = a.m.mul_mat_new(b.m);
        ASSERT_TRUE(views_agree(c));
        ASSERT_EQ(c.get_rows(), m);
        ASSERT_EQ(c.get_cols(), p);
        u64 nonzero = 0;
        for (u64 i = 0; i < m; ++i) {
            for (u64 j = 0; j < p; ++j) {
                double s = 0;
                for (u64 k = 0; k < n; ++k)
                    if (a.a[i][k] != 0 && b.a[k][j] != 0) s = s + a.a[i][k] * b.a[k][j];
                // Sums that count as zero are not stored and read back as 0.0. The expected value
                // has to be replaced in the same way, since a tiny remainder or a -0.0 would fail
                // the bit comparison.
                ASSERT_TRUE(same_bits(c.get(i, j), zb::math::is_zero_value(s) ? 0.0 : s)) << i << "," << j;
                if (!zb::math::is_zero_value(s)) ++nonzero;
            }
        }
        // Reading through get() cannot reveal a stored zero, so the cell count is compared with
        // the number of entries that are really non-zero.
        EXPECT_EQ(c.get_cell_count(), nonzero);
    }
}

TEST(sparse_matrix_products, mul_mat_new_refusals_and_cancellation) {
    const sparse_matrix_t<double> a = from_rows({{1, 0, 2}, {0, 3, 0}});
    // Three columns against two rows do not fit. The refusal has no flag: the caller gets a matrix
    // of 0 rows and 0 columns.
    const sparse_matrix_t<double> r = a.mul_mat_new(from_rows({{1, 0}, {0, 1}}));
    EXPECT_EQ(r.get_rows(), 0u);
    EXPECT_EQ(r.get_cols(), 0u);
    EXPECT_EQ(r.get_zero_count_threshold(), 1000u);
    EXPECT_EQ(a.mul_mat_new(sparse_matrix_t<double>()).get_rows(), 0u);
    // Entry (0, 0) is 1 * 2 + 2 * -1 = 0. It cancels out and leaves no cell, so the 3 is the only
    // one stored.
    const sparse_matrix_t<double> c = a.mul_mat_new(from_rows({{2, 0}, {0, 1}, {-1, 0}}));
    EXPECT_EQ(to_rows(c), (table{{0, 0}, {0, 3}}));
    EXPECT_EQ(c.get_cell_count(), 1u);
    EXPECT_TRUE(views_agree(c));
}

TEST(sparse_matrix_products, rectangular_product) {
    log_capture log;
    sparse_vector_t<double> u;
    u.set_full_size(3);
    u.set_cell(0, 2, false);
    u.set_cell(2, -1, false);
    sparse_vector_t<double> v;
    v.set_full_size(5);
    v.set_cell(1, 1, false);
    v.set_cell(3, 3, false);
    v.set_cell(4, 0.5, false);
    sparse_matrix_t<double> m;
    // Entry (i, j) is u[i] * v[j], and the full sizes 3 and 5 set the dimensions. Two cells times
    // three give 6; the last one is -1 * 0.5 = -0.5.
    m.rectangular_product(u, v);
    EXPECT_EQ(to_rows(m), (table{{0, 2, 0, 6, 1}, {0, 0, 0, 0, 0}, {0, -1, 0, -3, -0.5}}));
    EXPECT_EQ(m.get_cell_count(), 6u);
    EXPECT_EQ(m.get_initial_cell_count(), 6u);
    EXPECT_TRUE(views_agree(m));
    EXPECT_TRUE(log.entries().empty());

    // The second vector has full size 0, so the call is refused with a log entry and the matrix
    // keeps the product from before.
    m.rectangular_product(u, sparse_vector_t<double>());
    EXPECT_TRUE(log.contains("Amount of rows (3) or columns (0) is zero."));
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cell_count(), 6u);
    EXPECT_TRUE(views_agree(m));
}

// ---- arithmetic, sums and texts

TEST(sparse_matrix_arith, scaling) {
    sparse_matrix_t<double> m = from_rows({{1, 0, 2, 0}, {0, 3, 0, 4}, {5, 0, 0, 0}});
    // An uncommon threshold, set here so that the end of the test can show that multiplying by 0
    // does not reset it.
    m.set_zero_count_threshold(50);
    const sparse_matrix_t<double> doubled = m.mul_num_new(2);
    EXPECT_EQ(to_rows(doubled), (table{{2, 0, 4, 0}, {0, 6, 0, 8}, {10, 0, 0, 0}}));
    EXPECT_EQ(to_rows(m), (table{{1, 0, 2, 0}, {0, 3, 0, 4}, {5, 0, 0, 0}}));
    sparse_matrix_t<double> tiny = m;
    tiny.mul_num(1e-15);
    // 5e-15 is small but still a value and is kept. With 1e-17 below, even the largest entry
    // becomes 5e-17, which counts as zero, so no cell remains.
    EXPECT_EQ(tiny.get(2, 0), 1e-15 * 5);
    tiny = m;
    tiny.mul_num(1e-17);
    EXPECT_EQ(tiny.get_cell_count(), 0u);
    // Multiplying by 0 drops the cells and sets the three counters to 0, but keeps the dimensions
    // and the threshold.
    m.mul_num(0);
    EXPECT_EQ(m.get_rows(), 3u);
    EXPECT_EQ(m.get_cols(), 4u);
    EXPECT_EQ(m.get_cell_count(), 0u);
    EXPECT_EQ(m.get_initial_cell_count(), 0u);
    EXPECT_EQ(m.get_zero_cell_count(), 0u);
    EXPECT_EQ(m.get_zero_count_threshold(), 50u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_arith, mul_cell_value) {
    sparse_matrix_t<double> m = from_rows({{1, 0}, {0, 2}});
    // There is no cell at (0, 1), and multiplying does not create one. The result is true only
    // when a cell exists and is still non-zero afterwards, so false does not mean that nothing
    // changed.
    EXPECT_FALSE(m.mul_cell_value(0, 1, 3));
    EXPECT_EQ(m.get_cell_count(), 2u);
    EXPECT_TRUE(m.mul_cell_value(1, 1, 3));
    EXPECT_EQ(m.get(1, 1), 6.0);
    EXPECT_FALSE(m.mul_cell_value(0, 0, 0));
    EXPECT_EQ(m.get_cell_count(), 2u);
    // The zeroed cell is still stored and only counted as waiting, which is why the cell count has
    // not moved.
    EXPECT_EQ(m.get_zero_cell_count(), 1u);
    // With threshold 0 a cell that turns zero is no longer left waiting. One cell remains stored
    // although both values are now zero.
    m.set_zero_count_threshold(0);
    EXPECT_FALSE(m.mul_cell_value(1, 1, 0));
    EXPECT_EQ(m.get_cell_count(), 1u);
    EXPECT_TRUE(views_agree(m));
}

TEST(sparse_matrix_arith, add_with_grows_and_merges) {
    sparse_matrix_t<double> a = from_rows({{1, 0}, {0, 2}});
    const sparse_matrix_t<double> b = from_rows({{3, 0, 0, 1}, {0, -2, 0, 0}, {4, 0, 5, 0}});
    // The target grows from 2 by 2 to 3 by 4 to hold the other matrix. At (1, 1) 2 and -2 cancel,
    // and that cell stays stored as a waiting zero.
    EXPECT_TRUE(a.add_with(b, false));
    EXPECT_EQ(to_rows(a), (table{{4, 0, 0, 1}, {0, 0, 0, 0}, {4, 0, 5, 0}}));
    EXPECT_TRUE(views_agree(a));
    EXPECT_EQ(a.get_zero_cell_count(), 1u);
    // The waiting zero takes part as an ordinary 0: 0 - (-2) gives the 2 at (1, 1).
    const sparse_matrix_t<double> diff = a.sub_new(b);
    EXPECT_EQ(to_rows(diff), (table{{1, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}}));
    EXPECT_TRUE(views_agree(diff));
    EXPECT_EQ(to_rows(a.add_new(a)), (table{{8, 0, 0, 2}, {0, 0, 0, 0}, {8, 0, 10, 0}}));
    EXPECT_EQ(to_rows(a), (table{{4, 0, 0, 1}, {0, 0, 0, 0}, {4, 0, 5, 0}}));
    // A zero cell that receives a value becomes a normal cell again.
    EXPECT_TRUE(a.add_with(from_rows({{0, 0}, {0, 7}}), false));
    EXPECT_EQ(a.get(1, 1), 7.0);
    EXPECT_EQ(a.get_zero_cell_count(), 0u);
    EXPECT_FALSE(sparse_matrix_t<double>().add_with(sparse_matrix_t<double>(), false));
}

TEST(sparse_matrix_arith, subtracting_a_copy_by_threshold) {
    const table ten = {{1, 2, 3, 4}, {5, 6, 0, 0}, {7, 8, 9, 10}};
    struct threshold_case {
        u64 threshold;
        u64 cells;
        u64 zeros;
    };
    // All ten cells cancel. Threshold 1000 is never reached, so ten zeros wait; threshold 0 keeps
    // none. Threshold 4 fits a sweep at every fourth zero: 10 - 4 - 4 leaves 2 cells, both zero.
    for (const threshold_case& c : {threshold_case{1000, 10, 10}, threshold_case{0, 0, 0}, threshold_case{4, 2, 2}}) {
        log_capture log;
        sparse_matrix_t<double> m = from_rows(ten);
        m.set_zero_count_threshold(c.threshold);
        const sparse_matrix_t<double> copy = m;
        m.add_with(copy, true);
        EXPECT_EQ(m.get_cell_count(), c.cells) << c.threshold;
        EXPECT_EQ(m.get_zero_cell_count(), c.zeros) << c.threshold;
        EXPECT_TRUE(views_agree(m)) << c.threshold;
        EXPECT_TRUE(log.entries().empty());
    }
    sparse_matrix_t<double> self = from_rows(ten);
    // Here the operand is the matrix being changed. Each cell must be doubled exactly once, so 10
    // becomes 20.
    self.add_with(self, false);
    EXPECT_EQ(self.get(2, 3), 20.0);
}

TEST(sparse_matrix_arith, add_with_ignores_tiny_cells_of_the_other) {
    sparse_matrix_t<double> other = from_rows({{1e-10, 0}, {0, 1e-10}});
    // 1e-10 * 1e-10 is 1e-20, which counts as zero, so the sum must not gain a cell at (0, 0).
    other.mul_num(1e-10);
    sparse_matrix_t<double> a = from_rows({{0, 0}, {0, 3}});
    a.add_with(other, false);
    EXPECT_EQ(to_rows(a), (table{{0, 0}, {0, 3}}));
    EXPECT_EQ(a.get_cell_count(), 1u);
}

TEST(sparse_matrix_arith, identity_sums_and_integrality) {
    log_capture log;
    sparse_matrix_t<float> m;
    ASSERT_TRUE(m.create_identity(3));
    EXPECT_EQ(to_rows(m), (table{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(m.get_initial_cell_count(), 3u);
    EXPECT_TRUE(m.check_cell_counters());
    // Size 0 is refused and the earlier identity stays in place, as the count of 3 shows.
    EXPECT_FALSE(m.create_identity(0));
    EXPECT_TRUE(log.contains("Amount of rows (0) or columns (0) is zero."));
    EXPECT_EQ(m.get_cell_count(), 3u);

    EXPECT_TRUE(sparse_matrix_t<double>().are_all_cells_integers());
    // The last two entries are the doubles next to 1 and 2, off by about 2.2e-16, and pass as
    // integers. The neighbours of 3 tested below are off by about 4.4e-16 and do not, so the
    // tolerance lies between these.
    EXPECT_TRUE(from_rows({{3, -2}, {1.0000000000000002, 1.9999999999999998}}).are_all_cells_integers());
    for (double bad : {2.5, 3.0000000000000004, 2.9999999999999996, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(from_rows({{1, bad}}).are_all_cells_integers()) << bad;
    const sparse_matrix_t<double> s = from_rows({{1, 0, -2}, {0, 3, 0}});
    // 1 - 2 + 3 = 2, and the squares give 1 + 4 + 9 = 14.
    EXPECT_EQ(s.sum_items(), 2.0);
    EXPECT_EQ(s.sum_items_sq(), 14.0);
}

TEST(sparse_matrix_arith, texts) {
    const sparse_matrix_t<double> m = from_rows({{1, 0, 0}, {2, 0, 0.25}});
    // The common figure is rows times columns, 2 * 3 = 6, and occupancy is 3 / 6. The empty matrix
    // in the next line has to print 0 there instead of the NaN that 0 / 0 would give.
    EXPECT_STREQ(m.to_string(), "[rows=2; cols=3]; cells=3; {common=6; occupancy=0.5}");
    EXPECT_STREQ(sparse_matrix_t<float>().to_string(), "[rows=0; cols=0]; cells=0; {common=0; occupancy=0}");
    for (bool by_columns : {true, false}) {
        // The leading mark shows that the text is appended to the string. Both ways of reading the
        // row must print the same.
        std::string out = ">";
        m.row_to_string(out, 1, by_columns);
        EXPECT_EQ(out, ">[ 1]        2         0     0.250  ") << by_columns;
    }
    std::string beyond;
    // A row outside the matrix is printed as zeros, one per column, rather than refused.
    m.row_to_string(beyond, 5, false);
    EXPECT_EQ(beyond, "[ 5]        0         0         0  ");
    std::string dump;
    m.storage_column_to_string(dump);
    EXPECT_EQ(dump,
              "\ncolumn 0:  (size=2) \n"
              "       [ 0,  0] = 1 \n"
              "       [ 1,  0] = 2 \n"
              "column 1:  (size=0) \n"
              "column 2:  (size=1) \n"
              "       [ 1,  2] = 0.250 \n"
              "----------> ok \n");
    sparse_matrix_t<double> loaded = m;
    loaded.load_cell(0, 1, 5.0);  // no mesh rebuild: the verdict counts cells only
    std::string after;
    loaded.storage_column_to_string(after);
    EXPECT_NE(after.find("----------> ok \n"), std::string::npos);
    std::string huge;
    // A number too wide for its field is written out in full, not cut. 1e20 is exactly
    // representable as a double, so its digits are certain.
    from_rows({{1e20}}).row_to_string(huge, 0, true);
    EXPECT_EQ(huge, "[ 0] 100000000000000000000  ");
}
