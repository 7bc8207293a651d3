/*
 * Gives the two IIS status enums their text and keeps the count, sums and extremes of an IIS
 * computation's LP solves. An enum value outside the listed cases falls out of its switch to an
 * "Unrecognised" text.
 */
#include "solvers/linh/facade/HgIis.h"

#include <algorithm>
#include <limits>

namespace linh {

std::string iisModelStatusToString(IisModelStatus status) {
    switch (status) {
        case IisModelStatus::kFeasible: return "Feasible";
        case IisModelStatus::kUnknown: return "Unknown";
        case IisModelStatus::kTimeLimit: return "Time limit reached";
        case IisModelStatus::kReducible: return "Reducible";
        case IisModelStatus::kIrreducible: return "Irreducible";
    }
    return "Unrecognised IIS model status";
}

std::string iisBoundStatusToString(IisBoundStatus status) {
    switch (status) {
        case IisBoundStatus::kDropped: return "Dropped";
        case IisBoundStatus::kNull: return "Null";
        case IisBoundStatus::kFree: return "Free";
        case IisBoundStatus::kLower: return "Lower";
        case IisBoundStatus::kUpper: return "Upper";
        case IisBoundStatus::kBoxed: return "Boxed";
    }
    return "Unrecognised IIS bound status";
}

void HgIisInfo::update(double time, int iterations) {
    // Before the first solve the stored minima are 0, which would win every comparison, so they
    // are read as the largest value instead: solves of 0.5 s and 0.2 s give 0.5, then 0.2. Both
    // reads must come before solve_count goes up.
    const double previous_time_min = solve_count == 0 ? std::numeric_limits<double>::infinity() : time_min;
    const int previous_iteration_min = solve_count == 0 ? std::numeric_limits<int>::max() : iteration_min;
    solve_count++;
    time_sum += time;
    iteration_sum += iterations;
    time_min = std::min(previous_time_min, time);
    iteration_min = std::min(previous_iteration_min, iterations);
    time_max = std::max(time_max, time);
    iteration_max = std::max(iteration_max, iterations);
}

}  // namespace linh
