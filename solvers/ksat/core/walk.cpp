// The local-search walker: set-up from the decision phases, connection of
// the clause counters, the score table, the steps and the best assignment.

#include "solvers/ksat/core/walk.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {
// One support point of the curve that fit_cbval interpolates: the base cb for an average clause
// size.
struct cbval {
    double size;
    double cb;
};
// The sizes must stay in ascending order, and the bound 4 in fit_cbval is tied to the six entries,
// which form five segments.
constexpr cbval c_cbvals[] = {{0, 2.00}, {3, 2.50}, {4, 2.85}, {5, 3.70}, {6, 5.10}, {7, 7.40}};

double percent(double part, double whole) { return whole != 0.0 ? 100.0 * part / whole : 0.0; }
}  // namespace

double fit_cbval(double size) {
    std::size_t i = 0;
    while (i < 4 && !(c_cbvals[i].size <= size && size <= c_cbvals[i + 1].size)) ++i;
    const cbval& a = c_cbvals[i];
    const cbval& b = c_cbvals[i + 1];
    return a.cb + (b.cb - a.cb) * (size - a.size) / (b.size - a.size);
}

walker::walker(ksat_solver& solver) : s(solver) {}

// The work of the walk is booked on the same statistic that local_search_round compares with
// step_limit, so a loop that charges nothing would not count against the budget.
void walker::charge(std::uint64_t ticks) { s.m_stats.add(stat_id::walk_steps, ticks); }

// First step of a walk; the connect functions, finish_connect and init_walker_limit build on it.
// The seed is the number of walks, so a run can be repeated while successive walks differ.
void walker::init_walker() {
    clause_count = static_cast<std::uint32_t>(s.stat(stat_id::clauses_irredundant));
    s.m_random.set_seed(static_cast<unsigned>(static_cast<std::uint32_t>(s.stat(stat_id::walks))));
    // Taken before the phases overwrite m_values. release_walker restores this copy, and
    // connect_large_counters uses it to tell the solver's own values from walker phases.
    saved_values = s.m_values;
    s.m_values.resize(2 * static_cast<std::size_t>(s.m_vars), 0);
    import_decision_phases();
    counters.clear();
    counters.reserve(clause_count);
    clause_refs.clear();
    clause_refs.reserve(clause_count);
    clause_lits.clear();
    // The leading 0 lets clause i span clause_start[i] up to clause_start[i + 1], with no special
    // case for the first or last clause.
    clause_start.assign(1, 0);
    average_size = 0.0;
    binary_count = binary_unsat = large_count = large_unsat = 0;
    unsat_stack.clear();
}

// Gives each active variable a value, so that the walk starts from a full assignment of them. The
// target phase comes first if it is in use, then the saved phase, then the initial phase.
void walker::import_decision_phases() {
    s.m_stats.inc(stat_id::walk_decisions);
    const bool use_target = s.m_stable && (!s.m_params || !s.pbool(param_id::warm_up_use));
    const auto initial = static_cast<std::int8_t>(s.get_initial_phase());
    std::uint32_t active = 0, imported = 0, saved = 0;
    for (std::uint32_t v = 0; v < s.m_vars; ++v) {
        // Inactive variables (fixed, eliminated) keep their values during the walk.
        if (!(s.m_flags[v] & var_flag::active)) continue;
        ++active;
        std::int8_t phase = initial;
        if (use_target && s.m_target[v] != 0) {
            phase = s.m_target[v];
        } else if (s.m_saved[v] != 0) {
            phase = s.m_saved[v];
        }
        // The saved phase has to equal the starting value. save_walker_trail later writes only
        // flipped variables, so the others must already agree with the assignment the walk began
        // with.
        if (s.m_saved[v] != phase) {
            s.m_saved[v] = phase;
            ++saved;
        }
        s.m_values[pos_lit(v)] = phase;
        s.m_values[lit_not(pos_lit(v))] = static_cast<std::int8_t>(-phase);
        ++imported;
    }
    s.ksat_phase("walk", stat_id::walks, "imported %u decision phases %.0f%% (saved %u phases %.0f%%)", imported,
                 percent(imported, active), saved, percent(saved, active));
}

// Adds a counter for a binary clause, or returns false without adding one if either literal has no
// value. The counter index is shared by counters, clause_refs and clause_start, so these grow
// together.
bool walker::connect_binary(lit_t a, lit_t b, std::uint32_t index) {
    const std::int8_t va = s.m_values[a], vb = s.m_values[b];
    if (va == 0 || vb == 0) return false;
    const auto i = static_cast<std::uint32_t>(counters.size());
    clause_refs.push_back(index | c_binary_tag);
    clause_lits.push_back(a);
    clause_lits.push_back(b);
    clause_start.push_back(static_cast<std::uint32_t>(clause_lits.size()));
    // The counter must exist before push_unsat, which writes the stack position into it. The 0 is
    // only a placeholder, as unsat_pos has a meaning only while the clause is on the stack.
    counters.push_back({static_cast<std::uint32_t>((va > 0) + (vb > 0)), 0});
    if (counters.back().true_count == 0) {
        push_unsat(i);
        ++binary_unsat;
    }
    ++binary_count;
    return true;
}

// Stores the literals that have a value and leaves out the rest. average_size is only a sum of
// literal counts here; finish_connect turns it into an average.
void walker::connect_large(ref_t ref, const lit_t* lits, std::uint32_t size) {
    const auto i = static_cast<std::uint32_t>(counters.size());
    clause_refs.push_back(ref);
    std::uint32_t connected = 0, true_count = 0;
    for (std::uint32_t k = 0; k < size; ++k) {
        const std::int8_t value = s.m_values[lits[k]];
        if (value == 0) continue;
        clause_lits.push_back(lits[k]);
        ++connected;
        if (value > 0) ++true_count;
    }
    clause_start.push_back(static_cast<std::uint32_t>(clause_lits.size()));
    counters.push_back({true_count, 0});
    if (true_count == 0) {
        push_unsat(i);
        ++large_unsat;
    }
    ++large_count;
    average_size += connected;
}

void walker::connect_binary_counters(const std::vector<litpair>& binaries) {
    for (std::size_t j = 0; j < binaries.size(); ++j) {
        connect_binary(binaries[j].first, binaries[j].second, static_cast<std::uint32_t>(j));
    }
}

// Scans the arena up to the last irredundant clause and connects what is neither redundant nor
// garbage. m_added_literals is borrowed as a buffer and handed back empty.
void walker::connect_large_counters() {
    const ref_t last = s.m_last_irredundant;
    std::vector<lit_t>& lits = s.m_added_literals;
    for (ref_t ref = 0; ref < s.m_arena.size(); ref = static_cast<ref_t>(ref + s.clause_storage_words(ref))) {
        if (last != INVALID_REF && ref > last) break;
        if (s.csize(ref) == 0) break;
        const std::uint8_t flags = s.hdr(ref);
        if ((flags & (clause_header::garbage | clause_header::redundant)) != 0) continue;
        s.clause_lits(ref, lits);
        bool root_true = false;
        // Looks at the values from before the walk, not at m_values, which now hold phases that
        // the walk may flip. Marking the clause garbage is permanent, so the saved values have to
        // be root values.
        for (lit_t lit : lits) root_true = root_true || saved_values[lit] > 0;
        if (root_true) {
            s.ksat_mark_clause_as_garbage(ref);
            continue;
        }
        connect_large(ref, lits.data(), static_cast<std::uint32_t>(lits.size()));
    }
    lits.clear();
}

// Must follow the last connect call, since the occurrence lists are built from the complete
// clause_lits. It also fixes the starting count of unsatisfied clauses and the average size that
// init_score_table needs.
void walker::finish_connect() {
    // Occurrence lists of counter indices, by literal, in counter order.
    const std::size_t lits = 2 * static_cast<std::size_t>(s.m_vars);
    occ_start.assign(lits + 1, 0);
    // Counting sort in one flat array: count at lit + 1, form prefix sums, then fill. Literal
    // counts 2, 0, 3 give the starts 0, 2, 2, 5. The fill works on a copy of the starts, because
    // its positions advance.
    for (lit_t lit : clause_lits) ++occ_start[lit + 1];
    for (std::size_t l = 0; l < lits; ++l) occ_start[l + 1] += occ_start[l];
    occs.assign(clause_lits.size(), 0);
    std::vector<std::uint32_t> fill(occ_start.begin(), occ_start.end() - 1);
    for (std::uint32_t i = 0; i + 1 < clause_start.size(); ++i) {
        for (std::uint32_t k = clause_start[i]; k < clause_start[i + 1]; ++k) occs[fill[clause_lits[k]]++] = i;
    }
    s.ksat_phase("walk", stat_id::walks, "initially %u unsatisfied binary clauses %.0f%% out of %u", binary_unsat,
                 percent(binary_unsat, binary_count), binary_count);
    average_size += 2.0 * binary_count;
    s.ksat_phase("walk", stat_id::walks, "initially %u unsatisfied large clauses %.0f%% out of %u", large_unsat,
                 percent(large_unsat, large_count), large_count);
    initial_unsat = currently_unsatisfied();
    const std::uint64_t irredundant = s.stat(stat_id::clauses_irredundant);
    s.ksat_phase("walk", stat_id::walks, "initially %u unsatisfied irredundant clauses %.0f%% out of %zu",
                 initial_unsat, percent(initial_unsat, static_cast<double>(irredundant)),
                 static_cast<std::size_t>(irredundant));
    average_size = clause_count != 0 ? average_size / clause_count : 0.0;
    s.ksat_phase("walk", stat_id::walks, "average clause size %.2f", average_size);
    minimum_unsat = initial_unsat;
    init_score_table();
}

// Entry i of the table is cb to the power of -i, so the weight falls quickly as a literal breaks
// more clauses. Odd walks fit cb to the average clause size, even ones use 2.0.
void walker::init_score_table() {
    cb = (s.stat(stat_id::walks) & 1u) != 0 ? fit_cbval(average_size) : 2.0;
    const double base = 1.0 / cb;
    table_size = 0;
    // Counts the powers until they underflow to zero, so the table holds only positive entries.
    // With cb 2.0 and IEEE doubles that is 1075 entries, down to 2 to the power of -1074, which
    // becomes epsilon.
    for (double p = 1.0; p != 0.0; p *= base) ++table_size;
    score_table.assign(table_size, 0.0);
    double entry = 1.0;
    for (std::uint32_t i = 0; i < table_size; ++i, entry *= base) score_table[i] = entry;
    epsilon = score_table.back();
    s.ksat_phase("walk", stat_id::walks, "CB %.2f with inverse %.2f as base", cb, base);
    s.ksat_phase("walk", stat_id::walks, "table size %u and epsilon %g", table_size, epsilon);
}

void walker::init_walker_limit() {
    const std::uint64_t extra = 2 * (s.stat(stat_id::clauses_irredundant) + s.stat(stat_id::clauses_redundant));
    step_limit = s.set_effort_limit(param_id::walk_effort, stat_id::walk_steps, extra);
    flip_count = 0;
}

void walker::local_search_round() {
    const std::uint32_t m0 = minimum_unsat;
    // The minimum is not above the current count of unsatisfied clauses, so while it is positive
    // there is a clause for pick_literal to choose from.
    while (minimum_unsat > 0 && s.stat(stat_id::walk_steps) < step_limit) {
        if (s.check_terminate(18) || s.abort_flag.load(std::memory_order_relaxed)) break;
        local_search_step();
    }
    s.ksat_phase("walk", stat_id::walks, "%s minimum %u after %zu flips", minimum_unsat < m0 ? "new" : "unchanged",
                 minimum_unsat, static_cast<std::size_t>(flip_count));
}

void walker::local_search_step() {
    s.m_stats.inc(stat_id::flipped);
    ++flip_count;
    const lit_t lit = pick_literal();
    if (lit == INVALID_LIT) return;
    const std::uint32_t unsat = flip_literal(lit);
    // The flip goes on the trail before update_best, which takes the trail length as the best
    // prefix and so has to include this flip.
    push_flipped(lit);
    if (unsat < minimum_unsat) update_best();
}

// Chooses a literal of an unsatisfied clause at random, weighted by score. The stack must not be
// empty, as its size is the divisor of the position.
lit_t walker::pick_literal() {
    const auto pos = static_cast<std::uint32_t>(flip_count % unsat_stack.size());
    ++flip_count;
    const std::uint32_t counter = unsat_stack[pos];
    double sum = 0.0;
    for (std::uint32_t k = clause_start[counter]; k < clause_start[counter + 1]; ++k) {
        const lit_t lit = clause_lits[k];
        if (s.m_values[lit] == 0) continue;
        const double score = scale_score(break_value(lit));
        candidates.push_back(lit);
        candidate_scores.push_back(score);
        sum += score;
    }
    const double threshold = sum * s.m_random.generate_double();
    if (candidates.empty()) {
        // A clause whose literals all lack a value: nothing to flip. The step
        // still costs a tick, so that a walk stuck on it ends within its budget.
        ZB_LOG_AS(ksat, warning, "pick_literal", "pick_literal: picked_lit == INVALID_LIT(%d)", -1);
        charge(1);
        return INVALID_LIT;
    }
    // Walks the running sum until it passes the threshold. Scores 1, 0.5 and 0.25 sum to 1.75; a
    // draw of 0.7 gives 1.225, which the second literal passes at 1.5. The last candidate is the
    // fallback if rounding keeps the sum from passing it.
    lit_t chosen = candidates.back();
    double running = 0.0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        running += candidate_scores[k];
        if (running > threshold) {
            chosen = candidates[k];
            break;
        }
    }
    candidates.clear();
    candidate_scores.clear();
    return chosen;
}

// Counts the clauses that would become unsatisfied by making lit true: those in which its negation
// is the single true literal.
std::uint32_t walker::break_value(lit_t lit) {
    const lit_t other = lit_not(lit);
    std::uint32_t breaks = 0;
    for (std::uint32_t k = occ_start[other]; k < occ_start[other + 1]; ++k) breaks += counters[occs[k]].true_count == 1;
    charge(1 + occ_start[other + 1] - occ_start[other]);
    return breaks;
}

// Raises the true count of each clause with lit. A clause that stood at 0 was on the stack and
// leaves it; each removal that had to move another entry costs one extra tick.
void walker::make_clauses(lit_t lit) {
    std::uint64_t moved = 0;
    for (std::uint32_t k = occ_start[lit]; k < occ_start[lit + 1]; ++k) {
        const std::uint32_t i = occs[k];
        if (counters[i].true_count++ == 0) moved += pop_unsat(i, counters[i].unsat_pos);
    }
    charge(1 + occ_start[lit + 1] - occ_start[lit] + moved);
}

// Lowers the true count of each clause that loses its true literal, and puts it on the stack when
// the count reaches 0.
void walker::break_clauses(lit_t lit) {
    const lit_t other = lit_not(lit);
    for (std::uint32_t k = occ_start[other]; k < occ_start[other + 1]; ++k) {
        const std::uint32_t i = occs[k];
        if (--counters[i].true_count == 0) push_unsat(i);
    }
    charge(1 + occ_start[other + 1] - occ_start[other]);
}

// Expects lit to be false. The two passes add lit as true and take its negation away, so flipping
// a true literal would put the counters out of step with the values.
std::uint32_t walker::flip_literal(lit_t lit) {
    const std::int8_t old = s.m_values[lit];
    s.m_values[lit] = static_cast<std::int8_t>(-old);
    s.m_values[lit_not(lit)] = old;
    make_clauses(lit);
    break_clauses(lit);
    return currently_unsatisfied();
}

void walker::push_unsat(std::uint32_t i) {
    counters[i].unsat_pos = static_cast<std::uint32_t>(unsat_stack.size());
    unsat_stack.push_back(i);
}

// Removes in constant time by moving the last entry into the gap. Taking 7 at position 1 from 4,
// 7, 9 leaves 4, 9, and the stored position of clause 9 becomes 1. Returns whether an entry moved,
// which make_clauses charges for.
bool walker::pop_unsat(std::uint32_t i, std::uint32_t pos) {
    const std::uint32_t last = unsat_stack.back();
    unsat_stack.pop_back();
    if (last == i) return false;
    unsat_stack[pos] = last;
    counters[last].unsat_pos = pos;
    return true;
}

// Records flips so that an improvement costs one number, not a copy of all values. The rule kept
// is that m_saved plus the first best_trail_size flips gives the best assignment. With
// trail_invalid, m_saved alone holds it and recording is off.
void walker::push_flipped(lit_t lit) {
    if (best_trail_size == trail_invalid) return;
    // With 100 variables the limit is 25 entries. If the best prefix is empty, m_saved already
    // holds the best assignment and the trail can be dropped. Otherwise the prefix is written out
    // to make room, and the later flips stay.
    if (flip_trail.size() > s.m_vars / 4) {
        if (best_trail_size == 0) {
            flip_trail.clear();
            best_trail_size = trail_invalid;
            return;
        }
        save_walker_trail(true);
    }
    flip_trail.push_back(lit);
}

void walker::save_walker_trail(bool keep) {
    // Replays in order, so for a variable flipped several times the last flip of the prefix wins.
    // Each entry is the literal that became true; an odd literal is negative and saves -1.
    for (std::uint32_t k = 0; k < best_trail_size; ++k) {
        const lit_t lit = flip_trail[k];
        s.m_saved[lit_idx(lit)] = (lit & 1u) != 0 ? -1 : 1;
    }
    if (!keep) return;
    flip_trail.erase(flip_trail.begin(), flip_trail.begin() + best_trail_size);
    best_trail_size = 0;
}

void walker::update_best() {
    minimum_unsat = currently_unsatisfied();
    // Without a trail the best assignment can only be saved in full. The trail is empty then, so
    // recording can start again from this assignment with an empty prefix.
    if (best_trail_size == trail_invalid) {
        save_all_values();
        best_trail_size = 0;
    } else {
        best_trail_size = static_cast<std::uint32_t>(flip_trail.size());
    }
}

void walker::save_all_values() {
    for (std::uint32_t v = 0; v < s.m_vars; ++v) {
        const std::int8_t value = s.m_values[pos_lit(v)];
        if (value != 0) s.m_saved[v] = value;
    }
}

void walker::save_final_minimum() {
    // Without an improvement no flip was written to m_saved, so the imported phases are still in
    // place.
    if (minimum_unsat == initial_unsat) {
        s.ksat_phase("walk", stat_id::walks, "no improvement thus keeping saved phases");
        return;
    }
    s.ksat_phase("walk", stat_id::walks, "saving improved assignment of %u unsatisfied clauses", minimum_unsat);
    // Flips after the best prefix are left out, as they led away from the minimum. With an invalid
    // trail the best values were already saved in full.
    if (best_trail_size != trail_invalid) save_walker_trail(false);
    s.m_stats.inc(stat_id::walk_improved);
}

void walker::release_walker() {
    if (saved_values.empty()) ZB_LOG_AS(ksat, error, "release_walker", "Error: walker saved value is empty.");
    // Drops the walker's assignment; its result lives on only in the saved phases. This has to
    // come before saved_values is released below.
    s.m_values = saved_values;
    // Swapping with an empty temporary gives the memory back, whereas clear would keep the
    // capacity between walks.
    std::vector<double>().swap(score_table);
    std::vector<std::uint32_t>().swap(clause_refs);
    std::vector<counter_t>().swap(counters);
    std::vector<std::uint32_t>().swap(unsat_stack);
    std::vector<double>().swap(candidate_scores);
    std::vector<lit_t>().swap(candidates);
    std::vector<lit_t>().swap(flip_trail);
    std::vector<std::int8_t>().swap(saved_values);
    std::vector<lit_t>().swap(clause_lits);
    std::vector<std::uint32_t>().swap(clause_start);
    std::vector<std::uint32_t>().swap(occ_start);
    std::vector<std::uint32_t>().swap(occs);
    // init_walker does not set this field, so the next walk relies on the 0 from here: an empty
    // best prefix with recording on.
    best_trail_size = 0;
    minimum_unsat = initial_unsat = 0;
}

}  // namespace kis
