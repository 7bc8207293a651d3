/*
 * Chooses starting basic columns in four phases that share two records: rowperm, negative while a
 * row is uncovered, and active, cleared for columns that later phases must not try. The first two
 * phases look at values, and their order matters because they close rows to the ones after. The
 * matching sees only the sparsity pattern, so the m columns returned cover the rows but may still
 * be numerically dependent.
 */
#include "solvers/linh/ipt/guess_basis.h"

#include <cmath>
#include <limits>
#include <string>

#include "solvers/linh/ipt/sparse_utils.h"

namespace linh::ipt {

namespace {

bool IsPlusInfinity(double w) { return w == std::numeric_limits<double>::infinity(); }

// Phase 1: infinite-weight columns accepted when their pivot after a
// left-looking sparse elimination against the columns taken so far exceeds
// 1e-3. Returns the number accepted.
int TakeFreeColumns(const Model& model, const double* colweights, std::vector<int>& basis, std::vector<int>& rowperm,
                    std::vector<int>& active) {
    const int m = model.rows(), n = model.cols();
    const SparseMatrix& AI = model.AI();
    SparseMatrix L(m, 0);
    Vector work(m);
    std::vector<int> xi(usz(m)), marked(usz(m), -1), stack(usz(m));
    int count = 0;
    for (int j = 0; j < n + m; ++j) {
        if (!IsPlusInfinity(colweights[j])) continue;
        int top = m;
        // xi[top..m-1] collects the rows the column reaches through L, in elimination order;
        // stamping marked with j saves clearing it between columns.
        for (int p = AI.begin(j); p < AI.end(j); ++p) {
            const int r = AI.index(p);
            if (marked[usz(r)] != j)
                top = DepthFirstSearch(r, L.colptr(), L.rowidx(), rowperm.data(), top, xi.data(), marked.data(), j,
                                       stack.data());
        }
        // Only the reached rows are cleared, since work holds leftovers of earlier columns.
        for (int t = top; t < m; ++t) work[xi[usz(t)]] = 0.0;
        for (int p = AI.begin(j); p < AI.end(j); ++p) work[AI.index(p)] = AI.value(p);
        int pivot_row = -1;
        double pivot = 0.0;
        for (int t = top; t < m; ++t) {
            const int r = xi[usz(t)];
            const double x = work[r];
            if (x == 0.0) continue;
            // A covered row eliminates with its L column; an uncovered one competes for the
            // largest pivot.
            const int k = rowperm[usz(r)];
            if (k >= 0) {
                for (int p = L.begin(k); p < L.end(k); ++p) work[L.index(p)] -= x * L.value(p);
            } else if (std::fabs(x) > std::fabs(pivot)) {
                pivot = x;
                pivot_row = r;
            }
        }
        if (pivot_row >= 0 && std::fabs(pivot) > 1e-3) {
            // The basis position doubles as the column index in L, which holds because basis is
            // empty on entry and both grow together.
            rowperm[usz(pivot_row)] = static_cast<int>(basis.size());
            basis.push_back(j);
            for (int p = AI.begin(j); p < AI.end(j); ++p) {
                const int i = AI.index(p);
                if (rowperm[usz(i)] < 0 && work[i] != 0.0) L.push_back(i, work[i] / pivot);
            }
            L.add_column();
            ++count;
        }
        // Rejected columns are closed too, so infinite weights never reach the products in
        // TakeSingletons.
        active[usz(j)] = 0;
    }
    return count;
}

// Phase 2: for each uncovered row the heaviest column singleton, when it
// weighs at least half the row's heaviest entry.
int TakeSingletons(const Model& model, const double* colweights, std::vector<int>& basis, std::vector<int>& rowperm,
                   std::vector<int>& active) {
    const int m = model.rows();
    const SparseMatrix& AI = model.AI();
    const SparseMatrix& AIt = model.AIt();
    int count = 0;
    for (int i = 0; i < m; ++i) {
        if (rowperm[usz(i)] >= 0 || AIt.begin(i) == AIt.end(i)) continue;
        double rowmax = 0.0, best = 0.0;
        int jbest = -1;
        for (int p = AIt.begin(i); p < AIt.end(i); ++p) {
            const int j = AIt.index(p);
            if (!active[usz(j)]) continue;
            const double v = std::fabs(AIt.value(p)) * colweights[j];
            rowmax = std::max(rowmax, v);
            if (AI.end(j) - AI.begin(j) == 1 && v > best) {
                best = v;
                jbest = j;
            }
        }
        // With a heaviest entry of 8 a singleton of 4 is taken and one of 3.9 is not. A row whose
        // active entries all weigh zero is left to the later phases.
        if (best > 0.0 && best >= 0.5 * rowmax) {
            rowperm[usz(i)] = static_cast<int>(basis.size());
            basis.push_back(jbest);
            active[usz(jbest)] = 0;
            ++count;
        }
    }
    return count;
}

}  // namespace

std::vector<int> GuessBasis(const Control& control, const Model& model, const double* colweights) {
    const int m = model.rows(), n = model.cols();
    const SparseMatrix& AI = model.AI();
    std::vector<int> basis;
    std::vector<int> rowperm(usz(m), -1);
    std::vector<int> active(usz(n + m), 1);

    const int nfree = TakeFreeColumns(model, colweights, basis, rowperm, active);
    control.Debug(1, "Number of free variables in starting basis: " + std::to_string(nfree) + ";   ");
    const int nsingle = TakeSingletons(model, colweights, basis, rowperm, active);
    control.Debug(1, "Number of singletons in starting basis: " + std::to_string(nsingle) + ";   ");

    // Phase 3: matching of the open rows to the heaviest columns.
    const std::vector<int> perm = Sortperm(n + m, colweights, true);
    std::vector<int> jmatch(usz(m));
    // -2 closes a row to the matching, -1 leaves it open, and a value from 0 up will be the
    // matched column.
    for (int i = 0; i < m; ++i) jmatch[usz(i)] = rowperm[usz(i)] >= 0 ? -2 : -1;
    std::vector<int> cheap(AI.colptr(), AI.colptr() + n + m);
    std::vector<int> marks(usz(n + m), -1);
    std::vector<int> s1(usz(m + 1)), s2(usz(m + 1)), s3(usz(m + 1));
    int matched = 0, failed = 0;
    for (int j : perm) {
        if (!active[usz(j)]) continue;
        if (colweights[j] == 0.0) break;
        // An augmenting path may move earlier columns to other rows but keeps them matched, so
        // entries already in basis stay valid.
        if (AugmentingPath(j, AI.colptr(), AI.rowidx(), jmatch.data(), cheap.data(), marks.data(), s1.data(), s2.data(),
                           s3.data())) {
            basis.push_back(j);
            ++matched;
        } else {
            ++failed;
        }
        // Gives up at ten failures per row still open: with 3 open rows, at the 30th. With none
        // open the limit is 0 and the loop ends.
        if (failed >= 10 * (m - static_cast<int>(basis.size()))) break;
    }
    // m only marks the row as covered; it is no basis position.
    for (int i = 0; i < m; ++i)
        if (jmatch[usz(i)] >= 0) rowperm[usz(i)] = m;
    control.Debug(1, "Number of other columns matched: " + std::to_string(matched) +
                         ";   Number of other columns failed: " + std::to_string(failed) + ";   ");

    // Phase 4: slacks for the rows still open.
    for (int i = 0; i < m; ++i)
        if (rowperm[usz(i)] < 0) basis.push_back(n + i);
    return basis;
}

}  // namespace linh::ipt
