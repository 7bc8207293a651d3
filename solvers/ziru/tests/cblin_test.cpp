// CBLIN end to end below the component: tiny instances for every strategy
// on both SAT units with both readers, the mends of the search, and a
// seeded differential against brute force.

#include <gtest/gtest.h>

#include <random>

#include "solvers/ziru/tests/maxsat_fixture.h"

namespace {

using omsat::testing::answer;
using omsat::testing::maxsat_env;
using omsat::testing::wcnf_text;
using zb::result_status;

struct tiny_case {
    const char* name;
    wcnf_text instance;
    result_status status;
    std::int64_t cost;
};

const tiny_case c_tiny[] = {
    {"chain", {{{-1, -2}, {-2, -3}}, {{1, {1}}, {1, {2}}, {1, {3}}}, 3}, result_status::optimum, 1},
    {"opposite_softs", {{{-2, -3}}, {{1, {1}}, {1, {-1}}, {1, {2}}, {1, {3}}}, 3}, result_status::optimum, 2},
    {"duplicate_units", {{{-1, -2}}, {{1, {1}}, {1, {1}}, {1, {2}}}, 2}, result_status::optimum, 1},
    {"hard_conflict", {{{1}, {-1}}, {}, 1}, result_status::unsat, -1},
    {"softs_only", {{}, {{5, {-1}}, {1, {1}}}, 1}, result_status::optimum, 1},
    {"weighted", {{{1, 2, 3}, {-1, -2}}, {{4, {-1}}, {3, {-2}}, {2, {-3}}, {7, {1, 3}}}, 3}, result_status::optimum, 2},
    {"hard_only", {{{1, 2}, {-1}}, {}, 2}, result_status::optimum, 0},
};

TEST(cblin, tiny_instances_on_every_strategy_unit_and_reader) {
    for (const char* strategy : {"0", "1", "2"}) {
        for (const char* cdst : {"false", "true"}) {
            for (bool own : {true, false}) {
                for (const tiny_case& c : c_tiny) {
                    maxsat_env env;
                    env.set({{"ziru.core_g_linear_strategy", strategy}, {"ziru.use_c_solver", cdst}});
                    const answer a = env.solve(c.instance.text(), own);
                    const std::string what = std::string(c.name) + " strategy " + strategy + " cdst " + cdst +
                                             (own ? " own" : " shared");
                    ASSERT_EQ(a.status, c.status) << what;
                    if (c.status == result_status::optimum) {
                        EXPECT_EQ(c.instance.cost(a.values), c.cost) << what;
                    }
                }
            }
        }
    }
}

// Random instances of up to 12 variables with tied weights: every optimum
// reported is the brute-force optimum, recomputed from the witness.
TEST(cblin, differential_against_brute_force) {
    std::mt19937 rng(27);
    for (int round = 0; round < 300; ++round) {
        wcnf_text w;
        w.vars = 2 + static_cast<int>(rng() % 11);
        auto lit = [&]() {
            const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(w.vars));
            return (rng() & 1U) != 0 ? v : -v;
        };
        const int hard = static_cast<int>(rng() % static_cast<unsigned>(2 * w.vars));
        for (int i = 0; i < hard; ++i) {
            std::vector<int> c;
            const int len = 1 + static_cast<int>(rng() % 3);
            for (int j = 0; j < len; ++j) c.push_back(lit());
            w.hard.push_back(c);
        }
        const std::uint64_t weights[] = {1, 1, 2, 3, 3, 10};
        const int soft = 1 + static_cast<int>(rng() % static_cast<unsigned>(2 * w.vars));
        for (int i = 0; i < soft; ++i) {
            std::vector<int> c;
            const int len = 1 + static_cast<int>(rng() % 2);
            for (int j = 0; j < len; ++j) c.push_back(lit());
            w.soft.emplace_back(weights[rng() % 6], c);
        }
        const std::int64_t best = w.brute_force();
        maxsat_env env;
        const char* strategy = round % 3 == 0 ? "0" : (round % 3 == 1 ? "1" : "2");
        env.set({{"ziru.core_g_linear_strategy", strategy}, {"ziru.use_c_solver", round % 2 == 0 ? "true" : "false"}});
        const answer a = env.solve(w.text(), round % 4 < 2);
        if (best < 0) {
            ASSERT_EQ(a.status, result_status::unsat) << "round " << round << "\n" << w.text();
        } else {
            ASSERT_EQ(a.status, result_status::optimum) << "round " << round << "\n" << w.text();
            ASSERT_EQ(w.cost(a.values), best) << "round " << round << "\n" << w.text();
        }
    }
}

}  // namespace
