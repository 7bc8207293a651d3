// For every encoder, small constraints of every kind: the models of the
// clause set, projected on the input literals, are exactly the assignments
// that satisfy the constraint; every auxiliary variable lies in the
// manager's range; conditionals guard the constraint; incremental bounds
// tighten it.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoder/pb/pb2cnf.h"
#include "encoder/pb/tests/pb_test_util.h"

namespace {

// One configuration under test. It names an encoder for weighted, at-most-k and at-most-one
// constraints together, because the generated shapes and bounds produce all these kinds. The tweak
// is applied last, on top of the three choices.
struct EncoderSetup {
    char const* name;
    PB2CNF_PB_Encoder pb;
    PB2CNF_AMK_Encoder amk;
    PB2CNF_AMO_Encoder amo;
    void (*tweak)(PBConfigClass&);
};

// Rows without extra settings use this, so the test can call tweak without a null check.
void none(PBConfigClass&) {}
void gacMerge(PBConfigClass& c) { c.use_gac_binary_merge = true; }
void gacMergeAllBits(PBConfigClass& c) {
    c.use_gac_binary_merge = true;
    c.binary_merge_no_support_for_single_bits = false;
}
void watchDog(PBConfigClass& c) { c.use_watch_dog_encoding_in_binary_merger = true; }
void plainBdd(PBConfigClass& c) { c.use_real_robdds = false; }
void recursiveBdd(PBConfigClass& c) { c.use_recursive_bdd_test = true; }
void formulaCache(PBConfigClass& c) { c.use_formula_cache = true; }
void dupCheck(PBConfigClass& c) { c.check_for_dup_literals = true; }
void sqrtBimander(PBConfigClass& c) { c.bimander_m_is = BIMANDER_M_IS::N_SQRT; }
void fixedBimander(PBConfigClass& c) {
    c.bimander_m_is = BIMANDER_M_IS::FIXED;
    c.bimander_m = 2;
}
// The shapes have at most six terms, so the splitting limit is lowered to 2 to make splitting
// possible at these sizes.
void smallKProduct(PBConfigClass& c) { c.k_product_minimum_lit_count_for_splitting = 2; }
void kProduct3(PBConfigClass& c) {
    c.k_product_minimum_lit_count_for_splitting = 2;
    c.k_product_k = 3;
}
void commander2(PBConfigClass& c) { c.commander_encoding_k = 2; }
// Twenty clauses are few for the larger shapes, yet the test asserts that encoding succeeds for
// every one of them.
void tinyBudget(PBConfigClass& c) { c.max_clauses_per_constraint = 20; }

using PE = PB2CNF_PB_Encoder;
using KE = PB2CNF_AMK_Encoder;
using OE = PB2CNF_AMO_Encoder;

// The name becomes part of the test name, so it must be unique and consist of letters, digits and
// underscores.
EncoderSetup const setups[] = {
    {"best", PE::BEST, KE::BEST, OE::BEST, none},
    {"best_tiny_budget", PE::BEST, KE::BEST, OE::BEST, tinyBudget},
    {"bdd", PE::BDD, KE::BDD, OE::BDD, none},
    {"bdd_plain_nodes", PE::BDD, KE::BDD, OE::NESTED, plainBdd},
    {"bdd_recursive", PE::BDD, KE::BDD, OE::NESTED, recursiveBdd},
    {"swc_card_bimander", PE::SWC, KE::CARD, OE::BIMANDER, none},
    {"sorting_networks", PE::SORTINGNETWORKS, KE::CARD, OE::COMMANDER, none},
    {"sorting_networks_cached", PE::SORTINGNETWORKS, KE::CARD, OE::COMMANDER, formulaCache},
    {"adder", PE::ADDER, KE::BEST, OE::KPRODUCT, none},
    {"adder_dup_check", PE::ADDER, KE::BEST, OE::BINARY, dupCheck},
    {"binary_merge", PE::BINARY_MERGE, KE::CARD, OE::PAIRWISE, none},
    {"binary_merge_gac", PE::BINARY_MERGE, KE::CARD, OE::PAIRWISE, gacMerge},
    {"binary_merge_gac_all_bits", PE::BINARY_MERGE, KE::CARD, OE::PAIRWISE, gacMergeAllBits},
    {"binary_merge_watch_dog", PE::BINARY_MERGE, KE::CARD, OE::BIMANDER, watchDog},
    {"bimander_sqrt", PE::ADDER, KE::CARD, OE::BIMANDER, sqrtBimander},
    {"bimander_fixed", PE::ADDER, KE::CARD, OE::BIMANDER, fixedBimander},
    {"k_product_split", PE::ADDER, KE::CARD, OE::KPRODUCT, smallKProduct},
    {"k_product_three", PE::BEST, KE::CARD, OE::KPRODUCT, kProduct3},
    {"commander_two", PE::ADDER, KE::CARD, OE::COMMANDER, commander2},
};

struct Shape {
    std::vector<PBL::WeightedLit> lits;
    // The highest variable number, not the number of terms: a repeated variable makes lits longer
    // than n.
    int n;
};

// Unit weights, small positive weights and mixed signs and literals.
std::vector<Shape> shapes() {
    std::vector<Shape> out;
    // A fixed seed, with plain remainders instead of library distributions, gives the same shapes
    // on every platform and in every call. An extra draw anywhere would change all the shapes
    // after it.
    std::mt19937 rng(17);
    for (int n = 1; n <= 5; ++n) {
        Shape unit{{}, n};
        for (int v = 1; v <= n; ++v) unit.lits.emplace_back(v, 1);
        out.push_back(unit);
        Shape weighted{{}, n};
        for (int v = 1; v <= n; ++v) weighted.lits.emplace_back(v, static_cast<std::int64_t>(1 + rng() % 7));
        out.push_back(weighted);
        Shape mixed{{}, n};
        for (int v = 1; v <= n; ++v) {
            int lit = (rng() % 3 == 0) ? -v : v;
            std::int64_t w = static_cast<std::int64_t>(1 + rng() % 5);
            if (rng() % 4 == 0) w = -w;
            mixed.lits.emplace_back(lit, w);
        }
        // Variable 2 now occurs twice, either as the same literal or as its opposite, so the terms
        // have to be merged before encoding. The variable count stays n.
        if (n >= 3) mixed.lits.emplace_back(-2, 2);  // a repeated variable
        out.push_back(mixed);
    }
    Shape six{{}, 6};
    // The weights are 2, 3, 1, 2, 3 and 5, with a sum of 16.
    for (int v = 1; v <= 6; ++v) six.lits.emplace_back(v, v == 6 ? 5 : v % 3 + 1);
    out.push_back(six);
    return out;
}

std::string describe(PBL::PBConstraint const& c) {
    std::string s;
    c.to_string2(s);
    // Conditionals are added to the text because a failing case cannot be repeated without them.
    for (int cond : c.getConditionals()) s += " if " + std::to_string(cond);
    return s;
}

class EncoderModels : public ::testing::TestWithParam<EncoderSetup> {};

// Each shape is encoded for every comparator and bound, with and without a conditional, and its
// models are compared with a brute-force list. Everything is rebuilt for each case, so none
// depends on the one before.
TEST_P(EncoderModels, projected_models_are_exactly_the_satisfying_assignments) {
    EncoderSetup const& setup = GetParam();
    for (Shape const& shape : shapes()) {
        // The sums of the positive and of the negative weights enclose every value the left side
        // can take. With opposite literals of one variable the extremes may be unreachable, which
        // does no harm here.
        std::int64_t sum = 0, neg = 0;
        for (auto const& wl : shape.lits) {
            if (wl.weight > 0) sum += wl.weight;
            if (wl.weight < 0) neg += wl.weight;
        }
        std::vector<std::int64_t> bounds;
        // Going one step beyond both ends includes bounds that always hold and bounds that never
        // do. Two unit weights give -1, 0, 1, 2, 3.
        for (std::int64_t b = neg - 1; b <= sum + 1; ++b) bounds.push_back(b);
        for (PBL::Comparator cmp : {PBL::LEQ, PBL::GEQ, PBL::BOTH}) {
            for (std::size_t bi = 0; bi < bounds.size(); ++bi) {
                for (int conditional = 0; conditional < 2; ++conditional) {
                    std::int64_t const b = bounds[bi];
                    // Picks the second bound for two-sided constraints, mixing wide, narrow and
                    // equal pairs. With the five bounds -1 to 3, index 0 pairs with index 3,
                    // giving -1 to 2, and index 2 pairs with itself, giving exactly 1. The max and
                    // min below put the upper bound first.
                    std::int64_t const other = bounds[(bi * 7 + 3) % bounds.size()];
                    PBL::PBConstraint c = cmp == PBL::BOTH ? PBL::PBConstraint(shape.lits, cmp, std::max(b, other), std::min(b, other))
                                                           : PBL::PBConstraint(shape.lits, cmp, b);
                    int n = shape.n;
                    if (conditional != 0) {
                        // The conditional gets the next variable number, so the brute force also
                        // covers the assignments where it is false. This must come before first is
                        // computed, or an auxiliary variable would take the same number.
                        ++n;
                        c.addConditional(conditional == 1 ? n : -n);
                    }
                    auto config = std::make_shared<PBConfigClass>();
                    config->pb_encoder = setup.pb;
                    config->amk_encoder = setup.amk;
                    config->amo_encoder = setup.amo;
                    setup.tweak(*config);
                    PB2CNF driver(config);
                    VectorClauseDatabase db(config);
                    int const first = n + 1;
                    AuxVarManager aux(first);
                    ASSERT_TRUE(driver.encode2(c, db, aux)) << describe(c);
                    // Conditionals the driver puts on the database must be taken off again, or
                    // they would guard the next constraint encoded into it.
                    EXPECT_TRUE(db.getConditionals().empty());
                    auto const& clauses = db.getClauses();
                    ASSERT_TRUE(pbtest::variablesInRange(clauses, n, first, aux.getBiggestReturnedAuxVar())) << describe(c);
                    EXPECT_EQ(pbtest::projectedModels(clauses, n), pbtest::bruteForce(c, n)) << setup.name << ": " << describe(c);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(pb, EncoderModels, ::testing::ValuesIn(setups),
                         [](::testing::TestParamInfo<EncoderSetup> const& p) { return std::string(p.param.name); });

// ---- incremental

struct IncSetup {
    char const* name;
    PB2CNF_PB_Encoder pb;
    std::int64_t maxClauses;
};

// The last row allows a single clause, yet the initial encoding and each tightening must still
// succeed.
IncSetup const incSetups[] = {
    {"swc", PE::SWC, 1000000},
    {"adder", PE::ADDER, 1000000},
    {"best_prefers_counters", PE::BEST, 1000000},
    {"adder_when_over_budget", PE::BEST, 1},
};

class IncrementalModels : public ::testing::TestWithParam<IncSetup> {};

TEST_P(IncrementalModels, tightened_bounds_keep_exactly_the_satisfying_assignments) {
    IncSetup const& setup = GetParam();
    for (Shape const& shape : shapes()) {
        std::int64_t sum = 0, neg = 0;
        for (auto const& wl : shape.lits) {
            if (wl.weight > 0) sum += wl.weight;
            if (wl.weight < 0) neg += wl.weight;
        }
        for (PBL::Comparator cmp : {PBL::LEQ, PBL::GEQ, PBL::BOTH}) {
            for (int conditional = 0; conditional < 2; ++conditional) {
                int n = shape.n;
                // The starting bounds exclude nothing, so every restriction seen later comes from
                // a tightening step.
                std::int64_t leq = sum, geq = neg;
                IncPBConstraint inc(shape.lits, cmp, leq, geq);
                // A plain constraint that follows the bounds of inc, so that the brute force has
                // something to evaluate. Conditionals and new bounds must be given to both.
                PBL::PBConstraint now(shape.lits, cmp, leq, geq);
                if (conditional != 0) {
                    ++n;
                    inc.addConditional(n);
                    now.addConditional(n);
                }
                auto config = std::make_shared<PBConfigClass>();
                config->pb_encoder = setup.pb;
                config->max_clauses_per_constraint = setup.maxClauses;
                PB2CNF driver(config);
                VectorClauseDatabase db(config);
                AuxVarManager aux(n + 1);
                ASSERT_TRUE(driver.encodeIncInital(inc, db, aux));
                // Tighten step by step, alternating sides, beyond feasibility.
                for (int step = 0; step < 2 * (sum - neg) + 4; ++step) {
                    bool const upper = cmp == PBL::LEQ || (cmp == PBL::BOTH && step % 2 == 0);
                    if (upper) {
                        // Bounds move only towards tighter values, because the clauses of earlier
                        // steps stay in the same database and cannot be taken back.
                        --leq;
                        ASSERT_TRUE(inc.encodeNewLeq(leq, db, aux));
                        now.setLeq(leq);
                    } else {
                        ++geq;
                        ASSERT_TRUE(inc.encodeNewGeq(geq, db, aux));
                        now.setGeq(geq);
                    }
                    ASSERT_TRUE(pbtest::variablesInRange(db.getClauses(), n, n + 1, aux.getBiggestReturnedAuxVar()));
                    // Compared after every step, against all clauses gathered so far, so the
                    // output names the first step that went wrong.
                    EXPECT_EQ(pbtest::projectedModels(db.getClauses(), n), pbtest::bruteForce(now, n))
                        << setup.name << ": " << describe(now) << " step " << step;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(pb, IncrementalModels, ::testing::ValuesIn(incSetups),
                         [](::testing::TestParamInfo<IncSetup> const& p) { return std::string(p.param.name); });

}  // namespace
