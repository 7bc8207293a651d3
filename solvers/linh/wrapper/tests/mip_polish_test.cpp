// The polish of a MIP answer on the model as read: costs too small beside
// the largest for the scaled search are solved with the dominating columns
// held; the continuous columns are solved with the integer ones held; a
// point no better, or a polish without time, leaves the answer as it is.

#include "solvers/linh/wrapper/mip_polish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "core/testing/service_env.h"
#include "model/answer_verdict.h"
#include "model/lp_types.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/testing/lp_builder.h"

namespace {

using linhg::polish_step;
using zb::lp::c_infinity;
using zb::testing::lp_column;
using zb::testing::lp_row;

constexpr double c_unlimited = std::numeric_limits<double>::infinity();

TEST(linh_mip_polish, solves_what_the_search_could_not_see_and_keeps_the_rest) {
    struct polish_case {
        const char* name;
        std::vector<lp_column> cols;
        std::vector<lp_row> rows;
        bool maximise;
        std::vector<double> point;  // the answer's point
        double seconds;
        polish_step step;  // none: the point stays
        double objective;  // the polished objective, exact
        double within;     // the round-off it may carry
    };
    // max 2 x1 + x2 where x2 is fixed by the integers through its row.
    const std::vector<lp_column> row_cols = {
        {"x0", 0, 1e5, true, 0}, {"x1", 0, 4, true, 2}, {"x2", -c_infinity, c_infinity, false, 1}};
    const std::vector<lp_row> row_rows = {{{13792.235, 19977.6038, -1}, 0, 0}, {{0, 0, 1}, -c_infinity, 971842253.9}};
    const polish_case cases[] = {
        // 2.5e12 x1 is 1e13 at x1 = -4: beside it 0.003 x4 is far below the
        // scaled search's dual tolerance. The best rest is x0 = 3 (x3 = 5,
        // x2 = -4, x4 = -5), not the answer's x0 = 5.
        {"small_costs_beside_a_huge_one",
         {{"x0", 0, 1e6, true, 0},
          {"x1", -4, -3, true, 2.5e12},
          {"x2", -4, 0, false, 1e-6},
          {"x3", 0, 1e11, true, -2.5e-7},
          {"x4", -c_infinity, 0, false, 0.003}},
         {{{6, 0, 0, 3, 0}, 33, 33}, {{2, 0, 0, 0, -3}, -c_infinity, 21}, {{0, 0, 2, 1, 0}, -c_infinity, -3}},
         false,
         {5, -4, -2, 1, 0},
         c_unlimited,
         polish_step::small_costs,
         -10000000000000.01500525,
         2e-3},
        // The answer's x2 lies 2e-5 short of its row's value, within the
        // row's tolerance but not at its optimum.
        {"continuous_column_short_of_its_row",
         row_cols,
         row_rows,
         true,
         {70460, 2, 971840833.30758},
         c_unlimited,
         polish_step::continuous,
         971840837.3076,
         3e-6},
        {"no_time_left",
         row_cols,
         row_rows,
         true,
         {70460, 2, 971840833.30758},
         0.0,
         polish_step::none,
         971840833.30758 + 4,
         1e-6},
        // Other points are as good, none better.
        {"optimal_already",
         {{"x", 0, 5, true, 1}, {"y", 0, c_infinity, false, 1}},
         {{{1, 1}, 2.5, c_infinity}},
         false,
         {2, 0.5},
         c_unlimited,
         polish_step::none,
         2.5,
         0.0},
        {"integer_columns_only",
         {{"x", 0, 3, true, -1}, {"y", 0, 3, true, -1}},
         {{{1, 1}, -c_infinity, 3.5}},
         false,
         {3, 0},
         c_unlimited,
         polish_step::none,
         -3,
         0.0},
    };
    for (const polish_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::service_env env(linhg::linh_param::rows());
        const auto model = zb::testing::make_lp_model(c.cols, c.rows, c.maximise, "polish");
        ASSERT_NE(model, nullptr);
        linhg::mip_polish_limits limits;
        limits.seconds = c.seconds;
        const zb::lp::answer_claim claim = linhg::linh_param::claim_of_answers();
        const linhg::mip_polish polished = linhg::polish_mip_point(*model, c.point, claim, limits);
        EXPECT_EQ(polished.step, c.step);
        EXPECT_EQ(polished.improved, c.step != polish_step::none);
        EXPECT_NEAR(polished.objective, c.objective, c.within);
        EXPECT_EQ(polished.objective, linhg::objective_at(*model, polished.point));
        if (c.step == polish_step::none) {
            EXPECT_EQ(polished.point, c.point);
            continue;
        }
        zb::lp::lp_model::vec_type values(polished.point.size());
        for (std::size_t j = 0; j < polished.point.size(); ++j) values.set(j, polished.point[j]);
        EXPECT_EQ(zb::lp::judge_answer(*model, zb::result_status::optimum, values, claim).status,
                  zb::result_status::optimum);
    }
}

}  // namespace
