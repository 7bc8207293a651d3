#pragma once
// zb::store::param_store: the current parameter values, one hash map per
// value kind, keyed by id. The parameter manager owns the process-wide store;
// a component that wants values of its own, untouched by later changes, takes
// a filtered copy (param_manager::clone_store) and reads it through the
// getters below.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "core/services/types.h"

namespace zb::store {

class param_store {
public:
    // Ids up to this one (the placeholder and the core table) are copied by
    // copy_data_from whatever the filter says.
    static constexpr param last_core_param = 28;

    param_store() = default;

    // The stored value of the id; when the map of that kind has no entry, a
    // warning naming the parameter and a neutral value (empty text, false, 0).
    const std::string& get_string(param id) const;
    bool get_bool(param id) const;
    std::int64_t get_int64(param id) const;
    double get_double(param id) const;

    // Whether the map of `type` holds the id; false for an unknown kind.
    bool is_value_exist(param id, value_type type) const;
    bool is_empty() const;

    // Copies the values of `source` into this store, inserting or overwriting:
    // ids up to 28 always, higher ids only when `filter` accepts them (an
    // empty filter accepts none). True when at least one value was copied.
    bool copy_data_from(const param_store& source, std::function<bool(param)> filter);

    std::unordered_map<param, std::string> string_values;
    std::unordered_map<param, bool> bool_values;
    std::unordered_map<param, std::int64_t> int_values;
    std::unordered_map<param, double> double_values;
};

}  // namespace zb::store
