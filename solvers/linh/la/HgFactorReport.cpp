// Diagnostics of the LU factor: the build's debug reports and dumps of the
// factor's arrays, all written to the developer log.

#include <algorithm>
#include <cmath>
#include <string>

#include "solvers/linh/la/HgFactor.h"

namespace linh {

namespace {

// A labelled list: the label, then one message per entry.
void logIntList(const HgLogOptions& log_options, const char* label, const int* values, int count) {
    // The list is sent in pieces, with the line break as a last message, so other output logged in
    // between would split the line.
    hgLogDev(log_options, HgLogType::kWarning, "%s", label);
    for (int i = 0; i < count; i++) hgLogDev(log_options, HgLogType::kWarning, " %2d", values[i]);
    hgLogDev(log_options, HgLogType::kWarning, "\n");
}

// Prints the positions 0 to count - 1 in the same " %2d" format as logIntList(). With labels of
// equal length, numbers of up to two digits then stand under their position.
void logIndexList(const HgLogOptions& log_options, int count) {
    hgLogDev(log_options, HgLogType::kWarning, "Index  ");
    for (int i = 0; i < count; i++) hgLogDev(log_options, HgLogType::kWarning, " %2d", i);
    hgLogDev(log_options, HgLogType::kWarning, "\n");
}

// Limits a listing to what the vector really holds: 8 entries with a bound of 12 give 8. Without
// it a work array shorter than the dimension would be read past its end.
int boundedCount(const std::vector<int>& v, int bound) { return std::min(static_cast<int>(v.size()), bound); }

}  // namespace

// Reports one of three stages of the rank deficiency handling, chosen by call_id; another value
// prints nothing. Larger cases are left out to keep the log readable, and the limit depends on
// what a stage lists: num_row for arrays by row, rank_deficiency for the lists of rows and columns
// without a pivot.
void debugReportRankDeficiency(int call_id, int debug_level, const HgLogOptions& log_options, int num_row,
                               const std::vector<int>& permute, const std::vector<int>& iwork, const int* basic_index,
                               int rank_deficiency, const std::vector<int>& row_with_no_pivot,
                               const std::vector<int>& col_with_no_pivot) {
    if (debug_level == 0) return;
    if (call_id == 0) {
        if (num_row > 123) return;
        hgLogDev(log_options, HgLogType::kWarning, "buildRankDeficiency0:\n");
        logIndexList(log_options, num_row);
        logIntList(log_options, "Perm   ", permute.data(), boundedCount(permute, num_row));
        logIntList(log_options, "Iwork  ", iwork.data(), boundedCount(iwork, num_row));
        // basic_index comes as a bare pointer, so its length cannot be bounded here: the caller
        // must supply num_row entries.
        logIntList(log_options, "BaseI  ", basic_index, num_row);
    } else if (call_id == 1) {
        if (rank_deficiency > 100) return;
        hgLogDev(log_options, HgLogType::kWarning, "buildRankDeficiency1:\n");
        logIndexList(log_options, rank_deficiency);
        logIntList(log_options, "row_with_no_pivot  ", row_with_no_pivot.data(),
                   boundedCount(row_with_no_pivot, rank_deficiency));
        logIntList(log_options, "col_with_no_pivot  ", col_with_no_pivot.data(),
                   boundedCount(col_with_no_pivot, rank_deficiency));
        // This limit comes after the two lists, so a large factor with a small deficiency still
        // reports its unpivoted rows and columns.
        if (num_row > 123) return;
        logIndexList(log_options, num_row);
        logIntList(log_options, "Iwork  ", iwork.data(), boundedCount(iwork, num_row));
    } else if (call_id == 2) {
        if (num_row > 123) return;
        hgLogDev(log_options, HgLogType::kWarning, "buildRankDeficiency2:\n");
        logIndexList(log_options, num_row);
        logIntList(log_options, "Perm   ", permute.data(), boundedCount(permute, num_row));
    }
}

// Gathers the entries where unpivoted rows meet unpivoted columns into a small dense matrix and
// prints it as a table. It depends on iwork holding a negative code for each unpivoted row, and on
// the active entries of a kernel column standing at the front of its storage.
void debugReportRankDeficientASM(int debug_level, const HgLogOptions& log_options, int num_row,
                                 const std::vector<int>& kc_start, const std::vector<int>& kc_count_active,
                                 const std::vector<int>& kc_index, const std::vector<double>& kc_value,
                                 const std::vector<int>& iwork, int rank_deficiency,
                                 const std::vector<int>& col_with_no_pivot, const std::vector<int>& row_with_no_pivot) {
    if (debug_level == 0 || rank_deficiency > 10) return;
    const int n = rank_deficiency;
    // Dense storage by rows, zero where the kernel has no entry. The limit above keeps it to at
    // most 10 by 10.
    std::vector<double> asm_matrix(static_cast<size_t>(n * n), 0.0);
    const int num_kernel_col = static_cast<int>(kc_start.size());
    for (int i = 0; i < n; i++) {
        const int c = col_with_no_pivot.data()[i];
        // A column number beyond the kernel arrays has no entries to read, so its table column
        // stays zero.
        if (c >= num_kernel_col) continue;
        const int start = kc_start.data()[c];
        for (int e = start; e < start + kc_count_active.data()[c]; e++) {
            const int r = kc_index.data()[e];
            const int g = iwork.data()[r];
            // Decodes the mark of an unpivoted row: position k is stored as -(k + 1), so -1 means
            // 0 and -3 means 2. The shift by one lets position 0 be told apart from a row with a
            // nonnegative mark.
            const int k = -g - 1;
            if (g < 0 && k < n) {
                // A mismatch between the mark and the row list is only reported; the value is
                // stored all the same.
                if (row_with_no_pivot.data()[k] != r)
                    hgLogDev(log_options, HgLogType::kWarning, "STRANGE: %d = row_with_no_pivot[i] != ASMrow = %d\n",
                             row_with_no_pivot.data()[k], r);
                hgLogDev(log_options, HgLogType::kWarning, "Setting ASM(%2d, %2d) = %11.4g\n", k, i,
                         kc_value.data()[e]);
                asm_matrix.data()[k * n + i] = kc_value.data()[e];
            } else {
                hgLogDev(log_options, HgLogType::kWarning, "STRANGE: 0 > i = %d || %d = i >= rank_deficiency = %d\n", k,
                         k, n);
            }
        }
    }
    // The table's left margin is 24 characters, which matches the "%11d %11d|" that opens each
    // row: 11 + 1 + 11 + 1. Each column then takes 12, the width of one run of dashes.
    hgLogDev(log_options, HgLogType::kWarning, "ASM:                    ");
    for (int i = 0; i < n; i++) hgLogDev(log_options, HgLogType::kWarning, " %11d", i);
    hgLogDev(log_options, HgLogType::kWarning, "\n                        ");
    for (int i = 0; i < n; i++) hgLogDev(log_options, HgLogType::kWarning, " %11d", col_with_no_pivot.data()[i]);
    hgLogDev(log_options, HgLogType::kWarning, "\n                        ");
    for (int i = 0; i < n; i++) hgLogDev(log_options, HgLogType::kWarning, "------------");
    hgLogDev(log_options, HgLogType::kWarning, "\n");
    for (int k = 0; k < n; k++) {
        // A row opens with its position among the unpivoted rows, followed by its actual row
        // number, just as the two header lines do for columns.
        hgLogDev(log_options, HgLogType::kWarning, "%11d %11d|", k, row_with_no_pivot.data()[k]);
        for (int i = 0; i < n; i++) hgLogDev(log_options, HgLogType::kWarning, " %11.4g", asm_matrix.data()[k * n + i]);
        hgLogDev(log_options, HgLogType::kWarning, "\n");
    }
    (void)num_row;
}

// Call 0 lists the marks in iwork beside the basis, and call 1 lists the basis alone under a new
// label, so the two reports can be compared position by position.
void debugReportMarkSingC(int call_id, int debug_level, const HgLogOptions& log_options, int num_row,
                          const std::vector<int>& iwork, const int* basic_index) {
    if (debug_level == 0 || num_row > 123) return;
    if (call_id == 0) {
        hgLogDev(log_options, HgLogType::kWarning, "MarkSingC1\n");
        logIndexList(log_options, num_row);
        logIntList(log_options, "iwork  ", iwork.data(), boundedCount(iwork, num_row));
        logIntList(log_options, "BaseI  ", basic_index, num_row);
    } else if (call_id == 1) {
        hgLogDev(log_options, HgLogType::kWarning, "MarkSingC2\n");
        logIndexList(log_options, num_row);
        logIntList(log_options, "NwBaseI", basic_index, num_row);
    }
}

void debugLogRankDeficiency(int debug_level, const HgLogOptions& log_options, int rank_deficiency,
                            int basis_matrix_num_el, int invert_num_el, const int& kernel_dim, int kernel_num_el,
                            int nwork) {
    // A build of full rank logs nothing here, at whatever debug level.
    if (debug_level == 0 || rank_deficiency == 0) return;
    hgLogDev(log_options, HgLogType::kWarning,
             "Rank deficiency %1d: basis_matrix (%d el); INVERT (%d el); kernel (%d dim; %d el): nwork = %d\n",
             rank_deficiency, basis_matrix_num_el, invert_num_el, kernel_dim, kernel_num_el, nwork);
}

// Summarises the pivot magnitudes by minimum, geometric mean and maximum. The mean is taken
// through logarithms because a direct product of many pivots could overflow or underflow: pivots 1
// and 100 give exp((0 + 4.605) / 2), about 10.
void debugPivotValueAnalysis(int debug_level, const HgLogOptions& log_options, int num_pivots,
                             const std::vector<double>& pivot_value) {
    if (debug_level <= 0) return;
    // Starting from infinity lets the first pivot replace it; with no pivots it stays infinite and
    // level 1 logs nothing.
    double min_pivot = std::numeric_limits<double>::infinity();
    double max_pivot = 0;
    double sum_log = 0;
    for (int i = 0; i < num_pivots; i++) {
        const double magnitude = std::fabs(pivot_value.data()[i]);
        min_pivot = std::min(min_pivot, magnitude);
        max_pivot = std::max(max_pivot, magnitude);
        // The logarithm of a zero pivot is minus infinity, which makes the reported mean 0.
        sum_log += std::log(magnitude);
    }
    // Level 1 speaks up only when a pivot is below 1e-8, while higher levels report each time.
    if (debug_level != 1 || min_pivot < 1e-8)
        hgLogDev(log_options, HgLogType::kError, "InvertPivotAnalysis: %d pivots: Min %g; Mean %g; Max %g\n",
                 num_pivots, min_pivot, std::exp(sum_log / num_pivots), max_pivot);
}

// Builds the whole listing as one string, so it reaches the log as a single message. The header
// shows size and capacity, which tells how much room is left before the vector reallocates.
void HgFactor::reportIntVector(const std::string& name, const std::vector<int>& entry) const {
    std::string text = hgFormatToString("%-12s: siz %4d; cap %4d: ", name.c_str(), static_cast<int>(entry.size()),
                                        static_cast<int>(entry.capacity()));
    const int size = static_cast<int>(entry.size());
    for (int i = 0; i < size; i++) {
        text += hgFormatToString("%11d ", entry.data()[i]);
        // Ten entries go on a line. The second test avoids a trailing empty line: 20 entries break
        // after the tenth but not after the twentieth.
        if (i % 10 == 9 && i < size - 1) text += "\n                                  ";
    }
    text += "\n";
    hgReportDevInfo(&log_options, text);
}

void HgFactor::reportDoubleVector(const std::string& name, const std::vector<double>& entry) const {
    std::string text = hgFormatToString("%-12s: siz %4d; cap %4d: ", name.c_str(), static_cast<int>(entry.size()),
                                        static_cast<int>(entry.capacity()));
    const int size = static_cast<int>(entry.size());
    for (int i = 0; i < size; i++) {
        // Entries are 12 characters wide as in reportIntVector(), so a value listing lines up with
        // the index listing printed before it.
        text += hgFormatToString("%11.4g ", entry.data()[i]);
        if (i % 10 == 9 && i < size - 1) text += "\n                                  ";
    }
    text += "\n";
    hgReportDevInfo(&log_options, text);
}

// Selects L with 1, U with 2 and both with 3; other values print nothing. The short form lists the
// column copies, and the full form adds the pivot lookups and the row copies. The update records
// appear only in the full form of 3.
void HgFactor::reportLu(int l_u_or_both, bool full) const {
    if (l_u_or_both < 1 || l_u_or_both > 3) return;
    if (l_u_or_both == 1 || l_u_or_both == 3) {
        hgReportDevInfo(&log_options, std::string("L") + (full ? " - full" : "") + ":\n");
        if (full) {
            reportIntVector("l_pivot_lookup", l_pivot_lookup);
            reportIntVector("l_pivot_index", l_pivot_index);
        }
        reportIntVector("l_start", l_start);
        reportIntVector("l_index", l_index);
        reportDoubleVector("l_value", l_value);
        if (full) {
            reportIntVector("lr_start", lr_start);
            reportIntVector("lr_index", lr_index);
            reportDoubleVector("lr_value", lr_value);
        }
    }
    if (l_u_or_both == 2 || l_u_or_both == 3) {
        hgReportDevInfo(&log_options, std::string("U") + (full ? " - full" : "") + ":\n");
        if (full) reportIntVector("u_pivot_lookup", u_pivot_lookup);
        reportIntVector("u_pivot_index", u_pivot_index);
        reportDoubleVector("u_pivot_value", u_pivot_value);
        reportIntVector("u_start", u_start);
        // After updates a U column ends at u_last_p and not at the next start, so u_index may also
        // hold entries that no longer belong to a column.
        if (full) reportIntVector("u_last_p", u_last_p);
        reportIntVector("u_index", u_index);
        reportDoubleVector("u_value", u_value);
        if (full) {
            reportIntVector("ur_start", ur_start);
            reportIntVector("ur_lastp", ur_lastp);
            reportIntVector("ur_space", ur_space);
            const int num_rows = static_cast<int>(ur_start.size());
            for (int q = 0; q < num_rows; q++) {
                // Only the used part of a row is printed. The spare slots after ur_lastp hold no
                // meaningful entries, and q is a pivot position, not a row number.
                const int start = ur_start.data()[q];
                const int end = ur_lastp.data()[q];
                if (start >= end) continue;
                std::string text = hgFormatToString("UR    Row %2d: ", q);
                for (int e = start; e < end; e++) text += hgFormatToString("%11d ", ur_index.data()[e]);
                text += "\n              ";
                for (int e = start; e < end; e++) text += hgFormatToString("%11.4g ", ur_value.data()[e]);
                text += "\n";
                hgReportDevInfo(&log_options, text);
            }
            if (l_u_or_both == 3) {
                reportDoubleVector("pf_pivot_value", pf_pivot_value);
                reportIntVector("pf_pivot_index", pf_pivot_index);
                reportIntVector("pf_start", pf_start);
                reportIntVector("pf_index", pf_index);
                reportDoubleVector("pf_value", pf_value);
            }
        }
    }
}

// Prints the active part of the kernel by walking the linked lists of columns, grouped by their
// number m of active entries. Smaller counts come first, and a column with no active entries does
// not appear because the walk starts at 1.
void HgFactor::reportAsm() const {
    for (int m = 1; m <= num_row; m++) {
        for (int j = col_list_head.data()[m]; j >= 0; j = col_list_next.data()[j]) {
            const int start = kc_start.data()[j];
            const int end = start + kc_count_active.data()[j];
            std::string text = hgFormatToString("Col %4d: count = %2d; min_pivot = %10.4g; [%4d, %4d)\n", j, m,
                                                kc_min_pivot.data()[j], start, end);
            for (int e = start; e < end; e++) {
                const int r = kc_index.data()[e];
                const double x = kc_value.data()[e];
                const int count = kr_count.data()[r];
                // The merit is the Markowitz count, a bound on the fill a pivot can cause: a row
                // count of 3 in a column of 4 gives 2 * 3 = 6. "OK" marks entries large enough to
                // reach the column's pivot threshold.
                text += hgFormatToString("   Row %4d; Count = %2d; Merit = %11.4g; Value = %11.4g: %s\n", r, count,
                                         1.0 * (count - 1) * (m - 1), x,
                                         std::fabs(x) >= kc_min_pivot.data()[j] ? "OK" : "");
            }
            hgReportDevInfo(&log_options, text);
        }
    }
}

}  // namespace linh
