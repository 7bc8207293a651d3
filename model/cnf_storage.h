#pragma once
// zb::sat::cnf_storage: the in-memory form of a CNF model between whoever
// produces it (the DIMACS reader, the formula encoder, Python code) and the
// SAT solver components that copy its clauses into their solvers.
//
// Hard clauses live in one flat list of DIMACS literals, each clause closed
// by 0; literals enter only through add_int, which keeps the received
// counters. The declared header counts are set separately and never derived
// from the clauses. The storage also carries preset (warm-start) literals, a
// model name and the linear constraints for the pseudo-Boolean propagator.
//
// Storages are held by std::shared_ptr and shared, not copied, once handed
// over. Nothing here takes a lock: fill a storage from one thread, then only
// read it. Nothing throws for bad input; rejections show in results.
//
// The DIMACS text a storage writes (save_to_file and its helpers) is
// implemented in cnf_storage_writer.cpp.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "core/services/i_file_system.h"
#include "model/linear_expression.h"

namespace zb {

class var_mapping;

// Orders literals by the magnitude of their variable, so a set keyed with it
// holds at most one literal per variable (3 and -3 are the same key).
template <typename T>
struct abs_less {
    bool operator()(const T& a, const T& b) const { return magnitude(a) < magnitude(b); }
    static unsigned long long magnitude(const T& v) {
        return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    }
};

}  // namespace zb

namespace zb::sat {

// Kind of a storage and of a file to write.
enum class input_sat_format : std::uint8_t { cnf = 0, wcnf = 1 };

// Linear constraints that travel with a CNF for a pseudo-Boolean propagator,
// kept in insertion order.
class propagator_data {
public:
    // Appends a copy; refused (warning, false) for an expression without a
    // name. One without terms is taken: its bound decides it.
    bool add_linear_expression(const zb::lp::linear_expression& expression);
    const zb::zb_vector<zb::lp::linear_expression>& get_linear_expressions() const { return linear_expressions; }
    u64 get_linear_expression_count() const { return linear_expressions.size(); }
    void clear_linear_expressions() { linear_expressions.clear(); }

private:
    zb::zb_vector<zb::lp::linear_expression> linear_expressions;
};

class cnf_storage {
public:
    // Counters 0, name "cnf", no literals; flags from core parameters 25 and 26.
    cnf_storage();
    // Copies counters, format, name, literals and preset literals; the flags
    // are read again from the parameters and the copy gets its own empty
    // propagator data.
    cnf_storage(const cnf_storage& other);
    cnf_storage& operator=(const cnf_storage&) = delete;
    virtual ~cnf_storage() = default;

    // Reads the two flags from the core parameters (their defaults when no
    // parameter manager exists) and attaches a new empty propagator data.
    void init();

    u64 get_variable_count() const { return variable_count; }
    void set_variable_count(u64 count) { variable_count = count; }
    u64 get_clause_count() const { return clause_count; }
    void set_clause_count(u64 count) { clause_count = count; }
    u64 get_received_variable_max_value() const { return received_variable_max_value; }

    // The one way hard literals enter: 0 closes (and counts) a clause.
    void add_int(int lit);
    // add_int for each literal, then 0; nothing for an empty list.
    void add_clause(const zb::zb_vector<int>& lits);
    // Room for four literals per declared clause (bounded, as the declared
    // count may come from an untrusted header).
    void reserve_clauses_memory();

    const zb::zb_vector<int>& get_input_lits() const { return input_lits; }
    u64 get_input_lit_count() const { return input_lits.size(); }
    // The literal at i, 0 past the end.
    int get_input_lit(u64 i) const { return i < input_lits.size() ? input_lits[i] : 0; }

    // Appends every hard literal of `other` through add_int; false for none.
    bool merge_ptr(const std::shared_ptr<cnf_storage>& other);

    // False (nothing changes) when a literal of the same variable is present.
    bool insert_prefatory_value(int lit);
    // Offers every literal in order; true only when each was inserted;
    // false for an empty list.
    bool add_prefatory_values(const zb::zb_vector<int>& lits);
    u64 get_prefatory_size() const { return prefatory_set.size(); }
    zb::zb_vector<int> get_prefatory_values() const;
    const std::set<int, zb::abs_less<int>>& get_prefatory_set() const { return prefatory_set; }
    void clear_prefatory_values() { prefatory_set.clear(); }

    std::shared_ptr<propagator_data> get_propagator_data() const { return m_propagator_data; }
    void set_propagator_data(const std::shared_ptr<propagator_data>& data) { m_propagator_data = data; }

    bool is_cleaning_clauses() const { return cleaning_clauses; }
    void set_cleaning_clauses(bool flag) { cleaning_clauses = flag; }
    // Drops the clause lists when the cleaning flag is set (after a solver
    // has copied them).
    void check_cleaning_clauses();
    bool is_show_var_mapping() const { return show_var_mapping; }

    input_sat_format get_format() const { return format; }
    const std::string& get_model_name() const { return model_name; }
    void set_model_name(const std::string& name) { model_name = name; }

    // Declared counts against what was received: the variable count against
    // the largest literal magnitude, then the clause count against
    // get_received_clause_count(). (true, "") when both agree, otherwise
    // false and a text naming the first mismatch. Nothing is logged.
    std::pair<bool, std::string> check_counters() const;

    virtual u64 get_received_clause_count() const { return received_clause_count; }
    // Counters to 0, clauses and preset literals removed; format, flags,
    // name and propagator data stay.
    virtual void reset_data();
    // Empties the literal list and releases its memory; counters stay.
    virtual void clear_clauses();
    // True when a declared count, the largest magnitude or the received
    // clause count is 0, or no literal is stored.
    virtual bool is_empty() const;
    // One-line summary in the zb::ssb ring.
    virtual const char* to_string() const;
    virtual void set_weight_scale_level(int level) {}
    virtual bool check_weights_scale() { return true; }
    // Weighted lines of a WCNF file; a plain storage writes none.
    virtual u64 save_soft_clauses(std::shared_ptr<zb::fs::i_file> file) const { return 0; }

    // Writes `file_name` + ".cnf" or ".wcnf" in DIMACS form, with variable
    // names from `mapping` behind the hard clauses when the show-mapping flag
    // is set. True when as many clause lines were written as declared.
    bool save_to_file(const std::string& file_name, input_sat_format format,
                      std::shared_ptr<zb::var_mapping> mapping) const;
    // The "c pf" line; true when written whole or when there is none.
    bool save_prefatory_values(std::shared_ptr<zb::fs::i_file> file) const;
    // The hard clause lines; their number, 0 after a failed write.
    u64 save_hard_clauses(std::shared_ptr<zb::fs::i_file> file, bool weighted,
                          std::shared_ptr<zb::var_mapping> mapping) const;

protected:
    // Raises the largest received magnitude to |lit|.
    void note_literal(int lit) {
        const u64 m = zb::abs_less<int>::magnitude(lit);
        if (m > received_variable_max_value) received_variable_max_value = m;
    }

    u64 variable_count = 0;
    u64 clause_count = 0;
    u64 received_variable_max_value = 0;
    u64 received_clause_count = 0;
    input_sat_format format = input_sat_format::cnf;
    bool cleaning_clauses = true;
    bool show_var_mapping = false;
    std::string model_name = "cnf";
    zb::zb_vector<int> input_lits;
    std::set<int, zb::abs_less<int>> prefatory_set;
    std::shared_ptr<propagator_data> m_propagator_data;
};

}  // namespace zb::sat
