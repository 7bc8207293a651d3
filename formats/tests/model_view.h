#pragma once
// Everything of an LP storage that a model file carries, as plain values, so
// that a model read back after a write can be compared with the one written
// (the writer tests and the round-trip fuzz targets).

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/lp_storage.h"

namespace zb::testing {

struct model_view {
    bool maximization = false;
    std::string objective_name;
    double offset = 0.0;
    std::vector<std::tuple<std::string, int, double, double>> rows;  // name, kind, borders
    std::vector<std::tuple<std::string, int, double, double, double>> columns;  // name, kind, bounds, objective
    std::map<std::tuple<std::uint64_t, std::uint64_t>, double> cells;  // (row, column): summed value
    std::map<std::tuple<std::uint64_t, std::uint64_t>, double> quad;  // (row, column) of the objective

    explicit model_view(const lp::lp_storage& s)
        : maximization(s.get_maximization()), objective_name(s.get_objective_name()),
          offset(s.get_objective_offset()) {
        for (const auto& r : s.row_infos) {
            rows.emplace_back(r.name.c_str(), static_cast<int>(r.ineq_type), r.left_border, r.right_border);
        }
        for (std::uint64_t j = 0; j < s.get_col_count(); ++j) {
            const auto& c = s.col_infos[j];
            columns.emplace_back(c.name.c_str(), static_cast<int>(c.var_type), c.lower_var_bound, c.upper_var_bound,
                                 s.get_objective_coef(j));
        }
        for (const auto& c : s.cells) cells[{c.row, c.col}] += c.value;
        const auto& q = s.get_objective_quad();
        for (std::uint64_t c = 0; c < q.get_cols(); ++c) {
            for (const auto& e : q.get_columns()[c].cells) quad[{e.row, c}] = e.value;
        }
    }
    bool operator==(const model_view& o) const {
        return maximization == o.maximization && objective_name == o.objective_name && offset == o.offset &&
               rows == o.rows && columns == o.columns && cells == o.cells && quad == o.quad;
    }
};

}  // namespace zb::testing
