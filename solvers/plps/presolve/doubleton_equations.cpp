/*
 * Goes through the rows in a random order and, for each equation with exactly two entries, picks a
 * column s to eliminate in favour of the other column t. The bounds of s become bounds on t and
 * are recorded with the substitution in one transaction. When both columns are integral and the
 * substitution would not keep t's factor integral, Euclid's algorithm instead describes the
 * integral solutions and the bounds decide whether one exists; that path ends in infeasible or
 * unchanged. The steps read a const problem and write only to the log they are given, so execute
 * can hand them to run_indexed in parallel.
 */
#include "solvers/plps/presolve/doubleton_equations.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "solvers/plps/presolve/parallel_log.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

// Runs Euclid's algorithm from the larger argument and carries along, for each remainder, its
// coefficients in terms of both arguments. For m = 3 and n = 5 the remainders are 5, 3, 2, 1 with
// 1 = 5*(-1) + 3*2; the swap back to argument order then gives {1, 2, -1}.
EuclidResult extended_euclidean(std::int64_t m, std::int64_t n) {
    if (m <= 0 || n <= 0)
        ZB_LOG_TO(plps, error, "extended_euclidean: arguments must be strictly positive (m = %f, n = %f)",
                  static_cast<double>(m), static_cast<double>(n));
    const bool mFirst = m >= n;
    std::int64_t a = mFirst ? m : n;
    std::int64_t b = mFirst ? n : m;
    // Coefficients of the current two remainders for a and for b.
    std::int64_t a0 = 1, b0 = 0, a1 = 0, b1 = 1;
    if (b > 0) {
        while (b != 0) {
            const std::int64_t q = a / b;
            const std::int64_t r = a - q * b;
            // The new remainder is a - q*b, so its coefficients are the same combination of the
            // two previous pairs. The remainders and their pairs have to shift together.
            const std::int64_t na = a0 - q * a1;
            const std::int64_t nb = b0 - q * b1;
            a = b;
            b = r;
            a0 = a1;
            b0 = b1;
            a1 = na;
            b1 = nb;
        }
    }
    // a is the last nonzero remainder, (a0, b0) its coefficients.
    return mFirst ? EuclidResult{a, a0, b0} : EuclidResult{a, b0, a0};
}

SimpleSubstitution::SimpleSubstitution() {
    setName("doubletoneq");
    setTiming(ComplexityClass::medium);
}

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

// The tolerance is absolute, so a ratio very close to zero also counts as integral.
bool is_integral(double x, double epsilon) { return std::abs(x - std::floor(x + 0.5)) <= epsilon; }

}  // namespace

// The integral solutions are x_t = xt0 + alpha*k and x_s = xs0 - beta*k, so each column's bounds
// become an interval for k, and the question is whether the intersection holds an integer. For
// 3*x_s + 5*x_t = 7 with both columns in [0, 3], e is {1, -1, 2}, xs0 = 14 and xt0 = -7; t gives k
// in [2.33, 3.33], s gives [2.2, 2.8], and no integer lies in [2.33, 2.8].
bool SimpleSubstitution::isConstraintsFeasibleWithGivenBounds(const Num& num, const VariableDomains& domains,
                                                              double alpha, double beta, double rhs, int s, int t,
                                                              const EuclidResult& e) {
    // The multipliers in e belong to the absolute coefficients, so the signs of alpha and beta are
    // put back here to make alpha*xs0 + beta*xt0 equal rhs.
    const double xs0 = (alpha < 0.0 ? -1.0 : 1.0) * rhs * static_cast<double>(e.y);
    const double xt0 = (beta < 0.0 ? -1.0 : 1.0) * rhs * static_cast<double>(e.x);
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    // k within [lo, hi] / divisor, the ends swapped for a negative divisor;
    // an infinite bound leaves its end open.
    const auto limit = [&](double lo, bool loInf, double hi, bool hiInf, double divisor) {
        if (divisor < 0.0) {
            std::swap(lo, hi);
            std::swap(loInf, hiInf);
        }
        if (!loInf) lowest = std::max(lowest, lo / divisor);
        if (!hiInf) highest = std::min(highest, hi / divisor);
    };
    const ColFlags ft = domains.flags[at(t)];
    const ColFlags fs = domains.flags[at(s)];
    limit(domains.lower_bounds[at(t)] - xt0, ft.test(ColFlag::kLowerInfinite), domains.upper_bounds[at(t)] - xt0,
          ft.test(ColFlag::kUpperInfinite), alpha);
    // x_s falls as beta*k grows, so the upper bound of s limits k from below and its infinity flag
    // goes with the low end.
    limit(xs0 - domains.upper_bounds[at(s)], fs.test(ColFlag::kUpperInfinite), xs0 - domains.lower_bounds[at(s)],
          fs.test(ColFlag::kLowerInfinite), beta);
    // With one end open there are integers k arbitrarily far in that direction, so a solution
    // exists.
    if (std::isinf(lowest) || std::isinf(highest)) return true;
    // Widening by epsilon before rounding keeps an integer k that rounding errors pushed just
    // outside its interval.
    const double kmin = std::ceil(lowest - num.epsilon);
    const double kmax = std::floor(highest + num.epsilon);
    return num.scaled_difference(kmin, kmax) <= num.feastol;
}

PresolveStatus SimpleSubstitution::perform_simple_substitution_step(const ProblemUpdate& update, const Num& num,
                                                                    Reductions& reductions, const Problem& problem,
                                                                    int row) {
    const ConstraintMatrix& matrix = problem.matrix;
    const RowFlags rflags = matrix.rowFlagList[at(row)];
    if (!rflags.test(RowFlag::kEquality) || rflags.test(RowFlag::kRedundantRow) || matrix.rowLengths[at(row)] != 2)
        return PresolveStatus::unchanged;
    const double markowitz = plps_param::get_double(plps_param::markowitz_tolerance);
    const SparseVectorView line = matrix.getRowCoefficients(row);
    const double rhs = matrix.rightSides[at(row)];
    const VariableDomains& domains = problem.domains;
    const int c0 = line.indices[0];
    const int c1 = line.indices[1];
    const bool int0 = domains.flags[at(c0)].test(ColFlag::kIntegerCol);
    const bool int1 = domains.flags[at(c1)].test(ColFlag::kIntegerCol);
    const double eps = num.epsilon;

    bool eliminateFirst = true;  // s = c0, t = c1
    // In a mixed pair the continuous column is eliminated; removing the integral one would lose
    // its integrality requirement.
    if (int0 != int1) {
        eliminateFirst = !int0;
    } else if (!int0) {
        // Between two continuous columns the larger coefficient tends to be the pivot, which keeps
        // the factor put on t small. With coefficients 2 and 4, v/u = 2 is integral and u/v = 0.5
        // is not, so c1 is eliminated with factor 0.5. The Markowitz tolerance and then sparsity
        // decide the remaining cases.
        const double u = std::abs(line.values[0]);
        const double v = std::abs(line.values[1]);
        const bool vu = is_integral(v / u, eps);
        const bool uv = is_integral(u / v, eps);
        if (vu && !uv)
            eliminateFirst = false;
        else if (uv && !vu)
            eliminateFirst = true;
        else if (v < markowitz * u)
            eliminateFirst = true;
        else if (u < markowitz * v)
            eliminateFirst = false;
        else
            eliminateFirst = update.check_sparsification_condition_on_substitution(c0, c1);
    } else {
        const double u = std::abs(line.values[0]);
        const double v = std::abs(line.values[1]);
        // The smaller coefficient has to be the divisor here, since beta/alpha can only be a
        // nonzero integer when |beta| >= |alpha|.
        eliminateFirst = u != v ? u < v : update.check_sparsification_condition_on_substitution(c0, c1);
    }
    const int s = eliminateFirst ? c0 : c1;
    const int t = eliminateFirst ? c1 : c0;
    const double alpha = eliminateFirst ? line.values[0] : line.values[1];
    const double beta = eliminateFirst ? line.values[1] : line.values[0];

    if (int0 && int1) {
        if (is_integral(beta / alpha, eps)) {
            // As beta is a multiple of alpha, the left side is one too for integral columns, so
            // rhs must be as well: 2*x + 4*y = 5 has no solution.
            const double q = std::floor(rhs / alpha + 0.5) * alpha;
            if (std::abs(num.scaled_difference(rhs, q)) > num.feastol) return PresolveStatus::infeasible;
        } else {
            if (!is_integral(beta, eps) || !is_integral(alpha, eps)) return PresolveStatus::unchanged;
            double ra = std::floor(alpha + 0.5);
            double rb = std::floor(beta + 0.5);
            // Coefficients beyond 64-bit integers are never converted.
            if (std::abs(ra) >= kTwoTo63 || std::abs(rb) >= kTwoTo63) return PresolveStatus::unchanged;
            const EuclidResult e =
                extended_euclidean(std::abs(static_cast<std::int64_t>(rb)), std::abs(static_cast<std::int64_t>(ra)));
            if (e.g <= 0) return PresolveStatus::unchanged;
            const double g = static_cast<double>(e.g);
            // The left side is a multiple of g, so rhs must be one too: 4*x + 6*y = 7 has g = 2, G
            // = 4, and 8 differs from 7.
            const double G = std::floor(rhs / g + 0.5);
            if (std::abs(num.scaled_difference(rhs, G * g)) > num.feastol) return PresolveStatus::infeasible;
            ra /= g;
            rb /= g;
            // Dividing both coefficients by g leaves the multipliers valid, so e.x and e.y are
            // reused with a divisor of 1.
            if (!isConstraintsFeasibleWithGivenBounds(num, domains, ra, rb, G, s, t, {1, e.x, e.y}))
                return PresolveStatus::infeasible;
            return PresolveStatus::unchanged;
        }
    }

    if (!check_if_substitution_generates_huge_or_small_coefficients(num, matrix, row, s))
        return PresolveStatus::unchanged;

    const ColFlags fs = domains.flags[at(s)];
    const ColFlags ft = domains.flags[at(t)];
    const double ls = domains.lower_bounds[at(s)];
    const double us = domains.upper_bounds[at(s)];
    const double lt = domains.lower_bounds[at(t)];
    const double ut = domains.upper_bounds[at(t)];
    // From x_t = (rhs - alpha*x_s) / beta, x_t rises with x_s when P is negative and falls when it
    // is positive. The sign thus tells which bound of t a bound of s turns into: with 2*x_s +
    // 4*x_t = 8, x_s >= 0 gives x_t <= 2 and x_s <= 2 gives x_t >= 1.
    const double P = alpha * beta;
    reductions.startTransaction();
    reductions.lockRow(row);
    reductions.lockColBounds(s);
    if (!fs.test(ColFlag::kLowerInfinite)) {
        const double B = (rhs - alpha * ls) / beta;
        if (P < 0.0 && (ft.test(ColFlag::kLowerInfinite) || B - lt > eps)) reductions.changeColLB(t, B);
        if (P > 0.0 && (ft.test(ColFlag::kUpperInfinite) || B - ut < -eps)) reductions.changeColUB(t, B);
    }
    if (!fs.test(ColFlag::kUpperInfinite)) {
        const double B = (rhs - alpha * us) / beta;
        if (P > 0.0 && (ft.test(ColFlag::kLowerInfinite) || B > lt)) reductions.changeColLB(t, B);
        if (P < 0.0 && (ft.test(ColFlag::kUpperInfinite) || B < ut)) reductions.changeColUB(t, B);
    }
    // Once s is substituted out, its bounds live on only through t, so the changes to t belong to
    // the same transaction.
    reductions.aggregateFreeCol(s, row);
    reductions.closeTransaction();
    return PresolveStatus::reduced;
}

PresolveStatus SimpleSubstitution::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                           Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const std::vector<int>& order = update.random_row_permutation();
    const bool parallel =
        plps_param::get_bool(plps_param::simple_substitut_parall) && plps_param::get_int(plps_param::max_threads) != 1;
    return run_indexed(static_cast<int>(order.size()), reductions, parallel, [&](int pos, Reductions& log) {
        return perform_simple_substitution_step(update, num, log, problem, order[at(pos)]);
    });
}

}  // namespace plps
