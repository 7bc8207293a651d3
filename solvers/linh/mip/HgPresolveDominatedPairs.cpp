// Dominated column pairs of a MIP: column j dominates column k for given
// directions of movement when moving both by the same amount never makes the
// objective worse and never violates a row. The dominated column is fixed at
// its bound when j can move without limit or the two literals share a
// clique; otherwise, for compatible integrality, the bounds that one column
// must take while the other sits at its bound are tightened.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "solvers/linh/mip/HgCliqueTable.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"
#include "solvers/linh/mip/HgSignatureBit.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {}  // namespace

// For each column the shortest row that blocks it in either direction supplies the candidate
// partners, rowScan filters them, pairTest proves domination, and fixDominated or
// predictiveTightening applies it. Fixing one column can delete others, so deletion flags are
// checked again after such steps.
HgPresolve::Result HgPresolve::dominatedColumns(HgPostsolveStack& postsolve) {
    HgCliqueTable& cliqueTable = mipsolver->mipData->cliqueTable;
    const double tol = options->small_matrix_value;

    // Down-lock and up-lock signatures per column.
    std::vector<std::uint32_t> downLockMask(static_cast<std::size_t>(model->num_col_), 0u);
    std::vector<std::uint32_t> upLockMask(static_cast<std::size_t>(model->num_col_), 0u);
    for (int col = 0; col < model->num_col_; ++col) {
        if (colDeleted[col]) continue;
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            const double a = nzValue[pos];
            const bool finiteLower = rowLower(row) != -kHgInf;
            const bool finiteUpper = rowUpper(row) != kHgInf;
            // Rows share the 32 bits, so a set bit only says that some row with this signature
            // locks the column, while a clear bit proves that none does. signatureBit must stay
            // within 0 to 31 for the shift to be valid.
            const std::uint32_t bit = 1u << signatureBit(row);
            // Lowering a column with a positive coefficient lowers the row activity, so a finite
            // lower side blocks it; a negative coefficient makes the upper side the obstacle.
            if (a > 0 ? finiteLower : finiteUpper) downLockMask[static_cast<std::size_t>(col)] |= bit;
            if (a > 0 ? finiteUpper : finiteLower) upLockMask[static_cast<std::size_t>(col)] |= bit;
        }
    }
    // M(c, +1): the down-lock mask, M(c, -1): the up-lock mask.
    auto lockMask = [&](int col, int dir) {
        return dir > 0 ? downLockMask[static_cast<std::size_t>(col)] : upLockMask[static_cast<std::size_t>(col)];
    };
    auto isBinary = [&](int col) {
        return integrality(col) != HgVarType::kContinuous && colLower(col) == 0.0 && colUpper(col) == 1.0;
    };

    int numFixedCols = 0;
    int numFixedByPrediction = 0;
    int numTightenedBounds = 0;
    // Counts pair tests that could lead only to predictive tightening, not to a direct fixing; the
    // budget check at the end of the column loop reads it.
    std::uint64_t work = 0;
    int numExamined = 0;
    bool expensive = true;

    // After a fixing: presolve the rows left with at most one entry and the
    // equations left with at most two.
    auto cleanUp = [&]() -> Result {
        // The index loop reads the size again on each turn, so rows appended while it runs are
        // handled too.
        for (std::size_t i = 0; i < singletonRows.size(); ++i) {
            const int row = singletonRows[i];
            if (rowDeleted[row] || rowSize[row] > 1) continue;
            HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, row));
        }
        singletonRows.clear();
        auto it = equationsBySize.begin();
        while (it != equationsBySize.end() && it->first <= 2) {
            // The key is copied because presolving the row may remove its entry from the set. If
            // the row was deleted, the scan restarts at the smallest size, since other equations
            // may have become shorter; otherwise it moves past this key, so that a row which stays
            // cannot be visited endlessly.
            const std::pair<int, int> key = *it;
            HPRESOLVE_CHECKED_CALL(rowPresolve(postsolve, key.second));
            it = rowDeleted[key.second] ? equationsBySize.begin() : equationsBySize.upper_bound(key);
        }
        return Result::kOk;
    };

    auto fixDominated = [&](int col, bool toLower) -> Result {
        ++numFixedCols;
        HPRESOLVE_CHECKED_CALL(toLower ? fixColToLower(postsolve, col) : fixColToUpper(postsolve, col));
        return cleanUp();
    };

    // The bounds column c must take while column o sits at v: the hull of
    // c's implied bounds given o at v and of c's own bound b.
    auto predictiveTightening = [&](int c, double b, bool upper, int o, double v, int s) -> Result {
        if (colLower(c) == colUpper(c)) return Result::kOk;
        double implLower = -kHgInf;
        double implUpper = kHgInf;
        double worstLower = -kHgInf;
        double worstUpper = kHgInf;
        computeColBounds(c, o, v, s, &implLower, &implUpper, &worstLower, &worstUpper);
        const bool integer = integrality(c) != HgVarType::kContinuous;
        double lower;
        double upperBound;
        if (upper) {
            upperBound = implUpper;
            lower = std::min(implLower, b);
            if (colCost(c) <= 0.0) {
                const double w = integer ? std::floor(worstUpper + primalFeasTol) : worstUpper;
                lower = std::max(std::min(w, b), lower);
            }
        } else {
            lower = implLower;
            upperBound = std::max(implUpper, b);
            if (colCost(c) >= 0.0) {
                const double w = integer ? std::ceil(worstLower - primalFeasTol) : worstLower;
                upperBound = std::min(std::max(w, b), upperBound);
            }
        }
        if (lower > colLower(c) + primalFeasTol) {
            // Only integer columns get a new bound. A continuous column is changed only when the
            // derived value meets the opposite bound exactly, which fixes it.
            if (integer) {
                const double rounded = std::ceil(lower - primalFeasTol);
                // A bound that would close the domain becomes a fixing, so the column leaves the
                // model instead of staying with equal bounds.
                if (rounded == colUpper(c)) {
                    ++numFixedByPrediction;
                    return fixDominated(c, false);
                }
                HPRESOLVE_CHECKED_CALL(changeColLower(c, rounded));
                ++numTightenedBounds;
            } else if (lower == colUpper(c)) {
                ++numFixedByPrediction;
                return fixDominated(c, false);
            }
        }
        // The lower bound change may have removed c, and its upper bound must not be touched then.
        if (colDeleted[c]) return Result::kOk;
        if (upperBound < colUpper(c) - primalFeasTol) {
            if (integer) {
                const double rounded = std::floor(upperBound + primalFeasTol);
                if (rounded == colLower(c)) {
                    ++numFixedByPrediction;
                    return fixDominated(c, true);
                }
                HPRESOLVE_CHECKED_CALL(changeColUpper(c, rounded));
                ++numTightenedBounds;
            } else if (upperBound == colLower(c)) {
                ++numFixedByPrediction;
                return fixDominated(c, true);
            }
        }
        return Result::kOk;
    };

    // Whether row sides allow the activity change x - y per unit move.
    auto rowAllows = [&](int row, double x, double y) {
        const bool finiteLower = rowLower(row) != -kHgInf;
        const bool finiteUpper = rowUpper(row) != kHgInf;
        if (finiteLower && finiteUpper) return std::fabs(x - y) <= tol;
        if (finiteUpper) return x <= y + tol;
        return y <= x + tol;
    };

    // Column j moves in direction dirJ and column k in direction -dirJ*dirK
    // by the same amount.
    auto pairTest = [&](int j, int k, int dirJ, int dirK, bool boundImplied, bool hasClique,
                        bool compatible) -> Result {
        const int dk = dirJ * dirK;
        const double bJ = dirJ > 0 ? colUpper(j) : colLower(j);
        const double bK = dk > 0 ? colLower(k) : colUpper(k);
        bool fixing;
        bool prediction;
        // Column k has no finite bound to be fixed at, so only tightening is left, and that needs
        // a finite bound of j to start from.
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
        // A continuous k may move by a fraction, which an integer j could not follow.
        if (integrality(j) == HgVarType::kInteger && integrality(k) == HgVarType::kContinuous) return Result::kOk;
        // Cheap rejection before the row walks. A row that blocks the move of k must be relieved
        // by j, so it must also lock j against the opposite move; the next line asks the same with
        // the roles exchanged. Shared bits can let a bad pair through, but the row checks below
        // catch it.
        if ((lockMask(k, dk) & ~lockMask(j, dirJ)) != 0u) return Result::kOk;
        if ((lockMask(j, -dirJ) & ~lockMask(k, -dk)) != 0u) return Result::kOk;
        // The move costs dirJ * cost(j) and saves dk * cost(k). With both directions 1 and costs 2
        // and 3 the objective falls by 1 per unit.
        if (dirJ * colCost(j) > dk * colCost(k) + tol) return Result::kOk;
        for (int pos = colHead[j]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            const int posK = findNonzero(row, k);
            const double ak = posK == -1 ? 0.0 : nzValue[posK];
            if (!rowAllows(row, dirJ * nzValue[pos], dk * ak)) return Result::kOk;
        }
        // Rows that also contain j were checked in the loop above; here j contributes nothing, so
        // k alone must be harmless.
        for (int pos = colHead[k]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            if (findNonzero(row, j) != -1) continue;
            if (!rowAllows(row, 0.0, dk * nzValue[pos])) return Result::kOk;
        }
        // j dominates k.
        const bool jUnlimited = dirJ > 0 ? colUpper(j) == kHgInf || implColUpper[j] <= colUpper(j) + primalFeasTol
                                         : colLower(j) == -kHgInf || implColLower[j] >= colLower(j) - primalFeasTol;
        if (fixing) {
            bool fix = jUnlimited;
            if (!fix && j != k && isBinary(j) && isBinary(k)) {
                // The clique forbids j at its target value while k is at the value it would leave.
                // Example with both directions 1: j = 1 and k = 1 exclude each other, so whenever
                // k is 1, j is 0 and free to move up as k moves down. Then k can be fixed at 0.
                fix = cliqueTable.findCommonCliqueId(HgCliqueTable::CliqueVar(j, dirJ > 0 ? 1 : 0),
                                                     HgCliqueTable::CliqueVar(k, dk > 0 ? 1 : 0)) != -1;
            }
            if (fix) return fixDominated(k, dk > 0);
        }
        if (!prediction) return Result::kOk;
        if (bK * dk > -kHgInf) HPRESOLVE_CHECKED_CALL(predictiveTightening(j, bJ, dirJ > 0, k, bK, dirK));
        // The first tightening may have deleted j, and without a finite bound j has no value at
        // which k could be examined.
        if (colDeleted[j] || bJ * dirJ == kHgInf) return Result::kOk;
        return predictiveTightening(k, bK, dk < 0, j, bJ, dirK);
    };

    // Candidate partners of j: the columns of one of its lock rows. The
    // row's entries are copied first, since fixings change the row.
    std::vector<int> positions;
    std::vector<std::pair<int, double>> rowEntries;
    auto rowScan = [&](int row, int j, int dirJ, double aj, bool boundImplied, bool hasClique) -> Result {
        getRowPositions(row, positions);
        if (positions.empty()) return Result::kOk;
        rowEntries.clear();
        for (int pos : positions) rowEntries.emplace_back(nzCol[pos], nzValue[pos]);
        const double ajd = aj * dirJ;
        const bool finiteLower = rowLower(row) != -kHgInf;
        const bool finiteUpper = rowUpper(row) != kHgInf;
        // The test of rowAllows on this one row, made before the costly pair test. pairTest reads
        // sides and coefficients again, so values that have become outdated here cannot cause a
        // wrong fixing.
        auto quickTest = [&](double akd) {
            if (finiteLower && finiteUpper) return std::fabs(ajd - akd) <= tol;
            if (finiteUpper) return ajd <= akd + tol;
            return akd <= ajd + tol;
        };
        for (const auto& [k, ak] : rowEntries) {
            if (k == j || colDeleted[k]) continue;
            const bool continuousJ = integrality(j) == HgVarType::kContinuous;
            const bool continuousK = integrality(k) == HgVarType::kContinuous;
            // Incompatible means one column is continuous and the other kInteger. Such a pair can
            // still be fixed, but gives no tightening.
            const bool compatible = !((continuousJ && integrality(k) == HgVarType::kInteger) ||
                                      (continuousK && integrality(j) == HgVarType::kInteger));
            if (!boundImplied && !hasClique && !compatible) continue;
            if (quickTest(ak * dirJ)) {
                HPRESOLVE_CHECKED_CALL(pairTest(j, k, dirJ, 1, boundImplied, hasClique, compatible));
                if (colDeleted[j]) return Result::kOk;
                // Column k is gone, so its second direction must not be tried.
                if (colDeleted[k]) continue;
            }
            if (quickTest(-ak * dirJ)) {
                HPRESOLVE_CHECKED_CALL(pairTest(j, k, dirJ, -1, boundImplied, hasClique, compatible));
                if (colDeleted[j]) return Result::kOk;
            }
        }
        return Result::kOk;
    };

    // One row per direction is enough: a partner must offset j in each row that blocks it, so it
    // has to appear in the shortest of them as well.
    for (int j = 0; j < model->num_col_; ++j) {
        if (colDeleted[j]) continue;
        int upRow = -1;
        int downRow = -1;
        double upCoef = 0.0;
        double downCoef = 0.0;
        for (int pos = colHead[j]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            const double a = nzValue[pos];
            // The sign of m tells which move the row blocks. With a finite upper side, coefficient
            // -2 gives m = -2 and blocks moving down; with only a lower side it gives m = 2 and
            // blocks moving up. A row with two finite sides is filed under one direction only, by
            // its upper side.
            const double m = rowUpper(row) != kHgInf ? a : -a;
            if (m > 0 && (upRow == -1 || rowSize[row] < rowSize[upRow])) {
                upRow = row;
                upCoef = a;
            } else if (m < 0 && (downRow == -1 || rowSize[row] < rowSize[downRow])) {
                downRow = row;
                downCoef = a;
            }
        }
        const bool lowerImplied = colLower(j) == -kHgInf || implColLower[j] >= colLower(j) - primalFeasTol;
        const bool upperImplied = colUpper(j) == kHgInf || implColUpper[j] <= colUpper(j) + primalFeasTol;
        bool clique0 = false;
        bool clique1 = false;
        // The literal asked about is the value j moves to: 0 for the downward scan, 1 for the
        // upward one.
        if (integrality(j) == HgVarType::kInteger && colLower(j) == 0.0 && colUpper(j) == 1.0) {
            clique0 = cliqueTable.numCliquesOfLiteral(HgCliqueTable::CliqueVar(j, 0)) > 0;
            clique1 = cliqueTable.numCliquesOfLiteral(HgCliqueTable::CliqueVar(j, 1)) > 0;
        }
        // Once the budget flag is off, a direction is scanned only if an implied bound or a clique
        // could lead to a direct fixing. The upward scan checks j again because the downward one
        // may have removed it.
        if (downRow != -1 && (expensive || lowerImplied || clique0))
            HPRESOLVE_CHECKED_CALL(rowScan(downRow, j, -1, downCoef, lowerImplied, clique0));
        if (!colDeleted[j] && upRow != -1 && (expensive || upperImplied || clique1))
            HPRESOLVE_CHECKED_CALL(rowScan(upRow, j, 1, upCoef, upperImplied, clique1));
        ++numExamined;
        // Beyond 300000 counted tests, prediction goes on only while at least 1 in 100 examined
        // columns brought a result and the average work per column stays below 10001. With 4000
        // columns, 50 results (0.0125) keep it on and 30 (0.0075) end it. Once off, it stays off
        // for the rest of the loop.
        if (expensive && work > 300000) {
            expensive = static_cast<double>(numFixedByPrediction + numTightenedBounds) / numExamined >= 0.01 &&
                        work / static_cast<std::uint64_t>(numExamined) < 10001;
        }
    }

    if (numFixedCols > 0 || numTightenedBounds > 0)
        hgLogDev(options->log_options, HgLogType::kInfo, "Fixed %d dominated columns and strengthened %d bounds\n",
                 numFixedCols, numTightenedBounds);
    return Result::kOk;
}

}  // namespace linh::presolve
