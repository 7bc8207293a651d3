#include "solvers/linh/qp/QpConjugateGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "solvers/linh/la/HgFactor.h"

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
// The share of the objective's size below which r'M^-1 r ends a
// preconditioned solve.
constexpr double kGapShare = 1e-12;
// A solve without the preconditioner still under way after this many
// iterations takes it up.
constexpr int kPlainIterations = 10;
// A preconditioned solve still under way after this many iterations
// factorises its preconditioner afresh.
constexpr int kRefreshIterations = 20;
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

// D's floor, as a share of its largest entry on the free variables.
constexpr double kDiagonalFloor = 1e-6;
// S is not formed where that takes more multiplications than this.
constexpr double kProductLimit = 2e8;
// Steps a factor of S is to serve before a change of the active rows
// factorises it afresh.
constexpr int kStepsPerFactor = 10;
// The L D L' factor of S is used where L has at most this many entries a
// row more than S, and where every pivot keeps this share of its diagonal.
constexpr int64_t kLdlFillPerRow = 200;
constexpr double kLdlPivotShare = 1e-12;
// Rank-one terms kept before S is factorised afresh.
constexpr size_t kMaxUpdates = 64;
// A capacitance pivot below this share of its column's size is singular.
constexpr double kCapacitancePivot = 1e-11;

bool fixedAt(const Basis& basis, int m, int j) {
    const BasisStatus status = basis.status(m + j);
    return status == BasisStatus::kActiveAtLower || status == BasisStatus::kActiveAtUpper;
}

// The residual a preconditioned solve reaches is bounded by the rounding of
// the products with Z (solves with B and B'), which may lie above the
// solve's own tolerance; there it only wanders. A solve whose residual has
// not halved in a window of iterations ends; where it started near the
// tolerance and never came below a share of that start, its start is
// stationary.
class Stagnation {
public:
    Stagnation(double rr, double stop) : start(rr), best(rr), window_best(rr), near_stop(rr <= kNearStop * stop) {}

    bool stalled(double rr, int iteration) {
        best = std::min(best, rr);
        if (rr < kStagnationShare * window_best) restart(rr, iteration);
        stopped = iteration - window_start >= kStagnationIterations;
        return stopped;
    }
    void restart(double rr, int iteration) {
        window_best = rr;
        window_start = iteration;
    }
    bool stationary() const { return stopped && near_stop && best > kProgressShare * start; }

private:
    static constexpr double kStagnationShare = 0.25;
    static constexpr int kStagnationIterations = 30;
    static constexpr double kProgressShare = 1e-2;
    // Only a start this close to the solve's tolerance counts as stationary.
    static constexpr double kNearStop = 1e4;
    double start;
    double best;
    double window_best;
    int window_start = 0;
    bool near_stop;
    bool stopped = false;
};

}  // namespace

bool WorkingSetPreconditioner::rowsCurrent(const Runtime& runtime, const Basis& basis) const {
    if (!ready) return false;
    const int m = runtime.instance.con_count;
    size_t active_rows = 0;
    for (const int c : basis.active_list) {
        if (c >= m) continue;
        active_rows++;
        if (local[sz(c)] < 0) return false;
    }
    return active_rows == rows.size();
}

bool WorkingSetPreconditioner::prepare(Runtime& runtime, const Basis& basis) {
    if (refused) return false;
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    steps++;
    // Active rows that change every few steps would factorise S at each:
    // such steps go without the preconditioner until a factor has served
    // a few steps' worth of them.
    if (!rowsCurrent(runtime, basis)) {
        if (factored_at >= 0 && steps - factored_at < kStepsPerFactor) return false;
        ready = false;
    }
    bool changed = false;
    for (int j = 0; ready && j < n; j++) {
        const bool now = fixedAt(basis, m, j);
        if (now == (fixed[sz(j)] != 0)) continue;
        changed = true;
        if (!addUpdate(runtime, j, now)) ready = false;
    }
    if (ready && changed && !factorCapacitance()) ready = false;
    if (!ready) {
        ready = build(runtime, basis);
        factored_at = steps;
    }
    return ready;
}

bool WorkingSetPreconditioner::refresh(Runtime& runtime, const Basis& basis) {
    if (!ready || terms.empty()) return false;
    ready = build(runtime, basis);
    return ready;
}

bool WorkingSetPreconditioner::build(Runtime& runtime, const Basis& basis) {
    const Instance& instance = runtime.instance;
    const int n = instance.var_count;
    const int m = instance.con_count;
    const MatrixBase& q = instance.hessian.mat;
    terms.clear();
    diagonal.assign(sz(n), 0.0);
    fixed.assign(sz(n), 0);
    double largest = 0.0;
    for (int j = 0; j < n; j++) {
        for (int el = q.start[sz(j)]; el < q.start[sz(j) + 1]; el++)
            if (q.index[sz(el)] == j) diagonal[sz(j)] = q.value[sz(el)];
        fixed[sz(j)] = fixedAt(basis, m, j) ? 1 : 0;
        if (!fixed[sz(j)]) largest = std::max(largest, diagonal[sz(j)]);
    }
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    for (double& entry : diagonal) entry = std::max(entry, kDiagonalFloor * largest);
    local.assign(sz(m), -1);
    rows.clear();
    for (const int c : basis.active_list)
        if (c < m) {
            local[sz(c)] = static_cast<int>(rows.size());
            rows.push_back(c);
        }
    return rows.empty() || factorSchur(runtime);
}

// S column by column (an active row against the active rows that share its
// free variables), then its sparse factor.
bool WorkingSetPreconditioner::factorSchur(Runtime& runtime) {
    Instance& instance = runtime.instance;
    const MatrixBase& a = instance.constraint_matrix.rows();
    const MatrixBase& columns = instance.constraint_matrix.mat;
    const size_t size = rows.size();
    start.assign(1, 0);
    index.clear();
    value.clear();
    std::vector<double> accumulated(size, 0.0);
    std::vector<char> listed(size, 0);
    std::vector<int> touched;
    double products = 0.0;
    for (size_t t = 0; t < size; t++) {
        for (int el = a.start[sz(rows[t])]; el < a.start[sz(rows[t]) + 1]; el++) {
            const int j = a.index[sz(el)];
            if (fixed[sz(j)]) continue;
            const double weight = a.value[sz(el)] / diagonal[sz(j)];
            products += columns.start[sz(j) + 1] - columns.start[sz(j)];
            for (int ce = columns.start[sz(j)]; ce < columns.start[sz(j) + 1]; ce++) {
                const int other = local[sz(columns.index[sz(ce)])];
                if (other < 0) continue;
                if (!listed[sz(other)]) {
                    listed[sz(other)] = 1;
                    touched.push_back(other);
                }
                accumulated[sz(other)] += weight * columns.value[sz(ce)];
            }
        }
        if (products > kProductLimit) {
            refused = true;
            return false;
        }
        for (const int other : touched) {
            index.push_back(other);
            value.push_back(accumulated[sz(other)]);
            accumulated[sz(other)] = 0.0;
            listed[sz(other)] = 0;
        }
        touched.clear();
        start.push_back(static_cast<int>(index.size()));
    }
    const int dimension = static_cast<int>(size);
    // S is positive definite: its L D L' factor in the rows' own order
    // (rows of a chain or grid give a banded S), where that stays sparse;
    // else the LU factor, which orders its pivots for sparsity.
    std::vector<double> pivots_wanted(size, 0.0);
    for (size_t t = 0; t < size; t++)
        for (int e = start[t]; e < start[t + 1]; e++)
            if (index[sz(e)] == static_cast<int>(t)) pivots_wanted[t] = value[sz(e)];
    const int64_t fill_limit = kLdlFillPerRow * static_cast<int64_t>(size) + static_cast<int64_t>(index.size());
    use_ldl =
        ldl.analyse(dimension, start, index, value, fill_limit) &&
        ldl.factor(start, index, value, pivots_wanted, zb::math::ldl_pivot_rule::positive(kLdlPivotShare)).factored();
    if (use_ldl) return true;
    lu_factors++;
    basic.resize(size);
    for (size_t t = 0; t < size; t++) basic[t] = static_cast<int>(t);
    schur = HgFactor();
    schur.setup(dimension, dimension, start.data(), index.data(), value.data(), basic.data());
    return schur.build() == 0;
}

void WorkingSetPreconditioner::solveSchur(std::vector<double>& rhs) const {
    if (use_ldl) {
        ldl.solve(rhs);
        return;
    }
    // The LU factor orders its solution by the column it pivoted at each
    // position, which the factorisation permuted.
    work = rhs;
    schur.ftranCall(work);
    for (size_t t = 0; t < rows.size(); t++) rhs[sz(basic[t])] = work[t];
}

// The terms are those of the variables whose state differs from the one S
// was factorised at: a variable back at its state there loses its term
// (a term and one that cancels it would leave the capacitance matrix to
// rounding).
bool WorkingSetPreconditioner::addUpdate(Runtime& runtime, int j, bool fixing) {
    fixed[sz(j)] = fixing ? 1 : 0;
    for (size_t e = 0; e < terms.size(); e++) {
        if (terms[e].var != j) continue;
        terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(e));
        return true;
    }
    if (terms.size() >= kMaxUpdates) return false;
    const MatrixBase& columns = runtime.instance.constraint_matrix.mat;
    std::vector<std::pair<int, double>> w;
    std::vector<double> v(rows.size(), 0.0);
    for (int ce = columns.start[sz(j)]; ce < columns.start[sz(j) + 1]; ce++) {
        const int t = local[sz(columns.index[sz(ce)])];
        if (t < 0) continue;
        w.emplace_back(t, columns.value[sz(ce)]);
        v[sz(t)] = columns.value[sz(ce)];
    }
    // A variable in no active row leaves S as it is.
    if (w.empty()) return true;
    solveSchur(v);
    terms.push_back({j, std::move(w), std::move(v), (fixing ? -1.0 : 1.0) / diagonal[sz(j)]});
    return true;
}

// C^-1 + W'S^-1 W by Gaussian elimination with row exchanges.
bool WorkingSetPreconditioner::factorCapacitance() {
    const size_t r = terms.size();
    capacitance.assign(r * r, 0.0);
    pivots.assign(r, 0);
    for (size_t a = 0; a < r; a++)
        for (size_t b = 0; b < r; b++) {
            double sum = a == b ? 1.0 / terms[a].sigma : 0.0;
            for (const auto& [t, entry] : terms[a].w) sum += entry * terms[b].v[sz(t)];
            capacitance[a * r + b] = sum;
        }
    for (size_t col = 0; col < r; col++) {
        size_t best = col;
        double size = 0.0;
        for (size_t row = col; row < r; row++) {
            size = std::max(size, std::fabs(capacitance[row * r + col]));
            if (std::fabs(capacitance[row * r + col]) > std::fabs(capacitance[best * r + col])) best = row;
        }
        pivots[col] = static_cast<int>(best);
        if (!(std::fabs(capacitance[best * r + col]) > kCapacitancePivot * size) || !(size > 0.0)) return false;
        if (best != col)
            for (size_t b = 0; b < r; b++) std::swap(capacitance[col * r + b], capacitance[best * r + b]);
        const double pivot = capacitance[col * r + col];
        for (size_t row = col + 1; row < r; row++) {
            const double factor = capacitance[row * r + col] / pivot;
            capacitance[row * r + col] = factor;
            if (factor == 0.0) continue;
            for (size_t b = col + 1; b < r; b++) capacitance[row * r + b] -= factor * capacitance[col * r + b];
        }
    }
    return true;
}

void WorkingSetPreconditioner::apply(Runtime& runtime, const Basis& basis, const std::vector<double>& r,
                                     std::vector<double>& u) {
    const int n = runtime.instance.var_count;
    const int m = runtime.instance.con_count;
    const MatrixBase& a = runtime.instance.constraint_matrix.rows();
    auto rowDot = [&](int row, const std::vector<double>& x) {
        double sum = 0.0;
        for (int el = a.start[sz(row)]; el < a.start[sz(row) + 1]; el++)
            sum += a.value[sz(el)] * x[sz(a.index[sz(el)])];
        return sum;
    };
    s.assign(sz(n), 0.0);
    const std::vector<int>& inactive = basis.inactive_in_basis_list;
    for (size_t e = 0; e < inactive.size(); e++) {
        const int c = inactive[e];
        if (c >= m) {
            s[sz(c - m)] += r[e];
            continue;
        }
        for (int el = a.start[sz(c)]; el < a.start[sz(c) + 1]; el++) s[sz(a.index[sz(el)])] += r[e] * a.value[sz(el)];
    }
    // D_F^-1 s_F, 0 at the fixed variables.
    for (int j = 0; j < n; j++) s[sz(j)] = fixed[sz(j)] ? 0.0 : s[sz(j)] / diagonal[sz(j)];
    if (!rows.empty()) {
        y.assign(rows.size(), 0.0);
        for (size_t t = 0; t < rows.size(); t++) y[t] = -rowDot(rows[t], s);
        solveSchur(y);
        // The terms since the factor, by the Sherman-Morrison-Woodbury
        // formula: y -= S^-1 W (C^-1 + W'S^-1 W)^-1 W'y.
        const size_t count = terms.size();
        if (count > 0) {
            std::vector<double> h(count, 0.0);
            for (size_t e = 0; e < count; e++)
                for (const auto& [t, entry] : terms[e].w) h[e] += entry * y[sz(t)];
            // The row exchanges first: the factor exchanged whole rows.
            for (size_t col = 0; col < count; col++) std::swap(h[col], h[sz(pivots[col])]);
            for (size_t col = 0; col < count; col++)
                for (size_t row = col + 1; row < count; row++) h[row] -= capacitance[row * count + col] * h[col];
            for (size_t row = count; row-- > 0;) {
                for (size_t b = row + 1; b < count; b++) h[row] -= capacitance[row * count + b] * h[b];
                h[row] /= capacitance[row * count + row];
            }
            for (size_t e = 0; e < count; e++)
                for (size_t t = 0; t < rows.size(); t++) y[t] -= terms[e].v[t] * h[e];
        }
        for (size_t t = 0; t < rows.size(); t++)
            for (int el = a.start[sz(rows[t])]; el < a.start[sz(rows[t]) + 1]; el++) {
                const int j = a.index[sz(el)];
                if (!fixed[sz(j)]) s[sz(j)] += a.value[sz(el)] * y[t] / diagonal[sz(j)];
            }
    }
    // s is now p; u holds its coordinates.
    for (size_t e = 0; e < inactive.size(); e++) {
        const int c = inactive[e];
        u[e] = c >= m ? s[sz(c - m)] : rowDot(c, s);
    }
}

ReducedStep conjugateGradientStep(Runtime& runtime, Basis& basis, const QpVector& g, const QpVector& rg,
                                  const QpVector& guess, WorkingSetPreconditioner* preconditioner, QpVector& p, int cap,
                                  int& iterations) {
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
    // A change of the active rows factorises S afresh: the step then tries
    // plain iterations first.
    bool preconditioned = preconditioner != nullptr && preconditioner->wanted &&
                          preconditioner->rowsCurrent(runtime, basis) && preconditioner->prepare(runtime, basis);
    std::vector<double> z(sz(k), 0.0);
    // z = M^-1 r (r itself without the preconditioner).
    auto precondition = [&] {
        if (preconditioned)
            preconditioner->apply(runtime, basis, r, z);
        else
            z = r;
    };
    precondition();
    std::vector<double> d = z;
    // Z'g is computed from g with a rounding error of a share of g's size:
    // a residual below it is as good as zero, and one there at the start
    // makes the point stationary (the step is then zero).
    const double floor = kRoundingShare * kRoundingShare * g.norm2();
    const double stop = std::max(kResidualShare * kResidualShare * rr, floor);
    rr = dot(r, r);
    double rz = dot(r, z);
    bool refreshed = false;
    Stagnation stagnation(rr, stop);
    const int limit = cap > 0 ? std::min(cap, kIterationsPerDimension * k + 10) : kIterationsPerDimension * k + 10;
    iterations = 0;
    // With the preconditioner r'M^-1 r, twice the fall of the objective
    // still to come where M is near Z'QZ, must be below a share of the
    // objective's size too: on an ill-conditioned Z'QZ a small residual
    // leaves a point far from the minimiser along its flat directions.
    const double gap_stop = kGapShare * std::max(1.0, std::fabs(runtime.instance.objval(runtime.primal)));
    const auto converged = [&] { return !(rr > stop) && (!preconditioned || !(rz > gap_stop)); };
    for (int iteration = 0; iteration < limit && !converged(); iteration++) {
        iterations = iteration + 1;
        if (iteration % kTimeCheckInterval == kTimeCheckInterval - 1 && runtime.out_of_time && runtime.out_of_time()) {
            p.reset();
            return ReducedStep::kTimeLimit;
        }
        hessian.apply(d, ad);
        const double curvature = dot(d, ad);
        if (!(curvature > 0.0) || !std::isfinite(curvature)) {
            // The first direction is M^-1 times -rg, along which the
            // objective falls; without curvature it falls as far as a bound
            // lets it. On a convex Q a later one comes from rounding: the
            // point reached so far lowers the objective, and the next step
            // goes on from it.
            if (iteration > 0 || dot(x, x) > 0.0) break;
            hessian.lift(d, p);
            return ReducedStep::kCurvature;
        }
        const double alpha = rz / curvature;
        for (size_t i = 0; i < x.size(); i++) {
            x[i] += alpha * d[i];
            r[i] -= alpha * ad[i];
        }
        rr = dot(r, r);
        if (!preconditioned && !(rr > stop)) break;
        // A solve without the preconditioner still under way after a few
        // iterations takes it up, and the later steps start with it: where
        // plain steps end at once (a reduced Hessian of a narrow spread)
        // factorising S, afresh at each change of the active rows, does not
        // pay.
        if (!preconditioned && preconditioner != nullptr && iterations == kPlainIterations &&
            preconditioner->prepare(runtime, basis)) {
            preconditioned = true;
            preconditioner->wanted = true;
            stagnation.restart(rr, iterations);
            precondition();
            rz = dot(r, z);
            d = z;
            continue;
        }
        if (preconditioned && stagnation.stalled(rr, iterations)) break;
        precondition();
        double next = dot(r, z);
        if (preconditioned && !(rr > stop) && !(next > gap_stop)) break;
        // Terms taken up since the factor of S can leave M inexact (or, to
        // rounding, indefinite on r) where S is near singular; CG then slows
        // down. Once per step S is then factorised afresh and CG restarts
        // from the point so far.
        if (preconditioned && !refreshed && (!(next > 0.0) || iterations >= kRefreshIterations)) {
            refreshed = true;
            if (preconditioner->refresh(runtime, basis)) {
                stagnation.restart(rr, iterations);
                precondition();
                rz = dot(r, z);
                d = z;
                continue;
            }
        }
        // A preconditioner indefinite on r ends the solve at the point so
        // far, a descent step.
        if (!(next > 0.0)) break;
        const double beta = next / rz;
        rz = next;
        for (size_t i = 0; i < d.size(); i++) d[i] = z[i] + beta * d[i];
    }
    // A solve that could not lower the residual at all starts from a point
    // stationary to the products' rounding.
    if (stagnation.stationary()) x.assign(x.size(), 0.0);
    hessian.lift(x, p);
    return ReducedStep::kNewton;
}

}  // namespace linh::qp
