#include "solvers/linh/wrapper/open_verdict.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/services/log.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace linhg {

namespace {

using linh::HgModelStatus;
using zb::result_status;

constexpr double c_inf = std::numeric_limits<double>::infinity();
// How close a scaled ray entry must come to a whole number.
constexpr double c_integral_tolerance = 1e-6;
// The largest factor tried on a ray whose largest entry is 1.
constexpr int c_max_ray_scale = 1000;
// Ray entries below this (relative to the largest) count as 0.
constexpr double c_ray_zero = 1e-9;
// Relative slack of the checks of a ray and of a point.
constexpr double c_ray_slack = 1e-9;
constexpr double c_point_slack = 1e-6;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

bool is_integer(linh::HgVarType kind) {
    return kind == linh::HgVarType::kInteger || kind == linh::HgVarType::kImplicitInteger;
}

// The solves here run on the caller's thread with its LINH executor: the
// one it has (a solver must ask for that one's size), else one of a single
// worker, made for them and removed afterwards.
class executor_scope {
public:
    executor_scope() {
        if (linh::HgTaskExecutor::globalExecutorHandle().executor != nullptr) return;
        linh::HgTaskExecutor::createGlobal(1);
        made = true;
    }
    ~executor_scope() {
        if (!made) return;
        linh::HgTaskExecutor::stopWorkerThreads(true);
        linh::HgTaskExecutor::globalExecutorHandle().dispose();
    }
    executor_scope(const executor_scope&) = delete;
    executor_scope& operator=(const executor_scope&) = delete;

private:
    bool made = false;
};

// A solver for one internal solve: silent, on the thread's executor, with
// the given time.
void quiet(linh::linh_solver& solver, double time_limit) {
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("threads", linh::HgTaskExecutor::globalExecutorHandle().executor->workerCount());
    if (time_limit < c_inf) solver.setOptionValue("time_limit", time_limit);
}

struct relaxation {
    HgModelStatus status = HgModelStatus::kNotset;
    std::vector<double> ray;  // an unbounded ray, when the status is Unbounded
};

// The relaxation of `lp` by the primal simplex, without presolve, so that an
// unbounded relaxation leaves its ray in the model's own columns.
relaxation solve_relaxation(linh::HgLp lp) {
    lp.integrality_.clear();
    relaxation out;
    linh::linh_solver solver(solver_entries());
    quiet(solver, c_inf);
    solver.setOptionValue("presolve", "false");
    solver.setOptionValue("solver", "simplex");
    solver.setOptionValue("simplex_strategy", 4);  // primal
    solver.setOptionValue("allow_unbounded_or_infeasible", false);
    const int columns = lp.num_col_;
    if (solver.passModel(std::move(lp)) == linh::HgStatus::kError || solver.run() == linh::HgStatus::kError) return out;
    out.status = solver.getModelStatus();
    if (out.status != HgModelStatus::kUnbounded) return out;
    bool has_ray = false;
    out.ray.assign(at(columns), 0.0);
    if (solver.getPrimalRay(has_ray, out.ray.data()) == linh::HgStatus::kError || !has_ray) out.ray.clear();
    return out;
}

// Any feasible point of `lp` (its objective dropped), within `time_limit`.
// kInfeasible when there is none; the point in `x` when one was found.
HgModelStatus find_point(linh::HgLp lp, double time_limit, std::vector<double>& x) {
    std::fill(lp.col_cost_.begin(), lp.col_cost_.end(), 0.0);
    lp.offset_ = 0.0;
    linh::linh_solver solver(solver_entries());
    quiet(solver, time_limit);
    // Every point is optimal for a zero objective: the first one ends the search.
    solver.setOptionValue("mip_max_improving_sols", 1);
    if (solver.passModel(std::move(lp)) == linh::HgStatus::kError || solver.run() == linh::HgStatus::kError)
        return HgModelStatus::kSolveError;
    const linh::HgSolution& solution = solver.getSolution();
    if (solution.value_valid && solver.getInfo().primal_solution_status == 2) x = solution.col_value;
    return solver.getModelStatus();
}

// Whether `x` keeps the rows, bounds and integrality of `lp` within a small
// relative slack.
bool is_feasible_point(const linh::HgLp& lp, const std::vector<double>& x) {
    if (x.size() != at(lp.num_col_)) return false;
    const linh::HgSparseMatrix& a = lp.a_matrix_;
    std::vector<double> activity(at(lp.num_row_), 0.0);
    std::vector<double> size(at(lp.num_row_), 0.0);
    for (int j = 0; j < lp.num_col_; ++j) {
        const double v = x[at(j)];
        const double slack = c_point_slack * (1.0 + std::fabs(v));
        if (!std::isfinite(v) || v < lp.col_lower_[at(j)] - slack || v > lp.col_upper_[at(j)] + slack) return false;
        if (!lp.integrality_.empty() && is_integer(lp.integrality_[at(j)]) && std::fabs(v - std::round(v)) > slack)
            return false;
        for (int k = a.start_[at(j)]; k < a.start_[at(j + 1)]; ++k) {
            activity[at(a.index_[at(k)])] += a.value_[at(k)] * v;
            size[at(a.index_[at(k)])] += std::fabs(a.value_[at(k)] * v);
        }
    }
    for (int i = 0; i < lp.num_row_; ++i) {
        const double slack = c_point_slack * (1.0 + size[at(i)]);
        if (activity[at(i)] < lp.row_lower_[at(i)] - slack || activity[at(i)] > lp.row_upper_[at(i)] + slack)
            return false;
    }
    return true;
}

// Whether `d` is a direction along which every point of `lp` stays feasible
// and the objective improves without end.
bool is_improving_ray(const linh::HgLp& lp, const std::vector<double>& d) {
    const linh::HgSparseMatrix& a = lp.a_matrix_;
    std::vector<double> activity(at(lp.num_row_), 0.0);
    std::vector<double> size(at(lp.num_row_), 0.0);
    double gain = 0.0;
    double gain_size = 0.0;
    for (int j = 0; j < lp.num_col_; ++j) {
        const double v = d[at(j)];
        const double slack = c_ray_slack * (1.0 + std::fabs(v));
        if ((lp.col_lower_[at(j)] > -c_inf && v < -slack) || (lp.col_upper_[at(j)] < c_inf && v > slack)) return false;
        gain += lp.col_cost_[at(j)] * v;
        gain_size += std::fabs(lp.col_cost_[at(j)] * v);
        for (int k = a.start_[at(j)]; k < a.start_[at(j + 1)]; ++k) {
            activity[at(a.index_[at(k)])] += a.value_[at(k)] * v;
            size[at(a.index_[at(k)])] += std::fabs(a.value_[at(k)] * v);
        }
    }
    for (int i = 0; i < lp.num_row_; ++i) {
        const double slack = c_ray_slack * (1.0 + size[at(i)]);
        if ((lp.row_lower_[at(i)] > -c_inf && activity[at(i)] < -slack) ||
            (lp.row_upper_[at(i)] < c_inf && activity[at(i)] > slack))
            return false;
    }
    const double sense = lp.sense_ == linh::ObjSense::kMaximize ? -1.0 : 1.0;
    return sense * gain < -c_ray_slack * (1.0 + gain_size);
}

open_verdict open(const char* reason) {
    open_verdict v;
    v.reason = reason;
    return v;
}

}  // namespace

bool relaxation_is_bounded(const zb::lp::lp_model& model) {
    const executor_scope executor;
    linh::HgModel hg;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg) || hg.isQp()) return false;
    return solve_relaxation(hg.lp_).status == HgModelStatus::kOptimal;
}

bool scale_to_integral_direction(std::vector<double>& direction, const std::vector<bool>& integer) {
    double largest = 0.0;
    for (double v : direction) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    double smallest = c_inf;
    for (std::size_t j = 0; j < direction.size(); ++j) {
        direction[j] /= largest;
        if (std::fabs(direction[j]) < c_ray_zero) direction[j] = 0.0;
        if (j < integer.size() && integer[j] && direction[j] != 0.0)
            smallest = std::min(smallest, std::fabs(direction[j]));
    }
    if (smallest == c_inf) return true;  // the integer columns do not move
    for (int k = 1; k <= c_max_ray_scale; ++k) {
        const double factor = k / smallest;
        bool whole = true;
        for (std::size_t j = 0; j < direction.size() && whole; ++j) {
            if (j >= integer.size() || !integer[j]) continue;
            const double v = direction[j] * factor;
            whole = std::fabs(v - std::round(v)) <= c_integral_tolerance;
        }
        if (!whole) continue;
        for (std::size_t j = 0; j < direction.size(); ++j) {
            direction[j] *= factor;
            if (j < integer.size() && integer[j]) direction[j] = std::round(direction[j]);
        }
        return true;
    }
    return false;
}

open_verdict settle_open_verdict(const zb::lp::lp_model& model, const zb::lp::lp_solution* point, double time_limit) {
    const executor_scope executor;
    linh::HgModel hg;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg)) return open("the model could not be read");
    if (hg.isQp()) return open("a model with a quadratic objective is not settled");
    const linh::HgLp& lp = hg.lp_;
    std::vector<bool> integer(at(lp.num_col_), false);
    for (std::size_t j = 0; j < lp.integrality_.size() && j < integer.size(); ++j) {
        const linh::HgVarType kind = lp.integrality_[j];
        if (kind == linh::HgVarType::kSemiContinuous || kind == linh::HgVarType::kSemiInteger)
            return open("a model with semi-continuous columns is not settled");
        integer[j] = is_integer(kind);
    }

    open_verdict verdict;
    relaxation relaxed = solve_relaxation(lp);
    if (relaxed.status == HgModelStatus::kInfeasible) {
        verdict.status = result_status::infeasible;
        ZB_LOG_TO(linh, notice, "Open verdict settled: the relaxation of <%s> is infeasible", model.get_model_name());
        return verdict;
    }
    const bool bounded = relaxed.status == HgModelStatus::kOptimal;
    if (!bounded && relaxed.status != HgModelStatus::kUnbounded)
        return open("the relaxation was solved to neither an optimum nor an unbounded ray");

    std::vector<double> x;
    if (point != nullptr) {
        x.assign(at(lp.num_col_), 0.0);
        for (std::size_t j = 0; j < x.size() && j < point->get_x_size(); ++j) x[j] = point->get_x(j);
        if (!is_feasible_point(lp, x)) x.clear();
    } else if (time_limit > 0.0) {
        const HgModelStatus found = find_point(lp, time_limit, x);
        if (found == HgModelStatus::kInfeasible) {
            verdict.status = result_status::infeasible;
            ZB_LOG_TO(linh, notice, "Open verdict settled: <%s> has no feasible point", model.get_model_name());
            return verdict;
        }
        if (!is_feasible_point(lp, x)) x.clear();
    }
    if (x.empty()) {
        verdict.reason = "no feasible point is known";
        return verdict;
    }
    if (bounded) {
        verdict.reason = "the model has a feasible point and a bounded relaxation";
        return verdict;
    }
    if (relaxed.ray.empty() || !scale_to_integral_direction(relaxed.ray, integer) ||
        !is_improving_ray(lp, relaxed.ray)) {
        verdict.reason = "the relaxation has no unbounded ray whose direction is integral";
        return verdict;
    }
    verdict.status = result_status::unbounded;
    ZB_LOG_TO(linh, notice,
              "Open verdict settled: <%s> is unbounded (a feasible point and an unbounded ray with integral direction)",
              model.get_model_name());
    return verdict;
}

}  // namespace linhg
