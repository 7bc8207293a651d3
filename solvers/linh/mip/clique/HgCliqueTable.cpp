// Clique table storage: membership tries, adjacency lookups, neighbourhood queries, substitutions, implications of
// a fixed literal and the two rebuilds.
#include "solvers/linh/mip/clique/HgCliqueTable.h"

#include <algorithm>
#include <cstddef>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/util/HgParallel.h"

namespace linh {

namespace {

// One worker's share of a parallel neighbourhood query, on its own cache line.
struct alignas(64) NeighbourhoodSlot {
    // Set by the first chunk a worker runs; slots still false at the end belong to workers that
    // took no chunk and are skipped when the results are merged.
    bool initialized = false;
    std::int64_t numQueries = 0;
    std::vector<int> positions;
};

}  // namespace

// Per-literal arrays get two places per column, matching CliqueVar::index(). A zero in
// colSubstitution means no substitution; other values are a position in substitutions plus one.
HgCliqueTable::HgCliqueTable(int numCol)
    : largeCliqueSets(2 * static_cast<std::size_t>(numCol)),
      pairCliqueSets(2 * static_cast<std::size_t>(numCol)),
      literalCliqueCount(2 * static_cast<std::size_t>(numCol)),
      colSubstitution(static_cast<std::size_t>(numCol)),
      colRetired(static_cast<std::size_t>(numCol)) {}

HgCliqueTable::~HgCliqueTable() = default;

// Gives both argument orders the same key for pairIndex: (7,0),(3,1) and (3,1),(7,0) both become
// (3,1),(7,0). Only columns are compared, so two literals of one column keep the order given.
std::pair<HgCliqueTable::CliqueVar, HgCliqueTable::CliqueVar> HgCliqueTable::orderedPair(CliqueVar a,
                                                                                         CliqueVar b) const {
    if (b.col < a.col) return {b, a};
    return {a, b};
}

bool HgCliqueTable::inClique(CliqueVar v, int id) const {
    if (cliqueLength(id) == 2) return pairCliqueSets[v.index()].contains(id);
    return largeCliqueSets[v.index()].contains(id);
}

// The clique's start and end must already be set, since its length picks the trie. Only the tries
// and the count change here; pairIndex has to be kept in step by the caller.
void HgCliqueTable::link(int pos, int id) {
    const CliqueVar v = entries[pos];
    ++literalCliqueCount[v.index()];
    if (cliqueLength(id) == 2)
        pairCliqueSets[v.index()].insert(id);
    else
        largeCliqueSets[v.index()].insert(id, pos);
}

// Must run while the clique still has the length it was linked with; after a change from 3 to 2,
// say, the erase would go to the pair trie and leave the id in the long one.
void HgCliqueTable::unlink(int pos, int id) {
    const CliqueVar v = entries[pos];
    --literalCliqueCount[v.index()];
    if (cliqueLength(id) == 2)
        pairCliqueSets[v.index()].erase(id);
    else
        largeCliqueSets[v.index()].erase(id);
}

// Tries the pair cliques first, by one hash lookup, and only when both literals lie in some pair;
// otherwise it intersects the two tries of longer cliques. Returns -1 when no clique holds both.
// The counter is the caller's, which lets parallel workers count without sharing one.
int HgCliqueTable::findCommonCliqueId(std::int64_t& queries, CliqueVar a, CliqueVar b) const {
    ++queries;
    if (!pairCliqueSets[a.index()].empty() && !pairCliqueSets[b.index()].empty()) {
        const int* id = pairIndex.find(orderedPair(a, b));
        if (id) return *id;
    }
    const auto* common = largeCliqueSets[a.index()].find_common(largeCliqueSets[b.index()]);
    return common ? common->key() : -1;
}

// Follows the replacements to the last column, so the chains must be free of cycles. With column 5
// replaced by (8,0), the literal (5,1) becomes (8,0) and (5,0) becomes (8,1).
void HgCliqueTable::resolveSubstitution(CliqueVar& v) const {
    while (colSubstitution[v.col] != 0) {
        const Substitution& subst = substitutions[colSubstitution[v.col] - 1];
        v = v.val ? subst.replacement : subst.replacement.complement();
    }
}

void HgCliqueTable::resolveSubstitution(int& col, double& val, double& offset) const {
    while (colSubstitution[col] != 0) {
        const CliqueVar r = substitutions[colSubstitution[col] - 1].replacement;
        // A replacement with value 0 means x = 1 - r, so val * x = val - val * r. For example 3 *
        // x turns into offset + 3 and coefficient -3 on r. The offset is added to, not reset.
        if (r.val == 0) {
            offset += val;
            val = -val;
        }
        col = r.col;
    }
}

void HgCliqueTable::queryNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& queries, CliqueVar v,
                                       const CliqueVar* q, int N) const {
    neighbourhoodInds.clear();
    if (literalCliqueCount[v.index()] == 0) return;

    HgSplitDeque* deque = HgTaskExecutor::threadLocalWorkerDequePtr();
    // Estimates the entries in long cliques: each pair clique has one key in pairIndex and takes
    // two entries, so 1000 entries with 300 pairs leave 400. Small tables, and threads without a
    // worker deque, take the serial loop.
    const std::int64_t longEntries = std::int64_t{numEntries} - 2 * static_cast<std::int64_t>(pairIndex.size());
    if (deque == nullptr || longEntries < minEntriesForParallelism) {
        for (int i = 0; i < N; ++i) {
            if (q[i].col == v.col) continue;
            if (findCommonCliqueId(queries, v, q[i]) != -1) neighbourhoodInds.push_back(i);
        }
        return;
    }

    std::vector<NeighbourhoodSlot> slots(static_cast<std::size_t>(deque->getWorkerCount()));
    auto body = [&](int first, int last) {
        // The worker id is read inside the task because a chunk may run on another thread than the
        // one that started the query; each worker then writes to its own slot only.
        NeighbourhoodSlot& slot =
            slots[static_cast<std::size_t>(HgTaskExecutor::threadLocalWorkerDequePtr()->getWorkerId())];
        if (!slot.initialized) {
            slot.initialized = true;
            slot.positions.reserve(static_cast<std::size_t>(N));
            slot.numQueries = 0;
        }
        for (int i = first; i < last; ++i) {
            if (q[i].col == v.col) continue;
            if (findCommonCliqueId(slot.numQueries, v, q[i]) != -1) slot.positions.push_back(i);
        }
    };
    if (N > 10)
        linhg::parallel::for_each(0, N, body, 10);
    else
        body(0, N);
    for (const NeighbourhoodSlot& slot : slots) {
        if (!slot.initialized) continue;
        neighbourhoodInds.insert(neighbourhoodInds.end(), slot.positions.begin(), slot.positions.end());
        queries += slot.numQueries;
    }
    // Which worker ran which chunk varies, so sorting restores the ascending order of the serial
    // loop, which the partition and shrink methods rely on.
    std::sort(neighbourhoodInds.begin(), neighbourhoodInds.end());
}

// Moves the neighbours of v to the front of q and returns their number. As the positions ascend,
// the k-th is at least k and no earlier swap has touched it: with positions {2,3}, a b c d becomes
// c b a d, then c d a b.
int HgCliqueTable::partitionNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& queries, CliqueVar v,
                                          CliqueVar* q, int N) const {
    queryNeighbourhood(neighbourhoodInds, queries, v, q, N);
    const int count = static_cast<int>(neighbourhoodInds.size());
    for (int k = 0; k < count; ++k) std::swap(q[k], q[neighbourhoodInds[static_cast<std::size_t>(k)]]);
    return count;
}

// Keeps the neighbours in their order and overwrites the rest; q beyond the returned count holds
// leftovers. The positions in neighbourhoodInds refer to q as it was before the call.
int HgCliqueTable::shrinkToNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& queries, CliqueVar v,
                                         CliqueVar* q, int N) const {
    queryNeighbourhood(neighbourhoodInds, queries, v, q, N);
    const int count = static_cast<int>(neighbourhoodInds.size());
    for (int k = 0; k < count; ++k) q[k] = q[neighbourhoodInds[static_cast<std::size_t>(k)]];
    return count;
}

int HgCliqueTable::getNumImplications(int col, bool val) const {
    const CliqueVar v(col, val ? 1 : 0);
    int num = literalCliqueCount[v.index()];
    largeCliqueSets[v.index()].for_each([&](int id, int) {
        const int len = cliqueLength(id);
        // Each clique was already counted once, which is right for a pair; the -1 takes that back
        // for a long one. A literal in one pair and one equality clique of 4 gives 2 + 3 * 2 - 1 =
        // 7.
        num += (len - 1) * (cliques[id].isEquality ? 2 : 1) - 1;
    });
    return num;
}

int HgCliqueTable::getNumImplications(int col) const {
    return getNumImplications(col, false) + getNumImplications(col, true);
}

void HgCliqueTable::addImplications(HgDomain& domain, int col, int val) {
    // Fixing a binary column fixes the other literals of its cliques, and each such fixing calls back here
    // through the domain. The calls are queued and worked off by the outermost one, so chains of fixings do not
    // deepen the call stack.
    implicationQueue.emplace_back(col, val);
    // A set domain means an outer call is at work; its loop rereads the queue size and picks up
    // the new entry.
    if (implicationDomain != nullptr) return;
    implicationDomain = &domain;
    // Leaves the table ready for the next fixing also when a bound change throws.
    struct Reset {
        HgCliqueTable& table;
        ~Reset() {
            table.implicationQueue.clear();
            table.implicationDomain = nullptr;
        }
    } reset{*this};
    for (std::size_t next = 0; next < implicationQueue.size() && !domain.infeasible; ++next) {
        // Copied by value, since a bound change can append to the queue and move its storage.
        const auto [fixedCol, fixedVal] = implicationQueue[next];
        applyImplications(domain, fixedCol, fixedVal);
    }
}

void HgCliqueTable::applyImplications(HgDomain& domain, int col, int val) {
    // The reason names the literal originally fixed, also for bounds changed after v has moved
    // along the substitution chain.
    const HgDomain::Reason reason = HgDomain::Reason::cliqueImplication(col, val);
    CliqueVar v(col, val);
    // Fixes every column on the chain, not just the last, whose cliques are then used below.
    while (colSubstitution[v.col] != 0) {
        const CliqueVar r = substitutions[colSubstitution[v.col] - 1].replacement;
        v = v.val ? r : r.complement();
        if (v.val == 0) {
            if (domain.colUpper[v.col] != 0.0) domain.changeBound(HgBoundType::kUpper, v.col, 0.0, reason);
        } else if (domain.colLower[v.col] != 1.0) {
            domain.changeBound(HgBoundType::kLower, v.col, 1.0, reason);
        }
        if (domain.infeasible) return;
    }
    // Makes the other literals false: in the clique (2,1), (5,1), (7,0) with column 2 fixed to 1,
    // column 5 gets upper bound 0 and column 7 lower bound 1. Returning true reports infeasibility
    // and ends the walk over the cliques.
    auto fixOthers = [&](int id) {
        const Clique& clique = cliques[id];
        for (int pos = clique.start; pos < clique.end; ++pos) {
            const CliqueVar u = entries[pos];
            if (u.col == v.col) continue;
            if (u.val == 1) {
                if (domain.colUpper[u.col] != 0.0) domain.changeBound(HgBoundType::kUpper, u.col, 0.0, reason);
            } else if (domain.colLower[u.col] != 1.0) {
                domain.changeBound(HgBoundType::kLower, u.col, 1.0, reason);
            }
            if (domain.infeasible) return true;
        }
        return false;
    };
    if (largeCliqueSets[v.index()].for_each([&](int id, int) { return fixOthers(id); })) return;
    pairCliqueSets[v.index()].for_each([&](int id) { return fixOthers(id); });
}

// Copies the cliques of other, keeping just the literals whose columns have bounds 0 and 1 in lp,
// and stores them all as non-equalities. Row origins become -1. The new table is filled separately
// and moved in last, so other is read intact throughout.
void HgCliqueTable::buildFrom(const HgLp* lp, const HgCliqueTable& other) {
    HgCliqueTable table(other.numCols());
    table.inPresolve = other.inPresolve;
    table.minEntriesForParallelism = other.minEntriesForParallelism;
    std::vector<CliqueVar> clique;
    for (const Clique& c : other.cliques) {
        if (c.start == -1 || c.end - c.start - c.numFalse < 2) continue;
        clique.clear();
        for (int pos = c.start; pos < c.end; ++pos) {
            const CliqueVar v = other.entries[pos];
            const std::size_t col = static_cast<std::size_t>(v.col);
            if (lp->col_lower_[col] == 0.0 && lp->col_upper_[col] == 1.0) clique.push_back(v);
        }
        if (clique.size() < 2) continue;
        table.doAddClique(clique.data(), static_cast<int>(clique.size()), false, c.origin == kNoRow ? kNoRow : -1);
    }
    table.colSubstitution = other.colSubstitution;
    table.substitutions = other.substitutions;
    *this = std::move(table);
}

// Carries the cliques over to new column numbers; domain and postsolveStack are asked with the new
// ones. Substitutions are not taken along.
void HgCliqueTable::rebuild(int numCol, const presolve::HgPostsolveStack& postsolveStack, const HgDomain& domain,
                            const std::vector<int>& newColIndex, const std::vector<int>&) {
    HgCliqueTable table(numCol);
    table.inPresolve = inPresolve;
    table.minEntriesForParallelism = minEntriesForParallelism;
    std::vector<CliqueVar> clique;
    for (const Clique& c : cliques) {
        if (c.start == -1) continue;
        clique.clear();
        for (int pos = c.start; pos < c.end; ++pos) {
            const CliqueVar v = entries[pos];
            const int newCol = newColIndex[static_cast<std::size_t>(v.col)];
            // The test for -1, a column without a new index, has to come first because the other
            // tests index with newCol.
            if (newCol == -1 || !domain.isIntegral(newCol) || domain.colLower[newCol] != 0.0 ||
                domain.colUpper[newCol] != 1.0 ||
                !postsolveStack.isColTransformable(postsolveStack.originalCol(newCol)))
                continue;
            clique.emplace_back(newCol, static_cast<int>(v.val));
        }
        if (clique.size() < 2) continue;
        // Exactly one literal being true holds only for the full set: dropping c from a + b + c =
        // 1 leaves just a + b <= 1.
        const bool keptAll = static_cast<int>(clique.size()) == c.end - c.start;
        table.doAddClique(clique.data(), static_cast<int>(clique.size()), c.isEquality && keptAll,
                          c.origin == kNoRow ? kNoRow : -1);
    }
    *this = std::move(table);
}

void HgCliqueTable::shuffle(CliqueVar* vars, int n) {
    // Fills the places from the back, swapping each with a drawn place among the first r. Lists of
    // 0 or 1 literals draw nothing and leave the generator's state alone.
    for (int r = n; r >= 2; --r) {
        const unsigned sup = static_cast<unsigned>(r);
        const int pick = static_cast<int>(rng.drawUniform(sup, HgRandom::bitWidth(sup - 1)));
        std::swap(vars[r - 1], vars[pick]);
    }
}

}  // namespace linh
