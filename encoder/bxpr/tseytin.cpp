// Tseytin transformation: an equisatisfiable CNF with one auxiliary
// variable per operator node.
#include "encoder/bxpr/walk.h"

namespace bxpr {

namespace {

// The widest Xor encoded directly (2^n clauses for n arguments).
constexpr std::size_t max_direct_xor_args = 4;

std::vector<bx_t> negs(std::vector<bx_t> const& a) {
    std::vector<bx_t> out;
    out.reserve(a.size());
    for (auto const& x : a) out.push_back(neg(x));
    return out;
}

std::vector<bx_t> with_first(bx_t const& first, std::vector<bx_t> const& rest) {
    std::vector<bx_t> out;
    out.reserve(rest.size() + 1);
    out.push_back(first);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

bx_t finish(std::vector<bx_t>&& clauses) { return and_(clauses)->simplify(); }

// The clauses of Or (positive) or Nor: x on the side of the disjunction.
bx_t or_clauses(bx_t const& x, std::vector<bx_t> const& a, bool positive) {
    // For x = Or(a, b) the clauses are x | ~a, x | ~b and ~x | a | b. Nor swaps the roles of x and
    // ~x, which states that ~x equals the disjunction.
    bx_t const px = positive ? x : neg(x);
    bx_t const nx = neg(px);
    std::vector<bx_t> cl;
    cl.reserve(a.size() + 1);
    for (auto const& ai : a) cl.push_back(px | neg(ai));
    cl.push_back(or_(with_first(nx, a)));
    return finish(std::move(cl));
}

bx_t and_clauses(bx_t const& x, std::vector<bx_t> const& a, bool positive) {
    // For x = And(a, b) the clauses are ~x | a, ~x | b and x | ~a | ~b; Nand again swaps x and ~x.
    bx_t const px = positive ? x : neg(x);
    bx_t const nx = neg(px);
    std::vector<bx_t> cl;
    cl.reserve(a.size() + 1);
    for (auto const& ai : a) cl.push_back(nx | ai);
    cl.push_back(or_(with_first(px, negs(a))));
    return finish(std::move(cl));
}

bx_t eq_clauses(bx_t const& x, std::vector<bx_t> const& a, bool positive) {
    bx_t const px = positive ? x : neg(x);
    bx_t const nx = neg(px);
    std::vector<bx_t> const na = negs(a);
    std::vector<bx_t> cl;
    // The first two clauses force px when the arguments are all false or all true. The pairs below
    // force any two arguments to agree when px holds, so n arguments give 2 + n(n - 1) clauses, 8
    // for three.
    cl.push_back(or_(with_first(px, a)));
    cl.push_back(or_(with_first(px, na)));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = i + 1; j < a.size(); ++j) {
            cl.push_back((nx | na[i]) | a[j]);
            cl.push_back((nx | a[i]) | na[j]);
        }
    return finish(std::move(cl));
}

// Each argument turns a clause into two: one gains the argument, the other gains its complement
// and has its first literal flipped. From ~x, the arguments a and b lead to ~x | a | b, x | a |
// ~b, x | ~a | b and ~x | ~a | ~b, which state x = a ^ b. Starting from x gives the Xnor.
bx_t xor_clauses(bx_t const& start, std::vector<bx_t> const& a) {
    std::vector<std::vector<bx_t>> stack{{start}};
    for (auto const& ak : a) {
        bx_t const nak = neg(ak);
        std::vector<std::vector<bx_t>> next;
        next.reserve(stack.size() * 2);
        while (!stack.empty()) {
            std::vector<bx_t> l = std::move(stack.back());
            stack.pop_back();
            std::vector<bx_t> flipped = l;
            flipped[0] = neg(l[0]);
            l.push_back(ak);
            flipped.push_back(nak);
            next.push_back(std::move(l));
            next.push_back(std::move(flipped));
        }
        stack = std::move(next);
    }
    std::vector<bx_t> cl;
    cl.reserve(stack.size());
    while (!stack.empty()) {
        cl.push_back(or_(stack.back()));
        stack.pop_back();
    }
    return finish(std::move(cl));
}

}  // namespace

bx_t Or::eqvar(var_t const& x) const { return or_clauses(x, get_args(), true); }
bx_t Nor::eqvar(var_t const& x) const { return or_clauses(x, get_args(), false); }
bx_t And::eqvar(var_t const& x) const { return and_clauses(x, get_args(), true); }
bx_t Nand::eqvar(var_t const& x) const { return and_clauses(x, get_args(), false); }
bx_t Equal::eqvar(var_t const& x) const { return eq_clauses(x, get_args(), true); }
bx_t Unequal::eqvar(var_t const& x) const { return eq_clauses(x, get_args(), false); }
bx_t Xor::eqvar(var_t const& x) const { return xor_clauses(neg(x), get_args()); }
bx_t Xnor::eqvar(var_t const& x) const { return xor_clauses(x, get_args()); }

bx_t Implies::eqvar(var_t const& x) const {
    bx_t const& p = get_args()[0];
    bx_t const& q = get_args()[1];
    // x must hold when p is false or q is true, and x together with p forces q.
    return finish({x | p, x | neg(q), (neg(x) | neg(p)) | q});
}

bx_t NotImplies::eqvar(var_t const& x) const {
    bx_t const& p = get_args()[0];
    bx_t const& q = get_args()[1];
    return finish({neg(x) | p, neg(x) | neg(q), (bx_t(x) | neg(p)) | q});
}

namespace {

bx_t ite_clauses(bx_t const& px, std::vector<bx_t> const& a) {
    bx_t const nx = neg(px);
    bx_t const& s = a[0];
    bx_t const& d1 = a[1];
    bx_t const& d0 = a[2];
    // The first four clauses tie px to d1 when s is true and to d0 when it is false. The fifth
    // follows from the third and fourth, but lets a solver conclude nx from d1 and d0 both being
    // false while s is still open.
    return finish({(px | neg(s)) | neg(d1), (px | s) | neg(d0), (nx | neg(s)) | d1, (nx | s) | d0, (nx | d1) | d0});
}

}  // namespace

bx_t IfThenElse::eqvar(var_t const& x) const { return ite_clauses(x, get_args()); }
bx_t NotIfThenElse::eqvar(var_t const& x) const { return ite_clauses(neg(x), get_args()); }

// Replaces the operators from the bottom up by auxiliaries and joins their defining clauses. With
// prefix t, Or(a, And(b, c)) gives t_1 = And(b, c), then t_0 = Or(a, t_1), and asserts t_0. Atoms
// and expressions already in clause form come back unchanged, without auxiliaries. The prefix must
// not lead to a name the expression uses, as nothing here checks for a clash.
bx_t BaseExpr::tseytin(Context& ctx, std::string const& prefix) const {
    bx_t self = shared_from_this();
    Operator const* root = as_op(this);
    if (!root) return self;
    if (is_cnf()) return self;
    if (!is_concrete_op(root)) throw expr_error("bxpr: a node of a plain operator class has no clause form");

    // Auxiliaries are numbered in pre-order and listed in post-order. Each
    // operator node gets one auxiliary, however many parents share it.
    std::uint32_t counter = 0;
    std::vector<var2op_p> constraints;
    std::unordered_map<BaseExpr const*, var_t> aux;
    struct frame {
        Operator const* op;
        var_t x;
        std::vector<bx_t> args;
        std::size_t next = 0;
        bool found = false;
    };
    std::vector<frame> stack;
    // The clauses of an Xor double with each argument: a wide Xor or Xnor
    // is encoded as a balanced tree of narrow ones, each with its own
    // auxiliary, so the clause form stays linear in the arguments.
    std::vector<bx_t> split_nodes;
    auto split_wide_xor = [&](Operator const* op) -> Operator const* {
        node_class const c = op->get_class();
        auto const& a = op->get_args();
        if ((c != node_class::xor_ && c != node_class::xnor) || a.size() <= max_direct_xor_args) return op;
        auto const mid = a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2);
        // The halves are Xor for both classes, because the complement of an Xnor is needed just
        // once, at the top. They return through enter and are split again while too wide: ten
        // arguments become five and five, then two and three.
        std::vector<bx_t> halves{xor_(std::vector<bx_t>(a.begin(), mid)), xor_(std::vector<bx_t>(mid, a.end()))};
        bx_t tree = c == node_class::xor_ ? bx_t(std::make_shared<Xor const>(false, std::move(halves)))
                                          : bx_t(std::make_shared<Xnor const>(false, std::move(halves)));
        split_nodes.push_back(tree);
        return static_cast<Operator const*>(tree.get());
    };
    auto enter = [&](Operator const* op) {
        if (!is_concrete_op(op)) throw expr_error("bxpr: a node of a plain operator class has no clause form");
        var_t x = ctx.get_var(prefix + "_" + std::to_string(counter++));
        // Recorded under the original node, before op may be replaced by its split tree, so that
        // another parent of a shared wide Xor finds the same auxiliary.
        aux.emplace(op, x);
        op = split_wide_xor(op);
        stack.push_back({op, std::move(x), {}, 0, false});
        stack.back().args.reserve(op->get_args().size());
    };
    enter(root);
    var_t top = stack.back().x;
    while (!stack.empty()) {
        frame& f = stack.back();
        auto const& args = f.op->get_args();
        if (f.next < args.size()) {
            bx_t const& a = args[f.next];
            Operator const* sub = as_op(a.get());
            if (!sub) {
                f.args.push_back(a);
                ++f.next;
                continue;
            }
            f.found = true;
            auto it = aux.find(sub);
            if (it != aux.end()) {
                f.args.push_back(it->second);
                ++f.next;
                continue;
            }
            // The push may move the frames, so f must not be used after this call. The parent's
            // next stays where it is until the finished child hands up its variable and advances
            // it below.
            enter(sub);
            continue;
        }
        // An operator whose arguments are atoms is used as it stands; one with operator arguments
        // is rebuilt over their auxiliaries.
        bx_t node = f.found ? rebuild(*f.op, std::move(f.args)) : f.op->shared_from_this();
        constraints.emplace_back(f.x, std::static_pointer_cast<Operator const>(node));
        // Taken out before the pop destroys the frame that f refers to.
        var_t x = f.x;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().args.push_back(std::move(x));
            ++stack.back().next;
        }
    }

    std::vector<bx_t> conj;
    conj.reserve(constraints.size() + 1);
    // The definitions alone say nothing about whether the expression holds; this unit clause
    // demands that the root's auxiliary, and through it the root, be true.
    conj.push_back(top);
    for (auto const& [x, op] : constraints) conj.push_back(op->eqvar(x));
    return and_(conj)->simplify();
}

}  // namespace bxpr
