// Simplification: constants folded, nested operators of one kind flattened,
// duplicates and complementary literals resolved, trivial operators removed.
// The walk has its own stack and simplifies every node once: a sub-expression
// shared by several parents gets one simplified node, so a graph with heavy
// sharing costs its node count, not its tree size.
#include "encoder/bxpr/argset.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

namespace {

bool is(bx_t const& e, BaseExpr::Kind k) { return e->get_kind() == k; }

bx_t simplify_implies(bx_t const& p, bx_t const& q) {
    if (is(p, BaseExpr::ILL) || is(q, BaseExpr::ILL)) return illogical();
    if (is(p, BaseExpr::ZERO) || is(q, BaseExpr::ONE)) return one();
    if (is(p, BaseExpr::ONE)) return q;
    if (is(q, BaseExpr::ZERO)) return neg(p);
    if (is(p, BaseExpr::LOG) || is(q, BaseExpr::LOG)) return logical();
    if (p == q) return one();
    if (is_lit(p) && is_lit(q) && p == neg(q)) return q;
    return std::make_shared<Implies const>(true, p, q);
}

bx_t simplify_ite(bx_t const& s, bx_t const& d1, bx_t const& d0) {
    if (is(s, BaseExpr::ILL) || is(d1, BaseExpr::ILL) || is(d0, BaseExpr::ILL)) return illogical();
    if (is(s, BaseExpr::ONE)) return d1;
    if (is(s, BaseExpr::ZERO)) return d0;
    if (is(d1, BaseExpr::ONE)) {
        if (is(d0, BaseExpr::ONE)) return one();
        if (is(d0, BaseExpr::ZERO)) return s;
        return or_s({s, d0});
    }
    if (is(d1, BaseExpr::ZERO)) {
        if (is(d0, BaseExpr::ONE)) return neg(s);
        if (is(d0, BaseExpr::ZERO)) return zero();
        return and_s({neg(s), d0});
    }
    if (is(d0, BaseExpr::ONE)) return or_s({neg(s), d1});
    if (is(d0, BaseExpr::ZERO)) return and_s({s, d1});
    if (is(d1, BaseExpr::LOG) || is(d0, BaseExpr::LOG)) return logical();
    if (d1 == d0) return d1;
    if (is(s, BaseExpr::LOG)) return logical();
    if (s == d1) return or_s({s, d0});
    if (s == d0) return and_s({s, d1});
    return std::make_shared<IfThenElse const>(true, s, d1, d0);
}

// The simplification of a positive operator class over simplified arguments.
bx_t positive_rule(node_class c, std::vector<bx_t> const& a) {
    switch (c) {
        case node_class::or_: return OrArgSet(a, true).reduce();
        case node_class::and_: return AndArgSet(a, true).reduce();
        case node_class::xor_: return XorArgSet(a, true).reduce();
        case node_class::eq: return EqArgSet(a, true).reduce();
        case node_class::impl: return simplify_implies(a[0], a[1]);
        case node_class::ite: return simplify_ite(a[0], a[1], a[2]);
        default: return {};
    }
}

node_class partner(node_class c) {
    switch (c) {
        case node_class::nor: return node_class::or_;
        case node_class::nand: return node_class::and_;
        case node_class::xnor: return node_class::xor_;
        case node_class::neq: return node_class::eq;
        case node_class::nimpl: return node_class::impl;
        case node_class::nite: return node_class::ite;
        default: return c;
    }
}

bool is_negative(node_class c) {
    return c == node_class::nor || c == node_class::nand || c == node_class::xnor || c == node_class::neq ||
           c == node_class::nimpl || c == node_class::nite;
}

}  // namespace

bx_t BaseExpr::simplify() const {
    bx_t self = shared_from_this();
    Operator const* top = as_op(this);
    if (!top || top->get_simple()) return self;
    if (!is_concrete_op(this)) return {};  // a plain operator node has no simplification
    return walk(
        {self, 0},
        [](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                res = it.e->simplify();
                return true;
            }
            Operator const* op = as_op(it.e.get());
            if (!op || op->get_simple()) {
                res = it.e;
                return true;
            }
            if (!is_concrete_op(op)) throw expr_error("bxpr: a node of a plain operator class cannot be simplified");
            // Or, And and Xor are associative: the arguments of unsimplified
            // nested nodes of the same (positive) class join this node's
            // list, so a chain of n two-argument nodes is simplified in one
            // step instead of n steps that each copy the list so far.
            node_class const c = partner(op->get_class());
            if (c == node_class::or_ || c == node_class::and_ || c == node_class::xor_)
                flatten_args(op, c, true, 0, kids);
            else
                for (auto const& a : op->get_args()) kids.push_back({a, 0});
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& args) {
            node_class const c = it.e->get_class();
            if (is_negative(c)) return neg(positive_rule(partner(c), args));
            return positive_rule(c, args);
        },
        true);
}

bx_t BaseExpr::to_nnf() const {
    bx_t r = to_latop();
    if (!r) return r;
    r = r->to_posop();
    if (!r) return r;
    return r->simplify();
}

}  // namespace bxpr
