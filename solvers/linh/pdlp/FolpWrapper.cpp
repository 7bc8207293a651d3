/*
 * Solves a linear program with the FOLP-C first-order method and translates between the two sides'
 * data. formulateLP_hg rewrites the rows as equalities followed by >= rows, and runFolp then takes
 * the norms, scales, builds the problem, allocates the solver and starts the iteration, in that
 * order. Results are written straight into the caller's solution, with the row renumbering and row
 * kinds passed along. solveLpFolpWithFiles wraps this, turning failures and the returned code into
 * a status. analysePdlpSolution is a separate report that measures a finished solution against the
 * original bounds.
 */
#include "solvers/linh/pdlp/FolpWrapper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/pdlp/FolpRecords.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace folp {

// Builds the form min c'x with equality rows first and >= rows after them. A row with two
// different finite sides gets an extra column s: 2 <= x1 + x2 <= 6 becomes x1 + x2 - s = 0 with s
// in [2, 6]. The matrix of lp must be stored by columns, because start_ is read as column offsets.
void formulateLP_hg(const HgLp& lp, FolpFormulation& f) {
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const auto rows = static_cast<std::size_t>(num_row);
    f.constraint_type.assign(rows, EQ);
    f.constraint_new_idx.assign(rows, 0);
    int num_bound = 0;
    int num_eq = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const double lo = lp.row_lower_[i];
        const double up = lp.row_upper_[i];
        // A side at or beyond folp_bound_limit in size counts as absent.
        const bool has_lo = lo > -folp_bound_limit;
        const bool has_up = up < folp_bound_limit;
        int kind = BOUND;
        if (has_lo && has_up)
            kind = lo == up ? EQ : BOUND;
        else if (has_up)
            kind = LEQ;
        else if (has_lo)
            kind = GEQ;
        // A row without sides only draws a warning. It keeps the kind BOUND, so its extra column
        // is free and the row restricts nothing.
        if (!has_lo && !has_up)
            inner_log_w(("Warning: constraint " + std::to_string(i) + " has no lower and upper bound").c_str());
        f.constraint_type[i] = kind;
        if (kind == EQ || kind == BOUND) ++num_eq;
        if (kind == BOUND) ++num_bound;
    }
    // Two running counters put the equalities first while keeping the original order inside each
    // group. Kinds GEQ, EQ, BOUND, LEQ give num_eq = 2 and the new positions 2, 0, 1, 3.
    int next_eq = 0;
    int next_ineq = num_eq;
    for (std::size_t i = 0; i < rows; ++i) {
        const int kind = f.constraint_type[i];
        f.constraint_new_idx[i] = kind == EQ || kind == BOUND ? next_eq++ : next_ineq++;
    }
    f.nRows = num_row;
    f.nEqs = num_eq;
    f.nCols_origin = num_col;
    f.nCols = num_col + num_bound;
    const HgSparseMatrix& a = lp.a_matrix_;
    const int lp_nnz = a.numNz();
    f.nnz = lp_nnz + num_bound;
    const auto cols = static_cast<std::size_t>(f.nCols);
    f.cost.assign(cols, 0.0);
    f.lower.assign(cols, 0.0);
    f.upper.assign(cols, 0.0);
    f.rhs.assign(rows, 0.0);
    // The problem is always posed as a minimisation, so a maximisation has its costs negated, and
    // f.sense keeps the sign that was applied.
    const double sign = lp.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    for (int j = 0; j < num_col; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        f.cost[jj] = lp.col_cost_[jj] * sign;
        f.lower[jj] = lp.col_lower_[jj];
        f.upper[jj] = lp.col_upper_[jj];
    }
    // Extra columns are handed out in original row order. The loop that writes their -1 entries
    // walks the rows the same way, and the two must stay in step or a column would get another
    // row's bounds.
    int slack = num_col;
    for (std::size_t i = 0; i < rows; ++i) {
        const int kind = f.constraint_type[i];
        const auto row = static_cast<std::size_t>(f.constraint_new_idx[i]);
        if (kind == EQ) f.rhs[row] = lp.row_lower_[i];
        if (kind == GEQ) f.rhs[row] = lp.row_lower_[i];
        // A <= row is negated to become >=, so x1 + 2 x2 <= 8 turns into -x1 - 2 x2 >= -8. The
        // matrix values are negated to match further down.
        if (kind == LEQ) f.rhs[row] = -lp.row_upper_[i];
        // The right-hand side of such a row stays at the 0 it was filled with, as its limits now
        // sit on the extra column.
        if (kind == BOUND) {
            f.lower[static_cast<std::size_t>(slack)] = lp.row_lower_[i];
            f.upper[static_cast<std::size_t>(slack)] = lp.row_upper_[i];
            ++slack;
        }
    }
    // Runs after the extra columns have their bounds, so that row sides beyond the limit are also
    // replaced by folp_infinity.
    for (std::size_t j = 0; j < cols; ++j) {
        if (f.lower[j] < -folp_bound_limit) f.lower[j] = -folp_infinity;
        if (f.upper[j] > folp_bound_limit) f.upper[j] = folp_infinity;
    }
    f.offset = lp.offset_;
    if (lp.sense_ == ObjSense::kMinimize || lp.sense_ == ObjSense::kMaximize) f.sense = sign;
    // Column-wise entries: equality rows first, then >= rows (LEQ negated).
    f.csc_beg.assign(cols + 1, 0);
    f.csc_idx.assign(static_cast<std::size_t>(f.nnz), 0);
    f.csc_val.assign(static_cast<std::size_t>(f.nnz), 0.0);
    int k_out = 0;
    for (int j = 0; j < num_col; ++j) {
        const int begin = a.start_[static_cast<std::size_t>(j)];
        const int end = a.start_[static_cast<std::size_t>(j) + 1];
        // Pass 0 takes the equality entries of the column and pass 1 the rest. Since renumbering
        // keeps the order inside each group, a column with ascending rows stays ascending. With
        // the positions 2, 0, 1, 3 from above, original rows 0, 1, 3 are written as 0, 2, 3.
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = begin; k < end; ++k) {
                const auto row = static_cast<std::size_t>(a.index_[static_cast<std::size_t>(k)]);
                const int kind = f.constraint_type[row];
                const bool equality = kind == EQ || kind == BOUND;
                if (equality != (pass == 0)) continue;
                f.csc_idx[static_cast<std::size_t>(k_out)] = f.constraint_new_idx[row];
                const double v = a.value_[static_cast<std::size_t>(k)];
                f.csc_val[static_cast<std::size_t>(k_out)] = kind == LEQ ? -v : v;
                ++k_out;
            }
        }
        f.csc_beg[static_cast<std::size_t>(j) + 1] = k_out;
    }
    slack = num_col;
    for (std::size_t i = 0; i < rows; ++i) {
        if (f.constraint_type[i] != BOUND) continue;
        f.csc_idx[static_cast<std::size_t>(k_out)] = f.constraint_new_idx[i];
        f.csc_val[static_cast<std::size_t>(k_out)] = -1.0;
        ++k_out;
        // The increment comes first because csc_beg[slack + 1] is where column slack ends. After
        // the last one k_out equals f.nnz, the original entries plus one for each BOUND row.
        f.csc_beg[static_cast<std::size_t>(++slack)] = k_out;
    }
}

// Level 0 is silent, 1 is normal output and 2 is used when a development log level is set.
int getFolpLogLevel(const HgOptions& options) {
    if (!options.output_flag) return 0;
    return options.log_dev_level == 0 ? 1 : 2;
}

// Both arrays of a pair need room for all parameters of their type. A value counts only where its
// flag is true; values that are not set here are left untouched.
void getUserParamsFromOptions(const HgOptions& options, bool* ifChangeIntParam, int* intParam, bool* ifChangeFloatParam,
                              double* floatParam) {
    std::fill(ifChangeIntParam, ifChangeIntParam + N_INT_USER_PARAM, false);
    std::fill(ifChangeFloatParam, ifChangeFloatParam + N_FLOAT_USER_PARAM, false);
    const HgLogOptions& log = options.log_options;
    auto set_int = [&](int index, int value) {
        ifChangeIntParam[index] = true;
        intParam[index] = value;
    };
    auto set_double = [&](int index, double value) {
        ifChangeFloatParam[index] = true;
        floatParam[index] = value;
    };
    set_int(N_ITER_LIM, options.pdlp_iteration_limit);
    set_int(N_LOG_LEVEL, getFolpLogLevel(options));
    // The option is a bit mask: 1 turns scaling off, 2 restarts and 4 the adaptive line search. A
    // value of 5 therefore disables scaling and fixes the line search, but leaves restarts to the
    // restart method option.
    const int off = options.pdlp_features_off;
    set_int(IF_SCALING, (off & 1) != 0 ? 0 : 1);
    if ((off & 1) != 0) hgLogUser(log, HgLogType::kInfo, "PDLP: Scaling off\n");
    set_int(E_LINE_SEARCH_METHOD, (off & 4) != 0 ? LINE_SEARCH_FIXED : LINE_SEARCH_ADAPTIVE);
    if ((off & 4) != 0) hgLogUser(log, HgLogType::kInfo, "PDLP: Adaptive line search off\n");
    const bool restart = options.pdlp_folpc_restart_method != 0 && (off & 2) == 0;
    set_int(E_RESTART_METHOD, restart ? 1 : 0);
    if (!restart) hgLogUser(log, HgLogType::kInfo, "PDLP: Restart off\n");
    double primal = options.primal_feasibility_tolerance;
    double dual = options.dual_feasibility_tolerance;
    double gap = options.pdlp_optimality_tolerance;
    // A kkt_tolerance of exactly 1e-7 means the three separate tolerances apply. Any other value
    // replaces all of them: 1e-4 sets primal, dual and gap to 1e-4.
    if (options.kkt_tolerance != 1e-7) primal = dual = gap = options.kkt_tolerance;
    set_double(D_PRIMAL_TOL, primal);
    set_double(D_DUAL_TOL, dual);
    set_double(D_GAP_TOL, gap);
    set_double(D_TIME_LIM, options.time_limit);
}

namespace {

HgModelStatus modelStatusOf(int code, int iterations, int iteration_limit, bool interrupted, bool primal_only) {
    switch (code) {
        case OPTIMAL: return HgModelStatus::kOptimal;
        case INFEASIBLE: return HgModelStatus::kInfeasible;
        case UNBOUNDED: return HgModelStatus::kUnbounded;
        case INFEASIBLE_OR_UNBOUNDED:
            // A primal certificate alone (a ray y with A'y balanced by the
            // bound multipliers and a positive objective) proves the rows
            // infeasible; a dual one leaves unbounded or infeasible open.
            return primal_only ? HgModelStatus::kInfeasible : HgModelStatus::kUnboundedOrInfeasible;
        // One code covers both limits, so the iteration count decides. With a limit of 1000, a
        // count of 999 or more is reported as the iteration limit and anything lower as the time
        // limit.
        case TIMELIMIT_OR_ITERLIMIT:
            // The process's stop signal counts as the time limit.
            return !interrupted && iterations >= iteration_limit - 1 ? HgModelStatus::kIterationLimit
                                                                     : HgModelStatus::kTimeLimit;
        default: return HgModelStatus::kUnknown;
    }
}

// Returns 0 when the solve ran and nonzero when a step reported failure. Running out of memory in
// a container is not caught here but travels to solveLpFolpWithFiles.
int runFolp(const HgOptions& options, const HgLp& lp, HgSolution& solution, const char* stats_path,
            const char* solution_path, int& code, int& iterations, bool& interrupted, bool& primal_only) {
    bool int_flags[N_INT_USER_PARAM];
    int ints[N_INT_USER_PARAM] = {};
    bool double_flags[N_FLOAT_USER_PARAM];
    double doubles[N_FLOAT_USER_PARAM] = {};
    getUserParamsFromOptions(options, int_flags, ints, double_flags, doubles);
    const int log_level = getFolpLogLevel(options);
    if (options.output_flag) logc_d("Solving with FOLP-C");

    FolpFormulation f;
    formulateLP_hg(lp, f);
    FOLP_SCALING scaling;
    // The norms must be those of the unscaled cost and right-hand side, so this comes before
    // PDHG_Scale_Data, which overwrites both arrays.
    Init_Scaling(log_level, &scaling, f.nCols, f.nRows, f.cost.data(), f.rhs.data());
    FOLP_CSC_MATRIX matrix;
    matrix.nRows = f.nRows;
    matrix.nCols = f.nCols;
    matrix.nMatElem = f.nnz;
    // The matrix is copied, so scaling changes this record and not f.csc_val, whereas cost, bounds
    // and right-hand side are scaled inside f itself.
    matrix.colStart = f.csc_beg;
    matrix.rowIndex = f.csc_idx;
    matrix.value = f.csc_val;
    const double scaling_start = getTimeStamp();
    // Tests the same bit as the IF_SCALING parameter, so the data and the solver's settings agree
    // on whether scaling took place.
    const int scale_switch = (options.pdlp_features_off & 1) != 0 ? 0 : 1;
    if (PDHG_Scale_Data(log_level, &matrix, scale_switch, &scaling, f.cost.data(), f.lower.data(), f.upper.data(),
                        f.rhs.data()) != 0)
        return 1;
    const double scaling_time = getTimeStamp() - scaling_start;

    FOLP_PROBLEM problem;
    if (problem_alloc(&problem, f.nRows, f.nCols, f.nEqs, f.cost.data(), f.offset, f.sense, &matrix, CSC, CSR_CSC,
                      f.rhs.data(), f.lower.data(), f.upper.data(), nullptr, nullptr) != 0)
        return 1;
    // The solver keeps plain pointers to the local problem and scaling records. Being declared
    // after them, it is destroyed first, so the pointers stay valid for its whole life.
    auto solver = std::make_unique<FOLP_SOLVER>();
    solver->problem = &problem;
    solver->scaling = &scaling;
    // The timers and result records of the solver are used only after this call has succeeded.
    if (PDHG_Alloc(solver.get()) != 0) return 1;
    solver->timers->dScalingTime = scaling_time;
    solver->timers->dPresolveTime = 0.0;
    solver->rowScale = scaling.rowScale;
    solver->colScale = scaling.colScale;

    // The vectors get the original sizes, without the extra columns. They must have their final
    // length before their data pointers are passed on, and nCols_origin tells the solver how many
    // columns belong to the caller.
    solution.col_value.resize(static_cast<std::size_t>(lp.num_col_));
    solution.col_dual.resize(static_cast<std::size_t>(lp.num_col_));
    solution.row_value.resize(static_cast<std::size_t>(lp.num_row_));
    solution.row_dual.resize(static_cast<std::size_t>(lp.num_row_));
    // The solver takes int pointers for these flags, so the bools go through local copies and are
    // written back afterwards.
    int value_valid = solution.value_valid ? 1 : 0;
    int dual_valid = solution.dual_valid ? 1 : 0;
    const int result =
        LP_SolvePDHG(solver.get(), int_flags, ints, double_flags, doubles, stats_path, f.nCols_origin,
                     solution.col_value.data(), solution.col_dual.data(), solution.row_value.data(),
                     solution.row_dual.data(), &value_valid, &dual_valid, solution_path != nullptr, solution_path,
                     f.constraint_new_idx.data(), f.constraint_type.data(), &code, &iterations);
    interrupted = solver->interrupted;
    // Read after the solve: true when the primal side ended with an infeasibility certificate
    // while the dual side did not. modelStatusOf uses it to settle the ambiguous code.
    primal_only = solver->resobj->primalCode == INFEASIBLE && solver->resobj->dualCode == FEASIBLE;
    solution.value_valid = value_valid != 0;
    solution.dual_valid = dual_valid != 0;
    return result;
}

}  // namespace

HgStatus solveLpFolpWithFiles(const HgOptions& options, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                              HgModelStatus& model_status, HgInfo& info, const char* stats_path,
                              const char* solution_path) {
    resetModelStatusAndHgInfo(model_status, info);
    // The starting values describe a failure, so a solve cut short by an exception is not reported
    // as a success.
    int code = TIMELIMIT_OR_ITERLIMIT;
    int iterations = 0;
    int result = 1;
    bool interrupted = false;
    bool primal_only = false;
    try {
        result = runFolp(options, lp, solution, stats_path, solution_path, code, iterations, interrupted, primal_only);
    } catch (const std::bad_alloc&) {
        // A record FOLP-C could not allocate ends the solve as an error.
        hgLogUser(options.log_options, HgLogType::kError, "FOLP-C: out of memory\n");
        result = 1;
    }
    // The iteration count is reported even if the solve failed. The method works without a simplex
    // basis, so basis is marked invalid on both outcomes.
    info.pdlp_iteration_count = iterations;
    basis.valid = false;
    if (result != 0) {
        model_status = HgModelStatus::kSolveError;
        return HgStatus::kError;
    }
    model_status = modelStatusOf(code, iterations, options.pdlp_iteration_limit, interrupted, primal_only);
    return HgStatus::kOk;
}

}  // namespace folp

// The timer and the callback are accepted for the common signature but not used; the time limit
// reaches the solver through the options. Null paths mean that no solution file is requested.
HgStatus solveLpFolp(const HgOptions& options, HgTimer&, const HgLp& lp, HgBasis& basis, HgSolution& solution,
                     HgModelStatus& model_status, HgInfo& info, HgCallback&) {
    return folp::solveLpFolpWithFiles(options, lp, basis, solution, model_status, info, nullptr, nullptr);
}

HgStatus solveLpFolp(HgLpSolverObject& solver_object) {
    return solveLpFolp(solver_object.options, solver_object.timer, solver_object.lp, solver_object.basis,
                       solver_object.solution, solver_object.model_status, solver_object.info, solver_object.callback);
}

namespace folp {

// Logs the solution and its violations against the original, unscaled problem and changes nothing.
// The four solution vectors must already have the column and row lengths of lp.
void analysePdlpSolution(const HgOptions& options, const HgLp& lp, const HgSolution& solution) {
    const HgLogOptions& log = options.log_options;
    const auto cols = static_cast<std::size_t>(lp.num_col_);
    const auto rows = static_cast<std::size_t>(lp.num_row_);
    for (std::size_t j = 0; j < cols; ++j)
        hgLogUser(log, HgLogType::kInfo, "x[%2d] = %11.5g\n", static_cast<int>(j), solution.col_value[j]);
    for (std::size_t i = 0; i < rows; ++i)
        hgLogUser(log, HgLogType::kInfo, "y[%2d] = %11.5g\n", static_cast<int>(i), solution.row_dual[i]);
    const double tp = options.primal_feasibility_tolerance;
    const double td = options.dual_feasibility_tolerance;
    // Duals are flipped for a maximisation so that the sign tests below can assume a minimisation.
    const double sense = lp.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    int primal_count = 0, dual_count = 0;
    double primal_sum = 0.0, primal_max = 0.0, dual_sum = 0.0, dual_max = 0.0, complementary_max = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool is_col = pass == 0;
        const std::size_t count = is_col ? cols : rows;
        for (std::size_t k = 0; k < count; ++k) {
            const double l = is_col ? lp.col_lower_[k] : lp.row_lower_[k];
            const double u = is_col ? lp.col_upper_[k] : lp.row_upper_[k];
            const double v = is_col ? solution.col_value[k] : solution.row_value[k];
            const double dual = sense * (is_col ? solution.col_dual[k] : solution.row_dual[k]);
            // A value within tp of its bounds counts as feasible with violation 0; past that, the
            // full distance is taken and not just the part beyond tp.
            double primal_inf = 0.0;
            if (v < l - tp)
                primal_inf = l - v;
            else if (v > u + tp)
                primal_inf = v - u;
            // The midpoint decides which bound is the nearer one. With one infinite bound it is
            // infinite too and picks the finite side: for [0, inf) any finite v lies below it and
            // is measured from 0.
            const double mid = 0.5 * (l + u);
            double dual_inf = 0.0;
            // Strictly between its bounds a variable should have a zero dual, so all of it counts.
            // Near the lower bound only a negative dual is wrong, and near the upper bound only a
            // positive one. With l == u either sign is accepted and the violation is 0.
            if (v > l + tp && v < u - tp)
                dual_inf = std::fabs(dual);
            else if (l < u)
                dual_inf = v < mid ? std::max(0.0, -dual) : std::max(0.0, dual);
            if (primal_inf > tp) ++primal_count;
            primal_sum += primal_inf;
            primal_max = std::max(primal_max, primal_inf);
            // Only violations above the tolerance are counted, but smaller ones still enter the
            // sum and the maximum.
            if (dual_inf > td) ++dual_count;
            dual_sum += dual_inf;
            dual_max = std::max(dual_max, dual_inf);
            // Distance to the nearer bound times the size of the dual, which is 0 at an exact
            // optimum. For bounds [0, 10], v = 2 and a dual of 3 the midpoint is 5, the distance 2
            // and the product 6.
            const double residual = v < mid ? std::fabs(v - l) : std::fabs(u - v);
            const double complementary = residual * std::fabs(dual);
            complementary_max = std::max(complementary_max, complementary);
            hgLogUser(log, HgLogType::kInfo,
                      "%s %2d [%11.5g, %11.5g, %11.5g] has (primal_residual, dual) values (%11.6g, %11.6g) so "
                      "complementary_violation = %11.6g\n",
                      is_col ? "Column" : "Row   ", static_cast<int>(k), l, v, u, residual, std::fabs(dual),
                      complementary);
        }
    }
    hgLogUser(log, HgLogType::kInfo, "PDLP max complementary violation = %g\n", complementary_max);
    // The three numbers are the count above tolerance, the sum and the largest violation, over
    // columns and rows together.
    hgLogUser(log, HgLogType::kInfo, "     primal infeasibilities (%d, %11.6g, %11.6g)\n", primal_count, primal_sum,
              primal_max);
    hgLogUser(log, HgLogType::kInfo, "     dual   infeasibilities (%d, %11.6g, %11.6g)\n", dual_count, dual_sum,
              dual_max);
}

}  // namespace folp

}  // namespace linh
