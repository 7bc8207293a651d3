// Reading solution files (raw, sparse raw and MIPLIB layouts) and reading
// and writing basis files.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/io/HgSolutionFiles.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// x, y in 0..10 with rows r0: x + y and r1: x + 2y and r2: y.
HgLp namedLp(bool names) {
    // All three rows are free, so a point's row values never clash with a bound, and expected row
    // values can be worked out by hand: x = 1, y = 1 gives rows 2, 3 and 1.
    HgLp lp =
        testing::denseLp({1, 1}, {0, 0}, {10, 10}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, {{1, 1}, {1, 2}, {0, 1}});
    // Without names the name vectors stay empty. The raw reader then goes by position, the sparse
    // one by the index in each entry, and a MIPLIB file, which has names alone, is refused.
    if (names) {
        lp.col_names_ = {"x", "y"};
        lp.row_names_ = {"r0", "r1", "r2"};
    }
    return lp;
}

// Returns the full path so that the call can sit directly in a reader's argument list.
std::string writeText(const zb::testing::temp_dir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir / name;
    zb::testing::write_bytes(path, text);
    return path;
}

// Stops right after the objective line, so each case can add its own "# Columns" line and choose
// between the dense and the sparse layout. It must stay above kPrimal, which is built from it when
// the program starts, in order of definition.
const std::string kSolutionHead =
    "Model_name = m\nModel_status = Optimal\n\n# Primal solution values\nFeasible\nObjective 5\n";
// Lists y before x on purpose: matched by name this gives x = 2, y = 3, but taken by position it
// gives 3, 2. The row values 5, 8, 3 belong to the by-name point: 2 + 3, 2 + 2 * 3 and 3.
const std::string kPrimal = kSolutionHead + "# Columns 2\ny 3\nx 2\n# Rows 3\nr0 5\nr1 8\nr2 3\n";
// Starts with the blank line that parts the sections, so it can follow kPrimal directly. The
// columns are in model order here and give the same duals by name or by position, while the rows
// are shuffled.
const std::string kDuals =
    "\n# Dual solution values\nFeasible\n# Columns 2\nx 0.5\ny -1e-3\n# Rows 3\nr2 7\nr0 1\nr1 2\n";

// One file text and the outcome of reading it. The value vectors are left empty for a status other
// than kOk, since the test then compares with the state before the read instead.
struct read_case {
    // Serves both as the test name suffix and as the file name, so it has to be unique and made of
    // letters, digits and underscores.
    const char* id;
    bool names;
    std::string text;
    HgStatus status;
    std::vector<double> col_value;  // the values after a successful read
    std::vector<double> row_value;
    // Left empty when the duals are not to be compared, either because the file has none or
    // because the case is about something else.
    std::vector<double> col_dual;
    std::vector<const char*> messages;  // warnings and errors, in order
};

class linh_solution_read : public ::testing::TestWithParam<read_case> {};

// Gives the reader a solution and a basis that are already filled, so that both outcomes leave a
// trace: a kOk read must replace the values and drop the basis, and a kWarning or kError must
// leave them as they were.
TEST_P(linh_solution_read, reads_what_the_file_holds_or_changes_nothing) {
    const read_case& c = GetParam();
    testing::linh_log_root root;
    HgOptions options;
    // Sends the reader's messages to the log that is checked below.
    options.log_options = root.options;
    HgLp lp = namedLp(c.names);
    HgSolution solution;
    // No case expects a column value of -1, so a value left over from here after a good read, or
    // overwritten by a failed one, shows up in the comparison.
    solution.col_value = {-1, -1};
    HgBasis basis;
    // Starts out valid because a good read is expected to clear the flag; starting from false
    // would make that check pass without the reader doing anything.
    basis.valid = true;
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kUpper};
    // Has to be copied before the read, as the reader changes solution in place.
    const HgSolution before = solution;
    zb::testing::temp_dir dir("linh_solution_read");
    const std::string path = writeText(dir, c.id, c.text);
    // Style 0 is passed for the raw, the sparse and the MIPLIB texts alike, so the reader has to
    // tell the layouts apart by what the file holds.
    EXPECT_EQ(readSolutionFile(path, options, lp, basis, solution, 0), c.status);
    std::vector<std::string> expected(c.messages.begin(), c.messages.end());
    // Checked for failures too. An empty list is a real expectation: primal_none,
    // miplib_name_without_value and the truncated and empty files are turned down by status alone,
    // with nothing logged.
    EXPECT_EQ(root.log().problems(), expected);
    // kWarning counts as a refusal here. In deprecated_basis the primal and dual sections are
    // complete, yet the old basis section after them makes the read return kWarning, and the
    // column values must still be the -1 ones.
    if (c.status != HgStatus::kOk) {
        EXPECT_EQ(solution.col_value, before.col_value);
        EXPECT_TRUE(basis.valid);
        EXPECT_EQ(basis.col_status.size(), 2u);
        return;
    }
    // The flags do not mirror the file. dual_valid stays false even in raw_by_name, where column
    // duals are read and compared below, and the basis ends up invalid even when the file has a
    // basis section marked Valid, as in dual_none_goes_on_to_basis.
    EXPECT_TRUE(solution.value_valid);
    EXPECT_FALSE(solution.dual_valid);
    EXPECT_FALSE(basis.valid);
    EXPECT_EQ(solution.col_value, c.col_value);
    EXPECT_EQ(solution.row_value, c.row_value);
    if (!c.col_dual.empty()) {
        EXPECT_EQ(solution.col_dual, c.col_dual);
    }
}

// Rows at x = 2, y = 3. raw_by_position expects them too, although its columns are read as 3, 2,
// whose rows would be 5, 7, 2: row values found in the file are kept and not recomputed.
const std::vector<double> kRows23 = {5, 8, 3};

// Row values are computed from the columns when the file has no usable ones: y = 4 alone gives 4,
// 8, 4, and row_count_differs expects 3, 5, 2 from x = 1, y = 2 rather than the 9s in its text. A
// negative column count marks the sparse layout, its size being the number of entries, and columns
// not listed are 0. Since -2147483648 has no positive counterpart in 32 bits, its size needs a
// wider type to be reported. "nan" has a case of its own because strtod accepts it as a number.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_solution_read,
    ::testing::Values(
        read_case{"raw_by_name", true, kPrimal + kDuals, HgStatus::kOk, {2, 3}, kRows23, {0.5, -1e-3}, {}},
        read_case{"raw_by_position", false, kPrimal + kDuals, HgStatus::kOk, {3, 2}, kRows23, {0.5, -1e-3}, {}},
        read_case{"ends_after_rows", true, kPrimal, HgStatus::kOk, {2, 3}, kRows23, {}, {}},
        read_case{"ends_after_columns_rows_recomputed",
                  true,
                  kSolutionHead + "# Columns 2\nx 1\ny 1\n",
                  HgStatus::kOk,
                  {1, 1},
                  {2, 3, 1},
                  {},
                  {}},
        read_case{
            "sparse_by_name", true, kSolutionHead + "# Columns -1\ny 4 1\n", HgStatus::kOk, {0, 4}, {4, 8, 4}, {}, {}},
        read_case{"sparse_by_index",
                  false,
                  kSolutionHead + "# Columns -1\nanything 4 0\n",
                  HgStatus::kOk,
                  {4, 0},
                  {4, 4, 0},
                  {},
                  {}},
        read_case{"sparse_empty", true, kSolutionHead + "# Columns 0\n", HgStatus::kOk, {0, 0}, {0, 0, 0}, {}, {}},
        read_case{"row_count_differs",
                  true,
                  kSolutionHead + "# Columns 2\nx 1\ny 2\n# Rows 2\nr0 9\nr1 9\n" + kDuals,
                  HgStatus::kOk,
                  {1, 2},
                  {3, 5, 2},
                  {0.5, -1e-3},
                  {"readSolutionFile: Solution file is for 2 rows, not 3: row values ignored"}},
        read_case{"dual_none_goes_on_to_basis",
                  true,
                  kPrimal + "\n# Dual solution values\nNone\n\n# Basis\nSolver_basis_file v2\nValid\n# Columns 2\n"
                            "x 1\ny 0\n# Rows 3\nr0 1\nr1 1\nr2 0\n",
                  HgStatus::kOk,
                  {2, 3},
                  kRows23,
                  {},
                  {}},
        read_case{"primal_none",
                  true,
                  "Model_name = m\nModel_status = Infeasible\n\n# Primal solution values\nNone\n",
                  HgStatus::kWarning,
                  {},
                  {},
                  {},
                  {}},
        read_case{"deprecated_basis",
                  true,
                  kPrimal + kDuals + "\n# Basis\nSolver_basis_file v1\nValid\n# Columns 2\n1 0\n# Rows 3\n1 1 0\n",
                  HgStatus::kWarning,
                  {},
                  {},
                  {},
                  {"readBasisFile: Basis file format v1 is deprecated"}},
        read_case{"miplib_by_name", true, "=obj= 7\ny 7\n", HgStatus::kOk, {0, 7}, {7, 14, 7}, {}, {}},
        read_case{"miplib_without_names",
                  false,
                  "=obj= 7\ny 7\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Cannot read a MIPLIB solution file without column names in the model"}},
        read_case{"miplib_unknown_name",
                  true,
                  "=obj= 7\nz 7\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: column name z is not found"}},
        // A long model name no longer shifts the line skips.
        read_case{"long_model_name",
                  true,
                  "Model_name = " + std::string(120, 'm') + "\n" + kPrimal.substr(kPrimal.find("Model_status")),
                  HgStatus::kOk,
                  {2, 3},
                  kRows23,
                  {},
                  {}},
        read_case{"value_not_a_number",
                  true,
                  kSolutionHead + "# Columns 2\nx abc\ny 3\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Cannot read value <abc>"}},
        read_case{"value_with_trailing_text",
                  true,
                  kSolutionHead + "# Columns 2\nx 1.5x\ny 3\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Cannot read value <1.5x>"}},
        read_case{"value_nan",
                  true,
                  kSolutionHead + "# Columns 2\nx nan\ny 3\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Cannot read value <nan>"}},
        read_case{"miplib_stops_at_a_bad_value",
                  true,
                  "=obj= 7\nx 1\ny ?\nx 2\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Cannot read value <?>"}},
        read_case{"miplib_name_without_value", true, "=obj= 7\nx\n", HgStatus::kError, {}, {}, {}, {}},
        read_case{"sparse_index_outside",
                  false,
                  kSolutionHead + "# Columns -1\nx 4 2\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Column index 2 is outside the range [0, 2)"}},
        read_case{"sparse_negative_index",
                  false,
                  kSolutionHead + "# Columns -1\nx 4 -1\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Column index -1 is outside the range [0, 2)"}},
        read_case{"sparse_count_above_columns",
                  true,
                  kSolutionHead + "# Columns -3\nx 1 0\ny 1 1\nx 1 0\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Solution file has 3 nonzero column values for 2 columns"}},
        read_case{"sparse_count_at_int_min",
                  true,
                  kSolutionHead + "# Columns -2147483648\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Solution file has 2147483648 nonzero column values for 2 columns"}},
        read_case{"dense_count_differs",
                  true,
                  kSolutionHead + "# Columns 3\nx 1\ny 1\nz 1\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Solution file is for 3 columns, not 2"}},
        read_case{"dual_count_differs_without_names",
                  false,
                  kPrimal + "\n# Dual solution values\nFeasible\n# Columns 3\na 1\nb 1\nc 1\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Solution file is for 3 columns, not 2"}},
        read_case{"count_line_out_of_range",
                  true,
                  kSolutionHead + "# Columns 99999999999\n",
                  HgStatus::kError,
                  {},
                  {},
                  {},
                  {"readSolutionFile: Error reading line \"# Columns 99999999999\""}},
        read_case{
            "truncated_column_values", true, kSolutionHead + "# Columns 2\nx 1\n", HgStatus::kError, {}, {}, {}, {}},
        read_case{"empty_file", true, "", HgStatus::kError, {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<read_case>& param_info) { return std::string(param_info.param.id); });

// Each call has a single reason to fail: the first file is readable and well formed but asked for
// in style 2, and the second path does not exist.
TEST(linh_solution_file, refuses_other_styles_and_missing_files) {
    testing::linh_log_root root;
    HgOptions options;
    options.log_options = root.options;
    HgLp lp = namedLp(true);
    HgSolution solution;
    HgBasis basis;
    zb::testing::temp_dir dir("linh_solution_file");
    EXPECT_EQ(readSolutionFile(writeText(dir, "style", kPrimal), options, lp, basis, solution, 2), HgStatus::kError);
    EXPECT_EQ(readSolutionFile(dir / "no/such/file", options, lp, basis, solution, 4), HgStatus::kError);
    // Compares the whole list, so each call must log exactly one error, in the order of the calls.
    EXPECT_EQ(
        root.log().get_recent_errors(),
        (std::vector<std::string>{"readSolutionFile: Cannot read file of style 2",
                                  "readSolutionFile: Cannot open readable file <" + (dir / "no/such/file") + ">"}));
}

// The flag before the name picks the word in the message: false gives "row name", true gives
// "column name".
TEST(linh_solution_file, name_lookup_reports_absent_and_repeated_names) {
    testing::linh_log_root root;
    HgNameHash hash;
    // "a" sits at 0 and 2 and so has no single index, while "b" is found at 1.
    hash.form({"a", "b", "a"});
    // A start value that is no possible index, so the 1 checked below must come from the lookup.
    int index = -7;
    EXPECT_EQ(getIndexFromName(root.options, "query", false, "b", hash, index), HgStatus::kOk);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(getIndexFromName(root.options, "query", false, "a", hash, index), HgStatus::kError);
    EXPECT_EQ(getIndexFromName(root.options, "query", true, "c", hash, index), HgStatus::kError);
    // Still the 1 found for "b": neither the repeated nor the absent name may touch the output.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(root.log().get_recent_errors(),
              (std::vector<std::string>{"query: row name a is duplicated", "query: column name c is not found"}));
}

// Sized for the 2 columns and 3 rows of namedLp and filled with kLower, a status that the column
// expectations and the round trip do not use, so an entry the reader skipped is noticed.
HgBasis sizedBasis() {
    HgBasis basis;
    basis.col_status.assign(2, HgBasisStatus::kLower);
    basis.row_status.assign(3, HgBasisStatus::kLower);
    return basis;
}

TEST(linh_basis_file, valid_basis_round_trip_and_invalid_basis_file) {
    testing::linh_log_root root;
    HgOptions options;
    options.log_options = root.options;
    HgLp lp = namedLp(true);
    HgBasis basis = sizedBasis();
    basis.valid = true;
    // With the row statuses below, this shows the number written for each status: kBasic is 1,
    // kUpper 2 and kZero 3.
    basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kUpper};
    basis.row_status = {HgBasisStatus::kBasic, HgBasisStatus::kZero, HgBasisStatus::kBasic};
    zb::testing::temp_dir dir("linh_basis_file");
    const std::string path = dir / "round_trip.bas";
    FILE* file = std::fopen(path.c_str(), "w");
    // An ASSERT, since writing to or closing a null handle is undefined and the test must stop
    // here.
    ASSERT_NE(file, nullptr);
    writeBasisFile(file, options, lp, basis);
    // Closing flushes the buffered text, so it must come before the file is read back.
    std::fclose(file);
    // Pins the exact text as well as the round trip; otherwise the writer and the reader could
    // change the format together unnoticed.
    EXPECT_EQ(zb::testing::read_bytes(path),
              "Solver_basis_file v2\nValid\n# Columns 2\nx 1\ny 2\n# Rows 3\nr0 1\nr1 3\nr2 1\n");
    HgBasis read = sizedBasis();
    EXPECT_EQ(readBasisFile(root.options, lp, read, path), HgStatus::kOk);
    EXPECT_EQ(read.col_status, basis.col_status);
    EXPECT_EQ(read.row_status, basis.row_status);

    // Second half: the same path is written again from scratch, now with an invalid basis. Reading
    // that is a success that clears the flag, not an error.
    basis.valid = false;
    file = std::fopen(path.c_str(), "w");
    writeBasisFile(file, options, lp, basis);
    std::fclose(file);
    // Set again so that the false checked below is the reader's doing.
    read.valid = true;
    EXPECT_EQ(readBasisFile(root.options, lp, read, path), HgStatus::kOk);
    EXPECT_FALSE(read.valid);
    EXPECT_TRUE(root.log().problems().empty());
}

// One basis text and its outcome. As in read_case, the id becomes the test name and must be
// unique.
struct basis_case {
    const char* id;
    bool names;
    std::string text;
    HgStatus status;
    std::vector<HgBasisStatus> col_status;  // after an accepted read
    const char* message;                    // the one problem logged, or null
};

class linh_basis_read : public ::testing::TestWithParam<basis_case> {};

// Reads from a string stream, so no file is needed, and the name lookup and the position rule are
// tested on the same small model.
TEST_P(linh_basis_read, reads_by_name_or_position_and_refuses_bad_files) {
    const basis_case& c = GetParam();
    testing::linh_log_root root;
    HgLp lp = namedLp(c.names);
    HgBasis basis = sizedBasis();
    std::istringstream in(c.text);
    EXPECT_EQ(readBasisStream(root.options, lp, basis, in), c.status);
    if (c.message == nullptr) {
        EXPECT_TRUE(root.log().problems().empty());
    } else {
        EXPECT_EQ(root.log().problems(), std::vector<std::string>{c.message});
    }
    // Unlike in the solution test, kWarning still delivers a result: the v1 layout is reported as
    // deprecated, but its statuses are read. After kError the contents of the basis are not looked
    // at.
    if (c.status != HgStatus::kError) {
        EXPECT_EQ(basis.col_status, c.col_status);
    }
}

// Statuses 1 and 2 in a file, for x and y in that order.
const std::vector<HgBasisStatus> kBasicUpper = {HgBasisStatus::kBasic, HgBasisStatus::kUpper};
// Completes the texts whose columns are good, because the reader goes on to the rows after them.
const std::string kRows = "# Rows 3\nr0 1\nr1 1\nr2 0\n";

// The first case lists y before x and must still give x = 1, y = 2; the second has names unknown
// to the model, which do not matter when it has none of its own. The leading word is "B" here, so
// only the version after it decides: v2 is read, v1 is read with a warning, v3 is refused. Line
// breaks carry no meaning in v2. 260 would become 4 if cut to eight bits, so it tests the range
// check on the full number.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_basis_read,
    ::testing::Values(basis_case{"by_name_in_any_order", true, "B v2\nValid\n# Columns 2\ny 2\nx 1\n" + kRows,
                                 HgStatus::kOk, kBasicUpper, nullptr},
                      basis_case{"by_position_without_names", false, "B v2\nValid\n# Columns 2\nq 1\np 2\n" + kRows,
                                 HgStatus::kOk, kBasicUpper, nullptr},
                      basis_case{"entries_need_not_be_lines", true,
                                 "B v2 Valid # Columns 2 x 1 y 2 # Rows 3 r0 1 r1 1 r2 0", HgStatus::kOk, kBasicUpper,
                                 nullptr},
                      basis_case{"deprecated_layout", true, "B v1\nValid\n# Columns 2\n1 2\n# Rows 3\n1 1 0\n",
                                 HgStatus::kWarning, kBasicUpper, "readBasisFile: Basis file format v1 is deprecated"},
                      basis_case{"unknown_version",
                                 true,
                                 "B v3\nValid\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Cannot read basis file for LINH v3"},
                      basis_case{"column_count_differs",
                                 true,
                                 "B v2\nValid\n# Columns 3\nx 1\ny 2\nz 0\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Basis file is for 3 columns, not 2"},
                      basis_case{"row_count_differs",
                                 true,
                                 "B v2\nValid\n# Columns 2\nx 1\ny 2\n# Rows 1\nr0 1\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Basis file is for 1 rows, not 3"},
                      basis_case{"unknown_name",
                                 true,
                                 "B v2\nValid\n# Columns 2\nx 1\nz 2\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisStream: column name z is not found"},
                      basis_case{"status_not_a_number",
                                 true,
                                 "B v2\nValid\n# Columns 2\nx 1\ny up\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Cannot read basis status <up>"},
                      basis_case{"status_out_of_range",
                                 true,
                                 "B v2\nValid\n# Columns 2\nx 1\ny 260\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Cannot read basis status <260>"},
                      basis_case{"count_not_a_number",
                                 true,
                                 "B v2\nValid\n# Columns two\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Cannot read the number of columns"},
                      basis_case{"truncated",
                                 true,
                                 "B v2\nValid\n# Columns 2\nx 1\n",
                                 HgStatus::kError,
                                 {},
                                 "readBasisFile: Basis file ends before its last column status"}),
    [](const ::testing::TestParamInfo<basis_case>& param_info) { return std::string(param_info.param.id); });

}  // namespace
}  // namespace linh
