/*
 * Turns a column with one entry into bounds on the rest of its row. eliminate_equation_singleton
 * and eliminate_at_side decide which column bounds count as implied and pass that to
 * eliminate_singleton, which rewrites the row. The rewriting treats the row as an equation at s,
 * so an inequality must be shown tight before it gets here. Changes are appended to reductions
 * while the matrix keeps its old values, so later steps still read the original row.
 */
#include "solvers/plps/presolve/singleton_elimination.h"

#include <cmath>

namespace plps {

bool eliminate_singleton(const Singleton& x, bool lbImplied, bool ubImplied, double s, bool makeEquation, bool scaled,
                         Reductions& reductions) {
    const ConstraintMatrix& matrix = x.problem.matrix;
    const int length = matrix.rowLengths[at(x.row)];
    // Without x a one-entry row would have no columns left to carry the objective or the bounds.
    if (!makeEquation && length < 2) return false;
    const int r = x.row;
    reductions.startTransaction();
    reductions.lockColBounds(x.col);
    reductions.lockRow(r);
    if (makeEquation) {
        // Expects exactly one infinite side, with s equal to the finite one; setting the other
        // side to s gives the equation.
        if (matrix.rowFlagList[at(r)].test(RowFlag::kLhsInfinite))
            reductions.changeRowLHS(r, s);
        else
            reductions.changeRowRHS(r, s);
        // A row holding x alone stops here as a * x = s, with the column still in it.
        if (length < 2) {
            reductions.closeTransaction();
            return true;
        }
    }
    // Replaces c * x by c * (s - rest) / a, so it is recorded while the row still has its entry a.
    reductions.substituteColInObjective(x.col, r);
    // With both bounds implied, the rest of the row would get two infinite sides, so the row
    // restricts nothing.
    if (lbImplied && ubImplied) {
        reductions.markRowRedundant(r);
        reductions.closeTransaction();
        return true;
    }
    reductions.changeMatrixEntry(r, x.col, 0.0);
    const double a = x.a;
    const double l = x.lower();
    const double u = x.upper();
    double lhs = 0.0;
    double rhs = 0.0;
    // The rest of the row equals s - a * x. With a = 2, s = 10 and x in [1, 3] it lies in [4, 8];
    // the scaled form divides by |a| and gives [2, 4].
    if (!scaled) {
        lhs = a > 0 ? s - a * u : s - a * l;
        rhs = a > 0 ? s - a * l : s - a * u;
    } else {
        const double base = s / std::fabs(a);
        lhs = a > 0 ? base - u : base + l;
        rhs = a > 0 ? base - l : base + u;
    }
    // A side whose bound is implied becomes infinite; it then counts as s
    // below, so it is not recorded again.
    const bool lhsInf = a < 0 ? lbImplied : ubImplied;
    const bool rhsInf = a < 0 ? ubImplied : lbImplied;
    if (lhsInf) {
        reductions.changeRowLHSInf(r);
        lhs = s;
    }
    if (rhsInf) {
        reductions.changeRowRHSInf(r);
        rhs = s;
    }
    // The order keeps lhs <= rhs at every step.
    if (lhs > s) {
        // With s = 10 and new sides 12 and 20, the rhs must rise first, or the lhs of 12 would
        // pass the old rhs of 10.
        if (rhs != s) reductions.changeRowRHS(r, rhs);
        reductions.changeRowLHS(r, lhs);
    } else {
        if (lhs < s) reductions.changeRowLHS(r, lhs);
        if (rhs != s) reductions.changeRowRHS(r, rhs);
    }
    // The sides above were already divided by |a|, so the other entries must follow. Using |a| and
    // not a keeps the direction of the inequalities.
    if (scaled && std::fabs(a) != 1.0) {
        const SparseVectorView entries = matrix.getRowCoefficients(r);
        // The matrix still lists x here; without the test its zeroed entry would be written back
        // as 1 or -1.
        for (int k = 0; k < entries.length; ++k)
            if (entries.indices[k] != x.col)
                reductions.changeMatrixEntry(r, entries.indices[k], entries.values[k] / std::fabs(a));
    }
    reductions.closeTransaction();
    return true;
}

bool slack_removal_allowed(const Singleton& x, double c, double zeroTol, bool setting) {
    return setting && (x.problem.integer_count != 0 || std::fabs(c) <= zeroTol);
}

// x equals (s - rest) / a, so a fractional ratio could make it fractional: in 2x + 3y = 6 the
// ratio is 1.5, and y = 1 gives x = 1.5.
bool singleton_integral_ratios(const Singleton& x, const Num& num) {
    const SparseVectorView entries = x.problem.matrix.getRowCoefficients(x.row);
    for (int k = 0; k < entries.length; ++k) {
        const int j = entries.indices[k];
        if (j == x.col) continue;
        if (!x.problem.domains.flags[at(j)].test(ColFlag::kIntegerCol)) return false;
        const double ratio = entries.values[k] / x.a;
        if (std::fabs(ratio - std::floor(ratio + 0.5)) > num.epsilon) return false;
    }
    return true;
}

bool eliminate_equation_singleton(const Singleton& x, double c, double zeroTol, bool removeSlacks, bool scaled,
                                  Reductions& reductions) {
    const ConstraintMatrix& matrix = x.problem.matrix;
    if (matrix.rowLengths[at(x.row)] < 2) return false;
    const bool lbImplied = x.lower_implied();
    if (!lbImplied && !removeSlacks) return false;
    const bool ubImplied = x.upper_implied();
    // Two implied bounds always pass. One implied bound needs removeSlacks, and none needs a
    // negligible cost as well.
    if (!ubImplied && (!removeSlacks || (!lbImplied && std::fabs(c) > zeroTol))) return false;
    if (x.flags().test(ColFlag::kIntegerCol) && !singleton_integral_ratios(x, x.num)) return false;
    // Both sides of an equation are equal, so the rhs serves as s.
    return eliminate_singleton(x, lbImplied, ubImplied, matrix.rightSides[at(x.row)], false, scaled, reductions);
}

bool eliminate_at_side(const Singleton& x, bool lbImplied, bool atLhs, double s, bool removeSlacks, bool scaled,
                       Reductions& reductions) {
    const Num& num = x.num;
    const bool otherInfinite =
        lbImplied ? x.flags().test(ColFlag::kUpperInfinite) : x.flags().test(ColFlag::kLowerInfinite);
    // An infinite bound has nothing to hand to the row, so it counts as implied.
    if (otherInfinite) return eliminate_singleton(x, true, true, s, true, scaled, reductions);
    // The bound that was not implied, tested again with s as the side.
    bool retest = false;
    if (lbImplied) {
        // The earlier test failed because it looked at the infinite side; as an equation the row
        // bounds x from both directions.
        const std::optional<double> u = x.implied_upper(s);
        retest = u && num.scaled_difference(*u, x.upper()) <= num.feastol;
    } else {
        const std::optional<double> l = x.implied_lower(s);
        retest = l && num.scaled_difference(*l, x.lower()) >= -num.feastol;
    }
    // A bound that fails the retest becomes a row side: x + y = 4 with x in [0, 2] and only the
    // lower bound implied leaves y >= 2.
    if (retest || removeSlacks)
        return lbImplied ? eliminate_singleton(x, true, retest, s, true, scaled, reductions)
                         : eliminate_singleton(x, retest, true, s, true, scaled, reductions);
    const ConstraintMatrix& matrix = x.problem.matrix;
    reductions.startTransaction();
    reductions.lockColBounds(x.col);
    reductions.lockRow(x.row);
    if (atLhs)
        reductions.changeRowRHS(x.row, matrix.leftSides[at(x.row)]);
    else
        reductions.changeRowLHS(x.row, matrix.rightSides[at(x.row)]);
    reductions.closeTransaction();
    return true;
}

}  // namespace plps
