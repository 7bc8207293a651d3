// LINH's MPS files: the free-format reader (sections, data, refusals), the
// fixed-format reader and the fallback to it, and the writer with its
// round trips through both readers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/io/HgMPSIO.h"
#include "solvers/linh/io/tests/model_file_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::dump;
using testing::kInf;
using testing::kOk;
using testing::kWarning;
using testing::model_files;

// Shares the role of the fixture's kOk and kWarning. In the case tables this code makes `expected`
// an error text; with the other two it is a model dump.
constexpr FilereaderRetcode kParserError = FilereaderRetcode::kParserError;

// One row of the case tables: a whole MPS text, the result code and what to compare afterwards.
// The name becomes the googletest case suffix, so it may hold only letters, digits and underscores
// and must be unique within its suite. The free and the fixed suite may share a name, as they do
// with duplicate_row_names.
struct mps_case {
    const char* name;
    // An owning string and not a pointer, because the texts are joined at run time from kHead,
    // rangedModel, fx and fixedModel; a pointer into such a temporary would dangle by the time the
    // test runs.
    std::string text;
    // Compared exactly: a read that ends in kWarning fails a case stated with kOk, so a new
    // warning in a reader shows up here even when the model is unchanged.
    FilereaderRetcode code;
    // The model read, or for a failed read the error logged (empty: none).
    std::string expected;
};

// Reads one case and compares either the model or the error log. The caller sets the reader
// options on `files` beforehand, since the read uses them as they stand. It also has to pass a
// fresh model_files for each case: the log belongs to that object, and errors left by an earlier
// read would fail this one.
void check(const mps_case& c, model_files& files) {
    HgModel model;
    // The false selects the MPS reader by writing the text to model.mps. This is EXPECT and not
    // ASSERT, so a wrong code is still followed by the model or log comparison, which usually
    // tells more.
    EXPECT_EQ(files.read(c.text, false, model), c.code);
    // The branch follows the code the case expects, not the one the reader returned. A read that
    // fails unexpectedly is therefore compared by its dump, and the report shows how much of the
    // model was left.
    if (c.code == kOk || c.code == kWarning) {
        EXPECT_EQ(dump(model), c.expected);
        // This holds for kWarning too: a reader that accepts a file must not also log an error,
        // and whatever it warns about has to stay out of the error list.
        EXPECT_TRUE(files.errors().empty());
    } else if (!c.expected.empty()) {
        // The whole list is compared with a list of one, so a second error line, another wording
        // or another line number in the message fails the case.
        EXPECT_EQ(files.errors(), std::vector<std::string>{c.expected});
    } else {
        // A refusal with an empty `expected` has to be a silent one, as in no_endata, where the
        // reader returns kParserError and logs no error.
        EXPECT_TRUE(files.errors().empty());
    }
}

const std::string kHead = "NAME t\nROWS\n N obj\n";

// Minimise x with the E row x = 5, a range on it and x <= 10, the objective
// constant 10.
std::string rangedModel(const char* range) {
    // The sign of the range on an E row picks the side of the right-hand side it extends to: with
    // 5 on the right, "-2" gives c[3,5] and "2" gives c[5,7]. The 10 on the objective row enters
    // the model negated and is dumped as off=-10.
    return kHead + " E c\nCOLUMNS\n x obj 1 c 1\nRHS\n RHS c 5 obj 10\nRANGES\n RNG c " + range +
           "\nBOUNDS\n UP BND x 10\nENDATA\n";
}

// Builds one L row and one column x whose single cell is given count + 1 times, so `count` is the
// number of repeats and not of entries. The row has no RHS record and reads as [-inf,0].
std::string duplicateEntries(int count) {
    std::string text = kHead + " L row1\nCOLUMNS\n";
    // The loop includes i == count. A count of 200 writes the values 1 to 201: the 1 is the entry
    // proper and the other 200 are its duplicates. The values differ so that the dump shows which
    // one was kept.
    for (int i = 0; i <= count; i++) text += " x row1 " + std::to_string(i + 1) + "\n";
    // The ENDATA line is needed: without it the free reader refuses the file, as the no_endata
    // case shows, and the duplicates would never be reported.
    return text + "ENDATA\n";
}

// Adds nothing to the googletest base; it gives the free-format cases a suite of their own. The
// cases run with the default options, under which the free-format reader is the one that starts.
class linh_mps_free : public ::testing::TestWithParam<mps_case> {};

// Each case builds its own model_files and so has its own scratch folder, options and log. Cases
// can run in any order, or alone, without seeing each other's errors.
TEST_P(linh_mps_free, text_gives_the_model_or_the_error) {
    model_files files;
    check(GetParam(), files);
}

// Columns without bounds read as [0,inf] and L rows without an RHS as [-inf,0]. On L and G rows
// only the size of a range counts: 5 with range -2 gives l[3,5] and g[5,7]. Between integer
// markers, a column without bounds becomes [0,1], UP 10 gives [0,10] and MI gives [-inf,inf]. A
// QUADOBJ entry stands for its mirror too, so "x y 2" gives q(x,y) and q(y,x); the same entry in
// QMATRIX gives q(y,x) alone, the second name being the row.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_mps_free,
    ::testing::Values(
        mps_case{"negative_range_on_e_row", rangedModel("-2"), kOk, "min off=-10 | x[0,10] c=1 || c[3,5]: x=1"},
        mps_case{"positive_range_on_e_row", rangedModel("2"), kOk, "min off=-10 | x[0,10] c=1 || c[5,7]: x=1"},
        mps_case{"ranges_on_l_and_g_rows",
                 kHead + " L l\n G g\nCOLUMNS\n x l 1 g 1\nRHS\n RHS l 5 g 5\nRANGES\n RNG l -2 g -2\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] || l[3,5]: x=1 || g[5,7]: x=1"},
        mps_case{"no_endata", kHead + " L c\nCOLUMNS\n x c 1\n", kParserError, ""},
        mps_case{
            "indicators_section", kHead + " L c\nCOLUMNS\n x c 1\nINDICATORS\n IF c x 1\nENDATA\n", kParserError,
            "MPS file reader cannot parse INDICATORS section in line 7: its records would be left out of the model"},
        mps_case{"keywords_in_any_case", "name t\nrows\n N obj\n L c\ncolumns\n x obj 1 c 2\nrhs\n r c 4\nendata\n",
                 kOk, "min off=0 | x[0,inf] c=1 || c[-inf,4]: x=2"},
        mps_case{"objsense_max_on_its_line", "NAME t\nOBJSENSE MAX\nROWS\n N obj\nCOLUMNS\n x obj 1\nENDATA\n", kOk,
                 "max off=0 | x[0,inf] c=1"},
        mps_case{"objsense_maximize_on_its_line",
                 "NAME t\nOBJSENSE MAXIMIZE\nROWS\n N obj\nCOLUMNS\n x obj 1\nENDATA\n", kOk,
                 "max off=0 | x[0,inf] c=1"},
        mps_case{"objsense_maximize_below", "NAME t\nOBJSENSE\n MAXIMIZE\nROWS\n N obj\nCOLUMNS\n x obj 1\nENDATA\n",
                 kOk, "max off=0 | x[0,inf] c=1"},
        // Only the sense words are read: any other word is refused.
        mps_case{"objsense_other_word_below",
                 "NAME t\nOBJSENSE\n MAXIMIZATION\nROWS\n N obj\nCOLUMNS\n x obj 1\nENDATA\n", kParserError,
                 "Unknown OBJSENSE word \"MAXIMIZATION\" in line 3 of MPS file (the words are MIN, MINIMIZE, MINIMISE, "
                 "MINIMUM, MAX, MAXIMIZE, MAXIMISE, MAXIMUM)"},
        mps_case{"no_objective_row", "NAME t\nROWS\n L c\nCOLUMNS\n x c 1\nENDATA\n", kWarning,
                 "min off=0 | x[0,inf] || c[-inf,0]: x=1"},
        mps_case{"second_n_row_is_dropped",
                 kHead + " N other\n L c\nCOLUMNS\n x obj 1 other 3\n x c 1\nRHS\n R other 7 c 2\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=1 || c[-inf,2]: x=1"},
        mps_case{"d_exponent", kHead + "COLUMNS\n x obj 1.5D2\n y obj +2.5e-1\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=150 | y[0,inf] c=0.25"},
        mps_case{"value_that_is_no_number", kHead + " L c\nCOLUMNS\n x c abc\nENDATA\n", kParserError,
                 "Entry \"abc\" in line 6 of MPS file is not a number"},
        mps_case{"value_with_trailing_text", kHead + " L c\nCOLUMNS\n x c 1.5x\nENDATA\n", kParserError,
                 "Entry \"1.5x\" in line 6 of MPS file is not a number"},
        mps_case{"nan_coefficient", kHead + " L c\nCOLUMNS\n x c nan\nENDATA\n", kParserError,
                 "Coefficient for column \"x\" is NaN"},
        mps_case{"indented_comment_is_data", kHead + "  * note\nCOLUMNS\nENDATA\n", kParserError,
                 "Entry \"* note\" in ROWS section of MPS file is unidentified"},
        // One name for two rows: the entries of one would go to the other.
        mps_case{"duplicate_row_names", kHead + " L c\n G c\nCOLUMNS\n x c 1\nENDATA\n", kParserError,
                 "Row name \"c\" in line 5 of MPS file is given to a second row"},
        mps_case{"row_named_like_the_objective", kHead + " L obj\nCOLUMNS\n x obj 1\nENDATA\n", kParserError,
                 "Row name \"obj\" in line 4 of MPS file is given to a second row"},
        mps_case{"objective_named_like_a_row", "NAME t\nROWS\n L c\n N c\nCOLUMNS\n x c 1\nENDATA\n", kParserError,
                 "Row name \"c\" in line 4 of MPS file is given to a second row"},
        mps_case{"free_rows_may_repeat_n_row_names",
                 kHead + " N other\n N other\n N obj\n L c\nCOLUMNS\n x obj 1 other 2\n x c 1\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=1 || c[-inf,0]: x=1"},
        mps_case{"integer_markers",
                 kHead +
                     "COLUMNS\n M1 'MARKER' 'INTORG'\n a obj 1\n b obj 1\n c obj 1\n M2 'MARKER' 'INTEND'\n d obj 1\n"
                     "BOUNDS\n UP BND b 10\n MI BND c\nENDATA\n",
                 kOk, "min off=0 | a[0,1]:1 c=1 | b[0,10]:1 c=1 | c[-inf,inf]:1 c=1 | d[0,inf]:0 c=1"},
        mps_case{"marker_out_of_order", kHead + "COLUMNS\n M2 'MARKER' 'INTEND'\nENDATA\n", kParserError,
                 "Integrality marker error in COLUMNS section of MPS file"},
        mps_case{"bound_types",
                 kHead + "COLUMNS\n a obj 1\n b obj 1\n c obj 1\n d obj 1\n e obj 1\n f obj 1\nBOUNDS\n LI BND a 2.5\n"
                         " BV BND b\n UP BND c -5\n SC BND d 4\n FR BND e\n PL BND e\n FX BND f 3\nENDATA\n",
                 kWarning,
                 "min off=0 | a[2.5,inf]:1 c=1 | b[0,1]:1 c=1 | c[-inf,-5]:0 c=1 | d[0,4]:2 c=1 | e[-inf,inf]:0 c=1 | "
                 "f[3,3]:0 c=1"},
        // A record naming a row or column that is not (yet) defined would
        // be lost, or would make a column of its own: refused with its line.
        mps_case{"bound_of_an_undefined_column", kHead + "COLUMNS\n x obj 1\nBOUNDS\n FX BND f 3\nENDATA\n",
                 kParserError,
                 "Column name \"f\" in line 7 of the BOUNDS section of MPS file is not defined (in COLUMNS before it)"},
        mps_case{"bounds_before_the_columns", kHead + "BOUNDS\n UP BND x 3\nCOLUMNS\n x obj 1\nENDATA\n", kParserError,
                 "Column name \"x\" in line 5 of the BOUNDS section of MPS file is not defined (in COLUMNS before it)"},
        mps_case{"rhs_of_an_undefined_row", kHead + " L c\nCOLUMNS\n x c 1\nRHS\n RHS c 1 d 2\nENDATA\n", kParserError,
                 "Row name \"d\" in line 8 of the RHS section of MPS file is not defined (in ROWS before it)"},
        mps_case{"range_of_an_undefined_row", kHead + " L c\nCOLUMNS\n x c 1\nRANGES\n RNG d 2\nENDATA\n", kParserError,
                 "Row name \"d\" in line 8 of the RANGES section of MPS file is not defined (in ROWS before it)"},
        mps_case{"bound_type_in_lower_case", kHead + "COLUMNS\n x obj 1\nBOUNDS\n up BND x 4\nENDATA\n", kParserError,
                 "Entry in BOUNDS section of MPS file is of type \"up\""},
        mps_case{"quadobj_mirrors", kHead + "COLUMNS\n x obj 1\n y obj 1\nQUADOBJ\n x x 4\n x y 2\n x y 0\nENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=4 q(x,y)=2 q(y,x)=2"},
        mps_case{"qmatrix_as_written", kHead + "COLUMNS\n x obj 1\n y obj 1\nQMATRIX\n x x 4\n x y 2\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=4 q(y,x)=2"},
        // An entry of a column that COLUMNS did not define would make a
        // column of its own: refused with its line, in every section.
        mps_case{"qsection_entry_of_an_undefined_column", kHead + "COLUMNS\n x obj 1\nQSECTION obj\n x z 2\nENDATA\n",
                 kParserError,
                 "Column name \"z\" in line 7 of the QSECTION section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        mps_case{"quadobj_entry_of_an_undefined_first_column", kHead + "COLUMNS\n x obj 1\nQUADOBJ\n z x 2\nENDATA\n",
                 kParserError,
                 "Column name \"z\" in line 7 of the QUADOBJ section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        mps_case{"qmatrix_entry_of_an_undefined_column_in_a_second_pair",
                 kHead + "COLUMNS\n x obj 1\nQMATRIX\n x x 4 w 2\nENDATA\n", kParserError,
                 "Column name \"w\" in line 7 of the QMATRIX section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        // QSECTION gives the symmetric matrix in full or by one triangle:
        // both read alike, a pair given twice is not counted twice.
        mps_case{"qsection_in_full",
                 kHead + "COLUMNS\n x obj 1\n y obj 1\nQSECTION obj\n x x 4\n x y 2\n y x 2\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=4 q(x,y)=2 q(y,x)=2"},
        mps_case{"qsection_by_a_triangle",
                 kHead + "COLUMNS\n x obj 1\n y obj 1\nQSECTION obj\n x x 4\n y x 2\nENDATA\n", kOk,
                 "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=4 q(x,y)=2 q(y,x)=2"},
        mps_case{"qcmatrix_of_a_constraint_row", kHead + " L c\nCOLUMNS\n x c 1\nQCMATRIX c\nENDATA\n", kParserError,
                 "Quadratic rows not supported by LINH: row \"c\" in line 7 of the QCMATRIX section header of MPS file "
                 "is a constraint row"},
        // The coefficients of a row the file does not define: refused.
        mps_case{"qcmatrix_of_an_unknown_row", kHead + " L c\nCOLUMNS\n x c 1\nQCMATRIX nothere\n x x 1\nENDATA\n",
                 kParserError,
                 "Row name \"nothere\" in line 7 of the QCMATRIX section header of MPS file is not defined (in ROWS "
                 "before it)"},
        mps_case{"cone", kHead + "COLUMNS\n x obj 1\nCSECTION c1 2.5 PPOW\n x\nENDATA\n", kParserError,
                 "Cones not supported by LINH"},
        mps_case{"cone_without_type", kHead + "COLUMNS\n x obj 1\nCSECTION c1\nENDATA\n", kParserError,
                 "Cone type missing in CSECTION c1"},
        mps_case{"cone_type_in_lower_case", kHead + "COLUMNS\n x obj 1\nCSECTION c1 quad\nENDATA\n", kParserError,
                 "Unrecognized cone type quad"},
        mps_case{"sos", kHead + "COLUMNS\n x obj 1\nSOS\n S1 s1\n x 1\nENDATA\n", kParserError,
                 "SOS not supported by LINH: the section in line 6 of MPS file would be left out of the model"},
        mps_case{"sos_member_before_header", kHead + "COLUMNS\n x obj 1\nSOS\n x 1\nENDATA\n", kParserError,
                 "SOS type missing before x 1."},
        mps_case{"rhs_line_without_pair", kHead + " L c\nCOLUMNS\n x c 1\nRHS\n RHS\nENDATA\n", kParserError,
                 "No bound given for row \"\""},
        mps_case{"second_pair_without_value", kHead + " L c\n L d\nCOLUMNS\n x c 1 d\nENDATA\n", kParserError,
                 "No coefficient given for column \"x\""},
        mps_case{"cell_of_an_undefined_row", kHead + " L c\nCOLUMNS\n x c 1 nosuchrow 2\nENDATA\n", kParserError,
                 "Row name \"nosuchrow\" in line 6 of the COLUMNS section of MPS file is not defined (in ROWS before "
                 "it)"}),
    [](const ::testing::TestParamInfo<mps_case>& param) { return std::string(param.param.name); });

// A problem that repeats is logged when its count reaches a power of two, which keeps a large bad
// file from flooding the log, and a summary at the end gives the full count.
TEST(linh_mps_free, repeated_problems_are_logged_at_powers_of_two) {
    model_files files;
    HgModel model;
    // ASSERT, because the log counts and the dump below mean nothing unless the file was read to
    // its end with a warning.
    ASSERT_EQ(files.read(duplicateEntries(200), false, model), kWarning);
    // With 200 repeats the powers of two reached are 1, 2, 4, 8, 16, 32, 64 and 128, which makes
    // eight lines. The next one would come at 256.
    EXPECT_EQ(files.root.log().lines_with("has duplicate nonzero").size(), 8u);
    // The summary counts all 200 repeats, including those that had no line of their own. The first
    // entry is not a duplicate and is left out of the count.
    EXPECT_TRUE(
        files.logged("COLUMNS section: ignored 0 undefined rows 0 duplicate cost values and 200 duplicate "
                     "matrix values"));
    // The first value, 1, is kept out of the 201 given. Adding them up or taking the last would
    // show here as another coefficient.
    EXPECT_EQ(dump(model), "min off=0 | x[0,inf] || row1[-inf,0]: x=1");
}

// ---- fixed format ----

std::string pad(const std::string& text, size_t width) {
    // Fills up with blanks on the right, so pad("x", 8) is the x and seven blanks. Text as long as
    // the width or longer comes back uncut, and what follows it then moves to the right, out of
    // its fixed column. Callers have to keep names within eight characters.
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

// A data line in the fixed columns: type at 1, names at 4 and 14, value at
// 24, a second pair at 39 and 49.
std::string fx(const std::string& type, const std::string& name1, const std::string& name2 = "",
               const std::string& value = "", const std::string& name3 = "", const std::string& value2 = "") {
    // The columns count from 0. Empty fields are still written as blanks so that later ones keep
    // their place: fx("", "x", "obj", "1") starts with four blanks, then x stands at 4, obj at 14
    // and 1 at 24. The value is not padded, as it may end the line.
    std::string line = " " + pad(type, 2) + " " + pad(name1, 8) + "  " + pad(name2, 8) + "  " + value;
    // The first value has columns 24 to 38, fifteen characters, before it would push the second
    // pair out of place. The name then fills 39 to 46 and two blanks bring value2 to 49. Without
    // name3, value2 is ignored.
    if (!name3.empty()) line = pad(line, 39) + pad(name3, 8) + "  " + value2;
    return line + "\n";
}

// A fixed-format model with columns x, y and z, each with cost 1 and coefficient 1 in c1 <= 10,
// around the BOUNDS records to be tested. `bounds` is one or more whole lines from fx, each ending
// in its newline.
std::string fixedModel(const std::string& bounds) {
    return "NAME          T\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" +
           fx("", "x", "obj", "1", "c1", "1") + fx("", "y", "obj", "1", "c1", "1") +
           fx("", "z", "obj", "1", "c1", "1") + "RHS\n" + fx("", "RHS", "c1", "10") + "BOUNDS\n" + bounds + "ENDATA\n";
}

// The same case type and the same check as the free suite, under its own name, so that one kind of
// input can be stated for both readers.
class linh_mps_fixed : public ::testing::TestWithParam<mps_case> {};

TEST_P(linh_mps_fixed, text_gives_the_model_or_the_error) {
    model_files files;
    // Has to come before check, which reads with these options. Left at the default, the text
    // would go to the free-format reader first and the case would not test the fixed one.
    files.options.mps_parser_type_free = false;
    check(GetParam(), files);
}

// Fields are taken by column, so names such as "my row" and "c 2" stay whole. A second RHS value
// replaces the first, unlike a second cell value: e1 gets 4 and then 5, and with range -3 reads as
// [2,5]. In long_line_is_read_whole the insert at 50 falls right after the second value, so 150
// blanks and a word follow it, and c2 must still get x=2 and the next line must still be read as a
// record of its own.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_mps_fixed,
    ::testing::Values(
        mps_case{"integer_bound_types_make_integers",
                 fixedModel(fx("LI", "BND", "x", "2") + fx("UI", "BND", "y", "7") + fx("BV", "BND", "z")), kOk,
                 "min off=0 | x[2,inf]:1 c=1 | y[0,7]:1 c=1 | z[0,1]:1 c=1 || c1[-inf,10]: x=1 y=1 z=1"},
        mps_case{"semi_bound_types",
                 fixedModel(fx("SC", "BND", "x", "4") + fx("MI", "BND", "y") + fx("UP", "BND", "z", "-4")), kWarning,
                 "min off=0 | x[0,4]:2 c=1 | y[-inf,inf]:0 c=1 | z[-inf,-4]:0 c=1 || c1[-inf,10]: x=1 y=1 z=1"},
        mps_case{"duplicate_row_names",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + fx("G", "c1") + "COLUMNS\n" +
                     fx("", "x", "c1", "1") + "ENDATA\n",
                 kParserError, "Row name \"c1\" in line 5 of MPS file is given to a second row"},
        mps_case{"row_named_like_the_objective",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "ENDATA\n",
                 kParserError, "Row name \"obj\" in line 4 of MPS file is given to a second row"},
        // Records of rows or columns not (yet) defined: refused with the line.
        mps_case{"bound_of_an_undefined_column", fixedModel(fx("UP", "BND", "w", "4")), kParserError,
                 "Column name \"w\" in line 12 of the BOUNDS section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        mps_case{"rhs_of_an_undefined_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "c1", "1") + "RHS\n" +
                     fx("", "RHS", "c1", "4", "c 2", "5") + "ENDATA\n",
                 kParserError,
                 "Row name \"c 2\" in line 8 of the RHS section of MPS file is not defined (in ROWS before it)"},
        mps_case{"range_of_an_undefined_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "c1", "1") + "RANGES\n" +
                     fx("", "RNG", "c2", "4") + "ENDATA\n",
                 kParserError,
                 "Row name \"c2\" in line 8 of the RANGES section of MPS file is not defined (in ROWS before it)"},
        mps_case{"cell_of_an_undefined_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "c1", "1", "c2", "1") +
                     "ENDATA\n",
                 kParserError,
                 "Row name \"c2\" in line 6 of the COLUMNS section of MPS file is not defined (in ROWS before it)"},
        mps_case{"quadratic_entry_of_an_undefined_column",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "QUADOBJ\n" +
                     fx("", "x", "x", "2") + fx("", "x", "w 2", "1") + "ENDATA\n",
                 kParserError,
                 "Column name \"w 2\" in line 8 of the QUADOBJ section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        mps_case{"quadratic_entry_of_an_undefined_first_column",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "QUADOBJ\n" +
                     fx("", "v", "x", "1") + "ENDATA\n",
                 kParserError,
                 "Column name \"v\" in line 7 of the QUADOBJ section of MPS file is not defined (in COLUMNS before "
                 "it)"},
        mps_case{"unknown_bound_type", fixedModel(fx("XX", "BND", "x", "4")), kParserError,
                 "Entry in BOUNDS section of MPS file is of type \"XX\""},
        mps_case{"unknown_row_type",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("l", "c1") + "COLUMNS\n" + fx("", "x", "c1", "1") + "ENDATA\n",
                 kParserError, "Entry \"l\" in ROWS section of MPS file is unidentified"},
        mps_case{"value_that_is_no_number", fixedModel(fx("UP", "BND", "x", "abc")), kParserError,
                 "Entry \"abc\" in line 12 of MPS file is not a number"},
        mps_case{"long_line_is_read_whole",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + fx("L", "c2") + "COLUMNS\n" +
                     fx("", "x", "c1", "1", "c2", "2").insert(50, std::string(150, ' ') + "ignored ") +
                     fx("", "y", "c2", "3") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] | y[0,inf] || c1[-inf,0]: x=1 || c2[-inf,0]: x=2 y=3"},
        mps_case{"names_with_blanks",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("E", "my row") + "COLUMNS\n" +
                     fx("", "a b", "obj", "1", "my row", "2") + "RHS\n" + fx("", "RHS", "my row", "4") + "ENDATA\n",
                 kOk, "min off=0 | a b[0,inf] c=1 || my row[4,4]: a b=2"},
        mps_case{"objective_rhs_and_ranges",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("E", "e1") + fx("E", "e2") + fx("G", "g") + "COLUMNS\n" +
                     fx("", "x", "e1", "1", "e2", "1") + fx("", "x", "g", "1") + "RHS\n" +
                     fx("", "RHS", "obj", "10", "e1", "4") + fx("", "RHS", "e1", "5", "e2", "5") +
                     fx("", "RHS", "g", "5") + "RANGES\n" + fx("", "RNG", "e1", "-3", "e2", "3") +
                     fx("", "RNG", "g", "-3") + "ENDATA\n",
                 kOk, "min off=-10 | x[0,inf] || e1[2,5]: x=1 || e2[5,8]: x=1 || g[5,8]: x=1"},
        mps_case{"objsense_max",
                 "NAME\nOBJSENSE\n  MAX\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "ENDATA\n",
                 kOk, "max off=0 | x[0,inf] c=1"},
        mps_case{
            "objsense_shifted",
            "NAME\nOBJSENSE\n    MAX\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "ENDATA\n",
            kOk, "max off=0 | x[0,inf] c=1"},
        mps_case{"marker_columns",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + "    MARKER    'MARKER'                 'INTORG'\n" +
                     fx("", "a", "obj", "1") + fx("", "b", "obj", "1") +
                     "    MARKER    'MARKER'                 'INTEND'\n" + fx("", "c", "obj", "1") + "BOUNDS\n" +
                     fx("MI", "BND", "b") + "ENDATA\n",
                 kOk, "min off=0 | a[0,1]:1 c=1 | b[-inf,inf]:1 c=1 | c[0,inf]:0 c=1"},
        mps_case{"bounds_right_after_columns",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "BOUNDS\n" +
                     fx("UP", "BND", "x", "4") + "ENDATA\n",
                 kOk, "min off=0 | x[0,4] c=1"},
        mps_case{"quadobj_lower_triangle",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + fx("", "y", "obj", "1") +
                     "QUADOBJ\n" + fx("", "x", "x", "2") + fx("", "x", "y", "1") + fx("", "y", "y", "2") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=2 q(x,y)=1 q(y,x)=1 q(y,y)=2"},
        // As on the free reader, the entries come in any order, each
        // standing for its mirror too.
        mps_case{"quadobj_above_the_diagonal",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + fx("", "y", "obj", "1") +
                     "QUADOBJ\n" + fx("", "x", "x", "2") + fx("", "y", "y", "2") + fx("", "y", "x", "1") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=2 q(x,y)=1 q(y,x)=1 q(y,y)=2"},
        mps_case{"qmatrix_in_full_by_rows",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + fx("", "y", "obj", "1") +
                     "QMATRIX\n" + fx("", "x", "x", "2") + fx("", "y", "x", "1") + fx("", "x", "y", "1") +
                     fx("", "y", "y", "2") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 q(x,x)=2 q(x,y)=1 q(y,x)=1 q(y,y)=2"},
        mps_case{"columns_in_two_sections",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + fx("L", "c2") + "COLUMNS\n" +
                     fx("", "x", "c1", "1") + "RHS\n" + fx("", "RHS", "c1", "4") + "COLUMNS\n" +
                     fx("", "y", "c2", "2") + fx("", "z", "c1", "3") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] | y[0,inf] | z[0,inf] || c1[-inf,4]: x=1 z=3 || c2[-inf,0]: y=2"},
        mps_case{"duplicate_entry_keeps_the_first",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "c1", "1", "c1", "2") +
                     "ENDATA\n",
                 kWarning, "min off=0 | x[0,inf] || c1[-inf,0]: x=1"},
        mps_case{"marker_text_outside_columns",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "'MARKER'", "obj", "1") + "BOUNDS\n" +
                     fx("UP", "BND", "'MARKER'", "4") + "ENDATA\n",
                 kOk, "min off=0 | 'MARKER'[0,4] c=1"},
        mps_case{"second_quadratic_section",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "QUADOBJ\n" +
                     fx("", "x", "x", "2") + "QUADOBJ\n" + fx("", "x", "x", "3") + "ENDATA\n",
                 kParserError, "MPS file has a second quadratic section QUADOBJ"},
        // The row a QSECTION or QCMATRIX header names: the objective's is
        // read; a constraint row's would otherwise become the objective's.
        mps_case{"qsection_of_the_objective_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "obj", "1", "c1", "1") +
                     "QSECTION obj\n" + fx("", "x", "x", "4") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1 || c1[-inf,0]: x=1 q(x,x)=4"},
        // A further N row is dropped by default, its quadratic part with it.
        mps_case{"qsection_of_a_dropped_n_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("N", "other") + "COLUMNS\n" +
                     fx("", "x", "obj", "1", "other", "3") + "QSECTION other\n" + fx("", "x", "x", "4") + "ENDATA\n",
                 kOk, "min off=0 | x[0,inf] c=1"},
        mps_case{"qsection_of_a_constraint_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "obj", "1", "c1", "1") +
                     "QSECTION c1\n" + fx("", "x", "x", "4") + "ENDATA\n",
                 kParserError,
                 "Quadratic rows not supported by LINH: row \"c1\" in line 7 of the QSECTION section header of MPS "
                 "file is a constraint row"},
        mps_case{"qcmatrix_of_a_constraint_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c 1") + "COLUMNS\n" + fx("", "x", "obj", "1", "c 1", "1") +
                     "QCMATRIX   c 1\n" + fx("", "x", "x", "4") + "ENDATA\n",
                 kParserError,
                 "Quadratic rows not supported by LINH: row \"c 1\" in line 7 of the QCMATRIX section header of MPS "
                 "file is a constraint row"},
        mps_case{"qcmatrix_of_an_undefined_row",
                 "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c1") + "COLUMNS\n" + fx("", "x", "obj", "1", "c1", "1") +
                     "QCMATRIX nothere\n" + fx("", "x", "x", "4") + "ENDATA\n",
                 kParserError,
                 "Row name \"nothere\" in line 7 of the QCMATRIX section header of MPS file is not defined (in ROWS "
                 "before it)"},
        mps_case{"qsection_without_a_row",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "QSECTION\n" +
                     fx("", "x", "x", "4") + "ENDATA\n",
                 kParserError, "No row name given in argument of QSECTION"},
        mps_case{"section_it_cannot_read",
                 "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + "SOS\n" +
                     fx("S1", "SOS", "s1") + "ENDATA\n",
                 kParserError,
                 "MPS file reader cannot parse SOS section in line 6: its records would be left out of the "
                 "model"}),
    [](const ::testing::TestParamInfo<mps_case>& param) { return std::string(param.param.name); });

// What becomes of an N row after the objective. All three settings return kOk, so leaving out a
// row or its entries is not treated as a warning.
TEST(linh_mps_fixed, extra_n_rows_by_option) {
    const std::string text = "NAME\nROWS\n" + fx("N", "obj") + fx("N", "other") + fx("L", "c") + "COLUMNS\n" +
                             fx("", "x", "obj", "1", "other", "3") + fx("", "x", "c", "1") + "ENDATA\n";
    // With -1 the row "other" is gone together with its entry. With 0 it stays as a free row
    // without entries. With 1 it stays and keeps x=3. When kept, it stands before c, as in the
    // ROWS section.
    const struct {
        int keep;
        FilereaderRetcode code;
        const char* model;
    } cases[] = {// The entries of the N rows the option drops go without a word.
                 {-1, kOk, "min off=0 | x[0,inf] c=1 || c[-inf,0]: x=1"},
                 {0, kOk, "min off=0 | x[0,inf] c=1 || other[-inf,inf]: || c[-inf,0]: x=1"},
                 {1, kOk, "min off=0 | x[0,inf] c=1 || other[-inf,inf]: x=3 || c[-inf,0]: x=1"}};
    for (const auto& c : cases) {
        // A new fixture for each setting, so that the options and the log of one read do not reach
        // the next.
        model_files files;
        files.options.mps_parser_type_free = false;
        files.options.keep_n_rows = c.keep;
        HgModel model;
        // The option value is added to the failure message, as it is the only thing that tells
        // these reads apart.
        EXPECT_EQ(files.read(text, false, model), c.code) << c.keep;
        EXPECT_EQ(dump(model), c.model) << c.keep;
    }
}

// A negative UP bound on a column that no entry gave a lower bound reads as
// [-inf, u] with a warning naming the column, in both readers (as in the
// portfolio's reader); after LO it changes the upper bound only.
// A cell given twice keeps its first value; the first repeat is noted for
// the user with its line, on both readers, for a cost as for a matrix value.
TEST(linh_mps, a_cell_given_twice_is_noted_with_its_line) {
    struct note_case {
        const char* name;
        // Chooses the reader through mps_parser_type_free, and has to match the layout in which
        // `text` is written.
        bool free_format;
        std::string text;
        std::string model;
        // Only the middle part of the note, from the line number to the closing brace. The path
        // before it is known only once the scratch file has been written, and the ending is the
        // same for the four cases.
        std::string note;
    };
    const std::vector<note_case> cases = {
        {"free_matrix_value", true, kHead + " L c\nCOLUMNS\n x obj 1 c 1\n x c 2\n y c 3\n y c 4\nENDATA\n",
         "min off=0 | x[0,inf] c=1 | y[0,inf] || c[-inf,0]: x=1 y=3", "line 7: the cell {row <c>; column <x>}"},
        {"free_cost", true, kHead + " L c\nCOLUMNS\n x obj 1 c 1\n x obj 5\nENDATA\n",
         "min off=0 | x[0,inf] c=1 || c[-inf,0]: x=1", "line 7: the cell {row <obj>; column <x>}"},
        {"fixed_matrix_value", false,
         "NAME\nROWS\n" + fx("N", "obj") + fx("L", "c 1") + "COLUMNS\n" + fx("", "x 1", "c 1", "1", "c 1", "2") +
             "ENDATA\n",
         "min off=0 | x 1[0,inf] || c 1[-inf,0]: x 1=1", "line 6: the cell {row <c 1>; column <x 1>}"},
        {"fixed_cost", false,
         "NAME\nROWS\n" + fx("N", "obj") + "COLUMNS\n" + fx("", "x", "obj", "1") + fx("", "x", "obj", "3") + "ENDATA\n",
         "min off=0 | x[0,inf] c=1", "line 6: the cell {row <obj>; column <x>}"},
    };
    for (const note_case& c : cases) {
        SCOPED_TRACE(c.name);
        model_files files;
        files.options.mps_parser_type_free = c.free_format;
        // Writes the file itself instead of calling files.read, because the test needs two things
        // that call does not give: the path, which is part of the note, and the reader, whose
        // notes are asked for after the read.
        const std::string file = files.write("model.mps", c.text);
        FilereaderMps reader;
        HgModel model;
        // Keeping the first value is reported as kWarning and not as kOk, so a caller can tell
        // that part of the file was not used.
        EXPECT_EQ(reader.readModelFromFile(files.options, file, model), kWarning);
        EXPECT_EQ(dump(model), c.model);
        // Compared as a whole list, so there must be exactly one note, also in the case where two
        // cells are repeated.
        EXPECT_EQ(reader.getNotes(), std::vector<std::string>{"MPS file <" + file + ">, " + c.note +
                                                              " is given a second value: the first value is kept"});
    }
}

// Three columns cover the choices. x has only UP -4 and becomes [-inf,-4]. y has LO 1 before UP -4
// and stays [1,-4], its lower bound above its upper one, which the reader passes on as given. z
// has no record and keeps [0,inf].
TEST(linh_mps, negative_upper_bound_frees_an_ungiven_lower_bound) {
    // The LO of y has to stand before its UP, since the test is about a lower bound already given
    // when the negative upper bound arrives.
    const std::string bounds_free = " UP BND x -4\n LO BND y 1\n UP BND y -4\n";
    const std::string bounds_fixed =
        fx("UP", "BND", "x", "-4") + fx("LO", "BND", "y", "1") + fx("UP", "BND", "y", "-4");
    // Both readers get the same three bounds and have to give the same dump and the same warning,
    // so that the choice of format does not change the model.
    for (const bool free_format : {true, false}) {
        SCOPED_TRACE(free_format ? "free" : "fixed");
        model_files files;
        files.options.mps_parser_type_free = free_format;
        HgModel model;
        // The free text spells out the model that fixedModel builds, with the same rows, costs and
        // RHS, which is why one expected dump serves both.
        const std::string text =
            free_format ? kHead +
                              " L c1\nCOLUMNS\n x obj 1 c1 1\n y obj 1 c1 1\n z obj 1 c1 1\nRHS\n RHS c1 10\n"
                              "BOUNDS\n" +
                              bounds_free + "ENDATA\n"
                        : fixedModel(bounds_fixed);
        // The lowered bound is reported through the result code as well as the log; ASSERT, as the
        // checks below need a model that was read.
        ASSERT_EQ(files.read(text, false, model), kWarning);
        EXPECT_EQ(dump(model), "min off=0 | x[-inf,-4] c=1 | y[1,-4] c=1 | z[0,inf] c=1 || c1[-inf,10]: x=1 y=1 z=1");
        // One line and not two: y has the same negative upper bound, but its lower bound was
        // given, so nothing was changed for it and nothing is reported.
        EXPECT_EQ(files.root.log().lines_with("has the negative upper bound").size(), 1u);
        EXPECT_TRUE(
            files.logged("Column \"x\" has the negative upper bound -4 and no lower bound in BOUNDS section: "
                         "lower bound set to -inf"));
    }
}

// Starts with the free reader, as the options are left alone. Splitting at blanks would make two
// words of "my row"; the reader notices this, and the file is read again by column.
TEST(linh_mps_free, names_with_blanks_switch_to_the_fixed_reader) {
    model_files files;
    HgModel model;
    // The lines are laid out with fx because the second attempt goes by columns. The same words
    // with single blanks between them would not stand where the fixed reader looks.
    const std::string text = "NAME\nROWS\n" + fx("N", "obj") + fx("E", "my row") + "COLUMNS\n" +
                             fx("", "x", "obj", "1") + fx("", "x", "my row", "1") + "RHS\n" +
                             fx("", "RHS", "my row", "5") + "ENDATA\n";
    // The switch counts neither as a failure nor as a warning; the log line checked below is its
    // only trace here.
    EXPECT_EQ(files.read(text, false, model), kOk);
    EXPECT_TRUE(
        files.logged("Free format reader has detected row/col names with spaces: switching to fixed format "
                     "parser"));
    // The name comes through whole in the row, in its matrix entry and in the RHS record, which
    // gives the row [5,5].
    EXPECT_EQ(dump(model), "min off=0 | x[0,inf] c=1 || my row[5,5]: x=1");
}

// ---- writer ----

HgModel writerModel() {
    // A maximisation that takes the writer through its kinds of records: integer columns that are
    // binary, bounded and free, a continuous, a semi-continuous, a semi-integer and a free column,
    // and rows with a range, an equality and an upper bound only. The tests change copies of it,
    // since each call builds a new model.
    HgModel model;
    HgLp& lp = model.lp_;
    lp.model_name_ = "w";
    // The vectors below have to agree with these counts: seven values for each column field, three
    // for each row field, and eight starts for the matrix.
    lp.num_col_ = 7;
    lp.num_row_ = 3;
    lp.sense_ = ObjSense::kMaximize;
    // Written with the opposite sign as the RHS of the objective, -3, which the readers negate
    // back to 3.
    lp.offset_ = 3;
    lp.col_names_ = {"i0", "i1", "x", "i3", "s", "t", "f"};
    // i1 and f have neither a cost nor a matrix entry. The writer gives them a cost record of 0,
    // without which they would not appear in COLUMNS at all.
    lp.col_cost_ = {1, 0, 0.1, 2, 0, 0, 0};
    lp.col_lower_ = {0, -5, 1, -kInf, 0, 2, -kInf};
    lp.col_upper_ = {1, 10, 4, kInf, kInf, 9, kInf};
    // i0 and i1 form one run of integers and i3 another, so the writer opens and closes two marker
    // blocks. The semi-integer t stands outside them and gets its type from the SI bound.
    lp.integrality_ = {HgVarType::kInteger,        HgVarType::kInteger,     HgVarType::kContinuous, HgVarType::kInteger,
                       HgVarType::kSemiContinuous, HgVarType::kSemiInteger, HgVarType::kContinuous};
    lp.row_names_ = {"r1", "r2", "r3"};
    // r1 has both sides, 2 and 5, and is written as an L row with RHS 5 and range 3. The equal
    // sides of r2 make it an E row, and r3 has no lower side.
    lp.row_lower_ = {2, 1, -kInf};
    lp.row_upper_ = {5, 1, 7};
    HgSparseMatrix& a = lp.a_matrix_;
    a.num_col_ = 7;
    a.num_row_ = 3;
    // The entries of column j are those from start_[j] up to but not including start_[j + 1]. The
    // repeated 1 leaves i1 empty and the repeated 6 leaves f empty; x, from 1 to 3, has two
    // entries: 2 in r1 and 1/3 in r3.
    a.start_ = {0, 1, 1, 3, 4, 5, 6, 6};
    a.index_ = {0, 0, 2, 1, 2, 0};
    a.value_ = {1, 2, 1.0 / 3, 1, 4, 5};
    return model;
}

// Pins the fixed layout byte for byte, down to the blanks that pad a name at the end of a line. A
// change in field widths or in the order of records or sections shows here, even when the file
// would still read back the same.
TEST(linh_mps_write, fixed_text) {
    model_files files;
    const std::string file = files.path("w.mps");
    // The result is kOk although the infinite upper bound of s is replaced on the way, so the log
    // line checked at the end is the only sign of it here.
    ASSERT_EQ(writeModelAsMps(files.options, file, writerModel(), false), HgStatus::kOk);
    EXPECT_EQ(zb::testing::read_bytes(file),
              // The fixed layout's columns: the name from column 15, data from 5.
              "NAME          w\n"
              "OBJSENSE\n    MAX\n"
              "ROWS\n N  Obj     \n L  r1      \n E  r2      \n L  r3      \n"
              "COLUMNS\n"
              "    MARK0000  'MARKER'                 'INTORG'\n"
              "    i0        Obj       1\n    i0        r1        1\n"
              "    i1        Obj       0\n"
              "    MARK0001  'MARKER'                 'INTEND'\n"
              "    x         Obj       0.1\n    x         r1        2\n    x         r3        0.333333333333333\n"
              "    MARK0002  'MARKER'                 'INTORG'\n"
              "    i3        Obj       2\n    i3        r2        1\n"
              "    MARK0003  'MARKER'                 'INTEND'\n"
              "    s         r3        4\n    t         r1        5\n    f         Obj       0\n"
              "RHS\n    RHS_V     Obj       -3\n    RHS_V     r1        5\n    RHS_V     r2        1\n"
              "    RHS_V     r3        7\n"
              "RANGES\n    RANGE     r1        3\n"
              "BOUNDS\n BV BOUND     i0      \n LI BOUND     i1        -5\n UI BOUND     i1        10\n"
              " LO BOUND     x         1\n UP BOUND     x         4\n FR BOUND     i3      \n"
              " LO BOUND     s         0\n SC BOUND     s         1e+30\n LO BOUND     t         2\n"
              " SI BOUND     t         9\n FR BOUND     f       \n"
              "ENDATA\n");
    // The SC record of s needs a number, so the infinite bound is written as 1e+30. Reading the
    // file gives back that number and not infinity, which is why the tests that compare models set
    // it beforehand.
    EXPECT_TRUE(files.logged("Upper bound for semi-variable <s> is inf but writing 1e+30"));
}

// The written model read back with either reader equals the model, with the
// semi-continuous infinite upper bound written as 1e30.
TEST(linh_mps_write, round_trips_through_both_readers) {
    HgModel model = writerModel();
    // Column 4 is s. Left infinite, it would be 1e+30 in the model read back and inf in the
    // original, and the dumps would differ.
    model.lp_.col_upper_[4] = 1e30;
    HgHessian& q = model.hessian_;
    q.dim_ = 7;
    // Only one triangle is stored and dump adds the mirrors. Column 0 holds 2 and 0.5 in rows 0
    // and 2, column 2 holds 4 in row 2, so the dump shows q(i0,i0)=2, q(i0,x)=0.5, q(x,i0)=0.5 and
    // q(x,x)=4.
    q.format_ = HgHessianFormat::kTriangular;
    q.start_ = {0, 2, 2, 3, 3, 3, 3, 3};
    q.index_ = {0, 2, 2};
    q.value_ = {2, 0.5, 4};
    // One flag chooses both the layout written and the reader used, so each writer layout is
    // tested with the reader meant for it.
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free);
        model_files files;
        files.options.mps_parser_type_free = free;
        const std::string file = files.path("trip.mps");
        ASSERT_EQ(writeModelAsMps(files.options, file, model, free), HgStatus::kOk);
        HgModel back;
        // The reader is chosen by the file extension; this path does not end in .lp and goes to
        // the MPS reader.
        const FilereaderRetcode code = files.readFile(file, back);
        EXPECT_EQ(code, kOk);
        // Equal dumps mean equal to 15 digits, the precision of both texts. The 1/3 in r3 is
        // written as 0.333333333333333 and may come back as a slightly different double.
        EXPECT_EQ(dump(back), dump(model));
        // The dump does not show the model name, so it is checked on its own. The "w" on the NAME
        // line is not taken over by the reader.
        EXPECT_EQ(back.lp_.model_name_, "");
    }
}

TEST(linh_mps_write, set_names_keep_clear_of_row_and_column_names) {
    HgModel model = writerModel();
    model.lp_.col_upper_[4] = 1e30;
    // RHS_V, RANGE and BOUND are the labels the writer puts on its RHS, RANGES and BOUNDS records,
    // as the fixed text shows. Here two rows and a column bear these names, so the writer has to
    // use other labels.
    model.lp_.row_names_ = {"RHS_V", "RANGE", "r3"};
    model.lp_.col_names_[2] = "BOUND";
    for (const bool free : {false, true}) {
        SCOPED_TRACE(free);
        model_files files;
        files.options.mps_parser_type_free = free;
        const std::string file = files.path("sets.mps");
        ASSERT_EQ(writeModelAsMps(files.options, file, model, free), HgStatus::kOk);
        HgModel back;
        EXPECT_EQ(files.readFile(file, back), kOk);
        // Compared with the unchanged model: it is the labels that have to give way, and the row
        // and column names must come back as they were.
        EXPECT_EQ(dump(back), dump(model));
    }
}

// A column named like a section keyword, a name with a tab and a row that
// looks like an integer marker are written under names that read back.
TEST(linh_mps_write, names_readers_would_misread_are_renamed) {
    HgModel model = writerModel();
    model.lp_.col_upper_[4] = 1e30;
    // The free reader takes section keywords in any case, so a data line starting with "name"
    // could pass for the NAME section.
    model.lp_.col_names_[0] = "name";
    model.lp_.col_names_[2] = "q\tx";
    model.lp_.row_names_[2] = "'MARKER";
    // Copied after the names were set, so it differs from the model only in the three names below:
    // two get an underscore in front, and in the third the tab becomes one.
    HgModel renamed = model;
    renamed.lp_.col_names_[0] = "_name";
    renamed.lp_.col_names_[2] = "q_x";
    renamed.lp_.row_names_[2] = "_'MARKER";
    // An objective named like a row or like a marker. In fixed layout the
    // objective "'MARKER" is renamed "_'MARKER", which row r3 holds, and
    // then "__'MARKER": a name longer than a fixed field, so the file is
    // written in free layout with a warning.
    struct objective_case {
        bool free;
        const char* objective;
        HgStatus written;
    };
    // The first two cases have an objective that shares its name with row r1, once in each layout.
    // The third is the one where the new name has nine characters, one more than a fixed field
    // holds.
    for (const objective_case& c :
         {objective_case{false, "r1", HgStatus::kOk}, objective_case{true, "r1", HgStatus::kOk},
          objective_case{false, "'MARKER", HgStatus::kWarning}}) {
        SCOPED_TRACE(c.objective);
        SCOPED_TRACE(c.free);
        // Set on the same model in each round. The dump leaves out the objective name, so one
        // expected text serves all three cases.
        model.lp_.objective_name_ = c.objective;
        model_files files;
        // The reader follows the layout actually written and not the one asked for: in the third
        // case fixed is requested, but the file comes out free.
        files.options.mps_parser_type_free = c.free || c.written == HgStatus::kWarning;
        const std::string file = files.path("renamed.mps");
        ASSERT_EQ(writeModelAsMps(files.options, file, model, c.free), c.written);
        HgModel back;
        EXPECT_EQ(files.readFile(file, back), kOk);
        EXPECT_EQ(dump(back), dump(renamed));
    }
}

TEST(linh_mps_write, long_names_switch_to_free_layout) {
    model_files files;
    HgModel model = writerModel();
    model.lp_.col_upper_[4] = 1e30;
    // One name that is too long is enough to change the layout of the whole file, though the
    // others would fit into fixed fields.
    model.lp_.col_names_[2] = std::string(300, 'n');
    const std::string file = files.path("long.mps");
    // The false asks for fixed layout. The switch keeps the names whole and is reported as a
    // warning and not as an error, since the file is still written in full.
    EXPECT_EQ(writeModelAsMps(files.options, file, model, false), HgStatus::kWarning);
    EXPECT_TRUE(files.logged("Maximum name length is 300 so using free format rather than fixed format"));
    HgModel back;
    // Read with the default options, which start with the free reader, matching the layout the
    // file was written in.
    EXPECT_EQ(files.readFile(file, back), kOk);
    EXPECT_EQ(dump(back), dump(model));
    // Asked for directly, the fixed layout refuses.
    EXPECT_EQ(writeMps(files.options.log_options, files.path("fixed.mps"), model, model.lp_.col_names_,
                       model.lp_.row_names_, "Obj", false),
              HgStatus::kError);
    // The move to free layout is made by writeModelAsMps. writeMps, called with its layout and
    // names given, does not change the layout itself: it returns an error and logs the length that
    // does not fit.
    EXPECT_TRUE(files.logged("Cannot write fixed MPS with names of length (up to) 300"));
}

TEST(linh_mps_write, unopenable_file_and_missing_names_are_errors) {
    model_files files;
    // The folders in this path do not exist below the scratch folder, so opening the file for
    // writing fails whatever rights the test runs with.
    const std::string file = files.path("no/such/folder/m.mps");
    EXPECT_EQ(writeModelAsMps(files.options, file, writerModel(), true), HgStatus::kError);
    // The whole list is compared, so the failure has to be reported once and with the path that
    // could not be opened.
    EXPECT_EQ(files.errors(), std::vector<std::string>{"Cannot open file " + file});
    HgModel unnamed = writerModel();
    // One empty name among given ones is an error; the writer does not make one up. The records
    // refer to rows by name, so this row could not be told from a missing field.
    unnamed.lp_.row_names_[1] = "";
    // This path can be opened, so the error comes from the name and not from the file. Only the
    // status is checked, as the log still holds the error of the first write.
    EXPECT_EQ(writeModelAsMps(files.options, files.path("m.mps"), unnamed, true), HgStatus::kError);
}

}  // namespace
}  // namespace linh
