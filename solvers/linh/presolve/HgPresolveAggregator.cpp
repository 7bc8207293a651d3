// Aggregator: implied free columns eliminated through rows that can act as
// equations, short substitutions first, refused when the pivot is small or
// the fill-in too large.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh::presolve {

namespace {

// The key depends on nothing but the pair and the constant table, so it orders equal-sized
// candidates without leaning towards low indices. The casts through uint32_t keep each index in
// the low 32 bits.
uint64_t pairHash(int row, int col) {
    const uint64_t r = static_cast<uint32_t>(row);
    const uint64_t c = static_cast<uint32_t>(col);
    const uint64_t* k = HgHashHelpers::c;
    return ((r + k[2]) * (c + k[3])) ^ (((r + k[0]) * (c + k[1])) >> 32);
}

}  // namespace

HgPresolve::Result HgPresolve::aggregator(HgPostsolveStack& postsolve) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleAggregator);

    // Deletion is tested first, so the implied-free tests see only live rows and columns. The test
    // prunes the list up front and runs again before each substitution, since an earlier one may
    // have invalidated the pair.
    auto stillCandidate = [&](int row, int col) {
        return !rowDeleted[row] && !colDeleted[col] && isImpliedFree(col) && isDualImpliedFree(row);
    };
    auto& candidates = substitutionCandidates;
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&](const std::pair<int, int>& p) { return !stillCandidate(p.first, p.second); }),
                     candidates.end());
    if (!candidates.empty()) {
        std::sort(candidates.begin(), candidates.end(),
                  [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                      const int minA = std::min(rowSize[a.first], colSize[a.second]);
                      const int minB = std::min(rowSize[b.first], colSize[b.second]);
                      // A pair whose shorter side has length 2 goes ahead of others whatever its
                      // product: row size 2 with column size 9 (product 18) comes before 3 by 3
                      // (product 9).
                      if ((minA == 2) != (minB == 2)) return minA == 2;
                      // Widened before multiplying, since two int sizes can overflow an int
                      // product. On equal products the smaller minimum wins: 3 by 8 goes before 4
                      // by 6, both 24.
                      const int64_t prodA = int64_t{rowSize[a.first]} * colSize[a.second];
                      const int64_t prodB = int64_t{rowSize[b.first]} * colSize[b.second];
                      if (prodA != prodB) return prodA < prodB;
                      if (minA != minB) return minA < minB;
                      const uint64_t hashA = pairHash(a.first, a.second);
                      const uint64_t hashB = pairHash(b.first, b.second);
                      if (hashA != hashB) return hashA < hashB;
                      // Reached only when the hashes are equal; it keeps the comparison a strict
                      // order for distinct pairs, which std::sort requires.
                      return a < b;
                  });
    }

    const int maxFillin = options->presolve_substitution_maxfillin;
    const double threshold = options->presolve_pivot_threshold;
    int numRejections = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        const int row = candidates[i].first;
        const int col = candidates[i].second;
        if (!stillCandidate(row, col)) {
            // A row of -1 marks the entry as spent. Entries are erased after the loop, so the
            // index i stays valid meanwhile.
            candidates[i].first = -1;
            continue;
        }
        const int pos = findNonzero(row, col);
        if (pos == -1) {
            candidates[i].first = -1;
            continue;
        }
        if (integrality(col) == HgVarType::kInteger) {
            const auto [integral, result] = isImpliedIntegral(col);
            HPRESOLVE_CHECKED_CALL(result);
            // Left unmarked, so the pair stays in the list for a later call.
            if (!integral) continue;
        }
        // Length 2 needs no fill count: with row size 2 and column size c, at most c - 1 entries
        // appear while c + 1 vanish, a net of -2 at worst. The pivot test is skipped as well.
        if (rowSize[row] == 2 || colSize[col] == 2) {
            getRowPositions(row, rowPositions);
            substituteFreeCol(postsolve, row, col, true);
            candidates[i].first = -1;
            HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
            if (checkLimits(postsolve) == Result::kStopped) return Result::kStopped;
            continue;
        }
        const double pivot = std::fabs(nzValue[pos]);
        const bool rowFirst = rowSize[row] < colSize[col];
        const double firstMax = rowFirst ? getMaxAbsRowVal(row) : getMaxAbsColVal(col);
        // The pivot is refused only if it is small against both the row and the column; the
        // shorter one is scanned first. With threshold 0.01, pivot 0.5 and maxima 100 and 20, it
        // fails 1.0 but passes 0.2 and is kept.
        if (pivot < threshold * firstMax) {
            const double secondMax = rowFirst ? getMaxAbsColVal(col) : getMaxAbsRowVal(row);
            if (pivot < threshold * secondMax) {
                candidates[i].first = -1;
                continue;
            }
        }
        getRowPositions(row, rowPositions);
        // Starts at minus the entries that disappear with the row and column, the shared pivot
        // counted once. Row size 3 and column size 4 start at -6; three other rows gain at most
        // two entries each, so the worst result is 0.
        int64_t fill = 1 - int64_t{rowSize[row]} - colSize[col];
        for (int p = colHead[col]; p != -1 && fill <= maxFillin; p = colNext[p]) {
            const int r = nzRow[p];
            if (r == row) continue;
            for (const int q : rowPositions) {
                if (findNonzero(r, nzCol[q]) == -1) ++fill;
                if (fill > maxFillin) break;
            }
        }
        if (fill > maxFillin) {
            // Refused pairs stay in the list. The third refusal ends the pass; a substitution that
            // passed the fill test sets the count back to zero, one of length 2 does not.
            if (++numRejections == 3) break;
            continue;
        }
        substituteFreeCol(postsolve, row, col, true);
        candidates[i].first = -1;
        HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
        const Result limit = checkLimits(postsolve);
        numRejections = 0;
        HPRESOLVE_CHECKED_CALL(limit);
    }

    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](const std::pair<int, int>& p) { return p.first == -1; }),
                     candidates.end());
    // Opening the log cleared this flag, so the saved value has to be put back before returning.
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleAggregator);
    return Result::kOk;
}

}  // namespace linh::presolve
