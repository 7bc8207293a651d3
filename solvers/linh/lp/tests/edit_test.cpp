/*
 * Edits small LPs in place through the free functions for appending, changing, deleting and
 * reading, then checks the vectors, the column-wise matrix and the report lines. Most tests start
 * from the same three-column LP, whose empty middle column exercises the matrix starts. Several
 * functions leave part of the work to their caller, such as raising the column count or cutting
 * off a stale tail, and the tests pin that division. The report tests compare captured log text,
 * spacing included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/linh/lp/HgLpEdit.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// Three columns, two rows: column 1 has no entries.
HgLp threeColumnLp() {
    // Zeros of the dense rows are not stored, so the six cells give three entries with the starts
    // {0, 2, 2, 3}.
    return denseLp({1, 2, 3}, {0, -kInf, 1}, {1, 4, kInf}, {-kInf, 2}, {5, 2}, {{1, 0, 2}, {3, 0, 0}});
}

TEST(linh_lp_edit, appending_columns_grows_names_and_types_and_leaves_counts) {
    HgLp lp = threeColumnLp();
    appendColsToLpVectors(lp, 0, {}, {}, {});
    EXPECT_EQ(lp.col_cost_.size(), 3u) << "appending nothing changes nothing";
    lp.col_names_ = {"a", "b", "c"};
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous, HgVarType::kInteger};
    // The vectors grow to five while the count stays at three, so the LP is inconsistent until the
    // caller raises it. Names and types are extended because they are present: new columns get an
    // empty name and are continuous.
    appendColsToLpVectors(lp, 2, {7, 8}, {-1, -2}, {1, 2});
    EXPECT_EQ(lp.num_col_, 3) << "the caller raises the count";
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1, 2, 3, 7, 8}));
    EXPECT_EQ(lp.col_lower_[4], -2);
    EXPECT_EQ(lp.col_upper_[3], 1);
    EXPECT_EQ(lp.col_names_, (std::vector<std::string>{"a", "b", "c", "", ""}));
    EXPECT_EQ(lp.integrality_[3], HgVarType::kContinuous);
    EXPECT_EQ(lp.integrality_[4], HgVarType::kContinuous);

    appendRowsToLpVectors(lp, 1, {-3}, {3});
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{-kInf, 2, -3}));
    EXPECT_TRUE(lp.row_names_.empty()) << "an LP without row names gets none";
}

// The last four fields describe the matrix after the edit. The zero flag, not the value, asks for
// an entry to be removed.
struct CoefficientCase {
    const char* name;
    int row;
    int col;
    double value;
    bool zero;
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> values;
    int num_nz;
};

class linh_lp_coefficient : public ::testing::TestWithParam<CoefficientCase> {};

TEST_P(linh_lp_coefficient, edits_the_column_wise_matrix) {
    const CoefficientCase& c = GetParam();
    HgLp lp = threeColumnLp();
    // An insertion goes to the end of its column and shifts all later entries. For row 1, column
    // 1, the new 5 takes position 2, the 2 of column 2 moves from position 2 to 3, and the starts
    // after column 1 rise by one, from {0, 2, 2, 3} to {0, 2, 3, 4}. Removing an absent entry
    // changes nothing.
    changeLpMatrixCoefficient(lp, c.row, c.col, c.value, c.zero);
    const HgSparseMatrix& matrix = lp.a_matrix_;
    EXPECT_EQ(matrix.start_, c.start);
    // The arrays may be longer than the entry count after a removal, so just the first entries are
    // compared.
    ASSERT_GE(matrix.index_.size(), static_cast<std::size_t>(c.num_nz));
    EXPECT_EQ(std::vector<int>(matrix.index_.begin(), matrix.index_.begin() + c.num_nz), c.index);
    EXPECT_EQ(std::vector<double>(matrix.value_.begin(), matrix.value_.begin() + c.num_nz), c.values);
    // The start value of -1 shows that the reader really writes a zero for an absent entry.
    double read = -1;
    getLpMatrixCoefficient(lp, c.row, c.col, &read);
    EXPECT_EQ(read, c.zero ? 0.0 : c.value);
}

// The matrix: column 0 holds (0, 1), (1, 3); column 1 is empty; column 2 holds (0, 2).
INSTANTIATE_TEST_SUITE_P(
    linh_lp_edit, linh_lp_coefficient,
    ::testing::Values(
        CoefficientCase{"change_present", 1, 0, 9, false, {0, 2, 2, 3}, {0, 1, 0}, {1, 9, 2}, 3},
        CoefficientCase{"insert_at_end_of_column", 1, 1, 5, false, {0, 2, 3, 4}, {0, 1, 1, 0}, {1, 3, 5, 2}, 4},
        CoefficientCase{"insert_in_first_column", 1, 2, 4, false, {0, 2, 2, 4}, {0, 1, 0, 1}, {1, 3, 2, 4}, 4},
        CoefficientCase{"remove_present", 0, 0, 0, true, {0, 1, 1, 2}, {1, 0}, {3, 2}, 2},
        CoefficientCase{"remove_absent", 1, 2, 0, true, {0, 2, 2, 3}, {0, 1, 0}, {1, 3, 2}, 3}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_lp_edit, removing_an_entry_leaves_the_arrays_one_longer) {
    HgLp lp = threeColumnLp();
    changeLpMatrixCoefficient(lp, 0, 2, 0, true);
    // The entry count comes from the starts and not from the array sizes, so code that loops over
    // the whole index array would read a stale entry.
    EXPECT_EQ(lp.a_matrix_.numNz(), 2);
    EXPECT_EQ(lp.a_matrix_.index_.size(), 3u);
}

TEST(linh_lp_edit, selections_address_their_data_by_form) {
    HgLp lp = threeColumnLp();
    HgIndexCollection interval;
    ASSERT_EQ(create(interval, 1, 2, 3), 0);
    // Interval data is addressed by position within the interval: the first value, -5, goes to
    // column 1.
    changeLpColBounds(lp, interval, {-5, -6}, {5, 6});
    EXPECT_EQ(lp.col_lower_, (std::vector<double>{0, -5, -6}));

    HgIndexCollection set;
    const int entries[] = {0, 2};
    ASSERT_EQ(create(set, 2, entries, 3), 0);
    // Set data is addressed by position in the set: the second value, 30, goes to column 2.
    changeLpCosts(lp, set, {10, 30}, 1e20);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{10, 2, 30}));

    HgIndexCollection mask;
    const int selected[] = {0, 1};
    ASSERT_EQ(create(mask, selected, 2), 0);
    // Mask data is addressed by the row itself and needs one value per row. Row 1 takes the second
    // value, -8, and the -7 of the unselected row 0 is ignored.
    changeLpRowBounds(lp, mask, {-7, -8}, {7, 8});
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{-kInf, -8}));
    EXPECT_EQ(lp.row_upper_, (std::vector<double>{5, 8}));
}

TEST(linh_lp_edit, integrality_is_dropped_when_nothing_discrete_is_left) {
    HgLp lp = threeColumnLp();
    HgIndexCollection set;
    const int entries[] = {1};
    ASSERT_EQ(create(set, 1, entries, 3), 0);
    // The LP starts without types, so the change first has to make a full vector with the other
    // columns continuous. Once the last discrete column becomes continuous the vector is emptied
    // again, and the LP counts as having no types.
    EXPECT_EQ(changeLpIntegrality(lp, set, {HgVarType::kInteger}), HgStatus::kOk);
    EXPECT_EQ(lp.integrality_,
              (std::vector<HgVarType>{HgVarType::kContinuous, HgVarType::kInteger, HgVarType::kContinuous}));
    EXPECT_EQ(getNumInt(lp), 1);
    EXPECT_EQ(changeLpIntegrality(lp, set, {HgVarType::kContinuous}), HgStatus::kOk);
    EXPECT_TRUE(lp.integrality_.empty());
    EXPECT_EQ(getNumInt(lp), 0);
}

TEST(linh_lp_edit, a_cost_change_clears_the_infinite_cost_flag_but_never_sets_it) {
    HgLp lp = threeColumnLp();
    HgIndexCollection set;
    const int entries[] = {0};
    ASSERT_EQ(create(set, 1, entries, 3), 0);
    changeLpCosts(lp, set, {kInf}, 1e20);
    EXPECT_FALSE(lp.has_infinite_cost_);
    // The flag is raised by hand because storing the infinite cost did not raise it. The next
    // change replaces that one infinite cost by 4, so no infinite cost is left and the flag falls.
    lp.has_infinite_cost_ = true;
    changeLpCosts(lp, set, {4}, 1e20);
    EXPECT_FALSE(lp.has_infinite_cost_);
}

TEST(linh_lp_edit, delete_scale_compacts_the_kept_factors) {
    std::vector<double> scale = {1, 2, 4, 8, 16};
    HgIndexCollection mask;
    // A 1 in the mask deletes. Factors 1, 4 and 16 move to the front, while positions 3 and 4 keep
    // their old values 8 and 16, so the caller must shrink the vector to three.
    const int deleted[] = {0, 1, 0, 1, 0};
    ASSERT_EQ(create(mask, deleted, 5), 0);
    deleteScale(scale, mask);
    EXPECT_EQ(scale, (std::vector<double>{1, 4, 16, 8, 16})) << "kept factors first, the tail left to the caller";
}

TEST(linh_lp_edit, readers_copy_ranges) {
    HgLp lp = threeColumnLp();
    double costs[2] = {};
    double lower[2] = {};
    getLpCosts(lp, 1, 2, costs);
    // Ranges include both ends and are written from position 0 of the output: columns 1 and 2 land
    // in elements 0 and 1. A null output skips that side of the bounds.
    getLpColBounds(lp, 1, 2, lower, nullptr);
    EXPECT_EQ(costs[0], 2);
    EXPECT_EQ(costs[1], 3);
    EXPECT_EQ(lower[0], -kInf);
    double row_upper[2] = {};
    getLpRowBounds(lp, 0, 1, nullptr, row_upper);
    EXPECT_EQ(row_upper[1], 2);
}

TEST(linh_lp_edit, type_names) {
    EXPECT_EQ(hgVarTypeToString(HgVarType::kSemiInteger), "semi integer");
    // The integer overload also accepts numbers that match no type and answers "unknown" for them.
    EXPECT_EQ(hgVarTypeToString(4), "implicit integer");
    EXPECT_EQ(hgVarTypeToString(7), "unknown");
}

class linh_lp_report : public ::testing::Test {
protected:
    // Copies the captured messages in the order they were logged, so a test can compare a whole
    // report at once.
    std::vector<std::string> lines() {
        std::vector<std::string> texts;
        for (const auto& entry : root.log().entries()) texts.push_back(entry.text);
        return texts;
    }
    testing::linh_log_root root;
};

TEST_F(linh_lp_report, dimensions_and_sense_with_plurals) {
    HgLp lp;
    lp.num_row_ = 1;
    lp.row_lower_ = {0};
    lp.row_upper_ = {1};
    reportLpBrief(root.options, lp);
    // The cast makes a sense that matches no enumerator; the report prints its number instead of
    // failing.
    lp.sense_ = static_cast<ObjSense>(3);
    reportLpObjSense(root.options, lp);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"LP has 1 row, 0 columns and 0 nonzeros", "Objective sense is minimize",
                                        "Objective sense is ill-defined as 3"}));
}

TEST_F(linh_lp_report, detailed_report_names_bound_and_column_types) {
    // Columns 0 and 1 are both integer, but the bounds [0, 1] make the first one binary. The
    // semi-integer column 2 is neither counted among the integer columns nor given a discrete
    // label. Its equal bounds make it fixed (FX), while the other two are boxed (BX).
    HgLp lp = denseLp({1, 0, 5}, {0, 0, 1}, {1, 2, 1}, {3}, {1}, {{1, 1, 1}});
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kInteger, HgVarType::kSemiInteger};
    reportLp(root.options, lp, HgLogType::kDetailed);
    const std::vector<std::string> texts = lines();
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], "LP has 1 row, 3 columns, 3 nonzeros and 2 integer columns");
    EXPECT_EQ(texts[2], "  Column        Lower        Upper         Cost       Type        Count  Discrete");
    EXPECT_EQ(texts[3], "       0            0            1            1         BX            1  Binary  ");
    EXPECT_EQ(texts[4], "       1            0            2            0         BX            1  Integer ");
    EXPECT_EQ(texts[5], "       2            1            1            5         FX            1          ");
    EXPECT_EQ(texts[7], "       0            3            1         FX            3")
        << "a row with lower above upper is fixed in the report";
}

TEST_F(linh_lp_report, verbose_report_lists_the_matrix) {
    HgLp lp = denseLp({1, 2}, {0, 0}, {kInf, kInf}, {-kInf}, {4}, {{1, 2}});
    reportLp(root.options, lp, HgLogType::kVerbose);
    const std::vector<std::string> texts = lines();
    ASSERT_GE(texts.size(), 6u);
    // The matrix is printed last, so the final six lines are compared. The closing start has no
    // column number: it is the end of the last column and equals the number of entries, 2.
    const std::vector<std::string> tail(texts.end() - 6, texts.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Column  Index              Value", "           0 Start            0",
                                              "                 0            1", "           1 Start            1",
                                              "                 0            2", "             Start            2"}));
}

}  // namespace
}  // namespace linh
