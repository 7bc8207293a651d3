#pragma once
// Small LP and MIP models for tests, written as tables: columns with their
// bounds, kind and cost, rows with their dense coefficients and borders.
// Link velmar::testing_lp to use it.
//
//   // min -p  s.t.  3 p - 2 q >= 1,  0 <= q <= 4,  p, q >= 0 integer
//   auto model = zb::testing::make_lp_model({{"p", 0, inf, true, -1}, {"q", 0, 4, true, 0}},
//                                           {{{3, -2}, 1, inf}});

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace zb::testing {

struct lp_column {
    const char* name;
    double lb, ub;
    bool integer;
    double cost;
};

// Coefficients over all columns in order; lo == hi is an equality.
struct lp_row {
    std::vector<double> a;
    double lo, hi;
};

// A validated storage named `name` with its name map built.
inline std::shared_ptr<lp::lp_storage> make_lp_storage(const std::vector<lp_column>& cols,
                                                       const std::vector<lp_row>& rows, bool maximise = false,
                                                       const std::string& name = "model") {
    constexpr double inf = std::numeric_limits<double>::infinity();
    auto st = std::make_shared<lp::lp_storage>();
    st->set_model_name(name);
    for (std::size_t j = 0; j < cols.size(); ++j) {
        st->add_var(lp::name_string(cols[j].name));
        st->col_info(j).set_var_type(cols[j].integer ? lp::var_type::integer : lp::var_type::floating);
        st->set_var_bound_info(j, cols[j].lb, cols[j].ub);
    }
    st->update_objective_size(cols.size());
    for (std::size_t j = 0; j < cols.size(); ++j)
        if (cols[j].cost != 0.0) st->add_objective_item(j, cols[j].cost);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto kind = rows[i].lo == rows[i].hi ? lp::ineq_type::equality
                          : rows[i].lo == -inf     ? lp::ineq_type::less_equal
                                                   : lp::ineq_type::greater_equal;
        st->add_row_info(kind, lp::name_string("r" + std::to_string(i)));
        st->set_row_borders(i, rows[i].lo, rows[i].hi);
        for (std::size_t j = 0; j < rows[i].a.size(); ++j)
            if (rows[i].a[j] != 0.0) st->add_cell(i, j, rows[i].a[j]);
    }
    st->set_maximization(maximise);
    st->validate_data();
    st->build_var_map();
    return st;
}

// A model of such a storage; null when the model refuses it.
inline std::shared_ptr<lp::lp_model> make_lp_model(const std::vector<lp_column>& cols, const std::vector<lp_row>& rows,
                                                   bool maximise = false, const std::string& name = "model") {
    auto model = std::make_shared<lp::lp_model>();
    if (!model->init_from_storage(make_lp_storage(cols, rows, maximise, name), false)) return nullptr;
    return model;
}

}  // namespace zb::testing
