/*
 * Turns a LINH model and its options into the records the active-set solver works on, and turns
 * the solver's events into log lines. A call through the entry object reaches solveQpRun, which
 * builds the instance and settings, subscribes the log writers and only then calls solveqp, since
 * the events fire while that runs. The model is read through const references and copied, so the
 * regularisation that solveqp adds to the Hessian changes the instance alone. Status, basis and
 * solution are written straight into the run, and the iteration counts are copied over at the end.
 */
#include "solvers/linh/qp/QpEntry.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/qp/QpDriver.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

class QpSolverEntry final : public HgQpEntry {
public:
    int solve(HgQpRun& run) const override { return qp::solveQpRun(run); }
};

}  // namespace

const HgQpEntry& qpSolverEntry() {
    // Built on the first call, with initialisation that the language makes thread-safe; later
    // calls return the same object.
    static const QpSolverEntry entry;
    return entry;
}

namespace qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// The option and the solver number their pricing rules differently, so the value cannot be passed
// through: 0 becomes 1, 2 becomes 0, and 1, negative or unknown values all become 2.
int pricingKind(int edge_weight_strategy) {
    switch (edge_weight_strategy) {
        case 0: return 1;
        case 2: return 0;
        default: return 2;
    }
}

}  // namespace

Instance makeInstance(const HgModel& model) {
    const HgLp& lp = model.lp_;
    const int n = lp.num_col_;
    const int m = lp.num_row_;
    // The solver minimises, so a maximisation is passed on with its costs and Hessian negated: a
    // cost of 3 becomes -3.
    const double sign = lp.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    Instance instance;
    instance.sense = static_cast<int>(lp.sense_);
    instance.var_count = n;
    instance.con_count = m;
    instance.objective_offset = lp.offset_;
    instance.costs = QpVector(n);
    for (int j = 0; j < n; j++) {
        const double cost = lp.col_cost_[sz(j)] * sign;
        // The index lists nonzeros only: costs (0, 5, 0, 2) give num_nz 2 and indices 1 and 3. A
        // zero negated to -0.0 also compares equal here and is skipped.
        if (cost == 0.0) continue;
        instance.costs[j] = cost;
        instance.costs.index[sz(instance.costs.num_nz++)] = j;
    }
    MatrixBase& q = instance.hessian.mat;
    q.num_row = n;
    q.num_col = n;
    if (model.hessian_.dim_ == n) {
        triangularToSquareHessian(model.hessian_, q.start, q.index, q.value);
    } else {
        // The model is const, so a Hessian of another dimension is completed to n in a copy.
        HgHessian complete = model.hessian_;
        completeHessian(n, complete);
        triangularToSquareHessian(complete, q.start, q.index, q.value);
    }
    // Column loops read n + 1 starts; a start array of any other length is replaced by zeros,
    // which makes each column empty.
    if (q.start.size() != sz(n) + 1) q.start.assign(sz(n) + 1, 0);
    for (double& value : q.value) value *= sign;
    instance.var_lower = lp.col_lower_;
    instance.var_upper = lp.col_upper_;
    instance.con_lower = lp.row_lower_;
    instance.con_upper = lp.row_upper_;
    MatrixBase& a = instance.constraint_matrix.mat;
    a.num_row = m;
    a.num_col = n;
    a.start = lp.a_matrix_.start_;
    // The matrix is read by columns. Missing starts are filled with the last one, so the added
    // columns are empty: {0, 2} with n = 3 becomes {0, 2, 2, 2}, and an empty array becomes all
    // zeros.
    a.start.resize(sz(n) + 1, a.start.empty() ? 0 : a.start.back());
    const size_t num_nz = sz(a.start[sz(n)]);
    // Only the entries the starts account for are copied; the model's arrays may be longer but
    // must hold at least num_nz.
    a.index.assign(lp.a_matrix_.index_.begin(), lp.a_matrix_.index_.begin() + static_cast<std::ptrdiff_t>(num_nz));
    a.value.assign(lp.a_matrix_.value_.begin(), lp.a_matrix_.value_.begin() + static_cast<std::ptrdiff_t>(num_nz));
    return instance;
}

Settings makeSettings(const HgOptions& options) {
    Settings settings;
    settings.multiplier_tolerance = options.dual_feasibility_tolerance;
    settings.primal_tolerance = options.primal_feasibility_tolerance;
    settings.regularization_value = options.qp_regularization_value;
    settings.phase1_output = options.verbose_presolve_log;
    settings.iteration_limit = options.qp_iteration_limit;
    settings.nullspace_limit = options.qp_nullspace_limit;
    settings.time_limit = options.time_limit;
    settings.pricing_kind = pricingKind(options.simplex_primal_edge_weight_strategy);
    // Short runs report more often: a limit of 10 gives 1, 100 gives 10, and 101 or more gives
    // 100.
    settings.report_frequency = options.qp_iteration_limit < 11 ? 1 : options.qp_iteration_limit < 101 ? 10 : 100;
    return settings;
}

int solveQpRun(HgQpRun& run) {
    const HgLogOptions& log_options = run.options.log_options;
    Instance instance = makeInstance(run.model);
    Settings settings = makeSettings(run.options);
    // The handlers hold references to the log options and, further down, to a local flag, so these
    // settings must not be used after this call returns.
    settings.status_event.subscribe([&log_options](QpModelStatus& status) {
        if (status == QpModelStatus::kNotSet || status == QpModelStatus::kUndetermined ||
            status == QpModelStatus::kLargeNullspace || status == QpModelStatus::kError)
            hgLogUser(log_options, HgLogType::kInfo, "QP solver model status: %s\n", qpModelStatusToString(status));
    });
    settings.iteration_event.subscribe([&log_options](Statistics& statistics) {
        // Calling back() on an empty vector is undefined. Only this vector is checked, so the
        // other three must be filled along with it.
        if (statistics.logged_iteration.empty()) return;
        hgLogUser(log_options, HgLogType::kInfo, "%11d  %15.8g           %6d       %d",
                  statistics.logged_iteration.back(), statistics.logged_objective.back(),
                  statistics.logged_nullspace_dim.back(), statistics.logged_primal_infeasibility_count.back());
    });
    // Said once a run, not again in each refinement round.
    bool past_limit_said = false;
    settings.nullspace_limit_event.subscribe([&log_options, &past_limit_said](int& limit) {
        if (past_limit_said) return;
        past_limit_said = true;
        hgLogUser(log_options, HgLogType::kInfo,
                  "QP solver: the null space of the working set has grown past \"linh.qp_nullspace_limit\"=%d; its "
                  "steps are taken by conjugate gradients until it has shrunk to half of that (a larger value keeps "
                  "the dense reduced-Hessian factor, k x k doubles, up to it)\n",
                  limit);
    });
    settings.curvature_event.subscribe([&log_options](int& dimension) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver has stopped: the reduced Hessian on a null space of %d dimensions is not positive "
                  "definite even rebuilt (Q is not positive semidefinite there, or its curvature is lost to "
                  "rounding); a larger \"linh.qp_regularization_value\" may pass it\n",
                  dimension);
    });
    settings.conditioning_event.subscribe([&log_options](double& growth) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver has stopped: its working-set basis is too ill-conditioned to solve with (a step or "
                  "the start point is not finite; the null-space basis has entries of about %g)\n",
                  growth);
    });
    settings.stall_event.subscribe([&log_options](int& iterations) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver has stopped: the objective has not fallen in %d iterations, the working sets cycle\n",
                  iterations);
    });
    settings.stationarity_event.subscribe([&log_options](std::pair<int, double>& worst) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver has not converged: at its last point the gradient of the objective is not met by the "
                  "multipliers of the active rows and bounds (column %d off by %g of its largest term)\n",
                  worst.first, worst.second);
    });
    // ratioTestWithSetAsides fires this once n + m constraints have been set aside and the next
    // pivot is still negligible. The first number is a coordinate of the null space, not a column
    // of the model; the second is the log10 of the pivot's magnitude, so 1e-9 prints as -9.
    settings.degeneracy_event.subscribe([&log_options](std::pair<int, double>& pair) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver has failed due to degeneracy: cannot find non-active constraint to leave basis. max: "
                  "log(d[%d]) = %lf\n",
                  pair.first, pair.second);
    });
    hgLogUser(log_options, HgLogType::kInfo, "  Iteration        Objective     NullspaceDim       PrimInfeas");
    Statistics statistics;
    const int result = solveqp(instance, settings, statistics, run.model_status, run.basis, run.solution, run.timer);
    // The counts are copied whatever the result, so a run that stopped early also reports its
    // iterations.
    run.phase1_iterations = statistics.phase1_iterations;
    run.qp_iterations = statistics.iteration_count;
    return result;
}

}  // namespace qp
}  // namespace linh
