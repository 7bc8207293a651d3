/*
 * Fills, merges, checks and empties a CNF held in memory. Clauses from add_clause and merge_ptr
 * both pass through add_int, so the received counters follow the list as it grows, while the
 * declared counts change only through their setters and reset_data. check_counters compares the
 * two sides and is_empty needs both, so a producer sets the declared counts as well as adding
 * literals. Both constructors end in init, which takes the flags from the core parameters.
 */
#include "model/cnf_storage.h"

#include <new>

#include "core/base/ssb.h"
#include "core/services/log.h"
#include "core/store/core_params.h"

namespace zb::sat {

namespace {

// Reservations are hints; a declared clause count from a file header is not
// trusted with more than this many literals up front.
constexpr u64 c_max_reserved_literals = u64{1} << 25;

// A core flag, or its default while no parameter manager (or no core table)
// is there to ask.
bool core_flag(zb::store::param id, bool default_value) {
    zb::global_root* root = zb::current_root();
    if (root == nullptr) return default_value;
    zb::store::i_param_manager* params = root->param_manager();
    // The entry must exist as a bool before get_bool is asked; otherwise the caller's default
    // stands.
    if (params == nullptr || !params->is_value_exist(id, zb::store::value_type::bool_type)) return default_value;
    return params->get_bool(id);
}

}  // namespace

bool propagator_data::add_linear_expression(const zb::lp::linear_expression& expression) {
    // A row without terms is kept: its bound alone makes it true or false,
    // and a false one leaves the formula without a model.
    if (expression.get_name().size() == 0) {
        ZB_LOG_CORE(warning, "Unable to add linear expression to propagator data: linear expression name is empty.");
        return false;
    }
    linear_expressions.push_back(expression);
    return true;
}

cnf_storage::cnf_storage() { init(); }

cnf_storage::cnf_storage(const cnf_storage& other)
    : variable_count(other.variable_count),
      clause_count(other.clause_count),
      received_variable_max_value(other.received_variable_max_value),
      received_clause_count(other.received_clause_count),
      format(other.format),
      cleaning_clauses(other.cleaning_clauses),
      show_var_mapping(other.show_var_mapping),
      model_name(other.model_name),
      input_lits(other.input_lits),
      prefatory_set(other.prefatory_set) {
    // Runs after the member list, so the two flags just copied from `other` are replaced by the
    // parameter values.
    init();
}

void cnf_storage::init() {
    cleaning_clauses = core_flag(zb::core_param::cnf_storage_clean_clauses, false);
    show_var_mapping = core_flag(zb::core_param::show_var_mapping, false);
    // Dropped before the allocation, so a failed one leaves a null pointer and not the old
    // constraints; users of get_propagator_data must allow for null.
    m_propagator_data.reset();
    try {
        m_propagator_data = std::make_shared<propagator_data>();
    } catch (const std::bad_alloc&) {
        ZB_LOG_CORE(error, "Memory allocation error for propagator_data in CNF storage.");
    }
}

void cnf_storage::add_int(int lit) {
    // The closing 0 is stored too: 3, -7, 0 adds three entries, one clause and a largest magnitude
    // of 7.
    input_lits.push_back(lit);
    if (lit == 0) {
        ++received_clause_count;
    } else {
        note_literal(lit);
    }
}

void cnf_storage::add_clause(const zb::zb_vector<int>& lits) {
    if (lits.empty()) return;
    // A 0 inside `lits` would close the clause early and count one more.
    for (int lit : lits) add_int(lit);
    add_int(0);
}

void cnf_storage::reserve_clauses_memory() {
    // Comparing with the limit divided by 4 keeps the product from overflowing: 1000 clauses ask
    // for 4000 literals, 10000000 get the cap of 33554432.
    const u64 wanted = clause_count > c_max_reserved_literals / 4 ? c_max_reserved_literals : 4 * clause_count;
    if (input_lits.capacity() < wanted) input_lits.reserve(wanted);
}

bool cnf_storage::merge_ptr(const std::shared_ptr<cnf_storage>& other) {
    if (!other) return false;
    // By position over a fixed count: merging a storage into itself grows
    // the very list being read.
    const u64 n = other->input_lits.size();
    // Only literals and received counters grow; the declared counts and preset literals of `other`
    // are not taken over.
    for (u64 i = 0; i < n; ++i) add_int(other->input_lits[i]);
    return true;
}

bool cnf_storage::insert_prefatory_value(int lit) { return prefatory_set.insert(lit).second; }

bool cnf_storage::add_prefatory_values(const zb::zb_vector<int>& lits) {
    if (lits.empty()) return false;
    bool all = true;
    for (int lit : lits) {
        // A refusal does not stop the loop or undo earlier inserts: 1, -1, 2 into an empty set
        // keeps 1 and 2 and returns false.
        if (!insert_prefatory_value(lit)) all = false;
    }
    return all;
}

zb::zb_vector<int> cnf_storage::get_prefatory_values() const {
    zb::zb_vector<int> values;
    values.reserve(prefatory_set.size());
    // Values come out by variable magnitude, not insertion order: -5, 2 is returned as 2, -5.
    for (int lit : prefatory_set) values.push_back(lit);
    return values;
}

void cnf_storage::check_cleaning_clauses() {
    if (cleaning_clauses) clear_clauses();
}

std::pair<bool, std::string> cnf_storage::check_counters() const {
    // The largest magnitude must equal the header count: 10 declared variables with 9 as the
    // highest one used is a mismatch.
    if (variable_count != received_variable_max_value) {
        return {false, zb::ssb("wrong number of variables: vars from header(%llu) != received variable count(%llu).",
                               static_cast<unsigned long long>(variable_count),
                               static_cast<unsigned long long>(received_variable_max_value))
                           .c_str()};
    }
    // Taken through the virtual getter, so a derived storage can supply its own count.
    const u64 received = get_received_clause_count();
    if (clause_count != received) {
        return {false, zb::ssb("wrong number of clauses: clauses from header(%llu) != received clause count(%llu).",
                               static_cast<unsigned long long>(clause_count),
                               static_cast<unsigned long long>(received))
                           .c_str()};
    }
    return {true, std::string()};
}

void cnf_storage::reset_data() {
    variable_count = 0;
    clause_count = 0;
    received_variable_max_value = 0;
    received_clause_count = 0;
    clear_clauses();
    prefatory_set.clear();
}

void cnf_storage::clear_clauses() { input_lits.release(); }

bool cnf_storage::is_empty() const {
    // Literals alone are not enough: with a declared count still 0, a filled storage reports
    // empty.
    return variable_count == 0 || clause_count == 0 || received_variable_max_value == 0 ||
           get_received_clause_count() == 0 || input_lits.empty();
}

const char* cnf_storage::to_string() const {
    return zb::ssb("<%s>{vars=%llu; cls=%llu; max_var=%llu; receiv_cls=%llu; input_lits=%zu; prefatory=%zu}",
                   model_name, static_cast<unsigned long long>(variable_count),
                   static_cast<unsigned long long>(clause_count),
                   static_cast<unsigned long long>(received_variable_max_value),
                   static_cast<unsigned long long>(get_received_clause_count()), input_lits.size(),
                   prefatory_set.size())
        .c_str();
}

}  // namespace zb::sat
