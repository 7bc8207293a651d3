#pragma once
// Optimality (KKT) measures of a solution: primal and dual infeasibilities, residuals, complementarity and the
// primal-dual objective gap, absolute and relative, written into an information record; the LP optimality check
// that confirms or withdraws a solver's claim; the basis and Glpsol-style error measures; objective values.
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

// One largest error with its position (combined variable index: columns, then rows).
struct HgError {
    double absolute_value = 0;
    int absolute_index = 0;
    double relative_value = 0;
    int relative_index = 0;

    void invalidate();
    void reset();
    void print_error(const std::string& name) const;
};

struct HgPrimalDualErrors {
    int basic_dual_count = 0;
    double basic_dual_max = 0;
    double basic_dual_sum = 0;
    int off_bound_count = 0;
    double off_bound_max = 0;
    double off_bound_sum = 0;
    int glpsol_primal_residual_count = 0;
    int glpsol_dual_residual_count = 0;
    HgError glpsol_primal_residual;
    HgError glpsol_primal_infeasibility;
    HgError glpsol_dual_residual;
    HgError glpsol_dual_infeasibility;
};

// The five tolerances of the KKT measures.
struct HgKktTolerances {
    double primal_feasibility;
    double dual_feasibility;
    double primal_residual;
    double dual_residual;
    double optimality;
};

// A kkt_tolerance other than its default replaces all five; at its default each option stands.
HgKktTolerances kktTolerances(const HgOptions& options);

// The KKT core. The caller sets info.objective_function_value first: the objective gap is measured against it.
void getKktFailures(const HgOptions& options, bool is_qp, const HgLp& lp, const std::vector<double>& gradient,
                    const HgSolution& solution, HgInfo& info, bool get_residuals);
void getLpKktFailures(const HgOptions& options, const HgLp& lp, const HgSolution& solution, const HgBasis& basis,
                      HgInfo& info, HgPrimalDualErrors& errors, bool get_residuals);
void getLpKktFailures(const HgOptions& options, const HgLp& lp, const HgSolution& solution, const HgBasis& basis,
                      HgInfo& info);
void getPrimalDualBasisErrors(const HgOptions& options, const HgLp& lp, const HgSolution& solution,
                              const HgBasis& basis, HgPrimalDualErrors& errors);
void getPrimalDualGlpsolErrors(const HgOptions& options, const HgLp& lp, const std::vector<double>& gradient,
                               const HgSolution& solution, HgPrimalDualErrors& errors);
void lpKktCheck(HgModelStatus& model_status, HgInfo& info, const HgLp& lp, const HgSolution& solution,
                const HgBasis& basis, const HgOptions& options, const std::string& message);
void lpNoBasisKktCheck(HgModelStatus& model_status, HgInfo& info, const HgLp& lp, const HgSolution& solution,
                       const HgOptions& options, const std::string& message);
bool reportKktFailures(const HgLp& lp, const HgOptions& options, const HgInfo& info, const std::string& message);
void getVariableKktFailures(double primal_feasibility_tolerance, double dual_feasibility_tolerance, double lower,
                            double upper, double value, double dual, HgVarType type, double& primal_infeasibility,
                            double& dual_infeasibility, unsigned char& at_status, unsigned char& mid_status,
                            int index = -1);
void getComplementarityViolations(const HgLp& lp, const HgSolution& solution, double optimality_tolerance,
                                  int& num_violations, double& max_violation);

// Objective values.
double computeObjectiveValue(const HgLp& lp, const HgSolution& solution);
// Dual objective: offset, half of (c - g)'x when a gradient g is given, and each variable's active bound times
// its dual. False, with 0, without valid duals.
bool computeDualObjectiveValue(const double* gradient, const HgLp& lp, const HgSolution& solution,
                               double& dual_objective);

}  // namespace linh
