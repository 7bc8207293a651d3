// Clause databases of the submodule pbct, with the trampoline through which
// Python subclasses of ClauseDatabase receive clauses, and weighted
// literals.

#include <pybind11/stl.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "encoder/pb/clause_database.h"
#include "encoder/pb/pb_constraint.h"
#include "module/python/pbct_binding.h"

namespace zb::py_api {

namespace {

using clause = std::vector<int>;

// Every ClauseDatabase made from Python: the final clause of add_clause
// reaches the Python method addClauseIntern as a new list of ints.
class PyClauseDatabase : public ClauseDatabase, public py::trampoline_self_life_support {
public:
    using ClauseDatabase::ClauseDatabase;
    // Called by the native side, not from Python: add_clause and the other adding methods run in
    // C++, and a clause they pass on through this virtual method lands in the Python subclass.
    void addClauseIntern(const clause& c) override {
        // The macro takes the GIL, looks for a Python method of the quoted name and calls it with
        // the clause converted to a list, so edits to that list do not reach c. If the Python
        // class defines no such method, pybind11 raises a RuntimeError: an instance without
        // addClauseIntern can be built, but fails when the first clause arrives here.
        PYBIND11_OVERRIDE_PURE_NAME(void, ClauseDatabase, "addClauseIntern", addClauseIntern, c);
    }
};

// Turns the native out-parameter style into a return value, since a Python str cannot be filled in
// place. It is a template so that each class binds its own to_string for __repr__ and __str__.
template <class D>
std::string database_text(const D& db) {
    std::string text;
    db.to_string(text);
    return text;
}

// The weight, " ~" before the literal of a negative weight or " " else, and
// the literal, cut to 42 characters.
std::string weighted_lit_text(const PBL::WeightedLit& w) {
    // 42 characters plus the terminating null; snprintf cuts and terminates within that size.
    // Weight -3 with literal 5 gives "-3 ~5", weight 3 with literal 5 gives "3 5". The sign of the
    // weight alone decides the "~", so weight -3 with literal -5 reads "-3 ~-5".
    char buffer[43];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 "%s%d", w.weight, w.weight < 0 ? " ~" : " ", w.lit);
    return buffer;
}

// Literal 0 names no variable and -2^31 has no complement in an int: both
// would reach the encoders as a broken literal.
int checked_literal(int lit) {
    if (lit == 0 || lit == INT32_MIN)
        throw py::value_error("pbct: a weighted literal needs a nonzero literal within -2147483647..2147483647, not " +
                              std::to_string(lit));
    // Handed back unchanged, so the constructor and the lit setter can check the value in the same
    // expression that uses it, before any object is made or changed.
    return lit;
}

void register_databases(py::module_& m) {
    using config_ptr = std::shared_ptr<PBConfigClass>;
    // init_alias builds a PyClauseDatabase even when Python instantiates the class directly, so
    // addClauseIntern is always looked up in Python. The smart_holder together with
    // trampoline_self_life_support keeps the Python half, which holds the override, alive while
    // C++ owns the object.
    py::class_<ClauseDatabase, PyClauseDatabase, py::smart_holder>(m, "ClauseDatabase")
        .def(py::init_alias<>())
        .def(py::init_alias<const config_ptr&>())
        .def("add_conditional", &ClauseDatabase::addConditional)
        .def("add_conditionals", &ClauseDatabase::addConditionals)
        .def("get_conditionals", [](ClauseDatabase& db) { return db.getConditionals(); })
        .def("add_clause", &ClauseDatabase::add_clause)
        .def("add_unsat", &ClauseDatabase::addUnsat)
        .def("is_set_to_unsat", &ClauseDatabase::isSetToUnsat)
        .def("delete_is_set_to_unsat_flag", &ClauseDatabase::deleteIsSetToUnsatFlag)
        .def("add_clauses", &ClauseDatabase::addClauses)
        .def("__repr__", &database_text<ClauseDatabase>)
        .def("__str__", &database_text<ClauseDatabase>)
        .def("to_string", [](const ClauseDatabase& db, std::string text) { db.to_string(text); });

    // Must come after ClauseDatabase, because pybind11 refuses a class whose base is not
    // registered. No trampoline is given here, so a Python subclass that defines addClauseIntern
    // does not change what the native code calls. get_clauses returns by value, which makes the
    // Python list a copy.
    py::class_<VectorClauseDatabase, ClauseDatabase, py::smart_holder>(m, "VectorClauseDatabase")
        .def(py::init<>())
        .def(py::init<const config_ptr&>())
        .def("get_clauses", [](const VectorClauseDatabase& db) { return db.getClauses(); })
        .def("print_formula", &VectorClauseDatabase::printFormula)
        .def("clear_database", &VectorClauseDatabase::clearDatabase)
        .def("reset_internal_unsat_state", &VectorClauseDatabase::resetInternalUnsatState)
        .def("__repr__", &database_text<VectorClauseDatabase>)
        .def("__str__", &database_text<VectorClauseDatabase>)
        .def("to_string", [](const VectorClauseDatabase& db, std::string text) { db.to_string(text); });
}

void register_weighted_lit(py::module_& m) {
    using PBL::WeightedLit;
    // The comparisons are marked is_operator, so an operand of another type yields NotImplemented
    // rather than a TypeError: comparing a WeightedLit with 3 by == is simply False. As __eq__ is
    // defined without __hash__, pybind11 makes the class unhashable, and its objects cannot be
    // dict keys or set members.
    py::class_<WeightedLit, std::shared_ptr<WeightedLit>>(m, "WeightedLit")
        .def(py::init<>())
        .def(py::init([](int lit, std::int64_t weight) { return WeightedLit(checked_literal(lit), weight); }))
        .def(py::init<const WeightedLit&>())
        .def_property(
            "lit", [](const WeightedLit& w) { return w.lit; },
            [](WeightedLit& w, int lit) { w.lit = checked_literal(lit); })
        .def_readwrite("weight", &WeightedLit::weight)
        .def(
            "__lt__", [](const WeightedLit& a, const WeightedLit& b) { return a < b; }, py::is_operator())
        .def(
            "__gt__", [](const WeightedLit& a, const WeightedLit& b) { return a > b; }, py::is_operator())
        .def(
            "__eq__", [](const WeightedLit& a, const WeightedLit& b) { return a == b; }, py::is_operator())
        .def(
            "__ne__", [](const WeightedLit& a, const WeightedLit& b) { return a != b; }, py::is_operator())
        .def_static("comp_variable_asc", &WeightedLit::compVariable_asc)
        .def_static("comp_variable_des", &WeightedLit::compVariable_des)
        .def_static("comp_variable_des_var", &WeightedLit::compVariable_des_var)
        .def("__repr__", &weighted_lit_text)
        .def("__str__", &weighted_lit_text)
        .def("to_string", [](const WeightedLit& w, std::string text) { text += weighted_lit_text(w); });
}

}  // namespace

void register_pbct_databases(py::module_& m) {
    register_databases(m);
    register_weighted_lit(m);
}

}  // namespace zb::py_api
