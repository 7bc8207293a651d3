// The solver's side of the proof: creating the proof and its trace writer,
// and the clause events of the search.
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/core/checker.h"
#include "solvers/cdst/core/lrat_builder.h"
#include "solvers/cdst/core/lrat_checker.h"
#include "solvers/cdst/core/tracer.h"

namespace cdst {

// Creates the proof object when it is first needed, attaches checkers, a trace writer and an
// optional LRAT chain builder to it, and forwards clause events from the search. Both check() and
// trace() go through new_proof_on_demand(), so they share one proof. The event methods do nothing
// while no proof exists, so callers need no test of their own. At the end, finalize() reports the
// units and clauses still held, and closes with the id of the empty clause or 0.
void InternalState::new_proof_on_demand() {
    if (proof) return;
    proof = std::make_shared<Proof>(*this);
    build_full_lrat();
}

void InternalState::build_full_lrat() {
    if (!opts.lrat_external_use) return;
    lrat_builder = std::make_shared<LratBuilder>(*this);
    proof->connect_lrat_builder(lrat_builder);
}

void InternalState::check() {
    new_proof_on_demand();
    if (!proof) return;
    if (opts.check_proof_lrat) {
        lrat_checker = std::make_shared<LratChecker>(*this);
        proof->connect_lrat_checker(lrat_checker);
    }
    checker = std::make_shared<Checker>(*this);
    proof->connect_checker(checker);
}

bool InternalState::trace(const std::string& path) {
    new_proof_on_demand();
    if (!proof) return false;
    tracer = std::make_shared<Tracer>();
    const bool opened = tracer->init(path);
    proof->connect_tracer(tracer);
    return opened;
}

bool InternalState::close_trace() { return tracer && tracer->close(); }

bool InternalState::flush_trace() { return tracer && tracer->flush(); }

void InternalState::proof_derived(const Clause* c) {
    if (!proof) return;
    proof->add_derived_clause(*c, lrat_chain);
}

void InternalState::proof_deleted(const Clause* c) {
    if (proof) proof->delete_clause(*c);
}

// Has to run before the clause is changed: proof_strengthened() passes this copy as the old
// version and then empties it. There is one buffer, so a second save before that call would
// overwrite the first.
void InternalState::proof_save_old(const Clause* c) {
    if (!proof) return;
    proof_old_clause.literals.assign(c->begin(), c->end());
    proof_old_clause.id = c->id;
}

void InternalState::proof_strengthened(Clause* c) {
    if (!proof) return;
    proof->otfs_strengthen_clause(*c, proof_old_clause, lrat() ? scratch_chain : lrat_chain);
    proof_old_clause.literals.clear();
    proof_old_clause.id = 0;
}

void InternalState::proof_flush(Clause* c) {
    if (proof) proof->flush_clause(*c);
}

void InternalState::finalize() {
    if (!proof) return;
    const int external_vars = external != nullptr ? external->max_external_var : 0;
    ZB_LOG_AS(cdst, info, "finalize", "finalizing (vars = %d)", external_vars);
    // Units whose variables compaction took out of the core live on as
    // external unit ids only; they are finalized from there.
    auto external_unit = [this](int elit) -> unsigned {
        if (elit == 0) return 0;
        // Two slots per variable, positive literal first: 3 maps to slot 6 and -3 to slot 7. A
        // slot past the end of the vector reads as 0, meaning no id.
        const std::size_t at = 2 * static_cast<std::size_t>(std::abs(elit)) + (elit < 0 ? 1u : 0u);
        const zb::zb_vector<int>& ids = external->external_unit_ids;
        return at < ids.size() ? static_cast<unsigned>(ids[at]) : 0u;
    };
    for (int e = 1; e <= external_vars; ++e) {
        if (const unsigned id = external_unit(e); id != 0) {
            proof->finalize_external_unit(id, e);
        } else if (const unsigned neg = external_unit(-e); neg != 0) {
            proof->finalize_external_unit(neg, -e);
        }
    }
    for (int v = 1; v <= max_var; ++v) {
        for (int lit : {-v, v}) {
            // Of the two signs, only the literal that is true at the root passes.
            if (fixed(lit) <= 0) continue;
            const int e = internal_to_external[static_cast<std::size_t>(v)];
            // A unit with an external id was already reported by the loop above and must not be
            // finalized twice.
            if (external != nullptr && external_unit(lit < 0 ? -e : e) != 0) continue;
            const unsigned id = unit_ids[vlit(lit)];
            if (id != 0) proof->finalize_unit(id, lit);
        }
    }
    // Deletions reach the proof when garbage is collected, so every clause
    // still held, garbage or not, is still part of the proof.
    for (const Clause* c : clauses) proof->finalize_clause(*c);
    // Unless the formula is inconsistent, no empty clause is finalized and finalize_proof()
    // receives 0.
    const unsigned empty_id = inconsistent ? conflict_id : 0;
    if (empty_id != 0) {
        raw_clause empty;
        empty.id = empty_id;
        proof->finalize_clause(empty);
    }
    proof->finalize_proof(empty_id);
}

}  // namespace cdst
