#pragma once
// Statuses and counters shared by the problem update, the round driver and
// the presolve methods.

#include <initializer_list>

namespace plps {

// Status of one method run, of one phase and of a whole presolve. A phase's
// status is the largest among its methods; 2 to 4 end presolve at once.
enum class PresolveStatus {
    unchanged = 0,
    reduced = 1,
    unbounded_or_infeasible = 2,
    unbounded = 3,
    infeasible = 4,
};

// The largest of the given statuses; unchanged for none.
inline PresolveStatus max_status(std::initializer_list<PresolveStatus> statuses) {
    PresolveStatus result = PresolveStatus::unchanged;
    for (PresolveStatus s : statuses)
        if (s > result) result = s;
    return result;
}

inline bool ends_presolve(PresolveStatus s) { return s >= PresolveStatus::unbounded_or_infeasible; }

// Which complexity class runs next.
enum class Delegator { stop = 0, fast = 1, medium = 2, exhaustive = 3, exceeded = 4 };

// The driver's counters; the problem update raises most of them.
struct Statistics {
    double presolve_time = 0.0;
    int tsx_applied = 0;
    int tsx_conflicts = 0;
    int changed_bounds = 0;
    int changed_sides = 0;
    int changed_coeffs = 0;
    int step = 0;
    int deleted_cols = 0;
    int deleted_rows = 0;
    int bound_only_rounds = 0;
    int changed_entries = 0;

    // Field-by-field difference (the delta of a phase).
    Statistics operator-(const Statistics& before) const;
    friend bool operator==(const Statistics&, const Statistics&) = default;
};

}  // namespace plps
