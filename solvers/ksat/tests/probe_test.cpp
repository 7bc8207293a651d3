// The probing round: when it is due, and equivalent-literal substitution and
// the binary-clause backbone on small formulas where they must act (with its counters, a model extended
// through the extension stack, and a checked proof when it refutes).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "core/testing/service_env.h"
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"

namespace {

using kis::stat_id;
using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

using zb::testing::read_bytes;

switches probing_now(const switches& extra = {}) {
    switches s = {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"},  {"ksat.proof_use", "true"},
                  {"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"}, {"ksat.search_time_limit", "60"},
                  {"ksat.reduce_init_interval", "10"}, {"ksat.reduce_interval", "10"}};
    for (const auto& [k, v] : extra) s[k] = v;
    return s;
}

TEST(KsatProbing, RoundsRunOnlyWhenProbingAndOneOfItsTechniquesAreOn) {
    std::mt19937 rng(7);
    const clauses cnf = ksat_test::random_3cnf(rng, 18, 77);
    struct row {
        const char* name;
        switches values;
        bool runs;
    };
    const row rows[] = {
        {"defaults with an early schedule", {}, true},
        {"probing off", {{"ksat.probing_use", "false"}}, false},
        {"simplification off", {{"ksat.simplify_use", "false"}}, false},
        {"only the backbone among its techniques",
         {{"ksat.substitute_use", "false"}, {"ksat.sweep_use", "false"}, {"ksat.vivify_use", "false"}},
         false},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(probing_now(r.values));
        ASSERT_TRUE(ksat_test::load(*solver, cnf)) << r.name;
        const std::uint8_t result = solver->ksat_solve();
        EXPECT_EQ(result, ksat_test::brute_force(cnf)) << r.name;
        EXPECT_EQ(solver->stats().value(stat_id::probings) > 0, r.runs) << r.name;
        EXPECT_EQ(solver->stats().value(stat_id::substitutions) > 0, r.runs) << r.name;
    }
}

TEST(KsatProbing, SubstitutionAndBackboneActOnTinyFormulas) {
    zb::testing::service_env env({}, "velmar_ksat_probing");
    const switches no_substitution = {{"ksat.substitute_use", "false"}};
    struct row {
        const char* name;
        switches values;
        clauses cnf;
        std::uint8_t result;
        stat_id counter;
        std::uint64_t at_least;
    };
    const row rows[] = {
        // 1 = 2 = 3 through binary clauses; 2 and 3 leave the formula and
        // take their values from the extension stack.
        {"equivalence chain",
         {},
         {{-1, 2}, {1, -2}, {-2, 3}, {2, -3}, {1, 4, 5}, {-3, -4, 5}, {-5, -2, 4}, {3, -4, -5}},
         10,
         stat_id::substituted,
         2},
        // 1 -> 2 -> -1 and -1 -> 3 -> 1: a class holding 1 and -1.
        {"literal equivalent to its negation", {}, {{-1, 2}, {-2, -1}, {1, 3}, {-3, 1}, {2, 3, 4}}, 20,
         stat_id::substitute_units, 1},
        // 1 -> 2 -> 3 -> -2: from root 1 both 2 and -2 are reached, so -1 is a unit.
        {"root reaching a complementary pair", {}, {{-1, 2}, {-2, 3}, {-3, -2}, {1, 4, 5}, {-4, -5, 3}}, 10,
         stat_id::substitute_units, 1},
        // Probe 1: 2 is implied and (-1 | -2) falsified; the dominator is 1.
        {"backbone dominator", no_substitution, {{-1, 2}, {-1, -2}, {1, 3, 4}, {-3, -4, 2}, {3, -4, -2}}, 10,
         stat_id::backbone_units, 1},
        // 3 -> 1 -> 2 and 3 -> -2: the chains meet at 3, so -3 holds.
        {"backbone dominator above the conflict", no_substitution,
         {{-3, 1}, {-1, 2}, {-3, -2}, {3, 4, 5}, {-4, -5, 1}, {4, -5, -1}}, 10, stat_id::backbone_units, 1},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(probing_now(r.values));
        const std::string path = env.path("proof.drat");
        ASSERT_TRUE(solver->write_proof(path, 0)) << r.name;
        ASSERT_TRUE(ksat_test::load(*solver, r.cnf)) << r.name;
        const std::uint8_t result = solver->ksat_solve();
        solver->ksat_release_proof();
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(ksat_test::brute_force(r.cnf), r.result) << r.name;
        const auto& stats = solver->stats();
        EXPECT_GE(stats.value(stat_id::probings), 1u) << r.name;
        EXPECT_GE(stats.value(r.counter), r.at_least) << r.name;
        ASSERT_NE(solver->checker(), nullptr);
        EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, r.cnf)) << r.name;
            continue;
        }
        // Refuted by the first round, before any conflict of the search.
        EXPECT_EQ(stats.value(stat_id::conflicts), 0u) << r.name;
        std::vector<zb::testing::sat::drat_step> lines;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(read_bytes(path), lines)) << r.name;
        zb::testing::sat::drat_checker checker(r.cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(lines)) << r.name << " line " << checker.failed_step;
    }
}

}  // namespace
