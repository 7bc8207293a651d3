// Dependent equations, found by an LU factorisation of the equations with
// their right-hand sides under a time limit of their own, and slack columns
// of equations, which turn the equation into a ranged row.
#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

// Holds two reductions on equations that the presolve driver calls at different points.
// removeDependentEquations writes each equation as a matrix column, lets the factorisation report
// the columns left without a pivot, and removes the matching rows. removeSlacks moves the bounds
// of a zero-cost continuous singleton column into the sides of its row and deletes the column.
// They share equationsBySize: the first reads its equations from it, the second takes out rows
// that stop being equations. Both record the reduction on the postsolve stack before the row or
// column goes.
double HgPresolve::dependentEquationsTimeLimit(double timeLimit) {
    if (timeLimit == kHgInf) return 1000.0;
    // One per cent of the overall limit, held between 1 and 1000 seconds: 3600 gives 36, and 50
    // gives 1 instead of 0.5.
    return std::max(1.0, std::min(1000.0, 0.01 * timeLimit));
}

// Returns kOk on every path, including a factorisation that ran out of time, which leaves all rows
// in place.
HgPresolve::Result HgPresolve::removeDependentEquations(HgPostsolveStack& postsolve) {
    if (equationsBySize.empty()) return Result::kOk;
    const bool logging = analysis.loggingOn;
    if (logging) analysis.startPresolveRuleLog(kPresolveRuleDependentEquations);

    const int numEquations = static_cast<int>(equationsBySize.size());
    const int numCol = model->num_col_;
    HgSparseMatrix matrix;
    matrix.format_ = MatrixFormat::kColwise;
    matrix.num_col_ = numEquations;
    // The extra row holds the right-hand sides. x + y = 2 and 2x + 2y = 4 become (1, 1, 2) and (2,
    // 2, 4), which are dependent. 2x + 2y = 5 becomes (2, 2, 5), which is not, so a contradictory
    // equation is not mistaken for a redundant one.
    matrix.num_row_ = numCol + 1;
    matrix.start_.assign(1, 0);
    matrix.start_.reserve(static_cast<size_t>(numEquations) + 1);
    const size_t room = static_cast<size_t>(liveNonzeros()) + static_cast<size_t>(numEquations);
    matrix.index_.reserve(room);
    matrix.value_.reserve(room);
    // Maps a matrix column back to its row, since the factorisation reports positions and not row
    // numbers.
    HgIntVector<int> equationRow;
    equationRow.reserve(static_cast<size_t>(numEquations));
    for (const auto& entry : equationsBySize) {
        const int row = entry.second;
        for (const HgSliceEntry& nz : getRowVector(row)) {
            matrix.index_.push_back(nz.index());
            matrix.value_.push_back(nz.value());
        }
        // Both sides of an equation are equal, so the lower one serves as right-hand side; a zero
        // is left out of the sparse column.
        const double rhs = rowLower(row);
        if (rhs != 0.0) {
            matrix.index_.push_back(numCol);
            matrix.value_.push_back(rhs);
        }
        matrix.start_.push_back(static_cast<int>(matrix.index_.size()));
        equationRow.push_back(row);
    }
    std::vector<int> basicIndex(static_cast<size_t>(numEquations));
    // Every equation enters the basis in its own position, which lets a reported position index
    // equationRow directly.
    for (int k = 0; k < numEquations; ++k) basicIndex[static_cast<size_t>(k)] = k;

    const double timeLimit = dependentEquationsTimeLimit(options->time_limit);
    HgFactor factor;
    factor.setup(matrix, basicIndex, 0.1, 1e-10, 0, nullptr);
    factor.setTimeLimit(timeLimit);
    const bool silent = silentLog();
    if (!silent)
        hgLogUser(options->log_options, HgLogType::kInfo,
                  "Dependent equations search running on %d equations with time limit of %.2fs\n", numEquations,
                  timeLimit);
    // Start and end are read from the same clock, with or without a timer, so their difference is
    // meaningful.
    auto now = [&]() { return timer != nullptr ? timer->read(0) : HgTimer::getWallTime(); };
    const double start = now();
    const int deficiency = factor.build(nullptr);
    const double elapsed = now() - start;

    // A negative value means that the time limit cut the search short, so there is no list of
    // dependent columns to act on.
    if (deficiency < 0) {
        if (!silent)
            hgLogUser(options->log_options, HgLogType::kInfo,
                      "Dependent equations search terminated after %.3gs due to expected time exceeding limit\n",
                      elapsed);
    } else {
        // Distance from the limit in per cent: 35.7 s against 36 s gives about 0.83 and triggers
        // the warning, as a slightly slower repeat could time out and keep the rows.
        const double percent = std::fabs(elapsed - timeLimit) * 100.0 / timeLimit;
        if (!silent && percent < 1.0)
            hgLogUser(options->log_options, HgLogType::kWarning,
                      "Dependent equations search finished within %.2f%% of limit of %.2fs: risk of "
                      "non-deterministic behaviour if solve is repeated\n",
                      percent, timeLimit);
        int numRemovedRows = 0;
        int numRemovedNonzeros = 0;
        int numFictitious = 0;
        for (int k = 0; k < deficiency && k < static_cast<int>(factor.col_with_no_pivot.size()); ++k) {
            const int position = factor.col_with_no_pivot[static_cast<size_t>(k)];
            // Such a position names no equation, and using it would read outside equationRow.
            if (position < 0 || position >= numEquations) {
                ++numFictitious;
                continue;
            }
            const int row = equationRow[position];
            // Counted while the row still has its entries, hence before removeRow.
            numRemovedNonzeros += rowSize[row];
            ++numRemovedRows;
            postsolve.redundantRow(row);
            removeRow(row);
        }
        if (!silent)
            hgLogUser(options->log_options, HgLogType::kInfo,
                      "Dependent equations search removed %d rows and %d nonzeros in %.2fs (limit = %.2fs)\n",
                      numRemovedRows, numRemovedNonzeros, elapsed, timeLimit);
        if (numFictitious != 0)
            hgLogDev(options->log_options, HgLogType::kInfo, ", avoiding %d fictitious rows", numFictitious);
    }
    analysis.loggingOn = logging;
    if (logging) analysis.stopPresolveRuleLog(kPresolveRuleDependentEquations);
    return Result::kOk;
}

HgPresolve::Result HgPresolve::removeSlacks(HgPostsolveStack& postsolve) {
    for (int col = 0; col < model->num_col_; ++col) {
        // An integer slack also restricts the values the rest of the row may take, which a plain
        // range cannot express.
        if (colDeleted[col] || colSize[col] != 1 || integrality(col) == HgVarType::kInteger) continue;
        const int pos = colHead[col];
        const int row = nzRow[pos];
        // This also turns away a second slack of the same row once the first has widened it into a
        // range.
        if (rowLower(row) != rowUpper(row)) continue;
        // The undo takes the row's dual unchanged: exact for a slack of zero
        // cost, whereas a cost moved onto the row's columns would shift that
        // dual. Such slacks stay in the model rather than come back dual
        // infeasible.
        if (colCost(col) != 0.0) continue;
        const double cost = colCost(col);
        const double lb = colLower(col);
        const double ub = colUpper(col);
        const double a = nzValue[pos];
        // Kept in a local because both row sides are overwritten below, while the postsolve record
        // still needs the old value.
        const double rhs = rowLower(row);
        // The row stops being an equation: it leaves the equation set.
        if (equationIter[row] != equationsBySize.end()) {
            // Erasing invalidates the iterator, so it is set to end() at once;
            // removeDoubletonEquations reads that value as a row outside the set.
            equationsBySize.erase(equationIter[row]);
            equationIter[row] = equationsBySize.end();
        }
        // The row without the slack equals rhs - a * slack, so the sign of a decides which bound
        // limits which side. With rhs 10 and slack bounds 0 and 3, a = 2 gives the range 4 to 10,
        // and a = -2 gives 10 to 16.
        const double boundForLower = a > 0 ? ub : lb;
        const double boundForUpper = a > 0 ? lb : ub;
        rowLower(row) = std::isinf(boundForLower) ? -kHgInf : rhs - boundForLower * a;
        rowUpper(row) = std::isinf(boundForUpper) ? kHgInf : rhs - boundForUpper * a;
        if (cost != 0.0) {
            const double multiplier = -cost / a;
            for (const HgSliceEntry& nz : getRowVector(row)) colCost(nz.index()) += nz.value() * multiplier;
            model->offset_ += (cost / a) * rhs;
        }
        // Recorded before unlink, so the row vector passed on still includes the slack's own
        // entry.
        postsolve.slackColSubstitution(row, col, rhs, getRowVector(row));
        markColDeleted(col);
        unlink(pos);
    }
    return Result::kOk;
}

}  // namespace linh::presolve
