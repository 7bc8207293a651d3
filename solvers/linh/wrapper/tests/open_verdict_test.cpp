// Settling "infeasible or unbounded" through the facade's one settling: an
// infeasible relaxation, a search that finds no point, and a point with an
// unbounded ray of the relaxation are proofs; everything else stays open
// with its reason.

#include "solvers/linh/wrapper/open_verdict.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "model/lp_types.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/testing/lp_builder.h"

namespace {

using zb::result_status;
using zb::lp::c_infinity;
using zb::testing::lp_column;
using zb::testing::lp_row;

std::shared_ptr<zb::lp::lp_model> make_model(const std::vector<lp_column>& cols, const std::vector<lp_row>& rows) {
    auto model = zb::testing::make_lp_model(cols, rows, false, "open");
    EXPECT_NE(model, nullptr);
    return model;
}

TEST(linh_open_verdict, proofs_settle_it_and_the_rest_stays_open_with_a_reason) {
    struct verdict_case {
        const char* name;
        std::vector<lp_column> cols;
        std::vector<lp_row> rows;
        std::vector<double> point;  // a known feasible point; empty: searched for
        result_status status;
        const char* reason;
        bool bounded;  // the relaxation has a finite optimum
    };
    const verdict_case cases[] = {
        // min -p  s.t.  3 p - 2 q >= 1,  q <= 4: p = 1, q = 0 and the ray (1, 0).
        {"unbounded_point_found",
         {{"p", 0, c_infinity, true, -1}, {"q", 0, 4, true, 0}},
         {{{3, -2}, 1, c_infinity}},
         {},
         result_status::unbounded,
         "",
         false},
        {"unbounded_point_given",
         {{"p", 0, c_infinity, true, -1}, {"q", 0, 4, true, 0}},
         {{{3, -2}, 1, c_infinity}},
         {3, 4},
         result_status::unbounded,
         "",
         false},
        // The ray (2, 1) of x - 2 y = 0 on two integer columns, reached by scaling.
        {"ray_scaled_to_whole_numbers",
         {{"x", 0, c_infinity, true, -1}, {"y", 0, c_infinity, true, -1}},
         {{{2, -4}, 0, 0}},
         {},
         result_status::unbounded,
         "",
         false},
        {"relaxation_infeasible",
         {{"x", 0, 1, true, 1}, {"y", 0, 1, true, 1}},
         {{{1, 1}, 3, c_infinity}},
         {},
         result_status::infeasible,
         "",
         false},
        // 2 y = 1 has no integral y; x alone makes the relaxation unbounded.
        {"no_point_exists",
         {{"x", 0, c_infinity, true, -1}, {"y", 0, 5, true, 0}},
         {{{0, 2}, 1, 1}, {{1, 0}, 0, c_infinity}},
         {},
         result_status::infeasible,
         "",
         false},
        // x = 1.41421356237 y admits only (0, 0) among whole numbers of
        // moderate size, but the ray of the relaxation holds and the data are
        // rational: x = 141421356237 k, y = 1e11 k is a point for each k.
        {"ray_not_integral_in_small_numbers",
         {{"x", 0, c_infinity, true, -1}, {"y", 0, c_infinity, true, 0}},
         {{{1, -1.41421356237}, 0, 0}},
         {0, 0},
         result_status::unbounded,
         "",
         false},
        {"relaxation_bounded",
         {{"x", 1, 9, true, 1}},
         {{{1}, 1, c_infinity}},
         {2},
         result_status::unknown,
         "the model has a feasible point and a bounded relaxation",
         true},
        // s + 1e8 y <= 1e8 - 15 with y = 1 (y + z >= 1, z <= 0.5) is
        // s <= -15: the point (0, 1, 0, 0) breaks it by 15, and the model has
        // no point; a slack of 1e-6 of the row's size (100) took the point
        // and called the model unbounded along t.
        {"big_m_point_breaks_its_row",
         {{"s", 0, c_infinity, false, 0},
          {"y", 0, 1, true, 0},
          {"z", 0, 0.5, false, 0},
          {"t", 0, c_infinity, true, -1}},
         {{{1, 1e8, 0, 0}, -c_infinity, 1e8 - 15}, {{0, 1, 1, 0}, 1, c_infinity}, {{0, 0, 0, 1}, 0, c_infinity}},
         {0, 1, 0, 0},
         result_status::unknown,
         "no feasible point is known",
         false},
        {"given_point_infeasible",
         {{"p", 0, c_infinity, true, -1}, {"q", 0, 4, true, 0}},
         {{{3, -2}, 1, c_infinity}},
         {0, 4},
         result_status::unknown,
         "no feasible point is known",
         false},
    };
    for (const verdict_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::service_env env(linhg::linh_param::rows());
        const auto model = make_model(c.cols, c.rows);
        zb::lp::lp_solution point;
        if (!c.point.empty()) {
            point.init(c.point.size());
            for (std::size_t j = 0; j < c.point.size(); ++j) point.set_x(j, c.point[j]);
            point.set_valid(true);
        }
        const linhg::open_verdict v = linhg::settle_open_verdict(*model, c.point.empty() ? nullptr : &point, 30.0);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(linhg::relaxation_is_bounded(*model), c.bounded);
        EXPECT_EQ(v.reason, c.reason);
    }
}

TEST(linh_open_verdict, without_time_no_point_is_searched_for) {
    zb::testing::service_env env(linhg::linh_param::rows());
    const auto model = make_model({{"p", 0, c_infinity, true, -1}, {"q", 0, 4, true, 0}}, {{{3, -2}, 1, c_infinity}});
    const linhg::open_verdict v = linhg::settle_open_verdict(*model, nullptr, 0.0);
    EXPECT_EQ(v.status, result_status::unknown);
    EXPECT_EQ(v.reason, "no feasible point is known");
}

}  // namespace
