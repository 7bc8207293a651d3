#include "solvers/linh/presolve/HgLinearSumBounds.h"

#include <cmath>
#include <utility>

namespace linh::presolve {

void HgLinearSumBounds::setNumSums(int n) {
    const auto size = static_cast<std::size_t>(n);
    sumLowerOrig_.resize(size);
    sumUpperOrig_.resize(size);
    numInfSumLowerOrig_.resize(size);
    numInfSumUpperOrig_.resize(size);
    sumLower_.resize(size);
    sumUpper_.resize(size);
    numInfSumLower_.resize(size);
    numInfSumUpper_.resize(size);
}

void HgLinearSumBounds::shrink(const std::vector<int>& newIndex, int newCount) {
    const std::size_t n = newIndex.size();
    for (std::size_t i = 0; i != n; ++i) {
        const int target = newIndex[i];
        if (target == -1) continue;
        const auto t = static_cast<std::size_t>(target);
        sumLowerOrig_[t] = sumLowerOrig_[i];
        sumUpperOrig_[t] = sumUpperOrig_[i];
        numInfSumLowerOrig_[t] = numInfSumLowerOrig_[i];
        numInfSumUpperOrig_[t] = numInfSumUpperOrig_[i];
        sumLower_[t] = sumLower_[i];
        sumUpper_[t] = sumUpper_[i];
        numInfSumLower_[t] = numInfSumLower_[i];
        numInfSumUpper_[t] = numInfSumUpper_[i];
    }
    setNumSums(newCount);
}

void HgLinearSumBounds::update(int& count, HgCDouble& sum, double oldBound, double newBound, double coef) {
    if (oldBound == newBound) return;  // a NaN counts as a change
    update(count, sum, -1, oldBound, coef);
    update(count, sum, 1, newBound, coef);
}

HgLinearSumBounds::Target HgLinearSumBounds::fedBy(int sum, double coef, bool lowerBound, bool effective) {
    const auto s = static_cast<std::size_t>(sum);
    // A lower bound feeds the lower sum through a positive coefficient and
    // the upper sum through a negative one; an upper bound the other way.
    const bool lowerSum = (coef > 0) == lowerBound;
    if (effective)
        return lowerSum ? Target{numInfSumLower_[s], sumLower_[s]} : Target{numInfSumUpper_[s], sumUpper_[s]};
    return lowerSum ? Target{numInfSumLowerOrig_[s], sumLowerOrig_[s]}
                    : Target{numInfSumUpperOrig_[s], sumUpperOrig_[s]};
}

void HgLinearSumBounds::handleVarLower(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, true, false);
    update(t.count, t.sum, direction, bound, coef);
}

void HgLinearSumBounds::handleVarUpper(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, false, false);
    update(t.count, t.sum, direction, bound, coef);
}

void HgLinearSumBounds::handleImplVarLower(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, true, true);
    update(t.count, t.sum, direction, bound, coef);
}

void HgLinearSumBounds::handleImplVarUpper(int sum, double coef, double bound, int direction) {
    const Target t = fedBy(sum, coef, false, true);
    update(t.count, t.sum, direction, bound, coef);
}

void HgLinearSumBounds::updatedVarLower(int sum, int var, double coef, double oldVarLower) {
    const Target t = fedBy(sum, coef, true, false);
    update(t.count, t.sum, oldVarLower, varLower_[var], coef);
    updatedImplVarLower(sum, var, coef, oldVarLower, implVarLower_[var], implVarLowerSource_[var]);
}

void HgLinearSumBounds::updatedVarUpper(int sum, int var, double coef, double oldVarUpper) {
    const Target t = fedBy(sum, coef, false, false);
    update(t.count, t.sum, oldVarUpper, varUpper_[var], coef);
    updatedImplVarUpper(sum, var, coef, oldVarUpper, implVarUpper_[var], implVarUpperSource_[var]);
}

void HgLinearSumBounds::updatedImplVarLower(int sum, int var, double coef, double oldVarLower, double oldImplVarLower,
                                            int oldImplVarLowerSource) {
    const double oldBound = getImplVarLower(sum, oldVarLower, oldImplVarLower, oldImplVarLowerSource);
    const Target t = fedBy(sum, coef, true, true);
    update(t.count, t.sum, oldBound, getImplVarLower(sum, var), coef);
}

void HgLinearSumBounds::updatedImplVarUpper(int sum, int var, double coef, double oldVarUpper, double oldImplVarUpper,
                                            int oldImplVarUpperSource) {
    const double oldBound = getImplVarUpper(sum, oldVarUpper, oldImplVarUpper, oldImplVarUpperSource);
    const Target t = fedBy(sum, coef, false, true);
    update(t.count, t.sum, oldBound, getImplVarUpper(sum, var), coef);
}

void HgLinearSumBounds::updatedImplVarLower(int sum, int var, double coef, double oldImplVarLower,
                                            int oldImplVarLowerSource) {
    updatedImplVarLower(sum, var, coef, varLower_[var], oldImplVarLower, oldImplVarLowerSource);
}

void HgLinearSumBounds::updatedImplVarUpper(int sum, int var, double coef, double oldImplVarUpper,
                                            int oldImplVarUpperSource) {
    updatedImplVarUpper(sum, var, coef, varUpper_[var], oldImplVarUpper, oldImplVarUpperSource);
}

double HgLinearSumBounds::getSumLower(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumLower_[s] != 0 ? -kInfinity : double(sumLower_[s] + offset);
}

double HgLinearSumBounds::getSumUpper(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumUpper_[s] != 0 ? kInfinity : double(sumUpper_[s] + offset);
}

double HgLinearSumBounds::getSumLowerOrig(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumLowerOrig_[s] != 0 ? -kInfinity : double(sumLowerOrig_[s] + offset);
}

double HgLinearSumBounds::getSumUpperOrig(int sum, double offset) const {
    const auto s = static_cast<std::size_t>(sum);
    return numInfSumUpperOrig_[s] != 0 ? kInfinity : double(sumUpperOrig_[s] + offset);
}

double HgLinearSumBounds::residual(int count, HgCDouble sum, double bound, double coef, int otherVar, double otherCoef,
                                   double otherOldBound, double otherBound, double infinite) {
    update(count, sum, -1, bound, coef);
    if (otherVar != -1) update(count, sum, otherOldBound, otherBound, otherCoef);
    return count != 0 ? infinite : double(sum);
}

double HgLinearSumBounds::residualOf(const std::vector<HgCDouble>& sums, const std::vector<int>& counts, int sum,
                                     double bound, double coef, int otherVar, double otherCoef, double otherOldBound,
                                     double otherBound, double infinite) const {
    const auto s = static_cast<std::size_t>(sum);
    return residual(counts[s], sums[s], bound, coef, otherVar, otherCoef, otherOldBound, otherBound, infinite);
}

double HgLinearSumBounds::getResidualSumLower(int sum, int var, double coef, int otherVar, double otherCoef,
                                              double otherBound) const {
    const double bound = coef > 0 ? getImplVarLower(sum, var) : getImplVarUpper(sum, var);
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? getImplVarLower(sum, otherVar) : getImplVarUpper(sum, otherVar);
    return residualOf(sumLower_, numInfSumLower_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      -kInfinity);
}

double HgLinearSumBounds::getResidualSumUpper(int sum, int var, double coef, int otherVar, double otherCoef,
                                              double otherBound) const {
    const double bound = coef > 0 ? getImplVarUpper(sum, var) : getImplVarLower(sum, var);
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? getImplVarUpper(sum, otherVar) : getImplVarLower(sum, otherVar);
    return residualOf(sumUpper_, numInfSumUpper_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      kInfinity);
}

double HgLinearSumBounds::getResidualSumLowerOrig(int sum, int var, double coef, int otherVar, double otherCoef,
                                                  double otherBound) const {
    const double bound = coef > 0 ? varLower_[var] : varUpper_[var];
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? varLower_[otherVar] : varUpper_[otherVar];
    return residualOf(sumLowerOrig_, numInfSumLowerOrig_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      -kInfinity);
}

double HgLinearSumBounds::getResidualSumUpperOrig(int sum, int var, double coef, int otherVar, double otherCoef,
                                                  double otherBound) const {
    const double bound = coef > 0 ? varUpper_[var] : varLower_[var];
    double otherOld = 0.0;
    if (otherVar != -1) otherOld = otherCoef > 0 ? varUpper_[otherVar] : varLower_[otherVar];
    return residualOf(sumUpperOrig_, numInfSumUpperOrig_, sum, bound, coef, otherVar, otherCoef, otherOld, otherBound,
                      kInfinity);
}

void HgLinearSumBounds::sumScaled(int sum, double scale) {
    const auto s = static_cast<std::size_t>(sum);
    sumLowerOrig_[s] = sumLowerOrig_[s] * scale;
    sumUpperOrig_[s] = sumUpperOrig_[s] * scale;
    sumLower_[s] = sumLower_[s] * scale;
    sumUpper_[s] = sumUpper_[s] * scale;
    if (scale < 0) {
        std::swap(sumLower_[s], sumUpper_[s]);
        std::swap(sumLowerOrig_[s], sumUpperOrig_[s]);
        std::swap(numInfSumLower_[s], numInfSumUpper_[s]);
        std::swap(numInfSumLowerOrig_[s], numInfSumUpperOrig_[s]);
    }
}

}  // namespace linh::presolve
