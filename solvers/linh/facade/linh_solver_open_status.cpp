// The one settling of a model left open between "infeasible" and
// "unbounded" (HgOpenStatus.h), and the facade's steps that call it: the
// MIP's "infeasible or unbounded", the LP presolve's findings and the
// column in no row with an improving cost.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "math/certificate.h"
#include "math/row_rule.h"
#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

namespace {

// How close a scaled ray entry must come to a whole number.
constexpr double kIntegralDirectionTolerance = 1e-6;
// The largest factor tried on a ray whose largest entry is 1.
constexpr int kMaxRayScale = 1000;
// Ray entries below this (relative to the largest) count as 0.
constexpr double kRayZero = 1e-9;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Whether `d` is a ray of `lp` along which its objective improves, by the
// one ray check of the certificates.
bool isImprovingRay(const HgLp& lp, const std::vector<double>& d) {
    if (d.size() != at(lp.num_col_)) return false;
    const HgLpCells cells(lp.a_matrix_);
    return zb::math::check_ray(certificateView(lp, cells), d.data()).holds;
}

// Whether `x` keeps the bounds and rows of `lp` by the row rule, as the MIP
// search judges an incumbent, and its integer columns within `tolerance` of
// integers.
bool pointHolds(const HgLp& lp, const std::vector<double>& x, double tolerance) {
    if (x.size() != at(lp.num_col_)) return false;
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (!std::isfinite(x[j])) return false;
        const zb::math::settled_value settled = settleColumn(lp, j, x[j]);
        if (settled.settled && std::fabs(settled.value - x[j]) > tolerance) return false;
    }
    HgInfo info;
    countMipPrimalInfeasibilities(lp, x, tolerance, info);
    return info.num_primal_infeasibilities == 0;
}

bool isLimit(HgModelStatus status) {
    return status == HgModelStatus::kTimeLimit || status == HgModelStatus::kIterationLimit ||
           status == HgModelStatus::kSolutionLimit || status == HgModelStatus::kInterrupt;
}

HgOpenProof openBecause(HgOpenProof proof, const char* reason) {
    proof.status = HgModelStatus::kNotset;
    proof.reason = reason;
    return proof;
}

}  // namespace

HgRelaxation solveRelaxation(HgLp lp, double time_limit) {
    lp.integrality_.clear();
    HgRelaxation out;
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    if (const HgTaskExecutor* executor = HgTaskExecutor::globalExecutorHandle().executor)
        solver.setOptionValue("threads", executor->workerCount());
    if (time_limit < kHgInf) solver.setOptionValue("time_limit", std::max(time_limit, 0.0));
    solver.setOptionValue("presolve", kHgFalseString);
    solver.setOptionValue("solver", kSimplexString);
    solver.setOptionValue(kSimplexStrategyString, static_cast<int>(kSimplexStrategyPrimal));
    solver.setOptionValue("allow_unbounded_or_infeasible", false);
    const int columns = lp.num_col_;
    if (solver.passModel(std::move(lp)) == HgStatus::kError || solver.run() == HgStatus::kError) return out;
    out.status = solver.getModelStatus();
    if (out.status != HgModelStatus::kUnbounded) return out;
    bool has_ray = false;
    out.ray.assign(at(columns), 0.0);
    // Without a ray of the simplex, the relaxation's own settling has one
    // (a column in no row).
    if (solver.getPrimalRay(has_ray, out.ray.data()) == HgStatus::kError || !has_ray)
        out.ray = solver.getOpenStatusRay();
    return out;
}

bool hasNoObjective(const HgLp& lp) {
    return std::all_of(lp.col_cost_.begin(), lp.col_cost_.end(), [](double cost) { return cost == 0; });
}

bool scaleToIntegralDirection(std::vector<double>& direction, const std::vector<bool>& integer) {
    double largest = 0.0;
    for (double v : direction) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    double smallest = kHgInf;
    for (std::size_t j = 0; j < direction.size(); ++j) {
        direction[j] /= largest;
        if (std::fabs(direction[j]) < kRayZero) direction[j] = 0.0;
        if (j < integer.size() && integer[j] && direction[j] != 0.0)
            smallest = std::min(smallest, std::fabs(direction[j]));
    }
    if (smallest == kHgInf) return true;  // the integer columns do not move
    for (int k = 1; k <= kMaxRayScale; ++k) {
        const double factor = k / smallest;
        bool whole = true;
        for (std::size_t j = 0; j < direction.size() && whole; ++j) {
            if (j >= integer.size() || !integer[j]) continue;
            const double v = direction[j] * factor;
            whole = std::fabs(v - std::round(v)) <= kIntegralDirectionTolerance;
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

double linh_solver::openStatusTimeLeft() const {
    if (!(options_.time_limit < kHgInf)) return kHgInf;
    const double used = timer_.running(HgTimer::kRunClock) ? timer_.read(HgTimer::kRunClock) : 0.0;
    return std::max(options_.time_limit - used, 0.0);
}

HgModelStatus linh_solver::searchOpenPoint(HgOpenProof& proof) {
    HgLp& lp = model_.lp_;
    if (lp.isMip()) {
        // The MIP with its costs at zero, from the run's own start.
        std::vector<double> cost(at(lp.num_col_), 0.0);
        std::swap(cost, lp.col_cost_);
        proof.search = solveMipOnce();
        std::swap(cost, lp.col_cost_);
        if (proof.search.solution_objective < kHgInf && proof.search.solution.size() == at(lp.num_col_))
            proof.point = proof.search.solution;
        return proof.search.model_status;
    }
    const HgModelStatus status = solveWithZeroObjective();
    if (status == HgModelStatus::kOptimal) proof.point = zero_objective_point_;
    return status;
}

HgOpenProof linh_solver::settleOpenStatus(const HgOpenRequest& request) {
    const HgLp& lp = model_.lp_;
    const bool mip = lp.isMip() && !options_.solve_relaxation;
    const bool no_objective = hasNoObjective(lp);
    HgOpenProof proof;
    // A MIP's column in no row is left to its search.
    if (mip && request.source == HgOpenSource::kEmptyColumn)
        return openBecause(std::move(proof), "the MIP's column in no row is left to its search");
    // Of an LP without an objective, presolve's finding is already the
    // status of a zero objective; its "infeasible or unbounded" there is
    // left to the primal simplex.
    if (!mip && no_objective && request.source != HgOpenSource::kEmptyColumn) {
        if (request.source == HgOpenSource::kPresolveInfeasible) {
            proof.status = HgModelStatus::kInfeasible;
            return proof;
        }
        return openBecause(std::move(proof), "an LP without an objective is left to the primal simplex");
    }
    HgRelaxation relaxed;
    if (mip) {
        relaxed = solveRelaxation(lp, openStatusTimeLeft());
        if (relaxed.status == HgModelStatus::kInfeasible) {
            hgLogUser(options_.log_options, HgLogType::kInfo,
                      "The relaxation of the MIP is infeasible: so is the MIP\n");
            proof.status = HgModelStatus::kInfeasible;
            return proof;
        }
    }
    // A point: a given one that holds by the row rule, or the optimal point
    // of the search with a zero objective where it holds by the same rule.
    const double tolerance = mip ? options_.mip_feasibility_tolerance : options_.primal_feasibility_tolerance;
    bool has_point = false;
    if (request.point != nullptr) {
        has_point = pointHolds(lp, *request.point, tolerance);
        if (has_point) proof.point = *request.point;
    } else if (request.search) {
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "Solving the model with a zero objective to settle infeasible or unbounded\n");
        const HgModelStatus found = searchOpenPoint(proof);
        if (found == HgModelStatus::kInfeasible || isLimit(found)) {
            // No point, or a limit ended the search: the run ends at that limit.
            proof.status = found;
            return proof;
        }
        // An optimum of the zero objective says that a point exists only
        // where its point keeps the model's bounds and rows.
        has_point = found == HgModelStatus::kOptimal && pointHolds(lp, proof.point, tolerance);
        if (!has_point) proof.point.clear();
        if (found == HgModelStatus::kOptimal && !has_point)
            return openBecause(std::move(proof),
                               "the zero objective's optimal point breaks the model's bounds or rows");
    }
    if (!has_point) return openBecause(std::move(proof), "no feasible point is known");
    if (no_objective) {
        proof.status = HgModelStatus::kOptimal;
        return proof;
    }
    if (request.source == HgOpenSource::kPresolveInfeasible)
        return openBecause(std::move(proof), "the LP has a point: presolve's infeasible is not borne out");
    if (request.source == HgOpenSource::kEmptyColumn) {
        const std::size_t j = at(request.column);
        proof.ray.assign(at(lp.num_col_), 0.0);
        proof.ray[j] = zb::math::improving_direction(lp.col_cost_[j], lp.sense_ == ObjSense::kMaximize);
    } else if (mip) {
        if (relaxed.status == HgModelStatus::kOptimal)
            return openBecause(std::move(proof), "the model has a feasible point and a bounded relaxation");
        std::vector<bool> integer(at(lp.num_col_), false);
        for (std::size_t j = 0; j < integer.size() && j < lp.integrality_.size(); ++j)
            integer[j] = isIntegerLike(lp.integrality_[j]);
        std::vector<double> whole = relaxed.ray;
        // A ray that scales to whole numbers on the integer columns keeps the
        // point integral; any other ray of the relaxation bounds nothing
        // either, since the model's data are rational.
        if (scaleToIntegralDirection(whole, integer) && isImprovingRay(lp, whole))
            proof.ray = std::move(whole);
        else if (isImprovingRay(lp, relaxed.ray))
            proof.ray = std::move(relaxed.ray);
        else
            return openBecause(std::move(proof), "the relaxation has no unbounded ray that holds");
    }
    if (!proof.ray.empty() && !isImprovingRay(lp, proof.ray))
        return openBecause(std::move(proof), "the model's ray does not hold");
    proof.status = HgModelStatus::kUnbounded;
    return proof;
}

HgMipOutcome linh_solver::settleUnboundedOrInfeasibleMip(HgMipOutcome outcome) {
    hgLogUser(options_.log_options, HgLogType::kInfo, "The MIP is infeasible or unbounded: settling which\n");
    HgOpenProof proof = settleOpenStatus(HgOpenRequest{});
    if (proof.status == HgModelStatus::kOptimal) return std::move(proof.search);  // no objective: its point is optimal
    if (proof.status != HgModelStatus::kNotset) outcome.model_status = proof.status;
    return outcome;
}

int linh_solver::emptyColumnRay() const {
    const HgLp& lp = model_.lp_;
    if (model_.hessian_.dim_ != 0 || lp.hasSemiVariables()) return -1;
    const HgLpCells cells(lp.a_matrix_);
    return static_cast<int>(zb::math::improving_column_in_no_row(certificateView(lp, cells)));
}

std::optional<HgStatus> linh_solver::settleEmptyColumnRay(bool undo_mods) {
    const int col = emptyColumnRay();
    if (col < 0) return std::nullopt;
    const HgLp& lp = model_.lp_;
    const auto j = static_cast<std::size_t>(col);
    hgLogUser(options_.log_options, HgLogType::kInfo,
              "Column %s is in no row and its cost %.12g improves towards an infinite bound: the model is unbounded "
              "if it has a point, which a solve with a zero objective decides\n",
              j < lp.col_names_.size() ? lp.col_names_[j].c_str() : std::to_string(col).c_str(), lp.col_cost_[j]);
    HgOpenRequest request;
    request.source = HgOpenSource::kEmptyColumn;
    request.column = col;
    HgOpenProof proof = settleOpenStatus(request);
    if (proof.status != HgModelStatus::kUnbounded && proof.status != HgModelStatus::kInfeasible) return std::nullopt;
    setHgModelStatusAndClearSolutionAndBasis(proof.status);
    open_status_ray_ = std::move(proof.ray);
    info_.valid = true;
    return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
}

bool linh_solver::settledOpenLp(HgOpenSource source) {
    HgOpenRequest request;
    request.source = source;
    HgOpenProof proof = settleOpenStatus(request);
    if (proof.status != HgModelStatus::kInfeasible && proof.status != HgModelStatus::kUnbounded) return false;
    setHgModelStatusAndClearSolutionAndBasis(proof.status);
    open_status_ray_ = std::move(proof.ray);
    info_.valid = true;
    return true;
}

HgModelStatus linh_solver::solveWithZeroObjective() const {
    linh_solver feasibility;
    feasibility.passOptions(options_);
    feasibility.setOptionValue("output_flag", false);
    HgLp zero = model_.lp_;
    zero.col_cost_.assign(zero.col_cost_.size(), 0.0);
    zero.offset_ = 0;
    feasibility.passModel(std::move(zero));
    feasibility.run();
    zero_objective_point_.clear();
    if (feasibility.getModelStatus() == HgModelStatus::kOptimal && feasibility.getSolution().value_valid)
        zero_objective_point_ = feasibility.getSolution().col_value;
    return feasibility.getModelStatus();
}

}  // namespace linh
