// Everything that stops a MIP solve from outside the search (limits, the
// user's interrupt, other solver instances) and everything that hands data
// to the user callback.
#include <cmath>

#include "solvers/linh/mip/driver/HgMipSolverData.h"

#include "core/base/time.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

int HgMipSolverData::terminatorConcurrency() const { return mipSolver.terminator.concurrency(); }

int HgMipSolverData::terminatorMyInstance() const { return mipSolver.terminator.myInstance; }

void HgMipSolverData::terminatorTerminate() const { mipSolver.terminator.terminate(); }

// The const method still writes mipSolver.terminationStatus: with a concurrency of at least 1 each
// call copies the shared terminator's status into that field, so performRestart can read it there
// later. Below 1 the field is taken as it stands.
bool HgMipSolverData::terminatorTerminated() const {
    if (terminatorConcurrency() < 1) return mipSolver.terminationStatus != HgModelStatus::kNotset;
    mipSolver.terminationStatus = mipSolver.terminator.terminationStatus();
    return mipSolver.terminationStatus != HgModelStatus::kNotset;
}

void HgMipSolverData::terminatorReport() const {
    if (terminatorConcurrency() <= 0) return;
    const HgLogOptions log_options = mipSolver.options->log_options;
    mipSolver.terminator.report(log_options);
}

namespace {

// Sets the status with its message unless a status is set already.
bool stopWith(HgMipSolver& mipSolver, HgModelStatus status, const char* message) {
    // The first reason to stop wins: a later one neither replaces the status nor logs its message.
    if (mipSolver.modelStatus == HgModelStatus::kNotset) {
        hgLogDev(mipSolver.options->log_options, HgLogType::kInfo, "%s", message);
        mipSolver.modelStatus = status;
    }
    // True even when the status was set before, so that checkLimits can return this result
    // directly.
    return true;
}

// The largest 32-bit int; a node, leaf or improving solution limit with this value is switched
// off.
constexpr int kNoLimit = 2147483647;

}  // namespace

// The tests run in a fixed order and the first that holds ends the check, so the order decides
// which status is reported when several limits are hit at once. A model status set earlier does
// not by itself make the result true.
bool HgMipSolverData::checkLimits(int64_t nodeOffset) const {
    const HgOptions& options = *mipSolver.options;
    if (knownPoint != nullptr && knownPoint->faulted())
        return stopWith(mipSolver, HgModelStatus::kSolveError, "Known point removed\n");
    // This stop leaves modelStatus alone and records the reason in terminationStatus, so a caller
    // that must know why the search ended has to look at both fields.
    if (terminatorConcurrency() > 0 && terminatorTerminated()) return true;

    // A sub-MIP (a heuristic's search, which may run for long) asks the
    // user's interrupt too, so that the solve stops without waiting for it
    // to end; it hands over no figures of its own, which are not the solve's.
    HgCallback& callback = *mipSolver.callback;
    if (callback.user_callback) {
        callback.clearHgCallbackOutput();
        // runMipPresolve raises inMipPresolve around presolve, so the same check asks under the
        // presolve type there and under the MIP type elsewhere.
        const int type = inMipPresolve ? kCallbackPresolveInterrupt : kCallbackMipInterrupt;
        if (callback.callbackActive(type)) {
            if (!mipSolver.submip) setCallbackDataOut(mipSolver.solutionObjective);
            if (callback.callbackAction(type, "MIP check limits")) {
                // A status that is already set outlives the interrupt, as it does in stopWith.
                if (mipSolver.modelStatus != HgModelStatus::kNotset) return true;
                hgLogDev(options.log_options, HgLogType::kInfo, "External interrupt\n");
                mipSolver.modelStatus = HgModelStatus::kInterrupt;
                return true;
            }
        }
    }

    // Without the test for -kHgInf, a maximisation's unset target would change sign to +kHgInf and
    // stop the solve at its first solution.
    if (!mipSolver.submip && mipSolver.solutionObjective != kHgInf && options.objective_target != -kHgInf) {
        const double sense = mipSolver.origModel->sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
        // The comparison is strict in the minimising sense. With a target of 100, a minimisation
        // stops at 99 but not at 100, and a maximisation stops at 101 because -100 > -101.
        if (options.objective_target * sense > mipSolver.solutionObjective * sense)
            return stopWith(mipSolver, HgModelStatus::kObjectiveTarget, "Reached objective target\n");
    }
    // nodeOffset counts for this limit alone: with a limit of 100, 97 nodes and an offset of 3
    // stop the search. The node, leaf and improving solution limits share one status, so just the
    // log message tells them apart.
    if (options.mip_max_nodes != kNoLimit && nodeOffset + numNodes >= options.mip_max_nodes)
        return stopWith(mipSolver, HgModelStatus::kSolutionLimit, "Reached node limit\n");
    if (options.mip_max_leaves != kNoLimit && numLeaves >= options.mip_max_leaves)
        return stopWith(mipSolver, HgModelStatus::kSolutionLimit, "Reached leaf node limit\n");
    if (options.mip_max_improving_sols != kNoLimit && numImprovingSolutions >= options.mip_max_improving_sols)
        return stopWith(mipSolver, HgModelStatus::kSolutionLimit, "Reached improving solution limit\n");
    if (options.time_limit != kHgInf && mipSolver.timer.read(HgTimer::kRunClock) >= options.time_limit)
        return stopWith(mipSolver, HgModelStatus::kTimeLimit, "Reached time limit\n");
    // The process's stop signal ends the search as its time limit does, with
    // the incumbent kept.
    if (const zb::events::timer* stop = globalTimer.get();
        stop != nullptr && stop->limit_us != 0 && stop->running &&
        zb::get_system_time() + stop->total_us >= stop->start_us + stop->limit_us)
        return stopWith(mipSolver, HgModelStatus::kTimeLimit, "Reached time limit\n");
    return false;
}

// Fills the figures of data_out but does not clear the rest of it. A caller that wants no
// leftovers clears the output first, and sets mip_solution itself.
void HgMipSolverData::setCallbackDataOut(double objectiveValue) const {
    double dual = 0;
    double primal = 0;
    // limitsToGap returns the gap and also writes dual and primal, whose zeros above are mere
    // starting values.
    const double gap = limitsToGap(lowerBound, upperBound, dual, primal);
    const HgCallback& callback = *mipSolver.callback;
    HgCallbackOutput& out = mipSolver.callback->data_out;
    // The bounds here minimise: a maximisation's are negated, its offset with them (the presolved model's offset
    // holds scaled costs of the columns presolve removed; the original's is the user's). The objective value is
    // in the model's own sense.
    const bool maximise = mipSolver.origModel->sense_ == ObjSense::kMaximize;
    // The sign is turned here because the whole bound, offset included, is negated below for a
    // maximisation.
    const double offset = maximise ? -mipSolver.origModel->offset_ : mipSolver.origModel->offset_;
    out.running_time = mipSolver.timer.read(HgTimer::kRunClock);
    out.objective_function_value = callback.userObjective(objectiveValue, mipSolver.origModel->offset_);
    out.mip_node_count = numNodes;
    out.mip_total_lp_iterations = totalLpIterations;
    // The primal bound is capped at objective_bound, while the gap stays as computed from the
    // uncapped bounds.
    out.mip_primal_bound = callback.userObjective(std::min(primal, mipSolver.options->objective_bound), offset);
    out.mip_dual_bound = callback.userObjective(dual, offset);
    if (maximise) {
        out.mip_primal_bound = -out.mip_primal_bound;
        out.mip_dual_bound = -out.mip_dual_bound;
    }
    out.mip_gap = gap;
}

bool HgMipSolverData::interruptFromCallbackWithData(int callbackType, double objectiveValue,
                                                    const char* message) const {
    HgCallback& callback = *mipSolver.callback;
    // An inactive callback costs nothing: no figures are gathered and the answer is no interrupt.
    if (!callback.callbackActive(callbackType)) return false;
    setCallbackDataOut(objectiveValue);
    // No model status is set here; acting on a true result is left to the caller.
    return callback.callbackAction(callbackType, message);
}

void HgMipSolverData::queryExternalSolution(double objectiveValue, ExternalMipSolutionQueryOrigin origin) {
    HgCallback& callback = *mipSolver.callback;
    if (!callback.user_callback || !callback.callbackActive(kCallbackMipUserSolution)) return;
    setCallbackDataOut(objectiveValue);
    callback.data_out.external_solution_query_origin = static_cast<int>(origin);
    // Clearing the input before the call keeps an answer to an earlier query from being taken for
    // a new one.
    callback.clearHgCallbackInput();
    callback.callbackAction(kCallbackMipUserSolution, "MIP User solution");
    if (!callback.data_in.user_has_solution) return;
    const HgLp& origModel = *mipSolver.origModel;
    const std::vector<double>& point = callback.data_in.user_solution;
    // The point must have one value per column of the original model; one of another length is
    // dropped without a message.
    if (point.size() != static_cast<std::size_t>(origModel.num_col_)) return;
    double boundViolation = 0;
    double rowViolation = 0;
    double integralityViolation = 0;
    HgCDouble objective = 0;
    if (mipSolver.solutionFeasible(&origModel, point, boundViolation, rowViolation, integralityViolation, objective)) {
        const std::vector<double> reduced = reducedPrimalSolution(postsolveStack, point);
        const double sense = origModel.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
        // addIncumbent gets the objective of the presolved minimisation without its offset. For a
        // maximisation with objective 50 and a presolved offset of -10 that is -50 + 10 = -40.
        HgCDouble internal = objective * sense;
        internal -= mipSolver.model->offset_;
        addIncumbent(reduced, static_cast<double>(internal), kSolutionSourceUserSolution, true, true);
    } else {
        hgLogUser(mipSolver.options->log_options, HgLogType::kWarning,
                  "User-supplied solution has with objective %g has violations: bound = %.4g; integrality = %.4g; "
                  "row = %.4g\n",
                  static_cast<double>(objective), boundViolation, integralityViolation, rowViolation);
    }
}

}  // namespace linh
