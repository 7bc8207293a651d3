// Text form of expressions and the DOT drawing of an expression graph.
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

// Gives a class its two names: the camel form begins the text of an operator in op_lsh, the
// compact form labels its node in the drawing.
#define BXPR_NAMES(NAME, CAMEL, COMPACT)                     \
    std::string NAME::opname_camel() const { return CAMEL; } \
    std::string NAME::opname_compact() const { return COMPACT; }
BXPR_NAMES(Nor, "Nor", "~or")
BXPR_NAMES(Or, "Or", "or")
BXPR_NAMES(Nand, "Nand", "~and")
BXPR_NAMES(And, "And", "and")
BXPR_NAMES(Xnor, "Xnor", "~xor")
BXPR_NAMES(Xor, "Xor", "xor")
BXPR_NAMES(Unequal, "Unequal", "~eq")
BXPR_NAMES(Equal, "Equal", "eq")
BXPR_NAMES(NotImplies, "NotImplies", "~impl")
BXPR_NAMES(Implies, "Implies", "impl")
BXPR_NAMES(NotIfThenElse, "NotIfThenElse", "~ite")
BXPR_NAMES(IfThenElse, "IfThenElse", "ite")
#undef BXPR_NAMES

namespace {

// The text of an atom; operators are handled by the walk below.
void atom_text(BaseExpr const* e, std::string& s) {
    switch (e->get_class()) {
        case node_class::zero: s += '0'; break;
        case node_class::one: s += '1'; break;
        case node_class::logical: s += 'X'; break;
        case node_class::illogical: s += '?'; break;
        case node_class::complement:
        case node_class::variable: {
            auto const* l = static_cast<Literal const*>(e);
            if (e->get_class() == node_class::complement) s += '~';
            // A literal without a context adds no name, so a variable then leaves s as it was and
            // a complement adds just the tilde.
            if (Context* c = l->get_ctx()) c->get_name(s, l->get_id());
            break;
        }
        default: break;
    }
}

}  // namespace

// Appends to s with a stack of its own, so deeply nested operators do not use up the call stack.
// Or(a, And(b, c)) writes "Or(a, ", pushes the And, and closes each bracket when that frame runs
// out of arguments.
void BaseExpr::op_lsh(std::string& s) const {
    Operator const* root = as_op(this);
    if (!root) {
        atom_text(this, s);
        return;
    }
    // Each frame is an operator and the index of its next argument; a
    // shared argument is written out at every occurrence.
    std::vector<std::pair<Operator const*, std::size_t>> stack{{root, 0}};
    s += root->opname_camel();
    s += '(';
    while (!stack.empty()) {
        auto& [op, next] = stack.back();
        auto const& args = op->get_args();
        if (next == args.size()) {
            s += ')';
            stack.pop_back();
            continue;
        }
        if (next > 0) s += ", ";
        BaseExpr const* a = args[next].get();
        // Must be advanced before the push below, which may move the frames and leave op and next
        // dangling.
        ++next;
        if (Operator const* sub = as_op(a)) {
            s += sub->opname_camel();
            s += '(';
            stack.emplace_back(sub, 0);
        } else if (is_external(a)) {
            a->op_lsh(s);  // a node written in Python writes its own text
        } else {
            atom_text(a, s);
        }
    }
}

bool BaseExpr::to_string(std::string& s) const {
    // Holds a reference to the node while it is written; the node must already be owned by a
    // shared pointer. Since s is appended to, the result is also true when s held text beforehand.
    bx_t self = shared_from_this();
    self->op_lsh(s);
    return !s.empty();
}

std::string BaseExpr::to_string_bind() const {
    std::string s;
    to_string(s);
    return s;
}

void BaseExpr::dot_node(std::string& s) const {
    if (get_class() == node_class::plain_atom || get_class() == node_class::plain_literal) return;
    s += " \"n";
    // The full text of the node serves as its identifier, and dot_edge writes the same text for
    // both ends. Nodes with equal text therefore become one in the drawing. The variable a gives
    // "na" with label a.
    to_string(s);
    s += "\" [label=\"";
    std::string shape = "box";
    if (Operator const* op = as_op(this)) {
        s += op->opname_compact();
        shape = "circle";
    } else {
        atom_text(this, s);
    }
    s += "\",shape=";
    s += shape;
    s += "];";
}

void BaseExpr::dot_edge(std::string& s) const {
    Operator const* op = as_op(this);
    if (!op) return;
    // Written out once, as it is the same end for each argument's edge.
    std::string self = to_string_bind();
    for (auto const& a : op->get_args()) {
        s += " \"n";
        a->to_string(s);
        s += "\" -- \"n";
        s += self;
        s += "\";";
    }
}

bool BaseExpr::to_dot(std::string& s) const {
    bx_t self = shared_from_this();
    s += "graph { rankdir=BT;";
    for (dfs_iter it(self), end; it != end; ++it) (*it)->dot_node(s);
    for (dfs_iter it(self), end; it != end; ++it) (*it)->dot_edge(s);
    s += " }";
    return !s.empty();
}

}  // namespace bxpr
