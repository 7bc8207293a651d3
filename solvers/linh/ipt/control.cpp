/*
 * Gives the interior point solver its log output, text formatting and stop test. The logging
 * methods filter by the parameters and share interval_timer_, so that a periodic line appears only
 * after a quiet interval. InterruptCheck combines task cancellation, two clocks and the user
 * callback into one return code, which long loops poll and store as their error flag.
 */
#include "solvers/linh/ipt/control.h"

#include <sstream>

#include "core/base/time.h"
#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/util/HgSplitDeque.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh::ipt {

Control::Control() {
    // Without a root or dispatcher global_timer_ stays null, and GlobalTimerExpired then reports
    // false.
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer_ = root->dispatcher()->find_timer("global_timer");
}

bool Control::GlobalTimerExpired() const {
    const zb::events::timer* g = global_timer_.get();
    if (g == nullptr || g->limit_us == 0 || !g->running) return false;
    // Expiry is elapsed time plus total_us reaching limit_us. With start 1000, limit 500 and total
    // 200 it comes at clock 1300.
    return zb::get_system_time() + g->total_us >= g->start_us + g->limit_us;
}

void Control::hLog(const std::string& text) const {
    if (parameters_.linh_logging && parameters_.log_options != nullptr)
        hgLogUser(*parameters_.log_options, HgLogType::kInfo, "%s", text.c_str());
    interval_timer_.Reset(false);
}

void Control::hIntervalLog(const std::string& text) const {
    // A negative interval turns periodic lines off. Text arriving too early is dropped, not kept
    // for later.
    if (parameters_.print_interval < 0.0 || interval_timer_.Elapsed() < parameters_.print_interval) return;
    interval_timer_.Reset(false);
    if (parameters_.linh_logging && parameters_.log_options != nullptr)
        hgLogUser(*parameters_.log_options, HgLogType::kInfo, "%s", text.c_str());
}

void Control::Debug(int level, const std::string& text) const {
    if (parameters_.debug_level >= level && parameters_.log_options != nullptr)
        hgLogUser(*parameters_.log_options, HgLogType::kDetailed, "%s", text.c_str());
}

int Control::InterruptCheck(int ipm_iteration) const {
    // Cancellation leaves by exception rather than by return code, so callers must be able to
    // unwind from here. Threads without a worker deque skip the test.
    if (HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr()) deque->throwIfCancelled();
    // A negative time_limit means none, whereas 0 is a real limit.
    if ((parameters_.time_limit >= 0.0 && Elapsed() > parameters_.time_limit) || GlobalTimerExpired())
        return IPT_ERROR_interrupt_time;
    if (callback_ != nullptr && callback_->callbackActive(kCallbackIpmInterrupt)) {
        callback_->clearHgCallbackOutput();
        // The count is stored before the action runs so that the callback can read it; inner loops
        // pass -1.
        callback_->data_out.ipm_iteration_count = ipm_iteration;
        if (callback_->callbackAction(kCallbackIpmInterrupt, "IPM interrupt")) return IPT_ERROR_interrupt_callback;
    }
    return 0;
}

std::string Format(int value, int width) {
    std::ostringstream s;
    s.width(width);
    s << value;
    return s.str();
}

std::string Format(const char* text, int width) {
    std::ostringstream s;
    s.width(width);
    s << text;
    return s.str();
}

std::string Format(double value, int width, int precision, std::ios_base::fmtflags floatfield) {
    std::ostringstream s;
    s.width(width);
    s.precision(precision);
    // The mask lets only the notation bits through. With neither bit set, the stream's general
    // notation counts precision as significant digits.
    s.setf(floatfield & std::ios_base::floatfield, std::ios_base::floatfield);
    s << value;
    return s.str();
}

}  // namespace linh::ipt
