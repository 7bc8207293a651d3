/*
 * Defines the solver's settings in one constant table and gives typed access to them. Each row
 * joins an id with its text key, default, permitted values where it has them, and a description.
 * The same table is registered with a parameter manager and passed, together with the id, to the
 * store's read functions by the getters, so a setting is described in just one place. Compile-time
 * checks tie the order of the rows to the ids. The code here keeps no changeable state of its own.
 */
#include "solvers/ksat/param/ksat_param.h"

#include <string>

#include "core/store/param_table.h"

namespace kis {

namespace {
constexpr zb::store::param raw(param_id p) { return ksat_param::raw(p); }
using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;
using zb::store::string_row;
using zb::store::word_row;
}  // namespace

// Numeric rows give default, minimum and maximum in that order, all as text: restart_margin starts
// at 10 and may go from 0 to 25. A word row lists its choices separated by bars, while bool and
// string rows have just a default. Rows must stand in the order of param_id, and a new setting
// needs both an id and a row at the matching place. A range covers its own row only: tier1 may go
// up to 100 while tier2 may be as low as 1, so the table does not keep the first below the second.
constexpr std::array<param_row, c_param_count> param_table = {
    bool_row(param_id::algorithm_enable, "ksat.algorithm_enable", "false", "Enable/disable Ksat algorithm"),
    int_row(param_id::instance, "ksat.instance", "1", "1", "32", "SAT solver instance amount"),
    bool_row(param_id::one_plus_one_use, "ksat.one_plus_one_use", "false", "using one_plus_one method"),
    bool_row(param_id::and_gates_use, "ksat.and_gates_use", "true", "extract and eliminate and gates"),
    int_row(param_id::backbone, "ksat.backbone", "1", "0", "2", "binary clause backbone (2=eager)"),
    int_row(param_id::backbone_effort, "ksat.backbone_effort", "20", "0", "100000", "effort in per mille"),
    int_row(param_id::backbone_max_rounds, "ksat.backbone_max_rounds", "1000", "1", "2123456789",
            "maximum backbone rounds"),
    int_row(param_id::backbone_rounds, "ksat.backbone_rounds", "100", "1", "2123456789", "backbone rounds limit"),
    bool_row(param_id::bump_use, "ksat.bump_use", "true", "enable variable bumping"),
    bool_row(param_id::bump_reasons_use, "ksat.bump_reasons_use", "true", "bump reason side literals too"),
    int_row(param_id::bump_reasons_limit, "ksat.bump_reasons_limit", "10", "1", "2123456789",
            "relative reason literals limit"),
    int_row(param_id::bump_reasons_rate, "ksat.bump_reasons_rate", "10", "1", "2123456789", "decision rate limit"),
    int_row(param_id::check_level, "ksat.check_level", "0", "0", "2", "check level (1) and derived clauses (2)"),
    bool_row(param_id::check_vectors_use, "ksat.check_vectors_use", "false", "checking vectors (watch_block) content"),
    bool_row(param_id::chrono_use, "ksat.chrono_use", "true", "allow chronological backtracking"),
    int_row(param_id::chrono_levels, "ksat.chrono_levels", "100", "0", "2123456789", "maximum jumped over levels"),
    bool_row(param_id::compact_gc_use, "ksat.compact_gc_use", "true", "enable compacting garbage collection"),
    int_row(param_id::compact_lim, "ksat.compact_lim", "10", "0", "100", "compact inactive limit (in percent)"),
    word_row(param_id::configuration, "ksat.configuration", "none", "none|default|basic|plain|sat|unsat|user",
             "target solver configuration mode (default, basic, plain, sat, unsat)"),
    bool_row(param_id::debug_mode_use, "ksat.debug_mode_use", "false", "force enable debug mode"),
    int_row(param_id::decay, "ksat.decay", "50", "1", "200", "per mille scores decay"),
    int_row(param_id::definition_cores, "ksat.definition_cores", "2", "1", "100", "how many cores"),
    bool_row(param_id::definitions_use, "ksat.definitions_use", "true", "extract general definitions"),
    int_row(param_id::definition_ticks, "ksat.definition_ticks", "1000000", "0", "2123456789", "kit ticks limits"),
    int_row(param_id::defrag_lim, "ksat.defrag_lim", "75", "50", "100", "usable defragmentation limit in percent"),
    int_row(param_id::defrag_size, "ksat.defrag_size", "262144", "10", "2123456789", "size defragmentation limit"),
    bool_row(param_id::eliminate_use, "ksat.eliminate_use", "true", "bounded variable elimination (BVE)"),
    int_row(param_id::eliminate_bound, "ksat.eliminate_bound", "16", "0", "8192", "maximum elimination bound"),
    int_row(param_id::eliminate_clause_limit, "ksat.eliminate_clause_limit", "100", "1", "2123456789",
            "elimination clause size limit"),
    int_row(param_id::eliminate_effort, "ksat.eliminate_effort", "100", "0", "2000", "effort in per mille"),
    int_row(param_id::eliminate_init_interval, "ksat.eliminate_init_interval", "500", "0", "2123456789",
            "initial elimination interval"),
    int_row(param_id::eliminate_interval, "ksat.eliminate_interval", "500", "10", "2123456789",
            "base elimination interval"),
    int_row(param_id::eliminate_occur_limit, "ksat.eliminate_occur_limit", "2000", "0", "2123456789",
            "elimination occurrence limit"),
    int_row(param_id::eliminate_rounds, "ksat.eliminate_rounds", "2", "1", "10000", "elimination rounds limit"),
    int_row(param_id::ema_fast, "ksat.ema_fast", "33", "10", "1000000", "fast exponential moving average window"),
    int_row(param_id::ema_slow, "ksat.ema_slow", "100000", "100", "1000000", "slow exponential moving average window"),
    bool_row(param_id::embedded_use, "ksat.embedded_use", "true", "parse and apply embedded options"),
    bool_row(param_id::equivalence_gates_use, "ksat.equivalence_gates_use", "true",
             "extract and eliminate equivalence gates"),
    bool_row(param_id::extract_use, "ksat.extract_use", "true", "extract gates in variable elimination"),
    bool_row(param_id::force_phase_use, "ksat.force_phase_use", "false", "force initial phase"),
    bool_row(param_id::forward_bve_use, "ksat.forward_bve_use", "true", "forward subsumption in BVE"),
    int_row(param_id::forward_effort, "ksat.forward_effort", "100", "0", "1000000", "effort in per mille"),
    int_row(param_id::glob_search_tick_counter, "ksat.glob_search_tick_counter", "100000", "0", "10000000",
            "global search tick counter"),
    bool_row(param_id::if_then_else_gates_use, "ksat.if_then_else_gates_use", "true",
             "extract and eliminate if-then-else gates"),
    bool_row(param_id::incremental_solv_use, "ksat.incremental_solv_use", "false", "enable incremental solving"),
    int_row(param_id::input_lits_counter, "ksat.input_lits_counter", "1000000", "0", "100000000",
            "counters of input lits in output (0 = hide)"),
    int_row(param_id::log_level, "ksat.log_level", "1", "0", "5", "logging level (1=on,2=more,3=check,4/5=mem)"),
    bool_row(param_id::metrics_use, "ksat.metrics_use", "false", "Usign metrics for statistics"),
    int_row(param_id::min_effort, "ksat.min_effort", "10", "0", "2123456789", "minimum absolute effort in millions"),
    bool_row(param_id::minimize_use, "ksat.minimize_use", "true", "learned clause minimization"),
    int_row(param_id::minimize_depth, "ksat.minimize_depth", "1000", "1", "1000000", "minimization depth"),
    int_row(param_id::minimize_ticks, "ksat.minimize_ticks", "1", "0", "1", "count ticks in minimize and shrink"),
    int_row(param_id::mode_init, "ksat.mode_init", "1000", "10", "100000000", "initial focused conflicts limit"),
    bool_row(param_id::on_fly_strengthen_use, "ksat.on_fly_strengthen_use", "true", "on-the-fly strengthening"),
    bool_row(param_id::phase_use, "ksat.phase_use", "true", "initial decision phase"),
    bool_row(param_id::phase_saving_use, "ksat.phase_saving_use", "true", "enable phase saving"),
    bool_row(param_id::probing_use, "ksat.probing_use", "true", "enable probing"),
    int_row(param_id::probe_init_interval, "ksat.probe_init_interval", "100", "0", "2123456789",
            "initial probing interval"),
    int_row(param_id::probe_interval, "ksat.probe_interval", "100", "2", "2123456789", "probing interval"),
    int_row(param_id::profile_level, "ksat.profile_level", "0", "0", "4", "profile level"),
    bool_row(param_id::promote_use, "ksat.promote_use", "true", "promote clauses"),
    bool_row(param_id::proof_use, "ksat.proof_use", "false", "enable proof (write to file)"),
    bool_row(param_id::quiet_mode_use, "ksat.quiet_mode_use", "false", "disable all messages"),
    bool_row(param_id::reduce_use, "ksat.reduce_use", "true", "learned clause reduction"),
    int_row(param_id::reduce_fraction, "ksat.reduce_fraction", "75", "10", "100", "reduce fraction in percent"),
    int_row(param_id::reduce_init_interval, "ksat.reduce_init_interval", "1000", "2", "100000",
            "initial reduce interval"),
    int_row(param_id::reduce_interval, "ksat.reduce_interval", "1000", "2", "100000", "base reduce interval"),
    bool_row(param_id::reluctant_use, "ksat.reluctant_use", "true", "stable reluctant doubling restarting"),
    int_row(param_id::reluctant_interval, "ksat.reluctant_interval", "1024", "2", "32768", "reluctant interval"),
    int_row(param_id::reluctant_limit, "ksat.reluctant_limit", "1048576", "0", "1073741824",
            "reluctant limit (0=unlimited)"),
    bool_row(param_id::rephase_use, "ksat.rephase_use", "true", "reinitialization of decision phases"),
    int_row(param_id::rephase_init_interval, "ksat.rephase_init_interval", "1000", "10", "100000",
            "initial rephase interval"),
    int_row(param_id::rephase_interval, "ksat.rephase_interval", "1000", "10", "100000", "base rephase interval"),
    bool_row(param_id::restart_use, "ksat.restart_use", "true", "enable restarts"),
    int_row(param_id::restart_interval, "ksat.restart_interval", "1", "1", "10000", "base restart interval"),
    int_row(param_id::restart_margin, "ksat.restart_margin", "10", "0", "25", "fast/slow margin in percent"),
    double_row(param_id::search_time_limit, "ksat.search_time_limit", "86400", "1.0", "1000000.0",
               "limit time for interrupting Solver algorithm (in seconds)"),
    int_row(param_id::seed, "ksat.seed", "0", "0", "2123456789", "random seed"),
    int_row(param_id::shrink, "ksat.shrink", "3", "0", "3", "learned clauses (1=bin, 2=lrg, 3=rec)"),
    bool_row(param_id::simplify_use, "ksat.simplify_use", "true", "enable probing and elimination"),
    int_row(param_id::stable_mode, "ksat.stable_mode", "1", "0", "2", "enable stable search mode"),
    bool_row(param_id::statistics_use, "ksat.statistics_use", "false", "print complete statistics"),
    string_row(param_id::statistics_show_type, "ksat.statistics_show_type", "",
               "Sets types of statistics to be displayed"),
    bool_row(param_id::substitute_use, "ksat.substitute_use", "true", "equivalent literal substitution"),
    int_row(param_id::substitute_effort, "ksat.substitute_effort", "10", "1", "1000", "effort in per mille"),
    int_row(param_id::substitute_rounds, "ksat.substitute_rounds", "2", "1", "100", "maximum substitution rounds"),
    int_row(param_id::subsume_clause_limit, "ksat.subsume_clause_limit", "1000", "1", "2123456789",
            "subsumption clause size limit"),
    int_row(param_id::subsume_occur_limit, "ksat.subsume_occur_limit", "1000", "0", "2123456789",
            "subsumption occurrence limit"),
    bool_row(param_id::sweep_use, "ksat.sweep_use", "true", "enable SAT sweeping"),
    int_row(param_id::sweep_clauses, "ksat.sweep_clauses", "1024", "0", "2123456789", "environment clauses"),
    int_row(param_id::sweep_depth, "ksat.sweep_depth", "1", "0", "2123456789", "environment depth"),
    int_row(param_id::sweep_effort, "ksat.sweep_effort", "10", "0", "10000", "effort in per mille"),
    int_row(param_id::sweep_flip_rounds, "ksat.sweep_flip_rounds", "1", "0", "2123456789", "flipping rounds"),
    int_row(param_id::sweep_max_clauses, "ksat.sweep_max_clauses", "4096", "2", "2123456789",
            "maximum environment clauses"),
    int_row(param_id::sweep_max_depth, "ksat.sweep_max_depth", "2", "1", "2123456789", "maximum environment depth"),
    int_row(param_id::sweep_max_vars, "ksat.sweep_max_vars", "128", "2", "2123456789", "maximum environment variables"),
    int_row(param_id::sweep_vars, "ksat.sweep_vars", "128", "0", "2123456789", "environment variables"),
    int_row(param_id::target_mode, "ksat.target_mode", "1", "0", "2", "target phases (1=stable, 2=focused)"),
    int_row(param_id::tier1, "ksat.tier1", "2", "1", "100", "learned clause tier one glue limit"),
    int_row(param_id::tier2, "ksat.tier2", "6", "1", "1000", "learned clause tier two glue limit"),
    bool_row(param_id::tumble_use, "ksat.tumble_use", "true", "tumbled external indices order"),
    bool_row(param_id::univ_cnf_parser_use, "ksat.univ_cnf_parser_use", "true", "Use universal CNF parser"),
    int_row(param_id::verbose_level, "ksat.verbose_level", "0", "0", "3", "verbosity level"),
    bool_row(param_id::vivify_use, "ksat.vivify_use", "true", "vivify clauses"),
    int_row(param_id::vivify_effort, "ksat.vivify_effort", "100", "0", "1000", "effort in per mille"),
    int_row(param_id::vivify_irred, "ksat.vivify_irred", "1", "1", "100", "relative irredundant effort"),
    int_row(param_id::vivify_tier1, "ksat.vivify_tier1", "3", "1", "100", "relative tier1 effort"),
    int_row(param_id::vivify_tier2, "ksat.vivify_tier2", "6", "1", "100", "relative tier2 effort"),
    int_row(param_id::walk_effort, "ksat.walk_effort", "50", "0", "1000000", "effort in per mille"),
    bool_row(param_id::walk_initially_use, "ksat.walk_initially_use", "false", "initial local search"),
    bool_row(param_id::warm_up_use, "ksat.warm_up_use", "true", "initialize phases by unit propagation"),
    bool_row(param_id::witness_output, "ksat.witness_output", "false", "witness (answer) output"),
    bool_row(param_id::witness_in_file, "ksat.witness_in_file", "false", "witness (answer) is written to file (*.w)"),
    bool_row(param_id::witness_binary_format, "ksat.witness_binary_format", "false",
             "witness (answer) in binary format [01]"),
};

// Stops the build when a row is added, dropped or moved without the same change to the ids.
// Swapping the rows of tier1 and tier2, for instance, breaks the sequence even though the number
// of rows and both ends of the table stay right. Such a slip would be hard to see by eye in a
// table of this length.
static_assert(zb::store::ids_contiguous(param_table), "ids follow each other without gaps");
// Needed beside the check above, because a table can be free of gaps and still start at the wrong
// id. Together they fix the place of every row: if the first id were 100 and the last 102, the
// table would have to hold 100, 101 and 102 in that order. A setting added at either end therefore
// also needs c_first_param or c_last_param to follow.
static_assert(param_table.front().id == c_first_param && param_table.back().id == c_last_param, "the KSAT id block");

// Hands the complete table to code that has to go through all settings rather than ask for one by
// id. The rows carry keys, defaults and ranges as they are written above, so this shows how a
// setting is defined, not what it is currently set to. The table is a constant that lives as long
// as the program.
zb::store::param_rows ksat_param::rows() { return param_table; }

// Makes the settings known to the caller's manager, under the keys and with the defaults and
// limits of the table. Because the whole table is passed, a new row is registered without any
// change here. The manager is not stored in this class, so the caller stays in charge of it.
void ksat_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, param_table); }

// For ids that have a bool_row, such as warm_up_use. The id alone does not tell the compiler which
// kind of value it names, so get_bool with the id of an int_row would compile just as well.
// Whoever changes the kind of a row must therefore also change each place that reads it to the
// matching getter.
bool ksat_param::get_bool(param_id p) { return zb::store::read_bool(param_table, raw(p)); }

// For ids that have an int_row. The highest maximum in the table is 2123456789, which still fits a
// 32-bit int with its top value of 2147483647. There is little room above it, so arithmetic on
// such a setting should be widened first, as ksat_defrag_watches_if_needed does when it multiplies
// the percentage by the stack size in 64 bits.
int ksat_param::get_int(param_id p) { return zb::store::read_int(param_table, raw(p)); }

// For ids that have a double_row, which in this table is search_time_limit alone. It is given in
// seconds: the default of 86400 is one day, and the range goes from 1.0 to 1000000.0. As 0 lies
// outside that range, it cannot be used to mean no limit, as it can for reluctant_limit.
double ksat_param::get_double(param_id p) { return zb::store::read_double(param_table, raw(p)); }

// For settings whose value is text. The result is returned by value, so the caller owns it and may
// keep or change it without touching the setting. A string_row such as statistics_show_type has no
// list of choices in the table, so code that reads it has to cope with words it does not know.
std::string ksat_param::get_string(param_id p) { return zb::store::read_string(param_table, raw(p)); }

}  // namespace kis
