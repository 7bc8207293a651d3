// Implied integers: the equation test, the inequality test under full dual
// reductions, and the cases each test refuses; the parallel loop gives the
// same records; a presolve with the method postsolves to the optimum.

#include "solvers/plps/presolve/implied_integer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/plps/presolve/tests/method_harness.h"
#include "solvers/plps/presolve/tests/plps_env.h"

namespace plps::testing {
namespace {

struct implint_case {
    const char* name;
    TinyModel model;  // column 0 is the continuous column under test
    const char* mode;
    bool recorded;
};

// Column 0 continuous in [0, upper], columns 1 and 2 integral.
TinyModel with_rows(std::vector<std::vector<double>> rows, std::vector<double> lhs, std::vector<double> rhs,
                    double upper = 10.0) {
    return {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {upper, 10.0, 10.0}, {false, true, true}, rows, lhs, rhs};
}

TEST(plps_implied_integer, qualifies_exactly_the_integral_columns) {
    const implint_case cases[] = {
        {"equation_with_integral_data", with_rows({{1, -2, -3}}, {5}, {5}), "2", true},
        {"equation_rhs_not_a_multiple", with_rows({{2, 1, 0}}, {3}, {3}), "2", false},
        {"equation_scaled_by_the_coefficient", with_rows({{2, 2, 0}}, {4}, {4}), "2", true},
        {"equation_other_coefficient_not_a_multiple", with_rows({{2, 1, 0}}, {4}, {4}), "2", false},
        {"inequalities_with_full_dual_reductions", with_rows({{1, 1, 0}, {1, 0, -1}}, {-inf, -2}, {4, inf}), "2", true},
        {"inequalities_in_mode_one", with_rows({{1, 1, 0}, {1, 0, -1}}, {-inf, -2}, {4, inf}), "1", false},
        {"inequalities_in_mode_zero", with_rows({{1, 1, 0}, {1, 0, -1}}, {-inf, -2}, {4, inf}), "0", false},
        {"fractional_upper_bound", with_rows({{1, 1, 0}, {1, 0, -1}}, {-inf, -2}, {4, inf}, 9.5), "2", false},
        {"empty_column_with_integral_bounds", with_rows({{0, 1, 1}}, {-inf}, {4}), "2", true},
        {"other_continuous_column_in_the_equation",
         {{0.0, 0.0}, {0.0, 0.0}, {10.0, 10.0}, {}, {{1.0, 1.0}}, {3.0}, {3.0}},
         "2",
         false},
    };
    for (const auto& c : cases) {
        for (const char* parallel : {"0", "1"}) {
            SCOPED_TRACE(std::string(c.name) + (parallel[0] == '1' ? " parallel" : " sequential"));
            plps_env env;
            env.set({{"plps.dual_reduct_mode", c.mode}, {"plps.implied_integer_parall", parallel}});
            MethodRun run(c.model);
            ImplIntDetection method;
            EXPECT_EQ(run.execute(method), c.recorded ? PresolveStatus::reduced : PresolveStatus::unchanged);
            const std::vector<Reduction> expected =
                c.recorded ? std::vector<Reduction>{col_rec(kColImpliedInteger, 0)} : std::vector<Reduction>{};
            EXPECT_EQ(run.reductions.records(), expected);
            EXPECT_TRUE(run.reductions.transactions().empty());
        }
    }
}

TEST(plps_implied_integer, presolve_postsolves_to_the_original_optimum) {
    plps_env env;
    // x0 = 5 + 2 x1 + 3 x2 is integral; the optimum stays where it was.
    expect_postsolved_optimum(with_rows({{1, -2, -3}, {1, 1, 1}}, {5, -inf}, {5, 9}),
                              std::make_unique<ImplIntDetection>());
}

}  // namespace
}  // namespace plps::testing
