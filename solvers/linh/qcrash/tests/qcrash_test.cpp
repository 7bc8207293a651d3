// QCrash: strategy texts, the option refusals, the run's iteration record
// and weight schedule, the coordinate step's bound rule, and LPs it must
// leave alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/linh/qcrash/QCrash.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/linh/util/tests/stop_signal_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// x + y = 2 with x, y in [0, 10], and a third column z in [1, 4] without
// matrix entries.
HgLp equalityLp() { return denseLp({1, 2, 3}, {0, 0, 1}, {10, 10, 4}, {2}, {2}, {{1, 1, 0}}); }

// x <= 5 with x in [0, 1]: the residual never falls below 16.
HgLp unreachableLp() { return denseLp({0}, {0}, {1}, {-kInf}, {5}, {{1}}); }

// Sets the two fields that the tests vary; all others keep the defaults of QCrashOptions.
QCrashOptions options(QCrashStrategy strategy, int iterations) {
    QCrashOptions o;
    o.strategy = strategy;
    o.iterations = iterations;
    return o;
}

// Surrounding blanks, tabs and newlines are dropped and case is ignored, but the remaining text
// must match in full: a hyphen for the underscore or one trailing letter is refused.
TEST(qcrash_strategy, texts_parse_after_trimming_and_lower_casing) {
    const struct {
        const char* text;
        bool ok;
        QCrashStrategy expected;
    } cases[] = {
        {" \tUpdate_PENALTY \n", true, QCrashStrategy::kUpdatePenalty},
        {"penalty", true, QCrashStrategy::kPenalty},
        {"ICA", true, QCrashStrategy::kIca},
        {"update-penalty", false, QCrashStrategy::kAdmm},
        {"update_penaltyx", false, QCrashStrategy::kAdmm},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value that none of the accepted texts yields, so the refused cases also show
        // that a failed parse leaves its output unchanged.
        QCrashStrategy strategy = QCrashStrategy::kAdmm;
        EXPECT_EQ(parseQCrashStrategy(c.text, strategy), c.ok);
        EXPECT_EQ(strategy, c.expected);
    }
    EXPECT_EQ(QCrashtrategyToString(QCrashStrategy::kUpdateAdmm), "UpdateAdmm");
    // A value outside the enumeration gives an error text, newline included, instead of a name.
    EXPECT_EQ(QCrashtrategyToString(static_cast<QCrashStrategy>(9)), "QCrashError: Unknown strategy.\n");
}

// Uses values chosen for the test so that the checks below show each field being carried over; the
// strategy text has blanks and a capital, so it must go through the same parsing.
TEST(qcrash_strategy, options_come_from_linh_options_and_an_unknown_strategy_is_refused) {
    HgOptions linh_options;
    linh_options.output_flag = false;
    linh_options.qcrash_strategy = " Penalty ";
    linh_options.qcrash_iterations = 7;
    linh_options.qcrash_approx_iter = 3;
    linh_options.qcrash_starting_weight = 0.5;
    linh_options.qcrash_dualize = true;
    QCrashOptions qcrash;
    ASSERT_TRUE(getQCrashOptions(linh_options, qcrash));
    EXPECT_EQ(qcrash.strategy, QCrashStrategy::kPenalty);
    EXPECT_EQ(qcrash.iterations, 7);
    EXPECT_EQ(qcrash.approximate_minimization_iterations, 3);
    EXPECT_EQ(qcrash.starting_weight, 0.5);
    EXPECT_TRUE(qcrash.dualize);
    linh_options.qcrash_strategy = "anything";
    // A fresh object is used so that the kPenalty from the first call cannot hide what a refusal
    // leaves behind.
    QCrashOptions refused;
    EXPECT_FALSE(getQCrashOptions(linh_options, refused));
    EXPECT_EQ(refused.strategy, QCrashStrategy::kIca);
}

// Covers refused options, an unsupported strategy, and LPs that cannot be started. The infinite
// row bound is the one case that gives a warning instead of an error.
TEST(qcrash_run, refusals_and_failing_subproblems_end_with_an_error_and_an_unfilled_result) {
    QCrashOptions exact = options(QCrashStrategy::kIca, 5);
    exact.exact = true;
    QCrashOptions breakpoints = options(QCrashStrategy::kIca, 5);
    breakpoints.breakpoints = true;
    const struct {
        const char* name;
        HgLp lp;
        QCrashOptions options;
        HgStatus expected;
    } cases[] = {
        {"exact", equalityLp(), exact, HgStatus::kError},
        {"breakpoints", equalityLp(), breakpoints, HgStatus::kError},
        {"admm", equalityLp(), options(QCrashStrategy::kAdmm, 1), HgStatus::kError},
        // Every row is driven to its upper bound; an infinite one would
        // make every residual infinite, so such an LP is not crashed.
        {"row without upper bound", denseLp({1}, {0}, {1}, {1}, {kInf}, {{1}}), options(QCrashStrategy::kIca, 5),
         HgStatus::kWarning},
        {"NaN column bound", denseLp({1}, {std::nan("")}, {std::nan("")}, {1}, {1}, {{1}}),
         options(QCrashStrategy::kIca, 5), HgStatus::kError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QCrashInfo result;
        // A marker value: finding it unchanged afterwards shows that the failing call wrote no
        // column values.
        result.column_values = {7};
        EXPECT_EQ(callQCrash(c.lp, c.options, result), c.expected);
        EXPECT_TRUE(result.details.empty());
        EXPECT_EQ(result.column_values, std::vector<double>{7});
    }
}

// With no iterations the result is the start itself, in which z sits at its lower bound 1 because
// 0 lies outside [1, 4].
TEST(qcrash_run, no_iterations_return_the_starting_point) {
    QCrashInfo result;
    ASSERT_EQ(callQCrash(equalityLp(), options(QCrashStrategy::kIca, 0), result), HgStatus::kOk);
    EXPECT_EQ(result.iteration_count, 0);
    // The single record belongs to the start, which counts as iteration 0.
    ASSERT_EQ(result.details.size(), 1u);
    EXPECT_EQ(result.column_values, (std::vector<double>{0, 0, 1}));
    // The start has x + y = 0 against a right-hand side of 2, so the residual is 2 and its square
    // 4.
    EXPECT_DOUBLE_EQ(result.final_residual_sum_squares, 4.0);
    EXPECT_DOUBLE_EQ(result.starting_weight, 0.001);
}

// The split between x and y is left open; what must hold for all four strategies is that the row
// is met.
TEST(qcrash_run, drives_the_rows_to_their_right_hand_sides) {
    for (const QCrashStrategy strategy : {QCrashStrategy::kIca, QCrashStrategy::kPenalty,
                                          QCrashStrategy::kUpdatePenalty, QCrashStrategy::kUpdateAdmm}) {
        SCOPED_TRACE(QCrashtrategyToString(strategy));
        QCrashInfo result;
        ASSERT_EQ(callQCrash(equalityLp(), options(strategy, 30), result), HgStatus::kOk);
        ASSERT_EQ(result.column_values.size(), 3u);
        // A sum of squares below 1e-8 means a row residual below 1e-4, which is the tolerance used
        // for x + y in the next check.
        EXPECT_LT(result.final_residual_sum_squares, 1e-8);
        EXPECT_NEAR(result.column_values[0] + result.column_values[1], 2.0, 1e-4);
        // The column without entries keeps its start.
        EXPECT_EQ(result.column_values[2], 1.0);
        // One record per iteration plus the one for the start. The count is read from the result
        // because a run may stop before its 30 iterations.
        EXPECT_EQ(result.details.size(), static_cast<std::size_t>(result.iteration_count) + 1);
    }
}

TEST(qcrash_run, a_feasible_start_still_runs_one_iteration) {
    // x <= 0 with x in [0, 1]: the start x = 0 meets the row.
    QCrashInfo result;
    ASSERT_EQ(callQCrash(denseLp({1}, {0}, {1}, {-kInf}, {0}, {{1}}), options(QCrashStrategy::kIca, 30), result),
              HgStatus::kOk);
    // Although the row residual is 0 from the beginning, the stopping test does not end the run
    // before iteration 1, giving two records with the start.
    EXPECT_EQ(result.iteration_count, 1);
    EXPECT_EQ(result.details.size(), 2u);
}

// Ica and the updating penalty cut the weight tenfold at iterations 3 and 6, while the plain
// penalty cuts it at each iteration from 2 on. Entry 0 is the weight of the start.
TEST(qcrash_run, weights_follow_the_strategy_schedule) {
    const double w = 0.001;
    const struct {
        QCrashStrategy strategy;
        std::vector<double> weights;  // iterations 0 to 6
    } cases[] = {
        {QCrashStrategy::kIca, {w, w, w, w * 0.1, w * 0.1, w * 0.1, w * 0.01}},
        {QCrashStrategy::kUpdatePenalty, {w, w, w, w * 0.1, w * 0.1, w * 0.1, w * 0.01}},
        {QCrashStrategy::kPenalty, {w, w, w * 0.1, w * 0.01, w * 1e-3, w * 1e-4, w * 1e-5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QCrashtrategyToString(c.strategy));
        QCrashInfo result;
        // The row cannot be met: x is at most 1 against a bound of 5, so the residual stays at 4
        // or more and its square at 16 or more. The run therefore cannot stop early, and all six
        // iterations are recorded.
        ASSERT_EQ(callQCrash(unreachableLp(), options(c.strategy, 6), result), HgStatus::kOk);
        ASSERT_EQ(result.details.size(), 7u);
        for (std::size_t k = 0; k < c.weights.size(); ++k)
            EXPECT_DOUBLE_EQ(result.details[k].weight, c.weights[k]) << k;
        EXPECT_DOUBLE_EQ(result.final_weight, c.weights.back());
        // x = 1 is as close to the row's bound 5 as the column allows.
        EXPECT_DOUBLE_EQ(result.column_values[0], 1.0);
    }
}

// The stop signal must be in place before the call; the run then ends successfully with no
// iteration done, although 30 are allowed, and returns the start x = 0.
TEST(qcrash_run, the_process_stop_signal_ends_the_iterations_with_the_point_so_far) {
    testing::linh_log_root root;
    const linh::testing::expired_global_timer stop(root);
    QCrashInfo result;
    ASSERT_EQ(callQCrash(unreachableLp(), options(QCrashStrategy::kIca, 30), result), HgStatus::kOk);
    EXPECT_EQ(result.iteration_count, 0);
    EXPECT_EQ(result.column_values, std::vector<double>{0});
}

TEST(qcrash_step, a_positive_step_is_checked_against_the_upper_bound_only) {
    // Bounds [1, 5], row x <= 0.5, cost 1, weight 1: theta = 1 + 0.5 - 1 =
    // 0.5, taken although it is below the lower bound.
    QCrashOptions o = options(QCrashStrategy::kPenalty, 1);
    // In the step's terms, x = 1 and the absolute residual |0.5 - 1| = 0.5 give a = 1 and b =
    // -1.5, hence theta = -(-1.5 + 1) / 1 = 0.5.
    o.starting_weight = 1;
    // One pass is essential. From x = 0.5 the residual is 0 and b is -0.5, so a second step at the
    // same weight gives theta = -0.5; that is checked against the lower bound and puts x back at
    // 1.
    o.approximate_minimization_iterations = 1;
    QCrashInfo result;
    const HgStatus status = callQCrash(denseLp({1}, {1}, {5}, {-kInf}, {0.5}, {{1}}), o, result);
    ASSERT_EQ(status, HgStatus::kOk);
    EXPECT_DOUBLE_EQ(result.column_values[0], 0.5);
}

TEST(qcrash_run, a_maximisation_lp_is_worked_on_with_negated_costs) {
    HgLp lp = equalityLp();
    lp.sense_ = ObjSense::kMaximize;
    QCrashInfo result;
    // Without iterations the point stays at the start, so the objective depends on the sign of the
    // costs alone.
    ASSERT_EQ(callQCrash(lp, options(QCrashStrategy::kIca, 0), result), HgStatus::kOk);
    // Start (0, 0, 1): c'x of the minimisation form is -3.
    EXPECT_DOUBLE_EQ(result.final_linear_objective, -3.0);
}

}  // namespace
}  // namespace linh
