/*
 * Puts LP and MIP models through the LINH solver and turns its answers into the program's own
 * models, statuses and statistics. A solve starts with init, which copies the changed parameters
 * into solver options, then loads a model, may seed a start solution, runs, and reads the result
 * back through fill_lp_solution and store_solution. Presolve and postsolve are separate steps
 * around the same solver object. Free functions translate LINH's statuses, and a callback working
 * on a caller's callback_pack feeds progress to its hooks and asks them whether to stop. Converted
 * models are cached in main_model and presolved_model, which are cleared before a new run or
 * presolve.
 */
#include "solvers/linh/wrapper/linh_wrapper.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/services/log.h"
#include "solvers/linh/qp/QpEntry.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace linhg {

namespace {

using linh::HgModelStatus;
using linh::HgStatus;
using zb::result_status;

constexpr const char* c_prefix = "linh.";
// Must equal the length of c_prefix: passed_options compares this many characters and then cuts
// them off to get LINH's own option name.
constexpr std::size_t c_prefix_length = 5;

// A registered default of exactly +-1e+300 stands for an infinite one.
double default_double(const std::string& text) {
    bool error = false;
    const double value = zb::stru::scan_double(text, error);
    // LINH options hold real infinities, so without this step an untouched infinite default would
    // look changed. With the text "1e+300" the result is infinity, which equals a stored infinity,
    // and the option is not passed.
    if (value == 1e300) return std::numeric_limits<double>::infinity();
    if (value == -1e300) return -std::numeric_limits<double>::infinity();
    return value;
}

constexpr int c_feasible_solution_status = 2;  // LINH's primal solution status "Feasible"

// LINH counts are signed; casting -1 directly to the unsigned type would give a huge number, so
// negative counts become 0.
std::uint64_t non_negative(int count) { return count < 0 ? 0 : static_cast<std::uint64_t>(count); }

std::string status_text(HgStatus status) { return linh::hgStatusToString(status); }

}  // namespace

// has_values matters for kInterrupt alone: an interrupted run that holds column values counts as a
// timeout, one without them as an error. The node, leaf and improving-solution limits also end up
// as timeout, because they share kSolutionLimit.
zb::result_status result_status_from_model_status(HgModelStatus status, bool has_values) {
    switch (status) {
        case HgModelStatus::kOptimal: return result_status::optimum;
        case HgModelStatus::kInfeasible: return result_status::infeasible;
        case HgModelStatus::kUnbounded: return result_status::unbounded;
        case HgModelStatus::kObjectiveTarget: return result_status::feasible;
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kIterationLimit:
        case HgModelStatus::kSolutionLimit: return result_status::timeout;
        case HgModelStatus::kInterrupt: return has_values ? result_status::timeout : result_status::error;
        case HgModelStatus::kLoadError:
        case HgModelStatus::kModelError:
        case HgModelStatus::kPresolveError:
        case HgModelStatus::kSolveError:
        case HgModelStatus::kPostsolveError:
        case HgModelStatus::kModelEmpty:
        case HgModelStatus::kMemoryLimit: return result_status::error;
        // Neither "infeasible or unbounded" nor a reached objective bound
        // proves infeasibility.
        case HgModelStatus::kUnboundedOrInfeasible:
        case HgModelStatus::kObjectiveBound:
        case HgModelStatus::kNotset:
        case HgModelStatus::kUnknown:
        case HgModelStatus::kInterruptedBySolver: return result_status::unknown;
    }
    // Reached when the status holds a value outside the listed enumerators. The switch has no
    // default, so a compiler can warn when a new enumerator is not handled.
    return result_status::unknown;
}

// Says whether the status allows a solution to be read, not that one exists. A time limit hit
// before any point was found gives true here, and fill_lp_solution then fails on its has_values
// test while keeping the timeout status. Keep the list in step with
// result_status_from_model_status: the statuses accepted here are those it maps to optimum,
// feasible or timeout.
bool model_status_takes_solution(HgModelStatus status, bool has_values) {
    switch (status) {
        case HgModelStatus::kOptimal:
        case HgModelStatus::kObjectiveTarget:
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kIterationLimit:
        case HgModelStatus::kSolutionLimit: return true;
        case HgModelStatus::kInterrupt: return has_values;
        default: return false;
    }
}

// Gives the reason for stopping, which result_status is too coarse to tell. Statuses that need no
// further reason, such as kOptimal, give none; store_solution may later replace that with
// gap_limit.
zb::lp::end_cause end_cause_from_model_status(HgModelStatus status, const linh::HgOptions& options) {
    constexpr int no_limit = 2147483647;
    switch (status) {
        case HgModelStatus::kTimeLimit: return zb::lp::end_cause::time_limit;
        case HgModelStatus::kIterationLimit: return zb::lp::end_cause::iteration_limit;
        // The options decide, since the status alone cannot. With mip_max_improving_sols = 5 and
        // the other three at no_limit the cause is solution_limit; if mip_max_nodes is also set to
        // 1000, the cause is ambiguous and node_limit is reported.
        case HgModelStatus::kSolutionLimit:
            // One status for the node, leaf and stall-node limits and the
            // limit on improving solutions.
            return options.mip_max_improving_sols != no_limit && options.mip_max_nodes == no_limit &&
                           options.mip_max_leaves == no_limit && options.mip_max_stall_nodes == no_limit
                       ? zb::lp::end_cause::solution_limit
                       : zb::lp::end_cause::node_limit;
        case HgModelStatus::kInterrupt: return zb::lp::end_cause::interrupted;
        case HgModelStatus::kUnboundedOrInfeasible: return zb::lp::end_cause::infeasible_or_unbounded;
        case HgModelStatus::kObjectiveBound: return zb::lp::end_cause::objective_bound;
        default: return zb::lp::end_cause::none;
    }
}

// Status of a single search node, where a usable point outweighs the reason for stopping. A time
// limit with a feasible point gives feasible here, while result_status_from_model_status gives
// timeout. The order of the tests matters: optimality first, then feasibility, and the status
// itself when there is no point.
zb::result_status node_status_from_model_status(HgModelStatus status, bool primal_feasible) {
    if (status == HgModelStatus::kOptimal) return result_status::optimum;
    if (primal_feasible) return result_status::feasible;
    switch (status) {
        case HgModelStatus::kModelError:
        case HgModelStatus::kSolveError: return result_status::error;
        case HgModelStatus::kInfeasible: return result_status::infeasible;
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kInterrupt: return result_status::timeout;
        default: return result_status::unknown;
    }
}

// ---- node-interrupt callback

bool callback_pack::update_solution(double objective, double bound) {
    // Bests move one way, as in minimisation: the objective down, the bound up. Infinite or NaN
    // values mean there is nothing to record and are skipped. The return value speaks for the
    // bound alone: from bests 10 and 4, the call (9, 4) notifies 9 but returns false, and a
    // following (9, 5) returns true without notifying.
    if (std::isfinite(objective) && objective < best_objective) {
        best_objective = objective;
        if (objective_notify) objective_notify(objective);
    }
    if (std::isfinite(bound) && bound > best_bound) {
        best_bound = bound;
        return true;
    }
    return false;
}

// A pack without a node has node_id ~0, which the signed cast prints as -1, the same form the
// callback logs when it has no pack at all.
std::string callback_pack::tag() const {
    return zb::ssb("worker_%d^node[id=%lld]", static_cast<int>(worker_id), static_cast<long long>(node_id)).c_str();
}

namespace {

// Absolute tolerance with two uses in count_stall: telling a zero threshold from a real one, and
// telling a still gap from a moving one.
constexpr double c_gap_epsilon = 1e-6;

// One stall count: advances by `step` while the MIP gap stands still below
// the threshold (always when the threshold is 0), restarts when it moves.
void count_stall(callback_pack& pack, double gap, std::uint64_t step, std::uint64_t& counter) {
    // Take a threshold of 0.05 and a last gap of 0.03. A new gap of 0.03 adds the step, 0.02 sets
    // the counter to 0, and 0.08 changes nothing, because gaps outside the open range from 0 to
    // the threshold freeze both the counter and last_gap.
    if (pack.gap_threshold >= -c_gap_epsilon && pack.gap_threshold <= c_gap_epsilon) {
        counter += step;
    } else if (gap > 0.0 && gap < pack.gap_threshold) {
        if (std::fabs(gap - pack.last_gap) <= c_gap_epsilon)
            counter += step;
        else
            counter = 0;
        // Stored on still events too, so each gap is compared with the one before it, not with the
        // gap at which the count began. A drift of less than 1e-6 per event therefore still counts
        // as a stall.
        pack.last_gap = gap;
    }
}

// The event kinds on which the interrupt hook is asked as a matter of routine. On the solution
// events user_interrupt stays as it was unless a limit fires later in the callback.
bool polls_for_interrupt(int kind) {
    return kind == linh::kCallbackSimplexInterrupt || kind == linh::kCallbackIpmInterrupt ||
           kind == linh::kCallbackMipLogging || kind == linh::kCallbackMipInterrupt ||
           kind == linh::kCallbackPresolveInterrupt;
}

}  // namespace

// Entry point LINH calls for the events started in init_callback_node; data is the callback_pack
// registered there. Each event goes through three stages: hand over solutions, ask the hook
// whether to stop, then check the stall and time limits. The counters live in the pack, so they
// carry over from one event to the next.
void node_interrupt_callback(int kind, const std::string& message, const linh::HgCallbackOutput* output,
                             linh::HgCallbackInput* input, void* data) {
    callback_pack* pack = static_cast<callback_pack*>(data);
    if (input == nullptr || output == nullptr) return;
    // The three hooks are called without further tests below, so a pack lacking one of them cannot
    // be used. The solve is stopped instead of running on with nobody able to interrupt it. The
    // test comes before use_interrupt_cb, so the hooks are required even when that flag is off.
    if (pack == nullptr || !pack->interrupt_query || !pack->improving_solution_notify || !pack->objective_notify) {
        ZB_LOG_TO(linh, error, "Init callback node error for %s: callback pack is invalid! Message: <%s>",
                  pack != nullptr ? pack->tag() : std::string("worker_-1^node[id=-1]"), message);
        input->user_interrupt = true;
        return;
    }
    // Turning the flag off skips the rest: solution notices, offers, interrupt polling, stall
    // limits and the deadline.
    if (!pack->use_interrupt_cb) return;
    // The objective is reported in every case; the point itself goes out only if the pack has a
    // hook for it and LINH supplied the values.
    if (kind == linh::kCallbackMipImprovingSolution) {
        pack->improving_solution_notify(output->objective_function_value);
        if (pack->improving_point_notify && !output->mip_solution.empty())
            pack->improving_point_notify(output->objective_function_value, output->mip_solution);
    }
    // The hook gets the current primal bound, so it can judge whether its solution is worth
    // offering, and input->user_solution to fill. The flag is set after it returns true, so LINH
    // is not told of a solution when the hook declines.
    if (kind == linh::kCallbackMipUserSolution && pack->solution_offer_query &&
        pack->solution_offer_query(output->mip_primal_bound, input->user_solution))
        input->user_has_solution = true;
    if (polls_for_interrupt(kind)) {
        // The bounds are read on the two MIP kinds alone; the simplex, IPM and presolve polls ask
        // the hook without touching the bests.
        const bool tracks = kind == linh::kCallbackMipLogging || kind == linh::kCallbackMipInterrupt;
        // An event already marked for interruption or a pack without a node (id ~0) leaves the
        // bests alone. The update comes before the hook is asked, so a hook that looks at them
        // sees this event's values.
        if (tracks && !input->user_interrupt && pack->node_id != ~std::uint64_t{0})
            // The best objective is the MIP's primal bound: its objective value
            // may be that of a starting point before the MIP holds any solution.
            pack->update_solution(output->mip_primal_bound, output->mip_dual_bound);
        // Assigned, not combined with the earlier value: the hook's answer decides. The argument
        // false marks a routine poll, as opposed to the call with true after a limit has fired.
        input->user_interrupt = pack->interrupt_query(false);
    }
    const double gap = output->mip_gap;
    // Stall count of LP iterations.
    bool iteration_fired = false;
    const std::uint64_t total =
        output->mip_total_lp_iterations < 0 ? 0 : static_cast<std::uint64_t>(output->mip_total_lp_iterations);
    // A limit of 0 turns this check off. LINH reports a running total, so the step is the
    // difference from the last one seen: totals of 100 and then 140 give a step of 40. Events
    // whose total has not grown are ignored, which also keeps the unsigned subtraction from
    // wrapping.
    if (pack->iteration_limit != 0 && total > 0 && total > pack->last_iteration_count) {
        const std::uint64_t step = total - pack->last_iteration_count;
        count_stall(*pack, gap, step, pack->local_iterations);
        // Strictly greater: with a limit of 1000 a count of 1000 goes on and 1001 fires.
        iteration_fired = pack->local_iterations > pack->iteration_limit;
        if (iteration_fired)
            ZB_LOG_TO(linh, warning, "LINH callback{0} for %s: local_iterations = %zd, iter_count = %zd", pack->tag(),
                      static_cast<std::size_t>(pack->local_iterations), static_cast<std::size_t>(step));
        // Moves on even when count_stall added nothing, so iterations spent while the gap was
        // above the threshold are not charged to a later stall.
        pack->last_iteration_count = total;
    }
    // Stall count of MIP log events.
    bool log_fired = false;
    // Here each log event weighs 1, however much work lies between two of them. With a zero
    // threshold and a limit of 3, the fourth log event fires.
    if (kind == linh::kCallbackMipLogging && pack->mip_log_iter_limit != 0) {
        count_stall(*pack, gap, 1, pack->log_call_count);
        log_fired = pack->log_call_count > pack->mip_log_iter_limit;
    }
    const double now = zb::get_system_time_sec();
    // Checked on every event kind that gets this far, so the deadline also holds outside the
    // polling events. time_deadline is a point on the get_system_time_sec clock, not a duration.
    const bool time_fired = now > pack->time_deadline;
    if (!time_fired && !iteration_fired && !log_fired) return;

    // A reached limit does not stop the solver by itself: the hook is asked again, now with true,
    // and this answer replaces the one from the routine poll.
    input->user_interrupt = pack->interrupt_query(true);
    // Several limits can fire on one event. The tags in the message name all of them, while the
    // detail shows the numbers of one, chosen in the order time, iterations, log events.
    std::string detail;
    if (time_fired)
        detail = zb::ssb("%f < %f (sec)", pack->time_deadline, now).c_str();
    else if (iteration_fired)
        detail = zb::ssb("%zu < %zu", static_cast<std::size_t>(pack->iteration_limit),
                         static_cast<std::size_t>(pack->local_iterations))
                     .c_str();
    else
        detail = zb::ssb("%zu < %zu", static_cast<std::size_t>(pack->mip_log_iter_limit),
                         static_cast<std::size_t>(pack->log_call_count))
                     .c_str();
    if (detail.size() > 194) detail.resize(194);
    ZB_LOG_TO(linh, notice, "Interrupt by callback for %s: %s %s %s %s: %s", pack->tag(),
              time_fired ? "<time limit>" : "", "", iteration_fired ? "<iteration limit>" : "",
              log_fired ? "<log iteration limit>" : "", detail);
    // The stall state is cleared whether or not the hook agreed to stop. The deadline is not, so
    // once it has passed each later event that gets here asks the hook with true again.
    pack->last_iteration_count = 0;
    pack->local_iterations = 0;
    pack->log_call_count = 0;
    pack->last_gap = 0.0;
}

// ---- the options the parameters pass

std::vector<passed_option> passed_options() {
    // Collects the parameters whose value differs from the registered default; the others are left
    // out so that LINH keeps its own setting for them. Both init and refused_options work from
    // this list. Without a global root or parameter manager the static rows supply keys and
    // defaults.
    zb::global_root* root = zb::global_root::s_instance;
    zb::store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    std::vector<passed_option> options;
    for (const zb::store::param_row& row : linh_param::rows()) {
        // Rows below first_option_id are not LINH options and must not reach the solver by name.
        if (row.id < linh_param::first_option_id) continue;
        // The registered descriptor, or the row itself without a manager.
        const std::string key = params != nullptr ? params->get_param_desc(row.id).name : std::string(row.key);
        const std::string default_text =
            params != nullptr ? params->get_param_desc(row.id).default_value : std::string(row.default_value);
        // The registered name may differ from the row's key, so the prefix is tested before it is
        // cut off. "linh.threads" becomes "threads"; a key without the prefix is logged and left
        // out.
        if (key.compare(0, c_prefix_length, c_prefix) != 0) {
            ZB_LOG_TO(linh, warning, "Parameter with key <%s> is invalid for linh solver (no prefix <%s>).", key,
                      c_prefix);
            continue;
        }
        passed_option option;
        option.id = row.id;
        option.key = key;
        option.name = key.substr(c_prefix_length);
        option.type = row.type;
        bool error = false;
        bool passes = false;
        switch (row.type) {
            case zb::store::value_type::string_type:
                option.text_value = linh_param::get_string(row.id);
                // Text has its own rule in linh_param, given the current value and the default, in
                // place of the plain comparison the other types use.
                passes = linh_param::text_option_passes(row.id, option.text_value, default_text);
                break;
            case zb::store::value_type::bool_type:
                option.bool_value = linh_param::get_bool(row.id);
                passes = option.bool_value != zb::stru::scan_bool(default_text, error);
                break;
            case zb::store::value_type::int_type:
                option.int_value = static_cast<int>(linh_param::get_int64(row.id));
                passes = option.int_value != zb::stru::scan_int(default_text, error);
                break;
            case zb::store::value_type::double_type:
                option.double_value = linh_param::get_double(row.id);
                // Written as a negated equality so that a NaN, which equals nothing, is passed on
                // and not taken for the default.
                passes = !(option.double_value == default_double(default_text));
                break;
        }
        if (passes) options.push_back(std::move(option));
    }
    return options;
}

namespace {

// Infinite bounds get a fixed spelling, and finite values keep six significant digits, so
// 0.1234567 reads 0.123457.
std::string number_text(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return zb::ssb("%g", value).c_str();
}

// What LINH's option `record` takes, for a refusal.
std::string accepted_text(const linh::OptionRecord& record) {
    // The record's type tag decides the cast to the derived record that holds the bounds, so tag
    // and object must agree. Integer bounds of 0 and 3 give "an integer from 0 to 3".
    switch (record.type) {
        case linh::HgOptionType::kBool: return "true or false";
        case linh::HgOptionType::kInt: {
            const auto& numbers = static_cast<const linh::OptionRecordInt&>(record);
            return zb::ssb("an integer from %d to %d", numbers.lower_bound, numbers.upper_bound).c_str();
        }
        case linh::HgOptionType::kDouble: {
            const auto& numbers = static_cast<const linh::OptionRecordDouble&>(record);
            return "a number from " + number_text(numbers.lower_bound) + " to " + number_text(numbers.upper_bound);
        }
        case linh::HgOptionType::kString: break;
    }
    // A text option lists its permitted words separated by commas; one with no word list can be
    // described no further than "another text".
    std::string words;
    for (const std::string& word : linh::optionValueWords(record.name)) words += (words.empty() ? "" : ", ") + word;
    return words.empty() ? "another text" : "one of " + words;
}

// Uses the same number format as accepted_text, so the refused value and the permitted range in
// one message can be compared.
std::string value_text(const passed_option& option) {
    switch (option.type) {
        case zb::store::value_type::bool_type: return option.bool_value ? "true" : "false";
        case zb::store::value_type::int_type: return std::to_string(option.int_value);
        case zb::store::value_type::double_type: return number_text(option.double_value);
        case zb::store::value_type::string_type: break;
    }
    return option.text_value;
}

}  // namespace

// Tries each changed parameter on a scratch option set and returns a message for each one LINH
// does not take. No live solver is touched. An empty result means every value tried was accepted.
std::vector<refused_option> refused_options() {
    std::vector<refused_option> refused;
    std::vector<passed_option> options = passed_options();
    if (options.empty()) return refused;
    // The values go to an option set of their own with its output off, as
    // the solver would take them.
    linh::HgOptions scratch;
    const linh::HgLogOptions quiet;
    for (const passed_option& option : options) {
        // The options in this id range are not tried here, though init still passes them on. The
        // test relies on their ids lying together between these two.
        if (option.id >= linh_param::write_solution_prefix && option.id <= linh_param::statistics_dir) continue;
        linh::OptionStatus status = linh::OptionStatus::kOk;
        switch (option.type) {
            case zb::store::value_type::string_type:
                status = linh::setLocalOptionValue(quiet, option.name, scratch.log_options, scratch.records,
                                                   option.text_value);
                break;
            case zb::store::value_type::bool_type:
                status = linh::setLocalOptionValue(quiet, option.name, scratch.records, option.bool_value);
                break;
            case zb::store::value_type::int_type:
                status = linh::setLocalOptionValue(quiet, option.name, scratch.records, option.int_value);
                break;
            case zb::store::value_type::double_type:
                status = linh::setLocalOptionValue(quiet, option.name, scratch.records, option.double_value);
                break;
        }
        if (status == linh::OptionStatus::kOk) continue;
        // A failed set has two causes that need different messages: LINH does not know the name,
        // or it knows it and rejects the value. Looking up the index tells them apart, and in the
        // second case it finds the record with the bounds.
        int index = 0;
        const std::string takes =
            linh::getOptionIndex(quiet, option.name, scratch.records, index) != linh::OptionStatus::kOk
                ? "LINH has no option <" + option.name + "> to take it"
                : "LINH takes " + accepted_text(*scratch.records[static_cast<std::size_t>(index)]);
        refused.push_back({option.key, zb::store::value_refusal(option.key, value_text(option), takes)});
    }
    return refused;
}

// ---- wrapper

linh::HgSolverEntries solver_entries() { return {.mip = &linh::mipSolverEntry(), .qp = &linh::qpSolverEntry()}; }

// The MIP and QP solvers are handed to LINH as entry points here, so every wrapper's solver is
// built with both.
linh_wrapper::linh_wrapper() : solver(std::make_shared<linh::linh_solver>(solver_entries())) {}

linh_wrapper::~linh_wrapper() = default;

// Applies the parameters to the solver and records whether it serves the parallel MIP mode, which
// silences one warning in fill_lp_solution. It fails only when there is no solver: a value LINH
// refuses does not change the result, and refused_options is the place to learn of it. Setters
// called afterwards override what was set here for the same option.
bool linh_wrapper::init(bool parallel_mode) {
    if (!solver) {
        ZB_LOG_TO(linh, error, "LINH solver is not initialized.");
        return false;
    }
    pmip_mode = parallel_mode;
    // This reports the automatic choice and sets nothing; the count itself goes in through
    // set_thread_count.
    if (parallel_mode && linh_param::get_int64(linh_param::pmip_threads) == 0)
        ZB_LOG_TO(linh, warning, "Number of MIP threads (LINH wrapper) will be set to %d (due to automatic mode)",
                  static_cast<int>(zb::user_and_system_info().get_cpu_cores()));
    for (const passed_option& option : passed_options()) {
        // With user_objective_scale at 3 and this parameter at 4 the option becomes 7. The sum
        // reads the option as it stands at this moment, so a separately set scale is included if
        // its row came earlier. The addition is done in 64 bits and then clamped, because two
        // large int exponents could overflow an int.
        if (option.id == linh_param::cost_scale_factor) {
            // The solver's own cost scale is a developer's test whose result
            // it discards; the key asks for the costs scaled by 2^N and the
            // answer in the model's units, which the user objective scale
            // gives (added to its own exponent).
            const std::int64_t exponent =
                static_cast<std::int64_t>(solver->getOptions().user_objective_scale) + option.int_value;
            solver->setOptionValue("user_objective_scale",
                                   static_cast<int>(std::clamp<std::int64_t>(exponent, -2147483647, 2147483647)));
            continue;
        }
        switch (option.type) {
            case zb::store::value_type::string_type: solver->setOptionValue(option.name, option.text_value); break;
            case zb::store::value_type::bool_type: solver->setOptionValue(option.name, option.bool_value); break;
            case zb::store::value_type::int_type: solver->setOptionValue(option.name, option.int_value); break;
            case zb::store::value_type::double_type: solver->setOptionValue(option.name, option.double_value); break;
        }
    }
    return true;
}

void linh_wrapper::set_solver_name(const std::string& name) { solver->solver_name = name; }

// Like the setters below, this writes a LINH option by name and returns nothing, so a refused
// value is not reported to the caller.
void linh_wrapper::set_thread_count(unsigned count) { solver->setOptionValue("threads", static_cast<int>(count)); }

void linh_wrapper::set_parallel(const std::string& mode) { solver->setOptionValue("parallel", mode); }

void linh_wrapper::set_presolve(const std::string& mode) { solver->setOptionValue("presolve", mode); }

void linh_wrapper::set_time_limit(double seconds) { solver->setOptionValue("time_limit", seconds); }

void linh_wrapper::set_gaps(double absolute_gap, double relative_gap) {
    solver->setOptionValue("mip_abs_gap", absolute_gap);
    solver->setOptionValue("mip_rel_gap", relative_gap);
}

void linh_wrapper::set_primal_feasibility_tolerance(double value) {
    solver->setOptionValue("primal_feasibility_tolerance", value);
}

void linh_wrapper::set_mip_feasibility_tolerance(double value) {
    solver->setOptionValue("mip_feasibility_tolerance", value);
}

// Clears the solver alone; main_model and presolved_model keep their contents until the next run
// or presolve.
void linh_wrapper::clear_solver_model() { solver->clear(); }

// The model is converted into a local object first, so a failed conversion leaves the solver's
// current model as it was. Any status other than kError counts as success. The cached main_model
// is not refreshed here; run_loaded_model clears it.
bool linh_wrapper::set_model_from_lp_model(const zb::lp::lp_model& model) {
    linh::HgModel hg_model;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg_model)) return false;
    return solver->passModel(std::move(hg_model)) != HgStatus::kError;
}

bool linh_wrapper::load_model_from_file(const std::string& path) { return solver->readModel(path) != HgStatus::kError; }

// Converts the point and gives it to LINH as a start. do_solve_ex calls this after loading the
// model, so that the point belongs to the model now in the solver.
bool linh_wrapper::set_preliminary_solution(const zb::lp::lp_solution& solution) {
    linh::HgSolution hg_solution;
    if (!hg_zb_converter().convert_to_hg_solution(solution, hg_solution)) return false;
    const HgStatus status = solver->setSolution(hg_solution);
    if (status == HgStatus::kError) {
        ZB_LOG_TO(linh, warning, "LINH set preliminary solution failed: status = %s (%d)", status_text(status),
                  static_cast<int>(status));
        return false;
    }
    return true;
}

// Loads the model and reduces it. Success means the step ran without an error; what it found is
// read through the check_presolve methods, and the reduced model through get_presolved_lp_model.
bool linh_wrapper::do_presolve(const zb::lp::lp_model& model) {
    if (!set_model_from_lp_model(model)) return false;
    // Dropped before the new presolve, otherwise get_presolved_lp_model would go on returning the
    // model of the previous one.
    presolved_model.clear_data();
    const HgStatus status = solver->presolve();
    if (status == HgStatus::kError) {
        ZB_LOG_TO(linh, warning, "LINH presolution status = %s (%d)", status_text(status), static_cast<int>(status));
        return false;
    }
    return true;
}

bool linh_wrapper::run_loaded_model() {
    // Empties the cache so that the next get_main_lp_model converts the model the solver holds
    // now.
    main_model.clear_data();
    const linh::HgLp& lp = solver->getLp();
    // Both counts must be 0 for the model to be refused; one with columns but no rows still runs.
    if (lp.num_col_ == 0 && lp.num_row_ == 0) {
        ZB_LOG_TO(linh, warning, "Unable to solve model because LINH model is empty.");
        return false;
    }
    const HgStatus status = solver->run();
    if (status == HgStatus::kError) {
        ZB_LOG_TO(linh, warning, "LINH solver <%s> solution status = %s (%d)", solver->solver_name, status_text(status),
                  static_cast<int>(status));
        return false;
    }
    // True means LINH ran without an error, not that it found a solution; fill_lp_solution judges
    // that from the model status.
    return true;
}

// The result is read only after a run that did not fail, so a solution left from before is not
// taken for a new one.
bool linh_wrapper::do_solve() { return run_loaded_model() && fill_lp_solution(); }

// Full path from a program model to its solution. The order is fixed: load the model, seed the
// start point for it, then run and read the result into main_model.
bool linh_wrapper::do_solve_ex(const zb::lp::lp_model& model) {
    if (model.is_empty()) {
        ZB_LOG_TO(linh, warning, "Unable to solve model because model is empty.");
        return false;
    }
    if (!set_model_from_lp_model(model)) {
        ZB_LOG_TO(linh, warning, "Unable to set LINH model from LP model");
        return false;
    }
    const zb::lp::lp_solution& start = model.get_input_solution();
    if (linh_param::get_bool(linh_param::use_warm_start) && start.is_valid()) {
        ZB_LOG_TO(linh, info,
                  "LINH warm start: seeding preliminary solution (X count = %zd, non-zeros = %zd, obj = %f)",
                  static_cast<std::size_t>(start.get_x_size()), static_cast<std::size_t>(start.calc_non_zero_x_count()),
                  start.get_objective_value());
        // A start point is a help, not a requirement, so a failure here is logged and the solve
        // goes on without it.
        if (!set_preliminary_solution(start))
            ZB_LOG_TO(linh, warning, "LINH warm start: failed to seed preliminary solution; continuing cold");
    }
    return do_solve();
}

// Takes a solution of the presolved model and lets LINH map it back to the original one, so
// do_presolve must have run on this solver. The result then follows the same path as after a
// solve.
bool linh_wrapper::do_postsolve(const zb::lp::lp_solution& solution) {
    linh::HgSolution hg_solution;
    if (!hg_zb_converter().convert_to_hg_solution(solution, hg_solution)) return false;
    const HgStatus status = solver->postsolve(hg_solution);
    if (status == HgStatus::kError) {
        ZB_LOG_TO(linh, warning, "LINH solver <%s> postsolution status = %s (%d)", solver->solver_name,
                  status_text(status), static_cast<int>(status));
        return false;
    }
    return fill_lp_solution();
}

// Reads the solver's result into main_model. False means no solution was stored, but the result
// status is set on every path, so a caller can still tell infeasible from timeout.
bool linh_wrapper::fill_lp_solution() {
    const linh::HgSolution& hg_solution = solver->getSolution();
    // Both tests are needed: LINH must mark the values as valid, and there must be at least one
    // column value.
    const bool has_values = hg_solution.value_valid && !hg_solution.col_value.empty();
    const HgModelStatus status = solver->getModelStatus();
    const result_status result = result_status_from_model_status(status, has_values);
    if (!model_status_takes_solution(status, has_values)) {
        // Called for its effect: it fills main_model when the cache is empty. It must come before
        // the status is written, as a later conversion into the model could overwrite it.
        get_main_lp_model();
        main_model.solution_info().result_status = result;
        // In parallel mode this warning is left out; the status still tells the caller why there
        // is no solution.
        if (!pmip_mode)
            ZB_LOG_TO(linh, warning, "Unable to get LP solution from LINH solver <%s>: result status = %s (%d).",
                      solver->solver_name, zb::get_result_status_name(result), static_cast<int>(result));
        return false;
    }
    zb::lp::lp_solution solution;
    const bool converted = has_values && hg_zb_converter().convert_to_lp_solution(hg_solution, solution);
    get_main_lp_model();
    main_model.solution_info().result_status = result;
    if (!converted) {
        ZB_LOG_TO(linh, warning, "Unable to convert LINH solver <%s> solution to LP solution.", solver->solver_name);
        return false;
    }
    store_solution(main_model, solution);
    return true;
}

// Writes the result into the caller's model and leaves main_model alone. The solver's model is not
// converted, so the caller's model must be the one that was solved. It also records the end cause,
// and its warning does not depend on pmip_mode.
bool linh_wrapper::fill_lp_solution(zb::lp::lp_model& model) const {
    const linh::HgSolution& hg_solution = solver->getSolution();
    const bool has_values = hg_solution.value_valid && !hg_solution.col_value.empty();
    const HgModelStatus status = solver->getModelStatus();
    const result_status result = result_status_from_model_status(status, has_values);
    model.solution_info().result_status = result;
    // Set before store_solution, which may replace it with gap_limit.
    model.solution_info().cause = end_cause_from_model_status(status, solver->getOptions());
    if (!model_status_takes_solution(status, has_values)) {
        ZB_LOG_TO(linh, warning, "Unable to get LP solution from LINH solver <%s>: result status = %s (%d).",
                  solver->solver_name, zb::get_result_status_name(result), static_cast<int>(result));
        return false;
    }
    zb::lp::lp_solution solution;
    if (!has_values || !hg_zb_converter().convert_to_lp_solution(hg_solution, solution)) {
        ZB_LOG_TO(linh, warning, "Unable to convert LINH solver <%s> solution to LP solution.", solver->solver_name);
        return false;
    }
    store_solution(model, solution);
    return true;
}

// Shared last step of both fill_lp_solution versions: stores the point, adds the solver's figures,
// and compares the two objective values.
void linh_wrapper::store_solution(zb::lp::lp_model& model, const zb::lp::lp_solution& solution) const {
    model.set_solution(solution, true);
    zb::lp::lp_solution_info& info = model.solution_info();
    const linh::HgInfo& hg_info = solver->getInfo();
    // Gap and dual bound are taken over for MIP models; for others the fields stay as they were.
    if (solver->getLp().isMip()) {
        info.solve_gap = hg_info.mip_gap;
        info.dual_bound = hg_info.mip_dual_bound;
        // An optimum with a gap left is one the gap asked for stopped.
        if (solver->getModelStatus() == HgModelStatus::kOptimal && hg_info.mip_gap > 0.0)
            info.cause = zb::lp::end_cause::gap_limit;
    }
    info.total_iterations = get_simplex_total_iteration_count();
    const double v = model.get_solution().get_objective_value();
    const double h = hg_info.objective_function_value;
    // The tolerance is relative: an objective of 2000 allows a difference of 0.00002, while an
    // objective of 0 allows none.
    const double slack = std::fabs(1e-8 * v);
    // The negated range test also catches a NaN on either side. A mismatch is logged and the
    // solution is kept.
    if (!(h >= v - slack && h <= v + slack))
        ZB_LOG_TO(linh, warning, "Objective function value from LP model (%.9f) != HG objective value (%.9f)", v, h);
}

// Stricter than the loading and solving methods: any status other than kOk counts as failure, not
// kError alone.
bool linh_wrapper::write_solution(const std::string& path) const {
    return solver->writeSolution(path, 0) == HgStatus::kOk;
}

// Converts the solver's model on first use and returns the cached copy until run_loaded_model
// clears it. The reference points to the member, so its contents change with a later run. Although
// const, the call can write the cache, so threads sharing a wrapper need a lock. A failed
// conversion is logged and main_model is returned as it is.
const zb::lp::lp_model& linh_wrapper::get_main_lp_model() const {
    if (!main_model.is_empty()) return main_model;
    if (!hg_zb_converter().convert_to_lp_model(solver->getModel(), main_model))
        ZB_LOG_TO(linh, warning, "Unable to get main LP model from LINH wrapper");
    return main_model;
}

// The same caching for the reduced model, with do_presolve as the place that clears it.
const zb::lp::lp_model& linh_wrapper::get_presolved_lp_model() const {
    if (!presolved_model.is_empty()) return presolved_model;
    if (!hg_zb_converter().convert_to_lp_model(solver->getPresolvedModel(), presolved_model))
        ZB_LOG_TO(linh, warning, "Unable to get presolved LP model from LINH wrapper");
    return presolved_model;
}

// The number is LINH's own enumerator, not a result_status; use get_result_status_from_model for
// that.
int linh_wrapper::get_model_status() const { return static_cast<int>(solver->getModelStatus()); }

std::string linh_wrapper::get_model_status_str() const { return solver->modelStatusToString(solver->getModelStatus()); }

// Forms has_values just as fill_lp_solution does, so both give the same answer for an interrupted
// run.
zb::result_status linh_wrapper::get_result_status_from_model() const {
    const linh::HgSolution& solution = solver->getSolution();
    return result_status_from_model_status(solver->getModelStatus(),
                                           solution.value_valid && !solution.col_value.empty());
}

// The node view of the status: a run stopped by the time limit with a feasible point gives
// feasible here and timeout in get_result_status_from_model.
zb::result_status linh_wrapper::get_rez_status() const {
    return node_status_from_model_status(solver->getModelStatus(),
                                         solver->getInfo().primal_solution_status == c_feasible_solution_status);
}

bool linh_wrapper::is_optimal_incumbent() const { return solver->getModelStatus() == HgModelStatus::kOptimal; }

// Optimality is accepted by itself, without looking at the primal solution status.
bool linh_wrapper::is_feasible_incumbent() const {
    return is_optimal_incumbent() || solver->getInfo().primal_solution_status == c_feasible_solution_status;
}

bool linh_wrapper::is_infeasible_incumbent() const { return solver->getModelStatus() == HgModelStatus::kInfeasible; }

// Also true when presolve could not tell infeasible from unbounded, so it does not prove
// infeasibility; check_presolve_unbounded_or_infeasible singles out that case.
bool linh_wrapper::check_presolve_infeasible() const {
    const linh::HgPresolveStatus status = solver->getPresolveStatus();
    return status == linh::HgPresolveStatus::kInfeasible || status == linh::HgPresolveStatus::kUnboundedOrInfeasible;
}

bool linh_wrapper::check_presolve_unbounded_or_infeasible() const {
    return solver->getPresolveStatus() == linh::HgPresolveStatus::kUnboundedOrInfeasible;
}

// A model reduced to empty leaves nothing to search, so its solution follows from postsolve alone.
bool linh_wrapper::check_presolve_optimal() const {
    return solver->getPresolveStatus() == linh::HgPresolveStatus::kReducedToEmpty;
}

double linh_wrapper::get_mip_gap() const { return solver->getInfo().mip_gap; }

double linh_wrapper::get_mip_dual_bound() const { return solver->getInfo().mip_dual_bound; }

// LINH's own figure, which store_solution compares with the value computed by the program's model.
double linh_wrapper::get_objective_value() const { return solver->getInfo().objective_function_value; }

bool linh_wrapper::is_mip_model() const { return solver->getLp().isMip(); }

std::uint64_t linh_wrapper::get_simplex_total_iteration_count() const {
    return non_negative(solver->getInfo().simplex_iteration_count);
}

// The total comes from the solver info and the phase counts from a separate record. Nothing here
// makes them add up, so do not derive one from the other.
simplex_result_info linh_wrapper::get_simplex_result_info() const {
    const linh::HgSimplexPhaseIterations& phases = solver->getSimplexPhaseIterations();
    simplex_result_info info;
    info.total_iterations = get_simplex_total_iteration_count();
    info.primal_phase1_iterations = non_negative(phases.primal_phase1);
    info.primal_phase2_iterations = non_negative(phases.primal_phase2);
    info.dual_phase1_iterations = non_negative(phases.dual_phase1);
    info.dual_phase2_iterations = non_negative(phases.dual_phase2);
    return info;
}

double linh_wrapper::get_run_time() const { return solver->getRunTime(); }

// Connects a pack to the solver. LINH gets the bare pointer, so the caller must keep the pack
// alive while callbacks can run. The hooks should be in place before the solve, or the first event
// stops it; solution_offer_query must be set before this call, since it decides whether LINH asks
// for solutions at all.
void linh_wrapper::init_callback_node(callback_pack* pack) {
    if (pack == nullptr) {
        ZB_LOG_TO(linh, error, "Interrupt callback pack is invalid!");
        return;
    }
    // Both flags are taken from the parameters and overwrite what the caller put into the pack.
    pack->use_interrupt_cb = linh_param::get_bool(linh_param::pmip_use_interrupt_cb);
    pack->check_global_obj_val = linh_param::get_bool(linh_param::pmip_check_global_obj_val);
    solver->setCallback(linh::HgUserCallback(node_interrupt_callback), pack);
    // The callback has no branch of its own for kCallbackMipFeasibleSolution, but each such event
    // still runs the stall and deadline checks.
    for (const linh::HgCallbackType kind :
         {linh::kCallbackMipInterrupt, linh::kCallbackPresolveInterrupt, linh::kCallbackSimplexInterrupt,
          linh::kCallbackIpmInterrupt, linh::kCallbackMipLogging, linh::kCallbackMipFeasibleSolution,
          linh::kCallbackMipImprovingSolution})
        solver->startCallback(kind);
    // Only a pack that can offer solutions makes the MIP ask for them.
    if (pack->solution_offer_query) solver->startCallback(linh::kCallbackMipUserSolution);
}

}  // namespace linhg
