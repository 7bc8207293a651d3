/*
 * Defines the parameters of the CDST solver in one compile-time table and gives typed access to
 * them. Each row ties a numeric id to a text key, a type, a default, two limits and a help text.
 * The rows reach the parameter store through init_map, rows or table_map, and after that a value
 * is addressed by its id alone. Getters hand the table to the store together with the id, while
 * setters go through the parameter manager of the global root and fail when there is none.
 * Compile-time checks tie the order of the rows to their ids, so the table, the ids and the checks
 * have to change together.
 */
#include "solvers/cdst/param/cdst_param.h"

#include <map>
#include <string>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/store/param_table.h"

namespace cdst {

using zb::store::value_type;

// A constexpr variable at namespace scope has internal linkage by default. This earlier extern
// declaration gives the table external linkage, so other translation units can refer to it. Type
// and size must match the definition below, which means that a new row changes the 186 in both
// places.
extern const std::array<param_row, 186> param_table;
// A row holds id, key, type, default, minimum, maximum and help, with the three values kept as
// text whatever the type. The key is "cdst." followed by the enumerator's name. Rows stand in id
// order: switches first, then integers, then the one double. Units are given in the help text, so
// a score_factor of 950 per mille means 0.95. More than 186 rows do not compile, and with fewer
// the empty rows at the end trip the check on the last id.
constexpr std::array<param_row, 186> param_table = {{
    {cdst_param::raw(param_id::algorithm_enable), "cdst.algorithm_enable", value_type::bool_type, "false", "false", "true", "Enable/disable CDST algorithm"},
    {cdst_param::raw(param_id::solver_api_tracing), "cdst.solver_api_tracing", value_type::bool_type, "false", "false", "true", "Enable/disable tracing for solver API"},
    {cdst_param::raw(param_id::log1), "cdst.log1", value_type::bool_type, "true", "false", "true", "Enable logging"},
    {cdst_param::raw(param_id::log_sort), "cdst.log_sort", value_type::bool_type, "false", "false", "true", "Sort logged clauses"},
    {cdst_param::raw(param_id::quiet_mode), "cdst.quiet_mode", value_type::bool_type, "false", "false", "true", "Disable all messages"},
    {cdst_param::raw(param_id::profile_status), "cdst.profile_status", value_type::bool_type, "false", "false", "true", "Enable/disable global profiling"},
    {cdst_param::raw(param_id::arena_use), "cdst.arena_use", value_type::bool_type, "true", "false", "true", "Allocate clauses in arena"},
    {cdst_param::raw(param_id::arena_compact), "cdst.arena_compact", value_type::bool_type, "true", "false", "true", "Keep clauses compact"},
    {cdst_param::raw(param_id::arena_sort), "cdst.arena_sort", value_type::bool_type, "true", "false", "true", "Sort clauses in arena"},
    {cdst_param::raw(param_id::binary_mode), "cdst.binary_mode", value_type::bool_type, "true", "false", "true", "Use binary proof format"},
    {cdst_param::raw(param_id::block_use), "cdst.block_use", value_type::bool_type, "false", "false", "true", "Blocked clause elimination"},
    {cdst_param::raw(param_id::bump_use), "cdst.bump_use", value_type::bool_type, "true", "false", "true", "Bump variables"},
    {cdst_param::raw(param_id::bump_reason), "cdst.bump_reason", value_type::bool_type, "true", "false", "true", "Bump reason literals too"},
    {cdst_param::raw(param_id::check_internal), "cdst.check_internal", value_type::bool_type, "false", "false", "true", "Enable internal checking"},
    {cdst_param::raw(param_id::check_assign_all_cls), "cdst.check_assign_all_cls", value_type::bool_type, "false", "false", "true", "Check assignment in all clauses"},
    {cdst_param::raw(param_id::check_assumptions), "cdst.check_assumptions", value_type::bool_type, "true", "false", "true", "Check assumptions satisfied"},
    {cdst_param::raw(param_id::check_constraint), "cdst.check_constraint", value_type::bool_type, "true", "false", "true", "Check constraint satisfied"},
    {cdst_param::raw(param_id::check_failed), "cdst.check_failed", value_type::bool_type, "true", "false", "true", "Check failed literals form core"},
    {cdst_param::raw(param_id::check_frozen), "cdst.check_frozen", value_type::bool_type, "false", "false", "true", "Check all frozen semantics"},
    {cdst_param::raw(param_id::check_proof), "cdst.check_proof", value_type::bool_type, "false", "false", "true", "Check proof internally"},
    {cdst_param::raw(param_id::check_proof_lrat), "cdst.check_proof_lrat", value_type::bool_type, "true", "false", "true", "Use internal LRAT proof checker"},
    {cdst_param::raw(param_id::check_witness), "cdst.check_witness", value_type::bool_type, "true", "false", "true", "Check witness internally"},
    {cdst_param::raw(param_id::chrono_use), "cdst.chrono_use", value_type::bool_type, "true", "false", "true", "Chronological backtracking"},
    {cdst_param::raw(param_id::chrono_always), "cdst.chrono_always", value_type::bool_type, "false", "false", "true", "Force always chronological"},
    {cdst_param::raw(param_id::chrono_reuse_trail), "cdst.chrono_reuse_trail", value_type::bool_type, "true", "false", "true", "Reuse trail chronologically"},
    {cdst_param::raw(param_id::compact_use), "cdst.compact_use", value_type::bool_type, "true", "false", "true", "Compact internal variables"},
    {cdst_param::raw(param_id::condition_use), "cdst.condition_use", value_type::bool_type, "false", "false", "true", "Globally blocked clause elim"},
    {cdst_param::raw(param_id::cover_use), "cdst.cover_use", value_type::bool_type, "false", "false", "true", "Covered clause elimination"},
    {cdst_param::raw(param_id::decompose_use), "cdst.decompose_use", value_type::bool_type, "true", "false", "true", "Decompose BIG in SCCs and ELS"},
    {cdst_param::raw(param_id::deduplicate_use), "cdst.deduplicate_use", value_type::bool_type, "true", "false", "true", "Remove duplicated binaries"},
    {cdst_param::raw(param_id::eager_subsume), "cdst.eager_subsume", value_type::bool_type, "true", "false", "true", "Subsume recently learned"},
    {cdst_param::raw(param_id::elim_use), "cdst.elim_use", value_type::bool_type, "true", "false", "true", "Bounded variable elimination"},
    {cdst_param::raw(param_id::elim_and_gates), "cdst.elim_and_gates", value_type::bool_type, "true", "false", "true", "Find AND gates"},
    {cdst_param::raw(param_id::elim_equiv_gates), "cdst.elim_equiv_gates", value_type::bool_type, "true", "false", "true", "Find equivalence gates"},
    {cdst_param::raw(param_id::elim_if_then_gates), "cdst.elim_if_then_gates", value_type::bool_type, "true", "false", "true", "Find if-then-else gates"},
    {cdst_param::raw(param_id::elim_xor_gates), "cdst.elim_xor_gates", value_type::bool_type, "true", "false", "true", "Find XOR gates"},
    {cdst_param::raw(param_id::elim_backward), "cdst.elim_backward", value_type::bool_type, "true", "false", "true", "Eager backward subsumption"},
    {cdst_param::raw(param_id::elim_limited), "cdst.elim_limited", value_type::bool_type, "true", "false", "true", "Limit resolutions"},
    {cdst_param::raw(param_id::elim_substitut), "cdst.elim_substitut", value_type::bool_type, "true", "false", "true", "Elimination by substitution"},
    {cdst_param::raw(param_id::extern_propagator_use), "cdst.extern_propagator_use", value_type::bool_type, "false", "false", "true", "Using external propagator"},
    {cdst_param::raw(param_id::flush_use), "cdst.flush_use", value_type::bool_type, "false", "false", "true", "Flush redundant clauses"},
    {cdst_param::raw(param_id::inprocessing), "cdst.inprocessing", value_type::bool_type, "true", "false", "true", "Enable inprocessing"},
    {cdst_param::raw(param_id::instantiate), "cdst.instantiate", value_type::bool_type, "false", "false", "true", "Variable instantiation"},
    {cdst_param::raw(param_id::instantiate_once), "cdst.instantiate_once", value_type::bool_type, "true", "false", "true", "Instantiate each clause once"},
    {cdst_param::raw(param_id::lrat_use), "cdst.lrat_use", value_type::bool_type, "false", "false", "true", "Use LRAT proof format"},
    {cdst_param::raw(param_id::lrat_external_use), "cdst.lrat_external_use", value_type::bool_type, "false", "false", "true", "Use external lrat"},
    {cdst_param::raw(param_id::lrat_frat), "cdst.lrat_frat", value_type::bool_type, "false", "false", "true", "Use frat proof format"},
    {cdst_param::raw(param_id::lrat_veri_pb), "cdst.lrat_veri_pb", value_type::bool_type, "false", "false", "true", "Use veriPB proofs, needs <lrat>"},
    {cdst_param::raw(param_id::lucky), "cdst.lucky", value_type::bool_type, "true", "false", "true", "Search for lucky phases"},
    {cdst_param::raw(param_id::minimize), "cdst.minimize", value_type::bool_type, "true", "false", "true", "Minimize learned clauses"},
    {cdst_param::raw(param_id::otfs_use), "cdst.otfs_use", value_type::bool_type, "true", "false", "true", "On-the-fly self subsumption"},
    {cdst_param::raw(param_id::phase_use), "cdst.phase_use", value_type::bool_type, "true", "false", "true", "Initial phase"},
    {cdst_param::raw(param_id::force_phase), "cdst.force_phase", value_type::bool_type, "false", "false", "true", "Always use initial phase"},
    {cdst_param::raw(param_id::probe_use), "cdst.probe_use", value_type::bool_type, "true", "false", "true", "Failed literal probing"},
    {cdst_param::raw(param_id::probe_hbr), "cdst.probe_hbr", value_type::bool_type, "true", "false", "true", "Learn hyper binary clauses"},
    {cdst_param::raw(param_id::propagat_lazy), "cdst.propagat_lazy", value_type::bool_type, "false", "false", "true", "Lazy propagation mode"},
    {cdst_param::raw(param_id::reducing), "cdst.reducing", value_type::bool_type, "true", "false", "true", "Reduce useless clauses"},
    {cdst_param::raw(param_id::rephasing), "cdst.rephasing", value_type::bool_type, "true", "false", "true", "Enable resetting phase"},
    {cdst_param::raw(param_id::report_all), "cdst.report_all", value_type::bool_type, "false", "false", "true", "Report even if not successful"},
    {cdst_param::raw(param_id::report_solve), "cdst.report_solve", value_type::bool_type, "false", "false", "true", "Use solving not process time"},
    {cdst_param::raw(param_id::report), "cdst.report", value_type::bool_type, "false", "false", "true", "Enable reporting"},
    {cdst_param::raw(param_id::restart), "cdst.restart", value_type::bool_type, "true", "false", "true", "Enable restarts"},
    {cdst_param::raw(param_id::restart_reuse_trail), "cdst.restart_reuse_trail", value_type::bool_type, "true", "false", "true", "Enable trail reuse"},
    {cdst_param::raw(param_id::restore_flush), "cdst.restore_flush", value_type::bool_type, "false", "false", "true", "Remove satisfied clauses"},
    {cdst_param::raw(param_id::reverse), "cdst.reverse", value_type::bool_type, "false", "false", "true", "Reverse variable ordering"},
    {cdst_param::raw(param_id::prefatory_use), "cdst.prefatory_use", value_type::bool_type, "false", "false", "true", "Using prefatory values of variables (warm variables)"},
    {cdst_param::raw(param_id::score), "cdst.score", value_type::bool_type, "true", "false", "true", "Use EVSIDS scores"},
    {cdst_param::raw(param_id::shrink_reap), "cdst.shrink_reap", value_type::bool_type, "true", "false", "true", "Use a reap for shrinking"},
    {cdst_param::raw(param_id::shuffle), "cdst.shuffle", value_type::bool_type, "false", "false", "true", "Shuffle variables"},
    {cdst_param::raw(param_id::shuffle_queue), "cdst.shuffle_queue", value_type::bool_type, "true", "false", "true", "Shuffle variable queue"},
    {cdst_param::raw(param_id::shuffle_random), "cdst.shuffle_random", value_type::bool_type, "false", "false", "true", "Not reverse but random"},
    {cdst_param::raw(param_id::shuffle_scores), "cdst.shuffle_scores", value_type::bool_type, "true", "false", "true", "Shuffle variable scores"},
    {cdst_param::raw(param_id::univ_cnf_parser_use), "cdst.univ_cnf_parser_use", value_type::bool_type, "true", "false", "true", "Use universal CNF parser"},
    {cdst_param::raw(param_id::stabilize), "cdst.stabilize", value_type::bool_type, "true", "false", "true", "Enable stabilizing phases"},
    {cdst_param::raw(param_id::stabilize_only), "cdst.stabilize_only", value_type::bool_type, "false", "false", "true", "Only stabilizing phases"},
    {cdst_param::raw(param_id::stats), "cdst.stats", value_type::bool_type, "false", "false", "true", "Print all statistics at the end of the run"},
    {cdst_param::raw(param_id::subsume), "cdst.subsume", value_type::bool_type, "true", "false", "true", "Enable clause subsumption"},
    {cdst_param::raw(param_id::subsume_limited), "cdst.subsume_limited", value_type::bool_type, "true", "false", "true", "Limit subsumption checks"},
    {cdst_param::raw(param_id::subsume_strengthen), "cdst.subsume_strengthen", value_type::bool_type, "true", "false", "true", "Strengthen during subsume"},
    {cdst_param::raw(param_id::ternary_mode), "cdst.ternary_mode", value_type::bool_type, "true", "false", "true", "Hyper ternary resolution"},
    {cdst_param::raw(param_id::trans_reduct_mode), "cdst.trans_reduct_mode", value_type::bool_type, "true", "false", "true", "Transitive reduction of BIG"},
    {cdst_param::raw(param_id::vivify), "cdst.vivify", value_type::bool_type, "true", "false", "true", "Vivification"},
    {cdst_param::raw(param_id::vivify_instant), "cdst.vivify_instant", value_type::bool_type, "true", "false", "true", "Instantiate last literal when vivify"},
    {cdst_param::raw(param_id::walk_use), "cdst.walk_use", value_type::bool_type, "true", "false", "true", "Enable random walks"},
    {cdst_param::raw(param_id::walk_non_stable), "cdst.walk_non_stable", value_type::bool_type, "true", "false", "true", "Walk in non-stabilizing phase"},
    {cdst_param::raw(param_id::walk_redundant), "cdst.walk_redundant", value_type::bool_type, "false", "false", "true", "Walk redundant clauses too"},
    {cdst_param::raw(param_id::witness_output), "cdst.witness_output", value_type::bool_type, "false", "false", "true", "Witness (answer) output"},
    {cdst_param::raw(param_id::witness_in_file), "cdst.witness_in_file", value_type::bool_type, "false", "false", "true", "Witness (answer) is written to file (*.w)"},
    {cdst_param::raw(param_id::witness_binary_format), "cdst.witness_binary_format", value_type::bool_type, "false", "false", "true", "Witness (answer) in binary format [01]"},
    {cdst_param::raw(param_id::verbose_level), "cdst.verbose_level", value_type::int_type, "0", "0", "3", "Verbose level for log messages"},
    {cdst_param::raw(param_id::arena_type), "cdst.arena_type", value_type::int_type, "3", "1", "3", "Arena type: 1=clause, 2=var, 3=queue"},
    {cdst_param::raw(param_id::block_min_clause_limit), "cdst.block_min_clause_limit", value_type::int_type, "2", "1", "2000000000", "Minimum clause size"},
    {cdst_param::raw(param_id::block_max_clause_limit), "cdst.block_max_clause_limit", value_type::int_type, "100000", "1", "2000000000", "Maximum clause size"},
    {cdst_param::raw(param_id::block_occur_limit), "cdst.block_occur_limit", value_type::int_type, "100", "1", "2000000000", "Occurrence limit"},
    {cdst_param::raw(param_id::bump_reason_depth), "cdst.bump_reason_depth", value_type::int_type, "1", "1", "3", "Bump reason depth"},
    {cdst_param::raw(param_id::chrono_level_limit), "cdst.chrono_level_limit", value_type::int_type, "100", "1", "2000000000", "Chronological level limit"},
    {cdst_param::raw(param_id::compact_int), "cdst.compact_int", value_type::int_type, "2000", "1", "2000000000", "Compacting interval"},
    {cdst_param::raw(param_id::compact_limit), "cdst.compact_limit", value_type::int_type, "100", "0", "1000", "Inactive limit per mille"},
    {cdst_param::raw(param_id::compact_min), "cdst.compact_min", value_type::int_type, "100", "1", "2000000000", "Minimum inactive limit"},
    {cdst_param::raw(param_id::condition_interval), "cdst.condition_interval", value_type::int_type, "10000", "1", "2000000000", "Initial conflict interval"},
    {cdst_param::raw(param_id::condition_min_eff), "cdst.condition_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum condition efficiency"},
    {cdst_param::raw(param_id::condition_max_eff), "cdst.condition_max_eff", value_type::int_type, "10000000", "0", "2000000000", "Maximum condition efficiency"},
    {cdst_param::raw(param_id::condition_rel_eff), "cdst.condition_rel_eff", value_type::int_type, "100", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::condition_max_ratio), "cdst.condition_max_ratio", value_type::int_type, "100", "1", "2000000000", "Maximum clause variable ratio"},
    {cdst_param::raw(param_id::cover_min_eff), "cdst.cover_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum cover efficiency"},
    {cdst_param::raw(param_id::cover_max_eff), "cdst.cover_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum cover efficiency"},
    {cdst_param::raw(param_id::cover_rel_eff), "cdst.cover_rel_eff", value_type::int_type, "4", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::cover_min_clause_limit), "cdst.cover_min_clause_limit", value_type::int_type, "2", "2", "2000000000", "Minimum clause size"},
    {cdst_param::raw(param_id::cover_max_clause_limit), "cdst.cover_max_clause_limit", value_type::int_type, "100000", "1", "2000000000", "Maximum clause size"},
    {cdst_param::raw(param_id::decompose_rounds), "cdst.decompose_rounds", value_type::int_type, "2", "1", "16", "Number of decompose rounds"},
    {cdst_param::raw(param_id::eager_subsume_limit), "cdst.eager_subsume_limit", value_type::int_type, "20", "1", "1000", "Limit on subsumed candidates"},
    {cdst_param::raw(param_id::elim_min_eff), "cdst.elim_min_eff", value_type::int_type, "10000000", "0", "2000000000", "Minimum elimination efficiency"},
    {cdst_param::raw(param_id::elim_max_eff), "cdst.elim_max_eff", value_type::int_type, "2000000000", "0", "2000000000", "Maximum elimination efficiency"},
    {cdst_param::raw(param_id::elim_rel_eff), "cdst.elim_rel_eff", value_type::int_type, "1000", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::elim_bound_min), "cdst.elim_bound_min", value_type::int_type, "0", "-1", "2000000", "Minimum elimination bound"},
    {cdst_param::raw(param_id::elim_bound_max), "cdst.elim_bound_max", value_type::int_type, "16", "-1", "2000000", "Maximum elimination bound"},
    {cdst_param::raw(param_id::elim_clause_limit), "cdst.elim_clause_limit", value_type::int_type, "100", "2", "2000000000", "Resolvent size limit"},
    {cdst_param::raw(param_id::elim_occur_limit), "cdst.elim_occur_limit", value_type::int_type, "100", "0", "2000000000", "Occurrence limit"},
    {cdst_param::raw(param_id::elim_xor_limit), "cdst.elim_xor_limit", value_type::int_type, "5", "2", "27", "Maximum XOR size"},
    {cdst_param::raw(param_id::elim_interval), "cdst.elim_interval", value_type::int_type, "2000", "1", "2000000000", "Elimination interval"},
    {cdst_param::raw(param_id::elim_rounds), "cdst.elim_rounds", value_type::int_type, "2", "1", "512", "Usual number of rounds"},
    {cdst_param::raw(param_id::elim_prod), "cdst.elim_prod", value_type::int_type, "1", "0", "10000", "Elim score product weight"},
    {cdst_param::raw(param_id::elim_sum), "cdst.elim_sum", value_type::int_type, "1", "0", "10000", "Elimination score sum weight"},
    {cdst_param::raw(param_id::ema_jump), "cdst.ema_jump", value_type::int_type, "100000", "1", "2000000000", "Window back-jump level"},
    {cdst_param::raw(param_id::ema_level), "cdst.ema_level", value_type::int_type, "100000", "1", "2000000000", "Window back-track level"},
    {cdst_param::raw(param_id::ema_size), "cdst.ema_size", value_type::int_type, "100000", "1", "2000000000", "Window learned clause size"},
    {cdst_param::raw(param_id::ema_glue_slow), "cdst.ema_glue_slow", value_type::int_type, "100000", "1", "2000000000", "Window slow glue"},
    {cdst_param::raw(param_id::ema_glue_fast), "cdst.ema_glue_fast", value_type::int_type, "33", "1", "2000000000", "Window fast glue"},
    {cdst_param::raw(param_id::ema_trail_slow), "cdst.ema_trail_slow", value_type::int_type, "100000", "1", "2000000000", "Window slow trail"},
    {cdst_param::raw(param_id::ema_trail_fast), "cdst.ema_trail_fast", value_type::int_type, "100", "1", "2000000000", "Window fast trail"},
    {cdst_param::raw(param_id::flush_factor), "cdst.flush_factor", value_type::int_type, "3", "1", "1000", "Interval increase"},
    {cdst_param::raw(param_id::flush_init), "cdst.flush_init", value_type::int_type, "100000", "1", "2000000000", "Initial limit"},
    {cdst_param::raw(param_id::instant_clause_limit), "cdst.instant_clause_limit", value_type::int_type, "3", "2", "2000000000", "Minimum clause size"},
    {cdst_param::raw(param_id::instant_occur_limit), "cdst.instant_occur_limit", value_type::int_type, "1", "1", "2000000000", "Maximum occurrence limit"},
    {cdst_param::raw(param_id::minimize_depth), "cdst.minimize_depth", value_type::int_type, "1000", "0", "1000", "Minimization depth"},
    {cdst_param::raw(param_id::probe_interval), "cdst.probe_interval", value_type::int_type, "5000", "1", "2000000000", "Probing interval"},
    {cdst_param::raw(param_id::probe_max_eff), "cdst.probe_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum probing efficiency"},
    {cdst_param::raw(param_id::probe_min_eff), "cdst.probe_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum probing efficiency"},
    {cdst_param::raw(param_id::probe_rel_eff), "cdst.probe_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::probe_rounds), "cdst.probe_rounds", value_type::int_type, "1", "1", "16", "Probing rounds"},
    {cdst_param::raw(param_id::profile_level), "cdst.profile_level", value_type::int_type, "0", "0", "4", "Profiling level"},
    {cdst_param::raw(param_id::propagat_freq), "cdst.propagat_freq", value_type::int_type, "1", "1", "1000000000", "Propagation frequency value"},
    {cdst_param::raw(param_id::radix_sort_limit), "cdst.radix_sort_limit", value_type::int_type, "800", "0", "2000000000", "Radix sort limit"},
    {cdst_param::raw(param_id::reduce_interval), "cdst.reduce_interval", value_type::int_type, "300", "10", "1000000", "Reduce interval"},
    {cdst_param::raw(param_id::reduce_target), "cdst.reduce_target", value_type::int_type, "75", "10", "100", "Reduce fraction in percent"},
    {cdst_param::raw(param_id::reduce_tier1_glue), "cdst.reduce_tier1_glue", value_type::int_type, "2", "1", "2000000000", "Glue of kept learned clauses"},
    {cdst_param::raw(param_id::reduce_tier2_glue), "cdst.reduce_tier2_glue", value_type::int_type, "6", "1", "2000000000", "Glue of tier two clauses"},
    {cdst_param::raw(param_id::reluctant_period), "cdst.reluctant_period", value_type::int_type, "1024", "0", "2000000000", "Reluctant doubling period"},
    {cdst_param::raw(param_id::reluctant_max), "cdst.reluctant_max", value_type::int_type, "1048576", "0", "2000000000", "Reluctant doubling period"},
    {cdst_param::raw(param_id::rephase_interval), "cdst.rephase_interval", value_type::int_type, "1000", "1", "2000000000", "Rephase interval"},
    {cdst_param::raw(param_id::restart_interval), "cdst.restart_interval", value_type::int_type, "2", "1", "2000000000", "Restart interval"},
    {cdst_param::raw(param_id::restart_margin), "cdst.restart_margin", value_type::int_type, "10", "0", "100", "Slow fast margin in percent"},
    {cdst_param::raw(param_id::restore_all), "cdst.restore_all", value_type::int_type, "0", "0", "2", "Restore all clauses (2=really)"},
    {cdst_param::raw(param_id::score_factor), "cdst.score_factor", value_type::int_type, "950", "500", "1000", "Score factor per mille"},
    {cdst_param::raw(param_id::seed), "cdst.seed", value_type::int_type, "0", "0", "2000000000", "Random seed"},
    {cdst_param::raw(param_id::shrink_count), "cdst.shrink_count", value_type::int_type, "3", "0", "3", "Shrink conflict clause"},
    {cdst_param::raw(param_id::stabilize_factor), "cdst.stabilize_factor", value_type::int_type, "200", "101", "2000000000", "Phase increase in percent"},
    {cdst_param::raw(param_id::stabilize_interval), "cdst.stabilize_interval", value_type::int_type, "1000", "1", "2000000000", "Stabilizing interval"},
    {cdst_param::raw(param_id::stabilize_max_int), "cdst.stabilize_max_int", value_type::int_type, "2000000000", "1", "2000000000", "Maximum stabilizing phase"},
    {cdst_param::raw(param_id::subsume_bin_limit), "cdst.subsume_bin_limit", value_type::int_type, "10000", "0", "2000000000", "Watch list length limit"},
    {cdst_param::raw(param_id::subsume_clause_limit), "cdst.subsume_clause_limit", value_type::int_type, "100", "0", "2000000000", "Clause length limit"},
    {cdst_param::raw(param_id::subsume_interval), "cdst.subsume_interval", value_type::int_type, "10000", "1", "2000000000", "Subsume interval"},
    {cdst_param::raw(param_id::subsume_min_eff), "cdst.subsume_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum subsuming efficiency"},
    {cdst_param::raw(param_id::subsume_max_eff), "cdst.subsume_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum subsuming efficiency"},
    {cdst_param::raw(param_id::subsume_rel_eff), "cdst.subsume_rel_eff", value_type::int_type, "1000", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::subsume_occur_limit), "cdst.subsume_occur_limit", value_type::int_type, "100", "0", "2000000000", "Watch list length limit"},
    {cdst_param::raw(param_id::target_mode), "cdst.target_mode", value_type::int_type, "1", "0", "2", "Target phases (1=stable only)"},
    {cdst_param::raw(param_id::terminate_interval), "cdst.terminate_interval", value_type::int_type, "10", "0", "10000", "Termination check interval"},
    {cdst_param::raw(param_id::ternary_max_add), "cdst.ternary_max_add", value_type::int_type, "1000", "0", "10000", "Max clauses added in percent"},
    {cdst_param::raw(param_id::ternary_min_eff), "cdst.ternary_min_eff", value_type::int_type, "1000000", "1", "2000000000", "Minimum ternary efficiency"},
    {cdst_param::raw(param_id::ternary_max_eff), "cdst.ternary_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Ternary maximum efficiency"},
    {cdst_param::raw(param_id::ternary_rel_eff), "cdst.ternary_rel_eff", value_type::int_type, "10", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::ternary_occur_limit), "cdst.ternary_occur_limit", value_type::int_type, "100", "1", "2000000000", "Ternary occurrence limit"},
    {cdst_param::raw(param_id::ternary_rounds), "cdst.ternary_rounds", value_type::int_type, "2", "1", "16", "Maximum ternary rounds"},
    {cdst_param::raw(param_id::trans_reduct_min_eff), "cdst.trans_reduct_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum efficiency"},
    {cdst_param::raw(param_id::trans_reduct_max_eff), "cdst.trans_reduct_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum efficiency"},
    {cdst_param::raw(param_id::trans_reduct_rel_eff), "cdst.trans_reduct_rel_eff", value_type::int_type, "100", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::vivify_min_eff), "cdst.vivify_min_eff", value_type::int_type, "20000", "0", "2000000000", "Minimum efficiency"},
    {cdst_param::raw(param_id::vivify_max_eff), "cdst.vivify_max_eff", value_type::int_type, "20000000", "0", "2000000000", "Maximum efficiency"},
    {cdst_param::raw(param_id::vivify_rel_eff), "cdst.vivify_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::vivify_once), "cdst.vivify_once", value_type::int_type, "0", "0", "2", "Vivify once: 1=red, 2=red+irr"},
    {cdst_param::raw(param_id::vivify_redundant_eff), "cdst.vivify_redundant_eff", value_type::int_type, "75", "0", "1000", "Redundant efficiency per mille"},
    {cdst_param::raw(param_id::walk_min_eff), "cdst.walk_min_eff", value_type::int_type, "100000", "0", "10000000", "Minimum efficiency"},
    {cdst_param::raw(param_id::walk_max_eff), "cdst.walk_max_eff", value_type::int_type, "10000000", "0", "2000000000", "Maximum efficiency"},
    {cdst_param::raw(param_id::walk_rel_eff), "cdst.walk_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {cdst_param::raw(param_id::search_time_limit), "cdst.search_time_limit", value_type::double_type, "86400", "1.0", "864000.0", "Search time limit (sec)"},
}};

// A check of the first and last id alone would miss two rows swapped in the middle, or an id used
// twice while another is left out. This one makes such a slip a build error, which is possible
// because the table is constexpr.
static_assert(zb::store::ids_contiguous(param_table), "ids follow each other without gaps");
// Fixes both ends of the block: 1186 - 1001 + 1 is 186, the number of rows. With the check above,
// the row at index i has id 1001 + i, so arena_use, the seventh row, is 1007. A parameter appended
// at the end gets 1187, and the last number here has to follow.
static_assert(param_table.front().id == 1001 && param_table.back().id == 1186, "the CDST id block");

// Builds a new map on each call and returns it by value, so a caller may change its copy without
// touching the table. Code that needs the map repeatedly should keep the result, since each call
// constructs a description for all 186 rows.
std::map<zb::store::param, zb::store::param_desc> cdst_param::table_map() {
    std::map<zb::store::param, zb::store::param_desc> rows;
    // The map sorts by id and the ids rise through the table, so going through the result visits
    // the parameters in table order.
    for (const param_row& row : param_table) {
        // The constructor takes the type after the three values, while a row has it before them,
        // so the arguments cannot simply follow the row's layout. emplace would keep the first of
        // two equal ids without a word, but the check on contiguous ids rules duplicates out.
        rows.emplace(row.id, zb::store::param_desc(row.key, row.default_value, row.min, row.max, row.type, row.help));
    }
    return rows;
}

// Hands out the raw rows with their values still as text, in table order. table_map is the choice
// for a lookup by id or for param_desc objects.
zb::store::param_rows cdst_param::rows() { return param_table; }

// Registers the whole table with the manager it is given, and does not look for one in the global
// root as the setters do. The setters send just an id and a value, so the manager must know the
// rows from this call before such an id means anything to it.
void cdst_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, param_table); }

// The table goes along with the id, so the store has the row's type and default at hand. param_id
// covers parameters of every type, so the compiler accepts an integer's id here as well, and the
// caller must pick the getter that fits the row. With the table defaults, univ_cnf_parser_use
// reads true and sends read_dimacs to the shared parser, while witness_output and witness_in_file
// read false and keep print_witness from printing.
bool cdst_param::get_bool(param_id p) { return zb::store::read_bool(param_table, raw(p)); }

// For the integer rows. The largest limit among them is 2000000000, below the int maximum of
// 2147483647, so a value inside its limits fits the return type. A new row with a higher limit
// would break that. Negative values occur too: elim_bound_min and elim_bound_max go down to -1, so
// a result should not be taken as unsigned without a look at the row.
int cdst_param::get_int(param_id p) { return zb::store::read_int(param_table, raw(p)); }

// search_time_limit is the one row of this type. Its default of 86400 seconds is 24 hours, and its
// limits run from one second to 864000 seconds, which is ten days.
double cdst_param::get_double(param_id p) { return zb::store::read_double(param_table, raw(p)); }

// Changes the value in the manager of the global root, never in the table, which is constant.
// False means that there was no root or no manager and nothing was stored, or that the manager
// itself returned false. Callers cannot tell these apart, but they should look at the result,
// because nothing is logged here.
bool cdst_param::set_bool(param_id p, bool value) {
    zb::global_root* root = zb::global_root::s_instance;
    // The root is tested before its manager is asked for, so the call is never made through a null
    // pointer. This covers calls made before the root is set up or after it is gone.
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->set_bool(raw(p), value);
}

// Takes 64 bits although get_int returns an int, and passes the value on without narrowing.
// 3000000000 therefore reaches the manager as it is and does not wrap to a negative number on the
// way. The row's limits are not tested here: a 7 for shrink_count, whose range is 0 to 3, is
// handed on, and the answer is whatever the manager returns.
bool cdst_param::set_int(param_id p, std::int64_t value) {
    zb::global_root* root = zb::global_root::s_instance;
    // The same guard as in set_bool: without a root or a manager the value is dropped and the
    // caller gets false.
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->set_int64(raw(p), value);
}

}  // namespace cdst
