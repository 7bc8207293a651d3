#pragma once
// zb::kova::fts_basis: the simplex basis B (m x m) in the form the
// Forrest-Tomlin update needs, B^-1 = V^-1 R_nfs ... R_1 L^-1, with
//   F: the unit lower factor L of the last LU, as column etas (one column of
//      multipliers per pivot step, the diagonal implicit);
//   H: the row etas R_k = I - e_r h_k^T added by updates since then;
//   V: the upper factor, stored at (V-row, V-col) with its logical order in
//      the permutation maps of a reordered matrix and its diagonal apart.
// V-rows are basis rows (F and H act there), V-cols basis positions. Logical
// position k is U-row pp_inv[k] = row_perm[k] and U-col qq_ind[k] =
// col_perm[k]; read in logical order V is upper triangular.
//
// Zero test everywhere: |x| <= 2^-51. Vectors passed in have length m and
// indices are below m; keeping them so is the caller's contract.
//
// ftran and btran write the member fts_work: two solves on one object must
// never run at the same time. After update returns a non-zero status the
// object no longer represents the basis and must be rebuilt.

#include <cstdint>
#include <string>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/sparse_cells.h"
#include "math/sparse_matrix.h"
#include "math/sparse_vector.h"
#include "math/vec.h"
#include "solvers/kova/model/reorder_matrix.h"

namespace zb::kova {

// LU factors handed from the LU factorisation to the Forrest-Tomlin basis;
// indices in pivot-step (logical) order, dimension = size of `diagonal`.
struct lu_factors {

    // V-row of pivot step k.
    zb::zb_vector<u64> pivot_rows;
    // Strictly lower factor; column c holds the multipliers of step c.
    zb::math::sparse_matrix_t<double> lower;
    // V-row of logical row i / V-col of logical column j.
    zb::zb_vector<u64> v_rows;
    zb::zb_vector<u64> v_cols;
    // Strictly upper factor.
    zb::math::sparse_matrix_t<double> upper;
    // Diagonal of U by pivot step.
    zb::zb_vector<double> diagonal;
};

class fts_basis {
public:
    using vec_type = zb::math::vec_t<double>;
    using cell_type = zb::math::sparse_mcell_t<double>;

    static constexpr double zero = 0.0;
    static constexpr double one = 1.0;

    // update results
    static constexpr std::uint8_t status_updated = 0;
    static constexpr std::uint8_t status_singular = 1;
    static constexpr std::uint8_t status_capacity = 4;

    fts_basis();

    // Sizes and empties everything for m rows and `capacity` row etas.
    bool init(u64 m, u64 capacity);
    // init, then every diagonal entry 1 (the identity on a never-reordered object).
    bool create_identity(u64 m, u64 capacity);
    bool create_from_lu(u64 capacity, const lu_factors& factors);
    bool create_from_lu(u64 capacity, const zb::math::sparse_matrix_t<double>& f_matrix,
                        const zb::math::sparse_matrix_t<double>& v_matrix, const zb::zb_vector<double>& diagonal);
    // Brings V-row P[i] to logical row i and V-col Q[i] to logical column i.
    void set_v_permutation(const zb::zb_vector<u64>& rows, const zb::zb_vector<u64>& cols);

    // x (by V-row) becomes B^-1 x (by V-col); false on a zero pivot of V.
    bool ftran(vec_type& x);
    // y (by V-col) becomes B^-T y (by V-row); false on a zero pivot of V.
    bool btran(vec_type& y);
    // Replaces basis position (V-col) q by the column a (by V-row).
    std::uint8_t update(u64 q, const vec_type& a);

    bool add_eta_factor(u64 pivot_row, const zb::zb_vector<cell_type>& cells);
    bool add_eta_factor(u64 pivot_row, const vec_type& dense);

    bool f_solve(vec_type& x) const;
    bool h_solve(vec_type& x) const;
    bool ft_solve(vec_type& x) const;
    bool ht_solve(vec_type& x) const;
    bool v_solve(vec_type& rhs, vec_type& out) const;
    bool vt_solve(vec_type& in, vec_type& out) const;
    void f_mult(vec_type& x) const;
    void ft_mult(vec_type& x) const;
    void h_mult(vec_type& x) const;
    void ht_mult(vec_type& x) const;
    void v_mult(const vec_type& x, vec_type& y) const;
    void vt_mult(const vec_type& x, vec_type& y) const;
    // Logs the complete state at info level.
    void print_state(const std::string& title) const;

    u64 rows() const { return vr_piv.size(); }
    // Logical position of V-row r / V-col c and the reverse.
    u64 pp_inv(u64 k) const { return v_factor.stored_row(k); }
    u64 qq_ind(u64 k) const { return v_factor.stored_col(k); }

    u64 nfs = 0;
    u64 nfs_limit = 0;
    zb::math::reorder_sparse_matrix_t<double> f_factor;
    zb::zb_vector<u64> pivot_order;
    zb::math::reorder_sparse_matrix_t<double> v_factor;
    zb::zb_vector<double> vr_piv;
    zb::math::reorder_sparse_matrix_t<double> h_factor;
    zb::zb_vector<u64> h_pivot_rows;
    vec_type fts_work;
    vec_type spike;
    zb::zb_vector<cell_type> spike_cells;
    zb::zb_vector<cell_type> eta_cells;
    zb::math::sparse_vector_t<double> row_scratch;
    zb::math::sparse_vector_t<double> elim_row_scratch;

private:
    // Sizes a square or rectangular matrix, an empty one for a zero dimension.
    static void reset_matrix(zb::math::reorder_sparse_matrix_t<double>& matrix, u64 rows, u64 cols);
    // The same for a matrix that is never reordered (F and H).
    static void reset_plain_matrix(zb::math::reorder_sparse_matrix_t<double>& matrix, u64 rows, u64 cols);
    void read_v_row(u64 row, zb::math::sparse_vector_t<double>& out) const;

    zb::zb_vector<cell_type> m_column;
};

}  // namespace zb::kova
