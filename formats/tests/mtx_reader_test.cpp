// The Matrix Market reader: a table of tiny files with the cells, the
// outcome and the messages each must give, and the refused write.

#include <gtest/gtest.h>

#include "test_data_dir.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "formats/lp_parser_system.h"
#include "formats/mtx_parser.h"
#include "formats/tests/input_data_test_env.h"
#include "model/lp_storage.h"

namespace {

using zb::kova::mtx_parser;
using cell = std::tuple<unsigned long long, unsigned long long, double>;

// The position text starts at the " \t__ Info: " marker, so everything before it is the part a
// table row can state. A message without the marker comes back whole. The full text with its
// positions is checked in errors_carry_the_position_text_and_writing_is_refused.
std::string mtx_message_head(const std::string& text) {
    const std::size_t at = text.find(" \t__ Info: ");
    return at == std::string::npos ? text : text.substr(0, at);
}

// One row of the table. The cells are compared for failing files too, so a row also fixes how much
// of a broken file stays in the storage.
struct mtx_case {
    const char* name;
    std::string text;
    bool result;
    // Zero-based row and column with the value, in the order of storage: the file's line "2 3 -2"
    // stands here as {1, 2, -2}.
    std::vector<cell> cells;
    std::vector<std::string> problems;  // up to each message's position text
};

// Messages in the rows name the file as m.mtx; the test swaps the real path for that name before
// it compares.
std::vector<mtx_case> mtx_cases() {
    const std::string banner = "%%MatrixMarket matrix coordinate real general\n";
    // The place of the fault decides what is kept. A bad size line such as "2 2 1000" ends the
    // read before any cell is stored, and a bad first entry leaves the list empty even when a good
    // entry follows. A wrong entry count shows only once the entries are read, so both cells stay
    // although the result is false. Words that are not numbers in the size line are reported as 0:
    // "2 two 1" gives 0 columns.
    return {
        {"a general real matrix",
         banner + "% one\n% two\n3 3 4\n1 1 1.5\n2 3 -2\n3 1 4e2\n3 3 0.25\n",
         true,
         {{0, 0, 1.5}, {1, 2, -2}, {2, 0, 400}, {2, 2, 0.25}},
         {}},
        {"a symmetric matrix keeps the listed triangle",
         "%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n1 1 3\n2 1 5\n",
         true,
         {{0, 0, 3}, {1, 0, 5}},
         {}},
        {"pattern entries, comments after indexes, complex values",
         "%%MatrixMarket matrix coordinate pattern general\n2 2 3\n1 1\n2 2 % note\n1 2 2.5 -1.0\n",
         true,
         {{0, 0, 1}, {1, 1, 1}, {0, 1, 2.5}},
         {}},
        {"blank lines, CR LF and leading blanks",
         "\r\n  2 1 2\r\n\r\n\t1 1 7\r\n2 1 8",
         true,
         {{0, 0, 7}, {1, 0, 8}},
         {}},
        // Errors name the line (blank and comment lines counted) and end the read.
        {"an unreadable value",
         banner + "2 2 2\n1 1 1,5\n2 2 3\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the value of entry [1, 1] is not a number."}},
        {"a value that is no number",
         banner + "1 1 1\n1 1 abc\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the value of entry [1, 1] is not a number."}},
        {"a nan value",
         banner + "1 1 1\n1 1 nan\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the value of entry [1, 1] is not a number."}},
        {"an explicit zero is an entry without a cell", banner + "2 2 2\n1 1 0\n2 2 1\n", true, {{1, 1, 1}}, {}},
        {"a row index of 0",
         banner + "2 2 1\n0 1 5\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the row index 0 is outside 1..2."}},
        {"an unreadable column index",
         banner + "2 2 1\n1 x 5\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the column index is missing or not a whole number."}},
        {"an entry beyond the size",
         banner + "2 2 1\n3 1 5\n",
         false,
         {},
         {"MTX file <m.mtx>, line 3: the row index 3 is outside 1..2."}},
        {"a column beyond the size after blank and comment lines",
         banner + "% c\n\n2 2 1\n\n1 3 1\n",
         false,
         {},
         {"MTX file <m.mtx>, line 6: the column index 3 is outside 1..2."}},
        {"fewer entries than the size line",
         banner + "2 2 3\n1 1 1\n2 2 1\n",
         false,
         {{0, 0, 1}, {1, 1, 1}},
         {"MTX file <m.mtx>: the header (line 2) declares 3 entries, the file holds 2"}},
        {"more entries than the size line",
         banner + "2 2 1\n1 1 1\n2 2 1\n",
         false,
         {{0, 0, 1}, {1, 1, 1}},
         {"MTX file <m.mtx>: the header (line 2) declares 1 entries, the file holds 2"}},
        // Complex values have no place in a model: refused, not read as real.
        {"complex values",
         "%%MatrixMarket matrix coordinate complex general\n2 2 1\n1 1 1 0\n",
         false,
         {},
         {"MTX file <m.mtx>, line 1: the matrix holds complex values, which a model cannot take: give its real part "
          "as a real matrix"}},
        {"a complex banner in capitals",
         "%%MatrixMarket MATRIX Coordinate COMPLEX Hermitian\n1 1 1\n1 1 1 0\n",
         false,
         {},
         {"MTX file <m.mtx>, line 1: the matrix holds complex values, which a model cannot take: give its real part "
          "as a real matrix"}},
        {"the array form",
         "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n4\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of cells (0)."}},
        {"a zero row count",
         banner + "0 2 1\n1 1 1\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of rows (0)."}},
        {"an unreadable column count",
         banner + "2 two 1\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of columns (0)."}},
        {"more entries than the file can hold",
         banner + "2 2 1000\n1 1 1\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of cells (1000)."}},
        {"a million empty rows more than the entries reach",
         banner + "1048578 2 1\n1 1 1\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of rows (1048578)."}},
        {"columns no file of this length can hold",
         banner + "1 4000000000 1\n1 1 1\n",
         false,
         {},
         {"MTX format parsing error: incorrect number of columns (4000000000)."}},
        {"empty rows and columns within the allowance", banner + "1000 3 1\n1000 3 2\n", true, {{999, 2, 2}}, {}},
        {"comments only", banner + "% nothing\n", false, {}, {}},
    };
}

// Each file is written out, parsed and compared in three ways: the returned flag, the shortened
// messages in order, and the stored cells in order.
TEST(mtx_reader, a_table_of_tiny_files) {
    for (const mtx_case& c : mtx_cases()) {
        SCOPED_TRACE(c.name);
        // A new environment and a new parser for each row keep the messages and cells of one file
        // out of the checks of the next.
        zb::testing::formats_env env;
        mtx_parser parser;
        const std::string file = env.file("m.mtx", c.text);
        EXPECT_EQ(parser.parse_file_data(file), c.result);
        std::vector<std::string> heads;
        // The text is taken by value because the path inside it is replaced below.
        for (std::string text : env.problems()) {
            // The parser reports the path it was given, which depends on where the environment
            // puts its files. With the bare name in its place, the expected texts hold in any
            // folder.
            const std::size_t at = text.find(file);
            if (at != std::string::npos) text.replace(at, file.size(), "m.mtx");
            heads.push_back(mtx_message_head(text));
        }
        EXPECT_EQ(heads, c.problems);
        // A refused file must leave a storage as well, since the cells are read from it next. The
        // ASSERT leaves the whole test, so the rows after a null storage are not run.
        ASSERT_NE(parser.storage, nullptr);
        std::vector<cell> cells;
        for (const auto& k : parser.storage->get_cells()) cells.emplace_back(k.row, k.col, k.value);
        // Values are compared exactly, which works because the numbers in the table, such as 0.25
        // and 400, have exact binary forms.
        EXPECT_EQ(cells, c.cells);
    }
}

// The same checks on files from the test data folder instead of texts written by the test; here
// only the flag and the cells count, not the messages.
TEST(mtx_reader, every_fixture_file_reads) {
    namespace fsys = std::filesystem;
    const fsys::path folder = zb::testing::formats_test_data_dir() / "mtx";
    // Pattern files list positions without values, so each entry of pattern.mtx is expected with
    // the value 1.
    const std::tuple<const char*, bool, std::vector<cell>> files[] = {
        {"general.mtx", true, {{0, 0, 1.5}, {1, 2, -2}, {2, 0, 400}, {2, 2, 0.25}}},
        {"pattern.mtx", true, {{0, 0, 1}, {1, 0, 1}}},
        // Complex values are refused at the banner.
        {"complex.mtx", false, {}},
    };
    for (const auto& [name, ok, expected] : files) {
        SCOPED_TRACE(name);
        zb::testing::formats_env env;
        mtx_parser parser;
        EXPECT_EQ(parser.parse_file_data((folder / name).string()), ok);
        std::vector<cell> cells;
        for (const auto& k : parser.storage->get_cells()) cells.emplace_back(k.row, k.col, k.value);
        EXPECT_EQ(cells, expected);
    }
}

TEST(mtx_reader, rows_and_columns_are_named_and_the_objective_is_zero) {
    zb::testing::formats_env env;
    mtx_parser parser;
    // There is no banner here: a file that opens with a plain comment and goes straight to the
    // size line is read too. The one entry "2 3 9" touches neither row 0 nor columns 0 and 1, yet
    // these must exist with their names and bounds.
    const std::string text = "% name: demo matrix\n2 3 1\n2 3 9\n";
    ASSERT_TRUE(parser.parse_file_data(env.file("small.mtx", text)));
    const zb::lp::lp_storage& s = *parser.storage;
    // The model is named after the file without its extension. The "name:" comment goes to the log
    // only, as the check for <demo matrix> below shows.
    EXPECT_EQ(s.get_model_name(), "small");
    ASSERT_EQ(s.get_row_count(), 2u);
    ASSERT_EQ(s.get_col_count(), 3u);
    // A matrix file gives no right-hand sides, so each row is free: its type says equality, but
    // both borders are infinite and it limits nothing.
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_STREQ(s.get_row_name(i), ("row_" + std::to_string(i)).c_str());
        EXPECT_EQ(s.get_ineq_type(i), zb::lp::ineq_type::equality);
        EXPECT_EQ(s.get_row_left_border(i), -zb::lp::c_infinity);
        EXPECT_EQ(s.get_row_right_border(i), zb::lp::c_infinity);
    }
    // Columns get the range from 0 to infinity, a continuous type and no known block.
    for (unsigned j = 0; j < 3; ++j) {
        const zb::lp::column_info& column = s.get_col_info(j);
        EXPECT_STREQ(column.get_name().c_str(), ("x_" + std::to_string(j)).c_str());
        EXPECT_EQ(column.get_var_type(), zb::lp::var_type::floating);
        EXPECT_EQ(column.get_lower_var_bound(), 0);
        EXPECT_EQ(column.get_upper_var_bound(), zb::lp::c_infinity);
        EXPECT_EQ(column.get_var_block_index(), zb::lp::c_unknown_var_block);
    }
    // The objective holds one item for each of the three columns, all zero. The parser system
    // refuses to save a storage whose objective list is empty, so zero items are not the same as
    // no items.
    EXPECT_EQ(s.get_objective_count(), 3u);
    EXPECT_EQ(s.calc_non_zero_objective_cell_count(), 0u);
    EXPECT_FALSE(s.get_maximization());
    EXPECT_TRUE(env.logged("Field <name> from MTX file: <demo matrix>"));
    // Only the start of the message is compared, as the duration that follows differs from run to
    // run. The data size is that of the whole text, comment line included.
    EXPECT_TRUE(env.logged_part("MTX parser: parsed <1> cells (data size = " + std::to_string(text.size()) +
                                " bytes). Parsing duration = "));
    // The raw text is dropped once the cells are stored.
    EXPECT_TRUE(parser.file_data.empty());
}

TEST(mtx_reader, the_parser_system_loads_a_matrix_and_refuses_to_write_one) {
    zb::testing::formats_env env;
    zb::kova::lp_parser_system system;
    ASSERT_TRUE(system.init());
    // The system picks the matrix reader by the .mtx extension.
    auto model = system.load_file_data(env.file("sys.mtx", "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 1\n2 2 -1\n"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->get_cell_count(), 2u);
    EXPECT_EQ(model->get_objective_count(), 2u);
    // The type is unknown, so the extension of the output name alone leads to the matrix parser,
    // which then refuses.
    EXPECT_FALSE(system.save_to_file(model, env.path("back.mtx"), zb::kova::parser_type::unknown));
    EXPECT_TRUE(env.logged("Unable to save data to MTX file : " + env.path("back.mtx")));
}

TEST(mtx_reader, name_lines_with_and_without_a_colon) {
    zb::testing::formats_env env;
    mtx_parser parser;
    parser.parse_file_data(env.file("n.mtx", "%%name:  two blanks\n% name plain\n%%nome\n1 1 1\n1 1 1\n"));
    std::vector<std::string> names;
    // With 0 as its start position, rfind matches only at the beginning of the text, so this picks
    // the messages that start with the words.
    for (const auto& e : env.log().entries())
        if (e.text.rfind("Field <name>", 0) == 0) names.push_back(e.text);
    EXPECT_EQ(names, (std::vector<std::string>{"Field <name> from MTX file: < two blanks>",
                                               "Field <name> from MTX file: <plain>"}));
}

TEST(mtx_reader, errors_carry_the_position_text_and_writing_is_refused) {
    zb::testing::formats_env env;
    mtx_parser parser;
    const std::string file = env.file("e.mtx", "% c\n2 2 1\n1 1 1,5\n");
    EXPECT_FALSE(parser.parse_file_data(file));
    EXPECT_TRUE(env.logged("MTX file <" + file +
                           ">, line 3: the value of entry [1, 1] is not a number. \t__ Info: {Line number <3>; pos "
                           "in line <4>; file global pos <14>; line data \"1 1 1,5\"; err desc <Double parsing error "
                           "in '1,5' > }"));
    // The same text once more, now for its level: a value that cannot be read is logged as an
    // error.
    EXPECT_EQ(env.level_of("MTX file <" + file +
                           ">, line 3: the value of entry [1, 1] is not a number. \t__ Info: "
                           "{Line number <3>; pos in line <4>; file global pos <14>; line data "
                           "\"1 1 1,5\"; err desc <Double parsing error in '1,5' > }"),
              zb::logs::level_type::error);

    // Called on the parser itself, without the system's own checks before it.
    EXPECT_FALSE(parser.save_data_to_file("out.mtx"));
    EXPECT_EQ(env.level_of("Unable to save data to MTX file : out.mtx"), zb::logs::level_type::error);
}

}  // namespace
