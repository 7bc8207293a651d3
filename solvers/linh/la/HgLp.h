#pragma once
// The LP record's scale factors. The matrix applies them; the LP record that holds them joins this header with
// the simplex.
#include <vector>

namespace linh {

struct HgScale {
    bool has_scaling = false;
    std::vector<double> col;  // one factor per column
    std::vector<double> row;  // one factor per row
};

}  // namespace linh
