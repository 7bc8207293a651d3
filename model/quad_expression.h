#pragma once
// zb::lp::quad_expression: c + sum a_i x_i + sum_{i>=j} q_ij x_i x_j, a
// linear expression plus a sparse quadratic part. Quadratic objectives are
// built with it, above all as the product of two linear expressions.
//
// - The quadratic part is a square sparse matrix whose dimension is the
//   quadratic variable count. Only the lower triangle is used: the
//   coefficient of the pair {i, j} sits at row max(i, j), column min(i, j).
// - The linear variable count and the quadratic dimension are separate
//   numbers: set_var_count and set_as_product make them equal, init_quad
//   sets only the dimension. A new expression has dimension 0, so
//   set_quad_item refuses every pair until a dimension is given.
// - A term that cancels to 0 in a sum, difference or product stays stored
//   with value 0 until the matrix purges its zero cells: get_quad_item reads
//   0 for it while get_quad_count still counts it.

#include <string>

#include "math/sparse_matrix.h"
#include "model/linear_expression.h"

namespace zb::lp {

class quad_expression : public linear_expression {
public:
    using quad_matrix_type = zb::math::sparse_matrix_t<double>;

    quad_expression() = default;
    quad_expression(const std::string& a_name, zb::lp::ineq_type kind, double left = -c_infinity,
                    double right = c_infinity)
        : linear_expression(a_name, kind, left, right) {}

    // Name, kind and borders as given, constant 0, no linear coefficient,
    // variable count `vars`, and an empty vars x vars quadratic part (for
    // vars 0 the matrix refuses and the quadratic part stays as it was).
    void init(unsigned long long vars, const std::string& a_name, zb::lp::ineq_type kind,
              double left = -c_infinity, double right = c_infinity);

    // Every quadratic term removed; the dimension stays.
    void reset_quad_part() { quad_coefficients.clear(); }
    void clear_quad() { quad_coefficients.clear(); }
    void clear_data();
    // Linear count n, quadratic part emptied and dimensioned n x n.
    void set_var_count(unsigned long long n);
    unsigned long long get_var_count() const { return linear_expression::get_var_count(); }
    // Quadratic part emptied and dimensioned n x n; the linear part stays.
    void init_quad(unsigned long long n) { quad_coefficients.init(0, n, n); }
    unsigned long long get_quad_var_count() const { return quad_coefficients.get_cols(); }
    unsigned long long get_quad_count() const { return quad_coefficients.get_cell_count(); }
    bool is_empty_quad_part() const {
        return quad_coefficients.get_cell_count() == 0 || quad_coefficients.get_rows() == 0 ||
               quad_coefficients.get_cols() == 0;
    }
    const quad_matrix_type& get_quad_coefficients() const { return quad_coefficients; }
    // Coefficient of the pair {i, j}; 0 outside the dimension or when absent.
    double get_quad_item(unsigned long long i, unsigned long long j) const;
    // False, nothing changed, outside the dimension or for a value near 0.
    bool set_quad_item(unsigned long long i, unsigned long long j, double v);

    void mul_num(double x);
    quad_expression add_num_new(double x) const;
    quad_expression sub_num_new(double x) const;
    quad_expression mul_num_new(double x) const;

    // Linear parts as for linear expressions; the quadratic parts are always
    // combined, the result taking the larger dimension.
    void sum_expr(const quad_expression& a, const quad_expression& b);
    void diff_expr(const quad_expression& a, const quad_expression& b);
    quad_expression& add_expr(const quad_expression& b);
    quad_expression& sub_expr(const quad_expression& b);
    quad_expression add_expr_new(const quad_expression& b) const;
    quad_expression sub_expr_new(const quad_expression& b) const;

    // This expression becomes a * b; false (logged, nothing changed) when a
    // or b is this expression.
    bool set_as_product(const linear_expression& a, const linear_expression& b);

protected:
    // a's quadratic part plus (minus) b's, grown to the larger dimension.
    static quad_matrix_type combine_quad(const quad_matrix_type& a, const quad_matrix_type& b, bool subtract);

    quad_matrix_type quad_coefficients;
};

}  // namespace zb::lp
