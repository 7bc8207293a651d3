// Seeded random small weighted instances through the interface with each
// technique letter alone, the default string and all letters: the exported
// instance's optimum plus the removed weight is the brute-force optimum, and
// the reconstructed model satisfies every hard clause of the input with
// exactly that cost.
#include <gtest/gtest.h>

#include <random>

#include "core/testing/service_env.h"
#include "solvers/ziru/prepro/tests/prepro_util.h"

namespace mxpr {
namespace {

using namespace mxpr::testing;

wcnf random_wcnf(std::mt19937& rng) {
    wcnf f;
    f.vars = 3 + static_cast<int>(rng() % 8);
    const int hard = static_cast<int>(rng() % static_cast<unsigned>(2 * f.vars));
    const int soft = 1 + static_cast<int>(rng() % 7);
    auto clause = [&](int maxLen) {
        std::vector<int> c;
        const int len = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxLen));
        for (int i = 0; i < len; ++i) {
            const int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(f.vars));
            c.push_back(rng() % 2 != 0 ? v : -v);
        }
        return c;
    };
    weight_t sum = 0;
    for (int i = 0; i < soft; ++i) {
        f.clauses.push_back(clause(3));
        // Tied weights make the label techniques fire.
        f.weights.push_back(1 + rng() % 3);
        sum += f.weights.back();
    }
    f.top = sum + 1;
    for (int i = 0; i < hard; ++i) {
        f.clauses.push_back(clause(4));
        f.weights.push_back(f.top);
    }
    return f;
}

void check(const wcnf& f, const std::string& techniques, int seed, int redTechniques = 0) {
    const weight_t expected = brute_force(f);
    PreprocessorInterface pi;
    pi.init1(f.zclauses(), f.zweights(), f.top, false);
    pi.opt.FLE_redTechniques = redTechniques;
    pi.opt.FLE_redTechniquesActivate = 5.0;
    pi.setLabelMatching(true);
    pi.setSkipTechnique(seed % 2 == 0 ? 0 : 20);
    ASSERT_TRUE(pi.preprocess(techniques, 0, 100.0)) << techniques;
    PreprocessorInterface::clause_list clauses;
    vec<weight_t> weights;
    vec<int> labels;
    pi.getInstance(clauses, weights, labels, false, false);
    wcnf g;
    g.top = pi.getTopWeight();
    g.vars = static_cast<int>(pi.solverToVar.size());
    ASSERT_LE(g.vars, 22);
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        g.clauses.emplace_back(clauses[i].begin(), clauses[i].end());
        g.weights.push_back(weights[i]);
    }
    const auto removed = pi.getRemovedWeight();
    const weight_t rw = removed.empty() ? 0 : removed[0];
    std::vector<int> model;
    const weight_t inner = brute_force(g, &model);
    const std::string where = techniques + " seed " + std::to_string(seed);
    if (expected >= f.top) {
        EXPECT_GE(inner, g.top) << where;
        return;
    }
    ASSERT_LT(inner, g.top) << where;
    EXPECT_EQ(inner + rw, expected) << where;
    vec<int> out(model.begin(), model.end());
    ASSERT_TRUE(pi.reconstruct(out, true, out)) << where;
    ASSERT_EQ(out.size(), static_cast<std::size_t>(pi.inputMaxVar));
    EXPECT_EQ(cost_of(f, std::vector<int>(out.begin(), out.end())), expected) << where;
    // Not only the optimum: a search may end at any model of the
    // preprocessed instance, and each one must come back as a model of the
    // input that pays no more than it does plus the removed weight.
    if (g.vars > 10) return;
    std::vector<int> point(static_cast<std::size_t>(g.vars));
    for (std::uint64_t m = 0; m < (std::uint64_t{1} << g.vars); ++m) {
        for (int v = 0; v < g.vars; ++v) point[static_cast<std::size_t>(v)] = ((m >> v) & 1U) != 0 ? v + 1 : -(v + 1);
        const weight_t paid = cost_of(g, point);
        if (paid >= g.top) continue;
        vec<int> back(point.begin(), point.end());
        ASSERT_TRUE(pi.reconstruct(back, true, back)) << where;
        const weight_t input_cost = cost_of(f, std::vector<int>(back.begin(), back.end()));
        ASSERT_LT(input_cost, f.top) << where << " model " << m;
        ASSERT_LE(input_cost, paid + rw) << where << " model " << m;
    }
}

TEST(PreproSoundness, RandomInstancesEveryString) {
    zb::testing::service_env env;
    const std::vector<std::string> strings = {"u", "v", "s", "r", "c", "l", "g", "b", "[b]#u", "e", "h", "[eh]", "i", "t", "H", "p", "T", "V", "m", "G", "S", "Q", "U", "[U]#[uUvsrg]", "R", "[uR]", "a", "[ua]", "[u]#[uvsrgVGc]",
                                              "[bus]#[buvsrilceaghptmGSQTVdDMLHUR]", "[uvsrlgc]", "d", "[ud]", "D", "M", "[uM]", "L", "[uL]"};
    for (const std::string& t : strings) {
        std::mt19937 rng(20261217);
        for (int seed = 0; seed < 150; ++seed) {
            const wcnf f = random_wcnf(rng);
            check(f, t, seed);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Label matching merges the label of a clause C = a ∨ b (its hard form
// ¬L ∨ a ∨ b) with the label L2 of a clause ¬a ∨ ¬b written as ¬L2 ∨ ¬a ∨
// ¬b. A soft unit clause makes an input variable a label; when that variable
// also occurs in a hard clause, it is no label to drop: making it false in
// reconstruction would break that clause.
TEST(PreproSoundness, LabelMatchingKeepsLabelsThatOccurElsewhere) {
    zb::testing::service_env env;
    struct shape {
        const char* name;
        wcnf f;
    };
    const shape shapes[] = {
        // x4 is the soft unit and occurs in the hard 1 ∨ 4.
        {"small", {{{1, 4}, {-4, -2, -3}, {4}, {2, 3}, {-1}}, {4, 4, 1, 1, 1}, 4, 4}},
        {"eight variables",
         {{{4, -5}, {8, 6}, {1, 7}, {-2, -7, -3}, {-8, 2}, {-6}, {2, 3}, {-4}, {7}, {3, 5}, {-1}},
          {7, 7, 7, 7, 7, 1, 1, 1, 1, 1, 1},
          7,
          8}},
    };
    for (const shape& s : shapes) {
        for (const char* techniques : {"[u]#[uvsrgVGc]", "[u]#[uvsrg]", "#"}) {
            for (int seed : {0, 1}) {
                SCOPED_TRACE(s.name);
                check(s.f, techniques, seed);
            }
        }
    }
}

// Probing with the redundancy tests switched on bit by bit: each added
// binary clause, forced value and equivalence keeps the optimum.
TEST(PreproSoundness, ProbingWithRedundancyTests) {
    zb::testing::service_env env;
    for (int bits : {0x1, 0x3, 0x7, 0x17, 0x8, 0x9, 0x1F}) {
        std::mt19937 rng(20261218);
        for (int seed = 0; seed < 150; ++seed) {
            const wcnf f = random_wcnf(rng);
            check(f, "[uR]", seed, bits);
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace mxpr
