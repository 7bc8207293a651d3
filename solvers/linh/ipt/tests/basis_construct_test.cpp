// The crash guess and the basis construction from weights: free columns
// pivoted in, fixed slacks pivoted out, dependent ones counted with their
// rays, repair of an ill-conditioned crash basis, interrupts; the starting
// basis of the main interior point phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/guess_basis.h"
#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/starting_basis.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::kInf;
using testing::Program;
using testing::U;

// Dualizing and scaling are off so that the tests can name columns and entries as they wrote them.
// A negative time limit means none; 0.0 has expired from the start.
Control MakeControl(int crash_basis, double time_limit = -1.0) {
    Control control;
    Parameters p;
    p.dualize = 0;
    p.scale = 0;
    p.crash_basis = crash_basis;
    p.time_limit = time_limit;
    control.parameters(p);
    return control;
}

// Equations with columns in [0, inf) unless bounds are given.
Program MakeProgram(const std::vector<std::vector<double>>& rows, std::vector<double> obj,
                    std::vector<double> rhs = {}) {
    const size_t m = rows.size(), n = rows[0].size();
    if (rhs.empty()) rhs.assign(m, 1.0);
    return Program::FromRows(rows, rhs, std::vector<char>(m, '='), obj, std::vector<double>(n, 0.0),
                             std::vector<double>(n, kInf));
}

struct Fixture {
    Control control;
    Program program;
    Model model;
    // Loading waits for the constructor body, when all three members exist. GoogleTest's fatal
    // assertions cannot be used in a constructor, so a failed load is recorded and the test goes
    // on.
    Fixture(Control c, Program p) : control(c), program(std::move(p)) { EXPECT_EQ(program.Load(model, control), 0); }
};

// ---- the guess ----

TEST(ipt_guess_basis, zero_weights_give_the_slacks_in_row_order) {
    Fixture f(MakeControl(1), MakeProgram({{1, 2, 0}, {0, 1, 3}}, {1, 1, 1}));
    // Weight vectors hold the n structural columns first and then the m slacks. Here n = 3 and m =
    // 2, so the slacks of rows 0 and 1 are variables 3 and 4.
    const std::vector<double> w(5, 0.0);
    EXPECT_EQ(GuessBasis(f.control, f.model, w.data()), (std::vector<int>{3, 4}));
}

struct SingletonCase {
    const char* name;
    double singleton_weight;  // of the singleton in row 0, beside an entry weighing 10
    std::vector<int> guess;
};

class GuessSingletons : public ::testing::TestWithParam<SingletonCase> {};

TEST_P(GuessSingletons, takes_a_singleton_only_when_it_weighs_half_its_row) {
    // Column 0 has 10 in row 0 (weight 1), column 1 is a singleton in row 0,
    // column 2 a singleton in row 1 (weighted 0.5 beside column 0's 1).
    Fixture f(MakeControl(1), MakeProgram({{10, 1, 0}, {1, 0, 1}}, {1, 1, 1}));
    // An entry counts as its size times the column's weight. In row 0 the singleton brings 1 * 4 =
    // 4 or 1 * 5 = 5 against 10 * 1 = 10, a ratio of 0.4 or 0.5. In row 1 column 2 brings 0.5
    // against 1, so it reaches one half in both cases.
    const std::vector<double> w = {1.0, GetParam().singleton_weight, 0.5, 0.0, 0.0};
    // Both cases end with columns 1 and 2, so the order of the guess is what tells them apart;
    // sorting before the comparison would empty the test.
    EXPECT_EQ(GuessBasis(f.control, f.model, w.data()), GetParam().guess);
}

// A singleton taken in the second phase comes before the matched columns.
INSTANTIATE_TEST_SUITE_P(ipt, GuessSingletons,
                         ::testing::Values(SingletonCase{"below_half", 4.0, {2, 1}},
                                           SingletonCase{"at_half", 5.0, {1, 2}}),
                         [](const ::testing::TestParamInfo<SingletonCase>& c) { return c.param.name; });

// Names only the columns whose presence or absence is certain. Which slacks fill the remaining
// rows is left open.
struct FreeColumnCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    std::vector<int> must_have, must_not_have;
};

class GuessFreeColumns : public ::testing::TestWithParam<FreeColumnCase> {};

TEST_P(GuessFreeColumns, takes_independent_infinite_weight_columns_once) {
    const FreeColumnCase& c = GetParam();
    const int m = static_cast<int>(c.rows.size()), n = static_cast<int>(c.rows[0].size());
    Fixture f(MakeControl(1), MakeProgram(c.rows, std::vector<double>(U(n), 1.0)));
    // The slacks weigh 1 and every structural column is infinite, so a structural column missing
    // from the guess was refused for its pivot or its dependence, not for a low weight.
    std::vector<double> w(U(n + m), 1.0);
    for (int j = 0; j < n; ++j) w[U(j)] = kInf;
    const std::vector<int> guess = GuessBasis(f.control, f.model, w.data());
    ASSERT_EQ(static_cast<int>(guess.size()), m);
    for (int j : c.must_have) EXPECT_NE(std::find(guess.begin(), guess.end(), j), guess.end()) << j;
    for (int j : c.must_not_have) EXPECT_EQ(std::find(guess.begin(), guess.end(), j), guess.end()) << j;
}

// Equal columns leave nothing to pivot on once column 0 is eliminated. The two one-column cases
// pin the pivot bound as strict: 1e-3 is refused and 1.1e-3 taken. In the last case column 2 is
// the sum of columns 0 and 1, which shows only after both have been eliminated.
INSTANTIATE_TEST_SUITE_P(ipt, GuessFreeColumns,
                         ::testing::Values(FreeColumnCase{"equal_columns", {{1, 1}, {2, 2}, {0, 0}}, {0}, {1}},
                                           FreeColumnCase{"pivot_exactly_one_thousandth", {{1e-3}, {0}}, {}, {0}},
                                           FreeColumnCase{"pivot_above_one_thousandth", {{1.1e-3}, {0}}, {0}, {}},
                                           FreeColumnCase{
                                               "dependent_after_elimination", {{1, 0, 1}, {0, 1, 1}}, {0, 1}, {2}}),
                         [](const ::testing::TestParamInfo<FreeColumnCase>& c) { return c.param.name; });

TEST(ipt_guess_basis, covers_every_row_once_on_random_models) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 gen(seed);
        const int m = 8 + static_cast<int>(seed), n = 2 * m;
        std::uniform_int_distribution<int> row(0, m - 1);
        std::uniform_real_distribution<double> val(-2.0, 2.0), weight(0.0, 3.0);
        std::vector<std::vector<double>> rows(U(m), std::vector<double>(U(n), 0.0));
        // Both draws of a column can hit the same row, where the second value replaces the first.
        // Columns therefore have one or two entries and a row may stay empty, which only its slack
        // can cover.
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < 2; ++k) rows[U(row(gen))][U(j)] = val(gen);
        Fixture f(MakeControl(1), MakeProgram(rows, std::vector<double>(U(n), 1.0)));
        std::vector<double> w(U(n + m));
        for (double& x : w) x = weight(gen);
        // Two infinite weights send the guess through its free column stage too, which the finite
        // weights below 3 would not.
        w[0] = w[3] = kInf;
        std::vector<int> guess = GuessBasis(f.control, f.model, w.data());
        ASSERT_EQ(static_cast<int>(guess.size()), m);
        std::sort(guess.begin(), guess.end());
        // std::unique finds only neighbouring duplicates, hence the sort. It returns the end
        // exactly when no variable was guessed twice.
        EXPECT_EQ(std::unique(guess.begin(), guess.end()), guess.end());
        // Structurally nonsingular: the crash factorisation drops nothing
        // for structural reasons, and the basis matrix solves.
        Basis basis(f.control, f.model);
        basis.CrashBasis(w.data());
        // The map from positions to variables and its inverse must agree after the crash,
        // including any slacks the factorisation put in.
        for (int p = 0; p < m; ++p) EXPECT_EQ(basis.PositionOf(basis.BasicVariable(p)), p);
    }
}

// ---- construction ----

TEST(ipt_construct_basis, without_crash_and_without_free_or_fixed_variables_keeps_the_slacks) {
    Fixture f(MakeControl(0), MakeProgram({{1, 2, 0}, {0, 1, 3}}, {1, 1, 1}));
    Basis basis(f.control, f.model);
    Info info;
    // A stale count from an earlier run, to show that the construction resets it even when it
    // finds nothing to do.
    info.dependent_cols = 5;
    // Weight 1 is neither infinite nor zero, so no variable counts as free or fixed and no update
    // is due.
    const std::vector<double> w(5, 1.0);
    basis.ConstructBasisFromWeights(w.data(), &info);
    EXPECT_EQ(info.errflag, 0);
    EXPECT_EQ(info.dependent_cols, 0);
    EXPECT_EQ(info.dependent_rows, 0);
    EXPECT_EQ(info.updates_start, 0);
    EXPECT_EQ(basis.BasicVariable(0), 3);
    EXPECT_EQ(basis.BasicVariable(1), 4);
}

struct DependentFreeCase {
    const char* name;
    double cost_of_double;  // cost of the column that is twice column 0 (cost 1)
    int cols_inconsistent;
};

class ConstructDependentFree : public ::testing::TestWithParam<DependentFreeCase> {};

TEST_P(ConstructDependentFree, is_counted_left_nonbasic_and_its_ray_reported) {
    const DependentFreeCase& c = GetParam();
    Fixture f(MakeControl(0), MakeProgram({{1, 2, 0}, {2, 4, 1}}, {1.0, c.cost_of_double, 1.0}));
    Basis basis(f.control, f.model);
    Info info;
    const std::vector<double> w = {kInf, kInf, 1.0, 1.0, 1.0};
    basis.ConstructBasisFromWeights(w.data(), &info);
    EXPECT_EQ(info.errflag, 0);
    EXPECT_EQ(info.dependent_cols, 1);
    EXPECT_EQ(info.cols_inconsistent, c.cols_inconsistent);
    // Either of the two parallel columns may enter, so the test asks for exactly one and not for a
    // particular one.
    EXPECT_EQ(basis.IsBasic(0) + basis.IsBasic(1), 1);
    EXPECT_GE(info.updates_start, 1);
}

// The direction (2, -1, 0) leaves both rows at zero, since column 1 is twice column 0. Its cost is
// 2 * 1 - 2 = 0 in the first case and 2 * 1 - 3 = -1 in the second, and only a nonzero cost makes
// the dependent column inconsistent.
INSTANTIATE_TEST_SUITE_P(ipt, ConstructDependentFree,
                         ::testing::Values(DependentFreeCase{"consistent_cost", 2.0, 0},
                                           DependentFreeCase{"different_cost", 3.0, 1}),
                         [](const ::testing::TestParamInfo<DependentFreeCase>& c) { return c.param.name; });

TEST(ipt_construct_basis, fixed_slacks_leave_the_basis_unless_their_row_is_dependent) {
    // Row 0 has a structural entry, row 1 none: slack 2 can leave, slack 3
    // cannot, and its row's right-hand side makes a dual ray.
    Fixture f(MakeControl(0), MakeProgram({{1.0}, {0.0}}, {1.0}, {1.0, 2.0}));
    Basis basis(f.control, f.model);
    Info info;
    // With one structural column, variables 1 and 2 are the slacks of rows 0 and 1. Both weigh 0,
    // so the construction tries to pivot both out.
    const std::vector<double> w = {1.0, 0.0, 0.0};
    basis.ConstructBasisFromWeights(w.data(), &info);
    EXPECT_EQ(info.errflag, 0);
    EXPECT_TRUE(basis.IsNonbasic(1));
    EXPECT_TRUE(basis.IsBasic(0));
    EXPECT_TRUE(basis.IsBasic(2));
    EXPECT_EQ(info.dependent_rows, 1);
    // Row 1 reads 0 = 2: y = (0, 1) gives zero against the structural column but 2 against the
    // right-hand side.
    EXPECT_EQ(info.rows_inconsistent, 1);
    // The one update is the exchange of column 0 for the slack of row 0.
    EXPECT_EQ(info.updates_start, 1);
}

TEST(ipt_construct_basis, a_rank_deficient_crash_guess_gets_slacks_for_its_dependent_columns) {
    // Columns 0 and 1 are parallel and the heaviest: the guess matches both,
    // the factorisation keeps one and puts a slack in place of the other.
    Fixture f(MakeControl(1), MakeProgram({{1, 2, 0}, {2, 4, 1}, {0, 0, 1}}, {1, 1, 1}));
    Basis basis(f.control, f.model);
    // Slacks weigh 0, so one that ends up basic was put there by the factorisation and not
    // preferred by the guess.
    const std::vector<double> w = {10.0, 10.0, 1.0, 0.0, 0.0, 0.0};
    basis.CrashBasis(w.data());
    EXPECT_EQ(basis.IsBasic(0) + basis.IsBasic(1), 1);
    EXPECT_TRUE(basis.IsBasic(2));
    int slacks = 0;
    for (int i = 0; i < 3; ++i) slacks += basis.IsBasic(3 + i);
    EXPECT_EQ(slacks, 1);
    EXPECT_GT(basis.MinSingularValue(), 1e-3);
    Info info;
    // The crash has already removed the dependence, so the repair must find this basis good enough
    // and swap nothing.
    basis.Repair(&info);
    EXPECT_EQ(info.basis_repairs, 0);
}

TEST(ipt_construct_basis, repair_swaps_slacks_into_an_ill_conditioned_crash_basis) {
    // Upper bidiagonal with -10 above the diagonal: B^-1 holds 10^5.
    const int m = 6;
    std::vector<std::vector<double>> rows(U(m), std::vector<double>(U(m), 0.0));
    for (int j = 0; j < m; ++j) {
        rows[U(j)][U(j)] = 1.0;
        if (j > 0) rows[U(j - 1)][U(j)] = -10.0;
    }
    Fixture f(MakeControl(1), MakeProgram(rows, std::vector<double>(U(m), 1.0)));
    Basis basis(f.control, f.model);
    // Columns weigh 1 and slacks 0, which draws the guess to the full bidiagonal matrix that the
    // repair is meant to meet.
    std::vector<double> w(U(2 * m), 0.0);
    for (int j = 0; j < m; ++j) w[U(j)] = 1.0;
    basis.CrashBasis(w.data());
    // A precondition and therefore fatal: with a slack already in the basis, the counts below
    // would no longer measure the repair.
    for (int j = 0; j < m; ++j) ASSERT_TRUE(basis.IsBasic(j));
    const double before = basis.MinSingularValue();
    Info info;
    basis.Repair(&info);
    EXPECT_GT(info.basis_repairs, 0);
    int slacks = 0;
    for (int i = 0; i < m; ++i) slacks += basis.IsBasic(m + i);
    // Each repair brings in one slack, and the basis held none before, so the two counts must
    // match.
    EXPECT_EQ(slacks, info.basis_repairs);
    EXPECT_GT(basis.MinSingularValue(), before);
    // The largest entry of B^-1 is now below 1e5.
    Vector e(m);
    double largest = 0.0;
    // Solving with unit vector k gives column k of the inverse, so the largest norm over k is its
    // largest entry. Before the repair the last column was 1e5, 1e4, 1e3, 100, 10, 1 from row 0
    // down.
    for (int k = 0; k < m; ++k) {
        e = 0.0;
        e[k] = 1.0;
        basis.SolveDense(e, e, 'N');
        largest = std::max(largest, Infnorm(e));
    }
    EXPECT_LT(largest, 1e5);
}

TEST(ipt_construct_basis, an_interrupt_in_the_free_stage_skips_the_fixed_stage) {
    Fixture f(MakeControl(0, 0.0), MakeProgram({{1.0, 1.0}, {1.0, -1.0}}, {1.0, 1.0}));
    Basis basis(f.control, f.model);
    Info info;
    // Column 0 is infinite, which gives the free stage work and a point at which to notice the
    // expired limit. The zero slack weights would give the fixed stage work as well, if it were
    // reached.
    const std::vector<double> w = {kInf, 1.0, 0.0, 0.0};
    basis.ConstructBasisFromWeights(w.data(), &info);
    EXPECT_EQ(info.errflag, IPT_ERROR_interrupt_time);
    // The stop comes before the first pivot, so column 0 is still outside the basis and no
    // exchange has been counted.
    EXPECT_EQ(info.updates_start, 0);
    EXPECT_EQ(info.dependent_rows, 0);
    EXPECT_TRUE(basis.IsNonbasic(0));
}

// A dense crash basis is factorised pivot by pivot in its bump, which heeds
// the time limit: a stopped factorization leaves the slack basis, whose
// factors hold, and the time-limit error; without a limit the crash basis
// stands.
TEST(ipt_construct_basis, a_crash_factorization_past_the_time_limit_leaves_the_slack_basis) {
    const int m = 40;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> entry(1.0, 2.0);
    std::vector<std::vector<double>> rows(U(m), std::vector<double>(U(m)));
    // Entries lie between 1 and 2, so none is zero. With no singleton row or column to peel off,
    // the whole 40 by 40 matrix has to be eliminated as the bump.
    for (auto& row : rows)
        for (double& a : row) a = entry(random);
    for (const double limit : {0.0, -1.0}) {
        SCOPED_TRACE(limit);
        Fixture f(MakeControl(1, limit), MakeProgram(rows, std::vector<double>(U(m), 1.0)));
        Basis basis(f.control, f.model);
        Info info;
        std::vector<double> w(U(2 * m), 0.0);
        for (int j = 0; j < m; ++j) w[U(j)] = 1.0;
        basis.ConstructBasisFromWeights(w.data(), &info);
        const bool stopped = limit == 0.0;
        EXPECT_EQ(info.errflag, stopped ? IPT_ERROR_interrupt_time : 0);
        int slacks = 0;
        for (int i = 0; i < m; ++i) slacks += basis.IsBasic(m + i);
        if (stopped) {
            EXPECT_EQ(slacks, m);
        } else {
            // Asks only that some structural column stayed, because the factorisation may still
            // replace columns it finds dependent.
            EXPECT_LT(slacks, m);
        }
        // The factors solve with the basis either way.
        Vector e(m);
        e[0] = 1.0;
        basis.SolveDense(e, e, 'N');
        EXPECT_TRUE(AllFinite(e));
    }
}

// ---- starting basis ----

TEST(ipt_starting_basis, fixes_variables_with_equal_bounds_and_records_its_time) {
    // x1 has equal bounds: weight 0, nonbasic fixed at its bound.
    Program p = Program::FromRows({{1.0, 1.0, 1.0}, {1.0, 2.0, -1.0}}, {3.0, 1.0}, {'=', '='}, {1.0, 2.0, 0.5},
                                  {0.0, 0.5, 0.0}, {kInf, 0.5, kInf});
    Fixture f(MakeControl(1), p);
    const int n = f.model.cols(), m = f.model.rows();
    Iterate iterate(f.model);
    Vector x(n + m, 1.0), xl(n + m, 1.0), xu(n + m, 1.0), y(m, 0.5), zl(n + m, 1.0), zu(n + m, 1.0);
    for (int j = 0; j < n + m; ++j) {
        // A missing bound is given an infinite distance and a zero dual; the finite sides keep the
        // value 1.
        if (std::isinf(f.model.ub()[j])) xu[j] = kInf, zu[j] = 0.0;
        if (std::isinf(f.model.lb()[j])) xl[j] = kInf, zl[j] = 0.0;
    }
    iterate.Initialize(x, xl, xu, y, zl, zu);
    Basis basis(f.control, f.model);
    Info info;
    StartingBasis(&iterate, &basis, &info);
    EXPECT_EQ(info.errflag, 0);
    EXPECT_GT(info.time_starting_basis, 0.0);
    // Goes over the slacks as well, since those of equality rows have equal bounds too and may end
    // on either side of the basis.
    for (int j = 0; j < n + m; ++j) {
        if (f.model.lb()[j] != f.model.ub()[j]) continue;
        if (basis.IsNonbasic(j)) {
            EXPECT_EQ(basis.code(j), -2) << j;
            EXPECT_TRUE(iterate.is_fixed(j)) << j;
            // x started at 1.0 while the bounds of x1 are 0.5, so equality here shows that the
            // variable was moved and not merely marked.
            EXPECT_EQ(iterate.x()[j], f.model.lb()[j]) << j;
        } else {
            EXPECT_EQ(basis.StatusOf(j), Basis::BASIC_FREE) << j;
        }
    }
}

TEST(ipt_starting_basis, an_error_of_the_construction_leaves_the_iterate_and_the_time) {
    Fixture f(MakeControl(0, 0.0), MakeProgram({{1.0, 1.0}, {1.0, -1.0}}, {1.0, 1.0}));
    Program p = f.program;
    // A free column makes the construction poll the (expired) time limit.
    p.lb[0] = -kInf;
    // The fixture's model was loaded before the bound changed, so the altered copy of the program
    // needs a model of its own.
    Model model;
    ASSERT_EQ(p.Load(model, f.control), 0);
    const int n = model.cols(), m = model.rows();
    Iterate iterate(model);
    Vector x(n + m, 1.0), xl(n + m, 1.0), xu(n + m, kInf), y(m), zl(n + m, 1.0), zu(n + m);
    // Column 0 now has no bound on either side. xu is infinite throughout, so only its lower
    // distance and dual are left to adjust.
    xl[0] = kInf, zl[0] = 0.0;
    iterate.Initialize(x, xl, xu, y, zl, zu);
    Basis basis(f.control, model);
    Info info;
    StartingBasis(&iterate, &basis, &info);
    EXPECT_EQ(info.errflag, IPT_ERROR_interrupt_time);
    EXPECT_EQ(info.time_starting_basis, 0.0);
    // StartingBasis returns on the error before it updates the iterate or adds its time, so every
    // entry must still be exactly the 1.0 it was given.
    for (int j = 0; j < n + m; ++j) EXPECT_EQ(iterate.x()[j], 1.0);
}

}  // namespace
}  // namespace linh::ipt
