// Each technique on a tiny instance where it fires: the exact instance after
// it, and the trace replayed onto a model of the result.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "core/testing/service_env.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

TEST(PreproTechnique, BoundedVariableElimination) {
    zb::testing::service_env env;
    const std::vector<std::vector<int>> cls = {{1, 2}, {-1, 3}, {-1, 4}, {-2}};
    const std::vector<weight_t> w = {100, 100, 100, 3};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.tryBVE2(0), 1);
    EXPECT_EQ(live(p.instance), sorted({H({2, 3}), H({2, 4}), S({-2}, 3)}));
    EXPECT_EQ(p.trace.stepKinds.back(), Trace::bve);
    expect_replay_satisfies(p, cls, w, {-1, 2, -3, 4});
    expect_replay_satisfies(p, cls, w, {1, -2, 3, 4});
    // The pass never eliminates the label x2.
    p.doBVE();
    EXPECT_EQ(live(p.instance), sorted({S({-2}, 3)}));
    // Bound: 2 clauses in P and 3 in N allow 5 resolvents, not 6.
    for (int extra : {0, 1}) {
        std::vector<std::vector<int>> c2 = {{1, 2}, {1, 3}, {-1, 4}, {-1, 5}, {-1, 6}};
        if (extra == 0) c2[4] = {-1, -2, 6};  // one tautological pair
        Preprocessor q;
        load(q, c2, std::vector<weight_t>(c2.size(), 100));
        EXPECT_EQ(q.tryBVE2(0), extra == 0 ? 1 : 0) << extra;
    }
    // A variable only negative: its clauses go, and replay sets it false
    // exactly when one of them has no other true literal.
    Preprocessor n;
    const std::vector<std::vector<int>> c3 = {{-1, 2}, {-1, 3}};
    load(n, c3, {100, 100});
    EXPECT_EQ(n.tryBVE2(0), 1);
    expect_replay_satisfies(n, c3, {100, 100}, {1, -2, 3});
}

TEST(PreproTechnique, GateLimitsResolvents) {
    zb::testing::service_env env;
    Preprocessor p;
    // x1 = ¬a ∧ ¬b written as (x1 ∨ a ∨ b), (¬x1 ∨ ¬a), (¬x1 ∨ ¬b).
    load(p, {{1, 2, 3}, {-1, -2}, {-1, -3}}, {100, 100, 100});
    vec<int> gate;
    EXPECT_TRUE(p.tryBVEGE(0, gate));
    EXPECT_EQ(gate, (vec<int>{0, 1, 2}));
    Preprocessor x;
    load(x, {{1, 2, 3}, {1, -2, -3}, {-1, 2, -3}, {-1, -2, 3}}, {100, 100, 100, 100});
    EXPECT_TRUE(x.searchXor(0, gate));
    EXPECT_EQ(gate.size(), 4U);
    EXPECT_EQ(x.instance.clauses[gate[0]].lits[0] & 1, 1);  // ¬x1 clauses first
}

TEST(PreproTechnique, SubsumptionElimination) {
    zb::testing::service_env env;
    Preprocessor p;
    // Hard {1,2} subsumes {1,2,3}; of two equal hard clauses the smaller
    // index goes; a soft clause never subsumes.
    load(p, {{1, 2}, {1, 2, 3}, {4, 5}, {4, 5}, {6, 7}, {6, 7, 8}}, {100, 100, 100, 100, 100, 100});
    p.instance.addClause({12}, {3});  // x7 label
    p.instance.mkLabel(6, 0, 1);
    EXPECT_GT(p.doSE(), 0);
    EXPECT_EQ(live(p.instance), sorted({H({1, 2}), H({4, 5}), H({6, 7}), S({7}, 3)}));
    EXPECT_EQ(p.instance.clauseRemoved[2], 1);
    // Identical soft clauses: the smaller index goes, weights add up.
    Preprocessor s;
    wcnf f{{{1}, {1}}, {3, 5}, 100, 1};
    s.init1(f.zclauses(), f.zweights(), 100);
    s.log.timePlan(1e9, "");
    EXPECT_EQ(s.doSE(), 1);
    EXPECT_EQ(live(s.instance), sorted({S({1}, 8)}));
    // A hard unit and the identical label clause: the label bits go.
    Preprocessor h;
    load(h, {{1}, {1, 2}}, {7, 100});
    h.instance.addClause({0}, {});
    EXPECT_EQ(h.doSE(), 2);
    EXPECT_EQ(h.instance.labelMask[0], 0U);
}

TEST(PreproTechnique, SelfSubsumingResolution) {
    zb::testing::service_env env;
    struct row {
        std::vector<std::vector<int>> in;
        std::vector<live_clause> out;
    };
    const std::vector<row> rows = {
        {{{1, 2}, {-1, 2, 3}}, {H({1, 2}), H({2, 3})}},
        {{{1, 2}, {-1, 2}}, {H({2})}},
        {{{1, 2, 4}, {-1, 2, 3}}, {H({1, 2, 4}), H({-1, 2, 3})}},
    };
    for (const row& r : rows) {
        Preprocessor p;
        load(p, r.in, std::vector<weight_t>(r.in.size(), 100));
        p.trySSRgen(0);
        EXPECT_EQ(live(p.instance), sorted(r.out));
    }
    Preprocessor lab;
    load(lab, {{1, 2}, {-1, 2}, {1}}, {100, 100, 4});
    EXPECT_EQ(lab.trySSRgen(0), 0);  // label variable
}

TEST(PreproTechnique, BinaryCoreRemoval) {
    zb::testing::service_env env;
    const std::vector<std::vector<int>> cls = {{5}, {6}, {-5, -6}, {1, -5}, {2, -6}};
    const std::vector<weight_t> w = {4, 4, 100, 100, 100};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doBCR(), 1);
    EXPECT_EQ(live(p.instance), sorted({H({1, 2, -6}), S({6}, 4)}));
    EXPECT_EQ(p.trace.removedWeight, (vec<weight_t>{4}));
    EXPECT_EQ(p.log.removed[Log::none].labels + p.log.removed[Log::bcr].labels, 1);
    expect_replay_satisfies(p, cls, w, {-1, 2, 3, 4, 5, -6});
    expect_replay_satisfies(p, cls, w, {1, -2, 3, 4, 5, 6});
    Preprocessor unequal;
    load(unequal, cls, {4, 5, 100, 100, 100});
    EXPECT_EQ(unequal.doBCR(), 0);
}

TEST(PreproTechnique, SubsumedLabels) {
    zb::testing::service_env env;
    for (weight_t w1 : {5ULL, 3ULL}) {
        Preprocessor p;
        load(p, {{3}, {4}, {1, -3, -4}, {2, -4}}, {w1, w1 == 5 ? 3ULL : 5ULL, 100, 100});
        const int n = p.doSLE();
        if (w1 == 5) {
            EXPECT_EQ(n, 1);
            EXPECT_EQ(live(p.instance), sorted({H({1, -4}), H({2, -4}), S({4}, 3)}));
        } else {
            EXPECT_EQ(n, 0);
        }
    }
}

TEST(PreproTechnique, GroupSubsumedLabels) {
    zb::testing::service_env env;
    for (weight_t wm : {3ULL, 6ULL}) {
        // l (weight 5) and m in one clause: the lighter label pays for the
        // heavier one, which is made true.
        Preprocessor p;
        load(p, {{3}, {4}, {1, -3, -4}}, {5, wm, 100});
        EXPECT_EQ(p.doGSLE(), 1) << wm;
        if (wm == 3) {
            EXPECT_EQ(live(p.instance), sorted({H({1, -4}), S({4}, 3)}));
        } else {
            EXPECT_EQ(live(p.instance), sorted({H({1, -3}), S({3}, 5)}));
        }
    }
    {
        // Two forced labels together heavier than l: l stays.
        Preprocessor p;
        load(p, {{3}, {4}, {5}, {-3, -4}, {-3, -5}}, {5, 3, 3, 100, 100});
        EXPECT_EQ(p.tryGSLE(5, 0), 0);
    }
    // Two clauses share the cheap label a: choosing it covers both.
    Preprocessor g;
    load(g, {{4}, {5}, {6}, {7}, {1, -4, -5, -6}, {2, -4, -5, -7}, {-6, 3}, {-7, 3}}, {4, 3, 2, 2, 100, 100, 100, 100});
    EXPECT_EQ(g.tryGSLE(7, 0), 1);
}

TEST(PreproTechnique, GroupedSatisfiabilityTests) {
    zb::testing::service_env env;
    {
        // The label x1 can never be true: it is fixed false at its cost.
        const std::vector<std::vector<int>> cls = {{1}, {-1, 2}, {-1, -2}};
        Preprocessor p;
        load(p, cls, {2, 100, 100});
        EXPECT_EQ(p.doTMS(), 1);
        EXPECT_EQ(live(p.instance), sorted({S({}, 2)}));
        expect_replay_satisfies(p, cls, {2, 100, 100}, {});
        EXPECT_EQ(p.doTMS(), 0);
    }
    {
        // x1 is a backbone literal of the hard clauses.
        const std::vector<std::vector<int>> cls = {{1, 2}, {1, -2}, {3}};
        Preprocessor p;
        load(p, cls, {100, 100, 1});
        int total = 0;
        for (int n = p.doBBTMS(-1); n != 0; n = p.doBBTMS(-1)) total += n;
        EXPECT_EQ(total, 1);
        EXPECT_EQ(live(p.instance), sorted({S({3}, 1)}));
        expect_replay_satisfies(p, cls, {100, 100, 1}, {-1, -2, 3});
        EXPECT_LT(p.bestCost, c_hard_weight);  // models were offered to the cost check
        EXPECT_EQ(p.doBBTMS(0), 0);
    }
    EXPECT_EQ(Preprocessor::getM(100, 0.5), 10);
    EXPECT_EQ(Preprocessor::getM(12, 0.5), 4);
    EXPECT_EQ(Preprocessor::getM(4, 0.5), 2);
    EXPECT_EQ(Preprocessor::getM(3, 0.5), 1);
}

TEST(PreproTechnique, AtMostOneLabelGroups) {
    zb::testing::service_env env;
    // At most one of x1 (weight 3), x2 and x3 (weight 5 each) is true.
    const std::vector<std::vector<int>> cls = {{1}, {2}, {3}, {-1, -2}, {-1, -3}, {-2, -3}};
    const std::vector<weight_t> w = {3, 5, 5, 100, 100, 100};
    struct row {
        bool useMax;
        weight_t removed;
        std::vector<live_clause> softs;
    };
    const std::vector<row> rows = {
        // The group adds 6 and leaves x2 and x3 at 2, which form a second
        // group of their own.
        {false, 8, {S({-4}, 3), S({-5}, 2)}},
        {true, 8, {S({-1}, 2), S({-4}, 5)}},
    };
    for (const row& r : rows) {
        Preprocessor p;
        load(p, cls, w);
        p.doAM1(true, false, r.useMax);
        EXPECT_EQ(p.trace.removedWeight, (vec<weight_t>{r.removed})) << r.useMax;
        const std::vector<live_clause> all = live(p.instance);
        std::vector<live_clause> softs;
        for (const live_clause& c : all) {
            if (!c.hard) softs.push_back(c);
        }
        EXPECT_EQ(softs, sorted(r.softs)) << r.useMax;
        EXPECT_EQ(std::count(all.begin(), all.end(), H({1, 2, 3, 4})), 1) << r.useMax;
    }
    // Unit weights under halving thresholds: no pass at all.
    Preprocessor u;
    load(u, cls, {1, 1, 1, 100, 100, 100});
    EXPECT_EQ(u.doAM1(true, true, true), 0);
    EXPECT_TRUE(u.trace.removedWeight.empty());
}

TEST(PreproTechnique, BlockedClauses) {
    zb::testing::service_env env;
    // (a ∨ b) and (¬a ∨ ¬b): both go in one visit of a.
    const std::vector<std::vector<int>> cls = {{1, 2}, {-1, -2}, {3}};
    Preprocessor p;
    load(p, cls, {100, 100, 2});
    EXPECT_EQ(p.tryBCE(1), 1);
    EXPECT_EQ(p.tryBCE(0), 1);
    EXPECT_EQ(live(p.instance), sorted({S({3}, 2)}));
    for (const std::vector<int>& m : {std::vector<int>{1, 2, 3}, std::vector<int>{-1, -2, 3}, std::vector<int>{-1, 2, 3}}) {
        expect_replay_satisfies(p, cls, {100, 100, 2}, m);
    }
    EXPECT_TRUE(p.doBCE2());
    // A clause with a literal whose complement meets every clause of ¬l.
    Preprocessor q;
    load(q, {{1, 2}, {-1, -2, 3}, {-1, -2, 4}, {2, 5}}, {100, 100, 100, 100});
    EXPECT_EQ(q.tryBCE(0), 1);
}

TEST(PreproTechnique, EquivalentLiteralsOfTheImplicationGraph) {
    zb::testing::service_env env;
    // x1 and x2 are equivalent: x2 becomes x1 everywhere.
    const std::vector<std::vector<int>> cls = {{-1, 2}, {-2, 1}, {2, 3}, {-2, 4, 5}, {6}};
    const std::vector<weight_t> w = {100, 100, 100, 100, 1};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doBIG(false), 1);
    EXPECT_EQ(live(p.instance), sorted({H({1, 3}), H({-1, 4, 5}), S({6}, 1)}));
    EXPECT_EQ(p.trace.stepKinds.back(), Trace::set_equal);
    expect_replay_satisfies(p, cls, w, {1, -2, -3, 4, 5, 6});
    expect_replay_satisfies(p, cls, w, {-1, 2, 3, -4, -5, 6});
    // A literal equivalent to its negation: contradicting units.
    Preprocessor q;
    load(q, {{-1, 2}, {-2, -1}, {1, -3}, {3, 1}, {1, 2, 4}}, {100, 100, 100, 100, 100});
    q.doBIG(false);
    int units = 0;
    for (const live_clause& c : live(q.instance)) units += c.hard && c.lits.size() == 1 ? 1 : 0;
    EXPECT_EQ(units, 2);
    EXPECT_TRUE(q.doBIG2(false));
}

TEST(PreproTechnique, LiteralPairs) {
    zb::testing::service_env env;
    // a's only clause is (a ∨ d); ¬d occurs only beside ¬a: d true, a false.
    const std::vector<std::vector<int>> cls = {{1, 2}, {-2, -1, 3}, {-1, 4}, {5}};
    const std::vector<weight_t> w = {100, 100, 100, 3};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.trySIE(0), 3);
    EXPECT_EQ(live(p.instance), sorted({S({5}, 3)}));
    expect_replay_satisfies(p, cls, w, {1, -2, -3, -4, 5});
    // A literal of a live variable in no clause is fixed false.
    Preprocessor q;
    load(q, {{-1, 2}, {-1, 3}}, {100, 100});
    EXPECT_EQ(q.trySIE(0), 2);
    EXPECT_TRUE(live(q.instance).empty());
}

TEST(PreproTechnique, LabelExtension) {
    zb::testing::service_env env;
    // Label x1 relaxes (¬x1 ∨ x2 ∨ x3); (¬x2 ∨ x4) is blocked on ¬x2 once
    // that clause is set aside, and gets ¬x1 too.
    const std::vector<std::vector<int>> cls = {{1}, {-1, 2, 3}, {-2, 4}, {-4, 3, 5}, {-5, -3}};
    const std::vector<weight_t> w = {4, 100, 100, 100, 100};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_GE(p.tryLS(0), 1);
    const auto all = live(p.instance);
    EXPECT_EQ(std::count(all.begin(), all.end(), H({-2, 4, -1})), 1);
    EXPECT_EQ(p.trace.stepKinds.back(), Trace::ls);
    expect_replay_satisfies(p, cls, w, {-1, 2, -3, -4, -5});
    Preprocessor none;
    load(none, {{1}, {2, 3}}, {4, 100});
    EXPECT_EQ(none.tryLS(0), 0);
}

TEST(PreproTechnique, HardeningByTheBestModelsCost) {
    zb::testing::service_env env;
    // The search assumes the heaviest part (x1) and stops there: its model
    // falsifies x2 and x3, bound 2. x1 (weight 10) is hardened, the labels
    // of weight 1 stay. Without the local-search improvement (which would
    // find the bound 1).
    const std::vector<std::vector<int>> cls = {{1}, {2}, {3}, {-1, -2}};
    const std::vector<weight_t> w = {10, 1, 1, 100};
    Preprocessor p;
    load(p, cls, w);
    p.opt.HARD_improveTimeLimit = 0;
    p.log.startTechnique(Log::hard);
    EXPECT_EQ(p.tryHARD(), 1);
    EXPECT_EQ(live(p.instance), sorted({H({-2}), S({2}, 1), S({3}, 1)}));
    EXPECT_EQ(p.bestCost, 2U);
    EXPECT_EQ(p.stats["best_model_from_asearch"], 1.0);
    // Unsatisfiable hard clauses: the search ends without a model.
    Preprocessor unsat;
    load(unsat, {{1}, {2}, {-1, 3}, {-1, -3}, {-3, 4}, {3, -4}}, {2, 2, 100, 100, 100, 100});
    unsat.instance.addClause({}, {});
    unsat.log.startTechnique(Log::hard);
    EXPECT_EQ(unsat.tryHARD(), 0);
    EXPECT_EQ(unsat.stats["no_best_model"], 1.0);
    // No labels: the search runs and hardens nothing.
    Preprocessor none;
    load(none, {{1, 2}}, {100});
    EXPECT_EQ(none.doHARD(), 0);
}

TEST(PreproTechnique, LabelConflictStrengthening) {
    zb::testing::service_env env;
    // Labels x3 and x4 cannot both be true: (x1 ∨ ¬x3 ∨ ¬x4) loses x1.
    const std::vector<std::vector<int>> cls = {{3}, {4}, {1, -3, -4}, {-3, 2}, {-4, -2}, {-1, 5}};
    const std::vector<weight_t> w = {1, 1, 100, 100, 100, 100};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doFLP(), 1);
    const auto all = live(p.instance);
    EXPECT_EQ(std::count(all.begin(), all.end(), H({-3, -4})), 1);
    // One label occurrence whose label fails: the label is fixed false.
    Preprocessor q;
    load(q, {{3}, {1, 2, -3}, {-3, 2}, {-3, -2}}, {1, 100, 100, 100});
    EXPECT_EQ(q.doFLP(), 1);
    EXPECT_TRUE(q.instance.isVarRemoved(2) || q.instance.litClauses[4].empty());
}

TEST(PreproTechnique, LongListsFindTheSameSubsumptionsAsAllPairs) {
    zb::testing::service_env env;
    std::mt19937 rng(161);
    // Short lists, then lists of hundreds of clauses sharing literal 1 (some
    // beyond the 700 where the search renumbers literals by frequency).
    for (int round = 0; round < 216; ++round) {
        const bool longList = round >= 200;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;
        const int vars = longList ? 8 : 3 + static_cast<int>(rng() % 4);
        const int n = longList ? 300 + static_cast<int>(rng() % 600) : 4 + static_cast<int>(rng() % 20);
        for (int i = 0; i < n; ++i) {
            std::vector<int> c;
            if (longList) c.push_back(1);
            const int len = 1 + static_cast<int>(rng() % (longList ? 4U : 3U));
            for (int j = 0; j < len; ++j) {
                const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(vars));
                c.push_back(rng() % 2 != 0 ? v : -v);
            }
            cls.push_back(c);
            w.push_back(rng() % 3 == 0 ? 1 + rng() % 3 : 100);
        }
        std::vector<live_clause> results[2];
        for (int forced = 0; forced < 2; ++forced) {
            Preprocessor p;
            wcnf f{cls, w, 100, vars};
            p.init1(f.zclauses(), f.zweights(), 100);
            p.log.timePlan(1e9, "");
            if (forced == 0) {
                p.opt.SE_Lim = 1 << 30;
            } else {
                p.opt.SE_Lim = 0;
                p.opt.SE_HashLim = -1;
                p.opt.SE_AmsLexLim = 0;
            }
            p.doSE();
            results[forced] = live(p.instance);
        }
        ASSERT_EQ(results[0], results[1]) << "round " << round;
    }
}


TEST(PreproTechnique, ProbingFixesFailedAndForcedLiterals) {
    zb::testing::service_env env;
    struct probe_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;
        std::vector<live_clause> after;
        const char* stat;
        std::vector<int> model;  // a model of the result, values of every variable
    };
    const probe_case cases[] = {
        // x1 true propagates x2 and ¬x2: x1 is fixed false, its false probe never runs.
        {"failed", {{-1, 2}, {-1, -2}, {1, 3}, {4}}, {100, 100, 100, 1},
         {H({3}), S({4}, 1)}, "FLE_FLE_success", {-1, 2, 3, 4}},
        // x2 follows from x1 and from ¬x1: fixed true, one forced value.
        {"forced", {{-1, 2}, {1, 2}, {1, 3, 4}, {-3}}, {100, 100, 100, 2},
         {H({1, 3, 4}), S({-3}, 2)}, "FLE_ForcedValues", {1, 2, -3, 4}},
    };
    for (const probe_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, c.w);
        p.prepareSatSolver();
        EXPECT_EQ(p.tryFLE(0, false, true, false, true, false, 0), 1) << c.name;
        EXPECT_EQ(p.stats[c.stat], 1) << c.name;
        EXPECT_EQ(live(p.instance), sorted(c.after)) << c.name;
        expect_replay_satisfies(p, c.cls, c.w, c.model);
    }
}

TEST(PreproTechnique, ProbingSubstitutesEquivalentLiterals) {
    zb::testing::service_env env;
    // x1 ≡ x2; equal occurrence counts, so x1, found first, stays.
    const std::vector<std::vector<int>> cls = {{-1, 2}, {-2, 1}, {2, 3}, {-1, 4, 5}, {6}};
    const std::vector<weight_t> w = {100, 100, 100, 100, 1};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doPreprocess("U", 0, 0, false, true), 1);
    EXPECT_EQ(live(p.instance), sorted({H({1, 3}), H({-1, 4, 5}), S({6}, 1)}));
    EXPECT_EQ(p.stats["FLE_Eqs"], 1);
    EXPECT_EQ(p.stats["doFLE"], 1);
    EXPECT_EQ(p.stats["FLE_stop_position"], 1);
    EXPECT_EQ(p.trace.stepKinds.back(), Trace::set_equal);
    expect_replay_satisfies(p, cls, w, {1, -2, 3, 4, -5, 6});
    expect_replay_satisfies(p, cls, w, {-1, 2, 3, -4, -5, 6});
}

TEST(PreproTechnique, SubstitutionRewritesClausesAndLabels) {
    zb::testing::service_env env;
    {
        // Replacing x1 by x2: (x1 ∨ ¬x2 ∨ x3) goes, (x1 ∨ x2 ∨ x3) and (x1 ∨ x4) lose x1.
        Preprocessor p;
        load(p, {{1, -2, 3}, {1, 2, 3}, {1, 4}, {-1, 5}}, {100, 100, 100, 100});
        p.replaceLit(0, 2);
        p.replaceLit(1, 3);
        EXPECT_EQ(live(p.instance), sorted({H({2, 3}), H({2, 4}), H({-2, 5})}));
    }
    {
        // Before labelling a soft clause may hold both literals or their
        // complements: it loses a literal or goes, and no label appears.
        Preprocessor p;
        wcnf f{{{1, 2}, {1, -2, 3}, {1, 4}}, {3, 3, 100}, 100, 0};
        p.init1(f.zclauses(), f.zweights(), 100);
        p.replaceLit(0, 2);
        EXPECT_EQ(live(p.instance), sorted({S({2}, 3), H({2, 4})}));
        EXPECT_EQ(p.instance.litClauses[2].size(), 2U);
        EXPECT_EQ(p.instance.labelMask[1], 0U);
    }
    struct label_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        std::vector<weight_t> w;
        std::vector<live_clause> after;
        weight_t removed;
        weight_t firstOfB;  // weight of the first clause in the list of x2
    };
    const label_case cases[] = {
        // x2 is no label: the soft (x1):5 becomes (x2):5 and x2 a label.
        {"onto_plain", {{1}, {2, 3}}, {5, 100}, {S({2}, 5), H({2, 3})}, 0, 5},
        // ¬x2 weighs 3: 3 is removed, (¬x2) turns into a weightless (x2)
        // and a new (x2) carries the remaining 2 at the front.
        {"onto_opposite", {{1}, {-2}, {2, 3}}, {5, 3, 100}, {S({2}, 0), S({2}, 2), H({2, 3})}, 3, 2},
        // x2 already a label of weight 4: its clause ends with 9.
        {"onto_label", {{1}, {2}, {2, 3}}, {5, 4, 100}, {S({2}, 9), H({2, 3})}, 0, 9},
    };
    for (const label_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, c.w);
        p.replaceLit(0, 2);
        EXPECT_EQ(live(p.instance), sorted(c.after)) << c.name;
        EXPECT_EQ(p.trace.removedWeight.empty() ? weight_t{0} : p.trace.removedWeight[0], c.removed) << c.name;
        EXPECT_EQ(p.instance.clauses[p.instance.litClauses[2][0]].weight(0), c.firstOfB) << c.name;
        EXPECT_EQ(p.instance.labelMask[0], 0U) << c.name;
        EXPECT_NE(p.instance.labelMask[1], 0U) << c.name;
    }
}


TEST(PreproTechnique, ProbingWithRedundantLiterals) {
    zb::testing::service_env env;
    // ¬x1 occurs nowhere and is no label literal: R fixes it false; so is
    // ¬x4, the complement of the label x4, whose soft clause then holds.
    const std::vector<std::vector<int>> cls = {{1, 2}, {1, 3}, {4}};
    const std::vector<weight_t> w = {100, 100, 1};
    Preprocessor p;
    load(p, cls, w);
    EXPECT_EQ(p.doPreprocess("R", 0, 0, false, true), 2);
    EXPECT_EQ(p.stats["FLE_RLE_success"], 2);
    EXPECT_TRUE(live(p.instance).empty());
    expect_replay_satisfies(p, cls, w, {1, -2, -3, 4});
}

TEST(PreproTechnique, BinaryRedundancyTests) {
    zb::testing::service_env env;
    // Clauses (¬x2 ∨ x3), (x1 ∨ ¬x3), (x2 ∨ x3 ∨ x4); the clause tested is (x1 ∨ b).
    const std::vector<std::vector<int>> cls = {{-2, 3}, {1, -3}, {2, 3, 4}};
    struct red_case {
        const char* name;
        int b;
        std::vector<int> UA;
        std::uint32_t t;
        bool redundant;
        const char* stat;
    };
    const red_case cases[] = {
        // ¬x4 occurs nowhere: redundant whatever the bits.
        {"complement_nowhere", 6, {}, 0, true, "FLE_binRED_UP"},
        // Every clause of ¬x2 holds x3 of the implied list.
        {"complement_covered", 2, {3, 4}, 0, true, "FLE_binRED_UP"},
        // No bits and the occurrence test fails: no solver call, no answer.
        {"no_bits", 2, {}, 0, false, nullptr},
        // Bit 2 alone runs neither propagation nor the FPR test.
        {"bit_2_alone", 2, {}, 2, false, nullptr},
        // b = ¬x3 is in the implied list of ¬x1: follows by propagation.
        {"fpr_by_propagation", 5, {1, 5}, 1, true, "FLE_binRED_FPR"},
    };
    for (const red_case& c : cases) {
        Preprocessor p;
        load(p, cls, {100, 100, 100});
        p.prepareSatSolver();
        const vec<int> UA(c.UA.begin(), c.UA.end());
        EXPECT_EQ(p.testBinaryRedundancy(0, c.b, UA, {}, c.t), c.redundant) << c.name;
        if (c.stat != nullptr) {
            EXPECT_EQ(p.stats[c.stat], 1) << c.name;
        }
        EXPECT_EQ(p.stats["FLE_success_accidental"], 0) << c.name;
    }
    // Bits 1 and 2 with ¬b failing: b is fixed true and the answer is no.
    Preprocessor p;
    load(p, {{2, 3}, {2, -3}, {-2, 4}, {1, 4}}, {100, 100, 100, 100});
    p.prepareSatSolver();
    EXPECT_FALSE(p.testBinaryRedundancy(0, 2, {}, {}, 3));
    EXPECT_EQ(p.stats["FLE_success_accidental"], 1);
    EXPECT_EQ(live(p.instance), sorted({H({4}), H({1, 4})}));
}


TEST(PreproTechnique, BoundedVariableAddition) {
    zb::testing::service_env env;
    // a..e are x1..x5; tried from c (x3, code 4) M = {c, d}, K = the clauses with c.
    const std::vector<std::vector<int>> six = {{1, 3}, {1, 4}, {2, 3}, {2, 4}, {5, 3}, {5, 4}};
    const std::vector<weight_t> hard6(6, 100);
    {
        Preprocessor p;
        load(p, six, hard6);
        std::unordered_map<std::uint64_t, int> none;
        EXPECT_EQ(p.tryBVA(4, none), 1);
        EXPECT_EQ(p.instance.vars, 6);
        EXPECT_EQ(live(p.instance), sorted({H({3, 6}), H({4, 6}), H({1, -6}), H({2, -6}), H({5, -6})}));
        EXPECT_TRUE(none.empty());
    }
    {
        // A clause whose pattern was counted once is not used: b and e
        // alone give no reduction.
        Preprocessor p;
        load(p, six, hard6);
        std::unordered_map<std::uint64_t, int> counts;
        p.addBVAHash(vec<int>{0, 4}, counts);
        EXPECT_EQ(p.tryBVA(4, counts), 0);
        EXPECT_EQ(live(p.instance).size(), 6U);
    }
    struct bva_case {
        const char* name;
        std::vector<std::vector<int>> cls;
        int result;
        std::vector<live_clause> after;
    };
    const bva_case cases[] = {
        {"no_reduction", {{1, 3}, {1, 4}, {2, 3}, {2, 4}}, 0, {H({1, 3}), H({1, 4}), H({2, 3}), H({2, 4})}},
        {"strengthening", {{1, 2, 3}, {1, 2, -3}, {3, 4}}, 1, {H({1, 2}), H({3, 4})}},
        {"units_never_match", {{3}, {4}, {1, 3}}, 0, {H({3}), H({4}), H({1, 3})}},
    };
    for (const bva_case& c : cases) {
        Preprocessor p;
        load(p, c.cls, std::vector<weight_t>(c.cls.size(), 100));
        std::unordered_map<std::uint64_t, int> none;
        EXPECT_EQ(p.tryBVA(4, none), c.result) << c.name;
        EXPECT_EQ(live(p.instance), sorted(c.after)) << c.name;
    }
    // The letter runs until nothing changes; the trace needs no record, and
    // a model of the result restricted to x1..x5 satisfies the input.
    Preprocessor p;
    load(p, six, hard6);
    EXPECT_EQ(p.doPreprocess("a", 0, 0, true, true), 1);
    expect_replay_satisfies(p, six, hard6, {-1, -2, 3, 4, -5, 6});
}

}  // namespace
}  // namespace mxpr
