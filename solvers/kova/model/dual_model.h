#pragma once
// zb::kova::dual_model: the simplex solver's working copy of the LP.
//
// It is an LP model whose per-column arrays hold the n structural columns
// followed by one logical column per row: variable n + i is the logical of
// row i, whose column is the unit vector e_i and is never stored. The
// working system is A x + s = 0; the objective is always minimised.
//
// Besides the LP part it carries what the basis machinery shares: the eta
// file of the product-form update (multi_basis), the slot through which the
// current basis matrix reaches the LU factorisation (basis_matrix) and the
// values of the logical variables (logical_values). Structural values live
// in the x vector of the solution record.
//
// The solver creates one empty model, fills it with assign_from at every
// model preparation and shares it (std::shared_ptr) with the variable
// bookkeeping, values, basis, edge norms and reduced costs.

#include <memory>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "solvers/kova/model/basis_history.h"
#include "solvers/kova/model/reorder_matrix.h"

namespace zb::kova {

class dual_model : public zb::lp::lp_model {
public:
    using vec_type = zb::math::vec_t<double>;

    // zb::c_no_index stands for "no choice" in the four pivot indices.

    dual_model();
    // Copies the LP part (its arrays keep that model's sizes); own members empty.
    explicit dual_model(const zb::lp::lp_model& model);
    ~dual_model() override;

    // Sizes the working model for `model` and copies its data; the logical
    // entries keep the values given by dual_init_memory. False (logged) when
    // the model has no rows or no columns.
    bool assign_from(const zb::lp::lp_model& model);
    // Sizes the LP part for m rows and n structural columns plus m logicals,
    // creates a new multi-basis for m rows and resets the own members.
    bool dual_init_memory(u64 rows, u64 cols);
    // out (n + m entries) = y^T [A | I] for a row vector y of m entries.
    bool dot_vector(vec_type& out, const vec_type& y) const;
    // The full primal vector: the solution record's x, then logical_values.
    vec_type get_extend_full_x() const;

    // ---- standalone dual iteration (dual_model_iteration.cpp)

    // Canonical form: maximisation turned round, logical bounds from the
    // row borders, columns bounded only above reflected, A negated (s = A x)
    // and every finite bound shifted to zero into row_rhs and
    // objective_constant.
    void generate_canonical();
    // Reduced costs of the all-logical basis, non-basic values at the bound
    // their cost sign asks for (two finite bounds only), basic values
    // rhs - N x_N and the objective value.
    bool init_data();
    // non_basic_costs[p] = c_k - a_k^T y with y the logicals' costs.
    void calc_dn();
    // by_columns: out[p] = column of non-basic position p times v[offset..];
    // otherwise out[i] = sum over p of N[i, p] v[offset + p]. True when out
    // is not empty.
    bool an_dot_vector(vec_type& out, const vec_type& v, unsigned long long offset, bool by_columns) const;
    // No non-basic variable bounded on one side has a cost of the wrong sign.
    bool check_feasible() const;
    // `target` gets this model's costs and matrix with the artificial bounds
    // of a phase-one model; true when a column was left open on a side.
    bool build_phase1_model(dual_model& target);
    // Leaving row: the smallest signed infeasibility (pricing, pricing_01)
    // or the largest in magnitude (pricing_02). True when none is infeasible.
    bool pricing();
    bool pricing_01();
    bool pricing_02();
    // Entering position by the smallest |cost / pivot_row| (ties within
    // 1e-12 by the larger |alpha|); false when one was found.
    bool ratio_test();
    // Bound-flipping ratio test: boxed candidates are moved to their other
    // bound while the slope stays positive; the first that cannot be flipped
    // enters. flipped_positions lists the moved positions and
    // flipped_columns holds the sum of their columns times their moves,
    // which the caller takes through its basis into the basic values; the
    // leaving row's share is already in primal_infeasibility. True when a
    // flip was made.
    bool ratio_test_bf();
    // Exchange of leaving and entering variables with the pivot row and
    // column filled from outside; false (nothing changed) for a pivot
    // within 2^-51 of zero or a missing column.
    bool update_basis();

    // Mutable views of the LP part for the solver's own components.
    zb::lp::lp_solution& solution_record() { return solution; }
    vec_type& solution_x() { return solution.x; }
    const vec_type& solution_x() const { return solution.x; }
    vec_type& objective_values() { return objective_vector; }
    zb::math::sparse_matrix_t<double>& objective_quad_part() { return objective_quad; }
    void set_objective_offset(double value) { objective_offset = value; }
    bool has_logical_columns() const { return full_columns; }

    // The product-form eta file; recreated by every dual_init_memory.
    std::shared_ptr<zb::lp::multi_basis_t<double>> multi_basis;
    // The current basis matrix, written at every refactorisation and copied
    // by the LU factorisation.
    zb::math::reorder_sparse_matrix_t<double> basis_matrix;

    // Working data of a standalone dual iteration on a canonical form of the
    // model (the solver's own iterations do not use them).
    zb::zb_vector<u64> non_basic_list;
    zb::zb_vector<u64> basic_list;
    double objective_constant = 0.0;
    vec_type row_rhs;
    vec_type non_basic_costs;
    u64 leaving_row = c_no_index;
    u64 entering_position = c_no_index;
    u64 leaving_variable = c_no_index;
    u64 entering_variable = c_no_index;
    vec_type bound_shifts;
    double primal_infeasibility = 0.0;
    double dual_step = 0.0;
    vec_type pivot_row;
    vec_type pivot_column;

    // Value of the logical variable of each row.
    vec_type logical_values;

    // Outcome of the last ratio_test_bf: the flipped non-basic positions and
    // the sum of their canonical columns times their moves (m entries).
    zb::zb_vector<u64> flipped_positions;
    vec_type flipped_columns;

private:
    struct bf_candidate {
        double abs_ratio;
        double ratio;
        u64 position;
    };

    void reset_pivot_choice();
    // scale * (quadratic part + sum c_k x_k over the common length + offset).
    double canonical_objective_value() const;
    // Direction of the leaving variable's infeasibility; false without one.
    bool leaving_direction(bool& below, bool& above) const;
    // Ratio of non-basic position p when it is a candidate of the ratio tests.
    bool ratio_candidate(u64 p, bool below, bool above, double& ratio) const;

    zb::zb_vector<bf_candidate> bf_candidates;
};

}  // namespace zb::kova
