#pragma once
// Grades of LINH's debug checks: a larger value is a worse outcome. Checks
// combine grades with debugWorseStatus and report them to callers as an
// HgStatus through debugDebugToHgStatus.

#include <vector>

#include "solvers/linh/util/HgStatus.h"

namespace linh {

enum class HgDebugStatus : int {
    kNotChecked = -1,
    kOk = 0,
    kSmallError = 1,
    kWarning = 2,
    kLargeError = 3,
    kError = 4,
    kExcessiveError = 5,
    kLogicalError = 6,
};

// Warning for the two warning grades (2, 3), error for the three error grades
// (4 to 6), OK for every other value.
HgStatus debugDebugToHgStatus(HgDebugStatus status);

// The larger of the two grades.
HgDebugStatus debugWorseStatus(HgDebugStatus status0, HgDebugStatus status1);

// True when the vector's element count, taken as an int, equals `size`.
bool debugVectorRightSize(const std::vector<double>& v, int size);
bool debugVectorRightSize(const std::vector<int>& v, int size);

}  // namespace linh
