// Python classes sp_mat_<suffix> over zb::math::sparse_matrix_t<T>.
//
// Members that work on a whole row or column and report a bad index through
// their result (False, 0, a logged refusal) are bound as they are. The
// single-cell and single-line members whose index is a precondition of the
// container get their row or column checked here first: an index outside
// the matrix raises IndexError instead of being answered with a value that
// cannot be told from a real one.

#include <algorithm>
#include <string>
#include <vector>

#include "math/sparse_matrix.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

template <typename T>
using sp_mat = zb::math::sparse_matrix_t<T>;

// Throws IndexError unless c is an existing column. Cells are stored by column, and some lambdas
// below use c directly as a subscript into get_columns(), so this has to run before any such
// access.
template <typename T>
void check_col(const sp_mat<T>& a, u64 c) {
    check_index(c, a.get_cols(), "sparse matrix column");
}

// The row counterpart of check_col, for members that address a whole row and for set_cell_value
// when it may not extend the matrix.
template <typename T>
void check_row(const sp_mat<T>& a, u64 r) {
    check_index(r, a.get_rows(), "sparse matrix row");
}

}  // namespace

// Registers one Python class for the cell type T. Members bound by address leave the handling of
// their indexes to the container; the lambdas add an index check, read the column storage
// themselves, or turn an output string into a return value. When a member is added, its treatment
// of a bad index decides which form it needs.
template <typename T>
void declare_sp_mat(py::module_& m, const char* suffix) {
    using A = sp_mat<T>;
    const std::string name = std::string("sp_mat_") + suffix;
    // One lambda serves __str__, __repr__ and to_string, so the three give the same text.
    const auto summary = [](const A& a) { return std::string(a.to_string()); };
    py::class_<A, std::shared_ptr<A>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<const A&>())
        .def("__str__", summary)
        .def("__repr__", summary)
        .def("to_string", summary)
        .def("assign_from", &A::assign_from)
        .def("init", &A::init)
        .def("clear", &A::clear)
        .def("destroy", &A::destroy)
        .def("get_cols", &A::get_cols)
        .def("get_rows", &A::get_rows)
        .def("get_common_cell_count", &A::get_common_cell_count)
        .def("set_initial_cell_count", &A::set_initial_cell_count)
        .def("get_initial_cell_count", &A::get_initial_cell_count)
        .def("set_zero_count_threshold", &A::set_zero_count_threshold)
        .def("get_zero_count_threshold", &A::get_zero_count_threshold)
        .def("set_default_zero_count_threshold", &A::set_default_zero_count_threshold)
        .def("is_empty", &A::is_empty)
        .def("are_all_cells_integers", &A::are_all_cells_integers)
        .def("get_cell_count", &A::get_cell_count)
        .def("get_nonzero_cell_count_in_column", &A::get_nonzero_cell_count_in_column)
        .def("get_nonzero_cell_count_in_row", &A::get_nonzero_cell_count_in_row)
        .def("get_block",
             [](const A& a, u64 c) {
                 check_col(a, c);
                 // Taken by reference, so the stored cells are copied just once, into the vector
                 // returned on the next line. Python receives a snapshot: changing that list does
                 // not change the matrix.
                 const auto& cells = a.get_columns()[c].cells;
                 return std::vector<zb::math::sparse_mcell_t<T>>(cells.begin(), cells.end());
             })
        .def("is_column_empty",
             [](const A& a, u64 c) {
                 check_col(a, c);
                 return a.is_column_empty(c);
             })
        .def("is_row_empty",
             [](const A& a, u64 r) {
                 check_row(a, r);
                 return a.is_row_empty(r);
             })
        .def("get_row_data", &A::get_row_data)
        .def("get_row_sp_data", &A::get_row_sp_data)
        .def("get_column_data", &A::get_column_data)
        .def("get_column_sp_data", &A::get_column_sp_data)
        .def("set_column_data", &A::set_column_data)
        .def("get_cell_value",
             [](const A& a, u64 r, u64 c) -> std::pair<bool, T> {
                 // Looks into the column's storage itself, because the result must tell a stored
                 // cell from a missing one: a stored zero gives (True, 0), an absent cell (False,
                 // 0). Only the column is checked, since it is used as a subscript; the row is
                 // merely searched for, and a row without a stored cell in this column gives
                 // (False, 0).
                 check_col(a, c);
                 const auto& cells = a.get_columns()[c].cells;
                 // The binary search needs the column's cells in ascending row order and finds the
                 // first cell whose row is not below r. With stored rows 1, 4 and 7, r = 4 finds
                 // its cell, r = 5 stops at row 7, and r = 9 reaches the end.
                 const auto it = std::lower_bound(
                     cells.begin(), cells.end(), r,
                     [](const zb::math::sparse_mcell_t<T>& cell, u64 key) { return cell.row < key; });
                 // The end test must come first, as the end iterator may not be dereferenced. The
                 // row comparison then rejects a search that stopped at a later row, such as 7 for
                 // r = 5.
                 if (it == cells.end() || it->row != r) return {false, T(0)};
                 return {true, it->value};
             })
        .def("set_cell_value",
             [](A& a, u64 r, u64 c, const T& v, bool extend) {
                 // With `extend` set, an index beyond the present shape can be a legitimate
                 // request, so it goes to the container unchecked. Without it the cell must
                 // already lie inside the matrix; the row is tested first, so it is the one named
                 // when both are wrong.
                 if (!extend) {
                     check_row(a, r);
                     check_col(a, c);
                 }
                 return a.set_cell_value(r, c, v, extend);
             })
        .def("get",
             [](const A& a, u64 r, u64 c) {
                 // Only the column is tested here; the row reaches the container as given.
                 check_col(a, c);
                 return a.get(r, c);
             })
        .def("set", &A::set)
        .def("mul_cell_value",
             [](A& a, u64 r, u64 c, const T& f) {
                 // A bad column raises, while any other outcome is passed on as the container's
                 // own return value.
                 check_col(a, c);
                 return a.mul_cell_value(r, c, f);
             })
        .def("update_column_count", &A::update_column_count)
        .def("update_row_count", &A::update_row_count)
        .def("calc_cell_count_by_columns", &A::calc_cell_count_by_columns)
        .def("calc_cell_count_by_rows", &A::calc_cell_count_by_rows)
        .def("add_new_column", &A::add_new_column)
        .def("clear_column", &A::clear_column)
        .def("delete_column", &A::delete_column)
        .def("add_new_row", &A::add_new_row)
        .def("clear_row", &A::clear_row)
        .def("delete_row", &A::delete_row)
        .def("delete_cell",
             [](A& a, u64 r, u64 c) {
                 // The column selects the storage to delete from, so it is checked; the row is
                 // passed on as given, and the container's result goes back to Python.
                 // delete_cell_now follows the same pattern.
                 check_col(a, c);
                 return a.delete_cell(r, c);
             })
        .def("delete_cell_now",
             [](A& a, u64 r, u64 c) {
                 check_col(a, c);
                 return a.delete_cell_now(r, c);
             })
        .def("check_for_excess_zeros", &A::check_for_excess_zeros)
        .def("delete_zero_cells", &A::delete_zero_cells)
        .def("swap_rows", &A::swap_rows)
        .def("swap_cols", &A::swap_cols)
        .def("mul_row_by_value",
             [](A& a, u64 r, const T& f) {
                 // This lambda returns nothing, so Python sees None on success and the IndexError
                 // is the only sign of a bad row. The same holds for the column in
                 // mul_col_by_value.
                 check_row(a, r);
                 a.mul_row_by_value(r, f);
             })
        .def("mul_col_by_value",
             [](A& a, u64 c, const T& f) {
                 check_col(a, c);
                 a.mul_col_by_value(c, f);
             })
        .def("mul_num", &A::mul_num)
        .def("mul_num_new", &A::mul_num_new)
        .def("add_with", &A::add_with)
        .def("add_new", &A::add_new)
        .def("sub_new", &A::sub_new)
        .def("mult", &A::mult)
        .def("mul_mat_new", &A::mul_mat_new)
        .def("ftran", &A::ftran)
        .def("btran", &A::btran)
        .def("btran_ex1", &A::btran_ex1)
        .def("dot_by_row", &A::dot_by_row)
        .def("dot_by_column", &A::dot_by_column)
        .def("rectangular_product", &A::rectangular_product)
        .def("set_values_row", &A::set_values_row)
        .def("add_values_row", &A::add_values_row)
        .def("sub_values_row", &A::sub_values_row)
        .def("mul_values_row", &A::mul_values_row)
        .def("div_values_row", &A::div_values_row)
        .def("set_values_col", &A::set_values_col)
        .def("add_values_col", &A::add_values_col)
        .def("sub_values_col", &A::sub_values_col)
        .def("mul_values_col", &A::mul_values_col)
        .def("div_values_col", &A::div_values_col)
        .def("load_cell",
             [](A& a, u64 r, u64 c, const T& v) {
                 // The column must exist before a cell is loaded into it; load_cell does not go
                 // through the `extend` choice that set_cell_value offers.
                 check_col(a, c);
                 return a.load_cell(r, c, v);
             })
        .def("rebuild_mesh_from_column_data", [](A& a) { return a.rebuild_mesh_from_column_data(); })
        .def("create_identity", [](A& a, u64 n) { a.create_identity(n); })
        .def("sum_items", &A::sum_items)
        .def("sum_items_sq", &A::sum_items_sq)
        .def("row_to_string",
             [](const A& a, u64 r, bool by_columns) {
                 // A Python str cannot be filled in place, so the output parameter becomes a local
                 // string that is returned.
                 std::string text;
                 a.row_to_string(text, r, by_columns);
                 return text;
             })
        .def("data_to_string",
             [](const A& a, bool by_columns) {
                 std::string text;
                 // One string is handed to every call, so this loop depends on row_to_string
                 // appending to the text and not replacing it. Each row ends with a newline, the
                 // last one included, and a matrix without rows gives an empty string.
                 for (u64 r = 0; r < a.get_rows(); ++r) {
                     a.row_to_string(text, r, by_columns);
                     text += "\n";
                 }
                 return text;
             })
        .def("storage_column_to_string",
             [](const A& a) {
                 // The same conversion of an output parameter into a return value as in
                 // row_to_string.
                 std::string text;
                 a.storage_column_to_string(text);
                 return text;
             })
        .def("check_cell_counters", &A::check_cell_counters);
}

// The class is available for these two cell types only; another one needs an instantiation here as
// well as a call that registers it under its own suffix.
template void declare_sp_mat<float>(py::module_&, const char*);
template void declare_sp_mat<double>(py::module_&, const char*);

}  // namespace zb::py_api
