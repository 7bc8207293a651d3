// Clique table operations that work on the MIP solve: offering cliques against the global domain (with pruning of
// open nodes that a new edge makes infeasible), clique cut separation and the merging pass over stored cliques.
#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgNodeQueue.h"

namespace linh {

namespace {

constexpr int kMaxPairwiseScan = 100;

bool isTrueIn(const HgDomain& domain, HgCliqueTable::CliqueVar v) {
    const double value = static_cast<double>(v.val);
    return domain.colLower[v.col] == value && domain.colUpper[v.col] == value;
}

}  // namespace

void HgCliqueTable::pruneNodesOfEdge(const HgMipSolver& mipsolver, CliqueVar a, CliqueVar b) {
    HgMipSolverData& data = *mipsolver.mipData;
    HgNodeQueue& queue = data.nodeQueue;
    if (queue.activeNodeCount() == 0) return;
    // The open nodes in which the literal is true: a lower bound raised to 1, or an upper bound lowered to 0.
    auto nodesWith = [&](CliqueVar v) {
        const HgNodeQueue::NodeSet& set = v.val ? queue.lowerChangeSet(v.col) : queue.upperChangeSet(v.col);
        const double value = static_cast<double>(v.val);
        return std::make_pair(set.lower_bound({value, std::numeric_limits<std::int64_t>::min()}),
                              set.upper_bound({value, std::numeric_limits<std::int64_t>::max()}));
    };
    auto [aFirst, aLast] = nodesWith(a);
    auto [bFirst, bLast] = nodesWith(b);
    if (aFirst == aLast || bFirst == bLast) return;
    if (std::prev(aLast)->second < bFirst->second || std::prev(bLast)->second < aFirst->second) return;
    std::vector<std::int64_t> both;
    while (aFirst != aLast && bFirst != bLast) {
        if (aFirst->second < bFirst->second) {
            ++aFirst;
        } else if (bFirst->second < aFirst->second) {
            ++bFirst;
        } else {
            both.push_back(aFirst->second);
            ++aFirst;
            ++bFirst;
        }
    }
    for (const std::int64_t node : both) data.prunedTreeWeight += queue.pruneNode(node);
}

bool HgCliqueTable::edgeScan(const HgMipSolver& mipsolver, CliqueVar* vars, int n, bool& newEdge) {
    HgDomain& domain = mipsolver.mipData->domain;
    for (int i = 0; i < n; ++i) {
        if (!isTrueIn(domain, vars[i])) continue;
        for (int k = 0; k < n; ++k)
            if (k != i && !fixCol(domain, vars[k], false)) return false;
        processInfeasibleVertices(domain);
        return true;
    }
    if (n < 2 || n > kMaxPairwiseScan) return false;
    for (int i = 0; i < n - 1; ++i) {
        if (domain.isFixed(vars[i].col)) continue;
        if (literalCliqueCount[CliqueVar(vars[i].col, 0).index()] == 0 &&
            literalCliqueCount[CliqueVar(vars[i].col, 1).index()] == 0) {
            newEdge = true;
            continue;
        }
        for (int j = i + 1; j < n && !domain.isFixed(vars[i].col); ++j) {
            if (domain.isFixed(vars[j].col)) continue;
            if (vars[i].col != vars[j].col && findCommonCliqueId(numQueries, vars[i], vars[j]) != -1) continue;
            newEdge = true;
            const bool exactlyOne = processNewEdge(domain, vars[i], vars[j]);
            if (domain.infeasible) return false;
            pruneNodesOfEdge(mipsolver, vars[i], vars[j]);
            if (!exactlyOne) continue;
            for (int k = 0; k < n; ++k)
                if (k != i && k != j && !fixCol(domain, vars[k], false)) return false;
            processInfeasibleVertices(domain);
            return !domain.infeasible;
        }
    }
    return false;
}

void HgCliqueTable::addClique(const HgMipSolver& mipsolver, CliqueVar* cliquevars, int numcliquevars, bool equality,
                              int origin) {
    HgDomain& domain = mipsolver.mipData->domain;
    for (int i = 0; i < numcliquevars; ++i) resolveSubstitution(cliquevars[i]);
    bool newEdge = false;
    if (edgeScan(mipsolver, cliquevars, numcliquevars, newEdge) || domain.infeasible) return;
    if (numcliquevars == 2 && equality) {
        // Exactly one of two literals is true: their complements form a clique as well.
        cliquevars[0] = cliquevars[0].complement();
        cliquevars[1] = cliquevars[1].complement();
        const bool resolved = edgeScan(mipsolver, cliquevars, 2, newEdge);
        cliquevars[0] = cliquevars[0].complement();
        cliquevars[1] = cliquevars[1].complement();
        if (resolved || domain.infeasible) return;
    }
    if (origin == kNoRow && !newEdge) return;
    scratchVars.clear();
    for (int i = 0; i < numcliquevars; ++i)
        if (!domain.isFixed(cliquevars[i].col)) scratchVars.push_back(cliquevars[i]);
    if (scratchVars.size() <= 1) return;
    // The clique is copied: storing may reuse the scratch list.
    const std::vector<CliqueVar> clique(scratchVars.begin(), scratchVars.end());
    doAddClique(clique.data(), static_cast<int>(clique.size()), equality, origin);
    processInfeasibleVertices(domain);
}

void HgCliqueTable::separateCliques(const HgMipSolver& mipsolver, const std::vector<double>& sol, HgCutPool& cutPool,
                                    double feastol) {
    HgMipSolverData& mipdata = *mipsolver.mipData;
    const std::int64_t queryLimit = 100 * static_cast<std::int64_t>(mipsolver.model->a_matrix_.numNz()) +
                                    1000 * mipdata.totalLpIterations + 1000000 - numQueries;
    if (queryLimit < 0) return;

    BronKerboschData data(sol);
    data.feastol = feastol;
    data.queryLimit = queryLimit;
    for (const int col : mipdata.integralCols) {
        if (colSubstitution[col] != 0 || colRetired[col]) continue;
        for (int val = 0; val <= 1; ++val) {
            const CliqueVar v(col, val);
            if (literalCliqueCount[v.index()] == 0) continue;
            if (v.weight(sol) > feastol)
                data.candidates.push_back(v);
            else
                data.extensionPool.push_back(v);
        }
    }
    bronKerboschRecurse(data, static_cast<int>(data.candidates.size()), nullptr, 0);

    std::vector<int> inds;
    std::vector<double> vals;
    for (std::vector<CliqueVar>& clique : data.found) {
        // Extend by literals of value (nearly) zero that are adjacent to the whole clique.
        int n = static_cast<int>(data.extensionPool.size());
        for (const CliqueVar v : clique) {
            if (n == 0) break;
            n = partitionNeighbourhood(data.queryBuffer, data.queryCount, v, data.extensionPool.data(), n);
        }
        if (n > 1) shuffle(data.extensionPool.data(), n);
        for (int i = 0; i < n; ++i) {
            const std::size_t next = static_cast<std::size_t>(i) + 1;
            n = i + 1 +
                partitionNeighbourhood(data.queryBuffer, data.queryCount,
                                       data.extensionPool[static_cast<std::size_t>(i)],
                                       data.extensionPool.data() + next, n - i - 1);
        }
        clique.insert(clique.end(), data.extensionPool.begin(), data.extensionPool.begin() + n);

        inds.clear();
        vals.clear();
        int numComplemented = 0;
        for (const CliqueVar v : clique) {
            inds.push_back(v.col);
            vals.push_back(v.val ? 1.0 : -1.0);
            if (!v.val) ++numComplemented;
        }
        const double rhs = std::floor(1.0 - numComplemented + 0.5);
        cutPool.addCut(mipsolver, inds.data(), vals.data(), static_cast<int>(inds.size()), rhs, true, false, false,
                       false);
    }
    numQueries += data.queryCount;

    if (numCliqueRecords() <= 2) return;
    for (std::vector<CliqueVar>& clique : data.found) {
        const int removed = runCliqueSubsumption(mipdata.domain, clique);
        if (!clique.empty() && removed > 0) doAddClique(clique.data(), static_cast<int>(clique.size()), false, -1);
    }
}

void HgCliqueTable::runCliqueMerging(HgDomain& domain) {
    // Growing a clique queries its candidates against its literals, about the
    // clique's length times its candidates' count: with cliques of thousands
    // of literals (wide set partitioning rows) that is far more than the
    // model's size, so the pass stops after this many queries, and after a
    // run of cliques that grow nothing once they took a few times the
    // model's nonzeros.
    const std::int64_t numNz = domain.mipsolver->model->a_matrix_.numNz();
    mergeStoredCliques(domain, numEntries + static_cast<int>(numNz), numQueries + 1000000 + 10 * numNz,
                       idleMergingQueryLimit(numNz));
}

}  // namespace linh
