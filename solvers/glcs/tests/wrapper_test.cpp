/*
 * Exercises solver_wrapper, which lets callers work with plain integer codes and booleans while a
 * gs_solver does the solving. Clauses and assumptions go in as codes, creating missing variables
 * on the way, and cores, models and propagated literals come back in the same form. The tests also
 * pin what outlives a call: an unsatisfiable answer under assumptions or an exhausted allowance
 * leaves the solver usable, an empty clause does not.
 */
#include <gtest/gtest.h>

#include <vector>

#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/solver_interface.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using glcs::solver_wrapper;
using zb::result_status;

// Codes: 2*v for x_v, 2*v + 1 for its negation.
TEST(glcs_solver_wrapper, creates_variables_on_demand_and_solves_in_codes) {
    solver_wrapper w("wrapped");
    w.addClause(zb::zb_vector<int>{0, 3});  // x0 or not x1
    EXPECT_EQ(w.get_solver()->nVars(), 2);
    EXPECT_EQ(w.get_max_var_index(), 1);
    w.addClause(zb::zb_vector<int>{1, 4, 6, 9});  // four codes: creates x2 .. x4
    EXPECT_EQ(w.get_solver()->nVars(), 5);
    w.addClause1(1);  // not x0

    zb::zb_vector<int> assumptions = {2};  // x1
    EXPECT_EQ(w.solve(assumptions), result_status::unsat);
    zb::zb_vector<int> core;
    w.getCore(core);
    // The core comes back as a clause over negated assumptions: assumption 2 (x1) failed, so it
    // holds 3 (not x1).
    EXPECT_EQ(core, zb::zb_vector<int>({3}));

    // The earlier unsat depended on the assumption; without it the clauses still have a model.
    EXPECT_EQ(w.solve(), result_status::sat);
    zb::zb_vector<bool> model;
    w.getModel(model);
    ASSERT_EQ(model.size(), 5u);
    // Not x0 is a unit, and x0 or not x1 then forces x1 false. The other variables are left
    // unchecked because nothing forces them.
    EXPECT_FALSE(model[0]);
    EXPECT_FALSE(model[1]);

    w.addClause(zb::zb_vector<int>{});
    EXPECT_FALSE(w.get_solver()->okay());
    EXPECT_EQ(w.solve(), result_status::unsat);
}

TEST(glcs_solver_wrapper, converts_between_codes_literals_and_booleans) {
    solver_wrapper w("conv");
    zb::zb_vector<glcs::Lit> lits = {glcs::mkLit(0)};
    w.intsToLits(zb::zb_vector<int>{5, 2}, lits);  // appends and creates x0 .. x2
    ASSERT_EQ(lits.size(), 3u);
    EXPECT_EQ(lits[1].x, 5);
    EXPECT_EQ(w.get_solver()->nVars(), 3);
    zb::zb_vector<int> codes = {7, 7, 7, 7};
    w.litsToInts(lits, codes);
    // Unlike intsToLits, litsToInts replaces the output, so the four 7s are gone.
    EXPECT_EQ(codes, zb::zb_vector<int>({0, 5, 2}));

    zb::zb_vector<glcs::lbool> values;
    solver_wrapper::bools_to_lbools(zb::zb_vector<bool>{true, false}, values);
    EXPECT_EQ(values, zb::zb_vector<glcs::lbool>({glcs::l_True, glcs::l_False}));
    zb::zb_vector<bool> back;
    w.lboolsToBools(zb::zb_vector<glcs::lbool>{glcs::l_True, glcs::l_False, glcs::l_Undef}, back);
    EXPECT_EQ(back, zb::zb_vector<bool>({true, false, false}));
}

TEST(glcs_solver_wrapper, created_solvers_are_named_and_initialised) {
    EXPECT_EQ(solver_wrapper::create_solver("")->get_sat_name(), "glu_solver");
    const auto named = solver_wrapper::create_solver("core");
    EXPECT_EQ(named->get_sat_name(), "core");
    // init read the table's defaults: a search time limit of an hour.
    EXPECT_DOUBLE_EQ(named->get_search_time_limit(), 3600.0);

    solver_wrapper w("limits");
    EXPECT_TRUE(w.set_time_limit(2.5));
    EXPECT_DOUBLE_EQ(w.get_solver()->get_search_time_limit(), 2.5);
    // Running init again reloads the table's value over the 2.5 set by hand, so a custom limit has
    // to be set after init.
    EXPECT_TRUE(w.init());
    EXPECT_DOUBLE_EQ(w.get_solver()->get_search_time_limit(), 3600.0);
}

TEST(glcs_solver_wrapper, a_zero_time_allowance_stops_after_the_first_search) {
    solver_wrapper w("allowance");
    for (const auto& clause : zb::testing::sat::pigeonhole(9, 8)) {
        zb::zb_vector<int> codes;
        // Turns a signed, 1-based literal into a code: -3 becomes 2 * 2 + 1 = 5.
        for (int v : clause) codes.push_back(2 * (std::abs(v) - 1) + (v < 0 ? 1 : 0));
        w.addClause(codes);
    }
    // Running out of allowance gives unknown, not timeout, and does not abort the solver, so the
    // unlimited solve below can still finish the proof.
    EXPECT_EQ(w.solve_limited(0.0), result_status::unknown);
    EXPECT_TRUE(w.get_solver()->okay());
    zb::zb_vector<int> none;
    EXPECT_EQ(w.solve_limited(none, 0, 0), result_status::unknown);
    EXPECT_EQ(w.solve(), result_status::unsat);
}

TEST(glcs_solver_wrapper, propagation_probes_answer_in_codes) {
    solver_wrapper w("probes");
    w.addClause2(1, 2);  // x0 -> x1
    w.addClause2(3, 5);  // x1 -> not x2
    zb::zb_vector<int> assumptions = {0};
    zb::zb_vector<int> out;
    EXPECT_TRUE(w.propagate(assumptions, out, 2));
    // The output starts with the assumption itself, followed by what it implies: x0 gives x1,
    // which gives not x2.
    EXPECT_EQ(out, zb::zb_vector<int>({0, 2, 5}));
    zb::zb_vector<int> clash = {0, 4};
    // False means a conflict was found: x0 implies not x2, against the assumed x2. True means the
    // assumptions propagate without one.
    EXPECT_FALSE(w.testUPConflict(clash, 2));
    zb::zb_vector<int> fine = {0, 5};
    EXPECT_TRUE(w.testUPConflict(fine, 2));
}

}  // namespace
