// Singleton column stuffing: the singleton columns of a one-sided row,
// ranked by objective gain per unit of row activity, are fixed where every
// optimum puts them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

// Works on one row side at a time, multiplied by d so that both kinds read as activity <= x. The
// collect step puts each candidate at its low-activity bound and sums the least and greatest row
// activity around that start. processSide then walks the candidates in ranked order, moves the
// full range of each one into the valid sums and fixes it when the comparison with x settles its
// place. The sums thus stand for all better-ranked candidates at their far bound, so the sort has
// to come before the walk.
struct StuffingCandidate {
    int col;
    double h;
    int direction;
};

// A flag drops at the first infinite contribution, and its sum is not to be read afterwards. The
// extremes of |h| cover candidates only and start crossed, so they are equal only once a candidate
// was taken.
struct StuffingSums {
    HgCDouble minAct{0.0};
    HgCDouble maxAct{0.0};
    bool minValid = true;
    bool maxValid = true;
    int numInteger = 0;
    double minAbsH = kHgInf;
    double maxAbsH = -kHgInf;
};

}  // namespace

// The argument only nominates its row: all singletons of that row are examined, so columns other
// than col may be fixed.
HgPresolve::Result HgPresolve::singletonColStuffing(HgPostsolveStack& postsolve, int col) {
    if (colDeleted[col] || colSize[col] != 1 || colLower(col) == colUpper(col)) return Result::kOk;
    const int row = nzRow[colHead[col]];
    if (rowSize[row] < 2) return Result::kOk;
    // With two finite sides, filling the row towards one could violate the other, and the ranking
    // would no longer decide.
    if (rowLower(row) != -kHgInf && rowUpper(row) != kHgInf) return Result::kOk;

    std::vector<StuffingCandidate> candidates;
    int numFixed = 0;
    const double tol = tolerance_in_row_scale(primalFeasTol, getMaxAbsRowVal(row));

    // Collects the candidates of one side; false when both sums became
    // invalid, which aborts the collection.
    auto collect = [&](int d, bool excludeInteger, StuffingSums& sums) {
        // A second call with integers excluded reuses the list and the sums, so nothing of the
        // first may remain.
        candidates.clear();
        candidates.reserve(static_cast<size_t>(rowSize[row]));
        sums = StuffingSums();
        for (const HgSliceEntry& nz : getRowVector(row)) {
            const int k = nz.index();
            const double h = d * nz.value();
            const double lb = colLower(k);
            const double ub = colUpper(k);
            const double cost = colCost(k);
            const bool integer = integrality(k) == HgVarType::kInteger;
            // Fixed-at bounds of the column in the two sums: lo for minAct, hi
            // for maxAct, both in terms of the column value.
            double lo = h < 0 ? ub : lb;
            double hi = h < 0 ? lb : ub;
            if (!colDeleted[k] && colSize[k] == 1 && lb != ub) {
                const bool wants = h > 0 ? cost < 0 : cost > 0;
                if (!wants) {
                    // Cost and row agree here, or the cost is zero: the low-activity bound is
                    // best, and it counts in both sums.
                    lo = hi = h > 0 ? lb : ub;
                } else if (!(excludeInteger && integer)) {
                    // An excluded integer column misses this branch and keeps its whole range in
                    // the sums, like a column shared with other rows.
                    candidates.push_back({k, h, h > 0 ? 1 : -1});
                    sums.numInteger += integer;
                    sums.minAbsH = std::min(sums.minAbsH, std::fabs(h));
                    sums.maxAbsH = std::max(sums.maxAbsH, std::fabs(h));
                    lo = hi = h > 0 ? lb : ub;
                }
            }
            if (sums.minValid) {
                if (std::isinf(lo))
                    sums.minValid = false;
                else
                    sums.minAct += HgCDouble(h) * lo;
            }
            if (sums.maxValid) {
                if (std::isinf(hi))
                    sums.maxValid = false;
                else
                    sums.maxAct += HgCDouble(h) * hi;
            }
            if (!sums.minValid && !sums.maxValid) return false;
        }
        return true;
    };

    auto processSide = [&](double side, int d) -> Result {
        const double x = d * side;
        if (x == kHgInf) return Result::kOk;
        StuffingSums sums;
        const bool complete = collect(d, false, sums);
        if (!complete) {
            // Without an integer candidate before the abort, a second collection would take the
            // same path and abort again.
            if (sums.numInteger == 0) return Result::kOk;
            if (!collect(d, true, sums)) return Result::kOk;
        } else if (sums.numInteger != 0) {
            // Mixed candidates continue with the continuous ones alone. A purely integer set needs
            // equal |h|: with 2 and 3, filling in ranked order may leave a gap that another choice
            // uses better.
            if (sums.numInteger < static_cast<int>(candidates.size())) {
                if (!collect(d, true, sums)) return Result::kOk;
            } else if (sums.minAbsH != sums.maxAbsH) {
                return Result::kOk;
            }
        }
        if (candidates.empty()) return Result::kOk;
        // Ratios of candidates are negative, so ascending order puts the largest gain first: cost
        // -4 with h 2 gives -2 and precedes cost -3 with h 3, which gives -1.
        std::sort(candidates.begin(), candidates.end(), [&](const StuffingCandidate& a, const StuffingCandidate& b) {
            return colCost(a.col) / a.h < colCost(b.col) / b.h;
        });
        for (const StuffingCandidate& c : candidates) {
            const double lb = colLower(c.col);
            const double ub = colUpper(c.col);
            // An infinite range has no finite delta, and adding it would make the sums useless for
            // all later candidates.
            if (lb == -kHgInf || ub == kHgInf) break;
            const HgCDouble delta = HgCDouble(ub - lb) * std::fabs(c.h);
            Result result = Result::kOk;
            // The column fits even if the rest of the row is at its greatest. With x = 10, maxAct
            // = 1, h = 2 and bounds 0 and 3, delta is 6 and 9 >= 6, so it goes to its upper bound.
            if (sums.maxValid && double(HgCDouble(x) - sums.maxAct + tol) >= double(delta)) {
                ++numFixed;
                result = c.direction > 0 ? fixColToUpper(postsolve, c.col) : fixColToLower(postsolve, c.col);
            } else if (sums.minValid && double(sums.minAct - x + tol) >= double(delta)) {
                ++numFixed;
                result = c.direction > 0 ? fixColToLower(postsolve, c.col) : fixColToUpper(postsolve, c.col);
            }
            // Added whether or not the column was fixed, because the next candidate is judged with
            // this one at its far bound.
            if (sums.minValid) sums.minAct += delta;
            if (sums.maxValid) sums.maxAct += delta;
            HPRESOLVE_CHECKED_CALL(result);
        }
        return Result::kOk;
    };

    HPRESOLVE_CHECKED_CALL(processSide(rowUpper(row), 1));
    HPRESOLVE_CHECKED_CALL(processSide(rowLower(row), -1));
    if (numFixed > 0)
        hgLogDev(options->log_options, HgLogType::kDetailed, "Singleton column stuffing fixed %d columns\n", numFixed);
    return Result::kOk;
}

}  // namespace linh::presolve
