#pragma once
// zb::kova::variable_values keeps the primal values x of all n + m variables
// of the working model consistent with the current basis and statuses.
// Non-basic variables sit where their status says (lower bound for
// fixed_value and at_lower_bound, upper bound for at_upper_bound, 0 for
// free); basic values follow from A x + s = 0 through the basis.
//
// It owns no value storage: structural values live in the x vector of the
// working model's solution record and logical values in its logical_values.
// Bounds are the working bounds of variables_info (the dual phase-one bounds
// while those are installed).

#include <memory>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

class dual_model;
class variables_info;
class BasisRepresentation;

class variable_values {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    variable_values() = default;

    // Binds the model, the bookkeeping and the basis; sizes x to n zeros and
    // logical_values to m zeros. A null model changes nothing.
    void init(std::shared_ptr<dual_model>& model, std::shared_ptr<variables_info>& info, BasisRepresentation* basis);
    // Basic values from the non-basic ones with one FTRAN; false (logged)
    // while the basis has updates since its last factorisation.
    bool recompute_for_basic_variables();
    // One correction step for the basic values: the row residuals of
    // A x + s = 0 are solved with the current factors and added to the basic
    // values. Recovers the digits a single solve loses on an ill-conditioned
    // basis. False (logged, nothing changes) while the basis has updates.
    bool refine_basic_values();
    // Every value from its status (free ones take free_value, basic ones 0).
    void reset_for_non_basic_variables(double free_value);
    // Basic values move by -step * column, the entering value by +step;
    // false (nothing changes) for an infinite or NaN step.
    bool update_on_pivoting(const vec_type& column, u64 entering, double step);
    // Values of the listed non-basic variables from their statuses; with
    // incremental the basic values follow by one FTRAN.
    void update_using_non_basic_variables(const index_list& variables, bool incremental);
    // Values of the listed variables from their statuses; false, nothing
    // written, when one of them is basic.
    bool set_non_basic_var_values_from_status(const index_list& variables);
    // Signed bound violation max(x - u, l - x) per variable (empty list = all).
    bool compute_infeasibilities(vec_type& out, const index_list& variables) const;
    // Row residuals -(A x + s) (empty list), or -(sum over the listed columns).
    bool compute_primal_residuals(vec_type& out, const index_list& variables) const;
    double compute_maximum_primal_residual() const;
    // The largest |A x + s| of a row divided by the size of its terms (the
    // largest |a_ij x_j| and |s_i|, at least 1): the round-off a row of
    // terms of 1e10 leaves is judged against 1e10, not against 1.
    double compute_maximum_relative_primal_residual() const;
    double compute_maximum_primal_infeasibility() const;
    double compute_sum_of_primal_infeasibilities() const;
    // -sum c_j x_j over the full primal vector.
    double compute_sum_of_dual_infeasibilities() const;

    // Value of variable j (j < n + m).
    double get_value(u64 j) const;
    void set_value(u64 j, double value);

    std::shared_ptr<dual_model> model;
    std::shared_ptr<variables_info> info;
    BasisRepresentation* basis = nullptr;

private:
    double status_value(u64 j) const;
    // True when no index occurs twice in the list.
    bool unique_indices(const index_list& list) const;
    // work[i] += coefficient of variable k in row i times factor.
    void add_column(vec_type& work, u64 k, double factor) const;

    mutable vec_type m_work;
    vec_type m_old_values;
    mutable zb::zb_vector<u64> m_seen;
    mutable u64 m_stamp = 0;
};

}  // namespace zb::kova
