#pragma once
// HgSolution: primal and dual values of columns and rows, each side with its own validity flag; and
// HgObjectiveSolution, one saved improving point with its objective.
#include <string>
#include <vector>

namespace linh {

struct HgSolution {
    bool value_valid = false;
    bool dual_valid = false;
    std::vector<double> col_value;
    std::vector<double> col_dual;
    std::vector<double> row_value;
    std::vector<double> row_dual;

    // Clears both flags; the vectors keep their contents.
    void invalidate();
    // Clears both flags and empties the vectors (capacity kept).
    void clear();
    // Some column value is +infinity (undefined).
    bool hasUndefined() const;
    void print(const std::string& prefix, const std::string& message) const;
};

struct HgObjectiveSolution {
    double objective = 0.0;
    std::vector<double> col_value;

    void clear() { col_value.clear(); }
};

}  // namespace linh
