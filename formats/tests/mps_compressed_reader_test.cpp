// The compressed MPS reader on small files made by a test-side encoder:
// layout, names, check blocks, counts checked against the file size, the
// MPS echo, and the faults a damaged file may hold.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/mps_parser.h"
#include "formats/mpsc_codec.h"
#include "formats/mpsc_parser.h"
#include "formats/tests/mps_test_env.h"

namespace {

namespace codec = zb::kova::mpsc_codec;
using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::testing::cell_of;
using zb::testing::column_of;
using zb::testing::row_of;

char ch(int value) { return codec::alphabet_char(value); }

// An index field.
std::string index_field(long long i) {
    if (i <= 22) return std::string(1, ch(static_cast<int>(i) + 23));
    // Base-46 digits, the last one carried as its value plus 46.
    long long x = i;
    std::string digits(1, ch(static_cast<int>(x % 46) + 46));
    x /= 46;
    while (x > 0) {
        digits.insert(digits.begin(), ch(static_cast<int>(x % 46)));
        x /= 46;
    }
    // The first character must open a long index (value below 23).
    if (static_cast<unsigned char>(codec::make_char_values()[static_cast<unsigned char>(digits[0])]) >= 23) {
        digits.insert(digits.begin(), ch(0));
    }
    return digits;
}

// An integer literal.
std::string int_field(long long v) {
    const bool negative = v < 0;
    const long long m = negative ? -v : v;
    const int sign = negative ? 23 : 0;
    if (m <= 5) return std::string(1, ch(46 + sign + 17 + static_cast<int>(m)));
    long long x = m;
    std::string tail(1, ch(static_cast<int>(x % 46) + 46));
    x /= 46;
    while (x > 5) {
        tail.insert(tail.begin(), ch(static_cast<int>(x % 46)));
        x /= 46;
    }
    return std::string(1, ch(46 + sign + 11 + static_cast<int>(x))) + tail;
}

// A decimal literal: digits (below 92^4) times 10^e.
std::string decimal_field(long long digits, int e, bool negative = false) {
    std::string mantissa;
    do {
        mantissa.insert(mantissa.begin(), ch(static_cast<int>(digits % 92)));
        digits /= 92;
    } while (digits > 0);
    const int w = static_cast<int>(mantissa.size()) - 1;
    return std::string(1, ch(46 + (negative ? 23 : 0) + w)) + ch(e + 50) + mantissa;
}

// A name declaration line.
std::string declare(const std::string& name) { return index_field(0) + name; }

// A whole file: name line, statistics lines, then the data lines in check
// blocks of 71, each closed by its check line.
std::string compressed_file(const std::string& name_line, const std::string& stats1, const std::string& stats2,
                            const std::vector<std::string>& data, bool with_checks = true) {
    const std::string table = codec::make_char_values();
    std::string text = name_line + "\n" + stats1 + "\n" + stats2 + "\n";
    std::string check = " ";
    for (std::size_t k = 0; k < data.size(); ++k) {
        text += data[k] + "\n";
        check.push_back(codec::line_check_char(data[k], table));
        if (check.size() == 72 || k + 1 == data.size()) {
            if (with_checks) text += check + "\n";
            check = " ";
        }
    }
    return text;
}

// The model: min x + 2 y (objective row "cost"),
//   c1: 2.5 x + y <= 10, range 4;  c2: x - y >= 1;  y <= 100, x free.
// The column of x has a name longer than eight characters.
const char* c_long_name = "x_with_a_long_name";

std::vector<std::string> model_lines() {
    return {
        decimal_field(25, -1) + int_field(100),  // number table: 2.5 and 100
        "Ncost",
        "Lc1",
        "Gc2",
        declare(c_long_name),
        index_field(1) + int_field(1) + index_field(2) + index_field(1) + index_field(3) + int_field(1),
        declare("y"),
        index_field(1) + int_field(2) + index_field(2) + int_field(1) + index_field(3) + int_field(-1),
        declare("rhs"),
        index_field(2) + int_field(10) + index_field(3) + int_field(1),
        declare("rng"),
        index_field(2) + int_field(4),
        declare("bnd"),
        index_field(1) + index_field(2) + index_field(2) + index_field(4) + index_field(1) + "!",
    };
}

// rows 3, columns 2, objective hint 2, COLUMNS 6, RHS 2, RANGES 1; BOUNDS 2, table 2.
const char* c_stats1 = "3 2 2 6 0 2 0 1";
const char* c_stats2 = "0 2 2";

TEST(mps_compressed_reader, reads_a_small_model) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    const std::string file = env.file("model.mpsc", compressed_file("NAME   tiny", c_stats1, c_stats2, model_lines()));
    ASSERT_TRUE(parser.parse_file_data(file));
    const lp_storage& s = *parser.storage;
    EXPECT_EQ(s.get_model_name(), "tiny");
    EXPECT_EQ(s.get_objective_name(), "cost");
    ASSERT_EQ(s.get_row_count(), 2u);
    ASSERT_EQ(s.get_col_count(), 2u);
    // Cells reach the column of the whole name.
    EXPECT_EQ(column_of(s, "x_with_a"), zb::c_no_index);
    EXPECT_EQ(cell_of(s, "c1", c_long_name), 2.5);
    EXPECT_EQ(cell_of(s, "c2", c_long_name), 1.0);
    EXPECT_EQ(cell_of(s, "c1", "y"), 1.0);
    EXPECT_EQ(cell_of(s, "c2", "y"), -1.0);
    EXPECT_EQ(s.get_objective_coef(column_of(s, c_long_name)), 1.0);
    EXPECT_EQ(s.get_objective_coef(column_of(s, "y")), 2.0);
    EXPECT_EQ(s.get_row_left_border(row_of(s, "c1")), 6.0);
    EXPECT_EQ(s.get_row_right_border(row_of(s, "c1")), 10.0);
    EXPECT_EQ(s.get_row_left_border(row_of(s, "c2")), 1.0);
    EXPECT_EQ(s.get_upper_var_bound(column_of(s, "y")), 100.0);
    EXPECT_EQ(s.get_lower_var_bound(column_of(s, c_long_name)), -c_infinity);
    for (const std::string& text : env.problems()) ADD_FAILURE() << text;
    EXPECT_TRUE(env.log().contains_part("MPSC parser: <6> cells (data size = "));
}

TEST(mps_compressed_reader, name_line_forms) {
    for (const auto& [line, name] : std::vector<std::pair<std::string, std::string>>{
             {"name  word", "word"}, {"NAME", "model"}, {"some title", "model"}}) {
        zb::testing::mps_env env;
        zb::kova::mpsc_parser parser;
        ASSERT_TRUE(parser.parse_file_data(env.file("model.mpsc", compressed_file(line, c_stats1, c_stats2,
                                                                                   model_lines()))))
            << line;
        EXPECT_EQ(parser.storage->get_model_name(), name) << line;
    }
}

TEST(mps_compressed_reader, bad_statistics_lines_fail) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    EXPECT_FALSE(parser.parse_file_data(env.file("a.mpsc", compressed_file("NAME a", "3 2 2 6 0 2 0", c_stats2, model_lines()))));
    EXPECT_TRUE(env.log().contains_part("Bad statistics first line: <3 2 2 6 0 2 0> {Line number <"));
    EXPECT_FALSE(parser.parse_file_data(env.file("b.mpsc", compressed_file("NAME b", c_stats1, "0 2", model_lines()))));
    EXPECT_TRUE(env.log().contains_part("Bad statistics second line: <0 2> {Line number <"));
}

TEST(mps_compressed_reader, counts_beyond_the_file_size_are_refused) {
    const std::vector<std::pair<std::string, std::string>> stats = {
        {"4000000000 2 2 6 0 2 0 1", c_stats2},
        {"3 4000000000 2 6 0 2 0 1", c_stats2},
        {"3 2 2 4000000000 0 2 0 1", c_stats2},
        {c_stats1, "0 2 4000000000"},
        {"3 2 2 6 0 2 0 1", "0 300 2"},
    };
    for (const auto& [first, second] : stats) {
        zb::testing::mps_env env;
        zb::kova::mpsc_parser parser;
        EXPECT_FALSE(parser.parse_file_data(env.file("big.mpsc", compressed_file("NAME big", first, second, model_lines()))))
            << first << " / " << second;
        EXPECT_TRUE(env.log().contains_part("Statistics of MPSC file declare more data than the file can hold"))
            << first << " / " << second;
    }
}

TEST(mps_compressed_reader, check_sum_mismatch_fails_the_read) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    std::string text = compressed_file("NAME tiny", c_stats1, c_stats2, model_lines());
    // Damage the check character of the second data line ("Ncost").
    const std::size_t check = text.rfind('\n', text.size() - 2) + 1;
    text[check + 2] = text[check + 2] == '!' ? '"' : '!';
    EXPECT_FALSE(parser.parse_file_data(env.file("bad.mpsc", text)));
    EXPECT_TRUE(env.log().contains_part("MPCS Check sum error: expected < "));
    // The line counter starts at 1 and counts the line feeds read, so the
    // second data line (the fifth line of the file) is reported as 6.
    EXPECT_TRUE(env.log().contains("Bad check sum for line <6>"));
    EXPECT_TRUE(env.log().contains_part("MPSC file <"));
    // The model itself was still read.
    EXPECT_EQ(parser.storage->get_cell_count(), 4u);
}

TEST(mps_compressed_reader, full_blocks_are_checked_every_71_lines) {
    // 71 rows fill the first block exactly; a wrong check line after it
    // draws "Checking line" and the read fails.
    // The number table line needs two characters or more (shorter lines are comments).
    std::vector<std::string> lines = {int_field(100)};
    for (int r = 1; r <= 70; ++r) lines.push_back("Lr" + std::to_string(r));
    lines.push_back("Ncost");
    lines.push_back(declare("x"));
    lines.push_back(index_field(1) + int_field(1) + index_field(71) + int_field(1));
    const std::string stats1 = "71 1 1 2 0 0 0 0";
    const std::string stats2 = "0 0 1";
    {
        zb::testing::mps_env env;
        zb::kova::mpsc_parser parser;
        const bool read = parser.parse_file_data(env.file("ok.mpsc", compressed_file("NAME ok", stats1, stats2, lines)));
        for (const std::string& text : env.problems()) ADD_FAILURE() << text;
        ASSERT_TRUE(read);
        EXPECT_EQ(parser.storage->get_row_count(), 70u);
        EXPECT_EQ(parser.storage->get_cell_count(), 1u);
    }
    {
        std::string text = compressed_file("NAME bad", stats1, stats2, lines);
        // The first check line is the 75th line of the file.
        std::size_t pos = 0;
        for (int k = 0; k < 74; ++k) pos = text.find('\n', pos) + 1;
        text[pos + 10] = text[pos + 10] == '!' ? '"' : '!';
        zb::testing::mps_env env;
        zb::kova::mpsc_parser parser;
        EXPECT_FALSE(parser.parse_file_data(env.file("bad.mpsc", text)));
        EXPECT_TRUE(env.log().contains("Checking line (76) failed"));
    }
}

TEST(mps_compressed_reader, file_ending_where_a_check_line_is_due_is_accepted) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    ASSERT_TRUE(parser.parse_file_data(
        env.file("nocheck.mpsc", compressed_file("NAME tiny", c_stats1, c_stats2, model_lines(), false))));
    EXPECT_TRUE(env.problems().empty());
}

TEST(mps_compressed_reader, entry_faults_are_reported_and_skipped) {
    std::vector<std::string> lines = model_lines();
    // COLUMNS: an entry before the first name declaration, a zero value and
    // an entry on a row index beyond the table.
    lines.insert(lines.begin() + 4, index_field(2) + int_field(3));
    lines[8] = index_field(1) + int_field(2) + index_field(2) + int_field(0) + index_field(3) + int_field(-1);
    // RHS on the objective row.
    lines[10] = index_field(1) + int_field(10) + index_field(3) + int_field(1);
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    ASSERT_TRUE(parser.parse_file_data(env.file("f.mpsc", compressed_file("NAME f", "3 2 2 7 0 2 0 1", c_stats2, lines))));
    EXPECT_TRUE(env.logged("Var name <> (column) for new variable is empty in MPSC file!"));
    EXPECT_TRUE(env.logged("Equation name <cost> (row) for RHS is invalid in MPSC file!"));
    const lp_storage& s = *parser.storage;
    EXPECT_EQ(cell_of(s, "c1", ""), 3.0);
    EXPECT_EQ(cell_of(s, "c1", "y"), 0.0);
    EXPECT_EQ(s.get_row_left_border(row_of(s, "c1")), -4.0);
    EXPECT_EQ(s.get_row_right_border(row_of(s, "c1")), 0.0);
    EXPECT_EQ(s.get_objective_offset(), 0.0);
    EXPECT_FALSE(env.logged("Unable to add variable  (c1, y) = <0.000> in MPSC file!"));
}

TEST(mps_compressed_reader, bad_bound_type_ends_the_section) {
    std::vector<std::string> lines = model_lines();
    lines.back() = index_field(7) + index_field(1) + int_field(5);
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    // The bound is lost, so the read fails after the section.
    EXPECT_FALSE(parser.parse_file_data(env.file("b.mpsc", compressed_file("NAME b", c_stats1, c_stats2, lines))));
    EXPECT_TRUE(env.log().contains_part("Bad bound type index [7] {Line number <"));
    EXPECT_EQ(parser.storage->get_upper_var_bound(column_of(*parser.storage, "y")), c_infinity);
}

TEST(mps_compressed_reader, data_after_the_sections_is_reported) {
    std::vector<std::string> lines = model_lines();
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    ASSERT_TRUE(parser.parse_file_data(
        env.file("d.mpsc", compressed_file("NAME d", c_stats1, c_stats2, lines) + ": comment\nextra line\n")));
    EXPECT_TRUE(env.logged("Data after <END DATA>: extra line"));
}

TEST(mps_compressed_reader, a_file_that_ends_early_reads_empty_lines) {
    // The declared counts fit the file's size, but the data stops after the
    // rows: the missing entries are reported, the read goes on to its end
    // and then fails (the model is not the one the file declares).
    std::vector<std::string> lines = model_lines();
    lines.resize(4);
    std::string text = compressed_file("NAME cut", c_stats1, c_stats2, lines);
    text += std::string(60, ':') + "\n";  // a long comment keeps the size plausible
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    EXPECT_FALSE(parser.parse_file_data(env.file("cut.mpsc", text)));
    EXPECT_EQ(parser.storage->get_row_count(), 2u);
    EXPECT_EQ(parser.storage->get_col_count(), 1u);
    EXPECT_TRUE(env.log().contains_part("String too short in expand_form = 0 {Line number <"));
    EXPECT_TRUE(env.logged("Var name <> (column) for new variable is empty in MPSC file!"));
}

TEST(mps_compressed_reader, writing_is_refused) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    EXPECT_FALSE(parser.save_data_to_file("x.mpsc"));
    EXPECT_TRUE(env.logged("Unable to save data to MPSC file : x.mpsc"));
}

TEST(mps_compressed_reader, mps_echo_reads_back_as_the_same_model) {
    zb::testing::mps_env env;
    env.set_bool(305, true);
    zb::kova::mpsc_parser parser;
    ASSERT_TRUE(parser.parse_file_data(
        env.file("model.mpsc", compressed_file("NAME   tiny", c_stats1, c_stats2, model_lines()))));
    const std::string echo = env.path("run") + "_(tiny)_out.mps";
    EXPECT_TRUE(env.logged("MPS data [size = " + std::to_string(parser.mps_text.size()) + "] from MPSC file <" +
                           env.path("model.mpsc") + "> successfully saved to file <" + echo + ">"));
    EXPECT_EQ(zb::testing::read_bytes(echo), parser.mps_text);

    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(echo));
    const lp_storage& a = *parser.storage;
    const lp_storage& b = *reader.storage;
    EXPECT_EQ(b.get_row_count(), a.get_row_count());
    EXPECT_EQ(b.get_col_count(), a.get_col_count());
    EXPECT_EQ(cell_of(b, "c1", c_long_name), 2.5);
    EXPECT_EQ(b.get_row_left_border(row_of(b, "c1")), 6.0);
    EXPECT_EQ(b.get_upper_var_bound(column_of(b, "y")), 100.0);
    EXPECT_EQ(b.get_lower_var_bound(column_of(b, c_long_name)), -c_infinity);
}

TEST(mps_compressed_reader, a_second_file_starts_from_clean_maps) {
    zb::testing::mps_env env;
    zb::kova::mpsc_parser parser;
    const std::string file = env.file("model.mpsc", compressed_file("NAME tiny", c_stats1, c_stats2, model_lines()));
    ASSERT_TRUE(parser.parse_file_data(file));
    env.log().reset();
    ASSERT_TRUE(parser.parse_file_data(file));
    EXPECT_EQ(parser.storage->get_row_count(), 2u);
    EXPECT_EQ(parser.storage->get_col_count(), 2u);
    for (const std::string& text : env.problems()) ADD_FAILURE() << text;
}

}  // namespace
