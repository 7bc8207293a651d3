/*
 * Accumulates weighted LP rows in a sparse sum whose index range is the LP columns followed by one
 * slack per row. addRow can be called repeatedly, and entries on the same column add up. Reading
 * the aggregation also prunes the stored sum, so it is more than a plain copy.
 */
#include "solvers/linh/mip/cuts/HgLpAggregator.h"

#include <cmath>

#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"

namespace linh {

HgLpAggregator::HgLpAggregator(const HgLpRelaxation& lp) : lpRelaxation(lp) {
    vectorSum.setDimension(lp.numCols() + lp.numRows());
}

void HgLpAggregator::addRow(int row, double weight) {
    int len = 0;
    const int* inds = nullptr;
    const double* vals = nullptr;
    lpRelaxation.getLpRow(row).get(lpRelaxation.getMipSolver(), len, inds, vals);
    for (int i = 0; i < len; ++i) vectorSum.add(inds[i], weight * vals[i]);
    // The aggregated row reads weight * (activity - slack) = 0.
    vectorSum.add(lpRelaxation.numCols() + row, -weight);
}

void HgLpAggregator::getCurrentAggregation(std::vector<int>& inds, std::vector<double>& vals, bool negate) {
    const double tol = lpRelaxation.getMipSolver().options->small_matrix_value;
    const int numCol = lpRelaxation.numCols();
    std::vector<int>& nonzeros = vectorSum.nonzeroIndices;
    int active = static_cast<int>(nonzeros.size());
    // Going backwards means the entry swapped into position i has already been checked, so none is
    // missed.
    for (int i = active - 1; i >= 0; --i) {
        const int pos = nonzeros[static_cast<size_t>(i)];
        HgCDouble& v = vectorSum.values[static_cast<size_t>(pos)];
        if (pos < numCol && std::abs(v.value()) <= tol) {
            // The value is zeroed because its index leaves the nonzero list; otherwise a leftover
            // would remain that the list no longer mentions.
            v = HgCDouble();
            --active;
            std::swap(nonzeros[static_cast<size_t>(i)], nonzeros[static_cast<size_t>(active)]);
        }
    }
    nonzeros.resize(static_cast<size_t>(active));

    inds = nonzeros;
    vals.resize(inds.size());
    for (size_t i = 0; i < inds.size(); ++i) {
        const double v = vectorSum.getValue(inds[i]);
        vals[i] = negate ? -v : v;
    }
}

}  // namespace linh
