#pragma once
// Boolean expressions held as a graph of immutable shared nodes.
//
// Leaves are the four constants and the literals of a variable Context;
// inner nodes are the twelve operator classes. Every node lives behind a
// std::shared_ptr<BaseExpr const>; operations never change a node and return
// either the node itself or new nodes that share the unchanged parts. Walks
// over the graph use explicit stacks, so deep expressions do not exhaust the
// C stack, and the destruction of a long chain of nodes is iterative too.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bxpr {

class BaseExpr;
class Constant;
class Literal;
class Variable;
class Operator;
class Context;
class sat_iter;
class Array;

using bx_t = std::shared_ptr<BaseExpr const>;
using const_t = std::shared_ptr<Constant const>;
using lit_t = std::shared_ptr<Literal const>;
using var_t = std::shared_ptr<Variable const>;
using op_t = std::shared_ptr<Operator const>;

// A variable assignment: each value is zero() or one().
using point = std::map<var_t, const_t>;
// {satisfiable, a satisfying point when satisfiable}.
using solution = std::pair<bool, std::optional<point>>;
using var2op_p = std::pair<var_t, op_t>;
using subst_map = std::map<var_t, bx_t>;

// The concrete class of a node. Nodes built through the plain base classes
// (possible from Python) are `plain`; algorithms dispatch on this tag, so a
// malformed kind never makes them read fields a node does not have. An
// `external` node implements the virtual operations itself (a node class
// written in Python): the walks call its operations instead of treating it
// as a leaf.
enum class node_class : std::uint8_t {
    plain_atom,
    plain_literal,
    plain_operator,
    external,
    zero,
    one,
    logical,
    illogical,
    complement,
    variable,
    nor,
    or_,
    nand,
    and_,
    xnor,
    xor_,
    neq,
    eq,
    nimpl,
    impl,
    nite,
    ite,
};

class BaseExpr : public std::enable_shared_from_this<BaseExpr> {
public:
    enum Kind : std::uint32_t {
        ZERO = 0,
        ONE = 1,
        LOG = 4,
        ILL = 6,
        COMP = 8,
        VAR = 9,
        NOR = 16,
        OR = 17,
        NAND = 18,
        AND = 19,
        XNOR = 20,
        XOR = 21,
        NEQ = 22,
        EQ = 23,
        NIMPL = 24,
        IMPL = 25,
        NITE = 26,
        ITE = 27,
    };

    explicit BaseExpr(Kind k) : kind_(k) {}
    virtual ~BaseExpr() = default;
    BaseExpr(BaseExpr const&) = delete;
    BaseExpr& operator=(BaseExpr const&) = delete;

    Kind get_kind() const { return kind_; }
    node_class get_class() const { return cls_; }

    // Longest path to a leaf; operators add one per level.
    virtual std::uint32_t depth() const;
    // Number of distinct nodes of the graph (a shared node counts once).
    virtual std::uint32_t size() const;
    virtual bool is_cnf() const;
    virtual bool is_dnf() const;
    virtual bx_t simplify() const;
    virtual bx_t to_binop() const;
    virtual bx_t to_cnf() const;
    virtual bx_t to_dnf() const;
    virtual bx_t to_latop() const;
    virtual bx_t to_posop() const;
    // Complement one level deep; empty when the node has none.
    virtual bx_t invert() const;
    virtual bx_t tseytin(Context& ctx, std::string const& prefix) const;
    virtual bx_t compose(subst_map const& m) const;
    virtual bx_t restrict_(point const& p) const;
    // Appends the text form of this one node (operators: the whole tree).
    virtual void op_lsh(std::string& s) const;
    virtual void dot_node(std::string& s) const;
    virtual void dot_edge(std::string& s) const;
    virtual solution _sat() const;
    virtual void insert_support_var(std::set<var_t>& s) const;
    virtual void sat_iter_init(sat_iter* it) const;

    bx_t not_() const;
    bx_t or_p(bx_t const& b) const;
    bx_t and_p(bx_t const& b) const;
    bx_t xor_p(bx_t const& b) const;
    std::unique_ptr<Array> add_p(bx_t const& b) const;
    std::unique_ptr<Array> mul_p(unsigned n) const;

    bool to_string(std::string& s) const;
    std::string to_string_bind() const;
    bool to_dot(std::string& s) const;
    solution sat() const;
    bool equiv(bx_t const& other) const;
    bx_t to_nnf() const;
    std::set<var_t> support() const;
    std::uint32_t degree() const;
    bx_t expand(std::vector<var_t> const& vars) const;
    bx_t smoothing(std::vector<var_t> const& vars) const;
    bx_t consensus(std::vector<var_t> const& vars) const;
    bx_t derivative(std::vector<var_t> const& vars) const;
    bx_t restrict2(std::vector<var_t> const& vars, std::vector<const_t> const& consts) const;

protected:
    BaseExpr(Kind k, node_class c) : kind_(k), cls_(c) {}

private:
    Kind kind_;
    node_class cls_ = node_class::plain_atom;
    friend class Operator;
};

class Atom : public BaseExpr {
public:
    explicit Atom(Kind k) : BaseExpr(k, node_class::plain_atom) {}

protected:
    Atom(Kind k, node_class c) : BaseExpr(k, c) {}
};

class Constant : public Atom {
public:
    explicit Constant(Kind k) : Atom(k) {}

protected:
    Constant(Kind k, node_class c) : Atom(k, c) {}
};

class Known : public Constant {
public:
    Known(Kind k, bool v) : Constant(k), value_(v) {}
    bool get_value() const { return value_; }

protected:
    Known(Kind k, bool v, node_class c) : Constant(k, c), value_(v) {}

private:
    bool value_;
};

class Zero final : public Known {
public:
    Zero() : Known(ZERO, false, node_class::zero) {}
};

class One final : public Known {
public:
    One() : Known(ONE, true, node_class::one) {}
};

class Unknown : public Constant {
public:
    explicit Unknown(Kind k) : Constant(k) {}

protected:
    Unknown(Kind k, node_class c) : Constant(k, c) {}
};

class Logical final : public Unknown {
public:
    Logical() : Unknown(LOG, node_class::logical) {}
};

class Illogical final : public Unknown {
public:
    Illogical() : Unknown(ILL, node_class::illogical) {}
};

// A variable or its complement. The context pointer is not owned; when the
// context is destroyed it clears the pointer of every literal it made, so a
// literal that outlives its context prints no name instead of reading freed
// memory.
class Literal : public Atom {
public:
    Literal(Kind k, Context* ctx, std::uint32_t id) : Atom(k, node_class::plain_literal), ctx_(ctx), id_(id) {}
    Context* get_ctx() const { return ctx_; }
    std::uint32_t get_id() const { return id_; }
    // The variable of this literal; empty for a plain literal or when the
    // context no longer knows it.
    virtual bx_t abs() const { return {}; }

protected:
    Literal(Kind k, Context* ctx, std::uint32_t id, node_class c) : Atom(k, c), ctx_(ctx), id_(id) {}

private:
    mutable Context* ctx_;
    std::uint32_t id_;
    friend class Context;
};

class Complement final : public Literal {
public:
    Complement(Context* ctx, std::uint32_t id) : Literal(COMP, ctx, id, node_class::complement) {}
    bx_t abs() const override;
};

class Variable final : public Literal {
public:
    Variable(Context* ctx, std::uint32_t id) : Literal(VAR, ctx, id, node_class::variable) {}
    bx_t abs() const override { return shared_from_this(); }
};

bool operator<(lit_t const& a, lit_t const& b);
struct lit_less {
    bool operator()(lit_t const& a, lit_t const& b) const { return a < b; }
};
using lit_set = std::set<lit_t, lit_less>;

class Operator : public BaseExpr {
public:
    Operator(Kind k, bool simple, std::vector<bx_t> const& args);
    ~Operator() override;

    bool get_simple() const { return simple_; }
    std::vector<bx_t> const& get_args() const { return args_; }
    bool is_clause() const;
    // Applies f to every argument; a new node of the same class when some
    // result differs from its argument, else this node.
    bx_t transform(std::function<bx_t(bx_t const&)> f) const;

    virtual std::string opname_camel() const { return {}; }
    virtual std::string opname_compact() const { return {}; }
    // Clauses making x equivalent to this operator over its arguments.
    virtual bx_t eqvar(var_t const& x) const { return {}; }
    // A new unsimplified node of this class over the arguments.
    virtual bx_t from_args(std::vector<bx_t>&& args) const { return {}; }

protected:
    Operator(Kind k, bool simple, std::vector<bx_t> args, node_class c);

private:
    bool simple_;
    std::vector<bx_t> args_;
};

class LatticeOperator : public Operator {
public:
    LatticeOperator(Kind k, bool simple, std::vector<bx_t> const& args) : Operator(k, simple, args) {}

protected:
    using Operator::Operator;
};

class NegativeOperator : public Operator {
public:
    NegativeOperator(Kind k, bool simple, std::vector<bx_t> const& args) : Operator(k, simple, args) {}

protected:
    using Operator::Operator;
};

#define BXPR_NARY_CLASS(NAME, BASE, KIND, TAG)                                                                \
    class NAME final : public BASE {                                                                          \
    public:                                                                                                   \
        NAME(bool simple, std::vector<bx_t> const& args) : BASE(KIND, simple, args, node_class::TAG) {}       \
        NAME(bool simple, std::vector<bx_t>&& args) : BASE(KIND, simple, std::move(args), node_class::TAG) {} \
        std::string opname_camel() const override;                                                            \
        std::string opname_compact() const override;                                                          \
        bx_t eqvar(var_t const& x) const override;                                                            \
        bx_t from_args(std::vector<bx_t>&& args) const override;                                              \
        BXPR_EXTRA_##TAG                                                                                      \
    };

#define BXPR_EXTRA_or_      \
    static bx_t identity(); \
    static bx_t dominator();
#define BXPR_EXTRA_and_     \
    static bx_t identity(); \
    static bx_t dominator();
#define BXPR_EXTRA_xor_ static bx_t identity();
#define BXPR_EXTRA_nor
#define BXPR_EXTRA_nand
#define BXPR_EXTRA_xnor
#define BXPR_EXTRA_eq
#define BXPR_EXTRA_neq

BXPR_NARY_CLASS(Or, LatticeOperator, OR, or_)
BXPR_NARY_CLASS(And, LatticeOperator, AND, and_)
BXPR_NARY_CLASS(Nor, NegativeOperator, NOR, nor)
BXPR_NARY_CLASS(Nand, NegativeOperator, NAND, nand)
BXPR_NARY_CLASS(Xor, Operator, XOR, xor_)
BXPR_NARY_CLASS(Xnor, NegativeOperator, XNOR, xnor)
BXPR_NARY_CLASS(Equal, Operator, EQ, eq)
BXPR_NARY_CLASS(Unequal, NegativeOperator, NEQ, neq)

#undef BXPR_NARY_CLASS

#define BXPR_FIXED_CLASS(NAME, BASE, KIND, TAG, PARAMS, ARGS)                                       \
    class NAME final : public BASE {                                                                \
    public:                                                                                         \
        NAME(bool simple, PARAMS) : BASE(KIND, simple, std::vector<bx_t>{ARGS}, node_class::TAG) {} \
        std::string opname_camel() const override;                                                  \
        std::string opname_compact() const override;                                                \
        bx_t eqvar(var_t const& x) const override;                                                  \
        bx_t from_args(std::vector<bx_t>&& args) const override;                                    \
    };

#define BXPR_P2 bx_t const &p, bx_t const &q
#define BXPR_A2 p, q
#define BXPR_P3 bx_t const &s, bx_t const &d1, bx_t const &d0
#define BXPR_A3 s, d1, d0
BXPR_FIXED_CLASS(Implies, Operator, IMPL, impl, BXPR_P2, BXPR_A2)
BXPR_FIXED_CLASS(NotImplies, NegativeOperator, NIMPL, nimpl, BXPR_P2, BXPR_A2)
BXPR_FIXED_CLASS(IfThenElse, Operator, ITE, ite, BXPR_P3, BXPR_A3)
BXPR_FIXED_CLASS(NotIfThenElse, NegativeOperator, NITE, nite, BXPR_P3, BXPR_A3)
#undef BXPR_FIXED_CLASS
#undef BXPR_P2
#undef BXPR_A2
#undef BXPR_P3
#undef BXPR_A3
#undef BXPR_EXTRA_or_
#undef BXPR_EXTRA_and_
#undef BXPR_EXTRA_xor_
#undef BXPR_EXTRA_nor
#undef BXPR_EXTRA_nand
#undef BXPR_EXTRA_xnor
#undef BXPR_EXTRA_eq
#undef BXPR_EXTRA_neq

// The variables of one formula, numbered two literal ids per variable: the
// complement gets 2k, the variable 2k+1. Ids are never reused.
class Context {
public:
    Context() = default;
    Context(Context const& other);
    Context& operator=(Context const&) = delete;
    ~Context();

    var_t get_var(std::string const& name);
    bool remove_var(std::string const& name);
    bool get_name(std::string& s, std::uint32_t id) const;
    lit_t get_lit(std::uint32_t id) const;
    // True while a literal made by this context is held outside it (by an
    // expression, an iterator, a caller), so that an owner can keep the
    // context alive for the names such literals print.
    bool literals_in_use() const;

private:
    std::uint32_t next_id_ = 0;
    std::map<std::string, var_t> vars_;
    std::unordered_map<std::uint32_t, std::string> names_;
    std::unordered_map<std::uint32_t, lit_t> lits_;
    // Literals of removed variables, told to forget the context when it dies.
    std::vector<std::weak_ptr<Literal const>> removed_;
};

bx_t zero();
bx_t one();
bx_t logical();
bx_t illogical();
bx_t abs_(lit_t const& lit);

// Raised when a walk meets a node it cannot handle: a literal whose variable
// was removed, a node of a plain base class, a malformed argument list.
class expr_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Builders.
bx_t not_(bx_t const& e);
bx_t operator~(bx_t const& e);
bx_t operator|(bx_t const& a, bx_t const& b);
bx_t operator&(bx_t const& a, bx_t const& b);
bx_t operator^(bx_t const& a, bx_t const& b);

bx_t or_(std::vector<bx_t> const& v);
bx_t nor(std::vector<bx_t> const& v);
bx_t and_(std::vector<bx_t> const& v);
bx_t nand(std::vector<bx_t> const& v);
bx_t xor_(std::vector<bx_t> const& v);
bx_t xnor(std::vector<bx_t> const& v);
bx_t eq(std::vector<bx_t> const& v);
bx_t neq(std::vector<bx_t> const& v);
bx_t impl(bx_t const& p, bx_t const& q);
bx_t nimpl(bx_t const& p, bx_t const& q);
bx_t ite(bx_t const& s, bx_t const& d1, bx_t const& d0);
bx_t nite(bx_t const& s, bx_t const& d1, bx_t const& d0);

bx_t or_s(std::vector<bx_t> const& v);
bx_t nor_s(std::vector<bx_t> const& v);
bx_t and_s(std::vector<bx_t> const& v);
bx_t nand_s(std::vector<bx_t> const& v);
bx_t xor_s(std::vector<bx_t> const& v);
bx_t xnor_s(std::vector<bx_t> const& v);
bx_t eq_s(std::vector<bx_t> const& v);
bx_t neq_s(std::vector<bx_t> const& v);
bx_t impl_s(bx_t const& p, bx_t const& q);
bx_t nimpl_s(bx_t const& p, bx_t const& q);
bx_t ite_s(bx_t const& s, bx_t const& d1, bx_t const& d0);
bx_t nite_s(bx_t const& s, bx_t const& d1, bx_t const& d0);

bx_t onehot0(std::vector<bx_t> const& v);
bx_t onehot(std::vector<bx_t> const& v);

inline bx_t or1(std::vector<bx_t>&& v) { return or_(v); }
inline bx_t and1(std::vector<bx_t>&& v) { return and_(v); }
inline bx_t xor1(std::vector<bx_t>&& v) { return xor_(v); }
inline bx_t eq1(std::vector<bx_t>&& v) { return eq(v); }
inline bx_t onehot0a(std::vector<bx_t>&& v) { return onehot0(v); }
inline bx_t onehot1(std::vector<bx_t>&& v) { return onehot(v); }
inline bx_t or2(std::initializer_list<bx_t> l) { return or_(std::vector<bx_t>(l)); }
inline bx_t nor2(std::initializer_list<bx_t> l) { return nor(std::vector<bx_t>(l)); }
inline bx_t and2(std::initializer_list<bx_t> l) { return and_(std::vector<bx_t>(l)); }
inline bx_t nand2(std::initializer_list<bx_t> l) { return nand(std::vector<bx_t>(l)); }
inline bx_t xor2(std::initializer_list<bx_t> l) { return xor_(std::vector<bx_t>(l)); }
inline bx_t xnor2(std::initializer_list<bx_t> l) { return xnor(std::vector<bx_t>(l)); }
inline bx_t eq2(std::initializer_list<bx_t> l) { return eq(std::vector<bx_t>(l)); }
inline bx_t neq2(std::initializer_list<bx_t> l) { return neq(std::vector<bx_t>(l)); }
inline bx_t or_s2(std::initializer_list<bx_t> l) { return or_s(std::vector<bx_t>(l)); }
inline bx_t nor_s2(std::initializer_list<bx_t> l) { return nor_s(std::vector<bx_t>(l)); }
inline bx_t and_s2(std::initializer_list<bx_t> l) { return and_s(std::vector<bx_t>(l)); }
inline bx_t nand_s2(std::initializer_list<bx_t> l) { return nand_s(std::vector<bx_t>(l)); }
inline bx_t xor_s2(std::initializer_list<bx_t> l) { return xor_s(std::vector<bx_t>(l)); }
inline bx_t xnor_s2(std::initializer_list<bx_t> l) { return xnor_s(std::vector<bx_t>(l)); }
inline bx_t eq_s2(std::initializer_list<bx_t> l) { return eq_s(std::vector<bx_t>(l)); }
inline bx_t neq_s2(std::initializer_list<bx_t> l) { return neq_s(std::vector<bx_t>(l)); }
inline bx_t onehot0b(std::initializer_list<bx_t> l) { return onehot0(std::vector<bx_t>(l)); }
inline bx_t onehot2(std::initializer_list<bx_t> l) { return onehot(std::vector<bx_t>(l)); }

// Clause-form helpers of the normal-form conversion.
std::vector<lit_set> _twolvl2clauses(Operator const& op);
std::vector<lit_set> _absorb(std::vector<lit_set> const& sets);
std::vector<lit_set> _product(std::vector<lit_set> const& sets);

}  // namespace bxpr
