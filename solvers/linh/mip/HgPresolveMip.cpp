// The presolve members that reach into the MIP solver: loading a MIP into
// the presolve store, the MIP steps of the driver (clique table flag, pools,
// cut rows of a restart, the interrupt, compaction of the MIP's structures)
// and the table that makes them reachable from presolve.
#include "solvers/linh/mip/HgPresolveMip.h"

#include <cmath>

#include "solvers/linh/mip/HgImplications.h"
#include "solvers/linh/mip/HgIntegers.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"

namespace linh {

const presolve::HgPresolveMipRules& mipPresolveRules() {
    using presolve::HgPresolve;
    static const presolve::HgPresolveMipRules rules = [] {
        presolve::HgPresolveMipRules r;
        r.beginPresolve = &HgPresolve::mipBeginPresolve;
        r.finishRun = &HgPresolve::mipFinishRun;
        r.emptyModelInfeasible = &HgPresolve::mipEmptyModelInfeasible;
        r.interruptRequested = &HgPresolve::mipInterruptRequested;
        r.cliqueCount = &HgPresolve::mipCliqueCount;
        r.rebuildAfterShrink = &HgPresolve::mipRebuildAfterShrink;
        r.columnTransformed = &HgPresolve::mipColumnTransformed;
        r.integralScale = [](const double* values, int numValues, double deltaDown, double deltaUp) {
            return HgIntegers::integralScale(values, numValues, deltaDown, deltaUp);
        };
        r.extractVarBounds = &HgPresolve::extractVarBounds;
        r.runProbing = &HgPresolve::runProbing;
        r.applyConflictGraphSubstitutions = &HgPresolve::applyConflictGraphSubstitutions;
        r.dominatedColumns = &HgPresolve::dominatedColumns;
        r.enumerateSolutions = &HgPresolve::enumerateSolutions;
        return r;
    }();
    return rules;
}

}  // namespace linh

namespace linh::presolve {

bool HgPresolve::okSetInput(HgMipSolver& mipSolver, int presolveReductionLimit) {
    mipsolver = &mipSolver;
    mipRules = &mipPresolveRules();
    HgMipSolverData& data = *mipSolver.mipData;
    mipRestart = data.numRestarts > 0;
    mipPostsolveStack = &data.postsolveStack;
    mipOrigNumRow = mipSolver.origModel->num_row_;
    solverName = mipSolver.solverName;
    probingBudget = 1000;
    probingDeletedCols = 0;
    probedCount = 0;
    if (!okAssign(probeCount, static_cast<std::size_t>(mipSolver.model->num_col_), uint16_t{0})) return false;
    if (mipSolver.model == &data.presolvedModel) {
        // A restart presolves the model in place with the bounds the search
        // proved globally.
        data.presolvedModel.col_lower_.assign(data.domain.colLower.begin(), data.domain.colLower.end());
        data.presolvedModel.col_upper_.assign(data.domain.colUpper.begin(), data.domain.colUpper.end());
    } else {
        data.presolvedModel = *mipSolver.model;
        mipSolver.model = &data.presolvedModel;
    }
    return okSetInput(data.presolvedModel, *mipSolver.options, presolveReductionLimit, &mipSolver.timer);
}

void HgPresolve::mipBeginPresolve() { mipsolver->mipData->cliqueTable.setPresolveFlag(true); }

void HgPresolve::mipFinishRun(HgPostsolveStack& postsolveStack) {
    HgMipSolverData& data = *mipsolver->mipData;
    data.cliqueTable.setPresolveFlag(false);
    data.cliqueTable.setMaxEntries(2000000 + 10 * liveNonzeros());
    data.domain.addCutpool(data.cutPool);
    data.domain.addConflictPool(data.conflictPool);
    if (data.numRestarts == 0) return;

    // The cut rows a restart appended sit at the end of the model: they go
    // back to the cut pool.
    const int origNumRow = mipsolver->origModel->num_row_;
    int numCutRows = 0;
    std::vector<int> index;
    std::vector<double> value;
    for (int row = model->num_row_ - 1; row >= 0; --row) {
        if (postsolveStack.originalRow(row) < origNumRow) break;
        ++numCutRows;
        getRowPositions(row, rowPositions);
        index.clear();
        value.clear();
        for (const int pos : rowPositions) {
            index.push_back(nzCol[pos]);
            value.push_back(nzValue[pos]);
        }
        const bool integral =
            rowSizeInteger[row] + rowSizeImplInt[row] == rowSize[row] && rowCoefficientsIntegral(row, 1.0);
        data.cutPool.addCut(*mipsolver, index.data(), value.data(), static_cast<int>(index.size()), rowUpper(row),
                            integral, true, false, false);
        if (rowLower(row) == rowUpper(row) && equationIter[row] != equationsBySize.end()) {
            equationsBySize.erase(equationIter[row]);
            equationIter[row] = equationsBySize.end();
        }
        changedRowFlag[row] = 1;
        rowDeleted[row] = 1;
        ++deletedRowCount;
        for (const int pos : rowPositions) unlink(pos);
    }
    if (numCutRows == 0) return;
    model->num_row_ -= numCutRows;
    model->row_lower_.resize(static_cast<std::size_t>(model->num_row_));
    model->row_upper_.resize(static_cast<std::size_t>(model->num_row_));
    if (!model->row_names_.empty()) model->row_names_.resize(static_cast<std::size_t>(model->num_row_));
}

bool HgPresolve::mipEmptyModelInfeasible() {
    HgMipSolverData& data = *mipsolver->mipData;
    if (model->offset_ > data.cutoffBound) return true;
    data.lowerBound = 0.0;
    return false;
}

bool HgPresolve::mipInterruptRequested() {
    HgCallback* callback = mipsolver->callback;
    if (callback == nullptr || !callback->user_callback || !callback->callbackActive(kCallbackPresolveInterrupt))
        return false;
    return callback->callbackAction(kCallbackPresolveInterrupt, "HgPresolve interrupt check");
}

int HgPresolve::mipCliqueCount() const { return mipsolver->mipData->cliqueTable.numCliques(); }

void HgPresolve::mipRebuildAfterShrink(HgPostsolveStack& postsolveStack, const std::vector<int>& newColIndex,
                                       const std::vector<int>& newRowIndex) {
    HgMipSolverData& data = *mipsolver->mipData;
    const HgOptions& mipOptions = *mipsolver->options;
    data.rowMatrixBuilt = false;
    data.objectiveFunction = HgObjectiveFunction(*mipsolver);
    data.domain = HgDomain(*mipsolver);
    data.cliqueTable.rebuild(model->num_col_, postsolveStack, data.domain, newColIndex, newRowIndex);
    data.implications.rebuild(model->num_col_, newColIndex, newRowIndex);
    data.cutPool = HgCutPool(model->num_col_, mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    data.conflictPool = HgConflictPool(5 * mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    std::size_t kept = 0;
    for (std::size_t j = 0; j < newColIndex.size() && j < probeCount.size(); ++j) {
        if (newColIndex[j] == -1) continue;
        probeCount[static_cast<std::size_t>(newColIndex[j])] = probeCount[j];
        ++kept;
    }
    probeCount.resize(kept);
}

void HgPresolve::mipColumnTransformed(int col, double scale, double constant) {
    mipsolver->mipData->implications.columnTransformed(col, scale, constant);
}

void HgPresolve::extractVarBounds(int row) {
    if (mipsolver == nullptr || rowSize[row] <= 1 || rowSizeInteger[row] == 0) return;
    const int numInfLower = rowActivityBounds.getNumInfSumLower(row);
    const int numInfUpper = rowActivityBounds.getNumInfSumUpper(row);
    const double lower = rowLower(row);
    const double upper = rowUpper(row);
    bool useUpper = numInfLower < 2 && upper != kHgInf;
    bool useLower = numInfUpper < 2 && lower != -kHgInf;
    if (!useUpper && !useLower) return;

    // The row's only binary column that is not fixed.
    int binCol = -1;
    double binCoef = 0.0;
    for (const HgSliceEntry& nz : getRowVector(row)) {
        const int col = nz.index();
        if (integrality(col) != HgVarType::kInteger || colLower(col) != 0.0 || colUpper(col) != 1.0) continue;
        if (binCol != -1) return;
        binCol = col;
        binCoef = nz.value();
    }
    if (binCol == -1) return;

    // L <= a_z z + a x + rest <= U bounds x by a line in z.
    HgImplications& implications = mipsolver->mipData->implications;
    for (const HgSliceEntry& nz : getRowVector(row)) {
        const int col = nz.index();
        if (col == binCol || colLower(col) == colUpper(col)) continue;
        const double a = nz.value();
        double v = -kHgInf;
        double w = kHgInf;
        if (useLower) {
            const double maxRest = rowActivityBounds.getResidualSumUpper(row, col, a, binCol, binCoef, 0.0);
            if (maxRest != kHgInf) {
                v = double((HgCDouble(lower) - maxRest) / std::fabs(a));
                useLower = numInfUpper == 0;
            }
        }
        if (useUpper) {
            const double minRest = rowActivityBounds.getResidualSumLower(row, col, a, binCol, binCoef, 0.0);
            if (minRest != -kHgInf) {
                w = double((HgCDouble(upper) - minRest) / std::fabs(a));
                useUpper = numInfLower == 0;
            }
        }
        const double coef = -binCoef / a;
        const bool integral = integrality(col) != HgVarType::kContinuous;
        const double vlbConstant = a < 0 ? -w : v;
        if (vlbConstant > -kHgInf) implications.addVLB(col, binCol, coef, vlbConstant, colLower(col), integral);
        const double vubConstant = a < 0 ? -v : w;
        if (vubConstant < kHgInf) implications.addVUB(col, binCol, coef, vubConstant, colUpper(col), integral);
        if (!useLower && !useUpper) break;
    }
}

}  // namespace linh::presolve
