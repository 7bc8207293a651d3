// Simple probing: a binary column that decides an equation replaces the
// row's other columns by affine functions of itself; rows that are not
// decided that way record nothing; both loops agree; the replaced model
// postsolves to its optimum.

#include "solvers/plps/presolve/simple_probing.h"

#include <gtest/gtest.h>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

// min z + x + y over 2z + x - y (sides given), z integral in [0, zmax],
// x and y continuous in [0, 1].
TinyModel decided(double lhs, double rhs, double zmax = 1.0) {
    return {{1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}, {zmax, 1.0, 1.0}, {true, false, false}, {{2.0, 1.0, -1.0}}, {lhs}, {rhs}};
}

TEST(plps_simple_probing, a_deciding_binary_replaces_the_other_columns) {
    struct probe_case {
        const char* name;
        TinyModel model;
        std::vector<Reduction> expected;
    };
    const probe_case cases[] = {
        {"2z + x - y = 1: x = 1 - z and y = z",
         decided(1.0, 1.0),
         {{-1.0, kColReplace, 1}, {1.0, kColPayload, 0}, {1.0, kColReplace, 2}, {0.0, kColPayload, 0}}},
        {"an inequality is not decided", decided(-inf, 1.0), {}},
        {"a right-hand side off the midpoint", decided(1.5, 1.5), {}},
        {"an integral column in [0, 2] is no binary", decided(2.0, 2.0, 2.0), {}},
    };
    for (const probe_case& c : cases) {
        for (const char* parallel : {"true", "false"}) {
            SCOPED_TRACE(std::string(c.name) + " parallel=" + parallel);
            plps_env env;
            env.set({{"plps.simple_probing_parall", parallel}});
            SimpleProbing method;
            const Executed run = execute_method(c.model, method);
            EXPECT_EQ(run.status, c.expected.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced);
            EXPECT_EQ(run.reductions.records(), c.expected);
            if (!c.expected.empty()) {
                ASSERT_EQ(run.reductions.transactions().size(), 2u);
                EXPECT_EQ(run.reductions.transactions()[1].end, 4);
            }
        }
    }
}

TEST(plps_simple_probing, a_replaced_model_postsolves_to_its_optimum) {
    plps_env env;
    presolve_and_postsolve(decided(1.0, 1.0), std::make_unique<SimpleProbing>(), {0.0, 1.0, 0.0});
}

}  // namespace
}  // namespace plps::testing
