#pragma once

// QCrash's working pieces: the starting point, the residual of the rows
// against their upper bounds, and the coordinate steps of the penalty and
// Lagrangian subproblems.

#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// Every column starts at the point of its bounds nearest to 0; lambda gets
// one 0 per row. False (after an error message) for a column whose bounds
// give no such point (a NaN bound).
bool initialize(const HgLp& lp, HgSolution& point, std::vector<double>& lambda);
void convertToMinimization(HgLp& lp);
bool isEqualityProblem(const HgLp& lp);
double vectorProduct(const std::vector<double>& a, const std::vector<double>& b);
void muptiplyByTranspose(const HgLp& lp, const std::vector<double>& v, std::vector<double>& result);
void printMinorIterationDetails(double iteration, double col, double old_value, double update, double ctx,
                                const std::vector<double>& r, double quadratic_objective,
                                const HgLogOptions& log_options);
void minimizeComponentQP(int col, double mu, const HgLp& lp, double& objective, std::vector<double>& residual,
                         HgSolution& point);
void minimizeComponentIca(int col, double mu, const std::vector<double>& lambda, const HgLp& lp, double& objective,
                          std::vector<double>& residual, HgSolution& point);
// piecewise false: |upper - activity|; true: the distance of the activity
// outside [lower, upper].
void updateResidual(bool piecewise, const HgLp& lp, const HgSolution& point, std::vector<double>& residual);
void updateResidualFast(const HgLp& lp, const HgSolution& point, std::vector<double>& residual);
void updateResidualIca(const HgLp& lp, const HgSolution& point, std::vector<double>& residual);

}  // namespace linh
