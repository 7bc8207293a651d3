// Dominated column pairs of a MIP: column j dominates column k for given
// directions of movement when moving both by the same amount never makes the
// objective worse and never violates a row. The dominated column is fixed at
// its bound when j can move without limit or the two literals share a
// clique; otherwise, for compatible integrality, the bounds that one column
// must take while the other sits at its bound are tightened.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/probing/HgSignatureBit.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

using Result = HgPresolve::Result;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// The parts of the presolve store the pass reads besides its public members.
struct DominatedPairsStore {
    HgPresolve& presolve;
    HgPostsolveStack& postsolve;
    const HgIntVector<uint8_t>& colDeleted;
    const HgIntVector<uint8_t>& rowDeleted;
    const HgIntVector<int>& rowSize;
    const HgIntVector<int>& nzCol;
    const HgIntVector<int>& nzRow;
    const HgIntVector<double>& nzValue;
    const HgIntVector<double>& implColLower;
    const HgIntVector<double>& implColUpper;
    HgIntVector<int>& singletonRows;
    std::set<std::pair<int, int>>& equationsBySize;
    double primalFeasTol;
    double tol;  // small_matrix_value
};

class DominatedPairs {
public:
    DominatedPairs(const DominatedPairsStore& store, HgCliqueTable& table, std::uint64_t rowEntryLimit)
        : s(store), p(store.presolve), cliques(table), scanLimit(rowEntryLimit) {}

    Result run(int numCol) {
        computeSignatures(numCol);
        for (int j = 0; j < numCol; ++j) {
            if (s.colDeleted[j]) continue;
            if (scanned > scanLimit) break;
            HPRESOLVE_CHECKED_CALL(examine(j));
            ++numExamined;
            if (expensive && work > 300000)
                expensive = static_cast<double>(numFixedByPrediction + numTightenedBounds) / numExamined >= 0.01 &&
                            work / static_cast<std::uint64_t>(numExamined) < 10001;
        }
        return Result::kOk;
    }

    int numFixedCols = 0;
    int numTightenedBounds = 0;

private:
    // Down-lock and up-lock signatures per column.
    void computeSignatures(int numCol) {
        downLockMask.assign(at(numCol), 0u);
        upLockMask.assign(at(numCol), 0u);
        for (int col = 0; col < numCol; ++col) {
            if (s.colDeleted[col]) continue;
            for (const HgSliceEntry& nz : p.getColumnVector(col)) {
                const int row = nz.index();
                const bool finiteLower = p.rowLower(row) != -kHgInf;
                const bool finiteUpper = p.rowUpper(row) != kHgInf;
                const std::uint32_t bit = 1u << signatureBit(row);
                if (nz.value() > 0 ? finiteLower : finiteUpper) downLockMask[at(col)] |= bit;
                if (nz.value() > 0 ? finiteUpper : finiteLower) upLockMask[at(col)] |= bit;
            }
        }
    }

    // M(c, +1): the down-lock mask, M(c, -1): the up-lock mask.
    std::uint32_t lockMask(int col, int dir) const { return dir > 0 ? downLockMask[at(col)] : upLockMask[at(col)]; }

    bool isBinary(int col) const {
        return p.integrality(col) != HgVarType::kContinuous && p.colLower(col) == 0.0 && p.colUpper(col) == 1.0;
    }

    // Column j's candidate partners: the columns of its shortest lock row of
    // each kind.
    Result examine(int j) {
        int upRow = -1;
        int downRow = -1;
        double upCoef = 0.0;
        double downCoef = 0.0;
        for (const HgSliceEntry& nz : p.getColumnVector(j)) {
            const int row = nz.index();
            const double m = p.rowUpper(row) != kHgInf ? nz.value() : -nz.value();
            if (m > 0 && (upRow == -1 || s.rowSize[row] < s.rowSize[upRow])) {
                upRow = row;
                upCoef = nz.value();
            } else if (m < 0 && (downRow == -1 || s.rowSize[row] < s.rowSize[downRow])) {
                downRow = row;
                downCoef = nz.value();
            }
        }
        const bool lowerImplied = p.colLower(j) == -kHgInf || s.implColLower[j] >= p.colLower(j) - s.primalFeasTol;
        const bool upperImplied = p.colUpper(j) == kHgInf || s.implColUpper[j] <= p.colUpper(j) + s.primalFeasTol;
        bool clique0 = false;
        bool clique1 = false;
        if (p.integrality(j) == HgVarType::kInteger && p.colLower(j) == 0.0 && p.colUpper(j) == 1.0) {
            clique0 = cliques.numCliquesOfLiteral(HgCliqueTable::CliqueVar(j, 0)) > 0;
            clique1 = cliques.numCliquesOfLiteral(HgCliqueTable::CliqueVar(j, 1)) > 0;
        }
        if (downRow != -1 && (expensive || lowerImplied || clique0))
            HPRESOLVE_CHECKED_CALL(rowScan(downRow, j, -1, downCoef, lowerImplied, clique0));
        if (!s.colDeleted[j] && upRow != -1 && (expensive || upperImplied || clique1))
            HPRESOLVE_CHECKED_CALL(rowScan(upRow, j, 1, upCoef, upperImplied, clique1));
        return Result::kOk;
    }

    // The entries of a row in column order into rowEntries. Many columns
    // scan the same long row, so each row's positions are kept from its last
    // read: a position still holds its entry while it holds the same row and
    // column with a nonzero value (a freed position is zeroed), and when
    // those entries are as many as the row has, they are the whole row, in
    // the same order; otherwise the row is read anew.
    void readRow(int row) {
        if (rowCache.size() < s.rowSize.size()) rowCache.resize(s.rowSize.size());
        std::vector<std::pair<int, int>>& cached = rowCache[at(row)];
        rowEntries.clear();
        std::size_t kept = 0;
        for (const auto& [pos, col] : cached) {
            if (s.nzValue[pos] == 0.0 || s.nzRow[pos] != row || s.nzCol[pos] != col) continue;
            cached[kept++] = {pos, col};
            rowEntries.emplace_back(col, s.nzValue[pos]);
        }
        cached.resize(kept);
        if (!cached.empty() && static_cast<int>(kept) == s.rowSize[row]) return;
        p.getRowPositions(row, positions);
        cached.clear();
        rowEntries.clear();
        for (const int pos : positions) {
            cached.emplace_back(pos, s.nzCol[pos]);
            rowEntries.emplace_back(s.nzCol[pos], s.nzValue[pos]);
        }
    }

    // Pairs of j with the columns of row r; the row's entries are copied
    // first, since fixings change the row.
    Result rowScan(int row, int j, int dirJ, double aj, bool boundImplied, bool hasClique) {
        readRow(row);
        scanned += rowEntries.size();
        if (rowEntries.empty()) return Result::kOk;
        const double ajd = aj * dirJ;
        const bool finiteLower = p.rowLower(row) != -kHgInf;
        const bool finiteUpper = p.rowUpper(row) != kHgInf;
        auto quickTest = [&](double akd) {
            if (finiteLower && finiteUpper) return std::fabs(ajd - akd) <= s.tol;
            if (finiteUpper) return ajd <= akd + s.tol;
            return akd <= ajd + s.tol;
        };
        for (const auto& [k, ak] : rowEntries) {
            if (k == j || s.colDeleted[k]) continue;
            const HgVarType typeJ = p.integrality(j);
            const HgVarType typeK = p.integrality(k);
            const bool compatible = !((typeJ == HgVarType::kContinuous && typeK == HgVarType::kInteger) ||
                                      (typeK == HgVarType::kContinuous && typeJ == HgVarType::kInteger));
            if (!boundImplied && !hasClique && !compatible) continue;
            if (quickTest(ak * dirJ)) {
                HPRESOLVE_CHECKED_CALL(pairTest(j, k, dirJ, 1, boundImplied, hasClique, compatible));
                if (s.colDeleted[j]) return Result::kOk;
                if (s.colDeleted[k]) continue;
            }
            if (quickTest(-ak * dirJ)) {
                HPRESOLVE_CHECKED_CALL(pairTest(j, k, dirJ, -1, boundImplied, hasClique, compatible));
                if (s.colDeleted[j]) return Result::kOk;
            }
        }
        return Result::kOk;
    }

    // Whether row sides allow the activity change x - y per unit move.
    bool rowAllows(int row, double x, double y) const {
        const bool finiteLower = p.rowLower(row) != -kHgInf;
        const bool finiteUpper = p.rowUpper(row) != kHgInf;
        if (finiteLower && finiteUpper) return std::fabs(x - y) <= s.tol;
        if (finiteUpper) return x <= y + s.tol;
        return y <= x + s.tol;
    }

    // Whether j moving in direction dirJ and k in direction -dirJ * dirK by
    // the same amount never worsens the objective nor violates a row.
    bool dominates(int j, int k, int dirJ, int dk) {
        if ((lockMask(k, dk) & ~lockMask(j, dirJ)) != 0u) return false;
        if ((lockMask(j, -dirJ) & ~lockMask(k, -dk)) != 0u) return false;
        if (dirJ * p.colCost(j) > dk * p.colCost(k) + s.tol) return false;
        for (const HgSliceEntry& nz : p.getColumnVector(j)) {
            const int posK = p.findNonzero(nz.index(), k);
            const double ak = posK == -1 ? 0.0 : s.nzValue[posK];
            if (!rowAllows(nz.index(), dirJ * nz.value(), dk * ak)) return false;
        }
        for (const HgSliceEntry& nz : p.getColumnVector(k))
            if (p.findNonzero(nz.index(), j) == -1 && !rowAllows(nz.index(), 0.0, dk * nz.value())) return false;
        return true;
    }

    Result pairTest(int j, int k, int dirJ, int dirK, bool boundImplied, bool hasClique, bool compatible) {
        const int dk = dirJ * dirK;
        const double bJ = dirJ > 0 ? p.colUpper(j) : p.colLower(j);
        const double bK = dk > 0 ? p.colLower(k) : p.colUpper(k);
        bool fixing;
        bool prediction;
        if (bK * dk == -kHgInf) {
            if (!compatible || std::fabs(bJ) == kHgInf) return Result::kOk;
            fixing = false;
            prediction = true;
            ++work;
        } else {
            if (!boundImplied && !hasClique && !compatible) return Result::kOk;
            fixing = boundImplied || hasClique;
            prediction = compatible;
            if (!fixing) ++work;
        }
        if (p.integrality(j) == HgVarType::kInteger && p.integrality(k) == HgVarType::kContinuous) return Result::kOk;
        if (!dominates(j, k, dirJ, dk)) return Result::kOk;
        if (fixing) {
            bool fix = dirJ > 0 ? p.colUpper(j) == kHgInf || s.implColUpper[j] <= p.colUpper(j) + s.primalFeasTol
                                : p.colLower(j) == -kHgInf || s.implColLower[j] >= p.colLower(j) - s.primalFeasTol;
            if (!fix && j != k && isBinary(j) && isBinary(k))
                fix = cliques.findCommonCliqueId(HgCliqueTable::CliqueVar(j, dirJ > 0 ? 1 : 0),
                                                 HgCliqueTable::CliqueVar(k, dk > 0 ? 1 : 0)) != -1;
            if (fix) return fixDominated(k, dk > 0);
        }
        if (!prediction) return Result::kOk;
        if (bK * dk > -kHgInf) HPRESOLVE_CHECKED_CALL(predictiveTightening(j, bJ, dirJ > 0, k, bK, dirK));
        if (s.colDeleted[j] || bJ * dirJ == kHgInf) return Result::kOk;
        return predictiveTightening(k, bK, dk < 0, j, bJ, dirK);
    }

    Result fixDominated(int col, bool toLower) {
        ++numFixedCols;
        HPRESOLVE_CHECKED_CALL(toLower ? p.fixColToLower(s.postsolve, col) : p.fixColToUpper(s.postsolve, col));
        return cleanUp();
    }

    // After a fixing: presolve the rows left with at most one entry and the
    // equations left with at most two.
    Result cleanUp() {
        for (std::size_t i = 0; i < s.singletonRows.size(); ++i) {
            const int row = s.singletonRows[i];
            if (s.rowDeleted[row] || s.rowSize[row] > 1) continue;
            HPRESOLVE_CHECKED_CALL(p.rowPresolve(s.postsolve, row));
        }
        s.singletonRows.clear();
        auto it = s.equationsBySize.begin();
        while (it != s.equationsBySize.end() && it->first <= 2) {
            const std::pair<int, int> key = *it;
            HPRESOLVE_CHECKED_CALL(p.rowPresolve(s.postsolve, key.second));
            it = s.rowDeleted[key.second] ? s.equationsBySize.begin() : s.equationsBySize.upper_bound(key);
        }
        return Result::kOk;
    }

    // The bounds column c must take while column o sits at v: the hull of
    // c's implied bounds given o at v and of c's own bound b.
    Result predictiveTightening(int c, double b, bool upper, int o, double v, int sign) {
        if (p.colLower(c) == p.colUpper(c)) return Result::kOk;
        double implLower = -kHgInf;
        double implUpper = kHgInf;
        double worstLower = -kHgInf;
        double worstUpper = kHgInf;
        p.computeColBounds(c, o, v, sign, &implLower, &implUpper, &worstLower, &worstUpper);
        const bool integer = p.integrality(c) != HgVarType::kContinuous;
        const double tol = s.primalFeasTol;
        double lower = implLower;
        double upperBound = implUpper;
        if (upper) {
            lower = std::min(implLower, b);
            if (p.colCost(c) <= 0.0)
                lower = std::max(std::min(integer ? std::floor(worstUpper + tol) : worstUpper, b), lower);
        } else {
            upperBound = std::max(implUpper, b);
            if (p.colCost(c) >= 0.0)
                upperBound = std::min(std::max(integer ? std::ceil(worstLower - tol) : worstLower, b), upperBound);
        }
        if (lower > p.colLower(c) + tol) {
            const double rounded = integer ? std::ceil(lower - tol) : lower;
            if (rounded == p.colUpper(c)) {
                ++numFixedByPrediction;
                return fixDominated(c, false);
            }
            if (integer) {
                HPRESOLVE_CHECKED_CALL(p.changeColLower(c, rounded));
                ++numTightenedBounds;
            }
        }
        if (s.colDeleted[c] || upperBound >= p.colUpper(c) - tol) return Result::kOk;
        const double rounded = integer ? std::floor(upperBound + tol) : upperBound;
        if (rounded == p.colLower(c)) {
            ++numFixedByPrediction;
            return fixDominated(c, true);
        }
        if (integer) {
            HPRESOLVE_CHECKED_CALL(p.changeColUpper(c, rounded));
            ++numTightenedBounds;
        }
        return Result::kOk;
    }

    DominatedPairsStore s;
    HgPresolve& p;
    HgCliqueTable& cliques;
    std::vector<std::uint32_t> downLockMask;
    std::vector<std::uint32_t> upLockMask;
    std::vector<int> positions;
    std::vector<std::pair<int, double>> rowEntries;
    // Per row, the (position, column) pairs of its entries when last read.
    std::vector<std::vector<std::pair<int, int>>> rowCache;
    int numFixedByPrediction = 0;
    std::uint64_t work = 0;
    // The row entries the scans read, and the most the pass reads.
    std::uint64_t scanned = 0;
    std::uint64_t scanLimit;
    int numExamined = 0;
    // Whether columns whose bounds are neither implied nor backed by a
    // clique are still examined.
    bool expensive = true;
};

}  // namespace

HgPresolveMip::Result HgPresolveMip::dominatedColumns(HgPresolve& presolve, HgPostsolveStack& postsolve) const {
    const DominatedPairsStore store{presolve,
                                    postsolve,
                                    presolve.colDeleted,
                                    presolve.rowDeleted,
                                    presolve.rowSize,
                                    presolve.nzCol,
                                    presolve.nzRow,
                                    presolve.nzValue,
                                    presolve.implColLower,
                                    presolve.implColUpper,
                                    presolve.singletonRows,
                                    presolve.equationsBySize,
                                    presolve.primalFeasTol,
                                    presolve.options->small_matrix_value};
    // Each column scans its shortest rows, so a pass reads about the columns
    // times the length of their rows: with rows of thousands of entries (wide
    // set partitioning) that is far more than the model's size. The pass
    // stops once it has read this many row entries.
    const std::uint64_t rowEntryLimit = 1000000 + 20 * static_cast<std::uint64_t>(presolve.liveNonzeros());
    DominatedPairs pass(store, presolve.mipsolver->mipData->cliqueTable, rowEntryLimit);
    HPRESOLVE_CHECKED_CALL(pass.run(presolve.model->num_col_));
    if (pass.numFixedCols > 0 || pass.numTightenedBounds > 0)
        hgLogDev(presolve.options->log_options, HgLogType::kInfo,
                 "Fixed %d dominated columns and strengthened %d bounds\n", pass.numFixedCols, pass.numTightenedBounds);
    return Result::kOk;
}

}  // namespace linh::presolve
