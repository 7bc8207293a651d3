#include "model/lp_for_solver.h"

namespace zb::lp {

std::shared_ptr<lp_storage> for_solver(const std::shared_ptr<lp_storage>& storage) {
    if (!storage || storage->get_col_count() == 0) return storage;
    // Rows without any matrix entry (`0 x >= 1`) keep their sides; the free
    // row gives the matrix the entry the model builders need.
    const bool add_row = storage->get_row_count() == 0 || storage->get_cell_count() == 0;
    const bool fill_objective = storage->get_objective_count() < storage->get_col_count();
    if (!add_row && !fill_objective) return storage;
    auto copy = std::make_shared<lp_storage>(*storage);
    if (add_row) {
        const u64 row = copy->add_row_info(ineq_type::less_equal, "free_row");
        copy->set_row_borders(row, -c_infinity, c_infinity);
        copy->add_cell(row, 0, 1.0);
    }
    if (fill_objective) copy->update_objective_size(copy->get_col_count());
    return copy;
}

}  // namespace zb::lp
