// The out-of-order trail and its backtracking, the jump-level rule of
// chronological backtracking, on-the-fly strengthening of a reason during
// conflict analysis and the analysis of a failed decision on level 1,
// driven on hand-built trails.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/testing/service_env.h"
#include "solvers/ksat/core/checker.h"
#include "core/testing/file_fixtures.h"
#include "solvers/ksat/tests/ksat_test_util.h"
#include "solvers/testing/drat_check.h"

namespace kis {

struct trail_access {
    ksat_solver& s;
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    // Decides `elit` on a new level and propagates; true on a conflict.
    bool decide(int elit) {
        const lit_t l = lit(elit);
        s.ksat_push_frame(l);
        s.ksat_assign_decision(l);
        return s.ksat_search_propagate();
    }
    std::vector<int> trail() const {
        std::vector<int> result;
        for (lit_t l : s.m_trail) result.push_back(external(l));
        return result;
    }
    int external(lit_t l) const {
        const int e = s.m_exports[lit_idx(l)];
        return (l & 1u) ? -e : e;
    }
    // The literals of the clause at `ref`, sorted.
    std::vector<int> clause(ref_t ref) const {
        std::vector<int> result;
        for (std::uint32_t i = 0; i < s.csize(ref); ++i) result.push_back(external(s.clit(ref, i)));
        std::sort(result.begin(), result.end());
        return result;
    }
    bool garbage(ref_t ref) const { return (s.hdr(ref) & clause_header::garbage) != 0; }
    std::vector<ref_t> clause_refs() const {
        std::vector<ref_t> refs;
        for (std::uint64_t ref = 0; ref < s.arena_words(); ref += s.clause_storage_words(static_cast<ref_t>(ref))) {
            refs.push_back(static_cast<ref_t>(ref));
        }
        return refs;
    }
    const assigned_t& assigned(int elit) { return s.m_assigned[lit_idx(lit(elit))]; }
    std::int8_t value(int elit) { return s.val(lit(elit)); }
    std::uint32_t propagated() const { return s.m_propagated; }
    // Adds `elits` as a learned clause with `glue`.
    ref_t add_learned(const std::vector<int>& elits, std::uint32_t glue) {
        s.m_clause.clear();
        for (int e : elits) s.m_clause.push_back(lit(e));
        const ref_t ref = s.ksat_new_redundant_clause(glue);
        s.m_clause.clear();
        return ref;
    }
    std::uint32_t glue(ref_t ref) const { return s.glue_of(ref); }
    // The redundant flag of the last watch in the list of `elit`.
    bool last_watch_redundant(int elit) {
        const watch_block& block = s.m_watches[lit(elit)];
        return block.size != 0 && s.m_watch_store.stack_data[block.begin + block.size - 1].redundant();
    }
    std::uint32_t unflushed() const { return s.m_unflushed; }
    void assign_binary(int elit, int other) { s.ksat_assign_binary(lit(elit), lit(other)); }
    void learned_unit(int elit) { s.ksat_learned_unit(lit(elit)); }
    bool propagate() { return s.ksat_search_propagate(); }
    void backtrack(std::uint32_t level) { s.ksat_backtrack_without_updating_phases(level); }
    void backtrack_propagate_and_flush() { s.ksat_backtrack_propagate_and_flush_trail(); }
    std::uint8_t analyze() { return s.ksat_analyze(); }
    std::uint32_t level() const { return s.level(); }
    bool iterating() const { return s.m_iterating; }
    bool none_analyzed() const {
        return s.m_analyzed.empty() && std::none_of(s.m_assigned.begin(), s.m_assigned.end(),
                                                    [](const assigned_t& a) { return a.analyzed; });
    }
    // The jump level the learning would take from `level` (frames without decisions).
    std::uint32_t jump_from(std::uint32_t level, std::uint32_t jump) {
        while (s.level() < level) s.ksat_push_frame(INVALID_LIT);
        const std::uint32_t result = s.determine_new_level(jump);
        s.m_frames.resize(1);
        return result;
    }
};

}  // namespace kis

namespace {

using kis::stat_id;
using kis::trail_access;

using zb::testing::read_bytes;

TEST(ksat_trail, backtracking_keeps_literals_of_lower_levels) {
    auto solver = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*solver, {{1, 2, 3, 4, 5, 6, 7}}));
    trail_access t{*solver};
    for (int d = 1; d <= 5; ++d) ASSERT_FALSE(t.decide(d));
    // 6 implied on level 2 by (6 -2) and 7, a unit, both above level 5.
    t.assign_binary(6, -2);
    t.learned_unit(7);
    EXPECT_EQ(t.assigned(6).level, 2u);
    EXPECT_EQ(t.trail(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(t.propagate());
    EXPECT_EQ(t.unflushed(), 1u);

    // Backtracking to the current level changes nothing.
    t.backtrack(5);
    EXPECT_EQ(t.trail().size(), 7u);

    t.backtrack(3);
    EXPECT_EQ(t.trail(), (std::vector<int>{1, 2, 3, 6, 7}));
    EXPECT_EQ(t.assigned(6).trail, 3u);
    EXPECT_EQ(t.assigned(7).trail, 4u);
    EXPECT_EQ(t.propagated(), 3u);  // the kept literals are propagated again
    EXPECT_EQ(t.value(4), 0);
    EXPECT_EQ(t.value(5), 0);
    EXPECT_EQ(t.value(6), 1);

    // Back at the root the unit stays; propagation there flushes the trail.
    t.backtrack_propagate_and_flush();
    EXPECT_EQ(t.level(), 0u);
    EXPECT_TRUE(t.trail().empty());
    EXPECT_EQ(t.unflushed(), 0u);
    EXPECT_EQ(t.value(7), 1);
    EXPECT_EQ(t.value(6), 0);
    EXPECT_FALSE(solver->inconsistent());
}

TEST(ksat_trail, jump_level_rule_of_chronological_backtracking) {
    struct jump_case {
        const char* use;
        const char* levels;
        std::uint32_t level, jump, expected;
        bool counted;
    };
    const jump_case cases[] = {
        {"true", "100", 150, 20, 149, true},  // 129 levels would be skipped
        {"true", "100", 150, 60, 60, false},  // 89 levels: within the bound
        {"false", "100", 150, 20, 20, false},
        {"true", "100", 1, 0, 0, false},      // a unit on level 1 goes to the root
        {"true", "0", 5, 3, 4, true},
        {"true", "0", 5, 4, 4, false},        // already one level below
    };
    for (const jump_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.use << " " << c.levels << " " << c.level << " " << c.jump);
        auto solver = ksat_test::make_solver({{"ksat.chrono_use", c.use}, {"ksat.chrono_levels", c.levels}});
        trail_access t{*solver};
        EXPECT_EQ(t.jump_from(c.level, c.jump), c.expected);
        EXPECT_EQ(solver->stats().value(stat_id::chronological), c.counted ? 1u : 0u);
    }
}

// Decisions 1, 2 and 3; deciding 3 makes the reason clause imply 4 and the
// conflict clause (-4 -2 -3) false. Its resolvent with the reason is the
// reason without 4, which replaces the reason and becomes the new conflict;
// that one has a single literal on level 3, so nothing is learned. The rest
// of the formula is an unsatisfiable core on 5 and 6, so that the search
// ends with a proof that covers the strengthening.
TEST(ksat_trail, strengthening_a_reason_on_the_fly) {
    struct otfs_case {
        const char* name;
        std::vector<int> reason;
        std::vector<int> strengthened;  // the new conflict, sorted
        std::uint64_t strengthened_count, subsumed_count;
        bool reason_kept;  // a large reason keeps its place in the arena
    };
    const otfs_case cases[] = {
        // Four literals: the reason is shortened in place; the conflict has
        // as many literals as the new clause and stays.
        {"large", {4, -3, -1, -2}, {-3, -2, -1}, 1, 0, true},
        // Three literals: a new binary clause replaces the reason and, being
        // shorter than the conflict, subsumes it on this first step.
        {"binary", {4, -3, -2}, {-3, -2}, 0, 1, false},
    };
    zb::testing::service_env env({}, "velmar_ksat_trail");
    for (const otfs_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto solver = ksat_test::make_solver(
            {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}, {"ksat.proof_use", "true"}});
        const std::string path = env.path("otfs.drat");
        ASSERT_TRUE(solver->write_proof(path, 0));
        const ksat_test::clauses cnf = {c.reason, {-4, -2, -3}, {5, 6}, {5, -6}, {-5, 6}, {-5, -6}};
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        trail_access t{*solver};
        const std::vector<kis::ref_t> refs = t.clause_refs();
        ASSERT_EQ(refs.size(), 2u);
        ASSERT_FALSE(t.decide(1));
        ASSERT_FALSE(t.decide(2));
        ASSERT_TRUE(t.decide(3));
        EXPECT_EQ(t.assigned(4).level, 3u);
        EXPECT_EQ(t.analyze(), 0);

        EXPECT_EQ(solver->stats().value(stat_id::on_fly_strengthened), c.strengthened_count);
        EXPECT_EQ(solver->stats().value(stat_id::on_fly_subsumed), c.subsumed_count);
        EXPECT_EQ(solver->stats().value(stat_id::conflicts), 2u);  // the propagated one and the new one
        EXPECT_EQ(solver->stats().value(stat_id::clauses_learned), 0u);
        EXPECT_EQ(t.garbage(refs[0]), !c.reason_kept);
        EXPECT_EQ(t.garbage(refs[1]), c.subsumed_count != 0);
        if (c.reason_kept) {
            EXPECT_EQ(t.clause(refs[0]), c.strengthened);
        }
        // Back on level 2, -3 is implied by the new clause.
        EXPECT_EQ(t.level(), 2u);
        EXPECT_EQ(t.value(3), -1);
        EXPECT_EQ(t.assigned(3).level, 2u);
        EXPECT_EQ(t.value(4), 0);

        EXPECT_EQ(solver->ksat_solve(), 20);
        solver->ksat_release_proof();
        EXPECT_EQ(solver->checker()->failed, 0u);
        std::vector<zb::testing::sat::drat_step> lines;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(read_bytes(path), lines));
        ASSERT_FALSE(lines.empty());
        std::vector<int> first = lines.front().literals;
        std::sort(first.begin(), first.end());
        EXPECT_FALSE(lines.front().deletion);
        EXPECT_EQ(first, c.strengthened);
        zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(lines)) << "line " << checker.failed_step;
    }
}

// The same trails with a learned reason: the strengthened clause keeps or
// improves its tier, and a learned clause that subsumes an original
// conflict takes the conflict's place among the irredundant clauses.
TEST(ksat_trail, strengthened_learned_reasons) {
    const std::uint64_t irredundant_core = 4;  // the core on 5 and 6
    {
        SCOPED_TRACE("binary, subsuming the original conflict");
        auto solver = ksat_test::make_solver();
        ASSERT_TRUE(ksat_test::load(*solver, {{-4, -2, -3}, {5, 6}, {5, -6}, {-5, 6}, {-5, -6}}));
        trail_access t{*solver};
        t.add_learned({4, -3, -2}, 2);
        ASSERT_FALSE(t.decide(1));
        ASSERT_FALSE(t.decide(2));
        ASSERT_TRUE(t.decide(3));
        EXPECT_EQ(t.analyze(), 0);
        EXPECT_EQ(solver->stats().value(stat_id::on_fly_subsumed), 1u);
        // The learned reason and the original conflict went, the new binary clause is irredundant.
        EXPECT_EQ(solver->stats().value(stat_id::clauses_redundant), 0u);
        EXPECT_EQ(solver->stats().value(stat_id::clauses_irredundant), irredundant_core + 1);
        EXPECT_FALSE(t.last_watch_redundant(-3));
        EXPECT_FALSE(t.last_watch_redundant(-2));
        EXPECT_EQ(t.value(3), -1);
    }
    {
        SCOPED_TRACE("large, promoted");
        auto solver = ksat_test::make_solver();
        ASSERT_TRUE(ksat_test::load(*solver, {{-4, -2, -3}, {5, 6}, {5, -6}, {-5, 6}, {-5, -6}}));
        trail_access t{*solver};
        const kis::ref_t reason = t.add_learned({4, -3, -1, -2, -7}, 5);
        for (int d : {1, 2, 7}) ASSERT_FALSE(t.decide(d));
        ASSERT_TRUE(t.decide(3));
        EXPECT_EQ(t.analyze(), 0);
        EXPECT_EQ(solver->stats().value(stat_id::on_fly_strengthened), 1u);
        EXPECT_EQ(solver->stats().value(stat_id::on_fly_subsumed), 0u);
        // Four literals left of a clause of glue 5: its glue becomes 3.
        EXPECT_EQ(t.clause(reason), (std::vector<int>{-7, -3, -2, -1}));
        EXPECT_EQ(t.glue(reason), 3u);
        EXPECT_EQ(solver->stats().value(stat_id::clauses_redundant), 1u);
        EXPECT_EQ(solver->stats().value(stat_id::clauses_irredundant), irredundant_core + 1);
        EXPECT_EQ(t.level(), 3u);
        EXPECT_EQ(t.value(3), -1);
    }
}

// Decision 1 implies 2, 3, 5 and, through (-3 -5 4), 4; with the unit 7
// the conflict clause (-4 -5 -7) is false. Every implication of 1 reaches the conflict through
// 3, and through 2 when 2 implies 3 alone: these dominators fail with the
// decision. The walk down the trail stops at the first reason that holds
// -1, so a reason (-2 -1 3) hides 2. The chronological case reaches the
// conflict on level 2: there 5 is implied on level 1 by a learned (5 -3)
// (which (-3 5 10) and (-3 5 -10) imply), above the decision 11 of level 2.
// The core on 8 and 9 lets the search end with a proof to check.
TEST(ksat_trail, conflict_on_level_one_learns_failed_literals) {
    struct failed_case {
        const char* name;
        std::vector<int> reason_of_3;
        bool chronological;
        std::vector<std::vector<int>> proof_start;  // sorted lines
        std::vector<int> false_at_root, unassigned_at_root;
        std::uint64_t analyzed;  // counted as bumped
    };
    const failed_case cases[] = {
        {"dominators", {-2, 3}, false, {{-3}, {-2}, {-1}}, {3, 2, 1}, {4, 5}, 4},
        {"large reason holding the failed literal", {-2, -1, 3}, false, {{-3}, {-1}}, {3, 1}, {2, 4, 5}, 3},
        {"found on level 2", {-2, 3}, true, {{-3, 5}, {-3}, {-2}, {-1}}, {3, 2, 1}, {4, 5, 11}, 4},
    };
    zb::testing::service_env env({}, "velmar_ksat_failed");
    for (const failed_case& c : cases) {
        SCOPED_TRACE(c.name);
        auto solver = ksat_test::make_solver(
            {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}, {"ksat.proof_use", "true"}});
        const std::string path = env.path("failed.drat");
        ASSERT_TRUE(solver->write_proof(path, 0));
        ksat_test::clauses cnf = {{-1, 2}, c.reason_of_3, {-3, -5, 4}, {-4, -5, -7}, {7}, {11, 12, 13},
                                  {8, 9},  {8, -9},       {-8, 9}, {-8, -9}};
        cnf.push_back(c.chronological ? std::vector<int>{-3, 5, 10} : std::vector<int>{-3, 5});
        if (c.chronological) cnf.push_back({-3, 5, -10});
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        trail_access t{*solver};
        if (c.chronological) {
            ASSERT_FALSE(t.decide(1));
            ASSERT_FALSE(t.decide(11));
            t.add_learned({5, -3}, 2);
            t.assign_binary(5, -3);
            ASSERT_TRUE(t.propagate());
            EXPECT_EQ(t.level(), 2u);
        } else {
            ASSERT_TRUE(t.decide(1));
        }
        EXPECT_EQ(t.assigned(5).level, 1u);
        EXPECT_EQ(t.analyze(), 0);

        EXPECT_EQ(t.level(), 0u);
        EXPECT_TRUE(t.iterating());
        EXPECT_TRUE(t.none_analyzed());
        for (int e : c.false_at_root) {
            EXPECT_EQ(t.value(e), -1) << e;
            EXPECT_EQ(t.assigned(e).level, 0u) << e;
        }
        for (int e : c.unassigned_at_root) EXPECT_EQ(t.value(e), 0) << e;
        EXPECT_EQ(t.value(7), 1);
        // One learned clause of one literal, whatever the number of units;
        // the analyzed variables (5, 4, 3 and maybe 2) are bumped.
        EXPECT_EQ(solver->stats().value(stat_id::clauses_learned), 1u);
        EXPECT_EQ(solver->stats().value(stat_id::literals_learned), 1u);
        EXPECT_EQ(solver->stats().value(stat_id::literals_bumped), c.analyzed);
        EXPECT_EQ(solver->checker()->failed, 0u);

        EXPECT_EQ(solver->ksat_solve(), 20);
        solver->ksat_release_proof();
        EXPECT_EQ(solver->checker()->failed, 0u);
        std::vector<zb::testing::sat::drat_step> lines;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(read_bytes(path), lines));
        ASSERT_GE(lines.size(), c.proof_start.size());
        for (std::size_t i = 0; i < c.proof_start.size(); ++i) {
            std::vector<int> line = lines[i].literals;
            std::sort(line.begin(), line.end());
            EXPECT_FALSE(lines[i].deletion) << i;
            EXPECT_EQ(line, c.proof_start[i]) << i;
        }
        zb::testing::sat::drat_checker checker(cnf, zb::testing::sat::drat_rule::rup_only);
        EXPECT_TRUE(checker.check(lines)) << "line " << checker.failed_step;
    }
}

}  // namespace
