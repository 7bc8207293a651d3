// Composition, restriction, support and the cofactor combinations.
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

namespace {

// The replacement of an atom under a map from variables to expressions;
// empty for the plain base classes.
template <class Map>
bx_t map_atom(bx_t const& e, Map const& m)
{
    switch (e->get_class()) {
    case node_class::variable: {
        auto it = m.find(std::static_pointer_cast<Variable const>(e));
        return it == m.end() ? e : bx_t(it->second);
    }
    case node_class::complement: {
        // A literal whose variable left its context matches no key.
        bx_t v = e->invert();
        if (!v)
            return e;
        auto it = m.find(std::static_pointer_cast<Variable const>(v));
        return it == m.end() ? e : neg(it->second);
    }
    case node_class::plain_atom:
    case node_class::plain_literal: return {};
    default: return e; // constants
    }
}

bx_t same_or_rebuilt(bx_t const& e, std::vector<bx_t> const& results)
{
    auto const* op = static_cast<Operator const*>(e.get());
    auto const& args = op->get_args();
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] != results[i])
            return rebuild(*op, std::vector<bx_t>(results));
    return e;
}

} // namespace

bx_t BaseExpr::compose(subst_map const& m) const
{
    bx_t self = shared_from_this();
    if (is_atom(this))
        return map_atom(self, m);
    // Memoised per node: a shared sub-graph is substituted once and stays
    // shared in the result.
    return walk(
        {self, 0},
        [&m](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = map_atom(it.e, m);
                return true;
            }
            for (auto const& a : op->get_args())
                kids.push_back({a, 0});
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& r) { return same_or_rebuilt(it.e, r); },
        true);
}

// Restriction simplifies every rebuilt level; like compose it visits each
// node of a shared sub-graph once.
bx_t BaseExpr::restrict_(point const& p) const
{
    bx_t self = shared_from_this();
    if (is_atom(this))
        return map_atom(self, p);
    return walk(
        {self, 0},
        [&p](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = map_atom(it.e, p);
                return true;
            }
            for (auto const& a : op->get_args())
                kids.push_back({a, 0});
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& r) {
            bx_t s = same_or_rebuilt(it.e, r)->simplify();
            if (!s)
                throw expr_error("bxpr: a node of a plain operator class cannot be simplified");
            return s;
        },
        true);
}

bx_t BaseExpr::restrict2(std::vector<var_t> const& vars, std::vector<const_t> const& consts) const
{
    point p;
    std::size_t const n = std::min(vars.size(), consts.size());
    for (std::size_t i = 0; i < n; ++i)
        p.emplace(vars[i], consts[i]);
    return restrict_(p);
}

void BaseExpr::insert_support_var(std::set<var_t>& s) const
{
    if (get_class() == node_class::variable)
        s.insert(std::static_pointer_cast<Variable const>(shared_from_this()));
    else if (get_class() == node_class::complement)
        s.insert(var_ptr(neg(shared_from_this())));
}

std::set<var_t> BaseExpr::support() const
{
    std::set<var_t> s;
    for (dfs_iter it(shared_from_this()), end; it != end; ++it)
        (*it)->insert_support_var(s);
    return s;
}

std::uint32_t BaseExpr::degree() const
{
    return static_cast<std::uint32_t>(support().size());
}

bx_t BaseExpr::expand(std::vector<var_t> const& vars) const
{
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

std::vector<bx_t> cofactors(bx_t const& f, std::vector<var_t> const& vars)
{
    std::vector<bx_t> out;
    for (cf_iter c(f, vars), end; c != end; ++c)
        out.push_back(*c);
    return out;
}

} // namespace

bx_t BaseExpr::smoothing(std::vector<var_t> const& vars) const
{
    return or_(cofactors(shared_from_this(), vars))->simplify();
}

bx_t BaseExpr::consensus(std::vector<var_t> const& vars) const
{
    return and_(cofactors(shared_from_this(), vars))->simplify();
}

bx_t BaseExpr::derivative(std::vector<var_t> const& vars) const
{
    return xor_(cofactors(shared_from_this(), vars))->simplify();
}

} // namespace bxpr
