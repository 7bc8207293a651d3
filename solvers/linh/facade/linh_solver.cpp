#include "solvers/linh/facade/linh_solver.h"

#include <utility>

#include "solvers/linh/facade/HgSolveLp.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptionAccess.h"

namespace linh {

namespace {

HgStatus fromOptionStatus(OptionStatus status) {
    return status == OptionStatus::kOk ? HgStatus::kOk : HgStatus::kError;
}

}  // namespace

linh_solver::linh_solver() : kernel_(std::make_unique<SimplexDataK>()) {
    kernel_->setPointers(&callback_, &options_, &timer_);
}

linh_solver::~linh_solver() = default;

void linh_solver::clear() {
    resetLocalOptions(options_.records);
    model_.clear();
    clearSolverData();
}

void linh_solver::clearSolverData() {
    solution_.clear();
    basis_ = HgBasis();
    info_.invalidate();
    model_status_ = HgModelStatus::kNotset;
    kernel_->clear();
    kernel_->setPointers(&callback_, &options_, &timer_);
}

HgStatus linh_solver::setOptionValue(const std::string& name, bool value) {
    return fromOptionStatus(setLocalOptionValue(options_.log_options, name, options_.records, value));
}

HgStatus linh_solver::setOptionValue(const std::string& name, int value) {
    return fromOptionStatus(setLocalOptionValue(options_.log_options, name, options_.records, value));
}

HgStatus linh_solver::setOptionValue(const std::string& name, double value) {
    return fromOptionStatus(setLocalOptionValue(options_.log_options, name, options_.records, value));
}

HgStatus linh_solver::setOptionValue(const std::string& name, const std::string& value) {
    return fromOptionStatus(
        setLocalOptionValue(options_.log_options, name, options_.log_options, options_.records, value));
}

HgStatus linh_solver::setOptionValue(const std::string& name, const char* value) {
    return setOptionValue(name, std::string(value));
}

HgStatus linh_solver::passModel(HgLp&& lp) {
    model_ = std::move(lp);
    clearSolverData();
    return HgStatus::kOk;
}

HgStatus linh_solver::run() {
    hgLogStartRun();
    if (model_.isMip()) {
        hgLogUser(options_.log_options, HgLogType::kError,
                  "Model <%s> has integer columns: LINH solves LPs by simplex only in this build\n",
                  model_.model_name_.c_str());
        model_status_ = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }
    sub_solver_call_time_.initialise();
    timer_.start(HgTimer::kRunClock);
    HgLpSolverObject solver_object(model_, basis_, solution_, info_, *kernel_, callback_, options_, timer_,
                                   sub_solver_call_time_);
    const HgStatus status = solveLp(solver_object, "Solving LP");
    model_status_ = solver_object.model_status;
    timer_.stop(HgTimer::kRunClock);
    if (options_.log_dev_level > 0) reportSubSolverCallTime(options_.log_options, sub_solver_call_time_);
    return status;
}

}  // namespace linh
