// The triangular crash: which columns take the positions emptied of the
// logicals of equality rows, and in which order candidates are preferred.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/tests/engine_test_support.h"
#include "solvers/kova/model/var_types.h"

namespace {

using namespace kova_test;
using zb::kova::BasisRepresentation;
using index_list = BasisRepresentation::index_list;

// One crash run: the model, whether columns with a cost are barred, and the heading that must come
// out.
struct crash_case {
    std::string name;
    lp_data lp;
    bool only_zero_cost;
    index_list expected;  // the heading after the crash (emptied rows still empty stay marked)
};

// Rows with left == right are equality rows; their positions are emptied.
index_list crash(const lp_data& lp, bool only_zero_cost) {
    // The model and variables are attached directly instead of through init, so the heading under
    // test is the one built below and no start basis is made first.
    auto model = make_working_model(lp);
    auto variables = std::make_shared<zb::kova::variables_info>();
    variables->initialize_bounds(model);
    variables->initialize_to_default_status();
    BasisRepresentation basis;
    basis.model = model;
    basis.variables = variables;
    const u64 m = lp.a.size();
    const u64 n = lp.a[0].size();
    index_list heading;
    // The heading starts as all logicals, n to n + m - 1, and the loop then empties the equality
    // rows. The size check covers models given without left sides.
    heading.fill_range(m, n);
    for (u64 i = 0; i < m; ++i)
        if (i < lp.left.size() && lp.left[i] == lp.right[i]) heading[i] = BasisRepresentation::empty_position;
    // The last argument is the smallest accepted ratio of a pivot to the largest entry of its
    // column. A position that no column takes comes back with its own logical, as in the cases
    // that expect {2, 3}.
    EXPECT_TRUE(basis.complete_triangular_basis(heading, only_zero_cost, 1000.0, 0.001));
    return heading;
}

lp_data lp_of(dense a, std::vector<double> left, std::vector<double> right, std::vector<double> lower,
                std::vector<double> upper, std::vector<double> cost = {}) {
    lp_data lp;
    lp.a = std::move(a);
    lp.left = std::move(left);
    lp.right = std::move(right);
    lp.lower = std::move(lower);
    lp.upper = std::move(upper);
    lp.cost = std::move(cost);
    return lp;
}

TEST(crash_basis, fills_emptied_positions_with_triangular_columns) {
    // In the first case the pivot ratio is 1 / 5 = 0.2 and column 0 enters; in the second it is 1
    // / 5000 = 0.0002, below 0.001, and logical 3 stays. In the case of two uncovered rows, column
    // 1 touches row 0 alone and takes it first. Column 0 then has only row 1 left and takes that,
    // which gives {1, 0}.
    const std::vector<crash_case> cases = {
        {"a column covering the equality row takes its position",
         lp_of({{5, 1}, {1, 0}}, {-inf, 2}, {4, 2}, {0, 0}, {10, 10}), false, {2, 0}},
        {"a pivot below 0.001 of its column's largest entry is refused; the logical stays",
         lp_of({{5000, 1}, {1, 0}}, {-inf, 2}, {4, 2}, {0, 0}, {10, 10}), false, {2, 3}},
        {"only zero-cost columns may enter",
         lp_of({{5, 1}, {1, 0}}, {-inf, 2}, {4, 2}, {0, 0}, {10, 10}, {1, 0}), true, {2, 3}},
        {"a non-zero cost does not matter without the restriction",
         lp_of({{5, 1}, {1, 0}}, {-inf, 2}, {4, 2}, {0, 0}, {10, 10}, {1, 0}), false, {2, 0}},
        {"equal category and count: the lower penalty wins",
         lp_of({{1, 1}}, {3}, {3}, {2, 1}, {inf, inf}), false, {1}},
        {"equal penalty: the lower index wins", lp_of({{1, 1}}, {3}, {3}, {1, 1}, {inf, inf}), false, {0}},
        {"a free column beats a boxed one whatever the penalties",
         lp_of({{1, 1}, {0, 1}}, {3, -inf}, {3, 9}, {0, -inf}, {1, inf}, {0, 0}), false, {1, 3}},
        {"a column touching two uncovered rows waits until one is covered",
         lp_of({{1, 1}, {1, 0}}, {3, 4}, {3, 4}, {0, 0}, {10, 10}), false, {1, 0}},
        {"fewer entries come first among equal categories",
         lp_of({{1, 1}, {0, 1}, {0, 1}}, {3, -inf, -inf}, {3, 5, 5}, {0, 0}, {10, 10}), false, {0, 3, 4}},
    };
    for (const crash_case& c : cases) EXPECT_EQ(crash(c.lp, c.only_zero_cost), c.expected) << c.name;
}

TEST(crash_basis, candidate_priorities) {
    // The four columns are free, bounded below by 1, bounded above by 5, and boxed in [-2, 3],
    // with costs 4, 0, -8 and 0.
    auto model = make_working_model(lp_of({{1, 2, 0, 1}, {0, 3, 4, 0}}, {-inf, -inf}, {1, 1},
                                            {-inf, 1, -inf, -2}, {inf, inf, 5, 3}, {4, 0, -8, 0}));
    auto variables = std::make_shared<zb::kova::variables_info>();
    variables->initialize_bounds(model);
    BasisRepresentation basis;
    basis.model = model;
    basis.variables = variables;
    // A lower category is preferred, and the penalty decides only between columns that are equal
    // in category and entry count.
    EXPECT_EQ(basis.get_column_category(0), 2u) << "free";
    EXPECT_EQ(basis.get_column_category(1), 3u) << "lower bounded";
    EXPECT_EQ(basis.get_column_category(2), 3u) << "upper bounded";
    EXPECT_EQ(basis.get_column_category(3), 4u) << "boxed";
    // The penalty is the absolute cost over the given scale plus a bound term: 0 for a free
    // column, the lower bound, minus the upper bound, or lower minus upper for a boxed one. A wide
    // box therefore gives a very low penalty: -2 - 3 = -5.
    EXPECT_EQ(basis.get_column_penalty(0, 8000), 4.0 / 8000);
    EXPECT_EQ(basis.get_column_penalty(1, 8000), 0.0 + 1.0);
    EXPECT_EQ(basis.get_column_penalty(2, 8000), 8.0 / 8000 - 5.0);
    EXPECT_EQ(basis.get_column_penalty(3, 8000), -2.0 - 3.0);
    const zb::kova::triangular_entry entry = basis.get_triangular_entry(1, 1.0);
    EXPECT_EQ(entry.nonzeros, 2u);
    EXPECT_EQ(entry.column, 1u);
    // With n = 4 and m = 2 the logicals are 4 and 5. Index 6 belongs to no variable and gives an
    // entry count of zero.
    EXPECT_EQ(basis.get_triangular_entry(5, 1.0).nonzeros, 1u) << "a logical column";
    EXPECT_EQ(basis.get_triangular_entry(6, 1.0).nonzeros, 0u) << "beyond the variables";
}

}  // namespace
