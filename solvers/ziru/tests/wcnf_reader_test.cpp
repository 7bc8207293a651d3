// The component's own WCNF/CNF reader: headers, top weights, hard and soft
// lines, and every malformed input failing with a message.

#include <gtest/gtest.h>

#include <vector>

#include "solvers/ziru/formula/wcnf_fill.h"
#include "solvers/ziru/formula/wcnf_reader.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

struct read_case {
    const char* name;
    const char* text;
    bool ok;
    std::vector<int> hard;       // flat hard literals with closing zeros
    std::vector<double> soft;    // soft weights in order
    double limit;                // storage weight limit
    const char* message;         // a logged text (substring), or null
};

const double no_top = zb::sat::c_max_weight;

const read_case c_cases[] = {
    {"no_header", "h 1 2 0\n3 -1 0\n5 2 0\n", true, {1, 2, 0}, {3, 5}, no_top, nullptr},
    {"top_is_a_plain_number", "p wcnf 3 2 10\n10 1 2 0\n3 -3 0\n", true, {1, 2, 0}, {3}, 10, nullptr},
    {"no_top", "p wcnf 3 2\n10 1 2 0\n3 -3 0\n", true, {}, {10, 3}, no_top, nullptr},
    {"top_zero", "p wcnf 2 3 0\n10 1 2 0\n3 -1 0\n5 -2 0\n", false, {}, {}, no_top, "The top weight is not above zero"},
    // Whole weights meet the top weight exactly; the limit is the smallest
    // double not below it.
    {"top_above_2_53",
     "p wcnf 2 2 9007199254740993\n9007199254740993 1 0\n9007199254740992 -1 0\n",
     true,
     {1, 0},
     {9007199254740992.0},
     9007199254740994.0,
     nullptr},
    {"soft_weight_above_2_53",
     "p wcnf 2 3\n9007199254740993 1 0\n9007199254740992 -1 0\n1 2 0\n",
     false,
     {},
     {},
     no_top,
     "Weight above 2^53 cannot be held exactly"},
    {"two_clauses_on_one_line", "p wcnf 2 2 10\n3 -1 0 -2 0\n", false, {}, {}, no_top, "Unexpected char: -"},
    {"cnf", "c x\np cnf 2 1\n1 -2 0\n", true, {1, -2, 0}, {}, no_top, nullptr},
    {"empty_hard_clause_kept", "p cnf 2 2\n1 -2 0\n0\n", true, {1, -2, 0, 0}, {}, no_top, nullptr},
    {"more_declared_variables", "p wcnf 5 1 9\n9 1 -4 0\n", true, {1, -4, 0}, {}, 9, nullptr},
    {"zero_weight_refused",
     "p wcnf 2 2\n3 1 0\n0 1 2 0\n",
     false,
     {},
     {3},
     no_top,
     "Weight <0> is not above zero. Line: 3"},
    {"fewer_declared_variables", "p wcnf 3 1\n1 1 -4 0\n", false, {}, {1}, no_top, "wrong number of variables"},
    {"other_header", "p xyz 1 1\n", false, {}, {}, no_top, "{p cnf} Unexpected char: <x>"},
    {"literal_beyond_32_bits", "p wcnf 1 1\n1 4294967297 0\n", false, {}, {}, no_top, "Literal beyond 32 bits"},
    {"weight_beyond_64_bits", "1 1 0\n18446744073709551616 1 0\n", false, {}, {}, no_top, "Weight beyond 64 bits"},
    {"weight_not_a_number", "x 1 0\n", false, {}, {}, no_top, "Unexpected char: x"},
    {"literal_not_a_number", "3 1 y 0\n", false, {}, {}, no_top, "Unexpected char in a clause: <y>"},
    {"unclosed_clause", "3 1 2", false, {}, {}, no_top, "closing 0"},
    {"top_not_plain", "p wcnf 1 1 1.5e3\n1 1 0\n", false, {}, {}, no_top, "not a plain number"},
};

class wcnf_reader : public ::testing::TestWithParam<read_case> {};

// Only a file named *.wcnf (in any case) goes without its header, as the
// system's reader takes it: a CNF file's clauses are no weighted ones.
TEST(wcnf_reader_files, only_a_wcnf_file_goes_without_its_header) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"in.wcnf", true}, {"in.WCNF", true}, {"in.cnf", false}, {"in", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        omsat::testing::ziru_env env;
        auto parser = std::make_shared<zb::sat::cnf_parser>();
        parser->cnf_file = env.file(c.name, "1 0\n2 0\n");
        EXPECT_EQ(omsat::parseMaxSAT_old(parser), c.ok);
        EXPECT_EQ(env.logged_part("header <p cnf> or <p wcnf> not found. Line: 1"), !c.ok);
    }
}

TEST_P(wcnf_reader, reads_or_fails_with_a_message) {
    const read_case& c = GetParam();
    omsat::testing::ziru_env env;
    auto parser = std::make_shared<zb::sat::cnf_parser>();
    parser->cnf_file = env.file("in.wcnf", c.text);
    const bool ok = omsat::parseMaxSAT_old(parser);
    EXPECT_EQ(ok, c.ok);
    if (c.message != nullptr) {
        EXPECT_TRUE(env.logged_part(c.message)) << c.message;
    }
    EXPECT_TRUE(parser->cnf_data.empty());  // the text is released either way
    if (!ok) return;
    auto storage = std::dynamic_pointer_cast<zb::sat::wcnf_storage>(parser->storage);
    ASSERT_TRUE(storage);
    EXPECT_EQ(std::vector<int>(storage->get_input_lits().begin(), storage->get_input_lits().end()), c.hard);
    std::vector<double> soft;
    for (const auto& s : storage->get_soft_clauses()) soft.push_back(s.weight);
    EXPECT_EQ(soft, c.soft);
    EXPECT_EQ(storage->get_weight_limit(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(cases, wcnf_reader, ::testing::ValuesIn(c_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(wcnf_reader_file, missing_file_fails) {
    omsat::testing::ziru_env env;
    auto parser = std::make_shared<zb::sat::cnf_parser>();
    parser->cnf_file = env.path("absent.wcnf");
    EXPECT_FALSE(omsat::parseMaxSAT_old(parser));
    EXPECT_FALSE(omsat::parseMaxSAT_old(nullptr));
}

}  // namespace

namespace {

// A storage filled by a caller: fractional weights are refused, not rounded
// (3 and 2.5 would otherwise be solved as 3 and 3).
TEST(wcnf_fill, a_fractional_weight_is_refused) {
    omsat::testing::ziru_env env;
    zb::sat::cnf_parser parser;
    auto storage = std::make_shared<zb::sat::wcnf_storage>();
    storage->add_soft_clause({1}, 3.0);
    storage->add_soft_clause({-1}, 2.5);
    parser.storage = storage;
    auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    EXPECT_FALSE(omsat::fill_maxsat_formula(parser, *f, "ZIRU"));
    // Without a file, the first such weight is named by its place.
    EXPECT_TRUE(env.logged_part("every weight must be a whole number. __ Info: {soft clause <2>; weight <2.5> }"));
    EXPECT_TRUE(f->soft_clauses.empty());
}

// A soft clause without literals is falsified by every assignment: the
// formula keeps its weight apart as a cost of every answer (a hard one
// makes the formula unsatisfiable), and a fractional top weight is refused
// as fractional weights are.
TEST(wcnf_fill, empty_soft_clauses_and_the_top_weight) {
    struct fill_case {
        const char* name;
        const char* text;
        bool ok;
        std::size_t hard, soft;
        std::vector<omsat::weight_t> empty_softs;
        const char* message;
    };
    const fill_case cases[] = {
        {"empty_soft_clause", "p wcnf 1 2 10\n7 0\n3 1 0\n", true, 0, 1, {7}, nullptr},
        {"empty_soft_clauses_without_header", "h 1 0\n7 0\n2 0\n3 -1 0\n", true, 1, 1, {7, 2}, nullptr},
        {"empty_clause_at_the_top_is_hard", "p wcnf 1 2 10\n10 0\n3 1 0\n", true, 1, 1, {}, nullptr},
        {"fractional_top",
         "p wcnf 1 2 3.5\n4 1 0\n2 -1 0\n",
         false,
         0,
         0,
         {},
         "Fractional top weight (3.5) is not supported: the top weight must be a whole number, as every weight. "
         "__ Info: {Line number <1>; pos in line <11>; file global pos <11>; line data \"p wcnf 1 2 3.5\"; err desc "
         "<Top weight <3.5> is not a whole number> }"},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.name);
        omsat::testing::ziru_env env;
        zb::sat::cnf_parser parser;
        parser.cnf_file = env.file("in.wcnf", c.text);
        ASSERT_TRUE(parser.parse_cnf_data());
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        EXPECT_EQ(omsat::fill_maxsat_formula(parser, *f, "ZIRU"), c.ok);
        if (c.message != nullptr) {
            EXPECT_TRUE(env.logged_part(c.message));
        }
        if (!c.ok) continue;
        EXPECT_EQ(f->hard_clauses.size(), c.hard);
        EXPECT_EQ(f->soft_clauses.size(), c.soft);
        EXPECT_EQ(std::vector<omsat::weight_t>(f->empty_soft_weights.begin(), f->empty_soft_weights.end()),
                  c.empty_softs);
    }
}

// The formula the component builds from the reader's storage.
TEST(wcnf_fill, storage_becomes_the_formula) {
    struct fill_case {
        const char* name;
        const char* text;
        bool ok;
        std::int64_t vars;
        std::size_t hard, soft;
        omsat::weight_t hard_weight, sum;
        const char* message;
    };
    const fill_case cases[] = {
        {"declared_count_kept", "p wcnf 5 2 9\n9 1 2 0\n3 -2 0\n", true, 5, 1, 1, 8, 3, nullptr},
        {"top_makes_hard", "p wcnf 2 3 10\n10 1 0\n12 2 0\n3 -2 0\n", true, 2, 2, 1, 9, 3, nullptr},
        {"no_top", "p wcnf 2 2\n10 1 0\n3 -2 0\n", true, 2, 0, 2, omsat::weight_t{1} << 63, 13, nullptr},
        {"empty_clause_kept", "p cnf 1 2\n1 0\n0\n", true, 1, 2, 0, omsat::weight_t{1} << 63, 0, nullptr},
        {"sum_reaches_2_63", "p wcnf 1 2\n4611686018427387904 1 0\n4611686018427387904 -1 0\n", false, 0, 0, 0, 0, 0,
         "reaches 2^63"},
        // The empty formula is one: every assignment satisfies it.
        {"empty_formula", "p wcnf 2 0 10\n", true, 2, 0, 0, 9, 0, nullptr},
        // A variable beyond the limit is refused before the formula sizes
        // its tables for it.
        {"largest_int_variable", "p wcnf 2147483647 1\n1 -2147483647 0\n", false, 0, 0, 0, 0, 0,
         "Variable of literal <2147483647> is too large (limit 33554432)"},
        {"one_past_the_limit", "p cnf 33554433 1\n33554433 0\n", false, 0, 0, 0, 0, 0,
         "Variable of literal <33554433> is too large (limit 33554432)"},
    };
    for (const fill_case& c : cases) {
        SCOPED_TRACE(c.name);
        omsat::testing::ziru_env env;
        auto parser = std::make_shared<zb::sat::cnf_parser>();
        parser->cnf_file = env.file("in.wcnf", c.text);
        ASSERT_TRUE(omsat::parseMaxSAT_old(parser));
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        EXPECT_EQ(omsat::fill_maxsat_formula(*parser, *f, "ZIRU"), c.ok);
        if (c.message != nullptr) {
            EXPECT_TRUE(env.logged_part(c.message));
        }
        if (!c.ok) continue;
        EXPECT_EQ(f->var_count, c.vars);
        EXPECT_EQ(f->hard_clauses.size(), c.hard);
        EXPECT_EQ(f->soft_clauses.size(), c.soft);
        EXPECT_EQ(f->hard_weight, c.hard_weight);
        EXPECT_EQ(f->sum_soft_weight, c.sum);
    }
    // Both readers end with the same refusal of a fractional weight.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "own reader" : "universal reader");
        omsat::testing::ziru_env env;
        auto parser = std::make_shared<zb::sat::cnf_parser>();
        parser->cnf_file = env.file("in.wcnf", "p wcnf 2 2\n3 1 0\n2.5 -1 0\n");
        parser->weight_scale_level = 6;
        if (own) {
            EXPECT_FALSE(omsat::parseMaxSAT_old(parser));
            EXPECT_TRUE(env.logged_part("Weight is not a whole number. Line: 3"));
            continue;
        }
        ASSERT_TRUE(parser->parse_cnf_data());
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        EXPECT_FALSE(omsat::fill_maxsat_formula(*parser, *f, "ZIRU"));
        // The first fractional weight's line, as the reader's own errors name it.
        EXPECT_TRUE(
            env.logged_part("every weight must be a whole number. __ Info: {Line number <3>; pos in line <0>; "
                            "file global pos <17>; line data \"2.5 -1 0\"; err desc <Weight <2.5> is not a "
                            "whole number> }"));
    }
    omsat::weight_t w = 0;
    EXPECT_TRUE(omsat::weight_from_double(1.5, w));
    EXPECT_EQ(w, 2u);
    EXPECT_TRUE(omsat::weight_from_double(2.4, w));
    EXPECT_EQ(w, 2u);
    EXPECT_FALSE(omsat::weight_from_double(18446744073709551616.0, w));
    EXPECT_FALSE(omsat::weight_from_double(-1.0, w));
}

}  // namespace
