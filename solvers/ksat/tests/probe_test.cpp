// The probing round: when it is due, and equivalent-literal substitution on
// small formulas where it must act (with its counters, a model extended
// through the extension stack, and a checked proof when it refutes).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "core/testing/service_env.h"
#include "solvers/ksat/tests/drat_checker.h"

namespace {

using kis::stat_id;
using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST(KsatSubstitution, ReplacesEquivalentLiteralsAndRefutesAClassWithBothPolarities) {
    zb::testing::service_env env({}, "velmar_ksat_substitution");
    struct row {
        const char* name;
        clauses cnf;
        std::uint8_t result;
        std::uint64_t substituted;  // at least
        std::uint64_t units;        // at least
    };
    const row rows[] = {
        // 1 = 2 = 3 through binary clauses; 2 and 3 leave the formula and
        // take their values from the extension stack.
        {"equivalence chain",
         {{-1, 2}, {1, -2}, {-2, 3}, {2, -3}, {1, 4, 5}, {-3, -4, 5}, {-5, -2, 4}, {3, -4, -5}},
         10, 2, 0},
        // 1 -> 2 -> -1 and -1 -> 3 -> 1: a class holding 1 and -1.
        {"literal equivalent to its negation", {{-1, 2}, {-2, -1}, {1, 3}, {-3, 1}, {2, 3, 4}}, 20, 0, 1},
        // 1 -> 2 -> 3 -> -2: from root 1 both 2 and -2 are reached, so -1 is a unit.
        {"root reaching a complementary pair", {{-1, 2}, {-2, 3}, {-3, -2}, {1, 4, 5}, {-4, -5, 3}}, 10, 0, 1},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(probing_now());
        const std::string path = env.path("proof.drat");
        ASSERT_TRUE(solver->write_proof(path, 0)) << r.name;
        ASSERT_TRUE(ksat_test::load(*solver, r.cnf)) << r.name;
        const std::uint8_t result = solver->ksat_solve();
        solver->ksat_release_proof();
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(ksat_test::brute_force(r.cnf), r.result) << r.name;
        const auto& stats = solver->stats();
        EXPECT_GE(stats.value(stat_id::probings), 1u) << r.name;
        EXPECT_GE(stats.value(stat_id::substituted), r.substituted) << r.name;
        EXPECT_GE(stats.value(stat_id::substitute_units), r.units) << r.name;
        ASSERT_NE(solver->checker(), nullptr);
        EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, r.cnf)) << r.name;
            continue;
        }
        // Refuted by the first round, before any conflict of the search.
        EXPECT_EQ(stats.value(stat_id::conflicts), 0u) << r.name;
        std::vector<ksat_test::proof_line> lines;
        ASSERT_TRUE(ksat_test::parse_binary_proof(read_file(path), lines)) << r.name;
        ksat_test::drat_checker checker(r.cnf);
        EXPECT_TRUE(checker.check(lines)) << r.name << " line " << checker.failed_line;
    }
}

}  // namespace
