// The side of an equation over integers in its lattice's step, in 128-bit
// integer arithmetic: every double is an odd integer times a power of two.

#include "math/integer_side.h"

#include <cmath>

namespace zb::math {

namespace {

constexpr int c_mantissa_bits = 53;
// Shifts keep a number within 126 bits, so that a sum of two stays signed.
constexpr int c_kept_bits = 126;

// v = m * 2^e with m an integer (odd unless zero).
void decompose(double v, __int128& m, int& e) {
    int exponent = 0;
    const double f = std::frexp(v, &exponent);
    auto mantissa = static_cast<std::int64_t>(std::ldexp(f, c_mantissa_bits));
    e = exponent - c_mantissa_bits;
    if (mantissa == 0) {
        m = 0;
        e = 0;
        return;
    }
    while ((mantissa & 1) == 0) {
        mantissa /= 2;
        ++e;
    }
    m = mantissa;
}

int bit_length(__int128 v) {
    unsigned __int128 u = v < 0 ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    int bits = 0;
    while (u != 0) {
        u >>= 1;
        ++bits;
    }
    return bits;
}

// v * 2^shift, false when it would leave the kept bits.
bool shift_left(__int128& v, int shift) {
    if (v == 0) return true;
    if (shift < 0 || bit_length(v) + shift > c_kept_bits) return false;
    v *= static_cast<__int128>(1) << shift;
    return true;
}

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

}  // namespace

bool scaled_exact_sum(const double* parts, std::size_t count, std::int64_t factor, double divisor,
                      exact_fraction& out) {
    if (!std::isfinite(divisor) || divisor == 0.0) return false;
    // The parts in one exponent, the least of them.
    int least = 0;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!std::isfinite(parts[i])) return false;
        if (parts[i] == 0.0) continue;
        __int128 m = 0;
        int e = 0;
        decompose(parts[i], m, e);
        if (!any || e < least) least = e;
        any = true;
    }
    __int128 sum = 0;
    for (std::size_t i = 0; any && i < count; ++i) {
        if (parts[i] == 0.0) continue;
        __int128 m = 0;
        int e = 0;
        decompose(parts[i], m, e);
        if (!shift_left(m, e - least) || __builtin_add_overflow(sum, m, &sum) || bit_length(sum) > c_kept_bits)
            return false;
    }
    if (__builtin_mul_overflow(sum, static_cast<__int128>(factor), &sum) || bit_length(sum) > c_kept_bits) return false;
    __int128 d = 0;
    int divisor_exponent = 0;
    decompose(divisor, d, divisor_exponent);
    if (d < 0) {
        d = -d;
        sum = -sum;
    }
    // sum * 2^least / (d * 2^divisor_exponent)
    const int shift = least - divisor_exponent;
    if (shift >= 0) {
        if (!shift_left(sum, shift)) return false;
    } else if (!shift_left(d, -shift)) {
        return false;
    }
    out.numerator = sum;
    out.denominator = d;
    return true;
}

long double distance_to_integer(const exact_fraction& f) {
    __int128 r = f.numerator % f.denominator;
    if (r < 0) r += f.denominator;
    const __int128 other = f.denominator - r;
    const __int128 nearest = r < other ? r : other;
    return static_cast<long double>(magnitude(nearest)) / static_cast<long double>(f.denominator);
}

bool exact_products_equal(double a, std::int64_t c, double b, std::int64_t d) {
    const auto cd = static_cast<double>(c);
    const auto dd = static_cast<double>(d);
    const double p = a * cd;
    const double q = b * dd;
    if (p != q) return false;
    return std::fma(a, cd, -p) == std::fma(b, dd, -q);
}

}  // namespace zb::math
