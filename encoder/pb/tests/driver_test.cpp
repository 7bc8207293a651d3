// The driver: encoder choice, counters, convenience entries, the native
// solver path, approximation, incremental bounds and every refusal.

#include <gtest/gtest.h>

#include <thread>

#include "core/testing/test_root.h"
#include "encoder/pb/pb2cnf.h"
#include "encoder/pb/tests/pb_test_util.h"

namespace {

using PBL::WeightedLit;
using Clauses = std::vector<std::vector<int>>;
using pbtest::units;

// Literals are numbered 1, 2, 3 in the order of the weights, so weighted({2, 3, 4}) stands for
// 2*x1 + 3*x2 + 4*x3.
std::vector<WeightedLit> weighted(std::initializer_list<std::int64_t> ws) {
    std::vector<WeightedLit> v;
    int i = 1;
    for (auto w : ws) v.emplace_back(i++, w);
    return v;
}

struct Encoded {
    bool ok;
    Clauses clauses;
    // Taken from getBiggestReturnedAuxVar, which is one less than the first variable when the
    // encoding needed none.
    int biggest;
};

// Encodes one constraint with a new driver, database and variable manager, so no call sees clauses
// from an earlier one. The caller picks first above every variable of the constraint, conditionals
// included: five where the literals are 1 to 4. Counters are passed as a plain pointer and stay
// owned by the caller.
Encoded encode(std::shared_ptr<PBConfigClass> const& config, PBL::PBConstraint const& c, int first, statistic* stats = nullptr) {
    PB2CNF driver(config, stats);
    VectorClauseDatabase db(config);
    AuxVarManager aux(first);
    bool ok = driver.encode2(c, db, aux);
    return {ok, db.getClauses(), aux.getBiggestReturnedAuxVar()};
}

TEST(pb2cnf, at_most_one_is_counted_and_encoded_by_the_chosen_encoder) {
    auto config = std::make_shared<PBConfigClass>();
    statistic stats;
    Encoded best = encode(config, PBL::PBConstraint(units(4), PBL::LEQ, 1), 5, &stats);
    EXPECT_TRUE(best.ok);
    EXPECT_EQ(stats.amo_encodings, 1);
    EXPECT_EQ(stats.amo, 1);
    config->amo_encoder = PB2CNF_AMO_Encoder::PAIRWISE;
    Encoded pairwise = encode(config, PBL::PBConstraint(units(4), PBL::LEQ, 1), 5);
    // Pairwise forbids each pair of the four literals with one clause: 4 * 3 / 2 = 6.
    EXPECT_EQ(pairwise.clauses.size(), 6u);
}

TEST(pb2cnf, shared_counters_outlive_their_caller) {
    auto config = std::make_shared<PBConfigClass>();
    std::unique_ptr<PB2CNF> driver;
    std::weak_ptr<statistic> watch;
    {
        auto stats = std::make_shared<statistic>();
        watch = stats;
        // The driver takes its own share of the counters. The local pointer dies at the end of
        // this block, so the encoding below relies on that share alone.
        driver = std::make_unique<PB2CNF>(config, stats);
    }
    VectorClauseDatabase db;
    AuxVarManager aux(5);
    EXPECT_TRUE(driver->encode2(PBL::PBConstraint(units(4), PBL::LEQ, 1), db, aux));
    EXPECT_EQ(driver->getStatistic().amo, 1);
    driver.reset();
    // The weak pointer expires only if the driver held the last share, so this also shows that
    // nothing else kept the counters alive.
    EXPECT_TRUE(watch.expired());
}

TEST(pb2cnf, a_settled_constraint_reaches_no_encoder) {
    auto config = std::make_shared<PBConfigClass>();
    statistic stats;
    // Three unit weights add up to at most 3, so a bound of 5 can never be broken: success, no
    // clauses, and just the trivial counter moves.
    Encoded r = encode(config, PBL::PBConstraint(units(3), PBL::LEQ, 5), 4, &stats);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.clauses.empty());
    EXPECT_EQ(stats.trivial, 1);
    EXPECT_EQ(stats.amo_encodings + stats.card_encodings + stats.adder_encodings + stats.bdd_gates_encodings, 0);
}

TEST(pb2cnf, convenience_entries) {
    zb::testing::log_capture capture;
    PB2CNF driver;
    Clauses formula;
    // Three entries against two: the call logs the mismatch and returns 0. The same formula vector
    // is reused below, where the model comparison would show any restricting clause left behind by
    // the refused call.
    EXPECT_EQ(driver.encodeLeq({1, 2, 3}, {1, 2}, 2, formula, 3), 0);
    EXPECT_TRUE(capture.contains("c [PBL] error: size of weights differ from size of literals, can not encode constraint"));
    int biggest = driver.encodeAtMostK({1, 2, 3, 4, 5}, 1, formula, 6);
    EXPECT_GE(biggest, 6);
    // The return value serves as the upper end of the auxiliary range, which starts at the 6
    // passed in, right after the five literals.
    EXPECT_TRUE(pbtest::variablesInRange(formula, 5, 6, biggest));
    EXPECT_EQ(pbtest::projectedModels(formula, 5), pbtest::bruteForce(PBL::PBConstraint(units(5), PBL::LEQ, 1), 5));
    Clauses geq;
    driver.encodeAtLeastK({1, 2, 3}, 2, geq, 4);
    EXPECT_EQ(pbtest::projectedModels(geq, 3), pbtest::bruteForce(PBL::PBConstraint(units(3), PBL::GEQ, 2), 3));
    Clauses both;
    // Weights come first, then literals, then the upper and the lower bound: 3 <= 2*x1 + 3*(not
    // x2) + 4*x3 <= 6. The constraint built for the brute force lists the same terms as literal
    // and weight pairs.
    driver.encodeBoth({2, 3, 4}, {1, -2, 3}, 6, 3, both, 4);
    EXPECT_EQ(pbtest::projectedModels(both, 3),
              pbtest::bruteForce(PBL::PBConstraint({{1, 2}, {-2, 3}, {3, 4}}, PBL::BOTH, 6, 3), 3));
}

// Stands in for a solver with native constraints by storing what the driver hands it, sorted by
// the method used. The tests then see whether a constraint arrived as clauses, as a cardinality
// constraint or as a weighted one.
class RecordingSolver : public PBSATSolver {
public:
    void addClause(std::vector<int> const& clause) override { clauses.push_back(clause); }
    void addAtMostK(std::vector<int> const& literals, int k) override { atMostK.emplace_back(literals, k); }
    // Weights are not stored, as the tests look at how many constraints arrive. The flag is
    // checked on each call, so a bad value fails the running test from in here.
    void addPBConstraint(std::vector<int> const& literals, std::vector<std::int64_t> const&, std::int64_t bound, int flag) override {
        pb.emplace_back(literals, bound);
        EXPECT_EQ(flag, 0);
    }
    Clauses clauses;
    std::vector<std::pair<std::vector<int>, int>> atMostK;
    std::vector<std::pair<std::vector<int>, std::int64_t>> pb;
};

TEST(pb2cnf, native_solver_path_by_threshold) {
    PB2CNF driver;
    AuxVarManager aux(10);
    RecordingSolver native;
    // With a threshold of 0 all three constraints go to the solver natively. The at-most-one
    // becomes one addAtMostK; the weighted upper bound gives one addPBConstraint and the two-sided
    // one gives two more, hence 3.
    EXPECT_TRUE(driver.encode(PBL::PBConstraint(units(4), PBL::LEQ, 1), native, aux, 0));
    EXPECT_TRUE(driver.encode(PBL::PBConstraint(weighted({2, 3, 4}), PBL::LEQ, 5), native, aux, 0));
    EXPECT_TRUE(driver.encode(PBL::PBConstraint(weighted({2, 3, 4}), PBL::BOTH, 7, 3), native, aux, 0));
    EXPECT_EQ(native.atMostK.size(), 1u);
    EXPECT_EQ(native.pb.size(), 3u);  // the last one split into its two bounds
    EXPECT_TRUE(native.clauses.empty());

    RecordingSolver clauses;
    // The same at-most-one with a threshold of 1000 stays within it, so it arrives as clauses and
    // addAtMostK is not called.
    EXPECT_TRUE(driver.encode(PBL::PBConstraint(units(4), PBL::LEQ, 1), clauses, aux, 1000));
    EXPECT_TRUE(clauses.atMostK.empty());
    EXPECT_FALSE(clauses.clauses.empty());

    // A rejected trial gives its variables back to the manager.
    RecordingSolver pbSolver;
    AuxVarManager fresh(10);
    // Threshold 5 is too small for this constraint's clauses, so it ends as one native constraint.
    // The trial has already drawn variables from 10 upwards by then, which is why the biggest
    // returned variable is above 10.
    EXPECT_TRUE(driver.encode(PBL::PBConstraint(weighted({3, 5, 7, 9, 11, 13}), PBL::LEQ, 20), pbSolver, fresh, 5));
    EXPECT_EQ(pbSolver.pb.size(), 1u);
    int const biggest = fresh.getBiggestReturnedAuxVar();
    EXPECT_GT(biggest, 10);
    // This draws as many variables as there are numbers from 10 to biggest. If the rejected trial
    // had kept even one of them, some draw would have to go past biggest.
    for (int i = 10; i <= biggest; ++i) EXPECT_LE(fresh.getVariable(), biggest);
    EXPECT_EQ(fresh.getBiggestReturnedAuxVar(), biggest);
}

TEST(pb2cnf, approximation_logs_and_keeps_the_conditionals) {
    zb::testing::log_capture capture;
    auto config = std::make_shared<PBConfigClass>();
    config->just_approximate = true;
    config->approximate_max_value = 10;
    // The largest weight 300 maps to 10, a factor of 1/30. That makes 200 about 6.67, cut to 6,
    // and the bound 350 about 11.67, raised to 12, so no assignment allowed before the scaling is
    // lost.
    PBL::PBConstraint c(weighted({100, 200, 300}), PBL::LEQ, 350);
    c.addConditional(4);
    Encoded r = encode(config, c, 5);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(capture.count("c warning, approximation is experimental code"), 1u);
    // Weights 100, 200, 300 scaled to 3, 6, 10 and the bound 350 to 12,
    // enforced only under the conditional.
    PBL::PBConstraint scaled(weighted({3, 6, 10}), PBL::LEQ, 12);
    scaled.addConditional(4);
    // Variable 4 is the conditional, so the comparison covers four variables; with 4 false every
    // assignment of the other three must remain.
    EXPECT_EQ(pbtest::projectedModels(r.clauses, 4), pbtest::bruteForce(scaled, 4));
    // Two unit weights can never exceed 9, yet the warning is logged again: it comes once per
    // encoding call, even for a constraint that always holds.
    encode(config, PBL::PBConstraint(units(2), PBL::LEQ, 9), 3);
    EXPECT_EQ(capture.count("c warning, approximation is experimental code"), 2u);
    // Scaling up a huge bound is refused instead of wrapping.
    config->approximate_max_value = INT64_MAX / 2;
    EXPECT_FALSE(encode(config, PBL::PBConstraint(weighted({1, 2, 3}), PBL::LEQ, 4), 4).ok);
}

TEST(pb2cnf, refusals_report_failure) {
    zb::testing::log_capture capture;
    auto none = std::make_shared<PBConfigClass>();
    // A budget of zero clauses leaves no encoder that may be chosen for this two-sided weighted
    // constraint. The driver then returns false and logs both the error and the constraint.
    none->max_clauses_per_constraint = 0;
    Encoded nobody = encode(none, PBL::PBConstraint(weighted({2, 3, 4, 5}), PBL::BOTH, 10, 4), 5);
    EXPECT_FALSE(nobody.ok);
    EXPECT_TRUE(capture.contains("c [PBL] error: could not encode a constraint"));
    EXPECT_TRUE(capture.contains("c [PBL] current constraint: "));

    // The weights add up to INT64_MAX + 5, which a signed 64-bit sum cannot hold, so the
    // constraint is refused with a message.
    Encoded overflow = encode(std::make_shared<PBConfigClass>(), PBL::PBConstraint({{1, INT64_MAX}, {2, 5}}, PBL::LEQ, 3), 3);
    EXPECT_FALSE(overflow.ok);
    EXPECT_TRUE(capture.contains_part("overflows 64 bits"));

    auto commander = std::make_shared<PBConfigClass>();
    commander->commander_encoding_k = 1;
    commander->amo_encoder = PB2CNF_AMO_Encoder::COMMANDER;
    // An encoder named explicitly is not replaced by another when it cannot serve, so the call
    // fails. With BEST the same settings succeed.
    EXPECT_FALSE(encode(commander, PBL::PBConstraint(units(5), PBL::LEQ, 1), 6).ok);
    commander->amo_encoder = PB2CNF_AMO_Encoder::BEST;  // the others still serve
    EXPECT_TRUE(encode(commander, PBL::PBConstraint(units(5), PBL::LEQ, 1), 6).ok);

    auto swc = std::make_shared<PBConfigClass>();
    swc->pb_encoder = PB2CNF_PB_Encoder::SWC;
    // Each weight and the bound fit in a signed 32-bit int, but the weights add up to 2500000007,
    // which does not. SWC is the encoder asked for, so the driver reports failure.
    EXPECT_FALSE(encode(swc, PBL::PBConstraint(weighted({1000000000, 1500000000, 7}), PBL::LEQ, 2000000000), 4).ok);

    PB2CNF driver;
    VectorClauseDatabase db;
    AuxVarManager aux(10);
    IncPBConstraint early(units(3), PBL::LEQ, 2);
    // New bounds are accepted only after encodeIncInital has run on the constraint; before that
    // the call returns false.
    EXPECT_FALSE(early.encodeNewLeq(1, db, aux));
    ASSERT_TRUE(driver.encodeIncInital(early, db, aux));
    // The comparator fixes which side can be tightened: an upper-bound constraint refuses a new
    // lower bound and, further down, a lower-bound one refuses a new upper bound.
    EXPECT_FALSE(early.encodeNewGeq(1, db, aux));
    EXPECT_TRUE(early.encodeNewLeq(1, db, aux));
    IncPBConstraint lower(units(3), PBL::GEQ, 1);
    ASSERT_TRUE(driver.encodeIncInital(lower, db, aux));
    EXPECT_FALSE(lower.encodeNewLeq(1, db, aux));
}

TEST(pb2cnf, the_largest_32_bit_bound_is_a_real_bound) {
    // Two weights already make 3000000000, above the bound, so at most one literal may be true: 4
    // of the 8 assignments remain. The two-sided version also needs a sum of at least 1, which
    // leaves 3. Reading 2147483647 as "no bound" would let the others through.
    PBL::PBConstraint c(weighted({1500000000, 1500000000, 1500000000}), PBL::LEQ, 2147483647);
    PBL::PBConstraint both(weighted({1500000000, 1500000000, 1500000000}), PBL::BOTH, 2147483647, 1);
    for (auto e : {PB2CNF_PB_Encoder::BDD, PB2CNF_PB_Encoder::SORTINGNETWORKS, PB2CNF_PB_Encoder::ADDER, PB2CNF_PB_Encoder::BINARY_MERGE,
                   PB2CNF_PB_Encoder::BEST}) {
        auto config = std::make_shared<PBConfigClass>();
        config->pb_encoder = e;
        for (auto const& x : {c, both}) {
            Encoded r = encode(config, x, 4);
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(pbtest::projectedModels(r.clauses, 3), pbtest::bruteForce(x, 3)) << static_cast<int>(e);
        }
    }
    // Sorting networks directly: the largest 32-bit values are bounds.
    auto config = std::make_shared<PBConfigClass>();
    SortingNetworks sn(config);
    std::vector<FormulaClass::Ptr> f{FormulaClass::newVar(1)};
    std::vector<long long> w{5};
    std::vector<int> base;
    // The one term gives at most 5, so a required sum of 2147483647 is out of reach and the result
    // is the constant false.
    FormulaClass::Ptr unreachable = sn.buildConstraint(f, w, base, 2147483647, 0, true, false);
    EXPECT_EQ(unreachable->data, _false_->data);
    // With both flags off the zeros are not bounds. Taken as an upper bound, 0 would force x1 to
    // be false; instead the result is the constant true.
    FormulaClass::Ptr none = sn.buildConstraint(f, w, base, 0, 0, false, false);
    EXPECT_EQ(none->data, _true_->data);
}

TEST(pb2cnf, best_reuses_a_winning_trial_instead_of_encoding_again) {
    zb::testing::log_capture capture;
    auto best = std::make_shared<PBConfigClass>();
    best->print_used_encodings = true;
    PBL::PBConstraint c(units(6), PBL::LEQ, 2);
    c.addConditional(7);
    Encoded chosen = encode(best, c, 8);
    ASSERT_TRUE(chosen.ok);
    // The cheapest here is the diagram, whose trial is replayed: the
    // explicit choice gives the same clauses, and nothing logs a second
    // diagram encoding.
    EXPECT_EQ(capture.count("c encode with BDD encoding"), 0u);
    auto bdd = std::make_shared<PBConfigClass>();
    bdd->amk_encoder = PB2CNF_AMK_Encoder::BDD;
    Encoded direct = encode(bdd, c, 8);
    // Clauses are compared in order and with their variable numbers, so the replay must number
    // auxiliaries just as a direct encoding starting at 8 does.
    EXPECT_EQ(chosen.clauses, direct.clauses);
    EXPECT_EQ(chosen.biggest, direct.biggest);

    // Each trial-based estimate, replayed, equals its encoder's own encoding.
    auto k3 = std::make_shared<PBConfigClass>();
    k3->k_product_k = 3;
    k3->k_product_minimum_lit_count_for_splitting = 4;
    k_Product kproduct(k3);
    CardEncoding cardinality(k3);
    BDD_Encoder diagram(k3);
    SimplePBConstraint amo(30, 1, AMO, units(30), PBL::LEQ, 1);
    SimplePBConstraint amk(6, 1, AMK, units(6), PBL::LEQ, 2);
    // Variable 40 lies above the 30 literals and below the first auxiliary variable 41, so the
    // conditional clashes with neither.
    amk.addConditional(-40);
    for (auto [encoder, constraint] : {std::pair<Encoder*, SimplePBConstraint*>{&kproduct, &amo}, {&cardinality, &amk}, {&diagram, &amk}}) {
        Encoder::Trial kept;
        bool isKept = false;
        // The estimate runs a trial encoding and hands it over in kept; isKept tells whether that
        // happened and must be checked before kept.db is used. The value returned equals the
        // number of clauses recorded.
        std::int64_t value = encoder->encodingValueKeep(*constraint, kept, isKept);
        ASSERT_TRUE(isKept);
        EXPECT_EQ(value, kept.db->getNumberOfClauses());
        VectorClauseDatabase replayed, encoded;
        // Both managers start at 41, so equal encodings also get equal variable numbers.
        AuxVarManager a(41), b(41);
        // firstAux and auxCount describe the trial's own variables, which replay swaps for new
        // ones from a.
        kept.db->replay(replayed, a, kept.firstAux, kept.auxCount);
        encoder->encode(*constraint, encoded, b);
        EXPECT_EQ(replayed.getClauses(), encoded.getClauses());
        EXPECT_EQ(a.getBiggestReturnedAuxVar(), b.getBiggestReturnedAuxVar());
    }
}

TEST(pb2cnf, logging_without_a_root_is_dropped) {
    auto config = std::make_shared<PBConfigClass>();
    config->print_used_encodings = true;
    config->max_clauses_per_constraint = 0;
    // No log capture exists in this test, while the settings ask for encoder messages and force
    // the error path. The call must still return false normally.
    Encoded r = encode(config, PBL::PBConstraint(weighted({2, 3, 4, 5}), PBL::BOTH, 10, 4), 5);
    EXPECT_FALSE(r.ok);
}

TEST(pb2cnf, incremental_counters_and_dont_care_parts) {
    statistic stats;
    auto config = std::make_shared<PBConfigClass>();
    PB2CNF driver(config, &stats);
    VectorClauseDatabase db;
    AuxVarManager aux(10);
    IncPBConstraint trivial(units(3), PBL::LEQ, 5);
    ASSERT_TRUE(driver.encodeIncInital(trivial, db, aux));
    // No sum of unit weights is below 0, so a new bound of -1 turns the constraint, until now
    // without effect, into an unsatisfiable one.
    EXPECT_TRUE(trivial.encodeNewLeq(-1, db, aux));
    EXPECT_TRUE(db.isSetToUnsat());
    IncPBConstraint card(units(4), PBL::BOTH, 3, 1);
    ASSERT_TRUE(driver.encodeIncInital(card, db, aux));
    EXPECT_EQ(stats.card_encodings, 2);  // the incremental path has no at-most shortcut
}

}  // namespace

namespace {

// Several drivers on several threads share only the network memo tables and
// the formula statics; each must produce what it produces alone.
TEST(pb2cnf, concurrent_drivers_match_a_single_thread) {
    // Each call builds its own configuration, driver, database and variable manager, and returns
    // the total number of clauses for its seed. With n = 20, 27 up to 55 that covers six sizes for
    // each of the two encoders.
    auto work = [](int seed) {
        Clauses all;
        for (auto e : {PB2CNF_PB_Encoder::SORTINGNETWORKS, PB2CNF_PB_Encoder::BINARY_MERGE}) {
            auto config = std::make_shared<PBConfigClass>();
            config->pb_encoder = e;
            config->amk_encoder = PB2CNF_AMK_Encoder::CARD;
            for (int n = 20; n < 60; n += 7) {
                std::vector<WeightedLit> lits;
                // Weights stay between 1 and 9 and depend on the seed: with seed 2, literal 4 gets
                // 1 + 8 % 9 = 9 and literal 5 gets 1 + 10 % 9 = 2.
                for (int i = 1; i <= n; ++i) lits.emplace_back(i, 1 + (i * seed) % 9);
                PB2CNF driver(config);
                VectorClauseDatabase db(config);
                AuxVarManager aux(n + 1);
                driver.encode2(PBL::PBConstraint(lits, PBL::LEQ, n), db, aux);
                driver.encode2(PBL::PBConstraint(units(n), PBL::LEQ, n / 3), db, aux);
                all.insert(all.end(), db.getClauses().begin(), db.getClauses().end());
            }
        }
        return all.size();
    };
    std::vector<std::size_t> alone;
    for (int t = 0; t < 4; ++t) alone.push_back(work(t + 2));
    // Sized before the threads start, so each one writes its own element and the vector never
    // moves; no lock is needed.
    std::vector<std::size_t> together(4);
    std::vector<std::thread> threads;
    // The index t is captured by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < 4; ++t) threads.emplace_back([&, t] { together[static_cast<std::size_t>(t)] = work(t + 2); });
    // The results may be read only after every join; the threads also refer to locals of this
    // test, which must not go away first.
    for (auto& th : threads) th.join();
    EXPECT_EQ(alone, together);
}

}  // namespace
