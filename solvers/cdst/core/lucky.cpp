// Lucky phases: before the search, eight cheap complete assignments are
// tried with unit propagation after every decision (all false, all true,
// forward and backward in either polarity, and two Horn-like passes). The
// first that assigns every variable without a conflict stays on the trail.
#include "solvers/cdst/core/internal.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// Guesses complete assignments and undoes the ones that fail. lucky_trivial and lucky_horn first
// scan the irredundant clauses for a literal of the wanted sign, and the passes all finish in
// lucky_decide_all. Each failing path leaves through unlucky, which returns to level 0 and drops
// the conflict so that the next attempt starts from the root; a sat result keeps its decisions.
status InternalState::unlucky(status s) {
    if (level() > 0) backtrack(0);
    if (conflict != nullptr) conflict = nullptr;
    return s;
}

// Decides `lit` when unassigned; false on a conflict.
bool InternalState::lucky_decide(int lit) {
    // An already false literal also returns true: propagation may have set it against the wanted
    // sign, and that alone is no conflict.
    if (val(lit) != 0) return true;
    search_assume_decision(lit);
    return propagate();
}

status InternalState::lucky_decide_all(int sign, bool forward, unsigned factor) {
    for (int i = 1; i <= max_var; ++i) {
        if (terminated_asynchronously(factor)) return unlucky(status::error);
        const int idx = forward ? i : max_var + 1 - i;
        if (!lucky_decide(sign * idx)) return unlucky(status::unknown);
    }
    return status::sat;
}

status InternalState::lucky_trivial(int sign) {
    for (const Clause* c : clauses) {
        if (terminated_asynchronously(100)) return unlucky(status::error);
        if (c->garbage() || c->redundant()) continue;
        bool accepted = false;
        for (int lit : *c) {
            const signed char v = val(lit);
            // With sign -1, a clause (2 | 5) whose literals are both unassigned has no acceptable
            // literal, so the attempt ends before any decision.
            if (v > 0 || (v == 0 && (lit > 0) == (sign > 0))) {
                accepted = true;
                break;
            }
        }
        if (!accepted) return unlucky(status::unknown);
    }
    return lucky_decide_all(sign, true, 10);
}

status InternalState::lucky_horn(int sign) {
    for (const Clause* c : clauses) {
        if (terminated_asynchronously(10)) return unlucky(status::error);
        if (c->garbage() || c->redundant()) continue;
        int settle = 0;
        for (int lit : *c) {
            const signed char v = val(lit);
            if (v > 0 || (v == 0 && (lit > 0) == (sign > 0))) {
                settle = lit;
                break;
            }
        }
        if (settle == 0) return unlucky(status::unknown);
        // Each scanned clause ends up with a true literal, so the remaining variables can take the
        // opposite sign without falsifying it.
        if (val(settle) == 0 && !lucky_decide(settle)) return unlucky(status::unknown);
    }
    return lucky_decide_all(-sign, true, 10);
}

status InternalState::lucky_phases() {
    if (!cdst_param::get_bool(param_id::lucky) || !assumptions.empty() || !constraint.empty() ||
        propagator_connected)
        return status::unknown;
    profiles.start_profiling_module(profile_module::search);
    profiles.start_profiling_module(profile_module::lucky);
    searching_lucky_phases = true;
    status res = lucky_trivial(-1);
    if (res == status::unknown) res = lucky_trivial(1);
    if (res == status::unknown) res = lucky_decide_all(1, true, 10);
    if (res == status::unknown) res = lucky_decide_all(-1, true, 100);
    if (res == status::unknown) res = lucky_decide_all(-1, false, 10);
    if (res == status::unknown) res = lucky_decide_all(1, false, 10);
    if (res == status::unknown) res = lucky_horn(1);
    if (res == status::unknown) res = lucky_horn(-1);
    // An error means the attempt was terminated. It skipped the remaining attempts, which run only
    // after unknown, and unlucky has already undone its decisions.
    if (res == status::error) res = status::unknown;
    report('l');
    searching_lucky_phases = false;
    profiles.stop_profiling_module(profile_module::lucky);
    profiles.stop_profiling_module(profile_module::search);
    return res;
}

}  // namespace cdst
