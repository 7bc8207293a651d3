#pragma once
// Dense references for the LINH linear algebra tests: a square matrix with
// its LU factorisation by partial pivoting, solves with the matrix and its
// transpose, the numerical rank, and dense products.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace linh_test {

class DenseMatrix {
public:
    DenseMatrix() = default;
    DenseMatrix(int rows, int cols) : rows_(rows), cols_(cols), a_(static_cast<size_t>(rows * cols), 0.0) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    double& at(int i, int j) { return a_.data()[i * cols_ + j]; }
    double at(int i, int j) const { return a_.data()[i * cols_ + j]; }

    // y = A x
    std::vector<double> times(const std::vector<double>& x) const {
        std::vector<double> y(static_cast<size_t>(rows_), 0.0);
        for (int i = 0; i < rows_; i++)
            for (int j = 0; j < cols_; j++) y.data()[i] += at(i, j) * x.data()[j];
        return y;
    }
    // y = x A
    std::vector<double> transposeTimes(const std::vector<double>& x) const {
        std::vector<double> y(static_cast<size_t>(cols_), 0.0);
        for (int i = 0; i < rows_; i++)
            for (int j = 0; j < cols_; j++) y.data()[j] += x.data()[i] * at(i, j);
        return y;
    }

    // Rank by Gaussian elimination with full pivoting; entries below
    // `tolerance` times the largest magnitude count as zero.
    int rank(double tolerance = 1e-9) const {
        DenseMatrix w = *this;
        double scale = 0;
        for (double v : w.a_) scale = std::max(scale, std::fabs(v));
        if (scale == 0) return 0;
        std::vector<char> row_used(static_cast<size_t>(rows_), 0), col_used(static_cast<size_t>(cols_), 0);
        int r = 0;
        for (int step = 0; step < std::min(rows_, cols_); step++) {
            int pi = -1, pj = -1;
            double best = tolerance * scale;
            for (int i = 0; i < rows_; i++) {
                if (row_used.data()[i]) continue;
                for (int j = 0; j < cols_; j++) {
                    if (col_used.data()[j]) continue;
                    if (std::fabs(w.at(i, j)) > best) {
                        best = std::fabs(w.at(i, j));
                        pi = i;
                        pj = j;
                    }
                }
            }
            if (pi < 0) break;
            row_used.data()[pi] = col_used.data()[pj] = 1;
            r++;
            for (int i = 0; i < rows_; i++) {
                if (row_used.data()[i]) continue;
                const double m = w.at(i, pj) / w.at(pi, pj);
                for (int j = 0; j < cols_; j++) w.at(i, j) -= m * w.at(pi, j);
            }
        }
        return r;
    }

    // Solves A x = b (or x A = b with transpose) for a square nonsingular A by
    // partial pivoting.
    std::vector<double> solve(std::vector<double> b, bool transpose = false) const {
        const int n = rows_;
        DenseMatrix w(n, n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) w.at(i, j) = transpose ? at(j, i) : at(i, j);
        for (int k = 0; k < n; k++) {
            int p = k;
            for (int i = k + 1; i < n; i++)
                if (std::fabs(w.at(i, k)) > std::fabs(w.at(p, k))) p = i;
            if (p != k) {
                for (int j = 0; j < n; j++) std::swap(w.at(k, j), w.at(p, j));
                std::swap(b.data()[k], b.data()[p]);
            }
            for (int i = k + 1; i < n; i++) {
                const double m = w.at(i, k) / w.at(k, k);
                if (m == 0) continue;
                for (int j = k; j < n; j++) w.at(i, j) -= m * w.at(k, j);
                b.data()[i] -= m * b.data()[k];
            }
        }
        for (int k = n - 1; k >= 0; k--) {
            double s = b.data()[k];
            for (int j = k + 1; j < n; j++) s -= w.at(k, j) * b.data()[j];
            b.data()[k] = s / w.at(k, k);
        }
        return b;
    }

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<double> a_;
};

// Largest magnitude of a - b, relative to 1 + the largest magnitude of b.
inline double relativeError(const std::vector<double>& a, const std::vector<double>& b) {
    double err = 0, scale = 1;
    for (size_t i = 0; i < a.size(); i++) {
        err = std::max(err, std::fabs(a.data()[i] - b.data()[i]));
        scale = std::max(scale, std::fabs(b.data()[i]));
    }
    return err / scale;
}

}  // namespace linh_test
