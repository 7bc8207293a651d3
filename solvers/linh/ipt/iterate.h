#pragma once
// The primal-dual point of the interior point method on the solver form of a
// model, with the residuals, objectives, complementarity and termination
// tests derived from it (computed once per change of the point).
//
// Variable j < n is structural column j, n+i the slack of row i. A variable
// with a finite lower bound has the barrier pair (xl, zl), one with a finite
// upper bound the pair (xu, zu); fixed and implied variables have left the
// barrier.

#include "solvers/linh/ipt/info.h"
#include "solvers/linh/ipt/model.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {

class Iterate {
public:
    enum class StateDetail : int {
        kBarrierLower = 0,
        kBarrierUpper = 1,
        kBarrierBoxed = 2,
        kFree = 3,
        kFixed = 4,
        kImpliedLower = 5,
        kImpliedUpper = 6,
        kImpliedEqual = 7,
    };
    static constexpr double kBarrierMin = 1e-30;

    explicit Iterate(const Model& model);

    // Copies the point in and sets every state from the bounds (equal bounds
    // give a boxed variable).
    void Initialize(const Vector& x, const Vector& xl, const Vector& xu, const Vector& y, const Vector& zl,
                    const Vector& zu);

    void feasibility_tol(double tol) { feasibility_tol_ = tol; }
    void optimality_tol(double tol) { optimality_tol_ = tol; }
    void start_crossover_tol(double tol) { start_crossover_tol_ = tol; }
    double feasibility_tol() const { return feasibility_tol_; }
    double optimality_tol() const { return optimality_tol_; }
    double start_crossover_tol() const { return start_crossover_tol_; }

    const Model& model() const { return model_; }
    const Vector& x() const { return x_; }
    const Vector& xl() const { return xl_; }
    const Vector& xu() const { return xu_; }
    const Vector& y() const { return y_; }
    const Vector& zl() const { return zl_; }
    const Vector& zu() const { return zu_; }
    StateDetail state(int j) const { return variable_state_[usz(j)]; }
    bool has_barrier_lb(int j) const {
        const StateDetail s = state(j);
        return s == StateDetail::kBarrierLower || s == StateDetail::kBarrierBoxed;
    }
    bool has_barrier_ub(int j) const {
        const StateDetail s = state(j);
        return s == StateDetail::kBarrierUpper || s == StateDetail::kBarrierBoxed;
    }
    bool is_fixed(int j) const { return state(j) == StateDetail::kFixed; }
    bool is_free(int j) const { return state(j) == StateDetail::kFree; }
    bool is_implied(int j) const {
        const StateDetail s = state(j);
        return s == StateDetail::kImpliedLower || s == StateDetail::kImpliedUpper || s == StateDetail::kImpliedEqual;
    }

    // x += sp*dx (not for fixed variables), y += sd*dy, and the barrier
    // pairs move with a floor of kBarrierMin. A null direction is skipped.
    void Update(double sp, const double* dx, const double* dxl, const double* dxu, double sd, const double* dy,
                const double* dzl, const double* dzu);
    void make_fixed(int j);
    void make_fixed(int j, double value);
    void make_implied_lb(int j);
    void make_implied_ub(int j);
    void make_implied_eq(int j);
    // Gives fixed and implied variables their bound gaps and duals.
    void Postprocess();

    const Vector& rb() const;
    const Vector& rl() const;
    const Vector& ru() const;
    const Vector& rc() const;
    double pobjective() const;
    double dobjective() const;
    double pobjective_after_postproc() const;
    double dobjective_after_postproc() const;
    double presidual() const;
    double dresidual() const;
    double complementarity() const;
    double mu() const;
    double mu_min() const;
    double mu_max() const;
    bool feasible() const;
    bool optimal() const;
    bool term_crit_reached() const;
    // The largest ratio of the primal residual, the dual residual and the
    // objective gap to the bounds feasible() and optimal() hold within: at
    // most 1 where both hold.
    double termination_ratio() const;
    void Evaluate() const;

    // The column weight of variable j: +inf for free and implied variables,
    // 0 for fixed ones, else 1/sqrt(zl/xl + zu/xu).
    double ScalingFactor(int j) const;
    // The residuals crossover would face if every barrier variable were
    // pushed to the side its complementarity pair suggests.
    void ResidualsFromDropping(double* pres, double* dres) const;
    void EvaluatePostsolved(Info* info) const;
    // The point with one side of each complementary pair dropped.
    void DropToComplementarity(Vector& x_out, Vector& y_out, Vector& z_out) const;

private:
    void ComputeResiduals() const;
    void ComputeObjectives() const;
    void ComputeComplementarity() const;

    double bound_norm_factor_;
    double cost_norm_factor_;
    const Model& model_;
    Vector x_, xl_, xu_, y_, zl_, zu_;
    std::vector<StateDetail> variable_state_;
    mutable Vector rb_, rl_, ru_, rc_;
    mutable double pobjective_ = 0.0;
    mutable double dobjective_ = 0.0;
    mutable double presidual_ = 0.0;
    mutable double dresidual_ = 0.0;
    mutable double offset_ = 0.0;
    mutable double complementarity_ = 0.0;
    mutable double mu_ = 0.0;
    mutable double mu_min_ = 0.0;
    mutable double mu_max_ = 0.0;
    mutable bool evaluated_ = false;
    bool postprocessed_ = false;
    double feasibility_tol_ = 1e-6;
    double optimality_tol_ = 1e-8;
    double start_crossover_tol_ = -1.0;
};

}  // namespace linh::ipt
