/*
 * Defines the solver's settings as one compile-time table and passes it to the parameter store for
 * registration, listing and reading. A row ties an id to the key users write, a default and a help
 * text; numeric rows also carry a lower and an upper limit, and defaults and limits are given as
 * text. The row builder fixes the type, and the rows come in three blocks: bool, int, then double.
 * Nothing here changes at run time, so the functions need no order among themselves, but the ids
 * have to stay in step with the table.
 */
#include "solvers/plps/problem/plps_param.h"

#include <array>

namespace plps {

namespace {

using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;
using p = plps_param;

// The table in id order, which is also the order of registration. Several
// keys hold cut words; users write them exactly so.
constexpr std::array c_rows = {
    bool_row(p::algorithm_enable, "plps.algorithm_enable", "false", "Enable/disable PLPS algorithm"),
    bool_row(p::apply_res_immediat_sequent, "plps.apply_res_immediat_sequent", "true",
             "Enable appling reductions immediately afterwards if only one thread(presolve.threads=1) is used"),
    bool_row(p::use_abs_feasibility, "plps.use_abs_feasibility", "true",
             "Enable using absolute tolerance for feasibility checks"),
    bool_row(p::bound_relax, "plps.bound_relax", "false", "Relax bounds of implied free variables after presolving"),
    bool_row(p::calculate_basis_for_dual, "plps.calculate_basis_for_dual", "true",
             "If basis for LP should be calculated presolving steps tightening the variable bounds can not be "
             "applied"),
    bool_row(p::constraint_propagat_parall, "plps.constraint_propagat_parall", "true",
             "Execute loop over rows in constraint-propagation in parallel mode"),
    bool_row(p::coef_strengthening_parall, "plps.coef_strengthening_parall", "true",
             "Execute loop over rows in coefficient-strengthening in parallel mode"),
    bool_row(p::dual_fix_infinity_allowed, "plps.dual_fix_infinity_allowed", "true",
             "Set variables to infinity if their objective value is zero"),
    bool_row(p::dual_fix_parall, "plps.dual_fix_parall", "false", "Execute loop over columns in dualfix in parallel"),
    bool_row(p::implied_integer_parall, "plps.implied_integer_parall", "false",
             "Execute loop over rows in implied integer in parallel"),
    bool_row(p::parall_cols_symmetry_mode, "plps.parall_cols_symmetry_mode", "false",
             "Parallel columns will look for symmetries at the end (for example for binary problems where merging "
             "columns does not work)"),
    bool_row(p::verify_veripb, "plps.verify_veripb", "false",
             "Enable PLPS print VeriPB log (only for PseudoBoolean problems)"),
    bool_row(p::remove_slack_vars, "plps.remove_slack_vars", "true", "Remove slack variables in equations"),
    bool_row(p::simple_probing_parall, "plps.simple_probing_parall", "false",
             "Execute loop over rows in simple-probing in parallel"),
    bool_row(p::simple_substitut_parall, "plps.simple_substitut_parall", "false",
             "Execute loop over rows in simple-substitution in parallel"),
    bool_row(p::simplify_inequalit_parall, "plps.simplify_inequalit_parall", "true",
             "Execute loop over rows in simplify ineq in parallel"),
    bool_row(p::substitut_bin_ints, "plps.substitut_bin_ints", "true",
             "Should substitution of binary variables with general integers be allowed"),
    bool_row(p::show_stat, "plps.show_stat", "false", "Show presolving statistics"),
    bool_row(p::validat_every_postsolv_step, "plps.validat_every_postsolv_step", "false",
             "Validate primal or dual solution during after every postsolving step"),
    bool_row(p::clique_merging_enabled, "plps.clique_merging_enabled", "false", "Is clique merging presolver enabled"),
    int_row(p::component_max_int, "plps.component_max_int", "-1", "-1", "2147483647",
            "Maximum number of integral variables for trying to solve disconnected components of the problem in "
            "presolving (-1: disabled)"),
    int_row(p::detect_lin_depend, "plps.detect_lin_depend", "1", "0", "2",
            "Detect and remove linearly dependent equations and free columns (0: off, 1: for LPs, 2: always)"),
    int_row(p::dual_reduct_mode, "plps.dual_reduct_mode", "2", "0", "2",
            "Mode: 0 = disable dual reductions, 1 = allow dual reductions that never cut off optimal solutions, 2 = "
            "allow all dual reductions"),
    int_row(p::max_fillin_per_substitut, "plps.max_fillin_per_substitut", "10", "0", "2147483647",
            "Maximum estimated fillin for variable substitutions"),
    int_row(p::max_shift_per_row, "plps.max_shift_per_row", "10", "0", "2147483647",
            "Maximum amount of nonzeros being moved to make space for fillin from substitutions within a row"),
    int_row(p::max_consec_rounds_bound_chan, "plps.max_consec_rounds_bound_chan", "500", "-1", "2147483647",
            "PLPS resumes with the next higher complexity class if the last N rounds only consisted of bound "
            "changes (-1 deactivated)"),
    int_row(p::max_rounds, "plps.max_rounds", "-1", "-1", "2147483647",
            "Maximal number of rounds (-1: unlimited, 0: cleanup)"),
    int_row(p::max_threads, "plps.max_threads", "0", "0", "256", "Maximal number of threads to use (0: automatic)"),
    int_row(p::presolve_cycles, "plps.presolve_cycles", "1", "1", "10", "Number of presolve cycles"),
    int_row(p::prob_max_initial_badge_size, "plps.prob_max_initial_badge_size", "1000", "1", "2147483647",
            "Maximum number of probing candidates probed in the first badge of candidates"),
    int_row(p::prob_min_badge_size, "plps.prob_min_badge_size", "10", "1", "2147483647",
            "Minimum number of probing candidates probed in single badge of candidates"),
    int_row(p::prob_max_badge_size, "plps.prob_max_badge_size", "0", "0", "2147483647",
            "Maximal number of probing candidates probed in single badge of candidates (0: unlimited)"),
    int_row(p::weaken_lp_var_bounds, "plps.weaken_lp_var_bounds", "0", "0", "2147483647",
            "Weaken bounds obtained by constraint propagation by this factor of the feasibility tolerance if the "
            "problem is an LP"),
    int_row(p::veri_pb_propagat_mode, "plps.veri_pb_propagat_mode", "0", "0", "1",
            "Log mode of proof of verification. (0 = reverse unit propagation, 1 = Addition in polish notation)"),
    int_row(p::random_seed, "plps.random_seed", "0", "0", "2147483647", "Random seed value"),
    int_row(p::max_reduction_seq, "plps.max_reduction_seq", "1000000000", "1", "2147483647",
            "Abort the sequential executed presolver after a specified number of reductions"),
    int_row(p::clique_max_edges_parall, "plps.clique_max_edges_parall", "1000000", "1", "2147483647",
            "Maximal number of edges in the graph constructed for parallel clique merging"),
    int_row(p::clique_max_edges_sequen, "plps.clique_max_edges_sequen", "100000", "1", "2147483647",
            "Maximal number of edges in the graph constructed for sequential clique merging"),
    int_row(p::clique_max_clique_size, "plps.clique_max_clique_size", "100", "1", "2147483647",
            "Maximal size of cliques considered for clique merging"),
    int_row(p::clique_max_greedy_calls, "plps.clique_max_greedy_calls", "10000", "1", "2147483647",
            "Maximal number of function calls for greedy clique in a single thread in clique merging"),
    int_row(p::clique_max_calls, "plps.clique_max_calls", "1", "1", "2147483647",
            "Maximum number of calls to the clique merging presolver"),
    double_row(p::abort_factor_fast, "plps.abort_factor_fast", "8e-4", "0.0", "1.0",
               "Abort factor of weighted number of reductions for fast presolving"),
    double_row(p::abort_factor_medium, "plps.abort_factor_medium", "8e-4", "0.0", "1.0",
               "Abort factor of weighted number of reductions for medium presolving"),
    double_row(p::abort_factor_exhaust, "plps.abort_factor_exhaust", "8e-4", "0.0", "1.0",
               "Abort factor of weighted number of reductions for exhaustive presolving"),
    double_row(p::bound_tightening_offset, "plps.bound_tightening_offset", "1e-4", "-1e+300", "1e+300",
               "Defines offset for bound tightening"),
    double_row(p::compress_factor, "plps.compress_factor", "0.85", "0.0", "1.0",
               "Compress the problem if fewer than N times the number of rows or columns are active"),
    double_row(p::cycle_threshold, "plps.cycle_threshold", "0", "0.0", "1.0",
               "Threshold value for changes in number of rows, columns, cells for re-running presolve [0.0, 1.0]"),
    double_row(p::epsilon_tolerance, "plps.epsilon_tolerance", "1e-9", "0.0", "0.1",
               "Epsilon tolerance to consider two values equal"),
    double_row(p::feasibility_tolerance, "plps.feasibility_tolerance", "1e-6", "0.0", "0.1", "Feasibility tolerance"),
    double_row(p::huge_value, "plps.huge_value", "1e+8", "0.0", "1e+300",
               "Absolute bound value that is considered too huge for activitity based calculations"),
    double_row(p::lp_abort_factor_fast, "plps.lp_abort_factor_fast", "1e-2", "0.0", "1.0",
               "Abort factor of weighted number of reductions for fast presolving LPs"),
    double_row(p::lp_abort_factor_medium, "plps.lp_abort_factor_medium", "1e-2", "0.0", "1.0",
               "Abort factor of weighted number of reductions for medium presolving LPs"),
    double_row(p::lp_abort_factor_exhaust, "plps.lp_abort_factor_exhaust", "1e-2", "0.0", "1.0",
               "Abort factor of weighted number of reductions for exhaustive presolving LPs"),
    double_row(p::markowitz_tolerance, "plps.markowitz_tolerance", "0.01", "0.0", "1.0",
               "Markowitz tolerance value for allowing a substitution"),
    double_row(p::min_abs_coeff, "plps.min_abs_coeff", "1e-10", "0.0", "0.1",
               "Minimum absolute coefficient value allowed in matrix, before it is set to zero"),
    double_row(p::prob_min_cont_domain_red, "plps.prob_min_cont_domain_red", "0.3", "0.0", "1.0",
               "Minimum fraction of domain that needs to be reduced for continuous variables to accept a bound "
               "change in probing"),
    double_row(p::sparsify_max_scale, "plps.sparsify_max_scale", "1000.0", "1.0", "1e300",
               "Maximum absolute scale to use for cancelling nonzeros"),
    double_row(p::time_limit, "plps.time_limit", "1e+300", "0.0", "1e+300", "Time limit for presolve (seconds)"),
    double_row(p::dualinfer_min_bound_red, "plps.dualinfer_min_bound_red", "0.001", "0.0", "1.0",
               "Minimum relative reduction to accept a bound change in dualinfer"),
};

// Checked at compile time, so a row that is missing, doubled or out of place stops the build. With
// ids from 6001 on, the row at index i has id 6001 + i: verify_veripb is at index 11 and has 6012,
// compress_factor is at index 45 and has 6046. A row added at the end needs last_id moved to it. A
// row put in the middle shifts every id after it, and the numeric constants in param_read.h, such
// as 6023 for dual_reduct_mode, must then be changed too, or they would name a neighbouring
// setting.
static_assert(zb::store::ids_contiguous(c_rows) && c_rows.front().id == plps_param::first_id &&
                  c_rows.back().id == plps_param::last_id,
              "PLPS owns the ids 6001 to 6059 without gaps");

}  // namespace

// Hands the whole table to the manager given by the caller, not to the one of the global root. The
// getters in param_read.cpp ask the root's manager instead, so they see these settings only if
// that manager holds them, and otherwise return the fallback passed in. That fallback should equal
// the table's default, for example 0.85 for compress_factor, or the same setting would differ
// between a run with services and one without.
void plps_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

// The table has static storage duration, so the rows exist for the whole run and the caller has
// nothing to release. They come in id order, with algorithm_enable first and
// dualinfer_min_bound_red last.
zb::store::param_rows plps_param::rows() { return c_rows; }

// Meant for the ids of the bool_row block, the first 20 rows, 6001 to 6020. This getter and the
// two below take no fallback from the caller, unlike those of param_read.h; they give the table to
// the store's reader along with the id.
bool plps_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }

// Meant for the int_row block, 6021 to 6041. Some of these settings have a special value that
// callers must test before using the number as a limit: -1 in max_rounds means unlimited, 0 in
// max_threads automatic and 0 in prob_max_badge_size unlimited. Many upper limits are 2147483647,
// the largest 32-bit signed value, so adding to such a setting can overflow unless it is widened
// first.
std::int32_t plps_param::get_int(param id) { return zb::store::read_int(c_rows, id); }

// Meant for the double_row block, 6042 to 6059. The table's limits keep these settings at zero or
// above, except for bound_tightening_offset, which may be negative; sparsify_max_scale starts at
// 1.0. Many of them allow exactly 0.0, so a caller that divides by one has to deal with zero
// itself.
double plps_param::get_double(param id) { return zb::store::read_double(c_rows, id); }

}  // namespace plps
