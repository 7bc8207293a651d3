// LINH's solution files as written: the raw, sparse raw, pretty and old raw
// styles and the Glpsol-style report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// min x + 2y s.t. r0: x + y >= 1, r1: x - y = 0 with x in [0, 4], y free:
// optimum (0.5, 0.5) with both rows active.
struct Fixture {
    // Declared first and therefore destroyed last, after the options that are tied to its log.
    testing::linh_log_root root;
    HgOptions options;
    HgModel model;
    HgBasis basis;
    HgSolution solution;
    HgInfo info;

    Fixture() {
        options.log_options = root.options;
        // Costs, column bounds, row bounds and rows, in that order. The equal bounds of 0 make r1
        // an equation, which the reports show as FX, NS or s.
        model.lp_ = testing::denseLp({1, 2}, {0, -kInf}, {4, kInf}, {1, 0}, {kInf, 0}, {{1, 1}, {1, -1}});
        model.lp_.model_name_ = "m";
        model.lp_.col_names_ = {"x", "y"};
        model.lp_.row_names_ = {"r0", "r1"};
        solution.value_valid = true;
        solution.dual_valid = true;
        solution.col_value = {0.5, 0.5};
        solution.row_value = {1, 0};
        solution.col_dual = {0, 0};
        // Consistent with the costs: 1.5 * (1, 1) - 0.5 * (1, -1) = (1, 2), which leaves reduced
        // costs of 0 for both columns.
        solution.row_dual = {1.5, -0.5};
        basis.valid = true;
        // Two basic columns for two rows, so both rows are nonbasic.
        basis.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kBasic};
        basis.row_status = {HgBasisStatus::kLower, HgBasisStatus::kUpper};
        info.valid = true;
        // The tests below show how the raw style words these numbers: 2 is Feasible, 1 is
        // Infeasible and 0 is None.
        info.primal_solution_status = 2;
        info.dual_solution_status = 2;
        info.objective_function_value = 1.5;
    }

    // Writes the current state in the given style and returns the file's text. Each call truncates
    // the same file, so a test can change a member and write again without seeing old output. The
    // model status is always kOptimal, and the file is closed before reading so that the buffered
    // text has reached it.
    std::string write(int style) {
        const std::string path = dir / "solution.txt";
        FILE* file = std::fopen(path.c_str(), "w");
        EXPECT_NE(file, nullptr);
        writeSolutionFile(file, options, model, basis, solution, info, HgModelStatus::kOptimal, style);
        std::fclose(file);
        return zb::testing::read_bytes(path);
    }

    zb::testing::temp_dir dir{"linh_solution_writer"};
};

// Wrapped in std::string where text is appended, because two character pointers cannot be added.
const char* const kRawHead = "Model_name = m\nModel_status = Optimal\n";

TEST(linh_solution_writer, raw_style_sections_follow_validity_and_status) {
    Fixture f;
    const std::string full = std::string(kRawHead) +
                             "\n# Primal solution values\nFeasible\nObjective 1.5\n# Columns 2\nx 0.5\ny 0.5\n"
                             "# Rows 2\nr0 1\nr1 0\n\n# Dual solution values\nFeasible\n# Columns 2\nx 0\ny 0\n"
                             "# Rows 2\nr0 1.5\nr1 -0.5\n";
    EXPECT_EQ(f.write(0), full);
    // Style 7 gives the same text as style 0, so an unknown number falls back to the raw style.
    EXPECT_EQ(f.write(7), full);
    // The values are still flagged valid here. A primal status of 0 is enough to print None, while
    // a dual status of 1 prints Infeasible and keeps the values.
    f.info.primal_solution_status = 0;
    f.info.dual_solution_status = 1;
    EXPECT_EQ(f.write(0), std::string(kRawHead) +
                              "\n# Primal solution values\nNone\n\n# Dual solution values\nInfeasible\n# Columns 2\n"
                              "x 0\ny 0\n# Rows 2\nr0 1.5\nr1 -0.5\n");
    // The dual status is still 1, but without valid duals the section shrinks to None.
    f.solution.value_valid = false;
    f.solution.dual_valid = false;
    EXPECT_EQ(f.write(0), std::string(kRawHead) + "\n# Primal solution values\nNone\n\n# Dual solution values\nNone\n");
}

TEST(linh_solution_writer, sparse_style_lists_nonzero_columns_with_their_index_only) {
    Fixture f;
    HgLp& lp = f.model.lp_;
    // Replaces the whole model, so the names have to be set again. With zero costs the objective
    // line reads 0 although info still holds 1.5, which shows that it is computed from the costs
    // and column values.
    lp = testing::denseLp({0, 0, 0, 0}, {0, 0, 0, 0}, {9, 9, 9, 9}, {}, {}, {});
    lp.model_name_ = "m";
    lp.col_names_ = {"a", "b", "c", "d"};
    f.solution.col_value = {0, 2.5, 0, 1};
    // Two nonzeros, hence the count of -2. Each entry ends in its index counted from 0: b is 1 and
    // d is 3.
    EXPECT_EQ(f.write(4), std::string(kRawHead) +
                              "\n# Primal solution values\nFeasible\nObjective 0\n# Columns -2\n"
                              "b 2.5 1\nd 1 3\n");
    // lp refers to the model inside f, so the next write sees the missing names and puts NoName in
    // their place.
    lp.col_names_.clear();
    EXPECT_NE(f.write(4).find("NoName 2.5 1\n"), std::string::npos);
}

TEST(linh_solution_writer, pretty_style_tables_with_type_column_for_a_mip) {
    Fixture f;
    f.model.lp_.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    // With basis and duals both invalid, the Status and Dual columns stay blank but keep their
    // width, so the columns after them remain aligned.
    f.basis.valid = false;
    f.solution.dual_valid = false;
    const std::string text = f.write(1);
    EXPECT_EQ(text,
              "Columns\n"
              "    Index Status        Lower        Upper       Primal         Dual  Type        Name\n"
              "        0                   0            4          0.5               Integer     x\n"
              "        1                -inf          inf          0.5               Continuous  y\n"
              "Rows\n"
              "    Index Status        Lower        Upper       Primal         Dual  Name\n"
              "        0                   1          inf            1               r0\n"
              "        1                   0            0            0               r1\n"
              "\nModel_status: Optimal\n\nObjective value: 1.5\n");
    // The basis has r1 at kUpper, but its equal bounds make the table say FX.
    f.basis.valid = true;
    EXPECT_NE(f.write(1).find("        1     FX            0            0            0               r1\n"),
              std::string::npos);
}

TEST(linh_solution_writer, old_raw_style_flags_what_is_valid) {
    Fixture f;
    f.solution.value_valid = false;
    f.solution.dual_valid = false;
    // The basis is still valid, so its statuses follow the flags as numbers: 1 and 1 for the basic
    // columns, 0 for r0 at its lower bound and 2 for r1 at its upper.
    EXPECT_EQ(f.write(-1),
              "2 2 : Number of columns and rows for primal or dual solution or basis\n"
              "F Primal solution\nF Dual solution\nT Basis\nColumns\n1\n1\nRows\n0\n2\n");
    // With nothing valid left, not even the header line is written.
    f.basis.valid = false;
    EXPECT_EQ(f.write(-1), "");
}

TEST(linh_solution_writer, objective_line_adds_the_quadratic_part) {
    Fixture f;
    f.model.hessian_.dim_ = 2;
    // Column starts, one more than the dimension: each column has one entry, on the diagonal,
    // giving 4 for x and 2 for y. info keeps 1.5, so 2.25 can only come from the model.
    f.model.hessian_.start_ = {0, 1, 2};
    f.model.hessian_.index_ = {0, 1};
    f.model.hessian_.value_ = {4, 2};
    // 0.5 + 1 + (4 * 0.25 + 2 * 0.25) / 2
    EXPECT_NE(f.write(0).find("Objective 2.25\n"), std::string::npos);
}

// How the options and the model place the objective among the rows of the report.
struct glpsol_case {
    const char* id;
    // -1 leaves the cost row out, 0 defers to the model's own location, and a positive number is
    // the row to use, counted from 1. Beyond the last row it means last, with no warning.
    int location;       // glpsol_cost_row_location
    // Counted from 0, unlike the option, with -1 for unknown. It matters only when the option is
    // 0: the "none" case has 0 here and still gets no cost row.
    int file_location;  // the LP's cost_row_location_
    const char* name;   // objective name
    bool zero_costs;
    // Matched as substrings, so an entry may hold just the start of a line.
    std::vector<std::string> lines;  // lines the report must hold
    const char* warning;             // the one warning, or null
};

class linh_glpsol_report : public ::testing::TestWithParam<glpsol_case> {};

TEST_P(linh_glpsol_report, cost_row_placement_and_counts) {
    const glpsol_case& c = GetParam();
    Fixture f;
    f.options.glpsol_cost_row_location = c.location;
    f.model.lp_.cost_row_location_ = c.file_location;
    f.model.lp_.objective_name_ = c.name;
    if (c.zero_costs) f.model.lp_.col_cost_ = {0, 0};
    const std::string text = f.write(3);
    // On a miss, prints the expected piece and then the whole report.
    for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    if (c.warning == nullptr) {
        EXPECT_TRUE(f.root.log().problems().empty());
    } else {
        EXPECT_EQ(f.root.log().problems(), std::vector<std::string>{c.warning});
    }
}

// A reported cost row adds one to the 2 rows and its nonzero costs to the 4 matrix entries: 3 rows
// and 6 entries with costs 1 and 2, but only 4 entries with zero costs. Its activity is the
// objective from info, which is why it shows 1.5 even when the costs are zero. It is left out with
// a warning when it is empty and has the name R0000000.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_glpsol_report,
    ::testing::Values(
        glpsol_case{"no_location_reported_last",
                    0,
                    -1,
                    "",
                    true,
                    {"Rows:       3\n", "Non-zeros:  4\n",
                     "     3              B            1.5                             \n"},
                    "The cost row for the Glpsol solution file is reported last since there is no indication of "
                    "where it should be"},
        glpsol_case{"file_location",
                    0,
                    0,
                    "cost",
                    false,
                    {"Rows:       3\n", "Non-zeros:  6\n", "Objective:  cost = 1.5 (MINimum)\n",
                     "     1 cost         B            1.5                             \n", "     2 r0           NL "},
                    nullptr},
        glpsol_case{"artificial_and_empty_left_out",
                    0,
                    0,
                    "R0000000",
                    true,
                    {"Rows:       2\n", "Non-zeros:  4\n", "     1 r0           NL "},
                    "The cost row name of <R0000000> is assumed to be artificial and will not be reported in the "
                    "Glpsol solution file"},
        glpsol_case{"none", -1, 0, "cost", false, {"Rows:       2\n", "Non-zeros:  4\n"}, nullptr},
        glpsol_case{"first", 1, -1, "cost", false, {"     1 cost ", "     2 r0 ", "     3 r1 "}, nullptr},
        glpsol_case{"beyond_rows_last", 9, -1, "cost", false, {"     1 r0 ", "     3 cost "}, nullptr}),
    [](const ::testing::TestParamInfo<glpsol_case>& param_info) { return std::string(param_info.param.id); });

TEST(linh_glpsol_report, pretty_rows_columns_and_the_optimality_check) {
    Fixture f;
    f.options.glpsol_cost_row_location = -1;
    // Longer than the 12 characters of the name column, so the name gets a line to itself and the
    // numbers go on the next one.
    f.model.lp_.row_names_ = {"a_long_row_name", "r1"};
    // Small enough to be printed as "< eps" instead of a number. These duals no longer match the
    // costs, so the dual conditions below are not checked for their values, only for KKT.DB being
    // present.
    f.solution.row_dual = {1.5, 1e-10};
    const std::string text = f.write(3);
    EXPECT_NE(text.find("Status:     OPTIMAL\n"), std::string::npos);
    EXPECT_NE(text.find("   No.   Row name   St   Activity     Lower bound   Upper bound    Marginal\n"
                        "------ ------------ -- ------------- ------------- ------------- -------------\n"
                        "     1 a_long_row_name\n"
                        "                    NL             1             1                         1.5 \n"
                        "     2 r1           NS             0             0             =         < eps\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     2 y            B            0.5                             \n"), std::string::npos)
        << text;
    // 0.5 + 0.5 and 0.5 - 0.5 are exact in binary, so the primal error is truly zero. Real rows
    // count from 1 in this report, so row 0 stands for none.
    EXPECT_NE(text.find("Karush-Kuhn-Tucker optimality conditions:\n\nKKT.PE: max.abs.err = 0.00e+00 on row 0\n"
                        "        max.rel.err = 0.00e+00 on row 0\n        High quality\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("KKT.DB: "), std::string::npos);
    // "End of output" and its newline are 14 characters.
    EXPECT_EQ(text.substr(text.size() - 14), "End of output\n");
}

TEST(linh_glpsol_report, raw_records_of_an_lp_and_a_mip) {
    Fixture f;
    f.options.glpsol_cost_row_location = -1;
    // The rows are i records and the columns j records, each with number, status letter, activity
    // and dual. The s line carries the row and column counts, both solution states and the
    // objective.
    EXPECT_EQ(f.write(2),
              "c Problem:    m\nc Rows:       2\nc Columns:    2\nc Non-zeros:  4\nc Status:     OPTIMAL\n"
              "c Objective:  1.5 (MINimum)\nc\ns bas 2 2 f f 1.5\ni 1 l 1 1.5\ni 2 s 0 -0.5\n"
              "j 1 b 0.5 0\nj 2 b 0.5 0\ne o f\n");
    // One integer column turns the report into a MIP one, whose records have neither status nor
    // dual. x stays at 0.5: INTEGER OPTIMAL follows from the model status handed to the writer,
    // not from a check of the values.
    f.model.lp_.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    const std::string mip = f.write(2);
    EXPECT_NE(mip.find("c Status:     INTEGER OPTIMAL\n"), std::string::npos);
    EXPECT_NE(mip.find("s mip 2 2 o 1.5\ni 1 1\ni 2 0\nj 1 0.5\nj 2 0.5\ne o f\n"), std::string::npos) << mip;
    // Without valid info the report ends after the status line. x counts as integer but not
    // binary, as its range is 0 to 4.
    f.info.valid = false;
    EXPECT_EQ(f.write(3),
              "Problem:    m\nRows:       2\nColumns:    2 (1 integer, including 0 binary)\n"
              "Non-zeros:  4\nStatus:     INTEGER OPTIMAL\n");
}

}  // namespace
}  // namespace linh
