// Satisfiability side of the witness interpreter: name parsing, the mapping
// tables, applying a witness and reading values by base name. The LP side is
// in witness_interpreter_lp.cpp.

#include "model/witness_interpreter.h"

#include <algorithm>
#include <climits>

#include "core/base/chars.h"
#include "core/base/ssb.h"
#include "core/base/static_string.h"
#include "core/base/stru.h"
#include "core/services/log.h"

namespace zb::wit {

namespace {

// Indexes as "%d" joined by ", ", cut at 194 characters.
zb::us_string indexes_text(const zb::zb_vector<int>& indexes) {
    // {3, 5} becomes "3, 5"; the text is used for log messages only.
    zb::us_string text;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        if (i != 0) text.append(", ");
        text.append(std::to_string(indexes[i]));
    }
    return text;
}

using zb::is_blank;

// One shared node that lives for the whole program, so get_node can return a reference for a
// number that has no entry.
const index_node& empty_node() {
    static const index_node node;
    return node;
}

}  // namespace

const char* index_node::to_string() const {
    return zb::ssb("[%s]<%d>=%d", indexes_text(indexes), name_number, static_cast<int>(value)).c_str();
}

// Back to the state before any mapping was set. The auxiliary names go as well, through
// clear_maps, so they have to be supplied again before the tables are built for main variables
// only.
void witness_interpreter::reset_data() {
    var_mapping.reset();
    clear_maps();
    tables_ready = false;
    values_ready = false;
    saved_storage.reset();
    saved_solution.reset();
}

// Only the containers are emptied; the ready flags stay as they are, which is why reset_data
// lowers them itself.
void witness_interpreter::clear_maps() {
    name_map.clear();
    index_node_map.clear();
    var_name_desc_map.clear();
    auxiliary_vars.clear();
}

// Tables built from the previous mapping no longer count as ready, so apply_sat_witness refuses to
// work until build_mapping_tables has run. The maps keep their entries here; clear_maps is what
// empties them.
void witness_interpreter::set_var_mapping(const std::shared_ptr<zb::var_mapping>& mapping) {
    var_mapping = mapping;
    tables_ready = false;
}

// An exact comparison, so the name has to be given as parse_indexes produces it, without
// surrounding blanks.
bool witness_interpreter::check_auxiliary_var_name(const std::string& name) const {
    return std::find(auxiliary_vars.begin(), auxiliary_vars.end(), name) != auxiliary_vars.end();
}

// Splits a name such as "x[2, 3]" into the base name "x" and the indexes {2, 3}. On false the
// index list is empty, but base_name may already hold text, so callers must go by the result.
bool witness_interpreter::parse_indexes(const std::string& name, std::string& base_name, zb::zb_vector<int>& indexes,
                                        bool check_aux) const {
    base_name.clear();
    indexes.clear();
    // The shortest indexed name, such as "x[1]", has four characters.
    if (name.size() < 4) return false;

    std::size_t first = 0;
    while (first < name.size() && is_blank(name[first])) ++first;
    if (first == name.size()) return false;

    // The search starts one past the first non-blank character, so a bracket in that place does
    // not open the index list and the base name has at least one character.
    const std::size_t open = name.find('[', first + 1);
    if (open == std::string::npos) return false;
    // In " y [4]" the cut runs from 1 up to the bracket at 3 and gives "y ", which is then trimmed
    // to "y".
    base_name = name.substr(first, open - first);
    zb::stru::crop_spaces(base_name);
    if (base_name.empty()) return false;
    if (check_aux && check_auxiliary_var_name(base_name)) return false;

    // Without its closing bracket the name is not of the indexed form.
    const std::size_t close = name.find(']', open + 1);
    if (close == std::string::npos) return false;

    std::size_t pos = open + 1;
    // Each round takes the text up to the next comma or the closing bracket. In "x[2, 3]" the
    // bracket is at 6: pos 2 ends at the comma at 3 and yields 2, pos 4 finds no further comma,
    // ends at 6 and yields 3, and pos 7 stops the loop.
    while (pos <= close) {
        std::size_t end = name.find(',', pos);
        if (end == std::string::npos || end > close) end = close;
        std::size_t b = pos;
        std::size_t e = end;
        while (b < e && is_blank(name[b])) ++b;
        while (e > b && is_blank(name[e - 1])) --e;
        // A blank element ends the list: "x[1,]" yields {1}, and "x[]" yields nothing, so the name
        // is refused at the end.
        if (b == e) break;
        // An element that is not a 32-bit decimal integer makes the name
        // unmappable rather than an index of some arbitrary value.
        bool error = false;
        // The scan is handed the position of the last character, e - 1; the test above has made
        // sure that it is not before b. The value is taken as long long so that the range test
        // sees it before it is narrowed to int.
        const long long value = zb::stru::fast_scan_int(name.c_str(), b, e - 1, error);
        if (error || value < INT_MIN || value > INT_MAX) {
            indexes.clear();
            return false;
        }
        indexes.push_back(static_cast<int>(value));
        pos = end + 1;
    }
    return !indexes.empty();
}

// The map is keyed by number, so finding a name means walking it. 0 means "not known", which is
// unambiguous because add_to_name_map numbers from 1.
int witness_interpreter::get_name_number(const std::string& base_name) const {
    for (const auto& entry : name_map) {
        if (entry.second == base_name) return entry.first;
    }
    return 0;
}

int witness_interpreter::add_to_name_map(const std::string& base_name) {
    const int known = get_name_number(base_name);
    if (known != 0) return known;
    // Names are numbered 1, 2, 3 in the order they are first added. Size + 1 is a free number only
    // as long as entries are removed all together, as clear_maps does, and not one by one.
    const int number = static_cast<int>(name_map.size()) + 1;
    name_map[number] = base_name;
    return number;
}

const std::string& witness_interpreter::get_name(int number) const {
    // Static, because the function returns a reference and an unknown number needs something that
    // outlives the call.
    static const std::string empty;
    const auto it = name_map.find(number);
    return it != name_map.end() ? it->second : empty;
}

const index_node& witness_interpreter::get_node(int var_number) const {
    const auto it = index_node_map.find(var_number);
    return it != index_node_map.end() ? it->second : empty_node();
}

const zb::zb_vector<int>& witness_interpreter::get_node_indexes(int var_number) const {
    return get_node(var_number).indexes;
}

// Tells whether a tuple can join the array of its base name: the result is empty when it can,
// otherwise the reason for the log. Nothing is changed, so add_to_node_map can ask before it
// touches its maps. `known` is null for a base name seen for the first time.
std::string witness_interpreter::check_node_indexes(const zb::zb_vector<int>& indexes,
                                                    const var_name_desc* known) const {
    if (indexes.size() > static_cast<std::size_t>(c_max_index_count)) return "more than 9 indexes";
    for (int index : indexes) {
        if (index < 0) return "negative index";
    }
    // Item count of the base name's array once this tuple is in it.
    const std::size_t dims = std::max(indexes.size(), known != nullptr ? known->dim_sizes.size() : 0);
    // The array must cover both the known sizes and the new tuple. With known sizes {3, 4} and the
    // tuple {5, 1} the sizes become max(3, 6) = 6 and max(4, 2) = 4, so the product is 24. A
    // dimension that one side lacks counts as 1 on that side.
    std::uint64_t product = 1;
    for (std::size_t k = 0; k < dims; ++k) {
        std::uint64_t size = 1;
        if (known != nullptr && k < known->dim_sizes.size()) size = static_cast<std::uint64_t>(known->dim_sizes[k]);
        // The index is widened before 1 is added, so even the largest int does not overflow.
        if (k < indexes.size()) size = std::max<std::uint64_t>(size, static_cast<std::uint64_t>(indexes[k]) + 1);
        // The limit is divided instead of multiplying first, so the product can neither pass the
        // limit nor wrap around. Size is at least 1 here, which keeps the division valid.
        if (size > c_max_value_array_items || product > c_max_value_array_items / size) {
            return zb::ssb("array of more than %llu elements needed",
                           static_cast<unsigned long long>(c_max_value_array_items))
                .c_str();
        }
        product *= size;
    }
    return {};
}

// Registers one variable: its node by number, and its number and extents under the base name. Both
// checks come before the first insertion, so a refused variable leaves these two maps unchanged.
// When a number comes twice, the first entry stays.
bool witness_interpreter::add_to_node_map(int var_number, const zb::zb_vector<int>& indexes, int name_number,
                                          const std::string& base_name) {
    const auto existing = index_node_map.find(var_number);
    if (existing != index_node_map.end()) {
        ZB_LOG_CORE(warning,
                    "Witness interpreter: such key (%d) for var <%s>(%d) with indexes [%s] already found in index "
                    "node map: %s, var(%s)",
                    var_number, base_name, name_number, indexes_text(indexes), existing->second.to_string(),
                    get_name(existing->second.name_number));
        return false;
    }

    auto desc_it = var_name_desc_map.find(base_name);
    const var_name_desc* known = desc_it != var_name_desc_map.end() ? &desc_it->second : nullptr;
    const std::string reason = check_node_indexes(indexes, known);
    if (!reason.empty()) {
        ZB_LOG_CORE(warning, "Witness interpreter: var <%s>(%d) with indexes [%s] is skipped: %s.", base_name,
                    var_number, indexes_text(indexes), reason);
        return false;
    }

    index_node_map.emplace(var_number, index_node(indexes, name_number));

    if (desc_it == var_name_desc_map.end()) desc_it = var_name_desc_map.emplace(base_name, var_name_desc{}).first;
    var_name_desc& desc = desc_it->second;
    desc.var_numbers.push_back(var_number);
    // New dimensions start at size 1. After x[2] the sizes are {3}; x[1,4] first extends them to
    // {3, 1} and then raises them to {3, 5}. The earlier x[2] then sits at [2, 0], because
    // get_sat_var_values fills missing indexes with 0.
    if (desc.dim_sizes.size() < indexes.size()) desc.dim_sizes.resize(indexes.size(), 1);
    for (std::size_t k = 0; k < indexes.size(); ++k) {
        if (indexes[k] >= desc.dim_sizes[k]) desc.dim_sizes[k] = indexes[k] + 1;
    }
    return true;
}

// Turns the names of the mapping into nodes and array extents. Names that are not indexed, or
// whose tuple is refused, are left out without failing the build; it succeeds when at least one
// node exists. With only_main_vars the auxiliary base names are left out too.
bool witness_interpreter::build_mapping_tables(bool only_main_vars) {
    // Lowered first, so that a missing mapping also leaves the tables marked as not ready.
    tables_ready = false;
    if (!var_mapping) {
        ZB_LOG_CORE(error, "Variable mapping is null.");
        return false;
    }
    std::string base;
    zb::zb_vector<int> indexes;
    // Names of one block follow each other in no particular order, but a
    // model has few base names: the number of the last one is kept instead
    // of walking the name map for every variable.
    std::string last_base;
    int last_number = 0;
    const auto& names = var_mapping->get_var_map();
    // One node per name at most: no rehash while the table grows.
    index_node_map.reserve(index_node_map.size() + names.size());
    for (const auto& entry : names) {
        // Numbers that are no solver variable (0, the placeholder) or that no
        // literal can carry are left out.
        if (entry.second < 1 || entry.second > static_cast<std::uint64_t>(INT_MAX)) continue;
        if (!parse_indexes(entry.first, base, indexes, only_main_vars)) continue;
        const int number = static_cast<int>(entry.second);
        // A last_number of 0 marks the first round, when last_base holds no real name yet.
        if (last_number == 0 || base != last_base) {
            last_number = get_name_number(base);
            if (last_number == 0) last_number = add_to_name_map(base);
            last_base = base;
        }
        add_to_node_map(number, indexes, last_number, base);
    }
    tables_ready = !index_node_map.empty();
    // Values read from an earlier witness do not cover the new nodes, so apply_sat_witness has to
    // run again before values can be fetched.
    values_ready = false;
    if (tables_ready) {
        ZB_LOG_CORE(info,
                    "wit interpreter : Building variable mapping tables was completed successfully (only main vars "
                    "= %s).",
                    only_main_vars ? "true" : "false");
    } else {
        ZB_LOG_CORE(error, "wit interpreter : Building variable mapping tables failed.");
    }
    return tables_ready;
}

// Copies the truth values of a checked witness into the nodes. It needs build_mapping_tables
// first, and get_sat_var_values works only after it has returned true. It is all or nothing: one
// node left without a value makes the whole witness unusable.
bool witness_interpreter::apply_sat_witness(const std::shared_ptr<witness_data>& witness) {
    // Nothing of an earlier witness survives, whatever happens below.
    for (auto& entry : index_node_map) entry.second.value = -1;
    values_ready = false;

    if (!witness || witness->is_empty()) {
        ZB_LOG_CORE(warning, "Witness data is empty");
        return false;
    }
    if (!witness->check_witness()) {
        ZB_LOG_CORE(warning, "Witness data is incorrect");
        return false;
    }
    if (!tables_ready) {
        ZB_LOG_CORE(info, "Witness interpreter does not have variable mapping tables and cannot use them.");
        return false;
    }

    const zb::zb_vector<int>& lits = witness->get_witness();
    for (auto& entry : index_node_map) {
        const int key = entry.first;
        // Variable numbers start at 1 and the literals at position 0, so variable 3 reads lits[2];
        // a literal of -3 there gives the value 0.
        if (key >= 1 && static_cast<std::size_t>(key) <= lits.size()) {
            const int lit = lits[static_cast<std::size_t>(key) - 1];
            if (lit > 0) {
                entry.second.value = 1;
            } else if (lit < 0) {
                entry.second.value = 0;
            }
        } else {
            // The node keeps its -1, so the check after the loop rejects the witness. Padding the
            // witness with cover_variables beforehand avoids this for variables that no clause
            // names.
            ZB_LOG_CORE(warning, "Key(%d) and index(%d) in index node map {size = %zu} are incorrect.", key,
                        key - 1, lits.size());
        }
    }
    if (check_index_node_map()) {
        values_ready = true;
        return true;
    }
    ZB_LOG_CORE(warning, "Index node map check is incorrect.");
    return false;
}

// True only when there are nodes and each holds 0 or 1; the -1 that apply_sat_witness starts from
// counts as undetermined.
bool witness_interpreter::check_index_node_map() const {
    if (index_node_map.empty()) return false;
    for (const auto& entry : index_node_map) {
        if (entry.second.value != 0 && entry.second.value != 1) return false;
    }
    return true;
}

// Collects the values of one base name into an array indexed like the variable itself: 1 for true,
// 0 for false and -1 where no variable has that tuple. The result is null when no witness has been
// applied successfully, or when the name is auxiliary or unknown.
std::shared_ptr<zb::math::mdn_array_t<signed char>> witness_interpreter::get_sat_var_values(
    const std::string& base_name) const {
    if (!values_ready) {
        ZB_LOG_CORE(error, "Values in index node map were empty or incorrect.");
        return nullptr;
    }
    if (check_auxiliary_var_name(base_name)) {
        ZB_LOG_CORE(warning, "<%s> is auxiliary variable name. No result will be returned.", base_name);
        return nullptr;
    }
    const auto desc_it = var_name_desc_map.find(base_name);
    if (desc_it == var_name_desc_map.end()) {
        ZB_LOG_CORE(warning, "This variable name <%s> was not found. No result will be returned.", base_name);
        return nullptr;
    }
    const var_name_desc& desc = desc_it->second;

    // The array has nine dimensions whatever the variable has; the unused ones keep size 1 and add
    // no elements. Sizes {3, 5} therefore give 15 elements.
    zb::math::ushape_t dims{1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (!desc.dim_sizes.empty() && desc.dim_sizes.size() <= dims.size()) {
        for (std::size_t k = 0; k < desc.dim_sizes.size(); ++k) dims[k] = static_cast<unsigned>(desc.dim_sizes[k]);
    }
    auto values = std::make_shared<zb::math::mdn_array_t<signed char>>(dims);
    // Set before the loop, so that gaps in the index range stay distinguishable from false.
    values->set_all(-1);

    std::uint64_t found = 0;
    for (int number : desc.var_numbers) {
        const auto it = index_node_map.find(number);
        if (it == index_node_map.end()) continue;
        ++found;
        const index_node& node = it->second;
        // Tables never hold such tuples; a tuple that cannot be placed is
        // left out rather than written to another element.
        if (node.indexes.size() > dims.size()) continue;
        // Indexes the node lacks stay 0, so a shorter tuple lands at the start of the remaining
        // dimensions.
        zb::math::ushape_t tuple{0, 0, 0, 0, 0, 0, 0, 0, 0};
        bool placeable = true;
        for (std::size_t k = 0; k < node.indexes.size(); ++k) {
            if (node.indexes[k] < 0) placeable = false;
            tuple[k] = static_cast<unsigned>(node.indexes[k]);
        }
        if (placeable) values->set(node.value, tuple);
    }
    // Gaps are reported but do not fail the call: with only x[0] and x[2] the array has 3
    // elements, 2 are found, and element 1 stays -1.
    if (found != values->get_item_count()) {
        ZB_LOG_CORE(warning, "Not all elements of mdn_array_t for variable <%s> were filled (%llu of %llu).",
                    base_name, static_cast<unsigned long long>(found),
                    static_cast<unsigned long long>(values->get_item_count()));
    }
    return values;
}

}  // namespace zb::wit
