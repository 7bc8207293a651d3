// Trimming, blank tests, case folding and word splitting of the file readers.
#include <gtest/gtest.h>

#include <string>

#include "solvers/linh/util/HgStringUtil.h"

namespace linh {
namespace {

// One text with its separator set and the expected results of trimming the left end, the right end
// and both.
struct trim_case {
    const char* id;
    std::string text;
    std::string chars;
    std::string left;
    std::string right;
    std::string both;
};

class linh_string_trim : public ::testing::TestWithParam<trim_case> {};

TEST_P(linh_string_trim, removes_only_characters_of_the_set_at_each_end) {
    const trim_case& c = GetParam();
    std::string s = c.text;
    EXPECT_EQ(ltrim(s, c.chars), c.left);
    // Each trim starts from the original text, so one that edits its argument cannot affect the
    // next check.
    s = c.text;
    EXPECT_EQ(rtrim(s, c.chars), c.right);
    s = c.text;
    EXPECT_EQ(trim(s, c.chars), c.both);
}

// In the quotes case the right end holds the two quote characters in the opposite order to the set
// and both still go, so chars is a set of characters and not a suffix to match.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_string_trim,
    ::testing::Values(trim_case{"blanks_tab_cr", "  \tabc \r", default_non_chars, "abc \r", "  \tabc", "abc"},
                      trim_case{"only_separators", " \t\n\v\f\r", default_non_chars, "", "", ""},
                      trim_case{"inner_blanks_stay", " a b ", default_non_chars, "a b ", " a b", "a b"},
                      trim_case{"empty_set_removes_nothing", " x ", "", " x ", " x ", " x "},
                      trim_case{"quotes", "\"'v'\"", "\"'", "v'\"", "\"'v", "v"},
                      trim_case{"empty_text", "", default_non_chars, "", "", ""}),
    [](const ::testing::TestParamInfo<trim_case>& param_info) { return std::string(param_info.param.id); });

TEST(linh_string, words_of_a_line) {
    const std::string line = "  ab cd";
    // The text has length 7, with ab at 2 and 3 and cd at 5 and 6. Blanks before a word are
    // skipped, so start 4 ends at 7; start 6 is inside cd and yields d. A start at or past the end
    // gives 7, not the start itself.
    struct {
        size_t start;
        size_t end;
        const char* word;
    } cases[] = {{0, 4, "ab"}, {4, 7, "cd"}, {6, 7, "d"}, {7, 7, ""}, {20, 7, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(first_word_end(line, c.start), c.end);
        EXPECT_EQ(first_word(line, c.start), c.word);
    }
    // With nothing but blanks from position 2 the end is the length, 5, and the word is empty.
    EXPECT_EQ(first_word_end("ab   ", 2), 5u);
    EXPECT_EQ(first_word("ab   ", 2), "");
}

TEST(linh_string, blank_tests) {
    EXPECT_TRUE(is_empty(' '));
    EXPECT_FALSE(is_empty('a'));
    EXPECT_TRUE(is_empty(std::string()));
    EXPECT_TRUE(is_empty(std::string(" \t\r")));
    EXPECT_FALSE(is_empty(std::string(" x")));
    EXPECT_FALSE(is_empty(std::string("x"), ""));
    EXPECT_TRUE(is_end("ab  ", 2));
    // A position beyond the text counts as its end.
    EXPECT_TRUE(is_end("ab", 9));
    EXPECT_FALSE(is_end("ab cd", 2));
    EXPECT_FALSE(is_end("ab", 1));
}

TEST(linh_string, case_folding_is_byte_wise_ascii) {
    // The last two bytes are the UTF-8 form of one accented capital letter. Both foldings must
    // leave them alone, since changing single bytes could break the sequence.
    std::string s = "MoDel.Mps\xC3\x89";
    tolower(s);
    EXPECT_EQ(s, "model.mps\xC3\x89");
    toupper(s);
    EXPECT_EQ(s, "MODEL.MPS\xC3\x89");
}

}  // namespace
}  // namespace linh
