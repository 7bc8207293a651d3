/*
 * Turns the ranging records of a solved LP into text, either as bare raw records or as pretty
 * tables with aligned columns. A validity line comes first and an invalid ranging ends there, so
 * the record vectors are indexed only when the ranging is marked valid. The style then picks one
 * layout; both go through costs, column bounds and row bounds in that order, one text line per
 * entry. Nothing is kept between calls.
 */
#include "solvers/linh/io/HgRanging.h"

#include <string>

#include "solvers/linh/lp/HgModelStatus.h"

namespace linh {

namespace {

constexpr double kRangingPrintTolerance = 1e-13;

// The characters are copied into the returned string, so the result no longer depends on the
// buffer behind data().
std::string num(double value) { return hgDoubleToString(value, kRangingPrintTolerance).data(); }

// A missing name becomes an empty string. A negative index ends there too, because the cast turns
// -1 into the largest size_t, which fails the size test.
std::string name(const std::vector<std::string>& names, int index) {
    const auto i = static_cast<std::size_t>(index);
    return i < names.size() ? names[i] : std::string();
}

// The down pair stands left and the up pair is mirrored, so the two ends of the range sit side by
// side in the middle. The record vectors need at least count entries; only names is
// length-checked.
void writeRawRecords(FILE* file, const HgLogOptions& log_options, const std::vector<std::string>& names, int count,
                     const HgRangingRecord& down, const HgRangingRecord& up) {
    for (int k = 0; k < count; k++) {
        const auto i = static_cast<std::size_t>(k);
        hgFprintfString(
            file, log_options,
            hgFormatToString("%-s %s %s %s %s\n", name(names, k).c_str(), num(down.objective[i]).c_str(),
                             num(down.value[i]).c_str(), num(up.value[i]).c_str(), num(up.objective[i]).c_str()));
    }
}

// One pretty bound line: index, status code, down objective and value,
// lower bound, value, upper bound, up value and objective, name.
void writePrettyBound(FILE* file, const HgLogOptions& log_options, int index, HgBasisStatus status, double lower,
                      double value, double upper, const HgRangingRecord& down, const HgRangingRecord& up,
                      const std::string& entry_name) {
    const auto i = static_cast<std::size_t>(index);
    // Four significant digits are kept, so 1234.56 prints as 1235; the raw style goes through num
    // instead.
    hgFprintfString(file, log_options,
                    hgFormatToString("%6d   %4s  %-10.4g %-10.4g %-10.4g %-10.4g %-10.4g %-10.4g %-10.4g %-s\n", index,
                                     statusToString(status, lower, upper).c_str(), down.objective[i], down.value[i],
                                     lower, value, upper, up.value[i], up.objective[i], entry_name.c_str()));
}

}  // namespace

void writeRangingFile(FILE* file, const HgLogOptions& log_options, const HgLp& lp, double objective_function_value,
                      const HgBasis& basis, const HgSolution& solution, const HgRanging& ranging, int style) {
    if (!ranging.valid) {
        hgFprintfString(file, log_options, "None\n");
        return;
    }
    hgFprintfString(file, log_options, "Valid\n");
    hgFprintfString(file, log_options, "Objective " + num(objective_function_value) + "\n");
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    if (style != 1) {
        hgFprintfString(file, log_options, "\n# Cost ranging\n");
        // num_col stops before the row entries that the cost records also hold.
        writeRawRecords(file, log_options, lp.col_names_, num_col, ranging.cost_down, ranging.cost_up);
        hgFprintfString(file, log_options, "\n# Bound ranging\n# Columns\n");
        writeRawRecords(file, log_options, lp.col_names_, num_col, ranging.col_bound_down, ranging.col_bound_up);
        hgFprintfString(file, log_options, "# Rows\n");
        writeRawRecords(file, log_options, lp.row_names_, num_row, ranging.row_bound_down, ranging.row_bound_up);
        return;
    }
    hgFprintfString(file, log_options,
                    "\n                                            Cost ranging\n"
                    "Column Status  DownObj    Down                  Value                 Up         UpObj      "
                    "Name\n");
    // The current cost sits between its two limits. The column bounds are needed only to turn the
    // status into text.
    for (int col = 0; col < num_col; col++) {
        const auto j = static_cast<std::size_t>(col);
        hgFprintfString(
            file, log_options,
            hgFormatToString("%6d   %4s  %-10.4g %-10.4g            %-10.4g            %-10.4g %-10.4g %-s\n", col,
                             statusToString(basis.col_status[j], lp.col_lower_[j], lp.col_upper_[j]).c_str(),
                             ranging.cost_down.objective[j], ranging.cost_down.value[j], lp.col_cost_[j],
                             ranging.cost_up.value[j], ranging.cost_up.objective[j], name(lp.col_names_, col).c_str()));
    }
    hgFprintfString(file, log_options,
                    "\n                                            Bound ranging\n"
                    "Column Status  DownObj    Down       Lower      Value      Upper      Up         UpObj      "
                    "Name\n");
    for (int col = 0; col < num_col; col++) {
        const auto j = static_cast<std::size_t>(col);
        writePrettyBound(file, log_options, col, basis.col_status[j], lp.col_lower_[j], solution.col_value[j],
                         lp.col_upper_[j], ranging.col_bound_down, ranging.col_bound_up, name(lp.col_names_, col));
    }
    hgFprintfString(file, log_options,
                    "                                            Bound ranging\n"
                    "   Row Status  DownObj    Down       Lower      Value      Upper      Up         UpObj      "
                    "Name\n");
    // Row i is entry i of the row records, not num_col + i as in the simplex numbering.
    for (int row = 0; row < num_row; row++) {
        const auto i = static_cast<std::size_t>(row);
        writePrettyBound(file, log_options, row, basis.row_status[i], lp.row_lower_[i], solution.row_value[i],
                         lp.row_upper_[i], ranging.row_bound_down, ranging.row_bound_up, name(lp.row_names_, row));
    }
}

}  // namespace linh
