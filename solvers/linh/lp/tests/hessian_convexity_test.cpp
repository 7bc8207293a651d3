// The convexity test of a Hessian against eigenvalues computed here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgHessianUtils.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using Dense = std::vector<std::vector<double>>;

// The normal form of a symmetric matrix: lower triangle, diagonal first.
HgHessian lowerTriangle(const Dense& q) {
    HgHessian hessian;
    hessian.dim_ = static_cast<int>(q.size());
    hessian.start_ = {0};
    for (size_t col = 0; col < q.size(); col++) {
        for (size_t row = col; row < q.size(); row++) {
            if (row > col && q[row][col] == 0) continue;
            hessian.index_.push_back(static_cast<int>(row));
            hessian.value_.push_back(q[row][col]);
        }
        hessian.start_.push_back(static_cast<int>(hessian.index_.size()));
    }
    return hessian;
}

// The smallest eigenvalue of D^-1/2 Q D^-1/2 (D the diagonal of Q, every
// entry positive) by cyclic Jacobi rotations.
double smallestScaledEigenvalue(Dense a) {
    const size_t n = a.size();
    std::vector<double> d(n);
    for (size_t i = 0; i < n; i++) d[i] = a[i][i];
    for (size_t i = 0; i < n; i++)
        for (size_t j = 0; j < n; j++) a[i][j] /= std::sqrt(d[i] * d[j]);
    for (int sweep = 0; sweep < 100; sweep++) {
        double off = 0;
        for (size_t i = 0; i < n; i++)
            for (size_t j = i + 1; j < n; j++) off += a[i][j] * a[i][j];
        if (off < 1e-30) break;
        for (size_t p = 0; p < n; p++) {
            for (size_t r = p + 1; r < n; r++) {
                if (a[p][r] == 0) continue;
                const double theta = (a[r][r] - a[p][p]) / (2 * a[p][r]);
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1);
                const double s = t * c;
                for (size_t k = 0; k < n; k++) {
                    const double akp = a[k][p];
                    const double akr = a[k][r];
                    a[k][p] = c * akp - s * akr;
                    a[k][r] = s * akp + c * akr;
                }
                for (size_t k = 0; k < n; k++) {
                    const double apk = a[p][k];
                    const double ark = a[r][k];
                    a[p][k] = c * apk - s * ark;
                    a[r][k] = s * apk + c * ark;
                }
            }
        }
    }
    double smallest = a[0][0];
    for (size_t i = 1; i < n; i++) smallest = std::min(smallest, a[i][i]);
    return smallest;
}

Dense negated(Dense q) {
    for (auto& row : q)
        for (double& v : row) v = -v;
    return q;
}

struct ConvexCase {
    const char* name;
    Dense q;
    bool convex;
    const char* reason;
};

TEST(linh_hessian_convexity, the_whole_matrix_decides_and_the_reason_is_logged) {
    const ConvexCase cases[] = {
        // min -5x0 - 8x1 + [3x0^2 + 12x0x1 + 2x1^2]/2: positive diagonal,
        // eigenvalues 8.52 and -3.52.
        {"indefinite with a positive diagonal", {{3, 6}, {6, 2}}, false, "in row 1 and column 0 exceeds the root"},
        {"singular and semidefinite", {{1, 1}, {1, 1}}, true, nullptr},
        {"negative diagonal", {{1, 0}, {0, -2}}, false, "Hessian has diagonal entry"},
        {"coupled to a zero diagonal", {{0, 1}, {1, 4}}, false, "in row 1 and column 0 exceeds the root 0"},
        {"diagonal with zeros", {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, true, nullptr},
        // Every 2 x 2 minor is positive; x = (1, 1, 1) gives 3 - 3.6 < 0.
        {"indefinite only as a whole",
         {{1, -0.6, -0.6}, {-0.6, 1, -0.6}, {-0.6, -0.6, 1}},
         false,
         "Hessian has a direction of negative curvature"},
        // Eigenvalues 1 and 1 +- 0.7 sqrt(2): definite, not diagonally dominant.
        {"definite as a whole", {{1, 0.7, 0}, {0.7, 1, 0.7}, {0, 0.7, 1}}, true, nullptr},
        // Rank one, (1, 2, 3)(1, 2, 3)': the factor meets zero pivots.
        {"rank one", {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}, true, nullptr},
    };
    for (const ConvexCase& c : cases) {
        for (const ObjSense sense : {ObjSense::kMinimize, ObjSense::kMaximize}) {
            SCOPED_TRACE(std::string(c.name) + (sense == ObjSense::kMinimize ? " (min)" : " (max)"));
            testing::linh_log_root root;
            HgOptions options;
            const HgHessian hessian = lowerTriangle(sense == ObjSense::kMinimize ? c.q : negated(c.q));
            EXPECT_EQ(okHessianConvex(options, hessian, sense), c.convex);
            if (c.reason == nullptr) continue;
            EXPECT_TRUE(root.log().contains_part(c.reason));
            EXPECT_TRUE(root.log().contains_part(sense == ObjSense::kMinimize
                                                     ? "so is not positive semidefinite for minimization"
                                                     : "so is not negative semidefinite for maximization"));
        }
    }
}

TEST(linh_hessian_convexity, random_matrices_agree_with_their_eigenvalues) {
    // Q = B S B' with integer B, n x k: with S in {0, 1} semidefinite (often
    // singular); with S = (1, ..., 1, -1/2) and k <= n mostly indefinite. The
    // rows and columns are scaled so that the diagonal is not a unit one.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> entry(-3, 3);
    std::uniform_int_distribution<int> bit(0, 1);
    std::uniform_real_distribution<double> column_scale(0.01, 100);
    int convex = 0;
    int non_convex = 0;
    for (int trial = 0; trial < 400; trial++) {
        const int n = 2 + trial % 6;
        const bool semidefinite = trial % 2 == 0;
        const int k = semidefinite ? 1 + (trial / 2) % (n + 1) : 2 + (trial / 2) % (n - 1);
        Dense b(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(k)));
        for (auto& row : b)
            for (double& v : row) v = entry(random);
        std::vector<double> s(static_cast<size_t>(k), 1.0);
        for (double& v : s) v = semidefinite ? bit(random) : 1.0;
        if (!semidefinite) s.back() = -0.5;
        std::vector<double> scale(static_cast<size_t>(n));
        for (double& v : scale) v = column_scale(random);
        Dense q(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
        bool positive_diagonal = true;
        for (size_t i = 0; i < q.size(); i++) {
            for (size_t j = 0; j < q.size(); j++) {
                for (size_t l = 0; l < s.size(); l++) q[i][j] += b[i][l] * s[l] * b[j][l];
                q[i][j] *= scale[i] * scale[j];
            }
            positive_diagonal = positive_diagonal && q[i][i] > 0;
        }
        // The eigenvalues of the scaled matrix need a positive diagonal;
        // whatever is decided nearer than 1e-6 to the boundary is rounding.
        if (!positive_diagonal) continue;
        const double smallest = smallestScaledEigenvalue(q);
        if (std::fabs(smallest) < 1e-6 && smallest < -1e-12) continue;
        SCOPED_TRACE("trial " + std::to_string(trial) + ": smallest eigenvalue " + std::to_string(smallest));
        testing::linh_log_root root;
        const bool expected = smallest >= -1e-12;
        EXPECT_EQ(okHessianConvex(HgOptions(), lowerTriangle(q), ObjSense::kMinimize), expected);
        EXPECT_EQ(okHessianConvex(HgOptions(), lowerTriangle(negated(q)), ObjSense::kMaximize), expected);
        (expected ? convex : non_convex)++;
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(convex, 50);
    EXPECT_GT(non_convex, 50);
}

// Whether Q - shift I has a Cholesky factor (is positive definite).
bool definiteBelow(const Dense& q, double shift) {
    const size_t n = q.size();
    Dense l(n, std::vector<double>(n, 0.0));
    for (size_t j = 0; j < n; j++) {
        double d = q[j][j] - shift;
        for (size_t k = 0; k < j; k++) d -= l[j][k] * l[j][k];
        if (!(d > 0)) return false;
        l[j][j] = std::sqrt(d);
        for (size_t i = j + 1; i < n; i++) {
            double v = q[i][j];
            for (size_t k = 0; k < j; k++) v -= l[i][k] * l[j][k];
            l[i][j] = v / l[j][j];
        }
    }
    return true;
}

// The smallest eigenvalue of Q itself, by bisection on the shift.
double smallestEigenvalue(const Dense& q) {
    double top = 0.0;
    for (size_t i = 0; i < q.size(); i++) top = std::max(top, std::fabs(q[i][i]));
    double lo = -top * static_cast<double>(q.size());
    double hi = top * static_cast<double>(q.size());
    for (int round = 0; round < 200; round++) {
        const double mid = 0.5 * (lo + hi);
        (definiteBelow(q, mid) ? lo : hi) = mid;
    }
    return lo;
}

// 2 F F' (F of n x k, entries in [-0.3, 0.3]) less `curvature` u u' with u
// a unit vector, written with `decimals` places.
Dense roundedFactorModel(int n, int k, int decimals, double curvature, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> entry(-0.3, 0.3);
    Dense f(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(k)));
    for (auto& row : f)
        for (double& v : row) v = entry(random);
    // u orthogonal to F's columns: Q's eigenvalue along it is -curvature.
    std::vector<double> u(static_cast<size_t>(n));
    for (double& v : u) v = entry(random);
    Dense basis;
    for (size_t l = 0; l < static_cast<size_t>(k); l++) {
        std::vector<double> b(static_cast<size_t>(n));
        for (size_t i = 0; i < b.size(); i++) b[i] = f[i][l];
        for (const auto& e : basis) {
            double dot = 0.0;
            for (size_t i = 0; i < b.size(); i++) dot += b[i] * e[i];
            for (size_t i = 0; i < b.size(); i++) b[i] -= dot * e[i];
        }
        double length = 0.0;
        for (double v : b) length += v * v;
        for (double& v : b) v /= std::sqrt(length);
        basis.push_back(b);
    }
    for (const auto& e : basis) {
        double dot = 0.0;
        for (size_t i = 0; i < u.size(); i++) dot += u[i] * e[i];
        for (size_t i = 0; i < u.size(); i++) u[i] -= dot * e[i];
    }
    double norm = 0.0;
    for (double v : u) norm += v * v;
    const double unit = std::pow(10.0, decimals);
    Dense q(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (size_t i = 0; i < q.size(); i++) {
        for (size_t j = 0; j < q.size(); j++) {
            double v = -curvature * u[i] * u[j] / norm;
            for (size_t l = 0; l < f[i].size(); l++) v += 2.0 * f[i][l] * f[j][l];
            q[i][j] = std::nearbyint(v * unit) / unit;
        }
    }
    return q;
}

TEST(linh_hessian_convexity, rounding_in_the_data_is_no_negative_curvature) {
    // A covariance of k < n factors written with d decimals has eigenvalues
    // of about -10^-d from the rounding alone: semidefinite. The same less
    // a direction of curvature -1e-3 (far more than rounding gives) is not.
    struct Case {
        int n;
        int k;
        int decimals;
    };
    const Case cases[] = {{10, 3, 10}, {5, 1, 6}, {20, 2, 8}, {40, 5, 12}, {40, 4, 6}, {12, 3, 7}};
    int indefinite = 0;
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 5; seed++) {
            SCOPED_TRACE("n " + std::to_string(c.n) + ", k " + std::to_string(c.k) + ", " + std::to_string(c.decimals) +
                         " decimals, seed " + std::to_string(seed));
            testing::linh_log_root root;
            const Dense q = roundedFactorModel(c.n, c.k, c.decimals, 0.0, seed);
            if (smallestEigenvalue(q) < 0) indefinite++;
            EXPECT_TRUE(okHessianConvex(HgOptions(), lowerTriangle(q), ObjSense::kMinimize));
            EXPECT_TRUE(okHessianConvex(HgOptions(), lowerTriangle(negated(q)), ObjSense::kMaximize));
            const Dense bent = roundedFactorModel(c.n, c.k, c.decimals, 1e-3, seed);
            EXPECT_LT(smallestEigenvalue(bent), -9e-4);
            EXPECT_FALSE(okHessianConvex(HgOptions(), lowerTriangle(bent), ObjSense::kMinimize));
            EXPECT_TRUE(root.log().contains_part("so is not positive semidefinite for minimization"));
        }
    }
    // The rounding does make most of them indefinite.
    EXPECT_GT(indefinite, 15);
}

// The second-difference matrix of a chain, with an arrow column in front: a
// factor in the given order would fill completely.
Dense chainWithArrow(int n, double chain_diagonal) {
    Dense q(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
    for (size_t i = 1; i < q.size(); i++) {
        q[i][i] = chain_diagonal;
        if (i + 1 < q.size()) q[i][i + 1] = q[i + 1][i] = -1;
        q[0][i] = q[i][0] = 0.005;
    }
    q[0][0] = 1;
    return q;
}

TEST(linh_hessian_convexity, long_sparse_chains_are_factored) {
    // Diagonal 2.5: definite (the chain's eigenvalues exceed 0.5, the arrow
    // takes less); 1.9 puts the smallest one near -0.1.
    testing::linh_log_root root;
    EXPECT_TRUE(okHessianConvex(HgOptions(), lowerTriangle(chainWithArrow(3000, 2.5)), ObjSense::kMinimize));
    EXPECT_FALSE(okHessianConvex(HgOptions(), lowerTriangle(chainWithArrow(3000, 1.9)), ObjSense::kMinimize));
    EXPECT_TRUE(root.log().contains_part("Hessian has a direction of negative curvature"));
}

}  // namespace
}  // namespace linh
