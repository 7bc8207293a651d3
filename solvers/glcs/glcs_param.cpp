/*
 * Holds the solver's options as one compile-time table and answers typed reads from it. Each row
 * ties an id to its text key, its default written as text, a range for the numeric types and a
 * description. Registration passes the table to a parameter manager. The three readers pass the
 * same table along with the requested id, so a default is written down in one place only. The
 * table is a constant with static storage, which means it needs no set-up at run time and is
 * usable before any registration has happened.
 */
#include "solvers/glcs/glcs_param.h"

#include <array>

namespace glcs {

namespace {

using zb::store::bool_row;
using zb::store::double_row;
using zb::store::int_row;

// The table in id order, which is also the order of registration.
constexpr std::array c_rows = {
    bool_row(glcs_param::algorithm_enable, "glcs.algorithm_enable", "false", "Enable/disable Glcs algorithm"),
    bool_row(glcs_param::quiet_mode, "glcs.quiet_mode", "false", "Disable all messages"),
    bool_row(glcs_param::profile_status, "glcs.profile_status", "false", "Enable/disable global profiling"),
    int_row(glcs_param::verbose_level, "glcs.verbose_level", "0", "0", "2", "Verbose level for log messages"),
    bool_row(glcs_param::adapt, "glcs.adapt", "true",
             "Adapt dynamically stategies after conflicts_threshold (1000.000) conflicts"),
    bool_row(glcs_param::two_tier_use, "glcs.two_tier_use", "false",
             "Use two-tier strategy for LBD (keep all LBD<=co and remove half of firstreduceDB other learnt clauses "
             "[reduce]"),
    bool_row(glcs_param::fix_rand_phase_restart, "glcs.fix_rand_phase_restart", "false",
             "Fixes the first 7 levels at random phase"),
    bool_row(glcs_param::force_unsat, "glcs.force_unsat", "true", "Force the phase for UNSAT"),
    bool_row(glcs_param::glu_reduction, "glcs.glu_reduction", "true",
             "Strategy to fire clause database reduction (must be false to fire two-tier strategy)"),
    bool_row(glcs_param::lcm, "glcs.lcm", "true", "Use inprocessing vivify"),
    bool_row(glcs_param::lcm_update_lbd, "glcs.lcm_update_lbd", "false", "Updates LBD when doing LCM"),
    bool_row(glcs_param::luby_restart, "glcs.luby_restart", "false", "Use the Luby restart sequence"),
    bool_row(glcs_param::no_reused_clauses, "glcs.no_reused_clauses", "false",
             "Dont export directly reused clauses [parallel,unstable]"),
    bool_row(glcs_param::plingeling, "glcs.plingeling", "false",
             "Plingeling strategy for sharing clauses (exploratory feature) [parallel,unstable]"),
    bool_row(glcs_param::remove_older, "glcs.remove_older", "false",
             "When the FIFO for exchanging clauses between threads is full, remove older clauses [parallel]"),
    bool_row(glcs_param::rnd_init_act, "glcs.rnd_init_act", "false", "Randomize the initial activity"),
    bool_row(glcs_param::show_statistics, "glcs.show_statistics", "true", "Show solutions statistics"),
    bool_row(glcs_param::univ_cnf_parser_use, "glcs.univ_cnf_parser_use", "true", "Use universal CNF parser"),
    bool_row(glcs_param::use_asymm, "glcs.use_asymm", "false", "Shrink clauses by asymmetric branching. [Simp]"),
    bool_row(glcs_param::use_elim, "glcs.use_elim", "false", "Perform variable elimination. [Simp]"),
    bool_row(glcs_param::use_rchecks, "glcs.use_rchecks", "true",
             "Check if a clause is already implied. (costly) [Simp]"),
    bool_row(glcs_param::witness_output, "glcs.witness_output", "false", "Witness (answer) output"),
    bool_row(glcs_param::witness_in_file, "glcs.witness_in_file", "false", "Witness (answer) is written to file (*.w)"),
    bool_row(glcs_param::witness_binary_format, "glcs.witness_binary_format", "false",
             "Witness (answer) in binary format [01]"),
    int_row(glcs_param::ccmin_mode, "glcs.ccmin_mode", "2", "0", "2",
            "Controls conflict clause minimization (0=none, 1=basic, 2=deep)"),
    int_row(glcs_param::two_tier_limit, "glcs.two_tier_limit", "5", "2", "2000000000",
            "Two-tier: all learnt clauses with LBD<=co are permanent [reduce]"),
    int_row(glcs_param::clause_lim, "glcs.clause_lim", "20", "-1", "2000000000",
            "Variables are not eliminated if it produces a resolvent with a length above this limit. -1 means no "
            "limit [Simp]"),
    int_row(glcs_param::fifo_size_core, "glcs.fifo_size_core", "100000", "10", "2000000000",
            "Size of the FIFO structure for exchanging clauses between threads, by threads [parallel]"),
    int_row(glcs_param::first_reduce_db, "glcs.first_reduce_db", "2000", "0", "2000000000",
            "The number of conflicts before the first reduce DB ,or the size of leernts if two-tier is used) [reduce]"),
    int_row(glcs_param::grow_clauses, "glcs.grow_clauses", "0", "0", "2000000000",
            "Allow a variable elimination step to grow by a number of clauses. [Simp]"),
    int_row(glcs_param::inc_reduce_db, "glcs.inc_reduce_db", "300", "0", "2000000000",
            "Increment for reduce DB [reduce]"),
    int_row(glcs_param::lbd_frozen_clause, "glcs.lbd_frozen_clause", "30", "0", "2000000000",
            "Protect clauses if their LBD decrease and is lower than (for one turn) [reduce]"),
    int_row(glcs_param::lbd_minim_clause, "glcs.lbd_minim_clause", "6", "3", "2000000000",
            "The min LBD required to minimize clause"),
    int_row(glcs_param::luby_restart_factor, "glcs.luby_restart_factor", "100", "1", "2000000000",
            "Luby restart factor [reduce]"),
    int_row(glcs_param::max_memory, "glcs.max_memory", "20000", "0", "2000000000",
            "Maximum memory to use (in Mb, 0 for no software limit) [parallel]"),
    int_row(glcs_param::max_solvers, "glcs.max_solvers", "4", "0", "48",
            "Maximum number of core threads to ask for (when nbthreads=0) [parallel]"),
    int_row(glcs_param::phase_saving, "glcs.phase_saving", "2", "0", "2",
            "Controls the level of phase saving (0=none, 1=limited, 2=full)"),
    int_row(glcs_param::rand_phase_restart, "glcs.rand_phase_restart", "0", "0", "3",
            "The amount of randomization for the phase at each restart (0=none, 1=first branch, 2=first branch (no "
            "bad clauses), 3=first branch (only initial clauses)"),
    int_row(glcs_param::rand_seed, "glcs.rand_seed", "91648253", "0", "2000000000",
            "Used by the random variable selection"),
    int_row(glcs_param::restart_inc, "glcs.restart_inc", "2", "1", "2000000000", "Restart interval increase factor"),
    int_row(glcs_param::size_lbd_queue, "glcs.size_lbd_queue", "50", "10", "2000000000",
            "The size of moving average for LBD [restart]"),
    int_row(glcs_param::size_minim_clause, "glcs.size_minim_clause", "30", "3", "2000000000",
            "The min size required to minimize clause"),
    int_row(glcs_param::size_trail_queue, "glcs.size_trail_queue", "5000", "10", "2000000000",
            "The size of moving average for trail [restart]"),
    int_row(glcs_param::solver_multithreads, "glcs.solver_multithreads", "0", "0", "48",
            "Number of core threads (0 for automatic choice) [parallel]"),
    int_row(glcs_param::spec_inc_reduce_db, "glcs.spec_inc_reduce_db", "1000", "0", "2000000000",
            "Special increment for reduce DB [reduce]"),
    int_row(glcs_param::stats_interval, "glcs.stats_interval", "5", "0", "10000",
            "Seconds (real time) between two stats reports [parallel]"),
    int_row(glcs_param::subsump_lim, "glcs.subsump_lim", "1000", "-1", "2000000000",
            "Do not check if subsumption against a clause larger than this. -1 means no limit. [Simp]"),
    double_row(glcs_param::clause_decay, "glcs.clause_decay", "0.999", "0.0", "1.0",
               "The clause activity decay factor"),
    double_row(glcs_param::garbage_frac, "glcs.garbage_frac", "0.2", "0.0", "2000000000.0",
               "The fraction of wasted memory allowed before a garbage collection is triggered"),
    double_row(glcs_param::k_restart, "glcs.k_restart", "0.8", "0.0", "1.0", "The constant used to force restart"),
    double_row(glcs_param::max_var_decay, "glcs.max_var_decay", "0.95", "0.0", "1.0",
               "The variable activity decay factor"),
    double_row(glcs_param::r_restart, "glcs.r_restart", "1.4", "1.0", "5.0", "The constant used to block restart"),
    double_row(glcs_param::rand_var_freq, "glcs.rand_var_freq", "0.0", "0.0", "1.0",
               "The frequency with which the decision heuristic tries to choose a random variable"),
    double_row(glcs_param::search_time_limit, "glcs.search_time_limit", "3600.0", "1.0", "864000.0",
               "Time limit for single search (sec) [reduce]"),
    double_row(glcs_param::simp_garbage_frac, "glcs.simp_garbage_frac", "0.5", "0.0", "2000000000.0",
               "The fraction of wasted memory allowed before a garbage collection is triggered during simplification. "
               "[Simp]"),
    double_row(glcs_param::var_decay, "glcs.var_decay", "0.8", "0.0", "1.0",
               "The variable activity decay factor (starting point)"),
};

// Stops the build when a row is missing, doubled or out of order. The ids run upwards by one, so a
// row's place follows from its id: glcs.adapt has id 3005 and stands at index 4, which is 3005 -
// 3001. A new option therefore needs its constant in the header and its row at the matching place.
// The id range in the message is plain text and has to be updated by hand.
static_assert(zb::store::ids_contiguous(c_rows), "GLCS owns the ids 3001 to 3056 without gaps");

}  // namespace

// Passes the whole table on, so a new row is registered without any change here. Setting a value
// by key works on what the manager holds, so this call has to come before the first such change.
// The table itself is constant: a changed value lives in the manager, and the text in c_rows
// remains the default.
void glcs_param::init_map(zb::store::i_param_manager& manager) { zb::store::register_rows(manager, c_rows); }

// Gives callers the same rows that registration and the readers use, so a listing built from it
// cannot drift away from them. The table lives as long as the program does, and its contents
// cannot be altered through this call, since c_rows is constexpr.
zb::store::param_rows glcs_param::rows() { return c_rows; }

// Meant for ids 3001 to 3003 and 3005 to 3024, the rows built with bool_row. Id 3004 lies between
// them but is an int row, so it belongs to get_int. The value is looked up on each call. Code that
// copies an option into a member, as a solver does when it initialises, does not notice a later
// change until it reads the option again.
bool glcs_param::get_bool(param id) { return zb::store::read_bool(c_rows, id); }

// Meant for id 3004 and ids 3025 to 3047. The largest upper bound in the table, 2000000000, still
// fits in a 32-bit int, whose maximum is 2147483647, but the sum of two such values may not, so
// widen before adding. For clause_lim and subsump_lim the value -1 means no limit, and a caller
// has to test for it before comparing sizes.
int glcs_param::get_int(param id) { return zb::store::read_int(c_rows, id); }

// Meant for ids 3048 to 3056. Defaults are decimal text, and values such as 0.95 have no exact
// binary form, so compare the results with < or > rather than for equality. search_time_limit is
// in seconds: its upper bound of 864000.0 is ten days, or 864000000000 microseconds, which needs a
// 64-bit integer once converted.
double glcs_param::get_double(param id) { return zb::store::read_double(c_rows, id); }

}  // namespace glcs
