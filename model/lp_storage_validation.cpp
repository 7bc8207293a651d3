// LP storage: whole-model validation, the column name map and the input
// statistics.

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/base/stru.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "model/lp_storage.h"

namespace zb::lp {

namespace {

// Outcome of checking one binary column's bounds against its domain {0, 1}.
struct binary_bounds {
    double lower = 0.0;
    double upper = 1.0;
    // A finite bound had to move (an infinite one moving is harmless).
    bool corrected = false;
    // No value of {0, 1} lies within the bounds.
    bool contradictory = false;
};

// Pulls a binary column's bounds onto {0, 1}, always inward: a lower bound
// rounds up and an upper bound rounds down, so the column keeps exactly the
// values of {0, 1} its bounds allow. A lower bound above 1 or an upper bound
// below 0 leaves no value at all. A NaN bound carries no limit and is
// replaced by the domain's end.
// Bounds already on {0, 1} are left alone, also when inverted: those are
// reported with every other column whose lower bound exceeds the upper one.
binary_bounds fit_binary_bounds(double lower, double upper) {
    binary_bounds out;
    out.lower = lower;
    out.upper = upper;
    bool rounded = false;
    if (!is_near_zero(lower) && !is_near_one(lower)) {
        if (lower > 1.0) {
            out.contradictory = true;
        } else {
            out.lower = lower > 0.0 ? 1.0 : 0.0;  // NaN fails "> 0" and becomes 0
            rounded = true;
            if (!(lower == -c_infinity)) out.corrected = true;
        }
    }
    if (!is_near_zero(upper) && !is_near_one(upper)) {
        if (upper < 0.0) {
            out.contradictory = true;
        } else {
            out.upper = upper < 1.0 ? 0.0 : 1.0;  // NaN fails "< 1" and becomes 1
            rounded = true;
            if (!(upper == c_infinity)) out.corrected = true;
        }
    }
    if (rounded && out.lower > out.upper + c_near_eps) out.contradictory = true;
    return out;
}

}  // namespace

bool lp_storage::validate_data() {
    bool result = true;

    for (column_info& column : col_infos) {
        const column_info before = column;
        bool reported_infeasible = false;

        // An integer column with 0/1 bounds is a binary column. Bounds
        // [1, 0] stay as they are: they contradict and are reported below.
        if (column.var_type == var_type::integer) {
            const double lo = column.lower_var_bound;
            const double up = column.upper_var_bound;
            if ((is_near_zero(lo) && (is_near_zero(up) || is_near_one(up))) || (is_near_one(lo) && is_near_one(up)))
                column.var_type = var_type::binary;
        }

        if (column.var_type == var_type::binary) {
            const binary_bounds fit = fit_binary_bounds(column.lower_var_bound, column.upper_var_bound);
            if (fit.contradictory) {
                ZB_LOG_CORE(warning, "Model is infeasible: binary variable has no value 0 or 1 within its bounds: %s",
                            before.to_string());
                input_infeasible = true;
                result = false;
                reported_infeasible = true;
            } else {
                column.set_var_bound(fit.lower, fit.upper);
                if (fit.corrected) {
                    ZB_LOG_CORE(warning, "Validation of LP storage for binary variable: %s", before.to_string());
                    result = false;
                }
            }
        }

        if (!reported_infeasible && !(column.upper_var_bound >= column.lower_var_bound)) {
            ZB_LOG_CORE(warning, "Model is infeasible: variable has contradictory bounds [lower > upper]: %s",
                        before.to_string());
            input_infeasible = true;
            result = false;
        }
    }

    for (const row_info& row : row_infos) {
        if (!(row.right_border >= row.left_border)) {
            ZB_LOG_CORE(warning, "Model is infeasible: row has contradictory borders [left > right]: %s",
                        row.to_string());
            input_infeasible = true;
            result = false;
        }
    }

    if (is_objective_quadratic()) {
        const u64 quad_cols = objective_quad.get_cols();
        const u64 quad_rows = objective_quad.get_rows();
        const u64 cols = get_col_count();
        if (quad_cols != quad_rows) {
            ZB_LOG_CORE(warning,
                        "Validation of quadratic coefficients of objective function in LP storage failed: quad_cols "
                        "(%zd) != quad_rows (%zd)",
                        static_cast<std::size_t>(quad_cols), static_cast<std::size_t>(quad_rows));
        }
        if (quad_cols > cols) {
            ZB_LOG_CORE(warning,
                        "Number of quadratic coefficients of objective function (%zd) in LP storage > variable count "
                        "(%zd)",
                        static_cast<std::size_t>(quad_cols), static_cast<std::size_t>(cols));
            result = false;
        } else {
            objective_quad.update_column_count(cols);
            objective_quad.update_row_count(cols);
        }
    }

    if (input_infeasible) {
        ZB_LOG_CORE(warning, "Validation of LP storage: model <%s> is infeasible by its input data.", model_name);
        return false;
    }
    if (!result) ZB_LOG_CORE(warning, "Validation of LP storage was completed and corrected.");
    return result;
}

bool lp_storage::build_var_map() {
    if (col_infos.empty()) {
        ZB_LOG_CORE(error, "Failed build variable map because column info list is empty");
        return false;
    }
    // One rehash at most, however many names the map takes.
    var_map.reserve(std::max<std::size_t>(var_map.size(), col_infos.size()));
    for (u64 i = 0; i < col_infos.size(); ++i) {
        const name_string& name = col_infos[i].name;
        const auto inserted = var_map.try_emplace(std::string(name.c_str(), name.size()), i);
        if (!inserted.second) {
            ZB_LOG_CORE(warning,
                        "Column info has duplicate variable names (%s): first column index = %zd; second index = %zd",
                        col_infos[i].name, static_cast<std::size_t>(inserted.first->second),
                        static_cast<std::size_t>(i));
        }
    }
    return true;
}

bool lp_storage::save_input_statistics() const {
    global_root* root = global_root::s_instance;
    stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (profiler == nullptr) {
        ZB_LOG_CORE(error, "Statistical unit <%s> not found.", c_input_model_stat_name);
        return false;
    }
    stat::statistical_unit& unit = profiler->stat(c_input_model_stat_name);
    if (!unit.valid) {
        ZB_LOG_CORE(error, "Statistical unit <%s> not found.", c_input_model_stat_name);
        return false;
    }
    const auto as_int = [](u64 v) { return static_cast<std::int64_t>(v); };
    const u64 common = get_common_cell_count();

    std::string file_part;
    zb::stru::get_file_name_from_path(file_name, file_part);

    unit.str_values[stat::sst::lp_path] = file_name;
    unit.str_values[stat::sst::lp_file] = file_part;
    unit.str_values[stat::sst::model_name] = model_name;
    unit.int_values[stat::ist::file_size] = as_int(file_size);
    unit.int_values[stat::ist::rows] = as_int(get_row_count());
    unit.int_values[stat::ist::cols] = as_int(get_col_count());
    unit.int_values[stat::ist::nz_cells] = as_int(get_cell_count());
    unit.double_values[stat::dst::occupancy] =
        common == 0 ? 0.0 : static_cast<double>(get_cell_count()) / static_cast<double>(common);
    unit.int_values[stat::ist::nz_objs] = as_int(calc_non_zero_objective_cell_count());
    unit.int_values[stat::ist::nz_quad_objs] = as_int(get_objective_quad_count());
    unit.str_values[stat::sst::obj_sense] = get_objective_sense_str();
    unit.double_values[stat::dst::obj_offet] = objective_offset;
    unit.double_values[stat::dst::obj_scale] = objective_scale_factor;
    unit.int_values[stat::ist::int_vars] = as_int(calc_vars_by_type_count(var_type::integer));
    unit.int_values[stat::ist::bin_vars] = as_int(calc_vars_by_type_count(var_type::binary));
    unit.int_values[stat::ist::var_bounds] = as_int(calc_var_bound_count());
    unit.int_values[stat::ist::var_block_infos] = as_int(get_var_block_info_count());
    unit.int_values[stat::ist::nz_lhs] = as_int(calc_non_zero_inf_left_border_count());
    unit.int_values[stat::ist::nz_rhs] = as_int(calc_non_zero_inf_right_border_count());
    unit.double_values[stat::dst::min_value] = variable_min;
    unit.double_values[stat::dst::max_value] = variable_max;
    return true;
}

}  // namespace zb::lp
