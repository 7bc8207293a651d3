// The primal-dual iterate: states, updates, residuals, objectives,
// complementarity, termination tests, postprocessing and the dropped point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::kInf;
using testing::Program;
using State = Iterate::StateDetail;

// Columns: boxed [0, 2], lower [1, inf), upper (-inf, 3] (flipped by the
// model into a lower-bounded column), free. One '=' row: x0 + x1 + x3 = 2
// and one '<' row: x0 - x3 <= 1.
Model FourColumns() {
    const Program p = Program::FromRows({{1.0, 1.0, 0.0, 1.0}, {1.0, 0.0, 0.0, -1.0}}, {2.0, 1.0}, {'=', '<'},
                                        {1.0, 2.0, -1.0, 0.5}, {0.0, 1.0, -kInf, -kInf}, {2.0, kInf, 3.0, kInf});
    Model model;
    EXPECT_EQ(p.Load(model, ControlWith(0, 0)), 0);
    return model;
}

TEST(ipt_iterate, construction_sets_states_from_the_bounds) {
    const Model model = FourColumns();
    const Iterate it(model);
    // After the flip column 2 has a finite lower bound only.
    const std::vector<State> expected = {State::kBarrierBoxed, State::kBarrierLower, State::kBarrierLower,
                                         State::kFree,         State::kBarrierBoxed, State::kBarrierLower};
    for (int j = 0; j < 6; j++) EXPECT_EQ(it.state(j), expected[static_cast<std::size_t>(j)]) << j;
    EXPECT_EQ(it.xl()[0], 1.0);
    EXPECT_EQ(it.xu()[1], kInf);
    EXPECT_EQ(it.zu()[1], 0.0);
    EXPECT_EQ(it.xl()[3], kInf);
    EXPECT_EQ(it.zl()[3], 0.0);
    EXPECT_EQ(it.ScalingFactor(3), kInf);
    EXPECT_EQ(it.ScalingFactor(0), 1.0 / std::sqrt(2.0));
    EXPECT_EQ(it.ScalingFactor(1), 1.0);
}

TEST(ipt_iterate, upper_only_state_and_equal_bounds_are_boxed) {
    // In the primal form a '>' row's slack has an upper bound only, an '='
    // row's slack equal bounds.
    const Program p = Program::FromRows({{1.0}, {1.0}}, {1.0, 2.0}, {'>', '='}, {1.0}, {0.0}, {kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    Iterate it(model);
    EXPECT_EQ(it.state(1), State::kBarrierUpper);
    EXPECT_EQ(it.xl()[1], kInf);
    EXPECT_EQ(it.xu()[1], 1.0);
    EXPECT_EQ(it.zl()[1], 0.0);
    EXPECT_EQ(it.zu()[1], 1.0);
    EXPECT_EQ(it.state(2), State::kBarrierBoxed);
    Vector ones(3, 1.0);
    it.Initialize(ones, ones, ones, Vector(2), ones, ones);
    EXPECT_EQ(it.state(2), State::kBarrierBoxed);
}

TEST(ipt_iterate, update_floors_barrier_values_but_not_duals_or_fixed_x) {
    const Model model = FourColumns();
    Iterate it(model);
    it.make_fixed(4, 0.5);
    const Vector dx(6, 1.0), dxl(6, -5.0), dxu(6, 0.0), dy(2, -100.0), dzl(6, -5.0), dzu(6, 0.0);
    it.Update(1.0, dx.data(), dxl.data(), dxu.data(), 1.0, dy.data(), dzl.data(), nullptr);
    EXPECT_EQ(it.xl()[0], Iterate::kBarrierMin);
    EXPECT_EQ(it.zl()[1], Iterate::kBarrierMin);
    EXPECT_EQ(it.y()[0], -100.0);
    EXPECT_EQ(it.x()[0], 1.0);
    EXPECT_EQ(it.x()[4], 0.5);    // fixed: x stays
    EXPECT_EQ(it.xl()[4], 0.0);   // and leaves the barrier
    EXPECT_EQ(it.xl()[3], kInf);  // no lower barrier: untouched
    EXPECT_EQ(it.ScalingFactor(4), 0.0);
}

TEST(ipt_iterate, residuals_objectives_and_complementarity) {
    const Model model = FourColumns();
    Iterate it(model);
    const Vector x = {0.5, 1.5, 2.0, -0.25, 0.0, 1.0};
    const Vector xl = {0.5, 0.5, 5.0, kInf, 0.125, 1.0};
    const Vector xu = {1.5, kInf, kInf, kInf, 0.25, kInf};
    const Vector y = {0.75, -0.5};
    const Vector zl = {0.25, 2.0, 0.5, 0.0, 4.0, 1.0};
    const Vector zu = {0.125, 0.0, 0.0, 0.0, 2.0, 0.0};
    it.Initialize(x, xl, xu, y, zl, zu);
    const Vector& b = model.b();
    const Vector& c = model.c();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    const SparseMatrix& AI = model.AI();
    Vector rb = b;
    MultiplyAdd(AI, x, -1.0, rb, 'N');
    for (int i = 0; i < 2; i++) EXPECT_EQ(it.rb()[i], rb[i]);
    double dres = 0.0;
    for (int j = 0; j < 6; j++) {
        double rc = c[j] - zl[j] + zu[j];
        for (int p = AI.begin(j); p < AI.end(j); p++) rc -= AI.value(p) * y[AI.index(p)];
        EXPECT_DOUBLE_EQ(it.rc()[j], rc) << j;
        dres = std::max(dres, std::fabs(rc));
    }
    EXPECT_EQ(it.rl()[0], lb[0] - x[0] + xl[0]);
    EXPECT_EQ(it.rl()[3], 0.0);  // free: no lower barrier
    EXPECT_EQ(it.ru()[0], ub[0] - x[0] - xu[0]);
    EXPECT_DOUBLE_EQ(it.dresidual(), dres);
    // Barrier products: lower of 0, 1, 2, 4, 5 and upper of 0, 4.
    const double sum = 0.5 * 0.25 + 0.5 * 2.0 + 5.0 * 0.5 + 0.125 * 4.0 + 1.0 * 1.0 + 1.5 * 0.125 + 0.25 * 2.0;
    EXPECT_DOUBLE_EQ(it.complementarity(), sum);
    EXPECT_DOUBLE_EQ(it.mu(), sum / 7.0);
    EXPECT_EQ(it.mu_min(), 0.125);
    EXPECT_EQ(it.mu_max(), 2.5);
    EXPECT_DOUBLE_EQ(it.pobjective(), Dot(c, x));
    double dobj = Dot(b, y);
    for (int j = 0; j < 6; j++) {
        if (std::isfinite(lb[j])) dobj += lb[j] * zl[j];
        if (std::isfinite(ub[j])) dobj -= ub[j] * zu[j];
    }
    EXPECT_DOUBLE_EQ(it.dobjective(), dobj);

    // A fixed variable moves its cost into the offset; the whole objective
    // stays. Its dual residual is not counted until postprocessing.
    const double before = it.pobjective_after_postproc();
    it.make_fixed(1);
    EXPECT_DOUBLE_EQ(it.pobjective_after_postproc(), before);
    EXPECT_DOUBLE_EQ(it.pobjective(), before - c[1] * x[1]);
    EXPECT_EQ(it.rc()[1], 0.0);
}

TEST(ipt_iterate, all_free_model_has_zero_complementarity) {
    const Program p = Program::FromRows({{1.0, 1.0}}, {1.0}, {'='}, {1.0, 1.0}, {-kInf, -kInf}, {kInf, kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    Iterate it(model);
    it.make_implied_eq(2);  // the fixed slack of the '=' row leaves the barrier
    EXPECT_EQ(it.complementarity(), 0.0);
    EXPECT_EQ(it.mu(), 0.0);
    EXPECT_EQ(it.mu_min(), 0.0);
    EXPECT_EQ(it.mu_max(), 0.0);
}

TEST(ipt_iterate, termination_tests) {
    // min x s.t. x = 1, x >= 0: the optimum x = 1, y = 1, z = 0.
    const Program p = Program::FromRows({{1.0}}, {1.0}, {'='}, {1.0}, {0.0}, {kInf});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    Iterate it(model);
    const Vector x = {1.0, 0.0}, xl = {1.0, 1e-9}, xu = {kInf, 1e-9}, y = {1.0}, zl = {1e-9, 1e-9},
                 zu = {0.0, 1.0 + 1e-9};
    it.Initialize(x, xl, xu, y, zl, zu);
    EXPECT_TRUE(it.feasible());
    EXPECT_TRUE(it.optimal());
    EXPECT_TRUE(it.term_crit_reached());  // crossover start tolerance off
    // With the crossover start tolerance, dropping must also be cheap: x0
    // keeps its value and drops its dual 1e-9, the slack goes to its bound.
    it.start_crossover_tol(1e-12);
    EXPECT_FALSE(it.term_crit_reached());
    it.start_crossover_tol(1e-6);
    EXPECT_TRUE(it.term_crit_reached());
    double pres = -1.0, dres = -1.0;
    it.ResidualsFromDropping(&pres, &dres);
    EXPECT_GE(pres, 0.0);
    EXPECT_LE(dres, 1e-8);
    it.ResidualsFromDropping(nullptr, nullptr);

    it.Initialize(Vector{2.0, 0.0}, Vector{2.0, 1e-9}, Vector{kInf, 1e-9}, y, zl, zu);
    EXPECT_FALSE(it.feasible());  // primal residual 1
}

TEST(ipt_iterate, implied_variable_postprocessed_to_its_bound) {
    const Model model = FourColumns();
    Iterate it(model);
    it.make_implied_lb(1);
    it.Postprocess();
    const SparseMatrix& AI = model.AI();
    double z = model.c()[1];
    for (int p = AI.begin(1); p < AI.end(1); p++) z -= AI.value(p) * it.y()[AI.index(p)];
    EXPECT_EQ(it.x()[1], model.lb()[1]);
    EXPECT_EQ(it.zu()[1], 0.0);
    EXPECT_EQ(it.zl()[1], z);
    EXPECT_EQ(it.xl()[1], 0.0);
    // make_implied_eq splits the dual by its sign.
    Iterate it2(model);
    it2.make_implied_eq(0);
    it2.Postprocess();
    EXPECT_EQ(it2.x()[0], 0.0);
    EXPECT_EQ(it2.zl()[0], model.c()[0]);  // y = 0
    EXPECT_EQ(it2.zu()[0], 0.0);
}

struct DropCase {
    std::string name;
    double lb, ub, x, xl, xu, zl, zu;
    double x_out, z_out;
};

class ipt_iterate_drop : public ::testing::TestWithParam<DropCase> {};

TEST_P(ipt_iterate_drop, one_side_of_each_pair) {
    const DropCase& c = GetParam();
    const Program p = Program::FromRows({{1.0}}, {1.0}, {'<'}, {1.0}, {c.lb}, {c.ub});
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0, 0)), 0);
    ASSERT_TRUE(model.flipped_vars().empty());
    Iterate it(model);
    it.Initialize(Vector{c.x, 0.5}, Vector{c.xl, 0.5}, Vector{c.xu, kInf}, Vector{0.0}, Vector{c.zl, 1.0},
                  Vector{c.zu, 0.0});
    Vector x(2), y, z(2);
    it.DropToComplementarity(x, y, z);
    EXPECT_EQ(x[0], c.x_out);
    EXPECT_EQ(z[0], c.z_out);
    EXPECT_EQ(y.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(cases, ipt_iterate_drop,
                         ::testing::Values(DropCase{"lower_active", 0.0, kInf, 2.0, 2.0, kInf, 3.0, 0.0, 0.0, 3.0},
                                           DropCase{"lower_inactive", 0.0, kInf, 2.0, 2.0, kInf, 1.0, 0.0, 2.0, 0.0},
                                           DropCase{"lower_inactive_clipped", 0.0, kInf, -0.5, 2.0, kInf, 1.0, 0.0, 0.0,
                                                    0.0},
                                           DropCase{"upper_active", 0.0, 4.0, 3.5, 3.5, 0.5, 0.1, 2.0, 4.0, -1.9},
                                           DropCase{"box_middle", 0.0, 4.0, 2.0, 2.0, 2.0, 0.1, 0.1, 2.0, 0.0},
                                           DropCase{"fixed", 1.0, 1.0, 1.0, 1e-9, 1e-9, 0.25, 1.0, 1.0, -0.75}),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace linh::ipt
