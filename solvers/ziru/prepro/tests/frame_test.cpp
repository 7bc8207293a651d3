// Technique strings, clean-up, labelling, export, the interface and its
// printing and options.
#include <gtest/gtest.h>

#include "core/testing/service_env.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

TEST(PreproFrame, TechniqueStrings) {
    struct row {
        std::string text;
        bool valid;
    };
    const std::vector<row> rows = {
        {"[u]#[uvsrgVGc]", true}, {"", true},       {"[u]#", true},     {"#uvs", true},     {"u[v[sr]]", true},
        {"P", true},              {"[]", false},    {"]", false},       {"[u", false},      {"u]", false},
        {"x", false},             {"#x", false},    {"v#u", false},     {"u#v#s", false},   {"u v", false},
        {"u1", false},            {"[[u]]#[[]]", false},
    };
    for (const row& r : rows) {
        zb::testing::service_env env;
        Preprocessor p;
        // Both clauses are soft, 5 and 3 under the top of 9, so labelling would give the
        // two-literal clause a new variable. A count that stays at 2 therefore shows the string
        // was refused before the instance was changed.
        p.init1({{1, 2}, {-1}}, {5, 3}, 9);
        const bool ok = p.preprocess(r.text, 10.0, false, false, true, false);
        // "P" is the one row that is well formed yet must fail. It skips the "Invalid techniques"
        // check and gets its own message check after the loop.
        EXPECT_EQ(ok, r.valid && r.text != "P") << r.text;
        if (!r.valid) {
            EXPECT_TRUE(env.log().contains_part("Invalid techniques: ")) << r.text;
            EXPECT_EQ(p.instance.vars, 2) << r.text;  // nothing labelled
        }
    }
    zb::testing::service_env env;
    Preprocessor p;
    p.init1({{1, 2}}, {9}, 9);
    EXPECT_FALSE(p.preprocess("P", 10.0, false, false, true, false));
    EXPECT_TRUE(env.log().contains("Wrong technique type = <P>"));
    EXPECT_EQ(Preprocessor::get_version(0), "2.1.1");
    EXPECT_EQ(Preprocessor::get_version(1), "RovEve 2.1.1");
}

TEST(PreproFrame, UnitPropagationFixesAndShortens) {
    zb::testing::service_env env;
    Preprocessor p;
    // x1 hard unit, x1 in three more clauses, -x1 in two.
    p.init1({{1}, {1, 2}, {1, 3}, {1, 2, 3}, {-1, 2}, {-1, 3, 4}}, {9, 9, 9, 9, 9, 9}, 9);
    // tryUP is called directly here rather than through preprocess, so the test sets up the
    // touched list for the loaded variables itself.
    p.instance.touchedList.init(p.instance.vars);
    // x1 satisfies the first four clauses, which matches the expected 4. The last two lose -x1 and
    // shrink to (x2) and (x3 ∨ x4).
    EXPECT_EQ(p.tryUP(0), 4);
    EXPECT_EQ(live(p.instance), sorted({H({2}), H({3, 4})}));
    // The shortened (x2) is itself a hard unit, so the full "u" run picks it up and leaves (x3 ∨
    // x4).
    EXPECT_TRUE(p.preprocess("u", 10.0, true, false, true, false));
    EXPECT_EQ(live(p.instance), sorted({H({3, 4})}));
    // Opposite hard units leave the empty hard clause.
    Preprocessor q;
    q.init1({{1}, {-1}}, {9, 9}, 9);
    EXPECT_TRUE(q.preprocess("u", 10.0, false, false, true, false));
    EXPECT_EQ(live(q.instance), sorted({H({})}));
}

TEST(PreproFrame, CleanUpOfDuplicatesTautologiesAndEmptySofts) {
    zb::testing::service_env env;
    Preprocessor p;
    p.init1({{1, 2}, {2, 1}, {1, 2}, {3, -3}, {2, 3}, {2, 3}, {3, 4}, {3, 4}}, {1, 2, 4, 9, 9, 5, 9, 9}, 9);
    EXPECT_TRUE(p.preprocess("", 10.0, false, false, true, false));
    // Soft copies merge into the last (weight 7); a soft copy of a hard
    // clause goes; of two hard copies the first stays; the tautology goes.
    const auto& in = p.instance;
    EXPECT_EQ(in.clauseRemoved[0] + in.clauseRemoved[1], 2);
    EXPECT_EQ(in.clauseRemoved[3], 1);
    EXPECT_EQ(in.clauseRemoved[4], 0);
    EXPECT_EQ(in.clauseRemoved[5], 1);
    EXPECT_EQ(in.clauseRemoved[6], 0);
    EXPECT_EQ(in.clauseRemoved[7], 1);
    // Dropping the soft copy of weight 5 costs nothing: each model that satisfies the hard (x2 ∨
    // x3) satisfies the copy too, so no weight may be booked as lost.
    EXPECT_TRUE(p.trace.removedWeight.empty() || p.trace.removedWeight[0] == 0);
    // 1 + 2 + 4 = 7 from the merged copies. The 5 of the dropped soft copy must no longer count.
    EXPECT_EQ(in.getWeightSum(0), 7U);
    Preprocessor e;
    // Clause 1 is empty and has weights 3 and 5 for two objectives, so no model can avoid that
    // cost. Clause 2 is empty too but has no weights.
    e.init3({{1}, {}, {}}, {{1}, {3, 5}, {}}, 100);
    EXPECT_EQ(e.removeEmptyClauses(), 1);
    // The unavoidable cost moves to the trace objective by objective, while the empty clause
    // without weights stays, because it cannot be turned into a cost.
    EXPECT_EQ(e.trace.removedWeight, (vec<weight_t>{3, 5}));
    EXPECT_EQ(e.instance.clauseRemoved[2], 0);
}

TEST(PreproFrame, Labelling) {
    zb::testing::service_env env;
    {
        // Units x:2, x:3 and -x:4 leave the label x of weight 1, 4 removed.
        Preprocessor p;
        p.init1({{1}, {1}, {-1}, {1, 2}}, {2, 3, 4, 9}, 9);
        p.identifyLabels();
        // A model falsifies either x, for 2 + 3 = 5, or -x, for 4. So min(5, 4) = 4 is paid in any
        // case and moves to the trace, and 5 - 4 = 1 stays on x.
        EXPECT_EQ(p.trace.removedWeight, (vec<weight_t>{4}));
        EXPECT_EQ(p.instance.slabelPolarity(0), 1);
        EXPECT_EQ(p.instance.labelWeight(0, 0), 1U);
        EXPECT_EQ(live(p.instance), sorted({S({1}, 1), H({1, 2})}));
    }
    {
        Preprocessor p;
        p.init1({{1}, {-1}}, {3, 3}, 9);
        p.identifyLabels();
        // With equal weights the whole 3 is unavoidable and nothing is left over on either side,
        // so neither unit survives and x gets no label.
        EXPECT_EQ(p.trace.removedWeight, (vec<weight_t>{3}));
        EXPECT_TRUE(live(p.instance).empty());
    }
    {
        Preprocessor p;
        p.init3({{1, 2, 3}}, {{0, 7}}, 100);
        p.createLabels();
        EXPECT_EQ(p.instance.vars, 4);
        EXPECT_TRUE(p.instance.clauses[0].isHard());
        // The clause becomes hard by taking the new variable x4 as literal 6. Falsifying the old
        // clause now forces x4 true, which breaks the soft unit -x4 that carries the weights.
        EXPECT_EQ(p.instance.clauses[0].lits, (vec<int>{0, 2, 4, 6}));
        // Bits from 16 up mark labels whose negative literal is the soft unit, one bit per
        // objective. The weight 7 belongs to objective 1, hence bit 16 + 1 = 17.
        EXPECT_EQ(p.instance.labelMask[3], 1U << 17);
        EXPECT_EQ(p.instance.clauses[1].weights, (vec<weight_t>{0, 7}));
    }
    for (weight_t w2 : {5ULL, 6ULL}) {
        // Label matching merges the labels of p∨q and ¬p∨¬q when equal.
        Preprocessor p;
        // p∨q fails only when both are false and ¬p∨¬q only when both are true, so at most one of
        // them is paid. One shared label can stand for both if the weights agree.
        p.init1({{1, 2}, {-1, -2}}, {5, w2}, 100);
        EXPECT_TRUE(p.preprocess("", 10.0, false, false, true, true));
        int labels = 0;
        for (int v = 0; v < p.instance.vars; ++v) labels += p.instance.labelMask[v] != 0 ? 1 : 0;
        EXPECT_EQ(labels, w2 == 5 ? 1 : 2) << w2;
    }
}

TEST(PreproInterface, ExportNumberingReconstructionAndPrinting) {
    zb::testing::service_env env;
    PreprocessorInterface pi;
    pi.init1({{3, -7}, {1, 3}}, {9, 5}, 9, false);
    EXPECT_EQ(pi.inputMaxVar, 7);
    ASSERT_TRUE(pi.preprocess("", 0, 10.0));
    PreprocessorInterface::clause_list clauses;
    vec<weight_t> weights;
    vec<int> labels;
    pi.getInstance(clauses, weights, labels, false, false);
    // The label (new variable 8, negative) comes first in the numbering.
    ASSERT_EQ(labels.size(), 1U);
    EXPECT_EQ(labels[0], -1);
    ASSERT_EQ(clauses.size(), 3U);
    // After the label took 1, numbers follow first appearance in the clauses: x3 becomes 2, x7
    // becomes 3 and x1 becomes 4.
    EXPECT_EQ(clauses[0], (vec<int>{2, -3}));
    EXPECT_EQ(weights, (vec<weight_t>{9, 9, 5}));
    // This model uses the exported numbers, so its -2 sets x3 false and its -3 sets x7 false.
    vec<int> model{1, -2, -3, 4};
    vec<int> out;
    ASSERT_TRUE(pi.reconstruct(model, true, out));
    // The result is back in input numbering with one entry for each of the 7 input variables, even
    // those in no clause, and none for the label.
    ASSERT_EQ(out.size(), 7U);
    EXPECT_EQ(out[2], 3);  // one-polarity x3 is fixed true by the export
    EXPECT_EQ(out[6], -7);
    EXPECT_EQ(out[0], 1);
    std::string text;
    ASSERT_TRUE(pi.printInstance(text, 5));
    EXPECT_EQ(text, "h 2 -3 0\nh 4 2 1 0\no 1 5 -1 0\n");
    std::string bad;
    EXPECT_FALSE(pi.printInstance(bad, 2));
    EXPECT_TRUE(env.log().contains("Invalid output format = 2"));
    std::string sol;
    pi.printSolution({1, 2, 3, 4}, sol, 5, 4);
    // The digits are the values of x1 to x7. x7 prints 0 although the model sets its number 3
    // true: it occurs only negated, so its fixed value wins, as for x3 above.
    EXPECT_EQ(sol, "v 1 1 1 1 1 1 0 \ns OPTIMUM FOUND\no 5\n");
    PreprocessorInterface none;
    none.init1({}, {}, 1, false);
    // There is no result to map back before preprocess has run, so the call must fail.
    EXPECT_FALSE(none.reconstruct({}, true, out));
    ASSERT_TRUE(none.preprocess("", 0, 1.0));
    std::string cnf;
    ASSERT_TRUE(none.printInstance(cnf, 3));
    // An instance without clauses is written as one variable and one tautology, so the output
    // still has a clause and a variable.
    EXPECT_EQ(cnf, "p cnf 1 1\n-1 1 0\n");
}

TEST(PreproInterface, IncrementalNumbering) {
    zb::testing::service_env env;
    PreprocessorInterface pi;
    pi.init1({{2, 3}}, {9}, 9, true);
    EXPECT_EQ(pi.addVar(2), 0);
    // Passing 0 asks for a fresh number. The clause used numbers up to 3, so the label becomes 4,
    // and alterWeight below addresses it by that number.
    EXPECT_EQ(pi.addLabel(0, 4), 4);
    EXPECT_TRUE(pi.addClause({1, -1}));
    // Clauses may bring in numbers not seen before and may repeat a literal, as 5 does here.
    EXPECT_TRUE(pi.addClause({5, 5, 3}));
    EXPECT_TRUE(pi.alterWeight(4, 20));
    EXPECT_TRUE(pi.labelToVar(2));
    PreprocessorInterface plain;
    plain.init1({{1}}, {9}, 9, false);
    // Loaded with the last flag false, the interface refuses later additions: addVar answers 0 and
    // addClause false.
    EXPECT_EQ(plain.addVar(0), 0);
    EXPECT_FALSE(plain.addClause({1}));
}

TEST(PreproInterface, OptionsByName) {
    zb::testing::service_env env;
    PreprocessorInterface pi;
    std::map<std::string, int> iv{{"SE_Lim", 100}, {"SE_Limm", 5}, {"SSR_Lim", 7}};
    std::map<std::string, bool> bv;
    std::map<std::string, double> dv{{"HARD_wlsTimeLimit", 2.5}};
    std::map<std::string, std::uint64_t> uv;
    pi.setOptionVariables(iv, bv, dv, uv);
    EXPECT_EQ(pi.opt.SE_Lim, 100);
    // SSR_Lim is an unsigned 64-bit option, so naming it in the int map is refused and the default
    // stays. The same name in the matching map takes effect below.
    EXPECT_EQ(pi.opt.SSR_Lim, 50000U);
    EXPECT_DOUBLE_EQ(pi.opt.HARD_wlsTimeLimit, 2.5);
    // An accepted entry is taken out of the caller's map, so the two refused ones remain.
    EXPECT_EQ(iv.size(), 2U);
    EXPECT_TRUE(env.log().contains("invalid option [SE_Limm] = <5>"));
    EXPECT_TRUE(env.log().contains("invalid option [SSR_Lim] = <7>"));
    uv["SSR_Lim"] = 9;
    std::map<std::string, int> none;
    pi.setOptionVariables(none, bv, dv, uv);
    EXPECT_EQ(pi.opt.SSR_Lim, 9U);
    pi.set_time_limit(120.0);
    // The limit has to arrive in the options of the inner preprocessor, a different object from
    // the pi.opt checked above.
    EXPECT_DOUBLE_EQ(pi.preprocessor.opt.timeLimit, 120.0);
}

}  // namespace
}  // namespace mxpr
