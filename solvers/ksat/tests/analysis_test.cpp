// Conflict analysis details driven on a prepared trail: reason-side bumping
// and its delay, and shrinking of the learned clause.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing/test_root.h"
#include "solvers/ksat/core/checker.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

// Reaches the analysis state of an instance for these tests.
struct solver_access {
    ksat_solver& s;
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    // Decides `elit` and propagates its binary implications.
    void decide(int elit) {
        const lit_t l = lit(elit);
        s.ksat_push_frame(l);
        s.ksat_assign_decision(l);
        ASSERT_FALSE(s.ksat_search_propagate());
    }
    // The learned clause `elits` with the variables of `analyzed` analyzed.
    void prepare(const std::vector<int>& elits, const std::vector<int>& analyzed) {
        s.m_clause.clear();
        for (int e : elits) s.m_clause.push_back(lit(e));
        for (int e : analyzed) {
            const std::uint32_t idx = lit_idx(lit(e));
            s.m_assigned[idx].analyzed = true;
            s.m_analyzed.push_back(idx);
        }
    }
    std::vector<std::uint32_t> analyzed_and_reset() {
        std::vector<std::uint32_t> result = s.m_analyzed;
        for (std::uint32_t idx : s.m_analyzed) s.m_assigned[idx].analyzed = false;
        s.m_analyzed.clear();
        return result;
    }
    void reason_side() { s.analyze_reason_side_literals(); }
    std::uint32_t count() const { return s.m_bump_reasons.count; }
    std::uint32_t current() const { return s.m_bump_reasons.current; }
    void set_decision_rate(double v) { s.averages()[smooth_id::decision_rate].value = v; }
    // Shrinks the prepared clause in `mode` and returns it; the marks stay
    // until `reset_marks`.
    std::vector<lit_t> shrink(int mode) {
        s.m_set.shrink = mode;
        for (std::size_t i = 1; i < s.m_clause.size(); ++i) {
            const std::uint32_t lv = s.m_assigned[lit_idx(s.m_clause[i])].level;
            if (s.m_level_seen.size() <= lv) s.m_level_seen.resize(lv + 1, 0);
            ++s.m_level_seen[lv];
        }
        s.ksat_shrink_clause();
        return s.m_clause;
    }
    // The references of the arena's clauses, in arena order.
    std::vector<ref_t> clause_refs() const {
        std::vector<ref_t> refs;
        for (std::uint64_t ref = 0; ref < s.arena_words(); ref += s.clause_storage_words(static_cast<ref_t>(ref))) {
            refs.push_back(static_cast<ref_t>(ref));
        }
        return refs;
    }
    const assigned_t& assigned(int elit) { return s.m_assigned[lit_idx(lit(elit))]; }
    void set_score(int elit, double score) { s.m_scores[lit_idx(lit(elit))] = score; }
    double score(int elit) { return s.m_scores[lit_idx(lit(elit))]; }
    double& score_increment() { return s.m_score_increment; }
    void rescale() { s.rescale_scores(); }
    void update_mode_limit(bool stable) {
        s.m_stable = stable;
        s.update_mode_limit();
    }
    void set_binary_conflict(int a, int b, bool redundant) {
        s.m_conflict.ref = INVALID_REF;
        s.m_conflict.a = lit(a);
        s.m_conflict.b = lit(b);
        s.m_conflict.redundant = redundant;
    }
    void reset_marks() {
        for (std::uint32_t idx : s.m_minimized) s.m_assigned[idx].poisoned = s.m_assigned[idx].removable = false;
        s.m_minimized.clear();
        std::fill(s.m_level_seen.begin(), s.m_level_seen.end(), 0u);
        analyzed_and_reset();
    }
};

}  // namespace kis

namespace {

using kis::solver_access;
using kis::stat_id;

// 1 implies 2, 3 and 4 through binary clauses; 4 and 5 imply 6 through a
// large clause.
std::unique_ptr<kis::ksat_solver> chain_solver(const std::string& limit) {
    auto solver = ksat_test::make_solver({{"ksat.bump_reasons_limit", limit}});
    EXPECT_TRUE(ksat_test::load(*solver, {{-1, 2}, {-2, 3}, {-3, 4}, {-4, -5, 6}, {7, 8}}));
    return solver;
}

TEST(ksat_analysis, reason_side_literals_join_the_analyzed_ones) {
    auto solver = chain_solver("10");
    solver_access a{*solver};
    a.decide(1);
    a.decide(5);
    // Learned clause (-6 -3): 6 has the large reason (-4 -5 6), 3 the binary reason (-2 3).
    a.prepare({-6, -3}, {6, 3});
    a.reason_side();
    auto analyzed = a.analyzed_and_reset();
    std::vector<std::uint32_t> expected = {kis::lit_idx(a.lit(6)), kis::lit_idx(a.lit(3)), kis::lit_idx(a.lit(4)),
                                           kis::lit_idx(a.lit(5)), kis::lit_idx(a.lit(2))};
    ASSERT_EQ(analyzed.size(), expected.size());
    std::sort(analyzed.begin() + 2, analyzed.end());
    std::sort(expected.begin() + 2, expected.end());
    EXPECT_EQ(analyzed, expected);
    EXPECT_EQ(a.count(), 0u);

    // A high decision rate adds nothing.
    a.set_decision_rate(10.0);
    a.prepare({-6, -3}, {6, 3});
    a.reason_side();
    EXPECT_EQ(a.analyzed_and_reset().size(), 2u);
}

TEST(ksat_analysis, reason_side_limit_lengthens_the_delay) {
    auto solver = chain_solver("1");
    solver_access a{*solver};
    a.decide(1);
    // Each attempt would double the analyzed variables: none are kept, and
    // the delay skips 1, then 2 analyses; a success halves it.
    const std::uint32_t expected_current[] = {1, 1, 2, 2, 2, 3};
    for (std::uint32_t expected : expected_current) {
        a.prepare({-4}, {4});
        a.reason_side();
        EXPECT_EQ(a.analyzed_and_reset().size(), 1u);
        EXPECT_EQ(a.current(), expected);
    }
    EXPECT_EQ(a.count(), 3u);

    auto roomy = chain_solver("10");
    solver_access b{*roomy};
    b.decide(1);
    for (int i = 0; i < 3; ++i) {  // limit 0 without analyzed variables: fail, skip, fail
        b.prepare({-4}, {});
        b.reason_side();
        b.analyzed_and_reset();
    }
    EXPECT_EQ(b.current(), 2u);
    const std::size_t sizes[] = {1, 1, 2};  // two analyses skipped, then 4's reason 3 joins
    for (std::size_t size : sizes) {
        b.prepare({-4}, {4});
        b.reason_side();
        EXPECT_EQ(b.analyzed_and_reset().size(), size);
    }
    EXPECT_EQ(b.current(), 1u);
}

// Level 1: decision 1 implies 2, 3 and 6 through binary clauses. Level 2:
// decision 10 with 6 implies 11 and 12 through large clauses. Level 3:
// decision 20 implies 21, the asserting literal.
TEST(ksat_analysis, shrinking_replaces_a_block_by_its_dominator) {
    struct shrink_case {
        int mode;
        std::vector<int> clause;    // asserting literal first
        std::vector<int> expected;  // by level, highest first
    };
    const std::vector<int> without_6 = {-21, -11, -12, -2, -3};
    const std::vector<int> with_6 = {-21, -11, -12, -6, -2, -3};
    const shrink_case cases[] = {
        // Binary reasons only: level 1 collapses to its decision, level 2
        // (large reasons) stays and minimization finds nothing there.
        {1, without_6, {-21, -12, -11, -1}},
        {1, with_6, {-21, -12, -11, -1}},
        // Large reasons too, as long as their lower-level literals are
        // implied by the clause: 6 is only when it was in it.
        {2, without_6, {-21, -12, -11, -1}},
        {2, with_6, {-21, -10, -1}},
        // Minimization proves 6 implied by the new literal -1.
        {3, without_6, {-21, -10, -1}},
    };
    for (const shrink_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", clause size " << c.clause.size());
        auto solver = ksat_test::make_solver();
        ASSERT_TRUE(ksat_test::load(*solver, {{-1, 2}, {-1, 3}, {-1, 6}, {-10, -6, 11}, {-10, -6, 12}, {-20, 21},
                                              {1, 10, 20, 30}}));
        solver_access a{*solver};
        a.decide(1);
        a.decide(10);
        a.decide(20);
        std::vector<int> analyzed;
        for (int e : c.clause) analyzed.push_back(-e);
        a.prepare(c.clause, analyzed);
        std::vector<kis::lit_t> expected;
        for (int e : c.expected) expected.push_back(a.lit(e));
        EXPECT_EQ(a.shrink(c.mode), expected);
        // The dominator of level 1 is analyzed (bumped and reset with the
        // others); every variable met on its level is implied.
        EXPECT_TRUE(a.assigned(1).analyzed);
        for (int e : {1, 2, 3}) EXPECT_TRUE(a.assigned(e).removable) << e;
        for (int e : {1, 2, 3, 6, 10, 11, 12}) EXPECT_FALSE(a.assigned(e).shrinkable) << e;
        EXPECT_EQ(solver->stats().value(stat_id::literals_shrunken), c.clause.size() - c.expected.size());
        a.reset_marks();
    }
}

// Shortening a clause in the checker: the shorter line must be implied, and
// the old line leaves the checker.
TEST(ksat_analysis, checker_follows_a_shortened_clause) {
    auto solver = ksat_test::make_solver({{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "2"}});
    ASSERT_TRUE(ksat_test::load(*solver, {{1, 2, 3}, {1, 2, -3}, {4, 5, 6}}));
    solver_access a{*solver};
    const std::vector<kis::ref_t> refs = a.clause_refs();
    ASSERT_EQ(refs.size(), 3u);
    const kis::checker_t& c = *solver->checker();
    EXPECT_TRUE(solver->ksat_checker_contains_clause(refs[0]));
    // (1 2) follows from the first two clauses.
    EXPECT_TRUE(solver->ksat_check_shrink_clause(refs[0], a.lit(3), kis::INVALID_LIT));
    EXPECT_FALSE(solver->ksat_checker_contains_clause(refs[0]));
    EXPECT_EQ(c.failed, 0u);
    // (4 5) does not follow: the check fails and is counted.
    EXPECT_FALSE(solver->ksat_check_shrink_clause(refs[2], a.lit(6), a.lit(4)));
    EXPECT_EQ(c.failed, 1u);
    // The old line is gone: shortening it again finds nothing to remove.
    EXPECT_FALSE(solver->ksat_check_shrink_clause(refs[2], a.lit(6), kis::INVALID_LIT));

    auto plain = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*plain, {{1, 2, 3}}));
    EXPECT_TRUE(plain->ksat_check_shrink_clause(0, solver_access{*plain}.lit(3), kis::INVALID_LIT));
    EXPECT_FALSE(plain->ksat_checker_contains_clause(0));
}

// Phase lines of score rescaling and of the mode switching limit, and the
// text of a binary conflict, which lives outside the arena.
TEST(ksat_analysis, rescaling_mode_limits_and_binary_conflicts_have_their_lines) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    auto solver = ksat_test::make_solver({{"ksat.verbose_level", "1"}});
    ASSERT_TRUE(ksat_test::load(*solver, {{1, 2, 3}, {-1, 2}}));
    solver_access a{*solver};
    a.set_score(2, 4.0);
    a.score_increment() = 2.0;
    a.rescale();
    EXPECT_TRUE(log.contains("phase [   rescale_1] : maximum score 4 increment 2"));
    EXPECT_TRUE(log.contains("phase [   rescale_1] : rescaled by factor 0.25"));
    EXPECT_DOUBLE_EQ(a.score(2), 1.0);
    EXPECT_DOUBLE_EQ(a.score_increment(), 0.5);

    a.update_mode_limit(true);
    EXPECT_TRUE(log.contains_part("new focused mode switching limit of <"));
    a.update_mode_limit(false);
    EXPECT_TRUE(log.contains_part("new stable mode switching limit of <"));

    solver->set_log_level(1);
    const struct {
        bool redundant;
        const char* text;
    } conflicts[] = {{true, "static redundant binary conflict clause"},
                     {false, "static irredundant binary conflict clause"}};
    for (const auto& c : conflicts) {
        a.set_binary_conflict(1, -2, c.redundant);
        EXPECT_EQ(solver->conflict_to_string(), c.text);
        EXPECT_EQ(solver->conflict_to_log_string("m"), std::string("{0} m: ") + c.text + ": " +
                                                           solver->lit_to_string(a.lit(1)) + ", " +
                                                           solver->lit_to_string(a.lit(-2)));
    }
}

}  // namespace
