#pragma once
// zb::lp::linear_expression: a sparse affine function c + sum a_i x_i of the
// model's columns that is at the same time a row (name, kind, borders).
// The modelling front ends build every constraint and linear objective from
// it; the LP storage turns expressions into rows.
//
// - The coefficients are a sparse vector whose full size is the variable
//   count: the number of columns the expression may refer to. Coefficients
//   near 0 (within 2^-51) are never stored by the setters.
// - Sums and differences combine constants and coefficients and derive the
//   borders of the result from those of the operands (calc_borders). Two
//   operands of different variable counts keep only the first operand's
//   coefficients; that loss is logged as an error.
// - Nothing throws: refused input is logged (module core, level error) and
//   reported by a false result.

#include <string>

#include "core/base/zb_vector.h"
#include "math/sparse_vector.h"
#include "model/lp_types.h"

namespace zb::lp {

class linear_expression : public row_info {
public:
    using coefficients_type = zb::math::sparse_vector_t<double>;

    linear_expression() = default;
    linear_expression(const std::string& a_name, zb::lp::ineq_type kind) : row_info(a_name, kind) {}
    linear_expression(const std::string& a_name, zb::lp::ineq_type kind, double left, double right)
        : row_info(a_name, kind, left, right) {}

    // Name, kind and borders as given; constant 0 and no coefficient, the
    // variable count stays.
    void init(const std::string& a_name, zb::lp::ineq_type kind, double left, double right);
    // Constant 0, no coefficient, variable count 0, borders free, kind
    // unknown; the name stays.
    void clear_data();

    // Cells at or above n are dropped; growing adds no cell.
    void set_var_count(unsigned long long n) { coefficients().set_full_size(n); }
    unsigned long long get_var_count() const { return linear_coefficients.get_full_size(); }
    // No coefficient stored (the constant is not looked at).
    bool is_empty() const { return coefficients().is_empty(); }
    bool are_all_coefficients_integers() const;
    unsigned long long get_1_coefficient_count() const;
    bool all_coefficients_equal_to_one() const;

    // Coefficient i becomes v (removed when v is near 0); the variable count
    // first grows to i + 1 when needed. Writes below the largest stored
    // index that add a coefficient are collected and merged in once, at the
    // next read, so filling an expression in falling index order stays
    // linear.
    void set_var(unsigned long long i, double v);
    // 0 for an index without a coefficient or beyond the variable count.
    double get_var(unsigned long long i) const;
    // A stored coefficient i is multiplied by f (removed when the product is
    // near 0); nothing otherwise.
    void update_var(unsigned long long i, double f) { coefficients().mul_cell_value(i, f); }
    void set_one(unsigned long long i) { set_var(i, 1.0); }
    // Coefficient shift + k becomes 1 for every entry k, growing the count.
    void set_ones(const zb::zb_vector<unsigned long long>& indexes, unsigned long long shift);

    void set_constant(double c) { constant = c; }
    double get_constant() const { return constant; }
    void add_num(double x) { constant += x; }
    void sub_num(double x) { constant -= x; }
    // Constant, coefficients and borders times x; a negative factor swaps
    // the borders and the kinds less_equal / greater_equal.
    void mul_num(double x);
    linear_expression add_num_new(double x) const;
    linear_expression sub_num_new(double x) const;
    linear_expression mul_num_new(double x) const;

    const coefficients_type& get_linear_coefficients() const { return coefficients(); }

    // This expression becomes a + b / a - b; its name never changes. Either
    // operand may be this expression.
    void sum_expr(const linear_expression& a, const linear_expression& b);
    void diff_expr(const linear_expression& a, const linear_expression& b);
    linear_expression& add_expr(const linear_expression& b);
    linear_expression& sub_expr(const linear_expression& b);
    // A new expression (empty name) holding this + b / this - b.
    linear_expression add_expr_new(const linear_expression& b) const;
    linear_expression sub_expr_new(const linear_expression& b) const;
    // Writes the borders and kind of a + b into this expression; false (and
    // free borders, kind unknown) when the two rows cannot be combined.
    bool calc_borders(const linear_expression& a, const linear_expression& b);

    // Coefficient indexes[k] becomes values[k]; stops with false at the
    // first index beyond the variable count, keeping the pairs applied.
    bool set_by_coefs(const zb::zb_vector<unsigned long long>& indexes, const zb::zb_vector<double>& values);
    // Stored coefficient indexes[k] is multiplied by factors[k]; same rules.
    bool mul_by_coefs(const zb::zb_vector<unsigned long long>& indexes, const zb::zb_vector<double>& factors);
    // Coefficient shift + i becomes v for every cell (v, i) of sp; refused
    // when shift + sp's full size exceeds the variable count.
    bool set_by_sp_coefs(unsigned long long shift, const coefficients_type& sp);
    bool mul_by_sp_coefs(unsigned long long shift, const coefficients_type& sp);

    // The negated copy a difference adds: constant and coefficients change
    // sign, borders become (-right, -left), less_equal and greater_equal
    // swap.
    linear_expression negated() const;

protected:
    // Logs the coefficients of b that a sum with a drops because the two
    // variable counts differ; true when there was such a loss.
    static bool report_ignored_coefficients(const char* operation, const linear_expression& a,
                                            const linear_expression& b);

    // The coefficients with every collected write merged in.
    coefficients_type& coefficients() {
        merge_pending_writes();
        return linear_coefficients;
    }
    const coefficients_type& coefficients() const {
        merge_pending_writes();
        return linear_coefficients;
    }

    double constant = 0.0;

private:
    void merge_pending_writes() const {
        if (!pending_writes.empty()) apply_pending_writes();
    }
    void apply_pending_writes() const;

    // Mutable for the merge of the collected writes, which the first reader
    // does; the value of the expression does not change.
    mutable coefficients_type linear_coefficients;
    // Writes (index, value) in call order, each below the largest index
    // stored when it was made; the full size already covers them.
    mutable zb::zb_vector<zb::math::sparse_cell_t<double>> pending_writes;
};

}  // namespace zb::lp
