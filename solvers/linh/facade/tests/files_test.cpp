// The facade's model input and its basis, solution and options files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// The arrays of min -x - y s.t. x + 2y <= 4, 3x + y <= 6, 0 <= x, y, column-wise.
struct ArrayModel {
    // The counts are kept apart from the array sizes so that a test can make the two disagree. The
    // optimum of this model is x = 1.6, y = 1.2, where both rows are at their upper bounds and the
    // objective is -2.8.
    int num_col = 2;
    int num_row = 2;
    int a_num_nz = 4;
    int q_num_nz = 0;
    // 1 means the matrix arrays are given by column and 2 by row.
    int a_format = 1;
    int q_format = 0;
    std::vector<double> cost = {-1, -1};
    std::vector<double> col_lower = {0, 0};
    std::vector<double> col_upper = {kInf, kInf};
    std::vector<double> row_lower = {-kInf, -kInf};
    std::vector<double> row_upper = {4, 6};
    // No closing entry is given: the last column ends at a_num_nz. Column 0 takes entries 0 and 1,
    // column 1 entries 2 and 3.
    std::vector<int> start = {0, 2};
    std::vector<int> index = {0, 1, 0, 1};
    std::vector<double> value = {1, 3, 2, 1};
    // These arrays are handed over even while q_num_nz is 0, so a test can bring in the Hessian by
    // changing the count alone.
    std::vector<int> q_start = {0, 1};
    std::vector<int> q_index = {0, 1};
    std::vector<double> q_value = {1, 1};
    // Left empty, it is passed as a null pointer, which is accepted, unlike null costs, row upper
    // bounds or matrix indices.
    std::vector<int> integrality;
    // The null flags make pass hand over a null pointer in place of the array, whose contents stay
    // as they are.
    bool null_cost = false;
    bool null_index = false;
    bool null_row_upper = false;

    // Passes the raw pointers and counts exactly as they stand, without checking that they agree,
    // so the solver's own checks are what gets tested.
    HgStatus pass(linh_solver& solver) const {
        return solver.passModel(num_col, num_row, a_num_nz, q_num_nz, a_format, q_format, 1, 0.0,
                                null_cost ? nullptr : cost.data(), col_lower.data(), col_upper.data(), row_lower.data(),
                                null_row_upper ? nullptr : row_upper.data(), start.data(),
                                null_index ? nullptr : index.data(), value.data(), q_start.data(), q_index.data(),
                                q_value.data(), integrality.empty() ? nullptr : integrality.data());
    }
};

// One way to spoil a valid ArrayModel and the message it must cause.
struct array_case {
    const char* id;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(ArrayModel&);
    const char* error;  // the error logged
};

class linh_files_pass_arrays : public ::testing::TestWithParam<array_case> {};

// A valid model is passed first so that there is something to lose. After the refused call the
// solver must still hold its 2 columns and 4 nonzeros, which shows that the checks run before the
// stored model is replaced.
TEST_P(linh_files_pass_arrays, refuses_bad_arrays_before_anything_is_copied) {
    const array_case& c = GetParam();
    testing::linh_log_root root;
    linh_solver solver;
    ASSERT_EQ(ArrayModel().pass(solver), HgStatus::kOk);
    ArrayModel model;
    c.change(model);
    EXPECT_EQ(model.pass(solver), HgStatus::kError);
    EXPECT_TRUE(root.log().contains(c.error)) << ::testing::PrintToString(root.log().get_recent_errors());
    EXPECT_EQ(solver.getLp().num_col_, 2);
    EXPECT_EQ(solver.getLp().a_matrix_.numNz(), 4);
}

// Each case departs from the valid model in one respect, so the message can be traced to it. The
// Hessian format case also sets q_num_nz to 2, since the default has no Hessian entries. The ids
// become test names, so they must be unique and use just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_files_pass_arrays,
    ::testing::Values(array_case{"negative_columns", [](ArrayModel& m) { m.num_col = -1; },
                                 "Model has negative dimension: -1 columns, 2 rows, 4 matrix and 0 Hessian nonzeros"},
                      array_case{"negative_rows", [](ArrayModel& m) { m.num_row = -3; },
                                 "Model has negative dimension: 2 columns, -3 rows, 4 matrix and 0 Hessian nonzeros"},
                      array_case{"negative_nonzeros", [](ArrayModel& m) { m.a_num_nz = -4; },
                                 "Model has negative dimension: 2 columns, 2 rows, -4 matrix and 0 Hessian nonzeros"},
                      array_case{"negative_hessian_nonzeros", [](ArrayModel& m) { m.q_num_nz = -1; },
                                 "Model has negative dimension: 2 columns, 2 rows, 4 matrix and -1 Hessian nonzeros"},
                      array_case{"null_costs", [](ArrayModel& m) { m.null_cost = true; },
                                 "User-supplied column costs is NULL"},
                      array_case{"null_row_upper", [](ArrayModel& m) { m.null_row_upper = true; },
                                 "User-supplied row upper bounds is NULL"},
                      array_case{"null_matrix_indices", [](ArrayModel& m) { m.null_index = true; },
                                 "User-supplied matrix indices is NULL"},
                      array_case{"matrix_format", [](ArrayModel& m) { m.a_format = 3; },
                                 "Model has illegal constraint matrix format"},
                      array_case{"hessian_format", [](ArrayModel& m) { m.q_num_nz = 2, m.q_format = 2; },
                                 "Model has illegal Hessian matrix format"},
                      array_case{"integrality_above",
                                 [](ArrayModel& m) {
                                     // 5 is the first value past the accepted range, as 4 is taken
                                     // for an implicit integer in a later test. The message names
                                     // the position of the bad entry, here 1.
                                     m.integrality = {0, 5};
                                 },
                                 "Model has illegal integer value of 5 (type unknown) for integrality[1]"},
                      array_case{"integrality_below",
                                 [](ArrayModel& m) {
                                     m.integrality = {-1, 0};
                                 },
                                 "Model has illegal integer value of -1 (type unknown) for integrality[0]"}),
    [](const ::testing::TestParamInfo<array_case>& param_info) { return std::string(param_info.param.id); });

// Whatever format the caller uses, the stored matrix is column-wise with a closing start entry.
// The rows (1, 2) and (3, 1) therefore come back as the columns (1, 3) and (2, 1), with starts 0,
// 2, 4.
TEST(linh_files, arrays_row_wise_or_empty_give_the_column_wise_model) {
    testing::linh_log_root root;
    linh_solver solver;
    ArrayModel rowwise;
    rowwise.a_format = 2;
    rowwise.start = {0, 2};
    // Now column indices. They look like the row indices of the default model because the 2 x 2
    // matrix is full, so the order of the values is what tells the formats apart.
    rowwise.index = {0, 1, 0, 1};
    rowwise.value = {1, 2, 3, 1};
    ASSERT_EQ(rowwise.pass(solver), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().a_matrix_.start_, (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(solver.getLp().a_matrix_.value_, (std::vector<double>{1, 3, 2, 1}));
    EXPECT_EQ(solver.getLp().origin_name_, "original");
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);

    // With a_num_nz at 0 the start, index and value arrays still hold data but must be ignored.
    // The result has num_col + 1 = 3 zero starts and is column-wise although row-wise was asked
    // for.
    ArrayModel empty;
    empty.a_format = 2;
    empty.a_num_nz = 0;
    empty.integrality = {0, 4};
    ASSERT_EQ(empty.pass(solver), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().a_matrix_.start_, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(solver.getLp().a_matrix_.format_, MatrixFormat::kColwise);
    EXPECT_EQ(solver.getLp().integrality_,
              (std::vector<HgVarType>{HgVarType::kContinuous, HgVarType::kImplicitInteger}));
}

// Data that cannot apply is dropped with a message and the model is still accepted with kOk. A
// Hessian that does not fit the columns is an error instead.
TEST(linh_files, a_model_without_rows_or_nonzeros_keeps_no_matrix_data) {
    testing::linh_log_root root;
    linh_solver solver;
    HgModel model;
    model.lp_ = testing::denseLp({1, 1}, {0, 0}, {1, 1}, {}, {}, {});
    // The two entries refer to row 0 of a model that has no rows, so keeping them would leave
    // indices out of range.
    model.lp_.a_matrix_.start_ = {0, 1, 2};
    model.lp_.a_matrix_.index_ = {0, 0};
    model.lp_.a_matrix_.value_ = {1, 1};
    model.hessian_.dim_ = 2;
    model.hessian_.start_ = {0, 0, 0};
    EXPECT_EQ(solver.passModel(std::move(model)), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().a_matrix_.start_, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(solver.getLp().a_matrix_.index_.empty());
    EXPECT_EQ(solver.getModel().hessian_.dim_, 0);
    EXPECT_TRUE(
        root.log().contains("Model has either no columns or no rows, so ignoring user constraint matrix data "
                            "and initialising empty matrix"));
    EXPECT_TRUE(root.log().contains("Hessian has dimension 2 but no nonzeros, so is ignored"));

    // Dimension 3 does not match the two columns, and this is refused although there are no
    // nonzeros, while the fitting empty Hessian above was merely ignored.
    const int start[] = {0};
    EXPECT_EQ(solver.passHessian(3, 0, 1, start, nullptr, nullptr), HgStatus::kError);
    HgHessian bad;
    bad.dim_ = 2;
    bad.start_ = {0, 1, 2};
    // Index 5 lies outside the dimension of 2, whereas the dimension itself fits the model, so the
    // entries have to be checked as well.
    bad.index_ = {0, 5};
    bad.value_ = {1, 1};
    EXPECT_EQ(solver.passHessian(bad), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Hessian of dimension 2 is not a valid Hessian for 2 columns"));
}

// The line is built from the stored model, so name, sizes and integer counts must all follow what
// was passed.
TEST(linh_files, model_statistics_line) {
    testing::linh_log_root root;
    linh_solver solver;
    HgLp lp = testing::smallLp();
    lp.model_name_ = "small";
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    // The upper bound of 1 makes the integer column count as binary; it is then included in the
    // integer count, not added to it.
    lp.col_upper_[0] = 1;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    // Drops what passing the model logged, so the single line compared below comes from the
    // report.
    root.log().reset();
    solver.reportModelStats();
    EXPECT_EQ(root.log().lines_with("Solution method"),
              std::vector<std::string>{"Solution method : [MIP]; algorithm param <auto> Model <small> has 2 rows, "
                                       "2 cols, 4 nonzeros, 1 integer variables (including 1 binary)"});
    // With output off the report must log nothing at all, which is why the log is emptied once
    // more before the call.
    ASSERT_EQ(solver.setOptionValue("output_flag", false), HgStatus::kOk);
    root.log().reset();
    solver.reportModelStats();
    EXPECT_TRUE(root.log().entries().empty());
}

// Valid indices run from 0 up to but not including the count, so 2 is already too large for two
// columns. Refused calls store nothing. The first accepted name sizes the list to all columns,
// which leaves an empty string for column 0.
TEST(linh_files, names_are_checked_before_they_are_stored) {
    testing::linh_log_root root;
    linh_solver solver;
    ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
    EXPECT_EQ(solver.passColName(2, "z"), HgStatus::kError);
    EXPECT_EQ(solver.passRowName(-1, "r"), HgStatus::kError);
    EXPECT_EQ(solver.passColName(0, ""), HgStatus::kError);
    EXPECT_EQ(solver.passModelName(""), HgStatus::kError);
    EXPECT_EQ(solver.passColName(1, "y"), HgStatus::kOk);
    EXPECT_EQ(solver.passModelName("small"), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().col_names_, (std::vector<std::string>{"", "y"}));
    EXPECT_EQ(root.log().get_recent_errors(),
              (std::vector<std::string>{"Index 2 for column name z is outside the range [0, num_col = 2)",
                                        "Index -1 for row name r is outside the range [0, num_row = 2)",
                                        "Cannot define empty column names", "Cannot define empty model names"}));
}

// Two solvers hold the same model: solved has reached the optimum and has a basis and a solution
// to write, while fresh has not been run and takes the part of the reader. A fatal failure in
// SetUp keeps the test body from running on a half-prepared pair.
class linh_files_round_trip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(solved.passModel(testing::smallLp()), HgStatus::kOk);
        ASSERT_EQ(solved.run(), HgStatus::kOk);
        ASSERT_EQ(solved.getModelStatus(), HgModelStatus::kOptimal);
        // The solve from scratch must need iterations, or the count of 0 after reading a basis
        // would prove nothing.
        ASSERT_GT(solved.getInfo().simplex_iteration_count, 0);
        ASSERT_EQ(fresh.passModel(testing::smallLp()), HgStatus::kOk);
    }

    // Declared first, so the log and the directory exist before the solvers and outlive them.
    testing::linh_log_root root;
    zb::testing::temp_dir dir{"linh_files"};
    linh_solver solved;
    linh_solver fresh;
};

// The optimal basis is carried over through the file alone, so the second solver has nothing left
// to do but confirm it: 0 iterations and the same objective of -2.8.
TEST_F(linh_files_round_trip, re_solve_from_a_read_basis_takes_no_iteration) {
    const std::string path = dir / "small.bas";
    // The model has no names: they are made (a warning) before the write.
    EXPECT_EQ(solved.writeBasis(path), HgStatus::kWarning);
    EXPECT_EQ(zb::testing::read_bytes(path),
              "Solver_basis_file v2\nValid\n# Columns 2\nc0 1\nc1 1\n# Rows 2\nr0 2\nr1 2\n");
    ASSERT_EQ(fresh.readBasis(path), HgStatus::kOk);
    EXPECT_TRUE(fresh.getBasis().valid);
    ASSERT_EQ(fresh.run(), HgStatus::kOk);
    EXPECT_EQ(fresh.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_EQ(fresh.getInfo().simplex_iteration_count, 0);
    EXPECT_NEAR(fresh.getInfo().objective_function_value, -2.8, 1e-9);
}

// Here three entries carry status 1, one more than in the file written from the solved basis,
// although the model has two rows. The file parses line by line, so the refusal has to come from
// checking the basis as a whole.
TEST_F(linh_files_round_trip, a_basis_file_that_is_no_basis_is_refused_and_the_old_basis_kept) {
    const std::string path = dir / "bad.bas";
    std::ofstream(path) << "Solver_basis_file v2\nValid\n# Columns 2\nc0 1\nc1 1\n# Rows 2\nr0 1\nr1 0\n";
    // A copy, not a reference, so that a change made by the failed read would show.
    const HgBasis before = fresh.getBasis();
    EXPECT_EQ(fresh.readBasis(path), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("readBasis: invalid basis"));
    EXPECT_EQ(fresh.getBasis().row_status, before.row_status);
    EXPECT_EQ(fresh.getBasis().valid, before.valid);
}

// The numbers survive the trip, but not all the flags do: after reading, the primal values are
// marked valid while the duals and the basis are not, even though their contents match those
// written. Code that relies on them has to look at the flags.
TEST_F(linh_files_round_trip, a_written_solution_reads_back_into_another_solver) {
    const std::string path = dir / "small.sol";
    EXPECT_EQ(solved.writeSolution(path, 0), HgStatus::kWarning);
    const std::string text = zb::testing::read_bytes(path);
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // a prefix. The name is blank because the model has none.
    EXPECT_EQ(text.rfind("Model_name = \nModel_status = Optimal\n\n# Primal solution values\nFeasible\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n# Basis\nSolver_basis_file v2\nValid\n"), std::string::npos);
    ASSERT_EQ(fresh.readSolution(path, 0), HgStatus::kOk);
    EXPECT_TRUE(fresh.getSolution().value_valid);
    EXPECT_FALSE(fresh.getSolution().dual_valid);
    // One loop serves columns and rows, as the model has two of each.
    for (size_t k = 0; k < 2; k++) {
        EXPECT_NEAR(fresh.getSolution().col_value[k], solved.getSolution().col_value[k], 1e-12);
        EXPECT_NEAR(fresh.getSolution().row_value[k], solved.getSolution().row_value[k], 1e-12);
        EXPECT_NEAR(fresh.getSolution().col_dual[k], solved.getSolution().col_dual[k], 1e-12);
    }
    EXPECT_EQ(fresh.getBasis().col_status, solved.getBasis().col_status);
    EXPECT_FALSE(fresh.getBasis().valid);

    // Style 4 writes no basis section, yet reading it with the same style must still give the row
    // values. Row 1 comes back as 6. This second write returns kOk, without the warning of the
    // first.
    const std::string sparse = dir / "small.sparse";
    EXPECT_EQ(solved.writeSolution(sparse, 4), HgStatus::kOk);
    EXPECT_EQ(zb::testing::read_bytes(sparse).find("# Basis"), std::string::npos);
    ASSERT_EQ(fresh.readSolution(sparse, 4), HgStatus::kOk);
    EXPECT_NEAR(fresh.getSolution().row_value[1], 6, 1e-12);
}

// A missing basis is not a failure: the file is still written, with None in place of the statuses,
// and the caller gets a warning. An error is kept for a path that cannot be opened, here in a
// folder that does not exist.
TEST_F(linh_files_round_trip, without_a_basis_the_basis_file_says_none_with_a_warning) {
    const std::string path = dir / "none.bas";
    EXPECT_EQ(fresh.writeBasis(path), HgStatus::kWarning);
    EXPECT_EQ(zb::testing::read_bytes(path), "Solver_basis_file v2\nNone\n");
    EXPECT_TRUE(root.log().contains("No basis to write: generated null basis file " + path));
    EXPECT_EQ(fresh.writeBasis(dir / "no/such/folder.bas"), HgStatus::kError);
}

// With true as second argument the file holds just the option that differs from its default, here
// time_limit, along with its description, type and range.
TEST_F(linh_files_round_trip, options_file_written_and_read_back) {
    const std::string path = dir / "options.txt";
    ASSERT_EQ(solved.setOptionValue("time_limit", 30.0), HgStatus::kOk);
    EXPECT_EQ(solved.writeOptions(path, true), HgStatus::kOk);
    EXPECT_EQ(zb::testing::read_bytes(path),
              "\n# Time limit (seconds)\n# [type: double, advanced: false, range: [0, inf], default: "
              "inf]\ntime_limit = 30\n");
    EXPECT_EQ(fresh.readOptions(path), HgStatus::kOk);
    EXPECT_EQ(fresh.getOptions().time_limit, 30);
    // An empty file name is a warning, not an error, and the options read before stay in use.
    EXPECT_EQ(fresh.readOptions(""), HgStatus::kWarning);
    // The second line has no equals sign and stops the read with an error. The first line has been
    // applied by then and is not taken back, so time_limit ends as 5 and not 30: a failed read can
    // leave the options partly changed.
    std::ofstream(dir / "bad.txt") << "time_limit = 5\nthreads\n";
    EXPECT_EQ(fresh.readOptions(dir / "bad.txt"), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Error on line 2 of options file."));
    EXPECT_EQ(fresh.getOptions().time_limit, 5);
}

}  // namespace
}  // namespace linh
