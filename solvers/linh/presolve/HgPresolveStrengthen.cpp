// Strengthening of one-sided rows over bounded columns: the row is read as a
// knapsack over the columns' ranges; covers of its maximal violation among
// the integer columns give smaller coefficients and a new side, changed in
// place (the integer points of the row stay the same).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"

namespace linh::presolve {

namespace {

// Items with a larger range never join a cover.
constexpr double kMaxCoverItemRange = 1000.0;
// Weights at most this small are poor pivots.
constexpr double kSmallPivotWeight = 0.001;

}  // namespace

HgPresolve::Result HgPresolve::strengthenInequalities(HgPostsolveStack& postsolveStack, int& numStrengthened) {
    numStrengthened = 0;
    const double eps = primalFeasTol;
    const double smallMatrixValue = options->small_matrix_value;
    const int maxRowSize = std::max(1000, (model->num_col_ - deletedColCount) / 20);

    // Knapsack items (real items first, slack items appended per round).
    std::vector<int8_t> complementation;
    std::vector<double> weight;
    std::vector<double> upper;
    std::vector<int> position;
    std::vector<int> indices;
    std::vector<int> cover;
    std::vector<double> coefficients;

    for (int row = 0; row < model->num_row_; ++row) {
        if (rowDeleted[row] || rowSize[row] < 2 || rowSize[row] > maxRowSize) continue;
        const bool lowerFinite = rowLower(row) != -kHgInf;
        const bool upperFinite = rowUpper(row) != kHgInf;
        if (lowerFinite == upperFinite) continue;

        complementation.clear();
        weight.clear();
        upper.clear();
        position.clear();
        indices.clear();
        // The maximal violation of the row: its activity bound beyond its side.
        HgCDouble maxViolation = lowerFinite ? rowLower(row) : -rowUpper(row);
        const double sign = lowerFinite ? -1.0 : 1.0;
        HgCDouble continuousContribution = 0.0;
        bool abandoned = false;
        const auto slice = getRowVector(row);
        for (auto it = slice.begin(); it != slice.end(); ++it) {
            const HgSliceEntry entry = *it;
            const int col = entry.index();
            const double lb = colLower(col);
            const double ub = colUpper(col);
            if (lb == -kHgInf || ub == kHgInf) {
                abandoned = true;
                break;
            }
            double w = sign * entry.value();
            int8_t comp;
            if (w <= 0) {
                maxViolation += lb * w;
                comp = -1;
                w = -w;
            } else {
                maxViolation += ub * w;
                comp = 1;
            }
            const double range = ub - lb;
            if (range <= eps || w <= eps) continue;
            if (integrality(col) == HgVarType::kContinuous) {
                continuousContribution += range * w;
                continue;
            }
            indices.push_back(static_cast<int>(weight.size()));
            complementation.push_back(comp);
            weight.push_back(w);
            upper.push_back(range);
            position.push_back(it.position());
        }

        // The clock on about one row in eight, and on every long row.
        if ((row & 100) == 0 || 10 * rowSize[row] > maxRowSize) HPRESOLVE_CHECKED_CALL(checkTimeLimit());
        if (abandoned) continue;
        if (double(maxViolation) <= eps) {
            HPRESOLVE_CHECKED_CALL(rowPresolve(postsolveStack, row));
            continue;
        }

        const auto numRealItems = static_cast<int>(weight.size());
        const double smallVal = std::max(double(maxViolation) * eps, 100 * eps);
        while (double(maxViolation - continuousContribution) > smallVal && !indices.empty()) {
            std::sort(indices.begin(), indices.end(), [&](int a, int b) {
                return weight[static_cast<std::size_t>(a)] != weight[static_cast<std::size_t>(b)]
                           ? weight[static_cast<std::size_t>(a)] > weight[static_cast<std::size_t>(b)]
                           : a > b;
            });
            HgCDouble lambda = maxViolation - continuousContribution;
            cover.clear();
            for (auto k = indices.rbegin(); k != indices.rend(); ++k) {
                const auto i = static_cast<std::size_t>(*k);
                const double delta = upper[i] * weight[i];
                if (upper[i] <= kMaxCoverItemRange && weight[i] > smallVal && double(lambda - delta) <= smallVal)
                    cover.push_back(*k);
                else
                    lambda -= delta;
            }
            if (cover.empty() || double(lambda) <= smallVal) break;

            int pivot = cover[0];
            for (const int k : cover) {
                const double wk = weight[static_cast<std::size_t>(k)];
                const double wp = weight[static_cast<std::size_t>(pivot)];
                if (wk <= kSmallPivotWeight || wp <= kSmallPivotWeight) {
                    if (wk > wp) pivot = k;
                } else if (wk < wp) {
                    pivot = k;
                }
            }
            const double alpha = weight[static_cast<std::size_t>(pivot)];
            const double coverRhs = std::max(std::ceil(double(lambda / alpha - eps)), 1.0);
            HgCDouble slackUpper = -coverRhs;
            double step = kHgInf;
            coefficients.clear();
            for (const int k : cover) {
                const auto i = static_cast<std::size_t>(k);
                const double coef = std::ceil(std::min(weight[i], double(lambda)) / alpha - smallMatrixValue);
                coefficients.push_back(coef);
                slackUpper += upper[i] * coef;
                step = std::min(step, weight[i] / coef);
            }
            step = std::min(step, double(maxViolation / coverRhs));

            const auto slack = static_cast<int>(weight.size());
            weight.push_back(step);
            upper.push_back(double(slackUpper));
            complementation.push_back(0);
            position.push_back(-1);
            for (std::size_t c = 0; c < cover.size(); ++c)
                weight[static_cast<std::size_t>(cover[c])] -= step * coefficients[c];
            indices.erase(std::remove_if(indices.begin(), indices.end(),
                                         [&](int k) { return weight[static_cast<std::size_t>(k)] <= eps; }),
                          indices.end());
            indices.push_back(slack);
            maxViolation -= step * coverRhs;
        }

        const double threshold = double(maxViolation) + eps;
        indices.erase(std::remove_if(indices.begin(), indices.end(),
                                     [&](int k) {
                                         return k >= numRealItems ||
                                                std::fabs(weight[static_cast<std::size_t>(k)]) <= threshold;
                                     }),
                      indices.end());
        if (indices.empty()) continue;

        HgCDouble side = lowerFinite ? rowLower(row) : rowUpper(row);
        const double m = double(maxViolation);
        for (const int k : indices) {
            const auto i = static_cast<std::size_t>(k);
            const double delta = double(HgCDouble(weight[i]) - m);
            const int col = nzCol[position[i]];
            // Lowering the item's weight by delta moves the side by delta
            // times the bound at which the item's weight was counted.
            if (lowerFinite) {
                if (complementation[i] == -1) {
                    side -= delta * colLower(col);
                    addToMatrix(row, col, -delta);
                } else {
                    side += delta * colUpper(col);
                    addToMatrix(row, col, delta);
                }
            } else {
                if (complementation[i] == -1) {
                    side += delta * colLower(col);
                    addToMatrix(row, col, delta);
                } else {
                    side -= delta * colUpper(col);
                    addToMatrix(row, col, -delta);
                }
            }
        }
        if (lowerFinite)
            rowLower(row) = double(side);
        else
            rowUpper(row) = double(side);
        numStrengthened += static_cast<int>(indices.size());
    }
    return Result::kOk;
}

}  // namespace linh::presolve
