#pragma once
// Weights of the simplex pricing.
//
// primal_edge_norms keeps, per variable (n + m), three kinds of weights:
// exact steepest-edge weights gamma_j = 1 + ||B^-1 a_j||^2 with their update,
// devex reference weights with their update and periodic reset, and squared
// column norms (the weights of the Dantzig rule; 1 for a logical column).
// dual_edge_norms keeps dual steepest-edge weights beta_i = ||row i of B^-1||^2.
//
// Weights are updated before every basis exchange, compared with the exact
// value when a pivot is chosen (test_precision), computed from scratch only
// on a freshly factorised basis, and the registered listeners (the pricing
// objects) are told when they lose precision.
//
// The updates take the non-zero pattern of the pivot row (primal) or column
// (dual) when the caller has it: an entry that is exactly zero leaves its
// weight where the full formula leaves it, so only the listed entries are
// touched and the results stay the same.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

class dual_model;
class variables_info;
class BasisRepresentation;

enum class pricing_rule : std::uint8_t {
    dantzig = 0,
    steepest_edge = 1,
    devex = 2,
};

// "dantzig", "steepest_edge" or "devex" in any letter case; any other text
// gives steepest_edge.
pricing_rule get_pricing_rule(const std::string& text);

class primal_edge_norms {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    bool initialize(std::shared_ptr<dual_model>& model, std::shared_ptr<variables_info>& info,
                    BasisRepresentation* basis);
    void add_callback(const std::function<void()>& callback);
    bool needs_basis_refactorization() const;
    // alpha_r over all n + m variables, alpha_q over the m rows.
    // `row_nonzeros`, when given, lists every j whose alpha_r entry may be non-zero.
    bool update_before_basis_pivot(u64 leaving_row, u64 leaving, u64 entering, const vec_type& alpha_r,
                                   const vec_type& alpha_q, const index_list* row_nonzeros = nullptr);
    bool test_precision(u64 entering, const vec_type& alpha_q);
    void set_pricing_rule(pricing_rule value) { rule = value; }
    // The weights of the current rule.
    const vec_type& squared_norms();
    const vec_type& get_matrix_column_norms();
    void compute_matrix_column_norms();
    bool compute_edge_squared_norms();
    const vec_type& get_edge_squared_norms();
    const vec_type& get_devex_weights();
    void reset_devex_weights();
    void set_recompute_edge_squared_norms();

    double recompute_threshold = 0.0;
    bool init_devex_with_column_norms = true;
    u64 devex_reset_period = 0;
    std::shared_ptr<dual_model> model;
    std::shared_ptr<variables_info> info;
    BasisRepresentation* basis = nullptr;
    pricing_rule rule = pricing_rule::devex;
    u64 variable_count = 0;
    bool column_norms_invalid = true;
    bool edge_norms_invalid = true;
    bool devex_reset_pending = true;
    vec_type edge_squared_norms;
    vec_type column_norms;
    vec_type devex_weights;
    u64 devex_update_count = 0;
    zb::zb_vector<std::function<void()>> callbacks;

private:
    void notify_callbacks();
    // f_j = a_j . w for variable j.
    double column_dot(u64 j, const vec_type& w) const;

    vec_type m_work;
    // Non-zero indices of a sparse right-hand side and of its solution.
    zb::zb_vector<unsigned long long> m_in;
    zb::zb_vector<unsigned long long> m_out;
};

class dual_edge_norms {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    void initialize(BasisRepresentation* basis);
    void add_callback(const std::function<void()>& callback);
    bool needs_basis_refactorization() const;
    // alpha_q and rho_r over the m rows. `column_nonzeros`, when given,
    // lists every row whose alpha_q entry may be non-zero.
    bool update_before_basis_pivot(u64 leaving_row, const vec_type& alpha_q, const vec_type& rho_r, double lower,
                                   const index_list* column_nonzeros = nullptr);
    bool test_precision(u64 leaving_row, const vec_type& rho_r);
    void set_pricing_rule(pricing_rule value) { rule = value; }
    // A copy of the weights of the current rule (empty, with an error, for devex).
    vec_type squared_norms();
    bool compute_edge_squared_norms();
    vec_type get_edge_squared_norms();
    vec_type get_devex_weights();
    void set_recompute_edge_squared_norms();

    // Weight of row i under the current rule without copying: 1 for dantzig
    // and for devex (which has no dual weights), beta_i otherwise. Call
    // refresh() first so that beta is up to date.
    double weight(u64 row);
    // Computes beta exactly when the steepest-edge weights are invalid.
    void refresh();

    double recompute_threshold = 0.0;
    BasisRepresentation* basis = nullptr;
    u64 row_count = 0;
    pricing_rule rule = pricing_rule::devex;
    vec_type edge_squared_norms;
    bool edge_norms_invalid = true;
    zb::zb_vector<std::function<void()>> callbacks;

private:
    void notify_callbacks();

    // Entries written without the lower bound since the last update: every
    // row after an exact computation, else the rows listed here. The next
    // update applies the bound to them, as the full formula would.
    bool m_floor_all_pending = false;
    index_list m_floor_pending;
    vec_type m_work;
    // Non-zero indices of a sparse right-hand side and of its solution.
    zb::zb_vector<unsigned long long> m_in;
    zb::zb_vector<unsigned long long> m_out;
};

}  // namespace zb::kova
