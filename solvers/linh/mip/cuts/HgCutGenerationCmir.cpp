// The c-MIR heuristic of the cut generator, cut post-processing, and the
// entries that finish a separator's cut and turn proof rows into conflicts.

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/cuts/HgIntegers.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

// Added before taking a floor, so a quotient that rounding left just under an integer, such as 3 -
// 1e-15, counts as that integer.
constexpr double kMirFloorShift = 1e-14;
// Minus infinity loses each comparison with the best efficacy, so callers need no separate check.
constexpr double kNotUsable = -std::numeric_limits<double>::infinity();

}  // namespace

double HgCutGeneration::evaluateDelta(double delta, double contAct, double contNorm) const {
    const double t = 1.0 / delta;
    const double scaledRhs = rhs.value() * t;
    const double downRhs = std::floor(scaledRhs);
    const double f0 = scaledRhs - downRhs;
    // A right-hand side almost integral after division gives either next to no rounding gain or a
    // huge g.
    if (f0 < 0.005 || f0 > 0.995) return kNotUsable;
    const double g = 1.0 / (1.0 - f0);
    if (g > 1e6) return kNotUsable;

    double violation = t * g * contAct - downRhs;
    double sqnorm = (t * g) * (t * g) * contNorm;
    for (int j : scoredIndices) {
        const size_t k = static_cast<size_t>(j);
        const double at = vals[j] * t;
        const double down = std::floor(at + kMirFloorShift);
        const double image = down + std::max(0.0, (at - down - f0) * g);
        violation += image * solval[k];
        if ((image > 0 && solval[k] <= feastol) || (image < 0 && solval[k] >= upper[k] - feastol)) continue;
        sqnorm += image * image;
    }
    return violation / std::sqrt(sqnorm);
}

bool HgCutGeneration::cmirCutGenerationHeuristic(double minEfficacy, bool onlyInitialCMIRScale) {
    integralSupport = false;
    integralCoefficients = false;
    deltas.clear();
    integerIndices.clear();
    complementation.resize(static_cast<size_t>(rowLength), 0);

    double maxAbsDelta = 0.0;
    double contAct = 0.0;
    double contNorm = 0.0;
    for (int i = 0; i < rowLength; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (integralEntry[k]) {
            integerIndices.push_back(i);
            // Starting from the nearer bound keeps the point's value at no more than half the
            // range; infinite ranges are left alone.
            if (upper[k] < 2 * solval[k]) flipComplementation(i);
            if (!onlyInitialCMIRScale && solval[k] > feastol) {
                const double d = std::abs(vals[i]);
                // Coefficients of integer entries away from their bounds are the natural divisors,
                // since dividing by one makes it integral. The inequality test is just a cheap
                // duplicate filter; near duplicates go after sorting.
                if (d > 1e-4 && d != maxAbsDelta) {
                    deltas.push_back(d);
                    maxAbsDelta = std::max(maxAbsDelta, d);
                }
            }
            continue;
        }
        // The continuous part scales uniformly with delta, so its activity and squared norm are
        // summed once here and reused by each evaluation.
        contAct += vals[i] * solval[k];
        if ((vals[i] > 0 && solval[k] <= feastol) || (vals[i] < 0 && solval[k] >= upper[k] - feastol)) continue;
        contNorm += vals[i] * vals[i];
    }

    // Flips below only touch entries away from zero, which stay scored.
    scoredIndices.clear();
    for (int j : integerIndices)
        if (solval[static_cast<size_t>(j)] != 0.0 || !(vals[j] >= 0.0)) scoredIndices.push_back(j);

    if (contNorm == 0.0 && deltas.size() >= 2) {
        // Looks for one divisor that makes the collected coefficients integral together. For 0.5
        // and 0.75 with a scale of 4, delta 0.25 yields 2 and 3; rhs 1.1 becomes 4.4, whose
        // fraction 0.4 is acceptable.
        const double s = HgIntegers::integralScale(deltas, feastol, kMirFloorShift);
        if (s != 0.0 && s <= 10000.0) {
            const double scaled = rhs.value() * s;
            const double frac = scaled - std::floor(scaled);
            if (frac >= 0.005 && frac <= 0.995) deltas.push_back(1.0 / s);
        }
    }
    // Dividing by the initial scale undoes a downscaling: a row whose largest coefficient 12 was
    // scaled by 1/16 is tried with its unscaled coefficients again.
    const double initialDelta = std::min(initialScale, 1.0);
    deltas.push_back(initialDelta);
    if (!onlyInitialCMIRScale) deltas.push_back(maxAbsDelta + initialDelta);

    std::sort(deltas.begin(), deltas.end());
    // The unconditional push above guarantees a first element to keep.
    size_t kept = 1;
    for (size_t i = 1; i < deltas.size(); ++i)
        if (deltas[i] > deltas[kept - 1] + 10 * feastol) deltas[kept++] = deltas[i];
    deltas.resize(kept);

    double best = minEfficacy;
    double bestDelta = -1.0;
    for (double delta : deltas) {
        const double efficacy = evaluateDelta(delta, contAct, contNorm);
        if (efficacy > best) {
            best = efficacy;
            bestDelta = delta;
        }
    }
    if (bestDelta < 0) return false;

    if (!onlyInitialCMIRScale) {
        // A success moves the base for the next factor: if 2 wins from delta 1, the next trial is
        // 4 * 2 = 8.
        for (double factor : {2.0, 4.0, 8.0}) {
            const double delta = factor * bestDelta;
            const double efficacy = evaluateDelta(delta, contAct, contNorm);
            if (efficacy > best) {
                best = efficacy;
                bestDelta = delta;
            }
        }
    }

    // Tries each integer entry away from zero from its other bound and keeps the flip just when
    // efficacy strictly rises. Later entries are judged with the earlier flips in place.
    for (int j : integerIndices) {
        const size_t k = static_cast<size_t>(j);
        if (upper[k] == kHgInf || solval[k] <= feastol) continue;
        flipComplementation(j);
        const double efficacy = evaluateDelta(bestDelta, contAct, contNorm);
        if (efficacy > best)
            best = efficacy;
        else
            flipComplementation(j);
    }

    // The cut is now built with the chosen delta in extended precision, then multiplied by delta
    // again so it stays on the scale of the row. With delta 1, 1.75x <= 2.5 turns into 1.5x <= 2.
    const HgCDouble scaledRhs = rhs / bestDelta;
    const HgCDouble downRhs = floor(scaledRhs);
    const HgCDouble f0 = scaledRhs - downRhs;
    const HgCDouble g = HgCDouble(1.0) / (HgCDouble(1.0) - f0);
    rhs = downRhs * bestDelta;
    integralSupport = true;
    for (int i = 0; i < rowLength; ++i) {
        const double a = vals[i];
        if (a == 0.0) continue;
        if (integralEntry[static_cast<size_t>(i)]) {
            const HgCDouble s = HgCDouble(a) / bestDelta;
            const HgCDouble down = floor(s + kMirFloorShift);
            const HgCDouble f = s - down;
            if (f.value() > f0.value())
                vals[i] = ((down + (f - f0) * g) * bestDelta).value();
            else
                vals[i] = (down * bestDelta).value();
        } else if (a > 0) {
            // The variable is at least 0, so dropping its positive term keeps the inequality
            // valid.
            vals[i] = 0.0;
        } else {
            // Dividing by delta and multiplying back cancel, which leaves the factor g alone.
            vals[i] = (HgCDouble(a) * g).value();
            integralSupport = false;
        }
    }
    return true;
}

// Expects a row over model columns, since bounds are read from the global domain by column index.
// Each change below relaxes the row or rounds it validly; a false return means the cut is given
// up.
bool HgCutGeneration::postprocessCut() {
    const HgDomain& globaldom = lpRelaxation.getMipSolver().mipData->domain;
    if (rhs.value() > -epsilon && rhs.value() < 0) rhs = 0.0;

    if (integralSupport && integralCoefficients) {
        removeZeros();
        return true;
    }

    double maxAbsVal = 0.0;
    for (int i = 0; i < rowLength; ++i) maxAbsVal = std::max(maxAbsVal, std::abs(vals[i]));
    // Determined afresh, because removing a tiny continuous term can leave a purely integral row.
    integralSupport = true;
    // Relative to the largest coefficient: with feastol 1e-6 and a maximum of 50, terms up to
    // 0.005 are relaxed.
    const double minCoef = 100 * feastol * std::max(maxAbsVal, 0.001);
    for (int i = rowLength - 1; i >= 0; --i) {
        const double a = vals[i];
        if (a == 0.0) continue;
        const int col = inds[i];
        if (std::abs(a) <= minCoef) {
            // Relax the tiny term against the global bound it is weakest at.
            const double bound = a > 0 ? globaldom.colLower[col] : globaldom.colUpper[col];
            if (std::isinf(bound)) return false;
            rhs -= HgCDouble(a) * bound;
            vals[i] = 0.0;
        } else if (integralSupport && !isIntegralColumn(col)) {
            integralSupport = false;
        }
    }
    removeZeros();
    if (rowLength == 0) return false;

    if (integralSupport) {
        const double s = HgIntegers::integralScale(vals, rowLength, feastol, epsilon);
        if (s != 0.0 && std::max(maxAbsVal, 1.0) * s <= 4503599627370496.0) {
            rhs = rhs * s;
            for (int i = 0; i < rowLength; ++i) {
                const HgCDouble scaled = HgCDouble(vals[i]) * s;
                const double rounded = std::round(scaled.value());
                const HgCDouble remainder = scaled - rounded;
                const int col = inds[i];
                // The rounding error times the variable is moved to the right-hand side at its
                // smallest value. A remainder of -1e-7 with upper bound 10 raises it by 1e-6; an
                // infinite bound there abandons the cut.
                const double bound = remainder.value() >= 0 ? globaldom.colLower[col] : globaldom.colUpper[col];
                if (std::isinf(bound)) return false;
                rhs -= remainder * bound;
                vals[i] = rounded;
            }
            // Integer coefficients on integer variables give an integer activity, so 7.4 becomes
            // 7, while the tolerance keeps 6.9999999 at 7.
            rhs = floor(rhs + feastol);
            // With s = 4 and a maximum of 3 this is 4.8e-5 and the integral row is kept as such.
            // With s = 1000 it is 3, so the row gets power-of-two scaling below and is not marked
            // integral.
            if (s * std::round(maxAbsVal * s) * feastol < 0.5) {
                integralCoefficients = true;
                return true;
            }
        }
    }

    double minAbs = kHgInf;
    for (int i = 0; i < rowLength; ++i) minAbs = std::min(minAbs, std::abs(vals[i]));
    // Brings the smallest coefficient to about 0.5 to 1, within the scaling cap. Subtracting
    // epsilon keeps a smallest coefficient of exactly 1 from being halved.
    scale(minAbs - epsilon);
    return true;
}

bool HgCutGeneration::finishCut(std::vector<int>& rowInds, std::vector<double>& rowVals, double& rowRhs,
                                bool isConflict) {
    if (!postprocessCut()) return false;
    rowRhs = rhs.value();
    // Shrinking does not reallocate, so inds and vals stay valid for the steps below.
    rowInds.resize(static_cast<size_t>(rowLength));
    rowVals.resize(static_cast<size_t>(rowLength));

    if (!isConflict) {
        const std::vector<double>& x = lpRelaxation.getSolution().col_value;
        HgCDouble violation = -rowRhs;
        for (int i = 0; i < rowLength; ++i) violation += HgCDouble(x[static_cast<size_t>(inds[i])]) * vals[i];
        if (violation.value() <= 10 * feastol) return false;
    }

    const HgMipSolver& mipsolver = lpRelaxation.getMipSolver();
    // Runs after the violation test and edits the arrays in place, so the caller's vectors hold
    // the form handed to the pool.
    mipsolver.mipData->domain.tightenCoefficients(inds, vals, rowLength, rowRhs);
    const int cutIndex = cutPool.addCut(mipsolver, inds, vals, rowLength, rowRhs,
                                        integralSupport && integralCoefficients, true, true, isConflict);
    return cutIndex != -1;
}

bool HgCutGeneration::finalizeAndAddCut(std::vector<int>& rowInds, std::vector<double>& rowVals, double& rowRhs) {
    complementation.clear();
    attachRow(rowInds, rowVals, rowRhs);
    integralSupport = true;
    // Leaving this false forces the full post-processing, as the early exit there needs both
    // flags.
    integralCoefficients = false;

    for (int i = rowLength - 1; i >= 0; --i) {
        if (vals[i] == 0.0) {
            --rowLength;
            inds[i] = inds[rowLength];
            vals[i] = vals[rowLength];
        } else if (integralSupport && !isIntegralColumn(inds[i])) {
            integralSupport = false;
        }
    }
    rowInds.resize(static_cast<size_t>(rowLength));
    rowVals.resize(static_cast<size_t>(rowLength));

    return finishCut(rowInds, rowVals, rowRhs, false);
}

// Rewrites the proof over variables measured from global bounds, picks a point from the local
// bounds, separates it like an LP point and maps the result back to model columns.
bool HgCutGeneration::generateConflict(HgDomain& localdom, std::vector<int>& proofInds, std::vector<double>& proofVals,
                                       double& proofRhs) {
    const HgMipSolver& mipsolver = lpRelaxation.getMipSolver();
    const HgDomain& globaldom = mipsolver.mipData->domain;

    attachRow(proofInds, proofVals, proofRhs);
    complementation.assign(static_cast<size_t>(rowLength), 0);
    upper.resize(static_cast<size_t>(rowLength));
    solval.resize(static_cast<size_t>(rowLength));

    HgCDouble activity = 0.0;
    for (int i = 0; i < rowLength; ++i) {
        const size_t k = static_cast<size_t>(i);
        const int col = inds[i];
        const double lb = globaldom.colLower[col];
        const double ub = globaldom.colUpper[col];
        upper[k] = ub - lb;
        // The point of the local bounds with the smallest activity.
        solval[k] = vals[i] < 0 ? std::min(localdom.colUpper[col], ub) : std::max(localdom.colLower[col], lb);
        // Measures the variable from its upper bound. For -2x with global range 0 to 10 and local
        // upper bound 3, rhs grows by 20, the coefficient becomes 2 and the point 10 - 3 = 7.
        if (vals[i] < 0 && ub < kHgInf) {
            rhs -= HgCDouble(vals[i]) * ub;
            vals[i] = -vals[i];
            complementation[k] = 1;
            solval[k] = ub - solval[k];
        } else {
            // A proof whose minimal activity is unbounded proves nothing.
            if (vals[i] != 0.0 && lb == -kHgInf) return false;
            if (vals[i] != 0.0) rhs -= HgCDouble(vals[i]) * lb;
            solval[k] -= lb;
        }
        activity += HgCDouble(solval[k]) * vals[i];
    }

    if (activity.value() > rhs.value() && rowLength > 0) {
        // Shrink the point onto the proof's hyperplane.
        const double ratio = rhs.value() / activity.value();
        for (int i = 0; i < rowLength; ++i) solval[static_cast<size_t>(i)] *= ratio;
    }

    bool hasUnboundedInts = false;
    bool hasGeneralInts = false;
    bool hasContinuous = false;
    if (!preprocessBaseInequality(hasUnboundedInts, hasGeneralInts, hasContinuous)) return false;
    // Rejection is off, so a cover cut is kept whatever its efficacy; c-MIR must still beat the
    // threshold.
    if (!tryGenerateCut(proofInds, proofVals, hasUnboundedInts, hasGeneralInts, hasContinuous, feastol, false, false,
                        false))
        return false;

    if (!complementation.empty()) {
        for (int i = 0; i < rowLength; ++i) {
            const int col = inds[i];
            if (vals[i] == 0.0) continue;
            // The flag alone decides the way back, even after further flips: set means x' = upper
            // - x, clear means x' = x - lower. So 2x' <= 5 with upper bound 10 becomes -2x <= -15.
            // Zero entries are skipped above because their bounds may be infinite.
            if (complementation[static_cast<size_t>(i)]) {
                rhs -= HgCDouble(vals[i]) * globaldom.colUpper[col];
                vals[i] = -vals[i];
            } else {
                rhs += HgCDouble(vals[i]) * globaldom.colLower[col];
            }
        }
    }

    return finishCut(proofInds, proofVals, proofRhs, true);
}

}  // namespace linh
