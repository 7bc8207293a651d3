/*
 * Builds Boolean formulas from shared, numbered nodes and translates them into clauses. Builders
 * such as AND, XOR and ITE first simplify constant, equal and complementary operands and bring the
 * rest into a fixed order before a node is made or found in the cache. Nodes are compared by data,
 * not by address, because a negation is a copy with bit 0 flipped and may exist several times.
 * addFormula walks the finished formula with FormulaClausifier, which gives operator nodes a fresh
 * variable, and asserts the resulting literal. The cache, the counter and the configuration are
 * shared by all threads under mutex().
 */
#include "encoder/pb/formula.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "encoder/pb/clause_database.h"

namespace {

using Ptr = FormulaClass::Ptr;

Ptr makeConstant(int arg) {
    std::vector<Ptr> none;
    return std::make_shared<FormulaClass>(FormulaClass::kind_constant, none, arg);
}

// Going through uint32_t leaves the upper 32 bits zero, which key2 relies on when it joins two
// numbers.
std::uint64_t num(Ptr const& p) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p->data)); }

std::uint64_t key2(Ptr const& a, Ptr const& b) { return (num(a) << 32) | num(b); }

// Unlike key2, this mix can map different triples to one key, so lookupOrCreate compares the
// operands of the nodes it finds.
std::uint64_t key3(Ptr const& a, Ptr const& b, Ptr const& c) {
    std::uint64_t x = num(a), y = num(b), z = num(c);
    return ((x ^ z) << 32) ^ ((y & z) << 16) ^ (((x * y) << 2) | ((x ^ y ^ z) & 3u));
}

bool sameNumber(Ptr const& a, Ptr const& b) { return a->data == b->data; }
bool isTrue(Ptr const& p) { return p->data == 0; }
bool isFalse(Ptr const& p) { return p->data == 1; }

// Largest variable whose node numbers fit the 32-bit numbering.
constexpr int max_formula_variable = (1 << 29) - 1;

}  // namespace

// The numbers run against the arguments: false gets data 1, true gets 0 and undefined gets 4. True
// and false thus differ in bit 0 only, like a node and its negation.
Ptr const _false_ = makeConstant(0);
Ptr const _true_ = makeConstant(1);
Ptr const _undef_ = makeConstant(2);

// Operators start at 3, so the first one gets number 12 and cannot meet the constants 0, 1 and 4.
int FormulaClass::id = 3;
// Entries are never erased, so a node stored here stays alive, with its children, until the
// statics are destroyed.
std::map<std::uint64_t, std::vector<Ptr>> FormulaClass::formula_cache;
std::shared_ptr<PBConfigClass> FormulaClass::config;

// The lock must be recursive: lookupOrCreate holds it while the constructor runs init, which takes
// it again to number an operator.
std::recursive_mutex& FormulaClass::mutex() {
    static std::recursive_mutex m;
    return m;
}

FormulaClass::FormulaClass(int f, std::vector<Ptr>& ch, int arg) : flags(f), children(ch) { init(arg); }

// Flattens the release: the first destructor on a thread drains a list, and destructors running
// inside it only add their children to that list. For a chain of 100000 nodes owned by nobody
// else, the nesting stays at two destructors instead of growing with the chain.
FormulaClass::~FormulaClass() {
    if (children.empty()) return;
    // The outermost release on this thread owns the list; nested releases
    // only hand their children to it. A plain pointer needs no destruction
    // at thread or process exit.
    thread_local std::vector<Ptr>* active = nullptr;
    if (active != nullptr) {
        for (auto& c : children) active->push_back(std::move(c));
        children.clear();
        return;
    }
    std::vector<Ptr> pending(std::make_move_iterator(children.begin()), std::make_move_iterator(children.end()));
    children.clear();
    active = &pending;
    while (!pending.empty()) {
        // The pointer leaves the list before it is released, because the node's destructor may
        // append to pending and so move its storage.
        Ptr last = std::move(pending.back());
        pending.pop_back();
        last.reset();
    }
    active = nullptr;
}

// Bit 0 of data is the sign and bit 1 marks a variable: literal 5 becomes 22, -5 becomes 23, and
// data >> 2 gives 5 back for both. Operators take multiples of four and so never share a number
// with a variable.
void FormulaClass::init(int arg) {
    if (flags == kind_constant) {
        if (arg == 0)
            data = 1;
        else if (arg == 1)
            data = 0;
        else if (arg == 2)
            data = 4;
        return;
    }
    if (flags == kind_variable) {
        // The limit 2^29 - 1 gives at most 4 * 536870911 + 3 = 2147483647, the largest value data
        // can hold.
        if (arg > max_formula_variable || arg < -max_formula_variable)
            throw PBL::encoding_error("c [PBL] error: literal too large for a formula node, can not encode constraint");
        data = arg >= 0 ? 4 * arg + 2 : 4 * (-arg) + 3;
        return;
    }
    int counter = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex());
        if (id >= max_formula_variable) throw PBL::encoding_error("c [PBL] error: formula node numbers are used up, can not encode constraint");
        data = 4 * id;
        // counter takes the value after the increment, so the log shows id 4 for the node numbered
        // 12.
        counter = ++id;
    }
    if (PBL::log_i_enabled())
        PBL::log_i("id " + std::to_string(counter) + "  flags: " + std::to_string(static_cast<std::uint32_t>(flags)));
}

Ptr FormulaClass::newVar(int literal) {
    std::vector<Ptr> none;
    return std::make_shared<FormulaClass>(kind_variable, none, literal);
}

void FormulaClass::setConfig(std::shared_ptr<PBConfigClass> const& cfg) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    config = cfg;
}

std::shared_ptr<PBConfigClass> FormulaClass::getConfig() {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return config;
}

int FormulaClass::currentId() {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    return id;
}

// Reads config without locking, so the caller must hold mutex(), as lookupOrCreate and newNeg do.
bool FormulaClass::cacheOn() { return config && config->use_formula_cache; }

// Looks for a node of the same kind whose operands carry the same numbers in the same order, and
// makes one if there is none. `always` uses the cache even when the configuration is absent or has
// it turned off. Without the cache, two equal calls give two nodes with different numbers, which
// sameNumber does not see as equal.
Ptr FormulaClass::lookupOrCreate(std::uint64_t key, int kind, std::vector<Ptr>& operands, bool always) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    bool const cached = always || cacheOn();
    if (cached) {
        auto found = formula_cache.find(key);
        if (found != formula_cache.end()) {
            for (auto const& n : found->second) {
                if (n->flags != kind || n->children.size() != operands.size()) continue;
                bool match = true;
                for (std::size_t i = 0; i < operands.size() && match; ++i) match = n->children[i]->data == operands[i]->data;
                if (match) return n;
            }
        }
    }
    Ptr node = std::make_shared<FormulaClass>(kind, operands, 0);
    if (cached) formula_cache[key].push_back(node);
    return node;
}

// The copy shares the children and keeps the flags; only bit 0 of the number changes, so 12
// becomes 13 and negating that gives 12 again. Code that branches on flags must therefore look at
// the sign separately.
Ptr FormulaClass::newNeg(Ptr const& f) {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    std::uint64_t const key = num(f) << 32;
    bool const cached = cacheOn();
    if (cached) {
        auto found = formula_cache.find(key);
        if (found != formula_cache.end())
            for (auto const& n : found->second)
                if (n->data == (f->data ^ 1)) return n;
    }
    Ptr node = std::make_shared<FormulaClass>(*f);
    node->data ^= 1;
    if (cached) formula_cache[key].push_back(node);
    return node;
}

Ptr FormulaClass::newAND(Ptr const& a, Ptr const& b) {
    std::vector<Ptr> ops{a, b};
    return lookupOrCreate(key2(a, b), kind_and, ops, false);
}

Ptr FormulaClass::newEquiv(Ptr const& a, Ptr const& b) {
    std::vector<Ptr> ops{a, b};
    return lookupOrCreate(key2(a, b), kind_equiv, ops, false);
}

Ptr FormulaClass::newFAs(Ptr const& a, Ptr const& b, Ptr const& c) {
    std::vector<Ptr> ops{a, b, c};
    return lookupOrCreate(key3(a, b, c), kind_fa_sum, ops, false);
}

Ptr FormulaClass::newFAc(Ptr const& a, Ptr const& b, Ptr const& c) {
    std::vector<Ptr> ops{a, b, c};
    return lookupOrCreate(key3(a, b, c), kind_fa_carry, ops, false);
}

Ptr FormulaClass::newITE(Ptr const& c, Ptr const& t, Ptr const& e) {
    std::vector<Ptr> ops{c, t, e};
    return lookupOrCreate(key3(c, t, e), kind_ite, ops, false);
}

Ptr FormulaClass::newMonotonic_ITE(Ptr const& c, Ptr const& t, Ptr const& e) {
    std::vector<Ptr> ops{c, t, e};
    return lookupOrCreate(key3(c, t, e) + 1, kind_mono_ite, ops, false);
}

// Needs at least two operands and reorders the caller's vector. Sorting by address brings the same
// node objects into one order however they were passed in. The product used as key may collide,
// which the operand comparison in lookupOrCreate resolves.
Ptr FormulaClass::newAND(std::vector<Ptr>& v) {
    std::sort(v.begin(), v.end(), std::less<Ptr>());
    std::uint64_t key = key2(v[0], v[1]);
    for (std::size_t i = 2; i < v.size(); ++i) key *= num(v[i]);
    return lookupOrCreate(key, kind_and, v, true);
}

// Constants map to the shared constant objects. Undefined is its own negation, whereas newNeg
// would turn its number 4 into 5.
Ptr operator~(Ptr const& f) {
    if (isTrue(f) && f->flags == FormulaClass::kind_constant) return _false_;
    if (isFalse(f) && f->flags == FormulaClass::kind_constant) return _true_;
    if (f->data == 4 && f->flags == FormulaClass::kind_constant) return _undef_;
    return FormulaClass::newNeg(f);
}

Ptr noNeg(Ptr const& f) { return (f->data & 1) != 0 ? FormulaClass::newNeg(f) : f; }

Ptr AND(Ptr const& a, Ptr const& b) {
    if (isFalse(a) || isFalse(b)) return _false_;
    if (isTrue(a)) return b;
    if (isTrue(b) || sameNumber(a, b)) return a;
    if (a->data == (~b)->data) return _false_;
    // The larger number goes first, so both argument orders look up the same key: variables 1 and
    // 2 have numbers 6 and 10 and are stored as 10, 6.
    if (num(a) > num(b)) return FormulaClass::newAND(a, b);
    return FormulaClass::newAND(b, a);
}

// True operands are removed from the caller's own vector. Only when two operands remain are they
// checked for being equal or complementary; three or more go to newAND as they are.
Ptr AND(std::vector<Ptr>& v) {
    if (v.empty()) return _true_;
    for (std::size_t i = 0; i < v.size();) {
        if (isFalse(v[i])) return _false_;
        if (isTrue(v[i])) {
            // The index does not advance, since the operand moved here from the end has not been
            // tested yet.
            v[i] = v.back();
            v.pop_back();
            continue;
        }
        ++i;
    }
    if (v.size() == 2) return AND(v[0], v[1]);
    if (v.size() == 1) return v[0];
    if (v.empty()) return _true_;
    return FormulaClass::newAND(v);
}

Ptr OR(Ptr const& a, Ptr const& b) { return ~AND(~a, ~b); }

Ptr XOR(Ptr a, Ptr b) {
    if (isFalse(a)) return b;
    if (isTrue(a)) {
        if (isTrue(b)) return _false_;
        if (isFalse(b)) return _true_;
        if (b->data == 4) return _undef_;
        return FormulaClass::newNeg(b);
    }
    if (isFalse(b)) return a;
    if (isTrue(b)) {
        if (a->data == 4) return _undef_;
        return FormulaClass::newNeg(a);
    }
    if (sameNumber(a, b)) return _false_;
    if (a->data == (~b)->data) return _true_;
    Ptr p = a, q = b;
    if (num(q) < num(p)) std::swap(p, q);
    // XOR is stored as an equivalence: if the signs differ, the unsigned operands must be equal,
    // otherwise one side is negated. Variables 1 and 2 (numbers 6 and 10) give operands 6 and 11,
    // while 1 and -2 (6 and 11) give 6 and 10.
    if (((p->data ^ q->data) & 1) != 0) return FormulaClass::newEquiv(noNeg(p), noNeg(q));
    return FormulaClass::newEquiv(noNeg(p), ~noNeg(q));
}

namespace {

// Steps 1 to 7 shared by ITE and Monotonic_ITE; empty when none applies.
Ptr simplifyIte(Ptr const& c, Ptr const& t, Ptr const& e) {
    if (isFalse(c)) return e;
    if (isTrue(c) || sameNumber(t, e)) return t;
    // With complementary branches the value is e, flipped exactly when c is true.
    if (t->data == (~e)->data) return XOR(c, e);
    if (isFalse(t) || t->data == (~c)->data) return AND(~c, e);
    if (isTrue(t) || sameNumber(t, c)) return OR(c, e);
    if (sameNumber(e, c) || isFalse(e)) return AND(c, t);
    if (isTrue(e) || e->data == (~c)->data) return OR(~c, t);
    return nullptr;
}

// Three compare-and-swap steps leave the numbers ascending: 14, 10, 6 becomes 14, 6, 10, then 6,
// 14, 10, then 6, 10, 14.
void sort3(Ptr& a, Ptr& b, Ptr& c) {
    if (num(c) < num(b)) std::swap(b, c);
    if (num(b) < num(a)) std::swap(a, b);
    if (num(c) < num(b)) std::swap(b, c);
}

}  // namespace

Ptr ITE(Ptr c, Ptr t, Ptr e) {
    if (Ptr s = simplifyIte(c, t, e)) return s;
    // Putting the larger branch number first and negating c to keep the meaning lets both
    // spellings share one cache entry. ITE over variables 1, 2, 3 has branch numbers 10 and 14 and
    // becomes condition 7 with branches 14, 10.
    if (num(t) < num(e)) {
        std::swap(t, e);
        c = ~c;
    }
    // A negated else branch moves its sign outside, since negating both branches negates the
    // value.
    if ((e->data & 1) != 0) return ~FormulaClass::newITE(c, ~t, ~e);
    return FormulaClass::newITE(c, t, e);
}

Ptr Monotonic_ITE(Ptr c, Ptr t, Ptr e) {
    if (Ptr s = simplifyIte(c, t, e)) return s;
    return FormulaClass::newMonotonic_ITE(c, t, e);
}

// Skips simplification and reordering, so constants or equal branches stay in the node.
Ptr Pure_ITE(Ptr c, Ptr t, Ptr e) { return FormulaClass::newITE(c, t, e); }

Ptr FAs(Ptr a, Ptr b, Ptr c) {
    // The sum is the XOR of the inputs, so an even number of signs cancels out and an odd number
    // negates the result. noNeg turns a false input into true, so testing isTrue covers both: for
    // false a and unsigned b and c, `even` is false and R(~XOR(b, c)) yields XOR(b, c).
    bool const even = ((a->data ^ b->data ^ c->data) & 1) == 0;
    a = noNeg(a);
    b = noNeg(b);
    c = noNeg(c);
    auto R = [even](Ptr const& s) { return even ? s : ~s; };
    if (isTrue(a)) return R(~XOR(b, c));
    if (isTrue(b)) return R(~XOR(a, c));
    if (isTrue(c)) return R(~XOR(a, b));
    if (sameNumber(a, b)) return R(c);
    if (sameNumber(a, c)) return R(b);
    if (sameNumber(b, c)) return R(a);
    sort3(a, b, c);
    return R(FormulaClass::newFAs(a, b, c));
}

// The carry is the majority of the inputs: two equal inputs decide it, and two complementary ones
// leave it to the third.
Ptr FAc(Ptr a, Ptr b, Ptr c) {
    if (isFalse(a)) return AND(b, c);
    if (isTrue(a)) return OR(b, c);
    if (isFalse(b)) return AND(a, c);
    if (isTrue(b)) return OR(a, c);
    if (isFalse(c)) return AND(a, b);
    if (isTrue(c)) return OR(a, b);
    if (sameNumber(a, b)) return a;
    if (sameNumber(a, c)) return c;
    if (sameNumber(b, c)) return b;
    if (a->data == (~b)->data) return c;
    if (a->data == (~c)->data) return b;
    if (b->data == (~c)->data) return a;
    sort3(a, b, c);
    // Negating all three inputs negates the majority, so the sign of the largest-numbered input
    // can move outside. Flipping bit 0 keeps the sorted order, because the numbers still differ in
    // higher bits.
    if ((c->data & 1) != 0) return ~FormulaClass::newFAc(~a, ~b, noNeg(c));
    return FormulaClass::newFAc(a, b, c);
}

// Written with an explicit stack of pending pieces (a node or a fixed
// text), so a long chain of nodes never deepens the C stack.
std::string printFormula(Ptr const& f) {
    struct Piece {
        FormulaClass const* node;
        char const* text;
    };
    std::string out;
    std::vector<Piece> todo{{f.get(), nullptr}};
    // Pushing in reverse makes the pieces pop, and so be written, from left to right.
    auto push = [&todo](std::initializer_list<Piece> pieces) {
        for (auto it = std::rbegin(pieces); it != std::rend(pieces); ++it) todo.push_back(*it);
    };
    while (!todo.empty()) {
        Piece p = todo.back();
        todo.pop_back();
        if (p.node == nullptr) {
            out += p.text;
            continue;
        }
        FormulaClass const& n = *p.node;
        auto child = [&n](std::size_t i) { return Piece{n.children[i].get(), nullptr}; };
        if (n.data == 0) {
            out += "True";
        } else if (n.data == 1) {
            out += "False";
        } else if (n.data == 4 && n.flags == FormulaClass::kind_constant) {
            out += "_undef_";
        } else if (n.flags == FormulaClass::kind_and) {
            push({{nullptr, "( "}, child(0), {nullptr, " & "}, child(1), {nullptr, " )"}});
        } else if (n.flags == FormulaClass::kind_equiv) {
            push({{nullptr, "( "}, child(0), {nullptr, " = "}, child(1), {nullptr, " )"}});
        } else if (n.flags == FormulaClass::kind_ite) {
            push({{nullptr, "( if "}, child(0), {nullptr, " then "}, child(1), {nullptr, " else "}, child(2), {nullptr, " )"}});
        } else if (n.flags == FormulaClass::kind_mono_ite) {
            push({{nullptr, "( if (Mono) "}, child(0), {nullptr, " then "}, child(1), {nullptr, " else "}, child(2), {nullptr, " )"}});
        } else if (n.flags == FormulaClass::kind_variable) {
            int v = n.data >> 2;
            out += std::to_string((n.data & 1) != 0 ? -v : v);
        } else {
            out += "CANNOT PRINT NODE";
        }
    }
    return out;
}

void printFormulaBits(Ptr const& f) {
    std::string s = "c flags\nc ";
    // Bits are written lowest first, so flags 4 starts with 001.
    for (int i = 0; i < 32; ++i) s += ((static_cast<std::uint32_t>(f->flags) >> i) & 1u) != 0 ? '1' : '0';
    s += "\nc data\nc ";
    for (int i = 0; i < 32; ++i) s += ((static_cast<std::uint32_t>(f->data) >> i) & 1u) != 0 ? '1' : '0';
    s += '\n';
    PBL::log_i(s);
}

// The polarity-based translation, walked with an explicit stack so that a
// long chain of nodes never deepens the C stack. Fresh variables are taken
// when a node is entered (pre-order) and clauses are emitted in the order
// of the recursive formulation.
class FormulaClausifier {
public:
    FormulaClausifier(ClauseDatabase& database, AuxVarManager& manager) : db(database), aux(manager) {}

    // Loops until the first frame is finished; `have` says that `result` holds a literal that the
    // frame now on top is waiting for.
    int run(Ptr const& f) {
        int result = 0;
        if (enter(f, result)) return result;
        bool have = false;
        while (!frames.empty()) {
            Frame& fr = frames.back();
            if (have) {
                have = false;
                fr.results.push_back(result);
                // Each clause says that v implies this child, and it follows the clauses made for
                // the child itself.
                if (fr.interleaved) db.addClause(-fr.v, result);
            }
            if (fr.next < fr.requests) {
                // enter may push a frame and move the vector's storage, so fr must not be used
                // after this call.
                Ptr child = request(fr, fr.next++);
                have = enter(child, result);
                continue;
            }
            result = finish(fr);
            frames.pop_back();
            have = true;
        }
        return result;
    }

private:
    struct Frame {
        Ptr node;
        int v = 0;
        bool negated = false;
        bool interleaved = false;  // plain conjunction: a clause after each child
        std::size_t next = 0;
        std::size_t requests = 0;
        std::vector<int> results;
    };

    static int literalOf(Ptr const& p) {
        int v = p->data >> 2;
        return (p->data & 1) != 0 ? -v : v;
    }

    // The literal returned for a plain node is v, for a negated one -v. The cache key includes the
    // sign, so a node and its negation get separate variables and clauses.
    int store(Ptr const& p, int v) {
        int r = (p->data & 1) != 0 ? -v : v;
        db.clausifyCache[p->data] = r;
        return r;
    }

    // True with the literal in `out` when it is known at once; otherwise a
    // frame is pushed.
    bool enter(Ptr const& p, int& out) {
        if (p->flags == FormulaClass::kind_variable) {
            out = literalOf(p);
            return true;
        }
        auto found = db.clausifyCache.find(p->data);
        if (found != db.clausifyCache.end()) {
            out = found->second;
            return true;
        }
        int v = aux.getVariable();
        bool const negated = (p->data & 1) != 0;
        // The unit clause makes v true, so the constant true yields v and the constant false
        // yields -v.
        if (p->data == 0 || p->data == 1) {
            db.addClause(v);
            out = store(p, v);
            return true;
        }
        Frame fr;
        fr.node = p;
        fr.v = v;
        fr.negated = negated;
        switch (p->flags) {
            case FormulaClass::kind_and:
                fr.requests = p->children.size();
                fr.interleaved = !negated;
                break;
            case FormulaClass::kind_ite:
                // The condition is requested in both signs, because each literal implies its
                // formula in one direction only.
                fr.requests = 4;
                break;
            case FormulaClass::kind_equiv:
                fr.requests = 4;
                break;
            case FormulaClass::kind_mono_ite:
                fr.requests = 3;
                break;
            default:
                PBL::log_e("Error cannot encode Formula: ");
                printFormulaBits(p);
                out = store(p, v);
                return true;
        }
        if (fr.requests == 0) {
            out = finish(fr);
            return true;
        }
        frames.push_back(std::move(fr));
        return false;
    }

    static Ptr request(Frame const& fr, std::size_t i) {
        auto const& ch = fr.node->children;
        switch (fr.node->flags) {
            case FormulaClass::kind_and:
                return fr.negated ? ~ch[i] : ch[i];
            case FormulaClass::kind_ite:
                if (i == 0) return ch[0];
                if (i == 1) return ~ch[0];
                return fr.negated ? ~ch[i - 1] : ch[i - 1];
            case FormulaClass::kind_equiv:
                return i < 2 ? ch[i] : ~ch[i - 2];
            default:
                return ch[i];
        }
    }

    int finish(Frame& fr) {
        int const v = fr.v;
        auto const& r = fr.results;
        switch (fr.node->flags) {
            case FormulaClass::kind_and:
                // Here -v has to imply that some operand is false, and r holds the literals of the
                // negated operands. OR over variables 1 and 2 with fresh variable 3 gives the
                // clause 3, 2, 1 and the literal -3.
                if (fr.negated) {
                    if (fr.node->children.size() == 2) {
                        db.addClause(v, r[0], r[1]);
                    } else {
                        // The buffer is filled only after all children are done, so no nested node
                        // can overwrite it.
                        db.clauseBuffer.clear();
                        db.clauseBuffer.push_back(v);
                        db.clauseBuffer.insert(db.clauseBuffer.end(), r.begin(), r.end());
                        db.add_clause(db.clauseBuffer);
                        db.clauseBuffer.clear();
                    }
                }
                break;
            case FormulaClass::kind_ite:  // r: c', c*, t, e
                if (fr.negated) {
                    db.addClause(v, r[1], r[2]);
                    db.addClause(v, r[0], r[3]);
                    db.addClause(r[2], r[3], v);
                } else {
                    // Since c* implies that c is false, the first two clauses make v require t
                    // when c holds and e when it does not. The third follows from them, as c' and
                    // c* cannot both be true, and lets unit propagation use one false branch
                    // before c is known.
                    db.addClause(-v, r[1], r[2]);
                    db.addClause(-v, r[0], r[3]);
                    db.addClause(-v, r[2], r[3]);
                }
                break;
            case FormulaClass::kind_equiv:  // r: x', y', x*, y*
                if (fr.negated) {
                    db.addClause(v, r[2], r[3]);
                    db.addClause(v, r[0], r[1]);
                } else {
                    // x* and y* stand for the negated sides, so under v these clauses say that x
                    // implies y and y implies x.
                    db.addClause(-v, r[2], r[1]);
                    db.addClause(-v, r[0], r[3]);
                }
                break;
            case FormulaClass::kind_mono_ite:  // r: c', t', e'
                db.addClause(r[2], -v);
                db.addClause(r[1], -r[0], -v);
                break;
            default:
                break;
        }
        return store(fr.node, v);
    }

    ClauseDatabase& db;
    AuxVarManager& aux;
    std::vector<Frame> frames;
};

// Called directly, this leaves its literals in clausifyCache, where later calls find them until
// addFormula clears the map.
int ClauseDatabase::polarityClausify(Ptr const& f, AuxVarManager& aux) {
    FormulaClausifier c(*this, aux);
    return c.run(f);
}

// Cached literals last for one call only: the clauses behind them carry the conditionals pushed at
// that time, and their variables come from this aux. AND over variables 1 and 2, with 3 as the
// next fresh variable, gives the clauses -3, 2 and -3, 1 and then the unit clause 3.
void ClauseDatabase::addFormula(Ptr const& f, AuxVarManager& aux) {
    clausifyCache.clear();
    clauseBuffer.clear();
    int lit = polarityClausify(f, aux);
    clauseBuffer.clear();
    clauseBuffer.push_back(lit);
    add_clause(clauseBuffer);
    clausifyCache.clear();
}
