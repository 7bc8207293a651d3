/*
 * Drives a linear program from loading through the interior point phases and an optional crossover
 * to the retrieval of results. An interior solve computes a starting point, iterates with the
 * diagonal KKT solver, builds a basis and continues with the basis KKT solver; a status of not_run
 * between these phases means carry on. The iterate, the basis, the crossover vectors and info_
 * carry the results from step to step, and the getters return -1 while what they need does not
 * exist. Crossover can also start directly from a point given by the caller.
 */
#include "solvers/linh/ipt/lp_solver.h"

#include <cmath>
#include <exception>
#include <limits>
#include <new>

#include "solvers/linh/ipt/crossover.h"
#include "solvers/linh/ipt/kkt_solver_basis.h"
#include "solvers/linh/ipt/kkt_solver_diag.h"
#include "solvers/linh/ipt/starting_basis.h"

namespace linh::ipt {

namespace {

std::string Sci(double value) { return Format(value, 0, 2, std::ios_base::scientific); }
std::string Fixed(double value, int precision) { return Format(value, 0, precision, std::ios_base::fixed); }

}  // namespace

// Discards the old model, solution and starting point before loading, so a failed load leaves no
// results of the previous model behind. The model's figures go to info_ in either case.
int LpSolver::LoadModel(int num_var, double offset, const double* c, const double* lb, const double* ub, int num_constr,
                        const int* Ap, const int* Ai, const double* Ax, const double* rhs, const char* constr_type) {
    ClearModel();
    const int errflag = model_.Load(control_, num_constr, num_var, Ap, Ai, Ax, rhs, constr_type, offset, c, lb, ub);
    model_.GetInfo(&info_);
    return errflag;
}

void LpSolver::ClearModel() {
    // The model goes first, because ClearSolution copies the model's figures into info_ and would
    // otherwise bring back those of the old model.
    model_.clear();
    ClearSolution();
    ClearIPMStartingPoint();
}

// Translates the caller's point to the solver form and keeps it for later solves. It needs the
// model to be loaded already, since the sizes come from it and loading a model discards the point.
// The vectors are sized before the presolve call, which writes into them.
int LpSolver::LoadIPMStartingPoint(const double* x, const double* xl, const double* xu, const double* slack,
                                   const double* y, const double* zl, const double* zu) {
    const int m = model_.rows(), n = model_.cols();
    x_start_.resize(n + m);
    xl_start_.resize(n + m);
    xu_start_.resize(n + m);
    y_start_.resize(m);
    zl_start_.resize(n + m);
    zu_start_.resize(n + m);
    const int errflag = model_.PresolveIPMStartingPoint(x, xl, xu, slack, y, zl, zu, x_start_, xl_start_, xu_start_,
                                                        y_start_, zl_start_, zu_start_);
    if (errflag != 0)
        ClearIPMStartingPoint();
    else
        MakeIPMStartingPointValid();
    return errflag;
}

// An empty x_start_ is how RunIPM recognizes that no starting point was given.
void LpSolver::ClearIPMStartingPoint() {
    x_start_.resize(0);
    xl_start_.resize(0);
    xu_start_.resize(0);
    y_start_.resize(0);
    zl_start_.resize(0);
    zu_start_.resize(0);
}

// Drops everything a solve produced but keeps the model and the user's starting point, so a
// repeated Solve uses that point again.
void LpSolver::ClearSolution() {
    iterate_.reset();
    basis_.reset();
    x_crossover_.resize(0);
    y_crossover_.resize(0);
    z_crossover_.resize(0);
    crossover_weights_.clear();
    basic_statuses_.clear();
    info_.clear();
    model_.GetInfo(&info_);
}

// Runs the whole solve and returns the overall status, which is also kept in info_. Exceptions
// thrown inside the try block end up as a status too, and the total time is recorded on that path
// as well.
int LpSolver::Solve() {
    if (model_.empty()) {
        info_.status = IPT_STATUS_no_model;
        return info_.status;
    }
    ClearSolution();
    control_.ResetTimer();
    control_.hLog("IPM solver version 1.1\n");
    try {
        InteriorPointSolve();
        const int run_crossover = control_.parameters().run_crossover;
        bool crossover = false;
        // A value of 1 asks for crossover after an optimal or imprecise interior solve, -1 only
        // after an imprecise one. After any other interior status there is no crossover.
        if (run_crossover == 1 &&
            (info_.status_ipm == IPT_STATUS_optimal || info_.status_ipm == IPT_STATUS_imprecise)) {
            control_.hLog("Running crossover as requested\n");
            crossover = true;
        } else if (run_crossover == -1 && info_.status_ipm == IPT_STATUS_imprecise) {
            control_.hLog("Running crossover since IPM solver is imprecise\n");
            crossover = true;
        }
        if (crossover) {
            BuildCrossoverStartingPoint();
            RunCrossover();
        }
        if (basis_) {
            info_.ftran_sparse = basis_->frac_ftran_sparse();
            info_.btran_sparse = basis_->frac_btran_sparse();
            info_.time_lu_invert = basis_->time_factorize();
            info_.time_lu_update = basis_->time_update();
            info_.time_ftran = basis_->time_ftran();
            info_.time_btran = basis_->time_btran();
            info_.mean_fill = basis_->mean_fill();
            info_.max_fill = basis_->max_fill();
        }
        // The later stage decides: an imprecise interior solve followed by an optimal crossover
        // counts as solved, while an optimal interior solve whose crossover hit a limit counts as
        // stopped. Detected infeasibility counts as solved too, because it is a definite answer.
        const int last = info_.status_crossover != IPT_STATUS_not_run ? info_.status_crossover : info_.status_ipm;
        const bool infeasible =
            info_.status_ipm == IPT_STATUS_primal_infeas || info_.status_ipm == IPT_STATUS_dual_infeas ||
            info_.status_crossover == IPT_STATUS_primal_infeas || info_.status_crossover == IPT_STATUS_dual_infeas;
        info_.status = infeasible || last == IPT_STATUS_optimal || last == IPT_STATUS_imprecise ? IPT_STATUS_solved
                                                                                                : IPT_STATUS_stopped;
        PrintSummary();
    } catch (const std::bad_alloc&) {
        control_.hLog(" out of memory\n");
        info_.status = IPT_STATUS_out_of_memory;
    } catch (const std::exception& e) {
        control_.hLog(std::string(" internal error: ") + e.what() + "\n");
        info_.status = IPT_STATUS_internal_error;
    }
    info_.time_total = control_.Elapsed();
    if (control_.parameters().report_basis_data && basis_) basis_->reportBasisData();
    return info_.status;
}

// Creates the iterate, runs the phases and judges the final point. Postprocess has to run before
// the evaluation, as it supplies the bound gaps and duals of the variables that left the barrier.
void LpSolver::InteriorPointSolve() {
    const Parameters& p = control_.parameters();
    control_.hLog(p.run_centring != 0 ? "Interior point solve for analytic centre\n" : "Interior point solve\n");
    iterate_ = std::make_unique<Iterate>(model_);
    iterate_->feasibility_tol(p.ipm_feasibility_tolerance);
    iterate_->optimality_tol(p.ipm_optimality_tolerance);
    // With crossover switched off the iterate keeps its default of -1 for this tolerance.
    if (p.run_crossover != 0) iterate_->start_crossover_tol(p.start_crossover_tolerance);
    RunIPM();
    iterate_->Postprocess();
    iterate_->EvaluatePostsolved(&info_);
    // The phases test the solver form, whereas these figures belong to the postsolved solution. A
    // point that was optimal there but misses a tolerance here is lowered to imprecise. The gap
    // can have either sign, hence the absolute value.
    if (info_.status_ipm == IPT_STATUS_optimal &&
        (std::abs(info_.rel_objgap) > p.ipm_optimality_tolerance || info_.rel_presidual > p.ipm_feasibility_tolerance ||
         info_.rel_dresidual > p.ipm_feasibility_tolerance))
        info_.status_ipm = IPT_STATUS_imprecise;
    // A centring attempt overrides whatever status was set before, including the downgrade above.
    if (info_.centring_attempted != 0)
        info_.status_ipm = info_.centring_succeeded != 0 ? IPT_STATUS_optimal : IPT_STATUS_imprecise;
}

// Chains the phases, going on only while status_ipm is not_run. A user's starting point replaces
// the first two phases, and the main phase is skipped when centring was already attempted.
void LpSolver::RunIPM() {
    IPM ipm(control_);
    info_.centring_attempted = 0;
    info_.centring_succeeded = 0;
    if (x_start_.size() == 0) {
        ComputeStartingPoint(ipm);
        if (info_.status_ipm != IPT_STATUS_not_run) return;
        RunInitialIPM(ipm);
        if (info_.status_ipm != IPT_STATUS_not_run) return;
    } else {
        control_.hLog(" Using starting point provided by user. Skipping initial iterations.\n");
        iterate_->Initialize(x_start_, xl_start_, xu_start_, y_start_, zl_start_, zu_start_);
    }
    BuildStartingBasis();
    if (info_.status_ipm == IPT_STATUS_not_run && info_.centring_attempted == 0) RunMainIPM(ipm);
}

void LpSolver::ComputeStartingPoint(IPM& ipm) {
    const Timer timer;
    KKTSolverDiag kkt(control_, model_);
    ipm.StartingPoint(&kkt, iterate_.get(), &info_);
    info_.time_ipm1 += timer.Elapsed();
}

void LpSolver::RunInitialIPM(IPM& ipm) {
    const Timer timer;
    const Parameters& p = control_.parameters();
    KKTSolverDiag kkt(control_, model_);
    // A switch iteration given by the user limits the number of interior point iterations.
    // Otherwise the cap is put on each linear solve: 2000 rows give 100 + 10 = 110 iterations, and
    // from 9800 rows on the cap stays at 500.
    if (p.switch_iteration >= 0) {
        ipm.maxiter(std::min(p.switch_iteration, p.ipm_iteration_limit));
    } else {
        ipm.maxiter(p.ipm_iteration_limit);
        kkt.maxiter(std::min(model_.rows() / 20, 490) + 10);
    }
    ipm.Driver(&kkt, iterate_.get(), &info_);
    switch (info_.status_ipm) {
        // These outcomes only end the initial phase. The status is reset so that the basis is
        // built and the main phase takes over.
        case IPT_STATUS_optimal:
        case IPT_STATUS_no_progress: info_.status_ipm = IPT_STATUS_not_run; break;
        case IPT_STATUS_iter_limit:
            // Reaching the switch iteration is not a final result. With a switch at 10 and an
            // overall limit of 300 the solve goes on; with 300 iterations done the status stands.
            if (info_.iter < p.ipm_iteration_limit) info_.status_ipm = IPT_STATUS_not_run;
            break;
        case IPT_STATUS_failed:
            info_.status_ipm = IPT_STATUS_not_run;
            // Without this the error of the initial phase would still be in info_ when the next
            // phase starts.
            info_.errflag = 0;
            break;
        default: break;
    }
    info_.time_ipm1 += timer.Elapsed();
}

// Builds the basis for the main phase and turns the outcome into a status. A negative
// stop_at_switch ends the solve before a basis exists, a positive one after it is built, and 0
// lets the solve continue.
void LpSolver::BuildStartingBasis() {
    const Parameters& p = control_.parameters();
    if (p.stop_at_switch < 0) {
        info_.status_ipm = IPT_STATUS_debug;
        return;
    }
    control_.hLog(" Constructing starting basis.\n");
    basis_ = std::make_unique<Basis>(control_, model_);
    StartingBasis(iterate_.get(), basis_.get(), &info_);
    // Interrupts become ordinary statuses and their error code is cleared. Other errors keep the
    // code in info_ next to the failed status.
    if (info_.errflag == IPT_ERROR_interrupt_callback) {
        info_.errflag = 0;
        info_.status_ipm = IPT_STATUS_user_interrupt;
    } else if (info_.errflag == IPT_ERROR_interrupt_time) {
        info_.errflag = 0;
        info_.status_ipm = IPT_STATUS_time_limit;
    } else if (info_.errflag != 0) {
        info_.status_ipm = IPT_STATUS_failed;
    } else {
        // In a dualized model the rows of the solver form stand for the user's columns. The swap
        // must precede the tests below: an inconsistent row of the solver form then counts as an
        // inconsistent column and is reported as dual infeasible.
        if (model_.dualized()) {
            std::swap(info_.dependent_rows, info_.dependent_cols);
            std::swap(info_.rows_inconsistent, info_.cols_inconsistent);
        }
        if (p.stop_at_switch > 0)
            info_.status_ipm = IPT_STATUS_debug;
        else if (info_.rows_inconsistent != 0)
            info_.status_ipm = IPT_STATUS_primal_infeas;
        else if (info_.cols_inconsistent != 0)
            info_.status_ipm = IPT_STATUS_dual_infeas;
    }
}

void LpSolver::RunMainIPM(IPM& ipm) {
    // The KKT solver holds a reference to this basis and exchanges columns in it, so the basis
    // left at the end is the one crossover starts from.
    KKTSolverBasis kkt(control_, *basis_);
    const Timer timer;
    ipm.PrintHeader();
    // The initial phase may have lowered the limit of this shared object to the switch iteration.
    ipm.maxiter(control_.parameters().ipm_iteration_limit);
    ipm.Driver(&kkt, iterate_.get(), &info_);
    // Assigned rather than added, unlike time_ipm1, which sums the starting point and the initial
    // iterations.
    info_.time_ipm2 = timer.Elapsed();
}

// Takes the complementary point and the column weights from the final iterate. The weights are
// infinite for free and implied variables and 0 for fixed ones.
void LpSolver::BuildCrossoverStartingPoint() {
    const int m = model_.rows(), n = model_.cols();
    x_crossover_ = Vector(n + m);
    y_crossover_ = Vector(m);
    z_crossover_ = Vector(n + m);
    iterate_->DropToComplementarity(x_crossover_, y_crossover_, z_crossover_);
    crossover_weights_.clear();
    for (int j = 0; j < n + m; ++j) crossover_weights_.push_back(iterate_->ScalingFactor(j));
}

// Pushes the prepared point to a basic solution in place and derives a status for each variable.
// It needs basis_ and the three crossover vectors to be set; empty weights are passed as null.
// Time and pivot counts are recorded even if the crossover does not finish.
void LpSolver::RunCrossover() {
    const int m = model_.rows(), n = model_.cols();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    basic_statuses_.clear();
    Crossover crossover(control_);
    crossover.PushAll(basis_.get(), x_crossover_, y_crossover_, z_crossover_,
                      crossover_weights_.empty() ? nullptr : crossover_weights_.data(), &info_);
    info_.time_crossover = crossover.time_primal() + crossover.time_dual();
    info_.updates_crossover = crossover.primal_pivots() + crossover.dual_pivots();
    // An unfinished crossover leaves no partial solution. basic_statuses_ stays empty, which makes
    // GetBasicSolution return -1.
    if (info_.status_crossover != IPT_STATUS_optimal) {
        x_crossover_.resize(0);
        y_crossover_.resize(0);
        z_crossover_.resize(0);
        return;
    }
    basis_->ComputeBasicSolution(x_crossover_, y_crossover_, z_crossover_);
    basic_statuses_.resize(usz(n + m));
    for (int j = 0; j < n + m; ++j) {
        int status;
        if (basis_->IsBasic(j))
            status = IPT_basic;
        else if (lb[j] == ub[j])
            status = z_crossover_[j] >= 0.0 ? IPT_nonbasic_lb : IPT_nonbasic_ub;
        else if (x_crossover_[j] == lb[j])
            status = IPT_nonbasic_lb;
        else if (x_crossover_[j] == ub[j])
            status = IPT_nonbasic_ub;
        else
            status = IPT_superbasic;
        basic_statuses_[usz(j)] = status;
    }
    control_.Debug(1, "Bound violation of basic solution: " + Sci(PrimalInfeasibility(model_, x_crossover_)));
    control_.Debug(
        1, "Dual sign violation of basic solution: " + Sci(DualInfeasibility(model_, x_crossover_, z_crossover_)));
    control_.Debug(1, "Minimum singular value of basis matrix: " + Sci(basis_->MinSingularValue()));
    model_.EvaluateBasicSolution(x_crossover_, y_crossover_, z_crossover_, basic_statuses_, &info_);
    // Exceeding a tolerance only lowers the status; the basic solution and its statuses remain
    // available.
    if (info_.primal_infeas > control_.parameters().crossover_primal_tolerance ||
        info_.dual_infeas > control_.parameters().crossover_dual_tolerance)
        info_.status_crossover = IPT_STATUS_imprecise;
}

// Runs crossover on a point supplied by the caller, without any interior point iterations. The
// return value is nonzero only for a rejected point; how the crossover went is found in info_.
int LpSolver::CrossoverFromStartingPoint(const double* x, const double* slack, const double* y, const double* z) {
    const int m = model_.rows(), n = model_.cols();
    ClearSolution();
    control_.hLog("Crossover from starting point\n");
    x_crossover_ = Vector(n + m);
    y_crossover_ = Vector(m);
    z_crossover_ = Vector(n + m);
    crossover_weights_.clear();
    model_.PresolveStartingPoint(x, slack, y, z, x_crossover_, y_crossover_, z_crossover_);
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    for (int j = 0; j < n + m; ++j) {
        const double xj = x_crossover_[j], zj = z_crossover_[j];
        // The point must lie within the bounds and be exactly complementary: a positive z requires
        // x at its lower bound, a negative z at its upper. On rejection no basis has been created
        // yet, so the basis getters return -1.
        if (xj < lb[j] || xj > ub[j] || (zj > 0.0 && xj != lb[j]) || (zj < 0.0 && xj != ub[j]))
            return IPT_ERROR_invalid_vector;
    }
    basis_ = std::make_unique<Basis>(control_, model_);
    if (control_.parameters().crash_basis != 0) {
        const Timer timer;
        const SparseMatrix& AI = model_.AI();
        crossover_weights_.resize(usz(n + m));
        for (int j = 0; j < n + m; ++j) {
            const int nnz = AI.end(j) - AI.begin(j);
            // The weights rank columns for the basis. With 10 rows, a column of 3 entries gets 8
            // if its variable is at a bound and 18 if it lies between bounds. For nonempty columns
            // the first kind stays at 10 or below and the second at 11 or above, and within a kind
            // sparser columns rank higher. Free variables come before all others; fixed ones and
            // those with a nonzero dual come last.
            double w;
            if (lb[j] == ub[j])
                w = 0.0;
            else if (std::isinf(lb[j]) && std::isinf(ub[j]))
                w = std::numeric_limits<double>::infinity();
            else if (z_crossover_[j] != 0.0)
                w = 0.0;
            else if (x_crossover_[j] == lb[j] || x_crossover_[j] == ub[j])
                w = m + 1 - nnz;
            else
                w = 2 * m + 1 - nnz;
            crossover_weights_[usz(j)] = w;
        }
        basis_->ConstructBasisFromWeights(n + m > 0 ? crossover_weights_.data() : nullptr, &info_);
        info_.time_starting_basis += timer.Elapsed();
        if (info_.errflag != 0) {
            ClearSolution();
            return 0;
        }
    }
    // With crash_basis off, the weights are still empty here and the basis is the one its
    // constructor set up.
    RunCrossover();
    return 0;
}

// Fills in zeros of the user's starting point so that each finite bound has a usable gap and dual,
// given nonnegative input. The first pass averages the products of the complete pairs, and the
// second needs that average to replace the zeros.
void LpSolver::MakeIPMStartingPointValid() {
    const int m = model_.rows(), n = model_.cols();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    double sum = 0.0;
    int count = 0;
    for (int j = 0; j < n + m; ++j) {
        if (xl_start_[j] > 0.0 && zl_start_[j] > 0.0) {
            sum += xl_start_[j] * zl_start_[j];
            ++count;
        }
        if (xu_start_[j] > 0.0 && zu_start_[j] > 0.0) {
            sum += xu_start_[j] * zu_start_[j];
            ++count;
        }
    }
    // Pairs (2, 3) and (4, 1) give mu = (6 + 4) / 2 = 5. A pair (0, 2) then becomes (2.5, 2), and
    // (0, 0) gets about 2.236 on both sides, so each repaired pair has the product mu. Without a
    // complete pair mu is 1.
    const double mu = count > 0 ? sum / count : 1.0;
    auto make_valid = [mu](double& xs, double& zs) {
        if (xs == 0.0 && zs == 0.0)
            xs = zs = std::sqrt(mu);
        else if (xs == 0.0)
            xs = mu / zs;
        else if (zs == 0.0)
            zs = mu / xs;
    };
    for (int j = 0; j < n + m; ++j) {
        if (std::isfinite(lb[j])) make_valid(xl_start_[j], zl_start_[j]);
        if (std::isfinite(ub[j])) make_valid(xu_start_[j], zu_start_[j]);
    }
}

void LpSolver::PrintSummary() {
    const Parameters& p = control_.parameters();
    if (!p.timeless_log) control_.hLog("Runtime = " + Fixed(control_.Elapsed(), 2) + " sec \n");
    control_.hLog("Status interior point solve = " + StatusString(info_.status_ipm) + "\n");
    control_.hLog("Status crossover = " + StatusString(info_.status_crossover) + "\n");
    if (info_.status_ipm == IPT_STATUS_optimal || info_.status_ipm == IPT_STATUS_imprecise) {
        control_.hLog("Objective value = " + Fixed(info_.pobjval, 8) + "\n");
        control_.hLog("Interior solution primal residual : abs = " + Sci(info_.abs_presidual) +
                      ";   rel = " + Sci(info_.rel_presidual) + "\n");
        control_.hLog("Interior solution dual residual   : abs = " + Sci(info_.abs_dresidual) +
                      ";   rel = " + Sci(info_.rel_dresidual) + "\n");
        // The absolute gap keeps its sign: it is negative when the dual objective lies above the
        // primal one.
        control_.hLog("Interior solution objective gap   : abs = " + Sci(info_.pobjval - info_.dobjval) +
                      ";   rel = " + Sci(info_.rel_objgap) + "\n");
    }
    if (info_.status_crossover == IPT_STATUS_optimal || info_.status_crossover == IPT_STATUS_imprecise) {
        control_.hLog("Basic solution primal infeasibility: " + Sci(info_.primal_infeas) + "\n");
        control_.hLog("Basic solution dual infeasibility: " + Sci(info_.dual_infeas) + "\n");
    }
}

// Returns the last iterate in terms of the user's model. It works whenever an iterate exists, even
// if the solve stopped early, so the caller has to check the status to know its quality.
int LpSolver::GetInteriorSolution(double* x, double* xl, double* xu, double* slack, double* y, double* zl,
                                  double* zu) const {
    if (!iterate_) return -1;
    model_.PostsolveInteriorSolution(iterate_->x(), iterate_->xl(), iterate_->xu(), iterate_->y(), iterate_->zl(),
                                     iterate_->zu(), x, xl, xu, slack, y, zl, zu);
    return 0;
}

int LpSolver::GetBasicSolution(double* x, double* slack, double* y, double* z, int* cbasis, int* vbasis) const {
    // Statuses exist only after a crossover that ran to its end, including one lowered to
    // imprecise.
    if (basic_statuses_.empty()) return -1;
    model_.PostsolveBasicSolution(x_crossover_, y_crossover_, z_crossover_, basic_statuses_, x, slack, y, z);
    model_.PostsolveBasis(basic_statuses_, cbasis, vbasis);
    return 0;
}

// Copies the iterate in the solver form, without postsolve. The caller's arrays must fit that
// form: m entries for y and n + m for the others. Null arrays are skipped.
int LpSolver::GetIterate(double* x, double* y, double* zl, double* zu, double* xl, double* xu) const {
    if (!iterate_) return -1;
    auto copy = [](const Vector& v, double* out) {
        if (out) std::copy(v.begin(), v.end(), out);
    };
    copy(iterate_->x(), x);
    copy(iterate_->y(), y);
    copy(iterate_->zl(), zl);
    copy(iterate_->zu(), zu);
    copy(iterate_->xl(), xl);
    copy(iterate_->xu(), xu);
    return 0;
}

// Prefers the statuses of a finished crossover. Otherwise it derives them from the current basis
// and the bounds alone.
int LpSolver::GetBasis(int* cbasis, int* vbasis) const {
    if (!basis_) return -1;
    if (!basic_statuses_.empty()) {
        model_.PostsolveBasis(basic_statuses_, cbasis, vbasis);
        return 0;
    }
    const int m = model_.rows(), n = model_.cols();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    std::vector<int> statuses(usz(n + m));
    for (int j = 0; j < n + m; ++j) {
        if (basis_->IsBasic(j))
            statuses[usz(j)] = IPT_basic;
        else if (std::isfinite(lb[j]))
            statuses[usz(j)] = IPT_nonbasic_lb;
        else if (std::isfinite(ub[j]))
            statuses[usz(j)] = IPT_nonbasic_ub;
        else
            statuses[usz(j)] = IPT_superbasic;
    }
    model_.PostsolveBasis(statuses, cbasis, vbasis);
    return 0;
}

// Exports AI by columns and the diagonal of G for the current iterate. The matrix is written only
// if all three of its arrays are given, and g independently of them. AIp needs n + m + 1 entries,
// the last being the number of nonzeros.
int LpSolver::GetKKTMatrix(int* AIp, int* AIi, double* AIx, double* g) const {
    if (!iterate_) return -1;
    const int m = model_.rows(), n = model_.cols();
    if (AIp && AIi && AIx) {
        const SparseMatrix& AI = model_.AI();
        for (int j = 0; j <= n + m; ++j) AIp[j] = j < n + m ? AI.begin(j) : AI.end(n + m - 1);
        const int nnz = AI.end(n + m - 1);
        std::copy(AI.rowidx(), AI.rowidx() + nnz, AIi);
        std::copy(AI.values(), AI.values() + nnz, AIx);
    }
    if (g) {
        const Vector& xl = iterate_->xl();
        const Vector& xu = iterate_->xu();
        const Vector& zl = iterate_->zl();
        const Vector& zu = iterate_->zu();
        for (int j = 0; j < n + m; ++j) {
            // The state decides, not the stored pairs, because Postprocess gives fixed and implied
            // variables gaps and duals whose ratio would otherwise show up here. Free and implied
            // variables yield 0, fixed ones infinity.
            switch (iterate_->state(j)) {
                case Iterate::StateDetail::kBarrierLower:
                case Iterate::StateDetail::kBarrierUpper:
                case Iterate::StateDetail::kBarrierBoxed: g[j] = zl[j] / xl[j] + zu[j] / xu[j]; break;
                case Iterate::StateDetail::kFixed: g[j] = std::numeric_limits<double>::infinity(); break;
                default: g[j] = 0.0; break;
            }
        }
    }
    return 0;
}

int LpSolver::SymbolicInvert(int* rowcounts, int* colcounts) const {
    if (!basis_) return -1;
    basis_->SymbolicInvert(rowcounts, colcounts);
    return 0;
}

}  // namespace linh::ipt
