// Python classes num_string, us_string, name_string and static_string over
// zb::static_string_t<N>, each owned by its Python object. A Python str
// (or bytes) converts implicitly wherever one of these classes is expected.
//
// Single characters travel as bytes: a one-character str of code point up to
// U+00FF in, the byte read as Latin-1 out. Texts come out as UTF-8 up to the
// first NUL byte.

#include <string>

#include "core/base/static_string.h"
#include "module/python/containers.h"
#include "module/python/containers_format.h"
#include "module/python/containers_helpers.h"

namespace zb::py_api {

using namespace containers;

namespace {

py::str char_to_str(char c) {
    PyObject* s = PyUnicode_FromOrdinal(static_cast<unsigned char>(c));
    if (s == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(s);
}

template <unsigned int N>
u64 string_size(const zb::static_string_t<N>& s) {
    return s.size();
}

template <unsigned int N>
py::str string_char(const zb::static_string_t<N>& s, u64 i) {
    return char_to_str(s.get_char(static_cast<unsigned>(i)));
}

// Prints one value into s with a format that has passed the check; a
// missing format empties s. Returns a copy of the result.
template <unsigned int N, typename V>
zb::static_string_t<N> print_value_into(zb::static_string_t<N>& s, const char* format, print_value kind,
                                        const V& value) {
    if (format == nullptr) {
        s.set_zero();
        return s;
    }
    const std::string checked = checked_print_format(format, kind, N);
    s.combine(checked.c_str(), value);
    return s;
}

}  // namespace

template <unsigned int N>
void declare_static_string(py::module_& m, const char* name) {
    using S = zb::static_string_t<N>;
    using it = checked_iterator<S, py::str, &string_size<N>, &string_char<N>>;
    py::class_<S>(m, name)
        .def(py::init<>())
        .def(py::init<const char*>())
        .def(py::init<const char*, unsigned>())
        .def(py::init<const std::string&>())
        .def(py::init<const std::string&, unsigned>())
        .def(py::init<const S&, unsigned>())
        // Reads past the end give the NUL character; -1 is 2^32 - 1.
        .def("__getitem__", [](const S& s, int i) { return char_to_str(s.get_char(static_cast<unsigned>(i))); })
        // Writes past the end are ignored; the length never changes.
        .def("__setitem__", [](S& s, unsigned i, char c) { s.set_char(i, c, false); })
        // The characters up to the length; without it Python's fallback
        // iteration over __getitem__ would never end.
        .def("__iter__", [](py::object self) { return it::make(self, self.cast<const S&>()); })
        .def("__len__", &S::size)
        .def("length", &S::length)
        .def("__str__", &S::data)
        .def("__repr__", &S::data)
        .def("setn", &S::setn)
        .def("set", py::overload_cast<const char*, unsigned>(&S::set))
        .def("set", py::overload_cast<const std::string&, unsigned>(&S::set))
        .def("set", py::overload_cast<const S&, unsigned>(&S::set))
        .def("append", py::overload_cast<const char*>(&S::append))
        .def("append", py::overload_cast<const std::string&>(&S::append))
        .def("append", py::overload_cast<const S&>(&S::append))
        .def("compare", py::overload_cast<const char*>(&S::compare, py::const_))
        .def("compare", py::overload_cast<const std::string&>(&S::compare, py::const_))
        .def("compare", py::overload_cast<const S&>(&S::compare, py::const_))
        .def("push_back", &S::push_back)
        .def("set_zero", &S::set_zero)
        .def("front", [](const S& s) { return char_to_str(s.front()); })
        .def("back", [](const S& s) { return char_to_str(s.back()); })
        .def("max_size", &S::max_size)
        .def("size", &S::size)
        .def("c_str", &S::c_str)
        .def("data", &S::data)
        .def("to_string", &S::to_std_string)
        .def("empty", &S::empty)
        .def("clear", &S::clear)
        .def("do_lower_case", &S::do_lower_case)
        .def("resize", &S::resize)
        .def("set_char", &S::set_char)
        .def("set_int", &S::set_int)
        .def("set_uint", &S::set_uint)
        .def("set_int64", &S::set_int64)
        .def("set_uint64", &S::set_uint64)
        .def("set_values",
             [](S& s, const char* format, long long v) {
                 return print_value_into(s, format, print_value::integer, v);
             })
        .def("set_values",
             [](S& s, const char* format, double v) {
                 return print_value_into(s, format, print_value::floating, v);
             })
        .def("set_values", [](S& s, const char* format, const std::string& v) {
            return print_value_into(s, format, print_value::text, v);
        });
    py::implicitly_convertible<py::str, S>();
    py::implicitly_convertible<py::bytes, S>();
}

template void declare_static_string<42>(py::module_&, const char*);
template void declare_static_string<194>(py::module_&, const char*);
template void declare_static_string<250>(py::module_&, const char*);
template void declare_static_string<2042>(py::module_&, const char*);

}  // namespace zb::py_api
