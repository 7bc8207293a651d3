// RENS and RINS: a private search dives from the root, fixing integer
// columns until a target share of the integral columns is fixed, and hands
// what is left to a sub-MIP; a failed sub-MIP is retried from half the depth.
#include <pdqsort.h>

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"
#include "solvers/linh/mip/search/HgSearch.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

namespace {

// One dive of RENS or RINS over the private search and LP copy.
class NeighbourhoodDive {
public:
    // Holds references only, so the search, LP and neighbourhood must outlive the dive. The local
    // domain is the search's own: each branching made through the search is at once visible in the
    // bounds read here.
    NeighbourhoodDive(HgPrimalHeuristics& heuristics, HgSearch& heurSearch, HgLpRelaxation& heurLp,
                      HeuristicNeighbourhood& heurNeighbourhood, double targetRate)
        : h(heuristics),
          data(*heuristics.mipsolver.mipData),
          model(*heuristics.mipsolver.model),
          search(heurSearch),
          lp(heurLp),
          localdom(heurSearch.getLocalDomain()),
          neighbourhood(heurNeighbourhood),
          target(targetRate),
          t(data.feasibilityTolerance) {}

    // The value a fractional column is fixed to, clipped into the local domain.
    double rensFixValue(int col, double x) const {
        const auto j = static_cast<std::size_t>(col);
        double value;
        // A value that drifted by 0.4 or more from the root LP keeps going the same way: 2.7
        // against 2.2 at the root gives 3, and 2.3 against 2.9 gives 2. Otherwise the sign of the
        // cost decides, towards the larger objective value, and a zero cost rounds to nearest.
        // Without a root solution the drift counts as 0.
        const double d = data.rootLpSolution.empty() ? 0.0 : x - data.rootLpSolution[j];
        if (d >= 0.4)
            value = std::ceil(x);
        else if (d <= -0.4)
            value = std::floor(x);
        else if (model.col_cost_[j] > 0)
            value = std::ceil(x);
        else if (model.col_cost_[j] < 0)
            value = std::floor(x);
        else
            value = std::floor(x + 0.5);
        return clip(col, value);
    }
    double clip(int col, double value) const {
        return std::max(std::min(value, localdom.colUpper[col]), localdom.colLower[col]);
    }

    // Sorts fractional columns by distance to their fix value, ties by a
    // hash of the column and the list length.
    template <typename FixValue>
    void sortByDistance(std::vector<std::pair<int, double>>& cols, std::size_t listLength, FixValue fixValue) const {
        // The column fills the upper half of the key and the list length is added below it, so
        // equal distances are ordered differently for lists of different length, yet reproducibly.
        const auto tieKey = [listLength](int col) {
            return HgHashHelpers::hash((static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) +
                                       static_cast<std::uint64_t>(listLength));
        };
        pdqsort(cols.begin(), cols.end(), [&](const std::pair<int, double>& a, const std::pair<int, double>& b) {
            // The fix value is worked out anew for each comparison. That is consistent because the
            // local bounds it is clipped to do not change during the sort.
            const double da = std::fabs(fixValue(a.first, a.second) - a.second);
            const double db = std::fabs(fixValue(b.first, b.second) - b.second);
            if (da != db) return da < db;
            return tieKey(a.first) < tieKey(b.first);
        });
    }

    // Branches a column to `value` from both sides; false when the local
    // domain became infeasible (then a conflict has been learnt).
    bool branchTo(int col, double value, double upPoint, double downPoint, bool propagate, int& branched) {
        // Two branchings fix a column: from [0, 10] to the value 4, the first gives [4, 10] and
        // the second [4, 4]. A value equal to a bound needs only one. The upper bound is read
        // after the first step, as propagation may already have brought it down.
        if (value > localdom.colLower[col]) {
            search.branchUpwards(col, value, upPoint);
            // Counted before the check, so that the caller learns of a branching even when it made
            // the domain infeasible.
            ++branched;
            if (!checkDomain(propagate)) return false;
        }
        if (localdom.colUpper[col] > value) {
            search.branchDownwards(col, value, downPoint);
            ++branched;
            if (!checkDomain(propagate)) return false;
        }
        return true;
    }
    bool checkDomain(bool propagate) {
        // Without propagation only a contradiction raised by the bound change itself is noticed
        // here.
        if (propagate && !localdom.infeasible) localdom.propagate();
        if (!localdom.infeasible) return true;
        localdom.conflictAnalysis(data.conflictPool);
        return false;
    }

    // Fixes sorted fractional columns until the target rate is reached or
    // their distances to the fix values add up to 0.5.
    template <typename FixValue>
    int fixingLoop(const std::vector<std::pair<int, double>>& cols, FixValue fixValue, bool propagate) {
        double change = 0.0;
        int branched = 0;
        for (const auto& [col, x] : cols) {
            // Computed again rather than kept from the sort, since earlier fixings in this loop
            // may have tightened the bounds it is clipped to.
            const double v = fixValue(col, x);
            if (!branchTo(col, v, x, x, propagate, branched)) break;
            if (neighbourhood.getFixingRate() >= target) break;
            // Limits how far one round moves away from the LP point: with distances 0.1, 0.2 and
            // 0.3 the loop stops after the third column. The caller then solves the LP again
            // before fixing more.
            change += std::fabs(v - x);
            if (change >= 0.5) break;
        }
        return branched;
    }

    int rensPhases(double rate) {
        // One round closes about a tenth of the distance to full fixing, capped by the target: a
        // rate of 0.5 gives a limit of 0.55. The LP is then solved again, so later fixings follow
        // its new solution.
        const double limit = std::min(target, 1.0 - 0.9 * (1.0 - rate));
        const std::vector<double>& sol = lp.getSolution().col_value;
        int branched = 0;
        for (const int col : h.intcols) {
            if (localdom.isFixed(col)) continue;
            const double x = sol[static_cast<std::size_t>(col)];
            // Kept from before the upward branching. A value of 2.4 in [0, 5] leaves [2, 3], the
            // two roundings of the LP value, while a value within t of 2 gives 2 for both bounds
            // and fixes the column.
            const double lowerBefore = localdom.colLower[col];
            // Capped at the current upper bound, because propagation of earlier branchings may
            // have pushed it below the LP value.
            const double u = std::min(localdom.colUpper[col], std::floor(x + t));
            if (u > localdom.colLower[col]) {
                search.branchUpwards(col, u, u - 0.5);
                ++branched;
                if (!checkDomain(true)) return branched;
            }
            const double w = std::max(lowerBefore, std::ceil(x - t));
            if (localdom.colUpper[col] > w) {
                search.branchDownwards(col, w, w + 0.5);
                ++branched;
                if (!checkDomain(true)) return branched;
            }
            if (neighbourhood.getFixingRate() >= limit) break;
        }
        // Fractional columns are rounded only when no bound could be tightened to the LP values
        // any more. Returning 0 tells the caller that the dive has nothing left to fix.
        if (branched > 0) return branched;
        std::vector<std::pair<int, double>> fractional = lp.getFractionalIntegers();
        if (fractional.empty()) return 0;
        const auto fix = [this](int col, double x) { return rensFixValue(col, x); };
        sortByDistance(fractional, fractional.size(), fix);
        return fixingLoop(fractional, fix, true);
    }

    int rinsPhases(double rate, const std::vector<double>& relaxationsol) {
        const std::vector<double>& incumbent = data.incumbent;
        std::vector<std::pair<int, double>> fractional = lp.getFractionalIntegers();
        const std::size_t listLength = fractional.size();
        // Puts the fractional columns on which the given relaxation point and the incumbent agree
        // at the front. They are fixed first, to that common value, and the other phases wait for
        // a later round.
        const auto agree =
            std::stable_partition(fractional.begin(), fractional.end(), [&](const std::pair<int, double>& e) {
                const auto j = static_cast<std::size_t>(e.first);
                return std::fabs(relaxationsol[j] - incumbent[j]) <= t;
            });
        if (agree != fractional.begin()) {
            std::vector<std::pair<int, double>> first(fractional.begin(), agree);
            const auto fix = [&](int col, double) {
                return clip(col, std::floor(relaxationsol[static_cast<std::size_t>(col)] + 0.5));
            };
            sortByDistance(first, listLength, fix);
            return fixingLoop(first, fix, false);
        }

        // With no such column left, integer columns whose current LP value equals the incumbent's
        // are fixed to it, again for about a tenth of the remaining distance per round.
        const double limit = std::min(target, 1.0 - 0.9 * (1.0 - rate));
        const std::vector<double>& sol = lp.getSolution().col_value;
        int branched = 0;
        for (const int col : h.intcols) {
            if (localdom.isFixed(col)) continue;
            const auto j = static_cast<std::size_t>(col);
            const double x = sol[j];
            if (std::fabs(x - incumbent[j]) > t) continue;
            // Rounds to nearest for both signs: -2.0000001 becomes -2.5000001 and is cut to -2,
            // where adding 0.5 regardless of sign would not be symmetric.
            const double v = std::trunc(x + std::copysign(0.5, x));
            if (!branchTo(col, v, v - 0.5, v + 0.5, true, branched)) return branched;
            if (neighbourhood.getFixingRate() >= limit) break;
        }
        if (branched > 0) return branched;
        // Agreement with the incumbent is exhausted. From a rate of 0.25 on the dive ends with
        // what it has; below that, fractional columns are rounded as in RENS.
        if (neighbourhood.getFixingRate() >= 0.25 || fractional.empty()) return 0;
        const auto fix = [this](int col, double x) { return rensFixValue(col, x); };
        sortByDistance(fractional, listLength, fix);
        return fixingLoop(fractional, fix, false);
    }

    HgPrimalHeuristics& h;
    HgMipSolverData& data;
    const HgLp& model;
    HgSearch& search;
    HgLpRelaxation& lp;
    HgDomain& localdom;
    HeuristicNeighbourhood& neighbourhood;
    double target;
    const double t;
};

}  // namespace

void HgPrimalHeuristics::RENS(const std::vector<double>& /*point*/) {
    // The point is not used: the dive starts from its own copy of the solve's LP relaxation, and
    // the empty vector passed on is read by the RINS phases only.
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    neighbourhoodDive({}, false);
}

void HgPrimalHeuristics::RINS(const std::vector<double>& relaxationsol) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    if (relaxationsol.size() != static_cast<std::size_t>(mipsolver.model->num_col_)) return;
    // Also turns away a solve without an incumbent, whose values rinsPhases would index.
    if (mipsolver.mipData->incumbent.size() != relaxationsol.size()) return;
    neighbourhoodDive(relaxationsol, true);
}

void HgPrimalHeuristics::neighbourhoodDive(const std::vector<double>& relaxationsol, bool rins) {
    HgMipSolverData& data = *mipsolver.mipData;
    if (data.domain.infeasible) return;
    const HgSubMipKind kind = rins ? HgSubMipKind::kRins : HgSubMipKind::kRens;
    // Asked after the infeasibility test, so that a hopeless call does not use up a pending skip.
    if (!subMipAllowed(kind)) return;
    // Columns fixed in the solve's domain are dropped from the shared list for good, until
    // setupIntCols fills it again. The order of the rest is kept.
    intcols.erase(std::remove_if(intcols.begin(), intcols.end(), [&](int col) { return data.domain.isFixed(col); }),
                  intcols.end());

    // Pseudocosts, LP and local bounds are private to the dive, so its branchings do not disturb
    // the solve. What does go back is conflicts, candidates and counters.
    HgPseudocost pscost(data.pseudocost);
    HgSearch search(mipsolver, pscost);
    search.setInHeuristic(true);
    search.setChildSelectionRule(HgSearch::ChildSelectionRule::kHybridInferenceCost);
    HgLpRelaxation lp(data.lpRelaxation);
    lp.setObjectiveLimit(data.cutoffBound);
    lp.setMapToOrbitopeBranching(false);
    search.setLpRelaxation(&lp);
    HgDomain& localdom = search.getLocalDomain();
    const int numCol = mipsolver.model->num_col_;
    // The LP copy first takes over all local bounds. Clearing the list of changed columns then
    // lets flushDomain pass on just the changes made by the dive.
    lp.getLpSolver().changeColsBounds(0, numCol - 1, localdom.colLower.data(), localdom.colUpper.data());
    localdom.clearChangedCols();
    search.createNewNode();

    HeuristicNeighbourhood neighbourhood(mipsolver, localdom);
    NeighbourhoodDive dive(*this, search, lp, neighbourhood, determineTargetFixingRate());
    // The first pass raises this to 0. Each retry after a failed sub-MIP counts as one backtrack,
    // like those after a pruned node.
    int nbacktracks = -1;
    int backtrackDepth = 1;
    for (;;) {
        ++nbacktracks;
        neighbourhood.backtracked();
        if (search.getCurrentDepth() > backtrackDepth && !search.backtrackUntilDepth(backtrackDepth)) {
            lpIterations += search.getLocalLpIterations();
            return;
        }
        for (;;) {
            if (data.checkLimits()) {
                lpIterations += search.getLocalLpIterations();
                return;
            }
            search.evaluateNode();
            if (search.currentNodePruned()) {
                if (data.domain.infeasible) {
                    lpIterations += search.getLocalLpIterations();
                    return;
                }
                const bool backtracked = search.backtrack(true);
                ++nbacktracks;
                if (!backtracked) break;
                // The search has undone bound changes, so the fixings must be counted again before
                // the next rate is read.
                neighbourhood.backtracked();
                continue;
            }
            const double rate = neighbourhood.getFixingRate();
            // After ten backtracks the dive stops at the next node that is not pruned, even short
            // of its target.
            if (rate >= dive.target || nbacktracks > 9) break;
            const int branched = rins ? dive.rinsPhases(rate, relaxationsol) : dive.rensPhases(rate);
            if (branched == 0) break;
            // Needed before the next evaluateNode, which would otherwise solve the LP with the
            // bounds from before this round.
            lp.flushDomain(localdom, false);
        }

        if (!search.hasNode()) {
            lpIterations += search.getLocalLpIterations();
            return;
        }
        const double rate = neighbourhood.getFixingRate();
        // With under a tenth of the columns fixed a sub-MIP would be nearly the whole problem
        // again, so a short depth-first search finishes the dive. A nested solve that already has
        // an improving point takes this way too.
        if (neighbourhood.numTotal == 0 || rate < 0.1 || (mipsolver.submip && data.numImprovingSolutions != 0)) {
            search.setMinReliable(0);
            search.solveDepthFirst(10);
            lpIterations += search.getLocalLpIterations();
            if (mipsolver.submip) data.numNodes += search.getLocalNodes();
            return;
        }
        // Comes before the model and the basis are read below, so that both describe the same,
        // shorter set of rows.
        lp.removeObsoleteRows();
        const std::vector<double> lower(localdom.colLower.begin(), localdom.colLower.end());
        const std::vector<double> upper(localdom.colUpper.begin(), localdom.colUpper.end());
        // The node limit grows with the solve: after 10,000 nodes it is 200 + 500 = 700.
        const bool ok = solveSubMip(lp.getLp(), lp.getLpSolver().getBasis(), rate, lower, upper, 500,
                                    200 + static_cast<int>(data.numNodes / 20), 12, kind);
        // Tested before the result, because a terminated sub-MIP returns false as well and must
        // not start a retry.
        if (data.terminatorTerminated()) return;
        if (ok) {
            lpIterations += search.getLocalLpIterations();
            return;
        }
        // Kept in a local variable: after a retry the same search goes on, and storing its
        // iterations now would add them twice.
        const std::int64_t iterations = lpIterations + search.getLocalLpIterations();
        const int depth = search.getCurrentDepth();
        // The heuristics may use half of the other LP iterations plus 100,000. With 500,000 in
        // total, 100,000 heuristic and 50,000 from strong branching, the limit is 275,000. A dive
        // less than 4 deep is not halved again.
        if (data.heuristicLpIterations + iterations >
                (data.totalLpIterations - data.heuristicLpIterations - data.strongBranchLpIterations) / 2 + 100000 ||
            depth < 4 || data.checkLimits()) {
            lpIterations = iterations;
            return;
        }
        // A dive 20 deep that fixed 0.6 of the columns resumes from depth 10 and aims at 0.3,
        // which leaves the next sub-MIP more freedom.
        backtrackDepth = depth / 2;
        dive.target = rate * 0.5;
    }
}

}  // namespace linh
