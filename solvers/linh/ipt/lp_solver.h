#pragma once
// The interior point solver's interface: load an LP, solve it by the
// interior point method in two phases and cross over to a basic solution.

#include <memory>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/ipm.h"
#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class LpSolver {
public:
    // Minimise c'x + offset s.t. (Ax)_i <,=,> rhs_i, lb <= x <= ub; A in
    // compressed columns. Returns 0 or the load's error flag.
    int LoadModel(int num_var, double offset, const double* c, const double* lb, const double* ub, int num_constr,
                  const int* Ap, const int* Ai, const double* Ax, const double* rhs, const char* constr_type);
    void ClearModel();
    int LoadIPMStartingPoint(const double* x, const double* xl, const double* xu, const double* slack, const double* y,
                             const double* zl, const double* zu);
    void ClearIPMStartingPoint();
    // Returns the solve status (IPT_STATUS_solved and so on).
    int Solve();
    Info GetInfo() const { return info_; }
    int GetInteriorSolution(double* x, double* xl, double* xu, double* slack, double* y, double* zl, double* zu) const;
    int GetBasicSolution(double* x, double* slack, double* y, double* z, int* cbasis, int* vbasis) const;
    Parameters GetParameters() const { return control_.parameters(); }
    void SetParameters(const Parameters& parameters) { control_.parameters(parameters); }
    void SetCallback(HgCallback* callback) { control_.callback(callback); }
    // Starts the run clock at an earlier reading (the caller's run time).
    void SetTimerOffset(double offset) { control_.SetTimerOffset(offset); }
    // Crossover from a given point; y and z may be null. Returns 0 or 105.
    int CrossoverFromStartingPoint(const double* x, const double* slack, const double* y, const double* z);
    int GetIterate(double* x, double* y, double* zl, double* zu, double* xl, double* xu) const;
    int GetBasis(int* cbasis, int* vbasis) const;
    int GetKKTMatrix(int* AIp, int* AIi, double* AIx, double* g) const;
    int SymbolicInvert(int* rowcounts, int* colcounts) const;

private:
    void ClearSolution();
    void InteriorPointSolve();
    void RunIPM();
    void ComputeStartingPoint(IPM& ipm);
    void RunInitialIPM(IPM& ipm);
    void BuildStartingBasis();
    void RunMainIPM(IPM& ipm);
    void BuildCrossoverStartingPoint();
    void RunCrossover();
    void MakeIPMStartingPointValid();
    void PrintSummary();

    Control control_;
    Info info_;
    Model model_;
    std::unique_ptr<Iterate> iterate_;
    std::unique_ptr<Basis> basis_;
    Vector x_crossover_, y_crossover_, z_crossover_;
    std::vector<double> crossover_weights_;
    std::vector<int> basic_statuses_;
    Vector x_start_, xl_start_, xu_start_, y_start_, zl_start_, zu_start_;
};

}  // namespace linh::ipt
