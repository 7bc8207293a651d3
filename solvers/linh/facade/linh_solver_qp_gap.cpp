// The check of a QP's OPTIMUM by its primal-dual gap on the model the facade
// holds: the dual bound at the answer's row multipliers, the answer kept
// where its objective is within the tolerance of the bound, replaced by the
// refined point of the bound where that keeps the rows and bounds and closes
// the gap, and otherwise not claimed optimal.

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/qp_gap.h"
#include "math/row_rule.h"
#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// The gap an OPTIMUM may leave, as a share of max(1, |objective|): the
// distance to the optimum it proves is what the answers are held to.
constexpr double kQpGapTolerance = 1e-6;
// The share of its terms by which the reduced cost of a linear column (no
// curvature in Q) may point to an infinite bound and count as 0: the QP
// solver's multipliers on the linear columns of the corpus's QPs reach
// 3.8e-7 (QFFFFF80) and 9e-7 (QPILOTNO) of their terms at points within
// 1e-9 of the optimum. Curved columns get no such allowance: the bound's
// point is refined on them instead.
constexpr double kLinearColumnDualShare = 1e-6;

// The model's QP in minimising form, its data held for the view.
struct MinimisingQp {
    std::vector<double> cost;
    std::vector<int> q_start;
    std::vector<int> q_index;
    std::vector<double> q_value;
    HgSparseMatrix a;
    double sign = 1.0;
    zb::math::qp_view view;
};

void buildMinimisingQp(const HgModel& model, MinimisingQp& qp) {
    const HgLp& lp = model.lp_;
    const int n = lp.num_col_;
    qp.sign = lp.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    qp.cost = lp.col_cost_;
    for (double& c : qp.cost) c *= qp.sign;
    HgHessian complete = model.hessian_;
    if (complete.dim_ != n) completeHessian(n, complete);
    triangularToSquareHessian(complete, qp.q_start, qp.q_index, qp.q_value);
    if (qp.q_start.size() != sz(n) + 1) qp.q_start.assign(sz(n) + 1, 0);
    for (double& v : qp.q_value) v *= qp.sign;
    qp.a = lp.a_matrix_;
    qp.a.ensureColwise();
    zb::math::qp_view& view = qp.view;
    view.num_col = n;
    view.num_row = lp.num_row_;
    view.offset = lp.offset_ * qp.sign;
    view.cost = qp.cost;
    view.q_start = qp.q_start;
    view.q_index = qp.q_index;
    view.q_value = qp.q_value;
    view.a_start = qp.a.start_;
    view.a_index = qp.a.index_;
    view.a_value = qp.a.value_;
    view.col_lower = lp.col_lower_;
    view.col_upper = lp.col_upper_;
    view.row_lower = lp.row_lower_;
    view.row_upper = lp.row_upper_;
}

// Whether x keeps every bound and row by the row rule at `tolerance`, and
// its row activities.
bool pointHolds(const HgLp& lp, const HgSparseMatrix& a, const std::vector<double>& x, double tolerance,
                std::vector<double>& activity) {
    std::vector<zb::math::row_sum> sums(sz(lp.num_row_));
    bool holds = true;
    for (int j = 0; j < lp.num_col_; j++) {
        const double lower = lp.col_lower_[sz(j)];
        const double upper = lp.col_upper_[sz(j)];
        if (!(x[sz(j)] >= lower - tolerance && x[sz(j)] <= upper + tolerance)) holds = false;
        for (int el = a.start_[sz(j)]; el < a.start_[sz(j) + 1]; el++)
            sums[sz(a.index_[sz(el)])].add(a.value_[sz(el)], x[sz(j)], lower == upper);
    }
    activity.assign(sz(lp.num_row_), 0.0);
    for (int i = 0; i < lp.num_row_; i++) {
        activity[sz(i)] = sums[sz(i)].activity();
        if (zb::math::judge_row(sums[sz(i)], lp.row_lower_[sz(i)], lp.row_upper_[sz(i)], tolerance).broken)
            holds = false;
    }
    return holds;
}

}  // namespace

HgStatus linh_solver::certifyQpOptimum(const HgQpEntry& entry) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    if (!solution_.value_valid || !solution_.dual_valid || solution_.col_value.size() != sz(lp.num_col_) ||
        solution_.row_dual.size() != sz(lp.num_row_)) {
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver claims optimality without the multipliers its gap is checked by\n");
        model_status_ = HgModelStatus::kUnknown;
        return HgStatus::kWarning;
    }
    MinimisingQp qp;
    buildMinimisingQp(model_, qp);
    std::vector<double> y = solution_.row_dual;
    for (double& value : y) value *= qp.sign;
    const zb::math::qp_gap_result gap = zb::math::qp_dual_gap(qp.view, solution_.col_value, y, kLinearColumnDualShare);
    // The log's primal-dual accuracy of a QP is this gap, not the linear one.
    info_.primal_dual_objective_error = gap.gap() / gap.scale();
    if (gap.within(kQpGapTolerance)) return HgStatus::kOk;
    // The bound's own point: where it keeps the rows and bounds and its gap
    // is within the tolerance, it is the answer.
    std::vector<double> activity;
    if (gap.refined_better && pointHolds(lp, qp.a, gap.refined, options_.primal_feasibility_tolerance, activity)) {
        const zb::math::qp_gap_result again = zb::math::qp_dual_gap(qp.view, gap.refined, y, kLinearColumnDualShare);
        if (again.within(kQpGapTolerance)) {
            hgLogUser(log_options, HgLogType::kInfo,
                      "QP solver's point refined: its primal-dual gap of %g comes to %g, the objective from "
                      "%.10g to %.10g\n",
                      gap.gap(), again.gap(), gap.objective * qp.sign, again.objective * qp.sign);
            solution_.col_value = gap.refined;
            solution_.row_value = activity;
            std::vector<double> gradient;
            model_.objectiveGradient(solution_.col_value, gradient);
            solution_.col_dual = gradient;
            for (int j = 0; j < lp.num_col_; j++)
                for (int el = qp.a.start_[sz(j)]; el < qp.a.start_[sz(j) + 1]; el++)
                    solution_.col_dual[sz(j)] -= qp.a.value_[sz(el)] * solution_.row_dual[sz(qp.a.index_[sz(el)])];
            info_.objective_function_value = model_.objectiveValue(solution_.col_value);
            getKktFailures(options_, true, lp, gradient, solution_, info_, true);
            info_.primal_dual_objective_error = again.gap() / again.scale();
            return HgStatus::kOk;
        }
    }
    // Solved again without the regularisation, from this point. Every dual
    // bound holds, so the better of the two runs' bounds judges the better
    // of their points: a point the first run left short is often bounded
    // well by its multipliers, and the second run's point lies closer.
    // Where the run from this point keeps the first run's working set and
    // does not close the gap, a run from the start may: it is the last try.
    const HgSolution first_solution = solution_;
    const HgBasis first_basis = basis_;
    const bool regularized = options_.qp_regularization_value > 0.0;
    for (const bool cold : {false, true}) {
        if (!regularized) break;
        if (cold) {
            basis_.valid = false;
            solution_.value_valid = false;
            solution_.dual_valid = false;
        }
        const double regularization = options_.qp_regularization_value;
        options_.qp_regularization_value = 0.0;
        HgQpRun run{model_, options_, timer_, model_status_, basis_, solution_};
        const int result = entry.solve(run);
        options_.qp_regularization_value = regularization;
        info_.simplex_iteration_count += run.phase1_iterations;
        info_.qp_iteration_count += run.qp_iterations;
        const bool timed_out = model_status_ == HgModelStatus::kTimeLimit;
        if (result != 2 && model_status_ == HgModelStatus::kOptimal && solution_.value_valid && solution_.dual_valid &&
            solution_.col_value.size() == sz(lp.num_col_) && solution_.row_dual.size() == sz(lp.num_row_) &&
            pointHolds(lp, qp.a, solution_.col_value, options_.primal_feasibility_tolerance, activity)) {
            std::vector<double> second_y = solution_.row_dual;
            for (double& value : second_y) value *= qp.sign;
            const zb::math::qp_gap_result second =
                zb::math::qp_dual_gap(qp.view, solution_.col_value, second_y, kLinearColumnDualShare);
            const double bound = std::max(gap.bound - gap.round_off, second.bound - second.round_off);
            const bool take_second = second.objective <= gap.objective;
            const zb::math::qp_gap_result& chosen = take_second ? second : gap;
            const double left = std::max(0.0, chosen.objective - bound);
            if (left <= kQpGapTolerance * chosen.scale()) {
                if (!take_second) {
                    solution_ = first_solution;
                    basis_ = first_basis;
                }
                hgLogUser(log_options, HgLogType::kInfo,
                          "QP solved again without the regularisation%s: the primal-dual gap of %g at the first "
                          "point comes to %g at the %s (objective %.10g, dual bound %.10g)\n",
                          cold ? " from the start" : "", gap.gap(), left, take_second ? "second" : "first",
                          chosen.objective * qp.sign, bound * qp.sign);
                std::vector<double> gradient;
                model_.objectiveGradient(solution_.col_value, gradient);
                info_.objective_function_value = model_.objectiveValue(solution_.col_value);
                getKktFailures(options_, true, lp, gradient, solution_, info_, true);
                info_.primal_dual_objective_error = left / chosen.scale();
                return HgStatus::kOk;
            }
        }
        solution_ = first_solution;
        basis_ = first_basis;
        // A run stopped by the time limit: the first point, which
        // holds, is the run's answer as the limit left it.
        if (timed_out) {
            hgLogUser(log_options, HgLogType::kWarning,
                      "QP solver's point has a primal-dual gap of %g, above %g of the objective's scale; the time "
                      "limit stopped the solve that would close it\n",
                      gap.gap(), kQpGapTolerance);
            return HgStatus::kWarning;
        }
    }
    if (gap.bound > -kHgInf)
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver claims optimality, but the primal-dual gap at its point is %g (objective %.10g, dual "
                  "bound %.10g), above %g of the objective's scale: the point is not proven optimal\n",
                  gap.gap(), gap.objective * qp.sign, gap.bound * qp.sign, kQpGapTolerance);
    else
        hgLogUser(log_options, HgLogType::kError,
                  "QP solver claims optimality, but its multipliers give no finite dual bound (column %d's "
                  "reduced cost, %g of its terms, points to an infinite bound): the point is not proven optimal\n",
                  gap.unbounded_column, gap.unbounded_share);
    model_status_ = HgModelStatus::kUnknown;
    return HgStatus::kWarning;
}

}  // namespace linh
