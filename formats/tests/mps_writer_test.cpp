// The MPS writer: the exact layout, bound records by column, numbers at
// full precision, rows by their borders, items that cannot be written, and
// round trips storage -> MPS/QPS -> storage on small models.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/mps_parser.h"
#include "formats/tests/mps_test_env.h"

namespace {

using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::var_type;
using zb::testing::column_of;
using zb::testing::row_of;
using record_words = std::vector<std::string>;

// Gives the model and its objective fixed names that the tests later look for: "m" shows up in the
// NAME line and in generated file names, and "cost" is the second word of objective records. It
// has no rows or columns yet, and in that state the writer refuses to save it.
std::shared_ptr<lp_storage> new_storage() {
    auto s = std::make_shared<lp_storage>();
    s->set_model_name("m");
    s->set_objective_name("cost");
    return s;
}

// Stores the kind and the borders separately and does not check that they agree. The row tests
// depend on this: a less_equal row with borders [2, infinity) is a valid input here, and the
// writer has to pick the letter from the borders. The returned index is what add_cell expects.
unsigned long long add_row(lp_storage& s, const char* name, ineq_type kind, double left, double right) {
    const unsigned long long i = s.add_row_info(kind, name);
    s.set_row_borders(i, left, right);
    return i;
}

// Sets the type and bounds but adds no coefficient, so a column made this way has no entries until
// the test adds a cell or an objective item.
unsigned long long add_column(lp_storage& s, const char* name, var_type kind, double lower, double upper) {
    const unsigned long long j = s.add_var(name);
    s.col_info(j).var_type = kind;
    s.col_info(j).set_var_bound(lower, upper);
    return j;
}

// Runs of blanks count as one separator, so expectations built on this do not depend on the
// padding of the records. Only the layout test and the rewrite check in the round trip compare raw
// text.
record_words split(const std::string& line) {
    record_words result;
    std::istringstream in(line);
    std::string word;
    while (in >> word) result.push_back(word);
    return result;
}

// The records of a section, each split into words.
std::vector<record_words> section(const std::string& text, const std::string& name) {
    // A missing section and a section without records both give an empty result, so a test that
    // must tell them apart has to look at the text itself.
    std::vector<record_words> lines;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // A non-empty line that does not begin with a space ends the current section, comment
        // lines starting with * included. The whole line must equal the wanted name, so a header
        // with more text on it, such as the NAME line, is not matched.
        if (!line.empty() && line[0] != ' ') {
            inside = line == name;
            continue;
        }
        if (inside) lines.push_back(split(line));
    }
    return lines;
}

// Records of a section that mention `name`.
std::vector<record_words> records_of(const std::string& text, const std::string& sect, const std::string& name) {
    // Compares whole words, so "x" does not pick up records of "x1". The name may stand in any
    // position of the record, and a record is taken once even if it holds the name twice, as "x1
    // x1 4" in QUADOBJ does.
    std::vector<record_words> found;
    for (const record_words& w : section(text, sect)) {
        for (const std::string& word : w) {
            if (word == name) {
                found.push_back(w);
                break;
            }
        }
    }
    return found;
}

// Outcome of one save: the writer's return value and the bytes found in the file afterwards. Both
// are kept because a save may return false and still leave a readable file.
struct written {
    bool result = false;
    std::string text;
};

// Uses a new parser for each save, so nothing carries over from one write to the next except the
// storage, which is shared with the caller. The file stays in the environment's folder, where
// tests read it back under the same name. A second call with the same name is expected to replace
// the earlier content.
written write(zb::testing::mps_env& env, const std::shared_ptr<lp_storage>& s, const std::string& name = "out.mps") {
    zb::kova::mps_parser parser;
    parser.storage = s;
    written w;
    w.result = parser.save_data_to_file(env.path(name));
    w.text = zb::testing::read_bytes(env.path(name));
    return w;
}

// A storage with one row r: x <= 1 and the objective coefficient of x, to
// which a test adds what it needs.
std::shared_ptr<lp_storage> base_model() {
    // Row r and column x both get index 0, so the first row or column a test adds has index 1.
    // Expected messages with "index = 1" and literal indices in add_cell calls rely on that;
    // adding anything here would shift them.
    auto s = new_storage();
    add_row(*s, "r", ineq_type::less_equal, -c_infinity, 1.0);
    add_column(*s, "x", var_type::floating, 0.0, c_infinity);
    s->add_cell(0, 0, 1.0);
    s->add_objective_item(0, 1.0);
    return s;
}

// Pins the complete text, padding included, so a change of field width or section order fails here
// and not in the tests that split records into words. The zero right hand side of c2 produces no
// RHS record, and the integer column x stands between its own pair of markers while y stays
// outside.
TEST(mps_writer, layout_of_a_small_model) {
    zb::testing::mps_env env;
    auto s = new_storage();
    add_row(*s, "c1", ineq_type::greater_equal, 1.0, c_infinity);
    add_row(*s, "c2", ineq_type::equality, 0.0, 0.0);
    add_column(*s, "x", var_type::integer, 0.0, c_infinity);
    add_column(*s, "y", var_type::floating, 0.0, 4.0);
    s->add_objective_item(0, 3.0);
    s->add_objective_item(1, 1.0);
    s->add_cell(0, 0, 1.0);
    s->add_cell(0, 1, 1.0);
    s->add_cell(1, 0, 1.0);
    s->add_cell(1, 1, -1.0);
    const written w = write(env, s);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(w.text,
              "NAME        m\n"
              "* rows 2; columns 2; cells 4; bounds 1; lhs 1; rhs 0;\n"
              "OBJSENSE\n  MIN\n"
              "ROWS\n N  cost\n G  c1\n E  c2\n"
              "COLUMNS\n"
              "    MARK0000     'MARKER'                 'INTORG'\n"
              "    x                   cost                    3\n"
              "    x                   c1                      1\n"
              "    x                   c2                      1\n"
              "    MARK0001     'MARKER'                 'INTEND'\n"
              "    y                   cost                    1\n"
              "    y                   c1                      1\n"
              "    y                   c2                      -1\n"
              "RHS\n"
              "    rhs       c1                  1\n"
              "BOUNDS\n"
              " PL bnd       x                   \n"
              " UP bnd       y                   4\n"
              "ENDATA\n");
    // The comment line announces one bound, the upper bound 4 of y, but two records are written,
    // because x also gets a PL record for its default bounds. The writer logs that difference, and
    // the save still succeeds.
    EXPECT_TRUE(env.logged("Real bound count(2) != cached bound count(1) when saving file <" + env.path("out.mps") + ">"));
    EXPECT_TRUE(env.log().contains_part("MPS data [size = "));
}

// One column and the BOUNDS records expected for it. The name becomes part of the test name, so it
// must be unique and made of letters, digits and underscores. The records are the full list in
// file order, and an empty message means that no message is checked.
struct bound_case {
    const char* name;
    var_type kind;
    double lower;
    double upper;
    std::vector<record_words> records;
    std::string message = "";
};

class mps_writer_bounds : public ::testing::TestWithParam<bound_case> {};

// Checks each case in two ways: the exact records in the file, and the column as a second parser
// reads it. The second check catches records that look right but mean something else to the
// reader, since type and bounds must come back exactly equal.
TEST_P(mps_writer_bounds, records_and_read_back) {
    const bound_case& c = GetParam();
    zb::testing::mps_env env;
    auto s = base_model();
    // The column gets a matrix cell as well, so its COLUMNS record does not depend on how columns
    // without entries are treated.
    const unsigned long long j = add_column(*s, "v", c.kind, c.lower, c.upper);
    s->add_cell(0, j, 2.0);
    const written w = write(env, s);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(records_of(w.text, "BOUNDS", "v"), c.records);
    if (!c.message.empty()) {
        EXPECT_TRUE(env.log().contains_part(c.message)) << c.message;
    }

    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    const unsigned long long k = column_of(*reader.storage, "v");
    ASSERT_NE(k, zb::c_no_index);
    EXPECT_EQ(reader.storage->get_var_type(k), c.kind);
    EXPECT_EQ(reader.storage->get_lower_var_bound(k), c.lower);
    EXPECT_EQ(reader.storage->get_upper_var_bound(k), c.upper);
}

// The PL record states that a default integer column has no upper limit, because the environment
// has kova.mps_int_vars_as_binary switched on and the column must come back as integer, not as
// binary [0,1]. A semi-continuous column without an upper bound is written with 1e+30, which must
// be read as infinity; this logs a message but does not fail the save. With upper bound -3 the
// zero lower bound is written out, since MPS readers commonly take a negative upper bound alone to
// mean a lower bound of minus infinity.
INSTANTIATE_TEST_SUITE_P(
    columns, mps_writer_bounds,
    ::testing::Values(
        bound_case{"integer_default", var_type::integer, 0.0, c_infinity, {{"PL", "bnd", "v"}},
                   "Real bound count(1) != cached bound count(0) when saving file <"},
        bound_case{"floating_default", var_type::floating, 0.0, c_infinity, {}},
        bound_case{"binary", var_type::binary, 0.0, 1.0, {{"BV", "bnd", "v"}}},
        bound_case{"binary_fixed_at_one", var_type::binary, 1.0, 1.0, {{"BV", "bnd", "v"}, {"FX", "bnd", "v", "1"}}},
        bound_case{"binary_fixed_at_zero", var_type::binary, 0.0, 0.0, {{"BV", "bnd", "v"}, {"FX", "bnd", "v", "0"}}},
        bound_case{"boxed", var_type::floating, -5.0, 10.0, {{"LO", "bnd", "v", "-5"}, {"UP", "bnd", "v", "10"}}},
        bound_case{"minus_infinity", var_type::floating, -c_infinity, 3.0, {{"MI", "bnd", "v"}, {"UP", "bnd", "v", "3"}}},
        bound_case{"free", var_type::floating, -c_infinity, c_infinity, {{"FR", "bnd", "v"}}},
        bound_case{"fixed", var_type::floating, 2.0, 2.0, {{"FX", "bnd", "v", "2"}}},
        bound_case{"upper_only", var_type::floating, 0.0, 7.0, {{"UP", "bnd", "v", "7"}}},
        bound_case{"lower_only", var_type::integer, 2.5, c_infinity, {{"LO", "bnd", "v", "2.5"}}},
        bound_case{"semi", var_type::semi, 1.0, 8.0, {{"SC", "bnd", "v", "8"}, {"LO", "bnd", "v", "1"}}},
        bound_case{"semi_int", var_type::semi_int, 0.0, 8.0, {{"SI", "bnd", "v", "8"}, {"LO", "bnd", "v", "0"}}},
        bound_case{"semi_without_upper", var_type::semi, 1.0, c_infinity,
                   {{"SC", "bnd", "v", "1e+30"}, {"LO", "bnd", "v", "1"}},
                   "Semi-variable <v> has no upper bound: it cannot be saved to MPS file correctly"},
        bound_case{"negative_upper_keeps_zero_lower", var_type::floating, 0.0, -3.0,
                   {{"LO", "bnd", "v", "0"}, {"UP", "bnd", "v", "-3"}}}),
    [](const ::testing::TestParamInfo<bound_case>& case_info) { return case_info.param.name; });

// Numbers must be written with enough digits to restore the same double, yet without needless
// ones: 0.1 + 0.2 needs 0.30000000000000004, while 0.1234567 stays short. The list also pins where
// plain digits give way to an exponent: 1e18 is written in full and 1e20 is not.
TEST(mps_writer, numbers_keep_full_precision) {
    const std::vector<std::pair<double, std::string>> values = {
        {3.0, "3"},
        {-2.5, "-2.5"},
        {0.1234567, "0.1234567"},
        {1234567.5, "1234567.5"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1e18, "1000000000000000000"},
        {1e20, "1e+20"},
        {-1e-15, "-1e-15"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    zb::testing::mps_env env;
    auto s = base_model();
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string name = "v" + std::to_string(k);
        const unsigned long long j = add_column(*s, name.c_str(), var_type::floating, 0.0, c_infinity);
        // The value is used as an objective coefficient and the column has no matrix cell, so
        // exactly one COLUMNS record is expected for it.
        s->add_objective_item(j, values[k].first);
    }
    const written w = write(env, s);
    ASSERT_TRUE(w.result);
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::string name = "v" + std::to_string(k);
        EXPECT_EQ(records_of(w.text, "COLUMNS", name), (std::vector<record_words>{{name, "cost", values[k].second}}));
        // Compares with plain equality on purpose; a tolerance would hide a lost last digit.
        EXPECT_EQ(reader.storage->get_objective_coef(column_of(*reader.storage, name)), values[k].first) << name;
    }
}

// One row and what the file must say about it: its letter in ROWS and its records in RHS and
// RANGES. Empty lists mean that no such record may appear. The name becomes part of the test name
// and follows the same rules as in bound_case.
struct row_case {
    const char* name;
    ineq_type kind;
    double left;
    double right;
    const char* letter;
    std::vector<record_words> rhs;
    std::vector<record_words> ranges;
};

class mps_writer_rows : public ::testing::TestWithParam<row_case> {};

// Adds row q as row 1 beside r, then checks its records and reads the file back. The borders must
// return exactly, which proves that the letter, right hand side and range together describe the
// same interval as the two borders.
TEST_P(mps_writer_rows, letter_rhs_range_and_read_back) {
    const row_case& c = GetParam();
    zb::testing::mps_env env;
    auto s = base_model();
    const unsigned long long i = add_row(*s, "q", c.kind, c.left, c.right);
    s->add_cell(i, 0, 2.0);
    const written w = write(env, s);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(records_of(w.text, "ROWS", "q"), (std::vector<record_words>{{c.letter, "q"}}));
    EXPECT_EQ(records_of(w.text, "RHS", "q"), c.rhs);
    EXPECT_EQ(records_of(w.text, "RANGES", "q"), c.ranges);

    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    const unsigned long long k = row_of(*reader.storage, "q");
    // For such a row there is nothing in the reader's storage to compare, so the test ends once
    // the absence is confirmed.
    if (std::string(c.letter) == "N") {
        // A free row constrains nothing and is read as an ignored N row.
        EXPECT_EQ(k, zb::c_no_index);
        return;
    }
    ASSERT_NE(k, zb::c_no_index);
    EXPECT_EQ(reader.storage->get_row_left_border(k), c.left);
    EXPECT_EQ(reader.storage->get_row_right_border(k), c.right);
    // Compares with the expected letter and not with c.kind, because the two may differ: a
    // less_equal row with borders [2, infinity) is written and read back as G.
    EXPECT_STREQ(zb::lp::get_ineq_char(reader.storage->get_ineq_type(k)), c.letter);
}

// The right hand side holds one border and the range the distance to the other. For L it is the
// upper border: [1, 4] gives 4 and range 3, read back as 4 - 3 = 1. For G and E it is the lower
// one: [2, 5] under G gives 2 and range 3, and [3, 7] under E gives 3 and range 4. A G row with
// equal borders needs range 0 to keep both its letter and its upper border. With an unknown kind
// the borders decide: equal ones give E, and two different finite ones give L with a range.
INSTANTIATE_TEST_SUITE_P(
    rows, mps_writer_rows,
    ::testing::Values(
        row_case{"less_equal_ranged", ineq_type::less_equal, 1.0, 4.0, "L", {{"rhs", "q", "4"}}, {{"rng", "q", "3"}}},
        row_case{"equality_ranged", ineq_type::equality, 3.0, 7.0, "E", {{"rhs", "q", "3"}}, {{"rng", "q", "4"}}},
        row_case{"greater_equal_ranged", ineq_type::greater_equal, 2.0, 5.0, "G", {{"rhs", "q", "2"}},
                 {{"rng", "q", "3"}}},
        row_case{"equality_at_zero", ineq_type::equality, 0.0, 0.0, "E", {}, {}},
        row_case{"less_equal_kind_with_lower_border_only", ineq_type::less_equal, 2.0, c_infinity, "G",
                 {{"rhs", "q", "2"}}, {}},
        row_case{"greater_equal_kind_with_equal_borders", ineq_type::greater_equal, 6.0, 6.0, "G", {{"rhs", "q", "6"}},
                 {{"rng", "q", "0"}}},
        row_case{"unknown_kind_with_equal_borders", ineq_type::unknown, -6.0, -6.0, "E", {{"rhs", "q", "-6"}}, {}},
        row_case{"unknown_kind_ranged", ineq_type::unknown, -1.5, 2.5, "L", {{"rhs", "q", "2.5"}}, {{"rng", "q", "4"}}},
        row_case{"free_row", ineq_type::less_equal, -c_infinity, c_infinity, "N", {}, {}}),
    [](const ::testing::TestParamInfo<row_case>& case_info) { return case_info.param.name; });

// In MPS the right hand side of the objective row is the negated constant, so offset 2.5 becomes
// -2.5. Setting the offset back to zero and saving to the same file must leave no objective record
// in RHS.
TEST(mps_writer, objective_offset_is_written_as_minus_rhs) {
    zb::testing::mps_env env;
    auto s = base_model();
    s->set_objective_offset(2.5);
    EXPECT_EQ(records_of(write(env, s).text, "RHS", "cost"), (std::vector<record_words>{{"rhs", "cost", "-2.5"}}));
    s->set_objective_offset(0.0);
    EXPECT_TRUE(records_of(write(env, s).text, "RHS", "cost").empty());
}

// QPS files describe the quadratic part as one half of x'Qx, so a diagonal item 2 is written as 4.
// An off-diagonal item stands for both symmetric positions and is written once without doubling,
// with the lower column first: item (5, 2) appears as "x2 x5 3".
TEST(mps_writer, quadratic_entries_are_written_once_with_doubled_diagonal) {
    zb::testing::mps_env env;
    auto s = base_model();
    // Column x already holds index 0, so x1 to x5 get the indices 1 to 5 and the number in a name
    // equals its column index.
    for (int k = 1; k <= 5; ++k) {
        const std::string name = "x" + std::to_string(k);
        add_column(*s, name.c_str(), var_type::floating, 0.0, c_infinity);
    }
    s->set_objective_quad_item(1, 1, 2.0);
    s->set_objective_quad_item(5, 2, 3.0);
    const written w = write(env, s, "out.qps");
    EXPECT_TRUE(w.result);
    EXPECT_EQ(section(w.text, "QUADOBJ"), (std::vector<record_words>{{"x1", "x1", "4"}, {"x2", "x5", "3"}}));
}

// The column order is x, a, b, c, d. The neighbours a and b share one pair of markers although one
// is integer and the other binary, c ends that group, and d opens a second one that must be closed
// even though no continuous column follows. Marker numbers run on across the pairs and do not
// restart.
TEST(mps_writer, markers_enclose_integer_columns) {
    zb::testing::mps_env env;
    auto s = base_model();
    add_column(*s, "a", var_type::integer, 0.0, 5.0);
    add_column(*s, "b", var_type::binary, 0.0, 1.0);
    add_column(*s, "c", var_type::floating, 0.0, 5.0);
    add_column(*s, "d", var_type::integer, 0.0, 5.0);
    for (unsigned long long j = 1; j <= 4; ++j) s->add_cell(0, j, 1.0);
    const written w = write(env, s);
    std::vector<std::string> markers;
    for (const record_words& line : section(w.text, "COLUMNS")) {
        if (line.size() == 3 && line[1] == "'MARKER'") markers.push_back(line[0] + " " + line[2]);
    }
    EXPECT_EQ(markers, (std::vector<std::string>{"MARK0000 'INTORG'", "MARK0001 'INTEND'", "MARK0002 'INTORG'",
                                                 "MARK0003 'INTEND'"}));
}

// A column is known to a reader only through its COLUMNS records, so one without coefficients is
// written with a zero objective entry. Without that record its BOUNDS entries would refer to a
// column never declared.
TEST(mps_writer, column_without_entries_reaches_the_file) {
    zb::testing::mps_env env;
    auto s = base_model();
    add_column(*s, "lonely", var_type::integer, -2.0, 9.0);
    const written w = write(env, s);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(records_of(w.text, "COLUMNS", "lonely"), (std::vector<record_words>{{"lonely", "cost", "0"}}));
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    const unsigned long long j = column_of(*reader.storage, "lonely");
    ASSERT_NE(j, zb::c_no_index);
    EXPECT_EQ(reader.storage->get_var_type(j), var_type::integer);
    EXPECT_EQ(reader.storage->get_lower_var_bound(j), -2.0);
    EXPECT_EQ(reader.storage->get_upper_var_bound(j), 9.0);
    EXPECT_TRUE(env.problems().empty());
}

// Records refer to the objective row by name, so an empty name has to be replaced in the file. The
// coefficient of x read back as 1 shows that the reader still recognises the row as the objective.
TEST(mps_writer, unnamed_objective_gets_a_default_name) {
    zb::testing::mps_env env;
    auto s = base_model();
    s->set_objective_name("");
    written w = write(env, s);
    EXPECT_TRUE(w.result);
    EXPECT_EQ(records_of(w.text, "ROWS", "obj"), (std::vector<record_words>{{"N", "obj"}}));
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    EXPECT_EQ(reader.storage->get_objective_coef(0), 1.0);

    // A row already named obj: the objective takes another name.
    add_row(*s, "obj", ineq_type::less_equal, -c_infinity, 3.0);
    // The new row has index 1. Now "obj" belongs to a constraint, and using it for the objective
    // too would make the records of x ambiguous, so a suffix is expected.
    s->add_cell(1, 0, 1.0);
    w = write(env, s);
    EXPECT_EQ(records_of(w.text, "ROWS", "obj_0"), (std::vector<record_words>{{"N", "obj_0"}}));
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    EXPECT_EQ(reader.storage->get_objective_coef(0), 1.0);
    // The same reader parsed a one-row file before this one. The count of 2, for r and obj, shows
    // that a new parse replaces the earlier model and does not add to it.
    EXPECT_EQ(reader.storage->get_row_count(), 2u);
}

// Both names are far longer than the eight characters of classic fixed-column MPS. Looking up the
// cell, border and bound under the full names shows that no section cuts them, since a shortened
// name in a single section would already break the match.
TEST(mps_writer, long_names_are_written_whole) {
    zb::testing::mps_env env;
    auto s = base_model();
    const std::string row(245, 'r');
    const std::string column(248, 'c');
    add_row(*s, row.c_str(), ineq_type::less_equal, -c_infinity, 7.0);
    const unsigned long long j = add_column(*s, column.c_str(), var_type::floating, 0.0, 1.5);
    s->add_cell(1, j, 4.0);
    ASSERT_TRUE(write(env, s).result);
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    EXPECT_EQ(zb::testing::cell_of(*reader.storage, row, column), 4.0);
    EXPECT_EQ(reader.storage->get_row_right_border(row_of(*reader.storage, row)), 7.0);
    EXPECT_EQ(reader.storage->get_upper_var_bound(column_of(*reader.storage, column)), 1.5);
}

// A change that leaves exactly one item of the base model unwritable, with the message the writer
// must log for it. The test expects a closing message that counts one item, so a new case must not
// break two things at once.
struct unwritable_case {
    const char* name;
    std::function<void(lp_storage&)> spoil;
    std::string message;
};

class mps_writer_unwritable : public ::testing::TestWithParam<unwritable_case> {};

// An unwritable item does not stop the save: the writer reports it, goes on with the rest and
// returns false at the end. The file must therefore still parse, even though it no longer holds
// the whole model.
TEST_P(mps_writer_unwritable, write_reports_and_returns_false) {
    const unwritable_case& c = GetParam();
    zb::testing::mps_env env;
    auto s = base_model();
    c.spoil(*s);
    const written w = write(env, s);
    EXPECT_FALSE(w.result);
    EXPECT_TRUE(env.logged(c.message)) << c.message;
    EXPECT_TRUE(env.logged("MPS data saved to file <" + env.path("out.mps") +
                           "> is incomplete: 1 item(s) cannot be written"));
    // What could be written still reads back.
    zb::kova::mps_parser reader;
    EXPECT_TRUE(reader.parse_file_data(env.path("out.mps")));
}

// The nan and infinite cells are added at the same position as the valid cell of x, so the writer
// has to check single cells. In the doubled diagonal case the stored 1.5e308 is finite, but the
// 3e308 to be written exceeds the largest double, about 1.8e308, so the check must come after the
// doubling.
INSTANTIATE_TEST_SUITE_P(
    items, mps_writer_unwritable,
    ::testing::Values(
        unwritable_case{"unnamed_column_cell",
                        [](lp_storage& s) {
                            // The column has index 1 and its cell lies in row 0, which explains
                            // the two indices in the message.
                            const unsigned long long j = s.add_var("");
                            s.add_cell(0, j, 1.0);
                        },
                        "Variable (index = 1) name or row (index = 0) name is empty!"},
        unwritable_case{"unnamed_objective_column",
                        [](lp_storage& s) {
                            // The same unnamed column, now with an objective entry only, so the
                            // message names no row.
                            const unsigned long long j = s.add_var("");
                            s.add_objective_item(j, 2.0);
                        },
                        "Variable (index = 1) name is empty!"},
        unwritable_case{"unnamed_column_without_entries", [](lp_storage& s) { s.add_var(""); },
                        "Variable (index = 1) name is empty!"},
        unwritable_case{"unnamed_row",
                        [](lp_storage& s) { add_row(s, "", ineq_type::less_equal, -c_infinity, 2.0); },
                        "Row (index = 1) name is empty!"},
        unwritable_case{"name_with_a_blank",
                        [](lp_storage& s) {
                            // Fields are separated by blanks, so "a b" would be read as two words
                            // and shift the rest of the record.
                            const unsigned long long j = add_column(s, "a b", var_type::floating, 0.0, c_infinity);
                            s.add_cell(0, j, 1.0);
                        },
                        "Name <a b> of column (index = 1) contains a blank or a line break: it cannot be saved to MPS "
                        "file"},
        unwritable_case{"column_name_with_a_comment_mark",
                        [](lp_storage& s) {
                            // An asterisk marks a comment in MPS, so a record starting with this
                            // name could be taken for one and lost.
                            const unsigned long long j = add_column(s, "*z", var_type::floating, 0.0, c_infinity);
                            s.add_cell(0, j, 1.0);
                        },
                        "Name <*z> of column (index = 1) begins with a comment mark: it cannot be saved to MPS file"},
        unwritable_case{"not_a_number_cell",
                        [](lp_storage& s) { s.add_cell(0, 0, std::nan("")); },
                        "Value <nan> of cell of column <x> is not a finite number: it cannot be saved to MPS file"},
        unwritable_case{"infinite_cell",
                        [](lp_storage& s) { s.add_cell(0, 0, -c_infinity); },
                        "Value <-inf> of cell of column <x> is not a finite number: it cannot be saved to MPS file"},
        unwritable_case{"doubled_diagonal_overflows",
                        [](lp_storage& s) { s.set_objective_quad_item(0, 0, 1.5e308); },
                        "Value <+inf> of quadratic coefficient of column <x> is not a finite number: it cannot be "
                        "saved to MPS file"},
        unwritable_case{"row_name_used_twice",
                        [](lp_storage& s) {
                            // Records refer to rows by name alone, so entries of the second r
                            // could not be told from those of the first.
                            const unsigned long long i = add_row(s, "r", ineq_type::less_equal, -c_infinity, 2.0);
                            s.add_cell(i, 0, 1.0);
                        },
                        "Name <r> of row (index = 1) is used twice: it cannot be saved to MPS file"},
        unwritable_case{"objective_named_like_a_row",
                        [](lp_storage& s) { s.set_objective_name("r"); },
                        "Name <r> of objective (index = 0) is also the name of a row: it cannot be saved to MPS file"},
        unwritable_case{"objective_name_with_an_apostrophe",
                        [](lp_storage& s) {
                            s.set_objective_name("'cost");
                            // A column without entries gets a single record with the objective
                            // name as its second word, the place where 'MARKER' stands in marker
                            // records. This puts the name with the apostrophe exactly there.
                            s.add_var("lonely");
                        },
                        "Name <'cost> of objective (index = 0) begins with an apostrophe: it cannot be saved to MPS "
                        "file"},
        unwritable_case{"range_that_cannot_be_rebuilt",
                        [](lp_storage& s) {
                            // The range would be 1 - 1e-20, which rounds to 1. A reader would then
                            // compute the lower border as 1 - 1 = 0 and not 1e-20, so the range is
                            // left out and reported.
                            const unsigned long long i = add_row(s, "tiny", ineq_type::less_equal, 1e-20, 1.0);
                            s.add_cell(i, 0, 1.0);
                        },
                        "Borders [1e-20, 1] of row <tiny> cannot be rebuilt from a right hand side and a range: the "
                        "range is not saved to MPS file"},
        unwritable_case{"range_beyond_doubles",
                        [](lp_storage& s) {
                            // Both borders are finite, but their distance of 2e308 overflows to
                            // infinity and cannot serve as a range.
                            const unsigned long long i = add_row(s, "wide", ineq_type::less_equal, -1e308, 1e308);
                            s.add_cell(i, 0, 1.0);
                        },
                        "Error in row (name <wide>): range value = +inf"},
        unwritable_case{"contradictory_borders",
                        [](lp_storage& s) {
                            // The lower border 5 lies above the upper border 3, so no value can
                            // satisfy the row, and the distance between them would be negative.
                            const unsigned long long i = add_row(s, "bad", ineq_type::less_equal, 5.0, 3.0);
                            s.add_cell(i, 0, 1.0);
                        },
                        "Row <bad> (index = 1) has contradictory borders [5, 3]: it cannot be saved to MPS file"}),
    [](const ::testing::TestParamInfo<unwritable_case>& case_info) { return case_info.param.name; });

TEST(mps_writer, ranged_rows_keep_both_borders_or_are_refused) {
    // Borders of many magnitudes: every ranged row that is written reads
    // back with exactly its borders; the others are reported.
    std::mt19937_64 random(20240611);
    // Values spread over many powers of ten, so that some pairs lose the smaller border to
    // rounding. An L row with borders 1e-6 and 1e11 is such a pair: doubles near 1e11 are about
    // 1.5e-5 apart, so the range rounds to 1e11 and the lower border would come back as 0.
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    const ineq_type kinds[] = {ineq_type::less_equal, ineq_type::greater_equal, ineq_type::equality};
    zb::testing::mps_env env;
    auto s = base_model();
    for (int k = 0; k < 300; ++k) {
        double a = mantissa(random) * std::pow(10.0, exponent(random));
        double b = mantissa(random) * std::pow(10.0, exponent(random));
        // Equal borders would make the row an equality, where a missing range record need not mean
        // a refusal. The swap on the next line keeps the borders from contradicting each other,
        // which is reported in another way.
        if (a == b) continue;
        if (a > b) std::swap(a, b);
        const std::string name = "q" + std::to_string(k);
        // Cycles through the three kinds, because L rebuilds the lower border from the upper one
        // while G and E do the reverse, so rounding hits them differently.
        const unsigned long long i = add_row(*s, name.c_str(), kinds[k % 3], a, b);
        s->add_cell(i, 0, 1.0);
    }
    const written w = write(env, s);
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path("out.mps")));
    int kept = 0;
    int refused = 0;
    // Starts at 1 to skip row r of the base model, which has one border only and so never has a
    // range.
    for (unsigned long long i = 1; i < s->get_row_count(); ++i) {
        const zb::lp::row_info& row = s->get_row_info(i);
        const unsigned long long k = row_of(*reader.storage, row.name.c_str());
        // Holds for refused rows too: the range is dropped, but the row itself must still be in
        // the file.
        ASSERT_NE(k, zb::c_no_index);
        // Every row tested here has two different finite borders, so a missing range record can
        // only mean that the writer refused it. It must then have logged a message with the row's
        // name; a silent omission fails.
        if (records_of(w.text, "RANGES", row.name.c_str()).empty()) {
            ++refused;
            EXPECT_TRUE(env.log().contains_part("of row <" + std::string(row.name.c_str()) + "> cannot be rebuilt"));
            continue;
        }
        ++kept;
        EXPECT_EQ(reader.storage->get_row_left_border(k), row.left_border) << row.name.c_str();
        EXPECT_EQ(reader.storage->get_row_right_border(k), row.right_border) << row.name.c_str();
        EXPECT_EQ(reader.storage->get_ineq_type(k), row.ineq_type) << row.name.c_str();
    }
    // A single refused range is enough to make the save return false, and with none refused it
    // must return true.
    EXPECT_EQ(w.result, refused == 0);
    // Guards against a writer that passes by refusing nearly everything. At most 300 rows are
    // made, so more than two thirds must be written with their range.
    EXPECT_GT(kept, 200);
}

// A storage without rows and columns is refused with a message. With a usable storage but an empty
// file name, the writer makes up a name from the log file name, which mps_env sets to "run", and
// the model name "m". It stores that name in the storage, which is how the caller learns where the
// data went.
TEST(mps_writer, empty_storage_or_file_name) {
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    parser.storage = new_storage();
    EXPECT_FALSE(parser.save_data_to_file(env.path("empty.mps")));
    EXPECT_TRUE(env.logged("LP storage for <mps> file is empty! (saving to file: <" + env.path("empty.mps") + ">)"));

    parser.storage = base_model();
    ASSERT_TRUE(parser.save_data_to_file(""));
    const std::string generated = env.path("run") + "_(m)_out.mps";
    EXPECT_EQ(parser.storage->get_file_name(), generated);
    EXPECT_FALSE(zb::testing::read_bytes(generated).empty());
}

// The model name comes from the input file and becomes part of the generated file name. Each slash
// and backslash in it turns into an underscore, while dots stay: ../../up/x\y gives .._.._up_x_y.
// Without the replacement the name would act as a path and lead out of the log folder.
TEST(mps_writer, generated_name_stays_in_the_log_folder) {
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    ASSERT_TRUE(parser.parse_file_data(
        env.file("in.mps", "NAME ../../up/x\\y\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n")));
    EXPECT_EQ(parser.storage->get_model_name(), "../../up/x\\y");
    ASSERT_TRUE(parser.save_data_to_file(""));
    const std::string generated = env.path("run") + "_(.._.._up_x_y)_out.mps";
    EXPECT_EQ(parser.storage->get_file_name(), generated);
    EXPECT_FALSE(zb::testing::read_bytes(generated).empty());
    // The model keeps its name.
    EXPECT_EQ(parser.storage->get_model_name(), "../../up/x\\y");
}

// Storages equal as models: rows, columns and the objective matched by name,
// cells as sums per (row, column).
void expect_same_model_by_names(const lp_storage& a, const lp_storage& b) {
    // The counts are compared first, because the loops below walk through the items of a and would
    // not notice extra ones in b. Indices are not compared, since rows and columns may come back
    // in another order. A failed ASSERT leaves this function only; the calling test goes on.
    EXPECT_EQ(a.get_maximization(), b.get_maximization());
    EXPECT_EQ(a.get_objective_offset(), b.get_objective_offset());
    ASSERT_EQ(a.get_row_count(), b.get_row_count());
    ASSERT_EQ(a.get_col_count(), b.get_col_count());
    for (unsigned long long i = 0; i < a.get_row_count(); ++i) {
        const zb::lp::row_info& r = a.get_row_info(i);
        const unsigned long long k = row_of(b, r.name.c_str());
        ASSERT_NE(k, zb::c_no_index) << r.name.c_str();
        EXPECT_EQ(b.get_row_left_border(k), r.left_border) << r.name.c_str();
        EXPECT_EQ(b.get_row_right_border(k), r.right_border) << r.name.c_str();
        EXPECT_EQ(b.get_ineq_type(k), r.ineq_type) << r.name.c_str();
    }
    // Summing makes two cells at the same position equal to one cell with their total. A cell with
    // an explicit zero still creates a key, so it counts as a difference if the other storage has
    // no cell there.
    std::map<std::pair<std::string, std::string>, double> cells_a;
    std::map<std::pair<std::string, std::string>, double> cells_b;
    for (const auto& c : a.get_cells()) cells_a[{a.get_row_name(c.row), a.get_var_name(c.col)}] += c.value;
    for (const auto& c : b.get_cells()) cells_b[{b.get_row_name(c.row), b.get_var_name(c.col)}] += c.value;
    EXPECT_EQ(cells_a, cells_b);
    for (unsigned long long j = 0; j < a.get_col_count(); ++j) {
        const zb::lp::column_info& c = a.get_col_info(j);
        const unsigned long long k = column_of(b, c.name.c_str());
        ASSERT_NE(k, zb::c_no_index) << c.name.c_str();
        EXPECT_EQ(b.get_var_type(k), c.var_type) << c.name.c_str();
        EXPECT_EQ(b.get_lower_var_bound(k), c.lower_var_bound) << c.name.c_str();
        EXPECT_EQ(b.get_upper_var_bound(k), c.upper_var_bound) << c.name.c_str();
        EXPECT_EQ(b.get_objective_coef(k), a.get_objective_coef(j)) << c.name.c_str();
        // The quadratic part is symmetric, so pairs with l <= j cover it together with the
        // diagonal. Every column up to j has already been found in b by the check above, so the
        // lookup of m cannot fail.
        for (unsigned long long l = 0; l <= j; ++l) {
            const unsigned long long m = column_of(b, a.get_var_name(l));
            EXPECT_EQ(b.get_objective_quad_item(k, m), a.get_objective_quad_item(j, l));
        }
    }
}

// A builder and not a finished storage, so the model is made inside the running test. The
// extension only goes into the file name.
struct round_trip_case {
    const char* name;
    const char* extension;
    std::function<std::shared_ptr<lp_storage>()> build;
};

class mps_round_trip : public ::testing::TestWithParam<round_trip_case> {};

// Goes from storage to file to a second storage and compares the two models by name, then saves
// the second one again. The two texts must be identical, which also covers what the model
// comparison leaves out, such as the model name, the order of records and the comment line.
TEST_P(mps_round_trip, storage_file_storage) {
    const round_trip_case& c = GetParam();
    zb::testing::mps_env env;
    std::shared_ptr<lp_storage> original = c.build();
    original->validate_data();
    const std::string file = std::string("trip.") + c.extension;
    const written w = write(env, original, file);
    ASSERT_TRUE(w.result);
    zb::kova::mps_parser reader;
    ASSERT_TRUE(reader.parse_file_data(env.path(file)));
    expect_same_model_by_names(*original, *reader.storage);
    // Writing the copy again gives the same text.
    EXPECT_EQ(write(env, reader.storage, "again.mps").text, w.text);
}

// Each model combines features that the tests above check alone, to show that they do not disturb
// each other in one file.
INSTANTIATE_TEST_SUITE_P(
    models, mps_round_trip,
    ::testing::Values(
        round_trip_case{"linear", "mps",
                        [] {
                            // Covers maximization, a negative offset and the row forms L, G, E and
                            // ranged. Row band with borders [-2, 2] needs right hand side 2 and
                            // range 4, and column z reaches from minus infinity to 0, so its zero
                            // upper bound must not be lost.
                            auto s = new_storage();
                            s->set_maximization(true);
                            s->set_objective_offset(-1.25);
                            add_row(*s, "cap", ineq_type::less_equal, -c_infinity, 10.0);
                            add_row(*s, "dem", ineq_type::greater_equal, 0.3, c_infinity);
                            add_row(*s, "bal", ineq_type::equality, -4.0, -4.0);
                            add_row(*s, "band", ineq_type::less_equal, -2.0, 2.0);
                            add_column(*s, "x", var_type::floating, -c_infinity, c_infinity);
                            add_column(*s, "y", var_type::floating, 1.0 / 3.0, 1e6);
                            add_column(*s, "z", var_type::floating, -c_infinity, 0.0);
                            const double a[4][3] = {{1, 2, 0}, {0.1, 0, -7}, {1, -1, 1}, {0, 3.5, 1e-7}};
                            for (unsigned long long i = 0; i < 4; ++i) {
                                for (unsigned long long j = 0; j < 3; ++j) {
                                    // Zeros are skipped so that the storage holds no explicit zero
                                    // cells, which the comparison would treat as entries of their
                                    // own.
                                    if (a[i][j] != 0) s->add_cell(i, j, a[i][j]);
                                }
                            }
                            s->add_objective_item(0, 0.7);
                            s->add_objective_item(2, -3.0);
                            return s;
                        }},
        round_trip_case{"mixed_integer", "mps",
                        [] {
                            auto s = new_storage();
                            add_row(*s, "knap", ineq_type::less_equal, -c_infinity, 12.0);
                            add_row(*s, "link", ineq_type::greater_equal, 1.0, c_infinity);
                            add_column(*s, "b1", var_type::binary, 0.0, 1.0);
                            add_column(*s, "n1", var_type::integer, 0.0, c_infinity);
                            add_column(*s, "n2", var_type::integer, -3.0, 8.0);
                            add_column(*s, "f", var_type::floating, 0.0, 2.0);
                            add_column(*s, "sc", var_type::semi, 2.0, 9.0);
                            add_column(*s, "idle", var_type::integer, 0.0, 4.0);
                            // Stops before index 5, so idle has no entry at all and must survive
                            // through its zero objective record. The coefficients 1 to 5 all
                            // differ, so a mix-up of columns would show.
                            for (unsigned long long j = 0; j < 5; ++j) s->add_cell(0, j, 1.0 + static_cast<double>(j));
                            s->add_cell(1, 0, 1.0);
                            s->add_cell(1, 3, -1.0);
                            s->add_objective_item(0, 5.0);
                            s->add_objective_item(1, 1.0);
                            return s;
                        }},
        round_trip_case{"quadratic", "qps",
                        [] {
                            auto s = new_storage();
                            add_row(*s, "sum", ineq_type::equality, 1.0, 1.0);
                            add_column(*s, "p", var_type::floating, 0.0, c_infinity);
                            add_column(*s, "q", var_type::floating, 0.0, c_infinity);
                            add_column(*s, "w", var_type::floating, 0.0, c_infinity);
                            for (unsigned long long j = 0; j < 3; ++j) s->add_cell(0, j, 1.0);
                            s->add_objective_item(0, -1.0);
                            s->init_objective_quad(3);
                            s->set_objective_quad_item(0, 0, 0.5);
                            // One off-diagonal item is set with the higher index first and the
                            // other, (1, 2), with the lower first; both must come back whichever
                            // way they are asked for. The diagonal items 0.5 and 3 are doubled to
                            // 1 and 6 in the file, so the reader has to halve them again.
                            s->set_objective_quad_item(1, 0, -0.25);
                            s->set_objective_quad_item(2, 2, 3.0);
                            s->set_objective_quad_item(1, 2, 0.1);
                            return s;
                        }}),
    [](const ::testing::TestParamInfo<round_trip_case>& case_info) { return case_info.param.name; });

}  // namespace
