// The MIP solver's side of presolve: loading a MIP into the presolve store,
// the MIP steps of the driver (clique table flag, pools, cut rows of a
// restart, the interrupt, compaction of the MIP's structures) and the
// variable bounds a row gives.
#include "solvers/linh/mip/HgPresolveMip.h"

#include <cmath>

#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/cuts/HgIntegers.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/lp/HgLpUtils.h"

namespace linh::presolve {

namespace {

// Coefficients whose scaled value lies this close to an integer count as integral.
constexpr double kIntegralCoefficientDelta = 1e-9;

}  // namespace

int integerEquationWithoutPoint(const HgLp& model, double tolerance) {
    if (model.integrality_.empty() || model.num_row_ == 0) return -1;
    const auto numRow = static_cast<std::size_t>(model.num_row_);
    // Rows that qualify: equations with a finite side whose columns are
    // integer or fixed; a fixed column's term moves to the side.
    std::vector<char> candidate(numRow, 0);
    std::vector<double> side(numRow, 0.0);
    for (std::size_t i = 0; i < numRow; ++i) {
        candidate[i] = model.row_lower_[i] == model.row_upper_[i] && std::isfinite(model.row_lower_[i]);
        side[i] = model.row_lower_[i];
    }
    std::vector<std::vector<double>> coefficients(numRow);
    const HgSparseMatrix& matrix = model.a_matrix_;
    const bool colwise = matrix.isColwise();
    const int outer = colwise ? model.num_col_ : model.num_row_;
    for (int k = 0; k < outer; ++k) {
        for (int pos = matrix.start_[static_cast<std::size_t>(k)]; pos < matrix.start_[static_cast<std::size_t>(k) + 1];
             ++pos) {
            const int inner = matrix.index_[static_cast<std::size_t>(pos)];
            const auto i = static_cast<std::size_t>(colwise ? inner : k);
            const auto j = static_cast<std::size_t>(colwise ? k : inner);
            const double value = matrix.value_[static_cast<std::size_t>(pos)];
            if (!candidate[i] || value == 0) continue;
            if (model.col_lower_[j] == model.col_upper_[j]) {
                side[i] -= value * model.col_lower_[j];
            } else if (model.integrality_[j] == HgVarType::kInteger) {
                coefficients[i].push_back(value);
            } else {
                candidate[i] = 0;
            }
        }
    }
    for (std::size_t i = 0; i < numRow; ++i) {
        if (!candidate[i] || coefficients[i].empty()) continue;
        // Scaled to coprime integers, the row's activity is an integer at
        // every integer point: a side that is not one, beyond the row's
        // tolerance in that scale, is met by none.
        const double scale =
            HgIntegers::integralScale(coefficients[i], kIntegralCoefficientDelta, kIntegralCoefficientDelta);
        if (scale <= 0 || !std::isfinite(scale)) continue;
        const double scaledSide = scale * side[i];
        if (!std::isfinite(scaledSide) || std::fabs(scaledSide) > 1e15) continue;
        if (std::fabs(scaledSide - std::round(scaledSide)) > scale * tolerance) return static_cast<int>(i);
    }
    return -1;
}

const HgPresolveMip& HgPresolveMip::instance() {
    static const HgPresolveMip rules;
    return rules;
}

double HgPresolveMip::integralScale(const double* values, int numValues, double deltaDown, double deltaUp) const {
    return HgIntegers::integralScale(values, numValues, deltaDown, deltaUp);
}

bool HgPresolveMip::okSetInput(HgPresolve& presolve, HgMipSolver& mipSolver, int presolveReductionLimit) const {
    presolve.mipsolver = &mipSolver;
    presolve.mipRules = this;
    HgMipSolverData& data = *mipSolver.mipData;
    presolve.mipRestart = data.numRestarts > 0;
    presolve.mipPostsolveStack = &data.postsolveStack;
    presolve.mipOrigNumRow = mipSolver.origModel->num_row_;
    presolve.solverName = mipSolver.solverName;
    presolve.probingBudget = 1000;
    presolve.probingDeletedCols = 0;
    presolve.probedCount = 0;
    if (!presolve.okAssign(presolve.probeCount, static_cast<std::size_t>(mipSolver.model->num_col_), uint16_t{0}))
        return false;
    if (mipSolver.model == &data.presolvedModel) {
        // A restart presolves the model in place with the bounds the search
        // proved globally.
        data.presolvedModel.col_lower_.assign(data.domain.colLower.begin(), data.domain.colLower.end());
        data.presolvedModel.col_upper_.assign(data.domain.colUpper.begin(), data.domain.colUpper.end());
    } else {
        data.presolvedModel = *mipSolver.model;
        mipSolver.model = &data.presolvedModel;
        // The MIP works with integral bounds of its integer columns from the
        // start: every step that reads or tightens them (presolve, the
        // domain, propagation, cuts) may take them as integers.
        data.integerColumnWithoutValue = roundIntegerBoundsInward(data.presolvedModel, data.feasibilityTolerance);
        if (data.integerColumnWithoutValue < 0)
            data.integerEquationWithoutPoint =
                integerEquationWithoutPoint(data.presolvedModel, data.feasibilityTolerance);
    }
    return presolve.okSetInput(data.presolvedModel, *mipSolver.options, presolveReductionLimit, &mipSolver.timer);
}

void HgPresolveMip::checkKnownPoint(const HgPresolve& presolve, HgPostsolveStack& postsolveStack) const {
    HgKnownPoint* known = presolve.mipsolver->mipData->knownPoint.get();
    if (known != nullptr && known->checking()) known->checkPresolve(presolve, postsolveStack);
}

void HgPresolveMip::beginPresolve(HgPresolve& presolve) const {
    presolve.mipsolver->mipData->cliqueTable.setPresolveFlag(true);
    HgKnownPoint* known = presolve.mipsolver->mipData->knownPoint.get();
    if (known != nullptr) known->map(presolve.mipsolver->mipData->postsolveStack, *presolve.model);
}

void HgPresolveMip::finishRun(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    data.cliqueTable.setPresolveFlag(false);
    data.cliqueTable.setMaxEntries(2000000 + 10 * presolve.liveNonzeros());
    data.domain.addCutpool(data.cutPool);
    data.domain.addConflictPool(data.conflictPool);
    if (data.numRestarts == 0) return;

    // The cut rows a restart appended sit at the end of the model: they go
    // back to the cut pool.
    const int origNumRow = presolve.mipsolver->origModel->num_row_;
    int numCutRows = 0;
    std::vector<int> index;
    std::vector<double> value;
    for (int row = presolve.model->num_row_ - 1; row >= 0; --row) {
        if (postsolveStack.originalRow(row) < origNumRow) break;
        ++numCutRows;
        presolve.getRowPositions(row, presolve.rowPositions);
        index.clear();
        value.clear();
        for (const int pos : presolve.rowPositions) {
            index.push_back(presolve.nzCol[pos]);
            value.push_back(presolve.nzValue[pos]);
        }
        const bool integral = presolve.rowSizeInteger[row] + presolve.rowSizeImplInt[row] == presolve.rowSize[row] &&
                              presolve.rowCoefficientsIntegral(row, 1.0);
        data.cutPool.addCut(*presolve.mipsolver, index.data(), value.data(), static_cast<int>(index.size()),
                            presolve.rowUpper(row), integral, true, false, false);
        if (presolve.rowLower(row) == presolve.rowUpper(row) &&
            presolve.equationIter[row] != presolve.equationsBySize.end()) {
            presolve.equationsBySize.erase(presolve.equationIter[row]);
            presolve.equationIter[row] = presolve.equationsBySize.end();
        }
        presolve.changedRowFlag[row] = 1;
        presolve.rowDeleted[row] = 1;
        ++presolve.deletedRowCount;
        for (const int pos : presolve.rowPositions) presolve.unlink(pos);
    }
    if (numCutRows == 0) return;
    presolve.model->num_row_ -= numCutRows;
    presolve.model->row_lower_.resize(static_cast<std::size_t>(presolve.model->num_row_));
    presolve.model->row_upper_.resize(static_cast<std::size_t>(presolve.model->num_row_));
    if (!presolve.model->row_names_.empty())
        presolve.model->row_names_.resize(static_cast<std::size_t>(presolve.model->num_row_));
}

bool HgPresolveMip::emptyModelInfeasible(HgPresolve& presolve) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    if (presolve.model->offset_ > data.cutoffBound) return true;
    data.lowerBound = 0.0;
    return false;
}

bool HgPresolveMip::interruptRequested(HgPresolve& presolve) const {
    HgCallback* callback = presolve.mipsolver->callback;
    if (callback == nullptr || !callback->user_callback || !callback->callbackActive(kCallbackPresolveInterrupt))
        return false;
    return callback->callbackAction(kCallbackPresolveInterrupt, "HgPresolve interrupt check");
}

int HgPresolveMip::cliqueCount(const HgPresolve& presolve) const {
    return presolve.mipsolver->mipData->cliqueTable.numCliques();
}

void HgPresolveMip::rebuildAfterShrink(HgPresolve& presolve, HgPostsolveStack& postsolveStack,
                                       const std::vector<int>& newColIndex, const std::vector<int>& newRowIndex) const {
    HgMipSolverData& data = *presolve.mipsolver->mipData;
    const HgOptions& mipOptions = *presolve.mipsolver->options;
    data.rowMatrixBuilt = false;
    // The known point follows the columns to their new indices.
    if (data.knownPoint != nullptr) data.knownPoint->map(postsolveStack, *presolve.model);
    data.objectiveFunction = HgObjectiveFunction(*presolve.mipsolver);
    data.domain = HgDomain(*presolve.mipsolver);
    data.cliqueTable.rebuild(presolve.model->num_col_, postsolveStack, data.domain, newColIndex, newRowIndex);
    data.implications.rebuild(presolve.model->num_col_, newColIndex, newRowIndex);
    data.cutPool = HgCutPool(presolve.model->num_col_, mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    data.conflictPool = HgConflictPool(5 * mipOptions.mip_pool_age_limit, mipOptions.mip_pool_soft_limit);
    std::size_t kept = 0;
    for (std::size_t j = 0; j < newColIndex.size() && j < presolve.probeCount.size(); ++j) {
        if (newColIndex[j] == -1) continue;
        presolve.probeCount[static_cast<std::size_t>(newColIndex[j])] = presolve.probeCount[j];
        ++kept;
    }
    presolve.probeCount.resize(kept);
}

void HgPresolveMip::columnTransformed(HgPresolve& presolve, int col, double scale, double constant) const {
    presolve.mipsolver->mipData->implications.columnTransformed(col, scale, constant);
}

void HgPresolveMip::extractVarBounds(HgPresolve& presolve, int row) const {
    if (presolve.mipsolver == nullptr || presolve.rowSize[row] <= 1 || presolve.rowSizeInteger[row] == 0) return;
    const int numInfLower = presolve.rowActivityBounds.getNumInfSumLower(row);
    const int numInfUpper = presolve.rowActivityBounds.getNumInfSumUpper(row);
    const double lower = presolve.rowLower(row);
    const double upper = presolve.rowUpper(row);
    bool useUpper = numInfLower < 2 && upper != kHgInf;
    bool useLower = numInfUpper < 2 && lower != -kHgInf;
    if (!useUpper && !useLower) return;

    // The row's only binary column that is not fixed.
    int binCol = -1;
    double binCoef = 0.0;
    for (const HgSliceEntry& nz : presolve.getRowVector(row)) {
        const int col = nz.index();
        if (presolve.integrality(col) != HgVarType::kInteger || presolve.colLower(col) != 0.0 ||
            presolve.colUpper(col) != 1.0)
            continue;
        if (binCol != -1) return;
        binCol = col;
        binCoef = nz.value();
    }
    if (binCol == -1) return;

    // L <= a_z z + a x + rest <= U bounds x by a line in z.
    HgImplications& implications = presolve.mipsolver->mipData->implications;
    for (const HgSliceEntry& nz : presolve.getRowVector(row)) {
        const int col = nz.index();
        if (col == binCol || presolve.colLower(col) == presolve.colUpper(col)) continue;
        const double a = nz.value();
        double v = -kHgInf;
        double w = kHgInf;
        if (useLower) {
            const double maxRest = presolve.rowActivityBounds.getResidualSumUpper(row, col, a, binCol, binCoef, 0.0);
            if (maxRest != kHgInf) {
                v = double((HgCDouble(lower) - maxRest) / std::fabs(a));
                useLower = numInfUpper == 0;
            }
        }
        if (useUpper) {
            const double minRest = presolve.rowActivityBounds.getResidualSumLower(row, col, a, binCol, binCoef, 0.0);
            if (minRest != -kHgInf) {
                w = double((HgCDouble(upper) - minRest) / std::fabs(a));
                useUpper = numInfLower == 0;
            }
        }
        const double coef = -binCoef / a;
        const bool integral = presolve.integrality(col) != HgVarType::kContinuous;
        const double vlbConstant = a < 0 ? -w : v;
        if (vlbConstant > -kHgInf)
            implications.addVLB(col, binCol, coef, vlbConstant, presolve.colLower(col), integral);
        const double vubConstant = a < 0 ? -v : w;
        if (vubConstant < kHgInf) implications.addVUB(col, binCol, coef, vubConstant, presolve.colUpper(col), integral);
        if (!useLower && !useUpper) break;
    }
}

}  // namespace linh::presolve
