#pragma once
// The primal-dual interior point method: predictor-corrector steps on the
// solver form with its own starting point, a step-length rule aiming at a
// target complementarity, detection of infeasibility and stalling, optional
// centring steps after convergence, and the iteration log. It works on an
// iterate and a KKT solver handed in by its caller.

#include "solvers/linh/ipt/control.h"
#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/iterate.h"
#include "solvers/linh/ipt/kkt_solver.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class IPM {
public:
    explicit IPM(const Control& control);

    void maxiter(int limit) { maxiter_ = limit; }
    int maxiter() const { return maxiter_; }
    double lowest_complementarity() const { return lowest_complementarity_; }

    // Computes the starting point into the iterate; status_ipm becomes 0, or
    // the status of an error.
    void StartingPoint(KKTSolver* kkt, Iterate* iterate, Info* info);
    // Iterates from the iterate's point until a stop; sets status_ipm.
    void Driver(KKTSolver* kkt, Iterate* iterate, Info* info);
    void PrintHeader();

private:
    struct Step {
        Step(int m, int n);
        Vector dx, dxl, dxu, dy, dzl, dzu;
    };

    // Steps to the boundary of xl, xu, zl, zu and their blocking indices.
    struct BoundarySteps {
        double axl = 1.0, axu = 1.0, azl = 1.0, azu = 1.0;
        int bxl = -1, bxu = -1, bzl = -1, bzu = -1;
        double ap() const { return axl < axu ? axl : axu; }
        double ad() const { return azl < azu ? azl : azu; }
    };

    void ComputeStartingPoint();
    BoundarySteps StepsToBoundary(const Step& step) const;
    // Mean barrier product after primal step ap and dual step ad.
    double MeanProductAfterStep(const Step& step, double ap, double ad) const;
    void SolveForTargets(const Vector& tl, const Vector& tu, Step& step);
    void Predictor(Step& step);
    void AddCorrector(Step& step);
    void Centring(Step& step, double mu);
    bool EvaluateCentringStep(const Step& step, double ratio, int bad);
    void AssessCentrality(const Vector& xl, const Vector& xu, const Vector& zl, const Vector& zu, double mu,
                          bool print);
    void SolveNewtonSystem(const double* rb, const double* rc, const double* rl, const double* ru, const double* tl,
                           const double* tu, Step& step);
    void StepSizes(const Step& step, bool centring);
    void MakeStep(const Step& step, bool centring);
    // Counts an iteration without progress towards termination; true once
    // too many have passed in a row.
    bool Stalled();
    void PrintOutput();
    void RunCentring(Step& step);

    const Control& control_;
    KKTSolver* kkt_ = nullptr;
    Iterate* iterate_ = nullptr;
    Info* info_ = nullptr;
    double primal_step_ = 0.0;
    double dual_step_ = 0.0;
    int bad_iterations_ = 0;
    double best_termination_ratio_ = 0.0;
    int iterations_without_progress_ = 0;
    double lowest_complementarity_ = 0.0;
    int maxiter_ = -1;
    double centrality_ratio_ = 0.0;
    int off_centre_count_ = 0;
};

}  // namespace linh::ipt
