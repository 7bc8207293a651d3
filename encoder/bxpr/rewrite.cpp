// Operator rewriting: two-argument, lattice and positive operator forms.
// Each walk rewrites a node of a shared sub-graph once and reuses the result.
#include "encoder/bxpr/walk.h"

namespace bxpr {

namespace {

using builder_fn = bx_t (*)(std::vector<bx_t> const&);

// The default stands for Xor: the callers pass only Or, And or Xor.
builder_fn nary_builder(node_class c) {
    switch (c) {
        case node_class::or_: return &or_;
        case node_class::and_: return &and_;
        default: return &xor_;
    }
}

bx_t pair_op(node_class c, bx_t const& a, bx_t const& b) {
    switch (c) {
        case node_class::or_: return a | b;
        case node_class::and_: return a & b;
        default: return a ^ b;
    }
}

// These classes are handled through their complement: the walk visits neg(node), and the finishing
// step negates the result. That ends only because neg() of such a node gives an operator outside
// this list.
bool negative(node_class c) {
    return c == node_class::nor || c == node_class::nand || c == node_class::xnor || c == node_class::neq ||
           c == node_class::nimpl || c == node_class::nite;
}

// The results come back in the order of the pushes, and the finishing steps pick them by index.
// The tag is 0 because these walks have a single mode.
void push_args(Operator const* op, std::vector<walk_item>& kids) {
    for (auto const& a : op->get_args()) kids.push_back({a, 0});
}

// Splits the arguments in two halves, the smaller one first, each made into
// one operator (or the single argument) with the class's n-ary builder.
void push_halves(Operator const* op, std::vector<walk_item>& kids) {
    auto const& a = op->get_args();
    // Called for three or more arguments, so neither half is empty and both are shorter than the
    // whole, which ends the splitting. Five arguments split into two and three.
    std::size_t const m = a.size() / 2;
    builder_fn b = nary_builder(op->get_class());
    kids.push_back({b(std::vector<bx_t>(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(m))), 0});
    kids.push_back({b(std::vector<bx_t>(a.begin() + static_cast<std::ptrdiff_t>(m), a.end())), 0});
}

// True when exactly one operand is. Each operand occurs twice in the formula, but as the same
// shared node.
bx_t xor_lattice(bx_t const& a, bx_t const& b) { return (neg(a) & b) | (a & neg(b)); }

}  // namespace

// The first callback either sets res and returns true, which settles the node, or lists children
// and returns false. The second one then builds the node from the children's results. The other
// two rewrites follow the same plan.
bx_t BaseExpr::to_binop() const {
    return walk(
        {shared_from_this(), 0},
        [](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                res = it.e->to_binop();
                return true;
            }
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = it.e;
                return true;
            }
            node_class const c = op->get_class();
            std::size_t const n = op->get_args().size();
            if (!is_concrete_op(op)) {
                res = nullptr;
                return true;
            }
            // Tested before the switch, so the cases below see positive classes only.
            if (negative(c)) {
                kids.push_back({neg(it.e), 0});
                return false;
            }
            switch (c) {
                case node_class::or_:
                case node_class::and_:
                case node_class::xor_:
                    // Without arguments the result is the operator's identity: true for And, false
                    // for Or and Xor.
                    if (n == 0) {
                        res = c == node_class::and_ ? one() : zero();
                        return true;
                    }
                    // One or two arguments need no split. The finishing step relies on the same
                    // limits to tell arguments from halves.
                    if (n <= 2)
                        push_args(op, kids);
                    else
                        push_halves(op, kids);
                    return false;
                case node_class::eq:
                    // Fewer than two arguments cannot differ, so Equal holds and its argument need
                    // not be visited.
                    if (n <= 1) {
                        res = one();
                        return true;
                    }
                    push_args(op, kids);
                    return false;
                // The remaining classes keep their shape, and only their arguments are rewritten.
                default: push_args(op, kids); return false;
            }
        },
        [](walk_item const& it, std::vector<bx_t> const& r) -> bx_t {
            node_class const c = it.e->get_class();
            // The count is that of the original node, not of r: a split node has two results
            // whatever its number of arguments.
            std::size_t const n = static_cast<Operator const*>(it.e.get())->get_args().size();
            if (negative(c)) return neg(r[0]);
            if (c == node_class::or_ || c == node_class::and_ || c == node_class::xor_) {
                // An operator over one argument is replaced by that argument's form.
                if (n == 1) return r[0];
                if (n >= 3) return pair_op(c, r[0], r[1]);
            }
            // Equality of many arguments becomes one two-argument Equal for each pair: three
            // arguments give the pairs 0-1, 0-2 and 1-2.
            if (c == node_class::eq && n >= 3) {
                std::vector<bx_t> pairs;
                pairs.reserve(n * (n - 1) / 2);
                for (std::size_t i = 0; i + 1 < n; ++i)
                    for (std::size_t j = i + 1; j < n; ++j) pairs.push_back(eq({r[i], r[j]}));
                return and_(pairs);
            }
            return same_or_rebuilt(it.e, r);
        },
        true);
}

// Leaves Or and And in place and expresses the other operators through them and complements.
bx_t BaseExpr::to_latop() const {
    return walk(
        {shared_from_this(), 0},
        [](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                res = it.e->to_latop();
                return true;
            }
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = it.e;
                return true;
            }
            node_class const c = op->get_class();
            std::size_t const n = op->get_args().size();
            if (!is_concrete_op(op)) {
                res = nullptr;
                return true;
            }
            if (negative(c)) {
                kids.push_back({neg(it.e), 0});
                return false;
            }
            // One or two arguments fall through to push_args(). A longer Xor is halved, and since
            // the halves are walked too, they arrive below already in lattice form.
            if (c == node_class::xor_) {
                if (n == 0) {
                    res = Xor::identity();
                    return true;
                }
                if (n >= 3) {
                    push_halves(op, kids);
                    return false;
                }
            }
            push_args(op, kids);
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& r) -> bx_t {
            node_class const c = it.e->get_class();
            switch (c) {
                case node_class::or_:
                case node_class::and_: return same_or_rebuilt(it.e, r);
                // Two results are either both arguments of a short Xor or the two halves of a long
                // one; the same formula serves both.
                case node_class::xor_: return r.size() == 1 ? r[0] : xor_lattice(r[0], r[1]);
                // Equal holds when all arguments are false or all are true, hence one And over the
                // complements and one over the arguments.
                case node_class::eq: {
                    std::vector<bx_t> comps;
                    comps.reserve(r.size());
                    for (auto const& y : r) comps.push_back(neg(y));
                    return and_(comps) | and_(r);
                }
                case node_class::impl: return neg(r[0]) | r[1];
                case node_class::ite: return (r[0] & r[1]) | (neg(r[0]) & r[2]);
                default: return neg(r[0]);  // a negative class: the partner's form, complemented
            }
        },
        true);
}

// Removes the negative operators by moving the complement into the arguments. A complemented
// argument may itself be a negative operator; it is walked in turn, so the complement sinks until
// it reaches the literals.
bx_t BaseExpr::to_posop() const {
    return walk(
        {shared_from_this(), 0},
        [](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                res = it.e->to_posop();
                return true;
            }
            Operator const* op = as_op(it.e.get());
            if (!op) {
                res = it.e;
                return true;
            }
            if (!is_concrete_op(op)) {
                res = nullptr;
                return true;
            }
            auto const& a = op->get_args();
            switch (op->get_class()) {
                // De Morgan: Nor becomes the And of the complements and Nand their Or. The
                // operator is exchanged in the finishing step.
                case node_class::nor:
                case node_class::nand:
                    for (auto const& x : a) kids.push_back({neg(x), 0});
                    return false;
                case node_class::xnor:
                    // An empty Xor is false, so its complement is true. The test also protects the
                    // access to a[0] below.
                    if (a.empty()) {
                        res = one();
                        return true;
                    }
                    // Complementing one operand flips the parity, so Xnor(a, b, c) equals Xor(~a,
                    // b, c). The choice of the first is kept consistent with the finishing step,
                    // which needs no further negation.
                    kids.push_back({neg(a[0]), 0});
                    for (std::size_t i = 1; i < a.size(); ++i) kids.push_back({a[i], 0});
                    return false;
                case node_class::neq:
                    // Not all equal: false for fewer than two arguments; for two
                    // the Equal of the first's complement and the second; beyond
                    // that some argument differs from the first.
                    if (a.size() < 2) {
                        res = zero();
                        return true;
                    }
                    if (a.size() == 2)
                        kids.push_back({neg(a[0]), 0});
                    else
                        kids.push_back({a[0], 0});
                    for (std::size_t i = 1; i < a.size(); ++i) kids.push_back({a[i], 0});
                    return false;
                // Implication is rewritten as well, as an Or of the complemented premise and the
                // conclusion.
                case node_class::impl:
                    kids.push_back({neg(a[0]), 0});
                    kids.push_back({a[1], 0});
                    return false;
                case node_class::nimpl:
                    kids.push_back({a[0], 0});
                    kids.push_back({neg(a[1]), 0});
                    return false;
                case node_class::nite:
                    // The condition stays as it is; negating the result of a choice means negating
                    // both branches.
                    kids.push_back({a[0], 0});
                    kids.push_back({neg(a[1]), 0});
                    kids.push_back({neg(a[2]), 0});
                    return false;
                default: push_args(op, kids); return false;
            }
        },
        [](walk_item const& it, std::vector<bx_t> const& r) -> bx_t {
            // Works on arguments that were complemented while being pushed, so no neg() appears
            // here. A change to one callback needs the matching change in the other.
            switch (it.e->get_class()) {
                case node_class::nor: return and_(r);
                case node_class::nand: return or_(r);
                case node_class::xnor: return xor_(r);
                case node_class::neq: {
                    // Here r[0] is already the complement of the first argument, whereas in the
                    // longer case it is the plain one.
                    if (r.size() == 2) return eq(r);
                    std::vector<bx_t> diffs;
                    diffs.reserve(r.size() - 1);
                    // Comparing with the first argument is enough: if none differs from it, all
                    // are equal. Three arguments give (a ^ b) | (a ^ c).
                    for (std::size_t i = 1; i < r.size(); ++i) diffs.push_back(r[0] ^ r[i]);
                    return or_(diffs);
                }
                case node_class::impl: return r[0] | r[1];
                case node_class::nimpl: return r[0] & r[1];
                case node_class::nite: return ite(r[0], r[1], r[2]);
                default: return same_or_rebuilt(it.e, r);
            }
        },
        true);
}

}  // namespace bxpr
