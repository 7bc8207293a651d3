#pragma once
// The presolve store and driver. The LP itself (costs, bounds, sides,
// offset) stays in the caller's HgLp and is changed in place; the matrix is
// copied into a linked triplet storage: each nonzero occupies one slot, is
// linked into an unordered doubly linked list of its column and into a
// self-adjusting search tree of its row keyed on the column, so a nonzero is
// found by (row, column), removed in constant time and added without moving
// others. Around the storage the store keeps row and column lengths,
// deletion flags, change queues, singleton lists, the equations ordered by
// length, implied bounds with their origins and the activity sums.
//
// Use: okSetInput, set solverName, run once with a postsolve stack, then
// read the reduced model, presolveStatus and the rule log.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/presolve/HgIndexSet.h"
#include "solvers/linh/presolve/HgIntVector.h"
#include "solvers/linh/presolve/HgLinearSumBounds.h"
#include "solvers/linh/presolve/HgMatrixSlice.h"
#include "solvers/linh/presolve/HgPostsolveStack.h"
#include "solvers/linh/presolve/HgPresolveAnalysis.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgHashTree.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace zb::events {
class timer;
}  // namespace zb::events

namespace linh {
// The MIP solver presolves through the same store; on the LP road the
// pointer is null and no MIP code is reached.
class HgMipSolver;
}  // namespace linh

namespace linh::presolve {

class HgPresolveMipRules;

class HgPresolve {
public:
    // The outcome of every presolve step; a caller passes any value other
    // than kOk on at once.
    enum class Result {
        kOk = 0,
        kPrimalInfeasible = 1,
        kDualInfeasible = 2,
        kStopped = 3,
    };

    // ---- loading and export ----
    bool okSetInput(HgLp& lp, const HgOptions& lpOptions, int presolveReductionLimit, HgTimer* timer = nullptr);
    // The same with the entries read from matrix (of lp's dimensions) instead
    // of lp's own matrix, which the run overwrites with the reduced one.
    bool okSetInput(HgLp& lp, const HgSparseMatrix& matrix, const HgOptions& lpOptions, int presolveReductionLimit,
                    HgTimer* timer = nullptr);
    bool okFromCSR(const std::vector<double>& values, const std::vector<int>& indices, const std::vector<int>& starts);
    bool okFromCSC(const std::vector<double>& values, const std::vector<int>& indices, const std::vector<int>& starts);
    void toCSC(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts);
    void toCSR(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts);

    // ---- driver ----
    HgModelStatus run(HgPostsolveStack& postsolveStack);
    Result presolve(HgPostsolveStack& postsolveStack);
    Result initialRowAndColPresolve(HgPostsolveStack& postsolveStack);
    Result fastPresolveLoop(HgPostsolveStack& postsolveStack);
    Result removeRowSingletons(HgPostsolveStack& postsolveStack);
    Result presolveChangedRows(HgPostsolveStack& postsolveStack);
    Result removeDoubletonEquations(HgPostsolveStack& postsolveStack);
    Result presolveColSingletons(HgPostsolveStack& postsolveStack);
    Result presolveChangedCols(HgPostsolveStack& postsolveStack);
    void storeCurrentProblemSize();
    double problemSizeReduction() const;
    Result checkLimits(HgPostsolveStack& postsolveStack);
    Result checkTimeLimit();
    // One step of a walk over rows or columns: the clock and the stop signal
    // are read every few hundred steps.
    Result pollLimits();
    bool silentLog() const;
    bool zeroRowActivityFeasible() const;
    void setRelaxedImpliedBounds();
    Result detectImpliedIntegers();
    void scaleStoredRow(int row, double scale, bool integral);
    int debugGetCheckRow() const { return -1; }
    void shrinkProblem(HgPostsolveStack& postsolveStack);
    // The stored row and column indices after compaction (numRow rows kept).
    void renumberIndices(const std::vector<int>& newRowIndex, const std::vector<int>& newColIndex, std::size_t numRow);

    // ---- storage ----
    void link(int pos);
    void unlink(int pos);
    void addToMatrix(int row, int col, double val);
    int findNonzero(int row, int col);
    HgMatrixSlice<HgTripletListSlice> getColumnVector(int col) const {
        return HgMatrixSlice<HgTripletListSlice>(nzRow.data(), nzValue.data(), colNext.data(), colHead[col]);
    }
    HgMatrixSlice<HgTripletTreeSlicePreOrder> getRowVector(int row) const {
        return HgMatrixSlice<HgTripletTreeSlicePreOrder>(nzCol.data(), nzValue.data(), rowLeft.data(), rowRight.data(),
                                                         rowRoot[row]);
    }
    HgMatrixSlice<HgTripletTreeSliceInOrder> getSortedRowVector(int row) const {
        return HgMatrixSlice<HgTripletTreeSliceInOrder>(nzCol.data(), nzValue.data(), rowLeft.data(), rowRight.data(),
                                                        rowRoot[row]);
    }
    HgMatrixSlice<HgTripletPositionSlice> getStoredRow() const {
        return HgMatrixSlice<HgTripletPositionSlice>(nzCol.data(), nzValue.data(), rowPositions.data(),
                                                     static_cast<int>(rowPositions.size()));
    }
    void storeRow(int row);
    void getRowPositions(int row, std::vector<int>& out) const;
    void scaleRow(int row, double scale, bool integral = false);
    double getMaxAbsColVal(int col) const;
    double getMaxAbsRowVal(int row) const;
    int countFillin(int row);
    bool checkFillin(HgHashTable<int, int>& fillinCache, int row, int col);

    // ---- rows and columns ----
    void markChangedRow(int row);
    void markChangedCol(int col);
    void removeRow(int row);
    void markRowDeleted(int row);
    void markColDeleted(int col);
    void removeFixedCol(int col, double fixval);
    void removeFixedCol(int col);
    Result changeColLower(int col, double newLower);
    Result changeColUpper(int col, double newUpper);
    Result changeColBounds(int col, double newLower, double newUpper);
    Result checkColBounds(int col, bool* fixable = nullptr);
    void reinsertEquation(int row);

    // ---- implied bounds and tests ----
    bool isLowerImplied(int col) const;
    bool isUpperImplied(int col) const;
    bool isImpliedFree(int col) const;
    bool isLowerStrictlyImplied(int col, const double* tolerance = nullptr) const;
    bool isUpperStrictlyImplied(int col, const double* tolerance = nullptr) const;
    bool isDualImpliedFree(int row) const;
    bool isEquation(int row) const { return rowLower(row) == rowUpper(row); }
    bool isRanged(int row) const;
    bool isRedundant(int row) const;
    bool yieldsImpliedLowerBound(int row, double val) const;
    bool yieldsImpliedUpperBound(int row, double val) const;
    bool isImpliedEquationAtLower(int row) const;
    bool isImpliedEquationAtUpper(int row) const;
    void dualImpliedFreeGetRhsAndRowType(int row, double& rhs, HgPostsolveStack::RowType& rowType,
                                         bool relaxRowDualBounds = false);
    void changeRowDualLower(int row, double newLower);
    void changeRowDualUpper(int row, double newUpper);
    inline bool checkUpdateColImpliedBounds(int row, double* rowLower = nullptr, double* rowUpper = nullptr) const;
    Result updateColImpliedBounds(int row);
    Result updateColImpliedBounds(int row, int col, double val);
    inline bool checkUpdateRowDualImpliedBounds(int col, double* dualRowLower = nullptr,
                                                double* dualRowUpper = nullptr) const;
    void updateRowDualImpliedBounds(int col);
    void updateRowDualImpliedBounds(int row, int col, double val);
    void changeImplColLower(int col, double val, int originRow);
    void changeImplColUpper(int col, double val, int originRow);
    void changeImplRowDualLower(int row, double val, int originCol);
    void changeImplRowDualUpper(int row, double val, int originCol);
    void resetColImpliedBounds(int col, int row = -1);
    void resetRowDualImpliedBounds(int row, int col = -1);
    void resetColImpliedBoundsDerivedFromRow(int row);
    void resetRowDualImpliedBoundsDerivedFromCol(int col);
    bool rowCoefficientsIntegral(int row, double scale) const;
    std::pair<bool, Result> isImpliedIntegral(int col);
    bool isImpliedInteger(int col);
    std::pair<bool, Result> convertImpliedInteger(int col, int row = -1, bool skipInputChecks = false);
    // The effective sides of a row (tight sides by the sign of its dual).
    inline double effectiveRowLower(int row) const;
    inline double effectiveRowUpper(int row) const;
    // The bounds of a column's dual row from its cost.
    void dualRowBounds(int col, double& dualRowLower, double& dualRowUpper) const {
        const double margin = colSize[col] == 1 ? -primalFeasTol : primalFeasTol;
        dualRowLower =
            (colLower(col) == -kHgInf || implColLower[col] > colLower(col) + margin) ? colCost(col) : -kHgInf;
        dualRowUpper = (colUpper(col) == kHgInf || implColUpper[col] < colUpper(col) - margin) ? colCost(col) : kHgInf;
    }

    // ---- checked container operations: false and an error line when memory runs out ----
    template <typename Container, typename... Args>
    static bool okResize(Container& c, Args&&... args) {
        return okChecked("okResize", [&] { c.resize(std::forward<Args>(args)...); });
    }
    template <typename Container>
    static bool okReserve(Container& c, std::size_t count) {
        return okChecked("okReserve", [&] { c.reserve(count); });
    }
    template <typename Container, typename... Args>
    static bool okAssign(Container& c, Args&&... args) {
        return okChecked("okAssign", [&] { c.assign(std::forward<Args>(args)...); });
    }
    template <typename Operation>
    static bool okChecked(const char* name, Operation&& operation) {
        try {
            operation();
        } catch (const std::bad_alloc& e) {
            logAllocationFailure(name, e.what());
            return false;
        }
        return true;
    }
    static void logAllocationFailure(const char* operation, const char* what);

    // ---- access for callers and tests ----
    HgPresolveStatus getPresolveStatus() const { return presolveStatus; }
    const HgPresolveLog& getPresolveLog() const { return analysis.presolveLog; }
    HgPresolveAnalysis& getAnalysis() { return analysis; }
    void setSolverName(const std::string& name) { solverName = name; }
    // Whether run writes the matrix back into the model when it reduced
    // nothing (on by default); a caller that then solves its own model and
    // drops the presolved one turns it off.
    void setExportUnreduced(bool on) { exportUnreduced = on; }
    // The last okSetInput failed because the matrix held a repeated entry
    // (rather than for lack of memory).
    bool inputWasRefused() const { return inputRefused; }
    int numDeletedRows() const { return deletedRowCount; }
    int numDeletedCols() const { return deletedColCount; }
    int liveNonzeros() const { return static_cast<int>(nzValue.size() - freeSlots.size()); }
    bool isColDeleted(int col) const { return colDeleted[col] != 0; }
    bool isRowDeleted(int row) const { return rowDeleted[row] != 0; }
    const HgLp& currentModel() const { return *model; }
    friend struct HgPresolveInspect;
    // The MIP solver's implementation of HgPresolveMipRules: it loads a MIP
    // into the store and its steps work on the store's data.
    friend class HgPresolveMip;

    // The model's column and row data by presolve index.
    double& colLower(int col) { return model->col_lower_[static_cast<std::size_t>(col)]; }
    double& colUpper(int col) { return model->col_upper_[static_cast<std::size_t>(col)]; }
    double& colCost(int col) { return model->col_cost_[static_cast<std::size_t>(col)]; }
    double& rowLower(int row) { return model->row_lower_[static_cast<std::size_t>(row)]; }
    double& rowUpper(int row) { return model->row_upper_[static_cast<std::size_t>(row)]; }
    HgVarType& integrality(int col) { return model->integrality_[static_cast<std::size_t>(col)]; }
    double colLower(int col) const { return model->col_lower_[static_cast<std::size_t>(col)]; }
    double colUpper(int col) const { return model->col_upper_[static_cast<std::size_t>(col)]; }
    double colCost(int col) const { return model->col_cost_[static_cast<std::size_t>(col)]; }
    double rowLower(int row) const { return model->row_lower_[static_cast<std::size_t>(row)]; }
    double rowUpper(int row) const { return model->row_upper_[static_cast<std::size_t>(row)]; }
    HgVarType integrality(int col) const { return model->integrality_[static_cast<std::size_t>(col)]; }

    // ---- rules (rule files) ----
    // The reduction techniques. Each returns kOk to go on, or the result that
    // ends presolve; every reduction is recorded on the postsolve stack before
    // the store changes.

    // Row presolve: infeasible, redundant, singleton, doubleton and forcing
    // rows, then the implied column bounds the row gives. A deleted row is
    // left alone.
    Result rowPresolve(HgPostsolveStack& postsolveStack, int row);
    // Column presolve: fixed, empty and singleton columns, dominated columns,
    // dual fixing and stuffing, then the implied row-dual bounds.
    Result colPresolve(HgPostsolveStack& postsolveStack, int col);
    Result singletonRow(HgPostsolveStack& postsolveStack, int row);
    Result doubletonEq(HgPostsolveStack& postsolveStack, int row, HgPostsolveStack::RowType type);
    Result emptyCol(HgPostsolveStack& postsolveStack, int col);
    Result singletonCol(HgPostsolveStack& postsolveStack, int col);
    Result fixColToLower(HgPostsolveStack& postsolveStack, int col);
    Result fixColToUpper(HgPostsolveStack& postsolveStack, int col);
    void fixColToZero(HgPostsolveStack& postsolveStack, int col);
    Result dualFixing(HgPostsolveStack& postsolveStack, int col);
    Result detectDominatedCol(HgPostsolveStack& postsolveStack, int col, bool handleSingletonRows);
    Result singletonColStuffing(HgPostsolveStack& postsolveStack, int col);
    // Eliminates col through row; rowPositions must hold the row's positions.
    void substituteFreeCol(HgPostsolveStack& postsolveStack, int row, int col, bool relaxRowDualBounds);
    Result aggregator(HgPostsolveStack& postsolveStack);
    Result detectParallelRowsAndCols(HgPostsolveStack& postsolveStack);
    Result sparsify(HgPostsolveStack& postsolveStack);
    Result removeDependentEquations(HgPostsolveStack& postsolveStack);
    Result removeSlacks(HgPostsolveStack& postsolveStack);
    // Runs the rule chosen by presolve_rule_test alone (18: stuffing).
    Result presolveRuleTest(HgPostsolveStack& postsolveStack);
    Result presolveRuleTestColStuffing(HgPostsolveStack& postsolveStack);
    // Presolves the loaded model up to numReductions reductions without
    // compaction and flags the rows and columns that survive.
    void computeIntermediateMatrix(std::vector<int>& rowFlags, std::vector<int>& colFlags, std::size_t& numReductions);
    static constexpr int kPresolveRuleTestColStuffing = 18;
    // Bisection over the reductions of a presolve of lp for the first one
    // whose undo leaves the carried-back optimal basis non-optimal; a
    // developer's aid that logs to the developer channel only. It solves
    // with the facade's solver and is defined with the facade, so only
    // programs that link the facade can call it.
    static void debug(const HgLp& lp, const HgOptions& options);
    // The time limit of the dependent-equation search from time_limit.
    static double dependentEquationsTimeLimit(double timeLimit);

    // x_col = offset + scale * x_substcol everywhere; col is left empty.
    void substitute(int col, int substcol, double offset, double scale);
    // Eliminates col through the equation row at rhs; rowPositions must hold
    // the row's positions.
    void substitute(int row, int col, double rhs);
    Result transformColumn(HgPostsolveStack& postsolveStack, int col, double scale, double constant);
    template <typename SliceImpl>
    Result equalityRowAddition(HgPostsolveStack& postsolveStack, int eqRow, int row, double scale,
                               const HgMatrixSlice<SliceImpl>& eqEntries);

    // Locks of a column in a fixed order (objective first, as row -1):
    // onLock(row, downLock, upLock) returns true to stop. A template, so that
    // a caller's lambda costs no allocation.
    template <typename OnLock>
    void computeLocks(int col, bool considerObjective, OnLock&& onLock) const {
        const double cost = colCost(col);
        if (considerObjective && cost != 0.0 && onLock(-1, cost<0, cost> 0)) return;
        for (int pos = colHead[col]; pos != -1; pos = colNext[pos]) {
            const int row = nzRow[pos];
            const double a = nzValue[pos];
            const bool finiteLower = rowLower(row) != -kHgInf;
            const bool finiteUpper = rowUpper(row) != kHgInf;
            const bool down = a > 0 ? finiteLower : finiteUpper;
            const bool up = a > 0 ? finiteUpper : finiteLower;
            if ((down || up) && onLock(row, down, up)) return;
        }
    }
    void computeColBounds(int col, int boundCol, double boundVal, int boundSign, double* implLower, double* implUpper,
                          double* worstCaseLower, double* worstCaseUpper);
    double computeImpliedLowerBound(int col, int boundCol, double boundVal, int boundSign);
    double computeImpliedUpperBound(int col, int boundCol, double boundVal, int boundSign);
    double computeWorstCaseLowerBound(int col, int boundCol, double boundVal, int boundSign);
    double computeWorstCaseUpperBound(int col, int boundCol, double boundVal, int boundSign);
    // Largest over smallest absolute coefficient of a nonempty slice.
    template <typename SliceImpl>
    static HgCDouble computeDynamism(const HgMatrixSlice<SliceImpl>& slice) {
        double maxAbs = 0.0;
        double minAbs = kHgInf;
        for (const HgSliceEntry& nz : slice) {
            const double a = nz.value() < 0 ? -nz.value() : nz.value();
            if (a > maxAbs) maxAbs = a;
            if (a < minAbs) minAbs = a;
        }
        return HgCDouble(maxAbs) / minAbs;
    }

private:
    Result releaseImpliedColBound(int col);
    Result forcingRow(HgPostsolveStack& postsolveStack, int row, int dir, double side);
    Result presolvePendingSingletonRows(HgPostsolveStack& postsolveStack);
    Result presolveShortEquations(HgPostsolveStack& postsolveStack);
    void addEquationToRows(HgPostsolveStack& postsolveStack, int eq,
                           const std::vector<HgPostsolveStack::Nonzero>& additions);
    // Records the column fixed at value (with the basis status its undo
    // gives, kNonbasic for the side by the reduced cost) and removes it.
    void removeColumnAt(HgPostsolveStack& postsolveStack, int col, double value, HgBasisStatus status);
    Result fixColumnAt(HgPostsolveStack& postsolveStack, int col, double value);
    Result dualBoundsFromImpliedColBound(int col, int direction);
    bool canMove(int col, int direction, int ignoredRow) const;
    Result dualFixingEquation(HgPostsolveStack& postsolveStack, int row);
    Result binarySubstitution(HgPostsolveStack& postsolveStack, int col, int row, int direction, double bound,
                              double otherBound);
    Result fixDominatedCol(HgPostsolveStack& postsolveStack, int col, int d, bool handleSingletonRows);
    Result dominatedColumnStrict(HgPostsolveStack& postsolveStack, int col, int d, double bound, double colBound,
                                 bool handleSingletonRows);
    Result dominatedColumnWeak(HgPostsolveStack& postsolveStack, int col, int d, double bound, double colBound,
                               double otherBound, const HgCDouble& dynamism, bool handleSingletonRows);
    struct ParallelScan;
    // No two columns and no two rows the detection walks compare can be
    // parallel (a test on their first and last indices).
    bool parallelVectorsExcluded() const;
    // A row the parallel row walk presolves on its own instead of comparing
    // it with others: fewer than two entries, or an equation of two.
    bool presolvedAloneByRowWalk(int row) const { return rowSize[row] < 2 || (rowSize[row] == 2 && isEquation(row)); }
    // An LP presolve whose postsolve must give a basis leaves the rows with
    // entries in singleton columns out of the parallel row comparisons.
    bool rowWalkSkipsSingletonRows() const {
        return mipsolver == nullptr && options->lp_presolve_requires_basis_postsolve;
    }
    Result presolveEmptyColsAndShortRows(HgPostsolveStack& postsolveStack);
    void scanForParallels(ParallelScan& scan) const;
    Result parallelColumnPhase(HgPostsolveStack& postsolveStack, ParallelScan& scan);
    Result parallelRowPhase(HgPostsolveStack& postsolveStack, ParallelScan& scan);
    Result mergeParallelColumns(HgPostsolveStack& postsolveStack, ParallelScan& scan, int colA, int colB, double scale,
                                bool& merged);
    Result removeDuplicateRow(HgPostsolveStack& postsolveStack, int r, int c, double scale,
                              const HgIntVector<int>& positions);

public:
    // ---- end of rules ----

    // ---- MIP presolve ----
    // A MIP is loaded by the MIP solver (HgPresolveMip::okSetInput), which
    // sets mipsolver and mipRules.
    // Integer row reasoning on a row with integer entries (a step of
    // rowPresolve after the doubleton-equation test).
    Result integerRowReasoning(HgPostsolveStack& postsolveStack, int row);
    Result integerEquation(HgPostsolveStack& postsolveStack, int row);
    Result integerInequality(HgPostsolveStack& postsolveStack, int row);
    // Lowers the coefficients of the integer columns of a one-sided row that
    // exceed the gap between its activity bound and its side.
    void tightenIntegerCoefficients(int row);
    // Strengthens the coefficients of one-sided knapsack-like rows in place.
    Result strengthenInequalities(HgPostsolveStack& postsolveStack, int& numStrengthened);
    // Scales the reduced MIP's rows and continuous columns by powers of 2.
    Result scaleMIP(HgPostsolveStack& postsolveStack);
    // The MIP solver and its MIP steps, which work on the MIP solver's data
    // (both null for an LP).
    HgMipSolver* getMipSolver() const { return mipsolver; }
    const HgPresolveMipRules* getMipRules() const { return mipRules; }

private:
    // Writes the live entries in compressed form along the major index
    // (rows or columns), consuming the major lengths.
    void exportCompressed(std::vector<double>& values, std::vector<int>& indices, std::vector<int>& starts,
                          HgIntVector<int>& majorSize, const HgIntVector<int>& major, const HgIntVector<int>& minor);
    template <typename Values>
    bool okFromCompressed(const Values& values, const std::vector<int>& indices, const std::vector<int>& starts,
                          bool rowwise);
    void attachSums();
    // Defined inline where the implied bounds are derived, their only user.
    inline void deriveColBound(int row, int col, double val, double side, int direction, double residual,
                               Result& result);
    inline void deriveRowDualBound(int row, int col, double val, double side, int direction, double residual);
    // Link every loaded slot in slot order: the first slot that repeats an
    // entry, or -1. The column-wise form is for slots in ascending column
    // order and builds the same lists, trees and sums without searching.
    int linkAll();
    int linkColumnwise();
    int splay(int key, int root);
    Result presolveLoop(HgPostsolveStack& postsolveStack);
    void compactIfHalfDeleted(HgPostsolveStack& postsolveStack);
    void logReductionCount(const HgPostsolveStack& postsolveStack) const;
    void logProblemSize() const;
    void findGlobalTimer();

    HgLp* model = nullptr;
    const HgOptions* options = nullptr;
    HgTimer* timer = nullptr;
    HgMipSolver* mipsolver = nullptr;
    // Set together with mipsolver by the MIP solver.
    const HgPresolveMipRules* mipRules = nullptr;
    // A MIP presolve after a restart logs nothing of its progress.
    bool mipRestart = false;
    // The MIP's postsolve stack and the row count of the model the MIP
    // solver was given: rows beyond it are cut rows of a restart.
    const HgPostsolveStack* mipPostsolveStack = nullptr;
    int mipOrigNumRow = 0;
    double primalFeasTol = 0.0;
    std::string solverName;

    // triplet storage, by slot
    HgIntVector<double> nzValue;
    HgIntVector<int> nzRow;
    HgIntVector<int> nzCol;
    // column lists
    HgIntVector<int> colHead;
    HgIntVector<int> colNext;
    HgIntVector<int> colPrev;
    // row trees
    HgIntVector<int> rowRoot;
    HgIntVector<int> rowLeft;
    HgIntVector<int> rowRight;
    HgIntVector<int> rowSize;
    HgIntVector<int> rowSizeInteger;
    HgIntVector<int> rowSizeImplInt;
    HgIntVector<int> colSize;
    HgIntVector<int> rowPositions;
    HgIntVector<int> freeSlots;

    // implied bounds
    HgIntVector<double> implColLower;
    HgIntVector<double> implColUpper;
    HgIntVector<int> implColLowerRow;
    HgIntVector<int> implColUpperRow;
    HgIntVector<double> rowDualLower;
    HgIntVector<double> rowDualUpper;
    HgIntVector<double> implRowDualLower;
    HgIntVector<double> implRowDualUpper;
    HgIntVector<int> implRowDualLowerCol;
    HgIntVector<int> implRowDualUpperCol;
    // The rows computeColBounds derives bounds from (kept to reuse its memory).
    struct ColBoundEntry {
        int row;
        double coef;
        double boundCoef;
    };
    std::vector<ColBoundEntry> colBoundEntries;
    HgIntVector<HgIndexSet> colBoundsDerivedFromRow;
    HgIntVector<HgIndexSet> rowDualBoundsDerivedFromCol;
    HgLinearSumBounds rowActivityBounds;
    HgLinearSumBounds colDualActivityBounds;

    HgIntVector<int> changedRows;
    HgIntVector<uint8_t> changedRowFlag;
    HgIntVector<int> changedCols;
    HgIntVector<uint8_t> changedColFlag;
    // The queues' entries while they are walked (kept to reuse their memory).
    HgIntVector<int> changedRowsWalk;
    HgIntVector<int> changedColsWalk;
    std::vector<std::pair<int, int>> substitutionCandidates;

    std::set<std::pair<int, int>> equationsBySize;
    HgIntVector<std::set<std::pair<int, int>>::iterator> equationIter;

    bool compactionEnabled = true;
    bool exportUnreduced = true;
    std::size_t reductionLimit = std::numeric_limits<std::size_t>::max();
    // The reduction count at the last reading of the clock, and the steps of
    // the walks so far.
    std::size_t reductionsAtLimitCheck = 0;
    std::size_t walkSteps = 0;

    HgIntVector<int> singletonRows;
    HgIntVector<int> singletonColumns;
    HgIntVector<uint8_t> rowDeleted;
    HgIntVector<uint8_t> colDeleted;
    HgIntVector<uint8_t> rowDualFixingChecked;
    int deletedRowCount = 0;
    int deletedColCount = 0;
    int prevNumCol = 0;
    int prevNumRow = 0;
    // probing (MIP)
    HgIntVector<uint16_t> probeCount;
    int64_t probingBudget = 0;
    int probingDeletedCols = 0;
    int probedCount = 0;
    bool probingAborted = false;
    // Per row, the lifting opportunities a probing pass reports: (column,
    // value) -> the row's redundancy when the column takes the value.
    std::map<int, HgHashTree<std::pair<int, int>, double>> rowLiftingCandidates;
    HgPresolveStatus presolveStatus = HgPresolveStatus::kNotSet;
    bool inputRefused = false;
    // The dispatcher's "global_timer" (the process's stop signal), if any.
    std::shared_ptr<zb::events::timer> globalTimer;
    HgPresolveAnalysis analysis;
};

// The MIP-only steps of presolve. Presolve cannot link the MIP solver: the
// MIP solver implements this class and points a store it loads at its
// implementation (mipRules); the driver calls each step on that store. A
// store loaded from an LP has none.
class HgPresolveMipRules {
public:
    using Result = HgPresolve::Result;
    virtual ~HgPresolveMipRules() = default;

    // Techniques of the loop on the MIP solver's data.
    virtual Result runProbing(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const = 0;
    virtual Result applyConflictGraphSubstitutions(HgPresolve& presolve, HgPostsolveStack& postsolveStack,
                                                   int& numSubstituted) const = 0;
    virtual Result dominatedColumns(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const = 0;
    virtual Result enumerateSolutions(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const = 0;
    // Hands the variable bounds a row with one binary column gives to the
    // MIP's implication store.
    virtual void extractVarBounds(HgPresolve& presolve, int row) const = 0;
    // The MIP solver's side of the driver: the clique table's in-presolve
    // flag; after the loop, the pools attached to the domain and the cut rows
    // of a restart handed back to the cut pool; a model without columns
    // against the MIP's upper limit; the caller's interrupt; the clique
    // count; the MIP structures rebuilt after compaction; the variable
    // bounds restated for a column replaced by scale * column + constant.
    virtual void beginPresolve(HgPresolve& presolve) const = 0;
    virtual void finishRun(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const = 0;
    virtual bool emptyModelInfeasible(HgPresolve& presolve) const = 0;
    virtual bool interruptRequested(HgPresolve& presolve) const = 0;
    virtual int cliqueCount(const HgPresolve& presolve) const = 0;
    virtual void rebuildAfterShrink(HgPresolve& presolve, HgPostsolveStack& postsolveStack,
                                    const std::vector<int>& newColIndex, const std::vector<int>& newRowIndex) const = 0;
    virtual void columnTransformed(HgPresolve& presolve, int col, double scale, double constant) const = 0;
    // A positive scale making every value integral within the tolerances
    // (down, up), or 0 when there is none.
    virtual double integralScale(const double* values, int numValues, double deltaDown, double deltaUp)
        const = 0;  // Asks the MIP solver's known-point check, when one is set, whether the
    // reductions so far removed the known point.
    virtual void checkKnownPoint(const HgPresolve& presolve, HgPostsolveStack& postsolveStack) const {}
};

}  // namespace linh::presolve
