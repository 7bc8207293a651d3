// The basis representation: factorisation of the heading, the three update
// forms over sequences of column replacements, refactorisation triggers,
// singular bases with their repair and diagnostics, and the condition bound.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/tests/engine_test_support.h"
#include "solvers/kova/model/var_types.h"

namespace {

using namespace kova_test;
using zb::kova::BasisRepresentation;
using zb::kova::kova_param;

// A working model over the table `a` (rows bounded above, columns [0, 10])
// with its variable bookkeeping, ready for a basis.
struct engine {
    // Without right sides each row gets the upper bound 1. Left sides pass through as given, so a
    // test that wants an equality row supplies equal values in both lists. The check for an empty
    // table has to come before a[0] is read.
    explicit engine(const dense& a, const std::vector<double>& left = {}, const std::vector<double>& right = {}) {
        lp_data lp;
        lp.a = a;
        lp.left = left;
        lp.right = right;
        if (lp.right.empty()) lp.right.assign(a.size(), 1.0);
        lp.upper.assign(a.empty() ? 0 : a[0].size(), 10.0);
        model = make_working_model(lp);
        variables = std::make_shared<zb::kova::variables_info>();
        variables->initialize_bounds(model);
        variables->initialize_to_default_status();
        // The table keeps the input numbers apart from the model, so residuals are measured
        // against what the test wrote down and not against anything the basis code holds.
        table = a;
    }

    u64 m() const { return table.size(); }
    u64 n() const { return table.empty() ? 0 : table[0].size(); }

    // Variables are numbered structurals first, then logicals: an index below n() gives a column
    // of the table, and n() + i gives the unit column of row i. With n = 3 and m = 3, column 4 is
    // (0, 1, 0). An index of n() + m() or more gives zeros.
    std::vector<double> column(u64 j) const {
        std::vector<double> c(m(), 0.0);
        for (u64 i = 0; i < m(); ++i) c[i] = j < n() ? table[i][j] : (j - n() == i ? 1.0 : 0.0);
        return c;
    }

    // The basis matrix of the heading as a dense table.
    dense basis_matrix(const BasisRepresentation& basis) const {
        // Built by position: column p of the result is the variable at heading position p, so a
        // variable listed twice yields two equal columns.
        dense b(m(), std::vector<double>(m(), 0.0));
        for (u64 p = 0; p < basis.basis_heading.size(); ++p) {
            const std::vector<double> c = column(basis.basis_heading[p]);
            for (u64 i = 0; i < m(); ++i) b[i][p] = c[i];
        }
        return b;
    }

    // Largest residual of ftran and btran of random right-hand sides.
    double solve_residual(const BasisRepresentation& basis, std::uint32_t seed) const {
        // The matrix is rebuilt from the current heading at each call, so factors that lag behind
        // the heading show up as a large residual even when both solves report success.
        const dense b = basis_matrix(basis);
        double worst = 0.0;
        for (const double density : {1.0, 0.2}) {
            const std::vector<double> rhs = random_vector(m(), seed, density);
            zb::math::vec_t<double> x = to_vec(rhs);
            // A refused solve counts as an infinite residual, so an EXPECT_LT on the result fails
            // without a separate check of the return value.
            if (!basis.ftran(x)) return inf;
            worst = std::max(worst, max_difference(multiply(b, to_std(x)), rhs));
            // ftran has overwritten its argument with the solution, so btran starts from a new
            // copy of rhs. Its result is multiplied by the transposed matrix, since it solves for
            // rows and not for positions.
            zb::math::vec_t<double> y = to_vec(rhs);
            if (!basis.btran(y)) return inf;
            worst = std::max(worst, max_difference(multiply_transposed(b, to_std(y)), rhs));
        }
        return worst;
    }

    std::shared_ptr<zb::kova::dual_model> model;
    std::shared_ptr<zb::kova::variables_info> variables;
    dense table;
};

// A rectangular random table with an identity-free structure.
dense random_table(u64 m, u64 n, double density, std::uint32_t seed) {
    // The local generator hides the struct engine inside this function. It is seeded by the
    // caller, so a case builds the same table on each run.
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    dense a(m, std::vector<double>(n, 0.0));
    for (u64 i = 0; i < m; ++i)
        for (u64 j = 0; j < n; ++j)
            if (coin(engine) < density) a[i][j] = value(engine);
    // Each column gets an entry between 0.5 and 1.5 in row j % m, over whatever was drawn there,
    // so no column is empty. With m = 6, column 7 gets its entry in row 1.
    for (u64 j = 0; j < n; ++j) a[j % m][j] = 1.0 + value(engine) * 0.5;
    return a;
}

// ---------------------------------------------------------------- update forms

struct update_case {
    // The text goes into the update_basis_rule setting unchanged, so the cases exercise the
    // reading of rule names along with the update form itself.
    const char* rule;
    u64 m;
    u64 n;
    u64 updates;
    std::uint32_t seed;
};

// GoogleTest finds this overload through the namespace of the type and uses it to print the
// parameter, which would otherwise appear as raw bytes.
void PrintTo(const update_case& c, std::ostream* os) { *os << c.rule << " m=" << c.m << " n=" << c.n; }

class basis_updates : public ::testing::TestWithParam<update_case> {};

TEST_P(basis_updates, column_replacements_keep_solves_exact) {
    const update_case c = GetParam();
    settings_root root;
    root.set(kova_param::update_basis_rule, c.rule);
    // An update that finds the count at 16 refactorises instead of adding to it, so the count
    // climbs to 16 at most and then returns to 0. The shortest cases make 40 updates, which forces
    // at least two refactorisations: the 17th and the 34th update, if none comes earlier.
    root.set(kova_param::basis_refactor_period, "16");
    engine e(random_table(c.m, c.n, 0.3, c.seed));
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    ASSERT_EQ(basis.update_count, 0);
    ASSERT_LT(e.solve_residual(basis, 1), 1e-9);

    std::mt19937 engine_rng(c.seed);
    u64 updated = 0;
    u64 refactorised = 0;
    for (u64 step = 0; step < c.updates; ++step) {
        // A non-basic entering column and the position of its largest
        // transformed entry, as a simplex pivot would choose.
        u64 entering = 0;
        // The heading holds m of the n + m variables, so n of them are non-basic at any time and
        // the draw comes to an end. A logical that left the basis earlier may enter again.
        do {
            entering = std::uniform_int_distribution<u64>(0, c.n + c.m - 1)(engine_rng);
        } while (std::find(basis.basis_heading.begin(), basis.basis_heading.end(), entering) !=
                 basis.basis_heading.end());
        // update takes the entering column already solved with the current basis, not the raw
        // column, so alpha has to be computed before the heading changes.
        zb::math::vec_t<double> alpha = to_vec(e.column(entering));
        ASSERT_TRUE(basis.ftran(alpha));
        u64 position = 0;
        // Replacing the column at position p multiplies the determinant of the basis by alpha[p].
        // The entering column is not zero, so its largest transformed entry is not zero either and
        // the new basis stays nonsingular. On a tie the lowest position wins.
        for (u64 i = 1; i < c.m; ++i)
            if (std::fabs(alpha.get(i)) > std::fabs(alpha.get(position))) position = i;
        const std::int64_t before = basis.update_count;
        ASSERT_TRUE(basis.update(entering, position, alpha)) << "step " << step;
        EXPECT_EQ(basis.basis_heading[position], entering);
        // The count tells which path the update took: 0 means fresh factors, one more than before
        // means an update added to the existing ones. Both totals are checked after the loop, so a
        // run that used one path alone does not pass.
        if (basis.update_count == 0) ++refactorised;
        if (basis.update_count == before + 1) ++updated;
        // Solving after each step ties a failure to the replacement that caused it. The bound is
        // ten times wider than the one for the fresh basis above, as errors build up over pending
        // updates.
        ASSERT_LT(e.solve_residual(basis, static_cast<std::uint32_t>(step + 7)), 1e-8)
            << c.rule << " after update " << step << " (count " << basis.update_count << ")";
    }
    EXPECT_GT(updated, 0u);
    EXPECT_GT(refactorised, 0u) << "the refactorisation period forces fresh factors";
    EXPECT_LE(basis.update_count, 16);
}

// Each case is rule, m, n, updates, seed. A new case needs more than 16 updates, or the check that
// at least one refactorisation took place has nothing to force it.
INSTANTIATE_TEST_SUITE_P(engine, basis_updates,
                         ::testing::Values(update_case{"pf", 6, 9, 40, 1}, update_case{"product_form", 30, 50, 70, 2},
                                           update_case{"MPF", 6, 9, 40, 3},
                                           update_case{"middle_product_form", 30, 50, 70, 4},
                                           update_case{"FT", 6, 9, 40, 5}, update_case{"forrest_tomlin", 30, 50, 70, 6},
                                           update_case{"fts", 45, 60, 40, 7}));

TEST(basis_representation, product_form_refactorises_when_the_pivot_vanishes) {
    settings_root root;
    engine e({{2, 1, 0}, {0, 1, 1}, {1, 0, 3}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    // alpha with a zero at the position cannot become an eta: instead of
    // leaving the factors behind the heading, the basis refactorises.
    zb::math::vec_t<double> alpha(3, 0.0);
    ASSERT_TRUE(basis.update(1, 1, alpha));
    EXPECT_EQ(basis.update_count, 0);
    // The heading goes from {3, 4, 5} to {3, 1, 5}. Column 1 is (1, 1, 0), so the real pivot would
    // have been 1 and the new basis is nonsingular, which is why the forced factorisation
    // succeeds.
    EXPECT_EQ(basis.basis_heading[1], 1u);
    EXPECT_LT(e.solve_residual(basis, 3), 1e-12);
}

TEST(basis_representation, an_update_that_makes_the_basis_singular_fails_and_can_be_repaired) {
    settings_root root;
    root.set(kova_param::update_basis_rule, "mpf");
    // The flag is static and shared by all bases in the process. Setting it keeps the singular
    // basis below from writing a dump, for which this test has set up no log folder.
    BasisRepresentation::s_singular_dumped = true;
    engine e({{1, 2}, {0, 0}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    // Column 0 into the place of row 1's logical leaves row 1 uncovered.
    zb::math::vec_t<double> alpha = to_vec(e.column(0));
    // The start basis is the identity, so alpha stays (1, 0) and its entry at position 1 is zero.
    // The heading becomes {2, 0}, two copies of the column (1, 0).
    ASSERT_TRUE(basis.ftran(alpha));
    EXPECT_FALSE(basis.update(0, 1, alpha));
    // No factors of this heading exist: neither a second refactorisation
    // nor a solve may pretend otherwise.
    EXPECT_TRUE(basis.factorization_failed);
    // A failed factorisation is remembered: asking again returns false, unlike the skip for fresh
    // factors, which returns true.
    EXPECT_FALSE(basis.refactorization());
    zb::math::vec_t<double> x = to_vec({1, 1});
    EXPECT_FALSE(basis.ftran(x));
    EXPECT_FALSE(basis.btran(x));
    BasisRepresentation::index_list removed;
    BasisRepresentation::index_list added;
    ASSERT_TRUE(basis.repair_singular_basis(removed, added));
    // One of the two columns that share row 0 gives way to row 1's logical.
    ASSERT_EQ(removed.size(), 1u);
    // Variables 2 and 0 have the same column here, so which of them is dropped depends on the
    // pivot order and the test accepts either.
    EXPECT_TRUE(removed[0] == 0 || removed[0] == 2) << removed[0];
    // The logical of row i has index n + i, so with two structurals the logical of row 1 is 3.
    EXPECT_EQ(added, (BasisRepresentation::index_list{3}));
    EXPECT_EQ(basis.update_count, 0);
    EXPECT_FALSE(basis.factorization_failed);
    EXPECT_LT(e.solve_residual(basis, 5), 1e-12);
}

TEST(basis_representation, update_at_the_period_refactorises) {
    settings_root root;
    // With period 1 the first update brings the count to 1, and the second one finds the period
    // reached and refactorises.
    root.set(kova_param::basis_refactor_period, "1");
    engine e({{2, 1}, {1, 3}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    zb::math::vec_t<double> alpha = to_vec(e.column(0));
    basis.ftran(alpha);
    ASSERT_TRUE(basis.update(0, 0, alpha));
    EXPECT_EQ(basis.update_count, 1);
    // This alpha is solved with the updated basis {0, 3}, whose matrix is [[2, 0], [1, 1]]. Column
    // 1 = (1, 3) becomes (0.5, 2.5), so the pivot at position 1 is 2.5.
    alpha = to_vec(e.column(1));
    basis.ftran(alpha);
    ASSERT_TRUE(basis.update(1, 1, alpha));
    EXPECT_EQ(basis.update_count, 0);
    EXPECT_EQ(basis.basis_heading, (BasisRepresentation::index_list{0, 1}));
    EXPECT_LT(e.solve_residual(basis, 2), 1e-12);
}

TEST(basis_representation, alternative_product_form_is_refused_once_updates_are_pending) {
    settings_root root;
    root.set(kova_param::update_basis_rule, "APF");
    engine e({{2, 1}, {1, 3}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    EXPECT_LT(e.solve_residual(basis, 2), 1e-12) << "a fresh basis solves through the LU";
    zb::math::vec_t<double> alpha = to_vec(e.column(0));
    basis.ftran(alpha);
    // The rule is accepted at init and the fresh factors solve as usual. The refusal comes with
    // the first replacement, as a false return and a log message.
    EXPECT_FALSE(basis.update(0, 0, alpha));
    EXPECT_TRUE(root.contains("alternative_product_form update type not implemented"));
}

// ---------------------------------------------------------------- settings and start

TEST(basis_representation, update_rule_texts) {
    // Upper and lower case are read alike. Each text is compared as a whole setting value, with
    // the text itself as the failure message.
    const std::vector<std::pair<std::string, zb::kova::update_basis_type>> cases = {
        {"FTS", zb::kova::update_basis_type::forrest_tomlin},
        {"Forrest_Tomlin", zb::kova::update_basis_type::forrest_tomlin},
        {"ft", zb::kova::update_basis_type::forrest_tomlin},
        {"MPF", zb::kova::update_basis_type::middle_product_form},
        {"apf", zb::kova::update_basis_type::alternative_product_form},
        {" pf", zb::kova::update_basis_type::product_form},
        {"product-form", zb::kova::update_basis_type::product_form},
        {"", zb::kova::update_basis_type::product_form},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(zb::kova::get_update_basis_type(text), expected) << text;
    EXPECT_EQ(zb::kova::get_initial_basis_rule("TRIANG"), zb::kova::initial_basis_rule::triangular);
    EXPECT_EQ(zb::kova::get_initial_basis_rule("Maros"), zb::kova::initial_basis_rule::maros);
    // A start from the logicals is what the rule none stands for, so a text that names no crash
    // rule leads there.
    EXPECT_EQ(zb::kova::get_initial_basis_rule("slack"), zb::kova::initial_basis_rule::none);
}

TEST(basis_representation, start_messages_of_the_crash_rules) {
    struct start_case {
        const char* rule;
        const char* scaling;
        bool equality_row;
        const char* expected;
    };
    const std::vector<start_case> cases = {
        {"triangular", "false", false,
         "Crash is set to (2) but there is no equality rows to remove from initial all slack basis. Starting from "
         "there."},
        {"bixby", "false", true,
         "Bixby initial basis algorithm requires the problem to be scaled. Skipping Bixby's algorithm."},
        {"bixby", "true", true, "complete_bixby_basis is not implemented. Candidates size = 2"},
        {"maros", "false", true, "complete_maros_basis() is not implemented: only_allow_zero_cost_column = 1"},
    };
    // Each case has its own settings root, so neither its settings nor its messages can satisfy
    // the check of the next case.
    for (const auto& c : cases) {
        settings_root root;
        root.set(kova_param::initial_basis_rule, c.rule);
        root.set(kova_param::use_scaling, c.scaling);
        // Row 0 is an equality row when its left side equals its right side 1, and is bounded
        // above only when the left side is -inf. Row 1 is an inequality in all cases.
        engine e({{1, 1}, {0, 1}}, {c.equality_row ? 1.0 : -inf, -inf}, {1.0, 1.0});
        BasisRepresentation basis;
        basis.init(e.model, e.variables, true);
        EXPECT_TRUE(root.contains(c.expected)) << c.rule;
        // With two structurals the logicals are 2 and 3. A crash rule that is skipped or not
        // implemented must leave a usable start behind, not a half-filled heading.
        EXPECT_EQ(basis.basis_heading, (BasisRepresentation::index_list{2, 3})) << c.rule << ": all-logical start";
    }
    settings_root root;
    // Only the update rule is set here, so the other values in the two messages are the defaults
    // of their parameters. The rule is reported both as typed and as understood.
    root.set(kova_param::update_basis_rule, "PF");
    engine e(dense{{1.0}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    EXPECT_TRUE(
        root.contains("Basis refactoring period = 64; initial basis rule = <triangular>; update basis rule = <PF>"
                      "(product_form)"));
    EXPECT_TRUE(root.contains(
        "LU decomposition parameters: singularity threshold = 1e-10; pivot threshold = 0.01; Markowitz-Zlatev "
        "parameter = 3; sparse mat zero count limit = 1000"));
}

// Equality rows 0.01 x_j + x_{j+1} = b_j: the crash takes every column, a
// triangle whose solves grow by 100 per row. Its factors reproduce the
// matrix, yet a solve with them misses by far more than the values. The
// crash within the rows' pivots refuses x_{j+1} beside x_j's pivot 0.01 and
// takes the row's logical instead, whose pivot 1 lets x_{j+2} in: every
// other column, and factors that solve to round-off.
TEST(basis_representation, a_crash_whose_triangle_grows_is_rebuilt_within_its_pivots) {
    settings_root root;
    constexpr u64 k = 30;
    dense a(k, std::vector<double>(k, 0.0));
    // Column j holds 0.01 in row j and 1 in row j - 1, which makes the table upper triangular with
    // small pivots.
    for (u64 j = 0; j < k; ++j) {
        a[j][j] = 0.01;
        if (j > 0) a[j - 1][j] = 1.0;
    }
    // Equal left and right sides turn each row into an equality row, so the crash is free to
    // replace all 30 logicals.
    const std::vector<double> sides(k, 1.0);
    engine e(a, sides, sides);
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    BasisRepresentation::index_list every_column;
    every_column.fill_range(k, 0);
    ASSERT_EQ(basis.basis_heading, every_column);
    // Back substitution starts at the last row and multiplies by about 100 per row, so over 30
    // rows the growth is near 100^30 = 1e60, far above the 1e40 asked for here.
    EXPECT_GT(basis.solve_error_of_ones(), 1.0);
    EXPECT_GT(basis.compute_upper_bound_condition_number(), 1e40);

    // The argument bounds the size of a row's other entries relative to its pivot. Beside the
    // pivot 0.01 an entry of 1 has ratio 100 and is refused, beside a logical's pivot 1 it has
    // ratio 1 and is let in.
    ASSERT_TRUE(basis.start_from_bounded_crash(1.0));
    BasisRepresentation::index_list every_other_column;
    every_other_column.fill_range(k, k);
    // The list starts as the logicals 30 to 59 and its even positions are then overwritten, which
    // gives {0, 31, 2, 33, ...}.
    for (u64 j = 0; j < k; j += 2) every_other_column[j] = j;
    EXPECT_EQ(basis.basis_heading, every_other_column);
    EXPECT_LE(basis.solve_error_of_ones(), 1e-15);
    EXPECT_LT(e.solve_residual(basis, 7), 1e-12);
    // Ratios up to 100 keep the whole triangle again.
    ASSERT_TRUE(basis.start_from_bounded_crash(100.0));
    EXPECT_EQ(basis.basis_heading, every_column);
}

TEST(basis_representation, refactorization_is_skipped_while_factors_are_fresh) {
    settings_root root;
    engine e({{2, 1}, {1, 3}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    // A fresh basis keeps its factors even when the heading is changed
    // behind its back.
    basis.basis_heading = {0, 1};
    EXPECT_TRUE(basis.refactorization());
    // The factors still describe the two logicals, with one entry each. Columns 0 and 1 hold four
    // entries between them, so a factorisation of the new heading would show here. To take up a
    // heading edited by hand, use update_with_force_refactorization.
    EXPECT_EQ(basis.lu.factor_data.get_cell_count(), 2u);
}

// ---------------------------------------------------------------- condition bound

TEST(basis_representation, condition_bound_of_the_start) {
    settings_root root;
    engine e({{2, 0}, {0, 4}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    EXPECT_EQ(basis.compute_upper_bound_condition_number(), 1.0) << "all-logical basis";
    // The arguments are the entering variable and its position. After both calls the heading is
    // {0, 1} and the matrix is diag(2, 4).
    basis.update_with_force_refactorization(0, 0);
    basis.update_with_force_refactorization(1, 1);
    // ||B||_inf = 4, ||U^-1|| bound = 1/2.
    EXPECT_EQ(basis.compute_upper_bound_condition_number(), 2.0);
    // A bound read from the factors describes the heading only while no update is pending. With
    // any count other than 0 the method logs a message and returns inf.
    basis.update_count = 3;
    EXPECT_EQ(basis.compute_upper_bound_condition_number(), inf);
    EXPECT_TRUE(root.contains("Basis should be refactorized! (updates = 3)"));
}

TEST(basis_representation, an_empty_model_never_gets_factorised) {
    settings_root root;
    auto model = std::make_shared<zb::kova::dual_model>();
    auto variables = std::make_shared<zb::kova::variables_info>();
    BasisRepresentation basis;
    basis.init(model, variables, false);
    EXPECT_TRUE(root.contains("LP model not initialized"));
    // A count of -1 marks a basis that has not been factorised, as opposed to 0 for fresh factors.
    // Code that tests the count must treat the two differently.
    EXPECT_EQ(basis.update_count, -1);
    EXPECT_EQ(basis.compute_upper_bound_condition_number(), inf);
    EXPECT_TRUE(root.contains("Basis should be refactorized! (updates = -1)"));
    // A null model is a case of its own: init returns with another message than for a model that
    // exists but holds nothing.
    std::shared_ptr<zb::kova::dual_model> missing;
    BasisRepresentation other;
    other.init(missing, variables, false);
    EXPECT_TRUE(root.contains("Input LP model is empty!"));
}

// ---------------------------------------------------------------- singular bases

TEST(basis_representation, repair_refuses_when_the_logical_is_already_basic) {
    settings_root root;
    engine e({{1, 2}, {3, 4}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    BasisRepresentation::index_list removed;
    BasisRepresentation::index_list added;
    EXPECT_FALSE(basis.repair_singular_basis(removed, added)) << "nothing unpivoted";
    // The lists are filled by hand to mimic a failed factorisation. Position 1 would have to take
    // the logical of row 0, variable 0 + 2 = 2, but the heading {2, 3} already has it at position
    // 0, and a second copy would make the basis singular.
    basis.lu.factor_data.unpivoted_cols = {1};
    basis.lu.factor_data.unpivoted_rows = {0};
    EXPECT_FALSE(basis.repair_singular_basis(removed, added));
    EXPECT_TRUE(
        root.contains("Singular-basis repair: slack var 2 (row 0) already basic at pos 0; cannot repair safely."));
    // The repair pairs each unpivoted position with an unpivoted row, so one position against two
    // rows is refused.
    basis.lu.factor_data.unpivoted_rows = {0, 1};
    EXPECT_FALSE(basis.repair_singular_basis(removed, added)) << "lists of unequal length";
}

// Owns a uniquely named folder for the lifetime of the object and removes it with all its contents
// at the end of the scope.
class temp_folder {
public:
    temp_folder() {
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array and not a pointer to a literal. On failure the path stays empty.
        char pattern[] = "/tmp/velmar_kova_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made != nullptr) m_path = made;
    }
    ~temp_folder() {
        std::error_code error;
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// A file that cannot be opened gives an empty string, so a missing dump fails the comparison
// instead of raising an exception.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(basis_representation, singular_basis_diagnostics_are_logged_and_dumped_into_the_log_folder_once) {
    temp_folder logs;
    ASSERT_FALSE(logs.path().empty());
    // Two levels below the temporary folder, so that a path such as ../../logs would still land
    // inside it, where the test can look for it and the cleanup removes it.
    const std::string work = logs.path() + "/a/b";
    std::filesystem::create_directories(work);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(work);
    zb::fs::file_system files;
    {
        // The root keeps using the file system through the pointer, so files is declared first and
        // outlives it.
        settings_root root(&files);
        root.set(zb::core_param::log_file_folder, logs.path() + "/log_folder");
        BasisRepresentation::s_singular_dumped = false;
        // Row 1 is touched by nothing once column 0 replaces its logical.
        engine e({{1, 2}, {0, 0}});
        BasisRepresentation basis;
        basis.init(e.model, e.variables, false);
        EXPECT_FALSE(basis.update_with_force_refactorization(0, 1));
        EXPECT_TRUE(root.contains("Singular-basis diag: all 2 basis variables are distinct (no duplicates)."));
        EXPECT_TRUE(root.contains_part("Singular-basis diag: dependent pos = "));
        EXPECT_TRUE(root.contains(
            "Singular-basis diag: EMPTY basis row 1 (uncovered); its slack var = 3 is NOT in basis0; var bookkept at "
            "position 1 = 0 (structural)."));
        const std::string dump = logs.path() + "/log_folder/singular_basis_dump.txt";
        EXPECT_TRUE(root.contains("Singular-basis diag: basis dumped to <" + dump +
                                  "> (n = 2, nnz = 2). Check rank externally (numpy/scipy)."));
        // The heading is {2, 0} and both columns are (1, 0): one entry in row 0 for each position
        // and none in row 1, hence nnz = 2.
        EXPECT_EQ(read_file(dump), "# singular basis dump: n = 2 (square); format: row col value (0-based)\n"
                                   "0 0 1\n0 1 1\n");
        EXPECT_FALSE(std::filesystem::exists(work + "/../../logs")) << "nothing beside the working directory's parents";

        // A second singular basis in the process writes and logs nothing more.
        std::filesystem::remove(dump);
        // The log is cleared and the dump was removed just before, so anything found below must
        // come from the second failure.
        root.log().reset();
        BasisRepresentation again;
        again.init(e.model, e.variables, false);
        EXPECT_FALSE(again.update_with_force_refactorization(0, 1));
        EXPECT_FALSE(root.contains_part("Singular-basis diag"));
        EXPECT_FALSE(std::filesystem::exists(dump));
    }
    // The working directory belongs to the whole process. It is restored before logs goes out of
    // scope and removes the folder.
    std::filesystem::current_path(previous);
}

TEST(basis_representation, duplicate_heading_entries_are_named_by_the_diagnostics) {
    temp_folder logs;
    zb::fs::file_system files;
    settings_root root(&files);
    root.set(zb::core_param::log_file_folder, logs.path());
    BasisRepresentation::s_singular_dumped = false;
    engine e({{1, 2}, {3, 4}});
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    // Variable 1 at both positions gives the matrix [[2, 2], [4, 4]]: singular, yet with entries
    // in both rows. That is why the messages below name a duplicate but no empty row.
    basis.basis_heading = {1, 1};
    EXPECT_FALSE(basis.update_with_force_refactorization(1, 1));
    EXPECT_TRUE(root.contains(
        "Singular-basis diag: DUPLICATE basis variables: count = 1, first = 1  => P3 (basis bookkeeping bug)."));
    EXPECT_TRUE(root.contains(
        "Singular-basis diag: no empty basis rows (singularity is from a dependent column block, not an uncovered "
        "row)."));
    EXPECT_TRUE(std::filesystem::exists(logs.path() + "/singular_basis_dump.txt"));
}

// ---------------------------------------------------------------- Forrest-Tomlin hand-over

TEST(basis_representation, forrest_tomlin_hand_over_checks_all_columns_once_then_probes) {
    settings_root root;
    root.set(kova_param::update_basis_rule, "ft");
    // The flag is static, so an earlier test may have used up the full check. Clearing it makes
    // the result independent of the test order.
    BasisRepresentation::s_fts_full_check_done = false;
    engine e(random_table(40, 45, 0.2, 9));
    BasisRepresentation basis;
    basis.init(e.model, e.variables, false);
    // The heading is written directly, and the forced refactorisation after it builds the factors
    // for all 40 columns at once. Column j has an entry of at least 0.5 in row j.
    for (u64 j = 0; j < 40; ++j) basis.basis_heading[j] = j;
    ASSERT_TRUE(basis.update_with_force_refactorization(0, 0));
    EXPECT_TRUE(root.contains_part("FTS: factorization full self-check passed (ftran rel = "));
    EXPECT_TRUE(root.contains_part(" over 40 columns)."));
    root.log().reset();
    ASSERT_TRUE(basis.update_with_force_refactorization(1, 1));
    EXPECT_FALSE(root.contains_part("FTS: factorization")) << "a probed check is silent";
    EXPECT_LT(e.solve_residual(basis, 4), 1e-9);
}

}  // namespace
