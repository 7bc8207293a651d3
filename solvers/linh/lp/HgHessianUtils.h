#pragma once
// Checks and conversions of a user's Hessian: the loaders bring it into the
// normal form of HgHessian (assessHessian), the model dispatcher tests the
// sign of its diagonal against the objective sense (okHessianDiagonal) and
// its convexity (okHessianConvex), and the QP call expands it into the full
// square matrix (triangularToSquareHessian). Messages go to the user log;
// results are HgStatus values.
#include <vector>

#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// Dimensions, then duplicates summed and exact zeros dropped, then normal
// order, then the small/large value limits, then explicit zero diagonals
// where a column lacks one. Error on a failed check (the Hessian may then be
// partly rewritten); warnings leave a usable Hessian and return OK.
HgStatus assessHessian(HgHessian& hessian, const HgOptions& options);
HgStatus assessHessianDimensions(const HgOptions& options, HgHessian& hessian);
// Moves entries above the diagonal of a triangular Hessian below it (summed
// into what is there) and reduces a symmetric square Hessian to its lower
// triangle; every column comes out sorted by row, diagonal first.
HgStatus normaliseHessian(const HgOptions& options, HgHessian& hessian);
// Inserts an explicit zero diagonal at the front of every column without one.
void completeHessianDiagonal(const HgOptions& options, HgHessian& hessian);
// The convexity test before a QP solve: every diagonal of a minimisation is
// at least 0 (of a maximisation at most 0); logs the offending count.
bool okHessianDiagonal(const HgOptions& options, const HgHessian& hessian, ObjSense sense);
// The full convexity test before a QP solve: the Hessian of a minimisation is
// positive semidefinite (of a maximisation negative semidefinite) up to a
// tolerance relative to its diagonal, so that a local minimiser is a global
// one. A Hessian whose factor would be too large is checked on its diagonal
// and 2 x 2 minors only, with a warning. Logs the reason when it fails.
bool okHessianConvex(const HgOptions& options, const HgHessian& hessian, ObjSense sense);
// How far rounding the values at their last written decimal place can move
// the eigenvalues of a Hessian: with D the most decimal places any value
// shows, each entry lies within h = 10^-D / 2 of its exact value, and the
// symmetric error E has |E|_2 <= |E|_1 <= h times the most entries in a
// column. 0 when no value shows more than 5 places (such values are taken
// as exact, as an author types them) or more digits than a written decimal
// holds (computed values). The columns hold the lower triangle, or with
// `square` the whole matrix.
double hessianDataRounding(int dim, const std::vector<int>& start, const std::vector<int>& index,
                           const std::vector<double>& value, bool square);
// Keeps the lower triangle of every column; true when a triangular Hessian
// lost entries of the opposite triangle.
bool extractTriangularHessian(const HgOptions& options, HgHessian& hessian);
// The full symmetric matrix of a Hessian in normal form, column-wise with
// every column sorted by row.
void triangularToSquareHessian(const HgHessian& hessian, std::vector<int>& start, std::vector<int>& index,
                               std::vector<double>& value);
// A listing of a column-wise Hessian to the log at info level.
void reportHessian(const HgLogOptions& log_options, int dim, int num_nz, const int* start, const int* index,
                   const double* value);

}  // namespace linh
