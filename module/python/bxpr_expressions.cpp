// The expression classes of the submodule bxpr, their trampoline for Python
// subclasses of BaseExpr, and the checks of the kinds the constructors take.

#include <pybind11/stl.h>

#include <string>
#include <type_traits>
#include <vector>

#include "encoder/bxpr/array.h"
#include "encoder/bxpr/iter.h"
#include "module/python/bxpr_binding.h"

namespace zb::py_api {

namespace {

using bxpr::BaseExpr;
using bxpr::bx_t;
using Kind = BaseExpr::Kind;

// Calls the Python method `name` of a node made from Python, holding the
// interpreter lock. Without such a method (a method found only on BaseExpr
// itself, or one already running for this node, does not count) it fails
// with "Tried to call pure virtual function "BaseExpr::<name>"". An
// expression result of None is a conversion error, not an empty node.
template <class R, class... Args>
R call_python(const BaseExpr* self, const char* name, Args&&... args) {
    // Declared first, so the lock is given up last: method and result drop their Python references
    // while it is still held.
    py::gil_scoped_acquire gil;
    py::function method = py::get_override(self, name);
    if (!method) py::pybind11_fail(std::string("Tried to call pure virtual function \"BaseExpr::") + name + "\"");
    // An exception raised in the Python method leaves here as py::error_already_set and unwinds
    // through the library code that called the operation.
    py::object result = method(std::forward<Args>(args)...);
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        // Tested before the cast so that the error names the method, such as "BaseExpr::simplify
        // of a Python subclass returned None, not an expression".
        if constexpr (std::is_same_v<R, bx_t>)
            if (result.is_none())
                throw py::cast_error(std::string("BaseExpr::") + name + " of a Python subclass returned None, not an expression");
        return result.cast<R>();
    }
}

// Every BaseExpr made from Python. Each virtual operation calls the Python
// method of the same name. Texts and sets the library passes for writing
// reach Python as copies.
class PyBaseExpr : public BaseExpr, public py::trampoline_self_life_support {
public:
    // Tagged external: the library's walks call this node's operations
    // instead of treating it as a leaf.
    explicit PyBaseExpr(Kind k) : BaseExpr(k, bxpr::node_class::external) {}

    // The string is the name looked up in the Python class; a misspelt one compiles and fails only
    // when the operation is called.
    std::uint32_t depth() const override { return call_python<std::uint32_t>(this, "depth"); }
    std::uint32_t size() const override { return call_python<std::uint32_t>(this, "size"); }
    bool is_cnf() const override { return call_python<bool>(this, "is_cnf"); }
    bool is_dnf() const override { return call_python<bool>(this, "is_dnf"); }
    bx_t simplify() const override { return call_python<bx_t>(this, "simplify"); }
    bx_t to_binop() const override { return call_python<bx_t>(this, "to_binop"); }
    bx_t to_cnf() const override { return call_python<bx_t>(this, "to_cnf"); }
    bx_t to_dnf() const override { return call_python<bx_t>(this, "to_dnf"); }
    bx_t to_latop() const override { return call_python<bx_t>(this, "to_latop"); }
    bx_t to_posop() const override { return call_python<bx_t>(this, "to_posop"); }
    bx_t invert() const override { return call_python<bx_t>(this, "invert"); }
    bx_t tseytin(bxpr::Context& ctx, std::string const& prefix) const override {
        // The method gets the owning Python object when the context was made from Python and a
        // borrowed view otherwise; a view must not be used after the context is destroyed.
        return call_python<bx_t>(this, "tseytin", context_object(&ctx), prefix);
    }
    bx_t compose(bxpr::subst_map const& map) const override { return call_python<bx_t>(this, "compose", map); }
    // The name looked up is restrict_, with the underscore, whereas the registered classes offer
    // the operation to callers as restrict.
    bx_t restrict_(bxpr::point const& p) const override { return call_python<bx_t>(this, "restrict_", p); }
    void op_lsh(std::string& s) const override { call_python<void>(this, "op_lsh", std::string(s)); }
    void dot_node(std::string& s) const override { call_python<void>(this, "dot_node", std::string(s)); }
    void dot_edge(std::string& s) const override { call_python<void>(this, "dot_edge", std::string(s)); }
    bxpr::solution _sat() const override { return call_python<bxpr::solution>(this, "_sat"); }
    void insert_support_var(std::set<bxpr::var_t>& s) const override {
        call_python<void>(this, "insert_support_var", std::set<bxpr::var_t>(s));
    }
    void sat_iter_init(bxpr::sat_iter* it) const override {
        // Unlike the texts and sets, the iterator goes to Python by reference, so what the method
        // does to it reaches the caller's own object. Python does not own it and must not use it
        // after its life ends.
        call_python<void>(this, "sat_iter_init", py::cast(it, py::return_value_policy::reference));
    }
};

// A constructor given a kind its class cannot have raises ValueError.
void require_kind(bool ok, const char* cls, Kind k) {
    if (ok) return;
    // Reads the name from the registered Python class Kind, so a refused Atom reports "bxpr: Atom
    // cannot be made with the kind NOR". Kind has to be registered by then, or the cast itself
    // fails.
    py::object name = py::cast(k).attr("name");
    throw py::value_error(std::string("bxpr: ") + cls + " cannot be made with the kind " + py::str(name).cast<std::string>());
}

// The three range tests rely on the numeric order of Kind: constants up to ILL, then COMP and VAR,
// then the operators from NOR on. COMP, for example, is an atom kind but not a constant kind. An
// enumerator added in the wrong place would change what the constructors accept.
bool is_atom_kind(Kind k) { return k <= BaseExpr::VAR; }
bool is_constant_kind(Kind k) { return k <= BaseExpr::ILL; }
bool is_operator_kind(Kind k) { return k >= BaseExpr::NOR; }
// A new negative kind has to be added to this list, or the NegativeOperator constructor refuses
// it.
bool is_negative_kind(Kind k) {
    return k == BaseExpr::NOR || k == BaseExpr::NAND || k == BaseExpr::XNOR || k == BaseExpr::NEQ ||
           k == BaseExpr::NIMPL || k == BaseExpr::NITE;
}

// A literal made from Python owns its context too: the context lives as
// long as the literal does.
std::shared_ptr<bxpr::Context> literal_context(const std::shared_ptr<bxpr::Context>& ctx) {
    // None arrives here as an empty pointer, because the caster that refuses None covers
    // expression types and not Context. Without the test the literal would be built on a null
    // context pointer.
    if (!ctx) throw py::value_error("bxpr: a literal needs a context");
    return ctx;
}

// BaseExpr is registered with py::smart_holder, and pybind11 expects a derived class to use the
// same kind of holder as its base.
template <class C, class... Base>
using expr_class = py::class_<C, Base..., py::smart_holder>;

// The members every subclass registers again: the same virtual operations
// with self restricted to the subclass.
template <class C, class... Extra>
void bind_measures(py::class_<C, Extra...>& c) {
    // Because self is const C&, Atom.depth called with an operator node raises TypeError. The call
    // inside stays virtual, so the result is still that of the node's actual class.
    c.def("depth", [](const C& e) { return e.depth(); })
        .def("size", [](const C& e) { return e.size(); })
        .def("is_cnf", [](const C& e) { return e.is_cnf(); })
        .def("is_dnf", [](const C& e) { return e.is_dnf(); });
}

// Expands to def(...) without a leading dot, so it can follow one anywhere in a chain. #NAME makes
// the Python name equal to the C++ one.
#define BXPR_BIND_VIRTUAL(CLS, NAME) def(#NAME, [](const CLS& e) { return e.NAME(); })
// The macro above does not fit these two: they take an argument, and Python's restrict calls the
// C++ method restrict_.
#define BXPR_BIND_COMPOSE(CLS)                                                                       \
    def("compose", [](const CLS& e, const bxpr::subst_map& map) { return e.compose(map); })              \
        .def("restrict", [](const CLS& e, const bxpr::point& p) { return e.restrict_(p); })

// BaseExpr's members take self as a shared pointer: a node made from Python
// is tied to a shared owner only while one is loaded, and most operations
// need that owner (shared_from_this).
#define BXPR_BIND_SELF(NAME) def(#NAME, [](const bx_t& e) { return e->NAME(); })
// PYNAME is separate from NAME because several Python names can lead to one method: __or__ and
// __ror__ both call or_p. For a reflected name e is the right operand of the Python expression, so
// the operands reach the method in swapped order.
#define BXPR_BIND_SELF_AS(PYNAME, NAME, ARG) def(PYNAME, [](const bx_t& e, ARG a) { return e->NAME(a); })

// A library node answers these calls through its own virtual methods. For a Python subclass that
// lacks, say, depth, Python finds the depth bound here, the virtual call lands in
// PyBaseExpr::depth, and call_python fails because it finds no override.
void register_base(py::module_& m) {
    using vars = const std::vector<bxpr::var_t>&;
    // py::init_alias builds a PyBaseExpr even when BaseExpr itself is constructed from Python, so
    // such a node carries the external tag too.
    py::class_<BaseExpr, PyBaseExpr, py::smart_holder>(m, "BaseExpr")
        .def(py::init_alias<Kind>())
        .def_property_readonly("kind", &BaseExpr::get_kind)
        .def("__bytes__",
             [](const bx_t& e) {
                 std::string s = e->to_string_bind();
                 return py::bytes(s.data(), s.size());
             })
        .def("__str__",
             [](const bx_t& e) {
                 std::string s = e->to_string_bind();
                 // A null error mode means strict decoding: bytes that are not valid UTF-8 give a
                 // null result with UnicodeDecodeError set, which the next line passes on.
                 PyObject* text = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), nullptr);
                 if (text == nullptr) throw py::error_already_set();
                 // The decoder returned a new reference. Stealing it hands that count to the
                 // py::str; borrowing would add a second one and leak the object.
                 return py::reinterpret_steal<py::str>(text);
             })
        .def("__repr__", [](const bx_t& e) { return e->to_string_bind(); })
        .def("__invert__", [](const bx_t& e) { return e->invert(); })
        .BXPR_BIND_SELF_AS("__or__", or_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__ror__", or_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__and__", and_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__rand__", and_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__xor__", xor_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__rxor__", xor_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__add__", add_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__radd__", add_p, const bx_t&)
        .BXPR_BIND_SELF_AS("__mul__", mul_p, unsigned)
        .BXPR_BIND_SELF_AS("__rmul__", mul_p, unsigned)
        .def("get_kind", &BaseExpr::get_kind)
        .BXPR_BIND_SELF(not_)
        .def("to_string", [](const bx_t& e, std::string text) { return e->to_string(text); })
        .def("to_dot", [](const bx_t& e, std::string text) { return e->to_dot(text); })
        .BXPR_BIND_SELF(sat)
        .BXPR_BIND_SELF(to_nnf)
        .BXPR_BIND_SELF_AS("equiv", equiv, const bx_t&)
        .BXPR_BIND_SELF(support)
        .BXPR_BIND_SELF(degree)
        .BXPR_BIND_SELF_AS("expand", expand, vars)
        .BXPR_BIND_SELF_AS("smoothing", smoothing, vars)
        .BXPR_BIND_SELF_AS("consensus", consensus, vars)
        .BXPR_BIND_SELF_AS("derivative", derivative, vars)
        .BXPR_BIND_SELF(depth)
        .BXPR_BIND_SELF(size)
        .BXPR_BIND_SELF(is_cnf)
        .BXPR_BIND_SELF(is_dnf)
        .BXPR_BIND_SELF(simplify)
        .BXPR_BIND_SELF(to_binop)
        .BXPR_BIND_SELF(to_cnf)
        .BXPR_BIND_SELF(to_dnf)
        .BXPR_BIND_SELF(to_latop)
        .BXPR_BIND_SELF(to_posop)
        .BXPR_BIND_SELF(invert)
        .def("tseytin", [](const bx_t& e, bxpr::Context& c, const std::string& aux) { return e->tseytin(c, aux); })
        .BXPR_BIND_SELF_AS("compose", compose, const bxpr::subst_map&)
        .BXPR_BIND_SELF_AS("restrict", restrict_, const bxpr::point&)
        .def("restrict2", [](const bx_t& e, vars v, const std::vector<bxpr::const_t>& c) { return e->restrict2(v, c); });
}

#undef BXPR_BIND_SELF
#undef BXPR_BIND_SELF_AS

// Registration goes from base to derived, since pybind11 fails when a class names a base it does
// not know yet. Constructors that take a kind check it before building the node, because the class
// alone does not fix it.
void register_atoms(py::module_& m) {
    using namespace bxpr;
    expr_class<Atom, BaseExpr> atom(m, "Atom");
    atom.def(py::init([](Kind k) {
        require_kind(is_atom_kind(k), "Atom", k);
        return std::make_shared<Atom>(k);
    }));
    bind_measures(atom);
    atom.BXPR_BIND_VIRTUAL(Atom, simplify)
        .BXPR_BIND_VIRTUAL(Atom, to_binop)
        .BXPR_BIND_VIRTUAL(Atom, to_cnf)
        .BXPR_BIND_VIRTUAL(Atom, to_dnf)
        .BXPR_BIND_VIRTUAL(Atom, to_latop)
        .BXPR_BIND_VIRTUAL(Atom, to_posop)
        .def("tseytin", [](const Atom& e, Context& c, const std::string& aux) { return e.tseytin(c, aux); });

    expr_class<Constant, Atom>(m, "Constant")
        .def(py::init([](Kind k) {
            require_kind(is_constant_kind(k), "Constant", k);
            return std::make_shared<Constant>(k);
        }))
        .BXPR_BIND_COMPOSE(Constant);
    expr_class<Known, Constant>(m, "Known").def(py::init([](Kind k, bool value) {
        require_kind(k == BaseExpr::ZERO || k == BaseExpr::ONE, "Known", k);
        // Kind and value have to agree: Known(ONE, False) compares false with true and raises
        // ValueError, while Known(ZERO, False) compares false with false and passes.
        if (value != (k == BaseExpr::ONE)) throw py::value_error("bxpr: the value of a known constant differs from its kind");
        return std::make_shared<Known>(k, value);
    }));
    expr_class<Zero, Known>(m, "Zero").def(py::init<>()).BXPR_BIND_VIRTUAL(Zero, is_dnf);
    expr_class<One, Known>(m, "One").def(py::init<>()).BXPR_BIND_VIRTUAL(One, is_cnf);
    expr_class<Unknown, Constant>(m, "Unknown").def(py::init([](Kind k) {
        require_kind(k == BaseExpr::LOG || k == BaseExpr::ILL, "Unknown", k);
        return std::make_shared<Unknown>(k);
    }));
    expr_class<Logical, Unknown>(m, "Logical").def(py::init<>());
    expr_class<Illogical, Unknown>(m, "Illogical").def(py::init<>());

    expr_class<Literal, Atom>(m, "Literal")
        .def(py::init([](Kind k, const std::shared_ptr<Context>& ctx, std::uint32_t id) {
            require_kind(k == BaseExpr::COMP || k == BaseExpr::VAR, "Literal", k);
            auto keep = literal_context(ctx);
            // The literal is given only the raw pointer; the deleter's copy of keep holds the
            // context. The literal is deleted first and the deleter, with its share, goes
            // afterwards, so the context is still there during the literal's destructor.
            // std::make_shared would not do, as it takes no deleter.
            return std::shared_ptr<Literal>(new Literal(k, keep.get(), id), [keep](Literal* p) { delete p; });
        }))
        .BXPR_BIND_VIRTUAL(Literal, is_cnf)
        .BXPR_BIND_VIRTUAL(Literal, is_dnf)
        .def("__abs__",
             [](const Literal& l) -> bxpr::lit_t {
                 bx_t v = l.abs();
                 // static_pointer_cast makes no check of its own, so the kind is tested first; a
                 // result of another kind gives None in Python.
                 if (v && (v->get_kind() == BaseExpr::VAR || v->get_kind() == BaseExpr::COMP))
                     return std::static_pointer_cast<Literal const>(v);
                 return {};
             })
        .def("get_ctx", [](const Literal& l) { return context_object(l.get_ctx()); })
        .def("get_id", &Literal::get_id);
    expr_class<Complement, Literal>(m, "Complement")
        .def(py::init([](const std::shared_ptr<Context>& ctx, std::uint32_t id) {
            // The class fixes the kind, so only the context is checked. The deleter below keeps it
            // alive in the same way as for Literal.
            auto keep = literal_context(ctx);
            return std::shared_ptr<Complement>(new Complement(keep.get(), id), [keep](Complement* p) { delete p; });
        }))
        .BXPR_BIND_COMPOSE(Complement);
    expr_class<Variable, Literal>(m, "Variable")
        .def(py::init([](const std::shared_ptr<Context>& ctx, std::uint32_t id) {
            auto keep = literal_context(ctx);
            return std::shared_ptr<Variable>(new Variable(keep.get(), id), [keep](Variable* p) { delete p; });
        }))
        .BXPR_BIND_COMPOSE(Variable);
}

// Members of the normal-form classes: to_cnf, to_dnf, to_posop and, for the
// positive ones, to_binop and to_latop.
template <class C, class... Extra>
void bind_forms(py::class_<C, Extra...>& c, bool binop, bool latop) {
    // A flag is false where the direct base has already registered the operation: NegativeOperator
    // has to_binop and to_latop, so Nor passes false twice, while LatticeOperator has only
    // to_latop, so Or passes true and false.
    if (binop) c.BXPR_BIND_VIRTUAL(C, to_binop);
    c.BXPR_BIND_VIRTUAL(C, to_cnf).BXPR_BIND_VIRTUAL(C, to_dnf);
    if (latop) c.BXPR_BIND_VIRTUAL(C, to_latop);
    c.BXPR_BIND_VIRTUAL(C, to_posop);
}

// Operator comes first, then its two intermediate classes, then the concrete ones. The general
// classes take a kind and check it; a concrete class has its kind fixed by its type and takes only
// the simple flag and the operands.
void register_operators(py::module_& m) {
    using namespace bxpr;
    expr_class<Operator, BaseExpr> op(m, "Operator");
    op.def(py::init([](Kind k, bool simple, const std::vector<bx_t>& args) {
        require_kind(is_operator_kind(k), "Operator", k);
        return std::make_shared<Operator>(k, simple, args);
    }));
    bind_measures(op);
    // The lambda for get_args returns by value, since its deduced return type drops a reference;
    // changing the result in Python leaves the operator as it was.
    op.BXPR_BIND_VIRTUAL(Operator, simplify)
        .def("tseytin", [](const Operator& e, Context& c, const std::string& aux) { return e.tseytin(c, aux); })
        .BXPR_BIND_COMPOSE(Operator)
        .def("get_simple", &Operator::get_simple)
        .def("get_args", [](const Operator& e) { return e.get_args(); })
        .def("is_clause", &Operator::is_clause);

    expr_class<NegativeOperator, Operator>(m, "NegativeOperator")
        .def(py::init([](Kind k, bool simple, const std::vector<bx_t>& args) {
            // Narrower than the check in Operator: AND passes there but is refused here.
            require_kind(is_negative_kind(k), "NegativeOperator", k);
            return std::make_shared<NegativeOperator>(k, simple, args);
        }))
        .BXPR_BIND_VIRTUAL(NegativeOperator, to_binop)
        .BXPR_BIND_VIRTUAL(NegativeOperator, to_latop);
    expr_class<LatticeOperator, Operator>(m, "LatticeOperator")
        .def(py::init([](Kind k, bool simple, const std::vector<bx_t>& args) {
            require_kind(k == BaseExpr::OR || k == BaseExpr::AND, "LatticeOperator", k);
            return std::make_shared<LatticeOperator>(k, simple, args);
        }))
        .BXPR_BIND_VIRTUAL(LatticeOperator, to_latop);

    // The tag carries the class as a type only, so no node is built to select it;
    // decltype(tag)::type gets the class back inside the generic lambda.
    auto negative = [&m](auto tag, const char* name) {
        using C = typename decltype(tag)::type;
        expr_class<C, NegativeOperator> c(m, name);
        c.def(py::init<bool, const std::vector<bx_t>&>());
        bind_forms(c, false, false);
    };
    negative(std::type_identity<Nor>{}, "Nor");
    negative(std::type_identity<Nand>{}, "Nand");
    negative(std::type_identity<Xnor>{}, "Xnor");

    // Besides the forms, these classes register is_cnf and is_dnf again, so Or.is_cnf refuses an
    // And as self.
    auto lattice = [&m](auto tag, const char* name) {
        using C = typename decltype(tag)::type;
        expr_class<C, LatticeOperator> c(m, name);
        c.def(py::init<bool, const std::vector<bx_t>&>())
            .BXPR_BIND_VIRTUAL(C, is_cnf)
            .BXPR_BIND_VIRTUAL(C, is_dnf);
        bind_forms(c, true, false);
        c.def_static("identity", &C::identity).def_static("dominator", &C::dominator);
    };
    lattice(std::type_identity<Or>{}, "Or");
    lattice(std::type_identity<And>{}, "And");

    // Xor and Equal derive straight from Operator, which registers neither to_binop nor to_latop,
    // so both flags are true for them.
    expr_class<Xor, Operator> x(m, "Xor");
    x.def(py::init<bool, const std::vector<bx_t>&>());
    bind_forms(x, true, true);
    // There is no dominator to register: no operand value fixes the result of an exclusive or
    // whatever the others are.
    x.def_static("identity", &Xor::identity);
    negative(std::type_identity<Unequal>{}, "Unequal");
    expr_class<Equal, Operator> eq(m, "Equal");
    eq.def(py::init<bool, const std::vector<bx_t>&>());
    bind_forms(eq, true, true);

    // The operands are separate parameters instead of a list, so pybind11 itself enforces their
    // number: two here and for Implies, three for the if-then-else pair. Another count raises
    // TypeError.
    expr_class<NotImplies, NegativeOperator> nimpl(m, "NotImplies");
    nimpl.def(py::init<bool, const bx_t&, const bx_t&>());
    bind_forms(nimpl, false, false);
    expr_class<Implies, Operator> impl(m, "Implies");
    impl.def(py::init<bool, const bx_t&, const bx_t&>());
    bind_forms(impl, true, true);
    expr_class<NotIfThenElse, NegativeOperator> nite(m, "NotIfThenElse");
    nite.def(py::init<bool, const bx_t&, const bx_t&, const bx_t&>());
    bind_forms(nite, false, false);
    expr_class<IfThenElse, Operator> ite(m, "IfThenElse");
    ite.def(py::init<bool, const bx_t&, const bx_t&, const bx_t&>());
    bind_forms(ite, true, true);
}

#undef BXPR_BIND_VIRTUAL
#undef BXPR_BIND_COMPOSE

}  // namespace

// The base has to come first because the other two groups derive from it. Kind and Context come
// from register_bxpr_context and must be registered before the constructors and context arguments
// here are used.
void register_bxpr_expressions(py::module_& m) {
    register_base(m);
    register_atoms(m);
    register_operators(m);
}

}  // namespace zb::py_api
