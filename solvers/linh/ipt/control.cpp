#include "solvers/linh/ipt/control.h"

#include <sstream>

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/util/HgSplitDeque.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh::ipt {

Control::Control() = default;

void Control::hLog(const std::string& text) const {
    if (parameters_.linh_logging && parameters_.log_options != nullptr)
        hgLogUser(*parameters_.log_options, HgLogType::kInfo, "%s", text.c_str());
    interval_timer_.Reset(false);
}

void Control::hIntervalLog(const std::string& text) const {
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
    if (HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr()) deque->throwIfCancelled();
    if (parameters_.time_limit >= 0.0 && Elapsed() > parameters_.time_limit) return IPT_ERROR_interrupt_time;
    if (callback_ != nullptr && callback_->callbackActive(kCallbackIpmInterrupt)) {
        callback_->clearHgCallbackOutput();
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
    s.setf(floatfield & std::ios_base::floatfield, std::ios_base::floatfield);
    s << value;
    return s.str();
}

}  // namespace linh::ipt
