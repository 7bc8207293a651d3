/*
 * Stores learned sets of bound changes in one shared entry array, gives each set an index, and
 * retires sets by age. The two add methods reserve a block through storeConflict, write the
 * entries, run the known-point check and only then announce the index, so that a propagator hears
 * of a conflict whose entries are complete. Removal runs the other way: the propagators are told
 * first, then index and block go to the free lists. ageCount_ counts the live conflicts per age
 * and has to change together with conflictAge_.
 */
#include "solvers/linh/mip/pools/HgConflictPool.h"

#include <algorithm>
#include <cstddef>

#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

// The age table gets at least two counters, as the cut pool's does, so that
// an age limit of 0 stays legal.
HgConflictPool::HgConflictPool(int ageLimit, int softLimit)
    : ageLimit_(ageLimit), softLimit_(softLimit), ageCount_(static_cast<std::size_t>(std::max(ageLimit, 1)) + 1, 0) {}

HgConflictPool::~HgConflictPool() {
    for (HgDomain::ConflictPoolPropagation* propagator : propagators_) propagator->conflictPool = nullptr;
}

void HgConflictPool::removePropagationDomain(HgDomain::ConflictPoolPropagation* propagator) {
    for (auto it = propagators_.rbegin(); it != propagators_.rend(); ++it) {
        // Searching from the back finds the latest registration first. A reverse iterator's base
        // lies one past its element, so the base of the next one is the element itself. The erase
        // invalidates the iterators, hence the immediate return.
        if (*it == propagator) {
            propagators_.erase(std::next(it).base());
            return;
        }
    }
}

int HgConflictPool::storeConflict(int len) {
    int start = hgTakeFreeBlock(freeBlocks_, len);
    // A start of -1 means that no free block was handed out, so the entries go at the end. The
    // resize may move the array, which ends pointers into it.
    if (start == -1) {
        start = static_cast<int>(conflictChanges_.size());
        conflictChanges_.resize(conflictChanges_.size() + static_cast<std::size_t>(len));
    }
    int conflict;
    // conflictBlock_ and conflictAge_ grow together, so one index is valid in both. A reused index
    // overwrites the (-1, -1) range left by its removal.
    if (freeConflictIndices_.empty()) {
        conflict = static_cast<int>(conflictBlock_.size());
        conflictBlock_.emplace_back(start, start + len);
        conflictAge_.push_back(0);
    } else {
        conflict = freeConflictIndices_.back();
        freeConflictIndices_.pop_back();
        conflictBlock_[static_cast<std::size_t>(conflict)] = {start, start + len};
    }
    conflictAge_[static_cast<std::size_t>(conflict)] = 0;
    ++ageCount_[0];
    return conflict;
}

void HgConflictPool::announce(int conflict) {
    for (HgDomain::ConflictPoolPropagation* propagator : propagators_) propagator->conflictAdded(conflict);
}

namespace {

// Entries on continuous columns are loosened by the feasibility tolerance,
// so that a conflict never cuts off a point that is feasible within it.
HgDomainChange loosened(const HgDomain& domain, HgDomainChange change) {
    if (domain.isIntegral(change.column)) return change;
    // A conflict lists conditions that cannot all hold, so an entry that is harder to meet makes
    // the conflict weaker. With a tolerance of 1e-6, x >= 3 becomes x >= 3.000001, and x <= 3
    // becomes x <= 2.999999.
    change.boundValue += change.boundType == HgBoundType::kLower ? domain.feastol() : -domain.feastol();
    return change;
}

}  // namespace

void HgConflictPool::checkKnownPoint(const HgDomain& domain, int conflict, const char* what) const {
    const HgMipSolver& solver = *domain.mipsolver;
    HgKnownPoint* known = solver.mipData ? solver.mipData->knownPoint.get() : nullptr;
    if (known == nullptr || !known->checking()) return;
    const std::pair<int, int>& block = conflictBlock_[static_cast<std::size_t>(conflict)];
    known->checkConflict(conflictChanges_.data() + block.first, block.second - block.first, what);
}

void HgConflictPool::addConflictCut(const HgDomain& domain, const Frontier& frontier) {
    const int conflict = storeConflict(static_cast<int>(frontier.size()));
    std::size_t pos = static_cast<std::size_t>(conflictBlock_[static_cast<std::size_t>(conflict)].first);
    for (const HgDomain::ConflictSet::LocalDomChg& element : frontier)
        conflictChanges_[pos++] = loosened(domain, element.change);
    checkKnownPoint(domain, conflict, "a conflict added to the conflict pool");
    announce(conflict);
}

void HgConflictPool::addReconvergenceCut(const HgDomain& domain, const Frontier& frontier,
                                         const HgDomainChange& reconvergenceChange) {
    const int conflict = storeConflict(static_cast<int>(frontier.size()) + 1);
    std::size_t pos = static_cast<std::size_t>(conflictBlock_[static_cast<std::size_t>(conflict)].first);
    // The frontier implies the reconvergence change, so the frontier and its opposite cannot hold
    // together. The extra entry accounts for the + 1 in the block length.
    conflictChanges_[pos++] = domain.flip(reconvergenceChange);
    for (const HgDomain::ConflictSet::LocalDomChg& element : frontier)
        conflictChanges_[pos++] = loosened(domain, element.change);
    checkKnownPoint(domain, conflict, "a reconvergence conflict added to the conflict pool");
    announce(conflict);
}

void HgConflictPool::removeConflict(int conflict) {
    // Propagators are told while the conflict still has its range and entries. The conflict must
    // be live: a second removal would put its index on the free list twice.
    for (HgDomain::ConflictPoolPropagation* propagator : propagators_) propagator->conflictDeleted(conflict);
    const std::size_t c = static_cast<std::size_t>(conflict);
    // performAging sets the age to -1 beforehand because it has already taken the conflict out of
    // the count; a direct call is counted out here.
    if (conflictAge_[c] >= 0) {
        --ageCount_[static_cast<std::size_t>(conflictAge_[c])];
        conflictAge_[c] = -1;
    }
    freeConflictIndices_.push_back(conflict);
    freeBlocks_.emplace(conflictBlock_[c].second - conflictBlock_[c].first, conflictBlock_[c].first);
    conflictBlock_[c] = {-1, -1};
}

void HgConflictPool::performAging() {
    int limit = ageLimit_;
    if (ageLimit_ >= 6) {
        int live = getNumConflicts();
        // Each round gives up the oldest remaining age class. With an age limit of 10, a soft
        // limit of 100, 130 live conflicts, 20 of age 10 and 15 of age 9, live falls to 110 and
        // then 95, and limit ends at 8. The loop below then removes ages 8 and up.
        while (limit > 5 && live > softLimit_) {
            live -= ageCount_[static_cast<std::size_t>(limit)];
            --limit;
        }
    }
    const int numConflicts = getNumConflictIndices();
    for (int conflict = 0; conflict < numConflicts; ++conflict) {
        const std::size_t c = static_cast<std::size_t>(conflict);
        const int age = conflictAge_[c];
        if (age < 0) continue;
        --ageCount_[static_cast<std::size_t>(age)];
        if (age + 1 > limit) {
            conflictAge_[c] = -1;
            removeConflict(conflict);
        } else {
            // The new age is at most limit, and so at most ageLimit_, which keeps the index inside
            // ageCount_.
            conflictAge_[c] = static_cast<int16_t>(age + 1);
            ++ageCount_[static_cast<std::size_t>(age + 1)];
        }
    }
}

void HgConflictPool::resetAge(int conflict) {
    const std::size_t c = static_cast<std::size_t>(conflict);
    // Age 0 needs no change, and -1 marks a removed conflict, which must not be counted again.
    if (conflictAge_[c] <= 0) return;
    --ageCount_[static_cast<std::size_t>(conflictAge_[c])];
    ++ageCount_[0];
    conflictAge_[c] = 0;
}

}  // namespace linh
