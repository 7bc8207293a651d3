#pragma once
// HgRandom: the solver's small random generator. A 64-bit xorshift state is
// read through a family of 31 multiply-shift hashes; draws below a bound
// reject hash values at or above it, so they are exactly uniform over the
// values the chosen bit width allows. Equal seeds give equal sequences.

#include <cstdint>

namespace linh {

class HgRandom {
public:
    HgRandom() { initialise(0); }
    explicit HgRandom(std::uint64_t seed) { initialise(seed); }

    void initialise(std::uint64_t seed) {
        std::uint64_t x = seed;
        const std::uint64_t c = seed + kB[1];
        do {
            const std::uint64_t y = (lo(x) + kA[0]) * (hi(x) + kB[0]);
            const std::uint64_t z = (((y >> 32) + kA[1]) * c) >> 32;
            x = y ^ z;
        } while (x == 0);
        state = x;
    }

    // A uniform integer in [0, sup); 1 <= nbits <= 32 and sup <= 2^nbits,
    // nbits being the number of binary digits of sup - 1.
    unsigned drawUniform(unsigned sup, int nbits) {
        const unsigned shift = 64u - static_cast<unsigned>(nbits);
        std::uint64_t x = state;
        for (;;) {
            advance(x);
            for (int k = 0; k < kNumHash; ++k) {
                const std::uint64_t r = ((lo(x) + kA[k]) * (hi(x) + kB[k])) >> shift;
                if (r < sup) {
                    state = x;
                    return static_cast<unsigned>(r);
                }
            }
        }
    }

    // A uniform fraction in (0, 1] on a grid of 2^-53, advancing the state.
    double fraction() {
        advance(state);
        const std::uint64_t r = ((lo(state) + kA[0]) * (hi(state) + kB[0])) >> 11;
        return (static_cast<double>(r) + 1.0) * 0x1p-53;
    }

    // A uniform integer in [0, sup); 0 without a draw when sup < 2.
    unsigned integer(unsigned sup) {
        if (sup < 2) return 0;
        return drawUniform(sup, bitWidth(sup - 1));
    }

    // The number of binary digits of v (0 for 0).
    static int bitWidth(std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

    std::uint64_t state = 0;

private:
    static constexpr int kNumHash = 31;
    static constexpr std::uint64_t kA[kNumHash] = {
        0xC8497D2A400D9551ull, 0x042D8680E260AE5Bull, 0xA94E9C75F80AD6DEull, 0x07294165CB671455ull,
        0x31900011B96BF554ull, 0xCE7FFD372E4C64FCull, 0x758C2A674483826Full, 0xC2A069024A1FCC6Full,
        0x60873B8872933E06ull, 0x7A48551760216885ull, 0xA7E5571699AA5274ull, 0x04E77C3D474DAEFFull,
        0x5D70DCA901130BEBull, 0x293A74C9686092DAull, 0xC05D47F3AB302263ull, 0xA581106FC980C34Dull,
        0xFB27243DD7C3F5ADull, 0x9455E65CB2385E7Full, 0x4EC98B3C6F5E68C7ull, 0x65C93061F8674518ull,
        0x6DD4BAB17B7C3A74ull, 0x0B4D0C6B5B50D7F4ull, 0xC0AC1D0C2771404Dull, 0xD606B11990624A36ull,
        0x469A803CB276FE32ull, 0xB9D9A120DCC1CA03ull, 0x10609BA2720573D4ull, 0x333DD2300BC57762ull,
        0x5ED20FCEF1B734FAull, 0x5ABE6AD9D131E631ull, 0x53671115C340E779ull};
    static constexpr std::uint64_t kB[kNumHash] = {
        0x80C8963BE3E4C2F3ull, 0x8A183895EEAC1536ull, 0x7E92251DEC62835Eull, 0x89B0F6212B0A4292ull,
        0xA44540F8EEE2094Full, 0x51C9D471BFE6A10Full, 0xF91A20ABE63F8B02ull, 0xD5BB18B70C5DBD59ull,
        0x780481CC19670350ull, 0xB5D68B918231E6CAull, 0x7B6D309B2CFDCF01ull, 0x4DBF099FD7247031ull,
        0x9F8B5F0DF4182499ull, 0xD09BDAB6840F52B3ull, 0x6B79E62B884B65D6ull, 0xF081B7145EA2293Eull,
        0x5211BF8860EA667Full, 0x0DFAF6731B449B33ull, 0x007BFD4A42AE936Bull, 0x640816F17127C5D1ull,
        0x34D9268C256FA1BAull, 0x30AA965BC9FADAFFull, 0xC5E64509ABB76EF2ull, 0x0D3F05D242CE2FB7ull,
        0xA4A44D177A3E23F4ull, 0x2E15AF8165234A2Eull, 0xAA4191B60368D1D5ull, 0xDF6EC48F79FB402Full,
        0x4C94924EC8BE21EEull, 0xBE10136A522E602Dull, 0x9F392FE43E2144DAull};

    static std::uint64_t lo(std::uint64_t x) { return x & 0xFFFFFFFFull; }
    static std::uint64_t hi(std::uint64_t x) { return x >> 32; }
    static void advance(std::uint64_t& x) {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
    }
};

}  // namespace linh
