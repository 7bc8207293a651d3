#pragma once
// The LP record's scale factors. The matrix applies them; the LP record (solvers/linh/lp/HgLp.h) holds them.
#include <vector>

namespace linh {

// With column factor c_j and row factor r_i the scaled LP has costs c_j * cost_j, column bounds divided by c_j,
// row bounds multiplied by r_i and matrix entries r_i * a_ij * c_j.
struct HgScale {
    int scale_strategy = 0;  // the strategy that made, or declined to make, the factors; 0 when cleared
    bool has_scaling = false;
    int num_col = 0;  // dimensions the factors were made for
    int num_row = 0;
    double cost = 0.0;        // objective factor: 1 once factors are made, 0 when cleared
    std::vector<double> col;  // one factor per column
    std::vector<double> row;  // one factor per row

    bool operator==(const HgScale& other) const = default;
};

}  // namespace linh
