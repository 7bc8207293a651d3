// The embedded solver, satisfiability, model enumeration and arrays.
#include "encoder/bxpr/array.h"
#include "encoder/bxpr/esat/solver.h"
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/tests/esat_util.h"
#include "encoder/bxpr/tests/test_util.h"

#include <gtest/gtest.h>

using namespace bxpr;
using bxpr_test::str;

using namespace esat_test;

// Pins down the result of addClause_: false once the formula has become unsatisfiable, true when
// the clause was stored, redundant or taken up as a fact.
TEST(esat_solver, clause_addition_edge_cases) {
    {
        esat::Solver s;
        s.newVar();
        esat::vec<esat::Lit> empty;
        EXPECT_FALSE(s.addClause_(empty));
        EXPECT_EQ(s.solve_(), esat::l_False);
    }
    {
        esat::Solver s;
        s.newVar();
        s.newVar();
        // mkLit(0, true) is the negation of mkLit(0), so x0 | ~x0 holds under both values of x0;
        // the clause is accepted but not counted.
        esat::vec<esat::Lit> taut{esat::mkLit(0), esat::mkLit(0, true)};
        EXPECT_TRUE(s.addClause_(taut));
        EXPECT_EQ(s.nClauses(), 0u);
        // The repeated x1 is removed from the caller's own vector, whose size falls from 3 to 2,
        // so a caller cannot rely on the argument keeping its contents.
        esat::vec<esat::Lit> dup{esat::mkLit(1), esat::mkLit(0), esat::mkLit(1)};
        EXPECT_TRUE(s.addClause_(dup));
        EXPECT_EQ(dup.size(), 2u);
        EXPECT_EQ(s.nClauses(), 1u);
        esat::vec<esat::Lit> unit{esat::mkLit(0, true)};
        EXPECT_TRUE(s.addClause_(unit));
        EXPECT_EQ(s.value(1), esat::l_True);  // propagated through (x0, x1)
        esat::vec<esat::Lit> contra{esat::mkLit(1, true)};
        EXPECT_FALSE(s.addClause_(contra));
        EXPECT_FALSE(s.okay());
    }
    {
        esat::Solver s;
        s.newVar();
        // Variable 0 is the sole one created, so a literal on variable 5 is reported by exception;
        // a false result would mean unsatisfiable instead.
        esat::vec<esat::Lit> bad{esat::mkLit(5)};
        EXPECT_THROW(s.addClause_(bad), std::out_of_range);
    }
}

TEST(esat_solver, agrees_with_brute_force_on_random_formulas) {
    std::mt19937 rng(20261217);
    int sat_seen = 0, unsat_seen = 0;
    for (int round = 0; round < 400; ++round) {
        // n runs from 3 to 12, so there are at most 4096 assignments to try for the reference
        // count.
        int const n = 3 + static_cast<int>(rng() % 10);
        int const width = 2 + static_cast<int>(rng() % 3);
        // The clause count grows with n by a ratio chosen per width: n = 10 gives 12, 43 or 95
        // clauses for width 2, 3 or 4. The ratios must keep both outcomes frequent, or the two
        // counts checked at the end fail.
        int const m = static_cast<int>(n * (width == 2 ? 1.2 : width == 3 ? 4.3 : 9.5));
        clauses_t const cls = random_cnf(rng, n, m, width);
        std::size_t models = 0;
        for (std::uint32_t a = 0; a < (1u << n); ++a) models += satisfies(cls, a) ? 1u : 0u;

        esat::Solver s;
        load(s, n, cls);
        esat::lbool const r = s.solve_();
        ASSERT_EQ(r == esat::l_True, models > 0) << "round " << round;
        if (r != esat::l_True) {
            ++unsat_seen;
            continue;
        }
        ++sat_seen;
        // Enumerate with blocking clauses over all variables.
        std::size_t found = 0;
        // Solving again repeats the answer already in r, so the first model is read inside the
        // loop and not lost.
        while (s.solve_() == esat::l_True) {
            std::uint32_t a = 0;
            s.add_tmp.clear();
            for (int v = 0; v < n; ++v) {
                bool const t = s.model[static_cast<std::size_t>(v)] == esat::l_True;
                a |= static_cast<std::uint32_t>(t) << v;
                // The sign is the model's value, so the clause negates the model: x0 = 1, x1 = 0
                // gives ~x0 | x1. As it names all n variables it rules out exactly one assignment,
                // which is why found must equal models.
                s.add_tmp.push_back(esat::mkLit(v, t));
            }
            ASSERT_TRUE(satisfies(cls, a));
            ++found;
            s.addClause_(s.add_tmp);
        }
        EXPECT_EQ(found, models) << "round " << round;
    }
    EXPECT_GT(sat_seen, 50);
    EXPECT_GT(unsat_seen, 50);
}

TEST(esat_solver, hard_instances_exercise_restarts_and_reduction) {
    esat::Solver php;
    // Eight pigeons in seven holes need 8 * 7 = 56 variables, one for each pair, and have no
    // solution.
    load(php, 8 * 7, pigeonhole(7));
    EXPECT_EQ(php.solve_(), esat::l_False);
    EXPECT_GT(php.conflicts, 2000u);  // past the first learnt-clause reduction

    std::mt19937 rng(7);
    for (int i = 0; i < 3; ++i) {
        int const n = 120;
        clauses_t const cls = random_cnf(rng, n, 500, 3);
        esat::Solver s;
        load(s, n, cls);
        // Brute force over 2^120 assignments is out of reach, so a satisfiable answer is verified
        // through its model and another answer is passed over.
        if (s.solve_() != esat::l_True) continue;
        for (auto const& c : cls) {
            bool ok = false;
            // Clauses hold signed variable numbers counted from 1: d = -3 refers to model[2] and
            // is satisfied when that entry is not true.
            for (int d : c) ok = ok || (s.model[static_cast<std::size_t>(std::abs(d) - 1)] == esat::l_True) == (d > 0);
            EXPECT_TRUE(ok);
        }
    }
}

TEST(bxpr_sat, atoms_and_small_formulas) {
    Context ctx;
    var_t x = ctx.get_var("x"), y = ctx.get_var("y");
    bx_t const bx = x, by = y;

    // The constant 1 is satisfiable without fixing a variable, so the point is present but empty;
    // an unsatisfiable expression has no point at all.
    auto s1 = one()->sat();
    EXPECT_TRUE(s1.first);
    EXPECT_TRUE(s1.second->empty());
    EXPECT_FALSE(zero()->sat().first);
    EXPECT_FALSE(zero()->sat().second.has_value());
    EXPECT_FALSE(logical()->sat().first);
    EXPECT_EQ(bx->sat().second->at(x), one());
    EXPECT_EQ((~bx)->sat().second->at(x), zero());
    EXPECT_FALSE(and_({bx | by, ~bx, ~by})->sat().first);

    auto p = (bx | by)->sat();
    ASSERT_TRUE(p.first);
    // The model may name x and y alone; a helper variable from the clause form must not reach the
    // caller.
    for (auto const& [v, c] : *p.second) EXPECT_TRUE(v == x || v == y) << str(v);

    EXPECT_TRUE((bx & by)->equiv(by & bx));
    EXPECT_FALSE(bx->equiv(by));
    // For x = 1 this is y and for x = 0 it is ~y, so it is true exactly when x and y agree.
    bx_t const f = ite(bx, by, ~by);
    EXPECT_TRUE(f->equiv(f));
    EXPECT_TRUE(f->equiv(eq({bx, by})));
}

TEST(bxpr_sat, iterators_over_atoms_and_constant_clause_forms) {
    Context ctx;
    bx_t const x = ctx.get_var("x"), y = ctx.get_var("y");
    std::vector<point> pts;
    for (sat_iter it(x ^ y), end; it != end; ++it) pts.push_back(*it);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NE(pts[0].at(std::static_pointer_cast<Variable const>(x)),
              pts[0].at(std::static_pointer_cast<Variable const>(y)));

    struct row {
        bx_t e;
        std::size_t points;
    };
    // The count depends on the variables as well as on the truth value: Or(x, 1) gives 2 points,
    // one for each value of x, while Or(1, 1) has no variable and gives 1.
    std::vector<row> const rows = {
        {one(), 1},
        {zero(), 0},
        {logical(), 0},
        {illogical(), 0},
        {x, 1},
        {~x, 1},
        // Clause forms whose top is a constant after simplification.
        {std::make_shared<And const>(false, std::vector<bx_t>{x, zero()}), 0},
        {std::make_shared<Or const>(false, std::vector<bx_t>{x, one()}), 2},
        {std::make_shared<Or const>(false, std::vector<bx_t>{one(), one()}), 1},
        {std::make_shared<Xor const>(false, std::vector<bx_t>{x, x}), 0},
        {std::make_shared<Equal const>(false, std::vector<bx_t>{x, x}), 2},
    };
    for (auto const& r : rows) {
        std::size_t n = 0;
        for (sat_iter it(r.e), end; it != end; ++it) ++n;
        EXPECT_EQ(n, r.points) << str(r.e);
    }
    sat_iter done1(zero()), done2(x & ~x);
    EXPECT_EQ(done1, done2);
    // These stand on different points, x = 1 and y = 1, and still compare equal. Comparison
    // therefore serves to detect the end, and the points themselves must be compared to tell
    // positions apart.
    sat_iter on1(x), on2(y);
    EXPECT_EQ(on1, on2);
}

TEST(bxpr_sat, iterator_copies_share_the_solver) {
    Context ctx;
    bx_t const x = ctx.get_var("x"), y = ctx.get_var("y");
    sat_iter first(x | y);  // three models
    sat_iter copy = first;
    EXPECT_EQ(*copy, *first);
    ++first;
    ++copy;  // blocked: the model the first copy moved past and its own
    EXPECT_NE(*copy, *first);
    std::size_t rest = 0;
    // Both iterators began on one model and have moved to the other two, so the loop counts just
    // the model copy already stands on.
    for (sat_iter end; copy != end; ++copy) ++rest;
    EXPECT_EQ(rest, 1u);
    ++first;  // every model is blocked now
    EXPECT_EQ(first, sat_iter());
}

TEST(bxpr_sat, enumeration_counts_match_brute_force) {
    Context ctx;
    std::vector<var_t> vars;
    for (char const* n : {"p", "q", "r", "s", "t"}) vars.push_back(ctx.get_var(n));
    bxpr_test::generator gen(vars, 4242);
    for (int i = 0; i < 150; ++i) {
        bx_t const f = gen.make(3);
        std::size_t const expect = bxpr_test::count_models(f, vars);

        auto const s = f->sat();
        ASSERT_EQ(s.first, expect > 0) << str(f);
        if (s.first) {
            bxpr_test::env_t env;
            // A variable missing from the point is set to false, because eval needs a value for
            // each variable it meets; count is tested first so that at is not called for a missing
            // one.
            for (auto const& v : vars) env[v.get()] = s.second->count(v) && s.second->at(v) == one();
            EXPECT_TRUE(bxpr_test::eval(f, env)) << str(f);
        }

        std::size_t points = 0, weight = 0;
        std::set<std::vector<int>> distinct;
        for (sat_iter it(f), end; it != end; ++it) {
            point const& p = *it;
            bxpr_test::env_t env;
            std::vector<int> key;
            for (auto const& v : vars) {
                env[v.get()] = p.count(v) && p.at(v) == one();
                // Absent gets its own code, 2, so a point that leaves q open differs from one that
                // sets q to 0.
                key.push_back(p.count(v) ? (p.at(v) == one() ? 1 : 0) : 2);
            }
            EXPECT_TRUE(bxpr_test::eval(f, env)) << str(f);
            distinct.insert(key);
            ++points;
            // A point that fixes 3 of the 5 variables stands for 2^(5-3) = 4 assignments. The sum
            // equals the brute-force count when the points neither overlap nor leave out a model.
            weight += std::size_t{1} << (vars.size() - p.size());
        }
        EXPECT_EQ(distinct.size(), points);
        EXPECT_EQ(weight, expect) << str(f);
    }
}

TEST(esat_solver, a_small_formula_reserves_a_small_arena) {
    esat::Solver s;
    EXPECT_EQ(s.arenaCapacity(), 0u);
    // Satisfiable, for instance, with variable 2 true and variable 3 false, so the solver has to
    // keep the clauses and find a model within the small capacity.
    load(s, 4, {{1, 2, 3}, {-1, 4, 2}, {-2, -3, -4}});
    EXPECT_EQ(s.solve_(), esat::l_True);
    EXPECT_LT(s.arenaCapacity(), 256u);
}

TEST(bxpr_array, access_slices_and_bounds) {
    Context ctx;
    bx_t const a = ctx.get_var("a"), b = ctx.get_var("b"), c = ctx.get_var("c"), d = ctx.get_var("d");
    Array arr{a, b, c, d};
    EXPECT_EQ(arr.get_item(-1), d);
    EXPECT_EQ(arr[0], a);
    // key_to_index answers 0 for keys outside -4..3 instead of throwing, so its result does not
    // show whether a key was valid; get_item reports that by exception.
    EXPECT_EQ(arr.key_to_index(4), 0u);
    EXPECT_EQ(arr.key_to_index(-5), 0u);
    EXPECT_THROW(arr.get_item(4), std::out_of_range);
    EXPECT_THROW(arr.get_item(-5), std::out_of_range);
    EXPECT_THROW(Array().get_item(0), std::out_of_range);
    EXPECT_THROW(Array().set_item(0, a), std::out_of_range);
    EXPECT_THROW(Array().sext(2), std::out_of_range);
    EXPECT_THROW((Array{a}.lsh(Array{b, c})), std::out_of_range);
    EXPECT_THROW((Array{a}.rsh(Array{b, c})), std::out_of_range);
    EXPECT_THROW((Array{a}.arsh(2)), std::out_of_range);

    EXPECT_EQ(arr.get_slice(1, 3), (std::vector<bx_t>{b, c}));
    // Negative bounds count from the end, so for four items -3 and -1 mean 1 and 3, and the stop
    // item is left out.
    EXPECT_EQ(arr.get_slice(-3, -1), (std::vector<bx_t>{b, c}));
    EXPECT_TRUE(arr.get_slice(2, 2).empty());
    EXPECT_EQ(arr.get_slice(2, 4), (std::vector<bx_t>{c, d}));
    EXPECT_THROW(arr.get_slice(3, 1), std::length_error);

    Array copy = arr;
    copy.set_item(-1, a);
    EXPECT_EQ(copy[3], a);
    EXPECT_EQ(arr[3], d);
}

TEST(bxpr_array, operations) {
    Context ctx;
    bx_t const a = ctx.get_var("a"), b = ctx.get_var("b"), c = ctx.get_var("c"), x = ctx.get_var("x");
    Array const abc{a, b, c};
    // Where the shorter operand has run out, the longer one's items pass through unchanged. They
    // are not combined with 0, which would turn the And below into (And(x, a), 0, 0).
    EXPECT_EQ((abc | Array{x})->to_string(), "(Or(a, x), b, c, )");
    EXPECT_EQ((Array{x} & abc)->to_string(), "(And(x, a), b, c, )");
    EXPECT_EQ((~abc)->to_string(), "(~a, ~b, ~c, )");
    EXPECT_EQ((abc + Array{x})->to_string(), "(a, b, c, x, )");
    EXPECT_EQ((Array{a, b} * 2)->to_string(), "(a, b, a, b, )");
    EXPECT_EQ((Array{a} * 0)->size(), 0u);
    EXPECT_EQ((Array{a, b}.zext(2))->to_string(), "(a, b, 0, 0, )");
    EXPECT_EQ((Array{a, b}.sext(2))->to_string(), "(a, b, b, b, )");
    // Index 0 is the low end: x enters there and c drops out at the top. lsh returns the result
    // first, whereas rsh and arsh return the items shifted out first.
    auto [lres, lout] = abc.lsh(Array{x});
    EXPECT_EQ(lres->to_string() + lout->to_string(), "(x, a, b, )(c, )");
    auto [rout, rres] = abc.rsh(Array{x});
    EXPECT_EQ(rout->to_string() + rres->to_string(), "(a, )(b, c, x, )");
    auto [aout, ares] = abc.arsh(1);
    EXPECT_EQ(aout->to_string() + ares->to_string(), "(a, )(b, c, c, )");
    EXPECT_EQ(Array().or_reduce(), zero());
    // The And of no items is 1, so its complement is 0, the same value as the empty Or above.
    EXPECT_EQ(Array().nand_reduce(), zero());
    EXPECT_EQ(Array{a}.xnor_reduce(), ~a);
    EXPECT_EQ(abc.xor_reduce()->to_string_bind(), "Xor(a, b, c)");
    EXPECT_EQ(Array{one()}.to_string(), "(1, )");
    EXPECT_EQ(Array().to_string(), "()");
    EXPECT_TRUE(Array().equiv(Array()));
    EXPECT_FALSE(Array{a}.equiv(Array()));
    EXPECT_TRUE((Array{a & b, a}.equiv(Array{b & a, a})));
    EXPECT_FALSE((Array{a, a}.equiv(Array{a, b})));
    EXPECT_EQ(a->add_p(b)->to_string(), "(a, b, )");
    EXPECT_EQ(a->mul_p(3)->size(), 3u);
    auto const c1 = std::static_pointer_cast<Constant const>(one());
    auto const v = std::static_pointer_cast<Variable const>(a);
    EXPECT_EQ((Array{a | b, a}.restrict2({v}, {c1})->to_string()), "(1, 1, )");
    EXPECT_EQ(Array{a | b}.compose({{v, c}})->to_string(), "(Or(c, b), )");
    EXPECT_EQ(Array{or_({a, zero()})}.simplify()->to_string(), "(a, )");
}
