/*
 * Measures how well fresh LU factors reproduce the matrix they were computed from. Factorize lets
 * the virtual _Factorize fill the factors and permutations, rebuilds the permuted matrix, then
 * solves with it and with its transpose; the larger relative residual becomes stability_. Dot is
 * an independent helper for indexed vectors.
 */
#include "solvers/linh/ipt/lu_update.h"

#include <algorithm>
#include <cmath>

namespace linh::ipt {

namespace {

// B with rows renumbered by position and unit columns at dependent positions.
SparseMatrix PermutedMatrix(int m, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                            const std::vector<int>& rowperm, const std::vector<int>& colperm,
                            const std::vector<int>& dependent) {
    // rowperm maps positions to original rows, so entries need its inverse: with rowperm {2, 0,
    // 1}, original row 2 lands at position 0.
    std::vector<int> rowperm_inv = InversePerm(rowperm);
    std::vector<char> is_dependent(usz(m), 0);
    for (int k : dependent) is_dependent[usz(k)] = 1;
    SparseMatrix b(m, 0);
    for (int k = 0; k < m; ++k) {
        if (is_dependent[usz(k)]) {
            b.push_back(k, 1.0);
        } else {
            const int j = colperm[usz(k)];
            for (int p = Bbegin[j]; p < Bend[j]; ++p) b.push_back(rowperm_inv[usz(Bi[p])], Bx[p]);
        }
        b.add_column();
    }
    return b;
}

}  // namespace

void LuFactorization::Factorize(int dim, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                                double pivottol, bool strict_abs_pivottol, SparseMatrix* L, SparseMatrix* U,
                                std::vector<int>* rowperm, std::vector<int>* colperm,
                                std::vector<int>* dependent_cols) {
    _Factorize(dim, Bbegin, Bend, Bi, Bx, pivottol, strict_abs_pivottol, L, U, rowperm, colperm, dependent_cols);
    const int m = static_cast<int>(rowperm->size());
    const SparseMatrix b = PermutedMatrix(m, Bbegin, Bend, Bi, Bx, *rowperm, *colperm, *dependent_cols);
    const double onenorm = Onenorm(b);
    const double infnorm = Infnorm(b);

    // Forward: signs of the right-hand side chosen to make the solution grow.
    Vector x(m), r(m);
    for (int i = 0; i < m; ++i) {
        // The sign follows what elimination has left in x[i], so the magnitude grows by 1: -0.5
        // gives r[i] = -1 and x[i] = -1.5.
        r[i] = x[i] >= 0 ? 1.0 : -1.0;
        x[i] += r[i];
        for (int p = L->begin(i); p < L->end(i); ++p) x[L->index(p)] -= L->value(p) * x[i];
    }
    TriangularSolve(*U, x, 'n', "upper", 0);
    MultiplyAdd(b, x, -1.0, r, 'n');
    // r now holds the residual. The m below is the one-norm of the right-hand side, whose entries
    // are all 1 or -1.
    const double err1 = Onenorm(r) / (m + Onenorm(x) * onenorm);

    // Transposed.
    x = 0.0;
    for (int i = 0; i < m; ++i) {
        double sum = 0.0;  // x[i] is still 0, so the diagonal adds nothing
        for (int p = U->begin(i); p < U->end(i); ++p) sum += U->value(p) * x[U->index(p)];
        x[i] -= sum;
        // The sign is chosen on the numerator, before the diagonal, stored last in the column,
        // divides it.
        r[i] = x[i] >= 0 ? 1.0 : -1.0;
        x[i] += r[i];
        x[i] /= U->value(U->end(i) - 1);
    }
    TriangularSolve(*L, x, 't', "lower", 1);
    MultiplyAdd(b, x, -1.0, r, 't');
    // The infinity norm of b is the one-norm of its transpose, which this solve used.
    const double err2 = Onenorm(r) / (m + Onenorm(x) * infnorm);
    stability_ = std::max(err1, err2);
}

double Dot(const IndexedVector& x, const Vector& y) {
    double d = 0.0;
    if (x.sparse()) {
        const int* pattern = x.pattern();
        for (int k = 0; k < x.nnz(); ++k) d += x[pattern[k]] * y[pattern[k]];
    } else {
        for (int p = 0; p < x.size(); ++p) d += x[p] * y[p];
    }
    return d;
}

}  // namespace linh::ipt
