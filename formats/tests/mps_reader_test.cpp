// The MPS reader on tiny files: good, malformed and edge cases, each with
// its outcome, the storage it leaves and the exact messages it logs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formats/mps_parser.h"
#include "formats/tests/mps_test_env.h"

namespace {

using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::var_type;
using zb::testing::cell_of;
using zb::testing::column_of;
using zb::testing::row_of;

// One entry of a table-driven test. The parameterized test writes the text to a file, parses it,
// and compares the return value, the log and the storage with the members here. The entries are
// written as brace lists, so the order of the members matters: a list for the wrong member may
// still compile, since logged and absent have the same type.
struct reader_case {
    // Becomes part of the gtest name, so it has to be unique among the entries and may hold only
    // letters, digits and underscores.
    const char* name;
    std::string text;
    // The expected return value of the parse. A false does not end the test: messages and storage
    // are still checked.
    bool result;
    // Messages that must be logged (exactly, or followed by the position text).
    std::vector<std::string> logged;
    // Messages that must not be logged.
    std::vector<std::string> absent;
    // May be nullptr, and the storage is then not looked at. It also runs after a refused read,
    // which lets an entry show what was stored up to or behind the bad record.
    std::function<void(const lp_storage&)> check;
};

// The column is looked up by name, and column_of gives c_no_index for a name the storage does not
// hold. A check should therefore ask only for columns its own text defines, here and in the
// helpers below.
double lower(const lp_storage& s, const char* column) { return s.get_lower_var_bound(column_of(s, column)); }
double upper(const lp_storage& s, const char* column) { return s.get_upper_var_bound(column_of(s, column)); }
// A row is held as two sides: an L row without a range has -c_infinity on the left, a G row
// c_infinity on the right, and an E row the same number on both.
double left(const lp_storage& s, const char* row) { return s.get_row_left_border(row_of(s, row)); }
double right(const lp_storage& s, const char* row) { return s.get_row_right_border(row_of(s, row)); }
// Objective coefficients are kept apart from the matrix, so cell_of and get_cell_count do not
// cover them.
double objective(const lp_storage& s, const char* column) { return s.get_objective_coef(column_of(s, column)); }

// A ROWS / COLUMNS head shared by the range cases: one row c of `kind`
// with the cell (c, x) = 1.
std::string one_row(const char* kind) {
    // The text ends inside COLUMNS, so a case can go on with column records or open the next
    // section. It has no ENDATA: the caller adds it, and a read without it fails, which the
    // closing notice test makes use of.
    return std::string("ROWS\n N obj\n ") + kind + " c\nCOLUMNS\n x obj 1 c 1\n";
}

// gtest calls this while it sets up the suite, before any test body runs, so an entry cannot rely
// on an environment or parser made in a test. The lambdas capture nothing and get the storage as
// their argument.
std::vector<reader_case> reader_cases() {
    std::vector<reader_case> cases;
    // The plain case: each row type, one or two pairs on a record, a negative lower bound and a
    // column without bounds. The logged list is empty, so the read must not log a single problem.
    cases.push_back({"basic_model",
                     "NAME          TESTLP\n"
                     "ROWS\n N  COST\n L  LIM1\n G  LIM2\n E  MYEQN\n"
                     "COLUMNS\n"
                     "    X1        COST         1.0   LIM1         1.0\n"
                     "    X1        LIM2         1.0\n"
                     "    X2        COST         2.0   LIM1         1.0\n"
                     "    X2        MYEQN       -1.0\n"
                     "    X3        COST        -1.0   MYEQN        1.0\n"
                     "RHS\n    RHS       LIM1         4.0   LIM2         1.0\n    RHS       MYEQN        7.0\n"
                     "BOUNDS\n UP BND       X1           4.0\n LO BND       X2          -1.0\n"
                     " UP BND       X2           1.0\n"
                     "ENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_model_name(), "TESTLP");
                         EXPECT_EQ(s.get_objective_name(), "COST");
                         // COST is an N row and becomes the objective, so three of the four ROWS
                         // records count.
                         ASSERT_EQ(s.get_row_count(), 3u);
                         ASSERT_EQ(s.get_col_count(), 3u);
                         // Eight values stand in COLUMNS; the three for COST go to the objective,
                         // which leaves five matrix cells.
                         EXPECT_EQ(s.get_cell_count(), 5u);
                         // Rows keep the order of the file, so index 0 is LIM1.
                         EXPECT_EQ(s.get_ineq_type(0), ineq_type::less_equal);
                         EXPECT_EQ(left(s, "LIM1"), -c_infinity);
                         EXPECT_EQ(right(s, "LIM1"), 4.0);
                         EXPECT_EQ(left(s, "LIM2"), 1.0);
                         EXPECT_EQ(right(s, "LIM2"), c_infinity);
                         // An E row takes its right-hand side on both sides.
                         EXPECT_EQ(left(s, "MYEQN"), 7.0);
                         EXPECT_EQ(right(s, "MYEQN"), 7.0);
                         EXPECT_EQ(objective(s, "X1"), 1.0);
                         EXPECT_EQ(objective(s, "X2"), 2.0);
                         EXPECT_EQ(objective(s, "X3"), -1.0);
                         EXPECT_EQ(cell_of(s, "MYEQN", "X2"), -1.0);
                         EXPECT_EQ(upper(s, "X1"), 4.0);
                         // The LO record replaces the default lower bound of 0.
                         EXPECT_EQ(lower(s, "X2"), -1.0);
                         EXPECT_EQ(upper(s, "X2"), 1.0);
                         // X3 has no BOUNDS record, so its upper bound stays infinite.
                         EXPECT_EQ(upper(s, "X3"), c_infinity);
                         EXPECT_FALSE(s.get_maximization());
                     }});
    // The name runs to the last character that is not blank: "my model  " loses its two trailing
    // blanks but keeps the one inside.
    cases.push_back({"name_line_keeps_inner_blanks",
                     "NAME   my model  \nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_model_name(), "my model"); }});
    // Without a name the model is called after the file, less the extension. The test writes its
    // text to case.mps, hence "case".
    cases.push_back({"name_line_without_value_keeps_file_name",
                     "NAME\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_model_name(), "case"); }});
    // Tags are accepted in lower case, and row types also as two-letter words in mixed case: "le"
    // reads as L and "gE" as G. The single RHS record carries two pairs, one for each row.
    cases.push_back({"lower_case_keywords_and_row_type_words",
                     "name m\nrows\n n obj\n le c\n gE d\ncolumns\n x obj 1 c 1\n x d 1\nrhs\n r c 5 d 2\nendata\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(right(s, "c"), 5.0);
                         EXPECT_EQ(s.get_ineq_type(row_of(s, "d")), ineq_type::greater_equal);
                         EXPECT_EQ(left(s, "d"), 2.0);
                     }});
    // A section the reader does not know may change the model: refused with
    // its line, its records not read as those of the section before it.
    cases.push_back({"unknown_section_is_refused",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nINDICATORS\n IF c x 1\nENDATA\n",
                     false,
                     {"Unknown section <INDICATORS> in MPS file: its records cannot be read, so the file is refused."},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }});
    // Behind ENDATA the model is complete: another program's text is passed over.
    cases.push_back({"unknown_tag_after_the_end_is_passed_over",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\nIMPORTANCES\nG13 2\n",
                     true,
                     {"MPS file <case.mps>: text follows ENDATA: the model ends at ENDATA, and the rest of the file is "
                      "not read (line 7)"},
                     {"Unknown tag <IMPORTANCES> in MPS file."},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }});
    // An empty line, blanks, a tab and a lone CRLF: none of them counts as text behind ENDATA. The
    // empty logged list makes the notice about such text a failure.
    cases.push_back({"blank_lines_after_the_end_say_nothing",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n\n   \n\t\n\r\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }});
    // The word may stand on the line of the tag itself; it is then read there and not looked for
    // on the next line.
    cases.push_back({"sense_on_the_tag_line", "OBJSENSE MAX\n" + one_row("L") + "ENDATA\n", true, {}, {},
                     [](const lp_storage& s) { EXPECT_TRUE(s.get_maximization()); }});
    // The other layout: the word has a record line of its own, here in the long form and in lower
    // case.
    cases.push_back({"sense_on_the_next_line", "OBJSENSE\n    maximize\n" + one_row("L") + "ENDATA\n", true, {}, {},
                     [](const lp_storage& s) { EXPECT_TRUE(s.get_maximization()); }});
    // Blanks behind the tag make the reader look for a word on that line and report that it found
    // none, at position 11: eight letters and three blanks. The next line is already the ROWS tag,
    // so no sense is given, the default of minimizing stays and the read succeeds.
    cases.push_back({"sense_tag_followed_by_blanks", "OBJSENSE   \n" + one_row("L") + "ENDATA\n", true,
                     {"First word not found! \t__ Info: {Line number <1>; pos in line <11>; file global pos <11>; "
                      "line data \"OBJSENSE   \"; err desc <> }"},
                     {},
                     [](const lp_storage& s) { EXPECT_FALSE(s.get_maximization()); }});
    // Read as either sense, the answer would be that of another model.
    cases.push_back({"unknown_sense_word",
                     "OBJSENSE\n    BEST\n" + one_row("L") + "ENDATA\n",
                     false,
                     {"Unknown OBJSENSE word <BEST> in MPS file (the words are MIN, MINIMIZE, MINIMISE, MINIMUM, MAX, "
                      "MAXIMIZE, MAXIMISE, MAXIMUM), so the file is refused."},
                     {},
                     [](const lp_storage& s) { EXPECT_FALSE(s.get_maximization()); }});
    // The first N row is the objective, and the second is ignored with its values. Three values
    // are read (1, 5 and 1), but only one matrix cell and one objective entry are kept, hence the
    // difference of 1. The RHS record is split the same way: the 3 for the ignored row is dropped,
    // the 2 for c is applied.
    cases.push_back({"second_objective_row_is_ignored",
                     "ROWS\n N obj\n N other\n L c\nCOLUMNS\n x obj 1 other 5\n x c 1\nRHS\n rhs other 3 c 2\nENDATA\n",
                     true,
                     {"Objective function already has name in MPS file. First name <obj>; second name <other>.",
                      "RHS <3.000000> of ignored row <other> was not added. Invalid value in MPS file!",
                      "MPS format parsing warning: wrong number of non-zero cells: read cells from lines(3) != common "
                      "cell count{ all(2) = mat(1) + objs(1) } _ Difference = 1."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_row_count(), 1u);
                         EXPECT_EQ(s.get_cell_count(), 1u);
                         EXPECT_EQ(objective(s, "x"), 1.0);
                         EXPECT_EQ(right(s, "c"), 2.0);
                     }});
    // OBJNAME names the objective before ROWS is read, so the earlier N row is the ignored one,
    // and its 5 makes the difference of 1 in the cell count. The complaint about a second
    // objective name must stay away, since the choice was made on purpose.
    cases.push_back({"objective_name_picks_a_later_objective_row",
                     "OBJNAME\n    cost\nROWS\n N other\n N cost\n L c\nCOLUMNS\n x other 5 cost 2\n x c 1\nENDATA\n",
                     true,
                     {"MPS format parsing warning: wrong number of non-zero cells: read cells from lines(3) != common "
                      "cell count{ all(2) = mat(1) + objs(1) } _ Difference = 1."},
                     {"Objective function already has name in MPS file. First name <cost>; second name <other>."},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_objective_name(), "cost");
                         EXPECT_EQ(objective(s, "x"), 2.0);
                     }});
    // The right-hand side of the objective row counts with its sign turned: 5 gives the offset -5.
    // A second record replaces the first and is not added to it, so the result is -7 and not -12.
    cases.push_back({"objective_rhs_gives_the_offset", one_row("L") + "RHS\n rhs obj 5\n rhs obj 7\nENDATA\n", true,
                     {"MPS file has more than one <RHS> record for the objective row <obj>. Constant <-5> is "
                      "replaced by <-7>."},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_objective_offset(), -7.0); }});
    // On an E row the sign of the range picks the side that moves. A positive 4 raises the right
    // side: [3, 3 + 4] = [3, 7].
    cases.push_back({"equality_range_positive", one_row("E") + "RHS\n rhs c 3\nRANGES\n rng c 4\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), 3.0);
                         EXPECT_EQ(right(s, "c"), 7.0);
                     }});
    // A negative range on an E row lowers the left side: [3 - 4, 3] = [-1, 3].
    cases.push_back({"equality_range_negative", one_row("E") + "RHS\n rhs c 3\nRANGES\n rng c -4\nENDATA\n", true, {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), -1.0);
                         EXPECT_EQ(right(s, "c"), 3.0);
                     }});
    // On an L row the right side stays and the left one is set the size of the range below it: 3 -
    // |-4| = -1. Taken with its sign, the range would give 3 + 4 = 7 on the left, above the right
    // side.
    cases.push_back({"less_equal_range_uses_magnitude", one_row("L") + "RHS\n rhs c 3\nRANGES\n rng c -4\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), -1.0);
                         EXPECT_EQ(right(s, "c"), 3.0);
                     }});
    // On a G row the left side stays and the range opens upwards: [3, 3 + 4] = [3, 7].
    cases.push_back({"greater_equal_range", one_row("G") + "RHS\n rhs c 3\nRANGES\n rng c 4\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), 3.0);
                         EXPECT_EQ(right(s, "c"), 7.0);
                     }});
    // The range is read while the row has no right-hand side yet, so it must be kept and applied
    // again once the 3 arrives: [3, 7]. If the later RHS simply set both sides, as for a plain E
    // row, the range would be lost.
    cases.push_back({"ranges_before_rhs_are_restored", one_row("E") + "RANGES\n rng c 4\nRHS\n rhs c 3\nENDATA\n",
                     true,
                     {"Section <RHS> is placed after section <RANGES> in MPS file, but it must be before it. Applied "
                      "ranges are restored."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), 3.0);
                         EXPECT_EQ(right(s, "c"), 7.0);
                     }});
    // The two sections treat repeats in opposite ways: the last RHS wins, 3 over 2, while the
    // first range wins, 2 over 3. Together that gives [3 - 2, 3] = [1, 3], a result no other
    // pairing of these values gives.
    cases.push_back({"second_range_and_second_rhs",
                     one_row("L") + "RHS\n rhs c 2\n rhs c 3\nRANGES\n rng c 2\n rng c 3\nENDATA\n", true,
                     {"Row <c> (index = 0) has more than one RHS record in MPS file. Value <2> is replaced by <3>.",
                      "Row <c> (index = 0) has a duplicated RANGES record in MPS file. First value <2> is used, value "
                      "<3> is skipped."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c"), 1.0);
                         EXPECT_EQ(right(s, "c"), 3.0);
                     }});
    // The set of the first record, A, is the one in force. B and C are passed over, also where B
    // comes back behind C, so c2 to c5 keep a right side of 0. The listed message is the one for
    // C; a case need not list all that is logged.
    cases.push_back({"only_the_first_rhs_set_is_used",
                     "ROWS\n N obj\n L c1\n L c2\n L c3\n L c4\n L c5\nCOLUMNS\n x obj 1 c1 1\n"
                     "RHS\n A c1 1\n B c2 2\n B c3 3\n C c4 4\n B c5 5\nENDATA\n",
                     true,
                     {"MPS file has more than one <RHS> vector. Only the first vector <A> is used, vector <C> is "
                      "skipped."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(right(s, "c1"), 1.0);
                         for (const char* r : {"c2", "c3", "c4", "c5"}) EXPECT_EQ(right(s, r), 0.0) << r;
                     }});
    // The row names are numbers, so a record such as "65 23.26 66 5.25" must be read as two pairs.
    // Taken with a set name in front, it would give set 65 and a row called 23.26. The last record
    // has a single pair, and its "10." has no digit behind the point.
    cases.push_back({"rhs_lines_without_set_name",
                     "ROWS\n E 1\n E 2\n N 3\n E 65\n E 66\nCOLUMNS\n x 1 1 3 2\n"
                     "RHS\n              65               23.26   66                5.25\n"
                     "              1                  10.\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "65"), 23.26);
                         EXPECT_EQ(left(s, "66"), 5.25);
                         EXPECT_EQ(left(s, "1"), 10.0);
                         EXPECT_EQ(right(s, "1"), 10.0);
                     }});
    // The same for BOUNDS: in "UP x 14." the x is the column, not a set name. FR takes no value,
    // and the 0 behind the MI record is accepted without effect, as the lower bound of z becomes
    // -inf.
    cases.push_back({"bounds_lines_without_set_name",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1\n z c 1\nBOUNDS\n UP x 14.\n FR y\n"
                     " MI z 0\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(upper(s, "x"), 14.0);
                         EXPECT_EQ(lower(s, "y"), -c_infinity);
                         EXPECT_EQ(upper(s, "y"), c_infinity);
                         EXPECT_EQ(lower(s, "z"), -c_infinity);
                     }});
    // A value that is no number is an error: the reading goes on behind it
    // (for its messages), but the read fails.
    cases.push_back({"bad_rhs_value_goes_on_behind_it",
                     "ROWS\n N obj\n L c1\n L c2\nCOLUMNS\n x obj 1 c1 1\nRHS\n rhs c1 abc c2 5\nENDATA\n",
                     false,
                     {"MPS format parsing error: incorrect double value (abc) in <RHS>."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(right(s, "c1"), 0.0);
                         EXPECT_EQ(right(s, "c2"), 5.0);
                     }});
    // The bad word is no row name: the second pair starts behind it.
    cases.push_back({"bad_range_value_goes_on_behind_it",
                     "ROWS\n N obj\n L c1\n L c2\nCOLUMNS\n x obj 1 c1 1 c2 1\nRHS\n rhs c1 5 c2 5\n"
                     "RANGES\n rng c1 abc c2 2\nENDATA\n",
                     false,
                     {"MPS format parsing error: incorrect double value (abc) in <RANGES>."},
                     {"Equation name <abc> (row) for RANGES is invalid in MPS file!"},
                     [](const lp_storage& s) {
                         EXPECT_EQ(left(s, "c1"), -c_infinity);
                         EXPECT_EQ(left(s, "c2"), 3.0);
                     }});
    // A range has no meaning for an objective, and leaving it out does not change the model, so
    // this warns and the read succeeds. A range for an undefined row, in contrast, fails the read.
    cases.push_back({"range_on_the_objective_is_passed_over",
                     one_row("L") + "RANGES\n rng obj 4\nENDATA\n",
                     true,
                     {"Range <4.000000> of the objective row <obj> was not added in MPS file!"},
                     {},
                     nullptr});
    // A value meant for a row that ROWS has not defined would be lost.
    cases.push_back({"rhs_and_range_of_an_undefined_row_are_refused",
                     one_row("L") + "RHS\n rhs c 1 d 2\nRANGES\n rng e 4\nENDATA\n",
                     false,
                     {"Row <d> of a <RHS> record is not defined (in <ROWS> before it) in MPS file!",
                      "Row <e> of a <RANGES> record is not defined (in <ROWS> before it) in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_info(0).right_border, 1.0); }});
    // The markers decide the type and BOUNDS the box. x is integer without a bound record and gets
    // [0, 1]; y is integer too, but its record sets 10; z stands behind INTEND and is continuous
    // with an infinite upper bound.
    cases.push_back({"integer_column_between_markers_gets_binary_box",
                     "ROWS\n N obj\n L c\nCOLUMNS\n M1 'MARKER' 'INTORG'\n x obj 1 c 1\n y c 1\n"
                     " M2 'MARKER' 'INTEND'\n z c 1\nBOUNDS\n UP bnd y 10\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         // The type stays integer although the box is [0, 1]; var_type::binary is
                         // what a BV record gives.
                         EXPECT_EQ(s.get_var_type(column_of(s, "x")), var_type::integer);
                         EXPECT_EQ(upper(s, "x"), 1.0);
                         EXPECT_EQ(s.get_var_type(column_of(s, "y")), var_type::integer);
                         EXPECT_EQ(upper(s, "y"), 10.0);
                         EXPECT_EQ(s.get_var_type(column_of(s, "z")), var_type::floating);
                         EXPECT_EQ(upper(s, "z"), c_infinity);
                     }});
    // x has one record before INTORG and one inside the pair. The integer reading wins over the
    // continuous one, whichever came first, and a message tells of it.
    cases.push_back({"column_in_and_out_of_markers",
                     "ROWS\n N obj\n L c\n L d\nCOLUMNS\n x c 1\n MARKER 'MARKER' 'INTORG'\n x d 1\n"
                     " MARKER 'MARKER' 'INTEND'\nENDATA\n",
                     true,
                     {"Column <x> of MPS file has records outside and inside the <MARKER> pair: column is integer."},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_var_type(0), var_type::integer); }});
    // With the default lower bound of 0, an upper bound of -5 would leave an empty box, so x gets
    // -inf below. y has an explicit lower bound, which is kept: its box [2, -5] is reported as
    // empty, yet the read succeeds. The LO record of y stands before its UP record.
    cases.push_back({"negative_upper_bound_frees_the_lower_one",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1\nBOUNDS\n UP bnd x -5\n LO bnd y 2\n"
                     " UP bnd y -5\nENDATA\n",
                     true,
                     {"Negative upper bound <-5> of variable <x> has no lower bound in MPS file: lower bound is set "
                      "to -inf.",
                      "MPS format: variable <y> has an empty box [2, -5]"},
                     {"Negative upper bound <-5> of variable <y> has no lower bound in MPS file: lower bound is set "
                      "to -inf."},
                     [](const lp_storage& s) {
                         EXPECT_EQ(lower(s, "x"), -c_infinity);
                         EXPECT_EQ(upper(s, "x"), -5.0);
                         EXPECT_EQ(lower(s, "y"), 2.0);
                     }});
    // The limit is 1e20 in size and counts as infinite itself, on both sides: 1e20 and 1e25 become
    // +inf, -1e20 becomes -inf, while 9.9e19 stays a finite bound.
    cases.push_back({"large_bounds_become_infinite",
                     "ROWS\n N obj\n L c\nCOLUMNS\n a obj 1 c 1\n b c 1\n d c 1\n e c 1\nBOUNDS\n UP bnd a 1e25\n"
                     " UP bnd b 1e20\n LO bnd d -1e20\n UP bnd e 9.9e19\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(upper(s, "a"), c_infinity);
                         EXPECT_EQ(upper(s, "b"), c_infinity);
                         EXPECT_EQ(lower(s, "d"), -c_infinity);
                         EXPECT_EQ(upper(s, "e"), 9.9e19);
                     }});
    // BV sets type and box in one record and needs no value and no markers.
    cases.push_back({"bv_makes_a_binary_column",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nBOUNDS\n BV bnd x\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_var_type(0), var_type::binary);
                         EXPECT_EQ(lower(s, "x"), 0.0);
                         EXPECT_EQ(upper(s, "x"), 1.0);
                     }});
    // Four records give five messages, as the unknown type XX is reported twice: once for the type
    // and once for the bound that was not added. The reading goes on behind each bad record, so
    // one pass names all of them. None may touch x, whose upper bound stays infinite.
    cases.push_back({"bound_records_that_are_refused",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nBOUNDS\n XX bnd x 1\n UP bnd x\n UP bnd zz 1\n"
                     " UP bnd\nENDATA\n",
                     false,
                     {"Unknown bound type <XX> for variable <x> in MPS file!",
                      "Unable to add bound <x> with value = <1.000> in MPS file!",
                      "Bound type <UP> for variable <x> requires a value in MPS file!",
                      "Column <zz> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in MPS file!",
                      "Variable name <> (column) for BOUNDS is empty or invalid in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(upper(s, "x"), c_infinity); }});
    // A diagonal 4 is stored as 2, an off-diagonal 3 as 3: the objective takes half of the full
    // matrix, where x y and y x are two equal entries. The mirrored "y x 3" must not be added to
    // the first, which would give 6. The zero for y y merely logs a message; it is the undefined
    // zz that fails the read.
    cases.push_back({"quadratic_objective_entries",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1\nQUADOBJ\n x x 4\n x y 3\nQMATRIX\n y x 3\n"
                     " y y 0\n x zz 1\nENDATA\n",
                     false,
                     {"Unable to add variable <y> or <y> with value = <0.000> in MPS file!",
                      "Column <zz> of a <QMATRIX> record is not defined (in <COLUMNS> before it) in MPS file!"},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_objective_quad_item(0, 0), 2.0);
                         EXPECT_EQ(s.get_objective_quad_item(0, 1), 3.0);
                         // The entries are x x and x y; the mirrored record, the zero and the
                         // undefined column add none.
                         EXPECT_EQ(s.get_objective_quad_count(), 2u);
                     }});
    // An explicit zero makes y a column of the model but stores no cell. Unlike the tiny value in
    // the next case it must not be reported as a value that could not be added.
    cases.push_back({"zero_value_declares_the_column_only",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 0\nENDATA\n", true, {},
                     {"Unable to add variable  (c, y) = <0.000> in MPS file!"},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_col_count(), 2u);
                         EXPECT_EQ(s.get_cell_count(), 1u);
                     }});
    // 1e-17 is not zero, but too small to be stored, and the loss is reported. The message prints
    // it with three decimals, hence 0.000. The read still succeeds.
    cases.push_back({"tiny_value_is_dropped_with_a_warning",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1e-17\nENDATA\n", true,
                     {"Unable to add variable  (c, y) = <0.000> in MPS file!"}, {}, nullptr});
    // The bad row stands in the second pair of its record, which the second message says. The 1
    // has nowhere to go, so the read fails instead of dropping a coefficient.
    cases.push_back({"value_for_an_unknown_row",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 zz 1\n x c 1\nENDATA\n", false,
                     {"There is no row (equation) with this name <zz> in MPS file!",
                      "Unable to add second var(zz, x) = <1.000> in MPS file!"},
                     {}, nullptr});
    // The third record goes back to x after y. It must find the column at index 0 again and not
    // open a third one; the message warns of the split, but the value is kept.
    cases.push_back({"split_column_keeps_its_values",
                     "ROWS\n N obj\n L c1\n L c2\nCOLUMNS\n x obj 1 c1 1\n y c1 1\n x c2 1\nENDATA\n", true,
                     {"Column <x> (index = 0) of MPS file is repeated: records of one column must not be split by "
                      "other columns."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_col_count(), 2u);
                         EXPECT_EQ(cell_of(s, "c2", "x"), 1.0);
                     }});
    // The two pairs of a record are handled one after the other: c1 has its cell before "abc" is
    // met. The count of 1 is that cell, since the value for obj is no matrix entry.
    cases.push_back({"bad_second_value_keeps_the_first_cell",
                     "ROWS\n N obj\n L c1\n L c2\nCOLUMNS\n x obj 1\n x c1 1 c2 abc\nENDATA\n",
                     false,
                     {"MPS format parsing error: incorrect double value (abc) in <COLUMNS>."},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_cell_count(), 1u); }});
    // A column name alone gives no column: y is reported and left out, and the read succeeds. To
    // declare a column without cells, a file needs a record with an explicit zero, as shown above.
    cases.push_back({"columns_line_without_row",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y\nENDATA\n", true,
                     {"Equation name <> (row) for new variable <y> is empty in MPS file!"}, {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_col_count(), 1u); }});
    cases.push_back({"data_line_after_endata_ends_the_reading",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n y c 1\n",
                     true,
                     {"MPS file <case.mps>: text follows ENDATA: the model ends at ENDATA, and the rest of the file is "
                      "not read (line 7)"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_col_count(), 1u); }});
    // A model without constraints gets one row with one cell, so the storage is never left without
    // a row. Code that counts rows or cells of such a model sees this extra row.
    cases.push_back({"objective_only_gets_a_placeholder_row",
                     "ROWS\n N obj\nCOLUMNS\n x obj 1\n y obj 2\nENDATA\n", true, {}, {},
                     [](const lp_storage& s) {
                         // An assertion, because the next check reads row 0.
                         ASSERT_EQ(s.get_row_count(), 1u);
                         EXPECT_STREQ(s.get_row_name(0), "dummy_row");
                         EXPECT_EQ(s.get_cell_count(), 1u);
                     }});
    // A row without entries is a row of the model: its sides alone decide
    // whether it holds.
    cases.push_back({"rows_without_any_cell_are_read",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(right(s, "c"), 0.0);
                         EXPECT_EQ(s.get_col_count(), 1u);
                     }});
    // Ignored N rows constrain nothing: one name given to two of them only
    // warns (rows of one name otherwise fail the read, see below).
    cases.push_back({"duplicate_ignored_rows",
                     "ROWS\n N obj\n L c\n N other\n N other\nCOLUMNS\n x obj 1 c 1 other 2\nENDATA\n",
                     true,
                     {"Equation (row) name <other> is duplicated in set of <ignored row names> in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }});
    // A ROWS record without a name is reported and skipped. The nameless N does not take the place
    // of the objective, so the N row behind it is still used as such.
    cases.push_back({"row_lines_without_names",
                     "ROWS\n N\n N obj\n L\n L c\nCOLUMNS\n x obj 1 c 1\nENDATA\n", true,
                     {"Objective function name <> is empty in MPS file!",
                      "Equation name <> is wrong or empty in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_row_count(), 1u); }});
    // A star opens a comment at the start of a line and behind blanks, and two slashes do so as
    // well. A single slash does not: "/y" is an ordinary column name, and its record must not be
    // lost.
    cases.push_back({"comments_and_slashes",
                     "* comment\nROWS\n   * indented comment\n N obj\n// slashes\n L c\nCOLUMNS\n x obj 1 c 1\n"
                     " /y c 2\nENDATA\n",
                     true, {}, {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_row_count(), 1u);
                         EXPECT_EQ(cell_of(s, "c", "/y"), 2.0);
                     }});
    // The carriage return must not become part of the last word of a line, be it a name such as c
    // or a number such as 3. Tabs separate words just as blanks do.
    cases.push_back({"crlf_line_ends_and_tabs",
                     "ROWS\r\n N\tobj\r\n L\tc\r\nCOLUMNS\r\n\tx\tobj\t1\tc\t2\r\nRHS\r\n\trhs\tc\t3\r\nENDATA\r\n", true, {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(cell_of(s, "c", "x"), 2.0);
                         EXPECT_EQ(right(s, "c"), 3.0);
                     }});
    // Both names have 251 characters and differ in the last one. Cut to 250 they are equal, so the
    // two records fall on one column, and the second gives a value for a cell that already has
    // one.
    cases.push_back({"long_names_are_cut_to_250",
                     "ROWS\n N obj\n L c\nCOLUMNS\n " + std::string(250, 'a') + "x obj 1 c 1\n " +
                         std::string(250, 'a') + "y c 2\nENDATA\n",
                     true,
                     {"Cell {row <c>; column <" + std::string(250, 'a') +
                      ">} is given a second value <2> in MPS file: the first value is kept."},
                     {},
                     [](const lp_storage& s) {
                         ASSERT_EQ(s.get_col_count(), 1u);
                         EXPECT_EQ(s.get_col_info(0).name.size(), 250u);
                         // One name: the second value of its cell in row c is dropped.
                         EXPECT_EQ(s.get_cell_count(), 1u);
                     }});
    // A column whose records resume after another column's: its cells are
    // kept once, however far apart their records stand.
    cases.push_back({"resumed_column_keeps_one_value_per_cell",
                     "ROWS\n N obj\n L c\n L d\nCOLUMNS\n x c 1\n y c 3\n x c 2 d 4\nENDATA\n",
                     true,
                     {"Column <x> (index = 0) of MPS file is repeated: records of one column must not be split by "
                      "other columns.",
                      "Cell {row <c>; column <x>} is given a second value <2> in MPS file: the first value is kept."},
                     {},
                     [](const lp_storage& s) {
                         // c and d for x, and c for y. The repeated c record of x adds no fourth
                         // cell.
                         EXPECT_EQ(s.get_cell_count(), 3u);
                         EXPECT_EQ(cell_of(s, "c", "x"), 1.0);
                         EXPECT_EQ(cell_of(s, "d", "x"), 4.0);
                         EXPECT_EQ(cell_of(s, "c", "y"), 3.0);
                     }});
    // This name is the reader's own mark for a column without a name. A file that uses it is
    // refused with the message for empty names, as the two can't be told apart.
    cases.push_back({"column_named_like_a_missing_name_fails",
                     "ROWS\n N obj\n L c\nCOLUMNS\n invalid_column_name obj 1 c 1\nENDATA\n", false,
                     {"MPS format: invalid column infos (column names are empty)"}, {}, nullptr});
    // The sets restrict the model: solved without them, the answer would be
    // that of another model.
    cases.push_back({"sos_section_is_refused",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nSOS\n S1 SOS\n x 1\nENDATA\n",
                     false,
                     {"MPS section <SOS> is not supported: the special ordered sets would be left out of the model, "
                      "so the file is refused."},
                     {},
                     nullptr});
    // QSECTION of the objective is read as QUADOBJ and QMATRIX are: the full
    // matrix or one triangle give the same storage.
    cases.push_back({"quadratic_section_of_the_objective",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y c 1\nQSECTION obj\n x x 4\n x y 3\n y x 3\n"
                     " y y 2\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(s.get_objective_quad_item(0, 0), 2.0);
                         EXPECT_EQ(s.get_objective_quad_item(0, 1), 3.0);
                         EXPECT_EQ(s.get_objective_quad_item(1, 1), 1.0);
                         EXPECT_EQ(s.get_objective_quad_count(), 3u);
                     }});
    // The section is refused because of the row it names. The count of 0 shows that its record did
    // not slip into the objective either, the only place where quadratic entries are stored.
    cases.push_back(
        {"quadratic_section_of_a_constraint_row_is_refused",
         one_row("L") + "QSECTION c\n x x 4\nENDATA\n",
         false,
         {"Section <QSECTION> of MPS file gives row <c> a quadratic part: quadratic constraint rows are not "
          "supported, so the file is refused."},
         {},
         [](const lp_storage& s) { EXPECT_EQ(s.get_objective_quad_count(), 0u); }});
    // An unknown row gets a message of its own, so that a misspelt name is not reported as a
    // quadratic constraint.
    cases.push_back({"quadratic_section_of_an_undefined_row_is_refused",
                     one_row("L") + "QSECTION d\n x x 4\nENDATA\n",
                     false,
                     {"Section <QSECTION> of MPS file names the row <d>, which is not defined."},
                     {},
                     nullptr});
    // A quadratic coefficient of a column that COLUMNS did not define would
    // be dropped: refused with its line, in each section that holds them.
    cases.push_back({"quadratic_entry_of_an_undefined_second_column_is_refused",
                     one_row("L") + "QUADOBJ\n x x 2\n x z 1\nENDATA\n",
                     false,
                     {"Column <z> of a <QUADOBJ> record is not defined (in <COLUMNS> before it) in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_objective_quad_count(), 1u); }});
    // The same check for the first name of the record. The good record behind the bad one does not
    // rescue the read.
    cases.push_back({"quadratic_entry_of_an_undefined_first_column_is_refused",
                     one_row("L") + "QMATRIX\n z x 1\n x x 2\nENDATA\n",
                     false,
                     {"Column <z> of a <QMATRIX> record is not defined (in <COLUMNS> before it) in MPS file!"},
                     {},
                     nullptr});
    // The message names the section the record stands in, although all three sections fill the
    // same objective matrix.
    cases.push_back({"quadratic_entry_of_an_undefined_column_in_the_objective_section_is_refused",
                     one_row("L") + "QSECTION obj\n z z 2\nENDATA\n",
                     false,
                     {"Column <z> of a <QSECTION> record is not defined (in <COLUMNS> before it) in MPS file!"},
                     {},
                     nullptr});
    // Every spelling of infinity in the sides, ranges and bounds.
    cases.push_back({"infinity_in_sides_ranges_and_bounds",
                     "ROWS\n N obj\n L c\n G d\n E e\nCOLUMNS\n x obj 1 c 1\n x d 1 e 1\nRHS\n rhs c INF d -inf\n"
                     " rhs e 2\nRANGES\n rng e +Infinity\nBOUNDS\n LO bnd x -Inf\n UP bnd x infinity\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         // An infinite right side leaves an L row without a limit, and -inf does
                         // the same for the G row below.
                         EXPECT_EQ(right(s, "c"), c_infinity);
                         EXPECT_EQ(left(s, "d"), -c_infinity);
                         EXPECT_EQ(left(s, "e"), 2.0);
                         // An infinite range follows the rule for positive ranges on an E row: [2,
                         // 2 + inf], so the left side stays at 2.
                         EXPECT_EQ(right(s, "e"), c_infinity);
                         EXPECT_EQ(lower(s, "x"), -c_infinity);
                         EXPECT_EQ(upper(s, "x"), c_infinity);
                     }});
    // Bounds before COLUMNS name columns not yet defined: dropped, the model
    // would differ, so each is refused with its line.
    cases.push_back({"bounds_before_the_columns_are_refused",
                     "ROWS\n N obj\n L c\nBOUNDS\n BV bnd x\n UP bnd z 10\nCOLUMNS\n x obj -1 c 1\n z obj -1 c 1\n"
                     "RHS\n rhs c 4.5\nENDATA\n",
                     false,
                     {"Column <x> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in MPS file!",
                      "Column <z> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in MPS file!"},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(s.get_var_type(column_of(s, "x")), var_type::floating); }});
    // A cell given twice keeps its first value, as the peers' readers do,
    // with a warning; a cell of the same row in another column is no repeat.
    cases.push_back({"a_cell_given_twice_keeps_its_first_value",
                     "ROWS\n N obj\n L c\n L d\nCOLUMNS\n x obj 1 c 1\n x c 2 obj 3\n y c 5 d 1\nRHS\n rhs c 4\n"
                     "ENDATA\n",
                     true,
                     {"Cell {row <c>; column <x>} is given a second value <2> in MPS file: the first value is kept.",
                      "Cell {row <obj>; column <x>} is given a second value <3> in MPS file: the first value <1> is "
                      "kept."},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(cell_of(s, "c", "x"), 1.0);
                         EXPECT_EQ(objective(s, "x"), 1.0);
                         EXPECT_EQ(cell_of(s, "c", "y"), 5.0);
                         EXPECT_EQ(s.get_cell_count(), 3u);
                     }});
    // Fixed-column MPS places fields by column, so a name may hold blanks.
    cases.push_back({"fixed_columns_with_blanks_in_names",
                     "NAME          fixed\n"
                     "ROWS\n N  obj\n L  cap one\n G  low\n"
                     "COLUMNS\n"
                     "    x         obj       -1             cap one   1\n"
                     "    y one     obj       -1             cap one   1\n"
                     "    y one     low       1\n"
                     "RHS\n    RHS       cap one   4              low       0.5\n"
                     "RANGES\n    RNG       cap one   2\n"
                     "BOUNDS\n UP BND       x         3\n FR BND       y one\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         ASSERT_EQ(s.get_row_count(), 2u);
                         // Read word by word, this would be a row "cap" followed by a stray word.
                         EXPECT_STREQ(s.get_row_name(0), "cap one");
                         EXPECT_STREQ(s.get_var_name(1), "y one");
                         EXPECT_EQ(cell_of(s, "cap one", "y one"), 1.0);
                         // The L row has the right side 4 and the range 2, so its left side is 4 -
                         // 2 = 2.
                         EXPECT_EQ(left(s, "cap one"), 2.0);
                         EXPECT_EQ(right(s, "cap one"), 4.0);
                         EXPECT_EQ(left(s, "low"), 0.5);
                         EXPECT_EQ(upper(s, "x"), 3.0);
                         // The FR record is matched by the full name "y one", and it frees the
                         // lower bound too.
                         EXPECT_EQ(lower(s, "y one"), -c_infinity);
                     }});
    // The first blank in a name may come late (a set name of BOUNDS): the
    // records before it read alike either way.
    cases.push_back({"fixed_columns_with_a_blank_only_in_a_late_set_name",
                     "NAME          fixed\n"
                     "ROWS\n N  obj\n L  cap\n"
                     "COLUMNS\n"
                     "    x         obj       -1             cap       1\n"
                     "RHS\n    RHS       cap       4\n"
                     "BOUNDS\n UP BND 1     x         3\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) {
                         EXPECT_EQ(right(s, "cap"), 4.0);
                         // The set name is "BND 1". Read word by word, the "1" would be taken for
                         // the column and the x for its value.
                         EXPECT_EQ(upper(s, "x"), 3.0);
                         EXPECT_EQ(cell_of(s, "cap", "x"), 1.0);
                     }});
    // A free-form file whose words happen to fall on the fixed columns, but
    // whose value field is empty, is read word by word.
    cases.push_back({"free_form_bound_is_not_read_by_column",
                     "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nBOUNDS\n UP BND x 4\nENDATA\n",
                     true,
                     {},
                     {},
                     [](const lp_storage& s) { EXPECT_EQ(upper(s, "x"), 4.0); }});
    return cases;
}

// Holds no state: each case makes its own environment and parser in the test body, so no log entry
// or model passes from one case to the next.
class mps_reader_cases : public ::testing::TestWithParam<reader_case> {};

// The order of the checks is outcome, messages, storage. Expectations are used up to the storage,
// so a wrong return value still shows which messages came, which is often what explains it.
TEST_P(mps_reader_cases, outcome_storage_and_messages) {
    const reader_case& c = GetParam();
    // Declared before the parser and therefore destroyed after it, so the log and the settings
    // outlive the parser that works with them.
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    // The fixed name matters: the model name "case" and the messages that quote the file depend on
    // it.
    const std::string file = env.file("case.mps", c.text);
    const bool result = parser.parse_file_data(file);
    EXPECT_EQ(result, c.result);
    // A message that names the file names it as "<case.mps>".
    const auto with_path = [&](std::string text) {
        // The table can't know the scratch path, so the eight characters of "case.mps" behind the
        // "<" are replaced by the path used. The brackets stay, and a text without the name passes
        // through unchanged.
        const std::size_t at = text.find("<case.mps>");
        if (at != std::string::npos) text.replace(at + 1, 8, file);
        return text;
    };
    for (const std::string& text : c.logged) EXPECT_TRUE(env.logged(with_path(text))) << "missing: " << text;
    // These texts are compared as they stand, without the path put in. An absent message that
    // names the file would have to be passed through with_path first, or the check could not fail.
    for (const std::string& text : c.absent) EXPECT_FALSE(env.logged(text)) << "unexpected: " << text;
    // An empty list means that the read must be silent. As soon as one message is listed, further
    // problems are not looked for, so a case that expects messages should name each one that
    // matters.
    if (c.logged.empty()) {
        for (const std::string& text : env.problems()) ADD_FAILURE() << "unexpected problem: " << text;
    }
    // Also required after a refused read, since most of the refused cases look at what was stored.
    ASSERT_TRUE(parser.storage);
    if (c.check) c.check(*parser.storage);
}

// The name function returns the name member, so a single case can be picked with a gtest filter
// instead of by its number.
INSTANTIATE_TEST_SUITE_P(files, mps_reader_cases, ::testing::ValuesIn(reader_cases()),
                         [](const ::testing::TestParamInfo<reader_case>& case_info) { return case_info.param.name; });

// A fixed-column file whose names hold blanks: the reader carries each
// blank as a stand-in while it reads, and no message or note may show it.
TEST(mps_reader, messages_on_fixed_column_names_show_their_blanks) {
    const std::string head =
        "NAME          fixed\n"
        "ROWS\n N  obj\n L  cap one\n"
        "COLUMNS\n"
        "    y one     obj       -1             cap one   1\n";
    // What one message must look like: its text, the file's own line quoted behind it, and the
    // note kept for the user, if there is one.
    struct shown_case {
        const char* name;
        std::string tail;
        bool result;
        std::string message;
        // The record as it stands in the file, with its runs of blanks, so the quoted line has to
        // be given back unchanged.
        std::string line_data;
        // Empty if no note is asked for; the loop then skips the check of user_notes.
        std::string note;
    };
    // The first two lose a value and fail the read. The third only repeats a cell, so the read
    // succeeds, and it is the one whose note is checked.
    const std::vector<shown_case> cases = {
        {"bound_of_an_undefined_column", "BOUNDS\n UP BND       z two     3\nENDATA\n", false,
         "Column <z two> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in MPS file!",
         "line data \" UP BND       z two     3\"", ""},
        {"side_of_an_undefined_row", "RHS\n    RHS       cap two   4\nENDATA\n", false,
         "Row <cap two> of a <RHS> record is not defined (in <ROWS> before it) in MPS file!",
         "line data \"    RHS       cap two   4\"", ""},
        {"cell_given_twice", "    y one     cap one   2\nENDATA\n", true,
         "Cell {row <cap one>; column <y one>} is given a second value <2> in MPS file: the first value is kept.",
         "line data \"    y one     cap one   2\"",
         ">, line 7: the cell {row <cap one>; column <y one>} is given a second value: the first value is kept"},
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::mps_env env;
        zb::kova::mps_parser parser;
        const std::string file = env.file("case.mps", head + c.tail);
        EXPECT_EQ(parser.parse_file_data(file), c.result);
        EXPECT_TRUE(env.logged(c.message)) << "missing: " << c.message;
        bool line_shown = false;
        for (const auto& e : env.log().entries()) {
            // Tested on each entry of the log, not just on the expected message, so a name shown
            // in another message or in the closing notice is covered as well.
            EXPECT_EQ(e.text.find('\x1f'), std::string::npos) << e.text;
            // The message must open the entry and the quoted line stand in that same entry.
            // Finding them in two different entries would not show that the message points at the
            // right record.
            if (e.text.rfind(c.message, 0) == 0 && e.text.find(c.line_data) != std::string::npos) line_shown = true;
        }
        EXPECT_TRUE(line_shown) << c.line_data;
        if (c.note.empty()) continue;
        // An assertion, because the next check reads the first note. The parser is new in each
        // turn, so exactly one note means that the repeated cell was noted once.
        ASSERT_EQ(parser.user_notes.size(), 1u);
        EXPECT_NE(parser.user_notes[0].find(c.note), std::string::npos) << parser.user_notes[0];
    }
}

TEST(mps_reader, closing_notice_tells_whether_endata_was_read) {
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    ASSERT_TRUE(parser.parse_file_data(env.file("a.mps", one_row("L") + "ENDATA\n")));
    // The same text without ENDATA: all its records are readable, and the missing end alone makes
    // the read fail.
    EXPECT_FALSE(parser.parse_file_data(env.file("b.mps", one_row("L"))));
    int ok = 0;
    int no_end = 0;
    for (const auto& e : env.log().entries()) {
        // The closing line is logged at notice level; entries of other levels are passed over, so
        // an error text can't be counted by mistake.
        if (e.level != zb::logs::level_type::notice) continue;
        // Compared as a prefix, because the data size and what follows it depend on the file. The
        // one cell is (c, x), without the objective value.
        if (e.text.rfind("   MPS parser : {OK} parsed <1> cells (data size = ", 0) == 0) ++ok;
        if (e.text.rfind("   MPS parser : {no <END>} parsed <1> cells (data size = ", 0) == 0) ++no_end;
    }
    // Both reads write to one log, so exactly one of each shows that neither read logged the
    // other's ending or logged its own twice.
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(no_end, 1);
}

// The same text is read under both settings. Only the upper bound may differ: 1 if the parameter
// is set, infinity if not. The type stays integer in both runs.
TEST(mps_reader, integer_default_bounds_follow_the_parameter) {
    const std::string text =
        "ROWS\n N obj\n L c\nCOLUMNS\n M 'MARKER' 'INTORG'\n x obj 1 c 1\n M 'MARKER' 'INTEND'\nENDATA\n";
    for (const bool as_binary : {true, false}) {
        zb::testing::mps_env env;
        // Set before the parser is made, so the value is in place whenever the parser asks for it.
        env.set_bool(306, as_binary);
        zb::kova::mps_parser parser;
        ASSERT_TRUE(parser.parse_file_data(env.file("int.mps", text)));
        EXPECT_EQ(parser.storage->get_upper_var_bound(0), as_binary ? 1.0 : c_infinity) << as_binary;
        EXPECT_EQ(parser.storage->get_var_type(0), var_type::integer);
    }
}

// x has an explicit zero in row c and y a zero in QUADOBJ, and one marker pair encloses x. The
// messages are tied to these counts, so a change of the text below needs new numbers in them.
TEST(mps_reader, verbose_mode_reports_zero_values_and_markers) {
    zb::testing::mps_env env;
    // Both parameters are set before the parser is made; the messages below are expected with the
    // two of them on.
    env.set_bool(304, true);
    env.set_bool(18, true);
    zb::kova::mps_parser parser;
    ASSERT_TRUE(parser.parse_file_data(env.file(
        "v.mps", "ROWS\n N obj\n L c\nCOLUMNS\n M 'MARKER' 'INTORG'\n x obj 1 c 0\n M 'MARKER' 'INTEND'\n y c 1\n"
                 "QUADOBJ\n y y 0\nENDATA\n")));
    EXPECT_TRUE(env.logged("Value of cell with {row name <c>; column name <x> } in MPS file is zero! (Total zero cells = 1)"));
    // The count goes on across sections: the zero cell in COLUMNS was the first, this one is the
    // second.
    EXPECT_TRUE(env.logged("Coefficient of quadric function {var1 name <y>; var2 name <y> } in MPS file is zero! (Total "
                           "zero cells = 2)"));
    // The two non-zero values are the objective entry of x and the cell (c, y).
    EXPECT_TRUE(env.logged("  After reading : total zero cells = 2  (total non-zero cells = 2)"));
    // The marker record is the fifth line, behind ROWS, its two records and COLUMNS.
    EXPECT_TRUE(env.logged("MPS file: marker 'INTORG' in line 5   (Total <INT-start> markers = 1)"));
    EXPECT_TRUE(env.logged("MPS file parser : total <INT-start> markers = 1"));
    // The one column is x. y stands behind INTEND, so it does not count although it has no bounds
    // either.
    EXPECT_TRUE(env.logged("MPS file parser : integer columns without a <BOUNDS> record = 1 : bounds [0, 1] are used"));
}

// One box more than the ten shown one by one, the smallest number that brings up the closing sum.
TEST(mps_reader, eleven_empty_boxes_are_summed_up) {
    std::string text = "ROWS\n N obj\n L c\nCOLUMNS\n";
    // Gathered apart from the columns and joined at the end, because a bound record must come
    // behind the definition of its column.
    std::string bounds = "BOUNDS\n";
    for (int k = 0; k < 11; ++k) {
        const std::string name = "x" + std::to_string(k);
        text += " " + name + " obj 1 c 1\n";
        // Gives the box [5, 1]. The upper bound is positive, so the rule that frees the lower
        // bound for a negative one stays out of play and the box remains empty.
        bounds += " LO bnd " + name + " 5\n UP bnd " + name + " 1\n";
    }
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    // Empty boxes are reported but do not fail the read.
    ASSERT_TRUE(parser.parse_file_data(env.file("boxes.mps", text + bounds + "ENDATA\n")));
    int shown = 0;
    for (const auto& e : env.log().entries()) {
        // The "<" in the prefix matters: the closing sum starts with "variables", so it is not
        // counted as an eleventh single message.
        if (e.text.rfind("MPS format: variable <", 0) == 0) ++shown;
    }
    EXPECT_EQ(shown, 10);
    EXPECT_TRUE(env.logged("MPS format: variables with an empty box = 11 (only the first 10 are shown)"));
}

// A path to no file, a file without a byte and an empty path all give false and do not throw. One
// parser takes all three, so a failed read must leave it usable for the next call.
TEST(mps_reader, missing_or_empty_file_fails) {
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    EXPECT_FALSE(parser.parse_file_data(env.path("absent.mps")));
    EXPECT_FALSE(parser.parse_file_data(env.file("empty.mps", "")));
    EXPECT_FALSE(parser.parse_file_data(""));
}

// parse_double gives the expected result for each word, and the full read of an RHS record must
// agree with it, both on whether the word is a number and on the value. A faster way of reading
// numbers in the file reader is held to the same bits by this.
TEST(mps_reader, values_read_exactly_as_the_base_number_reader_reads_them) {
    // Besides plain numbers the list holds integers too long for a double's 53 bits, values at
    // both ends of the range and beyond, a negative zero, and words that start like a number but
    // do not end like one.
    const std::vector<std::string> words = {
        "12", "-3", "+7", "1.5", ".5", "5.", "-.25", "1e-3", "2E4", "1e+5", "-0.0", "-0", "0.1", "0.30000000000000004",
        "123456789.123456789", "1234567890123456789", "12345678901234567890", "000000000000000000001",
        "9007199254740993", "9007199254740993.0", "1.7976931348623157e308", "4.9e-324", "1e-400", "1e400", "1,5",
        "inf", "nan", "0x1p3", "1e", "-", "--1", "1.2.3", "1e5x", "0e999", "2.5e-22", "2.5e-23", "7e22", "7e23"};
    for (const std::string& word : words) {
        // New for each word, so the count of messages below starts from zero.
        zb::testing::mps_env env;
        zb::kova::mps_parser parser;
        double expected = 0.0;
        bool error = false;
        zb::u64 pos = 0;
        // The return value decides which of the two branches below applies; the error flag is
        // needed for the call but is not looked at.
        const bool readable = parser.parse_double(expected, word, pos, error);
        // A word that is no number fails the read (reported as an error).
        ASSERT_EQ(parser.parse_file_data(env.file("v.mps", one_row("L") + "RHS\n rhs c " + word + "\nENDATA\n")),
                  readable)
            << word;
        // An L row takes its right-hand side on the right, so the value read from the file comes
        // back from there.
        const double got = right(*parser.storage, "c");
        if (readable) {
            // Exact equality on purpose: a result that is off by the last bit is an error here.
            // NaN is not equal to itself, so "nan" can pass only as a word that is not readable.
            EXPECT_EQ(got, expected) << word;
            // -0.0 == 0.0 holds, so the check above can't see a lost sign; "-0" and "-0.0" need
            // this one.
            EXPECT_EQ(std::signbit(got), std::signbit(expected)) << word;
        } else {
            // The row keeps its default side; no part of the word, such as the 1.2 of "1.2.3", may
            // be stored.
            EXPECT_EQ(got, 0.0) << word;
            // Reported once, with the text read.
            const std::string message = "MPS format parsing error: incorrect double value (" + word + ") in <RHS>.";
            // The whole word stands in the message, also where its beginning could be read as a
            // number.
            EXPECT_EQ(env.level_of(message), zb::logs::level_type::error) << word;
            EXPECT_EQ(env.count(message), 1) << word;
        }
    }
}

TEST(mps_reader, a_second_read_starts_from_a_clean_state) {
    zb::testing::mps_env env;
    zb::kova::mps_parser parser;
    // Sets what could leak into the next read: maximization, the offset -5, and a column x. The
    // second file gives none of these.
    ASSERT_TRUE(parser.parse_file_data(env.file("a.mps", "OBJSENSE MAX\n" + one_row("L") + "RHS\n rhs obj 5\nENDATA\n")));
    ASSERT_TRUE(parser.parse_file_data(env.file("b.mps", "ROWS\n N cost\n L r\nCOLUMNS\n y cost 2 r 1\nENDATA\n")));
    // Taken after the second read, so it refers to the storage of b.mps.
    const lp_storage& s = *parser.storage;
    EXPECT_FALSE(s.get_maximization());
    EXPECT_EQ(s.get_objective_offset(), 0.0);
    EXPECT_EQ(s.get_col_count(), 1u);
    // The name must be gone from the lookup as well, not just from the column count; a stale entry
    // would send a later record for x to a column of the new model.
    EXPECT_EQ(column_of(s, "x"), zb::c_no_index);
    EXPECT_EQ(objective(s, "y"), 2.0);
}

// Files whose reading would lose or misread data: each read fails with an
// error naming the cause (and the file or the line), so that no model that
// differs from the file is ever solved.
TEST(mps_reader, damaged_files_fail_with_an_error) {
    // Has no storage check: for these files the refusal and one error that names the cause are the
    // whole outcome.
    struct damaged_case {
        const char* name;
        std::string text;
        const char* fragment;  // of an error-level message
    };
    // The fragments leave out what stands before or behind the cause, so they are searched for
    // inside the text. The first file is cut off in a record, with neither a second value nor a
    // line end, and the error names that line, the seventh. For "c 1x" the second word is no
    // number, and the message says "no value" instead of quoting it.
    const damaged_case cases[] = {
        {"cut in COLUMNS", "NAME t\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n y obj 2 c",
         "ends at line 7 without <ENDATA>: the file is incomplete."},
        {"no ROWS section", "NAME t\nCOLUMNS\n x obj 1 c 1\nENDATA\n",
         "There is no row (equation) with this name <obj> in MPS file!"},
        {"nan in RHS", one_row("L") + "RHS\n rhs c nan\nENDATA\n", "incorrect double value (nan) in <RHS>."},
        {"word in RHS without set name", one_row("L") + "RHS\n c 1x\nENDATA\n",
         "incorrect double value (no value) in <RHS>."},
        {"nan in RANGES", one_row("L") + "RANGES\n rng c nan\nENDATA\n", "incorrect double value (nan) in <RANGES>."},
        {"nan in BOUNDS", one_row("L") + "BOUNDS\n UP bnd x nan\nENDATA\n",
         "incorrect double value (nan) in <BOUNDS>."},
        {"word after a bound without value", one_row("L") + "BOUNDS\n FR bnd x free\nENDATA\n",
         "incorrect double value (free) in <BOUNDS>."},
        {"missing bound value", one_row("L") + "BOUNDS\n LO bnd x\nENDATA\n",
         "Bound type <LO> for variable <x> requires a value in MPS file!"},
        {"nan in COLUMNS", "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c nan\nENDATA\n",
         "incorrect double value (nan) in <COLUMNS>."},
        {"inf in COLUMNS", "ROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c inf\nENDATA\n",
         "incorrect double value (inf) in <COLUMNS>."},
        {"nan in QUADOBJ", one_row("L") + "QUADOBJ\n x x nan\nENDATA\n", "incorrect double value (nan) in <QUADOBJ>."},
        // Infinity is a bound or a side, never a coefficient.
        {"inf in QUADOBJ", one_row("L") + "QUADOBJ\n x x -Infinity\nENDATA\n",
         "incorrect double value (-Infinity) in <QUADOBJ>."},
        // One name for two rows: the values of one row would go to the other.
        {"two constraint rows of one name", "ROWS\n N obj\n L c\n G c\nCOLUMNS\n x obj 1 c 1\nENDATA\n",
         "Equation (row) name <c> (index = 0) is duplicated in MPS file! \t__ Info: {Line number <4>;"},
        {"constraint row named like the objective", "ROWS\n N obj\n L obj\nCOLUMNS\n x obj 1\nENDATA\n",
         "Equation (row) name <obj> is duplicated in MPS file: it already names an <N> row!"},
        {"constraint row named like an ignored N row",
         "ROWS\n N obj\n N other\n L other\nCOLUMNS\n x obj 1 other 1\nENDATA\n",
         "Equation (row) name <other> is duplicated in MPS file: it already names an <N> row!"},
        {"N row named like a constraint row", "ROWS\n L c\n N c\nCOLUMNS\n x c 1\nENDATA\n",
         "Equation (row) name <c> (index = 0) is duplicated in MPS file!"},
        {"objective named like a constraint row", "OBJNAME\n obj\nROWS\n L obj\n N obj\nCOLUMNS\n x obj 1\nENDATA\n",
         "Equation (row) name <obj> is duplicated in MPS file: it already names an <N> row!"},
    };
    // Each text gets its own parser and log, so the one error found must come from that file.
    for (const damaged_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::mps_env env;
        zb::kova::mps_parser parser;
        EXPECT_FALSE(parser.parse_file_data(env.file("damaged.mps", c.text)));
        // Reported once, as an error.
        int found = 0;
        for (const auto& e : env.log().entries()) {
            // The level is part of the test: the same text logged as a warning is not counted,
            // although the read has failed.
            if (e.level == zb::logs::level_type::error && e.text.find(c.fragment) != std::string::npos) ++found;
        }
        // None would leave the user without a cause, and two would report one fault twice.
        EXPECT_EQ(found, 1) << "error with: " << c.fragment;
    }
    // The same records with good numbers read.
    zb::testing::mps_env env;
    // The counterpart of the cases above: RHS, RANGES and BOUNDS with the same layout but readable
    // numbers, and an FR record with no word behind it. It shows that the failures come from the
    // bad words and not from the way the records are written.
    zb::kova::mps_parser parser;
    EXPECT_TRUE(parser.parse_file_data(env.file(
        "good.mps", one_row("L") + "RHS\n rhs c 2\nRANGES\n rng c 1\nBOUNDS\n UP bnd x 3\n FR bnd x\nENDATA\n")));
    // Not even a warning may appear, although x gets two bound records, UP and then FR.
    EXPECT_TRUE(env.problems().empty());
}

}  // namespace
