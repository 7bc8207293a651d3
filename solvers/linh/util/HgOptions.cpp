/*
 * Builds the table that ties each option name to a member of an HgOptions object, together with
 * its help text, default and, for numbers, its range. Construction runs five registration steps in
 * a fixed order, and then points the log settings at the object's own switches. The records hold
 * addresses of members of one object, so copying rebuilds or keeps the target's own table and
 * transfers only the values. The object owns its records and frees them on destruction. Lookup,
 * checks and setters by name work on this table through the functions of HgOptionAccess.h.
 */
#include "solvers/linh/util/HgOptions.h"

#include <cstdio>
#include <utility>

namespace linh {

namespace {

// The largest feasibility and optimality tolerances (and integrality
// tolerance) the solver takes: beyond them a bound, a row or an integrality
// would hold for points far off it. The "linh." keys that set them take
// their ranges from these records.
constexpr double kLargestTolerance = 1.0;
// Rounding puts no number further than 0.5 from an integer, so a tolerance of 0.5 would accept
// everything as integral. With 0.1 as the ceiling, 2.95 may still pass as 3, but 2.5 can't.
constexpr double kLargestIntegralityTolerance = 0.1;

}  // namespace

// The caller names the record type, and the remaining arguments go unchanged to its constructor:
// name, help text, a flag, the address of the member, then the default, which for numbers stands
// between the lower and the upper bound. For example, 0, 5, 7 means a range of 0 to 7 with default
// 5. The template is defined in this source file, so other source files can't instantiate it.
template <typename Record, typename... Args>
void HgOptions::add(Args&&... args) {
    // The table holds plain owning pointers; deleteRecords() releases them, so a pointer taken
    // from the table must not be deleted elsewhere.
    records.push_back(new Record(std::forward<Args>(args)...));
}

// The solver choices, tolerances, objective limits, scaling and simplex strategies.
void HgOptions::addSolverRecords() {
    // Text records carry no range. Where an option has a fixed vocabulary, the accepted words are
    // kept with the access functions, so a new word has to be added there as well as in the help
    // text. data() passes a pointer without a length, so the help constant has to be
    // null-terminated.
    add<OptionRecordString>("presolve", kPresolveHelp.data(), false, &presolve, "auto");
    add<OptionRecordString>("solver", kSolverHelp.data(), false, &solver, "auto");
    add<OptionRecordString>("parallel", "Parallel option: <true> or <false> or <auto>", false, &parallel, "auto");
    // Zero is both the lower bound and the default, so the automatic choice applies until a
    // positive count is set, and negative counts are out of range.
    add<OptionRecordInt>("threads", "Maximum number of threads used by LINH Solver (0: automatic)", false, &threads, 0,
                         0, 2147483647);
    // The default is "true", not "auto" as for the three choices above, so crossover is requested
    // unless the user says otherwise.
    add<OptionRecordString>("run_crossover", "Run IPM crossover: <true> or <false> or <auto>", false, &run_crossover,
                            "true");
    // Infinity stands for no limit. It has to be the upper bound too, because a default outside
    // its own range would fail the consistency check of the table.
    add<OptionRecordDouble>("time_limit", "Time limit (seconds)", false, &time_limit, 0.0, kHgInf, kHgInf);
    add<OptionRecordString>("ranging", "Compute cost, bound, RHS and basic solution ranging: <true> or <false>", false,
                            &ranging, "false");
    // The limit itself already counts as infinite: with the default, a cost of 1e19 is finite and
    // one of 1e20 is not. The lower bound keeps users from declaring costs below 1e15 infinite.
    add<OptionRecordDouble>(
        "infinite_cost",
        "Limit on |cost coefficient|: values greater than or equal to this will be treated as infinite", false,
        &infinite_cost, 1e15, 1e20, kHgInf);
    add<OptionRecordDouble>(
        "infinite_bound",
        "Limit on |constraint bound|: values greater than or equal to this will be treated as infinite", false,
        &infinite_bound, 1e15, 1e20, kHgInf);
    // With the default, an entry of 1e-9 is treated as zero and one of 2e-9 is kept. The lower
    // bound is above zero, so the filter can be narrowed to 1e-12 but not turned off.
    add<OptionRecordDouble>(
        "small_matrix_value",
        "Lower limit on |matrix entries|: values less than or equal to this will be treated as zero", false,
        &small_matrix_value, 1e-12, 1e-9, kHgInf);
    // The lower bound of 1.0 means an entry of magnitude below 1 can't be declared infinite,
    // whatever the user picks.
    add<OptionRecordDouble>(
        "large_matrix_value",
        "Upper limit on |matrix entries|: values greater than or equal to this will be treated as infinite", false,
        &large_matrix_value, 1.0, 1e15, kHgInf);
    // The default equals that of the separate feasibility, residual and optimality tolerances
    // below, and only a value that differs from it takes over. Setting 1e-7 here while
    // primal_feasibility_tolerance is 1e-6 therefore leaves the latter in force, whereas 1e-8
    // replaces it. Changing this default alters which values count as a change.
    add<OptionRecordDouble>("kkt_tolerance",
                            "If changed from its default value, this tolerance is used for all feasibility and "
                            "optimality (Simplex Data) measures",
                            false, &kkt_tolerance, 1e-10, 1e-7, kLargestTolerance);
    // The floor of 1e-10, shared by the tolerances that follow, rules out zero and so an exact
    // comparison in floating point.
    add<OptionRecordDouble>("primal_feasibility_tolerance", "Primal feasibility tolerance", false,
                            &primal_feasibility_tolerance, 1e-10, 1e-7, kLargestTolerance);
    add<OptionRecordDouble>("dual_feasibility_tolerance", "Dual feasibility tolerance", false,
                            &dual_feasibility_tolerance, 1e-10, 1e-7, kLargestTolerance);
    add<OptionRecordDouble>("primal_residual_tolerance", "Primal residual tolerance", false, &primal_residual_tolerance,
                            1e-10, 1e-7, kLargestTolerance);
    add<OptionRecordDouble>("dual_residual_tolerance", "Dual residual tolerance", false, &dual_residual_tolerance,
                            1e-10, 1e-7, kLargestTolerance);
    add<OptionRecordDouble>("optimality_tolerance", "Optimality tolerance", false, &optimality_tolerance, 1e-10, 1e-7,
                            kLargestTolerance);
    // The defaults of this bound and of the target below are opposite infinities, each chosen so
    // that it can't end a run: the dual simplex objective doesn't rise past +infinity, and a
    // minimizing MIP search doesn't fall to -infinity.
    add<OptionRecordDouble>("objective_bound", "Objective bound for termination of the dual simplex solver", false,
                            &objective_bound, -kHgInf, kHgInf, kHgInf);
    add<OptionRecordDouble>("objective_target", "Objective target for termination of the MIP solver", false,
                            &objective_target, -kHgInf, -kHgInf, kHgInf);
    add<OptionRecordInt>("random_seed", "Random seed of the solver", false, &random_seed, 0, 0, 2147483647);
    // The value is an exponent: 3 scales by 8, -1 by 0.5, and the default 0 by 1, which leaves the
    // objective as it is. The range is symmetric and leaves out the smallest int, so any accepted
    // value can be negated without overflow.
    add<OptionRecordInt>("user_objective_scale", "Exponent of power-of-two objective scaling for model", false,
                         &user_objective_scale, -2147483647, 0, 2147483647);
    add<OptionRecordInt>("user_bound_scale", "Exponent of power-of-two bound scaling for model", false,
                         &user_bound_scale, -2147483647, 0, 2147483647);
    add<OptionRecordInt>("debug_level", "Debugging level", true, &debug_level, 0, 0, 3);
    add<OptionRecordInt>("analysis_level", "Analysis level", true, &analysis_level, 0, 128, 511);
    // The default is 1, the serial dual simplex, and not 0, the automatic choice, so the automatic
    // choice has to be asked for.
    add<OptionRecordInt>(
        "simplex_strategy",
        "Strategy for simplex solver 0 => auto; 1 => Dual (serial); 2 => Dual (SIP); 3 => Dual (PAMI); 4 => Primal",
        false, &simplex_strategy, 0, 1, 4);
    add<OptionRecordInt>(
        "simplex_scale_strategy",
        "Simplex scaling strategy: off / auto / equilibration (default) / forced equilibration / max value (0/1/2/3/4)",
        false, &simplex_scale_strategy, 0, 2, 4);
    add<OptionRecordInt>("simplex_crash_strategy", "Strategy for simplex crash: off / LTSSF / Bixby (0/1/2)", true,
                         &simplex_crash_strategy, 0, 0, 9);
    // Here -1 leaves the choice to the solver and 0 already names a method, Dantzig. Code that
    // tests for a user's choice must compare with -1, not with zero. The primal option below is
    // numbered the same way.
    add<OptionRecordInt>("simplex_dual_edge_weight_strategy",
                         "Strategy for simplex dual edge weights: Choose / Dantzig / Devex / Steepest Edge (-1/0/1/2)",
                         false, &simplex_dual_edge_weight_strategy, -1, -1, 2);
    add<OptionRecordInt>(
        "simplex_primal_edge_weight_strategy",
        "Strategy for simplex primal edge weights: Choose / Dantzig / Devex / Steepest Edge (-1/0/1/2)", false,
        &simplex_primal_edge_weight_strategy, -1, -1, 2);
    // The largest int serves as "no limit" here and in the other counters that have it as their
    // default. Zero is accepted as a real limit and doesn't mean unlimited.
    add<OptionRecordInt>("simplex_iteration_limit",
                         "Iteration limit for simplex solver when solving LPs, but not subproblems in the MIP solver",
                         false, &simplex_iteration_limit, 0, 2147483647, 2147483647);
    add<OptionRecordInt>("simplex_update_limit", "Limit on the number of simplex UPDATE operations", false,
                         &simplex_update_limit, 0, 5000, 2147483647);
    // Together with the maximum below, the defaults span the full range of 1 to 8. A change of the
    // ceiling has to be made in both records.
    add<OptionRecordInt>("simplex_min_concurrency", "Minimum level of concurrency in the parallel simplex", true,
                         &simplex_min_concurrency, 1, 1, 8);
    add<OptionRecordInt>("simplex_max_concurrency", "Maximum level of concurrency in the parallel simplex", false,
                         &simplex_max_concurrency, 1, 8, 8);
}

// Output, log and file options and the qCrash settings.
void HgOptions::addOutputRecords() {
    // This member and log_to_console are also read through pointers in log_options, so a change
    // made through the table takes effect in logging without any further call.
    add<OptionRecordBool>("output_flag", "Switches all solver output on or off", false, &output_flag, true);
    add<OptionRecordBool>("log_to_console", "Switches console logging on or off", false, &log_to_console, true);
    add<OptionRecordBool>("timeless_log", "Suppresses time-based data in log lines", true, &timeless_log, false);
    add<OptionRecordBool>("verbose_presolve_log", "Detailed presolve log", true, &verbose_presolve_log, false);
    // Setting this option by name also switches the open stream, through hgOpenLogFile().
    // Assigning the member directly changes only the stored name, and the log keeps going where it
    // went before.
    add<OptionRecordString>("log_file", "Name of the log file; empty: no log file", false, &log_file,
                            kHgFilenameDefault);
    add<OptionRecordInt>("write_solution_style",
                         "Style of solution file (raw = computer-readable, pretty = human-readable): -1 => LINH Solver "
                         "old raw (deprecated); 0 => LINH Solver raw; 1 => LINH Solver pretty; 2 => Glpsol raw; 3 => "
                         "Glpsol pretty; 4 => LINH Solver sparse raw",
                         false, &write_solution_style, -1, 0, 4);
    // Zero and the negative values are codes, and positive values are row positions. In a model
    // with 10 rows, 3 places the cost row at location 3 and 25 places it last. The row count isn't
    // known when the option is set, so the upper bound can't depend on it.
    add<OptionRecordInt>("glpsol_cost_row_location",
                         "Location of cost row for Glpsol file: -2 => Last; -1 => None; 0 => None if empty, otherwise "
                         "data file location; 1 <= n <= num_row => Location n; n > num_row => Last",
                         false, &glpsol_cost_row_location, -2, 0, 2147483647);
    add<OptionRecordBool>("qcrash", "Run qCrash", true, &qcrash, false);
    add<OptionRecordBool>("qcrash_dualize", "Dualize for qCrash", true, &qcrash_dualize, false);
    add<OptionRecordString>("qcrash_strategy", "QCrash strategy name", true, &qcrash_strategy, "ICA");
    add<OptionRecordDouble>("qcrash_starting_weight", "QCrash starting weight", true, &qcrash_starting_weight, 1e-10,
                            0.001, 1e50);
    add<OptionRecordInt>("qcrash_iterations", "QCrash iterations", true, &qcrash_iterations, 0, 30, 200);
    add<OptionRecordInt>("qcrash_approx_iter", "QCrash approximate minimization iterations", true, &qcrash_approx_iter,
                         0, 50, 100);
    add<OptionRecordBool>("qcrash_exact", "Exact subproblem solution for qCrash", true, &qcrash_exact, false);
    add<OptionRecordBool>("qcrash_breakpoints", "QCrash breakpoints switch", true, &qcrash_breakpoints, false);
    // The text setter lower-cases values except for options it knows by name to hold file names. A
    // new file option must be made known to possibleLowerCaseOptionValue(), or its path would be
    // changed on file systems that distinguish case.
    add<OptionRecordString>("read_solution_file", "Name of a solution file to read; empty: none", false,
                            &read_solution_file, kHgFilenameDefault);
    add<OptionRecordString>("read_basis_file", "Name of a basis file to read; empty: none", false, &read_basis_file,
                            kHgFilenameDefault);
    add<OptionRecordString>("write_model_file", "Name of the model file to write; empty: none", false,
                            &write_model_file, kHgFilenameDefault);
    add<OptionRecordString>("write_solution_file", "Name of the solution file to write; empty: none", false,
                            &write_solution_file, kHgFilenameDefault);
    add<OptionRecordString>("write_basis_file", "Name of the basis file to write; empty: none", false,
                            &write_basis_file, kHgFilenameDefault);
    add<OptionRecordString>("write_presolved_model_file", "Name of the presolved model file to write; empty: none",
                            false, &write_presolved_model_file, kHgFilenameDefault);
    add<OptionRecordString>("write_iis_model_file", "Name of the IIS model file to write; empty: none", false,
                            &write_iis_model_file, kHgFilenameDefault);
}

// The MIP search, its limits and heuristics.
void HgOptions::addMipRecords() {
    add<OptionRecordBool>("mip_detect_symmetry", "Detect MIP symmetry", false, &mip_detect_symmetry, true);
    add<OptionRecordBool>("mip_allow_restart", "Permit MIP restarts", false, &mip_allow_restart, true);
    add<OptionRecordInt>("mip_max_nodes", "Node limit of the MIP solver", false, &mip_max_nodes, 0, 2147483647,
                         2147483647);
    add<OptionRecordInt>("mip_max_stall_nodes", "MIP solver max number of nodes where estimate is above cutoff bound",
                         false, &mip_max_stall_nodes, 0, 2147483647, 2147483647);
    add<OptionRecordInt>("mip_max_start_nodes", "MIP solver max number of nodes when completing a partial MIP start",
                         false, &mip_max_start_nodes, 0, 500, 2147483647);
    add<OptionRecordBool>("mip_improving_solution_save", "Save improving MIP solutions", false,
                          &mip_improving_solution_save, false);
    add<OptionRecordBool>("mip_improving_solution_report_sparse", "Report improving MIP solutions in sparse format",
                          false, &mip_improving_solution_report_sparse, false);
    add<OptionRecordString>("mip_improving_solution_file", "File for reporting improving MIP solutions; empty: none",
                            false, &mip_improving_solution_file, kHgFilenameDefault);
    // Unlike the solution files above, this one is an input for debugging: a reduction or cut that
    // excludes the known feasible point shows where the search went wrong.
    add<OptionRecordString>("mip_known_point_file",
                            "File of a feasible point the MIP solver checks every reduction, cut, conflict, bound "
                            "change and pruned node against (debugging); empty: none",
                            false, &mip_known_point_file, kHgFilenameDefault);
    add<OptionRecordBool>("mip_root_presolve_only", "Apply MIP presolve at the root node only", false,
                          &mip_root_presolve_only, false);
    add<OptionRecordInt>("mip_lifting_for_probing", "Level of lifting used in probing", false, &mip_lifting_for_probing,
                         -1, -1, 2147483647);
    add<OptionRecordInt>("mip_max_leaves", "Limit on the number of leaf nodes of the MIP solver", false,
                         &mip_max_leaves, 0, 2147483647, 2147483647);
    // The lower bound is 1, not 0 as for the node and leaf limits, because this counts solutions
    // found before stopping, and a limit of zero would be met before the search had any.
    add<OptionRecordInt>("mip_max_improving_sols",
                         "Limit on the number of improving solutions found to stop the MIP solver prematurely", false,
                         &mip_max_improving_sols, 1, 2147483647, 2147483647);
    add<OptionRecordInt>(
        "mip_lp_age_limit",
        "Maximal age of dynamic LP rows before they are removed from the LP relaxation in the MIP solver", false,
        &mip_lp_age_limit, 0, 10, 32767);
    add<OptionRecordInt>("mip_pool_age_limit", "Maximal age of rows in the MIP solver cutpool before they are deleted",
                         false, &mip_pool_age_limit, 0, 30, 1000);
    add<OptionRecordInt>("mip_pool_soft_limit",
                         "Soft limit on the number of rows in the MIP solver cutpool for dynamic age adjustment", false,
                         &mip_pool_soft_limit, 1, 10000, 2147483647);
    // At zero no observations are needed, so pseudo costs count as reliable from the start; at the
    // default, a variable needs 8 observations first.
    add<OptionRecordInt>("mip_pscost_minreliable",
                         "Minimal number of observations before MIP solver pseudo costs are considered reliable", false,
                         &mip_pscost_minreliable, 0, 8, 2147483647);
    add<OptionRecordInt>("mip_min_cliquetable_entries_for_parallelism",
                         "Minimal number of entries in the MIP solver cliquetable before neighbourhood queries of the "
                         "conflict graph use parallel processing",
                         false, &mip_min_cliquetable_entries_for_parallelism, 0, 100000, 2147483647);
    add<OptionRecordInt>("mip_report_level", "MIP reporting level", true, &mip_report_level, 0, 1, 2);
    // With the default, 2.9999995 counts as 3, being 5e-7 away, while 2.99999 is 1e-5 away and
    // stays fractional. The ceiling is tighter than that of the other tolerances.
    add<OptionRecordDouble>("mip_feasibility_tolerance", "MIP integrality tolerance", false, &mip_feasibility_tolerance,
                            1e-10, 1e-6, kLargestIntegralityTolerance);
    add<OptionRecordDouble>("mip_heuristic_effort", "Effort spent on MIP heuristics", false, &mip_heuristic_effort, 0.0,
                            0.05, 1.0);
    add<OptionRecordBool>("mip_heuristic_run_feasibility_jump", "Run the feasibility jump heuristic", false,
                          &mip_heuristic_run_feasibility_jump, true);
    add<OptionRecordBool>("mip_heuristic_run_ls_mip", "Run the local MIP heuristic", false, &mip_heuristic_run_ls_mip,
                          false);
    add<OptionRecordInt>("mip_heuristic_ls_mip_repeat", "How many times the local MIP heuristic is called", false,
                         &mip_heuristic_ls_mip_repeat, 0, 1, 2147483647);
    // The upper bound of this and of the next timeout is one day in seconds, 24 * 3600 = 86400, so
    // infinity isn't accepted here as it is for time_limit.
    add<OptionRecordDouble>("mip_heuristic_ls_mip_rel_timeout",
                            "Relative timeout in seconds between current time stamp and last best solution time stamp",
                            false, &mip_heuristic_ls_mip_rel_timeout, 0.0, 1.0, 86400.0);
    add<OptionRecordDouble>("mip_heuristic_ls_mip_abs_timeout", "Time limit of each local MIP run", false,
                            &mip_heuristic_ls_mip_abs_timeout, 0.0, 60.0, 86400.0);
    // The unit is percent, so the default asks for 0.05 percent per second and not 5 percent. This
    // is why the upper bound is 100 and not 1.
    add<OptionRecordDouble>(
        "mip_heuristic_ls_mip_speed_lb",
        "Lower bound of an expected convergence speed for local MIP heuristic run (in percents per second)", false,
        &mip_heuristic_ls_mip_speed_lb, 0.0, 0.05, 100.0);
    add<OptionRecordBool>("mip_heuristic_run_rins", "Run the RINS heuristic", false, &mip_heuristic_run_rins, true);
    add<OptionRecordBool>("mip_heuristic_run_rens", "Run the RENS heuristic", false, &mip_heuristic_run_rens, true);
    add<OptionRecordBool>("mip_heuristic_run_root_reduced_cost", "Run the root reduced-cost heuristic", false,
                          &mip_heuristic_run_root_reduced_cost, true);
    add<OptionRecordBool>("mip_heuristic_run_zi_round", "Run the ZI round heuristic", false,
                          &mip_heuristic_run_zi_round, false);
    add<OptionRecordBool>("mip_heuristic_run_shifting", "Run the shifting heuristic", false,
                          &mip_heuristic_run_shifting, false);
    add<OptionRecordBool>("mip_allow_cut_separation_at_nodes", "Permit cut separation at nodes other than the root",
                          false, &mip_allow_cut_separation_at_nodes, true);
    // With an upper bound of 1000 and a lower bound of 999.95 the relative gap is 0.05 / 1000 =
    // 5e-5, which is within the default. With 999.8 it is 2e-4, which is not.
    add<OptionRecordDouble>(
        "mip_rel_gap",
        "Tolerance on relative gap, |ub-lb|/|ub|, to determine whether optimality has been reached for a MIP instance",
        false, &mip_rel_gap, 0.0, 1e-4, kHgInf);
    // The relative measure becomes very strict when the objective is near zero. With the defaults
    // the two tolerances agree at |ub| = 0.01, where 1e-4 * 0.01 = 1e-6; for smaller |ub| the
    // absolute one is the looser.
    add<OptionRecordDouble>("mip_abs_gap",
                            "Tolerance on absolute gap of MIP, |ub-lb|, to determine whether optimality has been "
                            "reached for a MIP instance",
                            false, &mip_abs_gap, 0.0, 1e-6, kHgInf);
    add<OptionRecordDouble>("mip_min_logging_interval", "Minimum interval between MIP log lines", false,
                            &mip_min_logging_interval, 0.0, 5.0, kHgInf);
    add<OptionRecordString>("mip_lp_solver", "MIP LP solver option: <auto>, <simplex>, <ipm> or <ipm2>", false,
                            &mip_lp_solver, "auto");
    // The vocabulary is that of mip_lp_solver without "simplex", since this option picks among
    // interior point solvers only. The two have separate checks, so a new interior point name has
    // to be added to both.
    add<OptionRecordString>("mip_ipm_solver", "MIP IPM solver option: <auto>, <ipm> or <ipm2>", false, &mip_ipm_solver,
                            "auto");
}

// Interior point, first-order, QP and IIS settings and the developer switches.
void HgOptions::addMethodRecords() {
    // Both the floor and the default are tighter than those of the simplex tolerances, 1e-12 and
    // 1e-8 against 1e-10 and 1e-7.
    add<OptionRecordDouble>("ipm_optimality_tolerance", "IPM optimality tolerance", false, &ipm_optimality_tolerance,
                            1e-12, 1e-8, kLargestTolerance);
    add<OptionRecordBool>("mip_search_simulate_concurrency", "Simulate MIP search concurrency on a single thread",
                          false, &mip_search_simulate_concurrency, false);
    add<OptionRecordInt>("ipm_iteration_limit", "IPM iteration limit", false, &ipm_iteration_limit, 0, 2147483647,
                         2147483647);
    // useVodo() returns false in this build, so these settings don't lead to that solver being
    // chosen. Their records still let the names be found and the values be read, set and copied
    // like the others.
    add<OptionRecordString>("vodo_system", "VoDO Newton system option: <auto>, <augmented> or <normaleq>", false,
                            &vodo_system, "auto");
    add<OptionRecordString>("vodo_parallel_type", "VoDO parallelism option: <tree>, <node> or <both>", false,
                            &vodo_parallel_type, "both");
    add<OptionRecordString>("vodo_ordering", "VoDO matrix reordering option: <auto>, <metis>, <amd> or <rcm>", false,
                            &vodo_ordering, "auto");
    add<OptionRecordInt>("vodo_block_size", "Block size for dense linear algebra within VoDO", false, &vodo_block_size,
                         0, 128, 2147483647);
    add<OptionRecordInt>("pdlp_iteration_limit", "PDLP iteration limit", false, &pdlp_iteration_limit, 0, 2147483647,
                         2147483647);
    // The value is a sum of flags. The default 5 is 1 + 4, Ruiz and PC scaling together; 7 turns
    // on all three, and 0 none. A further mode would need the value 8 and an upper bound of 15.
    add<OptionRecordInt>("pdlp_scaling_mode", "Scaling mode for PDLP solver (default = 5): 1 => Ruiz; 2 => L2; 4 => PC",
                         false, &pdlp_scaling_mode, 0, 5, 7);
    add<OptionRecordInt>("pdlp_ruiz_iterations", "Number of Ruiz scaling iterations of PDLP", false,
                         &pdlp_ruiz_iterations, 0, 10, 2147483647);
    add<OptionRecordInt>("pdlp_restart_strategy",
                         "Restart strategy for PDLP solver: 0 => off; 1 => fixed; 2 => adaptive; 3 => Halpern", false,
                         &pdlp_restart_strategy, 0, 2, 3);
    add<OptionRecordInt>("pdlp_folpc_restart_method",
                         "Restart mode of the first-order LP solver: 0 => none; 1 => GPU (default); 2 => CPU", false,
                         &pdlp_folpc_restart_method, 0, 1, 2);
    add<OptionRecordInt>("pdlp_step_size_strategy",
                         "Step size strategy for PDLP solver: 0 => fixed; 1 => adaptive; 2 => Malitsky-Pock; 3 => PID",
                         false, &pdlp_step_size_strategy, 0, 1, 3);
    add<OptionRecordDouble>("pdlp_optimality_tolerance", "PDLP optimality tolerance", false, &pdlp_optimality_tolerance,
                            1e-10, 1e-7, kLargestTolerance);
    add<OptionRecordBool>("qp_allow_hot_start", "Allow the active-set QP solver to hot start", false,
                          &qp_allow_hot_start, false);
    add<OptionRecordInt>("qp_iteration_limit", "Iteration limit of the active-set QP solver", false,
                         &qp_iteration_limit, 0, 2147483647, 2147483647);
    add<OptionRecordInt>("qp_nullspace_limit", "Nullspace limit of the active-set QP solver", false,
                         &qp_nullspace_limit, 0, 4000, 2147483647);
    add<OptionRecordDouble>("qp_regularization_value",
                            "Regularization value added to the Hessian in the active-set QP solver", false,
                            &qp_regularization_value, 0.0, 1e-7, kHgInf);
    // The nonzero codes are flags to be added up: 6 is 2 + 4, the elastic LP with columns
    // prioritised. The upper bound 31 is 1 + 2 + 4 + 8 + 16, so a new flag has to raise it. Zero
    // sets no flag and leaves just the light test.
    add<OptionRecordInt>("iis_strategy",
                         "Strategy for IIS calculation: 0 => Light test; 1 => Try dual ray; 2 => Try elastic LP; 4 => "
                         "Prioritise columns; 8 => Find true IIS; 16 => Find relaxation IIS for MIP",
                         false, &iis_strategy, 0, 0, 31);
    add<OptionRecordDouble>("iis_time_limit", "Time limit for computing IIS (seconds)", false, &iis_time_limit, 0.0,
                            kHgInf, kHgInf);
    add<OptionRecordBool>("blend_multi_objectives", "Blend multiple objectives or apply lexicographically", false,
                          &blend_multi_objectives, true);
    // log_options holds the address of this member, so a new level applies to messages logged
    // after it is set.
    add<OptionRecordInt>("log_dev_level",
                         "Output development messages: 0 => none; 1 => info; 2 => detailed; 3 => verbose", true,
                         &log_dev_level, 0, 0, 3);
    add<OptionRecordBool>("solve_relaxation", "Solve the relaxation of discrete model components", true,
                          &solve_relaxation, false);
    add<OptionRecordBool>("allow_unbounded_or_infeasible", "Allow the model status \"unbounded or infeasible\"", true,
                          &allow_unbounded_or_infeasible, false);
    add<OptionRecordBool>("use_implied_bounds_from_presolve", "Use relaxed implied bounds from presolve", true,
                          &use_implied_bounds_from_presolve, false);
    add<OptionRecordBool>("lp_presolve_requires_basis_postsolve",
                          "Prevents LP presolve steps for which postsolve cannot maintain a basis", true,
                          &lp_presolve_requires_basis_postsolve, true);
    add<OptionRecordBool>("mps_parser_type_free", "Use the free-format MPS reader", true, &mps_parser_type_free, true);
    add<OptionRecordBool>("use_warm_start", "Use any warm start that is available", true, &use_warm_start, true);
    add<OptionRecordBool>("write_matrix_image", "Write an image of the constraint matrix to a file", true,
                          &write_matrix_image, false);
    add<OptionRecordBool>("write_hessian_image", "Write an image of the Hessian to a file", true, &write_hessian_image,
                          false);
}

// Advanced tuning of scaling, dualizing, simplex, presolve, factor and centring.
void HgOptions::addTuningRecords() {
    add<OptionRecordInt>("keep_n_rows",
                         "For multiple N-rows in MPS files: delete rows / delete entries / keep rows (-1/0/1)", true,
                         &keep_n_rows, -1, -1, 1);
    add<OptionRecordInt>("cost_scale_factor", "Scaling factor for costs", true, &cost_scale_factor, -20, 0, 20);
    // The number is the exponent of the factor: the default 20 permits factors up to 2^20 =
    // 1048576.
    add<OptionRecordInt>("allowed_matrix_scale_factor",
                         "Largest power-of-two factor permitted when scaling the constraint matrix", true,
                         &allowed_matrix_scale_factor, 0, 20, 30);
    // The default 0 permits no factor above 2^0 = 1, so costs aren't scaled up unless this is
    // raised.
    add<OptionRecordInt>("allowed_cost_scale_factor", "Largest power-of-two factor permitted when scaling the costs",
                         true, &allowed_cost_scale_factor, 0, 0, 20);
    add<OptionRecordInt>("ipt_dualize_strategy", "Dualizing strategy before IPM", true, &ipt_dualize_strategy, -1, 2,
                         3);
    add<OptionRecordInt>("simplex_dualize_strategy", "Dualizing strategy before simplex", true,
                         &simplex_dualize_strategy, -1, -1, 1);
    add<OptionRecordInt>("simplex_permute_strategy", "Permuting strategy before simplex", true,
                         &simplex_permute_strategy, -1, -1, 1);
    add<OptionRecordInt>("max_dual_simplex_cleanup_level", "Maximum level of dual simplex cleanup", true,
                         &max_dual_simplex_cleanup_level, 0, 1, 2147483647);
    add<OptionRecordInt>("max_dual_simplex_phase1_cleanup_level", "Maximum level of dual simplex phase 1 cleanup", true,
                         &max_dual_simplex_phase1_cleanup_level, 0, 2, 2147483647);
    add<OptionRecordInt>("simplex_price_strategy", "PRICE strategy of the simplex", true, &simplex_price_strategy, 0, 3,
                         3);
    add<OptionRecordInt>("simplex_unscaled_solution_strategy", "Strategy for solving the unscaled LP in the simplex",
                         true, &simplex_unscaled_solution_strategy, 0, 1, 2);
    add<OptionRecordBool>("simplex_initial_condition_check", "Check the condition of the initial basis in the simplex",
                          true, &simplex_initial_condition_check, true);
    add<OptionRecordBool>("no_unnecessary_rebuild_refactor", "No unnecessary refactorization on simplex rebuild", true,
                          &no_unnecessary_rebuild_refactor, true);
    // A condition number is at least 1, which is why the range starts there: a smaller tolerance
    // would reject even a perfectly conditioned basis.
    add<OptionRecordDouble>("simplex_initial_condition_tolerance", "Tolerance on the condition of the initial basis",
                            true, &simplex_initial_condition_tolerance, 1.0, 1e14, kHgInf);
    add<OptionRecordDouble>("rebuild_refactor_solution_error_tolerance",
                            "Tolerance on the solution error when refactorization on rebuild is considered", true,
                            &rebuild_refactor_solution_error_tolerance, -kHgInf, 1e-8, kHgInf);
    // With infinity as the default, no finite weight error exceeds the tolerance.
    add<OptionRecordDouble>("dual_steepest_edge_weight_error_tolerance",
                            "Tolerance on dual steepest-edge weight errors", true,
                            &dual_steepest_edge_weight_error_tolerance, 0.0, kHgInf, kHgInf);
    add<OptionRecordDouble>("dual_steepest_edge_weight_log_error_threshold",
                            "Threshold on dual steepest edge weight errors for Devex switch", true,
                            &dual_steepest_edge_weight_log_error_threshold, 1.0, 10.0, kHgInf);
    // Zero, the lower bound, doubles as the off switch. One leaves the size of the perturbation as
    // computed, and 2 would double it. The primal bound perturbation below follows the same
    // scheme.
    add<OptionRecordDouble>("dual_simplex_cost_perturbation_multiplier",
                            "Dual simplex cost perturbation multiplier: 0 => no perturbation", true,
                            &dual_simplex_cost_perturbation_multiplier, 0.0, 1.0, kHgInf);
    add<OptionRecordDouble>("primal_simplex_bound_perturbation_multiplier",
                            "Primal simplex bound perturbation multiplier: 0 => no perturbation", true,
                            &primal_simplex_bound_perturbation_multiplier, 0.0, 1.0, kHgInf);
    add<OptionRecordDouble>("dual_simplex_pivot_growth_tolerance", "Dual simplex pivot growth tolerance", true,
                            &dual_simplex_pivot_growth_tolerance, 1e-12, 1e-9, kHgInf);
    add<OptionRecordDouble>("presolve_pivot_threshold", "Factorization pivot threshold for substitutions in presolve",
                            true, &presolve_pivot_threshold, 0.0008, 0.01, 0.5);
    // Only -1 lifts the limit. Zero is a real limit that permits no reductions, so code must not
    // treat it as unset.
    add<OptionRecordInt>("presolve_reduction_limit", "Limit on number of presolve reductions -1 => no limit", true,
                         &presolve_reduction_limit, -1, -1, 2147483647);
    add<OptionRecordInt>("restart_presolve_reduction_limit",
                         "Limit on number of further presolve reductions on restart in MIP solver -1 => no limit, "
                         "otherwise, must be positive",
                         true, &restart_presolve_reduction_limit, -1, -1, 2147483647);
    // Each set bit forbids one rule, so 5 = 1 + 4 forbids the rules of bits 0 and 2, and the
    // default forbids none. The upper bound has the 31 low bits set, so any combination of them is
    // accepted.
    add<OptionRecordInt>("presolve_rule_off", "Bit mask of presolve rules that are not allowed", true,
                         &presolve_rule_off, 0, 0, 2147483647);
    add<OptionRecordInt>("presolve_rule_test", "Presolve rule to test, for development", true, &presolve_rule_test, 0,
                         0, 19);
    add<OptionRecordBool>("presolve_rule_logging", "Log the effectiveness of presolve rules for LP", true,
                          &presolve_rule_logging, false);
    add<OptionRecordBool>("presolve_remove_slacks", "Remove slacks after presolve", true, &presolve_remove_slacks,
                          false);
    add<OptionRecordInt>("presolve_substitution_maxfillin", "Maximal fill-in allowed for substitutions in presolve",
                         true, &presolve_substitution_maxfillin, 0, 10, 2147483647);
    // In threshold pivoting a candidate must reach this fraction of the largest entry it is
    // compared with. At 0.1, with a largest entry of 8, candidates below 0.8 are refused. Larger
    // values favour stability, smaller ones sparsity.
    add<OptionRecordDouble>("factor_pivot_threshold", "Factorization pivot threshold", true, &factor_pivot_threshold,
                            0.0008, 0.1, 0.5);
    add<OptionRecordDouble>("factor_pivot_tolerance", "Factorization pivot tolerance", true, &factor_pivot_tolerance,
                            0.0, 1e-10, 1.0);
    add<OptionRecordDouble>("start_crossover_tolerance", "Tolerance to be met before IPM crossover starts", true,
                            &start_crossover_tolerance, 1e-12, 1e-8, kLargestTolerance);
    add<OptionRecordBool>("use_original_HFactor_logic", "Use original HgFactor logic for sparse vs hyper-sparse TRANs",
                          true, &use_original_HFactor_logic, true);
    add<OptionRecordBool>("less_infeasible_DSE_check", "Check whether the LP is a candidate for less-infeasible DSE",
                          true, &less_infeasible_DSE_check, true);
    add<OptionRecordBool>("less_infeasible_DSE_choose_row",
                          "Use less-infeasible DSE when the LP has the right properties", true,
                          &less_infeasible_DSE_choose_row, true);
    add<OptionRecordBool>("run_centring", "Perform centring steps", true, &run_centring, false);
    // The help text quotes the default here and in the next record, so a changed default has to be
    // changed in both places.
    add<OptionRecordInt>("max_centring_steps",
                         "Maximum number of steps to use (default = 5) when computing the analytic centre", true,
                         &max_centring_steps, 0, 5, 2147483647);
    // The ratio measures how uneven the products are; it is 1 when all are equal. Products between
    // 0.5 and 20 give 40 and stop the steps at the default of 100, while products between 0.1 and
    // 20 give 200 and go on.
    add<OptionRecordDouble>(
        "centring_ratio_tolerance",
        "Centring stops when the ratio max(x_j*s_j) / min(x_j*s_j) is below this tolerance (default = 100)", true,
        &centring_ratio_tolerance, 0.0, 100.0, kHgInf);
}

// One record per option, in registration order; each writes its default.
void HgOptions::initRecords() {
    // The reservation only avoids repeated growth of the vector. A count that differs from the
    // constant loses no record, since push_back still grows the table when needed.
    records.reserve(kHgNumOptions);
    // The order of these calls, and of the records within them, fixes the index at which
    // getOptionIndex() finds an option, so moving a record changes the indices of those after it.
    addSolverRecords();
    addOutputRecords();
    addMipRecords();
    addMethodRecords();
    addTuningRecords();
    log_options.clear();
    // A log file named before the table was built is started afresh; one that
    // cannot be opened leaves no stream.
    if (!log_file.empty()) log_options.log_stream = std::fopen(log_file.c_str(), "w");
    // The pointers are set after clear(), so that clearing the log settings can't undo them.
    setLogOptions();
}

// Lets the log settings read three options through their addresses instead of copies, so they
// follow later changes by themselves. The addresses belong to this object, so this must be run
// again after anything that could have overwritten log_options with another object's, and the
// settings must not be used after this object is gone.
void HgOptions::setLogOptions() {
    log_options.output_flag = &output_flag;
    log_options.log_to_console = &log_to_console;
    log_options.log_dev_level = &log_dev_level;
}

HgOptions::HgOptions() {
    initRecords();
    setLogOptions();
}

// The base is default-constructed on purpose: building the records writes defaults into the
// members, which would overwrite values copied earlier. So the table comes first, then the values.
// The last call makes sure that logging reads the switches of this copy and not those of the
// source.
HgOptions::HgOptions(const HgOptions& other) : HgOptionsStruct() {
    initRecords();
    HgOptionsStruct::operator=(other);
    setLogOptions();
}

// Copies the values but keeps the target's own records, because those point at the target's
// members. For the same reason the record table must not become part of HgOptionsStruct: two
// objects would then delete the same records. The values are taken as they are, without the checks
// that passLocalOptions() makes.
HgOptions& HgOptions::operator=(const HgOptions& other) {
    // Self-assignment has nothing to transfer.
    if (this == &other) return *this;
    // An object whose records were deleted gets a new table here. It has to happen before the
    // values are copied, since registration resets the members to their defaults.
    if (records.empty()) initRecords();
    HgOptionsStruct::operator=(other);
    // Both objects then hold the same stream pointer, so closing it through one of them ends
    // logging to it for the other as well.
    log_options.log_stream = other.log_options.log_stream;
    setLogOptions();
    return *this;
}

// Releases the records only; its body doesn't close the log stream, which may be shared with
// another object after an assignment.
HgOptions::~HgOptions() { deleteRecords(); }

// Deletes through the base pointer, which needs a virtual destructor in OptionRecord because the
// records are of derived types. Emptying the table afterwards makes a second call harmless and
// tells operator= that the records have to be built again.
void HgOptions::deleteRecords() {
    for (OptionRecord* record : records) delete record;
    records.clear();
}

}  // namespace linh
