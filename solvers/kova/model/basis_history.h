#pragma once
// The eta file of the product-form basis update: the eta vectors appended
// since the last factorisation. An eta with position r and vector eta stands
// for E = I + (eta - e_r) e_r^T; after k updates B^-1 = E_k ... E_1 B0^-1.
//
// Each eta keeps only its non-zeros (magnitude above 2^-51) in ascending
// index order: up to 64 of them inline, more in a separately allocated
// block. The slot array is sized once per factorisation (1.25 m slots) so
// that a refactorisation period of updates needs no growth.

#include <array>
#include <cstdint>

#include "core/base/zb_vector.h"
#include "core/fs/data_block.h"
#include "math/sparse_cells.h"
#include "math/vec.h"

namespace zb::lp {

template <typename T>
class basis_iteration_t {
public:
    using cell_type = zb::math::sparse_mcell_t<T>;
    static constexpr unsigned long long inline_capacity = 64;

    basis_iteration_t() = default;
    basis_iteration_t(const basis_iteration_t& other) { copy_from(other); }
    basis_iteration_t& operator=(const basis_iteration_t& other) {
        if (this != &other) copy_from(other);
        return *this;
    }
    ~basis_iteration_t() = default;

    // Fills the slot with the non-zeros of `eta` for basis position `position`.
    void create(unsigned long long position, const zb::math::vec_t<T>& eta);
    // Back to the default eta (position 0, no entries, inline), block freed.
    void release();

    unsigned long long get_position() const { return position; }
    unsigned long long get_entry_count() const { return entry_count; }
    // Index into entries() of the entry at the position; get_entry_count()
    // when the position has no entry.
    unsigned long long get_position_entry() const { return position_entry; }
    bool get_is_inline() const { return is_inline; }
    // The stored entries: (value, index) with `row` holding the index.
    const cell_type* entries() const { return is_inline ? inline_cells.data() : block.data(); }

private:
    void copy_from(const basis_iteration_t& other);

    std::array<cell_type, inline_capacity> inline_cells{};
    zb::data_block_t<cell_type> block;
    unsigned long long position = 0;
    unsigned long long entry_count = 0;
    unsigned long long position_entry = 0;
    bool is_inline = true;
};

template <typename T>
class multi_basis_t {
public:
    using iteration_type = basis_iteration_t<T>;

    multi_basis_t() = default;

    // Empties the history and sizes it for vectors of `dimension` entries.
    void init(unsigned long long dimension);
    // Appends one eta; false (nothing changes) when the vector is empty or
    // its length differs from the dimension.
    bool add_iteration(unsigned long long position, const zb::math::vec_t<T>& eta);

    unsigned long long get_count() const { return count; }
    unsigned long long get_dimension() const { return dimension; }
    unsigned long long get_slot_count() const { return iterations.size(); }
    const iteration_type& get_iteration(unsigned long long k) const { return iterations[k]; }

private:
    zb::zb_vector<iteration_type> iterations;
    unsigned long long count = 0;
    unsigned long long dimension = 0;
};

extern template class basis_iteration_t<double>;
extern template class multi_basis_t<double>;

}  // namespace zb::lp
