// Pseudo-Boolean rows in the search: the constraint's arithmetic, and the
// propagator connected to the solver compared with brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/cnf_storage.h"
#include "model/linear_expression.h"
#include "solvers/cdst/pb/linear_constraint.h"
#include "solvers/cdst/pb/propagator_one.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::linear_constraint;
using cdst::testing::cdst_env;
using cdst::testing::clause_list;
using cdst::testing::sat;
using cdst::testing::unsat;
using zb::lp::ineq_type;

// One linear row over 0/1 variables: the coefficients of the true variables are added up and
// compared with rhs as kind says. Variables count from 1.
struct row {
    ineq_type kind;
    std::vector<std::pair<int, double>> terms;  // variable, coefficient
    double rhs;
};

zb::lp::linear_expression expression(const row& r, int number) {
    zb::lp::linear_expression e("row" + std::to_string(number), r.kind);
    for (const auto& [v, c] : r.terms) e.set_var(static_cast<unsigned long long>(v), c);
    e.set_right_border(r.rhs);
    return e;
}

// Converts the rows in order and numbers their names from 1.
std::shared_ptr<zb::sat::propagator_data> data_of(const std::vector<row>& rows) {
    auto d = std::make_shared<zb::sat::propagator_data>();
    int n = 0;
    for (const row& r : rows) d->add_linear_expression(expression(r, ++n));
    return d;
}

// Row values in tenths, so that fractional rows are compared exactly.
bool row_holds(const row& r, const std::vector<bool>& value) {
    // In doubles 0.1 + 0.2 comes out slightly above 0.3 and would break a row bounded by 0.3; in
    // tenths it is 1 + 2 = 3 exactly. This requires every coefficient and bound to be a multiple
    // of 0.1.
    long long sum = 0;
    for (const auto& [v, c] : r.terms)
        if (value[static_cast<std::size_t>(v)]) sum += std::llround(c * 10);
    const long long rhs = std::llround(r.rhs * 10);
    switch (r.kind) {
        case ineq_type::equality: return sum == rhs;
        case ineq_type::less_equal: return sum <= rhs;
        default: return sum >= rhs;
    }
}

// A literal holds when the value of its variable equals its sign. An empty clause has no such
// literal and therefore fails.
bool clause_holds(const std::vector<int>& c, const std::vector<bool>& value) {
    for (int lit : c)
        if (value[static_cast<std::size_t>(std::abs(lit))] == (lit > 0)) return true;
    return false;
}

// Tries all 2^vars assignments and returns true at the first that meets every row and clause. It
// shares no code with the solver, which makes it an independent reference. The shift needs vars to
// be smaller than the width of unsigned.
bool brute_force(int vars, const std::vector<row>& rows, const clause_list& clauses) {
    std::vector<bool> value(static_cast<std::size_t>(vars) + 1);
    for (unsigned bits = 0; bits < (1u << vars); ++bits) {
        // Bit v - 1 is the value of variable v, so bits = 5 makes variables 1 and 3 true. Slot 0
        // of the table is unused.
        for (int v = 1; v <= vars; ++v) value[static_cast<std::size_t>(v)] = ((bits >> (v - 1)) & 1u) != 0;
        bool ok = true;
        for (const row& r : rows) ok = ok && row_holds(r, value);
        for (const auto& c : clauses) ok = ok && clause_holds(c, value);
        if (ok) return true;
    }
    return false;
}

// The model is indexed by variable, with slot 0 unused, and stays empty unless the status is
// satisfiable.
struct pb_outcome {
    std::uint8_t status = 0;
    std::vector<bool> model;
};

// The component's wiring by hand: propagator loaded and connected before
// the clauses are added.
pb_outcome solve_pb(int vars, const std::vector<row>& rows, const clause_list& clauses, bool lazy) {
    auto propagator = std::make_shared<cdst::propagator_one>();
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one. The row data is a temporary that ends with this statement, so the propagator
    // must not keep a reference to it.
    EXPECT_TRUE(propagator->init(*data_of(rows), true, lazy, 1));
    cd_solver s;
    s.init();
    s.connect_external_propagator(propagator);
    // The link is needed in both directions: the line above tells the solver about the propagator,
    // and this one tells the propagator about the solver.
    propagator->connect_solver(&s);
    // A variable that occurs in no row or clause must exist too, since the loop below asks for the
    // value of each one.
    s.reserve_vars(vars);
    cdst::testing::load(s, clauses);
    // As the component does: a row that no assignment meets is the empty clause.
    if (propagator->has_false_row()) s.add(0);
    pb_outcome out;
    out.status = s.solve();
    if (out.status == sat) {
        out.model.assign(static_cast<std::size_t>(vars) + 1, false);
        // Only a positive value counts as true; a value of 0 or below is recorded as false.
        for (int v = 1; v <= vars; ++v) out.model[static_cast<std::size_t>(v)] = s.val(v) > 0;
    }
    return out;
}

TEST(cdst_linear_constraint, init_chooses_the_form_and_refuses_bad_literals) {
    cdst_env env;
    struct init_case {
        const char* name;
        zb::zb_vector<int> lits;
        zb::zb_vector<double> weights;
        bool ok;
        bool weighted;
    };
    // Equal coefficients take the unweighted form and differing ones the weighted form. The pair
    // {4, 4} with 1 and 5 ends up as a single literal and still counts as weighted, as its
    // coefficients differ when passed in.
    const init_case cases[] = {
        {"equal coefficients", {3, 5}, {2.0, 2.0}, true, false},
        {"differing coefficients", {1, 2, 3}, {1.0, 2.0, 3.0}, true, true},
        {"repeated variable keeps the last coefficient", {4, 4}, {1.0, 5.0}, true, true},
        {"literal 0", {1, 0}, {1.0, 1.0}, false, false},
        {"negative literal", {1, -2}, {1.0, 1.0}, false, false},
        {"empty lists", {}, {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linear_constraint lc;
        ASSERT_EQ(lc.init(c.lits, c.weights, 2.0, false), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(lc.is_weighted(), c.weighted);
    }
    linear_constraint repeated;
    // Repeats the case from the table to look at what is stored: one literal 4 with the later
    // coefficient 5, neither the sum 6 nor two entries.
    ASSERT_TRUE(repeated.init({4, 4}, {1.0, 5.0}, 2.0, false));
    EXPECT_EQ(repeated.literals(), zb::zb_vector<int>({4}));
    EXPECT_EQ(repeated.coefficients(), zb::zb_vector<double>({5.0}));
    // These messages come from the refused cases in the loop above, so the log must not be reset
    // in between. Literal 0 and negative literals share one wording that quotes the literal.
    EXPECT_TRUE(env.log().contains("Variable (0) is less than zero!"));
    EXPECT_TRUE(env.log().contains("Variable (-2) is less than zero!"));
}

TEST(cdst_linear_constraint, implications_reasons_and_undo) {
    cdst_env env;
    // The table is indexed by variable and holds the literal that is true, or the undefined mark.
    // Six slots cover variables 1 to 5.
    linear_constraint::value_table values(6, cdst::c_undefined_lit);
    // Unweighted: 2·x3 + 2·x5 <= 2; x3 true implies not x5 with reason [-3].
    linear_constraint card;
    ASSERT_TRUE(card.init({3, 5}, {2.0, 2.0}, 2.0, false));
    // The constraint gets a pointer to the table, so assignments written afterwards are visible to
    // it. The test must therefore set the value before it calls propagate.
    card.attach_values(&values);
    values[3] = 3;
    // Counting x3 brings the sum to 2, and x5 would raise it to 4, above the bound 2, so x5 must
    // be false.
    EXPECT_EQ(card.propagate(3), zb::zb_vector<int>({-5}));
    // A reason lists the negated causes, so that together with the implied literal it reads as a
    // clause: (-5 or -3).
    EXPECT_EQ(card.justify(-5), zb::zb_vector<int>({-3}));
    card.abandon(-5);
    // Once the implied literal is abandoned, its reason is forgotten and an empty list comes back.
    EXPECT_TRUE(card.justify(-5).empty());
    // Taking x3 back removes its 2 from the sum, which returns to 0.
    EXPECT_TRUE(card.unassign(3));
    EXPECT_EQ(card.weight_sum(), 0.0);
    // The next constraint shares this table, so x3 has to be undefined again or it could not be
    // implied there.
    values[3] = cdst::c_undefined_lit;

    // Weighted: x1 + 2·x2 + 3·x3 <= 3; x2 true implies -3 (2 + 3 > 3) but
    // not -1 (2 + 1 = 3); counted once however often it is reported.
    linear_constraint w;
    ASSERT_TRUE(w.init({1, 2, 3}, {1.0, 2.0, 3.0}, 3.0, false));
    w.attach_values(&values);
    values[2] = 2;
    EXPECT_EQ(w.propagate(2), zb::zb_vector<int>({-3}));
    EXPECT_EQ(w.justify(-3), zb::zb_vector<int>({-2}));
    EXPECT_TRUE(w.propagate(2).empty());
    EXPECT_EQ(w.weight_sum(), 2.0);
    EXPECT_TRUE(w.unassign(1));  // never counted: nothing changes
    EXPECT_EQ(w.weight_sum(), 2.0);
    // Implied once while its reason stands, again after it was abandoned.
    w.abandon(-3);
    // This takes the 2 off the sum, so the next report of x2 counts as new and implies -3 a second
    // time.
    EXPECT_TRUE(w.unassign(2));
    EXPECT_EQ(w.propagate(2), zb::zb_vector<int>({-3}));

    // Over a complemented literal: 3·(not x4) <= 2 forces x4 once counted.
    linear_constraint neg;
    // Unlike init, init_literals accepts negative literals. The true x5 uses 1 of the bound 3 and
    // leaves room for 2; the literal -4 weighs 3 and no longer fits, so it must be false, which
    // makes x4 true.
    ASSERT_TRUE(neg.init_literals({-4, 5}, {3.0, 1.0}, 3.0, false));
    neg.attach_values(&values);
    values[5] = 5;
    EXPECT_EQ(neg.propagate(5), zb::zb_vector<int>({4}));
    EXPECT_EQ(neg.justify(4), zb::zb_vector<int>({-5}));
}

TEST(cdst_linear_constraint, model_checks_and_their_clauses) {
    cdst_env env;
    // This is the gap between neighbouring doubles around 3, so 3 + eps is the next double above 3
    // and an exact comparison with the sum 3 would fail.
    constexpr double eps = 4.440892098500626e-16;  // 2^-51
    struct check_case {
        const char* name;
        zb::zb_vector<int> lits;
        zb::zb_vector<double> weights;
        double bound;
        bool equality;
        std::vector<int> model;  // one literal per variable 1..n
        bool violated;
        zb::zb_vector<int> clause;
    };
    // For a sum above the bound, the clause negates the true literals: with x1 and x3 true, 1 + 3
    // = 4 exceeds 3 and (-1 or -3) follows. In the last case the sum 0 already exceeds the bound
    // -1 with nothing true to negate, so the clause lists the false literals instead.
    const check_case cases[] = {
        {"equality within the tolerance", {1, 2, 3}, {1, 1, 1}, 3 + eps, true, {1, 2, 3}, false, {}},
        {"equality missed", {1, 2, 3}, {1, 1, 1}, 3.001, true, {1, 2, 3}, true, {-1, -2, -3}},
        {"at most, equal to the bound", {1, 2, 3}, {1, 2, 3}, 3, false, {1, 2, -3}, false, {}},
        {"at most, above the bound", {1, 2, 3}, {1, 2, 3}, 3, false, {1, -2, 3}, true, {-1, -3}},
        // Below the bound of an equality one of the false literals must
        // become true: excluding the true ones would cut solutions off.
        {"equality below the bound", {1, 2, 3}, {1, 1, 1}, 2, true, {1, -2, -3}, true, {2, 3}},
        {"fractional sum at the bound", {1, 2, 3}, {0.1, 0.2, 0.3}, 0.3, false, {1, 2, -3}, false, {}},
        {"nothing true, negative bound", {1, 2}, {1, 1}, -1, false, {-1, -2}, true, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        linear_constraint lc;
        ASSERT_TRUE(lc.init(c.lits, c.weights, c.bound, c.equality));
        // The table has one slot more than the model has literals, because variable n is stored at
        // index n and slot 0 stays unused.
        linear_constraint::value_table model(c.model.size() + 1, 0);
        for (int lit : c.model) model[static_cast<std::size_t>(std::abs(lit))] = lit;
        EXPECT_EQ(lc.falsified_by(model), c.violated);
        if (c.violated) {
            // explain_failure takes no model, so it speaks about the one given to falsified_by
            // just before. The two calls must stay in this order.
            EXPECT_EQ(lc.explain_failure(), c.clause);
        }
    }
}

TEST(cdst_pb_propagator, loading_rows_reports_counts_and_refuses_bad_rows) {
    cdst_env env;
    {
        cdst::propagator_one p;
        EXPECT_TRUE(p.init(zb::sat::propagator_data(), true, false, 1));
        EXPECT_TRUE(env.log().contains("Loaded 0 constraints with 0 literals"));
        // With no rows, the minimum stays at its starting value, the largest 64-bit unsigned
        // number, and the maximum stays at 0.
        EXPECT_TRUE(env.log().contains("Minimal constraint length 18446744073709551615; maximum constraint length 0"));
    }
    struct bad_case {
        const char* name;
        row r;
        const char* message;
    };
    // Each row breaks a different rule: a kind that is no comparison, a variable index below 1,
    // and a bound that is not finite.
    const bad_case cases[] = {
        {"objective row", {ineq_type::objective, {{1, 1.0}}, 1}, "Unsupported comparison type(3)!"},
        {"term index 0", {ineq_type::less_equal, {{0, 1.0}, {1, 1.0}}, 1}, "Failed to load constraint #1"},
        {"infinite bound", {ineq_type::less_equal, {{1, 1.0}}, INFINITY}, "Failed to load constraint #1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases expect the same message, so without the reset the later one could pass on the
        // text left by the earlier one.
        env.log().reset();
        cdst::propagator_one p;
        EXPECT_FALSE(p.init(*data_of({c.r}), true, false, 1));
        EXPECT_TRUE(env.log().contains(c.message));
    }
    // An at-most row with right border 5 and constant 2 has bound 3; an
    // at-least row takes its bound from the right border as well.
    zb::lp::linear_expression e = expression({ineq_type::less_equal, {{1, 1.0}, {2, 4.0}}, 5}, 1);
    e.set_constant(2);
    zb::sat::propagator_data d;
    d.add_linear_expression(e);
    d.add_linear_expression(expression({ineq_type::greater_equal, {{1, 2.0}, {3, -1.0}}, 1}, 2));
    cdst::propagator_one p;
    ASSERT_TRUE(p.init(d, true, false, 1));
    EXPECT_EQ(p.constraints()[0].bound(), 3.0);
    // 2·x1 − x3 >= 1 becomes 2·(not x1) + x3 <= 1.
    EXPECT_EQ(p.constraints()[1].literals(), zb::zb_vector<int>({-1, 3}));
    // Every row is brought to at-most form over literals with positive weights. Negating the row
    // gives -2·x1 + x3 <= -1; replacing x1 by 1 - (not x1) adds 2 to both sides, and the bound
    // becomes -1 + 2 = 1.
    EXPECT_EQ(p.constraints()[1].bound(), 1.0);
    // The list joins the variables of both rows in ascending order, and x1, which occurs in both,
    // appears once.
    EXPECT_EQ(p.variables(), zb::zb_vector<int>({1, 2, 3}));
}

TEST(cdst_pb_propagator, at_most_one_is_enforced_and_refuted) {
    cdst_env env;
    const std::vector<row> rows = {{ineq_type::less_equal, {{1, 1}, {2, 1}, {3, 1}}, 1}};
    for (bool lazy : {false, true}) {
        SCOPED_TRACE(lazy ? "lazy" : "propagating");
        // The clause asks for at least one true variable and the row allows at most one, so
        // exactly one is true in the model.
        const pb_outcome one = solve_pb(3, rows, {{1, 2, 3}}, lazy);
        ASSERT_EQ(one.status, sat);
        EXPECT_EQ(one.model[1] + one.model[2] + one.model[3], 1);
        // The three pair clauses together need at least two true variables, which the row forbids.
        EXPECT_EQ(solve_pb(3, rows, {{1, 2}, {1, 3}, {2, 3}}, lazy).status, unsat);
    }
}

// Random rows over 8 variables (coefficients 1..5, some negated, or tenths),
// each with a few clauses, in every mode: the status agrees with brute force
// and every witness satisfies every row and clause.
TEST(cdst_pb_propagator, agrees_with_brute_force_on_random_instances) {
    constexpr int vars = 8;
    // The fixed seed makes a failure repeatable: the same standard library yields the same
    // instances on each run.
    std::mt19937 rng(2311);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const ineq_type kinds[] = {ineq_type::less_equal, ineq_type::greater_equal, ineq_type::equality};
    int sat_count = 0;
    int unsat_count = 0;
    for (int instance = 0; instance < 60; ++instance) {
        const int style = instance % 3;  // 0 positive, 1 mixed signs, 2 tenths
        std::vector<row> rows;
        const int row_count = pick(1, 3);
        for (int r = 0; r < row_count; ++r) {
            row x{kinds[pick(0, 2)], {}, 0};
            double total = 0;
            for (int v = 1; v <= vars; ++v) {
                // About a third of the variables are left out of each row, so rows differ in
                // length and overlap only in part.
                if (pick(0, 2) == 0) continue;
                double c = pick(1, 5);
                if (style == 1 && pick(0, 1) == 0) c = -c;
                if (style == 2) c = pick(1, 9) / 10.0;
                x.terms.emplace_back(v, c);
                // The sum of absolute coefficients limits how far the row's value can lie from 0,
                // and the right side below is drawn from that range.
                total += std::fabs(c);
            }
            // All variables may have been skipped; one term is then added so that the row is not
            // empty.
            if (x.terms.empty()) x.terms.emplace_back(pick(1, vars), 1.0);
            // The whole-number range goes slightly past what a row can reach, so some rows always
            // hold and some never do. Coefficients 2 and 3 give a total of 5 and a right side from
            // -2 to 6, where >= 6 is impossible and >= -2 is always met. With mixed signs, half of
            // the right sides are negated to cover negative sums too.
            x.rhs = style == 2 ? pick(0, static_cast<int>(total * 10)) / 10.0
                               : pick(-2, static_cast<int>(total) + 1) * (style == 1 ? (pick(0, 1) ? 1 : -1) : 1);
            rows.push_back(x);
        }
        clause_list clauses;
        const int clause_count = pick(0, 6);
        for (int k = 0; k < clause_count; ++k) {
            std::vector<int> c;
            const int len = pick(1, 3);
            // Variables are drawn independently, so a clause may repeat a literal or contain a
            // variable with both signs; the solver has to cope with either.
            for (int i = 0; i < len; ++i) c.push_back(pick(1, vars) * (pick(0, 1) ? 1 : -1));
            clauses.push_back(c);
        }
        const bool expected = brute_force(vars, rows, clauses);
        (expected ? sat_count : unsat_count)++;
        for (const char* phase : {"true", "false"}) {
            for (bool lazy : {false, true}) {
                // Lazy mode runs with one phase only, which makes three solves per instance.
                if (lazy && std::string(phase) == "false") continue;
                SCOPED_TRACE("instance " + std::to_string(instance) + " phase " + phase + (lazy ? " lazy" : ""));
                // The environment carries the phase setting and must exist before solve_pb creates
                // its solver.
                cdst_env env(std::map<std::string, std::string>{{"cdst.phase_use", phase}});
                const pb_outcome got = solve_pb(vars, rows, clauses, lazy);
                ASSERT_EQ(got.status, expected ? sat : unsat);
                if (!expected) continue;
                // The status alone could be right with a wrong model, so the witness itself is
                // checked against the same rows and clauses that brute force used.
                for (const row& r : rows) EXPECT_TRUE(row_holds(r, got.model));
                for (const auto& c : clauses) EXPECT_TRUE(clause_holds(c, got.model));
            }
        }
    }
    // Guards the generator: if nearly all instances had the same answer, agreement with brute
    // force would prove little.
    EXPECT_GT(sat_count, 5);
    EXPECT_GT(unsat_count, 5);
}

// A zero coefficient (set as 0, so no term is stored for it) adds nothing to
// a row: the term is dropped, and a row left without terms holds or fails
// by its bound. Each answer agrees with brute force.
TEST(cdst_pb_propagator, zero_coefficients_are_dropped) {
    cdst_env env;
    struct zero_case {
        const char* name;
        std::vector<row> rows;
        clause_list clauses;
    };
    // The first two rows reduce to 0 >= 1 and 0 <= -1 and are unsatisfiable, while 0 = 0 holds and
    // leaves only its clause. In the fourth case x2 = 1 forces x1 through the clause. In the last,
    // x3 alone reaches 1 of the needed 2, so there is no solution.
    const zero_case cases[] = {
        {"0 x1 >= 1", {{ineq_type::greater_equal, {{1, 0.0}}, 1}}, {}},
        {"0 x1 + 0 x2 <= -1", {{ineq_type::less_equal, {{1, 0.0}, {2, 0.0}}, -1}}, {}},
        {"0 x1 = 0 beside a clause", {{ineq_type::equality, {{1, 0.0}}, 0}}, {{1}}},
        {"0 x1 + x2 = 1", {{ineq_type::equality, {{1, 0.0}, {2, 1.0}}, 1}}, {{1, -2}}},
        {"0 x1 + 2 x2 + x3 >= 2 with x2 false",
         {{ineq_type::greater_equal, {{1, 0.0}, {2, 2.0}, {3, 1.0}}, 2}},
         {{-2}}},
    };
    for (const auto& c : cases) {
        for (bool lazy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (lazy ? " lazy" : ""));
            const bool expected = brute_force(3, c.rows, c.clauses);
            const pb_outcome got = solve_pb(3, c.rows, c.clauses, lazy);
            ASSERT_EQ(got.status, expected ? sat : unsat);
            if (!expected) continue;
            for (const row& r : c.rows) EXPECT_TRUE(row_holds(r, got.model));
            for (const auto& cl : c.clauses) EXPECT_TRUE(clause_holds(cl, got.model));
        }
    }
    // The log is not reset between the cases, so this covers all of them: a row that cannot hold
    // is still loaded, and is not refused as malformed.
    EXPECT_FALSE(env.log().contains("Failed to load constraint"));
}

// A model that the propagator keeps rejecting without a clause is never
// reported satisfiable.
TEST(cdst_pb_propagator, a_model_rejected_without_a_clause_is_not_an_answer) {
    cdst_env env;
    // This propagator keeps the default mode and does not set the lazy flag, so the refusal is
    // tested for a propagator that takes part in the search.
    struct refuser : cdst::ExternalPropagator {
        void notify_assignment(int, bool) override {}
        void notify_new_decision_level() override {}
        void notify_backtrack(int) override {}
        bool cb_check_found_model(const zb::zb_vector<int>&) override { return false; }
    };
    cd_solver s;
    s.init();
    s.connect_external_propagator(std::make_shared<refuser>());
    s.add_observed_var(1);
    s.add_clause(1, 2);
    // Any status but satisfiable is accepted, since the rule is only that a refused model must not
    // become an answer.
    EXPECT_NE(s.solve(), sat);
}

}  // namespace
