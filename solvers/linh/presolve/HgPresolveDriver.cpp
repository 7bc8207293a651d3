// The presolve driver: the main loop over the techniques, the limit checks
// and the classification of the outcome.
#include <algorithm>
#include <climits>
#include <cmath>

#include "core/base/time.h"
#include "core/events/dispatcher.h"
#include "core/services/global_root.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

#define HG_PRESOLVE_RETURN_IF_NOT_OK(call)          \
    do {                                            \
        const Result result_ = (call);              \
        if (result_ != Result::kOk) return result_; \
    } while (0)

namespace {

// Shares of the problem removed that steer the loop, in per cent.
constexpr double kFastLoopGain = 0.01;
constexpr double kNextPassGain = 0.05;
// Probing stays pending while a pass removes more than this share.
constexpr double kProbingPendingGain = 1.0;
constexpr int kMaxParallelDetections = 5;
// The clock and the caller's stop signal are read every this many reductions,
// and every this many steps of a walk over rows or columns (a walk that
// reduces nothing reads them too).
constexpr std::size_t kLimitCheckInterval = 1024;
constexpr std::size_t kWalkCheckInterval = 256;

}  // namespace

HgModelStatus HgPresolve::run(HgPostsolveStack& postsolveStack) {
    presolveStatus = HgPresolveStatus::kNotSet;
    compactionEnabled = true;
    findGlobalTimer();

    const Result result = presolve(postsolveStack);
    if (result == Result::kPrimalInfeasible || result == Result::kDualInfeasible) {
        logReductionCount(postsolveStack);
        if (result == Result::kPrimalInfeasible) {
            presolveStatus = HgPresolveStatus::kInfeasible;
            return HgModelStatus::kInfeasible;
        }
        presolveStatus = HgPresolveStatus::kUnboundedOrInfeasible;
        return HgModelStatus::kUnboundedOrInfeasible;
    }

    logReductionCount(postsolveStack);
    shrinkProblem(postsolveStack);
    // The MIP takes back its pools and the cut rows a restart appended.
    if (mipRules != nullptr) mipRules->finishRun(*this, postsolveStack);
    // A caller that drops an unreduced model needs no matrix written back.
    const bool unreduced = model->num_col_ > 0 && postsolveStack.numReductions() == 0;
    if (exportUnreduced || !unreduced) {
        HgSparseMatrix& matrix = model->a_matrix_;
        toCSC(matrix.value_, matrix.index_, matrix.start_);
        matrix.format_ = MatrixFormat::kColwise;
    }

    if (model->num_col_ > 0) {
        presolveStatus =
            postsolveStack.numReductions() > 0 ? HgPresolveStatus::kReduced : HgPresolveStatus::kNotReduced;
        if (mipsolver == nullptr && options->use_implied_bounds_from_presolve) setRelaxedImpliedBounds();
        return HgModelStatus::kNotset;
    }
    if (mipsolver != nullptr) {
        // Every column is fixed: the offset alone is the objective.
        if (mipRules != nullptr && mipRules->emptyModelInfeasible(*this)) {
            presolveStatus = HgPresolveStatus::kInfeasible;
            return HgModelStatus::kInfeasible;
        }
        presolveStatus = HgPresolveStatus::kReducedToEmpty;
        return zeroRowActivityFeasible() ? HgModelStatus::kOptimal : HgModelStatus::kInfeasible;
    }
    if (model->num_row_ == 0) {
        presolveStatus = HgPresolveStatus::kReducedToEmpty;
        return HgModelStatus::kOptimal;
    }
    if (postsolveStack.numReductions() < reductionLimit) {
        presolveStatus = HgPresolveStatus::kNotPresolved;
        return HgModelStatus::kNotset;
    }
    presolveStatus = HgPresolveStatus::kReducedToEmpty;
    return zeroRowActivityFeasible() ? HgModelStatus::kOptimal : HgModelStatus::kInfeasible;
}

void HgPresolve::logReductionCount(const HgPostsolveStack& postsolveStack) const {
    if (options->presolve == "false" || reductionLimit == std::numeric_limits<std::size_t>::max()) return;
    hgLogUser(options->log_options, HgLogType::kInfo, "Presolve performed %lld of %lld permitted reductions\n",
              static_cast<long long>(postsolveStack.numReductions()), static_cast<long long>(reductionLimit));
}

void HgPresolve::logProblemSize() const {
    hgLogUser(options->log_options, HgLogType::kInfo, "     Presolving : %d rows, %d cols, %d nonzeros",
              model->num_row_ - deletedRowCount, model->num_col_ - deletedColCount, liveNonzeros());
}

HgPresolve::Result HgPresolve::presolve(HgPostsolveStack& postsolveStack) {
    if (model->sense_ == ObjSense::kMaximize) {
        for (double& cost : model->col_cost_) cost = -cost;
        model->offset_ = -model->offset_;
        model->sense_ = ObjSense::kMinimize;
    }
    const bool silent = silentLog();
    analysis.setup(model, options, deletedRowCount, deletedColCount, silent);

    if (options->presolve == "false") {
        hgLogUser(options->log_options, HgLogType::kInfo, "Presolve is switched off");
    } else {
        if (mipRules != nullptr) mipRules->beginPresolve(*this);
        if (!silent)
            hgLogUser(options->log_options, HgLogType::kInfo, "Presolvng model : started. Solver <%s>",
                      solverName.c_str());
        if (options->presolve_rule_test != 0) {
            HG_PRESOLVE_RETURN_IF_NOT_OK(presolveRuleTest(postsolveStack));
        } else {
            HG_PRESOLVE_RETURN_IF_NOT_OK(initialRowAndColPresolve(postsolveStack));
            HG_PRESOLVE_RETURN_IF_NOT_OK(presolveLoop(postsolveStack));
            if (options->presolve_remove_slacks) removeSlacks(postsolveStack);
            if (!silent) logProblemSize();
        }
    }
    if (mipsolver != nullptr) HG_PRESOLVE_RETURN_IF_NOT_OK(scaleMIP(postsolveStack));
    analysis.analysePresolveRuleLog(true);
    return Result::kOk;
}

// The passes of presolve: cheap queue-driven passes until they stall, then
// the global techniques, each at most as often as its budget allows. A MIP
// adds its own steps (conflict-graph substitution, coefficient
// strengthening, dominated columns, enumeration, probing); those that work
// on the MIP solver's data are reached through mipRules.
HgPresolve::Result HgPresolve::presolveLoop(HgPostsolveStack& postsolveStack) {
    const bool mip = mipsolver != nullptr;
    bool sparsifyPending = mip || !options->lp_presolve_requires_basis_postsolve;
    bool probingPending = mip;
    bool dependentEquationsDone = mip;
    int cliqueCountBeforeProbing = -1;
    bool secondDominatedColumnsDone = false;
    int lastReportedSize = INT_MAX;
    int parallelDetections = 0;
    const auto& allow = analysis.allow;
    while (true) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(checkTimeLimit());
        const int size = model->num_col_ - deletedColCount + model->num_row_ - deletedRowCount;
        if (size < 0.85 * lastReportedSize) {
            lastReportedSize = size;
            if (!silentLog()) logProblemSize();
        }
        HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
        storeCurrentProblemSize();
        if (mip && mipRules != nullptr) {
            int numSubstituted = 0;
            HG_PRESOLVE_RETURN_IF_NOT_OK(
                mipRules->applyConflictGraphSubstitutions(*this, postsolveStack, numSubstituted));
        }
        if (allow[kPresolveRuleAggregator]) HG_PRESOLVE_RETURN_IF_NOT_OK(aggregator(postsolveStack));
        if (problemSizeReduction() > kNextPassGain) continue;

        if (sparsifyPending && allow[kPresolveRuleSparsify]) {
            const int before = liveNonzeros();
            HG_PRESOLVE_RETURN_IF_NOT_OK(sparsify(postsolveStack));
            const double removed = before > 0 ? 100.0 * (1.0 - double(liveNonzeros()) / before) : 0.0;
            if (removed > 0) {
                hgLogDev(options->log_options, HgLogType::kInfo, "Sparsify removed %.1f%% of nonzeros", removed);
                HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
            }
            sparsifyPending = false;
        }

        if (parallelDetections < kMaxParallelDetections && allow[kPresolveRuleParallelRowsAndCols]) {
            compactIfHalfDeleted(postsolveStack);
            storeCurrentProblemSize();
            HG_PRESOLVE_RETURN_IF_NOT_OK(detectParallelRowsAndCols(postsolveStack));
            ++parallelDetections;
            if (problemSizeReduction() > kNextPassGain) continue;
        }

        HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
        if (mip) {
            int numStrengthened = -1;
            HG_PRESOLVE_RETURN_IF_NOT_OK(strengthenInequalities(postsolveStack, numStrengthened));
            if (numStrengthened > 0)
                hgLogDev(options->log_options, HgLogType::kInfo, "Strengthened %d coefficients", numStrengthened);
        }
        HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));

        if (mip && cliqueCountBeforeProbing == -1) {
            const int cliqueCount = mipRules != nullptr ? mipRules->cliqueCount(*this) : 0;
            storeCurrentProblemSize();
            if (mipRules != nullptr) {
                HG_PRESOLVE_RETURN_IF_NOT_OK(mipRules->dominatedColumns(*this, postsolveStack));
                if (problemSizeReduction() > 0.0) HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
            }
            cliqueCountBeforeProbing = cliqueCount;
            if (problemSizeReduction() > kNextPassGain) continue;
        }

        if (mip && allow[kPresolveRuleEnumeration] && mipRules != nullptr) {
            storeCurrentProblemSize();
            HG_PRESOLVE_RETURN_IF_NOT_OK(mipRules->enumerateSolutions(*this, postsolveStack));
            if (problemSizeReduction() > kNextPassGain) continue;
        }

        // With probing forbidden it stays pending and has no effect.
        if (probingPending && allow[kPresolveRuleProbing] && mipRules != nullptr) {
            HG_PRESOLVE_RETURN_IF_NOT_OK(detectImpliedIntegers());
            storeCurrentProblemSize();
            HG_PRESOLVE_RETURN_IF_NOT_OK(mipRules->runProbing(*this, postsolveStack));
            probingPending =
                probingBudget > probedCount && (problemSizeReduction() > kProbingPendingGain || probingAborted);
            sparsifyPending = true;
            if (problemSizeReduction() > kNextPassGain || probingPending) continue;
            HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
            probingPending = false;
        }

        if (!dependentEquationsDone) {
            compactIfHalfDeleted(postsolveStack);
            storeCurrentProblemSize();
            if (allow[kPresolveRuleDependentEquations]) {
                removeDependentEquations(postsolveStack);
                dependentEquationsDone = true;
            }
            if (problemSizeReduction() > kNextPassGain) continue;
        }

        if (mip && !secondDominatedColumnsDone && mipRules != nullptr &&
            mipRules->cliqueCount(*this) > cliqueCountBeforeProbing) {
            storeCurrentProblemSize();
            HG_PRESOLVE_RETURN_IF_NOT_OK(mipRules->dominatedColumns(*this, postsolveStack));
            if (problemSizeReduction() > 0.0) HG_PRESOLVE_RETURN_IF_NOT_OK(fastPresolveLoop(postsolveStack));
            secondDominatedColumnsDone = true;
            if (problemSizeReduction() > kNextPassGain) continue;
        }
        return Result::kOk;
    }
}

void HgPresolve::compactIfHalfDeleted(HgPostsolveStack& postsolveStack) {
    if (!compactionEnabled) return;
    if (deletedColCount < model->num_col_ / 2 && deletedRowCount < model->num_row_ / 2) return;
    shrinkProblem(postsolveStack);
    HgSparseMatrix& matrix = model->a_matrix_;
    toCSC(matrix.value_, matrix.index_, matrix.start_);
    matrix.format_ = MatrixFormat::kColwise;
    if (!okFromCSC(matrix.value_, matrix.index_, matrix.start_)) {
        // Without memory for the rebuilt storage the problem cannot be
        // reduced further: leave it as the compaction wrote it.
        compactionEnabled = false;
    }
}

HgPresolve::Result HgPresolve::fastPresolveLoop(HgPostsolveStack& postsolveStack) {
    do {
        HG_PRESOLVE_RETURN_IF_NOT_OK(checkTimeLimit());
        storeCurrentProblemSize();
        HG_PRESOLVE_RETURN_IF_NOT_OK(removeRowSingletons(postsolveStack));
        HG_PRESOLVE_RETURN_IF_NOT_OK(presolveChangedRows(postsolveStack));
        HG_PRESOLVE_RETURN_IF_NOT_OK(removeDoubletonEquations(postsolveStack));
        HG_PRESOLVE_RETURN_IF_NOT_OK(presolveColSingletons(postsolveStack));
        HG_PRESOLVE_RETURN_IF_NOT_OK(presolveChangedCols(postsolveStack));
    } while (problemSizeReduction() > kFastLoopGain);
    return Result::kOk;
}

HgPresolve::Result HgPresolve::removeRowSingletons(HgPostsolveStack& postsolveStack) {
    // The list grows while it is walked; its length is read at every step.
    for (std::size_t i = 0; i < singletonRows.size(); ++i) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        const int row = singletonRows[i];
        if (rowDeleted[row] || rowSize[row] > 1) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(rowPresolve(postsolveStack, row));
    }
    singletonRows.clear();
    return Result::kOk;
}

HgPresolve::Result HgPresolve::presolveChangedRows(HgPostsolveStack& postsolveStack) {
    // Rows queued during the walk go to the next pass.
    changedRowsWalk.clear();
    changedRowsWalk.swap(changedRows);
    for (const int row : changedRowsWalk) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        if (rowDeleted[row]) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(rowPresolve(postsolveStack, row));
        changedRowFlag[row] = rowDeleted[row];
    }
    changedRowsWalk.clear();
    return Result::kOk;
}

// The walk goes back to the front only after an entry left the set (its row
// deleted, or taken out as no longer an equation) and no step here adds one:
// the set's size falls at each restart, so the walk ends.
HgPresolve::Result HgPresolve::removeDoubletonEquations(HgPostsolveStack& postsolveStack) {
    auto eq = equationsBySize.begin();
    while (eq != equationsBySize.end()) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        const int row = eq->second;
        if (rowDeleted[row]) {
            // A deleted row has no place in the set: drop its entry.
            equationIter[row] = equationsBySize.end();
            eq = equationsBySize.erase(eq);
            continue;
        }
        if (rowSize[row] > 2) break;
        HG_PRESOLVE_RETURN_IF_NOT_OK(rowPresolve(postsolveStack, row));
        // The row's entry may have moved: continue behind its current one.
        if (rowDeleted[row] || equationIter[row] == equationsBySize.end())
            eq = equationsBySize.begin();
        else
            eq = std::next(equationIter[row]);
    }
    return Result::kOk;
}

HgPresolve::Result HgPresolve::presolveColSingletons(HgPostsolveStack& postsolveStack) {
    for (std::size_t i = 0; i < singletonColumns.size(); ++i) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        const int col = singletonColumns[i];
        if (colDeleted[col]) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(colPresolve(postsolveStack, col));
    }
    singletonColumns.erase(std::remove_if(singletonColumns.begin(), singletonColumns.end(),
                                          [&](int col) { return colDeleted[col] || colSize[col] > 1; }),
                           singletonColumns.end());
    return Result::kOk;
}

HgPresolve::Result HgPresolve::presolveChangedCols(HgPostsolveStack& postsolveStack) {
    changedColsWalk.clear();
    changedColsWalk.swap(changedCols);
    for (const int col : changedColsWalk) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        if (colDeleted[col]) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(colPresolve(postsolveStack, col));
        changedColFlag[col] = colDeleted[col];
    }
    changedColsWalk.clear();
    return Result::kOk;
}

HgPresolve::Result HgPresolve::initialRowAndColPresolve(HgPostsolveStack& postsolveStack) {
    for (int row = 0; row < model->num_row_; ++row) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        if (rowDeleted[row]) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(rowPresolve(postsolveStack, row));
        changedRowFlag[row] = 0;
    }
    for (int col = 0; col < model->num_col_; ++col) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        if (colDeleted[col]) continue;
        if (integrality(col) != HgVarType::kContinuous) {
            // Re-applying the bounds rounds them to integers.
            HG_PRESOLVE_RETURN_IF_NOT_OK(changeColBounds(col, colLower(col), colUpper(col)));
        }
        HG_PRESOLVE_RETURN_IF_NOT_OK(colPresolve(postsolveStack, col));
        changedColFlag[col] = 0;
    }
    return checkLimits(postsolveStack);
}

void HgPresolve::storeCurrentProblemSize() {
    prevNumCol = model->num_col_ - deletedColCount;
    prevNumRow = model->num_row_ - deletedRowCount;
}

double HgPresolve::problemSizeReduction() const {
    // A dimension whose snapshot is empty cannot shrink and contributes
    // nothing (rather than a quotient 0/0 that hides the other dimension).
    const int numCol = model->num_col_ - deletedColCount;
    const int numRow = model->num_row_ - deletedRowCount;
    const double colReduction = prevNumCol > 0 ? 100.0 * double(prevNumCol - numCol) / prevNumCol : 0.0;
    const double rowReduction = prevNumRow > 0 ? 100.0 * double(prevNumRow - numRow) / prevNumRow : 0.0;
    return std::max(colReduction, rowReduction);
}

HgPresolve::Result HgPresolve::checkLimits(HgPostsolveStack& postsolveStack) {
    if (mipRules != nullptr) mipRules->checkKnownPoint(*this, postsolveStack);
    const std::size_t numReductions = postsolveStack.numReductions();
    // A step may push several reductions at once: the clock is read once the
    // count has grown by the interval, not only at its exact multiples.
    if (numReductions % kLimitCheckInterval == 0 || numReductions >= reductionsAtLimitCheck + kLimitCheckInterval ||
        numReductions < reductionsAtLimitCheck) {
        reductionsAtLimitCheck = numReductions;
        HG_PRESOLVE_RETURN_IF_NOT_OK(checkTimeLimit());
    }
    return numReductions >= reductionLimit ? Result::kStopped : Result::kOk;
}

HgPresolve::Result HgPresolve::pollLimits() {
    if (++walkSteps % kWalkCheckInterval != 0) return Result::kOk;
    return checkTimeLimit();
}

void HgPresolve::findGlobalTimer() {
    globalTimer.reset();
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        globalTimer = root->dispatcher()->find_timer("global_timer");
}

HgPresolve::Result HgPresolve::checkTimeLimit() {
    const double timeLimit = options->time_limit;
    if (timer != nullptr && timeLimit < kHgInf && timer->read(HgTimer::kRunClock) >= timeLimit) return Result::kStopped;
    // The process's stop signal (Ctrl-C, the command's own limit) stops
    // presolve as its time limit does.
    if (const zb::events::timer* g = globalTimer.get(); g != nullptr && g->limit_us != 0 && g->running) {
        if (zb::get_system_time() + g->total_us >= g->start_us + g->limit_us) return Result::kStopped;
    }
    // The MIP caller's interrupt.
    if (mipRules != nullptr && mipRules->interruptRequested(*this)) return Result::kStopped;
    return Result::kOk;
}

bool HgPresolve::silentLog() const { return mipsolver != nullptr && mipRestart; }

bool HgPresolve::zeroRowActivityFeasible() const {
    for (int row = 0; row < model->num_row_; ++row)
        if (rowLower(row) > primalFeasTol || rowUpper(row) < -primalFeasTol) return false;
    return true;
}

void HgPresolve::setRelaxedImpliedBounds() {
    const double hugeBound = primalFeasTol / 1e-14;
    auto margin = [&](double bound, double coef) {
        return std::max(std::fabs(bound), 1000.0) * primalFeasTol / std::min(std::fabs(coef), 1.0);
    };
    for (int col = 0; col < model->num_col_; ++col) {
        if (colLower(col) >= implColLower[col] && colUpper(col) <= implColUpper[col]) continue;
        if (std::fabs(implColLower[col]) <= hugeBound && implColLowerRow[col] != -1) {
            const int pos = findNonzero(implColLowerRow[col], col);
            if (pos != -1) {
                const double m = margin(implColLower[col], nzValue[pos]);
                if (implColLower[col] - m > colLower(col) + m) colLower(col) = implColLower[col] - m;
            }
        }
        if (std::fabs(implColUpper[col]) <= hugeBound && implColUpperRow[col] != -1) {
            const int pos = findNonzero(implColUpperRow[col], col);
            if (pos != -1) {
                const double m = margin(implColUpper[col], nzValue[pos]);
                if (colUpper(col) - m > implColUpper[col] + m) colUpper(col) = implColUpper[col] + m;
            }
        }
    }
}

HgPresolve::Result HgPresolve::detectImpliedIntegers() {
    for (int col = 0; col < model->num_col_; ++col) {
        HG_PRESOLVE_RETURN_IF_NOT_OK(pollLimits());
        const Result result = convertImpliedInteger(col).second;
        if (result != Result::kOk) return result;
    }
    return Result::kOk;
}

void HgPresolve::scaleStoredRow(int row, double scale, bool integral) {
    rowLower(row) *= scale;
    rowUpper(row) *= scale;
    implRowDualLower[row] /= scale;
    implRowDualUpper[row] /= scale;
    if (integral) {
        if (std::isfinite(rowLower(row))) rowLower(row) = std::round(rowLower(row));
        if (std::isfinite(rowUpper(row))) rowUpper(row) = std::round(rowUpper(row));
    }
    // The row's sums and dual bounds take their scaled form before any
    // coefficient is dropped, so that the drop takes out exactly the
    // contribution the scaled sums hold (a negative scale moves infinite
    // contributions between the lower and the upper sum).
    if (scale < 0) {
        std::swap(rowDualLower[row], rowDualUpper[row]);
        std::swap(implRowDualLower[row], implRowDualUpper[row]);
        std::swap(implRowDualLowerCol[row], implRowDualUpperCol[row]);
        std::swap(rowLower(row), rowUpper(row));
    }
    rowActivityBounds.sumScaled(row, scale);
    for (const int pos : rowPositions) {
        nzValue[pos] *= scale;
        if (std::fabs(nzValue[pos]) <= options->small_matrix_value) unlink(pos);
    }
}

HgPresolve::Result HgPresolve::scaleMIP(HgPostsolveStack& postsolveStack) {
    // Powers of two keep every scaled value exact.
    auto powerOfTwoScale = [](double maxAbs) { return std::exp2(std::round(-std::log2(maxAbs))); };
    for (int row = 0; row < model->num_row_; ++row) {
        if (rowDeleted[row] || rowSize[row] == 0 || rowSizeInteger[row] + rowSizeImplInt[row] == rowSize[row]) continue;
        getRowPositions(row, rowPositions);
        double maxAbs = 0.0;
        for (const int pos : rowPositions)
            if (integrality(nzCol[pos]) == HgVarType::kContinuous) maxAbs = std::max(maxAbs, std::fabs(nzValue[pos]));
        if (maxAbs == 0.0) continue;
        double scale = powerOfTwoScale(maxAbs);
        if (scale == 1.0) continue;
        // A row with a lower side only becomes a row with an upper side only.
        if (rowUpper(row) == kHgInf) scale = -scale;
        scaleStoredRow(row, scale, false);
    }
    for (int col = 0; col < model->num_col_; ++col) {
        if (colDeleted[col] || colSize[col] == 0 || integrality(col) != HgVarType::kContinuous) continue;
        const double maxAbs = getMaxAbsColVal(col);
        if (maxAbs == 0.0) continue;
        const double scale = powerOfTwoScale(maxAbs);
        if (scale == 1.0) continue;
        HG_PRESOLVE_RETURN_IF_NOT_OK(transformColumn(postsolveStack, col, scale, 0.0));
    }
    return Result::kOk;
}

#undef HG_PRESOLVE_RETURN_IF_NOT_OK

}  // namespace linh::presolve
