// Resolution of variable references written as text: index expressions,
// auxiliary layouts and names, failures with their messages.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "encoder/formula/compiler/var_reference.h"

namespace zb::enc::testing {
namespace {

class var_reference : public ::testing::Test {
protected:
    var_reference() {
        auto dict = std::make_shared<var_dictionary>();
        // This block takes number 0, so x starts at 1 and every variable of x, y and z can carry a
        // sign as a literal. Each block begins where the one before it ended: 1 + 10 + 25 + 64 =
        // 100 numbers in all.
        dict->add_new_variable("dummy_var", zb_vector<int>{1});
        dict->add_new_variable("x", zb_vector<int>{10});     // 1..10
        dict->add_new_variable("y", zb_vector<int>{5, 5});   // 11..35
        dict->add_new_variable("z", zb_vector<int>{64});     // 36..99, so B = 100
        it.dictionary = dict;
    }

    zb::testing::service_env env;
    generate_constraint_iteration it;
    const known_index_map known{{"i", 2}, {"j", 3}};
};

TEST_F(var_reference, index_expressions_follow_the_one_operator_rule) {
    struct ref_case {
        const char* text;
        std::int64_t expected;
    };
    // An element's number is the first number of its block plus its row-major position: y(i,j+1)
    // with i = 2 and j = 3 is 11 + 2 * 5 + 4 = 25. Division is integral, so 7/i gives 3, and a
    // zero divisor leaves the 7 as it is.
    const ref_case cases[] = {
        {"y(i,j+1)", 11 + 2 * 5 + 4},
        {"x(j-i-1)", 1 + 0},
        {"x(i*j)", 1 + 6},
        {"x(7/i)", 1 + 3},
        {"x(7/0)", 1 + 7},
        {"x(i+2*3)", 1 + 4},  // the term 2*3 reads as 2
        {"-x(1)", -2},
        {"x( 4 )", 5},
        {"x(+3)", 4},
        {"y(i,,j)", 11 + 2 * 5 + 3},  // empty pieces contribute nothing
    };
    for (const ref_case& c : cases) EXPECT_EQ(it.parse_var(c.text, known, 0, true), c.expected) << c.text;
    EXPECT_TRUE(env.problems().empty());
}

TEST_F(var_reference, auxiliary_variables_take_their_iteration_slot_and_optionally_a_name) {
    it.aux_offset = 10;
    it.pb_aux_count = 4;
    it.bx_aux_count = 1;
    it.constraint_id = 7;
    // An auxiliary number is B + aux_offset + iteration * (pb_aux_count + bx_aux_count) + index,
    // and within an iteration the bx ones follow the pb ones. So pb_3 is 100 + 10 + 2 * 5 + 3 =
    // 123 and bx_0 is 100 + 10 + 2 * 5 + 4 + 0 = 124.
    EXPECT_EQ(it.parse_var("pb_3", {}, 2, true), 123);
    EXPECT_EQ(it.parse_var("bx_0", {}, 2, true), 124);
    EXPECT_EQ(it.parse_var("pb(3)", {}, 2, true), 123);
    EXPECT_EQ(it.dictionary->mapping->get_serial_count(), 100U);  // no names registered

    it.create_aux_var_names = true;
    // The name is built from constraint id, iteration and index. It is registered under the
    // unsigned number 123, although the literal returned is -123.
    EXPECT_EQ(it.parse_var("-pb_3", {}, 2, false), -123);
    const auto& names = it.dictionary->mapping->get_var_map();
    ASSERT_EQ(names.count("_pbct_aux[7,2,3]"), 1U);
    EXPECT_EQ(names.at("_pbct_aux[7,2,3]"), 123U);
}

TEST_F(var_reference, failures_return_minus_one_with_their_message) {
    struct fail_case {
        const char* text;
        const char* message;
    };
    const fail_case cases[] = {
        {"", "Unknown variable string: <>"},
        {"xyz", "Unknown format variable (-1)"},
        {"x_1", "Invalid var index (-1)"},     // no index list for a block of one dimension
        {"w(0)", "Invalid var index (-1)"},    // no such block
        {"x(10)", "Invalid var index (-1)"},   // outside the block
        {"x(i )", ""},                          // the blank keeps "i " from the known names: reads as 0
    };
    for (const fail_case& c : cases) {
        const std::int64_t lit = it.parse_var(c.text, known, 0, true);
        // An empty message marks the one case that does not fail: its index reads as 0, so the
        // result is x(0), number 1.
        if (c.message[0] == '\0') {
            EXPECT_EQ(lit, 1) << c.text;
            continue;
        }
        EXPECT_EQ(lit, -1) << c.text;
        EXPECT_TRUE(env.logged(c.message)) << c.text;
    }
    generate_constraint_iteration without_dictionary;
    EXPECT_EQ(without_dictionary.parse_var("x(1)", {}, 0, true), -1);
    EXPECT_TRUE(env.logged("Parse variable: mission is null!"));
}

TEST_F(var_reference, literal_counts_follow_kind_and_sign_only_with_a_recording_store) {
    it.pb_aux_count = 1;
    it.bx_aux_count = 1;
    it.parse_var("x(1)", {}, 0, true);
    EXPECT_EQ(it.record->vars.positive_business, 0);  // no store

    metrics_store store(metrics_level::generation_info);
    // The iteration keeps the address of a local store, so it must not parse anything after this
    // test body has ended.
    it.metrics = &store;
    for (const char* text : {"x(1)", "x(2)", "pb_0", "bx_0"}) it.parse_var(text, {}, 0, true);
    it.parse_var("-x(1)", {}, 0, false);
    // The sign that is counted follows the last argument: bx_0 has no minus in its text, yet it
    // goes to negative_bx because false is passed.
    it.parse_var("bx_0", {}, 0, false);
    it.parse_var("w(0)", {}, 0, false);  // failed: not counted
    const constraint_variables_metric& v = it.record->vars;
    EXPECT_EQ(v.positive_business, 2);
    EXPECT_EQ(v.negative_business, 1);
    EXPECT_EQ(v.positive_pb, 1);
    EXPECT_EQ(v.negative_pb, 0);
    EXPECT_EQ(v.positive_bx, 1);
    EXPECT_EQ(v.negative_bx, 1);
}

TEST(split_by_char, keeps_a_leading_separator_and_never_makes_empty_pieces) {
    struct split_case {
        const char* text;
        char separator;
        std::vector<std::string> pieces;
    };
    const split_case cases[] = {
        {"a,b", ',', {"a", "b"}}, {",a,,b,", ',', {",a", "b"}}, {"-1", '-', {"-1"}},
        {"3-1", '-', {"3", "1"}}, {"abc", ',', {"abc"}},        {"a,,,", ',', {"a"}},
    };
    for (const split_case& c : cases) {
        // Pieces are appended to what the vector already holds. If the split cleared the vector,
        // the erase below would remove a real piece and the comparison would fail.
        std::vector<std::string> pieces{"kept"};
        EXPECT_TRUE(generate_constraint_iteration::split_by_char(pieces, c.text, c.separator));
        pieces.erase(pieces.begin());
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::vector<std::string> none;
    EXPECT_FALSE(generate_constraint_iteration::split_by_char(none, "", ','));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zb::enc::testing
