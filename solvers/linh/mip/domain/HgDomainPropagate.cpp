// The domain's row activities, their incremental updates and the propagation loop.
#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

// Gives the change of an activity when one bound moves, and keeps the infinite count in step. With
// coefficient 2, a move from 1 to 4 gives 6, and a move from infinite to 3 lowers the count and
// gives 6. The two bounds must not both be infinite, or the first branch would return an infinite
// term.
HgCDouble computeDelta(double coefficient, double oldBound, double newBound, double infinity, int& numInf) {
    if (newBound == infinity) {
        ++numInf;
        return -(HgCDouble(oldBound) * coefficient);
    }
    if (oldBound == infinity) {
        --numInf;
        return HgCDouble(newBound) * coefficient;
    }
    return (HgCDouble(newBound) - oldBound) * coefficient;
}

namespace {

// Splits the value again into a rounded sum and its exact error, so that the low part is small
// next to the high part after a long summation.
HgCDouble renormalised(const HgCDouble& x) {
    HgCDouble r;
    HgCDouble::twoSum(x.hi, x.lo, r.hi, r.lo);
    return r;
}

}  // namespace

double HgDomain::boundRangeMargin(int column, double range) const {
    const double tol = feastol();
    // With a tolerance of 1e-6, a continuous range of 10 gives a margin of 3, and a range of 0.001
    // gives the floor of 0.001. An integral column needs no such margin because its bounds move in
    // whole steps.
    return isIntegral(column) ? tol : std::max(1000.0 * tol, 0.3 * range);
}

// Minimal activity for sense +1, maximal for -1: the contribution of an entry takes the bound that minimises
// (maximises) it. While infeasible the bounds are those before infeasiblePos, as the activity data are.
template <int sense>
static void computeActivity(const HgDomain& dom, int start, int end, const int* index, const double* value, int& numInf,
                            HgCDouble& activity) {
    // A minimal activity can only receive contributions of minus infinity and a maximal one only
    // plus infinity, so one comparison value per sense is enough.
    const double infinite = -sense * kHgInf;
    HgCDouble sum;
    numInf = 0;
    for (int k = start; k < end; ++k) {
        const int col = index[k];
        const double a = value[k];
        const bool useLower = (a > 0) == (sense > 0);
        double bound;
        if (dom.infeasible) {
            int pos;
            bound = useLower ? dom.getColLowerPos(col, dom.infeasiblePos - 1, pos)
                             : dom.getColUpperPos(col, dom.infeasiblePos - 1, pos);
        } else {
            bound = useLower ? dom.colLower[col] : dom.colUpper[col];
        }
        // An infinite bound gives an infinite product for the nonzero coefficients of a row; it is
        // counted apart so that the sum stays finite.
        const double contribution = a * bound;
        if (contribution == infinite)
            ++numInf;
        else
            sum += contribution;
    }
    activity = renormalised(sum);
}

void HgDomain::computeMinActivity(int start, int end, const int* index, const double* value, int& numInf,
                                  HgCDouble& activity) const {
    computeActivity<1>(*this, start, end, index, value, numInf, activity);
}

void HgDomain::computeMaxActivity(int start, int end, const int* index, const double* value, int& numInf,
                                  HgCDouble& activity) const {
    computeActivity<-1>(*this, start, end, index, value, numInf, activity);
}

// Computes all row data from scratch and queues the rows that may give a bound. Later bound
// changes keep these arrays current through updateRowActivities.
void HgDomain::computeRowActivities() {
    const HgLp& lp = model();
    const HgMipSolverData& data = mipData();
    const auto numRow = static_cast<std::size_t>(lp.num_row_);
    activityMin.resize(numRow);
    activityMax.resize(numRow);
    activityMinInf.resize(numRow);
    activityMaxInf.resize(numRow);
    capacityThreshold.resize(numRow);
    propagateFlags.resize(numRow);
    propagateRows.reserve(numRow);
    const int* start = data.rowStart.data();
    const int* index = data.rowIndex.data();
    const double* value = data.rowValue.data();
    for (int r = 0; r < lp.num_row_; ++r) {
        computeMinActivity(start[r], start[r + 1], index, value, activityMinInf[r], activityMin[r]);
        computeMaxActivity(start[r], start[r + 1], index, value, activityMaxInf[r], activityMax[r]);
        // Has to follow the two activities and precede markPropagate, which reads the threshold to
        // decide whether the row is worth queueing.
        recomputeCapacityThreshold(r);
        if ((activityMinInf[r] <= 1 && lp.row_upper_.data()[r] < kHgInf) ||
            (activityMaxInf[r] <= 1 && lp.row_lower_.data()[r] > -kHgInf))
            markPropagate(r);
    }
}

// activityMin holds just the finite part, so code that reads it directly has to look at the
// infinite count as well; this accessor does both.
double HgDomain::getMinActivity(int row) const { return activityMinInf[row] > 0 ? -kHgInf : activityMin[row].value(); }

double HgDomain::getMaxActivity(int row) const { return activityMaxInf[row] > 0 ? kHgInf : activityMax[row].value(); }

// True if any point within the current bounds satisfies both sides up to the tolerance. An
// infinite side passes by itself.
bool HgDomain::isRedundantRow(int row) const {
    const HgLp& lp = model();
    const double tol = feastol();
    return getMinActivity(row) >= lp.row_lower_.data()[row] - tol &&
           getMaxActivity(row) <= lp.row_upper_.data()[row] + tol;
}

// Gives the distance of the activity from the side, with the lower side preferred. Lower side 2
// and minimal activity 5 give 3; with just an upper side 10, maximal activity 7 gives -3. The
// infinite counts are not consulted, so the activity used must be finite.
double HgDomain::getRedundantRowValue(int row) const {
    const HgLp& lp = model();
    const double lower = lp.row_lower_.data()[row];
    if (lower > -kHgInf) return (activityMin[row] - lower).value();
    return (activityMax[row] - lp.row_upper_.data()[row]).value();
}

void HgDomain::updateRedundantRows(int row) {
    if (isRedundantRow(row)) redundantRows.insert(row);
}

void HgDomain::updateThresholdLbChange(int column, double newBound, double coefficient, double& threshold) const {
    const double ub = colUpper[column];
    // A fixed column cannot be tightened, so it leaves the threshold as it is, even below the
    // tolerance.
    if (newBound == ub) return;
    const double range = ub - newBound;
    // The result is the slack below which this column could move by more than its margin. For
    // coefficient 2 and an integral range of 3 it is just under 6: a slack of 6 allows the full
    // range, a slack of 5 allows a move of 2.5.
    threshold = std::max({feastol(), threshold, std::fabs(coefficient) * (range - boundRangeMargin(column, range))});
}

void HgDomain::updateThresholdUbChange(int column, double newBound, double coefficient, double& threshold) const {
    const double lb = colLower[column];
    if (newBound == lb) return;
    const double range = newBound - lb;
    threshold = std::max({feastol(), threshold, std::fabs(coefficient) * (range - boundRangeMargin(column, range))});
}

// Incremental updates only raise the threshold, so this pass is what lowers it after ranges have
// shrunk. Passing the current upper bound makes the helper measure the column's present range.
void HgDomain::recomputeCapacityThreshold(int row) {
    const HgMipSolverData& data = mipData();
    const int* start = data.rowStart.data();
    const int* index = data.rowIndex.data();
    const double* value = data.rowValue.data();
    // Stays negative if all columns are fixed, so such a row is queued only when its slack is
    // negative by at least the tolerance, or through an infinite count.
    double threshold = -feastol();
    for (int k = start[row]; k < start[row + 1]; ++k)
        updateThresholdUbChange(index[k], colUpper[index[k]], value[k], threshold);
    capacityThreshold[row] = threshold;
}

void HgDomain::markPropagate(int row) {
    // The flag mirrors membership in propagateRows, so a row is queued once however many of its
    // columns move.
    if (propagateFlags[row]) return;
    const HgLp& lp = model();
    const double tol = feastol();
    const double lower = lp.row_lower_.data()[row];
    const double upper = lp.row_upper_.data()[row];
    // The lower side pays off if the minimal activity does not already guarantee it and the slack
    // is small enough. With lower side 4 and maximal activity 6 the slack is 2, and a threshold of
    // 3 queues the row. A single infinite contribution needs no slack test, as its column may get
    // its first finite bound.
    const bool lowerWorthIt =
        lower > -kHgInf && (activityMinInf[row] > 0 || lower - tol > activityMin[row].value()) &&
        (activityMaxInf[row] == 1 || capacityThreshold[row] >= (activityMax[row] - lower).value());
    const bool upperWorthIt =
        upper < kHgInf && (activityMaxInf[row] > 0 || activityMax[row].value() > upper + tol) &&
        (activityMinInf[row] == 1 || capacityThreshold[row] >= (upper - activityMin[row]).value());
    if (lowerWorthIt || upperWorthIt) {
        propagateRows.push_back(row);
        propagateFlags[row] = 1;
    }
}

// The incremental update of the rows of a column whose bound of the given type moved. Entries whose
// contribution to the minimal activity uses the moved bound update activityMin (a tightening raises it and may
// violate the upper side), the others update activityMax (a tightening lowers it, checked against the lower side).
template <HgBoundType type>
static void updateRowActivities(HgDomain& dom, const HgLp& lp, int column, double oldBound, double newBound) {
    constexpr bool lowerBound = type == HgBoundType::kLower;
    const double infinity = lowerBound ? -kHgInf : kHgInf;
    // A call with swapped bounds, as used for going back, counts as a relaxation and so takes the
    // branch without violation checks.
    const bool tightened = lowerBound ? newBound > oldBound : newBound < oldBound;
    const double tol = dom.feastol();
    const int* colStart = lp.a_matrix_.start_.data();
    const int* colIndex = lp.a_matrix_.index_.data();
    const double* colValue = lp.a_matrix_.value_.data();
    const double* rowLower = lp.row_lower_.data();
    const double* rowUpper = lp.row_upper_.data();
    const bool columnFixed = lowerBound ? newBound == dom.colUpper[column] : newBound == dom.colLower[column];

    const int start = colStart[column];
    const int end = colStart[column + 1];
    // Declared outside the loop because its final value tells the rollback below how many entries
    // were updated.
    int k = start;
    for (; k < end; ++k) {
        const int r = colIndex[k];
        const double a = colValue[k];
        // With a > 0 a lower bound enters the minimal activity, with a < 0 the maximal one (upper bounds mirrored).
        const bool entersMin = (a > 0) == lowerBound;
        if (entersMin) {
            dom.activityMin[r] += computeDelta(a, oldBound, newBound, infinity, dom.activityMinInf[r]);
            // For a row with just a lower side the minimal activity alone decides redundancy, so
            // the test is complete here; the other branch mirrors it for rows with just an upper
            // side.
            if (dom.trackRedundantRows && rowLower[r] > -kHgInf && rowUpper[r] == kHgInf &&
                dom.getMinActivity(r) >= rowLower[r] - tol)
                dom.redundantRows.insert(r);
        } else {
            dom.activityMax[r] += computeDelta(a, oldBound, newBound, infinity, dom.activityMaxInf[r]);
            if (dom.trackRedundantRows && rowUpper[r] < kHgInf && rowLower[r] == -kHgInf &&
                dom.getMaxActivity(r) <= rowUpper[r] + tol)
                dom.redundantRows.insert(r);
        }
        // A relaxation cannot violate a row, and it gives no new deduction by itself. It may widen
        // the range, so the threshold has to grow with it.
        if (!tightened) {
            if (!columnFixed) {
                if (lowerBound)
                    dom.updateThresholdLbChange(column, newBound, a, dom.capacityThreshold[r]);
                else
                    dom.updateThresholdUbChange(column, newBound, a, dom.capacityThreshold[r]);
            }
            continue;
        }
        if (entersMin) {
            // A violation can be claimed only when no infinite contribution is left; otherwise the
            // stored value is merely the finite part.
            if (rowUpper[r] < kHgInf && dom.activityMinInf[r] == 0 &&
                (dom.activityMin[r] - rowUpper[r]).value() > tol) {
                dom.setInfeasible(HgDomain::Reason::rowUpper(r));
                // This row has already received its update, so it is counted in before leaving,
                // and the rollback covers it too.
                ++k;
                break;
            }
            // With two or more infinite contributions propagateRowSide derives nothing, so
            // queueing would be wasted.
            if (dom.activityMinInf[r] <= 1 && rowUpper[r] < kHgInf) dom.markPropagate(r);
        } else {
            if (rowLower[r] > -kHgInf && dom.activityMaxInf[r] == 0 &&
                (rowLower[r] - dom.activityMax[r]).value() > tol) {
                dom.setInfeasible(HgDomain::Reason::rowLower(r));
                ++k;
                break;
            }
            if (dom.activityMaxInf[r] <= 1 && rowLower[r] > -kHgInf) dom.markPropagate(r);
        }
    }

    // The pools see the change only if the rows accepted it. All cut pools are then updated, even
    // if one of them reports infeasibility on the way, while the conflict pools are skipped in
    // that case.
    if (!dom.infeasible) {
        for (HgDomain::CutpoolPropagation& p : dom.cutpoolPropagation) {
            if (lowerBound)
                p.updateActivityLbChange(column, oldBound, newBound);
            else
                p.updateActivityUbChange(column, oldBound, newBound);
        }
    }
    if (!dom.infeasible) {
        for (HgDomain::ConflictPoolPropagation& p : dom.conflictPoolPropagation) {
            if (lowerBound)
                p.updateActivityLbChange(column, oldBound, newBound);
            else
                p.updateActivityUbChange(column, oldBound, newBound);
        }
    }
    if (!dom.infeasible) return;

    // The change made the domain infeasible: the activity data go back to the bounds before it.
    for (int j = start; j < k; ++j) {
        // The bounds are passed in reverse, which also restores the infinite counts. Entries from
        // k on were not reached by the update and must not be touched.
        const int r = colIndex[j];
        const double a = colValue[j];
        if ((a > 0) == lowerBound)
            dom.activityMin[r] += computeDelta(a, newBound, oldBound, infinity, dom.activityMinInf[r]);
        else
            dom.activityMax[r] += computeDelta(a, newBound, oldBound, infinity, dom.activityMaxInf[r]);
    }
    // The objective was updated before the rows, so it has to be taken back here as well.
    if (dom.objProp.isActive()) {
        if (lowerBound)
            dom.objProp.updateActivityLbChange(column, newBound, oldBound);
        else
            dom.objProp.updateActivityUbChange(column, newBound, oldBound);
    }
}

void HgDomain::updateActivityLbChange(int column, double oldBound, double newBound) {
    if (objProp.isActive()) {
        objProp.updateActivityLbChange(column, oldBound, newBound);
        // A failing objective update has already undone itself and the rows are still untouched,
        // so there is nothing to roll back.
        if (infeasible) return;
    }
    updateRowActivities<HgBoundType::kLower>(*this, model(), column, oldBound, newBound);
}

void HgDomain::updateActivityUbChange(int column, double oldBound, double newBound) {
    if (objProp.isActive()) {
        objProp.updateActivityUbChange(column, oldBound, newBound);
        if (infeasible) return;
    }
    updateRowActivities<HgBoundType::kUpper>(*this, model(), column, oldBound, newBound);
}

// Bounds implied by one side of a row: sense +1 for activity <= rhs with the minimal activity, -1 for
// activity >= rhs with the maximal activity. Only the column with the infinite contribution is considered when
// there is exactly one.
template <int sense>
static int propagateRowSide(const HgDomain& dom, const int* index, const double* value, int length, double rhs,
                            const HgCDouble& activity, int activityInf, HgDomainChange* out) {
    // With two infinite contributions the residual of each column contains at least one of them,
    // so no finite bound follows.
    if (activityInf >= 2 || length == 0) return 0;
    const double tol = dom.feastol();
    const double infinite = -sense * kHgInf;
    int numChanges = 0;
    for (int i = 0; i < length; ++i) {
        const int col = index[i];
        const double a = value[i];
        const bool useLower = (a > 0) == (sense > 0);
        const double bound = useLower ? dom.colLower[col] : dom.colUpper[col];
        const bool infiniteContribution = a * bound == infinite;
        HgCDouble residual;
        // The stored activity leaves out the infinite term, so for that one column it already is
        // the residual of the others.
        if (activityInf == 1) {
            if (!infiniteContribution) continue;
            residual = activity;
        } else {
            residual = activity - HgCDouble(bound) * a;
        }
        // In 2x + 3y <= 12 with x >= 0 and y >= 2 the minimal activity is 6. The residual for x is
        // 6, giving x <= 3; the residual for y is 0, giving y <= 4.
        const HgCDouble implied = (HgCDouble(rhs) - residual) / a;
        // Beyond this size the rounding of a double exceeds the tolerance; with a tolerance of
        // 1e-6 the limit is 1e8.
        if (std::fabs(implied.value() * 1e-14) > tol) continue;
        // Sides and activities of 1e10 carry more round-off than the
        // tolerance: an integral bound rounds past it.
        const double roundOff = HgDomain::derivedBoundRoundOff(
            std::fabs(rhs) + std::fabs(residual.value()) + (infiniteContribution ? 0.0 : std::fabs(a * bound)), a);
        bool accept;
        // An upper side bounds columns with a > 0 from above, a lower side those with a < 0.
        if ((a > 0) == (sense > 0)) {
            const double b = dom.adjustedUb(col, implied, accept, roundOff);
            // At most one change is written per entry, so the caller must provide room for length
            // changes.
            if (accept) out[numChanges++] = {b, col, HgBoundType::kUpper};
        } else {
            const double b = dom.adjustedLb(col, implied, accept, roundOff);
            if (accept) out[numChanges++] = {b, col, HgBoundType::kLower};
        }
    }
    return numChanges;
}

// Reads the bounds and writes candidates to out without applying them, which lets the callers work
// through a whole batch on the same bounds.
int HgDomain::propagateRowUpper(const int* index, const double* value, int length, double rhs,
                                const HgCDouble& minActivity, int minActivityInf, HgDomainChange* out) const {
    return propagateRowSide<1>(*this, index, value, length, rhs, minActivity, minActivityInf, out);
}

int HgDomain::propagateRowLower(const int* index, const double* value, int length, double lhs,
                                const HgCDouble& maxActivity, int maxActivityInf, HgDomainChange* out) const {
    return propagateRowSide<-1>(*this, index, value, length, lhs, maxActivity, maxActivityInf, out);
}

// Tells propagate whether another round is needed. Each queue tested here is emptied by its own
// step, even when the domain is infeasible, so leftover entries cannot keep the loop running.
bool HgDomain::hasPropagationWork() const {
    if (!propagateRows.empty()) return true;
    if (objProp.isActive() && objProp.shouldBePropagated()) return true;
    for (const CutpoolPropagation& p : cutpoolPropagation)
        if (!p.propagateCutInds.empty()) return true;
    for (const ConflictPoolPropagation& p : conflictPoolPropagation)
        if (!p.propagateConflictInds.empty()) return true;
    return false;
}

// Drains each pool until its queue stays empty, since propagating one conflict may queue further
// ones.
void HgDomain::propagateConflictPools() {
    for (ConflictPoolPropagation& p : conflictPoolPropagation) {
        while (!p.propagateConflictInds.empty()) {
            poolBatch.clear();
            // Swapping leaves an empty queue for new entries while the batch is read. The batch
            // storage is shared with propagateCutPools, so the two must not run nested.
            std::swap(poolBatch, p.propagateConflictInds);
            for (const int conflict : poolBatch) p.propagateConflict(conflict);
        }
    }
}

// The buffer grows but does not shrink, and it serves both rows and cuts. The pointer holds until
// a later call needs more room, and the contents are left over from earlier use.
HgDomainChange* HgDomain::changeBuffer(std::size_t room) {
    if (propagationBuffer.size() < room) propagationBuffer.resize(room);
    return propagationBuffer.data();
}

// Works in two phases: first all rows of the batch derive changes from the same bounds, then the
// changes are applied. A change derived early remains valid later, since bounds only get tighter
// meanwhile.
void HgDomain::propagateModelRows() {
    rowBatch.clear();
    std::swap(rowBatch, propagateRows);
    // Cleared before any bound moves, so that the changes below can queue the same rows again for
    // the next batch.
    for (const int r : rowBatch) propagateFlags[r] = 0;
    // Comes after the queue and flags are cleared, so an infeasible domain still gives up its
    // pending rows.
    if (infeasible) return;

    const HgLp& lp = model();
    const HgMipSolverData& data = mipData();
    const int* start = data.rowStart.data();
    const int* index = data.rowIndex.data();
    const double* value = data.rowValue.data();
    const double tol = feastol();
    const std::size_t batchSize = rowBatch.size();
    propRowNumChanges.assign(batchSize, {0, 0});
    // Each row of the batch gets room for up to two changes per entry (both sides), one row after the other.
    std::size_t room = 0;
    for (const int r : rowBatch) room += 2 * static_cast<std::size_t>(start[r + 1] - start[r]);
    HgDomainChange* const buffer = changeBuffer(room);
    HgDomainChange* out = buffer;
    for (std::size_t i = 0; i < batchSize; ++i) {
        const int r = rowBatch[i];
        const int len = start[r + 1] - start[r];
        const double upper = lp.row_upper_.data()[r];
        const double lower = lp.row_lower_.data()[r];
        bool examined = false;
        // Activities may have moved since the row was queued, so it is checked again whether the
        // maximal activity already satisfies the side.
        if (upper < kHgInf && (activityMaxInf[r] > 0 || activityMax[r].value() > upper + tol)) {
            propRowNumChanges[i].first = propagateRowUpper(index + start[r], value + start[r], len, upper,
                                                           activityMin[r], activityMinInf[r], out);
            examined = true;
        }
        if (lower > -kHgInf && (activityMinInf[r] > 0 || lower - tol > activityMin[r].value())) {
            // The lower side's changes go directly behind those of the upper side; the apply phase
            // separates the two by their counts.
            propRowNumChanges[i].second =
                propagateRowLower(index + start[r], value + start[r], len, lower, activityMax[r], activityMaxInf[r],
                                  out + propRowNumChanges[i].first);
            examined = true;
        }
        // A side was examined at the present ranges, so the threshold can drop to what they allow;
        // the changes applied below may then queue the row again.
        if (examined) recomputeCapacityThreshold(r);
        // Moves by the full room of the row, whatever number of changes it produced. The apply
        // phase must take the same step to find each row's changes.
        out += 2 * len;
    }
    out = buffer;
    for (std::size_t i = 0; i < batchSize; ++i) {
        const int r = rowBatch[i];
        const auto [numUpper, numLower] = propRowNumChanges[i];
        // The first group came from the upper side and the rest from the lower side, and each
        // change carries the side that implied it as its reason.
        for (int j = 0; j < numUpper; ++j) {
            changeBound(out[j], Reason::rowUpper(r));
            if (infeasible) return;
        }
        for (int j = numUpper; j < numUpper + numLower; ++j) {
            changeBound(out[j], Reason::rowLower(r));
            if (infeasible) return;
        }
        out += 2 * (start[r + 1] - start[r]);
    }
}

// Follows the same two phases as the model rows, one pool at a time, so a later pool already works
// with the bounds tightened by an earlier one. Cuts have just an upper side, hence a single change
// per entry.
void HgDomain::propagateCutPools() {
    for (CutpoolPropagation& p : cutpoolPropagation) {
        poolBatch.clear();
        std::swap(poolBatch, p.propagateCutInds);
        // Clears the queued bit and keeps the others, in particular bit 2, which is tested below
        // to leave out cuts that are no longer live.
        for (const int cut : poolBatch)
            p.propagateCutFlags[cut] = static_cast<uint8_t>(p.propagateCutFlags[cut] & 0xFE);
        // Skips the work but still visits the remaining pools, so that their queues are emptied as
        // well.
        if (infeasible) continue;

        const HgDynamicRowMatrix& matrix = p.cutPool->getMatrix();
        const int* index = matrix.getARindex();
        const double* value = matrix.getARvalue();
        const std::vector<double>& rhs = p.cutPool->getRhs();
        const std::size_t batchSize = poolBatch.size();
        propRowNumChanges.assign(batchSize, {0, 0});
        // Room for one change per entry of each live cut of the batch, one cut after the other; the first of
        // each pair records where the cut's changes start.
        std::size_t room = 0;
        for (std::size_t i = 0; i < batchSize; ++i) {
            const int cut = poolBatch[i];
            if (p.propagateCutFlags[cut] & 2) continue;
            propRowNumChanges[i].first = static_cast<int>(room);
            room += static_cast<std::size_t>(matrix.getRowEnd(cut) - matrix.getRowStart(cut));
        }
        HgDomainChange* const buffer = changeBuffer(room);
        for (std::size_t i = 0; i < batchSize; ++i) {
            const int cut = poolBatch[i];
            // The same test as in the sizing loop: a skipped cut got no room in the buffer, and
            // its change count stays 0.
            if (p.propagateCutFlags[cut] & 2) continue;
            const int start = matrix.getRowStart(cut);
            const int len = matrix.getRowEnd(cut) - start;
            propRowNumChanges[i].second =
                propagateRowUpper(index + start, value + start, len, rhs[static_cast<std::size_t>(cut)],
                                  p.activityCuts[cut], p.activityCutsInf[cut], buffer + propRowNumChanges[i].first);
            // Done before the changes of this batch are applied, so later bound moves compare the
            // cut's slack with a threshold for the ranges just examined.
            p.recomputeCapacityThreshold(cut);
        }
        for (std::size_t i = 0; i < batchSize && !infeasible; ++i) {
            const int numChanges = propRowNumChanges[i].second;
            if (numChanges == 0) continue;
            const int cut = poolBatch[i];
            // Reached just by cuts that produced at least one change, so a cut that merely was
            // examined keeps its age.
            p.cutPool->resetAge(cut);
            const HgDomainChange* out = buffer + propRowNumChanges[i].first;
            for (int j = 0; j < numChanges; ++j) {
                changeBound(out[j], Reason::pool(p.cutpoolIndex, cut));
                if (infeasible) break;
            }
        }
    }
}

// Runs the four propagators in turn until none has work left. Each may tighten bounds that queue
// work for the others, which is why the whole round repeats.
void HgDomain::propagate() {
    if (!hasPropagationWork()) return;

    while (true) {
        // Leaving here keeps the queues as they are, so a later call can resume; the bounds are
        // then not necessarily fully propagated.
        if (mipData().checkLimits(0)) break;
        if (objProp.isActive()) objProp.propagate();
        propagateConflictPools();
        propagateModelRows();
        propagateCutPools();
        // An infeasible domain ends the loop by this test too: the steps above empty their queues
        // without deriving new row or cut changes.
        if (!hasPropagationWork()) break;
    }
}

}  // namespace linh
