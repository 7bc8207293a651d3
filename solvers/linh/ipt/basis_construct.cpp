// Basis construction from column weights: a crash basis with its repair,
// then free variables pivoted in and fixed slacks pivoted out.
#include <cmath>
#include <ios>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/guess_basis.h"
#include "solvers/linh/ipt/sparselu_kernel.h"

namespace linh::ipt {

namespace {

std::string Sci(double x) { return Format(x, 0, 2, std::ios_base::scientific); }

// Makes the factorizations of the calling thread check the time limit and
// the interrupt of `control` while it lives: the crash basis of a large LP
// can fill its factors densely and take seconds in one factorization.
class crash_stop_scope {
public:
    // Stores the address of control in the hook, so control must outlive the scope. The hook that
    // was active before is kept for the destructor.
    explicit crash_stop_scope(const Control& control)
        : m_previous(sparselu_set_stop_hook({&crash_stop_scope::stop, &control})) {}
    // Runs on normal exit and when LuInterrupted unwinds the stack, so the thread does not keep a
    // hook whose context may be gone.
    ~crash_stop_scope() { sparselu_set_stop_hook(m_previous); }
    // A copy would put the previous hook back a second time, possibly while another scope is
    // active.
    crash_stop_scope(const crash_stop_scope&) = delete;
    crash_stop_scope& operator=(const crash_stop_scope&) = delete;

private:
    static bool stop(const void* context) { return static_cast<const Control*>(context)->InterruptCheck(-1) != 0; }
    sparselu_stop_hook m_previous;
};

}  // namespace

// Builds a starting basis in three stages: crash with repair, or plain slacks; then variables of
// infinite weight are pivoted in; then slacks of zero weight are pivoted out. The outcome is
// reported through info->errflag, and the basis is left with factors even when the crash is
// stopped.
void Basis::ConstructBasisFromWeights(const double* colweights, Info* info) {
    info->errflag = 0;
    info->dependent_rows = 0;
    info->dependent_cols = 0;
    if (control_.parameters().crash_basis) {
        try {
            // The scope ends before the handler body runs, so the slack factorisation there is no
            // longer subject to the stop hook.
            const crash_stop_scope stop_scope(control_);
            CrashAndRepair(colweights, info);
        } catch (const LuInterrupted&) {
            // A stopped factorization leaves no factors: the slack basis,
            // whose factors are the identity, stands for the basis.
            SetToSlackBasis();
            info->errflag = control_.InterruptCheck(-1);
            // The second check may no longer see a reason to stop. The time code then stands in,
            // so that a stopped crash is not reported as success.
            if (info->errflag == 0) info->errflag = IPT_ERROR_interrupt_time;
            return;
        }
    } else {
        SetToSlackBasis();
    }
    PivotFreeVariablesIntoBasis(colweights, info);
    // The second pass clears errflag at its start, so running it after a failed first pass would
    // lose the error.
    if (info->errflag == 0) PivotFixedVariablesOutOfBasis(colweights, info);
}

void Basis::CrashAndRepair(const double* colweights, Info* info) {
    CrashBasis(colweights);
    control_.Debug(1, "Minimum singular value of crash basis: " + Sci(MinSingularValue()) + ";   ");
    Repair(info);
    // Negative values are failure codes from Repair: -1 for non-finite solves, -2 when the wanted
    // slack is already basic, -3 at the repair limit. The code stays in info after the slack basis
    // is installed.
    if (info->basis_repairs < 0) {
        control_.hLog(" discarding crash basis\n");
        SetToSlackBasis();
    } else if (info->basis_repairs > 0) {
        control_.Debug(1, "Minimum singular value of repaired crash basis: " + Sci(MinSingularValue()) + ";   ");
    }
}

void Basis::CrashBasis(const double* colweights) {
    const std::vector<int> cols = GuessBasis(control_, model_, colweights);
    // Both arrays are cleared in full, so no code of the previous basis survives. If the guess
    // supplies 3 columns for m = 5, positions 3 and 4 remain at -1 and enter the factorisation as
    // empty columns.
    std::fill(basic_vars_.begin(), basic_vars_.end(), -1);
    std::fill(position_code_.begin(), position_code_.end(), -1);
    for (size_t k = 0; k < cols.size() && k < basic_vars_.size(); ++k) {
        basic_vars_[k] = cols[k];
        position_code_[usz(cols[k])] = static_cast<int>(k);
    }
    int dropped = 0;
    CrashFactorize(&dropped);
    control_.Debug(1, "Number of columns dropped from guessed basis: " + std::to_string(dropped) + ";   ");
}

// Unlike Factorize, this passes true as the last argument, does not retry on instability and
// treats singularity as normal: dependent positions go to slacks and only their number is
// reported.
void Basis::CrashFactorize(int* num_dropped) {
    Timer timer;
    std::vector<int> begin, end;
    BasisColumns(begin, end);
    const SparseMatrix& AI = model_.AI();
    const int flags = lu_->Factorize(begin.data(), end.data(), AI.rowidx(), AI.values(), true);
    ++num_factorizations_;
    fill_factors_.push_back(lu_->fill_factor());
    const int dropped = flags & kLuSingular ? AdaptToSingularFactorization() : 0;
    if (num_dropped) *num_dropped = dropped;
    time_factorize_ += timer.Elapsed();
    factorization_fresh_ = true;
}

// Swaps the arrays before the update, the reverse of ExchangeIfStable. A failed update therefore
// does not undo the exchange: CrashFactorize rebuilds from the arrays that already contain jn, and
// may replace dependent columns by slacks.
void Basis::CrashExchange(int jb, int jn, double tableau_entry, int sys, int* num_dropped) {
    CompletePreparation(jb, jn, sys);
    SwapInArrays(jb, jn);
    if (num_dropped) *num_dropped = 0;
    const int status = TimedUpdate(tableau_entry);
    if (status != 0 || lu_->NeedFreshFactorization()) {
        control_.Debug(3, " refactorization required in CrashExchange()");
        CrashFactorize(num_dropped);
    }
}

// Searches for a large entry of the inverse of B and removes it by exchanging the basic variable
// of its row with the slack of its column. Since a slack column is a unit vector, that entry is
// also the pivot of the exchange. The loop starts over on the new basis until the entry found is
// below 1e5 or a failure code is set.
void Basis::Repair(Info* info) {
    const int m = rows(), n = cols();
    info->basis_repairs = 0;
    Vector w(m);
    for (;;) {
        for (int i = 0; i < m; ++i) w[i] = 1.0 / (i + 1);
        SolveDense(w, w, 'N');
        if (!AllFinite(w)) {
            info->basis_repairs = -1;
            return;
        }
        double vmax = 0.0, f = 0.0;
        int pmax = -1, jmax = -1;
        for (;;) {
            // Alternates between a column and a row of the inverse, each time moving to the
            // largest entry. The search goes on only while the value more than doubles: 3e3, then
            // 5e6, then 7e6 stops there, and 7e6 calls for a repair.
            pmax = FindMaxAbs(w);
            w = 0.0;
            w[pmax] = 1.0;
            SolveDense(w, w, 'T');
            if (!AllFinite(w)) {
                info->basis_repairs = -1;
                return;
            }
            jmax = FindMaxAbs(w);
            f = w[jmax];
            if (std::fabs(f) <= 2.0 * vmax) break;
            vmax = std::fabs(f);
            w = 0.0;
            w[jmax] = 1.0;
            SolveDense(w, w, 'N');
            if (!AllFinite(w)) {
                info->basis_repairs = -1;
                return;
            }
        }
        if (pmax < 0 || jmax < 0 || !std::isfinite(f)) {
            info->basis_repairs = -1;
            return;
        }
        if (std::fabs(f) < 1e5) return;
        const int jn = n + jmax;
        // A slack that is already basic cannot enter, so this entry cannot be removed by such an
        // exchange.
        if (IsBasic(jn)) {
            info->basis_repairs = -2;
            return;
        }
        if (info->basis_repairs >= 200) {
            info->basis_repairs = -3;
            return;
        }
        const int jb = basic_vars_[usz(pmax)];
        // Both solves are made here while jb is still basic and jn nonbasic, hence sys = 0 in the
        // exchange.
        SolveForUpdate(jb);
        SolveForUpdate(jn);
        CrashExchange(jb, jn, f, 0, nullptr);
        info->basis_repairs++;
        control_.Debug(3, " basis repair: |pivot| = " + Sci(std::fabs(f)));
    }
}

// Works through a stack of nonbasic variables with infinite weight. The top entry stays until it
// is basic, swapped for another or found dependent, so an exchange that was refused is retried
// with new factors. Such retries end, because ExchangeIfStable returns an error once fresh factors
// fail at the highest tolerance.
void Basis::PivotFreeVariablesIntoBasis(const double* colweights, Info* info) {
    const int m = rows(), n = cols();
    const Vector& c = model_.c();
    IndexedVector ftran(m);
    const double tol = std::max(0.0, control_.parameters().dependency_tolerance);
    info->errflag = 0;
    info->dependent_cols = 0;
    std::vector<int> stack;
    for (int j = 0; j < n + m; ++j)
        if (IsNonbasic(j) && std::isinf(colweights[j])) stack.push_back(j);
    control_.Debug(1, "Number of free variables nonbasic: " + std::to_string(stack.size()) + ";   ");
    control_.ResetPrintInterval();
    int swaps = 0;
    auto is_free = [&](int p) { return std::isinf(colweights[basic_vars_[usz(p)]]); };
    while (!stack.empty()) {
        const int jn = stack.back();
        if ((info->errflag = control_.InterruptCheck(-1)) != 0) return;
        SolveForUpdate(jn, ftran);
        double fmax = 0.0, fmax_nonfree = 0.0;
        int pmax = -1, pmax_nonfree = -1;
        ftran.for_each_nonzero([&](int p) {
            const double a = std::fabs(ftran[p]);
            if (a > fmax) fmax = a, pmax = p;
            if (!is_free(p) && a > fmax_nonfree) fmax_nonfree = a, pmax_nonfree = p;
        });
        bool exchanged = false;
        // Here the largest entry must belong to a free basic variable, so one free variable
        // replaces another just for a better pivot and the one leaving takes its place on the
        // stack. Entries 6 (free) and 0.5 (not free) come here; 6 and 2 pivot on the 2 below. Each
        // swap scales the determinant by more than 4, so a run of them cannot cycle.
        if (fmax > 4.0 && fmax_nonfree < 1.0) {
            const int jb = basic_vars_[usz(pmax)];
            info->errflag = ExchangeIfStable(jb, jn, ftran[pmax], -1, &exchanged);
            if (info->errflag) return;
            if (!exchanged) continue;
            stack.back() = jb;
            info->updates_start++;
            ++swaps;
        } else if (fmax_nonfree <= tol) {
            if (info->cols_inconsistent == 0) {
                // The reduced cost of jn over the free basics is the objective change along this
                // dependency. Cost 5 with an entry of 2 at a free variable of cost 1 gives 3. The
                // test is skipped once an inconsistency is known.
                double delta = c[jn];
                ftran.for_each_nonzero([&](int p) {
                    if (ftran[p] != 0.0 && is_free(p)) delta -= c[basic_vars_[usz(p)]] * ftran[p];
                });
                if (std::fabs(delta) > tol) {
                    control_.Debug(1, "Unbounded primal ray with objective change: " + Sci(delta) + ";   ");
                    info->cols_inconsistent = 1;
                }
            }
            info->dependent_cols++;
            stack.pop_back();
        } else {
            // The leaving variable is not free, so it need not return to the stack.
            const int jb = basic_vars_[usz(pmax_nonfree)];
            info->errflag = ExchangeIfStable(jb, jn, ftran[pmax_nonfree], -1, &exchanged);
            if (info->errflag) return;
            if (!exchanged) continue;
            stack.pop_back();
            info->updates_start++;
        }
        control_.hIntervalLog(" " + std::to_string(stack.size()) + " free variables remaining");
    }
    control_.Debug(1, "Number of free variables swapped for stability: " + std::to_string(swaps) + ";   ");
}

// The row-wise counterpart for basic slacks of zero weight: each is exchanged for a nonbasic
// variable from its tableau row, or its row is counted as dependent. Zero-weight structurals are
// neither put on the stack nor allowed to enter.
void Basis::PivotFixedVariablesOutOfBasis(const double* colweights, Info* info) {
    const int m = rows(), n = cols();
    const SparseMatrix& AI = model_.AI();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    IndexedVector btran(m), row(n + m);
    const double tol = std::max(0.0, control_.parameters().dependency_tolerance);
    info->errflag = 0;
    info->dependent_rows = 0;
    // Right-hand side after moving variables fixed at a nonzero value over; it serves only the
    // consistency test below.
    Vector y = model_.b();
    for (int j = 0; j < n + m; ++j)
        if (lb[j] == ub[j] && lb[j] != 0.0)
            for (int p = AI.begin(j); p < AI.end(j); ++p) y[AI.index(p)] -= lb[j] * AI.value(p);
    std::vector<int> stack;
    for (int i = 0; i < m; ++i)
        if (IsBasic(n + i) && colweights[n + i] == 0.0) stack.push_back(n + i);
    control_.Debug(1, "Number of fixed variables basic: " + std::to_string(stack.size()) + ";   ");
    control_.ResetPrintInterval();
    int swaps = 0;
    while (!stack.empty()) {
        const int jb = stack.back();
        if ((info->errflag = control_.InterruptCheck(-1)) != 0) return;
        TableauRow(jb, btran, row, false);
        double vmax = 0.0, vmax_w = 0.0;
        int jmax = -1;
        row.for_each_nonzero([&](int j) {
            const double a = std::fabs(row[j]);
            if (j < n && colweights[j] == 0.0) return;
            // vmax also admits slacks of zero weight, while vmax_w covers weighted candidates
            // alone. A vmax above 4 with vmax_w below 1 thus means that jmax is such a slack,
            // which must go on the stack when it enters.
            if (a > vmax) vmax = a, jmax = j;
            if (colweights[j] != 0.0 && a > vmax_w) vmax_w = a;
        });
        bool exchanged = false;
        if (vmax > 4.0 && vmax_w < 1.0) {
            info->errflag = ExchangeIfStable(jb, jmax, row[jmax], +1, &exchanged);
            if (info->errflag) return;
            if (!exchanged) continue;
            stack.back() = jmax;
            info->updates_start++;
            ++swaps;
        } else if (vmax_w <= tol) {
            if (info->rows_inconsistent == 0) {
                // Applies the row combination in btran to the right-hand side. For x1 + x2 = 4 and
                // x1 + x2 = 5 with x1 and the second slack basic, btran is (-1, 1) and delta is 1,
                // so the rows contradict each other.
                const double delta = Dot(btran, y);
                if (std::fabs(delta) > tol) {
                    control_.Debug(1, "Unbounded dual ray with objective change: " + Sci(delta) + ";   ");
                    info->rows_inconsistent = 1;
                }
            }
            info->dependent_rows++;
            stack.pop_back();
        } else {
            int jn = -1;
            double best = 0.0;
            row.for_each_nonzero([&](int j) {
                const double a = std::fabs(row[j]);
                if (colweights[j] == 0.0 && j < n) return;
                // Entries below a tenth of the largest weighted one are refused as pivots; the
                // rest compete by weight times size. Entry 2 with weight 1 scores 2, entry 0.5
                // with weight 10 scores 5 and wins, and entry 0.1 is out whatever its weight.
                if (a < 0.1 * vmax_w) return;
                const double score = colweights[j] * a;
                if (score > best) best = score, jn = j;
            });
            if (jn < 0) {
                // No candidate with positive score: the row counts as dependent.
                info->dependent_rows++;
                stack.pop_back();
                continue;
            }
            // TableauRow has already done the BTRAN of jb, so +1 asks only for the FTRAN of jn.
            info->errflag = ExchangeIfStable(jb, jn, row[jn], +1, &exchanged);
            if (info->errflag) return;
            if (!exchanged) continue;
            stack.pop_back();
            info->updates_start++;
        }
        control_.hIntervalLog(" " + std::to_string(stack.size()) + " fixed variables remaining");
    }
    control_.Debug(1, "Number of fixed variables swapped for stability: " + std::to_string(swaps) + ";   ");
}

}  // namespace linh::ipt
