// LP side of the witness interpreter: it keeps the input storage and the
// solution of a run and answers by variable block.

#include "core/base/static_string.h"
#include "core/services/log.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/witness_interpreter.h"

namespace zb::wit {

namespace {

// The null test comes first, so the counts are read only from an existing storage. One zero among
// the four is enough to refuse it: 5 columns with 0 rows fail.
bool storage_is_usable(const std::shared_ptr<zb::lp::lp_storage>& storage) {
    return storage && storage->get_row_count() != 0 && storage->get_col_count() != 0 &&
           storage->get_cell_count() != 0 && storage->get_objective_count() != 0;
}

bool solution_is_usable(const std::shared_ptr<zb::lp::lp_solution>& solution) {
    return solution && solution->is_valid();
}

}  // namespace

// Both arguments are checked before either member is assigned, so a refused call leaves the pair
// kept by an earlier successful call in place.
bool witness_interpreter::apply_lp_solution(const std::shared_ptr<zb::lp::lp_storage>& storage,
                                            const std::shared_ptr<zb::lp::lp_solution>& solution) {
    if (!storage_is_usable(storage)) {
        ZB_LOG_CORE(warning, "LP storage is empty");
        return false;
    }
    if (!solution_is_usable(solution)) {
        ZB_LOG_CORE(warning, "LP solution is empty or invalid");
        return false;
    }
    // Only a shortage is refused: with 10 columns, 9 values fail while 12 pass.
    if (solution->get_x_size() < storage->get_col_count()) {
        ZB_LOG_CORE(error,
                    "LP solution data(X) is too small: Input LP storage has <%llu> vars, LP solution has <%llu> "
                    "vars.",
                    static_cast<unsigned long long>(storage->get_col_count()),
                    static_cast<unsigned long long>(solution->get_x_size()));
        return false;
    }
    // Ownership is shared and nothing is copied, so later changes to either object show in
    // get_lp_var_values, which tests both again.
    saved_storage = storage;
    saved_solution = solution;
    return true;
}

std::shared_ptr<zb::math::mdn_array_t<double>> witness_interpreter::get_lp_var_values(
    const std::string& block_name) const {
    if (!storage_is_usable(saved_storage)) {
        ZB_LOG_CORE(warning, "LP storage is empty (%s)", "get_lp_var_values");
        return nullptr;
    }
    if (!solution_is_usable(saved_solution)) {
        ZB_LOG_CORE(warning, "LP solution is invalid (%s)", "get_lp_var_values");
        return nullptr;
    }
    const zb::lp::variable_block_info block = saved_storage->get_var_block_by_name(zb::name_string(block_name));
    // A failed lookup is recognised by this reserved block name, not by a null result.
    if (block.get_name().compare("invalid_column_name") == 0) {
        ZB_LOG_CORE(warning, "Variable block for <%s> is missing.", block_name);
        return nullptr;
    }

    // The size is checked before anything is allocated, so a block that
    // does not fit the solution costs no memory.
    const unsigned long long start = block.get_initial_shift();
    const unsigned long long count = block.get_item_count();
    const unsigned long long available = saved_solution->get_x_size();
    // Tests for wrap-around without doing the addition. With count 3 and start two below the
    // maximum, the sum would wrap to 0 and pass the size test below.
    const bool overflows = start > ~0ull - count;
    if (overflows || start + count > available) {
        ZB_LOG_CORE(error, "Variable block size(%llu) exceeds the number of solution variables (%llu)",
                    overflows ? ~0ull : start + count, available);
        return nullptr;
    }

    auto values = std::make_shared<zb::math::mdn_array_t<double>>(block.get_shape());
    const zb::math::vec_t<double>& x = saved_solution->get_full_x();
    // Position i of the block's array takes solution entry start + i: for a block of 6 items
    // starting at 4, entries 4 to 9 are read, so the solution needs at least 10 values.
    for (unsigned long long i = 0; i < count; ++i) values->set_by_pos(x.get(start + i), i);
    return values;
}

}  // namespace zb::wit
