// The kit sub-solver: models, cores, failed assumptions, flips, ticks limits
// and shrinking, checked against brute force on small random formulas.

#include "solvers/ksat/core/kit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "solvers/ksat/tests/ksat_test_util.h"

namespace {

using kis::kit;
using lits_t = std::vector<std::uint32_t>;

// Solves small formulas with a kit bound to a ksat_solver and checks the answers by brute force,
// by evaluating clauses under the returned values, or against cores worked out by hand. A literal
// is twice its variable, plus one when negated. The usual path is to add kclauses and assumptions,
// call kit_solve, then query what the result allows: values and flips after 10, failed assumptions
// and a core after 20. Status 21 marks a computed core, which traversal and shrinking build on.
// Counters are read from the solver, not from the kit.
constexpr std::uint32_t pos(std::uint32_t v) { return 2 * v; }
constexpr std::uint32_t neg(std::uint32_t v) { return 2 * v + 1; }

// Bit v of m is the value of variable v, so the loop visits all 2^vars assignments and vars must
// stay below 64. An empty clause can't be satisfied, and an empty cnf is satisfied by the first
// assignment.
bool brute_force_sat(const std::vector<lits_t>& cnf, std::uint32_t vars) {
    for (std::uint64_t m = 0; m < (std::uint64_t{1} << vars); ++m) {
        bool all = true;
        for (const auto& c : cnf) {
            bool sat = false;
            // Literal 5 is variable 2 negated, so it holds exactly when bit 2 of m is 0.
            for (std::uint32_t l : c) sat = sat || (((m >> (l >> 1)) & 1u) != 0) == ((l & 1u) == 0);
            all = all && sat;
        }
        if (all) return true;
    }
    return false;
}

// Keeps the ids in the order the kit reports them, which lets a test compare order as well as
// content.
struct id_collector : kis::definition_extractor {
    std::vector<std::uint32_t> ids;
    void traverse_definition_core(std::uint32_t id) override { ids.push_back(id); }
};

// Copies the literals during the callback, so nothing here depends on the kit's memory afterwards.
// Order is kept because tests read the last entry as the start kclause.
struct clause_collector : kis::i_lemma_extractor {
    std::vector<std::pair<bool, lits_t>> clauses;
    void traverse(bool learned, std::size_t size, const std::uint32_t* lits) override {
        clauses.emplace_back(learned, lits_t(lits, lits + size));
    }
};

class KitTest : public ::testing::Test {
protected:
    std::unique_ptr<kis::ksat_solver> solver = ksat_test::make_solver();
    // Must be declared after solver: it is built from *solver, and reverse destruction drops this
    // reference before the solver goes away.
    std::shared_ptr<kit> k = kis::kit_create(*solver);
    std::uint64_t stat(kis::stat_id id) const { return solver->stats().value(id); }
};

// Random formulas over 8 variables with ids: SAT answers come with a model
// of every kclause, UNSAT ones with a core of original ids that is itself
// unsatisfiable; shrinking to the core and solving again stays UNSAT.
TEST_F(KitTest, AnswersAgreeWithBruteForceAndCoresAreUnsatisfiable) {
    // The fixed seed gives the same formulas in every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng_engine(7);
    auto rng = [&rng_engine]() { return static_cast<std::uint32_t>(rng_engine()); };
    int sat_runs = 0, unsat_runs = 0;
    for (int round = 0; round < 150; ++round) {
        const std::uint32_t vars = 8;
        std::vector<lits_t> cnf;
        const int clause_count = 10 + static_cast<int>(rng() % 30);
        for (int c = 0; c < clause_count; ++c) {
            std::set<std::uint32_t> used;
            lits_t clause;
            // About one clause in ten is a unit; the others have two or three literals. With 10 to
            // 39 clauses this yields both satisfiable and unsatisfiable formulas.
            const std::uint32_t width = rng() % 10 == 0 ? 1 : 2 + rng() % 2;
            while (clause.size() < width) {
                const std::uint32_t v = 3 * (rng() % vars) + 5;  // sparse caller variables
                // A variable is used once per clause, so there are no repeated literals or
                // tautologies. The loop ends because width is at most 3 and there are 8 variables.
                if (!used.insert(v).second) continue;
                clause.push_back(2 * v + (rng() & 1u));
            }
            cnf.push_back(clause);
        }
        // Caller variables 5, 8, ..., 26 mapped to 0..7 for brute force.
        std::vector<lits_t> dense;
        for (const auto& c : cnf) {
            lits_t d;
            // Caller literal 17 is variable 8 negated; (8 - 5) / 3 = 1, so it becomes dense
            // literal 3.
            for (std::uint32_t l : c) d.push_back(2 * (((l >> 1) - 5) / 3) + (l & 1u));
            dense.push_back(d);
        }
        k->kit_clear();
        // Requested again after each clear and before the first kclause, because an UNSAT round
        // needs a core.
        k->kit_track_antecedents();
        for (std::size_t i = 0; i < cnf.size(); ++i) {
            // The id is the index in cnf, which lets the core ids index dense directly below.
            // c_invalid as the last argument means that no literal is left out.
            k->kit_clause_with_id_and_exception(static_cast<std::uint32_t>(i), cnf[i].size(), cnf[i].data(),
                                                kit::c_invalid);
        }
        k->kit_randomize_phases();
        const std::uint8_t result = k->kit_solve();
        ASSERT_EQ(result == 10, brute_force_sat(dense, vars)) << "round " << round;
        if (result == 10) {
            ++sat_runs;
            for (const auto& c : cnf) {
                bool sat = false;
                // Queries the sparse caller literals, so the mapping back from the kit's own
                // variables is tested too.
                for (std::uint32_t l : c) sat = sat || k->kit_value(l) == 1;
                ASSERT_TRUE(sat) << "round " << round;
            }
            continue;
        }
        ++unsat_runs;
        std::uint64_t learned = 0;
        const std::uint32_t originals = k->kit_compute_clausal_core(&learned);
        ASSERT_EQ(k->status(), 21);
        id_collector ids;
        k->kit_traverse_core_ids(ids);
        ASSERT_EQ(ids.ids.size(), originals);
        std::vector<lits_t> core;
        for (std::uint32_t id : ids.ids) core.push_back(dense[id]);
        // Shows that the reported kclauses suffice for the contradiction; it doesn't require the
        // core to be minimal.
        ASSERT_FALSE(brute_force_sat(core, vars)) << "round " << round;
        clause_collector all;
        k->kit_traverse_core_clauses(all);
        ASSERT_EQ(all.clauses.size(), originals + learned);
        ASSERT_TRUE(all.clauses.back().first || originals == 1);  // the start kclause comes last
        k->kit_shrink_to_clausal_core();
        ASSERT_EQ(k->status(), 0);
        // The order of the kclauses may change the search but not the answer.
        k->kit_shuffle_clauses();
        ASSERT_EQ(k->kit_solve(), 20);
    }
    // Guards against a generator change that would leave one of the two branches almost untested.
    EXPECT_GT(sat_runs, 10);
    EXPECT_GT(unsat_runs, 10);
    // No limit or termination is set here, so every run, including the second solve after
    // shrinking, must end as SAT or UNSAT.
    EXPECT_EQ(stat(kis::stat_id::kit_solved), stat(kis::stat_id::kit_sat) + stat(kis::stat_id::kit_unsat));
    EXPECT_GT(stat(kis::stat_id::kit_conflicts), 0u);
    EXPECT_GT(stat(kis::stat_id::kit_decisions), 0u);
}

TEST_F(KitTest, OppositeUnitsGiveACoreOfBothAndTheEmptyKclause) {
    k->kit_track_antecedents();
    const std::uint32_t a = pos(4), b = neg(4);
    k->kit_clause_with_id_and_exception(11, 1, &a, kit::c_invalid);
    k->kit_clause_with_id_and_exception(12, 1, &b, kit::c_invalid);
    ASSERT_EQ(k->kit_solve(), 20);
    ASSERT_NE(k->inconsistent_ref(), kit::c_invalid);
    // Starts at a value other than the expected one, so the check proves that the call writes it.
    std::uint64_t learned = 7;
    EXPECT_EQ(k->kit_compute_clausal_core(&learned), 2u);
    // The one learned kclause is the empty one, derived from the two units.
    EXPECT_EQ(learned, 1u);
    id_collector ids;
    k->kit_traverse_core_ids(ids);
    EXPECT_EQ(ids.ids, (std::vector<std::uint32_t>{11, 12}));
    // Shrinking forgets the learned empty kclause; solving finds it again.
    k->kit_shrink_to_clausal_core();
    EXPECT_EQ(k->inconsistent_ref(), kit::c_invalid);
    EXPECT_EQ(k->kit_solve(), 20);
}

TEST_F(KitTest, EmptyKclauseDecidesAtOnceAndStaysAfterShrinking) {
    k->kit_track_antecedents();
    k->kit_binary(pos(1), pos(2));
    // Size 0 comes with a null pointer, so no literal may be read.
    k->kit_clause(0, nullptr);
    k->kit_clause(0, nullptr);  // ignored: the first empty kclause is the proof
    EXPECT_EQ(k->kit_solve(), 20);
    EXPECT_EQ(k->kit_compute_clausal_core(nullptr), 1u);
    k->kit_shrink_to_clausal_core();
    EXPECT_EQ(k->inconsistent_ref(), 0u);
    // The binary is gone and the empty kclause has no literals, so these words are its fixed cost.
    EXPECT_EQ(k->arena_words(), 3u);
    EXPECT_EQ(k->kit_solve(), 20);
}

TEST_F(KitTest, FailedAssumptions) {
    // A literal and its negation: both failed, no failing kclause, empty core.
    k->kit_track_antecedents();
    k->kit_binary(pos(1), pos(2));
    k->kit_assume(pos(1));
    k->kit_assume(neg(1));
    ASSERT_EQ(k->kit_solve(), 20);
    EXPECT_TRUE(k->kit_failed(pos(1)));
    EXPECT_TRUE(k->kit_failed(neg(1)));
    EXPECT_FALSE(k->kit_failed(pos(2)));
    // Variable 99 was never imported; the query must answer false instead of failing.
    EXPECT_FALSE(k->kit_failed(pos(99)));
    EXPECT_EQ(k->failing_ref(), kit::c_invalid);
    std::uint64_t learned = 5;
    EXPECT_EQ(k->kit_compute_clausal_core(&learned), 0u);
    EXPECT_EQ(learned, 0u);
    EXPECT_EQ(k->status(), 21);

    // An assumption false at the root: only it fails, its unit explains it.
    k->kit_clear();
    // The first kclause after a clear gets reference 0, which is a valid reference and is what
    // failing_ref reports below.
    k->kit_unit(neg(3));
    k->kit_assume(pos(4));
    k->kit_assume(pos(3));
    ASSERT_EQ(k->kit_solve(), 20);
    EXPECT_TRUE(k->kit_failed(pos(3)));
    EXPECT_FALSE(k->kit_failed(pos(4)));
    EXPECT_EQ(k->failing_ref(), 0u);

    // Assumptions that imply a conflict: the failing kclause negates them.
    k->kit_clear();
    k->kit_track_antecedents();
    // With variables 1 and 2 assumed true, c1 forces variable 3 true and c2 forces it false.
    const std::uint32_t c1[] = {neg(1), neg(2), pos(3)};
    const std::uint32_t c2[] = {neg(1), neg(2), neg(3)};
    k->kit_clause_with_id_and_exception(1, 3, c1, kit::c_invalid);
    k->kit_clause_with_id_and_exception(2, 3, c2, kit::c_invalid);
    // Shares no variable with the conflict, so it must stay out of the core, whose expected size
    // is 2.
    k->kit_binary(pos(5), pos(6));
    k->kit_assume(pos(1));
    k->kit_assume(pos(2));
    ASSERT_EQ(k->kit_solve(), 20);
    EXPECT_TRUE(k->kit_failed(pos(1)));
    EXPECT_TRUE(k->kit_failed(pos(2)));
    ASSERT_NE(k->failing_ref(), kit::c_invalid);
    EXPECT_EQ(k->kit_compute_clausal_core(nullptr), 2u);
    clause_collector core;
    k->kit_traverse_core_clauses(core);
    ASSERT_FALSE(core.clauses.empty());
    lits_t failing = core.clauses.back().second;
    // The order of literals in a learned kclause isn't part of the contract, so both sides are
    // compared in ascending order.
    std::sort(failing.begin(), failing.end());
    EXPECT_EQ(failing, (lits_t{neg(1), neg(2)}));
    // Without the assumptions the same kclauses are satisfiable.
    EXPECT_EQ(k->kit_solve(), 10);
}

TEST_F(KitTest, FlipsKeepEveryKclauseSatisfied) {
    std::mt19937 rng_engine(3);
    auto rng = [&rng_engine]() { return static_cast<std::uint32_t>(rng_engine()); };
    for (int round = 0; round < 40; ++round) {
        k->kit_clear();
        std::vector<lits_t> cnf;
        for (int c = 0; c < 14; ++c) {
            // Adds 1 to 9 modulo 10, so b always differs from a: a = 7 and a draw of 5 give 13 %
            // 10 = 3.
            const std::uint32_t a = rng() % 10, b = (a + 1 + rng() % 9) % 10;
            cnf.push_back({2 * a + (rng() & 1u), 2 * b + (rng() & 1u)});
            k->kit_clause(2, cnf.back().data());
        }
        if (k->kit_solve() != 10) continue;
        for (std::uint32_t v = 0; v < 10; ++v) {
            const int before = k->kit_value(pos(v));
            const bool flipped = k->kit_flip_literal(pos(v));
            const int after = k->kit_value(pos(v));
            // A successful flip negates the value and a refused one leaves it alone. A value of 0
            // passes either way.
            EXPECT_EQ(after, flipped ? -before : before);
            for (const auto& c : cnf) {
                // Flips accumulate, so each attempt starts from the model left by earlier ones and
                // all clauses are checked again.
                ASSERT_TRUE(k->kit_value(c[0]) == 1 || k->kit_value(c[1]) == 1) << "round " << round;
            }
        }
    }
    EXPECT_GT(stat(kis::stat_id::kit_flipped), 0u);
    // Attempts must exceed successes, which proves that some flips were refused.
    EXPECT_GT(stat(kis::stat_id::kit_flip), stat(kis::stat_id::kit_flipped));
    // Literals never imported have no value and cannot flip.
    EXPECT_EQ(k->kit_value(pos(500)), 0);
    EXPECT_FALSE(k->kit_flip_literal(pos(500)));
}

TEST_F(KitTest, UnitRootValuesAreNeverFlipped) {
    k->kit_unit(pos(1));
    k->kit_binary(pos(2), pos(3));
    ASSERT_EQ(k->kit_solve(), 10);
    // The unit has no other literal to satisfy it, so the flip must be refused.
    EXPECT_FALSE(k->kit_flip_literal(pos(1)));
    EXPECT_EQ(k->kit_value(pos(1)), 1);
}

TEST_F(KitTest, TicksLimitStopsAtTheFirstDecision) {
    k->kit_binary(pos(1), pos(2));
    k->kit_binary(neg(1), pos(3));
    // The returned limit is absolute: the current tick count plus the argument, here 0.
    EXPECT_EQ(k->kit_set_ticks_limit(0), stat(kis::stat_id::kit_ticks));
    EXPECT_EQ(k->kit_solve(), 101);
    EXPECT_EQ(stat(kis::stat_id::kit_unknown), 1u);
    // A false assumption still answers before the limit is looked at.
    k->kit_unit(neg(4));
    k->kit_assume(pos(4));
    k->kit_set_ticks_limit(0);
    EXPECT_EQ(k->kit_solve(), 20);
    // Stays usable: without a limit the same kclauses are solved.
    k->kit_no_ticks_limit();
    EXPECT_EQ(k->kit_solve(), 10);
    // The limit saturates instead of wrapping.
    solver->stats().set_value(kis::stat_id::kit_ticks, ~std::uint64_t{0} - 2);
    EXPECT_EQ(k->kit_set_ticks_limit(10), ~std::uint64_t{0});
}

TEST_F(KitTest, TerminationStopsTheRun) {
    k->kit_binary(pos(1), pos(2));
    // The flag belongs to the solver and the kit obeys it; the test clears it itself before
    // solving again.
    solver->terminate_flag.store(true);
    EXPECT_EQ(k->kit_solve(), 101);
    solver->terminate_flag.store(false);
    EXPECT_EQ(k->kit_solve(), 10);
}

TEST_F(KitTest, ExceptionLiteralAndWrongStatusUsage) {
    // The exception literal is left out, its negation is not: (x1) and (-x1).
    const std::uint32_t c[] = {pos(1), pos(2)};
    k->kit_clause_with_id_and_exception(kit::c_invalid, 2, c, pos(2));
    const std::uint32_t d[] = {neg(1), neg(2)};
    // pos(2) doesn't occur in d, so both literals stay. Dropping neg(2) as well would leave the
    // units x1 and -x1, and the solve would return 20.
    k->kit_clause_with_id_and_exception(kit::c_invalid, 2, d, pos(2));
    ASSERT_EQ(k->kit_solve(), 10);
    EXPECT_EQ(k->kit_value(pos(1)), 1);
    EXPECT_EQ(k->kit_value(pos(2)), -1);
    // Results in the wrong status change nothing.
    EXPECT_FALSE(k->kit_failed(pos(1)));
    EXPECT_EQ(k->kit_compute_clausal_core(nullptr), 0u);
    EXPECT_EQ(k->status(), 10);
    k->kit_shrink_to_clausal_core();
    EXPECT_EQ(k->status(), 10);
}

}  // namespace
