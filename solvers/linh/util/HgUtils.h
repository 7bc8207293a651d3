#pragma once
// Small shared helpers of LINH: a transpose on plain arrays, checks of user-supplied pointers, a few numeric
// functions, and the assertion and pause hooks (which never stop or wait).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgVarType.h"

namespace linh {

// The row-wise copy of a column-wise matrix; every row lists its columns increasingly. ar_start is passed empty.
void hgSparseTranspose(int num_row, int num_col, const std::vector<int>& a_start, const std::vector<int>& a_index,
                       const std::vector<double>& a_value, std::vector<int>& ar_start, std::vector<int>& ar_index,
                       std::vector<double>& ar_value);

// True (after logging an error naming the data) exactly when the pointer is null.
bool hgVarTypeUserDataNotNull(const HgLogOptions& log_options, const HgVarType* user_data, const std::string& name);
bool intUserDataNotNull(const HgLogOptions& log_options, const int* user_data, const std::string& name);
bool doubleUserDataNotNull(const HgLogOptions& log_options, const double* user_data, const std::string& name);

// Sum of squares, without the square root.
double getNorm2(const std::vector<double>& values);
// Only +infinity counts.
bool hg_isInfinity(double value);
// |value0 - value1| / max(1, value1, value0).
double hgRelativeDifference(double value0, double value1);
// The power of two that brings |value| into (0.5, 1]; 1 for 0.
double nearestPowerOfTwoScale(double value);

// a when take holds, else b: bit for bit, through masks rather than a branch, for selections whose outcome is
// unpredictable.
inline double hgSelect(bool take, double a, double b) {
    const uint64_t mask = 0 - static_cast<uint64_t>(take);
    uint64_t bits_a;
    uint64_t bits_b;
    std::memcpy(&bits_a, &a, sizeof a);
    std::memcpy(&bits_b, &b, sizeof b);
    const uint64_t bits = (bits_a & mask) | (bits_b & ~mask);
    double result;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

// Hands a text to one of the log bridge's writers (inner_log_i, inner_log_e...) as one line: a trailing newline
// ends the line rather than adding an empty one.
void hgLogLine(void (*writer)(const char*), const char* text);

// A failed condition is written to the error log; the program goes on.
void hgAssert(bool assert_condition, const std::string& message = "");
// Returns `pause`; never waits.
bool hgPause(bool pause, const std::string& message = "");

}  // namespace linh
