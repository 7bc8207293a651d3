// The proof observers that check or build: the forward checker, the LRAT
// chain checker and the LRAT chain builder, fed clause events directly.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/lrat_builder.h"
#include "solvers/cdst/core/lrat_checker.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::raw_clause;
using cdst::testing::cdst_env;
using chain_t = zb::zb_vector<unsigned>;

// Copies the literals exactly as given, so zeros, repetitions and complementary pairs reach the
// observer under test, which has to deal with them itself.
raw_clause rc(unsigned id, std::vector<int> lits) {
    raw_clause c;
    c.id = id;
    c.literals.assign(lits.begin(), lits.end());
    return c;
}

// The events build on one another: each count below includes what earlier steps stored or refused,
// so inserting or moving a step shifts the later expectations. The solver only supplies the
// internal object the checker needs; no clause is added to it.
TEST(cdst_checker, derived_clauses_are_checked_by_reverse_unit_propagation) {
    cdst_env env;
    cd_solver s;
    s.init();
    cdst::Checker ck(*s.get_internal());
    ck.add_original_clause(rc(1, {1, 2}));
    ck.add_original_clause(rc(2, {-2, 3}));
    EXPECT_EQ(ck.bucket_count(), 2u);
    // Follows by propagation: with 1 and 3 assumed false, clause 1 forces 2, and clause 2 then has
    // no literal left.
    ck.add_derived_clause(rc(3, {1, 3}));
    EXPECT_EQ(ck.bucket_count(), 4u);  // the third insertion doubles the table
    EXPECT_EQ(ck.stats().checks, 1u);
    EXPECT_EQ(env.log().problems(), std::vector<std::string>{});

    // Clauses that do not follow, and the empty clause while consistent.
    ck.add_derived_clause(rc(4, {1}));
    // The empty clause gives nothing to assume, so it is accepted only if the stored clauses
    // already conflict by propagation, which they do not.
    ck.add_derived_clause(rc(5, {}));
    EXPECT_TRUE(env.log().contains("Failed to check derived clause:  [ci=4] {size=1}: 1 "));
    EXPECT_TRUE(env.log().contains("Failed to check derived clause:  [ci=5] {size=0}: "));
    // The two refused clauses were reported but not stored; the three are ids 1, 2 and 3.
    EXPECT_EQ(ck.clause_count(), 3u);

    // A tautology or a root-satisfied clause is neither checked nor stored.
    ck.add_derived_clause(rc(6, {4, -4}));
    // The tautology still counts as derived (ids 3, 4, 5 and 6), while checks stays at the three
    // clauses that really were propagated.
    EXPECT_EQ(ck.stats().derived, 4u);
    EXPECT_EQ(ck.stats().checks, 3u);

    // Found in another order and with repetitions; twice is reported.
    ck.delete_clause(rc(3, {3, 1, 3}));
    EXPECT_EQ(ck.clause_count(), 2u);
    ck.delete_clause(rc(3, {1, 3}));
    EXPECT_TRUE(env.log().contains("Deleted clause not in proof:  [ci=3] {size=2}: 1 3 "));

    // A literal 0 is reported and the rest of the clause processed.
    ck.add_original_clause(rc(7, {0, 5, 6}));
    EXPECT_TRUE(env.log().contains("Incorrect lit(0) in import_literal()"));
    // The clause is kept as {5, 6}: the count goes from 2 back to 3.
    EXPECT_EQ(ck.clause_count(), 3u);

    // A unit is assigned, not stored; a falsified original makes the copy
    // inconsistent and later events change nothing.
    ck.add_original_clause(rc(8, {-1}));
    EXPECT_EQ(ck.stats().units, 1u);
    // With 1 false, clause 1 leaves only 2, so the unit -2 contradicts what the stored clauses
    // already imply.
    ck.add_original_clause(rc(9, {-2}));
    EXPECT_TRUE(ck.is_inconsistent());
    const auto before = ck.stats().added;
    EXPECT_FALSE(ck.add_derived_clause(rc(10, {5})));
    EXPECT_EQ(ck.stats().added, before);
}

// An observer that saw no event prints not even a section title; one that saw a single original
// clause prints the whole block.
TEST(cdst_checker, statistics_lines_only_after_events) {
    cdst_env env;
    cd_solver s;
    s.init();
    std::vector<std::string> sections;
    cdst::Checker idle(*s.get_internal());
    idle.print_stats([&](const char* t) { sections.emplace_back(t); });
    EXPECT_TRUE(sections.empty());
    cdst::Checker ck(*s.get_internal());
    ck.add_original_clause(rc(1, {1, 2}));
    ck.print_stats([&](const char* t) { sections.emplace_back(t); });
    EXPECT_EQ(sections, std::vector<std::string>{"checker statistics"});
    char line[128];
    // The expected lines are formatted with the full column widths, so a change of spacing fails
    // too. No check has run here, and the per-check average must then come out as 0.00.
    std::snprintf(line, sizeof line, "assumptions:     %15d   %10.2f    per check", 0, 0.0);
    EXPECT_TRUE(env.log().contains(line)) << line;
    std::snprintf(line, sizeof line, "original:        %15d   %10.2f %%  of all clauses", 1, 100.0);
    EXPECT_TRUE(env.log().contains(line)) << line;
}

TEST(cdst_lrat_checker, chains_are_checked_by_propagation_and_resolution) {
    struct chain_case {
        const char* name;
        std::vector<int> clause;
        std::vector<unsigned> chain;
        bool external;
        bool accepted;
    };
    // Every chain runs against clauses 1 {1, 2}, 2 {-2, 3}, 4 {1, 5} and 5 {6, -6}. For {1, 3},
    // chain 1, 2 assumes -1 and -3, gets 2 from clause 1 and makes clause 2 false. Putting 4 in
    // front also yields 5, which the conflict never uses: propagation succeeds, but resolving the
    // whole chain leaves 5 over. Only the external setting accepts that chain.
    const chain_case cases[] = {
        {"unit then conflict", {1, 3}, {1, 2}, false, true},
        {"no clause becomes false", {1, 3}, {1}, false, false},
        {"two literals stay open", {1}, {2}, false, false},
        {"clause named twice", {1, 3}, {1, 1, 2}, false, false},
        {"unknown id", {1, 3}, {99, 1, 2}, false, false},
        {"tautological chain clause", {1, 3}, {5, 1, 2}, false, false},
        {"empty chain", {1, 3}, {}, false, false},
        {"tautology needs no chain", {1, -1}, {}, false, true},
        {"unused unit leaves a literal over", {1, 3}, {4, 1, 2}, false, false},
        {"builder chains skip resolution", {1, 3}, {4, 1, 2}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cdst_env env(std::map<std::string, std::string>{{"cdst.lrat_use", "true"},
                                                        {"cdst.lrat_external_use", c.external ? "true" : "false"}});
        cd_solver s;
        s.init();
        cdst::LratChecker ck(*s.get_internal());
        ck.add_original_clause(rc(1, {1, 2}));
        ck.add_original_clause(rc(2, {-2, 3}));
        ck.add_original_clause(rc(4, {1, 5}));
        ck.add_original_clause(rc(5, {6, -6}));
        chain_t chain(c.chain.begin(), c.chain.end());
        ck.add_derived_clause(rc(9, c.clause), chain);
        // Four originals are stored, the tautological clause 5 included; an accepted clause makes
        // five, even when it is a tautology itself.
        EXPECT_EQ(ck.clause_count(), c.accepted ? 5u : 4u);
        EXPECT_EQ(env.log().contains_part("Failed to check derived clause:  [ci=9]"), !c.accepted);
    }
}

TEST(cdst_lrat_checker, deletions_and_finalization_are_compared) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.lrat_use", "true"}});
    cd_solver s;
    s.init();
    cdst::LratChecker ck(*s.get_internal());
    ck.add_original_clause(rc(1, {1, 2, 3}));
    ck.add_original_clause(rc(2, {-1, 4}));
    ck.add_original_clause(rc(3, {-4, 5}));
    // No chain is passed, so the clause is reported and left out, although the checker otherwise
    // keeps running.
    ck.add_derived_clause(rc(4, {2}));
    EXPECT_TRUE(env.log().contains("Tried to add unproven derived clause:  [ci=4] {size=1}: 2 "));
    // The id decides what is deleted. Wrong literals are reported, yet clause 1 is removed, which
    // is why the correct deletion below no longer finds it.
    ck.delete_clause(rc(1, {1, 2}));
    EXPECT_EQ(env.log().count("deleted clause not in proof:  [ci=1] {size=2}: 1 2 "), 1u);
    EXPECT_EQ(ck.clause_count(), 2u);
    ck.delete_clause(rc(1, {1, 2, 3}));
    EXPECT_TRUE(env.log().contains("Deleted clause not in proof:  [ci=1] {size=3}: 1 2 3 "));
    // Clears the messages provoked above, so that the problem count at the end covers the
    // finalization steps alone.
    env.log().reset();
    // Literal order does not matter when a finalized clause is compared with the stored one.
    ck.finalize_clause(rc(2, {4, -1}));
    ck.finalize_clause(rc(3, {-4, 5}));
    ck.finalize_check();
    // A check ends the round by clearing the finalized set, so the next round starts from nothing
    // and finalizes one clause of two.
    EXPECT_EQ(ck.finalized_count(), 0u);
    ck.finalize_clause(rc(2, {-1, 4}));
    ck.finalize_check();
    EXPECT_TRUE(env.log().contains("Finalize check failed: classess count = 2"));
    EXPECT_EQ(env.log().problems().size(), 1u);
}

TEST(cdst_lrat_builder, chains_come_from_propagation_over_the_mirror) {
    cdst_env env;
    cd_solver s;
    s.init();
    cdst::LratBuilder b(*s.get_internal());
    b.add_original_clause(rc(1, {1, 2}));
    b.add_original_clause(rc(2, {-2, 3}));
    b.add_original_clause(rc(3, {-5}));
    // Shared by all cases on purpose: the tautology must come back with an empty chain although
    // the case before it left {4} here.
    chain_t chain;
    struct build_case {
        const char* name;
        unsigned id;
        std::vector<int> clause;
        bool built;
        std::vector<unsigned> chain;
    };
    // Order matters, because built clauses join the mirror. Clause 4 {1, 3} is derived from 1 and
    // 2, and two cases later it alone justifies {3, 1, 3}.
    const build_case cases[] = {
        {"propagation to a conflict", 4, {1, 3}, true, {1, 2}},
        {"literal true at the root", 5, {-5, 6}, true, {3}},
        // Now the stored clause 4 is falsified first.
        {"duplicates merged", 6, {3, 1, 3}, true, {4}},
        {"tautology", 7, {8, -8}, true, {}},
        {"does not follow", 8, {7}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(b.add_clause_get_proof(rc(c.id, c.clause), chain), c.built);
        EXPECT_EQ(std::vector<unsigned>(chain.begin(), chain.end()), c.chain);
    }
    EXPECT_TRUE(env.log().contains("Failed to build chain for clause:  [ci=8] {size=1}: 7 "));
    EXPECT_TRUE(env.log().contains_part("LRAT BUILDER clause not added to watchers:"));

    // A falsified unit makes the mirror inconsistent: every clause then gets
    // the cached chain of that conflict, until its deletion restores it.
    b.add_original_clause(rc(9, {5}));
    EXPECT_TRUE(b.is_inconsistent());
    ASSERT_TRUE(b.add_clause_get_proof(rc(10, {}), chain));
    // Clause 3 is the unit -5 and clause 9 the unit 5, so these two ids are the whole conflict.
    EXPECT_EQ(std::vector<unsigned>(chain.begin(), chain.end()), (std::vector<unsigned>{3, 9}));
    ASSERT_TRUE(b.add_clause_get_proof(rc(11, {7}), chain));
    EXPECT_EQ(std::vector<unsigned>(chain.begin(), chain.end()), (std::vector<unsigned>{3, 9}));
    b.delete_clause(rc(10, {}));
    b.delete_clause(rc(11, {7}));
    // Removing the unit 5 leaves -5 from clause 3 unopposed, so the mirror can become consistent
    // again.
    b.delete_clause(rc(9, {5}));
    EXPECT_FALSE(b.is_inconsistent());
    b.delete_clause(rc(42, {1}));
    EXPECT_TRUE(env.log().contains("Deleted clause not in proof:  [ci=42] {size=1}: 1 "));
}

TEST(cdst_proof, internal_checking_starts_only_with_both_switches) {
    for (const auto& [internal, proof] : std::vector<std::pair<const char*, const char*>>{
             {"true", "true"}, {"true", "false"}, {"false", "true"}}) {
        cdst_env env(std::map<std::string, std::string>{{"cdst.check_internal", internal},
                                                        {"cdst.check_proof", proof}});
        cd_solver s;
        s.init();
        s.add_clause(1, 2);
        // Both checkers depend on the same pair of switches, so one expectation serves for the two
        // pointers.
        const bool expected = std::string(internal) == "true" && std::string(proof) == "true";
        EXPECT_EQ(s.get_internal()->checker != nullptr, expected);
        EXPECT_EQ(s.get_internal()->lrat_checker != nullptr, expected);
    }
}

}  // namespace
