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

// One row read as a knapsack: real items (the integer columns) first, slack
// items appended per cover round. The buffers are reused from row to row.
struct KnapsackRow {
    std::vector<int8_t> complementation;
    std::vector<double> weight;
    std::vector<double> upper;
    std::vector<int> column;  // -1 for a slack item
    std::vector<int> indices;
    std::vector<int> cover;
    std::vector<double> coefficients;
    // The row's activity bound beyond its side, and the part of it the
    // continuous columns can make up.
    HgCDouble maxViolation = 0.0;
    HgCDouble continuousContribution = 0.0;
};

// Reads the row's entries as knapsack items, each weight counted at the bound
// that pushes the activity towards the violation. False when a column of the
// row has an infinite bound.
bool readKnapsackRow(const HgPresolve& presolve, int row, bool lowerFinite, double eps, KnapsackRow& items) {
    items.complementation.clear();
    items.weight.clear();
    items.upper.clear();
    items.column.clear();
    items.indices.clear();
    items.maxViolation = lowerFinite ? presolve.rowLower(row) : -presolve.rowUpper(row);
    items.continuousContribution = 0.0;
    const double sign = lowerFinite ? -1.0 : 1.0;
    for (const HgSliceEntry& entry : presolve.getRowVector(row)) {
        const int col = entry.index();
        const double lb = presolve.colLower(col);
        const double ub = presolve.colUpper(col);
        if (lb == -kHgInf || ub == kHgInf) return false;
        double w = sign * entry.value();
        int8_t comp;
        if (w <= 0) {
            items.maxViolation += lb * w;
            comp = -1;
            w = -w;
        } else {
            items.maxViolation += ub * w;
            comp = 1;
        }
        const double range = ub - lb;
        if (range <= eps || w <= eps) continue;
        if (presolve.integrality(col) == HgVarType::kContinuous) {
            items.continuousContribution += range * w;
            continue;
        }
        items.indices.push_back(static_cast<int>(items.weight.size()));
        items.complementation.push_back(comp);
        items.weight.push_back(w);
        items.upper.push_back(range);
        items.column.push_back(col);
    }
    return true;
}

// Cover rounds while the integer items must make up more than a tiny part of
// the violation: each round takes a cover of the remaining violation, moves
// a step of weight from its items into a new slack item and lowers the
// violation by it.
void reduceByCovers(KnapsackRow& items, double eps, double smallMatrixValue) {
    std::vector<double>& weight = items.weight;
    std::vector<double>& upper = items.upper;
    std::vector<int>& indices = items.indices;
    std::vector<int>& cover = items.cover;
    std::vector<double>& coefficients = items.coefficients;
    HgCDouble& maxViolation = items.maxViolation;
    const double smallVal = std::max(double(maxViolation) * eps, 100 * eps);
    while (double(maxViolation - items.continuousContribution) > smallVal && !indices.empty()) {
        std::sort(indices.begin(), indices.end(), [&](int a, int b) {
            return weight[static_cast<std::size_t>(a)] != weight[static_cast<std::size_t>(b)]
                       ? weight[static_cast<std::size_t>(a)] > weight[static_cast<std::size_t>(b)]
                       : a > b;
        });
        HgCDouble lambda = maxViolation - items.continuousContribution;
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
        items.complementation.push_back(0);
        items.column.push_back(-1);
        for (std::size_t c = 0; c < cover.size(); ++c)
            weight[static_cast<std::size_t>(cover[c])] -= step * coefficients[c];
        indices.erase(std::remove_if(indices.begin(), indices.end(),
                                     [&](int k) { return weight[static_cast<std::size_t>(k)] <= eps; }),
                      indices.end());
        indices.push_back(slack);
        maxViolation -= step * coverRhs;
    }
}

// Lowers the weight of every real item above the remaining violation to it,
// changing the row's coefficient and side in place.
void applyStrengthening(HgPresolve& presolve, int row, bool lowerFinite, const KnapsackRow& items) {
    HgCDouble side = lowerFinite ? presolve.rowLower(row) : presolve.rowUpper(row);
    const double m = double(items.maxViolation);
    for (const int k : items.indices) {
        const auto i = static_cast<std::size_t>(k);
        const double delta = double(HgCDouble(items.weight[i]) - m);
        const int col = items.column[i];
        // Lowering the item's weight by delta moves the side by delta
        // times the bound at which the item's weight was counted.
        if (lowerFinite) {
            if (items.complementation[i] == -1) {
                side -= delta * presolve.colLower(col);
                presolve.addToMatrix(row, col, -delta);
            } else {
                side += delta * presolve.colUpper(col);
                presolve.addToMatrix(row, col, delta);
            }
        } else {
            if (items.complementation[i] == -1) {
                side += delta * presolve.colLower(col);
                presolve.addToMatrix(row, col, delta);
            } else {
                side -= delta * presolve.colUpper(col);
                presolve.addToMatrix(row, col, -delta);
            }
        }
    }
    if (lowerFinite)
        presolve.rowLower(row) = double(side);
    else
        presolve.rowUpper(row) = double(side);
}

}  // namespace

HgPresolve::Result HgPresolve::strengthenInequalities(HgPostsolveStack& postsolveStack, int& numStrengthened) {
    numStrengthened = 0;
    const double eps = primalFeasTol;
    const double smallMatrixValue = options->small_matrix_value;
    const int maxRowSize = std::max(1000, (model->num_col_ - deletedColCount) / 20);

    KnapsackRow items;
    for (int row = 0; row < model->num_row_; ++row) {
        if (rowDeleted[row] || rowSize[row] < 2 || rowSize[row] > maxRowSize) continue;
        const bool lowerFinite = rowLower(row) != -kHgInf;
        const bool upperFinite = rowUpper(row) != kHgInf;
        if (lowerFinite == upperFinite) continue;

        const bool bounded = readKnapsackRow(*this, row, lowerFinite, eps, items);
        // The clock on about one row in eight, and on every long row.
        if ((row & 100) == 0 || 10 * rowSize[row] > maxRowSize) HPRESOLVE_CHECKED_CALL(checkTimeLimit());
        if (!bounded) continue;
        if (double(items.maxViolation) <= eps) {
            HPRESOLVE_CHECKED_CALL(rowPresolve(postsolveStack, row));
            continue;
        }

        const auto numRealItems = static_cast<int>(items.weight.size());
        reduceByCovers(items, eps, smallMatrixValue);

        // Only real items whose weight exceeds what is left of the violation
        // can be lowered.
        const double threshold = double(items.maxViolation) + eps;
        items.indices.erase(std::remove_if(items.indices.begin(), items.indices.end(),
                                           [&](int k) {
                                               return k >= numRealItems ||
                                                      std::fabs(items.weight[static_cast<std::size_t>(k)]) <= threshold;
                                           }),
                            items.indices.end());
        if (items.indices.empty()) continue;

        applyStrengthening(*this, row, lowerFinite, items);
        numStrengthened += static_cast<int>(items.indices.size());
    }
    return Result::kOk;
}

}  // namespace linh::presolve
