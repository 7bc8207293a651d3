#pragma once
// Small LP storages for the PLPS component and wrapper tests, written as
// dense rows so that a test reads like its model.

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/lp_storage.h"

namespace plps::testing {

inline constexpr double lp_inf = std::numeric_limits<double>::infinity();

struct lp_col {
    double lower = 0.0;
    double upper = lp_inf;
    double cost = 0.0;
    zb::lp::var_type kind = zb::lp::var_type::floating;
};

struct lp_row {
    double left = -lp_inf;
    double right = lp_inf;
    std::vector<double> coefficients;  // dense, one per column
};

struct lp_case {
    std::string name = "tiny";
    bool maximize = false;
    double offset = 0.0;
    std::vector<lp_col> cols;
    std::vector<lp_row> rows;

    std::shared_ptr<zb::lp::lp_storage> storage() const {
        auto st = std::make_shared<zb::lp::lp_storage>();
        st->set_model_name(name);
        for (std::size_t j = 0; j < cols.size(); ++j) {
            st->add_var(zb::lp::name_string(("x" + std::to_string(j)).c_str()));
            st->set_var_bound_info(j, cols[j].lower, cols[j].upper);
            st->set_spec_var_type(j, cols[j].kind);
            st->set_var_bound_info(j, cols[j].lower, cols[j].upper);
        }
        st->update_objective_size(cols.size());
        for (std::size_t j = 0; j < cols.size(); ++j)
            if (cols[j].cost != 0.0) st->add_objective_item(j, cols[j].cost);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const lp_row& row = rows[i];
            st->add_row_info(zb::lp::ineq_type::unknown, zb::lp::name_string(("r" + std::to_string(i)).c_str()));
            st->set_row_borders(i, row.left, row.right);
            for (std::size_t j = 0; j < row.coefficients.size(); ++j)
                if (row.coefficients[j] != 0.0) st->add_cell(i, j, row.coefficients[j]);
        }
        st->create_ineq_type_by_borders();
        st->set_objective_offset(offset);
        st->set_maximization(maximize);
        st->validate_data();
        return st;
    }
};

// min x0 + 2 x1 + x2 with x0 + x1 >= 1, x1 + x2 <= 3 (x2 <= 2) and a
// singleton equation 2 x2 = 2: feasible, optimum 2 at x = (1, 0, 1). Presolve
// removes every row and column, leaving the optimum in the offset.
inline lp_case feasible_lp() {
    return {"feasible",
            false,
            0.0,
            {{0, 10, 1}, {0, 10, 2}, {0, 2, 1}},
            {{1, lp_inf, {1, 1, 0}}, {-lp_inf, 3, {0, 1, 1}}, {2, 2, {0, 0, 2}}}};
}

// min -x0 - x1 - x2 + x3 with x0 + x1 + x3 <= 3, x1 + x2 <= 2, x0 + x2 <= 2
// and 2 x3 = 2, x in [0, 10]: presolve fixes x3 and drops its equation but
// keeps the triangle of x0, x1, x2 (3 rows, 3 columns, 6 non-zeros, offset
// 1), for tests that need a reduced model with rows. Optimum -2 at x = 1.
inline lp_case partly_reducible_lp() {
    return {"partly",
            false,
            0.0,
            {{0, 10, -1}, {0, 10, -1}, {0, 10, -1}, {0, 10, 1}},
            {{-lp_inf, 3, {1, 1, 0, 1}}, {-lp_inf, 2, {0, 1, 1, 0}}, {-lp_inf, 2, {1, 0, 1, 0}}, {2, 2, {0, 0, 0, 2}}}};
}

}  // namespace plps::testing
