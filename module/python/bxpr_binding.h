#pragma once
// Shared pieces of the submodule bxpr: the registration function of each
// class group and the ownership rule of variable contexts.
//
// A context made from Python stays alive while any literal it made is held
// anywhere (an expression, an iterator, a Python object), so a literal keeps
// printing its name after the Python context object is gone:
//
//   std::shared_ptr<bxpr::Context> c = owned_context(ctx_ptr);  // same owner
//   py::object o = context_object(lit->get_ctx());              // or None

#include <memory>

#include <pybind11/pybind11.h>
#include <pybind11/cast.h>

#include "encoder/bxpr/bxpr.h"

// Expression arguments refuse None: an empty node would reach the library
// where it expects a node (operands, array elements, map keys and values).
namespace pybind11::detail {

template <class T>
class non_null_expression_caster : public copyable_holder_caster<T, std::shared_ptr<T>> {
public:
    bool load(handle src, bool convert) {
        if (src.is_none()) return false;
        return copyable_holder_caster<T, std::shared_ptr<T>>::load(src, convert);
    }
};

template <>
class type_caster<std::shared_ptr<bxpr::BaseExpr const>> : public non_null_expression_caster<bxpr::BaseExpr const> {};
template <>
class type_caster<std::shared_ptr<bxpr::Constant const>> : public non_null_expression_caster<bxpr::Constant const> {};
template <>
class type_caster<std::shared_ptr<bxpr::Literal const>> : public non_null_expression_caster<bxpr::Literal const> {};
template <>
class type_caster<std::shared_ptr<bxpr::Variable const>> : public non_null_expression_caster<bxpr::Variable const> {};

}  // namespace pybind11::detail

namespace zb::py_api {

namespace py = pybind11;

void register_bxpr_context(py::module_& m);
void register_bxpr_expressions(py::module_& m);
void register_bxpr_arrays(py::module_& m);
void register_bxpr_iterators(py::module_& m);
void register_bxpr_functions(py::module_& m);

// A new context owned from Python.
std::shared_ptr<bxpr::Context> new_context();
// The owner of a context made from Python (revived when only its literals
// kept it), or an empty pointer for a context made elsewhere.
std::shared_ptr<bxpr::Context> owned_context(bxpr::Context* ctx);
// The Python object of a context: its owner when made from Python, a
// borrowed view otherwise, None for no context.
py::object context_object(bxpr::Context* ctx);

}  // namespace zb::py_api
