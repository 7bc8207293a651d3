// The external layer: literal map, assumptions, model and result checks.
#include "solvers/cdst/core/external.h"

#include <algorithm>
#include <climits>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

namespace {

// Freeze and observe counts stop at this value. A count that has reached it is no longer raised or
// lowered, so a heavily frozen variable stays frozen instead of wrapping round to 0 and looking
// free.
constexpr unsigned saturated = UINT_MAX;

}  // namespace

// The core gets a plain back pointer to this object, while this object shares ownership of the
// core. No variables are created here; the range grows on demand through init().
External::External(std::shared_ptr<InternalState> core) : internal(std::move(core)) {
    internal->external = this;
    read_check_options();
}

// Read at construction too: the first literal of the formula is saved for the
// checks before it makes the variable range grow.
void External::read_check_options() {
    check_internal = cdst_param::get_bool(param_id::check_internal);
    check_witness = cdst_param::get_bool(param_id::check_witness);
    check_failed = cdst_param::get_bool(param_id::check_failed);
    check_assumptions = cdst_param::get_bool(param_id::check_assumptions);
    check_constraint = cdst_param::get_bool(param_id::check_constraint);
    check_frozen = cdst_param::get_bool(param_id::check_frozen);
}

External::~External() {
    // The core is shared and may outlive this object. The back pointer is cleared only if it still
    // points here, so another External that has taken over the same core is not disconnected.
    if (internal && internal->external == this) internal->external = nullptr;
}

// Extends the external range to new_max_var and never shrinks it. New variables get internal
// indices after the existing ones, so the two numberings can differ: with external maximum 3 and
// internal maximum 5, init(5) makes 7 internal variables and maps 4 to 6 and 5 to 7.
void External::init(int new_max_var) {
    if (new_max_var <= max_external_var) return;
    const int old_internal = internal->max_var;
    internal->init_vars(old_internal + (new_max_var - max_external_var));
    // Entry 0 is padding, so the map can be indexed directly by variable. The unit ids hold two
    // slots per variable, hence two padding entries for variable 0.
    if (external_to_internal.empty()) {
        external_to_internal.push_back(0);
        external_unit_ids.push_back(0);
        external_unit_ids.push_back(0);
    }
    int i = old_internal;
    for (int v = max_external_var + 1; v <= new_max_var; ++v) {
        ++i;
        external_to_internal.push_back(i);
        internal->internal_to_external[static_cast<std::size_t>(i)] = v;
        external_unit_ids.push_back(0);
        external_unit_ids.push_back(0);
    }
    observed_marks.resize(static_cast<std::size_t>(new_max_var) + 1, false);
    unit_id_marks.resize(static_cast<std::size_t>(new_max_var) + 1, false);
    // The options are read again before the next line, because check_frozen decides whether molten
    // marks are sized for the new range.
    read_check_options();
    if (check_frozen) molten_marks.resize(static_cast<std::size_t>(new_max_var) + 1, false);
    // Set last, since the code above needs the old maximum to know how many variables are new.
    max_external_var = new_max_var;
}

// Turns a caller's literal into a core literal that is ready for use, creating or reviving the
// variable if necessary. The result is 0 for input 0 and for a refused molten literal, so callers
// must tell these two cases apart themselves.
int External::internalize(int elit) {
    if (elit == 0) return 0;
    const int e = std::abs(elit);
    if (e > max_external_var) init(e);
    int ilit = external_to_internal[static_cast<std::size_t>(e)];
    // A map entry of 0 means that the external variable currently has no internal one. It gets a
    // fresh index at the end, and both directions of the map are updated together.
    if (ilit == 0) {
        const int fresh = internal->max_var + 1;
        internal->init_vars(fresh);
        external_to_internal[static_cast<std::size_t>(e)] = fresh;
        internal->internal_to_external[static_cast<std::size_t>(fresh)] = e;
        ilit = fresh;
    }
    if (elit < 0) ilit = -ilit;
    // Under check_frozen, a variable that was not frozen at an earlier solve, lookahead or cube
    // generation may not be used again. The size test is needed because the marks are only sized
    // while the option is on.
    if (check_frozen && static_cast<std::size_t>(e) < molten_marks.size() && molten_marks[static_cast<std::size_t>(e)]) {
        ZB_LOG_AS(cdst, error, "internalize", "can not reuse molten literal <%d>", e);
        return 0;
    }
    // An unused variable becomes active, and one that was taken out of the search in some other
    // way is reactivated. Active variables need nothing, and fixed ones keep their root value.
    Flags& f = internal->flags(ilit);
    if (f.status() == Flags::unused) {
        internal->mark_active(ilit);
    } else if (f.status() != Flags::active && f.status() != Flags::fixed) {
        internal->reactivate(ilit);
    }
    // Removed clauses whose witness is -elit relied on being free to make -elit true, and new
    // input with elit can break that. The mark is stored under elit, and do_restore_clauses()
    // looks it up as the negation of the witness: using -4 taints the records with witness 4.
    if (is_witness(-elit)) {
        const std::size_t m = mark_index(elit);
        if (m >= tainted_marks.size()) tainted_marks.resize(m + 1, false);
        tainted_marks[m] = true;
    }
    return ilit;
}

// One literal of an original clause. A molten literal (under
// "cdst.check_frozen") refuses the whole clause: the literals already given
// are dropped with it instead of closing a shorter clause.
bool External::add(int elit) {
    // Any new input makes the extended model stale, so the next model check has to call extend()
    // again.
    extended = false;
    // Kept in the caller's literals with the closing zeros, so that check_assignment() and
    // check_failing() can replay the input independently of what the core did to it.
    if (check_internal && (check_witness || check_failed)) saved_formula.push_back(elit);
    if (elit != 0) {
        const int ilit = internalize(elit);
        // Runs after internalize(), which may have grown the range, so that a new variable already
        // has its unit id slots.
        if (internal->lrat()) {
            proof_clause.literals.push_back(elit);
            chain_external_unit(elit);
        }
        if (ilit == 0) {
            m_clause_refused = true;
        } else if (!m_clause_refused) {
            internal->add_original_lit(ilit);
        }
    } else {
        if (internal->lrat()) {
            // The marks are found through the literals of the clause, so they must be cleared
            // before the list is.
            clear_unit_id_marks(proof_clause.literals);
            proof_clause.literals.clear();
        }
        if (m_clause_refused) {
            internal->original.clear();
            m_clause_refused = false;
        } else {
            internal->add_original_lit(0);
        }
    }
    // Only a termination request or the process-wide timer refuse further
    // input; an earlier solve's own time limit does not carry over.
    if (internal->termination_forced.load()) return false;
    // The lookup is tried once only, even if it finds nothing. A timer that is already set in the
    // core is kept.
    if (!m_timer_fetched) {
        m_timer_fetched = true;
        if (!internal->global_timer) {
            if (zb::global_root* root = zb::global_root::s_instance; root != nullptr && root->dispatcher() != nullptr) {
                internal->global_timer = root->dispatcher()->find_timer("global_timer");
            }
        }
    }
    // Without a timer, input is accepted. A false result does not undo the literal just added; it
    // only tells the caller to stop.
    const zb::events::timer* g = internal->global_timer.get();
    return g == nullptr || !(g->is_expired() || g->is_spent());
}

void External::assume(int elit) {
    extended = false;
    // The caller's literal is recorded even if the core does not receive it, because the result
    // checks work on external literals.
    assumptions.push_back(elit);
    const int ilit = internalize(elit);
    if (ilit != 0) internal->assume(ilit);
}

void External::constrain(int elit) {
    // A constraint arrives literal by literal and ends with 0. The first literal after a closed
    // constraint starts a new one: after 1, 2, 0 a call with 3 drops the old clause and begins
    // again with 3.
    if (!constraint.empty() && constraint.back() == 0) {
        constraint.clear();
        internal->reset_constraint();
    }
    extended = false;
    constraint.push_back(elit);
    const int ilit = internalize(elit);
    if (elit != 0 && ilit == 0) return;
    internal->constrain(ilit);
}

// A plain query: an unknown or unmapped variable answers false and is not created, unlike in
// assume().
bool External::failed(int elit) {
    const int e = std::abs(elit);
    if (e > max_external_var) return false;
    int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit == 0) return false;
    if (elit < 0) ilit = -ilit;
    return internal->failed(ilit);
}

void External::reset_assumptions() {
    assumptions.clear();
    internal->reset_assumptions();
}

void External::reset_constraint() {
    constraint.clear();
    internal->reset_constraint();
}

// Freezing is counted per external variable, so nested freezes need equally many melts. The count
// is kept here as well as in the core, and frozen() reads only the one here.
void External::freeze(int elit) {
    extended = false;
    const int ilit = internalize(elit);
    const auto e = static_cast<std::size_t>(std::abs(elit));
    if (e >= external_freeze_counts.size()) external_freeze_counts.resize(e + 1, 0);
    if (external_freeze_counts[e] != saturated) ++external_freeze_counts[e];
    if (ilit != 0) internal->freeze(ilit);
}

// Precondition: the variable was frozen before, since freeze() is what sizes the count vector and
// makes the entry nonzero.
void External::melt(int elit) {
    extended = false;
    const int ilit = internalize(elit);
    const auto e = static_cast<std::size_t>(std::abs(elit));
    unsigned& count = external_freeze_counts[e];
    if (count != saturated) {
        // The last count of an observed variable belongs to its observation. It stays at 1 until
        // remove_observed_var() has cleared the mark.
        if (count == 1 && observed(elit)) {
            ZB_LOG_AS(cdst, warning, "melt", "external variable <%d> is observed, can not be completely molten",
                     std::abs(elit));
        } else {
            --count;
        }
    }
    if (ilit != 0) internal->melt(ilit);
}

bool External::frozen(int elit) const {
    const auto e = static_cast<std::size_t>(std::abs(elit));
    if (std::abs(elit) > max_external_var || e >= external_freeze_counts.size()) return false;
    return external_freeze_counts[e] != 0;
}

// The sign of the result is relative to elit: positive if the literal is true at the root,
// negative if it is false, and 0 if it is open or unknown.
int External::fixed(int elit) const {
    const int e = std::abs(elit);
    if (e > max_external_var) return 0;
    int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit == 0) return 0;
    if (elit < 0) ilit = -ilit;
    return internal->fixed(ilit);
}

bool External::is_witness(int elit) const {
    if (std::abs(elit) > max_external_var) return false;
    const std::size_t m = mark_index(elit);
    return m < witness_marks.size() && witness_marks[m];
}

// True if the variable, in either sign, is assigned above the root level and its reason is the
// core's decision marker. Root-fixed and unassigned variables are ruled out first, because their
// level and reason say nothing about the current search.
bool External::is_decision(int elit) const {
    const int e = std::abs(elit);
    if (e > max_external_var) return false;
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit == 0 || internal->level() == 0) return false;
    if (internal->flags(ilit).fixed_var() || internal->values[ilit] == 0) return false;
    const Var& v = internal->var(ilit);
    return v.level > 0 && v.reason == internal->decision_reason;
}

bool External::flip(int elit) {
    const int e = std::abs(elit);
    // Literals that serve as a witness on the extension stack are refused, because extend() may
    // change their values itself to satisfy removed clauses.
    if (e > max_external_var || is_witness(elit)) return false;
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit == 0) return false;
    const bool res = internal->flip(ilit);
    // The core values have changed, so the model has to be extended again before it is read.
    if (res) extended = false;
    return res;
}

bool External::flippable(int elit) {
    const int e = std::abs(elit);
    if (e > max_external_var || is_witness(elit)) return false;
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit == 0) return false;
    return internal->flippable(ilit);
}

void External::copy_flags(External& other) const {
    // Only the bits that schedule a variable for inprocessing are copied. The status shares the
    // same word and must survive, which is why the transfer below is masked.
    constexpr std::uint32_t candidate_marks =
        Flags::elim | Flags::subsume | Flags::ternary | Flags::block_pos | Flags::block_neg;
    // Both maps are indexed by the same external variable, so only the common range can be
    // visited.
    const int n = std::min(max_external_var, other.max_external_var);
    for (int v = 1; v <= n; ++v) {
        const int a = external_to_internal[static_cast<std::size_t>(v)];
        const int b = other.external_to_internal[static_cast<std::size_t>(v)];
        if (a == 0 || b == 0) continue;
        const Flags& from = internal->flags(a);
        Flags& to = other.internal->flags(b);
        if (from.status() != Flags::active || to.status() != Flags::active) continue;
        // Clears the candidate bits of the target and takes them from the source. With a mask of
        // 0110, target 1101 and source 0010 give 1001 | 0010 = 1011.
        to.word = (to.word & ~candidate_marks) | (from.word & candidate_marks);
    }
}

// The sign is carried over to the internal literal, as it selects the phase. do_unphase() passes
// just the variable, since dropping a phase needs no sign.
void External::do_phase(int elit) {
    const int e = std::abs(elit);
    if (e > max_external_var) return;
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit != 0) internal->do_phase(elit < 0 ? -ilit : ilit);
}

void External::do_unphase(int elit) {
    const int e = std::abs(elit);
    if (e > max_external_var) return;
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit != 0) internal->do_unphase(ilit);
}

status External::solve(bool preprocess_only) {
    extended = false;
    // Must come before the core runs: the variables that are not frozen at this moment are the
    // ones that may not be reused later.
    mark_molten();
    const status res = internal->solve(preprocess_only);
    if (internal->search_timer.running) internal->search_timer.stop();
    if (check_internal) {
        // Without assumptions or a constraint there is no failed core to confirm, so
        // unsatisfiability is cross-checked only when one of them is present.
        if (res == status::unsat && check_failed && (!assumptions.empty() || !constraint.empty())) check_failing();
        if (res == status::sat) check_satisfiable();
    }
    // Limits hold for a single call, so they are reset before returning and do not affect the next
    // solve.
    internal->reset_limits();
    return res;
}

// Builds a model for the caller's formula in two steps: it copies the core's values, then walks
// the extension stack from the newest record to the oldest and repairs removed clauses. The order
// matters, because a clause removed later was removed from a formula that no longer held the
// earlier ones.
void External::extend() {
    profile_wrapper profile(internal->profiles, profile_module::extend);
    ++internal->stats.extensions;
    if (model.size() < static_cast<std::size_t>(max_external_var) + 1) {
        model.resize(static_cast<std::size_t>(max_external_var) + 1, false);
    }
    for (int v = 1; v <= max_external_var; ++v) {
        const int ilit = external_to_internal[static_cast<std::size_t>(v)];
        // A variable without an internal counterpart keeps the value that the model already holds,
        // which is false if it was just added. An unassigned internal variable also becomes false.
        if (ilit == 0) continue;
        model[static_cast<std::size_t>(v)] = internal->values[ilit] > 0;
    }
    auto value = [this](int lit) {
        const auto v = static_cast<std::size_t>(std::abs(lit));
        const bool b = v < model.size() && model[v];
        return lit > 0 ? b : !b;
    };
    std::size_t i = extension_stack.size();
    // A record is laid out as 0, witness, 0, clause, so reading downwards meets the clause first.
    // For 0 3 0 3 -5 with 3 false and 5 true, neither clause literal holds, so the witness 3 is
    // flipped to true and satisfies the clause.
    while (i > 0) {
        bool sat = false;
        while (i > 0) {
            const int lit = extension_stack[--i];
            if (lit == 0) break;
            if (!sat && value(lit)) sat = true;
        }
        while (i > 0) {
            const int lit = extension_stack[--i];
            if (lit == 0) break;
            // If the clause already holds, its witness is only skipped over. Otherwise each false
            // witness literal is flipped, and true ones are left alone.
            if (sat || value(lit)) continue;
            const auto v = static_cast<std::size_t>(std::abs(lit));
            if (v >= model.size()) model.resize(v + 1, false);
            model[v] = !model[v];
            ++internal->stats.extended;
        }
    }
    extended = true;
}

// Returns the variable with a sign, where positive means that elit itself is true. If variable 4
// is false, r is -4, so asking for 4 gives -4 and asking for -4 gives 4. Variables outside the
// model count as false.
int External::model_value(int elit) const {
    const int v = std::abs(elit);
    const bool b = v <= max_external_var && static_cast<std::size_t>(v) < model.size() && model[static_cast<std::size_t>(v)];
    const int r = b ? v : -v;
    return elit > 0 ? r : -r;
}

// ---- observed variables -------------------------------------------------------

void External::add_observed_var(int elit) {
    if (!propagator) return;
    extended = false;
    const auto e = static_cast<std::size_t>(std::abs(elit));
    if (e >= observed_marks.size()) observed_marks.resize(e + 1, false);
    // Observing twice has no further effect, so the single freeze below is matched by the single
    // melt in remove_observed_var().
    if (observed_marks[e]) return;
    const int ilit = internalize(elit);
    freeze(elit);
    observed_marks[e] = true;
    if (ilit == 0) return;
    unsigned& count = internal->observed_counts[static_cast<std::size_t>(std::abs(ilit))];
    if (count != saturated) ++count;
    // A variable that is already fixed will not be assigned again, so the propagator is told now.
    // The sign is worked out for the variable: for elit -6 with ilit -2 and value -1, the literal
    // is false and 6 is reported.
    if (!propagator->lazy && internal->fixed(ilit) != 0) {
        const int value = internal->fixed(ilit);
        const int e_abs = std::abs(elit);
        propagator->notify_assignment(value > 0 ? (ilit > 0 ? e_abs : -e_abs) : (ilit > 0 ? -e_abs : e_abs), true);
    }
}

void External::remove_observed_var(int elit) {
    if (!propagator || !observed(elit)) return;
    const int e = std::abs(elit);
    const int ilit = external_to_internal[static_cast<std::size_t>(e)];
    if (ilit != 0) {
        // Goes back to the root first, so that no assignment from the search remains on the
        // variable when it stops being observed.
        if (!internal->flags(ilit).fixed_var() && internal->level() > 0) internal->backtrack(0);
        unsigned& count = internal->observed_counts[static_cast<std::size_t>(std::abs(ilit))];
        if (internal->flags(ilit).fixed_var()) {
            count = 0;
        } else if (count != saturated && count > 0) {
            --count;
        }
    }
    // The mark must be cleared before melt(), which otherwise refuses to give up the last freeze
    // of an observed variable.
    observed_marks[static_cast<std::size_t>(e)] = false;
    melt(elit);
}

void External::reset_observed_vars() {
    extended = false;
    // Needs the propagator to be still connected, because remove_observed_var() does nothing
    // without one.
    for (std::size_t v = 1; v < observed_marks.size(); ++v) {
        if (observed_marks[v]) remove_observed_var(static_cast<int>(v));
    }
    internal->notified = 0;
}

bool External::observed(int elit) const {
    const auto e = static_cast<std::size_t>(std::abs(elit));
    return std::abs(elit) <= max_external_var && e < observed_marks.size() && observed_marks[e];
}

// ---- traversals -------------------------------------------------------------

bool External::traverse_all_frozen_units_as_clauses(ClauseIterator& it) {
    // An inconsistent formula reports no units and still returns true; false is reserved for an
    // iterator that asked to stop.
    if (internal->inconsistent) return true;
    raw_clause c;
    for (int v = 1; v <= max_external_var; ++v) {
        if (!frozen(v)) continue;
        const int f = fixed(v);
        if (f == 0) continue;
        c.literals.assign(1, f > 0 ? v : -v);
        if (!it.clause(c)) return false;
    }
    return true;
}

bool External::traverse_all_non_frozen_units_as_witnesses(WitnessIterator& it) {
    if (internal->inconsistent) return true;
    raw_clause c;
    for (int v = 1; v <= max_external_var; ++v) {
        if (frozen(v)) continue;
        const int f = fixed(v);
        if (f == 0) continue;
        c.literals.assign(1, f > 0 ? v : -v);
        // The unit is its own witness: making that one literal true satisfies the clause.
        if (!it.witness(c, c)) return false;
    }
    return true;
}

bool External::traverse_witnesses_backward(WitnessIterator& it) {
    if (internal->inconsistent) return true;
    raw_clause c;
    raw_clause w;
    std::size_t i = extension_stack.size();
    // Visits records from newest to oldest, the order in which extend() repairs a model. Literals
    // are popped from the end, so both parts are reversed afterwards: 0 3 0 3 -5 yields clause 3
    // -5 and witness 3.
    while (i > 0) {
        c.literals.clear();
        w.literals.clear();
        while (i > 0 && extension_stack[i - 1] != 0) c.literals.push_back(extension_stack[--i]);
        if (i > 0) --i;
        while (i > 0 && extension_stack[i - 1] != 0) w.literals.push_back(extension_stack[--i]);
        if (i > 0) --i;
        std::reverse(c.literals.begin(), c.literals.end());
        std::reverse(w.literals.begin(), w.literals.end());
        if (!it.witness(c, w)) return false;
    }
    return true;
}

bool External::traverse_witnesses_forward(WitnessIterator& it) {
    if (internal->inconsistent) return true;
    raw_clause c;
    raw_clause w;
    std::size_t i = 0;
    const std::size_t n = extension_stack.size();
    // Visits records from oldest to newest. The witness part comes first here, so the literals are
    // already in stack order.
    while (i < n) {
        ++i;  // leading 0
        w.literals.clear();
        c.literals.clear();
        while (i < n && extension_stack[i] != 0) w.literals.push_back(extension_stack[i++]);
        ++i;
        while (i < n && extension_stack[i] != 0) c.literals.push_back(extension_stack[i++]);
        if (!it.witness(c, w)) return false;
    }
    return true;
}

void External::mark_witness(int elit) {
    const std::size_t m = mark_index(elit);
    if (m >= witness_marks.size()) witness_marks.resize(m + 1, false);
    witness_marks[m] = true;
}

void External::push_witness_literal_on_extension_stack(int ilit) {
    const int elit = external_of(ilit);
    extension_stack.push_back(elit);
    mark_witness(elit);
}

// Writes the separating 0 and the clause part of a record only. The leading 0 and the witness must
// already be on the stack, as the overload with a witness arranges.
void External::push_clause_on_extension_stack(const Clause* c) {
    ++internal->stats.eliminated_clauses;
    internal->stats.removed_literals += c->size;
    extension_stack.push_back(0);
    for (int ilit : *c) extension_stack.push_back(external_of(ilit));
}

void External::push_clause_on_extension_stack(const Clause* c, int witness) {
    extension_stack.push_back(0);
    push_witness_literal_on_extension_stack(witness);
    push_clause_on_extension_stack(c);
}

// Writes the same record layout for a clause given as two literals: with external literals 3 and
// -5, and 3 as the witness, the stack gains 0 3 0 3 -5.
void External::push_binary_clause_on_extension_stack(int a, int b) {
    ++internal->stats.eliminated_clauses;
    internal->stats.removed_literals += 2;
    extension_stack.push_back(0);
    push_witness_literal_on_extension_stack(a);
    extension_stack.push_back(0);
    extension_stack.push_back(external_of(a));
    extension_stack.push_back(external_of(b));
}

void External::push_external_clause_and_witness_on_extension_stack(const raw_clause& c, const raw_clause& w) {
    extension_stack.push_back(0);
    for (int lit : w.literals) {
        // Only the range is extended. internalize() is avoided here, as it would reactivate the
        // variable and could taint other records.
        if (std::abs(lit) > max_external_var) init(std::abs(lit));
        extension_stack.push_back(lit);
        mark_witness(lit);
    }
    extension_stack.push_back(0);
    for (int lit : c.literals) {
        if (std::abs(lit) > max_external_var) init(std::abs(lit));
        extension_stack.push_back(lit);
    }
}

void External::chain_external_unit(int elit) {
    const auto v = static_cast<std::size_t>(std::abs(elit));
    // Selects the slot of the opposite literal, whose unit falsifies elit: 5 looks in slot 11 and
    // -5 in slot 10. A zero id means that there is no such unit and nothing to add to the chain.
    const std::size_t neg = 2 * v + (elit > 0 ? 1u : 0u);
    if (neg >= external_unit_ids.size() || external_unit_ids[neg] == 0) return;
    if (v >= unit_id_marks.size()) unit_id_marks.resize(v + 1, false);
    // One clause may repeat a variable, but its unit id must enter the chain once. The marks are
    // reset for each clause by clear_unit_id_marks().
    if (unit_id_marks[v]) return;
    unit_id_marks[v] = true;
    internal->lrat_chain.push_back(static_cast<unsigned>(external_unit_ids[neg]));
}

void External::clear_unit_id_marks(const zb::zb_vector<int>& elits) {
    for (int e : elits) {
        const auto v = static_cast<std::size_t>(std::abs(e));
        if (v < unit_id_marks.size()) unit_id_marks[v] = false;
    }
}

// One removed clause (external literals) goes back into the core as an
// original clause.
void External::restore_clause(const int* begin, const int* end) {
    const bool chains = internal->lrat();
    bool refused = false;
    for (const int* p = begin; p != end; ++p) {
        const int elit = *p;
        proof_clause.literals.push_back(elit);
        if (chains) chain_external_unit(elit);
        const int ilit = internalize(elit);
        // A molten literal (under "cdst.check_frozen") refuses the clause
        // whole, as for the caller's clauses.
        if (ilit == 0) {
            // The loop goes on after a refusal, so the remaining literals are still internalized;
            // the partly built clause is thrown away at the end.
            refused = true;
            continue;
        }
        internal->add_original_lit(ilit);
        ++internal->stats.restored_literals;
    }
    if (chains) clear_unit_id_marks(proof_clause.literals);
    proof_clause.literals.clear();
    if (refused) {
        internal->original.clear();
        return;
    }
    // The closing 0 is what turns the collected literals into a clause, so the flag is needed
    // around this call only.
    internal->restoring = true;
    internal->add_original_lit(0);
    internal->restoring = false;
    ++internal->stats.restored;
}

// Walks the extension stack from the bottom, compacting it in place: records
// whose witness was used again (or all, by option) are restored and dropped,
// records satisfied at the root may be flushed, the rest stay. The witness
// marks are then rebuilt from what stayed.
void External::do_restore_clauses() {
    const auto restore_all = cdst_param::get_int(param_id::restore_all);
    const bool flush = cdst_param::get_bool(param_id::restore_flush);
    profile_wrapper profile(internal->profiles, profile_module::restore);
    ++internal->stats.restorations;
    auto tainted = [this](int lit) {
        // Reads the live marks on purpose. Restoring a record internalizes its literals, which can
        // taint the witnesses of records further up the stack, and the upward walk then restores
        // those in the same pass.
        const std::size_t m = mark_index(-lit);
        return m < tainted_marks.size() && tainted_marks[m];
    };
    zb::zb_vector<int>& stack = extension_stack;
    const std::size_t n = stack.size();
    std::size_t i = 0;
    std::size_t j = 0;
    // Here i reads and j writes, with j never ahead of i. For 0 4 0 4 7 0 5 0 5 -6 with -4
    // tainted, the first record is restored and j returns to 0, then the second moves down to
    // positions 0 to 4 and the stack shrinks to 5 entries.
    while (i < n) {
        // Leading 0 and the witness part with its closing 0.
        const std::size_t record = j;
        // The header is copied before the fate of the record is known. Setting j back to the saved
        // start drops it again.
        stack[j++] = stack[i++];
        bool taint = false;
        while (i < n && stack[i] != 0) {
            if (tainted(stack[i])) taint = true;
            stack[j++] = stack[i++];
        }
        if (i < n) stack[j++] = stack[i++];
        const std::size_t clause_begin = i;
        while (i < n && stack[i] != 0) ++i;
        const bool restore = restore_all != 0 || taint;
        // A record at the top of the stack with no clause literals. It is restored as an empty
        // clause, or its copied header stays.
        if (clause_begin == i && i == n) {
            if (restore) {
                restore_clause(nullptr, nullptr);
                j = record;
            }
            continue;
        }
        bool satisfied = false;
        for (std::size_t k = clause_begin; k < i && !satisfied; ++k) satisfied = fixed(stack[k]) > 0;
        // A clause with a literal that is true at the root holds whatever happens to its witness,
        // so flushing takes precedence over restoring.
        if (satisfied && flush) {
            j = record;
        } else if (restore) {
            restore_clause(stack.data() + clause_begin, stack.data() + i);
            j = record;
        } else {
            for (std::size_t k = clause_begin; k < i; ++k) stack[j++] = stack[k];
        }
    }
    stack.resize(j);
    stack.shrink_to_fit();
    tainted_marks.clear();
    tainted_marks.shrink_to_fit();
    witness_marks.clear();
    std::size_t top = stack.size();
    // Dropped records may have left stale marks, so they are set afresh by walking down the stack:
    // skip a clause, mark its witness literals, step over each 0.
    while (top > 0) {
        while (top > 0 && stack[top - 1] != 0) --top;  // clause literals
        if (top > 0) --top;
        while (top > 0 && stack[top - 1] != 0) {
            const int w = stack[--top];
            const std::size_t m = mark_index(w);
            if (m >= witness_marks.size()) witness_marks.resize(m + 1, false);
            witness_marks[m] = true;
        }
        if (top > 0) --top;
    }
}

void External::mark_molten() {
    // The marks exist only while the option is on, and this loop indexes them without a size test.
    if (!check_frozen) return;
    for (int v = 1; v <= max_external_var; ++v) {
        if (!frozen(v)) molten_marks[static_cast<std::size_t>(v)] = true;
    }
}

int External::lookahead() {
    extended = false;
    mark_molten();
    const int ilit = internal->lookahead();
    // Both 0 and INT_MIN mean that there is no literal to return, and neither can be translated
    // into an external one.
    if (ilit == 0 || ilit == INT_MIN) return 0;
    return external_of(ilit);
}

// The cubes come back in the caller's literals.
int External::generate_cubes(CubesWithStatus& cubes, int depth, int min_depth) {
    extended = false;
    mark_molten();
    // Cube generation starts with fresh limits, whereas solve() resets them when it ends.
    internal->reset_limits();
    const int res = internal->generate_cubes(cubes, depth, min_depth) ? 1 : 0;
    for (raw_clause& cube : cubes.cubes) {
        for (int& lit : cube.literals) lit = external_of(lit);
    }
    return res;
}

// ---- export ---------------------------------------------------------------------

void External::export_learned_empty_clause() {
    // The learner is asked by clause length before it is given anything. Literals are passed one
    // at a time with a closing 0, so the empty clause is just the 0.
    if (learner != nullptr && learner->want_clause(0)) learner->add_literal(0);
}

void External::export_learned_unit_clause(int ilit) {
    if (learner == nullptr || !learner->want_clause(1)) return;
    learner->add_literal(external_of(ilit));
    learner->add_literal(0);
}

void External::export_learned_large_clause(const zb::zb_vector<int>& clause) {
    if (learner == nullptr || !learner->want_clause(static_cast<int>(clause.size()))) return;
    for (int lit : clause) learner->add_literal(external_of(lit));
    learner->add_literal(0);
}

// ---- reference solution -------------------------------------------------------

bool External::set_solution_value(std::size_t i, signed char v) {
    // The solution vector is not grown here; it must have its size already. An index outside it is
    // logged and ignored.
    if (i < solution.size()) {
        solution[i] = v;
        return true;
    }
    ZB_LOG_AS(cdst, error, "set_solution_value", "Unable to set solution_value in index <%zd> (more size = <%zd>)", i,
             solution.size());
    return false;
}

// Tells whether the reference solution makes an internal literal true. A missing entry counts as
// not satisfied. For external literal -3 with stored value -1, the sign is turned and 1 > 0 gives
// true.
bool External::solution_satisfies(int ilit) const {
    const int e = external_of(ilit);
    const int v = std::abs(e);
    if (v == 0 || v > max_external_var || static_cast<std::size_t>(v) >= solution.size()) return false;
    const int s = solution[static_cast<std::size_t>(v)];
    return (e < 0 ? -s : s) > 0;
}

// What the solver learns must follow from the formula, so at least one literal has to be true in a
// known solution. A violation is logged, and the solver's state is left unchanged.
void External::check_solution_on_learned_clause() {
    for (int lit : internal->clause) {
        if (solution_satisfies(lit)) return;
    }
    raw_clause c;
    c.id = internal->clause_id;
    c.literals = internal->clause;
    ZB_LOG_AS(cdst, error, "check_solution_on_learned_clause", "Learned clause unsatisfied by solution: %s", c.to_string(false));
}

void External::check_solution_on_shrunken_clause(const Clause* c) {
    for (int lit : *c) {
        if (solution_satisfies(lit)) return;
    }
    ZB_LOG_AS(cdst, error, "check_solution_on_shrunken_clause", "Clause unsatisfied: %s", c->to_string(false));
}

void External::check_no_solution_after_learning_empty_clause() {
    ZB_LOG_AS(cdst, error, "check_no_solution_after_learning_empty_clause", "learned empty clause but got solution");
}

void External::check_solution_on_learned_unit_clause(int ilit) {
    if (solution_satisfies(ilit)) return;
    ZB_LOG_AS(cdst, error, "check_solution_on_learned_unit_clause", "learned unit <%d> contradicts solution", ilit);
}

bool External::check_satisfiable() {
    // All checks below read the model, so it is extended first unless it is still current.
    if (!extended) extend();
    if (check_witness) {
        std::uint64_t count = 0;
        if (!check_assignment([this](int lit) { return model_value(lit); }, count)) return false;
    }
    if (check_assumptions && !assumptions.empty() && !check_assumptions_satisfied()) return false;
    if (check_constraint && !constraint.empty() && !check_constraint_satisfied()) return false;
    return true;
}

bool External::check_assignment(const std::function<int(int)>& value, std::uint64_t& count) {
    // Each variable must have a value, and its two literals must have opposite ones, before the
    // clauses are worth testing.
    for (int v = 1; v <= max_external_var; ++v) {
        if (value(v) == 0) {
            ZB_LOG_AS(cdst, error, "check_assignment", "unassigned variable: <%d>", v);
            return false;
        }
        if (value(v) + value(-v) != 0) {
            ZB_LOG_AS(cdst, error, "check_assignment", "inconsistently assigned literals <%d> and <%d>", v, -v);
            return false;
        }
    }
    // With this option, all unsatisfied clauses are logged; otherwise the first one ends the
    // check.
    const bool all = cdst_param::get_bool(param_id::check_assign_all_cls);
    count = 0;
    bool ok = true;
    bool sat = false;
    raw_clause text;
    // Clauses are separated by 0, and sat collects whether the current one has a true literal. For
    // 1 2 0 -3 0 the clauses are numbered 1 and 2. An empty clause never sets sat and is therefore
    // reported.
    for (int lit : saved_formula) {
        if (lit != 0) {
            text.literals.push_back(lit);
            if (value(lit) > 0) sat = true;
            continue;
        }
        ++count;
        if (!sat) {
            ZB_LOG_AS(cdst, error, "check_assignment",
                     "Error in checking assignment (solution) --> unsatisfied clause[index = %zd]: {%s}",
                     static_cast<std::size_t>(count), text.to_string(false));
            ok = false;
            if (!all) return false;
        }
        // Both the flag and the text must start afresh, or a satisfied clause would hide a
        // violation in the next one.
        sat = false;
        text.literals.clear();
    }
    return ok;
}

bool External::check_assumptions_satisfied() {
    for (int lit : assumptions) {
        if (model_value(lit) < 0) {
            ZB_LOG_AS(cdst, error, "check_assumptions_satisfied", "assumption <%d> falsified", lit);
            return false;
        }
    }
    return true;
}

bool External::check_constraint_satisfied() {
    // The constraint is a clause, so one true literal is enough; its stored closing 0 is skipped.
    for (int lit : constraint) {
        if (lit != 0 && model_value(lit) > 0) return true;
    }
    ZB_LOG_AS(cdst, error, "check_constraint_satisfied", "constraint not satisfied");
    return false;
}

// A second solver on the saved formula plus the failed assumptions (and the
// failed constraint) must be unsatisfiable.
bool External::check_failing() {
    auto core = std::make_shared<InternalState>();
    External checker(core);
    checker.check_internal = false;
    for (int lit : saved_formula) checker.add(lit);
    for (int lit : assumptions) {
        // Just the assumptions that the core blames are added, each as a unit clause. If the
        // result is satisfiable, the reported set was too small.
        if (failed(lit)) {
            checker.add(lit);
            checker.add(0);
        }
    }
    if (failed_constraint()) {
        // The stored constraint carries its own closing 0, so none is added here.
        for (int lit : constraint) checker.add(lit);
    }
    const status res = checker.solve(false);
    // Any other status counts as a failed check, including a run that ended without an answer.
    if (res != status::unsat) {
        ZB_LOG_AS(cdst, error, "check_failing", "Wrong assumptions do not form a core: (%d)", static_cast<int>(res));
    }
    return res == status::unsat;
}

}  // namespace cdst
