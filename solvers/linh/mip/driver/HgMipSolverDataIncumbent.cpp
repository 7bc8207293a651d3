// Incumbent handling: every candidate point reaches the incumbent through
// trySolution or addIncumbent, which derive the cutoff and the optimality
// bound from it; the gap helpers, the feasibility checks, the heuristics'
// LP budget and the trivial heuristics.
#include <algorithm>
#include <cmath>

#include "math/row_rule.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Sum of c_j * x_j in compensated arithmetic.
HgCDouble objectiveOf(const HgLp& model, const std::vector<double>& point) {
    HgCDouble objective = 0;
    for (std::size_t j = 0; j < point.size(); ++j) objective += model.col_cost_[j] * point[j];
    return objective;
}

}  // namespace

HgMipSolverData::RowExcess HgMipSolverData::rowExcess(std::size_t row, const std::vector<double>& point) const {
    // The row rule (math/row_rule.h): the integer columns at their nearest
    // integers and the columns the model fixes move their terms to the side;
    // the rest is judged in its own scale, so that s0 - s2 + 1e8 y <=
    // 99999985 at y = 1 is held as s0 - s2 <= -15.
    const HgLp& model = *mipSolver.model;
    zb::math::row_sum sum;
    double scale = 0;
    for (auto k = static_cast<std::size_t>(rowStart[row]); k < static_cast<std::size_t>(rowStart[row + 1]); ++k) {
        const auto j = static_cast<std::size_t>(rowIndex[k]);
        sum.add(rowValue[k], settleColumn(model, j, point[j]));
        scale = std::max(scale, std::fabs(rowValue[k]));
    }
    // The search holds a row of coefficients below 1 to their scale:
    // 1e-7 x1 + 1e-7 x2 <= 5e-7 broken by 5e-7 is 5 units off.
    const double unit = scale == 0 ? 1.0 : std::min(1.0, scale);
    const zb::math::row_judgement j =
        zb::math::judge_row(sum, model.row_lower_[row], model.row_upper_[row], feasibilityTolerance, unit);
    return {j.excess, j.broken, static_cast<double>(sum.magnitude)};
}

bool HgMipSolverData::withinBoundsAndIntegral(const std::vector<double>& point) const {
    const HgLp& model = *mipSolver.model;
    const bool hasIntegrality = !model.integrality_.empty();
    for (std::size_t j = 0; j < static_cast<std::size_t>(model.num_col_); ++j) {
        const double x = point[j];
        if (x < model.col_lower_[j] - feasibilityTolerance || x > model.col_upper_[j] + feasibilityTolerance)
            return false;
        if (hasIntegrality && model.integrality_[j] == HgVarType::kInteger &&
            std::fabs(x - std::round(x)) > feasibilityTolerance)
            return false;
    }
    return true;
}

bool HgMipSolverData::checkSolution(const std::vector<double>& point) const {
    return withinBoundsAndIntegral(point) && solutionRowFeasible(point);
}

bool HgMipSolverData::trySolution(const std::vector<double>& point, int solutionSource) {
    const HgLp& model = *mipSolver.model;
    if (point.size() != static_cast<std::size_t>(model.num_col_)) return false;
    if (!withinBoundsAndIntegral(point)) return false;
    const double objective = static_cast<double>(objectiveOf(model, point));
    if (solutionRowFeasible(point)) return addIncumbent(point, objective, solutionSource, true, false);
    std::vector<double> repaired = point;
    double repairedObjective = objective;
    if (!repairCandidate(repaired, repairedObjective)) return false;
    return addIncumbent(repaired, repairedObjective, solutionSource, true, false);
}

bool HgMipSolverData::repairCandidate(std::vector<double>& point, double& objective) {
    if (objective >= upperBound) return false;
    // A row broken beyond the tolerance times the sum of its terms is broken
    // by its continuous rest as well: no LP over that rest mends it cheaply
    // enough to be worth one per candidate.
    const HgLp& model = *mipSolver.model;
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
        const RowExcess e = rowExcess(i, point);
        if (e.broken && !(std::fabs(e.excess) <= feasibilityTolerance * std::max(1.0, e.size))) return false;
    }
    std::vector<double> repaired = point;
    if (!repairAtIntegers(model, repaired) || !checkSolution(repaired)) return false;
    point = std::move(repaired);
    objective = static_cast<double>(objectiveOf(model, point));
    return true;
}

bool HgMipSolverData::solutionRowFeasible(const std::vector<double>& point) const {
    const HgLp& model = *mipSolver.model;
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i)
        if (rowExcess(i, point).broken) return false;
    return true;
}

std::vector<std::tuple<int, int, double>> HgMipSolverData::getInfeasibleRows(const std::vector<double>& point) const {
    const HgLp& model = *mipSolver.model;
    std::vector<std::tuple<int, int, double>> rows;
    for (int row = 0; row < model.num_row_; ++row) {
        const RowExcess e = rowExcess(static_cast<std::size_t>(row), point);
        if (e.broken) rows.emplace_back(row, e.excess > 0 ? 1 : -1, std::fabs(e.excess));
    }
    return rows;
}

bool HgMipSolverData::roundIntegerColumns(const std::vector<double>& point, std::vector<double>& rounded) const {
    const HgLp& model = *mipSolver.model;
    bool changed = false;
    // Every integer column of the model, also one the global domain fixed
    // (it left integerCols then): an LP point may hold it off its fixed
    // integer by the LP's tolerance, and the row must hold at the integer.
    const std::size_t count = std::min(point.size(), model.integrality_.size());
    for (std::size_t j = 0; j < count; ++j) {
        if (model.integrality_[j] != HgVarType::kInteger) continue;
        const double value = std::round(point[j]);
        if (value == point[j]) continue;
        if (!changed) rounded = point;
        changed = true;
        rounded[j] = value;
    }
    return changed;
}

void HgMipSolverData::integerColumnsBreakingRows(const std::vector<double>& point, std::vector<int>& cols) const {
    cols.clear();
    std::vector<double> rounded;
    if (!roundIntegerColumns(point, rounded)) return;
    const HgLp& model = *mipSolver.model;
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
        if (!rowExcess(i, rounded).broken) continue;
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k) {
            const auto j = static_cast<std::size_t>(rowIndex[k]);
            // A column fixed in the global domain is no branching candidate.
            if (rounded[j] != point[j] && domain.colLower[j] != domain.colUpper[j] &&
                std::find(cols.begin(), cols.end(), rowIndex[k]) == cols.end())
                cols.push_back(rowIndex[k]);
        }
    }
}

double HgMipSolverData::computeNewUpperLimit(double upper, double absGap, double relGap) const {
    const double scale = objectiveFunction.getCostScale();
    const double offset = mipSolver.model->offset_;
    if (scale != 0.0) {
        double limit = std::floor(scale * upper - 0.5) / scale;
        if (relGap != 0.0)
            limit =
                std::min(limit, upper - std::ceil(std::fabs(offset + upper) * relGap * scale - zeroTolerance) / scale);
        if (absGap != 0.0) limit = std::min(limit, upper - std::ceil(absGap * scale - zeroTolerance) / scale);
        return limit + feasibilityTolerance;
    }
    double limit = std::min(upper - feasibilityTolerance, std::nextafter(upper, -kHgInf));
    if (relGap != 0.0) limit = std::min(limit, upper - relGap * std::fabs(offset + upper));
    if (absGap != 0.0) limit = std::min(limit, upper - absGap);
    return limit;
}

double HgMipSolverData::limitsToGap(double lower, double upper, double& lowerOut, double& upperOut) const {
    const double offset = mipSolver.model->offset_;
    lowerOut = lower + offset;
    if (std::fabs(lowerOut) <= zeroTolerance) lowerOut = 0;
    upperOut = kHgInf;
    if (upper == kHgInf) return kHgInf;
    upperOut = upper + offset;
    if (std::fabs(upperOut) <= zeroTolerance) upperOut = 0;
    lowerOut = std::min(lowerOut, upperOut);
    gapReference = std::max(gapReference, upperOut);
    if (upperOut == 0) return lowerOut == 0 ? 0.0 : kHgInf;
    if (lowerOut != 0) return (upperOut - lowerOut) / std::fabs(upperOut);
    return upperOut / std::fabs(gapReference);
}

void HgMipSolverData::limitsToBounds(double& dual, double& primal, double& gap) const {
    gap = limitsToGap(lowerBound, upperBound, dual, primal);
    primal = std::min(primal, mipSolver.options->objective_bound);
    if (mipSolver.origModel->sense_ == ObjSense::kMaximize) {
        dual = -dual;
        primal = -primal;
    }
}

bool HgMipSolverData::moreHeuristicsAllowed() const {
    const double w = static_cast<double>(prunedTreeWeight);
    const auto total = static_cast<double>(totalLpIterations);
    const auto heuristic = static_cast<double>(heuristicLpIterations);
    const auto strong = static_cast<double>(strongBranchLpIterations);
    if (mipSolver.submip) return heuristic < total * heuristicEffort;
    if (w < 0.001 && numLeaves - numLeavesBeforeRun <= 9 && numNodes - numNodesBeforeRun <= 999)
        return heuristic < total * heuristicEffort + 10000;
    if (heuristicLpIterations < (totalLpIterations - heuristicLpIterations - strongBranchLpIterations) / 2 + 100000) {
        const double tree = (total - static_cast<double>(totalLpIterationsBeforeRun)) -
                            (heuristic - static_cast<double>(heuristicLpIterationsBeforeRun)) -
                            (strong - static_cast<double>(strongBranchLpIterationsBeforeRun));
        const double estimate = tree / std::max(w, 0.01) + (total - tree);
        return std::max(0.3, std::min(w, 0.8)) / 0.8 * heuristicEffort > heuristic / estimate;
    }
    return false;
}

bool HgMipSolverData::addIncumbent(const std::vector<double>& candidate, double objective, int solutionSource,
                                   bool printDisplayLine_, bool isUserSolution) {
    // A point with an infinite or undefined objective is no solution; taken,
    // it would leave the upper bound NaN and every later point worse.
    if (!std::isfinite(objective)) return false;
    // The point taken is the one the answer prints: its integer columns at
    // their integers, and the rows must hold there, not only at values
    // within the integrality tolerance (z = 5.9e-9 beside x = 5.9 breaks
    // x - 1e9 z <= 0 once z is 0).
    std::vector<double> rounded;
    // One that breaks a row there is repaired over its continuous columns
    // when that may give a better incumbent.
    if (roundIntegerColumns(candidate, rounded)) {
        const HgLp& model = *mipSolver.model;
        HgCDouble shift = 0;
        for (std::size_t j = 0; j < rounded.size(); ++j)
            if (rounded[j] != candidate[j]) shift += model.col_cost_[j] * (HgCDouble(rounded[j]) - candidate[j]);
        objective = static_cast<double>(HgCDouble(objective) + shift);
        if (!solutionRowFeasible(rounded) && !repairCandidate(rounded, objective)) return false;
    } else if (!solutionRowFeasible(candidate)) {
        // Integral already, the point is no solution either when a row
        // breaks: a rounded LP point or a heuristic's point may carry the
        // LP's error of its rows, which the big M of a switch at 0 leaves
        // far beyond the tolerance.
        rounded = candidate;
        if (!repairCandidate(rounded, objective)) return false;
    }
    const std::vector<double>& point = rounded.empty() ? candidate : rounded;
    const HgCallback& callback = *mipSolver.callback;
    const bool callbackDue = !isUserSolution && !mipSolver.submip && callback.user_callback &&
                             callback.callbackActive(kCallbackMipFeasibleSolution);
    double transformed = objective;
    if (objective < upperBound || callbackDue)
        transformed = transformNewIntegerFeasibleSolution(point, objective < upperBound);
    if (objective >= upperBound) {
        if (&point != &incumbent && incumbent.empty()) incumbent = point;
        return true;
    }
    if (transformed >= upperBound) return false;
    const double previous = upperBound;
    upperBound = transformed;
    if (!mipSolver.submip && previous != upperBound)
        updatePrimalDualIntegral(lowerBound, lowerBound, previous, upperBound);
    if (&point != &incumbent) incumbent = point;

    const double cutoff = computeNewUpperLimit(upperBound, 0.0, 0.0);
    if (!isUserSolution && !mipSolver.submip) saveReportMipSolution(cutoff);
    if (cutoff < cutoffBound) {
        const HgOptions& options = *mipSolver.options;
        ++numImprovingSolutions;
        cutoffBound = cutoff;
        optimalityBound = computeNewUpperLimit(upperBound, options.mip_abs_gap, options.mip_rel_gap);
        nodeQueue.setSuboptimalLimit(optimalityBound);
        domain.propagate();
        if (!domain.infeasible) redcostFixing.propagateRootRedcost(mipSolver);
        if (!domain.infeasible) cliqueTable.extractObjCliques(mipSolver);
        if (domain.infeasible) {
            prunedTreeWeight = 1.0;
            nodeQueue.clear();
            if (printDisplayLine_) printDisplayLine(solutionSource);
        } else {
            if (knownPoint != nullptr && knownPoint->checking())
                prunedTreeWeight += nodeQueue.performBounding(cutoffBound, [this](const HgNodeQueue::OpenNode& node) {
                    knownPoint->checkPrunedNode(node.boundChanges, node.lowerBound, "pruning an open node by bound");
                });
            else
                prunedTreeWeight += nodeQueue.performBounding(cutoffBound);
            printDisplayLine(solutionSource);
        }
    }
    return true;
}

HgModelStatus HgMipSolverData::trivialHeuristics() {
    if (!continuousCols.empty()) return HgModelStatus::kNotset;
    const HgLp& model = *mipSolver.model;
    const HgLogOptions& log_options = mipSolver.options->log_options;
    // The trial points come from the global domain: every column that is not
    // integer is fixed there (often by propagation alone, when presolve is
    // off), at a value its model bounds need not show.
    std::vector<double> lower(domain.colLower.begin(), domain.colLower.end());
    std::vector<double> upper(domain.colUpper.begin(), domain.colUpper.end());
    bool lowerNonPositive = true;
    bool lowerZero = true;
    bool lowerFinite = true;
    bool upperFinite = true;
    std::size_t scanned = 0;
    for (int k = 0; k < numIntegerCols; ++k) {
        const auto j = static_cast<std::size_t>(integerCols[static_cast<std::size_t>(k)]);
        lower[j] = std::ceil(lower[j]);
        upper[j] = std::floor(upper[j]);
        if (upper[j] == -kHgInf || upper[j] < lower[j] || lower[j] == kHgInf) {
            hgLogUser(log_options, HgLogType::kInfo,
                      "HgMipSolverData::trivialHeuristics() has detected infeasible/illegal bounds [%g, %g] for "
                      "column %d: MIP is infeasible\n",
                      lower[j], upper[j], static_cast<int>(j));
            return HgModelStatus::kInfeasible;
        }
        if (lower[j] > 0) lowerNonPositive = false;
        if (lower[j] != 0) lowerZero = false;
        if (lower[j] == -kHgInf) lowerFinite = false;
        if (upper[j] == kHgInf) upperFinite = false;
        scanned = static_cast<std::size_t>(k) + 1;
        if (!lowerNonPositive && !lowerZero && !lowerFinite && !upperFinite) break;
    }

    // The zero point: 0 for each integral column, the fixed value elsewhere.
    std::vector<double> x = lower;
    for (const int col : integralCols) x[static_cast<std::size_t>(col)] = 0;
    // A trial point fits when it lies in the global domain (so every value is
    // finite: an implied integer column may have an open bound) and the rows
    // hold.
    const auto rowsHold = [&](const std::vector<double>& point) {
        for (std::size_t j = 0; j < point.size(); ++j)
            if (!std::isfinite(point[j]) || point[j] < lower[j] - feasibilityTolerance ||
                point[j] > upper[j] + feasibilityTolerance)
                return false;
        return solutionRowFeasible(point);
    };
    const auto offer = [&](int source) {
        addIncumbent(x, static_cast<double>(objectiveOf(model, x)), source, true, false);
    };

    if (lowerNonPositive && rowsHold(x)) offer(kSolutionSourceTrivialZ);
    if (lowerFinite && !lowerZero && rowsHold(lower)) {
        x = lower;
        offer(kSolutionSourceTrivialL);
    }
    if (upperFinite && rowsHold(upper)) {
        x = upper;
        offer(kSolutionSourceTrivialU);
    }
    if (lowerFinite && upperFinite) {
        std::vector<double> lockPoint = x;
        for (std::size_t k = 0; k < scanned; ++k) {
            const auto j = static_cast<std::size_t>(integerCols[k]);
            int positive = 0;
            int other = 0;
            for (auto e = static_cast<std::size_t>(model.a_matrix_.start_[j]);
                 e < static_cast<std::size_t>(model.a_matrix_.start_[j + 1]); ++e) {
                if (model.a_matrix_.value_[e] > 0)
                    ++positive;
                else
                    ++other;
            }
            lockPoint[j] = positive > other ? lower[j] : upper[j];
        }
        if (rowsHold(lockPoint)) {
            x = lockPoint;
            offer(kSolutionSourceTrivialP);
        }
    }
    return HgModelStatus::kNotset;
}

}  // namespace linh
