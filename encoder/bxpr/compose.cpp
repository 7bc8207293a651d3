// Composition, restriction, support and the cofactor combinations.
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

#include <type_traits>

namespace bxpr {

namespace {

// The replacement of an atom under a map from variables to expressions;
// empty for the plain base classes.
template <class Map>
bx_t map_atom(bx_t const& e, Map const& m) {
    switch (e->get_class()) {
        case node_class::variable: {
            auto it = m.find(std::static_pointer_cast<Variable const>(e));
            return it == m.end() ? e : bx_t(it->second);
        }
        case node_class::complement: {
            // A literal whose variable left its context matches no key.
            bx_t v = e->invert();
            if (!v) return e;
            auto it = m.find(std::static_pointer_cast<Variable const>(v));
            return it == m.end() ? e : neg(it->second);
        }
        case node_class::plain_atom:
        case node_class::plain_literal: return {};
        default: return e;  // constants
    }
}

}  // namespace

namespace {

// Replaces the variables of e by the map's expressions, rebuilding only the
// operators above a change. Memoised per node: a shared sub-graph is
// substituted once and stays shared in the result. A node written in
// Python answers through its own compose (restrict_ for a point).
template <class Map>
bx_t substitute(bx_t const& e, Map const& m) {
    if (is_atom(e.get()) && !is_external(e.get())) return map_atom(e, m);
    return walk(
        {e, 0},
        [&m](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                if constexpr (std::is_same_v<Map, point>)
                    res = it.e->restrict_(m);
                else
                    res = it.e->compose(m);
                return true;
            }
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = map_atom(it.e, m);
                return true;
            }
            for (auto const& a : op->get_args()) kids.push_back({a, 0});
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& r) { return same_or_rebuilt(it.e, r); }, true);
}

}  // namespace

bx_t BaseExpr::compose(subst_map const& m) const { return substitute(shared_from_this(), m); }

// Restriction is the substitution of constants followed by one
// simplification of the result. Simplifying the whole result once gives
// what simplifying every rebuilt level would, without copying the
// flattened arguments of a long chain at each of its levels.
bx_t BaseExpr::restrict_(point const& p) const {
    bx_t self = shared_from_this();
    if (is_atom(this)) return map_atom(self, p);
    bx_t s = substitute(self, p)->simplify();
    if (!s) throw expr_error("bxpr: a node of a plain operator class cannot be simplified");
    return s;
}

bx_t BaseExpr::restrict2(std::vector<var_t> const& vars, std::vector<const_t> const& consts) const {
    point p;
    std::size_t const n = std::min(vars.size(), consts.size());
    for (std::size_t i = 0; i < n; ++i) p.emplace(vars[i], consts[i]);
    return restrict_(p);
}

void BaseExpr::insert_support_var(std::set<var_t>& s) const {
    if (get_class() == node_class::variable)
        s.insert(std::static_pointer_cast<Variable const>(shared_from_this()));
    else if (get_class() == node_class::complement)
        s.insert(var_ptr(neg(shared_from_this())));
}

std::set<var_t> BaseExpr::support() const {
    std::set<var_t> s;
    for (dfs_iter it(shared_from_this()), end; it != end; ++it) (*it)->insert_support_var(s);
    return s;
}

std::uint32_t BaseExpr::degree() const { return static_cast<std::uint32_t>(support().size()); }

bx_t BaseExpr::expand(std::vector<var_t> const& vars) const {
    bx_t self = shared_from_this();
    std::vector<bx_t> terms;
    terms_iter t(vars), tend;
    cf_iter c(self, vars), cend;
    for (; t != tend && c != cend; ++t, ++c) {
        std::vector<bx_t> lits = *t;
        lits.push_back(*c);
        terms.push_back(and_(lits));
    }
    return or_(terms);
}

namespace {

std::vector<bx_t> cofactors(bx_t const& f, std::vector<var_t> const& vars) {
    std::vector<bx_t> out;
    for (cf_iter c(f, vars), end; c != end; ++c) out.push_back(*c);
    return out;
}

}  // namespace

bx_t BaseExpr::smoothing(std::vector<var_t> const& vars) const {
    return or_(cofactors(shared_from_this(), vars))->simplify();
}

bx_t BaseExpr::consensus(std::vector<var_t> const& vars) const {
    return and_(cofactors(shared_from_this(), vars))->simplify();
}

bx_t BaseExpr::derivative(std::vector<var_t> const& vars) const {
    return xor_(cofactors(shared_from_this(), vars))->simplify();
}

}  // namespace bxpr
