// Exact clause sets, variable numbering and estimates of the encoders on
// small cases.

#include <gtest/gtest.h>

#include "encoder/pb/pb2cnf.h"
#include "encoder/pb/tests/pb_test_util.h"

namespace {

using PBL::Sorting;
using PBL::WeightedLit;
using Clauses = std::vector<std::vector<int>>;
using pbtest::units;

// Pins down what the encoders emit for constraints small enough to check by hand. Tests build a
// constraint, run an encoder on a fresh clause database and variable counter, and compare the
// clauses with a written list, so the order of clauses and of literals inside them counts too.
// Fresh variables start at 100 unless a test asks otherwise, which keeps them apart from the
// inputs. The sorting networks are also checked against a plain count of the true inputs, over
// many shapes and in each direction. Cost estimates are pinned beside the clauses.
SimplePBConstraint amo(int n, bool exactly = false) {
    if (exactly) return SimplePBConstraint(n, 1, AMO, units(n), PBL::BOTH, 1, 1);
    return SimplePBConstraint(n, 1, AMO, units(n), PBL::LEQ, 1);
}

std::shared_ptr<PBConfigClass> cfg() { return std::make_shared<PBConfigClass>(); }

// The database and the variable counter are new on each call, so numbering restarts at first and
// two runs can be compared directly. The encoder belongs to the caller and keeps its state, so a
// test can still ask it for its outputs afterwards.
template <typename E>
Clauses run(E& encoder, SimplePBConstraint const& c, int first = 100) {
    VectorClauseDatabase db;
    AuxVarManager aux(first);
    encoder.encode(c, db, aux);
    return db.getClauses();
}

TEST(amo_encoders, exact_clauses) {
    auto config = cfg();
    Naive_amo_encoder naive(config);
    EXPECT_EQ(run(naive, amo(3)), (Clauses{{-1, -2}, {-1, -3}, {-2, -3}}));
    // The estimate is a cost figure, not a clause count: 6 here for three clauses.
    EXPECT_EQ(naive.encodingValue(amo(3)), 6);

    BDD_Seq_Amo seq(config);
    // Variable 100 records that literal 1 is true: 1 forces 100, and 100 forbids 2.
    EXPECT_EQ(run(seq, amo(2)), (Clauses{{100, -1}, {-100, -2}}));
    EXPECT_EQ(seq.encodingValue(amo(2)), 2);
    EXPECT_TRUE(run(seq, amo(1)).empty());
    // One literal cannot break the bound, so no clause is written, yet the estimate is -1 and not
    // 0.
    EXPECT_EQ(seq.encodingValue(amo(1)), -1);

    AMO_Encoder nested(config);
    // The five literals are split in two, linked by variable 100. At most one of 1, 2, 100 takes
    // three clauses and at most one of 3, 4, 5, not-100 takes six, nine in all. If 1 is true, 100
    // must be false, so not-100 uses up the second group and 3, 4, 5 are false.
    EXPECT_EQ(run(nested, amo(5)),
              (Clauses{{-1, -2}, {-1, -100}, {-2, -100}, {-3, -4}, {-3, -5}, {-3, 100}, {-4, -5}, {-4, 100}, {-5, 100}}));
    EXPECT_EQ(nested.clauseCount(5), 9);

    Binary_AMO_Encoder binary(config);
    // Literals get bit patterns over 100 and 101: 2 sets both, 3 clears 100 and sets 101, 1 only
    // clears 101. Any two patterns clash in some bit, so no two literals can be true together.
    // Three literals leave one pattern spare, which is why literal 1 needs a single clause; four
    // literals need two each, hence 8 below.
    EXPECT_EQ(run(binary, amo(3)), (Clauses{{-1, -101}, {-2, 100}, {-2, 101}, {-3, -100}, {-3, 101}}));
    EXPECT_EQ(binary.encodingValue(amo(3)), 6);
    EXPECT_TRUE(run(binary, amo(1)).empty());
    EXPECT_EQ(run(binary, amo(4)).size(), 8u);

    // Exactly one: the clause of all literals comes first.
    EXPECT_EQ(run(naive, amo(3, true)).front(), (std::vector<int>{1, 2, 3}));

    commander_encoding commander(config);
    // The groups are {1, 2, 3} and {4}, with 100 and 101 as their switches. A true switch turns
    // its group off, and exactly one switch is true. So 1 makes 100 false, which makes 101 true
    // and 4 false.
    EXPECT_EQ(run(commander, amo(4)), (Clauses{{-1, -2}, {-1, -3}, {-2, -3}, {-100, -1}, {-100, -2}, {-100, -3}, {-101, -4}, {100, 101},
                                               {-100, -101}}));

    k_Product kproduct(config);
    // Three literals are too few to split here, so the plain pairwise clauses come out.
    EXPECT_EQ(run(kproduct, amo(3)), run(naive, amo(3)));
    auto one = cfg();
    one->bimander_m_is = BIMANDER_M_IS::FIXED;
    // With a single bucket all four literals share it, no bits are needed to tell buckets apart,
    // and only the pairwise clauses remain.
    one->bimander_m = 1;
    Bimander_amo_encoding bimander(one);
    EXPECT_EQ(run(bimander, amo(4)), run(naive, amo(4)));
}

TEST(amo_encoders, conditionals_are_on_every_clause_and_gone_afterwards) {
    auto config = cfg();
    SimplePBConstraint c = amo(5);
    // The condition is the literal -50, so its negation 50 must end each clause: the constraint
    // binds only while 50 is false.
    c.addConditional(-50);
    std::vector<std::unique_ptr<Encoder>> encoders;
    encoders.emplace_back(new Naive_amo_encoder(config));
    encoders.emplace_back(new BDD_Seq_Amo(config));
    encoders.emplace_back(new AMO_Encoder(config));
    encoders.emplace_back(new Binary_AMO_Encoder(config));
    encoders.emplace_back(new Bimander_amo_encoding(config));
    encoders.emplace_back(new commander_encoding(config));
    encoders.emplace_back(new k_Product(config));
    for (auto& e : encoders) {
        VectorClauseDatabase db;
        AuxVarManager aux(100);
        e->encode(c, db, aux);
        // Conditions are state of the database. One left behind would be added to the clauses of
        // whatever is encoded next.
        EXPECT_TRUE(db.getConditionals().empty());
        // Stops the test on an empty result, which would let the loop below pass without checking
        // anything.
        ASSERT_FALSE(db.getClauses().empty());
        for (auto const& clause : db.getClauses()) EXPECT_EQ(clause.back(), 50);
    }
}

TEST(amo_encoders, settings_that_would_loop_are_refused) {
    auto config = cfg();
    // Groups of one give as many commanders as literals, so the problem would never shrink. The
    // three encoders share this one configuration.
    config->commander_encoding_k = 1;
    config->k_product_k = 1;
    config->k_product_minimum_lit_count_for_splitting = 2;
    config->bimander_m_is = BIMANDER_M_IS::FIXED;
    config->bimander_m = 0;
    commander_encoding commander(config);
    k_Product kproduct(config);
    Bimander_amo_encoding bimander(config);
    for (Encoder* e : std::initializer_list<Encoder*>{&commander, &kproduct, &bimander}) {
        // The estimate reports the refusal as -1, while encoding with the same settings throws, so
        // a caller that skips the estimate still gets an error.
        EXPECT_EQ(e->encodingValue(amo(6)), -1);
        VectorClauseDatabase db;
        AuxVarManager aux(100);
        EXPECT_THROW(e->encode(amo(6), db, aux), PBL::encoding_error);
        EXPECT_TRUE(db.getConditionals().empty());
    }
}

TEST(sorting, small_networks) {
    VectorClauseDatabase db;
    AuxVarManager aux(10);
    std::vector<int> out;
    Sorting::sort(0, {1, 2, 3}, db, aux, out, Sorting::INPUT_TO_OUTPUT);
    EXPECT_TRUE(out.empty());
    // Asking for four outputs of one input gives just one, the input itself, with no clause and no
    // new variable.
    Sorting::sort(4, {7}, db, aux, out, Sorting::BOTH);
    EXPECT_EQ(out, std::vector<int>{7});
    EXPECT_TRUE(db.getClauses().empty());

    Sorting::sort(1, {1, 2}, db, aux, out, Sorting::INPUT_TO_OUTPUT);
    // The result replaces the 7 left in out. Number 10 is the first of the counter, so the two
    // calls above took none.
    EXPECT_EQ(out, std::vector<int>{10});
    EXPECT_EQ(db.getClauses(), (Clauses{{-1, 10}, {-2, 10}}));
    db.clearDatabase();
    Sorting::sort(1, {1, 2}, db, aux, out, Sorting::BOTH);
    // Clearing the database does not reset the counter, hence 11. The added third clause is the
    // other direction: a true output needs a true input.
    EXPECT_EQ(db.getClauses(), (Clauses{{-1, 11}, {-2, 11}, {-11, 1, 2}}));

    EXPECT_EQ(Sorting::counter_sorter_value(3, 3, Sorting::INPUT_TO_OUTPUT), 9);
    // The direct form has one clause per non-empty subset of the inputs: 3 + 3 + 1 = 7, the seven
    // clauses listed further down.
    EXPECT_EQ(Sorting::direct_sorter_value(3, 3, Sorting::INPUT_TO_OUTPUT), 7);
    // Must run before the query for BOTH with the same shape below, which gets this figure back.
    EXPECT_EQ(Sorting::recursive_sorter_value(3, 3, Sorting::INPUT_TO_OUTPUT), 8);
    EXPECT_EQ(Sorting::counter_sorter_value(1, 3, Sorting::INPUT_TO_OUTPUT), 7);
    EXPECT_EQ(Sorting::recursive_sorter_value(1, 3, Sorting::INPUT_TO_OUTPUT), 4);
    // The first direction asked for a shape is the one remembered.
    EXPECT_EQ(Sorting::recursive_sorter_value(3, 3, Sorting::BOTH), 8);

    db.clearDatabase();
    AuxVarManager z(20);
    Sorting::sort(3, {1, 2, 3}, db, z, out, Sorting::INPUT_TO_OUTPUT);
    EXPECT_EQ(out, (std::vector<int>{20, 21, 22}));
    // Each subset of k inputs forces output k, so {1, 3} forces 21, the second output. Subsets
    // come in binary counting order.
    EXPECT_EQ(db.getClauses(), (Clauses{{-1, 20}, {-2, 20}, {-1, -2, 21}, {-3, 20}, {-1, -3, 21}, {-2, -3, 21}, {-1, -2, -3, 22}}));

    Sorting::merge(1, {}, {4, 5, 6}, db, z, out, Sorting::INPUT_TO_OUTPUT);
    // An empty side hands back the other side whole, three outputs even though one was asked for.
    EXPECT_EQ(out, (std::vector<int>{4, 5, 6}));
    // Large shapes: the closed estimates saturate instead of wrapping.
    EXPECT_GT(Sorting::counter_sorter_value(30001, 60000, Sorting::INPUT_TO_OUTPUT), 2700000000LL);
    EXPECT_EQ(Sorting::direct_sorter_value(5, 40, Sorting::INPUT_TO_OUTPUT), INT64_MAX);
}

TEST(sorting, every_direction_counts_correctly) {
    for (int n = 1; n <= 6; ++n)
        for (int m = 1; m <= n + 1; ++m)
            for (auto d : {Sorting::INPUT_TO_OUTPUT, Sorting::OUTPUT_TO_INPUT, Sorting::BOTH}) {
                std::vector<int> in;
                for (int i = 1; i <= n; ++i) in.push_back(i);
                VectorClauseDatabase db;
                // Starts just above the inputs 1 to n, so helper variables never collide with
                // them.
                AuxVarManager aux(n + 1);
                std::vector<int> out;
                Sorting::sort(m, in, db, aux, out, d);
                // The range of m goes one past n to cover this clamping to the number of inputs.
                ASSERT_EQ(static_cast<int>(out.size()), std::min(m, n));
                // For each output: forcing it true / false against the count.
                for (std::size_t o = 0; o < out.size(); ++o) {
                    for (int value = 0; value < 2; ++value) {
                        // Copied for each forced value, so the unit clause added next does not
                        // stay for the following check.
                        auto clauses = db.getClauses();
                        clauses.push_back({value == 1 ? out[o] : -out[o]});
                        auto models = pbtest::projectedModels(clauses, n);
                        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
                            // Output o, counted from 0, stands for "at least o + 1 inputs are
                            // true".
                            bool const atLeast = __builtin_popcount(mask) >= static_cast<int>(o) + 1;
                            bool allowed = true;
                            // With inputs driving outputs, a false output is impossible once the
                            // count is reached. For n = 3 and o = 1, two true inputs rule out
                            // value 0. The next line is the mirror case for outputs driving
                            // inputs.
                            if (value == 0 && atLeast && d != Sorting::OUTPUT_TO_INPUT) allowed = false;
                            if (value == 1 && !atLeast && d != Sorting::INPUT_TO_OUTPUT) allowed = false;
                            if (!allowed) {
                                EXPECT_FALSE(models[mask]) << n << " " << m << " " << d << " " << o;
                            }
                            // The correct value must stay possible in every direction. A wrong
                            // value that the direction does not forbid is left unchecked.
                            if (value == (atLeast ? 1 : 0)) {
                                EXPECT_TRUE(models[mask]) << n << " " << m << " " << d << " " << o;
                            }
                        }
                    }
                }
            }
}

TEST(card_encoding, complement_form_and_incremental_outputs) {
    auto config = cfg();
    CardEncoding card(config);
    // At most 3 of 4: one output of a sort over the negations.
    Clauses three = run(card, SimplePBConstraint(4, 1, AMK, units(4), PBL::LEQ, 3));
    // At most 3 of 4 true equals at least 1 of 4 false, so the last clause asserts one output
    // positively.
    EXPECT_EQ(three.back().size(), 1u);
    EXPECT_GT(three.back()[0], 0);
    Clauses one = run(card, SimplePBConstraint(4, 1, AMK, units(4), PBL::LEQ, 1));
    EXPECT_EQ(one.back().size(), 1u);
    // A bound of 1 is handled on the literals themselves, and the last clause denies an output.
    EXPECT_LT(one.back()[0], 0);

    // Read as sorted outputs: 11 means at least one, 12 at least two, 13 at least three.
    std::vector<int> outs{11, 12, 13};
    CardEncoding::CardIncData data(outs);
    VectorClauseDatabase db;
    AuxVarManager aux(100);
    data.encodeNewGeq(0, db, aux, {});
    EXPECT_TRUE(db.getClauses().empty());
    data.encodeNewLeq(3, db, aux, {});
    EXPECT_TRUE(db.getClauses().empty());
    // At most one means 12 is false; the condition 7 joins the clause negated.
    data.encodeNewLeq(1, db, aux, {7});
    data.encodeNewGeq(2, db, aux, {});
    // Three outputs can never reach four, so an empty clause is written and the database is marked
    // unsatisfiable.
    data.encodeNewGeq(4, db, aux, {});
    EXPECT_EQ(db.getClauses(), (Clauses{{-12, -7}, {12}, {}}));
    EXPECT_TRUE(db.isSetToUnsat());
}

TEST(adder_encoding, exact_cases) {
    auto config = cfg();
    AdderEncoding adder(config);
    Clauses two = run(adder, SimplePBConstraint(2, 1, AMO, units(2), PBL::LEQ, 1));
    // Half adder: sum 100 (4 clauses), carry 101 (3 clauses), then not carry.
    ASSERT_EQ(two.size(), 8u);
    EXPECT_EQ(two.back(), std::vector<int>{-101});
    EXPECT_EQ(adder.getOutputs(), (std::vector<int>{100, 101}));

    Clauses three = run(adder, SimplePBConstraint(3, 1, AMK, units(3), PBL::LEQ, 2));
    ASSERT_EQ(three.size(), 21u);
    // The total 3 has both bits set, so forbidding sum and carry together leaves at most 2.
    EXPECT_EQ(three.back(), (std::vector<int>{-101, -100}));

    std::vector<WeightedLit> w{{1, 4}, {2, 1}};
    Clauses heavy = run(adder, SimplePBConstraint(5, 4, PB, w, PBL::LEQ, 4));
    // Bits of the total, lowest first. Weight 1 puts literal 2 in bit 0, weight 4 puts literal 1
    // in bit 2, and 0 marks a bit nothing feeds. No adder is needed, and only 4 + 1 = 5 exceeds
    // the bound.
    EXPECT_EQ(adder.getOutputs(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(heavy, (Clauses{{-1, -2}}));
    EXPECT_TRUE(run(adder, SimplePBConstraint(5, 4, PB, w, PBL::LEQ, 5)).empty());
    EXPECT_EQ(adder.encodingValue(SimplePBConstraint()), 999999);

    std::vector<int> bits;
    AdderEncoding::numToBits(bits, 3, 5);
    EXPECT_EQ(bits, (std::vector<int>{1, 0, 1}));
    // A number too large for its bits is clamped: 9 becomes 7, not its low three bits. Negative
    // numbers become 0.
    AdderEncoding::numToBits(bits, 3, 9);
    EXPECT_EQ(bits, (std::vector<int>{1, 1, 1}));
    AdderEncoding::numToBits(bits, 3, -1);
    EXPECT_EQ(bits, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(PBL::ld64(0), 0);
    EXPECT_EQ(PBL::ld64(5), 3);
}

TEST(bdd_encoder, exact_cases_and_budget) {
    auto config = cfg();
    BDD_Encoder bdd(config);
    Clauses c = run(bdd, SimplePBConstraint(2, 1, AMO, units(2), PBL::LEQ, 1));
    // Variable 100 is the constant true, fixed by its own clause. Variable 101 is the root: it is
    // asserted last and cannot hold with both literals true.
    EXPECT_EQ(c, (Clauses{{100}, {-2, -1, -101}, {101}}));
    Clauses always = run(bdd, SimplePBConstraint(2, 1, AMO, units(2), PBL::LEQ, 5));
    EXPECT_EQ(always, (Clauses{{100}, {100}}));
    // The bounds are upper then lower, so this asks for at most 2 and at least 3, and the constant
    // true is denied.
    Clauses never = run(bdd, SimplePBConstraint(2, 1, AMO, units(2), PBL::BOTH, 2, 3));
    EXPECT_EQ(never, (Clauses{{100}, {-100}}));

    auto tight = cfg();
    tight->max_clauses_per_constraint = 2;
    BDD_Encoder small(tight);
    std::vector<WeightedLit> w{{1, 5}, {2, 4}, {3, 3}, {4, 2}, {5, 1}};
    // Over the clause budget the estimate gives up with -1, and the flag read next tells that the
    // size was the cause.
    EXPECT_EQ(small.encodingValue(SimplePBConstraint(15, 5, PB, w, PBL::LEQ, 7)), -1);
    EXPECT_TRUE(small.wasToBig());
}

TEST(swc_encoder, exact_counts_and_estimates) {
    auto config = cfg();
    SWC_Encoder swc(config);
    std::vector<WeightedLit> w{{1, 2}, {2, 3}};
    Clauses c = run(swc, SimplePBConstraint(5, 3, PB, w, PBL::LEQ, 3));
    // s(1,1..3) = 100..102, s(2,1..3) = 103..105.
    EXPECT_EQ(c, (Clauses{{-100, 103}, {-101, 104}, {-102, 105}, {-1, 100}, {-1, 101}, {-2, 103}, {-2, 104}, {-2, 105}, {-102},
                          {-100, -2}}));
    std::vector<WeightedLit> ten;
    for (int i = 1; i <= 10; ++i) ten.emplace_back(i, 1);
    EXPECT_EQ(swc.encodingValue(SimplePBConstraint(10, 1, PB, ten, PBL::LEQ, 5)), 100);
    // Asking for both bounds doubles the estimate.
    EXPECT_EQ(swc.encodingValue(SimplePBConstraint(10, 1, PB, ten, PBL::BOTH, 5, 1)), 200);
}

TEST(binary_merge, refuses_both_and_estimates) {
    auto config = cfg();
    BinaryMerge merge(config);
    EXPECT_EQ(merge.encodingValue(SimplePBConstraint(3, 1, AMK, units(3), PBL::BOTH, 2, 1)), -1);
    EXPECT_EQ(merge.encodingValue(SimplePBConstraint(3, 1, AMK, units(3), PBL::LEQ, 2)), 0);
    std::vector<WeightedLit> w{{1, 3}, {2, 2}, {3, 1}};
    auto gac = cfg();
    gac->use_gac_binary_merge = true;
    BinaryMerge perLiteral(gac);
    Clauses c = run(perLiteral, SimplePBConstraint(6, 3, PB, w, PBL::LEQ, 3));
    ASSERT_GE(c.size(), 2u);
    // Literal 1 weighs 3 and fills the bound alone, so it excludes literal 3 (3 + 1 = 4) and
    // literal 2 (3 + 2 = 5). Only these first two clauses are pinned.
    EXPECT_EQ(c[0], (std::vector<int>{-1, -3}));
    EXPECT_EQ(c[1], (std::vector<int>{-1, -2}));
}

TEST(sorting_networks, base_search_and_digits) {
    auto config = cfg();
    SortingNetworks sn(config);
    struct BaseCase {
        std::vector<long long> weights;
        std::vector<int> base;
        long long cost;
    };
    // The cost is the sum of all digits of the weights in the mixed base. With base {2}, the
    // weights 3, 2, 1 are the digits 1 1, 0 1, 1 0, which sum to 4; without a base they would cost
    // 6.
    BaseCase const cases[] = {
        {{1, 1, 1}, {}, 3}, {{3, 2, 1}, {2}, 4}, {{5, 5, 5, 5}, {5}, 4}, {{6, 4, 3}, {3, 2}, 4}, {{100, 50, 25}, {5, 5, 2, 2}, 3},
    };
    for (auto const& c : cases) {
        std::vector<long long> w = c.weights, rhs;
        std::vector<int> base, best;
        // The search only improves on the cost passed in, so it has to start at the maximum.
        long long bestCost = INT64_MAX;
        sn.optimizeBase(w, 0, rhs, 0, base, bestCost, best);
        EXPECT_EQ(best, c.base);
        EXPECT_EQ(bestCost, c.cost);
    }
    std::vector<int> base{2, 3};
    std::vector<long long> digits;
    SortingNetworks::convert(13, base, digits);
    // Lowest digit first: 13 = 1 + 2 * 6 and 6 = 0 + 3 * 2. The last digit has no base above it
    // and takes what is left.
    EXPECT_EQ(digits, (std::vector<long long>{1, 0, 2}));
    EXPECT_EQ(sn.encodingValue(SimplePBConstraint()), 999999);
}

TEST(sorting_networks, small_formulas) {
    auto config = cfg();
    SortingNetworks sn(config);
    Clauses c = run(sn, SimplePBConstraint(2, 1, AMO, units(2), PBL::LEQ, 1), 3);
    // Variable 3 is forced when both literals are true, and is then denied.
    EXPECT_EQ(c, (Clauses{{3, -2, -1}, {-3}}));
    Clauses empty = run(sn, SimplePBConstraint(0, 0, PB, {}, PBL::LEQ, 0), 3);
    EXPECT_EQ(empty, (Clauses{{3}, {3}}));
    Clauses impossible = run(sn, SimplePBConstraint(0, 0, PB, {}, PBL::LEQ, -1), 3);
    // An empty sum is 0, which meets the bound 0 but not -1, so the constant true is asserted
    // above and denied here.
    EXPECT_EQ(impossible, (Clauses{{3}, {-3}}));
}

}  // namespace
