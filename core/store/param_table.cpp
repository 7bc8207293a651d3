/*
 * Registers constexpr parameter rows as descriptors and reads their values back by id.
 * Registration gathers the rows in one id-ordered map and hands it to the manager in a single
 * merge. Each typed reader first looks for a process-wide manager that holds the id with the
 * reader's kind, and otherwise scans the row's default text, so reads also work before
 * registration and without a global root.
 */
#include "core/store/param_table.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/store/param_store.h"
#include "core/store/value_text.h"

namespace zb::store {

namespace {

// The process-wide manager when it holds `id` with `type`, else null.
i_param_manager* manager_for(param id, value_type type) {
    const global_root* root = global_root::s_instance;
    if (root == nullptr) return nullptr;
    i_param_manager* manager = root->param_manager();
    if (manager == nullptr || !manager->is_value_exist(id, type)) return nullptr;
    return manager;
}

std::string default_text(param_rows rows, param id) {
    const param_row* row = find_row(rows, id);
    return row != nullptr ? row->default_value : "";
}

}  // namespace

const param_row* find_row(param_rows rows, param id) {
    if (rows.empty() || id < rows.front().id) return nullptr;
    // Tables are in id order and mostly without gaps: try the direct slot first.
    const std::size_t slot = id - rows.front().id;
    // With rows 10, 11 and 13, id 11 is found in slot 1. Id 13 gives slot 3, past the end, and is
    // left to the binary search, which relies on the id order.
    if (slot < rows.size() && rows[slot].id == id) return &rows[slot];
    const auto it = std::lower_bound(rows.begin(), rows.end(), id,
                                     [](const param_row& row, param wanted) { return row.id < wanted; });
    return it != rows.end() && it->id == id ? &*it : nullptr;
}

bool register_rows(i_param_manager& manager, param_rows rows) {
    std::map<param, param_desc> table;
    for (const param_row& row : rows) {
        param_desc desc(row.key, row.default_value, row.min, row.max, row.type, row.help);
        // A row without a word list carries null here; the descriptor's words then stay as
        // constructed.
        if (row.words != nullptr) desc.words = row.words;
        desc.words_any_case = row.words_any_case;
        table.emplace(row.id, std::move(desc));
    }
    return manager.merge_map(table);
}

bool register_rows_once(i_param_manager& manager, param_rows rows) {
    if (rows.empty()) return true;
    // The manager's own look-ups warn about an unknown id; a copy of the one
    // value asks the store without a word.
    const param first = rows.front().id;
    const std::shared_ptr<param_store> held = manager.clone_store([first](param id) { return id == first; });
    // The first row stands for the whole table: later rows are not looked at.
    if (held && held->is_value_exist(first, rows.front().type)) return true;
    return register_rows(manager, rows);
}

bool read_bool(param_rows rows, param id) {
    if (const i_param_manager* manager = manager_for(id, value_type::bool_type)) return manager->get_bool(id);
    return detail::scan_bool_text(default_text(rows, id));
}

std::int64_t read_int64(param_rows rows, param id) {
    if (const i_param_manager* manager = manager_for(id, value_type::int_type)) return manager->get_int64(id);
    return detail::scan_int_text(default_text(rows, id));
}

// Keeps the low 32 bits: a stored 4294967296 reads as 0.
std::int32_t read_int(param_rows rows, param id) { return static_cast<std::int32_t>(read_int64(rows, id)); }

// The detour through the signed value loses nothing: 4294967295 becomes -1 and then 4294967295
// again.
std::uint32_t read_uint(param_rows rows, param id) { return static_cast<std::uint32_t>(read_int(rows, id)); }

double read_double(param_rows rows, param id) {
    if (const i_param_manager* manager = manager_for(id, value_type::double_type)) return manager->get_double(id);
    return detail::scan_double_text(default_text(rows, id));
}

std::string read_string(param_rows rows, param id) {
    if (const i_param_manager* manager = manager_for(id, value_type::string_type)) return manager->get_string(id);
    return default_text(rows, id);
}

}  // namespace zb::store
