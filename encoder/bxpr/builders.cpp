// Complement, the builders and the argument sets.
#include "encoder/bxpr/argset.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

// ---- complement ----

namespace {

template <class T>
bx_t make_op(bool simple, std::vector<bx_t> const& args) {
    return std::make_shared<T const>(simple, args);
}

bx_t need(bx_t e) {
    if (!e) throw expr_error("bxpr: an expression argument is empty");
    return e;
}

}  // namespace

bx_t BaseExpr::invert() const {
    switch (get_class()) {
        case node_class::zero: return one();
        case node_class::one: return zero();
        case node_class::logical:
        case node_class::illogical: return shared_from_this();
        case node_class::variable:
        case node_class::complement: {
            auto const* l = static_cast<Literal const*>(this);
            Context* c = l->get_ctx();
            if (!c) return {};
            return c->get_lit(get_class() == node_class::variable ? l->get_id() - 1 : l->get_id() + 1);
        }
        default: break;
    }
    if (!is_concrete_op(this)) return {};
    auto const* op = static_cast<Operator const*>(this);
    bool const s = op->get_simple();
    auto const& a = op->get_args();
    switch (get_class()) {
        case node_class::or_: return make_op<Nor>(s, a);
        case node_class::nor: return make_op<Or>(s, a);
        case node_class::and_: return make_op<Nand>(s, a);
        case node_class::nand: return make_op<And>(s, a);
        case node_class::xor_: return make_op<Xnor>(s, a);
        case node_class::xnor: return make_op<Xor>(s, a);
        case node_class::eq: return make_op<Unequal>(s, a);
        case node_class::neq: return make_op<Equal>(s, a);
        case node_class::impl: return std::make_shared<NotImplies const>(s, a[0], a[1]);
        case node_class::nimpl: return std::make_shared<Implies const>(s, a[0], a[1]);
        case node_class::ite: return std::make_shared<NotIfThenElse const>(s, a[0], a[1], a[2]);
        case node_class::nite: return std::make_shared<IfThenElse const>(s, a[0], a[1], a[2]);
        default: return {};
    }
}

bx_t neg(bx_t const& e) {
    bx_t r = need(e)->invert();
    if (!r) {
        if (is_lit(e)) throw expr_error("bxpr: the variable of this literal is no longer in its context");
        throw expr_error("bxpr: a node of a plain base class has no complement");
    }
    return r;
}

bx_t rebuild(Operator const& op, std::vector<bx_t>&& args) {
    bx_t r = op.from_args(std::move(args));
    if (!r) throw expr_error("bxpr: an operator of a plain base class cannot be rebuilt");
    return r;
}

lit_t lit_ptr(bx_t const& e) {
    if (!e || !is_lit(e)) throw expr_error("bxpr: expected a literal");
    return std::static_pointer_cast<Literal const>(e);
}

var_t var_ptr(bx_t const& e) {
    if (!e || e->get_class() != node_class::variable) throw expr_error("bxpr: expected a variable");
    return std::static_pointer_cast<Variable const>(e);
}

const_t const_ptr(bx_t const& e) {
    if (!e || !is_atom(e.get()) || is_lit(e) || e->get_class() == node_class::plain_literal)
        throw expr_error("bxpr: expected a constant");
    return std::static_pointer_cast<Constant const>(e);
}

// ---- from_args ----

#define BXPR_NARY_FROM(NAME)                                         \
    bx_t NAME::from_args(std::vector<bx_t>&& args) const {           \
        return std::make_shared<NAME const>(false, std::move(args)); \
    }
BXPR_NARY_FROM(Or)
BXPR_NARY_FROM(And)
BXPR_NARY_FROM(Nor)
BXPR_NARY_FROM(Nand)
BXPR_NARY_FROM(Xor)
BXPR_NARY_FROM(Xnor)
BXPR_NARY_FROM(Equal)
BXPR_NARY_FROM(Unequal)
#undef BXPR_NARY_FROM

#define BXPR_FIXED_FROM(NAME, N, ...)                                                   \
    bx_t NAME::from_args(std::vector<bx_t>&& a) const {                                 \
        if (a.size() < (N)) throw expr_error("bxpr: " #NAME " needs " #N " arguments"); \
        return std::make_shared<NAME const>(false, __VA_ARGS__);                        \
    }
BXPR_FIXED_FROM(Implies, 2, a[0], a[1])
BXPR_FIXED_FROM(NotImplies, 2, a[0], a[1])
BXPR_FIXED_FROM(IfThenElse, 3, a[0], a[1], a[2])
BXPR_FIXED_FROM(NotIfThenElse, 3, a[0], a[1], a[2])
#undef BXPR_FIXED_FROM

// ---- builders ----

bx_t not_(bx_t const& e) { return neg(e); }
bx_t operator~(bx_t const& e) { return neg(e); }
bx_t operator|(bx_t const& a, bx_t const& b) { return std::make_shared<Or const>(false, std::vector<bx_t>{a, b}); }
bx_t operator&(bx_t const& a, bx_t const& b) { return std::make_shared<And const>(false, std::vector<bx_t>{a, b}); }
bx_t operator^(bx_t const& a, bx_t const& b) { return std::make_shared<Xor const>(false, std::vector<bx_t>{a, b}); }

bx_t BaseExpr::not_() const { return neg(shared_from_this()); }
bx_t BaseExpr::or_p(bx_t const& b) const { return or_({shared_from_this(), b}); }
bx_t BaseExpr::and_p(bx_t const& b) const { return and_({shared_from_this(), b}); }
bx_t BaseExpr::xor_p(bx_t const& b) const { return xor_({shared_from_this(), b}); }

namespace {

// An associative operator over v: its identity when v is empty, the single
// argument itself, else the operator node.
template <class T>
bx_t associative_op(std::vector<bx_t> const& v) {
    if (v.empty()) return T::identity();
    if (v.size() == 1) return need(v[0]);
    return make_op<T>(false, v);
}

}  // namespace

bx_t or_(std::vector<bx_t> const& v) { return associative_op<Or>(v); }
bx_t and_(std::vector<bx_t> const& v) { return associative_op<And>(v); }
bx_t xor_(std::vector<bx_t> const& v) { return associative_op<Xor>(v); }
bx_t eq(std::vector<bx_t> const& v) {
    if (v.size() < 2) return one();
    return make_op<Equal>(false, v);
}
bx_t nor(std::vector<bx_t> const& v) { return neg(or_(v)); }
bx_t nand(std::vector<bx_t> const& v) { return neg(and_(v)); }
bx_t xnor(std::vector<bx_t> const& v) { return neg(xor_(v)); }
bx_t neq(std::vector<bx_t> const& v) { return neg(eq(v)); }
bx_t impl(bx_t const& p, bx_t const& q) { return std::make_shared<Implies const>(false, p, q); }
bx_t nimpl(bx_t const& p, bx_t const& q) { return std::make_shared<NotImplies const>(false, p, q); }
bx_t ite(bx_t const& s, bx_t const& d1, bx_t const& d0) { return std::make_shared<IfThenElse const>(false, s, d1, d0); }
bx_t nite(bx_t const& s, bx_t const& d1, bx_t const& d0) {
    return std::make_shared<NotIfThenElse const>(false, s, d1, d0);
}

bx_t or_s(std::vector<bx_t> const& v) { return or_(v)->simplify(); }
bx_t nor_s(std::vector<bx_t> const& v) { return nor(v)->simplify(); }
bx_t and_s(std::vector<bx_t> const& v) { return and_(v)->simplify(); }
bx_t nand_s(std::vector<bx_t> const& v) { return nand(v)->simplify(); }
bx_t xor_s(std::vector<bx_t> const& v) { return xor_(v)->simplify(); }
bx_t xnor_s(std::vector<bx_t> const& v) { return xnor(v)->simplify(); }
bx_t eq_s(std::vector<bx_t> const& v) { return eq(v)->simplify(); }
bx_t neq_s(std::vector<bx_t> const& v) { return neq(v)->simplify(); }
bx_t impl_s(bx_t const& p, bx_t const& q) { return impl(p, q)->simplify(); }
bx_t nimpl_s(bx_t const& p, bx_t const& q) { return nimpl(p, q)->simplify(); }
bx_t ite_s(bx_t const& s, bx_t const& d1, bx_t const& d0) { return ite(s, d1, d0)->simplify(); }
bx_t nite_s(bx_t const& s, bx_t const& d1, bx_t const& d0) { return nite(s, d1, d0)->simplify(); }

namespace {

std::vector<bx_t> pair_clauses(std::vector<bx_t> const& v, std::size_t extra) {
    std::size_t const n = v.size();
    std::vector<bx_t> comps;
    comps.reserve(n);
    for (auto const& x : v) comps.push_back(neg(x));
    std::vector<bx_t> clauses;
    clauses.reserve(n < 2 ? extra : n * (n - 1) / 2 + extra);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) clauses.push_back(comps[i] | comps[j]);
    return clauses;
}

bx_t join_clauses(std::vector<bx_t>&& clauses) {
    if (clauses.empty()) return And::identity();
    if (clauses.size() == 1) return clauses[0];
    return std::make_shared<And const>(false, std::move(clauses));
}

}  // namespace

bx_t onehot0(std::vector<bx_t> const& v) { return join_clauses(pair_clauses(v, 0)); }

bx_t onehot(std::vector<bx_t> const& v) {
    auto clauses = pair_clauses(v, 1);
    clauses.push_back(or_(v));
    return join_clauses(std::move(clauses));
}

// ---- argument sets ----

void ArgSet::fill(std::vector<bx_t> const& args, bool simplified) {
    for (auto const& a : args) {
        if (simplified) {
            insert(need(a));
        } else {
            bx_t s = need(a)->simplify();
            if (!s) throw expr_error("bxpr: an argument cannot be simplified");
            insert(s);
        }
    }
}

bool ArgSet::has_complement(bx_t const& x) const { return where_.count(neg(x).get()) != 0; }

void ArgSet::push(bx_t const& x) {
    where_[x.get()] = args_.size();
    args_.push_back(x);
    ++live_;
}

bool ArgSet::drop(BaseExpr const* x) {
    auto it = where_.find(x);
    if (it == where_.end()) return false;
    args_[it->second].reset();
    where_.erase(it);
    --live_;
    return true;
}

void ArgSet::clear() {
    args_.clear();
    where_.clear();
    live_ = 0;
}

std::vector<bx_t> ArgSet::kept() const {
    if (live_ == args_.size()) return args_;
    std::vector<bx_t> out;
    out.reserve(live_);
    for (auto const& a : args_)
        if (a) out.push_back(a);
    return out;
}

void LatticeArgSet::insert(bx_t const& first) {
    // Nested operators of the set's own kind are flattened through a local
    // work list (reversed, so arguments keep their order).
    std::vector<bx_t> work{first};
    while (!work.empty()) {
        bx_t x = std::move(work.back());
        work.pop_back();
        auto const k = x->get_kind();
        if (state_ == 4) return;
        auto flatten = [&]() -> bool {
            if (k != kind_) return false;
            Operator const* op = as_op(x.get());
            if (!op) throw expr_error("bxpr: an atom carries an operator kind");
            auto const& a = op->get_args();
            for (auto it = a.rbegin(); it != a.rend(); ++it) work.push_back(*it);
            return true;
        };
        if (state_ == 3) {
            if (k == BaseExpr::ILL)
                state_ = 4;
            else
                flatten();
            continue;
        }
        if (k == BaseExpr::ILL) {
            state_ = 4;
            continue;
        }
        if (k == dominator_->get_kind()) {
            state_ = 3;
            continue;
        }
        if (is_lit(x) && has_complement(x)) {
            state_ = 3;
            continue;
        }
        if (state_ != 2 && k == BaseExpr::LOG) {
            state_ = 2;
            continue;
        }
        if (flatten()) continue;
        if (k == identity_->get_kind()) continue;
        push(x);
        if (state_ == 0) state_ = 1;
    }
}

bx_t LatticeArgSet::reduce() const {
    switch (state_) {
        case 0: return identity_;
        case 1: return args_.size() == 1 ? args_[0] : to_op();
        case 2: return logical();
        case 3: return dominator_;
        default: return illogical();
    }
}

OrArgSet::OrArgSet(std::vector<bx_t> const& args, bool simplified) : LatticeArgSet(BaseExpr::OR, zero(), one()) {
    fill(args, simplified);
}
bx_t OrArgSet::to_op() const { return make_op<Or>(true, args_); }

AndArgSet::AndArgSet(std::vector<bx_t> const& args, bool simplified) : LatticeArgSet(BaseExpr::AND, one(), zero()) {
    fill(args, simplified);
}
bx_t AndArgSet::to_op() const { return make_op<And>(true, args_); }

XorArgSet::XorArgSet(std::vector<bx_t> const& args, bool simplified) { fill(args, simplified); }

void XorArgSet::insert(bx_t const& first) {
    std::vector<bx_t> work{first};
    while (!work.empty()) {
        bx_t x = std::move(work.back());
        work.pop_back();
        auto const k = x->get_kind();
        if (state_ != 0) {
            if (k == BaseExpr::ILL) state_ = 2;
            continue;
        }
        if (k == BaseExpr::LOG) {
            state_ = 1;
            continue;
        }
        if (k == BaseExpr::ILL) {
            state_ = 2;
            continue;
        }
        if (k <= 3) {
            if (k == BaseExpr::ONE) parity_ = !parity_;
            continue;
        }
        if (drop(x.get())) continue;
        if (is_lit(x) && drop(neg(x).get())) {
            parity_ = !parity_;
            continue;
        }
        if (k == BaseExpr::XNOR || k == BaseExpr::XOR) {
            Operator const* op = as_op(x.get());
            if (!op) throw expr_error("bxpr: an atom carries an operator kind");
            auto const& a = op->get_args();
            for (auto it = a.rbegin(); it != a.rend(); ++it) work.push_back(*it);
            if (k == BaseExpr::XNOR) parity_ = !parity_;
            continue;
        }
        push(x);
    }
}

bx_t XorArgSet::reduce() const {
    if (state_ == 1) return logical();
    if (state_ == 2) return illogical();
    bx_t y = live_ == 0 ? zero() : live_ == 1 ? kept()[0] : to_op();
    return parity_ ? y : neg(y);
}
bx_t XorArgSet::to_op() const { return std::make_shared<Xor const>(true, kept()); }

EqArgSet::EqArgSet(std::vector<bx_t> const& args, bool simplified) { fill(args, simplified); }

void EqArgSet::insert(bx_t const& x) {
    auto const k = x->get_kind();
    if (state_ != 0) {
        if (k == BaseExpr::ILL) state_ = 2;
        return;
    }
    if (k == BaseExpr::ZERO) {
        has_zero_ = true;
        if (has_one_) clear();
    } else if (k == BaseExpr::ONE) {
        has_one_ = true;
        if (has_zero_) clear();
    } else if (k == BaseExpr::LOG) {
        state_ = 1;
    } else if (k == BaseExpr::ILL) {
        state_ = 2;
    } else if (is_lit(x) && has_complement(x)) {
        has_zero_ = has_one_ = true;
        clear();
    } else {
        push(x);
    }
}

bx_t EqArgSet::reduce() const {
    if (state_ == 2) return illogical();
    if (state_ == 1) return logical();
    if (has_zero_ && has_one_) return zero();
    std::size_t const n = args_.size() + (has_zero_ ? 1 : 0) + (has_one_ ? 1 : 0);
    if (n <= 1) return one();
    if (has_zero_) return nor_s(args_);
    if (has_one_) return and_(args_)->simplify();
    return to_op();
}
bx_t EqArgSet::to_op() const { return make_op<Equal>(true, args_); }

}  // namespace bxpr
