// The rounding heuristics: a rounded point completed by an LP over the free
// columns, ZI round, the line search between two points, randomized and
// central rounding, and the root reduced-cost neighbourhood.
#include <pdqsort.h>

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristicsRows.h"

namespace linh {

namespace {

using Status = HgLpRelaxation::Status;

// Rounds half away from zero; the largest double below 0.5 keeps
// 0.49999999999999994 itself at 0.
double roundHalfAway(double x) {
    // With a plain 0.5 the sum 0.49999999999999994 + 0.5 would round to 1.0 in double arithmetic
    // and give 1. With this constant 0.5 itself still sums to 1.0, so true halves go away from
    // zero as intended.
    constexpr double kBelowHalf = 0.49999999999999994;
    return std::trunc(x + std::copysign(kBelowHalf, x));
}

// Distance of v to the nearest integer, taken within tolerance t.
double fractionality(double v, double t) { return std::min(v - std::floor(v + t), std::ceil(v - t) - v); }

// Loads the model with the local domain's bounds into `lp`, limited and
// warm-started as the rounding heuristics do, and solves it.
Status solveOverFreeColumns(HgMipSolver& mipsolver, HgLpRelaxation& lp, const HgDomain& domain, std::size_t numIntCols,
                            const char* origin) {
    const HgMipSolverData& data = *mipsolver.mipData;
    const HgOptions& options = *mipsolver.options;
    // Must come before the bounds are set, since loading the model brings in the model's own.
    lp.loadModel();
    linh_solver& solver = lp.getLpSolver();
    const int numCol = mipsolver.model->num_col_;
    // At least 10,000 iterations, or twice what the first root LP took, cut to the int range for
    // the option.
    const std::int64_t limit = std::max<std::int64_t>(10000, 2 * data.firstRootLpIterations);
    solver.setOptionValue("simplex_iteration_limit", static_cast<int>(std::min<std::int64_t>(limit, kHgIInf)));
    solver.changeColsBounds(0, numCol - 1, domain.colLower.data(), domain.colUpper.data());
    if (options.mip_root_presolve_only) solver.setOptionValue("presolve", "false");
    // The integer division gives 0 while the integer columns are under a fifth of all: 19 of 100
    // give 95 / 100 = 0 and 20 give 1. Few fixed columns leave an LP close to the root's, so its
    // basis is the start; with more of them presolve is used instead.
    if (options.mip_root_presolve_only || 5 * numIntCols / static_cast<std::size_t>(numCol) == 0) {
        if (data.firstRootBasis.valid) solver.setBasis(data.firstRootBasis, origin);
    } else {
        solver.setOptionValue("presolve", "true");
    }
    return lp.resolveLp();
}

// Turns an infeasible LP over the local domain into a conflict.
void dualProofConflict(HgMipSolverData& data, const HgLpRelaxation& lp, HgDomain& localdom) {
    std::vector<int> inds;
    std::vector<double> vals;
    double rhs = 0.0;
    // The proof is asked for over the solve's domain, not the local one, and the local bounds come
    // in with generateConflict. Without a proof nothing is learnt.
    if (!lp.computeDualInfProof(data.domain, inds, vals, rhs)) return;
    HgCutGeneration cutGen(lp, data.cutPool);
    cutGen.generateConflict(localdom, inds, vals, rhs);
}

// Both statuses come with column values that satisfy the LP; the second lacks the proof of
// optimality, which a candidate point does not need.
bool lpHoldsPoint(Status status) { return status == Status::kOptimal || status == Status::kPrimalFeasibleOnly; }

// The root reduced-cost heuristic's target fixing rate for the columns
// still free in the solve's domain.
double freeColumnsTargetRate(const HgMipSolverData& data, const HgLp& model) {
    std::int64_t freeNonzeros = 0;
    for (const int col : data.integralCols) {
        if (data.domain.isFixed(col)) continue;
        const auto j = static_cast<std::size_t>(col);
        // The difference of two column starts is the column's number of nonzeros.
        freeNonzeros += model.a_matrix_.start_[j + 1] - model.a_matrix_.start_[j];
    }
    return rootRedcostTargetRate(freeNonzeros, model.a_matrix_.numNz());
}

}  // namespace

// The nonzeros the free integral columns of the root reduced-cost sub-MIP
// keep at most on a wide model (or a tenth of the model's, when that is more).
constexpr double kRootRedcostFreeNonzeros = 50000.0;

double rootRedcostTargetRate(std::int64_t freeNonzeros, std::int64_t modelNonzeros) {
    const double budget = std::max(kRootRedcostFreeNonzeros, 0.1 * static_cast<double>(modelNonzeros));
    const auto freeCount = static_cast<double>(freeNonzeros);
    // With 300,000 nonzeros in the model the budget is 50,000. If the free columns hold 200,000
    // the rate is 1 - 50,000 / 200,000 = 0.75, and up to 100,000 it is 0.5. The two cases meet at
    // 0.5, and a count of 0 never reaches the division.
    return freeCount <= 2.0 * budget ? 0.5 : 1.0 - budget / freeCount;
}

bool HgPrimalHeuristics::fixColumn(HgDomain& domain, int col, double value) {
    // A value outside the bounds ends at the nearest one: 5 in [0, 3] raises the lower bound to 3,
    // and the second step then finds nothing to lower.
    const double lower = std::min(value, domain.colUpper[col]);
    if (lower > domain.colLower[col]) {
        domain.changeBound(HgBoundType::kLower, col, lower, HgDomain::Reason::branching());
        if (!domain.infeasible) domain.propagate();
        if (domain.infeasible) return false;
    }
    // Reads the lower bound again, because propagating the first change may have lifted it above
    // the value; the column is then fixed at that bound. On failure the conflict analysis is left
    // to the caller, which owns the domain.
    const double upper = std::max(value, domain.colLower[col]);
    if (upper < domain.colUpper[col]) {
        domain.changeBound(HgBoundType::kUpper, col, upper, HgDomain::Reason::branching());
        if (!domain.infeasible) domain.propagate();
        if (domain.infeasible) return false;
    }
    return true;
}

bool HgPrimalHeuristics::tryRoundedPoint(const std::vector<double>& point, int solutionSource) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    const double t = data.feasibilityTolerance;
    // A copy, so that the fixings tried here leave the solve's domain as it is.
    HgDomain localdom(data.domain);
    const std::size_t n = intcols.size();
    bool allIntegral = true;
    for (const int col : intcols) {
        const double value = point[static_cast<std::size_t>(col)];
        const double r = roundHalfAway(value);
        // A column that is not integral within the tolerance is left to the LP, and the LP's point
        // then cannot be taken as a solution without a further check.
        if (std::fabs(value - r) > t) {
            allIntegral = false;
            continue;
        }
        if (!fixColumn(localdom, col, r)) {
            localdom.conflictAnalysis(data.conflictPool);
            return false;
        }
    }
    // With no column outside intcols there is nothing for an LP to complete, and the lower bounds
    // serve as the candidate.
    if (static_cast<std::size_t>(mipsolver.model->num_col_) == n)
        return data.trySolution(localdom.colLower, solutionSource);

    HgLpRelaxation lp(mipsolver);
    const Status status = solveOverFreeColumns(mipsolver, lp, localdom, n, "HgPrimalHeuristics::tryRoundedPoint");
    if (lpHoldsPoint(status)) {
        const std::vector<double>& x = lp.getSolution().col_value;
        // All columns of intcols were fixed to integers, so the LP's point goes in directly as an
        // incumbent with the LP's objective.
        if (allIntegral) {
            data.addIncumbent(x, lp.getObjective(), solutionSource, true, false);
            return true;
        }
        const std::vector<double> lpPoint = x;
        // Submits its own rounded point, if it gets that far, and leaves lpPoint unchanged. The
        // value returned speaks of the LP point alone.
        ziRound(lpPoint);
        return data.trySolution(lpPoint, solutionSource);
    }
    if (status == Status::kInfeasible) {
        dualProofConflict(data, lp, localdom);
        return false;
    }
    // Reached when the LP stopped without a point and without a proof, for example at its
    // iteration limit.
    return data.trySolution(localdom.colLower, solutionSource);
}

void HgPrimalHeuristics::ziRound(const std::vector<double>& point) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    const HgMipSolverData& data = *mipsolver.mipData;
    const HgLp& model = *mipsolver.model;
    if (point.size() != static_cast<std::size_t>(model.num_col_)) return;
    const double t = data.feasibilityTolerance;
    std::vector<double> s = point;

    HgCDouble zi = 0.0;
    for (const int col : intcols) zi += fractionality(s[static_cast<std::size_t>(col)], t);
    // An already integral point has nothing to gain and is not submitted.
    if (static_cast<double>(zi) <= t) return;

    const bool maximise = model.sense_ == ObjSense::kMaximize;
    RowActivities rows(data);
    // Each column moves as far as its rows and bounds allow when that makes it less fractional.
    // Activities are recomputed at the start of a pass and updated move by move within it, so each
    // later column sees the slack the earlier ones left.
    for (int pass = 0; pass < 6; ++pass) {
        const HgCDouble before = zi;
        rows.computeAll(s);
        for (const int col : intcols) {
            const auto j = static_cast<std::size_t>(col);
            const double value = s[j];
            if (std::fabs(value - roundHalfAway(value)) <= t) continue;
            double down = kHgInf;
            double up = kHgInf;
            for (auto k = static_cast<std::size_t>(model.a_matrix_.start_[j]);
                 k < static_cast<std::size_t>(model.a_matrix_.start_[j + 1]); ++k) {
                const auto i = static_cast<std::size_t>(model.a_matrix_.index_[k]);
                const double a = model.a_matrix_.value_[k];
                const double act = rows.activity(i);
                // The distances at which a row becomes tight. With a coefficient 2, activity 7 and
                // row upper limit 10 the column can go up by 1.5. A negative coefficient swaps the
                // roles of the two row sides.
                if (a > 0) {
                    down = std::min(down, (act - model.row_lower_[i]) / a);
                    up = std::min(up, (model.row_upper_[i] - act) / a);
                } else {
                    down = std::min(down, (model.row_upper_[i] - act) / -a);
                    up = std::min(up, (act - model.row_lower_[i]) / -a);
                }
            }
            down = std::min(down, value - model.col_lower_[j]);
            up = std::min(up, model.col_upper_[j] - value);
            // A direction that no row and no bound limits gives NaN here. The comparisons below
            // are then false and the column stays where it is.
            const double fd = fractionality(value - down, t);
            const double fu = fractionality(value + up, t);
            const double fc = fractionality(value, t);
            double moved = value;
            // Both ends are equally near to integrality and better than now, so the objective
            // decides, with the choice reversed for maximisation.
            if (std::fabs(fu - fd) <= t && fu < fc) {
                const double cost = model.col_cost_[j];
                const bool upIsWorse = cost * (value - down) < cost * (value + up);
                if (!maximise)
                    moved = upIsWorse ? value - down : value + up;
                else
                    moved = upIsWorse ? value + up : value - down;
            } else if (fu < fd && fu < fc) {
                moved = value + up;
            } else if (fd < fu && fd < fc) {
                moved = value - down;
            } else {
                continue;
            }
            // The new value is stored first, since columnMoved is given the whole point. The
            // running sum then changes by the difference, which saves a new pass over the columns.
            s[j] = moved;
            rows.columnMoved(col, s);
            zi += fractionality(moved, t) - fc;
        }
        // Ends when the point is integral or a whole pass gained no more than the tolerance.
        if (static_cast<double>(zi) <= t || static_cast<double>(before - zi) <= t) break;
    }
    mipsolver.mipData->trySolution(s, kSolutionSourceZiRound);
}

bool HgPrimalHeuristics::linesearchRounding(const std::vector<double>& point1, const std::vector<double>& point2,
                                            int solutionSource) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    const double t = data.feasibilityTolerance;
    std::vector<double> r(static_cast<std::size_t>(mipsolver.model->num_col_), 0.0);
    // Without integer columns each alpha would give the same LP, so a single try is enough; the
    // values in r are then not read.
    if (intcols.empty()) return data.checkLimits() ? false : tryRoundedPoint(r, solutionSource);
    double alpha = 0.0;
    while (alpha < 1.0) {
        if (data.checkLimits()) return false;
        double next = 1.0;
        bool reached = true;
        for (const int col : intcols) {
            const auto j = static_cast<std::size_t>(col);
            const double p = point1[j];
            const double q = point2[j];
            // Without up locks, rounding up violates no row, so the larger end is rounded up
            // whatever alpha is. The next case mirrors this for down locks.
            if (data.upLocks[j] == 0) {
                r[j] = std::ceil(std::max(p, q) - t);
            } else if (data.downLocks[j] == 0) {
                r[j] = std::floor(std::min(p, q) + t);
            } else {
                r[j] = std::floor((1.0 - alpha) * p + alpha * q + 0.5);
                if (r[j] != std::floor(q + 0.5)) {
                    reached = false;
                    // The step at which the rounded value changes. From p = 0.2 to q = 2.2 with r
                    // = 0 it is about 0.3 / 2 = 0.15, where the interpolated value passes 0.5. The
                    // smallest such step over the columns becomes the next alpha, so rounds that
                    // would repeat the same point are left out.
                    const double crossing = (r[j] + 0.5 + t - p) / std::fabs(q - p);
                    // Steps of 0.01 or less are passed over. Alpha so grows by more than that each
                    // round or jumps to 1, which bounds the number of LPs.
                    if (crossing > alpha + 0.01 && crossing < next) next = crossing;
                }
            }
        }
        const bool ok = tryRoundedPoint(r, solutionSource);
        // Once each column rounds as at the second point, a larger alpha would not change the
        // candidate.
        if (reached || ok) return ok;
        alpha = next;
    }
    return false;
}

void HgPrimalHeuristics::randomizedRounding(const std::vector<double>& point) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    const std::size_t numCol = static_cast<std::size_t>(mipsolver.model->num_col_);
    if (point.size() != numCol) return;
    const double t = data.feasibilityTolerance;
    HgDomain localdom(data.domain);
    std::size_t k = 0;
    for (const int col : intcols) {
        // The limits are checked at the first column and then at each 256th.
        if (k++ % 256 == 0 && data.checkLimits()) return;
        const auto j = static_cast<std::size_t>(col);
        // A column without locks on one side is rounded to that side. Otherwise a random offset
        // from 0.1 up to 0.9 is added before the floor: a fraction of 0.3 goes up when the draw is
        // at least 0.75, one below 0.1 always goes down, one above 0.9 always goes up, and an
        // integer value stays.
        double value;
        if (data.upLocks[j] == 0)
            value = std::ceil(point[j] - t);
        else if (data.downLocks[j] == 0)
            value = std::floor(point[j] + t);
        else
            value = std::floor(point[j] + 0.1 + 0.8 * uniformFraction());
        if (!fixColumn(localdom, col, value)) {
            localdom.conflictAnalysis(data.conflictPool);
            return;
        }
    }
    // Compares the full list, not intcols, from which fixed columns may have been erased. Those
    // are fixed in the copied domain as well, so its lower bounds still form a complete point.
    if (data.integerCols.size() == numCol) {
        data.trySolution(localdom.colLower, kSolutionSourceRandomizedRounding);
        return;
    }
    HgLpRelaxation lp(mipsolver);
    const Status status =
        solveOverFreeColumns(mipsolver, lp, localdom, intcols.size(), "HgPrimalHeuristics::randomizedRounding");
    if (lpHoldsPoint(status))
        data.addIncumbent(lp.getSolution().col_value, lp.getObjective(), kSolutionSourceRandomizedRounding, true,
                          false);
    else if (status == Status::kInfeasible)
        dualProofConflict(data, lp, localdom);
}

void HgPrimalHeuristics::centralRounding() {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    const HgMipSolverData& data = *mipsolver.mipData;
    if (data.analyticCenter.size() != static_cast<std::size_t>(mipsolver.model->num_col_)) return;
    // The line starts at the first LP solution, else at the root's. Without either both ends are
    // the centre, and the search only tries its rounding.
    const std::vector<double>& start = !data.firstLpSolution.empty()  ? data.firstLpSolution
                                       : !data.rootLpSolution.empty() ? data.rootLpSolution
                                                                      : data.analyticCenter;
    // Copies keep both ends still, whatever linesearchRounding does to the solver data on the way.
    const std::vector<double> center = data.analyticCenter;
    const std::vector<double> from = start;
    linesearchRounding(from, center, kSolutionSourceCentralRounding);
}

void HgPrimalHeuristics::rootReducedCost() {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    if (!subMipAllowed(HgSubMipKind::kRootReducedCost)) return;
    // The root after a restart fixes much the same columns again: while the
    // incumbent is still the one the last of these sub-MIPs found, another
    // one searches the same neighbourhood of it.
    HgSubMipRecord& record = subMipRecord(HgSubMipKind::kRootReducedCost);
    if (record.improvingMark == data.numImprovingSolutions) {
        ++record.skipped;
        return;
    }
    std::vector<std::pair<double, HgDomainChange>> lurking = data.redcostFixing.getLurkingBounds(mipsolver);
    // At least a tenth of the integral columns must have such a bound: 10 entries for 100 columns.
    if (10 * lurking.size() < data.integralCols.size()) return;
    // The largest threshold comes first, so the loop below can stop at the first one that is not
    // above the lower bound, and the changes already applied have thresholds at least as large as
    // the current one.
    pdqsort(lurking.begin(), lurking.end(),
            [](const std::pair<double, HgDomainChange>& a, const std::pair<double, HgDomainChange>& b) {
                return a.first > b.first;
            });

    HgDomain localdom(data.domain);
    HeuristicNeighbourhood neighbourhood(mipsolver, localdom);
    const double targetRate = freeColumnsTargetRate(data, *mipsolver.model);
    const double limit = data.lowerBound + data.feasibilityTolerance;
    for (const auto& [threshold, change] : lurking) {
        if (!(threshold > limit)) break;
        const int col = change.column;
        // A bound that the local domain already implies would add a branching without effect.
        if (change.boundType == HgBoundType::kLower ? change.boundValue <= localdom.colLower[col]
                                                    : change.boundValue >= localdom.colUpper[col])
            continue;
        localdom.changeBound(change, HgDomain::Reason::branching());
        for (;;) {
            localdom.propagate();
            if (!localdom.infeasible) break;
            localdom.conflictAnalysis(data.conflictPool);
            // The changes applied so far hold for points with an objective below this threshold.
            // As they contradict each other no such point exists, so the threshold is a valid
            // lower bound; the maximum keeps the bound from falling.
            data.updateLowerBound(std::max(threshold, data.lowerBound));
            localdom.backtrack();
            if (localdom.branchPos.empty()) break;
            neighbourhood.backtracked();
        }
        if (neighbourhood.getFixingRate() >= targetRate) break;
    }
    const double rate = neighbourhood.getFixingRate();
    // With fewer than 0.3 of the free columns fixed the restriction is too close to the whole
    // model, and the record's failures stay as they are.
    if (neighbourhood.numTotal == 0 || rate < 0.3) return;
    // The restriction is the original model under the local bounds, so the first root basis is
    // offered; solveSubMip leaves it out when its size does not fit.
    solveSubMip(*mipsolver.model, data.firstRootBasis, rate, localdom.colLower, localdom.colUpper, 500,
                200 + static_cast<int>(data.numNodes / 20), 12, HgSubMipKind::kRootReducedCost);
}

}  // namespace linh
