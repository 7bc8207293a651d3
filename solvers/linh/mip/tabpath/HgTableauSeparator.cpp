/*
 * Turns rows of the simplex basis whose integral variable is fractional into aggregated LP rows
 * and passes them to cut generation in both signs. A call collects such rows, thins them to a
 * budget through keepMostPromising, scores the rest from their basis inverse rows and generates
 * cuts in falling score order. The budget shrinks with rowsTried, which carries over between calls
 * and also seeds the tie-breaking. The solver must already hold an inverted basis, and the shared
 * aggregator has to be empty again before the next candidate adds its rows.
 */
#include "solvers/linh/mip/tabpath/HgTableauSeparator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

void HgTableauSeparator::keepMostPromising(std::vector<FractionalInteger>& candidates, std::int64_t budget,
                                           const double* dualEdgeWeights, std::int64_t seed) {
    if (static_cast<std::int64_t>(candidates.size()) <= budget) return;
    auto key = [dualEdgeWeights](const FractionalInteger& c) {
        if (dualEdgeWeights == nullptr) return c.fractionality;
        // Peaks at f = 0.5 and falls with the weight: f = 0.5 with weight 2 gives 0.125, while f =
        // 0.1 with weight 0.5 gives 0.18 and goes first.
        return (1.0 - c.fractionality) * c.fractionality / dualEdgeWeights[c.basisIndex];
    };
    // The hash moves with the seed, so that later calls take other
    // candidates among equal ones.
    auto before = [&](const FractionalInteger& a, const FractionalInteger& b) {
        const double keyA = key(a);
        const double keyB = key(b);
        if (keyA != keyB) return keyA > keyB;
        return HgHashHelpers::hash(static_cast<std::uint64_t>(seed + a.basisIndex)) >
               HgHashHelpers::hash(static_cast<std::uint64_t>(seed + b.basisIndex));
    };
    // Selection without a full sort: the kept candidates come back in no particular order, which
    // is enough because the caller sorts them again by score. The caller passes a positive budget.
    std::nth_element(candidates.begin(), candidates.begin() + budget, candidates.end(), before);
    candidates.erase(candidates.begin() + budget, candidates.end());
}

void HgTableauSeparator::separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator,
                                            HgTransformedLp& transLp, HgCutPool& cutpool) {
    linh_solver& lpSolver = lpRelaxation.getLpSolver();
    if (!lpSolver.hasInvert()) return;

    HgMipSolverData& mipdata = *mipsolver.mipData;
    // Adds nothing while the pool already holds more cuts outside the LP than the soft limit
    // allows.
    if (cutpool.getNumCuts() - cutpool.getNumLpCuts() > mipsolver.options->mip_pool_soft_limit) return;

    const double feastol = mipdata.feasibilityTolerance;
    const int numRow = lpRelaxation.numRows();
    const int numCol = lpRelaxation.numCols();
    const int* basicVariables = lpSolver.getBasicVariablesArray();
    const std::vector<double>& colValue = lpRelaxation.getSolution().col_value;
    const std::vector<double>& rowValue = lpRelaxation.getSolution().row_value;

    std::vector<FractionalInteger> candidates;
    for (int i = 0; i < numRow; ++i) {
        const int var = basicVariables[i];
        double value;
        // Indices below numCol are columns and the others are rows shifted by numCol: with 10
        // columns, index 12 is the activity of row 2.
        if (var < numCol) {
            if (!lpRelaxation.isColIntegral(var)) continue;
            value = colValue[static_cast<size_t>(var)];
        } else {
            const int row = var - numCol;
            if (!lpRelaxation.getLpRow(row).isIntegral(mipsolver)) continue;
            value = rowValue[static_cast<size_t>(row)];
        }
        // Distance to the nearest integer, so between 0 and 0.5. With a tolerance of 1e-6 a value
        // must be at least 0.001 away to count.
        const double fractionality = std::abs(value - std::round(value));
        if (fractionality >= 1000.0 * feastol) candidates.emplace_back(fractionality, i);
    }
    if (candidates.empty()) return;

    // Rows that may be tried over the driver's lifetime: 5000, plus 50 per
    // call, plus one per 10 LP iterations outside the heuristics.
    std::int64_t budget = 50 * static_cast<std::int64_t>(getNumCalls()) +
                          (mipdata.totalLpIterations - mipdata.heuristicLpIterations) / 10 + 5000 - rowsTried;
    if (budget <= 0) return;
    const double capBase = static_cast<double>(std::min(numRow, static_cast<int>(mipdata.integralCols.size())));
    // Caps a single call at 200 rows plus a tenth of the smaller of the LP rows and integral
    // columns: 1000 rows and 400 integral columns give 240.
    budget = std::min(budget, static_cast<std::int64_t>(200 + static_cast<std::int64_t>(0.1 * capBase)));

    keepMostPromising(candidates, budget, lpSolver.getDualEdgeWeights(), rowsTried);
    // Charged for all kept candidates, including those that the scoring below drops. The selection
    // above still used the old value as its seed.
    rowsTried += static_cast<std::int64_t>(candidates.size());

    HgVectorBase<double> basisInverseRow;
    basisInverseRow.setup(numRow);
    for (FractionalInteger& candidate : candidates) {
        if (lpSolver.getBasisInverseRowSparse(candidate.basisIndex, basisInverseRow) != HgStatus::kOk) continue;
        // A single multiplier would only reproduce one LP row. The score stays at -1, so the
        // filter after this loop removes the candidate.
        if (basisInverseRow.count == 1) continue;
        double minScaled = kHgInf;
        double maxScaled = 0.0;
        for (int k = 0; k < basisInverseRow.count; ++k) {
            const int row = basisInverseRow.index[static_cast<size_t>(k)];
            const double multiplier = basisInverseRow.array[static_cast<size_t>(row)];
            // Measures a multiplier by the largest entry it contributes, so that the cutoff and
            // the spread test do not depend on how the LP row is scaled.
            const double scaled = std::abs(multiplier) * lpRelaxation.getLpRow(row).getMaxAbsVal(mipsolver);
            if (scaled <= feastol) continue;
            candidate.rowMultipliers.emplace_back(row, multiplier);
            candidate.normSquared += scaled * scaled;
            minScaled = std::min(minScaled, scaled);
            maxScaled = std::max(maxScaled, scaled);
        }
        // Two surviving multipliers also guarantee a nonzero norm for the division. Multipliers
        // spread over more than a factor of 10000 leave the score at -1.
        if (candidate.rowMultipliers.size() >= 2 && maxScaled <= 10000.0 * minScaled)
            candidate.score = (1.0 - candidate.fractionality) * candidate.fractionality / candidate.normSquared;
    }

    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [feastol](const FractionalInteger& c) { return c.score <= feastol; }),
                     candidates.end());
    std::sort(candidates.begin(), candidates.end(),
              [](const FractionalInteger& a, const FractionalInteger& b) { return a.score > b.score; });

    HgCutGeneration cutGen(lpRelaxation, cutpool);
    std::vector<int> inds;
    std::vector<double> vals;
    const int numModelCols = mipsolver.model->num_col_;
    const int baseCount = cutpool.getNumCuts();
    double bestScore = -1.0;
    for (const FractionalInteger& candidate : candidates) {
        const int newCuts = cutpool.getNumCuts() - baseCount;
        if (newCuts >= 1000) break;
        // Scores fall from here on, so the loop can stop. With a best score of 0.1 it ends below
        // 0.00025, or below 0.001 once 50 cuts were added; while bestScore is -1 it cannot
        // trigger.
        if (bestScore * (newCuts >= 50 ? 0.01 : 0.0025) > candidate.score) break;

        for (const std::pair<int, double>& pair : candidate.rowMultipliers)
            lpAggregator.addRow(pair.first, pair.second);
        lpAggregator.getCurrentAggregation(inds, vals, false);

        // Skip rows much longer than the rows they came from, and badly
        // scaled ones.
        const std::int64_t numPairs = static_cast<std::int64_t>(candidate.rowMultipliers.size());
        const std::int64_t extra = static_cast<std::int64_t>(inds.size()) - numPairs;
        // With 2000 model columns, up to 1200 entries beyond the number of aggregated rows are
        // accepted.
        if (extra < 0 || 10 * extra > numModelCols + 10000) {
            lpAggregator.clear();
            continue;
        }
        if (extra > 0) {
            double minAbs = kHgInf;
            double maxAbs = 0.0;
            for (size_t k = 0; k < inds.size(); ++k) {
                // Only model columns count for the scaling test; higher indices are passed over.
                if (inds[k] >= numModelCols) continue;
                minAbs = std::min(minAbs, std::abs(vals[k]));
                maxAbs = std::max(maxAbs, std::abs(vals[k]));
            }
            if (maxAbs > 1e6 * minAbs) {
                lpAggregator.clear();
                continue;
            }
        }

        double rhs = 0.0;
        cutGen.generateCut(transLp, inds, vals, rhs);
        if (mipdata.domain.infeasible) break;
        // Fetches the aggregation afresh, this time negated, so the aggregator must not be cleared
        // between the two attempts.
        lpAggregator.getCurrentAggregation(inds, vals, true);
        rhs = 0.0;
        cutGen.generateCut(transLp, inds, vals, rhs);
        if (mipdata.domain.infeasible) break;
        lpAggregator.clear();

        // The first candidate that adds a cut sets the reference score for the early stop above.
        if (bestScore == -1.0 && cutpool.getNumCuts() != baseCount) bestScore = candidate.score;
    }
    // Covers the breaks on infeasibility, which leave the loop with rows still in the aggregator.
    lpAggregator.clear();
}

}  // namespace linh
