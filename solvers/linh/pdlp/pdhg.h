/*
 * Keeps the whole state of one LP solve in member vectors, so most methods depend on what earlier
 * calls left behind. In the plain scheme a step reads the current point with its cached matrix
 * products and writes the next point with its own. Averaging then adds a weighted point to running
 * sums, and prepareNextIteration copies next over current. When the Halpern restart flag is set,
 * averaging reads the current point instead and that copy is skipped. computeStepSizeRatio
 * rebalances the two step sizes between steps without changing their product.
 */
#pragma once

// DuZERO: a first-order LP solver by reflected Halpern iterations of the
// primal-dual hybrid-gradient operator, with restarts on the fixed-point
// error and a PID-controlled primal weight. PDLPSolver is the object of one
// solve: the working LP (equations first, then >= rows; ranged and free rows
// carry a slack column), its scaling, the iterates and the report writer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/pdlp/logger.h"
#include "solvers/linh/pdlp/restart.h"
#include "solvers/linh/pdlp/scaling1.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace zb::events {
// Declaring the name is enough here, because a shared_ptr member may point to an incomplete type.
class timer;
}

namespace linh::duzero {

// Terms of the duality gap, kept apart so that each can be inspected. The gap is the absolute
// value of b_term + lower_term - upper_term - c_term, so upper_term is stored with the sign it has
// before being subtracted.
struct DualityGapParts {
    double gap = 0.0;
    double b_term = 0.0;
    double lower_term = 0.0;
    double upper_term = 0.0;
    double c_term = 0.0;
};

class PDLPSolver {
public:
    PDLPSolver() = default;
    // A copy would share the raw LP and timer pointers below with the original object.
    PDLPSolver(const PDLPSolver&) = delete;
    PDLPSolver& operator=(const PDLPSolver&) = delete;

    // Entry and set-up.
    void setup(const HgOptions& options, HgTimer& timer);
    void logSummary();

    // Problem preparation.
    void preprocessLp();
    void printConstraintInfo();
    void scaleProblem();
    void unscaleSolution(std::vector<double>& x, std::vector<double>& y);
    int postprocess(HgSolution& solution);

    // Convergence check.
    bool runConvergenceCheck(std::size_t iteration, std::vector<double>& x_out, std::vector<double>& y_out,
                             TerminationStatus& status);
    void computeAverageIterate(std::vector<double>& Ax_out, std::vector<double>& ATy_out);
    bool checkConvergence(int, const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& Ax, const std::vector<double>& ATy, double tolerance,
                          SolverResults& results, const char*, std::vector<double>& slack_pos,
                          std::vector<double>& slack_neg);
    double computePrimalFeasibility(const std::vector<double>& Ax);
    double computeDualFeasibility(const std::vector<double>& ATy, std::vector<double>& slack_pos,
                                  std::vector<double>& slack_neg);
    void computeDualSlacks(const std::vector<double>& dual_residual, std::vector<double>& slack_pos,
                           std::vector<double>& slack_neg);

    // Halpern iteration.
    void solve(std::vector<double>& x, std::vector<double>& y);
    void initializeStepSizes();
    double powerMethod();
    void initialize();
    void performHalpernPdhgStep(bool major, int k);
    double computeFixedPointError();
    bool checkRestartCriteria(double error, double initial, double last, int inner, int iterations);
    void updatePrimalWeightAtRestart(const SolverResults& results);
    void solveReturn(TerminationStatus status);

    // Plain PDHG operations.
    std::vector<double> updateX(const std::vector<double>& x, const std::vector<double>& ATy, double step);
    std::vector<double> updateY(const std::vector<double>& y, const std::vector<double>& Ax,
                                const std::vector<double>& Ax_new, double step);
    // One plain step: needs x_current_, y_current_ and both caches to agree, and fills the four
    // next vectors. Call accumulateAverages and prepareNextIteration after it.
    void performPdhgStep();
    void updateIteratesFixed();
    void updateIteratesAdaptive();
    bool updateIteratesMalitskyPock(bool);
    void accumulateAverages(std::size_t);
    void updateAverageIterates(const std::vector<double>& x, const std::vector<double>& y, int);
    void prepareNextIteration();
    // Reads the distance from x_prev_, y_prev_ to the current point, so those must hold the
    // earlier reference point when it is called.
    void computeStepSizeRatio(PrimalDualParams& params);
    std::vector<double> computeLambda(const std::vector<double>& x, const std::vector<double>& ATy);
    DualityGapParts computeDualityGap(const std::vector<double>& x, const std::vector<double>& y,
                                      const std::vector<double>& lambda);
    double computeDualObjective(const std::vector<double>& y, const std::vector<double>& slack_pos,
                                const std::vector<double>& slack_neg);
    double computeMovement(const std::vector<double>& dx, const std::vector<double>& dy);
    double computeNonlinearity(const std::vector<double>& dx, const std::vector<double>& dATy);
    bool checkNumericalStability(const std::vector<double>& dx, const std::vector<double>& dy);

    HgLp lp_;
    // Raw pointer, not owned: the LP it points to must outlive its use here.
    const HgLp* input_lp_ = nullptr;
    PrimalDualParams params_;
    // In the adaptive rule, primal_step_ is eta / omega and dual_step_ is eta * omega, so their
    // product is eta squared and their ratio dual / primal is beta_.
    double primal_step_ = 0.0;
    double dual_step_ = 0.0;
    // Square of the weight omega that the plain scheme uses. It must stay positive, since its root
    // is a divisor and its logarithm is taken.
    double beta_ = 1.0;
    double power_method_lambda_ = 0.0;
    // Counts trial steps, rejected ones included, so the adaptive corrections fade with the work
    // done and not with accepted iterations.
    std::int32_t adaptive_step_count_ = 0;
    Logger logger_;
    HgLogOptions stability_log_options_;
    SolverResults results_;
    Scaling scaling_;
    RestartScheme restart_scheme_;
    std::int32_t input_num_col_ = 0;
    std::int32_t num_eq_rows_ = 0;
    std::int32_t obj_sense_ = 1;
    double unscaled_rhs_norm_ = 0.0;
    double unscaled_c_norm_ = 0.0;
    std::vector<bool> is_equality_row_;
    std::vector<std::int32_t> constraint_new_idx_;
    std::vector<ConstraintType> constraint_types_;
    std::vector<double> x_current_, y_current_;
    std::vector<double> x_next_, y_next_;
    std::vector<double> x_avg_, y_avg_;
    // Weighted sums, not averages: they mean something only together with sum_weights_, which must
    // be reset whenever they are.
    std::vector<double> x_sum_, y_sum_;
    std::vector<double> x_prev_, y_prev_;
    std::vector<double> x_reflected_, y_reflected_;
    std::vector<double> x_anchor_, y_anchor_;
    // Products A x and A^T y of the current point. Changing x_current_ or y_current_ without
    // refreshing these makes the next plain step use a wrong gradient.
    std::vector<double> Ax_cache_, ATy_cache_;
    std::vector<double> Ax_next_, ATy_next_;
    std::vector<double> Ax_avg_, ATy_avg_;
    std::vector<double> dSlackPos_, dSlackNeg_;
    std::vector<double> dSlackPosAvg_, dSlackNegAvg_;
    std::vector<double> halpern_dual_slack_;
    bool halpern_slack_valid_ = false;
    double initial_fixed_point_error_ = 0.0;
    double fixed_point_error_ = 0.0;
    std::int32_t iteration_ = 0;
    std::int32_t inner_iteration_ = 0;
    double sum_weights_ = 0.0;
    // Step size proposed for the next adaptive step, not the one just accepted.
    double current_eta_ = 0.0;
    double primal_weight_ = 1.0;
    double best_primal_weight_ = 1.0;
    double pid_integral_ = 0.0;
    double pid_previous_error_ = 0.0;
    double best_log_ratio_ = 0.0;
    HgTimer* run_timer_ = nullptr;
    // The process's stop signal (the dispatcher's "global_timer"), when there
    // is one; it ends the solve like the time limit.
    std::shared_ptr<zb::events::timer> global_timer_;

private:
    bool timeIsUp() const;
    void handBackCurrent(std::vector<double>& x, std::vector<double>& y) const;
};

}  // namespace linh::duzero
