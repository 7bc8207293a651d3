// LINH's LP files: what the reader makes of texts (tokens, sections,
// expressions, the conversion into LINH's model), what it refuses, and what
// the writer writes and reads back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/io/tests/model_file_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::dump;
using testing::kInf;
using testing::kOk;
using testing::kWarning;
using testing::model_files;

// Checks the LP reader and writer from both ends. Tables of short texts go through the model_files
// fixture, and the resulting model is compared as one line of text from dump, or the refusal as a
// parser error with its message. The writer tests build models with makeModel, write them into the
// fixture's folder, and compare the bytes, the model read back, or both. Each test or case makes
// its own fixture, so files and log lines do not carry over. Much of the reading back relies on
// columns being numbered by their first mention in the text.
struct lp_read_case {
    const char* name;
    const char* text;
    // A variable repeated within a constraint gives kWarning, while repeats in the objective are
    // summed and stay kOk.
    FilereaderRetcode code;
    // In dump's notation columns follow a single bar and rows a double one. A column shows its
    // bounds, a kind number once the model has column kinds, and its cost unless that is zero; a
    // row without a name shows as # and its position. The q terms are entries of the full Hessian,
    // which is applied with a factor of one half: [ 2 x ^ 2 + 2 x * y ] / 2 gives q(x,x)=2 and 1
    // in each of the two x,y places.
    const char* model;
};

class linh_lp_read : public ::testing::TestWithParam<lp_read_case> {};

TEST_P(linh_lp_read, text_gives_the_model) {
    const lp_read_case& c = GetParam();
    model_files files;
    HgModel model;
    EXPECT_EQ(files.read(c.text, true, model), c.code);
    EXPECT_EQ(dump(model), c.model);
    // This holds for the kWarning cases as well: merging repeated variables must not log an error.
    EXPECT_TRUE(files.errors().empty());
}

// A constant on the left moves to the side with its sign changed: x + 3 <= 10 gives an upper side
// of 7, and x - 1 = 4 fixes both sides at 5. Numbers end where they stop being valid, so 2e is 2
// times e, 0x10 y has the coefficient 16 and 1.5e1z means 15 z. A variable whose terms cancel
// remains a column, but loses its entry in the row. Unnamed rows take their position as the name;
// if that collides with a name in the text, the names of the rows are cleared.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_lp_read,
    ::testing::Values(
        lp_read_case{"only_end", "end\n", kOk, "min off=0"},
        // Without End the model is read as it stands (the reader notes it).
        lp_read_case{"no_closing_keyword", "min obj: x", kOk, "min off=0 | x[0,inf] c=1"},
        lp_read_case{"repeated_variable_summed", "max\n obj: x + y\nst\n c1: x + x + y <= 4\n c2: y <= 1\nend\n",
                     kWarning, "max off=0 | x[0,inf] c=1 | y[0,inf] c=1 || c1[-inf,4]: x=2 y=1 || c2[-inf,1]: y=1"},
        lp_read_case{"repeated_variable_cancels", "min\n obj: y\nst\n c1: x - x + y <= 4\nend\n", kWarning,
                     "min off=0 | y[0,inf] c=1 | x[0,inf] || c1[-inf,4]: y=1"},
        lp_read_case{"zero_coefficient_dropped", "min obj: x st c1: 0 x + y <= 4 end", kOk,
                     "min off=0 | x[0,inf] c=1 | y[0,inf] || c1[-inf,4]: y=1"},
        lp_read_case{"left_side_constant_moves_into_the_sides",
                     "min\n obj: x\nst\n c1: x + 3 <= 10\n c2: 2 + x >= 5\n c3: x - 1 = 4\nend\n", kOk,
                     "min off=0 | x[0,inf] c=1 || c1[-inf,7]: x=1 || c2[3,inf]: x=1 || c3[5,5]: x=1"},
        lp_read_case{"repeated_objective_terms_summed", "min\n obj: 2 x + 3 x + 10 - y + 4 y\nend\n", kOk,
                     "min off=10 | x[0,inf] c=5 | y[0,inf] c=3"},
        lp_read_case{"infinity_only_as_a_whole_word",
                     "min\n obj: inflow + nancy + Info\nbounds\n inflow <= infinity\n -INF <= nancy <= 5\n"
                     " Info >= -Infinity\nend\n",
                     kOk, "min off=0 | inflow[0,inf] c=1 | nancy[-inf,5] c=1 | Info[-inf,inf] c=1"},
        // "free" names a column wherever it does not follow a column's name
        // in the bounds, as modelling packages write it.
        lp_read_case{"column_named_free",
                     "min\n obj: free + 2 y\nst\n c1: free + y >= 2\nbounds\n free >= 1\n -inf <= y <= inf\n"
                     "generals\n free\nend\n",
                     kOk, "min off=0 | free[1,inf]:1 c=1 | y[-inf,inf]:0 c=2 || c1[2,inf]: free=1 y=1"},
        lp_read_case{"column_named_free_made_free", "min\n obj: free\nst\n c1: free >= -3\nbounds\n free free\nend\n",
                     kOk, "min off=0 | free[-inf,inf] c=1 || c1[-3,inf]: free=1"},
        lp_read_case{"numbers_glued_to_names", "min\n obj: 3x + 2e + 0x10 y + 1.5e1z\nend\n", kOk,
                     "min off=0 | x[0,inf] c=3 | e[0,inf] c=2 | y[0,inf] c=16 | z[0,inf] c=15"},
        lp_read_case{"subject_to_on_one_line", "max obj: x subject to c1: x <= 4 end", kOk,
                     "max off=0 | x[0,inf] c=1 || c1[-inf,4]: x=1"},
        lp_read_case{"s_t", "min obj: x s.t. c1: x >= 1 end", kOk, "min off=0 | x[0,inf] c=1 || c1[1,inf]: x=1"},
        lp_read_case{"such_that", "MIN obj: x Such That c1: x = 2 END", kOk,
                     "min off=0 | x[0,inf] c=1 || c1[2,2]: x=1"},
        lp_read_case{"semi_continuous_keyword", "min obj: x st c1: x <= 4 bounds x <= 3 semi-continuous x end", kOk,
                     "min off=0 | x[0,3]:2 c=1 || c1[-inf,4]: x=1"},
        lp_read_case{"bound_forms",
                     "min obj: x + y + z + w + v\nbounds\n x free\n -inf <= y <= 5\n 3 <= z\n w = 2\n v >= -1\n"
                     " v <= 8\n 9 >= u\nend\n",
                     kOk,
                     "min off=0 | x[-inf,inf] c=1 | y[-inf,5] c=1 | z[3,inf] c=1 | w[2,2] c=1 | v[-1,8] c=1 | "
                     "u[0,9]"},
        lp_read_case{"variable_kinds",
                     "min obj: a + b + c + d\nbounds\n -5 <= a <= 10\n b >= 2\ngeneral\n c d\nbinary\n a b\n"
                     "semi\n d\nend\n",
                     // A Binary column takes 0 and 1 only: a's bounds beyond them are overridden.
                     kOk, "min off=0 | a[0,1]:1 c=1 | b[2,1]:1 c=1 | c[0,inf]:1 c=1 | d[0,inf]:3 c=1"},
        lp_read_case{"variable_first_named_in_general", "min obj: x st c: x >= 1 gen g end", kOk,
                     "min off=0 | x[0,inf]:0 c=1 | g[0,inf]:1 || c[1,inf]: x=1"},
        lp_read_case{"quadratic_objective", "min obj: x + [ 2 x ^ 2 + 2 x * y ] / 2\nend\n", kOk,
                     "min off=0 | x[0,inf] c=1 | y[0,inf] q(x,x)=2 q(x,y)=1 q(y,x)=1"},
        lp_read_case{"minus_before_bracket_negates_it", "min obj: x -[ 2 x ^ 2 + 2 x * y ]/2 + 3 y - 1\nend\n", kOk,
                     "min off=-1 | x[0,inf] c=1 | y[0,inf] c=3 q(x,x)=-2 q(x,y)=-1 q(y,x)=-1"},
        lp_read_case{"unnamed_rows_named_by_position", "min obj: x st x >= 1 x <= 4 end", kOk,
                     "min off=0 | x[0,inf] c=1 || LINH_R0[1,inf]: x=1 || LINH_R1[-inf,4]: x=1"},
        lp_read_case{"row_name_clash_clears_the_names", "min obj: x st LINH_R7: x >= 1 x <= 4 end", kOk,
                     "min off=0 | x[0,inf] c=1 || #0[1,inf]: x=1 || #1[-inf,4]: x=1"},
        lp_read_case{"comments", "\\ header\nmin obj: x /* a b */ + y ; rest\n+ z /* one */ end", kOk,
                     "min off=0 | x[0,inf] c=1 | y[0,inf] c=1 | z[0,inf] c=1"},
        lp_read_case{"two_signs", "min obj: - - x + - y end", kOk, "min off=0 | x[0,inf] c=1 | y[0,inf] c=-1"},
        lp_read_case{"constraints_share_a_line", "min obj: x st c1: x + y <= 4 c2: x - y >= 1 end", kOk,
                     "min off=0 | x[0,inf] c=1 | y[0,inf] || c1[-inf,4]: x=1 y=1 || c2[1,inf]: x=1 y=-1"},
        lp_read_case{"maximize_ignored_beside_minimize", "min obj: x max obj2: z end", kOk, "min off=0 | x[0,inf] c=1"},
        lp_read_case{"numeric_label", "min obj: x st 1: x >= 2 end", kOk, "min off=0 | x[0,inf] c=1 || 1[2,inf]: x=1"},
        lp_read_case{"strict_comparison_reads_as_weak", "min obj: x st c1: x + y < 4 c2: x > 1 end", kOk,
                     "min off=0 | x[0,inf] c=1 | y[0,inf] || c1[-inf,4]: x=1 y=1 || c2[1,inf]: x=1"},
        lp_read_case{"crlf_line_ends", "min\r\n obj: x\r\nst\r\n c1: x <= 4\r\nend\r\n", kOk,
                     "min off=0 | x[0,inf] c=1 || c1[-inf,4]: x=1"}),
    [](const ::testing::TestParamInfo<lp_read_case>& param) { return std::string(param.param.name); });

struct lp_refusal_case {
    const char* name;
    const char* text;
    // The error logged, or empty when the refusal logs none of its own.
    const char* error;
};

class linh_lp_refusal : public ::testing::TestWithParam<lp_refusal_case> {};

// A named error must be the only one logged, because the whole list of errors is compared.
TEST_P(linh_lp_refusal, text_is_a_parser_error) {
    const lp_refusal_case& c = GetParam();
    model_files files;
    HgModel model;
    EXPECT_EQ(files.read(c.text, true, model), FilereaderRetcode::kParserError);
    // For an empty text only the return code is checked; the log may hold something or nothing.
    if (*c.error != '\0') {
        EXPECT_EQ(files.errors(), std::vector<std::string>{c.error});
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, linh_lp_refusal,
    ::testing::Values(
        lp_refusal_case{"sos", "min obj: x st c: x + y <= 1 sos s1: S1:: x:1 y:2 end",
                        "LP file line 1: SOS not supported by LINH: the section SOS would be left out of the model"},
        // The objective would be dropped: text before the first section
        // title is refused.
        lp_refusal_case{"tokens_before_the_first_keyword", "minimize: x\nmin obj: y\nend\n",
                        "LP file line 1: <minimize> is no section title: the file begins with the sense of the "
                        "objective (Maximize, Maximise, Minimize, Minimise, ...)"},
        lp_refusal_case{"empty_file", "", ""},
        lp_refusal_case{"quadratic_constraint", "min obj: x st c0: x >= 1 c: [ x ^ 2 ] <= 1 end",
                        "Quadratic constraints not supported by LINH"},
        lp_refusal_case{"double_inequality", "min obj: x st -2 <= x + y <= 4 end", ""},
        lp_refusal_case{"bound_pair_of_greater", "min obj: v bounds 5 >= v >= 1 end", ""},
        lp_refusal_case{"three_signs", "min obj: - - - x end", ""},
        lp_refusal_case{"indicator", "min obj: x st c: b = 1 -> x >= 2 end", ""},
        lp_refusal_case{"tokens_after_end", "min obj: x end x", ""},
        lp_refusal_case{"second_bounds_section", "min obj: x bounds x <= 1 st c: x >= 0 bounds x >= 0 end", ""},
        lp_refusal_case{"keyword_label_in_other_case", "Minimize: x end", ""},
        lp_refusal_case{"subject_to_with_colon", "min obj: x subject to: c: x <= 1 end", ""},
        lp_refusal_case{"cube", "min obj: [ x ^ 3 ] / 2 end", ""},
        lp_refusal_case{"objective_bracket_without_half", "min obj: [ x ^ 2 ] end", ""},
        lp_refusal_case{"objective_bracket_over_four", "min obj: [ x ^ 2 ] / 4 end", ""},
        lp_refusal_case{"constraint_bracket_with_half", "min obj: x st c: [ x * y ] / 2 <= 1 end", ""},
        lp_refusal_case{"product_outside_brackets", "min obj: 3 * x end", ""},
        lp_refusal_case{"nan_coefficient", "min obj: nan x end", ""},
        lp_refusal_case{"nan_bound", "min obj: x bounds x <= NaN end", ""},
        lp_refusal_case{"infinite_terms_of_both_signs", "min obj: inf x - inf x end",
                        "LP file gives a value that is not a number"},
        lp_refusal_case{"infinite_constant_moved_into_infinite_side", "min obj: x st c: x + inf >= inf end",
                        "LP file gives a value that is not a number"},
        lp_refusal_case{"infinite_entries_of_both_signs", "min obj: x st c: inf y - inf y >= 1 end",
                        "LP file gives a value that is not a number"},
        lp_refusal_case{"number_before_bracket", "min obj: 2 [ x ^ 2 ] / 2 end", ""},
        lp_refusal_case{"signed_number_before_bracket", "min obj: x - 2 [ x ^ 2 ] / 2 end", ""},
        lp_refusal_case{"sos_type_misspelt", "min obj: x sos s1: S3:: x:1 end", ""},
        // The error names the line and what the reader does not take there.
        lp_refusal_case{"relation_sign_written_backwards", "min\n obj: x\nst\n c: x => 2\nend\n",
                        "LP file line 4: the relation signs =< and => are not supported (write <= or >=)"},
        lp_refusal_case{"lazy_constraints", "min\n obj: x\nst\n c: x >= 2\nlazy constraints\n d: x <= 4\nend\n",
                        "LP file line 5: the section Lazy Constraints is not supported"},
        lp_refusal_case{"indicator_on_its_line", "min\n obj: x\nst\n c0: x >= 0\n c: b = 1 -> x >= 2\nend\n",
                        "LP file line 5: indicator constraints (->) are not supported"},
        lp_refusal_case{"row_without_relation", "min\n obj: x\nst\n c0: x >= 0\n\n c: x + y\nend\n",
                        "LP file line 6: a row without its relation sign"}),
    [](const ::testing::TestParamInfo<lp_refusal_case>& param) { return std::string(param.param.name); });

TEST(linh_lp_read, nul_byte_and_missing_file) {
    model_files files;
    HgModel model;
    // The explicit length of 17 keeps the NUL and what follows it in the string. Built from the
    // bare literal it would stop at "min obj: x", which the table above shows to be a model the
    // reader accepts.
    EXPECT_EQ(files.read(std::string("min obj: x\0 y end", 17), true, model), FilereaderRetcode::kParserError);
    FilereaderLp reader;
    // A missing file has its own code, distinct from the parser error that a bad text gives.
    EXPECT_EQ(reader.readModelFromFile(files.options, files.path("absent.lp"), model),
              FilereaderRetcode::kFileNotFound);
}

// Repeats are counted within one row: x stands twice in c1 and is reported, while y stands once in
// each of two rows and is not.
TEST(linh_lp_read, merge_messages_name_the_sums_and_are_capped) {
    model_files files;
    HgModel model;
    ASSERT_EQ(files.read("max obj: x + y st c1: x + x + y <= 4 c2: y <= 1 end", true, model),
              FilereaderRetcode::kWarning);
    // Comparing the full list fixes the order as well, with the message for the entry before the
    // closing summary.
    EXPECT_EQ(files.problems(), (std::vector<std::string>{
                                    "Column 0 (name \"x\") occurs 2 times in row 0 (name \"c1\"): values summed to 2",
                                    "lp file contains 1 repeated variable in constraints: summing them yielded 0 "
                                    "cancellations"}));
    // Twelve repeated pairs: ten messages, then one line for the rest.
    std::string text = "min obj: x st";
    // Each of the twelve rows repeats x once, so one read produces twelve messages of the same
    // kind.
    for (int i = 0; i < 12; i++) text += " r" + std::to_string(i) + ": x + x >= 1";
    // A second fixture starts with an empty log; with the first one its own "occurs 2 times" line
    // would be counted too.
    model_files many;
    ASSERT_EQ(many.read(text + " end", true, model), FilereaderRetcode::kWarning);
    // Ten of the twelve are written out and the other two appear only as the skipped number, but
    // the summary still counts all twelve.
    EXPECT_EQ(many.root.log().lines_with("occurs 2 times").size(), 10u);
    EXPECT_TRUE(many.logged("Skipped 2 further warnings of this kind"));
    EXPECT_TRUE(
        many.logged("lp file contains 12 repeated variables in constraints: summing them yielded 0 "
                    "cancellations"));
}

// The refusal table covers the same text but checks only the return code. Here the extra log line
// that mentions indicator constraints is required as well.
TEST(linh_lp_read, indicator_warns_before_it_fails) {
    model_files files;
    HgModel model;
    EXPECT_EQ(files.read("min obj: x st c: b = 1 -> x >= 2 end", true, model), FilereaderRetcode::kParserError);
    EXPECT_TRUE(
        files.logged("File appears to contain indicator constraints: cannot currently be handled by LINH System"));
}

// ---- writer ----

// A model from a compact description: columns (name, lower, upper, cost),
// rows (name, lower, upper) and column-wise entries.
struct column {
    std::string name;
    double lower, upper, cost;
};
struct row {
    std::string name;
    double lower, upper;
};
// Entries may be listed in any order, since makeModel groups them by column.
struct entry {
    int row, col;
    double value;
};

// Fills the names, bounds, costs and the matrix, and leaves sense, offset, column kinds and
// Hessian at their defaults for a test to set afterwards. The matrix is stored by columns: entries
// {0,0,1} and {0,1,1} on two columns give starts 0, 1, 2, row indices 0, 0 and values 1, 1.
HgModel makeModel(const std::vector<column>& cols, const std::vector<row>& rows, const std::vector<entry>& entries) {
    HgModel model;
    HgLp& lp = model.lp_;
    lp.num_col_ = static_cast<int>(cols.size());
    lp.num_row_ = static_cast<int>(rows.size());
    for (const column& c : cols) {
        lp.col_names_.push_back(c.name);
        lp.col_lower_.push_back(c.lower);
        lp.col_upper_.push_back(c.upper);
        lp.col_cost_.push_back(c.cost);
    }
    for (const row& r : rows) {
        lp.row_names_.push_back(r.name);
        lp.row_lower_.push_back(r.lower);
        lp.row_upper_.push_back(r.upper);
    }
    HgSparseMatrix& a = lp.a_matrix_;
    a.num_col_ = lp.num_col_;
    a.num_row_ = lp.num_row_;
    // The first column starts at 0 and each pass below appends one end, so there is one more start
    // than there are columns, even for a model with no columns.
    a.start_.assign(1, 0);
    for (int j = 0; j < lp.num_col_; j++) {
        // Scanning the whole list once per column sorts by column and keeps the given order within
        // it. An entry given twice would be stored twice, and one whose column is out of range
        // would be left out.
        for (const entry& e : entries)
            if (e.col == j) {
                a.index_.push_back(e.row);
                a.value_.push_back(e.value);
            }
        // This is the end of column j and the start of the next. A column without entries repeats
        // the previous value and so has length zero.
        a.start_.push_back(static_cast<int>(a.index_.size()));
    }
    return model;
}

// Only x gets a line under the bounds: y has the bounds 0 and infinity that the reader assumes for
// a column without one.
TEST(linh_lp_write, small_model_text) {
    model_files files;
    const HgModel model = makeModel({{"x", 0, 4, 1}, {"y", 0, kInf, 2}}, {{"c1", 1, kInf}}, {{0, 0, 1}, {0, 1, 1}});
    FilereaderLp writer;
    const std::string file = files.path("small.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    // The comparison is byte for byte, so the signs on coefficients and the blank after the
    // objective's last term are part of what is expected.
    EXPECT_EQ(zb::testing::read_bytes(file),
              "\\ File written by LINH .lp file handler\nmin\n obj: +1 x +2 y \nst\n c1: +1 x +1 y >= +1\nbounds\n"
              " x <= 4\nend\n");
}

// One column for each shape of bounds and each kind, and two rows that cannot be written as they
// stand. The range 2 to 5 becomes the rows rlo and rup, and the row named free is written as _free
// with an infinite side, because its name is a keyword.
TEST(linh_lp_write, rows_and_bounds_lines) {
    model_files files;
    HgModel model = makeModel({{"x", 3, 3, 0},
                               {"y", -kInf, 5, 0},
                               {"z", 2, kInf, 0},
                               {"f", -kInf, kInf, 0},
                               {"i", 0, 1, 0},
                               {"g", 0, 7, 0},
                               {"s", 0, 9, 0},
                               {"t", 1, 8, 0}},
                              {{"r", 2, 5}, {"free", -kInf, kInf}}, {{0, 0, 1}, {1, 1, 1}});
    // The kinds are matched to the columns by position. The integer column i with bounds 0 and 1
    // is listed under Binaries, whereas g with an upper bound of 7 goes under Generals. The
    // semi-integer t is listed twice, under Generals and under Semi-continuous, and the reader has
    // to combine the two.
    model.lp_.integrality_ = {HgVarType::kContinuous,     HgVarType::kContinuous, HgVarType::kContinuous,
                              HgVarType::kContinuous,     HgVarType::kInteger,    HgVarType::kInteger,
                              HgVarType::kSemiContinuous, HgVarType::kSemiInteger};
    FilereaderLp writer;
    const std::string file = files.path("rows.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    EXPECT_EQ(zb::testing::read_bytes(file),
              "\\ File written by LINH .lp file handler\nmin\n obj: \nst\n rlo: +1 x >= +2\n rup: +1 x <= +5\n"
              " _free: +1 y >= -inf\nbounds\n x = 3\n -inf <= y <= 5\n 2 <= z\n f free\n i <= 1\n g <= 7\n s <= 9\n"
              " 1 <= t <= 8\nBinaries\n i\nGenerals\n g\n t\nSemi-continuous\n s\n t\nend\n");
    // The free row and the semi-integer column come back as they were.
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    // Two rows come back as three because of the split range, which puts the free row at index 2.
    EXPECT_EQ(back.lp_.num_row_, 3);
    EXPECT_EQ(back.lp_.row_lower_[2], -kInf);
    EXPECT_EQ(back.lp_.row_upper_[2], kInf);
    // Column t is still number 7: x and y are first named in the rows and the others follow in the
    // order of their bounds lines.
    EXPECT_EQ(back.lp_.integrality_[7], HgVarType::kSemiInteger);
}

// The Hessian is given as a full square, with the value for x and y in both triangles. The writer
// joins the two entries of 1.5 into one product with the factor 3 inside the halved bracket, and
// the reader splits it into 1.5 and 1.5 again.
TEST(linh_lp_write, hessian_halves_and_offset) {
    model_files files;
    HgModel model = makeModel({{"x", 0, kInf, 1}, {"y", 0, kInf, 0}}, {}, {});
    model.lp_.offset_ = -2.5;
    model.lp_.sense_ = ObjSense::kMaximize;
    HgHessian& q = model.hessian_;
    q.dim_ = 2;
    q.format_ = HgHessianFormat::kSquare;
    q.start_ = {0, 2, 4};
    // Row indices column by column: both columns hold rows 0 and 1. The last value, the square of
    // y, is an explicit zero and must not appear in the text.
    q.index_ = {0, 1, 0, 1};
    q.value_ = {3, 1.5, 1.5, 0};
    FilereaderLp writer;
    const std::string file = files.path("q.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    // The offset stands after the bracket, outside the division by two, so it is written with its
    // full value of -2.5.
    EXPECT_EQ(zb::testing::read_bytes(file),
              "\\ File written by LINH .lp file handler\nmax\n obj: +1 x + [ +3 x * x +3 x * y  ]/2  -2.5\n"
              "st\nbounds\nend\n");
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    EXPECT_EQ(dump(back), "max off=-2.5 | x[0,inf] c=1 | y[0,inf] q(x,x)=3 q(x,y)=1.5 q(y,x)=1.5");
}

// Names may change on the way, so columns are recognised by position and by numbers that differ
// from column to column. For column j the cost, the upper bound and the entry in the first row are
// all j + 1.
TEST(linh_lp_write, names_the_reader_would_split_are_renamed) {
    model_files files;
    // Every name here would read as something else: a number and a name,
    // a keyword, an infinity, a name cut at an operator.
    const std::vector<std::string> names = {"1x", ".y", "end", "Free", "inflow", "nan2", "a:b", "_1x", "st", "x-y"};
    std::vector<column> cols;
    std::vector<entry> entries;
    for (size_t j = 0; j < names.size(); j++) {
        cols.push_back({names[j], 0, static_cast<double>(j + 1), static_cast<double>(j + 1)});
        // With a nonzero cost and an entry for each column, the columns are first mentioned in
        // their original order and the positions hold after reading.
        entries.push_back({0, static_cast<int>(j), static_cast<double>(j + 1)});
    }
    const HgModel model = makeModel(cols, {{"Minimize", -kInf, 10}, {"2r", 1, kInf}}, entries);
    FilereaderLp writer;
    const std::string file = files.path("names.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    const HgLp& lp = back.lp_;
    ASSERT_EQ(lp.num_col_, static_cast<int>(names.size()));
    ASSERT_EQ(lp.num_row_, 2);
    // A new name must not collide with an existing one. The list has both 1x and _1x, so putting
    // an underscore before the first would make two columns one.
    EXPECT_EQ(std::set<std::string>(lp.col_names_.begin(), lp.col_names_.end()).size(), names.size());
    for (size_t j = 0; j < names.size(); j++) {
        EXPECT_EQ(lp.col_cost_[j], static_cast<double>(j + 1)) << lp.col_names_[j];
        EXPECT_EQ(lp.col_upper_[j], static_cast<double>(j + 1)) << lp.col_names_[j];
    }
    EXPECT_EQ(lp.col_names_[7], "_1x");  // legal names stay as they are
    // The rows are told apart by their sides, 10 above the first and 1 below the second. The
    // second has no entries at all and must still come back as a row.
    EXPECT_EQ(lp.row_upper_[0], 10);
    EXPECT_EQ(lp.row_lower_[1], 1);
}

// Column e has no cost, no entries and default bounds, so nothing in the file would mention it.
// The otherwise redundant line e >= 0 is what keeps it in the model.
TEST(linh_lp_write, column_named_nowhere_else_keeps_its_place) {
    model_files files;
    const HgModel model =
        makeModel({{"x", 0, kInf, 1}, {"e", 0, kInf, 0}, {"y", 0, kInf, 0}}, {{"c", 1, kInf}}, {{0, 2, 1}});
    FilereaderLp writer;
    const std::string file = files.path("empty.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    EXPECT_EQ(zb::testing::read_bytes(file),
              "\\ File written by LINH .lp file handler\nmin\n obj: +1 x \nst\n c: +1 y >= +1\n"
              "bounds\n e >= 0\nend\n");
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    // The reader numbers columns by first mention, so e, named only in the bounds, now follows y,
    // although it stood before y in the model that was written.
    EXPECT_EQ(dump(back), "min off=0 | x[0,inf] c=1 | y[0,inf] | e[0,inf] || c[1,inf]: y=1");
}

// A thousand terms after one very long name force the objective to be broken over many lines.
TEST(linh_lp_write, long_names_and_lines) {
    model_files files;
    const std::string long_name(700, 'n');
    std::vector<column> cols = {{long_name, 0, kInf, 1}};
    for (int j = 0; j < 1000; j++) cols.push_back({"x" + std::to_string(j), 0, kInf, 1.0 / 3});
    const HgModel model = makeModel(cols, {}, {});
    FilereaderLp writer;
    const std::string file = files.path("long.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    const std::string text = zb::testing::read_bytes(file);
    size_t lines = 0;
    // Each pass cuts out one line and moves past its newline, which relies on the file's last line
    // ending in a newline, as the texts expected in the tests above do.
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end - from);
        // A line that carries the 700-character name cannot meet the limit, because a name must
        // not be broken.
        if (line.find(long_name) == std::string::npos) {
            EXPECT_LT(line.size(), 560u);
        }
        // The first three lines are the header comment, the sense and the start of the objective.
        // After them only section titles may begin at the left edge; a continued line has to start
        // with a blank.
        if (lines > 2 && !line.empty() && line != "st" && line != "bounds" && line != "end") {
            EXPECT_EQ(line[0], ' ');
        }
        lines++;
        from = end + 1;
    }
    // Unbroken, this model would need only about six lines, so a count above ten shows that the
    // wrapping took place.
    EXPECT_GT(lines, 10u);
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    ASSERT_EQ(back.lp_.num_col_, 1001);
    EXPECT_EQ(back.lp_.col_names_[0], long_name);
    // The cost of one third is written with fifteen digits, so the value read back is this decimal
    // and not the double 1.0 / 3 that went in.
    EXPECT_EQ(back.lp_.col_cost_[1000], 0.333333333333333);
}

TEST(linh_lp_write, unopenable_file_and_missing_names_are_errors) {
    model_files files;
    const HgModel model = makeModel({{"x", 0, 1, 1}}, {}, {});
    FilereaderLp writer;
    const std::string file = files.path("no/such/folder/m.lp");
    EXPECT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kError);
    EXPECT_EQ(files.errors(), std::vector<std::string>{"Cannot open file " + file});
    // The model is const, so the names are cleared in a copy. For this case only the returned
    // status is checked, not a message.
    HgModel unnamed = model;
    unnamed.lp_.col_names_.clear();
    FilereaderLp other;
    EXPECT_EQ(other.writeModelToFile(files.options, files.path("m.lp"), unnamed), HgStatus::kError);
}

// The model avoids what the writer has to rewrite: its rows are one-sided or equations, so none is
// split, and its names are legal. The columns are first mentioned in the order x, y, z, w: the
// first two have costs, z appears in c2 and w in c3.
TEST(linh_lp_write, model_reads_back_the_same) {
    model_files files;
    HgModel model = makeModel({{"x", -kInf, 4, 1.25}, {"y", 0, 1, -2}, {"z", 1, 1e6, 0}, {"w", 2, kInf, 0}},
                              {{"c1", -kInf, 4}, {"c2", 1, kInf}, {"c3", 2, 2}},
                              {{0, 0, 1}, {1, 0, -1}, {0, 1, 2.5}, {2, 1, 1}, {1, 2, 1e-3}, {2, 3, 7}});
    model.lp_.offset_ = 3;
    model.lp_.integrality_ = {HgVarType::kContinuous, HgVarType::kInteger, HgVarType::kInteger,
                              HgVarType::kSemiContinuous};
    FilereaderLp writer;
    const std::string file = files.path("trip.lp");
    ASSERT_EQ(writer.writeModelToFile(files.options, file, model), HgStatus::kOk);
    HgModel back;
    ASSERT_EQ(files.readFile(file, back), FilereaderRetcode::kOk);
    // Comparing the two dumps covers bounds, costs, kinds, names, entries and offset at once, and
    // needs no expected text kept in step with the model above.
    EXPECT_EQ(dump(back), dump(model));
}

}  // namespace
}  // namespace linh
