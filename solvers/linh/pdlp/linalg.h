#pragma once

// Numerical kernels of the DuZERO first-order LP solver: projections onto
// bounds, the products with an LP's column-wise constraint matrix, dot
// products, norms and element-wise vector arithmetic. Free functions without
// state; every sum runs over the entries in index order in one accumulator.

#include <cstdint>
#include <vector>

#include "solvers/linh/lp/HgLp.h"

namespace linh::linalg {

double projectBox(double value, double lower, double upper);
double projectNonNegative(double value);
void projectBounds(const HgLp& lp, std::vector<double>& x);

// result = A x (result keeps its size, num_row); result = A' y (num_col).
void ax(const HgLp& lp, const std::vector<double>& x, std::vector<double>& result);
void aTy(const HgLp& lp, const std::vector<double>& y, std::vector<double>& result);

double dot(const std::vector<double>& a, const std::vector<double>& b);
double norm2(const std::vector<double>& v);
double vectorNormSquared(const std::vector<double>& v);
// Norm of order p: infinite p (either sign) the largest magnitude, 1 the sum
// of magnitudes, any other p (sum |v|^p)^(1/p).
double vectorNorm(const double* values, std::uint64_t count, double p);
// As above, with p = 2 the square root of the sum of squares.
double vectorNorm(const std::vector<double>& v, double p = 2.0);
void scale(std::vector<double>& v, double factor);
void normalize(std::vector<double>& v);
double diffTwoNorm(const std::vector<double>& a, const std::vector<double>& b);
double computeCostNorm(const HgLp& lp, double p);
// Norm of the finite entries of the row lower bounds.
double computeRhsNorm(const HgLp& lp, double p);
std::vector<double> computeColumnNorms(const HgLp& lp, double p);
std::vector<double> computeRowNorms(const HgLp& lp, double p);
std::vector<double> vectorSubtract(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace linh::linalg
