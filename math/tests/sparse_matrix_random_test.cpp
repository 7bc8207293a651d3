// Random sequences of every kind of edit on a sparse matrix, mirrored on a
// plain dense table; after each step both views of the matrix must agree
// and every cell must read as the table says.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "math/sparse_matrix.h"
#include "math/tests/sparse_check.h"

using math_test::views_agree;
using zb::math::is_zero_value;
using zb::c_no_index;
using zb::math::sparse_matrix_t;
using zb::math::sparse_vector_t;
using zb::u64;
using zb::math::vec_t;

namespace {

// The reference table. Its rows stay equally long, and width holds the column count apart from
// them because a table with no rows has no a[0] to ask.
struct dense_model {
    std::vector<std::vector<double>> a;  // a[row][col]

    u64 rows() const { return a.size(); }
    u64 cols() const { return a.empty() ? width : a[0].size(); }
    // Only enlarges: each size becomes the larger of the old and the asked one, so a 3 x 3 table
    // grown to (5, 2) becomes 5 x 3. The old rows are widened before new ones are appended at the
    // same width, which keeps the table rectangular.
    void grow(u64 r, u64 c) {
        const u64 new_cols = std::max(cols(), c);
        width = new_cols;
        for (auto& row : a) row.resize(new_cols, 0.0);
        while (a.size() < r) a.emplace_back(new_cols, 0.0);
    }
    // Turns a value that is_zero_value accepts into exactly 0.0. The test compares cells with
    // ASSERT_EQ, so a tiny remainder kept here would differ from the zero read from the matrix.
    static double clean(double x) { return is_zero_value(x) ? 0.0 : x; }
    u64 width = 0;
};

class random_editor {
public:
    explicit random_editor(unsigned seed) : rng(seed) {}

    // Small halves, so sums cancel exactly now and then.
    double value() { return static_cast<double>(static_cast<int>(rng() % 9) - 4) / 2.0; }
    double nonzero() {
        double v = 0;
        while (v == 0) v = value();
        return v;
    }
    // Gives an index from 0 to n - 1. For n == 0 it returns 0 without a draw, which avoids a
    // modulo by zero but is no usable index, so cases that need an existing cell test for an empty
    // matrix first.
    u64 below(u64 n) { return n == 0 ? 0 : rng() % n; }

    // Makes one random edit on the matrix and the same edit on the table, and leaves comparing the
    // cells to the caller. Kinds 0 to 18 have a label and 19 reaches the default branch. A case
    // that breaks early leaves the table as it was, so the matrix must be unchanged too.
    void step(sparse_matrix_t<double>& m, dense_model& d, std::string& what) {
        const u64 rows = d.rows(), cols = d.cols();
        const int kind = static_cast<int>(rng() % 20);
        what = std::to_string(kind);
        switch (kind) {
            case 0: {  // growing single write
                // Reaches one index beyond the next free one: with 3 rows r runs from 0 to 4, and
                // r = 4 makes the matrix add two rows in one write.
                const u64 r = below(rows + 2), c = below(cols + 2);
                const double v = value();
                m.set(r, c, v);
                d.grow(r + 1, c + 1);
                d.a[r][c] = d.clean(v);
                break;
            }
            case 1: {
                if (rows == 0 || cols == 0) break;
                const u64 r = below(rows), c = below(cols);
                m.delete_cell(r, c);
                d.a[r][c] = 0;
                break;
            }
            case 2: {
                if (rows == 0 || cols == 0) break;
                const u64 r = below(rows), c = below(cols);
                m.delete_cell_now(r, c);
                d.a[r][c] = 0;
                break;
            }
            case 3: {
                sparse_vector_t<double> v;
                v.set_full_size(cols);
                for (u64 c = 0; c < cols; ++c)
                    if (rng() % 3 == 0) v.set_cell(c, nonzero(), false);
                const u64 got = m.add_new_row(v);
                // With no cell drawn the vector is empty; add_new_row must then report c_no_index
                // and add nothing.
                if (v.is_empty()) {
                    EXPECT_EQ(got, c_no_index);
                    break;
                }
                EXPECT_EQ(got, rows);
                d.a.emplace_back(cols, 0.0);
                for (const auto& cell : v.get_cells()) d.a[rows][cell.idx] = cell.value;
                break;
            }
            case 4: {
                sparse_vector_t<double> v;
                // Two rows longer than the matrix, so that a new column can also force new rows.
                v.set_full_size(rows + 2);
                for (u64 r = 0; r < rows + 2; ++r)
                    if (rng() % 3 == 0) v.set_cell(r, nonzero(), false);
                const u64 got = m.add_new_column(v);
                if (v.is_empty()) {
                    EXPECT_EQ(got, c_no_index);
                    break;
                }
                EXPECT_EQ(got, cols);
                // Rows grow only as far as the last stored cell, not to the full size of v: with 3
                // rows and a last cell at index 3 the result has 4 rows. The cells were set in
                // rising order, so back() has the largest index.
                d.grow(std::max(rows, v.get_cells().back().idx + 1), cols + 1);
                for (const auto& cell : v.get_cells()) d.a[cell.idx][cols] = cell.value;
                break;
            }
            case 5: {
                if (rows == 0) break;
                const u64 r = below(rows);
                EXPECT_TRUE(m.clear_row(r));
                std::fill(d.a[r].begin(), d.a[r].end(), 0.0);
                break;
            }
            case 6: {
                if (cols == 0) break;
                const u64 c = below(cols);
                EXPECT_TRUE(m.clear_column(c));
                for (auto& row : d.a) row[c] = 0;
                break;
            }
            case 7: {
                if (rows < 2) break;
                const u64 r = below(rows);
                EXPECT_TRUE(m.delete_row(r));
                d.a.erase(d.a.begin() + static_cast<std::ptrdiff_t>(r));
                break;
            }
            case 8: {
                if (cols < 2) break;
                const u64 c = below(cols);
                EXPECT_TRUE(m.delete_column(c));
                for (auto& row : d.a) row.erase(row.begin() + static_cast<std::ptrdiff_t>(c));
                // grow only raises width, so a removed column has to be taken off here.
                d.width = cols - 1;
                break;
            }
            case 9: {
                if (rows == 0) break;
                const u64 a = below(rows), b = below(rows);
                EXPECT_TRUE(m.swap_rows(a, b));
                std::swap(d.a[a], d.a[b]);
                break;
            }
            case 10: {
                if (cols == 0) break;
                const u64 a = below(cols), b = below(cols);
                EXPECT_TRUE(m.swap_cols(a, b));
                for (auto& row : d.a) std::swap(row[a], row[b]);
                break;
            }
            case 11: {
                if (cols == 0) break;
                const u64 c = below(cols);
                vec_t<double> v;
                for (u64 r = 0; r < rows; ++r) v.expand(1, rng() % 2 ? value() : 0.0);
                EXPECT_TRUE(m.set_column_data(c, v));
                // Zeros in v overwrite old values here, unlike the set operation of cases 14 and
                // 15, which skips them.
                for (u64 r = 0; r < rows; ++r) d.a[r][c] = v.get(r);
                break;
            }
            case 12: {
                if (rows == 0) break;
                const u64 r = below(rows);
                const double f = value();
                m.mul_row_by_value(r, f);
                for (double& x : d.a[r]) x = d.clean(f * x);
                break;
            }
            case 13: {
                if (cols == 0) break;
                const u64 c = below(cols);
                const double f = value();
                m.mul_col_by_value(c, f);
                for (auto& row : d.a) row[c] = d.clean(f * row[c]);
                break;
            }
            case 14:
            case 15: {  // add / sub / set / mul / div values on a row or a column
                if (rows == 0 || cols == 0) break;
                const bool on_row = kind == 14;
                const u64 line = on_row ? below(rows) : below(cols);
                // The vector may be shorter than the line: with 4 columns n is 1 to 4, and cells
                // from n on must stay unchanged.
                const u64 n = 1 + below(on_row ? cols : rows);
                const int op = static_cast<int>(rng() % 5);
                vec_t<double> v;
                // Op 4 divides, so its vector must hold no zero.
                for (u64 i = 0; i < n; ++i) v.expand(1, op == 4 ? nonzero() : value());
                const auto cell = [&](u64 i) -> double& { return on_row ? d.a[line][i] : d.a[i][line]; };
                bool ok = false;
                if (on_row) {
                    ok = op == 0   ? m.set_values_row(line, v)
                         : op == 1 ? m.add_values_row(line, v)
                         : op == 2 ? m.sub_values_row(line, v)
                         : op == 3 ? m.mul_values_row(line, v)
                                   : m.div_values_row(line, v);
                } else {
                    ok = op == 0   ? m.set_values_col(line, v)
                         : op == 1 ? m.add_values_col(line, v)
                         : op == 2 ? m.sub_values_col(line, v)
                         : op == 3 ? m.mul_values_col(line, v)
                                   : m.div_values_col(line, v);
                }
                EXPECT_TRUE(ok);
                for (u64 i = 0; i < n; ++i) {
                    double& x = cell(i);
                    const double y = v.get(i);
                    // Setting skips zeros: a line {1, 2} set with {0, 5} becomes {1, 5}.
                    if (op == 0 && y != 0) x = y;
                    if (op == 1) x = d.clean(x + y);
                    if (op == 2) x = d.clean(x - y);
                    if (op == 3) x = d.clean(y * x);
                    if (op == 4) x = d.clean(x / y);
                }
                what += " op " + std::to_string(op);
                break;
            }
            case 16: {
                sparse_matrix_t<double> other;
                const u64 r = 1 + below(rows + 2), c = 1 + below(cols + 2);
                other.init(0, r, c);
                // Cells may be hit twice or written with zero, so the table below is fed from
                // other.get rather than from the draws. A 1 x 1 matrix gets no writes, as 1 / 2 is
                // 0.
                for (u64 k = 0; k < r * c / 2; ++k) other.set(below(r), below(c), value());
                const bool subtract = rng() % 2 == 1;
                m.add_with(other, subtract);
                d.grow(r, c);
                for (u64 i = 0; i < r; ++i)
                    for (u64 j = 0; j < c; ++j) {
                        const double y = other.get(i, j);
                        d.a[i][j] = d.clean(subtract ? d.a[i][j] - y : d.a[i][j] + y);
                    }
                break;
            }
            case 17:
                // No change to the table: dropping stored zeros must not alter what a cell reads.
                m.delete_zero_cells();
                break;
            case 18:
                // Thresholds from 0 to 4 are far below the default of 1000, so immediate removal
                // and sweeps can both happen within a run.
                m.set_zero_count_threshold(rng() % 3 == 0 ? 0 : rng() % 5);
                break;
            default: {
                if (rows == 0 || cols == 0) break;
                const u64 r = below(rows), c = below(cols);
                const double v = value();
                m.set_cell_value(r, c, v, false);
                d.a[r][c] = d.clean(v);
                break;
            }
        }
    }

private:
    std::mt19937 rng;
};

}  // namespace

// Runs 40 seeds of 150 edits each, 6000 in all, with a fresh matrix and table per seed. ASSERT
// stops at the first difference, and the message gives seed, step and kind, so the failing edit
// can be found by running that seed again.
TEST(sparse_matrix_random, every_edit_keeps_both_views_in_step_with_a_dense_reference) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        random_editor editor(seed);
        sparse_matrix_t<double> m;
        dense_model d;
        m.init(0, 3, 3);
        d.grow(3, 3);
        std::string what;
        for (int step = 0; step < 150; ++step) {
            editor.step(m, d, what);
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " kind " + what;
            ASSERT_TRUE(views_agree(m)) << where;
            ASSERT_EQ(m.get_rows(), d.rows()) << where;
            ASSERT_EQ(m.get_cols(), d.cols()) << where;
            // Exact equality holds only while the table rounds the same way as the matrix, so a
            // formula in step must not be rearranged.
            for (u64 r = 0; r < d.rows(); ++r)
                for (u64 c = 0; c < d.cols(); ++c) ASSERT_EQ(m.get(r, c), d.a[r][c]) << where << " at " << r << "," << c;
            // The products see the same matrix.
            if (m.get_cell_count() > 0 && d.rows() > 0 && d.cols() > 0) {
                vec_t<double> x(d.cols(), 1.0), y;
                // Weights 1, 2, 3 and so on differ per column, so a value in the wrong column
                // changes the sum: {1, 0, 2} gives 1 * 1 + 2 * 3 = 7.
                for (u64 c = 0; c < d.cols(); ++c) x.set(c, static_cast<double>(c + 1));
                ASSERT_TRUE(m.mult(y, x)) << where;
                for (u64 r = 0; r < d.rows(); ++r) {
                    double s = 0;
                    for (u64 c = 0; c < d.cols(); ++c) s += d.a[r][c] * x.get(c);
                    ASSERT_EQ(y.get(r), s) << where;
                }
            }
        }
    }
}
