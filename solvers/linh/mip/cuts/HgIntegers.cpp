/*
 * Finds scales by trying a base denominator and extending it where a value is still fractional.
 * integralScale splits each scaled value into a whole part and a rest, asks denominator for a
 * missing factor when the rest is too large, and folds the whole parts into a running common
 * divisor. The final scale is the collected denominator divided by that divisor. Failure is
 * reported as 0.0 throughout.
 */
#include "solvers/linh/mip/cuts/HgIntegers.h"

#include <cmath>
#include <cstdlib>

#include "solvers/linh/util/HgCDouble.h"

namespace linh {

namespace {

// A zero argument yields the other one, so values that scale to zero leave the running divisor
// unchanged.
std::uint64_t gcdOf(std::uint64_t a, std::uint64_t b) {
    while (b != 0) {
        const std::uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// |v| of an integral v as an unsigned integer; false when it leaves 63 bits.
bool absAsUnsigned(double v, std::uint64_t& out) {
    const double a = std::abs(v);
    // Written as a negated comparison so that NaN is rejected as well; the conversion below is
    // then defined.
    if (!(a < 9223372036854775808.0)) return false;
    out = static_cast<std::uint64_t>(a);
    return true;
}

struct Scaled {
    HgCDouble down;
    HgCDouble fraction;
};

// v * denom split into floor(v * denom + deltaUp) and the rest.
Scaled scaleValue(double v, std::uint64_t denom, double deltaUp) {
    const HgCDouble val = HgCDouble(v) * static_cast<double>(denom);
    // Adding deltaUp before the floor lets a value just below an integer count as that integer,
    // with a slightly negative rest.
    const HgCDouble down = floor(val + deltaUp);
    return {down, val - down};
}

}  // namespace

std::int64_t HgIntegers::denominator(double x, double eps, std::int64_t maxDenominator) {
    const std::int64_t a0 = static_cast<std::int64_t>(x);
    HgCDouble frac = HgCDouble(x) - static_cast<double>(a0);
    std::int64_t hPrev = 1;
    std::int64_t kPrev = 0;
    std::int64_t h = a0;
    std::int64_t k = 1;
    // Each round takes the next continued fraction term and updates the convergent h / k. For
    // 0.375 the terms 2, 1, 2 give 1/2, 1/3 and 3/8, where the remainder reaches 0.
    while (frac.value() > eps) {
        const HgCDouble recip = HgCDouble(1.0) / frac;
        // Keeps the cast exact and, with the bound of 1000 used by integralScale, keeps ai * k +
        // kPrev within 64 bits.
        if (recip.value() > 9007199254740992.0) break;
        const std::int64_t ai = static_cast<std::int64_t>(recip.value());
        const std::int64_t kNew = ai * k + kPrev;
        if (kNew > maxDenominator) break;
        const std::int64_t hNew = ai * h + hPrev;
        frac = recip - static_cast<double>(ai);
        hPrev = h;
        kPrev = k;
        h = hNew;
        k = kNew;
    }
    // The semiconvergent with the largest admissible step wins on a tie.
    const std::int64_t t = (maxDenominator - kPrev) / k;
    const std::int64_t hSemi = hPrev + t * h;
    const std::int64_t kSemi = kPrev + t * k;
    const double ax = std::abs(x);
    const double semiErr = std::abs(ax - static_cast<double>(hSemi) / static_cast<double>(kSemi));
    const double convErr = std::abs(ax - static_cast<double>(h) / static_cast<double>(k));
    return semiErr > convErr ? k : kSemi;
}

double HgIntegers::integralScale(const double* vals, int numVals, double deltaDown, double deltaUp) {
    if (numVals <= 0) return 0.0;

    double minVal = vals[0];
    double maxVal = vals[0];
    for (int i = 0; i < numVals; ++i) {
        if (!std::isfinite(vals[i])) return 0.0;
        if (std::abs(vals[i]) < std::abs(minVal)) minVal = vals[i];
        if (std::abs(vals[i]) > std::abs(maxVal)) maxVal = vals[i];
    }

    int expMin = 0;
    // A smallest value within tolerance of zero is ignored here, as its exponent would inflate the
    // shift for nothing.
    if (minVal < -deltaDown || minVal > deltaUp) std::frexp(minVal, &expMin);
    int expMax = 0;
    std::frexp(maxVal, &expMax);
    if (expMax > 32) expMax = 32;
    int shift = (expMin < 0 ? -expMin : 0) + 3;
    if (shift + expMax > 32) shift = 32 - expMax;
    if (shift < 0) shift = 0;

    // The base already covers thirds, fifths, twenty-fifths and a range of powers of two. For 0.25
    // and 1.5 the shift is 1 + 3 = 4 and the base 1200; the scaled values 300 and 1800 share 300,
    // so the scale is 1200 / 300 = 4.
    std::uint64_t startDenominator = std::uint64_t{75} << shift;
    std::uint64_t denom = startDenominator;

    Scaled s = scaleValue(vals[0], denom, deltaUp);
    if (s.fraction.value() > deltaDown) {
        // For 1/7 the base is 2400 and the rest 6/7, so d = 7 extends the denominator to 16800 and
        // the value scales to 2400.
        const std::int64_t d = denominator(s.fraction.value(), deltaUp, 1000);
        denom = startDenominator * static_cast<std::uint64_t>(d);
        s = scaleValue(vals[0], denom, deltaUp);
        if (s.fraction.value() > deltaDown) return 0.0;
    }

    std::uint64_t currentGcd = 0;
    if (!absAsUnsigned(s.down.value(), currentGcd)) return 0.0;

    for (int i = 1; i < numVals; ++i) {
        s = scaleValue(vals[i], denom, deltaUp);
        if (s.fraction.value() > deltaDown) {
            const HgCDouble atStart = HgCDouble(vals[i]) * static_cast<double>(startDenominator);
            const double f = (atStart - floor(atStart)).value();
            const std::int64_t d = denominator(f, deltaUp, 1000);
            std::uint64_t product = 0;
            // A product beyond 64 bits has no usable scale.
            if (__builtin_mul_overflow(denom, static_cast<std::uint64_t>(d), &product)) return 0.0;
            // The divisor gathered so far stays valid, because enlarging the denominator only
            // multiplies the earlier scaled values.
            denom = product;
            s = scaleValue(vals[i], denom, deltaUp);
            if (s.fraction.value() > deltaDown) return 0.0;
        }
        if (currentGcd != 1) {
            std::uint64_t down = 0;
            if (!absAsUnsigned(s.down.value(), down)) return 0.0;
            currentGcd = gcdOf(currentGcd, down);
            if (denom > 4294967295u && currentGcd != 0) {
                denom /= currentGcd;
                if (startDenominator != 1) startDenominator /= gcdOf(currentGcd, startDenominator);
                currentGcd = 1;
            }
        }
    }

    // Every value scaled to zero: no common divisor, no scale.
    if (currentGcd == 0) return 0.0;
    // The scale may be below 1: a single value 6 has base 600 and scaled value 3600, which gives
    // 1/6.
    return static_cast<double>(denom) / static_cast<double>(currentGcd);
}

}  // namespace linh
