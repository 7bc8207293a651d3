#pragma once
// Which matrix entries count: the one rule by which a solver may drop a tiny
// entry a_ij of a row, and by which the user is told of what it dropped.
//
// An entry no larger than the solver's small value (LINH's
// linh.small_matrix_value, a library's zero threshold) may be dropped only
// where its term cannot reach the feasibility tolerance within the bounds
// of its column:
//
//     |a_ij| * max(|l_j|, |u_j|) <= tolerance
//
// A column with an infinite bound reaches any size, so it keeps every entry
// it has: `k + 1e-9 f <= 40.5` with f free is another row than `k <= 40.5`
// (f = -6e10 lets k reach 100), and 1e-9 on a column in [1e12, 2e12] is a
// term of 1000 to 2000. An entry of 1e-10 on a column in [0, 1000] is a
// term of at most 1e-7: dropped, the row moves by less than its tolerance.
//
//   if (!zb::math::entry_counts(a, lower_j, upper_j, small, tolerance)) drop it;

namespace zb::math {

// The largest |x| a column reaches within [lower, upper] (infinite when a
// bound is; the bounds themselves when they are crossed).
double column_reach(double lower, double upper);

// Whether the entry a on a column with bounds [lower, upper] must be kept
// by a solver that drops entries of magnitude at most `small`: it is larger
// than that, or its term can pass `tolerance` within the bounds. A zero
// entry never counts; a NaN always does (a solver refuses it, it never
// drops it).
bool entry_counts(double a, double lower, double upper, double small, double tolerance);

// Whether the entry is one that `entry_counts` lets a solver drop: non-zero,
// at most `small`, and its term within the tolerance at every point of its
// column's bounds.
inline bool entry_is_dropped(double a, double lower, double upper, double small, double tolerance) {
    return a != 0.0 && !entry_counts(a, lower, upper, small, tolerance);
}

}  // namespace zb::math
