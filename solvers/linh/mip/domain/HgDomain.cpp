// The domain's bounds, change stack, derived-bound rounding and backtracking.
#include "solvers/linh/mip/domain/HgDomain.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

// Keeps the current bounds of each column and an undoable history of how they were reached.
// changeBound() clips and checks a change, doChangeBound() writes it and updates the row
// activities, and then the entry is pushed onto changeStack, changeReasons and prevBounds, which
// share one index. colLowerPos and colUpperPos name the newest entry of each bound, with -1 for
// the starting bound, and prevBounds links it to the one before, so older states can be read or
// restored. Undoing runs newest entry first through the same doChangeBound(), so activities,
// changed columns and the known-point count follow in both directions.
HgDomain::HgDomain(HgMipSolver& solver) : mipsolver(&solver) {
    const HgLp& lp = model();
    const auto numCol = static_cast<std::size_t>(lp.num_col_);
    colLower.assign(lp.col_lower_.begin(), lp.col_lower_.end());
    colUpper.assign(lp.col_upper_.begin(), lp.col_upper_.end());
    colLowerPos.assign(numCol, -1);
    colUpperPos.assign(numCol, -1);
    changedColFlags.assign(numCol, 0);
    // The flags let a column enter changedCols once, so numCol entries are enough.
    changedCols.reserve(numCol);
}

// Members are listed by hand, so a new field that belongs to the state must be added here and in
// the assignment. Left out are propRowNumChanges, redundantRows, trackRedundantRows and the
// scratch buffers: a constructed copy starts them at their defaults, while an assigned domain
// keeps its own.
HgDomain::HgDomain(const HgDomain& other)
    : changedColFlags(other.changedColFlags),
      changedCols(other.changedCols),
      changeStack(other.changeStack),
      changeReasons(other.changeReasons),
      prevBounds(other.prevBounds),
      activityMin(other.activityMin),
      activityMax(other.activityMax),
      activityMinInf(other.activityMinInf),
      activityMaxInf(other.activityMaxInf),
      capacityThreshold(other.capacityThreshold),
      propagateFlags(other.propagateFlags),
      propagateRows(other.propagateRows),
      objProp(other.objProp),
      mipsolver(other.mipsolver),
      cutpoolPropagation(other.cutpoolPropagation),
      conflictPoolPropagation(other.conflictPoolPropagation),
      infeasible(other.infeasible),
      infeasibleReason(other.infeasibleReason),
      infeasiblePos(other.infeasiblePos),
      colLowerPos(other.colLowerPos),
      colUpperPos(other.colUpperPos),
      branchPos(other.branchPos),
      colLower(other.colLower),
      colUpper(other.colUpper),
      knownPointOutside(other.knownPointOutside),
      knownPointGeneration(other.knownPointGeneration) {
    repointPropagators();
}

HgDomain& HgDomain::operator=(const HgDomain& other) {
    if (this == &other) return *this;
    changedColFlags = other.changedColFlags;
    changedCols = other.changedCols;
    changeStack = other.changeStack;
    changeReasons = other.changeReasons;
    prevBounds = other.prevBounds;
    activityMin = other.activityMin;
    activityMax = other.activityMax;
    activityMinInf = other.activityMinInf;
    activityMaxInf = other.activityMaxInf;
    capacityThreshold = other.capacityThreshold;
    propagateFlags = other.propagateFlags;
    propagateRows = other.propagateRows;
    objProp = other.objProp;
    mipsolver = other.mipsolver;
    cutpoolPropagation = other.cutpoolPropagation;
    conflictPoolPropagation = other.conflictPoolPropagation;
    infeasible = other.infeasible;
    infeasibleReason = other.infeasibleReason;
    // The position belongs to the flag and the stack copied with it: an infeasible copy must know which bounds
    // its activity data describe.
    infeasiblePos = other.infeasiblePos;
    colLowerPos = other.colLowerPos;
    colUpperPos = other.colUpperPos;
    branchPos = other.branchPos;
    colLower = other.colLower;
    colUpper = other.colUpper;
    knownPointOutside = other.knownPointOutside;
    knownPointGeneration = other.knownPointGeneration;
    repointPropagators();
    return *this;
}

HgDomain::~HgDomain() = default;

// Each propagator holds a pointer back to its domain, and after a copy it must name this one, or
// it would work on the bounds of another domain. For objProp a non-null pointer also means active,
// so it is replaced only where one is already set; setting it unconditionally would switch on an
// inactive propagator.
void HgDomain::repointPropagators() {
    for (CutpoolPropagation& p : cutpoolPropagation) p.domain = this;
    for (ConflictPoolPropagation& p : conflictPoolPropagation) p.domain = this;
    if (objProp.isActive()) objProp.domain = this;
}

const HgLp& HgDomain::model() const { return *mipsolver->model; }
// Needs mipData to exist. Code that may run without it, such as isGlobal() and
// knownPointToCheck(), tests the pointer first.
HgMipSolverData& HgDomain::mipData() const { return *mipsolver->mipData; }
double HgDomain::feastol() const { return mipData().feasibilityTolerance; }
double HgDomain::epsilon() const { return mipData().zeroTolerance; }

// An empty integrality_ means that every column is continuous.
bool HgDomain::isIntegral(int column) const {
    const HgLp& lp = model();
    return !lp.integrality_.empty() && lp.integrality_.data()[column] != HgVarType::kContinuous;
}

// Judged by the bounds in force now: a general integer column narrowed to [0, 1] counts as binary,
// and a binary column that has been fixed no longer does.
bool HgDomain::isBinary(int column) const {
    return colLower[column] == 0.0 && colUpper[column] == 1.0 && isIntegral(column);
}

// Decided by address, so a copy of the global domain is not global.
bool HgDomain::isGlobal() const { return mipsolver->mipData && &mipData().domain == this; }

void HgDomain::clearChangedCols() { clearChangedCols(0); }

// Keeps the first `start` entries and their flags, so a caller can drop just the columns added
// since it noted the size. The flags are reset before the resize because the dropped entries are
// needed to find them.
void HgDomain::clearChangedCols(int start) {
    for (std::size_t i = static_cast<std::size_t>(start); i < changedCols.size(); ++i)
        changedColFlags[changedCols[i]] = 0;
    changedCols.resize(static_cast<std::size_t>(start));
}

void HgDomain::setInfeasible(Reason reason) {
    infeasible = true;
    infeasibleReason = reason;
    // The stack size is the index that the next entry will get. When changeBound() calls this
    // before its push, the position is that of the conflicting change itself; undoStack() relies
    // on this.
    infeasiblePos = static_cast<int>(changeStack.size());
}

// A change that doesn't tighten is dropped, unless it is a branching. One that crosses the
// opposite bound by at most the tolerance is moved onto that bound; a larger crossing makes the
// domain infeasible, but the change is still applied and recorded so that it can be undone like
// the others.
void HgDomain::changeBound(HgDomainChange change, Reason reason) {
    const int c = change.column;
    const double tol = feastol();
    const bool branching = reason.type == Reason::kBranching;
    const int stackSize = static_cast<int>(changeStack.size());
    if (change.boundType == HgBoundType::kUpper) {
        if (change.boundValue >= colUpper[c]) {
            // A branching is recorded even if it moves nothing, because backtrack() needs an entry
            // to stop at. With an upper bound of 5, branching to 7 is stored as 5.
            if (!branching) return;
            change.boundValue = colUpper[c];
        }
        if (change.boundValue < colLower[c]) {
            if (colLower[c] - change.boundValue <= tol) {
                change.boundValue = colLower[c];
                if (colUpper[c] == colLower[c]) return;
            } else if (!infeasible) {
                // Just the first conflict is kept. It is set before doChangeBound() runs, so the
                // activities already leave out this change.
                setInfeasible(Reason::boundConflict(stackSize));
            }
        }
    } else {
        if (change.boundValue <= colLower[c]) {
            if (!branching) return;
            change.boundValue = colLower[c];
        }
        if (change.boundValue > colUpper[c]) {
            if (change.boundValue - colUpper[c] <= tol) {
                change.boundValue = colUpper[c];
                if (colUpper[c] == colLower[c]) return;
            } else if (!infeasible) {
                setInfeasible(Reason::boundConflict(stackSize));
            }
        }
    }

    int& currentPos = change.boundType == HgBoundType::kUpper ? colUpperPos[c] : colLowerPos[c];
    // Saved before it is overwritten: it becomes the link from this entry to the previous change
    // of the same bound.
    const int previousPos = currentPos;
    currentPos = stackSize;
    if (branching) branchPos.push_back(stackSize);

    // This and the known-point test below must run before doChangeBound(), since both read the old
    // bounds. holdsKnownPoint() may also recount here, which lets the count be updated
    // incrementally during the change.
    const bool wasUnfixedBinary = isBinary(c);
    HgKnownPoint* known = knownPointToCheck();
    const bool heldKnownPoint = known != nullptr && holdsKnownPoint(*known);
    const double previousValue = doChangeBound(change);
    prevBounds.emplace_back(previousValue, previousPos);
    changeStack.push_back(change);
    changeReasons.push_back(reason);
    // Reports only the step that moves the point from inside the bounds to outside; later changes
    // find it already lost.
    if (heldKnownPoint && knownPointOutside > 0) known->checkBoundChange(*this, change, reason);

    // Fixing a binary column triggers its clique and other implications. This comes after the
    // pushes, so entries they add lie above the fixing that caused them. The second step is
    // skipped if the first one made the domain infeasible.
    if (wasUnfixedBinary && !infeasible && colLower[c] == colUpper[c]) {
        const int value = colLower[c] > 0.5 ? 1 : 0;
        HgMipSolverData& data = mipData();
        data.cliqueTable.addImplications(*this, c, value);
        if (!infeasible) data.implications.applyImplications(*this, c, value != 0);
    }
}

// Works for tightening and for undoing alike, and leaves the stack and the position arrays to the
// caller. The new bound is stored before the updates run. While the domain is infeasible the
// activities are not touched, and an unchanged value doesn't mark the column as changed.
double HgDomain::doChangeBound(const HgDomainChange& change) {
    const int c = change.column;
    double oldBound;
    if (change.boundType == HgBoundType::kLower) {
        oldBound = colLower[c];
        colLower[c] = change.boundValue;
        if (oldBound == change.boundValue) return oldBound;
        if (!infeasible) updateActivityLbChange(c, oldBound, change.boundValue);
        if (knownPointGeneration >= 0) trackKnownPoint(c, oldBound, colUpper[c]);
    } else {
        oldBound = colUpper[c];
        colUpper[c] = change.boundValue;
        if (oldBound == change.boundValue) return oldBound;
        if (!infeasible) updateActivityUbChange(c, oldBound, change.boundValue);
        if (knownPointGeneration >= 0) trackKnownPoint(c, colLower[c], oldBound);
    }
    if (!changedColFlags[c]) {
        changedColFlags[c] = 1;
        changedCols.push_back(c);
    }
    return oldBound;
}

HgKnownPoint* HgDomain::knownPointToCheck() const {
    if (!mipsolver->mipData || !mipData().knownPoint) return nullptr;
    HgKnownPoint* known = mipData().knownPoint.get();
    return known->checking() ? known : nullptr;
}

bool HgDomain::holdsKnownPoint(const HgKnownPoint& known) {
    // A different generation makes the stored count meaningless, so all columns are counted again;
    // otherwise the count kept by trackKnownPoint() answers at once.
    if (knownPointGeneration != known.generation()) {
        knownPointOutside = 0;
        for (int c = 0; c < static_cast<int>(colLower.size()); ++c)
            if (!known.within(c, colLower[c], colUpper[c])) ++knownPointOutside;
        knownPointGeneration = known.generation();
    }
    return knownPointOutside == 0;
}

void HgDomain::trackKnownPoint(int column, double oldLower, double oldUpper) {
    const HgKnownPoint* known = mipsolver->mipData ? mipData().knownPoint.get() : nullptr;
    if (known == nullptr || known->generation() != knownPointGeneration) {
        // The count belongs to another generation or there is no point; -1 stops the tracking
        // until holdsKnownPoint() counts anew.
        knownPointGeneration = -1;
        return;
    }
    // Expects the new bounds to be in place already. For a point value of 3, moving the upper
    // bound from 4 to 2 gives 1 - 0 and adds one; undoing it gives 0 - 1 and takes it away again.
    knownPointOutside += (known->within(column, oldLower, oldUpper) ? 1 : 0) -
                         (known->within(column, colLower[column], colUpper[column]) ? 1 : 0);
}

bool HgDomain::checkChangeBound(HgBoundType type, int column, HgCDouble value, Reason reason) {
    // Refuses values so large that a relative error of 1e-14 would exceed the tolerance. With a
    // tolerance of 1e-6 this starts at a size of 1e8.
    if (std::fabs((value * 1e-14).value()) > feastol()) return false;
    bool accept;
    const double bound =
        type == HgBoundType::kUpper ? adjustedUb(column, value, accept) : adjustedLb(column, value, accept);
    if (!accept) return false;
    changeBound(HgDomainChange{bound, column, type}, reason);
    // True says that the bound was passed on to changeBound(); the domain may be infeasible as a
    // result.
    return true;
}

namespace {

// Rounds a derived bound of a column and decides whether it tightens enough to be worth applying. For an upper
// bound `current` is the upper and `other` the lower bound, for a lower bound the other way round; `shrink` is
// how much the bound moves inwards. Integral columns round (after the tolerance) and need any real move;
// continuous ones snap to the opposite bound within epsilon and must cut off at least 30% of a finite range.
double adjustedBound(bool integral, bool upper, double current, double other, HgCDouble value, double tol, double eps,
                     double roundOff, bool& accept) {
    double bound;
    if (integral) {
        // Without the slack, an upper bound computed as 2.9999999 would round down to 2 and cut
        // off the integer 3. A round-off estimate larger than the tolerance takes its place.
        const double slack = std::max(tol, roundOff);
        bound = (upper ? floor(value + slack) : ceil(value - slack)).value();
        const double shrink = upper ? current - bound : bound - current;
        // The required move grows with the size of the bound. At a tolerance of 1e-6 a new upper
        // bound of 2000 must improve by more than 2: coming from 2001 it is refused, from 2003
        // accepted.
        accept = shrink > 0 && shrink > 1000.0 * tol * std::fabs(bound);
        return bound;
    }
    bound = value.value();
    // Makes a nearly fixed column exactly fixed, so that isFixed() and the comparisons in
    // changeBound() see equal bounds.
    if (std::fabs(bound - other) <= eps) bound = other;
    if (std::isinf(current)) {
        accept = true;
        return bound;
    }
    const double shrink = upper ? current - bound : bound - current;
    if (shrink > 1000.0 * tol) {
        // With bounds [0, 10], an upper bound of 6 cuts off 0.4 of the range and is accepted, one
        // of 8 only 0.2 and is refused. If the opposite bound is infinite, the larger magnitude of
        // the old and new bound stands in for the range. A fixed column has range 0, so the
        // quotient is infinite and a crossing bound gets through to changeBound(), which finds the
        // conflict.
        const double range =
            std::isinf(other) ? std::max(std::fabs(bound), std::fabs(current)) : std::fabs(current - other);
        accept = shrink / range >= 0.3;
    } else {
        accept = false;
    }
    return bound;
}

}  // namespace

double HgDomain::adjustedUb(int column, HgCDouble value, bool& accept, double roundOff) const {
    return adjustedBound(isIntegral(column), true, colUpper[column], colLower[column], value, feastol(), epsilon(),
                         roundOff, accept);
}

double HgDomain::adjustedLb(int column, HgCDouble value, bool& accept, double roundOff) const {
    return adjustedBound(isIntegral(column), false, colLower[column], colUpper[column], value, feastol(), epsilon(),
                         roundOff, accept);
}

double HgDomain::derivedBoundRoundOff(double magnitude, double coefficient) {
    // A few units in the last place of the terms: their data carry the
    // round-off of the steps that made them (a cut's coefficients and side).
    constexpr double kUnits = 0x1p-50;
    // The coefficient must not be zero. Small coefficients magnify the error: a magnitude of 2^30
    // divided by 2^-10 gives 2^-50 * 2^40 = 2^-10, about 0.001.
    return kUnits * std::fabs(magnitude) / std::fabs(coefficient);
}

// Returns the negation of a bound change. For an integral column x <= 3 becomes x >= ceil(3 + tol)
// = 4, and x >= 4 becomes x <= 3. For a continuous one the two sides stay a tolerance apart.
HgDomainChange HgDomain::flip(const HgDomainChange& change) const {
    const double tol = feastol();
    const bool integral = isIntegral(change.column);
    if (change.boundType == HgBoundType::kUpper) {
        const double value = change.boundValue + tol;
        return {integral ? std::ceil(value) : value, change.column, HgBoundType::kLower};
    }
    const double value = change.boundValue - tol;
    return {integral ? std::floor(value) : value, change.column, HgBoundType::kUpper};
}

// Compares with the opposite bound in force now; the change itself need not have been applied.
bool HgDomain::isFixing(const HgDomainChange& change) const {
    const double opposite = change.boundType == HgBoundType::kUpper ? colLower[change.column] : colUpper[change.column];
    return std::fabs(change.boundValue - opposite) <= epsilon();
}

namespace {

// The bound in force after the stack entries up to stackPos, walking the chain of previous bounds.
double boundAtPosition(double value, int pos, int stackPos, const HgDomain::IntVector<std::pair<double, int>>& prev,
                       int& outPos) {
    // The second condition also steps over entries that left the value as it was, so outPos names
    // the entry that really set it. Say the upper bound starts at 10, entry 2 sets 6, entry 5 is a
    // branching at 6 and entry 8 sets 4. A query for position 6 goes from 8 to 5 and on to 2, and
    // returns 6 with position 2. A stackPos of -1 yields the starting bound; it must not be lower.
    while (pos > stackPos || (pos != -1 && prev[pos].first == value)) {
        value = prev[pos].first;
        pos = prev[pos].second;
    }
    outPos = pos;
    return value;
}

}  // namespace

double HgDomain::getColLowerPos(int column, int stackPos, int& pos) const {
    return boundAtPosition(colLower[column], colLowerPos[column], stackPos, prevBounds, pos);
}

double HgDomain::getColUpperPos(int column, int stackPos, int& pos) const {
    return boundAtPosition(colUpper[column], colUpperPos[column], stackPos, prevBounds, pos);
}

void HgDomain::forgetStack() {
    infeasible = false;
    // Must run before the stack is cleared, as its entries tell which positions to reset.
    for (const HgDomainChange& change : changeStack) {
        if (change.boundType == HgBoundType::kLower)
            colLowerPos[change.column] = -1;
        else
            colUpperPos[change.column] = -1;
    }
    clearStack();
}

namespace {

bool tightens(const HgDomain& dom, const HgDomainChange& change) {
    return change.boundType == HgBoundType::kLower ? change.boundValue > dom.colLower[change.column]
                                                   : change.boundValue < dom.colUpper[change.column];
}

}  // namespace

// Replays the changes without propagating and stops at the first infeasibility, leaving the rest
// unapplied. No entry is marked as a branching, so a later backtrack() undoes them all.
void HgDomain::setDomainChangeStack(const std::vector<HgDomainChange>& changes) {
    forgetStack();
    for (const HgDomainChange& change : changes) {
        if (!tightens(*this, change)) continue;
        changeBound(change, Reason::unspecified());
        if (infeasible) return;
    }
}

// branchingPositions are indices into `changes` and are expected in ascending order. With five
// changes and the position 2, changes 0 and 1 are replayed, 2 is applied as a branching, and 3 and
// 4 follow. Propagating in between may already imply later changes, which are then skipped.
void HgDomain::setDomainChangeStack(const std::vector<HgDomainChange>& changes,
                                    const std::vector<int>& branchingPositions) {
    forgetStack();
    const std::size_t numChanges = changes.size();
    // Replays changes [from, to) that tighten, each followed by propagation; false once infeasible.
    auto replay = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (!tightens(*this, changes[i])) continue;
            changeBound(changes[i], Reason::unspecified());
            if (infeasible) return false;
            propagate();
            if (infeasible) return false;
        }
        return true;
    };
    std::size_t next = 0;
    for (const int position : branchingPositions) {
        const auto b = static_cast<std::size_t>(position);
        if (!replay(next, b)) return;
        if (b >= numChanges) return;
        const HgDomainChange& change = changes[b];
        bool apply = tightens(*this, change);
        if (!apply) {
            // A branching on a bound that is still the starting bound is recorded anyway.
            const int c = change.column;
            // A branching that no longer tightens is kept only if it equals the starting bound and
            // no entry has touched that bound. If an earlier change already implies it, its level
            // is dropped.
            apply = change.boundType == HgBoundType::kLower ? change.boundValue == colLower[c] && colLowerPos[c] == -1
                                                            : change.boundValue == colUpper[c] && colUpperPos[c] == -1;
        }
        if (apply) {
            changeBound(change, Reason::branching());
            if (infeasible) return;
            propagate();
            if (infeasible) return;
        }
        next = b + 1;
    }
    replay(next, numChanges);
}

// Valid only from the newest entry down, since the position restored here must be that of the
// entry still in force.
void HgDomain::undoStackEntry(int k) {
    const HgDomainChange& change = changeStack[k];
    const std::pair<double, int>& prev = prevBounds[k];
    if (change.boundType == HgBoundType::kLower)
        colLowerPos[change.column] = prev.second;
    else
        colUpperPos[change.column] = prev.second;
    if (prev.first != change.boundValue) doChangeBound({prev.first, change.column, change.boundType});
    // Cleared after the bound is restored. The entries from infeasiblePos upwards never reached
    // the activities, so they must be undone with the flag still set; older entries were counted
    // and must be undone with it cleared. With infeasiblePos at 4, entries 5 and 4 leave the
    // activities alone and entry 3 updates them.
    if (infeasible && infeasiblePos == k) clearInfeasibility();
}

void HgDomain::clearInfeasibility() {
    infeasible = false;
    infeasibleReason = Reason::unspecified();
}

// Leaves the stack arrays at full length, because the reasons of the undone entries are still read
// at the end; the callers shorten them.
int HgDomain::undoStack(bool stopAtBranching) {
    const int n = static_cast<int>(changeStack.size());
    const bool wasInfeasible = infeasible;
    const Reason oldReason = infeasibleReason;
    // No entry follows the infeasibility, so the activities include the whole stack. The flag has
    // to go before the loop, or undoing would restore the bounds without the activities.
    if (infeasible && infeasiblePos == n) clearInfeasibility();
    int k = n - 1;
    for (; k >= 0; --k) {
        undoStackEntry(k);
        if (stopAtBranching && changeReasons[k].type == Reason::kBranching) {
            branchPos.pop_back();
            break;
        }
    }
    // The cuts and conflicts behind the infeasibility and behind the undone changes are looked at again.
    if (wasInfeasible) {
        markPropagateCut(oldReason);
        clearInfeasibility();
    }
    for (int i = k + 1; i < n; ++i) markPropagateCut(changeReasons[i]);
    return k;
}

void HgDomain::clearStack() {
    changeStack.clear();
    changeReasons.clear();
    prevBounds.clear();
    branchPos.clear();
}

// Returns the branching just undone, with the value as it was recorded. Without a branching the
// whole stack is undone and a change with column -1 is returned.
HgDomainChange HgDomain::backtrack() {
    const int k = undoStack(true);
    if (k < 0) {
        clearStack();
        return {0.0, -1, HgBoundType::kLower};
    }
    // Copied before the resize removes the entry.
    const HgDomainChange branching = changeStack[k];
    const auto size = static_cast<std::size_t>(k);
    changeStack.resize(size);
    changeReasons.resize(size);
    prevBounds.resize(size);
    return branching;
}

// Returns to the bounds at the base of the stack; the global domain itself is not read.
void HgDomain::backtrackToGlobal() {
    undoStack(false);
    clearStack();
}

std::vector<HgDomainChange> HgDomain::getReducedDomainChangeStack(std::vector<int>& branchPositions) const {
    const std::size_t n = changeStack.size();
    std::vector<HgDomainChange> reduced;
    reduced.reserve(n);
    branchPositions.reserve(std::max(branchPositions.capacity(), branchPos.size()));
    // fromBranching[i]: entry i or an earlier change of the same bound was a branching decision. The chain of
    // previous positions only points backwards, so one forward pass fills it.
    std::vector<uint8_t> fromBranching(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int prevPos = prevBounds[i].second;
        // The mark is inherited along the chain. If entry 1 branches on an upper bound and entry 4
        // tightens that bound further by propagation, only entry 4 is returned, and it counts as a
        // branching.
        fromBranching[i] = changeReasons[i].type == Reason::kBranching ||
                           (prevPos != -1 && fromBranching[static_cast<std::size_t>(prevPos)] != 0);
        const HgDomainChange& change = changeStack[i];
        const int current =
            change.boundType == HgBoundType::kLower ? colLowerPos[change.column] : colUpperPos[change.column];
        // A newer entry of the same bound replaces this one, so at most one change per bound is
        // returned.
        if (current != static_cast<int>(i)) continue;
        // The size before the push is the index of the change in the reduced list, which is the
        // form that setDomainChangeStack() takes.
        if (fromBranching[i]) branchPositions.push_back(static_cast<int>(reduced.size()));
        reduced.push_back(change);
    }
    reduced.shrink_to_fit();
    return reduced;
}

}  // namespace linh
