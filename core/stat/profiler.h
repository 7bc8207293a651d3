#pragma once
// zb::stat::profiler: named statistics records and the JSON statistics file.
//
// Producers ask for a record by name with stat() and set values straight into
// its maps: the LP model storage under "input_model", the application under
// "application", each LP solver component under a name of its own, which it
// then passes as the tag of save_to_file. The file holds those three records
// by name, in the order of their creation; inside a record the texts come
// first, then the integers, then the reals, each group in key order.
//
// A reference from stat() or get_stat() stays valid until the next stat()
// that appends a record, or until clear(). No lock: records are filled and
// saved on the thread that runs the solver components.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/base/zb_vector.h"
#include "core/services/i_profiler.h"

namespace zb::stat {

// Keys of text values.
enum class sst : int {
    algorithm_name = 0,
    cnf_path = 1,
    cnf_file = 2,
    lp_path = 3,
    lp_file = 4,
    model_name = 5,
    obj_sense = 6,
};
constexpr std::size_t sst_count = 7;

// Keys of integer values.
enum class ist : int {
    file_size = 0,
    rows = 1,
    cols = 2,
    nz_cells = 3,
    int_vars = 4,
    bin_vars = 5,
    nz_objs = 6,
    nz_quad_objs = 7,
    nz_lhs = 8,
    nz_rhs = 9,
    var_bounds = 10,
    var_block_infos = 11,
    solution_nz_input_x = 12,
    pmip_threads = 13,
    pmip_nodes = 14,
    pmip_best_node = 15,
    solution_result = 16,
    solution_nz_x = 17,
    prim_ph1_iters = 18,
    prim_ph2_iters = 19,
    dual_ph1_iters = 20,
    dual_ph2_iters = 21,
    total_iters = 22,
    cpu_cores = 23,
};
constexpr std::size_t ist_count = 24;

// Keys of real values.
enum class dst : int {
    obj_offet = 0,
    obj_scale = 1,
    min_value = 2,
    max_value = 3,
    occupancy = 4,
    solution_time = 5,
    obj_value = 6,
    solve_gap = 7,
    dual_bound = 8,
    mem_max_size = 9,
    max_cpu_freq = 10,
};
constexpr std::size_t dst_count = 11;

// The names of the keys in the statistics file, indexed by key id.
inline constexpr const char* c_sst_name[sst_count] = {
    "algorithm_name", "cnf_path", "cnf_file", "lp_path", "lp_file", "model_name", "obj_sense",
};
inline constexpr const char* c_ist_name[ist_count] = {
    "file_size",      "rows",           "cols",           "nz_cells",       "int_vars",
    "bin_vars",       "nz_objs",        "nz_quad_objs",   "nz_lhs",         "nz_rhs",
    "var_bounds",     "var_block_infos", "solution_nz_input_x", "pmip_threads", "pmip_nodes",
    "pmip_best_node", "solution_result", "solution_nz_x", "prim_ph1_iters", "prim_ph2_iters",
    "dual_ph1_iters", "dual_ph2_iters", "total_iters",    "cpu_cores",
};
inline constexpr const char* c_dst_name[dst_count] = {
    "obj_offet",     "obj_scale", "min_value", "max_value",  "occupancy",   "solution_time",
    "obj_value",     "solve_gap", "dual_bound", "mem_max_size", "max_cpu_freq",
};

// One named statistics record; at most one value per key, set by producers
// directly (inserting or overwriting).
class statistical_unit {
public:
    statistical_unit() = default;
    explicit statistical_unit(std::string unit_name, bool is_valid = true)
        : name(std::move(unit_name)), valid(is_valid) {}

    // The text under `key`, or an empty text when there is none.
    const std::string& get(sst key) const;

    std::string name = "stat";
    // True for every record made by the profiler; false in the fallback
    // record that get_stat returns for an unknown name.
    bool valid = false;
    std::unordered_map<ist, std::int64_t> int_values;
    std::unordered_map<dst, double> double_values;
    std::unordered_map<sst, std::string> str_values;
};

class profiler : public i_profiler {
public:
    profiler() = default;
    profiler(const profiler&) = delete;
    profiler& operator=(const profiler&) = delete;

    bool init() override { return true; }
    void clear() override { m_units.clear(); }
    // The record of that name, or a record named "stat" with valid false.
    const statistical_unit& get_stat(const std::string& name) const override;
    // The record of that name, appended (valid, no values) when new.
    statistical_unit& stat(const std::string& name) override;
    // Writes the records "input_model", "application" and `tag` into
    // directory/[prefix_]<model file name>.json. The model file name comes
    // from the "lp_file" text of "input_model".
    bool save_to_file(const std::string& directory, const std::string& prefix,
                      const std::string& tag) const override;

private:
    zb::zb_vector<statistical_unit> m_units;
};

}  // namespace zb::stat
