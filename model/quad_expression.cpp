/*
 * Carries out the arithmetic of expressions that have both a linear and a quadratic part. The
 * linear half of each operation is left to linear_expression, and the code here does the matching
 * work on quad_coefficients, so the two halves have to be changed together. Methods that modify in
 * place do the real work, and the variants returning a new expression run them on a fresh object.
 * Element access and the product both order an index pair by max and min, which keeps the matrix
 * lower triangular.
 */
#include "model/quad_expression.h"

#include <algorithm>
#include <string>

#include "core/services/log.h"

namespace zb::lp {

void quad_expression::init(unsigned long long vars, const std::string& a_name, zb::lp::ineq_type kind, double left,
                           double right) {
    linear_expression::init(a_name, kind, left, right);
    linear_expression::set_var_count(vars);
    quad_coefficients.init(0, vars, vars);
}

void quad_expression::clear_data() {
    linear_expression::clear_data();
    quad_coefficients.clear();
}

// Resizing discards the quadratic terms, so the count has to be settled before set_quad_item is
// used.
void quad_expression::set_var_count(unsigned long long n) {
    linear_expression::set_var_count(n);
    quad_coefficients.init(0, n, n);
}

double quad_expression::get_quad_item(unsigned long long i, unsigned long long j) const {
    const unsigned long long dim = get_quad_var_count();
    if (i >= dim || j >= dim) return 0.0;
    // The order of i and j does not matter: the pairs (1, 4) and (4, 1) both read row 4, column 1.
    // That cell holds the whole coefficient of the product, not half of it.
    return quad_coefficients.get(std::max(i, j), std::min(i, j));
}

bool quad_expression::set_quad_item(unsigned long long i, unsigned long long j, double v) {
    const unsigned long long dim = get_quad_var_count();
    // A value near 0 is refused rather than written, so this call cannot erase a term: the
    // coefficient already stored stays.
    if (i >= dim || j >= dim || is_near_zero(v)) return false;
    quad_coefficients.set_cell_value(std::max(i, j), std::min(i, j), v, false);
    return true;
}

void quad_expression::mul_num(double x) {
    linear_expression::mul_num(x);
    // A factor near 0 removes the cells instead of scaling them, so no stored zeros are left to be
    // counted.
    if (is_near_zero(x))
        quad_coefficients.clear();
    else
        quad_coefficients.mul_num(x);  // a tiny product is kept
}

quad_expression quad_expression::add_num_new(double x) const {
    quad_expression result(*this);
    // Only the linear part takes the number; the quadratic part arrives unchanged with the copy.
    result.add_num(x);
    return result;
}

quad_expression quad_expression::sub_num_new(double x) const {
    quad_expression result(*this);
    result.sub_num(x);
    return result;
}

quad_expression quad_expression::mul_num_new(double x) const {
    quad_expression result(*this);
    result.mul_num(x);
    return result;
}

quad_expression::quad_matrix_type quad_expression::combine_quad(const quad_matrix_type& a, const quad_matrix_type& b,
                                                                bool subtract) {
    quad_matrix_type result(a);
    result.add_with(b, subtract);
    return result;
}

void quad_expression::sum_expr(const quad_expression& a, const quad_expression& b) {
    // The quadratic result is formed before the linear part is written,
    // since this expression may be a or b.
    quad_matrix_type quad = combine_quad(a.quad_coefficients, b.quad_coefficients, false);
    linear_expression::sum_expr(a, b);
    quad_coefficients = std::move(quad);
}

void quad_expression::diff_expr(const quad_expression& a, const quad_expression& b) {
    // Formed before the linear part is written, as in sum_expr, because sub_expr passes this
    // expression as a.
    quad_matrix_type quad = combine_quad(a.quad_coefficients, b.quad_coefficients, true);
    linear_expression::diff_expr(a, b);
    quad_coefficients = std::move(quad);
}

quad_expression& quad_expression::add_expr(const quad_expression& b) {
    sum_expr(*this, b);
    return *this;
}

quad_expression& quad_expression::sub_expr(const quad_expression& b) {
    diff_expr(*this, b);
    return *this;
}

quad_expression quad_expression::add_expr_new(const quad_expression& b) const {
    // Starts from a default expression, not a copy of this one, so the result holds only what
    // sum_expr writes.
    quad_expression result;
    result.sum_expr(*this, b);
    return result;
}

quad_expression quad_expression::sub_expr_new(const quad_expression& b) const {
    quad_expression result;
    result.diff_expr(*this, b);
    return result;
}

bool quad_expression::set_as_product(const linear_expression& a, const linear_expression& b) {
    const linear_expression* self = this;
    // The operands are read after this expression has been emptied, so neither may be this object.
    // a and b may be the same object, which gives a square.
    if (&a == self || &b == self) {
        ZB_LOG_CORE(error, "Unable to create quad_expression from linear_expression <a> and linear_expression <b> (%s %s)",
                    &a == self ? "a == this" : "", &b == self ? "b == this" : "");
        return false;
    }
    const auto& a_cells = a.get_linear_coefficients().get_cells();
    const auto& b_cells = b.get_linear_coefficients().get_cells();
    const unsigned long long n = std::max(a.get_var_count(), b.get_var_count());

    constant = 0.0;
    coefficients().clear(true);
    reset_borders();
    quad_coefficients.clear();
    linear_expression::set_var_count(n);
    quad_coefficients.init(0, n, n);

    // Every pairwise product goes into one working matrix (rows: a's
    // variables, columns: b's), which is then folded into the lower triangle
    // so that each quadratic cell is written once per product.
    quad_matrix_type products;
    if (products.init(a_cells.size() * b_cells.size(), a.get_var_count(), b.get_var_count())) {
        for (const auto& ca : a_cells)
            for (const auto& cb : b_cells) products.load_cell(ca.idx, cb.idx, ca.value * cb.value);
        products.rebuild_mesh_from_column_data();
        const auto& columns = products.get_columns();
        for (unsigned long long j = 0; j < columns.size(); ++j) {
            for (const auto& cell : columns[j].cells) {
                const unsigned long long row = std::max(cell.row, j);
                const unsigned long long col = std::min(cell.row, j);
                // Adds to what is there because two products can meet in one cell. For (2x0 +
                // 3x1)(5x0 + 7x1), column 0 brings 15 to row 1, column 0, and column 1 then brings
                // 14 from row 0, leaving 29.
                quad_coefficients.set_cell_value(row, col, quad_coefficients.get(row, col) + cell.value, false);
            }
        }
    }

    const double a_constant = a.get_constant();
    const double b_constant = b.get_constant();
    // Each linear term is multiplied by the other operand's constant. get_var adds what is already
    // set, so a variable in both operands gets both shares: (2x0 + 1)(5x0 + 4) gives 8, then 8 + 5
    // = 13.
    for (const auto& ca : a_cells) set_var(ca.idx, ca.value * b_constant + get_var(ca.idx));
    for (const auto& cb : b_cells) set_var(cb.idx, cb.value * a_constant + get_var(cb.idx));
    constant = a_constant * b_constant;

    std::string product_name(a.name.c_str());
    product_name += " x ";
    product_name += b.name.c_str();
    name.set(product_name);
    return true;
}

}  // namespace zb::lp
