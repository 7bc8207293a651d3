#pragma once
// plps::Reductions: the transaction log of one presolve method. A method
// never changes the problem; it records every reduction it wants as small
// fixed-size records grouped into transactions, which the problem update
// checks against its locks and applies in order.
//
// A record (value, row, col) is a matrix-entry change when row >= 0 and
// col >= 0, a column record when row < 0 (row holds a ColumnCode, col the
// column), a row record when col < 0 (col holds a RowCode, row the row).

#include <cstdint>
#include <utility>
#include <vector>

namespace plps {

enum ColumnCode : std::int32_t {
    kColPayload = -1,
    kColLowerBound = -3,
    kColUpperBound = -4,
    kColFix = -5,
    kColLock = -6,
    kColAggregateFree = -8,
    kColBoundsLock = -9,
    kColReplace = -10,
    kColObjectiveSubstitution = -11,
    kColParallel = -12,
    kColImpliedInteger = -13,
    kColFixInfinite = -14,
    kColDominating = -15,
    kColProbingLowerReason = -16,
    kColProbingUpperReason = -17,
};

enum RowCode : std::int32_t {
    kRowPayload = -1,
    kRowRhs = -2,
    kRowLhs = -3,
    kRowRedundant = -4,
    kRowLock = -5,
    kRowRhsInfinite = -7,
    kRowLhsInfinite = -8,
    kRowSparsify = -9,
    kRowRhsParallel = -10,
    kRowLhsParallel = -11,
    kRowBoundChangeCause = -12,
    kRowReason = -13,
    kRowGcd = -14,
    kRowImpliedBounds = -15,
    kRowParallelRemaining = -16,
};

struct Reduction {
    double value = 0.0;
    std::int32_t row = 0;
    std::int32_t col = 0;
    friend bool operator==(const Reduction&, const Reduction&) = default;
};

class Reductions {
public:
    struct Transaction {
        int start = 0;
        int end = -1;  // one past the last record; -1 while open
        friend bool operator==(const Transaction&, const Transaction&) = default;
    };

    void lockCol(int col) { add(0.0, kColLock, col); }
    void lockColBounds(int col) { add(0.0, kColBoundsLock, col); }
    void lockRow(int row) { add(0.0, row, kRowLock); }
    void fixCol(int col, double val, int reasonRow = -1);
    void changeColLB(int col, double val, int reasonRow = -1);
    void changeColUB(int col, double val, int reasonRow = -1);
    void changeRowLHS(int row, double val) { add(val, row, kRowLhs); }
    void changeRowRHS(int row, double val) { add(val, row, kRowRhs); }
    void changeRowLHSInf(int row) { add(0.0, row, kRowLhsInfinite); }
    void changeRowRHSInf(int row) { add(0.0, row, kRowRhsInfinite); }
    void markRowRedundant(int row) { add(0.0, row, kRowRedundant); }
    void changeMatrixEntry(int row, int col, double val) { add(val, row, col); }
    void substituteColInObjective(int col, int row) { add(row, kColObjectiveSubstitution, col); }
    void aggregateFreeCol(int col, int row) { add(row, kColAggregateFree, col); }
    void impliedInteger(int col) { add(0.0, kColImpliedInteger, col); }
    void mark_parallel_cols(int removed, int kept) { add(kept, kColParallel, removed); }
    void fixColNegativeInfinity(int col, int n, const int* rows);
    void fixColPositiveInfinity(int col, int n, const int* rows);
    // Opens and closes a transaction of its own: col = factor * replacement + offset.
    void replaceCol(int col, int replacement, double factor, double offset);
    // (targetRow, scale) pairs.
    void sparsify(int eqRow, int n, const std::pair<int, double>* pairs);
    void parallel_remaining_row(int row) { add(0.0, row, kRowParallelRemaining); }
    void bound_change_caused_by_row(int kept, int source) { add(kept, source, kRowBoundChangeCause); }
    void change_row_lhs_parallel(int row, double val) { add(val, row, kRowLhsParallel); }
    void change_row_rhs_parallel(int row, double val) { add(val, row, kRowRhsParallel); }
    void submit_gcd(int row, double gcd) { add(gcd, row, kRowGcd); }
    void impliedBounds(bool flag, int row) { add(flag ? 1.0 : 0.0, row, kRowImpliedBounds); }
    void reason_probing_lower_bound_change(int a, int b) { add(a, kColProbingLowerReason, b); }
    void reason_probing_upper_bound_change(int a, int b) { add(b, kColProbingUpperReason, a); }
    // A record in the log's layout, for methods that write theirs directly.
    void add(double value, int row, int col) { m_records.push_back({value, row, col}); }

    void startTransaction() { m_transactions.push_back({static_cast<int>(m_records.size()), -1}); }
    void closeTransaction() { m_transactions.back().end = static_cast<int>(m_records.size()); }

    const std::vector<Reduction>& records() const { return m_records; }
    const std::vector<Transaction>& transactions() const { return m_transactions; }
    std::size_t size() const { return m_records.size(); }
    void clear() {
        m_records.clear();
        m_transactions.clear();
    }

private:
    std::vector<Reduction> m_records;
    std::vector<Transaction> m_transactions;
};

}  // namespace plps
