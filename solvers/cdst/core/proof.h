#pragma once
// cdst::Proof: the single point through which the solver reports every change
// of its clause set. Each event is turned into a raw clause in external
// literals and handed to the connected observers in a fixed order.

#include <cstdint>
#include <map>
#include <memory>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/observer.h"
#include "solvers/cdst/core/types.h"

namespace cdst {

class InternalState;
class Tracer;
class Checker;
class LratBuilder;
class LratChecker;

enum class observer_kind : std::uint8_t { checker = 0, tracer = 1, lrat_builder = 2, lrat_checker = 3 };

class Proof {
public:
    explicit Proof(InternalState& state);
    ~Proof();
    Proof(const Proof&) = delete;
    Proof& operator=(const Proof&) = delete;

    void connect_checker(const std::shared_ptr<Checker>& c);
    void connect_tracer(const std::shared_ptr<Tracer>& t);
    void connect_lrat_builder(const std::shared_ptr<LratBuilder>& b);
    void connect_lrat_checker(const std::shared_ptr<LratChecker>& c);

    void add_literals(const raw_clause& c);
    void add_literals(const Clause& c);
    void add_literal_to_clause(int lit, unsigned id);

    void add_original_clause(const raw_clause& c);
    // The caller's input clause `id`, in the order the caller gives them.
    void note_input_clause(unsigned id);
    void add_original_clause();
    void add_external_original_clause(const raw_clause& c);
    void delete_external_original_clause(const raw_clause& c);

    void add_derived_empty_clause(unsigned id);
    void add_derived_empty_clause(unsigned id, const zb::zb_vector<unsigned>& chain);
    void add_derived_unit_clause(unsigned id, int lit);
    void add_derived_unit_clause(unsigned id, int lit, const zb::zb_vector<unsigned>& chain);
    void add_derived_clause(const Clause& c);
    void add_derived_clause(const Clause& c, const zb::zb_vector<unsigned>& chain);
    void add_derived_clause(const raw_clause& c);
    void add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);
    // Runs the derived dispatch on what the buffers hold.
    void add_derived_clause();

    void delete_clause();
    void delete_clause(const Clause& c);
    void delete_clause(const raw_clause& c);
    void delete_unit_clause(unsigned id, int lit);

    void finalize_unit(unsigned id, int lit);
    void finalize_external_unit(unsigned id, int lit);
    void finalize_clause();
    void finalize_clause(const Clause& c);
    void finalize_clause(const raw_clause& c);

    void flush_clause(Clause& c);
    void strengthen_clause(Clause& c, int lit);
    void strengthen_clause(Clause& c, int lit, const zb::zb_vector<unsigned>& chain);
    void otfs_strengthen_clause(Clause& c, const raw_clause& old);
    void otfs_strengthen_clause(Clause& c, const raw_clause& old, const zb::zb_vector<unsigned>& chain);

    void finalize_proof(unsigned id);
    void set_first_id(unsigned n);

    // Read access for tests of the buffer discipline.
    const raw_clause& pending_clause() const { return clause_buffer; }
    const zb::zb_vector<unsigned>& pending_chain() const { return chain_buffer; }

private:
    int externalize(int lit) const;
    void broadcast_delete();
    void broadcast_finalize();
    void broadcast_original();
    void clear_buffer();

    InternalState& internal;
    raw_clause clause_buffer;
    zb::zb_vector<unsigned> chain_buffer;
    bool lrat_use = false;
    bool lrat_external_use = false;
    std::map<observer_kind, std::shared_ptr<Observer>> observers;
    std::shared_ptr<Checker> checker;
    std::shared_ptr<Tracer> tracer;
    std::shared_ptr<LratBuilder> lrat_builder;
    std::shared_ptr<LratChecker> lrat_checker;
};

}  // namespace cdst
