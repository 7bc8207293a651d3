// FOLP-C's matrix records one by one (creation, filling from arrays,
// copies, dense and compressed conversions, release), the rest of its small
// compressed-sparse toolkit and the vector kernels the iteration does not
// use itself. The solver builds its matrices through data_alloc and
// releases them with its records; these complete the set for callers that
// hold the records separately.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// Casting before multiplying lets products such as rows times columns be formed in size_t instead
// of overflowing int. The argument must not be negative, as it would wrap to a huge value.
std::size_t sz(int n) { return static_cast<std::size_t>(n); }

// Written as a negated equality so that NaN counts as nonzero and is kept, while -0.0 counts as
// zero and is dropped.
bool isNonzero(double v) { return !(v == 0.0); }

// Returns 0 on success and 1 with *out null when memory runs out. The caller owns the record and
// gives it back through the matching clear function.
template <typename Record>
int createRecord(Record** out) {
    *out = new (std::nothrow) Record();
    return *out == nullptr ? 1 : 0;
}

// Runs a filling step that may run out of memory: 0 when it ran, 1 when an
// allocation failed.
template <typename Fill>
int filled(Fill&& fill) {
    // Only bad_alloc becomes a return code; any other exception passes through. Nothing is rolled
    // back, so after a 1 the destination may hold new dimensions beside old or partly filled
    // arrays.
    try {
        fill();
        return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

}  // namespace

// ---- matrix records ----

int dense_create(FOLP_DENSE_MATRIX** out) { return createRecord(out); }
int csr_create(FOLP_CSR_MATRIX** out) { return createRecord(out); }
int csc_create(FOLP_CSC_MATRIX** out) { return createRecord(out); }

// The data is read row by row, so entry (i, j) sits at i * nCols + j, and nRows * nCols values
// must be readable.
int dense_alloc(FOLP_DENSE_MATRIX* dst, int nRows, int nCols, const double* data) {
    return filled([&] {
        dst->nRows = nRows;
        dst->nCols = nCols;
        dst->data.assign(data, data + sz(nRows) * sz(nCols));
    });
}

// The arrays are copied, so the caller keeps its own. rowStart needs nRows + 1 entries and the
// other two nnz each; none of the indices is checked, and rowStart[nRows] is expected to equal
// nnz.
int csr_alloc(FOLP_CSR_MATRIX* dst, int nRows, int nCols, int nnz, const int* rowStart, const int* colIndex,
              const double* value) {
    return filled([&] {
        dst->nRows = nRows;
        dst->nCols = nCols;
        dst->nMatElem = nnz;
        dst->rowStart.assign(rowStart, rowStart + sz(nRows) + 1);
        dst->colIndex.assign(colIndex, colIndex + sz(nnz));
        dst->value.assign(value, value + sz(nnz));
    });
}

// Column counterpart of csr_alloc: here colStart carries the extra closing entry, nCols + 1 in
// all.
int csc_alloc(FOLP_CSC_MATRIX* dst, int nRows, int nCols, int nnz, const int* colStart, const int* rowIndex,
              const double* value) {
    return filled([&] {
        dst->nRows = nRows;
        dst->nCols = nCols;
        dst->nMatElem = nnz;
        dst->colStart.assign(colStart, colStart + sz(nCols) + 1);
        dst->rowIndex.assign(rowIndex, rowIndex + sz(nnz));
        dst->value.assign(value, value + sz(nnz));
    });
}

// Assigning the record duplicates its vectors, so source and copy can be changed or released
// independently afterwards.
int dense_copy(FOLP_DENSE_MATRIX* dst, const FOLP_DENSE_MATRIX* src) {
    return filled([&] { *dst = *src; });
}
int csr_copy(FOLP_CSR_MATRIX* dst, const FOLP_CSR_MATRIX* src) {
    return filled([&] { *dst = *src; });
}
int csc_copy(FOLP_CSC_MATRIX* dst, const FOLP_CSC_MATRIX* src) {
    return filled([&] { *dst = *src; });
}

namespace {

// The stored entries of a dense matrix line by line (rows when by_rows,
// else columns) in compressed form.
void compressDense(const FOLP_DENSE_MATRIX& src, bool by_rows, std::vector<std::int32_t>& start,
                   std::vector<std::int32_t>& index, std::vector<double>& value) {
    const int lines = by_rows ? src.nRows : src.nCols;
    const int width = by_rows ? src.nCols : src.nRows;
    start.assign(sz(lines) + 1, 0);
    index.clear();
    value.clear();
    for (int l = 0; l < lines; ++l) {
        for (int k = 0; k < width; ++k) {
            const int i = by_rows ? l : k;
            const int j = by_rows ? k : l;
            // Storage is by rows in either direction; only the walk differs. For the rows (0, 5)
            // and (7, 0), by_rows gives start 0, 1, 2, index 1, 0 and value 5, 7, while by columns
            // the values come out as 7, 5.
            const double v = src.data[sz(i) * sz(src.nCols) + sz(j)];
            if (!isNonzero(v)) continue;
            index.push_back(k);
            value.push_back(v);
        }
        // Line l occupies start[l] up to but not including start[l + 1], so a line without
        // nonzeros repeats the previous offset.
        start[sz(l) + 1] = static_cast<std::int32_t>(value.size());
    }
}

// A dense matrix from compressed lines (rows when by_rows, else columns).
void expandDense(FOLP_DENSE_MATRIX& dst, int nRows, int nCols, bool by_rows, const std::vector<std::int32_t>& start,
                 const std::vector<std::int32_t>& index, const std::vector<double>& value) {
    dst.nRows = nRows;
    dst.nCols = nCols;
    dst.data.assign(sz(nRows) * sz(nCols), 0.0);
    const int lines = by_rows ? nRows : nCols;
    for (int l = 0; l < lines; ++l)
        for (int k = start[sz(l)]; k < start[sz(l) + 1]; ++k) {
            const int i = by_rows ? l : index[sz(k)];
            const int j = by_rows ? index[sz(k)] : l;
            // Entries are stored, not added: if a position occurs twice within a line, the later
            // value wins.
            dst.data[sz(i) * sz(nCols) + sz(j)] = value[sz(k)];
        }
}

}  // namespace

// The element count is known only after compression, so it is set last. Zeros stored explicitly in
// a compressed matrix do not survive a trip through dense form and back.
int dense2csr(FOLP_CSR_MATRIX* dst, const FOLP_DENSE_MATRIX* src) {
    return filled([&] {
        dst->nRows = src->nRows;
        dst->nCols = src->nCols;
        compressDense(*src, true, dst->rowStart, dst->colIndex, dst->value);
        dst->nMatElem = static_cast<std::int32_t>(dst->value.size());
    });
}

int dense2csc(FOLP_CSC_MATRIX* dst, const FOLP_DENSE_MATRIX* src) {
    return filled([&] {
        dst->nRows = src->nRows;
        dst->nCols = src->nCols;
        compressDense(*src, false, dst->colStart, dst->rowIndex, dst->value);
        dst->nMatElem = static_cast<std::int32_t>(dst->value.size());
    });
}

int csr2dense(FOLP_DENSE_MATRIX* dst, const FOLP_CSR_MATRIX* src) {
    return filled([&] { expandDense(*dst, src->nRows, src->nCols, true, src->rowStart, src->colIndex, src->value); });
}

int csc2dense(FOLP_DENSE_MATRIX* dst, const FOLP_CSC_MATRIX* src) {
    return filled([&] { expandDense(*dst, src->nRows, src->nCols, false, src->colStart, src->rowIndex, src->value); });
}

// The argument must have come from new, as with the create functions, and not be a local record.
// Null is allowed, since delete ignores it.
void dense_clear(FOLP_DENSE_MATRIX* matrix) { delete matrix; }
void csr_clear(FOLP_CSR_MATRIX* matrix) { delete matrix; }
void csc_clear(FOLP_CSC_MATRIX* matrix) { delete matrix; }
void csc_clear_host(FOLP_CSC_MATRIX* matrix) { delete matrix; }
void data_clear(FOLP_DATA* data) { delete data; }

// ---- compressed-sparse toolkit ----

void* folp_dcs_malloc(int n, std::size_t size) { return std::malloc(sz(std::max(n, 1)) * size); }
// A count below 1 is raised to 1, so an empty request still asks for one element and a null result
// means failure rather than size zero.
void* folp_dcs_calloc(int n, std::size_t size) { return std::calloc(sz(std::max(n, 1)), size); }

// Returning null lets the caller free and reset a pointer in one assignment.
void* folp_dcs_free(void* p) {
    if (p != nullptr) std::free(p);
    return nullptr;
}

void* folp_dcs_realloc(void* p, int n, std::size_t size, int* ok) {
    // When realloc fails the old block is still allocated, so it is handed back with *ok = 0 and
    // the caller must still free it. Overwriting p with the null result would leak it.
    void* grown = std::realloc(p, sz(std::max(n, 1)) * size);
    *ok = grown != nullptr ? 1 : 0;
    return grown != nullptr ? grown : p;
}

// Changes the capacity of a matrix, returning 1 on success and 0 on failure. A non-negative nz
// marks triplet form, where nz is the entry count; otherwise the count is the last column offset
// p[n]. Passing nzmax <= 0 trims to that count, with a minimum of 1.
int folp_dcs_sprealloc(FOLP_CS* A, int nzmax) {
    if (A == nullptr) return 0;
    const bool triplet = A->nz >= 0;
    if (nzmax <= 0) nzmax = triplet ? A->nz : A->p[sz(A->n)];
    nzmax = std::max(nzmax, 1);
    const int failed = filled([&] {
        A->i.resize(sz(nzmax));
        // In triplet form p holds one column index per entry and must grow with i; in compressed
        // form it holds n + 1 offsets and keeps its length. An empty x means a pattern without
        // values and stays empty.
        if (triplet) A->p.resize(sz(nzmax));
        if (!A->x.empty()) A->x.resize(sz(nzmax));
    });
    if (failed != 0) return 0;
    // The new capacity is recorded only after the resizes succeeded, so nzmax does not claim room
    // that was never obtained.
    A->nzmax = nzmax;
    return 1;
}

int folp_dcs_entry(FOLP_CS* T, int row, int col, double value) {
    if (T == nullptr || T->nz < 0 || row < 0 || col < 0) return 0;
    // Capacity doubles when full, which keeps the average cost of an insertion constant. Starting
    // from nzmax = 0, the doubled value is still 0 and folp_dcs_sprealloc turns it into 1.
    if (T->nz >= T->nzmax && folp_dcs_sprealloc(T, 2 * T->nzmax) == 0) return 0;
    if (!T->x.empty()) T->x[sz(T->nz)] = value;
    T->i[sz(T->nz)] = row;
    T->p[sz(T->nz)] = col;
    T->nz += 1;
    // The dimensions grow to cover the new entry: adding (2, 0) to an empty matrix gives m = 3 and
    // n = 1. A repeated position is kept as a separate entry.
    T->m = std::max(T->m, row + 1);
    T->n = std::max(T->n, col + 1);
    return 1;
}

// Turns triplets into columns with a counting sort: count the entries per column, convert the
// counts to start offsets, then drop each entry into its slot. It returns null for a null or
// already compressed input and when memory runs out.
std::unique_ptr<FOLP_CS> folp_dcs_compress(const FOLP_CS* T) {
    if (T == nullptr || T->nz < 0) return nullptr;
    const int n = T->n;
    const int nz = T->nz;
    const bool values = !T->x.empty();
    std::unique_ptr<FOLP_CS> C;
    std::vector<std::int32_t> w;
    if (filled([&] {
            C = folp_dcs_spalloc(T->m, n, nz, values, false);
            w.assign(sz(n), 0);
        }) != 0)
        return nullptr;
    for (int k = 0; k < nz; ++k) ++w[sz(T->p[sz(k)])];
    folp_dcs_cumsum(C->p.data(), w.data(), n);
    for (int k = 0; k < nz; ++k) {
        // w[j] is the next free slot of column j. For the column indices 1, 0, 1 the offsets start
        // at 0, 1 and the entries land in slots 1, 0, 2. Triplet order is kept within a column, so
        // rows are not sorted and duplicates are not merged.
        const int q = w[sz(T->p[sz(k)])]++;
        C->i[sz(q)] = T->i[sz(k)];
        if (values) C->x[sz(q)] = T->x[sz(k)];
    }
    return C;
}

// Needs n + 1 places in p and n in c. Counts 1, 2 give p = 0, 1, 3 and return 3; c is overwritten
// with the starts 0, 1, which folp_dcs_compress then uses as insertion positions.
double folp_dcs_cumsum(std::int32_t* p, std::int32_t* c, int n) {
    if (p == nullptr || c == nullptr) return -1.0;
    std::int32_t nz = 0;
    double total = 0.0;
    for (int k = 0; k < n; ++k) {
        p[k] = nz;
        nz += c[k];
        total += c[k];
        c[k] = p[k];
    }
    p[n] = nz;
    return total;
}

// Largest column sum of absolute values: columns (1, -2) and (4) give 3 and 4, so the result is 4.
// The value -1 signals an input without such a norm: null, triplet form or a pattern without
// values.
double folp_dcs_norm(const FOLP_CS* A) {
    if (A == nullptr || A->nz != -1 || A->x.empty()) return -1.0;
    double norm = 0.0;
    for (int j = 0; j < A->n; ++j) {
        double s = 0.0;
        for (int k = A->p[sz(j)]; k < A->p[sz(j) + 1]; ++k) s += std::fabs(A->x[sz(k)]);
        norm = std::max(norm, s);
    }
    return norm;
}

// Common exit for a routine with two work arrays: both are freed whatever ok says, so they must
// come from the malloc family or be null. When ok is false, C is destroyed as the parameter goes
// out of scope.
std::unique_ptr<FOLP_CS> folp_dcs_done(std::unique_ptr<FOLP_CS> C, void* w, void* x, bool ok) {
    folp_dcs_free(w);
    folp_dcs_free(x);
    if (!ok) return nullptr;
    return C;
}

std::unique_ptr<FOLP_CS> folp_dcs_spfree(std::unique_ptr<FOLP_CS> A) {
    A.reset();
    return nullptr;
}

int folp_dcs_print(const FOLP_CS* A, bool brief) {
    if (A == nullptr) {
        logc_w("(null)");
        return 0;
    }
    char line[250];
    const bool values = !A->x.empty();
    // Integers are converted to double because the format strings print them with %g.
    auto g = [](int v) { return static_cast<double>(v); };
    if (A->nz < 0) {
        std::snprintf(line, sizeof line, "%g-by-%g, nzmax: %g nnz: %g, 1-norm: %g", g(A->m), g(A->n), g(A->nzmax),
                      g(A->p[sz(A->n)]), folp_dcs_norm(A));
        logc_i(line);
        for (int j = 0; j < A->n; ++j) {
            std::snprintf(line, sizeof line, "    col %g : locations %g to %g", g(j), g(A->p[sz(j)]),
                          g(A->p[sz(j) + 1] - 1));
            logc_i(line);
            for (int k = A->p[sz(j)]; k < A->p[sz(j) + 1]; ++k) {
                std::snprintf(line, sizeof line, "      %g : %50.50e \n", g(A->i[sz(k)]), values ? A->x[sz(k)] : 1.0);
                logc_i(line);
                // k counts over the whole matrix and not per column, so brief output stops after
                // the entry at position 21, the 22nd one printed.
                if (brief && k > 20) {
                    logc_i("  ...");
                    return 1;
                }
            }
        }
        return 1;
    }
    std::snprintf(line, sizeof line, "triplet: %g-by-%g, nzmax: %g nnz: %g\n", g(A->m), g(A->n), g(A->nzmax), g(A->nz));
    logc_i(line);
    for (int k = 0; k < A->nz; ++k) {
        std::snprintf(line, sizeof line, "    %g %g : %g", g(A->i[sz(k)]), g(A->p[sz(k)]), values ? A->x[sz(k)] : 1.0);
        logc_i(line);
        if (brief && k > 20) {
            logc_i("  ...");
            return 1;
        }
    }
    return 1;
}

// ---- kernels without a caller in the iteration ----

void folp_diffTwoNormSquared(FOLP_SOLVER* solver, const double* x, const double* y, int n, double* out) {
    // The difference is written into the solver's buffer, which must hold n values and loses its
    // previous contents.
    double* d = solver->buffer.data();
    for (int i = 0; i < n; ++i) d[i] = x[i] - y[i];
    *out = twoNormSquared(d, n);
}

void folp_diffDotDiff(FOLP_SOLVER* solver, const double* x1, const double* x2, const double* y1, const double* y2,
                      int n, double* out) {
    // Both solver buffers are overwritten. y1 and y2 must not point into buffer, because dx[i] is
    // stored before they are read.
    double* dx = solver->buffer.data();
    double* dy = solver->buffer2.data();
    for (int i = 0; i < n; ++i) {
        dx[i] = x1[i] - x2[i];
        dy[i] = y1[i] - y2[i];
    }
    *out = Dotprod(dx, dy, n);
}

void folp_projLowerBound(double* x, const double* lb, int n) { folp_projlb(x, lb, n); }
void folp_projUpperBound(double* x, const double* ub, int n) { folp_projub(x, ub, n); }
void folp_projSamelb(double* x, int n, double b) {
    for (int i = 0; i < n; ++i) x[i] = std::max(x[i], b);
}
void folp_projSameub(double* x, int n, double b) {
    for (int i = 0; i < n; ++i) x[i] = std::min(x[i], b);
}
void folp_projSameLowerBound(double* x, int n, double b) { folp_projSamelb(x, n, b); }
void folp_projSameUpperBound(double* x, int n, double b) { folp_projSameub(x, n, b); }
void folp_projPositive(double* x, int n) { folp_projPos(x, n); }
void folp_projNegative(double* x, int n) { folp_projNeg(x, n); }

// The result is a 0/1 mask that can be multiplied into a vector. The comparison is strict: with
// bound set to minus infinity, finite entries give 1 and an entry of minus infinity gives 0.
void folp_haslb(double* out, const double* values, double bound, int n) {
    for (int i = 0; i < n; ++i) out[i] = values[i] > bound ? 1.0 : 0.0;
}
void folp_hasub(double* out, const double* values, double bound, int n) {
    for (int i = 0; i < n; ++i) out[i] = values[i] < bound ? 1.0 : 0.0;
}
void folp_hasLower(double* out, const double* values, double bound, int n) { folp_haslb(out, values, bound, n); }
void folp_hasUpper(double* out, const double* values, double bound, int n) { folp_hasub(out, values, bound, n); }

// The stride arguments of these wrappers are ignored; the vectors are read as contiguous.
double nrm2(int n, const double* x, int /*stride*/) { return twoNorm(x, n); }
double nrminf(int n, const double* x, int /*stride*/) { return infNorm(x, n); }
double dot(int n, const double* x, int /*incx*/, const double* y, int /*incy*/) { return Dotprod(x, y, n); }
double Dotprod_Neumaier(const double* x, const double* y, int n) { return Dotprod(x, y, n); }

void AddToVector(double* x, const double* y, int n, double alpha) {
    for (int i = 0; i < n; ++i) x[i] += alpha * y[i];
}

// Adds alpha times column j into x, touching only the rows stored in that column. x is indexed by
// row and is not cleared first, so repeated calls accumulate.
void ScatterCol(FOLP_SOLVER* solver, int j, double* x, double alpha) {
    const FOLP_CSC_MATRIX& A = *solver->problem->data->csc;
    for (int k = A.colStart[sz(j)]; k < A.colStart[sz(j) + 1]; ++k) x[A.rowIndex[sz(k)]] += alpha * A.value[sz(k)];
}

// The row version reads the csr copy of the matrix, and x is indexed by column here.
void ScatterRow(FOLP_SOLVER* solver, int i, double* x, double alpha) {
    const FOLP_CSR_MATRIX& A = *solver->problem->data->csr;
    for (int k = A.rowStart[sz(i)]; k < A.rowStart[sz(i) + 1]; ++k) x[A.colIndex[sz(k)]] += alpha * A.value[sz(k)];
}

}  // namespace linh::folp
