/*
 * Checks the quadratic part of a model, a symmetric matrix stored by columns as its lower
 * triangle, and the model that joins it to the linear costs. A helper turns dense columns into
 * start, index and value lists; tests then run products, column deletion, scaling checks, resizing
 * and completion on them. Several tests compare the raw lists, so the order of entries matters as
 * well as the numbers. The last test combines the quadratic terms with costs and offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "solvers/linh/lp/HgHessian.h"

namespace linh {
namespace {

// Normal-form lower triangle of a dense symmetric matrix given by columns.
HgHessian lowerTriangleByColumns(const std::vector<std::vector<double>>& dense) {
    HgHessian hessian;
    hessian.dim_ = static_cast<int>(dense.size());
    // A new Hessian already holds one start of 0. Keeping it would shift each column's start by
    // one place.
    hessian.start_.clear();
    for (size_t col = 0; col < dense.size(); col++) {
        hessian.start_.push_back(static_cast<int>(hessian.index_.size()));
        for (size_t row = col; row < dense.size(); row++) {
            // Zeros off the diagonal are dropped, but the diagonal entry is stored even when zero,
            // so each column begins with its diagonal. Columns {2, 1} and {1, 4} give starts {0,
            // 2, 3}, rows {0, 1, 1} and values {2, 1, 4}.
            if (row != col && dense[col][row] == 0.0) continue;
            hessian.index_.push_back(static_cast<int>(row));
            hessian.value_.push_back(dense[col][row]);
        }
    }
    // The closing start is the entry count and marks the end of the last column.
    hessian.start_.push_back(static_cast<int>(hessian.index_.size()));
    return hessian;
}

TEST(linh_hessian, cleared_hessian_is_empty_and_leaves_products_alone) {
    HgHessian hessian;
    EXPECT_EQ(hessian.numNz(), 0);
    EXPECT_EQ(hessian.start_, std::vector<int>{0});
    EXPECT_TRUE(hessian.empty());
    EXPECT_EQ(hessian.objectiveValue({}), 0.0);
    std::vector<double> y{7.0, 8.0};
    // An empty Hessian does not even clear or resize the output, so a caller sees whatever the
    // vector held before.
    hessian.product({1.0, 1.0}, y);
    EXPECT_EQ(y, (std::vector<double>{7.0, 8.0}));
}

// The stored 1 acts at (1, 0) and at (0, 1): the product with (1, 1) is (2 + 1, 1 + 4) = (3, 5).
// The objective is half of x'Qx, (3 + 5) / 2 = 4, and the scaled form gives 1 + 2*3 = 7 and 1 +
// 2*5 = 11.
TEST(linh_hessian, triangle_counts_off_diagonal_entries_twice) {
    const HgHessian hessian = lowerTriangleByColumns({{2.0, 1.0}, {1.0, 4.0}});
    std::vector<double> y;
    hessian.product({1.0, 1.0}, y);
    EXPECT_EQ(y, (std::vector<double>{3.0, 5.0}));
    EXPECT_EQ(hessian.objectiveValue({1.0, 1.0}), 4.0);
    EXPECT_EQ(hessian.objectiveCDoubleValue({1.0, 1.0}).value(), 4.0);
    std::vector<double> z{1.0, 1.0};
    hessian.alphaProductPlusY(2.0, {1.0, 1.0}, z);
    EXPECT_EQ(z, (std::vector<double>{7.0, 11.0}));
    EXPECT_FALSE(hessian.isDiagonal());
    EXPECT_EQ(hessian.diag(1), 4.0);

    HgHessian square = hessian;
    square.format_ = HgHessianFormat::kSquare;
    EXPECT_TRUE(square == hessian) << "the format is not compared";
    // Read as a square matrix, the same three entries lack the upper 1, so the first component
    // falls from 3 to 2.
    square.product({1.0, 1.0}, y);
    EXPECT_EQ(y, (std::vector<double>{2.0, 5.0})) << "a square Hessian is stored whole: no mirrored update";
}

// The columns to delete and the exact lists that must remain.
struct delete_case {
    const char* name;
    std::vector<int> set;
    int dim;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
};

// Deleting a column also removes its row from the columns kept. Without index 1, the entries 1, 3
// and 6 stay and old row 2 becomes row 1, so the rows read {0, 1, 1}.
TEST(linh_hessian, deleting_columns_renumbers_rows_and_drops_their_entries) {
    // Column 0: (0, 1) (1, 2) (2, 3); column 1: (1, 4) (2, 5); column 2: (2, 6).
    const std::vector<delete_case> cases = {
        {"middle", {1}, 2, {0, 2, 3}, {0, 1, 0 + 1}, {1, 3, 6}},
        {"first", {0}, 2, {0, 2, 3}, {0, 1, 1}, {4, 5, 6}},
        {"last two", {1, 2}, 1, {0, 1}, {0}, {1}},
        {"all", {0, 1, 2}, 0, {0}, {}, {}},
    };
    for (const auto& c : cases) {
        HgHessian hessian = lowerTriangleByColumns({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
        HgIndexCollection collection;
        // The last argument is the dimension the set refers to. A failed creation ends the test
        // here, before the collection is used for deleting.
        ASSERT_EQ(create(collection, static_cast<int>(c.set.size()), c.set.data(), 3), 0);
        hessian.deleteCols(collection);
        EXPECT_EQ(hessian.dim_, c.dim) << c.name;
        EXPECT_EQ(hessian.start_, c.start) << c.name;
        EXPECT_EQ(hessian.index_, c.index) << c.name;
        EXPECT_EQ(hessian.value_, c.value) << c.name;
    }
}

TEST(linh_hessian, deleting_every_nonzero_column_clears_and_masks_and_intervals_agree) {
    HgHessian hessian = lowerTriangleByColumns({{0, 0}, {0, 5}});
    HgIndexCollection interval;
    // The interval covers just column 1. Column 0 remains with a stored zero and no nonzero, and
    // the whole Hessian is then cleared to dimension 0.
    ASSERT_EQ(create(interval, 1, 1, 2), 0);
    hessian.deleteCols(interval);
    EXPECT_EQ(hessian.dim_, 0) << "only an explicit zero was left";
    EXPECT_EQ(hessian.start_, std::vector<int>{0});

    HgHessian masked = lowerTriangleByColumns({{1, 2, 3}, {2, 4, 5}, {3, 5, 6}});
    // A 1 marks a column for deletion, so this mask must give the same lists as the set {1} in the
    // test above.
    const int mask[] = {0, 1, 0};
    HgIndexCollection collection;
    ASSERT_EQ(create(collection, mask, 3), 0);
    masked.deleteCols(collection);
    EXPECT_EQ(masked.dim_, 2);
    EXPECT_EQ(masked.index_, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(masked.value_, (std::vector<double>{1, 3, 6}));
}

// The first argument is an exponent of two applied to the stored values 1 and 4, and both limits
// are exclusive. With nothing stored there is nothing to violate, so even 100 passes.
TEST(linh_hessian, scale_ok_bounds_are_strict) {
    const HgHessian hessian = lowerTriangleByColumns({{1.0, 0.0}, {0.0, 4.0}});
    EXPECT_TRUE(hessian.scaleOk(0, 0.5, 8.0));
    EXPECT_FALSE(hessian.scaleOk(1, 0.5, 8.0)) << "4 * 2 equals the large value";
    EXPECT_FALSE(hessian.scaleOk(-1, 0.5, 8.0)) << "1 / 2 equals the small value";
    EXPECT_TRUE(HgHessian().scaleOk(100, 0.5, 8.0));
}

TEST(linh_hessian, exact_resize_fits_lists_to_the_entry_count) {
    HgHessian hessian = lowerTriangleByColumns({{2.0, 1.0}, {1.0, 4.0}});
    hessian.index_.push_back(9);
    hessian.value_.push_back(9.0);
    // The last start, 3, decides the length, so the extra fourth entry is cut from both lists.
    hessian.exactResize();
    EXPECT_EQ(hessian.index_.size(), 3u);
    EXPECT_EQ(hessian.value_.size(), 3u);
    hessian.dim_ = 0;
    hessian.exactResize();
    EXPECT_EQ(hessian.start_, std::vector<int>{0});
}

// Columns added this way each hold one explicit zero on the diagonal, which keeps the rule that a
// column starts with its diagonal entry.
TEST(linh_hessian, completing_appends_zero_diagonals_to_the_missing_columns) {
    HgHessian hessian = lowerTriangleByColumns({{2.0}});
    completeHessian(3, hessian);
    EXPECT_EQ(hessian.dim_, 3);
    EXPECT_EQ(hessian.start_, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(hessian.index_, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(hessian.value_, (std::vector<double>{2.0, 0.0, 0.0}));
    completeHessian(2, hessian);
    EXPECT_EQ(hessian.dim_, 3) << "never shrinks";
    HgHessian empty;
    completeHessian(1, empty);
    EXPECT_EQ(empty.start_, (std::vector<int>{0, 1}));
}

TEST(linh_model, objective_and_gradient_add_the_linear_part) {
    HgModel model;
    model.lp_.num_col_ = 2;
    model.lp_.col_cost_ = {1.0, -1.0};
    model.lp_.offset_ = 10.0;
    std::vector<double> gradient;
    model.objectiveGradient({1.0, 1.0}, gradient);
    EXPECT_EQ(gradient, (std::vector<double>{1.0, -1.0})) << "no Hessian: the costs";
    model.hessian_ = lowerTriangleByColumns({{2.0, 1.0}, {1.0, 4.0}});
    model.objectiveGradient({1.0, 1.0}, gradient);
    // Costs plus Qx: (1, -1) + (3, 5) = (4, 4). In the value below, the offset gives 10, the costs
    // cancel to 0 and the quadratic part adds 4.
    EXPECT_EQ(gradient, (std::vector<double>{4.0, 4.0}));
    EXPECT_EQ(model.objectiveValue({1.0, 1.0}), 10.0 + 0.0 + 4.0);

    HgModel other = model;
    EXPECT_TRUE(other == model);
    // Changing one stored quadratic value must be enough to make the models differ, names aside.
    other.hessian_.value_[0] = 3.0;
    EXPECT_FALSE(other.equalButForNames(model));
    other.clear();
    EXPECT_EQ(other.lp_.num_col_, 0);
    EXPECT_TRUE(other.hessian_.empty());
}

}  // namespace
}  // namespace linh
