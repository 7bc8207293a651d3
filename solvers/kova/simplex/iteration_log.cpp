// The progress table of the simplex loops: a three-line header, one line
// per iteration (at info level every iter_display_frequency-th, else at
// debug level) and one line per refresh pass with its refactorisation
// reason. Counted lines (headers, info lines) bring a new header every 30.

#include <cstddef>

#include "core/services/log.h"
#include "model/lp_storage.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {
const char* const c_separator =
    "|----------------------------------------------------------------------------|------------";
}

void simplex_solver::print_iteration(unsigned char loop, u64 leaving, u64 entering, const char* reason,
                                     bool header_only) {
    if (!show_solution_progress) return;
    const char* loop_text = loop == 1 ? "prim" : "dual";
    const char* title = phase == 1 ? "infeasibilities_sum" : "objective_value";
    const int phase_number = phase == 1 ? 1 : (phase == 2 ? 2 : 0);

    if (log_line_count % 30 == 0 || header_only) {
        ZB_LOG_TO(kova, info, "%s", c_separator);
        ZB_LOG_TO(kova, info, "| iteration | %24s |   leave_var |   enter_var |   phase | reason", title);
        ZB_LOG_TO(kova, info, "%s", c_separator);
        ++log_line_count;
        if (header_only) return;
    }
    const u64 frequency = iter_display_frequency == 0 ? 1 : iter_display_frequency;
    const bool counted = iteration_count % frequency == 0 || leaving == none;
    const zb::logs::level_type level = counted ? zb::logs::level_type::info : zb::logs::level_type::debug;
    if (counted) ++log_line_count;
    // The value costs a pass over the variables: it is computed only for a
    // line that the log will actually write.
    if (!zb::logs::log_passes(level, zb::logs::module_type::kova, 0)) return;
    double value = 0.0;
    if (phase == 2) {
        value = compute_objective_value();
    } else if (phase == 1) {
        value = loop == 1 ? values.compute_sum_of_primal_infeasibilities()
                          : values.compute_sum_of_dual_infeasibilities();
    }
    ZB_LOG(level, zb::logs::module_type::kova, 0, "| %9zd   %24.9f   %11zd   %11zd   %5s-%d | %s",
           static_cast<std::ptrdiff_t>(iteration_count), value, static_cast<std::ptrdiff_t>(leaving),
           static_cast<std::ptrdiff_t>(entering), loop_text, phase_number, reason == nullptr ? "" : reason);
}

zb::static_string_t<250> simplex_solver::get_variable_name(u64 j) const {
    const zb::lp::lp_storage* storage = working_model ? working_model->get_storage().get() : nullptr;
    if (storage != nullptr && j < storage->get_col_count()) return zb::static_string_t<250>(storage->get_var_name(j), 250);
    return zb::static_string_t<250>(zb::ssb("var_%zd", static_cast<std::size_t>(j)).c_str(), 250);
}

}  // namespace zb::kova
