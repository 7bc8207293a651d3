// The dual bound of a convex QP at a point and its row multipliers: zero gap
// at a minimiser, the gap of a point left far along a flat direction seen
// (and the refined point found), the bound lost where a multiplier or a
// free column cannot be absorbed, and the gap held to the objective's
// terms.

#include "math/certificate.h"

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

    bool maximize = false;

    // The LP part and the cells of q(x) = 1/2 x'Qx (the lower triangle, the
    // diagonal halved), as the check reads them.
    struct cells final : zb::math::lp_cells {
        std::vector<std::size_t> row, col;
        std::vector<double> value;
        void visit(const visitor& cell) const override {
            for (std::size_t k = 0; k < value.size(); ++k) cell(row[k], col[k], value[k]);
        }
    };
    cells a_cells, q_cells;
    zb::math::lp_view lp;

    void prepare() {
        a_cells = {};
        q_cells = {};
        for (std::size_t j = 0; j < cost.size(); ++j) {
            if (j < a.size())
                for (std::size_t i = 0; i < a[j].size(); ++i)
                    if (a[j][i] != 0.0) {
                        a_cells.row.push_back(i);
                        a_cells.col.push_back(j);
                        a_cells.value.push_back(a[j][i]);
                    }
            if (j < q.size())
                for (std::size_t i = j; i < q[j].size(); ++i)
                    if (q[j][i] != 0.0) {
                        q_cells.row.push_back(i);
                        q_cells.col.push_back(j);
                        q_cells.value.push_back(i == j ? 0.5 * q[j][i] : q[j][i]);
                    }
        }
        lp = {};
        lp.rows = row_lower.size();
        lp.cols = cost.size();
        lp.cost = cost.data();
        lp.lower = col_lower.data();
        lp.upper = col_upper.data();
        lp.row_lower = row_lower.data();
        lp.row_upper = row_upper.data();
        lp.offset = offset;
        lp.maximize = maximize;
        lp.cells = &a_cells;
    }

    zb::math::qp_certificate check(const std::vector<double>& x, const std::vector<double>& y, double tolerance,
                                   double dual_share = zb::math::c_certificate_round_off) {
        prepare();
        return zb::math::check_qp_dual_bound(lp, q_cells, x.data(), y.empty() ? nullptr : y.data(), tolerance,
                                             dual_share);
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

TEST(qp_dual_bound, bounds_the_distance_to_the_optimum) {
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
        const zb::math::qp_certificate result = c.qp.check(c.x, c.y, 1e-9);
        EXPECT_EQ(result.check.holds, c.within);
        if (c.gap < 0) {
            EXPECT_FALSE(std::isfinite(result.check.bound));
        } else {
            ASSERT_TRUE(std::isfinite(result.check.bound));
            EXPECT_NEAR(result.check.value, c.gap, 1e-6 * c.gap + 1e-12);
            EXPECT_LE(result.check.bound, result.check.objective + 1e-12);
        }
        EXPECT_EQ(result.refined_better, c.refined_better);
    }
}

TEST(qp_dual_bound, refines_an_ill_conditioned_point_to_the_minimiser) {
    // Condition 1e9; x is 100 from x* along the flat direction, with a
    // gradient of 1e-7 and a gap of 5e-6.
    small_qp qp = rotated(1e-9, -kNoBound, kNoBound);
    const std::vector<double> x = {1.0 - 0.5 * 100.0, 2.0 + std::sqrt(3.0) / 2.0 * 100.0};
    const zb::math::qp_certificate result = qp.check(x, {}, 1e-9);
    ASSERT_TRUE(result.refined_better);
    EXPECT_NEAR(result.refined[0], 1.0, 1e-4);
    EXPECT_NEAR(result.refined[1], 2.0, 1e-4);
    EXPECT_NEAR(result.check.objective - result.refined_objective, 5e-6, 1e-10);
    EXPECT_NEAR(result.check.value, 5e-6, 1e-10);
    EXPECT_FALSE(result.check.holds);
}

// A proof handed on from an earlier check proves the same claim with the
// same bound; it is judged like any multipliers: one that does not fit the
// model, or does not prove the point, leaves the claim to the search, and
// no proof makes a point off the optimum hold.
TEST(qp_dual_bound, a_proof_handed_on_is_judged_again) {
    // Far along the flat direction: the gradient asks for the free
    // columns' infinite bounds, so only the refined point's bound (at the
    // minimiser) proves the gap of 5e-5.
    small_qp qp = rotated(1e-6, -kNoBound, kNoBound);
    const std::vector<double> x = {1.0 - 0.5 * 10.0, 2.0 + std::sqrt(3.0) / 2.0 * 10.0};
    const zb::math::qp_certificate first = qp.check(x, {}, 1e-4);
    ASSERT_TRUE(first.check.holds);
    ASSERT_EQ(first.proof.at.size(), 2U);
    EXPECT_NEAR(first.proof.at[0], 1.0, 1e-6);
    zb::math::qp_bound_proof shifted = first.proof;
    for (double& v : shifted.high) v *= 3.0;
    zb::math::qp_bound_proof short_one = first.proof;
    short_one.at.pop_back();
    struct proof_case {
        const char* name;
        zb::math::qp_bound_proof proof;
        std::vector<double> x;
        double tolerance;
        bool holds;
    };
    const std::vector<proof_case> cases = {
        {"the proof as found", first.proof, x, 1e-4, true},
        {"multipliers that prove nothing: the search decides", shifted, x, 1e-4, true},
        {"a point for another model: the search decides", short_one, x, 1e-4, true},
        {"the proof beside a point farther off",
         first.proof,
         {1.0 - 0.5 * 30.0, 2.0 + std::sqrt(3.0) / 2.0 * 30.0},
         1e-4,
         false},
    };
    for (const proof_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::qp_certificate again = zb::math::check_qp_dual_bound(
            qp.lp, qp.q_cells, c.x.data(), nullptr, c.tolerance, zb::math::c_certificate_round_off, &c.proof);
        EXPECT_EQ(again.check.holds, c.holds);
        ASSERT_TRUE(std::isfinite(again.check.bound));
        EXPECT_LE(again.check.bound, again.check.objective);
        if (c.holds) {
            EXPECT_NEAR(again.check.bound, first.check.bound, 1e-12 * std::fabs(first.check.bound));
        }
    }
}

}  // namespace

namespace {

struct rule_case {
    const char* name;
    small_qp qp;
    std::vector<double> x;
    std::vector<double> y;
    double tolerance;
    bool holds;
    double dual_share = zb::math::c_certificate_round_off;
};

small_qp one_column(double lower, double upper) {
    small_qp qp;
    qp.col_lower = {lower};
    qp.col_upper = {upper};
    return qp;
}

TEST(qp_dual_bound, reads_signs_and_scales_as_the_lp_bound) {
    // max -x1^2 - x2^2 s.t. x1 + x2 >= 2: the multiplier -2 keeps c - A'y
    // the reduced costs of the maximisation.
    small_qp max_row;
    max_row.cost = {0.0, 0.0};
    max_row.q = {{-2.0, 0.0}, {0.0, -2.0}};
    max_row.a = {{1.0}, {1.0}};
    max_row.col_lower = {-kNoBound, -kNoBound};
    max_row.col_upper = {kNoBound, kNoBound};
    max_row.row_lower = {2.0};
    max_row.row_upper = {kNoBound};
    max_row.maximize = true;
    small_qp min_row = max_row;
    min_row.q = {{2.0, 0.0}, {0.0, 2.0}};
    min_row.maximize = false;
    // min x^2 - 20x + 100 on [0, 20]: 0 at 10, its terms of 100 and 200;
    // the gap is held to |objective|, and below 1 to the terms' size up to
    // 1, not to the terms' size beyond it.
    small_qp square = one_column(0.0, 20.0);
    square.cost = {-20.0};
    square.q = {{2.0}};
    square.offset = 100.0;
    // min x1^2 + 3 x2 s.t. x1 + 0.1 x2 = 1, x2 free and linear: y = 30
    // leaves x2 the reduced cost 3 - 0.1 * 30 = -1.7e-16, the rounding of
    // 0.1, whose sign is not read.
    small_qp free_linear;
    free_linear.cost = {0.0, 3.0};
    free_linear.q = {{2.0, 0.0}, {0.0, 0.0}};
    free_linear.a = {{1.0}, {0.1}};
    free_linear.col_lower = {-kNoBound, -kNoBound};
    free_linear.col_upper = {kNoBound, kNoBound};
    free_linear.row_lower = {1.0};
    free_linear.row_upper = {1.0};
    // min x1^2 + 2 x2 s.t. x1 + x2 = 1, x2 >= 0: the optimum 1 at (1, 0).
    // At x1 = 1 + 1e-13 no multiplier cancels both the curved free x1 and
    // the linear x2 (2 - y = -2e-13 asks for x2's infinite bound): no
    // refinement of the multipliers, nor the rational check, proves it;
    // the reading of the doubles alone charges x2 at the point where its
    // reduced cost lies within the share of its terms a solver keeps.
    small_qp linear_at_bound;
    linear_at_bound.cost = {0.0, 2.0};
    linear_at_bound.q = {{2.0, 0.0}, {0.0, 0.0}};
    linear_at_bound.a = {{1.0}, {1.0}};
    linear_at_bound.col_lower = {-kNoBound, 0.0};
    linear_at_bound.col_upper = {kNoBound, kNoBound};
    linear_at_bound.row_lower = {1.0};
    linear_at_bound.row_upper = {1.0};
    const std::vector<double> off = {1.0 + 1e-13, 0.0};
    // The square below with every term shrunk by 1e-4 (its terms 3e-4): at
    // 10.1 the gap 1e-8 is far above 1e-6 of the terms, though below 1e-6.
    small_qp small_square = one_column(0.0, 20.0);
    small_square.cost = {-20e-6};
    small_square.q = {{2e-6}};
    small_square.offset = 100e-6;
    const std::vector<rule_case> cases = {
        {"a linear column's reduced cost within the dual share", linear_at_bound, off, {2.0 + 2e-13}, 1e-9, true, 1e-9},
        {"the same beyond a dual share of 0", linear_at_bound, off, {2.0 + 2e-13}, 1e-9, false, 0.0},
        {"maximisation with its multiplier", max_row, {1.0, 1.0}, {-2.0}, 1e-9, true},
        {"maximisation off the optimum", max_row, {1.5, 1.5}, {-3.0}, 1e-9, false},
        {"no multipliers: fitted on the row the point keeps at its side", min_row, {1.0, 1.0}, {}, 1e-9, true},
        {"a gap of 1e-6 within 1e-5 of 1", square, {10.001}, {}, 1e-5, true},
        {"a gap of 1e-6 beyond 1e-7 of 1, the terms of 200 aside", square, {10.001}, {}, 1e-7, false},
        {"a gap of 1e-8 beyond 1e-6 of terms of 3e-4", small_square, {10.1}, {}, 1e-6, false},
        {"a gap of 1e-12 within 1e-6 of terms of 3e-4", small_square, {10.001}, {}, 1e-6, true},
        {"a free linear column at the rounding of its multiplier", free_linear, {15.0, -140.0}, {30.0}, 1e-9, true},
    };
    for (rule_case c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::qp_certificate result = c.qp.check(c.x, c.y, c.tolerance, c.dual_share);
        EXPECT_EQ(result.check.holds, c.holds);
        if (result.check.holds) {
            EXPECT_EQ(result.check.fault, zb::math::certificate_fault::none);
            // The bound lies on the objective's side of the optimum.
            const double sense = c.qp.maximize ? -1.0 : 1.0;
            EXPECT_LE(sense * result.check.bound, sense * result.check.objective + 1e-12);
        }
    }
}

}  // namespace
