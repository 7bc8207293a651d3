/*
 * Creates the state of one branch-and-cut solve and gives it its starting values. The constructor
 * builds the members from the solver's model and options and connects the pools to the domain;
 * `init` must follow, because the tolerances, the heuristic effort and the display frequency are
 * zero until it copies them from the options. `init` also calls `setupKnownPoint` when a top-level
 * solve names a point file. The two remaining methods work on that prepared state: one tests the
 * objective for integrality, the other moves the lower bound and keeps the primal-dual integral in
 * step.
 */
#include "solvers/linh/mip/driver/HgMipSolverData.h"

#include "core/events/dispatcher.h"
#include "core/services/global_root.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

HgCDouble sqrt(const HgCDouble& x) {
    const double s = std::sqrt(static_cast<double>(x));
    // A zero root would make the division below 0/0, so zero returns early.
    if (s == 0.0) return HgCDouble(0.0);
    // Newton's step is (x / s + s) / 2, kept in double-double throughout: for x = 2, s is about
    // 1.41421356 with a double's error, and averaging s with 2 / s removes most of that error.
    HgCDouble result = x;
    result /= s;
    result += s;
    return result * 0.5;
}

// The conflict pool gets five times the age limit of the cut pool: an option value of 30 gives
// 150. Bounds start infinite, so no point and no proof is assumed.
HgMipSolverData::HgMipSolverData(HgMipSolver& solver)
    : mipSolver(solver),
      cutPool(solver.model->num_col_, solver.options->mip_pool_age_limit, solver.options->mip_pool_soft_limit),
      conflictPool(5 * solver.options->mip_pool_age_limit, solver.options->mip_pool_soft_limit),
      domain(solver),
      lpRelaxation(solver),
      cliqueTable(solver.model->num_col_),
      implications(solver),
      primalHeuristics(solver),
      objectiveFunction(solver),
      presolveStatus(HgPresolveStatus::kNotSet),
      cliquesExtracted(false),
      rowMatrixBuilt(false),
      inMipPresolve(false),
      analyticCenterComputed(false),
      analyticCenterStatus(HgModelStatus::kNotset),
      symmetryDetectionEnabled(false),
      numRestarts(0),
      numRootRestarts(0),
      numCliqueEntriesAfterPresolve(0),
      numCliqueEntriesAfterFirstPresolve(0),
      feasibilityTolerance(0),
      zeroTolerance(0),
      heuristicEffort(0),
      displayFrequency(0),
      firstLpObjective(-kHgInf),
      rootLpObjective(-kHgInf),
      numIntegerCols(0),
      treeSizeLog2(0),
      prunedTreeWeight(0),
      averageLpIterations(0),
      displayTime(0),
      lastDisplayTime(0),
      firstRootLpIterations(0),
      numNodes(0),
      numLeaves(0),
      numLeavesBeforeRun(0),
      numNodesBeforeRun(0),
      totalRepairLps(0),
      totalRepairLpsFeasible(0),
      totalRepairLpIterations(0),
      totalLpIterations(0),
      heuristicLpIterations(0),
      separationLpIterations(0),
      strongBranchLpIterations(0),
      totalLpIterationsBeforeRun(0),
      heuristicLpIterationsBeforeRun(0),
      separationLpIterationsBeforeRun(0),
      strongBranchLpIterationsBeforeRun(0),
      numDisplayLines(0),
      numImprovingSolutions(0),
      lowerBound(-kHgInf),
      upperBound(kHgInf),
      cutoffBound(kHgInf),
      optimalityBound(kHgInf),
      gapReference(0.0001),
      primalDualIntegral{-kHgInf, -kHgInf, kHgInf, kHgInf, 0.0},
      feasibilityJumpObjective(0),
      lsMipObjective(0) {
    domain.addCutpool(cutPool);
    domain.addConflictPool(conflictPool);
    // The root is tested before its dispatcher is asked for; without either of them globalTimer
    // stays null, so its users must test it.
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        globalTimer = root->dispatcher()->find_timer("global_timer");
}

// Defaulted here and not in the header, where HgKnownPoint is only declared: destroying the
// unique_ptr to it needs the complete type.
HgMipSolverData::~HgMipSolverData() = default;

void HgMipSolverData::init() {
    const HgOptions& options = *mipSolver.options;
    const HgLp& model = *mipSolver.model;
    postsolveStack.initializeIndexMaps(model.num_row_, model.num_col_);
    // Must come before setupKnownPoint, which reads the model through origModel.
    mipSolver.origModel = mipSolver.model;
    if (!mipSolver.submip && !options.mip_known_point_file.empty()) setupKnownPoint();
    feasibilityTolerance = options.mip_feasibility_tolerance;
    zeroTolerance = options.small_matrix_value;
    if (mipSolver.cliqueTableInit != nullptr) cliqueTable.buildFrom(&model, *mipSolver.cliqueTableInit);
    const HgSplitDeque* deque = linhg::parallel::currentDeque();
    // A thread without a task deque counts as one worker. With fewer than two workers the
    // threshold becomes the largest int, which in practice keeps the clique table serial; with
    // eight, the option's value applies.
    const int workers = deque != nullptr ? deque->getWorkerCount() : 1;
    cliqueTable.setMinEntriesForParallelism(workers < 2 ? std::numeric_limits<int>::max()
                                                        : options.mip_min_cliquetable_entries_for_parallelism);
    if (mipSolver.implicationsInit != nullptr) implications.buildFrom(*mipSolver.implicationsInit);
    heuristicEffort = options.mip_heuristic_effort;
    symmetryDetectionEnabled = options.mip_detect_symmetry;
    firstLpObjective = -kHgInf;
    rootLpObjective = -kHgInf;
    analyticCenterComputed = false;
    analyticCenterStatus = HgModelStatus::kNotset;
    cliquesExtracted = false;
    rowMatrixBuilt = false;
    numRestarts = 0;
    numRootRestarts = 0;
    numCliqueEntriesAfterPresolve = 0;
    numCliqueEntriesAfterFirstPresolve = 0;
    treeSizeLog2 = 0;
    prunedTreeWeight = 0;
    averageLpIterations = 0;
    numNodes = 0;
    numLeaves = 0;
    numLeavesBeforeRun = 0;
    numNodesBeforeRun = 0;
    totalRepairLps = 0;
    totalRepairLpsFeasible = 0;
    totalRepairLpIterations = 0;
    totalLpIterations = 0;
    heuristicLpIterations = 0;
    separationLpIterations = 0;
    strongBranchLpIterations = 0;
    totalLpIterationsBeforeRun = 0;
    heuristicLpIterationsBeforeRun = 0;
    separationLpIterationsBeforeRun = 0;
    strongBranchLpIterationsBeforeRun = 0;
    numDisplayLines = 0;
    numImprovingSolutions = 0;
    lowerBound = -kHgInf;
    upperBound = kHgInf;
    // The objective limit from the options applies from the start, while upperBound stays infinite
    // because no feasible point is known yet.
    cutoffBound = options.objective_bound;
    optimalityBound = options.objective_bound;
    primalDualIntegral.initialise();
    // Level 0 gives frequency 0, level 1 gives 2000, and every other level gives the denser 100.
    displayFrequency = options.mip_report_level == 0 ? 0 : options.mip_report_level == 1 ? 2000 : 100;
}

// Reading and checking share one error string, where empty means success. A failure does not stop
// the solve here: the message is stored in the known-point object.
void HgMipSolverData::setupKnownPoint() {
    const HgOptions& options = *mipSolver.options;
    const HgLp& model = *mipSolver.origModel;
    std::vector<double> point;
    std::string error = HgKnownPoint::readFile(options.mip_known_point_file, model, point);
    if (error.empty()) {
        double boundViolation = 0.0;
        double rowViolation = 0.0;
        double integralityViolation = 0.0;
        HgCDouble objective = 0.0;
        // The point is judged against the original model, before presolve changes any column or
        // row.
        if (!mipSolver.solutionFeasible(&model, point, boundViolation, rowViolation, integralityViolation, objective))
            error = "the known point in " + options.mip_known_point_file +
                    " is not feasible for the model (bound violation " + std::to_string(boundViolation) +
                    ", row violation " + std::to_string(rowViolation) + ", integrality violation " +
                    std::to_string(integralityViolation) + ")";
        else
            hgLogUser(options.log_options, HgLogType::kInfo, "Known point check: objective %.12g\n", double(objective));
    }
    // Created even after a failed read or check, so that the error has an owner; the point is
    // moved from, so nothing below may use it.
    knownPoint = std::make_unique<HgKnownPoint>(mipSolver, std::move(point));
    if (!error.empty()) knownPoint->setError(error);
}

// Needs zeroTolerance, hence a call after init.
void HgMipSolverData::checkObjIntegrality() {
    objectiveFunction.checkIntegrality(zeroTolerance);
    const double scale = objectiveFunction.getCostScale();
    // A scale of zero means no integral objective was found. The message is limited to the time
    // before the first restart, so later calls do not repeat it.
    if (scale != 0.0 && numRestarts == 0)
        hgLogUser(mipSolver.options->log_options, HgLogType::kInfo, "Objective function is integral with scale %g\n",
                  scale);
}

void HgMipSolverData::updateLowerBound(double newLowerBound) {
    // The old bound is saved before it is overwritten, since the integral needs both ends of the
    // step. The new value is stored as given, even when it is lower than the old one.
    const double previous = lowerBound;
    lowerBound = newLowerBound;
    // The upper bound is passed as both its old and new value because only the lower one moves: a
    // step from 10 to 12 under an upper bound of 20 passes 10, 12, 20, 20. Sub-MIPs and unchanged
    // bounds skip the update.
    if (!mipSolver.submip && previous != newLowerBound)
        updatePrimalDualIntegral(previous, newLowerBound, upperBound, upperBound);
}

}  // namespace linh
