/*
 * Exercises the path between DIMACS text and the solver in both directions. Text is placed
 * straight into a reader, which a solver parses into the reader's storage or a StringBuffer scans
 * token by token; results are judged by the stored literals, the cursor position and the exact log
 * messages. Reading consumes the text, so each case builds its own reader. The export tests go the
 * other way: they load clauses, write the simplified formula to a temporary file and compare it
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/parse_utils.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using glcs::gs_solver;
using glcs::StringBuffer;
using glcs::testing::dimacs_lit;
using glcs::testing::load;

// A reader holding `text` as if it had been loaded from a file.
std::shared_ptr<zb::sat::cnf_parser> reader_with(const std::string& text) {
    // The file name matters even though the text is in memory: with empty text the solver tries to
    // load that file, and the name then appears in the error.
    auto reader = std::make_shared<zb::sat::cnf_parser>();
    reader->cnf_file = "memory.cnf";
    reader->cnf_data = text;
    return reader;
}

TEST(glcs_dimacs_reader, reads_clauses_and_checks_the_header) {
    // The expected literals keep the closing zeros, so {1, -2, 0, 2, 3, 0} is two clauses. They
    // are given for failing inputs too, because whatever was read before the error remains in the
    // storage.
    struct reader_case {
        const char* name;
        std::string text;
        bool ok;
        std::vector<int> literals;
        std::string message;  // a logged text (exact) or "" for none checked
    };
    const std::string plain = "p cnf 3 2\n1 -2 0\n2 3 0\n";
    // Positions in the messages are offsets from the start of the text. In the row without a final
    // zero, the three lines hold 10, 7 and 3 characters, so the error sits at 20, the end of the
    // data. In the row without a clause count, 7 is the offset of the line break after "p cnf 2".
    // With the stray character, the clause is stored as 1 and 0, and the 2 behind it is never
    // stored.
    const reader_case cases[] = {
        {"plain", plain, true, {1, -2, 0, 2, 3, 0}, "Parsed header <p cnf 3 2> : variables = 3, clauses = 2 "},
        // The header gives the largest index: unused variables are free.
        {"more variables declared than used",
         "p cnf 4 2\n1 -2 0\n2 3 0\n",
         true,
         {1, -2, 0, 2, 3, 0},
         "DIMACS format parsing warning: wrong number of variables: vars from header(4) != received variable "
         "count(3)."},
        {"fewer variables declared than used",
         "p cnf 2 2\n1 -2 0\n2 3 0\n",
         false,
         {1, -2, 0, 2, 3, 0},
         "DIMACS format parsing error: wrong number of variables: vars from header(2) != received variable "
         "count(3)."},
        {"empty formula", "p cnf 0 0\n", true, {}, ""},
        {"only an empty clause", "p cnf 2 1\n0\n", true, {0}, ""},
        {"too many clauses declared",
         "p cnf 3 3\n1 -2 0\n2 3 0\n",
         false,
         {1, -2, 0, 2, 3, 0},
         "DIMACS format parsing error: wrong number of clauses: clauses from header(3) != received clause "
         "count(2)."},
        {"no header",
         "1 -2 0\n2 3 0\n",
         false,
         {1, -2, 0, 2, 3, 0},
         "DIMACS format parsing error: header <p cnf> not found"},
        {"comments only", "c nothing\n", false, {}, "DIMACS format parsing error: header <p cnf> not found"},
        {"weighted header", "p wcnf 2 1\n1 2 0\n", false, {}, ""},
        // Any run of blanks and TABs separates the header's words.
        {"runs of blanks and TABs in the header",
         "p \t cnf\t 3  2\n1 -2 0\n2 3 0\n",
         true,
         {1, -2, 0, 2, 3, 0},
         "Parsed header <p cnf 3 2> : variables = 3, clauses = 2 "},
        {"comments, blank lines, tabs and CR LF",
         "c made by hand\r\np cnf 3 2\r\n\r\n1 -2 0 c after\n\t2 3 0\n",
         true,
         {1, -2, 0, 2, 3, 0},
         ""},
        {"indented clause and comment lines", "p cnf 3 2\n  1 -2 0\n  c note\n2 3 0\n", true, {1, -2, 0, 2, 3, 0}, ""},
        // A clause the data ends in may have been cut short.
        {"last clause without its zero",
         "p cnf 3 2\n1 -2 0\n2 3",
         false,
         {1, -2, 0, 2, 3},
         "DIMACS format parsing error: {Line number <3>; pos in line <0>; file global pos <20>; line data \"\"; err "
         "desc <the last clause has no closing 0> }"},
        // A count read across the line break would take a literal.
        {"header without its clause count",
         "p cnf 2\n1 0\n",
         false,
         {},
         "DIMACS format parsing error: {Line number <1>; pos in line <0>; file global pos <7>; line data \"\"; err "
         "desc <the header <p cnf> needs the variable and clause counts on its line> }"},
        {"explicit empty clause", "p cnf 2 2\n1 2 0\n0\n", true, {1, 2, 0, 0}, ""},
        {"a stray character", "p cnf 2 1\n1 x 2 0\n", false, {1, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each row, so a message logged by an earlier row cannot satisfy this
        // one.
        zb::testing::log_capture capture;
        auto reader = reader_with(c.text);
        gs_solver solver("reader");
        solver.set_cnf_reader(reader);
        EXPECT_EQ(solver.parse_dimacs(), c.ok);
        // Fatal on purpose, since the next line dereferences the storage. It must exist even when
        // parsing failed.
        ASSERT_TRUE(reader->storage != nullptr);
        const auto& lits = reader->storage->get_input_lits();
        EXPECT_EQ(std::vector<int>(lits.begin(), lits.end()), c.literals);
        if (!c.message.empty()) { EXPECT_TRUE(capture.contains(c.message)); }
        // The text is dropped after reading; the storage stays with the reader.
        EXPECT_TRUE(reader->cnf_data.empty());
    }
}

TEST(glcs_dimacs_reader, reports_the_header_character_and_unreadable_files) {
    zb::testing::log_capture capture;
    auto reader = reader_with("p wcnf 3 2\n1 2 0\n");
    gs_solver solver("reader");
    solver.set_cnf_reader(reader);
    EXPECT_FALSE(solver.parse_dimacs());
    // Offset 2 is the w after "p " and the line is counted from 1. Only part of the message is
    // compared because it goes on with the line data.
    EXPECT_TRUE(capture.contains_part("Parsing DIMACS header: instead of <p cnf> there is unexpected char <w>. __ "
                                      "Info: {Line number <1>; pos in line <0>; file global pos <2>;"));

    // No text and no file system to read from: the load fails.
    auto empty = reader_with("");
    // A separate solver, so that the failure cannot come from the state the first parse left
    // behind.
    gs_solver other("reader");
    other.set_cnf_reader(empty);
    EXPECT_FALSE(other.parse_dimacs());
    EXPECT_TRUE(capture.contains("Unable to read (W)CNF data from file: <memory.cnf>"));

    // With no reader set at all, parsing must report failure instead of dereferencing a null
    // pointer.
    gs_solver unbound("reader");
    EXPECT_FALSE(unbound.parse_dimacs());
}

TEST(glcs_text_buffer, reads_integers_keywords_and_decimals) {
    zb::testing::log_capture capture;
    {
        // The blank, the minus sign and two digits make four characters, so the cursor stops
        // directly behind the number. The second call has to skip the blank in between by itself.
        auto reader = reader_with(" -42 7");
        StringBuffer sb(reader);
        EXPECT_EQ(sb.parseInt(), -42);
        EXPECT_EQ(reader->file_global_pos, 4u);
        EXPECT_EQ(sb.parseInt(), 7);
        EXPECT_TRUE(sb.at_end());
    }
    {
        // Leading line breaks are skipped and counted, which gives 2 here for two breaks passed.
        auto reader = reader_with("\n\n12");
        StringBuffer sb(reader);
        EXPECT_EQ(sb.parseInt(), 12);
        EXPECT_EQ(reader->line_number, 2u);
    }
    // After a failure the cursor must rest on the offending character, so that the caller can
    // report or skip it.
    struct failure_case {
        const char* text;
        std::size_t cursor_after;
        std::string message;
    };
    // In the first row the line break is skipped but the blank behind it is not, so the blank
    // itself is reported at offset 1. In the second the minus sign is consumed before x is
    // refused. Empty text reports the byte 0xFF in place of a character.
    const failure_case failures[] = {
        {"\n 12", 1, "Parse error (parseInt)! {1..9} Unexpected char:  "},
        {"-x", 1, "Parse error (parseInt)! {1..9} Unexpected char: x"},
        {"", 0, "Parse error (parseInt)! {1..9} Unexpected char: \xFF"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.text);
        // One capture serves the whole test, so old entries have to go before each row.
        capture.log().reset();
        auto reader = reader_with(f.text);
        StringBuffer sb(reader);
        // Zero is also a valid literal terminator, so the return value alone cannot tell a
        // failure; the log entry does.
        EXPECT_EQ(sb.parseInt(), 0);
        EXPECT_EQ(reader->file_global_pos, f.cursor_after);
        EXPECT_TRUE(capture.contains(f.message));
    }
    {
        // Matching consumes as it goes and does not rewind: "p " agrees, then w differs from c and
        // the cursor stays at 2. An empty keyword matches without needing any character.
        auto reader = reader_with("p wcnf");
        StringBuffer sb(reader);
        EXPECT_FALSE(sb.eager_match("p cnf"));
        EXPECT_EQ(reader->file_global_pos, 2u);
        EXPECT_TRUE(sb.eager_match(""));
    }
    struct double_case {
        const char* text;
        double value;
        const char* error;  // part of the logged error, or nullptr
    };
    // The accepted form is one digit from 1 to 9, a point, an optional fraction, a lower-case e
    // and an exponent. A leading 0, a second digit before the point and an upper-case E are
    // therefore refused with the value 0. Empty text also gives 0 but logs nothing.
    const double_case doubles[] = {
        {"2.5e3", 2500.0, nullptr},
        {"-1.e-2", -0.01, nullptr},
        {"  7.25e+1", 72.5, nullptr},
        {"", 0.0, nullptr},
        {"0.5e0", 0.0, "{1..9} Unexpected char: <0>"},
        {"12.0e0", 0.0, "{.} Unexpected char: <2>"},
        {"1.5E3", 0.0, "{e} Unexpected char: E"},
    };
    for (const auto& d : doubles) {
        SCOPED_TRACE(d.text);
        capture.log().reset();
        auto reader = reader_with(d.text);
        StringBuffer sb(reader);
        EXPECT_DOUBLE_EQ(sb.parseDouble(), d.value);
        // Rows without an expected error must leave the log empty, so a correct value with a
        // spurious message still fails.
        if (d.error != nullptr) { EXPECT_TRUE(capture.contains_part(d.error)); }
        else { EXPECT_TRUE(capture.entries().empty()); }
    }
}

// The buffer's destructor clears the text even if nothing was read, so all reading must happen
// while the buffer is alive.
TEST(glcs_text_buffer, destroying_it_drops_the_reader_text) {
    auto reader = reader_with("1 2 0\n");
    { StringBuffer sb(reader); }
    EXPECT_TRUE(reader->cnf_data.empty());
}

class glcs_dimacs_export : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running in parallel from overwriting
        // each other's file.
        m_path = (std::filesystem::temp_directory_path() / ("glcs_export_" + std::to_string(::getpid()) + ".cnf"))
                     .string();
    }
    // Removing a file that does not exist is no error, which the test that never manages to write
    // one relies on.
    void TearDown() override { std::filesystem::remove(m_path); }
    std::string written() const { return zb::testing::read_bytes(m_path); }
    std::string m_path;
};

TEST_F(glcs_dimacs_export, writes_the_open_part_of_the_formula) {
    struct export_case {
        const char* name;
        int vars;
        glcs::testing::clause_list clauses;
        std::vector<int> assumptions;
        bool result;
        std::string text;
    };
    // Variables are renumbered in the order the open clauses first use them. In the first row 2 is
    // false, so {2, 3, 4} shrinks to 3 and 4, which become 1 and 2; variable 1 comes next and
    // becomes 3, giving "3 1 0". In the third row the clause claims 1 and 2 first, so -5 becomes
    // -3 although the assumption units are printed ahead of it. A false result marks a formula
    // with no open clause, yet its empty header is still written.
    const export_case cases[] = {
        {"false literals are left out", 4, {{3, 2, 4}, {1, 3}, {-2}}, {}, true, "p cnf 3 2\n1 2 0\n3 1 0\n"},
        {"satisfied clauses are skipped", 3, {{1, 2}, {1, 3}, {1}}, {}, false, "p cnf 0 0\n"},
        {"assumptions become units", 5, {{1, 2}}, {-5, 2}, true, "p cnf 3 3\n-3 0\n2 0\n1 2 0\n"},
        {"unsatisfiable", 1, {{1}, {-1}}, {}, true, "p cnf 1 2\n1 0\n-1 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs_solver solver("export");
        load(solver, c.vars, c.clauses);
        // Nothing is solved here, so the assumptions are put directly into the solver's own list
        // for the export to pick up.
        for (int v : c.assumptions) solver.get_assumptions().push_back(dimacs_lit(v));
        EXPECT_EQ(solver.toDimacs(m_path.c_str(), {}), c.result);
        EXPECT_EQ(written(), c.text);
    }
}

TEST_F(glcs_dimacs_export, an_unwritable_path_is_reported) {
    zb::testing::log_capture capture;
    gs_solver solver("export");
    load(solver, 2, {{1, 2}});
    // Opening a file for writing does not create missing folders, so this path fails at the open.
    const std::string path = "/nonexistent-folder/out.cnf";
    EXPECT_FALSE(solver.toDimacs(path.c_str(), {}));
    EXPECT_TRUE(capture.contains("could not open file " + path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
