// Python classes sp_vec_<suffix> over zb::math::sparse_vector_t<T>. Every
// member of the container checks its index against the full size itself
// (0, False or no change outside it), so the binding only converts.

#include <algorithm>
#include <string>
#include <vector>

#include "math/sparse_vector.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

// Shorthand for the container type, so that the helpers below and the binding name the same
// instantiation.
template <typename T>
using sp_vec = zb::math::sparse_vector_t<T>;

// (stored, value) of position i, found by a halving search over the cells.
template <typename T>
std::pair<bool, T> find_cell(const sp_vec<T>& v, u64 i) {
    // A position outside the vector and an unstored position inside it both give (False, 0). A
    // Python caller of get_cell who needs to tell them apart has to compare with get_full_size.
    if (i >= v.get_full_size()) return {false, T(0)};
    const auto& cells = v.get_cells();
    // The halving search needs the cells in ascending order of idx. It lands on the first cell
    // whose idx is not below i: with cells at 2, 5 and 9, i = 5 lands on cell 5, while i = 6 lands
    // on cell 9.
    const auto it = std::lower_bound(cells.begin(), cells.end(), i,
                                     [](const zb::math::sparse_cell_t<T>& c, u64 key) { return c.idx < key; });
    // The end test has to come before the idx test, because a position above the last stored one
    // leaves no cell to read. A cell with another idx means that position i is not stored.
    if (it == cells.end() || it->idx != i) return {false, T(0)};
    return {true, it->value};
}

// Hands the stored cells to find_extreme through an accessor that pairs each value with its
// position in the full vector, not with its ordinal k. For cells (2: 3.0) and (5: 7.0), k = 1
// gives (7.0, 5). Unstored zeros take no part, so a minimum is looked for among 3.0 and 7.0 even
// when the full size is 10.
template <typename T>
std::pair<T, u64> sp_extreme(const sp_vec<T>& v, bool maximum, bool absolute) {
    const auto& cells = v.get_cells();
    return find_extreme<T>(
        cells.size(), [&](u64 k) { return std::pair<T, u64>(cells[k].value, cells[k].idx); }, maximum, absolute);
}

}  // namespace

// Registers one Python class for the element type T. Members whose C++ signature already suits
// Python are bound directly; a lambda stands in where sizes have to be compared first, an output
// argument has to become a return value, or a container has to be copied. The shared_ptr holder
// lets C++ code that takes or returns such pointers share ownership with the Python object.
template <typename T>
void declare_sp_vec(py::module_& m, const char* suffix) {
    using S = sp_vec<T>;
    using V = zb::math::vec_t<T>;
    const std::string name = std::string("sp_vec_") + suffix;
    // One lambda serves __str__, __repr__ and to_string, so the three texts cannot drift apart.
    const auto summary = [](const S& v) { return std::string(v.to_string()); };
    py::class_<S, std::shared_ptr<S>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<const S&>())
        .def(py::init<const V&>())
        .def("__len__", &S::get_full_size)
        .def("__str__", summary)
        .def("__repr__", summary)
        // Positions outside the vector read as 0.0, as unstored ones do.
        .def("__getitem__",
             [](const S& v, int i) { return i < 0 ? T(0) : find_cell(v, static_cast<u64>(i)).second; })
        .def("__setitem__", [](S& v, u64 i, const T& x) { v.set_cell(i, x, true); })
        .def("__add__",
             [](const S& a, const S& b) {
                 // The full sizes are compared, not the numbers of stored cells: two vectors of
                 // size 10 match even if one stores 2 cells and the other 7. The text names the
                 // operation for the check.
                 check_same_size(a.get_full_size(), b.get_full_size(), "sparse vector +");
                 return a.add_new(b);
             })
        .def("__sub__",
             [](const S& a, const S& b) {
                 check_same_size(a.get_full_size(), b.get_full_size(), "sparse vector -");
                 return a.sub_new(b);
             })
        .def("to_string", summary)
        .def("data_with_index_to_str", &S::data_with_index_to_str)
        .def("full_data_to_string",
             [](const S& v) {
                 // The container appends to or fills a string passed by reference. A Python str
                 // cannot be changed in place, so the text is built locally and returned.
                 std::string text;
                 v.full_data_to_string(text);
                 return text;
             })
        .def("reserve_cells", &S::reserve_cells)
        .def("get_cell_count", &S::get_cell_count)
        .def("get_full_size", &S::get_full_size)
        .def("set_full_size", &S::set_full_size)
        .def("assign_from", &S::assign_from)
        .def("set_data", &S::set_data)
        .def("is_empty", &S::is_empty)
        .def("get_nonzero_cell_count", &S::get_nonzero_cell_count)
        .def("get_1_cell_count", &S::get_1_cell_count)
        .def("get_integer_cell_count", &S::get_integer_cell_count)
        .def("are_all_cells_integers", &S::are_all_cells_integers)
        .def("get_nonzero_indexes",
             [](const S& v) {
                 // The result is kept in a local so that begin and end come from the same object
                 // while it is copied into a plain std::vector for Python.
                 const auto indexes = v.get_nonzero_indexes();
                 return std::vector<u64>(indexes.begin(), indexes.end());
             })
        .def("get_nonzero_values",
             [](const S& v) {
                 const auto values = v.get_nonzero_values();
                 return std::vector<T>(values.begin(), values.end());
             })
        .def("get_full_sp_vector", &S::get_full_vector)
        .def("get_data",
             [](const S& v) {
                 // Python receives a copy of the stored cells, so editing the returned list leaves
                 // the vector and its cell order as they were.
                 const auto& cells = v.get_cells();
                 return std::vector<zb::math::sparse_cell_t<T>>(cells.begin(), cells.end());
             })
        .def("sum_items", &S::sum_items)
        .def("sum_abs_items", &S::sum_abs_items)
        .def("sum_positive_items", &S::sum_positive_items)
        .def("sum_negative_items", &S::sum_negative_items)
        .def("length_sq", &S::length_sq)
        .def("length", &S::length)
        .def("dot", &S::dot)
        .def("dot_dense", &S::dot_dense)
        .def("is_equal", &S::is_equal)
        .def("get_cell", &find_cell<T>)
        .def("get", &S::get)
        .def("set_cell", &S::set_cell)
        .def("delete_cell", &S::delete_cell)
        .def("delete_zero_cells", &S::delete_zero_cells)
        .def("mul_cell_value", &S::mul_cell_value)
        .def("clear", &S::clear)
        .def("mul_num", &S::mul_num)
        .def("mul_num_new", &S::mul_num_new)
        .def("div_num", &S::div_num)
        .def("div_num_new", &S::div_num_new)
        .def("minus", &S::minus)
        .def("minus_new", &S::minus_new)
        .def("add",
             [](S& a, const S& b) -> S& {
                 // The in-place forms declare `-> S&` because a lambda without it would deduce a
                 // plain S and return a copy of the vector instead of the reference from add.
                 check_same_size(a.get_full_size(), b.get_full_size(), "add");
                 return a.add(b);
             })
        .def("add_new",
             [](const S& a, const S& b) {
                 check_same_size(a.get_full_size(), b.get_full_size(), "add_new");
                 return a.add_new(b);
             })
        .def("sub",
             [](S& a, const S& b) -> S& {
                 check_same_size(a.get_full_size(), b.get_full_size(), "sub");
                 return a.sub(b);
             })
        .def("sub_new",
             [](const S& a, const S& b) {
                 check_same_size(a.get_full_size(), b.get_full_size(), "sub_new");
                 return a.sub_new(b);
             })
        .def("add_new_dense", &S::add_new_dense)
        .def("sub_new_dense", &S::sub_new_dense)
        .def("mul_by_item_new",
             [](const S& a, const S& b) {
                 // The item-wise product goes through the same size check as the sums, since
                 // position i of one operand is paired with position i of the other.
                 check_same_size(a.get_full_size(), b.get_full_size(), "mul_by_item_new");
                 return a.mul_by_item_new(b);
             })
        .def("mul_by_item_new_dense",
             [](const S& a, const V& dense) {
                 // The dense operand needs one element per position of the full vector: a sparse
                 // vector of full size 10 with 2 stored cells needs 10 dense elements, not 2.
                 check_same_size(a.get_full_size(), dense.size(), "mul_by_item_new_dense");
                 return a.mul_by_item_new_dense(dense);
             })
        .def("find_min", [](const S& v) { return sp_extreme(v, false, false); })
        .def("find_max", [](const S& v) { return sp_extreme(v, true, false); })
        .def("find_abs_min", [](const S& v) { return sp_extreme(v, false, true); })
        .def("find_abs_max", [](const S& v) { return sp_extreme(v, true, true); });
}

// The template body is visible only in this source file, so the element types other files can link
// against are the ones instantiated here. A further type needs its own line.
template void declare_sp_vec<float>(py::module_&, const char*);
template void declare_sp_vec<double>(py::module_&, const char*);

}  // namespace zb::py_api
