/*
 * Turns 32-bit engine outputs into integers, reals and weighted indexes. The handle's methods
 * check their bounds and pass on to the shared engine object, where bounded integers are drawn by
 * rejection and reals are built from two outputs. Since copies share that engine, a draw through
 * one moves the sequence of the others, and changing how many outputs a draw takes changes what
 * follows for a given seed.
 */
#include "core/base/random.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/base/time.h"

namespace zb {

namespace {

// ceil(log2(range)) for range >= 2.
int bit_width_for(std::uint64_t range) {
    int bits = 0;
    // Starting from range - 1 keeps a power of two from taking an extra bit: 8 gives 7 (binary
    // 111), so 3 bits, and 6 gives 5 (101), also 3.
    std::uint64_t top = range - 1;
    while (top != 0) {
        ++bits;
        top >>= 1;
    }
    return bits;
}

std::uint64_t low_bits(std::uint64_t value, int bits) {
    // Shifting a 64-bit value by 64 is undefined, so the full width skips the mask.
    return bits >= 64 ? value : value & ((std::uint64_t{1} << bits) - 1);
}

template <typename W>
int discrete_draw(random_generator_impl& impl, const zb_vector<W>& weights) {
    std::vector<double> boundaries;
    const std::size_t n = weights.size();
    if (n >= 2) {
        double sum = 0.0;
        for (const W& w : weights) sum += static_cast<double>(w);
        boundaries.resize(n);
        for (std::size_t i = 0; i < n; ++i) boundaries[i] = static_cast<double>(weights[i]) / sum;
        std::partial_sum(boundaries.begin(), boundaries.end(), boundaries.begin());
        // The last boundary is the rounded total and could fall just below 1; without it, a draw
        // above the others lands on the last index. Weights 1, 1, 2 leave 0.25 and 0.5, so 0.3
        // gives 1 and 0.5 gives 2.
        boundaries.pop_back();
    }
    // Drawn before the empty test, so a list of one weight or none consumes the same two outputs.
    const double u = impl.draw_real();
    if (boundaries.empty()) return 0;
    return static_cast<int>(std::upper_bound(boundaries.begin(), boundaries.end(), u) - boundaries.begin());
}

}  // namespace

std::int32_t random_generator_impl::draw_int32(std::int32_t a, std::int32_t b) {
    if (a == b) return a;
    // Unsigned arithmetic avoids signed overflow; the full range has 2^32 values and wraps to 0,
    // handled next. Callers ensure a <= b.
    const std::uint32_t range = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a) + 1u;
    if (range == 0) return static_cast<std::int32_t>(next());
    const int bits = bit_width_for(range);
    std::uint32_t candidate = 0;
    // Rejection keeps values equally likely, which a remainder would not. For -2..3 the range is 6
    // and 3 bits are drawn: 6 and 7 are redrawn, and 4 gives 2.
    do {
        candidate = static_cast<std::uint32_t>(low_bits(next(), bits));
    } while (candidate >= range);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + candidate);
}

std::uint64_t random_generator_impl::draw_uint64(std::uint64_t a, std::uint64_t b) {
    if (a == b) return a;
    const std::uint64_t range = b - a + 1u;
    if (range == 0) {
        const std::uint64_t high = next();
        const std::uint64_t low = next();
        return (high << 32) | low;
    }
    const int bits = bit_width_for(range);
    std::uint64_t candidate = 0;
    do {
        if (bits <= 32) {
            candidate = low_bits(next(), bits);
        } else {
            // At most 64 bits are split, so each part fits one output: 33 bits become 16 high and
            // 17 low.
            const int high_bits = bits / 2;
            const int low_count = bits - high_bits;
            const std::uint64_t high = low_bits(next(), high_bits);
            const std::uint64_t low = low_bits(next(), low_count);
            candidate = (high << low_count) | low;
        }
    } while (candidate >= range);
    return a + candidate;
}

std::int64_t random_generator_impl::draw_int64(std::int64_t a, std::int64_t b) {
    // Wrapping arithmetic carries signed bounds through: for -1..1 the unsigned difference still
    // gives a range of 3, and candidate 1 wraps to 0.
    return static_cast<std::int64_t>(draw_uint64(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b)));
}

double random_generator_impl::unit_real(std::uint32_t first, std::uint32_t second) {
    const double u = (static_cast<double>(first) + static_cast<double>(second) * 4294967296.0) * 0x1p-64;
    return u < 1.0 ? u : 0x1.fffffffffffffp-1;
}

double random_generator_impl::draw_real() {
    // Separate statements fix which output comes first; as call arguments their order would be
    // unspecified.
    const std::uint32_t first = next();
    const std::uint32_t second = next();
    return unit_real(first, second);
}

// The clock value, cut to 32 bits, seeds the engine once, and that engine's first output becomes
// the final seed.
random_generator::random_generator()
    : m_impl(std::make_shared<random_generator_impl>(static_cast<std::uint32_t>(get_global_time()))) {
    // Two generators made in the same microsecond share a sequence; callers
    // that need a reproducible one call set_seed.
    const std::uint32_t seed = static_cast<std::uint32_t>(m_impl->draw_int32(INT32_MIN, INT32_MAX));
    m_impl->seed(seed);
}

void random_generator::set_seed(unsigned seed) { m_impl->seed(seed); }

bool random_generator::generate_bool() const { return m_impl->draw_int32(0, 1) == 1; }

int random_generator::generate_int() const { return m_impl->draw_int32(INT32_MIN, INT32_MAX); }

long long random_generator::generate_s64() const { return m_impl->draw_int64(INT64_MIN, INT64_MAX); }

double random_generator::generate_double() const { return m_impl->draw_real(); }

int random_generator::pick_int(int a, int b) const {
    if (b < a) return 0;
    return m_impl->draw_int32(a, b);
}

long long random_generator::pick_s64(long long a, long long b) const {
    if (b < a) return 0;
    return m_impl->draw_int64(a, b);
}

double random_generator::pick_double(double a, double b) const {
    if (a > b) return 0.0;
    return m_impl->draw_real() * (b - a) + a;
}

unsigned long long random_generator::pick_vector_index(unsigned long long n) const {
    // Also keeps n - 1 from wrapping at n = 0; the 0 returned then is no valid index, so callers
    // must check for an empty vector.
    if (n < 2) return 0;
    return m_impl->draw_uint64(0, n - 1);
}

int random_generator::discrete_int(const zb_vector<double>& weights) { return discrete_draw(*m_impl, weights); }

int random_generator::discrete_int(const zb_vector<int>& weights) { return discrete_draw(*m_impl, weights); }

int random_generator::discrete_int(const zb_vector<unsigned int>& weights) { return discrete_draw(*m_impl, weights); }

}  // namespace zb
