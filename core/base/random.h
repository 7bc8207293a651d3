#pragma once
// Random numbers from the 32-bit Mersenne Twister (std::mt19937, which the
// standard defines bit for bit). The draws are written out here rather than
// taken from <random>'s distributions, whose outputs differ between standard
// libraries, so one seed gives the same sequence everywhere.
//
// zb::random_generator is a handle: copies share one engine and advance one
// sequence. A handle and its copies are for one thread at a time.

#include <cstdint>
#include <memory>
#include <random>

#include "core/base/zb_vector.h"

namespace zb {

// One engine and the draw rules over it. Every draw consumes whole 32-bit
// engine outputs in a fixed order (see the members).
class random_generator_impl {
public:
    explicit random_generator_impl(std::uint32_t seed) : engine(seed) {}

    void seed(std::uint32_t value) { engine.seed(value); }
    // One tempered output of the engine.
    std::uint32_t next() { return static_cast<std::uint32_t>(engine()); }

    // Uniform over [a, b]: a without consuming output when a == b; the whole
    // range takes one output. Otherwise candidates of ceil(log2(b - a + 1))
    // low bits of one output are drawn until one falls inside the range.
    std::int32_t draw_int32(std::int32_t a, std::int32_t b);
    // Uniform over [a, b] (unsigned). The whole range takes two outputs, the
    // first as the high half. Candidates of up to 32 bits come from one
    // output; wider ones from two: the first gives the high floor(w/2) bits,
    // the second the low ceil(w/2) bits.
    std::uint64_t draw_uint64(std::uint64_t a, std::uint64_t b);
    std::int64_t draw_int64(std::int64_t a, std::int64_t b);
    // A real in [0, 1) from two outputs: see unit_real.
    double draw_real();
    // (first + second * 2^32) * 2^-64 in double precision. The few word pairs
    // whose sum rounds up to 2^64 give the largest double below 1 instead of
    // 1.0, so that u * n never reaches n.
    static double unit_real(std::uint32_t first, std::uint32_t second);

    std::mt19937 engine;
};

class random_generator {
public:
    // A new engine seeded from the wall clock (see the source for the rule).
    random_generator();

    // Re-seeds the shared engine (standard seeding).
    void set_seed(unsigned seed);

    bool generate_bool() const;
    int generate_int() const;
    long long generate_s64() const;
    double generate_double() const;  // 0.0 .. 1.0

    // Uniform over [a, b]; 0 without drawing when b < a.
    int pick_int(int a, int b) const;
    long long pick_s64(long long a, long long b) const;
    // a + u * (b - a); 0.0 without drawing when a > b.
    double pick_double(double a, double b) const;
    // Uniform over [0, n - 1]; 0 without drawing when n < 2.
    unsigned long long pick_vector_index(unsigned long long n) const;

    // Index i with probability w[i] / sum(w). Weights are non-negative with a
    // positive sum. One real draw is made on every call.
    int discrete_int(const zb_vector<double>& weights);
    int discrete_int(const zb_vector<int>& weights);
    int discrete_int(const zb_vector<unsigned int>& weights);

private:
    std::shared_ptr<random_generator_impl> m_impl;
};

}  // namespace zb
