// SAT sweeping: tiny formulas on which it must find a backbone literal or
// merge the equal outputs of duplicated sub-circuits (with its counters, a
// witness extended through the extension stack, and a checked proof when it
// refutes); the schedule and limits of a round; and the rewriting of the
// clauses connected to a substituted literal.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/testing/service_env.h"
#include "solvers/ksat/core/sweep.h"
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"

namespace kis {

struct sweep_access {
    ksat_solver& s;
    void init(sweeper_t& sweeper) { s.init_sweeper(sweeper); }
    std::uint32_t release(sweeper_t& sweeper) { return s.release_sweeper(sweeper); }
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    std::uint8_t flags(std::uint32_t var) const { return s.m_flags[var]; }
    void clear_mark(std::uint32_t var) { s.m_flags[var] &= static_cast<std::uint8_t>(~var_flag::sweep); }
    const std::vector<std::uint32_t>& saved_schedule() const { return s.m_sweep_schedule; }
    std::uint64_t occurrences(std::uint32_t var) const { return s.occurrences_variables(var); }
    std::int8_t value(lit_t lit) const { return s.val(lit); }
    // The watches of `lit` in dense mode: binary partners, and the
    // literals of each connected large clause.
    std::vector<lit_t> binaries(lit_t lit) const {
        std::vector<lit_t> out;
        const watch_block& b = s.m_watches[lit];
        for (std::uint64_t i = 0; i < b.size; ++i) {
            const watch_unit& w = s.m_watch_store.stack_data[b.begin + i];
            if (w.binary()) out.push_back(w.value());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<ref_t> large(lit_t lit) const {
        std::vector<ref_t> out;
        const watch_block& b = s.m_watches[lit];
        for (std::uint64_t i = 0; i < b.size; ++i) {
            const watch_unit& w = s.m_watch_store.stack_data[b.begin + i];
            if (!w.binary()) out.push_back(w.value());
        }
        return out;
    }
    std::vector<lit_t> clause(ref_t ref) const {
        std::vector<lit_t> out;
        s.clause_lits(ref, out);
        return out;
    }
    std::uint8_t header(ref_t ref) const { return s.hdr(ref); }
};

}  // namespace kis

namespace {

using kis::stat_id;
using ksat_test::clauses;
using switches = std::map<std::string, std::string>;

using zb::testing::read_bytes;

// A probing round at the first step of the search, with sweeping alone
// among the techniques that could prove the same facts, and a tick budget
// large enough for every variable.
switches sweeping_now(const switches& extra = {}) {
    switches s = {{"ksat.debug_mode_use", "true"},   {"ksat.check_level", "2"},       {"ksat.proof_use", "true"},
                  {"ksat.probe_init_interval", "0"}, {"ksat.probe_interval", "2"},    {"ksat.search_time_limit", "60"},
                  {"ksat.backbone", "0"},            {"ksat.substitute_use", "false"}, {"ksat.vivify_use", "false"},
                  {"ksat.sweep_effort", "10000"}};
    for (const auto& [k, v] : extra) s[k] = v;
    return s;
}

// Tseytin clauses of o = a ^ b and of o = a & b.
void xor_gate(clauses& cnf, int o, int a, int b) {
    cnf.push_back({-o, a, b});
    cnf.push_back({-o, -a, -b});
    cnf.push_back({o, -a, b});
    cnf.push_back({o, a, -b});
}

void and_gate(clauses& cnf, int o, int a, int b) {
    cnf.push_back({-o, a});
    cnf.push_back({-o, b});
    cnf.push_back({o, -a, -b});
}

// Two copies of a small circuit over the inputs 1..3 (outputs 6 and 9),
// followed by `tail`.
clauses duplicated_circuit(bool with_and, const clauses& tail) {
    clauses cnf;
    auto gate = [&](int o, int a, int b) { with_and ? and_gate(cnf, o, a, b) : xor_gate(cnf, o, a, b); };
    gate(4, 1, 2);
    gate(6, 4, 3);
    gate(7, 1, 2);
    gate(9, 7, 3);
    for (const auto& c : tail) cnf.push_back(c);
    return cnf;
}

TEST(KsatSweeping, ActsOnTinyFormulas) {
    zb::testing::service_env env({}, "velmar_ksat_sweeping");
    struct expectation {
        stat_id counter;
        std::uint64_t at_least;
    };
    struct row {
        const char* name;
        switches values;
        clauses cnf;
        std::uint8_t result;
        std::vector<expectation> counters;
    };
    // 1 is implied by four ternary clauses over 2 and 3: no binary clause shows it.
    const clauses backbone = {{1, 2, 3}, {1, 2, -3}, {1, -2, 3}, {1, -2, -3}, {-1, 4, 5}, {-4, -5, 2}, {4, -5, -2}};
    const row rows[] = {
        {"backbone literal", {}, backbone, 10, {{stat_id::sweep_units, 1}, {stat_id::sweep_variables, 1}}},
        {"equal outputs of duplicated XOR circuits",
         {},
         duplicated_circuit(false, {{6, 9, 10}, {-6, -10, 2}}),
         10,
         {{stat_id::sweep_equivalences, 1}, {stat_id::sweep_unsat, 2}}},
        // An AND output's clauses do not all hold both inputs: the
        // environment needs a second level.
        {"equal outputs of duplicated AND circuits, substituted afterwards",
         {{"ksat.substitute_use", "true"}, {"ksat.sweep_depth", "2"}},
         duplicated_circuit(true, {{6, 9, 10}, {-6, -10, 2}}),
         10,
         {{stat_id::sweep_equivalences, 1}, {stat_id::substituted, 1}}},
        {"equal outputs without flipping rounds",
         {{"ksat.sweep_flip_rounds", "0"}},
         duplicated_circuit(false, {{6, 9, 10}, {-6, -10, 2}}),
         10,
         {{stat_id::sweep_equivalences, 1}}},
        {"miter of duplicated circuits", {}, duplicated_circuit(false, {{6, 9}, {-6, -9}}), 20,
         {{stat_id::sweep_equivalences, 1}}},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(sweeping_now(r.values));
        const std::string path = env.path("proof.drat");
        ASSERT_TRUE(solver->write_proof(path, 0)) << r.name;
        ASSERT_TRUE(ksat_test::load(*solver, r.cnf)) << r.name;
        const std::uint8_t result = solver->ksat_solve();
        solver->ksat_release_proof();
        EXPECT_EQ(result, r.result) << r.name;
        EXPECT_EQ(ksat_test::brute_force(r.cnf), r.result) << r.name;
        const auto& stats = solver->stats();
        EXPECT_GE(stats.value(stat_id::sweep), 1u) << r.name;
        for (const expectation& e : r.counters) {
            EXPECT_GE(stats.value(e.counter), e.at_least) << r.name << " counter " << static_cast<int>(e.counter);
        }
        EXPECT_EQ(stats.value(stat_id::sweep_solved), stats.value(stat_id::sweep_sat) + stats.value(stat_id::sweep_unsat) +
                                                           stats.value(stat_id::kit_unknown))
            << r.name;
        ASSERT_NE(solver->checker(), nullptr);
        EXPECT_EQ(solver->checker()->failed, 0u) << r.name;
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, r.cnf)) << r.name;
            continue;
        }
        EXPECT_EQ(stats.value(stat_id::conflicts), 0u) << r.name;  // refuted by the first round
        std::vector<zb::testing::sat::drat_step> lines;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(read_bytes(path), lines)) << r.name;
        zb::testing::sat::drat_checker checker(r.cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(lines)) << r.name << " line " << checker.failed_step;
    }

    // Switched off, or without probing, sweeping changes nothing.
    for (const switches& off : {switches{{"ksat.sweep_use", "false"}}, switches{{"ksat.probing_use", "false"}}}) {
        auto solver = ksat_test::make_solver(sweeping_now(off));
        ASSERT_TRUE(ksat_test::load(*solver, backbone));
        EXPECT_EQ(solver->ksat_solve(), 10);
        EXPECT_EQ(solver->stats().value(stat_id::sweep), 0u);
        EXPECT_EQ(solver->stats().value(stat_id::sweep_units), 0u);
        EXPECT_EQ(solver->stats().value(stat_id::kit_solved), 0u);
    }
}

TEST(KsatSweeping, LimitsGrowWithCompletedCycles) {
    struct row {
        switches values;
        std::uint64_t completed;
        std::uint32_t vars, depth, clauses;
    };
    const switches small = {{"ksat.sweep_vars", "3"}, {"ksat.sweep_clauses", "5"}, {"ksat.sweep_max_vars", "1000"},
                            {"ksat.sweep_max_clauses", "1000000"}, {"ksat.sweep_max_depth", "4"}};
    const row rows[] = {
        {{}, 0, 128, 1, 1024},      {{}, 1, 128, 2, 2048},      {{}, 2, 128, 2, 4096},
        {{}, 40, 128, 2, 4096},     {small, 0, 3, 1, 5},        {small, 2, 12, 3, 20},
        {small, 32, 1000, 4, 1000000}, {small, 33, 1000, 4, 1000000},
    };
    for (const row& r : rows) {
        auto solver = ksat_test::make_solver(r.values);
        ASSERT_TRUE(ksat_test::load(*solver, {{1, 2, 3}, {-1, 2}}));
        solver->stats().set_value(stat_id::sweep_completed, r.completed);
        kis::sweep_access access{*solver};
        kis::sweeper_t sweeper;
        access.init(sweeper);
        EXPECT_EQ(sweeper.limit_vars, r.vars) << r.completed;
        EXPECT_EQ(sweeper.limit_depth, r.depth) << r.completed;
        EXPECT_EQ(sweeper.limit_clauses, r.clauses) << r.completed;
        EXPECT_GT(sweeper.limit_ticks, solver->stats().value(stat_id::kit_ticks));
        access.release(sweeper);
        EXPECT_EQ(sweeper.solver, nullptr);
    }
}

// Variables 1..6 with 1, 2, 3, 3, 4 and 5 occurrences; with at most four
// clauses per variable, 6 is never scheduled.
TEST(KsatSweeping, ScheduleCarriesUnsweptVariablesToTheNextRound) {
    const clauses cnf = {{1, 3, 6}, {2, 4, -6}, {-2, 5, 6}, {3, -4, 5}, {-3, 5, 6}, {4, -5, -6}};
    auto solver = ksat_test::make_solver({{"ksat.sweep_clauses", "4"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::sweep_access access{*solver};
    auto order = [](const kis::sweeper_t& s) {
        std::vector<std::uint32_t> out;  // in sweeping order: from last
        for (std::uint32_t v = s.last; v != kis::INVALID_LIT; v = s.prev[v]) out.push_back(v);
        return out;
    };
    std::vector<std::uint32_t> var(7);
    for (int e = 1; e <= 6; ++e) var[static_cast<std::size_t>(e)] = kis::lit_idx(access.lit(e));

    kis::sweeper_t first;
    access.init(first);
    ASSERT_EQ(access.occurrences(var[3]), 3u);
    ASSERT_EQ(access.occurrences(var[5]), 4u);
    ASSERT_EQ(access.occurrences(var[6]), 5u);
    EXPECT_EQ(first.schedule_sweeping(), 5u);
    // Fewest occurrences first, ties by increasing variable; exactly the
    // clause limit still counts.
    const std::vector<std::uint32_t> expected = {var[1], var[2], var[3], var[4], var[5]};
    EXPECT_EQ(order(first), expected);
    for (int e = 1; e <= 5; ++e) EXPECT_NE(access.flags(var[static_cast<std::size_t>(e)]) & kis::var_flag::sweep, 0);
    EXPECT_EQ(access.flags(var[6]) & kis::var_flag::sweep, 0);
    // The round stops after two variables.
    for (int swept = 0; swept < 2; ++swept) {
        const std::uint32_t v = first.last;
        first.dequeue_variable(v);
        access.clear_mark(v);
    }
    first.unschedule_sweeping(2, 5);
    EXPECT_EQ(access.saved_schedule(), (std::vector<std::uint32_t>{var[5], var[4], var[3]}));
    EXPECT_EQ(solver->stats().value(stat_id::sweep_completed), 0u);
    access.release(first);

    // The next round continues where the first one stopped, then takes the
    // swept variables again as fresh candidates.
    kis::sweeper_t second;
    access.init(second);
    EXPECT_EQ(second.schedule_sweeping(), 5u);
    EXPECT_EQ(order(second), (std::vector<std::uint32_t>{var[3], var[4], var[5], var[1], var[2]}));
    EXPECT_TRUE(access.saved_schedule().empty());
    // A cycle is still running: the fresh ones get no mark.
    EXPECT_EQ(access.flags(var[1]) & kis::var_flag::sweep, 0);
    EXPECT_EQ(second.incomplete_variables(), 3u);
    while (second.last != kis::INVALID_LIT) {
        const std::uint32_t v = second.last;
        second.dequeue_variable(v);
        access.clear_mark(v);
    }
    second.unschedule_sweeping(5, 5);
    EXPECT_EQ(solver->stats().value(stat_id::sweep_completed), 1u);
    access.release(second);
}

// Occurrence counts spread over two bytes keep their order; the partners
// (one occurrence each) come first.
TEST(KsatSweeping, FreshCandidatesAreSweptInIncreasingOccurrenceOrder) {
    const int counts[] = {300, 2, 256, 513, 3};
    clauses cnf;
    int partner = 6;
    for (int hub = 1; hub <= 5; ++hub) {
        for (int k = 0; k < counts[hub - 1]; ++k) cnf.push_back({hub, partner++});
    }
    auto solver = ksat_test::make_solver({{"ksat.sweep_clauses", "1000"}});
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::sweep_access access{*solver};
    kis::sweeper_t sweeper;
    access.init(sweeper);
    EXPECT_EQ(sweeper.schedule_sweeping(), static_cast<std::uint32_t>(partner - 1));
    std::vector<std::uint32_t> hubs;
    for (std::uint32_t v = sweeper.last; v != kis::INVALID_LIT; v = sweeper.prev[v]) {
        if (access.occurrences(v) > 1) hubs.push_back(v);
    }
    auto var = [&](int e) { return kis::lit_idx(access.lit(e)); };
    EXPECT_EQ(hubs, (std::vector<std::uint32_t>{var(2), var(5), var(3), var(1), var(4)}));
    access.release(sweeper);
}

// The clauses of s rewritten in terms of r (dense mode, root level), with
// the equivalence binaries in place as sweeping leaves them.
TEST(KsatSweeping, ConnectedClausesAreRewrittenWithTheRepresentative) {
    auto solver = ksat_test::make_solver({{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}});
    // s = 2, r = 1.
    const clauses cnf = {{2, -1},          {-2, 1},    {2, 3},  {2, 1, 4, 5}, {2, 1, 4},
                         {2, 3, 4, 5, 6}, {2, -1, 8}, {-2, 4, 5}};
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::sweep_access access{*solver};
    auto lit = [&](int e) { return access.lit(e); };
    auto sorted = [](std::vector<kis::lit_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    kis::sweeper_t sweeper;
    access.init(sweeper);
    const kis::lit_t s = lit(2), r = lit(1);
    sweeper.reprs[s] = r;
    sweeper.reprs[kis::lit_not(s)] = kis::lit_not(r);
    const std::vector<kis::ref_t> before = access.large(s);
    ASSERT_EQ(before.size(), 4u);
    sweeper.substitute_connected_clauses(s, r);
    // (s | -r) stays with s; (s | 3) and (s | r | 4) become binary clauses of r.
    EXPECT_EQ(access.binaries(s), (std::vector<kis::lit_t>{kis::lit_not(r)}));
    EXPECT_EQ(access.binaries(r), sorted({kis::lit_not(s), lit(3), lit(4)}));
    EXPECT_EQ(access.binaries(lit(3)), (std::vector<kis::lit_t>{r}));
    EXPECT_EQ(access.binaries(lit(4)), (std::vector<kis::lit_t>{r}));
    // Shrunken in place, turned binary, rewritten at the same size, tautology.
    EXPECT_EQ(access.clause(before[0]), (std::vector<kis::lit_t>{r, lit(4), lit(5)}));
    EXPECT_NE(access.header(before[0]) & kis::clause_header::shrunken, 0);
    EXPECT_NE(access.header(before[1]) & kis::clause_header::garbage, 0);
    EXPECT_EQ(access.clause(before[2]), (std::vector<kis::lit_t>{r, lit(3), lit(4), lit(5), lit(6)}));
    EXPECT_EQ(access.header(before[2]) & kis::clause_header::shrunken, 0);
    EXPECT_NE(access.header(before[3]) & kis::clause_header::garbage, 0);
    // s keeps only the tautology's watch; r gains the clause it did not hold.
    EXPECT_EQ(access.large(s), (std::vector<kis::ref_t>{before[3]}));
    const std::vector<kis::ref_t> at_r = access.large(r);
    EXPECT_EQ(std::count(at_r.begin(), at_r.end(), before[0]), 1);
    EXPECT_EQ(std::count(at_r.begin(), at_r.end(), before[2]), 1);
    EXPECT_EQ(solver->stats().value(stat_id::sweep_units), 0u);

    // The negated pair: (-s | r) is a tautology and stays, (-s | 4 | 5) moves.
    const std::vector<kis::ref_t> negative = access.large(kis::lit_not(s));
    ASSERT_EQ(negative.size(), 1u);
    sweeper.substitute_connected_clauses(kis::lit_not(s), kis::lit_not(r));
    EXPECT_EQ(access.binaries(kis::lit_not(s)), (std::vector<kis::lit_t>{r}));
    EXPECT_TRUE(access.large(kis::lit_not(s)).empty());
    EXPECT_EQ(access.clause(negative[0]), (std::vector<kis::lit_t>{kis::lit_not(r), lit(4), lit(5)}));
    access.release(sweeper);
    ASSERT_NE(solver->checker(), nullptr);
    EXPECT_EQ(solver->checker()->failed, 0u);
}

TEST(KsatSweeping, BinaryWithTheRepresentativeMakesAUnit) {
    auto solver = ksat_test::make_solver({{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}});
    // 1 = 2 by (-1 | 2), (1 | -2); then (1 | 2) forces both.
    const clauses cnf = {{-1, 2}, {1, -2}, {1, 2}, {1, 3, 4}};
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    kis::sweep_access access{*solver};
    kis::sweeper_t sweeper;
    access.init(sweeper);
    const kis::lit_t r = access.lit(1), s = access.lit(2);
    sweeper.reprs[s] = r;
    sweeper.reprs[kis::lit_not(s)] = kis::lit_not(r);
    sweeper.substitute_connected_clauses(s, r);
    EXPECT_GT(access.value(s), 0);
    EXPECT_EQ(solver->stats().value(stat_id::sweep_units), 1u);
    const std::vector<kis::lit_t> unchanged = access.binaries(kis::lit_not(s));
    sweeper.substitute_connected_clauses(kis::lit_not(s), kis::lit_not(r));
    EXPECT_EQ(access.binaries(kis::lit_not(s)), unchanged);
    access.release(sweeper);
    EXPECT_EQ(solver->checker()->failed, 0u);
}

}  // namespace
