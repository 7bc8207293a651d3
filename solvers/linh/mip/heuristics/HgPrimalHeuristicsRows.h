#pragma once
// Row activities of a point that a repair heuristic moves one column at a
// time. Every activity is summed over the solver data's row-wise matrix in
// row order with compensated arithmetic, exactly as the incumbent check sums
// it; after a move only the moved column's rows are summed again, so the
// values equal those of a full recomputation.
#include <cstddef>
#include <tuple>
#include <vector>

#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgCDouble.h"

namespace linh {

class RowActivities {
public:
    explicit RowActivities(const HgMipSolverData& mipData)
        : data(mipData), model(*mipData.mipSolver.model), values(static_cast<std::size_t>(model.num_row_), 0.0) {}

    void computeAll(const std::vector<double>& x) {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = sumRow(i, x);
    }
    double activity(std::size_t row) const { return values[row]; }
    // Sums the rows of `col` again after x[col] changed.
    void columnMoved(int col, const std::vector<double>& x) {
        const auto j = static_cast<std::size_t>(col);
        for (auto k = static_cast<std::size_t>(model.a_matrix_.start_[j]);
             k < static_cast<std::size_t>(model.a_matrix_.start_[j + 1]); ++k) {
            const auto i = static_cast<std::size_t>(model.a_matrix_.index_[k]);
            values[i] = sumRow(i, x);
        }
    }
    // (side, amount) of a row's violation beyond the feasibility tolerance:
    // side +1 above its upper bound, -1 below its lower bound, 0 none.
    std::pair<int, double> violation(std::size_t row) const {
        const double value = values[row];
        const double tol = data.feasibilityTolerance;
        if (value > model.row_upper_[row] + tol) return {1, value - model.row_upper_[row]};
        if (value < model.row_lower_[row] - tol) return {-1, model.row_lower_[row] - value};
        return {0, 0.0};
    }

private:
    double sumRow(std::size_t row, const std::vector<double>& x) const {
        HgCDouble sum = 0;
        for (auto k = static_cast<std::size_t>(data.rowStart[row]);
             k < static_cast<std::size_t>(data.rowStart[row + 1]); ++k)
            sum += HgCDouble(data.rowValue[k]) * x[static_cast<std::size_t>(data.rowIndex[k])];
        return static_cast<double>(sum);
    }

    const HgMipSolverData& data;
    const HgLp& model;
    std::vector<double> values;
};

}  // namespace linh
