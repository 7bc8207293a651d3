#pragma once
// Sums of products in compensated arithmetic, with the rigorous bound of
// their error: what the certificates of math/certificate.h sum reduced
// costs, row activities and slopes by.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zb::math {

inline constexpr double c_unit_round_off = 0x1p-53;

// sum + error = a + b exactly.
inline void two_sum(double a, double b, double& sum, double& error) {
    sum = a + b;
    const double z = sum - a;
    error = (a - (sum - z)) + (b - z);
}

// A sum of products in compensated arithmetic: every product split exactly
// into its rounded value and its error (fma), every sum carrying its error
// along, so that a sum that cancels exactly comes out exactly zero and any
// other lies within `error()` of the exact value: 2u|value| + 2 gamma_N^2
// size, N twice the number of terms (the bound of a compensated dot
// product), and the underflow of products too small for their error to be
// a double.
struct compensated_sum {
    double high = 0.0;
    double low = 0.0;
    double size = 0.0;
    std::size_t count = 0;
    bool tiny = false;

    void add(double v) {
        double sum_error = 0.0;
        two_sum(high, v, high, sum_error);
        low += sum_error;
        size += std::fabs(v);
        ++count;
    }
    void add_product(double a, double b) {
        const double product = a * b;
        const double product_error = std::fma(a, b, -product);
        double sum_error = 0.0;
        two_sum(high, product, high, sum_error);
        low += sum_error + product_error;
        size += std::fabs(product);
        ++count;
        if (std::fabs(product) < 0x1p-960) tiny = true;
    }
    double value() const { return high + low; }
    double error() const {
        const double n = 2.0 * static_cast<double>(count + 1);
        const double gamma = n * c_unit_round_off / (1.0 - n * c_unit_round_off);
        const double underflow = tiny ? n * std::numeric_limits<double>::denorm_min() : 0.0;
        return 2.0 * c_unit_round_off * std::fabs(value()) + 2.0 * gamma * gamma * size + underflow;
    }
    // The bound within which the sum's sign is not read: the rigorous bound
    // gamma_n size of the round-off of the same n terms summed in plain
    // doubles, the rounding that multipliers or a ray computed in doubles
    // carry into it (and never below the bound of this sum's own error).
    double sign_bound() const {
        const double n = static_cast<double>(count);
        const double gamma = n * c_unit_round_off / (1.0 - n * c_unit_round_off);
        return std::max(error(), gamma * size);
    }
};

}  // namespace zb::math
