#pragma once
// Sparse LU kernel of the interior point solver's basis.
//
// Plain functions over caller-owned arrays: the kernel allocates nothing.
// Every entry point takes the two state stores and the three factor files
// first. When a factor file is too small the call returns
// `sparselu_status::reallocate` with the shortfall of each file in the
// `more_L`, `more_U`, `more_W` slots; the caller grows the arrays (keeping
// their contents), raises the capacity slots and calls again (a
// factorisation with `resume` nonzero).
//
//   int_store   1024 + 21*m ints      integer state
//   real_store  1024 +  4*m doubles   parameters, results, real state
//   L_index/L_value  mem_L entries    L and the row etas of updates
//   U_index/U_value  mem_U entries    U (and a pending spike)
//   W_index/W_value  mem_W entries    work file; rows of U afterwards
//
// B is passed column-wise: column j holds Bi[p], Bx[p] for
// Bbegin[j] <= p < Bend[j]. A singular B is factorised completely with unit
// columns in its dependent positions (status `singular`); a B with an
// infinite or NaN entry is refused as an invalid argument.

namespace linh {
namespace ipt {

// Status codes of every kernel call.
enum sparselu_status : int {
    sparselu_ok = 0,
    sparselu_reallocate = 1,
    sparselu_singular = 2,
    sparselu_uninitialized = -1,
    sparselu_invalid_call = -2,
    sparselu_argument_missing = -3,
    sparselu_invalid_argument = -4,
    sparselu_max_updates = -5,
    sparselu_singular_update = -6,
    sparselu_invalid_object = -8,
    sparselu_out_of_memory = -9,
    sparselu_interrupted = -10,  // the stop check of the calling thread asked to stop
};

// A check that the factorization of the calling thread makes every few
// pivots of its bump (a dense bump of thousands of columns takes seconds);
// when it returns true the factorization ends with `interrupted` and its
// factors are not to be used. None is set unless a caller sets one; the
// setter returns the check it replaces, for the caller to restore.
using sparselu_stop_check = bool (*)(const void* context);
struct sparselu_stop_hook {
    sparselu_stop_check check = nullptr;
    const void* context = nullptr;
};
sparselu_stop_hook sparselu_set_stop_hook(sparselu_stop_hook hook);

// Slots of real_store: parameters (read at every call), results (written at
// the end of every call) and the start of the private state.
enum sparselu_slot : int {
    lu_slot_mem_L = 1,
    lu_slot_mem_U = 2,
    lu_slot_mem_W = 3,
    lu_slot_drop_tol = 4,
    lu_slot_abs_pivot_tol = 5,
    lu_slot_rel_pivot_tol = 6,
    lu_slot_singleton_order = 7,
    lu_slot_search_limit = 8,
    lu_slot_line_pad = 9,
    lu_slot_line_growth = 10,
    lu_slot_compress_limit = 11,
    lu_slot_sparse_limit = 12,
    lu_slot_search_rows = 14,

    lu_slot_dim = 64,
    lu_slot_status = 65,
    lu_slot_more_L = 66,
    lu_slot_more_U = 67,
    lu_slot_more_W = 68,
    lu_slot_update_count = 70,
    lu_slot_ft_updates = 71,
    lu_slot_factorizations = 72,
    lu_slot_update_count_total = 73,
    lu_slot_ft_updates_total = 74,
    lu_slot_perm_updates_total = 75,
    lu_slot_nz_L = 76,
    lu_slot_nz_U = 77,
    lu_slot_nz_R = 78,
    lu_slot_min_pivot = 79,
    lu_slot_max_pivot = 80,
    lu_slot_update_cost = 81,
    lu_slot_flops_L = 88,
    lu_slot_flops_U = 89,
    lu_slot_flops_R = 90,
    lu_slot_condest_L = 91,
    lu_slot_condest_U = 92,
    lu_slot_max_eta = 93,
    lu_slot_norm_L = 94,
    lu_slot_norm_U = 95,
    lu_slot_normest_Linv = 96,
    lu_slot_normest_Uinv = 97,
    lu_slot_onenorm = 98,
    lu_slot_infnorm = 99,
    lu_slot_matrix_nz = 100,
    lu_slot_rank = 101,
    lu_slot_bump_size = 102,
    lu_slot_bump_nz = 103,
    lu_slot_pivot_searches = 104,
    lu_slot_line_moves = 105,
    lu_slot_file_compressions = 106,
    lu_slot_factor_flops = 107,
    lu_slot_residual_test = 111,
    lu_slot_pivot_error = 120,
};

// Sizes of the two stores for dimension m.
inline long sparselu_int_store_size(int m) { return 1024L + 21L * m; }
inline long sparselu_real_store_size(int m) { return 1024L + 4L * m; }

int sparselu_initialize(int m, int* int_store, double* real_store);

int sparselu_factorize(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index, double* U_value,
                       int* W_index, double* W_value, const int* Bbegin, const int* Bend, const int* Bi,
                       const double* Bx, int resume);

// Factors of a fresh factorisation (no update since). Each group is
// optional: L (unit lower, diagonal stored first in each column) and U
// (diagonal stored last) in pivot numbering, compressed columns, such that
// L*U is B with row rowperm[i] as row i and column colperm[k] as column k,
// dependent positions holding unit columns.
int sparselu_get_factors(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index,
                         double* U_value, int* W_index, double* W_value, int* rowperm, int* colperm, int* Lbegin,
                         int* Lindex, double* Lvalue, int* Ubegin, int* Uindex, double* Uvalue);

// B*lhs = rhs, or B'*lhs = rhs for trans 'T'/'t'; rhs and lhs may alias.
int sparselu_solve_dense(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index,
                         double* U_value, int* W_index, double* W_value, const double* rhs, double* lhs, char trans);

// Sparse right-hand side (nzrhs entries irhs/xrhs); lhs must be zero on
// entry and receives the solution with its pattern in ilhs/*p_nzlhs.
int sparselu_solve_sparse(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index,
                          double* U_value, int* W_index, double* W_value, int nzrhs, const int* irhs,
                          const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs, char trans);

// Forward (trans not 'T'): the entering column a; stores its spike.
// Transposed: irhs[0] is the column to be replaced; stores its row eta.
// The solution is computed when p_nzlhs, ilhs and lhs are all given.
int sparselu_solve_for_update(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index,
                              double* U_value, int* W_index, double* W_value, int nzrhs, const int* irhs,
                              const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs, char trans);

// Replaces the column prepared by the two solves for update; pivot_in is
// the caller's value of (B^-1 a) at the replaced position.
int sparselu_update(int* int_store, double* real_store, int* L_index, double* L_value, int* U_index, double* U_value,
                    int* W_index, double* W_value, double pivot_in);

// An owner of all kernel arrays that grows them on request.
struct lu_object {
    int* int_store = nullptr;
    double* real_store = nullptr;
    int* L_index = nullptr;
    int* U_index = nullptr;
    int* W_index = nullptr;
    double* L_value = nullptr;
    double* U_value = nullptr;
    double* W_value = nullptr;
    double* lhs = nullptr;  // result of the last sparse solve (m doubles)
    int* ilhs = nullptr;    // its pattern
    int nzlhs = 0;
    double realloc_factor = 1.5;
};

int sparselu_obj_initialize(lu_object* obj, int m);
void sparselu_obj_free(lu_object* obj);
int sparselu_obj_factorize(lu_object* obj, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx);
int sparselu_obj_get_factors(lu_object* obj, int* rowperm, int* colperm, int* Lbegin, int* Lindex, double* Lvalue,
                             int* Ubegin, int* Uindex, double* Uvalue);
int sparselu_obj_solve_dense(lu_object* obj, const double* rhs, double* lhs, char trans);
int sparselu_obj_solve_sparse(lu_object* obj, int nzrhs, const int* irhs, const double* xrhs, char trans);
int sparselu_obj_solve_for_update(lu_object* obj, int nzrhs, const int* irhs, const double* xrhs, char trans,
                                  int want_solution);
int sparselu_obj_update(lu_object* obj, double pivot);

}  // namespace ipt
}  // namespace linh
