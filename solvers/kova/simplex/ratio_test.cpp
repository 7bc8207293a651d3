// Ratio tests of the simplex loops: the dual entering-column test with
// Harris tolerances, lazy bound flipping and a second chance for a larger
// pivot; the phase-one primal test over the breakpoints of the sum of
// infeasibilities; the phase-two primal Harris two-pass test.
//
// Candidates sit in a heap (smallest ratio first, then the larger pivot,
// then the smaller index), so that the bound-flipping pass touches only the
// candidates up to its stopping ratio. The tests walk only the listed
// non-zero positions of the pivot row or column when the caller has them.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {

constexpr double c_infinity = std::numeric_limits<double>::infinity();

// True when `b` comes before `a` in the candidate order: std heap functions
// then keep the first candidate on top.
struct col_after {
    bool operator()(const col_with_ratio_entry& a, const col_with_ratio_entry& b) const {
        if (a.ratio != b.ratio) return b.ratio < a.ratio;
        if (a.pivot != b.pivot) return b.pivot > a.pivot;
        return b.column < a.column;
    }
};

struct row_after {
    bool operator()(const row_with_ratio_entry& a, const row_with_ratio_entry& b) const {
        if (a.ratio != b.ratio) return b.ratio < a.ratio;
        if (a.pivot != b.pivot) return b.pivot > a.pivot;
        return b.row < a.row;
    }
};

}  // namespace

zb::u64 simplex_solver::dual_choose_entering_column2(bool precise, const vec_type& update_row,
                                                                 double delta, index_list& flips,
                                                                 const zb::zb_vector<bool>& excluded,
                                                                 const index_list* nonzeros) {
    return dual_entering_column(precise, update_row, delta, flips, excluded, nonzeros, true);
}

zb::u64 simplex_solver::dual_choose_entering_column1(bool precise, const vec_type& update_row,
                                                                 double delta, index_list& flips,
                                                                 const zb::zb_vector<bool>& excluded,
                                                                 const index_list* nonzeros) {
    return dual_entering_column(precise, update_row, delta, flips, excluded, nonzeros, false);
}

zb::u64 simplex_solver::dual_entering_column(bool precise, const vec_type& update_row, double delta,
                                                         index_list& flips, const zb::zb_vector<bool>& excluded,
                                                         const index_list* nonzeros, bool second_chance) {
    const vec_type& d = costs.get_reduced_costs();
    const double dual_tolerance = costs.dual_feasibility_tolerance;
    const double harris = harris_tolerance_ratio * dual_tolerance;
    const double ministep = degen_ministep_factor * dual_tolerance;
    const double pivot_tolerance = precise ? min_acceptable_pivot : ratio_test_zero_threshold;
    double slope = std::fabs(delta) - pivot_tolerance;
    if (update_row.is_empty()) {
        flips.clear();
        return none;
    }
    const zb::zb_vector<bool>& can_increase = variables->can_increase;
    const zb::zb_vector<bool>& can_decrease = variables->can_decrease;
    const zb::zb_vector<bool>& boxed = variables->is_non_basic_boxed;
    const zb::zb_vector<double>& lower = variables->lower_bounds;
    const zb::zb_vector<double>& upper = variables->upper_bounds;
    const auto width = [&](u64 j) { return upper[j] - lower[j]; };

    // Pass 1: candidates and the Harris bound P of the step.
    m_col_heap.clear();
    double bound = c_infinity;
    // Whether an entry that could move the row was passed over as too
    // small a pivot: the row is then not proven unable to reach its bound.
    bool small_entry_passed = false;
    const auto consider = [&](u64 j) {
        const double alpha = update_row.get(j);
        if (is_zero_value(alpha)) return;
        if (j < excluded.size() && excluded[j]) return;
        double s = delta > 0.0 ? alpha : -alpha;
        double v;
        if (can_decrease[j] && s > pivot_tolerance) {
            v = -d.get(j);
        } else if (can_increase[j] && s < -pivot_tolerance) {
            v = d.get(j);
            s = -s;
        } else {
            if ((can_decrease[j] && s > 0.0) || (can_increase[j] && s < 0.0)) small_entry_passed = true;
            return;
        }
        if (v > bound * s) return;
        const double t = v / s;
        const double h = std::max(harris / s + t, ministep / s);
        // A boxed variable whose flip absorbs the slope does not limit the step.
        if (bound > h && !(boxed[j] && width(j) * s < slope)) bound = h;
        m_col_heap.push_back(col_with_ratio_entry{j, t, s});
        std::push_heap(m_col_heap.begin(), m_col_heap.end(), col_after());
    };
    if (nonzeros != nullptr) {
        for (u64 j : *nonzeros) consider(j);
    } else {
        for (u64 j = 0; j < update_row.size(); ++j) consider(j);
    }
    if (m_col_heap.empty()) {
        flips.clear();
        return none;
    }

    // Pass 2: pass the boxed candidates whose flips the slope can pay for,
    // keep the largest pivot among the ratios below the Harris bound.
    m_col_copy.assign(m_col_heap.begin(), m_col_heap.end());
    flips.clear();
    double best_pivot = -1.0;
    u64 chosen = none;
    double chosen_ratio = 0.0;
    double step_bound = c_infinity;
    m_ties.clear();
    while (!m_col_heap.empty()) {
        std::pop_heap(m_col_heap.begin(), m_col_heap.end(), col_after());
        const col_with_ratio_entry candidate = m_col_heap.back();
        m_col_heap.pop_back();
        const u64 j = candidate.column;
        const double t = candidate.ratio;
        const double s = candidate.pivot;
        if (t > step_bound) break;
        if (slope > 0.0 && boxed[j]) {
            slope = slope - width(j) * s;
            if (slope > 0.0) {
                flips.push_back(j);
                continue;
            }
        }
        if (s < best_pivot) continue;
        const double h = std::max(harris / s + t, ministep / s);
        step_bound = std::min(step_bound, h);
        if (s != best_pivot || t != chosen_ratio) {
            chosen = j;
            best_pivot = s;
            chosen_ratio = t;
            m_ties.clear();
        } else {
            m_ties.push_back(j);
        }
    }
    if (!m_ties.empty()) {
        m_ties.push_back(chosen);
        if (use_random_generator) {
            chosen = m_ties[random.pick_vector_index(m_ties.size())];
        } else {
            std::sort(m_ties.begin(), m_ties.end());
            chosen = m_ties.front();
        }
    }
    if (chosen == none && small_entry_passed && !flips.empty()) {
        // Every candidate with a sound pivot was flipped and the row is still
        // beyond its bound; the rest of the way lies on entries below the
        // pivot tolerance (the small side of a wide range of coefficients).
        // That proves no dual ray: the last flipped candidate enters instead,
        // at the largest ratio, which keeps the reduced costs feasible.
        chosen = flips.back();
        flips.pop_back();
        best_pivot = std::fabs(update_row.get(chosen));
        ZB_LOG_TO(kova, info, "Bound flips leave the row beyond its bound; entering the last flipped column %zd.",
                  static_cast<std::size_t>(chosen));
    }
    if (chosen == none) return none;

    // Second chance for a small pivot.
    const double threshold = second_chance ? std::max(1e-4, min_acceptable_pivot) : min_acceptable_pivot;
    if (second_chance && best_pivot < threshold && !m_col_copy.empty()) {
        const double limit = chosen_ratio + harris + 0.05 * std::fabs(chosen_ratio);
        double largest = best_pivot;
        u64 column = chosen;
        for (const col_with_ratio_entry& entry : m_col_copy) {
            if (boxed[entry.column] || entry.ratio > limit) continue;
            if (entry.pivot > largest) {
                largest = entry.pivot;
                column = entry.column;
            }
        }
        if (column != chosen) {
            chosen = column;
            best_pivot = largest;
        }
    }
    if (best_pivot < threshold && !flips.empty()) {
        for (std::size_t k = flips.size(); k-- > 0;) {
            const double magnitude = std::fabs(update_row.get(flips[k]));
            if (magnitude >= threshold) {
                chosen = flips[k];
                if (second_chance)
                    ZB_LOG_TO(kova, info, "Used bound flip to avoid bad pivot. Before: %f now: %f", best_pivot, magnitude);
                break;
            }
        }
    }
    return chosen;
}

primal_leaving_choice simplex_solver::primal_one_phase_choose_leaving_variable_row(u64 entering, double reduced_cost,
                                                                                   const vec_type& column,
                                                                                   const index_list* nonzeros) {
    const double sign = reduced_cost > 0.0 ? 1.0 : -1.0;
    const double x_q = values.get_value(entering);
    const double room =
        reduced_cost > 0.0 ? x_q - variables->lower_bounds[entering] : variables->upper_bounds[entering] - x_q;
    if (room <= 0.0) ZB_LOG_TO(kova, error, "Ratio for entering variable (%f) should be more than zero!", room);
    const double tolerance = primal_feasib_tolerance;

    m_row_heap.clear();
    double largest = 0.0;
    const auto consider = [&](u64 i) {
        const double alpha = column.get(i);
        largest = std::max(largest, std::fabs(alpha));
        if (is_zero_value(alpha)) return;
        const u64 j = basis.basis_heading[i];
        const double x = values.get_value(j);
        const double s = sign * alpha;
        const double lower = variables->lower_bounds[j];
        const double upper = variables->upper_bounds[j];
        double t = (lower - tolerance - x) / s;
        double target = lower;
        if (!(t >= 0.0 && t < room)) {
            t = (upper + tolerance - x) / s;
            target = upper;
            if (!(t >= 0.0 && t < room)) return;
        }
        m_row_heap.push_back(row_with_ratio_entry{i, t, std::fabs(alpha), target});
        std::push_heap(m_row_heap.begin(), m_row_heap.end(), row_after());
    };
    if (nonzeros != nullptr) {
        for (u64 i : *nonzeros) consider(i);
    } else {
        for (u64 i = 0; i < column.size(); ++i) consider(i);
    }

    primal_leaving_choice result;
    result.row = none;
    result.step = room;
    result.bound = 0.0;
    double slope = std::fabs(reduced_cost);
    double best = 0.0;
    while (!m_row_heap.empty()) {
        std::pop_heap(m_row_heap.begin(), m_row_heap.end(), row_after());
        const row_with_ratio_entry candidate = m_row_heap.back();
        m_row_heap.pop_back();
        if (candidate.pivot > best) {
            result.row = candidate.row;
            result.step = candidate.ratio;
            result.bound = candidate.bound;
            best = candidate.pivot;
        }
        slope = slope - candidate.pivot;
        if (slope <= 0.0) break;
    }
    if (result.row == none && largest * primal_small_pivot_threshold > best && basis.update_count != 0)
        result.refactor = true;
    return result;
}

primal_leaving_choice simplex_solver::primal_two_phase_choose_leaving_variable_row(u64 entering, double reduced_cost,
                                                                                   const vec_type& column,
                                                                                   const index_list* nonzeros) {
    const double x_q = values.get_value(entering);
    const bool decreasing = reduced_cost > 0.0;
    const double room = decreasing ? x_q - variables->lower_bounds[entering] : variables->upper_bounds[entering] - x_q;
    if (room <= 0.0) ZB_LOG_TO(kova, error, "Ratio for entering variable (%f) should be more than zero!", room);
    const bool fresh = basis.update_count == 0;
    const double pivot_tolerance = fresh ? min_acceptable_pivot : ratio_test_zero_threshold;
    const double harris = harris_tolerance_ratio * primal_feasib_tolerance;
    const double ministep = degen_ministep_factor * primal_feasib_tolerance;

    primal_leaving_choice result;
    result.row = none;
    result.step = room;
    result.bound = 0.0;
    if (column.is_empty()) return result;

    // Pass 1: candidate ratios in row order and the Harris bound.
    m_row_heap.clear();
    double harris_bound = room;
    double largest = 0.0;
    double tolerance = pivot_tolerance;
    const auto consider = [&](u64 i) {
        const double a = column.get(i);
        largest = std::max(largest, std::fabs(a));
        if (!(std::fabs(a) > tolerance)) return;
        const u64 j = basis.basis_heading[i];
        const double x = values.get_value(j);
        double w;
        if (decreasing)
            w = ((a > 0.0 ? variables->upper_bounds[j] : variables->lower_bounds[j]) - x) / a;
        else
            w = (x - (a > 0.0 ? variables->lower_bounds[j] : variables->upper_bounds[j])) / a;
        if (w <= harris_bound) {
            m_row_heap.push_back(row_with_ratio_entry{i, w, 0.0, 0.0});
            harris_bound = std::min(harris_bound, std::max(harris / std::fabs(a) + w, ministep / std::fabs(a)));
        }
    };
    const auto consider_all = [&] {
        if (nonzeros != nullptr) {
            for (u64 i : *nonzeros) consider(i);
        } else {
            for (u64 i = 0; i < column.size(); ++i) consider(i);
        }
    };
    consider_all();
    if (m_row_heap.empty() && largest > 0.0 && largest <= pivot_tolerance) {
        // Every entry lies below the absolute pivot tolerance: the column of
        // a row whose entries are in the millions (its logical moves by one
        // where a structural moves by 1e-6). Its entries are judged against
        // the column's own largest entry, so that a blocking row is not
        // read as an unbounded step.
        tolerance = pivot_tolerance * largest;
        consider_all();
    }
    if (harris_bound >= room) return result;

    // Pass 2: the largest pivot among the ratios within the Harris bound.
    u64 best_row = none;
    double best_pivot = 0.0;
    double chosen_ratio = room;
    m_ties.clear();
    for (const row_with_ratio_entry& candidate : m_row_heap) {
        const double w = candidate.ratio;
        if (w > harris_bound) continue;
        const double a = std::fabs(column.get(candidate.row));
        if (a < best_pivot) continue;
        if (a > best_pivot) {
            best_row = candidate.row;
            best_pivot = a;
            chosen_ratio = w;
            m_ties.clear();
        } else if (w == chosen_ratio) {
            m_ties.push_back(candidate.row);
        } else if ((chosen_ratio >= 0.0 && w >= 0.0 && w < chosen_ratio) || (chosen_ratio < 0.0 && w > chosen_ratio)) {
            best_row = candidate.row;
            chosen_ratio = w;
            m_ties.clear();
        }
    }
    if (!m_ties.empty()) {
        m_ties.push_back(best_row);
        if (use_random_generator) {
            best_row = m_ties[random.pick_vector_index(m_ties.size())];
        } else {
            std::sort(m_ties.begin(), m_ties.end());
            best_row = m_ties.front();
        }
    }
    if (best_row == none) {
        // Only non-numeric values get here: never read through the missing row.
        ZB_LOG_TO(kova, error, "Leaving row should not be invalid!");
        result.refactor = !fresh;
        if (fresh) result.step = std::numeric_limits<double>::quiet_NaN();
        return result;
    }
    result.row = best_row;
    result.step = chosen_ratio > 0.0 ? chosen_ratio : ministep / best_pivot;
    if (largest * primal_small_pivot_threshold > best_pivot) {
        if (!fresh) {
            ZB_LOG_TO(kova, info, "Refactorizing to avoid small pivot.");
            result.refactor = true;
            return result;
        }
        ZB_LOG_TO(kova, info, "Couldn't avoid small pivot.");
        if (std::fabs(column.get(best_row)) < min_acceptable_pivot)
            ZB_LOG_TO(kova, error, "Direction coefficient for leaving row below minimum acceptable pivot!");
    }
    const double a = column.get(best_row);
    const bool same_sign = (reduced_cost > 0.0) == (a > 0.0);
    const u64 j = basis.basis_heading[best_row];
    result.bound = same_sign ? variables->upper_bounds[j] : variables->lower_bounds[j];
    return result;
}

double simplex_solver::compute_step_to_move_basic_variable_to_bound(u64 row, double bound,
                                                                    const vec_type& column) const {
    return (values.get_value(basis.basis_heading[row]) - bound) / column.get(row);
}

}  // namespace zb::kova
