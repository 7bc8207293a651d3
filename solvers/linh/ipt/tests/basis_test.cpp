// The interior point basis on small models: loading, singular bases,
// tableau rows, exchanges with their stability rescue, basic solutions and
// the symbolic inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/tests/model_fixture.h"

namespace linh::ipt {
namespace {

using testing::ControlWith;
using testing::kInf;
using testing::Program;
using testing::U;

// A program with the given dense rows, every row an equation, columns in
// [0, inf), costs 1..n; loaded in primal form without scaling.
Program RowsProgram(const std::vector<std::vector<double>>& rows) {
    // The width is read from the first row, so `rows` needs at least one row and all rows the same
    // length.
    const size_t m = rows.size(), n = rows[0].size();
    std::vector<double> obj(n);
    for (size_t j = 0; j < n; ++j) obj[j] = 1.0 + static_cast<double>(j);
    return Program::FromRows(rows, std::vector<double>(m, 1.0), std::vector<char>(m, '='), obj,
                             std::vector<double>(n, 0.0), std::vector<double>(n, kInf));
}

// Draws `per_col` entries for each column. Two draws that hit the same row overwrite each other,
// so a column has between one and `per_col` nonzeros, of magnitude 0.5 to 2. The fixed seed makes
// the matrix repeatable with a given standard library.
std::vector<std::vector<double>> RandomRows(int m, int n, int per_col, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> row(0, m - 1);
    std::uniform_real_distribution<double> val(0.5, 2.0);
    std::vector<std::vector<double>> rows(U(m), std::vector<double>(U(n), 0.0));
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < per_col; ++k) rows[U(row(gen))][U(j)] = val(gen) * (k % 2 ? -1 : 1);
    return rows;
}

// Holds one model per test. A test calls LoadModel first and builds its Basis from `control_` and
// `model_` afterwards. Variables are numbered with the n structural columns first and then the m
// slacks, so slack i is variable n + i.
class BasisTest : public ::testing::Test {
protected:
    void LoadModel(const std::vector<std::vector<double>>& rows) {
        program_ = RowsProgram(rows);
        ASSERT_EQ(program_.Load(model_, control_), 0);
        // The tests count variables by the program's own rows and columns, so the loaded model
        // must have kept its row count.
        ASSERT_EQ(model_.rows(), static_cast<int>(rows.size()));
    }
    // Status codes with the given variables basic (in order) and the rest
    // nonbasic.
    std::vector<int> Statuses(const std::vector<int>& basic) const {
        // Indexed by variable, so the result records which variables are basic but not the order
        // in which `basic` names them. A variable listed twice counts once.
        std::vector<int> s(U(model_.rows() + model_.cols()), Basis::NONBASIC);
        for (int j : basic) s[U(j)] = Basis::BASIC;
        return s;
    }
    // B times x, B the basis matrix of `basis`.
    Vector TimesB(const Basis& basis, const Vector& x) const {
        const SparseMatrix& AI = model_.AI();
        Vector y(model_.rows());
        for (int p = 0; p < model_.rows(); ++p) {
            // Column p of B is the model column of the variable at position p, so x is indexed by
            // position and y by row.
            const int j = basis.BasicVariable(p);
            for (int q = AI.begin(j); q < AI.end(j); ++q) y[AI.index(q)] += AI.value(q) * x[p];
        }
        return y;
    }
    // Builds a right-hand side from a known x and solves for it again, which fails if the factors
    // belong to another basis than the one BasicVariable reports.
    void ExpectSolvesWith(const Basis& basis) const {
        const int m = model_.rows();
        Vector x(m);
        // The entries 1.0, 1.1, 1.2 and so on all differ, so a solution with permuted positions is
        // caught too.
        for (int i = 0; i < m; ++i) x[i] = 1.0 + 0.1 * i;
        Vector rhs = TimesB(basis, x);
        // The same vector is passed as right-hand side and as result, so this also exercises
        // solving in place.
        basis.SolveDense(rhs, rhs, 'N');
        for (int i = 0; i < m; ++i) EXPECT_NEAR(rhs[i], x[i], 1e-10);
    }

    Control control_ = ControlWith(0, 0);
    Program program_;
    Model model_;
};

// The constructor alone must yield a usable basis: with n = 8, position p holds slack 8 + p, and
// one factorization has been made without any call to Load.
TEST_F(BasisTest, starts_from_the_factorised_slack_basis) {
    LoadModel(RandomRows(6, 8, 2, 1));
    Basis basis(control_, model_);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(basis.BasicVariable(p), 8 + p);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(basis.code(j), -1);
    EXPECT_EQ(basis.factorizations(), 1);
    EXPECT_TRUE(basis.FactorizationIsFresh());
    // Slack columns are unit columns, so every singular value is 1, and the inverse has 6 nonzeros
    // in 36 places, a density of 1/6.
    EXPECT_NEAR(basis.MinSingularValue(), 1.0, 1e-9);
    EXPECT_NEAR(basis.DensityInverse(), 1.0 / 6, 1e-15);
    // NaN stands for a fraction that has no value yet; the exchange test below expects a number
    // once solves have been made.
    EXPECT_TRUE(std::isnan(basis.frac_ftran_sparse()));
    EXPECT_TRUE(std::isnan(basis.frac_btran_sparse()));
    EXPECT_GT(basis.mean_fill(), 0.0);
}

struct BadLoadCase {
    const char* name;
    std::vector<int> statuses;  // for m = 3, n = 4
};

class BasisBadLoad : public BasisTest, public ::testing::WithParamInterface<BadLoadCase> {};

// A valid basis is loaded first so that there is a state to lose. The unchanged factorization
// count shows that the refused call did not factorise anything, and the final solve that the old
// factors still work.
TEST_P(BasisBadLoad, is_refused_and_leaves_the_basis_as_it_was) {
    LoadModel({{1, 0, 2, 0}, {0, 1, 0, 3}, {1, 1, 0, 1}});
    Basis basis(control_, model_);
    ASSERT_EQ(basis.Load(Statuses({0, 1, 6}).data()), 0);
    const std::vector<int> before = basis.basic_vars();
    const int factorizations = basis.factorizations();
    EXPECT_EQ(basis.Load(GetParam().statuses.data()), IPT_ERROR_invalid_basis);
    EXPECT_EQ(basis.basic_vars(), before);
    EXPECT_EQ(basis.factorizations(), factorizations);
    ExpectSolvesWith(basis);
}

// The first two cases hold three zeros, the right number of basic variables for m = 3, so only the
// odd code can cause the refusal. The last two use valid codes but have four and two basic
// variables.
INSTANTIATE_TEST_SUITE_P(ipt, BasisBadLoad,
                         ::testing::Values(BadLoadCase{"code_two", {0, 0, 2, -1, -1, 0, -1}},
                                           BadLoadCase{"code_minus_three", {0, 0, -3, -1, -1, 0, -1}},
                                           BadLoadCase{"one_basic_too_many", {0, 0, 0, -1, -1, 0, -1}},
                                           BadLoadCase{"one_basic_too_few", {0, 0, -1, -1, -1, -2, -1}}),
                         [](const ::testing::TestParamInfo<BadLoadCase>& c) { return c.param.name; });

// Load reports the singularity but still leaves a repaired, factorised basis. Column 1 is
// independent of the others, so it must stay and keep its free mark.
TEST_F(BasisTest, singular_basis_gets_slacks_in_its_dependent_positions) {
    // Column 2 is twice column 0.
    LoadModel({{1, 0, 2, 1}, {2, 1, 4, 0}, {0, 1, 0, 1}});
    Basis basis(control_, model_);
    std::vector<int> statuses = Statuses({0, 1, 2});
    statuses[1] = Basis::BASIC_FREE;
    EXPECT_EQ(basis.Load(statuses.data()), IPT_ERROR_basis_singular);
    // Exactly one of the two dependent columns left, for a slack.
    EXPECT_EQ(basis.IsBasic(0) + basis.IsBasic(2), 1);
    // Either dependent column may be the one dropped, depending on the pivot order, so the test
    // asks the basis instead of naming one.
    const int gone = basis.IsBasic(0) ? 2 : 0;
    EXPECT_EQ(basis.code(gone), -1);
    EXPECT_EQ(basis.StatusOf(1), Basis::BASIC_FREE);
    int slacks = 0;
    for (int p = 0; p < 3; ++p) slacks += basis.BasicVariable(p) >= 4;
    EXPECT_EQ(slacks, 1);
    // The two maps, position to variable and variable to position, must remain inverse to each
    // other after the repair.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(basis.PositionOf(basis.BasicVariable(p)), p);
    ExpectSolvesWith(basis);
}

// The codes seen here are -1 for nonbasic, -2 for fixed nonbasic, p for basic at position p and p
// + m for free basic. Variable 6 is slack 1 (n = 5), so its code goes from 1 to 5; adding m = 4 a
// second time would give 9.
TEST_F(BasisTest, marks_of_fixed_and_free_variables_are_idempotent) {
    LoadModel(RandomRows(4, 5, 2, 3));
    Basis basis(control_, model_);
    basis.FixNonbasicVariable(2);
    basis.FixNonbasicVariable(2);
    EXPECT_EQ(basis.code(2), -2);
    basis.FreeBasicVariable(6);
    basis.FreeBasicVariable(6);
    EXPECT_EQ(basis.code(6), 1 + 4);
    EXPECT_EQ(basis.PositionOf(6), 1);
    EXPECT_EQ(basis.StatusOf(6), Basis::BASIC_FREE);
    basis.UnfixVariables();
    basis.UnfreeVariables();
    EXPECT_EQ(basis.code(2), -1);
    EXPECT_EQ(basis.code(6), 1);
}

// Tableau rows against B^-1 A computed column by column, through the
// sparse road (many columns) and the dense one (few columns).
struct TableauCase {
    const char* name;
    int m, n;
};

class BasisTableau : public BasisTest, public ::testing::WithParamInterface<TableauCase> {};

// Entry j of the row for position p must equal entry p of the solved column j. The row comes from
// one BTRAN and the reference from a separate FTRAN for each column, so the two results check each
// other.
TEST_P(BasisTableau, rows_equal_the_tableau_and_skip_fixed_variables_on_request) {
    const TableauCase& c = GetParam();
    LoadModel(RandomRows(c.m, c.n, 2, 7));
    Basis basis(control_, model_);
    // A mixed basis: a few structural columns replace slacks.
    std::vector<int> basic;
    for (int i = 0; i < c.m; ++i) basic.push_back(c.n + i);
    ASSERT_GE(basis.Load(Statuses(basic).data()), 0);
    // Fixing every third structural column gives the two `ignore_fixed` passes different expected
    // rows.
    for (int j = 0; j < c.n; j += 3) basis.FixNonbasicVariable(j);
    const int m = c.m, nm = c.n + c.m;
    IndexedVector btran(m), row(nm), ftran(m);
    for (bool ignore_fixed : {false, true}) {
        for (int p = 0; p < m; p += 2) {
            const int jb = basis.BasicVariable(p);
            basis.TableauRow(jb, btran, row, ignore_fixed);
            // No variable may be left with a code below -2 once the row has been computed.
            for (int j = 0; j < nm; ++j) EXPECT_GE(basis.code(j), -2) << j;
            for (int j = 0; j < nm; ++j) {
                // Stays zero for basic variables, and for fixed ones when they are to be ignored.
                double want = 0.0;
                const bool fixed = basis.code(j) == -2;
                if (basis.IsNonbasic(j) && !(fixed && ignore_fixed)) {
                    basis.SolveForUpdate(j, ftran);
                    want = ftran[p];
                }
                EXPECT_NEAR(row[j], want, 1e-12) << "row " << p << " column " << j;
            }
            // The pattern, when known, lists every nonzero.
            if (row.nnz() >= 0) {
                // The check goes one way only: the pattern may list positions whose value is zero,
                // but it may not miss a nonzero. A negative count means the pattern is unknown,
                // and then there is nothing to check.
                std::vector<char> listed(U(nm), 0);
                for (int k = 0; k < row.nnz(); ++k) listed[U(row.pattern()[k])] = 1;
                for (int j = 0; j < nm; ++j) {
                    if (row[j] != 0.0) {
                        EXPECT_TRUE(listed[U(j)]) << j;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ipt, BasisTableau,
                         ::testing::Values(TableauCase{"sparse_road", 30, 300}, TableauCase{"dense_road", 6, 8}),
                         [](const ::testing::TestParamInfo<TableauCase>& c) { return c.param.name; });

// Both LU updates: the kernel's own (lu_kernel 0) and Forrest-Tomlin (1).
class BasisExchange : public BasisTest, public ::testing::WithParamInterface<int> {
protected:
    // Runs before the test body, so the kernel choice is in `control_` by the time the Basis is
    // built from it.
    void SetUp() override {
        Parameters p = control_.parameters();
        p.lu_kernel = GetParam();
        control_.parameters(p);
    }
};

// Offers each structural column once. It is still nonbasic at its turn, because a column can only
// enter in its own pass. It replaces the variable at its largest tableau entry, and the factors
// are checked after every exchange.
TEST_P(BasisExchange, exchanges_keep_the_factorization_in_step_with_the_basis) {
    LoadModel(RandomRows(8, 12, 3, 11));
    Basis basis(control_, model_);
    IndexedVector ftran(8);
    int exchanges = 0;
    for (int jn = 0; jn < 12; ++jn) {
        basis.SolveForUpdate(jn, ftran);
        int pmax = 0;
        for (int p = 1; p < 8; ++p)
            if (std::fabs(ftran[p]) > std::fabs(ftran[pmax])) pmax = p;
        // Columns without a sizeable pivot are skipped, since exchanging on a small one would
        // bring the basis close to singular.
        if (std::fabs(ftran[pmax]) < 0.5) continue;
        const int jb = basis.BasicVariable(pmax);
        // The leaving variable is marked free on purpose: the exchange has to drop the mark,
        // leaving code -1 for it and pmax, not pmax + 8, for the entering one.
        basis.FreeBasicVariable(jb);
        bool exchanged = false;
        // The FTRAN for the entering column was done at the top of the loop, hence -1 here; the
        // rejection test below prepares the BTRAN instead and passes 1.
        ASSERT_EQ(basis.ExchangeIfStable(jb, jn, ftran[pmax], -1, &exchanged), 0);
        ASSERT_TRUE(exchanged);
        ++exchanges;
        EXPECT_EQ(basis.code(jn), pmax);  // plain basic
        EXPECT_EQ(basis.code(jb), -1);    // plain nonbasic
        EXPECT_FALSE(basis.FactorizationIsFresh());
        ExpectSolvesWith(basis);
    }
    EXPECT_GT(exchanges, 3);
    EXPECT_EQ(basis.updates_total(), exchanges);
    EXPECT_FALSE(std::isnan(basis.frac_ftran_sparse()));
}

// Looks for a column and position with an entry above 0.5, so that the pivot itself is no reason
// for refusal, and then offers the same exchange three times with a false tableau entry.
TEST_P(BasisExchange, rejected_updates_tighten_the_pivot_tolerance_then_give_up) {
    LoadModel(RandomRows(5, 6, 2, 13));
    Basis basis(control_, model_);
    IndexedVector ftran(5);
    // Declared outside the loops because the pair found is used afterwards; p reaches 5 when a
    // column has no suitable entry.
    int jn = 0, p = 0;
    for (; jn < 6; ++jn) {
        basis.SolveForUpdate(jn, ftran);
        for (p = 0; p < 5; ++p)
            if (std::fabs(ftran[p]) > 0.5) break;
        if (p < 5) break;
    }
    ASSERT_LT(jn, 6);
    const std::vector<int> before = basis.basic_vars();
    // A tableau entry that disagrees with the factors fails the check; on
    // fresh factors the tolerance goes 0.0625 -> 0.3 -> 0.9, then 306.
    for (int attempt = 0; attempt < 3; ++attempt) {
        basis.SolveForUpdate(basis.BasicVariable(p));  // the BTRAN; the FTRAN comes with sys > 0
        // Starts as true so that the check below proves the call resets it.
        bool exchanged = true;
        // For a true entry of 0.8 the call is told 2.6, which the value computed from the factors
        // contradicts.
        const int status = basis.ExchangeIfStable(basis.BasicVariable(p), jn, 2.0 * ftran[p] + 1.0, 1, &exchanged);
        EXPECT_FALSE(exchanged);
        EXPECT_EQ(basis.basic_vars(), before);
        // The first two refusals return 0, so a caller must look at `exchanged` and not at the
        // status alone to know whether the basis changed.
        EXPECT_EQ(status, attempt < 2 ? 0 : static_cast<int>(IPT_ERROR_basis_too_ill)) << attempt;
    }
}

INSTANTIATE_TEST_SUITE_P(ipt, BasisExchange, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& k) {
    return k.param == 0 ? std::string("kernel_update") : std::string("forrest_tomlin");
});

// Nonbasic x and basic z are inputs; the call fills in basic x, y and nonbasic z so that AI x = b
// and AI'y + z = c. With n = 9, variables 11 and 13 are the slacks of rows 2 and 4.
TEST_F(BasisTest, basic_solution_satisfies_the_equations_and_the_reduced_costs) {
    LoadModel(RandomRows(5, 9, 2, 17));
    Basis basis(control_, model_);
    ASSERT_GE(basis.Load(Statuses({0, 1, 2, 11, 13}).data()), 0);
    const int m = 5, nm = 14;
    Vector x(nm), y(m), z(nm);
    // Gives the inputs distinct nonzero values, for instance 1.5 for x[3] if it is nonbasic, so
    // that their share in both equations is tested.
    for (int j = 0; j < nm; ++j) {
        x[j] = basis.IsNonbasic(j) ? 0.5 * j : 0.0;
        z[j] = basis.IsBasic(j) ? 0.25 * j : 0.0;
    }
    // Copied before the call, since x and z are overwritten in place; the inputs must come back
    // exactly equal.
    const Vector x_nonbasic = x, z_basic = z;
    basis.ComputeBasicSolution(x, y, z);
    const SparseMatrix& AI = model_.AI();
    Vector ax(m);
    MultiplyAdd(AI, x, 1.0, ax, 'N');
    for (int i = 0; i < m; ++i) EXPECT_NEAR(ax[i], model_.b()[i], 1e-10);
    Vector aty(nm);
    MultiplyAdd(AI, y, 1.0, aty, 'T');
    for (int j = 0; j < nm; ++j) {
        EXPECT_NEAR(aty[j] + z[j], model_.c()[j], 1e-10) << j;
        EXPECT_EQ(basis.IsNonbasic(j) ? x[j] : z[j], basis.IsNonbasic(j) ? x_nonbasic[j] : z_basic[j]);
    }
}

// ---- symbolic inverse ----

struct SymbolicCase {
    const char* name;
    std::vector<std::vector<double>> rows;  // the basis matrix (n = m)
    std::vector<int> rowcounts, colcounts;
};

class BasisSymbolic : public BasisTest, public ::testing::WithParamInterface<SymbolicCase> {};

// The counts are the nonzeros per row and per column that the pattern of the basis matrix allows
// in its inverse. No Basis is built, so the matrix need not be numerically regular.
TEST_P(BasisSymbolic, counts_follow_the_block_structure) {
    const SymbolicCase& c = GetParam();
    LoadModel(c.rows);
    const int m = static_cast<int>(c.rows.size());
    std::vector<int> basic;
    for (int j = 0; j < m; ++j) basic.push_back(j);
    // No count can be -7, so an entry the call does not write shows up.
    std::vector<int> rc(U(m), -7), cc(U(m), -7);
    SymbolicInvert(model_, basic, rc.data(), cc.data());
    EXPECT_EQ(rc, c.rowcounts);
    EXPECT_EQ(cc, c.colcounts);
    // Either array alone.
    std::vector<int> only(U(m), -7);
    SymbolicInvert(model_, basic, nullptr, only.data());
    EXPECT_EQ(only, c.colcounts);
    // `only` still holds the column counts here, so the call must overwrite and not add to what it
    // finds.
    SymbolicInvert(model_, basic, only.data(), nullptr);
    EXPECT_EQ(only, c.rowcounts);
}

// In the bidiagonal case row i of the inverse depends on rows 0 to i, giving 1, 2, 3, 4. A cycle
// links all rows, so the inverse is full. In the last case rows 0 and 1 form a block of their own,
// while rows 2 and 3 also depend on it: row counts 2, 2, 4, 4 and, seen from the columns, 4, 4, 2,
// 2.
INSTANTIATE_TEST_SUITE_P(
    ipt, BasisSymbolic,
    ::testing::Values(
        SymbolicCase{"diagonal", {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 5}}, {1, 1, 1, 1}, {1, 1, 1, 1}},
        SymbolicCase{
            "lower_bidiagonal", {{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}, {1, 2, 3, 4}, {4, 3, 2, 1}},
        SymbolicCase{"one_cycle", {{1, 0, 0, 1}, {1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}}, {4, 4, 4, 4}, {4, 4, 4, 4}},
        SymbolicCase{
            "two_blocks", {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 1, 1, 1}, {0, 0, 1, 1}}, {2, 2, 4, 4}, {4, 4, 2, 2}}),
    [](const ::testing::TestParamInfo<SymbolicCase>& c) { return c.param.name; });

}  // namespace
}  // namespace linh::ipt
