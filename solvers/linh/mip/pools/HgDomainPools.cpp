// The domain's propagation of the shared cut and conflict pools: per cut
// pool the minimal activities of the linked cuts, kept incrementally like the
// row activities; per conflict pool two watched literals per conflict.
#include <climits>
#include <cmath>

#include "solvers/linh/mip/pools/HgConflictPool.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// Turns bound changes of a domain into queues of cuts and conflicts that may now imply something.
// A propagation object registers with its pool for as long as it lives. The updateActivity methods
// take one bound change, adjust the cuts' activities or the conflicts' counts of open watches, and
// append candidates to propagateCutInds or propagateConflictInds. A flag byte per index keeps an
// entry from being queued twice and shuts out deleted ones. Queued conflicts are settled by
// propagateConflict, which moves watches, changes a bound or reports infeasibility, while the
// domain-level functions number both kinds of pool in one sequence so that a reason can be traced
// back to its pool.
bool literalHolds(const HgDomain& domain, const HgDomainChange& literal) {
    if (literal.boundType == HgBoundType::kLower) return domain.colLower[literal.column] >= literal.boundValue;
    return domain.colUpper[literal.column] <= literal.boundValue;
}

// Gives the position stored for the column's current bound, not one stored with the literal.
// Callers compare these positions to find the literal fixed latest, which is the first one that
// backtracking reopens.
int literalPosition(const HgDomain& domain, const HgDomainChange& literal) {
    return literal.boundType == HgBoundType::kLower ? domain.colLowerPos[literal.column]
                                                    : domain.colUpperPos[literal.column];
}

}  // namespace

// ---------------------------------------------------------------- cut pools

HgDomain::CutpoolPropagation::CutpoolPropagation(int index, HgDomain* dom, HgCutPool& pool)
    : cutpoolIndex(index), domain(dom), cutPool(&pool) {
    // The pool is handed this object's address, so a copy at another address must register itself
    // and the destructor must withdraw the pointer.
    cutPool->addPropagationDomain(this);
}

// The domain pointer is copied as it stands, so the copy still refers to the source's domain. A
// copy meant for another HgDomain needs that pointer set anew.
HgDomain::CutpoolPropagation::CutpoolPropagation(const CutpoolPropagation& other)
    : cutpoolIndex(other.cutpoolIndex),
      domain(other.domain),
      cutPool(other.cutPool),
      activityCuts(other.activityCuts),
      activityCutsInf(other.activityCutsInf),
      propagateCutFlags(other.propagateCutFlags),
      propagateCutInds(other.propagateCutInds),
      capacityThreshold(other.capacityThreshold) {
    if (cutPool != nullptr) cutPool->addPropagationDomain(this);
}

// Copies the data; the registration moves only when the pool differs.
HgDomain::CutpoolPropagation& HgDomain::CutpoolPropagation::operator=(const CutpoolPropagation& other) {
    if (this == &other) return *this;
    // This comparison must come before the members are overwritten, because the old pool can only
    // be told to drop this object while cutPool still points to it.
    if (cutPool != other.cutPool) {
        if (cutPool != nullptr) cutPool->removePropagationDomain(this);
        if (other.cutPool != nullptr) other.cutPool->addPropagationDomain(this);
    }
    cutpoolIndex = other.cutpoolIndex;
    domain = other.domain;
    cutPool = other.cutPool;
    activityCuts = other.activityCuts;
    activityCutsInf = other.activityCutsInf;
    propagateCutFlags = other.propagateCutFlags;
    propagateCutInds = other.propagateCutInds;
    capacityThreshold = other.capacityThreshold;
    return *this;
}

HgDomain::CutpoolPropagation::~CutpoolPropagation() {
    if (cutPool != nullptr) cutPool->removePropagationDomain(this);
}

// Starts tracking a cut, possibly one whose index was used before. A cut that is not to be
// propagated is tracked by the global domain alone, which then keeps its activity but neither
// computes a threshold nor queues it here.
void HgDomain::CutpoolPropagation::cutAdded(int cut, bool propagate) {
    if (!propagate && !domain->isGlobal()) return;
    if (cut >= activityCuts.ssize()) {
        const std::size_t size = static_cast<std::size_t>(cut) + 1;
        activityCuts.resize(size);
        activityCutsInf.resize(size, 0);
        // New slots start with bit 2 set, meaning not tracked. If cut 7 arrives when 5 slots
        // exist, slots 5 and 6 stay shut out and only slot 7 is opened below.
        propagateCutFlags.resize(size, 2);
        capacityThreshold.resize(size, 0.0);
    }
    // Only bit 2 is cleared. Bit 1 must survive, since a reused index may still stand in
    // propagateCutInds and would otherwise be queued a second time.
    propagateCutFlags[cut] &= static_cast<uint8_t>(~2u);
    const HgDynamicRowMatrix& matrix = cutPool->getMatrix();
    domain->computeMinActivity(matrix.getRowStart(cut), matrix.getRowEnd(cut), matrix.getARindex(), matrix.getARvalue(),
                               activityCutsInf[cut], activityCuts[cut]);
    if (!propagate) return;
    recomputeCapacityThreshold(cut);
    markPropagateCut(cut);
}

// Setting bit 2 makes markPropagateCut refuse the cut and getMinCutActivity answer minus infinity.
// An index already in the queue stays there, so whoever works off the queue has to look at the
// bit. With onlyUnlinked the global domain keeps its entry, matching cutAdded.
void HgDomain::CutpoolPropagation::cutDeleted(int cut, bool onlyUnlinked) {
    if (onlyUnlinked && domain->isGlobal()) return;
    if (cut < propagateCutFlags.ssize()) propagateCutFlags[cut] |= 2;
}

// Queues a cut if it is tracked, not yet queued, and tight enough to move a bound. With rhs 10 and
// minimal activity 7 the slack is 3, so a threshold of 4 queues the cut and one of 2 does not. A
// single infinite contribution also qualifies, because the finite rest may then bound that one
// column.
void HgDomain::CutpoolPropagation::markPropagateCut(int cut) {
    if (cut >= propagateCutFlags.ssize() || propagateCutFlags[cut] != 0) return;
    if (activityCutsInf[cut] == 1 ||
        capacityThreshold[cut] >=
            (HgCDouble(cutPool->getRhs()[static_cast<std::size_t>(cut)]) - activityCuts[cut]).value()) {
        propagateCutInds.push_back(cut);
        propagateCutFlags[cut] |= 1;
    }
}

void HgDomain::CutpoolPropagation::recomputeCapacityThreshold(int cut) {
    const HgDynamicRowMatrix& matrix = cutPool->getMatrix();
    const int* index = matrix.getARindex();
    const double* value = matrix.getARvalue();
    // Starting at minus feastol means that, as long as no entry raises the threshold, the cut is
    // queued only when its activity exceeds the right-hand side by at least feastol. The loop
    // passes the running value by reference from entry to entry.
    double threshold = -domain->feastol();
    for (int p = matrix.getRowStart(cut); p < matrix.getRowEnd(cut); ++p)
        domain->updateThresholdLbChange(index[p], domain->colLower[index[p]], value[p], threshold);
    capacityThreshold[cut] = threshold;
}

// The lower-bound and upper-bound versions differ only in which column list
// moves the minimal activity and which bound it uses; kLower selects.
namespace {

// Applies one bound change to the tracked cuts that contain the column. Entries in the moving list
// change the minimal activity; entries in the other list can only see their threshold raised. If
// the domain ends up infeasible, the activity changes made here are undone before returning.
template <bool kLowerBound>
void updateCutActivities(HgDomain::CutpoolPropagation& prop, int col, double oldBound, double newBound) {
    HgDomain& domain = *prop.domain;
    const HgDynamicRowMatrix& matrix = prop.cutPool->getMatrix();
    const double* value = matrix.getARvalue();
    const int* owner = matrix.getARrow();
    const std::vector<double>& rhs = prop.cutPool->getRhs();
    const double feastol = domain.feastol();
    // Cuts at or beyond this index were never added to this object, so the arrays have no slot for
    // them. They can still turn up in the matrix's column lists and are skipped in each walk.
    const int known = prop.activityCuts.ssize();

    auto first = [&](bool moving) {
        // The list whose entries move the minimal activity with this bound:
        // positive coefficients for the lower bound, the others for the upper.
        return moving == kLowerBound ? matrix.getColumnFirstPositive(col) : matrix.getColumnFirstNonPositive(col);
    };
    auto next = [&](bool moving, int p) {
        return moving == kLowerBound ? matrix.getNextPositive(p) : matrix.getNextNonPositive(p);
    };
    auto raiseThreshold = [&](int p) {
        const int cut = owner[p];
        if (cut >= known) return;
        if constexpr (kLowerBound)
            domain.updateThresholdLbChange(col, newBound, value[p], prop.capacityThreshold[cut]);
        else
            domain.updateThresholdUbChange(col, newBound, value[p], prop.capacityThreshold[cut]);
    };
    constexpr double kMissing = kLowerBound ? -kHgInf : kHgInf;

    // Relaxing a bound widens the column's range, so cuts whose minimal activity depends on the
    // opposite bound may now have more to tighten. Their activity stays the same, and only the
    // threshold needs raising.
    const bool relaxed = kLowerBound ? oldBound > newBound : oldBound < newBound;
    if (relaxed)
        for (int p = first(false); p != -1; p = next(false, p)) raiseThreshold(p);

    int violatedAt = -1;
    for (int p = first(true); p != -1; p = next(true, p)) {
        const int cut = owner[p];
        if (cut >= known) continue;
        // The count of infinite contributions is passed along with the bounds, so a bound moving
        // to or from kMissing is handled through activityCutsInf and the activity sum keeps only
        // finite parts.
        const HgCDouble delta = computeDelta(value[p], oldBound, newBound, kMissing, prop.activityCutsInf[cut]);
        prop.activityCuts[cut] += delta;
        // An activity that did not grow cannot newly violate the cut or tighten its slack, so the
        // feasibility test and the queueing are skipped.
        if (delta.value() <= 0.0) {
            raiseThreshold(p);
            continue;
        }
        // The sum is the true minimal activity only when no contribution is infinite. With rhs 10
        // and an activity of 10.5 no point within the bounds satisfies the cut, so the walk stops
        // here and remembers the entry for the rollback.
        if (prop.activityCutsInf[cut] == 0 &&
            (prop.activityCuts[cut] - rhs[static_cast<std::size_t>(cut)]).value() > feastol) {
            domain.setInfeasible(HgDomain::Reason::pool(prop.cutpoolIndex, cut));
            violatedAt = p;
            break;
        }
        prop.markPropagateCut(cut);
    }

    if (!domain.infeasible) return;
    // Roll back this call's activity updates so that the data describe the
    // bounds before the change; thresholds stay raised.
    for (int p = first(true); p != -1; p = next(true, p)) {
        const int cut = owner[p];
        if (cut < known)
            prop.activityCuts[cut] += computeDelta(value[p], newBound, oldBound, kMissing, prop.activityCutsInf[cut]);
        // The violating entry had its delta added before the walk stopped, so it is undone first
        // and the loop leaves afterwards; later entries were never touched. If violatedAt is still
        // -1, the first walk reached the end and the whole list is undone.
        if (p == violatedAt) break;
    }
}

}  // namespace

void HgDomain::CutpoolPropagation::updateActivityLbChange(int col, double oldBound, double newBound) {
    updateCutActivities<true>(*this, col, oldBound, newBound);
}

void HgDomain::CutpoolPropagation::updateActivityUbChange(int col, double oldBound, double newBound) {
    updateCutActivities<false>(*this, col, oldBound, newBound);
}

// ----------------------------------------------------------- conflict pools

HgDomain::ConflictPoolPropagation::ConflictPoolPropagation(int index, HgDomain* dom, HgConflictPool& pool)
    : conflictPoolIndex(index),
      domain(dom),
      conflictPool(&pool),
      colLowerWatched(dom->colLower.size(), -1),
      colUpperWatched(dom->colUpper.size(), -1) {
    conflictPool->addPropagationDomain(this);
}

HgDomain::ConflictPoolPropagation::ConflictPoolPropagation(const ConflictPoolPropagation& other)
    : conflictPoolIndex(other.conflictPoolIndex),
      domain(other.domain),
      conflictPool(other.conflictPool),
      colLowerWatched(other.colLowerWatched),
      colUpperWatched(other.colUpperWatched),
      conflictFlags(other.conflictFlags),
      propagateConflictInds(other.propagateConflictInds),
      watchedLiterals(other.watchedLiterals) {
    if (conflictPool != nullptr) conflictPool->addPropagationDomain(this);
}

// Leaves the old pool before the members change and joins the new one after them, even when both
// are the same pool.
HgDomain::ConflictPoolPropagation& HgDomain::ConflictPoolPropagation::operator=(const ConflictPoolPropagation& other) {
    if (this == &other) return *this;
    if (conflictPool != nullptr) conflictPool->removePropagationDomain(this);
    conflictPoolIndex = other.conflictPoolIndex;
    domain = other.domain;
    conflictPool = other.conflictPool;
    colLowerWatched = other.colLowerWatched;
    colUpperWatched = other.colUpperWatched;
    conflictFlags = other.conflictFlags;
    propagateConflictInds = other.propagateConflictInds;
    watchedLiterals = other.watchedLiterals;
    if (conflictPool != nullptr) conflictPool->addPropagationDomain(this);
    return *this;
}

HgDomain::ConflictPoolPropagation::~ConflictPoolPropagation() {
    if (conflictPool != nullptr) conflictPool->removePropagationDomain(this);
}

// Puts a slot at the front of the list for its literal's column and bound type. Slots 2c and 2c+1
// belong to conflict c. The slot must be in no list beforehand, as its old links are overwritten.
void HgDomain::ConflictPoolPropagation::linkWatchedLiteral(int slot) {
    WatchedLiteral& literal = watchedLiterals[slot];
    int& head = literal.change.boundType == HgBoundType::kLower ? colLowerWatched[literal.change.column]
                                                                : colUpperWatched[literal.change.column];
    literal.prev = -1;
    literal.next = head;
    if (head != -1) watchedLiterals[head].prev = slot;
    head = slot;
}

void HgDomain::ConflictPoolPropagation::unlinkWatchedLiteral(int slot) {
    WatchedLiteral& literal = watchedLiterals[slot];
    const int col = literal.change.column;
    // Column -1 marks a slot that is in no list, which makes a repeated unlink harmless. The bound
    // type is left in place because the choice of list head below still reads it.
    if (col == -1) return;
    literal.change.column = -1;
    int& head = literal.change.boundType == HgBoundType::kLower ? colLowerWatched[col] : colUpperWatched[col];
    if (literal.prev == -1)
        head = literal.next;
    else
        watchedLiterals[literal.prev].next = literal.next;
    if (literal.next != -1) watchedLiterals[literal.next].prev = literal.prev;
}

namespace {

// Unlinking has to come before the new literal is stored, since the slot's old column and bound
// type tell which list it is in.
void watch(HgDomain::ConflictPoolPropagation& prop, int slot, const HgDomainChange& literal) {
    prop.unlinkWatchedLiteral(slot);
    prop.watchedLiterals[slot].change = literal;
    prop.linkWatchedLiteral(slot);
}

}  // namespace

// Chooses up to two literals to watch and records how many of the conflict's literals are open,
// that is, do not hold yet. Counting stops at two, because two open literals already rule out any
// deduction.
void HgDomain::ConflictPoolPropagation::conflictAdded(int conflict) {
    const std::pair<int, int> block = conflictPool->getConflictRanges()[static_cast<std::size_t>(conflict)];
    const HgDomainChange* entries = conflictPool->getConflictEntryVector().data();
    if (conflict >= conflictFlags.ssize()) {
        watchedLiterals.resize(2 * static_cast<std::size_t>(conflict) + 2);
        conflictFlags.resize(static_cast<std::size_t>(conflict) + 1, 0);
    }
    const int slot0 = 2 * conflict;
    const int slot1 = slot0 + 1;
    // The index may have served an earlier conflict, so its old watches are taken out first.
    // Otherwise a case below that fills fewer than two slots would leave a stale literal behind.
    unlinkWatchedLiteral(slot0);
    unlinkWatchedLiteral(slot1);

    int open[2] = {-1, -1};
    int numOpen = 0;
    for (int i = block.first; i < block.second && numOpen < 2; ++i)
        if (!literalHolds(*domain, entries[i])) open[numOpen++] = i;

    if (numOpen == 2) {
        watch(*this, slot0, entries[open[0]]);
        watch(*this, slot1, entries[open[1]]);
    } else if (numOpen == 1) {
        watch(*this, slot0, entries[open[0]]);
        // The second watch: the most recently fixed holding literal, so that
        // backtracking past it reopens the conflict. A literal that holds
        // from the start (position -1) never reopens and is not watched.
        int best = -1;
        int bestPos = -1;
        for (int i = block.first; i < block.second; ++i) {
            if (i == open[0]) continue;
            const int pos = literalPosition(*domain, entries[i]);
            if (pos > bestPos) {
                best = i;
                bestPos = pos;
            }
        }
        if (best != -1) watch(*this, slot1, entries[best]);
    } else {
        // All literals hold, so the two fixed latest are watched, as they reopen first. With
        // positions 4, 9, 6 the loop takes 4, then 9 with 4 as second, then replaces 4 by 6. The
        // tests for -1 let literals at position -1 be chosen too.
        int best = -1, second = -1;
        int bestPos = INT_MIN, secondPos = INT_MIN;
        for (int i = block.first; i < block.second; ++i) {
            const int pos = literalPosition(*domain, entries[i]);
            if (best == -1 || pos > bestPos) {
                second = best;
                secondPos = bestPos;
                best = i;
                bestPos = pos;
            } else if (second == -1 || pos > secondPos) {
                second = i;
                secondPos = pos;
            }
        }
        if (best != -1) watch(*this, slot0, entries[best]);
        if (second != -1) watch(*this, slot1, entries[second]);
    }

    // The low two bits hold the number of open watches, 4 means queued and 8 deleted. Assigning
    // afresh drops the 8 of an earlier use but keeps the 4, as the index is then still in the
    // queue.
    conflictFlags[conflict] = static_cast<uint8_t>(numOpen | (conflictFlags[conflict] & 4));
    markPropagateConflict(conflict);
}

void HgDomain::ConflictPoolPropagation::conflictDeleted(int conflict) {
    if (conflict >= conflictFlags.ssize()) return;
    conflictFlags[conflict] |= 8;
    unlinkWatchedLiteral(2 * conflict);
    unlinkWatchedLiteral(2 * conflict + 1);
}

// The single comparison with 1 covers three refusals: two open watches give 2, an already queued
// conflict has 4 set, and a deleted one has 8 set.
void HgDomain::ConflictPoolPropagation::markPropagateConflict(int conflict) {
    if (conflict >= conflictFlags.ssize() || conflictFlags[conflict] > 1) return;
    propagateConflictInds.push_back(conflict);
    conflictFlags[conflict] |= 4;
}

namespace {

template <bool kLowerBound>
void updateWatches(HgDomain::ConflictPoolPropagation& prop, int col, double oldBound, double newBound) {
    int slot = kLowerBound ? prop.colLowerWatched[col] : prop.colUpperWatched[col];
    while (slot != -1) {
        const HgDomain::ConflictPoolPropagation::WatchedLiteral& literal = prop.watchedLiterals[slot];
        const double v = literal.change.boundValue;
        // A lower-bound literal is open while the bound is below v, an upper-bound one while it is
        // above. For v = 2 and a lower bound going from 0 to 3 this gives 0 - 1 = -1, one open
        // watch fewer; backtracking gives +1, and a move that does not cross v gives 0.
        const int change = kLowerBound ? (newBound < v) - (oldBound < v) : (newBound > v) - (oldBound > v);
        if (change != 0) {
            const int conflict = slot >> 1;
            uint8_t& flags = prop.conflictFlags[conflict];
            // The count stays between 0 and 2, so adding to the whole byte leaves the higher bits
            // alone. A queued conflict with two open watches goes from 6 to 5, which is above 1
            // and so is not queued again.
            flags = static_cast<uint8_t>(flags + change);
            if (flags <= 1) {
                prop.propagateConflictInds.push_back(conflict);
                flags |= 4;
            }
        }
        slot = literal.next;
    }
}

}  // namespace

void HgDomain::ConflictPoolPropagation::updateActivityLbChange(int col, double oldBound, double newBound) {
    updateWatches<true>(*this, col, oldBound, newBound);
}

void HgDomain::ConflictPoolPropagation::updateActivityUbChange(int col, double oldBound, double newBound) {
    updateWatches<false>(*this, col, oldBound, newBound);
}

// Settles one queued conflict by looking at its literals afresh, since the watches were not moved
// while bounds changed. The queued bit is cleared first, so that a later bound change can queue
// the conflict again even when this call returns early.
void HgDomain::ConflictPoolPropagation::propagateConflict(int conflict) {
    uint8_t& flags = conflictFlags[conflict];
    flags &= static_cast<uint8_t>(~4u);
    if (flags > 1 || domain->infeasible) return;

    const int slot0 = 2 * conflict;
    const int slot1 = slot0 + 1;
    const std::pair<int, int> block = conflictPool->getConflictRanges()[static_cast<std::size_t>(conflict)];
    if (block.first == -1) {
        unlinkWatchedLiteral(slot0);
        unlinkWatchedLiteral(slot1);
        return;
    }

    const HgDomainChange* entries = conflictPool->getConflictEntryVector().data();
    int open[2] = {-1, -1};
    int numOpen = 0;
    for (int i = block.first; i < block.second && numOpen < 2; ++i)
        if (!literalHolds(*domain, entries[i])) open[numOpen++] = i;
    flags = static_cast<uint8_t>((flags & ~3u) | static_cast<unsigned>(numOpen));

    // Conflict pools are numbered after the cut pools: with 2 cut pools, conflict pool 0 becomes
    // 2. Adding a cut pool later shifts these numbers, so reasons recorded earlier would then
    // point to another pool.
    const int poolNumber = static_cast<int>(domain->cutpoolPropagation.size()) + conflictPoolIndex;
    // Two literals are still open, so nothing follows yet. Watching exactly these two means that
    // the conflict is queued again as soon as one of them is fixed.
    if (numOpen == 2) {
        if (watchedLiterals[slot0].change != entries[open[0]]) watch(*this, slot0, entries[open[0]]);
        if (watchedLiterals[slot1].change != entries[open[1]]) watch(*this, slot1, entries[open[1]]);
        return;
    }
    if (numOpen == 1) {
        const HgDomainChange& literal = entries[open[0]];
        const HgDomainChange opposite = domain->flip(literal);
        const bool oppositeHolds = literalHolds(*domain, opposite);
        // Keep the open literal watched so that the count of open watches
        // stays exact when backtracking reopens the others.
        if (watchedLiterals[slot0].change != literal && watchedLiterals[slot1].change != literal) {
            // The watch fixed earlier is given up, because the later one reopens first. With slot0
            // at position 3 and slot1 at 8, slot0 takes over the open literal.
            const int replaced = literalPosition(*domain, watchedLiterals[slot0].change) <
                                         literalPosition(*domain, watchedLiterals[slot1].change)
                                     ? slot0
                                     : slot1;
            watch(*this, replaced, literal);
        }
        // The open literal is already excluded, so the conflict yields nothing new. Returning here
        // also leaves its age as it is; the age is reset only after a bound change or an
        // infeasibility.
        if (oppositeHolds) return;
        domain->changeBound(opposite, Reason::pool(poolNumber, conflict));
    } else {
        domain->setInfeasible(Reason::pool(poolNumber, conflict));
    }
    conflictPool->resetAge(conflict);
}

// ------------------------------------------------------- domain-level glue

void HgDomain::addCutpool(HgCutPool& cutpool) {
    cutpoolPropagation.emplace_back(static_cast<int>(cutpoolPropagation.size()), this, cutpool);
}

// The watch list heads are sized from the domain's bound arrays at this moment, so the columns
// must exist before a conflict pool is added.
void HgDomain::addConflictPool(HgConflictPool& conflictPool) {
    conflictPoolPropagation.emplace_back(static_cast<int>(conflictPoolPropagation.size()), this, conflictPool);
}

// Queues again the cut or conflict that a reason names, undoing the shared numbering: with 2 cut
// pools, type 3 is conflict pool 1. Reasons that are not from a pool are ignored.
void HgDomain::markPropagateCut(Reason reason) {
    if (!reason.isPool()) return;
    const int numCutpools = static_cast<int>(cutpoolPropagation.size());
    if (reason.type < numCutpools)
        cutpoolPropagation[static_cast<std::size_t>(reason.type)].markPropagateCut(reason.index);
    else
        conflictPoolPropagation[static_cast<std::size_t>(reason.type - numCutpools)].markPropagateConflict(
            reason.index);
}

// Finds the pool by address and returns the stored activity only if the cut is tracked and has no
// infinite contribution. In the other cases minus infinity is returned, which is a valid lower
// bound.
double HgDomain::getMinCutActivity(const HgCutPool& cutpool, int cut) const {
    for (const CutpoolPropagation& prop : cutpoolPropagation) {
        if (prop.cutPool != &cutpool) continue;
        if (cut < prop.propagateCutFlags.ssize() && !(prop.propagateCutFlags[cut] & 2) &&
            prop.activityCutsInf[cut] == 0)
            return prop.activityCuts[cut].value();
        return -kHgInf;
    }
    return -kHgInf;
}

}  // namespace linh
