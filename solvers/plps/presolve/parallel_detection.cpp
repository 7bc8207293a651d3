/*
 * Narrows the search for parallel lines to small candidate sets, for rows and columns alike.
 * compute_support_ids groups lines by identical index lists and is exact, while coefficient_hash
 * summarizes coefficient ratios and may collide, so callers must still compare the values.
 */
#include "solvers/plps/presolve/parallel_detection.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

namespace plps {

namespace {

std::uint64_t index_list_hash(const int* indices, int length) {
    if (length == 0) return 0;
    std::uint64_t h = static_cast<std::uint32_t>(length);
    for (int k = 0; k < length; ++k)
        h = (std::rotl(h, 5) ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(indices[k]))) *
            0x9e3779b97f4a7c15ULL;
    return h;
}

}  // namespace

void compute_support_ids(const SparseStorage& store, std::vector<std::uint32_t>& ids) {
    const int lines = store.lineCount;
    ids.assign(at(lines), 0);
    // (length, hash) -> the first lines of each distinct index list with that key.
    struct Key {
        int length;
        std::uint64_t hash;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return static_cast<std::size_t>(
                k.hash ^ (std::uint64_t{static_cast<std::uint32_t>(k.length)} * std::uint64_t{0x9e3779b97f4a7c15U}));
        }
    };
    std::unordered_map<Key, std::vector<int>, KeyHash> firsts;
    firsts.reserve(static_cast<std::size_t>(1.1 * lines));
    for (int i = 0; i < lines; ++i) {
        const SparseVectorView line = store.line(i);
        std::vector<int>& candidates = firsts[Key{line.length, index_list_hash(line.indices, line.length)}];
        int id = -1;
        // Different index lists can share a hash, so the lists themselves decide. The length is
        // part of the key, which keeps std::equal within both lists. Lines are visited in
        // ascending order, so lists {0,2}, {1,2}, {0,2} get ids 0, 1, 0.
        for (const int first : candidates) {
            const SparseVectorView other = store.line(first);
            if (std::equal(line.indices, line.indices + line.length, other.indices)) {
                id = first;
                break;
            }
        }
        if (id < 0) {
            candidates.push_back(i);
            id = i;
        }
        ids[at(i)] = static_cast<std::uint32_t>(id);
    }
}

std::uint32_t coefficient_hash_step(std::uint32_t h, double x) {
    int exponent = 0;
    // frexp gives a magnitude in [0.5, 1) for nonzero x, so the truncated value fits 16 bits with
    // its sign. For x = 3 the mantissa is 0.75 and the exponent 2, giving 12288 in the upper half
    // and 2 in the lower.
    const double mantissa = std::frexp(x, &exponent);
    const auto truncated = static_cast<std::int32_t>(mantissa * 16384.0);
    const std::uint32_t key =
        (static_cast<std::uint32_t>(truncated) << 16) | (static_cast<std::uint32_t>(exponent) & 0xffffU);
    return (std::rotl(h, 5) ^ key) * 0x9e3779b9U;
}

std::uint32_t coefficient_hash(const double* values, int n) {
    auto h = static_cast<std::uint32_t>(n);
    if (n < 2) return h;
    // Dividing by the first value cancels a common factor and its sign: (2, 4) and (-1, -2) both
    // fold in 2 times the constant.
    const double scale = 0.6180339887498948 / values[0];
    for (int k = 1; k < n; ++k) h = coefficient_hash_step(h, values[k] * scale);
    return h;
}

}  // namespace plps
