#pragma once
// zb::kova::reduced_costs: basic costs c_B, dual values y = B^-T c_B and the
// reduced costs d_j = c_j + s_j - a_j^T y of every variable of the working
// model, where s is a per-variable cost shift (the dual simplex's cost
// perturbation and its shifts).
//
// Everything is lazy: y and d are recomputed from scratch only when asked
// for while marked invalid; between refactorisations d is updated in one
// pass over the non-zeros of the pivot row. Whenever d is invalidated as a
// whole the registered listeners (the primal pricing) are told.
//
// The flags the iterations read:
// - refactorization_requested: refactorise before the next step;
// - precise: d was computed from scratch on a fresh basis, not updated since;
// - has_shifts: a cost shift was made since the last removal.

#include <functional>
#include <memory>

#include "core/base/basic_types.h"
#include "core/base/random.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

// The largest dual feasibility tolerance the reduced costs raise theirs to.
inline constexpr double c_largest_dual_feasibility_tolerance = 1e-4;

class dual_model;
class variables_info;
class BasisRepresentation;

class reduced_costs {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    reduced_costs() = default;

    // Binds the working model, the bookkeeping and the basis and reads the
    // settings; every value is marked invalid. An empty model changes nothing.
    void initialize(std::shared_ptr<dual_model>& model, std::shared_ptr<variables_info>& info,
                    BasisRepresentation* basis);
    void add_callback(const std::function<void()>& callback);

    // d, brought up to date first.
    const vec_type& get_reduced_costs();
    void compute_reduced_costs();
    // y, brought up to date first.
    const vec_type& dual_values();
    void compute_dual_values();
    void compute_basic_objective();

    // Before the basis exchange of entering q at row r: updates d (when
    // valid) and c_B[r]. `row_nonzeros`, when given, lists every index whose
    // entry of alpha_r may be non-zero; the update then touches only those.
    bool update_before_basis_pivot(u64 entering, u64 row, const vec_type& alpha_q, const vec_type& alpha_r,
                                   const index_list* row_nonzeros = nullptr);
    bool update_reduced_costs(u64 entering, u64 leaving, double pivot, const vec_type& alpha_r,
                              const index_list* row_nonzeros = nullptr);
    void update_basic_objective(u64 entering, u64 row);
    // The exact reduced cost of q from its transformed column; stores it in d.
    double get_precision_reduced_cost(u64 entering, const vec_type& alpha_q);
    void make_precise();
    void reset_for_new_objective();
    void set_recompute_reduced_costs();
    void recompute_reduced_costs();
    // Cost perturbation of the structural columns.
    void perturb();
    // Moves d_q to the right side of zero by the shift margin when needed.
    void shift_if_needed(bool negative, u64 entering);
    void clear_and_remove_shifts();
    // d_j -= c_j, then c_j := 0 in the working model; false for a basic j.
    bool set_non_basic_variable_cost_to_zero(u64 j);
    // One bit per list entry: may the variable enter the primal basis?
    void is_valid_primal_entering_candidate(zb::zb_vector<bool>& out, const index_list& list);
    double compute_maximum_dual_infeasibility(bool relevant_only);
    double compute_maximum_dual_residual();

    double dual_feasibility_tolerance = 0.0;
    double relative_cost_perturbation = 0.0;
    double max_relative_cost_perturbation = 0.0;
    double shift_factor = 1.0;
    double recompute_threshold = 0.0;
    std::shared_ptr<dual_model> model;
    std::shared_ptr<variables_info> info;
    BasisRepresentation* basis = nullptr;
    vec_type basic_costs;
    vec_type cost_shifts;
    vec_type reduced_cost_values;
    vec_type dual_vector;
    bool refactorization_requested = false;
    bool dual_values_invalid = true;
    bool basic_costs_invalid = true;
    bool reduced_costs_invalid = true;
    bool precise = false;
    bool has_shifts = false;
    bool use_random = true;
    zb::random_generator random;
    zb::zb_vector<std::function<void()>> callbacks;

private:
    bool is_fresh_basis() const;
    void notify_callbacks();
    void invalidate_all_and_request();

    vec_type m_products;
};

}  // namespace zb::kova
