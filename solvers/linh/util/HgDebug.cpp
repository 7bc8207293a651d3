/*
 * Converts and compares debug grades and checks vector lengths; the comparison relies on the
 * numeric order of the enumerators.
 */
#include "solvers/linh/util/HgDebug.h"

namespace linh {

HgStatus debugDebugToHgStatus(HgDebugStatus status) {
    switch (status) {
        case HgDebugStatus::kWarning:
        case HgDebugStatus::kLargeError: return HgStatus::kWarning;
        case HgDebugStatus::kError:
        case HgDebugStatus::kExcessiveError:
        case HgDebugStatus::kLogicalError: return HgStatus::kError;
        // Takes kNotChecked, kOk and kSmallError, so a small error does not reach the caller.
        default: return HgStatus::kOk;
    }
}

HgDebugStatus debugWorseStatus(HgDebugStatus status0, HgDebugStatus status1) {
    // kNotChecked is -1, so it loses to every other grade.
    return static_cast<int>(status0) >= static_cast<int>(status1) ? status0 : status1;
}

bool debugVectorRightSize(const std::vector<double>& v, int size) { return static_cast<int>(v.size()) == size; }

bool debugVectorRightSize(const std::vector<int>& v, int size) { return static_cast<int>(v.size()) == size; }

}  // namespace linh
