/*
 * Serves the gradient and two vectors solved from it, recomputing one in its getter only when its
 * flag is down. Both derived getters read through Gradient::get, so a stale gradient is refreshed
 * first. Nothing here lowers a flag, not even Gradient::update, so the caller must do that after
 * moving the point or changing the basis.
 */
#include "solvers/linh/qp/QpGradient.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

void Gradient::recompute() {
    gradient.reset();
    const MatrixBase& q = runtime.instance.hessian.mat;
    const QpVector& x = runtime.primal;
    for (int i = 0; i < runtime.instance.var_count; i++) {
        double sum = 0.0;
        for (int el = q.start[sz(i)]; el < q.start[sz(i) + 1]; el++) sum += x[q.index[sz(el)]] * q.value[sz(el)];
        gradient[i] = sum;
    }
    gradient.rebuild_index();
    const QpVector& c = runtime.instance.costs;
    for (int k = 0; k < c.num_nz; k++) gradient[c.listed(k)] += c[c.listed(k)];
    // Adding c can fill positions that were zero in Qx or cancel others, so the list is built
    // again.
    gradient.rebuild_index();
    valid = true;
    update_count = 0;
}

QpVector& Gradient::get() {
    // Repeated updates pile up rounding: with a frequency of 3, the first read after three updates
    // starts afresh.
    if (!valid || update_count >= runtime.settings.gradient_recompute_frequency) recompute();
    return gradient;
}

void Gradient::update(const QpVector& qp, double alpha) {
    gradient.drop_zeros();
    gradient.add_scaled(alpha, qp);
    gradient.rebuild_index();
    update_count++;
}

QpVector& ReducedCosts::get() {
    if (!valid) {
        basis.ftran(gradient.get(), reducedcosts);
        valid = true;
    }
    return reducedcosts;
}

QpVector& ReducedGradient::get() {
    if (!valid) {
        rg.dim = basis.numInactiveInBasis();
        basis.Ztprod(gradient.get(), rg);
        valid = true;
    }
    return rg;
}

void ReducedGradient::expand(const QpVector& yp) {
    // A stale vector needs no extension, since the next get takes its size from the basis.
    if (!valid) return;
    const QpVector& g = gradient.get();
    double v = 0.0;
    for (int k = 0; k < yp.num_nz; k++) v += yp[yp.listed(k)] * g[yp.listed(k)];
    const int k = rg.dim;
    rg.reserve(k + 1);
    rg[k] = v;
    rg.index[sz(rg.num_nz++)] = k;
    rg.dim = k + 1;
}

}  // namespace linh::qp
