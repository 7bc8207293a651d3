#pragma once
// The context of one interior point solve: the parameter record, the LINH
// callback through which a user may interrupt, the run and interval timers,
// the solver's log and debug output and the interrupt check.

#include <ios>
#include <memory>
#include <string>

#include "solvers/linh/ipt/utils.h"
#include "solvers/linh/util/HgIO.h"

namespace zb::events {
class timer;
}
namespace linh {
class HgCallback;
}

namespace linh::ipt {

struct Parameters {
    double print_interval = 60.0;
    double time_limit = -1.0;
    bool report_basis_data = false;
    int dualize = -1;
    int scale = 1;
    int ipm_iteration_limit = 300;
    double ipm_feasibility_tolerance = 1e-6;
    double ipm_optimality_tolerance = 1e-8;
    double primal_drop_tolerance = 1e-9;
    double dual_drop_tolerance = 1e-9;
    double kkt_tolerance_factor = 0.3;
    int crash_basis = 1;
    double dependency_tolerance = 1e-6;
    double volume_tolerance = 2.0;
    int rows_per_slice = 10000;
    int max_skipped_updates = 10;
    int lu_kernel = 0;
    double lu_pivot_tolerance = 0.0625;
    int run_crossover = 1;
    double start_crossover_tolerance = 1e-8;
    double crossover_primal_tolerance = 1e-7;
    double crossover_dual_tolerance = 1e-7;
    int debug_level = 0;
    int switch_iteration = -1;
    int stop_at_switch = 0;
    int maxvol_heuristic = 1;
    int maxvol_max_passes = -1;
    int run_centring = 0;
    int max_centring_steps = 5;
    double centring_ratio_tolerance = 100.0;
    double centring_ratio_reduction = 1.5;
    double centring_step_fraction = 0.5;
    bool linh_logging = false;
    bool timeless_log = false;
    const HgLogOptions* log_options = nullptr;
};

class Control {
public:
    Control();

    const Parameters& parameters() const { return parameters_; }
    void parameters(const Parameters& p) { parameters_ = p; }
    void callback(HgCallback* c) { callback_ = c; }

    // Seconds of the run timer (its offset included).
    double Elapsed() const { return run_timer_.Total(); }
    void ResetTimer() { run_timer_.Reset(false); }
    // The owner may start the run clock at an earlier reading.
    void SetTimerOffset(double offset) { run_timer_.offset = offset; }

    // One info line of the LINH log when logging is on; always restarts the
    // interval of periodic lines.
    void hLog(const std::string& text) const;
    // The text, when at least print_interval seconds passed since the last line.
    void hIntervalLog(const std::string& text) const;
    void ResetPrintInterval() const { interval_timer_.Reset(false); }
    bool is_debug(int level) const { return parameters_.debug_level >= level; }
    void Debug(int level, const std::string& text) const;

    // 0 to go on, 999 at the time limit, 998 when the user's callback asks to
    // stop; a cancelled executor task raises HgTask::Interrupt.
    int InterruptCheck(int ipm_iteration = -1) const;

    // Read access to the parameters used throughout the solver.
    int dualize() const { return parameters_.dualize; }
    int scale() const { return parameters_.scale; }
    int debug() const { return parameters_.debug_level; }
    double kkt_tolerance_factor() const { return parameters_.kkt_tolerance_factor; }
    int run_centring() const { return parameters_.run_centring; }
    int max_centring_steps() const { return parameters_.max_centring_steps; }
    double centring_ratio_tolerance() const { return parameters_.centring_ratio_tolerance; }
    double centring_ratio_reduction() const { return parameters_.centring_ratio_reduction; }
    double centring_step_fraction() const { return parameters_.centring_step_fraction; }

private:
    // The process's stop timer ("global_timer"), when the dispatcher has one;
    // its expiry counts as the time limit.
    bool GlobalTimerExpired() const;

    Parameters parameters_;
    HgCallback* callback_ = nullptr;
    std::shared_ptr<zb::events::timer> global_timer_;
    Timer run_timer_;
    mutable Timer interval_timer_;
};

// value right-aligned to at least `width` characters.
std::string Format(int value, int width);
std::string Format(const char* text, int width);
// value with `precision` digits after the point, in the notation that
// floatfield selects (std::ios_base::fixed or scientific; general otherwise).
std::string Format(double value, int width, int precision, std::ios_base::fmtflags floatfield);

}  // namespace linh::ipt
