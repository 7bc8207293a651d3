/*
 * Holds the table of the solver's settings and gives access to it by id. Each row ties an id to
 * its key, its default written as text and a description; the int and double rows also carry a
 * lower and an upper bound, again as text. Registration, the listing of rows and the four typed
 * getters all go through this one table, so a default or bound is changed in a single place. The
 * table is constant and built at compile time, and the code here keeps no other state. In the
 * formula code, fill_maxsat_formula asks for prefatory_use and parseMaxSAT_old for
 * weight_scale_level through these getters.
 */
#include "solvers/ziru/param/ziru_param.h"

#include <array>

namespace omsat {

namespace {

using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;
using zb::store::string_row;
using p = ziru_param;

// The table in id order, which is also the order of registration.
constexpr std::array c_rows = {
    bool_row(p::algorithm_enable, "ziru.algorithm_enable", "false", "Enable/disable Ziru algorithm"),
    bool_row(p::quiet_mode, "ziru.quiet_mode", "false", "Disable all messages"),
    bool_row(p::profile_status, "ziru.profile_status", "false", "Enable/disable global profiling"),
    bool_row(p::linear_search_bmo, "ziru.linear_search_bmo", "true", "BMO search"),
    bool_row(p::core_g_reinit_solver, "ziru.core_g_reinit_solver", "true",
             "Reinitialise the SAT solver between core guided and linear phase"),
    bool_row(p::core_g_var_resolution, "ziru.core_g_var_resolution", "true", "Do varying resolution"),
    bool_row(p::core_g_var_resolution_cg, "ziru.core_g_var_resolution_cg", "false",
             "Do varying resolution during core-guided search"),
    bool_row(p::core_g_relax_stratific, "ziru.core_g_relax_stratific", "false",
             "Relax cores before lowering the stratification bound"),
    bool_row(p::core_g_inc_var_resolut, "ziru.core_g_inc_var_resolut", "false",
             "Do varying resolution incrementally, without reinitialising the SAT solver"),
    bool_row(p::prefatory_use, "ziru.prefatory_use", "false", "Using prefatory values of variables (warm variables)"),
    bool_row(p::preprocess_use, "ziru.preprocess_use", "false", "Preprocess the instance prior to search"),
    bool_row(p::preprocess_reconstruct, "ziru.preprocess_reconstruct", "false",
             "Reconstruct solutions before computing their costs (only applicable when preprocessing)"),
    bool_row(p::preprocess_minimize, "ziru.preprocess_minimize", "true",
             "Minimize solutions locally after preprocessing"),
    bool_row(p::print_soft, "ziru.print_soft", "false",
             "Controls if the unsatified soft clauses are printed at the end"),
    bool_row(p::reset_timer_init_search, "ziru.reset_timer_init_search", "false",
             "Restart global timer after initial search phase has completed"),
    bool_row(p::univ_wcnf_parser_use, "ziru.univ_wcnf_parser_use", "true", "Use universal WCNF parser"),
    bool_row(p::use_c_solver, "ziru.use_c_solver", "true", "Using CDST SAT solver"),
    bool_row(p::wbo_symmetry, "ziru.wbo_symmetry", "true", "Symmetry breaking"),
    bool_row(p::witness_output, "ziru.witness_output", "false",
             "Witness (answer) output. Print the found solution (printmodel)"),
    bool_row(p::witness_in_file, "ziru.witness_in_file", "false", "Witness (answer) is written to file (logs/*.wd)"),
    bool_row(p::witness_in_result_file, "ziru.witness_in_result_file", "false",
             "Witness (answer) is written to result file: <ziru_result.w>"),
    bool_row(p::witness_binary_format, "ziru.witness_binary_format", "true", "Witness (answer) in binary format [01]"),
    bool_row(p::witness_hard_in_file, "ziru.witness_hard_in_file", "false",
             "Witness (answer) after hard part unsat check is written to file (logs/*.wd)"),
    int_row(p::verbose_level, "ziru.verbose_level", "1", "0", "2",
            "Verbose level for log messages(0=minimal, 1=more, 2=yet more)"),
    // The searches the component holds: no eighth one, so 7 is refused
    // when read instead of failing the run.
    int_row(p::ziru_algorithm_type, "ziru.ziru_algorithm_type", "1", "0", "6",
            "Search algorithm (0=wbo, 1=CBLIN, 2=linear-su, 3=msu3, 4=part-msu3, 5=oll, 6=oll_iter)"),
    int_row(p::partition_strategy, "ziru.partition_strategy", "2", "0", "2",
            "Partition strategy (0=sequential, 1=sequential-sorted, 2=binary) (only for unsat-based partition "
            "algorithms)"),
    int_row(p::graph_type, "ziru.graph_type", "2", "0", "2",
            "Graph type (0=vig, 1=cvig, 2=res) (only for unsat-based partition algorithms)"),
    int_row(p::cardinality_encoding, "ziru.cardinality_encoding", "1", "0", "2",
            "Cardinality encoding (0=cardinality networks, 1=totalizer, 2=modulo totalizer)"),
    int_row(p::amo_encoding, "ziru.amo_encoding", "0", "0", "1", "AMO encoding (0=Ladder, 1=)"),
    int_row(p::pb_encoding, "ziru.pb_encoding", "1", "0", "2", "PB encoding (0=SWC, 1=GTE, 2=Adder)"),
    int_row(p::wbo_formula_type, "ziru.wbo_formula_type", "0", "0", "1", "Type of formula (0=WCNF, 1=OPB)"),
    int_row(p::wbo_weight_strategy, "ziru.wbo_weight_strategy", "2", "0", "2",
            "Weight strategy (0=none, 1=weight-based, 2=diversity-based)"),
    int_row(p::wbo_symmetry_limit, "ziru.wbo_symmetry_limit", "500000", "0", "2000000000",
            "Limit on the number of symmetry breaking clauses"),
    int_row(p::core_g_linear_strategy, "ziru.core_g_linear_strategy", "2", "0", "3",
            "Run sat-unsat search in conjunction with core-guided search (core-boosted search): (0=not at all, "
            "1=first cores then sat-unsat search 2=only sat-unsat)"),
    int_row(p::preprocess_min_strategy, "ziru.preprocess_min_strategy", "0", "0", "2",
            "Strategy for solution minimization: 1=agressive (all solutions), 2=only the two first in each "
            "resolution: (0=only the best after each resolution)"),
    int_row(p::weight_scale_level, "ziru.weight_scale_level", "6", "1", "10",
            "Base power multiplier (level) for fractional weights of clauses in WCNF"),
    double_row(p::core_g_phase_limit, "ziru.core_g_phase_limit", "2.0", "-1", "2000000000",
               "Time limit for core guided phase (sec): (-1=unlimited)"),
    double_row(p::global_time_limit, "ziru.global_time_limit", "18005.0", "1.0", "864000.0",
               "Global time limit (sec)."),
    double_row(p::preprocess_build_time, "ziru.preprocess_build_time", "34.0", "0.1", "6000.0",
               "Build time (time limit) for preprocessing (sec)"),
    double_row(p::iter_exp_time_factor, "ziru.iter_exp_time_factor", "0.0", "0.0", "25.0",
               "Iteration exponent time limit factor (0.0 .. 25.0)"),
    string_row(p::preprocess_techniques, "ziru.preprocess_techniques", "[u]#[uvsrgVGc]",
               "Preprocess techniques used (see documentation)"),
    string_row(p::print_unsat_soft_file, "ziru.print_unsat_soft_file", "",
               "Print unsatisfied soft claueses in the solution found (optimal assignment)"),
};

// The rows are 23 bool, 13 int, 4 double and 2 string ones, which makes 42. Adding or dropping a
// row stops the build here until the number is changed too, so a row lost in an edit or a merge
// does not go unnoticed.
static_assert(c_rows.size() == 42, "the MaxSAT table has 42 rows");
// A new parameter needs its id and its row at matching places, or the build stops. The range
// agrees with the count above: 4001 + 42 - 1 = 4042. Counted from 4001, the tenth row,
// prefatory_use, has id 4010 and the 36th, weight_scale_level, has 4036.
static_assert(zb::store::ids_contiguous(c_rows), "ZIRU owns the ids 4001 to 4042 without gaps");

}  // namespace

// Hands over the whole table, so a row added to c_rows is registered with no change here.
void ziru_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

// The table has static storage duration, so a result that refers to its rows stays valid until the
// program ends.
zb::store::param_rows ziru_param::rows() { return c_rows; }

// The id type is shared by the four getters, so the compiler accepts the id of an int or string
// row here as well; the caller has to pick the getter that matches the kind of the row.
bool ziru_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }

// Several int rows are choices coded as numbers, so their bounds must move together with the code
// that handles the choices. Callers may also lean on a bound: parseMaxSAT_old casts
// weight_scale_level to an unsigned type, which suits its range of 1 to 10 but would turn a
// negative level into a huge one.
int ziru_param::get_int(param id) { return zb::store::read_int(c_rows, id); }

// The time limits are in seconds, while iter_exp_time_factor is a plain factor. For
// core_g_phase_limit the value -1 means unlimited, so a caller has to test for it before using the
// result as a duration.
double ziru_param::get_double(param id) { return zb::store::read_double(c_rows, id); }

// Returned by value, so the caller owns the text. String rows carry no bounds, unlike the numeric
// ones, so the table itself sets no rule for what the text may contain.
std::string ziru_param::get_string(param id) { return zb::store::read_string(c_rows, id); }

}  // namespace omsat
