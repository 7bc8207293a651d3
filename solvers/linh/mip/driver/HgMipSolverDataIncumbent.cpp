// Incumbent handling: every candidate point reaches the incumbent through
// trySolution or addIncumbent, which derive the cutoff and the optimality
// bound from it; the gap helpers, the feasibility checks, the heuristics'
// LP budget and the trivial heuristics.
#include <algorithm>
#include <cmath>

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

bool HgMipSolverData::checkSolution(const std::vector<double>& point) const {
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
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
        double activity = 0;
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k)
            activity += rowValue[k] * point[static_cast<std::size_t>(rowIndex[k])];
        if (activity > model.row_upper_[i] + feasibilityTolerance) return false;
        if (activity < model.row_lower_[i] - feasibilityTolerance) return false;
    }
    return true;
}

bool HgMipSolverData::trySolution(const std::vector<double>& point, int solutionSource) {
    const HgLp& model = *mipSolver.model;
    if (point.size() != static_cast<std::size_t>(model.num_col_)) return false;
    if (!checkSolution(point)) return false;
    return addIncumbent(point, static_cast<double>(objectiveOf(model, point)), solutionSource, true, false);
}

bool HgMipSolverData::solutionRowFeasible(const std::vector<double>& point) const {
    const HgLp& model = *mipSolver.model;
    for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
        HgCDouble activity = 0;
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k)
            activity += rowValue[k] * point[static_cast<std::size_t>(rowIndex[k])];
        const double value = static_cast<double>(activity);
        if (value > model.row_upper_[i] + feasibilityTolerance) return false;
        if (value < model.row_lower_[i] - feasibilityTolerance) return false;
    }
    return true;
}

std::vector<std::tuple<int, int, double>> HgMipSolverData::getInfeasibleRows(const std::vector<double>& point) const {
    const HgLp& model = *mipSolver.model;
    std::vector<std::tuple<int, int, double>> rows;
    for (int row = 0; row < model.num_row_; ++row) {
        const auto i = static_cast<std::size_t>(row);
        HgCDouble activity = 0;
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k)
            activity += HgCDouble(rowValue[k]) * point[static_cast<std::size_t>(rowIndex[k])];
        const double value = static_cast<double>(activity);
        if (value > model.row_upper_[i] + feasibilityTolerance)
            rows.emplace_back(row, 1, std::fabs(value - model.row_upper_[i]));
        else if (value < model.row_lower_[i] - feasibilityTolerance)
            rows.emplace_back(row, -1, std::fabs(model.row_lower_[i] - value));
    }
    return rows;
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

bool HgMipSolverData::addIncumbent(const std::vector<double>& point, double objective, int solutionSource,
                                   bool printDisplayLine_, bool isUserSolution) {
    // A point with an infinite or undefined objective is no solution; taken,
    // it would leave the upper bound NaN and every later point worse.
    if (!std::isfinite(objective)) return false;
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
        for (std::size_t i = 0; i < static_cast<std::size_t>(model.num_row_); ++i) {
            HgCDouble activity = 0;
            for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k)
                activity += rowValue[k] * point[static_cast<std::size_t>(rowIndex[k])];
            const double value = static_cast<double>(activity);
            if (value > model.row_upper_[i] + feasibilityTolerance ||
                value < model.row_lower_[i] - feasibilityTolerance)
                return false;
        }
        return true;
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
