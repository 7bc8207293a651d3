// Sparsify: multiples of equations are added to rows that share most of
// their columns, with the one scale that cancels more nonzeros than it
// creates.
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

// Cancels nonzeros by adding scaled equations to other rows, taking the equations from shortest to
// longest. For each one, candidate rows come from its two shortest columns, a map counts how many
// entries each scale would cancel, and the chosen (row, scale) pairs are applied together. Rows
// that become singletons and equations of at most two entries are then presolved before the next
// equation. The member rowPositions carries the current equation's slots from the search to the
// update, so nothing may refill it in between.
HgPresolve::Result HgPresolve::presolveShortEquations(HgPostsolveStack& postsolve) {
    auto it = equationsBySize.begin();
    while (it != equationsBySize.end()) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        const int row = it->second;
        if (rowDeleted[row]) {
            // Reset along with the erase, or the row would keep an iterator to an entry that is
            // gone.
            equationIter[row] = equationsBySize.end();
            it = equationsBySize.erase(it);
            continue;
        }
        // The set is ordered by size first, so all later equations are longer too.
        if (rowSize[row] > 2) break;
        HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, row));
        // Removing a row can change the set and shorten other equations, so the walk restarts
        // rather than trusting the old iterator.
        if (rowDeleted[row])
            it = equationsBySize.begin();
        else
            ++it;
    }
    return Result::kOk;
}

// Records and adds the equation eq, whose positions are the stored row, to
// each (row, scale) of the list.
void HgPresolve::addEquationToRows(HgPostsolveStack& postsolve, int eq,
                                   const std::vector<HgPostsolveStack::Nonzero>& additions) {
    // Recorded while the matrix still holds the rows as they were before the additions.
    postsolve.equalityRowAdditions(eq, getStoredRow(), additions);
    // Both sides of an equation are equal, so either serves as the right-hand side; an infinite
    // side of the target row stays infinite.
    const double rhs = rowLower(eq);
    for (const HgPostsolveStack::Nonzero& add : additions) {
        const int r = add.index;
        const double scale = add.value;
        if (rowLower(r) != -kHgInf) rowLower(r) += scale * rhs;
        if (rowUpper(r) != kHgInf) rowUpper(r) += scale * rhs;
        for (const int q : rowPositions) addToMatrix(r, nzCol[q], nzValue[q] * scale);
        // The row's size may have changed, and the equation set is ordered by size.
        reinsertEquation(r);
    }
}

HgPresolve::Result HgPresolve::sparsify(HgPostsolveStack& postsolve) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleSparsify);
    HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
    HPRESOLVE_CHECKED_CALL(presolveShortEquations(postsolve));

    // A copy, because the additions and the presolve steps below change the set during the loop.
    std::vector<int> equations;
    equations.reserve(equationsBySize.size());
    for (const auto& entry : equationsBySize) equations.push_back(entry.second);

    const double minNonzeroVal = std::sqrt(primalFeasTol);
    const double coefTol = options->small_matrix_value;
    std::map<double, int> scales;
    std::vector<HgPostsolveStack::Nonzero> additions;

    auto isGeneralInteger = [&](int col) {
        return integrality(col) == HgVarType::kInteger && colUpper(col) - colLower(col) > 1.5;
    };
    // Merges the scale cancelling b against a into the map.
    auto addScale = [&](double a, double b) {
        // Solves b + scale * a = 0: with a = 2 and b = -6 the scale is 3, and a second pair a = 1,
        // b = -3 gives 3 again and raises its count to 2.
        const double scale = -b / a;
        if (std::fabs(scale) > 1000.0) return;
        // Two scales this close leave a remainder of at most minNonzeroVal in this column.
        const double tol = minNonzeroVal / std::fabs(a);
        auto it = scales.lower_bound(scale - tol);
        if (it != scales.end() && std::fabs(it->first - scale) <= tol) {
            if (it->second == -1) return;
            // The stored scale must cancel this entry too. If it would leave a tiny nonzero
            // instead, the scale is marked -1, which no later pair undoes and chooseScale skips.
            if (std::fabs(it->first * a + b) <= coefTol)
                it->second += 1;
            else
                it->second = -1;
            return;
        }
        scales.emplace(scale, 1);
    };
    // The scale cancelling the most nonzeros among those above minCount,
    // the smaller magnitude on ties.
    auto chooseScale = [&](int minCount, int& numCancel, double& best) {
        numCancel = 0;
        best = 0.0;
        for (const auto& [scale, count] : scales) {
            if (count <= minCount) continue;
            if (count > numCancel || (count == numCancel && std::fabs(scale) < std::fabs(best))) {
                numCancel = count;
                best = scale;
            }
        }
    };

    for (const int eq : equations) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        // Presolve steps after an earlier equation may have deleted this one.
        if (rowDeleted[eq]) continue;
        getRowPositions(eq, rowPositions);
        if (rowPositions.size() < 2) continue;
        // A row lacking at most one of the equation's columns must contain one of any two of them,
        // so walking the two shortest columns finds every such row at the least cost.
        int sparsest = -1, secondSparsest = -1;
        int sparsestLen = INT_MAX, secondLen = INT_MAX;
        for (const int pos : rowPositions) {
            const int col = nzCol[pos];
            if (colSize[col] < sparsestLen) {
                secondSparsest = sparsest;
                secondLen = sparsestLen;
                sparsest = col;
                sparsestLen = colSize[col];
            } else if (colSize[col] < secondLen) {
                secondSparsest = col;
                secondLen = colSize[col];
            }
        }
        const bool eqHasInteger = rowSizeInteger[eq] != 0;
        additions.clear();

        for (int p = colHead[sparsest]; p != -1; p = colNext[p]) {
            const int r = nzRow[p];
            if (r == eq) continue;
            scales.clear();
            int misses = 0;
            // Each miss is a new nonzero in r. One is tolerated, but none when an equation without
            // integer columns would be added to a row that has some.
            const int maxMisses = !eqHasInteger && rowSizeInteger[r] != 0 ? 0 : 1;
            bool rejected = false;
            for (const int q : rowPositions) {
                const int c = nzCol[q];
                const double a = nzValue[q];
                double b;
                if (c == sparsest) {
                    b = nzValue[p];
                } else {
                    const int posR = findNonzero(r, c);
                    if (posR == -1) {
                        // No row gains an entry in an integer column whose range exceeds 1.5.
                        if (isGeneralInteger(c)) {
                            rejected = true;
                            break;
                        }
                        if (++misses > maxMisses) break;
                        continue;
                    }
                    b = nzValue[posR];
                }
                addScale(a, b);
            }
            if (rejected || misses > maxMisses || scales.empty()) continue;
            int numCancel;
            double best;
            // The cancellations must outnumber the misses: with one miss, a scale needs a count of
            // at least 2, which leaves the row at least one nonzero shorter.
            chooseScale(misses, numCancel, best);
            // Only collected here, since applying it would alter the column lists being walked.
            if (numCancel > misses) additions.push_back({r, best});
        }

        // Second pass, for rows without the sparsest column. Each gains an entry there, so the
        // pass is pointless if that column may take none.
        if (secondSparsest != -1 && !isGeneralInteger(sparsest)) {
            for (int p = colHead[secondSparsest]; p != -1; p = colNext[p]) {
                const int r = nzRow[p];
                if (r == eq) continue;
                if (!eqHasInteger && rowSizeInteger[r] != 0) continue;
                // Rows holding the sparsest column were judged in the first pass; taking them
                // again could add the equation twice.
                if (findNonzero(r, sparsest) != -1) continue;
                scales.clear();
                bool rejected = false;
                for (const int q : rowPositions) {
                    const int c = nzCol[q];
                    if (c == sparsest) continue;
                    double b;
                    if (c == secondSparsest) {
                        b = nzValue[p];
                    } else {
                        const int posR = findNonzero(r, c);
                        if (posR == -1) {
                            // The missing sparsest column already uses up the one permitted miss.
                            rejected = true;
                            break;
                        }
                        b = nzValue[posR];
                    }
                    addScale(nzValue[q], b);
                }
                if (rejected || scales.empty()) continue;
                int numCancel;
                double best;
                // The minimum count of 1 stands for the new entry in the sparsest column.
                chooseScale(1, numCancel, best);
                if (numCancel > 1) additions.push_back({r, best});
            }
        }
        if (additions.empty()) continue;

        addEquationToRows(postsolve, eq, additions);
        HPRESOLVE_CHECKED_CALL(checkLimits(postsolve));
        // Cancellation can leave singleton rows and very short equations, which are cleared before
        // the next equation is read.
        HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
        HPRESOLVE_CHECKED_CALL(presolveShortEquations(postsolve));
    }

    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleSparsify);
    return Result::kOk;
}

}  // namespace linh::presolve
