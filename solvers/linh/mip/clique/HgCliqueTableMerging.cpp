// Clique table: subsumption of stored cliques by a new one and greedy merging of cliques into larger ones.
#include <algorithm>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"

namespace linh {

// Grows cliques by literals adjacent to all their members and drops cliques that another one
// implies. For a stored clique the path runs from growExtension through cliqueSubsumption to
// doAddClique, and literals found false along the way are queued and drained before the next
// clique. If the clique is an equality, the added literals are fixed to false instead of being
// stored. The per-literal marks and per-clique hit counters are shared scratch arrays that have to
// be all zero between uses, so whoever fills them also resets them.
void HgCliqueTable::collectCliques(const std::vector<CliqueVar>& clique) {
    if (hitCount.ssize() < cliques.ssize()) hitCount.resize(cliques.size(), 0);
    auto hit = [&](int id) {
        if (hitCount[id]++ == 0) hitIds.push_back(id);
    };
    for (const CliqueVar v : clique) {
        largeCliqueSets[v.index()].for_each([&](int id, int) { hit(id); });
        pairCliqueSets[v.index()].for_each([&](int id) { hit(id); });
    }
}

// Compares hit counts with lengths. If all literals of the new clique hit one stored clique, the
// new one is redundant; if the hits equal the live literals of the stored one, that one is
// contained in the new. For a new a, b, c, a stored equality a, b makes c false. The origin
// returned is the row of a containing clique, or kNoRow.
void HgCliqueTable::cliqueSubsumption(const std::vector<CliqueVar>& clique, bool& redundant, int& origin,
                                      const std::function<void(int)>& removeSubsumed) {
    collectCliques(clique);
    redundant = false;
    origin = kNoRow;
    const int size = static_cast<int>(clique.size());
    for (const int id : hitIds) {
        const int hits = hitCount[id];
        // Resetting here restores the zero state, which is why the loop runs on after redundancy
        // has been found.
        hitCount[id] = 0;
        const Clique& stored = cliques[id];
        if (hits == size) {
            redundant = true;
            if (stored.origin != -1 && stored.origin != kNoRow) origin = stored.origin;
        } else if (stored.end - stored.start - stored.numFalse == hits) {
            if (!stored.isEquality) {
                removeSubsumed(id);
            } else {
                // Exactly one literal of the stored clique is true, so the others of the new clique are false.
                for (const CliqueVar v : clique)
                    if (!inClique(v, id)) falseLiteralQueue.push_back(v);
            }
        }
    }
    hitIds.clear();
}

int HgCliqueTable::runCliqueSubsumption(const HgDomain& domain, std::vector<CliqueVar>& clique) {
    // The tries of a retired column were emptied when it was worked off, so its literals can score
    // no hits and would keep hits from reaching size.
    clique.erase(std::remove_if(clique.begin(), clique.end(), [&](CliqueVar v) { return colRetired[v.col] != 0; }),
                 clique.end());
    if (clique.size() <= 2) return 0;
    int numRemoved = 0;
    bool redundant;
    int origin;
    cliqueSubsumption(clique, redundant, origin, [&](int id) {
        ++numRemoved;
        // With the origin cleared, removeClique does not report the row as removed.
        cliques[id].origin = kNoRow;
        removeClique(id);
    });
    if (redundant) clique.clear();
    if (!falseLiteralQueue.empty())
        clique.erase(std::remove_if(clique.begin(), clique.end(), [&](CliqueVar v) { return domain.isFixed(v.col); }),
                     clique.end());
    return numRemoved;
}

// Appends literals to the first given entries, which stay in place. Whatever is adjacent to all of
// them shares a clique with the anchor, so the anchor's cliques supply every candidate; an anchor
// in few cliques keeps that list short.
void HgCliqueTable::growExtension(const HgDomain& domain, std::vector<CliqueVar>& clique, std::size_t given,
                                  CliqueVar anchor) {
    if (literalMarks.ssize() < 2 * colRetired.ssize()) literalMarks.resize(2 * colRetired.size(), 0);
    // Candidates: the unfixed literals of the anchor's cliques that are not in the clique yet.
    for (const CliqueVar v : clique) literalMarks[v.index()] = 1;
    auto addFrom = [&](int id) {
        for (int pos = cliques[id].start; pos < cliques[id].end; ++pos) {
            const CliqueVar u = entries[pos];
            if (literalMarks[u.index()] || domain.isFixed(u.col)) continue;
            literalMarks[u.index()] = 1;
            clique.push_back(u);
        }
    };
    largeCliqueSets[anchor.index()].for_each([&](int id, int) { addFrom(id); });
    pairCliqueSets[anchor.index()].for_each([&](int id) { addFrom(id); });
    // Given literals and candidates are all in the clique by now, so this clears every mark that
    // was set.
    for (const CliqueVar v : clique) literalMarks[v.index()] = 0;

    // Keep the candidates adjacent to every given literal, then grow greedily in random order.
    for (std::size_t i = 0; i < given && clique.size() > given; ++i) {
        if (clique[i] == anchor) continue;
        const int count = shrinkToNeighbourhood(scratchInds, numQueries, clique[i], clique.data() + given,
                                                static_cast<int>(clique.size() - given));
        clique.resize(given + static_cast<std::size_t>(count));
    }
    if (clique.size() - given > 1) shuffle(clique.data() + given, static_cast<int>(clique.size() - given));
    // Each literal reached is kept, and later ones not adjacent to it are cut off. With p next to
    // q and r, but q not next to r, the order p, q, r ends as p, q.
    for (std::size_t k = given; k < clique.size(); ++k) {
        const int count = shrinkToNeighbourhood(scratchInds, numQueries, clique[k], clique.data() + k + 1,
                                                static_cast<int>(clique.size() - k - 1));
        clique.resize(k + 1 + static_cast<std::size_t>(count));
    }
    numGrownLiterals += static_cast<std::int64_t>(clique.size() - given);
}

// Extends a clique that is not in the table and leaves storing it to the caller. It comes back
// empty if all its columns are fixed or a stored clique already contains it.
void HgCliqueTable::runCliqueMerging(HgDomain& domain, std::vector<CliqueVar>& clique, bool equation) {
    const CliqueVar* anchor = nullptr;
    for (const CliqueVar& v : clique) {
        if (domain.isFixed(v.col)) continue;
        if (!anchor || literalCliqueCount[v.index()] < literalCliqueCount[anchor->index()]) anchor = &v;
    }
    if (!anchor) {
        clique.clear();
        return;
    }
    const std::size_t given = clique.size();
    // The anchor is passed by value, as the pointer into the clique may dangle once literals are
    // appended.
    growExtension(domain, clique, given, *anchor);
    if (equation) {
        for (std::size_t i = given; i < clique.size() && !domain.infeasible; ++i)
            vertexInfeasible(domain, clique[i].col, static_cast<int>(clique[i].val));
    } else {
        runCliqueSubsumption(domain, clique);
        clique.erase(std::remove_if(clique.begin(), clique.end(), [&](CliqueVar v) { return isFalseIn(domain, v); }),
                     clique.end());
    }
    processInfeasibleVertices(domain);
}

void HgCliqueTable::mergeStoredCliques(HgDomain& domain, int entryLimit, std::int64_t queryLimit,
                                       std::int64_t idleQueryLimit) {
    const int numIds = cliques.ssize();
    // Queries since a clique last grew: a pass over long row cliques that no
    // literal extends (wide set partitioning) ends after a few of them.
    std::int64_t queriesAtGrowth = numQueries;
    std::int64_t grownBefore = numGrownLiterals;
    auto idle = [&] {
        if (numGrownLiterals != grownBefore) {
            grownBefore = numGrownLiterals;
            queriesAtGrowth = numQueries;
        }
        return numQueries - queriesAtGrowth > idleQueryLimit;
    };
    bool unattachedSeen = false;
    std::vector<CliqueVar> merged;
    // Cliques stored by this pass may take ids of the range (freed ids are reused); they are not visited.
    std::vector<std::uint8_t> storedByPass(static_cast<std::size_t>(numIds), 0);
    auto storeMerged = [&](int origin) {
        // doAddClique takes the last free id, so it can be marked before the call. Ids from numIds
        // on lie outside both loops.
        if (!freeIds.empty() && freeIds.back() < numIds) storedByPass[static_cast<std::size_t>(freeIds.back())] = 1;
        doAddClique(merged.data(), static_cast<int>(merged.size()), false, origin);
    };
    for (int id = 0; id < numIds; ++id) {
        const Clique& stored = cliques[id];
        if (storedByPass[static_cast<std::size_t>(id)] || stored.start == -1 || stored.end == stored.start) continue;
        // Cliques without a row are extended here only if they are equalities. Those with origin
        // -1 wait for the second loop.
        if (stored.origin == kNoRow && !stored.isEquality) continue;
        if (stored.origin == -1) {
            unattachedSeen = true;
            continue;
        }
        merged.assign(entries.begin() + stored.start, entries.begin() + stored.end);
        CliqueVar anchor = merged[0];
        for (const CliqueVar v : merged)
            if (literalCliqueCount[v.index()] < literalCliqueCount[anchor.index()]) anchor = v;
        const std::size_t given = merged.size();
        growExtension(domain, merged, given, anchor);
        // The extension first, then the stored literals.
        std::rotate(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(given), merged.end());
        const std::size_t extensionSize = merged.size() - given;

        if (cliques[id].isEquality) {
            for (std::size_t i = 0; i < extensionSize && !domain.infeasible; ++i)
                vertexInfeasible(domain, merged[i].col, static_cast<int>(merged[i].val));
        } else {
            const int row = cliques[id].origin;
            // The row lives on in the extended clique, so it must not be reported as removed. The
            // clique leaves the table before the subsumption check because it would otherwise be
            // matched against itself.
            cliques[id].origin = kNoRow;
            merged.erase(std::remove_if(merged.begin() + static_cast<std::ptrdiff_t>(extensionSize), merged.end(),
                                        [&](CliqueVar v) { return colRetired[v.col] != 0; }),
                         merged.end());
            removeClique(id);
            bool redundant;
            int containing;
            cliqueSubsumption(merged, redundant, containing, [&](int subsumed) { removeClique(subsumed); });
            // If the containing clique belongs to a row, this row is superfluous. Otherwise the
            // row stays and its added literals are recorded in originExtensions.
            if (redundant) {
                if (containing != kNoRow)
                    removedOrigins.push_back(row);
                else
                    for (std::size_t i = 0; i < extensionSize; ++i) originExtensions.emplace_back(row, merged[i]);
            } else {
                // Recorded before false literals are erased, while the first extensionSize
                // positions still hold the extension.
                for (std::size_t i = 0; i < extensionSize; ++i) originExtensions.emplace_back(row, merged[i]);
                merged.erase(
                    std::remove_if(merged.begin(), merged.end(), [&](CliqueVar v) { return isFalseIn(domain, v); }),
                    merged.end());
                if (merged.size() >= 2) storeMerged(row);
            }
        }
        processInfeasibleVertices(domain);
        // The limits are tested after a clique is finished, so one long clique can overshoot them.
        if (numEntries >= entryLimit || numQueries >= queryLimit || idle()) break;
    }
    if (!unattachedSeen) return;
    for (int id = 0; id < numIds; ++id) {
        if (numQueries >= queryLimit || idle()) break;
        const Clique& stored = cliques[id];
        if (storedByPass[static_cast<std::size_t>(id)] || stored.start == -1 || stored.origin != -1) continue;
        merged.assign(entries.begin() + stored.start, entries.begin() + stored.end);
        // Taken out first so that the subsumption check does not meet the clique itself. If it
        // proves redundant, merged comes back empty and nothing is stored again.
        removeClique(id);
        runCliqueMerging(domain, merged, false);
        if (merged.size() >= 2) storeMerged(kNoRow);
    }
}

}  // namespace linh
