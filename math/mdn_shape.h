#pragma once
// zb::math::mdn_shape: the shape of a row-major array of one to nine
// dimensions. It maps index tuples to linear positions and back and writes
// extents, strides and index tuples as short texts; variable blocks name
// their variables with these texts (x[0,2]), so the text form is binding.
//
// Extents and index tuples travel as nine-slot arrays (ushape_t). In a
// shape, slots beyond the used dimensions hold 1; in an index tuple they
// hold 0. The dimension count is one more than the last slot whose extent is
// not 1 (slot 0 always counts), so an inner extent of 1, as in [2, 1, 3],
// is a real dimension and every index tuple has a position of its own.
//
// Texts are returned as pointers into the zb::ssb ring: valid for the next
// 249 formatting calls of the process; copy them to keep them. The empty
// text of a failure is a constant.

#include <array>

#include "core/base/zb_vector.h"
#include "math/numeric.h"

namespace zb::math {

using ushape_t = std::array<unsigned, 9>;

class mdn_shape {
public:
    static constexpr u64 max_dimension = 9;

    // One dimension of extent 1.
    mdn_shape();
    // Extents a .. f in slots 0 .. 5, the other slots 1.
    mdn_shape(unsigned a, unsigned b = 1, unsigned c = 1, unsigned d = 1, unsigned e = 1, unsigned f = 1);
    explicit mdn_shape(const ushape_t& extents);

    // Recomputes the strides from the extents and the dimension count.
    void calc_strides();

    u64 get_dimension() const { return dimension; }
    u64 get_max_dimension() const { return max_dimension; }
    u64 get_item_count() const { return item_count; }
    const ushape_t& get_ushape() const { return ushape; }
    const ushape_t& get_strides() const { return strides; }
    // Extent of slot k; 0 for a slot above 8.
    u64 get_dim(u64 k) const { return k < max_dimension ? ushape[k] : 0; }
    bool check_dim(u64 k, u64 value) const { return k < max_dimension && value < ushape[k]; }
    // Every index below its slot's extent (slots beyond the dimensions demand 0).
    bool check_indexes(const ushape_t& indexes) const;

    // Position of an index tuple; false (pos 0) when an index is out of range.
    bool get_pos(u64& pos, const ushape_t& indexes) const;
    // Index tuple of a position, slot 0 first; empty when the position is invalid.
    zb_vector<int> get_indexes_info(u64 pos) const;
    // Index tuple of a position as "[i,j,..]"; the empty text when invalid.
    const char* get_indexes_str(u64 in_pos, const char* sep = ",") const;

    zb_vector<int> get_shape_info() const;
    zb_vector<int> get_strides_info() const;
    const char* get_shape_info_str(const char* sep = ", ") const { return shape_t_to_str(ushape, sep); }
    const char* get_strides_info_str(const char* sep = ", ") const { return shape_t_to_str(strides, sep); }
    // The first get_dimension() slots of any nine-slot array as "[a, b, ..]".
    const char* shape_t_to_str(const ushape_t& values, const char* sep) const;

    // Same dimension count, item count and extents (strides follow from these).
    bool is_equal(const mdn_shape& other) const;

private:
    void build();
    // Index tuple of a valid position into out; false when invalid.
    bool split_pos(u64 pos, ushape_t& out) const;

    u64 dimension = 1;
    u64 item_count = 1;
    ushape_t ushape{1, 1, 1, 1, 1, 1, 1, 1, 1};
    ushape_t strides{1, 0, 0, 0, 0, 0, 0, 0, 0};
    // Positions are computed with full-width strides, so shapes of 2^32 items
    // or more still map every tuple to its own position; `strides` reports
    // them cut to 32 bits.
    std::array<u64, 9> wide_strides{1, 0, 0, 0, 0, 0, 0, 0, 0};
};

// The leading extents of a nine-slot array, stopping at the first value
// below 2: [3, 4, 1, ..] gives 3, 4; a slot 0 of 0 or 1 gives an empty list.
zb_vector<int> create_uinfo(const ushape_t& values);
// Nine slots of `def`; a list of 1 to 9 values writes each value above 0
// into its slot. Empty lists and lists of 10 or more values change nothing.
ushape_t create_ushape(const zb_vector<int>& shape_info, unsigned def = 1);

}  // namespace zb::math
