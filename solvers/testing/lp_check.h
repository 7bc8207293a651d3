#pragma once
// A model as read, in the one form the LP and MIP tests check points
// against: column costs, bounds and kinds, row sides and the matrix entries.
// model_of builds it from an lp_storage; a solver's test support builds it
// from the solver's own model record. check_solution then gives the
// objective value at a point and its largest violation of a column bound,
// of integrality and of a row side, apart from any check of the solver.
// Link velmar::testing_lp to use it.
//
//   const zb::testing::solution_check check = zb::testing::check_solution(zb::testing::model_of(storage), x);
//   EXPECT_LE(check.worst(), 1e-6);
//   EXPECT_NEAR(check.objective, expected, 1e-9);

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/lp_storage.h"

namespace zb::testing {

// One matrix entry: `value` in row `row`, column `col`.
struct model_entry {
    std::size_t row;
    std::size_t col;
    double value;
};

// A linear model: minimise or maximise cost x + offset subject to
// row_lower <= A x <= row_upper and lower <= x <= upper, the columns marked
// `integer` at integers; a column marked `semi` may also be 0. Sides and
// bounds may be infinite.
struct column_model {
    std::vector<double> cost;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<bool> integer;
    std::vector<bool> semi;
    double offset = 0.0;
    std::vector<double> row_lower;
    std::vector<double> row_upper;
    std::vector<model_entry> entries;

    std::size_t num_col() const { return cost.size(); }
    std::size_t num_row() const { return row_lower.size(); }
};

// How check_solution measures an excess over a bound or a side: as it is,
// or divided by the limit's magnitude when that is over 1.
enum class violation_measure { absolute, relative_to_limit };

struct solution_check {
    double objective = 0.0;    // cost x + offset
    double bound = 0.0;        // largest excess over a column bound
    double integrality = 0.0;  // largest distance of an integer column from an integer
    double row = 0.0;          // largest excess of a row's activity over a side
    double worst() const { return std::max({bound, integrality, row}); }
};

namespace detail {

// The excess of `amount` past `limit` as measured, 0 when within; a NaN
// counts as infinitely far, so that it never passes for feasible.
inline double excess(double amount, double limit, violation_measure measure) {
    if (std::isnan(amount)) return std::numeric_limits<double>::infinity();
    if (amount <= 0.0 || std::isinf(limit)) return 0.0;
    return measure == violation_measure::relative_to_limit ? amount / std::max(1.0, std::fabs(limit)) : amount;
}

}  // namespace detail

// The objective value of x and its violations of the model. A point whose
// length is not the model's column count is refused.
inline solution_check check_solution(const column_model& model, const std::vector<double>& x,
                                     violation_measure measure = violation_measure::absolute) {
    if (x.size() != model.num_col())
        throw std::invalid_argument("the point has " + std::to_string(x.size()) + " values, the model " +
                                    std::to_string(model.num_col()) + " columns");
    solution_check check;
    check.objective = model.offset;
    for (std::size_t j = 0; j < x.size(); ++j) {
        check.objective += model.cost[j] * x[j];
        if (!(model.semi[j] && x[j] == 0.0))
            check.bound = std::max({check.bound, detail::excess(model.lower[j] - x[j], model.lower[j], measure),
                                    detail::excess(x[j] - model.upper[j], model.upper[j], measure)});
        if (model.integer[j])
            check.integrality = std::max(check.integrality, detail::excess(std::fabs(x[j] - std::round(x[j])), 1.0,
                                                                           violation_measure::absolute));
    }
    std::vector<double> activity(model.num_row(), 0.0);
    for (const model_entry& e : model.entries) activity[e.row] += e.value * x[e.col];
    for (std::size_t i = 0; i < activity.size(); ++i)
        check.row = std::max({check.row, detail::excess(model.row_lower[i] - activity[i], model.row_lower[i], measure),
                              detail::excess(activity[i] - model.row_upper[i], model.row_upper[i], measure)});
    return check;
}

// The model of an lp_storage as read. A quadratic objective is refused:
// the check does not model it.
inline column_model model_of(const lp::lp_storage& storage) {
    if (storage.is_objective_quadratic()) throw std::invalid_argument("the model has a quadratic objective");
    column_model model;
    for (std::size_t j = 0; j < storage.get_col_count(); ++j) {
        const lp::var_type kind = storage.get_var_type(j);
        model.cost.push_back(storage.get_objective_coef(j));
        model.lower.push_back(storage.get_lower_var_bound(j));
        model.upper.push_back(storage.get_upper_var_bound(j));
        model.integer.push_back(kind == lp::var_type::integer || kind == lp::var_type::binary ||
                                kind == lp::var_type::semi_int);
        model.semi.push_back(kind == lp::var_type::semi || kind == lp::var_type::semi_int);
    }
    model.offset = storage.get_objective_offset();
    for (std::size_t i = 0; i < storage.get_row_count(); ++i) {
        model.row_lower.push_back(storage.get_row_left_border(i));
        model.row_upper.push_back(storage.get_row_right_border(i));
    }
    for (const auto& cell : storage.get_cells()) model.entries.push_back({cell.row, cell.col, cell.value});
    return model;
}

}  // namespace zb::testing
