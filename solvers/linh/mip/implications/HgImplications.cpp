// HgImplications: construction of the store, the probing of literals on the global domain and the application of
// stored implication lists.
#include "solvers/linh/mip/implications/HgImplications.h"

#include <algorithm>

#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

HgImplications::HgImplications(HgMipSolver& solver)
    : mergeBudget(0), numImplications(0), numVarBounds(0), maxVarBounds(0), mipsolver(&solver) {
    const int numCol = solver.model->num_col_;
    // The cast comes before the multiplication so the product is computed in 64 bits; 1000 columns
    // give a cap of 5010000 bounds.
    maxVarBounds = 10 * static_cast<std::int64_t>(numCol) + 5000000;
    resetStore(numCol);
}

// Empties the store for ncols columns. The solver pointer must already be set, because the merge
// budget is read from its model. The cap on variable bounds and the counters of probed changes
// keep their values.
void HgImplications::resetStore(int ncols) {
    const std::size_t n = static_cast<std::size_t>(ncols);
    // Two slots per column: literal (col, val) sits at 2 * col + val, so column 3 owns slots 6 and
    // 7.
    implications.assign(2 * n, Implics());
    probingSubstituted.assign(n, 0);
    probingSubstitutions.clear();
    // Clearing first matters: resize alone would keep the trees of the columns that remain.
    upperVarBounds.clear();
    upperVarBounds.resize(n);
    lowerVarBounds.clear();
    lowerVarBounds.resize(n);
    numImplications = 0;
    numVarBounds = 0;
    mergeBudget = mipsolver->model->a_matrix_.numNz();
}

bool HgImplications::isBinaryGlobally(int col) const { return mipsolver->mipData->domain.isBinary(col); }

namespace {

// The order of an implication list: column, then lower before upper bound, then value.
bool implicationBefore(const HgDomainChange& a, const HgDomainChange& b) {
    if (a.column != b.column) return a.column < b.column;
    if (a.boundType != b.boundType) return a.boundType == HgBoundType::kLower;
    return a.boundValue < b.boundValue;
}

}  // namespace

// Tells the probe callback about the rows the probe made redundant and stops tracking them.
void HgImplications::reportRedundantRows(HgDomain& globaldom, int col, bool val) {
    // Tracking is switched on only when a callback is set, so without one there is nothing to
    // clear. Callers run this before they backtrack, while the domain still holds the probed
    // state.
    if (!probeCallback) return;
    std::vector<int> rows;
    rows.reserve(globaldom.redundantRows.size());
    globaldom.redundantRows.for_each([&](int row) { rows.push_back(row); });
    for (const int row : rows) {
        const double value = globaldom.getRedundantRowValue(row);
        // The sign depends on the probed value: a row value of 3 is passed as -3 for the probe at
        // 1 and as 3 for the probe at 0.
        probeCallback(row, col, val ? 1 : 0, val ? -value : value);
    }
    globaldom.redundantRows.clear();
    globaldom.trackRedundantRows = false;
}

bool HgImplications::computeImplications(int col, bool val) {
    HgMipSolverData& mipdata = *mipsolver->mipData;
    HgDomain& globaldom = mipdata.domain;
    // Pending changes are propagated first, so that whatever lands on the stack after stackStart
    // is due to the probe alone.
    globaldom.propagate();
    if (globaldom.infeasible || globaldom.isFixed(col)) return true;
    if (probeCallback) globaldom.trackRedundantRows = true;

    const int stackStart = globaldom.changeStack.ssize();
    const int changedColsStart = globaldom.changedCols.ssize();
    if (val)
        globaldom.changeBound(HgBoundType::kLower, col, 1.0, HgDomain::Reason::branching());
    else
        globaldom.changeBound(HgBoundType::kUpper, col, 0.0, HgDomain::Reason::branching());
    if (!globaldom.infeasible) globaldom.propagate();
    // Counted before the infeasibility test, so failed probes add to the total too.
    numProbedChanges += globaldom.changeStack.ssize() - stackStart;
    if (globaldom.infeasible) {
        reportRedundantRows(globaldom, col, val);
        // The probe is undone before the clique table is told that the literal cannot hold, so
        // that it works on the global domain rather than the probed one.
        globaldom.backtrack();
        globaldom.clearChangedCols(changedColsStart);
        mipdata.cliqueTable.vertexInfeasible(globaldom, col, val ? 1 : 0);
        return true;
    }

    // The entry at stackStart is the probe's own bound change; its consequences follow it. With
    // stackStart 10 and stackEnd 14 they are entries 11 to 13, three in number.
    const int stackEnd = globaldom.changeStack.ssize();
    // Presolve probes before the pseudocosts are sized for the model.
    if (col < mipdata.pseudocost.numCol()) mipdata.pseudocost.recordInferences(col, val, stackEnd - stackStart - 1);

    // The consequences of the probe; implications through the clique table of this very column, or while the
    // table is large, are left to the clique table.
    const std::int64_t cliqueLimit = static_cast<std::int64_t>(mipsolver->model->a_matrix_.numNz()) + 100000;
    const bool tableLarge = mipdata.cliqueTable.getNumEntries() >= cliqueLimit;
    std::vector<HgDomainChange> found;
    found.reserve(static_cast<std::size_t>(std::max(0, stackEnd - stackStart - 1)));
    for (int k = stackStart + 1; k < stackEnd; ++k) {
        const HgDomain::Reason& reason = globaldom.changeReasons[k];
        if (reason.type == HgDomain::Reason::kCliqueImplication && (reason.index / 2 == col || tableLarge)) continue;
        found.push_back(globaldom.changeStack[k]);
    }

    // The consequences were copied into found above because backtracking takes the probe's entries
    // off the stack.
    reportRedundantRows(globaldom, col, val);
    globaldom.backtrack();
    globaldom.clearChangedCols(changedColsStart);

    // Binary status is tested after the backtrack, against the global bounds instead of those the
    // probe set. Only the non-binary front part is sorted, as only that part is stored.
    const auto binaryStart = std::partition(found.begin(), found.end(),
                                            [&](const HgDomainChange& chg) { return !globaldom.isBinary(chg.column); });
    std::sort(found.begin(), binaryStart, implicationBefore);

    for (auto it = binaryStart; it != found.end(); ++it) {
        // An implication becomes a clique by pairing the literal with the opposite of its
        // consequence: if col = 1 forces y <= 0, then col = 1 and y = 1 exclude each other.
        HgCliqueTable::CliqueVar clique[2] = {
            HgCliqueTable::CliqueVar(col, val ? 1 : 0),
            HgCliqueTable::CliqueVar(it->column, it->boundType == HgBoundType::kUpper ? 1 : 0)};
        mipdata.cliqueTable.addClique(*mipsolver, clique, 2, false, HgCliqueTable::kNoRow);
        // A new clique can fix col or empty the domain; the method then stops with the literal
        // still marked as not computed.
        if (globaldom.infeasible || globaldom.isFixed(col)) return true;
    }

    // Each bound is written as a line in col that gives w at the probed value and the global bound
    // at the other. With lb = 2 and w = 5, a probe at 1 gives j >= 3 * col + 2, a probe at 0 gives
    // j >= -3 * col + 5.
    for (auto it = found.begin(); it != binaryStart; ++it) {
        const int j = it->column;
        const bool integral = globaldom.isIntegral(j);
        const double w = it->boundValue;
        if (it->boundType == HgBoundType::kLower) {
            const double lb = globaldom.colLower[j];
            if (val) {
                if (lb != -kHgInf) addVLB(j, col, w - lb, lb, lb, integral);
            } else {
                addVLB(j, col, lb - w, w, lb, integral);
            }
        } else {
            const double ub = globaldom.colUpper[j];
            if (val) {
                if (ub != kHgInf) addVUB(j, col, w - ub, ub, ub, integral);
            } else {
                addVUB(j, col, ub - w, w, ub, integral);
            }
        }
    }

    // The literal is marked even when its list is empty, so getImplications does not probe it
    // again.
    Implics& lit = implications[2 * col + (val ? 1 : 0)];
    lit.computed = true;
    if (found.begin() != binaryStart) {
        lit.implics.assign(found.begin(), binaryStart);
        numImplications += static_cast<std::int64_t>(lit.implics.size());
    }
    return false;
}

const std::vector<HgDomainChange>& HgImplications::getImplications(int col, bool val, bool& infeasible) {
    Implics& lit = implications[2 * col + (val ? 1 : 0)];
    if (lit.computed)
        infeasible = false;
    else
        infeasible = computeImplications(col, val);
    return lit.implics;
}

bool HgImplications::runProbing(int col, int& numReductions) {
    HgMipSolverData& mipdata = *mipsolver->mipData;
    HgDomain& globaldom = mipdata.domain;
    // One cached literal is enough to refuse the column, so a column with a stored list is not
    // probed again here.
    if (!globaldom.isBinary(col) || implicationsCached(col, true) || implicationsCached(col, false) ||
        mipdata.cliqueTable.getSubstitution(col) != nullptr)
        return false;

    for (const bool val : {true, false}) {
        // True here means only that probing took place; a caller has to look at the domain itself
        // to learn whether it became infeasible.
        if (computeImplications(col, val) || globaldom.infeasible) return true;
        if (mipdata.cliqueTable.getSubstitution(col) != nullptr) return true;
    }

    bool infeasible = false;
    const std::vector<HgDomainChange>& down = implications[2 * col].implics;
    // Both literals are computed by now, so this returns the stored list without another probe.
    const std::vector<HgDomainChange>& up = getImplications(col, true, infeasible);
    if (down.empty() || up.empty()) return true;

    const double feastol = mipdata.feasibilityTolerance;
    std::size_t d = 0;
    std::size_t u = 0;
    // Both lists are sorted by column, so one merge pass finds the shared columns. A column in
    // just one list is skipped: under the other literal it keeps its global range, and nothing can
    // be concluded.
    while (d < down.size() && u < up.size()) {
        if (down[d].column < up[u].column) {
            ++d;
            continue;
        }
        if (up[u].column < down[d].column) {
            ++u;
            continue;
        }
        const int j = down[d].column;
        const double lb = globaldom.colLower[j];
        const double ub = globaldom.colUpper[j];
        // A side that implies no bound of a kind falls back to the current global bound.
        double downLower = lb;
        double downUpper = ub;
        double upLower = lb;
        double upUpper = ub;
        for (; d < down.size() && down[d].column == j; ++d) {
            if (down[d].boundType == HgBoundType::kLower)
                downLower = std::max(downLower, down[d].boundValue);
            else
                downUpper = std::min(downUpper, down[d].boundValue);
        }
        for (; u < up.size() && up[u].column == j; ++u) {
            if (up[u].boundType == HgBoundType::kLower)
                upLower = std::max(upLower, up[u].boundValue);
            else
                upUpper = std::min(upUpper, up[u].boundValue);
        }
        if (probingSubstituted[j] || lb == ub) continue;

        // Each literal fixes j, at different values, so j is an affine function of col. With j = 2
        // at col = 0 and j = 5 at col = 1, the scale is 3 and the offset 2. Values within feastol
        // of each other go on to the bound tightening below.
        if (downLower == downUpper && upLower == upUpper && std::abs(upLower - downLower) > feastol) {
            probingSubstitutions.push_back(HgSubstitution{j, col, upLower - downLower, downLower});
            probingSubstituted[j] = 1;
            ++numReductions;
            continue;
        }
        // Since col takes one of its two values, the weaker of the two bounds holds globally:
        // lower bounds 3 and 5 give 3. These changes are not propagated here; the next
        // computeImplications call does that first.
        const double newLower = std::min(upLower, downLower);
        if (newLower > lb) {
            globaldom.changeBound(HgBoundType::kLower, j, newLower, HgDomain::Reason::unspecified());
            ++numReductions;
        }
        const double newUpper = std::max(upUpper, downUpper);
        // The upper bound is read afresh, as the lower bound change just above may have altered
        // the domain.
        if (newUpper < globaldom.colUpper[j]) {
            globaldom.changeBound(HgBoundType::kUpper, j, newUpper, HgDomain::Reason::unspecified());
            ++numReductions;
        }
    }
    return true;
}

void HgImplications::applyImplications(HgDomain& domain, int col, bool val) {
    const Implics& lit = implications[2 * col + (val ? 1 : 0)];
    // A literal that was never probed successfully is left alone; no probe is started from here.
    if (!lit.computed) return;
    const double feastol = domain.feastol();
    const HgDomain::Reason reason = HgDomain::Reason::cliqueImplication(col, val ? 1 : 0);
    for (const HgDomainChange& chg : lit.implics) {
        const int j = chg.column;
        if (domain.isFixed(j)) continue;
        const double lb = domain.colLower[j];
        const double ub = domain.colUpper[j];
        const double w = chg.boundValue;
        bool apply;
        // An integral column takes a bound that tightens by more than feastol. Other columns take
        // one only if it meets the opposite bound within feastol: on [0, 10] an upper bound of 4
        // is skipped and one of 0 is applied.
        if (domain.isIntegral(j))
            apply = chg.boundType == HgBoundType::kUpper ? ub - feastol > w : w > lb + feastol;
        else
            apply = chg.boundType == HgBoundType::kUpper ? lb + feastol > w : w > ub - feastol;
        if (apply) domain.changeBound(chg, reason);
        if (domain.infeasible) break;
    }
}

}  // namespace linh
