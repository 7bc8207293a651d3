#pragma once
// zb::store::param_row: one row of a component's parameter table, and the
// helpers every table uses. A component writes its table as one constexpr
// array of rows in id order, checks the ids at compile time, registers the
// rows with the manager and reads values through the typed readers:
//
//   constexpr std::array c_rows = {
//       bool_row(my_param::enable, "my.enable", "false", "Enable/disable my component"),
//       int_row(my_param::level, "my.level", "0", "0", "3", "Verbose level"),
//   };
//   static_assert(ids_contiguous(c_rows), "ids follow each other without gaps");
//
//   register_rows(manager, c_rows);          // once, when the component is built
//   bool on = read_bool(c_rows, my_param::enable);
//
// Defaults and bounds are texts, scanned as param_desc describes.
//
// The readers' one fallback rule: they ask the process-wide manager when a
// root exists, it holds a manager and that manager has the id registered
// with the reader's type; in every other case they scan the row's default
// text the way the manager scans it on registration (so an unregistered
// table reads exactly as a freshly registered one). An id outside the table
// has the empty default: false, 0, 0.0 or "".

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "core/services/i_param_manager.h"
#include "core/services/types.h"

namespace zb::store {

struct param_row {
    param id;
    const char* key;             // as users write it, e.g. "glcs.algorithm_enable"
    value_type type;
    const char* default_value;  // default in text form
    const char* min;            // lower bound in text form
    const char* max;            // upper bound in text form
    const char* help;           // help text for listings, configuration files and JSON
    // For a text row that takes only some words: the words, "a|b|c"; null
    // for a row that takes any text. `words_any_case`: in any letter case,
    // else exactly as listed.
    const char* words = nullptr;
    bool words_any_case = true;
};

using param_rows = std::span<const param_row>;

// The id a row builder takes: a plain id, or a member of a component's own
// id enumeration (enum class my_id : param), so every table names its ids
// by their symbolic names alone.
struct row_id {
    param value;
    constexpr row_id(param id) : value(id) {}
    template <typename Id, typename = std::enable_if_t<std::is_same_v<std::underlying_type_t<Id>, param>>>
    constexpr row_id(Id id) : value(static_cast<param>(id)) {}
};

// Row builders: booleans carry the bounds "false"/"true", strings none.
constexpr param_row bool_row(row_id id, const char* key, const char* default_value, const char* help) {
    return {id.value, key, value_type::bool_type, default_value, "false", "true", help};
}

constexpr param_row int_row(row_id id, const char* key, const char* default_value, const char* min, const char* max,
                            const char* help) {
    return {id.value, key, value_type::int_type, default_value, min, max, help};
}

constexpr param_row double_row(row_id id, const char* key, const char* default_value, const char* min, const char* max,
                               const char* help) {
    return {id.value, key, value_type::double_type, default_value, min, max, help};
}

constexpr param_row string_row(row_id id, const char* key, const char* default_value, const char* help) {
    return {id.value, key, value_type::string_type, default_value, "", "", help};
}

// A text row that takes one of `words` ("a|b|c"), in any letter case or,
// with `any_case` false, exactly as listed (as the component reads them):
// the manager refuses any other text given as a value (the command line, a
// configuration file, a name -> value map), naming the key and the words,
// where the component would read it as a word it does not name.
constexpr param_row word_row(row_id id, const char* key, const char* default_value, const char* words, const char* help,
                             bool any_case = true) {
    return {id.value, key, value_type::string_type, default_value, "", "", help, words, any_case};
}

// True when the ids run from the first row's id upwards by one, skipping
// exactly the ids in `gaps` (ascending, each inside the table's range).
template <std::size_t N, std::size_t G = 0>
constexpr bool ids_contiguous(const std::array<param_row, N>& rows, const std::array<param, G>& gaps = {}) {
    if constexpr (N == 0) {
        return G == 0;
    } else {
        param expected = rows[0].id;
        std::size_t gap = 0;
        for (const param_row& row : rows) {
            while (gap < G && gaps[gap] == expected) {
                ++gap;
                ++expected;
            }
            if (row.id != expected) return false;
            ++expected;
        }
        return gap == G;
    }
}

// The row of `id`, or null when the table has none.
const param_row* find_row(param_rows rows, param id);

// Registers every row with one merge_map call; ids already registered keep
// their descriptors and values (the manager warns per id). True when every
// row was newly registered.
bool register_rows(i_param_manager& manager, param_rows rows);

// For a table that two components read (one owns it, the other uses the
// owner's code): registers the rows unless the manager already holds the
// table's first id, which then stays as it is. Nothing is logged either way.
// True when the table is registered afterwards.
bool register_rows_once(i_param_manager& manager, param_rows rows);

// Typed readers with the fallback rule above. read_int and read_uint cut the
// 64-bit value like the manager's own getters.
bool read_bool(param_rows rows, param id);
std::int32_t read_int(param_rows rows, param id);
std::uint32_t read_uint(param_rows rows, param id);
std::int64_t read_int64(param_rows rows, param id);
double read_double(param_rows rows, param id);
std::string read_string(param_rows rows, param id);

}  // namespace zb::store
