// linear_expression, linear_expression_array and quad_expression. Python
// owns these values (default unique holder); every read gives a copy, and
// add_expr / sub_expr give back the object they were called on.
//
// quad_expression redefines the members whose native versions it hides, so
// its arithmetic takes and gives quad_expression values only.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>

#include <string>
#include <tuple>
#include <vector>

#include "math/sparse_matrix.h"
#include "math/sparse_vector.h"
#include "model/linear_expression.h"
#include "model/linear_expression_array.h"
#include "model/quad_expression.h"
#include "module/python/bindings.h"
#include "module/python/lp_binding_helpers.h"

namespace zb::py_api {

namespace {

using namespace lp_api;
using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::linear_expression_array;
using zb::lp::quad_expression;
using zb::lp::row_info;
using sp_vec = zb::math::sparse_vector_t<double>;
using sp_mat = zb::math::sparse_matrix_t<double>;

// Stands for an open border. It is the default on both sides for linear_expression and
// quad_expression, so an expression made from a name and a type alone is bounded neither below nor
// above.
constexpr double inf = zb::lp::c_infinity;
// The result is the object the member was called on; pybind11 hands back
// the Python object already registered for it.
constexpr auto self_policy = py::return_value_policy::reference_internal;

// Returns the value so that a binding can check it inside the argument list of the native call:
// the check is done before the native method starts. The text in what names the Python member
// concerned.
double finite(double v, const char* what) {
    check_finite(v, what);
    return v;
}

// Looks at the stored cells only, so an empty vector passes. Callers run it before the native
// method, which means a refused vector has changed nothing in the expression.
void check_cells_finite(const sp_vec& sp, const char* what) {
    for (const auto& cell : sp.get_cells()) check_finite(cell.value, what);
}

void register_linear_expression(py::module_& m) {
    using E = linear_expression;
    // row_info is the base and has to be registered before this runs, or pybind11 fails while the
    // module is being imported. Its Python members are inherited here.
    py::class_<E, row_info>(m, "linear_expression")
        .def(py::init<>())
        .def(py::init<const E&>())
        .def(py::init([](const std::string& name, ineq_type iet, double left, double right) {
                 return E(name, iet, left, right);
             }),
             py::arg("name"), py::arg("iet"), py::arg("left_border") = -inf, py::arg("right_border") = inf)
        .def("init", &E::init)
        .def("clear_data", &E::clear_data)
        .def("set_var_count", &E::set_var_count)
        .def("get_var_count", &E::get_var_count)
        .def("is_empty", &E::is_empty)
        .def("are_all_coefficients_integers", &E::are_all_coefficients_integers)
        .def("get_1_coefficient_count", &E::get_1_coefficient_count)
        .def("all_coefficients_equal_to_one", &E::all_coefficients_equal_to_one)
        // Coefficients, the constant and the factors must be finite numbers:
        // a NaN or an infinity is refused at the call, before it reaches
        // the expression.
        .def("set_var", [](E& e, u64 i, double v) { e.set_var(i, finite(v, "linear_expression.set_var")); })
        .def("get_var", &E::get_var)
        .def("update_var", [](E& e, u64 i, double f) { e.update_var(i, finite(f, "linear_expression.update_var")); })
        .def("set_one", &E::set_one)
        .def("set_ones",
             [](E& e, const std::vector<u64>& indexes, u64 shift) { e.set_ones(to_native(indexes), shift); })
        .def("set_constant", [](E& e, double c) { e.set_constant(finite(c, "linear_expression.set_constant")); })
        .def("get_constant", &E::get_constant)
        .def("add_num", [](E& e, double x) { e.add_num(finite(x, "linear_expression.add_num")); })
        .def("add_num_new",
             [](const E& e, double x) { return e.add_num_new(finite(x, "linear_expression.add_num_new")); })
        .def("sub_num", [](E& e, double x) { e.sub_num(finite(x, "linear_expression.sub_num")); })
        .def("sub_num_new",
             [](const E& e, double x) { return e.sub_num_new(finite(x, "linear_expression.sub_num_new")); })
        .def("mul_num", [](E& e, double x) { e.mul_num(finite(x, "linear_expression.mul_num")); })
        .def("mul_num_new",
             [](const E& e, double x) { return e.mul_num_new(finite(x, "linear_expression.mul_num_new")); })
        .def("get_linear_coefficients", [](const E& e) { return sp_vec(e.get_linear_coefficients()); })
        .def("sum_expr", &E::sum_expr)
        .def("diff_expr", &E::diff_expr)
        .def("add_expr", &E::add_expr, self_policy)
        .def("add_expr_new", &E::add_expr_new)
        .def("sub_expr", &E::sub_expr, self_policy)
        .def("sub_expr_new", &E::sub_expr_new)
        .def("set_by_coefs",
             [](E& e, const std::vector<u64>& indexes, const std::vector<double>& values) {
                 // All values are checked before the first one is applied, so one bad number in
                 // the list refuses the whole call and leaves the expression as it was.
                 for (double v : values) check_finite(v, "linear_expression.set_by_coefs");
                 // pybind11 fills std::vector objects from the Python sequences; to_native turns
                 // them into the form the native method takes.
                 return e.set_by_coefs(to_native(indexes), to_native(values));
             })
        .def("mul_by_coefs",
             [](E& e, const std::vector<u64>& indexes, const std::vector<double>& values) {
                 // Checked as a whole first, since stopping halfway would leave some coefficients
                 // multiplied and others not.
                 for (double v : values) check_finite(v, "linear_expression.mul_by_coefs");
                 return e.mul_by_coefs(to_native(indexes), to_native(values));
             })
        .def("set_by_sp_coefs",
             [](E& e, u64 shift, const sp_vec& sp) {
                 check_cells_finite(sp, "linear_expression.set_by_sp_coefs");
                 return e.set_by_sp_coefs(shift, sp);
             })
        .def("mul_by_sp_coefs", [](E& e, u64 shift, const sp_vec& sp) {
            // The factors come from the stored cells of sp, and the same rule holds as for the
            // list version: check all, then multiply.
            check_cells_finite(sp, "linear_expression.mul_by_sp_coefs");
            return e.mul_by_sp_coefs(shift, sp);
        });
}


// Bulk exchange of a whole expression array with NumPy, as compressed rows:
// line k holds the cells indices[indptr[k]:indptr[k+1]] with their values.
// The Python modelling layer does its array arithmetic on these arrays and
// crosses the boundary once per operation instead of once per line.
template <typename T>
using in_array = py::array_t<T, py::array::c_style | py::array::forcecast>;

// A line of a row block whose cells are checked already (indexes ascending
// and below the variable count, no zero value): they are stored whole, not
// searched for one by one.
class csr_line : public linear_expression {
public:
    using linear_expression::linear_expression;
    // Cells are taken by non-const reference, so the caller must not rely on what the buffer holds
    // afterwards. The class adds a method but no fields, so nothing is lost when a csr_line is
    // stored as a plain linear_expression.
    void take_cells(zb::zb_vector<sp_vec::cell_type>& cells) { coefficients().take_sorted_cells(cells); }
};

void assign_csr(linear_expression_array& a, u64 var_count, const in_array<u64>& indptr,
                const in_array<u64>& indices, const in_array<double>& values, const in_array<double>& constants,
                const in_array<double>& lefts, const in_array<double>& rights, const in_array<std::uint8_t>& types,
                const std::vector<std::string>& names) {
    // The constants set the line count, and the other row arrays are measured against it. Zero
    // lines are allowed: indptr then has the single entry 0 and the array ends up empty.
    const auto n = static_cast<u64>(constants.size());
    // indptr has one entry more than there are lines, since line k also reads entry k + 1. This
    // has to be settled before ptr[0] and ptr[n] are read below.
    if (static_cast<u64>(indptr.size()) != n + 1 || static_cast<u64>(lefts.size()) != n ||
        static_cast<u64>(rights.size()) != n || static_cast<u64>(types.size()) != n)
        throw py::value_error("assign_csr: the row arrays do not match the line count");
    // An empty list means that the lines get empty names; otherwise there must be one name for
    // each line.
    if (!names.empty() && names.size() != n) throw py::value_error("assign_csr: the name count does not match");
    const u64* ptr = indptr.data();
    const u64* idx = indices.data();
    const double* val = values.data();
    const auto cell_count = static_cast<u64>(indices.size());
    if (static_cast<u64>(values.size()) != cell_count || ptr[0] != 0 || ptr[n] != cell_count)
        throw py::value_error("assign_csr: the cell arrays do not match the row pointers");
    for (u64 k = 0; k < n; ++k) {
        if (ptr[k] > ptr[k + 1]) throw py::value_error("assign_csr: row pointers must not decrease");
        // The byte is cast to ineq_type in the second pass, so it is limited here. The test relies
        // on unknown having the highest number in that enum.
        if (types.data()[k] > static_cast<std::uint8_t>(ineq_type::unknown))
            throw py::value_error("assign_csr: unknown inequality type");
        for (u64 c = ptr[k]; c < ptr[k + 1]; ++c) {
            // A negative index from a signed NumPy array becomes a huge unsigned number in the
            // conversion to u64, so it is refused here as well: -1 turns into 2^64 - 1.
            if (idx[c] >= var_count) throw py::value_error("assign_csr: a column index is not below the variable count");
            // Strict ascent also rules out duplicate columns, which take_cells could not merge.
            // The test c > ptr[k] skips the first cell of a line, so a line may start at a lower
            // column than the one before it ended, and idx[c - 1] is not read for c = 0.
            if (c > ptr[k] && idx[c] <= idx[c - 1]) throw py::value_error("assign_csr: column indexes must ascend in a row");
            if (std::isnan(val[c])) throw py::value_error("assign_csr: a value is NaN");
        }
    }
    // The old lines are dropped only after the checks above, so an input refused with a ValueError
    // leaves the array untouched. A new check belongs above this point.
    a.clear();
    a.reserve(n);
    // One buffer serves all lines, which saves an allocation per line.
    zb::zb_vector<sp_vec::cell_type> cells;
    for (u64 k = 0; k < n; ++k) {
        // Type and borders go in through the constructor; the cast relies on the byte check of the
        // first pass.
        csr_line e(names.empty() ? std::string() : names[k], static_cast<ineq_type>(types.data()[k]), lefts.data()[k],
                   rights.data()[k]);
        // Every line gets the same variable count, including a line without cells, whose size
        // could not be told from its coefficients.
        e.set_var_count(var_count);
        e.set_constant(constants.data()[k]);
        // Needed at the start of each line: take_cells may leave anything in the buffer, and cells
        // of the previous line must not slip into this one.
        cells.clear();
        // An upper bound, since values within the zero tolerance are left out below.
        cells.reserve(ptr[k + 1] - ptr[k]);
        // The cells one by one through set_var would keep the same ones: a
        // value within the zero tolerance is not stored.
        for (u64 c = ptr[k]; c < ptr[k + 1]; ++c)
            if (!zb::math::is_zero_value(val[c])) cells.emplace_back(idx[c], val[c]);
        // Leaving out zeros keeps the order of the rest, so the cells still ascend and stay below
        // var_count, as take_cells requires.
        e.take_cells(cells);
        a.add_linear_expression(e);
    }
}

// The counterpart of assign_csr, in the same row layout. Names are not part of the result and come
// from get_names. The last array gives the variable count of each line, while assign_csr takes one
// count for all, so a round trip keeps the counts only if they are equal.
py::tuple get_csr(const linear_expression_array& a) {
    const auto& items = a.get_items();
    const u64 n = items.size();
    u64 cell_count = 0;
    // Counting first allows the cell arrays to be allocated once at their exact size. The loop
    // below writes without a bounds check, so get_cell_count must agree with the number of cells
    // that get_cells yields.
    for (const linear_expression& e : items) cell_count += e.get_linear_coefficients().get_cell_count();
    py::array_t<u64> indptr(static_cast<py::ssize_t>(n + 1));
    py::array_t<u64> indices(static_cast<py::ssize_t>(cell_count));
    py::array_t<double> values(static_cast<py::ssize_t>(cell_count));
    py::array_t<double> constants(static_cast<py::ssize_t>(n));
    py::array_t<double> lefts(static_cast<py::ssize_t>(n));
    py::array_t<double> rights(static_cast<py::ssize_t>(n));
    py::array_t<std::uint8_t> types(static_cast<py::ssize_t>(n));
    py::array_t<u64> counts(static_cast<py::ssize_t>(n));
    u64* ptr = indptr.mutable_data();
    u64* idx = indices.mutable_data();
    double* val = values.mutable_data();
    u64 at = 0;
    // Set outside the loop, so an array without lines gives indptr [0], which assign_csr accepts.
    ptr[0] = 0;
    for (u64 k = 0; k < n; ++k) {
        const linear_expression& e = items[k];
        for (const auto& cell : e.get_linear_coefficients().get_cells()) {
            idx[at] = cell.idx;
            val[at] = cell.value;
            ++at;
        }
        // The running position is the end of line k and the start of line k + 1: lines with 2, 0
        // and 3 cells give [0,2,2,5].
        ptr[k + 1] = at;
        constants.mutable_data()[k] = e.get_constant();
        lefts.mutable_data()[k] = e.get_left_border();
        rights.mutable_data()[k] = e.get_right_border();
        // The same byte coding that assign_csr reads back.
        types.mutable_data()[k] = static_cast<std::uint8_t>(e.get_ineq_type());
        counts.mutable_data()[k] = e.get_var_count();
    }
    // The order is part of the Python interface, as callers unpack by position; the first seven
    // follow the parameters of assign_csr after var_count. The arrays are new copies, so writing
    // to them does not change the expressions.
    return py::make_tuple(indptr, indices, values, constants, lefts, rights, types, counts);
}

// The inequality type of every line, the part of get_csr a check of the
// relations needs, without copying the cells.
py::array_t<std::uint8_t> get_types(const linear_expression_array& a) {
    const auto& items = a.get_items();
    py::array_t<std::uint8_t> types(static_cast<py::ssize_t>(items.size()));
    std::uint8_t* out = types.mutable_data();
    for (const linear_expression& e : items) *out++ = static_cast<std::uint8_t>(e.get_ineq_type());
    return types;
}

// Names come in line order, one for each line, so the list can be passed as names to assign_csr.
std::vector<std::string> get_names(const linear_expression_array& a) {
    std::vector<std::string> out;
    out.reserve(a.size());
    for (const linear_expression& e : a.get_items()) out.emplace_back(e.get_name().c_str());
    return out;
}

void register_linear_expression_array(py::module_& m) {
    using A = linear_expression_array;
    // Lines are read from Python as copies, so changing one does not change the array. Edits to
    // many lines go out through get_csr and come back through assign_csr, which replaces all of
    // them.
    py::class_<A>(m, "linear_expression_array")
        .def(py::init<>())
        .def(py::init<const A&>())
        .def("create_individual_expressions_by_one_var",
             [](A& a, const std::vector<u64>& indexes) {
                 return a.create_individual_expressions_by_one_var(to_native(indexes));
             })
        .def("init_all_expressions_by_name", &A::init_all_expressions_by_name)
        .def("init_all_expressions_with_borders",
             [](A& a, const std::vector<std::string>& names, const std::vector<ineq_type>& types,
                const std::vector<double>& lefts, const std::vector<double>& rights) {
                 return a.init_all_expressions_with_borders(names, to_native(types), to_native(lefts),
                                                            to_native(rights));
             })
        .def("reserve", &A::reserve)
        .def("clear", &A::clear)
        .def("size", &A::size)
        .def("get_item_count", &A::get_item_count)
        .def("__len__", &A::size)
        .def("is_empty", &A::is_empty)
        .def("get_linear_expression_vector",
             [](const A& a) {
                 // Copied into a std::vector, which pybind11 converts to a Python list of
                 // independent expressions.
                 const auto& items = a.get_items();
                 return std::vector<linear_expression>(items.begin(), items.end());
             })
        .def("get_linear_expression",
             [](const A& a, u64 index) {
                 const linear_expression* item = a.get_item(index);
                 // An index without a line is reported by the flag, not by an exception. The
                 // second element is then an empty expression, so the result can always be
                 // unpacked into two values.
                 if (item == nullptr) return std::make_tuple(false, linear_expression());
                 return std::make_tuple(true, *item);
             })
        .def("add_linear_expression", &A::add_linear_expression)
        .def("reset_border", &A::reset_border)
        .def("clear_data", &A::clear_data)
        .def("set_var_count", &A::set_var_count)
        .def("get_var_count", &A::get_var_count)
        .def("set_one_for_each_separately",
             [](A& a, const std::vector<u64>& indexes) { return a.set_one_for_each_separately(to_native(indexes)); })
        .def("add_num", &A::add_num)
        .def("add_num_new", &A::add_num_new)
        .def("sub_num", &A::sub_num)
        .def("sub_num_new", &A::sub_num_new)
        .def("mul_num", &A::mul_num)
        .def("mul_num_new", &A::mul_num_new)
        .def("sum_expr", &A::sum_expr)
        .def("diff_expr", &A::diff_expr)
        .def("add_expr", &A::add_expr, self_policy)
        .def("add_expr_new", &A::add_expr_new)
        .def("sub_expr", &A::sub_expr, self_policy)
        .def("sub_expr_new", &A::sub_expr_new)
        .def("assign_csr", &assign_csr, py::arg("var_count"), py::arg("indptr"), py::arg("indices"), py::arg("values"),
             py::arg("constants"), py::arg("lefts"), py::arg("rights"), py::arg("types"),
             py::arg("names") = std::vector<std::string>{})
        .def("get_csr", &get_csr)
        .def("get_types", &get_types)
        .def("get_names", &get_names);
}

void register_quad_expression(py::module_& m) {
    using Q = quad_expression;
    // A name defined here hides all overloads of that name in linear_expression, because pybind11
    // does not chain overloads across classes. Names not repeated here, such as set_var,
    // set_constant and add_num, still resolve to the bindings of linear_expression and act on the
    // linear part or the constant.
    py::class_<Q, linear_expression>(m, "quad_expression")
        .def(py::init<>())
        .def(py::init<const Q&>())
        .def(py::init([](const std::string& name, ineq_type iet, double left, double right) {
                 // Built in a lambda so that the Python signature can carry its own defaults;
                 // leaving out both borders gives an unbounded expression, as for
                 // linear_expression.
                 return Q(name, iet, left, right);
             }),
             py::arg("name"), py::arg("iet"), py::arg("left_border") = -inf, py::arg("right_border") = inf)
        .def("init", &Q::init, py::arg("vars"), py::arg("name"), py::arg("iet"), py::arg("left_border") = -inf,
             py::arg("right_border") = inf)
        .def("reset_quad_part", &Q::reset_quad_part)
        .def("clear_data", &Q::clear_data)
        .def("set_var_count", &Q::set_var_count)
        .def("get_var_count", &Q::get_var_count)
        .def("get_quad_var_count", &Q::get_quad_var_count)
        .def("is_empty_quad_part", &Q::is_empty_quad_part)
        .def("get_quad_coefficients", [](const Q& q) { return sp_mat(q.get_quad_coefficients()); })
        .def("get_quad_count", &Q::get_quad_count)
        .def("init_quad", &Q::init_quad)
        .def("clear_quad", &Q::clear_quad)
        .def("get_quad_item", &Q::get_quad_item)
        .def("set_quad_item", &Q::set_quad_item)
        .def("add_num_new", &Q::add_num_new)
        .def("sub_num_new", &Q::sub_num_new)
        .def("mul_num", &Q::mul_num)
        .def("mul_num_new", &Q::mul_num_new)
        .def("sum_expr", &Q::sum_expr)
        .def("diff_expr", &Q::diff_expr)
        .def("add_expr", &Q::add_expr, self_policy)
        .def("add_expr_new", &Q::add_expr_new)
        .def("sub_expr", &Q::sub_expr, self_policy)
        .def("sub_expr_new", &Q::sub_expr_new)
        .def("set_as_product", &Q::set_as_product);
}

}  // namespace

// linear_expression has to come first: quad_expression names it as its base, and pybind11 fails on
// an unregistered base. The array also gives and takes linear_expression values, and with this
// order its signatures show the Python class name.
void register_expressions(py::module_& m) {
    register_linear_expression(m);
    register_linear_expression_array(m);
    register_quad_expression(m);
}

}  // namespace zb::py_api
