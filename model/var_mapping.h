#pragma once

#include "core/base/basic_types.h"
// zb::var_mapping: the names of a model's Boolean variables and the solver
// variable numbers that encode them. Number v (from 1) is variable v of the
// DIMACS clauses; number 0 names no solver variable (the formula encoder
// registers its placeholder there), so a complete mapping holds every number
// from 0 to its size minus 1 exactly once.
//
// The name -> number map is filled by add_var or set_var_map; the
// number -> name direction (entry v names number v) is a snapshot made by
// build_inverse_map. Held by std::shared_ptr.
//
// Locking: add_var, set_var_map, get_serial_count, clear_data,
// build_inverse_map, check_inverse_map and get_var_index_name take the one
// mutex, so names may be registered from several threads; get_var_map,
// get_inverse_map and to_string read without it and must not overlap a
// change.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zb {

// Largest number of names one set_var_blocks call may create: the witness
// interpreter's value array of one base name holds no more elements either.
inline constexpr u64 c_max_block_names = u64{1} << 27;

// A block of indexed names for set_var_blocks: base[i0,i1,...] for every
// index tuple of `shape` (the last index running fastest), numbered
// first_number, first_number + 1, ... in that order. An empty shape gives
// the one name base[]; a size 0 gives no name.
struct var_block {
    std::string base_name;
    std::vector<u64> shape;
    u64 first_number = 0;
};

class var_mapping {
public:

    var_mapping() = default;
    var_mapping(const var_mapping&) = delete;
    var_mapping& operator=(const var_mapping&) = delete;

    // Inserts the name or replaces its number; the recorded largest number
    // never decreases.
    void add_var(const std::string& name, u64 number);
    const std::unordered_map<std::string, u64>& get_var_map() const { return var_map; }
    // Replaces the map by a copy (an empty map changes nothing); the largest
    // number becomes the size minus 1.
    void set_var_map(const std::unordered_map<std::string, u64>& map);
    // set_var_map with the map that holds the names of `blocks`, in order,
    // followed by names[k] -> numbers[k]: a name met again keeps its first
    // place and takes the later number, as merging dicts in order does. The
    // map is built in one pass, entry for entry as set_var_map would hold it
    // from a Python dict of the same entries (same content, same iteration
    // order). Returns why the input is refused (sizes differ, more than
    // c_max_block_names names, numbers past the u64 range), with nothing
    // changed; empty when done.
    std::string set_var_blocks(const std::vector<var_block>& blocks, const std::vector<std::string>& names,
                               const std::vector<u64>& numbers);
    const std::vector<std::string>& get_inverse_map() const { return inverse_map; }
    // Number of names: for a complete mapping the next free number.
    u64 get_serial_count() const;
    void clear_data();
    // Sizes the inverse map to the number of names and puts each name at its
    // number. False, leaving it as it was, when there is no name, when the
    // size differs from the largest number + 1, or when a number lies
    // outside the map (possible after set_var_map).
    bool build_inverse_map();
    // True when the inverse map has an entry and none of them is empty.
    bool check_inverse_map() const;
    // The name of `number` from the inverse map; false (and an empty name)
    // past its end.
    bool get_var_index_name(u64 number, std::string& name) const;
    // Appends "number = name" lines in number order (by_number) or
    // "name = number" lines in the map's order; each line at most 194
    // characters.
    void to_string(std::string& text, bool by_number) const;

private:
    std::unordered_map<std::string, u64> var_map;
    std::vector<std::string> inverse_map;
    u64 max_number = 0;
    mutable std::mutex mutex;
};

}  // namespace zb
