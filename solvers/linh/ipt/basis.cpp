/*
 * Keeps a simplex basis and the LU factors of its matrix in step while columns are exchanged. Two
 * arrays share the basis, basic_vars_ from position to variable and position_code_ from variable
 * to position, so a change to one needs the matching change to the other. A stable exchange runs
 * the missing solve, updates the factors, and touches the arrays only after the update has passed.
 * A failed update, or factors that ask for renewal, lead back to Factorize, which rebuilds from
 * the arrays, raises the pivot tolerance when the result is unstable and puts slacks in place of
 * dependent columns.
 */
#include "solvers/linh/ipt/basis.h"

#include <cmath>
#include <ios>
#include <limits>
#include <string>

#include "solvers/linh/ipt/forrest_tomlin.h"
#include "solvers/linh/ipt/sparselu_wrapper.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::ipt {

namespace {

std::string Fixed6(double x) { return Format(x, 0, 6, std::ios_base::fixed); }

}  // namespace

Basis::Basis(const Control& control, const Model& model)
    : control_(control),
      model_(model),
      basic_vars_(usz(model.rows()), -1),
      position_code_(usz(model.rows() + model.cols()), -1) {
    const int m = rows();
    // With no rows lu_ stays null, which is why Factorize and SolveDense test for that case before
    // using it. The tolerance must be set before SetToSlackBasis, since that call already
    // factorises.
    if (m > 0) {
        if (control_.parameters().lu_kernel <= 0) {
            lu_ = std::make_unique<SparseLu>(control_, m);
        } else {
            std::unique_ptr<LuFactorization> kernel = std::make_unique<SparseLuKernel>();
            lu_ = std::make_unique<ForrestTomlin>(control_, m, kernel);
        }
        lu_->pivottol(control_.parameters().lu_pivot_tolerance);
    }
    SetToSlackBasis();
}

// Decodes the position code. With m = 5, code 7 is BASIC_FREE at position 2 and code 2 is BASIC at
// the same position.
int Basis::StatusOf(int j) const {
    const int c = position_code_[usz(j)];
    if (c == -2) return NONBASIC_FIXED;
    if (c == -1) return NONBASIC;
    return c >= rows() ? BASIC_FREE : BASIC;
}

void Basis::InstallSlackBasis() {
    const int m = rows(), n = cols();
    for (int i = 0; i < m; ++i) basic_vars_[usz(i)] = n + i;
    for (int j = 0; j < n; ++j) position_code_[usz(j)] = -1;
    for (int i = 0; i < m; ++i) position_code_[usz(n + i)] = i;
}

int Basis::SetToSlackBasis() {
    InstallSlackBasis();
    return Factorize();
}

int Basis::Load(const int* basic_status) {
    const int m = rows(), n = cols();
    // The new basis is built in locals and moved into the members only after every check, so a
    // rejected input leaves the old basis and its factors matched. Positions follow variable
    // order: with n = m = 2, statuses 0, -1, 1, -1 give basics {0, 2} and codes 0, -1, 3, -1.
    std::vector<int> basics, codes(usz(n + m));
    for (int j = 0; j < n + m; ++j) {
        const int s = basic_status[j];
        if (s < NONBASIC_FIXED || s > BASIC_FREE) return IPT_ERROR_invalid_basis;
        if (s >= BASIC) {
            if (static_cast<int>(basics.size()) == m) return IPT_ERROR_invalid_basis;
            const int p = static_cast<int>(basics.size());
            basics.push_back(j);
            codes[usz(j)] = s == BASIC_FREE ? p + m : p;
        } else {
            codes[usz(j)] = s;
        }
    }
    if (static_cast<int>(basics.size()) != m) return IPT_ERROR_invalid_basis;
    basic_vars_ = std::move(basics);
    position_code_ = std::move(codes);
    return Factorize();
}

void Basis::FixNonbasicVariable(int j) {
    int& c = position_code_[usz(j)];
    if (c >= -1) c = -2;
}

void Basis::FreeBasicVariable(int j) {
    int& c = position_code_[usz(j)];
    // The upper bound keeps a repeated call from adding m twice: with m = 5, code 3 becomes 8 and
    // then stays 8.
    if (c >= 0 && c < rows()) c += rows();
}

void Basis::UnfixVariables() {
    for (int& c : position_code_)
        if (c == -2) c = -1;
}

void Basis::UnfreeVariables() {
    for (int& c : position_code_)
        if (c >= rows()) c -= rows();
}

int Basis::BasisColumns(std::vector<int>& begin, std::vector<int>& end) const {
    const SparseMatrix& AI = model_.AI();
    const int m = rows();
    begin.resize(usz(m));
    end.resize(usz(m));
    int nz = 0;
    for (int p = 0; p < m; ++p) {
        const int j = basic_vars_[usz(p)];
        // A position holding -1 yields an empty column. CrashBasis leaves such positions when the
        // guess has fewer than m columns.
        begin[usz(p)] = j >= 0 ? AI.begin(j) : 0;
        end[usz(p)] = j >= 0 ? AI.end(j) : 0;
        nz += end[usz(p)] - begin[usz(p)];
    }
    return nz;
}

// Rebuilds the factors from basic_vars_, repeating with a tighter pivot tolerance while they are
// unstable. Each attempt counts in num_factorizations_ and adds a fill factor. Once the tolerance
// cannot rise further, unstable factors are accepted and the result is still 0.
int Basis::Factorize() {
    const int m = rows();
    if (m == 0) {
        factorization_fresh_ = true;
        return 0;
    }
    Timer timer;
    std::vector<int> begin, end;
    const int nz = BasisColumns(begin, end);
    control_.hIntervalLog("    Start  factorization " + std::to_string(num_factorizations_ + 1) +
                          ": nonzeros in basis = " + std::to_string(nz));
    const SparseMatrix& AI = model_.AI();
    int result = 0;
    for (;;) {
        const int flags = lu_->Factorize(begin.data(), end.data(), AI.rowidx(), AI.values(), false);
        ++num_factorizations_;
        fill_factors_.push_back(lu_->fill_factor());
        if (flags & kLuSingular) {
            // Only the arrays are changed here and no new factorisation follows, so the code
            // relies on lu_ already holding unit columns where the slacks now stand.
            AdaptToSingularFactorization();
            result = IPT_ERROR_basis_singular;
            break;
        }
        if (flags & kLuUnstable) {
            if (TightenLuPivotTol()) continue;
            control_.Debug(3, " LU factorization unstable with pivot tolerance " + Fixed6(lu_->pivottol()));
        }
        break;
    }
    time_factorize_ += timer.Elapsed();
    factorization_fresh_ = true;
    control_.hIntervalLog("    Finish factorization " + std::to_string(num_factorizations_) +
                          ": fill factor = " + Fixed6(lu_->fill_factor()));
    return result;
}

void Basis::GetLuFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm) const {
    lu_->GetFactors(L, U, rowperm, colperm, nullptr);
}

// Each dependent pivot k maps through colperm to a basis position and through rowperm to a model
// row, whose slack takes the position. With n = 10, colperm[k] = 1 and rowperm[k] = 2, slack 12
// moves into position 1. Returns the number of positions replaced.
int Basis::AdaptToSingularFactorization() {
    const int m = rows(), n = cols();
    std::vector<int> rowperm(usz(m)), colperm(usz(m)), dependent;
    lu_->GetFactors(nullptr, nullptr, rowperm.data(), colperm.data(), &dependent);
    for (int k : dependent) {
        const int p = colperm[usz(k)], i = rowperm[usz(k)];
        const int j = basic_vars_[usz(p)];
        // The old variable is cleared before the slack gets its code; in the other order, a slack
        // replacing itself would end up marked nonbasic.
        if (j >= 0) position_code_[usz(j)] = -1;
        basic_vars_[usz(p)] = n + i;
        position_code_[usz(n + i)] = p;
    }
    return static_cast<int>(dependent.size());
}

// Climbs through 0.1, 0.3 and 0.9, then returns false, so retry loops built on it end. A start of
// 0.05 allows three steps. The raised value stays in lu_ for later factorisations.
bool Basis::TightenLuPivotTol() {
    const double t = lu_->pivottol();
    double next;
    if (t <= 0.05)
        next = 0.1;
    else if (t <= 0.25)
        next = 0.3;
    else if (t <= 0.5)
        next = 0.9;
    else
        return false;
    lu_->pivottol(next);
    control_.hLog(" LU pivot tolerance tightened to " + Fixed6(next));
    return true;
}

void Basis::SolveDense(const Vector& rhs, Vector& lhs, char trans) const {
    if (rows() > 0) lu_->SolveDense(rhs, lhs, trans);
}

namespace {

// Nonzeros of a result whose pattern the solve did not track.
int CountNonzeros(const IndexedVector& v) {
    if (v.nnz() >= 0) return v.nnz();
    int nz = 0;
    for (int p = 0; p < v.size(); ++p) nz += v[p] != 0.0;
    return nz;
}

}  // namespace

// The current status of j picks the solve, so this must run before the arrays are swapped. Besides
// returning the result in lhs, it leaves lu_ prepared for the next Update and records density and
// time.
void Basis::SolveForUpdate(int j, IndexedVector& lhs) {
    const int p = PositionOf(j);
    const double m = rows();
    Timer timer;
    if (p < 0) {
        const SparseMatrix& AI = model_.AI();
        const int b = AI.begin(j);
        lu_->FtranForUpdate(AI.end(j) - b, AI.rowidx() + b, AI.values() + b, lhs);
        ++num_ftran_;
        sum_ftran_density_ += CountNonzeros(lhs) / m;
        if (lhs.sparse()) ++num_ftran_sparse_;
        time_ftran_ += timer.Elapsed();
    } else {
        lu_->BtranForUpdate(p, lhs);
        ++num_btran_;
        sum_btran_density_ += CountNonzeros(lhs) / m;
        if (lhs.sparse()) ++num_btran_sparse_;
        time_btran_ += timer.Elapsed();
    }
}

// Prepares lu_ without returning the solution. Only the time is recorded, so the density averages
// cover just the solves that hand back a vector.
void Basis::SolveForUpdate(int j) {
    const int p = PositionOf(j);
    Timer timer;
    if (p < 0) {
        const SparseMatrix& AI = model_.AI();
        const int b = AI.begin(j);
        lu_->FtranForUpdate(AI.end(j) - b, AI.rowidx() + b, AI.values() + b);
        time_ftran_ += timer.Elapsed();
    } else {
        lu_->BtranForUpdate(p);
        time_btran_ += timer.Elapsed();
    }
}

// Computes the BTRAN of jb and multiplies it with the nonbasic columns, either row by row through
// AIt when few entries are involved or column by column through AI. The BTRAN also prepares lu_,
// so a following exchange lacks only the FTRAN.
void Basis::TableauRow(int jb, IndexedVector& btran, IndexedVector& row, bool ignore_fixed) {
    const int m = rows(), n = cols();
    const SparseMatrix& AI = model_.AI();
    const SparseMatrix& AIt = model_.AIt();
    SolveForUpdate(jb, btran);
    auto included = [&](int c) { return c == -1 || (c == -2 && !ignore_fixed); };
    if (btran.sparse()) {
        const int* bpat = btran.pattern();
        int work = 0;
        for (int k = 0; k < btran.nnz(); ++k) work += AIt.end(bpat[k]) - AIt.begin(bpat[k]);
        work /= 2;
        // After the integer halving above, this accepts up to roughly 0.4 n matrix entries. With n
        // = 1000, 400 entries give work = 200 and 100 <= 100, so the row-wise path runs; 402
        // entries give 100.5 and fall through to the column loop.
        if (work / 2.0 <= 0.1 * n) {
            row.set_to_zero();
            int* rpat = row.pattern();
            int nz = 0;
            for (int k = 0; k < btran.nnz(); ++k) {
                const int i = bpat[k];
                const double bi = btran[i];
                for (int p = AIt.begin(i); p < AIt.end(i); ++p) {
                    const int j = AIt.index(p);
                    int& c = position_code_[usz(j)];
                    if (included(c)) {
                        // Codes -1 and -2 turn into -3 and -4, so a later hit on j adds to row[j]
                        // instead of listing it again.
                        c -= 2;  // marks j as listed
                        rpat[nz++] = j;
                        row[j] = AIt.value(p) * bi;
                    } else if (c == -3 || c == -4) {
                        row[j] += AIt.value(p) * bi;
                    }
                }
            }
            // Restores the borrowed codes. Leaving before this loop would corrupt the basis, as -3
            // and -4 are not valid codes elsewhere.
            for (int k = 0; k < nz; ++k) position_code_[usz(rpat[k])] += 2;
            row.set_nnz(nz);
            return;
        }
    }
    for (int j = 0; j < n + m; ++j) {
        double d = 0.0;
        if (included(position_code_[usz(j)]))
            for (int p = AI.begin(j); p < AI.end(j); ++p) d += AI.value(p) * btran[AI.index(p)];
        row[j] = d;
    }
    row.MarkPatternUnknown();
}

// Must come before SwapInArrays: afterwards jn would count as basic and get a BTRAN instead of its
// FTRAN.
void Basis::CompletePreparation(int jb, int jn, int sys) {
    if (sys > 0) SolveForUpdate(jn);
    if (sys < 0) SolveForUpdate(jb);
}

void Basis::SwapInArrays(int jb, int jn) {
    // The position is read first because the code of jb is overwritten below.
    const int p = PositionOf(jb);
    basic_vars_[usz(p)] = jn;
    position_code_[usz(jn)] = p;
    position_code_[usz(jb)] = -1;
    ++num_updates_;
    factorization_fresh_ = false;
}

int Basis::TimedUpdate(double tableau_entry) {
    Timer timer;
    const int status = lu_->Update(tableau_entry);
    time_update_ += timer.Elapsed();
    return status;
}

// A failed update leaves the arrays alone, so Factorize restores the old basis and the call
// returns 0 with exchanged false; the caller may then solve again and retry. After a successful
// swap a nonzero result is still possible, from the closing refactorisation, so callers test the
// result before the flag.
int Basis::ExchangeIfStable(int jb, int jn, double tableau_entry, int sys, bool* exchanged) {
    CompletePreparation(jb, jn, sys);
    *exchanged = false;
    const int status = TimedUpdate(tableau_entry);
    if (status != 0) {
        // Refactorising fresh factors at the same tolerance would gain nothing, so it must rise
        // first. Factors that are not fresh are simply rebuilt without touching the tolerance.
        if (factorization_fresh_ && !TightenLuPivotTol()) return IPT_ERROR_basis_too_ill;
        control_.Debug(
            3, " stability check forced refactorization after " + std::to_string(lu_->updates() - 1) + " updates");
        return Factorize();
    }
    SwapInArrays(jb, jn);
    *exchanged = true;
    if (lu_->NeedFreshFactorization()) return Factorize();
    return 0;
}

// Uses y as workspace for both in-place solves: first b less the nonbasic columns gives the basic
// x, then c - z at the basics gives y, from which the nonbasic z follow. For the row 2x + s = 6
// with x basic, cost 4 and s = 0, this gives x = 3, y = 2 and z = -2 for s.
void Basis::ComputeBasicSolution(Vector& x, Vector& y, Vector& z) const {
    const int m = rows(), n = cols();
    const SparseMatrix& AI = model_.AI();
    const Vector& c = model_.c();
    y = model_.b();
    for (int j = 0; j < n + m; ++j)
        if (IsNonbasic(j))
            for (int p = AI.begin(j); p < AI.end(j); ++p) y[AI.index(p)] -= x[j] * AI.value(p);
    SolveDense(y, y, 'N');
    for (int p = 0; p < m; ++p) x[basic_vars_[usz(p)]] = y[p];
    for (int p = 0; p < m; ++p) {
        const int j = basic_vars_[usz(p)];
        y[p] = c[j] - z[j];
    }
    SolveDense(y, y, 'T');
    for (int j = 0; j < n + m; ++j)
        if (IsNonbasic(j)) {
            double d = 0.0;
            for (int p = AI.begin(j); p < AI.end(j); ++p) d += AI.value(p) * y[AI.index(p)];
            z[j] = c[j] - d;
        }
}

// Power iteration with the inverse of B times its transpose, whose largest eigenvalue is one over
// the squared smallest singular value. An eigenvalue estimate of 1e4 returns 0.01. It stops at a
// relative change of 0.001 or after 100 rounds, so the result is an estimate that tends to lie
// above the true value.
double Basis::MinSingularValue() const {
    const int m = rows();
    Vector v(m), w(m);
    for (int i = 0; i < m; ++i) v[i] = 1.0 + 1.0 / (i + 1);
    v /= Twonorm(v);
    double lambda = 0.0;
    for (int k = 0; k < 100; ++k) {
        const double lambda_old = lambda;
        SolveDense(v, w, 'N');
        SolveDense(w, w, 'T');
        lambda = Twonorm(w);
        v = w;
        v /= lambda;
        if (std::fabs(lambda - lambda_old) <= 0.001 * lambda) break;
    }
    return std::sqrt(1.0 / lambda);
}

void Basis::SymbolicInvert(int* rowcounts, int* colcounts) const {
    ipt::SymbolicInvert(model_, basic_vars_, rowcounts, colcounts);
}

double Basis::DensityInverse() const {
    const int m = rows();
    std::vector<int> rowcounts(usz(m));
    SymbolicInvert(rowcounts.data(), nullptr);
    double density = 0.0;
    // Sums fractions in floating point, so m * m is never formed as an int. Row counts 1, 2, 4, 1
    // with m = 4 sum to 2 and give density 0.5.
    for (int c : rowcounts) density += 1.0 * c / m;
    return density / m;
}

double Basis::mean_fill() const {
    if (fill_factors_.empty()) return 0.0;
    const double k = static_cast<double>(fill_factors_.size());
    double mean = 1.0;
    // Geometric mean, taking the root of each factor first so that a long product cannot overflow.
    // Fill factors 2 and 8 give 4.
    for (double f : fill_factors_) mean *= std::pow(f, 1.0 / k);
    return mean;
}

double Basis::max_fill() const {
    double f = 0.0;
    for (double x : fill_factors_) f = std::max(f, x);
    return f;
}

void Basis::reportBasisData() const {
    const HgLogOptions* options = control_.parameters().log_options;
    if (!options) return;
    hgLogUser(*options, HgLogType::kInfo, "Basis data:\n");
    hgLogUser(*options, HgLogType::kInfo, "    Num factorizations = %d\n", num_factorizations_);
    hgLogUser(*options, HgLogType::kInfo, "    Num updates = %d\n", num_updates_);
    // The count is the divisor below, so the line is skipped when no such solve was recorded.
    if (num_ftran_ > 0)
        hgLogUser(*options, HgLogType::kInfo, "    Average density of %7d FTRANs is %6.4f; sparse proportion = %6.4f\n",
                  num_ftran_, sum_ftran_density_ / num_ftran_, 1.0 * num_ftran_sparse_ / num_ftran_);
    if (num_btran_ > 0)
        hgLogUser(*options, HgLogType::kInfo, "    Average density of %7d BTRANs is %6.4f; sparse proportion = %6.4f\n",
                  num_btran_, sum_btran_density_ / num_btran_, 1.0 * num_btran_sparse_ / num_btran_);
    hgLogUser(*options, HgLogType::kInfo, "    Mean fill-in %11.4g\n", mean_fill());
    hgLogUser(*options, HgLogType::kInfo, "    Max  fill-in %11.4g\n", max_fill());
}

Vector CopyBasic(const Vector& x, const Basis& basis) {
    const int m = static_cast<int>(basis.basic_vars().size());
    Vector xb(m);
    for (int p = 0; p < m; ++p) xb[p] = x[basis.BasicVariable(p)];
    return xb;
}

}  // namespace linh::ipt
