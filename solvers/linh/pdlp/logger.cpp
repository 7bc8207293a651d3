/*
 * Turns solver state into text and decides which of it reaches LINH's log. Messages pass a level
 * test in log and then go through write, while the parameter block and the summary test the level
 * once and call write directly. The iteration table keeps two pieces of state, the rows since the
 * last header and the time of the last row, which decide when the header is repeated and when a
 * row is held back. initialise resets both, so it belongs before the first table of a run.
 */
#include "solvers/linh/pdlp/logger.h"

#include <iomanip>
#include <map>
#include <sstream>

namespace linh::duzero {

namespace {

// A value without an entry in the map, such as an integer cast to the enum, gives "UNKNOWN" and
// not a null pointer. The returned pointers refer to string literals, so they stay valid after the
// callers' local maps are gone.
template <typename T>
const char* nameOf(const std::map<T, const char*>& names, T value) {
    const auto it = names.find(value);
    return it == names.end() ? "UNKNOWN" : it->second;
}

const std::string kRule(60, '-');

}  // namespace

const char* restartStrategyName(RestartStrategy strategy) {
    const std::map<RestartStrategy, const char*> names{
        {NO_RESTART, "None"}, {FIXED_RESTART, "Fixed"}, {ADAPTIVE_RESTART, "Adaptive"}};
    return nameOf(names, strategy);
}

const char* stepSizeStrategyName(StepSizeStrategy strategy) {
    const std::map<StepSizeStrategy, const char*> names{
        {FIXED, "Fixed"}, {ADAPTIVE, "Adaptive"}, {MALITSKY_POCK, "Malitsky-Pock"}, {PID, "PID"}};
    return nameOf(names, strategy);
}

const char* terminationStatusName(TerminationStatus status) {
    const std::map<TerminationStatus, const char*> names{
        {NOT_SET, "Not set"},     {OPTIMAL, "Optimal"}, {INFEASIBLE, "Infeasible"},
        {UNBOUNDED, "Unbounded"}, {MAXITER, "Maxiter"}, {TIMEOUT, "Timeout"},
        {ERROR, "Error"}};
    return nameOf(names, status);
}

std::string integer(std::int64_t value, int width) {
    std::ostringstream out;
    out << std::setw(width) << value;
    return out.str();
}

// The width is a minimum: a longer number is printed in full and shifts the rest of its row. A
// width of 0, as in the summary, means no padding.
std::string format(double value, int width, int precision, bool fixed) {
    std::ostringstream out;
    out << (fixed ? std::fixed : std::scientific) << std::setprecision(precision) << std::setw(width) << value;
    return out.str();
}

void Logger::initialise(std::int32_t level, HgLogOptions log_options, HgTimer* timer) {
    log_level_ = level >= 0 && level <= 3 ? static_cast<LogLevel>(level + 1) : kInfo;
    log_options_ = std::move(log_options);
    timer_ = timer;
    // These two extreme values make the next iteration call print the header and let its row
    // through whatever the clock shows.
    rows_since_header_ = INT32_MAX;
    last_print_time_ = -std::numeric_limits<double>::infinity();
}

// The text is passed as an argument to "%s" and not as the format itself, so a percent sign inside
// a message is printed literally.
void Logger::write(const std::string& text) const { hgLogUser(log_options_, HgLogType::kInfo, "%s\n", text.c_str()); }

void Logger::log(LogLevel level, const std::string& message) const {
    if (log_level_ >= level) write(message);
}

void Logger::printHeader() const { detailed("Using DuZERO with developer logging"); }

void Logger::printParams(const PrimalDualParams& params) const {
    if (log_level_ < kDetailed) return;
    auto general = [](double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    };
    static const char* const kMethod[8] = {
        "None",    "Ruiz",           "Pock-Chambolle",           "Ruiz + Pock-Chambolle",
        "L2-Norm", "Ruiz + L2-Norm", "Pock-Chambolle + L2-Norm", "Combined (Ruiz + PC + L2)"};
    // The three switches form a bit pattern that indexes kMethod, so the order of the names must
    // match the weights 1, 2 and 4. Ruiz with L2 scaling gives 1 + 4 = 5, "Ruiz + L2-Norm".
    const int method =
        (params.use_ruiz_scaling ? 1 : 0) + (params.use_pc_scaling ? 2 : 0) + (params.use_l2_scaling ? 4 : 0);
    write("\nSolver Parameters:");
    write("  - Max Iterations: " + std::to_string(params.max_iterations));
    write("  - Tolerance: " + general(params.tolerance));
    write(std::string("  - Restart Strategy: ") + restartStrategyName(params.restart_strategy));
    write(std::string("  - Scaling Method: ") + kMethod[method]);
    if (params.use_ruiz_scaling) write("   * Ruiz iterations: " + std::to_string(params.ruiz_iterations));
    if (params.use_pc_scaling) write("   * PC alpha: " + general(params.pc_alpha));
    write(std::string("  - Step Size Strategy: ") + stepSizeStrategyName(params.step_size_strategy));
    write(kRule);
}

void Logger::printIterationHeader() {
    info("     Iter       primal obj         dual obj       pinf       dinf       gap     pr wt    time");
    rows_since_header_ = 0;
}

void Logger::printIterationStats(std::int32_t iteration, const SolverResults& results, double primal_weight,
                                 bool force) {
    if (rows_since_header_ > header_interval_) printIterationHeader();
    const double t = timer_ != nullptr ? timer_->read(HgTimer::kRunClock) : 0.0;
    // Below the detailed level an unforced row needs more than print_interval_ seconds since the
    // last one: after a row at 12.0 s, the next appears past 17.0 s. Without a timer t stays 0, so
    // after the first row only forced rows appear at that level. From the detailed level upwards
    // each call prints.
    if (!force && log_level_ < kDetailed && !(t > last_print_time_ + print_interval_)) return;
    info(integer(iteration, 9) + " " + format(results.primal_obj, 16, 8, false) + " " +
         format(results.dual_obj, 16, 8, false) + " " + format(results.primal_feasibility, 10, 2, false) + " " +
         format(results.dual_feasibility, 10, 2, false) + " " + format(results.duality_gap, 9, 2, false) + " " +
         format(primal_weight, 9, 2, false) + " " + format(t, 7, 1, true));
    last_print_time_ = t;
    ++rows_since_header_;
}

void Logger::printSummary(const SolverResults& results, std::int32_t iterations, double seconds) const {
    if (log_level_ < kDetailed) return;
    write("\n-------------------- Solver Summary --------------------");
    write(std::string("  - Termination Status: ") + terminationStatusName(results.status));
    write("  - Total Iterations: " + std::to_string(iterations));
    write("  - Total Time: " + format(seconds, 0, 3, true) + " seconds");
    write("  - Final Primal Objective: " + format(results.primal_obj, 0, 6, false));
    write("  - Final Duality Gap: " + format(results.duality_gap, 0, 6, false));
    write("  - Final Primal Feasibility: " + format(results.primal_feasibility, 0, 6, false));
    write("  - Final Dual Feasibility: " + format(results.dual_feasibility, 0, 6, false));
    write(kRule);
}

}  // namespace linh::duzero
