#pragma once
// Small LPs and MIPs in LINH's model record for LINH's tests, built
// column-wise from dense rows, and LINH's model as the LP/MIP test support
// checks points against it (columnModel): the solution check, the objective
// value and the listing of integer and grid points of a small model.
// Link velmar::testing_linh to use it.
//
//   const HgLp lp = linh::testing::denseLp({1, 1}, {0, 0}, {kInf, kInf}, {2, 3}, {kInf, kInf}, {{1, 2}, {3, 1}});
//   EXPECT_TRUE(linh::testing::feasibleIn(lp, solver.getSolution().col_value, 1e-7));

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/testing/lp_check.h"
#include "solvers/testing/mip_points.h"

namespace linh::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// An LP from dense rows (dense[i][j] is the entry of row i, column j); zeros are not stored.
inline HgLp denseLp(const std::vector<double>& cost, const std::vector<double>& col_lower,
                    const std::vector<double>& col_upper, const std::vector<double>& row_lower,
                    const std::vector<double>& row_upper, const std::vector<std::vector<double>>& dense) {
    HgLp lp;
    lp.num_col_ = static_cast<int>(cost.size());
    lp.num_row_ = static_cast<int>(row_lower.size());
    lp.col_cost_ = cost;
    lp.col_lower_ = col_lower;
    lp.col_upper_ = col_upper;
    lp.row_lower_ = row_lower;
    lp.row_upper_ = row_upper;
    HgSparseMatrix& matrix = lp.a_matrix_;
    matrix.num_col_ = lp.num_col_;
    matrix.num_row_ = lp.num_row_;
    matrix.start_.assign(1, 0);
    matrix.index_.clear();
    matrix.value_.clear();
    for (std::size_t j = 0; j < cost.size(); j++) {
        for (std::size_t i = 0; i < dense.size(); i++) {
            if (dense[i][j] == 0) continue;
            matrix.index_.push_back(static_cast<int>(i));
            matrix.value_.push_back(dense[i][j]);
        }
        matrix.start_.push_back(static_cast<int>(matrix.index_.size()));
    }
    return lp;
}

// min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0: optimum (1.6, 1.2), objective -2.8.
inline HgLp smallLp() { return denseLp({-1, -1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4, 6}, {{1, 2}, {3, 1}}); }

// min x + y s.t. x + 2y >= 2, 3x + y >= 3, x, y >= 0: optimum (0.8, 0.6), 1.4.
inline HgLp twoRowLp() { return denseLp({1, 1}, {0, 0}, {kInf, kInf}, {2, 3}, {kInf, kInf}, {{1, 2}, {3, 1}}); }

// An LP given by dense rows, for tables of cases: cost x + offset in the
// sense given s.t. row_lower <= rows x <= row_upper, col_lower <= x <= col_upper.
struct DenseLp {
    std::vector<double> cost, col_lower, col_upper;
    std::vector<std::vector<double>> rows;
    std::vector<double> row_lower, row_upper;
    ObjSense sense = ObjSense::kMinimize;
    double offset = 0;
};

inline HgLp makeLp(const DenseLp& d) {
    HgLp lp = denseLp(d.cost, d.col_lower, d.col_upper, d.row_lower, d.row_upper, d.rows);
    lp.sense_ = d.sense;
    lp.offset_ = d.offset;
    return lp;
}

// A MIP given densely: one cost, bounds and type per column; one row of
// coefficients (one per column) with its two sides per row.
struct TinyMip {
    std::vector<double> cost;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<HgVarType> type;
    std::vector<std::vector<double>> rows;
    std::vector<double> rowLower;
    std::vector<double> rowUpper;
    bool maximise = false;
    double offset = 0.0;
};

inline HgLp tinyMip(const TinyMip& m) {
    HgLp lp = denseLp(m.cost, m.lower, m.upper, m.rowLower, m.rowUpper, m.rows);
    lp.integrality_ = m.type;
    lp.sense_ = m.maximise ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = m.offset;
    return lp;
}

// The model as the test support checks points against it: integer, implied
// integer and semi-integer columns must be at integers; semi-continuous and
// semi-integer ones may also be 0.
inline zb::testing::column_model columnModel(const HgLp& lp) {
    const HgSparseMatrix& a = lp.a_matrix_;
    if (a.format_ == MatrixFormat::kRowwisePartitioned)
        throw std::invalid_argument("a partitioned row-wise matrix is not a model as read");
    zb::testing::column_model model;
    model.cost = lp.col_cost_;
    model.lower = lp.col_lower_;
    model.upper = lp.col_upper_;
    model.offset = lp.offset_;
    model.row_lower = lp.row_lower_;
    model.row_upper = lp.row_upper_;
    for (std::size_t j = 0; j < static_cast<std::size_t>(lp.num_col_); ++j) {
        const HgVarType type = lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[j];
        model.integer.push_back(type == HgVarType::kInteger || type == HgVarType::kImplicitInteger ||
                                type == HgVarType::kSemiInteger);
        model.semi.push_back(type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger);
    }
    const std::size_t outer = static_cast<std::size_t>(a.isColwise() ? lp.num_col_ : lp.num_row_);
    for (std::size_t o = 0; o < outer; ++o)
        for (auto k = static_cast<std::size_t>(a.start_[o]); k < static_cast<std::size_t>(a.start_[o + 1]); ++k) {
            const auto inner = static_cast<std::size_t>(a.index_[k]);
            model.entries.push_back({a.isColwise() ? inner : o, a.isColwise() ? o : inner, a.value_[k]});
        }
    return model;
}

// The objective value of x in the model (with its offset, in its own sense).
inline double objectiveOf(const HgLp& lp, const std::vector<double>& x) {
    return zb::testing::check_solution(columnModel(lp), x).objective;
}

// Whether x has a value per column and lies within the bounds, at integers
// where the model asks for them and within the rows' sides, each within
// `tolerance`.
inline bool feasibleIn(const HgLp& lp, const std::vector<double>& x, double tolerance = 1e-9) {
    return x.size() == static_cast<std::size_t>(lp.num_col_) &&
           zb::testing::check_solution(columnModel(lp), x).worst() <= tolerance;
}

// Every point of the model's (finite) box at integers that satisfies the
// rows, continuous columns at integers too.
inline std::vector<std::vector<double>> integerPoints(const HgLp& lp) {
    return zb::testing::integer_points(columnModel(lp));
}

// Every point of the model's (finite) box that satisfies the rows, integer
// columns at each integer and continuous ones on a grid of 1/4.
inline std::vector<std::vector<double>> gridPoints(const HgLp& lp) {
    return zb::testing::grid_points(columnModel(lp), 0.25);
}

}  // namespace linh::testing
