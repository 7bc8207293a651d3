// Python classes vec_<suffix> over the dense vector zb::math::vec_t<T>.
// The container's element members do not test their index, so every index
// and range from Python is checked here first (IndexError).

#include <string>
#include <tuple>
#include <vector>

#include "math/vec.h"
#include "module/python/containers.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

template <typename T>
using vec = zb::math::vec_t<T>;

// Size and item access exist as free functions because checked_iterator takes them as template
// arguments; its size type is u64 whatever the container returns.
template <typename T>
u64 vec_size(const vec<T>& v) {
    return v.size();
}

// No index test is made here, so i has to be below vec_size when this is called.
template <typename T>
T vec_item(const vec<T>& v, u64 i) {
    return v.get(i);
}

// The dense counterpart of the sparse search: all elements take part, zeros included, and the
// position handed on with each value is simply its index k.
template <typename T>
std::pair<T, u64> vec_extreme(const vec<T>& v, bool maximum, bool absolute) {
    return find_extreme<T>(
        v.size(), [&](u64 k) { return std::pair<T, u64>(v.get(k), k); }, maximum, absolute);
}

// (found, minimum, maximum) in one pass; found stays false only when no
// element is below the start minimum or above the start maximum.
template <typename T>
std::tuple<bool, T, T> vec_min_max(const vec<T>& v) {
    // The bounds start at opposite ends so that the first ordinary element replaces both. For 3,
    // -1, 4 the first step gives low = high = 3, then low becomes -1 and high becomes 4, and the
    // result is (True, -1, 4).
    T low = largest_value<T>();
    T high = -largest_value<T>();
    bool found = false;
    for (u64 k = 0; k < v.size(); ++k) {
        const T x = v.get(k);
        // The two tests are independent and not an if/else, because one element may set both
        // bounds; a vector holding just 3 must return 3 twice. A NaN fails both comparisons and is
        // skipped, so a vector of NaNs alone leaves found false.
        if (x < low) {
            low = x;
            found = true;
        }
        if (x > high) {
            high = x;
            found = true;
        }
    }
    // For an empty vector the loop does not run and the start values come back with found false,
    // so callers have to look at found before using the bounds.
    return {found, low, high};
}

// Element-wise operations of two vectors: the sizes must agree.
template <typename T>
vec<T> checked_new(const vec<T>& a, const vec<T>& b, vec<T> (vec<T>::*op)(const vec<T>&) const, const char* what) {
    // Comparing the sizes before the member runs matters because the element members do not test
    // their index. The operation comes in as a member pointer, so the operators and the named
    // methods share this one check.
    check_same_size(a.size(), b.size(), what);
    return (a.*op)(b);
}

// Same check for the members that change a. The reference returned by the member is passed on, so
// no copy of the vector is made here.
template <typename T>
vec<T>& checked_in_place(vec<T>& a, const vec<T>& b, vec<T>& (vec<T>::*op)(const vec<T>&), const char* what) {
    check_same_size(a.size(), b.size(), what);
    return (a.*op)(b);
}

}  // namespace

// Registers one Python class for the element type T. Members that take an index, a range or a
// second vector of matching size mostly go through a lambda or helper that checks first; members
// that work on the whole vector are bound directly. Iteration uses checked_iterator, which is
// given the Python object itself along with the vector.
template <typename T>
void declare_vec(py::module_& m, const char* suffix) {
    using V = vec<T>;
    using it = checked_iterator<V, T, &vec_size<T>, &vec_item<T>>;
    const std::string name = std::string("vec_") + suffix;
    // Shared by __str__, __repr__ and to_string. str(v) passes no further arguments, so it uses
    // the defaults, a space and 5 decimals, while to_string callers can choose their own.
    const auto text = [](const V& v, const char* delimiter, int decimals) { return v.to_string(delimiter, decimals); };
    py::class_<V, std::shared_ptr<V>>(m, name.c_str())
        .def(py::init<>())
        .def(py::init<u64>())
        .def(py::init<u64, const T&>())
        .def("__len__", &V::get_item_count)
        .def("__str__", text, py::arg("delimiter") = " ", py::arg("decimals") = 5)
        .def("__repr__", text, py::arg("delimiter") = " ", py::arg("decimals") = 5)
        .def("__getitem__",
             [](const V& v, int i) {
                 // The parameter is a signed int so that a negative index gets here and raises
                 // IndexError with its own value in the message. Cast to unsigned first, -1 would
                 // show up as a huge number. Negative indexes do not count from the end.
                 if (i < 0) throw py::index_error("vector index " + std::to_string(i) + " is out of range");
                 // IndexError is also what Python's sequence protocol expects for an index past
                 // the end.
                 check_index(static_cast<std::uint64_t>(i), v.size(), "vector");
                 return v.get(static_cast<u64>(i));
             })
        .def("__setitem__",
             [](V& v, u64 i, const T& x) {
                 // The index is unsigned here, so pybind11 refuses a negative Python integer while
                 // converting the arguments, with TypeError, before this check is reached.
                 check_index(i, v.size(), "vector");
                 v.set(i, x);
             })
        .def("__iter__", [](py::object self) { return it::make(self, self.cast<const V&>()); })
        .def("__add__", [](const V& a, const V& b) { return checked_new(a, b, &V::add_new, "vector +"); })
        .def("__sub__", [](const V& a, const V& b) { return checked_new(a, b, &V::sub_new, "vector -"); })
        .def("__mul__", [](const V& a, const V& b) { return checked_new(a, b, &V::mul_by_item_new, "vector *"); })
        .def("to_string", text, py::arg("delimiter") = " ", py::arg("decimals") = 5)
        .def("get_data",
             [](const V& v) -> py::object {
                 // Returns the value of the first element, not the whole data. The empty case has
                 // to be settled before element 0 is read, and it gives None.
                 if (v.get_data() == nullptr || v.is_empty()) return py::none();
                 return py::cast(v.get_data()[0]);
             })
        .def("clear", &V::clear)
        .def("assign", &V::assign)
        .def("resize", &V::resize)
        .def("expand", &V::expand)
        .def("insert_to_end", &V::insert_to_end)
        .def("insert_at",
             [](V& v, u64 i, const T& x) {
                 // A range of length 0 is checked instead of an index, because i equal to the size
                 // is a valid place to insert: it puts x after the last element.
                 check_range(i, 0, v.size(), "vector");
                 v.insert_at(i, x);
             })
        .def("insert_at",
             [](V& v, u64 i, u64 n, const T& x) {
                 // The count n is how many copies of x go in, not a range that must already exist,
                 // so it stays out of the check; only the place i is tested.
                 check_range(i, 0, v.size(), "vector");
                 v.insert_at(i, n, x);
             })
        .def("get_item_count", &V::get_item_count)
        .def("size", &V::size)
        .def("is_empty", &V::is_empty)
        .def("get",
             [](const V& v, u64 i) {
                 // The same check as in v[i], needed again because this name reaches the
                 // container's untested get by another way.
                 check_index(i, v.size(), "vector");
                 return v.get(i);
             })
        .def("set",
             [](V& v, u64 i, const T& x) {
                 check_index(i, v.size(), "vector");
                 v.set(i, x);
             })
        .def("mul_item_value",
             [](V& v, u64 i, const T& x) {
                 // The members that change a single element in place all need an existing element,
                 // so i equal to the size is refused here, unlike in insert_at.
                 check_index(i, v.size(), "vector");
                 v.mul_item_value(i, x);
             })
        .def("add_one",
             [](V& v, u64 i, const T& x) {
                 check_index(i, v.size(), "vector");
                 v.add_one(i, x);
             })
        .def("mul_one",
             [](V& v, u64 i, const T& x) {
                 check_index(i, v.size(), "vector");
                 v.mul_one(i, x);
             })
        .def("assign_from", &V::assign_from)
        .def("set_data",
             [](V& v, const std::vector<T>& values) {
                 // The vector takes the length of the list before any element is set, because set
                 // does not grow the vector or test its index. Old contents are replaced, and an
                 // empty list leaves an empty vector.
                 v.assign(values.size(), T(0));
                 for (u64 k = 0; k < values.size(); ++k) v.set(k, values[k]);
             })
        .def("set_data_part",
             [](V& v, u64 i, u64 n, const V& other, u64 j) {
                 // Both ranges have to fit, n elements from i in this vector and n from j in the
                 // source, since copying does not grow the target. With size 5 and i = 3, n = 2
                 // fits, but n = 3 would end at 6.
                 check_range(i, n, v.size(), "vector");
                 check_range(j, n, other.size(), "source vector");
                 v.set_data_part(i, n, other, j);
             })
        .def("fill_from", &V::fill_from)
        .def("get_part",
             [](const V& v, u64 i, u64 n) {
                 // The part must lie wholly inside the vector; a range that runs past the end is
                 // refused and not shortened.
                 check_range(i, n, v.size(), "vector");
                 return v.get_part(i, n);
             })
        .def("is_equal", &V::is_equal)
        .def("fill_all_zeros", &V::fill_all_zeros)
        .def("fill_all_ones", &V::fill_all_ones)
        .def("set_value_to_all", &V::set_value_to_all)
        .def("is_all_zero", &V::is_all_zero)
        .def("sum_items", &V::sum_items)
        .def("sum_abs_items", &V::sum_abs_items)
        .def("sum_positive_items", &V::sum_positive_items)
        .def("sum_negative_items", &V::sum_negative_items)
        .def("length_sq", &V::length_sq)
        .def("length", &V::length)
        .def("dot", &V::dot)
        .def("get_nonzero_item_count", &V::calc_nonzero_item_count)
        .def("calc_1_item_count", &V::calc_1_item_count)
        .def("calc_integer_item_count", &V::calc_integer_item_count)
        .def("are_all_items_integers", &V::are_all_items_integers)
        .def("add_num", &V::add_num)
        .def("add_num_new", &V::add_num_new)
        .def("sub_num", &V::sub_num)
        .def("sub_num_new", &V::sub_num_new)
        .def("mul_num", &V::mul_num)
        .def("mul_num_new", &V::mul_num_new)
        .def("div_num", &V::div_num)
        .def("div_num_new", &V::div_num_new)
        .def("minus", &V::minus)
        .def("minus_new", &V::minus_new)
        .def("add", [](V& a, const V& b) -> V& { return checked_in_place(a, b, &V::add, "add"); })
        .def("sub", [](V& a, const V& b) -> V& { return checked_in_place(a, b, &V::sub, "sub"); })
        .def("mul_by_item",
             [](V& a, const V& b) -> V& { return checked_in_place(a, b, &V::mul_by_item, "mul_by_item"); })
        .def("div_by_item",
             [](V& a, const V& b) -> V& { return checked_in_place(a, b, &V::div_by_item, "div_by_item"); })
        .def("add_new", [](const V& a, const V& b) { return checked_new(a, b, &V::add_new, "add_new"); })
        .def("sub_new", [](const V& a, const V& b) { return checked_new(a, b, &V::sub_new, "sub_new"); })
        .def("mul_by_item_new",
             [](const V& a, const V& b) { return checked_new(a, b, &V::mul_by_item_new, "mul_by_item_new"); })
        .def("div_by_item_new",
             [](const V& a, const V& b) { return checked_new(a, b, &V::div_by_item_new, "div_by_item_new"); })
        .def("normalize", &V::normalize)
        .def("is_normalized", &V::is_normalized)
        .def("find_min", [](const V& v) { return vec_extreme(v, false, false); })
        .def("find_max", [](const V& v) { return vec_extreme(v, true, false); })
        .def("find_abs_min", [](const V& v) { return vec_extreme(v, false, true); })
        .def("find_abs_max", [](const V& v) { return vec_extreme(v, true, true); })
        .def("find_min_max", &vec_min_max<T>)
        .def("get_ndarray", [](const V& v) {
            // The element count appears twice, as the amount of data and as the single entry of
            // the shape, which makes the array one-dimensional. The two have to agree.
            return make_ndarray<T>(v.get_data(), v.size(), {static_cast<py::ssize_t>(v.size())});
        });
}

// These are the two element types this binding is built for. The definition is not in a header, so
// a call with another type would fail to link until it is added here.
template void declare_vec<float>(py::module_&, const char*);
template void declare_vec<double>(py::module_&, const char*);

}  // namespace zb::py_api
