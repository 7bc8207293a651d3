#include "core/base/stru.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace zb::stru;

// ---- paths -----------------------------------------------------------------

struct path_case {
    std::string path;
    std::string name;       // get_file_name_from_path
    std::string directory;  // get_directory_from_path
    std::string cropped;    // crop_file_extension
    std::string extension;  // get_file_extension ("" = false)
};

TEST(stru_paths, split_directory_name_and_extension) {
    const std::vector<path_case> cases = {
        {"a/b\\c.txt", "c.txt", "a/b\\", "a/b\\c", "txt"},
        {"a\\b/c.txt", "c.txt", "a\\b/", "a\\b/c", "txt"},
        {"a/b/c.txt", "c.txt", "a/b/", "a/b/c", "txt"},
        {"c.txt", "c.txt", "", "c", "txt"},
        {"dir/", "", "dir/", "dir/", ""},
        {"x/Model.MPS", "Model.MPS", "x/", "x/Model", "mps"},
        {"a.tar.gz", "a.tar.gz", "", "a.tar", "gz"},
        {"file.", "file.", "", "file", ""},
        {".bashrc", ".bashrc", "", ".bashrc", ""},
        {"dir/.bashrc", ".bashrc", "dir/", "dir/.bashrc", ""},
        {"a.b/c", "c", "a.b/", "a.b/c", ""},
        {"", "", "", "", ""},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out = "stale";
        EXPECT_EQ(get_file_name_from_path(c.path, out), !c.name.empty());
        EXPECT_EQ(out, c.name);
        out = "stale";
        EXPECT_EQ(get_directory_from_path(c.path, out), !c.directory.empty());
        EXPECT_EQ(out, c.directory);
        std::string cropped = c.path;
        crop_file_extension(cropped);
        EXPECT_EQ(cropped, c.cropped);
        out = "stale";
        EXPECT_EQ(get_file_extension(c.path, out), !c.extension.empty());
        EXPECT_EQ(out, c.extension);
    }
}

TEST(stru_paths, file_name_without_extension) {
    std::string name;
    EXPECT_TRUE(get_file_name_without_ext("models/a.tar.gz", name));
    EXPECT_EQ(name, "a.tar");
    EXPECT_TRUE(get_file_name_without_ext("models\\.hidden", name));
    EXPECT_EQ(name, ".hidden");
    EXPECT_FALSE(get_file_name_without_ext("models/", name));
    EXPECT_EQ(name, "");
}

// ---- texts -----------------------------------------------------------------

TEST(stru_texts, crop_spaces_and_braces) {
    std::string text = " \t\r\n x y \n\r\t ";
    crop_spaces(text);
    EXPECT_EQ(text, "x y");
    text = " \t\n";
    crop_spaces(text);
    EXPECT_EQ(text, "");
    text = "\vx\f";  // vertical tab and form feed are not white space
    crop_spaces(text);
    EXPECT_EQ(text, "\vx\f");

    text = "[[x]]";
    crop_braces(text, "[", "]");
    EXPECT_EQ(text, "x");
    text = "[[";
    crop_braces(text, "[", "]");
    EXPECT_EQ(text, "");
    text = "[x]";
    crop_braces(text, "", "]");
    EXPECT_EQ(text, "[x");
}

TEST(stru_texts, case_folding_touches_ascii_letters_only) {
    std::string text = "aZ09\xc3\xa9_";
    do_upper_case_string(text);
    EXPECT_EQ(text, "AZ09\xc3\xa9_");
    do_lower_case_string(text);
    EXPECT_EQ(text, "az09\xc3\xa9_");
    EXPECT_TRUE(case_insensitive_compare("MiXeD", "mixed"));
    EXPECT_FALSE(case_insensitive_compare("mixed", "mixed "));
    EXPECT_FALSE(case_insensitive_compare("[", "{"));  // only A-Z fold
}

TEST(stru_texts, replace_never_searches_the_replacement_again) {
    struct replace_case {
        std::string text, pattern, replacement, expected;
    };
    const std::vector<replace_case> cases = {
        {"aa", "a", "aa", "aaaa"},
        {"aa", "", "x", "aa"},
        {"abcabc", "bc", "", "aa"},
        {"xyx", "x", "x", "xyx"},
        {"aaa", "aa", "b", "ba"},
    };
    for (const replace_case& c : cases) {
        std::string text = c.text;
        replace_string(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.pattern;
    }
}

TEST(stru_texts, int_vector_to_string_appends_joined_values) {
    std::string text = ">";
    int_vector_to_string(text, zb::zb_vector<int>{1, -2, 3}, ", ");
    EXPECT_EQ(text, ">1, -2, 3");
    int_vector_to_string(text, zb::zb_vector<int>{}, ", ");
    EXPECT_EQ(text, ">1, -2, 3");
    // Each piece is cut at 42 characters, delimiter included.
    const std::string long_delimiter(50, '-');
    text.clear();
    int_vector_to_string(text, zb::zb_vector<int>{7, 8}, long_delimiter.c_str());
    EXPECT_EQ(text, "7" + std::string(42, '-'));
}

TEST(stru_texts, wide_conversions) {
    std::wstring wide = L"stale";
    EXPECT_TRUE(wstr_from_string(std::string("a\xe9"), wide));
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(static_cast<long>(wide[1]), static_cast<long>(static_cast<signed char>('\xe9')));
    EXPECT_FALSE(wstr_from_string("", wide));
    EXPECT_TRUE(wide.empty());
    wide = L"stale";
    EXPECT_FALSE(wstr_from_utf8("abc", wide));
    EXPECT_TRUE(wide.empty());
    std::string narrow = "stale";
    EXPECT_FALSE(str_from_wstring(L"abc", narrow));
    EXPECT_TRUE(narrow.empty());
}

// ---- line scanning ---------------------------------------------------------

TEST(stru_lines, next_line_swallows_breaks_and_counts_them) {
    struct line_case {
        std::string text;
        unsigned long long pos;
        char stop;
        bool skip;
        std::string line;
        unsigned long long count;
        unsigned long long next;
    };
    const std::vector<line_case> cases = {
        {"a b\r\n\r\nnext", 0, '\0', true, "a b", 2, 7},
        // A lone CR ends a line as LF and CR-LF do.
        {"a b\r\rnext", 0, '\0', true, "a b", 2, 5},
        {"a\r\n\rb", 0, '\0', true, "a", 2, 4},
        {"  x", 0, '\0', false, "  x", 0, 3},
        {"  x", 0, '\0', true, "x", 0, 3},
        {"\n\n \tx y \t\nz", 0, '\0', true, "x y \t", 3, 10},
        {"k=v;;w", 0, ';', false, "k=v", 0, 5},
        {"k=v;\n;w", 0, ';', false, "k=v", 1, 6},
        {"abc", 3, '\0', true, "", 0, 2},
        {"abc", 9, '\0', true, "", 0, 2},
        {"", 0, '\0', true, "", 0, ULLONG_MAX},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string line = "stale";
        unsigned long long count = 99;
        EXPECT_EQ(get_next_line(c.text, c.pos, line, count, c.stop, c.skip), c.next);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(count, c.count);
    }
}

TEST(stru_lines, line_of_position_counts_every_kind_of_line_break) {
    struct position_case {
        std::string text;
        std::size_t position;
        std::size_t line;
    };
    const std::vector<position_case> cases = {
        {"a\nb\nc", 4, 3}, {"a\r\nb\r\nc", 6, 3}, {"a\rb\rc", 4, 3}, {"a\r\n", 1, 1}, {"a\r\n", 9, 2}, {"a\r", 9, 2},
    };
    for (const position_case& c : cases) {
        EXPECT_EQ(line_of_position(c.text, c.position), c.line) << "position " << c.position;
    }
}

TEST(stru_lines, embedded_nul_ends_a_line_and_the_scan_moves_on) {
    const std::string text("a\0b\0\0c", 6);
    std::vector<std::string> lines;
    unsigned long long pos = 0;
    unsigned long long count = 0;
    std::string line;
    for (int guard = 0; pos < text.size() && guard < 20; ++guard) {
        const unsigned long long next = get_next_line(text, pos, line, count, ',', true);
        ASSERT_TRUE(next > pos || next >= text.size());
        lines.push_back(line);
        pos = next;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(stru_lines, split_string_appends_pieces) {
    struct split_case {
        std::string text;
        std::vector<std::string> pieces;
    };
    const std::vector<split_case> cases = {
        {"a, b,,c,", {"a", "b", "c"}},
        {",a", {"", "a"}},
        {"  ", {""}},
        {"", {}},
        {"x\ny,z", {"x", "y", "z"}},
    };
    for (const split_case& c : cases) {
        std::vector<std::string> pieces = {"kept"};
        split_string(c.text, ',', pieces);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << "text <" << c.text << ">";
    }
}

// ---- UTF-8 -------------------------------------------------------------------

TEST(stru_utf8, well_formed_prefix_fault_and_truncation) {
    struct utf8_case {
        const char* name;
        std::string text;
        std::size_t valid;
        std::size_t fault;
        bool truncated;
    };
    const utf8_case cases[] = {
        {"ascii", "abc", 3, 3, false},
        {"empty", "", 0, 0, false},
        {"two to four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", 9, 9, false},
        {"stray continuation",
         "a\x80"
         "b",
         1, 1, false},
        {"bad second byte", "ok\xc3\x28", 2, 3, false},
        {"overlong", "\xc0\xaf", 0, 0, false},
        {"overlong three", "\xe0\x80\x80", 0, 1, false},
        {"surrogate", "\xed\xa0\x80", 0, 1, false},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 0, 1, false},
        {"cut at the end", "ab\xe2\x82", 2, 4, true},
        // Longer texts, whose ASCII runs are taken a word at a time.
        {"ascii beyond a word", "abcdefghijklmnopq", 17, 17, false},
        {"a fault behind a word", "abcdefgh\x80ijklmnop", 8, 8, false},
        {"a character across a word's end", "abcdefg\xc3\xa9xyzabcdefg", 19, 19, false},
        {"cut at the end behind a word", "abcdefghi\xe2\x82", 9, 11, true},
    };
    for (const auto& c : cases) {
        const utf8_check check = check_utf8(c.text.data(), c.text.size());
        EXPECT_EQ(check.valid, c.valid) << c.name;
        EXPECT_EQ(check.fault, c.fault) << c.name;
        EXPECT_EQ(check.truncated, c.truncated) << c.name;
    }
}

// ---- command line ----------------------------------------------------------

std::map<std::string, std::string> parse(std::vector<const char*> args, bool& ok) {
    std::vector<char*> argv;
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    std::map<std::string, std::string> map = {{"stale", "x"}};
    ok = parse_cmd_args(static_cast<int>(argv.size()), argv.data(), map);
    return map;
}

TEST(stru_cmd_args, keys_values_and_first_occurrence_wins) {
    bool ok = false;
    const auto map = parse({"prog", "-c", "my.cfg", "alone", "-x=1", "-x=2", "--flag", "-neg", "-5"}, ok);
    EXPECT_TRUE(ok);
    const std::map<std::string, std::string> expected = {
        {"arg0", "prog"}, {"c", "my.cfg"}, {"alone", ""}, {"x", "1"}, {"-flag", ""}, {"neg", ""}, {"5", ""},
    };
    EXPECT_EQ(map, expected);
}

TEST(stru_cmd_args, the_list_keeps_every_pair_in_order) {
    std::vector<const char*> args = {"prog", "-x=1", "-c", "a.cfg", "-x", "2", "bare", "-flag"};
    std::vector<char*> argv;
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    const std::vector<std::pair<std::string, std::string>> expected = {{"arg0", "prog"}, {"x", "1"},   {"c", "a.cfg"},
                                                                       {"x", "2"},       {"bare", ""}, {"flag", ""}};
    EXPECT_EQ(list_cmd_args(static_cast<int>(argv.size()), argv.data()), expected);
    EXPECT_TRUE(list_cmd_args(0, nullptr).empty());
}

TEST(stru_cmd_args, pending_keys_empty_arguments_and_arg0) {
    bool ok = false;
    auto map = parse({"prog", "-k", "", "v", "-", "w", "-arg0=x", "-e=", "-p"}, ok);
    EXPECT_TRUE(ok);
    const std::map<std::string, std::string> expected = {
        {"arg0", "prog"}, {"k", "v"}, {"w", ""}, {"e", ""}, {"p", ""},
    };
    EXPECT_EQ(map, expected);

    map = parse({"prog"}, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"arg0", "prog"}}));

    std::map<std::string, std::string> empty = {{"stale", "x"}};
    EXPECT_FALSE(parse_cmd_args(0, nullptr, empty));
    EXPECT_TRUE(empty.empty());
}

// ---- scanners of whole texts ----------------------------------------------

TEST(stru_scanners, scan_bool_words) {
    struct bool_case {
        std::string text;
        bool value;
        bool error;
    };
    const std::vector<bool_case> cases = {
        {" YES ", true, false}, {"off", false, false}, {"On", true, false},  {"y", true, false},
        {"N", false, false},    {"1", true, false},    {"0", false, false},  {"2", false, true},
        {"", false, true},      {"truex", false, true}, {"\ttrue\n", true, false},
    };
    for (const bool_case& c : cases) {
        bool error = !c.error;
        EXPECT_EQ(scan_bool(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(stru_scanners, integer_scanners) {
    struct int_case {
        std::string text;
        long long value;
        bool error;
    };
    const std::vector<int_case> int_cases = {
        {" +42 ", 42, false}, {"12abc", 12, true},  {"+-5", -5, false},   {"++5", 0, true},
        {"", 0, true},        {"3000000000", 0, true}, {"-2147483648", INT_MIN, false}, {"0x10", 0, true},
        {"1 2", 1, true},     {"  -7\n", -7, false},
    };
    for (const int_case& c : int_cases) {
        bool error = !c.error;
        EXPECT_EQ(scan_int(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }

    bool error = false;
    EXPECT_EQ(scan_int64("9223372036854775807", error), LLONG_MAX);
    EXPECT_FALSE(error);
    EXPECT_EQ(scan_int64("9223372036854775808", error), 0);
    EXPECT_TRUE(error);
    EXPECT_EQ(scan_number<unsigned int>("-1", error), 0u);
    EXPECT_TRUE(error);
    EXPECT_EQ(scan_number<unsigned int>(" 4294967295 ", error), 4294967295u);
    EXPECT_FALSE(error);
    EXPECT_EQ(scan_int(zb::static_string_t<42>(" +17"), error), 17);
    EXPECT_FALSE(error);
}

TEST(stru_scanners, scan_double) {
    struct double_case {
        std::string text;
        double value;
        bool error;
    };
    const std::vector<double_case> cases = {
        {" 2.5 ", 2.5, false}, {"0x1p3", 8.0, false}, {"-1e3", -1000.0, false}, {"1e-400", 0.0, true},
        {"1e400", HUGE_VAL, true}, {"", 0.0, true},  {"1.5x", 1.5, true},      {"inf", HUGE_VAL, false},
    };
    for (const double_case& c : cases) {
        bool error = !c.error;
        EXPECT_EQ(scan_double(c.text, error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    bool error = false;
    EXPECT_TRUE(std::isnan(scan_double("nan", error)));
    EXPECT_FALSE(error);
    EXPECT_EQ(scan_double(std::string("1\0" "5", 3), error), 1.0);
    EXPECT_TRUE(error);
}

// ---- fast scanners ---------------------------------------------------------

TEST(stru_fast_scanners, fast_scan_int) {
    struct int_case {
        std::string buffer;
        unsigned long long first;
        unsigned long long last;
        long long value;
        bool error;
    };
    const std::vector<int_case> cases = {
        {"  -17  ", 0, 6, -17, false},
        {"1-2", 0, 2, -2, true},
        {"+", 0, 0, 0, true},
        {"+8", 0, 1, 8, false},
        {std::string(20, '0'), 0, 19, 0, true},
        {"0" "000000000000000000" "7", 1, 19, 7, false},  // nineteen zeros, then 7
        {"x 12", 0, 3, 12, false},   // a blank ends the scan
        {"12 34", 2, 4, 34, false},  // only the range is read
        {"1a2", 0, 2, 2, true},
        {"   ", 0, 2, 0, true},
        {"5", 1, 0, 0, true},  // last below first
        {"9223372036854775807", 0, 18, LLONG_MAX, false},
        {"9223372036854775808", 0, 18, 223372036854775808LL, true},
    };
    for (const int_case& c : cases) {
        SCOPED_TRACE(c.buffer);
        bool error = !c.error;
        EXPECT_EQ(fast_scan_int(c.buffer.c_str(), c.first, c.last, error), c.value);
        EXPECT_EQ(error, c.error);
    }
    bool error = false;
    EXPECT_EQ(fast_scan_int("1", 0, 0x80000000ull, error), 0);  // position beyond 32 bits
    EXPECT_TRUE(error);
    error = false;
    EXPECT_EQ(fast_scan_int(nullptr, 0, 0, error), 0);
    EXPECT_TRUE(error);
}

TEST(stru_fast_scanners, fast_scan_double) {
    struct double_case {
        std::string buffer;
        unsigned long long first;
        unsigned long long last;
        double value;
        bool error;
    };
    const std::vector<double_case> cases = {
        {"-.5", 0, 2, -0.5, false},
        {"5.", 0, 1, 5.0, false},
        {" 12.25\t", 0, 6, 12.25, false},
        {"1e5", 0, 2, 5.0, true},
        {"1.2.3", 0, 4, 2.3, true},  // the digits right of the fault
        {".", 0, 0, 0.0, true},
        {"0.1", 0, 2, 0.1, false},
    };
    for (const double_case& c : cases) {
        SCOPED_TRACE(c.buffer);
        bool error = !c.error;
        EXPECT_DOUBLE_EQ(fast_scan_double(c.buffer.c_str(), c.first, c.last, error), c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(stru_fast_scanners, exact_decimals_divide_by_exact_powers) {
    // 22 decimals and fewer divide once by an exact power of ten, so short
    // decimals come out as the correctly rounded double.
    bool error = true;
    EXPECT_EQ(fast_scan_double("0.3", 0, 2, error), 0.3);
    EXPECT_FALSE(error);
    EXPECT_EQ(fast_scan_double("123.456", 0, 6, error), 123.456);
    EXPECT_EQ(zb::c_pow10[22], 1e22);
    // More than 22 decimals scale by repeated tenths.
    const std::string many = "3." + std::string(24, '0') + "1";
    EXPECT_NEAR(fast_scan_double(many.c_str(), 0, many.size() - 1, error), 3.0, 1e-12);
    EXPECT_FALSE(error);
}

}  // namespace
