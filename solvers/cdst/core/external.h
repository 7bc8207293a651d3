#pragma once
// cdst::External: the layer between the caller's literals and the core's.
// It maps external variables onto internal ones (creating them on demand),
// keeps the assumptions, the constraint clause, freeze counts, observed
// variables of an external propagator, the reconstructed model and the
// extension stack, and runs the result checks the "cdst.check_" options ask
// for. Every facade operation that takes or returns literals passes here.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/internal.h"

namespace cdst {

// Receives learned clauses in external literals; 0 ends a clause.
class Learner {
public:
    virtual ~Learner() = default;
    virtual bool want_clause(int size) = 0;
    virtual void add_literal(int literal) = 0;
};

// An object that follows the search on its observed variables and takes part
// in it. A lazy one is only asked to approve complete models.
class ExternalPropagator {
public:
    virtual ~ExternalPropagator() = default;
    virtual void notify_assignment(int lit, bool is_fixed) = 0;
    virtual void notify_new_decision_level() = 0;
    virtual void notify_backtrack(int new_level) = 0;
    virtual bool cb_check_found_model(const zb::zb_vector<int>& model) = 0;
    virtual int cb_decide() { return 0; }
    virtual int cb_propagate() { return 0; }
    virtual int cb_add_reason_clause_lit(int) { return 0; }
    virtual bool cb_has_external_clause() { return false; }
    virtual int cb_add_external_clause_lit() { return 0; }

    bool lazy = false;
};

// Visitors of the clause and witness traversals.
class ClauseIterator {
public:
    virtual ~ClauseIterator() = default;
    virtual bool clause(const raw_clause& clause) = 0;
};

class WitnessIterator {
public:
    virtual ~WitnessIterator() = default;
    virtual bool witness(const raw_clause& clause, const raw_clause& witness) = 0;
};

class External {
public:
    explicit External(std::shared_ptr<InternalState> internal);
    ~External();
    External(const External&) = delete;
    External& operator=(const External&) = delete;

    void init(int new_max_var);
    int internalize(int elit);
    bool add(int elit);
    void assume(int elit);
    void constrain(int elit);
    bool failed(int elit);
    bool failed_constraint() const { return internal->failed_constraint(); }
    void reset_assumptions();
    void reset_constraint();
    void freeze(int elit);
    void melt(int elit);
    bool frozen(int elit) const;
    int fixed(int elit) const;
    bool is_witness(int elit) const;
    bool is_decision(int elit) const;
    bool flip(int elit);
    bool flippable(int elit);
    // Hands this core's candidate marks of the inprocessing techniques to
    // another solver's core, for the variables both use.
    void copy_flags(External& other) const;
    void do_phase(int elit);
    void do_unphase(int elit);
    status solve(bool preprocess_only);
    void reset_extended() { extended = false; }
    void extend();
    // The model value of an external literal: |lit| when true, -|lit| else.
    int model_value(int elit) const;

    // Observed variables of a connected propagator.
    void add_observed_var(int elit);
    void remove_observed_var(int elit);
    void reset_observed_vars();
    bool observed(int elit) const;

    // Traversals in external literals.
    bool traverse_all_frozen_units_as_clauses(ClauseIterator& it);
    bool traverse_all_non_frozen_units_as_witnesses(WitnessIterator& it);
    bool traverse_witnesses_backward(WitnessIterator& it);
    bool traverse_witnesses_forward(WitnessIterator& it);
    void push_external_clause_and_witness_on_extension_stack(const raw_clause& c, const raw_clause& w);
    // Records of removed clauses, pushed with internal literals.
    void push_zero_on_extension_stack() { extension_stack.push_back(0); }
    void push_clause_literal_on_extension_stack(int ilit) { extension_stack.push_back(external_of(ilit)); }
    void push_witness_literal_on_extension_stack(int ilit);
    void push_clause_on_extension_stack(const Clause* c);
    void push_clause_on_extension_stack(const Clause* c, int witness);
    void push_binary_clause_on_extension_stack(int a, int b);

    // Learned-clause export while a learner is connected.
    void export_learned_empty_clause();
    void export_learned_unit_clause(int ilit);
    void export_learned_large_clause(const zb::zb_vector<int>& clause);

    // Reference solution and checks.
    bool has_solution() const { return !solution.empty(); }
    void create_solution_vector(std::size_t n) { solution.assign(n, 0); }
    signed char get_solution_value(std::size_t i) const { return i < solution.size() ? solution[i] : 0; }
    bool set_solution_value(std::size_t i, signed char v);
    void check_solution_on_learned_clause();
    void check_solution_on_shrunken_clause(const Clause* c);
    void check_no_solution_after_learning_empty_clause();
    void check_solution_on_learned_unit_clause(int ilit);
    bool check_satisfiable();
    bool check_assignment(const std::function<int(int)>& value, std::uint64_t& count);
    bool check_assumptions_satisfied();
    bool check_constraint_satisfied();
    bool check_failing();

    // Propagator side of the search.
    void notify_assignments();
    void notify_decision();
    void notify_backtrack(int level);
    int ask_decision();
    bool propagate_externally();
    bool check_solution_externally();
    Clause* learn_external_reason_clause(int ilit, int elit);
    void explain_external_propagations();
    void explain_reason(int lit, const Clause* reason, int& open);

    // Clause restoration: removed clauses come back when their witness is
    // used again (or always, by option).
    bool has_tainted() const { return !tainted_marks.empty(); }
    void do_restore_clauses();
    void restore_clause(const int* begin, const int* end);
    int lookahead();
    int generate_cubes(CubesWithStatus& cubes, int depth, int min_depth);

    std::shared_ptr<InternalState> internal;
    int max_external_var = 0;
    std::vector<bool> model;
    zb::zb_vector<int> external_to_internal;
    zb::zb_vector<int> assumptions;
    zb::zb_vector<int> constraint;
    zb::zb_vector<int> external_unit_ids;
    std::vector<bool> unit_id_marks;
    raw_clause proof_clause;
    bool extended = false;
    zb::zb_vector<int> extension_stack;
    std::vector<bool> witness_marks;
    std::vector<bool> tainted_marks;
    std::vector<bool> molten_marks;
    std::vector<bool> observed_marks;
    zb::zb_vector<unsigned> external_freeze_counts;
    zb::zb_vector<int> saved_formula;
    zb::zb_vector<signed char> solution;
    Learner* learner = nullptr;
    std::shared_ptr<ExternalPropagator> propagator;
    bool check_internal = false;
    bool check_witness = false;
    bool check_failed = false;
    bool check_assumptions = false;
    bool check_constraint = false;
    bool check_frozen = false;

private:
    void mark_witness(int elit);
    void mark_molten();
    static std::size_t mark_index(int elit) {
        return 2u * static_cast<std::size_t>(std::abs(elit) - 1) + (elit < 0 ? 1u : 0u);
    }
    int external_of(int ilit) const {
        const int e = internal->internal_to_external[static_cast<std::size_t>(std::abs(ilit))];
        return ilit < 0 ? -e : e;
    }
    bool solution_satisfies(int ilit) const;
    // Under LRAT, the unit clause that falsifies `elit` joins the chain of
    // the clause being added, once per variable.
    void chain_external_unit(int elit);
    void clear_unit_id_marks(const zb::zb_vector<int>& elits);
    void read_check_options();
    Clause* add_external_clause(int propagated_elit);
    bool handle_external_clause(Clause* c);
    zb::zb_vector<int> m_model_buffer;
    zb::zb_vector<int> m_explained;  // scratch of the reason explanation
    bool m_timer_fetched = false;
    bool m_clause_refused = false;

public:
    // Set when the propagator refused the last complete model without a clause.
    bool model_rejected = false;
};

}  // namespace cdst
