#pragma once
// Call statuses of LINH: every fallible operation returns an HgStatus, and a
// caller folds the statuses of its sub-operations into its own running status
// with interpretCallStatus, which leaves a trace in the developer log.

#include <string>

namespace linh {

struct HgLogOptions;

enum class HgStatus : int {
    kError = -1,
    kOk = 0,
    kWarning = 1,
};

// "OK", "Warning", "Error", or "Unrecognised LINH Solver status" for any other value.
std::string hgStatusToString(HgStatus status);

// The worse of two statuses (error, then warning, then OK); a value outside
// the three counts as OK, so it never survives a combination.
HgStatus worseStatus(HgStatus status0, HgStatus status1);

// worseStatus(call_status, from_return_status); a call status other than OK
// is written to the developer log as a warning naming `message`.
HgStatus interpretCallStatus(HgLogOptions log_options, HgStatus call_status, HgStatus from_return_status,
                             const std::string& message);

}  // namespace linh
