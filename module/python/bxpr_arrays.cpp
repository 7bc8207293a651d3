// Arrays of expressions, the iterator classes and the module functions of
// the submodule bxpr.

#include <pybind11/operators.h>
#include <pybind11/stl.h>

#include <vector>

#include "encoder/bxpr/array.h"
#include "encoder/bxpr/iter.h"
#include "module/python/bxpr_binding.h"

namespace zb::py_api {

namespace {

using bxpr::Array;
using bxpr::bx_t;

// Overloads of one Python name are tried in definition order, first without implicit conversion
// and then with it. So __add__, __mul__ and __rmul__ try the Array member before the lambda at the
// end of the chain.
void register_array(py::module_& m) {
    using list = std::vector<bx_t>;
    // The Python iterator holds native begin and end positions, not a copy of the elements. That
    // is why each use carries keep_alive<0, 1>, which keeps the array alive as long as the
    // returned iterator.
    auto elements = [](const Array& a) { return py::make_iterator(a.begin(), a.end()); };
    py::class_<Array>(m, "Array")
        .def(py::init<>())
        .def(py::init<const list&>())
        .def("__getitem__", &Array::get_item)
        .def("__setitem__", &Array::set_item)
        .def("__iter__", elements, py::keep_alive<0, 1>())
        .def("__len__", &Array::size)
        .def("__str__", &Array::to_string)
        .def("__repr__", &Array::to_string)
        .def("__or__", &Array::or_p)
        .def("__and__", &Array::and_p)
        .def("__xor__", &Array::xor_p)
        .def("__add__", &Array::plus)
        .def("__mul__", &Array::mul)
        .def("__rmul__", &Array::mul)
        .def("__invert__", &Array::invert)
        .def("to_string", &Array::to_string)
        .def("invert", &Array::invert)
        .def("or_", &Array::or_p)
        .def("and_", &Array::and_p)
        .def("xor_", &Array::xor_p)
        .def("plus", &Array::plus)
        .def("mul", &Array::mul)
        .def("get_item", &Array::get_item)
        .def("set_item", &Array::set_item)
        .def("get_slice", &Array::get_slice)
        .def("size", &Array::size)
        // Positional iterators of Python: begin walks every element, end is
        // the same walk already exhausted.
        .def("begin", elements, py::keep_alive<0, 1>())
        .def("end", [](const Array& a) { return py::make_iterator(a.end(), a.end()); }, py::keep_alive<0, 1>())
        .def("simplify", &Array::simplify)
        .def("compose", &Array::compose)
        .def("restrict", &Array::restrict_)
        .def("restrict2", &Array::restrict2)
        .def("equiv", &Array::equiv)
        .def("zext", &Array::zext)
        .def("sext", &Array::sext)
        .def("nor_reduce", &Array::nor_reduce)
        .def("or_reduce", &Array::or_reduce)
        .def("nand_reduce", &Array::nand_reduce)
        .def("and_reduce", &Array::and_reduce)
        .def("xnor_reduce", &Array::xnor_reduce)
        .def("xor_reduce", &Array::xor_reduce)
        .def("lsh", &Array::lsh)
        .def("rsh", &Array::rsh)
        .def("arsh", &Array::arsh)
        .def("__add__", [](const Array& a, const Array& b) { return a + b; })
        .def("__mul__", [](const Array& a, unsigned n) { return a * n; })
        .def("__rmul__", [](const Array& a, unsigned n) { return n * a; });
}

// The end marker of an iterator class, made once.
template <class It>
const It& end_marker() {
    // One marker exists per iterator type, built on first use and never deleted, so no destructor
    // runs for it at process exit. The comparison in next() relies on a default-constructed
    // iterator being equal to an exhausted one.
    static const It* end = new It();
    return *end;
}

// The current item of an iterator. A Boolean space keeps one more flag
// after its n positions (set at the end), which is not part of the point.
template <class It>
auto value_of(const It& it) {
    return it.get_value();
}
// For space_iter this non-template overload wins over the template. It has to stay above
// iterator_class: argument-dependent lookup searches bxpr, not this namespace, so a later
// declaration would not be found and the extra flag would reach Python.
std::vector<bool> value_of(const bxpr::space_iter& it) {
    const std::vector<bool>& counter = it.get_value();
    // With n = 2 the counter holds three flags and the first two are returned. The counter must
    // not be empty, since end() - 1 needs at least one element.
    return std::vector<bool>(counter.begin(), counter.end() - 1);
}

// The walking protocol shared by the iterator classes: next() advances in
// place and hands back a copy; an iterator at its end stays there.
template <class It>
py::class_<It> iterator_class(py::module_& m, const char* name) {
    py::class_<It> c(m, name);
    // The no-argument constructor gives Python its end value: a loop compares its iterator with a
    // fresh one to know when to stop. get_value makes no such check itself.
    c.def(py::init<>())
        .def(py::self == py::self)
        .def(py::self != py::self)
        .def("get_value", [](const It& it) { return value_of(it); })
        .def("next", [](It& it) {
            // The result stands at the item after the step, so the first item is read with
            // get_value before any next(). Over items a and b, the first next() returns an
            // iterator at b, the second one at the end, and a third changes nothing.
            if (it != end_marker<It>()) it.next();
            return It(it);
        });
    return c;
}

void register_iterators(py::module_& m) {
    using namespace bxpr;
    iterator_class<dfs_iter>(m, "dfs_iter").def(py::init<const bx_t&>());
    iterator_class<sat_iter>(m, "sat_iter").def(py::init<const bx_t&>());
    iterator_class<space_iter>(m, "space_iter").def(py::init<unsigned long>()).def("parity", &space_iter::parity);
    iterator_class<points_iter>(m, "points_iter").def(py::init<const std::vector<var_t>&>());
    // Both constructors take a list and the var_t one is tried first; an empty list fits either
    // and so takes that one.
    iterator_class<terms_iter>(m, "terms_iter")
        .def(py::init<const std::vector<var_t>&>())
        .def(py::init<const std::vector<bx_t>&>());
    iterator_class<domain_iter>(m, "domain_iter").def(py::init<const bx_t&>());
    iterator_class<cf_iter>(m, "cf_iter").def(py::init<const bx_t&, const std::vector<var_t>&>());
}

void register_functions(py::module_& m) {
    using namespace bxpr;
    using list = std::vector<bx_t>;
    m.def("zero", &zero).def("one", &one).def("logical", &logical).def("illogical", &illogical);
    // The n-ary operators, each followed by its second name.
    struct nary {
        const char* name;
        const char* second;
        // The pointer type selects the overload that takes a list, so a function without that
        // signature cannot go into the tables below.
        bx_t (*fn)(const list&);
    };
    auto def_nary = [&m](const nary& op) {
        m.def(op.name, op.fn);
        m.def(op.second, op.fn);
    };
    for (const nary& op : {nary{"or_", "or2", &or_}, nary{"nor", "nor2", &nor}, nary{"and_", "and2", &and_},
                           nary{"nand", "nand2", &nand}, nary{"xor_", "xor2", &xor_}, nary{"xnor", "xnor2", &xnor},
                           nary{"eq", "eq2", &eq}, nary{"neq", "neq2", &neq}})
        def_nary(op);
    m.def("not_", [](const bx_t& x) { return bxpr::not_(x); });
    m.def("nimpl", &nimpl).def("impl", &impl).def("nite", &nite).def("ite", &ite);
    m.def("nimpl_s", &nimpl_s).def("impl_s", &impl_s).def("nite_s", &nite_s).def("ite_s", &ite_s);
    // onehot0b and onehot2 are second names, bound to the same functions as onehot0 and onehot.
    m.def("onehot0", &onehot0).def("onehot0b", &onehot0).def("onehot", &onehot).def("onehot2", &onehot);
    for (const nary& op : {nary{"or_s", "or_s2", &or_s}, nary{"nor_s", "nor_s2", &nor_s},
                           nary{"and_s", "and_s2", &and_s}, nary{"nand_s", "nand_s2", &nand_s},
                           nary{"xor_s", "xor_s2", &xor_s}, nary{"xnor_s", "xnor_s2", &xnor_s},
                           nary{"eq_s", "eq_s2", &eq_s}, nary{"neq_s", "neq_s2", &neq_s}})
        def_nary(op);
    m.def("abs_", &abs_);
}

}  // namespace

// These three make the functions of the unnamed namespace callable from other source files.
// Signature texts show Python names only for classes already registered, so the expression types
// are best registered before these calls.
void register_bxpr_arrays(py::module_& m) { register_array(m); }
void register_bxpr_iterators(py::module_& m) { register_iterators(m); }
void register_bxpr_functions(py::module_& m) { register_functions(m); }

}  // namespace zb::py_api
