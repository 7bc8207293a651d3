#pragma once
// zb::wit::witness_interpreter: turns a solver's answer back into values of
// the user's named, indexed variables.
//
// SAT side: the front ends name their Boolean variables base[i, j, ...] and
// register each name with a solver variable number in a zb::var_mapping.
// build_mapping_tables splits every such name into base name and indexes,
// numbers the base names and keeps one index_node per solver variable;
// apply_sat_witness gives every node the value of its literal in a
// witness_data; get_sat_var_values then returns, for one base name, an
// N-dimensional array of signed bytes (1 true, 0 false, -1 unknown) holding
// the values at their index positions.
//
// LP side: apply_lp_solution keeps the input lp_storage and the solution of
// a run; get_lp_var_values returns the solution values of one variable block
// shaped as the block. The two sides are independent.
//
// Index tuples that are negative, have more than nine indexes or would need
// an array of more than c_max_value_array_items elements are refused with a
// warning when the tables are built; they never reach an array.
//
// No locks: the interpreter is used from one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/zb_vector.h"
#include "math/mdn_array.h"
#include "model/var_mapping.h"
#include "model/witness_data.h"

namespace zb::lp {
class lp_storage;
class lp_solution;
}  // namespace zb::lp

namespace zb::wit {

// Largest number of elements of the value array of one base name.
inline constexpr std::uint64_t c_max_value_array_items = std::uint64_t{1} << 27;
// Largest number of indexes of a mapped variable (the arrays' dimensions).
inline constexpr int c_max_index_count = 9;

// One mapped solver variable.
class index_node {
public:
    index_node() = default;
    index_node(const zb::zb_vector<int>& node_indexes, int number) : indexes(node_indexes), name_number(number) {}

    // True when there is no index or no base-name number.
    bool is_empty() const { return indexes.empty() || name_number == 0; }
    // "[1, 2]<3>=1" in the zb::ssb ring.
    const char* to_string() const;

    zb::zb_vector<int> indexes;
    int name_number = 0;
    signed char value = -1;
};

// The variables of one base name.
struct var_name_desc {
    zb::zb_vector<int> var_numbers;
    zb::zb_vector<int> dim_sizes;
};

class witness_interpreter {
public:
    witness_interpreter() = default;

    // Back to the state of a new interpreter.
    void reset_data();
    // Empties the three maps and the auxiliary names; flags and shared
    // objects stay.
    void clear_maps();

    std::shared_ptr<zb::var_mapping> get_var_mapping() const { return var_mapping; }
    // Replaces the mapping and marks the tables as not built.
    void set_var_mapping(const std::shared_ptr<zb::var_mapping>& mapping);
    void set_auxiliary_vars(const std::vector<std::string>& names) { auxiliary_vars = names; }
    // Exact, case-sensitive match with one auxiliary base name.
    bool check_auxiliary_var_name(const std::string& name) const;

    // Splits "base[i, j]" into its base name and indexes; false for a name
    // that cannot be mapped (and, with check_aux, for an auxiliary base).
    bool parse_indexes(const std::string& name, std::string& base_name, zb::zb_vector<int>& indexes,
                       bool check_aux) const;
    int add_to_name_map(const std::string& base_name);
    // The base name's number, 0 when absent.
    int get_name_number(const std::string& base_name) const;
    // The base name of a number, an empty text when absent.
    const std::string& get_name(int number) const;
    // Enters a node; false (warning) for a number already present or an
    // index tuple that cannot be placed in an array.
    bool add_to_node_map(int var_number, const zb::zb_vector<int>& indexes, int name_number,
                         const std::string& base_name);
    // The node of a number, or a shared empty node.
    const index_node& get_node(int var_number) const;
    const zb::zb_vector<int>& get_node_indexes(int var_number) const;

    // Fills the maps from the mapping; true when at least one variable is
    // mapped. Earlier entries stay (clear_maps first to rebuild).
    bool build_mapping_tables(bool only_main_vars = true);
    // Every node first becomes unknown, then takes the value of its literal;
    // true only when every node got 0 or 1.
    bool apply_sat_witness(const std::shared_ptr<witness_data>& witness);
    // True when there is a node and every node's value is 0 or 1.
    bool check_index_node_map() const;
    // Keeps both for get_lp_var_values after checking them.
    bool apply_lp_solution(const std::shared_ptr<zb::lp::lp_storage>& storage,
                           const std::shared_ptr<zb::lp::lp_solution>& solution);

    std::shared_ptr<zb::math::mdn_array_t<signed char>> get_sat_var_values(const std::string& base_name) const;
    std::shared_ptr<zb::math::mdn_array_t<double>> get_lp_var_values(const std::string& block_name) const;

    bool is_tables_ready() const { return tables_ready; }
    bool is_values_ready() const { return values_ready; }
    const std::map<int, std::string>& get_name_map() const { return name_map; }
    const std::unordered_map<int, index_node>& get_index_node_map() const { return index_node_map; }
    const std::map<std::string, var_name_desc>& get_var_name_desc_map() const { return var_name_desc_map; }

private:
    // Why an index tuple cannot be placed in the base name's array (whose
    // description is `known`, or none yet); empty when it can.
    std::string check_node_indexes(const zb::zb_vector<int>& indexes, const var_name_desc* known) const;

    std::shared_ptr<zb::var_mapping> var_mapping;
    std::map<int, std::string> name_map;
    std::unordered_map<int, index_node> index_node_map;
    std::map<std::string, var_name_desc> var_name_desc_map;
    std::vector<std::string> auxiliary_vars;
    bool tables_ready = false;
    bool values_ready = false;
    std::shared_ptr<zb::lp::lp_storage> saved_storage;
    std::shared_ptr<zb::lp::lp_solution> saved_solution;
};

}  // namespace zb::wit
