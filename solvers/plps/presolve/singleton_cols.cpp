#include "solvers/plps/presolve/singleton_cols.h"

#include <cmath>
#include <optional>

#include "solvers/plps/problem/plps_param.h"

namespace plps {

namespace {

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
    std::optional<double> implied_lower(double s) const {
        const RowActivity& act = activity();
        double residual = 0.0;
        if (a > 0) {
            if (act.maxInfCount == 0)
                residual = act.maxActivity - a * upper();
            else if (act.maxInfCount == 1 && flags().test(ColFlag::kUpperUnbounded))
                residual = act.maxActivity;
            else
                return std::nullopt;
        } else {
            if (act.minInfCount == 0)
                residual = act.minActivity - a * upper();
            else if (act.minInfCount == 1 && flags().test(ColFlag::kUpperUnbounded))
                residual = act.minActivity;
            else
                return std::nullopt;
        }
        return (s - residual) / a;
    }
    std::optional<double> implied_upper(double s) const {
        const RowActivity& act = activity();
        double residual = 0.0;
        if (a > 0) {
            if (act.minInfCount == 0)
                residual = act.minActivity - a * lower();
            else if (act.minInfCount == 1 && flags().test(ColFlag::kLowerUnbounded))
                residual = act.minActivity;
            else
                return std::nullopt;
        } else {
            if (act.maxInfCount == 0)
                residual = act.maxActivity - a * lower();
            else if (act.maxInfCount == 1 && flags().test(ColFlag::kLowerUnbounded))
                residual = act.maxActivity;
            else
                return std::nullopt;
        }
        return (s - residual) / a;
    }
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

// Eliminates the column through its row at side value s as one transaction;
// `makeEquation` first sets the row's other side to s.
bool eliminate(const Singleton& x, bool lbImplied, bool ubImplied, double s, bool makeEquation, bool scaled,
               Reductions& reductions) {
    const ConstraintMatrix& matrix = x.problem.matrix;
    const int length = matrix.rowLengths[at(x.row)];
    if (!makeEquation && length < 2) return false;
    const int r = x.row;
    reductions.startTransaction();
    reductions.lockColBounds(x.col);
    reductions.lockRow(r);
    if (makeEquation) {
        if (matrix.rowFlagList[at(r)].test(RowFlag::kLhsInfinite))
            reductions.changeRowLHS(r, s);
        else
            reductions.changeRowRHS(r, s);
        if (length < 2) {
            reductions.closeTransaction();
            return true;
        }
    }
    reductions.substituteColInObjective(x.col, r);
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
        if (rhs != s) reductions.changeRowRHS(r, rhs);
        reductions.changeRowLHS(r, lhs);
    } else {
        if (lhs < s) reductions.changeRowLHS(r, lhs);
        if (rhs != s) reductions.changeRowRHS(r, rhs);
    }
    if (scaled && std::fabs(a) != 1.0) {
        const SparseVectorView entries = matrix.getRowCoefficients(r);
        for (int k = 0; k < entries.length; ++k)
            if (entries.indices[k] != x.col)
                reductions.changeMatrixEntry(r, entries.indices[k], entries.values[k] / std::fabs(a));
    }
    reductions.closeTransaction();
    return true;
}

bool integral_ratios(const Singleton& x, const Num& num) {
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

}  // namespace

SingletonCols::SingletonCols() {
    setName("colsingleton");
    setTiming(ComplexityClass::fast);
    setArgumentType(ArgumentType::kSingletonCol);
}

PresolveStatus SingletonCols::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                      Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool removeSlacks = plps_param::get_bool(plps_param::remove_slack_vars);
    const int dualMode = plps_param::get_int(plps_param::dual_reduct_mode);
    const auto cap = static_cast<std::size_t>(plps_param::get_int(plps_param::max_reduction_seq));
    const bool scaled = !update.postsolve().is_dual();
    const double eps = num.epsilon;
    const ConstraintMatrix& matrix = problem.matrix;
    const std::vector<int>& singletons = update.singleton_columns();
    PresolveStatus result = PresolveStatus::unchanged;
    for (std::size_t k = at(update.first_new_singleton_column()); k < singletons.size(); ++k) {
        if (reductions.size() >= cap) break;
        const int col = singletons[k];
        const SparseVectorView column = matrix.getColumnCoefficients(col);
        if (column.length != 1) continue;
        const Singleton x{problem, num, col, column.indices[0], column.values[0]};
        const double c = problem.objective[at(col)];
        const RowFlags rowFlags = matrix.rowFlagList[at(x.row)];
        const double lhs = matrix.leftSides[at(x.row)];
        const double rhs = matrix.rightSides[at(x.row)];

        if (rowFlags.test(RowFlag::kEquality)) {
            if (matrix.rowLengths[at(x.row)] < 2) continue;
            const bool lbImplied = x.lower_implied();
            if (!lbImplied && !removeSlacks) continue;
            const bool ubImplied = x.upper_implied();
            if (!ubImplied && (!removeSlacks || (!lbImplied && std::fabs(c) > eps))) continue;
            if (x.flags().test(ColFlag::kIntegerCol) && !integral_ratios(x, num)) continue;
            if (eliminate(x, lbImplied, ubImplied, rhs, false, scaled, reductions)) result = PresolveStatus::reduced;
            continue;
        }

        if (dualMode == 0 || (dualMode == 1 && std::fabs(c) <= eps)) continue;
        const bool lhsFinite = !rowFlags.test(RowFlag::kLhsInfinite);
        const bool rhsFinite = !rowFlags.test(RowFlag::kRhsInfinite);
        const bool upLock = x.a < 0 ? lhsFinite : rhsFinite;
        const bool downLock = x.a < 0 ? rhsFinite : lhsFinite;
        if (upLock && downLock) continue;
        // Dual fixing: nothing keeps the column from the bound its cost
        // prefers.
        const bool fixLower = !downLock && c >= -eps;
        const bool fixUpper = !fixLower && !upLock && c <= eps;
        if (fixLower || fixUpper) {
            const bool infinite =
                fixLower ? x.flags().test(ColFlag::kLowerInfinite) : x.flags().test(ColFlag::kUpperInfinite);
            if (infinite) {
                if (std::fabs(c) > eps) return PresolveStatus::unbounded_or_infeasible;
                continue;
            }
            reductions.startTransaction();
            reductions.lockCol(col);
            reductions.fixCol(col, fixLower ? x.lower() : x.upper());
            reductions.closeTransaction();
            result = PresolveStatus::reduced;
            continue;
        }
        if (x.flags().test(ColFlag::kIntegerCol)) continue;
        const double y = c / x.a;
        const bool lbImplied = x.lower_implied();
        const bool ubImplied = x.upper_implied();
        if (!lbImplied && !ubImplied) continue;
        bool done = false;
        if (lbImplied && ubImplied) {
            if (y > eps)
                done = eliminate(x, true, true, lhs, true, scaled, reductions);
            else if (y < -eps)
                done = eliminate(x, true, true, rhs, true, scaled, reductions);
        } else {
            // One bound implied: the objective must push the column against
            // the finite side, which the row then meets as an equation.
            const bool atLhs = lbImplied ? (x.a > eps && y > eps) : (x.a <= eps && y > eps);
            const bool atRhs = lbImplied ? (x.a <= eps && y < -eps) : (x.a > eps && y < -eps);
            if (!atLhs && !atRhs) continue;
            const double s = atLhs ? lhs : rhs;
            const bool otherInfinite =
                lbImplied ? x.flags().test(ColFlag::kUpperInfinite) : x.flags().test(ColFlag::kLowerInfinite);
            if (otherInfinite) {
                done = eliminate(x, true, true, s, true, scaled, reductions);
            } else {
                const bool retest = lbImplied ? [&] {
                    const std::optional<double> u = x.implied_upper(s);
                    return u && num.scaled_difference(*u, x.upper()) <= num.feastol;
                }()
                                              : [&] {
                                                    const std::optional<double> l = x.implied_lower(s);
                                                    return l && num.scaled_difference(*l, x.lower()) >= -num.feastol;
                                                }();
                if (retest || removeSlacks) {
                    done = lbImplied ? eliminate(x, true, retest, s, true, scaled, reductions)
                                     : eliminate(x, retest, true, s, true, scaled, reductions);
                } else {
                    reductions.startTransaction();
                    reductions.lockColBounds(col);
                    reductions.lockRow(x.row);
                    if (atLhs)
                        reductions.changeRowRHS(x.row, lhs);
                    else
                        reductions.changeRowLHS(x.row, rhs);
                    reductions.closeTransaction();
                    done = true;
                }
            }
        }
        if (done) result = PresolveStatus::reduced;
    }
    return result;
}

}  // namespace plps
