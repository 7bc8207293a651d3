// Constraint propagation: the bounds one row implies, rounded for integral
// columns and filtered (fixings, contradictions, the relaxed mode of LPs
// whose basis is wanted), the same records from the parallel and the
// sequential loop, and a tightened model postsolved to its optimum.

#include "solvers/plps/presolve/propagation.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/task_arena.h>

#include <map>
#include <string>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

struct propagation_case {
    const char* name;
    TinyModel model;
    std::map<std::string, std::string> params;
    PresolveStatus status;
    // Each record is {value, row, column}, and a code in one index field gives the record's kind.
    // {2.0, kColUpperBound, 0} sets the upper bound of column 0 to 2, and {0.0, 0, kRowReason}
    // refers to row 0. The comparison is on whole vectors, so order counts: a reason row stands
    // directly before the bound it explains.
    std::vector<Reduction> expected;
};

// min -x - y with 2x + y <= 5, x integral in [0, 10], y in [0, 1].
TinyModel knapsack_row() { return {{-1.0, -1.0}, {0.0, 0.0}, {10.0, 1.0}, {true, false}, {{2.0, 1.0}}, {-inf}, {5.0}}; }

// x + z <= 4 with x in [0, 10] and z in [0, inf), both continuous.
TinyModel lp_row() { return {{-1.0, -1.0}, {0.0, 0.0}, {10.0, inf}, {}, {{1.0, 1.0}}, {-inf}, {4.0}}; }

TEST(plps_propagation, records_the_filtered_candidates_of_each_row) {
    // A candidate comes from the side of the row minus the least the other column can add. In the
    // knapsack row x <= (5 - 0) / 2 = 2.5, while y <= 5 does not improve on 1 and leaves no
    // record. In the last case -x + y <= 0 gives x >= 0, since y is at least 0, and y <= 0 + 1,
    // which is already its upper bound.
    const propagation_case cases[] = {
        {"integral candidate 2.5 rounds down to 2",
         knapsack_row(),
         {},
         PresolveStatus::reduced,
         {{0.0, 0, kRowReason}, {2.0, kColUpperBound, 0}}},
        {"LP with a wanted basis moves only the infinite bound, outward by the offset, without a reason row",
         lp_row(),
         {{"plps.calculate_basis_for_dual", "true"}},
         PresolveStatus::reduced,
         {{4.0004, kColUpperBound, 1}}},
        {"LP without a wanted basis tightens both bounds",
         lp_row(),
         {{"plps.calculate_basis_for_dual", "false"}},
         PresolveStatus::reduced,
         {{0.0, 0, kRowReason}, {4.0, kColUpperBound, 0}, {0.0, 0, kRowReason}, {4.0, kColUpperBound, 1}}},
        {"candidate at the lower bound fixes the column",
         {{-1.0, -1.0}, {0.0, 0.0}, {1.0, 1.0}, {}, {{1.0, 1.0}}, {-inf}, {0.0}},
         {{"plps.calculate_basis_for_dual", "false"}},
         PresolveStatus::reduced,
         {{0.0, 0, kRowReason}, {0.0, kColFix, 0}, {0.0, 0, kRowReason}, {0.0, kColFix, 1}}},
        {"an improvement of at most 1000 tolerances is not recorded",
         {{-1.0, -1.0}, {0.0, 0.0}, {4.0005, 1.0}, {}, {{1.0, 1.0}}, {-inf}, {4.0}},
         {{"plps.calculate_basis_for_dual", "false"}},
         PresolveStatus::unchanged,
         {}},
        {"two infinite contributions to the minimum give nothing from the rhs",
         {{-1.0, -1.0}, {-inf, -inf}, {1.0, 1.0}, {}, {{1.0, 1.0}}, {-inf}, {0.0}},
         {},
         PresolveStatus::unchanged,
         {}},
        {"one infinite contribution bounds only the column that carries it",
         {{1.0, -1.0}, {-inf, 0.0}, {1.0, 1.0}, {}, {{-1.0, 1.0}}, {-inf}, {0.0}},
         {{"plps.calculate_basis_for_dual", "false"}},
         PresolveStatus::reduced,
         {{0.0, 0, kRowReason}, {0.0, kColLowerBound, 0}}},
    };
    for (const propagation_case& c : cases) {
        // Both loops are held to the same expected list, so the parallel one must also deliver its
        // records in row order.
        for (const char* parallel : {"true", "false"}) {
            SCOPED_TRACE(std::string(c.name) + " parallel=" + parallel);
            plps_env env;
            // The settings are in place before the method is constructed, so they hold whether it
            // reads them then or during the run.
            env.set(c.params);
            env.set({{"plps.constraint_propagat_parall", parallel}});
            ConstraintPropagation method;
            const Executed run = execute_method(c.model, method);
            EXPECT_EQ(run.status, c.status);
            // For an infeasible verdict only the status is compared, not the records.
            if (c.status != PresolveStatus::infeasible) {
                EXPECT_EQ(run.reductions.records(), c.expected);
            }
        }
    }
}

// Rows 0..7 of a chain x_k + x_{k+1} <= 1 + k / 4 over integral columns:
// every row implies something, so the merge order shows in the records.
TinyModel chain(int n) {
    TinyModel m;
    // n rows link n + 1 columns, hence the inclusive bound.
    for (int j = 0; j <= n; ++j) {
        m.objective.push_back(-1.0);
        m.lower.push_back(0.0);
        m.upper.push_back(9.0);
        m.integral.push_back(true);
    }
    for (int k = 0; k < n; ++k) {
        std::vector<double> row(at(n + 1), 0.0);
        row[at(k)] = 1.0;
        row[at(k + 1)] = 2.0;
        m.rows.push_back(row);
        m.lhs.push_back(-inf);
        // Row k reads x_k + 2 x_{k+1} <= 1 + k, which caps x_k at 1 + k and x_{k+1} at (1 + k) / 2
        // rounded down. Row 3 gives 4 and 2; from k = 17 on neither cap is below the upper bound
        // 9.
        m.rhs.push_back(1.0 + k);
    }
    return m;
}

TEST(plps_propagation, parallel_records_equal_the_sequential_ones_for_any_thread_count) {
    std::vector<Reduction> sequential;
    {
        // This environment ends with the block, before the loop below creates its own; only the
        // records outlive it.
        plps_env env;
        env.set({{"plps.constraint_propagat_parall", "false"}});
        ConstraintPropagation method;
        sequential = execute_method(chain(40), method).reductions.records();
    }
    // Without this check two empty lists would compare equal and the test would show nothing.
    ASSERT_FALSE(sequential.empty());
    for (const char* threads : {"2", "4"}) {
        plps_env env;
        env.set({{"plps.max_threads", threads}});
        ConstraintPropagation method;
        // The arena limits the TBB work started inside execute to the same number of threads as
        // the setting.
        tbb::task_arena arena(std::stoi(threads));
        arena.execute([&] { EXPECT_EQ(execute_method(chain(40), method).reductions.records(), sequential); });
    }
}

TEST(plps_propagation, the_sequential_loop_stops_at_the_record_cap_between_rows) {
    plps_env env;
    // Row 0 alone gives x_0 <= 1 and x_1 <= 0.5, rounded down to 0, which is enough to reach a cap
    // of 1. The row is still finished, as the cap acts between rows.
    env.set({{"plps.constraint_propagat_parall", "false"}, {"plps.max_reduction_seq", "1"}});
    ConstraintPropagation method;
    const Executed run = execute_method(chain(5), method);
    ASSERT_FALSE(run.reductions.records().empty());
    // A negative column marks a row record, whose row must be 0. In a column record the row field
    // holds the kind instead, so it is replaced by 0 and passes.
    for (const Reduction& r : run.reductions.records()) EXPECT_EQ(r.col < 0 ? r.row : 0, 0);  // only the first row
}

TEST(plps_propagation, a_tightened_model_postsolves_to_its_optimum) {
    plps_env env;
    // The bound x <= 2 leaves room for y = 1, since 2 * 2 + 1 = 5 meets the side exactly, with
    // objective -3.
    presolve_and_postsolve(knapsack_row(), std::make_unique<ConstraintPropagation>(), {2.0, 1.0});
}

}  // namespace
}  // namespace plps::testing
