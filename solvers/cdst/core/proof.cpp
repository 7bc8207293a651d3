// Proof event dispatch: external literals, chains and observer order.
#include "solvers/cdst/core/proof.h"

#include <cstdlib>

#include "core/services/log.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/lrat_builder.h"
#include "solvers/cdst/core/lrat_checker.h"
#include "solvers/cdst/core/tracer.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

Proof::Proof(InternalState& state)
    : internal(state),
      lrat_use(cdst_param::get_bool(param_id::lrat_use)),
      lrat_external_use(cdst_param::get_bool(param_id::lrat_external_use)) {}

Proof::~Proof() {
    observers.clear();
    lrat_checker.reset();
    lrat_builder.reset();
    tracer.reset();
    checker.reset();
}

// Each observer is held twice: the typed pointer serves the derived dispatch, the map serves the
// broadcasts, so a connect method must set both. The pointer must not be null, since broadcasts
// call through map entries unchecked. Connecting again replaces the earlier observer of that kind.
void Proof::connect_checker(const std::shared_ptr<Checker>& c) {
    checker = c;
    observers[observer_kind::checker] = c;
}

void Proof::connect_tracer(const std::shared_ptr<Tracer>& t) {
    tracer = t;
    observers[observer_kind::tracer] = t;
}

void Proof::connect_lrat_builder(const std::shared_ptr<LratBuilder>& b) {
    lrat_builder = b;
    observers[observer_kind::lrat_builder] = b;
}

void Proof::connect_lrat_checker(const std::shared_ptr<LratChecker>& c) {
    lrat_checker = c;
    observers[observer_kind::lrat_checker] = c;
}

// The table is indexed by variable and the sign is put back afterwards: if entry 3 holds 7,
// literal -3 becomes -7.
int Proof::externalize(int lit) const {
    const int e = internal.internal_to_external[static_cast<std::size_t>(std::abs(lit))];
    return lit < 0 ? -e : e;
}

void Proof::clear_buffer() {
    clause_buffer.literals.clear();
    clause_buffer.id = 0;
}

// Appends without clearing first, so the clause buffer must be empty when an event starts; each
// dispatch leaves it that way.
void Proof::add_literals(const raw_clause& c) {
    for (int lit : c.literals) clause_buffer.literals.push_back(externalize(lit));
    clause_buffer.id = c.id;
}

void Proof::add_literals(const Clause& c) {
    for (int lit : c) clause_buffer.literals.push_back(externalize(lit));
    clause_buffer.id = c.id;
}

void Proof::add_literal_to_clause(int lit, unsigned id) {
    clause_buffer.literals.push_back(externalize(lit));
    clause_buffer.id = id;
}

// Observers run in enum order: checker, tracer, builder, LRAT checker. The chain buffer is neither
// sent nor cleared here.
void Proof::broadcast_original() {
    for (auto& entry : observers) entry.second->add_original_clause(clause_buffer);
    clear_buffer();
}

void Proof::broadcast_delete() {
    for (auto& entry : observers) entry.second->delete_clause(clause_buffer);
    clear_buffer();
}

void Proof::broadcast_finalize() {
    for (auto& entry : observers) entry.second->finalize_clause(clause_buffer);
    clear_buffer();
}

void Proof::add_original_clause(const raw_clause& c) {
    add_literals(c);
    broadcast_original();
}

void Proof::add_original_clause() { broadcast_original(); }

void Proof::note_input_clause(unsigned id) {
    if (tracer) tracer->add_input_place(id);
}

// These literals are already external, so they skip externalize, which would map them a second
// time. Using assign also replaces whatever literals the buffer held.
void Proof::add_external_original_clause(const raw_clause& c) {
    clause_buffer.literals.assign(c.literals.begin(), c.literals.end());
    clause_buffer.id = c.id;
    broadcast_original();
}

void Proof::delete_external_original_clause(const raw_clause& c) {
    clause_buffer.literals.assign(c.literals.begin(), c.literals.end());
    clause_buffer.id = c.id;
    broadcast_delete();
}

// The builder comes first: it writes the chain the later observers use.
void Proof::add_derived_clause() {
    // The map would run the builder after the tracer, hence the explicit sequence here. The
    // builder is handed chain_buffer when both flags are set; with lrat_use alone, the caller's
    // chain goes on to the LRAT checker and the tracer.
    if (lrat_builder) {
        if (lrat_use && lrat_external_use)
            lrat_builder->add_clause_get_proof(clause_buffer, chain_buffer);
        else
            lrat_builder->add_derived_clause(clause_buffer);
    }
    if (lrat_checker) {
        if (lrat_use)
            lrat_checker->add_derived_clause(clause_buffer, chain_buffer);
        else
            lrat_checker->add_derived_clause(clause_buffer);
    }
    if (checker) checker->add_derived_clause(clause_buffer);
    if (tracer) {
        if (lrat_use)
            tracer->add_derived_clause(clause_buffer, chain_buffer);
        else
            tracer->add_derived_clause(clause_buffer);
    }
    // Cleared even when no observer took the chain, or its ids would end up in the next derived
    // clause.
    chain_buffer.clear();
    clear_buffer();
}

// Adds no literals but sends those already buffered, so the buffer must hold none.
void Proof::add_derived_empty_clause(unsigned id) {
    clause_buffer.id = id;
    add_derived_clause();
}

// The chain has to be in place before the inner call, which dispatches it and then clears it. The
// other overloads with a chain follow the same order.
void Proof::add_derived_empty_clause(unsigned id, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    add_derived_empty_clause(id);
}

void Proof::add_derived_unit_clause(unsigned id, int lit) {
    add_literal_to_clause(lit, id);
    add_derived_clause();
}

void Proof::add_derived_unit_clause(unsigned id, int lit, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    add_derived_unit_clause(id, lit);
}

void Proof::add_derived_clause(const Clause& c) {
    add_literals(c);
    add_derived_clause();
}

void Proof::add_derived_clause(const Clause& c, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    add_derived_clause(c);
}

void Proof::add_derived_clause(const raw_clause& c) {
    add_literals(c);
    add_derived_clause();
}

void Proof::add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    add_derived_clause(c);
}

void Proof::delete_clause() { broadcast_delete(); }

void Proof::delete_clause(const Clause& c) {
    add_literals(c);
    broadcast_delete();
}

void Proof::delete_clause(const raw_clause& c) {
    add_literals(c);
    broadcast_delete();
}

void Proof::delete_unit_clause(unsigned id, int lit) {
    add_literal_to_clause(lit, id);
    broadcast_delete();
}

void Proof::finalize_unit(unsigned id, int lit) {
    add_literal_to_clause(lit, id);
    broadcast_finalize();
}

void Proof::finalize_external_unit(unsigned id, int lit) {
    clause_buffer.literals.push_back(lit);
    clause_buffer.id = id;
    broadcast_finalize();
}

void Proof::finalize_clause() { broadcast_finalize(); }

void Proof::finalize_clause(const Clause& c) {
    add_literals(c);
    broadcast_finalize();
}

void Proof::finalize_clause(const raw_clause& c) {
    add_literals(c);
    broadcast_finalize();
}

// Derives c without its literals that are false at level 0, under a new id, then deletes the old
// version. Take c = (1 -2 3) with id 5, 2 true at level 0 through unit id 9, and clause_id 20: the
// chain is 9, 5, the derived clause has the external forms of 1 and 3 with id 21, and the deletion
// names the three literals with id 5. Here c changes in its id alone; its literals stay.
void Proof::flush_clause(Clause& c) {
    ZB_LOG_AS(cdst, info, "flush_clause", "PROOF flushing falsified literals in clause: %s", c.to_string(false));
    for (int lit : c) {
        const int v = std::abs(lit);
        int value = 0;
        if (v <= internal.max_var && internal.var(lit).level == 0) value = internal.val(lit);
        // A false literal means its negation is a level 0 unit, whose id justifies the removal.
        if (value < 0)
            chain_buffer.push_back(internal.unit_ids[InternalState::vlit(-lit)]);
        else
            clause_buffer.literals.push_back(externalize(lit));
    }
    chain_buffer.push_back(c.id);
    const unsigned id = ++internal.clause_id;
    clause_buffer.id = id;
    add_derived_clause();
    // Deletion follows derivation so that observers still hold the old clause while the new one is
    // checked. It needs the old c.id, so the new id is stored last.
    add_literals(c);
    broadcast_delete();
    c.id = id;
}

// c must still contain lit, because the deletion reports c's literals as the old clause.
void Proof::strengthen_clause(Clause& c, int lit) {
    for (int other : c)
        if (other != lit) clause_buffer.literals.push_back(externalize(other));
    const unsigned id = ++internal.clause_id;
    clause_buffer.id = id;
    add_derived_clause();
    add_literals(c);
    broadcast_delete();
    c.id = id;
}

void Proof::strengthen_clause(Clause& c, int lit, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    strengthen_clause(c, lit);
}

// Expects c already shortened but still carrying its old id. The deletion takes its literals from
// old and its id from c; old.id is not read.
void Proof::otfs_strengthen_clause(Clause& c, const raw_clause& old) {
    for (int lit : c) clause_buffer.literals.push_back(externalize(lit));
    const unsigned id = ++internal.clause_id;
    clause_buffer.id = id;
    add_derived_clause();
    for (int lit : old.literals) clause_buffer.literals.push_back(externalize(lit));
    clause_buffer.id = c.id;
    broadcast_delete();
    c.id = id;
}

void Proof::otfs_strengthen_clause(Clause& c, const raw_clause& old, const zb::zb_vector<unsigned>& chain) {
    chain_buffer.assign(chain.begin(), chain.end());
    otfs_strengthen_clause(c, old);
}

void Proof::finalize_proof(unsigned id) {
    if (lrat_checker) lrat_checker->finalize_check();
    if (tracer) tracer->veripb_finalize_proof(id);
}

void Proof::set_first_id(unsigned n) {
    if (tracer) tracer->set_first_id(n);
}

}  // namespace cdst
