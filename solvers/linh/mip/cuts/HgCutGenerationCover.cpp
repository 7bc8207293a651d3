// Lifted cover cuts of the cut generator: the cover choice and the knapsack,
// mixed-binary and mixed-integer lifting.

#include <algorithm>
#include <climits>
#include <cmath>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

// Random tie-break key of a column.
std::uint64_t tieBreakKey(int column, std::uint32_t r) {
    // Going through unsigned types makes the sums and products wrap instead of overflowing. The
    // key depends on column and r alone, so one r gives one fixed order during a sort and another
    // r can shuffle the ties.
    const std::uint64_t c = static_cast<std::uint32_t>(column);
    const std::uint64_t s = r;
    return ((c + 0x042d8680e260ae5bull) * (s + 0x8a183895eeac1536ull)) ^
           (((c + 0xc8497d2a400d9551ull) * (s + 0x80c8963be3e4c2f3ull)) >> 32);
}

// The lifting function of the mixed-integer cover: pivot coefficient aStar,
// remainder rr, bigP = u* - mu + 1, last = u* - mu, low = mu - u* - 1, over
// the remaining cover (coefficients, upper bounds, prefix sums U and M).
struct MixedIntegerLifting {
    // The vectors are held by reference, so they must already be trimmed to the remaining cover
    // and must stay unchanged while the lifting is in use.
    const std::vector<double>& coef;
    const std::vector<double>& coverUpper;
    const std::vector<HgCDouble>& prefixU;
    const std::vector<HgCDouble>& prefixM;
    double aStar;
    double rr;
    double bigP;
    double last;
    double low;

    double slope() const { return aStar - rr; }

    // phi(z) for a cover entry: flat pieces t * (aStar - rr) on [t aStar, t aStar + rr), slope 1 between.
    double coverValue(double z) const {
        // Expects a negative z, hence the start at t = -1 or lower. With aStar = 5 and rr = 2, z =
        // -2 lies on the sloped piece and gives -2, z = -4 lies on the flat piece and gives -3,
        // and z = -6 gives -6 + 2 = -4. Below low * aStar the value stays at low * slope().
        for (double t = std::min(std::trunc(z / aStar), -1.0); t >= low; t -= 1.0) {
            if (z >= t * aStar + rr) return z - (t + 1) * rr;
            if (z >= t * aStar) return t * slope();
        }
        return low * slope();
    }

    // The lifted coefficient of an integer entry outside the cover.
    double outsideValue(double z) const {
        // Walks the cover unit by unit: unit m of entry l ends at weight M_l + a_l * (m + 1). The
        // value rises by slope() * bigP over a stretch of length aStar * bigP that ends there, and
        // is flat before it.
        const int numCover = static_cast<int>(coef.size());
        for (int l = 0; l < numCover; ++l) {
            const double ul = coverUpper[static_cast<size_t>(l)];
            // The cast below is defined only for values in int range; the negated test also skips
            // NaN.
            if (!(ul <= INT_MAX)) continue;
            const int ulInt = static_cast<int>(ul);
            const double uPrefix = prefixU[static_cast<size_t>(l)].value();
            for (int m = 0; m <= ulInt; ++m) {
                // y is where the climb of this unit starts, so a z up to y still has the value
                // reached by the units before it.
                const double y = (prefixM[static_cast<size_t>(l)] + HgCDouble(coef[static_cast<size_t>(l)]) * (m + 1) -
                                  HgCDouble(aStar) * bigP)
                                     .value();
                if (z <= y) return slope() * (uPrefix + m) * bigP;
                // h counts the steps of width aStar inside the climb: each is flat for rr, then
                // has slope 1. If h starts at 0 neither test matches, since z > y, and the loop
                // moves on to h = 1.
                for (double h = std::trunc((z - y) / aStar); h - 1 <= last; h += 1.0) {
                    if (z <= y + aStar * (h - 1) + rr) return slope() * ((uPrefix + m) * bigP + h - 1);
                    if (z <= y + aStar * h) return slope() * (uPrefix + m) * bigP + (z - y) - h * rr;
                }
            }
        }
        // Past the whole cover the same steps go on without a cap. With aStar = 5, rr = 2 and z -
        // mTotal = 7, h = 1 fails because 7 > 5, and h = 2 matches the flat piece because 7 <= 5 +
        // 2, which adds one slope() to the total.
        const double mTotal = prefixM[static_cast<size_t>(numCover)].value();
        const double uTotal = prefixU[static_cast<size_t>(numCover)].value();
        // The first candidate h is at most one step below the match.
        double h = std::trunc((z - mTotal) / aStar);
        for (int step = 0; step < 3; ++step, h += 1.0) {
            if (z <= mTotal + aStar * (h - 1) + rr) return slope() * (uTotal * bigP + h - 1);
            if (z <= mTotal + aStar * h) return slope() * uTotal * bigP + (z - mTotal) - h * rr;
        }
        // Reached when rounding defeats all three tests. By now h is three above its start, so h -
        // 2 is the step just after the start, the one that contains z.
        return slope() * uTotal * bigP + (z - mTotal) - (h - 2) * rr;
    }
};

}  // namespace

// In a <= row a positive coefficient on a nonnegative variable can be dropped, which only weakens
// the row. A negative one has to stay, and then the support is no longer purely integral. Callers
// set integralSupport to true before their loop because this method only ever clears it.
void HgCutGeneration::liftContinuousEntry(int index) {
    if (vals[index] < 0)
        integralSupport = false;
    else
        vals[index] = 0.0;
}

bool HgCutGeneration::coverCompareLp(int a, int b, std::uint32_t r) const {
    const size_t ka = static_cast<size_t>(a);
    const size_t kb = static_cast<size_t>(b);
    // Binaries before general integers.
    if (upper[ka] < 1.5 && upper[kb] > 1.5) return true;
    if (upper[ka] > 1.5 && upper[kb] < 1.5) return false;
    // Entries that use up more of the right-hand side at the LP point come first. Differences
    // within feastol count as ties and fall through to the larger coefficient, then to the random
    // key.
    const double pa = solval[ka] * vals[a];
    const double pb = solval[kb] * vals[b];
    if (pa > pb + feastol) return true;
    if (pb - feastol > pa) return false;
    if (std::abs(vals[a] - vals[b]) > feastol) return vals[a] > vals[b];
    return tieBreakKey(inds[a], r) > tieBreakKey(inds[b], r);
}

bool HgCutGeneration::coverCompareConflict(int a, int b, std::uint32_t r) const {
    const size_t ka = static_cast<size_t>(a);
    const size_t kb = static_cast<size_t>(b);
    // Entries with a positive solution value go ahead of those at zero, whatever their node
    // counts.
    const bool aAway = solval[ka] > feastol;
    const bool bAway = solval[kb] > feastol;
    if (aAway != bAway) return aAway;
    // Columns with more open nodes that tighten them in the cover's direction first.
    const HgNodeQueue& queue = lpRelaxation.getMipSolver().mipData->nodeQueue;
    // A complemented column grows in the row when the original variable falls, so its down
    // branches are the ones that count.
    auto openNodes = [&](int pos, size_t k) {
        const bool complemented = !complementation.empty() && complementation[k];
        return complemented ? queue.numNodesDown(inds[pos]) : queue.numNodesUp(inds[pos]);
    };
    const std::int64_t na = openNodes(a, ka);
    const std::int64_t nb = openNodes(b, kb);
    if (na != nb) return na > nb;
    return tieBreakKey(inds[a], r) > tieBreakKey(inds[b], r);
}

// Picks entries greedily until their weight at upper bound exceeds rhs by more than a tolerance.
// On success cover holds the chosen positions and lambda the excess, both of which the lifting
// methods rely on. On failure cover may be left with unused candidates.
bool HgCutGeneration::determineCover(bool lpSol) {
    if (rhs.value() <= 10 * feastol) return false;

    cover.clear();
    for (int i = 0; i < rowLength; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (integralEntry[k] && (!lpSol || solval[k] > feastol)) cover.push_back(i);
    }
    // Drawn once and shared by every comparison of this call; a fresh draw per comparison would
    // make the order inconsistent.
    const std::uint32_t r = randomGenerator.drawUniform(0x80000000u, 31);

    coverWeight = 0.0;
    size_t count = 0;
    // Merge sorting stays within bounds with the tolerance-based comparators.
    if (lpSol) {
        // Entries at their upper bound go into the cover unconditionally and unsorted, as they
        // cost no violation at the LP point. Sorting covers just the remainder.
        const auto atUpper = std::partition(cover.begin(), cover.end(), [&](int i) {
            return solval[static_cast<size_t>(i)] >= upper[static_cast<size_t>(i)] - feastol;
        });
        count = static_cast<size_t>(atUpper - cover.begin());
        for (size_t j = 0; j < count; ++j)
            coverWeight += HgCDouble(vals[cover[j]]) * upper[static_cast<size_t>(cover[j])];
        std::stable_sort(atUpper, cover.end(), [&](int a, int b) { return coverCompareLp(a, b, r); });
    } else {
        std::stable_sort(cover.begin(), cover.end(), [&](int a, int b) { return coverCompareConflict(a, b, r); });
    }

    // The required excess grows with rhs: with feastol = 1e-6 and rhs = 100 it is max(1e-5, 1e-4)
    // = 1e-4.
    const double minLambda = std::max(10 * feastol, feastol * std::abs(rhs.value()));
    size_t coverSize = cover.size();
    // The excess is tested before each addition, so the entry at j stays out once the weight
    // suffices. If the last candidate is needed too, no test follows it in the loop, and the check
    // on lambda below decides.
    for (size_t j = count; j < cover.size(); ++j) {
        if ((coverWeight - rhs).value() > minLambda) {
            coverSize = j;
            break;
        }
        coverWeight += HgCDouble(vals[cover[j]]) * upper[static_cast<size_t>(cover[j])];
    }
    if (coverSize == 0) return false;
    lambda = coverWeight - rhs;
    if (lambda.value() <= minLambda) return false;
    cover.resize(coverSize);
    return true;
}

// Turns the row into a lifted cover cut with right-hand side k - 1. Needs cover and lambda from
// determineCover, and treats each cover entry as contributing its coefficient once, as a binary
// does.
void HgCutGeneration::separateLiftedKnapsackCover() {
    std::sort(cover.begin(), cover.end(), [&](int a, int b) { return vals[a] > vals[b]; });
    const int k = static_cast<int>(cover.size());
    auto a = [&](int j) { return vals[cover[static_cast<size_t>(j)]]; };

    // abar: the level at which sum_j min(a_j, abar) equals rhs.
    HgCDouble abar;
    bool found = false;
    HgCDouble excess = lambda;
    // Lowers the largest coefficients together to the next smaller one until the excess is used
    // up. For 5, 4, 3 and rhs = 10 the excess is 2: going from 5 to 4 removes 1, and the last 1 is
    // split over two entries, so abar = 4 - 0.5 = 3.5 and 3.5 + 3.5 + 3 = 10.
    for (int i = 1; i < k; ++i) {
        const HgCDouble step = HgCDouble(a(i - 1) - a(i)) * static_cast<double>(i);
        if (excess.value() <= step.value()) {
            abar = HgCDouble(a(i - 1)) - excess / static_cast<double>(i);
            found = true;
            break;
        }
        excess -= step;
    }
    // All coefficients are down to the smallest and excess remains, so every entry is cut to an
    // equal share of rhs. This must read rhs before it is overwritten below.
    if (!found) abar = rhs / static_cast<double>(k);
    const double abarValue = abar.value();

    std::vector<double> prefix(static_cast<size_t>(k));
    HgCDouble sum = 0.0;
    int numBig = 0;
    // prefix[j] sums the j + 1 largest capped coefficients: 3.5, 7 and 10 in the example above.
    // numBig counts those strictly above abar, here 2.
    for (int j = 0; j < k; ++j) {
        sum += std::min(a(j), abarValue);
        prefix[static_cast<size_t>(j)] = sum.value();
        if (a(j) > abarValue + feastol) ++numBig;
    }

    std::vector<std::uint8_t> inCover(static_cast<size_t>(rowLength), 0);
    for (int pos : cover) inCover[static_cast<size_t>(pos)] = 1;

    rhs = static_cast<double>(k - 1);
    bool halfUsed = false;
    for (int i = 0; i < rowLength; ++i) {
        const double ai = vals[i];
        if (ai == 0.0) continue;
        // Cover entries above abar do not stop here; they take their coefficient from the same
        // lifting as entries outside the cover.
        if (inCover[static_cast<size_t>(i)] && ai <= abarValue + feastol) {
            vals[i] = 1.0;
            continue;
        }
        const double q = ai / abarValue;
        const double h = std::floor(q + 0.5);
        double half = 0.0;
        // A coefficient that is a multiple h of abar, with h below numBig, gains an extra half. In
        // the example a noncover coefficient of 3.5 has h = 1 < 2 and gets 0 + 0.5.
        if (h != 0 && epsilon >= std::abs(q - h) * std::max(abarValue, 1.0) && h < numBig) {
            half = 0.5;
            halfUsed = true;
        }
        // prefix[j] is at most (j + 1) * abar, so sums with too few terms cannot reach ai and the
        // search may start at bigJ - 1. The cap keeps the cast to int defined.
        const int bigJ = h >= 2 ? static_cast<int>(std::min(h, static_cast<double>(INT_MAX / 2))) : 1;
        int value = k;
        if (bigJ > k) {
            value = bigJ - 1;
        } else {
            // The coefficient is the index of the first prefix sum that reaches ai: with sums 3.5,
            // 7 and 10, a coefficient of 5 gives 1 and 8 gives 2.
            for (int j = bigJ - 1; j < k; ++j) {
                if (ai <= prefix[static_cast<size_t>(j)] + feastol) {
                    value = j;
                    break;
                }
            }
        }
        vals[i] = value + half;
    }
    // Doubling the whole cut clears the halves, so the coefficients are integers as the flag below
    // states.
    if (halfUsed) {
        rhs = rhs * 2.0;
        for (int i = 0; i < rowLength; ++i) vals[i] *= 2.0;
    }
    integralSupport = true;
    integralCoefficients = true;
}

bool HgCutGeneration::separateLiftedMixedBinaryCover() {
    integralSupport = false;
    integralCoefficients = false;
    std::sort(cover.begin(), cover.end(), [&](int a, int b) { return vals[a] > vals[b]; });
    const int k = static_cast<int>(cover.size());
    const double lam = lambda.value();

    // p counts the cover entries larger than lambda; the descending sort puts them first. With
    // none, the lifting has no prefix sum to work with and the method gives up.
    int p = k;
    for (int j = 0; j < k; ++j) {
        if (vals[cover[static_cast<size_t>(j)]] - lam <= epsilon) {
            p = j;
            break;
        }
    }
    if (p == 0) return false;
    // The sums are taken from the original coefficients, so they have to be ready before the loop
    // below overwrites vals.
    std::vector<double> prefix(static_cast<size_t>(p));
    HgCDouble sum = 0.0;
    for (int j = 0; j < p; ++j) {
        sum += vals[cover[static_cast<size_t>(j)]];
        prefix[static_cast<size_t>(j)] = sum.value();
    }

    std::vector<std::uint8_t> inCover(static_cast<size_t>(rowLength), 0);
    for (int pos : cover) inCover[static_cast<size_t>(pos)] = 1;

    // Starts at -lambda and gains min(a_j, lambda) per cover entry. For coefficients 5, 4, 3 with
    // rhs = 9, lambda is 3 and the new rhs is -3 + 3 + 3 + 3 = 6.
    rhs = -lam;
    integralSupport = true;
    for (int i = 0; i < rowLength; ++i) {
        const double ai = vals[i];
        if (ai == 0.0) continue;
        const size_t k2 = static_cast<size_t>(i);
        if (!integralEntry[k2]) {
            liftContinuousEntry(i);
            continue;
        }
        if (inCover[k2]) {
            vals[i] = std::min(ai, lam);
            rhs += vals[i];
            continue;
        }
        // Default for a coefficient beyond all p sums. With sums 5 and 9 and lambda = 3, a
        // coefficient of 10 gives 2 * 3 + 1 = 7.
        double coef = p * lam + (ai - prefix[static_cast<size_t>(p - 1)]);
        // The function is flat at l * lambda up to s - lambda, then climbs with slope 1 up to s.
        // With the same numbers, 6 gives 3 and 7 gives 2 * 3 + (7 - 9) = 4.
        for (int l = 0; l < p; ++l) {
            const double s = prefix[static_cast<size_t>(l)];
            if (ai <= s - lam) {
                coef = l * lam;
                break;
            }
            if (ai <= s) {
                coef = (l + 1) * lam + (ai - s);
                break;
            }
        }
        vals[i] = coef;
    }
    return true;
}

// Chooses one pivot entry of the cover, builds the lifting function from it and the larger cover
// entries, and then rewrites every nonzero coefficient. False means no entry qualified as pivot;
// vals and rhs are then untouched, but cover has been reordered.
bool HgCutGeneration::separateLiftedMixedIntegerCover() {
    integralSupport = false;
    integralCoefficients = false;

    // Marks the full cover. The list is shortened later, but entries removed from it, the pivot
    // included, must still be treated as cover entries in the final loop.
    std::vector<std::uint8_t> inCover(static_cast<size_t>(rowLength), 0);
    for (int pos : cover) inCover[static_cast<size_t>(pos)] = 1;

    std::sort(cover.begin(), cover.end(), [&](int a, int b) { return vals[a] > vals[b]; });
    const int k = static_cast<int>(cover.size());

    std::vector<double> coef(static_cast<size_t>(k));
    std::vector<double> ub(static_cast<size_t>(k));
    std::vector<HgCDouble> prefixU(static_cast<size_t>(k + 1));
    std::vector<HgCDouble> prefixM(static_cast<size_t>(k + 1));
    for (int j = 0; j < k; ++j) {
        const size_t jj = static_cast<size_t>(j);
        coef[jj] = vals[cover[jj]];
        ub[jj] = upper[static_cast<size_t>(cover[jj])];
        prefixU[jj + 1] = prefixU[jj] + ub[jj];
        prefixM[jj + 1] = prefixM[jj] + HgCDouble(coef[jj]) * ub[jj];
    }

    // The pivot entry.
    HgCDouble best = 0.0;
    bool bestAtUpper = true;
    int pivot = -1;
    int pivotN = 0;
    for (int j = 0; j < k; ++j) {
        const size_t jj = static_cast<size_t>(j);
        const bool atUpper = solval[static_cast<size_t>(cover[jj])] >= ub[jj] - feastol;
        // An entry below its upper bound is preferred as pivot: the first one found replaces any
        // at-bound choice regardless of value, and at-bound entries are skipped from then on.
        if (atUpper && !bestAtUpper) continue;
        // What is left of the entry's full weight once the excess is taken out. It must be clearly
        // positive, and its ratio to the coefficient clearly fractional, or rr would degenerate to
        // 0 or to the whole coefficient.
        const HgCDouble delta = HgCDouble(coef[jj]) * ub[jj] - lambda;
        if (delta.value() <= 10 * feastol || std::abs(coef[jj]) < 1000 * feastol) continue;
        const double q = (delta / coef[jj]).value();
        const double frac = std::abs(q - std::trunc(q));
        if (std::min(frac, 1.0 - frac) <= feastol) continue;
        // Example: the row 5x <= 8 with x <= 3 has lambda = 7, so delta = 8, q = 1.6 and mu = 2,
        // and the threshold is 5 * (3 - 2 + 1) = 10.
        const double mu = std::ceil(q);
        const double threshold = coef[jj] * (ub[jj] - mu + 1);
        // The binary search relies on coef being sorted in descending order; n is the number of
        // entries at or above the threshold.
        const int n = static_cast<int>(
            std::partition_point(coef.begin(), coef.end(), [&](double c) { return c >= threshold; }) - coef.begin());
        HgCDouble value = HgCDouble(coef[jj]) * mu + prefixM[static_cast<size_t>(n)];
        if (j < n) value -= HgCDouble(coef[jj]) * ub[jj];
        if (value.value() > best.value() || (!atUpper && bestAtUpper)) {
            best = value;
            bestAtUpper = atUpper;
            pivot = j;
            pivotN = n;
        }
    }
    if (pivot == -1) return false;

    const double aStar = coef[static_cast<size_t>(pivot)];
    const double uStar = ub[static_cast<size_t>(pivot)];
    cover.resize(static_cast<size_t>(pivotN));
    coef.resize(static_cast<size_t>(pivotN));
    prefixU.resize(static_cast<size_t>(pivotN + 1));
    prefixM.resize(static_cast<size_t>(pivotN + 1));
    // The pivot must not be part of the remaining cover. If it lies inside the kept range it is
    // taken out, and its weight and bound are subtracted from the later prefix sums so that they
    // match the shortened list.
    if (pivot < pivotN) {
        const size_t l = static_cast<size_t>(pivot);
        cover.erase(cover.begin() + pivot);
        coef.erase(coef.begin() + pivot);
        prefixU.erase(prefixU.begin() + pivot + 1);
        prefixM.erase(prefixM.begin() + pivot + 1);
        for (size_t j = l + 1; j < prefixU.size(); ++j) {
            prefixU[j] -= uStar;
            prefixM[j] -= HgCDouble(aStar) * uStar;
        }
    }
    // Rebuilt from the shortened cover because ub still has the entries and order from before the
    // trimming.
    std::vector<double> coverUpper;
    for (int pos : cover) coverUpper.push_back(upper[static_cast<size_t>(pos)]);

    const HgCDouble deltaStar = HgCDouble(aStar) * uStar - lambda;
    const double ratio = (deltaStar / aStar).value();
    const double mu = std::ceil(ratio);
    // For 5x <= 8 this is 8 - 5 * 1 = 3; the clamp guards against a tiny negative remainder from
    // rounding.
    const double rr = std::max(0.0, (deltaStar - HgCDouble(aStar) * std::floor(ratio)).value());
    const MixedIntegerLifting lifting{coef, coverUpper,     prefixU,    prefixM,       aStar,
                                      rr,   uStar - mu + 1, uStar - mu, mu - uStar - 1};

    // With that example the start is (3 - 2) * 3 - 7 = -4. The pivot has phi(-5) = -2, so its
    // coefficient becomes 2 and rhs gains 3 * 2, giving 2x <= 2, which is the bound x <= 1 that 5x
    // <= 8 implies for integers.
    rhs = HgCDouble(uStar - mu) * rr - lambda;
    integralSupport = true;
    for (int i = 0; i < rowLength; ++i) {
        const double ai = vals[i];
        if (ai == 0.0) continue;
        const size_t ki = static_cast<size_t>(i);
        if (!integralEntry[ki]) {
            liftContinuousEntry(i);
            continue;
        }
        if (inCover[ki]) {
            // The complemented cover variable, moved back.
            const double phi = lifting.coverValue(-ai);
            vals[i] = -phi;
            rhs += HgCDouble(upper[ki]) * -phi;
            continue;
        }
        vals[i] = lifting.outsideValue(ai);
    }
    return true;
}

}  // namespace linh
