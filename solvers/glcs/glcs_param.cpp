#include "solvers/glcs/glcs_param.h"

#include <cstdlib>
#include <map>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"

namespace glcs {

namespace {

using zb::store::param;
using zb::store::param_desc;
using zb::store::value_type;

param_desc bool_row(const char* key, const char* value, const char* help) {
    return param_desc(key, value, "false", "true", value_type::bool_type, help);
}

param_desc int_row(const char* key, const char* value, const char* min, const char* max, const char* help) {
    return param_desc(key, value, min, max, value_type::int_type, help);
}

param_desc double_row(const char* key, const char* value, const char* min, const char* max, const char* help) {
    return param_desc(key, value, min, max, value_type::double_type, help);
}

const std::map<param, param_desc>& table() {
    static const std::map<param, param_desc> rows = {
        {glcs_param::algorithm_enable, bool_row("glcs.algorithm_enable", "false", "Enable/disable Glcs algorithm")},
        {glcs_param::quiet_mode, bool_row("glcs.quiet_mode", "false", "Disable all messages")},
        {glcs_param::profile_status, bool_row("glcs.profile_status", "false", "Enable/disable global profiling")},
        {glcs_param::verbose_level, int_row("glcs.verbose_level", "0", "0", "2", "Verbose level for log messages")},
        {glcs_param::adapt,
         bool_row("glcs.adapt", "true",
                  "Adapt dynamically stategies after conflicts_threshold (1000.000) conflicts")},
        {glcs_param::two_tier_use,
         bool_row("glcs.two_tier_use", "false",
                  "Use two-tier strategy for LBD (keep all LBD<=co and remove half of firstreduceDB other learnt "
                  "clauses [reduce]")},
        {glcs_param::fix_rand_phase_restart,
         bool_row("glcs.fix_rand_phase_restart", "false", "Fixes the first 7 levels at random phase")},
        {glcs_param::force_unsat, bool_row("glcs.force_unsat", "true", "Force the phase for UNSAT")},
        {glcs_param::glu_reduction,
         bool_row("glcs.glu_reduction", "true",
                  "Strategy to fire clause database reduction (must be false to fire two-tier strategy)")},
        {glcs_param::lcm, bool_row("glcs.lcm", "true", "Use inprocessing vivify")},
        {glcs_param::lcm_update_lbd, bool_row("glcs.lcm_update_lbd", "false", "Updates LBD when doing LCM")},
        {glcs_param::luby_restart, bool_row("glcs.luby_restart", "false", "Use the Luby restart sequence")},
        {glcs_param::no_reused_clauses,
         bool_row("glcs.no_reused_clauses", "false", "Dont export directly reused clauses [parallel,unstable]")},
        {glcs_param::plingeling,
         bool_row("glcs.plingeling", "false",
                  "Plingeling strategy for sharing clauses (exploratory feature) [parallel,unstable]")},
        {glcs_param::remove_older,
         bool_row("glcs.remove_older", "false",
                  "When the FIFO for exchanging clauses between threads is full, remove older clauses [parallel]")},
        {glcs_param::rnd_init_act, bool_row("glcs.rnd_init_act", "false", "Randomize the initial activity")},
        {glcs_param::show_statistics, bool_row("glcs.show_statistics", "true", "Show solutions statistics")},
        {glcs_param::univ_cnf_parser_use, bool_row("glcs.univ_cnf_parser_use", "true", "Use universal CNF parser")},
        {glcs_param::use_asymm,
         bool_row("glcs.use_asymm", "false", "Shrink clauses by asymmetric branching. [Simp]")},
        {glcs_param::use_elim, bool_row("glcs.use_elim", "false", "Perform variable elimination. [Simp]")},
        {glcs_param::use_rchecks,
         bool_row("glcs.use_rchecks", "true", "Check if a clause is already implied. (costly) [Simp]")},
        {glcs_param::witness_output, bool_row("glcs.witness_output", "false", "Witness (answer) output")},
        {glcs_param::witness_in_file,
         bool_row("glcs.witness_in_file", "false", "Witness (answer) is written to file (*.w)")},
        {glcs_param::witness_binary_format,
         bool_row("glcs.witness_binary_format", "false", "Witness (answer) in binary format [01]")},
        {glcs_param::ccmin_mode,
         int_row("glcs.ccmin_mode", "2", "0", "2", "Controls conflict clause minimization (0=none, 1=basic, 2=deep)")},
        {glcs_param::two_tier_limit,
         int_row("glcs.two_tier_limit", "5", "2", "2000000000",
                 "Two-tier: all learnt clauses with LBD<=co are permanent [reduce]")},
        {glcs_param::clause_lim,
         int_row("glcs.clause_lim", "20", "-1", "2000000000",
                 "Variables are not eliminated if it produces a resolvent with a length above this limit. -1 "
                 "means no limit [Simp]")},
        {glcs_param::fifo_size_core,
         int_row("glcs.fifo_size_core", "100000", "10", "2000000000",
                 "Size of the FIFO structure for exchanging clauses between threads, by threads [parallel]")},
        {glcs_param::first_reduce_db,
         int_row("glcs.first_reduce_db", "2000", "0", "2000000000",
                 "The number of conflicts before the first reduce DB ,or the size of leernts if two-tier is used) "
                 "[reduce]")},
        {glcs_param::grow_clauses,
         int_row("glcs.grow_clauses", "0", "0", "2000000000",
                 "Allow a variable elimination step to grow by a number of clauses. [Simp]")},
        {glcs_param::inc_reduce_db,
         int_row("glcs.inc_reduce_db", "300", "0", "2000000000", "Increment for reduce DB [reduce]")},
        {glcs_param::lbd_frozen_clause,
         int_row("glcs.lbd_frozen_clause", "30", "0", "2000000000",
                 "Protect clauses if their LBD decrease and is lower than (for one turn) [reduce]")},
        {glcs_param::lbd_minim_clause,
         int_row("glcs.lbd_minim_clause", "6", "3", "2000000000", "The min LBD required to minimize clause")},
        {glcs_param::luby_restart_factor,
         int_row("glcs.luby_restart_factor", "100", "1", "2000000000", "Luby restart factor [reduce]")},
        {glcs_param::max_memory,
         int_row("glcs.max_memory", "20000", "0", "2000000000",
                 "Maximum memory to use (in Mb, 0 for no software limit) [parallel]")},
        {glcs_param::max_solvers,
         int_row("glcs.max_solvers", "4", "0", "48",
                 "Maximum number of core threads to ask for (when nbthreads=0) [parallel]")},
        {glcs_param::phase_saving,
         int_row("glcs.phase_saving", "2", "0", "2",
                 "Controls the level of phase saving (0=none, 1=limited, 2=full)")},
        {glcs_param::rand_phase_restart,
         int_row("glcs.rand_phase_restart", "0", "0", "3",
                 "The amount of randomization for the phase at each restart (0=none, 1=first branch, 2=first "
                 "branch (no bad clauses), 3=first branch (only initial clauses)")},
        {glcs_param::rand_seed,
         int_row("glcs.rand_seed", "91648253", "0", "2000000000", "Used by the random variable selection")},
        {glcs_param::restart_inc,
         int_row("glcs.restart_inc", "2", "1", "2000000000", "Restart interval increase factor")},
        {glcs_param::size_lbd_queue,
         int_row("glcs.size_lbd_queue", "50", "10", "2000000000", "The size of moving average for LBD [restart]")},
        {glcs_param::size_minim_clause,
         int_row("glcs.size_minim_clause", "30", "3", "2000000000", "The min size required to minimize clause")},
        {glcs_param::size_trail_queue,
         int_row("glcs.size_trail_queue", "5000", "10", "2000000000",
                 "The size of moving average for trail [restart]")},
        {glcs_param::solver_multithreads,
         int_row("glcs.solver_multithreads", "0", "0", "48",
                 "Number of core threads (0 for automatic choice) [parallel]")},
        {glcs_param::spec_inc_reduce_db,
         int_row("glcs.spec_inc_reduce_db", "1000", "0", "2000000000", "Special increment for reduce DB [reduce]")},
        {glcs_param::stats_interval,
         int_row("glcs.stats_interval", "5", "0", "10000",
                 "Seconds (real time) between two stats reports [parallel]")},
        {glcs_param::subsump_lim,
         int_row("glcs.subsump_lim", "1000", "-1", "2000000000",
                 "Do not check if subsumption against a clause larger than this. -1 means no limit. [Simp]")},
        {glcs_param::clause_decay,
         double_row("glcs.clause_decay", "0.999", "0.0", "1.0", "The clause activity decay factor")},
        {glcs_param::garbage_frac,
         double_row("glcs.garbage_frac", "0.2", "0.0", "2000000000.0",
                    "The fraction of wasted memory allowed before a garbage collection is triggered")},
        {glcs_param::k_restart, double_row("glcs.k_restart", "0.8", "0.0", "1.0", "The constant used to force restart")},
        {glcs_param::max_var_decay,
         double_row("glcs.max_var_decay", "0.95", "0.0", "1.0", "The variable activity decay factor")},
        {glcs_param::r_restart, double_row("glcs.r_restart", "1.4", "1.0", "5.0", "The constant used to block restart")},
        {glcs_param::rand_var_freq,
         double_row("glcs.rand_var_freq", "0.0", "0.0", "1.0",
                    "The frequency with which the decision heuristic tries to choose a random variable")},
        {glcs_param::search_time_limit,
         double_row("glcs.search_time_limit", "3600.0", "1.0", "864000.0",
                    "Time limit for single search (sec) [reduce]")},
        {glcs_param::simp_garbage_frac,
         double_row("glcs.simp_garbage_frac", "0.5", "0.0", "2000000000.0",
                    "The fraction of wasted memory allowed before a garbage collection is triggered during "
                    "simplification. [Simp]")},
        {glcs_param::var_decay,
         double_row("glcs.var_decay", "0.8", "0.0", "1.0", "The variable activity decay factor (starting point)")},
    };
    return rows;
}

// The registered manager when it knows `id` with the given type, else null.
zb::store::i_param_manager* manager_for(param id, value_type type) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr) return nullptr;
    zb::store::i_param_manager* manager = root->param_manager();
    if (manager == nullptr || !manager->is_value_exist(id, type)) return nullptr;
    return manager;
}

const std::string& default_text(param id) {
    static const std::string none;
    const auto it = table().find(id);
    return it == table().end() ? none : it->second.default_value;
}

}  // namespace

void glcs_param::init_map(zb::store::i_param_manager& manager) { manager.merge_map(table()); }

bool glcs_param::get_bool(param id) {
    if (auto* manager = manager_for(id, value_type::bool_type)) return manager->get_bool(id);
    return default_text(id) == "true";
}

int glcs_param::get_int(param id) {
    if (auto* manager = manager_for(id, value_type::int_type)) return manager->get_int(id);
    return std::atoi(default_text(id).c_str());
}

double glcs_param::get_double(param id) {
    if (auto* manager = manager_for(id, value_type::double_type)) return manager->get_double(id);
    return std::strtod(default_text(id).c_str(), nullptr);
}

}  // namespace glcs
