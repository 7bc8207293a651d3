#include "solvers/ziru/formula/cblin_formula.h"

#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

cblin_formula::cblin_formula() : MaxSATFormula(maxsat_formula_type::cblin) {
    var_resolution = ziru_param::get_bool(ziru_param::core_g_var_resolution);
    var_resolution_cg = ziru_param::get_bool(ziru_param::core_g_var_resolution_cg);
    linear_strategy = ziru_param::get_int(ziru_param::core_g_linear_strategy);
    weight_strategy = ziru_param::get_int(ziru_param::wbo_weight_strategy);
    if (weight_strategy == 0) weight_strategy = 1;
    reinit_solver = ziru_param::get_bool(ziru_param::core_g_reinit_solver);
}

}  // namespace omsat
