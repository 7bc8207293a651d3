/*
 * Gives a storage that has columns but no rows a copy with one unbounded row, holding coefficient
 * 1 in column 0, for the solvers.
 */
#include "model/lp_free_row.h"

namespace zb::lp {

std::shared_ptr<lp_storage> with_free_row(const std::shared_ptr<lp_storage>& storage) {
    if (!storage || storage->get_row_count() != 0 || storage->get_col_count() == 0) return storage;
    auto copy = std::make_shared<lp_storage>(*storage);
    const u64 row = copy->add_row_info(ineq_type::less_equal, "free_row");
    copy->set_row_borders(row, -c_infinity, c_infinity);
    copy->add_cell(row, 0, 1.0);
    return copy;
}

}  // namespace zb::lp
