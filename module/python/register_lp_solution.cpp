// lp_solution and lp_solution_info, the result types of the LP side. Both
// are shared with the native side by std::shared_ptr: a solution the
// manager returns is the object it holds.
//
// The entry accessors of lp_solution check their index here and raise
// IndexError past the end of x; the native members would only log it.

#include <memory>

#include "math/vec.h"
#include "model/lp_solution.h"
#include "module/python/binding_helpers.h"
#include "module/python/bindings.h"

namespace zb::py_api {

namespace {

using zb::lp::lp_solution;
using zb::lp::lp_solution_info;

// The size is read at each call, so a resize counts at once: while get_x_size answers 3, index 2
// passes and 3 raises, and an empty x refuses even 0.
void check_x_index(const lp_solution& s, u64 index) { check_index(index, s.get_x_size(), "solution x"); }

// get_full_x hands out a copy, so changing entries of that vector leaves the solution as it was.
// Writing goes through set_x, add_x and mul_x for one entry, or set_full_x for the whole vector.
void register_solution(py::module_& m) {
    py::class_<lp_solution, std::shared_ptr<lp_solution>>(m, "lp_solution")
        .def(py::init<>())
        .def(py::init<const lp_solution&>())
        .def("init", &lp_solution::init)
        .def("clear", &lp_solution::clear)
        .def("set", &lp_solution::set)
        .def("resize_x", &lp_solution::resize_x)
        .def("get_x_size", &lp_solution::get_x_size)
        .def("calc_non_zero_x_count", &lp_solution::calc_non_zero_x_count)
        .def("get_full_x", [](const lp_solution& s) { return zb::math::vec_t<double>(s.get_full_x()); })
        .def("set_full_x", &lp_solution::set_full_x)
        .def("get_x",
             [](const lp_solution& s, u64 index) {
                 check_x_index(s, index);
                 return s.get_x(index);
             })
        .def("set_x",
             [](lp_solution& s, u64 index, double value) {
                 check_x_index(s, index);
                 s.set_x(index, value);
             })
        .def("add_x",
             [](lp_solution& s, u64 index, double value) {
                 // The check comes before the update, so a refused index leaves x unchanged.
                 check_x_index(s, index);
                 s.add_x(index, value);
             })
        .def("mul_x",
             [](lp_solution& s, u64 index, double factor) {
                 check_x_index(s, index);
                 s.mul_x(index, factor);
             })
        .def("is_valid", &lp_solution::is_valid)
        .def("set_valid", &lp_solution::set_valid)
        .def("get_objective_value", &lp_solution::get_objective_value)
        .def("set_objective_value", &lp_solution::set_objective_value);
}

// The fields are plain read-write attributes, and assigning one changes the very object Python
// holds. The info getters of lp_model and of the manager return copies, so an edit to their result
// stays in that copy until it is given to the model with set_solution_info.
void register_solution_info(py::module_& m) {
    py::class_<lp_solution_info, std::shared_ptr<lp_solution_info>>(m, "lp_solution_info")
        .def(py::init<>())
        .def(py::init<const lp_solution_info&>())
        .def("reset", &lp_solution_info::reset)
        .def("set", &lp_solution_info::set)
        .def_readwrite("result_status", &lp_solution_info::result_status)
        .def_readwrite("solving_time", &lp_solution_info::solving_time)
        .def_readwrite("solve_gap", &lp_solution_info::solve_gap)
        .def_readwrite("dual_bound", &lp_solution_info::dual_bound)
        .def_readwrite("total_iterations", &lp_solution_info::total_iterations)
        .def_readwrite("cause", &lp_solution_info::cause)
        .def("to_string", [](const lp_solution_info& i) { return std::string(i.to_string()); });
}

}  // namespace

// The two classes can be registered in either order, since neither is a base of the other or
// appears in its default arguments.
void register_lp_solution(py::module_& m) {
    register_solution(m);
    register_solution_info(m);
}

}  // namespace zb::py_api
