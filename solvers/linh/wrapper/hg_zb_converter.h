#pragma once
// linhg::hg_zb_converter: models and solutions between the portfolio's LP
// types and LINH's: an lp_model becomes an HgLp (costs, bounds, borders,
// names, column kinds, the column-wise matrix); primal values travel both
// ways. Every failure is logged on the "linh" module and answers false.

#include <string>

#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_types.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgVarType.h"

namespace linhg {

// Column kinds: a binary column is an integer column for LINH; LINH's
// implicit integers come back as floating columns.
linh::HgVarType convert_var_type(zb::lp::var_type kind);
zb::lp::var_type convert_hg_var_type(linh::HgVarType kind);

class hg_zb_converter {
public:
    // `out` must come in as constructed. False without cells in the matrix
    // (no message) or when the cells do not add up to the model's count.
    bool read_hg_model_from_lp_model(const zb::lp::lp_model& model, linh::HgLp& out) const;
    // The same with the quadratic objective as LINH's Hessian: a cell's term
    // is value * x_r * x_c, LINH's ½ x'Qx, so the diagonal is doubled and the
    // off-diagonal copied. `out` must come in empty.
    bool read_hg_model_from_lp_model(const zb::lp::lp_model& model, linh::HgModel& out) const;
    // LINH's model (for instance its presolved model) as a new lp_model on a
    // fresh storage: names cut to 250 characters, costs within +-2^-51 read
    // as 0, the Hessian's diagonal halved. False, with "Input Hg-model is
    // empty" at error level, for a model without columns, rows, costs or
    // names, and when the matrix cannot be rebuilt.
    bool convert_to_lp_model(const linh::HgModel& model, zb::lp::lp_model& out) const;
    // The portfolio's model of an HgLp (a model LINH's own readers read):
    // storage and model are made afresh in `model`. False when the model
    // cannot be built from the storage.
    bool read_lp_model_from_hg_lp(const linh::HgLp& lp, const std::string& file_name, zb::lp::lp_model& model) const;
    // The same with LINH's Hessian as the quadratic objective (the diagonal
    // halved, the off-diagonal copied).
    bool read_lp_model_from_hg_model(const linh::HgModel& hg_model, const std::string& file_name,
                                     zb::lp::lp_model& model) const;
    // Column values only; the objective is left for lp_model::set_solution.
    bool convert_to_lp_solution(const linh::HgSolution& solution, zb::lp::lp_solution& out) const;
    bool convert_to_hg_solution(const zb::lp::lp_solution& solution, linh::HgSolution& out) const;
};

}  // namespace linhg
