// Clique table: storing and removing cliques, and the fixings and substitutions that new cliques imply.
#include <algorithm>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"

namespace linh {

namespace {

// Threshold of false literals from which a long clique is stored again without them.
int rebuildThreshold(int length) { return length > 21 ? length / 2 : 10; }

}  // namespace

// A literal is true when its column equals val, so it is false once both bounds sit at 1 - val:
// both at 0 for val 1, both at 1 for val 0.
bool HgCliqueTable::isFalseIn(const HgDomain& domain, CliqueVar v) {
    const double other = 1.0 - static_cast<double>(v.val);
    return domain.colLower[v.col] == other && domain.colUpper[v.col] == other;
}

// Cleans the literals while storing them: substituted columns are resolved, and a repeated literal
// or a complementary pair sends the implied false literals to falseLiteralQueue. No bound changes
// here; the fixings happen when that queue is drained.
void HgCliqueTable::doAddClique(const CliqueVar* cliquevars, int numcliquevars, bool equality, int origin) {
    const int n = numcliquevars;
    int id;
    if (!freeIds.empty()) {
        id = freeIds.back();
        freeIds.pop_back();
    } else {
        id = cliques.ssize();
        cliques.emplace_back();
    }
    cliques[id].isEquality = equality;
    cliques[id].origin = origin;

    int start;
    int reservedEnd;
    // Free ranges are ordered by length, then start, so this finds the shortest one with at least
    // n slots. A surplus is given back below, once the final length is known.
    auto range = freeRanges.lower_bound(std::make_pair(n, -1));
    if (range != freeRanges.end()) {
        start = range->second;
        reservedEnd = start + range->first;
        freeRanges.erase(range);
    } else {
        start = entries.ssize();
        reservedEnd = start + n;
        entries.resize(static_cast<std::size_t>(reservedEnd));
    }
    cliques[id].start = start;
    cliques[id].end = start + n;
    cliques[id].numFalse = 0;

    int w = start;
    bool complementSeen = false;
    for (int i = 0; i < n; ++i) {
        CliqueVar v = cliquevars[i];
        resolveSubstitution(v);
        if (complementSeen) {
            falseLiteralQueue.push_back(v);
            continue;
        }
        // For a, b, not a, c: b is queued when the complement arrives, c in the next iteration,
        // and nothing is left to store.
        if (inClique(v.complement(), id)) {
            // A literal and its complement: exactly one of them is true, every other literal is false.
            for (int pos = start; pos < w; ++pos)
                if (entries[pos].col != v.col) falseLiteralQueue.push_back(entries[pos]);
            for (int pos = start; pos < w; ++pos) unlink(pos, id);
            w = start;
            complementSeen = true;
            continue;
        }
        // The incoming length n picks the trie, even if fewer literals survive. Tries of long
        // cliques also record the position w, which lets a substitution rewrite the entry without
        // a search.
        const bool inserted =
            n == 2 ? pairCliqueSets[v.index()].insert(id).second : largeCliqueSets[v.index()].insert(id, w).second;
        if (!inserted) {
            // The same literal twice: 2 x <= 1, so it is false.
            falseLiteralQueue.push_back(v);
            continue;
        }
        entries[w] = v;
        ++literalCliqueCount[v.index()];
        ++w;
    }

    const int k = w - start;
    // With fewer than two literals the clique is dropped and all its space given back.
    const int keptEnd = k >= 2 ? w : start;
    if (k == 1) unlink(start, id);
    if (keptEnd < reservedEnd) {
        // With n = 5 in a free range of 8 slots at 10 and one duplicate, four literals are kept
        // and slots 14 to 17 are returned.
        if (reservedEnd == entries.ssize())
            entries.resize(static_cast<std::size_t>(keptEnd));
        else
            freeRanges.emplace(reservedEnd - keptEnd, keptEnd);
    }
    // A start of -1 marks the id as unused for loops over the cliques. The return comes before
    // numEntries is raised, since nothing was stored.
    if (k < 2) {
        cliques[id].start = -1;
        cliques[id].end = -1;
        freeIds.push_back(id);
        return;
    }
    // The literals were linked as members of a long clique but now form a pair. They are unlinked
    // under the old length and linked again after end is corrected, so that they move to the pair
    // tries.
    if (k == 2 && n > 2) {
        unlink(start, id);
        unlink(start + 1, id);
        cliques[id].end = start + 2;
        link(start, id);
        link(start + 1, id);
    } else {
        cliques[id].end = w;
    }
    numEntries += k;
    if (k == 2) pairIndex.insert(orderedPair(entries[start], entries[start + 1]), id);
}

// Reports the clique's row in removedOrigins unless the origin is -1 or kNoRow. A caller that
// wants to keep the row out of that list sets the origin to kNoRow first.
void HgCliqueTable::removeClique(int id) {
    Clique& clique = cliques[id];
    if (clique.origin != -1 && clique.origin != kNoRow) removedOrigins.push_back(clique.origin);
    const int len = clique.end - clique.start;
    if (len == 2) {
        // Another two-literal clique on the same pair keeps the index entry it owns.
        const auto key = orderedPair(entries[clique.start], entries[clique.start + 1]);
        const int* indexed = pairIndex.find(key);
        if (indexed && *indexed == id) pairIndex.erase(key);
    }
    for (int pos = clique.start; pos < clique.end; ++pos) unlink(pos, id);
    freeIds.push_back(id);
    freeRanges.emplace(len, clique.start);
    clique.start = -1;
    clique.end = -1;
    numEntries -= len;
}

// Makes v false by moving its column to 1 - val. With processInfeasible false the literal is only
// queued, which lets a caller that is already draining, or fixing several literals, handle the
// queue itself. The result reports infeasibility from the bound changes; for that of the drain,
// look at domain.infeasible.
bool HgCliqueTable::fixCol(HgDomain& domain, CliqueVar v, bool processInfeasible) {
    const double lb = domain.colLower[v.col];
    const double ub = domain.colUpper[v.col];
    const double x = 1.0 - static_cast<double>(v.val);
    if (lb < x) {
        domain.changeBound(HgBoundType::kLower, v.col, x, HgDomain::Reason::unspecified());
        if (!domain.infeasible) domain.propagate();
        if (domain.infeasible) return false;
    }
    if (domain.colUpper[v.col] > x) {
        domain.changeBound(HgBoundType::kUpper, v.col, x, HgDomain::Reason::unspecified());
        if (domain.infeasible) return false;
    }
    // lb and ub are the bounds from entry, so a column that was already fixed is neither counted
    // nor queued again.
    if (lb != ub) {
        ++numFixings;
        falseLiteralQueue.push_back(v);
        if (processInfeasible) processInfeasibleVertices(domain);
    }
    return true;
}

// Unlike fixCol, this queues v and drains even if the column was fixed before. cleanupFixed
// depends on that: its columns are fixed already, but their cliques are still in the table.
void HgCliqueTable::vertexInfeasible(HgDomain& domain, int col, int val) {
    const CliqueVar v(col, val);
    const bool wasFixed = domain.isFixed(col);
    const double x = 1.0 - static_cast<double>(val);
    if (domain.colLower[col] < x) {
        domain.changeBound(HgBoundType::kLower, col, x, HgDomain::Reason::unspecified());
        if (!domain.infeasible) domain.propagate();
        if (domain.infeasible) return;
    }
    if (domain.colUpper[col] > x) {
        domain.changeBound(HgBoundType::kUpper, col, x, HgDomain::Reason::unspecified());
        if (domain.infeasible) return;
    }
    if (!wasFixed) ++numFixings;
    falseLiteralQueue.push_back(v);
    processInfeasibleVertices(domain);
}

bool HgCliqueTable::makeTrue(HgDomain& domain, CliqueVar v, bool propagateAfterLower) {
    const double x = static_cast<double>(v.val);
    if (domain.colLower[v.col] < x) {
        domain.changeBound(HgBoundType::kLower, v.col, x, HgDomain::Reason::unspecified());
        if (domain.infeasible) return false;
        if (propagateAfterLower) {
            domain.propagate();
            if (domain.infeasible) return false;
        }
    }
    if (domain.colUpper[v.col] > x) {
        domain.changeBound(HgBoundType::kUpper, v.col, x, HgDomain::Reason::unspecified());
        if (domain.infeasible) return false;
    }
    return true;
}

// Works off the queue until it is empty or the domain is infeasible. Fixings made on the way add
// to the same queue, so consequences are followed by iteration rather than recursion.
void HgCliqueTable::drainFalseLiterals(HgDomain& domain) {
    while (!falseLiteralQueue.empty() && !domain.infeasible) {
        CliqueVar t = falseLiteralQueue.back().complement();
        falseLiteralQueue.pop_back();
        // The column may have been substituted after the literal was queued; its cliques then hang
        // on the replacement literal.
        resolveSubstitution(t);
        const bool wasFixed = domain.isFixed(t.col);
        if (!makeTrue(domain, t, true)) return;
        if (!wasFixed) ++numFixings;

        // The cliques of a column are worked off once. The test follows makeTrue, so a second
        // entry asking for the opposite value still reaches the bounds.
        if (colRetired[t.col]) continue;
        colRetired[t.col] = 1;
        const CliqueVar f = t.complement();
        // The tries are taken out of the table first: removing the cliques below unlinks them from tries that
        // are then empty.
        const HgHashTree<int, int> trueLong = std::move(largeCliqueSets[t.index()]);
        const HgHashTree<int, void> truePairs = std::move(pairCliqueSets[t.index()]);
        const HgHashTree<int, int> falseLong = std::move(largeCliqueSets[f.index()]);
        const HgHashTree<int, void> falsePairs = std::move(pairCliqueSets[f.index()]);

        // Every other literal of a clique of the true literal is false.
        bool infeasible = false;
        // For a clique a, b, c with a true, b and c are fixed to false and queued, and the clique
        // goes, as it has nothing more to imply. Returning true ends the for_each early.
        auto fixClique = [&](int id) {
            const Clique& clique = cliques[id];
            for (int pos = clique.start; pos < clique.end; ++pos) {
                const CliqueVar u = entries[pos];
                if (u.col == t.col) continue;
                if (!fixCol(domain, u, false)) {
                    infeasible = true;
                    return true;
                }
            }
            removeClique(id);
            return false;
        };
        if (trueLong.for_each([&](int id, int) { return fixClique(id); })) return;
        if (truePairs.for_each([&](int id) { return fixClique(id); })) return;
        if (infeasible) return;

        // The cliques of the false literal lose a member.
        if (!inPresolve) falsePairs.for_each([&](int id) { removeClique(id); });
        falseLong.for_each([&](int id, int) {
            Clique& clique = cliques[id];
            const int len = clique.end - clique.start;
            const int oldFalse = clique.numFalse++;
            // oldFalse excludes the literal just counted, so this holds when at most one live
            // literal remains. Length 4 with oldFalse 2 now has three false literals and is
            // removed; length 3 with oldFalse 0 still has two live ones and stays.
            if (len - oldFalse <= 2) {
                removeClique(id);
                return;
            }
            // Length 30 is rebuilt at 15 false literals and length 12 at 10. Cliques of up to 11
            // literals are removed by the test above before they get that far.
            if (inPresolve || clique.numFalse < rebuildThreshold(len)) return;
            scratchVars.clear();
            // The survivors are copied before removeClique releases their slots. Literals fixed to
            // false but still waiting in the queue are left out too, so fewer than two may remain.
            for (int pos = clique.start; pos < clique.end; ++pos)
                if (!isFalseIn(domain, entries[pos])) scratchVars.push_back(entries[pos]);
            removeClique(id);
            if (scratchVars.size() >= 2) doAddClique(scratchVars.data(), scratchVars.ssize(), false, kNoRow);
        });
    }
}

void HgCliqueTable::processInfeasibleVertices(HgDomain& domain) {
    drainFalseLiterals(domain);
    if (!domain.infeasible) propagateAndCleanup(domain);
}

// Looks at the bound changes made since entry and feeds fixed binary columns to the queue. The
// inner loop reads the stack size anew each time, so changes made by draining are visited as well.
// Returns whether the domain is infeasible.
bool HgCliqueTable::propagateAndCleanup(HgDomain& domain) {
    int start = domain.changeStack.ssize();
    domain.propagate();
    while (!domain.infeasible && domain.changeStack.ssize() > start) {
        // Newly fixed binary columns go back into the table; working them off may fix more, which this loop
        // picks up in turn instead of nesting another cleanup.
        for (int i = start; i < domain.changeStack.ssize(); ++i) {
            const int col = domain.changeStack[i].column;
            if (!domain.isFixed(col)) continue;
            const double value = domain.colLower[col];
            if (value != 0.0 && value != 1.0) continue;
            const CliqueVar f(col, 1 - static_cast<int>(value));
            if (literalCliqueCount[f.index()] == 0) continue;
            falseLiteralQueue.push_back(f);
            drainFalseLiterals(domain);
            if (domain.infeasible) return true;
        }
        // Everything up to here has been visited; the next round starts with what this propagation
        // adds.
        start = domain.changeStack.ssize();
        domain.propagate();
    }
    return domain.infeasible;
}

void HgCliqueTable::cleanupFixed(HgDomain& domain) {
    const int oldFixings = numFixings;
    const int numCol = colRetired.ssize();
    for (int col = 0; col < numCol; ++col) {
        if (colRetired[col] || !domain.isFixed(col)) continue;
        const double value = domain.colLower[col];
        if (value != 0.0 && value != 1.0) continue;
        vertexInfeasible(domain, col, 1 - static_cast<int>(value));
        if (domain.infeasible) return;
    }
    if (numFixings != oldFixings) propagateAndCleanup(domain);
}

// Expects that exactly one of a and b is true. Every other literal in a clique holding both is
// then false, and the clique says nothing further. Returns whether such a clique existed, also
// when the fixings made the domain infeasible.
bool HgCliqueTable::foundCover(HgDomain& domain, CliqueVar a, CliqueVar b) {
    int id = findCommonCliqueId(numQueries, a, b);
    if (id == -1) return false;
    while (id != -1) {
        scratchVars.assign(entries.begin() + cliques[id].start, entries.begin() + cliques[id].end);
        for (const CliqueVar u : scratchVars) {
            if (u == a || u == b) continue;
            const bool wasFixed = domain.isFixed(u.col);
            if (!makeTrue(domain, u.complement(), true)) return true;
            if (!wasFixed) {
                ++numFixings;
                falseLiteralQueue.push_back(u);
            }
        }
        // Removal also lets the loop end, because the next lookup can no longer return this id.
        removeClique(id);
        id = findCommonCliqueId(numQueries, a, b);
    }
    processInfeasibleVertices(domain);
    return true;
}

// Takes in the new edge x + y <= 1 and returns true if exactly one of the two literals must be
// true, which lets edgeScan fix the remaining literals of its clique. The caller has to check
// domain.infeasible separately.
bool HgCliqueTable::processNewEdge(HgDomain& domain, CliqueVar x, CliqueVar y) {
    if (x.col == y.col) {
        if (x.val != y.val) return true;
        fixCol(domain, x, true);
        return false;
    }
    // y now excludes both x and its complement. One of those two is true, so y is false.
    if (findCommonCliqueId(numQueries, x.complement(), y) != -1) {
        fixCol(domain, y, true);
        return false;
    }
    if (findCommonCliqueId(numQueries, y.complement(), x) != -1) {
        fixCol(domain, x, true);
        return false;
    }
    // A clique with both complements means that x and y cannot both be false. Together with the
    // new edge this gives x + y = 1.
    if (!foundCover(domain, x.complement(), y.complement())) return false;

    // x + y = 1: the column of larger index is replaced by a literal of the other.
    if (domain.infeasible) return true;
    foundCover(domain, x, y);
    if (domain.infeasible || domain.isFixed(x.col) || domain.isFixed(y.col)) return true;
    const CliqueVar replaced = x.col > y.col ? x : y;
    const CliqueVar kept = x.col > y.col ? y : x;
    // The replacement is the literal equal to the replaced column's value. With x7 + x3 = 1, the
    // values 1 ^ 1 give literal (3, 0), so x7 = 1 - x3; with (1 - x7) + x3 = 1, 0 ^ 1 gives (3,
    // 1), so x7 = x3.
    const CliqueVar replacement(kept.col, static_cast<int>(replaced.val ^ kept.val));
    const int column = replaced.col;
    substitutions.push_back(Substitution{column, replacement});
    // Stores the position in substitutions plus one, which leaves 0 to mean that the column is not
    // substituted.
    colSubstitution[column] = substitutions.ssize();

    // Hands the cliques of one literal to another. The two lookups and two foundCover calls above
    // leave no clique with literals of both columns, so a move cannot put a literal and its double
    // or complement into one clique.
    auto moveLiteral = [&](CliqueVar source, CliqueVar target) {
        literalCliqueCount[target.index()] += literalCliqueCount[source.index()];
        literalCliqueCount[source.index()] = 0;
        largeCliqueSets[source.index()].for_each([&](int id, int pos) {
            largeCliqueSets[target.index()].insert(id, pos);
            entries[pos] = target;
        });
        pairCliqueSets[source.index()].for_each([&](int id) {
            pairCliqueSets[target.index()].insert(id);
            const int start = cliques[id].start;
            const int sourcePos = entries[start] == source ? start : start + 1;
            const CliqueVar other = entries[sourcePos == start ? start + 1 : start];
            const auto oldKey = orderedPair(source, other);
            // pairIndex is keyed by the literals themselves, so the entry has to move to the new
            // key. The old one is erased only if this clique owns it, as another clique may hold
            // the same pair.
            const int* indexed = pairIndex.find(oldKey);
            if (indexed && *indexed == id) pairIndex.erase(oldKey);
            entries[sourcePos] = target;
            pairIndex.insert(orderedPair(target, other), id);
        });
        largeCliqueSets[source.index()].clear();
        pairCliqueSets[source.index()].clear();
    };
    moveLiteral(CliqueVar(column, 1), replacement);
    moveLiteral(CliqueVar(column, 0), replacement.complement());
    return true;
}

}  // namespace linh
