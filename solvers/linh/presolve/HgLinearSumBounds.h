#pragma once
// Bounds of a family of linear sums (sum i = sum over j of a_ij x_j) from
// bounds on the variables, kept up to date one change at a time. Each sum has
// two versions: from the explicit variable bounds only ("Orig") and from the
// effective bounds, which also use implied bounds. A bound implied by a sum
// is never used in that same sum. Infinite contributions are counted, not
// added, so a sum with one infinite term still gives a finite residual for
// that term's variable; the finite parts are compensated sums.
#include <cmath>
#include <cstddef>
#include <vector>

#include "solvers/linh/util/HgCDouble.h"

namespace linh::presolve {

class HgLinearSumBounds {
public:
    // Attaches the bound arrays; they must outlive the use of the sums.
    void setBoundArrays(const double* varLower, const double* varUpper, const double* implVarLower,
                        const double* implVarUpper, const int* implVarLowerSource, const int* implVarUpperSource) {
        varLower_ = varLower;
        varUpper_ = varUpper;
        implVarLower_ = implVarLower;
        implVarUpper_ = implVarUpper;
        implVarLowerSource_ = implVarLowerSource;
        implVarUpperSource_ = implVarUpperSource;
    }

    void setNumSums(int n);
    int numSums() const { return static_cast<int>(sumLower_.size()); }
    // Moves every kept sum to its new index (ascending) and cuts to newCount.
    void shrink(const std::vector<int>& newIndex, int newCount);

    void add(int sum, int var, double coef) { addTerm(sum, var, coef, 1); }
    void remove(int sum, int var, double coef) { addTerm(sum, var, coef, -1); }

    // The explicit bound of var changed; the arrays already hold the new one.
    void updatedVarLower(int sum, int var, double coef, double oldVarLower);
    void updatedVarUpper(int sum, int var, double coef, double oldVarUpper);
    // The implied bound of var changed.
    void updatedImplVarLower(int sum, int var, double coef, double oldVarLower, double oldImplVarLower,
                             int oldImplVarLowerSource);
    void updatedImplVarUpper(int sum, int var, double coef, double oldVarUpper, double oldImplVarUpper,
                             int oldImplVarUpperSource);
    void updatedImplVarLower(int sum, int var, double coef, double oldImplVarLower, int oldImplVarLowerSource);
    void updatedImplVarUpper(int sum, int var, double coef, double oldImplVarUpper, int oldImplVarUpperSource);

    double getSumLower(int sum, double offset = 0.0) const;
    double getSumUpper(int sum, double offset = 0.0) const;
    double getSumLowerOrig(int sum, double offset = 0.0) const;
    double getSumUpperOrig(int sum, double offset = 0.0) const;
    int getNumInfSumLower(int sum) const { return numInfSumLower_[static_cast<std::size_t>(sum)]; }
    int getNumInfSumUpper(int sum) const { return numInfSumUpper_[static_cast<std::size_t>(sum)]; }
    int getNumInfSumLowerOrig(int sum) const { return numInfSumLowerOrig_[static_cast<std::size_t>(sum)]; }
    int getNumInfSumUpperOrig(int sum) const { return numInfSumUpperOrig_[static_cast<std::size_t>(sum)]; }

    // The sum without var and, when otherVar is not -1, with otherVar's
    // contributing bound replaced by otherBound.
    double getResidualSumLower(int sum, int var, double coef, int otherVar = -1, double otherCoef = -kInfinity,
                               double otherBound = -kInfinity) const;
    double getResidualSumUpper(int sum, int var, double coef, int otherVar = -1, double otherCoef = -kInfinity,
                               double otherBound = -kInfinity) const;
    double getResidualSumLowerOrig(int sum, int var, double coef, int otherVar = -1, double otherCoef = -kInfinity,
                                   double otherBound = -kInfinity) const;
    double getResidualSumUpperOrig(int sum, int var, double coef, int otherVar = -1, double otherCoef = -kInfinity,
                                   double otherBound = -kInfinity) const;

    // Effective bounds of var for sum.
    double getImplVarLower(int sum, int var) const {
        return getImplVarLower(sum, varLower_[var], implVarLower_[var], implVarLowerSource_[var]);
    }
    double getImplVarUpper(int sum, int var) const {
        return getImplVarUpper(sum, varUpper_[var], implVarUpper_[var], implVarUpperSource_[var]);
    }
    static double getImplVarLower(int sum, double varLower, double implVarLower, int implVarLowerSource) {
        return (implVarLower < varLower || implVarLowerSource == sum) ? varLower : implVarLower;
    }
    static double getImplVarUpper(int sum, double varUpper, double implVarUpper, int implVarUpperSource) {
        return (varUpper < implVarUpper || implVarUpperSource == sum) ? varUpper : implVarUpper;
    }

    // Multiplies the sums by scale; a negative scale swaps lower and upper.
    void sumScaled(int sum, double scale);

    // Adds (direction +1) or takes out (-1) one contribution.
    void handleVarLower(int sum, double coef, double bound, int direction);
    void handleVarUpper(int sum, double coef, double bound, int direction);
    void handleImplVarLower(int sum, double coef, double bound, int direction);
    void handleImplVarUpper(int sum, double coef, double bound, int direction);

private:
    static constexpr double kInfinity = __builtin_huge_val();

    // The infinite count and the finite part of one of the four sums.
    struct Target {
        int& count;
        HgCDouble& sum;
    };
    Target fedBy(int sum, double coef, bool lowerBound, bool effective);
    // Adds (direction +1) or takes out (-1) var's contributions to the four
    // sums. Each of the four sums takes one contribution, so their order is
    // free: a positive coefficient puts lower bounds into the lower sums.
    void addTerm(int sum, int var, double coef, int direction) {
        const auto s = static_cast<std::size_t>(sum);
        const bool positive = coef > 0;
        const double lower = varLower_[var];
        const double upper = varUpper_[var];
        const double implLower = getImplVarLower(sum, var);
        const double implUpper = getImplVarUpper(sum, var);
        update(numInfSumLowerOrig_[s], sumLowerOrig_[s], direction, positive ? lower : upper, coef);
        update(numInfSumUpperOrig_[s], sumUpperOrig_[s], direction, positive ? upper : lower, coef);
        update(numInfSumLower_[s], sumLower_[s], direction, positive ? implLower : implUpper, coef);
        update(numInfSumUpper_[s], sumUpper_[s], direction, positive ? implUpper : implLower, coef);
    }
    static void update(int& count, HgCDouble& sum, int direction, double bound, double coef) {
        if (std::isinf(bound)) {
            count += direction;
            return;
        }
        // A zero bound times a finite coefficient adds an exact zero, which
        // leaves the pair bit for bit as it is unless one of its parts is a
        // negative zero (that part would turn positive). Most bounds are
        // zero, so those products are skipped.
        if (bound == 0.0 && std::isfinite(coef) && !std::signbit(sum.hi) && !std::signbit(sum.lo)) return;
        double p, e;
        HgCDouble::twoProduct(direction * bound, coef, p, e);
        sum += HgCDouble(p, e);
    }
    static void update(int& count, HgCDouble& sum, double oldBound, double newBound, double coef);
    static double residual(int count, HgCDouble sum, double bound, double coef, int otherVar, double otherCoef,
                           double otherOldBound, double otherBound, double infinite);
    double residualOf(const std::vector<HgCDouble>& sums, const std::vector<int>& counts, int sum, double bound,
                      double coef, int otherVar, double otherCoef, double otherOldBound, double otherBound,
                      double infinite) const;

    std::vector<HgCDouble> sumLowerOrig_;
    std::vector<HgCDouble> sumUpperOrig_;
    std::vector<int> numInfSumLowerOrig_;
    std::vector<int> numInfSumUpperOrig_;
    std::vector<HgCDouble> sumLower_;
    std::vector<HgCDouble> sumUpper_;
    std::vector<int> numInfSumLower_;
    std::vector<int> numInfSumUpper_;
    const double* varLower_ = nullptr;
    const double* varUpper_ = nullptr;
    const double* implVarLower_ = nullptr;
    const double* implVarUpper_ = nullptr;
    const int* implVarLowerSource_ = nullptr;
    const int* implVarUpperSource_ = nullptr;
};

// The steps every presolve pass takes many times over, inline so that the
// passes pay no call for them.

inline void HgLinearSumBounds::update(int& count, HgCDouble& sum, double oldBound, double newBound, double coef) {
    if (oldBound == newBound) return;  // a NaN counts as a change
    update(count, sum, -1, oldBound, coef);
    update(count, sum, 1, newBound, coef);
}

inline HgLinearSumBounds::Target HgLinearSumBounds::fedBy(int sum, double coef, bool lowerBound, bool effective) {
    const auto s = static_cast<std::size_t>(sum);
    // A lower bound feeds the lower sum through a positive coefficient and
    // the upper sum through a negative one; an upper bound the other way.
    const bool lowerSum = (coef > 0) == lowerBound;
    if (effective)
        return lowerSum ? Target{numInfSumLower_[s], sumLower_[s]} : Target{numInfSumUpper_[s], sumUpper_[s]};
    return lowerSum ? Target{numInfSumLowerOrig_[s], sumLowerOrig_[s]}
                    : Target{numInfSumUpperOrig_[s], sumUpperOrig_[s]};
}

inline void HgLinearSumBounds::handleVarLower(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, true, false);
    update(t.count, t.sum, direction, bound, coef);
}

inline void HgLinearSumBounds::handleVarUpper(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, false, false);
    update(t.count, t.sum, direction, bound, coef);
}

inline void HgLinearSumBounds::handleImplVarLower(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, true, true);
    update(t.count, t.sum, direction, bound, coef);
}

inline void HgLinearSumBounds::handleImplVarUpper(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, false, true);
    update(t.count, t.sum, direction, bound, coef);
}

inline void HgLinearSumBounds::updatedVarLower(int sum, int var, double coef, double oldVarLower) {
    const Target t = fedBy(sum, coef, true, false);
    update(t.count, t.sum, oldVarLower, varLower_[var], coef);
    updatedImplVarLower(sum, var, coef, oldVarLower, implVarLower_[var], implVarLowerSource_[var]);
}

inline void HgLinearSumBounds::updatedVarUpper(int sum, int var, double coef, double oldVarUpper) {
    const Target t = fedBy(sum, coef, false, false);
    update(t.count, t.sum, oldVarUpper, varUpper_[var], coef);
    updatedImplVarUpper(sum, var, coef, oldVarUpper, implVarUpper_[var], implVarUpperSource_[var]);
}

inline void HgLinearSumBounds::updatedImplVarLower(int sum, int var, double coef, double oldVarLower,
                                                   double oldImplVarLower, int oldImplVarLowerSource) {
    const double oldBound = getImplVarLower(sum, oldVarLower, oldImplVarLower, oldImplVarLowerSource);
    const Target t = fedBy(sum, coef, true, true);
    update(t.count, t.sum, oldBound, getImplVarLower(sum, var), coef);
}

inline void HgLinearSumBounds::updatedImplVarUpper(int sum, int var, double coef, double oldVarUpper,
                                                   double oldImplVarUpper, int oldImplVarUpperSource) {
    const double oldBound = getImplVarUpper(sum, oldVarUpper, oldImplVarUpper, oldImplVarUpperSource);
    const Target t = fedBy(sum, coef, false, true);
    update(t.count, t.sum, oldBound, getImplVarUpper(sum, var), coef);
}

inline void HgLinearSumBounds::updatedImplVarLower(int sum, int var, double coef, double oldImplVarLower,
                                                   int oldImplVarLowerSource) {
    updatedImplVarLower(sum, var, coef, varLower_[var], oldImplVarLower, oldImplVarLowerSource);
}

inline void HgLinearSumBounds::updatedImplVarUpper(int sum, int var, double coef, double oldImplVarUpper,
                                                   int oldImplVarUpperSource) {
    updatedImplVarUpper(sum, var, coef, varUpper_[var], oldImplVarUpper, oldImplVarUpperSource);
}

inline double HgLinearSumBounds::getSumLower(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumLower_[s] != 0 ? -kInfinity : double(sumLower_[s] + offset);
}

inline double HgLinearSumBounds::getSumUpper(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumUpper_[s] != 0 ? kInfinity : double(sumUpper_[s] + offset);
}

inline double HgLinearSumBounds::getSumLowerOrig(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumLowerOrig_[s] != 0 ? -kInfinity : double(sumLowerOrig_[s] + offset);
}

inline double HgLinearSumBounds::getSumUpperOrig(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumUpperOrig_[s] != 0 ? kInfinity : double(sumUpperOrig_[s] + offset);
}

inline double HgLinearSumBounds::residual(int count, HgCDouble sum, double bound, double coef, int otherVar,
                                          double otherCoef, double otherOldBound, double otherBound, double infinite) {
    update(count, sum, -1, bound, coef);
    if (otherVar != -1) update(count, sum, otherOldBound, otherBound, otherCoef);
    return count != 0 ? infinite : double(sum);
}

inline double HgLinearSumBounds::residualOf(const std::vector<HgCDouble>& sums, const std::vector<int>& counts, int sum,
                                            double bound, double coef, int otherVar, double otherCoef,
                                            double otherOldBound, double otherBound, double infinite) const {
    const auto s = static_cast<std::size_t>(sum);
    return residual(counts[s], sums[s], bound, coef, otherVar, otherCoef, otherOldBound, otherBound, infinite);
}

inline double HgLinearSumBounds::getResidualSumLower(int sum, int var, double coef, int otherVar, double otherCoef,
                                                     double otherBound) const {
    const double bound = coef > 0 ? getImplVarLower(sum, var) : getImplVarUpper(sum, var);
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? getImplVarLower(sum, otherVar) : getImplVarUpper(sum, otherVar);
    return residualOf(sumLower_, numInfSumLower_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      -kInfinity);
}

inline double HgLinearSumBounds::getResidualSumUpper(int sum, int var, double coef, int otherVar, double otherCoef,
                                                     double otherBound) const {
    const double bound = coef > 0 ? getImplVarUpper(sum, var) : getImplVarLower(sum, var);
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? getImplVarUpper(sum, otherVar) : getImplVarLower(sum, otherVar);
    return residualOf(sumUpper_, numInfSumUpper_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      kInfinity);
}

inline double HgLinearSumBounds::getResidualSumLowerOrig(int sum, int var, double coef, int otherVar, double otherCoef,
                                                         double otherBound) const {
    const double bound = coef > 0 ? varLower_[var] : varUpper_[var];
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? varLower_[otherVar] : varUpper_[otherVar];
    return residualOf(sumLowerOrig_, numInfSumLowerOrig_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      -kInfinity);
}

inline double HgLinearSumBounds::getResidualSumUpperOrig(int sum, int var, double coef, int otherVar, double otherCoef,
                                                         double otherBound) const {
    const double bound = coef > 0 ? varUpper_[var] : varLower_[var];
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? varUpper_[otherVar] : varLower_[otherVar];
    return residualOf(sumUpperOrig_, numInfSumUpperOrig_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      kInfinity);
}

}  // namespace linh::presolve
