// Pre-encoding: normalisation, shortcuts and classification.

#include <gtest/gtest.h>

#include <algorithm>

#include "encoder/pb/pre_encoder.h"
#include "encoder/pb/tests/pb_test_util.h"

namespace {

using PBL::WeightedLit;
using pbtest::terms;

// Makes the comparison independent of literal and clause order: {1, -2} becomes {-2, 1}. Repeated
// clauses stay, so a clause added twice still shows as a mismatch.
std::vector<std::vector<int>> sortedClauses(std::vector<std::vector<int>> clauses) {
    for (auto& c : clauses) std::sort(c.begin(), c.end());
    std::sort(clauses.begin(), clauses.end());
    return clauses;
}

// One constraint with the outcome expected of it. DONTCARE marks the rows that are settled during
// pre-encoding; the rows with another type expect no clauses yet.
struct PreCase {
    char const* name;
    PBL::PBConstraint constraint;
    PBTYPE type;
    std::vector<std::vector<int>> clauses;  // compared as sets
    bool unsat;
    // Expected counters of `statistic`; each row has exactly one of them at 1.
    int trivial, clause, amo, amk, pb;
};

TEST(pre_encoder, settles_and_classifies) {
    // Some rows traced: 3 + 2 on the same literal exceeds 4, so -1 is forced. Opposite literals
    // weigh 2 or 3, within 4 either way. -2 x1 + x2 <= 0 fails only for x2 without x1, hence the
    // clause {-2, 1}. In the crossed bounds, weights 2 and 3 both exceed the upper bound 1, and
    // the remaining sum 0 misses the lower bound 2, hence the empty clause beside the two units.
    PreCase const cases[] = {
        {"duplicate_merges_above_bound", PBL::PBConstraint(terms({{1, 3}, {1, 2}}), PBL::LEQ, 4), DONTCARE, {{-1}}, false, 1, 0, 0, 0, 0},
        {"opposite_literals_always_hold", PBL::PBConstraint(terms({{1, 2}, {-1, 3}}), PBL::LEQ, 4), DONTCARE, {}, false, 1, 0, 0, 0, 0},
        {"negative_weight_two_literal_shortcut", PBL::PBConstraint(terms({{1, -2}, {2, 1}}), PBL::LEQ, 0), DONTCARE, {{-2, 1}}, false, 0, 1, 0,
         0, 0},
        {"at_least_one_is_a_clause", PBL::PBConstraint(terms({{1, 1}, {2, 1}, {3, 1}}), PBL::GEQ, 1), DONTCARE, {{1, 2, 3}}, false, 0, 1, 0,
         0, 0},
        {"at_most_one", PBL::PBConstraint(terms({{1, 1}, {2, 1}, {3, 1}, {4, 1}}), PBL::LEQ, 1), AMO, {}, false, 0, 0, 1, 0, 0},
        {"at_most_two", PBL::PBConstraint(terms({{1, 1}, {2, 1}, {3, 1}, {4, 1}}), PBL::LEQ, 2), AMK, {}, false, 0, 0, 0, 1, 0},
        {"lower_bound_is_the_sum", PBL::PBConstraint(terms({{1, 2}, {2, 3}}), PBL::BOTH, 9, 5), DONTCARE, {{1}, {2}}, false, 1, 0, 0, 0, 0},
        {"upper_bound_zero", PBL::PBConstraint(terms({{1, 2}, {2, 3}, {3, 1}}), PBL::LEQ, 0), DONTCARE, {{-1}, {-2}, {-3}}, false, 1, 0, 0, 0,
         0},
        {"bounds_cross", PBL::PBConstraint(terms({{1, 2}, {2, 3}}), PBL::BOTH, 1, 2), DONTCARE, {{}, {-1}, {-2}}, true, 1, 0, 0, 0, 0},
        {"general", PBL::PBConstraint(terms({{1, 2}, {2, 3}, {3, 4}}), PBL::LEQ, 5), PB, {}, false, 0, 0, 0, 0, 1},
    };
    for (auto const& c : cases) {
        // Fresh for each row, so the counters hold this constraint alone. Declared before the
        // encoder, which is given its address, and so destroyed after it.
        statistic stats;
        PreEncoder pre(std::make_shared<PBConfigClass>(), &stats);
        VectorClauseDatabase db;
        SimplePBConstraint s = pre.preEncodePBConstraint(c.constraint, db);
        EXPECT_EQ(s.getType(), c.type) << c.name;
        EXPECT_EQ(sortedClauses(db.getClauses()), sortedClauses(c.clauses)) << c.name;
        EXPECT_EQ(db.isSetToUnsat(), c.unsat) << c.name;
        EXPECT_EQ(stats.trivial, c.trivial) << c.name;
        EXPECT_EQ(stats.clause, c.clause) << c.name;
        EXPECT_EQ(stats.amo, c.amo) << c.name;
        EXPECT_EQ(stats.amk, c.amk) << c.name;
        EXPECT_EQ(stats.pb, c.pb) << c.name;
    }
}

// Mixes a negative weight, a repeated variable, a negated literal and a zero weight. By hand: -2
// x1 becomes 2 on -1 and raises the bounds to 8 and 4, variable 2 merges to 6, and variable 4
// drops out, leaving weights 6, 3, 2 with sum 11.
TEST(pre_encoder, normal_form_invariants) {
    statistic stats;
    PreEncoder pre(std::make_shared<PBConfigClass>(), &stats);
    VectorClauseDatabase db;
    PBL::PBConstraint c(terms({{1, -2}, {2, 5}, {-3, 3}, {2, 1}, {4, 0}}), PBL::BOTH, 6, 2);
    c.addConditional(9);
    SimplePBConstraint s = pre.preEncodePBConstraint(c, db);
    // The conditional has to travel with the result and not stay behind in the database.
    EXPECT_TRUE(db.getConditionals().empty());
    EXPECT_EQ(s.getConditionals(), std::vector<int>{9});
    // Starting at the maximum lets the first weight pass the check for non-increasing order.
    std::int64_t sum = 0, prev = INT64_MAX;
    std::vector<int> vars;
    for (auto const& wl : s.getWeightedLiterals()) {
        EXPECT_GT(wl.weight, 0);
        EXPECT_LE(wl.weight, s.getLeq());
        EXPECT_LE(wl.weight, prev);
        prev = wl.weight;
        sum += wl.weight;
        vars.push_back(std::abs(wl.lit));
    }
    std::sort(vars.begin(), vars.end());
    // Signs were removed above, so a variable left in both polarities would fail here as well.
    EXPECT_EQ(std::adjacent_find(vars.begin(), vars.end()), vars.end());
    EXPECT_EQ(sum, s.getMaxSum());
    EXPECT_EQ(s.getType(), PB);
}

TEST(pre_encoder, both_with_upper_bound_at_the_sum_becomes_a_lower_bound) {
    statistic stats;
    PreEncoder pre(std::make_shared<PBConfigClass>(), &stats);
    VectorClauseDatabase db;
    SimplePBConstraint s = pre.preEncodePBConstraint(PBL::PBConstraint(terms({{1, 2}, {2, 3}, {3, 4}}), PBL::BOTH, 20, 5), db);
    // The lower bound alone, as an upper bound over the negations.
    EXPECT_EQ(s.getComparator(), PBL::LEQ);
    // The weights sum to 9, so a true part of at least 5 means a false part of at most 9 - 5 = 4.
    EXPECT_EQ(s.getLeq(), 4);
    for (auto const& wl : s.getWeightedLiterals()) EXPECT_LT(wl.lit, 0);
}

// The table above expects a two-literal constraint to turn into a clause; the incremental path
// must keep it as a part instead and emit nothing.
TEST(pre_encoder, incremental_keeps_two_literals_as_an_at_most_one_part) {
    statistic stats;
    PreEncoder pre(std::make_shared<PBConfigClass>(), &stats);
    VectorClauseDatabase db;
    IncPBConstraint inc(terms({{1, 1}, {2, 1}}), PBL::LEQ, 1);
    auto part = pre.preEncodeIncPBConstraint(inc, db);
    EXPECT_EQ(part->getType(), AMO);
    // The constraint must hold the very part that was returned.
    EXPECT_EQ(inc.getIncSimplePBConstraint(), part);
    EXPECT_TRUE(db.getClauses().empty());
}

TEST(pre_encoder, refuses_sums_beyond_64_bits_before_adding_anything) {
    statistic stats;
    PreEncoder pre(std::make_shared<PBConfigClass>(), &stats);
    VectorClauseDatabase db;
    // INT64_MAX + 1 does not fit in 64 bits. The conditional is there to show whether a refused
    // constraint leaves anything in the database.
    PBL::PBConstraint big(terms({{1, INT64_MAX}, {2, 1}}), PBL::LEQ, 3);
    big.addConditional(5);
    EXPECT_THROW(pre.preEncodePBConstraint(big, db), PBL::encoding_error);
    EXPECT_TRUE(db.getClauses().empty());
    EXPECT_TRUE(db.getConditionals().empty());
    // INT64_MIN has no positive counterpart in 64 bits, so this weight cannot be flipped to a
    // positive one.
    PBL::PBConstraint minWeight(terms({{1, INT64_MIN}}), PBL::LEQ, 0);
    EXPECT_THROW(pre.preEncodePBConstraint(minWeight, db), PBL::encoding_error);
    // The constraint holds trivially, yet the bound cannot be negated within 64 bits, so it is
    // refused as well.
    PBL::PBConstraint minBound(terms({{1, 1}}), PBL::GEQ, INT64_MIN);
    EXPECT_THROW(pre.preEncodePBConstraint(minBound, db), PBL::encoding_error);
    // The bound that does not apply is not checked.
    PBL::PBConstraint unusedGeq(terms({{1, 1}, {2, 1}, {3, 1}}), PBL::LEQ, 1, INT64_MIN);
    // Runs on the encoder that has just thrown three times, so a refusal must leave it usable.
    EXPECT_EQ(pre.preEncodePBConstraint(unusedGeq, db).getType(), AMO);
}

}  // namespace
