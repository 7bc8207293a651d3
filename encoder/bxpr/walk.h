#pragma once
// Internal helpers shared by the operations: class tests, checked
// complements and the explicit-stack walk that every recursive rewrite uses.

#include "encoder/bxpr/bxpr.h"

#include <unordered_map>
#include <unordered_set>

namespace bxpr {

inline bool is_concrete_op(BaseExpr const* e) { return e->get_class() >= node_class::nor; }
inline Operator const* as_op(BaseExpr const* e) {
    node_class c = e->get_class();
    if (c == node_class::plain_operator || c >= node_class::nor) return static_cast<Operator const*>(e);
    return nullptr;
}
inline bool is_lit(BaseExpr const* e) {
    node_class c = e->get_class();
    return c == node_class::complement || c == node_class::variable;
}
inline bool is_lit(bx_t const& e) { return is_lit(e.get()); }
inline Literal const* as_lit(BaseExpr const* e) { return is_lit(e) ? static_cast<Literal const*>(e) : nullptr; }
inline bool is_known(BaseExpr const* e) { return e->get_kind() <= 3; }
inline bool kind_is(bx_t const& e, BaseExpr::Kind k) { return e->get_kind() == k; }
inline bool is_atom(BaseExpr const* e) { return as_op(e) == nullptr; }
inline bool is_external(BaseExpr const* e) { return e->get_class() == node_class::external; }

// The complement for use inside algorithms: raises where invert() would
// hand back an empty pointer (removed variable, plain base-class node).
bx_t neg(bx_t const& e);
// from_args that raises for a node of a plain operator class.
bx_t rebuild(Operator const& op, std::vector<bx_t>&& args);
lit_t lit_ptr(bx_t const& e);
var_t var_ptr(bx_t const& e);
const_t const_ptr(bx_t const& e);

// Explicit-stack walk over an expression. For every item (a node with a tag
// telling which operation applies) `expand` either gives the result at once
// (returns true) or lists the items whose results it needs; `combine` then
// makes the item's result from theirs. With memo set, an item met again
// reuses its first result, so a shared sub-graph is processed once.
struct walk_item {
    bx_t e;
    int tag = 0;
};

// Lists the arguments of op as walk items with the given tag, taking the
// arguments of nested operators of class `cls` in their place, at any depth
// and in order. With only_unsimplified, nested operators already simplified
// stay arguments. A nested operator met a second time (shared) is left out
// when the class is idempotent (x | x is x), else it stays one argument; so
// the list never grows beyond the node count of the graph. This is what
// keeps a chain built by repeated a | b linear.
inline void flatten_args(Operator const* op, node_class cls, bool only_unsimplified, int tag,
                         std::vector<walk_item>& kids) {
    std::unordered_set<BaseExpr const*> inlined;
    std::vector<std::pair<Operator const*, std::size_t>> stack{{op, 0}};
    while (!stack.empty()) {
        auto& top = stack.back();
        auto const& args = top.first->get_args();
        if (top.second == args.size()) {
            stack.pop_back();
            continue;
        }
        bx_t const& a = args[top.second++];
        if (a->get_class() == cls) {
            auto const* sub = static_cast<Operator const*>(a.get());
            if (!(only_unsimplified && sub->get_simple())) {
                if (inlined.insert(sub).second) {
                    stack.emplace_back(sub, 0);
                    continue;
                }
                if (cls != node_class::xor_) continue;
            }
        }
        kids.push_back({a, tag});
    }
}

// e itself when the results equal its arguments, else e's class over them.
inline bx_t same_or_rebuilt(bx_t const& e, std::vector<bx_t> const& results) {
    auto const* op = static_cast<Operator const*>(e.get());
    auto const& args = op->get_args();
    if (args.size() != results.size()) return rebuild(*op, std::vector<bx_t>(results));
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] != results[i]) return rebuild(*op, std::vector<bx_t>(results));
    return e;
}

template <class Expand, class Combine>
bx_t walk(walk_item root, Expand&& expand, Combine&& combine, bool memo) {
    struct frame {
        walk_item item;
        std::vector<walk_item> kids;
        std::vector<bx_t> results;
    };
    struct key_hash {
        std::size_t operator()(std::pair<BaseExpr const*, int> const& k) const {
            return std::hash<BaseExpr const*>()(k.first) ^ (static_cast<std::size_t>(k.second) << 1);
        }
    };
    // The memo keeps its key nodes alive, so an address is never reused
    // for another node while the walk runs.
    std::unordered_map<std::pair<BaseExpr const*, int>, std::pair<bx_t, bx_t>, key_hash> done;

    std::vector<frame> stack;
    bx_t out;
    auto start = [&](walk_item it) -> bool {
        if (memo) {
            auto f = done.find({it.e.get(), it.tag});
            if (f != done.end()) {
                out = f->second.second;
                return true;
            }
        }
        frame fr{std::move(it), {}, {}};
        bx_t res;
        if (expand(fr.item, fr.kids, res)) {
            if (memo) done.emplace(std::make_pair(fr.item.e.get(), fr.item.tag), std::make_pair(fr.item.e, res));
            out = std::move(res);
            return true;
        }
        fr.results.reserve(fr.kids.size());
        stack.push_back(std::move(fr));
        return false;
    };
    if (start(std::move(root))) return out;
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.results.size() < top.kids.size()) {
            walk_item next = top.kids[top.results.size()];
            if (start(std::move(next))) {
                if (!out) throw expr_error("bxpr: a sub-expression has no result for this operation");
                stack.back().results.push_back(std::move(out));
            }
            continue;
        }
        bx_t res = combine(top.item, top.results);
        if (memo) done.emplace(std::make_pair(top.item.e.get(), top.item.tag), std::make_pair(top.item.e, res));
        stack.pop_back();
        if (stack.empty()) return res;
        if (!res) throw expr_error("bxpr: a sub-expression has no result for this operation");
        stack.back().results.push_back(std::move(res));
    }
    return out;
}

}  // namespace bxpr
