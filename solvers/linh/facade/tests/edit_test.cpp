// linh_solver's model edits and what they keep: warm starts after edits, deletion with the basis kept
// consistent, solves with the basis matrix, rays, and the edge cases of the edit operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// max sum_j c_j x_j s.t. A x <= b, 0 <= x <= 10, with A of positive pseudo-random entries: feasible, bounded,
// and big enough that a cold solve takes many iterations.
HgLp packingLp(int num_col, int num_row) {
    // Filled row by row with draws from one sequence. The order of the draws is part of the
    // result: another loop order or an extra draw gives a different LP.
    std::vector<std::vector<double>> dense(static_cast<std::size_t>(num_row));
    // The seed is fixed, so the same dimensions give the same LP on each call. A test below relies
    // on this when it compares the solver's costs with those of a newly built packingLp(4, 3).
    unsigned seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the overflow here is well defined. The low
        // 16 bits are dropped and the rest reduced to one of 0.000, 0.001, ..., 0.999.
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 16) % 1000) / 1000.0;
    };
    for (auto& row : dense) {
        row.resize(static_cast<std::size_t>(num_col));
        // The first draw decides between zero and nonzero, about half each. A nonzero takes a
        // second draw and is a whole number from 1 to 9: 0.999 gives 1 + floor(8.991) = 9.
        for (double& value : row) value = next() < 0.5 ? 0.0 : 1.0 + std::floor(9 * next());
    }
    std::vector<double> cost(static_cast<std::size_t>(num_col));
    // Costs are whole numbers from 1 to 20. The added_column edit below counts on this range with
    // its cost of 25.
    for (double& value : cost) value = 1.0 + std::floor(20 * next());
    // x = 0 satisfies each row since the entries are nonnegative and the limit is 40, and the
    // upper bounds of 10 keep the maximum finite.
    HgLp lp = denseLp(cost, std::vector<double>(cost.size(), 0.0), std::vector<double>(cost.size(), 10.0),
                      std::vector<double>(static_cast<std::size_t>(num_row), -kInf),
                      std::vector<double>(static_cast<std::size_t>(num_row), 40.0), dense);
    lp.sense_ = ObjSense::kMaximize;
    return lp;
}

// GoogleTest builds a new fixture object for each test, so solver and log start fresh every time
// and no test sees the edits of another.
class linh_facade_edit : public ::testing::Test {
protected:
    void SetUp() override { solver.setOptionValue("output_flag", true); }
    // Solves and returns the objective; the model status must be optimal.
    double solveOptimal(linh_solver& instance) {
        // These are EXPECT checks because the fatal ASSERT macros need a function that returns
        // void. After a failure the objective is still returned and the caller goes on.
        EXPECT_NE(instance.run(), HgStatus::kError);
        EXPECT_EQ(instance.getModelStatus(), HgModelStatus::kOptimal);
        return instance.getInfo().objective_function_value;
    }
    // Read as the count of the latest run, not as a sum over runs: the warm test compares it with
    // a cold solve, and the iterate test expects 0 after earlier runs that did iterate.
    int iterations(const linh_solver& instance) const { return instance.getInfo().simplex_iteration_count; }
    std::vector<std::string> lines(const std::string& part) { return root.log().lines_with(part); }

    // Declared before the solver, so it is constructed first and destroyed last, and anything the
    // solver logs in its lifetime finds it there.
    testing::linh_log_root root;
    linh_solver solver;
};

// The edit receives the solver after an optimal solve and may read its solution to choose a change
// that cuts the optimum off.
struct WarmCase {
    const char* name;
    std::function<void(linh_solver&)> edit;
};

class linh_facade_warm : public linh_facade_edit, public ::testing::WithParamInterface<WarmCase> {};

// Solves, edits, and solves again from the kept basis. A second solver then gets the edited LP
// from scratch. Equal objectives show that the warm start is correct, and the lower iteration
// count shows that it was used.
TEST_P(linh_facade_warm, the_warm_solve_reaches_the_cold_optimum_in_fewer_iterations) {
    ASSERT_EQ(solver.passModel(packingLp(40, 25)), HgStatus::kOk);
    const double before = solveOptimal(solver);
    GetParam().edit(solver);
    // Any of these edits must withdraw the old status, so a caller can't take the earlier optimum
    // for that of the edited model.
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    const double warm = solveOptimal(solver);
    const int warm_iterations = iterations(solver);

    linh_solver cold_solver;
    // getLp gives the solver's own model, so a copy is made for passModel to take over.
    HgLp edited = solver.getLp();
    ASSERT_EQ(cold_solver.passModel(std::move(edited)), HgStatus::kOk);
    const double cold = solveOptimal(cold_solver);
    EXPECT_NEAR(warm, cold, 1e-7 * std::max(1.0, std::fabs(cold)));
    // Guards the case itself: an edit that left the optimum alone would let the warm solve finish
    // at once and make the comparison empty.
    EXPECT_GT(std::fabs(cold - before), 1e-6) << "the edit moves the optimum";
    EXPECT_LT(warm_iterations, iterations(cold_solver));
    EXPECT_GT(warm_iterations, 0) << "the edit moves the optimum";
}

// Each edit moves the optimum: the warm solve has work to do.
INSTANTIATE_TEST_SUITE_P(
    linh_facade_edit, linh_facade_warm,
    ::testing::Values(WarmCase{"cost", [](linh_solver& s) { ASSERT_EQ(s.changeColCost(3, 30.0), HgStatus::kOk); }},
                      WarmCase{"column_bounds",
                               [](linh_solver& s) {
                                   // The two largest values are capped at half of them.
                                   const std::vector<double>& x = s.getSolution().col_value;
                                   // Starts as 0, 1, 2, ... and is sorted by descending value, so
                                   // order[0] is the column with the largest value and order[1]
                                   // the next.
                                   std::vector<int> order(x.size());
                                   for (std::size_t j = 0; j < x.size(); j++) order[j] = static_cast<int>(j);
                                   std::sort(order.begin(), order.end(), [&x](int a, int b) {
                                       return x[static_cast<std::size_t>(a)] > x[static_cast<std::size_t>(b)];
                                   });
                                   // The second largest comes first, so the set need not be
                                   // ascending. Position k of the bounds belongs to position k of
                                   // the set, and the solver has to keep these pairs together.
                                   const int set[] = {order[1], order[0]};
                                   const double lower[] = {0, 0};
                                   // x refers to the solver's own solution, which the edit may
                                   // drop. The halves are therefore computed into a local array
                                   // before the call.
                                   const double upper[] = {x[static_cast<std::size_t>(order[1])] / 2,
                                                           x[static_cast<std::size_t>(order[0])] / 2};
                                   // upper[1] is half of the largest value. If it were zero,
                                   // nothing would be capped and the edit would not move the
                                   // optimum.
                                   ASSERT_GT(upper[1], 0);
                                   ASSERT_EQ(s.changeColsBounds(2, set, lower, upper), HgStatus::kOk);
                               }},
                      WarmCase{"row_bounds",
                               [](linh_solver& s) { ASSERT_EQ(s.changeRowBounds(0, -kInf, 20.0), HgStatus::kOk); }},
                      WarmCase{"added_row",
                               [](linh_solver& s) {
                                   // A cut through the optimum: the sum of the values at most 90% of its value.
                                   const std::vector<double>& x = s.getSolution().col_value;
                                   // With a positive sum, a limit of 0.9 times the sum makes the
                                   // old optimum violate the new row by a tenth of its value, so
                                   // the old point can't survive.
                                   double sum = 0;
                                   for (double value : x) sum += value;
                                   // The 40 is the number of columns in the LP that the warm test
                                   // passes; both have to change together.
                                   std::vector<int> index(40);
                                   for (int j = 0; j < 40; j++) index[static_cast<std::size_t>(j)] = j;
                                   const std::vector<double> value(40, 1.0);
                                   ASSERT_EQ(s.addRow(-kInf, 0.9 * sum, 40, index.data(), value.data()), HgStatus::kOk);
                               }},
                      WarmCase{"added_column",
                               [](linh_solver& s) {
                                   // Cost 25 exceeds the largest cost of 20 in the packing LP, and
                                   // the column uses just three rows with the smallest nonzero
                                   // weight 1, so it is attractive enough to enter.
                                   const int index[] = {0, 1, 2};
                                   const double value[] = {1.0, 1.0, 1.0};
                                   ASSERT_EQ(s.addCol(25.0, 0.0, 10.0, 3, index, value), HgStatus::kOk);
                               }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---- deletion ----

enum class Form { kInterval, kSet, kMask };

// Chooses what to delete, how the selection is given, and whether the basis is still valid
// afterwards.
struct DeleteCase {
    const char* name;
    bool columns;
    bool basic;  // delete a basic entry, else a nonbasic one
    Form form;
    // A valid basis has as many basic variables as rows, here 25. Deleting a basic row leaves 24
    // for 24 and stays valid; deleting a basic column leaves 24 for 25 and does not.
    bool basis_stays_valid;
};

class linh_facade_delete : public linh_facade_edit, public ::testing::WithParamInterface<DeleteCase> {};

// Picks its victim from the optimal basis, deletes it in one of three forms, and checks the
// leftovers: renumbered mask, status vectors, validity, withdrawn solution. The solve at the end
// must cope with whatever basis is left.
TEST_P(linh_facade_delete, keeps_the_basis_consistent_and_the_next_solve_reaches_the_optimum) {
    const DeleteCase& c = GetParam();
    ASSERT_EQ(solver.passModel(packingLp(40, 25)), HgStatus::kOk);
    solveOptimal(solver);
    const HgBasis& basis = solver.getBasis();
    const std::vector<HgBasisStatus>& statuses = c.columns ? basis.col_status : basis.row_status;
    // Finds the first entry whose being basic agrees with the case, so the same search serves
    // basic and nonbasic victims.
    const auto found = std::find_if(statuses.begin(), statuses.end(), [&c](HgBasisStatus status) {
        return (status == HgBasisStatus::kBasic) == c.basic;
    });
    ASSERT_NE(found, statuses.end());
    // Position and length are copied out now, because statuses refers to the solver's own vector,
    // which the deletion shortens.
    const int victim = static_cast<int>(found - statuses.begin());
    const int dimension = static_cast<int>(statuses.size());

    // The mask has one entry per column or row, 1 for delete. It is built for each form but passed
    // for kMask alone.
    std::vector<int> mask(static_cast<std::size_t>(dimension), 0);
    mask[static_cast<std::size_t>(victim)] = 1;
    HgStatus status = HgStatus::kError;
    // The interval has both ends included, so a single entry is given as (victim, victim). The set
    // form takes a length and a pointer, for which the address of the one index will do.
    switch (c.form) {
        case Form::kInterval:
            status = c.columns ? solver.deleteCols(victim, victim) : solver.deleteRows(victim, victim);
            break;
        case Form::kSet: status = c.columns ? solver.deleteCols(1, &victim) : solver.deleteRows(1, &victim); break;
        case Form::kMask: status = c.columns ? solver.deleteCols(mask.data()) : solver.deleteRows(mask.data()); break;
    }
    ASSERT_EQ(status, HgStatus::kOk);
    if (c.form == Form::kMask) {
        for (int ix = 0; ix < dimension; ix++) {
            // The mask comes back as a map from old to new positions. With victim 3, entry 2 stays
            // 2, entry 3 becomes -1 and entry 5 becomes 4.
            const int expected = ix < victim ? ix : ix == victim ? -1 : ix - 1;
            EXPECT_EQ(mask[static_cast<std::size_t>(ix)], expected) << ix;
        }
    }
    const HgBasis& kept = solver.getBasis();
    // The basis remains useful as a starting point even where its count of basic variables no
    // longer fits.
    EXPECT_TRUE(kept.useful);
    EXPECT_EQ(kept.valid, c.basis_stays_valid);
    EXPECT_EQ(static_cast<int>((c.columns ? kept.col_status : kept.row_status).size()), dimension - 1);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    // The old values belong to a model of another size, so the solution must not be offered any
    // more.
    EXPECT_FALSE(solver.getSolution().value_valid);

    // Where the basis is no longer valid, this solve has to repair it first. The fresh solver on
    // the same reduced LP tells whether the result is right.
    const double after = solveOptimal(solver);
    linh_solver cold_solver;
    HgLp reduced = solver.getLp();
    ASSERT_EQ(cold_solver.passModel(std::move(reduced)), HgStatus::kOk);
    EXPECT_NEAR(after, solveOptimal(cold_solver), 1e-7 * std::max(1.0, std::fabs(after)));
}

// Deleting a basic column leaves too few basic variables, deleting a nonbasic row too many.
INSTANTIATE_TEST_SUITE_P(linh_facade_edit, linh_facade_delete,
                         ::testing::Values(DeleteCase{"basic_column_by_interval", true, true, Form::kInterval, false},
                                           DeleteCase{"nonbasic_column_by_set", true, false, Form::kSet, true},
                                           DeleteCase{"basic_column_by_mask", true, true, Form::kMask, false},
                                           DeleteCase{"basic_row_by_set", false, true, Form::kSet, true},
                                           DeleteCase{"nonbasic_row_by_interval", false, false, Form::kInterval, false},
                                           DeleteCase{"nonbasic_row_by_mask", false, false, Form::kMask, false}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(linh_facade_edit, deletion_by_mask_renumbers_and_empty_selections_change_nothing) {
    ASSERT_EQ(solver.passModel(packingLp(4, 5)), HgStatus::kOk);
    // Rows 1 and 3 go, so rows 0, 2 and 4 become 0, 1 and 2, and the deleted positions read -1.
    int mask[] = {0, 1, 0, 1, 0};
    ASSERT_EQ(solver.deleteRows(mask), HgStatus::kOk);
    EXPECT_EQ(std::vector<int>(mask, mask + 5), (std::vector<int>{0, -1, 1, -1, 2}));
    EXPECT_EQ(solver.getLp().num_row_, 3);
    EXPECT_EQ(solver.getLp().row_upper_.size(), 3u);

    // A mask that selects nothing is still rewritten as a map, here the identity.
    int none[] = {0, 0, 0, 0};
    ASSERT_EQ(solver.deleteCols(none), HgStatus::kOk);
    EXPECT_EQ(std::vector<int>(none, none + 4), (std::vector<int>{0, 1, 2, 3}));
    // A null set is fine when its size is 0; with size 2 it is refused, as the delete_null_set
    // case shows.
    EXPECT_EQ(solver.deleteCols(0, nullptr), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().num_col_, 4);
}

// A call with a bad selection, together with the full text of the one problem it must log.
struct SelectionFailureCase {
    const char* name;
    std::function<HgStatus(linh_solver&)> call;
    std::string message;
};

class linh_facade_selection_failure : public linh_facade_edit,
                                      public ::testing::WithParamInterface<SelectionFailureCase> {};

TEST_P(linh_facade_selection_failure, is_refused_with_its_message_and_changes_nothing) {
    const SelectionFailureCase& c = GetParam();
    ASSERT_EQ(solver.passModel(packingLp(7, 3)), HgStatus::kOk);
    // A copy, taken for a full comparison after the refused call.
    const HgLp before = solver.getLp();
    // Clears what passModel logged, so the list compared below holds the problems of the call
    // alone.
    root.log().reset();
    EXPECT_EQ(c.call(solver), HgStatus::kError);
    // The whole list is compared, so a second message would fail the test as surely as a wrong
    // one.
    EXPECT_EQ(root.log().problems(), std::vector<std::string>{c.message});
    EXPECT_EQ(solver.getLp(), before);
}

// One value per column of the seven-column LP. Some cases pass it as bounds as well, where the
// numbers don't matter because the call is refused.
const double kCosts[] = {1, 2, 3, 4, 5, 6, 7};

INSTANTIATE_TEST_SUITE_P(
    linh_facade_edit, linh_facade_selection_failure,
    ::testing::Values(
        SelectionFailureCase{"change_set_with_duplicates",
                             [](linh_solver& s) {
                                 const int set[] = {2, 2};
                                 return s.changeColsCost(2, set, kCosts);
                             },
                             "Set supplied to linh_solver::changeColsCost contains duplicate entries"},
        SelectionFailureCase{"change_interval_past_the_end",
                             [](linh_solver& s) { return s.changeColsCost(0, 7, kCosts); },
                             "Interval [0, 7] supplied to linh_solver::changeColsCost is out of range [0, 7)"},
        SelectionFailureCase{"change_set_entry_out_of_range",
                             [](linh_solver& s) {
                                 // The message names entry 1 although 9 is given first: a change
                                 // works on a sorted copy of the set, {1, 9}, where 9 sits in
                                 // position 1.
                                 const int set[] = {9, 1};
                                 return s.changeColsBounds(2, set, kCosts, kCosts);
                             },
                             "Set supplied to linh_solver::changeColsBounds has entry 1 of 9 out of range [0, 7)"},
        SelectionFailureCase{"change_negative_set_size",
                             [](linh_solver& s) {
                                 const int set[] = {0};
                                 return s.changeRowsBounds(-2, set, kCosts, kCosts);
                             },
                             "Set supplied to linh_solver::changeRowsBounds has illegal size of -2"},
        SelectionFailureCase{"change_null_data",
                             [](linh_solver& s) { return s.changeColsBounds(0, 1, kCosts, nullptr); },
                             "User-supplied column upper bounds are NULL"},
        SelectionFailureCase{"query_set_out_of_order",
                             [](linh_solver& s) {
                                 // A query insists on ascending order, whereas a change sorts the
                                 // set itself; an output in the caller's order is thus not on
                                 // offer.
                                 const int set[] = {2, 1};
                                 int num_col = 0;
                                 int num_nz = 0;
                                 return s.getCols(2, set, num_col, nullptr, nullptr, nullptr, num_nz, nullptr, nullptr,
                                                  nullptr);
                             },
                             "Set supplied to linh_solver::getCols not ordered"},
        SelectionFailureCase{"delete_interval_past_the_end", [](linh_solver& s) { return s.deleteRows(1, 3); },
                             "Interval [1, 3] supplied to linh_solver::deleteRows is out of range [0, 3)"},
        SelectionFailureCase{"delete_null_set", [](linh_solver& s) { return s.deleteCols(2, nullptr); },
                             "Set supplied to linh_solver::deleteCols is NULL"},
        SelectionFailureCase{"coefficient_row_out_of_range", [](linh_solver& s) { return s.changeCoeff(3, 0, 1.0); },
                             "Row 3 supplied to linh_solver::changeCoeff is not in the range [0, 3]"},
        SelectionFailureCase{
            "added_column_with_null_costs",
            [](linh_solver& s) { return s.addCols(1, nullptr, kCosts, kCosts, 0, nullptr, nullptr, nullptr); },
            "User-supplied column costs are NULL"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// ---- solves with the basis matrix ----

using Dense = std::vector<std::vector<double>>;

// Solves a small LP and rebuilds its matrix A and basis matrix B densely from public queries. The
// tests then check each answer by multiplying back, without a factorisation of their own.
class linh_facade_basis_solve : public linh_facade_edit {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can take the optimal
    // basis, the factor and both dense matrices for granted.
    void SetUp() override {
        ASSERT_EQ(solver.passModel(packingLp(6, 4)), HgStatus::kOk);
        solveOptimal(solver);
        // Most queries in these tests need the factor of the basis, which the solve is expected to
        // leave behind.
        ASSERT_TRUE(solver.hasInvert());
        const HgLp& lp = solver.getLp();
        num_row = lp.num_row_;
        num_col = lp.num_col_;
        a = Dense(static_cast<std::size_t>(num_row), std::vector<double>(static_cast<std::size_t>(num_col), 0.0));
        // The matrix is read by columns: the entries of column j lie between start_[j] and
        // start_[j + 1], with the row of each in index_. Positions not listed stay at the zero set
        // above.
        for (int j = 0; j < num_col; j++)
            for (int el = lp.a_matrix_.start_[static_cast<std::size_t>(j)];
                 el < lp.a_matrix_.start_[static_cast<std::size_t>(j + 1)]; el++)
                a[static_cast<std::size_t>(lp.a_matrix_.index_[static_cast<std::size_t>(el)])]
                 [static_cast<std::size_t>(j)] = lp.a_matrix_.value_[static_cast<std::size_t>(el)];
        // B from the reported basic variables: column j of A, or the unit column of row i (reported -(1 + i)).
        std::vector<int> basic(static_cast<std::size_t>(num_row));
        // The order matters: entry k is the variable in position k of the basis and so gives
        // column k of B. With another order the products below would be permuted.
        ASSERT_EQ(solver.getBasicVariables(basic.data()), HgStatus::kOk);
        b = Dense(static_cast<std::size_t>(num_row), std::vector<double>(static_cast<std::size_t>(num_row), 0.0));
        for (int k = 0; k < num_row; k++) {
            const int variable = basic[static_cast<std::size_t>(k)];
            for (int i = 0; i < num_row; i++) {
                // A row variable is decoded by i == -1 - variable: the value -3 stands for row 2
                // and gives a column with a 1 in row 2.
                b[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] =
                    variable >= 0 ? a[static_cast<std::size_t>(i)][static_cast<std::size_t>(variable)]
                                  : (i == -1 - variable ? 1.0 : 0.0);
            }
            if (variable >= 0) num_basic_col++;
        }
    }
    // (B x)_i, or (B^T x)_i with transpose.
    std::vector<double> times(const std::vector<double>& x, bool transpose) const {
        // B is square, so num_row is the length of the result for both the matrix and its
        // transpose.
        std::vector<double> result(static_cast<std::size_t>(num_row), 0.0);
        for (std::size_t i = 0; i < result.size(); i++)
            for (std::size_t k = 0; k < result.size(); k++) result[i] += (transpose ? b[k][i] : b[i][k]) * x[k];
        return result;
    }
    // The size check leaves just this helper when it fails; the calling test carries on. The index
    // streamed at the end tells which entry was off.
    void expectNear(const std::vector<double>& actual, const std::vector<double>& expected) const {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); i++) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
    }

    int num_row = 0;
    int num_col = 0;
    // Counts the basis positions held by columns of A. The rest are row variables, whose columns
    // of B are unit vectors.
    int num_basic_col = 0;
    Dense a;
    Dense b;
};

// Guards the other tests of this fixture: a basis of row variables alone would make B a permuted
// identity, and mistakes in column order or transposition could pass unseen.
TEST_F(linh_facade_basis_solve, the_basis_mixes_columns_and_rows) {
    EXPECT_GT(num_basic_col, 0);
    EXPECT_LT(num_basic_col, num_row);
}

TEST_F(linh_facade_basis_solve, solves_with_b_and_its_transpose_match_the_dense_basis) {
    // Four entries to match the four rows of the fixture's LP, with a zero among them so that the
    // right-hand side isn't fully dense.
    const std::vector<double> rhs = {1.5, -2.0, 0.0, 4.0};
    for (const bool transpose : {false, true}) {
        // Prefilled with -7, so an entry the solver skipped because it is zero would show up as
        // wrong.
        std::vector<double> x(static_cast<std::size_t>(num_row), -7.0);
        std::vector<int> indices(static_cast<std::size_t>(num_row), -1);
        int num_nz = -1;
        const HgStatus status = transpose ? solver.getBasisTransposeSolve(rhs.data(), x.data(), &num_nz, indices.data())
                                          : solver.getBasisSolve(rhs.data(), x.data(), &num_nz, indices.data());
        ASSERT_EQ(status, HgStatus::kOk);
        // Multiplies the answer back and compares with the right-hand side, which checks the solve
        // without knowing the solution in advance.
        expectNear(times(x, transpose), rhs);
        // The listed positions are exactly the nonzeros.
        int nonzeros = 0;
        // Counts exact nonzeros. Together with the loop below this ties the reported number and
        // the listed positions to the dense vector.
        for (double value : x) nonzeros += value != 0;
        EXPECT_EQ(num_nz, nonzeros);
        for (int k = 0; k < num_nz; k++)
            EXPECT_NE(x[static_cast<std::size_t>(indices[static_cast<std::size_t>(k)])], 0);
    }
    // A zero right-hand side must give an empty list and must also overwrite the 3s that x starts
    // with.
    const std::vector<double> zero(static_cast<std::size_t>(num_row), 0.0);
    std::vector<double> x(static_cast<std::size_t>(num_row), 3.0);
    int num_nz = -1;
    std::vector<int> indices(static_cast<std::size_t>(num_row));
    ASSERT_EQ(solver.getBasisSolve(zero.data(), x.data(), &num_nz, indices.data()), HgStatus::kOk);
    EXPECT_EQ(num_nz, 0);
    expectNear(x, zero);
}

TEST_F(linh_facade_basis_solve, rows_and_columns_of_the_inverse_and_the_tableau) {
    for (int k = 0; k < num_row; k++) {
        std::vector<double> unit(static_cast<std::size_t>(num_row), 0.0);
        unit[static_cast<std::size_t>(k)] = 1.0;
        std::vector<double> inverse_row(static_cast<std::size_t>(num_row));
        ASSERT_EQ(solver.getBasisInverseRow(k, inverse_row.data()), HgStatus::kOk);
        // Row k of the inverse, r, satisfies r B = e_k. Written as a column this is B^T r = e_k,
        // hence the transposed product.
        expectNear(times(inverse_row, true), unit);
        std::vector<double> inverse_col(static_cast<std::size_t>(num_row));
        ASSERT_EQ(solver.getBasisInverseCol(k, inverse_col.data()), HgStatus::kOk);
        // Column k of the inverse satisfies B c = e_k, so here the plain product is the right one.
        expectNear(times(inverse_col, false), unit);

        // Row k of the tableau: (row k of B^-1) A, with tiny entries dropped from the list.
        std::vector<double> tableau_row(static_cast<std::size_t>(num_col));
        std::vector<int> indices(static_cast<std::size_t>(num_col));
        int num_nz = -1;
        ASSERT_EQ(solver.getReducedRow(k, tableau_row.data(), &num_nz, indices.data()), HgStatus::kOk);
        int nonzeros = 0;
        for (int j = 0; j < num_col; j++) {
            // The expected entry is the product of the inverse row just checked with column j of
            // the dense A, so this part leans on the check above.
            double expected = 0;
            for (int i = 0; i < num_row; i++)
                expected += inverse_row[static_cast<std::size_t>(i)] *
                            a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // A result of magnitude up to 1e-14 counts as zero, the same way the query drops it
            // from its list.
            EXPECT_NEAR(tableau_row[static_cast<std::size_t>(j)], std::fabs(expected) > 1e-14 ? expected : 0.0, 1e-9);
            nonzeros += tableau_row[static_cast<std::size_t>(j)] != 0;
        }
        EXPECT_EQ(num_nz, nonzeros);
    }
    for (int j = 0; j < num_col; j++) {
        std::vector<double> column(static_cast<std::size_t>(num_row));
        // The reduced column is B^-1 a_j, so multiplying it by B has to give back column j of A.
        ASSERT_EQ(solver.getReducedColumn(j, column.data()), HgStatus::kOk);
        std::vector<double> a_j(static_cast<std::size_t>(num_row));
        for (int i = 0; i < num_row; i++)
            a_j[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        expectNear(times(column, false), a_j);
    }
    double kappa = 0;
    ASSERT_EQ(solver.getKappa(kappa, true), HgStatus::kOk);
    // A condition number is a product of the norms of a matrix and its inverse and can't be less
    // than 1.
    EXPECT_GE(kappa, 1.0);
}

TEST_F(linh_facade_basis_solve, refusals_check_pointers_then_ranges_then_the_factor) {
    // Eight entries, more than any query here would write with 4 rows and 6 columns. The value 5
    // makes a write by a refused call visible.
    std::vector<double> out(8, 5.0);
    root.log().reset();
    // num_row is the first index past the end, so this and the two calls after it try the edges of
    // the ranges: 4 of 4 rows, -1, and 6 of 6 columns.
    EXPECT_EQ(solver.getBasisInverseRow(num_row, out.data()), HgStatus::kError);
    EXPECT_EQ(solver.getBasisInverseCol(-1, out.data()), HgStatus::kError);
    EXPECT_EQ(solver.getReducedColumn(num_col, out.data()), HgStatus::kError);
    EXPECT_EQ(solver.getBasisSolve(out.data(), nullptr), HgStatus::kError);
    EXPECT_EQ(solver.getBasicVariables(nullptr), HgStatus::kError);
    EXPECT_EQ(root.log().problems(),
              (std::vector<std::string>{"Row index 4 out of range [0, 3] in getBasisInverseRow",
                                        "Column index -1 out of range [0, 3] in getBasisInverseCol",
                                        "Column index 6 out of range [0, 5] in getReducedColumn",
                                        "getBasisSolve: solution_vector is NULL",
                                        "getBasicVariables: basic_variables is NULL"}));
    EXPECT_EQ(out, std::vector<double>(8, 5.0)) << "a refused query writes nothing";

    // Drops the factor while the basis itself stays. The solves refuse from here on, and
    // getBasicVariables factors again.
    solver.invalidateSpx();
    EXPECT_FALSE(solver.hasInvert());
    root.log().reset();
    // The pointers are valid this time, so the missing factor is the reason left for the refusal.
    EXPECT_EQ(solver.getBasisSolve(out.data(), out.data()), HgStatus::kError);
    double kappa = 0;
    EXPECT_EQ(solver.getKappa(kappa), HgStatus::kError);
    EXPECT_EQ(root.log().problems(), (std::vector<std::string>{"No invertible representation for getBasisSolve",
                                                               "No invertible representation for getKappa"}));
    // The basic variables are still available: the basis is factored again on demand.
    std::vector<int> basic(static_cast<std::size_t>(num_row));
    EXPECT_EQ(solver.getBasicVariables(basic.data()), HgStatus::kOk);
    // Asking for the basic variables brought the factor back as a side effect, so solves would be
    // possible again.
    EXPECT_TRUE(solver.hasInvert());
}

// ---- rays ----

// x + y <= 1 and x - y >= 2 with 0 <= x, y <= 10: infeasible.
HgLp infeasibleLp() { return denseLp({1, 1}, {0, 0}, {10, 10}, {-kInf, 2}, {1, kInf}, {{1, 1}, {1, -1}}); }

// min -x - y s.t. x - y <= 1, x, y >= 0: unbounded along (1, 1).
HgLp unboundedLp() { return denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf}, {1}, {{1, -1}}); }

// The range of sum_k w_k v_k over lower_k <= v_k <= upper_k.
void addRange(double weight, double lower, double upper, double& low, double& high) {
    // A zero weight must be left out: multiplied by an infinite bound it would give NaN and spoil
    // both sums.
    if (weight == 0) return;
    // A negative weight swaps the ends: -2 over [1, 3] adds -6 to the low end and -2 to the high
    // end.
    low += weight > 0 ? weight * lower : weight * upper;
    high += weight > 0 ? weight * upper : weight * lower;
}

// y proves infeasibility when y^T A x over the column box and y^T r over the row box cannot meet.
bool provesInfeasibility(const HgLp& lp, const std::vector<double>& y, const std::vector<double>& direction) {
    double column_low = 0;
    double column_high = 0;
    // For a feasible x with row activities r = A x, both sums are the same number, y^T A x = y^T
    // r. If their ranges are disjoint, no such x exists.
    for (std::size_t j = 0; j < direction.size(); j++)
        addRange(direction[j], lp.col_lower_[j], lp.col_upper_[j], column_low, column_high);
    double row_low = 0;
    double row_high = 0;
    for (std::size_t i = 0; i < y.size(); i++) addRange(y[i], lp.row_lower_[i], lp.row_upper_[i], row_low, row_high);
    // For the infeasible LP above, y = (-1, 1) gives the direction (0, -2). The columns then reach
    // [-20, 0], while the rows give at least -1 + 2 = 1. As 0 < 1 the ranges can't meet. The
    // margin of 1e-9 keeps rounding from passing as a proof.
    return column_high < row_low - 1e-9 || row_high < column_low - 1e-9;
}

// Asks for the ray twice, first directly and then through the unboundedness direction. The log
// shows that the first request solves a linear system and the second copies the result.
TEST_F(linh_facade_edit, a_dual_ray_proves_infeasibility_and_is_computed_once) {
    // The simplex method, not presolve, is to prove the infeasibility: it leaves the ray record.
    ASSERT_EQ(solver.setOptionValue("presolve", "false"), HgStatus::kOk);
    ASSERT_EQ(solver.passModel(infeasibleLp()), HgStatus::kOk);
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    bool has_ray = false;
    std::vector<double> y(2, 0.0);
    // The run logs as well; clearing it leaves the lines of the ray requests for the exact
    // comparison below.
    root.log().reset();
    ASSERT_EQ(solver.getDualRay(has_ray, y.data()), HgStatus::kOk);
    ASSERT_TRUE(has_ray);
    EXPECT_EQ(lines("dual ray"), std::vector<std::string>{"Solving linear system to compute dual ray"});
    bool has_direction = false;
    std::vector<double> direction(2, 0.0);
    ASSERT_EQ(solver.getDualUnboundednessDirection(has_direction, direction.data()), HgStatus::kOk);
    ASSERT_TRUE(has_direction);
    // The direction is A^T y. The columns of A are (1, 1) and (1, -1), which gives y0 + y1 and y0
    // - y1.
    EXPECT_NEAR(direction[0], y[0] + y[1], 1e-12);
    EXPECT_NEAR(direction[1], y[0] - y[1], 1e-12);
    EXPECT_TRUE(provesInfeasibility(solver.getLp(), y, direction)) << y[0] << ", " << y[1];
    EXPECT_EQ(lines("dual ray").back(), "Copying known dual ray");
}

// Without a run there is no record to take a ray from, so the query solves the LP itself with zero
// costs. Such a solve must leave no trace: costs, presolve option and files are checked
// afterwards.
TEST_F(linh_facade_edit, without_a_record_the_dual_ray_comes_from_a_zero_cost_solve_that_touches_no_file) {
    const std::filesystem::path basis_file =
        std::filesystem::temp_directory_path() / ("linh_ray_basis_" + std::to_string(::getpid()) + ".bas");
    // Removes a leftover of an earlier process with the same id, so a file found at the end was
    // written by this test.
    std::filesystem::remove(basis_file);
    ASSERT_EQ(solver.passModel(infeasibleLp()), HgStatus::kOk);
    // A run would read the first file and write the second; the ray's own solve does neither.
    ASSERT_EQ(solver.setOptionValue("read_basis_file", (basis_file.string() + ".missing")), HgStatus::kOk);
    ASSERT_EQ(solver.setOptionValue("write_basis_file", basis_file.string()), HgStatus::kOk);
    // A copy of the costs, because the query replaces those in the model for the time of its
    // solve.
    const std::vector<double> costs = solver.getLp().col_cost_;
    bool has_ray = false;
    std::vector<double> y(2, 0.0);
    EXPECT_EQ(solver.getDualRay(has_ray, y.data()), HgStatus::kOk);
    EXPECT_TRUE(root.log().contains("Solving LP to try to compute dual ray"));
    ASSERT_TRUE(has_ray);
    std::vector<double> direction = {y[0] + y[1], y[0] - y[1]};
    EXPECT_TRUE(provesInfeasibility(solver.getLp(), y, direction));
    EXPECT_EQ(solver.getLp().col_cost_, costs) << "the costs are put back";
    EXPECT_EQ(solver.getOptions().presolve, "auto");
    EXPECT_FALSE(std::filesystem::exists(basis_file));
    // The infeasibility found by the ray's own solve holds for the caller's model too, since
    // feasibility doesn't depend on costs. So this status may stay.
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
}

// The ray comes from the dual simplex method, so the inner solve must choose it even if the caller
// asked for the primal one, and must put the caller's choice back.
TEST_F(linh_facade_edit, the_zero_cost_solve_for_a_dual_ray_runs_the_dual_simplex_and_keeps_the_strategy) {
    for (const int strategy : {static_cast<int>(kSimplexStrategyChoose), static_cast<int>(kSimplexStrategyPrimal)}) {
        SCOPED_TRACE(strategy);
        // Passing the model again discards the ray and basis of the previous round, so each
        // strategy starts without a record.
        ASSERT_EQ(solver.passModel(infeasibleLp()), HgStatus::kOk);
        ASSERT_EQ(solver.setOptionValue("simplex_strategy", strategy), HgStatus::kOk);
        root.log().reset();
        bool has_ray = false;
        std::vector<double> y(2, 0.0);
        EXPECT_EQ(solver.getDualRay(has_ray, y.data()), HgStatus::kOk);
        ASSERT_TRUE(has_ray);
        EXPECT_TRUE(provesInfeasibility(solver.getLp(), y, {y[0] + y[1], y[0] - y[1]}));
        // The streamed text is evaluated only when the check fails, that is, when there is a line.
        // Taking the front of an empty list therefore doesn't happen.
        EXPECT_TRUE(lines("primal simplex").empty()) << lines("primal simplex").front();
        EXPECT_FALSE(lines("Using dual simplex").empty());
        EXPECT_EQ(solver.getOptions().simplex_strategy, strategy);
    }
}

TEST_F(linh_facade_edit, a_feasible_model_has_no_dual_ray_and_an_optimal_one_is_not_solved_again) {
    ASSERT_EQ(solver.passModel(packingLp(4, 3)), HgStatus::kOk);
    // Starts as true, so the query has to write false to pass.
    bool has_ray = true;
    std::vector<double> y(3, 0.0);
    EXPECT_EQ(solver.getDualRay(has_ray, y.data()), HgStatus::kOk);
    EXPECT_FALSE(has_ray);
    EXPECT_TRUE(root.log().contains("No dual ray found"));
    // The inner solve ran with zero costs, so its optimum is not that of the caller's model and
    // the status must not claim one.
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    // The generator is deterministic, so a newly built LP can stand for the original costs.
    EXPECT_EQ(solver.getLp().col_cost_, packingLp(4, 3).col_cost_);

    solveOptimal(solver);
    root.log().reset();
    EXPECT_EQ(solver.getDualRay(has_ray, y.data()), HgStatus::kOk);
    EXPECT_FALSE(has_ray);
    // An optimal status already rules out infeasibility. The single log line shows that the query
    // stopped there without solving.
    EXPECT_EQ(lines("ray"), std::vector<std::string>{"Model status is optimal, so no dual ray is available"});
    bool has_direction = true;
    // Unlike the ray query, which succeeds and reports that there is none, the direction query
    // treats a missing ray as an error.
    EXPECT_EQ(solver.getDualUnboundednessDirection(has_direction, y.data()), HgStatus::kError);
    EXPECT_FALSE(has_direction);
}

TEST_F(linh_facade_edit, a_primal_ray_of_an_unbounded_lp_is_a_direction_of_improvement) {
    ASSERT_EQ(solver.passModel(unboundedLp()), HgStatus::kOk);
    // Allows the run to end undecided between unbounded and infeasible. The ray query then has to
    // settle the matter itself and to restore this option, which the last line checks.
    ASSERT_EQ(solver.setOptionValue("allow_unbounded_or_infeasible", true), HgStatus::kOk);
    solver.run();
    // Either status is acceptable here; what counts is that a ray can be had from both.
    EXPECT_TRUE(solver.getModelStatus() == HgModelStatus::kUnbounded ||
                solver.getModelStatus() == HgModelStatus::kUnboundedOrInfeasible);
    bool has_ray = false;
    std::vector<double> ray(2, 0.0);
    ASSERT_EQ(solver.getPrimalRay(has_ray, ray.data()), HgStatus::kOk);
    ASSERT_TRUE(has_ray);
    const HgLp& lp = solver.getLp();
    // Any positive multiple of a ray would do, so its properties are checked rather than its
    // values. Along (1, 1) the cost changes by -2 per step.
    EXPECT_LT(lp.col_cost_[0] * ray[0] + lp.col_cost_[1] * ray[1], 0) << "the objective improves along the ray";
    // The columns have a lower bound of 0 and no upper bound, so a ray that may be followed
    // forever can't have a negative component. The small slack is for rounding.
    EXPECT_GE(ray[0], -1e-12);
    EXPECT_GE(ray[1], -1e-12);
    // The row x - y <= 1 stays satisfied for any step length if the ray doesn't increase x - y;
    // (1, 1) changes it by 0.
    EXPECT_LE(ray[0] - ray[1], 1e-9) << "the row stays within its upper bound";
    EXPECT_TRUE(solver.getOptions().allow_unbounded_or_infeasible) << "the option is put back";
}

TEST_F(linh_facade_edit, rays_of_a_model_without_rows_write_nothing) {
    // Empty row bounds and an empty matrix: an LP whose columns are limited by their boxes alone.
    HgLp lp = denseLp({1, 2}, {0, 0}, {1, 1}, {}, {}, {});
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    bool has_ray = false;
    // The 9s would be overwritten by any write of a ray, so they show that both queries return
    // without touching the array.
    std::vector<double> values(2, 9.0);
    EXPECT_EQ(solver.getDualRay(has_ray, values.data()), HgStatus::kOk);
    EXPECT_EQ(solver.getPrimalRay(has_ray, values.data()), HgStatus::kOk);
    EXPECT_FALSE(has_ray);
    EXPECT_EQ(values, std::vector<double>(2, 9.0));
}

// ---- edge cases of the edits ----

// min x0 + x1 + x2 s.t. x0 + x1 >= 1, x1 + x2 >= 1, x in [0, 4]: optimum x1 = 1, x0 and x2 nonbasic at 0.
HgLp coverLp() { return denseLp({1, 1, 1}, {0, 0, 0}, {4, 4, 4}, {1, 1}, {kInf, kInf}, {{1, 1, 0}, {0, 1, 1}}); }

TEST_F(linh_facade_edit, new_columns_join_a_useful_basis_at_the_bound_of_smaller_magnitude) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    solveOptimal(solver);
    // The five pairs cover the choice: [-2, 2] is a tie and takes the upper bound, [-1, 4] the
    // lower, [-3, 2] the upper, the fixed [5, 5] the lower, and the free column is nonbasic at
    // zero.
    const double lower[] = {-2, -1, -3, 5, -kInf};
    const double upper[] = {2, 4, 2, 5, kInf};
    ASSERT_EQ(solver.addVars(5, lower, upper), HgStatus::kOk);
    const HgBasis& basis = solver.getBasis();
    ASSERT_TRUE(basis.useful);
    ASSERT_EQ(basis.col_status.size(), 8u);
    // The first three statuses belong to the original columns; the five after them are the added
    // ones.
    const std::vector<HgBasisStatus> added(basis.col_status.begin() + 3, basis.col_status.end());
    EXPECT_EQ(added, (std::vector<HgBasisStatus>{HgBasisStatus::kUpper, HgBasisStatus::kLower, HgBasisStatus::kUpper,
                                                 HgBasisStatus::kLower, HgBasisStatus::kZero}));
    const double row_lower[] = {-kInf, 0};
    const double row_upper[] = {10, kInf};
    // Zero entries, so the matrix arrays may be null. The rows are empty and add bounds alone.
    ASSERT_EQ(solver.addRows(2, row_lower, row_upper, 0, nullptr, nullptr, nullptr), HgStatus::kOk);
    const std::vector<HgBasisStatus>& row_status = solver.getBasis().row_status;
    ASSERT_EQ(row_status.size(), 4u);
    // Each new row enters as basic, so the number of basic variables grows with the number of
    // rows, from 2 to 4, and the basis stays valid.
    EXPECT_EQ(row_status[2], HgBasisStatus::kBasic);
    EXPECT_EQ(row_status[3], HgBasisStatus::kBasic);
    EXPECT_TRUE(solver.getBasis().valid);
    // The grown model solves from the grown basis.
    solveOptimal(solver);
    // Adding no variables, or a negative number of them, counts as done, even with null bounds.
    // addCols is stricter and refuses -1, as the next test shows.
    EXPECT_EQ(solver.addVars(0, nullptr, nullptr), HgStatus::kOk);
    EXPECT_EQ(solver.addVars(-3, nullptr, nullptr), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().num_col_, 8);
}

TEST_F(linh_facade_edit, additions_that_cannot_be_made_change_nothing) {
    HgLp no_rows = denseLp({1}, {0}, {1}, {}, {}, {});
    ASSERT_EQ(solver.passModel(std::move(no_rows)), HgStatus::kOk);
    const int index[] = {0};
    const double value[] = {1};
    // The column brings an entry for row 0, but the model has no rows at all, so the addition must
    // fail as a whole.
    EXPECT_EQ(solver.addCol(1, 0, 1, 1, index, value), HgStatus::kError);
    EXPECT_EQ(solver.getLp().num_col_, 1);
    EXPECT_EQ(solver.addCols(-1, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr), HgStatus::kError);
    // An entry in a row the model does not have is refused by the matrix check.
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    // The cover LP has rows 0 and 1, so row 5 doesn't exist.
    const int bad_index[] = {5};
    EXPECT_EQ(solver.addCol(1, 0, 1, 1, bad_index, value), HgStatus::kError);
    EXPECT_EQ(solver.getLp().num_col_, 3);
    // The LP and its matrix each keep a column count. Both are checked, because a refusal half way
    // through could leave them apart.
    EXPECT_EQ(solver.getLp().a_matrix_.num_col_, 3);
}

TEST_F(linh_facade_edit, added_columns_get_zero_hessian_diagonals_and_scale_factors_of_their_own) {
    HgModel model;
    model.lp_ = coverLp();
    HgHessian& hessian = model.hessian_;
    // A diagonal Hessian with ones: one entry per column, so start_ simply counts up and index_
    // names the column itself.
    hessian.dim_ = 3;
    hessian.start_ = {0, 1, 2, 3};
    hessian.index_ = {0, 1, 2};
    hessian.value_ = {1, 1, 1};
    ASSERT_EQ(solver.passModel(std::move(model)), HgStatus::kOk);
    ASSERT_EQ(solver.getModel().hessian_.dim_, 3);
    const double lower[] = {0, 0};
    const double upper[] = {1, 1};
    ASSERT_EQ(solver.addVars(2, lower, upper), HgStatus::kOk);
    const HgHessian& grown = solver.getModel().hessian_;
    EXPECT_EQ(grown.dim_, 5);
    // Each new column brings an explicit diagonal entry of value 0, so the starts go on in steps
    // of one. The objective is unchanged, yet the diagonal remains complete.
    EXPECT_EQ(grown.start_, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(grown.index_[3], 3);
    EXPECT_EQ(grown.index_[4], 4);
    EXPECT_EQ(grown.value_[3], 0);
    EXPECT_EQ(grown.value_[4], 0);

    // A solved, badly scaled LP keeps its factors; a new column gets a power of two of its own.
    HgLp badly_scaled =
        denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4e4, 6e-4}, {{1e4, 2e4}, {3e-4, 1e-4}});
    ASSERT_EQ(solver.passModel(std::move(badly_scaled)), HgStatus::kOk);
    solveOptimal(solver);
    // The rest of the test needs factors to extend. The entries run from 1e-4 to 2e4, wide enough
    // that the solve is expected to have scaled the LP.
    ASSERT_TRUE(solver.getLp().scale_.has_scaling);
    const int index[] = {0, 1};
    // The new column spans eight orders of magnitude itself, so it needs a factor of its own and
    // can't simply take 1.
    const double value[] = {1e4, 1e-4};
    ASSERT_EQ(solver.addCol(-1, 0, 1, 2, index, value), HgStatus::kOk);
    const HgScale& scale = solver.getLp().scale_;
    ASSERT_EQ(scale.col.size(), 3u);
    EXPECT_EQ(scale.num_col, 3);
    int exponent = 0;
    // std::frexp splits a number into a mantissa in [0.5, 1) and a power of two. The mantissa is
    // exactly 0.5 just for powers of two: 8 = 0.5 * 2^4. Such factors scale without rounding the
    // mantissa.
    EXPECT_EQ(std::frexp(scale.col[2], &exponent), 0.5) << scale.col[2];
    solveOptimal(solver);
}

TEST_F(linh_facade_edit, an_infinite_cost_sets_the_flag_for_good) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    // A cost of 1e30 is large enough to be taken as infinite and is stored as kInf. The column has
    // no entries, so the cost is all it brings.
    ASSERT_EQ(solver.addCol(1e30, 0, 1, 0, nullptr, nullptr), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().col_cost_[3], kInf);
    EXPECT_TRUE(solver.getLp().has_infinite_cost_);
    ASSERT_EQ(solver.changeColCost(3, 2.0), HgStatus::kOk);
    EXPECT_TRUE(solver.getLp().has_infinite_cost_) << "a cost change never clears the flag";
}

TEST_F(linh_facade_edit, set_changes_sort_their_data_with_the_set) {
    ASSERT_EQ(solver.passModel(packingLp(5, 2)), HgStatus::kOk);
    const int set[] = {3, 1};
    const double lower[] = {0, 2};
    const double upper[] = {5, 2};
    // Set and bounds go in unsorted. Column 1 must get [2, 2] and column 3 must get [0, 5];
    // sorting the set without its data would exchange them.
    ASSERT_EQ(solver.changeColsBounds(2, set, lower, upper), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().col_lower_[1], 2);
    EXPECT_EQ(solver.getLp().col_upper_[1], 2);
    EXPECT_EQ(solver.getLp().col_lower_[3], 0);
    EXPECT_EQ(solver.getLp().col_upper_[3], 5);
    EXPECT_EQ(set[0], 3) << "the caller's set is not changed";

    const double costs[] = {9, 9};
    const std::vector<double> before = solver.getLp().col_cost_;
    // An interval whose end lies before its start selects nothing and is no error, unlike one that
    // runs past the last column.
    EXPECT_EQ(solver.changeColsCost(4, 3, costs), HgStatus::kOk) << "an empty interval";
    EXPECT_EQ(solver.getLp().col_cost_, before);
    const int mask[] = {1, 0, 0, 0, 1};
    // With a mask the data has one entry per column and is read at the column's own index. Column
    // 4 gets 8; a packed reading would have given it the 0 in position 1.
    const double mask_costs[] = {7, 0, 0, 0, 8};
    ASSERT_EQ(solver.changeColsCost(mask, mask_costs), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().col_cost_[0], 7);
    EXPECT_EQ(solver.getLp().col_cost_[4], 8);
    EXPECT_EQ(solver.getLp().col_cost_[1], before[1]);
}

// The first column whose status is (basic) or is not (nonbasic) basic.
int firstColumn(const linh_solver& solver, bool basic) {
    // Returns -1 when no column qualifies, so callers check the result before using it as an
    // index.
    const std::vector<HgBasisStatus>& statuses = solver.getBasis().col_status;
    for (std::size_t j = 0; j < statuses.size(); j++)
        if ((statuses[j] == HgBasisStatus::kBasic) == basic) return static_cast<int>(j);
    return -1;
}

// Walks one nonbasic column through a series of bounds and follows its status. A nonbasic column
// sits at a bound, so when that bound disappears the status must move on to one that exists, or to
// zero for a free column.
TEST_F(linh_facade_edit, a_bound_change_moves_a_nonbasic_column_to_a_bound_that_exists) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    solveOptimal(solver);
    const int col = firstColumn(solver, false);
    ASSERT_GE(col, 0);
    // A lambda, so the status is read anew after each change and not remembered from the first.
    const auto status = [this, col]() { return solver.getBasis().col_status[static_cast<std::size_t>(col)]; };
    ASSERT_EQ(status(), HgBasisStatus::kLower);
    // The lower bound goes away and 3 is the one bound left, so the column must move from lower to
    // upper.
    ASSERT_EQ(solver.changeColBounds(col, -kInf, 3), HgStatus::kOk);
    EXPECT_EQ(status(), HgBasisStatus::kUpper);
    ASSERT_EQ(solver.changeColBounds(col, -kInf, kInf), HgStatus::kOk);
    EXPECT_EQ(status(), HgBasisStatus::kZero);
    ASSERT_EQ(solver.changeColBounds(col, 2, 2), HgStatus::kOk);
    EXPECT_EQ(status(), HgBasisStatus::kZero) << "a fixed column keeps its status";
    EXPECT_TRUE(solver.getBasis().valid);
    solveOptimal(solver);
    // Whatever the status says, the solve has to put the column at its fixed value 2.
    EXPECT_NEAR(solver.getSolution().col_value[static_cast<std::size_t>(col)], 2, 1e-9);
}

TEST_F(linh_facade_edit, without_a_useful_basis_a_bound_change_keeps_a_solution_it_leaves_feasible) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    solveOptimal(solver);
    // Called without a basis, setBasis discards the current one but leaves the solution, the state
    // this test needs.
    ASSERT_EQ(solver.setBasis(), HgStatus::kOk);
    EXPECT_FALSE(solver.getBasis().useful);
    EXPECT_EQ(solver.getInfo().basis_validity, 0);
    // The optimal x1 = 1 lies in [0, 10] as it does in [0, 4]. The values stay usable, although
    // they need not be optimal any more, so the status is withdrawn.
    ASSERT_EQ(solver.changeColBounds(1, 0, 10), HgStatus::kOk);
    EXPECT_TRUE(solver.getSolution().value_valid) << "widening keeps x1 = 1 feasible";
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    // Solves again to have a valid solution for the second half, then drops the new basis too.
    solveOptimal(solver);
    ASSERT_EQ(solver.setBasis(), HgStatus::kOk);
    ASSERT_EQ(solver.changeColBounds(1, 0, 0.5), HgStatus::kOk);
    EXPECT_FALSE(solver.getSolution().value_valid) << "narrowing past x1 = 1 drops it";
}

TEST_F(linh_facade_edit, sense_offset_and_coefficient_changes) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    ASSERT_EQ(solver.changeObjectiveOffset(2), HgStatus::kOk);
    const double objective = solveOptimal(solver);
    // The LP's own optimum is 1, from x1 = 1, and the offset adds 2.
    EXPECT_NEAR(objective, 3, 1e-9);
    ASSERT_EQ(solver.changeObjectiveOffset(5), HgStatus::kOk);
    // Raising the offset by 3 moves the reported objective from 3 to 6 without a run, since the
    // optimal point doesn't depend on a constant.
    EXPECT_NEAR(solver.getInfo().objective_function_value, 6, 1e-9);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal) << "an offset change keeps the result";
    double offset = 0;
    solver.getObjectiveOffset(offset);
    EXPECT_EQ(offset, 5);

    ASSERT_EQ(solver.changeObjectiveSense(ObjSense::kMinimize), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal) << "the same sense changes nothing";
    ASSERT_EQ(solver.changeObjectiveSense(ObjSense::kMaximize), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    ObjSense sense = ObjSense::kMinimize;
    solver.getObjectiveSense(sense);
    EXPECT_EQ(sense, ObjSense::kMaximize);

    // Switching back doesn't restore the lost status, so the model is solved again before a basis
    // is needed below.
    ASSERT_EQ(solver.changeObjectiveSense(ObjSense::kMinimize), HgStatus::kOk);
    solveOptimal(solver);
    const int nonbasic = firstColumn(solver, false);
    const int basic = firstColumn(solver, true);
    ASSERT_GE(nonbasic, 0);
    ASSERT_GE(basic, 0);
    ASSERT_FALSE(solver.getBasis().alien);
    // The basis matrix contains just the basic columns, so a new coefficient in a nonbasic one
    // leaves it as it was.
    ASSERT_EQ(solver.changeCoeff(1, nonbasic, 3.0), HgStatus::kOk);
    EXPECT_FALSE(solver.getBasis().alien) << "a nonbasic column's change keeps the basis";
    // This entry is part of the basis matrix. The statuses are kept as a start, but the alien mark
    // says that they must be checked before use.
    ASSERT_EQ(solver.changeCoeff(0, basic, 2.0), HgStatus::kOk);
    EXPECT_TRUE(solver.getBasis().alien) << "a basic column's change alters the basis matrix";
    double value = 0;
    ASSERT_EQ(solver.getCoeff(0, basic, value), HgStatus::kOk);
    EXPECT_EQ(value, 2.0);
    root.log().reset();
    // The value is too small to store, so the existing coefficient is removed and not left at its
    // old value; the query below must read 0.
    ASSERT_EQ(solver.changeCoeff(0, 0, 1e-12), HgStatus::kOk);
    EXPECT_EQ(root.log().problems(),
              std::vector<std::string>{"|Value| of 1e-12 supplied to linh_solver::changeCoeff is in (0, 1e-09]: "
                                       "zeroes any existing coefficient, otherwise ignored"});
    ASSERT_EQ(solver.getCoeff(0, 0, value), HgStatus::kOk);
    EXPECT_EQ(value, 0.0);
    // After all these edits the solver's kept state and a fresh solver on the same LP must still
    // agree.
    const double expected = solveOptimal(solver);
    linh_solver cold_solver;
    HgLp edited = solver.getLp();
    ASSERT_EQ(cold_solver.passModel(std::move(edited)), HgStatus::kOk);
    EXPECT_NEAR(solveOptimal(cold_solver), expected, 1e-9);
}

TEST_F(linh_facade_edit, queries_read_the_model_back) {
    HgLp lp = coverLp();
    // The matrix is handed over by rows, so the queries below have to work from either
    // orientation.
    lp.a_matrix_.ensureRowwise();
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    int num = -1;
    int num_nz = -1;
    double costs[3] = {};
    int starts[3] = {};
    int indices[6] = {};
    double values[6] = {};
    // The interval [3, 2] is empty. Both counts must be written as 0, which is why they start at
    // -1.
    ASSERT_EQ(solver.getCols(3, 2, num, costs, nullptr, nullptr, num_nz, starts, indices, values), HgStatus::kOk);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(num_nz, 0);
    const int set[] = {0, 2};
    // Column 0 has its one entry in row 0 and column 2 its one in row 1, so two entries with the
    // row indices 0 and 1 come back. The null bound arrays mean that bounds aren't wanted.
    ASSERT_EQ(solver.getCols(2, set, num, costs, nullptr, nullptr, num_nz, starts, indices, values), HgStatus::kOk);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(num_nz, 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
    // Selects row 1, x1 + x2 >= 1. Its lower bound lands in position 0 of the output, because
    // results are packed.
    const int mask[] = {0, 1};
    double lower[2] = {};
    ASSERT_EQ(solver.getRows(mask, num, lower, nullptr, num_nz, starts, indices, values), HgStatus::kOk);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(num_nz, 2);
    EXPECT_EQ(lower[0], 1);
    double value = -1;
    ASSERT_EQ(solver.getCoeff(1, 2, value), HgStatus::kOk) << "the row-wise matrix is read as it is";
    EXPECT_EQ(value, 1);

    // Starts as integer, so the continuous answer for a model without column types has to be
    // written.
    HgVarType type = HgVarType::kInteger;
    ASSERT_EQ(solver.getColIntegrality(2, type), HgStatus::kOk);
    EXPECT_EQ(type, HgVarType::kContinuous);
    int index = -1;
    root.log().reset();
    // A name lookup in a model without names fails silently, whereas asking for the name of a row
    // by index reports the empty range.
    EXPECT_EQ(solver.getColByName("x", index), HgStatus::kError);
    EXPECT_TRUE(root.log().problems().empty()) << "no names: refused without a message";
    std::string name;
    EXPECT_EQ(solver.getRowName(0, name), HgStatus::kError);
    EXPECT_EQ(root.log().problems(),
              std::vector<std::string>{"Index 0 for row name is outside the range [0, num_row_name = 0)"});
    EXPECT_EQ(solver.non_zero_cost_count(), 3);
}

TEST_F(linh_facade_edit, names_are_found_again_after_a_deletion) {
    HgLp lp = coverLp();
    lp.col_names_ = {"a", "b", "c"};
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    int index = -1;
    // The first lookup matters: if the solver remembers names and positions from it, the deletion
    // below has to bring them up to date.
    ASSERT_EQ(solver.getColByName("c", index), HgStatus::kOk);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(solver.deleteCols(0, 0), HgStatus::kOk);
    ASSERT_EQ(solver.getColByName("c", index), HgStatus::kOk);
    // Deleting column 0 moves "c" from 2 to 1. A stale position would still say 2.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(solver.getColByName("a", index), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("linh_solver::getColByName: Column name a is not found"));
}

TEST_F(linh_facade_edit, scaling_a_column_or_row_rescales_the_model_and_flips_the_basis_side) {
    HgLp lp = denseLp({1, 1, 3}, {0, 0, 1}, {4, 4, 4}, {1, -kInf}, {kInf, 8}, {{1, 1, 1}, {1, 0, 2}});
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    const double before = solveOptimal(solver);
    ASSERT_EQ(solver.getBasis().col_status[2], HgBasisStatus::kLower);
    // Replaces x2 by x2' = x2 / -2, so the bounds [1, 4] become [-0.5, -2], swapped to [-2, -0.5],
    // and the cost 3 becomes -6.
    ASSERT_EQ(solver.scaleCol(2, -2.0), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().col_lower_[2], -2);
    EXPECT_EQ(solver.getLp().col_upper_[2], -0.5);
    EXPECT_EQ(solver.getLp().col_cost_[2], -6);
    // The column stays at the same point, x2 = 1. In the new units that is -0.5, now the upper
    // bound, so the status has to flip with it.
    EXPECT_EQ(solver.getBasis().col_status[2], HgBasisStatus::kUpper);
    // A positive factor multiplies row and bounds alike, 8 * 4 = 32, and needs no swap.
    ASSERT_EQ(solver.scaleRow(1, 4.0), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().row_upper_[1], 32);
    EXPECT_NEAR(solveOptimal(solver), before, 1e-9) << "a rescaled model has the same optimum";
    root.log().reset();
    // A factor of 0 would erase the row, and column 3 doesn't exist in a model of three. Both are
    // refused without a message.
    EXPECT_EQ(solver.scaleRow(1, 0.0), HgStatus::kError);
    EXPECT_EQ(solver.scaleCol(3, 2.0), HgStatus::kError);
    EXPECT_TRUE(root.log().problems().empty());
}

// ---- solutions, bases, iterates and callbacks ----

TEST_F(linh_facade_edit, dense_and_partial_solutions) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    solveOptimal(solver);
    HgSolution primal_only;
    primal_only.col_value = {1, 2, 0};
    ASSERT_EQ(solver.setSolution(primal_only), HgStatus::kOk);
    EXPECT_TRUE(solver.getSolution().value_valid);
    EXPECT_FALSE(solver.getSolution().dual_valid);
    // The row values aren't supplied but computed from the columns: 1 + 2 = 3 and 2 + 0 = 2.
    EXPECT_EQ(solver.getSolution().row_value, (std::vector<double>{3, 2}));
    // The point needn't belong to the old basis, so the basis is no longer valid.
    EXPECT_FALSE(solver.getBasis().valid);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);

    HgSolution too_short;
    too_short.col_value = {1};
    root.log().reset();
    EXPECT_EQ(solver.setSolution(too_short), HgStatus::kError);
    EXPECT_EQ(root.log().problems(),
              std::vector<std::string>{"setSolution: User solution is rejected due to mismatch between size of "
                                       "col_value and row_dual vectors (1, 0) and number of columns and rows in the "
                                       "model (3, 2)"});
    EXPECT_EQ(solver.getSolution().col_value, primal_only.col_value) << "the old solution stays";

    HgSolution longer;
    longer.col_value = {0, 1, 0, 99};
    EXPECT_EQ(solver.setSolution(longer), HgStatus::kOk) << "a longer vector is cut to the model";
    EXPECT_EQ(solver.getSolution().col_value.size(), 3u);

    root.log().reset();
    const int index[] = {0, 2, 0};
    // Column 0 is given twice, first 1 and then 2, and the later value wins. Column 1 isn't given
    // at all and reads kInf, the mark of an undefined value.
    const double value[] = {1, 3, 2};
    EXPECT_EQ(solver.setSolution(3, index, value), HgStatus::kWarning);
    EXPECT_EQ(root.log().problems(),
              std::vector<std::string>{"setSolution: User set of indices has 1 duplicate: last value used"});
    EXPECT_EQ(solver.getSolution().col_value, (std::vector<double>{2, kInf, 3}));

    const int one[] = {1};
    // The upper bound of column 1 is 4. An excess of 1e-6 is refused and one of 1e-8 accepted, so
    // the feasibility tolerance lies between the two.
    const double outside[] = {4.0 + 1e-6};
    EXPECT_EQ(solver.setSolution(1, one, outside), HgStatus::kError);
    const double nearly[] = {4.0 + 1e-8};
    EXPECT_EQ(solver.setSolution(1, one, nearly), HgStatus::kOk);
    const int out_of_range[] = {3};
    EXPECT_EQ(solver.setSolution(1, out_of_range, value), HgStatus::kError);
}

TEST_F(linh_facade_edit, bases_consistent_alien_and_without_rows) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    HgBasis basis;
    // Not alien is the caller's claim that the basis is consistent. With one basic variable for
    // two rows the claim is false, and the basis is rejected.
    basis.alien = false;
    basis.col_status = {HgBasisStatus::kLower, HgBasisStatus::kBasic, HgBasisStatus::kLower};
    basis.row_status = {HgBasisStatus::kLower, HgBasisStatus::kLower};
    root.log().reset();
    EXPECT_EQ(solver.setBasis(basis), HgStatus::kError);
    EXPECT_EQ(root.log().problems(), std::vector<std::string>{"setBasis: invalid basis"});
    // The same statuses marked as alien are accepted, because the solver then checks and completes
    // them itself. Afterwards the stored basis is valid and no longer alien.
    basis.alien = true;
    ASSERT_EQ(solver.setBasis(basis, "test"), HgStatus::kOk);
    EXPECT_TRUE(solver.getBasis().valid);
    EXPECT_FALSE(solver.getBasis().alien);
    EXPECT_EQ(solver.getBasis().debug_origin_name, "test");
    solveOptimal(solver);

    // Leaves two column statuses for three columns. A wrong length is refused even for an alien
    // basis.
    basis.col_status.pop_back();
    root.log().reset();
    EXPECT_EQ(solver.setBasis(basis), HgStatus::kError);
    EXPECT_EQ(root.log().problems(),
              std::vector<std::string>{"setBasis: User basis is rejected due to mismatch between size of column and "
                                       "row status vectors (2, 2) and number of columns and rows in the model (3, 2)"});

    HgLp no_rows = denseLp({1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {}, {}, {});
    ASSERT_EQ(solver.passModel(std::move(no_rows)), HgStatus::kOk);
    HgBasis columns_only;
    // Without rows there is no place for a basic variable, so the basic status of column 0 must be
    // turned into a nonbasic one.
    columns_only.col_status = {HgBasisStatus::kBasic, HgBasisStatus::kLower, HgBasisStatus::kUpper};
    ASSERT_EQ(solver.setBasis(columns_only), HgStatus::kOk);
    EXPECT_EQ(solver.getBasis().col_status,
              (std::vector<HgBasisStatus>{HgBasisStatus::kNonbasic, HgBasisStatus::kLower, HgBasisStatus::kUpper}));
    EXPECT_FALSE(solver.getBasis().alien);
}

TEST_F(linh_facade_edit, a_basis_for_a_solution_puts_a_fixed_column_at_its_lower_bound) {
    HgLp lp = coverLp();
    lp.col_lower_[2] = 1;
    lp.col_upper_[2] = 1;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    HgSolution solution;
    // Column 2 is at 1, equal to both of its bounds, so the choice of the side is free and the
    // lower one is expected.
    solution.col_value = {0, 1, 1};
    ASSERT_EQ(solver.setSolution(solution), HgStatus::kOk);
    ASSERT_EQ(solver.basisForSolution(), HgStatus::kOk);
    EXPECT_EQ(solver.getBasis().col_status[2], HgBasisStatus::kLower);
    EXPECT_TRUE(solver.getBasis().valid);
    solveOptimal(solver);
}

TEST_F(linh_facade_edit, iterates_are_saved_and_restored) {
    ASSERT_EQ(solver.passModel(coverLp()), HgStatus::kOk);
    root.log().reset();
    EXPECT_EQ(solver.getIterate(), HgStatus::kError);
    EXPECT_EQ(solver.putIterate(), HgStatus::kError);
    EXPECT_EQ(root.log().problems(), (std::vector<std::string>{"getIterate: no simplex iterate to get",
                                                               "putIterate: no simplex iterate to put"}));
    solveOptimal(solver);
    // A copy, since the solver's basis changes with the solves that follow.
    const HgBasis optimal = solver.getBasis();
    ASSERT_EQ(solver.putIterate(), HgStatus::kOk);
    // The optimum has x1 = 1, so a limit of 0.25 forces another basis and there is something to
    // restore.
    ASSERT_EQ(solver.changeColBounds(1, 0, 0.25), HgStatus::kOk);
    solveOptimal(solver);
    // The original bounds return before the iterate does; the saved basis is optimal for those
    // bounds.
    ASSERT_EQ(solver.changeColBounds(1, 0, 4), HgStatus::kOk);
    ASSERT_EQ(solver.getIterate(), HgStatus::kOk);
    EXPECT_EQ(solver.getBasis().col_status, optimal.col_status);
    EXPECT_EQ(solver.getBasis().row_status, optimal.row_status);
    solveOptimal(solver);
    EXPECT_EQ(iterations(solver), 0) << "the restored optimal iterate needs no iteration";
}

TEST_F(linh_facade_edit, callbacks_start_and_stop_by_type) {
    root.log().reset();
    // Types outside the known range are refused without a message, so the list stays empty until
    // the next two calls.
    EXPECT_EQ(solver.startCallback(11), HgStatus::kError);
    EXPECT_EQ(solver.startCallback(-1), HgStatus::kError);
    EXPECT_TRUE(root.log().problems().empty());
    // Without a callback, stopping is harmless and gives a warning, while starting can't work and
    // is an error. Both leave a message.
    EXPECT_EQ(solver.stopCallback(3), HgStatus::kWarning);
    EXPECT_EQ(solver.startCallback(kCallbackLogging), HgStatus::kError);
    EXPECT_EQ(root.log().problems(),
              (std::vector<std::string>{"Cannot stop callback when user_callback not defined",
                                        "Cannot start callback when user_callback not defined"}));

    int calls = 0;
    ASSERT_EQ(solver.setCallback(
                  [&calls](int, const std::string&, const HgCallbackOutput*, HgCallbackInput*, void*) { calls++; }),
              HgStatus::kOk);
    ASSERT_EQ(solver.startCallback(kCallbackLogging), HgStatus::kOk);
    // Starting the logging type also has to raise a flag in the log options, which hold a callback
    // of their own.
    EXPECT_TRUE(solver.getOptions().log_options.user_callback_active);
    ASSERT_EQ(solver.startCallback(kCallbackSimplexInterrupt), HgStatus::kOk);
    ASSERT_EQ(solver.stopCallback(kCallbackSimplexInterrupt), HgStatus::kOk);
    // Replaces the callback while logging is active. The types started for the old one must not
    // carry over to the new one.
    ASSERT_EQ(solver.setCallback([](int, const std::string&, const HgCallbackOutput*, HgCallbackInput*, void*) {}),
              HgStatus::kOk);
    EXPECT_FALSE(solver.getOptions().log_options.user_callback_active) << "a new callback starts inactive";
}

// A callback in the C style: data is the pointer given to setCallback, here a counter, and data_in
// may be null, so it is tested before the interrupt is requested.
void countingCCallback(int type, const char*, const HgCallbackDataOut*, HgCallbackDataIn* data_in, void* data) {
    ++*static_cast<int*>(data);
    if (type == kCallbackSimplexInterrupt && data_in != nullptr) data_in->user_interrupt = 1;
}

TEST_F(linh_facade_edit, a_c_callback_sees_the_records_and_writes_the_input_back) {
    int calls = 0;
    ASSERT_EQ(solver.setCallback(&countingCCallback, &calls), HgStatus::kOk);
    HgCallbackOutput output;
    HgCallbackInput input;
    // Calls the installed callback directly, without a run. The C function sees C records, so the
    // wrapper has to copy the interrupt request back into the input used here.
    solver.getOptions().log_options.user_callback(kCallbackSimplexInterrupt, "", &output, &input, &calls);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(input.user_interrupt);
    // A null input must reach the C function as something it can test, and there is nothing to
    // write back.
    solver.getOptions().log_options.user_callback(kCallbackLogging, "line", &output, nullptr, &calls);
    EXPECT_EQ(calls, 2);
}

TEST_F(linh_facade_edit, a_callback_hands_a_solution_back_only_through_its_own_input) {
    HgLp lp = packingLp(4, 3);
    // Read before the LP is moved away on the next line.
    const int num_col = lp.num_col_;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    // Presolve could finish so small an LP by itself. Without it the simplex method runs and calls
    // the interrupt callback.
    ASSERT_EQ(solver.setOptionValue("presolve", "false"), HgStatus::kOk);
    std::vector<HgStatus> results;
    // An input record that the solver did not hand out, to show that solutions are taken through
    // the record of the current callback alone.
    HgCallbackInput foreign;
    ASSERT_EQ(solver.setCallback([&](int, const std::string&, const HgCallbackOutput*, HgCallbackInput* input, void*) {
        // Does its work on the first call with an input and returns from the later ones, so
        // results has exactly four entries.
        if (!results.empty() || input == nullptr) return;
        // One value more than there are columns, so the call with the wrong length still points to
        // enough memory.
        const std::vector<double> values(static_cast<std::size_t>(num_col) + 1, 0.0);
        results.push_back(solver.setCallbackSolution(&foreign, num_col, values.data()));
        results.push_back(solver.setCallbackSolution(input, num_col + 1, values.data()));
        results.push_back(solver.setCallbackSolution(input, num_col, values.data()));
        // Turns the flag into a status, so it can be compared in the same list: the accepted call
        // must have marked the input as holding a solution.
        results.push_back(input->user_has_solution ? HgStatus::kOk : HgStatus::kError);
    }),
              HgStatus::kOk);
    ASSERT_EQ(solver.startCallback(kCallbackSimplexInterrupt), HgStatus::kOk);
    solver.run();
    EXPECT_EQ(results, (std::vector<HgStatus>{HgStatus::kError, HgStatus::kError, HgStatus::kOk, HgStatus::kOk}));
    // The refused call must not have marked the foreign record either.
    EXPECT_FALSE(foreign.user_has_solution);
}

// ---- user scaling through run ----

struct UserScaleCase {
    // The two scales are exponents of two, negative ones included, so -2 stands for a factor of
    // 1/4.
    const char* name;
    int objective_scale;
    int bound_scale;
};

class linh_facade_user_scale : public linh_facade_edit, public ::testing::WithParamInterface<UserScaleCase> {};

TEST_P(linh_facade_user_scale, solves_the_scaled_model_and_gives_back_the_model_and_the_unscaled_solution) {
    const UserScaleCase& c = GetParam();
    HgLp lp = packingLp(12, 8);
    // A nonzero offset, because the objective after unscaling is right only if costs and offset
    // are treated consistently.
    lp.offset_ = 2;
    linh_solver reference;
    HgLp reference_lp = lp;
    ASSERT_EQ(reference.passModel(std::move(reference_lp)), HgStatus::kOk);
    const double expected = solveOptimal(reference);

    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    // A copy of the model as the solver holds it before any scaling, for comparison after each
    // run.
    const HgLp original = solver.getLp();
    ASSERT_EQ(solver.setOptionValue("user_objective_scale", c.objective_scale), HgStatus::kOk);
    ASSERT_EQ(solver.setOptionValue("user_bound_scale", c.bound_scale), HgStatus::kOk);
    // Runs twice with the same options: if the model were not fully unscaled after the first run,
    // the second would scale it once more.
    for (int run = 0; run < 2; run++) {
        EXPECT_NEAR(solveOptimal(solver), expected, 1e-8 * std::fabs(expected)) << "run " << run;
        EXPECT_TRUE(solver.getLp().equalButForScalingAndNames(original)) << "the model is unscaled again";
        // Powers of two change the exponent of a number but not its mantissa, so scaling there and
        // back must give exactly equal values.
        EXPECT_EQ(solver.getLp().col_cost_, original.col_cost_);
        EXPECT_EQ(solver.getLp().row_upper_, original.row_upper_);
        const std::vector<double>& x = solver.getSolution().col_value;
        const std::vector<double>& y = reference.getSolution().col_value;
        ASSERT_EQ(x.size(), y.size());
        // Compares the points themselves and not just the objectives, which shows that the bound
        // scaling was taken out of the solution too.
        for (std::size_t j = 0; j < x.size(); j++) EXPECT_NEAR(x[j], y[j], 1e-7) << j;
    }
}

INSTANTIATE_TEST_SUITE_P(linh_facade_edit, linh_facade_user_scale,
                         ::testing::Values(UserScaleCase{"costs", 3, 0}, UserScaleCase{"bounds", 0, -2},
                                           UserScaleCase{"both", -1, 4}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(linh_facade_edit, a_user_scale_that_would_lose_values_is_refused_and_the_model_kept) {
    HgLp lp = coverLp();
    // 2^-100 is about 8e-31, so the scaled bound would be about 8e-331, below the smallest double
    // above zero, and the row bound would silently become 0.
    lp.row_lower_[0] = 1e-300;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    const HgLp original = solver.getLp();
    ASSERT_EQ(solver.setOptionValue("user_bound_scale", -100), HgStatus::kOk);
    root.log().reset();
    EXPECT_EQ(solver.run(), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("User scaling of 2**(-100) for bounds yields 1 nonzero value flushed to zero"));
    // The check must come before the model is altered, or the change be undone: a refused run
    // leaves the LP equal to the original.
    EXPECT_EQ(solver.getLp(), original);

    // Takes the first refusal out of the way, so the second run can fail on the cost scale alone.
    ASSERT_EQ(solver.setOptionValue("user_bound_scale", 0), HgStatus::kOk);
    // 2^1023 is still a finite double, while 2^-1023 lies below the smallest normal one, 2^-1022,
    // and is subnormal.
    ASSERT_EQ(solver.setOptionValue("user_objective_scale", 1023), HgStatus::kOk);
    EXPECT_EQ(solver.run(), HgStatus::kError);
    EXPECT_TRUE(
        root.log().contains("User scaling of 2**(1023) for costs gives a zero, infinite or subnormal scale factor"));
    EXPECT_EQ(solver.getLp(), original);
}

}  // namespace
}  // namespace linh
