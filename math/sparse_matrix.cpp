// The sparse matrix's members live in math/detail/, one file per area;
// this unit gathers them and instantiates the two element types once.

#include "math/sparse_matrix.h"

#include "math/detail/sparse_matrix_storage.h"
#include "math/detail/sparse_matrix_access.h"
#include "math/detail/sparse_matrix_editing.h"
#include "math/detail/sparse_matrix_products.h"
#include "math/detail/sparse_matrix_arith.h"

namespace zb::math {

template class sparse_matrix_t<float>;
template class sparse_matrix_t<double>;

}  // namespace zb::math
