// The DIMACS CNF/WCNF reader: a table of tiny files with the storage and the
// messages each must give, the exact context block of reading errors, the
// helper operations around a parse, and every bundled benchmark file.

#include <gtest/gtest.h>

#include "test_data_dir.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/testing/gunzip.h"
#include "core/store/core_params.h"
#include "core/testing/corpus.h"
#include "formats/cnf_parser.h"
#include "model/var_mapping.h"
#include "formats/tests/input_data_test_env.h"

namespace {

using zb::logs::level_type;
using zb::sat::cnf_parser;
using zb::sat::input_sat_format;
using zb::sat::wcnf_storage;

using soft_list = std::vector<std::pair<double, std::vector<int>>>;

// The text of a message before its context block.
std::string dimacs_message_head(const std::string& text) {
    // Cuts at the marker that opens the position details, so "DIMACS format parsing error: clause
    // line is incorrect! __ Info: {...}" shortens to the part ending in "incorrect!". A message
    // without the marker comes back whole, which is why the count mismatch texts can be listed in
    // full in the table.
    const std::size_t at = text.find(" __ Info: ");
    return at == std::string::npos ? text : text.substr(0, at);
}

// Keeps the order in which the problems were reported and keeps repeats, so a comparison with an
// expected list also fails on an extra, missing or swapped message.
std::vector<std::string> problem_heads(const zb::testing::formats_env& env) {
    std::vector<std::string> heads;
    for (const std::string& text : env.problems()) heads.push_back(dimacs_message_head(text));
    return heads;
}

// The list is flat, with a 0 closing each clause: the clauses (1 or 2) and (not 3) appear as 1, 2,
// 0, -3, 0. Copying into a standard vector lets the expectations compare it with a plain literal
// list.
std::vector<int> lits_of(const zb::sat::cnf_storage& storage) {
    const auto& lits = storage.get_input_lits();
    return std::vector<int>(lits.begin(), lits.end());
}

// Soft clauses exist in the weighted storage alone, so a plain CNF storage yields an empty list
// here instead of failing. That lets the same comparison run for rows of both formats.
soft_list soft_of(const zb::sat::cnf_storage& storage) {
    soft_list list;
    if (const auto* w = dynamic_cast<const wcnf_storage*>(&storage)) {
        // Unlike the flat hard list, a soft clause carries no closing 0: the line "3 -1 0" below
        // top weight 10 becomes the pair of 3 and {-1}.
        for (const auto& clause : w->get_soft_clauses())
            list.emplace_back(clause.weight, std::vector<int>(clause.lits.begin(), clause.lits.end()));
    }
    return list;
}

// One input file and the full state expected after reading it. The rows are filled by position, so
// a field added or moved here shifts the meaning of the values in the table. The expected state
// matters for refused files too: it pins down how far the reader got before it stopped.
struct dimacs_case {
    // Shown in the failure trace, where it is the one clue to which row of the loop went wrong.
    const char* name;
    const char* file;  // file name: its extension matters
    // A std::string and not a plain C string, because one row holds a NUL byte. That row passes
    // the length 30 explicitly, counting the NUL and the newline after it; without the length the
    // text would end at the NUL.
    std::string text;
    bool result;
    // Checked against both the parser and its storage. A file refused for its missing header still
    // reports cnf, even if it was written in the headerless weighted form, as long as its name
    // ends in .cnf.
    input_sat_format format;
    // The count from the header, not the largest variable seen. With "p cnf 1 1" and the clause "1
    // 2 0" it stays 1 although the read fails over variable 2. For a headerless WCNF file it comes
    // from the data.
    std::uint64_t vars;
    // Also the declared count: "p cnf 2 3" followed by two clauses gives 3 here and a refused
    // read. It stays 0 when the header's clause count itself could not be accepted, while the
    // variable count read before it is kept.
    std::uint64_t clauses;
    // The hard clauses in flat form. After a failure this holds what was stored before the bad
    // token, so "1 x 0" leaves {1} in a CNF file. A weighted line is stored as a whole or not at
    // all: "5 1 x 3 0" leaves nothing.
    std::vector<int> lits;
    // Weight and literals of each soft clause in file order. With top weight 10, a line of weight
    // 10 goes to the hard list and a line of weight 3 comes here; without a top weight both come
    // here.
    soft_list soft;
    // Preset literals from "c pf" lines, not in file order: -2 followed by a later 1 gives {1,
    // -2}. From "1 -1 0 3" the second value for variable 1 and the zero are dropped with a
    // message, leaving {1, 3}. In "5 4294967296 y 6" the value out of range is skipped, but the
    // unreadable y ends the line's values, so 6 is lost too.
    std::vector<int> prefatory;
    std::vector<std::string> problems;  // warnings and errors, up to their context block
    // Compared in full. It can be set on a successful read, as when fewer variables are used than
    // declared, and it can be empty on a failed one, as when the header is missing. The result
    // therefore cannot be derived from it.
    const char* err_desc;
};

// Short names to keep the rows of the table readable; later tests in this namespace use them as
// well.
const input_sat_format cnf = input_sat_format::cnf;
const input_sat_format wcnf = input_sat_format::wcnf;

// The rows separate what stops a read from what is merely reported. Using fewer variables than
// declared gives a warning and a good read; using more is an error. A clause count that differs in
// either direction is an error, and a double zero counts as a clause: "1 0 0" makes two, so it
// passes under "p cnf 1 2" and fails under "p cnf 1 1". Literals must lie within plus or minus
// 2147483647, which is why -2147483648 is refused although it fits 32 bits.
std::vector<dimacs_case> dimacs_cases() {
    return {
        // -- good CNF
        {"comments only", "a.cnf", "c one\n# two\n// three\n", false, cnf, 0, 0, {}, {}, {}, {}, ""},
        {"clause over two lines",
         "a.cnf",
         "c x\np cnf 3 1\n1 2\n-3 0\n",
         true,
         cnf,
         3,
         1,
         {1, 2, -3, 0},
         {},
         {},
         {},
         ""},
        {"two clauses on one line", "a.cnf", "p cnf 2 2\n1 0 -2 0\n", true, cnf, 2, 2, {1, 0, -2, 0}, {}, {}, {}, ""},
        {"short lines are clause text",
         "a.cnf",
         "p cnf 7 2\n5\n-7\n0\n1 0\n",
         true,
         cnf,
         7,
         2,
         {5, -7, 0, 1, 0},
         {},
         {},
         {},
         ""},
        {"a lone 0 line closes the clause in progress",
         "a.cnf",
         "p cnf 2 1\n1 2\n0\n",
         true,
         cnf,
         2,
         1,
         {1, 2, 0},
         {},
         {},
         {},
         ""},
        {"note after #", "a.cnf", "p cnf 2 1\n1 2 0 # note 3 0\n", true, cnf, 2, 1, {1, 2, 0}, {}, {}, {}, ""},
        {"blanks, tabs, CR LF and NUL break lines",
         "a.cnf",
         std::string("  p cnf 3 2 \r\n\t1\t-2 0\r\n\r\n3 0\0\n", 30),
         true,
         cnf,
         3,
         2,
         {1, -2, 0, 3, 0},
         {},
         {},
         {},
         ""},
        {"header anywhere in its line",
         "a.cnf",
         "xx p cnf 1 1 extra words\n1 0\n",
         true,
         cnf,
         1,
         1,
         {1, 0},
         {},
         {},
         {},
         ""},
        // Any run of blanks and TABs separates the header's words.
        {"runs of blanks and TABs between the header's words",
         "a.cnf",
         "p \t cnf  2\t 1\n1 -2 0\n",
         true,
         cnf,
         2,
         1,
         {1, -2, 0},
         {},
         {},
         {},
         ""},
        {"h line in a CNF file", "a.cnf", "p cnf 2 1\nh 1 -2 0\n", true, cnf, 2, 1, {1, -2, 0}, {}, {}, {}, ""},
        {"percent line ends the data",
         "uf.cnf",
         "p cnf 3 1\n 1 -2 3 0\n%\n0\n\n",
         true,
         cnf,
         3,
         1,
         {1, -2, 3, 0},
         {},
         {},
         {},
         ""},
        {"largest 32-bit literal",
         "a.cnf",
         "p cnf 2147483647 1\n-2147483647 0\n",
         true,
         cnf,
         2147483647,
         1,
         {-2147483647, 0},
         {},
         {},
         {},
         ""},
        // -- CNF with reported problems
        {"double zero is an empty clause",
         "a.cnf",
         "p cnf 1 2\n1 0 0\n",
         true,
         cnf,
         1,
         2,
         {1, 0, 0},
         {},
         {},
         {"Empty clause (two zeros in row: 0 0)."},
         ""},
        {"double zero counts as a clause",
         "a.cnf",
         "p cnf 1 1\n1 0 0\n",
         false,
         cnf,
         1,
         1,
         {1, 0, 0},
         {},
         {},
         {"Empty clause (two zeros in row: 0 0).",
          "DIMACS format parsing error: wrong number of clauses: clauses from header(1) != received clause "
          "count(2)."},
         "wrong number of clauses: clauses from header(1) != received clause count(2)."},
        // The header gives the largest index: unused variables are free, and
        // the formula is read (empty formulas and empty clauses included).
        {"declared variables not all used",
         "a.cnf",
         "p cnf 3 2\n1 0\n2 0\n",
         true,
         cnf,
         3,
         2,
         {1, 0, 2, 0},
         {},
         {},
         {"DIMACS format parsing warning: wrong number of variables: vars from header(3) != received variable "
          "count(2)."},
         "wrong number of variables: vars from header(3) != received variable count(2)."},
        {"empty formula", "a.cnf", "p cnf 0 0\n", true, cnf, 0, 0, {}, {}, {}, {}, ""},
        {"only an empty clause",
         "a.cnf",
         "p cnf 2 1\n0\n",
         true,
         cnf,
         2,
         1,
         {0},
         {},
         {},
         {"DIMACS format parsing warning: wrong number of variables: vars from header(2) != received variable "
          "count(0)."},
         "wrong number of variables: vars from header(2) != received variable count(0)."},
        {"more variables used than declared",
         "a.cnf",
         "p cnf 1 1\n1 2 0\n",
         false,
         cnf,
         1,
         1,
         {1, 2, 0},
         {},
         {},
         {"DIMACS format parsing error: wrong number of variables: vars from header(1) != received variable "
          "count(2)."},
         "wrong number of variables: vars from header(1) != received variable count(2)."},
        {"declared clauses not all there",
         "a.cnf",
         "p cnf 2 3\n1 0\n2 0\n",
         false,
         cnf,
         2,
         3,
         {1, 0, 2, 0},
         {},
         {},
         {"DIMACS format parsing error: wrong number of clauses: clauses from header(3) != received clause "
          "count(2)."},
         "wrong number of clauses: clauses from header(3) != received clause count(2)."},
        {"unreadable literal",
         "a.cnf",
         "p cnf 2 1\n1 x 0\n",
         false,
         cnf,
         2,
         1,
         {1},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Integer parsing error"},
        {"literal beyond 32 bits",
         "a.cnf",
         "p cnf 2 1\n1 2147483648 0\n",
         false,
         cnf,
         2,
         1,
         {1},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Literal out of the signed 32-bit range: 2147483648"},
        {"smallest 32-bit value is no literal",
         "a.cnf",
         "p cnf 2 1\n-2147483648 0\n",
         false,
         cnf,
         2,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Literal out of the signed 32-bit range: -2147483648"},
        {"twenty digits",
         "a.cnf",
         "p cnf 2 1\n00000000000000000001 0\n",
         false,
         cnf,
         2,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Integer parsing error"},
        // Which of two headers holds is not sure: the second is named.
        {"a second header is refused",
         "a.cnf",
         "p cnf 1 1\np cnf 1 1\n",
         false,
         cnf,
         1,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: a second header line (a DIMACS file has one header, before its clauses)"},
         "a second header line (a DIMACS file has one header, before its clauses)"},
        {"no header",
         "a.cnf",
         "1 2 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: header <p cnf> or <p wcnf> not found!"},
         ""},
        {"short line before the header",
         "a.cnf",
         "0\np cnf 1 1\n1 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: header <p cnf> or <p wcnf> not found!"},
         ""},
        {"missing clause count",
         "a.cnf",
         "p cnf 2\n1 2 0\n",
         false,
         cnf,
         2,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of clauses is incorrect!"},
         ""},
        {"unreadable variable count",
         "a.cnf",
         "p cnf two 1\n1 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of variables is incorrect!"},
         "Integer parsing error"},
        {"negative variable count",
         "a.cnf",
         "p cnf -1 1\n1 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of variables is incorrect!"},
         "Variable count out of range"},
        {"variable count beyond any literal",
         "a.cnf",
         "p cnf 2147483648 1\n1 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of variables is incorrect!"},
         "Variable count out of range"},
        {"negative clause count",
         "a.cnf",
         "p cnf 1 -5\n1 0\n",
         false,
         cnf,
         1,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of clauses is incorrect!"},
         "Clause count is negative"},
        {"clause count beyond the data",
         "a.cnf",
         "p cnf 1 9000000000000000000\n1 0\n",
         false,
         cnf,
         1,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p cnf> number of clauses is incorrect!"},
         "Clause count exceeds what the data can hold"},
        // -- WCNF
        {"top weight makes hard clauses",
         "a.wcnf",
         "p wcnf 2 2 10\n10 1 2 0\n3 -1 0\n",
         true,
         wcnf,
         2,
         2,
         {1, 2, 0},
         {{3, {-1}}},
         {},
         {},
         ""},
        {"a weighted header with runs of blanks",
         "a.wcnf",
         "p  wcnf\t2  2 \t10\n10 1 2 0\n3 -1 0\n",
         true,
         wcnf,
         2,
         2,
         {1, 2, 0},
         {{3, {-1}}},
         {},
         {},
         ""},
        {"no top weight: all soft",
         "a.wcnf",
         "p wcnf 2 2\n10 1 2 0\n3 -1 0\n",
         true,
         wcnf,
         2,
         2,
         {},
         {{10, {1, 2}}, {3, {-1}}},
         {},
         {},
         ""},
        {"unreadable top weight",
         "a.wcnf",
         "p wcnf 1 1 top\n7 1 0\n",
         false,
         wcnf,
         1,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p wcnf> top weight is incorrect!"},
         "Top weight <top> is not a number"},
        {"top weight 0",
         "a.wcnf",
         "p wcnf 2 3 0\n10 1 2 0\n3 -1 0\n5 -2 0\n",
         false,
         wcnf,
         2,
         3,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p wcnf> top weight is incorrect!"},
         "Top weight <0> is not above zero"},
        {"negative top weight",
         "a.wcnf",
         "p wcnf 1 1 -4\n7 1 0\n",
         false,
         wcnf,
         1,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: after header <p wcnf> top weight is incorrect!"},
         "Top weight <-4> is not above zero"},
        // Whole weights are compared with the top weight exactly: 2^53 + 1
        // is hard, 2^53 below it soft.
        {"top weight above 2^53",
         "a.wcnf",
         "p wcnf 1 2 9007199254740993\n9007199254740993 1 0\n9007199254740992 -1 0\n",
         true,
         wcnf,
         1,
         2,
         {1, 0},
         {{9007199254740992.0, {-1}}},
         {},
         {},
         ""},
        {"soft weight above 2^53",
         "a.wcnf",
         "p wcnf 2 3\n9007199254740993 1 0\n9007199254740992 -1 0\n1 2 0\n",
         false,
         wcnf,
         2,
         3,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Weight <9007199254740993> is above 2^53 and cannot be held exactly"},
        {"decimal weight", "a.wcnf", "p wcnf 1 1\n2.5 1 0\n", true, wcnf, 1, 1, {}, {{2.5, {1}}}, {}, {}, ""},
        {"weight with exponent", "a.wcnf", "p wcnf 1 1\n1e3 -1 0\n", true, wcnf, 1, 1, {}, {{1000, {-1}}}, {}, {}, ""},
        {"two clauses on one weighted line",
         "a.wcnf",
         "p wcnf 2 2 10\n3 -1 0 -2 0\n",
         false,
         wcnf,
         2,
         2,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Text after the closing 0 of the clause (one clause per line)"},
        {"two clauses on one hard line",
         "a.wcnf",
         "p wcnf 2 2 10\nh -1 0 -2 0\n",
         false,
         wcnf,
         2,
         2,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Text after the closing 0 of the clause (one clause per line)"},
        {"last weighted clause without its 0",
         "a.wcnf",
         "p wcnf 2 2 10\n3 -1 0\n3 -2",
         false,
         wcnf,
         2,
         2,
         {},
         {{3, {-1}}},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Clause without its closing 0"},
        {"last hard clause without its 0",
         "a.wcnf",
         "p wcnf 2 2 10\n3 -1 0\nh 1 2\n",
         false,
         wcnf,
         2,
         2,
         {},
         {{3, {-1}}},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Clause without its closing 0"},
        {"empty hard line is the empty clause",
         "a.wcnf",
         "p wcnf 1 2 10\nh 0\n10 0\n",
         true,
         wcnf,
         1,
         2,
         {0, 0},
         {},
         {},
         {"DIMACS format parsing warning: wrong number of variables: vars from header(1) != received variable "
          "count(0)."},
         "wrong number of variables: vars from header(1) != received variable count(0)."},
        {"declared weighted clauses not all there",
         "a.wcnf",
         "p wcnf 1 2\n2 1 0\n",
         false,
         wcnf,
         1,
         2,
         {},
         {{2, {1}}},
         {},
         {"DIMACS format parsing error: wrong number of clauses: clauses from header(2) != received clause "
          "count(1)."},
         "wrong number of clauses: clauses from header(2) != received clause count(1)."},
        {"unreadable literal in a weighted line",
         "a.wcnf",
         "p wcnf 3 1\n5 1 x 3 0\n",
         false,
         wcnf,
         3,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Integer parsing error"},
        {"weighted literal beyond 32 bits",
         "a.wcnf",
         "p wcnf 3 1\n5 1 -4294967297 0\n",
         false,
         wcnf,
         3,
         1,
         {},
         {},
         {},
         {"DIMACS format parsing error: clause line is incorrect!"},
         "Literal out of the signed 32-bit range: -4294967297"},
        {"headerless file named wcnf",
         "a.WCNF",
         "c new style\nh 1 2 0\n5 -1 0\n",
         true,
         wcnf,
         2,
         2,
         {1, 2, 0},
         {{5, {-1}}},
         {},
         {},
         ""},
        {"headerless text in a cnf file",
         "a.cnf",
         "h 1 2 0\n5 -1 0\n",
         false,
         cnf,
         0,
         0,
         {},
         {},
         {},
         {"DIMACS format parsing error: header <p cnf> or <p wcnf> not found!"},
         ""},
        // -- preset literals
        {"prefatory values",
         "a.cnf",
         "c pf 1 -1 0 3\np cnf 3 1\n1 2 3 0\n",
         true,
         cnf,
         3,
         1,
         {1, 2, 3, 0},
         {},
         {1, 3},
         {"Prefatory value (-1) is duplicated.", "Prefatory value is zero."},
         ""},
        {"prefatory values before a WCNF header stay",
         "a.wcnf",
         "c pf -2\np wcnf 2 1\n1 1 2 0\nc pf 1\n",
         true,
         wcnf,
         2,
         1,
         {},
         {{1, {1, 2}}},
         {1, -2},
         {},
         ""},
        {"bad prefatory tokens",
         "a.cnf",
         "c pf 5 4294967296 y 6\np cnf 1 1\n1 0\n",
         true,
         cnf,
         1,
         1,
         {1, 0},
         {},
         {5},
         {"Prefatory value (4294967296) is out of the signed 32-bit range.",
          "Prefatory values after an unreadable token are skipped."},
         "Integer parsing error"},
        {"c pf without values is a comment",
         "a.cnf",
         "c pf\np cnf 1 1\n1 0\n",
         true,
         cnf,
         1,
         1,
         {1, 0},
         {},
         {},
         {},
         ""},
    };
}

// Runs each row through a full parse from a file on disk and compares the complete outcome, for
// refused files as well as for good ones.
TEST(dimacs_reader, a_table_of_tiny_files) {
    for (const dimacs_case& c : dimacs_cases()) {
        SCOPED_TRACE(c.name);
        // A fresh environment for each row, so the problems compared below come from this row's
        // parse and not from an earlier one.
        zb::testing::formats_env env;
        cnf_parser parser;
        // The file gets the row's own name because the extension takes part in the decision:
        // headerless text is accepted as "a.WCNF", in capitals too, and refused as "a.cnf".
        parser.cnf_file = env.file(c.file, c.text);
        EXPECT_EQ(parser.parse_cnf_data(), c.result);
        EXPECT_EQ(parser.format, c.format);
        EXPECT_EQ(parser.err_desc, c.err_desc);
        // An exact comparison: a row with an empty list demands a read without warnings, not just
        // a successful one.
        EXPECT_EQ(problem_heads(env), c.problems);
        // Must be a fatal check, since the storage is dereferenced next. It also fixes a rule: a
        // refused read still leaves a storage behind, holding what was read up to the failure.
        ASSERT_NE(parser.storage, nullptr);
        const auto& storage = *parser.storage;
        // The storage keeps its own format next to the parser's, and the two have to agree.
        EXPECT_EQ(storage.get_format(), c.format);
        EXPECT_EQ(storage.get_variable_count(), c.vars);
        EXPECT_EQ(storage.get_clause_count(), c.clauses);
        EXPECT_EQ(lits_of(storage), c.lits);
        EXPECT_EQ(soft_of(storage), c.soft);
        // The result is held in a local variable so that both iterators below come from the same
        // object.
        const auto prefatory = storage.get_prefatory_values();
        EXPECT_EQ(std::vector<int>(prefatory.begin(), prefatory.end()), c.prefatory);
    }
}

// The forms of the solvers' own readers that a reader told to take them
// reads as those readers do; each refused as before when not told to.
TEST(dimacs_reader, lenient_forms_read_as_the_solvers_own_readers_read_them) {
    using zb::sat::cnf_leniency;
    // The flags are filled by position: a comment after a clause's 0, a comment inside a clause,
    // later headers, weighted clauses that end at their 0. The same flag is on in all four sets,
    // and the others are combined so that a form can be tested both where it is taken and where it
    // is not.
    const cnf_leniency after{true, false, false};          // a comment after a clause's 0
    // Does not include later headers, so the row with a second header is refused under this set
    // with the plain "a second header line" message.
    const cnf_leniency inside{true, true, false};          // also inside a clause
    // Leaves comments inside a clause out on purpose: "1 c 3 0" is refused under this set and read
    // under the previous one, where the rest of that line is dropped and -2 on the next line
    // completes the clause.
    const cnf_leniency headers{true, false, true};         // also later headers
    // With this set a line break no longer ends a weighted clause. Under the set above, "10 1"
    // followed by "2 0" is refused as a clause without its closing 0.
    const cnf_leniency weighted{true, false, true, true};  // also weighted clauses ending at their 0
    // Smaller than the row of the first table: format, counts and messages are not compared here,
    // only the result, the clauses and the start of the reason.
    struct lenient_case {
        const char* name;
        const char* file;
        std::string text;
        cnf_leniency forms;
        bool result;
        std::vector<int> lits;
        soft_list soft;
        const char* err_desc;  // its start, when refused
    };
    // Two rows worth tracing. With top weight 10, "10 1", a blank line, "2 0 3" and "-1 0" give
    // the hard clause 1 2 and then weight 3, whose literal -1 stands on the next line. With the
    // headers "p cnf 1 1" and later "p cnf 2 2", the data holds two clauses over two variables;
    // the read passes because the later counts match the data.
    const lenient_case cases[] = {
        {"text after a clause's 0", "a.cnf", "p cnf 2 2\n1 0\n-2 0 c trailing\n", after, true, {1, 0, -2, 0}, {}, ""},
        {"a comment right after a clause's 0",
         "a.cnf",
         "p cnf 2 2\n1 0c x 0\n-2 0\n",
         after,
         true,
         {1, 0, -2, 0},
         {},
         ""},
        {"two clauses, then the comment", "a.cnf", "p cnf 2 2\n1 0 -2 0 c 2 0\n", after, true, {1, 0, -2, 0}, {}, ""},
        {"a word after a clause's 0",
         "a.cnf",
         "p cnf 2 2\n1 0\n-2 0 x\n",
         after,
         false,
         {},
         {},
         "Text <x> follows the 0"},
        // A comment or a header inside a clause, where the reader's forms do
        // not take it, is refused as a form no reading is sure of.
        {"a comment right after a literal, not taken",
         "a.cnf",
         "p cnf 2 2\n1 0\n-2c note\n0\n",
         after,
         false,
         {},
         {},
         "a comment inside a clause"},
        {"a comment token inside a clause, not taken",
         "a.cnf",
         "p cnf 2 1\n1 c 3 0\n-2 0\n",
         headers,
         false,
         {},
         {},
         "a comment inside a clause"},
        {"a comment line inside a clause, not taken",
         "a.cnf",
         "p cnf 2 1\n1\nc note\n-2 0\n",
         headers,
         false,
         {},
         {},
         "a comment inside a clause"},
        {"a comment line inside a clause", "a.cnf", "p cnf 2 1\n1\nc note\n-2 0\n", inside, true, {1, -2, 0}, {}, ""},
        {"a header inside a clause",
         "a.cnf",
         "p cnf 2 2\n1\np cnf 2 2\n-2 0\n",
         headers,
         false,
         {},
         {},
         "a later header inside a clause"},
        {"a comment right after a literal",
         "a.cnf",
         "p cnf 2 2\n1 0\n-2c note\n0\n",
         inside,
         true,
         {1, 0, -2, 0},
         {},
         ""},
        {"a comment token inside a clause", "a.cnf", "p cnf 2 1\n1 c 3 0\n-2 0\n", inside, true, {1, -2, 0}, {}, ""},
        {"a weighted clause's comment",
         "a.wcnf",
         "p wcnf 1 2 10\n10 1 0 c hard\n3 -1 0 c soft\n",
         after,
         true,
         {1, 0},
         {{3.0, {-1}}},
         ""},
        {"weighted clauses on a line",
         "a.wcnf",
         "p wcnf 1 3 10\n10 1 0 3 -1 0 h 1 0 c note\n",
         weighted,
         true,
         {1, 0, 1, 0},
         {{3.0, {-1}}},
         ""},
        {"a weighted clause over lines",
         "a.wcnf",
         "p wcnf 2 2 10\n10 1\n\n2 0 3\n-1 0\n",
         weighted,
         true,
         {1, 2, 0},
         {{3.0, {-1}}},
         ""},
        {"a weighted clause over lines, not taken",
         "a.wcnf",
         "p wcnf 2 2 10\n10 1\n2 0\n",
         headers,
         false,
         {},
         {},
         "Clause without its closing 0"},
        {"a comment line inside a weighted clause",
         "a.wcnf",
         "p wcnf 2 1 10\n10 1\nc note\n2 0\n",
         weighted,
         false,
         {},
         {},
         "a comment inside a clause"},
        {"the last weighted clause without its 0",
         "a.wcnf",
         "p wcnf 2 1 10\n10 1 0 3 2\n",
         weighted,
         false,
         {},
         {},
         "the last weighted clause has no closing 0"},
        {"a header word after a clause's 0, no comment",
         "a.cnf",
         "p cnf 2 2\n1 0 p cnf 2 2\n-2 0\n",
         headers,
         false,
         {},
         {},
         "Text <p cnf 2 2> follows the 0"},
        {"a second weighted clause on a line, still refused",
         "a.wcnf",
         "p wcnf 1 2 10\n10 1 0 3 -1 0\n",
         after,
         false,
         {},
         {},
         "Text after the closing 0"},
        {"a second header", "a.cnf", "p cnf 2 2\n1 0\np cnf 2 2\n-2 0\n", headers, true, {1, 0, -2, 0}, {}, ""},
        {"a second header with the counts that hold",
         "a.cnf",
         "p cnf 1 1\n1 0\np cnf 2 2\n-2 0\n",
         headers,
         true,
         {1, 0, -2, 0},
         {},
         ""},
        {"a second header, not taken",
         "a.cnf",
         "p cnf 2 2\n1 0\np cnf 2 2\n-2 0\n",
         inside,
         false,
         {},
         {},
         "a second header line"},
        {"a second header of another kind",
         "a.cnf",
         "p cnf 2 2\n1 0\np wcnf 2 2\n-2 0\n",
         headers,
         false,
         {},
         {},
         "a later header of another kind"},
        {"a second weighted header",
         "a.wcnf",
         "p wcnf 1 2 10\n10 1 0\np wcnf 1 2 10\n3 -1 0\n",
         headers,
         true,
         {1, 0},
         {{3.0, {-1}}},
         ""},
        {"a second header with another top weight",
         "a.wcnf",
         "p wcnf 1 2 10\n10 1 0\np wcnf 1 2 4\n3 -1 0\n",
         headers,
         false,
         {},
         {},
         "a later header with another top weight"},
    };
    // Rows with the same text and different forms differ in outcome through the leniency alone,
    // which shows that each form is taken only when it is switched on.
    for (const lenient_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::formats_env env;
        cnf_parser parser;
        parser.cnf_file = env.file(c.file, c.text);
        // Has to be set before the parse, since the forms decide while the text is being read
        // whether a token is accepted.
        parser.leniency = c.forms;
        // Fatal, with the parser's reason in the output: once the result is wrong, the comparisons
        // below would say nothing useful. It also ends the loop, so later rows do not run.
        ASSERT_EQ(parser.parse_cnf_data(), c.result) << parser.err_desc;
        // Compares as many characters as the row gives, because some reasons go on with details of
        // the input. For an accepted row the expected text is empty and nothing is compared.
        EXPECT_EQ(parser.err_desc.substr(0, std::strlen(c.err_desc)), c.err_desc);
        // Only the forms no reading is sure of are named as such.
        const bool unsure = !parser.lenient_refusal.empty();
        // (A second header is refused by every reader of one header alike.)
        const bool second_header = std::strncmp(c.err_desc, "a second header line", 20) == 0;
        // Relies on wording: the reasons for forms that readers may take differently begin with "a
        // ", such as "a comment inside a clause". Plain errors begin with "Text", "Clause" or "the
        // last", so they must leave lenient_refusal empty. A new reason or a reworded one has to
        // keep to this pattern or the check must change with it.
        EXPECT_EQ(unsure, std::strncmp(c.err_desc, "a ", 2) == 0 && !second_header);
        // Refused rows list no clauses, although clauses before the bad spot may already be
        // stored, so comparing them would fail for no reason.
        if (!c.result) continue;
        EXPECT_EQ(lits_of(*parser.storage), c.lits);
        EXPECT_EQ(soft_of(*parser.storage), c.soft);
    }
}

// A weight that is no positive number a double holds exactly stops the read
// at its line, saying why; the failure is an error, not a warning.
TEST(dimacs_reader, bad_weights_are_refused_at_their_line) {
    // The weight is kept as text, since several of the cases have no value that a number type
    // could hold.
    struct weight_case {
        const char* weight;
        const char* reason;
    };
    // The last two cases have 20 digits each but fail for different reasons. 99999999999999999999
    // is larger than 2^64 - 1, about 1.8e19, so it does not fit 64 bits. 12345678901234567890 does
    // fit unsigned, but lies above 2^53, where a double can no longer hold each whole number
    // exactly.
    const weight_case cases[] = {
        {"0", "Weight <0> is not above zero"},
        {"-3", "Weight <-3> is not above zero"},
        {"nan", "Weight <nan> is not a finite number"},
        {"inf", "Weight <inf> is not a finite number"},
        {"abc", "Weight <abc> is not a number"},
        {"1,5", "Weight <1,5> is not a number"},
        {"0x10", "Weight <0x10> is not a number"},
        {"99999999999999999999", "Weight <99999999999999999999> is beyond 64 bits"},
        {"12345678901234567890", "Weight <12345678901234567890> is above 2^53 and cannot be held exactly"},
    };
    for (const weight_case& c : cases) {
        SCOPED_TRACE(c.weight);
        zb::testing::formats_env env;
        cnf_parser parser;
        parser.cnf_file = env.file("w.wcnf", std::string("p wcnf 2 2\n4 1 0\n") + c.weight + " -2 0\n");
        EXPECT_FALSE(parser.parse_cnf_data());
        EXPECT_EQ(parser.err_desc, c.reason);
        // Line numbers start at 1, while the position in the line checked next starts at 0 and
        // points at the weight token.
        EXPECT_EQ(parser.line_number, 3u);
        EXPECT_EQ(parser.pos_in_line, 0u);
        // The global position 17 is the offset of the third line: 10 characters and a newline for
        // the header, then 5 and a newline for "4 1 0". It does not depend on the weight under
        // test, so one text fits each case.
        const std::string message = std::string(
                                        "DIMACS format parsing error: clause line is incorrect! __ Info: {Line "
                                        "number <3>; pos in line <0>; file global pos <17>; line data \"") +
                                    c.weight + " -2 0\"; err desc <" + c.reason + "> }";
        EXPECT_EQ(env.level_of(message), level_type::error) << message;
    }
    // A separate environment and parser for the second half: here the clause itself is good, and
    // the failure comes from the count check after the data has ended.
    zb::testing::formats_env env;
    cnf_parser parser;
    parser.cnf_file = env.file("w.wcnf", "p wcnf 1 2\n2 1 0\n");
    EXPECT_FALSE(parser.parse_cnf_data());
    // One clause against two declared must be logged as an error. A shortage of variables, by
    // contrast, is just a warning in the table above.
    EXPECT_EQ(env.level_of("DIMACS format parsing error: wrong number of clauses: clauses from header(2) != "
                           "received clause count(1)."),
              level_type::error);
}

// After a refusal the parser's position fields, the kept line and the logged message must describe
// the same spot, here the token x.
TEST(dimacs_reader, failures_keep_the_text_and_describe_the_line) {
    zb::testing::formats_env env;
    cnf_parser parser;
    // The comment and the blank line are there to be counted: the bad line is number 4. Its x has
    // global position 21, made of 8 characters for the comment line, 10 for the header, 1 for the
    // blank line and 2 within the line itself.
    parser.cnf_file = env.file("bad.cnf", "c first\np cnf 2 1\n\n1 x 0\n2 0\n");
    EXPECT_FALSE(parser.parse_cnf_data());
    EXPECT_EQ(parser.pos_in_line, 2u);
    EXPECT_EQ(parser.line_number, 4u);
    EXPECT_EQ(*parser.line_data, "1 x 0");
    // The text stays in the parser after a failure; after a complete parse it is released.
    EXPECT_FALSE(parser.cnf_data.empty());
    EXPECT_TRUE(env.logged("DIMACS format parsing error: clause line is incorrect! __ Info: {Line number <4>; pos in "
                           "line <2>; file global pos <21>; line data \"1 x 0\"; err desc <Integer parsing error> }"));
    // Looks the same message up again for its level, since being logged does not yet make it an
    // error.
    EXPECT_EQ(env.level_of("DIMACS format parsing error: clause line is incorrect! __ Info: {Line number <4>; pos in "
                           "line <2>; file global pos <21>; line data \"1 x 0\"; err desc <Integer parsing error> }"),
              level_type::error);
}

// Shortening the line for display must not affect the reported position, which may lie beyond the
// part that is shown.
TEST(dimacs_reader, messages_show_the_first_100_characters_of_a_long_line) {
    zb::testing::formats_env env;
    cnf_parser parser;
    std::string clause;
    // Builds 111 characters: nine numbers of one digit take 18 with their blanks, and the 31
    // numbers from 10 to 40 take 93.
    for (int v = 1; v <= 40; ++v) clause += std::to_string(v) + " ";
    // The unreadable token starts at position 111, past the 100 characters kept for messages.
    const std::string line = clause + "4x 0";
    parser.cnf_file = env.file("long.cnf", "p cnf 40 1\n" + line + "\n");
    EXPECT_FALSE(parser.parse_cnf_data());
    EXPECT_EQ(*parser.line_data, line.substr(0, 100));
    // Position 111 refers to the full line, so it is larger than the length of the line data
    // checked just above.
    EXPECT_EQ(parser.pos_in_line, clause.size());
    // The 40 good literals were stored before the failure. The leading 4 of "4x" is not taken as a
    // literal: a token must be readable as a whole.
    EXPECT_EQ(parser.storage->get_input_lit_count(), 40u);
}

// The success side of the contract: text released, position at the end, model named, size and
// clause count logged, and no state carried into the next parse.
TEST(dimacs_reader, a_complete_parse_frees_the_text_and_reports) {
    zb::testing::formats_env env;
    cnf_parser parser;
    // The text is 21 bytes long, 10 for the header line, 7 for the first clause and 4 for the
    // second. Both log messages below repeat that number, so a change here needs the same change
    // there.
    const std::string text = "p cnf 2 2\n1 -2 0\n2 0\n";
    parser.cnf_file = env.file("model.cnf", text);
    ASSERT_TRUE(parser.parse_cnf_data());
    // Releasing the text also matters for reusing the parser: text left in this field would be
    // parsed in place of the next file.
    EXPECT_TRUE(parser.cnf_data.empty());
    EXPECT_EQ(parser.file_global_pos, text.size());
    // The model name is the file name without folder and extension.
    EXPECT_EQ(parser.storage->get_model_name(), "model");
    EXPECT_TRUE(env.logged("Reading DIMACS data from (W)CNF file: <" + parser.cnf_file + ">. File size = 21 bytes. "
                           "Begin data:\n" + text));
    // Matches a part of the message, because the measured duration that follows differs from run
    // to run.
    EXPECT_TRUE(env.logged_part("Universal CNF parser: parsed <2> clauses (data size = 21 bytes). Parsing duration = "));
    EXPECT_TRUE(env.problems().empty());

    // Another parse with the same parser starts from a fresh storage.
    auto first = parser.storage;
    parser.cnf_file = env.file("second.wcnf", "p wcnf 1 1\n4 -1 0\n");
    ASSERT_TRUE(parser.parse_cnf_data());
    // A new object, not the old one emptied: a caller still holding the first storage must not see
    // it change, which the next but one line confirms by its clauses.
    EXPECT_NE(parser.storage, first);
    EXPECT_EQ(parser.format, wcnf);
    EXPECT_EQ(lits_of(*first), (std::vector<int>{1, -2, 0, 2, 0}));
    EXPECT_EQ(soft_of(*parser.storage), (soft_list{{4, {-1}}}));
}

// The two ways to have no input differ: an empty file name returns false in silence, while a name
// that cannot be opened is reported by each layer involved.
TEST(dimacs_reader, a_missing_file_is_reported_twice) {
    zb::testing::formats_env env;
    cnf_parser parser;
    EXPECT_FALSE(parser.parse_cnf_data());  // no file name: quietly false
    EXPECT_TRUE(env.problems().empty());
    // Just a path inside the test folder; no file is written there.
    parser.cnf_file = env.path("nowhere.cnf");
    EXPECT_FALSE(parser.parse_cnf_data());
    // The file system's own message comes first.
    EXPECT_EQ(env.problems(), (std::vector<std::string>{"Cannot open file: <" + parser.cnf_file + "> ",
                                                        "Unable to open and read CNF file: <" + parser.cnf_file + ">",
                                                        "Unable to read (W)CNF data from file: <" + parser.cnf_file +
                                                            ">"}));
}

TEST(dimacs_reader, a_loaded_text_is_not_read_again) {
    zb::testing::formats_env env;
    cnf_parser parser;
    parser.cnf_file = env.path("never_written.cnf");
    // Text already present takes precedence over the file. The path above does not exist, so an
    // attempt to open it would make the parse fail. The benchmark test below uses this to hand
    // over unpacked data.
    parser.cnf_data = "p cnf 1 1\n-1 0\n";
    ASSERT_TRUE(parser.parse_cnf_data());
    EXPECT_EQ(lits_of(*parser.storage), (std::vector<int>{-1, 0}));
}

// ---- files the storages write ------------------------------------------------

TEST(dimacs_reader, files_written_by_the_storages_read_back_the_same) {
    // Round trip: read a weighted file, write it in both formats, read the results back and
    // compare clauses and preset literals. The environment comes first because the parameter set
    // next belongs to it and has to be in place before the files are written.
    zb::testing::formats_env env;
    // Names behind the hard clauses are comments to the reader.
    env.params().set_bool(zb::core_param::show_var_mapping, true);
    cnf_parser parser;
    // Top weight 9 makes two hard clauses, 1 -2 and -3; the weights 4 and 0.5 give two soft ones.
    // The fraction checks that a weight survives being written and read as text.
    parser.cnf_file = env.file("src.wcnf", "c pf 2 -3\np wcnf 3 4 9\n9 1 -2 0\n9 -3 0\n4 2 3 0\n0.5 -1 0\n");
    ASSERT_TRUE(parser.parse_cnf_data());
    // A copy of the pointer with the weighted type. It keeps the source storage alive and gives
    // the loop access to the weighted writer.
    const auto source = std::dynamic_pointer_cast<wcnf_storage>(parser.storage);
    ASSERT_NE(source, nullptr);

    auto mapping = std::make_shared<zb::var_mapping>();
    // Variables count from 1, so index 0 gets a filler name and x1 to x3 line up with the numbers
    // in the file.
    for (std::uint64_t v = 0; v <= 3; ++v) mapping->add_var(v == 0 ? "unused" : "x" + std::to_string(v), v);
    ASSERT_TRUE(mapping->build_inverse_map());
    for (const input_sat_format written : {wcnf, cnf}) {
        SCOPED_TRACE(written == wcnf ? "as WCNF" : "as CNF");
        // No extension here: the writer appends .wcnf or .cnf to the base, which the reading side
        // below spells out. The different bases keep the two files apart.
        const std::string base = env.path(written == wcnf ? "back_w" : "back_c");
        if (written == wcnf) {
            ASSERT_TRUE(source->save_to_file(base, wcnf, mapping));
        } else {
            // Only the hard part: a plain storage of the same clauses.
            zb::sat::cnf_storage hard(*source);
            // The copied storage still declares the 4 clauses of the source, while a CNF file
            // takes just the 2 hard ones. A header count that differs from the clauses present is
            // refused on reading.
            hard.set_clause_count(2);
            ASSERT_TRUE(hard.save_to_file(base, cnf, mapping));
        }
        cnf_parser back;
        back.cnf_file = base + (written == wcnf ? ".wcnf" : ".cnf");
        // Makes sure the names were really written, as a comment behind the first clause with ~
        // for a negated literal. Without this check the read below could pass on a file that has
        // no names at all.
        EXPECT_NE(zb::testing::read_bytes(back.cnf_file).find("0 \t# x1 ~x2 \n"), std::string::npos);
        EXPECT_TRUE(back.parse_cnf_data()) << zb::testing::read_bytes(back.cnf_file);
        EXPECT_EQ(lits_of(*back.storage), (std::vector<int>{1, -2, 0, -3, 0}));
        // The CNF file cannot carry soft clauses, so for it the expected list is empty; the hard
        // clauses checked above are the same in both formats.
        EXPECT_EQ(soft_of(*back.storage), written == wcnf ? soft_of(*source) : soft_list{});
        const auto prefatory = back.storage->get_prefatory_values();
        // Preset literals must survive in both formats, with their signs.
        EXPECT_EQ(std::vector<int>(prefatory.begin(), prefatory.end()), (std::vector<int>{2, -3}));
    }
}

// ---- operations around a parse ------------------------------------------------

TEST(dimacs_reader, wcnf_storage_made_from_a_cnf_storage_keeps_clauses_as_hard) {
    // Covers the order a caller follows: parse, ask whether the format suits the solver, and
    // convert when it does not.
    zb::testing::formats_env env;
    cnf_parser parser;
    // Set on the parser before the parse and expected on the converted storage further down, so
    // the conversion must not lose it.
    parser.weight_scale_level = 3;
    parser.cnf_file = env.file("m.cnf", "c pf 2\np cnf 2 2\n1 0\n-2 1 0\n");
    ASSERT_TRUE(parser.parse_cnf_data());
    // False tells the caller that the storage does not yet fit. The check announces the conversion
    // but does not perform it: the same parser still passes as CNF two lines later.
    EXPECT_FALSE(parser.check_input_data_format(wcnf, "MaxSAT"));
    EXPECT_TRUE(env.logged("WCNF storage will be created (it will fill from CNF storage) {vars=2; cls=2}."));
    EXPECT_TRUE(parser.check_input_data_format(cnf, "GLCS"));

    auto weighted = parser.create_wcnf_storage();
    ASSERT_NE(weighted, nullptr);
    // The conversion also replaces the parser's own storage, so code that reads it afterwards sees
    // the weighted one.
    EXPECT_EQ(parser.storage, weighted);
    // The former CNF clauses become hard clauses in the same order, each still closed by its 0.
    // Preset literals, scale level and model name, checked below, must come along.
    EXPECT_EQ(lits_of(*weighted), (std::vector<int>{1, 0, -2, 1, 0}));
    EXPECT_EQ(weighted->get_hard_clause_count(), 2u);
    EXPECT_EQ(weighted->get_prefatory_size(), 1u);
    EXPECT_EQ(weighted->get_weight_scale_level(), 3);
    EXPECT_EQ(weighted->get_model_name(), "m");

    // A weighted storage converted again keeps its soft clauses.
    weighted->add_soft_clause(zb::zb_vector<int>{2}, 5.0);
    // Converting a storage that is already weighted must not start from the hard clauses alone, or
    // the soft clause just added would be lost.
    auto again = parser.create_wcnf_storage();
    EXPECT_EQ(soft_of(*again), (soft_list{{5, {2}}}));
}

// Checks the decision alone, without a parse: the format is set by hand, so the counts in the
// conversion message are 0.
TEST(dimacs_reader, format_check_table) {
    struct row {
        input_sat_format read;
        // An int and not the enumeration, so that a row can ask for 7, which stands for neither
        // format. In the other rows 0 is cnf and 1 is wcnf.
        int expected;
        bool result;
        // Null means that no problem may be reported at all, not that the message is left
        // unchecked.
        const char* message;
    };
    // The two mismatches are not alike. A WCNF file for a CNF solver is a dead end and is named in
    // the message, while a CNF file for a weighted solver can be converted. The unknown value 7 is
    // refused without a message.
    const row rows[] = {
        {wcnf, 1, true, nullptr},
        {wcnf, 0, false, "KSAT solver only solves CNF files! But input WCNF file: <x.wcnf>"},
        {cnf, 0, true, nullptr},
        {cnf, 1, false, "WCNF storage will be created (it will fill from CNF storage) {vars=0; cls=0}."},
        {cnf, 7, false, nullptr},
        {wcnf, 7, false, nullptr},
    };
    for (const row& r : rows) {
        zb::testing::formats_env env;
        cnf_parser parser;
        // Just a name for the message to quote; no file is created or opened in this test.
        parser.cnf_file = "x.wcnf";
        parser.format = r.read;
        EXPECT_EQ(parser.check_input_data_format(static_cast<input_sat_format>(r.expected), "KSAT"), r.result);
        EXPECT_EQ(env.problems(), r.message ? std::vector<std::string>{r.message} : std::vector<std::string>{});
    }
}

// Two operations that follow a parse: the final check needs a storage, while loading a solution
// depends on nothing but its own path.
TEST(dimacs_reader, final_check_and_solution_loading) {
    zb::testing::formats_env env;
    cnf_parser parser;
    // Before the first parse there is no storage, and the check must report that and return false
    // rather than use it.
    EXPECT_FALSE(parser.final_check());
    EXPECT_EQ(env.level_of("CNF storage is null when final check."), level_type::error);

    parser.cnf_file = env.file("f.cnf", "p cnf 1 1\n1 0\n");
    ASSERT_TRUE(parser.parse_cnf_data());
    EXPECT_TRUE(parser.final_check());
    // 14 bytes are 10 for the header line and 4 for the clause. The figure is still available
    // although the parse has already released the text.
    EXPECT_TRUE(env.logged("Number of bytes that were read from file <" + parser.cnf_file + "> = 14"));
    EXPECT_TRUE(env.logged_part("After reading, checking and cleaning CNF storage: <f>{vars=1;"));

    // Same rule as for the input file: without a path the call returns false and says nothing,
    // with an unreadable path it logs an error.
    EXPECT_FALSE(parser.load_slt_data());  // no path: quietly false
    parser.solution_file = env.path("missing.sol");
    EXPECT_FALSE(parser.load_slt_data());
    EXPECT_EQ(env.level_of("Unable to read Solution (witness) data from file: <" + parser.solution_file + ">"),
              level_type::error);
    parser.solution_file = env.file("w.sol", "s SATISFIABLE\nv 1 0\n");
    EXPECT_TRUE(parser.load_slt_data());
    // The solution text is stored as it stands, both lines included. Its 20 bytes, 14 for the
    // status line and 6 for the values, are what the log message below states.
    EXPECT_EQ(parser.solution_data, "s SATISFIABLE\nv 1 0\n");
    EXPECT_TRUE(env.logged("Reading Witness data from file: <" + parser.solution_file +
                           ">. File size = 20 bytes. Begin data:\ns SATISFIABLE\nv 1 0\n"));
}

// The token readers report two things separately: the return value says whether a token was found,
// and the error flag says whether it could be read.
TEST(dimacs_reader, token_readers) {
    cnf_parser parser;
    // Shared by the three calls below: each call leaves it behind the token it read, so passing
    // the same text again yields the next number.
    std::uint64_t pos = 0;
    bool error = false;
    std::int64_t value = 0;
    EXPECT_TRUE(parser.parse_int(value, "  -12\t+7 #3", pos, error));
    EXPECT_EQ(value, -12);
    EXPECT_TRUE(parser.parse_int(value, "  -12\t+7 #3", pos, error));
    EXPECT_EQ(value, 7);
    // The # starts a comment, so there is no further token: the 3 behind it is not read, and the
    // error flag stays clear because running out of data is no error.
    EXPECT_FALSE(parser.parse_int(value, "  -12\t+7 #3", pos, error));
    EXPECT_FALSE(error);

    double weight = 0.0;
    struct number_case {
        const char* token;
        bool error;
        double value;
    };
    // The syntax is narrower than the C library's: ".5" and "1,5" are errors. 9223372036854775808
    // is 2^63, one above the largest signed 64-bit number, and fails as well. "-3" is readable
    // here; the demand that a weight be above zero is made elsewhere, as the test of bad weights
    // shows.
    const number_case numbers[] = {
        {"12", false, 12},     {"2.5", false, 2.5}, {"1e3", false, 1000}, {"1E-1", false, 0.1},
        {"1,5", true, 1},      {"x", true, 0},      {"1e999", true, HUGE_VAL}, {".5", true, 0},
        {"-3", false, -3},     {"9223372036854775808", true, 0},
    };
    for (const number_case& n : numbers) {
        SCOPED_TRACE(n.token);
        std::uint64_t at = 0;
        // True even for "x": a token was there. The flag from the previous case is passed in
        // again, so the reader has to clear it as well as set it; "-3" comes right after a case
        // that failed.
        EXPECT_TRUE(parser.parse_double(weight, n.token, at, error));
        EXPECT_EQ(error, n.error);
        // The number left behind by a failed read is not compared, so the values in the error rows
        // have no effect.
        if (!n.error) {
            EXPECT_EQ(weight, n.value);
        }
    }
    std::uint64_t at = 0;
    // Blanks alone, and a comment in the next line, hold no token, so the result is false.
    EXPECT_FALSE(parser.parse_double(weight, " \t", at, error));
    EXPECT_FALSE(parser.parse_double(weight, " #1", at, error));
}

// ---- fixture files (also the fuzzing seeds) ---------------------------------------

TEST(dimacs_reader, every_fixture_file_reads) {
    namespace fsys = std::filesystem;
    const fsys::path folder = zb::testing::formats_test_data_dir() / "cnf";
    int files = 0;
    for (const auto& entry : fsys::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        // Other files may lie in the folder; they are neither read nor counted.
        if (extension != ".cnf" && extension != ".wcnf") continue;
        SCOPED_TRACE(entry.path().string());
        zb::testing::formats_env env;
        cnf_parser parser;
        parser.cnf_file = entry.path().string();
        EXPECT_TRUE(parser.parse_cnf_data());
        // Holds the fixtures to a naming rule: the extension must tell the format, even where a
        // header states it as well.
        EXPECT_EQ(parser.format, extension == ".cnf" ? cnf : wcnf);
        ++files;
    }
    // An exact number, so that an empty or wrong folder cannot pass as success. Adding or removing
    // a fixture means changing it.
    EXPECT_EQ(files, 4);
}

// ---- the public benchmark files --------------------------------------------------

// The counts a file declares, or those of its data for a headerless WCNF file.
TEST(dimacs_reader, every_bundled_benchmark_file_reads_with_its_counts) {
    namespace fsys = std::filesystem;
    ZB_REQUIRE_CORPUS("sat");
    ZB_REQUIRE_CORPUS("maxsat");
    int files = 0;
    for (const char* folder : {"sat", "maxsat"}) {
        // The order of a directory walk is unspecified, so nothing here depends on it; the path in
        // the trace identifies a failing file.
        for (const auto& entry : fsys::directory_iterator(fsys::path(zb::testing::corpus_path(folder)))) {
            if (!entry.is_regular_file()) continue;
            const std::string path = entry.path().string();
            SCOPED_TRACE(path);
            zb::testing::formats_env env;
            cnf_parser parser;
            if (entry.path().extension() == ".gz") {
                // Dropping .gz leaves the inner name, as in x.wcnf from x.wcnf.gz. The parser
                // needs that extension to accept a headerless weighted file.
                parser.cnf_file = entry.path().stem().string();
                parser.cnf_data = zb::testing::gunzip_bytes(path);
                // Fatal for a reason: with empty text the parser would turn to the file name,
                // which here is a bare name without a folder, and the failure would point at the
                // wrong cause.
                ASSERT_FALSE(parser.cnf_data.empty());
            } else {
                parser.cnf_file = path;
            }
            EXPECT_TRUE(parser.parse_cnf_data());
            // The condition in the message keeps front() from being called on an empty list.
            EXPECT_TRUE(env.problems().empty()) << (env.problems().empty() ? "" : env.problems().front());
            const auto& storage = *parser.storage;
            // Stricter than the reader, which accepts a file that uses fewer variables than it
            // declares: for these files the largest variable used must equal the declared count.
            EXPECT_EQ(storage.get_variable_count(), storage.get_received_variable_max_value());
            EXPECT_EQ(storage.get_clause_count(), storage.get_received_clause_count());
            // The folder is a plain C string, so one side is made a std::string; comparing two
            // character pointers would compare addresses.
            EXPECT_EQ(parser.format, folder == std::string("sat") ? cnf : wcnf);
            ++files;
        }
    }
    // A lower bound over both folders together, so files can be added freely, while a nearly empty
    // set still fails.
    EXPECT_GE(files, 50);
}

}  // namespace
