// The OPB parser, the encoder, the constraint classes and the
// auxiliary-variable manager of the submodule pbct.

#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "encoder/pb/opb_parser.h"
#include "encoder/pb/pb2cnf.h"
#include "module/python/pbct_binding.h"

namespace zb::py_api {

namespace {

using PBL::Comparator;
using PBL::PBConstraint;
using PBL::WeightedLit;
using config_ptr = std::shared_ptr<PBConfigClass>;
using lits = std::vector<WeightedLit>;
using formula = std::vector<std::vector<int>>;

// An auxiliary-variable manager made from Python. It records the variables
// it hands out into a list of its own, never into a list the caller passed
// (which exists only during the call).
class recording_aux_manager : public AuxVarManager {
public:
    // Hands the first variable number to the base class and leaves the record empty. The number is
    // not tested here: the Python constructor in register_aux_manager does that with
    // require_variable before it creates the object.
    explicit recording_aux_manager(int first) : AuxVarManager(first) {}
    std::vector<int> record;
};

// Turns a to_string that writes into a caller's string into a function that returns the text,
// which is the form __str__ and __repr__ need. It starts from an empty string, so the result holds
// just what the object writes.
template <class C>
std::string text_of(const C& c) {
    std::string s;
    c.to_string(s);
    return s;
}

// The same adapter for to_string2, the second text form. PBConstraint and IncPBConstraint use it
// for __repr__, so repr() and str() of those classes go through different native methods.
template <class C>
std::string text2_of(const C& c) {
    std::string s;
    c.to_string2(s);
    return s;
}

// Binds the OPB parser. The result of a run stays in the parser object: after parse_file, the
// getters for the largest variable, the objective and the flag are asked of that same object.
void register_parser(py::module_& m) {
    py::class_<PBParser, std::shared_ptr<PBParser>>(m, "PBParser")
        .def(py::init<>())
        // A file that cannot be read raises OSError, one that is no OPB
        // (empty, binary, malformed) ValueError; the flag of is_ok() is set
        // either way.
        .def("parse_file",
             [](PBParser& p, const std::string& name) {
                 // A failure is reported through the parser's flag, not by a C++ exception, so the
                 // result is held back until isOk() has been asked. Returning it at once would
                 // hand Python the constraints of a failed run as if they were complete.
                 auto constraints = p.parseFile(name);
                 if (p.isOk()) return constraints;
                 if (p.wasUnreadable()) {
                     // pybind11 has no ready C++ exception class for OSError, so the Python error
                     // is set by hand. It must be set before error_already_set is constructed,
                     // because that constructor picks up the error pending in the interpreter.
                     py::set_error(PyExc_OSError, p.getError().c_str());
                     throw py::error_already_set();
                 }
                 // The file name is put in front of the parser's text, so the message tells which
                 // input was malformed; the OSError above carries the parser's text alone.
                 throw py::value_error(name + ": " + p.getError());
             })
        .def("get_max_var_id", &PBParser::getMaxVarID)
        .def("get_obj_constraint", &PBParser::getObjConstraint)
        .def("has_objective_function", &PBParser::hasObjectiveFunction)
        .def("is_ok", &PBParser::isOk);
}

// Binds the encoder. The list-based methods take Python lists of weights and literals, which
// pybind11 copies into vectors for the call, and return the native result. encode_inc_inital and
// encode2 are bound directly, so their arguments must be objects of the native types.
void register_encoder(py::module_& m) {
    // The formula of the list-based entries is a copy for the call: the
    // clauses written into it stay on the native side.
    py::class_<PB2CNF, std::shared_ptr<PB2CNF>>(m, "pb2cnf")
        .def(py::init<>())
        .def(py::init<const config_ptr&>())
        // The statistic is shared, so it lives as long as the encoder does.
        .def(py::init<const config_ptr&, const std::shared_ptr<statistic>&>())
        .def("encode_at_most_k",
             [](PB2CNF& e, const std::vector<int>& l, std::int64_t k, formula f, int first) {
                 // f is a by-value parameter, which gives the encoder a vector it can modify. The
                 // caller's Python list is not changed, and the return value is what comes back
                 // from the call.
                 return e.encodeAtMostK(l, k, f, first);
             })
        .def("encode_at_least_K",
             [](PB2CNF& e, const std::vector<int>& l, std::int64_t k, formula f, int first) {
                 return e.encodeAtLeastK(l, k, f, first);
             })
        .def("encode_leq",
             [](PB2CNF& e, const std::vector<std::int64_t>& w, const std::vector<int>& l, std::int64_t bound, formula f,
                int first) { return e.encodeLeq(w, l, bound, f, first); })
        .def("encode_geq",
             [](PB2CNF& e, const std::vector<std::int64_t>& w, const std::vector<int>& l, std::int64_t bound, formula f,
                int first) { return e.encodeGeq(w, l, bound, f, first); })
        .def("encode_both",
             [](PB2CNF& e, const std::vector<std::int64_t>& w, const std::vector<int>& l, std::int64_t leq,
                std::int64_t geq, formula f, int first) { return e.encodeBoth(w, l, leq, geq, f, first); })
        .def("encode_inc_inital", &PB2CNF::encodeIncInital)
        .def("encode2", &PB2CNF::encode2);
}

// Binds the four constraint classes. The order matters: pybind11 needs a base class registered
// before a class that names it as its base, so PBConstraint comes before SimplePBConstraint and
// that one before IncSimplePBConstraint. Moving a derived class up would make the import fail.
void register_constraints(py::module_& m) {
    // The constructors with three arguments take one bound for the comparator, those with four
    // take two. The lambdas for conditionals and weighted literals return by value, so Python gets
    // a list of its own: editing it does not change the constraint, which is done with
    // add_conditional and the other modifying methods.
    py::class_<PBConstraint, std::shared_ptr<PBConstraint>>(m, "PBConstraint")
        .def(py::init<>())
        .def(py::init<const PBConstraint&>())
        .def(py::init<const lits&, Comparator, std::int64_t>())
        .def(py::init<const lits&, Comparator, std::int64_t, std::int64_t>())
        .def("add_conditional", &PBConstraint::addConditional)
        .def("add_conditionals", &PBConstraint::addConditionals)
        .def("clear_conditionals", &PBConstraint::clearConditionals)
        .def("get_conditionals", [](const PBConstraint& c) { return c.getConditionals(); })
        .def("weighted_literals", [](const PBConstraint& c) { return c.getWeightedLiterals(); })
        .def("get_weighted_literals", [](const PBConstraint& c) { return c.getWeightedLiterals(); })
        .def("get_leq", &PBConstraint::getLeq)
        .def("get_geq", &PBConstraint::getGeq)
        .def("set_leq", &PBConstraint::setLeq)
        .def("set_geq", &PBConstraint::setGeq)
        .def("get_comparator", &PBConstraint::getComparator)
        .def("set_comparator", &PBConstraint::setComparator)
        .def("get_leq_constraint", &PBConstraint::getLeqConstraint)
        .def("get_geq_constraint", &PBConstraint::getGeqConstraint)
        .def("get_min_sum", &PBConstraint::getMinSum)
        .def("get_max_sum", &PBConstraint::getMaxSum)
        .def("get_n", &PBConstraint::getN)
        .def("print_geq", &PBConstraint::printGeq)
        .def("print", &PBConstraint::print)
        .def("print_nonl", &PBConstraint::printNoNL)
        .def("to_string", [](const PBConstraint& c, std::string text) { c.to_string(text); })
        .def("to_string2", [](const PBConstraint& c, std::string text) { c.to_string2(text); })
        .def("__str__", &text_of<PBConstraint>)
        .def("__repr__", &text2_of<PBConstraint>);

    // Derives from PBConstraint in Python as well, so methods such as get_leq or add_conditional
    // are inherited and an instance is accepted where a PBConstraint is expected. The names
    // defined again here hide those of the base class. Unlike there, __str__ and __repr__ both use
    // to_string.
    py::class_<SimplePBConstraint, PBConstraint, std::shared_ptr<SimplePBConstraint>>(m, "SimplePBConstraint")
        .def(py::init<>())
        .def(py::init<const SimplePBConstraint&>())
        .def(py::init<std::int64_t, std::int64_t, PBTYPE, const lits&, Comparator, std::int64_t>())
        .def(py::init<std::int64_t, std::int64_t, PBTYPE, const lits&, Comparator, std::int64_t, std::int64_t>())
        .def("get_type", &SimplePBConstraint::getType)
        .def("get_max_weight", &SimplePBConstraint::getMaxWeight)
        .def("get_max_sum", &SimplePBConstraint::getMaxSum)
        .def("print", &SimplePBConstraint::print)
        .def("print_nonl", &SimplePBConstraint::printNoNL)
        .def("to_string", [](const SimplePBConstraint& c, std::string text) { c.to_string(text); })
        .def("__str__", &text_of<SimplePBConstraint>)
        .def("__repr__", &text_of<SimplePBConstraint>);

    // Adds the two methods that encode a new bound and inherits the rest, including the text
    // methods, from SimplePBConstraint. Its constructors take three integers before the type where
    // the base class takes two, so argument lists cannot be carried over unchanged.
    py::class_<IncSimplePBConstraint, SimplePBConstraint, std::shared_ptr<IncSimplePBConstraint>>(m,
                                                                                               "IncSimplePBConstraint")
        .def(py::init<>())
        .def(py::init<const IncSimplePBConstraint&>())
        .def(py::init<std::int64_t, std::int64_t, std::int64_t, PBTYPE, const lits&, Comparator, std::int64_t>())
        .def(py::init<std::int64_t, std::int64_t, std::int64_t, PBTYPE, const lits&, Comparator, std::int64_t,
                      std::int64_t>())
        .def("encode_new_geq", &IncSimplePBConstraint::encodeNewGeq)
        .def("encode_new_leq", &IncSimplePBConstraint::encodeNewLeq);

    // Has no registered base class, so it binds its whole interface itself and is not accepted
    // where a PBConstraint is expected. It offers getters for both bounds but, unlike
    // PBConstraint, no set_leq or set_geq.
    py::class_<IncPBConstraint, std::shared_ptr<IncPBConstraint>>(m, "IncPBConstraint")
        .def(py::init<>())
        .def(py::init<const IncPBConstraint&>())
        .def(py::init<const lits&, Comparator, std::int64_t>())
        .def(py::init<const lits&, Comparator, std::int64_t, std::int64_t>())
        .def("add_conditional", &IncPBConstraint::addConditional)
        .def("add_conditionals", &IncPBConstraint::addConditionals)
        .def("clear_conditionals", &IncPBConstraint::clearConditionals)
        .def("get_conditionals", [](const IncPBConstraint& c) { return c.getConditionals(); })
        .def("get_weighted_literals", [](const IncPBConstraint& c) { return c.getWeightedLiterals(); })
        .def("get_leq", &IncPBConstraint::getLeq)
        .def("get_geq", &IncPBConstraint::getGeq)
        .def("get_comparator", &IncPBConstraint::getComparator)
        .def("set_comparator", &IncPBConstraint::setComparator)
        .def("get_leq_constraint", &IncPBConstraint::getLeqConstraint)
        .def("get_geq_constraint", &IncPBConstraint::getGeqConstraint)
        .def("get_inc_simple_pb_constraint", &IncPBConstraint::getIncSimplePBConstraint)
        .def("set_inc_simple_pb_constraint", &IncPBConstraint::setIncSimplePBConstraint)
        .def("set_leq_inc_simple_pb_constraint", &IncPBConstraint::setLeqIncSimplePBConstraint)
        .def("set_geq_inc_simple_pb_constraint", &IncPBConstraint::setGeqIncSimplePBConstraint)
        .def("encode_new_leq", &IncPBConstraint::encodeNewLeq)
        .def("encode_new_geq", &IncPBConstraint::encodeNewGeq)
        .def("get_non_inc_constraint", &IncPBConstraint::getNonIncConstraint)
        .def("get_n", &IncPBConstraint::getN)
        .def("print", &IncPBConstraint::print)
        .def("to_string", [](const IncPBConstraint& c, std::string text) { c.to_string(text); })
        .def("to_string2", [](const IncPBConstraint& c, std::string text) { c.to_string2(text); })
        .def("__str__", &text_of<IncPBConstraint>)
        .def("__repr__", &text2_of<IncPBConstraint>);
}

// Variables are numbered from 1: a manager starting lower would hand out
// variable 0 and then the caller's own input variables as auxiliaries.
void require_variable(int v, const char* what) {
    // Raises ValueError for 0 and for negative numbers; 1 is the smallest value that passes. For
    // the constructor argument 0 the text reads "pbct: the first auxiliary variable must be at
    // least 1, not 0".
    if (v < 1) throw py::value_error(std::string("pbct: ") + what + " must be at least 1, not " + std::to_string(v));
}

// Gets at the record of a manager that Python knows by its base type. The static_cast has no
// runtime check, so it holds as long as each AuxVarManager that reaches Python really is a
// recording_aux_manager. A new binding that returned a plain AuxVarManager would make the
// recording methods undefined behaviour.
recording_aux_manager& recorder(AuxVarManager& aux) {
    // Every manager of Python is made by the constructor below.
    return static_cast<recording_aux_manager&>(aux);
}

// Binds the manager under its base type, so native methods that take an AuxVarManager accept it,
// while the objects created here are of the recording class. The same lower limit of 1 applies
// when a manager is created and when it is reset.
void register_aux_manager(py::module_& m) {
    py::class_<AuxVarManager, std::shared_ptr<AuxVarManager>>(m, "AuxVarManager")
        .def(py::init([](int first) -> std::shared_ptr<AuxVarManager> {
            // Tested before the object is created, so a refused number leaves no manager behind.
            require_variable(first, "the first auxiliary variable");
            return std::make_shared<recording_aux_manager>(first);
        }))
        .def("get_variable", &AuxVarManager::getVariable)
        .def("free_variable", &AuxVarManager::freeVariable)
        .def("free_variables", &AuxVarManager::freeVariables)
        .def("free_variables2", [](AuxVarManager& aux, std::vector<int> vars) { aux.freeVariables2(vars); })
        .def("get_biggest_returned_aux_var", &AuxVarManager::getBiggestReturnedAuxVar)
        // Recording starts from a copy of the given list; stopping hands the
        // record back.
        .def("start_remember_returned_variables",
             [](AuxVarManager& aux, std::vector<int> start) {
                 // r refers to the caller's manager itself, not to a copy, so the list filled
                 // below is the one that the stop method later reads.
                 auto& r = recorder(aux);
                 // The list is put in place before its address is handed over. Starting again
                 // replaces whatever an earlier recording left in it.
                 r.record = std::move(start);
                 // The native side gets a pointer to a member of the manager, so the target lives
                 // as long as the manager does. A pointer to the parameter start would dangle as
                 // soon as this call returned.
                 r.startRememberReturnedVariables(&r.record);
             })
        .def("stop_rememer_returned_variables",
             [](AuxVarManager& aux) {
                 auto& r = recorder(aux);
                 // Recording ends before the list is moved away, so the manager is no longer
                 // writing to it when its contents leave.
                 r.stopRememerReturnedVariables();
                 // The lambda returns by value, so the move transfers the contents into the result
                 // without copying them and leaves the record empty. The next start assigns a new
                 // list.
                 return std::move(r.record);
             })
        .def("reset_aux_vars_to", [](AuxVarManager& aux, int v) {
            // Tested before the reset, so a refused number leaves the manager's numbering as it
            // was.
            require_variable(v, "the next auxiliary variable");
            aux.resetAuxVarsTo(v);
        });
}

}  // namespace

// Registers the four groups on the submodule. pybind11 looks up argument and result types when a
// method is called, so the parser may be registered ahead of the constraint classes; the order
// inside register_constraints, by contrast, is fixed by the base classes.
void register_pbct_constraints(py::module_& m) {
    register_parser(m);
    register_encoder(m);
    register_constraints(m);
    register_aux_manager(m);
}

}  // namespace zb::py_api
