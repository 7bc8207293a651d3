#pragma once
// Hashing arithmetic shared by LINH: a table of 64 constants, the hash of fixed-size keys for the hash tables, and
// the order-independent hash of a set of indices modulo the Mersenne prime M = 2^61 - 1.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace linh {

struct HgHashHelpers {
    static constexpr uint64_t kM61 = (uint64_t{1} << 61) - 1;
    static const uint64_t c[64];

    // Product of two values below 2^61, reduced into 0 .. M-1.
    static uint64_t multiply_modM61(uint64_t a, uint64_t b) {
        const __uint128_t product = static_cast<__uint128_t>(a) * b;
        uint64_t result = static_cast<uint64_t>(product & kM61) + static_cast<uint64_t>(product >> 61);
        if (result >= kM61) result -= kM61;
        return result;
    }

    // Sum of two values below 2^62 folded into 0 .. M-1.
    static uint64_t fold_modM61(uint64_t sum) {
        uint64_t result = (sum >> 61) + (sum & kM61);
        if (result >= kM61) result -= kM61;
        return result;
    }

    // The term an index adds to a set hash: the masked constant of i mod 64 raised by the square-and-multiply loop
    // over floor(i / 64) + 1.
    static uint64_t sparse_term(int index) {
        const uint64_t base = c[static_cast<unsigned>(index) & 63u] & kM61;
        uint64_t k = (static_cast<uint64_t>(index) >> 6) + 1;
        uint64_t term = base;
        while (k != 1) {
            term = multiply_modM61(term, term);
            if (k & 1) term = multiply_modM61(term, base);
            k >>= 1;
        }
        return term;
    }

    static void sparse_combine(uint64_t& hash, int index) { hash = fold_modM61(hash + sparse_term(index)); }
    // The term of a sparse-vector entry: the index term times an odd code of the
    // entry's value, so that equal vectors hash equal in any entry order.
    static void sparse_combine(uint64_t& hash, int index, uint64_t value) {
        sparse_combine_term(hash, sparse_term(index), value);
    }
    // The same with the index's term given (a caller combining many entries
    // of one index computes its term once).
    static void sparse_combine_term(uint64_t& hash, uint64_t term, uint64_t value) {
        const uint64_t code = ((value << 1) & kM61) | 1;
        hash = fold_modM61(hash + multiply_modM61(term, code));
    }
    static void sparse_inverse_combine(uint64_t& hash, int index) {
        hash = fold_modM61(hash + (kM61 - sparse_term(index)));
    }

    // Position-dependent hash of an array of 32-bit words; 0 for an empty
    // array. Word pairs are mixed like a fixed-size key and chained, so equal
    // arrays hash equal and reordered ones almost never do.
    static uint64_t vector_hash(const uint32_t* words, size_t count) {
        if (count == 0) return 0;
        uint64_t h = count;
        for (size_t k = 0; k < count; k += 2) {
            const uint64_t lo = words[k];
            const uint64_t hi = k + 1 < count ? words[k + 1] : 0;
            const uint64_t mixed =
                (((lo + c[k & 63]) * (hi + c[(k + 1) & 63])) >> 32) ^ ((lo + c[(k + 2) & 63]) * (hi + c[(k + 3) & 63]));
            h = (h ^ mixed) * 0x9e3779b97f4a7c15ULL;
        }
        return h ^ (h >> 32);
    }
    static uint64_t vector_hash(const int* words, size_t count) {
        static_assert(sizeof(int) == sizeof(uint32_t), "32-bit int expected");
        return vector_hash(reinterpret_cast<const uint32_t*>(words), count);
    }

    // Hash of an array key (a vector of trivially copyable elements made of
    // 32-bit words): its words through vector_hash, so equal arrays hash equal.
    template <typename T>
    static uint64_t hash(const std::vector<T>& key) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % sizeof(uint32_t) == 0,
                      "array elements made of 32-bit words expected");
        return vector_hash(reinterpret_cast<const uint32_t*>(key.data()), key.size() * (sizeof(T) / sizeof(uint32_t)));
    }

    // Hash of a fixed-size key, read as 32-bit words (zero padded). Keys of at most 8 bytes are mixed as one
    // 64-bit word; longer keys word pair by word pair.
    template <typename K>
    static uint64_t hash(const K& key) {
        static_assert(!std::is_pointer_v<K>, "hash the pointed-to data, not the address");
        constexpr size_t kWords = (sizeof(K) + 3) / 4;
        uint32_t words[kWords + 1] = {};
        std::memcpy(words, &key, sizeof(K));
        if constexpr (sizeof(K) <= 8) {
            const uint64_t lo = words[0];
            const uint64_t hi = words[1];
            return (((lo + c[0]) * (hi + c[1])) >> 32) ^ ((lo + c[2]) * (hi + c[3]));
        } else {
            static_assert(kWords <= 64, "key too long for the constant table");
            const uint64_t first = (words[0] + c[0]) * (words[1] + c[1]);
            uint64_t sum = 0;
            for (size_t k = 2; k < kWords; k += 2) sum += (words[k] + c[k]) * (words[k + 1] + c[k + 1]);
            return (first ^ (sum >> 32)) * 0x9e3779b97f4a7c15ULL;
        }
    }
};

}  // namespace linh
