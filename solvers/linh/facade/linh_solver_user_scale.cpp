// linh_solver: the user scaling of run, applied to the incumbent model and the solution before the solve and
// removed after it.
#include <cmath>
#include <cstddef>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/simplex/HgSpx.h"

namespace linh {

namespace {

void scaleAbsoluteGap(HgOptions& options, const HgUserScaleData& data) {
    // The MIP's absolute gap is asked in the model's units, and the MIP
    // solves the scaled objective: the gap goes with its factor (a power of
    // two, exact both ways), and comes off again with the scaling.
    const double factor = data.costScale() * data.boundScale();
    if (factor > 0.0 && std::isfinite(factor) && std::isfinite(options.mip_abs_gap)) options.mip_abs_gap *= factor;
}

}  // namespace

int linh_solver::ownObjectiveScale() const {
    // The solver scales tiny costs itself, on every road (simplex, interior point, first-order and MIP), unless
    // the user chose an objective scale or gave objective values (a bound or a target) in the model's units.
    if (options_.user_objective_scale != 0 || model_.isQp() || options_.objective_bound != kHgInf ||
        options_.objective_target != -kHgInf)
        return 0;
    return automaticObjectiveScale(model_.lp_.col_cost_, options_.dual_feasibility_tolerance, options_.infinite_cost);
}

HgStatus linh_solver::userScale(HgUserScaleData& data) {
    const int automatic = ownObjectiveScale();
    if (options_.user_objective_scale == 0 && automatic == 0 && options_.user_bound_scale == 0) return HgStatus::kOk;
    initialiseUserScaleData(options_, data);
    data.user_objective_scale += automatic;
    data.automatic_objective_scale = automatic;
    if (userScaleModel(data) == HgStatus::kError) return HgStatus::kError;
    // With costs alone scaled the offset goes with them: the MIP's gap and every relative test of the objective
    // then read the scaled model as the user's. (A power of two: exact both ways.)
    if (data.user_bound_scale == 0 && data.user_objective_scale != 0 &&
        std::isfinite(model_.lp_.offset_ * data.costScale())) {
        model_.lp_.offset_ *= data.costScale();
        data.offset_scaled = true;
    }
    userScaleSolution(data, false);
    data.applied = true;
    scaleAbsoluteGap(options_, data);
    return HgStatus::kOk;
}

HgStatus linh_solver::userScaleModel(HgUserScaleData& data) {
    userScaleLp(model_.lp_, data, false);
    userScaleHessian(model_.hessian_, data, false);
    const HgStatus status = userScaleStatus(options_.log_options, data);
    if (status == HgStatus::kError) return status;
    applyUserScale(data);
    return status;
}

void linh_solver::applyUserScale(HgUserScaleData& data) {
    userScaleLp(model_.lp_, data, true);
    userScaleHessian(model_.hessian_, data, true);
    // The kernel keeps its basis for a warm start, but not values of the model as they were.
    if (data.user_objective_scale != 0 || data.user_bound_scale != 0) kernel_->updateStatus(kLpActionNewCosts);
    if (data.user_bound_scale != 0) kernel_->updateStatus(kLpActionNewBounds);
    // Entries of non-continuous columns change with the bound scale: the factor no longer fits.
    if (data.user_bound_scale != 0 && model_.lp_.isMip()) kernel_->updateStatus(kLpActionNewMatrix);
}

bool linh_solver::userScaleSolution(HgUserScaleData& data, bool unscale) {
    if (data.user_objective_scale == 0 && data.user_bound_scale == 0) return false;
    const HgLp& lp = model_.lp_;
    const double bound_scale = data.boundScale();
    const double cost_scale = data.costScale();
    if (data.user_bound_scale != 0 && info_.primal_solution_status != kSolutionStatusNone) {
        const bool have_types = !lp.integrality_.empty();
        for (std::size_t col = 0; col < solution_.col_value.size(); col++) {
            if (have_types && col < lp.integrality_.size() && lp.integrality_[col] != HgVarType::kContinuous) continue;
            solution_.col_value[col] *= bound_scale;
        }
        for (double& value : solution_.row_value) value *= bound_scale;
    }
    if (data.user_objective_scale != 0 && info_.dual_solution_status != kSolutionStatusNone) {
        for (double& dual : solution_.col_dual) dual *= cost_scale;
        for (double& dual : solution_.row_dual) dual *= cost_scale;
    }
    if (!unscale) return false;
    // The offset is the user's again here; a scaled one was the user's times the cost factor.
    const double offset = lp.offset_;
    const auto unscaled = [&](double value) {
        return data.offset_scaled ? cost_scale * value : bound_scale * cost_scale * (value - offset) + offset;
    };
    info_.objective_function_value = unscaled(info_.objective_function_value);
    if (std::isfinite(info_.mip_dual_bound)) info_.mip_dual_bound = unscaled(info_.mip_dual_bound);
    std::vector<double> gradient;
    if (model_.isQp()) {
        model_.objectiveGradient(solution_.col_value, gradient);
    } else {
        gradient = lp.col_cost_;
    }
    getKktFailures(options_, model_.isQp(), lp, gradient, solution_, info_, true);
    return reportKktFailures(lp, options_, info_, "After removing user scaling");
}

HgStatus linh_solver::userUnscale(HgUserScaleData& data) {
    if (!data.applied) return HgStatus::kOk;
    data.user_objective_scale = -data.user_objective_scale;
    data.user_bound_scale = -data.user_bound_scale;
    scaleAbsoluteGap(options_, data);
    userScaleLp(model_.lp_, data, false);
    userScaleHessian(model_.hessian_, data, false);
    if (userScaleStatus(options_.log_options, data) == HgStatus::kError) {
        hgLogUser(options_.log_options, HgLogType::kError,
                  "Unexpected error removing user scaling from the incumbent model\n");
    } else {
        applyUserScale(data);
        if (data.offset_scaled) model_.lp_.offset_ *= data.costScale();
    }
    const bool has_kkt_failures = userScaleSolution(data, true);
    // The solver's own scaling of tiny costs is no news to the user.
    if (data.user_objective_scale != -data.automatic_objective_scale || data.user_bound_scale != 0)
        hgLogUser(options_.log_options, HgLogType::kInfo,
                  "After solving the user-scaled model, the unscaled solution has objective value %.12g\n",
                  info_.objective_function_value);
    if (model_status_ == HgModelStatus::kOptimal && has_kkt_failures) {
        hgLogUser(options_.log_options, HgLogType::kWarning,
                  "User scaled problem solved to optimality, but unscaled solution does not satisfy feasibility and "
                  "optimality tolerances\n");
        return HgStatus::kWarning;
    }
    return HgStatus::kOk;
}

}  // namespace linh
