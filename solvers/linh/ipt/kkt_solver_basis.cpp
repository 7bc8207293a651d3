/*
 * Solves the KKT systems by conjugate residuals on normal equations transformed with a basis
 * matrix B, where AI splits into basic columns B and nonbasic columns N. The factorize step
 * computes column weights, takes converged variables out of the iteration, improves the basis by
 * maxvolume and prepares the operator from a fresh factorization. The solve step iterates on the
 * transformed system and then recovers y and x. Weights, variable states and basis statuses are
 * shared by these steps and have to change together, so a solve belongs to the last successful
 * factorize.
 */
#include "solvers/linh/ipt/kkt_solver_basis.h"

#include <cmath>
#include <limits>
#include <vector>

#include "solvers/linh/ipt/conjugate_residuals.h"
#include "solvers/linh/ipt/maxvolume.h"

namespace linh::ipt {

namespace {

std::string PivotText(double pivot) { return Format(std::abs(pivot), 0, 2, std::ios_base::scientific); }

}  // namespace

KKTSolverBasis::KKTSolverBasis(const Control& control, Basis& basis)
    : control_(control),
      model_(basis.model()),
      basis_(basis),
      splitted_normal_matrix_(basis.model()),
      colscale_(basis.model().rows() + basis.model().cols()) {}

void KKTSolverBasis::_Factorize(Iterate* iterate, Info* info) {
    const int m = model_.rows(), n = model_.cols();
    info->errflag = 0;
    factorized_ = false;
    iter_ = 0;
    basis_changes_ = 0;
    // The weight is infinite for free and implied variables and 0 for fixed ones. DropPrimal and
    // DropDual keep to this when they change a state.
    for (int j = 0; j < n + m; ++j) colscale_[j] = iterate->ScalingFactor(j);
    // Variables are dropped only while the primal objective is not below the dual one. This comes
    // before maxvolume because dropping changes the weights, statuses and basis that maxvolume
    // works on.
    if (iterate->pobjective() >= iterate->dobjective()) {
        DropPrimal(iterate, info);
        if (info->errflag != 0) return;
        DropDual(iterate, info);
        if (info->errflag != 0) return;
    }
    Maxvolume maxvolume(control_);
    if (control_.parameters().maxvol_heuristic != 0)
        info->errflag = maxvolume.RunHeuristic(colscale_.data(), basis_);
    else
        info->errflag = maxvolume.RunSequential(colscale_.data(), basis_);
    info->updates_ipm += maxvolume.updates();
    basis_changes_ += maxvolume.updates();
    info->time_maxvol += maxvolume.time();
    if (info->errflag != 0) return;
    // The operator is prepared from the basis factors, so a basis changed by updates is factorized
    // anew first.
    if (!basis_.FactorizationIsFresh()) {
        info->errflag = basis_.Factorize();
        if (info->errflag != 0) return;
    }
    splitted_normal_matrix_.Prepare(basis_, colscale_.data());
    factorized_ = true;
}

// Handles basic variables that sit almost on a bound. Each candidate is exchanged for the nonbasic
// column with the largest scaled entry in its tableau row or, when no entry is large enough,
// leaves the barrier as an implied variable and stays in the basis as a free one.
void KKTSolverBasis::DropPrimal(Iterate* iterate, Info* info) {
    const int m = model_.rows(), n = model_.cols();
    const Vector& xl = iterate->xl();
    const Vector& xu = iterate->xu();
    const Vector& zl = iterate->zl();
    const Vector& zu = iterate->zu();
    const double drop = control_.parameters().primal_drop_tolerance;
    info->errflag = 0;
    std::vector<int> candidates;
    for (int p = 0; p < m; ++p) {
        const int jb = basis_.BasicVariable(p);
        if (basis_.StatusOf(jb) != Basis::BASIC) continue;
        // The nearer bound decides, together with its own dual. With xmin = 1e-10 and a tolerance
        // of 1e-9, z = 1 makes a candidate, but z = 1e-9 does not, since 1e-10 is not below 1e-11.
        const double xmin = std::min(xl[jb], xu[jb]);
        const double z = xl[jb] <= xu[jb] ? zl[jb] : zu[jb];
        if (xmin < 0.01 * z && xmin <= drop) candidates.push_back(jb);
    }
    if (candidates.empty()) return;
    Vector invscale(m);
    for (int p = 0; p < m; ++p) invscale[p] = 1.0 / colscale_[basis_.BasicVariable(p)];
    IndexedVector btran(m), row(n + m);
    while (!candidates.empty()) {
        const int jb = candidates.back();
        const int p = basis_.PositionOf(jb);
        basis_.TableauRow(jb, btran, row, true);
        int jmax = -1;
        // The scaled entry must exceed 2 to justify an exchange. An entry of 0.5 with weight 10
        // for j and 1 for jb gives 5 and qualifies; with weight 3 for j it gives 1.5 and does not.
        double vmax = 2.0;
        row.for_each_nonzero([&](int j) {
            if (std::abs(row[j]) > 1e-7) {
                const double v = std::abs(row[j]) * colscale_[j] * invscale[p];
                if (v > vmax) {
                    vmax = v;
                    jmax = j;
                }
            }
        });
        if (jmax >= 0) {
            const double pivot = row[jmax];
            if (std::abs(pivot) < 1e-3)
                control_.Debug(3, " |pivot| = " + PivotText(pivot) + " (primal basic variable close to bound)");
            bool exchanged = false;
            info->errflag = basis_.ExchangeIfStable(jb, jmax, pivot, 1, &exchanged);
            if (info->errflag != 0) return;
            // A refused exchange leaves the candidate on the stack, so its row is computed again
            // and the pivot chosen anew.
            if (!exchanged) continue;
            invscale[p] = 1.0 / colscale_[jmax];
            ++info->updates_ipm;
            ++basis_changes_;
        } else {
            // The bound with the larger ratio of dual to gap is taken as the one the variable has
            // converged to.
            if (zl[jb] / xl[jb] > zu[jb] / xu[jb])
                iterate->make_implied_lb(jb);
            else
                iterate->make_implied_ub(jb);
            basis_.FreeBasicVariable(jb);
            invscale[p] = 0.0;
            colscale_[jb] = std::numeric_limits<double>::infinity();
            ++info->primal_dropped;
        }
        candidates.pop_back();
    }
}

// The counterpart of DropPrimal for nonbasic variables whose larger bound dual is almost zero. It
// scans the tableau column for a basic variable to replace; if none qualifies, the variable is
// fixed and its weight of 0 removes it from the normal equations.
void KKTSolverBasis::DropDual(Iterate* iterate, Info* info) {
    const int m = model_.rows(), n = model_.cols();
    const Vector& xl = iterate->xl();
    const Vector& xu = iterate->xu();
    const Vector& zl = iterate->zl();
    const Vector& zu = iterate->zu();
    const double drop = control_.parameters().dual_drop_tolerance;
    info->errflag = 0;
    std::vector<int> candidates;
    for (int j = 0; j < n + m; ++j) {
        if (basis_.StatusOf(j) != Basis::NONBASIC) continue;
        const double zmax = std::max(zl[j], zu[j]);
        const double x = zl[j] >= zu[j] ? xl[j] : xu[j];
        if (zmax < 0.01 * x && zmax <= drop) candidates.push_back(j);
    }
    if (candidates.empty()) return;
    Vector invscale(m);
    for (int p = 0; p < m; ++p) invscale[p] = 1.0 / colscale_[basis_.BasicVariable(p)];
    IndexedVector ftran(m);
    while (!candidates.empty()) {
        const int jn = candidates.back();
        basis_.SolveForUpdate(jn, ftran);
        int pmax = -1;
        double vmax = 2.0;
        ftran.for_each_nonzero([&](int p) {
            if (std::abs(ftran[p]) > 1e-7) {
                // A basic variable of infinite weight has invscale 0, so its v is 0 and it is
                // never chosen to leave the basis.
                const double v = std::abs(ftran[p]) * invscale[p] * colscale_[jn];
                if (v > vmax) {
                    vmax = v;
                    pmax = p;
                }
            }
        });
        if (pmax >= 0) {
            const double pivot = ftran[pmax];
            if (std::abs(pivot) < 1e-3)
                control_.Debug(3, " |pivot| = " + PivotText(pivot) + " (dual nonbasic variable close to zero)");
            bool exchanged = false;
            info->errflag = basis_.ExchangeIfStable(basis_.BasicVariable(pmax), jn, pivot, -1, &exchanged);
            if (info->errflag != 0) return;
            if (!exchanged) continue;
            // Later candidates can scan this position again, so its scale must follow the new
            // basic variable.
            invscale[pmax] = 1.0 / colscale_[jn];
            ++info->updates_ipm;
            ++basis_changes_;
        } else {
            iterate->make_fixed(jn);
            basis_.FixNonbasicVariable(jn);
            colscale_[jn] = 0.0;
            ++info->dual_dropped;
        }
        candidates.pop_back();
    }
}

// With D the weights and B'y = inverse(D_B) u, eliminating x leaves (I + M M') u = rhs, where M =
// inverse(D_B) inverse(B) N D_N. The weights satisfy D*D = inverse(G), which is why their squares
// appear for the nonbasic columns.
void KKTSolverBasis::_Solve(const Vector& a, const Vector& b, double tol, Vector& x, Vector& y, Info* info) {
    const int m = model_.rows(), n = model_.cols();
    const SparseMatrix& AI = model_.AI();
    info->errflag = 0;
    Vector rhs(m), work(m);
    auto column_dot = [&](int j, const Vector& v) {
        double d = 0.0;
        for (int k = AI.begin(j); k < AI.end(j); ++k) d += AI.value(k) * v[AI.index(k)];
        return d;
    };
    auto plain_basic = [&](int j) { return basis_.StatusOf(j) == Basis::BASIC; };
    auto plain_nonbasic = [&](int j) { return basis_.StatusOf(j) == Basis::NONBASIC; };

    bool have_free = false;
    for (int p = 0; p < m; ++p) {
        const int jb = basis_.BasicVariable(p);
        if (basis_.StatusOf(jb) == Basis::BASIC_FREE) {
            // A free basic variable has no term in G, so its row of the first block fixes its
            // entry of B'y at a[jb]. The part of y this determines moves to the right-hand side.
            work[p] = a[jb];
            have_free = true;
        }
    }
    if (have_free) basis_.SolveDense(work, work, 'T');
    for (int j = 0; j < n + m; ++j) {
        if (!plain_nonbasic(j)) continue;
        const double t = have_free ? a[j] - column_dot(j, work) : a[j];
        const double s = colscale_[j] * colscale_[j] * t;
        for (int k = AI.begin(j); k < AI.end(j); ++k) rhs[AI.index(k)] += s * AI.value(k);
    }
    basis_.SolveDense(rhs, rhs, 'N');
    basis_.SolveDense(b, work, 'N');
    for (int p = 0; p < m; ++p) {
        const int jb = basis_.BasicVariable(p);
        if (plain_basic(jb)) {
            const double d = colscale_[jb];
            rhs[p] = d * a[jb] + (rhs[p] - work[p]) / d;
        } else {
            rhs[p] = 0.0;
        }
    }
    const int* colperm = splitted_normal_matrix_.colperm();
    // The operator orders the basis positions by colperm, so the right-hand side is permuted here
    // and the result is permuted back below.
    for (int k = 0; k < m; ++k) work[k] = rhs[colperm[k]];

    splitted_normal_matrix_.reset_time();
    Vector lhs(m);
    ConjugateResiduals cr(control_);
    cr.Solve(splitted_normal_matrix_, work, tol, nullptr, maxiter_, lhs);
    // A failed iteration is only recorded here; x and y are still filled from lhs.
    info->errflag = cr.errflag();
    info->kktiter2 += cr.iter();
    iter_ += cr.iter();
    info->time_cr2 += cr.time();
    info->time_cr2_NNt += splitted_normal_matrix_.time_NNt();
    info->time_cr2_B += splitted_normal_matrix_.time_B();
    info->time_cr2_Bt += splitted_normal_matrix_.time_Bt();

    for (int k = 0; k < m; ++k) y[colperm[k]] = lhs[k];
    for (int p = 0; p < m; ++p) {
        const int jb = basis_.BasicVariable(p);
        if (plain_basic(jb))
            y[p] /= colscale_[jb];
        else
            y[p] = a[jb];
    }
    basis_.SolveDense(y, y, 'T');
    // The basic variables take up what the nonbasic columns leave of b. AI x = b therefore holds
    // to the accuracy of the basis solve, and the error of the iteration stays in the first block
    // row.
    work = b;
    for (int j = 0; j < n + m; ++j) {
        if (plain_nonbasic(j)) {
            x[j] = colscale_[j] * colscale_[j] * (a[j] - column_dot(j, y));
            for (int k = AI.begin(j); k < AI.end(j); ++k) work[AI.index(k)] -= x[j] * AI.value(k);
        } else {
            x[j] = 0.0;
        }
    }
    basis_.SolveDense(work, work, 'N');
    for (int p = 0; p < m; ++p) x[basis_.BasicVariable(p)] = work[p];
}

}  // namespace linh::ipt
