#pragma once
// An HgLp seen by the certificate checks of math/certificate.h: its arrays
// as they are and a walker of its matrix cells, in either of the matrix's
// formats. The view points into the LP and the cells: both must outlive it.
//
//   const HgLpCells cells(lp.a_matrix_);
//   zb::math::check_ray(certificateView(lp, cells), d.data());

#include "math/certificate.h"
#include "solvers/linh/lp/HgLp.h"

namespace linh {

// The cells of an HgLp's matrix, in either of its formats.
class HgLpCells : public zb::math::lp_cells {
public:
    explicit HgLpCells(const HgSparseMatrix& matrix) : matrix_(matrix) {}
    void visit(const visitor& cell) const override;

private:
    const HgSparseMatrix& matrix_;
};

zb::math::lp_view certificateView(const HgLp& lp, const HgLpCells& cells);

}  // namespace linh
