// The dual bound of a convex QP at a point and its row multipliers: zero gap
// at a minimiser, the gap of a point left far along a flat direction seen
// (and the refined point found), and the bound lost where a multiplier or a
// free column cannot be absorbed.

#include "math/qp_gap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNoBound = std::numeric_limits<double>::infinity();

// A small dense QP, Q and A by columns.
struct small_qp {
    std::vector<double> cost;
    std::vector<std::vector<double>> q;  // q[j] is column j
    std::vector<std::vector<double>> a;  // a[j] is column j
    std::vector<double> col_lower;
    std::vector<double> col_upper;
    std::vector<double> row_lower;
    std::vector<double> row_upper;
    double offset = 0.0;

    std::vector<int> q_start, q_index, a_start, a_index;
    std::vector<double> q_value, a_value;

    zb::math::qp_view view() {
        const int n = static_cast<int>(cost.size());
        const auto compress = [n](const std::vector<std::vector<double>>& dense, std::vector<int>& start,
                                  std::vector<int>& index, std::vector<double>& value) {
            start.assign(1, 0);
            for (int j = 0; j < n; j++) {
                if (j < static_cast<int>(dense.size()))
                    for (int i = 0; i < static_cast<int>(dense[static_cast<size_t>(j)].size()); i++) {
                        const double entry = dense[static_cast<size_t>(j)][static_cast<size_t>(i)];
                        if (entry == 0.0) continue;
                        index.push_back(i);
                        value.push_back(entry);
                    }
                start.push_back(static_cast<int>(index.size()));
            }
        };
        compress(q, q_start, q_index, q_value);
        compress(a, a_start, a_index, a_value);
        zb::math::qp_view v;
        v.num_col = n;
        v.num_row = static_cast<int>(row_lower.size());
        v.offset = offset;
        v.cost = cost;
        v.q_start = q_start;
        v.q_index = q_index;
        v.q_value = q_value;
        v.a_start = a_start;
        v.a_index = a_index;
        v.a_value = a_value;
        v.col_lower = col_lower;
        v.col_upper = col_upper;
        v.row_lower = row_lower;
        v.row_upper = row_upper;
        return v;
    }
};

// Q = R diag(1, lambda) R' for a rotation R by 30 degrees, c = -Q x*: the
// minimiser x* = (1, 2); a point x* + t v, v the flat eigenvector, has a
// gradient of lambda t and a gap of lambda t^2 / 2.
small_qp rotated(double lambda, double lower, double upper) {
    const double cs = std::sqrt(3.0) / 2.0;
    const double sn = 0.5;
    const double q00 = cs * cs + lambda * sn * sn;
    const double q01 = cs * sn - lambda * cs * sn;
    const double q11 = sn * sn + lambda * cs * cs;
    small_qp qp;
    qp.q = {{q00, q01}, {q01, q11}};
    qp.cost = {-(q00 * 1.0 + q01 * 2.0), -(q01 * 1.0 + q11 * 2.0)};
    qp.col_lower = {lower, lower};
    qp.col_upper = {upper, upper};
    return qp;
}

struct gap_case {
    const char* name;
    small_qp qp;
    std::vector<double> x;
    std::vector<double> y;
    bool within;  // at a tolerance of 1e-9
    double gap;   // expected gap (checked to 1e-6 of it), or -1 for an infinite one
    bool refined_better;
};

TEST(qp_gap, bounds_the_distance_to_the_optimum) {
    // The rounding of Q's entries moves a flat curvature by about 1e-16:
    // at 1e-6 the expected gap holds to 1e-9 of itself.
    const double flat = 1e-6;
    const double t = 10.0;
    const double vx = -0.5;  // the flat eigenvector (-sin, cos)
    const double vy = std::sqrt(3.0) / 2.0;
    small_qp bounded_box;  // min (x - 2)^2 over [0, 1]: at x = 1, d = -2 picks the upper bound
    bounded_box.cost = {-4.0};
    bounded_box.q = {{2.0}};
    bounded_box.col_lower = {0.0};
    bounded_box.col_upper = {1.0};
    bounded_box.offset = 4.0;
    small_qp row;  // min x1^2 + x2^2 s.t. x1 + x2 >= 2: x* = (1, 1), y = 2
    row.cost = {0.0, 0.0};
    row.q = {{2.0, 0.0}, {0.0, 2.0}};
    row.a = {{1.0}, {1.0}};
    row.col_lower = {-kNoBound, -kNoBound};
    row.col_upper = {kNoBound, kNoBound};
    row.row_lower = {2.0};
    row.row_upper = {kNoBound};
    small_qp row_above = row;
    row_above.row_lower = {-kNoBound};
    row_above.row_upper = {2.0};
    small_qp linear_free;  // min x, x free
    linear_free.cost = {1.0};
    linear_free.col_lower = {-kNoBound};
    linear_free.col_upper = {kNoBound};
    const std::vector<gap_case> cases = {
        {"free minimiser", rotated(flat, -kNoBound, kNoBound), {1.0, 2.0}, {}, true, 0.0, false},
        {"free, far along the flat direction",
         rotated(flat, -kNoBound, kNoBound),
         {1.0 + t * vx, 2.0 + t * vy},
         {},
         false,
         flat * t * t / 2.0,
         true},
        {"boxed, far along the flat direction",
         rotated(flat, -1e4, 1e4),
         {1.0 + t * vx, 2.0 + t * vy},
         {},
         false,
         flat * t * t / 2.0,
         true},
        {"at the bound its gradient picks", bounded_box, {1.0}, {}, true, 0.0, false},
        {"row with its multiplier", row, {1.0, 1.0}, {2.0}, true, 0.0, false},
        // A multiplier of the wrong sign is fitted again to the gradient.
        {"row with a multiplier of the wrong sign", row, {1.0, 1.0}, {-2.0}, true, 0.0, false},
        // x1 + x2 <= 2 does not hold (1, 1): y > 0 needs a lower side and
        // counts as 0, the bound is the unconstrained minimum 0, two below f.
        {"row whose side cannot hold the point", row_above, {1.0, 1.0}, {2.0}, false, 2.0, true},
        {"linear free column", linear_free, {3.0}, {}, false, -1.0, false},
        {"multiplier not a number", row, {1.0, 1.0}, {std::nan("")}, false, -1.0, false},
    };
    for (gap_case c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::qp_view view = c.qp.view();
        const zb::math::qp_gap_result result = zb::math::qp_dual_gap(view, c.x, c.y);
        EXPECT_EQ(result.within(1e-9), c.within);
        if (c.gap < 0) {
            EXPECT_FALSE(std::isfinite(result.gap()));
        } else {
            EXPECT_NEAR(result.gap(), c.gap, 1e-6 * c.gap + result.round_off + 1e-12);
            EXPECT_LE(result.bound, result.objective + result.round_off);
        }
        EXPECT_EQ(result.refined_better, c.refined_better);
    }
}

TEST(qp_gap, refines_an_ill_conditioned_point_to_the_minimiser) {
    // Condition 1e9; x is 100 from x* along the flat direction, with a
    // gradient of 1e-7 and a gap of 5e-6.
    small_qp qp = rotated(1e-9, -kNoBound, kNoBound);
    const zb::math::qp_view view = qp.view();
    const std::vector<double> x = {1.0 - 0.5 * 100.0, 2.0 + std::sqrt(3.0) / 2.0 * 100.0};
    const zb::math::qp_gap_result result = zb::math::qp_dual_gap(view, x, {});
    ASSERT_TRUE(result.refined_better);
    EXPECT_NEAR(result.refined[0], 1.0, 1e-4);
    EXPECT_NEAR(result.refined[1], 2.0, 1e-4);
    EXPECT_NEAR(result.objective - result.refined_objective, 5e-6, 1e-10);
    EXPECT_NEAR(result.gap(), 5e-6, 1e-10);
}

}  // namespace
