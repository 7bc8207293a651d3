// Every encoding against brute force on both SAT units: for n <= 6 inputs
// and every bound, the input assignments that extend to a model are exactly
// those within the bound, after encoding, after lowering or raising the
// bound and after joining more inputs.

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <numeric>

#include "solvers/ziru/tests/unit_fixture.h"

namespace {

using omsat::Encoder;
using omsat::solver_unit_type;
using omsat::testing::sat_unit;
using weight_list = zb::zb_vector<std::uint64_t>;

constexpr solver_unit_type c_units[] = {solver_unit_type::glcs, solver_unit_type::cdst};

// The range is half open and n is its end, not a count: inputs(6, 3) gives the variables 3, 4 and
// 5. If first is not below n, the list is empty.
zb::zb_vector<glcs::Lit> inputs(int n, int first = 0) {
    zb::zb_vector<glcs::Lit> out;
    for (int i = first; i < n; ++i) out.push_back(glcs::mkLit(i));
    return out;
}

// Bit i of the mask is the value of input i, the same reading as in expect_exactly. With weights
// {2, 3} the mask 2 sets only input 1 and gives 3.
std::uint64_t weight_of(unsigned mask, const weight_list& w) {
    std::uint64_t s = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if ((mask >> i) & 1U) s += w[i];
    }
    return s;
}

// Checks every assignment of the n inputs under `extra` assumptions.
void expect_exactly(sat_unit& u, int n, const zb::zb_vector<glcs::Lit>& extra,
                    const std::function<bool(unsigned)>& allowed, const std::string& what) {
    // For n = 0 there is still one mask, the empty assignment, so the unit is asked once even
    // without inputs.
    for (unsigned mask = 0; mask < (1U << n); ++mask) {
        zb::zb_vector<glcs::Lit> assumptions(extra);
        // The second argument of mkLit is the sign, so a cleared bit gives the negated literal.
        // Mask 5 with n = 3 assumes x0, not x1 and x2.
        for (int i = 0; i < n; ++i) assumptions.push_back(glcs::mkLit(i, ((mask >> i) & 1U) == 0));
        // Only the inputs are fixed and the auxiliary variables are left to the solver, so the
        // answer tells whether this assignment extends to a model. A failed assertion returns from
        // this helper alone; the loops of the calling test go on with their next case.
        ASSERT_EQ(u.sat(assumptions), allowed(mask)) << what << " mask " << mask;
    }
}

std::string label(solver_unit_type t, const char* kind, int n, std::int64_t k) {
    return std::string(omsat::testing::unit_label(t)) + " " + kind + " n=" + std::to_string(n) +
           " k=" + std::to_string(k);
}

TEST(encodings, cardinality_encodings_admit_exactly_the_assignments_within_the_bound) {
    omsat::testing::encoding_env env;
    const char* names[] = {"cnetworks", "totalizer", "mtotalizer"};
    for (solver_unit_type t : c_units) {
        for (int kind = 0; kind <= 2; ++kind) {
            for (int n = 0; n <= 6; ++n) {
                // A bound of -1 admits no assignment at all, because even zero true inputs exceed
                // it. The encoder must still report success and leave a unit that refuses each
                // mask. At the other end, k = n must forbid nothing.
                for (std::int64_t k = -1; k <= n; ++k) {
                    sat_unit u(t, n);
                    // The four numbers select the totalizer strategy, the cardinality kind, the
                    // at-most-one kind and the PB kind, in that order. Here only the second one
                    // varies.
                    Encoder e(0, kind, 0, 1);
                    u.bind(e);
                    ASSERT_TRUE(e.encodeCardinality(inputs(n), k));
                    expect_exactly(u, n, {}, [&](unsigned m) { return std::popcount(m) <= k; },
                                   label(t, names[kind], n, k));
                }
            }
        }
    }
}

TEST(encodings, lowering_a_cardinality_bound_keeps_the_count_exact) {
    omsat::testing::encoding_env env;
    for (solver_unit_type t : c_units) {
        for (int kind = 0; kind <= 2; ++kind) {
            for (int n = 2; n <= 6; ++n) {
                for (std::int64_t k0 = 1; k0 < n; ++k0) {
                    for (std::int64_t k = 0; k <= k0; ++k) {
                        // A fresh unit is needed for each pair of bounds: updateCardinality
                        // tightens through the unit itself, not through assumptions, so a lowered
                        // bound would carry over into the next case. The case k = k0 checks that
                        // an update to the same bound changes nothing.
                        sat_unit u(t, n);
                        Encoder e(0, kind, 0, 1);
                        u.bind(e);
                        ASSERT_TRUE(e.encodeCardinality(inputs(n), k0));
                        ASSERT_TRUE(e.updateCardinality(k));
                        expect_exactly(u, n, {}, [&](unsigned m) { return std::popcount(m) <= k; },
                                       label(t, "update", n, k) + " from " + std::to_string(k0));
                    }
                }
            }
        }
    }
}

TEST(encodings, totalizer_strategies_move_the_bound_by_assumptions_and_new_counters) {
    omsat::testing::encoding_env env;
    for (solver_unit_type t : c_units) {
        for (int strategy = 1; strategy <= 3; ++strategy) {
            for (int n = 2; n <= 6; ++n) {
                // Strategy 2 only lowers the bound of the build; 1 and 3 also raise it.
                const std::int64_t k0 = strategy == 2 ? n - 1 : 1;
                for (std::int64_t k = 0; k <= n; ++k) {
                    // For n = 4 strategy 2 builds with bound 3, so k = 4 is left out. Strategies 1
                    // and 3 start from 1 and are taken up to n.
                    if (strategy == 2 && k > k0) continue;
                    sat_unit u(t, n);
                    Encoder e(strategy, 1, 0, 1);
                    u.bind(e);
                    zb::zb_vector<glcs::Lit> lits = inputs(n);
                    zb::zb_vector<glcs::Lit> none;
                    zb::zb_vector<glcs::Lit> assumptions;
                    ASSERT_TRUE(e.buildCardinality(lits, k0));
                    // No inputs are added here, so the first list is empty and the second names
                    // all inputs already counted. The new bound holds only under the literals
                    // written to assumptions, which is why expect_exactly has to receive them.
                    ASSERT_TRUE(e.incUpdateCardinality(none, lits, k, assumptions));
                    expect_exactly(u, n, assumptions, [&](unsigned m) { return std::popcount(m) <= k; },
                                   label(t, "strategy", n, k) + " s=" + std::to_string(strategy));
                }
            }
        }
    }
}

TEST(encodings, joining_inputs_into_a_totalizer_counts_them_all) {
    omsat::testing::encoding_env env;
    for (solver_unit_type t : c_units) {
        for (int n = 3; n <= 6; ++n) {
            for (std::int64_t k = 0; k <= n; ++k) {
                sat_unit u(t, n);
                Encoder e(3, 1, 0, 1);
                // The encoder must be bound to the unit before it builds, since its fresh
                // variables and clauses go there.
                u.bind(e);
                zb::zb_vector<glcs::Lit> first = inputs(2);
                zb::zb_vector<glcs::Lit> rest = inputs(n, 2);
                zb::zb_vector<glcs::Lit> all = inputs(n);
                zb::zb_vector<glcs::Lit> assumptions;
                ASSERT_TRUE(e.buildCardinality(first, 1));
                // The first list holds just the new inputs and the second the complete set, old
                // ones included. For n = 5 the counter is built over x0 and x1 with bound 1, then
                // takes in x2, x3 and x4 and moves to k in the same call.
                ASSERT_TRUE(e.incUpdateCardinality(rest, all, k, assumptions));
                // The encoder's own list must match in order as well as in content, with the
                // joined inputs after the original ones.
                EXPECT_EQ(e.lits(), all);
                expect_exactly(u, n, assumptions, [&](unsigned m) { return std::popcount(m) <= k; },
                               label(t, "join", n, k));
            }
            // Two counters merged (each built over two or more inputs): at
            // most k of both lists together.
            for (std::int64_t k = 0; n >= 4 && k <= n; ++k) {
                sat_unit u(t, n);
                Encoder a(3, 1, 0, 1);
                Encoder b(3, 1, 0, 1);
                // Both counters write into the same unit. The merged counter builds on the clauses
                // and variables of both, so they have to share one numbering.
                u.bind(a);
                u.bind(b);
                zb::zb_vector<glcs::Lit> left = inputs(2);
                zb::zb_vector<glcs::Lit> right = inputs(n, 2);
                zb::zb_vector<glcs::Lit> none;
                zb::zb_vector<glcs::Lit> assumptions;
                ASSERT_TRUE(a.buildCardinality(left, 1));
                ASSERT_TRUE(b.buildCardinality(right, 1));
                // From here on only the first encoder is used; it has taken over the inputs of the
                // second. Both were built with bound 1, yet the merged counter has to work for
                // each k up to n.
                ASSERT_TRUE(a.addCardinality(b, k));
                // Both lists are empty because the merge has already brought in the inputs. The
                // call only turns the bound k into assumptions.
                ASSERT_TRUE(a.incUpdateCardinality(none, none, k, assumptions));
                expect_exactly(u, n, assumptions, [&](unsigned m) { return std::popcount(m) <= k; },
                               label(t, "merge", n, k));
            }
        }
    }
}

TEST(encodings, ladder_admits_at_most_one_true_input) {
    omsat::testing::encoding_env env;
    for (solver_unit_type t : c_units) {
        for (int n = 0; n <= 6; ++n) {
            sat_unit u(t, n);
            Encoder e;
            u.bind(e);
            zb::zb_vector<glcs::Lit> lits = inputs(n);
            ASSERT_TRUE(e.encodeAMO(lits));
            // The ladder adds n - 1 auxiliary variables to the n inputs, so 6 inputs end at 11
            // variables. With no input or one input there is nothing to exclude and no variable is
            // added.
            EXPECT_EQ(u.vars(), n <= 1 ? n : 2 * n - 1);
            expect_exactly(u, n, {}, [](unsigned m) { return std::popcount(m) <= 1; }, label(t, "ladder", n, 1));
        }
    }
}

// The sets include an empty row, a single literal, equal weights, a weight of zero and a mixed row
// whose sum is 17. With at most 6 inputs, trying all masks stays cheap.
const weight_list c_weight_sets[] = {{},        {3},          {1, 1},          {2, 3},
                                     {1, 2, 3}, {4, 1, 0, 2}, {1, 1, 1, 1, 1}, {5, 3, 2, 2, 1, 4}};

TEST(encodings, pb_encodings_admit_exactly_the_assignments_within_the_bound) {
    omsat::testing::encoding_env env;
    const char* names[] = {"swc", "gte", "adder"};
    for (solver_unit_type t : c_units) {
        for (int kind = 0; kind <= 2; ++kind) {
            for (const weight_list& w : c_weight_sets) {
                const int n = static_cast<int>(w.size());
                const std::uint64_t total = std::accumulate(w.begin(), w.end(), std::uint64_t{0});
                // The range runs one past the sum of the weights, so it also covers bounds that
                // forbid nothing.
                for (std::uint64_t k = 0; k <= total + 1; ++k) {
                    sat_unit u(t, n);
                    Encoder e(0, 1, 0, kind);
                    u.bind(e);
                    const zb::zb_vector<glcs::Lit> lits = inputs(n);
                    ASSERT_TRUE(e.encodePB(lits, w, k));
                    // A counter exists once two literals can be true within the bound.
                    const auto usable = std::count_if(w.begin(), w.end(), [&](std::uint64_t x) { return x > 0 && x <= k; });
                    // Each weight is compared with k on its own. With {2, 3} and k = 3 both are
                    // usable and a counter exists, although 2 + 3 exceeds the bound. With {4, 1,
                    // 0, 2} and k = 1 only the weight 1 is left: larger weights can never be true
                    // and zero adds nothing. The adder (kind 2) reports an encoding in each case,
                    // even for an empty row.
                    EXPECT_EQ(e.hasPBEncoding(), kind == 2 || usable >= 2) << names[kind];
                    expect_exactly(u, n, {}, [&](unsigned m) { return weight_of(m, w) <= k; },
                                   label(t, names[kind], n, static_cast<std::int64_t>(k)));
                }
            }
        }
    }
}

TEST(encodings, lowering_a_pb_bound_by_units_or_assumptions_keeps_the_sum_exact) {
    omsat::testing::encoding_env env;
    for (solver_unit_type t : c_units) {
        for (int kind = 0; kind <= 2; ++kind) {
            for (bool by_assumptions : {false, true}) {
                for (const weight_list& w : c_weight_sets) {
                    const int n = static_cast<int>(w.size());
                    const std::uint64_t total = std::accumulate(w.begin(), w.end(), std::uint64_t{0});
                    // This must come before the subtraction below: the values are unsigned, so for
                    // the empty row 0 - 1 would wrap to a huge starting bound.
                    if (total < 2) continue;
                    const std::uint64_t k0 = total - 1;
                    for (std::uint64_t k = 0; k < k0; ++k) {
                        sat_unit u(t, n);
                        Encoder e(0, 1, 0, kind);
                        u.bind(e);
                        ASSERT_TRUE(e.encodePB(inputs(n), w, k0));
                        zb::zb_vector<glcs::Lit> assumptions;
                        if (e.hasPBEncoding()) {
                            // updatePBA hands the tighter bound back as assumptions and updatePB
                            // puts it into the unit. In the second case the list stays empty, and
                            // the check below must hold without any help from it.
                            ASSERT_TRUE(by_assumptions ? e.updatePBA(assumptions, k) : e.updatePB(k));
                        } else {
                            // The weight set {3} with starting bound 2 ends up here, as its only
                            // literal is too heavy to need a counter. The new row joins the old
                            // one in the same unit, which does no harm because the lower bound
                            // implies the higher one.
                            ASSERT_TRUE(e.encodePB(inputs(n), w, k));  // nothing to tighten: encode again
                        }
                        // Two things are checked at once: the masks above k must be gone, and
                        // those within k must have survived both the first encoding and the
                        // update.
                        expect_exactly(u, n, assumptions, [&](unsigned m) { return weight_of(m, w) <= k; },
                                       label(t, "pb update", n, static_cast<std::int64_t>(k)) +
                                           " kind " + std::to_string(kind));
                    }
                }
            }
        }
    }
}

// A row whose literals the unit has already decided against it: the
// encoding meets the contradiction while it writes its clauses. That is no
// failure of the encoding: it succeeds, and the unit answers UNSAT (also
// when the unit was inconsistent before the encoding began).
TEST(encodings, an_encoding_that_meets_a_contradiction_succeeds_and_leaves_the_unit_unsat) {
    omsat::testing::encoding_env env;
    struct contradiction_case {
        const char* name;
        int inputs;
        int cardinality;  // the Encoder's cardinality and PB kinds
        int pb;
        std::function<bool(Encoder&)> encode;
    };
    const auto pb_row = [](int n, weight_list w, std::uint64_t k) {
        // The returned function runs long after pb_row has ended, so it keeps its own copies of n,
        // w and k. Capturing them by reference would leave them dangling.
        return [n, w, k](Encoder& e) { return e.encodePB(inputs(n), w, k); };
    };
    const auto at_most = [](std::int64_t k) { return [k](Encoder& e) { return e.encodeCardinality(inputs(3), k); }; };
    // Each row is broken by x0 and x1 being true together. The first one then sums to 2 + 2 = 4 >
    // 3, the fourth to 2 + 3 = 5 > 4, and the remaining rows allow only one true input.
    const contradiction_case cases[] = {
        {"swc 2 x0 + 2 x1 <= 3", 2, 0, 0, pb_row(2, {2, 2}, 3)},
        {"gte 2 x0 + 2 x1 <= 3", 2, 0, 1, pb_row(2, {2, 2}, 3)},
        {"adder 2 x0 + 2 x1 <= 3", 2, 0, 2, pb_row(2, {2, 2}, 3)},
        {"gte 2 x0 + 3 x1 + 2 x2 <= 4", 3, 0, 1, pb_row(3, {2, 3, 2}, 4)},
        {"cnetworks x0 + x1 + x2 <= 1", 3, 0, 0, at_most(1)},
        {"totalizer x0 + x1 + x2 <= 1", 3, 1, 0, at_most(1)},
        {"mtotalizer x0 + x1 + x2 <= 1", 3, 2, 0, at_most(1)},
        {"ladder: at most one of x0 x1 x2", 3, 0, 0,
         [](Encoder& e) {
             zb::zb_vector<glcs::Lit> lits = inputs(3);
             return e.encodeAMO(lits);
         }},
    };
    for (solver_unit_type t : c_units) {
        for (const bool inconsistent_before : {false, true}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(omsat::testing::unit_label(t)) + " " + c.name +
                             (inconsistent_before ? " after an empty clause" : ""));
                sat_unit u(t, c.inputs);
                omsat::Ladder units;  // only its clause delivery is used
                u.bind(units);
                // The two units go in before the encoding starts, so the conflict shows up while
                // its clauses are being written and not at a later solve.
                units.addUnitClause(glcs::mkLit(0));
                units.addUnitClause(glcs::mkLit(1));
                // The empty clause makes the unit inconsistent at once, so the encoder starts from
                // a unit that can no longer be satisfied.
                if (inconsistent_before) units.addClause({});
                Encoder e(0, c.cardinality, 0, c.pb);
                u.bind(e);
                // A failed expectation does not leave the loop body, so the unit is still asked
                // for its answer below.
                EXPECT_TRUE(c.encode(e));
                EXPECT_FALSE(u.sat({}));
            }
        }
    }
    // One environment serves all cases, so this single look at the log at the end covers every
    // unit and every row.
    EXPECT_FALSE(env.log().contains("finished due to timeout or error"));
}

// A timer that has run out stops the objective's encoding between clauses:
// the encoding fails, and the unit holds no clause left open (it answers,
// and every clause it got is whole). Without a timer the same encoding is
// built in full.
TEST(encodings, a_timer_that_ran_out_stops_an_encoding_between_clauses) {
    omsat::testing::encoding_env env;
    const int n = 24;
    weight_list w;
    // The weights grow from 1000 to 1000 + 37 * 529 = 20573 and no two are equal. Their sum is
    // 183988, well above the bound of 40000, so the row really does exclude something.
    for (int i = 0; i < n; ++i) w.push_back(static_cast<std::uint64_t>(1000 + 37 * i * i));
    for (solver_unit_type t : c_units) {
        for (bool spent : {false, true}) {
            const std::string what = std::string(omsat::testing::unit_label(t)) + (spent ? " spent" : " no timer");
            sat_unit u(t, n);
            Encoder e(0, 1, 0, 1);
            u.bind(e);
            if (spent) {
                auto timer = std::make_shared<zb::events::timer>();
                // The timer has already stopped with 5 microseconds on it against a limit of 1. It
                // counts as run out from the start, and the result does not depend on the speed of
                // the machine.
                timer->limit_us = 1;
                timer->stop_us = timer->start_us + 5;
                e.set_timer(timer);
            }
            // The same row must fail with the spent timer and succeed without one, so the timer
            // alone decides the result.
            EXPECT_EQ(e.encodePB(inputs(n), w, 40000), !spent) << what;
            // All inputs false is within every bound, all true beyond it.
            zb::zb_vector<glcs::Lit> none;
            zb::zb_vector<glcs::Lit> all;
            for (int i = 0; i < n; ++i) {
                none.push_back(glcs::mkLit(i, true));
                all.push_back(glcs::mkLit(i));
            }
            EXPECT_TRUE(u.sat(none)) << what;
            // An encoding that was cut short promises nothing about assignments beyond the bound,
            // so this is asked only of the complete one.
            if (!spent) {
                EXPECT_FALSE(u.sat(all)) << what;
            }
        }
    }
}

TEST(encodings, incremental_weight_counter_raises_its_bound_and_joins_literals) {
    omsat::testing::encoding_env env;
    const weight_list w = {2, 1, 3, 1, 2, 4};
    for (solver_unit_type t : c_units) {
        // The counter is first built with bound 3, so k starts there and the bound is only kept or
        // raised. The weights sum to 13, which means that 13 and 14 must admit all 64 assignments.
        for (std::uint64_t k = 3; k <= 14; ++k) {
            sat_unit u(t, 6);
            Encoder e(0, 1, 0, 0);
            u.bind(e);
            zb::zb_vector<glcs::Lit> first = inputs(3);
            weight_list first_w(w.begin(), w.begin() + 3);
            zb::zb_vector<glcs::Lit> assumptions;
            // Only the first three literals, with weights 2, 1 and 3, are in the counter at this
            // point. The other three join it in the update below.
            ASSERT_TRUE(e.incEncodePB(first, first_w, 3, assumptions, 6));
            zb::zb_vector<glcs::Lit> rest = inputs(6, 3);
            weight_list rest_w(w.begin() + 3, w.end());
            // The list may still hold literals that enforce the first bound. Keeping them would
            // hold the sum below the raised k.
            assumptions.clear();
            ASSERT_TRUE(e.incUpdatePB(rest, rest_w, static_cast<std::int64_t>(k), assumptions));
            // This call comes after the update because the assumptions have to fit the counter as
            // it stands with all six literals and the new bound.
            ASSERT_TRUE(e.incUpdatePBAssumptions(assumptions));
            expect_exactly(u, 6, assumptions, [&](unsigned m) { return weight_of(m, w) <= k; },
                           label(t, "incremental swc", 6, static_cast<std::int64_t>(k)));
        }
    }
}

TEST(encodings, prediction_counts_without_building_and_kinds_are_checked) {
    omsat::testing::encoding_env env;
    sat_unit u(solver_unit_type::glcs, 2);
    Encoder e(0, 1, 0, 1);
    u.bind(e);
    EXPECT_EQ(e.predictPB(inputs(2), {1, 1}, 1), 3);
    // The unit still has just its two inputs, which shows that the prediction created no
    // variables.
    EXPECT_EQ(u.vars(), 2);
    // The first weight is the largest signed 64-bit value, so adding 1 leaves the signed range.
    // The expected answer is a fixed large number, not a wrapped or negative one.
    EXPECT_EQ(e.predictPB(inputs(2), {9223372036854775807ULL, 1}, 1), 3000000);

    struct refusal {
        int cardinality, amo, pb;
        std::function<bool(Encoder&)> call;
        const char* text;
    };
    zb::zb_vector<glcs::Lit> lits = inputs(2);
    // Each entry gives the cardinality, at-most-one and PB kinds, then the call and the exact
    // message. The calls share lits by reference, so it has to outlive the loop.
    const refusal refusals[] = {
        {1, 1, 1, [&](Encoder& x) { return x.encodeAMO(lits); }, "Error: Invalid at-most-one encoding (1)."},
        {3, 0, 1, [&](Encoder& x) { return x.encodeCardinality(lits, 1); }, "Error: Invalid cardinality encoding (3)."},
        {2, 0, 1, [&](Encoder& x) { return x.buildCardinality(lits, 1); },
         "Error: Cardinality encoding does not support incrementality (2)."},
        {1, 0, 3, [&](Encoder& x) { return x.encodePB(lits, {1, 1}, 1); }, "Error: Invalid PB encoding (3)"},
        {1, 0, 1, [&](Encoder& x) { return x.incUpdatePBAssumptions(lits); },
         "Error: PB encoding (1) does not support incrementality."},
        {1, 0, 3, [&](Encoder& x) { return x.hasPBEncoding(); }, "Error: should not be here. (3)"},
    };
    for (const refusal& r : refusals) {
        // The log is cleared for each entry, so a message found below comes from this call and not
        // from an earlier one.
        env.log().reset();
        Encoder x(0, r.cardinality, r.amo, r.pb);
        u.bind(x);
        EXPECT_FALSE(r.call(x)) << r.text;
        EXPECT_TRUE(env.logged(r.text)) << r.text;
    }
    Encoder card(0, 1, 0, 0);
    Encoder modulo(0, 2, 0, 0);
    // The two encoders use different cardinality kinds, 1 and 2, and such counters cannot be
    // merged. The message names both kinds in that order.
    EXPECT_FALSE(card.addCardinality(modulo, 1));
    EXPECT_TRUE(env.logged("Error: Cardinality encoding does not support incrementality (1)(2)."));
    // This encoder has PB kind 0, for which no prediction is made; -1 marks that, unlike the count
    // returned for kind 1 above.
    EXPECT_EQ(card.predictPB(lits, {1, 1}, 1), -1);
}

TEST(encodings, fresh_variables_on_the_cdst_unit_never_collide) {
    omsat::testing::encoding_env env;
    sat_unit u(solver_unit_type::cdst, 3);
    omsat::Ladder ladder;
    u.bind(ladder);
    // The inputs take the variables 0 to 2, so the first fresh one is 3. No clause mentions it
    // before the second is requested, so the number has to advance on the request itself.
    const glcs::Lit a = ladder.newAuxLit();
    const glcs::Lit b = ladder.newAuxLit();
    EXPECT_EQ(glcs::var(a), 3);
    EXPECT_EQ(glcs::var(b), 4);
    // Without a unit the numbering starts at 0, and adding a clause still reports success.
    omsat::Ladder unbound;
    EXPECT_EQ(unbound.newAuxLit(), glcs::mkLit(0));
    EXPECT_TRUE(unbound.addBinaryClause(a, b));
}

}  // namespace
