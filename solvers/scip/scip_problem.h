#pragma once
// scipa::scip_problem: the handles of the problem built from a model in a
// SCIP library instance, and scipa::scip_library: the instance with its
// function table. The wrapper owns both and hands them to the conversion,
// which fills the problem's handles when it builds a model in the library
// and reads them when it brings a solution back.

#include <cstddef>
#include <vector>

#include "solvers/scip/scip_function_owner.h"

namespace scipa {

// The columns of one part of a quadratic objective (see
// scip_problem::quadratic_part_columns).
inline constexpr std::size_t c_quadratic_part_columns = 128;

// The library's function table and one instance of it; either is null
// before the wrapper's init.
struct scip_library {
    const scip_function_owner* functions = nullptr;
    Scip* instance = nullptr;
};

// One cell q x_r x_c of a quadratic objective, over the library's variables
// of its columns.
struct scip_objective_term {
    SCIP_Var* first;
    SCIP_Var* second;
    double coefficient;
};

struct scip_problem {
    // The library's variable of each column and constraint of each row of
    // the model (null where it could not be made).
    std::vector<SCIP_Var*> vars;
    std::vector<SCIP_Cons*> conss;
    // The variables and the rows that carry a quadratic objective into the
    // library, one pair per part of it; no column or row of the model.
    std::vector<SCIP_Var*> objective_vars;
    std::vector<SCIP_Cons*> objective_conss;
    // The model's cells of the quadratic objective: q(x) at one of the
    // library's solutions.
    std::vector<scip_objective_term> objective_terms;
    // The columns of each quadratic row of the objective: the library's
    // check of a row's curvature, in the stage of its solve that takes no
    // interrupt, costs about the cube of them.
    std::vector<std::size_t> objective_row_columns;
    // The most the model's objective may lie past the library's within the
    // columns' bounds: the residual a split of a block's matrix into a
    // diagonal and a low rank leaves out (below its cells' last written
    // digit). The library's dual bound is moved by it.
    double objective_slack = 0.0;
    // How many columns one part of a quadratic objective takes at most. The
    // library checks the curvature of each quadratic row by a dense
    // decomposition of its matrix (its cost grows with the cube of the
    // columns) in a stage of its solve that takes no interrupt, and lets
    // each row's side slip by its feasibility tolerance: parts of the
    // default size take that check a moment each, and a model with no more
    // columns keeps its objective in one row. A block of the matrix larger
    // than this stays whole, or, past four parts' worth, goes as a sum of
    // squares of sparse linear forms where its matrix has a sparse factor.
    std::size_t quadratic_part_columns = c_quadratic_part_columns;
    // Variables and rows that carry a column's meaning the library has no
    // kind for (the switch of a semi-continuous column), or the linear forms
    // a quadratic objective is written with as a sum of squares; no column
    // or row of the model.
    std::vector<SCIP_Var*> helper_vars;
    std::vector<SCIP_Cons*> helper_conss;
    // The power of two the model's linear costs were multiplied by before the
    // library saw them (zb::math::objective_scale_exponent): the library's
    // objective values are divided by it on the way back.
    double objective_factor = 1.0;
};

}  // namespace scipa
