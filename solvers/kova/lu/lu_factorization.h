#pragma once
// zb::kova::LU_factorization_matrix owns one LU factorisation of the basis
// matrix and solves with it: ftran (x := B^-1 x), btran (y := B^-T y), the
// half solves that let rank-one factors sit between L and U, the dense U
// and the condition estimate of U^-1.
//
// ftran is gather by row_order, L solve, U solve, scatter by col_order;
// btran is gather by col_order, U^T solve, L^T solve, scatter by row_order.
// Between the two halves a vector is in position order.
//
// After each factorisation the factors are also laid out in flat arrays, L
// and U by columns and by rows, so that every triangular sweep walks
// contiguous memory and skips the columns (rows) whose multiplier is zero:
// a sparse right-hand side costs only the entries it reaches. The sweeps
// perform the same operations in the same order as a row-wise walk of the
// factor matrix, so the results are the same.
//
// The solves write the member `work`: two solves on one object must never
// run at the same time.

#include <cstdint>
#include <memory>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/mat.h"
#include "math/vec.h"
#include "solvers/kova/lu/lu_decomposition.h"

namespace zb::kova {

class dual_model;

class LU_factorization_matrix {
public:
    using vec_type = zb::math::vec_t<double>;

    LU_factorization_matrix();

    // Reads the four factorisation settings into the factoriser.
    void init_param();
    // Factorises the model's current basis_matrix; false (logged) when the
    // model is missing or the matrix is singular.
    bool initialize(std::shared_ptr<dual_model>& model);

    bool ftran(vec_type& x);
    bool btran(vec_type& y);
    // The same solves for a right-hand side whose non-zero entries are
    // listed in `in` (each index once, any order; entries elsewhere are 0).
    // `out` receives, ascending, the indices where the result may be
    // non-zero; every other entry of the result is 0.
    bool ftran_sparse(vec_type& x, const zb::zb_vector<u64>& in, zb::zb_vector<u64>& out);
    bool btran_sparse(vec_type& y, const zb::zb_vector<u64>& in, zb::zb_vector<u64>& out);
    // Gather by row_order and L solve; x becomes the n entries in position order.
    bool ftran_for_lower(vec_type& x);
    // U solve of x in position order, scatter by col_order.
    bool ftran_for_upper(vec_type& x);
    // Gather by col_order and U^T solve; y becomes the n entries in position order.
    bool btran_for_upper(vec_type& y);
    // L^T solve of y in position order, scatter by row_order.
    bool btran_for_lower(vec_type& y);
    // U as a dense n x n matrix.
    bool get_upper_mat(zb::math::mat_t<double>& m) const;
    // Upper bound of ||U^-1||_inf by the |U| recurrences.
    double compute_upper_bound_inverse_infinity_norm() const;

    // Order of the factorised basis.
    u64 dimension() const { return u_diagonal.size(); }
    // U(i, j) for i <= j in position order (0 when not stored).
    double upper_entry(u64 i, u64 j) const;
    // Column of U (position order) that holds the given input column
    // (basis position); dimension() when there is none.
    u64 factor_position_of_column(u64 column) const {
        return column < solve_col_inverse.size() ? solve_col_inverse[column] : dimension();
    }

    lu_fact_data factor_data;
    zb::zb_vector<double> u_diagonal;
    // 1 / u_diagonal, which the column-wise back substitution multiplies by.
    zb::zb_vector<double> u_reciprocal;
    zb::zb_vector<double> work;
    bool initialized = false;
    lu_decomposition<double> decomposition;

private:
    // Flat copies of the factors, rebuilt after each factorisation. Indices
    // are 32-bit: a basis never has 2^32 rows, and the sweeps read less.
    void build_flat_factors();
    void lower_solve();
    bool upper_solve(const char* function);
    bool upper_transposed_solve(const char* function);
    void lower_transposed_solve();
    // Sparse solves: only the positions the right-hand side reaches in the
    // factors are visited, in the order the full sweeps visit them, so every
    // entry receives the same operations in the same order. A reach wider
    // than a quarter of the basis falls back to the full sweep.
    bool sparse_solve(vec_type& x, const zb::zb_vector<u64>& in, zb::zb_vector<u64>* out, bool transposed);
    // Positions reachable from m_reach's first `seeds` entries through the
    // edges (start, index) of a flat factor, appended to m_reach; false when
    // more than `limit` positions are reached.
    bool extend_reach(u64 seeds, const zb::zb_vector<u64>& start, const zb::zb_vector<std::uint32_t>& index,
                      u64 limit);
    void lower_solve_on(double* w);
    void upper_solve_on(double* w);
    void upper_transposed_solve_on(double* w);
    void lower_transposed_solve_on(double* w);
    // The right-hand side is sparse enough for the sparse sweeps.
    bool use_sparse(u64 nonzeros) const { return !m_zero_diagonal && 8 * nonzeros <= u_diagonal.size(); }

    void gather(const vec_type& x, const zb::zb_vector<u64>& order);
    void scatter(vec_type& x, const zb::zb_vector<u64>& order);
    void copy_work_to(vec_type& x);

    // The orders of the last successful factorisation, which the solves use.
    zb::zb_vector<u64> solve_row_order;
    zb::zb_vector<u64> solve_col_order;
    zb::zb_vector<u64> solve_col_inverse;
    zb::zb_vector<u64> solve_row_inverse;

    // Sparse solves: an all-zero work array, the reach, its marks and the
    // non-zero indices of a dense right-hand side.
    zb::zb_vector<double> m_sparse_work;
    zb::zb_vector<u64> m_reach;
    zb::zb_vector<u64> m_seeds;
    zb::zb_vector<std::uint32_t> m_mark;
    std::uint32_t m_stamp = 0;
    zb::zb_vector<u64> m_nonzeros;
    zb::zb_vector<u64> m_unused_out;
    bool m_zero_diagonal = false;

    // L by columns: entries (row > c) of column c at [l_col_start[c], l_col_start[c + 1]).
    zb::zb_vector<u64> l_col_start;
    zb::zb_vector<std::uint32_t> l_col_index;
    zb::zb_vector<double> l_col_value;
    // U without its diagonal by columns: entries (row < c).
    zb::zb_vector<u64> u_col_start;
    zb::zb_vector<std::uint32_t> u_col_index;
    zb::zb_vector<double> u_col_value;
    // U without its diagonal by rows: entries (col > r), ascending columns.
    zb::zb_vector<u64> u_row_start;
    zb::zb_vector<std::uint32_t> u_row_index;
    zb::zb_vector<double> u_row_value;
    // L by rows: entries (col < r), ascending columns.
    zb::zb_vector<u64> l_row_start;
    zb::zb_vector<std::uint32_t> l_row_index;
    zb::zb_vector<double> l_row_value;
};

}  // namespace zb::kova
