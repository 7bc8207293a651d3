/*
 * Carries out the arithmetic on sparse rows and keeps their borders and kind in step with it. A
 * single write through set_var either changes the stored cells at once or joins a queue, and the
 * coefficients() accessor merges that queue before it hands out the vector. Code that touches
 * linear_coefficients directly therefore has to take care of the queue itself. A difference is
 * computed as a sum with a negated copy, and calc_borders derives the borders for sums and
 * differences alike.
 */
#include "model/linear_expression.h"

#include <algorithm>
#include <cmath>
#include <sys/types.h>

#include "core/services/log.h"

namespace zb::lp {

namespace {

// Changing the sign of a row turns its inequality around: x <= 5 becomes -x >= -5. Kinds other
// than these two are returned as they are.
zb::lp::ineq_type mirrored_kind(zb::lp::ineq_type kind) {
    if (kind == ineq_type::less_equal) return ineq_type::greater_equal;
    if (kind == ineq_type::greater_equal) return ineq_type::less_equal;
    return kind;
}

}  // namespace

void linear_expression::init(const std::string& a_name, zb::lp::ineq_type kind, double left, double right) {
    name.set(a_name);
    ineq_type = kind;
    set_borders(left, right);
    constant = 0.0;
    // Queued writes have to go together with the cells, otherwise the next read would merge
    // coefficients of the old row into the new one.
    pending_writes.clear();
    linear_coefficients.clear(false);
}

void linear_expression::clear_data() {
    constant = 0.0;
    pending_writes.clear();
    // The argument true also drops the full size to 0, while init passes false and keeps the
    // variable count.
    linear_coefficients.clear(true);
    reset_borders();
}

// A value counts as an integer when its distance to the truncated value is within the tolerance of
// 0 or of 1. The second range is for values just below an integer: 3 minus a tiny error truncates
// to 2 and leaves a fraction of almost 1. NaN and infinity fail both ranges, and an expression
// without coefficients gives true.
bool linear_expression::are_all_coefficients_integers() const {
    for (const auto& cell : coefficients().get_cells()) {
        const double fraction = std::fabs(cell.value - std::trunc(cell.value));
        const bool integral = (fraction + c_integer_eps >= 0.0 && fraction - c_integer_eps <= 0.0) ||
                              (fraction + c_integer_eps >= 1.0 && fraction - c_integer_eps <= 1.0);
        if (!integral) return false;
    }
    return true;
}

unsigned long long linear_expression::get_1_coefficient_count() const {
    unsigned long long count = 0;
    for (const auto& cell : coefficients().get_cells())
        if (is_near_one(cell.value)) ++count;
    return count;
}

// Compares with the stored cells, not with the variable count: two ones among five columns give
// true, and so does an expression with no coefficient at all.
bool linear_expression::all_coefficients_equal_to_one() const {
    return get_1_coefficient_count() == coefficients().get_cell_count();
}

// While the queue is empty, a write that needs no insertion in the middle is done directly. With
// stored indexes 2 and 7, writes to 7 and 9 go straight in and a write to 4 is queued. From then
// on every write is queued until the next merge, because an older queued write to the same index
// would otherwise overwrite a newer direct one.
void linear_expression::set_var(unsigned long long i, double v) {
    if (pending_writes.empty()) {
        const auto& cells = linear_coefficients.get_cells();
        const auto at = std::lower_bound(cells.begin(), cells.end(), i,
                                         [](const auto& cell, unsigned long long key) { return cell.idx < key; });
        // Appending past the last index, or changing a stored coefficient:
        // done in place.
        if (at == cells.end() || at->idx == i) {
            linear_coefficients.set_cell(i, v, true);
            return;
        }
    }
    // The size grows at once and not at the merge, since get_var_count reads it without merging.
    if (linear_coefficients.get_full_size() < i + 1) linear_coefficients.set_full_size(i + 1);
    pending_writes.push_back(zb::math::sparse_cell_t<double>(i, v));
}

// The collected writes, sorted by index with the last write of each index
// kept, merged with the stored cells: the same cells as writing them one by
// one with set_cell, in one pass.
void linear_expression::apply_pending_writes() const {
    auto& writes = pending_writes;
    // The sort must be stable: writes to the same index stay in call order, so the last one of a
    // run is the newest.
    std::stable_sort(writes.begin(), writes.end(),
                     [](const auto& a, const auto& b) { return a.idx < b.idx; });
    // The member is used directly because coefficients() would call this method again while the
    // queue is not empty. The stored cells are only referenced here, so they are copied to the
    // merged list before they are replaced.
    const auto& stored = linear_coefficients.get_cells();
    const unsigned long long full_size = linear_coefficients.get_full_size();
    zb::zb_vector<coefficients_type::cell_type> merged;
    merged.reserve(stored.size() + writes.size());
    std::size_t s = 0;
    // Each round handles one run of equal indexes. Stored cells 2 and 7 with the sorted writes 1,
    // 4, 4 give 1, 2, 4, 7, where 4 takes the value of its second write.
    for (std::size_t k = 0; k < writes.size();) {
        std::size_t last = k;
        while (last + 1 < writes.size() && writes[last + 1].idx == writes[k].idx) ++last;
        const unsigned long long idx = writes[k].idx;
        while (s < stored.size() && stored[s].idx < idx) merged.push_back(stored[s++]);
        // The old cell is passed over even when the new value is near 0, and this is how a queued
        // zero removes a coefficient.
        if (s < stored.size() && stored[s].idx == idx) ++s;
        if (!zb::math::is_zero_value(writes[last].value) && idx < full_size) merged.push_back(writes[last]);
        k = last + 1;
    }
    while (s < stored.size()) merged.push_back(stored[s++]);
    writes.clear();
    linear_coefficients.take_sorted_cells(merged);
}

// The range test already merges the queue through coefficients(), so even this const read can
// change the mutable members.
double linear_expression::get_var(unsigned long long i) const {
    if (i >= coefficients().get_full_size()) return 0.0;
    return coefficients().get(i);
}

void linear_expression::set_ones(const zb::zb_vector<unsigned long long>& indexes, unsigned long long shift) {
    // The argument true lets the vector grow. With shift 10, the entries 0 and 2 set the
    // coefficients 10 and 12.
    for (const unsigned long long k : indexes) coefficients().set_cell(shift + k, 1.0, true);
}

// The coefficients are dropped for a factor merely near 0, while the borders go by its exact sign.
// A tiny positive factor thus clears the coefficients but still scales the borders. With factor
// -2, the borders 1 and 3 become -6 and -2.
void linear_expression::mul_num(double x) {
    constant *= x;
    if (is_near_zero(x))
        coefficients().clear(false);
    else
        coefficients().mul_num(x);  // a tiny product is kept

    if (x > 0.0) {
        left_border *= x;
        right_border *= x;
    } else if (x == 0.0) {
        // An absent border stays absent; every finite one collapses to 0.
        if (std::isfinite(left_border)) left_border = 0.0;
        // Infinity times 0 would be NaN, hence the test for a finite border.
        if (std::isfinite(right_border)) right_border = 0.0;
    } else {
        // Negative factors (and NaN) turn the row around.
        const double left = right_border * x;
        const double right = left_border * x;
        // Both products are taken before either border is overwritten, because each new border
        // comes from the opposite old one.
        left_border = left;
        right_border = right;
        ineq_type = mirrored_kind(ineq_type);
    }
}

// Only the constant of the copy moves; the borders and the kind are taken over unchanged.
linear_expression linear_expression::add_num_new(double x) const {
    linear_expression result(*this);
    result.add_num(x);
    return result;
}

linear_expression linear_expression::sub_num_new(double x) const {
    linear_expression result(*this);
    result.sub_num(x);
    return result;
}

linear_expression linear_expression::mul_num_new(double x) const {
    linear_expression result(*this);
    result.mul_num(x);
    return result;
}

linear_expression linear_expression::negated() const {
    linear_expression result(*this);
    result.constant = -constant;
    result.coefficients().minus();
    // Both borders are read from this expression and not from the copy, so no temporary is needed.
    // The borders 1 and 5 become -5 and -1.
    result.left_border = -right_border;
    result.right_border = -left_border;
    result.ineq_type = mirrored_kind(ineq_type);
    return result;
}

// Only reports the loss, and has to run before the sum changes the first operand. When the counts
// differ, every stored cell of b counts as lost, also those that a has columns for: 3 columns
// against 5 with cells at 0 and 4 reports 2. Without cells in b nothing can be lost, and the
// mismatch passes silently.
bool linear_expression::report_ignored_coefficients(const char* operation, const linear_expression& a,
                                                    const linear_expression& b) {
    const unsigned long long a_count = a.get_var_count();
    const unsigned long long b_count = b.get_var_count();
    if (a_count == b_count || b.coefficients().get_cell_count() == 0) return false;
    const unsigned long long lost = b.coefficients().get_cell_count();
    logs::log_print(logs::level_type::error, logs::module_type::core, 0, operation, __LINE__, [&]() -> const char* {
        return ssb("%s: variable count of the first expression (%zd) != variable count of the second expression "
                   "(%zd): %zd coefficient(s) of the second expression are ignored",
                   operation, static_cast<ssize_t>(a_count), static_cast<ssize_t>(b_count),
                   static_cast<ssize_t>(lost))
            .c_str();
    });
    return true;
}

void linear_expression::sum_expr(const linear_expression& a, const linear_expression& b) {
    report_ignored_coefficients("sum_expr", a, b);
    // Everything is read from the operands before this expression, which
    // may be one of them, is written.
    const double sum_constant = a.constant + b.constant;
    coefficients_type sum = a.coefficients().add_new(b.coefficients());
    calc_borders(a, b);
    constant = sum_constant;
    coefficients() = std::move(sum);
}

// The borders are combined after the negation, so a row of kind less_equal goes together with a
// subtracted greater_equal. A right border of 5 minus a row with left border 2 gives 5 + (-2) = 3.
void linear_expression::diff_expr(const linear_expression& a, const linear_expression& b) {
    const linear_expression minus_b = b.negated();
    report_ignored_coefficients("diff_expr", a, minus_b);
    const double sum_constant = a.constant + minus_b.constant;
    coefficients_type sum = a.coefficients().add_new(minus_b.coefficients());
    calc_borders(a, minus_b);
    constant = sum_constant;
    coefficients() = std::move(sum);
}

linear_expression& linear_expression::add_expr(const linear_expression& b) {
    // The coefficients are added in place, so an expression added to itself would be read while it
    // is written. The copy is a different object, which ends the recursion after one step.
    if (&b == this) {
        const linear_expression copy(b);
        return add_expr(copy);
    }
    report_ignored_coefficients("add_expr", *this, b);
    constant += b.constant;
    coefficients().add(b.coefficients());
    calc_borders(*this, b);
    return *this;
}

// Needs no test for itself as operand, because the negated copy is a separate object. A less_equal
// row with a finite right border minus itself ends with free borders, since the negated half is
// greater_equal.
linear_expression& linear_expression::sub_expr(const linear_expression& b) {
    const linear_expression minus_b = b.negated();
    report_ignored_coefficients("sub_expr", *this, minus_b);
    const double sum_constant = constant + minus_b.constant;
    coefficients_type sum = coefficients().add_new(minus_b.coefficients());
    calc_borders(*this, minus_b);
    constant = sum_constant;
    coefficients() = std::move(sum);
    return *this;
}

linear_expression linear_expression::add_expr_new(const linear_expression& b) const {
    linear_expression result;
    result.sum_expr(*this, b);
    return result;
}

linear_expression linear_expression::sub_expr_new(const linear_expression& b) const {
    linear_expression result;
    result.diff_expr(*this, b);
    return result;
}

bool linear_expression::calc_borders(const linear_expression& a, const linear_expression& b) {
    // Copied first, because a or b may be the expression whose borders are written below.
    const double a_left = a.left_border;
    const double a_right = a.right_border;
    const double b_left = b.left_border;
    const double b_right = b.right_border;
    const zb::lp::ineq_type a_kind = a.ineq_type;
    const zb::lp::ineq_type b_kind = b.ineq_type;

    if (a.is_border_free() && b.is_border_free()) return true;
    // Two one-sided rows of the same kind add up on their common side: right borders 3 and 4 give
    // 7. The other side has to be infinite in both rows.
    if (a_kind == b_kind) {
        if (a_left <= -c_infinity && b_left <= -c_infinity && std::isfinite(a_right) && std::isfinite(b_right)) {
            right_border = a_right + b_right;
            ineq_type = a_kind;
            return true;
        }
        if (std::isfinite(a_left) && std::isfinite(b_left) && a_right >= c_infinity && b_right >= c_infinity) {
            left_border = a_left + b_left;
            ineq_type = a_kind;
            return true;
        }
    }
    // Reached by rows of different kinds, by rows with two finite borders such as equalities, and
    // by a free row paired with a bounded one.
    ZB_LOG_CORE(error, "calc_borders: both borders of linear expression will be reset");
    reset_borders();
    return false;
}

// Different list lengths are refused before anything is written. For an index listed twice the
// later value wins.
bool linear_expression::set_by_coefs(const zb::zb_vector<unsigned long long>& indexes,
                                     const zb::zb_vector<double>& values) {
    if (indexes.size() != values.size()) {
        ZB_LOG_CORE(error, "Set by coefs: index count (%zd) != coefficient count (%zd)",
                    static_cast<ssize_t>(indexes.size()), static_cast<ssize_t>(values.size()));
        return false;
    }
    const unsigned long long count = get_var_count();
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] >= count) {
            ZB_LOG_CORE(error, "Set by coefs: index (%zd) >= variable count (%zd)", static_cast<ssize_t>(indexes[k]),
                        static_cast<ssize_t>(count));
            return false;
        }
        // The index is already below the count, so the vector is not asked to grow, and the count
        // read before the loop stays valid.
        coefficients().set_cell(indexes[k], values[k], false);
    }
    return true;
}

bool linear_expression::mul_by_coefs(const zb::zb_vector<unsigned long long>& indexes,
                                     const zb::zb_vector<double>& factors) {
    if (indexes.size() != factors.size()) {
        ZB_LOG_CORE(error, "Multiply by coefs: index count (%zd) != coefficient count (%zd)",
                    static_cast<ssize_t>(indexes.size()), static_cast<ssize_t>(factors.size()));
        return false;
    }
    const unsigned long long count = get_var_count();
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] >= count) {
            ZB_LOG_CORE(error, "Multiply by coefs: index (%zd) >= variable count (%zd)",
                        static_cast<ssize_t>(indexes[k]), static_cast<ssize_t>(count));
            return false;
        }
        // Repeated indexes accumulate: index 3 listed with factors 2 and 5 is scaled by 10.
        coefficients().mul_cell_value(indexes[k], factors[k]);
    }
    return true;
}

namespace {

// True when shift + size does not exceed count, without wrapping.
bool fits_after_shift(unsigned long long shift, unsigned long long size, unsigned long long count) {
    // The first test keeps count - shift from wrapping, whereas shift + size could overflow. For
    // count 8 and size 4, shift 3 fits (4 <= 5) and shift 5 does not (4 > 3).
    return shift <= count && size <= count - shift;
}

}  // namespace

// The range is checked once, before the first write, so a refused call changes nothing. The full
// size of sp decides and not its last cell: full size 4 at shift 3 is refused for 6 variables even
// if only cell 0 is stored.
bool linear_expression::set_by_sp_coefs(unsigned long long shift, const coefficients_type& sp) {
    const unsigned long long count = get_var_count();
    if (!fits_after_shift(shift, sp.get_full_size(), count)) {
        ZB_LOG_CORE(error, "Set by sp_coefs: coefficient last pos (%zd) > var count (%zd)",
                    static_cast<ssize_t>(shift + sp.get_full_size()), static_cast<ssize_t>(count));
        return false;
    }
    for (const auto& cell : sp.get_cells()) coefficients().set_cell(shift + cell.idx, cell.value, false);
    return true;
}

bool linear_expression::mul_by_sp_coefs(unsigned long long shift, const coefficients_type& sp) {
    const unsigned long long count = get_var_count();
    if (!fits_after_shift(shift, sp.get_full_size(), count)) {
        ZB_LOG_CORE(error, "Multiply by sp_coefs: coefficient last pos (%zd) > var count (%zd)",
                    static_cast<ssize_t>(shift + sp.get_full_size()), static_cast<ssize_t>(count));
        return false;
    }
    // Only the stored cells of sp act as factors. A position without a cell leaves its coefficient
    // as it is and does not multiply it by 0.
    for (const auto& cell : sp.get_cells()) coefficients().mul_cell_value(shift + cell.idx, cell.value);
    return true;
}

}  // namespace zb::lp
