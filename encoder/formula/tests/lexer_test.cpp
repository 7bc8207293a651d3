// The line structure of the constraint language: the tokens of channel 0
// that the lexer hands out for texts with line ends, indentation, brackets
// and comments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TLexer2.h"

namespace {

// Pulls tokens one at a time up to the end of input and keeps their symbolic names, so each result
// ends in "EOF".
std::vector<std::string> tokens_of(const std::string& text) {
    antlr4::ANTLRInputStream input(text);
    antlr_pp::TLexer2 lexer(&input);
    // Takes off the default listener, which would print lexer errors to the console.
    lexer.removeErrorListeners();
    std::vector<std::string> names;
    const auto& vocabulary = lexer.getVocabulary();
    while (true) {
        auto token = lexer.nextToken();
        // Skipped tokens never reach the end test below, so the loop relies on EOF arriving on
        // channel 0.
        if (token->getChannel() != 0) continue;
        names.push_back(vocabulary.getSymbolicName(token->getType()));
        if (token->getType() == antlr4::Token::EOF) break;
    }
    return names;
}

struct token_case {
    const char* name;
    const char* text;
    std::vector<std::string> tokens;
};

class line_structure : public ::testing::TestWithParam<token_case> {};

TEST_P(line_structure, yields_these_tokens) { EXPECT_EQ(tokens_of(GetParam().text), GetParam().tokens); }

// A missing final line end is made up for only in the indented block, which gets LINE_BREAK and
// DEDENT before EOF; plain "x = 1" gets neither. Blank and comment lines add no break of their
// own, and inside brackets or after a backslash the line end and the indentation vanish.
INSTANTIATE_TEST_SUITE_P(
    lexer, line_structure,
    ::testing::Values(
        token_case{"empty", "", {"EOF"}},
        token_case{"no_line_end", "x = 1", {"NAME", "ASSIGN", "DECIMAL_INTEGER", "EOF"}},
        token_case{"line_end", "x = 1\n", {"NAME", "ASSIGN", "DECIMAL_INTEGER", "LINE_BREAK", "EOF"}},
        token_case{"indented_block", "if a:\n  b",
                   {"IF", "NAME", "COLON", "LINE_BREAK", "INDENT", "NAME", "LINE_BREAK", "DEDENT", "EOF"}},
        token_case{"blank_and_comment_lines", "x\n\n# c\ny\n", {"NAME", "LINE_BREAK", "NAME", "LINE_BREAK", "EOF"}},
        token_case{"line_end_inside_brackets", "f(a,\n      b)\n",
                   {"NAME", "OPEN_PAREN", "NAME", "COMMA", "NAME", "CLOSE_PAREN", "LINE_BREAK", "EOF"}},
        token_case{"joined_lines", "a + \\\n    b\n", {"NAME", "ADD", "NAME", "LINE_BREAK", "EOF"}},
        token_case{"keywords_and_numbers", "True None 07 0x1F .5 2j",
                   {"TRUE", "NONE", "DECIMAL_INTEGER", "DECIMAL_INTEGER", "HEX_INTEGER", "FLOAT_NUMBER", "IMAG_NUMBER",
                    "EOF"}}),
    [](const ::testing::TestParamInfo<token_case>& param_info) { return param_info.param.name; });

// The 100 lines must give 200 tokens and one EOF, with no break lost, doubled or moved.
TEST(lexer, many_logical_lines_keep_their_order) {
    std::string text;
    std::vector<std::string> expected;
    for (int k = 0; k < 100; ++k) {
        text += "x\n";
        expected.insert(expected.end(), {"NAME", "LINE_BREAK"});
    }
    expected.push_back("EOF");
    EXPECT_EQ(tokens_of(text), expected);
}

}  // namespace
