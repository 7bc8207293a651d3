// Curtis-Reid scaling factors on small hand-checked matrices, and the
// detection of linearly dependent constraint rows.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/kova/model/redundant_rows.h"
#include "solvers/kova/model/scaling.h"
#include "solvers/kova/model/tests/engine_test_support.h"
#include "solvers/kova/model/var_types.h"

namespace {

using namespace kova_test;

// An LP model whose constraint matrix the test may edit directly.
class open_model : public zb::lp::lp_model {
public:
    // Returns the inherited member itself, so edits change the model in place.
    zb::math::sparse_matrix_t<double>& matrix() { return constraint_matrix; }
    void set_objective_offset_for_test(double v) { objective_offset = v; }
};

// The empty lists leave row sides, column bounds and costs to make_model. Its result is copied
// into an open_model because only this type has the test accessors.
open_model model_of(const dense& a) {
    open_model model;
    const auto loaded = make_model(lp_data{a, {}, {}, {}, {}, {}});
    model.assign_from(*loaded);
    return model;
}

// An empty vector gives -inf.
double largest(const zb::math::vec_t<double>& v) {
    double best = -inf;
    for (u64 i = 0; i < v.size(); ++i) best = std::max(best, v.get(i));
    return best;
}

// ---------------------------------------------------------------- scaling

TEST(curtis_reid_scale, without_iterations_rows_take_the_geometric_mean) {
    // Limit 0 skips the iteration, so the column logarithms stay 0. Row 0 gives exp((ln 1 + ln 4)
    // / 2) = 2; row 1 has the single stored entry 2, since the 0 is not stored. Balancing then
    // divides R and multiplies C by sqrt(2).
    open_model model = model_of({{1, 4}, {2, 0}});
    ASSERT_TRUE(zb::kova::curtis_reid_scale(model, 1e-10, 0));
    const auto& r = model.get_row_scale();
    const auto& c = model.get_col_scale();
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(c.size(), 2u);
    // Before balancing R = (2, 2) and C = (1, 1); f = sqrt(2).
    EXPECT_NEAR(c.get(0), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(c.get(1), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(r.get(0), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(r.get(1), std::sqrt(2.0), 1e-15);
}

TEST(curtis_reid_scale, uniform_magnitudes_scale_to_one_at_once) {
    // Each row and column has two entries of magnitude 3, so the row means ln 3 explain every
    // column sum and the starting residual is 0. The loop leaves in its first pass with gamma = 0;
    // R = 3 and C = 1 balance to sqrt(3) each. Signs drop out because only magnitudes enter the
    // logarithms.
    open_model model = model_of({{3, -3, 0}, {0, 3, 3}, {-3, 0, 3}});
    ASSERT_TRUE(zb::kova::curtis_reid_scale(model, 1e-10, 100));
    const auto& r = model.get_row_scale();
    const auto& c = model.get_col_scale();
    for (u64 i = 0; i < 3; ++i)
        for (u64 j = 0; j < 3; ++j)
            if (model.get_cell_value(i, j) != 0.0) {
                // The product is checked rather than the single factors because balancing leaves
                // it alone; zero cells take no part in the fit and prescribe no product.
                EXPECT_NEAR(r.get(i) * c.get(j), 3.0, 1e-12);
            }
    // This is the balancing itself, which the products above cannot show.
    EXPECT_NEAR(largest(r), largest(c), 1e-15);
}

TEST(curtis_reid_scale, factors_reach_the_least_squares_optimum) {
    const dense a = {{1e4, 2e-3, 0}, {3e2, 0, 5e-4}, {0, 7e1, 1e-2}, {4e3, 1e-1, 0}};
    open_model model = model_of(a);
    // The system has three column unknowns, so conjugate gradients need at most three passes in
    // exact arithmetic; the tolerance, not the limit of 100, is meant to end the loop.
    ASSERT_TRUE(zb::kova::curtis_reid_scale(model, 1e-10, 100));
    const auto& r = model.get_row_scale();
    const auto& c = model.get_col_scale();
    double before = 0.0;
    double after = 0.0;
    for (u64 i = 0; i < a.size(); ++i)
        for (u64 j = 0; j < 3; ++j) {
            // Zeros are not stored, and their logarithm would be infinite.
            if (a[i][j] == 0.0) continue;
            const double l = std::log(std::fabs(a[i][j]));
            before += l * l;
            // The squared logarithm of the scaled entry is one term of the sum the fit minimises;
            // `before` is the same sum with all factors 1.
            const double s = std::log(std::fabs(a[i][j]) / (r.get(i) * c.get(j)));
            after += s * s;
        }
    // The least-squares optimum of this pattern, from an independent dense
    // solve of the normal equations, is 20.48209305213142 (against 327.109).
    EXPECT_NEAR(before, 327.1090381088818, 1e-9);
    EXPECT_NEAR(after, 20.48209305213142, 1e-9);
    // The bound is relative because the size of the balanced factors is not fixed by the test.
    EXPECT_NEAR(largest(r), largest(c), 1e-12 * largest(c));
    ASSERT_TRUE(model.apply_scaling());
}

TEST(curtis_reid_scale, empty_rows_and_stored_zeros) {
    // Row 1 has no entry: rho = 0, R = 1 before balancing.
    open_model model = model_of({{4, 0}, {0, 0}, {0, 4}});
    // Rows 0 and 2 give R = 4 and every column C = 1, so f = 2. Balancing covers the empty row
    // too, taking its factor from 1 to 1/2.
    ASSERT_TRUE(zb::kova::curtis_reid_scale(model, 1e-10, 0));
    const double f = model.get_col_scale().get(0);
    EXPECT_NEAR(f, 2.0, 1e-15) << "f = sqrt(max R / max C) = sqrt(4)";
    EXPECT_NEAR(model.get_row_scale().get(1), 1.0 / f, 1e-15);

    // A stored zero counts in the row's entry count but not in its logarithms.
    open_model zeros = model_of({{4, 1}, {0, 2}});
    zeros.matrix().set_cell_value(0, 1, 0.0, false);
    // Guards the premise: had the zero been dropped, row 0 would have one entry and R0 = 4 before
    // balancing instead of 2.
    ASSERT_EQ(zeros.get_cells(), 3u);
    ASSERT_TRUE(zb::kova::curtis_reid_scale(zeros, 1e-10, 0));
    // R0 = exp(ln 4 / 2) = 2, R1 = 2; C = (1, 1); f = sqrt(2).
    EXPECT_NEAR(zeros.get_row_scale().get(0), std::sqrt(2.0), 1e-15);
}

TEST(curtis_reid_scale, degenerate_shapes) {
    // With no rows and no columns both maxima keep their start value, the ratio is 1 and the call
    // succeeds with empty factors.
    open_model none;
    ASSERT_TRUE(zb::kova::curtis_reid_scale(none, 1e-10, 100));
    EXPECT_EQ(none.get_row_scale().size(), 0u);
    EXPECT_EQ(none.get_col_scale().size(), 0u);

    open_model columns_only;
    // Without rows the row maximum stays at -DBL_MAX, so the ratio is negative, f is 0 and every
    // column factor is multiplied to 0.
    columns_only.matrix().update_column_count(3);
    ASSERT_TRUE(zb::kova::curtis_reid_scale(columns_only, 1e-10, 100));
    EXPECT_EQ(to_std(columns_only.get_col_scale()), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(columns_only.get_row_scale().size(), 0u);

    open_model rows_only;
    // Without columns f is 0 again, but the division of the row factors by f is skipped, so they
    // keep exp(0) = 1.
    rows_only.matrix().update_row_count(2);
    ASSERT_TRUE(zb::kova::curtis_reid_scale(rows_only, 1e-10, 100));
    EXPECT_EQ(to_std(rows_only.get_row_scale()), (std::vector<double>{1, 1}));
    EXPECT_EQ(rows_only.get_col_scale().size(), 0u);
}

// ---------------------------------------------------------------- redundant rows

struct redundancy_case {
    std::string name;
    dense a;
    // Zero-based row indices; the comparison is on whole vectors, so order counts too.
    std::vector<u64> expected;
};

// Rows, then columns, whose largest entry lies below the threshold 1e-6 get
// the power of two that brings it into [1, 2); all other factors are 1.
TEST(scale_tiny_lines, rows_then_columns_below_the_threshold_get_unit_factors) {
    struct tiny_case {
        const char* name;
        dense a;
        std::vector<double> rows, cols;
    };
    const double r7 = std::ldexp(1.0, -24);  // 1e-7 = 1.68 * 2^-24
    // In the second case the row's largest entry is 2e-7 = 1.68 * 2^-23, and the second row keeps
    // both columns ordinary. In the third each row has a large entry, so only column 0 is tiny.
    // The last shows that the comparison with the threshold is strict.
    const tiny_case cases[] = {
        {"a tiny row", {{1e-7}}, {r7}, {1}},
        {"a tiny row beside an ordinary one", {{1e-7, 2e-7}, {1, 3}}, {std::ldexp(1.0, -23), 1}, {1, 1}},
        {"a tiny column", {{1e-7, 1}, {3e-8, 2}}, {1, 1}, {r7, 1}},
        {"entries at the threshold", {{1e-6, 1}}, {1, 1}, {1, 1}},
    };
    for (const tiny_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_model model = model_of(c.a);
        const zb::kova::tiny_line_counts counts = zb::kova::scale_tiny_lines(model, 1e-6);
        u64 scaled_rows = 0;
        u64 scaled_cols = 0;
        // A factor other than 1 identifies a scaled line: it never exceeds the line's largest
        // entry, which lies below 1e-6, so it cannot be 1 by chance.
        for (double f : c.rows) scaled_rows += f != 1.0 ? 1 : 0;
        for (double f : c.cols) scaled_cols += f != 1.0 ? 1 : 0;
        EXPECT_EQ(counts.rows, scaled_rows);
        EXPECT_EQ(counts.cols, scaled_cols);
        if (scaled_rows + scaled_cols == 0) {
            // With nothing to scale the factors are not stored at all, so the size checks below do
            // not apply.
            EXPECT_TRUE(model.get_row_scale().is_empty());
            continue;
        }
        ASSERT_EQ(model.get_row_scale().size(), c.rows.size());
        ASSERT_EQ(model.get_col_scale().size(), c.cols.size());
        // Exact comparison is right here, since powers of two carry no rounding.
        for (u64 i = 0; i < c.rows.size(); ++i) EXPECT_EQ(model.get_row_scale().get(i), c.rows[i]) << "row " << i;
        for (u64 j = 0; j < c.cols.size(); ++j) EXPECT_EQ(model.get_col_scale().get(j), c.cols[j]) << "col " << j;
    }
}

// The costs are multiplied by the shared rule's power of two (tiny ones
// raised, huge ones brought down), the offset with them and the scale factor
// divided by it, so the objective value stays; ordinary costs stay.
TEST(scale_objective, costs_get_the_shared_factor_and_keep_the_objective_value) {
    struct cost_case {
        const char* name;
        std::vector<double> costs;
        double offset;
        double factor;
    };
    // In the second case 2.936e12 * 2^-22 is about 7.0e5, while 2^-21 would still leave 1.4e6.
    // All-zero costs give no magnitude to scale by and keep factor 1.
    const cost_case cases[] = {
        // 3e-8 reaches 1e-4 at 2^12.
        {"costs of 1e-7", {1e-7, -3e-8}, 2e-7, std::ldexp(1.0, 12)},
        {"costs of 1e12", {1.24e12, -2.936e12}, 5e11, std::ldexp(1.0, -22)},
        {"ordinary costs", {3, -1}, 5.0, 1.0},
        {"no costs", {0, 0}, 0.0, 1.0},
    };
    for (const cost_case& c : cases) {
        SCOPED_TRACE(c.name);
        open_model model = model_of({{1, 2}});
        for (u64 j = 0; j < c.costs.size(); ++j) model.set_objective_coef(j, c.costs[j]);
        model.set_objective_offset_for_test(c.offset);
        // The objective at the point x = (3, 5). The choice is arbitrary, because the value must
        // be preserved at every x.
        const double before = c.costs[0] * 3.0 + c.costs[1] * 5.0 + c.offset;
        EXPECT_EQ(zb::kova::scale_objective(model, 1e-7), c.factor);
        // Multiplying by a power of two is exact in this range, so the costs can be compared
        // without a tolerance.
        for (u64 j = 0; j < c.costs.size(); ++j) EXPECT_EQ(model.get_objective_coef(j), c.costs[j] * c.factor);
        // The scale factor multiplies the offset as well; an offset left unscaled would show up as
        // a difference here.
        const double after =
            model.get_objective_scale_factor() *
            (model.get_objective_coef(0) * 3.0 + model.get_objective_coef(1) * 5.0 + model.get_objective_offset());
        EXPECT_DOUBLE_EQ(after, before);
    }
}

TEST(redundant_rows, dependent_rows_are_listed_after_the_rows_they_depend_on) {
    // A dependent row is reported by its own index, and the row it repeats is not. In the sum case
    // row 2 is row 0 plus row 1; in the scaled case row 1 is twice row 0 although the columns
    // differ by more than seven decades. A zero row counts as dependent.
    const std::vector<redundancy_case> cases = {
        {"two identical rows", {{1, 2, 0}, {0, 1, 1}, {1, 2, 0}}, {2}},
        {"a multiple by 1e3", {{1, 2, 0}, {1e3, 2e3, 0}}, {1}},
        {"a remainder far below the relative threshold", {{1, 1}, {1, 1 + 1e-9}}, {1}},
        {"a remainder above it", {{1, 1}, {1, 1.001}}, {}},
        {"a zero row", {{1, 0}, {0, 0}, {0, 3}}, {1}},
        {"a sum of earlier rows", {{1, 2, 0, 0}, {0, 1, 3, 1}, {1, 3, 3, 1}}, {2}},
        {"scaled columns", {{1e-4, 5e3}, {2e-4, 1e4}, {0, 1}}, {1}},
        {"independent rows", {{2, 0, 1}, {0, 3, 0}, {1, 1, 1}}, {}},
    };
    for (const auto& c : cases) {
        // The leftover 99 must vanish: the result replaces the contents of the vector rather than
        // extending it.
        zb::zb_vector<u64> rows{99};
        const u64 count = zb::kova::rank_revealing_redundant_rows(to_sparse(c.a), rows);
        EXPECT_EQ(std::vector<u64>(rows.begin(), rows.end()), c.expected) << c.name;
        EXPECT_EQ(count, c.expected.size()) << c.name;
    }
    // A matrix without rows must also clear the vector, not just return 0.
    zb::zb_vector<u64> rows{7};
    EXPECT_EQ(zb::kova::rank_revealing_redundant_rows(zb::math::sparse_matrix_t<double>(), rows), 0u);
    EXPECT_TRUE(rows.empty());
}

TEST(redundant_rows, freed_rows_get_free_logicals_and_a_message) {
    zb::testing::log_capture log;
    lp_data lp;
    // Row 2 is twice row 0 and its sides are twice as large, so the dependency is consistent. With
    // two columns, the logical of row i has index 2 + i, which makes row 2's logical variable 4.
    lp.a = {{1, 2}, {0, 1}, {2, 4}};
    lp.left = {1, 0, 2};
    lp.right = {1, 5, 2};
    auto model = make_working_model(lp);
    zb::kova::variables_info info;
    info.initialize_bounds(model);
    // Five entries: two columns and three logicals.
    info.transform_to_dual_phase_one_problem(1e-8, zb::math::vec_t<double>(5, 0.0));
    // A copy, taken before the detection changes the bounds, for the comparison with the untouched
    // variables below.
    const auto lower = info.lower_bounds;
    zb::zb_vector<bool> freed;
    EXPECT_EQ(zb::kova::detect_and_free_redundant_rows(model->get_constraint_matrix(), info, freed), 1u);
    // One flag per row, not per variable.
    EXPECT_EQ(freed, (zb::zb_vector<bool>{false, false, true}));
    EXPECT_EQ(info.bound_types[4], zb::kova::variable_bound_type::free);
    EXPECT_EQ(info.lower_bounds[4], -inf);
    EXPECT_EQ(info.upper_bounds[4], inf);
    // The saved bounds must open together with the current ones, or restoring them would bring the
    // row's limits back.
    EXPECT_EQ(info.saved_lower_bounds[4], -inf);
    EXPECT_EQ(info.saved_upper_bounds[4], inf);
    for (u64 j = 0; j < 4; ++j) EXPECT_EQ(info.lower_bounds[j], lower[j]);
    EXPECT_TRUE(log.contains(
        "Presolve: A has 1 redundant constraint row(s) (rank(A) = 2 < 3); freed their slacks: [2 ]"));

    // Drops the message of the first part, so that the last check sees only what the independent
    // rows cause.
    log.log().reset();
    auto independent = make_working_model(lp_data{{{1, 0}, {0, 1}}, {}, {}, {}, {}, {}});
    zb::kova::variables_info other;
    other.initialize_bounds(independent);
    EXPECT_EQ(zb::kova::detect_and_free_redundant_rows(independent->get_constraint_matrix(), other, freed), 0u);
    // freed still held three flags from the first model; it must come back with one per row of
    // this one.
    EXPECT_EQ(freed, (zb::zb_vector<bool>{false, false}));
    EXPECT_TRUE(log.entries().empty());
}

}  // namespace
