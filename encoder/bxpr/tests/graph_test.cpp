// The expression graph: context, constants, measures, complement, text
// forms, builders and simplification.
#include "encoder/bxpr/argset.h"
#include "encoder/bxpr/tests/test_util.h"

#include <gtest/gtest.h>

#include <pthread.h>

using namespace bxpr;
using bxpr_test::str;

// Checks how expressions are built, inverted, printed and simplified, then repeats the main
// operations on very deep, malformed and very large inputs. The fixture gives each of its tests a
// new Context with three variables, and ctx must stay declared first because the initializers of
// a, b and c call it. Tests that count ids, remove variables or outlive a context make their own
// instead. Expressions are shared pointers, so comparing two of them asks whether they are the
// same node; structure is compared through the text from str() or through the argument list.
struct bxpr_graph : ::testing::Test {
    Context ctx;
    bx_t a = ctx.get_var("a");
    bx_t b = ctx.get_var("b");
    bx_t c = ctx.get_var("c");
};

// Each new name takes two consecutive ids, the even one for the complement and the odd one for the
// variable: a gets 0 and 1, b gets 2 and 3. Removing a frees neither number, so the next a starts
// at 4 and its variable has id 5.
TEST(bxpr_context, numbers_literals_in_pairs_and_never_reuses_ids) {
    Context ctx;
    var_t a = ctx.get_var("a");
    EXPECT_EQ(a->get_id(), 1u);
    EXPECT_EQ(ctx.get_lit(0)->get_kind(), BaseExpr::COMP);
    EXPECT_EQ(ctx.get_var("b")->get_id(), 3u);
    EXPECT_EQ(ctx.get_var("a"), a);
    std::string name;
    EXPECT_TRUE(ctx.get_name(name, 0));
    EXPECT_EQ(name, "a");
    // A failed lookup must leave the output string as it was, which is why name still holds the
    // "a" of the previous call.
    EXPECT_FALSE(ctx.get_name(name, 40));
    EXPECT_EQ(name, "a");

    EXPECT_TRUE(ctx.remove_var("a"));
    EXPECT_FALSE(ctx.remove_var("a"));
    // Removing a variable drops its complement too, so both ids of the pair look up as null.
    EXPECT_EQ(ctx.get_lit(0), nullptr);
    EXPECT_EQ(ctx.get_lit(1), nullptr);
    EXPECT_EQ(ctx.get_var("a")->get_id(), 5u);
}

TEST(bxpr_context, literals_are_unique_and_abs_finds_the_variable) {
    Context ctx;
    var_t x = ctx.get_var("x");
    bx_t nx = ~bx_t(x);
    EXPECT_EQ(nx->get_kind(), BaseExpr::COMP);
    EXPECT_EQ(~nx, bx_t(x));
    EXPECT_EQ(std::static_pointer_cast<Literal const>(nx)->abs(), bx_t(x));
    EXPECT_EQ(x->abs(), bx_t(x));
    // Id 1 belongs to x in this context, yet a bare Literal built by hand with that id gets null
    // from abs() rather than x.
    EXPECT_EQ(std::make_shared<Literal const>(BaseExpr::VAR, &ctx, 1)->abs(), nullptr);
}

TEST(bxpr_context, literals_in_use_follows_outside_holders) {
    Context ctx;
    EXPECT_FALSE(ctx.literals_in_use());
    // The returned pointers are dropped at the end of each statement, so the context is left as
    // the sole holder and nothing counts as in use.
    ctx.get_var("a");
    ctx.get_var("b");
    EXPECT_FALSE(ctx.literals_in_use());
    {
        bx_t na = ctx.get_var("a")->invert();  // the complement held outside
        EXPECT_TRUE(ctx.literals_in_use());
    }
    EXPECT_FALSE(ctx.literals_in_use());
    {
        // No literal is held directly here; the Or keeps its two arguments alive, and that is
        // enough to count as outside use.
        bx_t e = or_({ctx.get_var("a"), ctx.get_var("b")});
        EXPECT_TRUE(ctx.literals_in_use());
    }
    EXPECT_FALSE(ctx.literals_in_use());
    bx_t kept = ctx.get_var("b");
    ctx.remove_var("b");
    EXPECT_TRUE(ctx.literals_in_use());  // a removed variable still held
    kept.reset();
    EXPECT_FALSE(ctx.literals_in_use());
}

TEST(bxpr_context, literal_order_is_context_then_id) {
    Context c1, c2;
    lit_t a = c1.get_var("a"), b = c1.get_var("b"), z = c2.get_var("z");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // Which context sorts first is left open. The check asks only that exactly one of the two
    // comparisons holds, as a strict order over distinct literals requires.
    EXPECT_NE(a < z, z < a);
}

TEST(bxpr_constants, are_shared_nodes) {
    EXPECT_EQ(zero(), zero());
    EXPECT_EQ(Or::identity(), zero());
    EXPECT_EQ(And::dominator(), zero());
    EXPECT_EQ(And::identity(), one());
    EXPECT_EQ(Xor::identity(), zero());
    EXPECT_EQ(zero()->invert(), one());
    // The two unknown values are their own complements, so inverting them must give back the same
    // node and not merely an equal one.
    EXPECT_EQ(logical()->invert(), logical());
    EXPECT_EQ(illogical()->invert(), illogical());
}

TEST_F(bxpr_graph, depth_and_size_count_each_node_once) {
    bx_t ab = a & b;
    EXPECT_EQ(a->depth(), 0u);
    EXPECT_EQ(ab->depth(), 1u);
    EXPECT_EQ(ab->size(), 3u);
    EXPECT_EQ((ab | ab)->size(), 4u);  // Or, the shared And, a, b
    EXPECT_EQ((ab | ab)->depth(), 2u);
    EXPECT_EQ((a & a)->size(), 2u);
    // An operator adds a level even when it has no arguments, so an empty Or has depth 1 and not
    // 0.
    EXPECT_EQ(std::make_shared<Or const>(false, std::vector<bx_t>{})->depth(), 1u);

    // A lattice of 60 levels, each sharing the level below twice: a tree
    // walk would never finish.
    bx_t e = a;
    // The result has 60 And nodes plus a, hence size 61, but 2 to the power 60 paths lead down to
    // a. The walks must therefore remember visited nodes.
    for (int i = 0; i < 60; ++i) e = e & e;
    EXPECT_EQ(e->depth(), 60u);
    EXPECT_EQ(e->size(), 61u);
}

TEST_F(bxpr_graph, invert_pairs_classes_and_keeps_the_simple_flag) {
    auto o = std::make_shared<Or const>(true, std::vector<bx_t>{a, b});
    bx_t n = o->invert();
    EXPECT_EQ(n->get_kind(), BaseExpr::NOR);
    auto const& nop = static_cast<Operator const&>(*n);
    EXPECT_TRUE(nop.get_simple());
    EXPECT_EQ(nop.get_args()[0], a);
    bx_t back = n->invert();
    EXPECT_EQ(back->get_kind(), BaseExpr::OR);
    // Inverting twice gives the same class and arguments but a newly built node. Literals differ:
    // there ~~x is x itself.
    EXPECT_NE(back, bx_t(o));

    struct row {
        bx_t e;
        BaseExpr::Kind k;
    };
    for (auto const& r : std::vector<row>{{impl(a, b), BaseExpr::NIMPL},
                                          {ite(a, b, c), BaseExpr::NITE},
                                          {eq({a, b}), BaseExpr::NEQ},
                                          {xor_({a, b}), BaseExpr::XNOR},
                                          {and_({a, b}), BaseExpr::NAND}})
        EXPECT_EQ(r.e->invert()->get_kind(), r.k) << str(r.e);
}

TEST_F(bxpr_graph, transform_rebuilds_only_when_an_argument_changes) {
    auto o = std::make_shared<Or const>(true, std::vector<bx_t>{a, b, c});
    // When the callback returns every argument unchanged, the node itself comes back, so callers
    // can detect "no change" by comparing pointers.
    EXPECT_EQ(o->transform([](bx_t const& x) { return x; }), bx_t(o));
    // Replacing b by c gives Or(a, c, c). The simple flag is cleared because new arguments may
    // allow reductions that the old ones did not; from_args clears it for the same reason.
    bx_t r = o->transform([&](bx_t const& x) { return x == b ? c : x; });
    auto const& rop = static_cast<Operator const&>(*r);
    EXPECT_FALSE(rop.get_simple());
    EXPECT_EQ(rop.get_args()[0], a);
    EXPECT_EQ(rop.get_args()[1], c);
    EXPECT_EQ(static_cast<Operator const&>(*o->from_args({a})).get_simple(), false);
}

TEST_F(bxpr_graph, text_forms) {
    struct row {
        bx_t e;
        char const* text;
    };
    std::vector<row> const rows = {
        {a | (~b & c), "Or(a, And(~b, c))"},
        {impl(a, zero()), "Implies(a, 0)"},
        {nite(a, b, logical()), "NotIfThenElse(a, b, X)"},
        {~a, "~a"},
        {one(), "1"},
        {illogical(), "?"},
        {(a | b) & ~c, "And(Or(a, b), ~c)"},
        {nor({a, b, c}), "Nor(a, b, c)"},
        {neq({a, b}), "Unequal(a, b)"},
        {xnor({a, b}), "Xnor(a, b)"},
        {eq({a, b}), "Equal(a, b)"},
        {nand({a, b}), "Nand(a, b)"},
        {nimpl(a, b), "NotImplies(a, b)"},
        {ite(a, b, c), "IfThenElse(a, b, c)"},
        {std::make_shared<And const>(false, std::vector<bx_t>{}), "And()"},
    };
    for (auto const& r : rows) EXPECT_EQ(str(r.e), r.text);

    std::string s = "x=";
    // This atom has no text to add. The call returns true with "x=" untouched and false on an
    // empty string, so the result does not tell whether anything was appended.
    EXPECT_TRUE(std::make_shared<Atom const>(BaseExpr::VAR)->to_string(s));
    EXPECT_EQ(s, "x=");
    std::string empty;
    EXPECT_FALSE(std::make_shared<Atom const>(BaseExpr::VAR)->to_string(empty));

    std::vector<std::pair<bx_t, std::string>> const compact = {
        {nor({a, b}), "~or"},   {a | b, "or"},        {nand({a, b}), "~and"},  {a & b, "and"},
        {xnor({a, b}), "~xor"}, {a ^ b, "xor"},       {neq({a, b}), "~eq"},    {eq({a, b}), "eq"},
        {nimpl(a, b), "~impl"}, {impl(a, b), "impl"}, {nite(a, b, c), "~ite"}, {ite(a, b, c), "ite"}};
    for (auto const& [e, name] : compact) EXPECT_EQ(static_cast<Operator const&>(*e).opname_compact(), name);
}

TEST(bxpr_text, removed_and_orphaned_literals_print_no_name) {
    bx_t e;
    {
        Context ctx;
        bx_t x = ctx.get_var("x");
        bx_t y = ctx.get_var("y");
        e = x & ~y;
        ctx.remove_var("y");
        // The complement of a removed variable keeps its tilde and loses only the name. Once the
        // context is destroyed, x loses its name as well.
        EXPECT_EQ(str(e), "And(x, ~)");
    }
    // The context is gone: its literals forget it instead of reading it.
    EXPECT_EQ(str(e), "And(, ~)");
    EXPECT_EQ(std::static_pointer_cast<Operator const>(e)->get_args()[0]->invert(), nullptr);
}

TEST_F(bxpr_graph, plain_builders) {
    // With no arguments a builder returns the identity of its operation, and with one argument the
    // argument itself. Equality of fewer than two things holds trivially, so eq({a}) is 1 and
    // neq({a}) is 0. Nothing is simplified at this stage: a | a stays an Or.
    EXPECT_EQ(or_({}), zero());
    EXPECT_EQ(or_({a}), a);
    EXPECT_EQ(and_({}), one());
    EXPECT_EQ(eq({a}), one());
    EXPECT_EQ(nor({}), one());
    EXPECT_EQ(neq({a}), zero());
    EXPECT_EQ(nor({a}), ~a);
    EXPECT_EQ((a | a)->get_kind(), BaseExpr::OR);
    EXPECT_EQ(str(or2({a, b})), "Or(a, b)");
    EXPECT_EQ(str(a->or_p(b)), "Or(a, b)");
    EXPECT_EQ(str(a->xor_p(one())), "Xor(a, 1)");

    // At most one of the arguments is expressed as one clause per pair, so two arguments give a
    // single Or and fewer than two give 1. onehot adds the clause that at least one holds, which
    // is why onehot({}) is 0 and three arguments give three pair clauses plus Or(a, b, c).
    EXPECT_EQ(str(onehot0({a, b})), "Or(~a, ~b)");
    EXPECT_EQ(onehot0({a}), one());
    EXPECT_EQ(onehot0({}), one());
    EXPECT_EQ(onehot({a}), a);
    EXPECT_EQ(onehot({}), zero());
    EXPECT_EQ(str(onehot({a, b, c})), "And(Or(~a, ~b), Or(~a, ~c), Or(~b, ~c), Or(a, b, c))");
}

TEST_F(bxpr_graph, simplification_table) {
    bx_t const na = ~a;
    struct row {
        bx_t in;
        std::string out;
    };
    // Rows compare text, so argument order matters too. Repeats stay in an Or but cancel in an
    // Xor. The constants have a precedence: in an Or, "?" wins over 1, and 1, even when it comes
    // from a and ~a, wins over X. An Xor has no dominating value, so X survives there although the
    // two a's cancel.
    std::vector<row> const rows = {
        {or_({a, a}), "Or(a, a)"},
        {or_({a, na}), "1"},
        {and_({a, na}), "0"},
        {and_({a, logical()}), "X"},
        {or_({a, logical(), na}), "1"},
        {or_({illogical(), one()}), "?"},
        {or_({a, b | c}), "Or(a, b, c)"},
        {or_({a, zero(), b}), "Or(a, b)"},
        {and_({one(), a}), "a"},
        {xor_({a, a}), "0"},
        {xor_({a, na}), "1"},
        {xor_({a, one()}), "~a"},
        {xor_({a, xnor({b, c})}), "Xnor(a, b, c)"},
        {xor_({a, logical(), a}), "X"},
        {eq({zero(), a}), "~a"},
        {eq({one(), a, b}), "And(a, b)"},
        {eq({a, na}), "0"},
        {eq({a, b, zero()}), "Nor(a, b)"},
        {nor({a, na}), "0"},
        {nand({a, one()}), "~a"},
        {neq({a, b}), "Unequal(a, b)"},
        {impl(zero(), b), "1"},
        {impl(a, one()), "1"},
        {impl(one(), b), "b"},
        {impl(a, zero()), "~a"},
        {impl(logical(), one()), "1"},
        {impl(logical(), b), "X"},
        {impl(a, a), "1"},
        {impl(na, a), "a"},
        {impl(a, b), "Implies(a, b)"},
        {ite(one(), b, c), "b"},
        {ite(a, one(), zero()), "a"},
        {ite(a, zero(), one()), "~a"},
        {ite(a, one(), one()), "1"},
        {ite(a, b, b), "b"},
        {ite(a, a, c), "Or(a, c)"},
        {ite(a, b, a), "And(a, b)"},
        {ite(logical(), b, c), "X"},
        {ite(a, one(), logical()), "X"},
        {ite(a, zero(), c), "And(~a, c)"},
        {ite(a, b, one()), "Or(~a, b)"},
        {ite(a, b, c), "IfThenElse(a, b, c)"},
        {nite(a, b, c), "NotIfThenElse(a, b, c)"},
        {nimpl(a, zero()), "a"},
    };
    for (auto const& r : rows) EXPECT_EQ(str(r.in->simplify()), r.out) << str(r.in);

    // A shared, unsimplified node is simplified once, so both branches are
    // one node and the same-branch rule fires.
    bx_t const d = b | c;
    EXPECT_EQ(str(ite(a, d, d)->simplify()), "Or(b, c)");
    EXPECT_EQ(str(xor_({d, d})->simplify()), "0");
}

TEST_F(bxpr_graph, simplify_returns_atoms_and_simplified_nodes_themselves) {
    EXPECT_EQ(a->simplify(), a);
    EXPECT_EQ(one()->simplify(), one());
    // The node is marked simple although it still contains a 0. simplify() goes by the flag and
    // returns it untouched, so whoever sets the flag must guarantee the form.
    auto marked = std::make_shared<Or const>(true, std::vector<bx_t>{a, zero()});
    EXPECT_EQ(marked->simplify(), bx_t(marked));
    bx_t s = neq({a, b})->simplify();
    EXPECT_TRUE(static_cast<Operator const&>(*s).get_simple());
    // A bare Operator has no class-specific rules, so simplify() on it returns null. Nested inside
    // another operator, such a node makes simplify() throw instead.
    EXPECT_EQ(std::make_shared<Operator const>(BaseExpr::OR, false, std::vector<bx_t>{a})->simplify(), nullptr);
}

TEST_F(bxpr_graph, argument_sets_reduce_directly) {
    EXPECT_EQ(str(OrArgSet({a, b, a}).reduce()), "Or(a, b, a)");
    EXPECT_EQ(AndArgSet({}).reduce(), one());
    EXPECT_EQ(XorArgSet({a, b, a}).reduce(), b);
    EXPECT_EQ(EqArgSet({a}).reduce(), one());
}

TEST_F(bxpr_graph, simplification_matches_the_truth_table) {
    std::vector<var_t> vars = {std::static_pointer_cast<Variable const>(a), std::static_pointer_cast<Variable const>(b),
                               std::static_pointer_cast<Variable const>(c)};
    bxpr_test::generator gen(vars, 17);
    for (int i = 0; i < 300; ++i) {
        bx_t e = gen.make(4);
        bx_t s = e->simplify();
        // Both tables are taken over the same three variables, even if simplification removed some
        // from s, so that their rows line up.
        EXPECT_EQ(bxpr_test::table(s, vars), bxpr_test::table(e, vars)) << str(e) << " -> " << str(s);
    }
}

namespace {

// Runs f on a thread with a 512 KiB stack: a walk that recursed once per
// level of a few thousand nested operators would overflow it.
template <class F>
void on_small_stack(F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t th;
    // pthread_create takes a plain function pointer, so the lambda captures nothing and receives f
    // through the void pointer. f lives in this frame, which is valid because the join happens
    // before the function returns.
    auto trampoline = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    // On failure ASSERT_EQ returns from this function, so pthread_join never sees a thread that
    // was not created. It also requires the function to return void.
    ASSERT_EQ(pthread_create(&th, &attr, trampoline, &f), 0);
    pthread_join(th, nullptr);
    pthread_attr_destroy(&attr);
}

}  // namespace

TEST(bxpr_mends, deep_chains_walk_and_free_without_recursion) {
    // The thread only records plain values, which are checked after it has been joined. Every
    // default would fail its check, so a thread that never ran cannot pass.
    struct results {
        std::uint32_t depth = 0;
        std::size_t text = 0, support = 0;
        bool simplified = false, cnf = false, sat = false, posop = false, composed = false, freed = false;
    } r;
    on_small_stack([&r] {
        Context ctx;
        std::vector<bx_t> v;
        for (int i = 0; i < 8; ++i) v.push_back(ctx.get_var("x" + std::to_string(i)));
        bx_t e = v[0];
        int const n = 6000;
        for (int i = 1; i < n; ++i) {
            bx_t const& x = v[static_cast<std::size_t>(i % 8)];
            // Each step nests the previous expression one level deeper, giving depth 5999 for i
            // from 1 to 5999. Only every third level is an Or, with implications between, so no
            // two Ors are adjacent and merging nested nodes of one class cannot flatten the chain.
            e = i % 3 == 0 ? (e | x) : impl(x, e);
        }
        r.depth = e->depth();
        r.text = str(e).size();
        bx_t s = e->simplify();
        r.simplified = s != nullptr;
        r.cnf = e->tseytin(ctx, "t")->is_cnf();
        r.sat = e->sat().first;
        r.posop = e->to_posop() != nullptr;
        r.composed = e->compose({}) == e;
        r.support = e->support().size();
        e.reset();  // frees 6000 nested operators
        s.reset();
        r.freed = true;
    });
    EXPECT_EQ(r.depth, 5999u);
    EXPECT_GT(r.text, 6000u);
    EXPECT_TRUE(r.simplified);
    EXPECT_TRUE(r.cnf);
    EXPECT_TRUE(r.sat);
    EXPECT_TRUE(r.posop);
    EXPECT_TRUE(r.composed);
    EXPECT_EQ(r.support, 8u);
    EXPECT_TRUE(r.freed);
}

TEST(bxpr_mends, removed_variables_raise_instead_of_being_dereferenced) {
    Context ctx;
    bx_t x = ctx.get_var("x");
    bx_t y = ctx.get_var("y");
    bx_t e = nor({x, y});
    ctx.remove_var("x");
    // invert() reports a missing complement with null, while the ~ operator turns the same case
    // into an exception. The Nor needs ~x and ~y to be rewritten as a product of sums, so its
    // conversions meet the missing literal and throw.
    EXPECT_EQ(x->invert(), nullptr);
    EXPECT_THROW(~x, expr_error);
    EXPECT_THROW(e->to_posop(), expr_error);
    EXPECT_THROW(e->to_cnf(), expr_error);
    EXPECT_THROW(e->sat(), expr_error);
    EXPECT_THROW(xor_({x, y})->simplify(), expr_error);
    EXPECT_EQ(e->compose({}), e);
}

TEST(bxpr_mends, plain_and_malformed_nodes_raise) {
    Context ctx;
    bx_t x = ctx.get_var("x");
    // Null arguments are rejected when a node is built, so later walks need not expect them. A
    // wrong argument count is refused as well: an implication cannot be rebuilt from one argument.
    EXPECT_THROW(std::make_shared<Or const>(false, std::vector<bx_t>{x, nullptr}), expr_error);
    EXPECT_THROW(impl(x, nullptr), expr_error);
    EXPECT_THROW(or_({bx_t{}}), expr_error);
    EXPECT_THROW(Implies(false, x, x).from_args({x}), expr_error);

    // A plain atom claiming the kind of a variable or of an Or.
    bx_t fake_var = std::make_shared<Atom const>(BaseExpr::VAR);
    // The kind says Or, but the object has no argument list. Code that cast on the kind alone
    // would read members that do not exist.
    bx_t fake_or = std::make_shared<Atom const>(BaseExpr::OR);
    EXPECT_THROW(or_({x, fake_or})->simplify(), expr_error);
    EXPECT_THROW((x | fake_var)->sat(), expr_error);
    bx_t plain = std::make_shared<Operator const>(BaseExpr::AND, false, std::vector<bx_t>{x, x});
    EXPECT_THROW((x | plain)->simplify(), expr_error);
    EXPECT_THROW((x | plain)->tseytin(ctx, "p"), expr_error);
    // Called directly on the bare operator, the conversion returns null; the exceptions above
    // arise when it is an argument of another node.
    EXPECT_EQ(plain->to_cnf(), nullptr);
    EXPECT_EQ(plain->invert(), nullptr);
}

namespace {

// Variables are found by name, so a second call with the same context and prefix returns the same
// ones.
std::vector<bx_t> fresh_vars(Context& ctx, std::size_t n, std::string const& prefix) {
    std::vector<bx_t> v;
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i) v.push_back(ctx.get_var(prefix + std::to_string(i)));
    return v;
}

// The cast is unchecked, so e must be an operator; callers assert its kind first. The reference
// points into the node and is valid only while that node is alive.
std::vector<bx_t> const& args_of(bx_t const& e) { return static_cast<Operator const&>(*e).get_args(); }

}  // namespace

// A chain built by repeated a | b is one Or: every operation takes it in a
// single pass (a pass per level would copy the flattened list each time).
TEST(bxpr_scale, a_chain_of_100000_two_argument_nodes_is_handled_in_one_pass) {
    Context ctx;
    std::size_t const n = 100000;
    std::vector<bx_t> const v = fresh_vars(ctx, n, "x");
    bx_t chain = v[0];
    for (std::size_t i = 1; i < n; ++i) chain = chain | v[i];

    bx_t const s = chain->simplify();
    ASSERT_EQ(s->get_kind(), BaseExpr::OR);
    ASSERT_EQ(args_of(s).size(), n);
    EXPECT_EQ(args_of(s).front(), v.front());
    EXPECT_EQ(args_of(s).back(), v.back());
    for (bx_t const& form : {chain->to_cnf(), chain->to_dnf()}) {
        ASSERT_EQ(form->get_kind(), BaseExpr::OR);
        EXPECT_EQ(args_of(form).size(), n);
    }
    auto const one_c = std::static_pointer_cast<Constant const>(one());
    auto const zero_c = std::static_pointer_cast<Constant const>(zero());
    // Setting one variable in the middle to 1 decides the whole Or, while setting the first to 0
    // only removes that argument.
    EXPECT_EQ(chain->restrict_({{std::static_pointer_cast<Variable const>(v[n / 2]), one_c}})->get_kind(),
              BaseExpr::ONE);
    bx_t const rest = chain->restrict_({{std::static_pointer_cast<Variable const>(v[0]), zero_c}});
    ASSERT_EQ(rest->get_kind(), BaseExpr::OR);
    EXPECT_EQ(args_of(rest).size(), n - 1);
    EXPECT_EQ(args_of(rest).front(), v[1]);
    // Replacing x0 by x1 leaves x1 twice, and an Or keeps repeats. size() counts distinct nodes,
    // so the total is n - 1 variables plus one Or, which is n.
    EXPECT_EQ(chain->compose({{std::static_pointer_cast<Variable const>(v[0]), v[1]}})->simplify()->size(), n);
    EXPECT_TRUE(chain->tseytin(ctx, "t")->is_cnf());
    // The chain has n - 1 Or nodes and the flat form has one. Each of the n - 2 extra nodes adds
    // four characters, and both texts contain the same number of separators.
    EXPECT_EQ(str(chain).size(), str(s).size() + 4 * (n - 2));  // "Or(" and ")" per inner node
    EXPECT_TRUE(chain->sat().first);

    // Xor chains cancel repeated arguments, And chains find complements.
    bx_t x = v[0];
    for (std::size_t i = 1; i < n; ++i) x = x ^ v[i];
    // x0 now occurs at both ends of the chain. The pair cancels only if all levels are gathered
    // into one argument list, leaving n - 1 arguments starting with x1.
    x = x ^ v[0];
    bx_t const xs = x->simplify();
    ASSERT_EQ(xs->get_kind(), BaseExpr::XOR);
    EXPECT_EQ(args_of(xs).size(), n - 1);
    EXPECT_EQ(args_of(xs).front(), v[1]);
    bx_t conj = v[0];
    for (std::size_t i = 1; i < n; ++i) conj = conj & v[i];
    EXPECT_EQ((conj & ~v[n - 1])->simplify()->get_kind(), BaseExpr::ZERO);
}

TEST_F(bxpr_graph, nested_nodes_of_one_class_simplify_as_one_node) {
    // These two nodes are reused inside the rows, so a shared operand must contribute its
    // arguments once per use. In (axb ^ c) ^ axb, a and b each occur twice and cancel, leaving c.
    // Negated classes absorb their positive counterpart, as Nor does with an inner Or, while an
    // And inside an Or stays a separate argument.
    bx_t const ab = a | b;
    bx_t const axb = a ^ b;
    struct row {
        char const* name;
        bx_t e;
        char const* text;
    } const rows[] = {
        {"or of or", (a | b) | c, "Or(a, b, c)"},
        {"shared or", ab | ab, "Or(a, b)"},
        {"shared xor cancels", axb ^ axb, "0"},
        {"xor over shared xor", (axb ^ c) ^ axb, "c"},
        {"nor over or", nor({ab, c}), "Nor(a, b, c)"},
        {"xnor over xor", xnor({axb, c}), "Xnor(a, b, c)"},
        {"and finds a complement", (a & b) & ~a, "0"},
        {"or with a constant inside", (a | one()) | b, "1"},
        {"simplified node stays one argument", or_({or_s({a, b}), c}), "Or(a, b, c)"},
        {"other class is not flattened", (a & b) | c, "Or(And(a, b), c)"},
    };
    for (auto const& r : rows) EXPECT_EQ(str(r.e->simplify()), r.text) << r.name;
}
