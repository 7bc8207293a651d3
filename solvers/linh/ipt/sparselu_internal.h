#pragma once
// Internal view of the sparse LU kernel's stores: the parameters, results
// and private state as plain fields, the integer arrays as pointers into
// int_store and the real arrays as pointers into real_store. Every entry
// point loads the view, works on it and saves it back.

#include <cstdint>

#include "solvers/linh/ipt/sparselu_kernel.h"

namespace linh {
namespace ipt {

constexpr int kLuCheckValue = 7743090;
constexpr int kLuIntBase = 512;   // first array slot of int_store
constexpr int kLuRealBase = 512;  // first array slot of real_store

// Private slots of real_store.
enum lu_private_slot : int {
    lu_slot_stage = 256,
    lu_slot_spike_ready = 257,
    lu_slot_replace_col = 258,
    lu_slot_pending_row = 259,
    lu_slot_pending_col = 260,
    lu_slot_rank_deficit = 261,
    lu_slot_min_col_count = 262,
    lu_slot_min_row_count = 263,
    lu_slot_marker = 266,
    lu_slot_cost_numerator = 267,
    lu_slot_cost_denominator = 268,
    lu_slot_pivot_len = 269,
};

struct lu_state {
    int m = 0;
    // parameters
    int mem_L = 0, mem_U = 0, mem_W = 0;
    double drop_tol = 0, abs_pivot_tol = 0, rel_pivot_tol = 0;
    int singleton_order = 0, search_limit = 0, line_pad = 0, search_rows = 0;
    double line_growth = 0, compress_limit = 0, sparse_limit = 0;
    // results
    int status = 0, more_L = 0, more_U = 0, more_W = 0;
    int update_count = 0, ft_updates = 0, factorizations = 0, update_count_total = 0;
    int ft_updates_total = 0, perm_updates_total = 0;
    int nz_L = 0, nz_U = 0, nz_R = 0;
    double min_pivot = 0, max_pivot = 0;
    double flops_L = 0, flops_U = 0, flops_R = 0;
    double condest_L = 0, condest_U = 0, max_eta = 0, norm_L = 0, norm_U = 0;
    double normest_Linv = 0, normest_Uinv = 0, onenorm = 0, infnorm = 0;
    int matrix_nz = 0, rank = 0, bump_size = 0, bump_nz = 0;
    double pivot_searches = 0, line_moves = 0, file_compressions = 0, factor_flops = 0;
    double residual_test = 0, pivot_error = 0;
    // private state
    int stage = 0, spike_ready = -1, replace_col = -1, pending_row = -1, pending_col = -1;
    int rank_deficit = 0, min_col_count = 0, min_row_count = 0, marker = 0, pivot_len = 0;
    double cost_numerator = 0, cost_denominator = 1;

    // Integer arrays. Names of the factorisation phase and of the
    // factorised phase alias the same storage.
    int* colcount_prev = nullptr;  // 2m+2  | pivot_col (pivot sequence, up to 2m)
    int* colcount_next = nullptr;  // 2m+2  | pivot_row
    int* rowcount_prev = nullptr;  // 2m+2  | R_begin (m+1), eta_row (m)
    int* rowcount_next = nullptr;  // 2m+2  | work (stacks of the solves)
    int* file_begin = nullptr;     // 2m+1  | W_begin (m+1), L_begin_row (m)
    int* file_end = nullptr;       // 2m+1  | W_end (m+1), Lt_begin_row (m)
    int* file_next = nullptr;      // 2m+1  | W_next (m+1), Lt_begin_pos (m)
    int* file_prev = nullptr;      // 2m+1  | W_prev (m+1), L_rows (m)
    int* rowpos = nullptr;         // m     | pivot row of each column
    int* colpos = nullptr;         // m     | pivot column of each row
    int* L_begin_pos = nullptr;    // m+1
    int* U_begin = nullptr;        // m+1: by position | by pivot row (m: first free)
    int* marked = nullptr;         // m

    int* pivot_col = nullptr;
    int* pivot_row = nullptr;
    int* R_begin = nullptr;
    int* eta_row = nullptr;
    int* iwork = nullptr;
    int* W_begin = nullptr;
    int* W_end = nullptr;
    int* W_next = nullptr;
    int* W_prev = nullptr;
    int* L_begin_row = nullptr;
    int* Lt_begin_row = nullptr;
    int* Lt_begin_pos = nullptr;
    int* L_rows = nullptr;
    int* pivotrow_of_col = nullptr;
    int* pivotcol_of_row = nullptr;

    // Real arrays.
    double* work0 = nullptr;  // zero between calls
    double* work1 = nullptr;
    double* col_pivot = nullptr;
    double* row_pivot = nullptr;

    // The factor files of the call.
    int* Li = nullptr;
    double* Lx = nullptr;
    int* Ui = nullptr;
    double* Ux = nullptr;
    int* Wi = nullptr;
    double* Wx = nullptr;

    bool factorized() const { return update_count >= 0; }
    int next_marker() { return ++marker; }
};

// Loads the view; false when the stores are not initialised.
bool lu_load(lu_state& s, int* int_store, double* real_store, int* L_index, double* L_value, int* U_index,
             double* U_value, int* W_index, double* W_value);
// Writes the view back and returns its status.
int lu_save(const lu_state& s, int* int_store, double* real_store);
// Clears the factorisation (update_count -1) and the per-factorisation figures.
void lu_reset(lu_state& s);

// File primitives over lines 0..nlines-1 with sentinel nlines.
void lu_file_empty(int nlines, int capacity, int* begin, int* end, int* next, int* prev);
void lu_file_reappend(int line, int nlines, int* begin, int* end, int* next, int* prev, int* index, double* value,
                      int extra);
int lu_file_compress(int nlines, int* begin, int* end, const int* next, int* index, double* value, double growth,
                     int pad);

// Factorisation stages and the estimates after them.
int lu_singletons(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx);
int lu_setup_bump(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx);
int lu_factorize_bump(lu_state& s);
int lu_build_factors(lu_state& s);
void lu_estimates(lu_state& s, const int* Bbegin, const int* Bend, const int* Bi, const double* Bx);

// Compacts the pivot sequence to its last m entries (one per column).
void lu_garbage_perm(lu_state& s);

// Solves, column replacement.
void lu_solve_dense(lu_state& s, const double* rhs, double* lhs, char trans);
void lu_solve_sparse(lu_state& s, int nzrhs, const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs, double* lhs,
                     char trans);
int lu_solve_for_update(lu_state& s, int nzrhs, const int* irhs, const double* xrhs, int* p_nzlhs, int* ilhs,
                        double* lhs, char trans);
int lu_update(lu_state& s, double pivot_in);

// Depth-first reach: nodes reachable from the start nodes through the
// graph whose node i lists index[begin[i]..end[i]) (end null: up to the
// first negative index). Writes them in topological order to
// xi[top..m) and returns top. Uses marked/marker, stack and pstack.
int lu_solve_symbolic(int m, const int* begin, const int* end, const int* index, int nrhs, const int* irhs, int* xi,
                      int* marked, int marker, int* pstack);

}  // namespace ipt
}  // namespace linh
