/*
 * Appends the reductions that need more than one record, where order carries meaning: a reason row
 * goes in before its bound change, and payload records directly follow the record they complete.
 */
#include "solvers/plps/problem/reductions.h"

namespace plps {

void Reductions::fixCol(int col, double val, int reasonRow) {
    // The default of -1 logs no reason; the test is >= 0 because row 0 is a valid reason.
    if (reasonRow >= 0) add(0.0, reasonRow, kRowReason);
    add(val, kColFix, col);
}

void Reductions::changeColLB(int col, double val, int reasonRow) {
    if (reasonRow >= 0) add(0.0, reasonRow, kRowReason);
    add(val, kColLowerBound, col);
}

void Reductions::changeColUB(int col, double val, int reasonRow) {
    if (reasonRow >= 0) add(0.0, reasonRow, kRowReason);
    add(val, kColUpperBound, col);
}

void Reductions::fixColNegativeInfinity(int col, int n, const int* rows) {
    for (int k = 0; k < n; ++k) markRowRedundant(rows[k]);
    add(-1.0, kColFixInfinite, col);
}

void Reductions::fixColPositiveInfinity(int col, int n, const int* rows) {
    for (int k = 0; k < n; ++k) markRowRedundant(rows[k]);
    add(1.0, kColFixInfinite, col);
}

void Reductions::replaceCol(int col, int replacement, double factor, double offset) {
    // closeTransaction ends the latest transaction, so the caller must not have one of its own
    // open here.
    startTransaction();
    add(factor, kColReplace, col);
    add(offset, kColPayload, replacement);
    closeTransaction();
}

void Reductions::sparsify(int eqRow, int n, const std::pair<int, double>* pairs) {
    // The value n announces how many payload records follow, each with a scale as value and a
    // target row as row.
    add(n, eqRow, kRowSparsify);
    for (int k = 0; k < n; ++k) add(pairs[k].second, pairs[k].first, kRowPayload);
}

}  // namespace plps
