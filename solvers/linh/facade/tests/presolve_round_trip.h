#pragma once
// Presolve round trips for the tests: an LP is presolved, the reduced LP is
// solved by the simplex method, and its solution and basis are carried back
// to the original LP, where they are checked against the KKT conditions and
// an unpresolved solve, and used as the starting basis of a clean-up solve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSolveLp.h"
#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/testing/linh_lp.h"

namespace linh::testing {

// One simplex solve of an LP, from the given basis when it is valid.
struct SimplexRun {
    HgModelStatus status = HgModelStatus::kNotset;
    HgSolution solution;
    HgBasis basis;
    HgInfo info;
};

inline SimplexRun solveBySimplex(HgLp lp, const HgOptions& baseOptions, const HgBasis* start = nullptr) {
    SimplexRun run;
    HgOptions options = baseOptions;
    HgCallback callback;
    HgTimer timer;
    HgSubSolverCallTime callTime;
    callTime.initialise();
    SimplexDataK kernel;
    kernel.setPointers(&callback, &options, &timer);
    if (start != nullptr) run.basis = *start;
    HgLpSolverObject object(lp, run.basis, run.solution, run.info, kernel, callback, options, timer, callTime);
    solveLp(object, "presolve round trip");
    run.status = object.model_status;
    return run;
}

// What a presolve round trip found.
struct RoundTrip {
    HgPresolveStatus presolveStatus = HgPresolveStatus::kNotSet;
    std::vector<presolve::HgPostsolveStack::ReductionType> reductions;
    int reducedRows = 0;
    int reducedCols = 0;
    HgSolution solution;
    HgBasis basis;
    bool hasReductionType(presolve::HgPostsolveStack::ReductionType type) const {
        return std::find(reductions.begin(), reductions.end(), type) != reductions.end();
    }
};

// Presolves a copy of the LP, solves what is left and postsolves.
inline RoundTrip presolveAndPostsolve(const HgLp& original, const HgOptions& options) {
    RoundTrip trip;
    HgLp reduced = original;
    HgTimer timer;
    presolve::HgPresolve presolver;
    presolve::HgPostsolveStack stack;
    stack.initializeIndexMaps(original.num_row_, original.num_col_);
    EXPECT_TRUE(presolver.okSetInput(reduced, options, options.presolve_reduction_limit, &timer));
    presolver.setSolverName("test");
    presolver.run(stack);
    trip.presolveStatus = presolver.getPresolveStatus();
    for (const auto& entry : stack.getReductions()) trip.reductions.push_back(entry.type);
    trip.reducedRows = reduced.num_row_;
    trip.reducedCols = reduced.num_col_;
    if (trip.presolveStatus == HgPresolveStatus::kReduced) {
        SimplexRun run = solveBySimplex(reduced, options);
        EXPECT_EQ(run.status, HgModelStatus::kOptimal);
        trip.solution = run.solution;
        trip.basis = run.basis;
    } else if (trip.presolveStatus == HgPresolveStatus::kReducedToEmpty) {
        trip.solution.value_valid = true;
        trip.solution.dual_valid = true;
        trip.basis.valid = true;
        trip.basis.alien = false;
    } else {
        return trip;
    }
    stack.undo(options, trip.solution, trip.basis);
    // Rows removed by presolve get their values as the facade gives them.
    calculateRowValuesQuad(original, trip.solution);
    return trip;
}

// Checks the carried-back point on the original LP: primal and dual
// feasibility, complementary basis statuses, the objective of an
// unpresolved solve and a clean-up solve that needs no iteration.
inline void expectOptimalInOriginal(const HgLp& lp, const RoundTrip& trip, const HgOptions& options,
                                    bool cleanUpWithoutIterations = true) {
    const double tol = 1e-7;
    const auto numCol = static_cast<size_t>(lp.num_col_);
    const auto numRow = static_cast<size_t>(lp.num_row_);
    const HgSolution& s = trip.solution;
    ASSERT_EQ(s.col_value.size(), numCol);
    ASSERT_EQ(s.row_value.size(), numRow);
    ASSERT_EQ(s.col_dual.size(), numCol);
    ASSERT_EQ(s.row_dual.size(), numRow);
    std::vector<double> activity(numRow, 0.0);
    std::vector<double> reducedCost(lp.col_cost_);
    for (size_t j = 0; j < numCol; ++j) {
        for (int k = lp.a_matrix_.start_[j]; k < lp.a_matrix_.start_[j + 1]; ++k) {
            const auto i = static_cast<size_t>(lp.a_matrix_.index_[static_cast<size_t>(k)]);
            const double a = lp.a_matrix_.value_[static_cast<size_t>(k)];
            activity[i] += a * s.col_value[j];
            reducedCost[j] -= a * s.row_dual[i];
        }
    }
    for (size_t j = 0; j < numCol; ++j) {
        SCOPED_TRACE("column " + std::to_string(j));
        const double x = s.col_value[j];
        EXPECT_GE(x, lp.col_lower_[j] - tol);
        EXPECT_LE(x, lp.col_upper_[j] + tol);
        EXPECT_NEAR(s.col_dual[j], reducedCost[j], tol);
        const double d = reducedCost[j];
        if (x > lp.col_lower_[j] + tol) {
            EXPECT_LE(d, tol);
        }
        if (x < lp.col_upper_[j] - tol) {
            EXPECT_GE(d, -tol);
        }
    }
    for (size_t i = 0; i < numRow; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_NEAR(s.row_value[i], activity[i], tol);
        EXPECT_GE(activity[i], lp.row_lower_[i] - tol);
        EXPECT_LE(activity[i], lp.row_upper_[i] + tol);
        const double y = s.row_dual[i];
        if (activity[i] > lp.row_lower_[i] + tol) {
            EXPECT_LE(y, tol);
        }
        if (activity[i] < lp.row_upper_[i] - tol) {
            EXPECT_GE(y, -tol);
        }
    }

    const SimplexRun direct = solveBySimplex(lp, options);
    ASSERT_EQ(direct.status, HgModelStatus::kOptimal);
    const double expected = objectiveOf(lp, direct.solution.col_value);
    EXPECT_NEAR(objectiveOf(lp, s.col_value), expected, 1e-9 * std::max(1.0, std::fabs(expected)));

    ASSERT_TRUE(trip.basis.valid);
    ASSERT_EQ(trip.basis.col_status.size(), numCol);
    ASSERT_EQ(trip.basis.row_status.size(), numRow);
    size_t numBasic = 0;
    for (const HgBasisStatus status : trip.basis.col_status) numBasic += status == HgBasisStatus::kBasic;
    for (const HgBasisStatus status : trip.basis.row_status) numBasic += status == HgBasisStatus::kBasic;
    EXPECT_EQ(numBasic, numRow);

    const SimplexRun cleanUp = solveBySimplex(lp, options, &trip.basis);
    EXPECT_EQ(cleanUp.status, HgModelStatus::kOptimal);
    if (cleanUpWithoutIterations) {
        EXPECT_EQ(cleanUp.info.simplex_iteration_count, 0);
    }
}

}  // namespace linh::testing
