// Python classes mat_<suffix> over the dense row-major matrix
// zb::math::mat_t<T>. The container's cell members do not test their
// indexes, so every cell index from Python is checked here first
// (IndexError); shapes whose cell count does not fit 64 bits are refused
// before the container sizes its storage from the wrapped product.

#include <string>
#include <tuple>
#include <vector>

#include "math/mat.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

template <typename T>
using mat = zb::math::mat_t<T>;

// ValueError when rows x cols does not fit 64 bits.
inline void check_shape(u64 rows, u64 cols) {
    // Dividing the limit instead of multiplying the sides keeps the test itself from wrapping.
    // With cols = 2^32 the quotient is 2^32 - 1, so rows = 2^32 is refused, while the plain
    // product would have wrapped to 0 and looked harmless. The test for cols == 0 has to come
    // first, since it guards the division; a shape with no columns passes with any number of rows.
    if (cols != 0 && rows > ~0ull / cols)
        throw py::value_error("matrix shape " + std::to_string(rows) + " x " + std::to_string(cols) + " is too large");
}

// Throws IndexError unless (r, c) names a cell of the matrix. Row and column are tested one by one
// because the flat index alone would hide a bad column: in a 2 x 3 matrix, (0, 4) gives flat index
// 4, which is a real cell, but of row 1.
template <typename T>
void check_cell(const mat<T>& a, u64 r, u64 c) {
    check_index(r, a.get_rows(), "matrix row");
    check_index(c, a.get_cols(), "matrix column");
    // The flat index has to pass the same bound that get_idx and set_idx apply, so both ways of
    // addressing a cell obey one limit.
    check_index(a.get_index(r, c), a.get_item_count(), "matrix cell");
}

// Searches the cells in storage order and returns (value, flat index). For the cells 3, 1, 1 the
// minimum is (1, 1), the first of the equal ones. A NaN cell is never chosen, because each
// comparison with it is false. An empty matrix runs no step of the search and gives back the start
// pair, whose index is ~0.
template <typename T>
std::pair<T, u64> mat_extreme(const mat<T>& a, bool maximum) {
    const T* cells = a.get_data();
    return find_extreme<T>(
        a.get_item_count(), [&](u64 k) { return std::pair<T, u64>(cells[k], k); }, maximum, false);
}

// (value, row, column) of an extreme; (start value, no index, no index)
// when there is none.
template <typename T>
std::tuple<T, u64, u64> mat_extreme_cell(const mat<T>& a, bool maximum) {
    const auto [value, pos] = mat_extreme(a, maximum);
    // This test must stay ahead of the division below. The "no winner" index ~0 is caught here,
    // and so is the empty matrix, whose column count may be 0; past this line there is at least
    // one cell, hence at least one column.
    if (pos >= a.get_item_count()) return {value, zb::c_no_index, zb::c_no_index};
    // Row-major order makes the quotient the row and the remainder the column: in a 2 x 3 matrix,
    // flat index 5 is row 1, column 2.
    return {value, pos / a.get_cols(), pos % a.get_cols()};
}

// Element-wise operations of two matrices: the shapes must agree (the
// "_ex" forms work on the common block by design and are bound as they are).
template <typename T>
mat<T> mat_checked_new(const mat<T>& a, const mat<T>& b, mat<T> (mat<T>::*op)(const mat<T>&) const,
                       const char* what) {
    // Both sides of the shape are compared, not the item counts: 2 x 3 and 3 x 2 hold six cells
    // each but do not pair up cell by cell. The text in `what` only names the operation in the
    // error message.
    check_same_shape(a.get_rows(), a.get_cols(), b.get_rows(), b.get_cols(), what);
    return (a.*op)(b);
}

// The in-place counterpart of mat_checked_new. The check runs before the member is called, so a
// shape mismatch raises ValueError with `a` unchanged. The result is a reference, and the lambdas
// that call this spell out `-> M&` for that reason: with a deduced return type they would hand
// back a copy of the matrix.
template <typename T>
mat<T>& mat_checked_in_place(mat<T>& a, const mat<T>& b, mat<T>& (mat<T>::*op)(const mat<T>&), const char* what) {
    check_same_shape(a.get_rows(), a.get_cols(), b.get_rows(), b.get_cols(), what);
    return (a.*op)(b);
}

}  // namespace

// Registers one Python class for the cell type T. Members bound by address go straight to the
// container, with no test in between; members bound through a lambda need a check, a conversion or
// a different result first. A new member that takes a cell index as a precondition belongs in the
// second group, with check_cell or check_index as its first step.
template <typename T>
void declare_mat(py::module_& m, const char* suffix) {
    using M = mat<T>;
    const std::string name = std::string("mat_") + suffix;
    // The holder type must stay shared_ptr as long as the shape constructor below returns a
    // make_shared result, which pybind11 takes over as the holder.
    py::class_<M, std::shared_ptr<M>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init([](u64 rows, u64 cols, const T& x) {
            check_shape(rows, cols);
            return std::make_shared<M>(rows, cols, x);
        }))
        .def("__len__", &M::get_item_count)
        .def("__add__", [](const M& a, const M& b) { return mat_checked_new(a, b, &M::add_new, "matrix +"); })
        .def("__sub__", [](const M& a, const M& b) { return mat_checked_new(a, b, &M::sub_new, "matrix -"); })
        .def("get_data",
             [](const M& a) -> py::object {
                 // Gives only the first cell, or None when there is none to read; the test
                 // protects the access to element 0. The whole content is exported by get_ndarray.
                 if (a.get_data() == nullptr || a.get_item_count() == 0) return py::none();
                 return py::cast(a.get_data()[0]);
             })
        .def("set_data",
             [](M& a, const std::vector<T>& values) {
                 // The list must hold exactly one value per cell, in row-major order; any other
                 // length returns False before a single cell is written. In a 2 x 3 matrix,
                 // values[4] goes to row 1, column 1. The equal sizes also keep k in range for
                 // set_idx, so the loop needs no check_index.
                 if (values.size() != a.get_item_count()) return false;
                 for (u64 k = 0; k < values.size(); ++k) a.set_idx(k, values[k]);
                 return true;
             })
        .def("clear", &M::clear)
        .def("init",
             [](M& a, u64 rows, u64 cols) {
                 check_shape(rows, cols);
                 a.init(rows, cols);
             })
        .def("get_rows", &M::get_rows)
        .def("get_cols", &M::get_cols)
        .def("get_index", &M::get_index)
        .def("get_row_col_from_index",
             [](const M& a, u64 i) -> std::tuple<bool, u64, u64> {
                 // Reports a bad index through the flag instead of raising. The early return also
                 // covers the empty matrix, where every index is out of range and the division by
                 // the column count might be by 0. For a 2 x 3 matrix, index 4 gives (True, 1, 1).
                 if (i >= a.get_item_count()) return {false, zb::c_no_index, zb::c_no_index};
                 return {true, i / a.get_cols(), i % a.get_cols()};
             })
        .def("get_item_count", &M::get_item_count)
        .def("size", &M::size)
        .def("is_empty", &M::is_empty)
        .def("is_square", &M::is_square)
        .def("get",
             [](const M& a, u64 r, u64 c) {
                 // A negative Python index does not get this far: pybind11 will not convert it to
                 // the unsigned u64 and raises TypeError, so there is no counting from the end.
                 check_cell(a, r, c);
                 return a.get(r, c);
             })
        .def("get_idx",
             [](const M& a, u64 i) {
                 check_index(i, a.get_item_count(), "matrix cell");
                 return a.get_idx(i);
             })
        .def("set",
             [](M& a, u64 r, u64 c, const T& x) {
                 // Checked before the write, so an IndexError leaves the matrix as it was.
                 check_cell(a, r, c);
                 a.set(r, c, x);
             })
        .def("set_idx",
             [](M& a, u64 i, const T& x) {
                 check_index(i, a.get_item_count(), "matrix cell");
                 a.set_idx(i, x);
             })
        .def("assign_from", &M::assign_from)
        .def("mul_item_value",
             [](M& a, u64 r, u64 c, const T& x) {
                 check_cell(a, r, c);
                 a.mul_item_value(r, c, x);
             })
        .def("is_same_size", &M::is_same_size)
        .def("is_equal", &M::is_equal)
        .def("is_all_zero", &M::is_all_zero)
        .def("fill_all_zeros", &M::fill_all_zeros)
        .def("fill_all_ones", &M::fill_all_ones)
        .def("set_value_to_all", &M::set_value_to_all)
        .def("get_nonzero_cell_count_in_column", &M::get_nonzero_cell_count_in_column)
        .def("get_nonzero_cell_count_in_row", &M::get_nonzero_cell_count_in_row)
        .def("create_identity",
             [](M& a, u64 n) {
                 // The square shape goes through the same product test: the largest side accepted
                 // is 2^32 - 1.
                 check_shape(n, n);
                 a.create_identity(n);
             })
        .def("do_identity", &M::do_identity)
        .def("is_identity", &M::is_identity)
        .def("are_all_items_integers", &M::are_all_items_integers)
        .def("sum_items", &M::sum_items)
        .def("sum_items_sq", &M::sum_items_sq)
        .def("ability_multiplicated", &M::ability_multiplicated)
        .def("mult", &M::mult)
        .def("multv", &M::multv)
        .def("mult_tr", &M::mult_tr)
        .def("get_transposed", &M::get_transposed)
        .def("add_num", &M::add_num)
        .def("add_num_new", &M::add_num_new)
        .def("sub_num", &M::sub_num)
        .def("sub_num_new", &M::sub_num_new)
        .def("mul_num", &M::mul_num)
        .def("mul_num_new", &M::mul_num_new)
        .def("div_num", &M::div_num)
        .def("div_num_new", &M::div_num_new)
        .def("add", [](M& a, const M& b) -> M& { return mat_checked_in_place(a, b, &M::add, "add"); })
        .def("add_ex", &M::add_ex)
        .def("sub", [](M& a, const M& b) -> M& { return mat_checked_in_place(a, b, &M::sub, "sub"); })
        .def("sub_ex", &M::sub_ex)
        .def("mul_by_item",
             [](M& a, const M& b) -> M& { return mat_checked_in_place(a, b, &M::mul_by_item, "mul_by_item"); })
        .def("mul_by_item_ex", &M::mul_by_item_ex)
        .def("div_by_item",
             [](M& a, const M& b) -> M& { return mat_checked_in_place(a, b, &M::div_by_item, "div_by_item"); })
        .def("div_by_item_ex", &M::div_by_item_ex)
        .def("add_new", [](const M& a, const M& b) { return mat_checked_new(a, b, &M::add_new, "add_new"); })
        .def("sub_new", [](const M& a, const M& b) { return mat_checked_new(a, b, &M::sub_new, "sub_new"); })
        .def("mul_by_item_new",
             [](const M& a, const M& b) { return mat_checked_new(a, b, &M::mul_by_item_new, "mul_by_item_new"); })
        .def("div_by_item_new",
             [](const M& a, const M& b) { return mat_checked_new(a, b, &M::div_by_item_new, "div_by_item_new"); })
        .def("resize",
             [](M& a, u64 rows, u64 cols) {
                 // Refusing the shape before the call means that a ValueError leaves the old shape
                 // and cells in place.
                 check_shape(rows, cols);
                 a.resize(rows, cols);
             })
        .def("find_min", [](const M& a) { return mat_extreme_cell(a, false); })
        .def("find_max", [](const M& a) { return mat_extreme_cell(a, true); })
        .def("find_min_idx", [](const M& a) { return mat_extreme(a, false); })
        .def("find_max_idx", [](const M& a) { return mat_extreme(a, true); })
        .def("set_values_row", &M::set_values_row)
        .def("add_values_row", &M::add_values_row)
        .def("sub_values_row", &M::sub_values_row)
        .def("mul_values_row", &M::mul_values_row)
        .def("div_values_row", &M::div_values_row)
        .def("set_values_col", &M::set_values_col)
        .def("add_values_col", &M::add_values_col)
        .def("sub_values_col", &M::sub_values_col)
        .def("mul_values_col", &M::mul_values_col)
        .def("div_values_col", &M::div_values_col)
        .def("add_value_row", &M::add_value_row)
        .def("sub_value_row", &M::sub_value_row)
        .def("mul_value_row", &M::mul_value_row)
        .def("div_value_row", &M::div_value_row)
        .def("add_value_col", &M::add_value_col)
        .def("sub_value_col", &M::sub_value_col)
        .def("mul_value_col", &M::mul_value_col)
        .def("div_value_col", &M::div_value_col)
        .def("get_row_data", &M::get_row_data)
        .def("get_column_data", &M::get_column_data)
        .def("calc_sum_of_row",
             [](const M& a, u64 r) {
                 // The bound is the row count here and the column count in calc_sum_of_column, so
                 // on a 2 x 3 matrix index 2 raises for a row but is valid for a column.
                 check_index(r, a.get_rows(), "matrix row");
                 return a.calc_sum_of_row(r);
             })
        .def("calc_sum_of_column",
             [](const M& a, u64 c) {
                 check_index(c, a.get_cols(), "matrix column");
                 return a.calc_sum_of_column(c);
             })
        .def("get_ndarray", [](const M& a) {
            // NumPy's default C order is row-major too, so the cells can be copied as one block:
            // cell k of a 2 x 3 matrix lands at [k / 3, k % 3]. The array is a snapshot, and
            // writing to it does not change the matrix.
            return make_ndarray<T>(a.get_data(), a.get_item_count(),
                                   {static_cast<py::ssize_t>(a.get_rows()), static_cast<py::ssize_t>(a.get_cols())});
        });
}

// The template's body is in this source file, so other files can link only against the cell types
// instantiated here; another type needs its own line.
template void declare_mat<float>(py::module_&, const char*);
template void declare_mat<double>(py::module_&, const char*);

}  // namespace zb::py_api
