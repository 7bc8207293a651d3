// The run's side of the settling of an open status (HgOpenStatus.h): the
// solves it asks for, and the run's steps that call it.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

// Supplies the evidence that decides between infeasible and unbounded, and writes the verdict into
// the run. The relaxation's status and ray come from a separate solver, a feasible point from a
// solve with zero costs; the member settleOpenStatus hands both to the free function of that name
// as callbacks. The callers then act on the proof: the MIP road replaces its outcome or status,
// while the LP steps store status and ray, or report that nothing was decided so that the run can
// go on.
HgRelaxation solveRelaxation(HgLp lp, double time_limit) {
    lp.integrality_.clear();
    HgRelaxation out;
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    if (const HgTaskExecutor* executor = HgTaskExecutor::globalExecutorHandle().executor)
        solver.setOptionValue("threads", executor->workerCount());
    if (time_limit < kHgInf) solver.setOptionValue("time_limit", std::max(time_limit, 0.0));
    // Presolve is off and the open status disallowed because the caller needs a definite answer,
    // and for an unbounded relaxation a ray in the model's own columns.
    solver.setOptionValue("presolve", kHgFalseString);
    solver.setOptionValue("solver", kSimplexString);
    solver.setOptionValue(kSimplexStrategyString, static_cast<int>(kSimplexStrategyPrimal));
    solver.setOptionValue("allow_unbounded_or_infeasible", false);
    // Read before the model is moved into the solver; the ray buffer below is sized from it.
    const int columns = lp.num_col_;
    if (solver.passModel(std::move(lp)) == HgStatus::kError || solver.run() == HgStatus::kError) return out;
    out.status = solver.getModelStatus();
    if (out.status != HgModelStatus::kUnbounded) return out;
    bool has_ray = false;
    out.ray.assign(static_cast<std::size_t>(columns), 0.0);
    // Without a ray of the simplex, the relaxation's own settling has one
    // (a column in no row).
    if (solver.getPrimalRay(has_ray, out.ray.data()) == HgStatus::kError || !has_ray)
        out.ray = solver.getOpenStatusRay();
    return out;
}

// With a limit of 60 and 45 on the run clock 15 remain, with 70 on it 0. No limit gives infinity,
// which solveRelaxation takes as a reason to set none.
double linh_solver::openStatusTimeLeft() const {
    if (!(options_.time_limit < kHgInf)) return kHgInf;
    const double used = timer_.running(HgTimer::kRunClock) ? timer_.read(HgTimer::kRunClock) : 0.0;
    return std::max(options_.time_limit - used, 0.0);
}

HgModelStatus linh_solver::searchOpenPoint(HgOpenProof& proof) {
    HgLp& lp = model_.lp_;
    if (lp.isMip()) {
        // The MIP with its costs at zero, from the run's own start.
        std::vector<double> cost(static_cast<std::size_t>(lp.num_col_), 0.0);
        // The search works on the run's own model, so the real costs wait in the local vector and
        // must be swapped back before anything else reads them.
        std::swap(cost, lp.col_cost_);
        proof.search = solveMipOnce();
        std::swap(cost, lp.col_cost_);
        if (proof.search.solution_objective < kHgInf &&
            proof.search.solution.size() == static_cast<std::size_t>(lp.num_col_))
            proof.point = proof.search.solution;
        return proof.search.model_status;
    }
    // This call also refills zero_objective_point_, which is why the point is read only after it
    // and only for an optimal status.
    const HgModelStatus status = solveWithZeroObjective();
    if (status == HgModelStatus::kOptimal) proof.point = zero_objective_point_;
    return status;
}

HgOpenProof linh_solver::settleOpenStatus(const HgOpenRequest& request) {
    const bool mip = model_.lp_.isMip() && !options_.solve_relaxation;
    HgOpenReading reading;
    reading.mip = mip;
    reading.tolerance = mip ? options_.mip_feasibility_tolerance : options_.primal_feasibility_tolerance;
    reading.log_options = &options_.log_options;
    HgOpenSearch search;
    // The time left is worked out when the callback runs, not here, so time spent before it is
    // counted. The model is passed by value, and dropping the integrality there leaves the run's
    // model as it was.
    search.relaxation = [this]() { return solveRelaxation(model_.lp_, openStatusTimeLeft()); };
    search.point = [this](HgOpenProof& proof) { return searchOpenPoint(proof); };
    // The qualifier is needed: without it the name would find this member and call it instead of
    // the free function.
    return linh::settleOpenStatus(model_.lp_, reading, search, request);
}

HgMipOutcome linh_solver::settleUnboundedOrInfeasibleMip(HgMipOutcome outcome) {
    hgLogUser(options_.log_options, HgLogType::kInfo, "The MIP is infeasible or unbounded: settling which\n");
    HgOpenProof proof = settleOpenStatus(HgOpenRequest{});
    if (proof.status == HgModelStatus::kOptimal) return std::move(proof.search);  // no objective: its point is optimal
    // An undecided proof leaves the outcome as it came; a decided one changes its status and keeps
    // the other fields.
    if (proof.status != HgModelStatus::kNotset) outcome.model_status = proof.status;
    return outcome;
}

int linh_solver::emptyColumnRay() const {
    const HgLp& lp = model_.lp_;
    // A quadratic term or a semi-continuous column rules the shortcut out, as a linear cost and an
    // infinite bound alone then prove no ray; -1 tells the caller there is none.
    if (model_.hessian_.dim_ != 0 || lp.hasSemiVariables()) return -1;
    const HgLpCells cells(lp.a_matrix_);
    return static_cast<int>(zb::math::improving_column_in_no_row(certificateView(lp, cells)));
}

// An empty result means the normal solve should go on; a value means the run has ended here, be it
// infeasible or unbounded.
std::optional<HgStatus> linh_solver::settleEmptyColumnRay(bool undo_mods) {
    const int col = emptyColumnRay();
    if (col < 0) return std::nullopt;
    const HgLp& lp = model_.lp_;
    const auto j = static_cast<std::size_t>(col);
    hgLogUser(options_.log_options, HgLogType::kInfo,
              "Column %s is in no row and its cost %.12g improves towards an infinite bound: the model is unbounded "
              "if it has a point, which a solve with a zero objective decides\n",
              j < lp.col_names_.size() ? lp.col_names_[j].c_str() : std::to_string(col).c_str(), lp.col_cost_[j]);
    if (!settledOpenLp(HgOpenSource::kEmptyColumn, col)) return std::nullopt;
    return returnFromOptimizeModel(HgStatus::kOk, undo_mods);
}

bool linh_solver::settledOpenLp(HgOpenSource source, int column) {
    HgOpenRequest request;
    request.source = source;
    request.column = column;
    HgOpenProof proof = settleOpenStatus(request);
    // Any other status returns before a model status or ray is written, so the caller can continue
    // with its usual solve.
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
    // The simplex ends in a point or in a proof that there is none; an
    // interior or first-order method may end in neither.
    if (!model_.lp_.isMip()) feasibility.setOptionValue("solver", kSimplexString);
    HgLp zero = model_.lp_;
    // With zero costs no direction improves, so the model cannot be unbounded and the solve only
    // asks whether a point exists. The costs are cleared in a copy, so nothing needs restoring.
    zero.col_cost_.assign(zero.col_cost_.size(), 0.0);
    zero.offset_ = 0;
    feasibility.passModel(std::move(zero));
    feasibility.run();
    // Cleared first so that a point from an earlier call is not taken for this one's when no valid
    // optimum is found.
    zero_objective_point_.clear();
    if (feasibility.getModelStatus() == HgModelStatus::kOptimal && feasibility.getSolution().value_valid)
        zero_objective_point_ = feasibility.getSolution().col_value;
    return feasibility.getModelStatus();
}

}  // namespace linh
