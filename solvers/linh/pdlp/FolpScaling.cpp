/*
 * Rescales a linear program in place to even out the size of its matrix entries, and records the
 * factors used. Init_Scaling has to run first: it resets the record, sets the factors to 1 and
 * takes the norms of cost and right-hand side while they are still unscaled. PDHG_Scale_Data then
 * runs the enabled methods in the order Ruiz, L2, PC, each on the result of the one before. They
 * share runPass, which derives one set of factors, applies it through scale_problem and multiplies
 * it into colScale and rowScale.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// Divides cost, row side and matrix by the factors and multiplies the bounds.
void scale_problem(FOLP_CSC_MATRIX* matrix, double* cost, double* lower, double* upper, double* rhs,
                   const std::vector<double>& c, const std::vector<double>& r) {
    const int nCols = matrix->nCols;
    const int nRows = matrix->nRows;
    // With x' = c * x, the products cost * x and a * x keep their value, so the bounds grow by the
    // factor by which cost shrinks. For c = 2, cost 6 with bounds [0, 5] becomes cost 3 with
    // bounds [0, 10].
    for (int j = 0; j < nCols; ++j) {
        const double cj = c[static_cast<std::size_t>(j)];
        cost[j] /= cj;
        lower[j] *= cj;
        upper[j] *= cj;
    }
    for (int i = 0; i < nRows; ++i) rhs[i] /= r[static_cast<std::size_t>(i)];
    for (int j = 0; j < nCols; ++j) {
        for (int k = matrix->colStart[static_cast<std::size_t>(j)];
             k < matrix->colStart[static_cast<std::size_t>(j) + 1]; ++k) {
            double& a = matrix->value[static_cast<std::size_t>(k)];
            a /= r[static_cast<std::size_t>(matrix->rowIndex[static_cast<std::size_t>(k)])];
            a /= c[static_cast<std::size_t>(j)];
        }
    }
}

// Column and row factors of one pass: the column factor from the column's
// entries, the row factor from a per-row accumulation (combine) and a
// final map (finish); a factor of 0 becomes 1.
template <typename ColFactor, typename RowAdd, typename RowFinish>
void runPass(FOLP_CSC_MATRIX* matrix, FOLP_SCALING* scaling, double* cost, double* lower, double* upper, double* rhs,
             ColFactor col_factor, RowAdd row_add, RowFinish row_finish) {
    const int nCols = matrix->nCols;
    const int nRows = matrix->nRows;
    std::vector<double> c(static_cast<std::size_t>(nCols), 1.0);
    std::vector<double> r(static_cast<std::size_t>(nRows), 0.0);
    for (int j = 0; j < nCols; ++j) {
        const int begin = matrix->colStart[static_cast<std::size_t>(j)];
        const int end = matrix->colStart[static_cast<std::size_t>(j) + 1];
        // Both kinds of factor come from the matrix as it stood when the pass began; nothing is
        // divided before scale_problem. An empty column never reaches col_factor.
        const double f = end > begin ? col_factor(matrix->value.data() + begin, end - begin) : 1.0;
        c[static_cast<std::size_t>(j)] = f == 0.0 ? 1.0 : f;
        for (int k = begin; k < end; ++k) {
            double& acc = r[static_cast<std::size_t>(matrix->rowIndex[static_cast<std::size_t>(k)])];
            acc = row_add(acc, matrix->value[static_cast<std::size_t>(k)]);
        }
    }
    for (double& f : r) {
        f = row_finish(f);
        if (f == 0.0) f = 1.0;
    }
    scale_problem(matrix, cost, lower, upper, rhs, c, r);
    // Factors multiply over the passes: row factors 2 and then 3 leave 6 in rowScale, the total
    // divisor of that row.
    for (int j = 0; j < nCols; ++j) scaling->colScale[static_cast<std::size_t>(j)] *= c[static_cast<std::size_t>(j)];
    for (int i = 0; i < nRows; ++i) scaling->rowScale[static_cast<std::size_t>(i)] *= r[static_cast<std::size_t>(i)];
    scaling->ifScaled = 1;
}

}  // namespace

int Init_Scaling(int log_level, FOLP_SCALING* scaling, int nCols, int nRows, const double* cost, const double* rhs) {
    *scaling = FOLP_SCALING{};
    // A negative size is taken as 0, since the cast alone would turn it into a huge length.
    scaling->colScale.assign(static_cast<std::size_t>(std::max(nCols, 0)), 1.0);
    scaling->rowScale.assign(static_cast<std::size_t>(std::max(nRows, 0)), 1.0);
    scaling->dNormCost = twoNorm(cost, nCols);
    scaling->dNormRhs = twoNorm(rhs, nRows);
    if (log_level != 0) {
        char line[folp_line];
        std::snprintf(line, sizeof line, "Using cost norm = %9.3g and RHS norm = %9.3g", scaling->dNormCost,
                      scaling->dNormRhs);
        logc_d(line);
    }
    return 0;
}

int PDHG_Scale_Data(int log_level, FOLP_CSC_MATRIX* matrix, int ifScaling, FOLP_SCALING* scaling, double* cost,
                    double* lower, double* upper, double* rhs) {
    if (ifScaling == 0) return 0;
    const std::string rule(50, '-');
    if (log_level != 0) {
        logc_i(rule.c_str());
        logc_i("running scaling");
    }
    auto abs_max = [](double acc, double a) { return std::max(acc, std::fabs(a)); };
    if (scaling->ifRuizScaling != 0) {
        if (log_level != 0) logc_i("   use Ruiz scaling");
        const double norm = scaling->dRuizNorm;
        for (int sweep = 0; sweep < scaling->nRuizTimes; ++sweep) {
            // The row factor is the root of the row's largest absolute entry: for entries 4 and
            // -16 the accumulator goes 0, 4, 16 and the factor is 4. Later sweeps start from the
            // matrix already scaled by earlier ones.
            runPass(
                matrix, scaling, cost, lower, upper, rhs,
                [norm](const double* v, int n) { return std::sqrt(GenNorm(v, n, norm)); }, abs_max,
                [](double m) { return std::sqrt(m); });
        }
    }
    if (scaling->ifL2Scaling != 0) {
        if (log_level != 0) logc_i("   use L2 scaling");
        // Rows collect squares, so the inner root gives the 2-norm and the outer one the factor:
        // entries 3 and 4 give 25, then 5, then about 2.24.
        runPass(
            matrix, scaling, cost, lower, upper, rhs, [](const double* v, int n) { return std::sqrt(twoNorm(v, n)); },
            [](double acc, double a) { return acc + a * a; }, [](double s) { return std::sqrt(std::sqrt(s)); });
    }
    if (scaling->ifPcScaling != 0) {
        if (log_level != 0) logc_i("   use PC scaling");
        const double alpha = scaling->dPcAlpha;
        runPass(
            matrix, scaling, cost, lower, upper, rhs,
            [alpha](const double* v, int n) {
                // Columns use the exponent alpha and rows 2 - alpha. With alpha = 1 a column
                // holding 1 and -3 sums to 4 and gets the factor 2.
                double sum = 0.0;
                for (int k = 0; k < n; ++k) sum += std::pow(std::fabs(v[k]), alpha);
                return std::sqrt(std::pow(sum, 1.0 / alpha));
            },
            [alpha](double acc, double a) { return acc + std::pow(std::fabs(a), 2.0 - alpha); },
            [alpha](double s) { return std::sqrt(std::pow(s, 1.0 / (2.0 - alpha))); });
    }
    if (log_level != 0) logc_i(rule.c_str());
    return 0;
}

}  // namespace linh::folp
