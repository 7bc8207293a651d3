// The solver's side of the proof: creating the proof and its trace writer,
// and the clause events of the search.
#include "core/services/log.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/core/proof.h"
#include "solvers/cdst/core/tracer.h"

namespace cdst {

void InternalState::new_proof_on_demand() {
    if (proof) return;
    proof = std::make_shared<Proof>(*this);
    build_full_lrat();
}

bool InternalState::trace(const std::string& path) {
    new_proof_on_demand();
    if (!proof) return false;
    tracer = std::make_shared<Tracer>();
    const bool opened = tracer->init(path);
    proof->connect_tracer(tracer);
    return opened;
}

void InternalState::close_trace() {
    if (tracer) tracer->close();
}

void InternalState::flush_trace() {
    if (tracer) tracer->flush();
}

void InternalState::proof_derived(const Clause* c) {
    if (!proof) return;
    proof->add_derived_clause(*c, lrat_chain);
}

void InternalState::proof_deleted(const Clause* c) {
    if (proof) proof->delete_clause(*c);
}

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
    for (int v = 1; v <= max_var; ++v) {
        for (int lit : {v, -v}) {
            if (fixed(lit) <= 0) continue;
            const unsigned id = unit_ids[vlit(lit)];
            if (id != 0) proof->finalize_unit(id, lit);
        }
    }
    for (const Clause* c : clauses)
        if (!c->garbage() || c->size == 2) proof->finalize_clause(*c);
    const unsigned empty_id = inconsistent ? conflict_id : 0;
    if (empty_id != 0) {
        raw_clause empty;
        empty.id = empty_id;
        proof->finalize_clause(empty);
    }
    proof->finalize_proof(empty_id);
}

}  // namespace cdst
