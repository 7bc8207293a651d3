// Rewriting, normal forms, Tseytin, composition and restriction, iterators
// and the DOT drawing.
#include "encoder/bxpr/array.h"
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/tests/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace bxpr;
using bxpr_test::str;
using bxpr_test::table;

// Pins down what the expression passes return, in two ways: by printed text where the exact shape
// matters, and by truth tables over generated expressions where only the meaning does. Comparing
// two bx_t values compares pointers, so many checks also demand that sharing is kept or that an
// unchanged node is handed back. The fixture builds a fresh context and variables for each test,
// and tests that look for auxiliary variables use a second Context to tell them apart. Later tests
// cover size limits and a node class that answers the walks itself.
struct bxpr_convert : ::testing::Test {
    // Must stay the first member: members are initialised in declaration order, and the variables
    // below are made from this context.
    Context ctx;
    var_t s = ctx.get_var("s");
    var_t va = ctx.get_var("a");
    var_t vb = ctx.get_var("b");
    var_t vc = ctx.get_var("c");
    var_t vd = ctx.get_var("d");
    var_t ve = ctx.get_var("e");
    // The same nodes as va to ve, held as general expressions so that operators and factories take
    // them; maps and variable lists need the var_t versions.
    bx_t a = va, b = vb, c = vc, d = vd, e = ve;
    // The variables the truth tables run over, 32 assignments in all. ve is not among them, so an
    // expression using e cannot be compared through this list.
    std::vector<var_t> vars{s, va, vb, vc, vd};
};

TEST_F(bxpr_convert, rewriting_exact_forms) {
    struct row {
        char const* what;
        bx_t out;
        std::string text;
    };
    // Five arguments show how an uneven list is split: 2 and 3, then the 3 as 1 and 2, which gives
    // Or(Or(a, b), Or(c, Or(d, e))).
    bx_t const o5 = or_({a, b, c, d, e});
    // Nodes with no or one argument are built through their constructors, with false for the
    // simplified flag, so the passes meet the raw shape. Negating Xor needs only one argument
    // flipped, whatever the count, but Equal allows that for two arguments only: with a=0, b=0,
    // c=1 Neq(a, b, c) is 1 while Equal(~a, b, c) is 0. Hence three arguments become "some
    // argument differs from the first".
    std::vector<row> const rows = {
        {"binop Or()", std::make_shared<Or const>(false, std::vector<bx_t>{})->to_binop(), "0"},
        {"binop And()", std::make_shared<And const>(false, std::vector<bx_t>{})->to_binop(), "1"},
        {"binop Xor()", std::make_shared<Xor const>(false, std::vector<bx_t>{})->to_binop(), "0"},
        {"binop Equal(a)", std::make_shared<Equal const>(false, std::vector<bx_t>{a})->to_binop(), "1"},
        {"binop Or(a)", std::make_shared<Or const>(false, std::vector<bx_t>{a})->to_binop(), "a"},
        {"binop Or5", o5->to_binop(), "Or(Or(a, b), Or(c, Or(d, e)))"},
        {"binop Or4", or_({a, b, c, d})->to_binop(), "Or(Or(a, b), Or(c, d))"},
        {"binop Eq3", eq({a, b, c})->to_binop(), "And(Equal(a, b), Equal(a, c), Equal(b, c))"},
        {"binop Nor3", nor({a, b, c})->to_binop(), "Nor(a, Or(b, c))"},
        {"binop Neq3", neq({a, b, c})->to_binop(), "Nand(Equal(a, b), Equal(a, c), Equal(b, c))"},
        {"latop Xor", (a ^ b)->to_latop(), "Or(And(~a, b), And(a, ~b))"},
        {"latop Eq()", std::make_shared<Equal const>(false, std::vector<bx_t>{})->to_latop(), "Or(1, 1)"},
        {"latop Nor", nor({a, b})->to_latop(), "Nor(a, b)"},
        {"latop Impl", impl(a, b)->to_latop(), "Or(~a, b)"},
        {"latop Ite", ite(s, a, b)->to_latop(), "Or(And(s, a), And(~s, b))"},
        {"posop Impl", impl(a, b)->to_posop(), "Or(~a, b)"},
        {"posop NImpl", nimpl(a, b)->to_posop(), "And(a, ~b)"},
        {"posop Xnor3", xnor({a, b, c})->to_posop(), "Xor(~a, b, c)"},
        {"posop Nite", nite(s, a, b)->to_posop(), "IfThenElse(s, ~a, ~b)"},
        {"posop Nor()", std::make_shared<Nor const>(false, std::vector<bx_t>{})->to_posop(), "1"},
        {"posop Nand()", std::make_shared<Nand const>(false, std::vector<bx_t>{})->to_posop(), "0"},
        {"posop Neq2", neq({a, b})->to_posop(), "Equal(~a, b)"},
        {"posop Neq3", neq({a, b, c})->to_posop(), "Or(Xor(a, b), Xor(a, c))"},
        {"posop Neq1", std::make_shared<Unequal const>(false, std::vector<bx_t>{a})->to_posop(), "0"},
        {"posop Nor", nor({a | b, c})->to_posop(), "And(And(~a, ~b), ~c)"},
        {"nnf", nand({a | b, c})->to_nnf(), "Or(And(~a, ~b), ~c)"},
    };
    for (auto const& r : rows) EXPECT_EQ(str(r.out), r.text) << r.what;

    bx_t const ab = a | b;
    // Pointer equality: a pass that finds nothing to rewrite has to return the node it was given,
    // not an equal copy.
    EXPECT_EQ(ab->to_binop(), ab);
    EXPECT_EQ(ab->to_latop(), ab);
    EXPECT_EQ(ab->to_posop(), ab);
}

TEST_F(bxpr_convert, conversions_keep_the_truth_table) {
    bxpr_test::generator gen(vars, 5);
    for (int i = 0; i < 250; ++i) {
        bx_t f = gen.make(3);
        // Taken over all the fixture's tabled variables even when f uses fewer, so that the tables
        // of f and of its rewrites line up row by row.
        auto const t = table(f, vars);
        struct conv {
            char const* name;
            bx_t out;
        };
        bx_t const cnf = f->to_cnf();
        bx_t const dnf = f->to_dnf();
        for (auto const& cv : std::vector<conv>{{"binop", f->to_binop()},
                                                {"latop", f->to_latop()},
                                                {"posop", f->to_posop()},
                                                {"nnf", f->to_nnf()},
                                                {"cnf", cnf},
                                                {"dnf", dnf},
                                                {"simplify", f->simplify()},
                                                {"expand", f->expand({s, va})}})
            EXPECT_EQ(table(cv.out, vars), t) << cv.name << " of " << str(f) << " = " << str(cv.out);
        // is_cnf is false for the constant 0 and is_dnf is false for the constant 1, so an
        // unsatisfiable or a valid f needs the second alternative.
        EXPECT_TRUE(cnf->is_cnf() || cnf->get_kind() == BaseExpr::ZERO) << str(cnf);
        EXPECT_TRUE(dnf->is_dnf() || dnf->get_kind() == BaseExpr::ONE) << str(dnf);
    }
}

TEST_F(bxpr_convert, normal_form_tests) {
    struct row {
        bx_t e;
        bool cnf, dnf;
    };
    // The constant 1 counts as CNF, a conjunction of no clauses, and 0 as DNF, but not the other
    // way round, while an empty Or or And node passes both tests. A constant inside a clause, as
    // in a | 1, is not a literal and spoils both forms.
    std::vector<row> const rows = {
        {zero(), false, true},
        {one(), true, false},
        {logical(), false, false},
        {a, true, true},
        {~a, true, true},
        {std::make_shared<Or const>(false, std::vector<bx_t>{}), true, true},
        {std::make_shared<And const>(false, std::vector<bx_t>{}), true, true},
        {(a | b) & c, true, false},
        {(a & b) | c, false, true},
        {and_({a | (b & c), a}), false, false},
        {a | one(), false, false},
        {a ^ b, false, false},
    };
    for (auto const& r : rows) {
        EXPECT_EQ(r.e->is_cnf(), r.cnf) << str(r.e);
        EXPECT_EQ(r.e->is_dnf(), r.dnf) << str(r.e);
    }
    // is_clause is reached through Operator, hence the cast. An Or without arguments is the empty
    // clause and still counts as one.
    EXPECT_TRUE(static_cast<Operator const&>(*std::make_shared<Or const>(false, std::vector<bx_t>{})).is_clause());
}

TEST_F(bxpr_convert, normal_form_exact_results) {
    struct row {
        bx_t out;
        std::string text;
    };
    // Multiplying out (a & b) | (~a & c) gives (a | ~a), (a | c), (~a | b) and (b | c). The
    // tautology goes, but (b | c) stays although the other two imply it: absorption removes only
    // supersets of another clause. The ite row lacks the corresponding Or(a, b), so it is not the
    // multiplied-out form.
    std::vector<row> const rows = {
        {((a & b) | c)->to_cnf(), "And(Or(a, c), Or(b, c))"},
        {((a | b) & c)->to_dnf(), "Or(And(a, c), And(b, c))"},
        {((a | b) & a)->to_cnf(), "a"},
        {((a & b) | (~a & c))->to_cnf(), "And(Or(a, c), Or(~a, b), Or(b, c))"},
        {(a ^ b)->to_cnf(), "And(Or(a, b), Or(~a, ~b))"},
        {(a ^ b)->to_dnf(), "Or(And(a, ~b), And(~a, b))"},
        {eq({a, b, c})->to_cnf(), "And(Or(~a, b), Or(a, ~b), Or(~a, c), Or(a, ~c), Or(~b, c), Or(b, ~c))"},
        {ite(s, a, b)->to_cnf(), "And(Or(~s, a), Or(s, b))"},
        {std::make_shared<Equal const>(false, std::vector<bx_t>{})->to_cnf(), "1"},
        {std::make_shared<Unequal const>(false, std::vector<bx_t>{a})->to_dnf(), "0"},
        {std::make_shared<Xor const>(false, std::vector<bx_t>{})->to_cnf(), "0"},
    };
    for (auto const& r : rows) EXPECT_EQ(str(r.out), r.text);
}

TEST_F(bxpr_convert, product_and_absorb) {
    lit_t la = va, lb = vb, lc = vc, ld = vd;
    // Picks one literal from each set in all possible ways, 2 * 2 = 4 results, with the last set
    // varying fastest: {a, c} comes first and {b, d} last.
    auto prod = _product({{la, lb}, {lc, ld}});
    ASSERT_EQ(prod.size(), 4u);
    EXPECT_EQ(prod[0], (lit_set{la, lc}));
    EXPECT_EQ(prod[3], (lit_set{lb, ld}));
    // No factors leave exactly one way to choose, the empty set; a factor with no literals leaves
    // none, so the whole product is empty.
    EXPECT_EQ(_product({}).size(), 1u);
    EXPECT_TRUE(_product({{la}, {}}).empty());
    // {a, b} is dropped as a superset of {a}, the repeated {a} is kept once and {c} is unrelated,
    // so four sets become two.
    auto abs = _absorb({{la, lb}, {la}, {la}, {lc}});
    ASSERT_EQ(abs.size(), 2u);
    EXPECT_EQ(abs[0], (lit_set{la}));
    // The empty set is a subset of every other set and therefore absorbs them all.
    EXPECT_EQ(_absorb({{la, lb}, {}}).size(), 1u);
}

TEST_F(bxpr_convert, tseytin_exact_form_and_numbering) {
    // Numbers are given from the root down, t_0 for the Or and t_1 for b & c, while the defining
    // clauses come out children first. The unit t_0 in front asserts the root; without it the
    // clauses would only define the auxiliaries.
    bx_t t = (a | (b & c))->tseytin(ctx, "t");
    EXPECT_EQ(str(t),
              "And(t_0, Or(~t_1, b), Or(~t_1, c), Or(t_1, ~b, ~c), Or(t_0, ~a), Or(t_0, ~t_1), "
              "Or(~t_0, a, t_1))");
    // The same prefix in the same context reuses the auxiliaries.
    bx_t t2 = (c | (a & b))->tseytin(ctx, "t");
    // Numbering restarts at 0 on every call, so t_0 now stands for c | (a & b). Joining t and t2
    // in one formula would tie t_0 to two different expressions.
    EXPECT_EQ(t2->support().count(ctx.get_var("t_0")), 1u);

    bx_t x3 = xor_({a, b, c})->tseytin(ctx, "x");
    auto const& cl = static_cast<Operator const&>(*x3).get_args();
    ASSERT_EQ(cl.size(), 9u);  // the root unit and 8 clauses
    // Each of the 8 clauses rules out one wrong combination. This one excludes x_0=1, a=1, b=0,
    // c=1, where the parity of a, b and c is 0 and x_0 must not be 1.
    EXPECT_EQ(str(cl[1]), "Or(~x_0, ~a, b, ~c)");
    bx_t e3 = eq({a, b, c})->tseytin(ctx, "q");
    EXPECT_EQ(static_cast<Operator const&>(*e3).get_args().size(), 9u);

    EXPECT_EQ(a->tseytin(ctx, "z"), a);
    bx_t already = (a | b) & c;
    // Input that is already a literal or in CNF comes back as the same node, without a root
    // variable.
    EXPECT_EQ(already->tseytin(ctx, "w"), already);
    EXPECT_FALSE(ctx.remove_var("w_0"));  // no auxiliary was made
}

TEST_F(bxpr_convert, tseytin_shares_a_node_used_twice) {
    bx_t const ab = a & b;
    // Three operator nodes, the Or, the And and the Nand, account for p_0 to p_2.
    bx_t t = (ab | ~ab)->tseytin(ctx, "p");
    std::set<std::string> names;
    for (auto const& v : t->support()) names.insert(str(v));
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "p_0", "p_1", "p_2"}));
    // ~ab is a separate Nand node; the And shared twice gets one variable.
    bx_t const x = a ^ c;
    // The distinct operators are the outer And, the Or and the Xor, which use r_0 to r_2. An r_3
    // would mean that x was encoded once per use.
    bx_t twice = std::make_shared<And const>(false, std::vector<bx_t>{a | b, x, x});
    bx_t u = twice->tseytin(ctx, "r");
    EXPECT_FALSE(u->support().count(ctx.get_var("r_3")));
}

TEST_F(bxpr_convert, shared_sub_graphs_are_converted_once) {
    // 60 levels, each using the level below twice: walked as a tree this
    // would be 2^60 visits.
    bx_t lattice = a | b;
    for (int i = 0; i < 60; ++i) lattice = std::make_shared<And const>(false, std::vector<bx_t>{lattice, lattice});
    EXPECT_EQ(str(lattice->to_cnf()), "Or(a, b)");
    EXPECT_EQ(str(lattice->to_dnf()), "Or(a, b)");
    Context aux;
    // Support is a and b plus one auxiliary for each of the 60 And nodes and the Or at the bottom.
    EXPECT_EQ(lattice->tseytin(aux, "k")->support().size(), 2u + 61u);
    bx_t const composed = lattice->compose({{va, c}});
    EXPECT_EQ(composed->size(), lattice->size());

    // Alternating levels, so simplification has nothing to flatten.
    bx_t alt = a;
    for (int i = 0; i < 60; ++i) alt = (alt | c) & (alt | d);
    EXPECT_EQ(alt->simplify()->size(), alt->size());
    EXPECT_EQ(alt->to_posop(), alt);
    EXPECT_EQ(alt->to_nnf()->size(), alt->size());
    // b does not occur in alt, so restricting it must neither change nor unshare anything.
    EXPECT_EQ(alt->restrict_({{vb, std::static_pointer_cast<Constant const>(one())}})->size(), alt->size());
    auto const s0 = alt->sat();
    ASSERT_TRUE(s0.first);
    EXPECT_TRUE(alt->equiv(alt->simplify()));
}

TEST_F(bxpr_convert, tseytin_is_equisatisfiable_and_determines_the_auxiliaries) {
    bxpr_test::generator gen(vars, 99);
    int checked = 0;
    for (int i = 0; i < 200; ++i) {
        bx_t f = gen.make(3);
        // A context of its own marks the auxiliaries: whatever in the support belongs to aux was
        // introduced by the encoding.
        Context aux;
        bx_t t = f->tseytin(aux, "k");
        std::vector<var_t> extra;
        for (auto const& v : t->support())
            if (v->get_ctx() == &aux) extra.push_back(v);
        // Five variables and six auxiliaries already mean 2^11 = 2048 assignments, so larger
        // encodings are skipped. The count checked at the end keeps the test from passing with
        // nearly everything skipped.
        if (extra.size() > 6) continue;
        EXPECT_EQ(bxpr_test::projected(t, vars, extra), table(f, vars)) << str(f);
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

TEST_F(bxpr_convert, compose_restrict_and_cofactors) {
    bx_t const yz = b & c;
    bx_t const ob = a | b;
    EXPECT_EQ(ob->compose({}), ob);
    bx_t const ab = a & b;
    // A map that names only absent variables also returns the original node.
    EXPECT_EQ(ab->compose({{vd, one()}}), ab);
    EXPECT_EQ(a->compose({{va, yz}}), yz);
    EXPECT_EQ(str((~a)->compose({{va, yz}})), "Nand(b, c)");
    // Substitution does not simplify: And(b, b) stays as it is, whereas restrict_ below folds its
    // result.
    EXPECT_EQ(str(ab->compose({{va, b}})), "And(b, b)");
    // A shared sub-graph stays shared after substitution.
    bx_t const sh = (ab | c) & (ab | d);
    bx_t const sc = sh->compose({{va, e}});
    auto const& sargs = static_cast<Operator const&>(*sc).get_args();
    EXPECT_EQ(static_cast<Operator const&>(*sargs[0]).get_args()[0],
              static_cast<Operator const&>(*sargs[1]).get_args()[0]);

    auto const c1 = std::static_pointer_cast<Constant const>(one());
    auto const c0 = std::static_pointer_cast<Constant const>(zero());
    EXPECT_EQ((a | b)->restrict_({{va, c1}}), one());
    EXPECT_EQ((a | b)->restrict_({{va, c0}}), b);
    EXPECT_EQ(str((a | b)->restrict_({})), "Or(a, b)");
    // When a variable is listed twice the first value wins: a=0 leaves b, while a=1 would have
    // left ~b.
    EXPECT_EQ((a ^ b)->restrict2({va, va}, {c0, c1}), b);
    // The lists are paired by position and a variable without a value stays free, so only a=1 is
    // applied.
    EXPECT_EQ((a & b)->restrict2({va, vb}, {c1}), b);

    EXPECT_TRUE(one()->support().empty());
    EXPECT_EQ((a & ~a)->support(), (std::set<var_t>{va}));
    // Counts distinct variables, not occurrences: a appears twice, yet the degree is 3.
    EXPECT_EQ(or_({a, b, a & c})->degree(), 3u);

    // Cofactors come in the order a=0, a=1 and are not folded into the result, which is why And(a,
    // 1) remains.
    EXPECT_EQ(str((a | b)->expand({va})), "Or(And(~a, b), And(a, 1))");
    // Smoothing joins the two cofactors with Or, consensus with And and the derivative with Xor.
    // For a & b they are 0 and b, so smoothing gives b and the derivative gives b; for a ^ b they
    // are b and ~b, whose Xor is 1.
    EXPECT_EQ(str((a & b)->smoothing({va})), "b");
    EXPECT_EQ(str((a | b)->consensus({va})), "b");
    EXPECT_EQ((a ^ b)->derivative({va}), one());
    EXPECT_EQ(str((a & b)->derivative({va})), "b");
}

TEST_F(bxpr_convert, iterators) {
    std::vector<std::vector<bool>> seen;
    std::vector<bool> parities;
    for (space_iter it(3), end; it != end; ++it) {
        seen.push_back(*it);
        parities.push_back(it.parity());
    }
    EXPECT_EQ(seen.size(), 8u);
    // True where the number of ones in the point is odd, for the points 0 to 7 in counting order.
    EXPECT_EQ(parities, (std::vector<bool>{false, true, true, false, true, false, false, true}));
    space_iter z(0);
    EXPECT_FALSE(z.parity());
    // Zero variables still span one point, the empty one, so the iterator reaches its end only
    // after one step.
    EXPECT_NE(z, space_iter());
    EXPECT_EQ(++z, space_iter());

    std::vector<std::string> pts;
    for (points_iter it({va, vb}), end; it != end; ++it) pts.push_back(str((*it).at(va)) + str((*it).at(vb)));
    // The first variable changes fastest, so a=1, b=0 comes second.
    EXPECT_EQ(pts, (std::vector<std::string>{"00", "10", "01", "11"}));
    std::size_t n_empty = 0;
    for (points_iter it(std::vector<var_t>{}), end; it != end; ++it) n_empty += (*it).empty() ? 1u : 0u;
    EXPECT_EQ(n_empty, 1u);

    std::vector<std::string> terms;
    for (terms_iter it(std::vector<var_t>{va, vb}), end; it != end; ++it)
        terms.push_back(str((*it)[0]) + str((*it)[1]));
    EXPECT_EQ(terms, (std::vector<std::string>{"~a~b", "a~b", "~ab", "ab"}));

    std::size_t dom = 0;
    for (domain_iter it(one()), end; it != end; ++it) ++dom;
    EXPECT_EQ(dom, 1u);

    std::vector<std::string> cfs;
    for (cf_iter it(a & b, {va}), end; it != end; ++it) cfs.push_back(str(*it));
    EXPECT_EQ(cfs, (std::vector<std::string>{"0", "b"}));

    bx_t const A = a & b, B = a & c, top = A | B;
    std::vector<bx_t> order;
    for (dfs_iter it(top), end; it != end; ++it) order.push_back(*it);
    // Arguments come before the node that uses them, and a, shared by A and B, is visited only the
    // first time.
    EXPECT_EQ(order, (std::vector<bx_t>{a, b, A, c, B, top}));
    dfs_iter single(a);
    EXPECT_EQ(*single, a);
    EXPECT_EQ(++single, dfs_iter());
}

TEST_F(bxpr_convert, dot_output) {
    std::string out;
    EXPECT_TRUE(zero()->to_dot(out));
    EXPECT_EQ(out, "graph { rankdir=BT; \"n0\" [label=\"0\",shape=box]; }");
    std::string pre = "x";
    (a & ~b)->to_dot(pre);
    // The text is appended, so the leading x survives. A node's id is "n" followed by its printed
    // expression, and edges run from argument to operator, which rankdir=BT draws upwards.
    EXPECT_EQ(pre,
              "xgraph { rankdir=BT; \"na\" [label=\"a\",shape=box]; \"n~b\" [label=\"~b\",shape=box];"
              " \"nAnd(a, ~b)\" [label=\"and\",shape=circle]; \"na\" -- \"nAnd(a, ~b)\";"
              " \"n~b\" -- \"nAnd(a, ~b)\"; }");
    bx_t const ab = a & b;
    std::string shared;
    (ab | (ab ^ c))->to_dot(shared);
    std::size_t stmts = 0;
    for (std::size_t p = shared.find("[label=\"and\""); p != std::string::npos;
         p = shared.find("[label=\"and\"", p + 1))
        ++stmts;
    // ab is used by both the Or and the Xor but must be declared once.
    EXPECT_EQ(stmts, 1u);
}

namespace {

std::vector<bx_t> many_vars(Context& ctx, std::size_t n, std::string const& prefix) {
    std::vector<bx_t> v;
    for (std::size_t i = 0; i < n; ++i) v.push_back(ctx.get_var(prefix + std::to_string(i)));
    return v;
}

}  // namespace

// Sizes that cannot fit are refused before anything is built; satisfiability
// never needs an exponential clause form.
TEST_F(bxpr_convert, wide_xor_is_solved_in_linear_space_and_its_normal_forms_are_capped) {
    std::vector<bx_t> const v = many_vars(ctx, 300, "w");
    bx_t const wide = xor_(v);
    auto const [sat, point] = wide->sat();
    ASSERT_TRUE(sat);
    ASSERT_TRUE(point.has_value());
    ASSERT_EQ(point->size(), v.size());
    bool parity = false;
    // Folds the values with Xor; a model of the wide Xor needs an odd number of ones, so the
    // result must be true.
    for (auto const& [var, value] : *point) parity = parity != (value->get_kind() == BaseExpr::ONE);
    EXPECT_TRUE(parity);
    // Two separately built nodes over the same arguments can never differ, so their Xor has no
    // model.
    EXPECT_FALSE((xor_(v) ^ wide)->sat().first);
    EXPECT_FALSE((wide & xnor(v))->sat().first);

    Context aux;
    bx_t const t = wide->tseytin(aux, "t");
    EXPECT_TRUE(t->is_cnf());
    // The bound grows linearly with the width, 6000 for 300 variables; a plain CNF of this Xor
    // would need 2^299 clauses.
    EXPECT_LT(static_cast<Operator const&>(*t).get_args().size(), 20u * v.size());

    // Equisatisfiable over a width the truth tables can check.
    std::vector<var_t> small;
    for (std::size_t i = 0; i < 9; ++i) small.push_back(std::static_pointer_cast<Variable const>(v[i]));
    for (bx_t const& f :
         {xor_(std::vector<bx_t>(v.begin(), v.begin() + 9)), xnor(std::vector<bx_t>(v.begin(), v.begin() + 9))}) {
        Context c9;
        bx_t const t9 = f->tseytin(c9, "k");
        std::vector<var_t> extra;
        for (auto const& x : t9->support())
            if (x->get_ctx() == &c9) extra.push_back(x);
        EXPECT_EQ(bxpr_test::projected(t9, small, extra), table(f, small)) << str(f);
    }

    std::vector<bx_t> const v24(v.begin(), v.begin() + 24);
    // An Xor of n variables has 2^(n-1) full-width clauses: 2^23 = 8388608 for 24 variables, which
    // is refused, and 2^7 = 128 for 8, which is built.
    EXPECT_THROW(xor_(v24)->to_cnf(), std::length_error);
    EXPECT_THROW(xnor(v24)->to_dnf(), std::length_error);
    std::vector<bx_t> const v8(v.begin(), v.begin() + 8);
    EXPECT_EQ(static_cast<Operator const&>(*xor_(v8)->to_cnf()).get_args().size(), 128u);

    // A product that cannot fit is refused; one that absorbs stays small.
    std::vector<bx_t> pairs, with_a;
    // Makes 20 terms of each kind. The pairs share no variable, so nothing is absorbed and the CNF
    // would have 2^20 clauses. The terms with a common a collapse to two clauses, a and the Or of
    // the twenty others, so the limit cannot rest on the unabsorbed product alone.
    for (std::size_t i = 0; i + 1 < 40; i += 2) {
        pairs.push_back(v[i] & v[i + 1]);
        with_a.push_back(a & v[i]);
    }
    EXPECT_THROW(or_(pairs)->to_cnf(), std::length_error);
    EXPECT_EQ(static_cast<Operator const&>(*or_(with_a)->to_cnf()).get_args().size(), 2u);
}

TEST(bxpr_array, repeating_or_extending_beyond_the_cap_is_refused) {
    Context ctx;
    Array const one_elem{ctx.get_var("a")};
    EXPECT_THROW(one_elem.mul(1000000000u), std::length_error);
    // The resulting length counts, not the factor: 4 * 2^23 is 33554432 elements.
    EXPECT_THROW(Array(std::vector<bx_t>(4, one())).mul(1u << 23), std::length_error);
    EXPECT_THROW(one_elem.zext(4000000000u), std::length_error);
    EXPECT_THROW(one_elem.sext(4000000000u), std::length_error);
    EXPECT_THROW(ctx.get_var("a")->mul_p(1000000000u), std::length_error);
    EXPECT_EQ(one_elem.mul(3)->size(), 3u);
    // Repeating an empty array gives no elements, so even a huge factor is accepted.
    EXPECT_EQ(Array{}.mul(1000000000u)->size(), 0u);
}

namespace {

// A node class of its own, as one written in Python: the walks call its
// operations instead of treating it as a leaf.
class own_node final : public BaseExpr {
public:
    // The kind says variable but the class says external, so a walk that looked at the kind alone
    // would take this node for a leaf.
    own_node() : BaseExpr(VAR, node_class::external) {}
    // Counts calls; mutable because simplify is const.
    mutable int simplified = 0;
    std::uint32_t depth() const override { return 3; }
    std::uint32_t size() const override { return 5; }
    bx_t simplify() const override {
        ++simplified;
        return shared_from_this();
    }
    // The conversions return differing constants so that the printed result tells which one a walk
    // called.
    bx_t to_cnf() const override { return one(); }
    bx_t to_dnf() const override { return zero(); }
    bx_t to_binop() const override { return one(); }
    bx_t to_latop() const override { return one(); }
    bx_t to_posop() const override { return zero(); }
    bx_t compose(subst_map const&) const override { return one(); }
    bx_t restrict_(point const&) const override { throw std::runtime_error("own restrict_"); }
    void op_lsh(std::string& s) const override { s += "own"; }
};

}  // namespace

TEST_F(bxpr_convert, nodes_of_their_own_class_answer_the_walks) {
    auto const own = std::make_shared<own_node const>();
    bx_t const own_or = std::make_shared<Or const>(false, std::vector<bx_t>{own, a});
    EXPECT_EQ(std::make_shared<Or const>(false, std::vector<bx_t>{own})->depth(), 4u);
    EXPECT_EQ((own_or & b)->depth(), 5u);
    // The node's own answer of 5, plus one each for a and the Or.
    EXPECT_EQ(own_or->size(), 3u + 4u);
    EXPECT_EQ(str(own_or), "Or(own, a)");
    EXPECT_EQ(str(own_or->simplify()), "Or(own, a)");
    EXPECT_EQ(own->simplified, 1);
    // Below an Or the arguments are taken in DNF, below an And in CNF.
    EXPECT_EQ(str(own_or->to_cnf()), "a");
    EXPECT_EQ(str((own & b)->to_dnf()), "b");
    EXPECT_EQ(str((own_or & b)->to_binop()), "And(Or(1, a), b)");
    EXPECT_EQ(str(own_or->to_posop()), "Or(0, a)");
    EXPECT_EQ(str(own_or->compose({{va, b}})), "Or(1, b)");
    // Even an empty point reaches the node's own restrict_, and its exception passes through the
    // walk to the caller.
    EXPECT_THROW(own_or->restrict_({}), std::runtime_error);
}
