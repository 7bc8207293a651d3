// The positive-reduct checks and the redundancy techniques built on them:
// label redundancy (d), clause redundancy (D), model-cutting redundancy (M),
// UP-literal redundancy (L) and the extended reduct test of probing.
#include <gtest/gtest.h>

#include "core/testing/service_env.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

// The hard-clause weight `load` uses.
constexpr weight_t c_top = 100;

vec<int> lits(std::initializer_list<int> dimacs) {
    vec<int> out;
    for (int d : dimacs) out.push_back(dimacs_to_internal(d));
    std::sort(out.begin(), out.end());
    return out;
}

// Optimum of the live instance, hard clauses included, by brute force over
// its variables.
weight_t live_optimum(const Preprocessor& p) {
    wcnf f;
    f.vars = p.instance.vars;
    weight_t sum = 0;
    const auto all = live(p.instance);
    for (const live_clause& c : all) sum += c.hard ? 0 : c.weight;
    f.top = sum + 1;
    for (const live_clause& c : all) {
        f.clauses.push_back(c.lits);
        f.weights.push_back(c.hard ? f.top : c.weight);
    }
    const weight_t o = brute_force(f);
    return o >= f.top ? c_hard_weight : o;
}

TEST(PreproRedundancy, ReductChecks) {
    zb::testing::service_env env;
    {
        // The empty clause: no satisfied clause, the reduct holds only the
        // empty clause.
        Preprocessor p;
        load(p, {{1, 2}}, {c_top});
        p.prepareSatSolver();
        vec<int> empty;
        EXPECT_FALSE(p.checkFilteredPositiveReduct(empty, {}, {}, false));
        EXPECT_EQ(p.stats["check_filtered_positive_reduct_unsat"], 1);
        EXPECT_EQ(p.stats["check_filtered_positive_reduct_size"], 0);
    }
    {
        // (x1) follows from (x1 ∨ x2), (x1 ∨ ¬x2) by propagation: true at
        // once, no reduct and no statistics.
        Preprocessor p;
        load(p, {{1, 2}, {1, -2}}, {c_top, c_top});
        p.prepareSatSolver();
        EXPECT_TRUE(p.checkExtendedPositiveReduct(lits({1}), {}, {}));
        EXPECT_TRUE(p.stats.empty() || p.stats.count("check_filtered_positive_reduct_calls") == 0);
    }
    struct reduct_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        vec<int> clause;
        vec<int> equivalents;
        bool plain;
        bool redundant;
    };
    const reduct_case cases[] = {
        // Nothing constrains x1: (x1) is redundant.
        {"free", {{2, 3}}, lits({1}), {}, false, true},
        {"free_plain", {{2, 3}}, lits({1}), {}, true, true},
        // (¬x1 ∨ x2) and (¬x1 ∨ ¬x2) leave (x1) no way out.
        {"blocked_both_ways", {{-1, 2}, {-1, -2}}, lits({1}), {}, false, false},
        {"blocked_both_ways_plain", {{-1, 2}, {-1, -2}}, lits({1}), {}, true, false},
        // With x1 ≡ x2 and α = {¬x1}: (¬x1 ∨ x2) is satisfied and adds
        // (¬x1), which contradicts (x1).
        {"equivalence", {{2, 3}}, lits({1}), {dimacs_to_internal(1), dimacs_to_internal(2)}, false, false},
        // A list of one element adds nothing.
        {"one_equivalent", {{2, 3}}, lits({1}), {dimacs_to_internal(1)}, false, true},
        // Under ¬x1, (x1 ∨ x2) implies the untouched x2 of (¬x1 ∨ x2): the
        // filter leaves that clause out, the plain reduct keeps (¬x1).
        {"implied_untouched_part", {{-1, 2}, {1, 2}}, lits({1}), {}, false, true},
        {"implied_untouched_part_plain", {{-1, 2}, {1, 2}}, lits({1}), {}, true, false},
        // x2 is not implied (¬x2 is only fixed by a unit): (¬x1) goes in.
        {"untouched_part_kept", {{-1, 2}, {-2, 3}, {-3}}, lits({1}), {}, false, false},
    };
    for (const reduct_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, std::vector<weight_t>(c.cls.size(), c_top));
        p.prepareSatSolver();
        vec<int> clause = c.clause;
        const bool r = c.plain ? p.checkPositiveReduct(clause, {}) : p.checkFilteredPositiveReduct(clause, {}, c.equivalents, false);
        EXPECT_EQ(r, c.redundant) << c.name;
        const char* key = c.plain ? (r ? "check_positive_reduct_sat" : "check_positive_reduct_unsat")
                                  : (r ? "check_filtered_positive_reduct_sat" : "check_filtered_positive_reduct_unsat");
        EXPECT_EQ(p.stats[key], 1) << c.name;
    }
}

TEST(PreproRedundancy, TrimAndCommonElements) {
    zb::testing::service_env env;
    {
        // Assuming ¬x1 propagates ¬x2: x2 goes.
        Preprocessor p;
        load(p, {{1, -2}, {3}}, {c_top, 1});
        p.prepareSatSolver();
        vec<int> c = lits({1, 2});
        EXPECT_EQ(p.trimReductClause(c), 0);
        EXPECT_EQ(c, lits({1}));
    }
    {
        // ¬x1 is refuted: x1 is fixed, the clause comes back empty.
        Preprocessor p;
        load(p, {{1, 3}, {1, -3}, {1, 2, 4}}, {c_top, c_top, c_top});
        p.prepareSatSolver();
        vec<int> c = lits({1, 2});
        EXPECT_EQ(p.trimReductClause(c), 3);
        EXPECT_TRUE(c.empty());
        EXPECT_EQ(p.trace.stepKinds.back(), Trace::set_var);
        EXPECT_TRUE(live(p.instance).empty());
    }
    struct common_case {
        vec<int> a;
        vec<int> b;
        std::size_t k;
        std::size_t result;
    };
    const common_case cases[] = {
        {{1, 2, 3}, {2, 3, 4}, 1, 2}, {{1, 2, 3}, {2, 3, 4}, 2, 0}, {{1, 2}, {}, 0, 0}, {{1, 5, 9}, {1, 5, 9}, 2, 3},
        {{1, 2, 3, 4}, {5, 6, 7, 8}, 0, 0},
    };
    for (const common_case& c : cases) {
        vec<int> a = c.a;
        vec<int> b = c.b;
        EXPECT_EQ(hasMoreInCommon(a, b, c.k), c.result);
    }
}

TEST(PreproRedundancy, LabelRedundancy) {
    zb::testing::service_env env;
    struct label_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;
        int lit;  // DIMACS literal of the label tried
        int checks;
        int result;
        std::vector<live_clause> after;
    };
    const label_case cases[] = {
        // The only clause with ¬x3 shares x1, x2 with nothing to pay: the
        // clause (x1 ∨ x2) is proved, replaces it, and x3 is fixed true.
        {"free_group", {{3}, {-3, 1, 2}, {-1, 4}}, {5, c_top, c_top}, 3, 20, 1, {H({1, 2}), H({-1, 4})}},
        // ¬x4 (weight 2) is paid for x3 (weight 5): x3 is fixed true and its
        // clause keeps the rest.
        {"paid_label", {{3}, {4}, {-3, -4, 1}}, {5, 2, c_top}, 3, 20, -1, {H({-4, 1}), S({4}, 2)}},
        // Too dear: the only other label weighs more than x3.
        {"too_dear", {{3}, {4}, {-3, -4, 1}}, {2, 5, c_top}, 3, 20, 0, {H({-3, -4, 1}), S({3}, 2), S({4}, 5)}},
        // One other literal only: every partition fails.
        {"short_clause", {{3}, {-3, 1}}, {5, c_top}, 3, 20, 0, {H({-3, 1}), S({3}, 5)}},
        // ¬x3 occurs nowhere.
        {"no_clause", {{3}, {1, 2}}, {5, c_top}, 3, 20, 0, {H({1, 2}), S({3}, 5)}},
        // No checks allowed.
        {"no_checks", {{3}, {-3, 1, 2}}, {5, c_top}, 3, 0, 0, {H({-3, 1, 2}), S({3}, 5)}},
    };
    for (const label_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, c.w);
        const weight_t before = live_optimum(p);
        p.opt.LRED_maxUNSATReductChecksPerLabel = c.checks;
        p.log.startTechnique(Log::label_red);
        p.prepareSatSolver();
        EXPECT_EQ(p.tryREDOnLit(dimacs_to_internal(c.lit)), c.result) << c.name;
        EXPECT_EQ(live(p.instance), sorted(c.after)) << c.name;
        EXPECT_EQ(live_optimum(p), before) << c.name;
    }
    // The letter over the whole instance, and the trace replayed.
    const std::vector<std::vector<int>> cls = {{3}, {-3, 1, 2}, {-1, 4}};
    const std::vector<weight_t> w = {5, c_top, c_top};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doPreprocess("d", 0, 0, false, true), 1);
    EXPECT_EQ(live(p.instance), sorted({H({1, 2}), H({-1, 4})}));
    EXPECT_EQ(p.stats["red_labels_a"], 1);
    EXPECT_EQ(p.stats["added_reduct_clauses"], 1);
    EXPECT_EQ(p.stats["LabelRed_timeouts_pos"], 1);
    EXPECT_EQ(p.trace.stepKinds.back(), Trace::set_var);
    expect_replay_satisfies(p, cls, w, {1, -2, 3, 4});
    expect_replay_satisfies(p, cls, w, {-1, 2, -3, -4});
}

TEST(PreproRedundancy, PartitionOfTheClausesOfALabel) {
    zb::testing::service_env env;
    // Three clauses with ¬x5, three groups: each is its own seed.
    Preprocessor p;
    load(p, {{5}, {-5, 1, 2, 3}, {-5, 1, 2}, {-5, 3, 4, 6}}, {4, c_top, c_top, c_top});
    Preprocessor::red_partition part;
    EXPECT_EQ(p.findREDPartitionForLit(dimacs_to_internal(5), 3, part, 4), 2);
    ASSERT_EQ(part.size(), 3U);
    EXPECT_EQ(part[0].first.size(), 2U);  // smallest group first
    EXPECT_EQ(part[2].first.size(), 3U);
    // Two groups: the first clause is the first seed, the third overlaps it
    // least; the second joins the first group, which keeps x1 and x2.
    part.clear();
    EXPECT_EQ(p.findREDPartitionForLit(dimacs_to_internal(5), 2, part, 4), 2);
    ASSERT_EQ(part.size(), 2U);
    EXPECT_EQ(part[0].first.size(), 2U);
    EXPECT_EQ(part[1].first.size(), 3U);
    // More groups than clauses fails.
    part.clear();
    EXPECT_EQ(p.findREDPartitionForLit(dimacs_to_internal(5), 4, part, 4), 0);
}

std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST(PreproRedundancy, ClauseRedundancy) {
    zb::testing::service_env env;
    {
        // (x1 ∨ … ∨ x20) beside (¬x1 ∨ x2): removed, and a model that
        // falsifies it takes the reduct's values on its variables.
        const std::vector<std::vector<int>> cls = {range(1, 20), {-1, 2}, {21}};
        const std::vector<weight_t> w = {c_top, c_top, 1};
        Preprocessor p;
        load(p, cls, w);
        EXPECT_EQ(p.doPreprocess("D", 0, 0, false, true), 1);
        EXPECT_EQ(live(p.instance), sorted({H({-1, 2}), S({21}, 1)}));
        EXPECT_EQ(p.trace.stepKinds.back(), Trace::red);
        std::vector<int> allFalse;
        for (int v = 1; v <= 20; ++v) allFalse.push_back(-v);
        allFalse.push_back(21);
        expect_replay_satisfies(p, cls, w, allFalse);
    }
    {
        // Each xi forces the label yi false (cost 1 each): the long clause
        // must stay, or the optimum would drop from 1 to 0.
        std::vector<std::vector<int>> cls = {range(1, 20)};
        std::vector<weight_t> w = {c_top};
        for (int i = 1; i <= 20; ++i) {
            cls.push_back({-i, 20 + i});
            w.push_back(c_top);
            cls.push_back({-(20 + i)});
            w.push_back(1);
        }
        Preprocessor p;
        load(p, cls, w);
        EXPECT_EQ(p.doPreprocess("D", 0, 0, false, true), 0);
        EXPECT_EQ(p.instance.clauseRemoved[0], 0);
    }
    {
        // 19 literals are not tried.
        Preprocessor p;
        load(p, {range(1, 19), {-1, 2}}, {c_top, c_top});
        EXPECT_EQ(p.doPreprocess("D", 0, 0, false, true), 0);
    }
}

TEST(PreproRedundancy, ModelCuttingRedundancy) {
    zb::testing::service_env env;
    // Three unlabelled variables: the first block holds all three cutting
    // literals. The model differs between runs, so only costs are asserted.
    const std::vector<std::vector<int>> cls = {{1, 2}, {2, 3}, {-4}, {-1, 4}};
    const std::vector<weight_t> w = {c_top, c_top, 1, c_top};
    Preprocessor p;
    load(p, cls, w);
    const weight_t before = live_optimum(p);
    const std::size_t clauses = p.instance.clauses.size();
    const int r = p.doPreprocess("M", 0, 0, false, true);
    EXPECT_GE(r, 1);
    EXPECT_EQ(p.stats["tryModelCuttingRED_modelFound"], 1);
    EXPECT_EQ(p.stats["modelcutting_models"], 1);
    EXPECT_GE(p.stats["modelcutting_clauses"], 1);
    EXPECT_GT(p.instance.clauses.size(), clauses);
    EXPECT_EQ(live_optimum(p), before);
    {
        // Offered literals by hand, with trimming before the check: ¬x2 is
        // already false under ¬x1 and is skipped; at two literals the
        // candidate (x1 ∨ x3) is checked, proved and added.
        Preprocessor q;
        load(q, {{1, 2}, {3, 4}}, {c_top, c_top});
        q.opt.MRED_trimBefore = true;
        q.log.startTechnique(Log::model_red);
        q.prepareSatSolver();
        vec<int> C;
        vec<int> P;
        vec<int> U;
        EXPECT_EQ(q.modelCuttingNewLit(C, P, U, 2, dimacs_to_internal(1)), 0);
        EXPECT_EQ(q.modelCuttingNewLit(C, P, U, 2, dimacs_to_internal(-2)), 0);
        EXPECT_EQ(C.size(), 1U);
        EXPECT_EQ(q.modelCuttingNewLit(C, P, U, 2, dimacs_to_internal(3)), 1);
        EXPECT_TRUE(C.empty() && P.empty() && U.empty());
        EXPECT_EQ(live(q.instance), sorted({H({1, 2}), H({3, 4}), H({1, 3})}));
        EXPECT_EQ(q.stats["added_reduct_clauses"], 1);
    }
    // No model: nothing happens.
    Preprocessor unsat;
    load(unsat, {{1}, {-1}, {2}}, {c_top, c_top, 1});
    EXPECT_EQ(unsat.doPreprocess("M", 0, 0, false, true), 0);
    EXPECT_EQ(unsat.stats.count("tryModelCuttingRED_modelFound"), 0U);
}

TEST(PreproRedundancy, UnitPropagationLiteralRedundancy) {
    zb::testing::service_env env;
    struct lit_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;
        int lit;
        int result;
        int variables;  // removed variables counted
        int labels;     // removed labels counted
    };
    const lit_case cases[] = {
        // x1 only positive: the unit (x1) is redundant.
        {"pure", {{1, 2}, {1, 3}}, {c_top, c_top}, 1, 1, 1, 0},
        // The label x4 follows by propagation.
        {"implied_label", {{4}, {4, 5}, {4, -5}}, {1, c_top, c_top}, 4, 1, 0, 1},
        // The complement of a label is never fixed.
        {"complement_of_label", {{4}, {-4, 5}}, {1, c_top}, -4, 0, 0, 0},
        // x1 implies x2, x3 and ¬x3: the unit (x1) is no redundant clause.
        {"not_redundant", {{-1, 2}, {-1, -2, 3}, {-3, -1}}, {c_top, c_top, c_top}, 1, 0, 0, 0},
    };
    for (const lit_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, c.w);
        const weight_t before = live_optimum(p);
        p.log.startTechnique(Log::uplit_red);
        p.prepareSatSolver();
        EXPECT_EQ(p.tryUPLitRED(dimacs_to_internal(c.lit)), c.result) << c.name;
        EXPECT_EQ(p.log.removed[Log::uplit_red].variables, c.variables) << c.name;
        EXPECT_EQ(p.log.removed[Log::uplit_red].labels, c.labels) << c.name;
        EXPECT_EQ(live_optimum(p), before) << c.name;
    }
    // The letter: x1 is fixed true, its clauses go, and the trace replays.
    const std::vector<std::vector<int>> cls = {{1, 2}, {1, 3}, {5}};
    const std::vector<weight_t> w = {c_top, c_top, 1};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_GE(p.doPreprocess("L", 0, 0, false, true), 1);
    EXPECT_EQ(live(p.instance), sorted({S({5}, 1)}));
    expect_replay_satisfies(p, cls, w, {-1, -2, -3, -4, 5});
}

TEST(PreproRedundancy, ExtendedReductTestOfProbing) {
    zb::testing::service_env env;
    // (x1 ∨ x2) beside (¬x2 ∨ x3), (x1 ∨ ¬x3), (x2 ∨ x3 ∨ x4): neither the
    // occurrence test nor propagation shows it, the extended reduct does.
    const std::vector<std::vector<int>> cls = {{-2, 3}, {1, -3}, {2, 3, 4}};
    Preprocessor p;
    load(p, cls, {c_top, c_top, c_top});
    p.prepareSatSolver();
    EXPECT_TRUE(p.testBinaryRedundancy(0, 2, {}, {}, 8));
    EXPECT_EQ(p.stats["FLE_binRED_extFPR"], 1);
    // The time plan refuses: no answer, nothing counted.
    Preprocessor q;
    load(q, cls, {c_top, c_top, c_top});
    q.prepareSatSolver();
    q.log.timeBudget = 0.0;
    q.log.startTimer();
    EXPECT_FALSE(q.testBinaryRedundancy(0, 2, {}, {}, 8));
    EXPECT_EQ(q.stats["FLE_binRED_extFPR"], 0);
}

}  // namespace
}  // namespace mxpr
