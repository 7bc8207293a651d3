// The OPB reader: a table of small files, the bundled sample files and
// every failure the success flag reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/testing/test_root.h"
#include "encoder/pb/opb_parser.h"

namespace {

namespace fs = std::filesystem;

// Feeds small texts to the OPB reader and checks the rows, objective, variable numbers and
// messages that come out. The fixture gives each test its own temporary folder, writes each text
// to a new file there and removes the folder at the end. Tables cover the strict reading, the
// lenient reading with all extra forms switched on, and each form with and without its flag.
// Further tests cover state kept after a failure, the sample files, and randomly damaged input,
// where a failed reading must return no rows.
class OpbFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs that go on at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("velmar_opb_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Each call makes a new file name, so one test can hold several files. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before the path is
    // handed to a parser.
    std::string write(std::string const& text) {
        std::string path = (dir / ("f" + std::to_string(counter++) + ".opb")).string();
        std::ofstream(path) << text;
        return path;
    }
    fs::path dir;
    int counter = 0;
};

// Every form beyond the strict ones.
constexpr zb::opb_forms c_every_form = zb::opb_forms::every();

// Gives a row in the notation of the tables, where a negated variable is written as x-1 and an
// equation as two equal bounds.
std::string text(PBL::PBConstraint const& c) {
    std::string s;
    c.to_string2(s);
    return s;
}

// One strict reading and its expected outcome. The member file holds the text of the file, not a
// path, and maxVar counts only when ok is true.
struct ParseCase {
    char const* name;
    char const* file;
    bool ok;
    std::vector<std::string> constraints;  // to_string2 of each
    long long maxVar;
    char const* logged;  // a message that must appear, or empty
};

TEST_F(OpbFiles, parsing_table) {
    // A product shows how rows can multiply: x1 x2 becomes variable 4, the first above the
    // header's 3. The row +x-4+x1+x2 <= 2 makes 4 true when both factors are, and the two rows
    // +x4+x-1 <= 1 and +x4+x-2 <= 1 make it false when either factor is. With the operator B the
    // upper bound comes first, so "B 2 1" reads as 1 to 2.
    ParseCase const cases[] = {
        {"objective_and_two_constraints",
         "* #variable= 3 #constraint= 2\nmin: +1 x1 -2 ~x2 ;\n+1 x1 +1 x2 >= 1 ;\n+2 x1 +3 x3 = 3 ;\n",
         true,
         {"+x1+x2 >= 1", "3 <= +2x1+3x3 <= 3"},
         3,
         ""},
        {"product_becomes_a_variable",
         "* #variable= 3 #constraint= 1\n+1 x1 x2 +1 x3 >= 1 ;\n",
         true,
         {"+x-4+x1+x2 <= 2", "+x4+x-1 <= 1", "+x4+x-2 <= 1", "+x4+x3 >= 1"},
         4,
         ""},
        {"between_operator", "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 B 2 1 ;\n", true, {"1 <= +x1+x2 <= 2"}, 2, ""},
        {"count_mismatch_only_warns",
         "* #variable= 2 #constraint= 5\n+1 x1 >= 1 ;\n+1 x2 >= 1 ;\n+1 x1 +1 x2 >= 1 ;\n+1 ~x1 >= 0 ;\n",
         true,
         {"+x1 >= 1", "+x2 >= 1", "+x1+x2 >= 1", "+x-1 >= 0"},
         2,
         "c warning: number of constraints header dismatch"},
        {"comments_and_product_header",
         "* #variable= 2 #constraint= 1 #product= 0 sizeproduct= 0\n* a comment\n* another\n-3 x1 +2 x2 >= -1 ;\n* "
         "trailing\n",
         true,
         {"-3x1+2x2 >= -1"},
         2,
         ""},
        // Refused with the true reason, not as a number too large.
        {"less_or_equal_is_not_an_operator",
         "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 <= 1 ;\n",
         false,
         {},
         0,
         "c error: line 2: the relation <= is not read (a constraint takes >=, = or B)"},
        {"objective_after_the_constraints",
         "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 >= 1 ;\nmin: +1 x1 ;\n",
         false,
         {},
         0,
         "c error: line 3: an objective after the constraints (min: comes before them)"},
        {"coefficient_beyond_64_bits",
         "* #variable= 1 #constraint= 1\n+99999999999999999999 x1 >= 1 ;\n",
         false,
         {},
         0,
         "error after reading 64bit value. Bigger coefficients cannot be handled yet."},
        // The row without its relation is refused, not glued to the next one.
        {"constraint_without_a_relation",
         "* #variable= 3 #constraint= 2\n+1 x1 +1 x2 ;\n+1 x3 >= 1 ;\n",
         false,
         {},
         0,
         "c error: line 2: a constraint without a relation"},
        {"missing_coefficient",
         "* #variable= 1 #constraint= 1\nx1 >= 1 ;\n",
         false,
         {},
         0,
         "c error during parsing .. stoped"},
        {"blank_line_hides_the_objective",
         "* #variable= 1 #constraint= 1\n\n* c\nmin: +1 x1 ;\n+1 x1 >= 0 ;\n",
         false,
         {},
         0,
         ""},
        {"missing_header",
         "+1 x1 >= 1 ;\n",
         false,
         {},
         0,
         "c error: the file has no OPB header line with the variable and constraint counts"},
        {"bare_x",
         "* #variable= 2 #constraint= 1\n+1 x >= 1 ;\n",
         false,
         {},
         0,
         "c error: a variable without a number"},
        {"variable_out_of_range", "* #variable= 5 #constraint= 1\n+1 x9 >= 1 ;\n", false, {}, 0, "9"},
        {"variable_zero", "* #variable= 5 #constraint= 1\n+1 x0 >= 1 ;\n", false, {}, 0, ""},
        {"truncated_bound",
         "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 >=",
         false,
         {},
         0,
         "c error: a constraint without a readable bound"},
        {"second_bound_missing", "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 B 2 ;\n", false, {}, 0, ""},
        {"coefficient_beyond_64_bits",
         "* #variable= 1 #constraint= 1\n+99999999999999999999 x1 >= 1 ;\n",
         false,
         {},
         0,
         ""},
        {"empty_file", "", false, {}, 0, ""},
        // Without its ';' a row or the objective may have been cut short, or
        // have run into the next row.
        {"row_without_semicolon_in_the_middle",
         "* #variable= 2 #constraint= 2\n+1 x1 >= 1\n+1 x2 >= 1 ;\n",
         false,
         {},
         0,
         "c error: line 2: the constraint has no closing ';' (it may be cut short)"},
        {"row_without_semicolon_at_the_end",
         "* #variable= 2 #constraint= 1\n+1 x1 +1 x2 B 2 1",
         false,
         {},
         0,
         "c error: line 2: the constraint has no closing ';' (it may be cut short)"},
        {"objective_running_into_a_row",
         "* #variable= 2 #constraint= 1\nmin: +1 x1 +2 x2\n+1 x1 +1 x2 >= 1 ;\n",
         false,
         {},
         0,
         "c error: line 2: the objective has no closing ';' (it may be cut short)"},
        {"objective_at_the_end",
         "* #variable= 2 #constraint= 0\nmin: +1 x1\n +2 x2",
         false,
         {},
         0,
         "c error: line 2: the objective has no closing ';' (it may be cut short)"},
        {"objective_over_two_lines",
         "* #variable= 2 #constraint= 1\nmin: +1 x1\n +2 x2 ;\n+1 x1 >= 0 ;\n",
         true,
         {"+x1 >= 0"},
         2,
         ""},
        // The point would end the term, and "5 x1" start another.
        {"fractional_coefficient",
         "* #variable= 1 #constraint= 1\n+1.5 x1 >= 1 ;\n",
         false,
         {},
         0,
         "c error: line 2: a term without a variable"},
        {"fewer_variables_than_the_header",
         "* #variable= 3 #constraint= 1\n+1 x1 >= 1 ;\n",
         true,
         {"+x1 >= 1"},
         3,
         "c warning: line 1: the header says #variable= 3, but the file uses 1 variables"},
    };
    for (auto const& c : cases) {
        // Has to exist before the parser runs, since it can only catch messages logged during its
        // life. A new one per case keeps an earlier message from satisfying a later check.
        zb::testing::log_capture capture;
        PBParser parser;
        auto result = parser.parseFile(write(c.file));
        EXPECT_EQ(parser.isOk(), c.ok) << c.name;
        std::vector<std::string> got;
        for (auto const& r : result) got.push_back(text(r));
        // Checked for refused files as well: their expected list is empty, so rows read before the
        // error must not be returned.
        EXPECT_EQ(got, c.constraints) << c.name;
        if (c.ok) {
            EXPECT_EQ(parser.getMaxVarID(), c.maxVar) << c.name;
        }
        // An empty text means that no message is checked, not that none is logged.
        if (*c.logged != 0) {
            EXPECT_TRUE(capture.contains(c.logged)) << c.name;
        }
    }
}

// One reading with all forms on. A null objective means the file has none, while " <= 0" is an
// objective that is present but has no terms. The error must match in full, and is empty for a
// good file.
struct LenientCase {
    char const* name;
    char const* file;
    bool ok;
    std::vector<std::string> constraints;  // to_string2 of each
    char const* objective;                 // to_string2 of the objective, or null for none
    std::vector<std::string> order;        // the variables in the order the file names them
    char const* error;                     // the reading's error, or empty
};

// A lenient reading takes what the MaxSAT solver's own reader takes; the
// plain reading of the same files is the table above. Variable k is the
// k-th name the file gives.
TEST_F(OpbFiles, lenient_reading_table) {
    // Variables are numbered by first appearance, not by the digits in their names. In the first
    // case x2 comes first and becomes variable 1, so "+1 x2 +2 x1 <= 2" is expected as "+x1+2x2 <=
    // 2". Names are plain text here, which is why y and x01 are accepted.
    LenientCase const cases[] = {
        {"no_header_and_a_less_or_equal_row",
         "+1 x2 +2 x1 <= 2 ;\n-1 x1 >= -1 ;\n",
         true,
         {"+x1+2x2 <= 2", "-1x2 >= -1"},
         nullptr,
         {"x2", "x1"},
         ""},
        {"semicolon_after_a_term_and_text_after_a_row",
         "min: +1 x1 +3 x3;\n+1 x1 +1 x3 >= 1; * why\n+1 x1 >= 0 ; +1 x3 >= 0 ;\n",
         true,
         {"+x1+x2 >= 1", "+x1 >= 0", "+x2 >= 0"},
         "+x1+3x2 <= 0",
         {"x1", "x3"},
         ""},
        {"the_header_is_a_comment",
         "* #variable= 2 #constraint= 1\n+1 x5 +1 ~x2 = 1 ;\n",
         true,
         {"1 <= +x1+x-2 <= 1"},
         nullptr,
         {"x5", "x2"},
         ""},
        {"objective_without_terms", "min: ;\n+1 x1 >= 1 ;\n", true, {"+x1 >= 1"}, " <= 0", {"x1"}, ""},
        {"objective_after_a_blank_line_and_indented_comments",
         "* #variable= 2 #constraint= 1\n\n  * c\nmin: +2 * x2 ; +1 x1 ;\n  * c\n+1 x1 +1 x2 >= 1 ;\n",
         true,
         {"+x2+x1 >= 1"},
         "+2x1+x2 <= 0",
         {"x2", "x1"},
         ""},
        {"a_later_objective_replaces_the_first",
         "min: +1 x1 ;\n+1 x1 +1 x2 >= 1 ;\nmin: +1 x2 ;\n",
         true,
         {"+x1+x2 >= 1"},
         "+x2 <= 0",
         {"x1", "x2"},
         ""},
        {"signs_apart_from_their_digits",
         "+1 x1 - 3 x2 >= - 2 ;\n",
         true,
         {"+x1-3x2 >= -2"},
         nullptr,
         {"x1", "x2"},
         ""},
        {"names_of_any_form",
         "min: +1 y ;\n+1 ~y +2 x01 >= 1 ;\n",
         true,
         {"+x-1+2x2 >= 1"},
         "+x1 <= 0",
         {"y", "x01"},
         ""},
        {"empty_file", "", true, {}, nullptr, {}, ""},
        {"product_refused",
         "+1 x1 x2 >= 1 ;\n",
         false,
         {},
         nullptr,
         {},
         "c error: line 1: a term without a coefficient"},
        {"row_without_a_relation",
         "+1 x1 +1 x2 ;\n",
         false,
         {},
         nullptr,
         {},
         "c error: line 1: a constraint without a relation"},
        {"less_without_equal",
         "+1 x1 < 1 ;\n",
         false,
         {},
         nullptr,
         {},
         "c error: line 1: a constraint without a relation"},
        {"m_that_is_no_objective",
         "max: +1 x1 ;\n",
         false,
         {},
         nullptr,
         {},
         "c error: line 1: a line that begins with 'm' but not with min:"},
        {"row_without_semicolon",
         "+1 x1 >= 1\n+1 x2 >= 1 ;\n",
         false,
         {},
         nullptr,
         {},
         "c error: line 1: the constraint has no closing ';' (it may be cut short)"},
    };
    for (auto const& c : cases) {
        zb::testing::log_capture capture;
        PBParser parser;
        // The forms have to be set before parseFile, because they decide how the text is read.
        parser.setForms(c_every_form);
        auto result = parser.parseFile(write(c.file));
        EXPECT_EQ(parser.isOk(), c.ok) << c.name;
        EXPECT_EQ(parser.getError(), c.error) << c.name;
        std::vector<std::string> got;
        for (auto const& r : result) got.push_back(text(r));
        EXPECT_EQ(got, c.constraints) << c.name;
        // Objective, names and highest variable are compared only for files that were accepted.
        if (!c.ok) continue;
        EXPECT_EQ(parser.hasObjectiveFunction(), c.objective != nullptr) << c.name;
        if (c.objective != nullptr) {
            EXPECT_EQ(text(parser.getObjConstraint()), c.objective) << c.name;
        }
        // Position k in this list, counted from 1, is the name of variable k, and so the way back
        // from a number to the file's own name.
        EXPECT_EQ(parser.getVariablesInOrder(), c.order) << c.name;
        // Numbers are given without gaps, so the highest one equals the count of distinct names.
        EXPECT_EQ(parser.getMaxVarID(), static_cast<long long>(c.order.size())) << c.name;
    }
}

// Each form is taken where the reading is told to take it, and only there:
// without its flag the same file is refused or read as other rows.
TEST_F(OpbFiles, each_form_is_taken_with_its_own_flag) {
    using zb::opb_forms;
    // These two go together in the cases below: a file without a header whose variables are called
    // a and b needs both.
    opb_forms const names{.header_optional = true, .any_names = true};
    struct {
        char const* name;
        char const* file;
        // The flags the case can spare. It is mostly empty, but the star case keeps the two name
        // flags, as the file would otherwise be refused for its names and show nothing about the
        // star.
        opb_forms without;
        opb_forms with;
        std::vector<std::string> rows;
        char const* objective;  // nullptr: none
    } const cases[] = {
        {"names_without_a_header", "+1 a +1 b >= 1 ;\n", {}, names, {"+x1+x2 >= 1"}, nullptr},
        {"a_star_before_a_variable",
         "+3 *a +1 a >= 1 ;\n",
         names,
         {.header_optional = true, .any_names = true, .star_before_a_variable = true},
         {"+3x1+x1 >= 1"},
         nullptr},
        {"signs_apart_from_digits",
         "* #variable= 2 #constraint= 1\n+1 x1 - 3 x2 >= - 2 ;\n",
         {},
         {.signs_apart_from_digits = true},
         {"+x1-3x2 >= -2"},
         nullptr},
        {"at_most_rows",
         "* #variable= 1 #constraint= 1\n+1 x1 <= 1 ;\n",
         {},
         {.at_most_rows = true},
         {"+x1 <= 1"},
         nullptr},
        {"an_objective_without_terms",
         "* #variable= 1 #constraint= 1\nmin: ;\n+1 x1 >= 1 ;\n",
         {},
         {.objective_without_terms = true},
         {"+x1 >= 1"},
         " <= 0"},
        {"an_objective_after_the_rows",
         "* #variable= 2 #constraint= 1\n+1 x1 >= 1 ;\nmin: +1 x2 ;\n",
         {},
         {.objective_on_any_line = true},
         {"+x1 >= 1"},
         "+x2 <= 0"},
        {"semicolons_between_objective_terms",
         "* #variable= 2 #constraint= 1\nmin: +1 x1 ; +1 x2 ;\n+1 x1 >= 1 ;\n",
         {},
         {.semicolons_between_objective_terms = true},
         {"+x1 >= 1"},
         "+x1+x2 <= 0"},
    };
    zb::testing::log_capture quiet;
    for (auto const& c : cases) {
        std::string const path = write(c.file);
        PBParser with;
        with.setForms(c.with);
        std::vector<std::string> got;
        for (auto const& r : with.parseFile(path)) got.push_back(text(r));
        // Ends the test at once with the parser's error, since the comparison with the second
        // reading makes sense only if this one succeeded.
        ASSERT_TRUE(with.isOk()) << c.name << ": " << with.getError();
        EXPECT_EQ(got, c.rows) << c.name;
        EXPECT_EQ(with.hasObjectiveFunction(), c.objective != nullptr) << c.name;
        if (c.objective != nullptr) {
            EXPECT_EQ(text(with.getObjConstraint()), c.objective) << c.name;
        }
        // A second parser, so that nothing from the successful reading can carry over into this
        // one.
        PBParser without;
        without.setForms(c.without);
        std::vector<std::string> other;
        for (auto const& r : without.parseFile(path)) other.push_back(text(r));
        // True only if the file was accepted with the same rows and the same objective. Being
        // refused and being read differently both count as proof that the flag matters. With
        // semicolons between objective terms, for example, the rows alone would not settle it, so
        // the objective is compared too.
        bool const same =
            without.isOk() && other == c.rows && without.hasObjectiveFunction() == with.hasObjectiveFunction() &&
            (!with.hasObjectiveFunction() || text(without.getObjConstraint()) == text(with.getObjConstraint()));
        EXPECT_FALSE(same) << c.name << ": read so without its flag too";
    }
}

TEST_F(OpbFiles, objective_details) {
    PBParser parser;
    parser.parseFile(write("* #variable= 3 #constraint= 1\nmin: +1 x1 -2 ~x2 +0 x3 ;\n+1 x1 >= 1 ;\n"));
    ASSERT_TRUE(parser.hasObjectiveFunction());
    auto objective = parser.getObjConstraint().getWeightedLiterals();
    // Three terms are written but two remain, because the one with coefficient 0 is dropped.
    ASSERT_EQ(objective.size(), 2u);
    // The term -2 ~x2 is stored as written, with a negated literal and a negative weight. It is
    // not rewritten into a positive weight on x2.
    EXPECT_EQ(objective[1].lit, -2);
    EXPECT_EQ(objective[1].weight, -2);

    zb::testing::log_capture capture;
    PBParser products;
    products.parseFile(write("* #variable= 2 #constraint= 1\nmin: +1 x1 x2 ;\n+1 x1 >= 1 ;\n"));
    // A product in the objective does not fail the reading. The term is left out with a message,
    // so the objective exists but is empty, and isOk alone does not tell a caller that a term was
    // lost.
    EXPECT_TRUE(products.isOk());
    EXPECT_TRUE(products.hasObjectiveFunction());
    EXPECT_TRUE(products.getObjConstraint().getWeightedLiterals().empty());
    EXPECT_TRUE(capture.contains("c cannot handle objective products"));
}

TEST_F(OpbFiles, a_failed_reading_keeps_the_earlier_results) {
    PBParser parser;
    // Uses x4 and an objective, so that both leave a trace to look for after the failed reading.
    parser.parseFile(write("* #variable= 4 #constraint= 1\nmin: +1 x1 ;\n+1 x4 >= 1 ;\n"));
    ASSERT_TRUE(parser.isOk());
    zb::testing::log_capture capture;
    auto none = parser.parseFile((dir / "missing.opb").string());
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(parser.isOk());
    EXPECT_TRUE(capture.contains_part("error opening input file "));
    // The highest variable and the objective are still those of the first file although isOk is
    // now false. A caller reusing a parser has to check the flag before trusting these values.
    EXPECT_EQ(parser.getMaxVarID(), 4);
    EXPECT_TRUE(parser.hasObjectiveFunction());
    auto again = parser.parseFile(dir.string());  // a folder cannot be read as a file
    EXPECT_FALSE(parser.isOk());
}

// The expected size of a sample file. A refused file has 0 for both numbers.
struct SampleCase {
    char const* file;
    bool ok;
    std::size_t constraints;
    long long maxVar;
};

TEST(opb_parser, bundled_sample_files) {
    SampleCase const cases[] = {
        // Its last row has no term (" >= 0 ;"), and every term needs a coefficient.
        {"miplib3-01_p0033.opb", false, 0, 0},
        {"miplib3-01_enigma.opb", true, 21, 100},
        {"miplib3-01_stein27.opb", true, 118, 27},
        {"php-card_10_9.opb", true, 19, 90},
    };
    for (auto const& c : cases) {
        zb::testing::log_capture capture;
        PBParser parser;
        // The folder comes from a macro that must expand to a string.
        auto result = parser.parseFile(std::string(VELMAR_PB_TEST_DATA) + "/" + c.file);
        EXPECT_EQ(parser.isOk(), c.ok) << c.file;
        EXPECT_EQ(result.size(), c.constraints) << c.file;
        // The parser is new for each file, so a refused one reports 0 here and not a number kept
        // from the file before.
        EXPECT_EQ(parser.getMaxVarID(), c.maxVar) << c.file;
        EXPECT_FALSE(capture.contains("c warning: number of constraints header dismatch")) << c.file;
        // Tests both ways at once: the message must appear for a refused file and must be absent
        // for an accepted one.
        EXPECT_EQ(capture.contains("c error during parsing .. stoped"), !c.ok) << c.file;
        // No accepted row may be empty.
        for (auto const& r : result) EXPECT_GT(r.getN(), 0) << c.file;
    }
}

}  // namespace

namespace {

// Mangled files (bytes changed, cut short) end in a clear result: either a
// successful reading or the failure flag, never a crash or a hang.
TEST_F(OpbFiles, mangled_files_end_in_a_clear_result) {
    // Covers an objective, a negated literal, a product, and the three relations >=, = and B, so
    // that damage can hit each of these paths.
    std::string const good = "* #variable= 4 #constraint= 3\nmin: +2 x1 -3 ~x4 ;\n+1 x1 x2 +2 x3 >= 1 ;\n-1 x2 +4 ~x4 = 2 ;\n+1 x1 +1 x3 B 2 1 ;\n";
    // Taken from the characters of the format itself, so a changed file often stays close to a
    // valid one and gets past the first checks.
    std::string const alphabet = " \n+-~x0123456789=>;B*m:in";
    // A fixed start makes the sequence the same on each run, so a failing round can be repeated.
    std::uint32_t state = 12345;
    auto next = [&state]() {
        // Unsigned arithmetic wraps around by definition, which this generator relies on.
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short cycles in a generator that works
        // modulo a power of two.
        return state >> 8;
    };
    zb::testing::log_capture quiet;
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        // One to four edits. Two may hit the same place, or write the character that was already
        // there.
        int const edits = 1 + static_cast<int>(next() % 4);
        for (int e = 0; e < edits; ++e) text[next() % text.size()] = alphabet[next() % alphabet.size()];
        // Every fifth round also cuts the text. The new length is below the old one and can be 0,
        // which gives an empty file.
        if (round % 5 == 0) text.resize(next() % text.size());
        // The strict reading has to come first: the '<' written below stays in the text, and would
        // reach the strict reading too if the order were turned round. The check for an empty text
        // there avoids a remainder by zero after a cut to length 0.
        for (bool const lenient : {false, true}) {
            // The lenient reading also meets "<" and blanks before comments.
            if (lenient && round % 3 == 0 && !text.empty()) text[static_cast<std::size_t>(round) % text.size()] = '<';
            PBParser parser;
            parser.setForms(lenient ? c_every_form : zb::opb_forms{});
            auto result = parser.parseFile(write(text));
            if (!parser.isOk()) {
                // A failure must not hand out the rows read before the damaged place.
                EXPECT_TRUE(result.empty());
            } else {
                // Accepted rows may differ from the original ones, so only a general rule is
                // checked: literal 0 has no sign and names no variable, and must never appear.
                for (auto const& c : result)
                    for (auto const& wl : c.getWeightedLiterals()) EXPECT_NE(wl.lit, 0);
            }
        }
    }
}

}  // namespace
