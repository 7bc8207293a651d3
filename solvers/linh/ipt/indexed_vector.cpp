/*
 * Creates the vector as all zeros with an empty known pattern and returns it to that state.
 */
#include "solvers/linh/ipt/indexed_vector.h"

#include <algorithm>
#include <stdexcept>

namespace linh {
namespace ipt {

IndexedVector::IndexedVector(int dim) {
    // Tested before the cast, which would turn -1 into a huge size.
    if (dim < 0) throw std::length_error("IndexedVector: negative dimension");
    values_.assign(static_cast<size_t>(dim), 0.0);
    pattern_.assign(static_cast<size_t>(dim), 0);
}

void IndexedVector::set_to_zero() {
    if (sparse()) {
        for (int k = 0; k < nnz_; ++k) (*this)[pattern_[static_cast<size_t>(k)]] = 0.0;
    } else {
        std::fill(values_.begin(), values_.end(), 0.0);
    }
    nnz_ = 0;
}

}  // namespace ipt
}  // namespace linh
