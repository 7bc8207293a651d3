/*
 * Drives the solver through its public interface on formulas small enough to work out by hand.
 * Most tests follow the same course: create variables, add clauses, solve, then read the model,
 * the conflict list or the counters. Much of the checking concerns state that outlives a call: an
 * unsatisfiable formula stays dead, whereas a refutation under assumptions, a spent budget or a
 * probe must leave the solver usable. Other tests cover clones, phase selection, error logging and
 * the witness record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "model/witness_data.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/tests/glcs_test_util.h"

namespace {

using glcs::gs_solver;
using glcs::l_False;
using glcs::l_True;
using glcs::l_Undef;
using glcs::Lit;
using glcs::testing::clause_list;
using glcs::testing::dimacs_lit;
using glcs::testing::load;
using glcs::testing::satisfies;
using glcs::testing::to_lits;
using zb::result_status;

// Inverse of dimacs_lit: indexes start at 0 and DIMACS numbers at 1, so index 3 with its sign set
// becomes -4. The order of the literals is kept.
std::vector<int> dimacs_of(const zb::zb_vector<Lit>& lits) {
    std::vector<int> out;
    for (Lit p : lits) out.push_back(glcs::sign(p) ? -(glcs::var(p) + 1) : glcs::var(p) + 1);
    return out;
}

TEST(gs_solver, answers_and_witnesses_on_tiny_formulas) {
    // A row lists forced literals just where each model must contain them; an empty list still
    // leaves the model to be checked against the clauses.
    struct formula_case {
        const char* name;
        int vars;
        clause_list clauses;
        std::vector<int> assumptions;
        result_status expected;
        std::vector<int> forced;  // literals every model must make true
    };
    // In the duplicate row, {-2} leaves 1 as the sole way to satisfy {1, 1, 2, 2}, so both are
    // forced. In the row refuted by search, {1, 2} and {1, -2} together imply 1, which contradicts
    // the assumption -1; the assumption 3 is harmless. The pigeonhole row needs 12 variables, one
    // for each pairing of 4 pigeons with 3 holes.
    const formula_case cases[] = {
        {"one unit", 1, {{1}}, {}, result_status::sat, {1}},
        {"contradicting units", 1, {{1}, {-1}}, {}, result_status::unsat, {}},
        {"no clauses", 3, {}, {}, result_status::sat, {}},
        {"unit chain",
         6,
         {{1}, {-1, 2}, {-2, 3}, {-3, 4}, {-4, 5}, {-5, 6}},
         {},
         result_status::sat,
         {1, 2, 3, 4, 5, 6}},
        {"unit chain into a contradiction", 4, {{1}, {-1, 2}, {-2, 3}, {-3, 4}, {-4}}, {}, result_status::unsat, {}},
        {"duplicate literals", 2, {{1, 1, 2, 2}, {-2}}, {}, result_status::sat, {1, -2}},
        {"tautology only", 2, {{1, -1}, {2, -2, 1}}, {}, result_status::sat, {}},
        {"all four binary clauses", 2, {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}}, {}, result_status::unsat, {}},
        {"needs search", 4, {{1, 2, 3}, {-1, -2}, {-2, -3}, {-1, -3}, {1, 2, 4}, {-4, 3}}, {}, result_status::sat, {}},
        {"pigeons 4 into 3", 12, zb::testing::sat::pigeonhole(4, 3), {}, result_status::unsat, {}},
        {"assumption kept", 2, {{1, 2}}, {-1}, result_status::sat, {-1, 2}},
        {"assumption refuted by search", 3, {{1, 2}, {1, -2}, {3}}, {3, -1}, result_status::unsat, {}},
        {"assumption false at level 0", 2, {{1}, {1, 2}}, {-1}, result_status::unsat, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs_solver solver("tiny");
        // The result of loading is ignored because some rows are already refuted while their
        // clauses are added; the solve must then report the same.
        load(solver, c.vars, c.clauses);
        zb::zb_vector<Lit> assumptions;
        for (int v : c.assumptions) assumptions.push_back(dimacs_lit(v));
        const result_status status = solver.solveLimited(assumptions, true, false);
        ASSERT_EQ(status, c.expected);
        // The model must be filled exactly when the answer is sat, so no stale or partial model is
        // exposed after a refutation.
        EXPECT_EQ(solver.get_model().empty(), status != result_status::sat);
        if (status == result_status::sat) {
            ASSERT_EQ(solver.get_model().size(), static_cast<std::size_t>(c.vars));
            EXPECT_TRUE(satisfies(solver.get_model(), c.clauses));
            // Model entry i belongs to DIMACS variable i + 1, hence the subtraction.
            for (int v : c.assumptions) EXPECT_EQ(solver.get_model_item(static_cast<std::size_t>(std::abs(v) - 1)), v > 0 ? l_True : l_False);
            for (int v : c.forced) EXPECT_EQ(solver.get_model_item(static_cast<std::size_t>(std::abs(v) - 1)), v > 0 ? l_True : l_False) << v;
            EXPECT_TRUE(solver.get_conflict_list().empty());
        }
        if (status == result_status::unsat && !c.assumptions.empty()) {
            // Refuted only under assumptions: the formula itself stays usable
            // and the conflict names negated assumptions.
            EXPECT_TRUE(solver.okay());
            // Must hold before the loop below, which would pass without checking anything on an
            // empty list.
            ASSERT_FALSE(solver.get_conflict_list().empty());
            for (int v : dimacs_of(solver.get_conflict_list())) {
                bool negated_assumption = false;
                // Conflict literals are negated assumptions: assuming -1 may be answered by 1,
                // never by -1.
                for (int a : c.assumptions) negated_assumption = negated_assumption || a == -v;
                EXPECT_TRUE(negated_assumption) << v;
            }
            // Each row refuted under assumptions is satisfiable without them, so the same solver
            // must now answer sat.
            EXPECT_EQ(solver.solveLimited({}, true, false), result_status::sat);
        }
        // Without assumptions a refutation concerns the formula itself and is permanent.
        if (status == result_status::unsat && c.assumptions.empty()) { EXPECT_FALSE(solver.okay()); }
    }
}

TEST(gs_solver, an_assumption_false_at_level_0_is_the_whole_conflict) {
    gs_solver solver("final");
    load(solver, 2, {{1}, {1, 2}});
    EXPECT_EQ(solver.solveLimited({dimacs_lit(-1)}, true, false), result_status::unsat);
    // The fact 1 already refutes the assumption -1 without any search. The conflict must still
    // name it, as the negated assumption 1, and not come back empty.
    EXPECT_EQ(dimacs_of(solver.get_conflict_list()), std::vector<int>({1}));
}

TEST(gs_solver, clause_addition_normalises_and_counts) {
    gs_solver solver("add");
    // An empty clause list just creates the three variables.
    load(solver, 3, {});
    EXPECT_TRUE(solver.addClause1(dimacs_lit(1)));
    EXPECT_TRUE(solver.addClause2(dimacs_lit(1), dimacs_lit(-1)));
    // Already satisfied by the unit 1 added first, so it counts as degenerate like the tautology
    // before it. The total is then 1 unit, 2 degenerate and 0 stored clauses, 3 in all.
    EXPECT_TRUE(solver.addClause3(dimacs_lit(1), dimacs_lit(2), dimacs_lit(3)));
    EXPECT_EQ(solver.unit_clauses(), 1);
    EXPECT_EQ(solver.degenerate_clauses(), 2);
    EXPECT_EQ(solver.nProblemClauses(), 0);
    EXPECT_EQ(solver.clauses(), 3);

    // addClause copies; addClause_g sorts and shortens the caller's vector.
    gs_solver other("add2");
    load(other, 3, {});
    // Unsorted and with a duplicate, so that both sorting and shortening would be visible in the
    // caller's vector.
    const zb::zb_vector<Lit> kept = {dimacs_lit(3), dimacs_lit(1), dimacs_lit(1)};
    zb::zb_vector<Lit> given = kept;
    EXPECT_TRUE(other.addClause(given));
    EXPECT_EQ(given, kept);
    EXPECT_TRUE(other.addClause_g(given));
    EXPECT_EQ(dimacs_of(given), std::vector<int>({1, 3}));
    // Both additions reduce to {1, 3} and both are stored: duplicates are removed within a clause,
    // not between clauses.
    EXPECT_EQ(other.nProblemClauses(), 2);

    // False literals go; what is left of duplicates becomes a propagated unit.
    gs_solver units("units");
    load(units, 3, {{-1}, {-2, 3}});
    // 1 is false because of the fact -1, and the two copies of 2 merge, which leaves the unit 2.
    // Propagation through {-2, 3} then sets 3. The unit count is 2, for -1 and 2, as the
    // propagated 3 was not added as a clause.
    EXPECT_TRUE(units.addClause(to_lits({1, 2, 2, 1})));
    EXPECT_EQ(units.unit_clauses(), 2);
    EXPECT_EQ(units.get_value_v(dimacs_lit(2)), l_True);
    EXPECT_EQ(units.get_value_v(dimacs_lit(3)), l_True);
}

TEST(gs_solver, an_unsatisfiable_solver_refuses_everything_after) {
    struct case_t {
        const char* name;
        clause_list clauses;
        bool empty_clause;
    };
    // The first row becomes unsatisfiable through the explicit empty clause, the second already
    // while loading.
    const case_t cases[] = {
        {"empty clause", {{1, 2}}, true},
        {"unit against a fact", {{1}, {-1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs_solver solver("dead");
        load(solver, 2, c.clauses);
        if (c.empty_clause) { EXPECT_FALSE(solver.addEmptyClause()); }
        EXPECT_FALSE(solver.okay());
        // Refused although literal 2 contradicts nothing: once the formula is refuted, no addition
        // is accepted.
        EXPECT_FALSE(solver.addClause1(dimacs_lit(2)));
        EXPECT_EQ(solver.solve_(true, false), result_status::unsat);
        EXPECT_EQ(solver.solve_(true, false), result_status::unsat);
        // Both calls return before the solve counter is raised, so a known refutation costs no
        // search.
        EXPECT_EQ(solver.get_solves(), 0u);
    }
}

TEST(gs_solver, literals_of_unknown_variables_are_refused) {
    zb::testing::log_capture capture;
    gs_solver solver("range");
    load(solver, 2, {});
    // DIMACS 5 is index 4, and its positive literal has the code 2 * 4 = 8, the number in the
    // expected message. The valid literal 1 next to it does not save the clause.
    EXPECT_FALSE(solver.addClause2(dimacs_lit(1), dimacs_lit(5)));
    EXPECT_FALSE(solver.addClause1(glcs::lit_Undef));
    EXPECT_TRUE(capture.contains("Invalid literal code (8) for 2 variables."));
    // A refused clause is an input error and no refutation: the solver stays okay, nothing is
    // stored and the still empty formula is satisfiable.
    EXPECT_TRUE(solver.okay());
    EXPECT_EQ(solver.nProblemClauses(), 0);
    EXPECT_EQ(solver.solve_(true, false), result_status::sat);
}

TEST(gs_solver, a_clone_answers_like_its_source_and_then_goes_its_own_way) {
    gs_solver source("source");
    load(source, 3, {{1, 2}, {-1, 3}, {2}});
    const auto copy = source.clone();
    EXPECT_EQ(copy->unit_clauses(), source.unit_clauses());
    EXPECT_EQ(copy->degenerate_clauses(), source.degenerate_clauses());
    EXPECT_EQ(copy->solve_(true, false), result_status::sat);
    // The copy has inherited the fact 2, so -2 refutes it at once. The source is solved afterwards
    // to show that this did not reach back.
    EXPECT_FALSE(copy->addClause1(dimacs_lit(-2)));
    EXPECT_EQ(copy->solve_(true, false), result_status::unsat);
    EXPECT_EQ(source.solve_(true, false), result_status::sat);

    // A source already known unsatisfiable gives an unsatisfiable copy.
    gs_solver dead("dead");
    load(dead, 1, {});
    dead.addEmptyClause();
    EXPECT_EQ(dead.clone()->solve_(true, false), result_status::unsat);
}

TEST(gs_solver, phases_follow_polarity_fixes_and_user_phases) {
    // Without constraints every variable takes its preferred phase.
    gs_solver solver("phase");
    // The first argument is the preferred sign, so false tries the positive literal first. The
    // load helper passes true, which is why unconstrained variables come out false in other tests.
    solver.newVar(false, true);  // positive first
    solver.newVar(true, true);   // negative first
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_model_item(0), l_True);
    EXPECT_EQ(solver.get_model_item(1), l_False);

    // Changes the preference after a solve, so it must also win over the phase saved from the
    // previous model, where this variable was true.
    solver.setPolarity(0, true);
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_model_item(0), l_False);

    solver.setSolutionBasedPhaseSaving(true);
    // A reference into the solver: assigning to it later in this test changes the phases used by
    // the next solve.
    auto& phases = solver.get_user_phase_saving();
    phases = {l_True, l_True};
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_model_item(0), l_True);
    EXPECT_EQ(solver.get_model_item(1), l_True);

    // Undefined user phases and the switch off leave the saved phases.
    phases = {l_Undef, 3};
    // The undefined entry gives no preference, so variable 0 falls back to false, as set by
    // setPolarity above, although the last model had it true.
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_model_item(0), l_False);
    solver.user_phase_clear();
    solver.setSolutionBasedPhaseSaving(false);
    solver.resetFixes();
    // The user phases are cleared and switched off first, so the true value expected below has to
    // come from this polarity.
    solver.setPolarity(1, false);
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_model_item(1), l_True);
}

TEST(gs_solver, invalid_indexes_are_reported) {
    zb::testing::log_capture capture;
    gs_solver solver("idx");
    // Nothing has been solved, so even index 0 is out of range. Bad indexes yield a neutral value
    // and a log entry, with no out-of-bounds access.
    EXPECT_EQ(solver.get_model_item(0), l_Undef);
    EXPECT_EQ(solver.get_stat(27), 0u);
    EXPECT_TRUE(capture.contains("Invalid solver model index (0)."));
    EXPECT_TRUE(capture.contains("Invalid solver statistics index (27)."));
    // Both messages must come from this solver's module at error level, and no entry of another
    // kind may slip in.
    for (const auto& e : capture.entries()) {
        EXPECT_EQ(e.module, zb::logs::module_type::glcs);
        EXPECT_EQ(e.level, zb::logs::level_type::error);
    }
}

TEST(gs_solver, budgets_stop_between_restarts_and_leave_the_solver_usable) {
    struct budget_case {
        const char* name;
        void (*set)(gs_solver&);
    };
    // The conflict limit is the current count plus 50. The propagation limit equals the current
    // count and the time limit is 0, so these two are used up as soon as the search checks them.
    const budget_case cases[] = {
        {"conflicts", [](gs_solver& s) { s.setConfBudget(static_cast<std::int64_t>(s.get_conflicts()) + 50); }},
        {"propagations", [](gs_solver& s) { s.setPropBudget(static_cast<std::int64_t>(s.get_propagations())); }},
        {"time", [](gs_solver& s) { s.setTimeBudget(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gs_solver solver("budget");
        // Nine pigeons in eight holes need 72 variables. The formula is unsatisfiable but costly
        // to refute, so the budget runs out before an answer is found.
        load(solver, 72, zb::testing::sat::pigeonhole(9, 8));
        c.set(solver);
        // Running out of budget must be reported as unknown; unsat would be the true answer here,
        // but it has not been proved.
        EXPECT_EQ(solver.solve_(true, false), result_status::unknown);
        EXPECT_TRUE(solver.okay());
        EXPECT_EQ(solver.get_solves(), 1u);
        // Budgets are looked at between restarts, so the count may pass the limit of 50. The loose
        // bound just shows that the search did stop early.
        EXPECT_LT(solver.get_conflicts(), 5000u);
    }
    // Without budgets the same kind of formula is decided.
    gs_solver solver("no budget");
    load(solver, 30, zb::testing::sat::pigeonhole(6, 5));
    // A limit of one conflict would stop the search before the refutation, so the answer below
    // shows that budgetOff really lifted it.
    solver.setConfBudget(1);
    solver.budgetOff();
    EXPECT_EQ(solver.solve_(true, false), result_status::unsat);
}

TEST(gs_solver, a_formula_without_conflicts_is_solved_by_one_search) {
    gs_solver solver("easy");
    // With negative phases tried first, any decision order works: 1 false forces 2, 2 false forces
    // 1, then -3 and 4. No choice leads to a conflict, so a single start suffices.
    load(solver, 4, {{1, 2}, {3, 4}, {-1, -3}});
    EXPECT_EQ(solver.solve_(true, false), result_status::sat);
    EXPECT_EQ(solver.get_starts(), 1u);
    EXPECT_EQ(solver.get_conflicts(), 0u);
}

TEST(gs_solver, the_witness_record_takes_the_model_and_prints_only_when_asked) {
    zb::testing::log_capture capture;
    gs_solver solver("witness");
    // Variable 3 occurs in no clause. The load helper gives it the negative phase, hence the -3 in
    // the expected witness.
    load(solver, 3, {{1}, {-2}});
    ASSERT_EQ(solver.solve_(true, false), result_status::sat);
    // No parameter manager: the output switches keep their default, off.
    EXPECT_EQ(solver.print_model(result_status::sat), 0);
    // The record is filled even though printing is off, so callers can read the model from it
    // without any output.
    const auto& w = *solver.get_witness();
    EXPECT_EQ(w.variable_count, 3u);
    EXPECT_EQ(w.res_status, result_status::sat);
    EXPECT_EQ(w.algorithm_name, "glcs");
    EXPECT_EQ(w.witness, zb::zb_vector<int>({1, -2, -3}));
    EXPECT_TRUE(capture.entries().empty());
}

TEST(gs_solver, probes_report_implied_literals_and_restore_the_level) {
    gs_solver solver("probe");
    load(solver, 4, {{-1, 2}, {-2, 3}, {-3, -4}});
    zb::zb_vector<Lit> out;
    // Assuming 1 propagates along the chain to 2, 3 and -4. The output lists the assumption itself
    // first, then the implied literals in propagation order.
    EXPECT_TRUE(solver.prop_check({dimacs_lit(1)}, out, 2));
    EXPECT_EQ(dimacs_of(out), std::vector<int>({1, 2, 3, -4}));
    EXPECT_TRUE(glcs::is_undef(solver.get_value_v(dimacs_lit(2))));

    // The second assumption is already false after the first.
    EXPECT_FALSE(solver.prop_check({dimacs_lit(1), dimacs_lit(4)}, out, 2));
    EXPECT_EQ(dimacs_of(out), std::vector<int>({1, 2, 3, -4}));
    EXPECT_TRUE(glcs::is_undef(solver.get_value_v(dimacs_lit(1))));

    EXPECT_TRUE(solver.prop_confl_check({}, 2));
    // 2 implies 3 and -4, and -1 clashes with none of them. In the next probe 4 contradicts the
    // implied -4.
    EXPECT_TRUE(solver.prop_confl_check({dimacs_lit(2), dimacs_lit(-1)}, 2));
    EXPECT_FALSE(solver.prop_confl_check({dimacs_lit(2), dimacs_lit(4)}, 2));
    // Shows that none of the probes, including the failed ones, left assignments or a refutation
    // behind.
    EXPECT_EQ(solver.solve_(true, false), result_status::sat);

    // Both literals count as unassigned although a model was just found, because the solve undoes
    // its assignments before returning.
    EXPECT_EQ(solver.unassignedLiterals({dimacs_lit(1), dimacs_lit(-2)}), 2);
    // A clause with no literals has none that is true, so it counts as unsatisfied.
    EXPECT_TRUE(solver.isUnsatisfied({}));
}

TEST(gs_solver, unused_interface_operations_change_nothing) {
    const clause_list clauses = zb::testing::sat::pigeonhole(5, 4);
    // Two identical solvers get the same formula and one also receives the extra calls, so any
    // difference between them must stem from those calls.
    gs_solver plain("plain");
    gs_solver touched("touched");
    load(plain, 20, clauses);
    load(touched, 20, clauses);
    touched.parallelImportUnaryClauses();
    touched.parallelExportUnaryClause(dimacs_lit(1));
    EXPECT_FALSE(touched.parallelImportClauses());
    EXPECT_FALSE(touched.parallelJobIsFinished());
    EXPECT_FALSE(touched.panicModeIsEnabled());
    touched.set_build_error(true);
    touched.set_verbosity(2);
    EXPECT_EQ(plain.solve_(true, false), touched.solve_(true, false));
    // The answer alone would hide a changed search. Equal conflict counts are a much finer sign
    // that both took the same path.
    EXPECT_EQ(plain.get_conflicts(), touched.get_conflicts());
}

TEST(gs_solver, durations_print_in_the_largest_unit_exceeded) {
    // Input is in microseconds: 200000000 / 60000000 gives 3.333 minutes, while 800 stays below
    // one millisecond and keeps its unit.
    EXPECT_EQ(gs_solver::duration_text(200000000), "3.333 (min)");
    EXPECT_EQ(gs_solver::duration_text(2000000), "2.000 (sec)");
    EXPECT_EQ(gs_solver::duration_text(1500), "1.500 (ms)");
    EXPECT_EQ(gs_solver::duration_text(800), "800.000 (mks)");
}

}  // namespace
