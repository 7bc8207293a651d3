// The LP text reader: a table of tiny files (good, malformed and edge) with
// the outcome and the message each one gets, and focused checks of what the
// good ones put into the storage.

#include <gtest/gtest.h>

#include "test_data_dir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/lp_text_name_table.h"
#include "formats/lp_text_parser.h"
#include "formats/tests/lp_text_test_env.h"
#include "model/lp_storage.h"

namespace {

using zb::kova::ibm_lp_parser;
using zb::lp::c_infinity;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using namespace std::string_literals;

struct read_outcome {
    bool ok = false;
    // Shared, so the model outlives the local parser in read_lp.
    std::shared_ptr<lp_storage> storage;
};

// Writes the text to a file of the environment and reads it with a new parser, so no parser state
// passes from one call to the next. The log does carry over between calls that share an
// environment. The file name matters: a text that names no model gets "t" from the default t.lp.
read_outcome read_lp(zb::testing::lp_text_env& env, const std::string& text, const std::string& name = "t.lp") {
    ibm_lp_parser parser;
    read_outcome outcome;
    outcome.ok = parser.parse_file_data(env.file(name, text));
    outcome.storage = parser.storage;
    return outcome;
}

// Finds a column by comparing names one after another, which is enough for these tiny models. An
// unknown name gives c_no_index; the helpers below pass that on unchecked, so the name they get
// has to exist.
std::uint64_t column(const lp_storage& storage, const char* name) {
    for (std::uint64_t j = 0; j < storage.get_col_count(); ++j) {
        if (storage.get_col_info(j).name.compare(name) == 0) return j;
    }
    return zb::c_no_index;
}

// Adds up the cells of one row and column. An absent cell gives 0, just like a stored zero, so a
// test that must tell them apart also compares the cell count.
double cell_value(const lp_storage& storage, std::uint64_t row, const char* name) {
    const std::uint64_t col = column(storage, name);
    double sum = 0.0;
    for (const auto& c : storage.cells) {
        if (c.row == row && c.col == col) sum += c.value;
    }
    return sum;
}

double objective_coef(const lp_storage& storage, const char* name) {
    return storage.get_objective_coef(column(storage, name));
}

// Gives the stored value of a pair, with the factor or divisor behind the bracket already applied.
double quad(const lp_storage& storage, const char* a, const char* b) {
    return storage.get_objective_quad_item(column(storage, a), column(storage, b));
}

// The rows section most of the texts share. It ends in a newline and no section keyword, so
// further rows or a new section can be appended directly. Its row c0 takes index 0, which is why
// an added c1 is reported with index 1.
const std::string st = "subject to\n c0: x + y <= 10\n";

// Files the reader must refuse or accept, with the message that tells why.
TEST(lp_text_reader, table_of_files_with_outcome_and_message) {
    struct row {
        const char* label;
        std::string text;
        // Checked apart from the message, as neither implies the other. Warnings come with files
        // that are read, and the closing line may say {OK} for a refused one, as it does for the
        // bound "3 = x": it tells that the end tag was found, not that the read succeeded.
        bool ok;
        // A prefix is enough because messages may go on with position text. One row checks one
        // message, so a text that must log two, such as "[ 3 x ]", stands in two rows.
        std::string message;  // the start of a logged message
    };
    // Positions inside an expression count from 0, from the text after the label: in "x + - - y"
    // the third sign is at 6. The sign in the objective is placed in its line instead, so ">=" in
    // " obj: x + y >= 2" is at 12. Two signs before a term combine, a third is refused. Lines
    // about unknown columns are skipped with a warning, while whatever would change the model,
    // such as a lost term or constraint, fails the read.
    const row rows[] = {
        // good
        {"plain", "max\n obj: x + y\n" + st + "end\n", true, " CPLX_LP parser : {OK} parsed <2> cells"},
        {"no end", "max\n obj: x + y\n" + st, true, " CPLX_LP parser : {no <END>} parsed <2> cells"},
        {"bound of unknown column", "max\n obj: x + y\n" + st + "bounds\n z <= 4\nend\n", true,
         "Variable <z> of section <bounds> is not used in the objective function or in constraints of CPLX_LP "
         "file: bound is skipped."},
        {"type of unknown column", "max\n obj: x + y\n" + st + "generals\n x z\nend\n", true,
         "Variable <z> of section <generals> is not used in the objective function or in constraints of CPLX_LP "
         "file: type is skipped."},

        {"line without name", "max\n obj: x + y\n" + st + " : x <= 1\nend\n", true, "Line name not found!"},
        {"duplicate in objective", "max\n obj: x + y + 2 x\n" + st + "end\n", true,
         "Variable <x> is duplicated in objective function! Prev coef = 1.000000"},
        {"duplicate in a row", "max\n obj: x + y\n" + st + " c1: x + y - 2.5 x <= 1\nend\n", true,
         "Variable <x> is duplicated in row <c1> of CPLX_LP file: coefficients are summed (1 + -2.5)."},
        {"odd name", "max\n obj: x + a/b\n" + st + "end\n", true,
         "Variable name <a/b> has invalid character [/] (pos: 1) for CPLX_LP format. Name is used as is."},
        // Sections and rows the reader does not take restrict the model:
        // refused, never skipped.
        {"sos section", "max\n obj: x + y\n" + st + "sos\n s1: S1:: x:1 y:2\nend\n", false,
         "Special ordered sets are not supported in CPLX_LP file: section <sos> cannot be read, so the file is "
         "refused."},
        {"lazy constraints", "max\n obj: x + y\n" + st + " c1: x + y <= 10\nLazy Constraints\n c2: x <= 3\nend\n",
         false,
         "Section <Lazy Constraints> is not supported in CPLX_LP file: its rows cannot be read, so the file is "
         "refused."},
        {"user cuts", "max\n obj: x + y\n" + st + " c1: x + y <= 10\nuser cuts\n c2: x <= 3\nend\n", false,
         "Section <User Cuts> is not supported in CPLX_LP file"},
        {"less than a negative number is no arrow", "max\n obj: x\n" + st + " c1: x <-3\nend\n", true,
         " CPLX_LP parser : {OK}"},
        {"indicator", "max\n obj: x + y\n" + st + " c1: b = 1 -> x + y <= 3\nbinaries\n b\nend\n", false,
         "Indicator constraints (->) are not supported in CPLX_LP file: row <c1> cannot be read, so the file is "
         "refused."},
        {"objective at the end of the data", "max\n obj: x + y\n", true,
         " CPLX_LP parser : {no <END>} parsed <1> cells"},
        // malformed
        // Text the reader cannot take whole: a term, a sign or a word would be
        // dropped or misread, so the read fails.
        // A sign of the coefficient after the sign between two terms.
        {"sign after sign", "max\n obj: x + - y\n" + st + "end\n", true, " CPLX_LP parser : {OK}"},
        {"three signs", "max\n obj: x + - - y\n" + st + "end\n", false, "Unexpected sign [-] (pos: 6) in expression"},
        {"sign in objective", "max\n obj: x + y >= 2\n" + st + "end\n", false,
         "Equal or inequality sign found in pos <12>."},
        {"double plus in a row", "max\n obj: x\n" + st + " c1: x + + y >= 1\nend\n", true, " CPLX_LP parser : {OK}"},
        {"two names in a row term", "max\n obj: x + y\n" + st + " c1: x y >= 3\nend\n", false,
         "Item of row <c1> has more than one variable: <x> and <y> in CPLX_LP file. Only <x> is used."},
        {"product in a row", "max\n obj: x + y\n" + st + " c1: 2 x y <= 3\nend\n", false,
         "Item of row <c1> has more than one variable: <x> and <y> in CPLX_LP file. Only <x> is used."},
        {"three names in a term", "max\n obj: x + y\n" + st + " c1: 2 x y z <= 3\nend\n", false,
         "Too many variables in one item {2 x y z } of CPLX_LP file: <x>, <y> and {z } (pos: 6) are ignored."},
        {"square in a row", "max\n obj: x + y\n" + st + " c1: 2 x ^ 2 <= 3\nend\n", false,
         "Item of row <c1> has squared variable <x> in CPLX_LP file. Quadratic constraints are not supported"},
        {"bracket in a row", "max\n obj: x + y\n" + st + " c1: x + [ x * y ] <= 3\nend\n", false,
         "Quadratic coefficients in constraint <c1> is not supported. Expression: \" x * y \""},
        {"product outside brackets", "max\n obj: x * y\n" + st + "end\n", false,
         "Objective item has more than one variable: <x> and <y> outside [ ] brackets in CPLX_LP file."},
        {"square outside brackets", "max\n obj: x ^ 2\n" + st + "end\n", false,
         "Objective item has squared variable <x> outside [ ] brackets in CPLX_LP file. Power is ignored."},
        {"bracket not closed", "max\n obj: x + [ x * y\n" + st + "end\n", false,
         "Symbol ']' after symbol '[' (pos = 4) not found!"},
        {"nan coefficient", "max\n obj: nan x\n" + st + "end\n", false,
         "Coefficient <nan> in string \"nan x\" is not a finite number (pos: 0)!"},
        {"infinite coefficient", "max\n obj: x\n" + st + " c1: -INF y <= 2\nend\n", false,
         "Coefficient <INF> in string \"INF y \" is not a finite number (pos: 1)!"},
        {"nan after a coefficient", "min\n obj: 3 x + 2 Infinity\n" + st + "end\n", false,
         "Coefficient <Infinity> in string \"2 Infinity\" is not a finite number (pos: 8)!"},
        {"coefficient beyond double", "max\n obj: 1e999 x\n" + st + "end\n", false,
         "Coefficient in string \"1e999 x\" is not a number (pos: 0)!"},
        // A comma sits inside a name, never in a number or at a name's start.
        {"comma inside names",
         "min\n obj: 4 ship_('A',_'d1') + y(1,2)\n" + st +
             " c1: ship_('A',_'d1') + y(1,2) >= 2\nbounds\n ship_('A',_'d1') <= 5\ngenerals\n y(1,2)\nend\n",
         true, " CPLX_LP parser : {OK}"},
        {"decimal comma", "max\n obj: 1,5 x\n" + st + "end\n", false,
         "Commas ',' are not allowed in numbers or at the start of variable names. (pos = 1)"},
        {"comma after a blank", "max\n obj: x ,y\n" + st + "end\n", false,
         "Commas ',' are not allowed in numbers or at the start of variable names. (pos = 2)"},
        {"comma fails the objective", "max\n obj: 1,5 x\n" + st + "end\n", false,
         "Error parsing objective function in CPLX_LP file."},
        {"two names joined by a comma", "max\n obj: x, y\n" + st + "end\n", false,
         "Objective item has more than one variable: <x,> and <y> outside [ ] brackets"},
        {"sign =<", "max\n obj: x\n" + st + " c1: x =< 4\nend\n", false,
         "Relation sign <=<> is not supported in CPLX_LP file (the signs are <=, >= and =)."},
        {"sign =>", "max\n obj: x\n" + st + " c1: x => 4\nend\n", false, "Relation sign <=>> is not supported"},
        {"sign ==", "max\n obj: x\n" + st + " c1: x == 4\nend\n", false, "Relation sign <==> is not supported"},
        {"duplicate row", "max\n obj: x\n" + st + " c1: x <= 4\n c1: y <= 3\nend\n", false,
         "Equation (row) name <c1> (index = 1) is duplicated in CPLX_LP file!"},
        {"right part with a variable", "max\n obj: x\n" + st + " c1: x <= 5 + y\nend\n", false,
         "Right part <5 + y> of row <c1> is not a number in CPLX_LP file."},
        {"ranged row", "max\n obj: x\n" + st + " c1: -5 <= x + y <= 10\nend\n", false,
         "Right part <x + y <= 10> of row <c1> is not a number in CPLX_LP file."},
        {"right part nan", "max\n obj: x\n" + st + " c1: x <= nan\nend\n", false,
         "Right part <nan> of row <c1> is not a number in CPLX_LP file."},
        {"no right part before a tag", "max\n obj: x\n" + st + " c1: x + y <=\nbounds\nend\n", false,
         "Row <c1> has no right part before tag <bounds>."},
        {"no sign before a tag", "max\n obj: x\n" + st + " c1: x + y\nbounds\nend\n", false,
         "Row <c1> has no right part before tag <bounds>."},
        {"no sign before the next row", "max\n obj: x\n" + st + " c1: x + y\n c2: x <= 1\nend\n", false,
         "Row <c1> has no right part before row <c2>."},
        {"no right part at the end", "max\n obj: x\n" + st + " c1: x <=", false,
         "Row <c1> has no right part before tag <end of file>."},
        {"bound value before =", "max\n obj: x\n" + st + "bounds\n 3 = x\nend\n", false, " CPLX_LP parser : {OK}"},
        {"bound without right part", "max\n obj: x\n" + st + "bounds\n x <=  \nend\n", false,
         "Line <bounds> has no right part."},
        {"second bound without right part", "max\n obj: x\n" + st + "bounds\n 0 <= x <= \nend\n", false,
         "Line <bounds> has no second right part."},
        {"bound sign", "max\n obj: x\n" + st + "bounds\n x => 3\nend\n", false,
         "Relation sign <=>> is not supported in CPLX_LP file (the signs are <=, >= and =)."},
        {"text after a bound", "max\n obj: x\n" + st + "bounds\n x <= 3 - 1\nend\n", false,
         "Bound line of CPLX_LP file: text follows a bound and is no bound of its own <- 1>, so the file is refused."},
        {"bound value no number", "max\n obj: x\n" + st + "bounds\n x <= 1.2.3\nend\n", false,
         "Bound line of CPLX_LP file: a bound's value is no number: <1.2.3>, so the file is refused."},
        {"bound of two names", "max\n obj: x + y\n" + st + "bounds\n x <= y\nend\n", false,
         "Bound line of CPLX_LP file: a bound relates a name to a number, and two names stand in <x <= y>, so the "
         "file is refused."},
        {"free with a trailing blank", "max\n obj: x\n" + st + "bounds\n x free \nend\n", false,
         " CPLX_LP parser : {OK}"},
        {"power 3", "max\n obj: x ^ 3\n" + st + "end\n", false, "Power of variable (3) is not equal to 2."},
        {"power missing", "max\n obj: x ^ y\n" + st + "end\n", false,
         "Power of variable after symbol '^' (pos: 2) is not a number."},
        {"empty name", "max\n obj: 3 *x\n" + st + "end\n", false,
         "Variable name in string \"3 *x\" is empty (pos: 2)!"},
        {"coefficient 1.2.3", "max\n obj: 1.2.3 x\n" + st + "end\n", false,
         "Coefficient in string \"1.2.3 x\" is not a number (pos: 0)!"},
        {"coefficient 2 3", "max\n obj: 2 3 x\n" + st + "end\n", false,
         "Coefficient in string \"2 3 x\" is not a number (pos: 0)!"},
        {"bracket of one variable", "max\n obj: [ 3 x ]\n" + st + "end\n", false,
         "Quad item with variable <x> inside [ ] brackets has no second variable in CPLX_LP file. Item is skipped."},
        {"bracket of one variable fails", "max\n obj: [ 3 x ]\n" + st + "end\n", false,
         "Error parsing quadratic expression: \" 3 x \". Row name <obj>"},
        {"short bracket is read", "max\n obj: [x]\n" + st + "end\n", false,
         "Quad item with variable <x> inside [ ] brackets has no second variable"},
        {"divisor 0", "max\n obj: [ x ^ 2 ] / 0\n" + st + "end\n", false,
         "Divisor after symbol ']' (pos = 8) is zero."},
        // The bracketed part follows a sign or starts the expression, and
        // what follows it starts with a sign; anything else would be read as
        // terms of their own.
        {"coefficient before a bracket", "min\n obj: x - 2 [ x ^ 2 ] / 2\n" + st + "end\n", false,
         "Symbol '[' (pos = 6) follows <2>, not a sign '+' or '-'."},
        {"names with brackets", "min\n obj: 2 x[1] + 3 x[2]\n" + st + "end\n", false,
         "Symbol '[' (pos = 3) follows <x>, not a sign '+' or '-'."},
        {"name after a bracket", "min\n obj: [ x ^ 2 ] / 2 y\n" + st + "end\n", false,
         "Symbol ']' (pos = 8) is followed by <y>, not by a sign '+' or '-'."},
        {"three signs before a bracket", "min\n obj: x - - - [ x ^ 2 ] / 2\n" + st + "end\n", false,
         "Unexpected sign [-] (pos: 6) in expression \"x - - - [ x ^ 2 ] / 2\"."},
        {"second bracket", "min\n obj: x - [ x ^ 2 ] / 2 - [ y ^ 2 ] / 2\n" + st + "end\n", false,
         "Second part in square brackets (pos = 20): an expression holds one quadratic part."},
        {"bracket after a minus in a row", "max\n obj: x + y\n" + st + " c1: x - [ x * y ] + y <= 3\nend\n", false,
         "Quadratic coefficients in constraint <c1> is not supported. Expression: \" x * y \""},
        {"divisor not a number", "max\n obj: x + [ x ^ 2 ] / y\n" + st + "end\n", false,
         "Factor <> after symbol ']' (pos = 12) is not a number."},
        {"second objective name", "max\n obj: x\n o2: y\n" + st + "end\n", false,
         "Objective function gets a second name <o2> in CPLX_LP file: the text gathered before it is dropped."},
        {"unset column name", "max\n obj: invalid_column_name\n" + st + "end\n", false,
         "CPLX_LP format: invalid column infos (column names are empty)"},
        {"type line holding only a colon", "max\n obj: x\n" + st + "binaries\n  :\nend\n", true,
         " CPLX_LP parser : {OK}"},
        {"no objective and no rows", "\\ only a comment\n", false, " CPLX_LP parser : {no <END>} parsed <0> cells"},
    };
    for (const row& r : rows) {
        // A new environment per row, so a message logged for one text cannot satisfy the check of
        // another.
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, r.text);
        // Non-fatal, so one run reports the failing rows of the whole table.
        EXPECT_EQ(outcome.ok, r.ok) << r.label;
        EXPECT_FALSE(env.message_starting(r.message).empty())
            << r.label << ": " << r.message << "\nlogged: " << ::testing::PrintToString(env.problems());
    }
}

// A file cut short reads as another model: the read goes on, and the user
// is told (the solver components print the note on standard error).
TEST(lp_text_reader, a_file_without_end_leaves_a_note_for_the_user) {
    zb::testing::lp_text_env env;
    ibm_lp_parser parser;
    // The limit 10 has lost its last digit, so the row still reads, as <= 1. The reader cannot see
    // this from the row itself; the missing end tag is the one sign of it.
    const std::string cut = env.file("cut.lp", "max\n obj: x + y\nsubject to\n c0: x + y <= 1");
    ASSERT_TRUE(parser.parse_file_data(cut));
    const std::string note =
        "CPLX_LP file <" + cut + "> ends without <end>: it may be cut short, and the model is read as it stands";
    // The whole list is compared: one note, with the path as it was passed in.
    EXPECT_EQ(parser.user_notes, std::vector<std::string>{note});
    EXPECT_EQ(env.level_of(note), zb::logs::level_type::warning);
    // The same parser reads a complete file next. The notes belong to the latest read, so they
    // must be gone afterwards.
    ASSERT_TRUE(parser.parse_file_data(env.file("whole.lp", "max\n obj: x + y\nsubject to\n c0: x + y <= 10\nend\n")));
    EXPECT_TRUE(parser.user_notes.empty());
}

TEST(lp_text_reader, messages_end_with_the_position_text) {
    zb::testing::lp_text_env env;
    read_lp(env, "max\n obj: x\nsubject to\n c1: x =< 4\nend\n");
    // Lines count from 1, positions from 0. The sign is at 7 in " c1: x =< 4"; the three lines
    // before it take 4, 8 and 11 bytes with their newlines, so its place in the file is 23 + 7 =
    // 30. The error text is still empty here, as the row has not failed yet when the message is
    // written.
    EXPECT_TRUE(
        env.logged("Relation sign <=<> is not supported in CPLX_LP file (the signs are <=, >= and =). \t__ "
                   "Info: {Line number <4>; pos in line <7>; file global pos <30>; line data \" c1: x =< 4\"; "
                   "err desc <> }"));
    // The next message shows the error of the failed row.
    read_lp(env, "max\n obj: x\nsubject to\n c1: x =< 4\n c2: x <= 1 + y\nend\n");
    EXPECT_TRUE(env.logged_part("err desc <Constraint (row) parsing error> }"));
}

TEST(lp_text_reader, keywords_are_case_insensitive_words_at_column_one) {
    struct row {
        const char* text;
        bool maximization;
        // What follows the sense keyword on its line, or else the file name t.lp without its
        // extension.
        const char* model_name;
        double coef_x;
    };
    // The last row shows what the name rule means for a model: "obj: x + y" on the keyword line
    // becomes the name, so x gets its coefficient 2 from the next line alone, not 1 or 3.
    const row rows[] = {
        {"MAXIMIZE\n obj: 2 x\nst\n c: x <= 1\nend\n", true, "t", 2},
        {"Maximum\n obj: 2 x\nSubject To\n c: x <= 1\nend\n", true, "t", 2},
        {"minimize\n obj: 2 x\nsuch that\n c: x <= 1\nend\n", false, "t", 2},
        {"min\n obj: 2 x\ns.t.\n c: x <= 1\nend\n", false, "t", 2},
        {"maximize my model\n obj: 2 x\nst.\n c: x <= 1\nend\n", true, "my model", 2},
        // The keyword takes the rest of its line as the model name.
        {"maximize obj: x + y\n 2 x\nsubj\n c: x <= 1\nend\n", true, "obj: x + y", 2},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, r.text);
        ASSERT_NE(outcome.storage, nullptr);
        EXPECT_EQ(outcome.storage->get_maximization(), r.maximization) << r.text;
        EXPECT_EQ(outcome.storage->get_model_name(), r.model_name) << r.text;
        EXPECT_EQ(objective_coef(*outcome.storage, "x"), r.coef_x) << r.text;
    }
    // An indented keyword word in the objective becomes a variable.
    zb::testing::lp_text_env env;
    // The word stands behind a sign on an indented line, so it does not switch the section. The
    // read succeeds with a column called minimize, whose missing coefficient counts as 1.
    const read_outcome indented = read_lp(env, "min\n obj: 2 x\n + minimize\nst\n c: x <= 1\nend\n");
    EXPECT_TRUE(indented.ok);
    EXPECT_EQ(objective_coef(*indented.storage, "minimize"), 1.0);
}

TEST(lp_text_reader, objective_terms_and_offset) {
    struct row {
        const char* objective;
        // Columns that must exist, with their coefficients. A value of 0 is listed on purpose: in
        // "x - x + y" the terms cancel, yet x stays a column.
        std::vector<std::pair<const char*, double>> coefs;
        double offset;
    };
    // Lines are joined without a blank: "2 x" and " y" make the one name xy with coefficient 2,
    // and "3" and " x" make 3x. An e belongs to the number when an exponent follows, so 1.5E+2x is
    // 150 x, while in "2 e + 2e" it is a name with 2 + 2 = 4. Constants add up to the offset.
    // Under max the numbers are kept as written, not negated.
    const row rows[] = {
        {" obj: 2 x + 3 y - 4", {{"x", 2}, {"y", 3}}, -4},
        {" obj: 3x", {{"x", 3}}, 0},
        {" obj: 2e3 x + 1.5e-3 y", {{"x", 2000}, {"y", 0.0015}}, 0},
        {" obj: 1.5E+2x - .5 y + 2e3", {{"x", 150}, {"y", -0.5}}, 2000},
        {" obj: x + y\n + z", {{"x", 1}, {"y", 1}, {"z", 1}}, 0},
        {" obj: 2 x\n y", {{"xy", 2}}, 0},
        {" obj: 3\n x", {{"x", 3}}, 0},
        {" obj: x - x + y", {{"x", 0}, {"y", 1}}, 0},
        {" obj: - x -\t2 y", {{"x", -1}, {"y", -2}}, 0},
        {" 2 e + 2e", {{"e", 4}}, 0},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, std::string("max\n") + r.objective + "\nst\n c: x <= 1\nend\n");
        ASSERT_TRUE(outcome.ok) << r.objective;
        for (const auto& [name, value] : r.coefs) {
            // Fatal, because objective_coef hands the index on without checking it.
            ASSERT_NE(column(*outcome.storage, name), zb::c_no_index) << r.objective << " " << name;
            EXPECT_EQ(objective_coef(*outcome.storage, name), value) << r.objective << " " << name;
        }
        EXPECT_EQ(outcome.storage->get_objective_offset(), r.offset) << r.objective;
    }
    // A sign with no term after it: a term is missing, or the text was cut.
    for (const char* objective : {" obj: x +", " obj: x -\n", " obj: 2 x + y +  "}) {
        zb::testing::lp_text_env env;
        // The second text has its sign at the line end and the third has blanks after it, so
        // neither a newline nor white space can pass for the missing term.
        EXPECT_FALSE(read_lp(env, std::string("max\n") + objective + "\nst\n c: x <= 1\nend\n").ok) << objective;
    }
}

TEST(lp_text_reader, objective_name_comes_from_the_label_or_defaults) {
    zb::testing::lp_text_env env;
    // The outcome is a temporary that lives to the end of the full expression, so the storage is
    // still there while the names are compared.
    EXPECT_EQ(read_lp(env, "max\n profit: x\nst\n c: x <= 1\nend\n").storage->get_objective_name(), "profit");
    // With no label before a colon the objective is called obj.
    EXPECT_EQ(read_lp(env, "max\n x\nst\n c: x <= 1\nend\n").storage->get_objective_name(), "obj");
}

TEST(lp_text_reader, quadratic_part_in_brackets) {
    struct row {
        const char* objective;
        std::vector<std::tuple<const char*, const char*, double>> entries;
        // Number of stored pairs. It catches entries that the value checks would miss, such as a
        // pair kept with value 0 or x * y and y * x stored apart.
        std::size_t count;
    };
    // The factor applies to the coefficients as written, and a mixed pair is not split in halves:
    // [ x ^ 2 + 4 x * y ] / 2 gives 0.5 and 2. Both orders of a pair are one entry, so 2 x * y + 2
    // y * x over 2 gives (2 + 2) / 2 = 2. Pairs that end at zero are not stored, whether they
    // cancel or are multiplied by 0. Two names side by side mean a product here, which a
    // constraint row refuses.
    const row rows[] = {
        {" obj: [ x ^ 2 + 4 x * y ] / 2", {{"x", "x", 0.5}, {"x", "y", 2}}, 2},
        {" obj: 3 x + 2 y + [ 4 x * y + 2 x ^ 2 ] / 2", {{"x", "y", 2}, {"x", "x", 1}}, 2},
        {" obj: [ x ^ 2 ] * 0 + y", {}, 0},
        {" obj: [ x ^ 2 ] * 3", {{"x", "x", 3}}, 1},
        {" obj: [ 2 x * y + 2 y * x ] / 2", {{"x", "y", 2}}, 1},
        {" obj: [ x * y - y * x ] + z", {}, 0},
        {" obj: [ x y ] / 3", {{"x", "y", 1.0 / 3.0}}, 1},
        {" obj: [ ] + x", {}, 0},
        // Two signs before the bracket combine, as before a term.
        {" obj: x - - [ x ^ 2 ] / 2", {{"x", "x", 0.5}}, 1},
        {" obj: x + - [ x ^ 2 ] / 2", {{"x", "x", -0.5}}, 1},
        {" obj: - + [ x ^ 2 ]", {{"x", "x", -1}}, 1},
        {" obj: x + [ 2 x ^ 2\n + 2 x * y ]", {{"x", "x", 2}, {"x", "y", 2}}, 2},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, std::string("min\n") + r.objective + "\nst\n c: x <= 1\nend\n");
        ASSERT_TRUE(outcome.ok) << r.objective;
        EXPECT_EQ(outcome.storage->get_objective_quad_count(), r.count) << r.objective;
        for (const auto& [a, b, value] : r.entries) EXPECT_EQ(quad(*outcome.storage, a, b), value) << r.objective;
    }
}

TEST(lp_text_reader, rows_signs_and_right_hand_sides) {
    struct row {
        const char* constraint;
        const char* name;
        ineq_type type;
        // The borders after constants on the left side have moved over; the open side of an
        // inequality is infinite.
        double left;
        double right;
        std::vector<std::pair<const char*, double>> cells;
    };
    // A constant on the left is subtracted from the right part: x + 3 <= 10 gives 10 - 3 = 7, and
    // 2 x + 4 >= 1 gives 1 - 4 = -3. The strict signs < and > are read as <= and >=, and "<=="
    // passes as <=. A row without a label is named r_ and its index. A row may break before its
    // sign, after it or after its label.
    const row rows[] = {
        {" c1: x + 3 <= 10", "c1", ineq_type::less_equal, -c_infinity, 7, {{"x", 1}}},
        {" x + y >= 2", "r_0", ineq_type::greater_equal, 2, c_infinity, {{"x", 1}, {"y", 1}}},
        {" c1: x + y <=\n 5", "c1", ineq_type::less_equal, -c_infinity, 5, {{"x", 1}, {"y", 1}}},
        {" c1: x\n + y\n = 5", "c1", ineq_type::equality, 5, 5, {{"x", 1}, {"y", 1}}},
        {" c1:\n x - y > -inf", "c1", ineq_type::greater_equal, -c_infinity, c_infinity, {{"x", 1}, {"y", -1}}},
        {" c1: x <== 3", "c1", ineq_type::less_equal, -c_infinity, 3, {{"x", 1}}},
        {" c1: x < 3e2", "c1", ineq_type::less_equal, -c_infinity, 300, {{"x", 1}}},
        {" c1 : x + y - x <= 1", "c1", ineq_type::less_equal, -c_infinity, 1, {{"y", 1}}},
        {" c1: 2 x + 4 >= 1 \\ a comment", "c1", ineq_type::greater_equal, -3, c_infinity, {{"x", 2}}},
        {" c1: 0 x + y = 1", "c1", ineq_type::equality, 1, 1, {{"y", 1}}},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, std::string("max\n obj: x\nst\n") + r.constraint + "\nend\n");
        ASSERT_TRUE(outcome.ok) << r.constraint;
        const lp_storage& s = *outcome.storage;
        // Fatal, because row 0 is read next.
        ASSERT_EQ(s.get_row_count(), 1u) << r.constraint;
        const zb::lp::row_info& info = s.get_row_info(0);
        EXPECT_STREQ(info.name.c_str(), r.name) << r.constraint;
        EXPECT_EQ(info.ineq_type, r.type) << r.constraint;
        EXPECT_EQ(info.left_border, r.left) << r.constraint;
        EXPECT_EQ(info.right_border, r.right) << r.constraint;
        // Needed besides the values: in "x + y - x" and "0 x + y" the cell of x must be absent,
        // and cell_value cannot show that.
        EXPECT_EQ(s.get_cell_count(), r.cells.size()) << r.constraint;
        for (const auto& [name, value] : r.cells)
            EXPECT_EQ(cell_value(s, 0, name), value) << r.constraint << " " << name;
    }
}

TEST(lp_text_reader, a_failed_row_keeps_the_rows_around_it) {
    zb::testing::lp_text_env env;
    // The second c1 repeats a name, so that row is refused and the read fails, but the rows after
    // it are still taken in.
    const read_outcome outcome =
        read_lp(env, "max\n obj: x\nst\n c1: x <= 1\n c1: x + y <= 2\n c2: y >= 1\n x + y = 3\nend\n");
    EXPECT_FALSE(outcome.ok);
    const lp_storage& s = *outcome.storage;
    ASSERT_EQ(s.get_row_count(), 3u);
    EXPECT_STREQ(s.get_row_info(1).name.c_str(), "c2");
    // The number is the index in the storage, not the place in the file: the nameless row is the
    // fourth one written and the third one kept.
    EXPECT_STREQ(s.get_row_info(2).name.c_str(), "r_2");
}

TEST(lp_text_reader, bounds_statements) {
    struct row {
        const char* bound;
        double lower;
        double upper;
    };
    // A column starts with [0, +inf), and a statement changes just the side it names: "2 >= x"
    // gives [0, 2], and "x <= 0.5" after "-1 <= x <= 1" keeps the -1. Large values mean infinity,
    // as 1e20 and -1e30 show. On a shared line a signed number after a complete bound starts the
    // next one: "x <= +3 -2 <= x" reads as x <= 3 and -2 <= x, which gives [-2, 3].
    const row rows[] = {
        {" x >= -1e30", -c_infinity, c_infinity},
        {" x <= 1e20", 0, c_infinity},
        {" -inf <= x <= 5", -c_infinity, 5},
        {" -INFINITY < x < +Inf", -c_infinity, c_infinity},
        {" x = 3", 3, 3},
        {" x free", -c_infinity, c_infinity},
        {" x FREE", -c_infinity, c_infinity},
        {" 2 <= x", 2, c_infinity},
        {" 2 >= x", 0, 2},
        {" x>=-2.5e-1", -0.25, c_infinity},
        {" -1 <= x <= 1\n x <= 0.5", -1, 0.5},
        {" b1: x <= 4", 0, 4},
        {" 1e-3 <= x <= 1e-1", 0.001, 0.1},
        // Bounds that follow one another on a line are each read.
        {" 0 <= y <= 2 -1 <= x <= 1", -1, 1},
        {" x >= -1 y <= 2 x <= 3", -1, 3},
        {" x <= +3 -2 <= x", -2, 3},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome =
            read_lp(env, std::string("max\n obj: x\nst\n c: x + y <= 1\nbounds\n") + r.bound + "\nend\n");
        ASSERT_TRUE(outcome.ok) << r.bound;
        // Index 0 is x, since the objective comes first and names just that column. y enters
        // through the row, so the bounds on it concern a known column.
        const zb::lp::column_info& x = outcome.storage->get_col_info(0);
        EXPECT_EQ(x.lower_var_bound, r.lower) << r.bound;
        EXPECT_EQ(x.upper_var_bound, r.upper) << r.bound;
    }
}

TEST(lp_text_reader, failing_bound_statements) {
    // Some of these differ little from accepted forms. A number may stand first with <= or >=, but
    // not with =. Signs do not combine as they do in an expression, so --3 and +-3 are refused.
    // Text after a bound passes only if it is a complete bound itself: "x <= 3 - 1" would
    // otherwise read as x <= 3 and lose the rest.
    for (const char* bound :
         {" 3 = x", " x <= y", " 1 <= 2", " x", " x free ", " x <=", " x >= abc1",
          // Text after a bound, and values that are no numbers.
          " x <= 3 - 1", " x <= 3 + 1", " x <= 3 x", " x free free", " x free y <= 1", " x <= --3", " x <= +-3",
          " x <= 1.2.3", " x >= 1e5x", " x <= 1,5", " x <= 1 <= 2 <= 3", " -x <= 3", " x <= 1 y"}) {
        zb::testing::lp_text_env env;
        // Both names are used in the objective and the row, so a failure comes from the statement
        // itself. A bound on an unknown column would be skipped and the file accepted.
        const read_outcome outcome =
            read_lp(env, std::string("max\n obj: x + y\nst\n c: x + y <= 1\nbounds\n") + bound + "\nend\n");
        EXPECT_FALSE(outcome.ok) << bound;
    }
}

TEST(lp_text_reader, variable_types_keep_the_bounds_read) {
    zb::testing::lp_text_env env;
    // The bounds come before the type sections, so a type that reset them would show. The line "
    // g: b:c" has colons between its words and a g that is no column; neither fails the read.
    const read_outcome outcome = read_lp(env,
                                         "max\n obj: a + b + c + d + e + f\nst\n c: a + b <= 1\nbounds\n"
                                         " 2 <= b <= 9\n 1 <= d <= 4\nintegers\n a\ngenerals\n g: b:c\nbinaries\n"
                                         " d e\nsemi-continuous\n f\nsemi-integer\n c\nend\n");
    ASSERT_TRUE(outcome.ok);
    const lp_storage& s = *outcome.storage;
    EXPECT_EQ(s.get_var_type(column(s, "a")), zb::lp::var_type::integer);
    EXPECT_EQ(s.get_var_type(column(s, "b")), zb::lp::var_type::integer);
    // Becoming an integer leaves the range 2 to 9 alone.
    EXPECT_EQ(s.get_lower_var_bound(column(s, "b")), 2);
    EXPECT_EQ(s.get_upper_var_bound(column(s, "b")), 9);
    // c stands in the generals and later in the semi-integer section, and ends with the type of
    // the later one.
    EXPECT_EQ(s.get_var_type(column(s, "c")), zb::lp::var_type::semi_int);
    EXPECT_EQ(s.get_var_type(column(s, "f")), zb::lp::var_type::semi);
    // A binary column read with [0, +inf) is pulled to [0, 1] by the closing
    // validation; one with a finite upper bound of 4 too, with a warning.
    EXPECT_EQ(s.get_var_type(column(s, "e")), zb::lp::var_type::binary);
    EXPECT_EQ(s.get_upper_var_bound(column(s, "e")), 1);
    // The range 1 to 4 is cut to what it shares with [0, 1], which leaves the single value 1. A
    // reset to [0, 1] would have lost the lower bound that was read.
    EXPECT_EQ(s.get_lower_var_bound(column(s, "d")), 1);
    EXPECT_EQ(s.get_upper_var_bound(column(s, "d")), 1);
}

TEST(lp_text_reader, long_names_are_reported_and_cut) {
    zb::testing::lp_text_env env;
    // One character over the limit of 250.
    const std::string name(251, 'v');
    const read_outcome outcome = read_lp(env, "max\n obj: " + name + "\nst\n c: " + name + " <= 1\nend\n");
    ASSERT_TRUE(outcome.ok);
    // The objective and the row use the same long name. Both are cut to the same 250 characters,
    // so they still meet in one column.
    ASSERT_EQ(outcome.storage->get_col_count(), 1u);
    EXPECT_EQ(outcome.storage->get_col_info(0).name.size(), 250u);
    // The message quotes the name in full, before the cut.
    EXPECT_FALSE(env.message_starting("Variable name is too long (251 > 250 limit): " + name).empty());
}

TEST(lp_text_reader, reading_stops_at_the_first_line_after_end) {
    zb::testing::lp_text_env env;
    const read_outcome stopped = read_lp(env, "max\n obj: x\nst\n c: x <= 1\nend\n c2: x <= 2\n");
    ASSERT_TRUE(stopped.ok);
    // The row c2 after the end tag is not read, and it does not fail the file either.
    EXPECT_EQ(stopped.storage->get_row_count(), 1u);
    // A keyword line after "end" enters its section as usual.
    const read_outcome resumed = read_lp(env, "max\n obj: x\nst\n c: x <= 1\nend\nst\n c2: x <= 2\nend\n");
    ASSERT_TRUE(resumed.ok);
    // The second section adds to the model instead of starting a new one: c and c2 are both there.
    EXPECT_EQ(resumed.storage->get_row_count(), 2u);
}

TEST(lp_text_reader, column_only_model_gets_the_placeholder_row) {
    zb::testing::lp_text_env env;
    const read_outcome outcome = read_lp(env, "max\n obj: x + y\nend\n");
    ASSERT_TRUE(outcome.ok);
    // The row is made by the reader, as the text has none. It also explains why the table above
    // expects one parsed cell for a text that holds just an objective.
    ASSERT_EQ(outcome.storage->get_row_count(), 1u);
    EXPECT_STREQ(outcome.storage->get_row_info(0).name.c_str(), "dummy_row");
}

TEST(lp_text_reader, line_ends_comments_and_stray_bytes) {
    struct row {
        const char* label;
        // A std::string and not a const char*, so that the row with NUL bytes keeps its full
        // length. That literal has the s suffix for the same reason.
        std::string text;
    };
    const row rows[] = {
        {"crlf", "max\r\n obj: x + y\r\nst\r\n c1: x + y <= 4\r\nend\r\n"},
        {"comments", "\\ head\nmax \\ sense\n obj: x + y \\ tail\n\\ whole line\nst\n c1: x + y <= 4\nend\n"},
        {"blank lines", "max\n\n\n obj: x + y\n   \t\nst\n\n c1: x + y <= 4\nend"},
        {"nul byte", "max\n obj: x + y\n\0\0\nst\n c1: x + y <= 4\nend\n"s},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        const read_outcome outcome = read_lp(env, r.text);
        ASSERT_TRUE(outcome.ok) << r.label;
        // A line end left on a name would show here: "y\r" from the objective and "y" from the row
        // would be two columns, three in all.
        EXPECT_EQ(outcome.storage->get_col_count(), 2u) << r.label;
        EXPECT_EQ(outcome.storage->get_row_count(), 1u) << r.label;
        // Checks the number at the end of the row, where a carriage return or the NUL line before
        // the section could have spoiled the read.
        EXPECT_EQ(outcome.storage->get_row_right_border(0), 4) << r.label;
    }
}

TEST(lp_text_reader, a_parser_object_reads_one_file_after_another) {
    zb::testing::lp_text_env env;
    ibm_lp_parser parser;
    // Starts with a refused file, so that the parser has something to leave behind: a column x, an
    // error state and a row called c1.
    ASSERT_FALSE(parser.parse_file_data(env.file("a.lp", "max\n obj: x\nst\n c1: x =< 1\nend\n")));
    // Uses the row name c1 again. Had the names of the first read survived, this row would be
    // refused as a duplicate.
    ASSERT_TRUE(parser.parse_file_data(env.file("b.lp", "max\n obj: y\nst\n c1: y <= 1\nend\n")));
    // The column y alone; x from the first file must be gone.
    EXPECT_EQ(parser.storage->get_col_count(), 1u);
    EXPECT_EQ(parser.storage->get_row_count(), 1u);
    // The text of the file is not kept once the read is over.
    EXPECT_TRUE(parser.file_data.empty());
}

TEST(lp_text_reader, load_info_messages_follow_the_setting) {
    zb::testing::lp_text_env env;
    // Has to be set before the read, as the messages below are written while the file is parsed.
    env.params().set_bool(zb::core_param::show_file_load_info, true);
    // The outcome is dropped on purpose: this test looks at the log alone.
    read_lp(env, "maximize my model\n profit: x\nst\n c: x <= 1\nend\n");
    EXPECT_TRUE(env.logged("Model name from CPLX_LP file = <my model>"));
    EXPECT_TRUE(env.logged("   CPLX_LP file : Objective function name = <profit> in line 2"));
    // The tag is quoted as the file spells it, and lines count from 1.
    EXPECT_TRUE(env.logged("   CPLX_LP file : tag <st>[code=2] in line 3"));
}

TEST(lp_text_reader, name_table_keeps_every_name_through_growth) {
    zb::kova::name_index_table table;
    // A lookup in a table that has had no insert must give npos and not touch storage that may not
    // exist yet.
    EXPECT_EQ(table.find("x"), zb::kova::name_index_table::npos);
    // Enough names to take the table through growth, with the number in the name as its value, so
    // that the loop below can spot a mixed-up entry.
    for (std::uint64_t k = 0; k < 5000; ++k) ASSERT_TRUE(table.insert("n" + std::to_string(k), k));
    // A second insert of a name returns false and leaves the first value: the loop below still
    // expects 17 for n17, not 99.
    EXPECT_FALSE(table.insert("n17", 99));
    // The empty name is a key like others, so an empty slot must not be recognised by an empty
    // name alone.
    EXPECT_TRUE(table.insert("", 5000));
    // The 5000 names and the empty one; the refused n17 is not counted.
    EXPECT_EQ(table.size(), 5001u);
    for (std::uint64_t k = 0; k < 5000; ++k) ASSERT_EQ(table.find("n" + std::to_string(k)), k);
    EXPECT_EQ(table.find(""), 5000u);
    EXPECT_EQ(table.find("n5000"), zb::kova::name_index_table::npos);
    // Names match in full length, so a trailing blank makes another name.
    EXPECT_EQ(table.find("n1 "), zb::kova::name_index_table::npos);
    table.clear();
    EXPECT_EQ(table.find("n1"), zb::kova::name_index_table::npos);
}

// The fixture files of the data folder, which also seed the fuzzer.
TEST(lp_text_reader, fixture_files) {
    const std::string dir = (zb::testing::formats_test_data_dir() / "lp").string();
    struct row {
        const char* file;
        bool ok;
        // Rows and cells are compared just for files that are read, so the zeros given for the
        // malformed file are no expectation. Its columns and quadratic entries are compared.
        std::uint64_t rows;
        std::uint64_t cols;
        std::uint64_t cells;
        std::uint64_t quad;
    };
    const row rows[] = {
        {"small.lp", true, 3, 2, 6, 0},
        {"quadratic.lp", true, 2, 2, 4, 3},
        {"mixed.lp", true, 3, 5, 8, 0},
        {"crlf.lp", true, 2, 2, 4, 0},
        {"malformed.lp", false, 0, 2, 0, 0},
    };
    for (const row& r : rows) {
        zb::testing::lp_text_env env;
        ibm_lp_parser parser;
        EXPECT_EQ(parser.parse_file_data(dir + "/" + r.file), r.ok) << r.file;
        // A refused file leaves a storage too, and the column check below relies on it.
        ASSERT_NE(parser.storage, nullptr) << r.file;
        const lp_storage& s = *parser.storage;
        if (r.ok) {
            EXPECT_EQ(s.get_row_count(), r.rows) << r.file;
            EXPECT_EQ(s.get_cell_count(), r.cells) << r.file;
        }
        EXPECT_EQ(s.get_col_count(), r.cols) << r.file;
        EXPECT_EQ(s.get_objective_quad_count(), r.quad) << r.file;
    }
}

TEST(lp_text_reader, fixture_values) {
    const std::string dir = (zb::testing::formats_test_data_dir() / "lp").string();
    zb::testing::lp_text_env env;
    ibm_lp_parser parser;
    ASSERT_TRUE(parser.parse_file_data(dir + "/mixed.lp"));
    const lp_storage& s = *parser.storage;
    EXPECT_EQ(s.get_objective_name(), "cost");
    // The columns are looked up by name, so these checks do not depend on the order in which the
    // file mentions them. The rows, in contrast, are read by index and follow the file.
    EXPECT_EQ(objective_coef(s, "b"), 20);
    EXPECT_EQ(objective_coef(s, "c"), 0.25);
    EXPECT_EQ(s.get_row_left_border(0), 10);
    EXPECT_EQ(s.get_row_right_border(2), 8.5);
    EXPECT_STREQ(s.get_row_info(2).name.c_str(), "r_cap");
    EXPECT_EQ(s.get_lower_var_bound(column(s, "a")), -c_infinity);
    EXPECT_EQ(s.get_upper_var_bound(column(s, "b")), c_infinity);
    EXPECT_EQ(s.get_var_type(column(s, "a")), zb::lp::var_type::integer);
    EXPECT_EQ(s.get_var_type(column(s, "d")), zb::lp::var_type::binary);
    EXPECT_EQ(s.get_upper_var_bound(column(s, "e")), 1);
    EXPECT_EQ(s.get_var_type(column(s, "c")), zb::lp::var_type::semi);

    // The same parser goes on to the next file. The reference s was bound before this read, so the
    // checks go through parser.storage again.
    ASSERT_TRUE(parser.parse_file_data(dir + "/quadratic.lp"));
    EXPECT_EQ(quad(*parser.storage, "x", "x"), 1);
    EXPECT_EQ(quad(*parser.storage, "x", "y"), 2);
    EXPECT_EQ(quad(*parser.storage, "y", "y"), 2);

    // Three messages from one read show that the parser goes on after a refused row and reports
    // the later ones as well.
    ASSERT_FALSE(parser.parse_file_data(dir + "/malformed.lp"));
    EXPECT_FALSE(env.message_starting("Relation sign <=<> is not supported in CPLX_LP file").empty());
    EXPECT_FALSE(env.message_starting("Right part <5 + y> of row <c2> is not a number in CPLX_LP file.").empty());
    // A row with two signs is split at the first. What follows it, second sign included, is taken
    // for the right part, and "x - y <= 1" is no number.
    EXPECT_FALSE(env.message_starting("Right part <x - y <= 1> of row <c3> is not a number").empty());
}

}  // namespace
