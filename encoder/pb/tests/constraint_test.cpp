// Constraint types: construction, text forms, configuration defaults,
// statistics lines and the log path.

#include <gtest/gtest.h>

#include "core/testing/test_root.h"
#include "encoder/pb/pb_constraint.h"
#include "encoder/pb/pb_config.h"
#include "encoder/pb/tests/pb_test_util.h"

namespace {

using pbtest::terms;

// With BOTH and a single bound, the plain type uses it on both sides, while the incremental type
// fills only the lower side and leaves getLeq at 0. The last case shows that the extreme sums add
// up the positive and the negative weights separately: 3 and -2.
TEST(pb_constraint, one_bound_constructors_differ_between_plain_and_incremental) {
    PBL::PBConstraint plain(terms({{1, 1}}), PBL::BOTH, 5);
    EXPECT_EQ(plain.getLeq(), 5);
    EXPECT_EQ(plain.getGeq(), 5);
    IncPBConstraint inc(terms({{1, 1}}), PBL::BOTH, 5);
    EXPECT_EQ(inc.getGeq(), 5);
    EXPECT_EQ(inc.getInitGeq(), 5);
    EXPECT_EQ(inc.getLeq(), 0);
    PBL::PBConstraint geq(terms({{1, 3}, {-2, -2}}), PBL::GEQ, 4);
    EXPECT_EQ(geq.getLeq(), 0);
    EXPECT_EQ(geq.getMaxSum(), 3);
    EXPECT_EQ(geq.getMinSum(), -2);
}

// The plain constraint passes its conditional on to the derived lower-bound constraint. The
// incremental one drops it in both derived forms, so a caller who needs it there has to add it
// again.
TEST(pb_constraint, derived_constraints_keep_or_drop_the_conditionals) {
    PBL::PBConstraint c(terms({{1, 2}}), PBL::BOTH, 3, 1);
    c.addConditional(9);
    EXPECT_EQ(c.getGeqConstraint().getConditionals(), std::vector<int>{9});
    EXPECT_EQ(c.getGeqConstraint().getComparator(), PBL::GEQ);
    EXPECT_EQ(c.getLeqConstraint().getGeq(), 0);
    IncPBConstraint inc(terms({{1, 2}}), PBL::BOTH, 3, 1);
    inc.addConditional(9);
    EXPECT_TRUE(inc.getGeqConstraint().getConditionals().empty());
    EXPECT_EQ(inc.getNonIncConstraint().getLeq(), 3);
    EXPECT_TRUE(inc.getNonIncConstraint().getConditionals().empty());
}

// One constraint with its three expected texts. The printNoNL form leaves out the conditional
// prefix and ends in a space; to_string2 omits the conditionals as well and writes a negated
// literal as x-2.
struct TextCase {
    char const* name;
    PBL::PBConstraint constraint;
    char const* print;
    char const* printNoNL;
    char const* to_string2;
};

TEST(pb_constraint, text_forms_are_exact) {
    PBL::PBConstraint cond(terms({{1, 3}, {-2, 2}}), PBL::GEQ, 4);
    cond.addConditional(7);
    PBL::PBConstraint two(terms({{4, 1}}), PBL::LEQ, 1);
    two.addConditionals({4, -6});
    // The odd_weights row pins how to_string2 treats special weights: 1 shows only its sign and 0
    // gets no plus, so "+x5" followed by "0x5" reads "+x50x5". An empty constraint prints as TRUE,
    // yet to_string2 still shows its bound.
    TextCase const cases[] = {
        {"geq_with_conditional", cond, "[7,] => 3 x1 +2 -x2 >= 4", "3 x1 +2 -x2 >= 4 ", "+3x1+2x-2 >= 4"},
        {"both", PBL::PBConstraint(terms({{1, 1}, {-2, 3}}), PBL::BOTH, 3, 1), "1 x1 +3 -x2 >= 1 =< 3", "1 x1 +3 -x2 >= 1 =< 3 ",
         "1 <= +x1+3x-2 <= 3"},
        {"empty", PBL::PBConstraint({}, PBL::LEQ, 5), "TRUE", "TRUE ", " <= 5"},
        {"two_conditionals", two, "[4,-6,] => 1 x4 =< 1", "1 x4 =< 1 ", "+x4 <= 1"},
        {"odd_weights", PBL::PBConstraint(terms({{5, 1}, {5, 0}, {5, -2}}), PBL::LEQ, -1), "1 x5 +0 x5 +-2 x5 =< -1",
         "1 x5 +0 x5 +-2 x5 =< -1 ", "+x50x5-2x5 <= -1"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.constraint.printText(), c.print) << c.name;
        EXPECT_EQ(c.constraint.printNoNLText(), c.printNoNL) << c.name;
        std::string s;
        c.constraint.to_string2(s);
        EXPECT_EQ(s, c.to_string2) << c.name;
    }
    // This form lists only literal and weight pairs, each followed by two spaces, without bound or
    // conditionals.
    std::string s;
    cond.to_string(s);
    EXPECT_EQ(s, "[1, 3]  [-2, 2]  ");
}

// An upper bound is printed as a lower bound by negating both sides, so 5 becomes -5 and the
// weights 3 and 2 become -3 and -2. Negated literals appear here as ~x2 rather than -x2.
TEST(pb_constraint, print_family_logs_at_the_requested_level) {
    zb::testing::log_capture capture;
    PBL::PBConstraint leq(terms({{1, 3}, {-2, 2}}), PBL::LEQ, 5);
    leq.printGeq(true);
    PBL::PBConstraint geq(terms({{1, 3}}), PBL::GEQ, 1);
    geq.printGeq(true);
    // The same flag gives an error entry from print, whereas printGeq on this constraint logs at
    // info level.
    geq.print(true);
    // A default-constructed constraint has the type that prints as DONTCARE.
    SimplePBConstraint dc;
    dc.print(false);
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, "-3 x1 -2 ~x2 >= -5 ;");
    EXPECT_EQ(entries[1].text, "3 x1 >= 1");
    EXPECT_EQ(entries[1].level, zb::logs::level_type::info);
    EXPECT_EQ(entries[2].level, zb::logs::level_type::error);
    EXPECT_EQ(entries[2].function, "log_e");
    EXPECT_EQ(entries[3].text, "DONTCARE");
    for (auto const& e : entries) EXPECT_EQ(e.module, zb::logs::module_type::pbct);
}

// Here to_string2 puts a comma after each term and after the bound and includes the conditionals,
// unlike the plain type's version. printText keeps the plain layout.
TEST(pb_constraint, incremental_text_form) {
    IncPBConstraint inc(terms({{1, 3}, {-2, 2}}), PBL::GEQ, 4);
    std::string s;
    inc.to_string2(s);
    EXPECT_EQ(s, "3 x1, +2 -x2, >= 4,");
    IncPBConstraint both(terms({{1, 3}}), PBL::BOTH, 3, 1);
    both.addConditional(5);
    s.clear();
    both.to_string2(s);
    EXPECT_EQ(s, "[5,] => 3 x1, >= 1  =< 3,");
    EXPECT_EQ(both.printText(), "[5,] => 3 x1 >= 1 =< 3");
}

// Changing a default alters behaviour elsewhere: with a clause limit of 1000000, for example,
// SortingNetworks::encodingValue returns 999999.
TEST(pb_config, defaults) {
    PBConfigClass c;
    EXPECT_EQ(c.pb_encoder, PB2CNF_PB_Encoder::BEST);
    EXPECT_EQ(c.amk_encoder, PB2CNF_AMK_Encoder::BEST);
    EXPECT_EQ(c.amo_encoder, PB2CNF_AMO_Encoder::BEST);
    EXPECT_EQ(c.bimander_m_is, BIMANDER_M_IS::N_HALF);
    EXPECT_EQ(c.bimander_m, 3);
    EXPECT_EQ(c.k_product_minimum_lit_count_for_splitting, 10);
    EXPECT_EQ(c.k_product_k, 2);
    EXPECT_EQ(c.commander_encoding_k, 3);
    EXPECT_TRUE(c.binary_merge_no_support_for_single_bits);
    EXPECT_TRUE(c.use_real_robdds);
    EXPECT_FALSE(c.use_formula_cache || c.print_used_encodings || c.check_for_dup_literals || c.use_gac_binary_merge ||
                 c.use_recursive_bdd_test || c.use_watch_dog_encoding_in_binary_merger || c.just_approximate);
    EXPECT_EQ(c.approximate_max_value, 1000);
    EXPECT_EQ(c.max_clauses_per_constraint, 1000000);
}

// The relative form prints percentages of the total: one amo and three pb make four, hence 25 and
// 75. Each call logs a heading and one line of figures, which gives four entries.
TEST(pb_config, statistic_lines) {
    zb::testing::log_capture capture;
    statistic s;
    s.amo = 2;
    s.pb = 1;
    s.printStatistic();
    statistic r;
    r.amo = 1;
    r.pb = 3;
    r.printStatisticRelative();
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].text, "c PBL statistic: ");
    EXPECT_EQ(entries[1].text, "c amo: 2 amk: 0 pb: 1 clause: 0 trivial: 0");
    EXPECT_EQ(entries[2].text, "c PBL statistic");
    EXPECT_EQ(entries[3].text, "c amo: 25.000000 amk: 0.000000 pb: 75.000000 clause: 0.000000 trivial: 0.000000");
}

// The first call has to come before the capture is created, because the capture supplies the root
// that the later calls log to. Comparing the function names checks that vlog with its error flag
// reports itself as log_e.
TEST(pb_log, vlog_error_is_log_e_and_no_root_drops_the_message) {
    PBL::log_e("dropped: there is no root");  // must not crash
    EXPECT_FALSE(PBL::log_i_enabled());
    zb::testing::log_capture capture;
    EXPECT_TRUE(PBL::log_i_enabled());
    PBL::vlog("same", true);
    PBL::log_e("same");
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].function, entries[1].function);
    EXPECT_EQ(entries[0].level, zb::logs::level_type::error);
    EXPECT_EQ(entries[0].text, "same");
}

// Checked operations throw on overflow, while saturating ones stop at INT64_MAX. The encoders'
// size limits rely on the latter: an overflowing product still compares as too large instead of
// wrapping to a small or negative number.
TEST(pb_config, checked_arithmetic) {
    EXPECT_THROW(PBL::checked_add(INT64_MAX, 1), PBL::encoding_error);
    EXPECT_THROW(PBL::checked_neg(INT64_MIN), PBL::encoding_error);
    EXPECT_EQ(PBL::saturating_add(INT64_MAX, 5), INT64_MAX);
    EXPECT_EQ(PBL::saturating_mul(INT64_MAX / 2, 3), INT64_MAX);
    EXPECT_EQ(PBL::saturating_count(1e300), INT64_MAX);
}

}  // namespace
