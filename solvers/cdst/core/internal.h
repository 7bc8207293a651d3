/*
 * Declares the complete state of a CDCL-style SAT solver, together with the small inline helpers
 * that index it and the methods that search, simplify and log proofs over it. The methods pass
 * little to each other by argument: an assignment goes into the shared values, trail and variable
 * records, and propagation, conflict analysis, decisions and backtracking read and change those
 * same members. The inprocessing techniques work on the same clause list and borrow per-literal
 * tables that have matching init and reset calls. Clause addresses are held in many places at
 * once, so code that frees or moves a clause has to bring the other holders up to date.
 */
#pragma once
// cdst::InternalState: everything the CDST search works on. Variables are
// dense internal indices 1..max_var; the external layer maps the caller's
// literals onto them. Clauses live in one list (`clauses`), watched by their
// first two literals; binary clauses are propagated from the watch alone.
// Values are indexed by the signed literal itself. One state per solver,
// used by one thread; only `termination_forced` may be set from another.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/services/algorithm_types.h"
#include "core/base/zb_vector.h"
#include "core/events/timer.h"
#include "core/services/i_param_manager.h"
#include "solvers/cdst/core/profile.h"
#include "solvers/cdst/core/support.h"
#include "solvers/cdst/core/types.h"

namespace cdst {

class Eliminator;
struct Vivifier;
struct Walker;
struct Blocker;
struct Coveror;
struct Decomposition;
struct Conditioning;

// Candidates of one instantiation round: a literal and the clause it might
// leave, collected while the elimination round has occurrence lists.
struct Instantiator {
    struct Candidate {
        int lit = 0;
        std::uint64_t size = 0;
        std::uint64_t negoccs = 0;
        // Borrowed pointer: the clause store owns the clause, so a candidate is usable only while
        // that clause is neither freed nor moved to other storage.
        Clause* clause = nullptr;
    };
    zb::zb_vector<Candidate> candidates;
};
// Declared by name only, because this header uses them through pointers and references. A
// shared_ptr member may also name an incomplete type; the complete type is needed where the object
// is created.
class External;
class ExternalPropagator;
class Proof;
class Tracer;
class Checker;
class LratBuilder;
class LratChecker;

using status = zb::result_status;

// Options copied once when the state is built.
struct Options {
    // No member has an initializer of its own. The state declares `opts` with empty braces, so
    // every switch is false and every number zero until the options are read; a check made before
    // that sees a solver with every technique switched off.
    bool log_sort, log1, quiet_mode;
    int verbose_level;
    bool report, walk_use, flush_use, restart, restart_reuse_trail, rephasing, force_phase, phase_use, probe_use,
        elim_use, condition_use, compact_use, bump_use, chrono_use, reducing, subsume, inprocessing, vivify, score,
        minimize, shrink_reap, bump_reason, otfs_use, block_use, eager_subsume, chrono_always, chrono_reuse_trail,
        stabilize, stabilize_only, elim_limited, instantiate, report_all, vivify_instant, lrat_use,
        lrat_external_use, check_proof_lrat, probe_hbr;
    int shrink_count, bump_reason_depth, reduce_tier1_glue, reduce_tier2_glue;
    std::int64_t radix_sort_limit;
    int score_factor, chrono_level_limit, minimize_depth, block_min_clause_limit, block_max_clause_limit,
        stabilize_factor, stabilize_interval, stabilize_max_int, subsume_interval, eager_subsume_limit,
        block_occur_limit, elim_prod, elim_sum, elim_clause_limit, elim_occur_limit, elim_min_eff, elim_max_eff,
        elim_rel_eff, elim_bound_min, elim_bound_max, elim_rounds, elim_interval, vivify_min_eff, vivify_max_eff,
        vivify_rel_eff, vivify_redundant_eff;
    int target_mode, walk_min_eff, walk_max_eff, walk_rel_eff;

    void read();
};

struct Phases {
    zb::zb_vector<signed char> saved, target, best, previous, forced, minimum, previous_walk;
};

class InternalState;

// Comparator of the score heap. It carries a pointer to the state because the heap holds plain
// variable indices and the data to compare them by lives in the state.
struct score_smaller {
    // Has no default value, so the state's constructor must bind it to the state under
    // construction before the heap makes its first comparison.
    const InternalState* state;
    bool operator()(unsigned a, unsigned b) const;
};

class InternalState {
public:
    InternalState();
    ~InternalState();
    // A memberwise copy would share the raw `values` block between two states and leave the copied
    // heap comparator pointing at the first one, so copying is ruled out. No move operations are
    // generated either, which keeps the address of a state stable for its whole life.
    InternalState(const InternalState&) = delete;
    InternalState& operator=(const InternalState&) = delete;

    // ---- literal helpers -------------------------------------------------
    static int vidx(int lit) { return std::abs(lit); }
    // Maps a signed literal to a non-negative table index, with both signs of a variable side by
    // side: 3 gives 6 and -3 gives 7. Variables start at 1, so slots 0 and 1 stay unused, and a
    // table indexed this way needs 2 * (max_var + 1) entries.
    static std::size_t vlit(int lit) {
        return 2u * static_cast<std::size_t>(std::abs(lit)) + (lit < 0 ? 1u : 0u);
    }
    // Reads the slot of the literal itself, with no sign flip. This works only because an
    // assignment writes both slots of a variable with opposite signs; writing just one would make
    // val(lit) and val(-lit) disagree.
    signed char val(int lit) const { return values[lit]; }
    // Both signs share one record, so var(5) and var(-5) are the same object. The returned
    // reference points into a table that can grow, so do not hold it across a call that adds
    // variables.
    Var& var(int lit) { return var_table[static_cast<std::size_t>(vidx(lit))]; }
    const Var& var(int lit) const { return var_table[static_cast<std::size_t>(vidx(lit))]; }
    Flags& flags(int lit) { return flag_table[static_cast<std::size_t>(vidx(lit))]; }
    const Flags& flags(int lit) const { return flag_table[static_cast<std::size_t>(vidx(lit))]; }
    // Holds the watches placed on `lit` itself, not on its negation: watch_literal(lit, ...)
    // appends to exactly this list. The list to visit when `lit` becomes false is therefore
    // watch_list(lit).
    zb::zb_vector<Watch>& watch_list(int lit) { return watches[vlit(lit)]; }
    // The control stack has one entry for the root and one for each level opened after it, so a
    // size of 1 is level 0 and a size of 4 is level 3. With an empty stack the result would be -1,
    // so the root entry must exist before levels are compared.
    int level() const { return static_cast<int>(control.size()) - 1; }
    // The value is tested first, so the level stored for an unassigned variable has no influence
    // on the result.
    bool fixed_true(int lit) const { return values[lit] > 0 && var(lit).level == 0; }
    // 1 true at the root, -1 false at the root, else 0.
    int fixed(int lit) const {
        const signed char v = values[lit];
        // Assignments above the root can be undone and count as unknown here. If variable 4 is
        // true at level 0, fixed(-4) gives -1; if it became true at level 3, fixed(-4) gives 0
        // although val(-4) is -1.
        if (v == 0 || var(lit).level != 0) return 0;
        return v;
    }
    // Needs both the option and the current mode. The answer therefore changes as soon as `stable`
    // is flipped, with no other call in between, so do not cache it across a mode switch.
    bool scores_in_use() const { return stable && opts.score; }
    // Setting `lrat_external_use` turns this off even when `lrat_use` is on, so code that collects
    // chains should ask this method rather than test `lrat_use` alone.
    bool lrat() const { return opts.lrat_use && !opts.lrat_external_use; }

    // ---- variables (state.cpp) -------------------------------------------
    void init_vars(int new_max_var);
    void enlarge(int new_max_var);
    void enlarge_vals(std::size_t new_capacity);
    void reserve_ids(unsigned count);
    void add_original_lit(int lit);
    void mark_fixed(int lit);
    void mark_eliminated(int lit);
    void mark_substituted(int lit);
    void mark_pure(int lit);
    void mark_active(int lit);
    void reactivate(int lit);
    void reset_subsume_bits();
    // Only stores the number of seconds; no timer is started or changed here. The member starts at
    // 86400 seconds, which is 24 hours.
    void set_search_time_limit(double seconds) { search_time_limit = seconds; }
    void restore_time_limit();
    static std::size_t grown_capacity(std::size_t old_capacity, std::size_t need);

    // ---- clause store (clauses.cpp) --------------------------------------
    Clause* new_clause(bool red, int glue);
    // Like the other creators that take only flags and a glue, this has no parameter for the
    // literals. They are handed over through the state, so the shared literal buffer must hold
    // exactly the wanted clause at the time of the call.
    Clause* new_learned_redundant_clause(int glue);
    Clause* new_hyper_binary_resolved_clause(bool red, int glue);
    Clause* new_clause_as(const Clause* other);
    Clause* new_hyper_ternary_resolved_clause(bool red);
    Clause* new_resolved_irredundant_clause();
    int clause_contains_fixed_literal(const Clause* c) const;
    void add_new_original_clause(unsigned id);
    void assign_original_unit(unsigned id, int lit);
    void mark_added(Clause* c);
    void promote_clause(Clause* c, int new_glue);
    std::size_t shrink_clause(Clause* c, int new_size);
    // Marking is a step apart from freeing: watches and reasons may still hold the address of a
    // marked clause, so its storage has to stay until those references have been dropped.
    void mark_garbage(Clause* c);
    void delete_clause(Clause* c);
    void deallocate_clause(Clause* c);
    void remove_falsified_literals(Clause* c);
    void mark_satisfied_clauses_as_garbage();
    void protect_reasons();
    void unprotect_reasons();
    // A reason is a raw clause address. Once clauses have been copied to new storage, the reasons
    // of assigned variables must be redirected before the old storage goes away, or conflict
    // analysis would follow dangling pointers.
    void update_reason_references();
    void flush_watches(int lit, zb::zb_vector<Watch>& saved);
    void flush_all_occs_and_watches();
    std::size_t flush_occs(int lit);
    void init_occs();
    void reset_occs();
    void init_noccs();
    void reset_noccs();
    // Makes no size check of its own, so the lists must have been set up for the current variables
    // first. The reference is good only until the table of lists is resized or reset.
    zb::zb_vector<Clause*>& occs(int lit) { return occurrence_lists[vlit(lit)]; }
    // Returns a reference so that callers can count up and down in place. It is a counter separate
    // from the list that occs() returns, and changing one does not change the other.
    std::int64_t& noccs(int lit) { return occurrence_counts[vlit(lit)]; }
    void copy_clause(Clause* c);
    void delete_garbage_clauses();
    void copy_non_garbage_clauses();
    bool arenaing() const;
    void garbage_collection();
    void all_clauses_to_string(std::string& text) const;

    // ---- propagation (propagate.cpp) -------------------------------------
    void init_watches();
    void init_watches_ex(std::size_t n);
    void clear_watches();
    void reset_watches();
    // The watch is given the clause size as it is at this moment, so that propagation can
    // recognise a binary clause without reading the clause. If the clause shrinks later, the watch
    // does not follow by itself and has to be renewed.
    void watch_literal(int lit, int blit, Clause* c) { watch_list(lit).push_back(Watch{c, blit, c->size}); }
    // A replacement watch for a long clause whose second watched literal went
    // false: the first literal not false from the saved position on, then
    // from the third literal up to it. Returns its value (negative when every
    // candidate is false) and sets `k` to its index and `r` to the literal.
    signed char replacement_watch(Clause* c, int& k, int& r) const {
        // The clause must have at least two literals, since std::clamp requires its lower bound 2
        // not to exceed `size`. With exactly two, neither loop runs: the result is -1, `k` is 2
        // and `r` is left as the caller passed it.
        const int* lits = c->lits();
        const int size = c->size;
        // Clamping keeps a saved position usable when it lies outside the current clause. With
        // size 5 and a saved position of 9, `pos` becomes 5, the first loop is skipped and the
        // second tests indices 2, 3 and 4. A position below 2 is raised to 2, because indices 0
        // and 1 are the watched literals themselves.
        const int pos = std::clamp(c->pos, 2, size);
        signed char v = -1;
        // Resuming at the saved position avoids testing the same false literals at the front again
        // on each visit. With size 6 and position 4, the order is 4, 5 here and then 2, 3 in the
        // second loop, so no index is tested twice.
        for (k = pos; k < size; ++k) {
            r = lits[k];
            v = values[r];
            // Zero and positive values are both accepted, so the caller must look at the result:
            // positive means the clause is already satisfied, zero means an unassigned literal was
            // found. The clause's saved position is not updated here; it moves on only if the
            // caller stores `k`.
            if (v >= 0) return v;
        }
        for (k = 2; k < pos; ++k) {
            r = lits[k];
            v = values[r];
            if (v >= 0) return v;
        }
        // Reached only when there is no replacement. `k` then equals `pos`, which can be one past
        // the last literal, and `r` is at most the last false literal tested, so neither may be
        // used as a new watch.
        return v;
    }
    void watch_clause(Clause* c) {
        // Each of the first two literals is watched with the other as its blocking literal. For a
        // binary clause the blocking literal is the whole rest of the clause, which is why the
        // watch alone is enough to propagate it. The clause must have at least two literals; a
        // unit has to be assigned instead.
        watch_literal((*c)[0], (*c)[1], c);
        watch_literal((*c)[1], (*c)[0], c);
    }
    void connect_watches(bool irredundant_only);
    void sort_watches();
    bool propagate();
    void search_assign(int lit, Clause* reason);
    void assign_at_level(int lit, Clause* reason, int lit_level);
    // A null reason stands for a unit. Decisions have a sentinel clause of their own in
    // `decision_reason`, so the two cases can be told apart by pointer.
    void assign_unit(int lit) { search_assign(lit, nullptr); }
    void search_assign_external(int lit);
    void learn_external_propagated_unit_clause(int lit) { mark_fixed(lit); }
    void search_assume_decision(int lit);
    void search_assign_driving(int lit, Clause* c);
    void build_chain_for_units(int lit, Clause* reason, bool forced);
    void build_chain_for_empty();
    void learn_unit_clause(int lit);

    // ---- analysis (analyze.cpp, minimize.cpp) ----------------------------
    void analyze();
    // The three counters are passed by reference from here on to analyze_literal, so they run on
    // over all the reasons of one analysis. They must be initialised once per conflict, not once
    // per reason.
    void analyze_reason(int uip, Clause* reason, int& open, int& resolvent_size, int& antecedent_size);
    void analyze_literal(int lit, int& open, int& resolvent_size, int& antecedent_size);
    int find_conflict_level(int& forced);
    int determine_actual_backtrack_level(int jump);
    Clause* new_driving_clause(int glue, int& jump);
    Clause* on_the_fly_strengthen(Clause* c, int uip);
    void otfs_strengthen_clause(Clause* c, int uip, int new_size);
    void otfs_subsume_clause(Clause* subsuming, Clause* subsumed);
    void eagerly_subsume_recently_learned_clauses(Clause* c);
    void learn_empty_clause();
    int recompute_glue(Clause* c);
    void bump_clause(Clause* c);
    void bump_variables();
    void bump_variable(int lit);
    void bump_queue(int lit);
    void bump_variable_score(int lit);
    void bump_variable_score_inc();
    void rescale_variable_scores();
    void bump_also_reason_literals(int lit, int depth);
    void clear_analyzed_literals();
    void clear_unit_analyzed_literals();
    void clear_analyzed_levels();
    void iterate() { iterating = false; }

    void minimize_clause();
    bool minimize_literal(int lit, int depth);
    void calculate_minimize_chain(int lit);
    void clear_minimized_literals();
    void shrink_and_minimize_clause();
    int minimize_and_shrink_block(int block_start, unsigned& total_shrunken, unsigned& total_minimized, int uip0);
    unsigned shrink_block(int block_start, int block_end, int blevel, unsigned& open, unsigned& block_minimized,
                          int uip0, unsigned max_trail);
    int shrink_literal(int lit, int blevel, unsigned max_trail);
    unsigned shrink_along_reason(int uip, int blevel, bool resolve_large_clauses, bool& block_failed,
                                 unsigned max_trail);
    unsigned shrunken_block_uip(int uip, int blevel, int block_start, int block_end, int uip0);
    void shrunken_block_no_uip(int block_start, int block_end, unsigned& block_minimized, int uip0);
    void mark_shrinkable_as_removable();

    // ---- external propagator (propagator.cpp) ----------------------------
    bool external_propagate();
    bool external_check_solution();
    int ask_decision();
    void move_literal_to_watch(bool position);

    // ---- decisions (decide.cpp) ------------------------------------------
    void init_queue(int old_max_var, int new_max_var);
    void queue_dequeue(int idx);
    void queue_enqueue(int idx);
    // Sets the search position and its stamp as a pair, because `bumped` is a copy and not a live
    // view. If variable 7 has stamp 42, the queue then holds 7 and 42; should the stamp of 7
    // change afterwards, this must be called again.
    void update_queue_unassigned(int idx) {
        queue.unassigned = idx;
        queue.bumped = bump_stamps[static_cast<std::size_t>(idx)];
    }
    void shuffle_queue();
    void shuffle_scores();
    int next_decision_variable();
    int next_decision_variable_on_queue();
    int next_decision_variable_with_best_score();
    int decide_phase(int idx, bool target);
    int likely_phase(int idx) { return decide_phase(idx, false); }
    bool better_decision(int a, int b) const;
    bool satisfied() const;
    status decide();
    void backtrack(int new_level);
    void update_target_and_best();

    // ---- schedules (schedule.cpp) ----------------------------------------
    void init_preprocessing_limits();
    void init_search_limits();
    bool limit(const char* name, int value);
    // The result of limit() is dropped here and in the four wrappers below, so a caller that needs
    // it has to call limit() directly.
    void limit_terminate(int value) { limit("terminate", value); }
    void limit_conflicts(int value) { limit("conflicts", value); }
    void limit_decisions(int value) { limit("decisions", value); }
    void limit_preprocessing(int value) { limit("preprocessing", value); }
    void limit_local_search(int value) { limit("localsearch", value); }
    static bool is_valid_limit(const char* name);
    void reset_limits();
    double scale(double x) const;
    std::int64_t scale1(double x) const;
    void init_averages();
    void swap_averages();
    // Not const, unlike rephasing() and reducing(): asking may change the state. Do not add an
    // extra call for logging or in an assertion, since the number and place of the calls can
    // matter.
    bool stabilizing();
    bool restarting();
    void restart();
    int reuse_trail();
    void reluctant_tick();
    bool rephasing() const;
    void rephase();
    char rephase_original();
    char rephase_inverted();
    char rephase_flipping();
    char rephase_random();
    char rephase_best();
    char rephase_walk();
    void copy_phases(zb::zb_vector<signed char>& dst);
    void clear_phases(zb::zb_vector<signed char>& dst);
    // The entry belongs to the variable and the literal's sign becomes the stored value:
    // do_phase(-7) sets entry 7 to -1. A later call with 7 overwrites it with 1, so the last
    // request wins.
    void do_phase(int lit) { phases.forced[static_cast<std::size_t>(vidx(lit))] = lit < 0 ? -1 : 1; }
    // Zero means that no phase is forced. The sign of `lit` does not matter, so do_unphase(7) also
    // withdraws an earlier do_phase(-7).
    void do_unphase(int lit) { phases.forced[static_cast<std::size_t>(vidx(lit))] = 0; }
    bool reducing() const;
    bool flushing() const;
    void reduce();
    bool propagate_out_of_order_units();
    void mark_useless_redundant_clauses_as_garbage();
    void mark_clauses_to_be_flushed();
    void report(char tag, int verbosity = 0);

    // ---- search (solve.cpp) ----------------------------------------------
    status solve(bool preprocess_only);
    status already_solved();
    status restore_clauses();
    bool preprocess_round(int round);
    status local_search();
    status local_search_round(std::int64_t round);
    status try_to_satisfy_formula_by_saved_phases();
    void produce_failed_assumptions();
    status cdcl_loop_with_inprocessing();
    bool search_limits_hit();
    bool terminated_asynchronously(unsigned factor = 1);
    // End of a solve: the clauses still present reach the proof observers.
    void finalize();

    // ---- proof (proof_hooks.cpp) -------------------------------------------
    void new_proof_on_demand();
    void build_full_lrat();
    // Starts internal checking: the forward checker and, by option, the LRAT
    // chain checker follow every later clause event.
    void check();
    // Creates the trace writer on `path`; false when the file is not open.
    bool trace(const std::string& path);
    // False when the trace file has not taken every byte of the proof.
    bool close_trace();
    bool flush_trace();
    bool has_tracer() const { return tracer != nullptr; }
    // The proof events of the search; each does nothing without a proof.
    void proof_derived(const Clause* c);
    void proof_deleted(const Clause* c);
    void proof_save_old(const Clause* c);
    void proof_strengthened(Clause* c);
    void proof_flush(Clause* c);
    // Clears a stop request so that it does not carry over into the next solve. A request that
    // arrived before this call is lost, so it belongs between solves and not inside the search
    // loop.
    void reset_solving() { termination_forced.exchange(false); }
    void report_solving(status res) { report(res == status::sat ? '1' : res == status::unsat ? '0' : '?'); }
    // ---- conditioning (condition.cpp) ----------------------------------------
    bool conditioning() const;
    void condition(bool update_limits);
    std::int64_t condition_round(std::int64_t effort);
    std::int64_t condition_extend_assignment();
    void condition_collect_candidates(Conditioning& r);
    bool condition_try_candidate(Conditioning& r, Clause* c);
    bool condition_follow_drops(Conditioning& r, const Clause* c, int& e, std::size_t& followed);
    void condition_assign(int lit);
    void condition_unassign(int lit);
    // Opens a decision level without a decision literal.
    void inc_decision_level();
    bool block();
    void block_literal(Blocker& b, int lit);
    bool cover();
    std::int64_t cover_round();
    bool cover_clause(Clause* c, Coveror& cov);
    bool cover_propagate_asymmetric(int lit, Clause* ignore, Coveror& cov);
    bool cover_propagate_covered(int lit, Coveror& cov);
    void asymmetric_literal_addition(int lit, Coveror& cov);
    void covered_literal_addition(int lit, Coveror& cov);
    void cover_push_extension(int lit, Coveror& cov);
    void collect_instantiation_candidates(Instantiator& inst);
    void instantiate(Instantiator& inst);
    bool instantiate_candidate(int lit, Clause* c);
    bool inst_propagate();
    void unwatch_clause(Clause* c);
    void find_gate_clauses(Eliminator& e, int pivot);
    void unmark_gate_clauses(Eliminator& e);

    // ---- literal marks (one signed byte per variable) ---------------------
    int marked(int lit) const {
        // Turns the variable's mark into an answer about this literal: 1 if the literal itself is
        // marked, -1 if its negation is, 0 if neither. After mark(-3) the byte is -1, so
        // marked(-3) gives 1 and marked(3) gives -1.
        const int m = marks[static_cast<std::size_t>(vidx(lit))];
        return lit < 0 ? -m : m;
    }
    // One byte cannot hold both signs, so marking -3 after 3 replaces the first mark. Code that
    // looks for a literal and its negation in one clause must call marked() before it marks.
    void mark(int lit) { marks[static_cast<std::size_t>(vidx(lit))] = static_cast<signed char>(lit < 0 ? -1 : 1); }
    // Clears the variable whichever sign was marked. Marks are shared by many techniques, so each
    // user has to leave them at zero for the next one.
    void unmark(int lit) { marks[static_cast<std::size_t>(vidx(lit))] = 0; }
    void set_elim_mark(int lit);

    // ---- bounded variable elimination (elim.cpp) --------------------------
    bool eliminating() const;
    void elim(bool update_limits);
    int elim_round(bool& completed);
    void try_to_eliminate_variable(Eliminator& e, int pivot);
    bool elim_resolvents_are_bounded(Eliminator& e, int pivot);
    void elim_add_resolvents(Eliminator& e, int pivot);
    bool resolve_clauses(Eliminator& e, Clause* c, int pivot, Clause* d, bool propagate_units);
    void elim_on_the_fly_self_subsumption(Eliminator& e, Clause* c, int pivot);
    void elim_propagate(Eliminator& e, int unit);
    void elim_update_added_clause(Eliminator& e, Clause* c);
    void elim_update_removed_lit(Eliminator& e, int lit);
    void elim_update_removed_clause(Eliminator& e, Clause* c, int except);
    void mark_eliminated_clauses_as_garbage(Eliminator& e, int pivot);
    void mark_redundant_clauses_with_eliminated_variables_as_garbage();
    void increase_elimination_bound();
    void elim_backward_clauses(Eliminator& e);
    void elim_backward_clause(Eliminator& e, Clause* c);

    // ---- binary implication lists and duplicate binaries (dedup.cpp) -----
    void init_bins();
    void reset_bins();
    zb::zb_vector<bin_t>& bins(int lit) { return binary_lists[vlit(lit)]; }
    void mark_duplicated_binary_clauses_as_garbage();

    // ---- equivalent-literal substitution (decompose.cpp) -----------------
    void decompose();
    bool decompose_round();
    std::int64_t decompose_find_classes(Decomposition& dec);
    void decompose_paths_to_representative(Decomposition& dec, const zb::zb_vector<int>& scc, std::size_t bottom, int p,
                                           int repr, zb::zb_vector<int>& work);
    bool decompose_rewrite_clauses(const Decomposition& dec);
    bool decompose_rewrite_in_place(Clause* c);
    void decompose_substitute(const Decomposition& dec);
    void mark_removed(const Clause* c, int except);
    void binary_path_chain(int from, int to, zb::zb_vector<unsigned>& out);

    // ---- failed-literal probing (probe.cpp) --------------------------------
    bool probing() const;
    void probe(bool update_limits);
    bool probe_round();
    bool is_binary_clause(const Clause* c, int& a, int& b) const;
    void count_binary_occurrences();
    void sort_probes();
    void generate_probes();
    void flush_probes();
    int next_probe();
    void probe_assign(int lit, int parent);
    void probe_assign_decision(int lit);
    // Parent 0 means that no literal implied this one; 0 is free for that use because literals are
    // never 0.
    void probe_assign_unit(int lit) { probe_assign(lit, 0); }
    void probe_lrat_for_units(int lit);
    void probe_propagate2();
    bool probe_propagate();
    int probe_parent(int lit) const;
    int probe_dominator(int a, int b);
    void probe_dominator_lrat(int dom, Clause* reason);
    int hyper_binary_resolve(Clause* reason);
    void failed_literal(int probe_lit);
    bool probehbr_in_use() const;
    void init_probehbr_lrat();
    void clean_probehbr_lrat();
    void set_probehbr_lrat(int a, int b);
    void get_probehbr_lrat(int a, int b);
    zb::zb_vector<int> probes;
    Clause* next_reason = nullptr;
    // Chains of clause ids kept between set_probehbr_lrat and get_probehbr_lrat, which both name
    // an entry by a pair of literals.
    std::unordered_map<std::uint64_t, zb::zb_vector<unsigned>> probehbr_chains;

    // ---- vivification (vivify.cpp) ----------------------------------------
    void vivify();
    void vivify_round(bool redundant_mode, std::int64_t effort);
    bool consider_to_vivify_clause(const Clause* c, bool redundant_mode, int once) const;
    bool vivify_more_noccs(int a, int b);
    void vivify_clause(Vivifier& v, Clause* c);
    void vivify_assign(int lit, Clause* reason);
    void vivify_assume(int lit);
    bool vivify_propagate();
    void vivify_analyze_redundant(Vivifier& v, Clause* start, bool& only_binary);
    bool vivify_all_decisions(const Clause* c, int lit) const;
    void vivify_post_process_analysis(const Clause* c, int lit);
    void vivify_strengthen(Clause* c);
    void vivify_build_lrat(int lit, Clause* reason);

    // ---- lucky phases (lucky.cpp) -------------------------------------------
    status lucky_phases();
    status unlucky(status s);
    bool lucky_decide(int lit);
    status lucky_decide_all(int sign, bool forward, unsigned factor);
    status lucky_trivial(int sign);
    status lucky_horn(int sign);

    // ---- local search walk (walk.cpp) ---------------------------------------
    void walk();
    status walk_round(std::int64_t limit, bool use_previous);
    double walk_score(Walker& w, unsigned breaks) const;
    void walk_save_phases();
    unsigned walk_break_value(int lit);
    Clause* walk_pick_clause(Walker& w);
    int walk_pick_lit(Walker& w, Clause* c);
    void walk_flip_lit(Walker& w, int lit);

    // ---- hyper-ternary resolution and transitive reduction -----------------
    bool ternary();
    // `steps` and `resolvents` are references that are handed on to ternary_lit, so the same
    // counters run on across pivots instead of starting afresh for each one.
    bool ternary_round(std::int64_t& steps, std::int64_t& resolvents, std::size_t occur_limit);
    void ternary_lit(int pivot, std::int64_t& steps, std::int64_t& resolvents, std::size_t occur_limit);
    bool hyper_ternary_resolve(Clause* c, int pivot, Clause* d, std::size_t occur_limit);
    bool ternary_find_binary_clause(int a, int b, std::size_t occur_limit);
    bool ternary_find_ternary_clause(int a, int b, int c, std::size_t occur_limit);
    void transred();

    // ---- subsumption (subsume.cpp) ------------------------------------------
    bool subsuming() const;
    void subsume(bool update_limits);
    bool subsume_round();
    int subsume_check(Clause* d, bool strengthen);
    int subsume_try_candidate(Clause* c, Clause* binary_record, bool strengthen, zb::zb_vector<Clause*>& shrunken);
    void subsume_connect(Clause* c, std::size_t occur_limit, std::size_t bin_limit);
    void strengthen_clause(Clause* c, int lit);
    int lookahead();

    // ---- lookahead and cubes (lookahead.cpp) ------------------------------
    // The chosen literal, 0 when there is none, INT_MIN when inconsistent.
    int lookahead_probing();
    bool generate_cubes(CubesWithStatus& result, int depth, int min_depth);
    int most_occurring_literal();
    void lookahead_generate_probes();
    int lookahead_next_probe();
    void lookahead_populate_locc(raw_clause& out);
    int lookahead_locc(const raw_clause& loccs);
    bool lookahead_assumed(int lit) const;
    bool lookahead_due(int lit) const;
    bool terminating_asked() const;
    bool compacting() const;
    void compact();
    void compact_restore_assumptions(bool had_constraint);
    void compact_reset_counters(bool fixed_kept);
    void print_statistics() const;
    void print_resource_usage() const;

    // ---- simplifier modes (profile.cpp) -----------------------------------
    bool start_simplifier(profile_module m, int bit);
    bool stop_simplifier(profile_module m, int bit);
    bool start_inner_walk();
    bool stop_inner_walk();
    bool start_outer_walk();
    bool stop_outer_walk();

    // ---- assumptions (assume.cpp) ----------------------------------------
    void assume(int lit);
    void reset_assumptions();
    void freeze(int lit);
    void melt(int lit);
    // Freezing is counted and not a flag: after two freeze calls, one melt still leaves the
    // variable frozen, so the calls have to be paired. The count is kept per variable, so freezing
    // 5 protects -5 as well.
    bool frozen(int lit) const { return frozen_counts[static_cast<std::size_t>(vidx(lit))] != 0; }
    bool failed(int lit);
    void constrain(int lit);
    bool failed_constraint() const { return constraint_failed; }
    void reset_constraint();
    void failing();
    void assume_analyze_literal(int lit);
    void assume_analyze_reason(int lit, Clause* reason);

    // ---- flipping ----------------------------------------------------------
    bool flip(int ilit);
    bool flippable(int ilit);
    void proper_gate();

    // ---- state --------------------------------------------------------------
    int mode = 256;
    zb::store::i_param_manager* param_manager = nullptr;
    bool debug_build = false;
    Options opts{};
    bool inconsistent = false;
    bool iterating = false;
    bool local_searching = false;
    bool looking_ahead = false;
    bool preprocessing = false;
    bool reasons_protected = false;
    bool force_saved_phase = false;
    bool searching_lucky_phases = false;
    bool stable = false;
    bool propagator_connected = false;
    bool external_propagation_done = false;
    bool propagator_lazy = true;
    char rephased = 0;
    struct {
        // The counters are unsigned, so a countdown decremented at 0 would wrap to the largest
        // 64-bit number. It has to be tested before it is decremented.
        std::uint64_t u = 0, v = 0, limit = 0, period = 0, countdown = 0;
        bool trigger = false, limited = false;
    } reluctant;

    std::size_t var_capacity = 0;
    int max_var = 0;
    // Null until the first allocation, so val() must not be called before the tables have grown.
    // Because the pointer is centred it is not the address the allocator returned; the start of
    // the block lies `values_capacity` entries before it.
    signed char* values = nullptr;  // centred: values[-lit] and values[lit]
    // The half-size of the block `values` points into. It is set with
    // `values`, not with `var_capacity`: an allocation that fails while the
    // tables grow leaves the two apart, and the block is still freed right.
    std::size_t values_capacity = 0;
    unsigned clause_id = 0;
    // An empty pointer here and in the members below means that the part is not in use, which is
    // the test has_tracer() makes.
    std::shared_ptr<Proof> proof;
    std::shared_ptr<Tracer> tracer;
    std::shared_ptr<Checker> checker;
    std::shared_ptr<LratBuilder> lrat_builder;
    std::shared_ptr<LratChecker> lrat_checker;
    raw_clause proof_old_clause;
    unsigned original_id = 0;
    unsigned reserved_ids = 0;
    bool restoring = false;  // the clause being added is a restored one, not the caller's
    unsigned conflict_id = 0;
    std::uint64_t original_units = 0;
    std::uint64_t solving_calls = 0;

    zb::zb_vector<Var> var_table;
    zb::zb_vector<Flags> flag_table;
    Phases phases;
    zb::zb_vector<signed char> marks;
    zb::zb_vector<unsigned> frozen_counts;
    zb::zb_vector<int> internal_to_external;
    zb::zb_vector<unsigned> observed_counts;
    zb::zb_vector<Link> links;
    zb::zb_vector<double> scores;
    zb::zb_vector<std::int64_t> bump_stamps;
    zb::zb_vector<std::int64_t> glue_stamps;
    zb::zb_vector<int> parents;
    zb::zb_vector<unsigned> unit_ids;
    zb::zb_vector<int> probe_stamps;
    zb::zb_vector<zb::zb_vector<Watch>> watches;
    // Occurrence lists and counters of the inprocessing techniques, per literal.
    zb::zb_vector<zb::zb_vector<Clause*>> occurrence_lists;
    zb::zb_vector<std::int64_t> occurrence_counts;
    zb::zb_vector<zb::zb_vector<bin_t>> binary_lists;

    // Assigned literals in the order they were assigned. The order matters to analysis and
    // backtracking, so entries are appended at the end and not sorted by variable.
    zb::zb_vector<int> trail;
    zb::zb_vector<Level> control;
    // A position in the trail: literals before it have been propagated and those from it on are
    // still waiting. Whoever shortens the trail must also lower this position, or literals
    // assigned later would be skipped.
    std::size_t propagated = 0;
    std::size_t probe_propagated = 0;
    std::size_t full_propagated = 0;
    std::size_t notified = 0;
    std::size_t best_assigned = 0;
    std::size_t target_assigned = 0;
    std::size_t no_conflict_until = 0;
    // Null while there is no conflict. It borrows a clause from the store, so it has to be cleared
    // once the conflict is dealt with and before clauses are freed or moved.
    Clause* conflict = nullptr;
    Clause* ignored_clause = nullptr;
    Clause* external_reason = &s_external_reason_clause;
    // The address of a fixed object, used only to tell a decision from a propagated literal. It
    // does not come from the clause store, so it must not be marked, moved or freed like an
    // ordinary clause.
    Clause* decision_reason = &s_decision_reason_clause;

    // Shared buffer for the clause being built. Each user must leave it empty, or the next clause
    // starts with leftover literals.
    zb::zb_vector<int> clause;
    zb::zb_vector<int> original;
    zb::zb_vector<int> assumptions;
    zb::zb_vector<int> constraint;
    zb::zb_vector<int> levels;
    zb::zb_vector<int> analyzed;
    zb::zb_vector<int> unit_analyzed;
    zb::zb_vector<int> minimized;
    zb::zb_vector<int> shrinkable;
    zb::zb_vector<int> sort_buffer;     // scratch of the radix sorts
    zb::zb_vector<int> minimize_stack;  // explicit stack of the chain walk
    zb::zb_vector<Clause*> candidates;  // scratch of reduction
    bool constraint_failed = false;
    bool failed_marked = true;
    Reap reap;

    zb::zb_vector<unsigned> lrat_chain;
    // Holds clause addresses, unlike the neighbouring chains of ids, so its entries must be used
    // or turned into ids before the clauses are freed or moved.
    zb::zb_vector<Clause*> inst_chain;
    zb::zb_vector<unsigned> scratch_chain;
    zb::zb_vector<unsigned> minimize_chain;
    zb::zb_vector<unsigned> unit_chain;
    // Per constraint literal, the chain of its core clause (failed cores).
    zb::zb_vector<zb::zb_vector<unsigned>> constraint_chains;

    struct {
        // Variable indices, with 0 for none since variables start at 1. `unassigned` and `bumped`
        // belong together and are set as a pair by update_queue_unassigned.
        int first = 0, last = 0, unassigned = 0;
        std::int64_t bumped = 0;
    } queue;
    // On the same scale as `scores`. When the scores are scaled down to avoid overflow, this has
    // to shrink by the same factor, or the next bump would outweigh everything learned before.
    double score_increment = 1.0;
    heap<score_smaller> score_heap;

    // Holds plain pointers, so dropping an entry does not free the clause and destroying the
    // vector frees none of them. Watches, occurrence lists and reasons hold the same addresses.
    zb::zb_vector<Clause*> clauses;
    Arena arena;
    Averages averages;
    Limit limits;
    Last last;
    Inc increments;
    Stats stats;
    profile_system profiles;
    std::string prefix = "c ";
    std::atomic<bool> termination_forced{false};
    double search_time_limit = 86400;
    int restart_margin = 10;  // "cdst.restart_margin", read at every solve
    std::shared_ptr<zb::events::timer> global_timer;
    zb::events::timer search_timer;
    External* external = nullptr;
};

}  // namespace cdst
