/*
 * Chooses which active constraint to release, from the multipliers that ReducedCosts refreshes on
 * demand. price hands them to the rule of the derived class, which skips refused constraints and
 * those without a position in the factor, and returns -1 when no multiplier has the wrong sign
 * beyond the tolerance. The weights are indexed by factor position, not by constraint, so
 * update_weights has to follow the basis changes.
 */
#include "solvers/linh/qp/QpPricing.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/util/HgIO.h"

namespace linh::qp {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

int Pricing::price() { return chooseconstrainttodrop(reducedcosts.get()); }

int Pricing::positionInFactor(int c) const {
    const int position = basis.position(c);
    // An active constraint outside the factor has no multiplier to read.
    if (position < 0) inner_log_w("error");
    return position;
}

bool Pricing::isRefused(int c) const { return std::find(refused.begin(), refused.end(), c) != refused.end(); }

int Pricing::chooseWeighted(const QpVector& lambda, const std::vector<double>& weights) const {
    const double tolerance = runtime.settings.multiplier_tolerance;
    int best = -1;
    double maxval = 0.0;
    for (const int c : basis.active_list) {
        const int position = positionInFactor(c);
        if (position < 0 || isRefused(c)) continue;
        const double v = lambda[position];
        // The weight can outrank the raw size: a multiplier of -3 with weight 9 scores 1, while
        // one of -2 with weight 1 scores 4 and wins.
        const double score = v * v / weights[sz(position)];
        // Written as negated comparisons so that a NaN score or multiplier is skipped too. On
        // equal scores the earlier constraint in the active list stays.
        if (!(score > maxval) || !(std::fabs(v) > tolerance)) continue;
        const BasisStatus status = basis.status(c);
        // At a lower bound only a negative multiplier qualifies, at an upper bound only a positive
        // one; -0.5 at a lower bound is a candidate, 0.5 is not.
        if ((status == BasisStatus::kActiveAtLower && v < 0) || (status == BasisStatus::kActiveAtUpper && v > 0)) {
            best = c;
            maxval = score;
        }
    }
    return best;
}

int DantzigPricing::chooseconstrainttodrop(const QpVector& lambda) {
    int best = -1;
    double maxval = 0.0;
    for (const int c : basis.active_list) {
        const int position = positionInFactor(c);
        if (position < 0 || isRefused(c)) continue;
        const BasisStatus status = basis.status(c);
        if (status == BasisStatus::kActiveAtLower && -lambda[position] > maxval) {
            best = c;
            maxval = -lambda[position];
        } else if (status == BasisStatus::kActiveAtUpper && lambda[position] > maxval) {
            best = c;
            maxval = lambda[position];
        }
    }
    // Testing the winner alone is enough: if the largest violation is within the tolerance, so are
    // the others.
    return maxval <= runtime.settings.multiplier_tolerance ? -1 : best;
}

// Starts from exact weights, so the basis must be ready for solves when this object is built.
SteepestEdgePricing::SteepestEdgePricing(Runtime& rt, Basis& b, ReducedCosts& rc) : Pricing(rt, b, rc) { recompute(); }

double SteepestEdgePricing::compute_exact_weight(int i) {
    QpVector unit(runtime.instance.var_count);
    unit.unit(i);
    return basis.btran(unit).norm2();
}

void SteepestEdgePricing::recompute() {
    const int n = runtime.instance.var_count;
    weights.assign(sz(n), 1.0);
    // Costs one solve with the basis per variable.
    for (int i = 0; i < n; i++) weights[sz(i)] = compute_exact_weight(i);
}

void SteepestEdgePricing::update_weights(const QpVector& aq, const QpVector& ep, int p, int /*q*/) {
    const int r = basis.position(p);
    if (r < 0) return;
    const QpVector delta = basis.ftran(aq);
    const double w = ep.norm2();
    const double a = aq[r];
    for (int i = 0; i < runtime.instance.var_count; i++) {
        if (i == r) continue;
        const double ratio = aq[i] / a;
        weights[sz(i)] = ratio * ratio * w + (-2.0 * ratio * delta[i] + weights[sz(i)]);
    }
    weights[sz(r)] = w / (a * a);
}

void DevexPricing::update_weights(const QpVector& aq, const QpVector& /*ep*/, int p, int /*q*/) {
    const int n = runtime.instance.var_count;
    if (n <= 0) return;
    const int r = basis.position(p);
    if (r < 0) return;
    // Read before the loop, which overwrites the weight at r while later positions still need the
    // old value.
    const double w = weights[sz(r)];
    const double pivot = aq[r];
    for (int i = 0; i < n; i++) {
        double& weight = weights[sz(i)];
        if (i == r)
            weight = w / (pivot * pivot);
        else
            weight = (aq[i] * aq[i]) / (pivot * pivot) * w * w + weight;
        // Stops unbounded growth: a weight that reaches 2e7 returns to the starting value 1, and
        // the others keep theirs.
        if (weight > 1e7) weight = 1.0;
    }
}

// The result keeps references to all three arguments, so they must outlive it.
std::unique_ptr<Pricing> makePricing(Runtime& runtime, Basis& basis, ReducedCosts& reducedcosts) {
    switch (runtime.settings.pricing_kind) {
        case 0: return std::make_unique<SteepestEdgePricing>(runtime, basis, reducedcosts);
        case 1: return std::make_unique<DantzigPricing>(runtime, basis, reducedcosts);
        default: return std::make_unique<DevexPricing>(runtime, basis, reducedcosts);
    }
}

}  // namespace linh::qp
