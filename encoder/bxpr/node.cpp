// Nodes, the constants and the variable context.
#include "encoder/bxpr/bxpr.h"
#include "encoder/bxpr/walk.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

namespace bxpr {

namespace {

// Arguments released by a dying operator are parked here and dropped one by
// one by the outermost destructor, so freeing a deep chain of operators takes
// constant C stack.
thread_local bool queue_gone = false;  // trivially destructible: readable at any time

// One queue per thread: pending holds operators waiting to be freed, and draining is true while an
// outer destructor is emptying it.
struct release_queue {
    std::vector<bx_t> pending;
    bool draining = false;
    // Records the end of the queue outside the queue itself, because a destructor that runs later
    // in this thread must not touch the dead object.
    ~release_queue() { queue_gone = true; }
};

release_queue& releases() {
    thread_local release_queue q;
    return q;
}

// Called by both constructors, so later code can dereference an argument without testing it. An
// empty list passes.
void check_args(std::vector<bx_t> const& args) {
    for (auto const& a : args)
        if (!a) throw expr_error("bxpr: an operator argument is empty");
}

}  // namespace

Operator::Operator(Kind k, bool simple, std::vector<bx_t> const& args)
    : BaseExpr(k, node_class::plain_operator), simple_(simple), args_(args) {
    check_args(args_);
}

Operator::Operator(Kind k, bool simple, std::vector<bx_t> args, node_class c)
    : BaseExpr(k, c), simple_(simple), args_(std::move(args)) {
    // Tests the member, not the parameter, which has been moved from by now.
    check_args(args_);
}

Operator::~Operator() {
    // Expressions freed while the thread shuts down, after the queue itself,
    // release their arguments the ordinary way.
    if (queue_gone) return;
    auto& q = releases();
    for (auto& a : args_)
        if (a && as_op(a.get())) q.pending.push_back(std::move(a));
    args_.clear();
    // A nested destructor stops here and leaves its arguments to the outer loop. For a chain A, B,
    // C: A parks B and starts draining, freeing B parks C and returns, and the loop then frees C.
    if (q.draining) return;
    q.draining = true;
    while (!q.pending.empty()) {
        // The pointer has to leave the vector before it is released, since ~Operator pushes to
        // pending and may reallocate it.
        bx_t last = std::move(q.pending.back());
        q.pending.pop_back();
        last.reset();  // may run ~Operator, which only parks its arguments
    }
    q.draining = false;
}

bool Operator::is_clause() const {
    for (auto const& a : args_)
        if (!is_lit(a)) return false;
    // Also true for an operator without arguments; the operator's own class plays no part.
    return true;
}

bx_t Operator::transform(std::function<bx_t(bx_t const&)> f) const {
    std::vector<bx_t> out;
    out.reserve(args_.size());
    bool changed = false;
    for (auto const& a : args_) {
        out.push_back(f(a));
        // Compares pointers, not meaning: an equal but newly built argument counts as a change.
        changed = changed || out.back() != a;
    }
    if (!changed) return shared_from_this();
    return rebuild(*this, std::move(out));
}

// ---- constants ----

bx_t zero() {
    static bx_t const z = std::make_shared<Zero const>();
    return z;
}
bx_t one() {
    static bx_t const o = std::make_shared<One const>();
    return o;
}
bx_t logical() {
    static bx_t const l = std::make_shared<Logical const>();
    return l;
}
bx_t illogical() {
    static bx_t const i = std::make_shared<Illogical const>();
    return i;
}

// The identity leaves the result unchanged when added as an argument; a dominator fixes the result
// whatever the other arguments are. Xor has no such value, hence only an identity.
bx_t Or::identity() { return zero(); }
bx_t Or::dominator() { return one(); }
bx_t And::identity() { return one(); }
bx_t And::dominator() { return zero(); }
bx_t Xor::identity() { return zero(); }

// ---- literals ----

bx_t Complement::abs() const {
    // A complement's id is one below its variable's. The result is empty once the context is gone
    // or the variable has been removed from it.
    Context* c = get_ctx();
    if (!c) return {};
    return c->get_lit(get_id() + 1);
}

bx_t abs_(lit_t const& lit) {
    if (!lit) throw expr_error("bxpr: abs of an empty literal");
    return lit->abs();
}

// Orders by context address first, then by id, so the two literals of one variable stand next to
// each other, complement first. Both pointers must be set.
bool operator<(lit_t const& a, lit_t const& b) {
    auto ca = reinterpret_cast<std::uintptr_t>(a->get_ctx());
    auto cb = reinterpret_cast<std::uintptr_t>(b->get_ctx());
    if (ca != cb) return ca < cb;
    return a->get_id() < b->get_id();
}

// ---- context ----

Context::Context(Context const& other)
    : next_id_(other.next_id_),
      vars_(other.vars_),
      names_(other.names_),
      lits_(other.lits_),
      removed_(other.removed_) {}

// A copied context holds the same literal objects as its source, and their ctx_ still names the
// source. Hence the test: only literals that belong to this context are detached.
Context::~Context() {
    // Literals may outlive the context inside expressions; they forget it.
    for (auto& [id, lit] : lits_)
        if (lit->get_ctx() == this) lit->ctx_ = nullptr;
    for (auto& w : removed_)
        if (auto lit = w.lock(); lit && lit->get_ctx() == this) lit->ctx_ = nullptr;
    lits_.clear();
    names_.clear();
    vars_.clear();
}

var_t Context::get_var(std::string const& name) {
    auto it = vars_.find(name);
    if (it != vars_.end()) return it->second;
    std::uint32_t const c = next_id_;
    // Stops before the step of two can wrap: at 0xFFFFFFFE the next id would be 0 and would be
    // handed out again.
    if (c >= 0xFFFFFFFEu) throw std::length_error("bxpr: the context has run out of literal ids");
    next_id_ += 2;
    auto comp = std::make_shared<Complement const>(this, c);
    auto var = std::make_shared<Variable const>(this, c + 1);
    vars_.emplace(name, var);
    // Both ids of the pair must give the same key after the shift, which needs c to be even: 4 >>
    // 1 and 5 >> 1 are both 2.
    names_[c >> 1] = name;
    lits_[c] = comp;
    lits_[c + 1] = var;
    return var;
}

bool Context::remove_var(std::string const& name) {
    auto it = vars_.find(name);
    if (it == vars_.end()) return false;
    // Read before the erase below, which invalidates the iterator.
    std::uint32_t const v = it->second->get_id();
    vars_.erase(it);
    names_.erase((v - 1) >> 1);
    // Expressions may still hold the two literals, so weak pointers to them are kept for the
    // destructor and for literals_in_use(). The ids are not reused: the same name later gets a new
    // pair.
    for (std::uint32_t id : {v - 1, v}) {
        auto lit = lits_.find(id);
        if (lit != lits_.end()) removed_.push_back(lit->second);
    }
    lits_.erase(v - 1);
    lits_.erase(v);
    return true;
}

bool Context::get_name(std::string& s, std::uint32_t id) const {
    auto it = names_.find(id >> 1);
    if (it == names_.end()) return false;
    // Appends to s and does not mark a complement; on failure s is left as it was.
    s += it->second;
    return true;
}

lit_t Context::get_lit(std::uint32_t id) const {
    auto it = lits_.find(id);
    return it == lits_.end() ? lit_t{} : it->second;
}

bool Context::literals_in_use() const {
    for (auto const& [id, lit] : lits_) {
        // The context itself holds each literal once, a variable twice (its
        // entry in vars_ too).
        long const own = lit->get_class() == node_class::variable ? 2 : 1;
        if (lit.use_count() > own) return true;
    }
    for (auto const& w : removed_)
        if (!w.expired()) return true;
    return false;
}

// ---- measures ----

std::uint32_t BaseExpr::depth() const {
    if (!as_op(this)) return 0;
    std::unordered_map<BaseExpr const*, std::uint32_t> memo;
    struct frame {
        Operator const* op;
        std::size_t next;
        std::uint32_t best;
    };
    std::vector<frame> stack{{as_op(this), 0, 0}};
    std::uint32_t result = 0;
    while (!stack.empty()) {
        frame& f = stack.back();
        auto const& args = f.op->get_args();
        if (f.next < args.size()) {
            BaseExpr const* a = args[f.next].get();
            Operator const* sub = as_op(a);
            if (!sub) {
                // A node written in Python tells its own depth.
                if (is_external(a)) f.best = std::max(f.best, a->depth());
                ++f.next;
                continue;
            }
            auto it = memo.find(a);
            if (it != memo.end()) {
                f.best = std::max(f.best, it->second);
                ++f.next;
                continue;
            }
            // The parent's next is not advanced yet; that happens when this child is finished. The
            // push may move the frames, so f must not be used after it.
            stack.push_back({sub, 0, 0});
            continue;
        }
        // With And(a, Or(b, c)), the Or has best 0 and depth 1, and the And then has depth 2.
        std::uint32_t const d = f.best + 1;
        memo.emplace(f.op, d);
        stack.pop_back();
        if (stack.empty()) {
            result = d;
        } else {
            stack.back().best = std::max(stack.back().best, d);
            ++stack.back().next;
        }
    }
    return result;
}

std::uint32_t BaseExpr::size() const {
    // Nodes are marked when queued, so a shared one counts once: Xor(a, And(a, b)) has size 4.
    std::unordered_set<BaseExpr const*> seen{this};
    std::vector<BaseExpr const*> todo{this};
    // A node written in Python counts what its own size() tells.
    std::uint64_t extra = 0;
    while (!todo.empty()) {
        BaseExpr const* e = todo.back();
        todo.pop_back();
        if (Operator const* op = as_op(e))
            for (auto const& a : op->get_args())
                if (seen.insert(a.get()).second) {
                    // The node itself is already counted in seen, hence the minus one; the max
                    // keeps a size of 0 from wrapping.
                    if (is_external(a.get())) extra += std::max<std::uint64_t>(a->size(), 1) - 1;
                    todo.push_back(a.get());
                }
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(seen.size() + extra, UINT32_MAX));
}

}  // namespace bxpr
