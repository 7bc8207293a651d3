// FOLP-C's diagnostic printers: a census of the problem, the step sizes,
// vectors and compressed matrices as text. The solve itself does not call
// them; they serve whoever inspects a solver record.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// Meant for indices and sizes that are not negative; a negative value would turn into a huge one.
std::size_t sz(int n) { return static_cast<std::size_t>(n); }

const std::string kRule48(48, '-');

// The format must contain exactly one %d, because it is passed on unchecked at run time.
void infoCount(const char* format, int count) {
    char line[folp_line];
    std::snprintf(line, sizeof line, format, count);
    logc_i(line);
}

// One line of at most 1250 characters: the name, then each value.
template <typename T>
void printValues(const char* name, const T* values, int n, const char* format) {
    // The loop stops once the limit is reached, but the last item may overshoot it, hence the
    // final cut.
    constexpr std::size_t kLimit = 1250;
    std::string line = std::string(name) + ": ";
    char item[64];
    for (int i = 0; i < n && line.size() < kLimit; ++i) {
        // The format has to fit T. An item longer than 63 characters is cut by snprintf, not
        // written past the buffer.
        std::snprintf(item, sizeof item, format, values[i]);
        line += item;
    }
    if (line.size() > kLimit) line.resize(kLimit);
    logc_i(line.c_str());
}

// A compressed matrix as a dense table: one line per major line (row of a
// compressed-row form, column of a compressed-column form).
void printDense(const char* heading, int lines, int width, const std::vector<std::int32_t>& start,
                const std::vector<std::int32_t>& index, const std::vector<double>& value) {
    logc_i(kRule48.c_str());
    logc_i(heading);
    // Maps each minor index to its position in value, with -1 for no entry, so the entries of a
    // line need not be sorted.
    std::vector<int> at(sz(width), -1);
    char cell[32];
    for (int l = 0; l < lines; ++l) {
        for (int k = start[sz(l)]; k < start[sz(l) + 1]; ++k) at[sz(index[sz(k)])] = k;
        std::string line;
        for (int m = 0; m < width; ++m) {
            if (at[sz(m)] < 0) {
                // Seven blanks are as wide as one cell of \"%6.3f \", which keeps the columns
                // aligned; 1.5 prints as 1.500 with a blank on each side.
                line += "       ";
                continue;
            }
            std::snprintf(cell, sizeof cell, "%6.3f ", value[sz(at[sz(m)])]);
            line += cell;
        }
        // Only the entries of this line are reset, so the map is clean for the next line without
        // refilling its whole width.
        for (int k = start[sz(l)]; k < start[sz(l) + 1]; ++k) at[sz(index[sz(k)])] = -1;
        logc_i(line.c_str());
    }
    logc_i(kRule48.c_str());
}

}  // namespace

// Sorts the columns by which bounds are finite: lower 0 with an infinite upper counts as a lower
// column, and two equal finite bounds as fixed. Nothing in the problem is changed, and below log
// level 1 nothing is printed.
void PDHG_Check_Data(const FOLP_SOLVER* solver) {
    const FOLP_PROBLEM& p = *solver->problem;
    const int log_level = solver->settings->nLogLevel;
    int free_cols = 0, fixed_cols = 0, ranged_cols = 0, lower_cols = 0, upper_cols = 0;
    char line[folp_line];
    for (int j = 0; j < p.nCols; ++j) {
        const bool lower = std::isfinite(p.lower[sz(j)]);
        const bool upper = std::isfinite(p.upper[sz(j)]);
        if (!lower && !upper) {
            ++free_cols;
            if (log_level > 0) {
                std::snprintf(line, sizeof line, "Warning: variable %d is free.", j);
                logc_w(line);
            }
        } else if (lower && upper) {
            if (p.lower[sz(j)] == p.upper[sz(j)])
                ++fixed_cols;
            else
                ++ranged_cols;
        } else if (lower) {
            ++lower_cols;
        } else {
            ++upper_cols;
        }
    }
    // The row form is optional, so the search for rows with a single entry is skipped without it.
    if (const FOLP_CSR_MATRIX* csr = p.data ? p.data->csr.get() : nullptr; csr != nullptr && log_level > 0) {
        for (int i = 0; i < csr->nRows; ++i) {
            if (csr->rowStart[sz(i) + 1] - csr->rowStart[sz(i)] != 1) continue;
            std::snprintf(line, sizeof line, "Warning: row %d is a singleton row.", i);
            logc_w(line);
        }
    }
    if (log_level < 1) return;
    // Solver-form rows are equations (the first nEqs) or >= rows.
    infoCount("nFreeCol  : %d", free_cols);
    infoCount("nFixedCol : %d", fixed_cols);
    infoCount("nRangedCol: %d", ranged_cols);
    infoCount("nLowerCol : %d", lower_cols);
    infoCount("nUpperCol : %d", upper_cols);
    // The solver form admits no free, ranged or upper rows, which is why those counts are constant
    // zeros.
    infoCount("nFreeRow  : %d", 0);
    infoCount("nFixedRow : %d", p.nEqs);
    infoCount("nRangedRow: %d", 0);
    infoCount("nLowerRow : %d", p.nRows - p.nEqs);
    infoCount("nUpperRow : %d", 0);
}

// Goes to the debug channel whatever nLogLevel says. The step size shown is the geometric mean of
// both steps, and the weight is the root of the stored square.
void PDHG_Dump_Stats(const FOLP_SOLVER* solver) {
    const FOLP_STEPSIZE& st = *solver->stepsize;
    char line[folp_line];
    logc_d(kRule48.c_str());
    std::snprintf(line, sizeof line, "Iteration %3d", solver->timers->nIter);
    logc_d(line);
    std::snprintf(line, sizeof line, "PrimalStep: %e, SumPrimalStep: %e, DualStep: %e, SumDualStep: %e", st.dPrimalStep,
                  st.dSumPrimalStep, st.dDualStep, st.dSumDualStep);
    logc_d(line);
    std::snprintf(line, sizeof line, "Stepsize: %e, Primal weight: %e Ratio: %e",
                  std::sqrt(st.dPrimalStep * st.dDualStep), std::sqrt(st.dWeightSquared), st.dRatio);
    logc_d(line);
}

void vecPrint(const char* name, const double* values, int n) { printValues(name, values, n, "%.3f "); }

void vecIntPrint(const char* name, const int* values, int n) { printValues(name, values, n, "%d "); }

// Needs nRows + 1 row starts, as each line runs up to the start of the next.
void csrPrintDense(const char* name, const FOLP_CSR_MATRIX* matrix) {
    const std::string heading = std::string(name) + ":";
    printDense(heading.c_str(), matrix->nRows, matrix->nCols, matrix->rowStart, matrix->colIndex, matrix->value);
}

// Here a printed line is a column of the matrix, so the table appears transposed, as the heading
// says.
void cscPrintDense(const char* name, const FOLP_CSC_MATRIX* matrix) {
    const std::string heading = std::string(name) + " (Trans):";
    printDense(heading.c_str(), matrix->nCols, matrix->nRows, matrix->colStart, matrix->rowIndex, matrix->value);
}

}  // namespace linh::folp
