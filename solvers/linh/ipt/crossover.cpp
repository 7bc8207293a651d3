/*
 * Turns an interior solution into a basic one in two phases that both walk a list of variables.
 * PushAll builds the lists and runs PushDual, then PushPrimal if the first phase ended optimal.
 * For each variable a push solves with the basis, asks the ratio test how far it may go, and
 * either completes the step or exchanges the blocking variable into or out of the basis. The
 * updates move y with z, and basic with nonbasic x, so that the equations stay satisfied up to
 * rounding and tolerance clipping. The phase outcome goes to info.
 */
#include "solvers/linh/ipt/crossover.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

namespace {

std::string Sci(double value) { return Format(value, 0, 2, std::ios_base::scientific); }

// The status of a phase from the error flag its walk ended with.
void SetPhaseOutcome(Info* info) {
    // A time limit becomes a status and clears errflag, while a real failure leaves its code in
    // errflag for the caller.
    if (info->errflag == IPT_ERROR_interrupt_time) {
        info->errflag = 0;
        info->status_crossover = IPT_STATUS_time_limit;
    } else if (info->errflag == IPT_ERROR_interrupt_callback) {
        info->errflag = 0;
        info->status_ipm = IPT_STATUS_user_interrupt;
    } else if (info->errflag != 0) {
        info->status_crossover = IPT_STATUS_failed;
    } else {
        info->status_crossover = IPT_STATUS_optimal;
    }
}

}  // namespace

void Crossover::PushAll(Basis* basis, Vector& x, Vector& y, Vector& z, const double* weights, Info* info) {
    const Model& model = basis->model();
    const int m = model.rows(), n = model.cols();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    // The dual list reads perm from the front and the primal list from the back, so the phases
    // visit variables in opposite weight order.
    const std::vector<int> perm = Sortperm(n + m, weights, false);

    control_.hLog("Primal residual before push phase: " + Sci(PrimalResidual(model, x)) +
                  ";   Dual residual before push phase: " + Sci(DualResidual(model, y, z)));

    std::vector<int> dual_list;
    for (int k = 0; k < n + m; ++k) {
        const int j = perm[usz(k)];
        if (basis->IsBasic(j) && !(z[j] == 0.0)) dual_list.push_back(j);
    }
    control_.hLog("Number of dual pushes required: " + std::to_string(dual_list.size()));
    PushDual(basis, y, z, dual_list, x, info);
    if (info->status_crossover != IPT_STATUS_optimal) return;

    // This list can be built only now, because dual pivots have changed which variables are basic.
    std::vector<int> primal_list;
    for (int k = n + m - 1; k >= 0; --k) {
        const int j = perm[usz(k)];
        if (basis->IsBasic(j) || x[j] == lb[j] || x[j] == ub[j]) continue;
        // A free variable has no bound to go to; resting at zero counts as finished, matching the
        // target PushPrimal picks.
        if (std::isinf(lb[j]) && std::isinf(ub[j]) && x[j] == 0.0) continue;
        primal_list.push_back(j);
    }
    control_.hLog("Number of primal pushes required: " + std::to_string(primal_list.size()));
    // After the dual phase the basic variables have zero z, so none needs holding at a bound and
    // no flags are passed.
    PushPrimal(basis, x, primal_list, nullptr, info);
    if (info->status_crossover == IPT_STATUS_optimal)
        control_.Debug(1, "Primal residual after push phase: " + Sci(PrimalResidual(model, x)) + "; " +
                              "  Dual residual after push phase: " + Sci(DualResidual(model, y, z)));
}

void Crossover::PushDual(Basis* basis, Vector& y, Vector& z, const std::vector<int>& variables, const Vector& x,
                         Info* info) {
    const Model& model = basis->model();
    const int m = model.rows(), n = model.cols();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    std::vector<int> sign_restrict(usz(n + m));
    // A variable off its upper bound needs z >= 0, and one off its lower bound needs z <= 0. With
    // bounds 0 and 10, x = 0 gives 1, x = 10 gives 2 and x = 4 gives 3, which forces z to zero.
    // When both bounds equal x the mask is 0 and z is free.
    for (int j = 0; j < n + m; ++j) {
        if (x[j] != ub[j]) sign_restrict[usz(j)] |= 1;
        if (x[j] != lb[j]) sign_restrict[usz(j)] |= 2;
    }
    PushDual(basis, y, z, variables, sign_restrict.data(), info);
}

void Crossover::PushDual(Basis* basis, Vector& y, Vector& z, const std::vector<int>& variables,
                         const int* sign_restrict, Info* info) {
    const Model& model = basis->model();
    const int m = model.rows(), n = model.cols();
    // In a dualized model the roles of primal and dual are swapped, so the tolerances are swapped
    // as well.
    const double feastol = model.dualized() ? control_.parameters().crossover_primal_tolerance
                                            : control_.parameters().crossover_dual_tolerance;
    dual_pushes_ = 0;
    dual_pivots_ = 0;
    const Timer timer;
    IndexedVector btran(m), row(n + m);

    // Both preconditions are checked before anything changes: listed variables are basic, and z
    // already obeys the sign masks.
    for (int j : variables)
        if (!basis->IsBasic(j)) throw std::logic_error("invalid variable in Crossover::PushDual");
    for (int j = 0; j < n + m; ++j)
        if (((sign_restrict[j] & 1) && z[j] < 0.0) || ((sign_restrict[j] & 2) && z[j] > 0.0))
            throw std::logic_error("sign condition violated in Crossover::PushDual");

    control_.ResetPrintInterval();
    std::size_t next = 0;
    while (next < variables.size()) {
        // Polling between pushes means that a stop leaves y and z as the last finished push made
        // them.
        info->errflag = control_.InterruptCheck(-1);
        if (info->errflag != 0) break;
        const int jb = variables[next];
        if (z[jb] == 0.0) {
            ++next;
            continue;
        }
        basis->TableauRow(jb, btran, row, false);
        // The full step would bring z[jb] to zero; a blocking variable shortens it below.
        double step = z[jb];
        const int jn = DualRatioTest(z, row, sign_restrict, step, feastol);
        if (jn >= 0) {
            const double pivot = row[jn];
            if (std::abs(pivot) < 1e-4) control_.Debug(3, " |pivot| = " + Sci(std::abs(pivot)));
            bool exchanged = false;
            info->errflag = basis->ExchangeIfStable(jb, jn, pivot, 1, &exchanged);
            if (info->errflag != 0) {
                control_.Debug(1, "Minimum singular value of basis matrix: " + Sci(basis->MinSingularValue()));
                break;
            }
            // next has not moved, so the same variable is tried again with a freshly computed row.
            if (!exchanged) continue;
            ++dual_pivots_;
            // The ratio test's own step includes the tolerance, so the exact one is computed here.
            // With z[jb] = 6, z[jn] = 2 and row[jn] = 0.5 the step is 4: z[jn] reaches 0 and z[jb]
            // leaves the basis with 2.
            step = z[jn] / row[jn];
        }
        if (step != 0.0) {
            // Moving y along btran and z against row together leaves the dual equations unchanged.
            btran.for_each_nonzero([&](int i) { y[i] += step * btran[i]; });
            row.for_each_nonzero([&](int j) {
                z[j] -= step * row[j];
                // The ratio test tolerates violations up to feastol; clipping restores the exact
                // signs that later pushes rely on.
                if (sign_restrict[j] & 1) z[j] = std::max(z[j], 0.0);
                if (sign_restrict[j] & 2) z[j] = std::min(z[j], 0.0);
            });
            z[jb] -= step;
        }
        // jn is basic now, so its z is set to exactly zero instead of a rounding remainder.
        if (jn >= 0) z[jn] = 0.0;
        ++dual_pushes_;
        ++next;
        control_.hIntervalLog(" " + std::to_string(variables.size() - next) + " dual pushes remaining (" +
                              std::to_string(dual_pivots_) + " pivots)");
    }
    // Breaks arrive here too, so an interrupted or failed phase also gets its status and time.
    SetPhaseOutcome(info);
    time_dual_ = timer.Elapsed();
}

// A two-pass test. The first pass shrinks the step until no sign restriction is broken by more
// than feastol; the second picks, among entries whose exact ratio fits in that step, the one with
// the largest pivot. step is a local copy, so the caller must derive the final step from the
// returned index.
int Crossover::DualRatioTest(const Vector& z, const IndexedVector& row, const int* sign_restrict, double step,
                             double feastol) {
    bool blocked = false;
    row.for_each_nonzero([&](int j) {
        if (std::abs(row[j]) <= 1e-5) return;
        if ((sign_restrict[j] & 1) && z[j] - step * row[j] < -feastol) {
            step = (z[j] + feastol) / row[j];
            blocked = true;
        }
        if ((sign_restrict[j] & 2) && z[j] - step * row[j] > feastol) {
            step = (z[j] - feastol) / row[j];
            blocked = true;
        }
    });
    if (!blocked) return -1;
    double max = 1e-5;
    int result = -1;
    // Trading a little tolerance for a better pivot: with feastol 1e-7, z = 0 and row = 0.001
    // against z = 1e-8 and row = 1, for a positive step and bit 1, the first pass allows 1.1e-7.
    // Both ratios fit, and the second entry wins with pivot 1.
    row.for_each_nonzero([&](int j) {
        if (std::abs(row[j]) > max && std::abs(z[j] / row[j]) <= std::abs(step)) {
            if (((sign_restrict[j] & 1) && row[j] * step > 0.0) || ((sign_restrict[j] & 2) && row[j] * step < 0.0)) {
                result = j;
                max = std::abs(row[j]);
            }
        }
    });
    return result;
}

void Crossover::PushPrimal(Basis* basis, Vector& x, const std::vector<int>& variables, const Vector& z, Info* info) {
    const int num = z.size();
    // std::vector<bool> has no data(); the flags go through a plain array.
    std::unique_ptr<bool[]> flags(new bool[usz(num)]);
    for (int j = 0; j < num; ++j) flags[usz(j)] = z[j] != 0.0;
    PushPrimal(basis, x, variables, flags.get(), info);
}

void Crossover::PushPrimal(Basis* basis, Vector& x, const std::vector<int>& variables, const bool* fixed_at_bound,
                           Info* info) {
    const Model& model = basis->model();
    const int m = model.rows(), n = model.cols();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    const double feastol = model.dualized() ? control_.parameters().crossover_dual_tolerance
                                            : control_.parameters().crossover_primal_tolerance;
    primal_pushes_ = 0;
    primal_pivots_ = 0;
    const Timer timer;
    IndexedVector ftran(m);

    for (int j : variables)
        if (basis->IsBasic(j)) throw std::logic_error("invalid variable in Crossover::PushPrimal");
    // x must lie within its bounds exactly, without tolerance, and flagged variables must sit on
    // one. A null fixed_at_bound flags nothing.
    for (int j = 0; j < n + m; ++j) {
        if (x[j] < lb[j] || x[j] > ub[j] || (fixed_at_bound && fixed_at_bound[j] && x[j] != lb[j] && x[j] != ub[j]))
            throw std::logic_error("bound condition violated in Crossover::PushPrimal");
    }

    // These copies are indexed by basis position, not by variable. During the loop xbasic is the
    // current value, and the entries of x for basic variables are stale until the write-back at
    // the end.
    Vector xbasic = CopyBasic(x, *basis);
    Vector lbbasic = CopyBasic(lb, *basis);
    Vector ubbasic = CopyBasic(ub, *basis);
    if (fixed_at_bound) {
        for (int p = 0; p < m; ++p) {
            const int j = basis->BasicVariable(p);
            // Collapsing both bounds onto the current value makes the ratio test block any real
            // move of a flagged variable.
            if (fixed_at_bound[j]) lbbasic[p] = ubbasic[p] = x[j];
        }
    }

    control_.ResetPrintInterval();
    std::size_t next = 0;
    while (next < variables.size()) {
        info->errflag = control_.InterruptCheck(-1);
        if (info->errflag != 0) break;
        const int jn = variables[next];
        if (x[jn] == lb[jn] || x[jn] == ub[jn] || (x[jn] == 0.0 && std::isinf(lb[jn]) && std::isinf(ub[jn]))) {
            ++next;
            continue;
        }
        // The target is the nearer finite bound, with ties going to the lower one, or zero for a
        // free variable. With bounds 0 and 10, x = 5 goes to 0 and x = 6 goes to 10.
        double target;
        if (std::isinf(lb[jn]))
            target = std::isinf(ub[jn]) ? 0.0 : ub[jn];
        else if (std::isinf(ub[jn]))
            target = lb[jn];
        else
            target = x[jn] - lb[jn] <= ub[jn] - x[jn] ? lb[jn] : ub[jn];

        basis->SolveForUpdate(jn, ftran);
        // step is the amount taken off x[jn]; adding step * ftran to the basic variables
        // compensates for it in the equations.
        double step = x[jn] - target;
        bool block_at_lb = true;
        const int p = PrimalRatioTest(xbasic, ftran, lbbasic, ubbasic, step, feastol, &block_at_lb);
        int jb = -1;
        double bound = 0.0;
        if (p >= 0) {
            jb = basis->BasicVariable(p);
            const double pivot = ftran[p];
            if (std::abs(pivot) < 1e-4) control_.Debug(3, " |pivot| = " + Sci(std::abs(pivot)));
            bool exchanged = false;
            info->errflag = basis->ExchangeIfStable(jb, jn, pivot, -1, &exchanged);
            if (info->errflag != 0) {
                control_.Debug(1, "Minimum singular value of basis matrix: " + Sci(basis->MinSingularValue()));
                break;
            }
            // Without an exchange the same variable is retried with a new ftran.
            if (!exchanged) continue;
            ++primal_pivots_;
            bound = block_at_lb ? lbbasic[p] : ubbasic[p];
            // Recomputed without the tolerance so that jb lands on its bound. With x[jn] = 10,
            // target 4, xbasic[p] = 3, lower bound 1 and ftran[p] = -0.5, the full step 6 would
            // give 0; the step becomes 4, leaving jb at 1 and x[jn] at 6.
            step = (bound - xbasic[p]) / ftran[p];
        }
        if (step != 0.0) {
            ftran.for_each_nonzero([&](int q) {
                xbasic[q] += step * ftran[q];
                // Removes the overshoot up to feastol that the ratio test permits, keeping basic
                // values within bounds for the next push.
                xbasic[q] = std::max(xbasic[q], lbbasic[q]);
                xbasic[q] = std::min(xbasic[q], ubbasic[q]);
            });
            x[jn] -= step;
        }
        if (p >= 0) {
            // jb becomes nonbasic exactly at its bound, and position p now belongs to jn, so its
            // value and both bounds must be replaced together. The true bounds of jn apply: it was
            // off its bounds, and the entry check rules out flagged variables there.
            x[jb] = bound;
            xbasic[p] = x[jn];
            lbbasic[p] = lb[jn];
            ubbasic[p] = ub[jn];
        } else {
            // Assigned directly, because subtracting the step could miss the bound by rounding and
            // the equality tests would fail.
            x[jn] = target;
        }
        ++primal_pushes_;
        ++next;
        control_.hIntervalLog(" " + std::to_string(variables.size() - next) + " primal pushes remaining (" +
                              std::to_string(primal_pivots_) + " pivots)");
    }
    // This also runs after a break, bringing x up to date with the pushes already made.
    for (int p = 0; p < m; ++p) x[basis->BasicVariable(p)] = xbasic[p];
    SetPhaseOutcome(info);
    time_primal_ = timer.Elapsed();
}

// Same two passes as DualRatioTest, over basis positions and with two bounds. block_at_lb is
// meaningful only when a position is returned; step is again a local copy.
int Crossover::PrimalRatioTest(const Vector& xbasic, const IndexedVector& ftran, const Vector& lbbasic,
                               const Vector& ubbasic, double step, double feastol, bool* block_at_lb) {
    *block_at_lb = true;
    bool blocked = false;
    ftran.for_each_nonzero([&](int p) {
        if (std::abs(ftran[p]) <= 1e-5) return;
        double xnew = xbasic[p] + step * ftran[p];
        if (xnew < lbbasic[p] - feastol) {
            step = (lbbasic[p] - xbasic[p] - feastol) / ftran[p];
            // The upper bound test below must see the value for the shortened step.
            xnew = xbasic[p] + step * ftran[p];
            blocked = true;
        }
        if (xnew > ubbasic[p] + feastol) {
            step = (ubbasic[p] - xbasic[p] + feastol) / ftran[p];
            blocked = true;
        }
    });
    if (!blocked) return -1;
    double max = 1e-5;
    int result = -1;
    ftran.for_each_nonzero([&](int p) {
        const double f = ftran[p];
        if (std::abs(f) <= max) return;
        // The sign of step * f tells which way the basic variable moves, so only the bound ahead
        // of it can block. An infinite bound gives an infinite ratio and does not qualify.
        if (step * f < 0.0 && std::abs(step) >= std::abs((lbbasic[p] - xbasic[p]) / f)) {
            *block_at_lb = true;
            result = p;
            max = std::abs(f);
        }
        if (step * f > 0.0 && std::abs(step) >= std::abs((ubbasic[p] - xbasic[p]) / f)) {
            *block_at_lb = false;
            result = p;
            max = std::abs(f);
        }
    });
    return result;
}

}  // namespace linh::ipt
