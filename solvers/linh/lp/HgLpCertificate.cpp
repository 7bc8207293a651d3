/*
 * Lends an HgLp to the certificate checks without copying its vectors: certificateView hands over
 * raw pointers into them, and the matrix is read through HgLpCells::visit, which turns either
 * storage order into calls of (row, column, value).
 */
#include "solvers/linh/lp/HgLpCertificate.h"

#include <cstddef>

namespace linh {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void HgLpCells::visit(const visitor& cell) const {
    const bool colwise = matrix_.isColwise();
    const int vectors = colwise ? matrix_.num_col_ : matrix_.num_row_;
    for (int v = 0; v < vectors; ++v) {
        for (int k = matrix_.start_[at(v)]; k < matrix_.start_[at(v + 1)]; ++k) {
            const std::size_t other = at(matrix_.index_[at(k)]);
            // The outer vector is a column when colwise and a row otherwise, so the arguments swap
            // to keep the row first.
            if (colwise)
                cell(other, at(v), matrix_.value_[at(k)]);
            else
                cell(at(v), other, matrix_.value_[at(k)]);
        }
    }
}

zb::math::lp_view certificateView(const HgLp& lp, const HgLpCells& cells) {
    zb::math::lp_view view;
    view.rows = at(lp.num_row_);
    view.cols = at(lp.num_col_);
    view.cost = lp.col_cost_.data();
    view.lower = lp.col_lower_.data();
    view.upper = lp.col_upper_.data();
    view.row_lower = lp.row_lower_.data();
    view.row_upper = lp.row_upper_.data();
    view.offset = lp.offset_;
    view.maximize = lp.sense_ == ObjSense::kMaximize;
    view.cells = &cells;
    return view;
}

}  // namespace linh
