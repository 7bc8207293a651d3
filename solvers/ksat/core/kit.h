#pragma once
// kis::kit: a small self-contained CDCL solver for the tiny sub-formulas that
// inprocessing cuts out of the main formula (definitions, sweeping). Clauses
// ("kclauses") live inline in one array of 32-bit words addressed by word
// index; learned kclauses can record their antecedents, from which a clausal
// unsatisfiable core is extracted. Decisions come from a move-to-front queue
// with saved phases. Work is counted in ticks in the owner's `kit_ticks`.
//
// Callers pass the owner's internal literals (2 * variable + sign). All
// storage is kept across `kit_clear`, so one kit is reset, not rebuilt.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/ksat/param/stat_table.h"

namespace kis {

class ksat_solver;

// Receives the ids of the original kclauses of a core.
class definition_extractor {
public:
    virtual ~definition_extractor() = default;
    virtual void traverse_definition_core(std::uint32_t id) = 0;
};

// Receives every kclause of a core with the caller's literals (valid only
// during the call).
class i_lemma_extractor {
public:
    virtual ~i_lemma_extractor() = default;
    virtual void traverse(bool learned, std::size_t size, const std::uint32_t* literals) = 0;
};

class kit {
public:
    static constexpr std::uint32_t c_invalid = 0xFFFFFFFFu;

    explicit kit(ksat_solver& owner);

    void kit_clear();
    void kit_track_antecedents();
    void kit_clause_with_id_and_exception(std::uint32_t id, std::size_t size, const std::uint32_t* lits,
                                          std::uint32_t except);
    void kit_clause(std::size_t size, const std::uint32_t* lits) {
        kit_clause_with_id_and_exception(c_invalid, size, lits, c_invalid);
    }
    void kit_unit(std::uint32_t a) { kit_clause(1, &a); }
    void kit_binary(std::uint32_t a, std::uint32_t b) {
        const std::uint32_t lits[2] = {a, b};
        kit_clause(2, lits);
    }
    void kit_assume(std::uint32_t lit);
    std::uint64_t kit_set_ticks_limit(std::uint64_t delta);
    void kit_no_ticks_limit() { m_ticks_limit = ~std::uint64_t{0}; }
    std::uint64_t get_kit_ticks() const;
    void kit_randomize_phases();
    void kit_flip_phases();
    void kit_shuffle_clauses();
    // 10, 20 or 101 (ticks limit reached, termination or exhausted storage).
    std::uint8_t kit_solve();

    // Results (status 10, 20 or 21 as each needs).
    int kit_value(std::uint32_t lit);
    bool kit_flip_literal(std::uint32_t lit);
    bool kit_failed(std::uint32_t lit);
    std::uint32_t kit_compute_clausal_core(std::uint64_t* learned);
    void kit_traverse_core_ids(definition_extractor& extractor);
    void kit_traverse_core_clauses(i_lemma_extractor& extractor);
    void kit_shrink_to_clausal_core();

    std::uint8_t status() const { return m_status; }
    std::uint32_t inconsistent_ref() const { return m_inconsistent_ref; }
    std::uint32_t failing_ref() const { return m_failing_ref; }
    std::size_t arena_words() const { return m_arena.size(); }
    std::uint64_t ticks_limit() const { return m_ticks_limit; }

private:
    struct kar {
        std::uint32_t level = 0;
        std::uint32_t reason = c_invalid;
    };
    struct kink {
        std::uint32_t next = c_invalid;
        std::uint32_t prev = c_invalid;
        std::uint64_t stamp = 0;
    };
    static constexpr std::uint32_t c_core_bit = 1u;
    static constexpr std::uint32_t c_learned_bit = 2u;

    // Kclause fields.
    std::uint32_t ksize(std::uint32_t ref) const { return m_arena[ref + 1]; }
    std::uint32_t& kflags(std::uint32_t ref) { return m_arena[ref + 2]; }
    std::uint32_t* klits(std::uint32_t ref) { return m_arena.data() + ref + 3; }
    std::uint32_t* antecedents(std::uint32_t ref) { return klits(ref) + ksize(ref); }
    std::uint32_t next_kclause(std::uint32_t ref) const;

    bool require_status(std::uint8_t expected);
    void invalid_api_usage(const char* text) const;
    void add_ticks(std::uint64_t ticks);
    void inc(stat_id which);

    std::uint32_t import_literal(std::uint32_t elit);
    std::uint32_t export_literal(std::uint32_t ilit) const { return 2 * m_export[ilit >> 1] + (ilit & 1u); }
    // The internal literal of an external one, or c_invalid when never imported.
    std::uint32_t find_literal(std::uint32_t elit) const;
    void enlarge_internal(std::uint32_t lit);
    bool new_reference(std::size_t words, std::uint32_t& ref);
    void new_original_kclause(std::uint32_t id);
    std::uint32_t new_learned_kclause();
    void connect_new_kclause(std::uint32_t ref);

    void assign(std::uint32_t lit, std::uint32_t reason);
    void unassign(std::uint32_t lit);
    void backtrack(std::uint32_t jump);
    std::uint32_t propagate_literal(std::uint32_t lit);
    std::uint32_t propagate();
    std::uint8_t propagate_units();
    std::uint8_t decide();
    void analyze(std::uint32_t conflict);
    void inconsistent(std::uint32_t ref);
    void failing();
    void mark_reason_variables(std::uint32_t ref, std::uint32_t skip);
    void clear_analyzed();
    void reset_incremental();
    void reset_core();

    void enqueue(std::uint32_t var);
    void dequeue(std::uint32_t var);
    void move_to_front(std::uint32_t var);

    ksat_solver* m_owner;
    std::uint8_t m_status = 0;
    bool m_track = false, m_learned = false, m_exhausted = false;
    std::uint32_t m_level = 0, m_propagated = 0, m_unassigned = 0;
    std::uint32_t m_inconsistent_ref = c_invalid, m_failing_ref = c_invalid;
    std::uint32_t m_lit_count = 0, m_external_bound = 0, m_capacity = 0;
    std::size_t m_end_original_ref = 0;
    std::uint32_t m_first = c_invalid, m_last = c_invalid, m_search = c_invalid;
    std::uint64_t m_stamp = 0;
    std::uint64_t m_ticks_limit = ~std::uint64_t{0};

    std::vector<std::uint32_t> m_arena;
    std::vector<kar> m_vars;
    std::vector<kink> m_links;
    std::vector<std::uint8_t> m_mark, m_phase;
    std::vector<std::int8_t> m_value;
    std::vector<std::uint8_t> m_failed;
    std::vector<std::vector<std::uint32_t>> m_katches;
    std::vector<std::uint32_t> m_import, m_export;
    std::vector<std::uint32_t> m_trail, m_units, m_assumptions, m_core, m_analyzed, m_resolved, m_clause,
        m_external;
};

std::shared_ptr<kit> kit_create(ksat_solver& owner);

}  // namespace kis
