// The check of an infeasibility claim: a Farkas ray on the model's own rows
// and bounds, and the solver's answer when its claim fails the check.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solvers/kova/simplex/infeasibility_proof.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

zb::lp::lp_model model_of_lp(const tiny_lp& lp) {
    zb::lp::lp_model model;
    auto storage = lp.storage();
    EXPECT_TRUE(model.init_from_storage(storage, true));
    return model;
}

TEST(farkas_ray, confirms_only_a_gap_beyond_the_round_off_of_its_terms) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // x + y >= 3 and x + y <= 2 over x, y >= 0.
    const tiny_lp apart{false, {{}, {}}, {{3, inf, {{0, 1}, {1, 1}}}, {-inf, 2, {{0, 1}, {1, 1}}}}};
    // 1e-7 x >= 2e-7 with x <= 1: the same proof at the rows' own scale.
    const tiny_lp tiny{false, {{0, 1}}, {{2e-7, inf, {{0, 1e-7}}}}};
    // 1e6 a - 1e6 b + x <= 0 with a = b = 3 and x in [0, 1]: feasible (x = 0);
    // with x >= 1e-3 infeasible, with x >= 1e-12 by less than the round-off
    // of terms of 3e6, which the doubles cannot prove and rationals do.
    const tiny_lp cancelling{false, {{3, 3}, {3, 3}, {0, 1}}, {{-inf, 0, {{0, 1e6}, {1, -1e6}, {2, 1}}}}};
    const tiny_lp cancelling_off{false, {{3, 3}, {3, 3}, {1e-3, 1}}, {{-inf, 0, {{0, 1e6}, {1, -1e6}, {2, 1}}}}};
    const tiny_lp cancelling_near{false, {{3, 3}, {3, 3}, {1e-12, 1}}, {{-inf, 0, {{0, 1e6}, {1, -1e6}, {2, 1}}}}};
    const struct {
        const char* name;
        const tiny_lp* lp;
        std::vector<double> y;
        bool confirms;
    } cases[] = {
        {"two rows apart", &apart, {1, -1}, true},
        {"the same ray negated", &apart, {-1, 1}, true},
        {"one row alone proves nothing", &apart, {1, 0}, false},
        {"a ray of rows 1e-7", &tiny, {1}, true},
        {"the same ray times 1e-9", &tiny, {1e-9}, true},
        {"cancelling terms at a point that holds", &cancelling, {1}, false},
        {"cancelling terms with a gap beyond their round-off", &cancelling_off, {1}, true},
        {"cancelling terms with a gap within it, proven exactly", &cancelling_near, {1}, true},
        {"a ray of the wrong length", &apart, {1}, false},
        {"a ray with a NaN", &apart, {1, nan}, false},
        {"an empty ray", &apart, {}, false},
    };
    for (const auto& c : cases) {
        const zb::lp::lp_model model = model_of_lp(*c.lp);
        EXPECT_EQ(farkas_ray_confirms_infeasibility(model, c.y), c.confirms) << c.name;
    }
}

// The data as read prove some models infeasible without a ray: crossed
// bounds, a row whose sides cross though its entries reach either side
// alone, a row without entries whose sides leave out 0 by however little.
TEST(farkas_ray, data_that_contradict_need_no_ray) {
    const struct {
        const char* name;
        tiny_lp lp;
        bool infeasible;
    } cases[] = {
        {"crossed bounds", {false, {{3, 2}, {0, 1}}, {{-inf, 4, {{0, 1}, {1, 1}}}}}, true},
        {"a crossed row", {false, {{0, 10}, {0, 10}}, {{-inf, 8, {{0, 1}}}, {5, 4, {{0, 1}, {1, 1}}}}}, true},
        {"a row's sides a hair apart the wrong way",
         {false, {{0, 10}, {0, 10}}, {{4.0 + 8.9e-16, 4, {{0, 1}, {1, 1}}}}},
         true},
        {"an empty row a hair above 0", {false, {{0, 10}}, {{-inf, 8, {{0, 1}}}, {1e-12, inf, {}}}}, true},
        {"sides that meet", {false, {{0, 10}, {0, 10}}, {{4, 4, {{0, 1}, {1, 1}}}}}, false},
        {"an empty row that keeps 0", {false, {{0, 10}}, {{-inf, 8, {{0, 1}}}, {0, inf, {}}}}, false},
        // Infeasible, but only multipliers prove it.
        {"two rows apart",
         {false, {{0, 10}, {0, 10}}, {{3, inf, {{0, 1}, {1, 1}}}, {-inf, 2, {{0, 1}, {1, 1}}}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::lp::lp_model model;
        model.init_from_storage(c.lp.storage(), true);
        EXPECT_EQ(exactly_infeasible(model, 1e-9), c.infeasible);
    }
}

TEST(farkas_ray, multipliers_of_scaled_rows_come_back_divided_by_their_factor) {
    zb::lp::lp_model::vec_type scale(2, 0.0);
    scale.set(0, 2.0);
    scale.set(1, 0.5);
    EXPECT_EQ(unscaled_row_multipliers({2, 3}, scale), (std::vector<double>{1, 6}));
    EXPECT_EQ(unscaled_row_multipliers({2, 3}, zb::lp::lp_model::vec_type()), (std::vector<double>{2, 3}));
}

// Unscaled, the dual simplex takes the round-off of 3e6 - 3e6 for an
// infeasible row; its ray fails the check, and the scaled solve answers.
// A model that is infeasible is still answered so on every road.
TEST(simplex_infeasibility, a_claim_the_ray_does_not_confirm_is_not_answered) {
    kova_env env;
    const tiny_lp cancelling{false,
                             {{0, 10}, {0, 10}, {0, 1, -1}},
                             {{-inf, 0, {{0, 1e6}, {1, -1e6}, {2, 1}}}, {3, 3, {{0, 1}}}, {3, 3, {{1, 1}}}}};
    const tiny_lp apart{false, {{0, inf, 1}, {0, inf, 1}}, {{3, inf, {{0, 1}, {1, 1}}}, {-inf, 2, {{0, 1}, {1, 1}}}}};
    for (const char* dual : {"true", "false"}) {
        for (const char* scaling : {"false", "true"}) {
            SCOPED_TRACE(std::string("dual ") + dual + ", scaling " + scaling);
            env.set({{"kova.use_dual_simplex", dual}, {"kova.use_scaling", scaling}});
            const solve_result r = solve_lp(cancelling);
            EXPECT_EQ(r.outcome, zb::result_status::optimum);
            EXPECT_NEAR(r.objective, 0.0, 1e-9);
            EXPECT_EQ(solve_lp(apart).outcome, zb::result_status::infeasible);
        }
    }
}

}  // namespace
}  // namespace zb::kova::testing
