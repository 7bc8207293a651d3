#pragma once
// The singleton-column pass shared by the singleton-columns and the
// singleton-stuffing methods: one singleton column in its row with the
// tests of its implied bounds, and its elimination through the row.

#include <optional>

#include "solvers/plps/presolve/implied_bounds.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/reductions.h"

namespace plps {

// One singleton column in its row, with what the tests of its bounds read.
struct Singleton {
    const Problem& problem;
    const Num& num;
    int col;
    int row;
    double a;  // its coefficient
    double lower() const { return problem.domains.lower_bounds[at(col)]; }
    double upper() const { return problem.domains.upper_bounds[at(col)]; }
    ColFlags flags() const { return problem.domains.flags[at(col)]; }
    const RowActivity& activity() const { return problem.activities[at(row)]; }

    // The lower bound the row side s implies, when the other entries'
    // activity allows one.
    std::optional<double> implied(bool upperBound, double s) const {
        return implied_column_bound(upperBound, a, s, activity(), lower(), upper(),
                                    flags().test(ColFlag::kLowerUnbounded), flags().test(ColFlag::kUpperUnbounded));
    }
    std::optional<double> implied_lower(double s) const { return implied(false, s); }
    std::optional<double> implied_upper(double s) const { return implied(true, s); }
    bool lower_implied_by(double s) const {
        if (flags().test(ColFlag::kLowerInfinite)) return true;
        const std::optional<double> l = implied_lower(s);
        return l && num.scaled_difference(*l, lower()) >= -num.feastol;
    }
    bool upper_implied_by(double s) const {
        if (flags().test(ColFlag::kUpperInfinite)) return true;
        const std::optional<double> u = implied_upper(s);
        return u && num.scaled_difference(*u, upper()) <= num.feastol;
    }
    // The tests with the side that bounds the column from below (lhs for
    // a > 0) and from above; an infinite side fails them.
    bool lower_implied() const {
        const RowFlags f = problem.matrix.rowFlagList[at(row)];
        const bool useLhs = a > 0;
        if (useLhs ? f.test(RowFlag::kLhsInfinite) : f.test(RowFlag::kRhsInfinite)) return false;
        return lower_implied_by(useLhs ? problem.matrix.leftSides[at(row)] : problem.matrix.rightSides[at(row)]);
    }
    bool upper_implied() const {
        const RowFlags f = problem.matrix.rowFlagList[at(row)];
        const bool useRhs = a > 0;
        if (useRhs ? f.test(RowFlag::kRhsInfinite) : f.test(RowFlag::kLhsInfinite)) return false;
        return upper_implied_by(useRhs ? problem.matrix.rightSides[at(row)] : problem.matrix.leftSides[at(row)]);
    }
};

// Whether the column may be removed as a slack (with a bound its row does not
// imply) when "plps.remove_slack_vars" is `setting`. The removal moves the
// column's objective term onto every other column of the row. On a problem
// without integral columns an LP solver gains nothing by it (the row keeps a
// logical of its own), while a large cost so spread (a penalty slack) leaves
// the reduced objective a sum of large terms that cancel at the optimum, on
// which the dual simplex, perturbing each cost by its magnitude, ends far from
// the optimum and needs a long primal clean-up. There only slacks whose
// objective coefficient is at most `zeroTol` in magnitude are removed.
bool slack_removal_allowed(const Singleton& x, double c, double zeroTol, bool setting);

// Eliminates the column through its row at side value s as one transaction;
// `makeEquation` first sets the row's other side to s. False when nothing
// was recorded.
bool eliminate_singleton(const Singleton& x, bool lbImplied, bool ubImplied, double s, bool makeEquation, bool scaled,
                         Reductions& reductions);

// Every other column of the row is integral with a coefficient that is an
// integral multiple of the singleton's.
bool singleton_integral_ratios(const Singleton& x, const Num& num);

// The equation case: eliminates the column when its bounds allow (or slack
// removal is on), an objective of magnitude above `zeroTol` needing an
// implied lower or upper bound, and an integral column only with integral
// ratios. False when nothing was recorded.
bool eliminate_equation_singleton(const Singleton& x, double c, double zeroTol, bool removeSlacks, bool scaled,
                                  Reductions& reductions);

// The inequality case with one bound implied, once the objective has chosen
// side s (the lhs when `atLhs`): eliminates the column, or only makes the row
// an equation at s when the other bound is not implied either and slack
// removal is off. False when nothing was recorded.
bool eliminate_at_side(const Singleton& x, bool lbImplied, bool atLhs, double s, bool removeSlacks, bool scaled,
                       Reductions& reductions);

}  // namespace plps
