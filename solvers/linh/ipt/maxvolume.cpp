/*
 * Exchanges basic for nonbasic variables to increase the volume (absolute determinant) of the
 * scaled basis matrix. An exchange multiplies that volume by the scaled tableau entry it pivots
 * on, so only entries above a tolerance of at least 1 are used, and volinc_ adds up their log2.
 * RunSequential solves for nonbasic columns one by one in repeated passes. RunHeuristic divides
 * the basis positions into slices and has Driver pick promising columns from row sums, with the
 * weights in Slice carried from one slice to the next.
 */
#include "solvers/linh/ipt/maxvolume.h"

#include <algorithm>
#include <cmath>

namespace linh::ipt {

namespace {

// 1/weight at each position holding a variable of status basic, else 0.
void InverseBasicScale(const double* colscale, const Basis& basis, Vector& invscale) {
    const int m = basis.model().rows();
    for (int p = 0; p < m; ++p) {
        const int j = basis.BasicVariable(p);
        const double w = colscale ? colscale[j] : 1.0;
        // A zero here makes the scaled tableau entries of that position zero, so a basic variable
        // whose status is not BASIC is not chosen to leave.
        invscale[p] = basis.StatusOf(j) == Basis::BASIC ? 1.0 / w : 0.0;
    }
}

}  // namespace

Maxvolume::Slice::Slice(int m, int n)
    : colweights(n + m), invscale_basic(m), in_slice(usz(m)), alpha(n + m), lhs(m), row(n + m), work(m) {}

void Maxvolume::Reset() {
    updates_ = skipped_ = passes_ = slices_ = 0;
    volinc_ = time_ = 0.0;
    tblnnz_ = 0;
    tblmax_ = frobnorm_squared_ = 0.0;
}

int Maxvolume::RunSequential(const double* colscale, Basis& basis) {
    const Model& model = basis.model();
    const int m = model.rows(), n = model.cols();
    const Timer timer;
    // With a tolerance below 1 an exchange could shrink the volume, and passes might then undo
    // each other's work.
    const double tol = std::max(1.0, control_.parameters().volume_tolerance);
    const int limit = control_.parameters().maxvol_max_passes;
    IndexedVector ftran(m);
    Vector invscale(m);
    InverseBasicScale(colscale, basis, invscale);
    Reset();
    int errflag = 0;
    while (limit < 0 || passes_ < limit) {
        // These statistics restart with each pass, so after the run they describe the last one,
        // while updates_, skipped_ and volinc_ accumulate.
        tblnnz_ = 0;
        tblmax_ = frobnorm_squared_ = 0.0;
        int pass_updates = 0;
        const std::vector<int> perm = Sortperm(n + m, colscale, false);
        // Walks from the largest weight down, which is why the first zero weight can end the pass.
        for (int k = n + m - 1; k >= 0 && errflag == 0; --k) {
            const int jn = perm[usz(k)];
            const double w = colscale ? colscale[jn] : 1.0;
            if (colscale && w == 0.0) break;
            if (basis.StatusOf(jn) != Basis::NONBASIC) continue;
            for (;;) {
                errflag = control_.InterruptCheck(-1);
                if (errflag != 0) break;
                basis.SolveForUpdate(jn, ftran);
                double vmax = 0.0;
                int pmax = -1;
                ftran.for_each_nonzero([&](int p) {
                    const double v = std::abs(ftran[p]) * invscale[p] * w;
                    if (v != 0.0) ++tblnnz_;
                    frobnorm_squared_ += v * v;
                    if (v > vmax) {
                        vmax = v;
                        pmax = p;
                    }
                });
                tblmax_ = std::max(tblmax_, vmax);
                if (vmax <= tol) {
                    ++skipped_;
                    break;
                }
                bool exchanged = false;
                errflag = basis.ExchangeIfStable(basis.BasicVariable(pmax), jn, ftran[pmax], -1, &exchanged);
                if (errflag != 0) break;
                // Without an exchange and without an error, the same column is solved for again
                // before a new pivot is chosen.
                if (!exchanged) continue;
                // jn now occupies this position, so its weight replaces that of the variable that
                // left.
                invscale[pmax] = 1.0 / w;
                ++pass_updates;
                volinc_ += std::log2(vmax);
                break;
            }
        }
        updates_ += pass_updates;
        ++passes_;
        if (pass_updates == 0 || errflag != 0) break;
    }
    time_ = timer.Elapsed();
    return errflag;
}

int Maxvolume::RunHeuristic(const double* colscale, Basis& basis) {
    const Model& model = basis.model();
    const int m = model.rows(), n = model.cols();
    Slice slice(m, n);
    const Timer timer;
    Reset();
    const int rows_per_slice = std::max(1, control_.parameters().rows_per_slice);
    // With m = 1000 and 200 rows per slice this gives 5 + 5 = 10 slices; with m = 3 the cap leaves
    // 3, so no slice is empty.
    const int num_slices = std::min(std::max(m / rows_per_slice, 0) + 5, m);
    InverseBasicScale(colscale, basis, slice.invscale_basic);
    for (int j = 0; j < n + m; ++j)
        slice.colweights[j] = basis.StatusOf(j) == Basis::NONBASIC ? (colscale ? colscale[j] : 1.0) : 0.0;
    const std::vector<int> perm = Sortperm(m, slice.invscale_basic.data(), false);
    int errflag = 0;
    for (int k = 0; k < num_slices; ++k) {
        // Deals positions out in turn by their initial scale, so each slice mixes small and large
        // ones: with 3 slices, slice 1 gets ranks 1, 4, 7 and so on.
        for (int i = 0; i < m; ++i) slice.in_slice[usz(perm[usz(i)])] = i % num_slices == k;
        errflag = Driver(basis, slice);
        if (errflag != 0) break;
    }
    time_ = timer.Elapsed();
    passes_ = -1;
    slices_ = num_slices;
    return errflag;
}

// Scales ftran in place and returns the position of its largest scaled entry. Entries of at most
// 1e-7 before scaling cannot be chosen, however large scaling makes them; if none qualifies the
// result is 0.
int Maxvolume::ScaleFtran(double colscale_jn, const Vector& invscale_basic, IndexedVector& ftran) {
    int pmax = 0;
    double vmax = 0.0;
    ftran.for_each_nonzero([&](int p) {
        const double unscaled = std::abs(ftran[p]);
        ftran[p] *= colscale_jn * invscale_basic[p];
        const double scaled = std::abs(ftran[p]);
        if (unscaled > 1e-7 && scaled > vmax) {
            vmax = scaled;
            pmax = p;
        }
    });
    return pmax;
}

int Maxvolume::Driver(Basis& basis, Slice& slice) {
    const Model& model = basis.model();
    const int m = model.rows(), n = model.cols();
    const SparseMatrix& AI = model.AI();
    const double tol = std::max(1.0, control_.parameters().volume_tolerance);
    const int maxskip = control_.parameters().max_skipped_updates;
    Vector& colweights = slice.colweights;
    Vector& invscale_basic = slice.invscale_basic;
    Vector& alpha = slice.alpha;
    IndexedVector& lhs = slice.lhs;
    IndexedVector& row = slice.row;
    Vector& work = slice.work;

    // One transposed solve yields, for every nonbasic column, the sum of its scaled tableau
    // entries over the slice. A large sum in alpha points to a large entry, though entries of
    // opposite sign may cancel and hide one.
    for (int p = 0; p < m; ++p) work[p] = slice.in_slice[usz(p)] ? invscale_basic[p] : 0.0;
    basis.SolveDense(work, work, 'T');
    for (int j = 0; j < n + m; ++j) {
        double a = 0.0;
        if (colweights[j] != 0.0) {
            for (int k = AI.begin(j); k < AI.end(j); ++k) a += AI.value(k) * work[AI.index(k)];
            a *= colweights[j];
        }
        alpha[j] = a;
    }

    std::vector<int> candidates;
    int skipped = 0;
    int errflag = 0;
    for (;;) {
        if (candidates.empty()) {
            int jmax = 0, jsecond = 0;
            double vmax = 0.0, vsecond = 0.0;
            for (int j = 0; j < n + m; ++j) {
                const double v = std::abs(alpha[j]);
                if (v > vmax) {
                    vsecond = vmax;
                    jsecond = jmax;
                    vmax = v;
                    jmax = j;
                } else if (v > vsecond) {
                    vsecond = v;
                    jsecond = j;
                }
            }
            // The back is tried first, so jsecond gets its turn only after jmax has been skipped.
            candidates = {jsecond, jmax};
        }
        const int jn = candidates.back();
        if (alpha[jn] == 0.0) break;
        errflag = control_.InterruptCheck(-1);
        if (errflag != 0) break;
        basis.SolveForUpdate(jn, lhs);
        const int pmax = ScaleFtran(colweights[jn], invscale_basic, lhs);
        const double vmax = std::abs(lhs[pmax]);
        if (vmax <= tol) {
            alpha[jn] = 0.0;
            // The weights outlive this call, so a rejected column stays out of the later slices
            // too.
            colweights[jn] = 0.0;
            candidates.pop_back();
            const unsigned before = static_cast<unsigned>(skipped);
            ++skipped;
            // As unsigned, a negative maxskip becomes huge and sets no practical limit. With
            // maxskip = 2 the third skip ends the slice.
            if (before >= static_cast<unsigned>(maxskip)) break;
            continue;
        }
        // Computes alpha[jn] afresh from the solved column, before lhs is passed on to TableauRow.
        double sum = 0.0;
        lhs.for_each_nonzero([&](int p) {
            if (slice.in_slice[usz(p)]) sum += lhs[p];
        });
        const int jb = basis.BasicVariable(pmax);
        basis.TableauRow(jb, lhs, row, true);
        const double pivot = row[jn];
        if (std::abs(pivot) < 1e-3)
            control_.Debug(3, " |pivot| " + Format(std::abs(pivot), 0, 2, std::ios_base::scientific) + "(maxvolume)");
        bool exchanged = false;
        errflag = basis.ExchangeIfStable(jb, jn, pivot, 0, &exchanged);
        if (errflag != 0) break;
        // The candidates are kept, so the next round solves for jn again.
        if (!exchanged) continue;
        ++updates_;
        volinc_ += std::log2(vmax);
        const double sb = invscale_basic[pmax];
        const double scaled_pivot = pivot * colweights[jn];
        // The leaving variable recovers its own weight from its inverse: sb = 0.25 gives 4. sb is
        // nonzero because the scaled entry exceeded tol.
        colweights[jb] = 1.0 / sb;
        invscale_basic[pmax] = 1.0 / colweights[jn];
        colweights[jn] = 0.0;
        const double tau = slice.in_slice[usz(pmax)] ? 1.0 : 0.0;
        // Updates the sums for the new basis without another dense solve. tau is 1 if the pivot
        // position lies in the slice. With tau = 1, sum = 3 and scaled pivot 4, lambda is -0.5;
        // for sb = 0.25 the leaving variable then gets -2 + 1 = -1.
        const double lambda = (tau - sum) / scaled_pivot;
        row.for_each_nonzero([&](int j) { alpha[j] += lambda * row[j] * colweights[j]; });
        alpha[jb] = lambda / sb + tau;
        alpha[jn] = 0.0;
        // The sums have changed, so the remaining candidate is out of date and both are chosen
        // anew.
        candidates.clear();
    }
    skipped_ += skipped;
    return errflag;
}

}  // namespace linh::ipt
