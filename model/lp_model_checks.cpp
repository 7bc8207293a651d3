// The consistency report of a freshly loaded lp_model.

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace zb::lp {

// Cross-checks the model's dimensions against three independent tallies: row inequality types,
// column scope types and column variable types. An empty model or storage ends the check at once
// with false. After that a failed tally only logs a warning and the next one still runs, so one
// call reports every mismatch. load_data_from_storage calls this last when its check argument is
// set and returns the result as its own; a false result does not undo the load.
bool lp_model::check_model_data() const {
    const std::size_t rows = get_rows();
    const std::size_t cols = get_cols();
    const std::size_t cells = get_cells();
    // Stays false for a null storage too, which lets the message below tell "no!" from "empty".
    const bool storage_empty = storage && storage->is_empty();
    if (objective_vector.is_empty() || cells == 0 || rows == 0 || cols == 0 || !storage || storage_empty) {
        auto state = [](const vec_type& v) { return v.is_empty() ? "empty" : "ok"; };
        ZB_LOG_CORE(warning,
                    "Model is empty: objective(%s), low_limit(%s), upper_limit(%s), RHS(%s), cells(%zd), storage(%s)",
                    state(objective_vector), state(lower_limits), state(upper_limits), state(right_borders),
                    rows * cols, !storage ? "no!" : (storage_empty ? "empty" : "ok"));
        return false;
    }
    // The early return above has ruled out a null pointer here.
    const lp_storage& st = *storage;

    ZB_LOG_CORE(info,
                "    input model : [rows=%zd, cols=%zd]; obj_coefs=%zd (non-zero=%zd); LHS=%zd (nz left=%zd), "
                "RHS=%zd (nz right=%zd); cells=%zd; {obj_sense=%s}",
                rows, cols, objective_vector.size(), calc_non_zero_objective_cell_count(), left_borders.size(),
                get_non_zero_inf_left_borders(), right_borders.size(), get_non_zero_inf_right_borders(), cells,
                get_objective_sense_str());

    std::size_t e = 0;
    std::size_t l = 0;
    std::size_t g = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        switch (st.get_ineq_type(i)) {
            case ineq_type::equality: ++e; break;
            case ineq_type::less_equal: ++l; break;
            case ineq_type::greater_equal: ++g; break;
            // An unlisted type is left uncounted, so the sum falls short: with 5 rows tallied as
            // E=2, L=1, G=1, 4 != 5 clears rows_ok.
            default: break;
        }
    }
    const bool rows_ok = e + l + g == rows;
    if (rows_ok)
        ZB_LOG_CORE(info, "inequalty types : E(%zd) + L(%zd) + G(%zd) = rows(%zd)", e, l, g, rows);
    else
        ZB_LOG_CORE(warning, "Error checking number of inequalitie types: E(%zd) + L(%zd) + G(%zd) != rows(%zd)", e,
                    l, g, rows);

    const std::size_t pos = calc_var_scope_type_count(var_scope_type::positive);
    const std::size_t neg = calc_var_scope_type_count(var_scope_type::negative);
    const std::size_t fre = calc_var_scope_type_count(var_scope_type::free);
    const std::size_t fix = calc_var_scope_type_count(var_scope_type::fixed);
    const std::size_t box = calc_var_scope_type_count(var_scope_type::boxed);
    const bool scopes_ok = pos + neg + fre + fix + box == cols;
    if (scopes_ok)
        ZB_LOG_CORE(info,
                    "var scope types : pos(%zd) + neg(%zd) + free(%zd) + fixed(%zd) + boxed(%zd) = cols(%zd)", pos,
                    neg, fre, fix, box, cols);
    else
        ZB_LOG_CORE(warning,
                    "Error checking number of var scope types: (pos(%zd) + neg(%zd) + free(%zd) + fixed(%zd) + "
                    "boxed(%zd)) != cols(%zd)",
                    pos, neg, fre, fix, box, cols);

    std::size_t counts[5] = {0, 0, 0, 0, 0};
    // Loops over the storage's own column count, not cols, so a size disagreement shows up as
    // well: 6 typed storage columns against 5 model columns give 6 != 5.
    const std::size_t storage_cols = st.get_col_count();
    for (std::size_t j = 0; j < storage_cols; ++j) {
        const auto t = static_cast<std::size_t>(st.get_var_type(j));
        // The bound keeps the index inside counts; a type value of 5 or more is skipped and
        // surfaces as a shortfall in the sum.
        if (t < 5) ++counts[t];
    }
    // The messages label counts by position, so the numeric values of var_type must keep the order
    // float, int, bin, semi, semi_int.
    const bool types_ok = counts[0] + counts[1] + counts[2] + counts[3] + counts[4] == cols;
    if (types_ok)
        ZB_LOG_CORE(info,
                    " variable types : float(%zd) + int(%zd) + bin(%zd) + semi(%zd) + semi_int(%zd) = cols(%zd)",
                    counts[0], counts[1], counts[2], counts[3], counts[4], cols);
    else
        ZB_LOG_CORE(warning,
                    "Error checking number of var types: (float(%zd) + int(%zd) + bin(%zd) + semi(%zd)+ "
                    "semi_int(%zd)) != cols(%zd)",
                    counts[0], counts[1], counts[2], counts[3], counts[4], cols);

    // Only the tallies decide the result; contradictory bounds or borders are recorded by the
    // loader and do not fail this check.
    return rows_ok && scopes_ok && types_ok;
}

}  // namespace zb::lp
