// The check of a solver's answer against the model it answers: the test the
// one verdict on an answer (answer_verdict.cpp) asks of every road's point
// before it goes out as an optimum or a feasible point.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "model/lp_model.h"
#include "model/format_text.h"
#include "model/lp_storage.h"

namespace zb::lp {

namespace {

constexpr double c_not_finite_excess = std::numeric_limits<double>::infinity();
// A bound's difference is itself rounded: the row rule's few units in the
// last place of the larger value are allowed beyond the tolerance.
constexpr double c_round_off = zb::math::c_row_round_off;

double round_off(double a, double b) {
    // An infinite side bounds nothing; an infinite allowance would hide a side of the wrong sign.
    return std::isfinite(b) ? c_round_off * std::max(std::fabs(a), std::fabs(b)) : 0.0;
}

bool is_integral_type(var_type t) { return t == var_type::integer || t == var_type::binary || t == var_type::semi_int; }

bool is_semi_type(var_type t) { return t == var_type::semi || t == var_type::semi_int; }

// Keeps the worst fault seen (the largest excess; the first of equal ones)
// and counts the columns and rows that fail.
class fault_record {
public:
    explicit fault_record(double tolerance) : tol(tolerance) {}

    // True when `excess` is a fault: above the tolerance (and `allowance`,
    // the rounding of a difference), or not a number.
    bool is_fault(double excess, double allowance = 0.0) const { return !(excess <= tol + allowance); }

    void add(point_fault fault, bool row, std::size_t index, double value, double excess) {
        ++result.faults;
        if (std::isnan(excess)) excess = c_not_finite_excess;
        if (result.fault != point_fault::none && !(excess > result.excess)) return;
        result.fault = fault;
        result.row = row;
        result.index = index;
        result.value = value;
        result.excess = excess;
    }

    point_check_result result;

private:
    double tol;
};

// The column's worst fault, if any: bounds, then integrality and
// semi-continuity as the demands ask.
void check_column(fault_record& record, std::size_t j, double v, double l, double u, var_type t,
                  point_demands demands) {
    if (!std::isfinite(v)) {
        record.add(point_fault::not_finite, false, j, v, c_not_finite_excess);
        return;
    }
    const bool semi = is_semi_type(t);
    if (semi && demands == point_demands::relaxation) {
        // The relaxation of "0 or within [l, u]": the smallest box that holds
        // 0 and the limits.
        l = std::min(l, 0.0);
        u = std::max(u, 0.0);
    }
    if (t == var_type::binary && demands == point_demands::mip) {
        l = std::max(l, 0.0);
        u = std::min(u, 1.0);
    }
    const double below = l - v;
    const double above = v - u;
    const double bound_excess = std::max(below, above);
    const double allowance = round_off(v, below >= above ? l : u);
    if (semi && demands == point_demands::mip) {
        const double from_zero = std::fabs(v);
        if (!record.is_fault(from_zero)) return;
        if (record.is_fault(bound_excess, allowance)) {
            // Neither 0 nor within the limits: the distance to the nearest value allowed.
            record.add(point_fault::semi_continuity, false, j, v, std::min(from_zero, bound_excess));
            return;
        }
    } else if (record.is_fault(bound_excess, allowance)) {
        record.add(below >= above ? point_fault::lower_limit : point_fault::upper_limit, false, j, v, bound_excess);
        return;
    }
    if (demands == point_demands::mip && is_integral_type(t)) {
        const double fraction = std::fabs(v - std::round(v));
        if (record.is_fault(fraction)) record.add(point_fault::integrality, false, j, v, fraction);
    }
}

std::string describe(const point_check_result& r, const lp_model& model, double tolerance) {
    const lp_storage* st = model.get_storage().get();
    const char* name = "";
    if (st != nullptr) {
        if (r.row && r.index < st->get_row_count()) name = st->get_row_name(r.index);
        if (!r.row && r.index < st->get_col_count()) name = st->get_var_name(r.index);
    }
    const char* what = r.row ? "row" : "column";
    std::string line;
    switch (r.fault) {
        case point_fault::not_finite:
            line = format_text("%s <%s> (%zd) has the value %g, not a finite number", what, name, r.index, r.value);
            break;
        case point_fault::lower_limit:
            line = format_text("column <%s> (%zd) = %.12g is below its lower bound %.12g by %g", name, r.index, r.value,
                               model.get_lower_limit(r.index), r.excess);
            break;
        case point_fault::upper_limit:
            line = format_text("column <%s> (%zd) = %.12g is above its upper bound %.12g by %g", name, r.index, r.value,
                               model.get_upper_limit(r.index), r.excess);
            break;
        case point_fault::integrality:
            line = format_text("column <%s> (%zd) = %.12g is not integral: %g from the nearest integer", name, r.index,
                               r.value, r.excess);
            break;
        case point_fault::semi_continuity:
            line =
                format_text("column <%s> (%zd) = %.12g is neither 0 nor within its limits [%.12g, %.12g]: %g off", name,
                            r.index, r.value, model.get_lower_limit(r.index), model.get_upper_limit(r.index), r.excess);
            break;
        case point_fault::left_border:
            line = format_text("row <%s> (%zd) has the activity %.12g, below its left side %.12g by %g", name, r.index,
                               r.value, model.get_left_border(r.index), r.excess);
            break;
        case point_fault::right_border:
            line = format_text("row <%s> (%zd) has the activity %.12g, above its right side %.12g by %g", name, r.index,
                               r.value, model.get_right_border(r.index), r.excess);
            break;
        case point_fault::size:
            return format_text("the point has %zd values for %zd columns", r.index, model.get_cols());
        case point_fault::none: return std::string();
    }
    line += format_text(" (tolerance %g", tolerance);
    if (r.faults > 1) line += format_text("; %zd faults in all", r.faults);
    return line + ")";
}

}  // namespace

point_check_result lp_model::check_point(const vec_type& x, double tolerance, point_demands demands) const {
    const double tol = std::fabs(tolerance);
    const std::size_t cols = get_cols();
    const std::size_t rows = get_rows();
    if (x.size() != cols) {
        point_check_result r;
        r.fault = point_fault::size;
        r.index = x.size();
        r.faults = 1;
        r.excess = c_not_finite_excess;
        r.text = describe(r, *this, tol);
        return r;
    }
    fault_record record(tol);
    for (std::size_t j = 0; j < cols; ++j)
        check_column(record, j, x.get(j), get_lower_limit(j), get_upper_limit(j), get_var_type(j), demands);
    const bool finite = record.result.fault != point_fault::not_finite;
    // Activities of a point with a value that is no number say nothing more.
    if (finite) {
        // The row rule: an answer's integer columns at their integers and the
        // columns fixed by their limits move their terms to the side.
        vec_type settled_x = x;
        std::vector<bool> settled(cols, false);
        for (std::size_t j = 0; j < cols; ++j) {
            const bool integral = demands == point_demands::mip && is_integral_type(get_var_type(j));
            const zb::math::settled_value s =
                zb::math::settle(x.get(j), integral, get_lower_limit(j), get_upper_limit(j));
            settled_x.set(j, s.value);
            settled[j] = s.settled;
        }
        const std::vector<zb::math::row_sum> sums = row_sums(settled_x, settled);
        for (std::size_t i = 0; i < rows; ++i) {
            if (storage && i < storage->get_row_count() && storage->get_ineq_type(i) == ineq_type::objective) continue;
            const zb::math::row_judgement j =
                zb::math::judge_row(sums[i], get_left_border(i), get_right_border(i), tol);
            if (!j.broken) continue;
            const double a = sums[i].activity();
            if (!std::isfinite(a))
                record.add(point_fault::not_finite, true, i, a, c_not_finite_excess);
            else if (j.excess < 0)
                record.add(point_fault::left_border, true, i, a, -j.excess);
            else
                record.add(point_fault::right_border, true, i, a, j.excess);
        }
    }
    point_check_result r = record.result;
    r.text = describe(r, *this, tol);
    return r;
}

}  // namespace zb::lp
