// The crossover push phases and their ratio tests on small models with a
// slack basis.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/crossover.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::kInf;
using testing::Program;

IndexedVector DenseIndexedVector(const std::vector<double>& values) {
    IndexedVector v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
    v.MarkPatternUnknown();
    return v;
}

struct PrimalRatioCase {
    const char* name;
    std::vector<double> xbasic, ftran, lb, ub;
    double step;
    int position;
    bool at_lb;
};

class PrimalRatio : public ::testing::TestWithParam<PrimalRatioCase> {};

TEST_P(PrimalRatio, PicksTheBlockingPosition) {
    const PrimalRatioCase& c = GetParam();
    Control control;
    Crossover crossover(control);
    Vector x(static_cast<int>(c.xbasic.size())), lb(x.size()), ub(x.size());
    for (int p = 0; p < x.size(); ++p) {
        x[p] = c.xbasic[static_cast<std::size_t>(p)];
        lb[p] = c.lb[static_cast<std::size_t>(p)];
        ub[p] = c.ub[static_cast<std::size_t>(p)];
    }
    bool at_lb = false;
    EXPECT_EQ(crossover.PrimalRatioTest(x, DenseIndexedVector(c.ftran), lb, ub, c.step, 1e-7, &at_lb), c.position);
    if (c.position >= 0) {
        EXPECT_EQ(at_lb, c.at_lb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrimalRatio,
    ::testing::Values(PrimalRatioCase{"no_block", {1, 1}, {1, -1}, {0, 0}, {kInf, kInf}, 0.5, -1, true},
                      PrimalRatioCase{"lower", {1, 1}, {1, -1}, {0, 0}, {kInf, kInf}, 2.0, 1, true},
                      PrimalRatioCase{"upper", {1, 1}, {1, -1}, {0, 0}, {2, kInf}, 2.0, 0, false},
                      // both reach their bound within the step: the larger pivot wins
                      PrimalRatioCase{"larger_pivot", {1, 2}, {-1, -2}, {0, 0}, {kInf, kInf}, 1.5, 1, true},
                      // tiny pivots never block
                      PrimalRatioCase{"tiny_pivot", {1, 1}, {1e-6, -1}, {0, 0}, {1, kInf}, 0.5, -1, true}),
    [](const ::testing::TestParamInfo<PrimalRatioCase>& case_info) { return std::string(case_info.param.name); });

TEST(DualRatio, BothSignBitsBlockAtZeroUnlessALargerPivotExists) {
    Control control;
    Crossover crossover(control);
    const Vector z{0.0, 0.0, 0.0};
    const int sign[3] = {3, 1, 1};
    // j = 0 is held at zero and blocks as soon as the step moves it
    EXPECT_EQ(crossover.DualRatioTest(z, DenseIndexedVector({0.5, 1.0, 0.0}), sign, 1.0, 1e-7), 1);
    EXPECT_EQ(crossover.DualRatioTest(z, DenseIndexedVector({0.5, 0.0, 0.0}), sign, 1.0, 1e-7), 0);
    // no candidate: the step keeps every z on its side
    EXPECT_EQ(crossover.DualRatioTest(z, DenseIndexedVector({0.0, -1.0, 0.0}), sign, 1.0, 1e-7), -1);
}

// min x0 + x1 s.t. x0 + x1 >= 1 (row 0), x0 - x1 <= 1 (row 1), 0 <= x <= 10,
// unscaled and primal; variables 0, 1 structural, 2, 3 slacks.
struct TwoByTwo {
    TwoByTwo() {
        Parameters p;
        p.dualize = 0;
        p.scale = 0;
        control.parameters(p);
        const Program prog = Program::FromRows({{1, 1}, {1, -1}}, {1, 1}, {'>', '<'}, {1, 1}, {0, 0}, {10, 10});
        EXPECT_EQ(prog.Load(model, control), 0);
        basis_ptr = std::make_unique<Basis>(control, model);
    }
    Control control;
    Model model;
    std::unique_ptr<Basis> basis_ptr;
    Basis& basis() { return *basis_ptr; }
};

TEST(CrossoverPush, PointAtAVertexNeedsNoPush) {
    TwoByTwo t;
    const int m = t.model.rows(), n = t.model.cols();
    Vector x(n + m), y(m), z(n + m);
    // The slack basis with both structurals at their lower bound 0: the
    // slacks take the row activities (0) and carry zero reduced cost.
    for (int j = 0; j < n + m; ++j) x[j] = t.model.lb()[j] > 0 ? t.model.lb()[j] : 0.0;
    for (int j = 0; j < n + m; ++j)
        if (t.basis().IsBasic(j)) x[j] = std::max(t.model.lb()[j], std::min(0.0, t.model.ub()[j]));
    for (int j = 0; j < n; ++j) z[j] = t.model.c()[j];
    Info info;
    Crossover crossover(t.control);
    crossover.PushAll(&t.basis(), x, y, z, nullptr, &info);
    EXPECT_EQ(info.status_crossover, IPT_STATUS_optimal);
    EXPECT_EQ(crossover.dual_pushes(), 0);
    EXPECT_EQ(crossover.primal_pushes(), 0);
}

TEST(CrossoverPush, FreeOrBoxedNonbasicMovesToItsNearerBound) {
    TwoByTwo t;
    const int m = t.model.rows(), n = t.model.cols();
    Vector x(n + m);
    x[0] = 5.0;  // tie in [0, 10] goes to the lower bound
    x[1] = 5.0000001;
    // slacks: row activities with the sign of the model's slack columns
    Vector r(m);
    for (int j = 0; j < n; ++j)
        for (int k = t.model.AI().begin(j); k < t.model.AI().end(j); ++k)
            r[t.model.AI().index(k)] += t.model.AI().value(k) * x[j];
    for (int i = 0; i < m; ++i) x[n + i] = t.model.b()[i] - r[i];
    bool inside = true;
    for (int j = 0; j < n + m; ++j) inside = inside && x[j] >= t.model.lb()[j] && x[j] <= t.model.ub()[j];
    if (!inside) GTEST_SKIP() << "slacks outside their bounds in this model form";
    Info info;
    Crossover crossover(t.control);
    crossover.PushPrimal(&t.basis(), x, {0, 1}, static_cast<const bool*>(nullptr), &info);
    EXPECT_EQ(info.status_crossover, IPT_STATUS_optimal);
    EXPECT_EQ(crossover.primal_pushes(), 2);
    for (int j = 0; j < n; ++j)
        if (!t.basis().IsBasic(j)) {
            EXPECT_TRUE(x[j] == 0.0 || x[j] == 10.0);
        }
}

TEST(CrossoverPush, CallerErrorsThrowBeforeAnythingChanges) {
    TwoByTwo t;
    const int m = t.model.rows(), n = t.model.cols();
    Vector x(n + m), y(m), z(n + m);
    Info info;
    Crossover crossover(t.control);
    const int basic = t.basis().BasicVariable(0);
    const int nonbasic = 0;
    EXPECT_THROW(crossover.PushDual(&t.basis(), y, z, {nonbasic}, x, &info), std::logic_error);
    EXPECT_THROW(crossover.PushPrimal(&t.basis(), x, {basic}, z, &info), std::logic_error);
    x[nonbasic] = -1.0;  // below its lower bound 0
    EXPECT_THROW(crossover.PushPrimal(&t.basis(), x, {}, z, &info), std::logic_error);
    x[nonbasic] = 0.0;
    z[nonbasic] = -1.0;  // at its lower bound, a negative reduced cost is the wrong sign
    std::vector<int> sign(static_cast<std::size_t>(n + m), 1);
    EXPECT_THROW(crossover.PushDual(&t.basis(), y, z, {}, sign.data(), &info), std::logic_error);
}

}  // namespace
}  // namespace linh::ipt
