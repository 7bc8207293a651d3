// Whole MIP solves through the facade: optima, infeasible and unbounded
// models, limits, and tiny models whose integer points can be listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {
namespace {

struct Solved {
    HgStatus status = HgStatus::kError;
    HgModelStatus model_status = HgModelStatus::kNotset;
    double objective = 0;
    std::vector<double> x;
};

Solved solve(const TinyMip& model, const std::function<void(linh_solver&)>& configure = {}) {
    linh_solver solver({.mip = &mipSolverEntry()});
    solver.setOptionValue("output_flag", std::getenv("MIP_TEST_LOG") != nullptr);
    solver.setOptionValue("time_limit", 60.0);
    if (configure) configure(solver);
    Solved solved;
    if (solver.passModel(tinyMip(model)) == HgStatus::kError) return solved;
    solved.status = solver.run();
    solved.model_status = solver.getModelStatus();
    solved.objective = solver.getInfo().objective_function_value;
    if (solver.getSolution().value_valid) solved.x = solver.getSolution().col_value;
    return solved;
}

TEST(mip_solve, small_models_reach_their_optima) {
    const struct {
        const char* name;
        TinyMip model;
        double objective;
        std::vector<double> x;
        // Searched without presolve: the domain, the trial points and the
        // incumbent then see the rows and bounds as written.
        bool presolveOff = false;
    } cases[] = {
        {"binary knapsack", binaryKnapsack(), 9, {1, 1, 0}},
        {"general integers",
         {{5, 4}, {0, 0}, {kInf, kInf}, {kInt, kInt}, {{6, 4}, {1, 2}}, {-kInf, -kInf}, {24, 6}, true},
         20,
         {4, 0}},
        // Integral bounds, fractional sides and coefficients, without presolve.
        // 3 x2 = -12.3 fixes the continuous x2 at -4.1.
        {"a continuous column fixed by an equation",
         {{-1.9, 3.3, -5},
          {-8, -10, -kInf},
          {9, 13, 7.2},
          {kInt, kInt, kCont},
          {{0, 0, -1.6}, {0, 0, 3}, {2, 0.7, 0.7}},
          {-6, -12.3, -12.6},
          {kInf, -12.3, kInf}},
         -29.6,
         {9, -10, -4.1},
         true},
        {"two equations over four integer columns",
         {{1.2, 4, -3.1, 0.4},
          {-kInf, -2, -2, -kInf},
          {11, 13, kInf, 0},
          {kInt, kInt, kInt, kInt},
          {{2.5, 0, 4, 0}, {0, 1.6, 0, -3.1}, {2, 0, 0, -0.6}, {0, 1, 0, 0}},
          {-kInf, 4.7, -7.4, -kInf},
          {1.7, 4.7, -7.4, 9.2}},
         -7.4,
         {-4, 1, 2, -1},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Solved s = solve(c.model, [&c](linh_solver& solver) {
            if (c.presolveOff) solver.setOptionValue("presolve", "false");
        });
        EXPECT_EQ(s.model_status, HgModelStatus::kOptimal);
        EXPECT_NEAR(s.objective, c.objective, 1e-9);
        ASSERT_EQ(s.x.size(), c.x.size());
        for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(s.x[j], c.x[j], 1e-9);
    }
}

TEST(mip_solve, the_solving_report_states_the_model_status) {
    linh_log_root root;
    const Solved s = solve(binaryKnapsack(), [](linh_solver& solver) { solver.setOptionValue("output_flag", true); });
    EXPECT_EQ(s.model_status, HgModelStatus::kOptimal);
    EXPECT_EQ(root.log().count("      Model status = Optimal(7)"), 1u);
    EXPECT_EQ(root.log().count("      Primal bound = 9"), 1u);
}

TEST(mip_solve, a_mip_is_presolved_by_the_mip_solver_s_presolve) {
    linh_solver solver({.mip = &mipSolverEntry()});
    solver.setOptionValue("output_flag", false);
    ASSERT_NE(solver.passModel(tinyMip({{1, 1}, {0, 0}, {3, 3}, {kInt, kInt}, {{1, 1}}, {1}, {kInf}})),
              HgStatus::kError);
    EXPECT_EQ(solver.presolve(), HgStatus::kOk);
    // min x + y s.t. x + y >= 1 is decided by presolve alone.
    EXPECT_EQ(solver.getPresolveStatus(), HgPresolveStatus::kReducedToEmpty);
    EXPECT_EQ(solver.getPresolvedModel().lp_.num_col_, 0);
}

TEST(mip_solve, the_user_callback_hears_of_solutions_and_may_stop_or_offer_points) {
    struct Heard {
        int improving = 0;
        int queries = 0;
        double lastPrimalBound = 0;
    };
    const struct {
        const char* name;
        HgCallbackType type;
        // What the callback answers: an interrupt, or a point for a query.
        bool interrupt;
        std::vector<double> offered;
        HgModelStatus status;
        double objective;
    } cases[] = {
        {"improving solutions", kCallbackMipImprovingSolution, false, {}, HgModelStatus::kOptimal, 9},
        {"interrupt", kCallbackMipInterrupt, true, {}, HgModelStatus::kInterrupt, 0},
        {"an offered optimum is taken", kCallbackMipUserSolution, false, {1, 1, 0}, HgModelStatus::kOptimal, 9},
        {"an infeasible offer is dropped", kCallbackMipUserSolution, false, {1, 1, 1}, HgModelStatus::kOptimal, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        const Solved s = solve(binaryKnapsack(), [&](linh_solver& solver) {
            // Presolve alone solves the knapsack: the search must run to be heard.
            solver.setOptionValue("presolve", "false");
            solver.setCallback(
                [&](int type, const std::string&, const HgCallbackOutput* out, HgCallbackInput* in, void*) {
                    if (type == kCallbackMipImprovingSolution) {
                        ++heard.improving;
                        heard.lastPrimalBound = out->mip_primal_bound;
                    }
                    if (type == kCallbackMipInterrupt) in->user_interrupt = c.interrupt;
                    if (type == kCallbackMipUserSolution && heard.queries++ == 0) {
                        in->user_has_solution = true;
                        in->user_solution = c.offered;
                    }
                });
            solver.startCallback(c.type);
        });
        EXPECT_EQ(s.model_status, c.status);
        if (c.status == HgModelStatus::kOptimal) {
            EXPECT_NEAR(s.objective, c.objective, 1e-9);
        }
        if (c.type == kCallbackMipImprovingSolution) {
            EXPECT_GE(heard.improving, 1);
            // The bound of the maximised model, with its own sign.
            EXPECT_NEAR(heard.lastPrimalBound, 9, 1e-9);
        }
        if (c.type == kCallbackMipUserSolution) {
            EXPECT_GE(heard.queries, 1);
        }
    }
}

TEST(mip_solve, models_without_an_integer_point_are_infeasible) {
    const struct {
        const char* name;
        TinyMip model;
    } cases[] = {
        {"2x + 2y = 3", {{1, 1}, {-10, -10}, {10, 10}, {kInt, kInt}, {{2, 2}}, {3}, {3}}},
        {"binaries with x + y = 1.5", {{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {1.5}, {1.5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solve(c.model).model_status, HgModelStatus::kInfeasible);
    }
}

// Integer columns with fractional bounds, as users write them: the bounds
// round inward (0.3 to 1, 7.9 to 7, -3.7 to -3) and no step may take the
// written value for an integer one; a column whose rounded bounds cross
// leaves no point. Each model with presolve on and off.
TEST(mip_solve, fractional_bounds_of_integer_columns_round_inward) {
    constexpr HgVarType kSemiInt = HgVarType::kSemiInteger;
    const struct {
        const char* name;
        TinyMip model;
        double objective;  // NaN: infeasible
        std::vector<double> x;
    } cases[] = {
        // min x, x >= 0.3, x + y >= 0, x <= 20 (as a row): x = 1.
        {"lower bound 0.3",
         {{1, 0}, {0.3, 0}, {kInf, kInf}, {kInt, kCont}, {{1, 1}, {1, 0}}, {0, -kInf}, {kInf, 20}},
         1,
         {1, 0}},
        {"lower bound 7.4", {{1}, {7.4}, {kInf}, {kInt}, {{1}}, {-kInf}, {20}}, 8, {8}},
        {"lower bound -3.7", {{1}, {-3.7}, {kInf}, {kInt}, {{1}}, {-kInf}, {20}}, -3, {-3}},
        {"lower bound -1000.5", {{1}, {-1000.5}, {kInf}, {kInt}, {{1}}, {-kInf}, {20}}, -1000, {-1000}},
        {"upper bound 7.9, maximised", {{1}, {0}, {7.9}, {kInt}, {{1}}, {-kInf}, {20}, true}, 7, {7}},
        {"upper bound -0.5, maximised", {{1}, {-kInf}, {-0.5}, {kInt}, {{1}}, {-20}, {kInf}, true}, -1, {-1}},
        // min -x1 + 3 x4, -x1 + 0.5 x4 >= -12.1, x1 in [-2.5, 7.9], x4 in
        // [-10, 10]: x1 = 7, x4 = -10.
        {"two columns", {{-1, 3}, {-2.5, -10}, {7.9, 10}, {kInt, kInt}, {{-1, 0.5}}, {-12.1}, {kInf}}, -37, {7, -10}},
        // Within the tolerance of an integer, a bound is that integer.
        {"lower bound 2.9999999", {{1}, {2.9999999}, {kInf}, {kInt}, {{1}}, {-kInf}, {20}}, 3, {3}},
        {"no integer in [0.3, 0.7]",
         {{1, 1}, {0.3, 0}, {0.7, 5}, {kInt, kInt}, {{1, 1}}, {1}, {kInf}},
         std::nan(""),
         {}},
        {"no integer in [-2.8, -2.2]", {{-1}, {-2.8}, {-2.2}, {kInt}, {{1}}, {-kInf}, {10}}, std::nan(""), {}},
        // A semi-integer column is 0 or an integer within its limits.
        {"semi-integer 0 or [2.5, 7.9], maximised",
         {{1}, {2.5}, {7.9}, {kSemiInt}, {{1}}, {-kInf}, {20}, true},
         7,
         {7}},
        {"semi-integer 0 or [2.5, 7.9], at least 1", {{1}, {2.5}, {7.9}, {kSemiInt}, {{1}}, {1}, {kInf}}, 3, {3}},
        {"semi-integer 0 or [0.3, 0.7], maximised",
         {{1}, {0.3}, {0.7}, {kSemiInt}, {{1}}, {-kInf}, {20}, true},
         0,
         {0}},
    };
    for (const char* presolve : {"auto", "false"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", presolve " + presolve);
            const Solved s = solve(c.model, [&](linh_solver& solver) { solver.setOptionValue("presolve", presolve); });
            if (std::isnan(c.objective)) {
                EXPECT_EQ(s.model_status, HgModelStatus::kInfeasible);
                continue;
            }
            ASSERT_EQ(s.model_status, HgModelStatus::kOptimal);
            EXPECT_NEAR(s.objective, c.objective, 1e-9);
            ASSERT_EQ(s.x.size(), c.x.size());
            for (std::size_t j = 0; j < c.x.size(); ++j) EXPECT_NEAR(s.x[j], c.x[j], 1e-9);
        }
    }
}

// On/off rows x - M z <= 0 with M up to 1e9 and rows of tiny coefficients:
// a column within the integrality tolerance of an integer still moves a row
// by M times its distance (z = 5.9e-9 beside x = 5.9 breaks x - 1e9 z <= 0
// once z is 0), and a row of coefficients 1e-7 is broken by whole units of
// its columns inside an absolute tolerance. The answer is the optimum over
// integral points, its integer columns exactly integral. Each model with
// presolve on and off, and with the gap 0.
TEST(mip_solve, big_m_rows_reach_the_optimum_over_integral_points) {
    const struct {
        const char* name;
        TinyMip model;
        double objective;
        std::vector<double> x;
    } cases[] = {
        // min 3 x0 + 0.1 x1 + 10 z0, x0 - 1e9 z0 <= 0, x0 + x1 >= 10, x1 <= 3.
        {"an on/off row and a demand",
         {{3, 0.1, 10}, {0, 0, 0}, {kInf, 3, 1}, {kInt, kInt, kInt}, {{1, 0, -1e9}, {1, 1, 0}}, {-kInf, 10}, {0, kInf}},
         31.3,
         {7, 3, 1}},
        // Two switches with M = 1e8 and a demand of 96.9.
        {"two switches",
         {{1.17, 254, 2.85, 401.6},
          {0, 0, 0, 0},
          {kInf, 1, kInf, 1},
          {kInt, kInt, kInt, kInt},
          {{1, -1e8, 0, 0}, {0, 0, 1, -1e8}, {1, 0, 1, 0}},
          {-kInf, -kInf, 96.9},
          {0, 0, kInf}},
         367.49,
         {97, 1, 0, 0}},
        // min -2.5 x + z, x - 1e6 z <= 0, the capacity x <= 0.5 as a row.
        {"a capacity written as a row",
         {{-2.5, 1}, {0, 0}, {kInf, 1}, {kCont, kInt}, {{1, -1e6}, {1, 0}}, {-kInf, -kInf}, {0, 0.5}},
         -0.25,
         {0.5, 1}},
        // min 1e-7 x + 2.3e-6 z + 4e-6 y, x - 1e9 z <= 0, x + y >= 5.9.
        {"tiny costs beside M = 1e9",
         {{1e-7, 2.3e-6, 4e-6},
          {0, 0, 0},
          {kInf, 1, kInf},
          {kCont, kInt, kCont},
          {{1, -1e9, 0}, {1, 0, 1}},
          {-kInf, 5.9},
          {0, kInf}},
         2.89e-6,
         {5.9, 1, 0}},
        // Two on/off rows with M = 1e9, one switch at most, costs of 1e6:
        // the switch is no multiple of x / 1e9, so it is not substituted.
        {"one switch of two with M = 1e9",
         {{-3e6, 3e6, -1e6, 1e6, 5e5, 1e7, 1e6, 1e7},
          {0, 0, 0, 0, 0, 0, 0, 0},
          {1e9, kInf, kInf, kInf, 1, 1, 1, 1},
          {kInt, kInt, kInt, kInt, kInt, kInt, kInt, kInt},
          {{1, 0, 0, 0, -1e9, 0, 0, 0}, {0, 0, 1, 0, 0, 0, -1e9, 0}, {0, 0, 0, 0, 1, 1, 1, 1}},
          {-kInf, -kInf, -kInf},
          {0, 0, 1}},
         -2999999999500000,
         {1e9, 0, 0, 0, 1, 0, 0, 0}},
    };
    const std::vector<std::pair<const char*, double>> roads = {
        {"auto", 1e-4}, {"false", 1e-4}, {"auto", 0}, {"false", 0}};
    for (const auto& [presolve, gap] : roads) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", presolve " + presolve + ", gap " + std::to_string(gap));
            const Solved s = solve(c.model, [&](linh_solver& solver) {
                solver.setOptionValue("presolve", presolve);
                solver.setOptionValue("mip_rel_gap", gap);
            });
            ASSERT_EQ(s.model_status, HgModelStatus::kOptimal);
            EXPECT_NEAR(s.objective, c.objective, 1e-9 * std::max(1.0, std::fabs(c.objective)));
            ASSERT_EQ(s.x.size(), c.x.size());
            for (std::size_t j = 0; j < c.x.size(); ++j) {
                EXPECT_NEAR(s.x[j], c.x[j], 1e-9 * std::max(1.0, std::fabs(c.x[j]))) << "column " << j;
                if (c.model.type[j] == kInt) {
                    EXPECT_EQ(s.x[j], std::round(s.x[j])) << "column " << j;
                }
            }
        }
    }
}

// min 1e-7 x + 2.3e-6 z + 4e-6 y, x - 1e9 z <= 0, x + y >= 5.9, z binary.
// An objective cut may fix the switch z at 0 in the global domain (it then
// leaves the list of integer columns); an LP point may still hold z a little
// above 0 within the LP's tolerance. Such a point is no solution: z is
// rounded to its integer and the on/off row breaks there. A column fixed in
// the global domain is no branching candidate either.
TEST(mip_solve, a_point_off_a_fixed_integer_column_is_judged_at_its_integer) {
    const TinyMip m{{1e-7, 2.3e-6, 4e-6},      {0, 0, 0},    {kInf, 1, kInf}, {kCont, kInt, kCont},
                    {{1, -1e9, 0}, {1, 0, 1}}, {-kInf, 5.9}, {0, kInf}};
    struct Case {
        const char* name;
        std::vector<double> point;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"the switch within the tolerance of its fixed 0", {5.9, 5.9e-9, 0}, false},
        {"the switch at its fixed 0, the demand by y", {0, 0, 5.9}, true},
        {"y a little off, the switch exactly 0", {1e-12, 0, 5.9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f(tinyMip(m));
        HgDomain& domain = f.domain();
        domain.changeBound(HgBoundType::kUpper, 1, 0.0, HgDomain::Reason::unspecified());
        domain.propagate();
        ASSERT_FALSE(domain.infeasible);
        f.data().removeFixedIndices();
        std::vector<int> breaking;
        f.data().integerColumnsBreakingRows(c.point, breaking);
        EXPECT_TRUE(breaking.empty());
        double objective = 0;
        for (std::size_t j = 0; j < c.point.size(); ++j) objective += m.cost[j] * c.point[j];
        EXPECT_EQ(f.data().addIncumbent(c.point, objective, kSolutionSourceNone, false), c.taken);
        if (!c.taken) {
            EXPECT_TRUE(f.data().incumbent.empty());
            continue;
        }
        ASSERT_EQ(f.data().incumbent.size(), 3U);
        EXPECT_EQ(f.data().incumbent[1], 0.0);
    }
}

// max 2 x1 + x2 over integers in [0, 8] with 1e-7 x1 + 1e-7 x2 <= 5e-7: the
// optimum is 10 at (5, 0). Judged by an absolute tolerance, the row is
// forcing at its lower activity 0 (the optimum 0), redundant once x2 is its
// only column, or broken by 3 units of x1 (15 at (5, 5), 18 at (8, 2)).
TEST(mip_solve, a_row_of_tiny_coefficients_is_judged_in_its_own_scale) {
    const TinyMip model{{2, 1}, {0, 0}, {8, 8}, {kInt, kInt}, {{1e-7, 1e-7}}, {-kInf}, {5e-7}, true};
    for (const char* presolve : {"auto", "false"}) {
        SCOPED_TRACE(std::string("presolve ") + presolve);
        const Solved s = solve(model, [&](linh_solver& solver) { solver.setOptionValue("presolve", presolve); });
        ASSERT_EQ(s.model_status, HgModelStatus::kOptimal);
        EXPECT_NEAR(s.objective, 10, 1e-9);
        ASSERT_EQ(s.x.size(), 2u);
        EXPECT_EQ(s.x[0], 5);
        EXPECT_EQ(s.x[1], 0);
    }
}

TEST(mip_solve, limits_and_unbounded_models_end_without_a_false_verdict) {
    const struct {
        const char* name;
        TinyMip model;
        std::function<void(linh_solver&)> configure;
        std::vector<HgModelStatus> allowed;
    } cases[] = {
        {"time limit 0",
         binaryKnapsack(),
         [](linh_solver& s) { s.setOptionValue("time_limit", 0.0); },
         {HgModelStatus::kTimeLimit}},
        {"node limit 0",
         binaryKnapsack(),
         [](linh_solver& s) {
             s.setOptionValue("presolve", "false");
             s.setOptionValue("mip_max_nodes", 0);
         },
         {HgModelStatus::kSolutionLimit}},
        {"unbounded",
         {{-1, -1}, {0, 0}, {kInf, kInf}, {kInt, kInt}, {{1, -1}}, {-kInf}, {1}},
         {},
         {HgModelStatus::kUnbounded, HgModelStatus::kUnboundedOrInfeasible}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HgModelStatus status = solve(c.model, c.configure).model_status;
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), status), c.allowed.end()) << static_cast<int>(status);
    }
}

// Three items of sizes 3, 3, 2, 2 into three bins of capacity 5: x[i][b]
// (item i in bin b), y[b] (bin b used); minimise the bins used.
TinyMip fourItemBinPacking() {
    const std::vector<double> sizes = {3, 3, 2, 2};
    const int items = 4;
    const int bins = 3;
    const int cols = items * bins + bins;
    TinyMip m;
    m.cost.assign(static_cast<std::size_t>(cols), 0.0);
    for (int b = 0; b < bins; ++b) m.cost[static_cast<std::size_t>(items * bins + b)] = 1;
    m.lower.assign(static_cast<std::size_t>(cols), 0.0);
    m.upper.assign(static_cast<std::size_t>(cols), 1.0);
    m.type.assign(static_cast<std::size_t>(cols), kInt);
    for (int i = 0; i < items; ++i) {
        std::vector<double> row(static_cast<std::size_t>(cols), 0.0);
        for (int b = 0; b < bins; ++b) row[static_cast<std::size_t>(i * bins + b)] = 1;
        m.rows.push_back(row);
        m.rowLower.push_back(1);
        m.rowUpper.push_back(1);
    }
    for (int b = 0; b < bins; ++b) {
        std::vector<double> row(static_cast<std::size_t>(cols), 0.0);
        for (int i = 0; i < items; ++i)
            row[static_cast<std::size_t>(i * bins + b)] = sizes[static_cast<std::size_t>(i)];
        row[static_cast<std::size_t>(items * bins + b)] = -5;
        m.rows.push_back(row);
        m.rowLower.push_back(-kInf);
        m.rowUpper.push_back(0);
    }
    return m;
}

TEST(mip_solve, bin_packing_with_cut_pool_age_limit_zero_needs_two_bins) {
    const Solved s =
        solve(fourItemBinPacking(), [](linh_solver& solver) { solver.setOptionValue("mip_pool_age_limit", 0); });
    EXPECT_EQ(s.model_status, HgModelStatus::kOptimal);
    EXPECT_NEAR(s.objective, 2, 1e-9);
}

// A point satisfies every bound change of a conflict.
bool satisfiesAll(const std::vector<HgDomainChange>& changes, std::pair<int, int> range, const std::vector<double>& x) {
    for (int k = range.first; k < range.second; ++k) {
        const HgDomainChange& change = changes[static_cast<std::size_t>(k)];
        const double value = x[static_cast<std::size_t>(change.column)];
        if (change.boundType == HgBoundType::kLower ? value < change.boundValue : value > change.boundValue)
            return false;
    }
    return true;
}

TEST(mip_solve, tiny_models_reach_the_listed_optimum_and_their_conflicts_exclude_it) {
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coefficient(-3, 5);
    std::uniform_int_distribution<int> cost(-5, 5);
    std::uniform_int_distribution<int> side(2, 12);
    int solvedWithPoint = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        TinyMip m;
        const int cols = 3 + trial % 2;
        for (int j = 0; j < cols; ++j) {
            m.cost.push_back(cost(random));
            m.lower.push_back(0);
            m.upper.push_back(j % 2 == 0 ? 1 : 3);
            m.type.push_back(kInt);
        }
        for (int i = 0; i < 3; ++i) {
            std::vector<double> row;
            for (int j = 0; j < cols; ++j) row.push_back(coefficient(random));
            m.rows.push_back(row);
            const bool equality = trial % 7 == 0 && i == 0;
            const double rhs = side(random);
            m.rowLower.push_back(equality ? rhs : -kInf);
            m.rowUpper.push_back(rhs);
        }
        m.maximise = trial % 3 == 0;
        // The listed optimum.
        const HgLp lp = tinyMip(m);
        const std::vector<std::vector<double>> points = testing::integerPoints(lp);
        double best = kInf;
        for (const std::vector<double>& x : points)
            best = std::min(best, (m.maximise ? -1 : 1) * testing::objectiveOf(lp, x));

        HgOptions options;
        options.output_flag = false;
        options.setLogOptions();
        HgCallback callback;
        HgMipSolver solver(callback, options, lp, HgSolution(), false, 0);
        solver.run();
        if (points.empty()) {
            EXPECT_EQ(solver.modelStatus, HgModelStatus::kInfeasible);
            continue;
        }
        ++solvedWithPoint;
        ASSERT_EQ(solver.modelStatus, HgModelStatus::kOptimal);
        EXPECT_NEAR((m.maximise ? -1 : 1) * solver.solutionObjective, best, 1e-9);
        // No learnt conflict may exclude an optimal point.
        const HgConflictPool& pool = solver.mipData->conflictPool;
        for (const std::vector<double>& point : points) {
            if ((m.maximise ? -1 : 1) * testing::objectiveOf(lp, point) > best + 1e-9) continue;
            const auto& ranges = pool.getConflictRanges();
            for (std::size_t c = 0; c < ranges.size(); ++c) {
                // An empty conflict records that nothing beats the incumbent's cutoff: once the optimum is the
                // incumbent it excludes every point, as it should.
                if (ranges[c].first < 0 || ranges[c].first == ranges[c].second) continue;
                EXPECT_FALSE(satisfiesAll(pool.getConflictEntryVector(), ranges[c], point)) << "conflict " << c;
            }
        }
    }
    EXPECT_GT(solvedWithPoint, 20);
}

// A wide set partitioning model: rows of thousands of columns, so that
// presolve's dominated-column scan and probing end at their work limits. A partition of the rows is planted with columns that
// cost their rows' weights; every other column costs 1.05 to 1.5 times its
// rows' weights, so the planted partition is the only optimum.
TinyMip plantedSetPartitioning(int numRow, int numCol, unsigned seed, double& optimum) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> weight(10, 100);
    std::uniform_int_distribution<int> length(2, 6);
    std::uniform_real_distribution<double> factor(1.05, 1.5);
    std::vector<double> rowWeight;
    for (int i = 0; i < numRow; ++i) rowWeight.push_back(weight(random));
    std::vector<int> order(static_cast<std::size_t>(numRow));
    for (int i = 0; i < numRow; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    TinyMip m;
    m.rows.assign(static_cast<std::size_t>(numRow), std::vector<double>(static_cast<std::size_t>(numCol), 0.0));
    m.rowLower.assign(static_cast<std::size_t>(numRow), 1.0);
    m.rowUpper.assign(static_cast<std::size_t>(numRow), 1.0);
    auto addColumn = [&](const std::vector<int>& rows, double scale) {
        double cost = 0.0;
        for (const int i : rows) {
            m.rows[static_cast<std::size_t>(i)][m.cost.size()] = 1.0;
            cost += rowWeight[static_cast<std::size_t>(i)];
        }
        m.cost.push_back(scale * cost);
        m.lower.push_back(0.0);
        m.upper.push_back(1.0);
        m.type.push_back(kInt);
    };
    // The planted pieces of three rows, the last one of three to five.
    for (std::size_t first = 0; first < order.size();) {
        const std::size_t size = order.size() - first < 6 ? order.size() - first : 3;
        addColumn(std::vector<int>(order.begin() + static_cast<std::ptrdiff_t>(first),
                                   order.begin() + static_cast<std::ptrdiff_t>(first + size)),
                  1.0);
        first += size;
    }
    while (static_cast<int>(m.cost.size()) < numCol) {
        std::shuffle(order.begin(), order.end(), random);
        addColumn(std::vector<int>(order.begin(), order.begin() + length(random)), factor(random));
    }
    optimum = 0.0;
    for (const double w : rowWeight) optimum += w;
    return m;
}

TEST(mip_solve, a_wide_set_partitioning_model_reaches_its_planted_optimum) {
    double optimum = 0.0;
    const TinyMip m = plantedSetPartitioning(24, 16000, 7, optimum);
    const Solved s = solve(m);
    ASSERT_EQ(s.model_status, HgModelStatus::kOptimal);
    EXPECT_NEAR(s.objective, optimum, 1e-6 * optimum);
    const HgLp lp = tinyMip(m);
    EXPECT_TRUE(testing::feasibleIn(lp, s.x));
}

}  // namespace
}  // namespace linh::testing
