/*
 * Turns statuses into text and folds them together, so that a caller's running status keeps the
 * worst of the results while calls that did not return OK are logged.
 */
#include "solvers/linh/util/HgStatus.h"

#include "solvers/linh/util/HgIO.h"

namespace linh {

std::string hgStatusToString(HgStatus status) {
    switch (status) {
        case HgStatus::kOk: return "OK";
        case HgStatus::kWarning: return "Warning";
        case HgStatus::kError: return "Error";
    }
    return "Unrecognised LINH Solver status";
}

HgStatus worseStatus(HgStatus status0, HgStatus status1) {
    // Tested case by case because the numeric values do not follow severity: kError is -1, below
    // kOk at 0 and kWarning at 1.
    if (status0 == HgStatus::kError || status1 == HgStatus::kError) return HgStatus::kError;
    if (status0 == HgStatus::kWarning || status1 == HgStatus::kWarning) return HgStatus::kWarning;
    return HgStatus::kOk;
}

HgStatus interpretCallStatus(HgLogOptions log_options, HgStatus call_status, HgStatus from_return_status,
                             const std::string& message) {
    if (call_status != HgStatus::kOk) {
        hgLogDev(log_options, HgLogType::kWarning, "%s return of HgStatus::%s\n", message.c_str(),
                 hgStatusToString(call_status).c_str());
    }
    return worseStatus(call_status, from_return_status);
}

}  // namespace linh
