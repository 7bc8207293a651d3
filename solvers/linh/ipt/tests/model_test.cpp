// Loading the interior point model: validation, flips, scaling, the choice of
// the primal or dual form, dense columns and the log of the load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/tests/model_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::kInf;
using testing::kNaN;
using testing::Program;

// Stored by columns this gives Ap = {0, 1, 3}, Ai = {0, 0, 1}, Ax = {1, 2, 3}. The cases below
// index straight into these arrays, so a change of the matrix here shifts which entry each of them
// spoils.
Program Small() {
    // 2 rows, 2 columns: [1 2; 0 3].
    return Program::FromRows({{1.0, 2.0}, {0.0, 3.0}}, {1.0, 2.0}, {'<', '='}, {1.0, -1.0}, {0.0, 0.0}, {kInf, 10.0});
}

struct LoadErrorCase {
    std::string name;
    // Edits a fresh copy of Small() in place. Each case should break one rule only, otherwise the
    // code returned depends on the order of the checks in Load.
    std::function<void(Program&)> spoil;
    // Return value of Load. In these cases 102 answers a missing array, 103 bad dimensions, 104 a
    // bad matrix, and 105 bad vectors: rhs, objective, bounds or row types.
    int expected;
};

class ipt_model_load_error : public ::testing::TestWithParam<LoadErrorCase> {};

// Loads a spoiled program and checks both the return code and that the refusal leaves nothing
// behind in the model, neither through empty() nor through the counts in Info.
TEST_P(ipt_model_load_error, refused_with_its_code_and_model_stays_empty) {
    Program p = Small();
    GetParam().spoil(p);
    Model model;
    const Control control = ControlWith(-1);
    EXPECT_EQ(p.Load(model, control), GetParam().expected);
    EXPECT_TRUE(model.empty());
    Info info;
    // A nonzero start value shows that GetInfo writes 0 for an empty model instead of leaving the
    // field alone.
    info.num_var = 7;
    model.GetInfo(&info);
    EXPECT_EQ(info.num_var, 0);
    EXPECT_EQ(info.num_cols_solver, 0);
    EXPECT_EQ(info.num_entries_solver, 0);
}

// The last argument turns the name of a case into the suffix of the test name, so names have to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, ipt_model_load_error,
                         ::testing::Values(LoadErrorCase{"no_columns", [](Program& p) { p.n = 0; }, 103},
                                           LoadErrorCase{"negative_rows", [](Program& p) { p.m = -1; }, 103},
                                           LoadErrorCase{"null_array",
                                                         [](Program& p) {
                                                             p.rhs.clear();
                                                             // clear() alone keeps the capacity, and data() would
                                                             // still point to it. Giving the storage back is what
                                                             // lets data() return null.
                                                             p.rhs.shrink_to_fit();
                                                         },
                                                         102},
                                           LoadErrorCase{"nan_rhs", [](Program& p) { p.rhs[1] = kNaN; }, 105},
                                           LoadErrorCase{"infinite_objective", [](Program& p) { p.obj[0] = -kInf; },
                                                         105},
                                           LoadErrorCase{"lower_plus_infinity",
                                                         [](Program& p) {
                                                             // Both bounds move to +infinity so that lb <= ub
                                                             // still holds. With the lower bound alone the
                                                             // crossed bounds check could refuse the program as
                                                             // well. The next case does the same with -infinity.
                                                             p.lb[0] = kInf;
                                                             p.ub[0] = kInf;
                                                         },
                                                         105},
                                           LoadErrorCase{"upper_minus_infinity",
                                                         [](Program& p) {
                                                             p.lb[1] = -kInf;
                                                             p.ub[1] = -kInf;
                                                         },
                                                         105},
                                           LoadErrorCase{"nan_bound", [](Program& p) { p.ub[0] = kNaN; }, 105},
                                           LoadErrorCase{"crossed_bounds", [](Program& p) { p.lb[1] = 11.0; }, 105},
                                           LoadErrorCase{"bad_row_type", [](Program& p) { p.type[0] = 'L'; }, 105},
                                           LoadErrorCase{"first_start_not_zero", [](Program& p) { p.Ap[0] = 1; }, 104},
                                           LoadErrorCase{"decreasing_start",
                                                         [](Program& p) {
                                                             // Column 0 gets entries 0 and 1, and column 1 would
                                                             // run from 2 back to 1, a negative length.
                                                             p.Ap = {0, 2, 1};
                                                         },
                                                         104},
                                           LoadErrorCase{"infinite_value", [](Program& p) { p.Ax[0] = kInf; }, 104},
                                           LoadErrorCase{"nan_value", [](Program& p) { p.Ax[2] = kNaN; }, 104},
                                           LoadErrorCase{"row_out_of_range", [](Program& p) { p.Ai[1] = 2; }, 104},
                                           LoadErrorCase{"negative_row", [](Program& p) { p.Ai[0] = -1; }, 104},
                                           LoadErrorCase{"repeated_row_not_adjacent",
                                                         [](Program& p) {
                                                             // A third row is needed to put another index between
                                                             // the repeated ones: column 1 holds rows 0, 2, 0.
                                                             // Comparing neighbours only would not find the
                                                             // second 0.
                                                             p.m = 3;
                                                             p.rhs.push_back(0.0);
                                                             p.type.push_back('<');
                                                             p.Ap = {0, 1, 4};
                                                             p.Ai = {0, 0, 2, 0};
                                                             p.Ax = {1.0, 2.0, 3.0, 4.0};
                                                         },
                                                         104}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_load, no_rows_loads) {
    // Arrays of length 0 still have to be given.
    const int Ap[] = {0, 0, 0};
    const int Ai[] = {0};
    const double Ax[] = {0.0}, rhs[] = {0.0}, obj[] = {1.0, 2.0}, lb[] = {0.0, 0.0}, ub[] = {1.0, kInf};
    const char type[] = {'<'};
    Model model;
    EXPECT_EQ(model.Load(ControlWith(-1), 0, 2, Ap, Ai, Ax, rhs, type, 0.0, obj, lb, ub), 0);
    EXPECT_EQ(model.rows(), 0);
    EXPECT_EQ(model.cols(), 2);
    // AI holds the structural columns followed by one identity column per row, here 2 + 0. Its
    // transpose AIt has one column per row, hence 0.
    EXPECT_EQ(model.AI().cols(), 2);
    EXPECT_EQ(model.AIt().cols(), 0);
}

struct LoadFormCase {
    std::string name;
    int m;
    int n;
    int dualize;
    bool dualized;
};

class ipt_model_form : public ::testing::TestWithParam<LoadFormCase> {};

// Loads an m by n program with '<' rows and no boxed columns and checks which form was built, then
// that Info agrees with the accessors of the model.
TEST_P(ipt_model_form, chosen_by_the_dualize_parameter) {
    const LoadFormCase& c = GetParam();
    std::vector<std::vector<double>> rows(static_cast<std::size_t>(c.m),
                                          std::vector<double>(static_cast<std::size_t>(c.n), 0.0));
    // One entry per row, going round the columns: with 5 rows and 2 columns, rows 0, 2 and 4 enter
    // column 0 with values 1, 3 and 5, and rows 1 and 3 enter column 1. This leaves no row empty.
    for (int i = 0; i < c.m; i++) rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(i % c.n)] = 1.0 + i;
    const Program p = Program::FromRows(rows, std::vector<double>(static_cast<std::size_t>(c.m), 1.0),
                                        std::vector<char>(static_cast<std::size_t>(c.m), '<'),
                                        std::vector<double>(static_cast<std::size_t>(c.n), 1.0),
                                        std::vector<double>(static_cast<std::size_t>(c.n), 0.0),
                                        std::vector<double>(static_cast<std::size_t>(c.n), kInf));
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(c.dualize)), 0);
    EXPECT_EQ(model.dualized(), c.dualized);
    // The dual has one row per user column. For 5x2 the dualized model has 2 rows and 5 columns.
    EXPECT_EQ(model.rows(), c.dualized ? c.n : c.m);
    Info info;
    model.GetInfo(&info);
    EXPECT_EQ(info.dualized, c.dualized ? 1 : 0);
    EXPECT_EQ(info.num_rows_solver, model.rows());
    // The solver's column count includes the identity columns, so it is cols() plus one per row: 5
    // + 2 = 7 for the dualized 5x2 program.
    EXPECT_EQ(info.num_cols_solver, model.rows() + model.cols());
    EXPECT_EQ(info.num_entries_solver, model.AI().entries());
    // The user counts do not follow the form: they stay m and n when the model is dualized.
    EXPECT_EQ(info.num_constr, c.m);
    EXPECT_EQ(info.num_var, c.n);
}

// With -1 the choice depends on the shape, and the two auto cases lie around m = 2n: 5 rows
// against 2 columns are dualized, 4 against 2 are not. The values -2 and 0 keep the primal; 1 and
// 3 force the dual, even for 2 rows and 3 columns.
INSTANTIATE_TEST_SUITE_P(cases, ipt_model_form,
                         ::testing::Values(LoadFormCase{"auto_5x2_dual", 5, 2, -1, true},
                                           LoadFormCase{"auto_4x2_primal", 4, 2, -1, false},
                                           LoadFormCase{"keep_primal_5x2", 5, 2, -2, false},
                                           LoadFormCase{"zero_primal_5x2", 5, 2, 0, false},
                                           LoadFormCase{"force_dual_4x2", 4, 2, 1, true},
                                           LoadFormCase{"force_dual_other_value", 2, 3, 3, true}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_load, user_form_counts_flips_and_boxes) {
    Program p = testing::MixedProgram();
    p.lb.push_back(7.0);  // a fifth, fixed column without entries
    p.ub.push_back(7.0);
    p.obj.push_back(0.0);
    // Repeating the last start makes the new column empty: Ap becomes {0, 2, 5, 7, 9, 9}. The
    // entry count checked below therefore stays 9.
    p.Ap.push_back(p.Ap.back());
    p.n = 5;
    p.offset = 2.5;
    Model model;
    // Primal form without scaling, so the stored values can be compared with the user's numbers
    // directly.
    ASSERT_EQ(p.Load(model, ControlWith(0, 0)), 0);
    EXPECT_EQ(model.num_free_var(), 1);
    EXPECT_EQ(model.num_eq_constr(), 1);
    EXPECT_EQ(model.num_entries(), 9);
    // Boxed means both bounds finite. The fixed column 4 with bounds [7, 7] counts too.
    EXPECT_EQ(model.boxed_vars(), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(model.flipped_vars(), (std::vector<int>{1}));
    // Column 1 has bounds (-inf, 5]. Replacing x by -x turns them into [-5, inf) and also changes
    // the sign of its cost, 2 to -2.
    EXPECT_EQ(model.scaled_lbuser()[1], -5.0);
    EXPECT_EQ(model.scaled_ubuser()[1], kInf);
    EXPECT_EQ(model.scaled_obj()[1], -2.0);
    EXPECT_EQ(model.offset(), 2.5);
    EXPECT_EQ(model.norm_obj(), 2.0);
    EXPECT_EQ(model.norm_rhs(), 3000.0);
    // Not scaled (scale 0): the flipped column's entries are negated in AI.
    EXPECT_EQ(model.colscale().size(), 0);
    const SparseMatrix& AI = model.AI();
    ASSERT_EQ(AI.end(1) - AI.begin(1), 3);
    EXPECT_EQ(AI.value(AI.begin(1)), -1.0);
    EXPECT_EQ(AI.value(AI.begin(1) + 1), 1.0);
    // Slack bounds by row type.
    EXPECT_EQ(model.lb()[5], -kInf);
    // Slack i sits at index n + i, here 5 + i. With a*x + s = rhs, a '>' row needs s <= 0, a '<'
    // row s >= 0 and an '=' row s = 0.
    EXPECT_EQ(model.ub()[5], 0.0);
    EXPECT_EQ(model.lb()[6], 0.0);
    EXPECT_EQ(model.ub()[6], kInf);
    EXPECT_EQ(model.lb()[7], 0.0);
    EXPECT_EQ(model.ub()[7], 0.0);
    // Norms of the solver form.
    EXPECT_EQ(model.norm_c(), 2.0);
    // The largest finite magnitude over right-hand side and bounds: 3000 from row 1 exceeds the
    // upper bound 2000 of column 3.
    EXPECT_EQ(model.norm_bounds(), 3000.0);
}

TEST(ipt_model_load, equilibration_uses_powers_of_two_and_keeps_the_relation) {
    const Program p = testing::MixedProgram();
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    ASSERT_EQ(model.colscale().size(), 4);
    ASSERT_EQ(model.rowscale().size(), 3);
    for (double s : model.colscale()) {
        int e = 0;
        // frexp returns exactly 0.5 for positive powers of two and no other number, so this also
        // shows that the factor is positive and does not carry the sign of a flip.
        EXPECT_EQ(std::frexp(s, &e), 0.5) << s;
    }
    for (double s : model.rowscale()) {
        int e = 0;
        EXPECT_EQ(std::frexp(s, &e), 0.5) << s;
    }
    // a_scaled(i,j) = rowscale(i) * a(i,j) * colscale(j), with the flip.
    const SparseMatrix& AI = model.AI();
    double largest = 0.0, smallest = kInf;
    for (int j = 0; j < 4; j++) {
        const double sign = j == 1 ? -1.0 : 1.0;
        for (int p_ = AI.begin(j); p_ < AI.end(j); p_++) {
            const int i = AI.index(p_);
            // Exact comparison is intended: multiplying by a power of two changes only the
            // exponent, so no rounding enters whatever the order of the products.
            EXPECT_EQ(AI.value(p_), sign * model.rowscale()[i] * p.a(i, j) * model.colscale()[j]);
            largest = std::max(largest, std::fabs(AI.value(p_)));
            smallest = std::min(smallest, std::fabs(AI.value(p_)));
        }
    }
    // The user's entries range from 0.002 to 1000, a ratio of 500000. The test asks only that
    // scaling narrows this, not for a certain ratio. The identity columns are not part of the
    // loop.
    EXPECT_LT(largest / smallest, 1000.0 / 0.002);
    for (int j = 0; j < 4; j++) {
        EXPECT_EQ(model.scaled_obj()[j],
                  (j == 1 ? -1.0 : 1.0) * p.obj[static_cast<std::size_t>(j)] * model.colscale()[j]);
        EXPECT_EQ(model.c()[j], model.scaled_obj()[j]);
    }
    // Bounds are divided by the column factor while costs and entries are multiplied by it,
    // because x = colscale * x_scaled. This keeps both cost * x and a * x unchanged.
    EXPECT_EQ(model.scaled_ubuser()[3], 2000.0 / model.colscale()[3]);
    for (int i = 0; i < 3; i++) EXPECT_EQ(model.b()[i], p.rhs[static_cast<std::size_t>(i)] * model.rowscale()[i]);
}

TEST(ipt_model_load, dual_form_of_three_rows_four_columns_two_boxed) {
    const Program p = testing::MixedProgram();  // boxed: columns 0 and 3
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(1, 0)), 0);
    EXPECT_TRUE(model.dualized());
    EXPECT_EQ(model.rows(), 4);
    // One column per user row plus one per boxed column: 3 + 2. Together with the 4 identity
    // columns AI has 9, laid out as rows 0..2, boxed 3..4, identity 5..8.
    EXPECT_EQ(model.cols(), 5);
    ASSERT_EQ(model.AI().cols(), 9);
    // Column i < m holds row i of the user matrix (flipped column negated).
    EXPECT_EQ(model.AI().end(0) - model.AI().begin(0), 3);
    EXPECT_EQ(model.AI().index(model.AI().begin(3)), 0);  // boxed column 0: entry -1 in row 0
    EXPECT_EQ(model.AI().value(model.AI().begin(3)), -1.0);
    EXPECT_EQ(model.AI().index(model.AI().begin(4)), 3);
    // Costs and bounds.
    EXPECT_EQ(model.c()[0], -1.0);
    EXPECT_EQ(model.lb()[0], 0.0);    // '>' row
    EXPECT_EQ(model.ub()[1], 0.0);    // '<' row
    EXPECT_EQ(model.lb()[2], -kInf);  // '=' row
    EXPECT_EQ(model.ub()[2], kInf);
    EXPECT_EQ(model.c()[3], 4.0);     // upper bound of boxed column 0
    EXPECT_EQ(model.c()[4], 2000.0);  // upper bound of boxed column 3
    // Identity column nc + j, with nc = 5, costs minus the lower bound of user column j. Here that
    // is minus zero, which compares equal to 0.0.
    EXPECT_EQ(model.c()[5 + 0], -0.0);
    EXPECT_EQ(model.c()[5 + 1], 5.0);  // flipped: lower bound -5
    EXPECT_EQ(model.c()[5 + 2], 0.0);  // free column: its identity column is fixed at 0
    EXPECT_EQ(model.ub()[5 + 2], 0.0);
    // A finite lower bound lets the identity column take any value from 0 upwards. For the free
    // column above it has to stay at 0.
    EXPECT_EQ(model.ub()[5 + 3], kInf);
    // The right-hand side of the dual is the user's objective, after the flip: 2 becomes -2 for
    // column 1.
    EXPECT_EQ(model.b()[1], -2.0);
}

struct DenseCase {
    std::string name;
    std::vector<int> counts;
    int dense;
    // Smallest entry count that makes a column dense. When none is dense, m + 1 = 61 is expected,
    // a count no column can reach with 60 rows.
    int min_nz;
};

class ipt_model_dense_columns : public ::testing::TestWithParam<DenseCase> {};

TEST_P(ipt_model_dense_columns, found_by_the_jump_in_sorted_counts) {
    const DenseCase& c = GetParam();
    const int m = 60;
    const int n = static_cast<int>(c.counts.size());
    Program p;
    p.m = m;
    p.n = n;
    for (int count : c.counts) {
        for (int i = 0; i < count; i++) {
            // A column of count k fills rows 0 to k - 1, so a count must not exceed m. Counts {50,
            // 2, 1, 3} give the starts 0, 50, 52, 53, 56.
            p.Ai.push_back(i);
            p.Ax.push_back(1.0);
        }
        p.Ap.push_back(static_cast<int>(p.Ai.size()));
    }
    p.rhs.assign(static_cast<std::size_t>(m), 1.0);
    p.type.assign(static_cast<std::size_t>(m), '<');
    p.obj.assign(static_cast<std::size_t>(n), 1.0);
    p.lb.assign(static_cast<std::size_t>(n), 0.0);
    p.ub.assign(static_cast<std::size_t>(n), kInf);
    Model model;
    ASSERT_EQ(p.Load(model, ControlWith(0)), 0);
    EXPECT_EQ(model.num_dense_cols(), c.dense);
    EXPECT_EQ(model.dense_min_nz(), c.min_nz);
}

// The order of the columns does not matter: {1, 45, 1, 50} sorts to 1, 1, 45, 50, the jump is at
// 45, and both columns from there on are dense. In {1, 2, 3, 40} the step from 3 to 40 yields
// none, and a single column has no smaller count to jump from.
INSTANTIATE_TEST_SUITE_P(cases, ipt_model_dense_columns,
                         ::testing::Values(DenseCase{"one_dense", {50, 2, 1, 3}, 1, 50},
                                           DenseCase{"forty_is_not_dense", {1, 2, 3, 40}, 0, 61},
                                           DenseCase{"single_column", {60}, 0, 61},
                                           DenseCase{"two_dense", {1, 45, 1, 50}, 2, 45}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_model_log, load_lines_and_unscaled_factor_range) {
    // Declared first so that it is destroyed last: the parameters below keep a pointer to its
    // options.
    linh::testing::linh_log_root root;
    Control control = ControlWith(-1);
    // Starts from the parameters already set, so that the dualize and scale values of ControlWith
    // survive when the changed set is handed back.
    Parameters params = control.parameters();
    params.linh_logging = true;
    params.log_options = &root.options;
    control.parameters(params);
    const Program p = Small();
    Model model;
    ASSERT_EQ(p.Load(model, control), 0);
    std::vector<std::string> lines;
    for (const auto& entry : root.log().entries()) lines.push_back(entry.text);
    // The ranges are over magnitudes of finite nonzero values: objective {1, -1} gives [1, 1], and
    // of the bounds 0, 0, inf and 10 only the 10 counts.
    const std::vector<std::string> expected = {
        "Input number of variables        : 2",
        "      Number of free variables   : 0",
        "      Number of constraints      : 2",
        "      Number of equa constraints : 1",
        "      Number of matrix entries   : 3",
        "Matrix range: [1.000000, 3.000000] ",
        "RHS range: [1.000000, 2.000000] ",
        "Objective range: [1.000000, 1.000000] ",
        "Bounds range: [10.000000, 10.000000] ",
        "Preprocessing - Dualized model: no;   Number of dense columns: 0",
        "Range of scaling factors: [1.000000, 1.000000]",
        "Scaled cost norm: 1.000000; Scaled bounds norm: 10.000000",
    };
    // Comparing the whole list also fixes the order of the lines and fails on an additional one.
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace linh::ipt
