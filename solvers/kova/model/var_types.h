#pragma once
// Bookkeeping of every variable of the simplex working model: the n
// structural variables followed by the m logical ones (variable n + i is the
// logical of row i). For each variable it keeps the bounds the simplex works
// with, their kind, the variable's place in the basis and five bit sets that
// answer in constant time whether a variable is basic, may increase, may
// decrease, is a non-basic boxed variable, or is a pricing candidate.
//
// It also switches the bounds to the artificial bounds of the dual phase-one
// problem and back. The solver creates one per solve and shares it with the
// values, basis, pricing, edge-norm and reduced-cost objects.
//
// Indices passed in are not checked: callers pass indices below n + m.

#include <cstdint>
#include <memory>

#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

class dual_model;

enum class variable_bound_type : std::uint8_t {
    free = 0,           // (-inf, +inf)
    lower_bounded = 1,  // [l, +inf)
    upper_bounded = 2,  // (-inf, u]
    boxed = 3,          // [l, u], l != u
    fixed = 4,          // l == u
};

enum class variable_status : std::uint8_t {
    basic = 0,
    fixed_value = 1,     // non-basic at its single value
    at_lower_bound = 2,  // non-basic at l
    at_upper_bound = 3,  // non-basic at u
    free = 4,            // non-basic free, value 0
};

class variables_info {
public:
    using index_list = zb::zb_vector<unsigned long long>;
    using status_list = zb::zb_vector<variable_status>;

    variables_info() = default;

    // Every per-variable array and bit set gets exactly `count` entries; new
    // ones are free / basic / 0.0 / false. Count 0 does nothing.
    void resize(unsigned long long count);
    // Sizes to n + m and takes the working model's limits; the logical of a
    // row with borders [L, R] gets [-R, -L]. Always true.
    bool initialize_bounds(std::shared_ptr<dual_model>& model);
    // Bound types of the listed variables; false at the first one with
    // lower > upper (the ones before it keep their new types).
    bool compute_variable_types(const index_list& indices);
    // Default status and bits of every variable (on a freshly sized object).
    void initialize_to_default_status();
    // One default status per listed variable. Always true.
    bool get_default_statuses(status_list& out, const index_list& indices) const;
    // Marks the listed variables basic; false for an empty list.
    bool update_to_basis_status(const index_list& indices);
    // Marks the listed variables non-basic with one status; `basic` is refused.
    bool update_to_non_basic_status(const index_list& indices, variable_status status);
    // The same with one status per variable; the pairs before a `basic` one stay applied.
    bool update_to_non_basic_status(const index_list& indices, const status_list& new_statuses);
    // Installs the artificial bounds of the dual phase-one problem.
    bool transform_to_dual_phase_one_problem(double tolerance, const zb::math::vec_t<double>& reduced_costs);
    // Reinstalls the bounds saved by the phase-one transformation.
    bool transform_to_original_problem(double tolerance, const zb::math::vec_t<double>& reduced_costs);
    // Re-derives statuses and bits after bounds or types changed.
    void update_status_for_new_types();
    // Whether boxed non-basic variables count as pricing candidates.
    void set_boxed_variables_relevance(bool relevant);

    unsigned long long size() const { return statuses.size(); }

    // Per variable, indexed 0 .. n + m - 1.
    zb::zb_vector<variable_bound_type> bound_types;
    zb::zb_vector<variable_status> statuses;
    zb::zb_vector<double> lower_bounds;
    zb::zb_vector<double> upper_bounds;
    // The bounds as they were before the dual phase-one bounds were installed.
    zb::zb_vector<double> saved_lower_bounds;
    zb::zb_vector<double> saved_upper_bounds;
    // Non-basic at its lower bound or free.
    zb::zb_vector<bool> can_increase;
    // Non-basic at its upper bound or free.
    zb::zb_vector<bool> can_decrease;
    zb::zb_vector<bool> is_basic;
    // Non-basic with bound type boxed, whatever its non-basic status.
    zb::zb_vector<bool> is_non_basic_boxed;
    // Pricing candidates: non-basic, not at a fixed value, and not boxed
    // unless boxed_relevance is set.
    zb::zb_vector<bool> is_relevant;
    bool boxed_relevance = true;
    bool phase_one_transformed = false;

private:
    static variable_status default_status(double lower, double upper);
    static variable_bound_type bound_type_of(double lower, double upper);
    // Non-basic status and its bits for one variable (no test of the status).
    void apply_non_basic(unsigned long long j, variable_status status);
    void apply_basic(unsigned long long j);
    // Status of a boxed variable from its reduced cost, as both transforms do.
    void statuses_from_reduced_costs(double tolerance, const zb::math::vec_t<double>& reduced_costs);
};

}  // namespace zb::kova
