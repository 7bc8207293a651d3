#pragma once
// The records the active-set QP solver exchanges: the problem (Instance),
// its controls (Settings, with the event lists the facade subscribes its log
// writers to), counters and log rows (Statistics), the state of one solve
// (Runtime), the result (QpSolution), the start (QpHotstartInformation) and
// the statuses. Rows of A are constraints 0..m-1; the bounds of variable j
// form constraint m + j.
//
// The problem: minimise c'x + ½ x'Qx + offset subject to con_lower <= Ax <=
// con_upper and var_lower <= x <= var_upper, Q symmetric and stored whole. A
// maximisation comes negated; `sense` only signs the returned duals.
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "solvers/linh/qp/QpMatrix.h"

namespace linh::qp {

enum class QpModelStatus : int32_t {
    kNotSet = 0,
    kUndetermined = 1,
    kOptimal = 2,
    kUnbounded = 3,
    kInfeasible = 4,
    kIterationLimit = 5,
    kTimeLimit = 6,
    kLargeNullspace = 7,
    kInterrupted = 8,
    kError = 9,
};

enum class BasisStatus : int32_t {
    kInactive = 0,
    kActiveAtLower = 1,
    kActiveAtUpper = 2,
    kInactiveInBasis = 3,
};

const char* qpModelStatusToString(QpModelStatus status);
const char* qpBasisStatusToString(BasisStatus status);

template <typename T>
struct Eventhandler {
    std::vector<std::function<void(T)>> subscribers;
    void subscribe(std::function<void(T)> subscriber) { subscribers.push_back(std::move(subscriber)); }
    void fire(T argument) {
        for (const std::function<void(T)>& subscriber : subscribers) {
            std::function<void(T)> call = subscriber;
            call(argument);
        }
    }
};

struct Statistics {
    int phase1_iterations = 0;
    int iteration_count = 0;
    int64_t start_time = 0;
    int64_t end_time = 0;
    std::vector<int> logged_iteration;
    std::vector<int> logged_nullspace_dim;
    std::vector<double> logged_objective;
    std::vector<double> logged_time;
    std::vector<double> logged_primal_infeasibility_sum;
    std::vector<int> logged_primal_infeasibility_count;
    std::vector<double> logged_dual_infeasibility_sum;
    std::vector<double> logged_factor_density;
};

struct Settings {
    int ratiotest_kind = 0;
    double ratiotest_pivot_tolerance = 1e-9;
    double ratiotest_relaxation = 1e-8;
    int pricing_kind = 2;
    // A step whose squared length is below this counts as none.
    double direction_norm_zero = 1e-11;
    // Whether the steps of the dense reduced-Hessian factor are taken
    // however short (the rounds that take the regularisation back); the
    // conjugate-gradient steps keep direction_norm_zero.
    bool short_steps = false;
    double pivot_zero = 1e-12;
    double multiplier_tolerance = 1e-9;
    // The tolerance the answer's rows and bounds are held to (the row rule's,
    // as the facade's check of the point applies it).
    double primal_tolerance = 1e-7;
    double curvature_zero = 1e-7;
    bool regularize_in_solver = false;
    double regularization_value = 1e-7;
    bool phase1_free_vars_basic = false;
    bool phase1_bound_free_vars = false;
    bool phase1_output = false;
    int report_frequency = 1;
    Eventhandler<Statistics&> iteration_event;
    Eventhandler<QpModelStatus&> status_event;
    // Fired with the null-space limit when the null space grows past it and
    // the steps change from the dense factor to conjugate gradients.
    Eventhandler<int&> nullspace_limit_event;
    Eventhandler<std::pair<int, double>&> degeneracy_event;
    // Fired with the number of iterations in which the objective did not
    // fall when the iteration gives up (see stall_limit).
    Eventhandler<int&> stall_event;
    // Fired with the null-space dimension when the reduced Hessian, even
    // rebuilt from the working set, has a pivot that is not positive.
    Eventhandler<int&> curvature_event;
    // Fired with an estimate of the largest entry of the null-space basis
    // when a step or the start point is not finite: the working-set basis
    // is too ill-conditioned to solve with.
    Eventhandler<double&> conditioning_event;
    // Fired with the column and the relative residual when the answer's
    // gradient, on the model as read, is not met by its multipliers.
    Eventhandler<std::pair<int, double>&> stationarity_event;
    int nullspace_limit = 4000;
    // Iterations in a row without a fall of the objective after which the
    // iteration gives up as cycling (status Undetermined); 0 sets
    // 1000 + 10 (n + m).
    int stall_limit = 0;
    int reinvert_frequency = 1000;
    int gradient_recompute_frequency = 100;
    int iteration_limit = 0;
    double time_limit = std::numeric_limits<double>::infinity();
};

struct Instance {
    int sense = 1;
    int var_count = 0;
    int con_count = 0;
    double objective_offset = 0.0;
    QpVector costs;
    Matrix hessian;
    std::vector<double> con_lower;
    std::vector<double> con_upper;
    Matrix constraint_matrix;
    std::vector<double> var_lower;
    std::vector<double> var_upper;
    // The point the regularisation pulls towards (empty: the origin). The
    // driver's refinement rounds shift the costs by -regularisation times
    // this point, so that the regularised objective is the model's plus
    // regularisation/2 times the squared distance to it.
    std::vector<double> regularisation_centre;

    // c'x + ½ x'Qx + offset.
    double objval(const QpVector& x) const;
    // The bounds of constraint c as the working set numbers them: the rows
    // (0 to con_count - 1), then the variables.
    double lowerBound(int c) const {
        return c < con_count ? con_lower[static_cast<size_t>(c)] : var_lower[static_cast<size_t>(c - con_count)];
    }
    double upperBound(int c) const {
        return c < con_count ? con_upper[static_cast<size_t>(c)] : var_upper[static_cast<size_t>(c - con_count)];
    }
};

struct Runtime {
    Instance instance;
    Instance ratiotest_instance;
    Settings settings;
    Statistics& statistics;
    QpVector primal;
    QpVector row_activity;
    QpVector dual_var;
    QpVector dual_con;
    QpModelStatus status = QpModelStatus::kUndetermined;
    std::vector<BasisStatus> status_var;
    std::vector<BasisStatus> status_con;
    // Whether the run's time limit has passed (set by the solve; empty: never).
    std::function<bool()> out_of_time;

    Runtime(const Instance& problem, Statistics& stats)
        : instance(problem),
          statistics(stats),
          primal(problem.var_count),
          row_activity(problem.con_count),
          dual_var(problem.var_count),
          dual_con(problem.con_count),
          status_var(static_cast<size_t>(problem.var_count), BasisStatus::kInactive),
          status_con(static_cast<size_t>(problem.con_count), BasisStatus::kInactive) {}
};

struct QpSolution {
    QpVector primal;
    QpVector row_activity;
    QpVector dual_var;
    QpVector dual_con;
    std::vector<BasisStatus> status_var;
    std::vector<BasisStatus> status_con;

    explicit QpSolution(const Instance& instance)
        : primal(instance.var_count),
          row_activity(instance.con_count),
          dual_var(instance.var_count),
          dual_con(instance.con_count),
          status_var(static_cast<size_t>(instance.var_count), BasisStatus::kInactive),
          status_con(static_cast<size_t>(instance.con_count), BasisStatus::kInactive) {}
};

struct QpHotstartInformation {
    std::vector<int> active;
    std::vector<int> inactive;
    std::vector<BasisStatus> status;
    QpVector primal;
    QpVector row_activity;

    QpHotstartInformation(int num_var, int num_con) : primal(num_var), row_activity(num_con) {}
};

struct QpPrimalFeasibility {
    int num_var_infeasibilities = 0;
    double max_var_infeasibility = 0;
    double sum_var_infeasibilities = 0;
    int num_con_infeasibilities = 0;
    double max_con_infeasibility = 0;
    double sum_con_infeasibilities = 0;
    double max_con_residual = 0;
    double sum_con_residuals = 0;
};

// Bound violations beyond `tolerance` (each counted with its full distance)
// and the residuals |row_value - A x| of the rows, A x summed in double-
// double arithmetic.
QpPrimalFeasibility assessQpPrimalFeasibility(const Instance& instance, double tolerance,
                                              const std::vector<double>& col_value,
                                              const std::vector<double>& row_value);

}  // namespace linh::qp
