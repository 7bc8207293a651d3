/*
 * Shortens and tightens rows with exactly one finite side, using a common divisor of their largest
 * integer coefficients. For each row, perform_simplify_ineq_task checks the preconditions, then
 * simplify walks the coefficients from the largest down until the divisor g of those passed makes
 * the rest irrelevant. The task zeroes that rest, rounds the side to a multiple of g and records
 * both in one transaction. The scratch lists order and deleted hold positions within the row, not
 * column numbers.
 */
#include "solvers/plps/presolve/simplify_inequalities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

SimplifyInequalities::SimplifyInequalities() {
    setName("simplifyineq");
    setTiming(ComplexityClass::medium);
    setColumnRequirement(ColumnRequirement::integral);
    setArgumentType(ArgumentType::kGcdRounding);
}

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

bool is_integral(double x, double epsilon) { return std::abs(x - std::floor(x + 0.5)) <= epsilon; }

// True when v is exactly a 64-bit integer; values of magnitude 2^63 or more
// are refused before any conversion.
bool exact_int64(double v) { return std::abs(v) < kTwoTo63 && v == static_cast<double>(static_cast<std::int64_t>(v)); }

// Both arguments must have passed exact_int64: that keeps the casts defined and excludes -2^63,
// whose absolute value would overflow.
double gcd_of(double a, double b) {
    const auto x = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(a)));
    const auto y = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(b)));
    return static_cast<double>(std::gcd(x, y));
}

// Whether the ratio p / q is an integral multiple fitting 64 bits.
bool multiple_of(double p, double q, double epsilon) {
    const double ratio = p / q;
    return is_integral(ratio, epsilon) && exact_int64(ratio);
}

}  // namespace

// Returns 0 when no divisor is found, which callers must treat as failure. Integers go through the
// integer gcd; otherwise the smaller magnitude is the answer if it divides the larger, as 1.5 does
// 4.5.
double SimplifyInequalities::computeGreatestCommonDivisor(double a, double b, const Num& num) {
    const double eps = num.epsilon;
    if (std::abs(a) <= eps || std::abs(b) <= eps) return 0.0;
    if (is_integral(a, eps) && is_integral(b, eps) && exact_int64(a) && exact_int64(b)) return gcd_of(a, b);
    if (std::abs(a) > std::abs(b)) {
        if (multiple_of(a, b, eps)) return std::abs(b);
    } else if (multiple_of(b, a, eps)) {
        return std::abs(a);
    }
    // Last attempt for fractions that scaling makes integral: 0.5 and 0.75 become 300 and 450,
    // whose gcd 150 gives 0.25.
    const double sa = 600.0 * a;
    const double sb = 600.0 * b;
    if (is_integral(sa, eps) && exact_int64(sa) && is_integral(sb, eps))
        return exact_int64(sb) ? gcd_of(sa, sb) / 600.0 : 0.0;
    return 0.0;
}

namespace {

// Finds the divisor g and the positions after which the row's remaining
// entries cannot matter; false when the row stays as it is.
bool simplify(const Num& num, const Problem& problem, int row, std::vector<int>& order, std::vector<int>& deleted,
              double& g) {
    const ConstraintMatrix& matrix = problem.matrix;
    const SparseVectorView line = matrix.getRowCoefficients(row);
    const RowFlags rflags = matrix.rowFlagList[at(row)];
    const auto& flags = problem.domains.flags;
    const auto integral = [&](int k) { return flags[at(line.indices[k])].test(ColFlag::kIntegerCol); };

    order.resize(at(line.length));
    std::iota(order.begin(), order.end(), 0);
    // Continuous columns go behind the integer ones, so they can be dropped as part of the tail
    // but never contribute to g.
    const auto split = std::partition(order.begin(), order.end(), integral);
    // Equal magnitudes keep their row order, so the result is reproducible.
    std::sort(order.begin(), split, [&](int p, int q) {
        const double ap = std::abs(line.values[p]);
        const double aq = std::abs(line.values[q]);
        return ap > aq || (ap == aq && p < q);
    });

    const RowActivity& activity = problem.activities[at(row)];
    double m = activity.minActivity;
    double M = activity.maxActivity;
    // The first pass combines this value with itself, which leaves its magnitude and so makes g
    // positive. The caller has ensured that the row is not empty.
    g = line.values[order[0]];
    for (std::size_t i = 0; i < order.size(); ++i) {
        const int pos = order[i];
        if (!integral(pos)) return false;
        const double a = line.values[pos];
        g = SimplifyInequalities::computeGreatestCommonDivisor(g, a, num);
        // Further coefficients can only shrink g, so the search ends here; this also catches the 0
        // that reports no divisor.
        if (g <= 1.0 + num.epsilon) return false;
        const int col = line.indices[pos];
        const double lb = problem.domains.lower_bounds[at(col)];
        const double ub = problem.domains.upper_bounds[at(col)];
        // Taking out the contribution of this entry leaves m and M as the minimal and maximal
        // activity of the entries after it.
        if (a > 0.0) {
            m -= a * lb;
            M -= a * ub;
        } else {
            m -= a * ub;
            M -= a * lb;
        }
        bool success = false;
        double r = 0.0;
        if (rflags.test(RowFlag::kRhsInfinite)) {
            const double lhs = matrix.leftSides[at(row)];
            r = lhs - std::floor(lhs / g + num.epsilon) * g;
            // For a left-hand side the remainder has to lie in (0, g], so an exact multiple counts
            // as one full g.
            if (std::abs(r) <= num.epsilon) r = g;
        } else {
            const double rhs = matrix.rightSides[at(row)];
            r = rhs - std::floor(rhs / g + num.epsilon) * g;
            // The leading part is a multiple of g. If the tail is at most r it never breaks a
            // multiple that fits, and if it stays above r - g it never rescues the next one. In 5x
            // + 5y + 2z <= 13 with z binary, g = 5 and r = 3; the tail lies in [0, 2], so z can
            // go.
            success = r >= M && num.scaled_difference(r - g, m) < -num.feastol;
        }
        // Mirror image for >=: the next multiple must suffice even with the smallest tail, and the
        // one below must fail even with the largest.
        if (!success && !rflags.test(RowFlag::kLhsInfinite))
            success = m >= r - g && num.scaled_difference(r, M) > num.feastol;
        // The first success drops the longest tail. At the last entry the tail is empty, and
        // success then means that only the side may be rounded.
        if (success) {
            deleted.insert(deleted.end(), order.begin() + static_cast<std::ptrdiff_t>(i) + 1, order.end());
            return true;
        }
    }
    return false;
}

}  // namespace

bool SimplifyInequalities::perform_simplify_ineq_task(const Num& num, const Problem& problem, int row,
                                                      Reductions& reductions, std::vector<int>& order,
                                                      std::vector<int>& deleted) {
    const ConstraintMatrix& matrix = problem.matrix;
    const RowFlags rflags = matrix.rowFlagList[at(row)];
    const RowActivity& activity = problem.activities[at(row)];
    // Together with the next test this leaves exactly one finite side, which simplify relies on
    // when it chooses the side for r.
    if (!rflags.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite) || rflags.test(RowFlag::kRedundantRow) ||
        activity.minInfCount != 0 || activity.maxInfCount != 0 || matrix.rowLengths[at(row)] < 2)
        return false;
    // A row open on both sides has nothing to round.
    if (rflags.test(RowFlag::kLhsInfinite) && rflags.test(RowFlag::kRhsInfinite)) return false;

    order.clear();
    // simplify appends to this list, so positions left from an earlier row would delete wrong
    // entries.
    deleted.clear();
    double g = 0.0;
    if (!simplify(num, problem, row, order, deleted, g)) return false;

    const double rhs = matrix.rightSides[at(row)];
    const double lhs = matrix.leftSides[at(row)];
    bool newRhs = false;
    bool newLhs = false;
    double side = 0.0;
    if (!rflags.test(RowFlag::kRhsInfinite) && rhs != 0.0) {
        // The tolerance keeps a side just below a multiple from dropping a whole g. In the example
        // 13 becomes floor(2.6) * 5 = 10.
        side = std::floor(rhs / g + num.feastol) * g;
        newRhs = side != rhs;
    } else if (!rflags.test(RowFlag::kLhsInfinite) && lhs != 0.0) {
        side = std::ceil(lhs / g - num.feastol) * g;
        newLhs = side != lhs;
    }
    if (!newRhs && !newLhs && deleted.empty()) return false;

    const SparseVectorView line = matrix.getRowCoefficients(row);
    // The rounded side is valid only without the tail: 5x + 5y + 2z <= 10 would cut off x = y = z
    // = 1, which the original side 13 admits. The changes therefore belong in one transaction.
    reductions.startTransaction();
    reductions.lockRow(row);
    reductions.submit_gcd(row, g);
    for (const int pos : deleted) reductions.changeMatrixEntry(row, line.indices[pos], 0.0);
    if (newRhs) reductions.changeRowRHS(row, side);
    if (newLhs) reductions.changeRowLHS(row, side);
    reductions.closeTransaction();
    return true;
}

PresolveStatus SimplifyInequalities::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                             Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const bool parallel = plps_param::get_bool(plps_param::simplify_inequalit_parall) &&
                          plps_param::get_int(plps_param::max_threads) != 1;
    return run_indexed(problem.getNRows(), reductions, parallel, [&](int row, Reductions& log) {
        // Scratch lists per thread, reused from row to row.
        thread_local std::vector<int> order;
        thread_local std::vector<int> deleted;
        return perform_simplify_ineq_task(num, problem, row, log, order, deleted) ? PresolveStatus::reduced
                                                                                  : PresolveStatus::unchanged;
    });
}

}  // namespace plps
