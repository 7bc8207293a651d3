// An lp_model's own data for the certificates of its claims.

#include "model/lp_certificate.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "model/format_text.h"
#include "model/lp_storage.h"

namespace zb::lp {

namespace {

// Stands for a side that is not there; lower sides use it negated.
constexpr double c_open = std::numeric_limits<double>::infinity();

// Gives exactly n values whatever the length of `v`: entries past n, such as the slack entries of
// a model with full_columns, are dropped, and absent ones become `missing`. With n = 3, v = {4, 5}
// and missing = 0 the result is {4, 5, 0}.
std::vector<double> entries(const lp_model::vec_type& v, std::size_t n, double missing) {
    std::vector<double> out(n, missing);
    for (std::size_t k = 0; k < n && k < v.size(); ++k) out[k] = v.get(k);
    return out;
}

// Without a storage, or with an index past its rows or columns, the name is empty, so a message
// can still be built around it.
std::string name_of(const lp_model& model, bool row, std::size_t index) {
    const lp_storage* st = model.get_storage().get();
    if (st == nullptr) return std::string();
    if (row) return index < st->get_row_count() ? st->get_row_name(index) : "";
    return index < st->get_col_count() ? st->get_var_name(index) : "";
}

}  // namespace

// Costs and sides are copied, but the model is held by reference and must outlive this object,
// because visit reads the cells from it.
certificate_data::certificate_data(const lp_model& from)
    : model(from),
      cost(entries(from.get_objective_vector(), from.get_cols(), 0.0)),
      lower(entries(from.get_lower_limits(), from.get_cols(), -c_open)),
      upper(entries(from.get_upper_limits(), from.get_cols(), c_open)),
      row_lower(entries(from.get_left_border_values(), from.get_rows(), -c_open)),
      row_upper(entries(from.get_right_border_values(), from.get_rows(), c_open)) {
    const lp_storage* st = from.get_storage().get();
    // The borders of an objective row limit nothing, so both are opened; left as copied they would
    // count as a constraint. Row types come from the storage alone, so without one the borders
    // stay as they are.
    for (std::size_t i = 0; st != nullptr && i < row_lower.size() && i < st->get_row_count(); ++i) {
        if (st->get_ineq_type(i) != ineq_type::objective) continue;
        row_lower[i] = -c_open;
        row_upper[i] = c_open;
    }
    // The view points into the vectors above and back to this object, so they must not be resized
    // from here on, and the view serves only while the object lives.
    data.rows = row_lower.size();
    data.cols = cost.size();
    data.cost = cost.data();
    data.lower = lower.data();
    data.upper = upper.data();
    data.row_lower = row_lower.data();
    data.row_upper = row_upper.data();
    data.offset = from.get_objective_offset();
    data.maximize = from.get_maximization();
    data.cells = this;
}

void certificate_data::visit(const visitor& cell) const {
    // get_constraint_matrix throws once the matrix is released, so the cells then come from the
    // storage.
    if (model.is_constraint_matrix_released()) {
        const lp_storage* st = model.get_storage().get();
        if (st == nullptr) return;
        for (const auto& c : st->get_cells()) cell(c.row, c.col, c.value);
        return;
    }
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < columns.size() && j < data.cols; ++j)
        for (const auto& c : columns[j].cells) cell(c.row, j, c.value);
}

// Passes on each stored cell once, with no mirrored (column, row) twin, so an off-diagonal
// coefficient is not counted twice. The matrix has its own dimensions, hence the tests against the
// model's column count.
void quadratic_cells::visit(const visitor& cell) const {
    const std::size_t cols = model.get_cols();
    const auto& columns = model.get_objective_quad().get_columns();
    for (std::size_t j = 0; j < columns.size() && j < cols; ++j)
        for (const auto& c : columns[j].cells)
            if (c.row < cols) cell(c.row, j, c.value);
}

std::string describe_certificate(const zb::math::certificate_check& check, const lp_model& model,
                                 zb::result_status claimed) {
    using zb::math::certificate_fault;
    // Decides whether check.index counts rows or columns. A certificate with a non-finite entry is
    // a ray over the columns when the claim is unbounded, and otherwise holds one entry per row.
    const bool row_fault = check.fault == certificate_fault::row_moves ||
                           (check.fault == certificate_fault::not_finite && claimed != zb::result_status::unbounded);
    const std::string name = name_of(model, row_fault, check.index);
    switch (check.fault) {
        case certificate_fault::none: return std::string();
        case certificate_fault::size: return "no certificate for every row and column was given";
        case certificate_fault::not_finite:
            return format_text("entry %zd <%s> of the certificate is %g, not a finite number", check.index,
                               name.c_str(), check.value);
        case certificate_fault::open_column_bound:
            return format_text(
                "column <%s> (%zd) has the reduced cost %.6g (beyond the share %.3g of its terms), whose "
                "sign asks for its infinite bound: the dual bound is -infinity",
                name.c_str(), check.index, check.value, check.limit);
        case certificate_fault::gap:
            return format_text(
                "the objective %.12g lies %.6g from the dual bound %.12g of the row duals (allowed %.3g)",
                check.objective, check.value, check.bound, check.limit);
        case certificate_fault::leaves_cone:
            return format_text("entry %.6g of the ray at column <%s> (%zd) leaves the bounds' recession cone",
                               check.value, name.c_str(), check.index);
        case certificate_fault::row_moves:
            return format_text("row <%s> (%zd) moves by %.6g along the ray towards its finite side", name.c_str(),
                               check.index, check.value);
        case certificate_fault::no_descent:
            return format_text("the objective does not fall along the ray (slope %.6g)", check.value);
        case certificate_fault::no_separation:
            // The value is printed negated: -2.5 reads as 2.5 short. A value that is not finite
            // has no useful size, so that case gets a sentence without numbers.
            return std::isfinite(check.value)
                       ? format_text("the Farkas ray leaves the rows' sides %.6g short of the reach of the bounds",
                                     -check.value)
                       : std::string(
                             "the Farkas ray meets a column open on the side it would need to separate the "
                             "rows' sides from the reach of the bounds");
    }
    // The switch has no default; this covers a fault value outside the listed ones.
    return std::string();
}

}  // namespace zb::lp
