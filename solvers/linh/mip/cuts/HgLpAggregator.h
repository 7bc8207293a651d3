#pragma once
// HgLpAggregator: sums weighted rows of the LP relaxation into one row over
// the LP columns and the rows' slack columns (index = LP column count + row).
// The dimension is fixed at construction, so an aggregator is built after the
// LP rows of a separation round are settled. Add rows, read the aggregation,
// clear it before the next one.

#include <vector>

#include "solvers/linh/util/HgSparseVectorSum.h"

namespace linh {

class HgLpRelaxation;

class HgLpAggregator {
public:
    explicit HgLpAggregator(const HgLpRelaxation& lpRelaxation);

    // Adds weight times LP row `row` minus weight times its slack.
    void addRow(int row, double weight);

    // Drops structural entries of magnitude at most small_matrix_value (slack
    // entries stay) and copies the aggregation, negated on request. The
    // aggregation itself stays until clear().
    void getCurrentAggregation(std::vector<int>& inds, std::vector<double>& vals, bool negate);

    void clear() { vectorSum.clear(); }

    bool empty() const { return vectorSum.nonzeroIndices.empty(); }

private:
    const HgLpRelaxation& lpRelaxation;
    HgSparseVectorSum vectorSum;
};

}  // namespace linh
