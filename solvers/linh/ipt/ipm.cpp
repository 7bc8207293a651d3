/*
 * Runs a primal-dual interior point iteration on constraints AI x = b with bounds on x.
 * StartingPoint builds a first point from linear solves; Driver then loops, testing for a stop,
 * factorizing the KKT system, solving for a predictor and a corrected direction, and moving the
 * iterate. The solver, iterate and info record belong to the caller and are kept as pointers.
 * Errors travel through info->errflag, which is tested after a solve before its direction is used.
 * Step lengths and centrality figures pass between methods as members.
 */
#include "solvers/linh/ipt/ipm.h"

#include <algorithm>
#include <cmath>
#include <ios>
#include <limits>
#include <string>

#include "solvers/linh/ipt/basis.h"

namespace linh::ipt {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool Finite(double v) { return std::isfinite(v); }

std::string Sci(double value, int width, int digits) { return Format(value, width, digits, std::ios_base::scientific); }

std::string Fix(double value, int width, int digits) { return Format(value, width, digits, std::ios_base::fixed); }

// The step to the boundary of v >= 0 along dv, and the last index that
// shortened it (-1 when none).
void StepToBoundary(const Vector& v, const Vector& dv, double* alpha, int* block) {
    constexpr double kFactor = 1.0 - 0x1p-52;
    double a = 1.0;
    int b = -1;
    for (int i = 0; i < v.size(); i++) {
        // The test uses the step already shortened by earlier entries, so a can only shrink. A
        // negative sum with v >= 0 implies dv < 0, which makes the division valid: v = 2, dv = -4
        // gives just under 0.5.
        if (v[i] + a * dv[i] < 0.0) {
            a = -kFactor * v[i] / dv[i];
            b = i;
        }
    }
    *alpha = a;
    *block = b;
}

// Complementarity targets of the barrier terms: target(x, z, dx, dz) for
// every lower pair (xl, zl) and upper pair (xu, zu); 0 elsewhere.
template <class Target>
void Targets(const Iterate& it, const Vector& dxl, const Vector& dzl, const Vector& dxu, const Vector& dzu, Vector& tl,
             Vector& tu, Target target) {
    const Vector& xl = it.xl();
    const Vector& xu = it.xu();
    const Vector& zl = it.zl();
    const Vector& zu = it.zu();
    // Entries without a barrier are not written, so callers pass freshly built vectors and
    // SolveNewtonSystem reads zeros there.
    for (int j = 0; j < tl.size(); j++) {
        if (it.has_barrier_lb(j)) tl[j] = target(xl[j], zl[j], dxl[j], dzl[j]);
        if (it.has_barrier_ub(j)) tu[j] = target(xu[j], zu[j], dxu[j], dzu[j]);
    }
}

}  // namespace

IPM::Step::Step(int m, int n) : dx(n + m), dxl(n + m), dxu(n + m), dy(m), dzl(n + m), dzu(n + m) {}

IPM::IPM(const Control& control) : control_(control) {}

// Also sets lowest_complementarity_, the baseline of Driver's divergence test. An interrupt
// becomes a status and clears errflag, so the caller sees a regular stop; other errors leave
// errflag set.
void IPM::StartingPoint(KKTSolver* kkt, Iterate* iterate, Info* info) {
    kkt_ = kkt;
    iterate_ = iterate;
    info_ = info;
    PrintHeader();
    ComputeStartingPoint();
    if (info->errflag == 0) PrintOutput();
    switch (info->errflag) {
        case 0: info->status_ipm = IPT_STATUS_not_run; break;
        case IPT_ERROR_interrupt_time:
            info->errflag = 0;
            info->status_ipm = IPT_STATUS_time_limit;
            break;
        case IPT_ERROR_interrupt_callback:
            info->errflag = 0;
            info->status_ipm = IPT_STATUS_user_interrupt;
            break;
        default: info->status_ipm = IPT_STATUS_failed; break;
    }
}

// The counters are reset here, but lowest_complementarity_ carries over from StartingPoint. The
// order of the tests matters: a converged point is reported as optimal even if it also stalled or
// reached the iteration limit.
void IPM::Driver(KKTSolver* kkt, Iterate* iterate, Info* info) {
    const Model& model = iterate->model();
    kkt_ = kkt;
    iterate_ = iterate;
    info_ = info;
    bad_iterations_ = 0;
    best_termination_ratio_ = kInf;
    iterations_without_progress_ = 0;
    Step step(model.rows(), model.cols());
    while (true) {
        if (iterate->term_crit_reached()) {
            info->status_ipm = IPT_STATUS_optimal;
            break;
        }
        const bool stalled = Stalled();
        // Gives up on a stall, after five short steps in a row, or when complementarity has grown
        // a millionfold. A lowest value of 0 switches the last test off.
        if (stalled || bad_iterations_ > 4 ||
            (lowest_complementarity_ > 0.0 && iterate->complementarity() > 1e6 * lowest_complementarity_)) {
            const double p = iterate->pobjective_after_postproc();
            const double d = iterate->dobjective_after_postproc();
            const int dualized = model.dualized() ? 1 : 0;
            // An objective running away on one side points to infeasibility of the other: p = 5, d
            // = 60 exceeds max(1, 50), so the primal is reported infeasible. A dualized model
            // swaps the roles, which needs the two status codes to be consecutive.
            if (d > std::max(1.0, 10.0 * std::fabs(p)))
                info->status_ipm = IPT_STATUS_primal_infeas + dualized;
            else if (p < -std::max(1.0, 10.0 * std::fabs(d)))
                info->status_ipm = IPT_STATUS_dual_infeas - dualized;
            else
                info->status_ipm = IPT_STATUS_no_progress;
            break;
        }
        // maxiter_ starts at -1, which a count of zero already meets, so a limit must be set
        // before Driver can step.
        if (info->iter >= maxiter_) {
            info->status_ipm = IPT_STATUS_iter_limit;
            break;
        }
        info->errflag = control_.InterruptCheck(info->iter);
        if (info->errflag != 0) break;
        // One factorization at the current iterate serves both the predictor and the corrector
        // solve.
        kkt->Factorize(iterate, info);
        if (info->errflag != 0) break;
        Predictor(step);
        if (info->errflag != 0) break;
        // Reads the predictor direction from step and then overwrites it with the final one, so
        // the order is fixed.
        AddCorrector(step);
        if (info->errflag != 0) break;
        MakeStep(step, false);
        info->iter++;
        PrintOutput();
    }
    if (info->errflag != 0) {
        if (info->errflag == IPT_ERROR_interrupt_callback) {
            info->status_ipm = IPT_STATUS_user_interrupt;
            info->errflag = 0;
        } else if (info->errflag == IPT_ERROR_interrupt_time) {
            info->status_ipm = IPT_STATUS_time_limit;
            info->errflag = 0;
        } else {
            info->status_ipm = IPT_STATUS_failed;
        }
    }
    if (control_.run_centring() != 0 && info->status_ipm == IPT_STATUS_optimal && info->centring_attempted == 0)
        RunCentring(step);
}

bool IPM::Stalled() {
    // Iterations in which the iterate comes no nearer to the termination
    // bounds than half its nearest approach so far. Full steps along a ray
    // of free columns keep the complementarity falling while the objective
    // diverges and the dual residual stays: no other test ends that.
    constexpr int kStallIterations = 50;
    const double ratio = iterate_->termination_ratio();
    // The best value moves only when it is more than halved: from a best of 8, a ratio of 5 still
    // counts as no progress, while 3.9 resets the counter. Starting from infinity, the first
    // finite ratio is accepted.
    if (ratio < 0.5 * best_termination_ratio_) {
        best_termination_ratio_ = ratio;
        iterations_without_progress_ = 0;
        return false;
    }
    return ++iterations_without_progress_ > kStallIterations;
}

// Evens out the products x * z, with the mean found on entry as the target of every step. A
// direction is first tried on copies, and the iterate moves only if the trial shows an
// improvement.
void IPM::RunCentring(Step& step) {
    control_.hLog("Performing centring steps...\n");
    const double mu0 = iterate_->mu();
    AssessCentrality(iterate_->xl(), iterate_->xu(), iterate_->zl(), iterate_->zu(), mu0, true);
    // Kept in locals because EvaluateCentringStep overwrites both members with the figures of the
    // trial point.
    double ratio = centrality_ratio_;
    int bad = off_centre_count_;
    info_->centring_succeeded = 0;
    if (ratio < control_.centring_ratio_tolerance()) {
        control_.hLog("\tPoint is now centred\n");
        info_->centring_succeeded = 1;
        info_->centring_attempted = 1;
        return;
    }
    for (int k = 0; k < control_.max_centring_steps(); k++) {
        Centring(step, mu0);
        if (info_->errflag != 0) break;
        if (!EvaluateCentringStep(step, ratio, bad)) {
            control_.hLog("\tPoint cannot be centred further\n");
            info_->centring_attempted = 1;
            return;
        }
        MakeStep(step, true);
        info_->iter++;
        PrintOutput();
        AssessCentrality(iterate_->xl(), iterate_->xu(), iterate_->zl(), iterate_->zu(), iterate_->mu(), true);
        ratio = centrality_ratio_;
        if (ratio < control_.centring_ratio_tolerance()) {
            control_.hLog("\tPoint is now centred\n");
            info_->centring_succeeded = 1;
            info_->centring_attempted = 1;
            return;
        }
        bad = off_centre_count_;
    }
    control_.hLog("\t Point could not be centred within " + std::to_string(control_.max_centring_steps()) +
                  " iterations");
    info_->centring_attempted = 1;
}

void IPM::ComputeStartingPoint() {
    const Model& model = iterate_->model();
    const int m = model.rows();
    const int n = model.cols();
    const SparseMatrix& AI = model.AI();
    const Vector& b = model.b();
    const Vector& c = model.c();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    Vector x(n + m), xl(n + m), xu(n + m), y(m), zl(n + m), zu(n + m);

    kkt_->Factorize(nullptr, info_);
    if (info_->errflag != 0) return;

    // A point within the bounds, then the least-norm correction towards
    // AI x = b.
    Vector rhs = b;
    // Takes the point of the bound interval nearest to zero: [2, 5] gives 2, [-4, -1] gives -1, a
    // free variable gives 0. rhs ends as b - AI x, the part still to be corrected.
    for (int j = 0; j < n + m; j++) {
        x[j] = std::min(ub[j], std::max(lb[j], 0.0));
        if (x[j] != 0.0)
            for (int p = AI.begin(j); p < AI.end(j); p++) rhs[AI.index(p)] -= x[j] * AI.value(p);
    }
    {
        const Vector zero(n + m);
        Vector dx(n + m);
        kkt_->Solve(zero, rhs, 0.1 * Infnorm(rhs), dx, y, info_);
        if (info_->errflag != 0) return;
        x += dx;
    }

    // shift is the largest bound violation. With lb = 0 and x = -2 it is at least 2; at exactly 2
    // the slack becomes -2 + 1.5 * 2 + 1 = 2. Finite slacks end positive and infinite ones stay
    // infinite. x itself does not move, so the difference appears in rl and ru.
    double shift = 0.0;
    for (int j = 0; j < n + m; j++) {
        xl[j] = x[j] - lb[j];
        xu[j] = ub[j] - x[j];
        shift = std::max(shift, -xl[j]);
        shift = std::max(shift, -xu[j]);
    }
    for (int j = 0; j < n + m; j++) {
        xl[j] += 1.5 * shift + 1.0;
        xu[j] += 1.5 * shift + 1.0;
    }

    if (Twonorm(c) != 0.0) {
        Vector w(n + m);
        const Vector zero(m);
        kkt_->Solve(c, zero, 0.1 * Infnorm(c), w, y, info_);
        if (info_->errflag != 0) return;
        Vector z = c;
        MultiplyAdd(AI, y, -1.0, z, 'T');
        // Keeps z from nearly vanishing when AI' y almost reproduces c. Moving 5 percent of c into
        // z while shrinking y leaves the dual equation off by only 0.05 of the old z.
        if (Twonorm(z) < 0.05 * Twonorm(c)) {
            for (int j = 0; j < n + m; j++) z[j] += 0.05 * c[j];
            y *= 0.95;
        }
        for (int j = 0; j < n + m; j++) {
            const bool has_lb = Finite(lb[j]);
            const bool has_ub = Finite(ub[j]);
            if (has_lb && has_ub) {
                // The split keeps zl - zu = z, and the equal shift below preserves it: z = 6 gives
                // 3 and -3, a zshift of 3 adds 5.5 to both, and 8.5 - 2.5 is again 6.
                zl[j] = z[j] / 2.0;
                zu[j] = -z[j] / 2.0;
            } else if (has_lb) {
                zl[j] = z[j];
                zu[j] = 0.0;
            } else if (has_ub) {
                zl[j] = 0.0;
                zu[j] = -z[j];
            } else {
                zl[j] = zu[j] = 0.0;
            }
        }
        double zshift = 0.0;
        for (int j = 0; j < n + m; j++) zshift = std::max({zshift, -zl[j], -zu[j]});
        for (int j = 0; j < n + m; j++) {
            // A multiplier without a finite bound must stay 0, because rc includes zl and zu of
            // every column.
            if (Finite(lb[j])) zl[j] += 1.5 * zshift + 1.0;
            if (Finite(ub[j])) zu[j] += 1.5 * zshift + 1.0;
        }
    } else {
        for (int j = 0; j < n + m; j++) {
            zl[j] = Finite(lb[j]) ? 1.0 : 0.0;
            zu[j] = Finite(ub[j]) ? 1.0 : 0.0;
        }
    }

    // Balance the two sides of the complementarity products.
    double products = 0.0, xsum = 1.0, zsum = 1.0;
    // The sums start at 1 so that the divisions below are defined without finite bounds. A single
    // lower bound with xl = 2, zl = 8 gives products = 16, xsum = 3, zsum = 9 and t = 8.5, so xl
    // grows by about 0.94 and zl by about 2.83.
    for (int j = 0; j < n + m; j++) {
        if (Finite(lb[j])) {
            products += xl[j] * zl[j];
            xsum += xl[j];
            zsum += zl[j];
        }
        if (Finite(ub[j])) {
            products += xu[j] * zu[j];
            xsum += xu[j];
            zsum += zu[j];
        }
    }
    const double t = (1.0 + products) / 2.0;
    for (int j = 0; j < n + m; j++) {
        xl[j] += t / zsum;
        xu[j] += t / zsum;
        if (Finite(lb[j])) zl[j] += t / xsum;
        if (Finite(ub[j])) zu[j] += t / xsum;
    }
    iterate_->Initialize(x, xl, xu, y, zl, zu);
    lowest_complementarity_ = iterate_->complementarity();
}

// Solves the linearized optimality conditions for one direction. Slack and multiplier parts are
// eliminated, the KKT solver finds dx and dy, and the rest is recovered from dx. tl is the
// right-hand side of zl * dxl + xl * dzl = tl, and tu likewise for the upper side. A null residual
// means zero; tl and tu must not be null.
void IPM::SolveNewtonSystem(const double* rb, const double* rc, const double* rl, const double* ru, const double* tl,
                            const double* tu, Step& step) {
    const Model& model = iterate_->model();
    const int m = model.rows();
    const int n = model.cols();
    const SparseMatrix& AI = model.AI();
    const Vector& xl = iterate_->xl();
    const Vector& xu = iterate_->xu();
    const Vector& zl = iterate_->zl();
    const Vector& zu = iterate_->zu();
    auto at = [](const double* v, int j) { return v != nullptr ? v[j] : 0.0; };

    Vector a(n + m);
    for (int j = 0; j < n + m; j++) {
        if (iterate_->is_fixed(j)) continue;
        a[j] = -at(rc, j);
        // Inserting dxl = dx - rl into the product equation gives dzl = (tl + zl * rl - zl * dx) /
        // xl; the part without dx belongs on the right-hand side.
        if (iterate_->has_barrier_lb(j)) a[j] += (tl[j] + zl[j] * at(rl, j)) / xl[j];
        if (iterate_->has_barrier_ub(j)) a[j] -= (tu[j] - zu[j] * at(ru, j)) / xu[j];
    }
    Vector bvec(m);
    if (rb != nullptr)
        for (int i = 0; i < m; i++) bvec[i] = rb[i];
    // Accuracy rises with convergence: when mu falls by a factor of 100, the tolerance falls by
    // 10.
    const double tol = control_.kkt_tolerance_factor() * std::sqrt(iterate_->mu());
    kkt_->Solve(a, bvec, tol, step.dx, step.dy, info_);
    if (info_->errflag != 0) return;
    // The eliminated system carries dy with the opposite sign, so it is turned before the dual
    // equation uses it.
    step.dy *= -1.0;

    for (int j = 0; j < n + m; j++) {
        // Zero directions keep columns without a barrier from limiting the step in
        // StepsToBoundary.
        const bool barrier = !(iterate_->is_free(j) || iterate_->is_fixed(j) || iterate_->is_implied(j));
        if (!barrier) {
            step.dxl[j] = step.dzl[j] = 0.0;
            step.dxu[j] = step.dzu[j] = 0.0;
            continue;
        }
        step.dxl[j] = step.dx[j] - at(rl, j);
        step.dzl[j] = (tl[j] - zl[j] * step.dxl[j]) / xl[j];
        step.dxu[j] = at(ru, j) - step.dx[j];
        step.dzu[j] = (tu[j] - zu[j] * step.dxu[j]) / xu[j];
    }
    // Recompute one of dzl, dzu so that the dual equation holds exactly.
    for (int j = 0; j < n + m; j++) {
        // The KKT solve meets a tolerance only, so its error is moved into the product equation of
        // one side. For a boxed column that is the side with the larger z / x, compared by cross
        // products: xl = 1, zl = 4, xu = 3, zu = 1 gives 12 >= 1 and changes dzl. A side with an
        // infinite slack is not chosen.
        const Iterate::StateDetail state = iterate_->state(j);
        if (state != Iterate::StateDetail::kBarrierLower && state != Iterate::StateDetail::kBarrierUpper &&
            state != Iterate::StateDetail::kBarrierBoxed)
            continue;
        double s = 0.0;
        for (int p = AI.begin(j); p < AI.end(j); p++) s += AI.value(p) * step.dy[AI.index(p)];
        if (std::isinf(xl[j]))
            step.dzu[j] = s + step.dzl[j] - at(rc, j);
        else if (std::isinf(xu[j]) || xu[j] * zl[j] >= xl[j] * zu[j])
            step.dzl[j] = at(rc, j) + step.dzu[j] - s;
        else
            step.dzu[j] = s + step.dzl[j] - at(rc, j);
    }
}

IPM::BoundarySteps IPM::StepsToBoundary(const Step& step) const {
    BoundarySteps b;
    StepToBoundary(iterate_->xl(), step.dxl, &b.axl, &b.bxl);
    StepToBoundary(iterate_->xu(), step.dxu, &b.axu, &b.bxu);
    StepToBoundary(iterate_->zl(), step.dzl, &b.azl, &b.bzl);
    StepToBoundary(iterate_->zu(), step.dzu, &b.azu, &b.bzu);
    return b;
}

double IPM::MeanProductAfterStep(const Step& step, double ap, double ad) const {
    const Vector& xl = iterate_->xl();
    const Vector& xu = iterate_->xu();
    const Vector& zl = iterate_->zl();
    const Vector& zu = iterate_->zu();
    double sum = 0.0;
    int terms = 0;
    for (int j = 0; j < xl.size(); j++) {
        if (iterate_->has_barrier_lb(j)) {
            sum += (xl[j] + ap * step.dxl[j]) * (zl[j] + ad * step.dzl[j]);
            terms++;
        }
        if (iterate_->has_barrier_ub(j)) {
            sum += (xu[j] + ap * step.dxu[j]) * (zu[j] + ad * step.dzu[j]);
            terms++;
        }
    }
    return terms > 0 ? sum / terms : 0.0;
}

void IPM::SolveForTargets(const Vector& tl, const Vector& tu, Step& step) {
    SolveNewtonSystem(iterate_->rb().data(), iterate_->rc().data(), iterate_->rl().data(), iterate_->ru().data(),
                      tl.data(), tu.data(), step);
}

// Aims at products of zero. The resulting direction is not taken; it only tells AddCorrector how
// far the products can fall.
void IPM::Predictor(Step& step) {
    const int nn = iterate_->x().size();
    Vector tl(nn), tu(nn);
    Targets(*iterate_, step.dxl, step.dzl, step.dxu, step.dzu, tl, tu,
            [](double x, double z, double, double) { return -x * z; });
    SolveForTargets(tl, tu, step);
}

void IPM::AddCorrector(Step& step) {
    const int nn = iterate_->x().size();
    const double mu = iterate_->mu();
    const BoundarySteps b = StepsToBoundary(step);
    const double mu_aff = MeanProductAfterStep(step, b.ap(), b.ad());
    // The better the predictor, the smaller the target: mu = 2 and mu_aff = 0.5 give a ratio of
    // 0.25 and sigma_mu = 0.03125.
    const double ratio = mu_aff / mu;
    const double sigma_mu = ratio * ratio * ratio * mu;
    Vector tl(nn), tu(nn);
    // dx * dz makes up for the second-order term that linearizing drops. It uses the predictor's
    // values, so the targets are built before the solve replaces them.
    Targets(*iterate_, step.dxl, step.dzl, step.dxu, step.dzu, tl, tu,
            [sigma_mu](double x, double z, double dx, double dz) { return sigma_mu - x * z - dx * dz; });
    SolveForTargets(tl, tu, step);
}

void IPM::Centring(Step& step, double mu) {
    const int nn = iterate_->x().size();
    Vector tl(nn), tu(nn);
    Targets(*iterate_, step.dxl, step.dzl, step.dxu, step.dzu, tl, tu,
            [mu](double x, double z, double, double) { return mu - x * z; });
    SolveForTargets(tl, tu, step);
}

// Sets primal_step_ and dual_step_ without moving the iterate, so a trial and the real step that
// follows it get the same lengths.
void IPM::StepSizes(const Step& step, bool centring) {
    const Vector& xl = iterate_->xl();
    const Vector& xu = iterate_->xu();
    const Vector& zl = iterate_->zl();
    const Vector& zu = iterate_->zu();
    const BoundarySteps b = StepsToBoundary(step);
    const double ap = b.ap();
    const double ad = b.ad();
    // The target: a tenth of the mean product after the full steps (the
    // divisor is the double nearest to 1/(1-0.9)).
    const double mu_target = MeanProductAfterStep(step, ap, ad) / (1.0 / (1.0 - 0.9));
    // The step that brings the blocking product to the target, but at least
    // 0.9 of the step to the boundary: v is the blocking side, partner the
    // other side of its pair after the full step of that side.
    auto blocking_step = [mu_target](double alpha, double v, double dv, double partner) {
        // Solves (v + a * dv) * partner = mu_target for a; dv is negative on a blocking side. With
        // v = 2, dv = -4, alpha = 0.5 and partner = 1, a target of 0.1 gives 0.475, which is
        // taken, while a target of 1 gives 0.25 and the floor of 0.45 wins.
        return std::min(1.0, std::max(0.9 * alpha, (v - mu_target / partner) / -dv));
    };
    double sp = 1.0;
    // A length below 1 means a blocking index was recorded, so the subscripts are valid; otherwise
    // they are -1.
    if (ap < 1.0) {
        if (b.axl <= b.axu)
            sp = blocking_step(ap, xl[b.bxl], step.dxl[b.bxl], zl[b.bxl] + ad * step.dzl[b.bxl]);
        else
            sp = blocking_step(ap, xu[b.bxu], step.dxu[b.bxu], zu[b.bxu] + ad * step.dzu[b.bxu]);
    }
    double sd = 1.0;
    if (ad < 1.0) {
        if (b.azl <= b.azu)
            sd = blocking_step(ad, zl[b.bzl], step.dzl[b.bzl], xl[b.bzl] + ap * step.dxl[b.bzl]);
        else
            sd = blocking_step(ad, zu[b.bzu], step.dzu[b.bzu], xu[b.bzu] + ap * step.dxu[b.bzu]);
    }
    if (centring) {
        primal_step_ = sp * control_.centring_step_fraction();
        dual_step_ = sd * control_.centring_step_fraction();
    } else {
        // Stays short of the full step, so that no slack or multiplier lands exactly on zero.
        primal_step_ = std::min(sp, 0.999999);
        dual_step_ = std::min(sd, 0.999999);
    }
}

void IPM::MakeStep(const Step& step, bool centring) {
    StepSizes(step, centring);
    iterate_->Update(primal_step_, step.dx.data(), step.dxl.data(), step.dxu.data(), dual_step_, step.dy.data(),
                     step.dzl.data(), step.dzu.data());
    // Centring leaves Driver's failure measures alone. One length under 0.05 makes an iteration
    // bad, and a single good iteration clears the count.
    if (!centring) {
        if (std::min(primal_step_, dual_step_) < 0.05)
            bad_iterations_++;
        else
            bad_iterations_ = 0;
        lowest_complementarity_ = std::min(lowest_complementarity_, iterate_->complementarity());
    }
}

bool IPM::EvaluateCentringStep(const Step& step, double ratio, int bad) {
    StepSizes(step, true);
    const int nn = iterate_->x().size();
    Vector xl = iterate_->xl();
    Vector xu = iterate_->xu();
    Vector zl = iterate_->zl();
    Vector zu = iterate_->zu();
    double sum = 0.0;
    int terms = 0;
    for (int j = 0; j < nn; j++) {
        if (iterate_->has_barrier_lb(j)) {
            xl[j] += primal_step_ * step.dxl[j];
            zl[j] += dual_step_ * step.dzl[j];
            sum += xl[j] * zl[j];
            terms++;
        }
        if (iterate_->has_barrier_ub(j)) {
            xu[j] += primal_step_ * step.dxu[j];
            zu[j] += dual_step_ * step.dzu[j];
            sum += xu[j] * zu[j];
            terms++;
        }
    }
    const double mu_trial = terms > 0 ? sum / terms : 0.0;
    AssessCentrality(xl, xu, zl, zu, mu_trial, false);
    // Either measure is enough. With ratio = 200 and a reduction setting of 0.9 the trial needs a
    // ratio below 180, or else fewer off-centre products than before.
    return ratio * control_.centring_ratio_reduction() > centrality_ratio_ || off_centre_count_ < bad;
}

// Leaves its results in centrality_ratio_ and off_centre_count_, whether or not it prints.
void IPM::AssessCentrality(const Vector& xl, const Vector& xu, const Vector& zl, const Vector& zu, double mu,
                           bool print) {
    const int nn = xl.size();
    double pmin = kInf, pmax = 0.0;
    int outside = 0;
    auto visit = [&](double product) {
        // With mu = 1e-3, products under 1e-4 or over 1e-2 count as outside.
        if (product < 0.1 * mu || product > mu / 0.1) outside++;
        pmin = std::min(pmin, product);
        pmax = std::max(pmax, product);
    };
    for (int j = 0; j < nn; j++)
        if (iterate_->has_barrier_lb(j)) visit(xl[j] * zl[j]);
    for (int j = 0; j < nn; j++)
        if (iterate_->has_barrier_ub(j)) visit(xu[j] * zu[j]);
    // Taking mu into the range keeps the ratio from falling below 1: products from 0.05 to 3 with
    // mu = 1 give 60.
    const double big = std::max(mu, pmax);
    const double small = std::min(mu, pmin);
    centrality_ratio_ = big / small;
    off_centre_count_ = outside;
    if (print)
        control_.hLog("\t xj*zj in [ " + Sci(small / mu, 8, 2) + ", " + Sci(big / mu, 8, 2) +
                      "]; Ratio = " + Sci(centrality_ratio_, 8, 2) +
                      "; (xj*zj / mu) not_in [0.1, 10]: " + std::to_string(off_centre_count_));
}

// Widths and debug levels must match PrintOutput, or the headings no longer stand over their
// values.
void IPM::PrintHeader() {
    control_.hLog(" " + Format("Iter", 4) + "  " + Format("P.res", 10) + " " + Format("D.res", 10) + "  " +
                  Format("P.obj", 17) + " " + Format("D.obj", 17) + "  " + Format("mu", 10));
    control_.Debug(1, "  " + Format("stepsizes", 9) + "  " + Format("pivots", 7) + " " + Format("kktiter", 7) + "  " +
                          Format("P.fixed", 7) + " " + Format("D.fixed", 7));
    control_.Debug(4, "  " + Format("svdmin(B)", 9));
    control_.Debug(4, "  " + Format("density", 8));
}

void IPM::PrintOutput() {
    // The star can appear while the loop still goes on, because term_crit_reached may also demand
    // the dropping test.
    const bool mark = iterate_->feasible() && iterate_->optimal();
    control_.hLog(" " + Format(info_->iter, 3) + (mark ? "*" : " ") + "  " + Sci(iterate_->presidual(), 10, 2) + " " +
                  Sci(iterate_->dresidual(), 10, 2) + " " + Sci(iterate_->pobjective_after_postproc(), 17, 8) + " " +
                  Sci(iterate_->dobjective_after_postproc(), 17, 8) + " " + Sci(iterate_->mu(), 10, 2));
    control_.Debug(1, "  " + Fix(primal_step_, 4, 2) + " " + Fix(dual_step_, 4, 2) + "  " +
                          Format(kkt_->basis_changes(), 7) + " " + Format(kkt_->iter(), 7));
    control_.Debug(1, "  " + Format(info_->dual_dropped, 7) + " " + Format(info_->primal_dropped, 7));
    // Skips the basis estimates below when their level is not logged.
    if (!control_.is_debug(4)) return;
    if (const Basis* basis = kkt_->basis()) {
        control_.Debug(4, "  " + Fix(basis->MinSingularValue(), 0, 6));
        // Only the density estimate is charged to time_symb_invert, so the timer starts after the
        // singular value is printed.
        const Timer timer;
        const double density = basis->DensityInverse();
        info_->time_symb_invert += timer.Elapsed();
        control_.Debug(4, "  " + Fix(density, 0, 6));
    } else {
        control_.Debug(4, "  " + Format("-", 9));
        control_.Debug(4, "  " + Format("-", 8));
    }
}

}  // namespace linh::ipt
