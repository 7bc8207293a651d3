/*
 * Drives the sparselu kernel through caller-owned arrays and turns its status codes into flags,
 * return values and exceptions. The kernel keeps its parameters and results in slots of one real
 * array, which the methods read after each call. When a kernel call reports too little room, the
 * L, U or W file is enlarged and the call is repeated. A factorisation comes first; each update
 * then consumes a spike and a row eta prepared by one forward and one transposed solve for update.
 * A second, one-shot path factorises through a kernel object and hands out the factors at once.
 */
#include "solvers/linh/ipt/sparselu_wrapper.h"

#include <cmath>
#include <ios>
#include <new>
#include <stdexcept>

namespace linh::ipt {

namespace {

std::string Sci(double x) { return Format(x, 0, 2, std::ios_base::scientific); }

}  // namespace

// A macro rather than stored pointers: the data() calls are evaluated anew at each kernel call, so
// a retry after Reallocate gets the moved buffers.
#define SPARSELU_ARRAYS                                                                                        \
    int_store_.data(), real_store_.data(), L_index_.data(), L_value_.data(), U_index_.data(), U_value_.data(), \
        W_index_.data(), W_value_.data()

SparseLu::SparseLu(const Control& control, int dim)
    : control_(control),
      dim_(dim),
      int_store_(usz(1024) + 21 * usz(dim)),
      real_store_(usz(1024) + 21 * usz(dim)),
      L_index_(1),
      U_index_(1),
      W_index_(1),
      L_value_(1),
      U_value_(1),
      W_value_(1) {
    if (sparselu_initialize(dim, int_store_.data(), real_store_.data()) != sparselu_ok)
        throw std::logic_error("sparselu_initialize failed");
    // The mem slots must equal the lengths of the index and value vectors, which start at one
    // entry. Reallocate computes the new sizes from these slots.
    real_store_[lu_slot_mem_L] = 1;
    real_store_[lu_slot_mem_U] = 1;
    real_store_[lu_slot_mem_W] = 1;
}

// Enlarges the files whose "more" slot is positive. The struct holds references, so resize acts on
// the members themselves and keeps the entries already stored.
void SparseLu::Reallocate() {
    struct file {
        int more_slot, mem_slot;
        std::vector<int>& index;
        std::vector<double>& value;
    } files[3] = {{lu_slot_more_L, lu_slot_mem_L, L_index_, L_value_},
                  {lu_slot_more_U, lu_slot_mem_U, U_index_, U_value_},
                  {lu_slot_more_W, lu_slot_mem_W, W_index_, W_value_}};
    for (file& f : files) {
        const double more = slot(f.more_slot);
        if (more <= 0) continue;
        // Half as much again is added to the required size to make further retries rarer: with 1
        // entry held and 100 more wanted, floor(101 * 1.5) gives 151.
        const double size = std::floor(std::floor(more + slot(f.mem_slot)) * 1.5);
        // Tested while still a double, because the kernel indexes with int and a larger size could
        // not be addressed.
        if (size > 2147483647.0) throw std::bad_alloc();
        f.index.resize(static_cast<size_t>(size));
        f.value.resize(static_cast<size_t>(size));
        real_store_[usz(f.mem_slot)] = size;
    }
}

// Returns a bit set that is 0 for a usable, stable factorisation. Singularity is reported as a
// flag and not thrown, and it can occur together with kLuUnstable.
int SparseLu::_Factorize(const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                         bool strict_abs_pivottol) {
    // Written on each call, so a strict tolerance does not carry over to the next factorisation.
    real_store_[lu_slot_abs_pivot_tol] = strict_abs_pivottol ? 1e-3 : 1e-14;
    int status = sparselu_factorize(SPARSELU_ARRAYS, Bbegin, Bend, Bi, Bx, 0);
    while (status == sparselu_reallocate) {
        Reallocate();
        // The last argument is 1 on a retry and 0 on the first call, telling the kernel that this
        // is a repeat and not a new start.
        status = sparselu_factorize(SPARSELU_ARRAYS, Bbegin, Bend, Bi, Bx, 1);
    }
    if (status == sparselu_interrupted) throw LuInterrupted{};
    if (status != sparselu_ok && status != sparselu_singular) throw std::logic_error("sparselu_factorize failed");
    const int nzL = static_cast<int>(slot(lu_slot_nz_L));
    const int nzU = static_cast<int>(slot(lu_slot_nz_U));
    const int nzB = static_cast<int>(slot(lu_slot_matrix_nz));
    // The kernel's counts leave out the diagonal, so dim_ is added once. With nzL = 30, nzU = 50,
    // dim_ = 20 and nzB = 80 the result is 100 / 80 = 1.25.
    fill_factor_ = static_cast<double>(nzL + nzU + dim_) / nzB;
    control_.Debug(3, " normLinv = " + Sci(slot(lu_slot_normest_Linv)) + ", normUinv = " +
                          Sci(slot(lu_slot_normest_Uinv)) + ", stability = " + Sci(slot(lu_slot_residual_test)));
    int flags = 0;
    if (status == sparselu_singular) flags |= kLuSingular;
    // A residual that is not a number (overflow in the factors) is unstable.
    if (!(slot(lu_slot_residual_test) <= 1e-12)) flags |= kLuUnstable;
    return flags;
}

// L, U and dependent_cols may each be null. The matrices get room for m entries beyond the slot
// counts because the kernel also writes the diagonals; L's is then removed.
void SparseLu::_GetFactors(SparseMatrix* L, SparseMatrix* U, int* rowperm, int* colperm,
                           std::vector<int>* dependent_cols) {
    const int m = dim_;
    if (L) L->resize(m, m, m + static_cast<int>(slot(lu_slot_nz_L)));
    if (U) U->resize(m, m, m + static_cast<int>(slot(lu_slot_nz_U)));
    const int status = sparselu_get_factors(
        SPARSELU_ARRAYS, rowperm, colperm, L ? L->colptr() : nullptr, L ? L->rowidx() : nullptr,
        L ? L->values() : nullptr, U ? U->colptr() : nullptr, U ? U->rowidx() : nullptr, U ? U->values() : nullptr);
    if (status != sparselu_ok) throw std::logic_error("sparselu_get_factors failed");
    if (L) RemoveDiagonal(*L, nullptr);
    if (dependent_cols) {
        dependent_cols->clear();
        // Positions from the rank on have no proper pivot: rank 3 with m = 5 yields 3 and 4. At
        // full rank the list is left empty.
        for (int k = static_cast<int>(slot(lu_slot_rank)); k < m; ++k) dependent_cols->push_back(k);
    }
}

void SparseLu::_SolveDense(const Vector& rhs, Vector& lhs, char trans) {
    if (sparselu_solve_dense(SPARSELU_ARRAYS, rhs.data(), lhs.data(), trans) != sparselu_ok)
        throw std::logic_error("sparselu_solve_dense failed");
}

// Shared by the forward ('N') and transposed ('T') solves. A null lhs only prepares the update and
// requests no solution. For 'T' the callers pass nz = 0 and bi pointing at the single position p,
// with no values.
int SparseLu::SolveForUpdate(int nz, const int* bi, const double* bx, IndexedVector* lhs, char trans) {
    int status;
    for (;;) {
        int nnz = 0;
        // Inside the loop so that a retry also starts from a zero vector.
        if (lhs) lhs->set_to_zero();
        status = sparselu_solve_for_update(SPARSELU_ARRAYS, nz, bi, bx, lhs ? &nnz : nullptr,
                                           lhs ? lhs->pattern() : nullptr, lhs ? lhs->data() : nullptr, trans);
        if (status == sparselu_reallocate) {
            Reallocate();
            continue;
        }
        if (lhs && status == sparselu_ok) lhs->set_nnz(nnz);
        return status;
    }
}

void SparseLu::_FtranForUpdate(int nz, const int* bi, const double* bx) {
    if (SolveForUpdate(nz, bi, bx, nullptr, 'N') != sparselu_ok)
        throw std::logic_error("sparselu_solve_for_update (ftran without lhs) failed");
}

void SparseLu::_FtranForUpdate(int nz, const int* bi, const double* bx, IndexedVector& lhs) {
    if (SolveForUpdate(nz, bi, bx, &lhs, 'N') != sparselu_ok)
        throw std::logic_error("sparselu_solve_for_update (ftran with lhs) failed");
}

void SparseLu::_BtranForUpdate(int p) {
    if (SolveForUpdate(0, &p, nullptr, nullptr, 'T') != sparselu_ok)
        throw std::logic_error("sparselu_solve_for_update (btran without lhs) failed");
}

void SparseLu::_BtranForUpdate(int p, IndexedVector& lhs) {
    if (SolveForUpdate(0, &p, nullptr, &lhs, 'T') != sparselu_ok)
        throw std::logic_error("sparselu_solve_for_update (btran with lhs) failed");
}

// Returns -1 when the new pivot is too small, which leaves the old factorisation in place, 1 when
// the update was made but its pivot is inaccurate, and 0 otherwise. A result of 1 therefore does
// not mean that the old factors are still there. The update uses up the prepared spike and eta, so
// both solves must be run again before the next one.
int SparseLu::_Update(double pivot) {
    // Read before the update so that a large eta is logged only when this update raised the
    // maximum.
    const double max_eta_old = slot(lu_slot_max_eta);
    int status;
    while ((status = sparselu_update(SPARSELU_ARRAYS, pivot)) == sparselu_reallocate) Reallocate();
    if (status == sparselu_singular_update) return -1;
    if (status != sparselu_ok) throw std::logic_error("sparselu_update failed");
    const double max_eta = slot(lu_slot_max_eta);
    if (max_eta > 1e10 && max_eta > max_eta_old) control_.Debug(3, " max eta = " + Sci(max_eta));
    const double pivot_error = slot(lu_slot_pivot_error);
    // Negated so that a NaN error also counts as inaccurate.
    if (!(pivot_error <= 1e-8)) {
        control_.Debug(3, " relative error in new diagonal entry of U = " + Sci(pivot_error));
        return 1;
    }
    return 0;
}

// Only Forrest-Tomlin updates raise the ft_updates slot; updates done by permutation add no eta
// and do not count towards the dim_ limit.
bool SparseLu::_NeedFreshFactorization() {
    return slot(lu_slot_update_cost) > 1.0 || static_cast<int>(slot(lu_slot_ft_updates)) == dim_;
}

double SparseLu::_pivottol() const { return slot(lu_slot_rel_pivot_tol); }

// Unlike the absolute tolerance, this slot is not rewritten by _Factorize, so the value stays
// until it is set again.
void SparseLu::_pivottol(double new_pivottol) { real_store_[lu_slot_rel_pivot_tol] = new_pivottol; }

#undef SPARSELU_ARRAYS

SparseLuHelper::SparseLuHelper(int dim) {
    const int status = sparselu_obj_initialize(&obj_, dim);
    if (status == sparselu_out_of_memory) throw std::bad_alloc();
    if (status != sparselu_ok) throw std::logic_error("sparselu_obj_initialize failed");
}

// One-shot variant whose helper lives only for this call, so the factors are copied out before
// returning. There is no retry loop here: a reallocate status would end in the logic_error. All
// output pointers must be non-null.
void SparseLuKernel::_Factorize(int dim, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx,
                                double pivottol, bool strict_abs_pivottol, SparseMatrix* L, SparseMatrix* U,
                                std::vector<int>* rowperm, std::vector<int>* colperm,
                                std::vector<int>* dependent_cols) {
    SparseLuHelper helper(dim);
    lu_object* obj = helper.object();
    obj->real_store[lu_slot_rel_pivot_tol] = pivottol;
    // Otherwise the tolerance set by the object's initialisation stays in force.
    if (strict_abs_pivottol) obj->real_store[lu_slot_abs_pivot_tol] = 1e-3;
    int status = sparselu_obj_factorize(obj, Bbegin, Bend, Bi, Bx);
    if (status == sparselu_out_of_memory) throw std::bad_alloc();
    if (status == sparselu_interrupted) throw LuInterrupted{};
    if (status != sparselu_ok && status != sparselu_singular) throw std::logic_error("sparselu_obj_factorize failed");
    dependent_cols->clear();
    for (int k = static_cast<int>(obj->real_store[lu_slot_rank]); k < dim; ++k) dependent_cols->push_back(k);
    L->resize(dim, dim, static_cast<int>(obj->real_store[lu_slot_nz_L]) + dim);
    U->resize(dim, dim, dim + static_cast<int>(obj->real_store[lu_slot_nz_U]));
    rowperm->resize(usz(dim));
    colperm->resize(usz(dim));
    status = sparselu_obj_get_factors(obj, rowperm->data(), colperm->data(), L->colptr(), L->rowidx(), L->values(),
                                      U->colptr(), U->rowidx(), U->values());
    if (status != sparselu_ok) throw std::logic_error("sparselu_obj_get_factors failed");
    // L is returned without its diagonal, as in SparseLu::_GetFactors, while U keeps its pivots.
    RemoveDiagonal(*L, nullptr);
}

}  // namespace linh::ipt
