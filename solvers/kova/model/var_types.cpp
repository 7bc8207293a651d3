/*
 * Keeps, for each variable of the simplex working model, its bounds, bound type, basis status and
 * the bits derived from them in step. Bounds come first: bound types are computed from them, and
 * statuses and bits then rely on both, so a change of bounds has to be followed through in that
 * order. On a fresh object, initialize_bounds therefore precedes initialize_to_default_status.
 * Later basis changes go through the update methods, which write a status together with its bits.
 * The two transform methods swap in the phase-one bounds and restore the saved ones, sharing the
 * phase_one_transformed flag.
 */
#include "solvers/kova/model/var_types.h"

#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
// Comparing a magnitude with this limit accepts every finite double and rejects both infinities
// and NaN.
constexpr double largest_finite = std::numeric_limits<double>::max();

}  // namespace

// A new entry has status basic while its is_basic bit is still false; the two agree only once a
// status has been applied.
void variables_info::resize(unsigned long long count) {
    if (count == 0) return;
    bound_types.resize(count, variable_bound_type::free);
    statuses.resize(count, variable_status::basic);
    lower_bounds.resize(count, 0.0);
    upper_bounds.resize(count, 0.0);
    saved_lower_bounds.resize(count, 0.0);
    saved_upper_bounds.resize(count, 0.0);
    can_increase.resize(count, false);
    can_decrease.resize(count, false);
    is_basic.resize(count, false);
    is_non_basic_boxed.resize(count, false);
    is_relevant.resize(count, false);
}

// A null model leaves the object untouched.
bool variables_info::initialize_bounds(std::shared_ptr<dual_model>& model) {
    if (!model) return true;
    const unsigned long long n = model->get_cols();
    const unsigned long long m = model->get_rows();
    resize(n + m);
    const auto& lower = model->get_lower_limits();
    const auto& upper = model->get_upper_limits();
    // Limits missing from shorter limit vectors become [0, +inf). The logical entries written here
    // are placeholders that the next loop replaces, so the order of the two loops matters.
    for (unsigned long long j = 0; j < n + m; ++j) {
        lower_bounds[j] = j < lower.size() ? lower.get(j) : 0.0;
        upper_bounds[j] = j < upper.size() ? upper.get(j) : infinity;
    }
    for (unsigned long long i = 0; i < m; ++i) {
        // Negating swaps the borders: a row with 2 <= activity <= 5 gives its logical the bounds
        // [-5, -2], and a missing right border of +inf gives a lower bound of -inf.
        lower_bounds[n + i] = -model->get_right_border(i);
        upper_bounds[n + i] = -model->get_left_border(i);
    }
    index_list all;
    all.fill_range(n + m, 0);
    compute_variable_types(all);
    return true;
}

// Only true infinities count as unbounded, so an upper bound of 1e30 still makes a boxed variable.
variable_bound_type variables_info::bound_type_of(double lower, double upper) {
    if (lower <= -infinity) return upper >= infinity ? variable_bound_type::free : variable_bound_type::upper_bounded;
    if (upper >= infinity) return variable_bound_type::lower_bounded;
    return lower == upper ? variable_bound_type::fixed : variable_bound_type::boxed;
}

bool variables_info::compute_variable_types(const index_list& indices) {
    for (const unsigned long long j : indices) {
        const double l = lower_bounds[j];
        const double u = upper_bounds[j];
        if (l > u) {
            ZB_LOG_TO(kova, error, "Variable lower bounds should (%f) be smaller than variable upper bounds (%f)!", l, u);
            return false;
        }
        bound_types[j] = bound_type_of(l, u);
    }
    return true;
}

// Prefers the bound of smaller magnitude, which is also the finite one if the other is infinite.
// [-2, 5] gives at_lower_bound, (-inf, 5] gives at_upper_bound, and a tie such as [-1, 1] goes to
// the upper bound. It never returns basic.
variable_status variables_info::default_status(double lower, double upper) {
    if (lower == upper) return variable_status::fixed_value;
    if (std::isinf(lower) && std::isinf(upper)) return variable_status::free;
    return std::fabs(upper) > std::fabs(lower) ? variable_status::at_lower_bound : variable_status::at_upper_bound;
}

// Bits are only switched on here, never cleared, so stale ones from earlier use would survive.
// Bound types must already be computed, as the boxed test reads them.
void variables_info::initialize_to_default_status() {
    const unsigned long long count = statuses.size();
    for (unsigned long long j = 0; j < count; ++j) {
        const double l = lower_bounds[j];
        const double u = upper_bounds[j];
        const variable_status status = default_status(l, u);
        statuses[j] = status;
        if (status == variable_status::at_lower_bound || status == variable_status::free) can_increase[j] = true;
        if (status == variable_status::at_upper_bound || status == variable_status::free) can_decrease[j] = true;
        const bool boxed = bound_types[j] == variable_bound_type::boxed;
        if (boxed && !is_basic[j]) is_non_basic_boxed[j] = true;
        if (l != u && !is_basic[j] && (!boxed || boxed_relevance)) is_relevant[j] = true;
    }
}

bool variables_info::get_default_statuses(status_list& out, const index_list& indices) const {
    out.clear();
    out.reserve(indices.size());
    for (const unsigned long long j : indices) out.push_back(default_status(lower_bounds[j], upper_bounds[j]));
    return true;
}

void variables_info::apply_basic(unsigned long long j) {
    statuses[j] = variable_status::basic;
    is_basic[j] = true;
    can_increase[j] = false;
    can_decrease[j] = false;
    is_non_basic_boxed[j] = false;
    is_relevant[j] = false;
}

// Reads the bound type for the boxed and relevance bits, so types have to be current before a
// variable leaves the basis.
void variables_info::apply_non_basic(unsigned long long j, variable_status status) {
    statuses[j] = status;
    is_basic[j] = false;
    can_increase[j] = status == variable_status::at_lower_bound || status == variable_status::free;
    can_decrease[j] = status == variable_status::at_upper_bound || status == variable_status::free;
    const bool boxed = bound_types[j] == variable_bound_type::boxed;
    is_non_basic_boxed[j] = boxed;
    is_relevant[j] = status != variable_status::fixed_value && (!boxed || boxed_relevance);
}

bool variables_info::update_to_basis_status(const index_list& indices) {
    if (indices.empty()) return false;
    // The phase-one box [0, 1] widens to [0, +inf) and [-1000, 1000] becomes free, while [0, 0]
    // stays fixed. Types are recomputed because the widening changes them.
    if (phase_one_transformed) {
        // In the dual phase-one problem a basic variable keeps only its zero bounds.
        for (const unsigned long long j : indices) {
            if (!is_zero_value(lower_bounds[j])) lower_bounds[j] = -infinity;
            if (!is_zero_value(upper_bounds[j])) upper_bounds[j] = infinity;
        }
        compute_variable_types(indices);
    }
    for (const unsigned long long j : indices) apply_basic(j);
    return true;
}

bool variables_info::update_to_non_basic_status(const index_list& indices, variable_status status) {
    if (status == variable_status::basic) {
        ZB_LOG_TO(kova, error, "Variable status to be set must not be <basic>!");
        return false;
    }
    if (indices.empty()) return false;
    for (const unsigned long long j : indices) apply_non_basic(j, status);
    return true;
}

bool variables_info::update_to_non_basic_status(const index_list& indices, const status_list& new_statuses) {
    // The size test comes before the empty test, so two empty lists return false without an error
    // being logged.
    if (indices.size() != new_statuses.size()) {
        ZB_LOG_TO(kova, error, "Number of variables (%zd) must match number of statuses (%zd)!", indices.size(),
                   new_statuses.size());
        return false;
    }
    if (indices.empty()) return false;
    for (unsigned long long k = 0; k < indices.size(); ++k) {
        if (new_statuses[k] == variable_status::basic) {
            ZB_LOG_TO(kova, error, "Variable status for update to be set must not be <basic>!");
            return false;
        }
        apply_non_basic(indices[k], new_statuses[k]);
    }
    return true;
}

// Sorts the variables by current status and new bounds, then applies each group. A non-basic
// status that no longer fits, such as at_upper_bound with an infinite upper bound, falls into the
// last group and gets a default. An empty group makes its update return false, which is harmless
// here.
void variables_info::update_status_for_new_types() {
    index_list basic;
    index_list fixed;
    index_list at_lower;
    index_list at_upper;
    index_list others;
    const unsigned long long count = statuses.size();
    for (unsigned long long j = 0; j < count; ++j) {
        const variable_status status = statuses[j];
        const double l = lower_bounds[j];
        const double u = upper_bounds[j];
        if (status == variable_status::basic)
            basic.push_back(j);
        else if ((status == variable_status::at_lower_bound || status == variable_status::at_upper_bound) && l == u)
            fixed.push_back(j);
        else if (status == variable_status::at_lower_bound && std::fabs(l) <= largest_finite)
            at_lower.push_back(j);
        else if (status == variable_status::at_upper_bound && std::fabs(u) <= largest_finite)
            at_upper.push_back(j);
        else
            others.push_back(j);
    }
    // While the phase-one flag is set, this call also widens the bounds of the basic variables.
    update_to_basis_status(basic);
    for (const unsigned long long j : fixed) {
        statuses[j] = variable_status::fixed_value;
        is_basic[j] = false;
        can_increase[j] = false;
        can_decrease[j] = false;
        is_relevant[j] = false;
        is_non_basic_boxed[j] = bound_types[j] == variable_bound_type::boxed;
    }
    update_to_non_basic_status(at_lower, variable_status::at_lower_bound);
    update_to_non_basic_status(at_upper, variable_status::at_upper_bound);
    status_list defaults;
    get_default_statuses(defaults, others);
    update_to_non_basic_status(others, defaults);
}

// Writes statuses only; update_status_for_new_types has to follow to bring the bits in line. With
// tolerance 1e-7, a reduced cost of 0.3 selects the lower bound, -0.3 the upper, and 1e-9 keeps
// the present status. Basic variables are not skipped, so a boxed one stays basic only if its
// reduced cost is within the tolerance.
void variables_info::statuses_from_reduced_costs(double tolerance, const zb::math::vec_t<double>& reduced_costs) {
    const unsigned long long count = statuses.size();
    for (unsigned long long j = 0; j < count && j < reduced_costs.size(); ++j) {
        if (bound_types[j] != variable_bound_type::boxed) continue;
        const double d = reduced_costs.get(j);
        if (d > tolerance)
            statuses[j] = variable_status::at_lower_bound;
        else if (d < -tolerance)
            statuses[j] = variable_status::at_upper_bound;
    }
}

bool variables_info::transform_to_dual_phase_one_problem(double tolerance,
                                                         const zb::math::vec_t<double>& reduced_costs) {
    // A second transformation would overwrite the saved bounds with the artificial ones and lose
    // the originals.
    if (phase_one_transformed) {
        ZB_LOG_TO(kova, error, "Task was previously transformed for phase one!");
        return false;
    }
    // Set before the status update below, which relies on it to widen the bounds of basic
    // variables.
    phase_one_transformed = true;
    saved_lower_bounds.assign_from(lower_bounds);
    saved_upper_bounds.assign_from(upper_bounds);
    const unsigned long long count = statuses.size();
    for (unsigned long long j = 0; j < count; ++j) {
        // The boxes turn a reduced cost of the wrong sign into a nonzero value: a lower-bounded
        // variable with -0.3 moves to its upper bound 1, with 0.3 it rests at 0. Boxed and fixed
        // variables can suit either sign by choice of bound, so they are pinned to zero.
        switch (bound_types[j]) {
            case variable_bound_type::free:
                lower_bounds[j] = -1000.0;
                upper_bounds[j] = 1000.0;
                bound_types[j] = variable_bound_type::boxed;
                break;
            case variable_bound_type::lower_bounded:
                lower_bounds[j] = 0.0;
                upper_bounds[j] = 1.0;
                bound_types[j] = variable_bound_type::boxed;
                break;
            case variable_bound_type::upper_bounded:
                lower_bounds[j] = -1.0;
                upper_bounds[j] = 0.0;
                bound_types[j] = variable_bound_type::boxed;
                break;
            case variable_bound_type::boxed:
            case variable_bound_type::fixed:
                lower_bounds[j] = 0.0;
                upper_bounds[j] = 0.0;
                bound_types[j] = variable_bound_type::fixed;
                break;
        }
    }
    statuses_from_reduced_costs(tolerance, reduced_costs);
    update_status_for_new_types();
    return true;
}

bool variables_info::transform_to_original_problem(double tolerance, const zb::math::vec_t<double>& reduced_costs) {
    if (!phase_one_transformed) {
        ZB_LOG_TO(kova, error, "Task was not previously transformed for phase one!");
        return false;
    }
    // Cleared before the status update, otherwise a basic variable restored to [2, 5] would be
    // widened to a free one.
    phase_one_transformed = false;
    lower_bounds.assign_from(saved_lower_bounds);
    upper_bounds.assign_from(saved_upper_bounds);
    index_list all;
    all.fill_range(statuses.size(), 0);
    // Types must follow the restored bounds before the reduced costs are read, since only boxed
    // variables take their status from them. One pinned in phase one and restored to [2, 5] gets a
    // default status if its reduced cost is within the tolerance.
    compute_variable_types(all);
    statuses_from_reduced_costs(tolerance, reduced_costs);
    update_status_for_new_types();
    return true;
}

// Later moves out of the basis read the stored flag; the loop only corrects variables that are
// already non-basic and boxed.
void variables_info::set_boxed_variables_relevance(bool relevant) {
    if (relevant == boxed_relevance) return;
    boxed_relevance = relevant;
    const unsigned long long count = statuses.size();
    for (unsigned long long j = 0; j < count; ++j) {
        if (!is_non_basic_boxed[j] || is_basic[j]) continue;
        is_relevant[j] = relevant && bound_types[j] != variable_bound_type::fixed;
    }
}

}  // namespace zb::kova
