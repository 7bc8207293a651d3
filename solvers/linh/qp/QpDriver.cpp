#include "solvers/linh/qp/QpDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "math/ldl_factor.h"
#include "math/row_rule.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/qp/QpBasis.h"
#include "solvers/linh/qp/Quass.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

constexpr double kInf = std::numeric_limits<double>::infinity();

// A pivot of the regularised Hessian this close to what the regularisation
// alone gives means Q is singular (or indefinite) in that direction: the
// bounded start cannot tell a minimiser from an unbounded ray there.
zb::math::ldl_pivot_rule safePivots(double regularization) {
    return zb::math::ldl_pivot_rule::positive(1e-12, 10.0 * regularization);
}

// The factor the regularisation is taken with: the largest diagonal entry of
// Q where that is below 1, else 1. A regularisation of fixed size would
// outweigh the small curvatures of a Hessian whose entries are all small
// (near 1e-3, say) and move the minimiser the solve returns; scaled down it
// perturbs such a Hessian as little as one of unit scale, and a larger
// Hessian keeps it as it is.
double regularisationScale(const MatrixBase& q) {
    double largest = 0.0;
    for (int col = 0; col < q.num_col; col++)
        for (int el = q.start[sz(col)]; el < q.start[sz(col) + 1]; el++)
            if (q.index[sz(el)] == col) largest = std::max(largest, std::fabs(q.value[sz(el)]));
    return largest > 0.0 && largest < 1.0 ? largest : 1.0;
}

// The least regularisation that still curves Q where it is flat: twice what
// rounding Q's values at their last written decimal place can take off an
// eigenvalue (the convexity test lets that much negative curvature through),
// and a share of the Hessian's own arithmetic rounding, eps times its largest
// column sum. Below the latter the regularisation is lost in Q's rounding: Q
// + rho I of a large rank-deficient Q (least squares with entries of 1e9) is
// then indefinite to rounding and its Newton steps go uphill.
constexpr double kArithmeticRoundings = 4.0;

double regularisationFloor(const MatrixBase& q) {
    double widest = 0.0;
    for (int col = 0; col < q.num_col; col++) {
        double sum = 0.0;
        for (int el = q.start[sz(col)]; el < q.start[sz(col) + 1]; el++) sum += std::fabs(q.value[sz(el)]);
        widest = std::max(widest, sum);
    }
    const double arithmetic = kArithmeticRoundings * std::numeric_limits<double>::epsilon() * widest;
    return std::max(arithmetic, 2.0 * hessianDataRounding(q.num_col, q.start, q.index, q.value, true));
}

// The start from the unconstrained minimiser projected onto the bounds.
QpModelStatus boundedStart(const Instance& instance, const Settings& settings, QpHotstartInformation& start) {
    const int n = instance.var_count;
    const int m = instance.con_count;
    std::vector<double> res;
    if (!unconstrainedMinimiser(instance, settings.regularization_value, res)) return QpModelStatus::kNotSet;
    const double t = 0.5 / settings.regularization_value;
    QpVector x0(n);
    std::vector<int> active;
    std::vector<int> inactive;
    std::vector<BasisStatus> status;
    for (int i = 0; i < n; i++) {
        const double l = instance.var_lower[sz(i)];
        const double u = instance.var_upper[sz(i)];
        const double c = instance.costs[i];
        // A minimiser this far out on a side without bound: the descent
        // goes on for ever, on either side.
        if ((res[sz(i)] > t && u == kInf && c < 0) || (res[sz(i)] < -t && l == -kInf && c > 0))
            return QpModelStatus::kUnbounded;
        if (l >= res[sz(i)]) {
            res[sz(i)] = l;
            active.push_back(m + i);
            status.push_back(BasisStatus::kActiveAtLower);
        } else if (res[sz(i)] >= u) {
            res[sz(i)] = u;
            active.push_back(m + i);
            status.push_back(BasisStatus::kActiveAtUpper);
        } else {
            inactive.push_back(m + i);
        }
        if (std::fabs(res[sz(i)]) > 1e-4) {
            x0[i] = res[sz(i)];
            x0.index[sz(x0.num_nz++)] = i;
        }
    }
    const QpModelStatus result = active.empty() ? QpModelStatus::kOptimal : QpModelStatus::kUndetermined;
    start.status = std::move(status);
    start.active = std::move(active);
    start.inactive = std::move(inactive);
    start.primal = std::move(x0);
    start.row_activity = QpVector(0);
    return result;
}

// The feasibility LP of the constrained start, solved by an inner LINH
// solver; its status (NotSet when optimal) and, then, its basis and solution.
QpModelStatus feasibilityLp(const Instance& instance, const Settings& settings, Statistics& statistics, HgTimer& timer,
                            HgBasis& basis, HgSolution& solution) {
    const int n = instance.var_count;
    const int m = instance.con_count;
    linh_solver solver;
    solver.solver_name = "inner_QP_solver";
    solver.setOptionValue("output_flag", settings.phase1_output);
    solver.setOptionValue("presolve", std::string("true"));
    solver.setOptionValue("time_limit", std::max(0.001, settings.time_limit - timer.read(HgTimer::kRunClock)));
    HgLp lp;
    lp.num_col_ = n;
    lp.num_row_ = m;
    lp.col_cost_.assign(sz(n), 0.0);
    lp.col_lower_ = instance.var_lower;
    lp.col_upper_ = instance.var_upper;
    lp.row_lower_ = instance.con_lower;
    lp.row_upper_ = instance.con_upper;
    const MatrixBase& a = instance.constraint_matrix.mat;
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = n;
    lp.a_matrix_.num_row_ = m;
    lp.a_matrix_.start_ = a.start.empty() ? std::vector<int>(sz(n) + 1, 0) : a.start;
    lp.a_matrix_.index_ = a.index;
    lp.a_matrix_.value_ = a.value;
    const auto free = [&](int j) { return lp.col_lower_[sz(j)] <= -kInf && lp.col_upper_[sz(j)] >= kInf; };
    if (n > 0 && settings.phase1_bound_free_vars) {
        for (int j = 0; j < n; j++) {
            if (!free(j)) continue;
            lp.col_lower_[sz(j)] = -1e5;
            lp.col_upper_[sz(j)] = 1e5;
        }
    }
    std::vector<bool> free_column(sz(n));
    for (int j = 0; j < n; j++) free_column[sz(j)] = free(j);
    solver.passModel(std::move(lp));
    if (settings.phase1_free_vars_basic) {
        HgBasis start;
        start.valid = false;
        start.alien = true;
        start.row_status.assign(sz(m), HgBasisStatus::kNonbasic);
        start.col_status.assign(sz(n), HgBasisStatus::kNonbasic);
        for (int j = 0; j < n; j++)
            if (free_column[sz(j)]) start.col_status[sz(j)] = HgBasisStatus::kBasic;
        solver.setBasis(start, "");
        solver.setOptionValue("simplex_strategy", 4);
    }
    if (solver.run() == HgStatus::kError) return QpModelStatus::kError;
    statistics.phase1_iterations = solver.getInfo().simplex_iteration_count;
    switch (solver.getModelStatus()) {
        case HgModelStatus::kOptimal:
            basis = solver.getBasis();
            solution = solver.getSolution();
            return QpModelStatus::kNotSet;
        case HgModelStatus::kInfeasible: return QpModelStatus::kInfeasible;
        case HgModelStatus::kTimeLimit: return QpModelStatus::kTimeLimit;
        case HgModelStatus::kInterrupt: return QpModelStatus::kInterrupted;
        default: return QpModelStatus::kError;
    }
}

QpModelStatus constrainedStart(const Instance& instance, const Settings& settings, Statistics& statistics,
                               HgBasis& caller_basis, HgSolution& caller_solution, HgTimer& timer,
                               QpHotstartInformation& start) {
    const int n = instance.var_count;
    const int m = instance.con_count;
    HgBasis basis;
    HgSolution solution;
    // Every value of the start is kept, however small: the iteration
    // assumes a feasible start and never mends one, so a dropped value
    // (one of 1e-4 on a row of small coefficients, say) would leave a row
    // violated up to the end.
    const double threshold = 0.0;
    bool hot = false;
    if (caller_solution.value_valid && caller_basis.valid && caller_solution.col_value.size() == sz(n) &&
        caller_solution.row_value.size() == sz(m) && caller_basis.col_status.size() == sz(n) &&
        caller_basis.row_status.size() == sz(m)) {
        const QpPrimalFeasibility feasibility = assessQpPrimalFeasibility(
            instance, settings.multiplier_tolerance, caller_solution.col_value, caller_solution.row_value);
        hot = feasibility.num_var_infeasibilities == 0 && feasibility.num_con_infeasibilities == 0;
    }
    QpModelStatus status = QpModelStatus::kNotSet;
    if (hot) {
        basis = caller_basis;
        solution = caller_solution;
    } else {
        status = feasibilityLp(instance, settings, statistics, timer, basis, solution);
    }
    if (status != QpModelStatus::kNotSet) return status;
    QpVector x0(n);
    for (int j = 0; j < n && sz(j) < solution.col_value.size(); j++) {
        if (std::fabs(solution.col_value[sz(j)]) <= threshold) continue;
        x0[j] = solution.col_value[sz(j)];
        x0.index[sz(x0.num_nz++)] = j;
    }
    QpVector ra(m);
    for (int i = 0; i < m && sz(i) < solution.row_value.size(); i++) {
        if (std::fabs(solution.row_value[sz(i)]) <= threshold) continue;
        ra[i] = solution.row_value[sz(i)];
        ra.index[sz(ra.num_nz++)] = i;
    }
    std::vector<int> active;
    std::vector<int> inactive;
    std::vector<BasisStatus> status_list;
    const auto place = [&](int c, HgBasisStatus hg_status, bool free) {
        if (hg_status == HgBasisStatus::kBasic) return;
        if ((hg_status == HgBasisStatus::kLower || hg_status == HgBasisStatus::kUpper) && !free) {
            active.push_back(c);
            status_list.push_back(hg_status == HgBasisStatus::kLower ? BasisStatus::kActiveAtLower
                                                                     : BasisStatus::kActiveAtUpper);
        } else {
            inactive.push_back(c);
        }
    };
    for (int i = 0; i < m && sz(i) < basis.row_status.size(); i++) place(i, basis.row_status[sz(i)], false);
    for (int j = 0; j < n && sz(j) < basis.col_status.size(); j++) {
        const bool free = instance.var_lower[sz(j)] <= -kInf && instance.var_upper[sz(j)] >= kInf;
        place(m + j, basis.col_status[sz(j)], free);
    }
    if (active.size() + inactive.size() != sz(n)) return QpModelStatus::kError;
    start.status = std::move(status_list);
    start.active = std::move(active);
    start.inactive = std::move(inactive);
    start.primal = std::move(x0);
    start.row_activity = std::move(ra);
    return QpModelStatus::kNotSet;
}

void solveqp_actual(Instance& instance, Settings& settings, QpHotstartInformation& start, Statistics& statistics,
                    QpModelStatus& status, QpSolution& qp_solution, HgTimer& timer) {
    Runtime runtime(instance, statistics);
    runtime.settings = settings;
    Quass quass(runtime);
    Basis basis(runtime, start.active, start.status, start.inactive);
    quass.solve(start.primal, start.row_activity, basis, timer);
    status = runtime.status;
    qp_solution.status_var = runtime.status_var;
    qp_solution.status_con = runtime.status_con;
    qp_solution.primal = runtime.primal;
    qp_solution.row_activity = runtime.row_activity;
    qp_solution.dual_var = runtime.dual_var;
    qp_solution.dual_con = runtime.dual_con;
}

// The working set and point a solve ended at, as the start of another.
QpHotstartInformation workingSetStart(const QpSolution& qp_solution, int n, int m) {
    QpHotstartInformation start(n, m);
    for (int c = 0; c < m + n; c++) {
        const BasisStatus status = c < m ? qp_solution.status_con[sz(c)] : qp_solution.status_var[sz(c - m)];
        if (status == BasisStatus::kActiveAtLower || status == BasisStatus::kActiveAtUpper) {
            start.active.push_back(c);
            start.status.push_back(status);
        } else if (status == BasisStatus::kInactiveInBasis) {
            start.inactive.push_back(c);
        }
    }
    // A start at the unconstrained minimiser has no working set: every
    // bound then spans the null space.
    if (start.active.empty() && start.inactive.empty())
        for (int j = 0; j < n; j++) start.inactive.push_back(m + j);
    start.primal.assign(qp_solution.primal);
    return start;
}

// The gradient of each column on the model as read (Q without the
// regularisation, the given costs) against the multipliers of its active
// rows and bound: (Q x + c - A'y - z)_j, with the sum of the magnitudes of
// its terms, to which its rounding is relative. Every step of the solve runs
// on the regularised Q and, in the take-back rounds, on shifted costs, so
// their own tests see the model only through them.
struct ColumnResiduals {
    std::vector<double> residual;
    std::vector<double> size;
};

ColumnResiduals gradientResiduals(const Instance& instance, const QpVector& costs, double regularization,
                                  const QpSolution& solution) {
    const int n = instance.var_count;
    const MatrixBase& q = instance.hessian.mat;
    const MatrixBase& a = instance.constraint_matrix.mat;
    const QpVector& x = solution.primal;
    ColumnResiduals columns{std::vector<double>(sz(n), 0.0), std::vector<double>(sz(n), 0.0)};
    for (int j = 0; j < n; j++) {
        double residual = costs[j] - solution.dual_var[j];
        double size = std::fabs(costs[j]) + std::fabs(solution.dual_var[j]);
        for (int el = q.start[sz(j)]; el < q.start[sz(j) + 1]; el++) {
            const int k = q.index[sz(el)];
            const double value = k == j ? q.value[sz(el)] - regularization : q.value[sz(el)];
            residual += value * x[k];
            size += std::fabs(value * x[k]);
        }
        for (int el = a.start[sz(j)]; el < a.start[sz(j) + 1]; el++) {
            const double term = a.value[sz(el)] * solution.dual_con[a.index[sz(el)]];
            residual -= term;
            size += std::fabs(term);
        }
        columns.residual[sz(j)] = residual;
        columns.size[sz(j)] = size;
    }
    return columns;
}

// The column whose share of `miss` (by column) against its terms' size is
// largest, and that share. A column's size counts as at least `floor`.
std::pair<int, double> worstShare(const std::vector<double>& miss, const std::vector<double>& size, double floor) {
    std::pair<int, double> worst(-1, 0.0);
    for (size_t j = 0; j < miss.size(); j++) {
        const double share = std::fabs(miss[j]) / std::max(floor, size[j]);
        if (!(share <= worst.second) || !std::isfinite(share)) worst = {static_cast<int>(j), share};
    }
    return worst;
}

// The instance's matrix and sides, for the judge every answer is judged by
// (zb::math::point_holds: the bounds and the row rule).
zb::math::column_model columnModel(const Instance& instance) {
    const MatrixBase& a = instance.constraint_matrix.mat;
    return {a.start, a.index, a.value, instance.var_lower, instance.var_upper, instance.con_lower, instance.con_upper};
}

std::span<const double> primalOf(const Instance& instance, const QpSolution& solution) {
    return {solution.primal.value.data(), sz(instance.var_count)};
}

// Where Q is flat along directions the regularisation curves, each round
// moves the point only by a share of its distance to the model's minimiser
// along them, and rounds that have stopped moving can still be far from it
// (on a control problem of free states the regularisation's pull on states
// of 1e3 outweighs the model's objective). The rounds then end with a solve
// of the model itself, without the regularisation, from the working set
// they reached; its answer is taken where it is optimal, no worse and holds
// its rows and bounds.
QpModelStatus solveUnregularised(Instance& instance, const Settings& settings, Statistics& statistics,
                                 QpSolution& qp_solution, HgTimer& timer) {
    const int n = instance.var_count;
    const int m = instance.con_count;
    QpHotstartInformation start = workingSetStart(qp_solution, n, m);
    if (start.active.size() + start.inactive.size() != sz(n)) return QpModelStatus::kOptimal;
    MatrixBase& q = instance.hessian.mat;
    Settings plain = settings;
    plain.regularization_value = 0.0;
    plain.regularize_in_solver = false;
    plain.short_steps = true;
    q.addToStoredDiagonal(-settings.regularization_value);
    QpModelStatus status = QpModelStatus::kUndetermined;
    QpSolution unregularised(instance);
    solveqp_actual(instance, plain, start, statistics, status, unregularised, timer);
    const bool better =
        status == QpModelStatus::kOptimal &&
        instance.objval(unregularised.primal) <= instance.objval(qp_solution.primal) &&
        zb::math::point_holds(columnModel(instance), primalOf(instance, unregularised), settings.primal_tolerance);
    q.addToStoredDiagonal(settings.regularization_value);
    if (better) qp_solution = std::move(unregularised);
    return status == QpModelStatus::kTimeLimit ? status : QpModelStatus::kOptimal;
}

// The regularisation moves the minimiser: the regularised solve returns
// the minimiser of f(x) + rho/2 |x|^2 (over the columns with a stored
// diagonal), not of the model's f. Refinement rounds take it back: each
// minimises f(x) + rho/2 |x - x_k|^2, the same regularised Hessian with the
// costs shifted by -rho x_k, from the working set and point x_k the last
// round ended at. A round's minimiser is nearer f's minimisers than x_k (the
// proximal step), and at a fixed point x = x_k the shift cancels the
// regularisation: x minimises f itself. A round that ends other than
// optimal keeps the last optimum, and where the time limit ended it the
// solve ends as timed out with that point (it is the regularised problem's
// optimum, not the model's).
constexpr int kRefinementRounds = 50;
// A round that moves the point by no more than this share of its largest
// value has met the solve's own accuracy.
constexpr double kRefinementSettled = 1e-9;
// The regularisation is taken back once its pull on the point, rho (x_j -
// x_k,j) in each column's gradient, is no more than this share of the
// column's terms: the point then meets the model's optimality conditions as
// closely as the solve meets the regularised ones. A column's terms count
// as at least kSizeFloor of the largest column's.
constexpr double kPullShare = 1e-9;
constexpr double kSizeFloor = 1e-9;

// A point of the take-back as the model judges it: its largest gradient
// residual as a share of the largest column's terms, the regularisation's
// largest pull on it as a share of its own column's terms, and whether its
// rows and bounds hold. The residual is judged against one scale for every
// column: a column the regularisation alone curves has its residual of the
// size of its terms, however much the rounds shrink both.
struct TakeBackPoint {
    double residual = 0.0;
    double pull = 0.0;
    bool holds = true;

    // A round's point replaces the last where it meets the model's
    // optimality conditions more closely and holds where the last held. The
    // steps of a round work to the solve's own accuracy: conjugate gradients
    // on a null space of thousands, from a fresh factor of a basis of 1e4
    // rows, leave the gradient off by a share of 1e-8 and rows off by up to
    // 1e-6. Where that, not the regularisation's pull, is what the point
    // misses by, a round only measures the solve's rounding again, moves the
    // point by it and may leave it off its rows.
    bool better(const TakeBackPoint& last) const { return residual < last.residual && (holds || !last.holds); }
};

TakeBackPoint judgeTakeBackPoint(const Instance& instance, const Settings& settings, const QpVector& costs,
                                 const std::vector<bool>& regularised, double rho, const QpSolution& solution) {
    const int n = instance.var_count;
    const ColumnResiduals columns = gradientResiduals(instance, costs, settings.regularization_value, solution);
    TakeBackPoint point;
    point.holds = zb::math::point_holds(columnModel(instance), primalOf(instance, solution), settings.primal_tolerance);
    const double largest = *std::max_element(columns.size.begin(), columns.size.end());
    // No column has a term: the point meets the conditions exactly.
    if (!(largest > 0.0)) return point;
    std::vector<double> pull(sz(n), 0.0);
    const std::vector<double>& centre = instance.regularisation_centre;
    for (int j = 0; j < n; j++)
        if (regularised[sz(j)]) pull[sz(j)] = rho * (solution.primal[j] - (centre.empty() ? 0.0 : centre[sz(j)]));
    point.residual = worstShare(columns.residual, columns.size, largest).second;
    point.pull = worstShare(pull, columns.size, kSizeFloor * largest).second;
    return point;
}

QpModelStatus takeBackRegularisation(Instance& instance, Settings& settings, Statistics& statistics,
                                     QpSolution& qp_solution, HgTimer& timer) {
    const int n = instance.var_count;
    const int m = instance.con_count;
    const double rho = settings.regularization_value * (settings.regularize_in_solver ? 2.0 : 1.0);
    if (!(rho > 0.0) || n == 0) return QpModelStatus::kOptimal;
    const MatrixBase& q = instance.hessian.mat;
    std::vector<bool> regularised(sz(n), false);
    for (int col = 0; col < n; col++)
        for (int el = q.start[sz(col)]; el < q.start[sz(col) + 1]; el++)
            if (q.index[sz(el)] == col) regularised[sz(col)] = true;
    std::vector<double> costs(sz(n), 0.0);
    for (int e = 0; e < instance.costs.num_nz; e++)
        costs[sz(instance.costs.listed(e))] = instance.costs[instance.costs.listed(e)];
    const QpVector original_costs = instance.costs;
    // The rounds' steps are of the regularisation's size (rho |x| over the
    // curvature: 5e-8 on a unit QP), below what the first solve counts as
    // no step at all (a squared length of direction_norm_zero, 1e-11), which
    // left the regularised point as the answer. Every step of the dense
    // factor is taken; two whole Newton steps in a row still end a round.
    Settings refining = settings;
    refining.short_steps = true;
    bool timed_out = false;
    // Whether the rounds ended as the regularisation's pull came within the
    // solve's accuracy, or as a round no longer brought the point nearer the
    // model's optimum: either way no solve without it can do better.
    bool settled = false;
    double round_seconds = 0.0;
    instance.regularisation_centre.clear();
    TakeBackPoint last = judgeTakeBackPoint(instance, settings, original_costs, regularised, rho, qp_solution);
    for (int round = 0; round < kRefinementRounds; round++) {
        if (last.pull <= kPullShare && last.holds) {
            settled = true;
            break;
        }
        // A round, like the last one, that cannot end within the time limit
        // is not begun: its basis factor alone reads no clock.
        const double begun = timer.read(HgTimer::kRunClock);
        if (begun + round_seconds > settings.time_limit) {
            timed_out = true;
            break;
        }
        QpHotstartInformation start = workingSetStart(qp_solution, n, m);
        if (start.active.size() + start.inactive.size() != sz(n)) break;
        const QpVector& x = qp_solution.primal;
        instance.regularisation_centre.assign(sz(n), 0.0);
        double largest = 1.0;
        for (int j = 0; j < n; j++) {
            largest = std::max(largest, std::fabs(x[j]));
            const double shift = regularised[sz(j)] ? x[j] : 0.0;
            instance.regularisation_centre[sz(j)] = shift;
            instance.costs[j] = costs[sz(j)] - rho * shift;
        }
        instance.costs.rebuild_index();
        QpModelStatus status = QpModelStatus::kUndetermined;
        QpSolution refined(instance);
        solveqp_actual(instance, refining, start, statistics, status, refined, timer);
        if (status == QpModelStatus::kTimeLimit) timed_out = true;
        if (status != QpModelStatus::kOptimal) break;
        round_seconds = timer.read(HgTimer::kRunClock) - begun;
        const TakeBackPoint reached = judgeTakeBackPoint(instance, settings, original_costs, regularised, rho, refined);
        if (!reached.better(last)) {
            settled = true;
            break;
        }
        double moved = 0.0;
        for (int j = 0; j < n; j++) moved = std::max(moved, std::fabs(refined.primal[j] - x[j]));
        qp_solution = std::move(refined);
        last = reached;
        if (moved <= kRefinementSettled * largest) break;
    }
    instance.costs = original_costs;
    instance.regularisation_centre.clear();
    if (settled || (last.pull <= kPullShare && last.holds)) return QpModelStatus::kOptimal;
    if (timed_out || timer.read(HgTimer::kRunClock) + round_seconds > settings.time_limit)
        return QpModelStatus::kTimeLimit;
    return solveUnregularised(instance, settings, statistics, qp_solution, timer);
}

// The optimality conditions of the answer on the model as read: the column
// whose gradient residual is largest against the sum of the magnitudes of
// its terms (at least 1), and that share (0 when every column holds).
//
// The share of its terms by which a column's gradient may miss its
// multipliers. The answers of the corpus's QPs miss by up to 1.3e-3 (a
// conjugate-gradient solve on a null space of thousands), most by less than
// 1e-8; a point the iteration left short of its optimum misses by the
// gradient itself (share 1, as at the start x = 0 of a least-squares model
// whose regularisation was lost in its rounding).
constexpr double kStationarityShare = 1e-2;

std::pair<int, double> stationarityResidual(const Instance& instance, double regularization,
                                            const QpSolution& solution) {
    const ColumnResiduals columns = gradientResiduals(instance, instance.costs, regularization, solution);
    return worstShare(columns.residual, columns.size, 1.0);
}

HgBasisStatus toHgBasisStatus(BasisStatus status) {
    switch (status) {
        case BasisStatus::kActiveAtLower: return HgBasisStatus::kLower;
        case BasisStatus::kActiveAtUpper: return HgBasisStatus::kUpper;
        case BasisStatus::kInactiveInBasis: return HgBasisStatus::kNonbasic;
        case BasisStatus::kInactive: break;
    }
    return HgBasisStatus::kBasic;
}

int quass_to_hg(const Instance& instance, Settings& settings, QpModelStatus& status, const QpSolution& qp_solution,
                HgModelStatus& model_status, HgBasis& basis, HgSolution& solution) {
    settings.status_event.fire(status);
    int result = 2;
    switch (status) {
        case QpModelStatus::kOptimal:
            model_status = HgModelStatus::kOptimal;
            result = 0;
            break;
        case QpModelStatus::kUnbounded:
            model_status = HgModelStatus::kUnbounded;
            result = 0;
            break;
        case QpModelStatus::kInfeasible:
            model_status = HgModelStatus::kInfeasible;
            result = 0;
            break;
        case QpModelStatus::kIterationLimit:
            model_status = HgModelStatus::kIterationLimit;
            result = 1;
            break;
        case QpModelStatus::kTimeLimit:
            model_status = HgModelStatus::kTimeLimit;
            result = 1;
            break;
        case QpModelStatus::kInterrupted:
            model_status = HgModelStatus::kInterrupt;
            result = 1;
            break;
        case QpModelStatus::kUndetermined:
        case QpModelStatus::kLargeNullspace:
        case QpModelStatus::kError: model_status = HgModelStatus::kSolveError; break;
        case QpModelStatus::kNotSet: model_status = HgModelStatus::kNotset; break;
    }
    if (result == 2) return result;
    const int n = instance.var_count;
    const int m = instance.con_count;
    const double sense = static_cast<double>(instance.sense);
    solution.col_value.assign(qp_solution.primal.value.begin(), qp_solution.primal.value.begin() + n);
    solution.col_dual.resize(sz(n));
    for (int j = 0; j < n; j++) solution.col_dual[sz(j)] = qp_solution.dual_var[j] * sense;
    solution.row_value.assign(qp_solution.row_activity.value.begin(), qp_solution.row_activity.value.begin() + m);
    solution.row_dual.resize(sz(m));
    for (int i = 0; i < m; i++) solution.row_dual[sz(i)] = qp_solution.dual_con[i] * sense;
    solution.value_valid = true;
    solution.dual_valid = true;
    basis.col_status.resize(sz(n));
    basis.row_status.resize(sz(m));
    for (int j = 0; j < n; j++) basis.col_status[sz(j)] = toHgBasisStatus(qp_solution.status_var[sz(j)]);
    for (int i = 0; i < m; i++) basis.row_status[sz(i)] = toHgBasisStatus(qp_solution.status_con[sz(i)]);
    basis.valid = true;
    basis.alien = false;
    basis.useful = true;
    return result;
}

}  // namespace

bool unconstrainedMinimiser(const Instance& instance, double regularization, std::vector<double>& x) {
    const int n = instance.var_count;
    const MatrixBase& q = instance.hessian.mat;
    std::vector<double> diagonal(sz(n), 0.0);
    for (int k = 0; k < n; k++)
        for (int el = q.start[sz(k)]; el < q.start[sz(k) + 1]; el++)
            if (q.index[sz(el)] == k) diagonal[sz(k)] += q.value[sz(el)];
    // Q = L D L' from the upper part of each column of the square Q.
    zb::math::sparse_ldl ldl;
    ldl.analyse(n, q.start, q.index, q.value);
    if (!ldl.factor(q.start, q.index, q.value, diagonal, safePivots(regularization)).factored()) return false;
    x.assign(sz(n), 0.0);
    const QpVector& c = instance.costs;
    for (int e = 0; e < c.num_nz; e++) x[sz(c.listed(e))] = -c[c.listed(e)];
    ldl.solve(x);
    return true;
}

int solveqp(Instance& instance, Settings& settings, Statistics& statistics, HgModelStatus& model_status, HgBasis& basis,
            HgSolution& solution, HgTimer& timer) {
    QpSolution qp_solution(instance);
    QpModelStatus status = QpModelStatus::kUndetermined;
    MatrixBase& q = instance.hessian.mat;
    settings.regularization_value *= regularisationScale(q);
    if (settings.regularization_value > 0.0)
        settings.regularization_value = std::max(settings.regularization_value, regularisationFloor(q));
    q.addToStoredDiagonal(settings.regularization_value);
    QpHotstartInformation start(instance.var_count, instance.con_count);
    bool bounded = instance.con_count == 0 && instance.var_count <= kBoundedStartMaxVars;
    if (bounded) {
        status = boundedStart(instance, settings, start);
        // A factor pivot that is not safely positive: the constrained start
        // and the active-set iteration decide instead.
        bounded = status != QpModelStatus::kNotSet;
    }
    if (!bounded) status = constrainedStart(instance, settings, statistics, basis, solution, timer, start);
    if (status == QpModelStatus::kOptimal) {
        qp_solution.primal = start.primal;
        status = takeBackRegularisation(instance, settings, statistics, qp_solution, timer);
    } else if ((bounded && status == QpModelStatus::kUndetermined) || (!bounded && status == QpModelStatus::kNotSet)) {
        solveqp_actual(instance, settings, start, statistics, status, qp_solution, timer);
        if (status == QpModelStatus::kOptimal)
            status = takeBackRegularisation(instance, settings, statistics, qp_solution, timer);
    }
    if (status == QpModelStatus::kOptimal) {
        std::pair<int, double> worst = stationarityResidual(instance, settings.regularization_value, qp_solution);
        if (worst.second > kStationarityShare) {
            settings.stationarity_event.fire(worst);
            status = QpModelStatus::kUndetermined;
        }
    }
    return quass_to_hg(instance, settings, status, qp_solution, model_status, basis, solution);
}

}  // namespace linh::qp
