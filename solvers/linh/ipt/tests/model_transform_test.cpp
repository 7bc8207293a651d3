// Points, solutions and bases carried between the caller's program and the
// solver form, and solutions evaluated against the caller's program.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::kInf;
using testing::Program;
using testing::U;

// A caller's interior point of MixedProgram (not feasible, all gaps positive).
struct UserPoint {
    std::vector<double> x, xl, xu, slack, y, zl, zu;
};

UserPoint MixedInteriorPoint(const Program& p) {
    UserPoint u;
    u.x = {1.0, 2.0, -3.0, 10.0};
    u.slack = {-0.5, 7.0, 0.0};  // '>' row <= 0, '<' row >= 0, '=' row 0
    u.y = {0.25, -1.5, 3.0};     // '>' row >= 0, '<' row <= 0
    for (int j = 0; j < p.n; j++) {
        const bool has_lb = std::isfinite(p.lb[U(j)]);
        const bool has_ub = std::isfinite(p.ub[U(j)]);
        u.xl.push_back(has_lb ? u.x[U(j)] - p.lb[U(j)] + 0.125 : kInf);
        u.xu.push_back(has_ub ? p.ub[U(j)] - u.x[U(j)] + 0.5 : kInf);
        u.zl.push_back(has_lb ? 0.75 + j : 0.0);
        u.zu.push_back(has_ub ? 1.25 + j : 0.0);
    }
    return u;
}

struct FormCase {
    std::string name;
    int dualize;
    int scale;
};

class ipt_model_round_trip : public ::testing::TestWithParam<FormCase> {};
// Interior starting points only enter the primal form.
class ipt_model_interior_round_trip : public ::testing::TestWithParam<FormCase> {};

TEST_P(ipt_model_interior_round_trip, interior_point_in_and_out) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(GetParam().dualize, GetParam().scale)), 0);
    const UserPoint u = MixedInteriorPoint(p);
    const int nn = model.rows() + model.cols();
    Vector x(nn), xl(nn), xu(nn), y(model.rows()), zl(nn), zu(nn);
    ASSERT_EQ(model.PresolveIPMStartingPoint(u.x.data(), u.xl.data(), u.xu.data(), u.slack.data(), u.y.data(),
                                             u.zl.data(), u.zu.data(), x, xl, xu, y, zl, zu),
              0);
    UserPoint back;
    back.x.resize(4), back.xl.resize(4), back.xu.resize(4), back.zl.resize(4), back.zu.resize(4);
    back.slack.resize(3), back.y.resize(3);
    model.PostsolveInteriorSolution(x, xl, xu, y, zl, zu, back.x.data(), back.xl.data(), back.xu.data(),
                                    back.slack.data(), back.y.data(), back.zl.data(), back.zu.data());
    EXPECT_EQ(back.x, u.x);
    EXPECT_EQ(back.xl, u.xl);
    EXPECT_EQ(back.xu, u.xu);
    EXPECT_EQ(back.slack, u.slack);
    EXPECT_EQ(back.y, u.y);
    EXPECT_EQ(back.zl, u.zl);
    EXPECT_EQ(back.zu, u.zu);
}

TEST_P(ipt_model_round_trip, basic_point_in_and_out) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(GetParam().dualize, GetParam().scale)), 0);
    const std::vector<double> x = {1.0, 2.0, -3.0, 10.0}, slack = {-0.5, 7.0, 0.0}, y = {0.25, -1.5, 3.0},
                              z = {0.5, -2.0, 0.0, -4.0};
    const int nn = model.rows() + model.cols();
    Vector xs(nn), ys(model.rows()), zs(nn);
    model.PresolveStartingPoint(x.data(), slack.data(), y.data(), z.data(), xs, ys, zs);
    // Back through the two steps of a basic solution that do not snap the
    // point to a basis.
    Vector xu(4), su(3), yu(3), zu(4);
    model.DualizeBackBasicSolution(xs, ys, zs, xu, su, yu, zu);
    model.ScaleBackBasicSolution(xu, su, yu, zu);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(xu[j], x[U(j)]) << j;
        EXPECT_EQ(zu[j], z[U(j)]) << j;
    }
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(su[i], slack[U(i)]) << i;
        EXPECT_EQ(yu[i], y[U(i)]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, ipt_model_interior_round_trip,
                         ::testing::Values(FormCase{"primal_scaled", 0, 1}, FormCase{"primal_unscaled", 0, 0}),
                         [](const auto& param_info) { return param_info.param.name; });
INSTANTIATE_TEST_SUITE_P(cases, ipt_model_round_trip,
                         ::testing::Values(FormCase{"primal_scaled", 0, 1}, FormCase{"primal_unscaled", 0, 0},
                                           FormCase{"dual_scaled", 1, 1}, FormCase{"dual_unscaled", 1, 0}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_transform, dual_form_boxed_column_with_negative_reduced_cost) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(1, 0)), 0);
    const std::vector<double> z = {-3.0, 0.0, 0.0, 1.0};
    Vector xs(9), ys(4), zs(9);
    model.PresolveStartingPoint(nullptr, nullptr, nullptr, z.data(), xs, ys, zs);
    EXPECT_EQ(xs[3], 3.0);      // m + k for boxed column 0
    EXPECT_EQ(xs[5 + 0], 0.0);  // nc + j
    EXPECT_EQ(xs[4], 0.0);
    EXPECT_EQ(xs[5 + 3], 1.0);
}

struct StartCase {
    std::string name;
    std::function<void(UserPoint&)> spoil;
    int expected;
};

class ipt_model_ipm_start : public ::testing::TestWithParam<StartCase> {};

TEST_P(ipt_model_ipm_start, validated_in_the_scaled_form) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    UserPoint u = MixedInteriorPoint(p);
    GetParam().spoil(u);
    const int nn = model.rows() + model.cols();
    Vector x(nn, 9.0), xl(nn, 9.0), xu(nn, 9.0), y(model.rows(), 9.0), zl(nn, 9.0), zu(nn, 9.0);
    EXPECT_EQ(model.PresolveIPMStartingPoint(u.x.data(), u.xl.data(), u.xu.data(), u.slack.data(), u.y.data(),
                                             u.zl.data(), u.zu.data(), x, xl, xu, y, zl, zu),
              GetParam().expected);
    if (GetParam().expected != 0) {
        EXPECT_EQ(x[0], 9.0);  // nothing written on failure
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, ipt_model_ipm_start,
    ::testing::Values(StartCase{"valid", [](UserPoint&) {}, 0},
                      StartCase{"minus_zero_zl_passes", [](UserPoint& u) { u.zl[0] = -0.0; }, 0},
                      StartCase{"slack_on_equality_row", [](UserPoint& u) { u.slack[2] = 0.5; }, 105},
                      StartCase{"slack_sign_on_less_row", [](UserPoint& u) { u.slack[1] = -1.0; }, 105},
                      StartCase{"dual_sign_on_greater_row", [](UserPoint& u) { u.y[0] = -1.0; }, 105},
                      StartCase{"tiny_zl_without_lower_bound", [](UserPoint& u) { u.zl[2] = 1e-300; }, 105},
                      StartCase{"finite_xl_without_lower_bound", [](UserPoint& u) { u.xl[2] = 1.0; }, 105},
                      StartCase{"infinite_xu_with_upper_bound", [](UserPoint& u) { u.xu[0] = kInf; }, 105},
                      StartCase{"negative_xl", [](UserPoint& u) { u.xl[3] = -1.0; }, 105},
                      StartCase{"nan_x", [](UserPoint& u) { u.x[0] = std::nan(""); }, 105},
                      StartCase{"negative_zu", [](UserPoint& u) { u.zu[0] = -1.0; }, 105}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_ipm_start, flipped_column_and_refusals) {
    // One column with bounds (-inf, 2], one row x <= 10.
    const Program p = Program::FromRows({{1.0}}, {10.0}, {'<'}, {1.0}, {-kInf}, {2.0});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    const double x = 1.0, xl = kInf, xu = 1.0, slack = 9.0, y = 0.0, zl = 0.0, zu = 0.5;
    Vector xs(2), xls(2), xus(2), ys(1), zls(2), zus(2);
    ASSERT_EQ(model.PresolveIPMStartingPoint(&x, &xl, &xu, &slack, &y, &zl, &zu, xs, xls, xus, ys, zls, zus), 0);
    EXPECT_EQ(xs[0], -1.0);
    EXPECT_EQ(xls[0], 1.0);
    EXPECT_EQ(xus[0], kInf);
    EXPECT_EQ(zls[0], 0.5);
    EXPECT_EQ(xls[1], 9.0);  // slack of the '<' row
    EXPECT_EQ(model.PresolveIPMStartingPoint(&x, &xl, &xu, &slack, nullptr, &zl, &zu, xs, xls, xus, ys, zls, zus), 102);

    Model dual;
    ASSERT_EQ(p.Load(dual, ControlWith(1)), 0);
    EXPECT_EQ(dual.PresolveIPMStartingPoint(&x, &xl, &xu, &slack, &y, &zl, &zu, xs, xls, xus, ys, zls, zus), 901);
    EXPECT_EQ(dual.PresolveIPMStartingPoint(nullptr, &xl, &xu, &slack, &y, &zl, &zu, xs, xls, xus, ys, zls, zus), 102);
}

TEST(ipt_model_basis, flipped_column_at_lower_reports_upper_and_dual_free_column_superbasic) {
    const Program p = testing::MixedProgram();
    Model primal;
    ASSERT_EQ(p.Load(primal, ControlWith(0)), 0);
    // Solver statuses: x0 basic, x1 (flipped) at lower, x2 basic, x3 at upper;
    // slacks: row 0 basic, rows 1 and 2 nonbasic.
    const std::vector<int> status = {0, -1, 0, -2, 0, -1, -1};
    std::vector<int> cbasis(3, 9), vbasis(4, 9);
    primal.PostsolveBasis(status, cbasis.data(), vbasis.data());
    EXPECT_EQ(vbasis, (std::vector<int>{0, -2, 0, -2}));
    EXPECT_EQ(cbasis, (std::vector<int>{0, -1, -1}));
    primal.PostsolveBasis(status, nullptr, vbasis.data());  // either array may be missing

    Model dual;
    ASSERT_EQ(p.Load(dual, ControlWith(1)), 0);
    // Dual columns: rows 0..2, boxed 3 (user column 0), 4 (user column 3),
    // identity 5..8. Identity of the free column 2 basic -> superbasic; of
    // column 0 basic -> at lower; boxed column 3 basic -> at upper.
    const std::vector<int> dstatus = {0, -1, -1, -1, 0, 0, -1, 0, -1};
    dual.PostsolveBasis(dstatus, cbasis.data(), vbasis.data());
    EXPECT_EQ(cbasis, (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(vbasis, (std::vector<int>{-1, 0, -3, -2}));
}

TEST(ipt_model_basic_solution, snapped_to_bounds_in_the_callers_scale) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    ASSERT_GT(model.colscale().size(), 0);
    const std::vector<int> status = {-1, -1, 0, -2, 0, -1, -1};
    Vector xs(7, 0.3), ys(3, 0.7), zs(7, 0.9);
    std::vector<double> x(4), slack(3), y(3), z(4);
    model.PostsolveBasicSolution(xs, ys, zs, status, x.data(), slack.data(), y.data(), z.data());
    EXPECT_EQ(x[0], 0.0);      // at lower bound 0
    EXPECT_EQ(x[1], 5.0);      // flipped column at its (caller's) upper bound, exactly
    EXPECT_EQ(x[3], 2000.0);   // at upper bound, exactly after scaling back
    EXPECT_EQ(z[2], 0.0);      // basic column: zero reduced cost
    EXPECT_EQ(y[0], 0.0);      // basic row: zero dual
    EXPECT_EQ(slack[1], 0.0);  // nonbasic rows: zero slack
    EXPECT_EQ(slack[2], 0.0);
}

// Residuals of the caller's program computed directly from the caller's
// interior point, the reference for EvaluateInteriorSolution.
struct Reference {
    double presidual = 0.0, dresidual = 0.0, pobj = 0.0, dobj = 0.0, compl_ = 0.0;
};

Reference Evaluate(const Program& p, const UserPoint& u) {
    Reference r;
    for (int i = 0; i < p.m; i++) {
        double rb = p.rhs[U(i)] - u.slack[U(i)];
        for (int j = 0; j < p.n; j++) rb -= p.a(i, j) * u.x[U(j)];
        r.presidual = std::max(r.presidual, std::fabs(rb));
        r.dobj += p.rhs[U(i)] * u.y[U(i)];
        r.compl_ -= u.y[U(i)] * u.slack[U(i)];
    }
    for (int j = 0; j < p.n; j++) {
        double rc = p.obj[U(j)] - u.zl[U(j)] + u.zu[U(j)];
        for (int i = 0; i < p.m; i++) rc -= p.a(i, j) * u.y[U(i)];
        r.dresidual = std::max(r.dresidual, std::fabs(rc));
        if (std::isfinite(p.lb[U(j)])) {
            r.presidual = std::max(r.presidual, std::fabs(p.lb[U(j)] - u.x[U(j)] + u.xl[U(j)]));
            r.dobj += p.lb[U(j)] * u.zl[U(j)];
            r.compl_ += u.xl[U(j)] * u.zl[U(j)];
        }
        if (std::isfinite(p.ub[U(j)])) {
            r.presidual = std::max(r.presidual, std::fabs(p.ub[U(j)] - u.x[U(j)] - u.xu[U(j)]));
            r.dobj -= p.ub[U(j)] * u.zu[U(j)];
            r.compl_ += u.xu[U(j)] * u.zu[U(j)];
        }
        r.pobj += p.obj[U(j)] * u.x[U(j)];
    }
    r.pobj += p.offset;
    r.dobj += p.offset;
    return r;
}

class ipt_model_evaluate : public ::testing::TestWithParam<FormCase> {};

TEST_P(ipt_model_evaluate, interior_solution_against_the_callers_program) {
    Program p = testing::MixedProgram();
    p.offset = 4.0;
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(GetParam().dualize, GetParam().scale)), 0);
    // A random solver point with positive gaps; its image in the caller's
    // space is the reference point.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> d(0.1, 2.0);
    const int nn = model.rows() + model.cols();
    Vector x(nn), xl(nn), xu(nn), y(model.rows()), zl(nn), zu(nn);
    for (int j = 0; j < nn; j++) {
        x[j] = d(rng) - 1.0;
        xl[j] = std::isfinite(model.lb()[j]) ? d(rng) : kInf;
        xu[j] = std::isfinite(model.ub()[j]) ? d(rng) : kInf;
        zl[j] = std::isfinite(model.lb()[j]) ? d(rng) : 0.0;
        zu[j] = std::isfinite(model.ub()[j]) ? d(rng) : 0.0;
    }
    for (int i = 0; i < model.rows(); i++) y[i] = d(rng) - 1.0;
    UserPoint u;
    u.x.resize(4), u.xl.resize(4), u.xu.resize(4), u.zl.resize(4), u.zu.resize(4), u.slack.resize(3), u.y.resize(3);
    model.PostsolveInteriorSolution(x, xl, xu, y, zl, zu, u.x.data(), u.xl.data(), u.xu.data(), u.slack.data(),
                                    u.y.data(), u.zl.data(), u.zu.data());
    const Reference r = Evaluate(p, u);
    Info info;
    info.objval = 123.0;  // fields not listed keep their values
    model.EvaluateInteriorSolution(x, xl, xu, y, zl, zu, &info);
    EXPECT_NEAR(info.abs_presidual, r.presidual, 1e-9 * (1.0 + r.presidual));
    EXPECT_NEAR(info.abs_dresidual, r.dresidual, 1e-9 * (1.0 + r.dresidual));
    EXPECT_NEAR(info.rel_presidual, r.presidual / 3001.0, 1e-9);
    EXPECT_NEAR(info.rel_dresidual, r.dresidual / 3.0, 1e-9);
    EXPECT_NEAR(info.pobjval, r.pobj, 1e-9 * (1.0 + std::fabs(r.pobj)));
    EXPECT_NEAR(info.dobjval, r.dobj, 1e-9 * (1.0 + std::fabs(r.dobj)));
    EXPECT_NEAR(info.rel_objgap, (r.pobj - r.dobj) / (1.0 + 0.5 * std::fabs(r.pobj + r.dobj)), 1e-9);
    EXPECT_NEAR(info.complementarity, r.compl_, 1e-9 * (1.0 + std::fabs(r.compl_)));
    double normx = 0.0;
    for (double v : u.x) normx = std::max(normx, std::fabs(v));
    EXPECT_EQ(info.normx, normx);
    EXPECT_EQ(info.objval, 123.0);
}

INSTANTIATE_TEST_SUITE_P(cases, ipt_model_evaluate,
                         ::testing::Values(FormCase{"primal_scaled", 0, 1}, FormCase{"primal_unscaled", 0, 0},
                                           FormCase{"dual_scaled", 1, 1}, FormCase{"dual_unscaled", 1, 0}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_evaluate_edges, exact_solution_and_flipped_bound_residual) {
    // min x s.t. x >= 1 (row), x in (-inf, 3]: optimum x = 1, y = 1.
    Program p = Program::FromRows({{1.0}}, {1.0}, {'>'}, {1.0}, {-kInf}, {3.0});
    p.offset = 0.5;
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    const double x = 1.0, xl = kInf, xu = 2.0, slack = 0.0, y = 1.0, zl = 0.0, zu = 0.0;
    Vector xs(2), xls(2), xus(2), ys(1), zls(2), zus(2);
    // The slack of a '>' row must be <= 0 and the gap xu of the slack column
    // positive, so step in with a tiny negative slack instead of 0.
    const double s = -0.0;
    ASSERT_EQ(model.PresolveIPMStartingPoint(&x, &xl, &xu, &s, &y, &zl, &zu, xs, xls, xus, ys, zls, zus), 0);
    Info info;
    model.EvaluateInteriorSolution(xs, xls, xus, ys, zls, zus, &info);
    EXPECT_EQ(info.abs_presidual, 0.0);
    EXPECT_EQ(info.abs_dresidual, 0.0);
    EXPECT_EQ(info.pobjval, 1.5);
    EXPECT_EQ(info.dobjval, 1.5);
    EXPECT_EQ(info.rel_objgap, 0.0);
    EXPECT_EQ(info.complementarity, 0.0);
    (void)slack;

    // The flipped column's upper-bound residual: xu off by 0.25.
    const double xu_bad = 2.25;
    ASSERT_EQ(model.PresolveIPMStartingPoint(&x, &xl, &xu_bad, &s, &y, &zl, &zu, xs, xls, xus, ys, zls, zus), 0);
    model.EvaluateInteriorSolution(xs, xls, xus, ys, zls, zus, &info);
    EXPECT_EQ(info.abs_presidual, 0.25);
}

TEST(ipt_model_evaluate_basic, objective_without_offset_and_dual_infeasibility) {
    // min x0 + x1 s.t. x0 + x1 >= 1 and x0 - x1 = 0; x >= 0.
    Program p =
        Program::FromRows({{1.0, 1.0}, {1.0, -1.0}}, {1.0, 0.0}, {'>', '='}, {1.0, 1.0}, {0.0, 0.0}, {kInf, kInf});
    p.offset = 10.0;
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    // x0 basic at 0.5, x1 nonbasic at lower with z = -0.5; slack of row 0
    // nonbasic, slack of the '=' row nonbasic.
    Vector x = {0.5, 0.0, 0.0, 0.0}, y = {0.75, 0.25}, z = {0.0, -0.5, 0.0, 0.0};
    const std::vector<int> status = {0, -1, -1, -1};
    Info info;
    model.EvaluateBasicSolution(x, y, z, status, &info);
    EXPECT_EQ(info.objval, 0.5);
    EXPECT_EQ(info.dual_infeas, 0.5);
    EXPECT_EQ(info.primal_infeas, 0.0);
    // With a positive reduced cost at the lower bound nothing is reported.
    z[1] = 0.5;
    model.EvaluateBasicSolution(x, y, z, status, &info);
    EXPECT_EQ(info.dual_infeas, 0.0);
    // A basic '>' row with a positive slack (activity below its side) is
    // primal infeasible; its dual is taken as 0.
    x = {0.25, 0.0, 0.75, 0.0};
    y = {-2.0, 0.0};
    model.EvaluateBasicSolution(x, y, z, {0, -1, 0, -1}, &info);
    EXPECT_EQ(info.primal_infeas, 0.75);
    EXPECT_EQ(info.dual_infeas, 0.0);
    // A nonbasic '>' row with a negative dual is dual infeasible; its slack
    // is taken as 0.
    model.EvaluateBasicSolution(x, y, z, {0, -1, -1, -1}, &info);
    EXPECT_EQ(info.primal_infeas, 0.0);
    EXPECT_EQ(info.dual_infeas, 2.0);
}

TEST(ipt_model_measures, solver_form_residuals_and_infeasibilities) {
    const Program p = Program::FromRows({{1.0, 2.0}}, {4.0}, {'='}, {1.0, 1.0}, {0.0, 1.0}, {1.0, kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    // Columns: x0 in [0,1], x1 in [1,inf), slack fixed at 0.
    const Vector x = {1.5, 1.0, 0.0};
    const Vector y = {0.5};
    const Vector z = {-0.25, 0.0, 7.0};
    EXPECT_EQ(PrimalInfeasibility(model, x), 0.5);
    EXPECT_EQ(PrimalResidual(model, x), 0.5);  // 4 - 1.5 - 2
    // x0 above its lower bound: z = -0.25 is fine, but x0 is not below its
    // upper bound either; the fixed slack adds nothing whatever its z.
    EXPECT_EQ(DualInfeasibility(model, x, z), 0.0);
    EXPECT_EQ(DualInfeasibility(model, Vector{0.5, 1.0, 0.0}, z), 0.25);
    EXPECT_EQ(DualResidual(model, y, z), 7.5);  // slack column: 0 - 7 - 0.5
    EXPECT_EQ(PrimalInfeasibility(model, Vector()), 0.0);
}

}  // namespace
}  // namespace linh::ipt
