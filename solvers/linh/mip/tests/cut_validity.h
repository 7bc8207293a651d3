#pragma once
// Checks for separators on models small enough to list their points: every
// point of the model within its (finite) bounds, integer columns at each
// integer and continuous ones on a grid of 1/4, that satisfies the rows; and
// the cut pool's rows tested at those points and at the LP point. Models
// get their column types through withTypes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"

namespace linh::testing {

// The model with the given column types.
inline HgLp withTypes(HgLp lp, const std::vector<HgVarType>& types) {
    lp.integrality_ = types;
    return lp;
}

inline std::vector<std::vector<double>> feasibleGridPoints(const HgLp& lp) {
    std::vector<std::vector<double>> points{std::vector<double>(static_cast<size_t>(lp.num_col_))};
    for (size_t j = 0; j < static_cast<size_t>(lp.num_col_); ++j) {
        std::vector<std::vector<double>> next;
        const double step = lp.integrality_[j] == HgVarType::kContinuous ? 0.25 : 1.0;
        for (const std::vector<double>& p : points)
            for (double v = lp.col_lower_[j]; v <= lp.col_upper_[j]; v += step) {
                next.push_back(p);
                next.back()[j] = v;
            }
        points = std::move(next);
    }
    std::vector<std::vector<double>> feasible;
    for (const std::vector<double>& p : points) {
        std::vector<double> activity(static_cast<size_t>(lp.num_row_), 0.0);
        for (size_t j = 0; j < static_cast<size_t>(lp.num_col_); ++j)
            for (int k = lp.a_matrix_.start_[j]; k < lp.a_matrix_.start_[j + 1]; ++k)
                activity[static_cast<size_t>(lp.a_matrix_.index_[static_cast<size_t>(k)])] +=
                    lp.a_matrix_.value_[static_cast<size_t>(k)] * p[j];
        bool ok = true;
        for (size_t i = 0; i < activity.size(); ++i)
            ok = ok && activity[i] >= lp.row_lower_[i] - 1e-9 && activity[i] <= lp.row_upper_[i] + 1e-9;
        if (ok) feasible.push_back(p);
    }
    return feasible;
}

// Activity of pool row `cut` at x.
inline double poolCutActivity(const HgCutPool& pool, int cut, const std::vector<double>& x) {
    const HgDynamicRowMatrix& matrix = pool.getMatrix();
    double sum = 0.0;
    for (int k = matrix.getRowStart(cut); k < matrix.getRowEnd(cut); ++k)
        sum += matrix.getARvalue()[static_cast<size_t>(k)] *
               x[static_cast<size_t>(matrix.getARindex()[static_cast<size_t>(k)])];
    return sum;
}

// Pool rows from `firstCut` on hold at every point; each also cuts off
// `lpPoint` when one is given.
inline void expectCutsValid(const HgCutPool& pool, int firstCut, const std::vector<std::vector<double>>& points,
                            const std::vector<double>* lpPoint, const std::string& name) {
    const HgDynamicRowMatrix& matrix = pool.getMatrix();
    for (int cut = firstCut; cut < matrix.getNumRows(); ++cut) {
        if (matrix.getRowStart(cut) == matrix.getRowEnd(cut)) continue;
        const double rhs = pool.getRhs()[static_cast<size_t>(cut)];
        for (const std::vector<double>& x : points) {
            EXPECT_LE(poolCutActivity(pool, cut, x), rhs + 1e-9) << name;
        }
        if (lpPoint != nullptr) {
            EXPECT_GT(poolCutActivity(pool, cut, *lpPoint), rhs + 1e-6) << name << " cut " << cut;
        }
    }
}

}  // namespace linh::testing
