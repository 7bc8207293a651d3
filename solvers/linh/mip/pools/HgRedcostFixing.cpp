/*
 * Uses LP reduced costs to tighten the bounds of integral columns, since moving a column away from
 * its bound raises the objective by at least its reduced cost per unit. For the root,
 * addRootRedcost turns each usable reduced cost into (threshold, bound) entries,
 * propagateRootRedcost later applies those whose threshold is at or above the current cutoff, and
 * getLurkingBounds lists them without changing anything. The two per-column map vectors are the
 * state these share, and they stay empty until the first root LP is added. propagateRedCost is
 * independent of them: it compares one node's gap with its reduced costs and changes the local
 * domain at once.
 */
#include "solvers/linh/mip/pools/HgRedcostFixing.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// Bounds are handled as doubles holding exact integers; beyond 2^53 that is
// no longer possible, so such columns are left alone.
constexpr double kMaxExactInteger = 9007199254740992.0;

// Checks only finiteness and magnitude, not that the value is whole; callers pass bounds of
// integral columns or values already rounded.
bool exactInteger(double bound) { return std::isfinite(bound) && std::abs(bound) <= kMaxExactInteger; }

// Number of steps of one column's ladder: 2^t with t from 10 down to 5 as
// the number of wide columns with a reduced cost grows.
double ladderSteps(int numWideCols) {
    // frexp yields the exponent e with value = m * 2^e and m in [0.5, 1). For 100 wide columns the
    // value is 10, e is 4 and the ladder gets 1024 steps; for 320 it is 32, e is 6 and the steps
    // drop to 512. Zero gives e = 0, hence 1024.
    int exponent = 0;
    std::frexp(static_cast<double>(numWideCols / 10), &exponent);
    const int shift = exponent < 6 ? 10 : exponent <= 9 ? 15 - exponent : 5;
    return std::ldexp(1.0, shift);
}

}  // namespace

void HgRedcostFixing::addRootRedcost(const HgMipSolver& mipsolver, const std::vector<double>& lpRedcost,
                                     double lpObjective) {
    HgMipSolverData& data = *mipsolver.mipData;
    const std::size_t numCol = static_cast<std::size_t>(mipsolver.model->num_col_);
    // resize keeps the maps already filled, so entries from several root LP solutions accumulate.
    lurkingLower_.resize(numCol);
    lurkingUpper_.resize(numCol);

    const double feastol = data.feasibilityTolerance;
    // The reduced costs read below are those of the LP solution after the
    // degenerate duals were filled in.
    data.lpRelaxation.computeBasicDegenerateDuals(feastol);

    const HgDomain& global = data.domain;
    int numWideCols = 0;
    for (int col : data.integralCols) {
        // An infinite bound makes the difference infinite, so unbounded columns count as wide too.
        if (global.colUpper[col] - global.colLower[col] >= 512.0 &&
            std::abs(lpRedcost[static_cast<std::size_t>(col)]) > feastol)
            ++numWideCols;
    }
    const double maxSteps = ladderSteps(numWideCols);

    for (int col : data.integralCols) {
        const double redcost = lpRedcost[static_cast<std::size_t>(col)];
        double d;
        if (redcost > feastol)
            d = 1.0;
        else if (redcost < -feastol)
            d = -1.0;
        else
            continue;
        // A positive reduced cost prices moves up from the lower bound and so limits the upper
        // bound; a negative one limits the lower bound. Multiplying by d below lets one set of
        // comparisons serve both directions.
        LurkingMap& lurking =
            d > 0 ? lurkingUpper_[static_cast<std::size_t>(col)] : lurkingLower_[static_cast<std::size_t>(col)];
        const double nearBound = d > 0 ? std::ceil(global.colLower[col]) : std::floor(global.colUpper[col]);
        const double farBound = d > 0 ? std::floor(global.colUpper[col]) : std::ceil(global.colLower[col]);
        // The threshold is measured from the near bound, so without a finite one there is no
        // starting point. An infinite far bound is acceptable, because the ladder is then cut off
        // after maxSteps.
        if (!exactInteger(nearBound)) continue;
        if (std::isfinite(farBound) && !exactInteger(farBound)) continue;

        // Stops one short of the far bound, as an entry equal to it would tighten nothing. For a
        // fixed column this puts end before nearBound and the next line skips it.
        const double end = std::isfinite(farBound) ? farBound - d : nearBound + d * maxSteps;
        if (nearBound * d > end * d) continue;
        const double range = (end - nearBound) * d;
        // With a range of 5000 and 1024 steps the step is ceil(4.88) = 5; a range that fits gets
        // every integer.
        const double step = range <= maxSteps ? 1.0 : std::ceil(range / maxSteps);

        for (double v = nearBound; v * d <= end * d; v += d * step) {
            // Bound v is proved by the cost of the first value it excludes, v + d. With objective
            // 100, reduced cost 2 and lower bound 0, v = 3 excludes 4 and above, which cost at
            // least 108; the 10 * feastol term puts the threshold slightly below that.
            const double threshold = lpObjective + redcost * ((v - nearBound) + d * (1.0 - 10.0 * feastol));
            if (threshold < data.lowerBound + feastol) continue;
            // Within a map larger thresholds go with looser bounds, so the
            // first entry at or above the threshold is the tightest of them.
            auto at = lurking.lower_bound(threshold);
            // An entry that holds at this cutoff or a higher one and is less than one step looser
            // makes the new one redundant. With step 5 and v = 10, an upper bound of 14 or less
            // suffices.
            if (at != lurking.end() && at->second * d < (v + d * step) * d) continue;
            auto inserted = lurking.emplace_hint(at, threshold, v);
            // Drops entries with smaller thresholds whose bounds are no tighter than v. This keeps
            // bounds strictly looser as thresholds rise, which the lookup above relies on.
            while (inserted != lurking.begin()) {
                auto before = std::prev(inserted);
                if (before->second * d < v * d) break;
                lurking.erase(before);
            }
        }
    }
}

void HgRedcostFixing::propagateRootRedcost(const HgMipSolver& mipsolver) {
    if (lurkingLower_.empty()) return;
    HgMipSolverData& data = *mipsolver.mipData;
    const HgKnownPoint::Step step(data.knownPoint.get(), "root reduced-cost fixing");
    HgDomain& global = data.domain;
    for (int col : data.integralCols) {
        const std::size_t c = static_cast<std::size_t>(col);
        // These entries would need a cutoff no higher than the proven lower bound, so they are
        // discarded for good.
        for (LurkingMap* lurking : {&lurkingLower_[c], &lurkingUpper_[c]})
            lurking->erase(lurking->begin(), lurking->upper_bound(data.lowerBound));
        // Starts at the smallest threshold that the cutoff satisfies, which carries the tightest
        // valid bound. With upper bounds 1, 2 and 3 at thresholds 104, 106 and 108, a cutoff of
        // 105 selects 2.
        for (auto it = lurkingLower_[c].lower_bound(data.cutoffBound); it != lurkingLower_[c].end(); ++it) {
            if (it->second <= global.colLower[col]) continue;
            global.changeBound(HgBoundType::kLower, col, it->second, HgDomain::Reason::unspecified());
            if (global.infeasible) return;
        }
        for (auto it = lurkingUpper_[c].lower_bound(data.cutoffBound); it != lurkingUpper_[c].end(); ++it) {
            if (it->second >= global.colUpper[col]) continue;
            global.changeBound(HgBoundType::kUpper, col, it->second, HgDomain::Reason::unspecified());
            if (global.infeasible) return;
        }
    }
    global.propagate();
}

// Entries come grouped by column, lower bounds before upper, with thresholds ascending within each
// group.
std::vector<std::pair<double, HgDomainChange>> HgRedcostFixing::getLurkingBounds(const HgMipSolver& mipsolver) const {
    std::vector<std::pair<double, HgDomainChange>> bounds;
    if (lurkingLower_.empty()) return bounds;
    const HgMipSolverData& data = *mipsolver.mipData;
    const HgDomain& global = data.domain;
    for (int col : data.integralCols) {
        const std::size_t c = static_cast<std::size_t>(col);
        for (const auto& [threshold, value] : lurkingLower_[c])
            if (value > global.colLower[col])
                bounds.emplace_back(threshold, HgDomainChange{value, col, HgBoundType::kLower});
        for (const auto& [threshold, value] : lurkingUpper_[c])
            if (value < global.colUpper[col])
                bounds.emplace_back(threshold, HgDomainChange{value, col, HgBoundType::kUpper});
    }
    return bounds;
}

namespace {

bool satisfiedBy(const HgDomain& domain, const HgDomainChange& change) {
    return change.boundType == HgBoundType::kUpper ? domain.colUpper[change.column] <= change.boundValue
                                                   : domain.colLower[change.column] >= change.boundValue;
}

// Applies changes until the domain turns infeasible; propagates a domain that
// stayed feasible when at least one change was given.
void applyAll(HgDomain& domain, const std::vector<HgDomainChange>& changes) {
    for (const HgDomainChange& change : changes) {
        domain.changeBound(change, HgDomain::Reason::unspecified());
        if (domain.infeasible) return;
    }
    if (!changes.empty()) domain.propagate();
}

}  // namespace

void HgRedcostFixing::propagateRedCost(const HgMipSolver& mipsolver, HgDomain& localdomain, const HgLpRelaxation& lp,
                                       double lpBound) {
    const HgKnownPoint::Step step(mipsolver.mipData->knownPoint.get(), "reduced-cost fixing");
    HgMipSolverData& data = *mipsolver.mipData;
    const HgCDouble gap = HgCDouble(data.cutoffBound) - lpBound;
    // Without a finite cutoff or LP bound there is no gap to price moves against.
    if (!std::isfinite(gap.value())) return;
    const double feastol = data.feasibilityTolerance;
    // Reduced costs are divisors below, so the smallest ones are ignored, and the limit grows with
    // the gap.
    const double tolerance = std::max(10.0 * feastol, data.zeroTolerance * gap.value());
    const std::vector<double>& redcost = lp.getSolution().col_dual;
    const HgDomain& global = data.domain;
    const std::vector<HgVarType>& integrality = mipsolver.model->integrality_;

    std::vector<HgDomainChange> binaryChanges;
    for (int col : data.integralCols) {
        const double lower = localdomain.colLower[col];
        const double upper = localdomain.colUpper[col];
        if (lower == upper) continue;
        const double r = redcost[static_cast<std::size_t>(col)];
        if (std::abs(r) <= tolerance) continue;
        // Keeps the sign of r, so the two comparisons below also pick which bound to tighten.
        const double width = (upper - lower) * r;

        // The gap between objectives of 1e10 carries more round-off than the
        // tolerance: the new bound rounds past it.
        const double slack =
            std::max(feastol, HgDomain::derivedBoundRoundOff(std::fabs(data.cutoffBound) + std::fabs(lpBound), r));
        HgDomainChange change;
        if (gap.value() < width) {
            if (!exactInteger(lower)) continue;
            // With lower 0, upper 10, r = 2 and gap 7, the full move would cost 20, and the new
            // upper bound is floor(3.5) = 3. The slack keeps a quotient that round-off left just
            // under an integer from losing that integer.
            const double newUpper = floor(HgCDouble(lower) + gap / r + slack).value();
            if (upper <= newUpper || !exactInteger(newUpper)) continue;
            change = {newUpper, col, HgBoundType::kUpper};
        } else if (width < -gap.value()) {
            if (!exactInteger(upper)) continue;
            // The mirror case: with r = -2, upper 10 and gap 7 the new lower bound is ceil(6.5) =
            // 7.
            const double newLower = ceil(HgCDouble(upper) + gap / r - slack).value();
            if (lower >= newLower || !exactInteger(newLower)) continue;
            change = {newLower, col, HgBoundType::kLower};
        } else {
            continue;
        }

        const bool modelBinary = integrality[static_cast<std::size_t>(col)] != HgVarType::kContinuous &&
                                 global.colLower[col] == 0.0 && global.colUpper[col] == 1.0;
        // Binary changes wait until the loop ends: applied now, they would count as satisfied
        // below and no conflict would be derived for them.
        if (modelBinary) {
            binaryChanges.push_back(change);
            continue;
        }
        localdomain.changeBound(change, HgDomain::Reason::unspecified());
        if (localdomain.infeasible) return;
    }
    // On this path the other columns' new bounds are left in the local domain without a propagate
    // call here.
    if (binaryChanges.empty()) return;

    std::vector<int> proofInds;
    std::vector<double> proofVals;
    double proofRhs = 0.0;
    if (binaryChanges.size() <= 100 &&
        lp.computeDualProof(global, data.cutoffBound, proofInds, proofVals, proofRhs, false)) {
        // Record the fixings as conflicts first, so that they recur wherever
        // the same reasoning holds in the tree.
        const int numConflicts = data.conflictPool.getNumConflicts();
        for (const HgDomainChange& change : binaryChanges) {
            if (satisfiedBy(localdomain, change)) continue;
            localdomain.conflictAnalyzeReconvergence(change, proofInds.data(), proofVals.data(),
                                                     static_cast<int>(proofInds.size()), proofRhs, data.conflictPool);
        }
        // A changed count means conflicts were added, so propagation may already enforce some of
        // the fixings; those are removed and the rest are applied directly below.
        if (numConflicts != data.conflictPool.getNumConflicts()) {
            localdomain.propagate();
            if (localdomain.infeasible) return;
            binaryChanges.erase(
                std::remove_if(binaryChanges.begin(), binaryChanges.end(),
                               [&](const HgDomainChange& change) { return satisfiedBy(localdomain, change); }),
                binaryChanges.end());
        }
    }
    // Also reached with the full list when there are more than 100 changes or no dual proof, so
    // the fixings never depend on conflicts being recorded.
    applyAll(localdomain, binaryChanges);
}

}  // namespace linh
