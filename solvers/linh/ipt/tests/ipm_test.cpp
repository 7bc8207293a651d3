// The predictor-corrector iteration with the diagonal KKT solver on small
// programs: convergence, infeasibility, limits, centring and the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/ipt/ipm.h"
#include "solvers/linh/ipt/kkt_solver_diag.h"
#include "solvers/linh/ipt/tests/model_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::FiveRows;
using testing::kInf;
using testing::Program;
using testing::SmallLp;

// A model with its iterate, diagonal KKT solver and iteration, the
// starting point computed.
struct Phase1 {
    Phase1(const Program& p, const Control& control) : ipm(control) {
        EXPECT_EQ(p.Load(model, control), 0);
        iterate = std::make_unique<Iterate>(model);
        kkt = std::make_unique<KKTSolverDiag>(control, model);
        ipm.StartingPoint(kkt.get(), iterate.get(), &info);
    }
    void Drive(int maxiter) {
        ipm.maxiter(maxiter);
        ipm.Driver(kkt.get(), iterate.get(), &info);
    }
    Model model;
    std::unique_ptr<Iterate> iterate;
    std::unique_ptr<KKTSolverDiag> kkt;
    IPM ipm;
    Info info;
};

struct IpmRun {
    Info info;
    double pobj = 0.0;
    double dobj = 0.0;
    std::vector<double> complementarity;
};

// Starting point and iterations with the diagonal KKT solver, one Driver
// call per iteration so that the complementarity can be recorded.
IpmRun Solve(const Program& p, const Control& control, int maxiter = 100) {
    IpmRun run;
    Phase1 phase(p, control);
    EXPECT_EQ(phase.info.status_ipm, IPT_STATUS_not_run);
    const Iterate& iterate = *phase.iterate;
    run.complementarity.push_back(iterate.complementarity());
    for (int k = 1; k <= maxiter; k++) {
        phase.Drive(k);
        run.complementarity.push_back(iterate.complementarity());
        if (phase.info.status_ipm != IPT_STATUS_iter_limit) break;
    }
    run.info = phase.info;
    // Objectives of the caller's program (the dual form negates them).
    Info evaluated;
    iterate.EvaluatePostsolved(&evaluated);
    run.pobj = evaluated.pobjval;
    run.dobj = evaluated.dobjval;
    return run;
}

TEST(ipt_ipm, small_lp_converges_with_falling_complementarity) {
    const IpmRun run = Solve(SmallLp(), ControlWith(0));
    EXPECT_EQ(run.info.status_ipm, IPT_STATUS_optimal);
    EXPECT_EQ(run.info.errflag, 0);
    EXPECT_NEAR(run.pobj, -2.5, 1e-6);
    EXPECT_NEAR(run.dobj, -2.5, 1e-6);
    ASSERT_GE(run.complementarity.size(), 4u);
    for (std::size_t k = 1; k < 4; k++) EXPECT_LT(run.complementarity[k], run.complementarity[k - 1]) << k;
    EXPECT_LT(run.complementarity.back(), 1e-6);
    EXPECT_GT(run.info.kktiter1, 0);
    EXPECT_GT(run.info.time_kkt_solve, 0.0);
}

struct SolveFormCase {
    std::string name;
    int dualize;
};

class ipt_ipm_forms : public ::testing::TestWithParam<SolveFormCase> {};

TEST_P(ipt_ipm_forms, five_row_program_solved_in_either_form) {
    const IpmRun run = Solve(FiveRows(), ControlWith(GetParam().dualize));
    EXPECT_EQ(run.info.status_ipm, IPT_STATUS_optimal);
    EXPECT_NEAR(run.pobj, 3.0, 1e-6);
    EXPECT_NEAR(run.dobj, 3.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(cases, ipt_ipm_forms,
                         ::testing::Values(SolveFormCase{"primal", 0}, SolveFormCase{"dual", 1},
                                           SolveFormCase{"automatic", -1}),
                         [](const auto& param_info) { return param_info.param.name; });

struct InfeasibleCase {
    std::string name;
    Program program;
    int dualize;
    int status;
};

class ipt_ipm_infeasible : public ::testing::TestWithParam<InfeasibleCase> {};

TEST_P(ipt_ipm_infeasible, detected_from_the_objectives_when_the_iteration_fails) {
    const InfeasibleCase& c = GetParam();
    const IpmRun run = Solve(c.program, ControlWith(c.dualize), 300);
    EXPECT_EQ(run.info.status_ipm, c.status);
    EXPECT_LT(run.info.iter, 300);
}

INSTANTIATE_TEST_SUITE_P(
    cases, ipt_ipm_infeasible,
    ::testing::Values(
        // x >= 0 and x <= -1.
        InfeasibleCase{"primal_infeasible", Program::FromRows({{1.0}}, {-1.0}, {'<'}, {1.0}, {0.0}, {kInf}), 0,
                       IPT_STATUS_primal_infeas},
        // min -x s.t. x - y <= 1, x, y >= 0.
        InfeasibleCase{"unbounded",
                       Program::FromRows({{1.0, -1.0}}, {1.0}, {'<'}, {-1.0, 0.0}, {0.0, 0.0}, {kInf, kInf}), 0,
                       IPT_STATUS_dual_infeas},
        InfeasibleCase{"primal_infeasible_dualized", Program::FromRows({{1.0}}, {-1.0}, {'<'}, {1.0}, {0.0}, {kInf}), 1,
                       IPT_STATUS_primal_infeas}),
    [](const auto& param_info) { return param_info.param.name; });

struct EndCase {
    std::string name;
    Program program;
    std::vector<int> statuses;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class ipt_ipm_ends : public ::testing::TestWithParam<EndCase> {};

// One Driver call without an iteration limit: the iteration ends by its own
// tests, with one of the statuses that hold for the program.
TEST_P(ipt_ipm_ends, without_an_iteration_limit_on_free_columns) {
    const EndCase& c = GetParam();
    const Control control = ControlWith(0);
    Phase1 phase(c.program, control);
    ASSERT_EQ(phase.info.status_ipm, IPT_STATUS_not_run);
    phase.Drive(1000);
    EXPECT_NE(phase.info.status_ipm, IPT_STATUS_iter_limit);
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), phase.info.status_ipm), c.statuses.end())
        << phase.info.status_ipm;
    if (phase.info.status_ipm != IPT_STATUS_failed) {
        EXPECT_EQ(phase.info.errflag, 0);
    }
}

// min cost x s.t. rows x - y >= rhs[0] and -x + y >= rhs[1] over two free
// columns x, y.
Program FreePair(std::vector<double> rhs, std::vector<double> cost) {
    return Program::FromRows({{1, -1}, {-1, 1}}, std::move(rhs), {'>', '>'}, std::move(cost), {-kInf, -kInf},
                             {kInf, kInf});
}

INSTANTIATE_TEST_SUITE_P(
    cases, ipt_ipm_ends,
    ::testing::Values(
        // min -x - y s.t. 1 <= x - y <= 3: unbounded along x = y.
        EndCase{"unbounded", FreePair({1, -3}, {-1, -1}), {IPT_STATUS_dual_infeas}},
        // min x - y s.t. x - y >= 1 and x - y <= -1.
        EndCase{"infeasible", FreePair({1, 1}, {1, -1}), {IPT_STATUS_primal_infeas, IPT_STATUS_no_progress}},
        // min -x - y on the same rows: neither side has a point (the
        // diagonal KKT solver may fail on the diverging iterate).
        EndCase{"primal_and_dual_infeasible",
                FreePair({1, 1}, {-1, -1}),
                {IPT_STATUS_primal_infeas, IPT_STATUS_dual_infeas, IPT_STATUS_no_progress, IPT_STATUS_failed}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_ipm, zero_costs_start_with_equal_bound_duals) {
    // min 0 s.t. x + y <= 4, x free, y >= 0.
    const Program p = Program::FromRows({{1.0, 1.0}}, {4.0}, {'<'}, {0.0, 0.0}, {-kInf, 0.0}, {kInf, kInf});
    const Control control = ControlWith(0);
    Phase1 phase(p, control);
    ASSERT_EQ(phase.info.status_ipm, IPT_STATUS_not_run);
    const Iterate& iterate = *phase.iterate;
    // Every finite bound had dual 1 before the balancing added the same
    // amount to each; the free column has none.
    EXPECT_GT(iterate.zl()[1], 1.0);
    EXPECT_EQ(iterate.zl()[1], iterate.zl()[2]);
    EXPECT_EQ(iterate.zl()[0], 0.0);
    EXPECT_EQ(iterate.zu()[0], 0.0);
    EXPECT_GT(phase.ipm.lowest_complementarity(), 0.0);
}

TEST(ipt_ipm, iteration_limit_and_optimal_start) {
    const Control control = ControlWith(0);
    Phase1 phase(SmallLp(), control);
    phase.Drive(0);
    EXPECT_EQ(phase.info.status_ipm, IPT_STATUS_iter_limit);
    EXPECT_EQ(phase.info.iter, 0);
    phase.Drive(100);
    ASSERT_EQ(phase.info.status_ipm, IPT_STATUS_optimal);
    const int iterations = phase.info.iter;
    // Already optimal: no further iteration.
    phase.Drive(100);
    EXPECT_EQ(phase.info.status_ipm, IPT_STATUS_optimal);
    EXPECT_EQ(phase.info.iter, iterations);
}

TEST(ipt_ipm, time_limit_ends_with_its_status_and_clears_the_flag) {
    Control control = ControlWith(0);
    Parameters params = control.parameters();
    params.time_limit = 0.0;
    control.parameters(params);
    control.SetTimerOffset(1.0);
    Phase1 phase(SmallLp(), control);
    EXPECT_EQ(phase.info.status_ipm, IPT_STATUS_time_limit);
    EXPECT_EQ(phase.info.errflag, 0);
    phase.Drive(100);
    EXPECT_EQ(phase.info.status_ipm, IPT_STATUS_time_limit);
    EXPECT_EQ(phase.info.errflag, 0);
    EXPECT_EQ(phase.info.iter, 0);
}

// The LINH log lines of a run with logging on.
class LoggedRun {
public:
    explicit LoggedRun(int run_centring = 0, int max_centring_steps = 5) {
        params = ControlWith(0).parameters();
        params.linh_logging = true;
        params.log_options = &root.options;
        params.run_centring = run_centring;
        params.max_centring_steps = max_centring_steps;
        control.parameters(params);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> texts;
        for (const auto& entry : root.log().entries()) texts.push_back(entry.text);
        return texts;
    }
    linh::testing::linh_log_root root;
    Parameters params;
    Control control;
};

TEST(ipt_ipm_log, header_and_iteration_lines) {
    LoggedRun logged;
    const IpmRun run = Solve(SmallLp(), logged.control);
    ASSERT_EQ(run.info.status_ipm, IPT_STATUS_optimal);
    const std::vector<std::string> lines = logged.lines();
    const std::string header = " Iter       P.res      D.res              P.obj             D.obj          mu";
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != header) at++;
    ASSERT_LT(at, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ(header.size(), 77u);
    // One line for the starting point and one per iteration, 75 characters.
    ASSERT_EQ(lines.size() - at - 1, static_cast<std::size_t>(run.info.iter) + 1);
    for (std::size_t k = at + 1; k < lines.size(); k++) EXPECT_EQ(lines[k].size(), 75u) << lines[k];
    EXPECT_EQ(lines[at + 1].substr(0, 6), "   0  ");
    EXPECT_EQ(lines.back()[4], '*');  // feasible and optimal
}

TEST(ipt_ipm_log, centring_without_steps) {
    LoggedRun logged(1, 0);
    const IpmRun run = Solve(SmallLp(), logged.control);
    ASSERT_EQ(run.info.status_ipm, IPT_STATUS_optimal);
    EXPECT_EQ(run.info.centring_attempted, 1);
    const std::vector<std::string> lines = logged.lines();
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "Performing centring steps...") at++;
    ASSERT_LT(at + 1, lines.size());
    EXPECT_EQ(lines[at + 1].substr(0, 13), "\t xj*zj in [ ");
    if (run.info.centring_succeeded == 0) {
        ASSERT_EQ(lines.size(), at + 3);
        EXPECT_EQ(lines[at + 2], "\t Point could not be centred within 0 iterations");
    } else {
        EXPECT_EQ(lines.back(), "\tPoint is now centred");
    }
}

TEST(ipt_ipm_log, centring_steps_bring_the_products_together) {
    // Loose tolerances stop the iteration early, where the products are
    // still far apart; tight solves make the centring directions accurate
    // (the diagonal solver's default tolerance is meant for the iterations).
    LoggedRun logged(1, 5);
    Parameters params = logged.control.parameters();
    params.centring_ratio_tolerance = 2.5;
    params.kkt_tolerance_factor = 1e-12;
    logged.control.parameters(params);
    Phase1 phase(SmallLp(), logged.control);
    phase.iterate->feasibility_tol(1e-1);
    phase.iterate->optimality_tol(1e-1);
    phase.Drive(100);
    const Info& info = phase.info;
    ASSERT_EQ(info.status_ipm, IPT_STATUS_optimal);
    EXPECT_EQ(info.centring_attempted, 1);
    const std::vector<std::string> lines = logged.lines();
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "Performing centring steps...") at++;
    ASSERT_LT(at + 2, lines.size());
    // Accepted steps, each followed by a centrality line; a step may raise
    // the ratio by less than the required reduction factor, but the run ends
    // below the tolerance.
    std::vector<double> ratios;
    for (std::size_t k = at + 1; k < lines.size(); k++) {
        const std::size_t pos = lines[k].find("Ratio = ");
        if (pos != std::string::npos) ratios.push_back(std::stod(lines[k].substr(pos + 8)));
    }
    ASSERT_GE(ratios.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_LT(ratios.back(), ratios.front());
    EXPECT_LT(ratios.back(), 2.5);
    EXPECT_EQ(info.centring_succeeded, 1);
    EXPECT_EQ(lines.back(), "\tPoint is now centred");
}

}  // namespace
}  // namespace linh::ipt
