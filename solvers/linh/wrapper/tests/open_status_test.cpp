// The one settling of "infeasible or unbounded" (linh_solver::
// settleOpenStatus) on small models with known answers, and the whole run
// of each with linh.allow_unbounded_or_infeasible off and on; the scaling of
// a ray to whole numbers on the integer columns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/testing/linh_lp.h"

namespace {

using linh::HgLp;
using linh::HgModelStatus;
using linh::HgOpenSource;
using linh::HgVarType;
using linh::testing::denseLp;
constexpr double kOpenInf = linh::testing::kInf;

// The settling outside a run uses the thread's executor: the one there is,
// else one of a single worker, made for the test and removed afterwards.
class OpenStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (linh::HgTaskExecutor::globalExecutorHandle().executor != nullptr) return;
        linh::HgTaskExecutor::createGlobal(1);
        made_ = true;
    }
    void TearDown() override {
        if (!made_) return;
        linh::HgTaskExecutor::stopWorkerThreads(true);
        linh::HgTaskExecutor::globalExecutorHandle().dispose();
    }

private:
    bool made_ = false;
};

HgLp integral(HgLp lp) {
    lp.integrality_.assign(static_cast<std::size_t>(lp.num_col_), HgVarType::kInteger);
    return lp;
}

struct OpenCase {
    const char* name;
    HgLp lp;
    HgOpenSource source;
    int column;                // kEmptyColumn: the column in no row
    HgModelStatus settled;     // what the settling proves
    bool ray;                  // an UNBOUNDED's ray comes with it
    HgModelStatus run_closed;  // the run's status, the open status not allowed
    HgModelStatus run_open;    // the run's status, the open status allowed
};

std::vector<OpenCase> openCases() {
    // x + y >= 3 with x, y in [0, 1]: no point.
    const HgLp infeasible = denseLp({1, 1}, {0, 0}, {1, 1}, {3}, {kOpenInf}, {{1, 1}});
    // min -p s.t. 3 p - 2 q >= 1, q <= 4: p = 1, q = 1 and the ray (1, 0).
    const HgLp unbounded = denseLp({-1, 0}, {0, 0}, {kOpenInf, 4}, {1}, {kOpenInf}, {{3, -2}});
    // 2 y = 1 has no integral y (the relaxation has y = 0.5); x alone leaves
    // the relaxation unbounded.
    const HgLp half = denseLp({-1, 0}, {0, 0}, {kOpenInf, 5}, {1, 0}, {1, kOpenInf}, {{0, 2}, {1, 0}});
    // z in no row, cost -1e-9 towards +inf, beside x + y <= 2 (and beside
    // rows with no point).
    const HgLp empty_column =
        denseLp({1, 1, -1e-9}, {0, 0, 0}, {kOpenInf, kOpenInf, kOpenInf}, {-kOpenInf}, {2}, {{1, 1, 0}});
    const HgLp empty_column_no_point =
        denseLp({1, 1, -1e-9}, {0, 0, 0}, {1, 1, kOpenInf}, {3}, {kOpenInf}, {{1, 1, 0}});
    // Every cost zero: each point is optimal; x + y >= 1 over integers has
    // (1, 0).
    const HgLp no_objective = denseLp({0, 0}, {0, 0}, {kOpenInf, kOpenInf}, {1}, {kOpenInf}, {{1, 1}});
    const HgLp no_objective_no_point = denseLp({0, 0}, {0, 0}, {1, 1}, {3}, {kOpenInf}, {{1, 1}});
    // max v0 + v1 - v2 + v3 / 2 + 2 v4 + 2 v6 s.t. v0 + 3 v1 + v3 + v4 + 2 v5
    // = -8.2, v6 free in no row: its zero objective's presolve merges
    // parallel columns of the row, and their split once left v4 at -3.2,
    // below its bound -3; the settling then answered UNBOUNDED without a
    // point.
    HgLp merged_columns =
        denseLp({1, 1, -1, 0.5, 2, 0, 2}, {-1, -kOpenInf, -2, -kOpenInf, -3, -2, -kOpenInf},
                {5, kOpenInf, kOpenInf, kOpenInf, 5, kOpenInf, kOpenInf}, {-8.2}, {-8.2}, {{1, 3, 0, 1, 1, 2, 0}});
    merged_columns.sense_ = linh::ObjSense::kMaximize;
    merged_columns.integrality_ = {HgVarType::kInteger,   HgVarType::kInteger,    HgVarType::kInteger,
                                   HgVarType::kInteger,   HgVarType::kContinuous, HgVarType::kInteger,
                                   HgVarType::kContinuous};
    using S = HgModelStatus;
    return {
        {"lp_infeasible", infeasible, HgOpenSource::kSolve, -1, S::kInfeasible, false, S::kInfeasible, S::kInfeasible},
        {"lp_unbounded", unbounded, HgOpenSource::kSolve, -1, S::kUnbounded, false, S::kUnbounded, S::kUnbounded},
        {"lp_presolve_infeasible_is_not_borne_out", unbounded, HgOpenSource::kPresolveInfeasible, -1, S::kNotset, false,
         S::kUnbounded, S::kUnbounded},
        {"mip_infeasible_relaxation", integral(infeasible), HgOpenSource::kSolve, -1, S::kInfeasible, false,
         S::kInfeasible, S::kInfeasible},
        {"mip_infeasible_no_integral_point", integral(half), HgOpenSource::kSolve, -1, S::kInfeasible, false,
         S::kInfeasible, S::kInfeasible},
        {"mip_unbounded", integral(unbounded), HgOpenSource::kSolve, -1, S::kUnbounded, true, S::kUnbounded,
         S::kUnbounded},
        {"empty_column_improving_cost", empty_column, HgOpenSource::kEmptyColumn, 2, S::kUnbounded, true, S::kUnbounded,
         S::kUnbounded},
        {"empty_column_without_a_point", empty_column_no_point, HgOpenSource::kEmptyColumn, 2, S::kInfeasible, false,
         S::kInfeasible, S::kInfeasible},
        {"mip_merged_columns_of_the_zero_objective", merged_columns, HgOpenSource::kSolve, -1, S::kUnbounded, true,
         S::kUnbounded, S::kUnbounded},
        {"mip_all_costs_zero", integral(no_objective), HgOpenSource::kSolve, -1, S::kOptimal, false, S::kOptimal,
         S::kOptimal},
        // An LP without an objective: presolve's "infeasible" is the status
        // of its zero objective already (no second solve); its "infeasible
        // or unbounded" is left to the primal simplex.
        {"lp_all_costs_zero_presolve_infeasible", no_objective_no_point, HgOpenSource::kPresolveInfeasible, -1,
         S::kInfeasible, false, S::kInfeasible, S::kInfeasible},
        {"lp_all_costs_zero_open", no_objective, HgOpenSource::kSolve, -1, S::kNotset, false, S::kOptimal, S::kOptimal},
    };
}

TEST_F(OpenStatusTest, each_source_is_settled_by_its_proof) {
    for (const OpenCase& c : openCases()) {
        SCOPED_TRACE(c.name);
        linh::linh_solver solver(linhg::solver_entries());
        solver.setOptionValue("output_flag", false);
        ASSERT_NE(solver.passModel(HgLp(c.lp)), linh::HgStatus::kError);
        linh::HgOpenRequest request;
        request.source = c.source;
        request.column = c.column;
        const linh::HgOpenProof proof = solver.settleOpenStatus(request);
        EXPECT_EQ(proof.status, c.settled) << proof.reason;
        if (c.settled == HgModelStatus::kNotset) {
            EXPECT_NE(std::string(proof.reason), "");
        }
        if (c.settled == HgModelStatus::kUnbounded || c.settled == HgModelStatus::kOptimal) {
            EXPECT_TRUE(linh::testing::feasibleIn(c.lp, proof.point, 1e-7));
        }
        EXPECT_EQ(!proof.ray.empty(), c.ray);
        if (c.settled == HgModelStatus::kUnbounded && !proof.ray.empty()) {
            // The ray improves the objective and keeps the integer columns whole.
            const double sense = c.lp.sense_ == linh::ObjSense::kMaximize ? -1.0 : 1.0;
            double slope = 0;
            for (std::size_t j = 0; j < proof.ray.size(); ++j) {
                slope += sense * c.lp.col_cost_[j] * proof.ray[j];
                if (!c.lp.integrality_.empty()) {
                    EXPECT_EQ(proof.ray[j], std::round(proof.ray[j])) << j;
                }
            }
            EXPECT_LT(slope, 0);
        }
    }
}

TEST_F(OpenStatusTest, a_given_point_is_judged_by_the_row_rule_before_it_counts) {
    const HgLp unbounded = integral(denseLp({-1, 0}, {0, 0}, {kOpenInf, 4}, {1}, {kOpenInf}, {{3, -2}}));
    struct PointCase {
        const char* name;
        std::vector<double> point;
        HgModelStatus settled;
    };
    const PointCase cases[] = {
        {"feasible", {3, 4}, HgModelStatus::kUnbounded},
        {"breaks_its_row", {0, 4}, HgModelStatus::kNotset},
        {"not_integral", {1.5, 0}, HgModelStatus::kNotset},
        {"beyond_a_bound", {3, 5}, HgModelStatus::kNotset},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        linh::linh_solver solver(linhg::solver_entries());
        solver.setOptionValue("output_flag", false);
        ASSERT_NE(solver.passModel(HgLp(unbounded)), linh::HgStatus::kError);
        linh::HgOpenRequest request;
        request.point = &c.point;
        request.search = false;
        const linh::HgOpenProof proof = solver.settleOpenStatus(request);
        EXPECT_EQ(proof.status, c.settled) << proof.reason;
    }
}

// The knob says whether the run may answer "infeasible or unbounded" as
// such where no proof decides it; it never keeps the run from a status the
// settling proves, so each of these models gets the same answer either way.
TEST(linh_open_status_run, the_run_answers_the_settled_status_with_the_knob_off_and_on) {
    for (const OpenCase& c : openCases()) {
        for (const bool allow : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (allow ? " allowed" : " not allowed"));
            linh::linh_solver solver(linhg::solver_entries());
            solver.setOptionValue("output_flag", false);
            solver.setOptionValue("allow_unbounded_or_infeasible", allow);
            ASSERT_NE(solver.passModel(HgLp(c.lp)), linh::HgStatus::kError);
            solver.run();
            EXPECT_EQ(solver.getModelStatus(), allow ? c.run_open : c.run_closed);
            if (solver.getModelStatus() != HgModelStatus::kUnboundedOrInfeasible) continue;
            EXPECT_EQ(solver.settleOpenStatus(linh::HgOpenRequest{}).status, c.run_closed);
        }
    }
}

// LPs whose dual has no point, on the roads that may end "infeasible or
// unbounded" (the dual simplex, whose fall-back to the primal one the knob
// turns off, and presolve): the rows of
// the first add up to 0 >= 2, the second has a point and the ray (1, 1).
// With the knob on or off, the run answers what its proof shows.
TEST(linh_open_status_run, a_proven_status_is_kept_on_every_road_with_the_open_status_allowed) {
    // min -x - y s.t. x - y >= 1, -x + y >= 1, x and y free.
    const HgLp contradiction = denseLp({-1, -1}, {-kOpenInf, -kOpenInf}, {kOpenInf, kOpenInf}, {1, 1},
                                       {kOpenInf, kOpenInf}, {{1, -1}, {-1, 1}});
    // min -x - y s.t. x - y >= 1, -x + y >= -3, x and y free.
    const HgLp strip = denseLp({-1, -1}, {-kOpenInf, -kOpenInf}, {kOpenInf, kOpenInf}, {1, -3}, {kOpenInf, kOpenInf},
                               {{1, -1}, {-1, 1}});
    struct Road {
        const char* name;
        const char* solver;
        const char* presolve;
        const char* crossover;
    };
    const Road roads[] = {
        {"dual simplex", "simplex", "false", "true"},
        {"dual simplex after presolve", "simplex", "true", "true"},
    };
    struct Model {
        const char* name;
        const HgLp* lp;
        HgModelStatus status;
    };
    const Model models[] = {{"rows_sum_to_contradiction", &contradiction, HgModelStatus::kInfeasible},
                            {"strip_along_x_equals_y", &strip, HgModelStatus::kUnbounded}};
    for (const Model& m : models) {
        for (const Road& road : roads) {
            for (const bool allow : {false, true}) {
                SCOPED_TRACE(std::string(m.name) + ", " + road.name + (allow ? ", allowed" : ", not allowed"));
                linh::linh_solver solver(linhg::solver_entries());
                solver.setOptionValue("output_flag", false);
                ASSERT_EQ(solver.setOptionValue("solver", road.solver), linh::HgStatus::kOk);
                ASSERT_EQ(solver.setOptionValue("presolve", road.presolve), linh::HgStatus::kOk);
                ASSERT_EQ(solver.setOptionValue("run_crossover", road.crossover), linh::HgStatus::kOk);
                solver.setOptionValue("allow_unbounded_or_infeasible", allow);
                ASSERT_NE(solver.passModel(HgLp(*m.lp)), linh::HgStatus::kError);
                solver.run();
                EXPECT_EQ(solver.getModelStatus(), m.status);
            }
        }
    }
}

TEST(linh_open_status_ray, directions_scale_to_whole_numbers_on_integer_columns) {
    const double root2 = std::sqrt(2.0);
    struct ScaleCase {
        const char* name;
        std::vector<double> direction;
        std::vector<bool> integer;
        bool scaled;
        std::vector<double> expected;
    };
    const ScaleCase cases[] = {
        {"halves", {0.5, 0.25}, {true, true}, true, {2, 1}},
        {"thirds", {1.0 / 3.0, -1.0}, {true, true}, true, {1, -3}},
        {"continuous_columns_follow", {0.3, 0.7}, {true, false}, true, {1, 0.7 / 0.3}},
        {"integer_columns_still", {0.0, 4.0}, {true, false}, true, {0, 1}},
        {"irrational_ratio", {1.0, root2}, {true, true}, false, {}},
        {"zero", {0.0, 0.0}, {true, true}, false, {}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> d = c.direction;
        EXPECT_EQ(linh::scaleToIntegralDirection(d, c.integer), c.scaled);
        if (!c.scaled) continue;
        ASSERT_EQ(d.size(), c.expected.size());
        for (std::size_t j = 0; j < d.size(); ++j) EXPECT_NEAR(d[j], c.expected[j], 1e-9) << j;
    }
}

}  // namespace
