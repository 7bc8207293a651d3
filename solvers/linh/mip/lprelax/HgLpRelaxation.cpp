// HgLpRelaxation: construction, loading, LP rows and cuts, aging, domain
// flushing, slack bounds, the cut export and the saved basis.
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "math/row_rule.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxationData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

using lprelax::data;
using lprelax::model;
using lprelax::options;

// ---- rows ----

void HgLpRelaxation::LpRow::get(const HgMipSolver& mipsolver, int& len, const int*& inds, const double*& vals) const {
    // The returned pointers lead straight into the model's row arrays or the cut pool's matrix,
    // not to copies. They must not be used after that storage changes, for instance after the pool
    // takes in more cuts.
    const HgMipSolverData& mipdata = data(mipsolver);
    switch (origin) {
        case kModel: {
            // For a model row, index is the row number, and the next row's start marks the end.
            const int start = mipdata.rowStart[static_cast<size_t>(index)];
            len = mipdata.rowStart[static_cast<size_t>(index) + 1] - start;
            inds = mipdata.rowIndex.data() + start;
            vals = mipdata.rowValue.data() + start;
            return;
        }
        case kCutPool: {
            const HgCutPool& pool = mipdata.cutPool;
            // For a cut, index is the cut's number in the pool, not its LP row; the pool gives
            // each row's end explicitly.
            const int start = pool.getMatrix().getRowStart(index);
            len = pool.getMatrix().getRowEnd(index) - start;
            inds = pool.getMatrix().getARindex() + start;
            vals = pool.getMatrix().getARvalue() + start;
            return;
        }
    }
}

int HgLpRelaxation::LpRow::getRowLen(const HgMipSolver& mipsolver) const {
    const HgMipSolverData& mipdata = data(mipsolver);
    switch (origin) {
        case kModel:
            return mipdata.rowStart[static_cast<size_t>(index) + 1] - mipdata.rowStart[static_cast<size_t>(index)];
        case kCutPool:
            return mipdata.cutPool.getMatrix().getRowEnd(index) - mipdata.cutPool.getMatrix().getRowStart(index);
    }
    // Reached only if origin is neither of the two kinds.
    return -1;
}

bool HgLpRelaxation::LpRow::isIntegral(const HgMipSolver& mipsolver) const {
    const HgMipSolverData& mipdata = data(mipsolver);
    switch (origin) {
        case kModel: return mipdata.rowIntegral[static_cast<size_t>(index)] != 0;
        case kCutPool: return mipdata.cutPool.cutIsIntegral(index);
    }
    return false;
}

double HgLpRelaxation::LpRow::getMaxAbsVal(const HgMipSolver& mipsolver) const {
    const HgMipSolverData& mipdata = data(mipsolver);
    switch (origin) {
        case kModel: return mipdata.maxAbsRowCoef[static_cast<size_t>(index)];
        case kCutPool: return mipdata.cutPool.getMaxAbsCutCoef(index);
    }
    return 0.0;
}

// ---- construction and loading ----

HgLpRelaxation::HgLpRelaxation(const HgMipSolver& solver) : mipsolver(solver) {
    const HgOptions& mipOptions = options(mipsolver);
    lpSolver.setOptionValue("output_flag", false);
    lpSolver.setOptionValue("random_seed", mipOptions.random_seed);
    lpSolver.setOptionValue("primal_feasibility_tolerance", mipOptions.mip_feasibility_tolerance);
    // The dual tolerance is ten times tighter than the primal one: a MIP tolerance of 1e-6 gives
    // 1e-7 here.
    lpSolver.setOptionValue("dual_feasibility_tolerance", 0.1 * mipOptions.mip_feasibility_tolerance);
    lpSolver.copy_callback_data(*mipsolver.callback);
    // Must come after the output was switched off above, as it turns the log on again for
    // debugging runs.
    if (mipOptions.debug_level > 0) {
        lpSolver.setOptionValue("output_flag", mipOptions.output_flag);
        lpSolver.setOptionValue("log_to_console", mipOptions.log_to_console);
        lpSolver.setOptionValue("log_dev_level", mipOptions.log_dev_level);
        lpSolver.setOptionValue("debug_level", mipOptions.debug_level);
        lpSolver.setLogOptionsFromGlobal();
    }
}

// Copies the LP with its cut rows, the row list and the basis. Members missing from the
// initializer list, such as those not named here, start from their defaults. The stored basis is
// held through a shared pointer to a const object, so both relaxations can refer to the same one.
HgLpRelaxation::HgLpRelaxation(const HgLpRelaxation& other)
    : mipsolver(other.mipsolver),
      lpRows(other.lpRows),
      fractionalIntegers(other.fractionalIntegers),
      storedBasis(other.storedBasis),
      basisSaved(other.basisSaved),
      mapToOrbitopeBranching(other.mapToOrbitopeBranching) {
    lpSolver.setOptionValue("output_flag", false);
    lpSolver.passOptions(other.lpSolver.getOptions());
    // The model goes in before the basis, because a basis has to match the rows and columns of the
    // loaded LP.
    lpSolver.passModel(HgLp(other.lpSolver.getLp()));
    // A relaxation that was never solved has no basis to hand over.
    if (other.lpSolver.getBasis().valid) lpSolver.setBasis(other.lpSolver.getBasis(), "");
    const size_t numCol = static_cast<size_t>(model(mipsolver).num_col_);
    // flushDomain writes one entry per changed column, so room for all columns is enough.
    colLowerBuffer.resize(numCol);
    colUpperBuffer.resize(numCol);
    lpSolver.copy_callback_data(*mipsolver.callback);
}

HgLpRelaxation::~HgLpRelaxation() = default;

// Model rows occupy the LP positions from 0 up to this count and cuts follow behind them. The
// loops over cuts in this class start from here.
int HgLpRelaxation::getNumModelRows() const { return model(mipsolver).num_row_; }

// Every type other than continuous counts as integral, so the answer does not single out plain
// integers.
bool HgLpRelaxation::isColIntegral(int col) const {
    return model(mipsolver).integrality_[static_cast<size_t>(col)] != HgVarType::kContinuous;
}

namespace {

// The round-off of row `row`'s activity over the domain: the row rule's
// share of the largest sum of its |a_ij x_j| the domain allows (and of its
// sides); infinite where a column of the row has an infinite bound.
double rowRoundOff(const HgMipSolverData& mipdata, const HgLp& lp, int row) {
    const HgDomain& domain = mipdata.domain;
    const size_t r = static_cast<size_t>(row);
    // An infinite side adds nothing. For 2x + 3y <= 12 with |x| <= 5 and |y| <= 4 the sum is 12 +
    // 10 + 12 = 34, which is then multiplied by the row rule's factor.
    double terms = std::max(std::isfinite(lp.row_lower_[r]) ? std::fabs(lp.row_lower_[r]) : 0.0,
                            std::isfinite(lp.row_upper_[r]) ? std::fabs(lp.row_upper_[r]) : 0.0);
    for (int p = mipdata.rowStart[r]; p < mipdata.rowStart[r + 1]; ++p) {
        const int col = mipdata.rowIndex[static_cast<size_t>(p)];
        const double reach = std::max(std::fabs(domain.colLower[col]), std::fabs(domain.colUpper[col]));
        terms += std::fabs(mipdata.rowValue[static_cast<size_t>(p)]) * reach;
    }
    return zb::math::c_row_round_off * terms;
}

}  // namespace

void HgLpRelaxation::widenRowsByRoundOff(HgLp& lp) const {
    // A point that meets a row with terms of 1e10 exactly misses it in
    // doubles by a few units in the last place of those terms, beyond the
    // LP's absolute feasibility tolerance: the LP would call a node whose
    // columns the exact point fixes infeasible. Such a row's sides move out
    // by that round-off (the row rule judges the points all the same); rows
    // whose round-off the tolerance takes, or that no finite domain bounds,
    // stay as they are.
    const HgMipSolverData& mipdata = data(mipsolver);
    const double tolerance = options(mipsolver).primal_feasibility_tolerance;
    for (int i = 0; i < lp.num_row_; ++i) {
        const double roundOff = rowRoundOff(mipdata, lp, i);
        // Written as a negated comparison so that a NaN, which zero times an infinite bound would
        // produce, also leaves the row alone.
        if (!(roundOff > tolerance) || !std::isfinite(roundOff)) continue;
        const size_t r = static_cast<size_t>(i);
        // Infinite sides remain infinite. An equality row turns into a narrow range, since its two
        // sides move apart.
        if (lp.row_lower_[r] != -kHgInf) lp.row_lower_[r] -= roundOff;
        if (lp.row_upper_[r] != kHgInf) lp.row_upper_[r] += roundOff;
    }
}

// Replaces whatever the LP solver holds by the model's rows under the current global bounds,
// without cuts.
void HgLpRelaxation::loadModel() {
    const HgLp& mipModel = model(mipsolver);
    const HgDomain& globaldom = data(mipsolver).domain;
    HgLp lpmodel = mipModel;
    lpmodel.col_lower_.assign(globaldom.colLower.begin(), globaldom.colLower.end());
    lpmodel.col_upper_.assign(globaldom.colUpper.begin(), globaldom.colUpper.end());
    // Works on the local copy, so the model keeps its exact sides.
    widenRowsByRoundOff(lpmodel);
    // Objective values from this LP therefore leave out the model's constant term.
    lpmodel.offset_ = 0.0;
    // Without integrality information the solver treats the problem as a pure LP.
    lpmodel.integrality_.clear();
    lpRows.clear();
    lpRows.reserve(static_cast<size_t>(mipModel.num_row_));
    // lpRows[i] has to describe LP row i; at this point that is model row i.
    for (int i = 0; i < mipModel.num_row_; ++i) lpRows.push_back(LpRow::model(i));
    lpSolver.clearSolver();
    lpSolver.clearModel();
    lpSolver.passModel(std::move(lpmodel));
    colLowerBuffer.resize(static_cast<size_t>(mipModel.num_col_));
    colUpperBuffer.resize(static_cast<size_t>(mipModel.num_col_));
}

void HgLpRelaxation::resetToGlobalDomain() {
    const HgDomain& globaldom = data(mipsolver).domain;
    const int numCol = numCols();
    // The column range below is inclusive, so an empty model would ask for 0 to -1.
    if (numCol == 0) return;
    lpSolver.changeColsBounds(0, numCol - 1, globaldom.colLower.data(), globaldom.colUpper.data());
}

// ---- cuts ----

void HgLpRelaxation::addCuts(HgCutSet& cutset) {
    const int numCuts = static_cast<int>(cutset.cutIndices.size());
    if (numCuts <= 0) return;
    // A new row makes the previous solve's status obsolete, and a basis stored earlier has no
    // entry for it.
    status = Status::kNotSet;
    basisSaved = false;
    storedBasis.reset();
    lpRows.reserve(lpRows.size() + static_cast<size_t>(numCuts));
    // Appended in the same order as the rows passed to the solver, which keeps lpRows aligned with
    // the LP.
    for (int cut : cutset.cutIndices) lpRows.push_back(LpRow::cut(cut));
    lpSolver.addRows(numCuts, cutset.rowLower.data(), cutset.rowUpper.data(), static_cast<int>(cutset.rowValue.size()),
                     cutset.rowStart.data(), cutset.rowIndex.data(), cutset.rowValue.data());
    // With the indices gone, a second call with the same set returns at once instead of adding the
    // cuts twice.
    cutset.cutIndices.clear();
    cutset.rowUpper.clear();
    cutset.rowStart.clear();
    cutset.rowIndex.clear();
    cutset.rowValue.clear();
}

// Deletes the marked rows, closes the gaps in lpRows and in the basis, and solves the LP again.
// Callers here mark basic cut rows; dropping a row along with its basic slack leaves as many basic
// variables as rows.
void HgLpRelaxation::removeCuts(int ndelcuts, std::vector<int>& deletemask) {
    if (ndelcuts <= 0) return;
    // Taken as a copy before the deletion, because the old row statuses are needed afterwards.
    HgBasis basis = lpSolver.getBasis();
    const int numLpRows = numRows();
    const int numModelRows = getNumModelRows();
    // deleteRows overwrites the mask with each row's new position, or -1 if it was deleted. With
    // five rows and row 3 marked, the mask becomes 0, 1, 2, -1, 3.
    lpSolver.deleteRows(deletemask.data());
    // The basis' row statuses follow their rows so that the reduced LP warm-starts.
    const bool carryBasis = basis.valid && static_cast<int>(basis.row_status.size()) >= numLpRows;
    for (int i = numModelRows; i < numLpRows; ++i) {
        const int newPos = deletemask[static_cast<size_t>(i)];
        if (newPos < 0) continue;
        // New positions never exceed old ones, so moving entries forward in place overwrites
        // nothing that is still to be read.
        lpRows[static_cast<size_t>(newPos)] = lpRows[static_cast<size_t>(i)];
        if (carryBasis) basis.row_status[static_cast<size_t>(newPos)] = basis.row_status[static_cast<size_t>(i)];
    }
    const size_t remaining = static_cast<size_t>(numRows());
    lpRows.resize(remaining);
    if (carryBasis) {
        basis.row_status.resize(remaining);
        basis.debug_origin_name = "HgLpRelaxation::removeCuts";
        lpSolver.setBasis(basis, "");
    }
    lpSolver.optimizeLp();
    lprelax::addCallTimes(mipsolver, lpSolver, true, false);
}

// True for the solver's main relaxation alone. Copies list the same cuts, and their removals must
// not be reported to the pool as if the main LP had dropped them.
bool HgLpRelaxation::tellsPool() const { return this == &data(mipsolver).lpRelaxation; }

// Drops all cuts at once, without solving the LP again.
void HgLpRelaxation::removeCuts() {
    const int numLpRows = numRows();
    const int numModelRows = getNumModelRows();
    if (numLpRows <= numModelRows) return;
    lpSolver.deleteRows(numModelRows, numLpRows - 1);
    HgCutPool& pool = data(mipsolver).cutPool;
    if (tellsPool()) {
        // The pool is told before lpRows shrinks, since the cut indices are read from there.
        for (int i = numModelRows; i < numLpRows; ++i) {
            const LpRow& row = lpRows[static_cast<size_t>(i)];
            if (row.origin == LpRow::kCutPool) pool.lpCutRemoved(row.index);
        }
    }
    lpRows.resize(static_cast<size_t>(numModelRows));
}

// Removes the cuts whose slack is basic in the current basis, that is, cuts that do not hold the
// LP solution in place. Age plays no part here.
void HgLpRelaxation::removeObsoleteRows(bool notifyPool) {
    const int numLpRows = numRows();
    const int numModelRows = getNumModelRows();
    const HgBasis& basis = lpSolver.getBasis();
    // The basis may lag behind the row count, for instance when rows were added without a solve;
    // then nothing can be judged.
    if (static_cast<int>(basis.row_status.size()) < numLpRows) return;
    HgCutPool& pool = data(mipsolver).cutPool;
    std::vector<int> deletemask;
    int ndelcuts = 0;
    for (int i = numModelRows; i < numLpRows; ++i) {
        if (basis.row_status[static_cast<size_t>(i)] != HgBasisStatus::kBasic) continue;
        // The mask is allocated at the first hit. An empty mask is fine otherwise, because
        // removeCuts returns at once for a count of zero.
        if (ndelcuts == 0) deletemask.resize(static_cast<size_t>(numLpRows));
        deletemask[static_cast<size_t>(i)] = 1;
        if (notifyPool && tellsPool()) pool.lpCutRemoved(lpRows[static_cast<size_t>(i)].index);
        ++ndelcuts;
    }
    removeCuts(ndelcuts, deletemask);
}

namespace {

// Aging needs a valid basis with valid duals that are feasible within the MIP tolerance.
bool agingPossible(const linh_solver& lpSolver, double feastol) {
    return lpSolver.getInfo().basis_validity != kBasisValidityInvalid &&
           lpSolver.getInfo().max_dual_infeasibility <= feastol && lpSolver.getSolution().dual_valid;
}

}  // namespace

// Raises the age of cuts with a basic slack and resets it where the dual value shows the cut at
// work. With useBasis every such cut ages and old ones may be deleted; without it only cuts with a
// positive age grow older, and nothing is deleted.
void HgLpRelaxation::performAging(bool useBasis) {
    const HgMipSolverData& mipdata = data(mipsolver);
    if (!agingPossible(lpSolver, mipdata.feasibilityTolerance)) return;
    // No age can exceed INT_MAX, so this value means that the pass deletes nothing.
    int agelimit = INT_MAX;
    if (useBasis) {
        ++agingPasses;
        const int ageLimitOption = options(mipsolver).mip_lp_age_limit;
        // Deletion happens every half age limit, but at most every second pass. A limit of 10
        // gives a period of 5: pass 5 uses the age limit 5 and pass 10 uses 10. A limit of 4 gives
        // a period of 2.
        const uint64_t period = static_cast<uint64_t>(ageLimitOption / 2 >= 3 ? ageLimitOption / 2 : 2);
        if (agingPasses % period == 0)
            agelimit = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(ageLimitOption), agingPasses));
    } else if (lpIterationCount == lastAgingIterations) {
        // No simplex work since the last aging means the same basis, which should not age the cuts
        // a second time.
        return;
    }
    lastAgingIterations = lpIterationCount;

    const int numLpRows = numRows();
    const int numModelRows = getNumModelRows();
    const HgBasis& basis = lpSolver.getBasis();
    if (static_cast<int>(basis.row_status.size()) < numLpRows) return;
    const std::vector<double>& rowDual = lpSolver.getSolution().row_dual;
    const double dualTolerance = lpSolver.getOptions().dual_feasibility_tolerance;
    HgCutPool& pool = data(mipsolver).cutPool;
    std::vector<int> deletemask;
    int ndelcuts = 0;
    for (int i = numModelRows; i < numLpRows; ++i) {
        LpRow& row = lpRows[static_cast<size_t>(i)];
        if (basis.row_status[static_cast<size_t>(i)] == HgBasisStatus::kBasic) {
            if (useBasis || row.age > 0) ++row.age;
            if (row.age > agelimit) {
                if (ndelcuts == 0) deletemask.resize(static_cast<size_t>(numLpRows));
                deletemask[static_cast<size_t>(i)] = 1;
                if (tellsPool()) pool.lpCutRemoved(row.index);
                ++ndelcuts;
            }
        } else if (std::abs(rowDual[static_cast<size_t>(i)]) > dualTolerance) {
            row.age = 0;
        }
    }
    removeCuts(ndelcuts, deletemask);
}

// Clears the age of cuts that are nonbasic with a nonzero dual, by the same test as performAging,
// but never raises an age or removes a row.
void HgLpRelaxation::resetAges() {
    if (!agingPossible(lpSolver, data(mipsolver).feasibilityTolerance)) return;
    const int numLpRows = numRows();
    const HgBasis& basis = lpSolver.getBasis();
    if (static_cast<int>(basis.row_status.size()) < numLpRows) return;
    const std::vector<double>& rowDual = lpSolver.getSolution().row_dual;
    const double dualTolerance = lpSolver.getOptions().dual_feasibility_tolerance;
    for (int i = getNumModelRows(); i < numLpRows; ++i) {
        if (basis.row_status[static_cast<size_t>(i)] != HgBasisStatus::kBasic &&
            std::abs(rowDual[static_cast<size_t>(i)]) > dualTolerance)
            lpRows[static_cast<size_t>(i)].age = 0;
    }
}

// ---- domain ----

void HgLpRelaxation::flushDomain(HgDomain& domain, bool continuous) {
    if (domain.changedCols.empty()) return;
    // New bounds can lead to another basis, so the stored one no longer counts as current.
    basisSaved = false;
    if (!continuous && &domain != &data(mipsolver).domain) {
        // A local domain's changes of continuous columns stay out of this LP.
        const HgLp& mipModel = model(mipsolver);
        // The flags serve as the filter for the erase below. A dropped column ends with flag 0 and
        // outside the list, so a later change can register it again.
        for (int col : domain.changedCols)
            domain.changedColFlags[col] =
                mipModel.integrality_[static_cast<size_t>(col)] != HgVarType::kContinuous ? 1 : 0;
        domain.changedCols.erase(std::remove_if(domain.changedCols.begin(), domain.changedCols.end(),
                                                [&](int col) { return domain.changedColFlags[col] == 0; }),
                                 domain.changedCols.end());
    }
    const int numChanged = static_cast<int>(domain.changedCols.size());
    if (numChanged == 0) return;
    // The buffers are packed by position in changedCols, not by column index, to match the index
    // list passed along.
    for (int i = 0; i < numChanged; ++i) {
        const int col = domain.changedCols[i];
        colLowerBuffer[static_cast<size_t>(i)] = domain.colLower[col];
        colUpperBuffer[static_cast<size_t>(i)] = domain.colUpper[col];
    }
    lpSolver.changeColsBounds(numChanged, domain.changedCols.data(), colLowerBuffer.data(), colUpperBuffer.data());
    for (int col : domain.changedCols) domain.changedColFlags[col] = 0;
    domain.changedCols.clear();
}

// Lower limit of the row's activity: the row's own side if it is finite, otherwise the smallest
// activity the global domain allows.
double HgLpRelaxation::slackLower(int row) const {
    const LpRow& lprow = lpRows[static_cast<size_t>(row)];
    const HgMipSolverData& mipdata = data(mipsolver);
    switch (lprow.origin) {
        case LpRow::kModel: {
            const double rowLower = lpSolver.getLp().row_lower_[static_cast<size_t>(row)];
            if (rowLower != -kHgInf) return rowLower;
            // activityMinInf counts the infinite contributions; a single one makes the minimum
            // unbounded, and the finite sum then says nothing.
            if (mipdata.domain.activityMinInf[lprow.index] != 0) return -kHgInf;
            return mipdata.domain.activityMin[lprow.index].value();
        }
        // For cuts the LP's lower side is not consulted; the limit comes from the minimum activity
        // of the cut.
        case LpRow::kCutPool: return mipdata.domain.getMinCutActivity(mipdata.cutPool, lprow.index);
    }
    return -kHgInf;
}

double HgLpRelaxation::slackUpper(int row) const {
    const LpRow& lprow = lpRows[static_cast<size_t>(row)];
    const double rowUpper = lpSolver.getLp().row_upper_[static_cast<size_t>(row)];
    switch (lprow.origin) {
        // A cut's right-hand side is its upper limit as it stands, with no need for an activity.
        case LpRow::kCutPool: return rowUpper;
        case LpRow::kModel: {
            if (rowUpper != kHgInf) return rowUpper;
            const HgDomain& globaldom = data(mipsolver).domain;
            // Same rule as in slackLower. For 2x + 3y >= 4 with x and y in [0, 5] there is no
            // upper side, and the limit is the maximum activity 25.
            if (globaldom.activityMaxInf[lprow.index] != 0) return kHgInf;
            return globaldom.activityMax[lprow.index].value();
        }
    }
    return kHgInf;
}

// Writes the LP's cut rows as a row-wise matrix of their own, numbered from 0 in LP order. The LP
// matrix is read column by column, so this is a transposition restricted to cut rows: count, sum
// up, fill.
void HgLpRelaxation::getCutPool(int& num_col, int& num_cut, std::vector<double>& cut_lower,
                                std::vector<double>& cut_upper, HgSparseMatrix& cut_matrix) const {
    const HgLp& lp = lpSolver.getLp();
    const int numLpRows = lp.num_row_;
    num_col = lp.num_col_;
    num_cut = numLpRows - getNumModelRows();
    cut_lower.resize(static_cast<size_t>(std::max(num_cut, 0)));
    cut_upper.resize(static_cast<size_t>(std::max(num_cut, 0)));
    // Position of each LP row among the cuts; -1 for model rows.
    std::vector<int> cutPosition(static_cast<size_t>(numLpRows), -1);
    int numFound = 0;
    for (int i = 0; i < numLpRows; ++i) {
        if (lpRows[static_cast<size_t>(i)].origin != LpRow::kCutPool) continue;
        cutPosition[static_cast<size_t>(i)] = numFound;
        cut_lower[static_cast<size_t>(numFound)] = lp.row_lower_[static_cast<size_t>(i)];
        cut_upper[static_cast<size_t>(numFound)] = lp.row_upper_[static_cast<size_t>(i)];
        ++numFound;
    }
    const HgSparseMatrix* colwise = &lp.a_matrix_;
    HgSparseMatrix colwiseCopy;
    // Converting needs a copy, because the LP belongs to the solver and this method must not
    // change it.
    if (!lp.a_matrix_.isColwise()) {
        colwiseCopy = lp.a_matrix_;
        colwiseCopy.ensureColwise();
        colwise = &colwiseCopy;
    }
    cut_matrix = HgSparseMatrix();
    cut_matrix.format_ = MatrixFormat::kRowwise;
    cut_matrix.num_col_ = num_col;
    cut_matrix.num_row_ = num_cut;
    // Each count goes one place to the right, so the running sum yields the starts directly: cuts
    // with 2, 3 and 1 entries give 0, 2, 3, 1 and then 0, 2, 5, 6.
    cut_matrix.start_.assign(static_cast<size_t>(num_cut) + 1, 0);
    for (int col = 0; col < num_col; ++col)
        for (int k = colwise->start_[static_cast<size_t>(col)]; k < colwise->start_[static_cast<size_t>(col) + 1];
             ++k) {
            const int cut = cutPosition[static_cast<size_t>(colwise->index_[static_cast<size_t>(k)])];
            if (cut >= 0) ++cut_matrix.start_[static_cast<size_t>(cut) + 1];
        }
    for (int cut = 0; cut < num_cut; ++cut)
        cut_matrix.start_[static_cast<size_t>(cut) + 1] += cut_matrix.start_[static_cast<size_t>(cut)];
    const size_t numNz = static_cast<size_t>(cut_matrix.start_[static_cast<size_t>(num_cut)]);
    cut_matrix.index_.resize(numNz);
    cut_matrix.value_.resize(numNz);
    // A write cursor for each cut, kept apart from start_ so that the starts survive the filling.
    std::vector<int> next(cut_matrix.start_.begin(), cut_matrix.start_.end() - 1);
    // Columns are visited in rising order, so the column indices within each cut come out sorted.
    for (int col = 0; col < num_col; ++col)
        for (int k = colwise->start_[static_cast<size_t>(col)]; k < colwise->start_[static_cast<size_t>(col) + 1];
             ++k) {
            const int cut = cutPosition[static_cast<size_t>(colwise->index_[static_cast<size_t>(k)])];
            if (cut < 0) continue;
            const size_t pos = static_cast<size_t>(next[static_cast<size_t>(cut)]++);
            cut_matrix.index_[pos] = col;
            cut_matrix.value_[pos] = colwise->value_[static_cast<size_t>(k)];
        }
}

// ---- basis and objective bound ----

void HgLpRelaxation::recoverBasis() {
    if (!storedBasis) return;
    lpSolver.setBasis(*storedBasis, "HgLpRelaxation::recoverBasis");
    basisSaved = true;
}

// Copies the solver's basis unless it is already saved. An invalid basis is skipped, which leaves
// an earlier stored one in place.
void HgLpRelaxation::storeBasis() {
    if (basisSaved || !lpSolver.getBasis().valid) return;
    storedBasis = std::make_shared<const HgBasis>(lpSolver.getBasis());
    basisSaved = true;
}

void HgLpRelaxation::setStoredBasis(std::shared_ptr<const HgBasis> basis) {
    storedBasis = std::move(basis);
    // The basis handed in need not be the one in the solver, so it is not marked as saved; a later
    // storeBasis may replace it unless recoverBasis installs it first.
    basisSaved = false;
}

// Sets the objective value beyond which the LP solver may stop, a little above objlim so that
// round-off does not end a solve that just meets the limit.
void HgLpRelaxation::setObjectiveLimit(double objlim) {
    const double scale = data(mipsolver).objectiveFunction.getCostScale();
    double margin;
    if (scale != 0.0)
        margin = 0.5 / scale;
    else
        margin = std::max(std::abs(objlim) * 1e-14, 1000.0 * data(mipsolver).feasibilityTolerance);
    lpSolver.setOptionValue("objective_bound", objlim + margin);
}

// ---- strong-branching playground ----

void HgLpRelaxation::Playground::restore() {
    if (!active_) return;
    // Cleared first, so the destructor does nothing after an explicit restore.
    active_ = false;
    lp_->lpSolver.getIterate();
    lp_->run(true);
}

HgLpRelaxation::Playground::~Playground() { restore(); }

}  // namespace linh
