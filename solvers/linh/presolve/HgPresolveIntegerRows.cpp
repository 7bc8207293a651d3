// Integer row reasoning: reductions of a row with integer columns that use
// the integrality of its columns. An equation may be balanced (every column
// follows one unit-domain integer column), make its only continuous column
// implied integer, or fix or transform one column by divisibility; an
// inequality gets rounded coefficients and sides, or a strengthened cover
// form, and tighter coefficients against its activity bound.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

namespace {

// Largest integral scale of an equation that the equation steps accept.
constexpr double kMaxEquationScale = 1000.0;
// Beyond this scale and largest rounded coefficient an inequality keeps its
// coefficients and only tightens its sides.
constexpr double kLargeScale = 100.0;
constexpr double kLargeCoefficient = 1000.0;
// Largest ratio of coefficients for which cover strengthening tries scales
// other than 1.
constexpr double kMaxCoverRatio = 100000.0;

// x^-1 modulo d for gcd(x, d) = 1 (extended Euclid; may be negative).
int64_t modularInverse(int64_t x, int64_t d) {
    int64_t oldR = x;
    int64_t r = d;
    int64_t oldS = 1;
    int64_t s = 0;
    // Each pass keeps oldR congruent to oldS * x and r congruent to s * x modulo d, so oldS is the
    // inverse once oldR has reached the gcd 1. For x = 3 and d = 7 the loop ends with oldS = -2,
    // and 3 * -2 = -6 is 1 modulo 7.
    while (r != 0) {
        const int64_t q = oldR / r;
        const int64_t nextR = oldR - q * r;
        oldR = r;
        r = nextR;
        const int64_t nextS = oldS - q * s;
        oldS = s;
        s = nextS;
    }
    return oldS;
}

}  // namespace

HgPresolve::Result HgPresolve::integerRowReasoning(HgPostsolveStack& postsolveStack, int row) {
    // mipRules must be non-null from here on, because both branches call integralScale on it
    // without testing again.
    if (rowDeleted[row] || mipRules == nullptr) return Result::kOk;
    // A row without integer or implied integer columns is left alone; this also keeps empty rows
    // out of the code below.
    if (rowSizeInteger[row] == 0 && rowSizeImplInt[row] == 0) return Result::kOk;
    return rowLower(row) == rowUpper(row) ? integerEquation(postsolveStack, row)
                                          : integerInequality(postsolveStack, row);
}

// The balanced case comes first because it consumes the whole row and returns. Otherwise the row
// is brought to integral coefficients, and what happens next depends on whether one continuous
// column is left. A scale of 0 or one above kMaxEquationScale leaves the equation as it is.
HgPresolve::Result HgPresolve::integerEquation(HgPostsolveStack& postsolveStack, int row) {
    const double tol = primalFeasTol;
    const double eps = options->small_matrix_value;
    const double rhs = rowUpper(row);
    const double minAct = rowActivityBounds.getSumLower(row);
    const double maxAct = rowActivityBounds.getSumUpper(row);

    // 1. Balanced equation: the row sits in the middle of its activity range
    // and one unit-domain integer column spans half of it, so every other
    // column sits at one of its bounds as that column is at one of its two
    // values.
    if (std::isfinite(minAct) && std::isfinite(maxAct) && std::fabs(minAct + maxAct - 2 * rhs) <= eps) {
        // As rhs is the midpoint, gap is half of the activity range. A column of width 1 with
        // |coefficient| = gap therefore covers one half, and all other columns together cover the
        // other. Example: 2t + u + v = 2 over 0-1 columns has activities 0 and 4, so gap = 2 and t
        // qualifies.
        const double gap = std::fabs(maxAct - rhs);
        getRowPositions(row, rowPositions);
        int binPos = -1;
        for (const int pos : rowPositions) {
            const int col = nzCol[pos];
            if (std::fabs(std::fabs(nzValue[pos]) - gap) <= eps && integrality(col) == HgVarType::kInteger &&
                std::fabs(colUpper(col) - colLower(col) - 1.0) <= tol) {
                binPos = pos;
                break;
            }
        }
        if (binPos != -1) {
            const int t = nzCol[binPos];
            const double at = nzValue[binPos];
            const double lbt = colLower(t);
            // The positions of the row stay valid: only the other columns'
            // slots are unlinked, and additions to column t reuse the row's
            // slot of t.
            const std::vector<int> positions(rowPositions.begin(), rowPositions.end());
            for (const int pos : positions) {
                if (pos == binPos) continue;
                const int u = nzCol[pos];
                if (colDeleted[u]) continue;
                const double au = nzValue[pos];
                // A fixed column adds the same amount to both activity ends, so it needs no link
                // to t and is simply taken out.
                if (colLower(u) == colUpper(u)) {
                    postsolveStack.removedFixedCol(u, colLower(u), 0.0, HgMatrixSlice<HgEmptySlice>());
                    removeFixedCol(u);
                    continue;
                }
                const double lu = rowActivityBounds.getImplVarLower(row, u);
                const double uu = rowActivityBounds.getImplVarUpper(row, u);
                // With equal signs u must sit at its upper bound when t is at its lower one; with
                // opposite signs both sit at their lower bounds together. The line u = e * t + f
                // goes through these two points. In 2t + u + v = 2, sigma = 1 gives e = -1 and f =
                // 1, so u = 1 - t.
                const double sigma = (au > 0) == (at > 0) ? 1.0 : -1.0;
                const double e = (lu - uu) * sigma;
                const double f = (sigma < 0 ? lu : uu) - lbt * e;
                // The relation is recorded as the equation u - e * t = f, with -1 in place of a
                // row index because no row of the model states it. Recording comes before the
                // matrix is changed by the substitution.
                postsolveStack.doubletonEquation(-1, u, t, 1.0, -e, f, lu, uu, 0.0, false, false,
                                                 HgPostsolveStack::RowType::kEquality, HgMatrixSlice<HgEmptySlice>());
                markColDeleted(u);
                substitute(u, t, f, e);
            }
            // The row holds no more information: the widths of the other columns, weighted by
            // their coefficients, add up to gap, so the substitutions cancel the coefficient of t.
            // In the example 2t + (1 - t) + (1 - t) = 2 holds for both values of t.
            removeRow(row);
            HPRESOLVE_CHECKED_CALL(checkLimits(postsolveStack));
            return removeRowSingletons(postsolveStack);
        }
    }

    // 2. At most one continuous column.
    if (rowSizeInteger[row] + rowSizeImplInt[row] < rowSize[row] - 1) return Result::kOk;
    getRowPositions(row, rowPositions);
    std::vector<double> values;
    values.reserve(rowPositions.size() + 1);
    int contPos = -1;
    for (const int pos : rowPositions) {
        if (integrality(nzCol[pos]) == HgVarType::kContinuous)
            contPos = pos;
        else
            values.push_back(nzValue[pos]);
    }

    if (contPos != -1) {
        // The continuous column scaled to coefficient 1 / s is integral in
        // every solution once the row is scaled by s.
        values.push_back(rhs);
        // The right-hand side is part of the values to scale, since the continuous term equals rhs
        // minus the integer terms and is integral after scaling only if rhs is too.
        const double s = mipRules->integralScale(values.data(), static_cast<int>(values.size()), eps, eps);
        if (s == 0.0 || s > kMaxEquationScale) return Result::kOk;
        const int k = nzCol[contPos];
        // Substituting x = f * y leaves y with coefficient +-1 / s, which becomes +-1 when the row
        // is scaled by s. For 3i + 2x = 1 with s = 1, f is 0.5 and the row turns into 3i + y = 1,
        // so y must be integral.
        const double f = 1.0 / std::fabs(nzValue[contPos] * s);
        if (f == 1.0) return Result::kOk;
        HPRESOLVE_CHECKED_CALL(transformColumn(postsolveStack, k, f, 0.0));
        HPRESOLVE_CHECKED_CALL(convertImpliedInteger(k, -1, true).second);
        if (s != 1.0) {
            // The positions are gathered again because the list above dates from before the column
            // was transformed and converted.
            getRowPositions(row, rowPositions);
            scaleStoredRow(row, s, true);
        }
        return Result::kOk;
    }

    double s = mipRules->integralScale(values.data(), static_cast<int>(values.size()), eps, eps);
    if (s == 0.0 || s > kMaxEquationScale) return Result::kOk;
    const double beta = std::round(rhs * s);
    // All columns are integral here, so the scaled left side is an integer and a fractional scaled
    // side can't be met. For x + y = 0.5 with s = 1, beta differs from 0.5 by 0.5 and the row is
    // infeasible.
    if (std::fabs(rhs * s - beta) > tol) return Result::kPrimalInfeasible;

    // Divisibility: all scaled coefficients but one share the divisor D, so
    // the remaining column is fixed modulo D.
    int64_t g = 0;
    int exceptionPos = -1;
    bool search = true;
    for (const int pos : rowPositions) {
        const auto v = static_cast<int64_t>(std::llabs(static_cast<long long>(std::round(nzValue[pos] * s))));
        const int64_t next = std::gcd(g, v);
        // A coefficient that would bring the divisor down to 1 is set aside instead of being
        // merged into g; a second one ends the search. For 3, 6, 2 the divisor stays 3 and the
        // last column is the exception. Later coefficients may shrink g, but only to a divisor of
        // its earlier value, so the exception stays coprime to it.
        if (next == 1) {
            if (exceptionPos != -1) {
                search = false;
                break;
            }
            exceptionPos = pos;
            continue;
        }
        g = next;
    }
    if (search && exceptionPos != -1 && g >= 2) {
        const auto d = static_cast<double>(g);
        const int c = nzCol[exceptionPos];
        // When d divides beta, the exceptional term must be a multiple of d as well, and being
        // coprime its column must be one: x = d * y.
        if (std::fabs(beta / d - std::round(beta / d)) <= options->small_matrix_value) {
            HPRESOLVE_CHECKED_CALL(transformColumn(postsolveStack, c, d, 0.0));
        } else {
            const auto scaled = static_cast<int64_t>(std::round(nzValue[exceptionPos] * s));
            // The remainder of a negative coefficient is negative in C++, so it is shifted into
            // [0, g). No inverse has to be computed for m = 1.
            const int64_t m = ((scaled % g) + g) % g;
            const int64_t inverse = m < 2 ? 1 : modularInverse(m, g);
            const double product = beta * static_cast<double>(inverse);
            // r is the residue that column c must have modulo d. fmod keeps the sign of product,
            // which may be negative through beta or the inverse, hence the shift by d. For 3x + 6y
            // + 2z = 7 with s = 1: d = 3, inverse = -1, product = -7, fmod gives -1 and r = 2, so
            // z = 3k + 2.
            double r = std::trunc(std::fmod(product, d));
            if (product < 0) r += d;
            // These are the limits of k in c = d * k + r that fit the column's bounds; tol keeps
            // rounding noise from cutting off an end. With d = 3, r = 2 and bounds [0, 3] both
            // limits are 0, so the column is fixed at 2.
            const double yLow = std::ceil((colLower(c) - r) / d - tol);
            const double yHigh = std::floor((colUpper(c) - r) / d + tol);
            if (yLow == yHigh) {
                const double v = yLow * d + r;
                // The bounds are set to v first, so that the column is really fixed when it is
                // recorded and removed. The record takes the cost and column entries while they
                // are still present.
                HPRESOLVE_CHECKED_CALL(changeColBounds(c, v, v));
                postsolveStack.removedFixedCol(c, v, colCost(c), getColumnVector(c));
                removeFixedCol(c);
            } else {
                HPRESOLVE_CHECKED_CALL(transformColumn(postsolveStack, c, d, r));
            }
        }
        // Every remaining scaled coefficient is now a multiple of d, the transformed column's
        // included, and so is the side. In the example z = 3k + 2 leaves 3x + 6y + 6k = 3, which
        // becomes x + 2y + 2k = 1.
        s /= d;
    }
    // The calls above can delete the row, in which case there is nothing left to scale.
    if (s != 1.0 && !rowDeleted[row]) {
        getRowPositions(row, rowPositions);
        scaleStoredRow(row, s, true);
    }
    return Result::kOk;
}

namespace {

// Coefficient rounding of an inequality whose coefficients times s are
// nearly integral: the scaled row with rounded coefficients, its sides moved
// by the rounding's worst case, must still cut off no integer point.
HgPresolve::Result roundInequality(HgPresolve& presolve, int row, const std::vector<int>& cols,
                                   const std::vector<double>& coefs, double s, double tol, double eps) {
    // These are references into the model, so assigning to them later changes the row's sides
    // directly.
    double& lower = presolve.rowLower(row);
    double& upper = presolve.rowUpper(row);
    const bool lowerFinite = lower != -kHgInf;
    const bool upperFinite = upper != kHgInf;
    HgCDouble scaledLower = HgCDouble(lower) * s;
    HgCDouble scaledUpper = HgCDouble(upper) * s;
    std::vector<double> rounded(cols.size());
    double maxAbs = 0.0;
    double maxDown = 0.0;
    double maxUp = 0.0;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const double q = coefs[i] * s;
        rounded[i] = std::floor(q + 0.5);
        maxAbs = std::max(maxAbs, std::fabs(rounded[i]));
        const double delta = rounded[i] - q;
        const double ub = presolve.colUpper(cols[i]);
        // Rounding down lowers the row's value by at most -delta * ub, so the lower side is
        // relaxed by that amount; rounding up relaxes the upper side in the same way. Without a
        // finite upper bound the change has no limit, and the row is left untouched.
        if (delta < -eps && lowerFinite) {
            if (!std::isfinite(ub)) return HgPresolve::Result::kOk;
            scaledLower += delta * ub;
        }
        if (delta > eps && upperFinite) {
            if (!std::isfinite(ub)) return HgPresolve::Result::kOk;
            scaledUpper += delta * ub;
        }
        if (delta < -eps) maxDown = std::max(maxDown, -delta);
        if (delta > eps) maxUp = std::max(maxUp, delta);
    }
    double newLower = -kHgInf;
    double newUpper = kHgInf;
    bool lowerOk = false;
    bool upperOk = false;
    double slackLower = 0.0;
    double slackUpper = 0.0;
    if (lowerFinite) {
        // The rounded row takes integer values only, so its lower side can move up to the next
        // integer; tol stops a side just above an integer from jumping a whole unit.
        newLower = std::ceil(double(scaledLower) - tol);
        slackLower = double(HgCDouble(newLower) - scaledLower);
        // Raising the coefficient of a nonnegative column makes a >= row easier to satisfy. The
        // side must therefore gain at least as much as the largest upward rounding; the upper side
        // is compared with the largest downward rounding likewise.
        lowerOk = slackLower >= maxUp - eps;
    }
    if (upperFinite) {
        newUpper = std::floor(double(scaledUpper) + tol);
        slackUpper = double(scaledUpper - newUpper);
        upperOk = slackUpper >= maxDown - eps;
    }
    // Both sides are integers, and 0.5 separates equal from crossed ones. Scaled sides 0.4 and 0.6
    // round to 1 and 0, which no integer can satisfy.
    if (lowerFinite && upperFinite && newLower - 0.5 > newUpper) return HgPresolve::Result::kPrimalInfeasible;

    const bool large = s > kLargeScale && maxAbs > kLargeCoefficient;
    // Replaces the row by the rounded row divided by d.
    auto replaceRow = [&](double d, bool largeChangesOnly) {
        if (std::isfinite(newLower)) lower = newLower / d;
        if (std::isfinite(newUpper)) upper = newUpper / d;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // addToMatrix receives a difference, so each change is measured against the
            // coefficients saved before the row was touched.
            const double delta = rounded[i] / d - coefs[i];
            if (largeChangesOnly && std::fabs(delta) <= eps) continue;
            if (delta != 0.0) presolve.addToMatrix(row, cols[i], delta);
        }
        presolve.markChangedRow(row);
    };
    if (lowerOk && upperOk) {
        if (large) {
            HgCDouble u = newUpper;
            u /= s;
            HgCDouble l = newLower;
            l /= s;
            if (upperFinite && upper - tol > double(u)) upper = double(u);
            if (lowerFinite && double(l) > lower + tol) lower = double(l);
        } else {
            replaceRow(1.0, false);
        }
    } else if ((lowerOk && !upperFinite) || (upperOk && !lowerFinite)) {
        if (large) {
            if ((upperOk && maxDown - tol > slackUpper) || (lowerOk && maxUp - tol > slackLower)) replaceRow(s, true);
        } else {
            replaceRow(1.0, false);
        }
    }
    return HgPresolve::Result::kOk;
}

// Cover strengthening of a one-sided inequality, read as dir * row >= beta
// over complemented columns: the first scale (in increasing order) whose
// rounded-up coefficients give a valid and stronger row replaces it.
HgPresolve::Result strengthenCoverInequality(HgPresolve& presolve, int row, const std::vector<int>& cols,
                                             const std::vector<double>& coefs, double tol, double eps) {
    double& lower = presolve.rowLower(row);
    double& upper = presolve.rowUpper(row);
    const bool upperFinite = upper != kHgInf;
    // A <= row is negated into a >= row so that one derivation serves both directions; dir is
    // applied again when the result is written back.
    const double dir = upperFinite ? -1.0 : 1.0;
    double beta = upperFinite ? -upper : lower;
    std::vector<double> e(cols.size());
    std::vector<uint8_t> atUpper(cols.size(), 0);
    double minAbs = kHgInf;
    double maxAbsE = 0.0;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        e[i] = dir * coefs[i];
        // A negative coefficient is complemented with x = ub - x', a positive one shifted with x =
        // lb + x'. The row then reads sum |e| * x' >= beta with x' >= 0, and the bound that is
        // used has to be finite.
        if (e[i] < 0) {
            if (!std::isfinite(presolve.colUpper(col))) return HgPresolve::Result::kOk;
            beta -= e[i] * presolve.colUpper(col);
            atUpper[i] = 1;
        } else if (e[i] > 0) {
            if (!std::isfinite(presolve.colLower(col))) return HgPresolve::Result::kOk;
            beta -= e[i] * presolve.colLower(col);
        } else {
            return HgPresolve::Result::kOk;
        }
        const double a = std::fabs(e[i]);
        minAbs = std::min(minAbs, a);
        maxAbsE = std::max(maxAbsE, a);
    }
    std::vector<double> scales{1.0};
    if (maxAbsE / minAbs <= kMaxCoverRatio) {
        for (int k = 1; k <= 5; ++k) {
            scales.push_back(k / maxAbsE);
            scales.push_back(k / minAbs);
            scales.push_back((2.0 * k - 1.0) / (2.0 * minAbs));
        }
    }
    std::sort(scales.begin(), scales.end());
    scales.erase(std::unique(scales.begin(), scales.end()), scales.end());
    std::vector<double> c(cols.size());
    for (const double sigma : scales) {
        // With integral x' >= 0, rounding the coefficients up keeps the scaled row valid and makes
        // its left side integral, so the side may be rounded up as well. A side that is not
        // positive already holds for all x' >= 0 and is skipped, which also protects the division
        // below.
        const double betaScaled = std::ceil(sigma * beta - tol);
        if (betaScaled <= tol) continue;
        bool rejected = false;
        bool stronger = false;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // The small deduction keeps a product that is an integer except for floating-point
            // noise from being rounded up to the next one.
            c[i] = std::ceil(sigma * std::fabs(e[i]) - 1e-14);
            // The new row is compared with the old one at the common side beta, where a smaller
            // coefficient means a stronger row. For 2x + 3y >= 2 over 0-1 columns, scale 0.25
            // gives x + y >= 1, or 2x + 2y >= 2 at side 2: no coefficient is weaker and y's is
            // stronger, so it is accepted.
            const double threshold = c[i] * beta / betaScaled;
            if (std::fabs(e[i]) < threshold - eps) {
                rejected = true;
                break;
            }
            if (std::fabs(e[i]) > threshold + eps) stronger = true;
        }
        if (rejected || !stronger) continue;
        HgCDouble side = betaScaled;
        std::vector<double> newCoef(cols.size());
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int col = cols[i];
            // This undoes the complementing: c * (ub - x) contributes -c as coefficient and moves
            // c * ub to the side, while c * (x - lb) adds c * lb to it.
            if (atUpper[i]) {
                newCoef[i] = -c[i];
                side += -c[i] * presolve.colUpper(col);
            } else {
                newCoef[i] = c[i];
                side += c[i] * presolve.colLower(col);
            }
            newCoef[i] *= dir;
        }
        side = side * dir;
        if (dir < 0)
            upper = double(side);
        else
            lower = double(side);
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const double delta = newCoef[i] - coefs[i];
            if (std::fabs(delta) > eps) presolve.addToMatrix(row, cols[i], delta);
        }
        presolve.markChangedRow(row);
        // The saved coefficients no longer describe the row, so no further scale may be tried.
        break;
    }
    return HgPresolve::Result::kOk;
}

}  // namespace

HgPresolve::Result HgPresolve::integerInequality(HgPostsolveStack& postsolveStack, int row) {
    const double tol = primalFeasTol;
    const double eps = options->small_matrix_value;
    const double lower = rowLower(row);
    const double upper = rowUpper(row);
    // Rounding sides relies on every term being integral, so a single continuous column rules out
    // the whole row.
    if (rowSizeInteger[row] + rowSizeImplInt[row] != rowSize[row]) return Result::kOk;
    getRowPositions(row, rowPositions);
    // The row's columns and coefficients as they stand before any change.
    std::vector<int> cols;
    std::vector<double> coefs;
    cols.reserve(rowPositions.size());
    coefs.reserve(rowPositions.size());
    for (const int pos : rowPositions) {
        cols.push_back(nzCol[pos]);
        coefs.push_back(nzValue[pos]);
    }

    const bool lowerFinite = lower != -kHgInf;
    const bool upperFinite = upper != kHgInf;
    // The tolerances depend on which sides exist: in roundInequality a downward rounding is
    // charged to the lower side and an upward one to the upper side, so an infinite side has
    // nothing to relax.
    const double s = mipRules->integralScale(coefs.data(), static_cast<int>(coefs.size()), lowerFinite ? eps : tol,
                                             upperFinite ? eps : tol);
    if (s != 0.0) return roundInequality(*this, row, cols, coefs, s, tol, eps);
    // Cover strengthening is the fallback when no scale was found, and it needs exactly one finite
    // side; a ranged row stays unchanged.
    if (lowerFinite != upperFinite) return strengthenCoverInequality(*this, row, cols, coefs, tol, eps);
    return Result::kOk;
}

// Works only on rows with one finite side, since changing a coefficient together with one side
// would alter what the other side means. A row with finite activity on the relevant end is passed
// to the lambda, with dir = -1 turning a >= row into a <= row.
void HgPresolve::tightenIntegerCoefficients(int row) {
    const double tol = primalFeasTol;
    double& lower = rowLower(row);
    double& upper = rowUpper(row);
    getRowPositions(row, rowPositions);
    // A private copy is iterated because rowPositions is a member buffer shared with the other
    // methods.
    const std::vector<int> positions(rowPositions.begin(), rowPositions.end());
    auto tighten = [&](double gap, double& side, double dir) {
        HgCDouble newSide = side;
        bool changed = false;
        for (const int pos : positions) {
            const int col = nzCol[pos];
            if (integrality(col) == HgVarType::kContinuous) continue;
            const double h = dir * nzValue[pos];
            const double lu = rowActivityBounds.getImplVarLower(row, col);
            const double uu = rowActivityBounds.getImplVarUpper(row, col);
            // Once the column is one unit below its upper bound, such a row is already slack, so
            // the coefficient can shrink to gap while the side follows by delta * uu. For 5x + y
            // <= 6 with x in {0, 1} and y in [0, 3], gap = 2 and the row becomes 2x + y <= 3. The
            // activity bound and the side drop equally, so gap stays right for the next columns.
            if (h > gap + tol) {
                const double delta = (gap - h) * dir;
                addToMatrix(row, col, delta);
                newSide += delta * uu;
                changed = true;
            } else if (h < -(gap + tol)) {
                const double delta = -(h + gap) * dir;
                addToMatrix(row, col, delta);
                newSide += delta * lu;
                changed = true;
            }
        }
        if (changed) {
            side = double(newSide);
            markChangedRow(row);
        }
    };
    if (lower == -kHgInf) {
        const double maxAct = rowActivityBounds.getSumUpper(row);
        if (std::isfinite(maxAct) && upper != kHgInf) tighten(maxAct - upper, upper, 1.0);
    }
    if (upper == kHgInf) {
        const double minAct = rowActivityBounds.getSumLower(row);
        if (std::isfinite(minAct) && lower != -kHgInf) tighten(lower - minAct, lower, -1.0);
    }
}

}  // namespace linh::presolve
