/*
 * Holds the matrix storage and vector arithmetic of the solver. data_alloc builds a problem matrix
 * in the target format through the per-format builders, which copy a matching source, convert
 * between column and row storage with folp_dcs_transpose, or scan a dense array. The products then
 * read that storage: AxCPU needs the column form and ATyCPU the row form, so using both calls for
 * a CSR_CSC target. The vector kernels work on plain arrays whose lengths the caller guarantees;
 * those taking a solver ignore it, except folp_diffTwoNorm, which overwrites the solver's buffer.
 */
#include <algorithm>
#include <cmath>

#include "solvers/linh/pdlp/FolpRecords.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::folp {

void logc_e(const char* text) { inner_log_e(text); }
void logc_w(const char* text) { inner_log_w(text); }
void logc_i(const char* text) { inner_log_i(text); }
void logc_d(const char* text) { inner_log_d(text); }

namespace {

// A compressed matrix as a FOLP_CS over the same arrays (copied).
std::unique_ptr<FOLP_CS> asCs(int m, int n, int nnz, const std::vector<std::int32_t>& start,
                              const std::vector<std::int32_t>& index, const std::vector<double>& value) {
    // start must hold at least n + 1 offsets, and index and value at least nnz entries each. This
    // call sizes the targets to match, so the copies below need no resizing.
    auto cs = folp_dcs_spalloc(m, n, nnz, true, false);
    std::copy(start.begin(), start.begin() + n + 1, cs->p.begin());
    std::copy(index.begin(), index.begin() + nnz, cs->i.begin());
    std::copy(value.begin(), value.begin() + nnz, cs->x.begin());
    return cs;
}

// Both 0.0 and -0.0 compare equal to zero and are dropped, while NaN compares unequal and is kept
// as an entry.
bool isNonzero(double v) { return !(v == 0.0); }

}  // namespace

// Two layouts share the struct, told apart by nz: -1 marks compressed columns, where p holds n + 1
// offsets, and 0 marks a triplet matrix with no entries yet, where p holds one slot per entry.
// Without values, x stays empty.
std::unique_ptr<FOLP_CS> folp_dcs_spalloc(int m, int n, int nzmax, bool values, bool triplet) {
    auto A = std::make_unique<FOLP_CS>();
    A->m = m;
    A->n = n;
    // Raising the capacity to 1 keeps the arrays non-empty for a matrix without entries. Their
    // size can therefore exceed the real entry count, which for compressed columns is p[n].
    A->nzmax = std::max(nzmax, 1);
    A->nz = triplet ? 0 : -1;
    A->p.assign(static_cast<std::size_t>(triplet ? A->nzmax : n + 1), 0);
    A->i.assign(static_cast<std::size_t>(A->nzmax), 0);
    if (values) A->x.assign(static_cast<std::size_t>(A->nzmax), 0.0);
    return A;
}

// Transposes with a counting sort: count the entries per row, turn the counts into offsets, then
// place each entry. Returns null for a null or triplet input. With two rows, p = {0, 2, 3} and i =
// {0, 1, 1}, the row counts are {1, 2}, so the result gets p = {0, 1, 3} and i = {0, 0, 1}.
std::unique_ptr<FOLP_CS> folp_dcs_transpose(const FOLP_CS* A, bool values) {
    if (A == nullptr || A->nz != -1) return nullptr;
    const int m = A->m;
    const int n = A->n;
    const int nnz = A->p[static_cast<std::size_t>(n)];
    // An empty x means the source stores only the pattern, so the result does too, even when
    // values were requested.
    const bool with_values = values && !A->x.empty();
    auto C = folp_dcs_spalloc(n, m, nnz, with_values, false);
    std::vector<std::int32_t> w(static_cast<std::size_t>(m) + 1, 0);
    for (int k = 0; k < nnz; ++k) ++w[static_cast<std::size_t>(A->i[static_cast<std::size_t>(k)])];
    // Running sum: offsets of the result's columns, w keeps the next free slot.
    int total = 0;
    for (int r = 0; r < m; ++r) {
        C->p[static_cast<std::size_t>(r)] = total;
        const int count = w[static_cast<std::size_t>(r)];
        // count has to be read before this overwrite, because the slot turns from a tally into an
        // insertion position.
        w[static_cast<std::size_t>(r)] = total;
        total += count;
    }
    C->p[static_cast<std::size_t>(m)] = total;
    // Visiting the source columns in ascending order leaves the indices within each result column
    // ascending, even if the source's row indices were unsorted.
    for (int j = 0; j < n; ++j) {
        for (int k = A->p[static_cast<std::size_t>(j)]; k < A->p[static_cast<std::size_t>(j) + 1]; ++k) {
            // Takes the free slot and advances it for the next entry of the same row. In the
            // example above, row 1 receives slots 1 and 2.
            const int q = w[static_cast<std::size_t>(A->i[static_cast<std::size_t>(k)])]++;
            C->i[static_cast<std::size_t>(q)] = j;
            if (with_values) C->x[static_cast<std::size_t>(q)] = A->x[static_cast<std::size_t>(k)];
        }
    }
    return C;
}

// The transpose in column storage has the same three arrays as the original in row storage, so t
// is copied out as it stands. dst is written only after the transpose succeeds.
int csc2csr(FOLP_CSR_MATRIX* dst, const FOLP_CSC_MATRIX* src) {
    auto cs = asCs(src->nRows, src->nCols, src->nMatElem, src->colStart, src->rowIndex, src->value);
    auto t = folp_dcs_transpose(cs.get(), true);
    if (!t) return 1;
    dst->nRows = src->nRows;
    dst->nCols = src->nCols;
    dst->nMatElem = src->nMatElem;
    dst->rowStart.assign(t->p.begin(), t->p.begin() + src->nRows + 1);
    // Copies nMatElem entries rather than the whole vector, since t holds one padding slot when
    // the matrix has no entries.
    dst->colIndex.assign(t->i.begin(), t->i.begin() + src->nMatElem);
    dst->value.assign(t->x.begin(), t->x.begin() + src->nMatElem);
    return 0;
}

// Row storage read as column storage describes the transposed matrix, hence nCols goes in as the
// row count and nRows as the column count. Transposing that gives back the original in column
// form.
int csr2csc(FOLP_CSC_MATRIX* dst, const FOLP_CSR_MATRIX* src) {
    auto cs = asCs(src->nCols, src->nRows, src->nMatElem, src->rowStart, src->colIndex, src->value);
    auto t = folp_dcs_transpose(cs.get(), true);
    if (!t) return 1;
    dst->nRows = src->nRows;
    dst->nCols = src->nCols;
    dst->nMatElem = src->nMatElem;
    dst->colStart.assign(t->p.begin(), t->p.begin() + src->nCols + 1);
    dst->rowIndex.assign(t->i.begin(), t->i.begin() + src->nMatElem);
    dst->value.assign(t->x.begin(), t->x.begin() + src->nMatElem);
    return 0;
}

// source_format decides what src is cast to, so the two must agree; a value that is neither CSC
// nor CSR is read as dense.
int csc_alloc_matrix(FOLP_CSC_MATRIX* dst, int nRows, int nCols, const void* src, FOLP_MATRIX_FORMAT source_format) {
    dst->nRows = nRows;
    dst->nCols = nCols;
    if (source_format == CSC) {
        const auto* csc = static_cast<const FOLP_CSC_MATRIX*>(src);
        dst->nMatElem = csc->nMatElem;
        dst->colStart = csc->colStart;
        dst->rowIndex = csc->rowIndex;
        dst->value = csc->value;
        return 0;
    }
    // The conversion takes the dimensions from the source matrix, replacing the nRows and nCols
    // stored above.
    if (source_format == CSR) return csr2csc(dst, static_cast<const FOLP_CSR_MATRIX*>(src));
    const auto* dense = static_cast<const FOLP_DENSE_MATRIX*>(src);
    dst->colStart.assign(static_cast<std::size_t>(nCols) + 1, 0);
    dst->rowIndex.clear();
    dst->value.clear();
    // Dense data is row-major, so entry (i, j) sits at i * nCols + j. For 2 by 2 data {1, 0, 2,
    // 3}, column 0 yields rows 0 and 1, column 1 yields row 1, and colStart ends as {0, 2, 3}.
    for (int j = 0; j < nCols; ++j) {
        for (int i = 0; i < nRows; ++i) {
            const double v =
                dense
                    ->data[static_cast<std::size_t>(i) * static_cast<std::size_t>(nCols) + static_cast<std::size_t>(j)];
            if (!isNonzero(v)) continue;
            dst->rowIndex.push_back(i);
            dst->value.push_back(v);
        }
        // Recorded even for a column without entries, which then repeats the previous offset and
        // reads as an empty range.
        dst->colStart[static_cast<std::size_t>(j) + 1] = static_cast<std::int32_t>(dst->value.size());
    }
    dst->nMatElem = static_cast<std::int32_t>(dst->value.size());
    return 0;
}

// Follows the same src and source_format rules as csc_alloc_matrix, with the roles of rows and
// columns swapped.
int csr_alloc_matrix(FOLP_CSR_MATRIX* dst, int nRows, int nCols, const void* src, FOLP_MATRIX_FORMAT source_format) {
    dst->nRows = nRows;
    dst->nCols = nCols;
    if (source_format == CSR) {
        const auto* csr = static_cast<const FOLP_CSR_MATRIX*>(src);
        dst->nMatElem = csr->nMatElem;
        dst->rowStart = csr->rowStart;
        dst->colIndex = csr->colIndex;
        dst->value = csr->value;
        return 0;
    }
    if (source_format == CSC) return csc2csr(dst, static_cast<const FOLP_CSC_MATRIX*>(src));
    const auto* dense = static_cast<const FOLP_DENSE_MATRIX*>(src);
    dst->rowStart.assign(static_cast<std::size_t>(nRows) + 1, 0);
    dst->colIndex.clear();
    dst->value.clear();
    // Rows form the outer loop so that entries come out in row order: the data {1, 0, 2, 3} gives
    // colIndex {0, 0, 1} and rowStart {0, 1, 3}.
    for (int i = 0; i < nRows; ++i) {
        for (int j = 0; j < nCols; ++j) {
            const double v =
                dense
                    ->data[static_cast<std::size_t>(i) * static_cast<std::size_t>(nCols) + static_cast<std::size_t>(j)];
            if (!isNonzero(v)) continue;
            dst->colIndex.push_back(j);
            dst->value.push_back(v);
        }
        dst->rowStart[static_cast<std::size_t>(i) + 1] = static_cast<std::int32_t>(dst->value.size());
    }
    dst->nMatElem = static_cast<std::int32_t>(dst->value.size());
    return 0;
}

// Sparse sources write only their stored positions and rely on the zero fill for the rest.
// Repeated entries for one position do not add up here; the later one wins. A format other than
// DENSE or CSC is read as CSR.
int dense_alloc_matrix(FOLP_DENSE_MATRIX* dst, int nRows, int nCols, const void* src,
                       FOLP_MATRIX_FORMAT source_format) {
    dst->nRows = nRows;
    dst->nCols = nCols;
    const auto cols = static_cast<std::size_t>(nCols);
    dst->data.assign(static_cast<std::size_t>(nRows) * cols, 0.0);
    if (source_format == DENSE) {
        dst->data = static_cast<const FOLP_DENSE_MATRIX*>(src)->data;
    } else if (source_format == CSC) {
        const auto* csc = static_cast<const FOLP_CSC_MATRIX*>(src);
        for (int j = 0; j < nCols; ++j)
            for (int k = csc->colStart[static_cast<std::size_t>(j)]; k < csc->colStart[static_cast<std::size_t>(j) + 1];
                 ++k)
                dst->data[static_cast<std::size_t>(csc->rowIndex[static_cast<std::size_t>(k)]) * cols +
                          static_cast<std::size_t>(j)] = csc->value[static_cast<std::size_t>(k)];
    } else {
        const auto* csr = static_cast<const FOLP_CSR_MATRIX*>(src);
        for (int i = 0; i < nRows; ++i)
            for (int k = csr->rowStart[static_cast<std::size_t>(i)]; k < csr->rowStart[static_cast<std::size_t>(i) + 1];
                 ++k)
                dst->data[static_cast<std::size_t>(i) * cols +
                          static_cast<std::size_t>(csr->colIndex[static_cast<std::size_t>(k)])] =
                    csr->value[static_cast<std::size_t>(k)];
    }
    return 0;
}

// Returns nonzero if a builder fails. source must not be one of data's own matrices, because the
// resets destroy those before source is read. Formats that are not requested stay null afterwards.
int data_alloc(FOLP_DATA* data, int nRows, int nCols, const void* source, FOLP_MATRIX_FORMAT source_format,
               FOLP_MATRIX_FORMAT target_format) {
    data->nRows = nRows;
    data->nCols = nCols;
    data->eFormat = target_format;
    data->dense.reset();
    data->csr.reset();
    data->csc.reset();
    data->eDevice = 0;
    if (target_format == DENSE) {
        data->dense = std::make_unique<FOLP_DENSE_MATRIX>();
        return dense_alloc_matrix(data->dense.get(), nRows, nCols, source, source_format);
    }
    // CSR_CSC enters this branch and the next, building each form separately from source.
    if (target_format == CSC || target_format == CSR_CSC) {
        data->csc = std::make_unique<FOLP_CSC_MATRIX>();
        if (csc_alloc_matrix(data->csc.get(), nRows, nCols, source, source_format) != 0) return 1;
    }
    if (target_format == CSR || target_format == CSR_CSC) {
        data->csr = std::make_unique<FOLP_CSR_MATRIX>();
        if (csr_alloc_matrix(data->csr.get(), nRows, nCols, source, source_format) != 0) return 1;
    }
    return 0;
}

// ---- kernels ----

void folp_axpy(FOLP_SOLVER*, int n, const double* alpha, const double* x, double* y) {
    const double a = *alpha;
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
}
void folp_dot(FOLP_SOLVER*, int n, const double* x, const double* y, double* out) { *out = Dotprod(x, y, n); }
void folp_twoNorm(FOLP_SOLVER*, int n, const double* x, double* out) { *out = twoNorm(x, n); }
void folp_twoNormSquared(FOLP_SOLVER*, int n, const double* x, double* out) { *out = twoNormSquared(x, n); }
void folp_scaleVector(FOLP_SOLVER*, double* x, int n, double alpha) { ScaleVector(x, n, alpha); }
// Ties keep the lowest index, so {1, -3, 3} gives 1.
void folp_infNormIndex(FOLP_SOLVER*, int n, const double* x, int* index) {
    int best = 0;
    // Starting below every magnitude lets element 0 win even when all elements are zero. For n = 0
    // the index is 0 as well, so it does not prove that an element exists.
    double largest = -1.0;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(x[i]) > largest) {
            largest = std::fabs(x[i]);
            best = i;
        }
    }
    *index = best;
}
// The solver's buffer must hold at least n values and loses its earlier contents, so keep nothing
// needed there across this call.
void folp_diffTwoNorm(FOLP_SOLVER* solver, const double* x, const double* y, int n, double* out) {
    double* d = solver->buffer.data();
    for (int i = 0; i < n; ++i) d[i] = x[i] - y[i];
    *out = twoNorm(d, n);
}
void folp_edot(double* x, const double* y, int n) {
    for (int i = 0; i < n; ++i) x[i] *= y[i];
}
// Divisors must be nonzero for the results to stay finite.
void folp_ediv(double* x, const double* y, int n) {
    for (int i = 0; i < n; ++i) x[i] /= y[i];
}
void folp_cdot(double* x, const double* y, int n) { folp_edot(x, y, n); }
void folp_cdiv(double* x, const double* y, int n) { folp_ediv(x, y, n); }
// Applied together with folp_projub, this clamps x to its bounds. A lower bound of minus infinity
// leaves its element unchanged.
void folp_projlb(double* x, const double* lb, int n) {
    for (int i = 0; i < n; ++i) x[i] = std::max(x[i], lb[i]);
}
void folp_projub(double* x, const double* ub, int n) {
    for (int i = 0; i < n; ++i) x[i] = std::min(x[i], ub[i]);
}
void folp_projPos(double* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = std::max(x[i], 0.0);
}
void folp_projNeg(double* x, int n) {
    for (int i = 0; i < n; ++i) x[i] = std::min(x[i], 0.0);
}
// Keeps bounds strictly above b and zeroes the others. With b at minus infinity, {-inf, 2} becomes
// {0, 2}, so later arithmetic does not meet the infinite bound.
void folp_filterlb(double* out, const double* lb, int n, double b) {
    for (int i = 0; i < n; ++i) out[i] = lb[i] > b ? lb[i] : 0.0;
}
// Mirror of folp_filterlb with a strict upper test: with b at infinity, {5, inf} becomes {5, 0}.
void folp_filterub(double* out, const double* ub, int n, double b) {
    for (int i = 0; i < n; ++i) out[i] = ub[i] < b ? ub[i] : 0.0;
}
void folp_initvec(double* x, int n, double v) {
    for (int i = 0; i < n; ++i) x[i] = v;
}
double twoNormSquared(const double* x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i] * x[i];
    return sum;
}
double twoNorm(const double* x, int n) { return std::sqrt(twoNormSquared(x, n)); }
double infNorm(const double* x, int n) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(x[i]));
    return largest;
}
// Infinity needs its own path because the power formula cannot produce the largest magnitude. For
// {3, -4}, p = 1 gives 7, p = 2 gives 5 and p = infinity gives 4.
double GenNorm(const double* x, int n, double p) {
    if (n <= 0) return 0.0;
    if (p == 2.0) return twoNorm(x, n);
    if (std::isinf(p) && p > 0) return infNorm(x, n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::pow(std::fabs(x[i]), p);
    return std::pow(sum, 1.0 / p);
}
double Dotprod(const double* x, const double* y, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += x[i] * y[i];
    return sum;
}
void ScaleVector(double* x, int n, double alpha) {
    for (int i = 0; i < n; ++i) x[i] *= alpha;
}

// Adds each column, scaled by its x[j], into ax. ax needs nRows elements and x needs nCols, and
// they must not overlap, since ax is cleared before x is read. For the matrix {1, 0, 2, 3} used
// above and x = {1, 1}, ax becomes {1, 5}.
void AxCPU(FOLP_SOLVER* solver, double* ax, const double* x) {
    const FOLP_CSC_MATRIX& A = *solver->problem->data->csc;
    std::fill(ax, ax + A.nRows, 0.0);
    for (int j = 0; j < A.nCols; ++j) {
        const double xj = x[j];
        for (int k = A.colStart[static_cast<std::size_t>(j)]; k < A.colStart[static_cast<std::size_t>(j) + 1]; ++k)
            ax[A.rowIndex[static_cast<std::size_t>(k)]] += A.value[static_cast<std::size_t>(k)] * xj;
    }
}

// Gets the transposed product without forming a transpose: row i, scaled by y[i], is scattered
// over the columns it touches. aty needs nCols elements and y needs nRows, again without overlap.
// With the same matrix and y = {1, 2}, aty becomes {1 + 4, 6} = {5, 6}.
void ATyCPU(FOLP_SOLVER* solver, double* aty, const double* y) {
    const FOLP_CSR_MATRIX& A = *solver->problem->data->csr;
    std::fill(aty, aty + A.nCols, 0.0);
    for (int i = 0; i < A.nRows; ++i) {
        const double yi = y[i];
        for (int k = A.rowStart[static_cast<std::size_t>(i)]; k < A.rowStart[static_cast<std::size_t>(i) + 1]; ++k)
            aty[A.colIndex[static_cast<std::size_t>(k)]] += A.value[static_cast<std::size_t>(k)] * yi;
    }
}

}  // namespace linh::folp
