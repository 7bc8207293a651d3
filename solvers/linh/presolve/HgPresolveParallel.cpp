// Parallel rows and columns: rows and columns are hashed over their
// normalised coefficients, equal hashes are compared exactly, and one of two
// parallel vectors is removed, fixed or merged into the other.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgHashTable.h"

namespace linh::presolve {

namespace {

// Code of a coefficient ratio: exponent and the leading 15 bits of the
// mantissa of the ratio scaled by the golden ratio.
uint64_t valueCode(double x) {
    int exponent;
    const double mantissa = std::frexp(x * 0.6180339887498948, &exponent);
    const uint32_t high = static_cast<uint32_t>(exponent) << 16;
    const uint32_t low = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(mantissa * 32768.0))) & 0xffffu;
    return high | low;
}

// The tolerance of a parallel test on a vector whose largest entry is
// maxValue: the coefficient tolerance, in the vector's own scale when its
// entries are all below 1 (else two vectors of entries near 1e-10 would be
// parallel at any ratio).
double parallelTolerance(double coefTol, double maxValue) { return coefTol * std::min(1.0, std::fabs(maxValue)); }

double roundHalfAway(double x) { return std::trunc(x + std::copysign(0.49999999999999994, x)); }

// Buckets of equal hash values: each hash keeps its entries in the order
// they were entered, which the candidate walks rely on. An open-addressing
// table names each hash's run in one pool of runs, so that a pass over a
// million columns of distinct hashes makes no node per hash.
class Buckets {
public:
    // The run of `hash`, empty when the hash is new. It stays in place while
    // other runs are added.
    std::vector<int>& operator[](uint64_t hash) {
        int& run = runOf[hash];
        if (run == 0) {
            runs.emplace_back();
            run = static_cast<int>(runs.size());
        }
        return runs[static_cast<size_t>(run - 1)];
    }
    void clear() {
        runOf.clear();
        runs.clear();
    }

private:
    HgHashTable<uint64_t, int> runOf;
    std::deque<std::vector<int>> runs;
};

}  // namespace

// What one detection pass finds before it compares anything: the signed
// coefficient of largest magnitude of every row and column (with its column
// or row), the hashes over the normalised coefficients, and per row the
// number of its entries in singleton columns.
struct HgPresolve::ParallelScan {
    // index -1: no entry seen yet. The first entry is the maximum so far
    // whatever its size: a vector of entries all below the tie tolerance
    // has a maximum of its own, never 0 (whose ratios would be infinite).
    struct MaxEntry {
        double value = 0.0;
        int index = -1;
        // Ties within tol go to the smaller index, so the maximum does not
        // depend on the order of the entries.
        bool takes(double v, int at, double tol) const {
            if (index == -1) return true;
            const double absV = std::fabs(v);
            const double absMax = std::fabs(value);
            return absV >= absMax - tol && (absV > absMax + tol || at < index);
        }
    };
    HgIntVector<MaxEntry> rowMax;
    HgIntVector<MaxEntry> colMax;
    HgIntVector<uint64_t> rowHash;
    HgIntVector<uint64_t> colHash;
    HgHashTable<int, int> numSingletons;
    Buckets buckets;

    int singletonCount(int row) const {
        const int* count = numSingletons.find(row);
        return count == nullptr ? 0 : *count;
    }
    HgIntVector<uint8_t> loneColumns(const HgIntVector<uint8_t>& colDeleted) const;
};

HgPresolve::Result HgPresolve::detectParallelRowsAndCols(HgPostsolveStack& postsolve) {
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleParallelRowsAndCols);
    if (parallelVectorsExcluded()) {
        HPRESOLVE_CHECKED_CALL(presolveEmptyColsAndShortRows(postsolve));
    } else {
        ParallelScan scan;
        scanForParallels(scan);
        HPRESOLVE_CHECKED_CALL(parallelColumnPhase(postsolve, scan));
        scan.buckets.clear();
        HPRESOLVE_CHECKED_CALL(parallelRowPhase(postsolve, scan));
    }
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleParallelRowsAndCols);
    return Result::kOk;
}

namespace {

// Whether no two members share both their first and their last index (each
// in [0, numIndex)): the members are grouped by first index with a counting
// sort, and within a group a last index seen twice is a shared pair.
bool distinctSpans(const HgIntVector<int>& members, const HgIntVector<int>& first, const HgIntVector<int>& last,
                   int numIndex) {
    HgIntVector<int> groupStart(static_cast<size_t>(numIndex) + 1, 0);
    for (const int m : members) ++groupStart[first[m] + 1];
    for (int i = 0; i < numIndex; ++i) groupStart[i + 1] += groupStart[i];
    HgIntVector<int> order(members.size());
    HgIntVector<int> fill(groupStart.begin(), groupStart.end() - 1);
    for (const int m : members) order[fill[first[m]]++] = m;
    HgIntVector<int> seenIn(static_cast<size_t>(numIndex), -1);
    for (int group = 0; group < numIndex; ++group) {
        for (int k = groupStart[group]; k < groupStart[group + 1]; ++k) {
            int& seen = seenIn[last[order[k]]];
            if (seen == group) return false;
            seen = group;
        }
    }
    return true;
}

}  // namespace

// Two columns are parallel only when they have the same rows, and two rows
// only when they have the same columns outside singleton columns (the row
// walk compares those alone). Among the columns the walk puts into buckets
// (all nonempty ones) and among the rows it puts into buckets, vectors that
// share no (first index, last index) pair with one another have pairwise
// different supports, so the walks would find nothing to compare; one pass
// over the entries shows it without hashing them.
bool HgPresolve::parallelVectorsExcluded() const {
    const int numRow = model->num_row_;
    const int numCol = model->num_col_;
    HgIntVector<int> colFirst(static_cast<size_t>(numCol), numRow);
    HgIntVector<int> colLast(static_cast<size_t>(numCol), -1);
    HgIntVector<int> rowFirst(static_cast<size_t>(numRow), numCol);
    HgIntVector<int> rowLast(static_cast<size_t>(numRow), -1);
    HgIntVector<int> rowSingletons(static_cast<size_t>(numRow), 0);
    const int numSlots = nzValue.ssize();
    for (int k = 0; k < numSlots; ++k) {
        if (nzValue[k] == 0.0) continue;
        const int row = nzRow[k];
        const int col = nzCol[k];
        colFirst[col] = std::min(colFirst[col], row);
        colLast[col] = std::max(colLast[col], row);
        if (colSize[col] == 1) {
            ++rowSingletons[row];
            continue;
        }
        rowFirst[row] = std::min(rowFirst[row], col);
        rowLast[row] = std::max(rowLast[row], col);
    }
    HgIntVector<int> members;
    members.reserve(static_cast<size_t>(numCol));
    for (int col = 0; col < numCol; ++col)
        if (!colDeleted[col] && colSize[col] != 0) members.push_back(col);
    if (!distinctSpans(members, colFirst, colLast, numRow)) return false;

    const bool skipSingletonRows = rowWalkSkipsSingletonRows();
    members.clear();
    for (int row = 0; row < numRow; ++row) {
        if (rowDeleted[row] || presolvedAloneByRowWalk(row)) continue;
        if (skipSingletonRows && rowSingletons[row] != 0) continue;
        // A row with entries in singleton columns only has no span; it is
        // given one that any second such row shares.
        if (rowLast[row] == -1) {
            rowFirst[row] = 0;
            rowLast[row] = 0;
        }
        members.push_back(row);
    }
    return distinctSpans(members, rowFirst, rowLast, std::max(numCol, 1));
}

// The steps of the two walks that compare nothing: empty columns, then rows
// of fewer than two entries and equations of two, each presolved on its own.
HgPresolve::Result HgPresolve::presolveEmptyColsAndShortRows(HgPostsolveStack& postsolve) {
    for (int col = 0; col < model->num_col_; ++col)
        if (!colDeleted[col] && colSize[col] == 0) HPRESOLVE_CHECKED_CALL(colPresolve(postsolve, col));
    for (int row = 0; row < model->num_row_; ++row) {
        if (!rowDeleted[row] && presolvedAloneByRowWalk(row)) HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, row));
    }
    return Result::kOk;
}

void HgPresolve::scanForParallels(ParallelScan& scan) const {
    const int numRow = model->num_row_;
    const int numCol = model->num_col_;
    const double coefTol = options->small_matrix_value;
    HgIntVector<ParallelScan::MaxEntry>& rowMax = scan.rowMax;
    HgIntVector<ParallelScan::MaxEntry>& colMax = scan.colMax;
    HgIntVector<uint64_t>& rowHash = scan.rowHash;
    HgIntVector<uint64_t>& colHash = scan.colHash;
    rowMax.assign(static_cast<size_t>(numRow), ParallelScan::MaxEntry());
    colMax.assign(static_cast<size_t>(numCol), ParallelScan::MaxEntry());
    rowHash.resize(static_cast<size_t>(numRow));
    colHash.resize(static_cast<size_t>(numCol));
    for (int i = 0; i < numRow; ++i) rowHash[i] = static_cast<uint64_t>(rowSize[i]);
    for (int j = 0; j < numCol; ++j) colHash[j] = static_cast<uint64_t>(colSize[j]);

    const int numSlots = nzValue.ssize();
    for (int k = 0; k < numSlots; ++k) {
        const double v = nzValue[k];
        if (v == 0.0) continue;
        const int row = nzRow[k];
        const int col = nzCol[k];
        if (colSize[col] == 1) {
            colMax[col] = {v, row};
            rowHash[row] -= 1;
            scan.numSingletons[row] += 1;
            continue;
        }
        if (rowMax[row].takes(v, col, coefTol)) rowMax[row] = {v, col};
        if (colMax[col].takes(v, row, coefTol)) colMax[col] = {v, row};
    }
    // Every index's term is computed once, not once per entry; an entry
    // equal to its vector's largest one has the code of the ratio 1.
    HgIntVector<uint64_t> rowTerm(static_cast<size_t>(numRow));
    HgIntVector<uint64_t> colTerm(static_cast<size_t>(numCol));
    for (int i = 0; i < numRow; ++i) rowTerm[i] = HgHashHelpers::sparse_term(i);
    for (int j = 0; j < numCol; ++j) colTerm[j] = HgHashHelpers::sparse_term(j);
    const uint64_t unitCode = valueCode(1.0);
    for (int k = 0; k < numSlots; ++k) {
        const double v = nzValue[k];
        if (v == 0.0) continue;
        const int row = nzRow[k];
        const int col = nzCol[k];
        if (colSize[col] == 1) {
            colHash[col] = static_cast<uint64_t>(row);
            continue;
        }
        const double rowMaxValue = rowMax[row].value;
        const double colMaxValue = colMax[col].value;
        HgHashHelpers::sparse_combine_term(rowHash[row], colTerm[col],
                                           v == rowMaxValue ? unitCode : valueCode(v / rowMaxValue));
        HgHashHelpers::sparse_combine_term(colHash[col], rowTerm[row],
                                           v == colMaxValue ? unitCode : valueCode(v / colMaxValue));
    }
}

// Columns that share their hash with no other column of the scan, flagged
// through a table of saturating counts indexed by the hash: such a column can
// meet no other column in a bucket, so it stays out of the buckets.
HgIntVector<uint8_t> HgPresolve::ParallelScan::loneColumns(const HgIntVector<uint8_t>& colDeleted) const {
    const size_t numCol = colHash.size();
    int bits = 7;
    while ((size_t{1} << bits) < 4 * numCol) ++bits;
    HgIntVector<uint8_t> counts(size_t{1} << bits, 0);
    auto slot = [&](size_t col) { return static_cast<size_t>((colHash[col] * 0x9e3779b97f4a7c15ull) >> (64 - bits)); };
    for (size_t col = 0; col != numCol; ++col) {
        if (colDeleted[col]) continue;
        uint8_t& count = counts[slot(col)];
        if (count < 2) ++count;
    }
    HgIntVector<uint8_t> lone(numCol, 0);
    for (size_t col = 0; col != numCol; ++col)
        if (!colDeleted[col] && counts[slot(col)] == 1) lone[col] = 1;
    return lone;
}

HgPresolve::Result HgPresolve::parallelColumnPhase(HgPostsolveStack& postsolve, ParallelScan& scan) {
    const int numCol = model->num_col_;
    const double coefTol = options->small_matrix_value;
    const HgIntVector<ParallelScan::MaxEntry>& colMax = scan.colMax;
    auto decrementSingletonOfColumn = [&](int col) {
        if (colSize[col] == 1) scan.numSingletons[nzRow[colHead[col]]] -= 1;
    };
    Buckets& buckets = scan.buckets;
    const bool mip = mipsolver != nullptr;
    auto lowerTest = [&](int col) { return mip ? isLowerImplied(col) : isLowerStrictlyImplied(col); };
    auto upperTest = [&](int col) { return mip ? isUpperImplied(col) : isUpperStrictlyImplied(col); };
    const double dualTol = options->dual_feasibility_tolerance;

    // Columns are only deleted during the walk, so a column alone with its
    // hash now stays alone.
    const HgIntVector<uint8_t> lone = scan.loneColumns(colDeleted);
    for (int i = 0; i < numCol; ++i) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        if (colDeleted[i]) continue;
        if (colSize[i] == 0) {
            HPRESOLVE_CHECKED_CALL(colPresolve(postsolve, i));
            continue;
        }
        if (lone[i]) continue;
        std::vector<int>& run = buckets[scan.colHash[i]];
        bool reduced = false;
        for (size_t e = 0; e < run.size(); ++e) {
            const int j = run[e];
            if (colSize[j] != colSize[i]) continue;
            const bool intI = integrality(i) == HgVarType::kInteger;
            const bool intJ = integrality(j) == HgVarType::kInteger;
            int colA, colB;
            double scale;
            bool sameType, mayFixA;
            if (intI && intJ) {
                const bool iFirst = std::fabs(colMax[i].value) >= std::fabs(colMax[j].value);
                colA = iFirst ? i : j;
                colB = iFirst ? j : i;
                const double ratio = colMax[colA].value / colMax[colB].value;
                scale = roundHalfAway(ratio);
                if (std::fabs(ratio - scale) > coefTol) continue;
                sameType = true;
                mayFixA = scale == 1.0;
            } else if (intI) {
                colA = j;
                colB = i;
                scale = colMax[j].value / colMax[i].value;
                sameType = false;
                mayFixA = true;
            } else {
                colA = i;
                colB = j;
                scale = colMax[i].value / colMax[j].value;
                sameType = !intJ;
                mayFixA = true;
            }
            // A ratio that overflowed or vanished merges nothing.
            if (!std::isfinite(scale) || scale == 0.0) continue;
            const double costDiff = double(HgCDouble(scale) * colCost(colB) - colCost(colA));
            const double lowerA = colLower(colA);
            const double upperA = colUpper(colA);
            const double lowerB = colLower(colB);
            const double upperB = colUpper(colB);
            const bool intA = integrality(colA) == HgVarType::kInteger;
            const bool intB = integrality(colB) == HgVarType::kInteger;

            enum class Action { kNone, kFixALower, kFixAUpper, kFixBLower, kFixBUpper, kMerge };
            Action action = Action::kNone;
            auto fixBTowards = [&](bool upwards) {
                // B moves up for s > 0 when A's upper bound is implied, down
                // otherwise; the sign of s mirrors the direction.
                const bool toUpper = scale > 0 ? upwards : !upwards;
                if (toUpper && upperB != kHgInf) return Action::kFixBUpper;
                if (!toUpper && lowerB != -kHgInf) return Action::kFixBLower;
                return Action::kNone;
            };
            if (costDiff < -dualTol) {
                if (sameType && (scale > 0 ? upperTest(colB) : lowerTest(colB)) && lowerA != -kHgInf)
                    action = Action::kFixALower;
                else if (mayFixA && lowerTest(colA))
                    action = fixBTowards(true);
            } else if (costDiff > dualTol) {
                if (sameType && (scale > 0 ? lowerTest(colB) : upperTest(colB)) && upperA != kHgInf)
                    action = Action::kFixAUpper;
                else if (mayFixA && upperTest(colA))
                    action = fixBTowards(false);
            } else {
                if (sameType && (scale > 0 ? upperTest(colB) : lowerTest(colB)) && lowerA != -kHgInf)
                    action = Action::kFixALower;
                else if (sameType && (scale > 0 ? lowerTest(colB) : upperTest(colB)) && upperA != kHgInf)
                    action = Action::kFixAUpper;
                else if (mayFixA && upperTest(colA) && fixBTowards(false) != Action::kNone)
                    action = fixBTowards(false);
                else if (mayFixA && lowerTest(colA) && fixBTowards(true) != Action::kNone)
                    action = fixBTowards(true);
                else if (!(intB && ((intA && std::fabs(scale) > (upperB - lowerB) + 1.0 + primalFeasTol) ||
                                    (!intA && std::fabs((upperA - lowerA) * scale) < 1.0 - primalFeasTol))))
                    action = Action::kMerge;
            }
            if (action == Action::kNone) continue;

            bool parallel = true;
            const double colTol = parallelTolerance(coefTol, colMax[colA].value);
            for (int pos = colHead[colB]; pos != -1; pos = colNext[pos]) {
                const int posA = findNonzero(nzRow[pos], colA);
                if (posA == -1 ||
                    std::fabs(double(HgCDouble(nzValue[posA]) - HgCDouble(scale) * nzValue[pos])) > colTol) {
                    parallel = false;
                    break;
                }
            }
            if (!parallel) continue;

            int removed;
            if (action == Action::kMerge) {
                bool merged = false;
                HPRESOLVE_CHECKED_CALL(mergeParallelColumns(postsolve, scan, colA, colB, scale, merged));
                if (!merged) continue;
                removed = colA;
            } else {
                const bool fixA = action == Action::kFixALower || action == Action::kFixAUpper;
                removed = fixA ? colA : colB;
                const bool toLower = action == Action::kFixALower || action == Action::kFixBLower;
                decrementSingletonOfColumn(removed);
                HPRESOLVE_CHECKED_CALL(toLower ? fixColToLower(postsolve, removed) : fixColToUpper(postsolve, removed));
            }
            if (removed != i) run.erase(run.begin() + static_cast<std::ptrdiff_t>(e));
            HPRESOLVE_CHECKED_CALL(checkLimits(postsolve));
            HPRESOLVE_CHECKED_CALL(presolvePendingSingletonRows(postsolve));
            reduced = true;
            break;
        }
        if (!reduced) run.push_back(i);
    }

    return Result::kOk;
}

// Merges column A into column B, which then stands for B + scale * A; merged
// stays false when postsolve could not split a merged value back.
HgPresolve::Result HgPresolve::mergeParallelColumns(HgPostsolveStack& postsolve, ParallelScan& scan, int colA, int colB,
                                                    double scale, bool& merged) {
    const double lowerA = colLower(colA);
    const double upperA = colUpper(colA);
    const double lowerB = colLower(colB);
    const double upperB = colUpper(colB);
    const bool intA = integrality(colA) == HgVarType::kInteger;
    const bool intB = integrality(colB) == HgVarType::kInteger;
    if (!postsolve.duplicateColumn(scale, lowerB, upperB, lowerA, upperA, colB, colA, intB, intA,
                                   options->mip_feasibility_tolerance))
        return Result::kOk;
    merged = true;
    const bool relaxed = intB && !intA;
    if (relaxed) integrality(colB) = HgVarType::kContinuous;
    markChangedCol(colB);
    if (colSize[colA] == 1) scan.numSingletons[nzRow[colHead[colA]]] -= 1;
    const double newLower = scale > 0 ? lowerB + scale * lowerA : lowerB + scale * upperA;
    const double newUpper = scale > 0 ? upperB + scale * upperA : upperB + scale * lowerA;
    HPRESOLVE_CHECKED_CALL(changeColBounds(colB, newLower, newUpper));
    markColDeleted(colA);
    for (int pos = colHead[colA]; pos != -1;) {
        const int next = colNext[pos];
        const int row = nzRow[pos];
        if (relaxed) rowSizeInteger[row] -= 1;
        unlink(pos);
        reinsertEquation(row);
        pos = next;
    }
    colCost(colA) = 0.0;
    if (!colDeleted[colB]) {
        if (implColLowerRow[colB] != -1) changeImplColLower(colB, -kHgInf, -1);
        if (implColUpperRow[colB] != -1) changeImplColUpper(colB, kHgInf, -1);
    }
    if (relaxed && integrality(colA) == HgVarType::kImplicitInteger) {
        if (isImpliedInteger(colB)) HPRESOLVE_CHECKED_CALL(convertImpliedInteger(colB, -1, true).second);
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::parallelRowPhase(HgPostsolveStack& postsolve, ParallelScan& scan) {
    const int numRow = model->num_row_;
    const double coefTol = options->small_matrix_value;
    const HgIntVector<ParallelScan::MaxEntry>& rowMax = scan.rowMax;
    Buckets& buckets = scan.buckets;
    const bool skipSingletonRows = rowWalkSkipsSingletonRows();
    HgIntVector<int> positions;
    for (int r = 0; r < numRow; ++r) {
        HPRESOLVE_CHECKED_CALL(pollLimits());
        if (rowDeleted[r]) continue;
        if (presolvedAloneByRowWalk(r)) {
            HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, r));
            continue;
        }
        const int n = scan.singletonCount(r);
        if (skipSingletonRows && n != 0) continue;
        std::vector<int>& run = buckets[scan.rowHash[r]];
        if (!run.empty()) getRowPositions(r, positions);
        int modifiedRow = -1;
        bool removedDuplicate = false;
        for (size_t e = 0; e < run.size() && !rowDeleted[r]; ++e) {
            const int c = run[e];
            if (rowDeleted[c]) continue;
            const int m = scan.singletonCount(c);
            if (skipSingletonRows && m != 0) continue;
            if (rowSize[r] - n != rowSize[c] - m) continue;
            if (m > 1 || n > 1) {
                if (!((n == 0 && isEquation(r)) || (m == 0 && isEquation(c)))) continue;
            } else if (!(m == n || isEquation(r) || isEquation(c))) {
                continue;
            }
            const double scale = rowMax[c].value / rowMax[r].value;
            if (!std::isfinite(scale) || scale == 0.0) continue;
            const double rowTol = parallelTolerance(coefTol, rowMax[c].value);
            bool parallel = true;
            for (const int p : positions) {
                const int col = nzCol[p];
                if (colSize[col] == 1) continue;
                const int posC = findNonzero(c, col);
                if (posC == -1 ||
                    std::fabs(double(HgCDouble(nzValue[posC]) - HgCDouble(scale) * nzValue[p])) > rowTol) {
                    parallel = false;
                    break;
                }
            }
            if (!parallel) continue;

            if (n == 0 && m == 0) {
                HPRESOLVE_CHECKED_CALL(removeDuplicateRow(postsolve, r, c, scale, positions));
                removedDuplicate = true;
                break;
            }
            if (!isEquation(r)) {
                if (!isEquation(c)) continue;
                HPRESOLVE_CHECKED_CALL(
                    equalityRowAddition(postsolve, c, r, -rowMax[r].value / rowMax[c].value, getRowVector(c)));
                modifiedRow = r;
            } else {
                HPRESOLVE_CHECKED_CALL(equalityRowAddition(
                    postsolve, r, c, -scale,
                    HgMatrixSlice<HgTripletPositionSlice>(nzCol.data(), nzValue.data(), positions.data(),
                                                          static_cast<int>(positions.size()))));
                modifiedRow = c;
            }
        }
        if (removedDuplicate) {
            HPRESOLVE_CHECKED_CALL(checkLimits(postsolve));
            continue;
        }
        if (modifiedRow == -1) {
            if (!rowDeleted[r]) run.push_back(r);
            continue;
        }
        if (modifiedRow != r && !run.empty()) run.pop_back();
        HPRESOLVE_CHECKED_CALL(checkLimits(postsolve));
    }

    return Result::kOk;
}

HgPresolve::Result HgPresolve::removeDuplicateRow(HgPostsolveStack& postsolve, int r, int c, double scale,
                                                  const HgIntVector<int>& positions) {
    const double eps = primalFeasTol;
    double& lowerC = rowLower(c);
    double& upperC = rowUpper(c);
    const double lowerR = rowLower(r);
    const double upperR = rowUpper(r);
    const double newUp = scale * (scale > 0 ? upperR : lowerR);
    const double newLo = scale * (scale > 0 ? lowerR : upperR);
    bool upperTightened = false;
    bool lowerTightened = false;
    // A side of c tightened from r: the dual bound of that side moves between
    // the rows (scaled, since c is scale times r); for a negative scale it
    // comes from r's opposite side.
    auto moveDualBounds = [&](HgIntVector<double>& side, HgIntVector<double>& opposite) {
        HgIntVector<double>& fromR = scale > 0 ? side : opposite;
        const double old = fromR[r];
        fromR[r] = side[c] * scale;
        side[c] = old / scale;
    };
    if (upperC > newUp) {
        if (newUp < lowerC - eps) return Result::kPrimalInfeasible;
        const double t = newUp > lowerC + eps ? newUp : lowerC;
        if (upperC > t) {
            moveDualBounds(rowDualLower, rowDualUpper);
            upperC = t;
            upperTightened = true;
        }
    }
    if (newLo > lowerC) {
        if (newLo > upperC + eps) return Result::kPrimalInfeasible;
        const double t = newLo < upperC - eps ? newLo : upperC;
        if (t > lowerC) {
            moveDualBounds(rowDualUpper, rowDualLower);
            lowerC = t;
            lowerTightened = true;
        }
    }
    if (!rowDeleted[c]) {
        if (implRowDualLowerCol[c] != -1) changeImplRowDualLower(c, -kHgInf, -1);
        if (implRowDualUpperCol[c] != -1) changeImplRowDualUpper(c, kHgInf, -1);
    }
    // The removed row's dual is the kept row's dual divided by the recorded
    // scale; row c is scale times row r, so r's dual is c's times scale and
    // the record takes the reciprocal.
    postsolve.duplicateRow(c, upperTightened, lowerTightened, r, 1.0 / scale);
    markRowDeleted(r);
    for (const int pos : positions) unlink(pos);
    return Result::kOk;
}

}  // namespace linh::presolve
