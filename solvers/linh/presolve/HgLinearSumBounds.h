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

}  // namespace linh::presolve
