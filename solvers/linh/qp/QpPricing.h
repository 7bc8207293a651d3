#pragma once
// Pricing of the active-set loop: at a point stationary on its active set,
// the active constraint whose multiplier has the wrong sign for its bound
// and the largest weighted violation is dropped (-1: none, the point is
// optimal). Steepest edge and Devex keep one weight per position of the
// basis factor, updated at every basis change; Dantzig keeps none.
#include <memory>
#include <vector>

#include "solvers/linh/qp/QpGradient.h"

namespace linh::qp {

class Pricing {
public:
    Pricing(Runtime& rt, Basis& b, ReducedCosts& rc) : runtime(rt), basis(b), reducedcosts(rc) {}
    virtual ~Pricing() = default;
    int price();
    // Active constraints that are not to be dropped at this point, however
    // their multipliers read: the loop fills it while it refuses candidates
    // and empties it before the next pricing.
    std::vector<int> refused;
    virtual void update_weights(const QpVector& aq, const QpVector& ep, int p, int q) = 0;
    virtual void recompute() = 0;

protected:
    virtual int chooseconstrainttodrop(const QpVector& lambda) = 0;
    // The weighted rule of steepest edge and Devex.
    int chooseWeighted(const QpVector& lambda, const std::vector<double>& weights) const;
    // The position of an active constraint in the factor; -1 (logged) when
    // it has none.
    int positionInFactor(int c) const;
    bool isRefused(int c) const;

    Runtime& runtime;
    Basis& basis;
    ReducedCosts& reducedcosts;
};

class SteepestEdgePricing : public Pricing {
public:
    SteepestEdgePricing(Runtime& rt, Basis& b, ReducedCosts& rc);
    void update_weights(const QpVector& aq, const QpVector& ep, int p, int q) override;
    void recompute() override;
    double compute_exact_weight(int i);

protected:
    int chooseconstrainttodrop(const QpVector& lambda) override { return chooseWeighted(lambda, weights); }

private:
    std::vector<double> weights;
};

class DevexPricing : public Pricing {
public:
    DevexPricing(Runtime& rt, Basis& b, ReducedCosts& rc)
        : Pricing(rt, b, rc), weights(static_cast<size_t>(rt.instance.var_count), 1.0) {}
    void update_weights(const QpVector& aq, const QpVector& ep, int p, int q) override;
    void recompute() override {}
    const std::vector<double>& getWeights() const { return weights; }

protected:
    int chooseconstrainttodrop(const QpVector& lambda) override { return chooseWeighted(lambda, weights); }

private:
    std::vector<double> weights;
};

class DantzigPricing : public Pricing {
public:
    using Pricing::Pricing;
    void update_weights(const QpVector&, const QpVector&, int, int) override {}
    void recompute() override {}

protected:
    int chooseconstrainttodrop(const QpVector& lambda) override;
};

// 0 steepest edge, 1 Dantzig, anything else Devex.
std::unique_ptr<Pricing> makePricing(Runtime& runtime, Basis& basis, ReducedCosts& reducedcosts);

}  // namespace linh::qp
