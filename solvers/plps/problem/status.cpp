/*
 * Computes what the counters gained between two snapshots of the statistics.
 */
#include "solvers/plps/problem/status.h"

namespace plps {

Statistics Statistics::operator-(const Statistics& before) const {
    // Both operands stay unchanged. A counter added to Statistics needs its own line here,
    // otherwise its delta stays at the default 0 whatever the two snapshots hold.
    Statistics d;
    d.presolve_time = presolve_time - before.presolve_time;
    d.tsx_applied = tsx_applied - before.tsx_applied;
    d.tsx_conflicts = tsx_conflicts - before.tsx_conflicts;
    d.changed_bounds = changed_bounds - before.changed_bounds;
    d.changed_sides = changed_sides - before.changed_sides;
    d.changed_coeffs = changed_coeffs - before.changed_coeffs;
    d.step = step - before.step;
    d.deleted_cols = deleted_cols - before.deleted_cols;
    d.deleted_rows = deleted_rows - before.deleted_rows;
    d.bound_only_rounds = bound_only_rounds - before.bound_only_rounds;
    d.changed_entries = changed_entries - before.changed_entries;
    return d;
}

}  // namespace plps
