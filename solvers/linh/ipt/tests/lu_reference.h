#pragma once
// Small dense references and random sparse matrices for the LU tests.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace linh {
namespace ipt {
namespace testing {

template <typename V>
auto& at(V& v, int i) {
    return v[static_cast<size_t>(i)];
}
template <typename T>
std::vector<T> filled(int n, T x) {
    return std::vector<T>(static_cast<size_t>(n), x);
}

using Dense = std::vector<std::vector<double>>;

inline Dense Zeros(int m) { return Dense(static_cast<size_t>(m), filled(m, 0.0)); }
inline double& entry(Dense& a, int i, int j) { return at(at(a, i), j); }
inline double entry(const Dense& a, int i, int j) { return at(at(a, i), j); }

// A square matrix in compressed columns.
struct CscMatrix {
    int m = 0;
    std::vector<int> begin, end, index;
    std::vector<double> value;

    Dense dense() const {
        Dense a = Zeros(m);
        for (int j = 0; j < m; ++j)
            for (int p = at(begin, j); p < at(end, j); ++p) entry(a, at(index, p), j) += at(value, p);
        return a;
    }
    // y = B x, or B' x.
    std::vector<double> multiply(const std::vector<double>& x, bool trans) const {
        std::vector<double> y = filled(m, 0.0);
        for (int j = 0; j < m; ++j)
            for (int p = at(begin, j); p < at(end, j); ++p) {
                if (trans)
                    at(y, j) += at(value, p) * at(x, at(index, p));
                else
                    at(y, at(index, p)) += at(value, p) * at(x, j);
            }
        return y;
    }
    // Column j as row indices and values.
    void column(int j, std::vector<int>& rows, std::vector<double>& vals) const {
        rows.assign(index.begin() + at(begin, j), index.begin() + at(end, j));
        vals.assign(value.begin() + at(begin, j), value.begin() + at(end, j));
    }
};

// Builds a matrix from dense rows (zeros are not stored).
inline CscMatrix FromDense(const Dense& a) {
    CscMatrix b;
    b.m = static_cast<int>(a.size());
    b.index.reserve(1);  // never a null array, even without entries
    b.value.reserve(1);
    for (int j = 0; j < b.m; ++j) {
        b.begin.push_back(static_cast<int>(b.index.size()));
        for (int i = 0; i < b.m; ++i)
            if (entry(a, i, j) != 0) {
                b.index.push_back(i);
                b.value.push_back(entry(a, i, j));
            }
        b.end.push_back(static_cast<int>(b.index.size()));
    }
    return b;
}

// A random sparse matrix with about `per_col` entries per column and a
// dominant entry on a random permutation, so that it is well conditioned.
inline Dense RandomSparseDense(int m, int per_col, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::uniform_int_distribution<int> row(0, m - 1);
    std::vector<int> perm(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) at(perm, i) = i;
    std::shuffle(perm.begin(), perm.end(), gen);
    Dense a = Zeros(m);
    for (int j = 0; j < m; ++j) {
        for (int k = 0; k < per_col; ++k) entry(a, row(gen), j) = val(gen);
        entry(a, at(perm, j), j) = 4.0 + val(gen);
    }
    return a;
}
inline CscMatrix RandomSparse(int m, int per_col, unsigned seed) {
    return FromDense(RandomSparseDense(m, per_col, seed));
}

inline std::vector<double> RandomVector(int m, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    std::vector<double> x = filled(m, 0.0);
    for (double& v : x) v = val(gen);
    return x;
}

inline double MaxAbsDiff(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace testing
}  // namespace ipt
}  // namespace linh
