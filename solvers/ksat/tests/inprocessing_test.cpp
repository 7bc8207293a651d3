// The inprocessing schedule (enabled flags, conflict limits, effort budgets)
// and weakening onto the extension stack.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "core/testing/service_env.h"
#include "solvers/ksat/core/walk.h"
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

struct inprocessing_access {
    ksat_solver& s;
    inprocessing_limits& limits() { return s.m_limits; }
    void init_limits() { s.ksat_init_limits(); }
    void set_inconsistent(bool on) { s.m_inconsistent = on; }
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    std::int8_t saved(std::uint32_t idx) const { return s.m_saved[idx]; }
    std::size_t arena_words() const { return s.m_arena.size(); }
    // Walks the arena clause by clause: true when the walk ends exactly at
    // the arena's end; `garbage_bytes` gets the storage of garbage clauses.
    bool walk_arena(std::uint64_t& garbage_bytes) const {
        garbage_bytes = 0;
        std::uint64_t ref = 0;
        while (ref < s.m_arena.size()) {
            const auto r = static_cast<ref_t>(ref);
            const std::uint64_t words = s.clause_storage_words(r);
            if (s.hdr(r) & clause_header::garbage) garbage_bytes += words * c_word_bytes;
            ref += words;
        }
        return ref == s.m_arena.size();
    }
    void update(param_id p, stat_id counter, double (*scale)(std::uint64_t), bool by_formula, std::uint64_t& limit) {
        s.update_conflict_limit(p, counter, scale, by_formula, limit);
    }
};

}  // namespace kis

namespace {

using kis::param_id;
using kis::stat_id;

TEST(EffortLimits, ScalingFunctions) {
    EXPECT_DOUBLE_EQ(kis::ksat_logn(1), 1.0);
    EXPECT_DOUBLE_EQ(kis::ksat_sqrt(49), 7.0);
    EXPECT_DOUBLE_EQ(kis::ksat_quadratic(3), 9.0);
    EXPECT_DOUBLE_EQ(kis::ksat_quadratic(std::uint64_t{1} << 32), 0.0);  // wraps
}

TEST(EffortLimits, EffortBudgetsFollowTheSearchTicksSinceTheLastRun) {
    auto solver = ksat_test::make_solver({{"ksat.walk_effort", "100"}, {"ksat.min_effort", "10"}});
    kis::inprocessing_access a{*solver};
    auto& stats = solver->stats();
    stats.set_value(stat_id::walk_steps, 5);
    // Right after a run the minimum reference applies: 10 * 1000 ticks.
    EXPECT_EQ(solver->set_effort_limit(param_id::walk_effort, stat_id::walk_steps, 7), 5u + 7u + 1000u);
    stats.set_value(stat_id::search_ticks, 80000);
    a.limits().last_eliminate_ticks = 30000;
    EXPECT_EQ(solver->set_effort_limit(param_id::walk_effort, stat_id::walk_steps, 0), 5u + 5000u);
    // While probing the reference is the last probing round.
    a.limits().probing = true;
    a.limits().last_probe_ticks = 0;
    EXPECT_EQ(solver->set_effort_limit(param_id::walk_effort, stat_id::walk_steps, 0), 5u + 8000u);
}

TEST(EffortLimits, ScaleDeltaGrowsWithTheFormula) {
    auto solver = ksat_test::make_solver();
    struct row {
        std::uint64_t irredundant;
        std::uint64_t expected;
    };
    for (const row& r : {row{990, 9 * 100}, row{99990, 25 * 100}, row{0, 100}}) {
        solver->stats().set_value(stat_id::clauses_irredundant, r.irredundant);
        EXPECT_EQ(solver->ksat_scale_delta("x", 100), r.expected) << r.irredundant;
    }
}

TEST(EffortLimits, ConflictLimitTruncatesTheScaleBeforeMultiplying) {
    auto solver = ksat_test::make_solver({{"ksat.probe_interval", "100"}});
    kis::inprocessing_access a{*solver};
    auto& stats = solver->stats();
    stats.set_value(stat_id::conflicts, 1000);
    stats.set_value(stat_id::probings, 2);  // 2 * log10(11) = 2.08: multiplied by 2
    std::uint64_t limit = 0;
    auto f = [](std::uint64_t n) { return kis::ksat_nlogpown(n, 1); };
    a.update(param_id::probe_interval, stat_id::probings, f, false, limit);
    EXPECT_EQ(limit, 1200u);
    stats.set_value(stat_id::clauses_irredundant, 990);
    a.update(param_id::probe_interval, stat_id::probings, f, true, limit);
    EXPECT_EQ(limit, 1000u + 200u * 9u);
    a.set_inconsistent(true);
    limit = 5;
    a.update(param_id::probe_interval, stat_id::probings, f, true, limit);
    EXPECT_EQ(limit, 5u);
}

TEST(EffortLimits, EnabledFlagsAndInitialLimits) {
    struct row {
        std::map<std::string, std::string> values;
        bool probe, eliminate;
    };
    const row rows[] = {
        {{}, true, true},
        {{{"ksat.simplify_use", "false"}}, false, false},
        {{{"ksat.probing_use", "false"}}, false, true},
        {{{"ksat.substitute_use", "false"}, {"ksat.sweep_use", "false"}, {"ksat.vivify_use", "false"}}, false, true},
        {{{"ksat.substitute_use", "false"}, {"ksat.sweep_use", "false"}}, true, true},
        {{{"ksat.eliminate_use", "false"}}, true, false},
    };
    for (const row& r : rows) {
        auto values = r.values;
        values["ksat.eliminate_init_interval"] = "500";
        values["ksat.probe_init_interval"] = "100";
        auto solver = ksat_test::make_solver(values);
        kis::inprocessing_access a{*solver};
        solver->stats().set_value(stat_id::conflicts, 7);
        solver->stats().set_value(stat_id::clauses_irredundant, 990);
        a.init_limits();
        EXPECT_EQ(a.limits().probe_enabled, r.probe);
        EXPECT_EQ(a.limits().eliminate_enabled, r.eliminate);
        EXPECT_EQ(a.limits().probe_limit, r.probe ? 7u + 900u : 0u);
        EXPECT_EQ(a.limits().eliminate_limit, r.eliminate ? 7u + 4500u : 0u);
    }
    // Without a parameter store nothing is enabled and every budget is the count.
    kis::ksat_solver bare;
    kis::inprocessing_access b{bare};
    b.init_limits();
    EXPECT_FALSE(b.limits().probe_enabled);
    EXPECT_FALSE(b.limits().eliminate_enabled);
    bare.stats().set_value(stat_id::walk_steps, 3);
    bare.stats().set_value(stat_id::search_ticks, 1000000);
    EXPECT_EQ(bare.set_effort_limit(param_id::walk_effort, stat_id::walk_steps, 4), 7u);
}

TEST(Weakening, WritesTheWitnessFirstAndLeavesRootFalseLiteralsOut) {
    auto solver = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*solver, {{1, -2, 3}, {-3}, {4, 5}}));
    kis::inprocessing_access a{*solver};
    const kis::lit_t x1 = a.lit(1), nx2 = a.lit(-2), x3 = a.lit(3), x4 = a.lit(4);
    const kis::lit_t clause[] = {x1, nx2, x3, nx2};
    solver->ksat_weaken_clause(nx2, clause, 4);  // x3 is false at the root
    EXPECT_EQ(solver->extension().stack, (std::vector<std::uint32_t>{0xFFFFFFFEu, 0x00000001u}));
    solver->ksat_weaken_binary(x4, x3);  // the other literal is false: one entry
    solver->ksat_weaken_unit(kis::lit_not(x1));
    EXPECT_EQ(solver->extension().stack,
              (std::vector<std::uint32_t>{0xFFFFFFFEu, 0x00000001u, 0x80000004u, 0xFFFFFFFFu}));
    EXPECT_EQ(solver->stats().value(stat_id::weakened), 3u);
}

}  // namespace

namespace {

TEST(Walker, BreakConstantFit) {
    struct row {
        double size, cb;
    };
    for (const row& r : {row{2, 2.0 + 1.0 / 6.0 * 2.0}, row{3, 2.5}, row{3.5, 2.675}, row{6.5, 6.25}, row{10, 14.3},
                         row{0, 2.0}}) {
        EXPECT_NEAR(kis::fit_cbval(r.size), r.cb, 1e-12) << r.size;
    }
}

// A walk over the clauses of a seeded random 3-CNF connected by hand.
struct walk_fixture {
    std::unique_ptr<kis::ksat_solver> solver;
    ksat_test::clauses cnf;

    walk_fixture(std::uint32_t seed, int vars, int clause_count,
                 const std::map<std::string, std::string>& values = {}) {
        solver = ksat_test::make_solver(values);
        std::mt19937 rng(seed);
        for (int c = 0; c < clause_count; ++c) {
            std::vector<int> clause;
            while (clause.size() < 3) {
                const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(vars));
                bool dup = false;
                for (int l : clause) dup = dup || l == v || l == -v;
                if (!dup) clause.push_back((rng() & 1u) ? v : -v);
            }
            cnf.push_back(clause);
        }
        EXPECT_TRUE(ksat_test::load(*solver, cnf));
    }
    // Unsatisfied clauses under the saved phases.
    std::size_t unsat_under_saved(kis::inprocessing_access& a) {
        std::size_t unsat = 0;
        for (const auto& clause : cnf) {
            bool sat = false;
            for (int l : clause) {
                const kis::lit_t lit = a.lit(l);
                sat = sat || a.saved(kis::lit_idx(lit)) == ((lit & 1u) ? -1 : 1);
            }
            unsat += !sat;
        }
        return unsat;
    }
    void connect(kis::walker& w, kis::inprocessing_access& a, bool degenerate = false) {
        w.init_walker();
        kis::ref_t ref = 0;
        for (const auto& clause : cnf) {
            kis::lit_t lits[3];
            for (int k = 0; k < 3; ++k) lits[k] = a.lit(clause[static_cast<std::size_t>(k)]);
            w.connect_large(ref++, lits, 3);
        }
        if (degenerate) w.connect_large(ref, nullptr, 0);
        w.finish_connect();
    }
};

TEST(Walker, ImprovementsReachTheSavedPhases) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        walk_fixture f(seed, 60, 250, {{"ksat.phase_use", "true"}});
        kis::inprocessing_access a{*f.solver};
        f.solver->stats().set_value(kis::stat_id::walks, seed);
        kis::walker w(*f.solver);
        f.connect(w, a);
        EXPECT_EQ(f.unsat_under_saved(a), w.initial()) << seed;
        w.init_walker_limit();
        w.local_search_round();
        w.save_final_minimum();
        EXPECT_LT(w.minimum(), w.initial()) << seed;
        EXPECT_EQ(f.unsat_under_saved(a), w.minimum()) << seed;
        w.release_walker();
        // The root values are back: nothing is assigned.
        EXPECT_EQ(f.solver->get_ksat_value(1), 0);
    }
}

TEST(Walker, ScoreTableKeepsSubnormalsAndDependsOnTheWalkNumber) {
    walk_fixture f(5, 20, 60);
    kis::inprocessing_access a{*f.solver};
    f.solver->stats().set_value(kis::stat_id::walks, 2);
    kis::walker even(*f.solver);
    f.connect(even, a);
    EXPECT_EQ(even.table(), 1075u);
    EXPECT_EQ(even.eps(), std::ldexp(1.0, -1074));
    even.release_walker();
    f.solver->stats().set_value(kis::stat_id::walks, 3);
    kis::walker odd(*f.solver);
    f.connect(odd, a);
    EXPECT_DOUBLE_EQ(odd.base_cb(), 2.5);  // average size 3
    EXPECT_EQ(odd.table(), 814u);
    odd.release_walker();
}

TEST(Walker, SameWalkNumberMakesTheSameFlips) {
    std::vector<std::int8_t> phases[2];
    std::uint64_t flips[2];
    for (int run = 0; run < 2; ++run) {
        walk_fixture f(9, 40, 170);
        kis::inprocessing_access a{*f.solver};
        f.solver->stats().set_value(kis::stat_id::walks, 7);
        kis::walker w(*f.solver);
        f.connect(w, a);
        w.init_walker_limit();
        w.local_search_round();
        w.save_final_minimum();
        flips[run] = w.flips();
        for (std::uint32_t v = 0; v < f.solver->variables(); ++v) phases[run].push_back(a.saved(v));
        w.release_walker();
    }
    EXPECT_EQ(flips[0], flips[1]);
    EXPECT_EQ(phases[0], phases[1]);
}

TEST(Walker, DegenerateClauseStillEndsTheWalk) {
    walk_fixture f(4, 10, 5, {{"ksat.walk_effort", "1"}, {"ksat.min_effort", "1"}});
    kis::inprocessing_access a{*f.solver};
    kis::walker w(*f.solver);
    f.connect(w, a, true);
    ASSERT_GE(w.currently_unsatisfied(), 1u);
    w.init_walker_limit();
    w.local_search_round();  // ends: every step is charged
    EXPECT_GE(w.minimum(), 1u);
    EXPECT_GT(f.solver->stats().value(kis::stat_id::walk_steps), 0u);
    w.save_final_minimum();
    w.release_walker();
}

TEST(Walker, NothingUnsatisfiedMakesNoStep) {
    auto solver = ksat_test::make_solver({{"ksat.phase_use", "true"}});
    ASSERT_TRUE(ksat_test::load(*solver, {{1, 2, 3}, {1, -2, 4}}));
    kis::inprocessing_access a{*solver};
    kis::walker w(*solver);
    w.init_walker();
    const kis::lit_t c1[] = {a.lit(1), a.lit(2), a.lit(3)};
    const kis::lit_t c2[] = {a.lit(1), a.lit(-2), a.lit(4)};
    w.connect_large(0, c1, 3);
    w.connect_large(1, c2, 3);
    w.finish_connect();
    EXPECT_EQ(w.initial(), 0u);
    w.init_walker_limit();
    w.local_search_round();
    w.save_final_minimum();
    EXPECT_EQ(w.flips(), 0u);
    EXPECT_EQ(solver->stats().value(kis::stat_id::walk_improved), 0u);
    EXPECT_EQ(a.saved(kis::lit_idx(a.lit(1))), 1);  // the imported initial phase
    w.release_walker();
}

}  // namespace

namespace {

// Elimination runs before the first decision; the eliminated variables get
// their values from the extension stack, and every original clause holds.
TEST(Elimination, EliminatedVariablesTakeTheirValuesFromTheExtension) {
    const ksat_test::clauses cnf = {{1, 2}, {-1, 3}, {-2, -3, 4}, {-4, 5}, {-5, -1, 6}, {2, 3, -6}};
    auto solver = ksat_test::make_solver({{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_bound", "4"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    ASSERT_EQ(solver->ksat_solve(), 10);
    const auto& stats = solver->stats();
    EXPECT_GE(stats.value(stat_id::eliminations), 1u);
    EXPECT_GE(stats.value(stat_id::eliminated), 1u);
    EXPECT_GE(stats.value(stat_id::eliminate_attempted), stats.value(stat_id::eliminated));
    EXPECT_GT(stats.value(stat_id::weakened), 0u);
    EXPECT_FALSE(solver->extension().stack.empty());
    EXPECT_FALSE(solver->extension().extended);
    EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
    EXPECT_TRUE(solver->extension().extended);
}

}  // namespace

namespace {

// Every elimination round ends with a dense collection: the garbage clauses
// leave the arena (after the first elimination the walk over the arena ends
// at its end and the garbage left matches the statistic), and the full
// search still answers correctly, with models checked against the input
// and refutations by the DRAT checker.
TEST(Elimination, RoundsCollectTheGarbageClauses) {
    struct row {
        const char* name;
        ksat_test::clauses cnf;
        std::size_t words_after;  // arena words after the first elimination (ignored when max)
    };
    std::vector<row> rows = {
        // x2..x7 occur on one side only: all goes, the arena is left empty.
        {"all eliminated", {{1, 2, 3}, {1, 4, 5}, {-1, 6, 7}}, 0},
        {"unsat", {{1, 2, 3}, {-1, 2, 3}, {-2, 4}, {-2, -4}, {-3, 5}, {-3, -5}}, SIZE_MAX},
    };
    std::mt19937 rng(29);
    for (int i = 0; i < 12; ++i) rows.push_back({"random", ksat_test::random_3cnf(rng, 12, 52), SIZE_MAX});
    zb::testing::service_env env({}, "velmar_ksat_dense_collect");
    const std::map<std::string, std::string> values = {{"ksat.eliminate_init_interval", "0"},
                                                       {"ksat.eliminate_bound", "16"},
                                                       {"ksat.proof_use", "true"},
                                                       {"ksat.search_time_limit", "30"}};
    std::uint64_t deleted = 0, collections = 0;
    int unsat = 0;
    for (const row& r : rows) {
        // Without decisions the search stops right after the first elimination.
        auto first = ksat_test::make_solver(values);
        kis::inprocessing_access a{*first};
        ASSERT_TRUE(ksat_test::load(*first, r.cnf)) << r.name;
        first->ksat_set_decision_limit(0);
        if (first->ksat_solve() == 0) {
            const auto& stats = first->stats();
            EXPECT_EQ(stats.value(stat_id::eliminations), 1u) << r.name;
            EXPECT_GE(stats.value(stat_id::dense_garbage_colls), 1u) << r.name;
            EXPECT_EQ(stats.value(stat_id::sparse_garbage_colls), 0u) << r.name;
            EXPECT_EQ(stats.value(stat_id::garbage_collections), stats.value(stat_id::dense_garbage_colls)) << r.name;
            std::uint64_t garbage = 0;
            EXPECT_TRUE(a.walk_arena(garbage)) << r.name;
            EXPECT_EQ(garbage, stats.value(stat_id::arena_garbage)) << r.name;
            if (r.words_after != SIZE_MAX) {
                EXPECT_EQ(a.arena_words(), r.words_after) << r.name;
            }
            deleted += stats.value(stat_id::clauses_deleted);
        }

        auto solver = ksat_test::make_solver(values);
        const std::string path = env.path("dense.drat");
        ASSERT_TRUE(solver->write_proof(path, 0)) << r.name;
        ASSERT_TRUE(ksat_test::load(*solver, r.cnf)) << r.name;
        const std::uint8_t result = solver->ksat_solve();
        solver->ksat_release_proof();
        ASSERT_EQ(result, ksat_test::brute_force(r.cnf)) << r.name;
        collections += solver->stats().value(stat_id::dense_garbage_colls);
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, r.cnf)) << r.name;
            continue;
        }
        ++unsat;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<zb::testing::sat::drat_step> lines;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(bytes, lines)) << r.name;
        zb::testing::sat::drat_checker checker(r.cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(lines)) << r.name << " line " << checker.failed_step;
    }
    EXPECT_GT(deleted, 0u);
    EXPECT_GT(collections, rows.size());
    EXPECT_GT(unsat, 1);
}

// Gates found while eliminating: the counters of each kind, with the model
// still satisfying the input; with extraction off none is searched.
TEST(Elimination, GatesAreExtracted) {
    struct row {
        const char* name;
        ksat_test::clauses cnf;
        stat_id kind;
        std::map<std::string, std::string> extra = {};
    };
    const row rows[] = {
        // x1 = x2 & x3, used by the rest.
        {"and", {{-1, 2}, {-1, 3}, {1, -2, -3}, {1, 4, 5}, {-1, 6, 7}, {4, 6}, {5, 7, -4}}, stat_id::ands_extracted},
        // x1 = x2, used by the rest.
        {"equivalence", {{1, -2}, {-1, 2}, {1, 3, 4}, {-1, 5, 6}, {3, 5}, {-3, 4, 6}}, stat_id::equivals_extracted},
        // x1 = x2 ? x3 : x4, used by the rest.
        {"if-then-else",
         {{-1, -2, 3}, {-1, 2, 4}, {1, -2, -3}, {1, 2, -4}, {1, 5, 6}, {-1, 7, 8}, {5, 7}, {-5, 6, 8}},
         stat_id::if_else_eliminated},
        // x1 = x2 & x3 with (-x1 | x2) split on x4: the AND gate has its
        // shape only once x4 is eliminated; with the AND finder off the kit
        // finds the definition.
        {"definition",
         {{-1, 2, 4}, {-1, 2, -4}, {-1, 3}, {1, -2, -3}, {1, 5, 6}, {-1, 7, 8}, {5, 7}, {-5, 6, 8}},
         stat_id::definits_extracted,
         {{"ksat.and_gates_use", "false"}}},
        // x1 = x2 ^ x3: no gate shape at all.
        {"xor definition",
         {{-1, 2, 3}, {-1, -2, -3}, {1, -2, 3}, {1, 2, -3}, {1, 5, 6}, {-1, 7, 8}, {5, 7}, {-5, 6, 8}},
         stat_id::definits_extracted},
    };
    for (const row& r : rows) {
        for (const char* extract : {"true", "false"}) {
            std::map<std::string, std::string> values = r.extra;
            values["ksat.eliminate_init_interval"] = "0";
            values["ksat.extract_use"] = extract;
            values["ksat.tumble_use"] = "false";
            values["ksat.debug_mode_use"] = "true";
            values["ksat.check_level"] = "2";
            auto solver = ksat_test::make_solver(values);
            ASSERT_TRUE(ksat_test::load(*solver, r.cnf));
            ASSERT_EQ(solver->ksat_solve(), 10) << r.name;
            EXPECT_TRUE(ksat_test::satisfies(*solver, r.cnf)) << r.name;
            EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
            const auto& stats = solver->stats();
            EXPECT_GE(stats.value(stat_id::eliminated), 1u) << r.name;
            if (std::string(extract) == "true") {
                EXPECT_GE(stats.value(r.kind), 1u) << r.name;
                EXPECT_GE(stats.value(stat_id::gates_extracted), stats.value(r.kind)) << r.name;
            } else {
                EXPECT_EQ(stats.value(stat_id::gates_checked), 0u) << r.name;
                EXPECT_EQ(stats.value(stat_id::gates_extracted), 0u) << r.name;
            }
        }
    }
}

}  // namespace

namespace {

// Forward subsumption in the first elimination round: a duplicated binary
// clause goes, a ternary clause containing a binary one is subsumed, and a
// large clause containing another large one is subsumed.
TEST(ForwardSubsumption, DuplicatesAndSubsumedClausesGo) {
    const ksat_test::clauses cnf = {{1, 2},         {1, 2},           {1, 2, 3},    {4, 5, 6},   {4, 5, 6, 7},
                                    {-1, -4, 8},    {-2, -5, 9},      {-3, -6, -8}, {-7, -9, 3}, {-1, -2, -3, -4}};
    for (const char* forward : {"true", "false"}) {
        auto solver = ksat_test::make_solver({{"ksat.eliminate_init_interval", "0"}, {"ksat.forward_bve_use", forward},
                                              {"ksat.debug_mode_use", "true"}, {"ksat.check_level", "1"}});
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        ASSERT_EQ(solver->ksat_solve(), 10);
        EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
        EXPECT_EQ(solver->checker()->failed, 0u);
        const auto& stats = solver->stats();
        if (std::string(forward) == "true") {
            EXPECT_GE(stats.value(stat_id::forward_subsumptions), 1u);
            EXPECT_EQ(stats.value(stat_id::duplicated), 1u);
            EXPECT_GE(stats.value(stat_id::forward_subsumed), 2u);
            EXPECT_GE(stats.value(stat_id::forward_checks), 1u);
        } else {
            EXPECT_EQ(stats.value(stat_id::forward_subsumptions), 0u);
            EXPECT_EQ(stats.value(stat_id::forward_subsumed), 0u);
        }
    }
}

}  // namespace

namespace {

// A definition whose core lies on the pivot's side only fixes the pivot:
// learned directly, through the kit's lemmas (debug mode with proof, which
// the DRAT checker then verifies), or not at all (debug mode without proof,
// where the elimination still uses the one-sided gate).
TEST(Elimination, OneSidedDefinitionImpliesThePivot) {
    // (x1 | x2), (x1 | -x2) imply x1; the clauses of -x1 then conflict.
    const ksat_test::clauses cnf = {{1, 2}, {1, -2}, {-1, 3, 4}, {-1, -3, 4}, {-1, 3, -4}, {-1, -3, -4}};
    struct row {
        const char* name;
        bool debug, proof;
    };
    const row rows[] = {{"plain", false, false}, {"debug with proof", true, true}, {"debug without proof", true, false}};
    zb::testing::service_env env({}, "velmar_ksat_definition");
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver({{"ksat.eliminate_init_interval", "0"},
                                              {"ksat.forward_bve_use", "false"},
                                              {"ksat.tumble_use", "false"},
                                              {"ksat.debug_mode_use", r.debug ? "true" : "false"},
                                              {"ksat.check_level", r.debug ? "2" : "0"},
                                              {"ksat.proof_use", r.proof ? "true" : "false"}});
        const std::string path = env.path("definition.drat");
        if (r.proof) {
            ASSERT_TRUE(solver->write_proof(path, 0)) << r.name;
        }
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        ASSERT_EQ(solver->ksat_solve(), 20) << r.name;
        solver->ksat_release_proof();
        const auto& stats = solver->stats();
        EXPECT_GE(stats.value(stat_id::definitions_checked), 1u) << r.name;
        EXPECT_GE(stats.value(stat_id::definits_extracted), 1u) << r.name;
        EXPECT_GE(stats.value(stat_id::definition_units), 1u) << r.name;
        if (r.debug) {
            EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
        }
        if (r.proof) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<zb::testing::sat::drat_step> lines;
            ASSERT_TRUE(zb::testing::sat::parse_drat_binary(bytes, lines)) << r.name;
            zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
            EXPECT_TRUE(checker.check(lines)) << r.name << " line " << checker.failed_step;
        }
    }
}

// The kit works within its ticks: x1 = x2 ^ x3 needs a decision in the
// kit, so without ticks no definition is reported; any number of core
// rounds with ticks finds it; switched off, no definition is searched.
TEST(Elimination, DefinitionsNeedTheirTicks) {
    const ksat_test::clauses cnf = {{-1, 2, 3}, {-1, -2, -3}, {1, -2, 3}, {1, 2, -3}, {1, 5, 6}, {-1, 7, 8}, {5, 7}, {-5, 6, 8}};
    struct row {
        const char* use;
        const char* cores;
        const char* ticks;
        bool found;
    };
    const row rows[] = {
        {"true", "1", "1000000", true}, {"true", "3", "1000000", true}, {"true", "2", "0", false},
        {"false", "2", "1000000", false}};
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver({{"ksat.eliminate_init_interval", "0"},
                                              {"ksat.tumble_use", "false"},
                                              {"ksat.definitions_use", r.use},
                                              {"ksat.definition_cores", r.cores},
                                              {"ksat.definition_ticks", r.ticks}});
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        ASSERT_EQ(solver->ksat_solve(), 10);
        EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
        const auto& stats = solver->stats();
        EXPECT_EQ(stats.value(stat_id::definitions_checked) > 0, std::string(r.use) == "true") << r.cores;
        EXPECT_EQ(stats.value(stat_id::definits_extracted) > 0, r.found) << r.cores << " " << r.ticks;
    }
}

// Resolvent generation under its limits: unit resolvents are learned at
// once; a clause longer than the clause limit, or more occurrences than the
// occurrence limit, keeps every variable that occurs in both polarities.
TEST(Elimination, ResolventGenerationLimits) {
    // Every variable in both polarities, all clauses ternary.
    const ksat_test::clauses ternary = {{1, 2, 3}, {-1, -2, 3}, {1, -2, -3}, {-1, 2, -3}, {2, 3, 4}, {-2, -3, -4}, {4, 1, -2}, {-4, -1, 2}};
    struct row {
        const char* name;
        ksat_test::clauses cnf;
        std::map<std::string, std::string> values;
        stat_id counter;
        bool acts;
    };
    const row rows[] = {
        {"unit resolvent", {{1, 2}, {-1, 2}, {2, 3, 4}, {-2, -3, 4}, {-4, 3, 5}}, {}, stat_id::eliminate_units, true},
        {"clause limit", ternary, {{"ksat.eliminate_clause_limit", "2"}}, stat_id::eliminate_attempted, false},
        {"occurrence limit", ternary, {{"ksat.eliminate_occur_limit", "3"}}, stat_id::eliminate_attempted, false},
        {"within the limits", ternary, {{"ksat.eliminate_bound", "16"}}, stat_id::eliminated, true},
    };
    for (const row& r : rows) {
        std::map<std::string, std::string> values = r.values;
        values["ksat.eliminate_init_interval"] = "0";
        values["ksat.forward_bve_use"] = "false";
        values["ksat.debug_mode_use"] = "true";
        values["ksat.check_level"] = "2";
        auto solver = ksat_test::make_solver(values);
        ASSERT_TRUE(ksat_test::load(*solver, r.cnf));
        ASSERT_EQ(solver->ksat_solve(), ksat_test::brute_force(r.cnf)) << r.name;
        EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
        const auto& stats = solver->stats();
        EXPECT_GE(stats.value(stat_id::eliminations), 1u) << r.name;
        EXPECT_EQ(stats.value(r.counter) > 0, r.acts) << r.name;
        if (!r.acts) {
            EXPECT_EQ(stats.value(stat_id::eliminated), 0u) << r.name;
        }
    }
}

// Forward strengthening: (x1 x2 x3) strengthens (x1 x2 -x3 x4) in place
// and the binary (x5 x6) turns (x5 -x6 x7) into the binary (x5 x7); every
// shorter clause reaches the checker first.
TEST(ForwardSubsumption, StrengtheningRemovesTheResolvedLiteral) {
    const ksat_test::clauses cnf = {{1, 2, 3},  {1, 2, -3, 4}, {5, 6},        {5, -6, 7},  {-1, -5, 8},
                                    {-2, -7, -8}, {-4, 8, 6},  {-3, -4, -6}, {-8, 2, 7}};
    auto solver = ksat_test::make_solver({{"ksat.eliminate_init_interval", "0"}, {"ksat.eliminate_rounds", "1"},
                                          {"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    ASSERT_EQ(solver->ksat_solve(), 10);
    EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
    EXPECT_EQ(solver->checker()->failed, 0u);
    const auto& stats = solver->stats();
    EXPECT_GE(stats.value(stat_id::forward_strengthened), 2u);
    EXPECT_GE(stats.value(stat_id::strengthened), stats.value(stat_id::forward_strengthened));
}

}  // namespace
