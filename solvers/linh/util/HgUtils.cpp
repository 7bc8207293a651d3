#include "solvers/linh/util/HgUtils.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/base/ssb.h"

namespace linh {

void hgSparseTranspose(int num_row, int num_col, const std::vector<int>& a_start, const std::vector<int>& a_index,
                       const std::vector<double>& a_value, std::vector<int>& ar_start, std::vector<int>& ar_index,
                       std::vector<double>& ar_value) {
    const size_t num_nz = a_index.size();
    std::vector<int> row_count(static_cast<size_t>(num_row), 0);
    int* count = row_count.data();
    const int* index = a_index.data();
    for (size_t k = 0; k < num_nz; k++) count[index[k]]++;
    ar_start.resize(static_cast<size_t>(num_row) + 1, 0);
    int* start = ar_start.data();
    for (int i = 0; i < num_row; i++) start[i + 1] = start[i] + count[i];
    ar_index.resize(num_nz);
    ar_value.resize(num_nz);
    // Reuse the counts as the next free slot of each row.
    for (int i = 0; i < num_row; i++) count[i] = start[i];
    const int* col_start = a_start.data();
    const double* value = a_value.data();
    int* row_index = ar_index.data();
    double* row_value = ar_value.data();
    for (int j = 0; j < num_col; j++) {
        for (int k = col_start[j]; k < col_start[j + 1]; k++) {
            const int slot = count[index[k]]++;
            row_index[slot] = j;
            row_value[slot] = value[k];
        }
    }
}

namespace {

bool userDataNull(const HgLogOptions& log_options, const void* user_data, const std::string& name) {
    if (user_data != nullptr) return false;
    hgLogUser(log_options, HgLogType::kError, "User-supplied %s are NULL\n", name.c_str());
    return true;
}

}  // namespace

bool hgVarTypeUserDataNotNull(const HgLogOptions& log_options, const HgVarType* user_data, const std::string& name) {
    return userDataNull(log_options, user_data, name);
}

bool intUserDataNotNull(const HgLogOptions& log_options, const int* user_data, const std::string& name) {
    return userDataNull(log_options, user_data, name);
}

bool doubleUserDataNotNull(const HgLogOptions& log_options, const double* user_data, const std::string& name) {
    return userDataNull(log_options, user_data, name);
}

double getNorm2(const std::vector<double>& values) {
    double sum = 0;
    for (const double v : values) sum += v * v;
    return sum;
}

bool hg_isInfinity(double value) { return value >= std::numeric_limits<double>::infinity(); }

double hgRelativeDifference(double value0, double value1) {
    return std::fabs(value0 - value1) / std::max(value0, std::max(1.0, value1));
}

double nearestPowerOfTwoScale(double value) {
    if (value == 0) return 1;
    int exponent = 0;
    const double mantissa = std::frexp(value, &exponent);
    return std::ldexp(1.0, std::fabs(mantissa) == 0.5 ? 1 - exponent : -exponent);
}

void hgLogLine(void (*writer)(const char*), const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0 || text[length - 1] != '\n') {
        writer(text);
        return;
    }
    writer(std::string(text, length - 1).c_str());
}

void hgAssert(bool assert_condition, const std::string& message) {
    if (assert_condition) return;
    hgLogLine(inner_log_e, zb::ssb("Failing hgAssert(\"%s\")\n", message).c_str());
    inner_log_d(zb::ssb("assert(%s) failed ...\n", message).c_str());
}

bool hgPause(bool pause, const std::string& message) {
    if (pause) inner_log_d(zb::ssb("Satisfying hgPause(\"%s\")\n", message).c_str());
    return pause;
}

}  // namespace linh
