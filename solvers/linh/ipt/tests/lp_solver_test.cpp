// The interior point driver end to end on small programs: statuses,
// objective values of the interior and the basic solution, the crossover
// switch, the phase switch, and the crossover entry from a given point.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/lp_solver.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::FiveRows;
using testing::kInf;
using testing::Program;
using testing::SmallLp;

// Passes the program's arrays on unchanged and returns the code of LoadModel, so a test can spoil
// a field of p first and check how the load is refused.
int Load(LpSolver& solver, const Program& p) {
    return solver.LoadModel(p.n, p.offset, p.obj.data(), p.lb.data(), p.ub.data(), p.m, p.Ap.data(), p.Ai.data(),
                            p.Ax.data(), p.rhs.data(), p.type.data());
}

// x + y <= 1 and x + y >= 2.
Program Infeasible() { return Program::FromRows({{1, 1}, {1, 1}}, {1, 2}, {'<', '>'}, {1, 1}, {0, 0}, {kInf, kInf}); }

// min -x - y s.t. x - y <= 1, x, y >= 0.
Program Unbounded() { return Program::FromRows({{1, -1}}, {1}, {'<'}, {-1, -1}, {0, 0}, {kInf, kInf}); }

// A feasible bounded random program with equality and inequality rows,
// boxed and free columns: large enough for the basis-preconditioned phase
// to take several iterations.
Program RandomLp(unsigned seed, int m, int n) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> pick(0, 3);
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(m),
                                          std::vector<double>(static_cast<std::size_t>(n)));
    std::vector<double> x0(static_cast<std::size_t>(n));
    // The point x0 lies in [0, 2), inside all the column bounds chosen below (upper bounds 3, 10
    // or infinite). The right-hand sides are built around it, which makes the program feasible.
    for (auto& v : x0) v = 1.0 + val(gen);
    std::vector<double> rhs, obj, lb, ub;
    std::vector<char> type;
    for (int i = 0; i < m; ++i) {
        double act = 0.0;
        for (int j = 0; j < n; ++j) {
            // A quarter of the entries are drawn at random. The second condition gives each row at
            // least one drawn entry, so no row is left without a coefficient.
            if (pick(gen) == 0 || j == i % n) {
                rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = val(gen);
                act += rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] * x0[static_cast<std::size_t>(j)];
            }
        }
        // One row in four is '=', one in four '>' and half are '<', on average. Inequalities get a
        // margin of 0.5 at x0: with activity 2, a '>' row has right-hand side 1.5 and a '<' row
        // 2.5.
        const int t = pick(gen);
        type.push_back(t == 0 ? '=' : (t == 1 ? '>' : '<'));
        rhs.push_back(t == 0 ? act : (t == 1 ? act - 0.5 : act + 0.5));
    }
    for (int j = 0; j < n; ++j) {
        obj.push_back(val(gen));
        // 0 and 1 give the box [0, 10], 2 gives [0, 3] and 3 a free column.
        const int k = pick(gen);
        lb.push_back(k == 3 ? -kInf : 0.0);
        ub.push_back(k == 3 ? kInf : (k == 2 ? 3.0 : 10.0));
    }
    return Program::FromRows(rows, rhs, type, obj, lb, ub);
}

double Objective(const Program& p, const std::vector<double>& x) {
    double obj = p.offset;
    for (int j = 0; j < p.n; ++j) obj += p.obj[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
    return obj;
}

// The largest violation of rows and bounds by x.
double Violation(const Program& p, const std::vector<double>& x) {
    // Starting from zero, a feasible point yields exactly 0. The measure is absolute, not scaled
    // by the size of the row.
    double worst = 0.0;
    for (int i = 0; i < p.m; ++i) {
        double act = 0.0;
        for (int j = 0; j < p.n; ++j) act += p.a(i, j) * x[static_cast<std::size_t>(j)];
        const double r = p.rhs[static_cast<std::size_t>(i)];
        const char t = p.type[static_cast<std::size_t>(i)];
        // An '=' row passes both conditions and so is checked in both directions.
        if (t != '>') worst = std::max(worst, act - r);
        if (t != '<') worst = std::max(worst, r - act);
    }
    for (int j = 0; j < p.n; ++j) {
        // An infinite bound gives minus infinity, which std::max ignores.
        worst = std::max(worst, p.lb[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(j)]);
        worst = std::max(worst, x[static_cast<std::size_t>(j)] - p.ub[static_cast<std::size_t>(j)]);
    }
    return worst;
}

struct SolveCase {
    const char* name;
    Program program;
    // 0 solves the primal form, 1 the dual form, and -1 leaves the choice to the solver.
    int dualize;
    // 0 starts with the basis-preconditioned phase; -1 leaves the switch to the solver.
    int switch_iteration;
    int status_ipm;
    double objective;  // NaN when the program has none
};

class LpSolverSolve : public ::testing::TestWithParam<SolveCase> {};

TEST_P(LpSolverSolve, ReachesTheStatusAndAnOptimalVertex) {
    const SolveCase& c = GetParam();
    LpSolver solver;
    Parameters params;
    params.dualize = c.dualize;
    params.switch_iteration = c.switch_iteration;
    solver.SetParameters(params);
    ASSERT_EQ(Load(solver, c.program), 0);
    // Expected for the infeasible and unbounded programs too: Solve reports that the run came to
    // an answer, and status_ipm says which one.
    EXPECT_EQ(solver.Solve(), IPT_STATUS_solved);
    const Info info = solver.GetInfo();
    EXPECT_EQ(info.status_ipm, c.status_ipm);
    // NaN compares unequal even to itself, so the marker needs isnan. Crossover is not run for
    // these programs, and there is no basic solution to check.
    if (std::isnan(c.objective)) {
        EXPECT_EQ(info.status_crossover, IPT_STATUS_not_run);
        return;
    }
    EXPECT_EQ(info.status_crossover, IPT_STATUS_optimal);
    const auto n = static_cast<std::size_t>(c.program.n), m = static_cast<std::size_t>(c.program.m);
    std::vector<double> x(n), slack(m), y(m), z(n);
    std::vector<int> cbasis(m), vbasis(n);
    ASSERT_EQ(solver.GetBasicSolution(x.data(), slack.data(), y.data(), z.data(), cbasis.data(), vbasis.data()), 0);
    // Recomputed from the program as it was given, so an error in mapping the solution back from
    // the solver's internal form would show even if objval were right.
    EXPECT_NEAR(Objective(c.program, x), c.objective, 1e-6);
    EXPECT_NEAR(info.objval, c.objective, 1e-6);
    EXPECT_LE(Violation(c.program, x), 1e-6);
    int basic = 0;
    for (int s : cbasis) basic += s == IPT_basic;
    for (int s : vbasis) basic += s == IPT_basic;
    // A basis has one member per row, counted over slacks and columns together. A smaller or
    // larger number would mean that the statuses do not describe a basis.
    EXPECT_EQ(basic, c.program.m);
}

// The unbounded program can move along x = y: its row stays at 0 while the objective falls by 2
// per unit, hence the dual infeasible status.
INSTANTIATE_TEST_SUITE_P(
    Programs, LpSolverSolve,
    ::testing::Values(SolveCase{"small", SmallLp(), -1, -1, IPT_STATUS_optimal, -2.5},
                      SolveCase{"five_rows_primal", FiveRows(), 0, -1, IPT_STATUS_optimal, 3.0},
                      SolveCase{"five_rows_dual", FiveRows(), 1, -1, IPT_STATUS_optimal, 3.0},
                      SolveCase{"five_rows_auto", FiveRows(), -1, -1, IPT_STATUS_optimal, 3.0},
                      SolveCase{"small_basis_phase_only", SmallLp(), -1, 0, IPT_STATUS_optimal, -2.5},
                      SolveCase{"infeasible", Infeasible(), 0, -1, IPT_STATUS_primal_infeas, NAN},
                      SolveCase{"unbounded", Unbounded(), 0, -1, IPT_STATUS_dual_infeas, NAN}),
    [](const ::testing::TestParamInfo<SolveCase>& case_info) { return std::string(case_info.param.name); });

// Both phase settings reach the same optimum on a larger program, and the
// crossover basis matches it.
TEST(LpSolver, PhaseSwitchDoesNotChangeTheOptimum) {
    const Program p = RandomLp(11, 40, 60);
    double objective[2];
    for (int k = 0; k < 2; ++k) {
        LpSolver solver;
        Parameters params;
        // The first run leaves the switch to the solver, the second goes to the
        // basis-preconditioned phase at once.
        params.switch_iteration = k == 0 ? -1 : 0;
        solver.SetParameters(params);
        ASSERT_EQ(Load(solver, p), 0);
        ASSERT_EQ(solver.Solve(), IPT_STATUS_solved);
        const Info info = solver.GetInfo();
        ASSERT_EQ(info.status_ipm, IPT_STATUS_optimal) << k;
        ASSERT_EQ(info.status_crossover, IPT_STATUS_optimal) << k;
        const auto n = static_cast<std::size_t>(p.n), m = static_cast<std::size_t>(p.m);
        std::vector<double> x(n), slack(m), y(m), z(n);
        std::vector<int> cbasis(m), vbasis(n);
        ASSERT_EQ(solver.GetBasicSolution(x.data(), slack.data(), y.data(), z.data(), cbasis.data(), vbasis.data()), 0);
        EXPECT_LE(Violation(p, x), 1e-6);
        objective[k] = Objective(p, x);
        // The vertex objective is compared with the solver's pobjval. The tolerance grows with the
        // value: at an objective of 100 it is about 1e-4.
        EXPECT_NEAR(objective[k], info.pobjval, 1e-6 * (1 + std::abs(objective[k])));
    }
    EXPECT_NEAR(objective[0], objective[1], 1e-6 * (1 + std::abs(objective[0])));
}

TEST(LpSolver, SolveWithoutModelAnswersNoModel) {
    LpSolver solver;
    EXPECT_EQ(solver.Solve(), IPT_STATUS_no_model);
    Program p = SmallLp();
    // With no columns, Ap shrinks to its single leading 0, so the dimension is the reason for the
    // refusal and not an inconsistent matrix.
    p.n = 0;
    p.Ap = {0};
    EXPECT_EQ(Load(solver, p), IPT_ERROR_invalid_dimension);
    // A refused load leaves the solver without a model, as before the call.
    EXPECT_EQ(solver.Solve(), IPT_STATUS_no_model);
}

TEST(LpSolver, WithoutCrossoverKeepsTheInteriorPoint) {
    LpSolver solver;
    Parameters params;
    params.run_crossover = 0;
    solver.SetParameters(params);
    ASSERT_EQ(Load(solver, SmallLp()), 0);
    EXPECT_EQ(solver.Solve(), IPT_STATUS_solved);
    const Info info = solver.GetInfo();
    EXPECT_EQ(info.status_crossover, IPT_STATUS_not_run);
    std::vector<double> x(2), xl(2), xu(2), slack(2), y(2), zl(2), zu(2);
    int cbasis[2], vbasis[2];
    // Without crossover there is no basic solution to hand out. The call fails with -1, while the
    // interior solution is still available below.
    EXPECT_EQ(solver.GetBasicSolution(x.data(), slack.data(), y.data(), zl.data(), cbasis, vbasis), -1);
    ASSERT_EQ(solver.GetInteriorSolution(x.data(), xl.data(), xu.data(), slack.data(), y.data(), zl.data(), zu.data()),
              0);
    // The objective of this program is -x - y. The interior point only approaches the optimum,
    // hence a tolerance and no test for a vertex.
    EXPECT_NEAR(-x[0] - x[1], -2.5, 1e-6);
}

TEST(LpSolver, StopBeforeTheBasisEndsStoppedWithoutBasis) {
    LpSolver solver;
    Parameters params;
    params.stop_at_switch = -1;
    solver.SetParameters(params);
    ASSERT_EQ(Load(solver, SmallLp()), 0);
    // A stop on request ends as stopped, not solved, and the reason is found in status_ipm.
    EXPECT_EQ(solver.Solve(), IPT_STATUS_stopped);
    EXPECT_EQ(solver.GetInfo().status_ipm, IPT_STATUS_debug);
    int cbasis[2], vbasis[2];
    EXPECT_EQ(solver.GetBasis(cbasis, vbasis), -1);
}

TEST(LpSolver, TimeLimitZeroStopsWithTimeLimit) {
    LpSolver solver;
    Parameters params;
    params.time_limit = 0.0;
    solver.SetParameters(params);
    // One second is already on the clock when the solve begins, so the zero limit is exceeded
    // whatever the speed of the machine.
    solver.SetTimerOffset(1.0);
    ASSERT_EQ(Load(solver, SmallLp()), 0);
    EXPECT_EQ(solver.Solve(), IPT_STATUS_stopped);
    EXPECT_EQ(solver.GetInfo().status_ipm, IPT_STATUS_time_limit);
}

TEST(LpSolverCrossover, FromAPointOutsideItsBoundsRunsNothing) {
    LpSolver solver;
    ASSERT_EQ(Load(solver, SmallLp()), 0);
    // Only x[0] = -1 is out of bounds; the slacks are positive, so the refusal comes from the
    // column.
    const double x[2] = {-1.0, 0.0};
    const double slack[2] = {6.0, 1.0};
    EXPECT_EQ(solver.CrossoverFromStartingPoint(x, slack, nullptr, nullptr), IPT_ERROR_invalid_vector);
    // The point is refused before crossover starts, so its status stays at not run.
    EXPECT_EQ(solver.GetInfo().status_crossover, IPT_STATUS_not_run);
}

TEST(LpSolverCrossover, FromAnInteriorFeasiblePointReachesAVertex) {
    // Without duals crossover only moves the point to a feasible vertex:
    // x = (0.5, 0.5) lies strictly inside. The zero duals leave the basic
    // solution dual infeasible, so it is reported imprecise but kept.
    LpSolver solver;
    ASSERT_EQ(Load(solver, SmallLp()), 0);
    const double x[2] = {0.5, 0.5};
    const double slack[2] = {2.5, 0.5};
    // The call returns 0 even though the result is imprecise: the code tells whether crossover
    // could run, and the quality is in status_crossover.
    ASSERT_EQ(solver.CrossoverFromStartingPoint(x, slack, nullptr, nullptr), 0);
    const Info info = solver.GetInfo();
    EXPECT_EQ(info.status_crossover, IPT_STATUS_imprecise);
    EXPECT_GT(info.dual_infeas, 1e-7);
    std::vector<double> xb(2), sb(2), yb(2), zb(2);
    std::vector<int> vbasis(2), cbasis(2);
    ASSERT_EQ(solver.GetBasicSolution(xb.data(), sb.data(), yb.data(), zb.data(), cbasis.data(), vbasis.data()), 0);
    // The vertex has to be primal feasible although the duals are not, since the starting point
    // was feasible.
    EXPECT_LE(Violation(SmallLp(), xb), 1e-9);
    // A nonbasic column must sit exactly on its bound 0, so the comparison has no tolerance. Basic
    // columns may lie in between and are skipped.
    for (int j = 0; j < 2; ++j)
        if (vbasis[static_cast<std::size_t>(j)] != IPT_basic) {
            EXPECT_EQ(xb[static_cast<std::size_t>(j)], 0.0);
        }
}

}  // namespace
}  // namespace linh::ipt
