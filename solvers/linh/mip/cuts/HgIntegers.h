#pragma once
// HgIntegers: integral scaling helpers of the MIP solver. `denominator`
// approximates a real number by a fraction (continued fractions with a final
// semiconvergent) and returns its denominator; `integralScale` finds a positive
// factor that makes every value of a list integral within tolerances, or 0
// when there is none. Both are pure functions.

#include <cstdint>
#include <vector>

namespace linh {

class HgIntegers {
public:
    // Denominator (at least 1, at most maxDenominator) of a close rational
    // approximation of x; stops once the remaining fraction is at most eps.
    static std::int64_t denominator(double x, double eps, std::int64_t maxDenominator);

    // A scale s > 0 such that s * vals[i] lies within [-deltaUp, deltaDown] of
    // an integer for every i, reduced by the common divisor of the scaled
    // values; 0.0 when none is found, when the list is empty or every value
    // scales to zero, or when a denominator product would leave 64 bits.
    static double integralScale(const double* vals, int numVals, double deltaDown, double deltaUp);
    static double integralScale(const std::vector<double>& vals, double deltaDown, double deltaUp) {
        return integralScale(vals.data(), static_cast<int>(vals.size()), deltaDown, deltaUp);
    }
};

}  // namespace linh
