/*
 * Derives the dimension count, item count and strides of a shape from its nine extents, then uses
 * them to turn index tuples into positions and back. The constructors all go through build, which
 * settles the dimension count before calc_strides reads it. Position arithmetic uses wide_strides,
 * while the lists and texts report the 32-bit strides. Two free functions convert between
 * nine-slot arrays and short lists.
 */
#include "math/mdn_shape.h"

#include "core/base/ssb.h"

namespace zb::math {

mdn_shape::mdn_shape() { build(); }

mdn_shape::mdn_shape(unsigned a, unsigned b, unsigned c, unsigned d, unsigned e, unsigned f)
    : ushape{a, b, c, d, e, f, 1, 1, 1} {
    build();
}

mdn_shape::mdn_shape(const ushape_t& extents) : ushape(extents) { build(); }

void mdn_shape::build() {
    // Slot 0 always counts; after it, the last slot whose extent is not 1
    // closes the used dimensions, so an inner 1 stays a dimension.
    dimension = 1;
    // An extent of 0 also differs from 1, so it counts as a used dimension; it makes item_count 0,
    // and then no position is valid.
    for (u64 k = 1; k < max_dimension; ++k)
        if (ushape[k] != 1) dimension = k + 1;
    item_count = 1;
    for (unsigned extent : ushape) item_count *= extent;
    calc_strides();
}

void mdn_shape::calc_strides() {
    if (dimension < 1) dimension = 1;
    if (dimension > max_dimension) dimension = max_dimension;
    u64 product = 1;
    // Runs from the last slot to the first, so product holds the number of items that one step in
    // slot k skips. Extents [2, 3, 4] give strides 12, 4, 1.
    for (u64 k = max_dimension; k-- > 0;) {
        if (k >= dimension) {
            wide_strides[k] = 0;
            strides[k] = 0;
            continue;
        }
        wide_strides[k] = product;
        strides[k] = static_cast<unsigned>(product);
        product *= ushape[k];
    }
}

bool mdn_shape::check_indexes(const ushape_t& indexes) const {
    bool ok = true;
    for (u64 k = 0; k < max_dimension; ++k) ok &= indexes[k] < ushape[k];
    return ok;
}

bool mdn_shape::get_pos(u64& pos, const ushape_t& indexes) const {
    pos = 0;
    if (!check_indexes(indexes)) return false;
    u64 sum = 0;
    // For extents [2, 3, 4] the tuple (1, 2, 3) gives 12 + 8 + 3 = 23, the last of 24 positions.
    for (u64 k = 0; k < max_dimension; ++k) sum += indexes[k] * wide_strides[k];
    pos = sum;
    return sum < item_count;
}

bool mdn_shape::split_pos(u64 pos, ushape_t& out) const {
    if (pos >= item_count) return false;
    // item_count > 0 here, so every used stride is at least 1.
    u64 rest = pos;
    // Peels off the largest stride first. With strides 12, 4, 1, position 17 gives 1 with rest 5,
    // then 1 with rest 1, then 1, so the tuple is (1, 1, 1).
    for (u64 k = 0; k < dimension; ++k) {
        out[k] = static_cast<unsigned>(rest / wide_strides[k]);
        rest %= wide_strides[k];
    }
    for (u64 k = dimension; k < max_dimension; ++k) out[k] = 0;
    return rest == 0;
}

zb_vector<int> mdn_shape::get_indexes_info(u64 pos) const {
    zb_vector<int> result;
    ushape_t tuple{};
    if (!split_pos(pos, tuple)) return result;
    result.reserve(dimension);
    for (u64 k = 0; k < dimension; ++k) result.push_back(static_cast<int>(tuple[k]));
    return result;
}

const char* mdn_shape::get_indexes_str(u64 in_pos, const char* sep) const {
    ushape_t tuple{};
    if (!split_pos(in_pos, tuple)) return "";
    return shape_t_to_str(tuple, sep);
}

zb_vector<int> mdn_shape::get_shape_info() const {
    // Every used extent, an inner 1 included: [2, 1, 3] stays [2, 1, 3].
    zb_vector<int> result;
    result.reserve(dimension);
    for (u64 k = 0; k < dimension; ++k) result.push_back(static_cast<int>(ushape[k]));
    return result;
}

zb_vector<int> mdn_shape::get_strides_info() const {
    zb_vector<int> result;
    result.reserve(dimension);
    for (u64 k = 0; k < dimension; ++k) result.push_back(static_cast<int>(strides[k]));
    return result;
}

// The number of slots written comes from this shape, not from values. A null sep runs the numbers
// together.
const char* mdn_shape::shape_t_to_str(const ushape_t& values, const char* sep) const {
    static_string_t<194> joined;
    static_string_t<42> number;
    for (u64 k = 0; k < dimension; ++k) {
        if (k > 0 && sep != nullptr) joined.append(sep);
        number.set_uint(values[k]);
        joined.append(number.c_str());
    }
    return ssb("[%s]", joined).c_str();
}

bool mdn_shape::is_equal(const mdn_shape& other) const {
    return dimension == other.dimension && item_count == other.item_count && ushape == other.ushape;
}

// An inner 1 ends the list here, so [2, 1, 3] gives only 2, whereas get_shape_info keeps all three
// extents.
zb_vector<int> create_uinfo(const ushape_t& values) {
    zb_vector<int> result;
    for (unsigned value : values) {
        if (value < 2) break;
        result.push_back(static_cast<int>(value));
    }
    return result;
}

ushape_t create_ushape(const zb_vector<int>& shape_info, unsigned def) {
    ushape_t result;
    result.fill(def);
    const std::size_t n = shape_info.size();
    if (n < 1 || n > 9) return result;
    // Entries of 0 or below keep def: the list 4, 0, 5 with def 1 gives 4, 1, 5 and then ones.
    for (std::size_t k = 0; k < n; ++k)
        if (shape_info[k] > 0) result[k] = static_cast<unsigned>(shape_info[k]);
    return result;
}

}  // namespace zb::math
