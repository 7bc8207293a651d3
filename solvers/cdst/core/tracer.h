#pragma once
// cdst::Tracer: writes the solver's proof to a file as DRAT, LRAT or FRAT
// (text or binary) or VeriPB (text). Each step is assembled in a member
// buffer that keeps its capacity and handed to the file in one write.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/zb_vector.h"
#include "core/services/i_file_system.h"
#include "solvers/cdst/core/observer.h"

namespace cdst {

class Tracer : public Observer {
public:
    Tracer() = default;
    ~Tracer() override;
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Reads the format options and creates the file; true when it is open.
    bool init(const std::string& path);

    bool add_original_clause(const raw_clause& c) override;
    bool add_derived_clause(const raw_clause& c) override;
    bool delete_clause(const raw_clause& c) override;
    bool finalize_clause(const raw_clause& c) override;
    // The addition in LRAT mode, with the chain that justifies the clause.
    bool add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);

    void set_first_id(unsigned n);
    void veripb_finalize_proof(unsigned id);
    // Both return false when the file has not taken every byte written to
    // it (a full device, a lost file), so a caller can report the proof lost.
    bool flush();
    bool close();

    // The LRAT form names an input clause by its place among the input
    // clauses. When a caller adds input clauses after derived ones (no
    // identifiers reserved), their identifiers differ from their places:
    // close then renumbers the file, input clauses to their places and
    // derived clauses above the last place. A VeriPB trace names each
    // derived constraint by its rank after the input clauses: without
    // reserved identifiers (no header written) it is renumbered so, and
    // gets its header with the count of input clauses.
    bool needs_renumbering() const { return !moved_originals.empty() || (veripb && lrat && !veripb_header); }
    // The caller's next input clause took identifier `id` (restored or
    // propagator clauses are no input clauses of the caller's formula).
    void add_input_place(unsigned id);

    // True while the trace file exists and has not been closed.
    bool is_open() const { return file != nullptr && file->is_open(); }
    const std::string& path() const { return file_name; }

private:
    void put_binary_number(unsigned x);
    void put_binary_lit(int lit);
    void put_binary_raw_clause(char letter, const raw_clause& c);
    void put_chars_raw_clause(char letter, const raw_clause& c);
    bool put_binary_hint(unsigned id);
    // The clause in the binary or the text form, as the trace mode asks.
    void put_raw_clause(char letter, const raw_clause& c);
    // Closes a step with the clause identifiers `ids` (text: each followed by
    // `separator`); false, with the step dropped, once an identifier overflows.
    bool put_hint_ids(const zb::zb_vector<unsigned>& ids, const char* separator);
    void put_drat_clause(char letter, const char* text_prefix, const raw_clause& c);
    void drat_add_clause(const raw_clause& c);
    void drat_delete_clause(const raw_clause& c);
    void lrat_add_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);
    void lrat_delete_clause(unsigned id);
    void lrat_delete_clause_really();
    void frat_add_original_clause(const raw_clause& c);
    void frat_add_derived_clause(const raw_clause& c);
    void frat_add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);
    void frat_delete_clause(const raw_clause& c);
    void frat_finalize_clause(const raw_clause& c);
    void veripb_begin_proof(unsigned n);
    void veripb_add_derived_clause(const raw_clause& c, const zb::zb_vector<unsigned>& chain);
    void veripb_delete_clause(unsigned id);
    void emit();
    // False, with a warning, once an identifier too large for the doubled
    // binary encoding was met; the trace stops there instead of wrapping.
    bool writable(const char* function);

    // Rewrites the closed LRAT or VeriPB file with the identifiers renumbered.
    bool renumber();
    unsigned long long renumbered(unsigned long long id) const;
    // The VeriPB identifier of solver identifier `id`: an input clause's
    // place, a derivation's rank after the input clauses, or 0 for a clause
    // the trace never introduced.
    unsigned long long veripb_renumbered(unsigned long long id) const;
    void renumber_veripb_line(const std::string& line, std::string& out) const;

    std::string file_name;
    unsigned long long originals = 0;  // input clauses seen, in order
    unsigned long long in_place = 0;   // inputs 1..in_place have their places as identifiers
    std::unordered_map<unsigned, unsigned long long> moved_originals;  // identifier -> place
    zb::zb_vector<unsigned> veripb_derived;  // VeriPB: the identifier of each derivation, in order
    // Filled by renumber: (identifier, rank) of every derivation, by identifier.
    std::vector<std::pair<unsigned, unsigned long long>> veripb_ranks;
    bool veripb_header = false;  // set_first_id wrote the header
    std::shared_ptr<zb::fs::i_file> file;
    bool binary = false;
    bool lrat = false;
    bool frat = false;
    bool veripb = false;
    bool flushed = false;
    bool flush_ok = true;
    bool write_failed = false;
    bool overflowed = false;
    unsigned last_id = 0;
    zb::zb_vector<unsigned> pending_deletions;
    std::string step;
    // FRAT: the finalization, VeriPB: the conclusion, written when the file
    // closes (a later step means the search went on: it is dropped).
    std::string final_steps;
};

}  // namespace cdst
