/*
 * Resets and prints solutions and bases. Invalidating a solution or basis resets its flags and
 * debug fields and leaves the vectors alone, and clearing does the same and then empties the
 * vectors as well. The print methods format each line with zb::ssb and send it to the inner log at
 * information level.
 */
#include "solvers/linh/lp/HgSolution.h"

#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// A template, so that it takes whatever string type zb::ssb returns; the text only needs a
// c_str().
template <typename Text>
void logInfo(const Text& text) {
    hgLogLine(inner_log_i, text.c_str());
}

// One line per entry, with its index; an empty vector prints nothing.
void printValues(const std::string& prefix, const char* name, const std::vector<double>& values) {
    for (std::size_t k = 0; k < values.size(); k++)
        logInfo(zb::ssb("%s %s[%3d] = %11.4g\n", prefix, name, static_cast<int>(k), values[k]));
}
}  // namespace

void HgSolution::invalidate() {
    value_valid = false;
    dual_valid = false;
}

void HgSolution::clear() {
    invalidate();
    col_value.clear();
    row_value.clear();
    col_dual.clear();
    row_dual.clear();
}

// Looks at the column values only, not at the rows. Minus infinity does not count, and an empty
// solution gives false.
bool HgSolution::hasUndefined() const {
    for (double value : col_value)
        if (value >= kHgInf) return true;
    return false;
}

void HgSolution::print(const std::string& prefix, const std::string& message) const {
    logInfo(zb::ssb("%s HgSolution(num_col = %d, num_row = %d): %s\n", prefix, static_cast<int>(col_value.size()),
                    static_cast<int>(row_value.size()), message));
    printValues(prefix, "col_value", col_value);
    printValues(prefix, "row_value", row_value);
    logInfo(zb::ssb("%s HgSolution(num_col = %d, num_row = %d): %s\n", prefix, static_cast<int>(col_dual.size()),
                    static_cast<int>(row_dual.size()), message));
    printValues(prefix, "col_dual", col_dual);
    printValues(prefix, "row_dual", row_dual);
}

// The statuses stay in the vectors, but print() no longer lists them because useful is now false.
void HgBasis::invalidate() {
    valid = false;
    alien = true;
    useful = false;
    was_alien = true;
    debug_id = -1;
    debug_update_count = -1;
    debug_origin_name = "None";
}

void HgBasis::clear() {
    invalidate();
    col_status.clear();
    row_status.clear();
}

void HgBasis::printScalars(const std::string& prefix, const std::string& message) const {
    logInfo(zb::ssb("%s HgBasis(num_col = %d, num_row = %d): %s", prefix, static_cast<int>(col_status.size()),
                    static_cast<int>(row_status.size()), message));
    logInfo(zb::ssb("%s valid = %d", prefix, valid ? 1 : 0));
    logInfo(zb::ssb("%s alien = %d", prefix, alien ? 1 : 0));
    logInfo(zb::ssb("%s useful = %d", prefix, useful ? 1 : 0));
    logInfo(zb::ssb("%s was_alien = %d", prefix, was_alien ? 1 : 0));
    logInfo(zb::ssb("%s debug_id = %d", prefix, debug_id));
    logInfo(zb::ssb("%s debug_update_count = %d", prefix, debug_update_count));
    logInfo(zb::ssb("%s debug_origin_name = %s", prefix, debug_origin_name));
}

void HgBasis::print(const std::string& prefix, const std::string& message) const {
    printScalars(prefix, message);
    // Without the useful flag the statuses are left out and the scalars are the whole output.
    if (!useful) return;
    for (std::size_t k = 0; k < col_status.size(); k++)
        logInfo(
            zb::ssb("%s HgBasis: col_status[%2d] = %d", prefix, static_cast<int>(k), static_cast<int>(col_status[k])));
    for (std::size_t k = 0; k < row_status.size(); k++)
        logInfo(
            zb::ssb("%s HgBasis: row_status[%2d] = %d", prefix, static_cast<int>(k), static_cast<int>(row_status[k])));
}

}  // namespace linh
