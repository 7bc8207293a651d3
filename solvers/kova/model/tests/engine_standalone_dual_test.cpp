// The working model's standalone dual iteration: a test loop drives its
// members (pricing, ratio test or bound-flipping ratio test, basis
// exchange) on tiny LPs, filling the pivot row and the entering column from
// a dense inverse of the current basis, and must reach each LP's optimum;
// the bound-flipping test must flip exactly the expected boxed variables.
// Then the members' own edge cases: canonical form, phase-one model,
// pricing tolerances, ratio ties, a tiny pivot.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solvers/kova/model/tests/engine_test_support.h"

namespace kova_test {
namespace {

using zb::kova::dual_model;

// Column k of the canonical system [N | I] as a dense vector.
std::vector<double> canonical_column(const dual_model& model, u64 k) {
    const u64 n = model.get_cols();
    const u64 m = model.get_rows();
    std::vector<double> column(m, 0.0);
    if (k < n) {
        for (const auto& cell : model.get_constraint_matrix().get_columns()[k].cells) column[cell.row] = cell.value;
    } else {
        column[k - n] = 1.0;
    }
    return column;
}

// Inverse of the basis of basic_list by Gauss-Jordan elimination.
dense basis_inverse(const dual_model& model) {
    const u64 m = model.get_rows();
    dense b(m, std::vector<double>(m, 0.0));
    for (u64 r = 0; r < m; ++r) {
        const std::vector<double> column = canonical_column(model, model.basic_list[r]);
        for (u64 i = 0; i < m; ++i) b[i][r] = column[i];
    }
    dense inv(m, std::vector<double>(m, 0.0));
    for (u64 i = 0; i < m; ++i) inv[i][i] = 1.0;
    for (u64 c = 0; c < m; ++c) {
        u64 pivot = c;
        for (u64 i = c + 1; i < m; ++i)
            if (std::fabs(b[i][c]) > std::fabs(b[pivot][c])) pivot = i;
        std::swap(b[c], b[pivot]);
        std::swap(inv[c], inv[pivot]);
        const double d = b[c][c];
        for (u64 j = 0; j < m; ++j) {
            b[c][j] /= d;
            inv[c][j] /= d;
        }
        for (u64 i = 0; i < m; ++i) {
            if (i == c || b[i][c] == 0.0) continue;
            const double f = b[i][c];
            for (u64 j = 0; j < m; ++j) {
                b[i][j] -= f * b[c][j];
                inv[i][j] -= f * inv[c][j];
            }
        }
    }
    return inv;
}

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (u64 i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// Objective of the canonical form at the current basis.
double canonical_objective(const dual_model& model) {
    double value = model.objective_constant;
    for (u64 p = 0; p < model.non_basic_list.size(); ++p)
        value += model.get_objective_coef(model.non_basic_list[p]) * model.get_solution().get_x(p);
    for (u64 r = 0; r < model.basic_list.size(); ++r)
        value += model.get_objective_coef(model.basic_list[r]) * model.logical_values.get(r);
    return value;
}

struct loop_outcome {
    bool optimal = false;
    int iterations = 0;
    std::vector<std::vector<u64>> flips;  // flipped positions per bound-flipping step
};

// The dual simplex with the model's own members; pivot row and column come
// from a dense inverse.
loop_outcome run_dual_loop(dual_model& model, bool bound_flipping) {
    loop_outcome out;
    const u64 m = model.get_rows();
    for (; out.iterations < 50; ++out.iterations) {
        if (model.pricing()) {
            out.optimal = true;
            return out;
        }
        const dense inv = basis_inverse(model);
        const std::vector<double>& rho = inv[model.leaving_row];
        model.pivot_row.assign(model.non_basic_list.size(), 0.0);
        for (u64 p = 0; p < model.non_basic_list.size(); ++p)
            model.pivot_row.set(p, dot(rho, canonical_column(model, model.non_basic_list[p])));
        if (bound_flipping) {
            model.ratio_test_bf();
            out.flips.emplace_back(model.flipped_positions.begin(), model.flipped_positions.end());
            // The flips move every basic value by -B^-1 (sum of moved columns).
            std::vector<double> moved(m);
            for (u64 i = 0; i < m; ++i) moved[i] = model.flipped_columns.get(i);
            for (u64 r = 0; r < m; ++r) model.logical_values.add_one(r, -dot(inv[r], moved));
        } else {
            model.ratio_test();
        }
        if (model.entering_position == zb::c_no_index) return out;  // primal infeasible
        const std::vector<double> column = canonical_column(model, model.entering_variable);
        model.pivot_column.assign(m, 0.0);
        for (u64 r = 0; r < m; ++r) model.pivot_column.set(r, dot(inv[r], column));
        EXPECT_TRUE(model.update_basis());
    }
    return out;
}

struct loop_case {
    const char* name;
    lp_data lp;
    bool maximize;
    double optimum;  // of the canonical (minimised) form
    std::vector<std::vector<u64>> flips;  // expected flips of the bound-flipping run
};

TEST(standalone_dual, test_loop_reaches_the_optimum_of_tiny_lps) {
    settings_root root;
    const std::vector<loop_case> cases = {
        // min 2x + 3y, x + y >= 4, x + 3y >= 6: (3, 1).
        {"two covering rows", {{{1, 1}, {1, 3}}, {4, 6}, {inf, inf}, {}, {}, {2, 3}}, false, 9.0, {{}}},
        // max -x - 2y, x + y >= 3, x - y <= 1: (2, 1); the row bounded above is reflected.
        {"maximisation, reflected row", {{{1, 1}, {1, -1}}, {3, -inf}, {inf, 1}, {}, {}, {-1, -2}}, true, 4.0, {}},
        // min -x + y, x <= 5 unbounded below, x - y <= 2: x is reflected and shifted.
        {"column bounded above only", {{{1, -1}}, {-inf}, {2}, {-inf, 0}, {5, inf}, {-1, 1}}, false, -2.0, {}},
        // min x1 + x2 + x3 in [0, 1]^3 with sum >= 2.5: two flips, the third enters.
        {"boxed, equal ratios", {{{1, 1, 1}}, {2.5}, {inf}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}, false, 2.5, {{0, 1}}},
        // Increasing costs: the cheapest two flip, the dearest enters.
        {"boxed, rising ratios", {{{1, 1, 1}}, {2.5}, {inf}, {0, 0, 0}, {1, 1, 1}, {3, 1, 2}}, false, 4.5, {{1, 2}}},
        // Boxes as wide as the infeasibility: nothing flips.
        {"wide boxes", {{{1, 1, 1}}, {2.5}, {inf}, {0, 0, 0}, {10, 10, 10}, {1, 2, 3}}, false, 2.5, {{}}},
        // A fixed column moves into the right-hand side.
        {"fixed column", {{{1, 1, 1}}, {5}, {inf}, {0, 0, 2}, {inf, inf, 2}, {1, 1, 0}}, false, 3.0, {{}}},
    };
    for (const loop_case& c : cases) {
        for (const bool bound_flipping : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (bound_flipping ? ", bound flipping" : ", plain ratio test"));
            auto model_in = make_model(c.lp);
            model_in->set_maximization(c.maximize);
            dual_model model;
            ASSERT_TRUE(model.assign_from(*model_in));
            model.generate_canonical();
            ASSERT_TRUE(model.init_data());
            ASSERT_TRUE(model.check_feasible());
            const loop_outcome out = run_dual_loop(model, bound_flipping);
            ASSERT_TRUE(out.optimal);
            EXPECT_NEAR(canonical_objective(model), c.optimum, 1e-9);
            // The basic values solve the canonical system N x_N + x_B = rhs.
            const u64 m = model.get_rows();
            std::vector<double> residual(m, 0.0);
            for (u64 i = 0; i < m; ++i) residual[i] = -model.row_rhs.get(i);
            for (u64 p = 0; p < model.non_basic_list.size(); ++p) {
                const std::vector<double> column = canonical_column(model, model.non_basic_list[p]);
                for (u64 i = 0; i < m; ++i) residual[i] += column[i] * model.get_solution().get_x(p);
            }
            for (u64 r = 0; r < m; ++r) {
                const std::vector<double> column = canonical_column(model, model.basic_list[r]);
                for (u64 i = 0; i < m; ++i) residual[i] += column[i] * model.logical_values.get(r);
            }
            for (u64 i = 0; i < m; ++i) EXPECT_NEAR(residual[i], 0.0, 1e-9) << "row " << i;
            if (bound_flipping && !c.flips.empty()) {
                ASSERT_GE(out.flips.size(), c.flips.size());
                for (u64 k = 0; k < c.flips.size(); ++k) EXPECT_EQ(out.flips[k], c.flips[k]) << "step " << k;
            }
        }
    }
}

TEST(standalone_dual, canonical_form_reflects_and_shifts) {
    settings_root root;
    // Column 0 in (-inf, 5], column 1 in [2, 7], column 2 fixed at 3; one row 1 <= . <= 4.
    auto model = make_working_model({{{1, 2, 1}}, {1}, {4}, {-inf, 2, 3}, {5, 7, 3}, {1, 1, 1}});
    model->generate_canonical();
    EXPECT_EQ(model->get_lower_limit(0), 0.0);
    EXPECT_EQ(model->get_upper_limit(0), inf);
    EXPECT_EQ(model->bound_shifts.get(0), -5.0);
    EXPECT_EQ(model->get_objective_coef(0), -1.0);
    EXPECT_EQ(model->get_upper_limit(1), 5.0);
    EXPECT_EQ(model->bound_shifts.get(1), 2.0);
    EXPECT_EQ(model->get_upper_limit(2), 0.0);
    EXPECT_EQ(model->bound_shifts.get(2), 3.0);
    // The logical of the row: [1, 4] shifted by 1.
    EXPECT_EQ(model->get_upper_limit(3), 3.0);
    EXPECT_EQ(model->bound_shifts.get(3), 1.0);
    // Reflected column 0 keeps +1 after the negation of A; the others are negated.
    EXPECT_EQ(model->get_constraint_matrix().get(0, 0), 1.0);
    EXPECT_EQ(model->get_constraint_matrix().get(0, 1), -2.0);
    // rhs = -(-5)(1) - 2(-2) - 3(-1) - 1 = 11; constant = -5(-1) + 2 + 3 = 10.
    EXPECT_EQ(model->row_rhs.get(0), 11.0);
    EXPECT_EQ(model->objective_constant, 10.0);
}

TEST(standalone_dual, phase_one_model_bounds_by_kind) {
    settings_root root;
    dual_model target;
    auto closed = make_working_model({{{1, 1}}, {1}, {1}, {0, 2}, {1, 2}, {1, 1}});
    // All columns fixed or boxed (the logical of an equality row is fixed).
    for (u64 j = 0; j < 3; ++j) closed->set_lower_limit(j, j == 2 ? 1.0 : closed->get_lower_limit(j));
    closed->set_upper_limit(2, 1.0);
    EXPECT_FALSE(closed->build_phase1_model(target));
    EXPECT_EQ(target.get_var_scope_type(0), zb::lp::var_scope_type::boxed);
    EXPECT_EQ(target.get_var_scope_type(1), zb::lp::var_scope_type::fixed);

    auto open = make_working_model({{{1, 1, 1}}, {1}, {1}, {-inf, -inf, 0}, {inf, 3, inf}, {1, 1, 1}});
    open->set_lower_limit(3, inf);  // both bounds +inf: no scope fits
    open->set_upper_limit(3, inf);
    EXPECT_TRUE(open->build_phase1_model(target));
    EXPECT_EQ(target.get_var_scope_type(0), zb::lp::var_scope_type::free);
    EXPECT_EQ(target.get_lower_limit(0), -10000.0);
    EXPECT_EQ(target.get_upper_limit(0), 10000.0);
    EXPECT_EQ(target.get_var_scope_type(1), zb::lp::var_scope_type::negative);
    EXPECT_EQ(target.get_lower_limit(1), -1.0);
    EXPECT_EQ(target.get_var_scope_type(2), zb::lp::var_scope_type::positive);
    EXPECT_EQ(target.get_upper_limit(2), 1.0);
    EXPECT_EQ(target.get_var_scope_type(3), zb::lp::var_scope_type::boxed);
    EXPECT_TRUE(root.contains("Invalid scope for phase1 model: [lj = +inf; uj = +inf]"));
    EXPECT_EQ(target.get_constraint_matrix().get(0, 1), 1.0);
}

TEST(standalone_dual, pricing_tolerances_and_rules) {
    settings_root root;
    auto model = make_working_model({{{1}}, {0}, {inf}, {}, {}, {1}});
    model->basic_list[0] = 0;  // structural 0 in [0, inf) is basic
    struct row {
        double value;
        bool feasible;
    };
    // Within 1e-7 + 1e-9 |l| of the bound (l = 100 here) counts as feasible.
    model->set_lower_limit(0, 100.0);
    const row rows[] = {{100.0 - 1e-7 - 0.9e-7, true}, {100.0 - 1e-7 - 1.1e-7, false}, {100.0, true}};
    for (const row& r : rows) {
        model->logical_values.set(0, r.value);
        EXPECT_EQ(model->pricing(), r.feasible) << r.value;
        EXPECT_EQ(model->leaving_row == zb::c_no_index, r.feasible);
    }
    // pricing_02: the largest magnitude; pricing: the smallest signed value.
    auto two = make_working_model({{{1, 0}, {0, 1}}, {0, 0}, {inf, inf}, {}, {1, 1}, {1, 1}});
    two->basic_list[0] = 0;
    two->basic_list[1] = 1;
    two->logical_values.set(0, -0.5);  // below 0 by 0.5
    two->logical_values.set(1, 3.0);   // above 1 by 2
    EXPECT_FALSE(two->pricing());
    EXPECT_EQ(two->leaving_row, 0u);
    EXPECT_EQ(two->primal_infeasibility, -0.5);
    EXPECT_FALSE(two->pricing_02());
    EXPECT_EQ(two->leaving_row, 1u);
    EXPECT_EQ(two->primal_infeasibility, 2.0);
}

TEST(standalone_dual, ratio_ties_go_to_the_larger_pivot_only_after_the_best) {
    settings_root root;
    auto model = make_working_model({{{1, 1}}, {1}, {inf}, {}, {}, {2, 2}});
    model->generate_canonical();
    ASSERT_TRUE(model->init_data());
    ASSERT_FALSE(model->pricing());  // the logical is below its lower bound
    struct row {
        double cost0, alpha0, cost1, alpha1;
        unsigned long long entering;
    };
    const row rows[] = {
        // |ratio| 2 first, then 2 + 5e-13 with a larger |alpha|: the second wins.
        {2.0, -1.0, 2.0 * (1.0 + 2.5e-13) * 2.0, -2.0, 1},
        // 2 + 5e-13 first, then exactly 2 with a smaller |alpha|: the exact 2 wins.
        {2.0 * (1.0 + 2.5e-13) * 2.0, -2.0, 2.0, -1.0, 1},
        // A clear winner stays.
        {1.0, -1.0, 4.0, -1.0, 0},
    };
    for (const row& r : rows) {
        model->non_basic_costs.set(0, r.cost0);
        model->non_basic_costs.set(1, r.cost1);
        model->pivot_row.assign(2, 0.0);
        model->pivot_row.set(0, r.alpha0);
        model->pivot_row.set(1, r.alpha1);
        EXPECT_FALSE(model->ratio_test());
        EXPECT_EQ(model->entering_position, r.entering);
    }
}

TEST(standalone_dual, tiny_pivot_changes_nothing) {
    settings_root root;
    auto model = make_working_model({{{1}}, {1}, {inf}, {}, {}, {1}});
    model->generate_canonical();
    ASSERT_TRUE(model->init_data());
    ASSERT_FALSE(model->pricing());
    model->pivot_row.assign(1, -1.0);
    ASSERT_FALSE(model->ratio_test());
    model->pivot_column.assign(1, std::ldexp(1.0, -52));
    const double value = model->logical_values.get(0);
    const auto basic = model->basic_list[0];
    EXPECT_FALSE(model->update_basis());
    EXPECT_EQ(model->logical_values.get(0), value);
    EXPECT_EQ(model->basic_list[0], basic);
    model->pivot_column.clear(true);
    EXPECT_FALSE(model->update_basis());
}

TEST(standalone_dual, products_with_the_non_basic_columns) {
    settings_root root;
    auto model = make_working_model({{{1, 2}, {3, 0}}, {0, 0}, {inf, inf}, {}, {}, {1, 1}});
    // Position 1 holds the logical of row 1.
    model->non_basic_list[1] = 3;
    zb::math::vec_t<double> out;
    ASSERT_TRUE(model->an_dot_vector(out, to_vec({9, 1, 10}), 1, true));
    EXPECT_EQ(to_std(out), (std::vector<double>{1 * 1 + 3 * 10, 10}));
    ASSERT_TRUE(model->an_dot_vector(out, to_vec({5, 7}), 0, false));
    EXPECT_EQ(to_std(out), (std::vector<double>{5, 3 * 5 + 7}));
    model->calc_dn();
    EXPECT_EQ(to_std(model->non_basic_costs), (std::vector<double>{1, 0}));
    EXPECT_TRUE(model->check_feasible());
    model->non_basic_costs.set(0, -1.0);  // [0, inf) with a negative cost
    EXPECT_FALSE(model->check_feasible());
}

}  // namespace
}  // namespace kova_test
