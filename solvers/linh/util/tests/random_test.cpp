/*
 * Pins the random generator to fixed sequences and checks that bounded draws stay in range. Seeds
 * and expected draws are literal, so a change in seeding, in the state step or in how a draw is
 * cut down to its bound shows up here. The state is compared directly to tell how often it
 * advanced.
 */
#include <gtest/gtest.h>

#include <vector>

#include "solvers/linh/util/HgRandom.h"

namespace linh {
namespace {

std::vector<unsigned> draws(std::uint64_t seed, unsigned sup, int count) {
    HgRandom random;
    random.initialise(seed);
    std::vector<unsigned> result;
    for (int i = 0; i < count; ++i) result.push_back(random.integer(sup));
    return result;
}

TEST(linh_random, seeds_give_their_fixed_sequences) {
    EXPECT_EQ(HgRandom().state, 0x9EEFCACFA6167AF6ull);
    EXPECT_EQ(HgRandom(0).state, 0x9EEFCACFA6167AF6ull);
    EXPECT_EQ(draws(0, 10, 8), (std::vector<unsigned>{7, 7, 0, 1, 6, 2, 1, 7}));
    EXPECT_EQ(draws(1, 3, 8), (std::vector<unsigned>{1, 1, 1, 0, 0, 2, 2, 1}));
    EXPECT_EQ(draws(12345, 1000, 50), draws(12345, 1000, 50));
    EXPECT_NE(draws(12345, 1000, 50), draws(12346, 1000, 50));
}

TEST(linh_random, bounds_below_two_do_not_draw) {
    HgRandom random(5);
    const std::uint64_t state = random.state;
    EXPECT_EQ(random.integer(1), 0u);
    EXPECT_EQ(random.integer(0), 0u);
    EXPECT_EQ(random.state, state);
}

TEST(linh_random, draws_stay_below_the_bound_and_cover_it) {
    // The last bound lies just above 2^31, so it needs all 32 bits. Each generator is seeded with
    // its bound, which keeps the run repeatable.
    for (const unsigned sup : {2u, 3u, 5u, 17u, 1000u, 0x80000001u}) {
        HgRandom random(sup);
        // At most 64 values are tracked; full coverage is demanded only for bounds up to 17.
        std::vector<int> seen(std::min(sup, 64u), 0);
        for (int i = 0; i < 4000; ++i) {
            const unsigned value = random.integer(sup);
            ASSERT_LT(value, sup);
            if (value < seen.size()) seen[value] = 1;
        }
        if (sup <= 17) {
            for (unsigned v = 0; v < sup; ++v) EXPECT_EQ(seen[v], 1) << sup << " misses " << v;
        }
    }
}

TEST(linh_random, a_draw_advances_the_state_once_when_the_first_round_accepts) {
    HgRandom random(3);
    std::uint64_t x = random.state;
    // Repeats the state step by hand, so one step and no more must match.
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // Every 32-bit hash value is below 2^32, so the first candidate is taken.
    random.drawUniform(0xFFFFFFFFu, 32);
    EXPECT_EQ(random.state, x);
}

}  // namespace
}  // namespace linh
