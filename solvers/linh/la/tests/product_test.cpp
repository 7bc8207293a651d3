// Products and every PRICE form of the sparse matrix against dense products.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/la/tests/matrix_reference.h"

namespace linh {
namespace {

using testing::at;
using testing::Dense;
using testing::fromDense;
using testing::listed;
using testing::randomMatrix;
using testing::toDense;

// Besides switching off a density limit, the pair -kInf and kInf in a PriceCase selects plain
// priceByRow in the parameterised test.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Advances the caller's generator, so adding or reordering calls changes the data drawn after them
// in the same test.
std::vector<double> randomVector(std::mt19937& rng, int n) {
    std::uniform_real_distribution<double> unit(-2, 2);
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = unit(rng);
    return x;
}

// Dense A x or A^T x in long double.
std::vector<double> denseProduct(const Dense& a, int num_col, const std::vector<double>& x, bool transpose) {
    // The row count comes from the matrix, but the column count is passed in, since a matrix with
    // no rows could not supply it.
    const int num_row = static_cast<int>(a.size());
    std::vector<double> y(static_cast<size_t>(transpose ? num_col : num_row));
    for (int i = 0; i < num_row; i++) {
        for (int j = 0; j < num_col; j++) {
            // The multiplier is indexed by row for the transposed product and by column otherwise;
            // the result below uses the opposite index.
            const long double term = static_cast<long double>(at(a, i, j)) * x[static_cast<size_t>(transpose ? i : j)];
            y[static_cast<size_t>(transpose ? j : i)] =
                static_cast<double>(static_cast<long double>(y[static_cast<size_t>(transpose ? j : i)]) + term);
        }
    }
    return y;
}

// The size check also proves that a product resized its output. A failed ASSERT leaves only this
// helper, so the calling test carries on.
void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); k++) EXPECT_NEAR(actual[k], expected[k], 1e-12) << k;
}

TEST(linh_product, dense_products_agree_with_the_dense_matrix_in_every_format) {
    std::mt19937 rng(41);
    const HgSparseMatrix colwise = randomMatrix(rng, 13, 17, 0.3);
    const Dense dense = toDense(colwise);
    const std::vector<double> x = randomVector(rng, 17);
    const std::vector<double> z = randomVector(rng, 13);
    HgSparseMatrix rowwise = colwise;
    rowwise.ensureRowwise();
    HgSparseMatrix partitioned;
    std::vector<int8_t> flags(17, 0);  // products use whole rows whatever the partition
    partitioned.createRowwisePartitioned(colwise, flags.data());
    // The three storage forms hold the same matrix, so one dense reference serves them all.
    for (const HgSparseMatrix* m : std::vector<const HgSparseMatrix*>{&colwise, &rowwise, &partitioned}) {
        // Starts empty and is reused by the four products, whose lengths alternate between 13 and
        // 17. A product that added to old contents or kept the old size would fail.
        std::vector<double> result;
        m->product(result, x);
        expectNear(result, denseProduct(dense, 17, x, false));
        m->productQuad(result, x);
        expectNear(result, denseProduct(dense, 17, x, false));
        m->productTranspose(result, z);
        expectNear(result, denseProduct(dense, 17, z, true));
        m->productTransposeQuad(result, z);
        expectNear(result, denseProduct(dense, 17, z, true));

        // A nonzero start shows that the product is added to y, not assigned: the result must be 1
        // - 2 (A x).
        std::vector<double> y(13, 1.0);
        m->alphaProductPlusY(-2.0, x, y);
        std::vector<double> expected = denseProduct(dense, 17, x, false);
        for (double& v : expected) v = 1.0 - 2.0 * v;
        expectNear(y, expected);
        std::vector<double> yt(17, 0.5);
        // The last argument selects the transpose, so z has one entry per row and yt one per
        // column.
        m->alphaProductPlusY(3.0, z, yt, true);
        expected = denseProduct(dense, 17, z, true);
        for (double& v : expected) v = 0.5 + 3.0 * v;
        expectNear(yt, expected);
    }
}

// Where double arithmetic loses a small term between large ones, the double-double forms keep it.
TEST(linh_product, double_double_products_keep_what_double_loses) {
    // Doubles near 1e16 are 2 apart, so 1e16 + 1 rounds back to 1e16 and adding -1e16 leaves 0.
    // The exact sum is 1.
    const HgSparseMatrix column = fromDense({{1e16}, {1}, {-1e16}}, 1);
    HgSparseMatrix row = column;
    row.ensureRowwise();  // a 3 x 1 matrix stored by rows
    const std::vector<double> ones(3, 1.0);
    std::vector<double> result;
    column.productTranspose(result, ones);
    EXPECT_EQ(result[0], 0.0);
    column.productTransposeQuad(result, ones);
    EXPECT_EQ(result[0], 1.0);
    row.productTransposeQuad(result, ones);  // scattered into a double-double work vector
    EXPECT_EQ(result[0], 1.0);

    // The same three numbers laid out as one row make the untransposed product perform the
    // cancelling sum.
    HgSparseMatrix wide = fromDense({{1e16, 1, -1e16}}, 3);
    wide.productQuad(result, ones);
    EXPECT_EQ(result[0], 1.0);
    wide.ensureRowwise();
    wide.productQuad(result, ones);
    EXPECT_EQ(result[0], 1.0);
    wide.product(result, ones);
    EXPECT_EQ(result[0], 0.0);

    const HgVectorBase<double> x = listed(3, {{0, 1.0}, {1, 1.0}, {2, 1.0}});
    HgVectorBase<double> price;
    price.setup(1);
    // The PRICE forms meet the same sum; here the quad flag decides whether the column's value
    // survives.
    column.priceByColumn(true, price, x);
    ASSERT_EQ(price.count, 1);
    EXPECT_EQ(price.array[0], 1.0);
    // The vector is reused, so the entry and count from the quad run must be removed first.
    price.clear();
    column.priceByColumn(false, price, x);
    // In plain double the sum is exactly 0, so the column is not listed at all.
    EXPECT_EQ(price.count, 0);
    HgVectorBase<double> row_price;
    row_price.setup(1);
    row.priceByRow(true, row_price, x);
    ASSERT_EQ(row_price.count, 1);
    EXPECT_EQ(row_price.array[0], 1.0);
}

// A PRICE result: each column listed once, listed exactly where the value is kept, unlisted values zero, and
// the values those of the dense product over the columns in the partition.
void expectPriceResult(const HgVectorBase<double>& result, const std::vector<double>& expected) {
    std::set<int> listed;
    for (int k = 0; k < result.count; k++) {
        const int j = result.index[static_cast<size_t>(k)];
        // insert reports false in second when j was already in the set, which is how a repeated
        // index is caught.
        EXPECT_TRUE(listed.insert(j).second) << "column " << j << " listed twice";
        EXPECT_GE(std::fabs(result.array[static_cast<size_t>(j)]), 1e-14) << j;
    }
    for (size_t j = 0; j < expected.size(); j++) {
        if (!listed.count(static_cast<int>(j))) {
            // Compared exactly, so a leftover cancellation marker such as 1e-50 in an unlisted
            // slot fails here, though the tolerance below would accept it.
            EXPECT_EQ(result.array[j], 0.0) << j;
        }
        // Runs for unlisted columns too, so a column wrongly left out is caught when its expected
        // value exceeds the tolerance.
        EXPECT_NEAR(result.array[j], expected[j], 1e-12) << j;
    }
}

// by_column takes precedence when the form is chosen. The densities reach only
// priceByRowWithSwitch, so the column cases can leave them at 0.
struct PriceCase {
    const char* name;
    bool by_column;
    bool quad;
    bool partitioned;
    double expected_density;
    double switch_density;
};

class linh_price : public ::testing::TestWithParam<PriceCase> {};

TEST_P(linh_price, forms_the_row_of_the_dense_product) {
    const PriceCase& c = GetParam();
    std::mt19937 rng(77);
    const int num_row = 30;
    const int num_col = 45;
    for (const double density : {0.03, 0.15, 0.5}) {
        const HgSparseMatrix colwise = randomMatrix(rng, num_row, num_col, density);
        const Dense dense = toDense(colwise);
        // A flag of 1 keeps a column in the priced part. The partitioned cases clear columns 0, 3,
        // 6 and so on, 15 of the 45.
        std::vector<int8_t> nonbasic(static_cast<size_t>(num_col), 1);
        if (c.partitioned)
            for (size_t j = 0; j < nonbasic.size(); j += 3) nonbasic[j] = 0;
        HgSparseMatrix rowwise;
        if (c.partitioned) {
            rowwise.createRowwisePartitioned(colwise, nonbasic.data());
        } else {
            rowwise.createRowwise(colwise);
        }
        // Ranges from a single row to all 30, so that sparse and full row vectors both meet the
        // three matrix densities.
        for (const int listed_rows : {1, 4, 12, 30}) {
            // A row vector listing some rows, one of them with a zero multiplier.
            HgVectorBase<double> row_vector;
            row_vector.setup(num_row);
            std::vector<double> y(static_cast<size_t>(num_row), 0.0);
            std::uniform_real_distribution<double> unit(-2, 2);
            for (int k = 0; k < listed_rows; k++) {
                // 7 and 30 share no factor, so the rows are distinct and out of order: 0, 7, 14,
                // 21, 28, 5 and so on. With 30 listed, each row appears once.
                const int r = (k * 7) % num_row;
                // The third listed row, row 14, stays in the index list with value 0, so PRICE
                // must cope with a listed zero. The run with one row does not reach it.
                const double v = k == 2 ? 0.0 : unit(rng);
                row_vector.array[static_cast<size_t>(r)] = v;
                row_vector.index[static_cast<size_t>(row_vector.count++)] = r;
                y[static_cast<size_t>(r)] = v;
            }
            // The reference covers all columns, so those outside the partition are zeroed next;
            // the row-wise forms must leave them untouched and unlisted.
            std::vector<double> expected = denseProduct(dense, num_col, y, true);
            for (size_t j = 0; j < expected.size(); j++)
                if (!nonbasic[j]) expected[j] = 0;
            HgVectorBase<double> result;
            result.setup(num_col);
            if (c.by_column) {
                // Uses the column-wise matrix without flags, so whole columns are priced. That
                // matches the reference because the column cases are not partitioned.
                colwise.priceByColumn(c.quad, result, row_vector);
            } else if (c.expected_density == -kInf && c.switch_density == kInf) {
                rowwise.priceByRow(c.quad, result, row_vector);
            } else {
                // The 0 is the position in the row vector's index list to start from, here the
                // beginning.
                rowwise.priceByRowWithSwitch(c.quad, result, row_vector, c.expected_density, 0, c.switch_density);
            }
            expectPriceResult(result, expected);
        }
    }
}

// The final lambda turns the name field into part of the test name, so names must be unique and
// made of letters, digits and underscores. Any row case with a pair other than -kInf and kInf runs
// the switching form.
INSTANTIATE_TEST_SUITE_P(linh_product, linh_price,
                         ::testing::Values(PriceCase{"by_column", true, false, false, 0, 0},
                                           PriceCase{"by_column_quad", true, true, false, 0, 0},
                                           PriceCase{"by_row", false, false, false, -kInf, kInf},
                                           PriceCase{"by_row_quad", false, true, false, -kInf, kInf},
                                           PriceCase{"by_row_partitioned", false, false, true, -kInf, kInf},
                                           PriceCase{"by_row_partitioned_quad", false, true, true, -kInf, kInf},
                                           PriceCase{"switch_at_low_density", false, false, true, 0.0, 0.05},
                                           PriceCase{"switch_at_low_density_quad", false, true, true, 0.0, 0.05},
                                           PriceCase{"dense_from_the_start", false, false, true, 0.2, kInf},
                                           PriceCase{"dense_from_the_start_quad", false, true, false, 0.2, kInf}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_product, price_continues_densely_from_a_given_position) {
    std::mt19937 rng(5);
    const HgSparseMatrix colwise = randomMatrix(rng, 10, 12, 0.4);
    HgSparseMatrix rowwise = colwise;
    rowwise.ensureRowwise();
    // Positions count along this list and are not row numbers: position 2 is row 6, the third
    // pair.
    const HgVectorBase<double> row_vector = listed(10, {{1, -2.5}, {4, 0.5}, {6, 2.5}, {9, 5.5}});
    // From position 2 only rows 6 and 9 count.
    std::vector<double> y(10, 0.0);
    y[6] = 2.5;
    y[9] = 5.5;
    const std::vector<double> expected = denseProduct(toDense(colwise), 12, y, true);
    for (const bool quad : {false, true}) {
        HgVectorBase<double> result;
        result.setup(12);
        // The result starts empty, so rows 1 and 4 contribute nothing. A caller resuming a PRICE
        // midway must already have their share in the result.
        rowwise.priceByRowWithSwitch(quad, result, row_vector, 0.0, 2, kInf);
        expectPriceResult(result, expected);
    }
    // This form returns no index list. It gets a zeroed vector of full length, and the values are
    // compared with a tolerance because a cancelled slot may hold a tiny marker instead of 0.
    std::vector<double> dense_result(12, 0.0);
    rowwise.priceByRowDenseResult(dense_result, row_vector, 2);
    for (size_t j = 0; j < 12; j++) EXPECT_NEAR(dense_result[j], expected[j], 1e-12);
}

TEST(linh_product, cancelled_entries_are_dropped_and_never_listed) {
    // Column 0 cancels exactly between the two rows; column 1 does not.
    HgSparseMatrix m = fromDense({{1, 2}, {-1, 0}}, 2);
    m.ensureRowwise();
    const HgVectorBase<double> row_vector = listed(2, {{0, 1.0}, {1, 1.0}});
    for (const bool quad : {false, true}) {
        HgVectorBase<double> result;
        result.setup(2);
        m.priceByRow(quad, result, row_vector);
        ASSERT_EQ(result.count, 1);
        EXPECT_EQ(result.index[0], 1);
        // The sparse form clears the cancelled slot to a true zero as well as leaving it out of
        // the list; the dense form below keeps the marker.
        EXPECT_EQ(result.array[0], 0.0);
        EXPECT_EQ(result.array[1], 2.0);
    }
    std::vector<double> dense(2, 0.0);
    m.priceByRowDenseResult(dense, row_vector, 0);
    EXPECT_EQ(dense[0], 1e-50);  // the marker of a cancelled entry
    std::vector<HgCDouble> quad_dense(2);
    m.priceByRowDenseResult(quad_dense, row_vector, 0);
    // For double-double values the marker is looked for in the high part.
    EXPECT_EQ(quad_dense[0].hi, 1e-50);
    EXPECT_EQ(quad_dense[1].value(), 2.0);
}

TEST(linh_product, price_by_column_drops_magnitudes_up_to_the_tolerance) {
    // With a single row and multiplier 1, the prices are the entries themselves. Exactly 1e-14 is
    // dropped, slightly more is kept, and -1e-14 shows that the magnitude is what counts.
    const HgSparseMatrix m = fromDense({{1e-14, 1.0000001e-14, -1e-14}}, 3);
    const HgVectorBase<double> row_vector = listed(1, {{0, 1.0}});
    HgVectorBase<double> result;
    result.setup(3);
    m.priceByColumn(false, result, row_vector);
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(result.index[0], 1);
    EXPECT_EQ(result.array[0], 0.0);
}

// The flagged form lists, in increasing order, exactly the flagged columns
// the full PRICE lists, with the same values, and leaves the others zero: a
// dropped column among the flagged ones and unflagged columns at both ends.
TEST(linh_product, price_by_column_over_flagged_columns_matches_the_full_price_there) {
    std::mt19937 rng(29);
    // Held in dense form so that column 5 can be overwritten before the sparse matrix is built
    // from it.
    Dense dense = toDense(randomMatrix(rng, 11, 16, 0.35));
    // Column 5 cancels to zero under an all-ones row vector.
    for (std::vector<double>& row : dense) row[5] = 0;
    dense[0][5] = 1;
    dense[1][5] = -1;
    const HgSparseMatrix m = fromDense(dense, 16);
    HgVectorBase<double> row_vector;
    row_vector.setup(11);
    for (int i = 0; i < 11; i++) {
        // With all multipliers 1 each price is the sum of a column, which makes column 5 equal 1 -
        // 1 = 0.
        row_vector.array[static_cast<size_t>(i)] = 1;
        row_vector.index[static_cast<size_t>(i)] = i;
    }
    row_vector.count = 11;
    // Flags columns 1, 2, 4, 5, 8, 9, 10, 12 and 14. Column 5 is flagged yet dropped, while
    // columns 0 and 15 are unflagged.
    const std::vector<int8_t> flag = {0, 1, 1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0};
    for (const bool quad : {false, true}) {
        HgVectorBase<double> full;
        full.setup(16);
        m.priceByColumn(quad, full, row_vector);
        HgVectorBase<double> flagged;
        flagged.setup(16);
        m.priceByColumn(quad, flagged, row_vector, flag.data());
        // Filtering the full list keeps its order, so the comparison below checks the order of the
        // flagged list as well as its members.
        std::vector<int> expected;
        for (int k = 0; k < full.count; k++) {
            const int j = full.index[static_cast<size_t>(k)];
            if (flag[static_cast<size_t>(j)]) expected.push_back(j);
        }
        // The index vector can be longer than the list, so only its first count entries are
        // compared.
        ASSERT_EQ(std::vector<int>(flagged.index.begin(), flagged.index.begin() + flagged.count), expected) << quad;
        for (int j = 0; j < 16; j++) {
            const size_t c = static_cast<size_t>(j);
            // Exact equality is intended: flags may choose which columns are computed, but must
            // not alter their values.
            EXPECT_EQ(flagged.array[c], flag[c] ? full.array[c] : 0.0) << quad << " column " << j;
        }
        // Pins column 5 to zero on its own; the comparison above would also pass if both forms
        // kept the same residue.
        EXPECT_EQ(flagged.array[5], 0.0);
    }
}

TEST(linh_product, sparse_transposed_product_in_double_double) {
    std::mt19937 rng(13);
    const HgSparseMatrix colwise = randomMatrix(rng, 9, 14, 0.25);
    HgVectorBase<double> column;
    column.setup(9);
    std::vector<double> x = randomVector(rng, 9);
    // Puts a zero multiplier among the rows.
    x[3] = 0;
    // Only the array is filled, not the index list or count, so this product is expected to take
    // its multipliers from the array by row.
    for (size_t i = 0; i < 9; i++) column.array[i] = x[i];
    const std::vector<double> expected = denseProduct(toDense(colwise), 14, x, true);
    HgSparseMatrix rowwise = colwise;
    rowwise.ensureRowwise();
    for (const HgSparseMatrix* m : std::vector<const HgSparseMatrix*>{&colwise, &rowwise}) {
        std::vector<double> values;
        std::vector<int> indices;
        m->productTransposeQuad(values, indices, column, m == &rowwise ? -1 : -2);
        // values and indices run in parallel: values[k] belongs to column indices[k], unlike a
        // PRICE result, whose array is addressed by column.
        ASSERT_EQ(values.size(), indices.size());
        std::vector<double> dense(14, 0.0);
        for (size_t k = 0; k < indices.size(); k++) {
            // Increasing column order is required only of the column-wise matrix; the row-wise
            // result may come in another order.
            if (m == &colwise && k > 0) {
                EXPECT_LT(indices[k - 1], indices[k]);
            }
            // Scattering into a zeroed vector makes an omitted column read as 0, so the check
            // below also covers columns that were left out.
            dense[static_cast<size_t>(indices[k])] = values[k];
        }
        for (size_t j = 0; j < 14; j++) {
            EXPECT_NEAR(dense[j], expected[j], 1e-12);
            if (std::fabs(expected[j]) > 1e-12) {
                EXPECT_NE(dense[j], 0.0) << j;
            }
        }
    }
}

TEST(linh_product, column_operations_treat_row_variables_as_unit_columns) {
    const HgSparseMatrix m = fromDense({{2, 0}, {0, 3}, {4, 5}, {0, 0}}, 2);
    const std::vector<double> x = {1, 10, 100, 1000};
    // Column 0 is (2, 0, 4, 0), giving 2 * 1 + 4 * 100 = 402. Column 1 gives 3 * 10 + 5 * 100 =
    // 530.
    EXPECT_EQ(m.computeDot(x, 0), 402.0);
    EXPECT_EQ(m.computeDot(x, 1), 530.0);
    // Variables from num_col = 2 upward are row variables: 2 + 3 is row 3, so the dot product is
    // simply x[3].
    EXPECT_EQ(m.computeDot(x, 2 + 3), 1000.0);

    HgVectorBase<double> work;
    work.setup(4);
    // Adds half of column 0, leaving 1 in slot 0 and 2 in slot 2, both listed.
    m.collectAj(work, 0, 0.5);
    EXPECT_EQ(work.count, 2);
    // The marker keeps the slot nonzero, so a later addition can tell that the row is already
    // listed.
    m.collectAj(work, 2 + 2, -2.0);  // row 2's slot holds 2: it cancels to the marker
    EXPECT_EQ(work.array[2], 1e-50);
    EXPECT_EQ(work.count, 2);
    m.collectAj(work, 2 + 2, 1.0);  // listed already: not listed again
    EXPECT_EQ(work.count, 2);
    // 1e-50 is far below the rounding of 1.0, so the marker leaves no trace once a real value is
    // added.
    EXPECT_EQ(work.array[2], 1.0 + 1e-50);
    // Row 3 was still zero, so it is appended to the list as the third entry.
    m.collectAj(work, 2 + 3, 7.0);
    EXPECT_EQ(work.count, 3);
    EXPECT_EQ(work.index[2], 3);
}

}  // namespace
}  // namespace linh
