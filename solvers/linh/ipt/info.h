/*
 * Gives the solver its shared codes and one flat record of counters, norms and timings for a
 * solve. Info holds its statuses and errflag as plain int; the enums convert to int on their own,
 * while the way back needs a cast. A fresh or cleared record is all zeros, which reads as
 * IPT_STATUS_not_run with no IptError set.
 */
#pragma once
// The result record of one interior point solve, with the status values,
// error flags and basic statuses the whole solver uses.

#include <iosfwd>
#include <string>

namespace linh::ipt {

// The numbers are written to output by operator<< for Info, so renumbering changes what readers of
// that output see.
enum IptStatus : int {
    IPT_STATUS_not_run = 0,
    IPT_STATUS_optimal = 1,
    IPT_STATUS_imprecise = 2,
    IPT_STATUS_primal_infeas = 3,
    IPT_STATUS_dual_infeas = 4,
    IPT_STATUS_user_interrupt = 5,
    IPT_STATUS_time_limit = 6,
    IPT_STATUS_iter_limit = 7,
    IPT_STATUS_no_progress = 8,
    IPT_STATUS_failed = 9,
    IPT_STATUS_debug = 10,
    IPT_STATUS_solved = 1000,
    IPT_STATUS_out_of_memory = 1003,
    IPT_STATUS_internal_error = 1004,
    IPT_STATUS_stopped = 1005,
    IPT_STATUS_no_model = 1006,
};

// No constant is 0, so an errflag of 0 stands apart from every error here.
enum IptError : int {
    IPT_ERROR_argument_null = 102,
    IPT_ERROR_invalid_dimension = 103,
    IPT_ERROR_invalid_matrix = 104,
    IPT_ERROR_invalid_vector = 105,
    IPT_ERROR_invalid_basis = 107,
    IPT_ERROR_starting_point_dualized = 901,
    IPT_ERROR_interrupt_callback = 998,
    IPT_ERROR_interrupt_time = 999,
};

// Only the basic status is 0 and the rest are negative, so a sign test separates basic variables
// from the others.
enum IptBasicStatus : int {
    IPT_basic = 0,
    IPT_nonbasic_lb = -1,
    IPT_nonbasic_ub = -2,
    IPT_superbasic = -3,
};

// Every field has a zero initialiser, and a new one needs its own: without it a
// default-initialised local Info would hold an indeterminate value there.
struct Info {
    int status = 0;
    int status_ipm = 0;
    int status_crossover = 0;
    int errflag = 0;
    int num_var = 0;
    int num_constr = 0;
    int num_entries = 0;
    int num_rows_solver = 0;
    int num_cols_solver = 0;
    int num_entries_solver = 0;
    int dualized = 0;
    int dense_cols = 0;
    int centring_attempted = 0;
    int centring_succeeded = 0;
    int dependent_rows = 0;
    int dependent_cols = 0;
    int rows_inconsistent = 0;
    int cols_inconsistent = 0;
    int primal_dropped = 0;
    int dual_dropped = 0;
    double abs_presidual = 0.0;
    double abs_dresidual = 0.0;
    double rel_presidual = 0.0;
    double rel_dresidual = 0.0;
    double pobjval = 0.0;
    double dobjval = 0.0;
    double rel_objgap = 0.0;
    double complementarity = 0.0;
    double normx = 0.0;
    double normy = 0.0;
    double normz = 0.0;
    double objval = 0.0;
    double primal_infeas = 0.0;
    double dual_infeas = 0.0;
    int iter = 0;
    int kktiter1 = 0;
    int kktiter2 = 0;
    int basis_repairs = 0;
    int updates_start = 0;
    int updates_ipm = 0;
    int updates_crossover = 0;
    double time_total = 0.0;
    double time_ipm1 = 0.0;
    double time_ipm2 = 0.0;
    double time_starting_basis = 0.0;
    double time_crossover = 0.0;
    double time_kkt_factorize = 0.0;
    double time_kkt_solve = 0.0;
    double time_maxvol = 0.0;
    double time_cr1 = 0.0;
    double time_cr1_AAt = 0.0;
    double time_cr1_pre = 0.0;
    double time_cr2 = 0.0;
    double time_cr2_NNt = 0.0;
    double time_cr2_B = 0.0;
    double time_cr2_Bt = 0.0;
    double ftran_sparse = 0.0;
    double btran_sparse = 0.0;
    double time_ftran = 0.0;
    double time_btran = 0.0;
    double time_lu_invert = 0.0;
    double time_lu_update = 0.0;
    double mean_fill = 0.0;
    double max_fill = 0.0;
    double time_symb_invert = 0.0;
    int maxvol_updates = 0;
    int maxvol_skipped = 0;
    int maxvol_passes = 0;
    int tbl_nnz = 0;
    double tbl_max = 0.0;
    double frobnorm_squared = 0.0;
    double lambdamax = 0.0;
    double volume_increase = 0.0;

    // Assigns a freshly built record, so a new field is reset without a change here, and pointers
    // to this object stay valid.
    void clear() { *this = Info(); }
};

// The text of a status value; "unknown" for any value without one.
std::string StatusString(int status);
// One line "info.<field><value>" per field of the record.
std::ostream& operator<<(std::ostream& os, const Info& info);

}  // namespace linh::ipt
