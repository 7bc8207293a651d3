/*
 * Maintains the per-sum storage as eight parallel arrays, where one index selects a sum's finite
 * parts and infinite counts. Resizing, compacting and scaling work on the stored values alone and
 * read no variable bounds.
 */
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

// Copies in place while scanning upwards, so a target must not exceed its source, or a sum not yet
// moved would be overwritten. With newIndex {0, -1, 1}, sum 2 lands in slot 1 and the cut to 2
// drops the tail.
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

// Bounds [3, 5] scaled by -2 become -6 and -10, then swap to [-10, -6]. Infinite counts change
// sides but not size.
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
