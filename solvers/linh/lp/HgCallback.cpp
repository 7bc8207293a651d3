/*
 * Carries progress records out to a user function and its requests back into the solve.
 * callbackAction filters by type, passes data_out and data_in to the function and reports whether
 * an interrupt was asked for. A solution enters data_in through setSolution, dense or by index,
 * with infinity marking columns that have no value; repairSolution then fixes the given columns
 * and has the owner's solve fill in the others. The plain records made by toDataOut and toDataIn
 * point into the same vectors, so they hold only while those vectors keep their storage.
 */
#include "solvers/linh/lp/HgCallback.h"

#include <cmath>
#include <limits>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {
constexpr double kUndefined = std::numeric_limits<double>::infinity();

template <typename T>
T* dataOrNull(std::vector<T>& values) {
    return values.empty() ? nullptr : values.data();
}
}  // namespace

HgCallbackDataOut toDataOut(HgCallbackOutput& output) {
    HgCallbackDataOut data;
    data.cbdata = &output;
    data.log_type = output.log_type;
    data.running_time = output.running_time;
    data.simplex_iteration_count = output.simplex_iteration_count;
    data.ipm_iteration_count = output.ipm_iteration_count;
    data.reserved_iteration_count = output.reserved_iteration_count;
    data.objective_function_value = output.objective_function_value;
    data.mip_node_count = output.mip_node_count;
    data.mip_total_lp_iterations = output.mip_total_lp_iterations;
    data.mip_primal_bound = output.mip_primal_bound;
    data.mip_dual_bound = output.mip_dual_bound;
    data.mip_gap = output.mip_gap;
    data.mip_solution = dataOrNull(output.mip_solution);
    data.mip_solution_size = static_cast<int>(output.mip_solution.size());
    data.cutpool_num_col = output.cutpool_num_col;
    // The cut count is taken from the cutpool_lower vector, not from the record's cutpool_num_cut,
    // so it agrees with the arrays handed out.
    data.cutpool_num_cut = static_cast<int>(output.cutpool_lower.size());
    data.cutpool_num_nz = static_cast<int>(output.cutpool_value.size());
    data.cutpool_start = dataOrNull(output.cutpool_start);
    data.cutpool_index = dataOrNull(output.cutpool_index);
    data.cutpool_value = dataOrNull(output.cutpool_value);
    data.cutpool_lower = dataOrNull(output.cutpool_lower);
    data.cutpool_upper = dataOrNull(output.cutpool_upper);
    data.external_solution_query_origin = output.external_solution_query_origin;
    return data;
}

HgCallbackDataIn toDataIn(HgCallbackInput& input) {
    HgCallbackDataIn data;
    data.user_interrupt = input.user_interrupt ? 1 : 0;
    data.user_solution = dataOrNull(input.user_solution);
    data.cbdata = &input;
    data.user_has_solution = input.user_has_solution ? 1 : 0;
    data.user_solution_size = static_cast<int>(input.user_solution.size());
    return data;
}

// The solution array needs no copy back, because toDataIn handed out a pointer to the record's own
// storage and writes through it have already landed there.
void fromDataIn(HgCallbackInput& input, const HgCallbackDataIn& data_in) {
    input.user_interrupt = data_in.user_interrupt != 0;
    input.user_has_solution = data_in.user_has_solution != 0;
}

HgCallback::HgCallback(linh_solver* owner_) : owner(owner_) {
    data_out.owner = owner_;
    data_in.owner = owner_;
    clear();
}

int HgCallback::modelNumCol() const { return model.lp != nullptr ? model.lp->num_col_ : 0; }

const HgLogOptions* HgCallback::logOptions() const {
    return model.options != nullptr ? &model.options->log_options : nullptr;
}

void HgCallback::clearHgCallbackOutput() {
    data_out.log_type = 1;
    data_out.running_time = -1.0;
    data_out.simplex_iteration_count = -1;
    data_out.ipm_iteration_count = -1;
    data_out.reserved_iteration_count = -1;
    data_out.objective_function_value = -kUndefined;
    data_out.mip_node_count = -1;
    data_out.mip_total_lp_iterations = 0;
    data_out.mip_primal_bound = kUndefined;
    data_out.mip_dual_bound = -kUndefined;
    data_out.mip_gap = -1.0;
    data_out.mip_solution.clear();
    data_out.cutpool_start.clear();
    data_out.cutpool_index.clear();
    data_out.cutpool_value.clear();
    data_out.cutpool_lower.clear();
    data_out.cutpool_upper.clear();
    data_out.external_solution_query_origin = 0;
}

// Refills the solution only when one was handed in or the column count changed, which spares a
// pass over the columns at other resets. The test reads user_has_solution, so the flags are
// lowered after it.
void HgCallback::clearHgCallbackInput() {
    const auto num_col = static_cast<std::size_t>(modelNumCol());
    if (data_in.user_has_solution || data_in.user_solution.size() != num_col)
        data_in.user_solution.assign(num_col, kUndefined);
    data_in.user_interrupt = false;
    data_in.user_has_solution = false;
}

// Drops the user function and its activations but keeps owner, model and the objective scaling;
// the input reset relies on model for its length.
void HgCallback::clear() {
    user_callback = nullptr;
    user_callback_data = nullptr;
    active.fill(false);
    clearHgCallbackOutput();
    clearHgCallbackInput();
}

// model is not taken over, so the target goes on using its own LP, options and repair function.
// The copied data_in can thus have another length than that LP has columns, until a reset or
// setSolution resizes it.
void HgCallback::copy(const HgCallback& other) {
    user_callback = other.user_callback;
    c_callback = other.c_callback;
    user_callback_data = other.user_callback_data;
    owner = other.owner;
    active = other.active;
    data_out = other.data_out;
    data_in = other.data_in;
    objective_factor = other.objective_factor;
    user_offset = other.user_offset;
    offset_scaled = other.offset_scaled;
}

bool HgCallback::callbackActive(int callback_type) const {
    // The range test has to come before the lookup, since active has entries 0 to 10 and a type of
    // 11 would index past its end.
    if (callback_type < kCallbackMin || callback_type > kCallbackMax) return false;
    if (!user_callback) return false;
    return active[static_cast<std::size_t>(callback_type)];
}

bool HgCallback::callbackAction(int callback_type, const char* message) {
    if (!callbackActive(callback_type)) return false;
    user_callback(callback_type, message, &data_out, &data_in, user_callback_data);
    // The request is not cleared before the call, so one left from an earlier callback is returned
    // again unless the function withdraws it or clearHgCallbackInput ran in between.
    return data_in.user_interrupt;
}

// Overwrites the first num_entries columns and leaves the rest as they were. After a reset, 2
// values for 3 columns leave the third at infinity, which repairSolution reads as free to move.
HgStatus HgCallback::setSolution(int num_entries, const double* values) {
    const int num_col = modelNumCol();
    if (num_entries > num_col) {
        if (logOptions() != nullptr)
            hgLogUser(*logOptions(), HgLogType::kError, "setSolution: num_entries %d is larger than num_col %d",
                      num_entries, num_col);
        return HgStatus::kError;
    }
    // The solution holds one entry per column even when the model changed since the last reset.
    data_in.user_solution.resize(static_cast<std::size_t>(num_col), kUndefined);
    for (int k = 0; k < num_entries; k++) data_in.user_solution[static_cast<std::size_t>(k)] = values[k];
    data_in.user_has_solution = true;
    return HgStatus::kOk;
}

// Checks all entries before it writes any, so an error leaves data_in as it was. An empty list
// returns kOk without raising user_has_solution, unlike the dense form, which raises it even for
// zero entries.
HgStatus HgCallback::setSolution(int num_entries, const int* index, const double* values) {
    if (num_entries == 0) return HgStatus::kOk;
    const int num_col = modelNumCol();
    const double tolerance = model.options != nullptr ? model.options->primal_feasibility_tolerance : 0.0;
    std::vector<bool> seen(static_cast<std::size_t>(num_col), false);
    int num_duplicates = 0;
    for (int k = 0; k < num_entries; k++) {
        const int col = index[k];
        const double value = values[k];
        if (col < 0 || col >= num_col) {
            if (logOptions() != nullptr)
                hgLogUser(*logOptions(), HgLogType::kError,
                          "setSolution: User solution index %d has value %d out of range [0, %d)", k, col, num_col);
            return HgStatus::kError;
        }
        const auto ucol = static_cast<std::size_t>(col);
        // Infinity stands for no value and skips the bound check; NaN fails this comparison as
        // well and is skipped too.
        if (value < kUndefined) {
            const double lower = model.lp->col_lower_[ucol];
            const double upper = model.lp->col_upper_[ucol];
            if (!(value >= lower - tolerance && value <= upper + tolerance)) {
                if (logOptions() != nullptr)
                    hgLogUser(*logOptions(), HgLogType::kError,
                              "setSolution: User solution value %d of %g is infeasible for bounds [%g, %g]", k, value,
                              lower, upper);
                return HgStatus::kError;
            }
        }
        if (seen[ucol]) num_duplicates++;
        seen[ucol] = true;
    }
    if (num_duplicates > 0 && logOptions() != nullptr)
        hgLogUser(*logOptions(), HgLogType::kWarning,
                  "setSolution: User set of indices has %d duplicate%s: last value used\n", num_duplicates,
                  num_duplicates > 1 ? "s" : "");
    data_in.user_solution.resize(static_cast<std::size_t>(num_col), kUndefined);
    // Writing in list order makes the last duplicate win: indices 2, 2 with values 1, 4 leave 4 in
    // column 2 and count one duplicate.
    for (int k = 0; k < num_entries; k++) data_in.user_solution[static_cast<std::size_t>(index[k])] = values[k];
    data_in.user_has_solution = true;
    return HgStatus::kOk;
}

// Works on copies of the bounds, so the owner's LP is unchanged. A failed or unavailable solve
// lowers user_has_solution, while the earlier error returns leave the flag and the stored values
// alone.
HgStatus HgCallback::repairSolution() {
    const HgLogOptions* log_options = logOptions();
    if (!data_in.user_has_solution) {
        if (log_options != nullptr)
            hgLogUser(*log_options, HgLogType::kError, "repairSolution: No user solution has been set\n");
        return HgStatus::kError;
    }
    const int num_col = modelNumCol();
    if (static_cast<int>(data_in.user_solution.size()) != num_col) {
        if (log_options != nullptr)
            hgLogUser(*log_options, HgLogType::kError,
                      "repairSolution: User solution size %d does not match model number of columns %d\n",
                      static_cast<int>(data_in.user_solution.size()), num_col);
        return HgStatus::kError;
    }
    const HgLp& lp = *model.lp;
    std::vector<double> lower = lp.col_lower_;
    std::vector<double> upper = lp.col_upper_;
    const double mip_tolerance = model.options != nullptr ? model.options->mip_feasibility_tolerance : 0.0;
    for (int col = 0; col < num_col; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        double value = data_in.user_solution[ucol];
        if (!(value < kUndefined)) continue;
        if (!lp.integrality_.empty() && lp.integrality_[ucol] == HgVarType::kInteger) {
            // The distance to the nearest integer is the smaller of fraction and 1 - fraction:
            // 2.9999 has fraction 0.9999, so it lies 0.0001 from 3. Within tolerance it is rounded
            // to exactly 3 before the column is fixed.
            const double fraction = std::fabs(value - std::trunc(value));
            if (std::min(fraction, 1 - fraction) <= mip_tolerance) {
                value = std::round(value);
            } else {
                if (log_options != nullptr)
                    hgLogUser(*log_options, HgLogType::kError,
                              "repairSolution: User solution (index %d) is outside integrality tolerance (value "
                              "%f)\n",
                              col, value);
                return HgStatus::kError;
            }
        }
        lower[ucol] = value;
        upper[ucol] = value;
    }
    std::vector<double> col_value;
    if (model.repair_solve && model.repair_solve(lower, upper, col_value)) {
        data_in.user_solution = std::move(col_value);
        return HgStatus::kOk;
    }
    if (log_options != nullptr)
        hgLogUser(*log_options, HgLogType::kError, "repairSolution: No feasible solution found\n");
    data_in.user_has_solution = false;
    return HgStatus::kError;
}

}  // namespace linh
