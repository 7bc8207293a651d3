/*
 * Exercises the simplex kernel's building blocks one at a time on LPs of a few rows, from setting
 * a basis to dualizing and stopping at limits. A test calls load when the LP is enough, or prepare
 * when it needs a basis, factor and iterate, and may then overwrite kernel fields to reach the
 * state it checks. Options that shape the starting iterate must be set before prepare. Variables
 * are numbered columns first, then row logicals: on the two-by-two LP, 0 and 1 are x and y, 2 and
 * 3 the logicals of rows 0 and 1. A logical carries its row's bounds negated.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <cmath>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"

namespace linh {
namespace {

using testing::KernelEnv;
using testing::kInf;

// The move of a nonbasic variable is 1 at its lower bound, from where it can only go up, and -1 at
// its upper bound. It is 0 for a fixed or free variable and for a basic one.
TEST(simplex_kernel, logical_basis_puts_columns_at_their_smaller_bound) {
    KernelEnv env;
    // Boxed [-2, 2] (tie: upper), boxed [-1, 3], fixed, upper bound only, free.
    env.load(testing::lpFromRows({0, 0, 0, 0, 0}, {-2, -1, 4, -kInf, -kInf}, {2, 3, 4, 5, kInf}, {{1, 1, 1, 1, 1}},
                                 {-kInf}, {10}));
    ASSERT_EQ(env.kernel.setBasis(), HgStatus::kOk);
    // Column 1 goes to its lower bound because |-1| is less than 3, and column 3 has only an upper
    // bound to sit at. The sixth entry is the logical of the single row, variable 5, which is
    // basic.
    const std::vector<int8_t> expected = {-1, 1, 0, -1, 0, 0};
    EXPECT_EQ(env.kernel.basis_.nonbasicMove_, expected);
    EXPECT_EQ(env.kernel.basis_.basicIndex_, std::vector<int>{5});
    EXPECT_EQ(env.kernel.info_.num_basic_logicals, 1);
}

// The number of basic variables must equal the number of rows, or the basis matrix would not be
// square. The refusal has to come before anything is stored, so the kernel's basis and its flag
// are checked after the failed call.
TEST(simplex_kernel, a_basis_without_num_row_basic_variables_is_refused_at_any_debug_level) {
    KernelEnv env;
    env.load(testing::twoByTwoLp());
    HgBasis basis;
    basis.valid = true;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
    basis.row_status = {HgBasisStatus::kBasic, HgBasisStatus::kUpper};  // three basic for two rows
    // Running at level 0 as well shows that the count is a condition for accepting a basis and not
    // one of the optional debug checks.
    for (const int debug_level : {0, 1}) {
        env.options.debug_level = debug_level;
        // Start without a basis, so that an empty index list and a false flag afterwards show that
        // the refused call wrote nothing.
        env.kernel.basis_.clear();
        env.kernel.status_.has_basis = false;
        EXPECT_EQ(env.kernel.setBasis(basis), HgStatus::kError) << debug_level;
        EXPECT_TRUE(env.kernel.basis_.basicIndex_.empty());
        EXPECT_FALSE(env.kernel.status_.has_basis);
    }
    // One basic too few is refused as well; exactly two is taken.
    basis.row_status = {HgBasisStatus::kLower, HgBasisStatus::kLower};
    // Only x is basic here, one variable for two rows.
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kLower};
    EXPECT_EQ(env.kernel.setBasis(basis), HgStatus::kError);
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
    basis.row_status = {HgBasisStatus::kLower, HgBasisStatus::kUpper};
    ASSERT_EQ(env.kernel.setBasis(basis), HgStatus::kOk);
    // A row at its lower bound has its logical at the logical's upper
    // bound (move -1); at its upper bound the logical moves up.
    EXPECT_EQ(env.kernel.basis_.nonbasicMove_[2], -1);
    EXPECT_EQ(env.kernel.basis_.nonbasicMove_[3], 1);
    EXPECT_EQ(env.kernel.basis_.basicIndex_, (std::vector<int>{0, 1}));
}

// Each action code invalidates only what depends on the changed data. Since later solves trust
// these flags, one left true by mistake would let a stale factor or ray be used, and one dropped
// without need would cost a recomputation.
TEST(simplex_kernel, update_status_keeps_or_drops_what_each_change_makes_stale) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // Any index other than -1 stands for a recorded ray, so the checks below can tell a kept
    // record from a dropped one.
    k.dual_ray_record_.index = 1;
    k.updateStatus(kLpActionNewCosts);
    EXPECT_TRUE(k.status_.has_invert);
    // The basis matrix holds no costs, so the factor survives new costs, while the dual objective
    // value is computed from them and does not.
    EXPECT_FALSE(k.status_.has_dual_objective_value);
    EXPECT_EQ(k.dual_ray_record_.index, 1);
    k.updateStatus(kLpActionNewBasis);
    EXPECT_FALSE(k.status_.has_basis);
    EXPECT_FALSE(k.status_.has_invert);
    // A new basis drops the factor and the dual ray, but the linear algebra object stays set up,
    // because the LP's matrix has not changed.
    EXPECT_TRUE(k.status_.has_nla);
    EXPECT_EQ(k.dual_ray_record_.index, -1);
    // Set by hand, so that the next check depends only on the row deletion and not on what the
    // basis change did to this flag.
    k.status_.has_ar_matrix = true;
    k.updateStatus(kLpActionDelRowsBasisOk);
    EXPECT_TRUE(k.status_.has_ar_matrix);
    k.updateStatus(kLpActionNewMatrix);
    // A new matrix clears the kernel's LP itself, so the LP must be loaded again before the kernel
    // is used further.
    EXPECT_EQ(k.lp_.num_row_, 0);
    EXPECT_FALSE(k.status_.initialised_for_new_lp);
}

TEST(simplex_kernel, initialised_iterate_of_a_feasible_logical_basis) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    const SimplexDataK& k = env.kernel;
    // The logical basis is primal feasible; x and y price out negative.
    EXPECT_EQ(k.info_.num_primal_infeasibilities, 0);
    // With only logicals basic the reduced costs equal the costs, -1 and -1. Both columns sit at
    // their lower bound 0, where a negative dual is infeasible.
    EXPECT_EQ(k.info_.num_dual_infeasibilities, 2);
    EXPECT_EQ(k.model_status_, HgModelStatus::kNotset);
    EXPECT_TRUE(k.status_.has_invert);
    EXPECT_TRUE(k.status_.has_ar_matrix);
    EXPECT_EQ(k.info_.baseValue_, (std::vector<double>{0, 0}));
    // The starting basis counts as visited, so a later return to it can be recognised as a repeat.
    EXPECT_TRUE(k.visited_basis_.contains(k.basis_.hash));
}

// Perturbation must push a cost in the direction that keeps the variable dual feasible at the
// bound it can sit at: up for a lower bound, down for an upper bound. Free and fixed variables are
// left alone.
TEST(simplex_kernel, cost_perturbation_and_its_removal) {
    KernelEnv env;
    // Free, fixed, lower-bounded, upper-bounded and boxed columns.
    env.prepare(testing::lpFromRows({1, 1, 1, 1, -2}, {-kInf, 3, 0, -kInf, 0}, {kInf, 3, kInf, 0, 4}, {{1, 1, 1, 1, 1}},
                                    {-kInf}, {10}));
    SimplexDataK& k = env.kernel;
    k.initialiseCost(kSimplexAlgorithmDual, 2, true);
    EXPECT_TRUE(k.info_.costs_perturbed);
    // A reference to the kernel's own vector, so the checks after the later initialiseCost calls
    // read the new costs and not a copy.
    const std::vector<double>& cost = k.info_.workCost_;
    EXPECT_EQ(cost[0], 1);   // free: unchanged
    EXPECT_EQ(cost[1], 1);   // fixed: unchanged
    EXPECT_GT(cost[2], 1);   // lower bound only: up
    EXPECT_LT(cost[3], 1);   // upper bound only: down
    EXPECT_LT(cost[4], -2);  // boxed with negative cost: more negative
    // Perturbation base: 5e-7 times the largest cost (2).
    EXPECT_DOUBLE_EQ(k.cost_perturbation_base_, 5e-7 * 2);
    // The 1e-6 is the base checked above, and the factor 2 matches 1 + |cost| for a cost of 1. The
    // random part makes the shifts differ between columns, which is what breaks ties.
    EXPECT_DOUBLE_EQ(cost[2], 1 + 1e-6 * 2 * (1 + k.info_.numTotRandomValue_[2]));
    // Removal restores the LP's costs exactly; the primal never perturbs.
    for (const SimplexAlgorithm algorithm : {kSimplexAlgorithmDual, kSimplexAlgorithmPrimal}) {
        // The dual is called without perturbation and so has to undo the earlier one. The primal
        // is called with it requested and must still leave the costs as they are. The last
        // expected entry, 0, is the cost of the row's logical.
        k.initialiseCost(algorithm, 2, algorithm == kSimplexAlgorithmPrimal);
        EXPECT_FALSE(k.info_.costs_perturbed);
        EXPECT_EQ(cost, (std::vector<double>{1, 1, 1, 1, -2, 0}));
    }
}

TEST(simplex_kernel, maximisation_costs_carry_the_sense_and_the_cost_scale) {
    KernelEnv env;
    // The factor is an exponent of two: each cost 1 is multiplied by 2^2 = 4 and by -1 for the
    // maximisation, giving -4. A plain multiplier would give -2.
    env.options.cost_scale_factor = 2;
    env.prepare(testing::twoByTwoLp(ObjSense::kMaximize));
    EXPECT_EQ(env.kernel.info_.workCost_, (std::vector<double>{-4, -4, 0, 0}));
}

TEST(simplex_kernel, primal_bound_perturbation_widens_and_is_removed) {
    KernelEnv env;
    env.prepare(testing::lpFromRows({1}, {10}, {kInf}, {{1}}, {0.5}, {kInf}));
    SimplexDataK& k = env.kernel;
    // Fixed random values replace the generated ones, so that the perturbed bounds can be written
    // down exactly.
    k.info_.numTotRandomValue_ = {0.5, 0.5};
    k.initialiseBound(kSimplexAlgorithmPrimal, 2, true);
    EXPECT_TRUE(k.info_.bounds_perturbed);
    // The bound 10 moves outwards by 10 * 2.5e-7, in proportion to its size. The bound -0.5 of the
    // logical moves by 2.5e-7 itself, so a bound near zero still gets a shift that is not
    // vanishingly small.
    EXPECT_DOUBLE_EQ(k.info_.workLower_[0], 10 * (1 - 2.5e-7));
    EXPECT_DOUBLE_EQ(k.info_.workUpper_[1], -0.5 + 2.5e-7);  // logical of [0.5, inf): upper -0.5
    // The column is nonbasic at its lower bound, so its value has to move with the bound or it
    // would no longer lie on it.
    EXPECT_DOUBLE_EQ(k.info_.workValue_[0], k.info_.workLower_[0]);
    k.initialiseBound(kSimplexAlgorithmPrimal, 2, false);
    EXPECT_FALSE(k.info_.bounds_perturbed);
    EXPECT_EQ(k.info_.workLower_[0], 10);
    EXPECT_EQ(k.info_.workUpper_[1], -0.5);
}

// Cycling detection looks up hashes of basic sets, so the hash must not depend on the path taken
// or on which row holds a variable. It is updated at each pivot, and leaving and entering have to
// cancel exactly.
TEST(simplex_kernel, basis_hash_depends_only_on_the_basic_set) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    const uint64_t logical_hash = k.basis_.hash;
    // x enters in row 0, then y in row 1; undoing in the other order gives
    // the logical basis and its hash back.
    k.updatePivots(0, 0, -1);
    // The arguments are the entering variable, the row whose basic variable leaves, and the move
    // given to the leaving one. The basic set goes from {2, 3} to {0, 3} and then to {0, 1}.
    k.updatePivots(1, 1, -1);
    const uint64_t both_hash = k.basis_.hash;
    EXPECT_NE(both_hash, logical_hash);
    k.updatePivots(3, 1, -1);
    k.updatePivots(2, 0, -1);
    EXPECT_EQ(k.basis_.hash, logical_hash);
    EXPECT_TRUE(k.visited_basis_.contains(both_hash));
    EXPECT_EQ(k.info_.num_basic_logicals, 2);
}

// Meeting a visited basis once can happen in a sound solve, so only a second meeting in the very
// next iteration is reported as cycling. The reported change is also recorded, and the record
// alone is enough to reject it later.
TEST(simplex_kernel, a_visited_basis_in_two_successive_iterations_is_cycling) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // Far away from iteration 5, so the first meeting below cannot pass for the successor of an
    // earlier one.
    k.previous_iteration_cycling_detected_ = -INT_MAX;
    // Make the basis that x entering in row 0 gives a visited one.
    k.updatePivots(0, 0, -1);
    // The logical 2 returns to row 0, so the current basis is the logical one again while {0, 3}
    // remains in the visited set.
    k.updatePivots(2, 0, -1);
    k.iteration_count_ = 5;
    // A pending rebuild or no change is never bad.
    EXPECT_FALSE(k.isBadBasisChange(kSimplexAlgorithmDual, 0, 0, kRebuildReasonPossiblyOptimal));
    EXPECT_FALSE(k.isBadBasisChange(kSimplexAlgorithmDual, -1, 0, kRebuildReasonNo));
    // Neither early exit may note a meeting. If one did, the first real meeting in this same
    // iteration would start from a changed record.
    EXPECT_EQ(k.previous_iteration_cycling_detected_, -INT_MAX);
    // A first meeting is tolerated; the next iteration's is cycling.
    EXPECT_FALSE(k.isBadBasisChange(kSimplexAlgorithmDual, 0, 0, kRebuildReasonNo));
    EXPECT_EQ(k.previous_iteration_cycling_detected_, 5);
    EXPECT_TRUE(k.bad_basis_change_.empty());
    k.iteration_count_ = 6;
    // The last meeting was noted at iteration 5, and 6 is its direct successor.
    EXPECT_TRUE(k.isBadBasisChange(kSimplexAlgorithmDual, 0, 0, kRebuildReasonNo));
    // The detection is counted under the algorithm passed to the call, so the primal count stays
    // at 0.
    EXPECT_EQ(k.analysis_.num_dual_cycling_detection, 1);
    EXPECT_EQ(k.analysis_.num_primal_cycling_detection, 0);
    ASSERT_EQ(k.bad_basis_change_.size(), 1u);
    EXPECT_EQ(k.bad_basis_change_[0].reason, kBadBasisChangeReasonCycling);
    EXPECT_TRUE(k.bad_basis_change_[0].taboo);
    // The recorded change stays bad whatever the visited set says.
    k.clearBadBasisChangeTabooFlag();
    k.visited_basis_.clear();
    // The dual recorded this change and the primal now asks about it. With the visited set empty
    // the match can only come from the record, whose taboo flag is raised again.
    EXPECT_TRUE(k.isBadBasisChange(kSimplexAlgorithmPrimal, 0, 0, kRebuildReasonNo));
    EXPECT_TRUE(k.bad_basis_change_[0].taboo);
}

// Each taboo record saves the entry it overwrites. When two records share a row, the second saves
// the value the first has written, so only undoing them last to first brings the original back.
TEST(simplex_kernel, taboo_values_are_restored_in_reverse_order) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    EXPECT_EQ(k.addBadBasisChange(1, 3, 0, kBadBasisChangeReasonSingular, true), 0);
    EXPECT_EQ(k.addBadBasisChange(1, 3, 1, kBadBasisChangeReasonCycling, true), 1);
    // The same change with the same reason is found again at index 0 and not added twice, but its
    // taboo flag is now off. The next call differs from index 0 only in its reason and therefore
    // becomes a record of its own.
    EXPECT_EQ(k.addBadBasisChange(1, 3, 0, kBadBasisChangeReasonSingular, false), 0);
    EXPECT_EQ(k.addBadBasisChange(1, 3, 0, kBadBasisChangeReasonCycling, true), 2);
    std::vector<double> values = {5, 7};
    // Records 1 and 2 are both taboo on row 1: the first saves 7 and writes 0, the second saves
    // that 0. Restoring forwards would put back 7 and then 0.
    k.applyTabooRowOut(values, 0.0);
    EXPECT_EQ(values, (std::vector<double>{5, 0}));
    k.unapplyTabooRowOut(values);
    EXPECT_EQ(values, (std::vector<double>{5, 7}));
    k.clearBadBasisChange(kBadBasisChangeReasonCycling);
    ASSERT_EQ(k.bad_basis_change_.size(), 1u);
    // What remains is the singular record, whose taboo flag was switched off by the repeated call
    // above.
    EXPECT_FALSE(k.tabooBadBasisChange());
}

// The two tests treat equality differently: a primal violation has to exceed its tolerance to
// count, while a dual one counts as soon as it reaches its tolerance.
TEST(simplex_kernel, infeasibility_counts_at_the_tolerances) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    const double t = env.options.primal_feasibility_tolerance;
    // Row 0's basic logical has bounds [-4, inf).
    k.info_.baseValue_[0] = -4 - t;  // exactly at l - t: feasible
    k.computeSimplexPrimalInfeasible();
    EXPECT_EQ(k.info_.num_primal_infeasibilities, 0);
    k.info_.baseValue_[0] = -4 - 3 * t;
    k.computeSimplexPrimalInfeasible();
    EXPECT_EQ(k.info_.num_primal_infeasibilities, 1);
    // A dual infeasibility equal to the tolerance counts.
    const double d = env.options.dual_feasibility_tolerance;
    // Column 0 is at its lower bound, so a negative dual is infeasible by its size.
    k.info_.workDual_[0] = -d;
    // The initial dual of y is -1. Left in place, it would count as a second infeasibility and be
    // the maximum in place of d.
    k.info_.workDual_[1] = 0;
    k.computeSimplexDualInfeasible();
    EXPECT_EQ(k.info_.num_dual_infeasibilities, 1);
    EXPECT_DOUBLE_EQ(k.info_.max_dual_infeasibility, d);
}

TEST(simplex_kernel, rebuild_reasons_and_pivot_threshold_raises) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // Valid reasons run from -1 to 9, and the values just outside on both sides must give the
    // fallback text.
    EXPECT_EQ(k.rebuildReason(-1), "Perturbation cleanup");
    EXPECT_EQ(k.rebuildReason(9), "Choose column failure");
    EXPECT_EQ(k.rebuildReason(10), "Unidentified");
    EXPECT_EQ(k.rebuildReason(-2), "Unidentified");
    // One state of the factor before numerical trouble is reported, and the decision and pivot
    // threshold expected after it.
    struct Case {
        double threshold;
        int update_count;
        bool reinvert;
        double new_threshold;
    };
    // Without updates there is nothing to gain from a new factor. After 12 updates a rebuild alone
    // is tried, but trouble after only 3 also raises the threshold fivefold: 0.1 to 0.5 and 0.01
    // to 0.05. From 0.05 the raise stops at 0.1, as 0.25 would pass that step.
    const Case cases[] = {
        {0.1, 0, false, 0.1}, {0.1, 12, true, 0.1}, {0.1, 3, true, 0.5}, {0.01, 3, true, 0.05}, {0.05, 3, true, 0.1}};
    for (const Case& c : cases) {
        k.info_.factor_pivot_threshold = c.threshold;
        k.info_.update_count = c.update_count;
        double measure = 0;
        // The two pivot values 1 and 2 differ by 1, far above the tolerance 1e-7, so each case
        // counts as numerical trouble.
        EXPECT_EQ(k.reinvertOnNumericalTrouble("test", measure, 1.0, 2.0, 1e-7), c.reinvert) << c.threshold;
        EXPECT_DOUBLE_EQ(k.info_.factor_pivot_threshold, c.new_threshold) << c.threshold << " " << c.update_count;
    }
}

// Each update appends to the pivots of U, which the work vectors must have room for. The kernel
// therefore has to ask for a rebuild by itself, even when the usual update limit and the clock
// would let it go on.
TEST(simplex_kernel, the_factor_is_rebuilt_before_its_u_pivots_outgrow_the_work_vectors) {
    KernelEnv env;
    // No update limit and no synthetic clock: only the pivot room may stop
    // the updates.
    env.options.simplex_update_limit = INT_MAX;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    k.info_.update_limit = INT_MAX;
    k.build_synthetic_tick_ = 1e300;
    const int num_row = k.lp_.num_row_;
    HgVectorBase<double> col_aq;
    HgVectorBase<double> row_ep;
    col_aq.setup(num_row);
    row_ep.setup(num_row);
    int hint = 0;
    int updates = 0;
    // x moves in and out of row 0 until the kernel asks for a rebuild.
    while (hint == 0 && updates < num_row + 2 * kMaxUpdatesBeyondNumRow) {
        // Even rounds bring in x and odd rounds the logical 2, always in row 0. The LP never runs
        // out of valid pivots, so the loop can go on for as long as the kernel allows; the bound
        // in its condition ends it if no rebuild is requested.
        const int variable_in = updates % 2 == 0 ? 0 : 2;
        int row_out = 0;
        // Both solves use the factor of the basis before the change, so they come before
        // updateFactor, which takes their results. The basis bookkeeping follows last.
        k.pivotColumnFtran(variable_in, col_aq);
        k.unitBtran(row_out, row_ep);
        k.updateFactor(&col_aq, &row_ep, &row_out, &hint);
        k.updatePivots(variable_in, row_out, -1);
        updates++;
    }
    EXPECT_EQ(hint, kRebuildReasonUpdateLimitReached);
    EXPECT_LE(k.simplex_nla_.factor_.numUPivots(), num_row + kMaxUpdatesBeyondNumRow);
    // The rebuild must not be requested far too early either: with two rows, at least the constant
    // less 2 updates have to go through first.
    EXPECT_GE(updates, kMaxUpdatesBeyondNumRow - num_row);
}

TEST(simplex_kernel, limits_stop_the_solve_at_the_first_check) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // The limits in force for one check and the status it must leave; kNotset means that the solve
    // may go on.
    struct Case {
        double time_limit;
        int iteration_limit;
        HgModelStatus status;
    };
    const Case cases[] = {{kInf, INT_MAX, HgModelStatus::kNotset},
                          {kInf, 0, HgModelStatus::kIterationLimit},
                          {0.0, INT_MAX, HgModelStatus::kTimeLimit}};
    for (const Case& c : cases) {
        env.options.time_limit = c.time_limit;
        env.options.simplex_iteration_limit = c.iteration_limit;
        // A case that stops leaves both of these set, so they are reset to keep it from deciding
        // the next one.
        k.solve_bailout_ = false;
        k.model_status_ = HgModelStatus::kNotset;
        EXPECT_EQ(k.bailout(), c.status != HgModelStatus::kNotset);
        EXPECT_EQ(k.model_status_, c.status);
    }
}

TEST(simplex_kernel, an_expired_global_timer_stops_the_solve_as_its_time_limit) {
    KernelEnv env;
    // With the kernel's own limits out of reach, a time limit status can only come from the global
    // timer.
    env.options.time_limit = kInf;
    env.options.simplex_iteration_limit = INT_MAX;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    zb::events::dispatcher events;
    zb::service_table table;
    table.log_manager = &env.root.log();
    table.param_manager = &env.root.params();
    table.dispatcher = &events;
    zb::testing::test_root root(table);
    // The timer has to exist under this name before findGlobalTimer is called below.
    auto global = events.create_timer("global_timer");
    global->limit_us = 0;  // no limit yet
    global->start();
    k.findGlobalTimer();
    EXPECT_FALSE(k.bailout());
    global->limit_us = 1;
    // Two milliseconds are far more than the limit of one microsecond, so the outcome does not
    // depend on how fast the machine is.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(k.bailout());
    EXPECT_EQ(k.model_status_, HgModelStatus::kTimeLimit);
}

// A dual column can carry the cost of only one bound, so each boxed column or row needs an extra
// dual column for its other bound. Nonzero lower bounds are shifted away first, which changes
// costs and offset.
TEST(simplex_kernel, dualizing_an_lp_with_boxed_columns_and_rows) {
    KernelEnv env;
    // Column 0 boxed [0, 5], column 1 boxed [1, 3]; rows: boxed [1, 4],
    // equality 2, upper only <= 6, free.
    env.load(testing::lpFromRows({1, 2}, {0, 1}, {5, 3}, {{1, 1}, {1, 0}, {0, 1}, {1, 1}}, {1, 2, -kInf, -kInf},
                                 {4, 2, 6, kInf}));
    SimplexDataK& k = env.kernel;
    ASSERT_EQ(k.dualize(), HgStatus::kOk);
    EXPECT_TRUE(k.status_.is_dualized);
    EXPECT_EQ(k.lp_.num_row_, 2);
    // One dual column for each of the four rows, then one for each of the two boxed columns, then
    // one for the boxed row. The cost vector below has the same order.
    EXPECT_EQ(k.lp_.num_col_, 4 + 2 + 1);
    EXPECT_EQ(k.lp_.sense_, ObjSense::kMaximize);
    EXPECT_EQ(k.upper_bound_col_, (std::vector<int>{0, 1}));
    EXPECT_EQ(k.upper_bound_row_, (std::vector<int>{0}));
    // Dual rows: [-inf, c_j] for boxed columns.
    EXPECT_EQ(k.lp_.row_upper_, (std::vector<double>{1, 2}));
    // Column 1's shift 1 corrects the costs of the rows it meets: rows 0,
    // 2 and 3 (coefficient 1), and the boxed column's extra cost 3 - 1.
    EXPECT_EQ(k.lp_.col_cost_, (std::vector<double>{1 - 1, 2, 6 - 1, 0 - 1, 5, 3 - 1, 4 - 1}));
    EXPECT_EQ(k.lp_.col_lower_[3], 0);  // a free row gives a fixed-at-zero dual column
    EXPECT_EQ(k.lp_.col_upper_[3], 0);
    // Moving column 1 to start from 0 takes its cost 2 times the shift 1 out of the objective, and
    // the offset keeps that amount.
    EXPECT_DOUBLE_EQ(k.lp_.offset_, 2 * 1);
    EXPECT_TRUE(env.root.log().contains_part("Solving dual LP with 7 columns"));
    EXPECT_TRUE(env.root.log().contains_part(" [3 extra from"));
    EXPECT_TRUE(env.root.log().contains_part(" 2 boxed variable(s)"));
    EXPECT_TRUE(env.root.log().contains_part(" 1 boxed constraint(s)"));
    EXPECT_TRUE(env.root.log().contains_part(" and 2 rows"));
}

TEST(simplex_kernel, dualizing_a_maximisation_negates_its_costs) {
    KernelEnv env;
    env.load(testing::twoByTwoLp(ObjSense::kMaximize));  // max x + y
    SimplexDataK& k = env.kernel;
    k.dualize();
    // As for min -x - y: dual rows [-inf, -1].
    EXPECT_EQ(k.lp_.row_upper_, (std::vector<double>{-1, -1}));
    // The dual costs are the rows' upper bounds, uncorrected because both columns have lower bound
    // 0.
    EXPECT_EQ(k.lp_.col_cost_, (std::vector<double>{4, 6}));
    EXPECT_EQ(k.lp_.sense_, ObjSense::kMaximize);
}

TEST(simplex_kernel, solution_signs_and_basis_statuses_follow_the_sense) {
    KernelEnv env;
    env.prepare(testing::lpFromRows({1, 1, 1}, {0, 2, -kInf}, {4, 2, kInf}, {{1, 1, 1}, {1, 0, 0}}, {1, -kInf}, {1, 3},
                                    ObjSense::kMaximize));
    SimplexDataK& k = env.kernel;
    // Set after prepare, which computes its own duals. The last two entries belong to basic
    // logicals, so they must not show up in the reported row duals.
    k.info_.workDual_ = {2, -1, 0, 2, -3};
    const HgSolution solution = k.getSolution();
    // Duals are reported in the sense of the LP: the stored 2 is multiplied by -1 for the
    // maximisation.
    EXPECT_EQ(solution.col_dual[0], -2);
    EXPECT_EQ(solution.row_dual, (std::vector<double>{0, 0}));  // both logicals basic
    HgBasis basis = k.getHgBasis(k.lp_);
    // [0, 4] at its smaller bound 0; fixed with sense x dual = 1 >= 0; free.
    EXPECT_EQ(basis.col_status[0], HgBasisStatus::kLower);
    EXPECT_EQ(basis.col_status[1], HgBasisStatus::kLower);
    EXPECT_EQ(basis.col_status[2], HgBasisStatus::kZero);
    EXPECT_EQ(basis.row_status[0], HgBasisStatus::kBasic);
    EXPECT_TRUE(basis.valid);
    EXPECT_FALSE(basis.alien);
}

// The running maximum of basic duals is a member of the kernel. If kernels shared it, one solve
// would change what the checks of another report.
TEST(simplex_kernel, check_state_belongs_to_each_kernel) {
    KernelEnv env_a;
    KernelEnv env_b;
    env_a.options.debug_level = 1;
    env_b.options.debug_level = 1;
    env_a.prepare(testing::twoByTwoLp());
    env_b.prepare(testing::twoByTwoLp());
    // A large basic dual in kernel a raises a's running maximum only.
    env_a.kernel.info_.workDual_[2] = 1.0;
    env_a.kernel.debugSimplex("a", kSimplexAlgorithmPrimal, 1);
    EXPECT_EQ(env_a.kernel.debug_state_.max_max_basic_dual, 1.0);
    EXPECT_EQ(env_b.kernel.debug_state_.max_max_basic_dual, 0.0);
    // Chosen below the 1.0 seen by the other kernel: a shared maximum would stay at 1.0 and the
    // check for 0.6 would fail.
    env_b.kernel.info_.workDual_[2] = 0.6;
    env_b.kernel.debugSimplex("b", kSimplexAlgorithmPrimal, 1);
    EXPECT_EQ(env_b.kernel.debug_state_.max_max_basic_dual, 0.6);
}

// The iterate check against its records and, at the costly level, its
// residuals. Records start unknown so that each case shows one fault.
TEST(simplex_kernel, iterate_check_finds_record_and_residual_faults) {
    constexpr double kUnknown = kHgInf;
    // One fault put into an otherwise consistent iterate, with the debug level it is checked at
    // and the worst status the check should return.
    struct Case {
        const char* name;
        int debug_level;
        void (*fault)(SimplexDataK&);
        HgDebugStatus expected;
        const char* line;  // part of the developer line the fault gives, if kept
    };
    // The logical basis is primal feasible, so the recomputed maximum is 0 against the recorded 5.
    // The duals -1 and -1 sum to 2 against the recorded 123. Of the two residual faults at level
    // 2, 1e-3 is an error and 1e-9 only a warning.
    const Case cases[] = {
        {"clean iterate", 2, [](SimplexDataK&) {}, HgDebugStatus::kOk, nullptr},
        {"recorded max primal infeasibility", 1, [](SimplexDataK& k) { k.info_.max_primal_infeasibility = 5; },
         HgDebugStatus::kLogicalError, "Should have 0 not 5 max primal infeasibility"},
        {"recorded sum of dual infeasibilities", 1, [](SimplexDataK& k) { k.info_.sum_dual_infeasibilities = 123; },
         HgDebugStatus::kLogicalError, "not 123 sum dual infeasibilities"},
        {"dual residual at the costly level", 2, [](SimplexDataK& k) { k.info_.workDual_[0] += 1e-3; },
         HgDebugStatus::kError, "Excessive max   dual residual =     0.001"},
        {"basic value residual at the costly level", 2, [](SimplexDataK& k) { k.info_.baseValue_[0] += 1e-9; },
         HgDebugStatus::kWarning, nullptr},  // "Large" goes to the detailed log, which is not kept
        {"residuals unchecked below the costly level", 1, [](SimplexDataK& k) { k.info_.workDual_[0] += 1e-3; },
         HgDebugStatus::kOk, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new kernel for each case keeps one fault, and the log lines it causes, out of the
        // next.
        KernelEnv env;
        env.options.debug_level = c.debug_level;
        env.options.log_dev_level = 3;
        env.prepare(testing::twoByTwoLp());
        SimplexDataK& k = env.kernel;
        k.status_.has_fresh_rebuild = false;
        k.info_.num_primal_infeasibilities = -1;
        k.info_.max_primal_infeasibility = kUnknown;
        k.info_.sum_primal_infeasibilities = kUnknown;
        k.info_.num_dual_infeasibilities = -1;
        k.info_.max_dual_infeasibility = kUnknown;
        k.info_.sum_dual_infeasibilities = kUnknown;
        // Applied after the records are made unknown, since the reset would otherwise overwrite a
        // faulty record.
        c.fault(k);
        EXPECT_EQ(k.debugSimplex("check", kSimplexAlgorithmDual, 2), c.expected);
        if (c.line != nullptr) {
            EXPECT_TRUE(env.root.log().contains_part(c.line)) << c.line;
        }
    }
}

// Restoring has to bring back basis and factor together, because a factor is of use only with the
// basis it was built for.
TEST(simplex_kernel, iterate_store_and_restore) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // Nothing has been stored yet, so there is no iterate to go back to and the call fails.
    EXPECT_EQ(k.getIterate(), HgStatus::kError);
    // Raised by hand, so that the false value checked after the restore has to come from
    // getIterate.
    k.status_.has_dual_steepest_edge_weights = true;
    k.putIterate();
    const SimplexBasis stored = k.basis_;
    // Only the basis bookkeeping moves here, so from now on it no longer agrees with the factor.
    k.updatePivots(0, 0, -1);
    ASSERT_EQ(k.getIterate(), HgStatus::kOk);
    EXPECT_EQ(k.basis_.basicIndex_, stored.basicIndex_);
    EXPECT_EQ(k.basis_.hash, stored.hash);
    EXPECT_FALSE(k.status_.has_dual_steepest_edge_weights);  // no weights were stored
    EXPECT_TRUE(k.status_.has_invert);
}

// The basis matrix is the identity, and so is its inverse. Both have norm 1, so the condition is
// exactly 1 for either value of the second argument.
TEST(simplex_kernel, basis_condition_of_the_logical_basis_is_one) {
    KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    EXPECT_DOUBLE_EQ(env.kernel.computeBasisCondition(env.kernel.lp_, false, false), 1.0);
    EXPECT_DOUBLE_EQ(env.kernel.computeBasisCondition(env.kernel.lp_, true, false), 1.0);
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// Counting basic variables cannot reveal a singular basis, which shows only during factorisation.
// The caller decides what happens then: fail, or replace the dependent column with a logical.
TEST(simplex_kernel, a_singular_user_basis_is_repaired_with_a_logical_or_refused) {
    // Columns 0 and 1 are the same: a basis holding both is singular.
    const HgLp lp = testing::lpFromRows({1, 1, 1}, {0, 0, 0}, {testing::kInf, testing::kInf, testing::kInf},
                                        {{1, 1, 0}, {2, 2, 1}}, {1, 1}, {4, 4});
    HgBasis basis;
    basis.valid = true;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic, HgBasisStatus::kLower};
    basis.row_status = {HgBasisStatus::kLower, HgBasisStatus::kLower};
    for (const bool only_from_known_basis : {true, false}) {
        SCOPED_TRACE(only_from_known_basis);
        testing::KernelEnv env;
        env.load(lp);
        SimplexDataK& k = env.kernel;
        // Accepted because two basic variables match the two rows; that they are linearly
        // dependent is not noticed at this point.
        ASSERT_EQ(k.setBasis(basis), HgStatus::kOk);
        const HgStatus status = k.initialiseSimplexLpBasisAndFactor(only_from_known_basis);
        if (only_from_known_basis) {
            EXPECT_EQ(status, HgStatus::kError);
            EXPECT_FALSE(k.status_.has_invert);
            continue;
        }
        EXPECT_EQ(status, HgStatus::kOk);
        EXPECT_TRUE(k.status_.has_invert);
        // One of the twins left for a logical; bringing it back is taboo.
        EXPECT_EQ(k.basis_.nonbasicFlag_[0] + k.basis_.nonbasicFlag_[1], 1);
        int num_basic = 0;
        for (const int8_t flag : k.basis_.nonbasicFlag_) num_basic += flag == 0;
        EXPECT_EQ(num_basic, 2);
        // The record describes the step that would undo the repair: the twin enters again and the
        // logical leaves. As a taboo it keeps the solve from walking straight back into the
        // singular basis.
        ASSERT_EQ(k.bad_basis_change_.size(), 1u);
        const HgSimplexBadBasisChangeRecord& record = k.bad_basis_change_[0];
        EXPECT_EQ(record.reason, kBadBasisChangeReasonSingular);
        EXPECT_TRUE(record.taboo);
        EXPECT_GE(record.variable_out, 3);  // the logical that came in
        EXPECT_LT(record.variable_in, 2);   // the twin that left
    }
}

// A rebuild need not refactor. It may keep the updated factor if its solve error is small and the
// reason does not itself demand a new one.
TEST(simplex_kernel, rebuilds_keep_an_accurate_factor_unless_told_otherwise) {
    testing::KernelEnv env;
    env.prepare(testing::twoByTwoLp());
    SimplexDataK& k = env.kernel;
    // A fresh factor never needs rebuilding.
    EXPECT_FALSE(k.rebuildRefactor(kRebuildReasonUpdateLimitReached));
    HgVectorBase<double> col_aq;
    HgVectorBase<double> row_ep;
    col_aq.setup(2);
    row_ep.setup(2);
    int row_out = 0;
    int hint = 0;
    // One complete iteration by hand, with x replacing the logical 2 in row 0. The solves need the
    // old factor, and updateMatrix then brings the row-wise matrix in line with the new basic set.
    k.pivotColumnFtran(0, col_aq);
    k.unitBtran(row_out, row_ep);
    k.updateFactor(&col_aq, &row_ep, &row_out, &hint);
    k.updatePivots(0, row_out, -1);
    k.updateMatrix(0, 2);
    EXPECT_LT(k.factorSolveError(), 1e-12);
    EXPECT_FALSE(k.rebuildRefactor(kRebuildReasonPossiblyOptimal));
    // The reason that was turned down for the fresh factor is accepted after a single update,
    // however small the error is.
    EXPECT_TRUE(k.rebuildRefactor(kRebuildReasonUpdateLimitReached));
    env.options.no_unnecessary_rebuild_refactor = false;
    // With the option off, the accuracy that saved the factor two checks earlier no longer counts.
    EXPECT_TRUE(k.rebuildRefactor(kRebuildReasonPossiblyOptimal));
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

TEST(simplex_kernel, strategy_and_concurrency_choice) {
    // The strategy option, the state of the starting basis and the allowed concurrency, followed
    // by the strategy and concurrency they must lead to.
    struct Case {
        int option_strategy;
        int num_primal_infeasibilities;
        int min_concurrency;
        int max_concurrency;
        int strategy;
        int concurrency;
    };
    // Left to choose, the kernel takes the primal for a primal feasible start and the dual
    // otherwise. The task and multi strategies use the maximum concurrency, here 8 or 1, and the
    // serial ones use 1 whatever the minimum is.
    const Case cases[] = {
        {kSimplexStrategyChoose, 0, 1, 8, kSimplexStrategyPrimal, 1},
        {kSimplexStrategyChoose, 3, 1, 8, kSimplexStrategyDualPlain, 1},
        {kSimplexStrategyDualTasks, 3, 2, 8, kSimplexStrategyDualTasks, 8},
        {kSimplexStrategyDualMulti, 3, 1, 1, kSimplexStrategyDualMulti, 1},
        {kSimplexStrategyPrimal, 3, 2, 8, kSimplexStrategyPrimal, 1},
    };
    testing::KernelEnv env;
    env.load(testing::twoByTwoLp());
    for (const Case& c : cases) {
        env.options.simplex_strategy = c.option_strategy;
        env.options.simplex_min_concurrency = c.min_concurrency;
        env.options.simplex_max_concurrency = c.max_concurrency;
        // A new info for each case, so that no earlier choice carries over.
        HgSimplexInfo info;
        info.num_primal_infeasibilities = c.num_primal_infeasibilities;
        env.kernel.chooseSimplexStrategyThreads(env.options, info);
        EXPECT_EQ(info.simplex_strategy, c.strategy) << c.option_strategy;
        EXPECT_EQ(info.num_concurrency, c.concurrency) << c.option_strategy;
    }
    // A serial solve below the minimum concurrency says so.
    EXPECT_TRUE(env.root.log().contains_part(
        "Using concurrency of 1 for parallel strategy rather than minimum number (2) specified in options"));
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// When the clean-up cap has been passed, an optimal status from the dual is kept only if no dual
// infeasibilities remain. Otherwise the basis may be optimal just for perturbed costs, and the
// status becomes unknown.
TEST(simplex_kernel, optimal_after_too_many_cleanups_needs_dual_feasibility) {
    struct Case {
        const char* name;
        HgLp lp;
        int cleanups_beyond_limit;
        HgModelStatus status;
    };
    // The logical basis of the first LP leaves x and y dual infeasible; that
    // of the second is optimal.
    const Case cases[] = {
        {"dual infeasible, cap passed", testing::twoByTwoLp(), 1, HgModelStatus::kUnknown},
        {"dual infeasible, within the cap", testing::twoByTwoLp(), 0, HgModelStatus::kOptimal},
        {"dual feasible, cap passed",
         testing::lpFromRows({1, 1}, {0, 0}, {testing::kInf, testing::kInf}, {{1, 1}}, {-testing::kInf}, {4}), 1,
         HgModelStatus::kOptimal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::KernelEnv env;
        env.prepare(c.lp);
        SimplexDataK& k = env.kernel;
        // The end of a dual solve is set up by hand on the starting basis, which returnFromSolve
        // then has to judge.
        k.model_status_ = HgModelStatus::kOptimal;
        k.exit_algorithm_ = kSimplexAlgorithmDual;
        // With 0 added the level is exactly at the cap, which is still allowed; 1 added is the
        // first level past it.
        k.dual_simplex_cleanup_level_ = env.options.max_dual_simplex_cleanup_level + c.cleanups_beyond_limit;
        // The call status stays kOk even where the model status turns unknown, so a caller has to
        // look at both.
        EXPECT_EQ(k.returnFromSolve(HgStatus::kOk), HgStatus::kOk);
        EXPECT_EQ(k.model_status_, c.status);
    }
}

}  // namespace
}  // namespace linh
