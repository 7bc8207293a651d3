#pragma once
// The record of an irreducible infeasible subsystem (IIS) of an LP: the
// listed columns and rows with the bounds that take part, how far the
// computation got, and the statistics of its LP solves.
#include <string>
#include <vector>

namespace linh {

enum class IisModelStatus : int {
    kFeasible = -1,
    kUnknown = 0,
    kTimeLimit = 1,
    kReducible = 2,
    kIrreducible = 3,
};

// Which bounds of a listed column or row take part.
enum class IisBoundStatus : int {
    kDropped = -1,
    kNull = 0,
    kFree = 1,
    kLower = 2,
    kUpper = 3,
    kBoxed = 4,
};

std::string iisModelStatusToString(IisModelStatus status);
std::string iisBoundStatusToString(IisBoundStatus status);

// Statistics of the LP solves of one IIS computation.
struct HgIisInfo {
    int solve_count = 0;
    int iteration_sum = 0;
    int iteration_min = 0;
    int iteration_max = 0;
    double time_sum = 0;
    double time_min = 0;
    double time_max = 0;
    // Records one solve.
    void update(double time, int iterations);
};

struct HgIis {
    bool valid = false;
    IisModelStatus status = IisModelStatus::kUnknown;
    int strategy = 0;
    std::vector<int> col_index;
    std::vector<int> row_index;
    std::vector<IisBoundStatus> col_bound;
    std::vector<IisBoundStatus> row_bound;
    HgIisInfo info;

    void clear() { *this = HgIis(); }
    void invalidate() { valid = false; }
};

}  // namespace linh
