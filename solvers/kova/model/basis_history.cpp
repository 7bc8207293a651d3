/*
 * Stores the eta vectors of basis updates in sparse form, in a list of slots that grows on demand.
 * Once init has set the dimension, add_iteration checks the incoming vector, makes room and lets
 * create compress it into the slot at count; only then does count go up. A slot keeps its cells
 * either in its own inline array or in its block, and is_inline tells readers which of the two is
 * current.
 */
#include "solvers/kova/model/basis_history.h"

#include "solvers/kova/model/vec_access.h"

namespace zb::lp {

template <typename T>
void basis_iteration_t<T>::copy_from(const basis_iteration_t& other) {
    position = other.position;
    entry_count = other.entry_count;
    position_entry = other.position_entry;
    is_inline = other.is_inline;
    // An inline source makes the old block useless, so it is freed. If copying a block fails, the
    // entry count drops to zero so that no reader walks cells that are not there.
    if (other.is_inline) {
        block.free();
        inline_cells = other.inline_cells;
    } else if (!block.fill_from(other.block)) {
        entry_count = 0;
    }
}

template <typename T>
void basis_iteration_t<T>::create(unsigned long long a_position, const zb::math::vec_t<T>& eta) {
    block.free();
    position = a_position;
    entry_count = 0;
    position_entry = 0;
    is_inline = true;
    const unsigned long long n = eta.size();
    if (n == 0) return;
    const T* values = eta.get_data();
    unsigned long long nonzeros = 0;
    for (unsigned long long i = 0; i < n; ++i)
        if (!zb::is_zero_value(values[i])) ++nonzeros;
    if (nonzeros == 0) return;
    cell_type* out = inline_cells.data();
    if (nonzeros > inline_capacity) {
        is_inline = false;
        // A failed allocation leaves an eta without entries.
        if (!block.allocate(nonzeros)) return;
        out = block.data();
    }
    unsigned long long k = 0;
    // The total serves as the mark for "no entry at the position". For eta = (0, 3, 0, 5),
    // position 3 gives entry 1 of 2, while position 0 leaves the mark 2.
    position_entry = nonzeros;
    for (unsigned long long i = 0; i < n; ++i) {
        if (zb::is_zero_value(values[i])) continue;
        if (i == a_position) position_entry = k;
        out[k++] = cell_type(i, values[i]);
    }
    entry_count = k;
    if (position_entry > k) position_entry = k;
}

template <typename T>
void basis_iteration_t<T>::release() {
    block.free();
    position = 0;
    entry_count = 0;
    position_entry = 0;
    is_inline = true;
}

template <typename T>
void multi_basis_t<T>::init(unsigned long long a_dimension) {
    dimension = a_dimension;
    // Used slots are released before count is reset; otherwise their blocks would stay allocated
    // when the slot array is reused.
    for (unsigned long long k = 0; k < count && k < iterations.size(); ++k) iterations[k].release();
    count = 0;
    const auto slots = static_cast<unsigned long long>(static_cast<float>(a_dimension) * 1.25f);
    // Slots past the count are never read, so a history of the right size is
    // reused as it is; only a changed size reallocates.
    if (iterations.size() != slots) {
        iterations.clear();
        iterations.resize(slots);
    }
}

template <typename T>
bool multi_basis_t<T>::add_iteration(unsigned long long position, const zb::math::vec_t<T>& eta) {
    if (eta.size() == 0 || eta.size() != dimension) return false;
    if (count >= iterations.size()) {
        auto slots = static_cast<unsigned long long>(static_cast<float>(iterations.size()) * 1.6f);
        // Below two slots the growth factor adds nothing; make room anyway.
        if (slots <= count) slots = count + 1;
        iterations.resize(slots);
    }
    iterations[count].create(position, eta);
    ++count;
    return true;
}

template class basis_iteration_t<double>;
template class multi_basis_t<double>;

}  // namespace zb::lp
