#include "solvers/cdst/param/cdst_param.h"

#include <cstdlib>
#include <map>
#include <string>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"

namespace cdst {

using zb::store::value_type;

extern const std::array<param_row, 186> param_table;
constexpr std::array<param_row, 186> param_table = {{
    {param_id::algorithm_enable, "cdst.algorithm_enable", value_type::bool_type, "false", "false", "true", "Enable/disable CDST algorithm"},
    {param_id::solver_api_tracing, "cdst.solver_api_tracing", value_type::bool_type, "false", "false", "true", "Enable/disable tracing for solver API"},
    {param_id::log1, "cdst.log1", value_type::bool_type, "true", "false", "true", "Enable logging"},
    {param_id::log_sort, "cdst.log_sort", value_type::bool_type, "false", "false", "true", "Sort logged clauses"},
    {param_id::quiet_mode, "cdst.quiet_mode", value_type::bool_type, "false", "false", "true", "Disable all messages"},
    {param_id::profile_status, "cdst.profile_status", value_type::bool_type, "false", "false", "true", "Enable/disable global profiling"},
    {param_id::arena_use, "cdst.arena_use", value_type::bool_type, "true", "false", "true", "Allocate clauses in arena"},
    {param_id::arena_compact, "cdst.arena_compact", value_type::bool_type, "true", "false", "true", "Keep clauses compact"},
    {param_id::arena_sort, "cdst.arena_sort", value_type::bool_type, "true", "false", "true", "Sort clauses in arena"},
    {param_id::binary_mode, "cdst.binary_mode", value_type::bool_type, "true", "false", "true", "Use binary proof format"},
    {param_id::block_use, "cdst.block_use", value_type::bool_type, "false", "false", "true", "Blocked clause elimination"},
    {param_id::bump_use, "cdst.bump_use", value_type::bool_type, "true", "false", "true", "Bump variables"},
    {param_id::bump_reason, "cdst.bump_reason", value_type::bool_type, "true", "false", "true", "Bump reason literals too"},
    {param_id::check_internal, "cdst.check_internal", value_type::bool_type, "false", "false", "true", "Enable internal checking"},
    {param_id::check_assign_all_cls, "cdst.check_assign_all_cls", value_type::bool_type, "false", "false", "true", "Check assignment in all clauses"},
    {param_id::check_assumptions, "cdst.check_assumptions", value_type::bool_type, "true", "false", "true", "Check assumptions satisfied"},
    {param_id::check_constraint, "cdst.check_constraint", value_type::bool_type, "true", "false", "true", "Check constraint satisfied"},
    {param_id::check_failed, "cdst.check_failed", value_type::bool_type, "true", "false", "true", "Check failed literals form core"},
    {param_id::check_frozen, "cdst.check_frozen", value_type::bool_type, "false", "false", "true", "Check all frozen semantics"},
    {param_id::check_proof, "cdst.check_proof", value_type::bool_type, "false", "false", "true", "Check proof internally"},
    {param_id::check_proof_lrat, "cdst.check_proof_lrat", value_type::bool_type, "true", "false", "true", "Use internal LRAT proof checker"},
    {param_id::check_witness, "cdst.check_witness", value_type::bool_type, "true", "false", "true", "Check witness internally"},
    {param_id::chrono_use, "cdst.chrono_use", value_type::bool_type, "true", "false", "true", "Chronological backtracking"},
    {param_id::chrono_always, "cdst.chrono_always", value_type::bool_type, "false", "false", "true", "Force always chronological"},
    {param_id::chrono_reuse_trail, "cdst.chrono_reuse_trail", value_type::bool_type, "true", "false", "true", "Reuse trail chronologically"},
    {param_id::compact_use, "cdst.compact_use", value_type::bool_type, "true", "false", "true", "Compact internal variables"},
    {param_id::condition_use, "cdst.condition_use", value_type::bool_type, "false", "false", "true", "Globally blocked clause elim"},
    {param_id::cover_use, "cdst.cover_use", value_type::bool_type, "false", "false", "true", "Covered clause elimination"},
    {param_id::decompose_use, "cdst.decompose_use", value_type::bool_type, "true", "false", "true", "Decompose BIG in SCCs and ELS"},
    {param_id::deduplicate_use, "cdst.deduplicate_use", value_type::bool_type, "true", "false", "true", "Remove duplicated binaries"},
    {param_id::eager_subsume, "cdst.eager_subsume", value_type::bool_type, "true", "false", "true", "Subsume recently learned"},
    {param_id::elim_use, "cdst.elim_use", value_type::bool_type, "true", "false", "true", "Bounded variable elimination"},
    {param_id::elim_and_gates, "cdst.elim_and_gates", value_type::bool_type, "true", "false", "true", "Find AND gates"},
    {param_id::elim_equiv_gates, "cdst.elim_equiv_gates", value_type::bool_type, "true", "false", "true", "Find equivalence gates"},
    {param_id::elim_if_then_gates, "cdst.elim_if_then_gates", value_type::bool_type, "true", "false", "true", "Find if-then-else gates"},
    {param_id::elim_xor_gates, "cdst.elim_xor_gates", value_type::bool_type, "true", "false", "true", "Find XOR gates"},
    {param_id::elim_backward, "cdst.elim_backward", value_type::bool_type, "true", "false", "true", "Eager backward subsumption"},
    {param_id::elim_limited, "cdst.elim_limited", value_type::bool_type, "true", "false", "true", "Limit resolutions"},
    {param_id::elim_substitut, "cdst.elim_substitut", value_type::bool_type, "true", "false", "true", "Elimination by substitution"},
    {param_id::extern_propagator_use, "cdst.extern_propagator_use", value_type::bool_type, "false", "false", "true", "Using external propagator"},
    {param_id::flush_use, "cdst.flush_use", value_type::bool_type, "false", "false", "true", "Flush redundant clauses"},
    {param_id::inprocessing, "cdst.inprocessing", value_type::bool_type, "true", "false", "true", "Enable inprocessing"},
    {param_id::instantiate, "cdst.instantiate", value_type::bool_type, "false", "false", "true", "Variable instantiation"},
    {param_id::instantiate_once, "cdst.instantiate_once", value_type::bool_type, "true", "false", "true", "Instantiate each clause once"},
    {param_id::lrat_use, "cdst.lrat_use", value_type::bool_type, "false", "false", "true", "Use LRAT proof format"},
    {param_id::lrat_external_use, "cdst.lrat_external_use", value_type::bool_type, "false", "false", "true", "Use external lrat"},
    {param_id::lrat_frat, "cdst.lrat_frat", value_type::bool_type, "false", "false", "true", "Use frat proof format"},
    {param_id::lrat_veri_pb, "cdst.lrat_veri_pb", value_type::bool_type, "false", "false", "true", "Use veriPB proofs, needs <lrat>"},
    {param_id::lucky, "cdst.lucky", value_type::bool_type, "true", "false", "true", "Search for lucky phases"},
    {param_id::minimize, "cdst.minimize", value_type::bool_type, "true", "false", "true", "Minimize learned clauses"},
    {param_id::otfs_use, "cdst.otfs_use", value_type::bool_type, "true", "false", "true", "On-the-fly self subsumption"},
    {param_id::phase_use, "cdst.phase_use", value_type::bool_type, "true", "false", "true", "Initial phase"},
    {param_id::force_phase, "cdst.force_phase", value_type::bool_type, "false", "false", "true", "Always use initial phase"},
    {param_id::probe_use, "cdst.probe_use", value_type::bool_type, "true", "false", "true", "Failed literal probing"},
    {param_id::probe_hbr, "cdst.probe_hbr", value_type::bool_type, "true", "false", "true", "Learn hyper binary clauses"},
    {param_id::propagat_lazy, "cdst.propagat_lazy", value_type::bool_type, "false", "false", "true", "Lazy propagation mode"},
    {param_id::reducing, "cdst.reducing", value_type::bool_type, "true", "false", "true", "Reduce useless clauses"},
    {param_id::rephasing, "cdst.rephasing", value_type::bool_type, "true", "false", "true", "Enable resetting phase"},
    {param_id::report_all, "cdst.report_all", value_type::bool_type, "false", "false", "true", "Report even if not successful"},
    {param_id::report_solve, "cdst.report_solve", value_type::bool_type, "false", "false", "true", "Use solving not process time"},
    {param_id::report, "cdst.report", value_type::bool_type, "false", "false", "true", "Enable reporting"},
    {param_id::restart, "cdst.restart", value_type::bool_type, "true", "false", "true", "Enable restarts"},
    {param_id::restart_reuse_trail, "cdst.restart_reuse_trail", value_type::bool_type, "true", "false", "true", "Enable trail reuse"},
    {param_id::restore_flush, "cdst.restore_flush", value_type::bool_type, "false", "false", "true", "Remove satisfied clauses"},
    {param_id::reverse, "cdst.reverse", value_type::bool_type, "false", "false", "true", "Reverse variable ordering"},
    {param_id::prefatory_use, "cdst.prefatory_use", value_type::bool_type, "false", "false", "true", "Using prefatory values of variables (warm variables)"},
    {param_id::score, "cdst.score", value_type::bool_type, "true", "false", "true", "Use EVSIDS scores"},
    {param_id::shrink_reap, "cdst.shrink_reap", value_type::bool_type, "true", "false", "true", "Use a reap for shrinking"},
    {param_id::shuffle, "cdst.shuffle", value_type::bool_type, "false", "false", "true", "Shuffle variables"},
    {param_id::shuffle_queue, "cdst.shuffle_queue", value_type::bool_type, "true", "false", "true", "Shuffle variable queue"},
    {param_id::shuffle_random, "cdst.shuffle_random", value_type::bool_type, "false", "false", "true", "Not reverse but random"},
    {param_id::shuffle_scores, "cdst.shuffle_scores", value_type::bool_type, "true", "false", "true", "Shuffle variable scores"},
    {param_id::univ_cnf_parser_use, "cdst.univ_cnf_parser_use", value_type::bool_type, "true", "false", "true", "Use universal CNF parser"},
    {param_id::stabilize, "cdst.stabilize", value_type::bool_type, "true", "false", "true", "Enable stabilizing phases"},
    {param_id::stabilize_only, "cdst.stabilize_only", value_type::bool_type, "false", "false", "true", "Only stabilizing phases"},
    {param_id::stats, "cdst.stats", value_type::bool_type, "false", "false", "true", "Print all statistics at the end of the run"},
    {param_id::subsume, "cdst.subsume", value_type::bool_type, "true", "false", "true", "Enable clause subsumption"},
    {param_id::subsume_limited, "cdst.subsume_limited", value_type::bool_type, "true", "false", "true", "Limit subsumption checks"},
    {param_id::subsume_strengthen, "cdst.subsume_strengthen", value_type::bool_type, "true", "false", "true", "Strengthen during subsume"},
    {param_id::ternary_mode, "cdst.ternary_mode", value_type::bool_type, "true", "false", "true", "Hyper ternary resolution"},
    {param_id::trans_reduct_mode, "cdst.trans_reduct_mode", value_type::bool_type, "true", "false", "true", "Transitive reduction of BIG"},
    {param_id::vivify, "cdst.vivify", value_type::bool_type, "true", "false", "true", "Vivification"},
    {param_id::vivify_instant, "cdst.vivify_instant", value_type::bool_type, "true", "false", "true", "Instantiate last literal when vivify"},
    {param_id::walk_use, "cdst.walk_use", value_type::bool_type, "true", "false", "true", "Enable random walks"},
    {param_id::walk_non_stable, "cdst.walk_non_stable", value_type::bool_type, "true", "false", "true", "Walk in non-stabilizing phase"},
    {param_id::walk_redundant, "cdst.walk_redundant", value_type::bool_type, "false", "false", "true", "Walk redundant clauses too"},
    {param_id::witness_output, "cdst.witness_output", value_type::bool_type, "false", "false", "true", "Witness (answer) output"},
    {param_id::witness_in_file, "cdst.witness_in_file", value_type::bool_type, "false", "false", "true", "Witness (answer) is written to file (*.w)"},
    {param_id::witness_binary_format, "cdst.witness_binary_format", value_type::bool_type, "false", "false", "true", "Witness (answer) in binary format [01]"},
    {param_id::verbose_level, "cdst.verbose_level", value_type::int_type, "0", "0", "3", "Verbose level for log messages"},
    {param_id::arena_type, "cdst.arena_type", value_type::int_type, "3", "1", "3", "Arena type: 1=clause, 2=var, 3=queue"},
    {param_id::block_min_clause_limit, "cdst.block_min_clause_limit", value_type::int_type, "2", "1", "2000000000", "Minimum clause size"},
    {param_id::block_max_clause_limit, "cdst.block_max_clause_limit", value_type::int_type, "100000", "1", "2000000000", "Maximum clause size"},
    {param_id::block_occur_limit, "cdst.block_occur_limit", value_type::int_type, "100", "1", "2000000000", "Occurrence limit"},
    {param_id::bump_reason_depth, "cdst.bump_reason_depth", value_type::int_type, "1", "1", "3", "Bump reason depth"},
    {param_id::chrono_level_limit, "cdst.chrono_level_limit", value_type::int_type, "100", "1", "2000000000", "Chronological level limit"},
    {param_id::compact_int, "cdst.compact_int", value_type::int_type, "2000", "1", "2000000000", "Compacting interval"},
    {param_id::compact_limit, "cdst.compact_limit", value_type::int_type, "100", "0", "1000", "Inactive limit per mille"},
    {param_id::compact_min, "cdst.compact_min", value_type::int_type, "100", "1", "2000000000", "Minimum inactive limit"},
    {param_id::condition_interval, "cdst.condition_interval", value_type::int_type, "10000", "1", "2000000000", "Initial conflict interval"},
    {param_id::condition_min_eff, "cdst.condition_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum condition efficiency"},
    {param_id::condition_max_eff, "cdst.condition_max_eff", value_type::int_type, "10000000", "0", "2000000000", "Maximum condition efficiency"},
    {param_id::condition_rel_eff, "cdst.condition_rel_eff", value_type::int_type, "100", "1", "100000", "Relative efficiency per mille"},
    {param_id::condition_max_ratio, "cdst.condition_max_ratio", value_type::int_type, "100", "1", "2000000000", "Maximum clause variable ratio"},
    {param_id::cover_min_eff, "cdst.cover_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum cover efficiency"},
    {param_id::cover_max_eff, "cdst.cover_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum cover efficiency"},
    {param_id::cover_rel_eff, "cdst.cover_rel_eff", value_type::int_type, "4", "1", "100000", "Relative efficiency per mille"},
    {param_id::cover_min_clause_limit, "cdst.cover_min_clause_limit", value_type::int_type, "2", "2", "2000000000", "Minimum clause size"},
    {param_id::cover_max_clause_limit, "cdst.cover_max_clause_limit", value_type::int_type, "100000", "1", "2000000000", "Maximum clause size"},
    {param_id::decompose_rounds, "cdst.decompose_rounds", value_type::int_type, "2", "1", "16", "Number of decompose rounds"},
    {param_id::eager_subsume_limit, "cdst.eager_subsume_limit", value_type::int_type, "20", "1", "1000", "Limit on subsumed candidates"},
    {param_id::elim_min_eff, "cdst.elim_min_eff", value_type::int_type, "10000000", "0", "2000000000", "Minimum elimination efficiency"},
    {param_id::elim_max_eff, "cdst.elim_max_eff", value_type::int_type, "2000000000", "0", "2000000000", "Maximum elimination efficiency"},
    {param_id::elim_rel_eff, "cdst.elim_rel_eff", value_type::int_type, "1000", "1", "100000", "Relative efficiency per mille"},
    {param_id::elim_bound_min, "cdst.elim_bound_min", value_type::int_type, "0", "-1", "2000000", "Minimum elimination bound"},
    {param_id::elim_bound_max, "cdst.elim_bound_max", value_type::int_type, "16", "-1", "2000000", "Maximum elimination bound"},
    {param_id::elim_clause_limit, "cdst.elim_clause_limit", value_type::int_type, "100", "2", "2000000000", "Resolvent size limit"},
    {param_id::elim_occur_limit, "cdst.elim_occur_limit", value_type::int_type, "100", "0", "2000000000", "Occurrence limit"},
    {param_id::elim_xor_limit, "cdst.elim_xor_limit", value_type::int_type, "5", "2", "27", "Maximum XOR size"},
    {param_id::elim_interval, "cdst.elim_interval", value_type::int_type, "2000", "1", "2000000000", "Elimination interval"},
    {param_id::elim_rounds, "cdst.elim_rounds", value_type::int_type, "2", "1", "512", "Usual number of rounds"},
    {param_id::elim_prod, "cdst.elim_prod", value_type::int_type, "1", "0", "10000", "Elim score product weight"},
    {param_id::elim_sum, "cdst.elim_sum", value_type::int_type, "1", "0", "10000", "Elimination score sum weight"},
    {param_id::ema_jump, "cdst.ema_jump", value_type::int_type, "100000", "1", "2000000000", "Window back-jump level"},
    {param_id::ema_level, "cdst.ema_level", value_type::int_type, "100000", "1", "2000000000", "Window back-track level"},
    {param_id::ema_size, "cdst.ema_size", value_type::int_type, "100000", "1", "2000000000", "Window learned clause size"},
    {param_id::ema_glue_slow, "cdst.ema_glue_slow", value_type::int_type, "100000", "1", "2000000000", "Window slow glue"},
    {param_id::ema_glue_fast, "cdst.ema_glue_fast", value_type::int_type, "33", "1", "2000000000", "Window fast glue"},
    {param_id::ema_trail_slow, "cdst.ema_trail_slow", value_type::int_type, "100000", "1", "2000000000", "Window slow trail"},
    {param_id::ema_trail_fast, "cdst.ema_trail_fast", value_type::int_type, "100", "1", "2000000000", "Window fast trail"},
    {param_id::flush_factor, "cdst.flush_factor", value_type::int_type, "3", "1", "1000", "Interval increase"},
    {param_id::flush_init, "cdst.flush_init", value_type::int_type, "100000", "1", "2000000000", "Initial limit"},
    {param_id::instant_clause_limit, "cdst.instant_clause_limit", value_type::int_type, "3", "2", "2000000000", "Minimum clause size"},
    {param_id::instant_occur_limit, "cdst.instant_occur_limit", value_type::int_type, "1", "1", "2000000000", "Maximum occurrence limit"},
    {param_id::minimize_depth, "cdst.minimize_depth", value_type::int_type, "1000", "0", "1000", "Minimization depth"},
    {param_id::probe_interval, "cdst.probe_interval", value_type::int_type, "5000", "1", "2000000000", "Probing interval"},
    {param_id::probe_max_eff, "cdst.probe_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum probing efficiency"},
    {param_id::probe_min_eff, "cdst.probe_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum probing efficiency"},
    {param_id::probe_rel_eff, "cdst.probe_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {param_id::probe_rounds, "cdst.probe_rounds", value_type::int_type, "1", "1", "16", "Probing rounds"},
    {param_id::profile_level, "cdst.profile_level", value_type::int_type, "0", "0", "4", "Profiling level"},
    {param_id::propagat_freq, "cdst.propagat_freq", value_type::int_type, "1", "1", "1000000000", "Propagation frequency value"},
    {param_id::radix_sort_limit, "cdst.radix_sort_limit", value_type::int_type, "800", "0", "2000000000", "Radix sort limit"},
    {param_id::reduce_interval, "cdst.reduce_interval", value_type::int_type, "300", "10", "1000000", "Reduce interval"},
    {param_id::reduce_target, "cdst.reduce_target", value_type::int_type, "75", "10", "100", "Reduce fraction in percent"},
    {param_id::reduce_tier1_glue, "cdst.reduce_tier1_glue", value_type::int_type, "2", "1", "2000000000", "Glue of kept learned clauses"},
    {param_id::reduce_tier2_glue, "cdst.reduce_tier2_glue", value_type::int_type, "6", "1", "2000000000", "Glue of tier two clauses"},
    {param_id::reluctant_period, "cdst.reluctant_period", value_type::int_type, "1024", "0", "2000000000", "Reluctant doubling period"},
    {param_id::reluctant_max, "cdst.reluctant_max", value_type::int_type, "1048576", "0", "2000000000", "Reluctant doubling period"},
    {param_id::rephase_interval, "cdst.rephase_interval", value_type::int_type, "1000", "1", "2000000000", "Rephase interval"},
    {param_id::restart_interval, "cdst.restart_interval", value_type::int_type, "2", "1", "2000000000", "Restart interval"},
    {param_id::restart_margin, "cdst.restart_margin", value_type::int_type, "10", "0", "100", "Slow fast margin in percent"},
    {param_id::restore_all, "cdst.restore_all", value_type::int_type, "0", "0", "2", "Restore all clauses (2=really)"},
    {param_id::score_factor, "cdst.score_factor", value_type::int_type, "950", "500", "1000", "Score factor per mille"},
    {param_id::seed, "cdst.seed", value_type::int_type, "0", "0", "2000000000", "Random seed"},
    {param_id::shrink_count, "cdst.shrink_count", value_type::int_type, "3", "0", "3", "Shrink conflict clause"},
    {param_id::stabilize_factor, "cdst.stabilize_factor", value_type::int_type, "200", "101", "2000000000", "Phase increase in percent"},
    {param_id::stabilize_interval, "cdst.stabilize_interval", value_type::int_type, "1000", "1", "2000000000", "Stabilizing interval"},
    {param_id::stabilize_max_int, "cdst.stabilize_max_int", value_type::int_type, "2000000000", "1", "2000000000", "Maximum stabilizing phase"},
    {param_id::subsume_bin_limit, "cdst.subsume_bin_limit", value_type::int_type, "10000", "0", "2000000000", "Watch list length limit"},
    {param_id::subsume_clause_limit, "cdst.subsume_clause_limit", value_type::int_type, "100", "0", "2000000000", "Clause length limit"},
    {param_id::subsume_interval, "cdst.subsume_interval", value_type::int_type, "10000", "1", "2000000000", "Subsume interval"},
    {param_id::subsume_min_eff, "cdst.subsume_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum subsuming efficiency"},
    {param_id::subsume_max_eff, "cdst.subsume_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum subsuming efficiency"},
    {param_id::subsume_rel_eff, "cdst.subsume_rel_eff", value_type::int_type, "1000", "1", "100000", "Relative efficiency per mille"},
    {param_id::subsume_occur_limit, "cdst.subsume_occur_limit", value_type::int_type, "100", "0", "2000000000", "Watch list length limit"},
    {param_id::target_mode, "cdst.target_mode", value_type::int_type, "1", "0", "2", "Target phases (1=stable only)"},
    {param_id::terminate_interval, "cdst.terminate_interval", value_type::int_type, "10", "0", "10000", "Termination check interval"},
    {param_id::ternary_max_add, "cdst.ternary_max_add", value_type::int_type, "1000", "0", "10000", "Max clauses added in percent"},
    {param_id::ternary_min_eff, "cdst.ternary_min_eff", value_type::int_type, "1000000", "1", "2000000000", "Minimum ternary efficiency"},
    {param_id::ternary_max_eff, "cdst.ternary_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Ternary maximum efficiency"},
    {param_id::ternary_rel_eff, "cdst.ternary_rel_eff", value_type::int_type, "10", "1", "100000", "Relative efficiency per mille"},
    {param_id::ternary_occur_limit, "cdst.ternary_occur_limit", value_type::int_type, "100", "1", "2000000000", "Ternary occurrence limit"},
    {param_id::ternary_rounds, "cdst.ternary_rounds", value_type::int_type, "2", "1", "16", "Maximum ternary rounds"},
    {param_id::trans_reduct_min_eff, "cdst.trans_reduct_min_eff", value_type::int_type, "1000000", "0", "2000000000", "Minimum efficiency"},
    {param_id::trans_reduct_max_eff, "cdst.trans_reduct_max_eff", value_type::int_type, "100000000", "0", "2000000000", "Maximum efficiency"},
    {param_id::trans_reduct_rel_eff, "cdst.trans_reduct_rel_eff", value_type::int_type, "100", "1", "100000", "Relative efficiency per mille"},
    {param_id::vivify_min_eff, "cdst.vivify_min_eff", value_type::int_type, "20000", "0", "2000000000", "Minimum efficiency"},
    {param_id::vivify_max_eff, "cdst.vivify_max_eff", value_type::int_type, "20000000", "0", "2000000000", "Maximum efficiency"},
    {param_id::vivify_rel_eff, "cdst.vivify_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {param_id::vivify_once, "cdst.vivify_once", value_type::int_type, "0", "0", "2", "Vivify once: 1=red, 2=red+irr"},
    {param_id::vivify_redundant_eff, "cdst.vivify_redundant_eff", value_type::int_type, "75", "0", "1000", "Redundant efficiency per mille"},
    {param_id::walk_min_eff, "cdst.walk_min_eff", value_type::int_type, "100000", "0", "10000000", "Minimum efficiency"},
    {param_id::walk_max_eff, "cdst.walk_max_eff", value_type::int_type, "10000000", "0", "2000000000", "Maximum efficiency"},
    {param_id::walk_rel_eff, "cdst.walk_rel_eff", value_type::int_type, "20", "1", "100000", "Relative efficiency per mille"},
    {param_id::search_time_limit, "cdst.search_time_limit", value_type::double_type, "86400", "1.0", "864000.0", "Search time limit (sec)"},
}};

namespace {

const param_row* find_row(param_id p) {
    const auto index = static_cast<std::size_t>(cdst_param::raw(p)) - 1001u;
    return index < param_table.size() ? &param_table[index] : nullptr;
}

zb::store::i_param_manager* manager_for(param_id p, value_type type) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr) return nullptr;
    zb::store::i_param_manager* manager = root->param_manager();
    if (manager == nullptr || !manager->is_value_exist(cdst_param::raw(p), type)) return nullptr;
    return manager;
}

const char* default_text(param_id p) {
    const param_row* row = find_row(p);
    return row == nullptr ? "" : row->default_value;
}

}  // namespace

std::map<zb::store::param, zb::store::param_desc> cdst_param::table_map() {
    std::map<zb::store::param, zb::store::param_desc> rows;
    for (const param_row& row : param_table) {
        rows.emplace(raw(row.id), zb::store::param_desc(row.key, row.default_value, row.min, row.max, row.type, row.help));
    }
    return rows;
}

void cdst_param::init_map(zb::store::i_param_manager& manager) { manager.merge_map(table_map()); }

bool cdst_param::get_bool(param_id p) {
    if (auto* manager = manager_for(p, value_type::bool_type)) return manager->get_bool(raw(p));
    return std::string(default_text(p)) == "true";
}

int cdst_param::get_int(param_id p) {
    if (auto* manager = manager_for(p, value_type::int_type)) return manager->get_int(raw(p));
    return std::atoi(default_text(p));
}

double cdst_param::get_double(param_id p) {
    if (auto* manager = manager_for(p, value_type::double_type)) return manager->get_double(raw(p));
    return std::strtod(default_text(p), nullptr);
}

bool cdst_param::set_bool(param_id p, bool value) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->set_bool(raw(p), value);
}

bool cdst_param::set_int(param_id p, std::int64_t value) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return false;
    return root->param_manager()->set_int64(raw(p), value);
}

}  // namespace cdst
