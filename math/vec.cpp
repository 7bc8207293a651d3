/*
 * Instantiates the dense vector for float and double, matching the header's extern declarations.
 */
#include "math/vec.h"

namespace zb::math {

template class vec_t<float>;
template class vec_t<double>;

}  // namespace zb::math
