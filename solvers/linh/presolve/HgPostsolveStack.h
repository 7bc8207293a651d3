#pragma once
// The journal of presolve. Every reduction applied to the model is pushed as
// one typed record holding, in original row and column indices, the values
// its undo needs as they were before the reduction. Postsolve pops the
// records from the last to the first and turns a solution (and optionally a
// basis) of the reduced problem into one of the original problem. The stack
// also maps the rows and columns of the reduced problem to the original ones.
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/presolve/HgDataStack.h"
#include "solvers/linh/presolve/HgMatrixSlice.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::presolve {

class HgPostsolveStack {
public:
    // An original row or column index with a coefficient.
    struct Nonzero {
        int index;
        double value;
        Nonzero() = default;
        Nonzero(int i, double v) : index(i), value(v) {}
    };

    // Which side of a row holds.
    enum class RowType : int32_t {
        kAtLeast = 0,
        kAtMost = 1,
        kEquality = 2,
    };

    enum class ReductionType : uint8_t {
        kLinearTransform = 0,
        kFreeColSubstitution = 1,
        kDoubletonEquation = 2,
        kEqualityRowAddition = 3,
        kEqualityRowAdditions = 4,
        kSingletonRow = 5,
        kFixedCol = 6,
        kRedundantRow = 7,
        kForcingRow = 8,
        kForcingColumn = 9,
        kForcingColumnRemovedRow = 10,
        kDuplicateRow = 11,
        kDuplicateColumn = 12,
        kSlackColSubstitution = 13,
    };

    struct ReductionEntry {
        ReductionType type;
        uint64_t position;  // size of the value bytes right after the reduction was pushed
    };

    // ---- records (plain values, copied whole onto the value stack) ----

    // The original column is the reduced column times scale plus offset.
    struct LinearTransform {
        double scale;
        double offset;
        int col;
        void undo(const HgOptions& options, HgSolution& solution) const;
        void transformToPresolvedSpace(std::vector<double>& primalSol) const;
    };

    struct FreeColSubstitution {
        double rhs;
        double cost;
        int row;
        int col;
        RowType rowType;
        void undo(const HgOptions& options, const std::vector<Nonzero>& rowValues,
                  const std::vector<Nonzero>& colValues, HgSolution& solution, HgBasis& basis) const;
    };

    struct DoubletonEquation {
        double keptCoef;
        double substCoef;
        double rhs;
        double substLower;
        double substUpper;
        double substCost;
        int row;  // -1 when the equation is not a model row
        int substCol;
        int keptCol;
        bool keptLowerTightened;
        bool keptUpperTightened;
        RowType rowType;
        void undo(const HgOptions& options, const std::vector<Nonzero>& colValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct EqualityRowAddition {
        int row;
        int eqRow;
        double eqScale;
        void undo(const HgOptions& options, const std::vector<Nonzero>& eqRowValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct EqualityRowAdditions {
        int eqRow;
        void undo(const HgOptions& options, const std::vector<Nonzero>& eqRowValues,
                  const std::vector<Nonzero>& targetRows, HgSolution& solution, HgBasis& basis) const;
    };

    struct SingletonRow {
        double coef;
        int row;
        int col;
        bool colLowerTightened;
        bool colUpperTightened;
        void undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const;
    };

    struct FixedCol {
        double fixValue;
        double colCost;
        int col;
        HgBasisStatus fixType;
        void undo(const HgOptions& options, const std::vector<Nonzero>& colValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct RedundantRow {
        int row;
        void undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const;
    };

    struct ForcingRow {
        double side;
        int row;
        RowType rowType;
        void undo(const HgOptions& options, const std::vector<Nonzero>& rowValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct ForcingColumn {
        double colCost;
        double colBound;
        int col;
        bool atInfiniteUpper;
        bool colIntegral;
        void undo(const HgOptions& options, const std::vector<Nonzero>& colValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct ForcingColumnRemovedRow {
        double rhs;
        int row;
        void undo(const HgOptions& options, const std::vector<Nonzero>& rowValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    struct DuplicateRow {
        double duplicateRowScale;
        int duplicateRow;
        int row;
        bool rowLowerTightened;
        bool rowUpperTightened;
        void undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const;
    };

    // The merged column stands for col + colScale * duplicateCol.
    struct DuplicateColumn {
        double colScale;
        double colLower;
        double colUpper;
        double duplicateColLower;
        double duplicateColUpper;
        int col;
        int duplicateCol;
        bool colIntegral;
        bool duplicateColIntegral;
        bool okMerge(double tolerance) const;
        // An integer for the integer column near `value` at which the
        // continuous duplicate takes the rest of `merged` within its bounds.
        double integerWithinSplit(double value, double merged, double tolerance) const;
        void undo(const HgOptions& options, HgSolution& solution, HgBasis& basis) const;
        void undoFix(const HgOptions& options, HgSolution& solution, double mergedValue) const;
        void transformToPresolvedSpace(std::vector<double>& primalSol) const;
    };

    struct SlackColSubstitution {
        double rhs;
        int row;
        int col;
        void undo(const HgOptions& options, const std::vector<Nonzero>& rowValues, HgSolution& solution,
                  HgBasis& basis) const;
    };

    // ---- end of records ----

    // Index maps.
    void initializeIndexMaps(int numRow, int numCol);
    void compressIndexMaps(const std::vector<int>& newRowIndex, const std::vector<int>& newColIndex);

    std::size_t numReductions() const { return reductions.size(); }
    std::size_t reductionCount() const { return reductions.size(); }
    int originalRow(int row) const { return originalRowIndex[static_cast<std::size_t>(row)]; }
    int originalCol(int col) const { return originalColIndex[static_cast<std::size_t>(col)]; }
    bool isColTransformable(int origCol) const { return transformableCol[static_cast<std::size_t>(origCol)] != 0; }
    int getOrigNumRow() const { return originalNumRow; }
    // The cut rows a restart appends to the model get original indices
    // beyond the model's own; removing them restores the row map of the
    // model's rows.
    void appendCutsToModel(int numCuts);
    void removeCutsFromModel(int numCuts);
    int getOrigNumCol() const { return originalNumCol; }
    const std::vector<int>& getOrigRowsIndex() const { return originalRowIndex; }
    const std::vector<int>& getOrigColsIndex() const { return originalColIndex; }
    const std::vector<ReductionEntry>& getReductions() const { return reductions; }
    HgDataStack& getValueStack() { return valueStack; }

    // ---- pushes: indices are of the current problem, stored as original ----

    void linearTransform(int col, double scale, double offset) {
        valueStack.push(LinearTransform{scale, offset, origCol(col)});
        reductionAdded(ReductionType::kLinearTransform);
    }

    template <typename RowSlice, typename ColSlice>
    void freeColSubstitution(int row, int col, double rhs, double colCost, RowType rowType,
                             const HgMatrixSlice<RowSlice>& rowVec, const HgMatrixSlice<ColSlice>& colVec) {
        fillRowScratch(rowVec);
        fillColScratch(colVec);
        valueStack.push(FreeColSubstitution{rhs, colCost, origRow(row), origCol(col), rowType});
        valueStack.push(rowScratch);
        valueStack.push(colScratch);
        reductionAdded(ReductionType::kFreeColSubstitution);
    }

    template <typename ColSlice>
    void doubletonEquation(int row, int colSubst, int col, double coefSubst, double coef, double rhs, double substLower,
                           double substUpper, double substCost, bool lowerTightened, bool upperTightened,
                           RowType rowType, const HgMatrixSlice<ColSlice>& colVec) {
        fillColScratch(colVec);
        valueStack.push(DoubletonEquation{coef, coefSubst, rhs, substLower, substUpper, substCost,
                                          row == -1 ? -1 : origRow(row), origCol(colSubst), origCol(col),
                                          lowerTightened, upperTightened, rowType});
        valueStack.push(colScratch);
        reductionAdded(ReductionType::kDoubletonEquation);
    }

    template <typename RowSlice>
    void equalityRowAddition(int row, int addedEqRow, double eqRowScale, const HgMatrixSlice<RowSlice>& eqRowVec) {
        fillRowScratch(eqRowVec);
        valueStack.push(EqualityRowAddition{origRow(row), origRow(addedEqRow), eqRowScale});
        valueStack.push(rowScratch);
        reductionAdded(ReductionType::kEqualityRowAddition);
    }

    template <typename RowSlice>
    void equalityRowAdditions(int addedEqRow, const HgMatrixSlice<RowSlice>& eqRowVec,
                              const std::vector<Nonzero>& targetRows) {
        fillRowScratch(eqRowVec);
        valueStack.push(EqualityRowAdditions{origRow(addedEqRow)});
        valueStack.push(rowScratch);
        colScratch.clear();
        for (const Nonzero& t : targetRows) colScratch.emplace_back(origRow(t.index), t.value);
        valueStack.push(colScratch);
        reductionAdded(ReductionType::kEqualityRowAdditions);
    }

    void singletonRow(int row, int col, double coef, bool tightenedColLower, bool tightenedColUpper) {
        valueStack.push(SingletonRow{coef, origRow(row), origCol(col), tightenedColLower, tightenedColUpper});
        reductionAdded(ReductionType::kSingletonRow);
    }

    template <typename ColSlice>
    void removedFixedCol(int col, double fixValue, double colCost, const HgMatrixSlice<ColSlice>& colVec) {
        pushFixedCol(col, fixValue, colCost, HgBasisStatus::kNonbasic, colVec);
    }
    template <typename ColSlice>
    void fixedColAtLower(int col, double fixValue, double colCost, const HgMatrixSlice<ColSlice>& colVec) {
        pushFixedCol(col, fixValue, colCost, HgBasisStatus::kLower, colVec);
    }
    template <typename ColSlice>
    void fixedColAtUpper(int col, double fixValue, double colCost, const HgMatrixSlice<ColSlice>& colVec) {
        pushFixedCol(col, fixValue, colCost, HgBasisStatus::kUpper, colVec);
    }
    template <typename ColSlice>
    void fixedColAtZero(int col, double colCost, const HgMatrixSlice<ColSlice>& colVec) {
        pushFixedCol(col, 0.0, colCost, HgBasisStatus::kZero, colVec);
    }

    void redundantRow(int row) {
        valueStack.push(RedundantRow{origRow(row)});
        reductionAdded(ReductionType::kRedundantRow);
    }

    template <typename RowSlice>
    void forcingRow(int row, const HgMatrixSlice<RowSlice>& rowVec, double side, RowType rowType) {
        fillRowScratch(rowVec);
        valueStack.push(ForcingRow{side, origRow(row), rowType});
        valueStack.push(rowScratch);
        reductionAdded(ReductionType::kForcingRow);
    }

    template <typename ColSlice>
    void forcingColumn(int col, const HgMatrixSlice<ColSlice>& colVec, double cost, double boundVal,
                       bool atInfiniteUpper, bool colIntegral) {
        fillColScratch(colVec);
        valueStack.push(ForcingColumn{cost, boundVal, origCol(col), atInfiniteUpper, colIntegral});
        valueStack.push(colScratch);
        reductionAdded(ReductionType::kForcingColumn);
    }

    template <typename RowSlice>
    void forcingColumnRemovedRow(int forcingCol, int row, double rhs, const HgMatrixSlice<RowSlice>& rowVec) {
        rowScratch.clear();
        for (const HgSliceEntry e : rowVec)
            if (e.index() != forcingCol) rowScratch.emplace_back(origCol(e.index()), e.value());
        valueStack.push(ForcingColumnRemovedRow{rhs, origRow(row)});
        valueStack.push(rowScratch);
        reductionAdded(ReductionType::kForcingColumnRemovedRow);
    }

    void duplicateRow(int row, bool rowUpperTightened, bool rowLowerTightened, int duplicateRow, double dupRowScale) {
        valueStack.push(
            DuplicateRow{dupRowScale, origRow(duplicateRow), origRow(row), rowLowerTightened, rowUpperTightened});
        reductionAdded(ReductionType::kDuplicateRow);
    }

    // Pushes the merge only when postsolve can split every merged value;
    // the caller must not merge the columns when this returns false.
    bool duplicateColumn(double colScale, double colLower, double colUpper, double duplicateColLower,
                         double duplicateColUpper, int col, int duplicateCol, bool colIntegral,
                         bool duplicateColIntegral, double tolerance);

    template <typename RowSlice>
    void slackColSubstitution(int row, int col, double rhs, const HgMatrixSlice<RowSlice>& rowVec) {
        fillRowScratch(rowVec);
        valueStack.push(SlackColSubstitution{rhs, origRow(row), origCol(col)});
        valueStack.push(rowScratch);
        reductionAdded(ReductionType::kSlackColSubstitution);
    }

    // ---- postsolve ----

    // Undoes every reduction on a solution (and a valid basis) of the reduced
    // problem. With keepStack the stack's own read position is untouched.
    // reportCol >= 0 logs that column's value around every reduction.
    void undo(const HgOptions& options, HgSolution& solution, HgBasis& basis, int reportCol = -1,
              bool keepStack = true);
    // Primal values only.
    void undoPrimal(const HgOptions& options, HgSolution& solution, int reportCol = -1, bool keepStack = true);
    // Undoes the reductions numReductions and above of a solution in the
    // current reduced space; a solution of another size is left unchanged.
    void undoUntil(const HgOptions& options, HgSolution& solution, HgBasis& basis, std::size_t numReductions);
    // Original-space primal values mapped into the reduced space.
    std::vector<double> getReducedPrimalSolution(const std::vector<double>& originalValues);

    template <typename T>
    static void undoIterateBackwards(std::vector<T>& values, const std::vector<int>& index, int origSize) {
        values.resize(static_cast<std::size_t>(origSize));
        for (std::size_t i = index.size(); i-- > 0;) values[static_cast<std::size_t>(index[i])] = values[i];
    }

private:
    int origRow(int row) const { return originalRowIndex[static_cast<std::size_t>(row)]; }
    int origCol(int col) const { return originalColIndex[static_cast<std::size_t>(col)]; }

    template <typename RowSlice>
    void fillRowScratch(const HgMatrixSlice<RowSlice>& rowVec) {
        rowScratch.clear();
        for (const HgSliceEntry e : rowVec) rowScratch.emplace_back(origCol(e.index()), e.value());
    }
    template <typename ColSlice>
    void fillColScratch(const HgMatrixSlice<ColSlice>& colVec) {
        colScratch.clear();
        for (const HgSliceEntry e : colVec) colScratch.emplace_back(origRow(e.index()), e.value());
    }
    template <typename ColSlice>
    void pushFixedCol(int col, double fixValue, double colCost, HgBasisStatus status,
                      const HgMatrixSlice<ColSlice>& colVec) {
        fillColScratch(colVec);
        valueStack.push(FixedCol{fixValue, colCost, origCol(col), status});
        valueStack.push(colScratch);
        reductionAdded(ReductionType::kFixedCol);
    }

    void reductionAdded(ReductionType type) { reductions.push_back({type, valueStack.size()}); }

    // Moves reduced-space values, duals and statuses to their original indices.
    void scatterIntoOriginalSpace(HgSolution& solution, HgBasis& basis) const;
    // The traversal shared by the undo forms, popping from `values`.
    void undoReductions(const HgOptions& options, HgSolution& solution, HgBasis& basis, HgDataStack& values,
                        std::size_t stopAt, int reportCol, bool logUnknown);

    HgDataStack valueStack;
    std::vector<ReductionEntry> reductions;
    std::vector<int> originalColIndex;
    std::vector<int> originalRowIndex;
    std::vector<uint8_t> transformableCol;
    std::vector<Nonzero> rowScratch;
    std::vector<Nonzero> colScratch;
    int originalNumCol = -1;
    int originalNumRow = -1;
};

}  // namespace linh::presolve
