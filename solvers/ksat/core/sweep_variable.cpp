// Sweeping one variable: its environment goes to the kit; models refine the
// backbone and equivalence candidates, flips drop candidates without a
// solve, and a candidate is accepted only when the solve under its negation
// is unsatisfiable. The clauses of that solve's core reach checker and proof
// ahead of the unit or binary clauses derived from them.

#include "core/services/algorithm_types.h"
#include "solvers/ksat/core/ksat_solver.h"
#include "solvers/ksat/core/sweep.h"

namespace kis {

namespace {

// Collects the clauses around one variable breadth first, gives them to the kit, and turns its
// answers into root units and equivalences. The first solve has no assumptions: if it is
// unsatisfiable the empty clause follows, otherwise its model seeds the lists backbone and
// partition. sweep_variable then works through backbone and after it partition, where flips and
// further models remove candidates and unsatisfiable solves confirm them. The core of such a solve
// passes through save_core, add_core and clear_core, in this order. clear_sweeper resets kit,
// environment and candidates before the next variable, while reprs lasts for the whole round.
constexpr std::uint8_t c_sat = static_cast<std::uint8_t>(zb::result_status::sat);
constexpr std::uint8_t c_unsat = static_cast<std::uint8_t>(zb::result_status::unsat);

}  // namespace

bool sweeper_t::kit_has_model() const { return kit->status() == c_sat; }

// Representatives ---------------------------------------------------------------

lit_t sweeper_t::sweep_repr(lit_t lit) {
    lit_t root = lit;
    while (reprs[root] != root) root = reprs[root];
    for (lit_t p = lit; p != root;) {
        const lit_t up = reprs[p];
        reprs[p] = root;
        reprs[lit_not(p)] = lit_not(root);
        p = up;
    }
    return root;
}

// Environment -------------------------------------------------------------------

void sweeper_t::add_literal_to_environment(std::uint32_t depth, lit_t lit) {
    if (sweep_repr(lit) != lit) return;
    const std::uint32_t var = lit_idx(lit);
    if (depths[var] != 0) return;
    // Stored one higher than the layer, because 0 stands for a variable outside the environment;
    // the start variable gets 1.
    depths[var] = depth + 1;
    env_vars.push_back(var);
}

// Consumes scratch_clause: its variables join the environment, the kit gets the clause, and the
// buffer is empty again for the next one.
void sweeper_t::sweep_clause(std::uint32_t depth) {
    for (const lit_t lit : scratch_clause) add_literal_to_environment(depth, lit);
    kit->kit_clause(scratch_clause.size(), scratch_clause.data());
    scratch_clause.clear();
    ++encoded;
}

void sweeper_t::sweep_binary(std::uint32_t depth, lit_t lit, lit_t other) {
    if (sweep_repr(lit) != lit || sweep_repr(other) != other) return;
    if (solver->val(other) > 0) return;
    const std::uint32_t other_depth = depths[lit_idx(other)];
    // Variables are expanded in order of depth, so a smaller depth on the other side means its
    // list was read earlier. With lit at 3 and other at 2 the clause is skipped; at equal depths
    // it can reach the kit from both sides.
    if (other_depth != 0 && other_depth < depths[lit_idx(lit)]) return;  // encoded from the other side
    scratch_clause.push_back(lit);
    scratch_clause.push_back(other);
    sweep_clause(depth);
}

void sweeper_t::sweep_reference(std::uint32_t depth, ref_t ref) {
    std::uint8_t& flags = solver->hdr(ref);
    // A large clause is listed under several of its literals; the swept flag lets it in once per
    // environment, and env_refs remembers where the flag must be removed.
    if (flags & (clause_header::swept | clause_header::garbage)) return;
    const std::uint32_t size = solver->csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = solver->clit(ref, i);
        const std::int8_t value = solver->val(lit);
        if (value > 0) {
            solver->ksat_mark_clause_as_garbage(ref);
            // Literals gathered before the satisfied one was met must go, or they would become
            // part of the next clause.
            scratch_clause.clear();
            return;
        }
        // Root-falsified literals are left out, so the kit sees the shortened clause.
        if (value < 0) continue;
        scratch_clause.push_back(lit);
    }
    env_refs.push_back(ref);
    solver->hdr(ref) |= clause_header::swept;
    sweep_clause(depth);
}

// One variable -------------------------------------------------------------------

bool sweeper_t::sweep_variable(std::uint32_t var) {
    // A variable already replaced by another literal has nothing to sweep.
    if (!active(var) || reprs[pos_lit(var)] != pos_lit(var)) return true;
    solver->m_stats.inc(stat_id::sweep_variables);
    add_literal_to_environment(0, pos_lit(var));
    const std::vector<watch_unit>& stack = solver->m_watch_store.stack_data;
    std::uint32_t depth = 1;
    // `end` is where the current layer stops in env_vars. Starting with [x], the clauses of x may
    // add y and z; at i = 1 the depth becomes 2 and end becomes 3, so y and z form the next layer.
    // With limit_depth 1 just the clauses of x are encoded.
    std::size_t end = 1;
    bool full = false;
    for (std::size_t i = 0; !full; ++i) {
        if (encoded >= limit_clauses) break;
        if (i == end) {
            if (depth >= limit_depth || i == env_vars.size()) break;
            ++depth;
            end = env_vars.size();
        }
        const std::uint32_t u = env_vars[i];
        for (int sign = 0; sign < 2 && !full; ++sign) {
            const lit_t lit = pos_lit(u) + static_cast<lit_t>(sign);
            const watch_block& block = solver->m_watches[lit];
            for (std::uint64_t k = 0; k < block.size; ++k) {
                const watch_unit w = stack[block.begin + k];
                if (w.binary()) {
                    sweep_binary(depth, lit, w.value());
                } else {
                    sweep_reference(depth, w.value());
                }
                // Tested after a whole clause has gone in, so the environment may end up somewhat
                // larger than limit_vars.
                if (env_vars.size() >= limit_vars) {
                    full = true;
                    break;
                }
            }
        }
    }
    bool interrupted = false;
    // An undecided first solve yields no candidates, and control goes straight to the clean-up.
    const std::uint8_t result = sweep_solve();
    if (result == c_unsat) {
        sweep_empty_clause();
    } else if (result == c_sat) {
        init_backbone_and_partition();
        while (!backbone.empty()) {
            if (solver->check_terminate(11) || solver->m_inconsistent || kit_ticks_limit_hit("backbone")) {
                interrupted = true;
                break;
            }
            flip_backbone_literals();
            if (solver->check_terminate(12) || kit_ticks_limit_hit("backbone")) {
                interrupted = true;
                break;
            }
            // The flips may have removed the last candidate, in which case back() must not be
            // called.
            if (backbone.empty()) break;
            const lit_t lit = backbone.back();
            backbone.pop_back();
            if (active(lit_idx(lit))) sweep_backbone_candidate(lit);
        }
        while (!interrupted && !partition.empty()) {
            if (solver->check_terminate(13) || solver->m_inconsistent || kit_ticks_limit_hit("partition")) {
                interrupted = true;
                break;
            }
            flip_partition_literals();
            if (solver->check_terminate(14) || kit_ticks_limit_hit("partition")) {
                interrupted = true;
                break;
            }
            if (partition.empty()) break;
            // A class needs two literals and its end marker, so fewer than three entries cannot
            // hold a pair.
            if (partition.size() < 3) {
                partition.clear();
                break;
            }
            const std::size_t n = partition.size();
            // The last entry is the end marker, so these are the last two literals of the last
            // class. Working at the back lets entries be dropped without moving the rest.
            sweep_equivalence_candidates(partition[n - 3], partition[n - 2]);
        }
    }
    sweep_variable_end();
    return !interrupted;
}

// Cleans up first, then propagates units still waiting on the trail, so that the next variable
// starts from propagated values. Runs for interrupted sweeps too.
void sweeper_t::sweep_variable_end() {
    clear_sweeper();
    if (!solver->m_inconsistent && solver->m_propagated < solver->m_trail.size()) solver->eliminate_propagate();
}

// Assumptions must be set before the call and count for this solve alone. Random phases make the
// models vary, which helps to separate more candidates.
std::uint8_t sweeper_t::sweep_solve() {
    kit->kit_randomize_phases();
    solver->m_stats.inc(stat_id::sweep_solved);
    const std::uint8_t result = kit->kit_solve();
    if (result == c_sat) solver->m_stats.inc(stat_id::sweep_sat);
    if (result == c_unsat) solver->m_stats.inc(stat_id::sweep_unsat);
    return result;
}

// Backbone -------------------------------------------------------------------------

void sweeper_t::init_backbone_and_partition() {
    for (const std::uint32_t var : env_vars) {
        if (!active(var)) continue;
        const lit_t lit = kit->kit_value(pos_lit(var)) < 0 ? lit_not(pos_lit(var)) : pos_lit(var);
        backbone.push_back(lit);
        partition.push_back(lit);
    }
    partition.push_back(INVALID_LIT);
}

void sweeper_t::flip_backbone_literals() {
    if (!solver->m_params) return;
    const auto max_rounds = static_cast<std::uint32_t>(solver->pint(param_id::sweep_flip_rounds));
    if (max_rounds == 0 || !kit_has_model()) return;
    // A successful flip changes the model and can make a literal flippable that was not before, so
    // passes repeat until one flips nothing or a limit is reached.
    for (std::uint32_t round = 1;; ++round) {
        std::size_t kept = 0;
        bool flipped = false;
        for (const lit_t lit : backbone) {
            // If the model survives with this literal false, the literal is not in the backbone
            // and needs no solve.
            if (kit->kit_flip_literal(lit)) {
                flipped = true;
            } else {
                backbone[kept++] = lit;
            }
        }
        backbone.resize(kept);
        if (solver->check_terminate(9)) return;
        if (!flipped || solver->stat(stat_id::kit_ticks) > limit_ticks || round >= max_rounds) return;
    }
}

// The caller has already taken lit off the list, so returning early drops it for good. An
// unsatisfiable solve under its negation proves lit, and the unit is learned from the core. A
// model instead makes lit false and serves to thin out the remaining candidates.
void sweeper_t::sweep_backbone_candidate(lit_t lit) {
    if (kit_has_model() && kit->kit_flip_literal(lit)) return;
    kit->kit_assume(lit_not(lit));
    const std::uint8_t result = sweep_solve();
    if (result == c_unsat) {
        save_add_clear_core();
    } else if (result == c_sat) {
        sweep_refine_backbone();
        if (!partition.empty()) sweep_refine_partition();
    }
}

// A candidate that the new model makes false is refuted; one with a root value is already settled.
void sweeper_t::sweep_refine_backbone() {
    std::size_t kept = 0;
    for (const lit_t lit : backbone) {
        if (!root_assigned(lit) && kit->kit_value(lit) > 0) backbone[kept++] = lit;
    }
    backbone.resize(kept);
}

// Partition ------------------------------------------------------------------------

void sweeper_t::sweep_refine_partition() {
    std::vector<lit_t>& refined = m_refined;
    refined.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < partition.size(); ++i) {
        if (partition[i] != INVALID_LIT) continue;
        for (int side = 0; side < 2; ++side) {
            const std::size_t class_start = refined.size();
            for (std::size_t k = start; k < i; ++k) {
                const lit_t lit = partition[k];
                if (sweep_repr(lit) != lit || root_assigned(lit)) continue;
                if ((kit->kit_value(lit) > 0) == (side == 0)) refined.push_back(lit);
            }
            // A class of one literal has no pair to test, so it is cut off again without a marker.
            if (refined.size() - class_start >= 2) {
                refined.push_back(INVALID_LIT);
            } else {
                refined.resize(class_start);
            }
        }
        start = i + 1;
    }
    partition.swap(refined);
    refined.clear();
}

void sweeper_t::sweep_refine() {
    sweep_refine_backbone();
    if (!partition.empty()) sweep_refine_partition();
}

void sweeper_t::flip_partition_literals() {
    if (!solver->m_params) return;
    const auto max_rounds = static_cast<std::uint32_t>(solver->pint(param_id::sweep_flip_rounds));
    if (max_rounds == 0 || !kit_has_model()) return;
    for (std::uint32_t round = 1;; ++round) {
        bool flipped = false;
        std::size_t write = 0, start = 0;
        for (std::size_t i = 0; i < partition.size(); ++i) {
            if (partition[i] != INVALID_LIT) continue;
            // Counts the literals that can still remain in the class. If a and b flip in a class a
            // b c, n falls from 3 to 1, the loop ends, and c is dropped with them without being
            // tried.
            std::size_t n = i - start;
            const std::size_t class_write = write;
            for (std::size_t k = start; k < i && n >= 2; ++k) {
                const lit_t lit = partition[k];
                // The model holds with this literal changed and the others in the class unchanged,
                // so it is equivalent to none of them.
                if (kit->kit_flip_literal(lit)) {
                    flipped = true;
                    --n;
                } else {
                    partition[write++] = lit;
                }
            }
            if (n >= 2) {
                partition[write++] = INVALID_LIT;
            } else {
                write = class_write;
            }
            start = i + 1;
        }
        partition.resize(write);
        if (solver->check_terminate(10)) return;
        if (!flipped || solver->stat(stat_id::kit_ticks) > limit_ticks || round >= max_rounds) return;
    }
}

// A class of two goes completely, marker included, because a single literal cannot form a pair.
// From the classes a b and c d e, removing b leaves c d e, while removing d leaves a b and c e. A
// literal that is not listed changes nothing.
void sweeper_t::sweep_remove(lit_t lit) {
    std::size_t start = 0, found = partition.size();
    for (std::size_t i = 0; i < partition.size(); ++i) {
        if (partition[i] == INVALID_LIT) {
            if (found != partition.size()) {
                if (i - start == 2) {
                    partition.erase(partition.begin() + static_cast<std::ptrdiff_t>(start),
                                    partition.begin() + static_cast<std::ptrdiff_t>(i + 1));
                } else {
                    partition.erase(partition.begin() + static_cast<std::ptrdiff_t>(found));
                }
                return;
            }
            start = i + 1;
        } else if (partition[i] == lit) {
            found = i;
        }
    }
}

// Equivalences -------------------------------------------------------------------------

void sweeper_t::sweep_equivalence_candidates(lit_t lit, lit_t other) {
    const std::size_t n = partition.size();
    // The size test comes first because with three entries there is no index n - 4.
    const bool pair = n == 3 || partition[n - 4] == INVALID_LIT;
    if (kit_has_model()) {
        if (kit->kit_flip_literal(lit)) {
            if (pair) {
                partition.resize(n - 3);
            } else {
                // Drops lit alone: x lit other and the marker become x other and the marker.
                partition[n - 3] = other;
                partition[n - 2] = INVALID_LIT;
                partition.pop_back();
            }
            return;
        }
        if (kit->kit_flip_literal(other)) {
            if (pair) {
                partition.resize(n - 3);
            } else {
                partition[n - 2] = INVALID_LIT;
                partition.pop_back();
            }
            return;
        }
    }
    kit->kit_assume(lit_not(lit));
    kit->kit_assume(other);
    std::uint8_t result = sweep_solve();
    if (result == c_sat) {
        sweep_refine();
        return;
    }
    if (result != c_unsat) return;
    // Saved before the next solve, which replaces the result that the core belongs to. Nothing is
    // added to the solver yet, as the second direction may still fail; then this core is thrown
    // away.
    save_core(0);  // `other` implies `lit`
    kit->kit_assume(lit);
    kit->kit_assume(lit_not(other));
    result = sweep_solve();
    if (result != c_unsat) {
        if (result == c_sat) sweep_refine();
        cores[0].clear();
        return;
    }
    save_core(1);  // `lit` implies `other`
    add_equivalence(lit, other);
}

// The lemmas of each core go in just before the binary clause they support and are cleared
// straight after it. Both phases of s are redirected and substituted, so clauses with s and
// clauses with its negation are rewritten alike.
void sweeper_t::add_equivalence(lit_t lit, lit_t other) {
    solver->m_stats.inc(stat_id::sweep_equivalences);
    add_core(0);
    solver->ksat_new_binary_clause(false, lit, lit_not(other));
    clear_core(0);
    add_core(1);
    solver->ksat_new_binary_clause(false, lit_not(lit), other);
    clear_core(1);
    const lit_t r = lit < other ? lit : other;
    const lit_t s = lit < other ? other : lit;
    reprs[s] = r;
    reprs[lit_not(s)] = lit_not(r);
    substitute_connected_clauses(s, r);
    substitute_connected_clauses(lit_not(s), lit_not(r));
    // s is now represented by r and must not be paired again; r stays in the class if others
    // remain.
    sweep_remove(s);
    // The clauses of r have changed through the substitution, so it goes to the end of the
    // schedule that is swept next.
    schedule_variable(lit_idx(r));
}

// Cores ----------------------------------------------------------------------------------

void sweeper_t::traverse(bool learned, std::size_t size, const std::uint32_t* lits) {
    if (solver->m_inconsistent) return;
    std::vector<lit_t>& core = cores[core_target];
    const std::size_t start = core.size();
    std::uint32_t unassigned = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const lit_t lit = lits[i];
        const std::int8_t value = solver->val(lit);
        if (value > 0 || (value == 0 && !learned && ++unassigned >= 2)) {
            core.resize(start);  // satisfied, or a clause the formula holds already
            return;
        }
        core.push_back(lit);
    }
    core.push_back(INVALID_LIT);
}

void sweeper_t::save_core(unsigned k) {
    // Must be set before the traversal, which calls back into traverse.
    core_target = k;
    kit->kit_compute_clausal_core(nullptr);
    kit->kit_traverse_core_clauses(*this);
}

// Compacts the core in place while adding its clauses; `write` never overtakes the clause being
// read. Values are looked up afresh because a unit learned from one clause can shorten or satisfy
// a later one: with the clauses a and (not a, b, c), a is learned and b c is what gets added.
void sweeper_t::add_core(unsigned k) {
    if (solver->m_inconsistent) return;
    if (k >= 2) {
        ZB_LOG_AS(ksat, error, "add_core", "Invalid core index (%d)", static_cast<int>(k));
        return;
    }
    ksat_solver& s = *solver;
    std::vector<lit_t>& core = cores[k];
    std::size_t write = 0, start = 0;
    for (std::size_t i = 0; i < core.size(); ++i) {
        if (core[i] != INVALID_LIT) continue;
        const std::size_t clause_start = write;
        bool satisfied = false;
        for (std::size_t p = start; p < i; ++p) {
            const lit_t lit = core[p];
            const std::int8_t value = s.val(lit);
            if (value > 0) {
                satisfied = true;
                break;
            }
            if (value == 0) core[write++] = lit;
        }
        start = i + 1;
        const std::size_t size = write - clause_start;
        if (satisfied) {
            // Takes back the literals already copied from the satisfied clause.
            write = clause_start;
            continue;
        }
        if (size == 0) {
            s.record_root_conflict();
            core.clear();
            return;
        }
        if (size == 1) {
            const lit_t unit = core[clause_start];
            // A unit now lives on as a root value, so it is taken out of the core and clear_core
            // does not delete it.
            write = clause_start;
            s.learn_root_unit(unit);
            s.m_stats.inc(stat_id::sweep_units);
            continue;
        }
        s.ksat_check_and_add_internal(size, core.data() + clause_start);
        s.proof_lits(false, core.data() + clause_start, size);
        core[write++] = INVALID_LIT;
    }
    core.resize(write);
}

// Call it after the clause that rests on these lemmas has been added, since a deletion ahead of it
// would take away the steps it is derived from.
void sweeper_t::clear_core(unsigned k) {
    if (solver->m_inconsistent) return;
    std::vector<lit_t>& core = cores[k];
    if (solver->m_debug_mode && solver->m_proof) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < core.size(); ++i) {
            if (core[i] != INVALID_LIT) continue;
            solver->ksat_remove_checker_internal(i - start, core.data() + start);
            solver->proof_lits(true, core.data() + start, i - start);
            start = i + 1;
        }
    }
    core.clear();
}

// Used where the core itself ends in the result, a unit or the empty clause, so no further clause
// has to be added between the steps.
void sweeper_t::save_add_clear_core() {
    save_core(0);
    add_core(0);
    clear_core(0);
}

void sweeper_t::clear_sweeper() {
    kit->kit_clear();
    // Switched on again for the emptied kit, because the next variable needs antecedents for its
    // cores.
    kit->kit_track_antecedents();
    // Resets just the entries that were set, so the cost follows the size of the environment and
    // not the number of variables.
    for (const std::uint32_t var : env_vars) depths[var] = 0;
    env_vars.clear();
    for (const ref_t ref : env_refs) solver->hdr(ref) &= static_cast<std::uint8_t>(~clause_header::swept);
    env_refs.clear();
    backbone.clear();
    partition.clear();
    encoded = 0;
    // Gives the kit what the round has left, now that this variable has used part of it.
    set_kit_ticks_limit();
}

}  // namespace kis
