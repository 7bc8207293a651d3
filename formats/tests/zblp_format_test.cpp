// The zblp reader and writer: the sample file both ways, round trips of
// small models with awkward numbers and kinds, a table of tiny files with
// their outcome and messages, and the writer's refusals.

#include <gtest/gtest.h>

#include "test_data_dir.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "formats/lp_parser_system.h"
#include "formats/tests/input_data_test_env.h"
#include "formats/zblp_parser.h"
#include "model/lp_storage.h"

namespace {

using zb::kova::zblp_parser;
using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::var_type;

const double inf = c_infinity;

// The sample file of the format with the model it describes.
const char* const c_sample =
    "p name=model \n"
    "p objective_name=target \n"
    "p rows=2  columns=2  cells=3  objectives=2  lhs=1  rhs=1  bounds=1  c0=0  sense=min \n"
    "t 0 3.5\n"
    "t 1 2\n"
    "r 0 [-inf L 10] \t\"c1\"\n"
    "r 1 [4 G +inf] \t\"c2\"\n"
    "c 0 [0 5]i \t\"x1\"\n"
    "c 1  \t\"x2\"\n"
    "a 0 0 1\n"
    "a 0 1 1\n"
    "a 1 0 2.5\n";

// Builds in memory what c_sample says in text, so one pair serves both the reading and the writing
// tests. Rows and columns are addressed by the index they got when added, so each must be added
// before its borders, type or bounds are set. Cells follow the order of the "a" lines, because the
// comparison below goes by position. Any change here needs the same change in c_sample.
std::shared_ptr<lp_storage> sample_model() {
    auto s = std::make_shared<lp_storage>();
    s->set_model_name("model");
    s->set_objective_name("target");
    s->add_row_info(ineq_type::less_equal, "c1");
    // Row 0 has a finite right side (10) and row 1 a finite left side (4), which is where rhs=1
    // and lhs=1 in the sample's header come from.
    s->set_row_borders(0, -inf, 10);
    s->add_row_info(ineq_type::greater_equal, "c2");
    s->set_row_borders(1, 4, inf);
    s->add_var("x1");
    s->set_spec_var_type(0, var_type::integer);
    s->set_var_bound_info(0, 0, 5);
    // The second column keeps its default type and bounds, so its line in the sample has no
    // bracket group and the header says bounds=1 for two columns.
    s->add_var("x2");
    s->add_objective_item(0, 3.5);
    s->add_objective_item(1, 2);
    s->add_cell(0, 0, 1);
    s->add_cell(0, 1, 1);
    s->add_cell(1, 0, 2.5);
    return s;
}

// Same double, NaN equal to NaN, -0.0 equal to 0.0.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Storages hold the same model: names, kinds, borders, bounds, objective
// (trailing zeros aside), offset, sense and cells in order.
void expect_same_model_in_order(const lp_storage& a, const lp_storage& b) {
    // The model name is not compared here; the sample test checks it on its own.
    EXPECT_EQ(a.get_objective_name(), b.get_objective_name());
    EXPECT_EQ(a.get_maximization(), b.get_maximization());
    EXPECT_TRUE(same_value(a.get_objective_offset(), b.get_objective_offset()));
    // A differing count stops the helper before it indexes past the shorter storage. ASSERT_EQ
    // returns from this function alone, so the calling test still goes on with its next statement.
    ASSERT_EQ(a.get_row_count(), b.get_row_count());
    for (std::uint64_t i = 0; i < a.get_row_count(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const auto& x = a.get_row_info(i);
        const auto& y = b.get_row_info(i);
        EXPECT_STREQ(x.get_name().c_str(), y.get_name().c_str());
        EXPECT_EQ(x.get_ineq_type(), y.get_ineq_type());
        EXPECT_TRUE(same_value(x.get_left_border(), y.get_left_border()));
        EXPECT_TRUE(same_value(x.get_right_border(), y.get_right_border()));
    }
    ASSERT_EQ(a.get_col_count(), b.get_col_count());
    for (std::uint64_t j = 0; j < a.get_col_count(); ++j) {
        SCOPED_TRACE("column " + std::to_string(j));
        const auto& x = a.get_col_info(j);
        const auto& y = b.get_col_info(j);
        EXPECT_STREQ(x.get_name().c_str(), y.get_name().c_str());
        EXPECT_EQ(x.get_var_type(), y.get_var_type());
        EXPECT_TRUE(same_value(x.get_lower_var_bound(), y.get_lower_var_bound()));
        EXPECT_TRUE(same_value(x.get_upper_var_bound(), y.get_upper_var_bound()));
        // The coefficient is asked for per column instead of comparing the two objective vectors,
        // so a vector that stops at the last non-zero item equals one padded with zeros.
        EXPECT_TRUE(same_value(a.get_objective_coef(j), b.get_objective_coef(j)));
    }
    ASSERT_EQ(a.get_cell_count(), b.get_cell_count());
    // Cells are matched by position k, so the same cells stored in another order count as a
    // difference.
    for (std::uint64_t k = 0; k < a.get_cell_count(); ++k) {
        EXPECT_EQ(a.get_cell(k).row, b.get_cell(k).row);
        EXPECT_EQ(a.get_cell(k).col, b.get_cell(k).col);
        EXPECT_TRUE(same_value(a.get_cell(k).value, b.get_cell(k).value)) << k;
    }
}

// ---- the sample -------------------------------------------------------------------

TEST(zblp_format, the_sample_file_reads_into_its_model) {
    zb::testing::formats_env env;
    zblp_parser parser;
    ASSERT_TRUE(parser.parse_file_data(env.file("sample.zblp", c_sample)));
    // The streamed front() is evaluated only when the check fails, which means that the list has
    // an element by then.
    EXPECT_TRUE(env.problems().empty()) << env.problems().front();
    const lp_storage& s = *parser.storage;
    EXPECT_EQ(s.get_model_name(), "model");
    expect_same_model_in_order(*sample_model(), s);
    // The range covers cells and objective coefficients together: 1 comes from the cells, 3.5 from
    // the objective, as the largest cell is 2.5. Borders and bounds stay out of it, otherwise the
    // maximum would be 10.
    EXPECT_EQ(s.get_variable_min(), 1);
    EXPECT_EQ(s.get_variable_max(), 3.5);
    EXPECT_TRUE(env.logged("Model name from ZBLP file = model"));
    EXPECT_TRUE(env.logged("<objective_name> from ZBLP file = target"));
    // The 3 counts the "a" lines, not the two "t" lines. The duration differs from run to run, so
    // the text is matched up to that point.
    EXPECT_TRUE(env.logged_part("ZBLP parser: parsed <3> cells (data size = " + std::to_string(std::strlen(c_sample)) +
                                " bytes). Parsing duration = "));
    // The parser must drop the file's text once it has been turned into a model.
    EXPECT_TRUE(parser.file_data.empty());
}

TEST(zblp_format, the_sample_model_writes_the_sample_file_byte_for_byte) {
    zb::testing::formats_env env;
    zblp_parser parser;
    parser.storage = sample_model();
    const std::string path = env.path("out.zblp");
    ASSERT_TRUE(parser.save_data_to_file(path));
    // Comparing bytes makes the layout part of the contract: the blank before each line end in the
    // "p" lines, the tab before a quoted name, the double blank after an index without a bracket
    // group, and the order of the header's pairs.
    EXPECT_EQ(zb::testing::read_bytes(path), c_sample);
    // Saving also changes the storage: it takes over the path it was written to.
    EXPECT_EQ(parser.storage->get_file_name(), path);
    EXPECT_TRUE(env.logged_part("ZBLP data [size = " + std::to_string(std::strlen(c_sample)) +
                                "] successfully saved to file <" + path + ">. Saving duration = "));
    EXPECT_TRUE(parser.file_data.empty());
}

TEST(zblp_format, every_fixture_file_reads_and_writes_back_byte_for_byte) {
    namespace fsys = std::filesystem;
    const fsys::path folder = zb::testing::formats_test_data_dir() / "zblp";
    for (const char* name : {"sample.zblp", "kinds.zblp"}) {
        SCOPED_TRACE(name);
        // A new environment per fixture keeps one file's messages out of the next file's check.
        zb::testing::formats_env env;
        zblp_parser parser;
        const std::string source = (folder / name).string();
        ASSERT_TRUE(parser.parse_file_data(source));
        EXPECT_TRUE(env.problems().empty()) << env.problems().front();
        const std::string copy = env.path(name);
        ASSERT_TRUE(parser.save_data_to_file(copy));
        // The writer's text, whatever comment lines the fixture has.
        std::string expected = zb::testing::read_bytes(source);
        // rfind with position 0 tests whether the text starts with "# ". One line is cut at most,
        // so a fixture may have a single comment line and it must be the first; a further one
        // would stay in the expected text and the comparison would fail.
        if (expected.rfind("# ", 0) == 0) expected.erase(0, expected.find('\n') + 1);
        EXPECT_EQ(zb::testing::read_bytes(copy), expected);
    }
}

TEST(zblp_format, the_parser_system_reads_and_writes_zblp_files) {
    zb::testing::formats_env env;
    zb::kova::lp_parser_system system;
    ASSERT_TRUE(system.init());
    auto model = system.load_file_data(env.file("sys.zblp", c_sample));
    ASSERT_NE(model, nullptr);
    expect_same_model_in_order(*sample_model(), *model);
    const std::string copy = env.path("copy.zblp");
    // parser_type::unknown names no format, so the system has to settle on zblp by itself; the
    // byte comparison below shows that it did.
    ASSERT_TRUE(system.save_to_file(model, copy, zb::kova::parser_type::unknown));
    EXPECT_EQ(zb::testing::read_bytes(copy), c_sample);
}

// ---- round trips -------------------------------------------------------------------

struct zblp_round_trip_case {
    const char* name;
    std::function<void(lp_storage&)> build;  // on top of one row, two columns, one cell
};

// Gives the changes that written_models_read_back_equal applies to its small base model. That
// model already has row 0, columns 0 and 1 and cell (0; 0), so rows added here start at index 1
// and columns at index 2.
std::vector<zblp_round_trip_case> round_trip_cases() {
    // The lambda that needs this value captures it by copy, because it runs after this function
    // has returned; a reference would dangle.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {
        {"awkward numbers",
         [](lp_storage& s) {
             s.add_objective_item(0, 1.0 / 3.0);
             s.add_objective_item(1, 1e20);
             // 5e-324 is the smallest positive double, so rounding it to zero would show.
             // 3.0000000000000004 is the next double after 3 and needs all 17 digits to come back.
             s.set_row_borders(0, 5e-324, 3.0000000000000004);
             s.set_var_bound_info(0, -2.5e-300, 1234567.5);
             // This whole number is larger than a 64-bit integer can hold (about 1.8e19), so it
             // survives only if it is handled as a double.
             s.add_cell(0, 1, 123456789012345683968.0);
             s.set_objective_offset(1e-7);
         }},
        {"every row kind",
         [](lp_storage& s) {
             s.add_objective_item(0, 1);
             s.add_row_info(ineq_type::equality, "e");
             s.set_row_borders(1, 2, 2);
             s.add_row_info(ineq_type::greater_equal, "g");
             // The minus of -0.0 is not written, as its text is "0". The comparison accepts that,
             // because same_value treats both zeros as equal.
             s.set_row_borders(2, -0.0, inf);
             s.add_row_info(ineq_type::objective, "n");
             // An empty name must come back without a message, since the test also demands an
             // empty problem list. A row line that has no name field at all is reported, as the
             // table of tiny files shows.
             s.add_row_info(ineq_type::unknown, "");
             // Row 3 is the objective-kind row "n" (r0 is 0, e is 1, g is 2), so this checks that
             // such a row can carry cells like the others.
             s.add_cell(3, 1, 1);
         }},
        {"every column kind with its own bounds",
         [](lp_storage& s) {
             s.add_objective_item(1, -7);
             // The type goes first. Switching a column to binary resets its bounds to 0 and 1, as
             // bracket_groups_and_letters shows, so the reverse order would lose 2 and 7.
             s.set_spec_var_type(0, var_type::binary);
             s.set_var_bound_info(0, 2, 7);
             s.set_spec_var_type(1, var_type::semi);
             s.set_var_bound_info(1, 1, 9.5);
             // Brackets and a comma inside a name must not be taken for a bound group when the
             // line is read back.
             s.add_var("z[0,1]");
             s.set_spec_var_type(2, var_type::semi_int);
             s.set_var_bound_info(2, -inf, 0);
             s.add_var("w");
             s.set_var_bound_info(3, -3, inf);
             s.add_var("v");
             // No bounds are set for this column, so the integer type has to survive the round
             // trip on its own, with the default bounds.
             s.set_spec_var_type(4, var_type::integer);
             s.set_maximization(true);
         }},
        {"NaN values are carried",
         [nan](lp_storage& s) {
             // NaN differs from itself under ==, so this case can pass only because the comparison
             // goes through same_value.
             s.add_objective_item(0, nan);
             s.set_row_borders(0, nan, 1);
             s.set_var_bound_info(1, 0, nan);
         }},
    };
}

TEST(zblp_format, written_models_read_back_equal) {
    for (const zblp_round_trip_case& c : round_trip_cases()) {
        SCOPED_TRACE(c.name);
        zb::testing::formats_env env;
        auto model = std::make_shared<lp_storage>();
        model->set_model_name("rt");
        model->set_objective_name("cost");
        model->add_row_info(ineq_type::less_equal, "r0");
        model->add_var("x0");
        model->add_var("x1");
        model->add_cell(0, 0, 1);
        // The case is applied last, since its indexes refer to the row and columns added above.
        c.build(*model);

        zblp_parser writer;
        writer.storage = model;
        const std::string path = env.path("rt.zblp");
        ASSERT_TRUE(writer.save_data_to_file(path));
        // A second parser does the reading, so nothing left over in the writer can hide a loss in
        // the file.
        zblp_parser reader;
        EXPECT_TRUE(reader.parse_file_data(path)) << zb::testing::read_bytes(path);
        // The comparison dereferences the storage, so a missing one must end the test here.
        ASSERT_NE(reader.storage, nullptr);
        expect_same_model_in_order(*model, *reader.storage);
        // Writer and reader report into the same environment, so this covers both. Comparing with
        // an empty vector prints the messages on failure, which a plain empty() check would not.
        EXPECT_EQ(env.problems(), std::vector<std::string>{});
    }
}

TEST(zblp_format, number_text_is_the_shortest_exact_text) {
    // Shortest means the fewest digits that still read back as the same double: 0.1 stays "0.1",
    // while 3.0000000000000004 keeps 17 digits. The exponent form is used where it is shorter, as
    // in "1e+20", and its exponent has at least two digits, as in "-1e-07".
    const std::pair<double, const char*> cases[] = {
        {3, "3"},           {-0.0, "0"},        {2.5, "2.5"},          {1.0 / 3.0, "0.3333333333333333"},
        {1e20, "1e+20"},    {1234567.5, "1234567.5"}, {inf, "+inf"},   {-inf, "-inf"},
        {0.1, "0.1"},       {-1e-7, "-1e-07"},  {3.0000000000000004, "3.0000000000000004"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_STREQ(zblp_parser::value_to_string(value).c_str(), text);
        double back = 0;
        EXPECT_TRUE(zblp_parser().string_to_value(text, back));
        // For -0.0 the text "0" reads back as plain zero, and the check still holds because the
        // two compare equal.
        EXPECT_EQ(back, value) << text;
    }
}

TEST(zblp_format, number_grammar) {
    struct row {
        const char* text;
        bool good;
        double value;
    };
    // The whole text must be one number. Infinity is accepted in any case, with or without the
    // plus, and so are a leading plus and a leading dot. Trailing characters, a decimal comma,
    // hexadecimal digits, a blank after the sign and an empty text are refused. 1e999 is refused
    // as well: overflow is an error, not infinity.
    const row rows[] = {
        {"+infinity", true, inf}, {"+INF", true, inf}, {"Infinity", true, inf}, {"-inf", true, -inf},
        {"-Infinity", true, -inf}, {"2.50", true, 2.5}, {"1e3", true, 1000},  {"+7", true, 7},
        {".5", true, 0.5},        {"1E-2", true, 0.01}, {"1.5x", false, 0},   {"1e", false, 0},
        {"1,5", false, 0},        {"++1", false, 0},   {"+", false, 0},       {"0x10", false, 0},
        {"1e999", false, 0},      {"", false, 0},       {"- 1", false, 0},
    };
    zblp_parser parser;
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // No row expects -1, so a call that reports success without storing a number is caught.
        double value = -1;
        EXPECT_EQ(parser.string_to_value(r.text, value), r.good);
        // What the output holds after a refusal is left open; the 0 in those rows is a filler.
        if (r.good) {
            EXPECT_EQ(value, r.value);
        }
    }
}

// ---- tiny files --------------------------------------------------------------------

const char* const c_head = "p rows=1  columns=1  cells=1  objectives=1  lhs=0  rhs=1  bounds=0  c0=0  sense=min \n";
// Fits the counts in c_head: one non-zero "t" item, one finite right side (4) with an open left
// side, no bracket group and one cell. Head and body together therefore read without a message,
// and a case sees just the messages its own change causes.
const char* const c_body = "t 0 1\nr 0 [-inf L 4] \t\"r\"\nc 0  \t\"x\"\na 0 0 1\n";

struct file_case {
    const char* name;
    std::string text;
    // Independent of the message list: an unknown sense word is reported and the file still reads,
    // while an unknown tag makes the whole read fail.
    bool result;
    std::vector<std::string> problems;  // up to each message's position text
    // Runs after a failed read too, so it may look at what the storage kept.
    std::function<void(const lp_storage&)> check;
};

// Cuts a message where its position part begins, so the table need not spell out line numbers and
// offsets. Two searches are needed, because the marker follows either a blank and a tab or a
// single blank. The smaller position wins, and when neither is found both are npos and the whole
// text is returned. For example, "Unknown tag <x> in ZBLP file. __ Info: {...}" gives "Unknown tag
// <x> in ZBLP file."
std::string zblp_message_head(const std::string& text) {
    const std::size_t at = text.find(" \t__ Info: ");
    const std::size_t at2 = text.find(" __ Info: ");
    return text.substr(0, std::min(at, at2));
}

std::vector<file_case> file_cases() {
    // Most cases append a line to this good file, so a later line acts on values already set. A
    // second "t 0 2" replaces the coefficient 1 by 2, but the line still counts: two "t" lines and
    // one "a" line make 3, the storage holds 1 cell and 1 objective item, and the difference of 1
    // fails the read. A refused header value such as rows=0 leaves the earlier count in place.
    const std::string base = std::string(c_head) + c_body;
    const auto no_check = [](const lp_storage&) {};
    return {
        {"a good file", base, true, {}, no_check},
        {"a pair at the end of a line is read", base + "p sense=max", true, {},
         [](const lp_storage& s) { EXPECT_TRUE(s.get_maximization()); }},
        {"keys in any case, sense words in any case", std::string("p ROWS=1 Columns=1  CELLS=1 sense=MAX \n") +
                                                            "p objectives=1 rhs=1 \n" + c_body,
         true, {}, [](const lp_storage& s) { EXPECT_TRUE(s.get_maximization()); }},
        {"an unknown sense word", base + "p sense=up \n", true, {"Unable to set ZBLP input parameter at parsing: key <sense>, value <up>"},
         [](const lp_storage& s) { EXPECT_FALSE(s.get_maximization()); }},
        {"a zero row count", base + "p rows=0 \n", true, {"Unable to set ZBLP input parameter at parsing: key <rows>, value <0>"},
         [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }},
        {"a count with trailing text", base + "p cells=1x \n", true,
         {"Unable to set ZBLP input parameter at parsing: key <cells>, value <1x>"}, no_check},
        {"a count larger than the file", base + "p rows=99999999999 \n", true,
         {"ZBLP format parsing error: <rows> count 99999999999 is larger than the file can hold.",
          "Unable to set ZBLP input parameter at parsing: key <rows>, value <99999999999>"},
         [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }},
        {"an offset with an exponent", base + "p c0=-2.5e3 \n", true, {},
         [](const lp_storage& s) { EXPECT_EQ(s.get_objective_offset(), -2500); }},
        {"a malformed offset is not kept", base + "p c0=1.5x \n", true,
         {"Unable to set ZBLP input parameter at parsing: key <c0>, value <1.5x>"},
         [](const lp_storage& s) { EXPECT_EQ(s.get_objective_offset(), 0); }},
        {"text that is no pair", base + "p rows=1 columns \n", false,
         {"ZBLP format: the line cannot be read, fields are missing or invalid."}, no_check},
        {"objectives=0 of a zero objective", std::string("p rows=1 columns=1 cells=1 objectives=0 rhs=1 \n") +
                                                 "r 0 [-inf L 4] \t\"r\"\nc 0 \"x\"\na 0 0 1\n",
         true, {"Unable to set ZBLP input parameter at parsing: key <objectives>, value <0>"}, no_check},
        {"a comment cuts values and names", std::string(c_head) + "t 0 1#5\nr 0 [-inf L 4] \t\"r#s\"\nc 0 x\na 0 0 1\n",
         true, {}, [](const lp_storage& s) {
             // The "#" ends the line's data even inside quotes: "1#5" reads as 1, and the name
             // loses its closing quote and still reads as r. This is why the writer refuses names
             // with a "#".
             EXPECT_EQ(s.get_objective_coef(0), 1);
             EXPECT_STREQ(s.get_row_info(0).get_name().c_str(), "r");
         }},
        {"comment lines", "  # note\n// note\n" + base, true, {}, no_check},
        {"an unknown tag", base + "x 1 2\n", false, {"Unknown tag <x> in ZBLP file."}, no_check},
        {"a tag glued to its index", base + "t12 5\n", false,
         {"ZBLP format: the line cannot be read, fields are missing or invalid."}, no_check},
        {"a zero objective value is no item", base + "t 0 0\n", true, {}, no_check},
        {"a tiny objective value is a zero", base + "t 0 1e-17\n", true,
         {"Unable to set objective item: index = 0, coef = 0.000000"},
         [](const lp_storage& s) { EXPECT_EQ(s.get_objective_coef(0), 1); }},
        {"an objective beyond the columns", base + "t 3 2\n", false,
         {"Unable to set objective item: index = 3, coef = 2.000000"}, no_check},
        {"the same objective twice", base + "t 0 2\n", false,
         {"ZBLP format parsing warning: wrong number of non-zero cells: read cells from lines(3) != common cell "
          "count{ all(2) = mat(1) + objs(1) } _ Difference = 1."},
         [](const lp_storage& s) { EXPECT_EQ(s.get_objective_coef(0), 2); }},
        {"a malformed number", std::string(c_head) + "t 0 1.5.5\nr 0 [-inf L 4] \t\"r\"\nc 0 x\na 0 0 1\n", false,
         {"ZBLP format: incorrect number <1.5.5>.",
          "Checking counters: param <non-zero objective count> (1) != storage non-zero objective count (0)"},
         no_check},
        {"a one-letter sign other than the four", std::string(c_head) + "t 0 1\nr 0 [-inf X 4] \"r\"\nc 0 x\na 0 0 1\n",
         true, {}, [](const lp_storage& s) { EXPECT_EQ(s.get_ineq_type(0), ineq_type::unknown); }},
        {"a two-letter sign", std::string(c_head) + "t 0 1\nr 0 [-inf LE 4] \"r\"\nc 0 x\na 0 0 1\n", false,
         {"ZBLP format: the line cannot be read, fields are missing or invalid.",
          "Checking counters: param <RHS count> (1) != storage non-zero RHS count (0)"},
         no_check},
        {"a row without a name", std::string(c_head) + "t 0 1\nr 0 [-inf L 4]\nc 0 x\na 0 0 1\n", true,
         {"Unable to get name: index = 0"}, no_check},
        {"a row beyond the rows", base + "r 1 [0 E 0] \"q\"\n", false,
         {"Unable to set row info: index = 1, name <q>"}, no_check},
        {"a binary column keeps its bracket bounds",
         std::string("p rows=1 columns=1 cells=1 objectives=1 rhs=1 bounds=1 \n") +
             "t 0 1\nr 0 [-inf L 4] \"r\"\nc 0 [2 7]b \"x\"\na 0 0 1\n",
         true, {}, [](const lp_storage& s) {
             // The reader has to apply the bracket's 2 and 7 after the type, because switching to
             // binary sets the bounds to 0 and 1.
             EXPECT_EQ(s.get_var_type(0), var_type::binary);
             EXPECT_EQ(s.get_lower_var_bound(0), 2);
             EXPECT_EQ(s.get_upper_var_bound(0), 7);
         }},
        {"a short bracket group", std::string(c_head) + "t 0 1\nr 0 [-inf L 4] \"r\"\nc 0 [1]i \"x\"\na 0 0 1\n", false,
         {"ZBLP format: the line cannot be read, fields are missing or invalid.",
          "ZBLP format: invalid column infos (column names are empty)"},
         no_check},
        {"an unknown type letter", std::string(c_head) + "t 0 1\nr 0 [-inf L 4] \"r\"\nc 0 [1 2]q \"x\"\na 0 0 1\n",
         false,
         {"ZBLP format: the line cannot be read, fields are missing or invalid.",
          "ZBLP format: invalid column infos (column names are empty)"},
         no_check},
        {"a column beyond the columns", base + "c 1 \"y\"\n", false, {"Invalid index column = 1"}, no_check},
        {"a column never named", std::string("p rows=1 columns=2 cells=1 objectives=1 rhs=1 \n") + c_body, false,
         {"ZBLP format: invalid column infos (column names are empty)"}, no_check},
        {"a cell outside the matrix", base + "a 0 1 3\n", false, {"Unable to add cell (0; 1), value = 3.000000"},
         no_check},
        {"a single-digit value at the end of a line", std::string(c_head) + "t 0 1\nr 0 [-inf L 4] \"r\"\nc 0 x\na 0 0 7",
         true, {}, [](const lp_storage& s) { EXPECT_EQ(s.get_cell(0).value, 7); }},
        {"no rows declared", std::string("p columns=1 cells=1 objectives=1 \n") + "t 0 1\nc 0 x\na 0 0 1\n", false,
         {"Unable to add cell (0; 0), value = 1.000000",
          "Checking counters: param cell count (1) != storage cell count (0)"},
         no_check},
    };
}

TEST(zblp_format, a_table_of_tiny_files) {
    for (const file_case& c : file_cases()) {
        SCOPED_TRACE(c.name);
        zb::testing::formats_env env;
        zblp_parser parser;
        EXPECT_EQ(parser.parse_file_data(env.file("t.zblp", c.text)), c.result);
        std::vector<std::string> heads;
        for (const std::string& text : env.problems()) heads.push_back(zblp_message_head(text));
        // Whole lists are compared, so an extra message, a lost one or a changed order fails the
        // case.
        EXPECT_EQ(heads, c.problems);
        // A storage must exist even after a failed read, since the case's check dereferences it. A
        // null one ends the test together with the cases still to come.
        ASSERT_NE(parser.storage, nullptr);
        c.check(*parser.storage);
    }
}

TEST(zblp_format, reading_messages_carry_the_position_text) {
    zb::testing::formats_env env;
    zblp_parser parser;
    EXPECT_FALSE(parser.parse_file_data(env.file("p.zblp", std::string(c_head) + c_body + "\n\na 0 5 2\n")));
    EXPECT_TRUE(env.logged("Unable to add cell (0; 5), value = 2.000000 __ Info: {Line number <8>; pos in line <2>; "
                           "file global pos <133>; line data \"a 0 5 2\"; err desc <> }"));
}

// ---- the writer's refusals ------------------------------------------------------------

TEST(zblp_format, items_the_format_cannot_hold_fail_the_write) {
    struct refusal {
        const char* name;
        // Changes the storage's members directly, to bring in content that the writer has to
        // refuse.
        std::function<void(lp_storage&)> spoil;
        const char* message;
    };
    // Row and column names are written in quotes, so a quote is among their forbidden characters.
    // The model and objective names stand unquoted in "p" lines, and their messages do not list
    // it. In the last case the sample has coefficients 0 and 1, so the pushed 4 gets index 2,
    // which has no column.
    const refusal cases[] = {
        {"a blank in a row name", [](lp_storage& s) { s.row_infos[0].set_name("c 1"); },
         "ZBLP format cannot hold the name <c 1> of row 0 (blank, tab, quote, \"#\" or line break)."},
        {"a quote in a column name", [](lp_storage& s) { s.col_infos[1].set_name("x\"2"); },
         "ZBLP format cannot hold the name <x\"2> of column 1 (blank, tab, quote, \"#\" or line break)."},
        {"a hash in the model name", [](lp_storage& s) { s.set_model_name("m#1"); },
         "ZBLP format cannot hold the model name <m#1> (blank, tab, \"#\" or line break). File: <"},
        {"a blank in the objective name", [](lp_storage& s) { s.set_objective_name("total cost"); },
         "ZBLP format cannot hold the objective name <total cost> (blank, tab, \"#\" or line break). File: <"},
        {"an objective coefficient without a column", [](lp_storage& s) { s.objective.push_back(4); },
         "ZBLP format cannot hold objective coefficient 2: the model has only 2 columns."},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::formats_env env;
        zblp_parser parser;
        parser.storage = sample_model();
        c.spoil(*parser.storage);
        const std::string path = env.path("no.zblp");
        EXPECT_FALSE(parser.save_data_to_file(path));
        // Exactly one message is required, and the ASSERT also guards the [0] below.
        ASSERT_EQ(env.problems().size(), 1u);
        // The expected text is a beginning: some messages go on with the path, which differs
        // between runs.
        EXPECT_EQ(env.problems()[0].substr(0, std::strlen(c.message)), c.message);
        // A refused write must not leave a file behind, not even a partial one.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST(zblp_format, an_empty_storage_or_a_failed_write_is_reported) {
    zb::testing::formats_env env;
    zblp_parser parser;
    parser.storage = std::make_shared<lp_storage>();
    EXPECT_FALSE(parser.save_data_to_file(env.path("empty.zblp")));
    EXPECT_TRUE(env.logged_part("LP storage for <zblp> file is empty!"));

    // The same parser gets a filled storage, so the next failure comes from the file and not from
    // an empty model.
    parser.storage = sample_model();
    const std::string path = env.path("a_folder_not_a_file");
    // A folder that already has the target's name cannot be opened as a file for writing, which
    // forces the failure without relying on access rights.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(parser.save_data_to_file(path));
    EXPECT_TRUE(env.logged("Unable to write ZBLP data to file <" + path + ">"));
}

TEST(zblp_format, bracket_groups_and_letters) {
    zblp_parser parser;
    parser.storage = sample_model();
    auto& s = *parser.storage;
    EXPECT_STREQ(parser.build_bound_str(0).c_str(), "[0 5]i");
    // A floating column with default bounds gives an empty text, which is why x2 has no bracket
    // group in the sample.
    EXPECT_STREQ(parser.build_bound_str(1).c_str(), "");
    s.set_var_bound_info(1, 0, 10);
    EXPECT_STREQ(parser.build_bound_str(1).c_str(), "[0 10]f");
    // No bounds are set after this call: the change of type alone turns 0 and 10 into 0 and 1.
    s.set_spec_var_type(1, var_type::binary);
    EXPECT_STREQ(parser.build_bound_str(1).c_str(), "[0 1]b");
    // A column without a valid name gets no group, although its type and bounds would call for
    // one.
    s.col_infos[1].set_name(zb::lp::column_info::invalid_name);
    EXPECT_STREQ(parser.build_bound_str(1).c_str(), "");
    // An index past the last column gives an empty text instead of an error.
    EXPECT_STREQ(parser.build_bound_str(99).c_str(), "");

    EXPECT_EQ(zb::kova::get_tag('p'), zb::kova::tag_type::tag_param);
    // Tags are matched by exact case: 'a' is the symbol of a cell line, while 'A' is no tag.
    EXPECT_EQ(zb::kova::get_tag('A'), zb::kova::tag_type::tag_none);
    EXPECT_EQ(zb::kova::get_tag_symbol(zb::kova::tag_type::tag_cell), 'a');
    EXPECT_EQ(zb::kova::get_tag_symbol(static_cast<zb::kova::tag_type>(9)), '\0');
    // Sign letters are more lenient than tags, as the lower-case form of the written G is accepted
    // too.
    EXPECT_EQ(zb::lp::get_inequality_sign_type('g'), ineq_type::greater_equal);
    EXPECT_EQ(zb::lp::get_inequality_sign_type('U'), ineq_type::unknown);
    EXPECT_EQ(zb::lp::get_var_type('t'), var_type::semi_int);
    // Type letters depend on case again: 'i' marks an integer column, but 'I' falls back to
    // floating. In a file, an unknown letter such as q makes the line unreadable instead.
    EXPECT_EQ(zb::lp::get_var_type('I'), var_type::floating);
}

}  // namespace
