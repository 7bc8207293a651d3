// Removed clauses on the extension stack: their traversals and file form,
// model reconstruction over them, and their restoration when a witness is
// used again. Also the proof chains of failed cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::raw_clause;
using cdst::testing::cdst_env;

using cdst::testing::sat;
using cdst::testing::unsat;

// A removed clause and its witness as plain vectors, so that tests can write records as literals
// and compare them with what a traversal delivers.
struct record {
    std::vector<int> clause;
    std::vector<int> witness;
};

// Puts a record straight on the extension stack, in external literals, without the solver having
// removed anything. The caller therefore has to choose records that fit the clauses the solver
// holds.
void push(cd_solver& s, const record& r) {
    raw_clause c;
    raw_clause w;
    c.literals.assign(r.clause.begin(), r.clause.end());
    w.literals.assign(r.witness.begin(), r.witness.end());
    s.get_external()->push_external_clause_and_witness_on_extension_stack(c, w);
}

// Collects the visited records; refuses after `stop_after` visits.
class collector : public cdst::WitnessIterator {
public:
    // The default is far above the number of records pushed in these tests, so a plain collector
    // never refuses.
    explicit collector(std::size_t stop = 1000) : stop_after(stop) {}
    // The literals are copied, so the records remain usable after the traversal has ended.
    bool witness(const raw_clause& c, const raw_clause& w) override {
        seen.push_back({std::vector<int>(c.literals.begin(), c.literals.end()),
                        std::vector<int>(w.literals.begin(), w.literals.end())});
        // The count includes the current visit. With stop_after 2 the first visit gives 1 < 2 and
        // goes on, the second gives 2 < 2 and refuses, so exactly two records are seen.
        return seen.size() < stop_after;
    }
    std::vector<record> seen;
    std::size_t stop_after;
};

// Order counts twice: for the records in the list and for the literals within each clause and
// witness.
bool same(const std::vector<record>& a, const std::vector<record>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].clause != b[i].clause || a[i].witness != b[i].witness) return false;
    }
    return true;
}

// Variable 1 "eliminated": its clauses 1 2 and -1 3 are records, the solver
// holds their resolvent 2 3.
const record r12{{1, 2}, {1}};
// The resolvent 2 3 keeps the two records from clashing: they would ask for opposite values of 1
// only if 2 and 3 were both false.
const record r13{{-1, 3}, {-1}};

TEST(cdst_extension, traversals_visit_the_records_in_stack_order_and_the_file_lists_them_newest_first) {
    cdst_env env;
    cd_solver s;
    s.init();
    {
        collector none;
        EXPECT_TRUE(s.traverse_witnesses_backward(none));
        EXPECT_TRUE(s.traverse_witnesses_forward(none));
        EXPECT_TRUE(none.seen.empty()) << "an empty stack is visited without calls";
    }
    s.add_clause(2, 3);
    // Freezing 2 and 3 keeps them from being eliminated in the solve below and from being listed
    // as units, so the file holds no records beyond those the test accounts for.
    s.freeze(2);
    s.freeze(3);
    push(s, r12);
    push(s, r13);
    // A witness of more than one literal, which has to come back whole and in order.
    push(s, record{{4, -5, 6}, {4, 6}});
    collector back;
    EXPECT_TRUE(s.traverse_witnesses_backward(back));
    EXPECT_TRUE(same(back.seen, {record{{4, -5, 6}, {4, 6}}, r13, r12}));
    collector forward;
    EXPECT_TRUE(s.traverse_witnesses_forward(forward));
    EXPECT_TRUE(same(forward.seen, {r12, r13, record{{4, -5, 6}, {4, 6}}}));
    collector stopping(2);
    EXPECT_FALSE(s.traverse_witnesses_backward(stopping)) << "a refusing visitor stops the traversal";
    EXPECT_EQ(stopping.seen.size(), 2u);

    const std::string file = env.path("extension.txt");
    ASSERT_TRUE(s.write_extension(file));
    // A line holds the clause, a 0, the witness and another 0, in the order of the backward
    // traversal.
    EXPECT_EQ(zb::testing::read_bytes(file), "4 -5 6 0 4 6 0\n-1 3 0 -1 0\n1 2 0 1 0\n");

    // Units of variables that are not frozen come first, as their own witness.
    s.add_clause(-7);
    // The clause -7 uses no variable of the three records, so the solve restores nothing and they
    // reappear unchanged after the unit.
    ASSERT_EQ(s.solve(), sat);
    ASSERT_TRUE(s.write_extension(file));
    EXPECT_EQ(zb::testing::read_bytes(file), "-7 0 -7 0\n4 -5 6 0 4 6 0\n-1 3 0 -1 0\n1 2 0 1 0\n");
}

TEST(cdst_extension, an_inconsistent_solver_is_traversed_without_visits) {
    cdst_env env;
    cd_solver s;
    s.init();
    push(s, r12);
    s.add_clause(1);
    s.add_clause(-1);
    ASSERT_EQ(s.solve(), unsat);
    collector c;
    // True means that the visitor did not refuse. It does not tell whether there was anything to
    // visit.
    EXPECT_TRUE(s.traverse_witnesses_backward(c));
    EXPECT_TRUE(s.traverse_witnesses_forward(c));
    EXPECT_TRUE(c.seen.empty());
}

TEST(cdst_extension, the_model_is_extended_to_satisfy_every_removed_clause) {
    cdst_env env;
    cd_solver s;
    s.init();
    s.add_clause(2, 3);
    push(s, r12);
    push(s, r13);
    // Assuming -2 makes 3 true by 2 3, so -1 3 holds and 1 2 needs 1 true. Assuming -3 makes 2
    // true, so 1 2 holds and -1 3 needs 1 false.
    struct { int assumed; int value_of_1; } cases[] = {{-2, 1}, {-3, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assumed);
        s.assume(c.assumed);
        ASSERT_EQ(s.solve(), sat);
        // No clause held by the solver mentions 1, so its value can be settled only by the
        // records.
        EXPECT_EQ(s.val(1), c.value_of_1);
        EXPECT_TRUE(s.val(1) > 0 || s.val(2) > 0);
        EXPECT_TRUE(s.val(-1) > 0 || s.val(3) > 0);
    }
}

// The pushes of the inprocessing techniques take internal literals and store
// external ones; a substituted literal follows its representative.
TEST(cdst_extension, pushed_records_map_their_literals_and_substitution_follows_the_representative) {
    cdst_env env;
    cd_solver s;
    s.init();
    s.add_clause(2, 3);
    s.add_clause(1, 4, 5);
    cdst::InternalState& in = *s.get_internal();
    cdst::External& ext = *s.get_external();
    // The table holds an entry per variable, so the sign is taken off for the lookup and put back
    // afterwards: -5 reads entry 5 and negates it.
    auto internal = [&](int e) {
        const int i = ext.external_to_internal[static_cast<std::size_t>(std::abs(e))];
        return e < 0 ? -i : i;
    };
    // Clauses are stored in the order they were added, so index 1 is the clause 1 4 5. Adding
    // another clause before it would shift the index.
    cdst::Clause* c145 = in.clauses[1];
    ext.push_clause_on_extension_stack(c145, internal(4));
    // Builds a second record piece by piece. The order of calls is the layout: a zero, the witness
    // literals, a zero, the clause literals. The traversal relies on those zeros to tell the parts
    // apart.
    ext.push_zero_on_extension_stack();
    ext.push_witness_literal_on_extension_stack(internal(-5));
    // The same witness literal twice: the stack keeps both, as the expected witness -5 -5 shows.
    ext.push_witness_literal_on_extension_stack(internal(-5));
    ext.push_zero_on_extension_stack();
    ext.push_clause_literal_on_extension_stack(internal(-5));
    ext.push_clause_literal_on_extension_stack(internal(3));
    // The totals match the one clause pushed whole, with its three literals. The record built by
    // hand adds nothing to them.
    EXPECT_EQ(in.stats.eliminated_clauses, 1);
    EXPECT_EQ(in.stats.removed_literals, 3);
    collector forward;
    EXPECT_TRUE(s.traverse_witnesses_forward(forward));
    EXPECT_TRUE(same(forward.seen, {record{{1, 4, 5}, {4}}, record{{-5, 3}, {-5, -5}}}));
    EXPECT_TRUE(s.is_witness(-5));
    EXPECT_FALSE(s.is_witness(5)) << "the mark of a literal leaves its negation unmarked";

    // Substituting 1 by its representative 2.
    cd_solver t;
    t.init();
    t.add_clause(2, 3);
    t.add_clause(1, 6);
    cdst::External& te = *t.get_external();
    // Each solver has its own numbering, so t needs a mapping of its own.
    auto tint = [&](int e) {
        const int i = te.external_to_internal[static_cast<std::size_t>(std::abs(e))];
        return e < 0 ? -i : i;
    };
    // The two clauses -1 2 and 1 -2 together say that 1 equals 2. The literal of 1 comes first in
    // both calls, because 1 is the variable to be repaired and 2 the one it follows.
    te.push_binary_clause_on_extension_stack(tint(-1), tint(2));
    te.push_binary_clause_on_extension_stack(tint(1), tint(-2));
    EXPECT_EQ(t.get_internal()->stats.removed_literals, 4);
    for (int assumed : {2, -2}) {
        SCOPED_TRACE(assumed);
        t.assume(assumed);
        // With 2 assumed, 1 starts out false and 1 -2 has to turn it true; with -2 assumed, -1 2
        // has to turn it false. Without the opposed phase the search might pick the right value by
        // itself and the stack would go untested.
        t.do_phase(assumed > 0 ? -1 : 1);  // the search gives 1 the other value
        ASSERT_EQ(t.solve(), sat);
        EXPECT_EQ(t.val(1) > 0, assumed > 0);
    }
}

// One set of records with the clauses added after them, and what a single solve must then leave
// behind.
struct restore_case {
    const char* name;
    std::map<std::string, std::string> keys;
    std::vector<record> records;
    std::vector<std::vector<int>> clauses;  // added after the records
    // Counts passes over the stack, while `restored` counts the clauses they bring back: one pass
    // may restore two clauses or none.
    std::int64_t runs;
    std::int64_t restored;
    // Which of the literals 1, -1, 6, -6 and 7 must still be marked as witnesses after the solve;
    // the others must not be.
    std::vector<int> witnesses_left;
    std::uint8_t status;
};

TEST(cdst_extension, restoration_brings_back_the_records_whose_witness_is_used_again) {
    // Records are listed oldest first. A pass runs from the oldest to the newest, which is why
    // swapping r12 and r13 changes the number restored from 1 to 2: a clause brought back can
    // taint only what is still ahead.
    const restore_case cases[] = {
        // Using -1 taints it: the record with witness 1 comes back, the other stays.
        {"tainted record only", {}, {r13, r12}, {{-1, 4}, {-2}}, 1, 1, {-1}, sat},
        // Restoring 1 2 uses 1 again: the newer record with witness -1 follows it.
        {"a restored clause taints newer records", {}, {r12, r13}, {{-1, 4}, {-2}}, 1, 2, {}, sat},
        {"every record once a literal is tainted", {{"cdst.restore_all", "1"}}, {r12, r13}, {{-1, 4}}, 1, 2, {}, sat},
        {"nothing tainted, nothing restored", {}, {r12, r13}, {{2, 4}}, 0, 0, {1, -1}, sat},
        {"every record before every solve", {{"cdst.restore_all", "2"}}, {r12, r13}, {{2, 3}}, 1, 2, {}, sat},
        // Clause 5 6 is satisfied by the unit 5: flushed, not restored.
        {"satisfied records flushed", {{"cdst.restore_all", "2"}, {"cdst.restore_flush", "true"}},
         {record{{5, 6}, {6}}, r12}, {{5}, {2, 3}}, 1, 1, {}, sat},
        // Under "cdst.check_frozen" a molten literal refuses the restored clause whole.
        {"a molten literal refuses its restored clause", {{"cdst.check_frozen", "true"}, {"cdst.restore_all", "2"}},
         {r12}, {{2, 3}}, 1, 0, {}, sat},
        // A record without clause literals restores the empty clause.
        {"an empty removed clause", {{"cdst.restore_all", "2"}}, {record{{}, {7}}}, {{2, 3}}, 1, 1, {}, unsat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The environment comes before the solver, so that the keys of the case are in place when
        // init runs.
        cdst_env env(c.keys);
        cd_solver s;
        s.init();
        // Added before the records, so it cannot call any of them back. Only the clauses that
        // follow the records count as using a witness again.
        s.add_clause(2, 3);
        for (const auto& r : c.records) push(s, r);
        for (const auto& cl : c.clauses) {
            for (int lit : cl) s.add(lit);
            s.add(0);
        }
        EXPECT_EQ(s.solve(), c.status);
        const cdst::Stats& stats = s.get_internal()->stats;
        EXPECT_EQ(stats.restored, c.restored);
        EXPECT_EQ(stats.restorations, c.runs);
        // A taint left standing would start another pass at the next solve, though nothing new had
        // been added.
        EXPECT_FALSE(s.get_external()->has_tainted());
        for (int lit : {1, -1, 6, -6, 7}) {
            const bool expected = std::find(c.witnesses_left.begin(), c.witnesses_left.end(), lit) != c.witnesses_left.end();
            EXPECT_EQ(s.is_witness(lit), expected) << lit;
        }
    }
}

TEST(cdst_extension, a_restored_clause_is_part_of_the_formula_again) {
    cdst_env env;
    cd_solver s;
    s.init();
    s.add_clause(2, 3);
    push(s, r12);
    s.add_clause(-1, 4);  // taints -1: 1 2 comes back
    const std::uint32_t state = s.get_state();
    // Without 1 2 on board, -2 would reach only 3. With it, 1 follows by 1 2 and then 4 by -1 4.
    EXPECT_EQ(s.lookahead(), -2) << "-2 implies 3, 1 and 4 through the restored clause";
    EXPECT_EQ(s.get_state(), state);
    EXPECT_EQ(s.get_internal()->stats.restored, 1) << "lookahead restores first";
    EXPECT_FALSE(s.get_internal()->looking_ahead);
    cdst::CubesWithStatus cubes;
    // Cube generation goes through the same preparation as lookahead, and must find nothing left
    // to restore.
    EXPECT_EQ(s.generate_cubes(cubes, 2, 0), 1);
    EXPECT_FALSE(cubes.cubes.empty());
    EXPECT_EQ(s.get_state(), state);
    s.assume(-2);
    ASSERT_EQ(s.solve(), sat);
    EXPECT_GT(s.val(1), 0);
    EXPECT_GT(s.val(4), 0);
    s.assume(-1);
    s.assume(-2);
    // The clauses 2 3 and -1 4 can be satisfied under both assumptions, so the answer rests on 1 2
    // alone.
    EXPECT_EQ(s.solve(), unsat) << "the restored clause 1 2 forbids both";
    // A restored clause leaves the stack, so the later calls do not bring it back a second time.
    EXPECT_EQ(s.get_internal()->stats.restored, 1);
}

// Under LRAT the failed-core walk keeps, children first, the unit ids of the
// root-level literals and the ids of the reasons it resolves.
TEST(cdst_failed_core, chains_name_the_reasons_and_units_the_core_rests_on) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.lrat_use", "true"}});
    cd_solver s;
    s.init();
    s.add_clause(-1, 2);
    s.add_clause(-2, -5, 3);
    s.add_clause(-3, -4);
    s.add_clause(5);
    s.assume(1);
    s.assume(4);
    // 5 is a root unit. Assuming 1 forces 2 by -1 2, then 3 by -2 -5 3 and -4 by -3 -4, which
    // contradicts the assumption 4.
    ASSERT_EQ(s.solve(), unsat);
    cdst::InternalState& in = *s.get_internal();
    auto internal = [&](int e) {
        const int i = s.get_external()->external_to_internal[static_cast<std::size_t>(std::abs(e))];
        return e < 0 ? -i : i;
    };
    // The assignment still stands after the failed solve, so the reasons can be read from the
    // variables. Taking the ids from there avoids relying on how clauses are numbered.
    const unsigned r2 = in.var(internal(2)).reason->id;
    const unsigned r3 = in.var(internal(3)).reason->id;
    cdst::Clause* r4 = in.var(internal(4)).reason;
    // Unit ids are kept per signed literal; 0 would mean that no unit is recorded for 5.
    const unsigned unit5 = in.unit_ids[cdst::InternalState::vlit(internal(5))];
    ASSERT_NE(unit5, 0u);
    // The walk appends to both lists, so they have to be empty for the checks below to see its own
    // output only.
    in.clause.clear();
    in.lrat_chain.clear();
    in.assume_analyze_reason(internal(-4), r4);
    std::vector<unsigned> chain(in.lrat_chain.begin(), in.lrat_chain.end());
    // The walk goes from 4 through 3 to 2 and ends at the assumption 1, which enters the clause
    // negated. The root literal 5 contributes its unit id instead of a literal.
    EXPECT_EQ(std::vector<int>(in.clause.begin(), in.clause.end()), std::vector<int>{internal(-1)});
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain.back(), r4->id);
    EXPECT_EQ(chain[2], r3) << "a reason follows the chains of its literals";
    // The ids for 2 and 5 both belong to the literals of one reason. Their mutual order depends on
    // how that clause lists its literals, so they are compared sorted.
    std::vector<unsigned> first_two{chain[0], chain[1]};
    std::sort(first_two.begin(), first_two.end());
    std::vector<unsigned> expected{r2, unit5};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(first_two, expected);
    // The walk was run by hand, so its marks and both lists have to be cleared by hand before the
    // solver is asked anything else.
    in.clear_analyzed_literals();
    in.clause.clear();
    in.lrat_chain.clear();
    EXPECT_TRUE(s.failed(1));
    EXPECT_TRUE(s.failed(4));
}

TEST(cdst_failed_core, a_failed_constraint_keeps_one_chain_per_literal_and_the_same_core_with_or_without_chains) {
    for (const char* lrat : {"false", "true"}) {
        SCOPED_TRACE(std::string("lrat ") + lrat);
        cdst_env env(std::map<std::string, std::string>{{"cdst.lrat_use", lrat}});
        cd_solver s;
        s.init();
        s.add_clause(-1, 2);
        s.add_clause(-1, 3);
        s.add_clause(4, 5);
        s.assume(1);
        s.assume(4);
        s.constrain(-2);
        s.constrain(-3);
        // The 0 closes the constraint, as it does a clause; until then it is incomplete.
        s.constrain(0);
        // Assuming 1 forces 2 by -1 2 and 3 by -1 3, which falsifies both literals of the
        // constraint. The assumption 4 merely satisfies 4 5.
        ASSERT_EQ(s.solve(), unsat);
        EXPECT_TRUE(s.constraint_failed());
        EXPECT_TRUE(s.failed(1));
        EXPECT_FALSE(s.failed(4)) << "4 plays no part";
        const auto& chains = s.get_internal()->constraint_chains;
        if (std::string(lrat) == "true") {
            ASSERT_EQ(chains.size(), 2u);
            for (const auto& chain : chains) EXPECT_EQ(chain.size(), 1u) << "the one reason of the literal";
            // The two literals are refuted by different clauses, so equal ids would mean that one
            // chain had been stored twice.
            EXPECT_NE(chains[0][0], chains[1][0]);
        } else {
            EXPECT_TRUE(chains.empty());
        }
    }
}

}  // namespace
