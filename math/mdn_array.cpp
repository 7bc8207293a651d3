/*
 * Provides the instantiations that the header's extern template declarations refer to.
 */
#include "math/mdn_array.h"

namespace zb::math {

template class mdn_array_t<signed char>;
template class mdn_array_t<int>;
template class mdn_array_t<float>;
template class mdn_array_t<double>;

}  // namespace zb::math
