#pragma once
// scipa::sc_zb_converter: carries models and solutions between the system's
// LP types and the problem held by a SCIP library instance. Towards the
// library a quadratic objective part goes along exactly, through more
// variables and rows (an epigraph row per part of it, and for a large block
// of its matrix the linear forms of its sum of squares) that the solution
// never shows; back from the library only linear data crosses: a constraint
// of another kind than linear arrives as a free row.
//
//   scipa::sc_zb_converter().read_sc_model_from_lp_model(model, library, problem);   // model -> library
//   scipa::sc_zb_converter().convert_to_lp_model(library, model);                   // library -> model
//   scipa::sc_zb_converter().convert_to_lp_solution(library, problem, solution);    // best solution
//
// The library instance and the problem's handles belong to the caller (the
// wrapper), which releases them.

#include <functional>
#include <vector>

#include "solvers/scip/scip_function_owner.h"
#include "solvers/scip/scip_problem.h"

namespace zb::lp {
class lp_model;
class lp_solution;
}  // namespace zb::lp

namespace scipa {

// The coefficients of one row while it is assembled, in insertion order.
struct scip_linear_constraint {
    std::vector<SCIP_Var*> vars;
    std::vector<double> values;
    void add_var_data(SCIP_Var* var, double value) {
        vars.push_back(var);
        values.push_back(value);
    }
};

class sc_zb_converter {
public:
    // Builds the library problem from a model built from a storage (names,
    // kinds and cells come from the storage; bounds, borders, objective and
    // sense from the model). `problem` keeps the created handles.
    bool read_sc_model_from_lp_model(const zb::lp::lp_model& model, const scip_library& library,
                                     scip_problem& problem) const;
    // Replaces `model` by the library's original problem, with a new storage.
    bool convert_to_lp_model(const scip_library& library, zb::lp::lp_model& model) const;
    // Whether a point (one value per column of the model) holds: the
    // caller's verdict on the model as read.
    using point_judge = std::function<bool(const std::vector<double>& x)>;
    // Copies the library's best solution; `solution` is changed only on
    // success. With a quadratic objective another of the library's solutions
    // that is better by the model's own objective replaces it where `holds`
    // passes it (none without `holds`).
    bool convert_to_lp_solution(const scip_library& library, const scip_problem& problem, zb::lp::lp_solution& solution,
                                const point_judge& holds = {}) const;
};

}  // namespace scipa
