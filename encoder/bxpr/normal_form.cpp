// Tests for and conversion into conjunctive and disjunctive normal form.
// The conversion is memoised per node and form, so a shared sub-graph is
// converted once.
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace bxpr {

namespace {

bool all_lits(Operator const* op) {
    for (auto const& a : op->get_args())
        if (!is_lit(a)) return false;
    // An empty argument list passes.
    return true;
}

// Every argument a literal, or an operator of class `inner` over literals.
bool two_level(BaseExpr const* e, node_class inner) {
    // The caller has checked that e is an operator. The class test on an argument also has to come
    // before the cast, which is valid only for operators.
    for (auto const& a : static_cast<Operator const*>(e)->get_args()) {
        if (is_lit(a)) continue;
        if (a->get_class() != inner || !all_lits(static_cast<Operator const*>(a.get()))) return false;
    }
    return true;
}

// The value travels as the tag of a walk item, so one node can be asked for in both forms within a
// walk.
enum form : int { CNF = 0, DNF = 1 };

// Normal forms can be exponentially larger than the expression (the Xor of
// n arguments has 2^(n-1) clauses), and absorption compares the clauses in
// pairs. A form of more clauses or terms than this is refused before it is
// built; tseytin() gives an equisatisfiable clause form of linear size.
constexpr std::size_t max_form_terms = std::size_t{1} << 13;

void check_form_size(std::size_t terms) {
    // The limit itself is allowed: 8192 passes and 8193 is refused.
    if (terms <= max_form_terms) return;
    throw std::length_error("bxpr: the normal form would have more than " + std::to_string(max_form_terms) +
                            " clauses or terms, refused (tseytin() gives a clause form of linear size)");
}

// Turns the empty result of simplify() into an exception, so the callers below can use the pointer
// straight away.
bx_t simplified(bx_t const& e) {
    bx_t s = e->simplify();
    if (!s) throw expr_error("bxpr: a node of a plain operator class cannot be simplified");
    return s;
}

// The expression whose conversion gives that of a non-lattice operator.
bx_t restated(Operator const* op, bx_t const& self, int f) {
    // Rewrites one level only; convert() then walks the returned expression in the same form. Or
    // and And do not come here, as convert() handles them itself.
    auto const& x = op->get_args();
    std::size_t const n = x.size();
    switch (op->get_class()) {
        case node_class::nor:
        case node_class::nand:
        case node_class::xnor: return self->to_posop();
        case node_class::xor_: {
            // Half of the 2^n points are used, so 14 arguments give 8192 parts and pass, while 15
            // give 16384 and are refused. Shifting by 64 or more would be undefined, hence the
            // separate case.
            check_form_size(n >= 64 ? SIZE_MAX : (std::size_t{1} << n) / 2);
            std::vector<bx_t> parts;
            for (space_iter it(n), end; it != end; ++it) {
                // DNF keeps the points where the Xor holds, one term for each; CNF keeps the
                // points where it fails and excludes each with a clause.
                if (it.parity() != (f == DNF)) continue;
                auto const& bits = *it;
                std::vector<bx_t> lits;
                lits.reserve(n);
                for (std::size_t i = 0; i < n; ++i) {
                    // A term repeats its point and a clause negates it. For two arguments, DNF
                    // turns the point 1,0 into x0 & ~x1, and CNF turns the point 1,1 into ~x0 |
                    // ~x1.
                    bool const take_plain = f == DNF ? bits[i] : !bits[i];
                    lits.push_back(take_plain ? x[i] : neg(x[i]));
                }
                parts.push_back(f == DNF ? and_(lits) : or_(lits));
            }
            return f == DNF ? or_(parts) : and_(parts);
        }
        case node_class::neq:
        case node_class::eq: {
            // Equal in CNF and its negation in DNF need a pair of parts for every two arguments.
            // The other two combinations need just two parts over all arguments.
            bool const pairwise = (op->get_class() == node_class::eq) == (f == CNF);
            if (!pairwise) {
                std::vector<bx_t> comps;
                comps.reserve(n);
                for (auto const& a : x) comps.push_back(neg(a));
                // Not all equal means that one argument is false and one is true; all equal means
                // that all are false or all are true.
                return f == CNF ? (or_(comps) & or_(x)) : (and_(comps) | and_(x));
            }
            // Two parts for each of the n * (n - 1) / 2 pairs: 91 arguments give 8190 and pass, 92
            // give 8372 and are refused. The cut at 2^16 keeps the product from overflowing.
            check_form_size(n < 2 ? 0 : n > (std::size_t{1} << 16) ? SIZE_MAX : n * (n - 1));
            std::vector<bx_t> parts;
            for (std::size_t i = 0; i + 1 < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) {
                    if (f == CNF) {
                        // The two clauses are the implications in both directions, which together
                        // force the pair to be equal.
                        parts.push_back(neg(x[i]) | x[j]);
                        parts.push_back(x[i] | neg(x[j]));
                    } else {
                        parts.push_back(neg(x[i]) & x[j]);
                        parts.push_back(x[i] & neg(x[j]));
                    }
                }
            return f == CNF ? and_(parts) : or_(parts);
        }
        case node_class::impl: return neg(x[0]) | x[1];
        case node_class::nimpl: return x[0] & neg(x[1]);
        case node_class::ite:
            // Both shapes mean the same; the one chosen already has the outer operator of the
            // wanted form, so less has to be multiplied out.
            return f == CNF ? ((neg(x[0]) | x[1]) & (x[0] | x[2])) : ((x[0] & x[1]) | (neg(x[0]) & x[2]));
        case node_class::nite:
            return f == CNF ? ((neg(x[0]) | neg(x[1])) & (x[0] | neg(x[2])))
                            : ((x[0] & neg(x[1])) | (neg(x[0]) & neg(x[2])));
        default: return {};
    }
}

bx_t lattice_result(bx_t const& e, std::vector<bx_t> const& r, int f) {
    bool const is_or = e->get_class() == node_class::or_;
    // The operands of an Or arrive in DNF and those of an And in CNF, so joining them gives at
    // most two levels once simplified.
    bx_t s = simplified(same_or_rebuilt(e, r));
    Operator const* op = as_op(s.get());
    if (!op) return s;
    // A single row of literals is valid in either form.
    if (op->is_clause()) return s;
    if (s->get_class() != node_class::or_ && s->get_class() != node_class::and_)
        throw expr_error("bxpr: normal-form conversion met an unexpected operator");
    auto sets = _absorb(_twolvl2clauses(*op));
    // The sets now describe the form natural to the operator; the opposite one needs distribution.
    // Or(a, And(b, c)) gives the sets {a} and {b, c}, and for CNF the product {a, b}, {a, c}, that
    // is (a | b) & (a | c).
    if ((is_or && f == CNF) || (!is_or && f == DNF)) sets = _product(sets);
    std::vector<bx_t> parts;
    parts.reserve(sets.size());
    for (auto const& set : sets) {
        std::vector<bx_t> lits(set.begin(), set.end());
        parts.push_back(simplified(f == CNF ? or_(lits) : and_(lits)));
    }
    return simplified(f == CNF ? and_(parts) : or_(parts));
}

bx_t convert(bx_t const& root, int f) {
    return walk(
        {root, f},
        [](walk_item const& it, std::vector<walk_item>& kids, bx_t& res) {
            if (is_external(it.e.get())) {
                res = it.tag == CNF ? it.e->to_cnf() : it.e->to_dnf();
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
            node_class const c = op->get_class();
            // The children's form depends on this node's class and not on the form asked for;
            // lattice_result() makes the switch at the end if one is needed.
            if (c == node_class::or_ || c == node_class::and_) {
                // Nested nodes of the same class are one node (their forms
                // would be flattened into this one's anyway).
                flatten_args(op, c, false, c == node_class::or_ ? DNF : CNF, kids);
                return false;
            }
            // The restated expression is the only child, so its result is taken over unchanged as
            // r[0] below.
            kids.push_back({restated(op, it.e, it.tag), it.tag});
            return false;
        },
        [](walk_item const& it, std::vector<bx_t> const& r) -> bx_t {
            node_class const c = it.e->get_class();
            if (c == node_class::or_ || c == node_class::and_) return lattice_result(it.e, r, it.tag);
            return r[0];
        },
        true);
}

}  // namespace

// Looks at the structure only and converts nothing. The constant one counts as a conjunction of no
// clauses; zero is not accepted here, but is_dnf() takes it as a disjunction of no terms.
bool BaseExpr::is_cnf() const {
    switch (get_class()) {
        case node_class::one:
        case node_class::variable:
        case node_class::complement: return true;
        case node_class::or_: return all_lits(static_cast<Operator const*>(this));
        case node_class::and_: return two_level(this, node_class::or_);
        default: return false;
    }
}

bool BaseExpr::is_dnf() const {
    switch (get_class()) {
        case node_class::zero:
        case node_class::variable:
        case node_class::complement: return true;
        case node_class::and_: return all_lits(static_cast<Operator const*>(this));
        case node_class::or_: return two_level(this, node_class::and_);
        default: return false;
    }
}

bx_t BaseExpr::to_cnf() const { return convert(shared_from_this(), CNF); }
bx_t BaseExpr::to_dnf() const { return convert(shared_from_this(), DNF); }

// Gives one set per argument, in argument order, and a repeated literal merges: (a | a | b) & c
// becomes {a, b}, {c}. The operator's class is not recorded, so the caller must remember which
// form the sets stand for.
std::vector<lit_set> _twolvl2clauses(Operator const& op) {
    std::vector<lit_set> out;
    out.reserve(op.get_args().size());
    for (auto const& a : op.get_args()) {
        lit_set s;
        if (is_lit(a)) {
            s.insert(lit_ptr(a));
        } else if (Operator const* sub = as_op(a.get())) {
            for (auto const& x : sub->get_args()) s.insert(lit_ptr(x));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Removes each set that contains another one: {a} absorbs {a, b}, as a & (a | b) is a, and a | (a
// & b) is a too. The survivors keep their order.
std::vector<lit_set> _absorb(std::vector<lit_set> const& sets) {
    std::size_t const n = sets.size();
    if (n <= 1) return sets;
    std::vector<char> keep(n, 1);
    bool dropped = false;
    lit_less less;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (!keep[i]) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            // std::includes needs both ranges sorted by the comparison it is given. Of two equal
            // sets the later one is dropped here, so one copy stays.
            if (std::includes(sets[j].begin(), sets[j].end(), sets[i].begin(), sets[i].end(), less)) {
                keep[j] = 0;
                dropped = true;
            } else if (std::includes(sets[i].begin(), sets[i].end(), sets[j].begin(), sets[j].end(), less)) {
                keep[i] = 0;
                dropped = true;
                // Set i is gone, and the smaller set j will absorb whatever i would have absorbed.
                break;
            }
        }
    }
    if (!dropped) return sets;
    std::vector<lit_set> out;
    for (std::size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(sets[i]);
    return out;
}

std::vector<lit_set> _product(std::vector<lit_set> const& sets) {
    // Starts from one empty term, the neutral element of the product; with no terms at all the
    // loops would produce nothing. An empty clause leaves no terms.
    std::vector<lit_set> terms(1);
    for (auto const& c : sets) {
        // Each step multiplies the terms so far by the clause's size (before
        // absorption shrinks them again): refuse a step that cannot fit.
        check_form_size(c.empty() ? 0 : terms.size() > max_form_terms / c.size() ? SIZE_MAX : terms.size() * c.size());
        std::vector<lit_set> next;
        for (auto const& t : terms)
            for (auto const& x : c) {
                lit_t comp = lit_ptr(neg(x));
                // A term holding both a literal and its complement is dropped. For {a, b} times
                // {~a, c}, the term {a} skips ~a, which leaves {a, c}, {~a, b} and {b, c}.
                if (t.count(comp)) continue;
                lit_set u = t;
                u.insert(x);
                next.push_back(std::move(u));
            }
        // Absorbing after each clause keeps the intermediate list short, and the next size check
        // counts only what is left.
        terms = _absorb(next);
    }
    return terms;
}

}  // namespace bxpr
