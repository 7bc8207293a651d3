// Vivification of learned clauses on small formulas where each outcome is
// forced (shortened in place, replaced by a binary clause or a unit, deleted
// as implied), the order of candidates, and the warm-up before local search.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

struct vivify_access {
    ksat_solver& s;
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    int ext(lit_t lit) const { return s.external_literal(lit); }
    // The large clause with exactly these external literals.
    ref_t find(std::vector<int> elits) const {
        std::sort(elits.begin(), elits.end());
        for (ref_t r = 0; r < s.m_arena.size(); r = static_cast<ref_t>(r + s.clause_storage_words(r))) {
            if (literals(r) == elits) return r;
        }
        return INVALID_REF;
    }
    // References of the large clauses in arena order.
    std::vector<ref_t> all() const {
        std::vector<ref_t> out;
        for (ref_t r = 0; r < s.m_arena.size(); r = static_cast<ref_t>(r + s.clause_storage_words(r))) out.push_back(r);
        return out;
    }
    std::vector<int> literals(ref_t r) const {
        std::vector<int> out;
        for (std::uint32_t i = 0; i < s.csize(r); ++i) out.push_back(ext(s.clit(r, i)));
        std::sort(out.begin(), out.end());
        return out;
    }
    bool garbage(ref_t r) const { return (s.hdr(r) & clause_header::garbage) != 0; }
    bool prioritized(ref_t r) const { return (s.hdr(r) & clause_header::vivify) != 0; }
    void set_prioritized(ref_t r) { s.hdr(r) |= clause_header::vivify; }
    // Turns an input clause into a learned one with `glue`.
    void make_learned(ref_t r, std::uint32_t glue) {
        s.hdr(r) |= clause_header::redundant;
        s.set_glue(r, glue);
        s.m_stats.dec(stat_id::clauses_irredundant);
        s.m_stats.inc(stat_id::clauses_redundant);
    }
    void vivify() {
        s.m_limits.probing = true;
        s.ksat_vivify();
        s.m_limits.probing = false;
    }
    std::vector<ref_t> sorted(std::vector<ref_t> schedule, const std::vector<std::uint32_t>& counts) {
        s.sort_vivification_candidates(schedule, counts);
        return schedule;
    }
    std::uint32_t vars() const { return s.m_vars; }
    std::uint32_t level() const { return s.level(); }
    void warmup() { s.ksat_warmup(); }
    std::int8_t saved(std::uint32_t idx) const { return s.m_saved[idx]; }
    bool active(std::uint32_t idx) const { return (s.m_flags[idx] & var_flag::active) != 0; }
    void clear_saved() { std::fill(s.m_saved.begin(), s.m_saved.end(), std::int8_t{0}); }
    std::uint32_t unassigned() const { return s.m_unassigned; }
};

}  // namespace kis

namespace {

using kis::stat_id;
using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

switches checked(const switches& extra = {}) {
    switches s = {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}, {"ksat.search_time_limit", "60"}};
    for (const auto& [k, v] : extra) s[k] = v;
    return s;
}

// Learned clauses of both tiers, each with one forced outcome, and an
// irredundant clause of the same shape as the one replaced by a binary.
const clauses c_outcomes = {
    // (1 2 3 4 5): 3 implies every other literal, so deciding any of them
    // finds 3 false; the clause keeps the four decided literals.
    {1, 2, 3, 4, 5}, {-3, 1}, {-3, 2}, {-3, 4}, {-3, 5}, {1, 2, 4, 5, 6},
    // (7 8 9 10): deciding -8 finds 9 and 10 false, then -7 is decided.
    {7, 8, 9, 10}, {-9, 8}, {-10, 8}, {-9, 7}, {-10, 7}, {7, 8, 11},
    // (12 13 14 15): two decisions among 12..14 make the third true.
    {12, 13, 14, 15}, {12, 13, 14},
    // (16 17 18): -16 alone conflicts, so 16 is a unit.
    {16, 17, 18}, {16, 19}, {16, -19},
    // Irredundant twin of (7 8 9 10): never a candidate.
    {20, 21, 22, 23}, {-22, 21}, {-23, 21}, {-22, 20}, {-23, 20}, {20, 21, 24},
    // Root-false literals, dropped when scheduling: (25 26 27 28) becomes a
    // binary clause, (29 .. 33) loses 33 in place.
    {25, 26, 27, 28}, {29, 30, 31, 32, 33}, {-27}, {-28}, {-33},
};

TEST(KsatVivify, EachOutcomeOnATinyFormulaWithItsCounters) {
    zb::testing::service_env env({}, "velmar_ksat_vivify");
    auto solver = ksat_test::make_solver(checked({{"ksat.log_level", "1"}}));
    ASSERT_TRUE(ksat_test::load(*solver, c_outcomes));
    kis::vivify_access a{*solver};
    const kis::ref_t shorten = a.find({1, 2, 3, 4, 5}), binary = a.find({7, 8, 9, 10}),
                     implied = a.find({12, 13, 14, 15}), unit = a.find({16, 17, 18}),
                     irredundant = a.find({20, 21, 22, 23}), root_binary = a.find({25, 26, 27, 28}),
                     root_shrunk = a.find({29, 30, 31, 32, 33});
    for (kis::ref_t r : {shorten, binary, implied, unit, irredundant, root_binary, root_shrunk}) {
        ASSERT_NE(r, kis::INVALID_REF);
    }
    a.make_learned(shorten, 4);
    a.make_learned(binary, 5);
    a.make_learned(implied, 3);
    a.make_learned(unit, 2);  // tier 1: tried in the second round
    a.make_learned(root_binary, 3);
    a.make_learned(root_shrunk, 3);

    a.vivify();
    const auto& st = solver->stats();
    EXPECT_EQ(st.value(stat_id::vivifications), 1u);
    // The clause made binary at scheduling is not tried; the one shortened
    // at scheduling is tried without result.
    EXPECT_EQ(st.value(stat_id::vivify_checks), 5u);
    EXPECT_EQ(st.value(stat_id::vivified), 4u);
    EXPECT_EQ(st.value(stat_id::vivify_strengthened), 3u);
    EXPECT_EQ(st.value(stat_id::strengthened), 3u);
    EXPECT_EQ(st.value(stat_id::vivify_implied), 1u);
    EXPECT_EQ(st.value(stat_id::vivify_units), 1u);
    EXPECT_EQ(st.value(stat_id::vivify_subsumed), 0u);
    EXPECT_GE(st.value(stat_id::vivify_probes), 4u);
    EXPECT_GT(st.value(stat_id::probing_ticks), 0u);

    // Shortened in place: the same reference without the false literal.
    EXPECT_FALSE(a.garbage(shorten));
    EXPECT_EQ(a.literals(shorten), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_TRUE(a.garbage(binary));
    EXPECT_TRUE(a.garbage(implied));
    EXPECT_TRUE(a.garbage(unit));
    EXPECT_EQ(solver->get_ksat_value(16), 16);
    EXPECT_FALSE(a.garbage(irredundant));
    EXPECT_EQ(a.literals(irredundant), (std::vector<int>{20, 21, 22, 23}));
    EXPECT_TRUE(a.garbage(root_binary));
    EXPECT_FALSE(a.garbage(root_shrunk));
    EXPECT_EQ(a.literals(root_shrunk), (std::vector<int>{29, 30, 31, 32}));
    // The clause tried is no longer prioritized; the round ends at the root.
    EXPECT_FALSE(a.prioritized(shorten));
    EXPECT_EQ(a.level(), 0u);

    EXPECT_TRUE(env.logged("phase [vivify-redundant-tier2_1] : prioritizing all 5 scheduled clauses"));
    EXPECT_TRUE(env.logged("phase [vivify-redundant-tier2_1] : scheduled 5 clauses 83% of 6"));
    EXPECT_TRUE(env.logged("phase [vivify-redundant-tier2_1] : vivified 3 clauses 75% out of 4 tried"));
    EXPECT_TRUE(env.logged("phase [vivify-redundant-tier1_1] : all scheduled clauses tried"));

    // Every replacement was checked before the old clause left, and the
    // shortened formula still has exactly the models of the original one.
    ASSERT_NE(solver->checker(), nullptr);
    EXPECT_EQ(solver->checker()->failed, 0u);
    EXPECT_EQ(solver->ksat_solve(), 10);
    EXPECT_TRUE(ksat_test::satisfies(*solver, c_outcomes));
}

TEST(KsatVivify, NothingHappensWithoutLearnedClausesOrWhenSwitchedOff) {
    struct row {
        const char* name;
        switches values;
        bool learned;
    };
    const row rows[] = {
        {"no learned clause", {}, false},
        {"switched off", {{"ksat.vivify_use", "false"}}, true},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(checked(r.values));
        ASSERT_TRUE(ksat_test::load(*solver, c_outcomes)) << r.name;
        kis::vivify_access a{*solver};
        const kis::ref_t shorten = a.find({1, 2, 3, 4, 5});
        if (r.learned) a.make_learned(shorten, 4);
        a.vivify();
        EXPECT_EQ(solver->stats().value(stat_id::vivifications), 0u) << r.name;
        EXPECT_EQ(a.literals(shorten).size(), 5u) << r.name;
    }
}

TEST(KsatVivify, ClausesLeftByTheBudgetStayPrioritizedForTheNextRound) {
    zb::testing::service_env env({}, "velmar_ksat_vivify_budget");
    // 40 learned clauses over disjoint variables: each is tried with five
    // decisions and stays as it is, so the tick budget ends the round.
    clauses cnf;
    for (int c = 0; c < 40; ++c) {
        std::vector<int> clause;
        for (int i = 1; i <= 5; ++i) clause.push_back(5 * c + i);
        cnf.push_back(clause);
    }
    auto solver = ksat_test::make_solver(checked({{"ksat.log_level", "1"}, {"ksat.vivify_effort", "0"}}));
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::vivify_access a{*solver};
    const std::vector<kis::ref_t> refs = a.all();
    ASSERT_EQ(refs.size(), cnf.size());
    for (kis::ref_t r : refs) a.make_learned(r, 3);
    a.vivify();
    const std::uint64_t tried = solver->stats().value(stat_id::vivify_checks);
    EXPECT_GT(tried, 0u);
    EXPECT_LT(tried, refs.size());
    EXPECT_EQ(solver->stats().value(stat_id::vivified), 0u);
    EXPECT_TRUE(env.logged("phase [vivify-redundant-tier2_1] : prioritizing all 40 scheduled clauses"));
    const std::size_t left = refs.size() - tried;
    EXPECT_TRUE(env.logged(zb::ssb("phase [vivify-redundant-tier2_1] : %zu clauses remain %.0f%% out of 40 scheduled",
                                   left, 100.0 * static_cast<double>(left) / 40.0)
                               .c_str()));
    EXPECT_TRUE(
        env.logged(zb::ssb("phase [vivify-redundant-tier2_1] : keeping %zu clauses prioritized 100%%", left).c_str()));
    std::size_t marked = 0;
    for (kis::ref_t r : refs) marked += a.prioritized(r) ? 1u : 0u;
    EXPECT_EQ(marked, left);
    // The next round schedules the untried clauses behind the others, so
    // they are tried first.
    a.vivify();
    EXPECT_TRUE(env.logged(zb::ssb("phase [vivify-redundant-tier2_2] : prioritized %zu clauses %.0f%%", left,
                                   100.0 * static_cast<double>(left) / 40.0)
                               .c_str()));
    const std::uint64_t tried2 = solver->stats().value(stat_id::vivify_checks) - tried;
    EXPECT_GT(tried2, 0u);
    std::size_t still = 0;
    for (kis::ref_t r : refs) still += a.prioritized(r) ? 1u : 0u;
    EXPECT_EQ(still, left > tried2 ? left - tried2 : 0u);
}

TEST(KsatVivify, CandidatesArePrioritizedThenOrderedByLiteralCounts) {
    auto solver = ksat_test::make_solver(checked());
    // Sorted by the counts below, every clause starts with 1 2.
    const clauses cnf = {{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3}, {1, 2, 4}, {1, 2, 5}};
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::vivify_access a{*solver};
    const std::vector<kis::ref_t> refs = a.all();
    ASSERT_EQ(refs.size(), 5u);
    std::vector<std::uint32_t> counts(2 * static_cast<std::size_t>(a.vars()), 0);
    const std::uint32_t occurrences[] = {10, 9, 7, 6, 8};  // of the literals 1..5
    for (int v = 1; v <= 5; ++v) counts[a.lit(v)] = occurrences[v - 1];
    // Best last: (1 2 5) first by its third literal, then the longer
    // (1 2 3 4) before its prefix (1 2 3), and of the two (1 2 3) the later
    // one first; (1 2 4) comes last.
    const std::vector<kis::ref_t> expected = {refs[3], refs[0], refs[2], refs[1], refs[4]};
    EXPECT_EQ(a.sorted(refs, counts), expected);
    // A prioritized clause goes before every other.
    a.set_prioritized(refs[3]);
    const std::vector<kis::ref_t> prioritized = {refs[0], refs[2], refs[1], refs[4], refs[3]};
    EXPECT_EQ(a.sorted(refs, counts), prioritized);
}

TEST(KsatWarmup, AssignsEveryActiveVariableDespiteConflictsAndReturnsToTheRoot) {
    // Deciding 1 (positive initial phase) falsifies (-2 | -3) through 2 and 3.
    const clauses cnf = {{-1, 2}, {-1, 3}, {-2, -3, 4}, {-2, -3}, {4, 5, 6}, {-5, -6, 7}, {8, 9}};
    auto solver = ksat_test::make_solver(checked());
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::vivify_access a{*solver};
    a.clear_saved();
    const std::uint32_t before = a.unassigned();
    a.warmup();
    EXPECT_EQ(solver->stats().value(stat_id::warmups), 1u);
    EXPECT_GT(solver->stats().value(stat_id::decisions), 0u);
    EXPECT_EQ(a.level(), 0u);
    EXPECT_EQ(a.unassigned(), before);
    for (std::uint32_t v = 0; v < a.vars(); ++v) {
        if (!a.active(v)) continue;
        EXPECT_NE(a.saved(v), 0) << v;
    }
    EXPECT_EQ(solver->ksat_solve(), ksat_test::brute_force(cnf));
    EXPECT_EQ(solver->checker()->failed, 0u);
}

TEST(KsatWarmup, RunsBeforeEveryWalkWhenSwitchedOn) {
    // Near the threshold, so that the search reaches its walking rephases.
    std::mt19937 rng(11);
    const clauses cnf = ksat_test::random_3cnf(rng, 120, 511);
    for (const bool on : {true, false}) {
        auto solver = ksat_test::make_solver(checked({{"ksat.warm_up_use", on ? "true" : "false"},
                                                      {"ksat.stable_mode", "2"},
                                                      {"ksat.rephase_init_interval", "5"},
                                                      {"ksat.rephase_interval", "5"}}));
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        solver->ksat_solve();
        const auto& st = solver->stats();
        EXPECT_GT(st.value(stat_id::walks), 0u) << on;
        EXPECT_EQ(st.value(stat_id::warmups), on ? st.value(stat_id::walks) : 0u) << on;
        EXPECT_EQ(solver->checker()->failed, 0u) << on;
    }
}

}  // namespace
