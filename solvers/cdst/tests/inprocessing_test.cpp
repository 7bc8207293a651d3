// The inprocessing techniques: per technique a small formula showing its
// effect, incremental use over eliminated variables, and a differential run
// over option sets where every answer is checked: the status against brute
// force, models against the original formula, unsatisfiable answers by
// their DRAT and LRAT proofs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/tests/cdst_formulas.h"
#include "solvers/cdst/tests/cdst_test_util.h"
#include "solvers/testing/drat_check.h"
#include "solvers/testing/lrat_check.h"

namespace {

using cdst::cd_solver;
using cdst::Flags;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;
using options = std::map<std::string, std::string>;

// Maps a literal of the formula to the solver's own numbering. The table is indexed by variable,
// so the sign is stripped for the lookup and put back on the result: if variable 5 maps to 3, then
// -5 gives -3. There is no range check, so the variable must already be known to the solver.
int internal_of(cd_solver& s, int elit) {
    const int i = s.get_internal()->external->external_to_internal[static_cast<std::size_t>(std::abs(elit))];
    return elit < 0 ? -i : i;
}

// Reads the state of a variable through internal_of, so the tests can go on naming variables as
// their formulas do, whatever the solver calls them.
Flags::status_type status_of(cd_solver& s, int elit) {
    return s.get_internal()->flags(internal_of(s, elit)).status();
}

// Elimination during one preprocessing round, nothing else.
const options elim_only = {{"cdst.subsume", "false"},
                           {"cdst.vivify", "false"},
                           {"cdst.walk_use", "false"},
                           {"cdst.probe_use", "false"}};

// Variable 1 is the single candidate in each fixture. The test checks whether it was eliminated,
// how many clauses are left where that is given, and whether the later model also satisfies the
// clauses that elimination took away.
TEST(cdst_elim, resolvents_replace_the_clauses_of_an_eliminated_variable_and_models_are_rebuilt) {
    struct fixture {
        const char* name;
        clause_list formula;
        bool eliminated;
        // The count after the round. One resolvent replaces both clauses in the first fixture; in
        // the second the three clauses of 1 go and 2 | 3 stays; a refused elimination leaves the
        // count of the input.
        std::int64_t irredundant_after;  // -1: not checked
    };
    const std::vector<fixture> fixtures = {
        // x | a | b and -x | a | b resolve to a | b.
        {"one resolvent", {{1, 2, 3}, {-1, 2, 3}}, true, 1},
        // A pure literal goes with all its clauses, adding nothing.
        {"pure literal", {{1, 2}, {1, 3}, {1, -2, -3}, {2, 3}}, true, 1},
        // Three against three: six non-tautological resolvents fit the
        // bound 3 + 3 + 0, seven do not.
        {"six resolvents", {{1, 2}, {1, 3}, {1, 4}, {-1, -2}, {-1, -3}, {-1, -4, 5}}, true, -1},
        {"seven resolvents", {{1, 2}, {1, 3}, {1, 4}, {-1, -2}, {-1, -3}, {-1, 5, 6}}, false, 6},
        // A resolvent over the clause limit of 100 literals stops the attempt.
        {"long resolvent", {}, false, 2},
    };
    // The loop works on a copy because the table is const and the last fixture has its formula
    // filled in here.
    for (const fixture& f0 : fixtures) {
        SCOPED_TRACE(f0.name);
        fixture f = f0;
        // An empty formula marks the long fixture. One clause gets 1 and the 51 literals 2 to 52,
        // the other -1 and the 51 literals 53 to 103. Their resolvent has 51 + 51 = 102 literals,
        // just over the limit of 100, although a single resolvent for two clauses would fit the
        // occurrence bound.
        if (f.formula.empty()) {
            std::vector<int> a = {1}, b = {-1};
            for (int v = 2; v <= 52; ++v) a.push_back(v);
            for (int v = 53; v <= 103; ++v) b.push_back(v);
            f.formula = {a, b};
        }
        // Without gates: the equivalences in these formulas would otherwise
        // restrict the resolvents.
        options o = elim_only;
        o["cdst.elim_substitut"] = "false";
        // Declared before the solver, so it is destroyed after it and the options stay in place
        // for the solver's whole life.
        cdst_env env(o);
        cd_solver s;
        s.init();
        cdst::testing::load(s, f.formula);
        const int vars = zb::testing::sat::max_variable(f.formula);
        // Freezing the other variables keeps them from being eliminated. Without it a different
        // variable could go first and change both the clauses of 1 and the final count.
        for (int v = 2; v <= vars; ++v) s.freeze(v);
        s.simplify(1);
        EXPECT_EQ(status_of(s, 1) == Flags::eliminated, f.eliminated);
        if (f.irredundant_after >= 0) {
            EXPECT_EQ(s.irredundant(), f.irredundant_after);
        }
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        // The check uses the input formula, not what the solver still holds. For an eliminated
        // variable it passes only if the value of 1 was rebuilt so that the removed clauses hold
        // too.
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f.formula));
    }
}

// With a gate, resolving gate clauses with the other clauses is enough, as the remaining pairs add
// nothing new. For the equivalence this gives 2 | 5 | 6, 2 | -5 | 7 and -2 | 5 | -6: three
// resolvents for five clauses of 1.
TEST(cdst_elim, every_gate_kind_restricts_the_resolvents) {
    struct gate_case {
        const char* name;
        // Each definition fixes 1 as a function of the other variables: a copy of 2, the
        // conjunction of 2 and 3, the choice of 2 or 3 by 4, or the exclusive or of 2 and 3.
        clause_list definition;  // defines 1 from 2, 3, 4
    };
    const std::vector<gate_case> cases = {
        {"equivalence", {{-1, 2}, {1, -2}}},
        {"and", {{-1, 2}, {-1, 3}, {1, -2, -3}}},
        {"if-then-else", {{-1, -4, 2}, {-1, 4, 3}, {1, -4, -2}, {1, 4, -3}}},
        {"xor", {{-1, 2, 3}, {-1, -2, -3}, {1, -2, 3}, {1, 2, -3}}},
    };
    for (const gate_case& g : cases) {
        SCOPED_TRACE(g.name);
        cdst_env env(elim_only);
        cd_solver s;
        s.init();
        clause_list f = g.definition;
        // Three clauses outside the definition, with 1 in both phases, so that there is something
        // to substitute into. Resolved among themselves they give tautologies: the first and
        // second clash on 6 as well, the second and third on 5.
        f.push_back({1, 5, 6});
        f.push_back({-1, 5, -6});
        f.push_back({1, -5, 7});
        cdst::testing::load(s, f);
        // Again 1 is the sole candidate, so the substitution counted below belongs to the
        // definition of this case.
        for (int v = 2; v <= 7; ++v) s.freeze(v);
        s.simplify(1);
        EXPECT_EQ(status_of(s, 1), Flags::eliminated);
        // Elimination alone would not show that the gate was recognised, since 1 might also go by
        // plain resolution. The counter tells the two apart.
        EXPECT_GE(s.get_internal()->stats.elim_substitutions, 1);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    }
}

// 1 | 2 and 1 | -2 resolve to the unit 1. The repeated 1 | 2 adds a second binary with the same
// phase of 2, which must not disturb the result. With 1 true, 3 | 4 and -3 | 4 are left.
TEST(cdst_elim, binary_clauses_with_both_phases_give_a_unit_during_the_gate_search) {
    cdst_env env(elim_only);
    cd_solver s;
    s.init();
    const clause_list f = {{1, 2}, {1, -2}, {-1, 3, 4}, {-1, -3, 4}, {1, 2}};
    cdst::testing::load(s, f);
    for (int v = 2; v <= 4; ++v) s.freeze(v);
    s.simplify(1);
    // A fixed value of 1 means the literal is true at the root. The variable ends as a unit rather
    // than as an eliminated variable, so the test asks for its value and not for its status.
    EXPECT_EQ(s.get_internal()->fixed(internal_of(s, 1)), 1);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

// Clauses and assumptions over eliminated variables bring their clauses
// back; frozen variables are never eliminated; flips keep the model.
TEST(cdst_elim, incremental_use_of_eliminated_variables) {
    cdst_env env(elim_only);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // Fourteen variables keep brute force cheap, at no more than 2^14 assignments, and it is
        // run up to three times per seed.
        clause_list f = zb::testing::sat::random_kcnf(seed, 14, 40);
        cd_solver s;
        s.init();
        cdst::testing::load(s, f);
        // Freezing has to come before simplify, or 1 could already be gone. It is released by melt
        // at the end of the iteration.
        s.freeze(1);
        s.simplify(1);
        EXPECT_NE(status_of(s, 1), Flags::eliminated);
        std::vector<int> eliminated;
        for (int v = 2; v <= 14; ++v)
            if (status_of(s, v) == Flags::eliminated) eliminated.push_back(v);
        // Guards the rest of the test: front and back of this list are used below and need at
        // least one element.
        EXPECT_FALSE(eliminated.empty());
        int expected = zb::testing::sat::brute_force_status(f);
        ASSERT_EQ(s.solve(), expected);
        // An unsatisfiable formula has no model to flip, and further clauses or assumptions could
        // not change its status, so the incremental part is skipped.
        if (expected != 10) continue;
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
        // Flips accumulate: each successful one changes the model that the next starts from. A
        // refused flip is no failure, but after an accepted one the whole formula must still hold,
        // including clauses removed by elimination.
        for (int v = 1; v <= 14; ++v) {
            if (s.flip(v)) {
                EXPECT_TRUE(cdst::testing::model_satisfies(s, f)) << "flip " << v;
            }
        }
        // An assumption on an eliminated variable, then a clause over two.
        const int x = eliminated.front();
        // An assumption holds for the next solve and is then dropped. That is why the unit -x goes
        // into the copy used for brute force and f stays as it is for the steps after it.
        s.assume(-x);
        clause_list assumed = f;
        assumed.push_back({-x});
        expected = zb::testing::sat::brute_force_status(assumed);
        ASSERT_EQ(s.solve(), expected);
        if (expected == 10) {
            EXPECT_TRUE(cdst::testing::model_satisfies(s, assumed));
        }
        const int y = eliminated.back();
        // If just one variable was eliminated, x and y are the same and the clause is the
        // tautology x | -x. It then changes nothing, and the expected status stays that of the
        // formula before it.
        const std::vector<int> extra = {x, -y};
        for (int lit : extra) s.add(lit);
        s.add(0);
        // Unlike the assumption, this clause is permanent, so it joins f and takes part in the
        // status and in the model check.
        f.push_back(extra);
        expected = zb::testing::sat::brute_force_status(f);
        ASSERT_EQ(s.solve(), expected);
        if (expected == 10) {
            EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
        }
        s.melt(1);
    }
}

// The technique is called directly and before any solve, so the counters hold the work of this one
// call and can be compared exactly.
TEST(cdst_subsume, clauses_are_subsumed_and_strengthened) {
    cdst_env env;
    cd_solver s;
    s.init();
    // 1 2 subsumes 1 2 3; 1 -4 strengthens 1 4 5 to 1 5; 2 -6 with 1 6 7 8
    // strengthens nothing (no clause matches the rest).
    const clause_list f = {{1, 2}, {1, 2, 3}, {1, -4}, {1, 4, 5}, {2, -6}, {1, 6, 7, 8}};
    cdst::testing::load(s, f);
    cdst::InternalState& in = *s.get_internal();
    in.subsume(false);
    EXPECT_EQ(in.stats.subsumed, 1);
    EXPECT_EQ(in.stats.strengthened, 1);
    // Six clauses went in and one was subsumed. Strengthening shortens 1 | 4 | 5 but keeps it as a
    // clause, so it does not lower this count.
    EXPECT_EQ(in.stats.current.irredundant, 5);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

// One pass over the binary clauses has two effects: the second 3 | 4 is dropped as a copy, and 1 |
// 2 with 1 | -2 yields the unit 1, which is counted as a failed literal.
TEST(cdst_deduplicate, duplicated_binaries_go_and_opposite_pairs_give_units) {
    cdst_env env;
    cd_solver s;
    s.init();
    const clause_list f = {{1, 2}, {3, 4}, {3, 4}, {1, -2}, {-1, 5, 6}};
    cdst::testing::load(s, f);
    cdst::InternalState& in = *s.get_internal();
    in.mark_duplicated_binary_clauses_as_garbage();
    EXPECT_EQ(in.stats.deduplicated, 1);
    EXPECT_EQ(in.stats.failed, 1);
    // -1 would need both 2 and -2, so 1 must be true at the root as soon as the pass ends, before
    // any search.
    EXPECT_EQ(in.fixed(internal_of(s, 1)), 1);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

TEST(cdst_decompose, equivalent_literals_are_substituted_by_their_representative) {
    cdst_env env;
    cd_solver s;
    s.init();
    // 1 -> 2 -> 3 -> 1: one class with representative 1. 2 | 3 | 4 becomes
    // 1 | 4, a new binary clause; 2 | -1 | 4 is satisfied.
    const clause_list f = {{-1, 2}, {-2, 3}, {-3, 1}, {2, 3, 4}, {2, -1, 4}, {-4, 5, 6}};
    cdst::testing::load(s, f);
    // Variable 4 is kept out of elimination during the later solve; the substitution of 2 and 3
    // does not depend on it.
    s.freeze(4);
    cdst::InternalState& in = *s.get_internal();
    EXPECT_TRUE(in.decompose_round());
    // Both other members of the cycle give way to 1, the representative, which stays active and
    // stands for them in the remaining clauses.
    EXPECT_EQ(status_of(s, 2), Flags::substituted);
    EXPECT_EQ(status_of(s, 3), Flags::substituted);
    EXPECT_EQ(status_of(s, 1), Flags::active);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    // The search no longer decides 2 itself, so its value has to be rebuilt from its
    // representative. Comparing the sign of 2 with the value of 1 shows that the class still
    // agrees in the final model.
    EXPECT_EQ(s.val(1), s.val(2) > 0 ? 1 : -1);
    // A literal equivalent to its negation: no model.
    cd_solver t;
    t.init();
    // The implications run 1 -> 2 -> -1 -> 3 -> 1, so 1 and -1 fall into the same class. The
    // contradiction is reported through the inconsistent flag, without any solve.
    cdst::testing::load(t, {{-1, 2}, {-2, -1}, {1, 3}, {-3, 1}});
    t.get_internal()->decompose_round();
    EXPECT_TRUE(t.get_internal()->inconsistent);
}

// Both settings of the binary resolvents must derive the same units. The option changes how the
// implication from 1 to 4 is recorded, not what follows from it. LRAT mode is on, so the units are
// derived with their chains.
TEST(cdst_probe, failed_literals_become_units_and_long_reasons_give_binary_resolvents) {
    for (const bool hbr : {true, false}) {
        SCOPED_TRACE(hbr);
        cdst_env env({{"cdst.probe_hbr", hbr ? "true" : "false"}, {"cdst.lrat_use", "true"}});
        cd_solver s;
        s.init();
        // Probing 1: 1 -> 2, 1 -> 3, and 2 & 3 -> 4 by a ternary clause (a
        // resolvent -1 | 4); 4 -> 5 and 4 -> -5 fail 4, whose dominator is
        // 4 itself: -4 becomes a unit, then -1 through its ancestors.
        const clause_list f = {{-1, 2}, {-1, 3}, {-2, -3, 4}, {-4, 5}, {-4, -5}, {1, 6, 7}, {-6, 7}};
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        in.probe(false);
        // fixed returns -1 for a literal that is false at the root. With 4 and 1 both false, 6 | 7
        // and -6 | 7 remain, so 7 must be true and the formula stays satisfiable.
        EXPECT_EQ(in.fixed(internal_of(s, 4)), -1);
        EXPECT_EQ(in.fixed(internal_of(s, 1)), -1);
        EXPECT_GE(in.stats.failed, 1);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    }
}

// Two long binary implication chains from the probe meet in a conflict: the
// probe is the dominator and the chain of its unit walks both chains, built
// without recursion. The formula is unsatisfiable once the unit is known.
TEST(cdst_probe, long_implication_chains_in_lrat_mode) {
    // The proof is written as text because the parser used below reads the text form.
    cdst_env env({{"cdst.lrat_use", "true"}, {"cdst.binary_mode", "false"}});
    const int k = 100000;
    const int probe = 1;
    // The highest variable. The numbers do not overlap: the probe is 1, a runs from 2 to 100001, b
    // from 100002 to 200001, and c is 200002.
    const int c = 2 * k + 2;
    auto a = [](int i) { return 1 + i; };      // a(1) .. a(k)
    auto b = [](int i) { return 1 + k + i; };  // b(1) .. b(k)
    // The ends of the two chains exclude each other, so probe cannot be true. Once it is false,
    // the last two clauses demand c and -c, which refutes the formula.
    clause_list f = {{-probe, a(1)}, {-probe, b(1)}, {-a(k), -b(k)}, {probe, c}, {probe, -c}};
    for (int i = 1; i < k; ++i) {
        f.push_back({-a(i), a(i + 1)});
        f.push_back({-b(i), b(i + 1)});
    }
    const std::string path = env.path("chain.lrat");
    {
        cd_solver s;
        s.init();
        ASSERT_TRUE(s.trace_proof(path));
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        // The steps of a probe are driven by hand, and their order matters: root propagation
        // first, then the decision, then a propagation that must run into the conflict, and at
        // last the analysis that starts from this conflict. This also makes sure that 1 is the
        // literal probed.
        ASSERT_TRUE(in.propagate());
        in.probe_assign_decision(internal_of(s, probe));
        EXPECT_FALSE(in.probe_propagate());
        in.failed_literal(internal_of(s, probe));
        EXPECT_TRUE(in.inconsistent);
        // The trace is closed before the file is read back, so that the checker sees the complete
        // proof.
        EXPECT_TRUE(s.close_proof_trace());
    }
    std::vector<zb::testing::sat::lrat_step> steps;
    ASSERT_TRUE(zb::testing::sat::parse_lrat_text(zb::testing::read_bytes(path), steps));
    // The formula is refuted here, so the full check applies: each lemma through its chain, down
    // to the empty clause.
    EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps));
}

// 1 | 2 | 4 and 1 | 2 | -4 together imply 1 | 2, so the literal 3 is never needed in 1 | 2 | 3.
// Which clause is tried first decides whether a clause is removed or shortened.
TEST(cdst_vivify, implied_prefixes_remove_clauses_and_false_literals_are_dropped) {
    cdst_env env(options{{"cdst.lrat_use", "true"}});
    cd_solver s;
    s.init();
    // Assuming -1 and -2 propagates 4 and -4 without 1 2 3: the clause is
    // implied by its prefix and goes (or is shortened).
    const clause_list f = {{1, 2, 3}, {1, 2, 4}, {1, 2, -4}, {-3, 5, 6}, {3, -5, 6}, {-6, 7, 8}};
    cdst::testing::load(s, f);
    cdst::InternalState& in = *s.get_internal();
    // Taken before the call because both outcomes, a removed clause and a shortened one, lower the
    // number of literals. The comparison therefore holds whichever way vivification went.
    const std::int64_t literals_before = in.stats.irredundant_literals;
    in.vivify();
    EXPECT_GE(in.stats.vivify_subsumed + in.stats.vivify_strengthened, 1);
    EXPECT_LT(in.stats.irredundant_literals, literals_before);
    // Vivification tries clauses by making decisions. These must be undone, or the following solve
    // would start on top of them.
    EXPECT_EQ(in.level(), 0);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

// A literal of the clause made false through a long implication chain is
// dropped in LRAT mode: its chain walks the whole implication chain, built
// without recursion, and every lemma checks.
TEST(cdst_vivify, long_implication_chains_in_lrat_mode) {
    cdst_env env(options{{"cdst.lrat_use", "true"}, {"cdst.binary_mode", "false"}});
    const int k = 100000;
    // Starts after the three variables of the clause under test: a(1) is 4 and a(k) is 100003.
    auto a = [](int i) { return 3 + i; };
    // With 1 false, a(1) follows, then the whole chain up to a(k), and finally -2. So 2 can be
    // dropped from 1 | 2 | 3, leaving 1 | 3, and the justification needs all the chain clauses.
    clause_list f = {{1, 2, 3}, {1, a(1)}, {-a(k), -2}};
    for (int i = 1; i < k; ++i) f.push_back({-a(i), a(i + 1)});
    const std::string path = env.path("vivify.lrat");
    {
        cd_solver s;
        s.init();
        ASSERT_TRUE(s.trace_proof(path));
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        in.vivify();
        EXPECT_EQ(in.stats.vivify_strengthened, 1);
        EXPECT_TRUE(s.close_proof_trace());
    }
    std::vector<zb::testing::sat::lrat_step> steps;
    ASSERT_TRUE(zb::testing::sat::parse_lrat_text(zb::testing::read_bytes(path), steps));
    // The formula is satisfiable and its proof holds lemmas but no refutation, so false is passed,
    // unlike in the tests of unsatisfiable answers. The chains of the lemmas are still checked.
    EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps, false));
    bool shortened = false;
    // Valid lemmas alone would not show that the intended one was derived. The literals are sorted
    // because their order in the proof is free, and deletion steps do not count as a derivation.
    for (const auto& st : steps) {
        std::vector<int> lits = st.literals;
        std::sort(lits.begin(), lits.end());
        shortened = shortened || (!st.deletion && lits == std::vector<int>{1, 3});
    }
    EXPECT_TRUE(shortened);
}

// A success leaves the assignment in place and it is compared with the clauses. Without one, the
// solver must look untouched. Both outcomes are accepted, so a case fails only on a wrong answer
// or on leftover state.
TEST(cdst_lucky, each_simple_assignment_is_found_by_its_test) {
    struct lucky_case {
        const char* name;
        clause_list formula;
        // An empty list asks for no particular assignment; then the clauses alone decide. In the
        // case named forward true, all true breaks -1 | -2 and all false breaks 1 | 2, but
        // deciding 1 propagates -2 and satisfies both.
        std::vector<int> model;  // the literals true afterwards
    };
    const std::vector<lucky_case> cases = {
        {"all false", {{-1, 2}, {-2, -3}, {1, -3}}, {-1, -2, -3}},
        {"all true", {{1, 2}, {2, 3}, {1, -3}}, {1, 2, 3}},
        {"forward true", {{1, 2}, {-1, -2}}, {1, -2}},
        {"forward false", {{1, 2, -3}, {-1, -2, 3}, {-1, 2}, {1, -3}}, {-1, -2, -3}},
        {"backward false", {{-1, -2, 3}, {1, 2, -3}, {3, -1}, {1, 3}, {-1, 2}}, {}},
        {"positive horn", {{1, -2}, {2, -3}, {3, 4}, {-4, -1, 2}, {-1, -3}}, {}},
    };
    for (const lucky_case& c : cases) {
        SCOPED_TRACE(c.name);
        cdst_env env;
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        cdst::InternalState& in = *s.get_internal();
        ASSERT_TRUE(in.propagate());
        const int expected = zb::testing::sat::brute_force_status(c.formula);
        const cdst::status r = in.lucky_phases();
        if (r != cdst::status::sat) {
            // The failed attempts made decisions and met conflicts. Both must be gone, since the
            // regular search would otherwise begin above the root or with a stale conflict.
            EXPECT_EQ(in.level(), 0);
            EXPECT_EQ(in.conflict, nullptr);
            continue;
        }
        // An answer of satisfiable must agree with brute force, whichever of the simple
        // assignments produced it.
        EXPECT_EQ(expected, 10);
        for (const auto& cl : c.formula) {
            bool satisfied = false;
            // No solve has run, so there is no finished model to ask for. The values are read from
            // the solver's current assignment through the internal literals.
            for (int lit : cl) satisfied = satisfied || in.val(internal_of(s, lit)) > 0;
            EXPECT_TRUE(satisfied);
        }
        for (int lit : c.model) EXPECT_GT(in.val(internal_of(s, lit)), 0) << lit;
    }
}

TEST(cdst_walk, a_walk_finds_a_model_of_a_satisfiable_formula_and_saves_it) {
    cdst_env env;
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        // Clauses satisfied by a planted assignment (odd variables true).
        clause_list f;
        // Keeping just the clauses that the planted assignment satisfies guarantees a model, which
        // matters because 40 variables are too many for brute force.
        for (const auto& c : zb::testing::sat::random_kcnf(seed, 40, 150)) {
            bool planted = false;
            // A literal is true under the plan when its variable is odd and it is positive, or its
            // variable is even and it is negative: 3 and -2 count, -3 and 2 do not.
            for (int lit : c) planted = planted || ((std::abs(lit) % 2 == 1) == (lit > 0));
            if (planted) f.push_back(c);
        }
        cd_solver s;
        s.init();
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        ASSERT_TRUE(in.propagate());
        ASSERT_EQ(in.walk_round(1000000, false), cdst::status::sat);
        // The minimum is the lowest number of falsified clauses reached, so zero belongs to a
        // satisfying assignment.
        EXPECT_EQ(in.stats.walk_minimum, 0);
        EXPECT_EQ(in.level(), 0);
        for (const auto& cl : f) {
            bool satisfied = false;
            for (int lit : cl) {
                const int i = internal_of(s, lit);
                // The walk leaves its result in the saved phases and not as assigned values, as
                // the level is still 0. Phases are stored per variable, so a negative literal is
                // true when the phase of its variable is negative.
                const int phase = in.phases.saved[static_cast<std::size_t>(std::abs(i))];
                satisfied = satisfied || (i > 0 ? phase > 0 : phase < 0);
            }
            EXPECT_TRUE(satisfied);
        }
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    }
}

// The last clause, -5 | -6 | -7, clashes with each possible partner on more than one variable, for
// example with 4 | 5 | 6 on 5 and 6. Such resolvents are tautologies, which is why exactly two are
// expected.
TEST(cdst_ternary, resolvents_of_ternary_clauses_are_added_or_replace_their_antecedents) {
    cdst_env env;
    cd_solver s;
    s.init();
    // 1 2 3 with -1 2 3 gives the binary 2 3 (both antecedents go);
    // 4 5 6 with -4 5 7 gives the ternary 5 6 7 (learned).
    const clause_list f = {{1, 2, 3}, {-1, 2, 3}, {4, 5, 6}, {-4, 5, 7}, {-5, -6, -7}};
    cdst::testing::load(s, f);
    cdst::InternalState& in = *s.get_internal();
    in.last.ternary_marked = -1;  // as after the first initialisation of the limits
    EXPECT_TRUE(in.ternary());
    EXPECT_EQ(in.stats.htrs_binary, 1);
    EXPECT_EQ(in.stats.htrs_ternary, 1);
    // Just the ternary resolvent counts as redundant. The binary 2 | 3 replaces two original
    // clauses, so it has to be irredundant itself: if it could be thrown away later, their
    // constraint would be lost.
    EXPECT_EQ(in.stats.current.redundant, 1);
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

TEST(cdst_transred, implied_binaries_go_and_literals_reaching_both_phases_fail) {
    cdst_env env;
    {
        cd_solver s;
        s.init();
        // 1 | 2, -2 | 3 imply 1 | 3.
        const clause_list f = {{1, 2}, {-2, 3}, {1, 3}, {-1, -3, 4}};
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        in.transred();
        // -1 implies 2 and 2 implies 3, so 1 | 3 follows from the two other binaries and can go:
        // four clauses become three.
        EXPECT_EQ(in.stats.current.irredundant, 3);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    }
    {
        cd_solver s;
        s.init();
        // 1 implies 2 and -2: -1 becomes a unit.
        const clause_list f = {{-1, 2}, {-1, -2}, {-1, 3}, {1, 4, 5}};
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        in.transred();
        // The search for a path from 1 reaches 2 and -2, so the pass yields a unit besides its
        // work on redundant binaries.
        EXPECT_EQ(in.fixed(internal_of(s, 1)), -1);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
    }
}

// Both techniques remove clauses that the formula does not imply, so a model of the rest may
// violate them. The final check against the full formula shows that the extension stack repairs
// this.
TEST(cdst_block, blocked_clauses_and_pure_literals_go_to_the_extension_stack) {
    struct block_case {
        const char* name;
        clause_list formula;
        // A lower bound for this case; -1 means that the counter is not checked.
        std::int64_t blocked;
        std::int64_t pure;
    };
    const std::vector<block_case> cases = {
        // 1 | 2 is blocked on 1: its only resolvent 2 | -2 is a tautology.
        {"blocked", {{1, 2}, {-1, -2}, {2, 3, 4}, {-2, -3, -4}, {3, -4}, {-3, 4}}, 1, -1},
        // -5 occurs nowhere: the clauses of 5 go and 5 is pure.
        {"pure", {{5, 1, 2}, {5, -1, -2}, {1, -2}, {-1, 2}}, -1, 1},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        cdst_env env(options{{"cdst.block_use", "true"}});
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        cdst::InternalState& in = *s.get_internal();
        // The order is fixed: the watches are taken down before the technique runs, and both calls
        // after it are needed to rebuild them, because solve propagates through them.
        in.reset_watches();
        in.block();
        in.init_watches();
        in.connect_watches(false);
        if (c.blocked >= 0) {
            EXPECT_GE(in.stats.blocked, c.blocked);
        }
        if (c.pure >= 0) {
            EXPECT_GE(in.stats.pure_literals, c.pure);
        }
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, c.formula));
    }
    // Off by default.
    cdst_env env;
    cd_solver s;
    s.init();
    cdst::testing::load(s, {{1, 2}, {-1, -2}});
    // The same kind of formula with default options: the call must report that nothing was done,
    // and it is made with the watches still in place.
    EXPECT_FALSE(s.get_internal()->block());
}

TEST(cdst_cover, asymmetric_tautologies_and_covered_blocked_clauses_are_removed) {
    struct cover_case {
        const char* name;
        clause_list formula;
        std::int64_t asymmetric;
        std::int64_t blocked;
        // Passed on as the text of an option. With 3, the binary clauses of the first case are not
        // tried, so the expected count belongs to 1 | 3 | 4 alone.
        const char* min_size;
    };
    const std::vector<cover_case> cases = {
        // With 1, 3 and 4 false, 1 | 2 makes 2 true and -2 | 3 is falsified:
        // 1 | 3 | 4, the only clause long enough to be tried, is an
        // asymmetric tautology and leaves no record.
        {"asymmetric tautology", {{1, 3, 4}, {1, 2}, {-2, 3}}, 1, 0, "3"},
        // 1 | 4 grows by 2 (common to the partners of 1) and 7 (the partner
        // of 4); then the only partner of 2, -2 | -7, is satisfied twice: the
        // clause is blocked on 2 and the extension stack rebuilds the model.
        {"covered and blocked", {{1, 4}, {-1, 2, 5}, {-1, 2, 6}, {-4, 7}, {-2, -7}, {-5, -6, 7}}, -1, 1, "2"},
    };
    for (const cover_case& c : cases) {
        SCOPED_TRACE(c.name);
        cdst_env env(options{{"cdst.cover_use", "true"}, {"cdst.cover_min_clause_limit", c.min_size}});
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        cdst::InternalState& in = *s.get_internal();
        in.reset_watches();
        // Kept for the case without blocked clauses. An asymmetric tautology is implied by the
        // other clauses, so any model of the rest satisfies it and no record may be added.
        const std::size_t stack_before = in.external->extension_stack.size();
        EXPECT_TRUE(in.cover());
        EXPECT_EQ(in.level(), 0);
        // Extending a clause assigns literals temporarily. None of these values may survive, or
        // later propagation would take them for facts.
        for (int v = 1; v <= in.max_var; ++v) EXPECT_EQ(in.val(v), 0) << v;
        if (c.asymmetric >= 0) {
            EXPECT_EQ(in.stats.cover_asymmetric, c.asymmetric);
        }
        if (c.blocked >= 0) {
            EXPECT_GE(in.stats.cover_blocked, c.blocked);
        }
        if (c.blocked == 0) {
            EXPECT_EQ(in.external->extension_stack.size(), stack_before);
        }
        in.init_watches();
        in.connect_watches(false);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, c.formula));
    }
    // Two settings in which the technique must not run: the defaults, and the option switched on
    // together with restore_flush.
    for (const options& o : {options{}, options{{"cdst.cover_use", "true"}, {"cdst.restore_flush", "true"}}}) {
        cdst_env env(o);
        cd_solver s;
        s.init();
        cdst::testing::load(s, {{1, 3}, {1, 2}, {-2, 3}});
        EXPECT_FALSE(s.get_internal()->cover());
        // 1 | 3 would be removable here: with 1 and 3 false, 1 | 2 forces 2 and -2 | 3 fails. All
        // three clauses still being there shows that the call really did nothing.
        EXPECT_EQ(s.get_internal()->stats.current.irredundant, 3);
    }
}

TEST(cdst_instantiate, literals_whose_assumption_conflicts_leave_their_clause) {
    // 1 | 2 | 3 loses 1: with 1 true and 2, 3 false, -1 | 2 | 3 is falsified.
    // Then -1 | 2 | 3 loses -1 through the new 2 | 3 alone. 4 | 5 | 6 keeps
    // its literals: no assumption of one of them conflicts.
    const clause_list f = {{1, 2, 3}, {-1, 2, 3}, {4, 5, 6}, {-4, -5}};
    // The run with the option off is the control: sizes, counter and proof must then show no
    // shortened clause.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        cdst_env env(options{
            {"cdst.instantiate", on ? "true" : "false"}, {"cdst.lrat_use", "true"}, {"cdst.binary_mode", "false"}});
        const std::string path = env.path("proof.txt");
        cd_solver s;
        s.init();
        ASSERT_TRUE(s.trace_proof(path));
        cdst::testing::load(s, f);
        cdst::InternalState& in = *s.get_internal();
        // Sets up by hand what the collection of candidates works on: no watches, and for each
        // irredundant clause that is not garbage an entry and a count under each of its literals.
        in.reset_watches();
        in.init_occs();
        in.init_noccs();
        for (cdst::Clause* c : in.clauses) {
            if (c->garbage() || c->redundant()) continue;
            for (int lit : *c) {
                in.occs(lit).push_back(c);
                ++in.noccs(lit);
            }
        }
        for (int v = 1; v <= in.max_var; ++v) in.flags(v).clear(Flags::elim);
        cdst::Instantiator inst;
        // The candidates are stored in inst, so they outlive the occurrence lists reset right
        // after. With the option off inst stays empty and instantiate is not called.
        if (in.opts.instantiate) in.collect_instantiation_candidates(inst);
        in.reset_occs();
        in.reset_noccs();
        if (!inst.candidates.empty()) in.instantiate(inst);
        std::vector<int> sizes;
        for (const cdst::Clause* c : in.clauses)
            if (!c->garbage()) sizes.push_back(c->size);
        // Sizes are listed in input order. The first two clauses both shrink to 2 | 3 and stay as
        // two clauses, the third keeps three literals, and -4 | -5 had two from the start.
        EXPECT_EQ(sizes, on ? std::vector<int>({2, 2, 3, 2}) : std::vector<int>({3, 3, 3, 2}));
        EXPECT_EQ(in.stats.instantiated, on ? 2 : 0);
        EXPECT_EQ(in.level(), 0);
        for (int v = 1; v <= in.max_var; ++v) EXPECT_EQ(in.val(v), 0) << v;
        in.init_watches();
        in.connect_watches(false);
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
        EXPECT_TRUE(s.close_proof_trace());
        // Every strengthening carries a chain the checker accepts.
        std::vector<zb::testing::sat::lrat_step> steps;
        ASSERT_TRUE(zb::testing::sat::parse_lrat_text(zb::testing::read_bytes(path), steps));
        EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps, false));
        // Looks for 2 | 3 as an added lemma. It has to be present exactly when the option is on,
        // which ties the shorter clauses to a derivation in the proof.
        const bool derived = std::any_of(steps.begin(), steps.end(), [](const zb::testing::sat::lrat_step& st) {
            std::vector<int> l = st.literals;
            std::sort(l.begin(), l.end());
            return !st.deletion && l == std::vector<int>({2, 3});
        });
        EXPECT_EQ(derived, on);
    }
}

TEST(cdst_condition, globally_blocked_clauses_leave_with_the_autarky_as_witness) {
    struct condition_case {
        const char* name;
        clause_list formula;
        std::int64_t tried;
        // Each record is a zero, the witness literals, a zero and the clause. 0 5 0 3 5 says that
        // 3 | 5 was removed and that making 5 true repairs it. The first case holds two such
        // records, both with the witness 3 4.
        std::vector<int> removed_records;  // tail of the extension stack
    };
    // The decision phases make every variable true. Clauses without a true
    // literal make the negations of their false literals conditional.
    const std::vector<condition_case> cases = {
        // -1 | -2 makes 1 and 2 conditional; 3 and 4 are the autarky and
        // satisfy the other two clauses on their own.
        {"autarky outside the conditional part", {{1, 3}, {-1, -2}, {2, 4}}, 2, {0, 3, 4, 0, 1, 3, 0, 3, 4, 0, 2, 4}},
        // Both true literals of 1 | 2 are conditional: not tried.
        {"satisfied by conditional literals only", {{1, 2}, {-1, -2}}, 0, {}},
        // Dropping 1 leaves 1 | -3 without a true literal, so 3 turns
        // conditional: 3 | 5 keeps 5 and is removed with 5 as witness.
        {"the witness moves to another literal", {{3, 5}, {-1, -2}, {1, -3}}, 1, {0, 5, 0, 3, 5}},
        // As before, but 6 is conditional too: 3 | 6 loses its last
        // autarky literal and stays.
        {"the drops take the last autarky literal", {{3, 6}, {-1, -2}, {1, -3}, {-6, -7}}, 1, {}},
    };
    for (const condition_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A walk writes its result into the saved phases, which would replace the all-true
        // assignment that the cases are built on.
        cdst_env env(options{{"cdst.condition_use", "true"}, {"cdst.walk_use", "false"}});
        cd_solver s;
        s.init();
        cdst::testing::load(s, c.formula);
        cdst::InternalState& in = *s.get_internal();
        const std::int64_t before = in.stats.current.irredundant;
        const std::vector<int> stack_before = in.external->extension_stack;
        in.condition(false);
        EXPECT_EQ(in.stats.condition_tried, c.tried);
        // A record contains two zeros, so the number of removed clauses follows from the expected
        // list: four zeros in the first case mean two clauses.
        const auto removed = static_cast<std::int64_t>(std::count(c.removed_records.begin(), c.removed_records.end(), 0)) / 2;
        EXPECT_EQ(in.stats.conditioned, removed);
        EXPECT_EQ(in.stats.current.irredundant, before - removed);
        // Compares just what this call appended, whatever was on the stack before it.
        std::vector<int> added(in.external->extension_stack.begin() + static_cast<std::ptrdiff_t>(stack_before.size()),
                               in.external->extension_stack.end());
        EXPECT_EQ(added, c.removed_records);
        EXPECT_EQ(in.level(), 0);
        // None of the formulas contains a unit, so back at the root the trail has to be empty
        // again.
        EXPECT_TRUE(in.trail.empty());
        for (int v = 1; v <= in.max_var; ++v) EXPECT_EQ(in.val(v), 0) << v;
        // Searching with false phases falsifies the removed clauses: the
        // witnesses must repair the model.
        for (int v = 1; v <= in.max_var; ++v) in.phases.saved[static_cast<std::size_t>(v)] = -1;
        // In the first case only -1 | -2 is left, which all variables false satisfies while 1 | 3
        // and 2 | 4 fail. Making the witness 3 and 4 true repairs both without touching -1 | -2.
        ASSERT_EQ(s.solve(), cdst::testing::sat);
        EXPECT_TRUE(cdst::testing::model_satisfies(s, c.formula));
    }
}

// Conditioning may be called in the middle of the search. The test records trail, values and
// level, makes the call, and demands the same state back, even though clauses were removed.
TEST(cdst_condition, a_call_above_the_root_leaves_the_search_state_as_it_was) {
    // 1 at the root, 2 decided (propagating 3); the rest is left to the call.
    const clause_list f = {{1}, {-2, 3}, {3, 4}, {-4, -5}, {5, 6}, {-3, 5, 7}};
    {
        // Off by default.
        cdst_env off;
        cd_solver t;
        t.init();
        cdst::testing::load(t, f);
        // A decision is made and the conflict count set high, so that neither the level nor the
        // limit can be the reason for the refusal, which leaves the option.
        t.get_internal()->search_assume_decision(internal_of(t, 2));
        t.get_internal()->stats.conflicts = 1000000;
        EXPECT_FALSE(t.get_internal()->conditioning());
    }
    cdst_env env(options{{"cdst.condition_use", "true"}, {"cdst.condition_interval", "1"}});
    cd_solver s;
    s.init();
    cdst::testing::load(s, f);
    cdst::InternalState& in = *s.get_internal();
    ASSERT_TRUE(in.propagate());
    EXPECT_FALSE(in.conditioning());  // at the root
    in.search_assume_decision(internal_of(s, 2));
    ASSERT_TRUE(in.propagate());
    in.stats.conflicts = 10;
    EXPECT_TRUE(in.conditioning());
    // Copied by value, since the call is free to backtrack and assign in between. Comparing the
    // trail also covers the order of assignments, which the values alone would not show.
    const std::vector<int> trail(in.trail.begin(), in.trail.end());
    std::vector<int> values;
    for (int v = 1; v <= in.max_var; ++v) values.push_back(in.val(v));
    in.condition(true);
    EXPECT_GE(in.stats.conditioned, 1);
    EXPECT_EQ(std::vector<int>(in.trail.begin(), in.trail.end()), trail);
    EXPECT_EQ(in.level(), 1);
    for (int v = 1; v <= in.max_var; ++v) EXPECT_EQ(in.val(v), values[static_cast<std::size_t>(v - 1)]) << v;
    // 3 was propagated through -2 | 3, so the trail does have a reason clause. The flag that marks
    // such clauses must still be cleared again when the call ends.
    for (const cdst::Clause* c : in.clauses) EXPECT_FALSE(c->has(cdst::Clause::f_reason));
    // The next call waits for the interval times the calls so far.
    EXPECT_EQ(in.limits.condition, 10 + 2);
    // The option is on and the solver is above the root, but the count is still at 10 conflicts
    // and the limit now lies at 12.
    EXPECT_FALSE(in.conditioning());
    ASSERT_EQ(s.solve(), cdst::testing::sat);
    EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
}

// Every technique alone at a schedule that makes it run, then all of them.
TEST(cdst_inprocessing, differential_over_option_sets_with_checked_answers_and_proofs) {
    const options frequent = {{"cdst.elim_interval", "1"}, {"cdst.subsume_interval", "1"},
                              {"cdst.reduce_interval", "10"}, {"cdst.walk_use", "false"}};
    // Starts from a copy of the frequent schedule and lets the extra entries win on the same key,
    // so a set can switch walk_use back on although the base switches it off.
    auto with = [&](options extra) {
        options o = frequent;
        for (const auto& [k, v] : extra) o[k] = v;
        return o;
    };
    const std::vector<std::pair<std::string, options>> sets = {
        {"nothing", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
                          {"cdst.probe_use", "false"}})},
        {"elim", with({{"cdst.subsume", "false"}, {"cdst.vivify", "false"}, {"cdst.elim_substitut", "false"},
                       {"cdst.probe_use", "false"}})},
        {"elim with gates", with({{"cdst.subsume", "false"}, {"cdst.vivify", "false"}, {"cdst.probe_use", "false"}})},
        {"subsume", with({{"cdst.elim_use", "false"}, {"cdst.vivify", "false"}, {"cdst.probe_use", "false"}})},
        {"vivify", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.probe_use", "false"},
                         {"cdst.vivify_redundant_eff", "1000"}})},
        {"ternary", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
                          {"cdst.probe_min_eff", "0"}})},
        {"transred", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.probe_use", "false"}})},
        {"probe", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
                        {"cdst.decompose_use", "false"}, {"cdst.deduplicate_use", "false"}})},
        {"probe without resolvents",
         with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
               {"cdst.probe_hbr", "false"}})},
        {"decompose", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
                            {"cdst.probe_rounds", "1"}, {"cdst.probe_min_eff", "0"}})},
        {"walk and lucky phases",
         with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
               {"cdst.probe_use", "false"}, {"cdst.walk_use", "true"}})},
        {"block", with({{"cdst.subsume", "false"}, {"cdst.vivify", "false"}, {"cdst.probe_use", "false"},
                        {"cdst.block_use", "true"}})},
        {"cover", with({{"cdst.subsume", "false"}, {"cdst.vivify", "false"}, {"cdst.probe_use", "false"},
                        {"cdst.cover_use", "true"}})},
        {"instantiate", with({{"cdst.subsume", "false"}, {"cdst.vivify", "false"}, {"cdst.probe_use", "false"},
                              {"cdst.instantiate", "true"}})},
        {"condition", with({{"cdst.elim_use", "false"}, {"cdst.subsume", "false"}, {"cdst.vivify", "false"},
                            {"cdst.probe_use", "false"}, {"cdst.condition_use", "true"},
                            {"cdst.condition_interval", "1"}})},
        {"all", frequent},
        {"all with walks", with({{"cdst.walk_use", "true"}})},
    };
    // A mix of both answers, so that model checks and proof checks both get work: five pigeons in
    // four holes or an odd cycle with two colours have no solution, while an even cycle with two
    // colours has one.
    std::vector<std::pair<std::string, clause_list>> formulas = {
        {"php 5 4", zb::testing::sat::pigeonhole(5, 4)},
        {"parity 6 contradicted", cdst::testing::parity_chain(6, true)},
        {"parity 7", cdst::testing::parity_chain(7, false)},
        {"odd cycle 2 colours", cdst::testing::colouring(7, 2, false)},
        {"even cycle 2 colours", cdst::testing::colouring(8, 2, false)},
        {"cycle with chords 3 colours", cdst::testing::colouring(7, 3, true)},
    };
    for (unsigned seed = 1; seed <= 8; ++seed)
        formulas.emplace_back("random " + std::to_string(seed), zb::testing::sat::random_kcnf(seed, 20, 88));
    // Brute force once per formula, not once per option set.
    std::vector<int> expected_status;
    // Stored in the order of the formulas, which is why the loop below runs over an index. With 17
    // option sets, two proof formats and 14 formulas, this means 14 brute force runs instead of
    // 476.
    for (const auto& named : formulas) expected_status.push_back(zb::testing::sat::brute_force_status(named.second));
    for (const auto& [set_name, set] : sets) {
        // Each set runs once per proof format, since LRAT also needs the chain of each step and so
        // takes other paths through the techniques.
        for (const bool lrat : {false, true}) {
            options o = set;
            o["cdst.binary_mode"] = "false";
            if (lrat) o["cdst.lrat_use"] = "true";
            cdst_env env(o);
            for (std::size_t fi = 0; fi < formulas.size(); ++fi) {
                const auto& [name, f] = formulas[fi];
                SCOPED_TRACE(set_name + " / " + name + (lrat ? " / lrat" : " / drat"));
                const int expected = expected_status[fi];
                // The same name serves all runs of a set, so a proof has to be read and checked
                // before the next formula is started.
                const std::string path = env.path("proof.txt");
                // Declared outside the inner block, because the solver is destroyed there before
                // the answer is compared and the proof is read.
                int result = 0;
                {
                    cd_solver s;
                    s.init();
                    ASSERT_TRUE(s.trace_proof(path));
                    cdst::testing::load(s, f);
                    s.limit("preprocessing", 1);
                    s.limit("localsearch", 2);
                    result = s.solve();
                    if (result == 10) {
                        EXPECT_TRUE(cdst::testing::model_satisfies(s, f));
                    }
                    EXPECT_TRUE(s.close_proof_trace());
                }
                // An ASSERT ends the whole test, so a wrong status stops the run here; checking a
                // proof for the wrong answer would add nothing.
                ASSERT_EQ(result, expected);
                // A satisfiable answer has been verified by its model already. What follows needs
                // a refutation, which exists just for the result 20.
                if (result != 20) continue;
                const std::string data = zb::testing::read_bytes(path);
                if (lrat) {
                    std::vector<zb::testing::sat::lrat_step> steps;
                    ASSERT_TRUE(zb::testing::sat::parse_lrat_text(data, steps));
                    EXPECT_TRUE(zb::testing::sat::lrat_checker(f).check(steps));
                } else {
                    std::vector<zb::testing::sat::drat_step> steps;
                    ASSERT_TRUE(zb::testing::sat::parse_drat_text(data, steps));
                    // The DRAT steps carry no chains, so here the checker has to find the
                    // justification of each lemma itself, whereas the LRAT branch follows the
                    // recorded ones.
                    EXPECT_TRUE(zb::testing::sat::drat_checker(f).check(steps));
                }
            }
        }
    }
}

}  // namespace
