#pragma once
// zb::math::sparse_vector_t<T>: a vector of `full_size` positions of which
// only the non-zero ones are stored, as cells (value, idx) in one contiguous
// array sorted by strictly increasing idx (T = float or double). Linear
// expressions keep their coefficients in it; the sparse matrix takes rows
// and columns from it and hands them out in it.
//
// - A single position is found by a halving search; edits insert and remove
//   in place. Operations on two vectors are sorted merges and combine only
//   vectors of equal full_size (otherwise they refuse as documented).
// - Values within the zero tolerance count as absent: set_cell with such a
//   value removes the cell, and sums that cancel are dropped. Scaling and
//   element-wise products may leave tiny values, which delete_zero_cells
//   removes and the non-zero counters skip.
// - Every stored idx is below full_size, so dense operands of length
//   full_size can be indexed by the cells without further tests.
// No member logs or throws for a bad argument.

#include <string>

#include "core/base/static_string.h"
#include "core/base/zb_vector.h"
#include "math/numeric.h"
#include "math/sparse_cells.h"
#include "math/vec.h"

namespace zb::math {

template <typename T>
class sparse_vector_t {
public:
    using cell_type = sparse_cell_t<T>;

    sparse_vector_t() { cells.reserve(16); }
    sparse_vector_t(const sparse_vector_t& other);
    sparse_vector_t(sparse_vector_t&& other) noexcept = default;
    explicit sparse_vector_t(const vec_t<T>& dense) { set_data(dense); }
    sparse_vector_t& operator=(const sparse_vector_t& other) {
        assign_from(other);
        return *this;
    }
    sparse_vector_t& operator=(sparse_vector_t&& other) noexcept = default;

    // Size and storage.
    u64 get_full_size() const { return full_size; }
    void set_full_size(u64 n);
    u64 get_cell_count() const { return cells.size(); }
    const zb_vector<cell_type>& get_cells() const { return cells; }
    void reserve_cells(u64 n) { cells.reserve(n); }
    bool is_empty() const { return cells.empty() || full_size == 0; }
    void clear(bool reset_size) {
        cells.clear();
        if (reset_size) full_size = 0;
    }
    void assign_from(const sparse_vector_t& other);
    // The cells become `sorted` (taken over, `sorted` is left empty). The
    // caller guarantees the stored form: strictly increasing idx, each below
    // full_size, no zero value.
    void take_sorted_cells(zb_vector<cell_type>& sorted) {
        cells.swap(sorted);
        sorted.clear();
    }
    void set_data(const vec_t<T>& dense);
    // Dense copy; false and `out` emptied when there is no cell or full_size is 0.
    bool get_full_vector(vec_t<T>& out) const;

    // Single cells.
    T get(u64 idx) const;
    // With grow, full_size first rises to idx + 1. A zero value removes the
    // cell (true when one was there); otherwise false for idx >= full_size,
    // else the cell is set or inserted.
    bool set_cell(u64 idx, const T& value, bool grow);
    bool delete_cell(u64 idx);
    // Multiplies an existing cell; a zero product removes it (still true).
    bool mul_cell_value(u64 idx, const T& factor);
    bool delete_zero_cells();

    // Counters, lists and tests.
    u64 get_nonzero_cell_count() const;
    u64 get_1_cell_count() const;
    u64 get_integer_cell_count() const;
    bool are_all_cells_integers() const;
    zb_vector<u64> get_nonzero_indexes() const;
    zb_vector<T> get_nonzero_values() const;
    bool is_equal(const sparse_vector_t& other) const;

    // Sums and products, in T from 0 in cell order.
    T sum_items() const;
    T sum_abs_items() const;
    T sum_positive_items() const;
    T sum_negative_items() const;
    T length_sq() const;
    T length() const;
    T dot(const sparse_vector_t& other) const;
    T dot_dense(const vec_t<T>& dense) const;

    // Arithmetic: in-place forms return this vector, `_new` forms a new one.
    sparse_vector_t& mul_num(const T& factor);
    sparse_vector_t& div_num(const T& divisor);
    sparse_vector_t& minus();
    sparse_vector_t mul_num_new(const T& factor) const { return sparse_vector_t(*this).mul_num(factor); }
    sparse_vector_t div_num_new(const T& divisor) const { return sparse_vector_t(*this).div_num(divisor); }
    sparse_vector_t minus_new() const { return sparse_vector_t(*this).minus(); }
    sparse_vector_t& add(const sparse_vector_t& other) { return merge_in(other, false); }
    sparse_vector_t& sub(const sparse_vector_t& other) { return merge_in(other, true); }
    sparse_vector_t add_new(const sparse_vector_t& other) const { return merge_new(other, false); }
    sparse_vector_t sub_new(const sparse_vector_t& other) const { return merge_new(other, true); }
    sparse_vector_t mul_by_item_new(const sparse_vector_t& other) const;
    sparse_vector_t mul_by_item_new_dense(const vec_t<T>& dense) const;
    // out := dense + this (add) or this - dense (sub); false, out untouched,
    // when the dense size is not full_size.
    bool add_new_dense(vec_t<T>& out, const vec_t<T>& dense) const;
    bool sub_new_dense(vec_t<T>& out, const vec_t<T>& dense) const;

    // Texts.
    const char* to_string() const;
    std::string data_with_index_to_str() const;
    void full_data_to_string(std::string& out) const;

private:
    // Place of the first cell whose idx is not below idx.
    u64 lower_bound(u64 idx) const;
    bool has_cell_at(u64 place, u64 idx) const { return place < cells.size() && cells[place].idx == idx; }
    sparse_vector_t& merge_in(const sparse_vector_t& other, bool negate);
    sparse_vector_t merge_new(const sparse_vector_t& other, bool negate) const;
    static u64 room(u64 wanted) { return wanted > 16 ? wanted : 16; }

    zb_vector<cell_type> cells;
    u64 full_size = 0;
};

extern template class sparse_vector_t<float>;
extern template class sparse_vector_t<double>;

}  // namespace zb::math
