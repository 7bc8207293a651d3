// The eight enumerations of the Python API. They are strict enums over
// scoped native types: members compare equal only to members of the same
// enum, never to plain integers, and are not copied into the module.

#include "core/services/algorithm_types.h"
#include "core/services/types.h"
#include "model/cnf_storage.h"
#include "model/lp_solution.h"
#include "model/lp_types.h"
#include "module/python/bindings.h"

namespace zb::py_api {

void register_enums(py::module_& m) {
    py::enum_<zb::result_status>(m, "result_status")
        .value("unknown", zb::result_status::unknown)
        .value("sat", zb::result_status::sat)
        .value("unsat", zb::result_status::unsat)
        .value("unsat_core", zb::result_status::unsat_core)
        .value("unbounded", zb::result_status::unbounded)
        .value("optimum", zb::result_status::optimum)
        .value("error", zb::result_status::error)
        .value("timeout", zb::result_status::timeout)
        .value("abort", zb::result_status::abort)
        .value("feasible", zb::result_status::feasible)
        .value("infeasible", zb::result_status::infeasible);

    using zb::logs::level_type;
    // The names "unknown" and "error" also occur in result_status. That works because
    // export_values is not called: members are reached through their enum, and nothing overwrites
    // a name in the module. As the enum is not declared arithmetic, levels have no < or > in
    // Python; a script compares them through int().
    py::enum_<level_type>(m, "log_level_type")
        .value("unknown", level_type::unknown)
        .value("alert", level_type::alert)
        .value("critical", level_type::critical)
        .value("error", level_type::error)
        .value("warning", level_type::warning)
        .value("notice", level_type::notice)
        .value("info", level_type::info)
        .value("debug", level_type::debug)
        .value("trace", level_type::trace)
        .value("console_only", level_type::console_only)
        .value("file_only", level_type::file_only);

    // An example of the strict comparison: input_sat_format.cnf == int(input_sat_format.cnf) is
    // False, although the conversion to int itself works.
    py::enum_<zb::sat::input_sat_format>(m, "input_sat_format")
        .value("cnf", zb::sat::input_sat_format::cnf)
        .value("wcnf", zb::sat::input_sat_format::wcnf);

    // The presolver (plps, 5) has no member; algorithm_type(5) still makes it.
    py::enum_<zb::algorithm_type>(m, "algorithm_type")
        .value("cdst", zb::algorithm_type::cdst)
        .value("glcs", zb::algorithm_type::glcs)
        .value("ksat", zb::algorithm_type::ksat)
        .value("ziru", zb::algorithm_type::ziru)
        .value("kova", zb::algorithm_type::kova)
        .value("linh", zb::algorithm_type::linh)
        .value("scip", zb::algorithm_type::scip);

    // The number of unknown matters beyond this enum: assign_csr of linear_expression_array
    // accepts type bytes up to ineq_type::unknown and refuses larger ones. An inequality type
    // numbered above unknown could be used from Python but not passed in bulk. get_csr and
    // get_types hand out the same numbers as bytes.
    py::enum_<zb::lp::ineq_type>(m, "ineq_type")
        .value("equality", zb::lp::ineq_type::equality)
        .value("less_equal", zb::lp::ineq_type::less_equal)
        .value("greater_equal", zb::lp::ineq_type::greater_equal)
        .value("objective", zb::lp::ineq_type::objective)
        .value("unknown", zb::lp::ineq_type::unknown);

    // This enum and var_scope_type are separate Python types: a member of one passed where the
    // other is expected raises a TypeError instead of being converted by its number.
    py::enum_<zb::lp::var_type>(m, "var_type")
        .value("floating", zb::lp::var_type::floating)
        .value("binary", zb::lp::var_type::binary)
        .value("integer", zb::lp::var_type::integer)
        .value("semi", zb::lp::var_type::semi)
        .value("semi_int", zb::lp::var_type::semi_int);

    py::enum_<zb::lp::var_scope_type>(m, "var_scope_type")
        .value("positive", zb::lp::var_scope_type::positive)
        .value("negative", zb::lp::var_scope_type::negative)
        .value("free", zb::lp::var_scope_type::free)
        .value("fixed", zb::lp::var_scope_type::fixed)
        .value("boxed", zb::lp::var_scope_type::boxed);

    // What ended a solve without a proven answer, or an optimum within the
    // gap asked for (gap_limit).
    py::enum_<zb::lp::end_cause>(m, "end_cause")
        .value("none", zb::lp::end_cause::none)
        .value("time_limit", zb::lp::end_cause::time_limit)
        .value("node_limit", zb::lp::end_cause::node_limit)
        .value("iteration_limit", zb::lp::end_cause::iteration_limit)
        .value("solution_limit", zb::lp::end_cause::solution_limit)
        .value("interrupted", zb::lp::end_cause::interrupted)
        .value("infeasible_or_unbounded", zb::lp::end_cause::infeasible_or_unbounded)
        .value("gap_limit", zb::lp::end_cause::gap_limit)
        .value("memory_limit", zb::lp::end_cause::memory_limit)
        .value("solver_limit", zb::lp::end_cause::solver_limit)
        .value("objective_bound", zb::lp::end_cause::objective_bound);
}

}  // namespace zb::py_api
