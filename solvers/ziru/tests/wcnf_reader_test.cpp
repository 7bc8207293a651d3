// The component's own WCNF/CNF reader: headers, top weights, hard and soft
// lines, and every malformed input failing with a message.

#include <gtest/gtest.h>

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
    {"top_zero_makes_all_hard", "p wcnf 3 2 0\n10 1 2 0\n3 -3 0\n", true, {1, 2, 0, -3, 0}, {}, no_top, nullptr},
    {"cnf", "c x\np cnf 2 1\n1 -2 0\n", true, {1, -2, 0}, {}, no_top, nullptr},
    {"empty_hard_clause_kept", "p cnf 2 2\n1 -2 0\n0\n", true, {1, -2, 0, 0}, {}, no_top, nullptr},
    {"more_declared_variables", "p wcnf 5 1 9\n9 1 -4 0\n", true, {1, -4, 0}, {}, 9, nullptr},
    {"zero_weight_skipped", "p wcnf 2 1\n0 1 2 0\n", false, {}, {}, no_top, "wrong number of clauses"},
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
