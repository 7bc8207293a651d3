#pragma once
// zb::lp::linear_expression_array: an ordered list of linear expressions
// with element-wise arithmetic. The modelling front end keeps one expression
// per element of an N-dimensional array of variables or constraints in it.
// The elements normally share one variable count, but the array does not
// enforce that.
//
// The builders (init_all_expressions_by_name, init_all_expressions_with_borders,
// create_individual_expressions_by_one_var) start from an empty array;
// sum_expr and diff_expr append; every other operation keeps the number of
// expressions. Length mismatches are logged (module core, level error) and
// leave the array unchanged, except init_all_expressions_with_borders,
// which leaves it empty.

#include <string>
#include <vector>

#include "core/base/zb_vector.h"
#include "model/linear_expression.h"

namespace zb::lp {

class linear_expression_array {
public:
    linear_expression_array() = default;

    bool init_all_expressions_by_name(const std::vector<std::string>& names);
    bool init_all_expressions_with_borders(const std::vector<std::string>& names,
                                           const zb::zb_vector<zb::lp::ineq_type>& kinds,
                                           const zb::zb_vector<double>& lefts, const zb::zb_vector<double>& rights);
    // One expression per index k holding the single coefficient 1 at k.
    bool create_individual_expressions_by_one_var(const zb::zb_vector<unsigned long long>& indexes);
    // Expression i gets coefficient 1 at indexes[i].
    bool set_one_for_each_separately(const zb::zb_vector<unsigned long long>& indexes);

    void reserve(unsigned long long n) { items.reserve(n); }
    void clear() { items.clear(); }
    unsigned long long size() const { return items.size(); }
    unsigned long long get_item_count() const { return items.size(); }
    bool is_empty() const { return items.empty(); }
    bool add_linear_expression(const linear_expression& e) {
        items.push_back(e);
        return true;
    }
    const zb::zb_vector<linear_expression>& get_items() const { return items; }
    // Expression i, or null when i is not below the size.
    const linear_expression* get_item(unsigned long long i) const { return i < items.size() ? &items[i] : nullptr; }

    void reset_border();
    void clear_data();
    void set_var_count(unsigned long long n);
    // Variable count of the first expression; 0 for an empty array.
    unsigned long long get_var_count() const { return items.empty() ? 0 : items[0].get_var_count(); }

    void add_num(double x);
    void sub_num(double x);
    void mul_num(double x);
    linear_expression_array add_num_new(double x) const;
    linear_expression_array sub_num_new(double x) const;
    linear_expression_array mul_num_new(double x) const;

    // Appends a[i] + b[i] (a[i] - b[i]) for every i; false, nothing
    // appended, when a and b differ in length.
    bool sum_expr(const linear_expression_array& a, const linear_expression_array& b);
    bool diff_expr(const linear_expression_array& a, const linear_expression_array& b);
    // Expression i plus (minus) b's expression i, in place; names stay.
    linear_expression_array& add_expr(const linear_expression_array& b);
    linear_expression_array& sub_expr(const linear_expression_array& b);
    linear_expression_array add_expr_new(const linear_expression_array& b) const;
    linear_expression_array sub_expr_new(const linear_expression_array& b) const;

    zb::zb_vector<linear_expression> items;
};

}  // namespace zb::lp
