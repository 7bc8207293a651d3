#include "core/base/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>

namespace {

// The first outputs of the standard 32-bit Mersenne Twister seeded with 42:
//   1608637542 0x5fe1dc66   3421126067 0xcbea3db3   4083286876 0xf362035c
//    787846414 0x2ef5950e   3143890026 0xbb63f46a   3348747335 0xc799d447
// The expected draws below are worked out by hand from these words.
constexpr unsigned seed = 42;

zb::random_generator seeded() {
    zb::random_generator generator;
    generator.set_seed(seed);
    return generator;
}

TEST(random_generator, engine_is_the_standard_mersenne_twister) {
    // The standard's own check value: the 10000th output of a default engine.
    std::mt19937 engine;
    engine.discard(9999);
    EXPECT_EQ(engine(), 4123659995u);
    zb::random_generator_impl impl(42);
    EXPECT_EQ(impl.next(), 1608637542u);
    EXPECT_EQ(impl.next(), 3421126067u);
}

TEST(random_generator, small_ranges_take_low_bits_and_reject_outside_candidates) {
    const zb::random_generator g = seeded();
    // [0, 9] takes 4 low bits: 6, 3; then 12, 14 and 10 are rejected, 7 taken.
    EXPECT_EQ(g.pick_int(0, 9), 6);
    EXPECT_EQ(g.pick_int(0, 9), 3);
    EXPECT_EQ(g.pick_int(0, 9), 7);
    // The next word is the seventh output (0x9941aebc): 3 low bits 4 -> 10 + 4.
    EXPECT_EQ(g.pick_int(10, 14), 14);

    const zb::random_generator h = seeded();
    EXPECT_EQ(h.pick_s64(-5, 5), 1);             // 4 bits: 6 -> -5 + 6
    EXPECT_EQ(h.pick_vector_index(3), 0u);       // 2 bits: 3 rejected, then 0
    EXPECT_EQ(h.pick_int(10, 14), 12);           // 3 bits: 6 rejected, then 2
}

TEST(random_generator, whole_and_wide_ranges) {
    zb::random_generator g = seeded();
    EXPECT_EQ(g.generate_int(), 1608637542);
    EXPECT_EQ(g.generate_int(), -873841229);  // 3421126067 as signed

    g.set_seed(seed);
    EXPECT_EQ(g.pick_int(INT_MIN, INT_MAX), 1608637542);

    // 64-bit whole range: the first word is the high half.
    g.set_seed(seed);
    EXPECT_EQ(g.generate_s64(), 6909045637428952499LL);  // 0x5fe1dc66cbea3db3

    // 33 bits: 16 high bits from the first word (0xdc66), 17 low from the
    // second (0x03db3).
    g.set_seed(seed);
    EXPECT_EQ(g.pick_s64(0, (1LL << 33) - 1), (0xdc66LL << 17) | 0x03db3LL);
    // 40 bits: 20 + 20.
    g.set_seed(seed);
    EXPECT_EQ(g.pick_vector_index(1ULL << 40), (0x1dc66ULL << 20) | 0xa3db3ULL);
    // Unsigned indexes beyond the signed range stay in range.
    g.set_seed(seed);
    EXPECT_EQ(g.pick_vector_index(0), 0u);
    const unsigned long long huge = ULLONG_MAX;
    EXPECT_LT(g.pick_vector_index(huge), huge);
}

TEST(random_generator, bools_and_reals) {
    const zb::random_generator g = seeded();
    EXPECT_FALSE(g.generate_bool());  // lowest bit of 0x5fe1dc66
    EXPECT_TRUE(g.generate_bool());   // of 0xcbea3db3
    EXPECT_FALSE(g.generate_bool());

    const zb::random_generator h = seeded();
    // (1608637542 + 3421126067 * 2^32) * 2^-64
    EXPECT_EQ(h.generate_double(), 0.796542984287846);

    const zb::random_generator k = seeded();
    EXPECT_EQ(k.pick_double(-1.0, 1.0), 0.796542984287846 * 2.0 - 1.0);
}

TEST(random_generator, reals_stay_below_one) {
    EXPECT_EQ(zb::random_generator_impl::unit_real(0, 0), 0.0);
    EXPECT_EQ(zb::random_generator_impl::unit_real(1608637542u, 3421126067u), 0.796542984287846);
    // The sum of these words rounds to 2^64 in double precision.
    EXPECT_EQ(zb::random_generator_impl::unit_real(0xFFFFFFFFu, 0xFFFFFFFFu), 0x1.fffffffffffffp-1);
    EXPECT_EQ(zb::random_generator_impl::unit_real(0xFFFFFC00u, 0xFFFFFFFFu), 0x1.fffffffffffffp-1);
    EXPECT_EQ(zb::random_generator_impl::unit_real(0xFFFFF000u, 0xFFFFFFFFu), 1.0 - 0x1p-53 * 2);
}

TEST(random_generator, empty_ranges_consume_nothing) {
    // Each of these returns without touching the engine, so the next whole
    // draw still reads the first output.
    struct no_draw_case {
        const char* name;
        double (*draw)(const zb::random_generator&);
        double expected;
    };
    const no_draw_case cases[] = {
        {"pick_int(3, 2)", [](const zb::random_generator& g) { return double(g.pick_int(3, 2)); }, 0.0},
        {"pick_int(5, 5)", [](const zb::random_generator& g) { return double(g.pick_int(5, 5)); }, 5.0},
        {"pick_s64(9, 1)", [](const zb::random_generator& g) { return double(g.pick_s64(9, 1)); }, 0.0},
        {"pick_vector_index(0)", [](const zb::random_generator& g) { return double(g.pick_vector_index(0)); }, 0.0},
        {"pick_vector_index(1)", [](const zb::random_generator& g) { return double(g.pick_vector_index(1)); }, 0.0},
        {"pick_double(2, 1)", [](const zb::random_generator& g) { return g.pick_double(2.0, 1.0); }, 0.0},
    };
    for (const no_draw_case& c : cases) {
        const zb::random_generator g = seeded();
        EXPECT_EQ(c.draw(g), c.expected) << c.name;
        EXPECT_EQ(g.generate_int(), 1608637542) << c.name;
    }

    // An empty real range still draws two words.
    const zb::random_generator g = seeded();
    EXPECT_EQ(g.pick_double(1.0, 1.0), 1.0);
    EXPECT_EQ(g.generate_int(), -211680420);  // third output 4083286876
}

TEST(random_generator, discrete_draws) {
    // u = 0.7965... for the first draw after seeding.
    struct discrete_case {
        zb::zb_vector<double> weights;
        int expected;
    };
    const std::vector<discrete_case> cases = {
        {{1.0, 1.0, 2.0}, 2},  // boundaries 0.25, 0.5
        {{3.0, 1.0}, 1},       // boundary 0.75
        {{4.0, 1.0}, 0},       // boundary 0.8
        {{0.0, 1.0, 0.0}, 1},
        {{5.0}, 0},
        {{}, 0},
    };
    for (const discrete_case& c : cases) {
        zb::random_generator g = seeded();
        EXPECT_EQ(g.discrete_int(c.weights), c.expected) << c.weights.to_string(",");
        // Every call draws exactly one real: two words.
        EXPECT_EQ(g.generate_int(), -211680420);
    }

    zb::random_generator g = seeded();
    EXPECT_EQ(g.discrete_int(zb::zb_vector<int>{1, 1, 2}), 2);
    g.set_seed(seed);
    EXPECT_EQ(g.discrete_int(zb::zb_vector<unsigned int>{3u, 1u}), 1);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(g.discrete_int(zb::zb_vector<int>{0, 1, 0}), 1);
}

TEST(random_generator, copies_share_one_sequence) {
    zb::random_generator a;
    const zb::random_generator copy = a;
    a.set_seed(seed);
    EXPECT_EQ(copy.generate_int(), 1608637542);
    EXPECT_EQ(a.generate_int(), -873841229);

    zb::random_generator b;
    zb::random_generator c;
    b.set_seed(1234);
    c.set_seed(1234);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(b.pick_s64(-1000000, 1000000), c.pick_s64(-1000000, 1000000));
}

TEST(random_generator, draws_stay_inside_their_ranges) {
    const zb::random_generator g = seeded();
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = g.pick_int(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const double d = g.pick_double(2.0, 4.0);
        ASSERT_GE(d, 2.0);
        ASSERT_LE(d, 4.0);
        const long long w = g.pick_s64(LLONG_MIN + 1, LLONG_MIN + 5);
        ASSERT_GE(w, LLONG_MIN + 1);
        ASSERT_LE(w, LLONG_MIN + 5);
    }
    EXPECT_EQ(seen.size(), 7u);
}

}  // namespace
