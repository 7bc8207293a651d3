/*
 * Pins down the observable behaviour of the plain and the weighted clause storage, plus the row
 * store of the propagator data. Clauses travel as one flat run of ints in which 0 closes a clause,
 * and the storage keeps two sets of counters beside it: those declared from a header and those
 * received while literals arrive. Many expectations hinge on these two sets staying independent
 * until check_counters compares them. The weighted storage adds soft clauses in a list of their
 * own, with a running minimum and maximum weight that later drive scaling. Table-driven tests
 * build a new storage for each row, so no state passes from one row to the next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "model/cnf_storage.h"
#include "model/linear_expression.h"
#include "model/tests/sat_test_support.h"
#include "model/wcnf_storage.h"

using zb::zb_vector;
using zb::sat::c_hard_weight;
using zb::sat::c_max_weight;
using zb::sat::cnf_storage;
using zb::sat::input_sat_format;
using zb::sat::propagator_data;
using zb::sat::soft_clause;
using zb::sat::wcnf_storage;
using zb::sat_testing::sat_root;

namespace {

// Copies the flat buffer into a std::vector so that it compares directly with a literal list. The
// closing zeros are included, so clause {1, -2} shows up as 1, -2, 0.
std::vector<int> lits_of(const cnf_storage& s) { return {s.get_input_lits().begin(), s.get_input_lits().end()}; }

// A storage with the declared counts and hard clauses given.
void fill(cnf_storage& s, unsigned vars, unsigned clauses, const std::vector<std::vector<int>>& hard) {
    // Sets only the declared counters; the received ones move when add_clause runs below. Passing
    // counts that disagree with the clauses is therefore how the tests build a mismatch.
    s.set_variable_count(vars);
    s.set_clause_count(clauses);
    for (const auto& clause : hard) s.add_clause(zb_vector<int>(clause.begin(), clause.end()));
}

}  // namespace

// add_int takes the raw stream: a literal may raise the maximum variable, and a 0 adds one to the
// clause count even when no literal came before it.
TEST(cnf_storage, add_int_keeps_the_received_counters) {
    struct row {
        const char* name;
        std::vector<int> lits;
        // Wider than int because the magnitude of INT_MIN is 2147483648, one more than int can
        // hold; negating that literal as an int would overflow.
        unsigned long long max_var;
        unsigned long long clauses;
    };
    // In the duplicates row the first 0 closes 4, -4, 4 and the second closes an empty clause,
    // which gives two clauses although only one holds literals. The maximum is the largest
    // magnitude seen, not the number of distinct variables.
    const row rows[] = {
        {"terminator alone is an empty clause", {0}, 0, 1},
        {"negative literal raises the maximum", {-7, 3, 0}, 7, 1},
        {"open clause is not counted", {1, 2}, 2, 0},
        {"duplicates and tautologies are kept", {4, -4, 4, 0, 0}, 4, 2},
        {"most negative literal has its full magnitude", {INT_MIN, 0}, 2147483648ull, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        cnf_storage s;
        for (int lit : r.lits) s.add_int(lit);
        EXPECT_EQ(lits_of(s), r.lits);
        EXPECT_EQ(s.get_received_variable_max_value(), r.max_var);
        EXPECT_EQ(s.get_received_clause_count(), r.clauses);
        EXPECT_EQ(s.get_input_lit_count(), r.lits.size());
        // Reads past the end give 0 rather than touching memory.
        EXPECT_EQ(s.get_input_lit(r.lits.size()), 0);
        // The largest possible index catches a bounds check that adds to the index first, since
        // ~0ull + 1 wraps around to 0.
        EXPECT_EQ(s.get_input_lit(~0ull), 0);
    }
}

// Unlike a lone 0 given to add_int, an empty list given to add_clause leaves both the buffer and
// the count as they were. A non-empty list gets its closing 0 from add_clause, so callers pass
// literals without one.
TEST(cnf_storage, add_clause_closes_a_non_empty_list_only) {
    cnf_storage s;
    s.add_clause({});
    EXPECT_EQ(s.get_input_lit_count(), 0u);
    EXPECT_EQ(s.get_received_clause_count(), 0u);
    s.add_clause({1, -2});
    EXPECT_EQ(lits_of(s), (std::vector<int>{1, -2, 0}));
    EXPECT_EQ(s.get_received_clause_count(), 1u);
    EXPECT_EQ(s.get_received_variable_max_value(), 2u);

    wcnf_storage w;
    w.add_hard_clause({});
    w.add_hard_clause({3});
    EXPECT_EQ(lits_of(w), (std::vector<int>{3, 0}));
    EXPECT_EQ(w.get_hard_clause_count(), 1u);
}

// The first sign given to a variable wins: after 5, the literal -5 is refused and 5 stays. Reading
// back sorts by variable and ignores the sign, so -9, 2, -4 comes out as 2, -4, -9.
TEST(cnf_storage, preset_literals_hold_one_sign_per_variable_in_variable_order) {
    cnf_storage s;
    EXPECT_TRUE(s.insert_prefatory_value(5));
    EXPECT_FALSE(s.insert_prefatory_value(-5));
    const zb_vector<int> one = s.get_prefatory_values();
    EXPECT_EQ(std::vector<int>(one.begin(), one.end()), std::vector<int>{5});

    // Without this the 5 from above would still be held and appear in the second list.
    s.clear_prefatory_values();
    for (int lit : {-9, 2, -4}) EXPECT_TRUE(s.insert_prefatory_value(lit));
    const zb_vector<int> values = s.get_prefatory_values();
    EXPECT_EQ(std::vector<int>(values.begin(), values.end()), (std::vector<int>{2, -4, -9}));
    EXPECT_EQ(s.get_prefatory_size(), 3u);
}

// The result is true only if the list has a literal and each one was accepted. For {3, -3, 1}, 3
// goes in, -3 is refused and 1 still goes in, so the call returns false yet leaves {1, 3} held; a
// false result does not mean nothing changed.
TEST(cnf_storage, add_prefatory_values_offers_every_literal_and_reports_all_or_nothing) {
    struct row {
        const char* name;
        std::vector<int> lits;
        bool result;
        std::vector<int> held;
    };
    const row rows[] = {
        {"empty list", {}, false, {}},
        {"same variable twice", {3, -3}, false, {3}},
        {"refusal does not stop later literals", {3, -3, 1}, false, {1, 3}},
        {"distinct variables", {4, 5}, true, {4, 5}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        cnf_storage s;
        EXPECT_EQ(s.add_prefatory_values(zb_vector<int>(r.lits.begin(), r.lits.end())), r.result);
        const zb_vector<int> held = s.get_prefatory_values();
        EXPECT_EQ(std::vector<int>(held.begin(), held.end()), r.held);
    }
}

TEST(cnf_storage, emptiness_needs_every_counter_and_a_literal) {
    struct row {
        const char* name;
        unsigned vars;
        unsigned clauses;
        // The row with {{}} passes one empty clause through fill, and add_clause drops it, so the
        // storage ends up with no literal at all.
        std::vector<std::vector<int>> hard;
        bool empty;
    };
    const row rows[] = {
        {"new storage", 0, 0, {}, true},
        {"literals but no declared variables", 0, 1, {{1}}, true},
        {"literals but no declared clauses", 1, 0, {{1}}, true},
        {"declared counts but no literal", 1, 1, {}, true},
        {"only an empty clause", 1, 1, {{}}, true},
        {"complete", 2, 1, {{1, -2}}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        cnf_storage s;
        fill(s, r.vars, r.clauses, r.hard);
        EXPECT_EQ(s.is_empty(), r.empty);
    }

    // A soft clause alone makes a weighted storage non-empty, even with zero
    // header counts; hard emptiness without soft clauses stays empty.
    wcnf_storage w;
    EXPECT_TRUE(w.is_empty());
    w.add_soft_clause({1}, 2.0);
    EXPECT_FALSE(w.is_empty());
    w.clear_soft_clauses();
    EXPECT_TRUE(w.is_empty());
}

// The declared variable count is compared with the highest variable received, then the declared
// clause count with the received one, and the first difference supplies the text. With 2
// variables, 2 clauses and only {1, -2} added, 2 equals 2 for the variables, so the message is
// about clauses, 2 against 1. On success the text is empty.
TEST(cnf_storage, check_counters_names_the_first_mismatch) {
    struct row {
        const char* name;
        unsigned vars;
        unsigned clauses;
        std::vector<std::vector<int>> hard;
        bool ok;
        std::string text;
    };
    const row rows[] = {
        {"new storage", 0, 0, {}, true, ""},
        {"declared variables only", 3, 0, {}, false,
         "wrong number of variables: vars from header(3) != received variable count(0)."},
        {"clause missing", 2, 2, {{1, -2}}, false,
         "wrong number of clauses: clauses from header(2) != received clause count(1)."},
        {"variables checked before clauses", 5, 7, {{1}}, false,
         "wrong number of variables: vars from header(5) != received variable count(1)."},
        {"matching", 2, 2, {{1, -2}, {2}}, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        cnf_storage s;
        fill(s, r.vars, r.clauses, r.hard);
        const auto [ok, text] = s.check_counters();
        EXPECT_EQ(ok, r.ok);
        EXPECT_EQ(text, r.text);
    }
}

// One hard and two soft clauses give a received count of 3, while the hard count stays at 1.
TEST(cnf_storage, weighted_counts_add_soft_clauses_to_the_received_clauses) {
    wcnf_storage w;
    w.add_hard_clause({1, -2});
    w.add_soft_clause({2}, 1.0);
    w.add_soft_clause({-1, 3}, 4.0);
    EXPECT_EQ(w.get_received_clause_count(), 3u);
    EXPECT_EQ(w.get_hard_clause_count(), 1u);
    EXPECT_EQ(w.get_all_clause_count(), 3u);
    // Through the base class the weighted count is seen as well.
    const cnf_storage& base = w;
    EXPECT_EQ(base.get_received_clause_count(), 3u);

    // Variable 3 occurs only in the soft clause {-1, 3}, so soft literals count towards the
    // maximum too. Declaring 3 lets the variable check pass and leaves the clause count as the
    // only mismatch.
    w.set_variable_count(3);
    w.set_clause_count(2);
    EXPECT_EQ(w.check_counters().second,
              "wrong number of clauses: clauses from header(2) != received clause count(3).");
    w.set_clause_count(3);
    EXPECT_TRUE(w.check_counters().first);
}

TEST(cnf_storage, summary_texts) {
    cnf_storage s;
    s.set_model_name("m");
    fill(s, 3, 2, {{1, -3}});
    s.insert_prefatory_value(2);
    // The three input literals are 1, -3 and the closing 0; the preset literal 2 is counted apart
    // from them.
    EXPECT_STREQ(s.to_string(), "<m>{vars=3; cls=2; max_var=3; receiv_cls=1; input_lits=3; prefatory=1}");

    wcnf_storage w;
    // With no soft clause yet, the minimum starts at the largest weight and the maximum at 0, so
    // the first ordinary weight replaces both. The special weights print as names instead of
    // numbers.
    EXPECT_STREQ(w.to_string(),
                 "<wcnf>{vars=0; cls=0; max_var=0; receiv_cls=0; input_lits=0; prefatory=0},"
                 "{soft_cls=0; min_w=weight_max; max_w=0; w_limit=weight_max}");
    w.add_soft_clause({1}, 0.25);
    w.add_soft_clause({2}, c_hard_weight);
    w.set_weight_limit(7.0);
    const cnf_storage& base = w;
    // Soft clauses raise max_var and receiv_cls but leave input_lits at 0, because their literals
    // do not enter the hard buffer.
    EXPECT_STREQ(base.to_string(),
                 "<wcnf>{vars=0; cls=0; max_var=2; receiv_cls=2; input_lits=0; prefatory=0},"
                 "{soft_cls=2; min_w=0.250000; max_w=hard_weight; w_limit=7}");
}

TEST(cnf_storage, flags_come_from_the_core_parameters_or_their_defaults) {
    {
        // No root at all: the documented defaults.
        cnf_storage s;
        EXPECT_FALSE(s.is_cleaning_clauses());
        EXPECT_FALSE(s.is_show_var_mapping());
        EXPECT_NE(s.get_propagator_data(), nullptr);
    }
    {
        // A root whose services are all absent.
        zb::testing::log_capture capture;
        cnf_storage s;
        EXPECT_FALSE(s.is_cleaning_clauses());
        EXPECT_FALSE(s.is_show_var_mapping());
    }
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F to share one
// suite.
class cnf_storage_params : public sat_root {};

TEST_F(cnf_storage_params, flags_follow_parameters_25_and_26) {
    // Parameters are set before the storages are built, because construction is when they are
    // taken over.
    params.set_bool(zb::core_param::cnf_storage_clean_clauses, true);
    params.set_bool(zb::core_param::show_var_mapping, true);
    cnf_storage s;
    EXPECT_TRUE(s.is_cleaning_clauses());
    EXPECT_TRUE(s.is_show_var_mapping());
    wcnf_storage w;
    EXPECT_TRUE(w.is_cleaning_clauses());

    // A copy reads the parameters in force now, not the source's flags, and
    // gets a propagator data of its own.
    s.set_cleaning_clauses(false);
    // The source and the parameters now disagree on both flags, in opposite directions: cleaning
    // is off in the source but on in the parameters, mapping is on in the source but off in the
    // parameters. Each check on the copy therefore tells which of the two it followed.
    params.set_bool(zb::core_param::show_var_mapping, false);
    cnf_storage copy(s);
    EXPECT_TRUE(copy.is_cleaning_clauses());
    EXPECT_FALSE(copy.is_show_var_mapping());
    // Must stop the test on null, since a null pointer would also differ from the source's and let
    // the next check pass.
    ASSERT_NE(copy.get_propagator_data(), nullptr);
    EXPECT_NE(copy.get_propagator_data(), s.get_propagator_data());
}

TEST_F(cnf_storage_params, storages_made_after_the_root_is_gone_use_the_defaults) {
    // Set to true, the opposite of the default, so that false below can only come from the default
    // and not from this parameter.
    params.set_bool(zb::core_param::cnf_storage_clean_clauses, true);
    env.drop_root();
    cnf_storage s;
    EXPECT_FALSE(s.is_cleaning_clauses());
}

// Name, literals, both sets of counters and the preset literals go over to the copy; the
// propagator data does not, so rows added for one storage do not show up in the other.
TEST(cnf_storage, copy_keeps_the_model_but_not_the_propagator_data) {
    cnf_storage s;
    s.set_model_name("src");
    fill(s, 2, 1, {{1, -2}});
    s.insert_prefatory_value(-1);
    auto shared = std::make_shared<propagator_data>();
    s.set_propagator_data(shared);

    cnf_storage copy(s);
    EXPECT_EQ(copy.get_model_name(), "src");
    EXPECT_EQ(lits_of(copy), lits_of(s));
    EXPECT_EQ(copy.get_variable_count(), 2u);
    EXPECT_EQ(copy.get_clause_count(), 1u);
    EXPECT_EQ(copy.get_received_clause_count(), 1u);
    EXPECT_EQ(copy.get_prefatory_size(), 1u);
    EXPECT_NE(copy.get_propagator_data(), shared);

    // A weighted storage made from it keeps the hard part and the name.
    wcnf_storage w(s);
    EXPECT_EQ(w.get_format(), input_sat_format::wcnf);
    EXPECT_EQ(w.get_model_name(), "src");
    EXPECT_EQ(lits_of(w), lits_of(s));
    EXPECT_EQ(w.get_soft_clause_count(), 0u);
    EXPECT_EQ(w.get_min_weight(), c_max_weight);
}

// Two depths of clearing: clear_clauses drops the clauses but leaves the counters and the
// fractional mode, while reset_data also returns counters, preset literals and weight state to
// their starting values. Name, format, cleaning flag and propagator data survive both.
TEST(cnf_storage, reset_and_clear_keep_what_they_promise) {
    wcnf_storage w;
    w.set_model_name("keep");
    w.set_cleaning_clauses(true);
    fill(w, 3, 3, {{1, 2}});
    w.add_soft_clause({3}, 0.5);
    w.insert_prefatory_value(1);
    // Differs from the starting level of 6, so the check after reset_data shows that the level
    // really was put back.
    w.set_weight_scale_level(3);
    const auto data = w.get_propagator_data();

    w.clear_clauses();
    EXPECT_EQ(w.get_input_lit_count(), 0u);
    EXPECT_EQ(w.get_soft_clause_count(), 0u);
    EXPECT_EQ(w.get_variable_count(), 3u);
    // Still 1 with no literal left: the counters record what was received, not what is held at the
    // moment.
    EXPECT_EQ(w.get_hard_clause_count(), 1u);
    EXPECT_TRUE(w.get_fractional_mode());

    w.reset_data();
    EXPECT_EQ(w.get_variable_count(), 0u);
    EXPECT_EQ(w.get_clause_count(), 0u);
    EXPECT_EQ(w.get_received_variable_max_value(), 0u);
    EXPECT_EQ(w.get_received_clause_count(), 0u);
    EXPECT_EQ(w.get_prefatory_size(), 0u);
    EXPECT_FALSE(w.get_fractional_mode());
    EXPECT_EQ(w.get_weight_scale_level(), 6);
    EXPECT_EQ(w.get_min_weight(), c_max_weight);
    EXPECT_EQ(w.get_max_weight(), 0.0);
    EXPECT_EQ(w.get_model_name(), "keep");
    EXPECT_EQ(w.get_format(), input_sat_format::wcnf);
    EXPECT_TRUE(w.is_cleaning_clauses());
    EXPECT_EQ(w.get_propagator_data(), data);

    // Cleaning after a solver took the clauses depends on the flag.
    cnf_storage s;
    fill(s, 1, 1, {{1}});
    s.check_cleaning_clauses();
    // Two ints, the literal 1 and its closing 0, are still there because the flag is off.
    EXPECT_EQ(s.get_input_lit_count(), 2u);
    s.set_cleaning_clauses(true);
    s.check_cleaning_clauses();
    EXPECT_EQ(s.get_input_lit_count(), 0u);
    EXPECT_EQ(s.get_received_clause_count(), 1u);
}

// Only the literal stream is carried over, so the counters follow from the literals. The other
// storage declares 9 variables, but its highest literal is -5, so the target ends with a maximum
// of 5 and its own declared count of 0.
TEST(cnf_storage, merge_appends_literals_through_add_int) {
    cnf_storage target;
    EXPECT_FALSE(target.merge_ptr(nullptr));

    auto other = std::make_shared<cnf_storage>();
    fill(*other, 9, 9, {{1, -5}, {2}});
    other->insert_prefatory_value(4);
    other->set_model_name("other");
    target.add_clause({3});
    EXPECT_TRUE(target.merge_ptr(other));
    EXPECT_EQ(lits_of(target), (std::vector<int>{3, 0, 1, -5, 0, 2, 0}));
    EXPECT_EQ(target.get_received_clause_count(), 3u);
    EXPECT_EQ(target.get_received_variable_max_value(), 5u);
    EXPECT_EQ(target.get_variable_count(), 0u);
    EXPECT_EQ(target.get_prefatory_size(), 0u);
    EXPECT_EQ(target.get_model_name(), "cnf");

    // Merging a storage into itself doubles its clauses.
    auto self = std::make_shared<cnf_storage>();
    // Each clause takes two ints, so 40 clauses fill indexes 0 to 79 and the merged copy starts at
    // 80. Its last literal sits at 80 + 2 * 39 = 158. The source grows while it is being read, so
    // the merge must fix the end beforehand and must not hold on to pointers that a reallocation
    // would invalidate.
    for (int i = 1; i <= 40; ++i) self->add_clause({i});
    EXPECT_TRUE(self->merge_ptr(self));
    EXPECT_EQ(self->get_received_clause_count(), 80u);
    EXPECT_EQ(self->get_input_lit(80), 1);
    EXPECT_EQ(self->get_input_lit(158), 40);
}

// Hard literals join the target's flat buffer and soft clauses its soft list; the minimum, maximum
// and fractional mode then reflect the merged weights, here 2.5 and 4.0.
TEST(wcnf_storage, merge_takes_hard_literals_then_soft_clauses) {
    wcnf_storage target;
    EXPECT_FALSE(target.merge_ptr(std::shared_ptr<wcnf_storage>()));

    auto other = std::make_shared<wcnf_storage>();
    other->add_hard_clause({1, 2});
    other->add_soft_clause({-7}, 2.5);
    other->add_soft_clause({3}, 4.0);
    EXPECT_TRUE(target.merge_ptr(other));
    EXPECT_EQ(lits_of(target), (std::vector<int>{1, 2, 0}));
    ASSERT_EQ(target.get_soft_clause_count(), 2u);
    EXPECT_EQ(target.get_soft_clause(0).weight, 2.5);
    EXPECT_EQ(target.get_received_variable_max_value(), 7u);
    EXPECT_TRUE(target.get_fractional_mode());
    EXPECT_EQ(target.get_min_weight(), 2.5);
    EXPECT_EQ(target.get_max_weight(), 4.0);

    // Into itself: every soft clause once more, the weights intact.
    auto self = std::make_shared<wcnf_storage>();
    // Weight and literals both derive from i, so index 39, the second copy of clause 20, reveals a
    // weight paired with the wrong literals.
    for (int i = 1; i <= 20; ++i) self->add_soft_clause({i, -i}, i);
    EXPECT_TRUE(self->merge_ptr(self));
    ASSERT_EQ(self->get_soft_clause_count(), 40u);
    EXPECT_EQ(self->get_soft_clause(39).weight, 20.0);
    EXPECT_EQ(std::vector<int>(self->get_soft_clause(39).lits.begin(), self->get_soft_clause(39).lits.end()),
              (std::vector<int>{20, -20}));
}

// Only a zero weight makes insertion drop the clause. A clause without literals is kept and
// counted, but leaves the maximum variable at 0.
TEST(wcnf_storage, soft_clause_insertion_rules) {
    struct row {
        const char* name;
        std::vector<int> lits;
        double weight;
        bool kept;
        bool fractional;
    };
    const double nan = std::nan("");
    const row rows[] = {
        {"zero weight is ignored", {9}, 0.0, false, false},
        {"no literal is kept: every assignment falsifies it", {}, 3.0, true, false},
        {"whole weight", {-9, 2}, 3.0, true, false},
        {"fractional weight", {9}, 2.5, true, true},
        {"NaN weight is kept and counts as fractional", {9}, nan, true, true},
        {"hard weight", {9}, c_hard_weight, true, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        wcnf_storage w;
        w.insert_soft_clause(soft_clause(zb_vector<int>(r.lits.begin(), r.lits.end()), r.weight));
        EXPECT_EQ(w.get_soft_clause_count(), r.kept ? 1u : 0u);
        // Each row with literals has 9 as its largest magnitude, so 9 is expected whenever such a
        // clause was kept.
        EXPECT_EQ(w.get_received_variable_max_value(), r.kept && !r.lits.empty() ? 9u : 0u);
        EXPECT_EQ(w.get_fractional_mode(), r.fractional);
        EXPECT_EQ(w.get_received_clause_count(), r.kept ? 1u : 0u);
        EXPECT_EQ(w.get_hard_clause_count(), 0u);
    }

    wcnf_storage w;
    EXPECT_EQ(w.get_min_weight(), c_max_weight);
    EXPECT_EQ(w.get_max_weight(), 0.0);
    EXPECT_EQ(w.get_weight_limit(), c_max_weight);
    EXPECT_EQ(w.get_weight_scale_level(), 6);
    // The first weight is neither extreme: 2.0 must lower the minimum and 8.0 must raise the
    // maximum after 5.0 has set both.
    for (double weight : {5.0, 2.0, 8.0}) w.add_soft_clause({1}, weight);
    EXPECT_EQ(w.get_min_weight(), 2.0);
    EXPECT_EQ(w.get_max_weight(), 8.0);

    // Past the end: one shared empty clause.
    const soft_clause& none = w.get_soft_clause(3);
    EXPECT_EQ(none.weight, 0.0);
    EXPECT_TRUE(none.lits.empty());
    // The second storage is a temporary, so equal addresses show that the empty clause belongs to
    // no single storage.
    EXPECT_EQ(&none, &wcnf_storage().get_soft_clause(0));
}

TEST(wcnf_storage, weight_scaling_by_a_power_of_ten) {
    struct row {
        const char* name;
        std::vector<double> weights;
        double limit;
        bool result;
        std::vector<double> scaled;
        double min_weight;
        double max_weight;
        // The two special limits stay as they are, because a multiplied value would no longer
        // compare equal to its constant.
        double scaled_limit;
    };
    // In the row that scales down, the factor is 0.0001: 1000.5 becomes 0.10005 and the clause
    // weight is raised to 1.0, whereas the tracked minimum keeps the unclamped 0.10005.
    const row rows[] = {
        {"small range below ten", {0.5, 2.5}, 3.5, true, {50000, 250000}, 50000, 250000, 350000},
        {"no-weight limit is not scaled", {0.5, 2.5}, c_max_weight, true, {50000, 250000}, 50000, 250000,
         c_max_weight},
        {"hard limit is not scaled", {0.5, 2.5}, c_hard_weight, true, {50000, 250000}, 50000, 250000,
         c_hard_weight},
        {"range below one", {0.001, 0.5}, c_max_weight, true, {1000, 500000}, 1000, 500000, c_max_weight},
        {"integral weights change nothing", {2, 7}, 3.5, true, {2, 7}, 2, 7, 3.5},
        {"one fractional value cannot be scaled", {0.5, 0.5}, 3.5, false, {0.5, 0.5}, 0.5, 0.5, 3.5},
        {"large range scales down and clamps at one", {1000.5, 2000000.25}, c_max_weight, true,
         {1.0, 200.000025}, 0.10005, 200.000025, c_max_weight},
        {"large range with a small minimum stays", {0.5, 10000000.5}, 3.5, true, {0.5, 10000000.5}, 0.5,
         10000000.5, 3.5},
        {"infinite weight cannot be scaled", {0.5, INFINITY}, 3.5, false, {0.5, INFINITY}, 0.5, INFINITY, 3.5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        wcnf_storage w;
        for (double weight : r.weights) w.add_soft_clause({1}, weight);
        w.set_weight_limit(r.limit);
        EXPECT_EQ(w.check_weights_scale(), r.result);
        // Stops the row on a wrong count, so the loop below does not compare weights that are not
        // there.
        ASSERT_EQ(w.get_soft_clause_count(), r.scaled.size());
        for (std::size_t i = 0; i < r.scaled.size(); ++i) EXPECT_DOUBLE_EQ(w.get_soft_clause(i).weight, r.scaled[i]);
        EXPECT_DOUBLE_EQ(w.get_min_weight(), r.min_weight);
        EXPECT_DOUBLE_EQ(w.get_max_weight(), r.max_weight);
        EXPECT_DOUBLE_EQ(w.get_weight_limit(), r.scaled_limit);
    }

    // The level decides the exponent; a plain storage never scales.
    wcnf_storage w;
    // Four levels below the default means four powers of ten less: the same spread of 2 now gives
    // a factor of 10, and 0.5 becomes 5.0.
    w.set_weight_scale_level(2);
    w.add_soft_clause({1}, 0.5);
    w.add_soft_clause({1}, 2.5);
    EXPECT_TRUE(w.check_weights_scale());
    EXPECT_DOUBLE_EQ(w.get_soft_clause(0).weight, 5.0);
    cnf_storage plain;
    plain.set_weight_scale_level(2);
    EXPECT_TRUE(plain.check_weights_scale());
}

TEST(cnf_storage, clause_reservation_of_an_untrusted_header_is_bounded) {
    cnf_storage s;
    // A reservation sized directly from this count would ask for far more memory than exists, so
    // the call must cap its request and still reserve something.
    s.set_clause_count(~0ull / 2);
    s.reserve_clauses_memory();
    EXPECT_GT(s.get_input_lits().capacity(), 0u);
    s.set_clause_count(10);
    s.reserve_clauses_memory();
    // Forty ints for ten clauses is four per clause, closing zeros included.
    EXPECT_GE(s.get_input_lits().capacity(), 40u);
}

// A row needs a name but not terms. The log capture is created first so that the refusal message
// is recorded.
TEST(propagator_data, takes_rows_without_terms_and_refuses_unnamed_ones) {
    zb::testing::log_capture capture;
    propagator_data data;

    // A row without terms is decided by its bound: it stays.
    zb::lp::linear_expression empty("c0", zb::lp::ineq_type::greater_equal);
    EXPECT_TRUE(data.add_linear_expression(empty));
    EXPECT_EQ(data.get_linear_expression_count(), 1u);
    data.clear_linear_expressions();

    zb::lp::linear_expression unnamed;
    // The row gets a term so that the missing name is the only reason left for refusing it.
    unnamed.set_var(2, 1.0);
    EXPECT_FALSE(data.add_linear_expression(unnamed));
    EXPECT_TRUE(
        capture.contains("Unable to add linear expression to propagator data: linear expression name is empty."));

    zb::lp::linear_expression named("c1", zb::lp::ineq_type::less_equal);
    named.set_var(0, 2.0);
    EXPECT_TRUE(data.add_linear_expression(named));
    // Changes the caller's row after it was added; the stored one must still report 0.0 for
    // variable 1.
    named.set_var(1, 3.0);
    EXPECT_EQ(data.get_linear_expression_count(), 1u);
    // A copy was kept.
    EXPECT_EQ(data.get_linear_expressions()[0].get_var(1), 0.0);
    data.clear_linear_expressions();
    EXPECT_EQ(data.get_linear_expression_count(), 0u);
}
