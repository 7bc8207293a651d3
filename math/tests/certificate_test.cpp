// The certificates of an LP's claims with worked numbers: the dual bound of
// an OPTIMUM, the ray of an UNBOUNDED and the Farkas ray of an INFEASIBLE,
// each with the readings a looser check lets through.

#include "math/certificate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace {

using zb::math::certificate_fault;

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// A small LP written out densely.
struct small_lp : zb::math::lp_cells {
    std::vector<std::vector<double>> a;  // rows
    std::vector<double> cost, lower, upper, row_lower, row_upper;
    double offset = 0;
    bool maximize = false;

    void visit(const visitor& cell) const override {
        for (std::size_t i = 0; i < a.size(); ++i)
            for (std::size_t j = 0; j < a[i].size(); ++j)
                if (a[i][j] != 0) cell(i, j, a[i][j]);
    }
    zb::math::lp_view view() const {
        zb::math::lp_view v;
        v.rows = row_lower.size();
        v.cols = cost.size();
        v.cost = cost.data();
        v.lower = lower.data();
        v.upper = upper.data();
        v.row_lower = row_lower.data();
        v.row_upper = row_upper.data();
        v.offset = offset;
        v.maximize = maximize;
        v.cells = this;
        return v;
    }
};

small_lp make_lp(std::vector<std::vector<double>> a, std::vector<double> cost, std::vector<double> lower,
                 std::vector<double> upper, std::vector<double> row_lower, std::vector<double> row_upper,
                 double offset = 0, bool maximize = false) {
    small_lp lp;
    lp.a = std::move(a);
    lp.cost = std::move(cost);
    lp.lower = std::move(lower);
    lp.upper = std::move(upper);
    lp.row_lower = std::move(row_lower);
    lp.row_upper = std::move(row_upper);
    lp.offset = offset;
    lp.maximize = maximize;
    return lp;
}

// min x + y  s.t.  x + y >= 2,  x, y >= 0: optimum 2.
const small_lp cover = make_lp({{1, 1}}, {1, 1}, {0, 0}, {kNoLimit, kNoLimit}, {2}, {kNoLimit});
// min x - 0.999999999 y  s.t.  x - y = 0.5,  x, y in [1e10, 2e10]: optimum 10.5 at y = 1e10.
const small_lp wide = make_lp({{1, -1}}, {1, -0.999999999}, {1e10, 1e10}, {2e10, 2e10}, {0.5}, {0.5});
// min -x + 3.6e-8 z  s.t.  x <= 12,  x >= 0, z free and in no row: unbounded along -z.
const small_lp tiny_cost = make_lp({{1, 0}}, {-1, 3.6e-8}, {0, -kNoLimit}, {kNoLimit, kNoLimit}, {-kNoLimit}, {12});
// min -x  s.t.  x - y <= 1,  x, y >= 0: unbounded along (1, 1).
const small_lp open_ray = make_lp({{1, -1}}, {-1, 0}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit}, {1});
// max 3x + 2y + 10  s.t.  x + y <= 4,  x in [0, 3], y >= 0: optimum 21 at (3, 1).
const small_lp max_offset = make_lp({{1, 1}}, {3, 2}, {0, 0}, {3, kNoLimit}, {-kNoLimit}, {4}, 10, true);
// min x - y  s.t.  2 <= x + y <= 5,  x, y in [0, 10]: optimum -5 at (0, 5).
const small_lp ranged = make_lp({{1, 1}}, {1, -1}, {0, 0}, {10, 10}, {2}, {5});
// min -1.3e7 x0 + 20 x1 - 15000 x4 + 1e5 x5  s.t.  x0 - 1e6 x1 <= 0,
// x4 - 1e9 x5 <= 0, x4 <= 830.79, x1 + x5 <= 1; x0, x4 >= 0, x1, x5 in [0, 1]:
// the multiplier -1999.9 of `x4 <= 830.79` is 1.5e-10 of the largest one
// (20 - 1.3e13), and no round-off.
const small_lp big_m =
    make_lp({{1, -1e6, 0, 0}, {0, 0, 1, -1e9}, {0, 0, 1, 0}, {0, 1, 0, 1}}, {-1.3e7, 20, -15000, 1e5}, {0, 0, 0, 0},
            {kNoLimit, 1, kNoLimit, 1}, {-kNoLimit, -kNoLimit, -kNoLimit, -kNoLimit}, {0, 0, 830.79, 1});
// min x  s.t.  x >= 1e8: optimum 1e8.
const small_lp large = make_lp({{1}}, {1}, {-kNoLimit}, {kNoLimit}, {1e8}, {kNoLimit});
// min 1e11 x0 - 1e-11 x1  s.t.  x0 >= 1,  x0 - x1 >= 0,  x0 >= 0, x1 free:
// optimum 1e11 - 1e-11 at (1, 1), by the multipliers 1e11 - 1e-11 and 1e-11
// (1e-22 of the first, and no round-off: without it x1's cost asks for its
// infinite bound).
const small_lp tiny_beside_huge =
    make_lp({{1, 0}, {1, -1}}, {1e11, -1e-11}, {0, -kNoLimit}, {kNoLimit, kNoLimit}, {1, 0}, {kNoLimit, kNoLimit});
// min x0 + x1  s.t.  x0 + x1 >= 2,  x2 <= 5,  x0, x1 >= 0, x2 free of cost 0:
// the multiplier -1e-14 of the second row is round-off beside the first's 1.
const small_lp cover_and_free = make_lp({{1, 1, 0}, {0, 0, 1}}, {1, 1, 0}, {0, 0, -kNoLimit},
                                        {kNoLimit, kNoLimit, kNoLimit}, {2, -kNoLimit}, {kNoLimit, 5});
// min -9.4e-9 x0 + 1.6e7 x1  s.t.  1e6 x0 >= -4000002,  3 x0 - x1 = -12,
// 3e6 x0 + 3e6 x1 = -1.2e7,  x0 <= -1, x1 in [-1e9, 1e9]: optimum 3.76e-8
// at (-4, 0). The multipliers (0, -4e6, 4) cancel x1's cost exactly, and
// leave x0 its cost at its upper bound: bound 9.4e-9. Its reduced cost
// counted at the round-off of a sum of 3.2e7 over x1's range of 1e9 would
// put the bound 0.03 below.
const small_lp cancelling = make_lp({{1e6, 0}, {3, -1}, {3e6, 3e6}}, {-9.4e-9, 1.6e7}, {-kNoLimit, -1e9}, {-1, 1e9},
                                    {-4000002, -12, -1.2e7}, {kNoLimit, -12, -1.2e7});

struct bound_case {
    const char* name;
    const small_lp* lp;
    std::vector<double> x;
    std::vector<double> y;
    bool holds;
    certificate_fault fault;
    double bound;  // the safe bound in the model's sense (when finite)
};

TEST(certificate, an_optimum_holds_by_the_dual_bound_of_its_row_multipliers) {
    const std::vector<bound_case> cases = {
        {"cover at its optimum", &cover, {1, 1}, {1}, true, certificate_fault::none, 2},
        // x0 inside its bounds asks for a reduced cost of 0: the multiplier
        // is refined from 0.5 to 1, which proves (2, 0) and not (3, 0).
        {"cover, multipliers of half the bound, refined", &cover, {2, 0}, {0.5}, true, certificate_fault::none, 2},
        {"cover, a point above the optimum", &cover, {3, 0}, {0.5}, false, certificate_fault::gap, 1},
        // A reduced cost of 1e-9 over a range of 1e10 is 10 in the objective:
        // the point at 20.5 is 10 above every bound, the one at 10.5 holds.
        {"wide range, 20.5 claimed", &wide, {2e10, 2e10 - 0.5}, {1}, false, certificate_fault::gap, 10.5},
        {"wide range, 10.5", &wide, {1e10 + 0.5, 1e10}, {1}, true, certificate_fault::none, 10.5},
        // A cost of 3.6e-8 on a free column is no round-off of anything: the bound is -infinity.
        {"tiny cost on a free column", &tiny_cost, {12, 0}, {-1}, false, certificate_fault::open_column_bound, 0},
        // The reduced cost -1 of y asks for its infinite upper bound.
        {"wrong-sign reduced cost on an infinite bound",
         &open_ray,
         {1, 0},
         {-1},
         false,
         certificate_fault::open_column_bound,
         0},
        {"maximisation with an offset", &max_offset, {3, 1}, {2}, true, certificate_fault::none, 21},
        // The multiplier -1 selects the right side 5; the left side 2 would give -2.
        {"ranged row, the side the sign selects", &ranged, {0, 5}, {-1}, true, certificate_fault::none, -5},
        // A multiplier whose sign selects the open side bounds nothing: taken as 0.
        {"multiplier selecting an open side", &cover, {1, 1}, {-1}, false, certificate_fault::gap, 0},
        // The tolerance is taken of the objective's own size: 50 off 1e8 is within 1e-6.
        {"50 above a bound of 1e8", &large, {1e8 + 50}, {1}, true, certificate_fault::none, 1e8},
        {"500 above a bound of 1e8", &large, {1e8 + 500}, {1}, false, certificate_fault::gap, 1e8},
        {"multiplier no number", &cover, {1, 1}, {std::nan("")}, false, certificate_fault::not_finite, 0},
        {"a multiplier 1e-22 of the largest that is no round-off",
         &tiny_beside_huge,
         {1, 1},
         {1e11 - 1e-11, 1e-11},
         true,
         certificate_fault::none,
         1e11 - 1e-11},
        {"a multiplier that is round-off beside the others",
         &cover_and_free,
         {1, 1, 0},
         {1, -1e-14},
         true,
         certificate_fault::none,
         2},
        // Neither reading bounds it in doubles (x1's reduced cost 1e-11 asks
        // for its infinite bound); in rationals the two multipliers are
        // moved by 1e-11 so that both reduced costs are exactly 0.
        {"a wrong multiplier beside a huge one, repaired exactly",
         &tiny_beside_huge,
         {1, 1},
         {1e11 - 1e-11, 2e-11},
         true,
         certificate_fault::none,
         1e11 - 1e-11},
        {"multipliers that cancel a cost exactly over a range of 1e9",
         &cancelling,
         {-4, 0},
         {0, -4e6, 4},
         true,
         certificate_fault::none,
         9.4e-9},
        // The same multipliers off by a few units in the last place leave x1
        // a reduced cost of 3.4e-10, 0.34 over its range; refined in double
        // length (x1 = 0 lies inside its bounds) they cancel it.
        {"multipliers a few units off over a range of 1e9, refined",
         &cancelling,
         {-4, 0},
         {0, -4000000.0000000023, 3.9999999999999991},
         true,
         certificate_fault::none,
         9.4e-9},
        {"big-M rows and a small multiplier beside them",
         &big_m,
         {1e6 * (1 - 8.3079e-7), 1 - 8.3079e-7, 830.79, 8.3079e-7},
         {-1.3e7, (1e5 + 1.3e13 - 20) / -1e9, -15000 + (1e5 + 1.3e13 - 20) / 1e9, 20 - 1.3e13},
         true,
         certificate_fault::none,
         -1.3e7 * 1e6 * (1 - 8.3079e-7) + 20 * (1 - 8.3079e-7) - 15000 * 830.79 + 1e5 * 8.3079e-7},
    };
    for (const bound_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::certificate_check check =
            zb::math::check_dual_bound(c.lp->view(), c.x.data(), c.y.data(), 1e-6);
        EXPECT_EQ(check.holds, c.holds);
        EXPECT_EQ(check.fault, c.fault);
        if (c.fault == certificate_fault::none || c.fault == certificate_fault::gap) {
            EXPECT_NEAR(check.bound, c.bound, 1e-6 * std::max(1.0, std::fabs(c.bound)));
        }
    }
}

TEST(certificate, the_dual_bound_is_never_above_the_optimum) {
    // Whatever the multipliers, the bound stays at or below 2 for cover.
    for (double y : {-3.0, 0.0, 0.25, 0.999, 1.0, 1.001, 4.0}) {
        SCOPED_TRACE(y);
        const std::vector<double> x = {1, 1};
        const zb::math::certificate_check check = zb::math::check_dual_bound(cover.view(), x.data(), &y, 1e-6);
        if (check.fault != certificate_fault::open_column_bound) {
            EXPECT_LE(check.bound, 2.0);
        }
    }
}

TEST(certificate, the_dual_bound_of_multipliers_near_cancelling_ones_stays_below_the_optimum) {
    // Each multiplier moved by up to 8 units in the last place: however
    // near the reduced costs come to cancelling, the safe bound stays at
    // or below the optimum 3.76e-8 (it passes it by at most the round-off
    // of the objective's own sum).
    const std::vector<double> x = {-4, 0};
    for (int a = -8; a <= 8; ++a) {
        for (int b = -8; b <= 8; ++b) {
            double y1 = -4e6;
            double y2 = 4;
            for (int k = 0; k < std::abs(a); ++k) y1 = std::nextafter(y1, a > 0 ? kNoLimit : -kNoLimit);
            for (int k = 0; k < std::abs(b); ++k) y2 = std::nextafter(y2, b > 0 ? kNoLimit : -kNoLimit);
            const std::vector<double> y = {0, y1, y2};
            SCOPED_TRACE(testing::Message() << a << " " << b);
            const zb::math::certificate_check check =
                zb::math::check_dual_bound(cancelling.view(), x.data(), y.data(), 1e-6);
            if (check.fault != certificate_fault::open_column_bound) {
                EXPECT_LE(check.bound, 3.76e-8);
            }
        }
    }
}

// min x0 s.t. 3 x0 = 1 over [-1e11, 1e11]: the dual 1/3 has no double, and
// the reduced cost 1 - 3 fl(1/3) = 2^-54 of the basic column, charged over
// its range, is 5.6e-6 off the bound; in double length it cancels.
const small_lp a_third = make_lp({{3}}, {1}, {-1e11}, {1e11}, {1}, {1});
const double third_high = 1.0 / 3.0;
const double third_low = std::fma(-3.0, third_high, 1.0) / 3.0;

TEST(certificate, multipliers_in_double_length_prove_what_doubles_cannot) {
    const std::vector<double> x = {third_high};
    // The check refines a multiplier in doubles to double length itself
    // where the point's column lies inside its bounds.
    const zb::math::certificate_check single = zb::math::check_dual_bound(a_third.view(), x.data(), &third_high, 1e-6);
    EXPECT_TRUE(single.holds);
    const zb::math::certificate_check doubled =
        zb::math::check_dual_bound(a_third.view(), x.data(), &third_high, &third_low, 1e-6);
    EXPECT_TRUE(doubled.holds);
    EXPECT_NEAR(doubled.bound, 1.0 / 3.0, 1e-15);
    // No low part is the check of doubles; one that is no number proves nothing.
    const zb::math::certificate_check none =
        zb::math::check_dual_bound(a_third.view(), x.data(), &third_high, nullptr, 1e-6);
    EXPECT_TRUE(none.holds);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(zb::math::check_dual_bound(a_third.view(), x.data(), &third_high, &nan, 1e-6).fault,
              certificate_fault::not_finite);
    // A maximisation reads the low part with the same sign as the high one.
    small_lp maximised = a_third;
    maximised.cost = {-1};
    maximised.maximize = true;
    const double minus_high = -third_high;
    const double minus_low = -third_low;
    const zb::math::certificate_check max_check =
        zb::math::check_dual_bound(maximised.view(), x.data(), &minus_high, &minus_low, 1e-6);
    EXPECT_TRUE(max_check.holds);
    // A low part whose sum with the high one turns its sign selects the
    // other side: for cover (x0 + x1 >= 1, open above) that multiplier is
    // no multiplier, and the bound is that of y = 0.
    const std::vector<double> cover_x = {1, 1};
    const double small_high = 0.5;
    const double turning_low = -1.0;
    const zb::math::certificate_check turned =
        zb::math::check_dual_bound(cover.view(), cover_x.data(), &small_high, &turning_low, 1e-6);
    const double zero = 0.0;
    EXPECT_EQ(turned.bound, zb::math::check_dual_bound(cover.view(), cover_x.data(), &zero, 1e-6).bound);
}

TEST(certificate, the_dual_bound_of_a_low_part_near_the_exact_one_stays_below_the_optimum) {
    // The low part moved by up to 16 units of 2^-60 (its last place is
    // 2^-108), and the high part by up to 2 units in its last place: the
    // safe bound never passes the optimum 1/3 (the double above fl(1/3)
    // rounds it from above). The same for the cancelling LP's multipliers
    // with low parts of a few units of their last place.
    const std::vector<double> x = {third_high};
    const double above_a_third = std::nextafter(third_high, 1.0);
    for (int h = -2; h <= 2; ++h) {
        double high = third_high;
        for (int k = 0; k < std::abs(h); ++k) high = std::nextafter(high, h > 0 ? kNoLimit : -kNoLimit);
        for (int l = -16; l <= 16; ++l) {
            const double low = third_low + l * 0x1p-60;
            SCOPED_TRACE(testing::Message() << h << " " << l);
            const zb::math::certificate_check check =
                zb::math::check_dual_bound(a_third.view(), x.data(), &high, &low, 1e-6);
            if (check.fault != certificate_fault::open_column_bound) {
                EXPECT_LE(check.bound, above_a_third);
            }
        }
    }
    const std::vector<double> cancelling_x = {-4, 0};
    for (int a = -8; a <= 8; ++a) {
        for (int b = -8; b <= 8; ++b) {
            const std::vector<double> y = {0, -4e6, 4};
            const std::vector<double> y_low = {0, a * 0x1p-32, b * 0x1p-54};
            SCOPED_TRACE(testing::Message() << a << " " << b);
            const zb::math::certificate_check check =
                zb::math::check_dual_bound(cancelling.view(), cancelling_x.data(), y.data(), y_low.data(), 1e-6);
            if (check.fault != certificate_fault::open_column_bound) {
                EXPECT_LE(check.bound, 3.76e-8);
            }
        }
    }
}

TEST(certificate, reduced_costs_the_multipliers_cancel_come_out_exactly_zero) {
    // 1.6e7 - (4e6 + 1.2e7) is 0 to the last digit; x0 keeps its cost.
    const std::vector<double> y = {0, -4e6, 4};
    const std::vector<double> r = zb::math::reduced_costs_of_multipliers(cancelling.view(), y.data());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], -9.4e-9);
    EXPECT_EQ(r[1], 0.0);
    // One unit in the last place of y2 leaves 3e6 of it: 1.3e-9, not 0.
    const std::vector<double> off = {0, -4e6, std::nextafter(4.0, 5.0)};
    const std::vector<double> moved = zb::math::reduced_costs_of_multipliers(cancelling.view(), off.data());
    EXPECT_DOUBLE_EQ(moved[1], -3e6 * (std::nextafter(4.0, 5.0) - 4.0));
}

struct ray_case {
    const char* name;
    const small_lp* lp;
    std::vector<double> d;
    bool holds;
    certificate_fault fault;
};

TEST(certificate, an_unbounded_claim_holds_by_a_falling_ray_of_the_recession_cone) {
    const small_lp equality = make_lp({{1, -1}}, {-1, 0}, {0, 0}, {kNoLimit, kNoLimit}, {0}, {0});
    const small_lp above = make_lp({{1, -1}}, {-1, 0}, {0, 0}, {kNoLimit, kNoLimit}, {0}, {kNoLimit});
    const small_lp maximum = make_lp({{1, -1}}, {1, 0}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit}, {1}, 0, true);
    const std::vector<ray_case> cases = {
        {"along (1, 1)", &open_ray, {1, 1}, true, certificate_fault::none},
        {"the row moves to its side", &open_ray, {1, 0}, false, certificate_fault::row_moves},
        {"against the bounds", &open_ray, {-1, -1}, false, certificate_fault::leaves_cone},
        {"flat: the objective does not fall", &open_ray, {0, 1}, false, certificate_fault::no_descent},
        {"the zero ray", &open_ray, {0, 0}, false, certificate_fault::no_descent},
        // A cost of 3.6e-8 falls along -z as surely as a cost of 1.
        {"tiny cost on a free column", &tiny_cost, {0, -1}, true, certificate_fault::none},
        {"equality row kept", &equality, {1, 1}, true, certificate_fault::none},
        // A ray of the equality that misses it is moved onto it exactly:
        // (0.5, 0.5); one whose only entry the row cancels is no ray.
        {"equality row moved, repaired", &equality, {1, 0.5}, true, certificate_fault::none},
        {"equality row moved by the only entry", &equality, {1, 0}, false, certificate_fault::row_moves},
        {"inequality row opens", &above, {1, 0}, true, certificate_fault::none},
        {"maximisation", &maximum, {1, 1}, true, certificate_fault::none},
        {"round-off off the cone and the row", &open_ray, {1, 1 - 1e-12}, true, certificate_fault::none},
        {"entry no number", &open_ray, {1, kNoLimit}, false, certificate_fault::not_finite},
    };
    for (const ray_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::certificate_check check = zb::math::check_ray(c.lp->view(), c.d.data());
        EXPECT_EQ(check.holds, c.holds);
        EXPECT_EQ(check.fault, c.fault);
    }
}

struct farkas_case {
    const char* name;
    const small_lp* lp;
    std::vector<double> y;
    bool holds;
};

TEST(certificate, an_infeasible_claim_holds_by_a_farkas_ray) {
    // x + y <= 1 and x + y >= 2.
    const small_lp apart =
        make_lp({{1, 1}, {1, 1}}, {0, 0}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit, 2}, {1, kNoLimit});
    // x + y >= 3 with x, y in [0, 1].
    const small_lp boxed = make_lp({{1, 1}}, {0, 0}, {0, 0}, {1, 1}, {3}, {kNoLimit});
    // x + y >= 2 with x, y in [0, 1]: feasible at (1, 1), no gap to prove anything.
    const small_lp touching = make_lp({{1, 1}}, {0, 0}, {0, 0}, {1, 1}, {2}, {kNoLimit});
    const std::vector<farkas_case> cases = {
        {"rows apart", &apart, {1, -1}, true},
        {"rows apart, multipliers of one sign", &apart, {1, 1}, false},
        {"bounds below the row", &boxed, {1}, true},
        {"bounds below the row, negated", &boxed, {-1}, true},
        {"a feasible model", &touching, {1}, false},
        {"no multiplier", &boxed, {0}, false},
        {"multiplier no number", &boxed, {kNoLimit}, false},
    };
    for (const farkas_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zb::math::check_farkas_ray(c.lp->view(), c.y.data()).holds, c.holds);
    }
}

// The models on which a looser reading of a certificate claims wrongly or
// refuses a right claim: a solver's tolerance taken as proof, a fixed share
// of a sum's terms taken as its round-off, a sign the doubles cannot decide.
//
// max x - 0.9999999 y  s.t.  x - y <= 1,  y - x <= 1,  x, y >= 0: unbounded
// along (1, 1), by 1e-7 per unit.
const small_lp gain_1e7 =
    make_lp({{1, -1}, {-1, 1}}, {1, -0.9999999}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit, -kNoLimit}, {1, 1}, 0, true);
// min -1e6 x + 999999.9998 y  s.t. the same rows: unbounded along (1, 1),
// by 2e-10 of the terms of its slope.
const small_lp gain_2e10 =
    make_lp({{1, -1}, {-1, 1}}, {-1e6, 999999.9998}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit, -kNoLimit}, {1, 1});
// min -1e-12 f - 1e6 x  s.t.  -5 <= f - g,  f - g <= 5,  g + 1e-6 x <= 50;
// f, g free, x in [0, 1e10]: optimum -1e16 + 9.945e-9 at (-9945, -9950, 1e10).
const small_lp tiny_cost_pair =
    make_lp({{1, -1, 0}, {1, -1, 0}, {0, 1, 1e-6}}, {-1e-12, 0, -1e6}, {-kNoLimit, -kNoLimit, 0},
            {kNoLimit, kNoLimit, 1e10}, {-5, -kNoLimit, -kNoLimit}, {kNoLimit, 5, 50});
// min -1e6 x  s.t.  x + 1e-9 f <= 100,  -5 <= f - g <= 5;  x in [0, 1e10],
// f, g free: optimum -1e16; (1e-9, -1, -1) moves the bounded x.
const small_lp bounded_not_a_ray = make_lp({{1, 1e-9, 0}, {0, 1, -1}}, {-1e6, 0, 0}, {0, -kNoLimit, -kNoLimit},
                                           {1e10, kNoLimit, kNoLimit}, {-kNoLimit, -5}, {100, 5});
// min -x - y  s.t.  x + y <= 2,  x, y >= 0: optimum -2.
const small_lp capped_pair = make_lp({{1, 1}}, {-1, -1}, {0, 0}, {kNoLimit, kNoLimit}, {-kNoLimit}, {2});
// min -x  s.t.  x - 3 y = 0,  x, y >= 0: unbounded along (3, 1); the ray
// (1, fl(1/3)) a solver hands moves the row by 2^-54.
const small_lp a_third_ray = make_lp({{1, -3}}, {-1, 0}, {0, 0}, {kNoLimit, kNoLimit}, {0}, {0});
// min -x  s.t.  x - y <= 1;  x, y >= 0, z >= 0 in no row.
const small_lp open_ray_beside_z =
    make_lp({{1, -1, 0}}, {-1, 0, 0}, {0, 0, 0}, {kNoLimit, kNoLimit, kNoLimit}, {-kNoLimit}, {1});
// x1 - 1e4 x0 >= 1,  x2 - 1e4 x1 >= 0,  x3 - 1e4 x2 >= 0,  1e-8 x3 <= 0.5,
// x >= 0: infeasible (x3 >= 1e8); the multipliers (1, 1e-4, 1e-8, -1) leave
// x2 a coefficient of 2.7e-21 toward its infinite bound.
const small_lp farkas_chain =
    make_lp({{-1e4, 1, 0, 0}, {0, -1e4, 1, 0}, {0, 0, -1e4, 1}, {0, 0, 0, 1e-8}}, {0, 0, 0, 0}, {0, 0, 0, 0},
            {kNoLimit, kNoLimit, kNoLimit, kNoLimit}, {1, 0, 0, -kNoLimit}, {kNoLimit, kNoLimit, kNoLimit, 0.5});
// Three rows through the one feasible point (-1, 1), both columns free:
// (1, 7, 4) cancels A exactly and leaves the sides at 0, which proves
// nothing; 1e-10 more on the last row moves A'y by (-0.3, -0.1).
const small_lp single_point =
    make_lp({{-2e9, -3e9}, {2e9, 1e9}, {-3e9, -1e9}}, {0, -2998000000}, {-kNoLimit, -kNoLimit}, {kNoLimit, kNoLimit},
            {-1e9, -1e9, 2e9}, {kNoLimit, kNoLimit, kNoLimit});

TEST(certificate, no_tolerance_is_read_as_proof) {
    const auto dual = [](const small_lp& lp, const std::vector<double>& x, const std::vector<double>& y, bool& holds) {
        // A solver's dual tolerance of 1e-6 passed as the share changes nothing.
        const zb::math::certificate_check c = zb::math::check_dual_bound(lp.view(), x.data(), y.data(), 1e-6, 1e-6);
        holds = c.holds;
        return c.fault;
    };
    const auto ray = [](const small_lp& lp, const std::vector<double>& d, bool& holds) {
        const zb::math::certificate_check c = zb::math::check_ray(lp.view(), d.data());
        holds = c.holds;
        return c.fault;
    };
    const auto farkas = [](const small_lp& lp, const std::vector<double>& y, bool& holds) {
        const zb::math::certificate_check c = zb::math::check_farkas_ray(lp.view(), y.data(), 1e-6);
        holds = c.holds;
        return c.fault;
    };
    struct run {
        const char* name;
        std::function<certificate_fault(bool&)> check;
        bool holds;
        certificate_fault fault;
    };
    const std::vector<run> runs = {
        // A reduced cost of 1e-7 toward y's infinite bound is no round-off.
        {"optimum claimed on a ray of gain 1e-7",
         [&](bool& h) {
             return dual(gain_1e7, {1, 0}, {1, 0}, h);
         },
         false, certificate_fault::open_column_bound},
        // f's cost -1e-12 is left by multipliers 0 on a free column; in
        // rationals the multipliers of the rows of f and g take it up.
        {"tiny cost on a free pair, multipliers 0",
         [&](bool& h) {
             return dual(tiny_cost_pair, {-9945, -9950, 1e10}, {0, 0, 0}, h);
         },
         true, certificate_fault::none},
        // Both reduced costs -2^-40 ask for infinite upper bounds; the row
        // caps x and y at 2, which bounds them by 2^-39 each.
        {"reduced costs toward bounds a row implies",
         [&](bool& h) {
             return dual(capped_pair, {2, 0}, {-1 + 0x1p-40}, h);
         },
         true, certificate_fault::none},
        {"ray of gain 1e-7 per unit",
         [&](bool& h) {
             return ray(gain_1e7, {1, 1}, h);
         },
         true, certificate_fault::none},
        {"ray of gain 2e-10 of its terms",
         [&](bool& h) {
             return ray(gain_2e10, {1, 1}, h);
         },
         true, certificate_fault::none},
        {"ray moving a bounded column by 1e-9 of its largest entry",
         [&](bool& h) {
             return ray(bounded_not_a_ray, {1e-9, -1, -1}, h);
         },
         false, certificate_fault::leaves_cone},
        // An entry of -1e-17 on z >= 0 is round-off of the ray's scale: read as 0.
        {"entry off the cone by round-off",
         [&](bool& h) {
             return ray(open_ray_beside_z, {1, 1, -1e-17}, h);
         },
         true, certificate_fault::none},
        {"row moved by 2^-54, repaired exactly",
         [&](bool& h) {
             return ray(a_third_ray, {1, 1.0 / 3.0}, h);
         },
         true, certificate_fault::none},
        {"row moved by 1e-6 of the ray",
         [&](bool& h) {
             return ray(a_third_ray, {1, 0.333333}, h);
         },
         true, certificate_fault::none},
        {"Farkas ray over 1e8",
         [&](bool& h) {
             return farkas(farkas_chain, {1, 1e-4, 1e-8, -1}, h);
         },
         true, certificate_fault::none},
        {"Farkas ray over 1e8, negated",
         [&](bool& h) {
             return farkas(farkas_chain, {-1, -1e-4, -1e-8, 1}, h);
         },
         true, certificate_fault::none},
        {"Farkas ray of a single feasible point",
         [&](bool& h) {
             return farkas(single_point, {1, 7, 4 + 1e-10}, h);
         },
         false, certificate_fault::no_separation},
        {"exact combination of a single feasible point",
         [&](bool& h) {
             return farkas(single_point, {1, 7, 4}, h);
         },
         false, certificate_fault::no_separation},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.name);
        bool holds = !r.holds;
        EXPECT_EQ(r.check(holds), r.fault);
        EXPECT_EQ(holds, r.holds);
    }
}

// `copies` copies of `block` side by side, each on rows and columns of its
// own: a model past the size of the rational check made of small ones.
small_lp side_by_side(const small_lp& block, std::size_t copies) {
    small_lp lp;
    const std::size_t n = block.cost.size();
    for (std::size_t c = 0; c < copies; ++c) {
        for (const std::vector<double>& row : block.a) {
            std::vector<double> placed(c * n, 0.0);
            placed.insert(placed.end(), row.begin(), row.end());
            lp.a.push_back(std::move(placed));
        }
        lp.cost.insert(lp.cost.end(), block.cost.begin(), block.cost.end());
        lp.lower.insert(lp.lower.end(), block.lower.begin(), block.lower.end());
        lp.upper.insert(lp.upper.end(), block.upper.begin(), block.upper.end());
        lp.row_lower.insert(lp.row_lower.end(), block.row_lower.begin(), block.row_lower.end());
        lp.row_upper.insert(lp.row_upper.end(), block.row_upper.begin(), block.row_upper.end());
    }
    lp.maximize = block.maximize;
    return lp;
}

std::vector<double> repeated(const std::vector<double>& v, std::size_t copies) {
    std::vector<double> out;
    for (std::size_t c = 0; c < copies; ++c) out.insert(out.end(), v.begin(), v.end());
    return out;
}

TEST(certificate, past_the_rational_check_no_tolerance_is_read_either) {
    // min a + (1 - 1e-9) b  s.t.  a + b >= 1;  a, b >= 0: at (1, 0) within
    // 1e-9 of the optimum, but y = 1 leaves b a reduced cost of -1e-9
    // toward its infinite bound; y = 1 - 1e-9 proves it.
    const small_lp near_degenerate = make_lp({{1, 1}}, {1, 1 - 1e-9}, {0, 0}, {kNoLimit, kNoLimit}, {1}, {kNoLimit});
    // x1 - x2 <= -1,  x2 - x3 <= 0,  x3 <= 0,  x >= 0: infeasible; the
    // multipliers (-1, -1 + 1e-9, -1) leave x2 a coefficient of -1e-9
    // toward its infinite bound, which no row caps.
    const small_lp farkas_step = make_lp({{1, -1, 0}, {0, 1, -1}, {0, 0, 1}}, {0, 0, 0}, {0, 0, 0},
                                         {kNoLimit, kNoLimit, kNoLimit}, {-kNoLimit, -kNoLimit, -kNoLimit}, {-1, 0, 0});
    struct past_case {
        const char* name;
        const small_lp* block;
        std::size_t copies;
        std::vector<double> x;  // empty: a Farkas ray y
        std::vector<double> y;
        bool holds;
        certificate_fault fault;
    };
    const std::vector<past_case> cases = {
        // Unbounded along (1, 1) in each copy: a solver's dual tolerance of
        // 1e-6 read as zero would certify the optimum.
        {"optimum claimed on rays of gain 1e-7",
         &gain_1e7,
         150,
         {1, 0},
         {1, 0},
         false,
         certificate_fault::open_column_bound},
        {"reduced costs of -1e-9 repaired to the right sign",
         &near_degenerate,
         300,
         {1, 0},
         {1},
         true,
         certificate_fault::none},
        {"Farkas coefficients of -1e-9 repaired to the right sign",
         &farkas_step,
         200,
         {},
         {-1, -1 + 1e-9, -1},
         true,
         certificate_fault::none},
        {"Farkas multipliers that prove nothing",
         &farkas_step,
         200,
         {},
         {0, -1, -1},
         false,
         certificate_fault::no_separation},
    };
    for (const past_case& c : cases) {
        SCOPED_TRACE(c.name);
        const small_lp lp = side_by_side(*c.block, c.copies);
        ASSERT_GT(lp.cost.size() + lp.row_lower.size(), zb::math::c_exact_check_lines);
        const std::vector<double> y = repeated(c.y, c.copies);
        zb::math::certificate_check check;
        if (c.x.empty()) {
            check = zb::math::check_farkas_ray(lp.view(), y.data(), 1e-6);
        } else {
            const std::vector<double> x = repeated(c.x, c.copies);
            check = zb::math::check_dual_bound(lp.view(), x.data(), y.data(), 1e-6, 1e-6);
        }
        EXPECT_EQ(check.holds, c.holds);
        EXPECT_EQ(check.fault, c.fault);
    }
}

TEST(certificate, the_optimum_repaired_exactly_is_the_exact_optimum) {
    // The bound found for the tiny-cost pair lies at the exact optimum
    // -1e16 + 9.945e-9 (as doubles: -1e16), never above it; the point is
    // within 1e-15 of it (g = -9950 is 5e-13 off the vertex).
    const std::vector<double> x = {-9945, -9950, 1e10};
    const std::vector<double> y = {0, 0, 0};
    const zb::math::certificate_check c = zb::math::check_dual_bound(tiny_cost_pair.view(), x.data(), y.data(), 1e-15);
    EXPECT_TRUE(c.holds);
    EXPECT_EQ(c.bound, -1e16);
    // The point one unit off x's bound is 1e6 above it: no tolerance of 0 lets it pass.
    const std::vector<double> off = {-9945, -9950, 1e10 - 1};
    EXPECT_FALSE(zb::math::check_dual_bound(tiny_cost_pair.view(), off.data(), y.data(), 1e-12).holds);
}

TEST(certificate, an_infeasible_claim_holds_by_an_exact_argument_without_multipliers) {
    struct exact_case {
        const char* name;
        small_lp lp;
        bool holds;
        certificate_fault fault;
        std::size_t index;
    };
    const std::vector<exact_case> cases = {
        // 0 >= 1 on a row without entries; x in [0, 4].
        {"empty row above 0", make_lp({{0}, {1}}, {1}, {0}, {4}, {1, -kNoLimit}, {kNoLimit, 4}), true,
         certificate_fault::no_separation, 0},
        {"empty row below 0", make_lp({{0}}, {1}, {0}, {4}, {-kNoLimit}, {-2}), true, certificate_fault::no_separation,
         0},
        // 0 >= 1e-9 and 0 <= -1e-300: the data as read leave out 0, by
        // however little.
        {"empty row a hair above 0", make_lp({{0}}, {1}, {0}, {4}, {1e-9}, {kNoLimit}), true,
         certificate_fault::no_separation, 0},
        {"empty row a hair below 0", make_lp({{0}}, {1}, {0}, {4}, {-kNoLimit}, {-1e-300}), true,
         certificate_fault::no_separation, 0},
        {"empty row with sides at 0", make_lp({{0}}, {1}, {0}, {4}, {0}, {0}), false, certificate_fault::none, 0},
        // 5 <= x + y <= 4 after a row that holds: each side alone is in
        // reach of x, y in [0, 10], no multipliers prove it.
        {"crossed row with entries", make_lp({{1, 0}, {1, 1}}, {1, 1}, {0, 0}, {10, 10}, {-kNoLimit, 5}, {8, 4}), true,
         certificate_fault::no_separation, 1},
        {"row sides a hair apart the wrong way", make_lp({{1, 1}}, {1, 1}, {0, 0}, {10, 10}, {4.0 + 8.9e-16}, {4.0}),
         true, certificate_fault::no_separation, 0},
        {"row sides that meet", make_lp({{1, 1}}, {1, 1}, {0, 0}, {10, 10}, {4}, {4}), false, certificate_fault::none,
         0},
        {"crossed bounds", make_lp({{1, 1}}, {1, 1}, {0, 3}, {1, 2}, {-kNoLimit}, {5}), true,
         certificate_fault::leaves_cone, 1},
        {"a feasible model", make_lp({{0}, {1}}, {1}, {0}, {4}, {-1, -kNoLimit}, {kNoLimit, 4}), false,
         certificate_fault::none, 0},
    };
    for (const exact_case& c : cases) {
        SCOPED_TRACE(c.name);
        const zb::math::certificate_check check = zb::math::check_exact_infeasibility(c.lp.view());
        EXPECT_EQ(check.holds, c.holds);
        EXPECT_EQ(check.fault, c.fault);
        if (c.holds) {
            EXPECT_EQ(check.index, c.index);
        }
    }
}

TEST(certificate, a_column_in_no_row_with_a_cost_toward_an_infinite_bound_is_found) {
    // The column found, and the sign of its unit ray that improves the
    // objective (0: none found); that ray passes the ray check.
    struct column_case {
        const char* name;
        small_lp lp;
        std::int64_t column;
        double direction;
    };
    const std::vector<column_case> cases = {
        // The cost 3.6e-8 of z, free and in no row, beside -1 on x.
        {"tiny cost on a free column", tiny_cost, 1, -1.0},
        {"every column in a row", cover, -1, 0.0},
        // max 2 y, y in no row with no upper bound.
        {"maximised, upper side open", make_lp({{1, 0}}, {0, 2}, {0, 0}, {1, kNoLimit}, {-kNoLimit}, {1}, 0, true), 1,
         1.0},
        // min 2 y with y >= 0: its improving side is bounded.
        {"improving side bounded", make_lp({{1, 0}}, {0, 2}, {0, 0}, {1, kNoLimit}, {-kNoLimit}, {1}), -1, 0.0},
        // A zero entry is no entry.
        {"only a zero entry", make_lp({{1, 0}}, {0, -1}, {0, 0}, {1, kNoLimit}, {-kNoLimit}, {1}), 1, 1.0},
    };
    for (const column_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zb::math::improving_column_in_no_row(c.lp.view()), c.column);
        if (c.column < 0) continue;
        const zb::math::lp_view lp = c.lp.view();
        const auto j = static_cast<std::size_t>(c.column);
        const double direction = zb::math::improving_direction(lp.cost[j], lp.maximize);
        EXPECT_EQ(direction, c.direction);
        std::vector<double> ray(lp.cols, 0.0);
        ray[j] = direction;
        EXPECT_TRUE(zb::math::check_ray(lp, ray.data()).holds);
    }
}

}  // namespace
