// lp_storage methods of the model's structure: rows, columns, variable
// blocks and generated names.
//
// Records come back as copies. A getter given an index past its list
// answers the storage's default record, a setter answers False; only the
// two unchecked accessors col_info and var_block_info raise IndexError.

#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "model/linear_expression.h"
#include "model/linear_expression_array.h"
#include "model/lp_storage.h"
#include "module/python/binding_helpers.h"
#include "module/python/lp_binding_helpers.h"

namespace zb::py_api {

namespace {

using namespace lp_api;
using zb::lp::column_info;
using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::linear_expression_array;
using zb::lp::lp_storage;
using zb::lp::row_info;
using zb::lp::var_type;
using zb::lp::variable_block_info;
using names_type = std::vector<std::string>;

// Copies a native list into a std::vector, which pybind11/stl.h converts to a Python list. The
// row, column and block getters use it, so their records are independent of the storage, and an
// empty native list gives an empty Python list.
template <typename T>
std::vector<T> copy_list(const zb::zb_vector<T>& items) {
    return std::vector<T>(items.begin(), items.end());
}

// Binds the methods for rows. Borders, right-hand sides and ranges refuse NaN but let infinities
// through, as an infinite border means that the side is open. The methods that take a single row
// name cut it through to_name before the storage sees it.
void bind_rows(lp_storage_class& cls) {
    cls.def("resize_row_infos_memory", &lp_storage::resize_row_infos_memory)
        .def("get_row_infos", [](const lp_storage& s) { return copy_list(s.get_row_infos()); })
        .def("get_row_info", [](const lp_storage& s, u64 index) { return row_info(s.get_row_info(index)); })
        .def("get_row_count", &lp_storage::get_row_count)
        .def("get_row_name", [](const lp_storage& s, u64 index) { return std::string(s.get_row_name(index)); })
        .def("get_ineq_type", &lp_storage::get_ineq_type)
        .def("set_row_left_border",
             [](lp_storage& s, u64 i, double v) {
                 // The value is tested before the index: a NaN raises ValueError even for a row
                 // that does not exist, while a valid number with a bad index reaches the native
                 // setter and gives its False.
                 check_not_nan(v, "set_row_left_border");
                 return s.set_row_left_border(i, v);
             })
        .def("set_row_right_border",
             [](lp_storage& s, u64 i, double v) {
                 check_not_nan(v, "set_row_right_border");
                 return s.set_row_right_border(i, v);
             })
        .def("get_row_left_border", &lp_storage::get_row_left_border)
        .def("get_row_right_border", &lp_storage::get_row_right_border)
        .def("add_row_info",
             [](lp_storage& s, ineq_type type, const std::string& name) { return s.add_row_info(type, to_name(name)); })
        .def("add_row_from_expression",
             [](lp_storage& s, const linear_expression& expr, const std::string& name) {
                 // The expression is tested before the row is created, so a refused expression
                 // adds no row. The native result is signed, and to_index maps it: row 4 stays 4,
                 // and -1 becomes no_index.
                 check_expression(expr, "add_row_from_expression");
                 return to_index(s.add_row_from_expression(expr, to_name(name)));
             })
        .def(
            "add_rows_from_expressions",
            [](lp_storage& s, const linear_expression_array& expr_array, const names_type& row_names) {
                // The array's list is a std::vector of expressions: passed as it is.
                for (const linear_expression& expr : expr_array.get_items())
                    check_expression(expr, "add_rows_from_expressions");
                // The loop above has tested the entire array by now, so one bad expression refuses
                // the whole batch before the first row is added. Row names are optional and go on
                // as a list of full strings, not through to_name.
                return s.add_rows_from_expressions(expr_array.get_items(), row_names);
            },
            py::arg("expr_array"), py::arg("row_names") = names_type{})
        .def(
            "add_rows_from_expressions",
            [](lp_storage& s, const std::vector<linear_expression>& expr_list, const names_type& row_names) {
                // The overload for a plain Python list. pybind11 tries overloads in the order of
                // registration: a linear_expression_array matches the first one, and a list falls
                // through to this one. The keyword differs too, expr_array there and expr_list
                // here, so renaming either breaks callers that pass it by name. As above, the
                // whole list is tested before a row is added.
                for (const linear_expression& expr : expr_list) check_expression(expr, "add_rows_from_expressions");
                return s.add_rows_from_expressions(expr_list, row_names);
            },
            py::arg("expr_list"), py::arg("row_names") = names_type{})
        .def("set_row_info_by_index",
             [](lp_storage& s, u64 index, ineq_type type, const std::string& name) {
                 return s.set_row_info_by_index(index, type, to_name(name));
             })
        .def("set_row_rhs",
             [](lp_storage& s, u64 i, double rhs) {
                 check_not_nan(rhs, "set_row_rhs");
                 return s.set_row_rhs(i, rhs);
             })
        .def("set_row_borders",
             [](lp_storage& s, u64 i, double left, double right) {
                 // Both borders are tested first, so a NaN on the right does not leave the row
                 // with a new left border and its old right one.
                 check_not_nan(left, "set_row_borders");
                 check_not_nan(right, "set_row_borders");
                 return s.set_row_borders(i, left, right);
             })
        .def("set_row_range",
             [](lp_storage& s, u64 i, double r) {
                 check_not_nan(r, "set_row_range");
                 return s.set_row_range(i, r);
             })
        .def("calc_non_zero_inf_left_border_count", &lp_storage::calc_non_zero_inf_left_border_count)
        .def("calc_non_zero_inf_right_border_count", &lp_storage::calc_non_zero_inf_right_border_count)
        .def("get_row_range", &lp_storage::get_row_range)
        .def("is_row_border_fixed", &lp_storage::is_row_border_fixed);
}

// Binds the methods for columns, which are the variables of the model. Two getters return a column
// record: get_col_info answers a default record for an index past the end, while col_info raises
// IndexError, so a caller that must tell a missing column from a default one uses col_info.
void bind_columns(lp_storage_class& cls) {
    cls.def("resize_col_infos_memory", &lp_storage::resize_col_infos_memory)
        .def("get_col_infos", [](const lp_storage& s) { return copy_list(s.get_col_infos()); })
        .def("get_col_info", [](const lp_storage& s, u64 index) { return column_info(s.get_col_info(index)); })
        .def("col_info",
             [](lp_storage& s, u64 index) {
                 // The native col_info does not test its index, so this must come first. With 3
                 // columns the indexes 0 to 2 pass and 3 raises IndexError; with no columns every
                 // index raises.
                 check_index(index, s.get_col_count(), "column");
                 // The record is copied, so changing it in Python does not write back to the
                 // model; changes go through the setters.
                 return column_info(s.col_info(index));
             })
        .def("get_col_count", &lp_storage::get_col_count)
        .def("get_var_name", [](const lp_storage& s, u64 index) { return std::string(s.get_var_name(index)); })
        .def("get_var_type", &lp_storage::get_var_type)
        .def("get_lower_var_bound", &lp_storage::get_lower_var_bound)
        .def("get_upper_var_bound", &lp_storage::get_upper_var_bound)
        .def("calc_vars_by_type_count", &lp_storage::calc_vars_by_type_count)
        .def("is_mip", &lp_storage::is_mip)
        .def("add_var", [](lp_storage& s, const std::string& name) { return s.add_var(to_name(name)); })
        .def("set_col_name_by_index", [](lp_storage& s, u64 index, const std::string& name) {
            return s.set_col_name_by_index(index, to_name(name));
        });
}

// Binds variable blocks and the generated names. Block names go through to_name both when a block
// is created and when it is looked up, so a name longer than the limit is cut the same way each
// time and still matches. Generated names are returned up to their first NUL.
void bind_blocks(lp_storage_class& cls) {
    cls.def("create_variable_block",
            [](lp_storage& s, const std::string& name, const std::vector<int>& shape, var_type type, double lower,
               double upper) {
                // The bounds of the block follow the rule for single variables: infinities are
                // allowed and NaN is refused, before any part of the block is created.
                check_not_nan(lower, "create_variable_block");
                check_not_nan(upper, "create_variable_block");
                // The shape arrives as a std::vector and is copied into the native vector type
                // that the storage takes. A result of -1 becomes no_index, so Python sees the same
                // "none" value as from add_row_from_expression.
                return to_index(s.create_variable_block(to_name(name), to_native(shape), type, lower, upper));
            })
        .def("exist_block_name",
             [](const lp_storage& s, const std::string& name) { return s.exist_block_name(to_name(name)); })
        .def("get_var_block_by_name",
             [](const lp_storage& s, const std::string& name) { return s.get_var_block_by_name(to_name(name)); })
        .def("get_var_block_infos", [](const lp_storage& s) { return copy_list(s.get_var_block_infos()); })
        .def("get_var_block_info",
             [](const lp_storage& s, u64 index) { return variable_block_info(s.get_var_block_info(index)); })
        .def("var_block_info",
             [](lp_storage& s, u64 index) {
                 // The same guard as in col_info, against the number of blocks: var_block_info
                 // itself does not test the index.
                 check_index(index, s.get_var_block_info_count(), "variable block");
                 return variable_block_info(s.var_block_info(index));
             })
        .def("get_var_block_info_count", &lp_storage::get_var_block_info_count)
        .def("get_new_row_name", [](const lp_storage& s, u64 index) { return from_name(s.get_new_row_name(index)); })
        .def("get_new_var_name", [](const lp_storage& s, u64 index) { return from_name(s.get_new_var_name(index)); });
}

}  // namespace

// Adds the structure half of the methods to the class object; bind_lp_storage_data adds the rest
// to the same object. Rows, columns and blocks share no method name, so these three calls do not
// depend on their order.
void bind_lp_storage_structure(lp_storage_class& cls) {
    bind_rows(cls);
    bind_columns(cls);
    bind_blocks(cls);
}

}  // namespace zb::py_api
