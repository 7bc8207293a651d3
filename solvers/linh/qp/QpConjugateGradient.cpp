#include "solvers/linh/qp/QpConjugateGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// The solve ends once the residual's norm is this share of rg's.
constexpr double kResidualShare = 1e-10;
// The share of the gradient's norm below which a reduced gradient is
// rounding.
constexpr double kRoundingShare = 1e-10;
// The iteration cap, in multiples of the dimension (rounding makes CG take
// more than the k iterations it takes in exact arithmetic).
constexpr int kIterationsPerDimension = 2;
// The time limit is read every this many iterations.
constexpr int kTimeCheckInterval = 8;

double dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i++) sum += a[i] * b[i];
    return sum;
}

// A dense null-space vector as the sparse vector the Z products take,
// divided by its largest magnitude, which is returned (0 for a zero
// vector). The basis solves drop entries below a fixed size: the small
// vectors of the last iterations, unscaled, would lose theirs.
double toSparse(const std::vector<double>& dense, QpVector& sparse) {
    sparse.reset();
    sparse.reserve(static_cast<int>(dense.size()));
    sparse.dim = static_cast<int>(dense.size());
    double largest = 0.0;
    for (const double value : dense) largest = std::max(largest, std::fabs(value));
    if (!(largest > 0.0)) return 0.0;
    for (size_t i = 0; i < dense.size(); i++) {
        if (dense[i] == 0.0) continue;
        sparse.value[i] = dense[i] / largest;
        sparse.index[sz(sparse.num_nz++)] = static_cast<int>(i);
    }
    return largest;
}

// The products of the reduced Hessian, with their work vectors.
struct ReducedHessian {
    ReducedHessian(Runtime& rt, Basis& b, int k)
        : runtime(rt),
          basis(b),
          reduced(k),
          full(rt.instance.var_count),
          hessian_product(rt.instance.var_count),
          mapped(k) {}

    // out = Z'QZ d.
    void apply(const std::vector<double>& d, std::vector<double>& out) {
        const double scale = toSparse(d, reduced);
        basis.Zprod(reduced, full);
        runtime.instance.hessian.mat.mat_vec(full, hessian_product);
        basis.Ztprod(hessian_product, mapped);
        for (size_t i = 0; i < out.size(); i++) out[i] = scale * mapped[static_cast<int>(i)];
    }

    // p = Z v.
    void lift(const std::vector<double>& v, QpVector& p) {
        const double scale = toSparse(v, reduced);
        p.reset();
        p.dim = runtime.instance.var_count;
        if (scale == 0.0) return;
        basis.Zprod(reduced, p);
        p.scale(scale);
    }

    Runtime& runtime;
    Basis& basis;
    QpVector reduced;
    QpVector full;
    QpVector hessian_product;
    QpVector mapped;
};

// The coordinates of a direction in the null space of the active set: a
// constraint's normal dotted with Z's column of another inactive-in-basis
// constraint is 0, with its own 1, so Z v = d for v_i = a_i'd.
std::vector<double> coordinates(const Runtime& runtime, const Basis& basis, const QpVector& d) {
    const int m = runtime.instance.con_count;
    QpVector rows(m);
    if (m > 0) runtime.instance.constraint_matrix.mat.mat_vec(d, rows);
    std::vector<double> v;
    for (const int c : basis.inactive_in_basis_list) v.push_back(c < m ? rows[c] : d[c - m]);
    return v;
}

}  // namespace

ReducedStep conjugateGradientStep(Runtime& runtime, Basis& basis, const QpVector& g, const QpVector& rg,
                                  const QpVector& guess, QpVector& p, int cap, int& iterations) {
    const int k = basis.numInactiveInBasis();
    std::vector<double> x(sz(k), 0.0);
    std::vector<double> b(sz(k), 0.0);
    for (int e = 0; e < rg.num_nz; e++)
        if (rg.listed(e) < k) b[sz(rg.listed(e))] = -rg[rg.listed(e)];
    std::vector<double> r = b;
    std::vector<double> ad(sz(k), 0.0);
    ReducedHessian hessian(runtime, basis, k);
    double rr = dot(r, r);
    // The guess, where it leaves a smaller residual than zero does.
    if (guess.num_nz > 0) {
        std::vector<double> start = coordinates(runtime, basis, guess);
        hessian.apply(start, ad);
        std::vector<double> residual(sz(k));
        for (size_t i = 0; i < residual.size(); i++) residual[i] = b[i] - ad[i];
        if (dot(residual, residual) < rr) {
            x = std::move(start);
            r = std::move(residual);
        }
    }
    std::vector<double> d = r;
    // Z'g is computed from g with a rounding error of a share of g's size:
    // a residual below it is as good as zero, and one there at the start
    // makes the point stationary (the step is then zero).
    const double floor = kRoundingShare * kRoundingShare * g.norm2();
    const double stop = std::max(kResidualShare * kResidualShare * rr, floor);
    rr = dot(r, r);
    const int limit = cap > 0 ? std::min(cap, kIterationsPerDimension * k + 10) : kIterationsPerDimension * k + 10;
    iterations = 0;
    for (int iteration = 0; iteration < limit && rr > stop; iteration++) {
        iterations = iteration + 1;
        if (iteration % kTimeCheckInterval == kTimeCheckInterval - 1 && runtime.out_of_time && runtime.out_of_time()) {
            p.reset();
            return ReducedStep::kTimeLimit;
        }
        hessian.apply(d, ad);
        const double curvature = dot(d, ad);
        if (!(curvature > 0.0) || !std::isfinite(curvature)) {
            // The first direction is -rg, along which the objective falls;
            // without curvature it falls as far as a bound lets it. On a
            // convex Q a later one comes from rounding: the point reached so
            // far lowers the objective, and the next step goes on from it.
            if (iteration > 0 || dot(x, x) > 0.0) break;
            hessian.lift(d, p);
            return ReducedStep::kCurvature;
        }
        const double alpha = rr / curvature;
        for (size_t i = 0; i < x.size(); i++) {
            x[i] += alpha * d[i];
            r[i] -= alpha * ad[i];
        }
        const double next = dot(r, r);
        const double beta = next / rr;
        rr = next;
        for (size_t i = 0; i < d.size(); i++) d[i] = r[i] + beta * d[i];
    }
    hessian.lift(x, p);
    return ReducedStep::kNewton;
}

}  // namespace linh::qp
