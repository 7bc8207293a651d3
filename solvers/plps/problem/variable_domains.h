#pragma once
// plps::VariableDomains: the column bounds and flags of a problem. A bound
// whose infinite flag is set means nothing; its stored value is left as it
// was (0 for a new column).

#include <vector>

#include "solvers/plps/problem/types.h"

namespace plps {

struct VariableDomains {
    std::vector<double> lower_bounds;
    std::vector<double> upper_bounds;
    std::vector<ColFlags> flags;

    // Compacts the three arrays by a column map (new index or -1).
    void compress(const std::vector<int>& colMap, bool full);
};

}  // namespace plps
