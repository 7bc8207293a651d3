// Sparse LU kernel: an object that owns all arrays and grows them on request.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "solvers/linh/ipt/sparselu_internal.h"

namespace linh {
namespace ipt {

namespace {

// Owns every array the LU kernel works on and wraps the kernel's plain-array entry points. Each
// wrapper first checks that the object has its two stores, then passes all arrays to the kernel.
// When the kernel answers sparselu_reallocate, the shortfall it left in real_store is used to
// enlarge L, U or W, and the call is made again. Sparse solutions stay in the object as lhs, ilhs
// and nzlhs, and are cleared before the next solve.
size_t bytes(size_t unit, long n) { return unit * static_cast<size_t>(n); }

// An object set up with m == 0 has no stores, so the kernel wrappers answer
// sparselu_invalid_object for it.
bool obj_valid(const lu_object* obj) { return obj && obj->int_store && obj->real_store; }

int obj_dim(const lu_object* obj) { return static_cast<int>(obj->real_store[lu_slot_dim]); }

template <typename T>
bool grow(T*& block, long n) {
    // The request is at least one element because realloc with size zero may free the block or
    // return null. The caller's pointer changes only on success, so after a failure the old block
    // is still owned and can be freed.
    void* p = std::realloc(block, bytes(sizeof(T), std::max(n, 1L)));
    if (!p) return false;
    block = static_cast<T*>(p);
    return true;
}

// Grows L, U, W by their shortfall times the growth factor.
int lu_realloc_obj(lu_object* obj) {
    double* rs = obj->real_store;
    // A factor below 1 could give less than the missing amount, and the retry would run short
    // again.
    const double f = std::max(obj->realloc_factor, 1.0);
    struct file {
        int more_slot, mem_slot;
        int** index;
        double** value;
    } files[3] = {{lu_slot_more_L, lu_slot_mem_L, &obj->L_index, &obj->L_value},
                  {lu_slot_more_U, lu_slot_mem_U, &obj->U_index, &obj->U_value},
                  {lu_slot_more_W, lu_slot_mem_W, &obj->W_index, &obj->W_value}};
    for (const file& fl : files) {
        const double more = rs[fl.more_slot];
        if (more <= 0) continue;
        // With a capacity of 100, a shortfall of 20 and a factor of 1.5, the new capacity is 180.
        const double want = std::floor((more + rs[fl.mem_slot]) * f);
        // The kernel reads capacities back as int, so a larger size could not be represented.
        if (want > 2147483647.0) return sparselu_out_of_memory;
        const long n = static_cast<long>(want);
        const bool ok_index = grow(*fl.index, n);
        const bool ok_value = grow(*fl.value, n);
        if (!ok_index || !ok_value) return sparselu_out_of_memory;
        // Written only after both arrays have grown. If one of them fails, the slot still holds
        // the old size, which both arrays can hold.
        rs[fl.mem_slot] = static_cast<double>(n);
    }
    return sparselu_ok;
}

// The sparse solves write lhs only at the positions of their result, so it must be zero everywhere
// beforehand. Between calls, the nonzeros of lhs lie at the first nzlhs entries of ilhs.
void obj_clear_lhs(lu_object* obj) {
    const int m = obj_dim(obj);
    const double limit = m * obj->real_store[lu_slot_sparse_limit];
    // With m = 1000 and a sparse limit of 0.05, up to 50 entries are reset one by one, and from 51
    // on the whole vector is filled.
    if (obj->nzlhs > static_cast<int>(limit)) {
        std::fill(obj->lhs, obj->lhs + m, 0.0);
    } else {
        for (int k = 0; k < obj->nzlhs; ++k) obj->lhs[obj->ilhs[k]] = 0.0;
    }
    obj->nzlhs = 0;
}

}  // namespace

// Overwrites the whole object, so one that still owns arrays must go through sparselu_obj_free
// first.
int sparselu_obj_initialize(lu_object* obj, int m) {
    if (!obj) return sparselu_argument_missing;
    if (m < 0) return sparselu_invalid_argument;
    *obj = lu_object();
    if (m == 0) return sparselu_ok;
    obj->int_store = static_cast<int*>(std::malloc(bytes(sizeof(int), sparselu_int_store_size(m))));
    obj->real_store = static_cast<double*>(std::malloc(bytes(sizeof(double), sparselu_real_store_size(m))));
    // L, U and W start with room for m entries; the retry loops enlarge them when a factorization
    // or update needs more.
    obj->L_index = static_cast<int*>(std::malloc(bytes(sizeof(int), m)));
    obj->U_index = static_cast<int*>(std::malloc(bytes(sizeof(int), m)));
    obj->W_index = static_cast<int*>(std::malloc(bytes(sizeof(int), m)));
    obj->L_value = static_cast<double*>(std::malloc(bytes(sizeof(double), m)));
    obj->U_value = static_cast<double*>(std::malloc(bytes(sizeof(double), m)));
    obj->W_value = static_cast<double*>(std::malloc(bytes(sizeof(double), m)));
    // calloc rather than malloc, since obj_clear_lhs resets only listed entries and relies on the
    // rest being zero already.
    obj->lhs = static_cast<double*>(std::calloc(static_cast<size_t>(m), sizeof(double)));
    obj->ilhs = static_cast<int*>(std::malloc(bytes(sizeof(int), m)));
    if (!obj->int_store || !obj->real_store || !obj->L_index || !obj->U_index || !obj->W_index || !obj->L_value ||
        !obj->U_value || !obj->W_value || !obj->lhs || !obj->ilhs) {
        // Freeing null is allowed, so a partly allocated object can be released as a whole. That
        // call sets nzlhs to -1, hence the reset after it.
        sparselu_obj_free(obj);
        obj->nzlhs = 0;
        return sparselu_out_of_memory;
    }
    const int status = sparselu_initialize(m, obj->int_store, obj->real_store);
    // Capacities are entered after sparselu_initialize because it fills the real store with zeros.
    obj->real_store[lu_slot_mem_L] = m;
    obj->real_store[lu_slot_mem_U] = m;
    obj->real_store[lu_slot_mem_W] = m;
    return status;
}

void sparselu_obj_free(lu_object* obj) {
    if (!obj) return;
    std::free(obj->int_store);
    std::free(obj->real_store);
    std::free(obj->L_index);
    std::free(obj->U_index);
    std::free(obj->W_index);
    std::free(obj->L_value);
    std::free(obj->U_value);
    std::free(obj->W_value);
    std::free(obj->lhs);
    std::free(obj->ilhs);
    // The growth factor outlives the reset, while the pointers return to their defaults.
    const double f = obj->realloc_factor;
    *obj = lu_object();
    obj->realloc_factor = f;
    obj->nzlhs = -1;
}

#define LU_OBJ_ARRAYS \
    obj->int_store, obj->real_store, obj->L_index, obj->L_value, obj->U_index, obj->U_value, obj->W_index, obj->W_value

// The first call starts afresh. Later calls pass resume = 1 and continue at the stage saved in
// real_store, so the matrix arrays must stay unchanged until this returns.
int sparselu_obj_factorize(lu_object* obj, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    int status = sparselu_factorize(LU_OBJ_ARRAYS, Bbegin, Bend, Bi, Bx, 0);
    while (status == sparselu_reallocate) {
        const int grown = lu_realloc_obj(obj);
        if (grown != sparselu_ok) return grown;
        status = sparselu_factorize(LU_OBJ_ARRAYS, Bbegin, Bend, Bi, Bx, 1);
    }
    return status;
}

int sparselu_obj_get_factors(lu_object* obj, int* rowperm, int* colperm, int* Lbegin, int* Lindex, double* Lvalue,
                             int* Ubegin, int* Uindex, double* Uvalue) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    return sparselu_get_factors(LU_OBJ_ARRAYS, rowperm, colperm, Lbegin, Lindex, Lvalue, Ubegin, Uindex, Uvalue);
}

int sparselu_obj_solve_dense(lu_object* obj, const double* rhs, double* lhs, char trans) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    return sparselu_solve_dense(LU_OBJ_ARRAYS, rhs, lhs, trans);
}

// No growth loop is needed, because this solve adds nothing to L, U or W.
int sparselu_obj_solve_sparse(lu_object* obj, int nzrhs, const int* irhs, const double* xrhs, char trans) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    obj_clear_lhs(obj);
    return sparselu_solve_sparse(LU_OBJ_ARRAYS, nzrhs, irhs, xrhs, &obj->nzlhs, obj->ilhs, obj->lhs, trans);
}

int sparselu_obj_solve_for_update(lu_object* obj, int nzrhs, const int* irhs, const double* xrhs, char trans,
                                  int want_solution) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    // Clearing once is enough even if the loop repeats: the kernel reports a shortfall before it
    // writes to lhs.
    obj_clear_lhs(obj);
    int status;
    for (;;) {
        status =
            sparselu_solve_for_update(LU_OBJ_ARRAYS, nzrhs, irhs, xrhs, want_solution ? &obj->nzlhs : nullptr,
                                      want_solution ? obj->ilhs : nullptr, want_solution ? obj->lhs : nullptr, trans);
        if (status != sparselu_reallocate) break;
        const int grown = lu_realloc_obj(obj);
        if (grown != sparselu_ok) return grown;
    }
    return status;
}

// Expects both a forward and a transposed sparselu_obj_solve_for_update beforehand; otherwise the
// kernel answers sparselu_invalid_call.
int sparselu_obj_update(lu_object* obj, double pivot) {
    if (!obj_valid(obj)) return sparselu_invalid_object;
    int status;
    for (;;) {
        status = sparselu_update(LU_OBJ_ARRAYS, pivot);
        if (status != sparselu_reallocate) break;
        const int grown = lu_realloc_obj(obj);
        if (grown != sparselu_ok) return grown;
    }
    return status;
}

#undef LU_OBJ_ARRAYS

}  // namespace ipt
}  // namespace linh
