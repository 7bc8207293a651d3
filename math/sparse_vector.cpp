/*
 * Holds a vector of full_size entries as an array of (value, idx) cells, where an index without a
 * cell reads as 0. The methods here keep the cells in strictly increasing idx and below full_size,
 * and rely on both: single-cell access finds its place by binary search, while sums, dot products
 * and item products of two vectors walk both arrays in step. Writing a zero through set_cell
 * removes the cell, but scaling does not test its products again, so near-zero cells can stay
 * stored until delete_zero_cells. Operations on two vectors need equal full_size; on a mismatch
 * they return early with a neutral result instead of raising an error.
 */
#include "math/sparse_vector.h"

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"

namespace zb::math {

// Members are copied by name, so a field added to the class must be added here too or copies will
// lose it.
template <typename T>
sparse_vector_t<T>::sparse_vector_t(const sparse_vector_t& other) : cells(other.cells), full_size(other.full_size) {}

// Place of the first cell whose idx is not below the given one, or cells.size() when there is
// none. With cells at 2, 5 and 9, idx 5 gives 1, idx 6 gives 2 and idx 10 gives 3. The result is
// therefore also the insertion point, and callers must test has_cell_at before reading the cell.
template <typename T>
u64 sparse_vector_t<T>::lower_bound(u64 idx) const {
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), idx, [](const cell_type& c, u64 key) { return c.idx < key; });
    return static_cast<u64>(it - cells.begin());
}

template <typename T>
void sparse_vector_t<T>::set_full_size(u64 n) {
    // Shrinking must drop the cells at n and beyond, because dense reads and writes elsewhere use
    // idx without a range test. Growing only changes the size, since the new entries are implicit
    // zeros.
    if (n < full_size) cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(lower_bound(n)), cells.end());
    full_size = n;
}

template <typename T>
void sparse_vector_t<T>::assign_from(const sparse_vector_t& other) {
    if (&other == this) return;
    cells.assign_from(other.cells);
    full_size = other.full_size;
}

template <typename T>
void sparse_vector_t<T>::set_data(const vec_t<T>& dense) {
    cells.clear();
    // The size comes from the dense vector, not from the last non-zero: {0, 3, 0} gives the single
    // cell (1, 3) and full_size 3. Going up through i lets push_back keep the cells sorted.
    full_size = dense.size();
    const T* values = dense.get_data();
    for (u64 i = 0; i < full_size; ++i)
        if (!is_zero_value(values[i])) cells.push_back(cell_type(i, values[i]));
}

template <typename T>
bool sparse_vector_t<T>::get_full_vector(vec_t<T>& out) const {
    // A vector without cells gives false even when full_size is positive, so callers do not get
    // full_size zeros in that case.
    if (cells.empty() || full_size == 0) {
        out.clear(false);
        return false;
    }
    out.assign(full_size, vec_t<T>::zero);
    for (const cell_type& c : cells) out.set(c.idx, c.value);
    return true;
}

template <typename T>
T sparse_vector_t<T>::get(u64 idx) const {
    if (idx >= full_size) return T(0);
    const u64 place = lower_bound(idx);
    return has_cell_at(place, idx) ? cells[place].value : T(0);
}

// Writes, replaces or removes one cell. True means that the cells were written or one was removed;
// false means that a zero was written where no cell was, or that idx lies outside and grow is off.
template <typename T>
bool sparse_vector_t<T>::set_cell(u64 idx, const T& value, bool grow) {
    // Growth comes before the zero test, so writing a zero at idx 9 with grow extends a vector of
    // 4 to 10 entries although it stores nothing and returns false.
    if (grow && full_size < idx + 1) full_size = idx + 1;
    const u64 place = lower_bound(idx);
    const bool present = has_cell_at(place, idx);
    if (is_zero_value(value)) {
        if (!present) return false;
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(place));
        return true;
    }
    if (idx >= full_size) return false;
    if (present)
        cells[place].value = value;
    else
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(place), cell_type(idx, value));
    return true;
}

template <typename T>
bool sparse_vector_t<T>::delete_cell(u64 idx) {
    const u64 place = lower_bound(idx);
    if (!has_cell_at(place, idx)) return false;
    cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(place));
    return true;
}

template <typename T>
bool sparse_vector_t<T>::mul_cell_value(u64 idx, const T& factor) {
    if (idx >= full_size) return false;
    const u64 place = lower_bound(idx);
    if (!has_cell_at(place, idx)) return false;
    // Passing the product through set_cell removes the cell when the product counts as zero.
    // Growth cannot happen there, as idx was already tested against full_size.
    const T product = cells[place].value * factor;
    return set_cell(idx, product, true);
}

template <typename T>
bool sparse_vector_t<T>::delete_zero_cells() {
    const auto first_zero =
        std::remove_if(cells.begin(), cells.end(), [](const cell_type& c) { return is_zero_value(c.value); });
    // This must be read before the erase, which invalidates first_zero. remove_if keeps the order
    // of the surviving cells, so they stay sorted.
    const bool removed = first_zero != cells.end();
    cells.erase(first_zero, cells.end());
    return removed;
}

template <typename T>
u64 sparse_vector_t<T>::get_nonzero_cell_count() const {
    u64 n = 0;
    for (const cell_type& c : cells) if (!is_zero_value(c.value)) ++n;
    return n;
}

template <typename T>
u64 sparse_vector_t<T>::get_1_cell_count() const {
    u64 n = 0;
    for (const cell_type& c : cells) if (is_one_value(c.value)) ++n;
    return n;
}

template <typename T>
u64 sparse_vector_t<T>::get_integer_cell_count() const {
    u64 n = 0;
    for (const cell_type& c : cells) if (is_integral_value(c.value)) ++n;
    return n;
}

template <typename T>
bool sparse_vector_t<T>::are_all_cells_integers() const {
    for (const cell_type& c : cells)
        if (!is_integral_value(c.value)) return false;
    return true;
}

// Uses the same filter and order as get_nonzero_values, so entry k of both results belongs to the
// same cell; change the two together.
template <typename T>
zb_vector<u64> sparse_vector_t<T>::get_nonzero_indexes() const {
    zb_vector<u64> result;
    result.reserve(cells.size());
    for (const cell_type& c : cells)
        if (!is_zero_value(c.value)) result.push_back(c.idx);
    return result;
}

template <typename T>
zb_vector<T> sparse_vector_t<T>::get_nonzero_values() const {
    zb_vector<T> result;
    result.reserve(cells.size());
    for (const cell_type& c : cells)
        if (!is_zero_value(c.value)) result.push_back(c.value);
    return result;
}

// Compares the stored cells pairwise: positions must match exactly, values within the zero
// tolerance. A stored zero cell counts as a cell, so {(2, 0)} differs from a vector of the same
// size with no cells.
template <typename T>
bool sparse_vector_t<T>::is_equal(const sparse_vector_t& other) const {
    if (full_size != other.full_size) return false;
    if (full_size == 0 || (cells.empty() && other.cells.empty())) return true;
    if (cells.size() != other.cells.size()) return false;
    for (u64 i = 0; i < cells.size(); ++i) {
        if (cells[i].idx != other.cells[i].idx) return false;
        if (!is_within<T>(cells[i].value, tolerance<T>::zero, other.cells[i].value)) return false;
    }
    return true;
}

template <typename T>
T sparse_vector_t<T>::sum_items() const {
    T s = 0;
    for (const cell_type& c : cells) s = s + c.value;
    return s;
}

template <typename T>
T sparse_vector_t<T>::sum_abs_items() const {
    T s = 0;
    for (const cell_type& c : cells) s = s + std::fabs(c.value);
    return s;
}

template <typename T>
T sparse_vector_t<T>::sum_positive_items() const {
    T s = 0;
    for (const cell_type& c : cells)
        if (c.value > 0) s = s + c.value;
    return s;
}

template <typename T>
T sparse_vector_t<T>::sum_negative_items() const {
    T s = 0;
    for (const cell_type& c : cells)
        if (c.value < 0) s = s + c.value;
    return s;
}

template <typename T>
T sparse_vector_t<T>::length_sq() const {
    T s = 0;
    for (const cell_type& c : cells) s = s + c.value * c.value;
    return s;
}

template <typename T>
T sparse_vector_t<T>::length() const {
    const T s = length_sq();
    return s <= 0 ? T(0) : std::sqrt(s);
}

// Advances whichever side has the smaller idx and multiplies only where both have a cell, so the
// cost is linear in the two cell counts. Vectors of different full_size give 0, which callers
// cannot tell from a true zero product.
template <typename T>
T sparse_vector_t<T>::dot(const sparse_vector_t& other) const {
    T s = 0;
    if (full_size != other.full_size) return s;
    u64 i = 0;
    u64 j = 0;
    while (i < cells.size() && j < other.cells.size()) {
        const u64 a = cells[i].idx;
        const u64 b = other.cells[j].idx;
        if (a == b) {
            s = s + cells[i].value * other.cells[j].value;
            ++i;
            ++j;
        } else if (a < b) {
            ++i;
        } else {
            ++j;
        }
    }
    return s;
}

template <typename T>
T sparse_vector_t<T>::dot_dense(const vec_t<T>& dense) const {
    T s = 0;
    // The size test is what keeps values[c.idx] in range, given that each idx is below full_size.
    if (dense.size() != full_size || cells.empty() || dense.is_empty()) return s;
    const T* values = dense.get_data();
    for (const cell_type& c : cells) s = s + c.value * values[c.idx];
    return s;
}

template <typename T>
sparse_vector_t<T>& sparse_vector_t<T>::mul_num(const T& factor) {
    if (is_zero_value(factor)) {
        cells.clear();
        return *this;
    }
    for (cell_type& c : cells) c.value = factor * c.value;
    return *this;
}

template <typename T>
sparse_vector_t<T>& sparse_vector_t<T>::div_num(const T& divisor) {
    if (is_zero_value(divisor)) return *this;
    // One division serves all cells, but the rounded reciprocal can change the last digit: in
    // double, 49 * (1.0 / 49) is just below 1. A zero divisor leaves the vector as it is, and one
    // so large that its reciprocal counts as zero empties it.
    const T r = T(1) / divisor;
    if (is_zero_value(r)) {
        cells.clear();
        return *this;
    }
    for (cell_type& c : cells) c.value = c.value * r;
    return *this;
}

template <typename T>
sparse_vector_t<T>& sparse_vector_t<T>::minus() {
    for (cell_type& c : cells) c.value = -c.value;
    return *this;
}

// In-place sum (or difference): a backward merge into the grown array, so
// each cell moves at most once and nothing is allocated beyond the growth.
template <typename T>
sparse_vector_t<T>& sparse_vector_t<T>::merge_in(const sparse_vector_t& other, bool negate) {
    // Merging a vector with itself needs a copy, since the resize and the backward writes below
    // would change the cells being read as the other operand.
    if (&other == this) {
        const sparse_vector_t copy(other);
        return merge_in(copy, negate);
    }
    if (full_size != other.full_size || other.cells.empty() || full_size == 0) return *this;
    const auto take = [negate](const cell_type& c) { return negate ? -c.value : c.value; };
    const zb_vector<cell_type>& theirs = other.cells;
    if (cells.empty()) {
        cells.assign_from(theirs);
        if (negate)
            for (cell_type& c : cells) c.value = -c.value;
        return *this;
    }
    const u64 n = cells.size();
    const u64 m = theirs.size();
    // Counts the indexes found only in the other vector, which is the exact growth needed. With
    // cells at 1 and 4 here and 4 and 6 there, extra is 1 and the array grows from 2 to 3.
    u64 extra = 0;
    for (u64 i = 0, j = 0; j < m;) {
        if (i < n && cells[i].idx < theirs[j].idx) {
            ++i;
        } else if (i < n && cells[i].idx == theirs[j].idx) {
            ++i;
            ++j;
        } else {
            ++extra;
            ++j;
        }
    }
    cells.resize(n + extra);
    // Cursors are one past the next cell to read (i, j) or write (w); w never
    // falls below i, so no unread cell of this vector is overwritten.
    u64 i = n;
    u64 j = m;
    u64 w = n + extra;
    // The loop may stop once j is 0, because the cells left below i already stand in their final
    // places. In the example, 6 goes to place 2, the sum at 4 to place 1, and the cell at 1 is
    // never touched.
    while (j > 0) {
        if (i > 0 && cells[i - 1].idx > theirs[j - 1].idx) {
            cells[--w] = cells[--i];
        } else if (i > 0 && cells[i - 1].idx == theirs[j - 1].idx) {
            const T s = cells[i - 1].value + take(theirs[j - 1]);
            const u64 idx = theirs[j - 1].idx;
            --i;
            --j;
            // A cancelled sum writes nothing, so w stays one further ahead of i. If the cells at 4
            // cancel in the example, the loop ends with w = 2 and i = 1, and the tail is then
            // moved down by one.
            if (!is_zero_value(s)) cells[--w] = cell_type(idx, s);
        } else {
            --j;
            cells[--w] = cell_type(theirs[j].idx, take(theirs[j]));
        }
    }
    if (w > i) {
        // Cancelled sums left a gap between the untouched head and the merged tail.
        std::move(cells.begin() + static_cast<std::ptrdiff_t>(w), cells.end(),
                  cells.begin() + static_cast<std::ptrdiff_t>(i));
        cells.resize(cells.size() - (w - i));
    }
    return *this;
}

template <typename T>
sparse_vector_t<T> sparse_vector_t<T>::merge_new(const sparse_vector_t& other, bool negate) const {
    if (full_size != other.full_size || other.cells.empty() || full_size == 0) return sparse_vector_t(*this);
    const auto take = [negate](const cell_type& c) { return negate ? -c.value : c.value; };
    sparse_vector_t result;
    result.full_size = full_size;
    if (cells.empty()) {
        result.cells.assign_from(other.cells);
        if (negate)
            for (cell_type& c : result.cells) c.value = -c.value;
        return result;
    }
    result.cells.reserve(room(cells.size() + other.cells.size()));
    u64 i = 0;
    u64 j = 0;
    while (i < cells.size() || j < other.cells.size()) {
        // An exhausted side reports full_size, which is above every stored idx, so the other
        // side's cells are taken next. Equal values therefore mean two real cells, and both reads
        // in that branch are in range.
        const u64 a = i < cells.size() ? cells[i].idx : full_size;
        const u64 b = j < other.cells.size() ? other.cells[j].idx : full_size;
        if (a == b) {
            const T s = cells[i].value + take(other.cells[j]);
            if (!is_zero_value(s)) result.cells.push_back(cell_type(a, s));
            ++i;
            ++j;
        } else if (a < b) {
            result.cells.push_back(cells[i++]);
        } else {
            result.cells.push_back(cell_type(b, take(other.cells[j++])));
        }
    }
    return result;
}

template <typename T>
sparse_vector_t<T> sparse_vector_t<T>::mul_by_item_new(const sparse_vector_t& other) const {
    sparse_vector_t result;
    // These early returns come before full_size is set, so the result does not take this vector's
    // size, even when the sizes match and one operand merely has no cells.
    if (full_size != other.full_size || full_size == 0 || cells.empty() || other.cells.empty()) return result;
    result.full_size = full_size;
    result.cells.reserve(room(cells.size()));
    u64 i = 0;
    u64 j = 0;
    while (i < cells.size() && j < other.cells.size()) {
        const u64 a = cells[i].idx;
        const u64 b = other.cells[j].idx;
        if (a == b) {
            if (!is_zero_value(cells[i].value) && !is_zero_value(other.cells[j].value))
                result.cells.push_back(cell_type(a, cells[i].value * other.cells[j].value));
            ++i;
            ++j;
        } else if (a < b) {
            ++i;
        } else {
            ++j;
        }
    }
    return result;
}

template <typename T>
sparse_vector_t<T> sparse_vector_t<T>::mul_by_item_new_dense(const vec_t<T>& dense) const {
    sparse_vector_t result;
    if (dense.size() != full_size || dense.is_empty() || cells.empty()) return result;
    result.full_size = full_size;
    result.cells.reserve(room(cells.size()));
    const T* values = dense.get_data();
    for (const cell_type& c : cells) {
        const T d = values[c.idx];
        if (!is_zero_value(c.value) && !is_zero_value(d)) result.cells.push_back(cell_type(c.idx, c.value * d));
    }
    return result;
}

template <typename T>
bool sparse_vector_t<T>::add_new_dense(vec_t<T>& out, const vec_t<T>& dense) const {
    if (dense.size() != full_size) return false;
    out.assign_from(dense);
    if (!cells.empty() && full_size != 0)
        for (const cell_type& c : cells) out.set(c.idx, c.value + out.get(c.idx));
    return true;
}

// Computes this vector minus dense by negating the dense copy and then adding the cells: a cell of
// 8 over a dense 5 gives -5 + 8 = 3, and an index without a cell gives -5.
template <typename T>
bool sparse_vector_t<T>::sub_new_dense(vec_t<T>& out, const vec_t<T>& dense) const {
    if (dense.size() != full_size) return false;
    out.assign_from(dense);
    out.minus();
    if (!cells.empty() && full_size != 0)
        for (const cell_type& c : cells) out.set(c.idx, c.value + out.get(c.idx));
    return true;
}

template <typename T>
const char* sparse_vector_t<T>::to_string() const {
    const double occupancy =
        full_size == 0 ? 0.0 : static_cast<double>(cells.size()) / static_cast<double>(full_size);
    return ssb("cells=%zd; {common=%zd; occupancy=%g}", static_cast<std::size_t>(cells.size()),
               static_cast<std::size_t>(full_size), occupancy)
        .c_str();
}

template <typename T>
std::string sparse_vector_t<T>::data_with_index_to_str() const {
    std::string out;
    static_string_t<194> entry;
    for (const cell_type& c : cells) {
        // Exact comparison, unlike the tolerance test used elsewhere, so a tiny stored value is
        // still listed.
        if (c.value == T(0)) continue;
        entry.combine("[%zd] %f; ", static_cast<std::size_t>(c.idx), static_cast<double>(c.value));
        out += entry.c_str();
    }
    return out;
}

template <typename T>
void sparse_vector_t<T>::full_data_to_string(std::string& out) const {
    vec_t<T> dense;
    get_full_vector(dense);
    out += dense.to_string(" ", 5);
}

// The member templates are defined in this source file, so another element type needs its own
// instantiation here to link.
template class sparse_vector_t<float>;
template class sparse_vector_t<double>;

}  // namespace zb::math
