/*
 * Feeds small hand-written Hessians in compressed columns to the checks of HgHessianUtils and
 * compares the results exactly. A table of cases drives assessHessian, which either refuses its
 * input or rewrites it in place to the normal form: the lower triangle, with the diagonal first in
 * its column even when it is zero. The remaining tests take that form further, into the objective
 * value, the sign test of the diagonal and the mirrored square. The extraction of a triangle is
 * tried on an input that still has an entry above the diagonal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgHessianUtils.h"

namespace linh {
namespace {

// Checks nothing, so that malformed starts, indices and values reach the function under test
// unchanged. The list of starts must not be empty, or the dimension would be -1.
HgHessian makeHessian(HgHessianFormat format, std::vector<int> start, std::vector<int> index,
                      std::vector<double> value) {
    HgHessian hessian;
    // Read before start is moved from below. The starts number one more than the columns: {0, 2,
    // 3} gives dimension 2.
    hessian.dim_ = static_cast<int>(start.size()) - 1;
    hessian.format_ = format;
    hessian.start_ = std::move(start);
    hessian.index_ = std::move(index);
    hessian.value_ = std::move(value);
    return hessian;
}

HgOptions quietOptions() { return HgOptions(); }

struct AssessCase {
    std::string name;
    HgHessian input;
    // With kError the three lists below stay empty, because the test returns before it compares
    // them.
    HgStatus status;
    // The normal form expected after a successful check.
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
};

// In this format entries on both sides of the diagonal add up: 2 at (1, 0) and 3 at (0, 1) become
// 5 in both_triangles_summed.
const HgHessianFormat kTri = HgHessianFormat::kTriangular;
// Here the two mirrored entries are the same number stored twice, so 1 and 1 reduce to 1 and not
// to 2; a pair that differs even by 1e-7 is refused.
const HgHessianFormat kSquare = HgHessianFormat::kSquare;

class AssessHessianTest : public ::testing::TestWithParam<AssessCase> {};

TEST_P(AssessHessianTest, brings_the_hessian_into_normal_form_or_refuses_it) {
    const AssessCase& c = GetParam();
    // A copy, since the parameter is const and assessHessian works in place.
    HgHessian hessian = c.input;
    EXPECT_EQ(assessHessian(hessian, quietOptions()), c.status);
    if (c.status == HgStatus::kError) return;
    EXPECT_EQ(hessian.format_, kTri);
    EXPECT_EQ(hessian.start_, c.start);
    EXPECT_EQ(hessian.index_, c.index);
    // Exact equality is fair because the accepted cases hold small integers, whose sums have no
    // rounding.
    EXPECT_EQ(hessian.value_, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    linh_hessian_checks, AssessHessianTest,
    ::testing::Values(
        AssessCase{"lower_triangle_kept",
                   makeHessian(kTri, {0, 2, 3}, {0, 1, 1}, {2, 1, 4}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {2, 1, 4}},
        // Only the upper triangle, no diagonal: moved below, zero diagonals added.
        AssessCase{"upper_triangle_moved_and_diagonal_completed",
                   makeHessian(kTri, {0, 0, 1}, {0}, {3}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {0, 3, 0}},
        AssessCase{"both_triangles_summed",
                   makeHessian(kTri, {0, 2, 4}, {0, 1, 0, 1}, {1, 2, 3, 1}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {1, 5, 1}},
        AssessCase{"opposite_entries_cancel",
                   makeHessian(kTri, {0, 2, 4}, {0, 1, 0, 1}, {1, 2, -2, 1}),
                   HgStatus::kOk,
                   {0, 1, 2},
                   {0, 1},
                   {1, 1}},
        AssessCase{"symmetric_square_reduced",
                   makeHessian(kSquare, {0, 2, 4}, {0, 1, 0, 1}, {2, 1, 1, 4}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {2, 1, 4}},
        AssessCase{"square_with_rows_unsorted",
                   makeHessian(kSquare, {0, 2, 4}, {1, 0, 1, 0}, {1, 2, 4, 1}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {2, 1, 4}},
        // A diagonal stored behind a lower entry is sorted to the front, not
        // given a second, zero diagonal in front of it.
        AssessCase{"late_diagonal_sorted",
                   makeHessian(kTri, {0, 2, 3}, {1, 0, 1}, {1, 2, 4}),
                   HgStatus::kOk,
                   {0, 2, 3},
                   {0, 1, 1},
                   {2, 1, 4}},
        AssessCase{"duplicates_summed",
                   makeHessian(kTri, {0, 2, 3}, {0, 0, 1}, {1, 1, 4}),
                   HgStatus::kOk,
                   {0, 1, 2},
                   {0, 1},
                   {2, 4}},
        AssessCase{"square_not_symmetric",
                   makeHessian(kSquare, {0, 2, 4}, {0, 1, 0, 1}, {2, 2, 2.0000001, 4}),
                   HgStatus::kError,
                   {},
                   {},
                   {}},
        AssessCase{"square_lower_upper_counts_differ",
                   makeHessian(kSquare, {0, 3, 5, 6}, {0, 1, 2, 0, 1, 2}, {1, 1, 1, 1, 1, 1}),
                   HgStatus::kError,
                   {},
                   {},
                   {}},
        AssessCase{"index_out_of_range", makeHessian(kTri, {0, 1, 2}, {0, 2}, {1, 1}), HgStatus::kError, {}, {}, {}},
        AssessCase{"start_not_zero", makeHessian(kTri, {1, 1, 2}, {0, 1}, {1, 1}), HgStatus::kError, {}, {}, {}},
        AssessCase{
            "infinite_value", makeHessian(kTri, {0, 1, 2}, {0, 1}, {1, HUGE_VAL}), HgStatus::kError, {}, {}, {}}),
    [](const ::testing::TestParamInfo<AssessCase>& p) { return p.param.name; });

TEST(linh_hessian_checks, late_diagonal_counts_once_in_the_objective) {
    // x0^2 + x0 x1 + 2 x1^2 with column 0 stored as (1, 1), (0, 2).
    HgHessian hessian = makeHessian(kTri, {0, 2, 3}, {1, 0, 1}, {1, 2, 4});
    ASSERT_EQ(assessHessian(hessian, quietOptions()), HgStatus::kOk);
    // Half of x'Qx at (1, 1): (2 + 2 * 1 + 4) / 2 = 4, the stored off-diagonal entry counting for
    // both triangles.
    EXPECT_DOUBLE_EQ(hessian.objectiveValue({1.0, 1.0}), 1.0 + 1.0 + 2.0);
}

TEST(linh_hessian_checks, diagonal_sign_is_tested_against_the_sense) {
    const HgOptions options = quietOptions();
    // One diagonal fails both ways: the 3 is wrong for maximization, the -1 for minimization.
    const HgHessian maximise = makeHessian(kTri, {0, 1, 2, 3}, {0, 1, 2}, {-1, 0, 3});
    EXPECT_FALSE(okHessianDiagonal(options, maximise, ObjSense::kMaximize));
    EXPECT_FALSE(okHessianDiagonal(options, maximise, ObjSense::kMinimize));
    const HgHessian zero_diagonal = makeHessian(kTri, {0, 1, 2}, {0, 1}, {0, 2});
    EXPECT_TRUE(okHessianDiagonal(options, zero_diagonal, ObjSense::kMinimize));
    // The sign is tested without a tolerance, so even -1e-300 is refused.
    const HgHessian tiny_negative = makeHessian(kTri, {0, 1}, {0}, {-1e-300});
    EXPECT_FALSE(okHessianDiagonal(options, tiny_negative, ObjSense::kMinimize));
    EXPECT_TRUE(okHessianDiagonal(options, HgHessian(), ObjSense::kMinimize));
}

TEST(linh_hessian_checks, square_form_mirrors_the_triangle_with_sorted_columns) {
    // Columns: (0,1) (1,2) (2,0); (1,3) (2,4); (2,5): 3 columns, 6 entries.
    const HgHessian hessian = makeHessian(kTri, {0, 3, 5, 6}, {0, 1, 2, 1, 2, 2}, {1, 2, 3, 4, 5, 6});
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    triangularToSquareHessian(hessian, start, index, value);
    // Three diagonal entries and three below them give 3 + 2 * 3 = 9. Column 1 becomes 2, 4, 5,
    // its 2 mirrored from column 0.
    EXPECT_EQ(start, (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(index, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(value, (std::vector<double>{1, 2, 3, 2, 4, 5, 3, 5, 6}));
    // The vectors still hold the previous result, so this also shows that the starts are replaced
    // and not appended to; without columns the single 0 is left.
    triangularToSquareHessian(HgHessian(), start, index, value);
    EXPECT_EQ(start, std::vector<int>{0});
}

TEST(linh_hessian_checks, opposite_triangle_is_dropped_with_the_diagonal_first) {
    // Column 1 holds 7 in row 0, above the diagonal, and then its diagonal 2. The 7 is discarded
    // here, where assessHessian would move it below the diagonal, and the 2 closes up to position
    // 1.
    HgHessian hessian = makeHessian(kTri, {0, 1, 3}, {0, 0, 1}, {1, 7, 2});
    EXPECT_TRUE(extractTriangularHessian(quietOptions(), hessian));
    EXPECT_EQ(hessian.numNz(), 2);
    EXPECT_EQ(hessian.index_[1], 1);
    EXPECT_EQ(hessian.value_[1], 2.0);
}

}  // namespace
}  // namespace linh
