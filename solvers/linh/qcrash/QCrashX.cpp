/*
 * Turns a given LP point into a basic solution by running the interior-point solver's crossover on
 * it. The LP is first converted to the solver's form, which may have extra slack columns, and the
 * point is extended and clamped to fit that form. Row slacks are then derived from the clamped
 * point, and crossover starts from these values, with duals if their sizes match. The result is
 * converted back and handed to the caller after each solver call and the conversion have
 * succeeded.
 */
#include "solvers/linh/qcrash/QCrashX.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "solvers/linh/ipt/lp_solver.h"
#include "solvers/linh/lp/HgIptConvert.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

std::size_t sz(int n) { return static_cast<std::size_t>(n); }

// Fixed settings for the crossover run; the debug level and the log options are what it takes from
// the caller.
ipt::Parameters crossoverParameters(const HgOptions& options) {
    ipt::Parameters p;
    p.print_interval = 60;
    p.time_limit = -1;
    p.report_basis_data = false;
    p.dualize = -1;
    p.scale = 1;
    p.ipm_iteration_limit = 300;
    p.ipm_feasibility_tolerance = 1e-6;
    p.ipm_optimality_tolerance = 1e-8;
    p.primal_drop_tolerance = 1e-9;
    p.dual_drop_tolerance = 1e-9;
    p.kkt_tolerance_factor = 0.3;
    p.crash_basis = 1;
    p.dependency_tolerance = 1e-6;
    p.volume_tolerance = 2.0;
    p.rows_per_slice = 10000;
    p.max_skipped_updates = 10;
    p.lu_kernel = 0;
    p.lu_pivot_tolerance = 0.0625;
    p.run_crossover = 1;
    p.start_crossover_tolerance = 1e-8;
    p.crossover_primal_tolerance = 1e-7;
    p.crossover_dual_tolerance = 1e-7;
    // Maps the development log level to the solver's: 3 becomes 4, 1 becomes 2, and any other
    // value, 2 included, becomes 0.
    p.debug_level = options.log_dev_level == 3 ? 4 : (options.log_dev_level == 1 ? 2 : 0);
    p.switch_iteration = -1;
    p.stop_at_switch = 0;
    p.maxvol_heuristic = 1;
    p.maxvol_max_passes = -1;
    p.run_centring = 0;
    p.max_centring_steps = 5;
    p.centring_ratio_tolerance = 100;
    p.centring_ratio_reduction = 1.5;
    p.centring_step_fraction = 0.5;
    p.linh_logging = true;
    // Stores a pointer into the caller's options, so these must outlive the use of the parameters.
    p.log_options = &options.log_options;
    return p;
}

}  // namespace

HgStatus callCrossover(const HgOptions& options, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                       HgModelStatus& model_status, HgInfo& info, HgCallback& callback) {
    const HgLogOptions& log_options = options.log_options;
    int num_col = 0;
    int num_row = 0;
    double offset = 0.0;
    std::vector<double> obj, col_lb, col_ub, Ax, rhs;
    std::vector<int> Ap, Ai;
    std::vector<char> constraint_type;
    fillInIptData(lp, num_col, num_row, offset, obj, col_lb, col_ub, Ap, Ai, Ax, rhs, constraint_type);

    ipt::LpSolver solver;
    solver.SetParameters(crossoverParameters(options));
    solver.SetCallback(&callback);
    if (solver.LoadModel(num_col, offset, obj.data(), col_lb.data(), col_ub.data(), num_row, Ap.data(), Ai.data(),
                         Ax.data(), rhs.data(), constraint_type.data()) != 0) {
        hgLogUser(log_options, HgLogType::kError, "Error loading ipm model\n");
        return HgStatus::kError;
    }

    // The caller's column values, then each ranged row's slack column at the
    // row's activity; every value is clamped into its column's bounds.
    std::vector<double> x(sz(num_col), 0.0);
    // A short col_value leaves the remaining columns at 0 and a long one is cut off. The clamp
    // below then moves a missing value into its bounds, for example from 0 to 1 for bounds [1, 4].
    const std::size_t lp_cols = std::min(sz(lp.num_col_), solution.col_value.size());
    std::copy_n(solution.col_value.begin(), lp_cols, x.begin());
    if (num_col > lp.num_col_) {
        std::vector<double> activity(sz(lp.num_row_), 0.0);
        const HgSparseMatrix& a = lp.a_matrix_;
        for (std::size_t j = 0; j < sz(lp.num_col_); ++j)
            for (int k = a.start_[j]; k < a.start_[j + 1]; ++k) activity[sz(a.index_[sz(k)])] += a.value_[sz(k)] * x[j];
        // Slack columns follow the LP's own columns and are matched to the ranged rows in
        // increasing row order, so this loop must walk the rows in the order in which the
        // conversion added those columns.
        std::size_t slack = sz(lp.num_col_);
        for (int row = 0; row < lp.num_row_; ++row)
            if (rowClass(lp, row) == IptRowClass::kRanged) x[slack++] = activity[sz(row)];
    }
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (x[j] < col_lb[j]) x[j] = col_lb[j];
        if (x[j] > col_ub[j]) x[j] = col_ub[j];
    }
    // Computed after the clamp, so that the slacks belong to the values actually passed on: s =
    // rhs - Ax over the solver's columns, slack columns included.
    std::vector<double> s = rhs;
    for (std::size_t j = 0; j < x.size(); ++j)
        for (int k = Ap[j]; k < Ap[j + 1]; ++k) s[sz(Ai[sz(k)])] -= Ax[sz(k)] * x[j];
    // Gives each slack the sign its row type allows. For a '<' row with rhs 5, activity 3 gives 2,
    // while activity 7 gives -2 and is raised to 0; rows that are neither '<' nor '>' get 0.
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (constraint_type[i] == '<')
            s[i] = std::max(s[i], 0.0);
        else if (constraint_type[i] == '>')
            s[i] = std::min(s[i], 0.0);
        else
            s[i] = 0.0;
    }

    // The sizes are compared with the solver's model, not the LP's. When ranged rows have added
    // columns, a col_dual with one entry per LP column is too short, and crossover starts from
    // primal values alone.
    const bool use_duals =
        solution.dual_valid && solution.col_dual.size() == sz(num_col) && solution.row_dual.size() == sz(num_row);
    int flag = 0;
    if (use_duals) {
        hgLogUser(log_options, HgLogType::kInfo, "Calling IPM crossover with primal and dual values\n");
        flag =
            solver.CrossoverFromStartingPoint(x.data(), s.data(), solution.row_dual.data(), solution.col_dual.data());
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Calling IPM crossover with only primal values\n");
        flag = solver.CrossoverFromStartingPoint(x.data(), s.data(), nullptr, nullptr);
    }
    if (flag != 0) {
        hgLogUser(log_options, HgLogType::kError, "IPM crossover error: flag = %d\n", flag);
        return HgStatus::kError;
    }
    const ipt::Info ipt_info = solver.GetInfo();
    // A negative count is treated as 0, so -1 plus 12 updates gives 12. The sum is made before the
    // status is examined, so runs that time out or fail are counted too.
    info.crossover_iteration_count = std::max(info.crossover_iteration_count, 0) + ipt_info.updates_crossover;
    const int status = ipt_info.status_crossover;
    // Basis and solution stay as the caller passed them in this case.
    if (status == ipt::IPT_STATUS_time_limit) {
        model_status = HgModelStatus::kTimeLimit;
        return HgStatus::kWarning;
    }
    if (status != ipt::IPT_STATUS_optimal && status != ipt::IPT_STATUS_imprecise) {
        hgLogUser(log_options, HgLogType::kError, "IPM crossover failed: status = %d\n", status);
        return HgStatus::kError;
    }

    // GetBasicSolution writes through raw pointers, so the vectors are given the solver's
    // dimensions, which can exceed those of the LP.
    IptSolution basic;
    basic.ipt_num_col = num_col;
    basic.ipt_num_row = num_row;
    basic.ipt_x.resize(sz(num_col));
    basic.ipt_slack.resize(sz(num_row));
    basic.ipt_z.resize(sz(num_col));
    basic.ipt_y.resize(sz(num_row));
    basic.ipt_row_status.resize(sz(num_row));
    basic.ipt_col_status.resize(sz(num_col));
    flag = solver.GetBasicSolution(basic.ipt_x.data(), basic.ipt_slack.data(), basic.ipt_y.data(), basic.ipt_z.data(),
                                   basic.ipt_row_status.data(), basic.ipt_col_status.data());
    if (flag != 0) {
        hgLogUser(log_options, HgLogType::kError, "IPM crossover getting basic solution: flag = %d\n", flag);
        return HgStatus::kError;
    }
    // The conversion works on copies, so a failure halfway cannot leave the caller with a new
    // basis and an old solution, or with parts of either.
    HgBasis new_basis = basis;
    HgSolution new_solution = solution;
    if (iptBasicSolutionToHgBasicSolution(log_options, lp, rhs, constraint_type, basic, new_basis, new_solution) !=
        HgStatus::kOk) {
        hgLogUser(log_options, HgLogType::kError,
                  "Failed to convert IPM basic solution to linh_solver basic solution\n");
        return HgStatus::kError;
    }
    basis = std::move(new_basis);
    solution = std::move(new_solution);
    info.basis_validity = basis.valid ? 1 : 0;
    // An imprecise result gets this far as well: its basis and solution have been handed over, and
    // the model status and the warning tell it apart.
    if (status == ipt::IPT_STATUS_optimal) {
        model_status = HgModelStatus::kOptimal;
        return HgStatus::kOk;
    }
    model_status = HgModelStatus::kUnknown;
    return HgStatus::kWarning;
}

}  // namespace linh
