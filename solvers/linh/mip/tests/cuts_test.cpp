// Integral scaling, the LP aggregator, the transformed LP, cut generation and
// the separation round of the MIP solver.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/mip/cuts/HgIntegers.h"

namespace {

using linh::HgIntegers;

// A scale of 0 stands for no usable multiplier, which is also the answer for an empty list, zeros
// alone, an infinity or a NaN.
struct ScaleCase {
    std::string name;
    std::vector<double> vals;
    double scale;
};

class integral_scale : public ::testing::TestWithParam<ScaleCase> {};

// The multiplier need not be an integer: 0.3 and 0.6 give 10/3, which turns them into 1 and 2,
// while 10 would leave 3 and 6 with a common factor. As 10/3 has no exact double, the comparison
// allows a few units in the last place.
TEST_P(integral_scale, finds_the_smallest_integral_multiplier) {
    const ScaleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(HgIntegers::integralScale(c.vals, 1e-6, 1e-9), c.scale);
}

// The seven large denominators are distinct primes, so their least common multiple is the product,
// about 8.5e20, past the range of a 64-bit integer. Case names become test names, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cuts, integral_scale,
    ::testing::Values(ScaleCase{"empty", {}, 0.0}, ScaleCase{"half", {0.5}, 2.0}, ScaleCase{"third", {1.0 / 3.0}, 3.0},
                      ScaleCase{"tenth_and_quarter", {0.1, 0.25}, 20.0},
                      ScaleCase{"seventh_and_two_thirds", {1.0 / 7.0, 2.0 / 3.0}, 21.0},
                      ScaleCase{"three_and_six_tenths", {0.3, 0.6}, 10.0 / 3.0},
                      ScaleCase{"negative_values", {-0.1, 0.25}, 20.0},
                      ScaleCase{"just_below_an_integer", {1.0 - 1e-13, 2.0}, 1.0},
                      ScaleCase{"sqrt_two", {std::sqrt(2.0)}, 0.0}, ScaleCase{"one_zero", {0.0}, 0.0},
                      ScaleCase{"zeros", {0.0, 0.0, 0.0}, 0.0}, ScaleCase{"infinite", {0.5, HUGE_VAL}, 0.0},
                      ScaleCase{"not_a_number", {std::nan(""), 0.5}, 0.0},
                      ScaleCase{"denominators_beyond_64_bits",
                                {1.0 / 997, 1.0 / 991, 1.0 / 983, 1.0 / 977, 1.0 / 971, 1.0 / 967, 1.0 / 953},
                                0.0}),
    [](const ::testing::TestParamInfo<ScaleCase>& param_info) { return param_info.param.name; });

struct DenominatorCase {
    std::string name;
    double x;
    std::int64_t denominator;
};

class denominator : public ::testing::TestWithParam<DenominatorCase> {};

// 0.3333333333 lies about 3e-11 from 1/3, within the 1e-9 allowed. For pi, 355/113 is still off by
// about 3e-7, so the cap of 1000 ends the search, not the tolerance.
TEST_P(denominator, approximates_by_continued_fractions) {
    EXPECT_EQ(HgIntegers::denominator(GetParam().x, 1e-9, 1000), GetParam().denominator);
}

INSTANTIATE_TEST_SUITE_P(
    cuts, denominator,
    ::testing::Values(DenominatorCase{"third", 1.0 / 3.0, 3}, DenominatorCase{"rounded_third", 0.3333333333, 3},
                      DenominatorCase{"three_fifths", 0.6, 5}, DenominatorCase{"almost_integral", 2.0000000001, 1},
                      // pi: 355/113 is the last convergent below 1000
                      DenominatorCase{"pi_bounded", M_PI, 113}),
    [](const ::testing::TestParamInfo<DenominatorCase>& param_info) { return param_info.param.name; });

}  // namespace
