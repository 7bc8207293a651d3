// The heuristics frame: column order, target fixing rates, the neighbourhood
// measure, sub-MIP solves and the statistics handed to the solver data.
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"

#include <pdqsort.h>

#include <algorithm>
#include <cmath>

#include "core/base/time.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// Counts the integral columns still free now and notes the height of the bound-change stack, so
// that getFixingRate can measure only what is fixed from here on. With 100 integral columns of
// which 20 are already fixed, numTotal is 80 and a rate of 0.5 means 40 more columns fixed.
HeuristicNeighbourhood::HeuristicNeighbourhood(HgMipSolver& mipsolver, HgDomain& domain)
    : localdom(domain),
      numFixedAtStart(0),
      fixedCols(128),
      startCheckedChanges(domain.changeStack.size()),
      nCheckedChanges(domain.changeStack.size()),
      numTotal(0) {
    const std::vector<int>& integral = mipsolver.mipData->integralCols;
    for (const int col : integral)
        if (domain.isFixed(col)) ++numFixedAtStart;
    numTotal = static_cast<int>(integral.size()) - numFixedAtStart;
}

double HeuristicNeighbourhood::getFixingRate() {
    const HgLp& model = *localdom.mipsolver->model;
    const std::size_t end = localdom.changeStack.size();
    // Only changes pushed since the last call are read. A column met while it is still free is not
    // lost, since the change that fixes it later is on the stack as well; one met twice, for its
    // lower and its upper bound, enters the set once.
    for (std::size_t k = nCheckedChanges; k < end; ++k) {
        const int col = localdom.changeStack[k].column;
        if (model.integrality_[static_cast<std::size_t>(col)] == HgVarType::kContinuous) continue;
        if (localdom.isFixed(col)) fixedCols.insert(col);
    }
    // The mark only moves forward here. When the domain has backtracked and its stack is shorter,
    // backtracked() has to be called, or new changes pushed below the mark would go unread.
    nCheckedChanges = std::max(nCheckedChanges, end);
    return numTotal != 0 ? static_cast<double>(fixedCols.size()) / numTotal : 0.0;
}

void HeuristicNeighbourhood::backtracked() {
    // The fixings are not undone one by one: the mark returns to its value at construction and the
    // next getFixingRate rebuilds the set from the changes that are left on the stack.
    nCheckedChanges = startCheckedChanges;
    // A table that never grew is emptied in place; a grown one is replaced by a fresh one of the
    // starting size.
    if (fixedCols.capacity() == 128)
        fixedCols.clear();
    else
        fixedCols = HgHashTable<int, void>(128);
}

HgPrimalHeuristics::HgPrimalHeuristics(HgMipSolver& solver)
    : mipsolver(solver),
      totalRepairLps(0),
      totalRepairLpsFeasible(0),
      totalRepairLpIterations(0),
      lpIterations(0),
      successObservations(0.0),
      numSuccessObservations(0),
      infeasObservations(0.0),
      numInfeasObservations(0),
      randgen(static_cast<std::uint64_t>(solver.options->random_seed)) {}

void HgPrimalHeuristics::setupIntCols() {
    const HgMipSolverData& data = *mipsolver.mipData;
    // Starts again from the full list, which also brings back the columns neighbourhoodDive has
    // erased from intcols.
    intcols = data.integerCols;
    const double t = data.feasibilityTolerance;
    const auto locks = [&](int c) {
        const auto j = static_cast<std::size_t>(c);
        // The tolerance keeps the product from vanishing when one side has no locks. With t =
        // 1e-6, locks 0 and 5 give about 5e-6 and rank above 0 and 1 with about 1e-6; without it
        // both would be 0.
        return (data.upLocks[j] + t) * (data.downLocks[j] + t);
    };
    const auto implications = [&](int c) {
        return (data.cliqueTable.getNumImplications(c, true) + t) * (data.cliqueTable.getNumImplications(c, false) + t);
    };
    const auto hashOf = [](int c) {
        return HgHashHelpers::hash(static_cast<std::uint64_t>(static_cast<std::int64_t>(c)));
    };
    // The keys are compared exactly and the column index settles what is left, so no two columns
    // are equivalent and the unstable pdqsort gives the same order on each run.
    pdqsort(intcols.begin(), intcols.end(), [&](int a, int b) {
        const double la = locks(a);
        const double lb = locks(b);
        if (la != lb) return la > lb;
        const double ia = implications(a);
        const double ib = implications(b);
        if (ia != ib) return ia > ib;
        const std::uint64_t ha = hashOf(a);
        const std::uint64_t hb = hashOf(b);
        if (ha != hb) return ha > hb;
        return a > b;
    });
}

double HgPrimalHeuristics::determineTargetFixingRate() {
    // The draw lies between a low and a high rate learnt from earlier sub-MIPs. An average
    // infeasible rate of 0.8 gives high 0.72 and low 0.6; an average successful rate of 0.5 then
    // leaves high at 0.72 and takes low down to 0.45. Without observations both are 0.6 and the
    // result is 0.6, though a random number is still drawn.
    double high = numInfeasObservations > 0 ? 0.9 * infeasObservations / numInfeasObservations : 0.6;
    double low = std::min(high, 0.6);
    if (numSuccessObservations > 0) {
        const double s = successObservations / numSuccessObservations;
        high = std::max(high, 1.1 * s);
        low = std::min(low, 0.9 * s);
    }
    return low + uniformFraction() * (high - low);
}

// Mirrors the draw so that 0 is possible and 1 is not, which the callers' interval arithmetic
// builds on.
double HgPrimalHeuristics::uniformFraction() { return 1.0 - randgen.fraction(); }

const char* subMipKindName(HgSubMipKind kind) {
    switch (kind) {
        case HgSubMipKind::kRens: return "RENS";
        case HgSubMipKind::kRins: return "RINS";
        case HgSubMipKind::kRootReducedCost: return "root reduced cost";
    }
    return "?";
}

// Has a side effect, so a heuristic should ask once per attempt: each refusal uses up one pending
// skip. With toSkip = 3 the next three calls are refused and the fourth passes. A refusal for the
// nesting level is not counted in the record.
bool HgPrimalHeuristics::subMipAllowed(HgSubMipKind kind) {
    if (mipsolver.submipLevel >= kMaxSubMipLevel) return false;
    HgSubMipRecord& record = subMipRecord(kind);
    if (record.toSkip == 0) return true;
    --record.toSkip;
    ++record.skipped;
    return false;
}

bool HgPrimalHeuristics::solveSubMip(const HgLp& lp, const HgBasis& basis, double fixingRate,
                                     std::vector<double> colLower, std::vector<double> colUpper, int maxleaves,
                                     int maxnodes, int stallnodes, HgSubMipKind kind) {
    HgMipSolverData& data = *mipsolver.mipData;
    const HgOptions& parentOptions = *mipsolver.options;
    // Read once, because the same instant serves both the remaining time limit and the start of
    // the sub-solver time.
    const double elapsed = mipsolver.timer.read(HgTimer::kRunClock);

    HgOptions options(parentOptions);
    HgLp restricted(lp);
    restricted.col_lower_ = std::move(colLower);
    restricted.col_upper_ = std::move(colUpper);
    // The integrality comes from the solve's own model, since lp may be the LP relaxation's model,
    // as it is for RENS and RINS.
    restricted.integrality_ = mipsolver.model->integrality_;
    restricted.offset_ = 0.0;

    options.output_flag = false;
    options.setLogOptions();
    options.mip_max_leaves = maxleaves;
    options.mip_max_nodes = maxnodes;
    options.mip_max_stall_nodes = stallnodes;
    options.mip_pscost_minreliable = 0;
    // A sub-MIP started with less time left than nothing gets no time at all
    // rather than an invalid limit that would leave it the parent's whole one.
    options.time_limit = std::max(0.0, parentOptions.time_limit - elapsed);
    options.objective_bound = data.cutoffBound;
    // Only a sub-MIP of the main solve gets its gaps set here; deeper ones keep those copied from
    // their parent. With a tolerance of 1e-6, a gap of 5000 gives an absolute gap of 0.005, and a
    // gap of up to 1000 gives 0.001. An infinite gap is replaced by the size of the lower bound,
    // or by 0 when that is infinite too.
    if (!mipsolver.submip) {
        double gap = data.cutoffBound - data.lowerBound;
        if (gap == kHgInf) gap = std::isinf(data.lowerBound) ? 0.0 : std::fabs(data.lowerBound);
        options.mip_rel_gap = 0.0;
        options.mip_abs_gap = std::max(1000.0, gap) * data.feasibilityTolerance;
    }
    options.presolve = parentOptions.mip_root_presolve_only ? "false" : "true";
    options.mip_detect_symmetry = false;
    // The sub-MIP's own heuristics get a share of its LP iterations four
    // times the parent's effort (0.2 for the default 0.05), at most 0.8.
    options.mip_heuristic_effort = std::min(0.8, 4.0 * parentOptions.mip_heuristic_effort);

    const HgSolution start;
    HgSubSolverCallTime& callTime = mipsolver.subSolverCallTime;
    if (!mipsolver.submip) {
        mipsolver.analysis.mipTimerStart(kMipClockSubMipSolve);
        // Subtracting the start here and adding the end in solveSubMipOutcome leaves the duration:
        // started at 12 s and ended at 15 s, the entry grows by 3. The two steps must stay paired.
        callTime.time(HgSubSolverKind::kSubMip) -= elapsed;
    }

    HgMipSolver sub(*mipsolver.callback, options, restricted, start, true, mipsolver.submipLevel + 1);
    sub.initialiseTerminator(mipsolver);
    // Only a basis that fits the restricted model starts its root LP.
    const bool basisFits = basis.valid && basis.col_status.size() == static_cast<std::size_t>(restricted.num_col_) &&
                           basis.row_status.size() == static_cast<std::size_t>(restricted.num_row_);
    sub.rootBasis = basisFits ? &basis : nullptr;
    // The nested solver is given addresses only, so this object, the basis and the parent's tables
    // have to stay alive until run() has returned.
    const HgPseudocostInitialization pscostInit(data.pseudocost, 1);
    sub.pscostInit = &pscostInit;
    sub.cliqueTableInit = &data.cliqueTable;
    sub.implicationsInit = &data.implications;
    sub.setSolverName(mipsolver.solverName + "^sub");

    hgLogDev(parentOptions.log_options, HgLogType::kInfo,
             "Sub-MIP heuristic START : parent = <%s>; level = %d; rows = %d; cols = %d; time_limit = %.1f (sec)\n",
             mipsolver.solverName.c_str(), sub.submipLevel, restricted.num_row_, restricted.num_col_,
             options.time_limit);
    const double wallStart = zb::get_system_time_sec();
    sub.run();
    const double duration = zb::get_system_time_sec() - wallStart;
    hgLogDev(parentOptions.log_options, HgLogType::kInfo,
             "Sub-MIP heuristic END   : parent = <%s>; duration = %.3f (sec); status = %d; nodes = %d\n",
             mipsolver.solverName.c_str(), duration, static_cast<int>(sub.modelStatus),
             static_cast<int>(sub.nodeCount));

    HgSubMipRecord& record = subMipRecord(kind);
    ++record.calls;
    record.seconds += duration;
    record.nodes += sub.nodeCount;
    if (sub.mipData) record.lpIterations += sub.mipData->totalLpIterations;
    // Read before the outcome is handled, because the sub-MIP's point is tried in there and a
    // better one shows only as a change of this count.
    const int improvingBefore = data.numImprovingSolutions;
    const bool result = solveSubMipOutcome(sub, restricted, fixingRate);
    if (data.numImprovingSolutions != improvingBefore) {
        ++record.improving;
        // rootReducedCost compares this mark with the current count to see whether its own point
        // is still the incumbent.
        record.improvingMark = data.numImprovingSolutions;
        record.failures = 0;
        record.toSkip = 0;
    } else {
        if (sub.modelStatus == HgModelStatus::kInfeasible) ++record.infeasible;
        // A kind that has found points before backs off one step later.
        record.failures = std::min(record.failures + 1, kMaxSubMipBackoff);
        // For a kind that never improved, 1, 2, 3 and 4 failures in a row skip 1, 3, 7 and 15
        // calls; for one that did, they skip 0, 1, 3 and 7. A terminated sub-MIP counts as a
        // failure too.
        record.toSkip = (1 << (record.failures - (record.improving > 0 ? 1 : 0))) - 1;
    }
    return result;
}

bool HgPrimalHeuristics::solveSubMipOutcome(HgMipSolver& sub, const HgLp& restricted, double fixingRate) {
    HgMipSolverData& data = *mipsolver.mipData;
    const HgOptions& parentOptions = *mipsolver.options;
    mipsolver.maxSubmipLevel = std::max(mipsolver.maxSubmipLevel, sub.maxSubmipLevel + 1);
    // Closes the clock and the time entry opened by solveSubMip, ahead of the first return so that
    // no outcome leaves them open.
    if (!mipsolver.submip) {
        mipsolver.analysis.mipTimerStop(kMipClockSubMipSolve);
        mipsolver.subSolverCallTime.calls(HgSubSolverKind::kSubMip) += 1;
        mipsolver.subSolverCallTime.time(HgSubSolverKind::kSubMip) += mipsolver.timer.read(HgTimer::kRunClock);
    }
    if (!sub.mipData)
        hgLogUser(parentOptions.log_options, HgLogType::kInfo,
                  "HgPrimalHeuristics::solveSubMip: submipsolver mipdata is null\n");

    // A termination is passed up to the parent solve. The counters and fixing rates below are not
    // updated from such a run.
    if (sub.terminationStatus != HgModelStatus::kNotset) {
        mipsolver.terminationStatus = sub.terminationStatus;
        return false;
    }

    if (sub.mipData) {
        const auto numIntegral = static_cast<double>(data.integralCols.size());
        const auto numContinuous = static_cast<double>(data.continuousCols.size());
        // Weighs the sub-MIP's work by the share of columns it had left to decide. With 80
        // integral and 20 continuous columns and a rate of 0.5 the factor is (20 + 40) / 100 =
        // 0.6, so 1000 LP iterations count as 600. The 1.0 avoids a division by zero.
        const double factor =
            (numContinuous + numIntegral * (1.0 - fixingRate)) / std::max(1.0, numIntegral + numContinuous);
        totalRepairLps += sub.mipData->totalRepairLps;
        totalRepairLpsFeasible += sub.mipData->totalRepairLpsFeasible;
        totalRepairLpIterations += sub.mipData->totalRepairLpIterations;
        lpIterations += static_cast<std::int64_t>(static_cast<double>(sub.mipData->totalLpIterations) * factor);
        if (mipsolver.submip)
            data.numNodes +=
                std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(sub.nodeCount) * factor));
    }

    if (sub.modelStatus == HgModelStatus::kInfeasible) {
        // The rate is learnt from each infeasible restriction, but only one refuted in fewer than
        // 2 nodes returns false, which makes neighbourhoodDive consider a retry with fewer
        // fixings.
        infeasObservations += fixingRate;
        ++numInfeasObservations;
        return sub.nodeCount >= 2;
    }
    // A sub-MIP without a point of the right length still returns true: the restriction was
    // searched, so there is nothing to retry.
    if (sub.solution.size() == static_cast<std::size_t>(restricted.num_col_)) {
        const int before = data.numImprovingSolutions;
        data.trySolution(sub.solution, kSolutionSourceSubMip);
        if (data.numImprovingSolutions != before) {
            successObservations += fixingRate;
            ++numSuccessObservations;
        }
    }
    return true;
}

void HgPrimalHeuristics::flushStatistics() {
    HgMipSolverData& data = *mipsolver.mipData;
    data.totalRepairLps += totalRepairLps;
    data.totalRepairLpsFeasible += totalRepairLpsFeasible;
    data.totalRepairLpIterations += totalRepairLpIterations;
    // The iterations go into the total and into the heuristic share alike, so total minus
    // heuristic stays the work of the rest of the solve, which the retry budget in
    // neighbourhoodDive relies on. Zeroing afterwards keeps a second flush from adding them again.
    data.totalLpIterations += lpIterations;
    data.heuristicLpIterations += lpIterations;
    totalRepairLps = 0;
    totalRepairLpsFeasible = 0;
    totalRepairLpIterations = 0;
    lpIterations = 0;
}

}  // namespace linh
