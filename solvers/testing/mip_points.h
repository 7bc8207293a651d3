#pragma once
// The points of models small enough to list them, for tests that check a
// MIP rule against every feasible point: presolve reductions, lifted rows,
// conflicts, cuts. integer_points lists every integer point within the
// bounds that satisfies the rows; grid_points puts the continuous columns on
// a grid instead. cut_faults checks cuts a x <= rhs against such points,
// and against the LP point each cut should cut off.
// Link velmar::testing_lp to use it.
//
//   for (const std::string& fault : zb::testing::cut_faults(cuts, zb::testing::integer_points(model), nullptr, "cover"))
//       ADD_FAILURE() << fault;

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/testing/lp_check.h"

namespace zb::testing {

// More points than a test can check in a moment.
inline constexpr double c_max_listed_points = 1e7;

namespace detail {

// The values a column takes in a listing: every integer in its bounds, or
// its lower bound and each `step` above it up to the upper bound; and 0
// for a semi-continuous column whose bounds leave it out.
inline std::vector<double> column_values(const column_model& model, std::size_t j, double step) {
    if (!std::isfinite(model.lower[j]) || !std::isfinite(model.upper[j]))
        throw std::invalid_argument("column " + std::to_string(j) +
                                    " has an infinite bound: its points cannot be listed");
    std::vector<double> values;
    if (model.semi[j] && model.lower[j] > 0.0) values.push_back(0.0);
    if (step == 1.0) {
        for (double v = std::ceil(model.lower[j]); v <= model.upper[j]; v += 1.0) values.push_back(v);
    } else {
        for (double k = 0; model.lower[j] + k * step <= model.upper[j]; k += 1.0)
            values.push_back(model.lower[j] + k * step);
    }
    if (model.semi[j] && model.upper[j] < 0.0) values.push_back(0.0);
    return values;
}

// Every point with column j taking values[j], first column slowest, that
// satisfies the rows within 1e-9.
inline std::vector<std::vector<double>> list_points(const column_model& model,
                                                    const std::vector<std::vector<double>>& values) {
    double count = 1.0;
    for (const std::vector<double>& v : values) count *= static_cast<double>(v.size());
    if (count > c_max_listed_points)
        throw std::invalid_argument("the model has " + std::to_string(count) + " points to list, too many to check");
    std::vector<std::vector<double>> points;
    if (count == 0.0) return points;
    std::vector<std::size_t> at(values.size(), 0);
    std::vector<double> x(values.size());
    for (;;) {
        for (std::size_t j = 0; j < x.size(); ++j) x[j] = values[j][at[j]];
        if (check_solution(model, x).row <= 1e-9) points.push_back(x);
        std::size_t j = at.size();
        while (j > 0 && ++at[j - 1] == values[j - 1].size()) at[--j] = 0;
        if (j == 0) return points;
    }
}

}  // namespace detail

// Every point of the model's box whose columns, integer or not, are at
// integers and that satisfies every row (within 1e-9), in lexicographic
// order. The bounds must be finite.
inline std::vector<std::vector<double>> integer_points(const column_model& model) {
    std::vector<std::vector<double>> values;
    for (std::size_t j = 0; j < model.num_col(); ++j) values.push_back(detail::column_values(model, j, 1.0));
    return detail::list_points(model, values);
}

// As integer_points, but each continuous column takes its lower bound and
// every `continuous_step` above it within its bounds.
inline std::vector<std::vector<double>> grid_points(const column_model& model, double continuous_step) {
    if (!(continuous_step > 0.0)) throw std::invalid_argument("the grid step must be positive");
    std::vector<std::vector<double>> values;
    for (std::size_t j = 0; j < model.num_col(); ++j)
        values.push_back(detail::column_values(model, j, model.integer[j] ? 1.0 : continuous_step));
    return detail::list_points(model, values);
}

// A cut a x <= rhs over the model's columns; `id` names it in messages.
struct sparse_cut {
    int id = 0;
    std::vector<std::size_t> index;
    std::vector<double> value;
    double rhs = 0.0;
};

inline double cut_activity(const sparse_cut& cut, const std::vector<double>& x) {
    double sum = 0.0;
    for (std::size_t k = 0; k < cut.index.size(); ++k) sum += cut.value[k] * x[cut.index[k]];
    return sum;
}

namespace detail {

inline std::string point_text(const std::vector<double>& x) {
    std::string text = "(";
    for (std::size_t j = 0; j < x.size(); ++j) text += (j == 0 ? "" : ", ") + std::to_string(x[j]);
    return text + ")";
}

}  // namespace detail

// What is wrong with the cuts, one line per fault: a point a cut removes
// (by more than 1e-9) and, when `lp_point` is given, a cut that does not
// cut it off (by more than 1e-6). Empty when every cut is valid.
inline std::vector<std::string> cut_faults(const std::vector<sparse_cut>& cuts,
                                           const std::vector<std::vector<double>>& points,
                                           const std::vector<double>* lp_point, const std::string& name) {
    std::vector<std::string> faults;
    for (const sparse_cut& cut : cuts) {
        const std::string which = name + " cut " + std::to_string(cut.id);
        const std::string side = " than the right-hand side " + std::to_string(cut.rhs);
        for (const std::vector<double>& x : points) {
            const double activity = cut_activity(cut, x);
            if (!(activity <= cut.rhs + 1e-9))
                faults.push_back(which + " removes the point " + detail::point_text(x) + ": activity " +
                                 std::to_string(activity) + " is greater" + side);
        }
        if (lp_point != nullptr) {
            const double activity = cut_activity(cut, *lp_point);
            if (!(activity > cut.rhs + 1e-6))
                faults.push_back(which + " keeps the LP point " + detail::point_text(*lp_point) + ": activity " +
                                 std::to_string(activity) + " is not greater" + side);
        }
    }
    return faults;
}

}  // namespace zb::testing
