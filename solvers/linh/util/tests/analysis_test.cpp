// Value and sparsity reports and value distributions, read back from the developer log.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/util/HgValueAnalysis.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

// Copies the logged lines in the order they were written, so that a test can compare a whole
// report at once.
std::vector<std::string> texts(const testing::linh_log_root& root) {
    std::vector<std::string> result;
    for (const auto& entry : const_cast<testing::linh_log_root&>(root).log().entries()) result.push_back(entry.text);
    return result;
}

TEST(linh_analysis, vector_report_bins_magnitudes_by_power_of_ten) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The -Inf and 1e25 both count as nonzero, which makes 7 of 8, and the 87.5% is printed cut to
    // 87. The range line goes by magnitude and leaves out the zero, so it starts at 0.002. -Inf
    // gets a line of its own, and 1e25 falls in the open-ended top bin.
    analyseVectorValues(&root.options, "Costs", 8, std::vector<double>{0.5, 5.0, 0.0, -1.0, 1000.0, 2e-3, -kInf, 1e25});
    EXPECT_EQ(texts(root), (std::vector<std::string>{
                               "Costs of dimension 8 with 7 nonzeros (87%) in [      0.002,         inf]",
                               "           1 values are -Inf",
                               "           1 values satisfy 10^( 20) <= v < Inf",
                               "           1 values satisfy 10^(  2) <= v < 10^(  3)",
                               "           3 values satisfy 10^( -1) <= v < 10^(  0)",
                               "           1 values satisfy 10^( -3) <= v < 10^( -2)",
                               "           1 values are zero",
                           }));
}

TEST(linh_analysis, value_list_counts_up_to_ten_distinct_values) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    // Eleven distinct values, one more than the list keeps: 9 comes last and is left out, and the
    // ! field marks the cut. The value 1 occurs 2 times in 12, 16.7%, shown rounded as 17%.
    std::vector<double> values = {1, 1, -1, 0, 2, 3, 4, 5, 6, 7, 8, 9};
    analyseVectorValues(&root.options, "Row", 12, values, true, "afiro");
    const std::vector<std::string> lines = texts(root);
    EXPECT_EQ(lines.back(), "grep_value_distrib,afiro,10,!,1,-1,0,2,3,4,5,6,7,8");
    EXPECT_TRUE(root.log().contains(" More than 10 different values"));
    EXPECT_TRUE(root.log().contains("                1            2 (17%)"));

    // Without the reset the "More than" line of the first report would still be in the log and
    // fail the next check.
    root.log().reset();
    analyseVectorValues(&root.options, "Row", 3, std::vector<double>{1, 2, 2}, true, "m");
    EXPECT_FALSE(root.log().contains_part("More than"));
    // 1 and -1 hold the first two places even when the data lacks one of them: {1, 2, 2} has no
    // -1, yet the line counts 3 values.
    EXPECT_EQ(texts(root).back(), "grep_value_distrib,m,3,,1,-1,2");
}

TEST(linh_analysis, reports_need_log_options_and_a_dimension) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    analyseVectorValues(nullptr, "Silent", 2, std::vector<double>{1, 2});
    analyseVectorValues(&root.options, "Empty", 0, std::vector<double>{});
    analyseVectorValues(nullptr, "Silent", 2, std::vector<int>{1, 2});
    // The log is not cleared between the three calls, so this one check covers null options for
    // both element types and a dimension of 0.
    EXPECT_TRUE(root.log().entries().empty());
    root.log_dev_level = 0;  // the developer log is off
    analyseVectorValues(&root.options, "Off", 2, std::vector<double>{1, 2});
    EXPECT_TRUE(root.log().entries().empty());
}

TEST(linh_analysis, integer_report_lists_sorted_values) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    // Unlike the report on doubles, the range here includes the zero, hence [0, 3]. The values
    // come out in ascending order, not in order of first appearance.
    analyseVectorValues(&root.options, "Counts", 5, std::vector<int>{3, 0, 3, 1, 3});
    EXPECT_EQ(texts(root),
              (std::vector<std::string>{"Counts of dimension 5 with 4 nonzeros (80%) in [0, 3]",
                                        "           Value distribution:", "\n            Value        Count",
                                        "                0            1 (20%)", "                1            1 (20%)",
                                        "                3            3 (60%)"}));
}

TEST(linh_analysis, matrix_sparsity_bins_counts_in_powers_of_two) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    // Column 0 holds 300 rows, column 1 one row, column 2 none.
    std::vector<int> start = {0, 300, 301, 301};
    std::vector<int> index(301);
    for (int i = 0; i < 300; i++) index[static_cast<size_t>(i)] = i;
    // Gives row 0 a second entry, in column 1, so it alone has a count of 2 while the other 299
    // rows have 1.
    index[300] = 0;
    analyseMatrixSparsity(root.options, "Constraint matrix", 3, 300, start, index);
    // A count of 300 lies between 256 and 511, and a count of 0 has a bin of its own. A bin
    // without columns, such as [2, 3], is still printed.
    EXPECT_TRUE(root.log().contains("           1 (33%) columns of count in [256, 511]"));
    EXPECT_TRUE(root.log().contains("           1 (33%) columns of count in [  0,   0]"));
    EXPECT_TRUE(root.log().contains("           0 (0%) columns of count in [  2,   3]"));
    EXPECT_TRUE(root.log().contains("Max count is 300 / 300"));
    EXPECT_TRUE(root.log().contains("         299 (100%)    rows of count in [  1,   1]"));
    EXPECT_TRUE(root.log().contains("           1 (0%)    rows of count in [  2,   3]"));
    EXPECT_TRUE(root.log().contains("Max count is 2 / 3"));
    EXPECT_TRUE(root.log().contains("Column counts of dimension 3 with 2 nonzeros (66%) in [0, 300]"));
}

TEST(linh_analysis, value_distribution_limits_bins_and_report) {
    HgValueDistribution d;
    EXPECT_FALSE(updateValueDistribution(1.0, d));
    // Limits grow by multiplying, so they cannot start from 0, run down from 2 to 1, or climb with
    // a base of 0.
    EXPECT_FALSE(initialiseValueDistribution("Ratios", "ratio ", 0, 1, 2, d));
    EXPECT_FALSE(initialiseValueDistribution("Ratios", "ratio ", 2, 1, 2, d));
    EXPECT_FALSE(initialiseValueDistribution("Ratios", "ratio ", 1, 16, 0, d));
    EXPECT_FALSE(initialiseValueDistribution("Ratios", "ratio ", 1, 16, 1, d));  // no limits from a base of 1
    ASSERT_TRUE(initialiseValueDistribution("Ratios", "ratio ", 1, 16, 2, d));
    EXPECT_EQ(d.limits_, (std::vector<double>{1, 2, 4, 8, 16}));
    EXPECT_EQ(d.bin_count_.size(), 6u);
    HgValueDistribution tenths;
    ASSERT_TRUE(initialiseValueDistribution("", "", 0.001, 1, 10, tenths));
    EXPECT_EQ(tenths.num_limits_, 3);  // ln(1000) / ln(10) comes out just below 3
    HgValueDistribution single;
    // With equal bounds no step is needed, so even a base of -1 is accepted.
    ASSERT_TRUE(initialiseValueDistribution("", "", 5, 5, -1, single));
    EXPECT_EQ(single.num_limits_, 1);

    // Magnitudes are binned, and 0 and 1 are counted apart: -1 goes to num_one_, 0 to num_zero_,
    // and 0.5, 1.5, 3 and 20 to bins 0, 1, 2 and 5. That is also why the minimum is 0 and not -1.
    for (const double v : {3.0, 20.0, -1.0, 0.0, 0.5, 1.5}) EXPECT_TRUE(updateValueDistribution(v, d));
    EXPECT_EQ(d.bin_count_, (std::vector<int>{1, 1, 1, 0, 0, 1}));
    EXPECT_EQ(d.num_one_, 1);
    EXPECT_EQ(d.num_zero_, 1);
    EXPECT_EQ(d.max_value_, 20.0);
    EXPECT_EQ(d.min_value_, 0.0);

    testing::linh_log_root root;
    root.log_dev_level = 1;
    // The last argument scales the limits for the "corresponding to" lines: [2, 4) becomes [200,
    // 400). Empty bins are left out, and one of six values, 16.7%, prints as 16.
    EXPECT_TRUE(logValueDistribution(root.options, d, 100));
    EXPECT_EQ(
        texts(root),
        (std::vector<std::string>{
            "Ratios", "Min value = 0", "     Minimum ratio value is          0",
            "  corresponding to           0 /        100", "     Maximum ratio value is         20",
            "  corresponding to        2000 /        100", "           1 ratio values (16%) are          0",
            "           1 ratio values (16%) in (         0,          1)", " corresponding to (         0,        100)",
            "           1 ratio values (16%) are                      1", " corresponding to        100",
            "           1 ratio values (16%) in [         1,          2)", " corresponding to [       100,        200)",
            "           1 ratio values (16%) in [         2,          4)", " corresponding to [       200,        400)",
            "           1 ratio values (16%) in [        16,        inf)", " corresponding to [      1600,        inf)",
            "           6 ratio values"}));
}

TEST(linh_analysis, percentages) {
    EXPECT_EQ(integerPercentage(1, 3), 33);
    // An exact half goes down: 1 of 200 is 0.5 and gives 0, while 2 of 3 is 66.7 and gives 67.
    EXPECT_EQ(integerPercentage(1, 200), 0);
    EXPECT_EQ(integerPercentage(2, 3), 67);
    EXPECT_DOUBLE_EQ(doublePercentage(1, 8), 12.5);
}

}  // namespace
}  // namespace linh
