/*
 * Holds the outer layer of a branch and cut run: the result fields, the test of a point against a
 * model, the start heuristics and the closing report. The constructor may take over a start point
 * with its violations, and cleanupSolve later decides from these fields whether there is an
 * answer. cleanupSolve also turns the bounds of the solver data, kept as a minimisation without
 * the offset, into the reported ones. feasibilityJump and lsMIP run the two start heuristics, and
 * chooseLmFj offers the points held in the solver data to the incumbent check. These steps work on
 * mipData, which must exist before they are called. The terminator lets concurrent instances stop
 * one another through a shared array of status slots.
 */
#include "solvers/linh/mip/driver/HgMipSolver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/ls_mip/LsMipSolverLauncher.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// The null record and the instance -1 turn terminate into a no-op and make terminationStatus
// answer kNotset. The slots themselves are not freed here.
void HgTerminator::clear() {
    numInstances = 0;
    myInstance = -1;
    record = nullptr;
}

// Keeps the pointer without copying the slots: the array must hold num_instances entries and
// outlive its use here.
void HgTerminator::initialise(int num_instances, int my_instance, HgTerminationSlot* termination_record) {
    numInstances = num_instances;
    myInstance = my_instance;
    record = termination_record;
}

void HgTerminator::terminate() {
    if (record == nullptr || myInstance < 0) return;
    // An instance writes its own slot; the others notice when they scan the array. Relaxed order
    // is enough for the status value itself, but it publishes no other data along with it.
    record[myInstance].store(HgModelStatus::kInterruptedBySolver, std::memory_order_relaxed);
}

HgModelStatus HgTerminator::terminationStatus() const {
    if (numInstances <= 0 || record == nullptr) return HgModelStatus::kNotset;
    // The scan includes the instance's own slot and returns the first status set, in index order:
    // with slots {kNotset, kInterruptedBySolver} both instances read kInterruptedBySolver.
    for (int i = 0; i < numInstances; ++i) {
        const HgModelStatus status = record[i].load(std::memory_order_relaxed);
        if (status != HgModelStatus::kNotset) return status;
    }
    return HgModelStatus::kNotset;
}

void HgTerminator::report(const HgLogOptions& log_options) const {
    hgLogUser(log_options, HgLogType::kInfo, "Terminator:        \n");
    for (int i = 0; i < numInstances; ++i)
        hgLogUser(log_options, HgLogType::kInfo, " %20d\n",
                  static_cast<int>(record[i].load(std::memory_order_relaxed)));
}

// The callback, options and model are kept as pointers, so they must outlive the solver. `model`
// and `origModel` start out as the same model; the bounds start infinitely far apart, which stands
// for nothing known yet.
HgMipSolver::HgMipSolver(HgCallback& user_callback, const HgOptions& solver_options, const HgLp& lp,
                         const HgSolution& start, bool is_submip, int level)
    : callback(&user_callback),
      options(&solver_options),
      model(&lp),
      origModel(&lp),
      modelStatus(HgModelStatus::kNotset),
      solutionObjective(kHgInf),
      boundViolation(0),
      integralityViolation(0),
      rowViolation(0),
      dualBound(-kHgInf),
      primalBound(kHgInf),
      gap(kHgInf),
      nodeCount(0),
      totalLpIterations(0),
      primalDualIntegral(0),
      improvingSolutionFile(nullptr),
      submip(is_submip),
      submipLevel(level),
      maxSubmipLevel(0),
      rootBasis(nullptr),
      pscostInit(nullptr),
      cliqueTableInit(nullptr),
      implicationsInit(nullptr),
      runCallCount(0),
      feasibilityJumpCount(0),
      lsMipCount(0),
      terminationStatus(HgModelStatus::kNotset) {
    timer.report_clocks = options->output_flag && options->log_to_console;
    terminator.clear();
    terminator.initialise(0, -1, nullptr);
    // A start point of the wrong length is ignored. One of the right length is kept even when it
    // is infeasible, as the verdict of solutionFeasible is not used here: the stored violations
    // let cleanupSolve judge it.
    if (start.value_valid && start.col_value.size() == static_cast<std::size_t>(lp.num_col_)) {
        HgCDouble objective = 0;
        solutionFeasible(origModel, start.col_value, boundViolation, rowViolation, integralityViolation, objective);
        solutionObjective = static_cast<double>(objective);
        solution = start.col_value;
    }
}

// Measures the whole point without stopping at the first violation, so the outputs are complete
// also when the result is false. `x` needs a value for each column of `lp`. Bound violations
// within the tolerance are recorded as 0, integrality violations as they are: with tolerance 1e-6,
// a bound missed by 5e-7 leaves 0, while the integer value 2.9999999 records 1e-7.
bool HgMipSolver::solutionFeasible(const HgLp* lp, const std::vector<double>& x, double& boundViolation_,
                                   double& rowViolation_, double& integralityViolation_, HgCDouble& objective) const {
    const double tol = options->mip_feasibility_tolerance;
    boundViolation_ = 0;
    rowViolation_ = 0;
    integralityViolation_ = 0;
    objective = lp->offset_;
    // A model without integer columns may leave the integrality vector empty, so it must not be
    // indexed then.
    const bool has_integrality = !lp->integrality_.empty();
    for (int col = 0; col < lp->num_col_; ++col) {
        const auto j = static_cast<std::size_t>(col);
        const double value = x[j];
        objective += lp->col_cost_[j] * value;
        if (has_integrality && lp->integrality_[j] == HgVarType::kInteger)
            integralityViolation_ = std::max(std::fabs(value - std::round(value)), integralityViolation_);
        const double lower = lp->col_lower_[j];
        const double upper = lp->col_upper_[j];
        // Each violation is the difference tested against tol, as the final
        // check of the answer counts it: `value < lower - tol` rounds
        // lower - tol and passes points that check then finds outside.
        if (lower - value > tol)
            boundViolation_ = std::max(lower - value, boundViolation_);
        else if (value - upper > tol)
            boundViolation_ = std::max(value - upper, boundViolation_);
    }
    // The rows are judged by the row rule (calculateRowSums): the integer
    // columns at their integers and the fixed ones on the side;
    // rowViolation_ is the largest difference of a broken row.
    std::vector<zb::math::row_sum> sums;
    calculateRowSums(*lp, x, sums);
    bool rowsHold = true;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const zb::math::row_judgement j = zb::math::judge_row(sums[i], lp->row_lower_[i], lp->row_upper_[i], tol);
        if (!j.broken) continue;
        rowsHold = false;
        // A NaN excess is recorded as infinite. Left as NaN, it would be lost at the next broken
        // row, because std::max returns its first argument when a comparison with NaN fails.
        rowViolation_ = std::max(std::isnan(j.excess) ? kHgInf : std::fabs(j.excess), rowViolation_);
    }
    // The rows count through the verdicts of judge_row, not by comparing rowViolation_ with the
    // tolerance, so the row rule alone decides them.
    return tol >= boundViolation_ && tol >= integralityViolation_ && rowsHold;
}

// Closes the improving-solution file when cleanupSolve has not done so already.
HgMipSolver::~HgMipSolver() {
    if (improvingSolutionFile != nullptr) std::fclose(improvingSolutionFile);
}

// Joins this solver to a group of concurrent instances; an earlier termination status is dropped,
// so that it does not count for the new run.
void HgMipSolver::initialiseTerminator(int numInstances, int myInstance, HgTerminationSlot* record) {
    terminationStatus = HgModelStatus::kNotset;
    terminator.clear();
    terminator.initialise(numInstances, myInstance, record);
}

// Gives a sub-MIP the parent's own slot and instance number, so a termination of either is seen by
// both. When the parent's terminator reports no concurrency, this one stays cleared.
void HgMipSolver::initialiseTerminator(const HgMipSolver& parent) {
    terminator.clear();
    if (parent.terminator.concurrency() > 0) {
        terminationStatus = HgModelStatus::kNotset;
        terminator.initialise(parent.terminator.numInstances, parent.terminator.myInstance, parent.terminator.record);
    }
}

// A negative count gives an empty record. The slots are set to kNotset one by one, since
// terminationStatus takes another value as a request to stop.
HgTerminationRecord HgMipSolver::initialiseTerminatorRecord(int n) {
    HgTerminationRecord record(static_cast<std::size_t>(std::max(n, 0)));
    for (HgTerminationSlot& slot : record) slot.store(HgModelStatus::kNotset, std::memory_order_relaxed);
    return record;
}

// Settles the final status, bounds and gap and prints the report. The order matters: the point is
// tested against the objective bound before its feasibility is taken, the bounds get their offset
// before their sign, and the gap is computed from the finished bounds.
void HgMipSolver::cleanupSolve() {
    HgMipSolverData& data = *mipData;
    // A run that was told to stop reports the interruption; otherwise a top-level solver tells the
    // others to stop. A sub-MIP must not, since it shares its parent's slot and would end the
    // parent's search too.
    if (terminator.concurrency() > 0) {
        if (data.terminatorTerminated())
            modelStatus = HgModelStatus::kInterruptedBySolver;
        else if (!submip)
            data.terminatorTerminate();
    }
    data.printDisplayLine(kSolutionSourceCleanup);
    data.updatePrimalDualIntegral(data.lowerBound, data.lowerBound, data.upperBound, data.upperBound);

    const double tol = options->mip_feasibility_tolerance;
    // No point at or above the objective bound is an answer, also one a
    // limit stopped the search with: the bound asked for discards it.
    if (!submip && options->objective_bound < kHgInf && solutionObjective < kHgInf &&
        !(data.upperBound + model->offset_ < options->objective_bound)) {
        // Discarding the point makes `feasible` false below. With an objective bound of 100, an
        // upper bound of 90 and an offset of 10, the total of 100 is not below the bound and the
        // point goes.
        solution.clear();
        solutionObjective = kHgInf;
    }
    // A finite solutionObjective stands for having a point at all. The stored violations are
    // tested again because a start point may have been kept while infeasible.
    const bool feasible =
        solutionObjective < kHgInf && tol >= boundViolation && tol >= integralityViolation && tol >= rowViolation;
    dualBound = data.lowerBound;
    // With a nonzero cost scale the scaled objective is taken to be integral, so the dual bound
    // can be rounded up: a lower bound of 12.3 with scale 2 gives 24.6, then 25, then 12.5.
    // Subtracting the tolerance keeps a bound just above an integer from jumping a whole step, and
    // the maximum keeps the result from falling below the lower bound.
    const double scale = data.objectiveFunction.getCostScale();
    if (scale != 0.0 && std::isfinite(dualBound))
        dualBound = std::max(data.lowerBound, std::ceil(data.lowerBound * scale - data.feasibilityTolerance) / scale);
    const double offset = model->offset_;
    // The offset is added after the rounding, because the cost scale belongs to the objective
    // without it.
    dualBound += offset;
    primalBound = data.upperBound + offset;
    // Rounding may lift the dual bound above the primal one; capping it keeps the gap meaningful.
    // This must precede the sign change below, which reverses the order of the two bounds.
    dualBound = std::min(dualBound, primalBound);
    nodeCount = data.numNodes;
    totalLpIterations = data.totalLpIterations;
    primalDualIntegral = data.primalDualIntegral.value;
    if (origModel->sense_ == ObjSense::kMaximize) {
        dualBound = -dualBound;
        primalBound = -primalBound;
    }
    // A limit or interruption status stays as it is. kInfeasible is decided again here: a search
    // that ran out of nodes while holding a feasible point has proved that point optimal.
    if (modelStatus == HgModelStatus::kNotset || modelStatus == HgModelStatus::kInfeasible)
        modelStatus = feasible ? HgModelStatus::kOptimal : HgModelStatus::kInfeasible;
    // The search discards every node and point at or above the objective bound: without a point below it the
    // model may still be feasible, so the answer is that no point beats the bound, never infeasibility, nor an
    // optimum at a point the bound discards.
    // (A sub-MIP gets its parent's cutoff as its bound: its parent reads its statuses as they are.)
    const bool bound_cuts_all = !submip && options->objective_bound < kHgInf &&
                                !(feasible && data.upperBound + offset < options->objective_bound);
    // Statuses such as a limit or an interruption are kept, as the search then did not finish.
    // With a bound of 100, a feasible point at 90 stays optimal, while a finished search without a
    // point becomes kObjectiveBound.
    if (bound_cuts_all && (modelStatus == HgModelStatus::kOptimal || modelStatus == HgModelStatus::kInfeasible))
        modelStatus = HgModelStatus::kObjectiveBound;
    // Runs after the status is settled, since the check judges the finished answer. A fault
    // overrides whatever status was reached.
    if (data.knownPoint != nullptr) {
        data.knownPoint->checkAnswer();
        if (data.knownPoint->faulted()) modelStatus = HgModelStatus::kSolveError;
    }
    // The clocks are stopped before the report reads them. They are tested first, as this method
    // can be reached without the solve clock running, for example from feasibilityJump.
    if (analysis.mipTimerRunning(kMipClockSolve)) analysis.mipTimerStop(kMipClockSolve);
    if (timer.running(HgTimer::kRunClock)) timer.stop(HgTimer::kRunClock);

    // A dash means there is no point; "infeasible" means there is one, but its violations exceed
    // the tolerance.
    const char* solutionStatus = solutionObjective == kHgInf ? "-" : feasible ? "feasible" : "infeasible";
    // The gap is relative to the primal bound: 200 against 190 gives 10 / 200 = 0.05. Absolute
    // values make it work for both senses and for an infinite bound of either sign. A zero primal
    // bound cannot be divided by, so the gap is 0 when the dual bound is 0 too and infinite
    // otherwise.
    if (std::fabs(primalBound) == kHgInf)
        gap = kHgInf;
    else if (primalBound == 0.0)
        gap = dualBound == 0.0 ? 0.0 : kHgInf;
    else
        gap = std::fabs(primalBound - dualBound) / std::fabs(primalBound);

    const HgLogOptions& log_options = options->log_options;
    hgLogUser(log_options, HgLogType::kInfo,
              "\n************************************************** Solving report "
              "**************************************************\n");
    hgLogUser(log_options, HgLogType::kInfo, "       Solver name = %s\n", solverName.c_str());
    if (!origModel->model_name_.empty())
        hgLogUser(log_options, HgLogType::kInfo, "        Model name = %s\n", origModel->model_name_.c_str());
    hgLogUser(log_options, HgLogType::kInfo, "      Model status = %s(%d)\n",
              utilModelStatusToString(modelStatus).c_str(), static_cast<int>(modelStatus));
    hgLogUser(log_options, HgLogType::kInfo, "      Primal bound = %.12g\n", userObjective(primalBound));
    const std::string gapText = getGapString(gap, primalBound, options);
    hgLogUser(log_options, HgLogType::kInfo, "        Dual bound = %.12g;  Gap = %s\n", userObjective(dualBound),
              gapText.c_str());
    if (!options->timeless_log)
        hgLogUser(log_options, HgLogType::kInfo, "Prim-Dual integral = %.12g\n", primalDualIntegral);
    hgLogUser(log_options, HgLogType::kInfo, "   Solution status = %s\n", solutionStatus);
    if (solutionObjective != kHgInf) {
        hgLogUser(log_options, HgLogType::kInfo, "   Objective value = %.9f\n", userObjective(solutionObjective));
        hgLogUser(log_options, HgLogType::kInfo,
                  "   Bound violation = %.12g;  integrality violation = %.12g;  row violation = %.12g\n",
                  boundViolation, integralityViolation, rowViolation);
    }
    if (!options->timeless_log)
        hgLogUser(log_options, HgLogType::kInfo,
                  "   Total node time = %.3f (sec);  {presolve time = %.3f;  solve time = %.3f;  postsolve time = "
                  "%.3f (sec)}\n",
                  timer.read(HgTimer::kRunClock), analysis.mipTimerRead(kMipClockPresolve),
                  analysis.mipTimerRead(kMipClockSolve), analysis.mipTimerRead(kMipClockPostsolve));
    // The casts match the counters to the %zu of the format, as variadic arguments are not
    // converted to the type a format expects.
    hgLogUser(
        log_options, HgLogType::kInfo,
        " Max sub-MIP depth = %d; Nodes = %zu; Repair LPs = %zu (%zu feasible; %zu iterations); LP total iter "
        "= %zu; strong br. iter = %zu; separation iter = %zu; heuristics iter = %zu\n",
        maxSubmipLevel, static_cast<std::size_t>(data.numNodes), static_cast<std::size_t>(data.totalRepairLps),
        static_cast<std::size_t>(data.totalRepairLpsFeasible), static_cast<std::size_t>(data.totalRepairLpIterations),
        static_cast<std::size_t>(data.totalLpIterations), static_cast<std::size_t>(data.strongBranchLpIterations),
        static_cast<std::size_t>(data.separationLpIterations), static_cast<std::size_t>(data.heuristicLpIterations));
    for (int k = 0; k < kNumSubMipKinds; ++k) {
        const HgSubMipRecord& r = data.primalHeuristics.subMipRecords[static_cast<std::size_t>(k)];
        // A kind that was only skipped still gets its line; one that was neither called nor
        // skipped is left out.
        if (r.calls == 0 && r.skipped == 0) continue;
        // The zero-filled buffer is an empty string, so the line simply ends after the iterations
        // when times are left out of the log.
        std::array<char, 64> seconds{};
        if (!options->timeless_log) std::snprintf(seconds.data(), seconds.size(), "; time = %.3f (sec)", r.seconds);
        hgLogUser(
            log_options, HgLogType::kInfo,
            "   Sub-MIPs %-17s = %zu (%zu skipped; %zu improving; %zu infeasible); nodes = %zu; LP iter = %zu%s\n",
            subMipKindName(static_cast<HgSubMipKind>(k)), static_cast<std::size_t>(r.calls),
            static_cast<std::size_t>(r.skipped), static_cast<std::size_t>(r.improving),
            static_cast<std::size_t>(r.infeasible), static_cast<std::size_t>(r.nodes),
            static_cast<std::size_t>(r.lpIterations), seconds.data());
    }
    if (!submip) analysis.reportMipTimer();
    if (improvingSolutionFile != nullptr) {
        std::fclose(improvingSolutionFile);
        // The destructor closes the file when this pointer is set, so it must be null after the
        // close here.
        improvingSolutionFile = nullptr;
    }
}

// Formats a gap given as a fraction as a percentage, together with the tolerance that applies to
// it.
std::string HgMipSolver::getGapString(double gapValue, double primal, const HgOptions* solverOptions) {
    if (gapValue >= kHgInf) return "inf";
    // The second argument is a tenth of the gap fraction, held between 1e-6 and 0.01: a gap of
    // 0.05 gives 0.005, a gap of 0.5 gives 0.01 and a zero gap 1e-6.
    const auto percent = hgDoubleToString(100.0 * gapValue, std::max(1e-6, std::min(0.1 * gapValue, 0.01)));
    double tolerance = solverOptions->mip_rel_gap;
    std::array<char, 128> text{};
    // An absolute gap above the feasibility tolerance is turned into a relative one, and the
    // looser of the two is shown: mip_rel_gap 1e-4 and mip_abs_gap 1 at a primal bound of 200 give
    // 0.005, shown as 0.5 %. At a zero primal bound the quotient would be infinite, so that text
    // is written without dividing.
    if (solverOptions->mip_abs_gap > solverOptions->mip_feasibility_tolerance) {
        if (primal == 0.0) {
            std::snprintf(text.data(), text.size(), "%s %% (tolerance: inf)", percent.data());
            return text.data();
        }
        tolerance = std::max(tolerance, solverOptions->mip_abs_gap / std::fabs(primal));
    }
    // With a zero tolerance the gap stands alone, without a tolerance in brackets.
    if (tolerance == 0.0) {
        std::snprintf(text.data(), text.size(), "%s %%", percent.data());
    } else if (tolerance >= kHgInf) {
        std::snprintf(text.data(), text.size(), "%s %% (tolerance: inf)", percent.data());
    } else {
        const auto tolText = hgDoubleToString(100.0 * tolerance, std::max(1e-6, std::min(0.1 * tolerance, 0.01)));
        std::snprintf(text.data(), text.size(), "%s %% (tolerance: %s %%)", percent.data(), tolText.data());
    }
    return text.data();
}

// Copies the cuts of the current LP relaxation into the callback output and then raises the cut
// pool callback. The output is cleared first, so that nothing from an earlier callback remains
// next to the cuts.
void HgMipSolver::callbackGetCutPool() const {
    HgMipSolverData& data = *mipData;
    HgCallback& cb = *callback;
    cb.clearHgCallbackOutput();
    HgCallbackOutput& out = cb.data_out;
    HgSparseMatrix matrix;
    data.lpRelaxation.getCutPool(out.cutpool_num_col, out.cutpool_num_cut, out.cutpool_lower, out.cutpool_upper,
                                 matrix);
    out.cutpool_start = matrix.start_;
    out.cutpool_index = matrix.index_;
    out.cutpool_value = matrix.value_;
    data.interruptFromCallbackWithData(kCallbackMipCutPool, solutionObjective, "MIP cut pool");
}

// Runs the heuristic of the solver data under its clock and logs the time taken. It can end the
// solve: on infeasibility it sets modelStatus and runs cleanupSolve itself, so callers must look
// at modelStatus before going on.
void HgMipSolver::feasibilityJump() {
    ++feasibilityJumpCount;
    hgLogDev(options->log_options, HgLogType::kInfo, "Feasibilty Jump : starting <%zd> heuristics\n",
             static_cast<std::ptrdiff_t>(feasibilityJumpCount));
    analysis.mipTimerStart(kMipClockFeasibilityJump);
    const double start = HgTimer::getWallTime();
    const HgModelStatus status = mipData->feasibilityJump();
    const double elapsed = (HgTimer::getWallTime() - start) * 1e6;
    const double ms = elapsed / 1000;
    const double s = ms / 1000;
    const double minutes = s / 60;
    // The largest fitting unit is tried first, and minutes are used only above 3: 150 seconds show
    // as 150.000 (sec), 240 seconds as 4.000 (min) and half a second as 500.000 (ms).
    double shown = elapsed;
    const char* unit = "mks";
    if (minutes > 3) {
        shown = minutes;
        unit = "min";
    } else if (s > 1) {
        shown = s;
        unit = "sec";
    } else if (ms > 1) {
        shown = ms;
        unit = "ms";
    }
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.3f (%s)", shown, unit);
    hgLogDev(options->log_options, HgLogType::kInfo, "Feasibilty Jump : execution time = %s\n", text.data());
    analysis.mipTimerStop(kMipClockFeasibilityJump);
    // Reached after the clock has stopped, so the clock table printed by cleanupSolve includes
    // this run. A status set earlier is not overwritten.
    if (modelStatus == HgModelStatus::kNotset && status == HgModelStatus::kInfeasible) {
        modelStatus = HgModelStatus::kInfeasible;
        cleanupSolve();
    }
}

// Each call uses up one of the allowed repeats, whether or not it finds a point; once they are
// spent the method returns at once.
void HgMipSolver::lsMIP() {
    if (lsMipCount >= options->mip_heuristic_ls_mip_repeat) return;
    ++lsMipCount;
    // The run leaves the options, and so the log switch, as the caller set them.
    hgLogDev(options->log_options, HgLogType::kInfo, "Starting local MIP heuristics <%zd>\n",
             static_cast<std::ptrdiff_t>(lsMipCount));
    analysis.mipTimerStart(kMipClockLsMip);
    common_settings settings;
    settings.feasibility_tol = options->mip_feasibility_tolerance;
    settings.relative_cutoff = options->mip_heuristic_ls_mip_rel_timeout;
    settings.absolute_cutoff = options->mip_heuristic_ls_mip_abs_timeout;
    settings.speed_lb = options->mip_heuristic_ls_mip_speed_lb;
    // The search never runs past the solve's own time limit.
    if (options->time_limit < kHgInf)
        settings.absolute_cutoff =
            std::min(settings.absolute_cutoff, std::max(0.0, options->time_limit - timer.read(HgTimer::kRunClock)));
    ls_mip_solver_launcher launcher(*model, settings);
    // The run writes its objective and point straight into the solver data, where chooseLmFj picks
    // them up.
    const int result = launcher.run(mipData->lsMipObjective, mipData->lsMipSolution);
    analysis.mipTimerStop(kMipClockLsMip);
    // Both outcomes are only logged and leave modelStatus alone, since a heuristic without a point
    // says nothing about feasibility.
    if (result == ls_mip_status::kLoadFailed)
        hgLogDev(options->log_options, HgLogType::kWarning, "Failed to load model for lsMIP\n");
    else if (result == ls_mip_status::kNotFound)
        hgLogDev(options->log_options, HgLogType::kInfo, "Time limit reached for lsMIP\n");
}

// Offers the stored heuristic points to trySolution. A point counts only when its heuristic is
// switched on and the vector is not empty.
void HgMipSolver::chooseLmFj() {
    HgMipSolverData& data = *mipData;
    std::vector<double>& fj = data.feasibilityJumpSolution;
    std::vector<double>& lm = data.lsMipSolution;
    const bool runLm = options->mip_heuristic_run_ls_mip;
    const bool runFj = options->mip_heuristic_run_feasibility_jump;
    if (!runLm) {
        if (runFj && !fj.empty()) data.trySolution(fj, kSolutionSourceNone);
    } else if (!runFj) {
        if (!lm.empty()) data.trySolution(lm, kSolutionSourceNone);
    } else {
        if (lm.size() != fj.size())
            hgLogUser(options->log_options, HgLogType::kInfo,
                      "Different solution sizes lm_sol.size = %zu, fj_sol.size = %zu\n", lm.size(), fj.size());
        // The comparison goes through the points entry by entry, so it needs equal sizes. An empty
        // point beside a filled one fails this test and goes to the branch below.
        if (!fj.empty() && lm.size() == fj.size()) {
            // Feasibility jump reports its objective with the model's offset,
            // LS-MIP without: both are compared with it.
            const double fjObjective = data.feasibilityJumpObjective;
            const double lmObjective = data.lsMipObjective + model->offset_;
            // The difference of the objectives in percent of the larger one; it goes to the log
            // and plays no part in the choice.
            const double tolerance =
                std::fabs(lmObjective - fjObjective) * 100 / std::fabs(std::max(fjObjective, lmObjective));
            double squares = 0;
            double fjSquares = 0;
            double lmSquares = 0;
            for (std::size_t i = 0; i < fj.size(); ++i) {
                squares += (fj[i] - lm[i]) * (fj[i] - lm[i]);
                fjSquares += fj[i] * fj[i];
                lmSquares += lm[i] * lm[i];
            }
            // The distance between the points in percent of the longer one: (3, 4) and (3, 0) give
            // 100 * sqrt(16 / 25) = 80. Like the tolerance, it is only logged.
            const double relNorm = 100 * std::sqrt(squares / std::max(lmSquares, fjSquares));
            // The lower objective is better, as the model is minimised; on a tie the LS-MIP point
            // goes first.
            const bool fjBetter = lmObjective > fjObjective;
            hgLogUser(options->log_options, HgLogType::kInfo,
                      "%s found better solution fj_obj_value = %f, lm_obj_value = %f, tolerance = %f %%, "
                      "rel_norm = %f %%\n",
                      fjBetter ? "FJ" : "LM", fjObjective, lmObjective, tolerance, relNorm);
            // The better point goes first; the other is tried as well, since
            // the incumbent check may refuse the first.
            data.trySolution(fjBetter ? fj : lm, kSolutionSourceNone);
            data.trySolution(fjBetter ? lm : fj, kSolutionSourceNone);
        } else {
            // A run that found nothing leaves the other's point to be tried.
            if (!fj.empty()) data.trySolution(fj, kSolutionSourceNone);
            if (!lm.empty()) data.trySolution(lm, kSolutionSourceNone);
        }
    }
    // Both points are used up here, also one whose heuristic is switched off, so a later call does
    // not offer them again.
    fj.clear();
    lm.clear();
}

}  // namespace linh
