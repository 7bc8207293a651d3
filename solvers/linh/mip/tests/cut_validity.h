#pragma once
// Checks for separators on models small enough to list their points (by
// the LP/MIP test support: every point within the model's finite bounds,
// integer columns at each integer and continuous ones on a grid of 1/4, that
// satisfies the rows): the cut pool's rows tested at those points and at the
// LP point. Models get their column types through withTypes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"
#include "solvers/testing/linh_lp.h"
#include "solvers/testing/mip_points.h"

namespace linh::testing {

// The model with the given column types.
inline HgLp withTypes(HgLp lp, const std::vector<HgVarType>& types) {
    lp.integrality_ = types;
    return lp;
}

// The pool rows from `firstCut` on, but those the pool has emptied.
inline std::vector<zb::testing::sparse_cut> poolCuts(const HgCutPool& pool, int firstCut) {
    const HgDynamicRowMatrix& matrix = pool.getMatrix();
    std::vector<zb::testing::sparse_cut> cuts;
    for (int cut = firstCut; cut < matrix.getNumRows(); ++cut) {
        if (matrix.getRowStart(cut) == matrix.getRowEnd(cut)) continue;
        zb::testing::sparse_cut row;
        row.id = cut;
        for (int k = matrix.getRowStart(cut); k < matrix.getRowEnd(cut); ++k) {
            row.index.push_back(static_cast<std::size_t>(matrix.getARindex()[static_cast<size_t>(k)]));
            row.value.push_back(matrix.getARvalue()[static_cast<size_t>(k)]);
        }
        row.rhs = pool.getRhs()[static_cast<size_t>(cut)];
        cuts.push_back(std::move(row));
    }
    return cuts;
}

// Pool rows from `firstCut` on hold at every point; each also cuts off
// `lpPoint` when one is given.
inline void expectCutsValid(const HgCutPool& pool, int firstCut, const std::vector<std::vector<double>>& points,
                            const std::vector<double>* lpPoint, const std::string& name) {
    for (const std::string& fault : zb::testing::cut_faults(poolCuts(pool, firstCut), points, lpPoint, name))
        ADD_FAILURE() << fault;
}

}  // namespace linh::testing
