// Clause databases and the auxiliary-variable manager.

#include <gtest/gtest.h>

#include "encoder/pb/clause_database.h"

namespace {

// Conditionals 7 and -8 guard a clause by being added to its end as -7 and 8. addUnsat stores that
// guard alone as a clause and also sets the unsat flag. popConditionals(1) removes the conditional
// pushed last, -8, so the third clause ends with just -7. The 0 after -5 is dropped, not stored.
TEST(clause_database, conditionals_are_appended_negated) {
    VectorClauseDatabase db(std::make_shared<PBConfigClass>());
    db.addConditionals({7, -8});
    db.addClause(1, 2);
    db.addUnsat();
    db.popConditionals(1);
    db.addClause(4, -5, 0);
    ASSERT_EQ(db.getClauses().size(), 3u);
    EXPECT_EQ(db.getClauses()[0], (std::vector<int>{1, 2, -7, 8}));
    EXPECT_EQ(db.getClauses()[1], (std::vector<int>{-7, 8}));
    EXPECT_EQ(db.getClauses()[2], (std::vector<int>{4, -5, -7}));
    EXPECT_TRUE(db.isSetToUnsat());
}

TEST(clause_database, trailing_zero_and_empty_clause) {
    VectorClauseDatabase db;
    // A lone 0 leaves no literals, so an empty clause is stored. That does not set the unsat flag,
    // as the last check shows.
    db.addClause(0);
    db.addClause(1, 2, 3, 4, 0);
    db.addClause(1, 2, 3, 4, 5);
    EXPECT_EQ(db.getClauses()[0], std::vector<int>{});
    EXPECT_EQ(db.getClauses()[1], (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(db.getClauses()[2].size(), 5u);
    EXPECT_FALSE(db.isSetToUnsat());
}

TEST(clause_database, duplicate_check_collapses_adjacent_runs_only) {
    auto config = std::make_shared<PBConfigClass>();
    config->check_for_dup_literals = true;
    VectorClauseDatabase db(config);
    db.add_clause({3, 3, -2, 3});
    // The conditional -3 joins the clause as 3, after its own literals, so {1, 1, 2} ends up as
    // {1, 2, 3}.
    db.addConditional(-3);
    db.add_clause({1, 1, 2});
    EXPECT_EQ(db.getClauses()[0], (std::vector<int>{3, -2, 3}));
    EXPECT_EQ(db.getClauses()[1], (std::vector<int>{1, 2, 3}));
}

TEST(clause_database, text_forms_and_clearing) {
    VectorClauseDatabase db;
    std::string s;
    db.to_string(s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(db.printFormula(), "");
    // The qualified call bypasses the override and runs the base version, which yields "0" where
    // the override yields nothing for an empty database.
    db.ClauseDatabase::to_string(s);
    EXPECT_EQ(s, "0");
    db.add_clause({1, -2});
    db.add_clause({3});
    db.add_clause({});
    s.clear();
    db.to_string(s);
    EXPECT_EQ(s, "1 -2 0\n3 0\n0\n");
    EXPECT_EQ(db.printFormula(), " 1 -2 0\n 3 0\n 0\n");
    db.addConditional(5);
    db.addUnsat();
    // Clearing drops the clauses and the unsat flag but keeps conditional 5, so later clauses
    // would still be guarded by it.
    db.clearDatabase();
    EXPECT_TRUE(db.getClauses().empty());
    EXPECT_FALSE(db.isSetToUnsat());
    EXPECT_EQ(db.getConditionals(), std::vector<int>{5});
}

TEST(clause_database, works_on_the_callers_vector) {
    std::vector<std::vector<int>> mine{{9}};
    {
        VectorClauseDatabase db(std::make_shared<PBConfigClass>(), mine);
        EXPECT_EQ(db.getClauses().size(), 1u);
        // The clause goes into the caller's own vector, not a copy, so it is still there once db
        // is destroyed. The vector has to outlive the database.
        db.addClause(1);
    }
    EXPECT_EQ(mine.size(), 2u);
}

TEST(clause_database, counting_and_recording_databases) {
    CountingClauseDatabase counting(std::make_shared<PBConfigClass>());
    counting.addClause(1);
    counting.addClause(1, 2);
    EXPECT_EQ(counting.getNumberOfClauses(), 2);
    counting.clearDataBase();
    EXPECT_EQ(counting.getNumberOfClauses(), 0);

    // A trial recorded with variables 100.. replays onto fresh variables,
    // an unsatisfiable mark as an unsatisfiable mark.
    RecordingClauseDatabase trial(nullptr);
    trial.addClause(1, -101);
    trial.addClause(100);
    trial.addConditional(3);
    trial.addUnsat();
    VectorClauseDatabase db;
    db.addConditional(7);
    AuxVarManager aux(10);
    // Recorded variables 100 and 101 become 10 and 11, while 1 lies below the range and stays. The
    // target's conditional 7 guards each clause; the trial's conditional 3 guards the unsat mark
    // recorded under it and is gone from the target afterwards.
    trial.replay(db, aux, 100, 2);
    ASSERT_EQ(db.getClauses().size(), 3u);
    EXPECT_EQ(db.getClauses()[0], (std::vector<int>{1, -11, -7}));
    EXPECT_EQ(db.getClauses()[1], (std::vector<int>{10, -7}));
    EXPECT_EQ(db.getClauses()[2], (std::vector<int>{-7, -3}));
    EXPECT_TRUE(db.isSetToUnsat());
    EXPECT_EQ(db.getConditionals(), std::vector<int>{7});
}

TEST(aux_var_manager, hands_out_frees_and_resets) {
    AuxVarManager aux(1);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 0);
    EXPECT_EQ(aux.getVariable(), 1);
    EXPECT_EQ(aux.getVariable(), 2);
    EXPECT_EQ(aux.getVariable(), 3);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 3);
    aux.freeVariable(2);
    EXPECT_EQ(aux.getVariable(), 2);
    EXPECT_EQ(aux.getBiggestReturnedAuxVar(), 3);
    aux.freeVariables(4, 3);
    EXPECT_EQ(aux.getVariable(), 4);

    AuxVarManager reset(8);
    reset.freeVariable(3);
    reset.freeVariable(7);
    // Freed 3 lies below the new start 5 and stays available; freed 7 does not, so the numbers run
    // 3, 5, 6.
    reset.resetAuxVarsTo(5);
    EXPECT_EQ(reset.getVariable(), 3);
    EXPECT_EQ(reset.getVariable(), 5);
    EXPECT_EQ(reset.getVariable(), 6);
}

TEST(aux_var_manager, remembers_within_a_scope_and_refuses_past_the_range) {
    AuxVarManager aux(5);
    std::vector<int> seen;
    {
        RememberScope scope(aux, &seen);
        aux.getVariable();
        aux.getVariable();
    }
    aux.getVariable();
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
    AuxVarManager full(2147483646);
    EXPECT_EQ(full.getVariable(), 2147483646);
    // The next number would be 2147483647, the largest 32-bit int, and the manager throws instead
    // of handing it out.
    EXPECT_THROW(full.getVariable(), PBL::encoding_error);
}

}  // namespace
