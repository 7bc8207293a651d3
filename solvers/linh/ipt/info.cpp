/*
 * Turns status codes into words and a solve's result record into text lines. The two functions are
 * independent: the record prints its statuses as numbers, and a caller wanting words passes them
 * to StatusString. Neither changes its input or keeps state. The list of printed fields is written
 * out by hand, so a field added to Info appears only once a line is added here.
 */
#include "solvers/linh/ipt/info.h"

#include <ostream>

#include "solvers/linh/ipt/control.h"

namespace linh::ipt {

// Takes an int rather than IptStatus because Info stores its statuses as int, so values outside
// the enum can arrive.
std::string StatusString(int status) {
    switch (status) {
        // The enum is unscoped, so its constants convert to int as labels; two constants given the
        // same value would no longer compile here.
        case IPT_STATUS_not_run: return "not run";
        case IPT_STATUS_optimal: return "optimal";
        case IPT_STATUS_imprecise: return "imprecise";
        case IPT_STATUS_primal_infeas: return "primal infeas";
        case IPT_STATUS_dual_infeas: return "dual infeas";
        case IPT_STATUS_time_limit: return "time limit";
        case IPT_STATUS_iter_limit: return "iter limit";
        case IPT_STATUS_no_progress: return "no progress";
        case IPT_STATUS_failed: return "failed";
        case IPT_STATUS_debug: return "debug";
        // The numbering jumps from 10 to 1000 here, and values in between, such as 11, take the
        // default branch.
        case IPT_STATUS_solved: return "solved";
        case IPT_STATUS_out_of_memory: return "out of memory";
        case IPT_STATUS_internal_error: return "internal error";
        case IPT_STATUS_stopped: return "stopped";
        case IPT_STATUS_no_model: return "no model";
        // Without this branch an unlisted value would run off the end of a function that must
        // return a string.
        default: return "unknown";
    }
}

// Integers go straight to the stream and follow its flags: after std::hex, 10 prints as a. Doubles
// pass through Format with their own precision and notation, so the stream's settings for them
// have no effect. Lines end in '\n', which does not flush.
std::ostream& operator<<(std::ostream& os, const Info& info) {
    // Name and value are adjacent: a status of IPT_STATUS_optimal prints as info.status1.
    os << "info.status" << info.status << '\n';
    os << "info.status_ipm" << info.status_ipm << '\n';
    os << "info.status_crossover" << info.status_crossover << '\n';
    os << "info.errflag" << info.errflag << '\n';
    os << "info.num_var" << info.num_var << '\n';
    os << "info.num_constr" << info.num_constr << '\n';
    os << "info.num_entries" << info.num_entries << '\n';
    os << "info.num_rows_solver" << info.num_rows_solver << '\n';
    os << "info.num_cols_solver" << info.num_cols_solver << '\n';
    os << "info.num_entries_solver" << info.num_entries_solver << '\n';
    os << "info.dualized" << info.dualized << '\n';
    os << "info.dense_cols" << info.dense_cols << '\n';
    os << "info.dependent_rows" << info.dependent_rows << '\n';
    os << "info.dependent_cols" << info.dependent_cols << '\n';
    os << "info.rows_inconsistent" << info.rows_inconsistent << '\n';
    os << "info.cols_inconsistent" << info.cols_inconsistent << '\n';
    os << "info.primal_dropped" << info.primal_dropped << '\n';
    os << "info.dual_dropped" << info.dual_dropped << '\n';
    // Scientific, since small residuals would vanish in fixed notation: 3.4567e-9 prints as
    // 3.46e-09 but would be 0.00 with two fixed decimals.
    os << "info.abs_presidual" << Format(info.abs_presidual, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.abs_dresidual" << Format(info.abs_dresidual, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.rel_presidual" << Format(info.rel_presidual, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.rel_dresidual" << Format(info.rel_dresidual, 0, 2, std::ios_base::scientific) << '\n';
    // Eight decimals instead of two, so that close objectives stay apart: 1234.5678 and 1234.5679
    // print as 1.23456780e+03 and 1.23456790e+03, where two decimals would show 1.23e+03 for both.
    os << "info.pobjval" << Format(info.pobjval, 0, 8, std::ios_base::scientific) << '\n';
    os << "info.dobjval" << Format(info.dobjval, 0, 8, std::ios_base::scientific) << '\n';
    os << "info.rel_objgap" << Format(info.rel_objgap, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.complementarity" << Format(info.complementarity, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.normx" << Format(info.normx, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.normy" << Format(info.normy, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.normz" << Format(info.normz, 0, 2, std::ios_base::scientific) << '\n';
    // Same eight decimals as pobjval and dobjval, so the three can be compared digit by digit.
    os << "info.objval" << Format(info.objval, 0, 8, std::ios_base::scientific) << '\n';
    os << "info.primal_infeas" << Format(info.primal_infeas, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.dual_infeas" << Format(info.dual_infeas, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.iter" << info.iter << '\n';
    os << "info.kktiter1" << info.kktiter1 << '\n';
    os << "info.kktiter2" << info.kktiter2 << '\n';
    os << "info.basis_repairs" << info.basis_repairs << '\n';
    os << "info.updates_start" << info.updates_start << '\n';
    os << "info.updates_ipm" << info.updates_ipm << '\n';
    os << "info.updates_crossover" << info.updates_crossover << '\n';
    // Fixed with two decimals from here to time_symb_invert: 12.3456 prints as 12.35, and a time
    // below 0.005 as 0.00, so 0.00 does not prove that a step was skipped.
    os << "info.time_total" << Format(info.time_total, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_ipm1" << Format(info.time_ipm1, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_ipm2" << Format(info.time_ipm2, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_starting_basis" << Format(info.time_starting_basis, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_crossover" << Format(info.time_crossover, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_kkt_factorize" << Format(info.time_kkt_factorize, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_kkt_solve" << Format(info.time_kkt_solve, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_maxvol" << Format(info.time_maxvol, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr1" << Format(info.time_cr1, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr1_AAt" << Format(info.time_cr1_AAt, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr1_pre" << Format(info.time_cr1_pre, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr2" << Format(info.time_cr2, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr2_NNt" << Format(info.time_cr2_NNt, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr2_B" << Format(info.time_cr2_B, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_cr2_Bt" << Format(info.time_cr2_Bt, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.ftran_sparse" << Format(info.ftran_sparse, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.btran_sparse" << Format(info.btran_sparse, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_ftran" << Format(info.time_ftran, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_btran" << Format(info.time_btran, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_lu_invert" << Format(info.time_lu_invert, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_lu_update" << Format(info.time_lu_update, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.mean_fill" << Format(info.mean_fill, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.max_fill" << Format(info.max_fill, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.time_symb_invert" << Format(info.time_symb_invert, 0, 2, std::ios_base::fixed) << '\n';
    os << "info.maxvol_updates" << info.maxvol_updates << '\n';
    os << "info.maxvol_skipped" << info.maxvol_skipped << '\n';
    os << "info.maxvol_passes" << info.maxvol_passes << '\n';
    os << "info.tbl_nnz" << info.tbl_nnz << '\n';
    // Scientific again for the last four values, which keeps large ones short: 2500000000000
    // prints as 2.50e+12.
    os << "info.tbl_max" << Format(info.tbl_max, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.frobnorm_squared" << Format(info.frobnorm_squared, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.lambdamax" << Format(info.lambdamax, 0, 2, std::ios_base::scientific) << '\n';
    os << "info.volume_increase" << Format(info.volume_increase, 0, 2, std::ios_base::scientific) << '\n';
    // Returned so that further output can be chained.
    return os;
}

}  // namespace linh::ipt
