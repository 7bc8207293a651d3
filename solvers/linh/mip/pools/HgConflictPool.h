#pragma once
// The conflict pool: bound-change sets learned by conflict analysis that no
// feasible solution satisfies all at once. Every domain that registered the
// pool watches two literals of each conflict and applies the opposite of the
// last open one. Conflicts that stop being useful age and are removed; freed
// entry blocks and indices are reused as in the dynamic row matrix.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"

namespace linh {

class HgConflictPool {
public:
    using Frontier = HgDomain::ConflictSet::Frontier;

    HgConflictPool(int ageLimit, int softLimit);
    HgConflictPool(const HgConflictPool&) = delete;
    HgConflictPool& operator=(const HgConflictPool&) = delete;
    HgConflictPool(HgConflictPool&&) = default;
    // The domains' propagation objects still registered forget the pool, so
    // that either may go first.
    ~HgConflictPool();
    HgConflictPool& operator=(HgConflictPool&&) = default;

    // Stores the frontier's bound changes (ascending stack position) as a conflict.
    void addConflictCut(const HgDomain& domain, const Frontier& frontier);
    // Stores the opposite of the reconvergence change, then the frontier's changes.
    void addReconvergenceCut(const HgDomain& domain, const Frontier& frontier,
                             const HgDomainChange& reconvergenceChange);
    void removeConflict(int conflict);
    // Ages every live conflict by one and removes those past the effective limit.
    void performAging();
    // A conflict just propagated: a positive age becomes 0.
    void resetAge(int conflict);

    void addPropagationDomain(HgDomain::ConflictPoolPropagation* propagator) { propagators_.push_back(propagator); }
    void removePropagationDomain(HgDomain::ConflictPoolPropagation* propagator);

    // Number of conflict indices ever handed out (live and free).
    int getNumConflictIndices() const { return static_cast<int>(conflictBlock_.size()); }
    // Live conflicts.
    int getNumConflicts() const {
        return static_cast<int>(conflictBlock_.size()) - static_cast<int>(freeConflictIndices_.size());
    }
    // Block [start, end) of a conflict's entries; (-1, -1) once removed.
    const std::vector<std::pair<int, int>>& getConflictRanges() const { return conflictBlock_; }
    const std::vector<HgDomainChange>& getConflictEntryVector() const { return conflictChanges_; }
    int getAge(int conflict) const { return conflictAge_[static_cast<std::size_t>(conflict)]; }
    const std::vector<int>& getAgeCount() const { return ageCount_; }
    int getAgeLimit() const { return ageLimit_; }
    int getSoftLimit() const { return softLimit_; }
    const std::set<std::pair<int, int>>& getFreeBlocks() const { return freeBlocks_; }

private:
    // Asks the solver's known-point check, when there is one, whether the
    // conflict just stored removes the known point.
    void checkKnownPoint(const HgDomain& domain, int conflict, const char* what) const;
    // Hands out an index and an entry block of length len; returns the index.
    int storeConflict(int len);
    void announce(int conflict);

    int ageLimit_;
    int softLimit_;
    std::vector<int> ageCount_;
    std::vector<int16_t> conflictAge_;
    std::vector<HgDomainChange> conflictChanges_;
    std::vector<std::pair<int, int>> conflictBlock_;
    std::set<std::pair<int, int>> freeBlocks_;
    std::vector<int> freeConflictIndices_;
    std::vector<HgDomain::ConflictPoolPropagation*> propagators_;
};

}  // namespace linh
