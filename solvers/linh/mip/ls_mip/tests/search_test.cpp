#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/mip/ls_mip/LsMIPSolver.h"
#include "solvers/linh/mip/ls_mip/tests/lsmip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::C;
using testing::denseMip;
using testing::I;
using testing::kInf;

struct search_case {
    const char* id;
    HgLp lp;
};

class ls_mip_search_feasible : public ::testing::TestWithParam<search_case> {};

// Small problems with known feasible points: the search finds a point, and
// the point is feasible for the LP it was loaded from, with the objective
// the search reports.
TEST_P(ls_mip_search_feasible, finds_a_point_feasible_for_the_lp_with_its_objective) {
    testing::linh_log_root root;
    const HgLp& lp = GetParam().lp;
    for (std::size_t seed : {1u, 2823u, 77u}) {
        LsMIPSolver solver(testing::quickSettings());
        ASSERT_TRUE(solver.load_model(lp));
        ASSERT_TRUE(solver.run(seed, -kInf)) << "seed " << seed;
        std::vector<double> x;
        solver.get_solution(x);
        EXPECT_TRUE(testing::feasibleIn(lp, x, 1e-6)) << "seed " << seed;
        EXPECT_NEAR(solver.get_obj_value(), testing::objectiveOf(lp, x), 1e-9) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    problems, ls_mip_search_feasible,
    ::testing::Values(
        // Cover each row with binaries at least cost: the start point 0 violates all.
        search_case{"set_cover",
                    denseMip({3, 2, 4, 1, 2}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1}, {kInf, kInf, kInf, kInf},
                             {{1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 1}, {1, 0, 0, 0, 1}}, {I, I, I, I, I})},
        // Knapsack, maximised: 5a + 4b + 3c + 2d <= 9.
        search_case{"knapsack_max",
                    [] {
                        HgLp lp = denseMip({10, 7, 5, 3}, {0, 0, 0, 0}, {1, 1, 1, 1}, {-kInf}, {9}, {{5, 4, 3, 2}},
                                           {I, I, I, I});
                        lp.sense_ = ObjSense::kMaximize;
                        return lp;
                    }()},
        // General integers in an equality and a ranged row: x + 2y + 3z = 11, 4 <= x - y <= 6.
        search_case{"integer_equality_and_ranged_row",
                    denseMip({1, 1, 1}, {0, 0, 0}, {10, 10, 10}, {11, 4}, {11, 6}, {{1, 2, 3}, {1, -1, 0}}, {I, I, I})},
        // Mixed: a continuous column must make up the rest of a demand.
        search_case{"mixed_demand", denseMip({4, 3, 1}, {0, 0, 0}, {5, 5, 2.5}, {7.5, -kInf}, {kInf, 6},
                                             {{2, 1, 1}, {1, 1, 0}}, {I, I, C})},
        // Negative lower bounds: the start point is the bound nearest 0.
        search_case{"negative_bounds",
                    denseMip({1, -1}, {-6, -4}, {-2, 3}, {-kInf, -3}, {-5, kInf}, {{1, 1}, {1, -1}}, {I, I})}),
    [](const auto& param_info) { return std::string(param_info.param.id); });

// Single-term rows on continuous columns become bounds of their own value:
// widened by the tolerance, the start point would violate the row by exactly
// the tolerance, which no move covers.
TEST(ls_mip_search, single_term_rows_on_continuous_columns_leave_a_feasible_start) {
    testing::linh_log_root root;
    struct bound_row_case {
        const char* id;
        double lower;
        double upper;
    };
    for (const bound_row_case& c : {bound_row_case{"at_least", 0.28, kInf}, bound_row_case{"equal", 0.31, 0.31},
                                    bound_row_case{"at_most_negative", -kInf, -0.39}}) {
        // y integer on [0, 3] with x + y >= 1 beside the single-term row on x in [-5, 5].
        const HgLp lp = denseMip({1, 1}, {-5, 0}, {5, 3}, {c.lower, 1}, {c.upper, kInf}, {{1, 0}, {1, 1}}, {C, I});
        LsMIPSolver solver(testing::quickSettings());
        ASSERT_TRUE(solver.load_model(lp)) << c.id;
        ASSERT_TRUE(solver.run(2823, -kInf)) << c.id;
        std::vector<double> x;
        solver.get_solution(x);
        EXPECT_TRUE(testing::feasibleIn(lp, x, 1e-6)) << c.id;
    }
}

// max x + y on integers with 2 <= x + y <= 5: only the row's upper side keeps
// the lift moves from running both columns to their bounds of 10.
TEST(ls_mip_search, a_ranged_row_limits_the_lift_from_both_sides) {
    testing::linh_log_root root;
    HgLp lp = denseMip({1, 1}, {0, 0}, {10, 10}, {2}, {5}, {{1, 1}}, {I, I});
    lp.sense_ = ObjSense::kMaximize;
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    ASSERT_TRUE(solver.run(2823, -kInf));
    std::vector<double> x;
    solver.get_solution(x);
    EXPECT_TRUE(testing::feasibleIn(lp, x, 1e-6));
    EXPECT_DOUBLE_EQ(solver.get_obj_value(), 5.0);
}

TEST(ls_mip_search, an_infeasible_model_returns_false_and_leaves_the_output_untouched) {
    testing::linh_log_root root;
    // x + y >= 3 on two binaries.
    const HgLp lp = denseMip({1, 1}, {0, 0}, {1, 1}, {3}, {kInf}, {{1, 1}}, {I, I});
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    EXPECT_FALSE(solver.run(5, -kInf));
    std::vector<double> x = {42.0};
    solver.get_solution(x);
    EXPECT_EQ(x, std::vector<double>{42.0});
    EXPECT_TRUE(root.log().contains_part("LM: global iters = "));
}

TEST(ls_mip_search, a_feasible_start_is_the_first_best_and_a_met_target_stops_after_one_lift) {
    testing::linh_log_root root;
    // min x + y, x + y >= -5 on [-3, 3]: the start 0 is feasible with objective 0.
    const HgLp lp = denseMip({1, 1}, {-3, -3}, {3, 3}, {-5}, {kInf}, {{1, 1}}, {I, I});
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    ASSERT_TRUE(solver.run(9, 0.0));
    EXPECT_TRUE(solver.lsMip.isBest);
    EXPECT_EQ(solver.lsMip.liftStep, 1u);
    EXPECT_EQ(solver.lsMip.lastImproveStep, 0u);
    EXPECT_EQ(solver.lsMip.tightStepUnsat + solver.lsMip.flipStep + solver.lsMip.randomStep, 0u);
    // Run to the end, the search reaches the optimum -5.
    LsMIPSolver full(testing::quickSettings());
    ASSERT_TRUE(full.load_model(lp));
    ASSERT_TRUE(full.run(9, -kInf));
    EXPECT_FALSE(full.lsMip.isBest);
    EXPECT_DOUBLE_EQ(full.get_obj_value(), -5.0);
}

// A search object over a loaded model, allocated and in its start state.
struct started_search {
    explicit started_search(const HgLp& lp, common_settings settings = common_settings{}) : solver(settings) {
        EXPECT_TRUE(solver.load_model(lp));
        solver.lsMip.Allocate(1);
        solver.lsMip.InitSolution();
        solver.lsMip.InitState();
    }
    ls_mip& search() { return solver.lsMip; }
    LsMIPSolver solver;
};

TEST(ls_mip_moves, apply_move_updates_activities_the_violated_list_and_the_tabu_marks) {
    testing::linh_log_root root;
    // x + y >= 1 (violated at the start), x - y <= 0.
    const HgLp lp = denseMip({1, 1}, {0, 0}, {1, 1}, {1, -kInf}, {kInf, 0}, {{1, 1}, {1, -1}}, {I, I});
    started_search s(lp);
    ls_mip& search = s.search();
    ASSERT_EQ(search.localCons.unsatConIdxs, std::vector<std::size_t>{1});
    const std::size_t x = s.solver.varUtil.col2var[0];
    search.curStep = 4;
    search.ApplyMove(x, 1.0);
    EXPECT_TRUE(search.localCons.unsatConIdxs == std::vector<std::size_t>{2});
    EXPECT_DOUBLE_EQ(search.localCons.conSet[1].LHS, -1.0);
    EXPECT_DOUBLE_EQ(search.localCons.conSet[0].LHS, 1.0);
    EXPECT_EQ(search.localVars.varSet[x].lastIncStep, 4u);
    EXPECT_GE(search.localVars.varSet[x].allowDecStep, 4u + 3u);
    EXPECT_LT(search.localVars.varSet[x].allowDecStep, 4u + 3u + 10u);
    // A zero delta counts as a decrease.
    search.curStep = 6;
    search.ApplyMove(x, 0.0);
    EXPECT_EQ(search.localVars.varSet[x].lastDecStep, 6u);
    EXPECT_GE(search.localVars.varSet[x].allowIncStep, 6u + 3u);
}

TEST(ls_mip_moves, a_disabled_or_empty_move_source_never_applies) {
    testing::linh_log_root root;
    const HgLp binaries = denseMip({1, 1}, {0, 0}, {1, 1}, {1}, {kInf}, {{1, 1}}, {I, I});
    const HgLp integers = denseMip({1, 1}, {0, 0}, {5, 5}, {1}, {kInf}, {{1, 1}}, {I, I});
    common_settings noFlip;
    noFlip.bms_flip = 0;
    common_settings noSatSample;
    noSatSample.sample_sat = 0;
    struct move_case {
        const char* id;
        const HgLp* lp;
        common_settings settings;
        bool flip;  // else the satisfied tight move
    };
    for (const move_case& c : {move_case{"bms_flip_0", &binaries, noFlip, true},
                               move_case{"no_binaries", &integers, common_settings{}, true},
                               move_case{"sample_sat_0", &binaries, noSatSample, false}}) {
        started_search s(*c.lp, c.settings);
        std::vector<std::size_t> visited;
        const bool applied = c.flip ? s.search().FlipMove(s.search().localVars.scoreTable, visited)
                                    : s.search().SatTightMove(s.search().localVars.scoreTable, visited);
        EXPECT_FALSE(applied) << c.id;
    }
}

TEST(ls_mip_moves, a_binary_increased_within_its_tenure_is_not_flipped_back) {
    testing::linh_log_root root;
    // min x with x + y >= 1: once x = 1 and y = 1, flipping x down gains.
    const HgLp lp = denseMip({1, 0}, {0, 0}, {1, 1}, {1}, {kInf}, {{1, 1}}, {I, I});
    started_search s(lp);
    ls_mip& search = s.search();
    const std::size_t x = s.solver.varUtil.col2var[0];
    const std::size_t y = s.solver.varUtil.col2var[1];
    search.ApplyMove(y, 1.0);
    search.ApplyMove(x, 1.0);
    search.isFoundFeasible = true;
    search.localCons.conSet[0].RHS = 0.5;
    const std::size_t allowDec = search.localVars.varSet[x].allowDecStep;
    search.localVars.varSet[y].allowDecStep = 1000;  // keep y where it is
    std::vector<std::size_t> visited;
    search.curStep = allowDec - 1;
    EXPECT_FALSE(search.FlipMove(search.localVars.scoreTable, visited));
    for (const std::size_t v : visited) search.localVars.scoreTable[v] = false;
    visited.clear();
    search.curStep = allowDec;
    EXPECT_TRUE(search.FlipMove(search.localVars.scoreTable, visited));
    EXPECT_EQ(search.localVars.varSet[x].nowValue, 0.0);
}

TEST(ls_mip_moves, the_random_tight_move_accepts_a_loss) {
    testing::linh_log_root root;
    // x + y >= 1 is violated at the start; x - y <= 0 and y - x <= 0 hold and
    // weigh 5 each, so either repair scores 1 - 5.
    const HgLp lp =
        denseMip({0, 0}, {0, 0}, {1, 1}, {1, -kInf, -kInf}, {kInf, 0, 0}, {{1, 1}, {1, -1}, {-1, 1}}, {I, I});
    started_search s(lp);
    ls_mip& search = s.search();
    search.localCons.conSet[2].weight = 5;
    search.localCons.conSet[3].weight = 5;
    search.curStep = 20;
    EXPECT_FALSE(search.UnsatTightMove());
    search.RandomTightMove();
    EXPECT_EQ(search.randomStep, 1u);
    EXPECT_DOUBLE_EQ(search.localCons.conSet[1].LHS, -1.0);
    EXPECT_EQ(search.localCons.unsatConIdxs.size(), 1u);
}

TEST(ls_mip_moves, a_restart_draws_values_within_the_bounds_and_resets_the_state) {
    testing::linh_log_root root;
    // A binary, an integer on [-3, 4] and a continuous column on [2, 9]; x + y + z >= 20 is violated at the start.
    const HgLp lp =
        denseMip({1, 1, 1}, {0, -3, 2}, {1, 4, 9}, {20, -kInf}, {kInf, 30}, {{1, 1, 1}, {1, 1, 1}}, {I, I, C});
    started_search s(lp);
    ls_mip& search = s.search();
    search.localCons.conSet[1].weight = 9;
    search.curStep = 17;
    for (int round = 0; round < 20; ++round) {
        search.Restart();
        const double b = search.localVars.varSet[s.solver.varUtil.col2var[0]].nowValue;
        const double n = search.localVars.varSet[s.solver.varUtil.col2var[1]].nowValue;
        const double z = search.localVars.varSet[s.solver.varUtil.col2var[2]].nowValue;
        EXPECT_TRUE(b == 0.0 || b == 1.0);
        EXPECT_EQ(n, std::round(n));
        EXPECT_GE(n, -3.0);
        EXPECT_LE(n, 4.0);
        EXPECT_EQ(z, 2.0);
        EXPECT_DOUBLE_EQ(search.localCons.conSet[1].LHS, -(b + n + z));
        EXPECT_EQ(search.localCons.unsatConIdxs, std::vector<std::size_t>{1});
        EXPECT_EQ(search.localCons.conSet[1].weight, 1u);
        EXPECT_EQ(search.localVars.varSet[s.solver.varUtil.col2var[1]].lastIncStep, 17u);
    }
    EXPECT_EQ(search.restartTimes, 20u);
}

TEST(ls_mip_search, the_reported_point_writes_zero_not_negative_zero) {
    testing::linh_log_root root;
    // A best value of -0 (as a move from -1 by +1 can leave it) is reported as 0.
    HgLp lp = denseMip({1, 1}, {-2, 0}, {0, 3}, {1}, {kInf}, {{1, 1}}, {I, I});
    LsMIPSolver solver(testing::quickSettings());
    ASSERT_TRUE(solver.load_model(lp));
    ASSERT_TRUE(solver.run(4, -kInf));
    solver.lsMip.localVars.varSet[solver.varUtil.col2var[0]].bestValue = -0.0;
    std::vector<double> x;
    solver.get_solution(x);
    ASSERT_EQ(x.size(), 2u);
    EXPECT_FALSE(std::signbit(x[0]));
}

}  // namespace
}  // namespace linh
