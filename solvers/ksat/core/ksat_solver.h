#pragma once
// kis::ksat_solver: one KSAT solver instance. It owns its copy of the KSAT
// parameters, its statistics, the clause arena, the watches, the trail, the
// decision heuristics (move-to-front queue in focused mode, score heap in
// stable mode) and the learned-clause database. Clauses are added literal by
// literal through ksat_add (0 closes a clause); ksat_solve runs the CDCL
// search once and answers 10, 20, 0, 101, 102 or 103.
//
// Everything here runs on the instance's own thread except the status byte
// and the abort flag, which the portfolio reads and writes.

#include <atomic>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/random.h"
#include "core/base/ssb.h"
#include "core/services/algorithm_types.h"
#include "core/services/log.h"
#include "core/store/param_store.h"
#include "solvers/ksat/core/checker.h"
#include "solvers/ksat/core/dense.h"
#include "solvers/ksat/core/effort_limits.h"
#include "solvers/ksat/core/extend.h"
#include "solvers/ksat/core/profile.h"
#include "solvers/ksat/core/proof.h"
#include "solvers/ksat/core/types.h"
#include "solvers/ksat/param/ksat_param.h"
#include "solvers/ksat/param/statistic_store.h"

namespace zb::events {
class timer;
}

namespace kis {

class kit;
class sweeper_t;

// A parameter id and value of a generated parameter set.
struct user_param {
    zb::store::param id = 0;
    std::int64_t value = 0;
};

// The settings an instance caches from its parameter copy when the
// parameters are applied; the search reads these, not the store.
struct settings_t {
    bool bump = true, bump_reasons = true, check_vectors = false, chrono = true, compact_gc = true, force_phase = false;
    bool minimize = true, on_fly_strengthen = true, phase = true, phase_saving = true, promote = true, reduce = true;
    bool reluctant = true, rephase = true, restart = true, tumble = true, statistics = false;
    std::int32_t bump_reasons_limit = 10, bump_reasons_rate = 10, check_level = 0, chrono_levels = 100;
    std::int32_t compact_lim = 10, decay = 50, defrag_lim = 75, defrag_size = 262144, ema_fast = 33, ema_slow = 100000, minimize_depth = 1000;
    std::int32_t minimize_ticks = 1, mode_init = 1000, reduce_fraction = 75, reduce_init_interval = 1000;
    std::int32_t reduce_interval = 1000, reluctant_interval = 1024, reluctant_limit = 1048576;
    std::int32_t rephase_init_interval = 1000, rephase_interval = 1000, restart_interval = 1, restart_margin = 10;
    std::int32_t shrink = 3;
    std::int32_t seed = 0, stable_mode = 1, target_mode = 1, tier1 = 2, tier2 = 6, verbose_level = 0;
};

// "%zu bytes", or with the rounded "(%zu KB)", "MB", "GB" or "TB" beside it.
std::string ksat_bytes_text(std::uint64_t bytes);

class ksat_solver final : public stat_owner {
public:
    ksat_solver();
    ~ksat_solver() override;
    ksat_solver(const ksat_solver&) = delete;
    ksat_solver& operator=(const ksat_solver&) = delete;

    // Life cycle and input.
    bool init();
    bool apply_params();
    // Uses `store` as the parameter copy instead of cloning the global one.
    void set_param_store(std::shared_ptr<zb::store::param_store> store) { m_given_params = std::move(store); }
    bool ksat_reserve(std::int64_t n);
    // Room for the clauses of `cells` input literal cells (each clause closed by 0).
    void reserve_arena(std::size_t cells);
    // Room for `units` watch units in the shared watch stack.
    void reserve_watches(std::size_t units);
    // Packs the watch stack once loading is done.
    void defrag_after_loading() {
        if (!m_inconsistent) ksat_defrag_vectors(2 * static_cast<std::uint64_t>(m_vars));
    }
    std::int32_t input_lits_counter() const { return m_input_lits_counter; }
    bool ksat_add(int elit);
    std::uint8_t ksat_solve();

    // Proof output: opens the proof (binary DRAT when `format` >= 0); true
    // without a proof when proving is off or the path is empty.
    bool write_proof(const std::string& path, std::int32_t format);
    void ksat_release_proof();
    void ksat_print_proof_statistics(bool verbose);
    const std::shared_ptr<proof_t>& proof() const { return m_proof; }
    bool proving() const { return m_proving; }

    // Internal clause checker (debug mode only). Every clause event does
    // nothing and answers true while the checker is not enabled.
    void ksat_init_checker();
    void ksat_release_checker();
    void ksat_print_checker_statistics(bool verbose);
    bool ksat_check_satisfying_assignment();
    const std::shared_ptr<checker_t>& checker() const { return m_checker; }
    bool checking() const { return m_checking; }

    // Profiling of the instance's phases.
    profile_system& profile() { return m_profile; }
    void stop_search_and_start_simplifier(kis_profile_module m) {
        m_profile.stop_search_and_start_simplifier(m, m_stable);
    }
    void stop_simplifier_and_resume_search(kis_profile_module m) {
        m_profile.stop_simplifier_and_resume_search(m, m_stable);
    }
    // Running time of the instance; 0 while profiling is off.
    double get_total_time();
    void ksat_add_unchecked_external(std::size_t size, const int* elits);
    void ksat_add_unchecked_internal(std::size_t size, const unsigned* ilits);
    bool ksat_check_and_add_binary(unsigned a, unsigned b);
    bool ksat_check_and_add_internal(std::size_t size, const unsigned* ilits);
    bool ksat_check_and_add_unit(unsigned ilit);
    bool ksat_check_and_add_empty();
    bool ksat_remove_checker_binary(unsigned a, unsigned b);
    // The clause `ref` loses `remove` and its root-level false literals
    // other than `keep` (INVALID_LIT: none kept): the shorter line is checked
    // and added, then the whole clause is removed. False when the shorter
    // line is not implied or the old one is not found.
    bool ksat_check_shrink_clause(ref_t ref, lit_t remove, lit_t keep);
    // True when the checker holds the clause `ref` (or finds it redundant).
    bool ksat_checker_contains_clause(ref_t ref);
    bool ksat_remove_checker_external(std::size_t size, const int* elits);
    bool ksat_remove_checker_internal(std::size_t size, const unsigned* ilits);

    // Configuration given by the portfolio.
    std::uint32_t id = 0;
    std::uint8_t configuration_mode = 0;
    std::vector<user_param> user_params;

    // Optional bounds of the next search on the conflicts and decisions made
    // from now on; a search that reaches one ends with 0. Cleared when a search stops.
    std::uint64_t ksat_set_conflict_limit(unsigned n);
    void ksat_set_decision_limit(unsigned n);
    // True (with an error message naming `mode`) once termination was requested.
    bool check_terminate(int mode) const;
    // Texts of literals, clauses and watches for log messages (cut to 2042 characters).
    std::string lit_to_string(lit_t ilit) const;
    std::string var_to_string(std::uint32_t var) const;
    std::string lits_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const;
    std::string clause_to_log_tmp(const char* msg) const;
    std::string litset_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const;
    std::string litpart_to_log_string(std::size_t size, const lit_t* lits, const char* msg) const;
    std::string counted_lits_to_log_string(std::size_t size, const lit_t* lits, const std::vector<std::uint32_t>& counts,
                                           const char* msg) const;
    std::string resolvent_to_log_string(const char* msg) const;
    // `entries` lie in the extension stack; none gives a warning and the empty text.
    std::string extensions_to_log_string(std::size_t size, const extension_t* entries, const char* msg) const;
    std::string ints_to_log_string(std::size_t size, const int* elits, const char* msg) const;
    std::string unsigneds_to_log_string(std::size_t size, const unsigned* lits, const char* msg) const;
    std::string checker_unsigneds_to_log_string(const char* msg) const;
    std::string clause_to_string(ref_t ref) const;
    std::string clause_to_log_string(ref_t ref, const char* msg) const;
    std::string counted_clause_to_log_string(ref_t ref, const std::vector<std::uint32_t>& counts, const char* msg) const;
    std::string ref_to_log_string(ref_t ref, const char* msg) const;
    // The current conflict: a large clause, or the static binary conflict clause.
    std::string conflict_to_string() const;
    std::string conflict_to_log_string(const char* msg) const;
    std::string binary_to_log_string(lit_t a, lit_t b, const char* msg) const;
    std::string unary_to_log_string(lit_t a, const char* msg) const;
    std::string watch_to_log_string(lit_t lit, const watch_unit& w, const char* msg) const;
    std::string xor_to_log_string(lit_t lit, std::size_t size, const lit_t* lits, const char* msg) const;
    // Sets the cached log level the texts look at.
    void set_log_level(std::int32_t level) { m_log_level = level; }

    // Debug dump at the end of a run without an answer (debug mode, debug log level only).
    void dump_all() const;

    // Model value of an external literal: elit when true, -elit when false, 0 otherwise.
    int get_ksat_value(int elit) const;
    int get_initial_phase() const;
    // Number of external variables seen (the import table's entries).
    std::uint32_t external_variables() const { return m_imports.empty() ? 0 : static_cast<std::uint32_t>(m_imports.size() - 1); }

    std::atomic<std::uint8_t> status{0};
    std::atomic<bool> abort_flag{false};
    std::atomic<bool> terminate_flag{false};

    statistic_store& stats() { return m_stats; }
    // The instance's random generator, seeded with "ksat.seed" at each search start.
    const zb::random_generator& random() const { return m_random; }
    const statistic_store& stats() const { return m_stats; }
    const settings_t& settings() const { return m_set; }
    const std::shared_ptr<zb::store::param_store>& params() const { return m_params; }
    bool inconsistent() const { return m_inconsistent; }
    bool quiet() const { return m_quiet; }
    bool debug_mode() const { return m_debug_mode; }
    std::uint32_t variables() const { return m_vars; }
    double search_time_limit() const { return m_search_time_limit; }
    // The run's shared stop timer (the manager's "global_timer"): once it has
    // run out, on its limit or on an interrupt, the search ends with 102.
    void set_global_timer(std::shared_ptr<const zb::events::timer> timer) { m_global_timer = std::move(timer); }
    bool set_params_from_configuration();

    // stat_owner
    std::uint64_t stat_variables() const override { return external_variables(); }
    bool stat_quiet() const override { return m_quiet; }
    bool stat_metrics() const override { return m_metrics; }
    std::uint32_t stat_verbosity() override;
    bool stat_checking() const override { return m_debug_mode && !m_inconsistent; }
    void stat_walk_watches() const override {}

    // Inprocessing schedule: enabled flags, limits and effort budgets.
    const inprocessing_limits& limits() const { return m_limits; }
    // The tick budget of a technique counting its work in `counter`.
    std::uint64_t set_effort_limit(param_id param, stat_id counter, std::uint64_t extra) const;
    // `delta` scaled by the square of log10 of the irredundant clauses + 10.
    std::uint64_t ksat_scale_delta(const char* name, std::uint64_t delta) const;

    // Weakening onto the extension stack (internal literals).
    void ksat_weaken_clause(lit_t lit, const lit_t* lits, std::size_t size);
    void ksat_weaken_binary(lit_t lit, lit_t other);
    void ksat_weaken_unit(lit_t lit);
    const extension_store& extension() const { return m_extension; }

private:
    friend struct solver_access;
    friend struct layout_access;
    friend struct watch_access;
    friend struct variable_access;
    friend struct inprocessing_access;
    friend struct vivify_access;
    friend struct trail_access;
    friend class walker;
    friend class sweeper_t;
    friend struct sweep_access;
    friend class definition_core_extractor;
    friend class lemma_extractor;

    void init_enabled();
    void init_inprocessing_limits();
    // Dense mode and local search.
    void flush_large_watches(std::vector<litpair>* litpairs, std::vector<litwatch>* litwatches);
    void resume_watching_large_clauses_after_elimination();
    void ksat_enter_dense_mode(std::vector<litpair>* litpairs, std::vector<litwatch>* litwatches);
    void ksat_resume_sparse_mode(bool flush_eliminated, std::vector<litpair>* litpairs,
                                 std::vector<litwatch>* litwatches);
    // Bounded variable elimination.
    bool variable_eliminated(std::uint32_t idx) const;
    void mark_elimination_candidate(std::uint32_t idx);
    bool ksat_eliminating() const;
    void ksat_extend();
    std::uint8_t ksat_eliminate();
    void root_inconsistent();
    void record_root_conflict();
    void do_eliminate();
    void eliminate_variables();
    void set_next_elimination_bound(bool complete);
    void gather_occurrences(lit_t lit, std::vector<lit_t>& binaries, std::vector<ref_t>& large);
    bool eliminate_variable(std::uint32_t idx);
    bool ksat_generate_resolvents(std::uint32_t idx, lit_t& pivot);
    std::uint32_t occurrences_literal(lit_t lit, int side);
    bool generate_resolvents(int first_side, int first_select, int second_select, std::uint64_t& count,
                             std::uint64_t limit);
    void init_map_and_kit();
    void reset_map_and_kit();
    void connect_resolvents();
    void weaken_clauses(lit_t lit);
    void ksat_eliminate_binary(lit_t lit, lit_t other);
    std::uint32_t ksat_mark_binaries(int side);
    void ksat_unmark_binaries(int side);
    bool ksat_find_equivalence_gate(int side);
    bool ksat_find_and_gate(int side);
    bool ksat_find_if_then_else_gate(int side);
    bool get_ternary_clause(ref_t ref, lit_t pivot, lit_t* lits);
    std::size_t find_ternary_clause(int side, std::uint64_t& steps, std::uint64_t limit, lit_t a, lit_t b, lit_t c);
    bool ksat_find_definition(int side);
    bool ksat_find_gates(int pivot_side);
    void eliminate_propagate();
    // Forward subsumption during elimination.
    bool ksat_forward_subsume_during_elimination();
    bool subsume_candidate_variable(std::uint32_t idx) const;
    std::uint64_t remove_duplicated_binaries_with_literal(lit_t lit);
    void remove_all_duplicated_binary_clauses();
    void learn_root_unit(lit_t lit);
    bool forward_subsume_all_clauses();
    bool forward_subsumed_clause(ref_t ref, bool& strengthened);
    bool forward_literal(lit_t lit, bool binaries, lit_t& remove, std::uint64_t limit);
    void forward_strengthen(ref_t ref, std::uint32_t unassigned, lit_t remove, bool& strengthened);
    ref_t walk_last_reference() const;
    bool ksat_walking() const;
    void ksat_walk();
    void walking_phase();
    // Probing round.
    bool ksat_probing() const;
    std::uint8_t ksat_probe();
    void probe1();
    void backtrack_and_propagate_at_root();
    // Root-level propagation; a conflict makes the solver inconsistent.
    void probing_propagate();
    // SAT sweeping round (probing round).
    void ksat_sweep();
    void init_sweeper(sweeper_t& sweeper);
    std::uint32_t release_sweeper(sweeper_t& sweeper);
    std::uint64_t occurrences_variables(std::uint32_t var) const;
    // Binary-clause backbone.
    void ksat_binary_clauses_backbone();
    std::uint64_t compute_backbone();
    void schedule_backbone_candidates(std::vector<lit_t>& candidates) const;
    void keep_backbone_candidates(const std::vector<lit_t>& candidates);
    void backbone_assign(lit_t lit, std::uint32_t level, lit_t reason);
    void backbone_backtrack(std::size_t trail_size);
    // True on a falsified binary clause, which `conflict` then holds.
    bool backbone_propagate(std::size_t& propagated, std::uint32_t level, litpair& conflict);
    lit_t backbone_analyze(const litpair& conflict, std::size_t root_size);
    // Equivalent-literal substitution.
    void ksat_substitute();
    void substitute_rounds();
    bool substitute_round(unsigned round);
    bool substitute_active(lit_t lit) const;
    void determine_representatives(std::vector<lit_t>& repr);
    void assign_and_propagate_units(std::vector<lit_t>& units);
    bool add_representative_equivalences(const std::vector<lit_t>& repr);
    void substitute_binaries(const std::vector<lit_t>& repr);
    void substitute_clauses(const std::vector<lit_t>& repr);
    void remove_representative_equivalences(const std::vector<lit_t>& repr);
    // Clause vivification of the learned clauses, tier by tier.
    void ksat_vivify();
    std::uint64_t vivify_adjustment() const;
    void vivify_round(bool tier2, std::uint64_t effort, double share);
    std::uint64_t schedule_vivification_candidates(const char* name, std::vector<ref_t>& schedule,
                                                   std::vector<std::uint32_t>& counts, bool tier2);
    void sort_vivification_candidates(std::vector<ref_t>& schedule, const std::vector<std::uint32_t>& counts);
    bool worse_candidate(const std::vector<std::uint32_t>& counts, ref_t r, ref_t s) const;
    void count_clause(ref_t ref, std::vector<std::uint32_t>& counts) const;
    void vivify_sort_lits_by_counts(std::size_t n, lit_t* lits, const std::vector<std::uint32_t>& counts);
    void vivify_sort_clause_by_counts(ref_t ref, const std::vector<std::uint32_t>& counts);
    bool simplify_vivification_candidate(ref_t ref);
    bool vivify_clause(ref_t ref, std::vector<lit_t>& lits, const std::vector<std::uint32_t>& counts);
    void vivify_binary_or_large_conflict();
    bool vivify_analyze(ref_t ref, bool* irredundant);
    bool vivify_learn(ref_t ref, std::uint32_t candidate_size, bool irredundant, lit_t implied);
    void reset_vivify_analyzed();
    void vivify_inc_subsume();
    void vivify_inc_strengthened();
    void vivify_analyze_literal(lit_t lit);
    // Decision of `lit` on a new level, recorded without phase saving.
    void ksat_internal_assume(lit_t lit);
    void assign_without_phase(lit_t lit, ref_t reason, bool binary);
    // Propagation of inprocessing (never visits `ignore`) or of the warm-up
    // (keeps going after conflicts, phases saved). True on a conflict.
    bool ksat_probing_propagate(ref_t ignore);
    void ksat_propagate_beyond_conflicts();
    template <bool beyond>
    bool propagate_literal_full(lit_t lit, ref_t ignore, std::uint64_t& ticks);
    // Full assignment by decisions and propagation before local search.
    void ksat_warmup();
    void update_conflict_limit(param_id param, stat_id counter, double (*scale)(std::uint64_t), bool scale_by_formula,
                               std::uint64_t& limit);
    int external_literal(lit_t lit) const;
    void push_witness_literal(lit_t lit);
    void push_clause_literal(lit_t lit);

    // Parameters.
    bool pbool(param_id p) const;
    std::int32_t pint(param_id p) const;
    void write_bool(param_id p, bool value);
    void write_int(zb::store::param which, std::int64_t value);
    void set_plain_options();
    void cache_settings();
    bool search_tick();

    // Variables and literals.
    lit_t ksat_import_literal(int elit);
    bool ksat_increase_size(std::uint32_t new_size);
    void ksat_enlarge_variables(std::uint32_t new_vars);
    void ksat_decrease_size();
    std::uint32_t new_variable(std::uint32_t e);
    bool activate_literal(lit_t lit);
    bool ksat_activate_literals(std::uint32_t n, const lit_t* lits);
    void dequeue_variable(std::uint32_t idx);
    void deactivate_variable(std::uint32_t idx);
    void ksat_mark_fixed_literal(lit_t lit);
    void ksat_mark_eliminated_variable(std::uint32_t idx);
    void ksat_mark_added_literals(std::uint32_t n, const lit_t* lits);
    void ksat_mark_removed_literal(lit_t lit);
    void ksat_mark_removed_literals(ref_t ref);
    std::uint8_t var_flags(std::uint32_t idx) const { return m_flags[idx]; }
    std::int8_t val(lit_t lit) const { return m_values[lit]; }
    std::uint32_t level() const { return static_cast<std::uint32_t>(m_frames.size() - 1); }

    // Arena and clauses. Every field of a clause is read and written through
    // these accessors (memcpy on the packed record); references stay valid
    // across arena growth, pointers into it do not.
    unsigned char* cbytes(ref_t ref) { return reinterpret_cast<unsigned char*>(m_arena.data() + ref); }
    const unsigned char* cbytes(ref_t ref) const {
        return reinterpret_cast<const unsigned char*>(m_arena.data() + ref);
    }
    static std::uint32_t load32(const unsigned char* p) {
        std::uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void store32(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }
    // The flag byte.
    std::uint8_t& hdr(ref_t ref) { return cbytes(ref)[clause_header::off_flags]; }
    std::uint8_t hdr(ref_t ref) const { return cbytes(ref)[clause_header::off_flags]; }
    std::uint32_t csize(ref_t ref) const { return load32(cbytes(ref) + clause_header::off_size); }
    void set_csize(ref_t ref, std::uint32_t size) { store32(cbytes(ref) + clause_header::off_size, size); }
    lit_t clit(ref_t ref, std::uint32_t i) const { return load32(cbytes(ref) + clause_header::c_bytes + 4 * i); }
    void set_clit(ref_t ref, std::uint32_t i, lit_t lit) {
        store32(cbytes(ref) + clause_header::c_bytes + 4 * i, lit);
    }
    // Copies the literals of the clause at `ref` into `out`.
    void clause_lits(ref_t ref, std::vector<lit_t>& out) const;
    std::uint32_t glue_of(ref_t ref) const { return load32(cbytes(ref) + clause_header::off_glue); }
    void set_glue(ref_t ref, std::uint32_t glue) { store32(cbytes(ref) + clause_header::off_glue, glue); }
    std::uint32_t used_of(ref_t ref) const { return cbytes(ref)[clause_header::off_used]; }
    void set_used(ref_t ref, std::uint32_t used) {
        cbytes(ref)[clause_header::off_used] = static_cast<std::uint8_t>(used);
    }
    std::uint32_t searched_of(ref_t ref) const { return load32(cbytes(ref) + clause_header::off_searched); }
    void set_searched(ref_t ref, std::uint32_t pos) { store32(cbytes(ref) + clause_header::off_searched, pos); }
    // Words from `ref` to the end of the clause's storage (through the
    // invalid-literal slot of a shrunken clause).
    std::uint64_t clause_storage_words(ref_t ref) const;
    std::uint64_t arena_words() const { return m_arena.size(); }
    std::uint64_t arena_capacity() const { return m_arena.capacity(); }
    // Use mark of a redundant clause met in analysis; may promote it.
    void mark_clause_as_used(ref_t ref);
    std::uint32_t ksat_recompute_glue(ref_t ref, std::uint32_t limit);
    bool ksat_promote_clause(ref_t ref, std::uint32_t glue);

    // Watches of a new large clause (its first two literals, each blocking
    // the other) and of a binary clause.
    void watch_large(lit_t a, lit_t b, ref_t ref);
    void watch_binary(lit_t a, lit_t b, bool redundant);

    // Watch blocks in the shared watch stack.
    bool ksat_push_vectors(watch_block& block, const watch_unit& unit) {
        // Fast path: a placed, non-empty block whose next slot is free takes it.
        const std::uint64_t end = block.begin + block.size;
        std::vector<watch_unit>& stack = m_watch_store.stack_data;
        if (block.begin != 0 && block.size != 0 && end < stack.size() && stack[end].is_free() && !unit.is_free()) {
            if (block.size >= block.capacity) block.capacity = block.size + 1;
            ++block.size;
            watch_unit& slot = stack[end];
            slot.set_value(unit.value());
            slot.set_flags(unit.flags());
            --m_watch_store.usable;
            return !m_checking_vectors || ksat_check_vectors();
        }
        return push_vectors_slow(block, unit);
    }
    bool push_vectors_slow(watch_block& block, const watch_unit& unit);
    bool push_vectors_full_stack(watch_block& block, const watch_unit& unit);
    bool ksat_remove_from_vector(watch_block& block, const watch_unit& unit);
    bool ksat_resize_vector(watch_block& block, std::uint64_t new_size);
    bool ksat_enlarge_vector(watch_block& block);
    void ksat_defrag_vectors(std::uint64_t literals);
    void ksat_defrag_watches_if_needed();
    bool ksat_check_vectors() const;
    bool ksat_check_vector(const watch_block& block) const;
    bool ksat_watch_blocking(lit_t lit, lit_t blocking, ref_t ref);
    void ksat_push_blocking_watch(watch_block& block, lit_t blocking, ref_t ref);
    void ksat_unwatch_blocking(lit_t lit, ref_t ref);
    bool ksat_remove_blocking_watch(watch_block& block, ref_t ref);
    bool ksat_substitute_large_watch(watch_block& block, const watch_unit& old_unit, const watch_unit& new_unit);
    void keep_binary_watches(bool repair);
    void ksat_flush_large_watches();
    void ksat_watch_large_clauses();
    // A clause watched again at the root whose watched literals (false ones
    // sorted last) are both false is a conflict, with only the first one not
    // false it implies it: the root literals that would find it may have
    // been flushed from the trail already.
    void rewatched_at_root(ref_t ref, const std::vector<lit_t>& lits);
    void ksat_connect_irredundant_large_clauses();
    void ksat_flush_large_connected();
    void ksat_watch_large_delayed();
    ref_t ksat_allocate_clause(std::size_t size);
    bool ksat_clause_in_arena(ref_t ref) const;
    // Checked access: false (with an error message) for a reference that
    // does not name a clause of the arena.
    bool ksat_dereference_clause(ref_t ref) const;
    void ksat_shrink_arena();
    void report_resized(const char* what, const dsize_t* old_start, std::size_t old_capacity);
    ref_t new_large_clause(bool original, bool redundant, std::uint32_t glue, std::uint32_t size, const lit_t* lits);
    ref_t new_binary_clause(bool original, bool redundant, lit_t a, lit_t b);
    ref_t ksat_new_original_clause();
    ref_t ksat_new_irredundant_clause();
    ref_t ksat_new_redundant_clause(std::uint32_t glue);
    ref_t ksat_new_binary_clause(bool redundant, lit_t a, lit_t b);
    void ksat_mark_clause_as_garbage(ref_t ref);
    // Accounting of a collected garbage clause; the words after its storage.
    std::uint64_t ksat_delete_clause(ref_t ref);
    void ksat_delete_binary(bool redundant, lit_t a, lit_t b);
    void inc_clause(bool original, bool redundant);
    void dec_clause(bool redundant);
    bool ksat_sort_literals(std::uint32_t size, lit_t* lits);
    std::int8_t move_smallest_literal_to_front(bool satisfied_is_enough, std::uint32_t start, std::uint32_t size,
                                               lit_t* lits);
    void ksat_sort_clause_literals(ref_t ref);

    // Phase message of a step: "phase [<name>_<count>] : <text>", logged while
    // the log level or the verbosity is above 0 and the solver is not quiet.
    template <typename... Args>
    void ksat_phase(const char* name, stat_id counter, const char* format, Args... args) {
        if (m_quiet || (m_log_level <= 0 && m_set.verbose_level <= 0)) return;
        std::uint64_t value = stat(counter);
        if (value == ~std::uint64_t{0}) value = 0;
        ZB_LOG_AS(ksat, info, "ksat_phase", "phase [%10s_%zd] : %s", name, static_cast<std::size_t>(value),
                  zb::ssb(format, args...).c_str());
    }

    // Marks a major search event (tag and text); it prints nothing and only
    // refreshes the cached log level.
    void ksat_report(bool verbose, char tag, const char* text);

    // Proof lines from internal literals.
    void proof_lits(bool deleted, const lit_t* lits, std::size_t n);
    void proof_empty();
    // The added line of `ref` without `remove` and without its root-level
    // false literals other than `keep`, then the deleted line of the whole clause.
    void ksat_shrink_clause_in_proof(ref_t ref, lit_t remove, lit_t keep);

    std::string lits_text(std::size_t size, const lit_t* lits, const std::vector<std::uint32_t>* counts) const;
    std::string with_level(const char* msg, const std::string& body) const;

    bool checker_enabled() const { return m_checker && m_debug_mode && m_checking; }
    // Fills the checker's current line; false when an external line is too long.
    bool import_external_line(std::size_t size, const int* elits);
    void import_internal_line(std::size_t size, const unsigned* ilits);

    // Assignment, propagation and backtracking. A root-level assignment
    // marks the variable fixed and, unless `unit` says the checker and the
    // proof know it already, passes the unit to both.
    void ksat_assign_full(std::uint32_t lvl, bool binary, lit_t lit, ref_t reason, bool unit);
    void ksat_assign_decision(lit_t lit);
    // On the level of `other`, with the binary clause (lit, other) as reason.
    void ksat_assign_binary(lit_t lit, lit_t other);
    // On the highest level of the clause's other literals.
    void ksat_assign_reference(lit_t lit, ref_t ref);
    std::uint32_t ksat_assignment_level(lit_t lit, ref_t ref) const;
    // The replacement-watch search of a clause of `size` literals whose two
    // watched ones come first: from `searched` (where the last search
    // succeeded) to the end, then from 2 back to it. The position of the
    // first literal that is not false (that literal in `replacement`), or
    // `size` when all are false. `lit_at(k)` reads the clause's k-th literal.
    template <typename LitAt>
    static std::uint32_t find_replacement(const std::int8_t* values, LitAt lit_at, std::uint32_t size,
                                          std::uint32_t searched, lit_t& replacement) {
        std::uint32_t k = searched;
        while (k < size && values[replacement = lit_at(k)] < 0) ++k;
        if (k == size) {
            k = 2;
            while (k < searched && values[replacement = lit_at(k)] < 0) ++k;
            if (k == searched) k = size;
        }
        return k;
    }
    // A unit of the input or one the caller already passed to checker and proof.
    void ksat_original_unit(lit_t lit);
    void ksat_learned_unit(lit_t lit);
    void ksat_push_frame(lit_t decision);
    // True on a conflict, which m_conflict then describes. A conflict on
    // level 0 makes the solver inconsistent; without one, root-level
    // assignments are flushed from the trail at level 0.
    bool ksat_search_propagate();
    void ksat_flush_trail();
    bool backtrack_unassign(lit_t lit);
    // Literals of levels above `new_level` are unassigned; literals of lower
    // levels above them on the trail stay, in order.
    void ksat_backtrack_without_updating_phases(std::uint32_t new_level);
    void ksat_update_target_and_best_phases();
    void ksat_backtrack_in_consistent_state(std::uint32_t new_level);
    // Phases are measured on the trail without the conflict level.
    void ksat_backtrack_after_conflict(std::uint32_t new_level);
    void ksat_backtrack_propagate_and_flush_trail();
    // Flushes root-level literals still on the trail (back to level 0 and
    // propagating), or else marks the large reasons at or after `start`.
    bool ksat_flush_and_mark_reason_clauses(ref_t start);
    std::uint32_t determine_new_level(std::uint32_t jump);

    // Analysis and learning.
    std::uint8_t ksat_analyze();
    std::uint32_t conflict_size() const { return m_conflict.ref == INVALID_REF ? 2 : csize(m_conflict.ref); }
    lit_t conflict_lit(std::uint32_t i) const {
        if (m_conflict.ref != INVALID_REF) return clit(m_conflict.ref, i);
        return i == 0 ? m_conflict.a : m_conflict.b;
    }
    // Finds the conflict's highest level and backtracks to it; true when a
    // single literal is on it, which is then propagated without learning.
    bool one_literal_on_conflict_level(std::uint32_t& conflict_level);
    void watch_highest_conflict_literals(std::uint32_t conflict_level);
    // A conflict on level 1: learns the failed decision and the dominators
    // of level 1 as units and leaves the solver on level 0; false on an
    // unreadable reason.
    bool analyze_failed_literal();
    bool analyze_literal(lit_t lit);
    // 0: the first-UIP clause is in m_clause; 1: a reason was strengthened
    // and is the new conflict; -1: internal failure.
    int ksat_deduce_first_uip_clause();
    // On-the-fly strengthening of the reason `ref` by removing `lit`; the
    // shortened clause becomes the conflict.
    void ksat_on_the_fly_strengthen(ref_t ref, lit_t lit);
    void binary_on_the_fly_strengthen(ref_t ref, lit_t lit);
    void large_on_the_fly_strengthen(ref_t ref, lit_t lit);
    // The new conflict subsumes the old conflict `ref`.
    void ksat_on_the_fly_subsume(ref_t ref);
    bool minimize_literal(lit_t lit, std::uint32_t depth_limit);
    // Shrinking of the learned clause, block by block of one level each.
    void ksat_shrink_clause();
    std::size_t minimize_and_shrink_block(std::size_t end, std::uint64_t& shrunken, std::uint64_t& minimized);
    std::uint32_t shrink_block(std::size_t first, std::size_t last, std::uint32_t block_level, std::uint32_t max_trail);
    int shrink_literal(std::uint32_t block_level, lit_t lit);
    void reset_shrinkable();
    void ksat_bump_analyzed();
    void analyze_reason_side_literals();
    void analyze_reason_side_literal(std::size_t limit, lit_t lit);
    void mark_reason_side_literal(lit_t lit);
    // Calls f for each literal of the reason `a` except the implied one.
    template <typename F>
    void for_each_reason_literal(const assigned_t& a, lit_t implied, F&& f) const;
    void learn_deduced_clause();
    void learn(std::uint32_t jump, std::uint32_t glue);
    void ksat_update_learned(std::uint32_t glue, std::uint32_t size);

    // Decisions.
    void ksat_init_queue();
    void queue_enqueue(std::uint32_t idx);
    void ksat_move_to_front(std::uint32_t idx);
    void reassign_stamps();
    std::uint32_t last_enqueued_unassigned_variable();
    void ksat_reset_search_of_queue();
    void push_heap(std::uint32_t idx);
    void pop_heap(std::uint32_t idx);
    void heap_up(std::uint32_t idx);
    void heap_down(std::uint32_t idx);
    std::uint32_t largest_score_unassigned_variable();
    void bump_score(std::uint32_t idx);
    void rescale_scores();
    void ksat_update_scores();
    int decide_phase(std::uint32_t idx);
    void ksat_decide();

    // Schedule.
    std::uint8_t ksat_search();
    void start_search();
    void ksat_init_limits();
    void ksat_init_averages(averages_data& a);
    void ksat_update_smooth(smooth_data& s, double x);
    averages_data& averages() { return m_averages[m_stable ? 1 : 0]; }
    bool ksat_switching_search_mode() const;
    void ksat_switch_search_mode();
    void update_mode_limit();
    bool ksat_restarting();
    void ksat_restart();
    void ksat_update_focused_restart_limit();
    void ksat_init_reluctant();
    bool ksat_rephasing() const;
    void ksat_rephase();
    bool ksat_reducing() const;
    std::uint8_t ksat_reduce();
    bool ksat_compacting() const;
    // Sets (mark) or clears the reason flag of the large reasons at or after `start`.
    void ksat_mark_reason_clauses(ref_t start, bool mark);

    // Sparse collection of the arena from `start` on.
    void ksat_sparse_collect(bool compact, ref_t start);
    bool root_fixed(lit_t lit) const;
    bool root_satisfied(lit_t lit) const;
    // The literal of the compacted numbering, or INVALID_LIT for a dropped variable.
    lit_t map_lit(lit_t lit) const;
    void flush_watched_clauses_by_literal(lit_t lit, bool compact, ref_t start);
    ref_t sparse_sweep_garbage_clauses(bool compact, ref_t start);
    void write_clause(ref_t p, std::uint32_t glue, std::uint8_t flags, std::uint32_t used,
                      const std::vector<lit_t>& lits);
    void update_large_reason(lit_t forced, ref_t ref);
    void move_redundant_clauses_to_end(ref_t ref);
    // Cuts the arena to `end` words (an end beyond the arena is an error and changes nothing).
    void set_arena_end(ref_t end);
    // Dense collection: garbage clauses leave the arena, the watch lists stay as they are.
    void ksat_dense_collect();
    void dense_sweep_garbage_clauses();
    // Compaction of the variable numbering.
    std::uint32_t ksat_compact_literals(lit_t& mfixed);
    void ksat_finalize_compacting(std::uint32_t new_vars, lit_t mfixed);
    void reimport_literal(int e, lit_t new_lit);
    std::uint32_t map_idx(std::uint32_t idx) const;
    void compact_trail();
    void compact_units(lit_t mfixed);
    void compact_queue(const std::vector<std::uint32_t>& map);
    void compact_scores(std::uint32_t new_vars, const std::vector<std::uint32_t>& map);
    void compact_frames();
    void compact_export(std::uint32_t new_vars, const std::vector<std::uint32_t>& map);
    void compact_best_and_target_values(std::uint32_t removed);
    bool compacting() const { return m_compacting; }
    // An old literal in the new numbering while finalizing.
    lit_t mapped_literal(lit_t lit) const {
        const lit_t m = m_compact_map[lit_idx(lit)];
        return m == INVALID_LIT ? INVALID_LIT : m ^ (lit & 1u);
    }
    void rewatch_clauses(ref_t start);
    std::uint64_t stat(stat_id which) const { return m_stats.value(which); }
    void update_conflict_limit(param_id param, std::int32_t interval, stat_id counter, int power, bool square_root,
                               std::uint64_t& limit);

    // Parameters and settings.
    std::shared_ptr<zb::store::param_store> m_params;
    std::shared_ptr<zb::store::param_store> m_given_params;
    settings_t m_set;
    bool m_debug_mode = false, m_quiet = false, m_metrics = false, m_proving = false, m_checking = false;
    std::int32_t m_log_level = 0;
    std::int32_t m_search_tick_counter = 0;
    std::int32_t m_input_lits_counter = 0;
    double m_search_time_limit = 0.0;
    std::uint64_t m_search_start_us = 0;
    std::shared_ptr<const zb::events::timer> m_global_timer;

    statistic_store m_stats;
    zb::random_generator m_random;
    std::shared_ptr<proof_t> m_proof;
    std::vector<int> m_proof_line;
    std::vector<int> m_original;  // external literals of the clause being added (recording)
    std::shared_ptr<checker_t> m_checker;
    profile_system m_profile;
    std::vector<int> m_original_literals;  // input clauses, each closed by 0, while checking

    // Variables.
    std::uint32_t m_vars = 0;
    std::uint32_t m_size = 0;    // capacity of the variable tables
    std::uint32_t m_active = 0;  // variables with the active flag
    std::uint32_t m_unassigned = 0;
    std::vector<std::uint8_t> m_flags;         // by variable: var_flag bits
    std::vector<int> m_external_units;         // external literals fixed at the root, in order
    std::vector<std::int8_t> m_eliminated_values;
    std::vector<import_t> m_imports;  // by external variable
    std::vector<int> m_exports;       // by internal variable
    std::vector<std::int8_t> m_values;  // by literal
    std::vector<std::int8_t> m_marks;   // by literal, while a clause is added
    std::vector<assigned_t> m_assigned;
    std::vector<std::int8_t> m_saved, m_target, m_best;
    std::uint32_t m_target_assigned = 0, m_best_assigned = 0;

    // Clauses.
    std::vector<dsize_t> m_arena;
    std::vector<watch_block> m_watches;  // by literal, regions of m_watch_store
    watch_store m_watch_store;
    bool m_watching = true;
    bool m_checking_vectors = false;  // debug mode with the watch self-check  // large clauses watched (off: full occurrence lists)
    struct delayed_watch {
        lit_t watch;
        lit_t blocking;
        ref_t ref;
    };
    std::vector<delayed_watch> m_delayed;  // large watches found during a block's scan
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_defrag_order;
    std::vector<lit_t> m_clause;                  // the clause being added or learned
    std::vector<lit_t> m_added_literals, m_removed_literals, m_sweep_literals;
    bool m_compacting = false;
    std::vector<lit_t> m_compact_map;  // by old variable while finalizing  // clause images for the checker and the proof
    bool m_clause_satisfied = false, m_clause_shrunken = false, m_clause_trivial = false;
    ref_t m_first_reducible = INVALID_REF;
    ref_t m_last_irredundant = INVALID_REF;
    bool m_inconsistent = false;
    bool m_iterating = false;

    // Trail.
    std::vector<lit_t> m_trail;
    std::vector<frame_t> m_frames;
    std::uint32_t m_propagated = 0;
    std::uint32_t m_unflushed = 0;  // root-level assignments since the trail was last flushed
    struct conflict_t {
        ref_t ref = INVALID_REF;  // large clause, or INVALID_REF for the binary clause (a, b)
        lit_t a = INVALID_LIT;
        lit_t b = INVALID_LIT;
        bool redundant = false;  // of the binary clause
    } m_conflict;
    std::uint32_t m_resolvent_size = 0;   // non-root literals of the current resolvent
    std::uint32_t m_antecedent_size = 0;  // non-root literals met resolving the last reason

    // Analysis.
    std::vector<std::uint32_t> m_analyzed;
    std::vector<std::uint32_t> m_level_seen;  // by level: literals of the learned clause at it
    std::vector<std::uint32_t> m_levels;      // levels touched
    std::vector<std::uint32_t> m_minimize_stack;
    std::vector<std::uint32_t> m_shrinkable;  // variables marked shrinkable
    std::vector<std::uint32_t> m_minimized;   // variables marked poisoned or removable
    std::vector<std::uint8_t> m_promote_mark;  // by level, while a glue is recomputed
    std::vector<std::uint32_t> m_promote_levels;
    // Delay of reason-side bumping: analyses left to skip, and the current delay.
    struct bump_reasons_delay {
        std::uint32_t count = 0;
        std::uint32_t current = 0;
    } m_bump_reasons;

    // Queue (focused mode).
    std::vector<std::int32_t> m_prev, m_next;
    std::vector<std::uint32_t> m_stamp;
    std::int32_t m_queue_first = -1, m_queue_last = -1, m_search_index = -1;
    std::uint32_t m_queue_stamp = 0, m_search_stamp = 0;
    std::vector<std::uint64_t> m_ranks;

    // Heap (stable mode).
    std::vector<double> m_scores;
    std::vector<std::uint32_t> m_heap;
    std::vector<std::uint32_t> m_heap_pos;
    double m_score_increment = 1.0;

    // Modes and limits.
    bool m_stable = false;
    averages_data m_averages[2];
    reluctant_t m_reluctant;
    std::uint64_t m_mode_conflicts_limit = 0, m_mode_ticks_limit = 0, m_mode_ticks_delta = 0, m_mode_ticks = 0;
    std::uint64_t m_restart_limit = 0, m_reduce_limit = 0, m_rephase_limit = 0;
    inprocessing_limits m_limits;
    // The extension is made once, when the first eliminated value is asked for.
    extension_store m_extension;
    std::vector<lit_t> m_resolvents;           // resolvents, each ended by INVALID_LIT
    std::vector<lit_t> m_elim_bin[2], m_elim_scratch[2];
    std::vector<ref_t> m_elim_large[2];
    std::vector<std::uint8_t> m_elim_marks;    // by literal
    std::vector<std::uint8_t> m_gate_flag[2];  // by occurrence of each side: a gate clause
    bool m_resolve_gate = false;
    lit_t m_elim_pivot = INVALID_LIT;
    std::vector<std::uint32_t> m_added_lemmas;  // count then literals, per lemma of a definition unit
    std::vector<lit_t> m_forward_new_binaries;
    std::vector<lit_t> m_delayed_units;
    // Substitution scratch, kept between rounds to avoid reallocation.
    bool m_large_after_binary = false;  // every watch list: binary watches before large ones
    std::vector<lit_t> m_representatives;
    std::vector<std::uint32_t> m_subst_visit, m_subst_reach;
    std::vector<lit_t> m_subst_scc, m_subst_work, m_subst_units, m_subst_clause, m_subst_old;
    std::vector<bool> m_subst_bits;
    std::vector<litwatch> m_subst_deletions;
    std::vector<litpair> m_subst_removals;
    std::vector<watch_unit> m_subst_moved;
    std::vector<ref_t> m_subst_unit_clauses;
    // Backbone scratch: candidates, units, reasons by variable, analysis marks.
    std::vector<lit_t> m_backbone_candidates, m_backbone_units, m_backbone_reason;
    std::vector<std::uint32_t> m_backbone_marked;
    std::vector<ref_t> m_forward_candidates;
    // The kit of the technique using it (an elimination with definitions
    // on, or a sweeping round), and the variables a sweeping round left
    // unswept (swept first by the next round).
    std::shared_ptr<kit> m_kit;
    std::vector<std::uint32_t> m_sweep_schedule;
    // Vivification scratch, kept between rounds to avoid reallocation.
    std::vector<ref_t> m_vivify_schedule;
    std::vector<std::uint32_t> m_vivify_counts;
    std::vector<lit_t> m_vivify_lits, m_vivify_analyzed, m_vivify_old;
    std::vector<std::int8_t> m_vivify_marks;          // by literal
    std::vector<std::uint8_t> m_vivify_redundant_reason;  // by variable: binary reason learned
    bool m_vivifying = false;
    bool m_conflict_redundant = false;  // a binary conflict of probing propagation is learned
    bool m_conflict_limit_set = false, m_decision_limit_set = false;
    std::uint64_t m_conflict_limit = 0, m_decision_limit = 0;
    bool conflict_limit_hit() const { return m_conflict_limit_set && stat(stat_id::conflicts) >= m_conflict_limit; }
    bool decision_limit_hit() const { return m_decision_limit_set && stat(stat_id::decisions) >= m_decision_limit; }
};

}  // namespace kis
