// Clique table: the bounded Bron-Kerbosch search, maximal cliques among given literals and clique partitions.
#include <algorithm>

#include "solvers/linh/mip/clique/HgCliqueTable.h"

namespace linh {

namespace {

using CliqueVar = HgCliqueTable::CliqueVar;

// One level of the search: its candidate prefix length, the weight bound of the level, its own excluded list,
// the literals it branches on and how far it got.
struct SearchLevel {
    int Plen = 0;
    // Bounds the weight of what the level can still find: the current clique plus its open
    // candidates. It drops by a literal's weight once that literal's branch is finished.
    double w = 0.0;
    std::vector<CliqueVar> excluded;
    // Held as literals rather than positions, because the partition steps reorder the candidate
    // array while the level is still open.
    std::vector<CliqueVar> branches;
    std::size_t next = 0;
    CliqueVar branchVar;
    int newPlen = 0;
    bool childPending = false;
};

}  // namespace

// Bron-Kerbosch with pivoting and weight bounds, run with an explicit stack of levels instead of recursion: a
// level does what one recursive call does, and a child level finishing resumes its parent after the child call.
void HgCliqueTable::bronKerboschRecurse(BronKerboschData& data, int Plen, const CliqueVar* X, int Xlen) const {
    const std::vector<double>& sol = data.solution;
    std::vector<SearchLevel> levels;
    int depth = 0;

    // The entry of one call: bounds, reporting, pivot and branch list. Returns whether a level was pushed.
    auto enter = [&](int P, const CliqueVar* Xs, int Xn) {
        double w = data.currentWeight;
        for (int i = 0; i < P; ++i) w += data.candidates[static_cast<std::size_t>(i)].weight(sol);
        // Even taking every remaining candidate would not reach the best weight so far, so the
        // subtree is cut. The tolerance keeps ties alive.
        if (w < data.minWeight - data.feastol) return false;
        if (P == 0 && Xn == 0) {
            // With no candidate and no excluded literal left, the clique is maximal. A clearly
            // heavier one discards the lighter ones found before and raises the bar, and maxFound
            // shrinks by the number discarded; a tie is simply added.
            if (w - data.feastol > data.minWeight) {
                data.maxFound -= static_cast<int>(data.found.size());
                data.found.clear();
                data.minWeight = w;
            }
            data.found.push_back(data.current);
            return false;
        }
        ++data.numCalls;
        if (data.stop()) return false;

        CliqueVar pivot;
        double best = -1.0;
        const double enough = 1.0 - data.feastol;
        // The pivot is the heaviest literal, with excluded ones looked at first. The scan ends
        // early once a weight reaches about 1.
        for (int i = 0; i < Xn && best < enough; ++i) {
            const double wi = Xs[i].weight(sol);
            if (wi > best) {
                best = wi;
                pivot = Xs[i];
            }
        }
        for (int i = 0; i < P && best < enough; ++i) {
            const CliqueVar v = data.candidates[static_cast<std::size_t>(i)];
            const double wi = v.weight(sol);
            if (wi > best) {
                best = wi;
                pivot = v;
            }
        }

        if (depth == static_cast<int>(levels.size())) levels.emplace_back();
        SearchLevel& level = levels[static_cast<std::size_t>(depth)];
        ++depth;
        level.Plen = P;
        level.w = w;
        level.excluded.assign(Xs, Xs + Xn);
        level.next = 0;
        level.childPending = false;
        level.branches.clear();
        // A maximal clique holds the pivot or one of its non-neighbours, so branching on the
        // pivot's neighbours can be skipped.
        queryNeighbourhood(data.queryBuffer, data.queryCount, pivot, data.candidates.data(), P);
        std::size_t k = 0;
        // Walks the neighbour positions in step with the candidates, which relies on queryBuffer
        // being ascending. With 5 candidates and neighbours at 1 and 3, the branches are those at
        // 0, 2 and 4.
        for (int i = 0; i < P; ++i) {
            if (k < data.queryBuffer.size() && data.queryBuffer[k] == i) {
                ++k;
                continue;
            }
            level.branches.push_back(data.candidates[static_cast<std::size_t>(i)]);
        }
        // Heavy literals go first so that good cliques raise minWeight early; the index settles
        // equal weights and makes the order reproducible.
        std::sort(level.branches.begin(), level.branches.end(), [&](CliqueVar a, CliqueVar b) {
            const double wa = a.weight(sol);
            const double wb = b.weight(sol);
            if (wa != wb) return wa > wb;
            return a.index() > b.index();
        });
        return true;
    };

    if (!enter(Plen, X, Xlen)) return;
    while (depth > 0) {
        // Fetched anew on each turn, since entering a child may grow the level array and
        // invalidate the reference.
        SearchLevel& level = levels[static_cast<std::size_t>(depth - 1)];
        // Reached both when the child ran to its end and when enter refused it, so a pruned child
        // is undone in the same way as a searched one.
        if (level.childPending) {
            level.childPending = false;
            if (data.stop()) return;
            const CliqueVar v = level.branchVar;
            const double wv = v.weight(sol);
            data.current.pop_back();
            data.currentWeight -= wv;
            level.w -= wv;
            // What remains are cliques without v. With weights 0.6, 0.5 and 0.4 the bound falls
            // from 1.5 to 0.9 after the first branch, and a minWeight of 1.0 ends the level.
            if (data.minWeight > level.w) {
                --depth;
                continue;
            }
            // v leaves the candidate set and joins the excluded literals of this level.
            for (int i = level.newPlen; i < level.Plen; ++i) {
                // The child permutes just the first newPlen candidates, so v, not being its own
                // neighbour, still lies behind them. Swapping it to the end lets the shorter Plen
                // drop it.
                if (data.candidates[static_cast<std::size_t>(i)] == v) {
                    std::swap(data.candidates[static_cast<std::size_t>(i)],
                              data.candidates[static_cast<std::size_t>(level.Plen - 1)]);
                    break;
                }
            }
            --level.Plen;
            level.excluded.push_back(v);
        }
        if (level.next == level.branches.size()) {
            --depth;
            continue;
        }
        const CliqueVar v = level.branches[level.next++];
        // Neighbours of v move to the front of both lists, so the child's candidates and excluded
        // literals are plain prefixes and nothing has to be copied back afterwards.
        level.newPlen =
            partitionNeighbourhood(data.queryBuffer, data.queryCount, v, data.candidates.data(), level.Plen);
        const int newXlen = partitionNeighbourhood(data.queryBuffer, data.queryCount, v, level.excluded.data(),
                                                   static_cast<int>(level.excluded.size()));
        level.branchVar = v;
        level.childPending = true;
        data.current.push_back(v);
        data.currentWeight += v.weight(sol);
        // The child copies this level's excluded prefix; growing the level array moves the vectors, so their
        // buffers stay where they are.
        enter(level.newPlen, level.excluded.data(), newXlen);
    }
}

std::vector<std::vector<HgCliqueTable::CliqueVar>> HgCliqueTable::separateCliques(const std::vector<double>&,
                                                                                  const HgDomain&, double) {
    return {};
}

std::vector<std::vector<HgCliqueTable::CliqueVar>> HgCliqueTable::computeMaximalCliques(
    const std::vector<CliqueVar>& cliqueVars, double feastol) {
    if (cliqueVars.empty()) return {};
    int maxCol = 0;
    for (const CliqueVar v : cliqueVars) maxCol = std::max(maxCol, static_cast<int>(v.col));
    std::vector<double> sol(static_cast<std::size_t>(maxCol) + 1, 0.0);
    // The point makes the given literals true: 1 for a positive literal, 0 for a negated one. If
    // both literals of a column are given, the later one decides.
    for (const CliqueVar v : cliqueVars) sol[static_cast<std::size_t>(v.col)] = static_cast<double>(v.val);

    BronKerboschData data(sol);
    data.feastol = feastol;
    for (const CliqueVar v : cliqueVars) {
        // Substituted or retired columns and literals that are in no clique are left out of the
        // search.
        if (colSubstitution[v.col] != 0 || colRetired[v.col] || literalCliqueCount[v.index()] == 0) continue;
        data.candidates.push_back(v);
    }
    bronKerboschRecurse(data, static_cast<int>(data.candidates.size()), nullptr, 0);
    // A member of a local is not moved implicitly on return, hence the explicit move.
    return std::move(data.found);
}

// Greedy partition into cliques after a random shuffle. Group g occupies positions
// partitionStart[g] up to partitionStart[g + 1], with n as the closing entry.
void HgCliqueTable::cliquePartition(std::vector<CliqueVar>& clqVars, std::vector<int>& partitionStart) {
    const int n = static_cast<int>(clqVars.size());
    if (n >= 2) shuffle(clqVars.data(), n);
    partitionStart.clear();
    partitionStart.push_back(0);
    int extensionEnd = n;
    for (int i = 0; i < n; ++i) {
        if (i == extensionEnd) {
            partitionStart.push_back(i);
            extensionEnd = n;
        }
        // Positions i + 1 up to extensionEnd hold literals adjacent to the whole group so far;
        // this keeps the neighbours of literal i among them. If literal 0 of 5 has two neighbours
        // that are adjacent to each other, the end settles at 3 and the next group starts there.
        const int count = partitionNeighbourhood(scratchInds, numQueries, clqVars[static_cast<std::size_t>(i)],
                                                 clqVars.data() + i + 1, extensionEnd - i - 1);
        extensionEnd = i + 1 + count;
    }
    partitionStart.push_back(n);
}

void HgCliqueTable::cliquePartition(const std::vector<double>& objective, std::vector<CliqueVar>& clqVars,
                                    std::vector<int>& partitionStart) {
    const int n = static_cast<int>(clqVars.size());
    // Fallback when the limit is hit: every literal becomes its own group, which is a valid
    // partition whatever order the literals are in.
    auto trivial = [&]() {
        partitionStart.resize(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; ++i) partitionStart[static_cast<std::size_t>(i)] = i;
    };
    if (limitReached && limitReached()) {
        trivial();
        return;
    }
    // Objective change from making the literal true: with a coefficient of 3, the positive literal
    // has key 3 and the negated one -3.
    auto key = [&](CliqueVar v) {
        const double c = objective[static_cast<std::size_t>(v.col)];
        return v.val ? c : -c;
    };
    auto byKey = [&](CliqueVar a, CliqueVar b) { return key(a) > key(b); };
    // The sort leaves equal keys in an order that depends on its input, so shuffling first varies
    // how ties fall.
    if (n >= 2) shuffle(clqVars.data(), n);
    std::sort(clqVars.begin(), clqVars.end(), byKey);

    partitionStart.clear();
    partitionStart.push_back(0);
    int extensionEnd = n;
    int lastTouched = -1;
    for (int i = 0; i < n; ++i) {
        if (i % 256 == 0 && limitReached && limitReached()) {
            trivial();
            return;
        }
        if (i == extensionEnd) {
            partitionStart.push_back(i);
            extensionEnd = n;
            // The swaps of the last group disturbed the order of the literals left; restore it.
            if (lastTouched >= i) std::sort(clqVars.begin() + i, clqVars.begin() + lastTouched + 1, byKey);
            lastTouched = -1;
        }
        const int count = partitionNeighbourhood(scratchInds, numQueries, clqVars[static_cast<std::size_t>(i)],
                                                 clqVars.data() + i + 1, extensionEnd - i - 1);
        // The last offset in scratchInds is the furthest neighbour moved, so positions beyond it
        // are still sorted. Offsets 1 and 4 at i = 0 give lastTouched 5, and if the next group
        // starts at 3, positions 3 to 5 are sorted again.
        if (count > 0) lastTouched = std::max(lastTouched, i + 1 + scratchInds.back());
        extensionEnd = i + 1 + count;
    }
    partitionStart.push_back(n);
}

}  // namespace linh
