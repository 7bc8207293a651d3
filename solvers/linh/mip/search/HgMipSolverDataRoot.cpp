// The root node: its LP, the separation rounds with their stopping rules,
// the root heuristics, the two background tasks (symmetry detection and the
// analytic centre) and the decision to restart, ending with the root queued
// as the first open node.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgSeparation.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

using Status = HgLpRelaxation::Status;

// Shares of inactive integer columns that make the root restart.
constexpr double kEarlyRestartShare = 10.0;
// Both shares are percentages, as returned by percentageInactiveIntegers: 2.5 means 25 of 1000
// integer columns, not a factor of 2.5.
constexpr double kLateRestartShare = 2.5;
// Rounds over which the root's recent bound gain is measured.
constexpr int kGainWindow = 5;

}  // namespace

// ---- background tasks ----

HgMipSolverData::RootTasks::RootTasks() {
    // The group exists only when the calling thread has a task deque. Without it, syncNewest and
    // cancelAndWait do nothing.
    if (linhg::parallel::currentDeque() != nullptr) group.emplace();
}

// Waits for the task spawned last, so tasks must be joined in the reverse of their spawning order.
// run() spawns symmetry detection first and the analytic centre second, hence the centre has to be
// finished before the symmetries.
void HgMipSolverData::RootTasks::syncNewest() {
    if (group) linhg::parallel::sync();
}

// Cancelling alone is not enough: the tasks hold raw pointers to this object and to the detection
// data, so the caller must also wait until they have ended before changing or freeing either.
void HgMipSolverData::RootTasks::cancelAndWait() {
    if (!group) return;
    group->cancel();
    group->taskWait();
}

// Solves the LP relaxation with zero costs by an interior point method on a copy of the model. The
// task writes analyticCenterStatus and analyticCenter, so neither may be read before
// finishAnalyticCenterComputation has synchronised with it.
void HgMipSolverData::startAnalyticCenterComputation(RootTasks& tasks) {
    tasks.spawn([this]() {
        linh_solver ipm;
        ipm.setOptionValue("output_flag", false);
        ipm.setOptionValue("presolve", "false");
        ipm.setOptionValue("solver", "ipm2");
        ipm.setOptionValue("ipm_iteration_limit", 200);
        // Crossover would move the point to a vertex, and the interior position is the very thing
        // wanted here.
        ipm.setOptionValue("run_crossover", "false");
        ipm.setOptionValue("run_centring", true);
        HgLp centreModel = *mipSolver.model;
        // With no objective only the barrier terms pull on the point, which draws it to the middle
        // of the feasible region. Clearing the integrality below keeps the model a pure LP.
        centreModel.col_cost_.assign(static_cast<std::size_t>(centreModel.num_col_), 0.0);
        centreModel.integrality_.clear();
        // The task runs on a worker thread: the user's callback stays with
        // the MIP thread.
        ipm.passModel(std::move(centreModel));
        ipm.run();
        if (!mipSolver.submip) mipSolver.analysis.addSubSolverCallTime(ipm.getSubSolverCallTime(), true);
        const std::vector<double>& centre = ipm.getSolution().col_value;
        // A run that yields no full point stores nothing, so status and centre keep their previous
        // values.
        if (static_cast<int>(centre.size()) == mipSolver.model->num_col_) {
            analyticCenterStatus = ipm.getModelStatus();
            analyticCenter = centre;
        }
    });
}

// Fixes columns that the centre places at a bound. The analytic centre lies in the relative
// interior of the feasible region, so a column at its bound there has that value in the whole
// region, and fixing it loses no solution.
void HgMipSolverData::finishAnalyticCenterComputation(RootTasks& tasks) {
    tasks.syncNewest();
    // Set before the status is looked at, so a failed computation also counts as done and is not
    // started again by a later run.
    analyticCenterComputed = true;
    if (analyticCenterStatus != HgModelStatus::kOptimal) return;
    const HgLp& model = *mipSolver.model;
    int numFixed = 0;
    int numIntegerFixed = 0;
    for (int col = 0; col < model.num_col_ && !domain.infeasible; ++col) {
        const double lower = domain.colLower[col];
        const double upper = domain.colUpper[col];
        if (lower == upper) continue;
        const std::size_t c = static_cast<std::size_t>(col);
        // The tolerance shrinks with the width of narrow domains, so that a point inside is not
        // taken for one at the bound. With a feasibility tolerance of 1e-6, a width of 0.01 gives
        // 1e-8, while a width of 50 gives 1e-6.
        const double tol = std::min(1.0, upper - lower) * feasibilityTolerance;
        if (analyticCenter[c] <= model.col_lower_[c] + tol)
            domain.changeBound(HgBoundType::kUpper, col, model.col_lower_[c], HgDomain::Reason::unspecified());
        else if (analyticCenter[c] >= model.col_upper_[c] - tol)
            domain.changeBound(HgBoundType::kLower, col, model.col_upper_[c], HgDomain::Reason::unspecified());
        else
            continue;
        ++numFixed;
        if (model.integrality_[c] == HgVarType::kInteger) ++numIntegerFixed;
    }
    if (numFixed > 0)
        hgLogDev(mipSolver.options->log_options, HgLogType::kInfo,
                 "Fixing %d columns (%d integers) sitting at bound at analytic center\n", numFixed, numIntegerFixed);
    // The fixings above only change single bounds; this derives what follows from them, and may
    // find the domain infeasible. The caller learns of that from its next evaluateRootLp.
    domain.propagate();
}

// Loads the graph on the calling thread and spawns only the search itself. On return symData is
// either null, with detection switched off, or owns the data that the running task works on.
void HgMipSolverData::startSymmetryDetection(RootTasks& tasks, std::unique_ptr<SymmetryDetectionData>& symData) {
    symData = std::make_unique<SymmetryDetectionData>();
    // The detection task cannot read the MIP's clock: it gets the time left
    // as a deadline, and the process's stop signal.
    const double timeLimit = mipSolver.options->time_limit;
    auto deadline = std::chrono::steady_clock::time_point::max();
    if (timeLimit < kHgInf) {
        // Clamped at zero when the limit has already passed. The cap of 1e9 seconds below keeps
        // the conversion in range: with a nanosecond clock it is 1e18 ticks, which fits a signed
        // 64-bit count, where a huge user limit would overflow.
        const double left = std::max(0.0, timeLimit - mipSolver.timer.read(HgTimer::kRunClock));
        deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                          std::chrono::duration<double>(std::min(left, 1e9)));
    }
    symData->symDetection.setLimits(deadline, globalTimer);
    symData->symDetection.loadModelAsGraph(presolvedModel, mipSolver.options->small_matrix_value);
    symmetryDetectionEnabled = symData->symDetection.initializeDetection();
    if (!symmetryDetectionEnabled) {
        symData.reset();
        return;
    }
    // The task gets the bare pointer, so symData must not be reset before the task has been joined
    // or cancelled and waited for.
    SymmetryDetectionData* detection = symData.get();
    tasks.spawn([detection]() {
        const auto start = std::chrono::steady_clock::now();
        detection->symDetection.run(detection->symmetries);
        detection->detectionTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
}

// Needs a non-null symData, and the analytic centre task must have been joined before, since
// syncNewest waits for the newest task.
void HgMipSolverData::finishSymmetryDetection(RootTasks& tasks, std::unique_ptr<SymmetryDetectionData>& symData) {
    tasks.syncNewest();
    mipSolver.analysis.mipTimerAdd(kMipClockSymmetryDetection, 1, symData->detectionTime);
    symmetries = std::move(symData->symmetries);
    std::string report;
    // No generators means nothing to exploit, so the flag also keeps a later run from detecting
    // again.
    if (symmetries.numFoundGenerators == 0) {
        symmetryDetectionEnabled = false;
        report = "No symmetry present";
    } else if (symmetries.orbitopeMatrices.empty()) {
        report = hgFormatToString("Found generators = %d", symmetries.numFoundGenerators);
    } else if (symmetries.numKeptGenerators != 0) {
        report = hgFormatToString("Found generators = %d;  full orbitopes = %d;  acting on %d columns",
                                  symmetries.numKeptGenerators, static_cast<int>(symmetries.orbitopeMatrices.size()),
                                  symmetries.numOrbitopeColumns());
    } else {
        report =
            hgFormatToString("Found full orbitopes = %d  acting on %d columns",
                             static_cast<int>(symmetries.orbitopeMatrices.size()), symmetries.numOrbitopeColumns());
    }
    hgLogDev(mipSolver.options->log_options, HgLogType::kInfo, "Symmetry detection completed: %s\n", report.c_str());
    // The symmetries have been moved out by now. Clearing the pointer also tells evaluateRootNode
    // that the detection time has been booked, so it is not added twice.
    symData.reset();
    for (HgOrbitopeMatrix& orbitope : symmetries.orbitopeMatrices) orbitope.determineOrbitopeType(cliqueTable);
    // From here on evaluateRootLp applies orbital fixing, because it tests globalOrbits in each
    // pass.
    if (symmetries.numKeptGenerators != 0) {
        StabilizerOrbitWorkspace workspace;
        globalOrbits = symmetries.computeStabilizerOrbits(domain, workspace);
    }
}

// ---- the root LP ----

namespace {

// Raises the dual bound, following it in the primal-dual integral.
void raiseLowerBound(HgMipSolverData& data, double bound) {
    // Written as a negated comparison so that a NaN bound is turned away along with one that does
    // not improve.
    if (!(bound > data.lowerBound)) return;
    const double previous = data.lowerBound;
    data.lowerBound = bound;
    if (!data.mipSolver.submip) data.updatePrimalDualIntegral(previous, bound, data.upperBound, data.upperBound);
}

// The root is closed: infeasible, pruned or solved.
void closeRoot(HgMipSolverData& data, bool boundsMeet) {
    // When the bounds meet, nothing is left to search and the lower bound jumps to the upper one.
    // Otherwise the proven bound stays as it is. In both cases the root counts as one node, one
    // leaf and the full tree weight.
    if (boundsMeet) {
        const double previous = data.lowerBound;
        data.lowerBound = data.upperBound;
        if (!data.mipSolver.submip && previous != data.lowerBound)
            data.updatePrimalDualIntegral(previous, data.lowerBound, data.upperBound, data.upperBound);
    }
    data.prunedTreeWeight = 1.0;
    data.numNodes += 1;
    data.numLeaves += 1;
}

}  // namespace

// Alternates propagation and LP solves until the LP reflects the domain with no bound change
// pending. kInfeasible here means that the root is closed, which includes a root solved by an
// integral LP point or pruned by its bound, so callers must stop on it and not read it as an
// infeasible model.
HgLpRelaxation::Status HgMipSolverData::evaluateRootLp() {
    const HgOptions& options = *mipSolver.options;
    for (;;) {
        domain.propagate();
        if (globalOrbits && !domain.infeasible) {
            // Orbital fixing may cut off a solution as long as a symmetric one remains, so the
            // known point can leave the domain without any error.
            if (knownPoint != nullptr) knownPoint->suspend("orbital fixing in the global domain");
            globalOrbits->orbitalFixing(domain);
        }
        if (domain.infeasible) {
            closeRoot(*this, true);
            return Status::kInfeasible;
        }

        Status status;
        bool freshSolve = true;
        // Pending changes always force a solve. Without any, the last result is reused, unless the
        // solver has no model status yet, as with an LP that was never solved.
        if (!domain.changedCols.empty()) {
            removeFixedIndices();
            lpRelaxation.flushDomain(domain);
        } else if (lpRelaxation.getLpSolver().getModelStatus() != HgModelStatus::kNotset) {
            freshSolve = false;
        }
        if (freshSolve) {
            const std::int64_t itersBefore = lpRelaxation.getNumLpIterations();
            status = lpRelaxation.resolveLp(&domain);
            totalLpIterations += lpRelaxation.getNumLpIterations() - itersBefore;
            averageLpIterations = lpRelaxation.getAvgSolveIters();
            if (status == Status::kOptimal) {
                // An LP optimum without fractional integers solves the root, but only if
                // addIncumbent accepts the point. If it is refused, the evaluation goes on as for
                // a fractional point.
                if (lpRelaxation.getFractionalIntegers().empty() &&
                    addIncumbent(lpRelaxation.getSolution().col_value, lpRelaxation.getObjective(),
                                 kSolutionSourceEvaluateNode)) {
                    mipSolver.modelStatus = HgModelStatus::kOptimal;
                    closeRoot(*this, true);
                    return Status::kInfeasible;
                }
                if (options.mip_heuristic_run_zi_round) primalHeuristics.ziRound(lpRelaxation.getSolution().col_value);
            } else if (status == Status::kUnbounded) {
                // An unbounded relaxation proves the MIP unbounded only if a feasible point is
                // known. Without an incumbent the MIP may still be infeasible.
                mipSolver.modelStatus =
                    incumbent.empty() ? HgModelStatus::kUnboundedOrInfeasible : HgModelStatus::kUnbounded;
                closeRoot(*this, false);
                return Status::kUnbounded;
            } else if (status == Status::kInfeasible) {
                closeRoot(*this, true);
                return Status::kInfeasible;
            }
        } else {
            status = lpRelaxation.getStatus();
        }

        if (HgLpRelaxation::unscaledDualFeasible(status)) {
            // The root's bound, and the reduced-cost thresholds measured
            // from it, stand on what the duals prove, not on the LP's
            // objective.
            const double proven = lpRelaxation.computeDualBound();
            raiseLowerBound(*this, proven);
            // A reused LP has the same duals as before, so its reduced costs are not recorded
            // again; a bound that is not finite gives no threshold to measure from.
            if (freshSolve && std::isfinite(proven)) {
                redcostFixing.addRootRedcost(mipSolver, lpRelaxation.getSolution().col_dual, proven);
                // This can tighten the domain again, which the test at the end of the loop picks
                // up by starting another pass.
                if (cutoffBound < kHgInf) redcostFixing.propagateRootRedcost(mipSolver);
            }
        }
        // Here the remaining gap is small enough to stop, so the root closes with the bound
        // actually proven instead of being lifted to the upper bound.
        if (lowerBound > optimalityBound) {
            closeRoot(*this, false);
            return Status::kInfeasible;
        }
        if (domain.changedCols.empty()) return status;
    }
}

// Extrapolates the average gain per round over the rounds left. With scale 1, a bound of 10.2 and
// a gain of 0.5 over 5 rounds, 5 more rounds reach 10.7, short of 11, so the answer is true; 10
// more would reach 11.2, so it is false.
bool HgMipSolverData::separationCannotLiftBound(double lpBound, double recentGain, int window, int roundsLeft) const {
    const double scale = objectiveFunction.getCostScale();
    // A bound that does not rise is left to the stall rule, which also
    // watches the LP point move.
    if (scale == 0.0 || window <= 0 || !std::isfinite(lpBound) || !(recentGain > 0.0)) return false;
    // The objective value just above the one the bound proves now.
    const double nextValue = (std::floor(scale * lpBound + feasibilityTolerance) + 1.0) / scale;
    // Reaching the cutoff closes the root, so that is worth the rounds even when the next
    // objective value lies higher.
    const double target = std::min(nextValue, cutoffBound);
    const double reach = lpBound + recentGain / window * std::max(roundsLeft, 0);
    return reach < target;
}

// Returns true when the root was closed; nCuts and lpStatus are outputs. The iterations of the
// round are booked here, before evaluateRootLp, which books its own.
bool HgMipSolverData::rootSeparationRound(HgSeparation& separation, int& nCuts, HgLpRelaxation::Status& lpStatus) {
    const std::int64_t itersBefore = lpRelaxation.getNumLpIterations();
    nCuts = separation.separationRound(domain, lpStatus);
    const std::int64_t iterations = lpRelaxation.getNumLpIterations() - itersBefore;
    totalLpIterations += iterations;
    separationLpIterations += iterations;
    averageLpIterations = lpRelaxation.getAvgSolveIters();

    lpStatus = evaluateRootLp();
    if (lpStatus == Status::kInfeasible) return true;
    if (mipSolver.submip || incumbent.empty()) {
        // A copy, so both heuristics start from the same point whatever happens to the LP's
        // solution in between.
        const std::vector<double> lpSolution = lpRelaxation.getSolution().col_value;
        primalHeuristics.randomizedRounding(lpSolution);
        if (mipSolver.options->mip_heuristic_run_shifting) primalHeuristics.shifting(lpSolution);
        primalHeuristics.flushStatistics();
        // The heuristics may have found an incumbent or changed bounds, so the status from before
        // them can no longer be relied on.
        lpStatus = evaluateRootLp();
        if (lpStatus == Status::kInfeasible) return true;
    }
    return false;
}

// ---- the root evaluation ----

namespace {

// One run of the root evaluation; a restart starts a new run.
class RootEvaluation {
public:
    // kDone covers a closed root, a limit reached and a root put in the node queue; only kRestart
    // asks for another run.
    enum class End { kDone, kRestart };

    RootEvaluation(HgMipSolverData& data, HgMipSolverData::RootTasks& rootTasks,
                   std::unique_ptr<HgMipSolverData::SymmetryDetectionData>& symmetryData, int& maxRounds)
        : d(data),
          solver(data.mipSolver),
          options(*data.mipSolver.options),
          lpSolver(data.lpRelaxation.getLpSolver()),
          tasks(rootTasks),
          symData(symmetryData),
          maxSepaRounds(maxRounds) {}

    End run();

private:
    bool restartsAllowed() const { return !solver.submip && options.mip_allow_restart && options.presolve != "false"; }
    void setIterationLimitFromAverage() {
        // Ten times the average solve, but at least 10000: an average of 400 iterations gives
        // 10000, one of 2500 gives 25000.
        lpSolver.setOptionValue("simplex_iteration_limit",
                                std::max(10000, static_cast<int>(10.0 * d.averageLpIterations)));
    }
    double lpObjective() const { return d.lpRelaxation.getObjective(); }
    void queryExternal(ExternalMipSolutionQueryOrigin origin) {
        if (!solver.submip) d.queryExternalSolution(solver.solutionObjective, origin);
    }
    End restart();
    // Re-evaluates the LP and, when the domain had changed, runs one more
    // separation round; false when the root closed.
    bool reevaluateWithExtraRound(bool queryAfterRound);
    bool separationLoop();
    bool joinAnalyticCenter();
    // Steps after separation up to the root heuristics; false when the
    // root evaluation ends.
    bool rootHeuristics();

    HgMipSolverData& d;
    HgMipSolver& solver;
    const HgOptions& options;
    linh_solver& lpSolver;
    HgMipSolverData::RootTasks& tasks;
    std::unique_ptr<HgMipSolverData::SymmetryDetectionData>& symData;
    // Refers to a local of evaluateRootNode, so a limit lowered before a restart still holds in
    // the next run.
    int& maxSepaRounds;
    // Created by separationLoop, so reevaluateWithExtraRound may only be called after that loop
    // has started.
    std::unique_ptr<HgSeparation> separation;
    Status lpStatus = Status::kNotSet;
    int nSepaRounds = 0;
    // Counts consecutive rounds without progress; -1 marks a loop that was left because enough
    // columns had become inactive for a restart.
    int stall = 0;
};

// The tasks must have ended before performRestart, because the centre task reads the model and
// writes members of the solver data.
RootEvaluation::End RootEvaluation::restart() {
    tasks.cancelAndWait();
    hgLogDev(options.log_options, HgLogType::kInfo, "%.1f%% inactive integer columns, restarting\n",
             d.percentageInactiveIntegers());
    d.performRestart();
    return End::kRestart;
}

bool RootEvaluation::reevaluateWithExtraRound(bool queryAfterRound) {
    // Has to be read before evaluateRootLp, which returns an open root only once the list of
    // changed columns is empty.
    const bool domainChanged = !d.domain.changedCols.empty();
    lpStatus = d.evaluateRootLp();
    if (lpStatus == Status::kInfeasible) return false;
    if (domainChanged && HgLpRelaxation::scaledOptimal(lpStatus)) {
        int nCuts = 0;
        if (d.rootSeparationRound(*separation, nCuts, lpStatus)) return false;
        d.printDisplayLine();
        ++nSepaRounds;
        if (queryAfterRound) queryExternal(ExternalMipSolutionQueryOrigin::kEvaluateRootNode3);
    }
    return true;
}

bool RootEvaluation::joinAnalyticCenter() {
    // Checked before the join too, so that a run already at its limit does not wait for the
    // centre. False means that the root evaluation ends.
    if (d.checkLimits()) return false;
    d.finishAnalyticCenterComputation(tasks);
    d.primalHeuristics.centralRounding();
    d.primalHeuristics.flushStatistics();
    return !d.checkLimits();
}

// Returns false if the root closed or a limit was hit, and true for each way of leaving the loop
// that lets the root evaluation go on.
bool RootEvaluation::separationLoop() {
    const int numCol = solver.model->num_col_;
    std::vector<double> curDirection(static_cast<std::size_t>(numCol), 0.0);
    std::vector<double> avgDirection(static_cast<std::size_t>(numCol), 0.0);
    double smoothedProgress = 0.0;
    separation = std::make_unique<HgSeparation>(solver);
    separation->setLpRelaxation(&d.lpRelaxation);
    nSepaRounds = 0;
    stall = 0;
    // The LP bound before the rounds and after each one.
    std::vector<double> roundBounds{lpObjective()};
    for (;;) {
        if (!HgLpRelaxation::scaledOptimal(lpStatus) || d.lpRelaxation.getFractionalIntegers().empty() || stall > 2)
            break;
        d.printDisplayLine();
        if (d.checkLimits()) return false;
        // Tested before the round, so a limit of 0 runs none at all.
        if (nSepaRounds == maxSepaRounds) break;
        d.removeFixedIndices();
        if (restartsAllowed() && d.percentageInactiveIntegers() >= kEarlyRestartShare) {
            stall = -1;
            break;
        }
        int nCuts = 0;
        if (d.rootSeparationRound(*separation, nCuts, lpStatus)) return false;
        // The counter is raised at the end of a round, so the centre is joined in the fifth round
        // at the earliest. Until then it computes alongside the separation.
        if (nSepaRounds >= 4 && !solver.submip && !d.analyticCenterComputed) {
            if (!joinAnalyticCenter()) return false;
            lpStatus = d.evaluateRootLp();
            if (lpStatus == Status::kInfeasible) return false;
        }

        // Progress: how far the LP point moves on along the average
        // direction it took from the first root LP point.
        const std::vector<double>& x = d.lpRelaxation.getSolution().col_value;
        HgCDouble squaredNorm = 0.0;
        for (std::size_t j = 0; j < curDirection.size(); ++j) {
            curDirection[j] = d.firstLpSolution[j] - x[j];
            squaredNorm += curDirection[j] * curDirection[j];
        }
        const double norm = static_cast<double>(sqrt(squaredNorm));
        HgCDouble avgSquaredNorm = 0.0;
        HgCDouble dot = 0.0;
        for (std::size_t j = 0; j < curDirection.size(); ++j) {
            // If the LP point has not moved, the norm is zero and a zero direction stands in for
            // the division.
            const double unit = norm > 0.0 ? curDirection[j] / norm : 0.0;
            // Running mean of the unit directions: the first round divides by 1 and takes the
            // direction as it is, the second by 2, and so on.
            avgDirection[j] += (unit - avgDirection[j]) / (nSepaRounds + 1);
            avgSquaredNorm += avgDirection[j] * avgDirection[j];
            dot += avgDirection[j] * curDirection[j];
        }
        const double avgNorm = static_cast<double>(sqrt(avgSquaredNorm));
        // The length of the projection of the current displacement onto the average direction, so
        // sideways movement of the LP point does not count as progress.
        const double progress = avgNorm > 0.0 ? static_cast<double>(dot) / avgNorm : 0.0;
        if (nSepaRounds > 0) {
            const double smoothed = 0.6666666666666667 * smoothedProgress + 0.3333333333333333 * progress;
            // The smoothed value must grow by at least 1%, which takes a progress about 3% above
            // it. From 9, a progress of 9.3 gives 9.1, above 9.09, and resets the count; a
            // progress of 9 leaves it at 9, and the objective test decides.
            if (smoothedProgress * 1.01 > smoothed) {
                // rootLpObjective still holds the value of the round before; it is updated only
                // below. A round stalls if the total gain grew by no more than 0.1%: from 10 to
                // 10.005 stalls, since 10.01 is larger.
                if ((d.rootLpObjective - d.firstLpObjective) * 1.001 >= lpObjective() - d.firstLpObjective)
                    ++stall;
                else
                    stall = 0;
            } else {
                stall = 0;
            }
            smoothedProgress = smoothed;
        } else {
            smoothedProgress = progress;
        }
        d.rootLpObjective = lpObjective();
        setIterationLimitFromAverage();
        ++nSepaRounds;
        if (nCuts == 0) break;
        // Beside the stall rule: rounds whose gain cannot lift the proven
        // bound before the round limit end the loop as well.
        roundBounds.push_back(lpObjective());
        // roundBounds has one entry more than there were rounds, so after 5 rounds the index is 6
        // - 1 - 5 = 0 and the gain is measured from the bound before the first round.
        if (nSepaRounds >= kGainWindow &&
            d.separationCannotLiftBound(roundBounds.back(),
                                        roundBounds.back() - roundBounds[roundBounds.size() - 1 - kGainWindow],
                                        kGainWindow, maxSepaRounds - nSepaRounds))
            break;
        queryExternal(ExternalMipSolutionQueryOrigin::kEvaluateRootNode1);
    }
    return true;
}

// Runs the heuristics in stages, with a limit check and a fresh evaluation of the root between
// them, so that each stage profits from the bounds found before it. Returning true early only
// skips the remaining stages.
bool RootEvaluation::rootHeuristics() {
    if (d.rootLpSolution.empty() || !(d.cutoffBound == kHgInf || d.moreHeuristicsAllowed())) return true;
    if (options.mip_heuristic_run_root_reduced_cost) {
        d.primalHeuristics.rootReducedCost();
        d.primalHeuristics.flushStatistics();
    }
    if (d.checkLimits()) return false;
    if (!reevaluateWithExtraRound(false)) return false;

    if (!(d.cutoffBound == kHgInf || d.moreHeuristicsAllowed())) return true;
    if (d.checkLimits()) return false;
    if (options.mip_heuristic_run_rens) {
        d.primalHeuristics.RENS(d.rootLpSolution);
        d.primalHeuristics.flushStatistics();
    }
    if (d.checkLimits()) return false;
    if (!reevaluateWithExtraRound(true)) return false;

    // The feasibility pump looks for a first solution, so it is left out once there is a finite
    // cutoff, and in sub-MIPs.
    if (!(d.cutoffBound == kHgInf) || solver.submip) return true;
    if (d.checkLimits()) return false;
    d.primalHeuristics.feasibilityPump();
    d.primalHeuristics.flushStatistics();
    if (d.checkLimits()) return false;
    lpStatus = d.evaluateRootLp();
    return lpStatus != Status::kInfeasible;
}

RootEvaluation::End RootEvaluation::run() {
    // The spawning order matters: the centre comes second because it is joined first, and
    // syncNewest waits for the newest task.
    if (d.symmetryDetectionEnabled) d.startSymmetryDetection(tasks, symData);
    if (!d.analyticCenterComputed) d.startAnalyticCenterComputation(tasks);

    lpSolver.setOptionValue("simplex_iteration_limit", kHgIInf);
    d.lpRelaxation.loadModel();
    d.domain.clearChangedCols();
    d.lpRelaxation.setObjectiveLimit(d.cutoffBound);
    raiseLowerBound(d, d.domain.getObjectiveLowerBound());

    d.printDisplayLine();
    queryExternal(ExternalMipSolutionQueryOrigin::kEvaluateRootNode0);

    // A basis kept from an earlier run warm-starts the LP. Without one the first solve starts
    // cold, which is where LP presolve can help; it is turned off again after that solve.
    if (d.firstRootBasis.valid)
        lpSolver.setBasis(d.firstRootBasis, "HgMipSolverData::evaluateRootNode");
    else
        lpSolver.setOptionValue("presolve", options.mip_root_presolve_only ? "false" : "true");
    if (options.debug_level != 0) lpSolver.setOptionValue("output_flag", options.output_flag);

    lpStatus = d.evaluateRootLp();
    if (d.numRestarts == 0) d.firstRootLpIterations = d.totalLpIterations;
    lpSolver.setOptionValue("output_flag", false);
    lpSolver.setOptionValue("presolve", "false");
    lpSolver.setOptionValue("parallel", "false");
    if (lpStatus == Status::kInfeasible || lpStatus == Status::kUnbounded) return End::kDone;

    d.firstLpSolution = d.lpRelaxation.getSolution().col_value;
    d.firstLpObjective = lpObjective();
    d.rootLpObjective = lpObjective();
    const HgBasis& basis = lpSolver.getBasis();
    // The basis can serve a later run only if the LP holds the model's rows and no others. If not,
    // the slack basis is stored, with all rows basic and all columns nonbasic.
    if (basis.valid && lpSolver.getLp().num_row_ == solver.model->num_row_) {
        d.firstRootBasis = basis;
    } else {
        d.firstRootBasis.clear();
        d.firstRootBasis.col_status.assign(static_cast<std::size_t>(solver.model->num_col_), HgBasisStatus::kNonbasic);
        d.firstRootBasis.row_status.assign(static_cast<std::size_t>(solver.model->num_row_), HgBasisStatus::kBasic);
        d.firstRootBasis.valid = true;
        d.firstRootBasis.useful = true;
    }

    if (d.cutPool.getNumCuts() != 0) {
        // Cuts kept over a restart go back into the LP.
        HgCutSet cutSet;
        d.cutPool.separateLpCutsAfterRestart(cutSet);
        d.lpRelaxation.addCuts(cutSet);
        lpStatus = d.evaluateRootLp();
        d.lpRelaxation.removeObsoleteRows(true);
        if (lpStatus == Status::kInfeasible) return End::kDone;
    }

    setIterationLimitFromAverage();
    d.displayTime = 0.0;
    // Minus infinity makes the next display line due no matter how recently one was printed.
    d.lastDisplayTime = -kHgInf;
    if (options.mip_heuristic_run_zi_round) d.primalHeuristics.ziRound(d.firstLpSolution);
    d.primalHeuristics.randomizedRounding(d.firstLpSolution);
    if (options.mip_heuristic_run_shifting) d.primalHeuristics.shifting(d.firstLpSolution);
    d.primalHeuristics.flushStatistics();
    lpStatus = d.evaluateRootLp();
    if (lpStatus == Status::kInfeasible) return End::kDone;
    d.rootLpObjective = d.firstLpObjective;
    d.removeFixedIndices();
    if (restartsAllowed() && d.percentageInactiveIntegers() >= kEarlyRestartShare) {
        const End end = restart();
        d.numRootRestarts += 1;
        return end;
    }

    if (!separationLoop()) return End::kDone;

    // The limit set for the separation rounds is lifted, so that the LP whose solution is stored
    // as rootLpSolution is not cut short by it.
    lpSolver.setOptionValue("simplex_iteration_limit", kHgIInf);
    lpStatus = d.evaluateRootLp();
    if (lpStatus == Status::kInfeasible) return End::kDone;
    d.rootLpSolution = d.lpRelaxation.getSolution().col_value;
    d.rootLpObjective = lpObjective();
    setIterationLimitFromAverage();

    if (options.mip_heuristic_run_zi_round) {
        d.primalHeuristics.ziRound(d.firstLpSolution);
        d.primalHeuristics.flushStatistics();
    }
    if (options.mip_heuristic_run_shifting) {
        d.primalHeuristics.shifting(d.rootLpSolution);
        d.primalHeuristics.flushStatistics();
    }

    // The separation loop joins the centre only from its fifth round on, so after a shorter loop,
    // or in a sub-MIP, it is still pending here.
    if (!d.analyticCenterComputed) {
        if (!joinAnalyticCenter()) return End::kDone;
        if (!reevaluateWithExtraRound(false)) return End::kDone;
    }

    d.printDisplayLine();
    queryExternal(ExternalMipSolutionQueryOrigin::kEvaluateRootNode2);
    if (!solver.submip && solver.callback != nullptr && solver.callback->callbackActive(kCallbackMipCutPool))
        solver.callbackGetCutPool();
    if (d.checkLimits()) return End::kDone;

    if (!rootHeuristics()) return End::kDone;

    // The proven bound has passed the cutoff, so the tree holds nothing better. The root is
    // counted as a finished leaf here because evaluateRootLp did not close it.
    if (d.lowerBound > d.cutoffBound) {
        solver.modelStatus = HgModelStatus::kOptimal;
        d.prunedTreeWeight = 1.0;
        d.numNodes += 1;
        d.numLeaves += 1;
        return End::kDone;
    }
    if (!reevaluateWithExtraRound(false)) return End::kDone;
    queryExternal(ExternalMipSolutionQueryOrigin::kEvaluateRootNode4);
    d.removeFixedIndices();
    if (lpSolver.getBasis().valid) d.lpRelaxation.removeObsoleteRows();
    d.rootLpObjective = lpObjective();
    d.printDisplayLine();

    if (restartsAllowed()) {
        if (!d.analyticCenterComputed) d.finishAnalyticCenterComputation(tasks);
        const double share = d.percentageInactiveIntegers();
        // Before any restart, a single inactive integer column is enough; later it takes 2.5%. A
        // share of 1% thus restarts only if numRestarts is 0, and one of 3% in either case.
        if (share >= kLateRestartShare || (share > 0.0 && d.numRestarts == 0)) {
            // If this run stopped separating after 12 rounds, the next gets at most 12. A loop
            // left early for a restart (-1) says nothing about how many rounds pay off, so the
            // limit then stays.
            if (stall != -1) maxSepaRounds = std::min(maxSepaRounds, nSepaRounds);
            const End end = restart();
            if (d.terminatorTerminated()) return End::kDone;
            d.numRootRestarts += 1;
            return end;
        }
    }

    if (d.symmetryDetectionEnabled) {
        d.finishSymmetryDetection(tasks, symData);
        // The orbits are known only now, so the LP is evaluated once more with orbital fixing
        // before the node is queued.
        lpStatus = d.evaluateRootLp();
        if (lpStatus == Status::kInfeasible) return End::kDone;
    }

    // The root enters the queue with no branchings, at depth 1, carrying the bound proven here.
    d.nodeQueue.emplaceNode({}, {}, d.lowerBound, d.lpRelaxation.computeBestEstimate(d.pseudocost), 1);
    return End::kDone;
}

}  // namespace

void HgMipSolverData::evaluateRootNode() {
    int maxSepaRounds = mipSolver.submip ? 5 : kHgIInf;
    // The first run gets a limit that grows with the expected tree size: a treeSizeLog2 of 25
    // allows 2 * 5 = 10 rounds, or 5 in a sub-MIP. It is computed once, before the loop, so
    // restarts inside the loop inherit it.
    if (numRestarts == 0)
        maxSepaRounds = std::min(maxSepaRounds, static_cast<int>(2.0 * std::sqrt(static_cast<double>(treeSizeLog2))));
    RootTasks tasks;
    std::unique_ptr<SymmetryDetectionData> symData;
    for (;;) {
        const RootEvaluation::End end = RootEvaluation(*this, tasks, symData, maxSepaRounds).run();
        // No task outlives a root evaluation; a detection that a restart
        // cancelled still counts the time it ran.
        tasks.cancelAndWait();
        // Still set only if finishSymmetryDetection did not run. The wait above is needed first,
        // because the task writes detectionTime as its last step.
        if (symData) mipSolver.analysis.mipTimerAdd(kMipClockSymmetryDetection, 1, symData->detectionTime);
        symData.reset();
        // A restart that already settled the model status leaves nothing to evaluate, so it ends
        // the loop as well.
        if (end != RootEvaluation::End::kRestart || mipSolver.modelStatus != HgModelStatus::kNotset) break;
    }
}

}  // namespace linh
