// propagator_data, soft_clause, cnf_storage, wcnf_storage and var_mapping.
//
// Storages, propagator data and mappings are shared with the native side by
// std::shared_ptr; a soft clause is a value copied in and out. Literal lists
// come in as any sequence of 32-bit ints and go out as int_vector copies.

#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/cnf_storage.h"
#include "model/linear_expression.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"
#include "module/python/bindings.h"
#include "module/python/sat_clause_batches.h"
#include "module/python/sat_var_blocks.h"

namespace zb::py_api {

namespace {

using zb::sat::cnf_storage;
using zb::sat::propagator_data;
using zb::sat::soft_clause;
using zb::sat::wcnf_storage;

// Binds the SAT-side containers and puts a checking layer between Python input and native storage.
// Literals and weights pass through to_clause and to_weight, which raise before a storage is
// touched; the clause then enters either as a run of ints closed by 0 or as a soft clause with a
// weight. After each such change follow_counts raises the declared counts where needed, so new
// bindings that add clauses must call it too. The registration functions run in a fixed order,
// since wcnf_storage names cnf_storage as its Python base class.
zb::zb_vector<int> to_lits(const std::vector<int>& lits) { return zb::zb_vector<int>(lits.begin(), lits.end()); }

// A clause from Python: 0 closes clauses in the flat literal list, so inside
// a clause it would split it in two; the one int without a negation names no
// variable. Both raise ValueError before anything is stored.
zb::zb_vector<int> to_clause(const std::vector<int>& lits, const char* what) {
    for (int lit : lits) {
        // Without this test, [1, 0, 2] followed by the closing 0 would be stored as the two
        // clauses (1) and (2) instead of being reported as a mistake.
        if (lit == 0)
            throw py::value_error(std::string(what) + ": a literal is 0 (0 only ends a clause in DIMACS lists)");
        // The lowest literal accepted is -2147483647, whose variable 2147483647 still fits in 32
        // bits; the value one below it has no positive counterpart.
        if (lit == std::numeric_limits<int>::min())
            throw py::value_error(std::string(what) + ": literal " + std::to_string(lit) + " is out of range");
    }
    // Reached only when each literal has passed, so a caller receives either the complete clause
    // or an exception. An empty list passes the loop untouched and gives an empty clause.
    return to_lits(lits);
}

// A weight from Python: any number; an int that a double cannot hold
// exactly (beyond 2^53) is refused instead of being rounded to a neighbour.
double to_weight(const py::handle& weight, const char* what) {
    // The string test is separate because a str subclass that defines __float__ would satisfy
    // PyNumber_Check. None and lists fail the first test and get the same TypeError.
    if (!PyNumber_Check(weight.ptr()) || py::isinstance<py::str>(weight))
        throw py::type_error(std::string(what) + ": weight must be a number");
    const double value = PyFloat_AsDouble(weight.ptr());
    // PyFloat_AsDouble reports failure by returning -1.0, which is also a valid number, so the
    // Python error indicator has to decide. An int too large for a double, such as 10**400, ends
    // here and its OverflowError is passed on to the caller.
    if (value == -1.0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
    // Only objects usable as an integer need the exactness test; a float such as 0.1 already is a
    // double and skips it. The finite test protects the conversion back to int below, which Python
    // refuses for infinity and NaN.
    if (PyIndex_Check(weight.ptr()) && std::isfinite(value)) {
        // PyNumber_Index returns a new reference, so reinterpret_steal takes it over without
        // raising the count again. A null result means a Python error is pending, and the next
        // line throws it.
        const py::object exact = py::reinterpret_steal<py::object>(PyNumber_Index(weight.ptr()));
        if (!exact) throw py::error_already_set();
        // The double is turned back into a Python int and compared without rounding. For
        // 9007199254740993 the double is 9007199254740992, the two differ and the weight is
        // refused; 9007199254740994 survives the round trip and is accepted.
        if (!exact.equal(py::int_(py::float_(value))))
            throw py::value_error(std::string(what) + ": weight " + std::string(py::str(weight)) +
                                  " cannot be held exactly (whole weights above 2^53 must be values a double holds)");
    }
    return value;
}

// A storage filled from Python keeps its declared counts in step with what
// it holds, as a DIMACS header would state them; counts set larger by the
// caller stay.
void follow_counts(cnf_storage& s) {
    // The count is only ever raised. With a received maximum of 7, a declared count of 3 becomes
    // 7, while a declared 10 is left alone; calling this again without new data changes nothing.
    if (s.get_variable_count() < s.get_received_variable_max_value())
        s.set_variable_count(s.get_received_variable_max_value());
    if (s.get_clause_count() < s.get_received_clause_count()) s.set_clause_count(s.get_received_clause_count());
}

void register_propagator_data(py::module_& m) {
    py::class_<propagator_data, std::shared_ptr<propagator_data>>(m, "propagator_data")
        .def(py::init<>())
        .def("add_linear_expression", &propagator_data::add_linear_expression)
        .def("get_linear_expressions",
             [](const propagator_data& d) {
                 // The elements are copied into a vector that pybind11 turns into a Python list,
                 // so appending to or removing from that list does not alter the propagator data.
                 // New expressions have to go through add_linear_expression.
                 const auto& list = d.get_linear_expressions();
                 return std::vector<zb::lp::linear_expression>(list.begin(), list.end());
             })
        .def("get_linear_expression_count", &propagator_data::get_linear_expression_count)
        .def("clear_linear_expressions", &propagator_data::clear_linear_expressions);
}

void register_soft_clause(py::module_& m) {
    // No shared_ptr holder is given, so each Python object owns its clause. The lits getter builds
    // a new list on every read: c.lits.append(3) changes only that temporary list, and a change
    // takes effect by assigning a whole list to c.lits. Constructor and weight setter share
    // to_weight, so both refuse the same weights.
    py::class_<soft_clause>(m, "soft_clause")
        .def(py::init<>())
        .def(py::init([](const std::vector<int>& lits, const py::object& weight) {
                 return soft_clause(to_lits(lits), to_weight(weight, "soft_clause"));
             }),
             py::arg("lits"), py::arg("weight"))
        .def_property(
            "weight", [](const soft_clause& c) { return c.weight; },
            [](soft_clause& c, const py::object& weight) { c.weight = to_weight(weight, "soft_clause"); })
        .def_property(
            "lits", [](const soft_clause& c) { return std::vector<int>(c.lits.begin(), c.lits.end()); },
            [](soft_clause& c, const std::vector<int>& lits) { c.lits = to_lits(lits); });
}

void register_cnf_storage(py::module_& m) {
    // The holder type has to agree with the one used by wcnf_storage, which derives from this
    // class, and with the shared_ptr that merge takes.
    py::class_<cnf_storage, std::shared_ptr<cnf_storage>>(m, "cnf_storage")
        .def(py::init<>())
        .def("get_variable_count", &cnf_storage::get_variable_count)
        .def("set_variable_count", &cnf_storage::set_variable_count)
        .def("get_clause_count", &cnf_storage::get_clause_count)
        .def("set_clause_count", &cnf_storage::set_clause_count)
        .def("get_received_variable_max_value", &cnf_storage::get_received_variable_max_value)
        .def("get_received_clause_count", &cnf_storage::get_received_clause_count)
        .def("reset_data", &cnf_storage::reset_data)
        .def("clear_clauses", &cnf_storage::clear_clauses)
        .def("check_cleaning_clauses", &cnf_storage::check_cleaning_clauses)
        .def("get_input_lits", [](const cnf_storage& s) { return s.get_input_lits(); })
        .def("get_input_lit_count", &cnf_storage::get_input_lit_count)
        .def("get_input_lit", &cnf_storage::get_input_lit)
        .def("add_int",
             [](cnf_storage& s, int lit) {
                 // Zero is let through here, unlike in to_clause, because this is the raw stream
                 // interface: add_int(1), add_int(-2), add_int(0) feeds the same ints as
                 // add_clause([1, -2]).
                 if (lit == std::numeric_limits<int>::min())
                     throw py::value_error("add_int: literal " + std::to_string(lit) + " is out of range");
                 s.add_int(lit);
                 follow_counts(s);
             })
        .def("add_clause",
             [](cnf_storage& s, const std::vector<int>& lits) {
                 // An empty list is the empty clause (no assignment satisfies it).
                 const zb::zb_vector<int> clause = to_clause(lits, "add_clause");
                 // The whole list was checked beforehand, so a bad literal cannot stop this loop
                 // halfway and leave an open clause behind.
                 for (int lit : clause) s.add_int(lit);
                 // This 0 closes the clause; without it the literals of the next call would join
                 // this one. For an empty list it is the only int sent.
                 s.add_int(0);
                 follow_counts(s);
             })
        .def("merge",
             [](cnf_storage& s, const std::shared_ptr<cnf_storage>& other) {
                 // The result is kept in a variable because the counts must be brought up to date
                 // before returning. That happens whether the merge reports true or false.
                 const bool merged = s.merge_ptr(other);
                 follow_counts(s);
                 return merged;
             })
        .def("get_prefatory_size", &cnf_storage::get_prefatory_size)
        .def("get_prefatory_values", &cnf_storage::get_prefatory_values)
        .def("insert_prefatory_value", &cnf_storage::insert_prefatory_value)
        .def("add_prefatory_values",
             [](cnf_storage& s, const std::vector<int>& lits) { return s.add_prefatory_values(to_lits(lits)); })
        .def("clear_prefatory_values", &cnf_storage::clear_prefatory_values)
        .def("get_prefatory_set", &cnf_storage::get_prefatory_set)
        .def("get_propagator_data", &cnf_storage::get_propagator_data)
        .def("set_propagator_data", &cnf_storage::set_propagator_data)
        .def("is_cleaning_clauses", &cnf_storage::is_cleaning_clauses)
        .def("set_cleaning_clauses", &cnf_storage::set_cleaning_clauses)
        .def("get_format", &cnf_storage::get_format)
        .def("get_model_name", &cnf_storage::get_model_name)
        .def("set_model_name", &cnf_storage::set_model_name)
        .def("save_to_file", &cnf_storage::save_to_file)
        .def("check_counters", &cnf_storage::check_counters)
        .def("is_empty", &cnf_storage::is_empty)
        .def("to_string", [](const cnf_storage& s) { return std::string(s.to_string()); });
}

void register_wcnf_storage(py::module_& m) {
    // Naming cnf_storage as base lets Python use inherited methods such as add_int and add_clause
    // here. pybind11 requires that base to be registered already. A name defined again below, such
    // as merge or to_string, hides the base version instead of adding an overload to it.
    py::class_<wcnf_storage, cnf_storage, std::shared_ptr<wcnf_storage>> storage(m, "wcnf_storage");
    storage
        .def(py::init<>())
        // A weighted source is read as its cnf_storage part: its soft clauses
        // are not copied.
        .def(py::init<const cnf_storage&>())
        .def("is_empty", &wcnf_storage::is_empty)
        .def("reset_data", &wcnf_storage::reset_data)
        .def("get_min_weight", &wcnf_storage::get_min_weight)
        .def("get_max_weight", &wcnf_storage::get_max_weight)
        .def("get_weight_limit", &wcnf_storage::get_weight_limit)
        .def("set_weight_limit", &wcnf_storage::set_weight_limit)
        .def("get_fractional_mode", &wcnf_storage::get_fractional_mode)
        .def("set_weight_scale_level", &wcnf_storage::set_weight_scale_level)
        .def("get_weight_scale_level", &wcnf_storage::get_weight_scale_level)
        .def("clear_clauses", &wcnf_storage::clear_clauses)
        .def("clear_soft_clauses", &wcnf_storage::clear_soft_clauses)
        .def("get_soft_clause", &wcnf_storage::get_soft_clause, py::return_value_policy::copy)
        .def("get_soft_clause_count", &wcnf_storage::get_soft_clause_count)
        .def("get_hard_clause_count", &wcnf_storage::get_hard_clause_count)
        .def("get_all_clause_count", &wcnf_storage::get_all_clause_count)
        .def("get_soft_clauses", [](const wcnf_storage& s) { return s.get_soft_clauses(); })
        .def("insert_soft_clause", &wcnf_storage::insert_soft_clause)
        .def("get_received_clause_count", &wcnf_storage::get_received_clause_count)
        .def("add_soft_clause",
             [](wcnf_storage& s, const std::vector<int>& lits, const py::object& weight_object) {
                 // A clause without literals is kept: every assignment pays its weight.
                 const double weight = to_weight(weight_object, "add_soft_clause");
                 // Weight conversion and weight check both precede the literals, so when both
                 // arguments are bad the caller hears about the weight first. Nothing has been
                 // stored at this point.
                 check_soft_weight(weight, "add_soft_clause");
                 // The argument to_clause(...) is evaluated before add_soft_clause is entered, so
                 // a bad literal raises while the storage is still unchanged.
                 s.add_soft_clause(to_clause(lits, "add_soft_clause"), weight);
                 follow_counts(s);
             })
        .def("add_hard_clause",
             [](wcnf_storage& s, const std::vector<int>& lits) {
                 const zb::zb_vector<int> clause = to_clause(lits, "add_hard_clause");
                 // Hard clauses take the same path as add_clause, literal by literal with a
                 // closing 0, and so carry no weight of their own.
                 for (int lit : clause) s.add_int(lit);
                 s.add_int(0);
                 follow_counts(s);
             })
        .def("merge",
             [](wcnf_storage& s, const std::shared_ptr<wcnf_storage>& other) {
                 // The argument has to be a wcnf_storage. Since this merge hides the inherited
                 // one, passing a plain cnf_storage raises TypeError; it can be wrapped first with
                 // wcnf_storage(cnf).
                 const bool merged = s.merge_ptr(other);
                 follow_counts(s);
                 return merged;
             })
        .def("to_string", [](const wcnf_storage& s) { return std::string(s.to_string()); })
        .def("check_weights_scale", &wcnf_storage::check_weights_scale);
    // follow_counts is local to this source file, so it is handed over as an argument to let the
    // batch functions apply the same count rule.
    register_clause_batches(storage, follow_counts);
}

void register_var_mapping(py::module_& m) {
    // Kept in a named variable so that register_var_blocks can add further methods to the same
    // Python class at the end.
    py::class_<zb::var_mapping, std::shared_ptr<zb::var_mapping>> mapping(m, "var_mapping");
    mapping.def(py::init<>())
        .def("add_var", &zb::var_mapping::add_var)
        .def("get_var_map", &zb::var_mapping::get_var_map)
        .def("set_var_map", &zb::var_mapping::set_var_map)
        .def("get_inverse_map", &zb::var_mapping::get_inverse_map)
        .def("get_serial_count", &zb::var_mapping::get_serial_count)
        .def("clear_data", &zb::var_mapping::clear_data)
        .def("build_inverse_map", &zb::var_mapping::build_inverse_map)
        .def("check_inverse_map", &zb::var_mapping::check_inverse_map)
        .def("get_var_index_name",
             [](const zb::var_mapping& map, u64 number) {
                 std::string name;
                 // The native call reports success by its return value and delivers the name
                 // through the reference. Python gets both as a tuple (found, name), and the name
                 // should be used only when found is true.
                 const bool found = map.get_var_index_name(number, name);
                 return std::make_pair(found, name);
             })
        .def("to_string", [](const zb::var_mapping& map, bool inverse) {
            std::string text;
            // The text is written into the caller's string, so the lambda supplies one and returns
            // it as the Python result.
            map.to_string(text, inverse);
            return text;
        });
    register_var_blocks(mapping);
}

}  // namespace

void register_sat_storages(py::module_& m) {
    register_propagator_data(m);
    register_soft_clause(m);
    // This call must stay ahead of register_wcnf_storage: pybind11 throws when a class names a
    // base that is not yet registered, and the module import would fail.
    register_cnf_storage(m);
    register_wcnf_storage(m);
    register_var_mapping(m);
}

}  // namespace zb::py_api
