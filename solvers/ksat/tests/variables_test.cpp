// Variables of an instance: import order, table growth, activation, fixing
// and elimination with their flags.

#include <gtest/gtest.h>

#include <random>

#include "core/testing/test_root.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

// Reaches the variable tables of an instance for these tests.
struct variable_access {
    // Held by reference, so the solver must outlive this accessor.
    ksat_solver& s;
    // Not a pure lookup: the first use of an external variable creates it, so the order of calls
    // can decide the internal numbers. After elimination both signs give INVALID_LIT, which is no
    // index into the tables.
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    std::uint32_t size() const { return s.m_size; }
    std::uint32_t vars() const { return s.m_vars; }
    std::uint32_t active() const { return s.m_active; }
    void enlarge(std::uint32_t n) { s.ksat_enlarge_variables(n); }
    std::uint8_t flags(int elit) { return s.m_flags[lit_idx(lit(elit))]; }
    import_t import_entry(std::size_t e) const { return s.m_imports[e]; }
    bool activate(int elit) { return s.activate_literal(lit(elit)); }
    void fix(int elit) { s.ksat_original_unit(lit(elit)); }
    void eliminate(int elit) { s.ksat_mark_eliminated_variable(lit_idx(lit(elit))); }
    const std::vector<int>& units() const { return s.m_external_units; }
    std::size_t eliminated_values() const { return s.m_eliminated_values.size(); }
    // Calls the marking and the collecting step directly, so a test gets its compaction at a
    // chosen point instead of waiting for the search to reach one.
    void compact() {
        s.ksat_mark_reason_clauses(0, true);
        s.ksat_sparse_collect(true, 0);
    }
    bool compacting_due() const { return s.ksat_compacting(); }
    // Returned by reference so that a test can fill the solver's own buffer and then print it.
    std::vector<lit_t>& resolvents() { return s.m_resolvents; }
    extension_store& extension() { return s.m_extension; }
    // Follows the m_next links from the front of the queue until a negative index ends the list.
    // The cast to a signed index lets the links and the wanted variable be compared directly.
    bool queued(int elit) {
        const auto idx = static_cast<std::int32_t>(lit_idx(lit(elit)));
        for (std::int32_t i = s.m_queue_first; i >= 0; i = s.m_next[static_cast<std::uint32_t>(i)]) {
            if (i == idx) return true;
        }
        return false;
    }
};

}  // namespace kis

namespace {

using kis::variable_access;
namespace vf = kis::var_flag;

// A literal is twice its variable index, plus one when negative. The same two imports, 7 and then
// -3, run under both settings to show how the index is chosen.
TEST(ksat_variables, import_order_follows_the_tumble_setting) {
    for (const bool tumble : {true, false}) {
        auto solver = ksat_test::make_solver({{"ksat.tumble_use", tumble ? "true" : "false"}});
        variable_access a{*solver};
        const kis::lit_t l7 = a.lit(7);
        const kis::lit_t l3 = a.lit(-3);
        if (tumble) {
            // Indices follow the order of first use: 7 gets index 0 and literal 0, -3 gets index 1
            // and literal 2 * 1 + 1 = 3.
            EXPECT_EQ(l7, 0u);
            EXPECT_EQ(l3, 3u);
            EXPECT_EQ(a.vars(), 2u);
        } else {
            // The index is the external number minus one: 7 gives 2 * 6 = 12 and -3 gives 2 * 2 +
            // 1 = 5. Importing 7 therefore brings in all seven variables, though only two were
            // named.
            EXPECT_EQ(l7, 12u);
            EXPECT_EQ(l3, 5u);
            EXPECT_EQ(a.vars(), 7u);
        }
        // The table is indexed by the external number itself, which starts at 1, so entry 0 stays
        // zero.
        EXPECT_EQ(a.import_entry(0).word, 0u);
        EXPECT_TRUE(a.import_entry(7).imported());
        EXPECT_EQ(a.import_entry(7).lit(), l7);
    }
}

TEST(ksat_variables, tables_grow_by_doubling) {
    struct growth_case {
        std::uint32_t start, target, expected;
    };
    // An empty table takes exactly the target size (0 to 5 gives 5). The others grow to a power of
    // two: 3 to 4 gives 4 rather than 6, and 8 to 9 gives 16.
    const growth_case cases[] = {{0, 1, 1}, {1, 2, 2}, {3, 4, 4}, {8, 9, 16}, {0, 5, 5}};
    for (const auto& c : cases) {
        auto solver = ksat_test::make_solver();
        variable_access a{*solver};
        if (c.start != 0) a.enlarge(c.start);
        ASSERT_EQ(a.size(), c.start);
        a.enlarge(c.target);
        EXPECT_EQ(a.size(), c.expected) << c.start << " -> " << c.target;
        // The variable count is the target even where the tables have room to spare, as with 9
        // variables in 16 slots.
        EXPECT_EQ(a.vars(), c.target);
    }
}

TEST(ksat_variables, activation_fixing_and_elimination) {
    // Declared before the root and the solver, so it is destroyed after them and the pointer in
    // the service table stays valid while they live.
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    auto solver = ksat_test::make_solver();
    variable_access a{*solver};
    a.lit(1);
    a.lit(2);
    a.lit(3);
    EXPECT_EQ(a.active(), 3u);
    EXPECT_EQ(a.flags(1), vf::active | vf::eliminate | vf::subsume);
    EXPECT_TRUE(a.activate(1));  // already active: nothing changes
    EXPECT_EQ(a.active(), 3u);

    a.fix(-2);
    // The mask leaves the other flags open: fixing must set one of these two bits and clear the
    // other.
    EXPECT_EQ(a.flags(2) & (vf::active | vf::fixed), vf::fixed);
    EXPECT_EQ(a.active(), 2u);
    EXPECT_FALSE(a.queued(2));
    // The unit is recorded as an external literal with its sign, not as the internal one.
    EXPECT_EQ(a.units(), std::vector<int>{-2});
    EXPECT_EQ(solver->stats().value(kis::stat_id::units), 1u);

    a.eliminate(3);
    EXPECT_EQ(a.active(), 1u);
    EXPECT_EQ(a.eliminated_values(), 1u);
    // The import entry now marks the variable as eliminated, so neither sign can bring it back
    // through an import.
    EXPECT_EQ(a.lit(3), kis::INVALID_LIT);
    EXPECT_EQ(a.lit(-3), kis::INVALID_LIT);
    EXPECT_TRUE(a.import_entry(3).eliminated());
    EXPECT_FALSE(a.queued(3));
}

TEST(ksat_variables, compaction_collapses_root_units_onto_one_variable) {
    // 1, 2 and -3 are units; 4 is implied by them; 5..9 stay.
    const ksat_test::clauses cnf = {{1},      {2},         {-3},        {-1, -2, 3, 4}, {5, 6, 7}, {-5, -6, 8},
                                    {6, 8, 9}, {-7, -8, -9}, {-4, 5, 9}, {4, 7, -9},     {3, 6, -8}};
    auto solver = ksat_test::make_solver();
    ASSERT_TRUE(ksat_test::load(*solver, cnf));
    variable_access a{*solver};
    EXPECT_EQ(a.vars(), 9u);
    // Nine variables less the four fixed at the root: the three units, and 4, the last literal of
    // (-1 -2 3 4) that is not false.
    EXPECT_EQ(a.active(), 5u);
    EXPECT_TRUE(a.compacting_due());
    a.compact();
    // The five active variables keep one each and the four fixed ones share a single extra one,
    // which makes six.
    EXPECT_EQ(a.vars(), a.active() + 1);
    EXPECT_EQ(solver->stats().value(kis::stat_id::compacted), 1u);
    // Every fixed external variable imports to the one true literal.
    const kis::lit_t t = a.import_entry(1).lit();
    EXPECT_EQ(a.import_entry(2).lit(), t);
    // 3 is false at the root, so it maps to the negation of the shared true literal.
    EXPECT_EQ(a.import_entry(3).lit(), kis::lit_not(t));
    EXPECT_EQ(a.import_entry(4).lit(), t);
    EXPECT_EQ(solver->get_ksat_value(1), 1);
    // The value comes back as the external literal that is true, so asking for -3 gives -3 itself.
    EXPECT_EQ(solver->get_ksat_value(-3), -3);
    // The clause (3 6 -8) lost its false literal and is binary now; the search still works.
    ASSERT_EQ(solver->ksat_solve(), ksat_test::brute_force(cnf));
    EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
}

// Each formula is solved twice with settings that differ only in ksat.compact_gc_use. The 18
// rounds go through the values 0 to 5 of round % 6 three times.
TEST(ksat_variables, compacting_runs_keep_search_sound) {
    // Seeded formulas with units, reduced and compacted often, in every mode:
    // the status agrees with a run that never compacts, models satisfy the formula.
    std::mt19937 rng(23);
    std::uint64_t compactions = 0;
    for (int round = 0; round < 18; ++round) {
        ksat_test::clauses cnf = ksat_test::random_3cnf(rng, 70, 300);
        // The positive units lie in 1..7 and the negative ones in -9..-13, so the two never
        // contradict each other directly.
        cnf.push_back({1 + round % 7});
        cnf.push_back({-(9 + round % 5)});
        // Zero is neither 10 (satisfiable) nor 20 (unsatisfiable), so a missing result cannot pass
        // for an answer.
        std::uint8_t results[2] = {0, 0};
        for (const bool compact : {true, false}) {
            auto solver = ksat_test::make_solver({{"ksat.reduce_init_interval", "2"},
                                                  {"ksat.reduce_interval", "2"},
                                                  {"ksat.compact_lim", "1"},
                                                  {"ksat.compact_gc_use", compact ? "true" : "false"},
                                                  {"ksat.search_time_limit", "60"}},
                                                 static_cast<std::uint8_t>(round % 6));
            ASSERT_TRUE(ksat_test::load(*solver, cnf));
            const std::uint8_t result = solver->ksat_solve();
            results[compact ? 0 : 1] = result;
            if (result == 10) {
                EXPECT_TRUE(ksat_test::satisfies(*solver, cnf)) << round;
            }
            if (compact) compactions += solver->stats().value(kis::stat_id::compacted);
        }
        EXPECT_EQ(results[0], results[1]) << round;
        // Needed beside the comparison above, which two runs without an answer could also pass.
        EXPECT_TRUE(results[0] == 10 || results[0] == 20) << round;
    }
    // Without enough compactions the two settings would behave alike and their agreement would
    // prove nothing.
    EXPECT_GT(compactions, 5u);
}

TEST(ksat_variables, log_texts_of_literals_and_clauses) {
    auto solver = ksat_test::make_solver();
    variable_access a{*solver};
    // The order of these imports fixes the numbers in the texts below: 5 becomes literal 0, -7
    // becomes 3 and 2 becomes 4.
    const kis::lit_t l1 = a.lit(5), l2 = a.lit(-7), l3 = a.lit(2);
    solver->set_log_level(1);
    EXPECT_EQ(solver->lit_to_string(l2), "3");
    solver->set_log_level(2);
    EXPECT_EQ(solver->lit_to_string(l2), "3(-7)");
    a.fix(-7);
    // Once assigned, a literal also shows its value and level: -7 is true (1) on level 0.
    EXPECT_EQ(solver->lit_to_string(l2), "3(-7)=1@0");
    EXPECT_EQ(solver->var_to_string(0), "{ var<0> = lit<0(5)> }");
    const kis::lit_t lits[] = {l1, l2, l3};
    EXPECT_EQ(solver->lits_to_log_string(3, lits, "m"), "{0} m:  <size=3> clause: 0(5), 3(-7)=1@0, 4(2)");
    EXPECT_EQ(solver->lits_to_log_string(0, nullptr, "m"), "{0} m:  <size=0> clause:(lits=empty)");
    // INVALID_LIT closes each class, so the five entries hold three literals in two classes.
    const kis::lit_t part[] = {l1, l3, kis::INVALID_LIT, l2, kis::INVALID_LIT};
    EXPECT_EQ(solver->litpart_to_log_string(5, part, "p"),
              "{0} p: <3> literals <2> classes literal partition [  0(5) 4(2) | 3(-7)=1@0 ]");
    EXPECT_EQ(solver->binary_to_log_string(l1, l3, "b"), "{0} b: binary clause { 0(5), 4(2) }");
    solver->set_log_level(0);
    EXPECT_EQ(solver->litset_to_log_string(3, lits, "s"), "");
    // Long texts are cut, never refused.
    std::vector<int> many(1000, 123456);
    // A thousand six-digit numbers need over 6000 characters, so this length shows the cut.
    EXPECT_EQ(solver->ints_to_log_string(many.size(), many.data(), "x").size(), 2042u);
}

// The resolvent buffer and runs of the extension stack (31-bit signed
// literals, the first with its position); no entries give a warning and
// the empty text.
TEST(ksat_variables, log_texts_of_resolvents_and_extensions) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    auto solver = ksat_test::make_solver();
    variable_access a{*solver};
    // With only two imports here, 2 becomes literal 2, not 4 as in the test before.
    const kis::lit_t l1 = a.lit(5), l3 = a.lit(2);
    solver->set_log_level(2);
    EXPECT_EQ(solver->resolvent_to_log_string("r"), "{0} r:  <size=0> resolvent(lits=empty)");
    a.resolvents() = {l1, l3};
    EXPECT_EQ(solver->resolvent_to_log_string("r"), "{0} r:  <size=2> resolvent 0(5), 2(2)");

    kis::extension_store& ext = a.extension();
    ext.push_witness(5);
    ext.push_clause(-7);
    // This and the next witness are the ends of the 31-bit signed range, 2^30 - 1 and -2^30; they
    // must come back with sign and value intact.
    ext.push_clause(1073741823);
    ext.push_witness(-1073741824);
    ext.push_clause(3);
    // Taken after the last push, so no later growth can move the entries under this pointer.
    const kis::extension_t* stack = ext.stack.data();
    struct text_case {
        std::size_t first, size;
        const char* expected;
    };
    // The number in brackets is the place in the whole stack, not in the run: a run that starts at
    // entry 3 prints extend[3].
    const text_case cases[] = {
        {0, 3, "{0} e: { extend[0] 5 : -7 1073741823 }"},
        {3, 1, "{0} e: { extend[3] -1073741824 }"},
        {3, 2, "{0} e: { extend[3] -1073741824 : 3 }"},
        {1, 0, ""},
    };
    for (const text_case& c : cases) {
        // Clears the captured messages so that a warning from one case cannot count for the next.
        log.reset();
        EXPECT_EQ(solver->extensions_to_log_string(c.size, stack + c.first, "e"), c.expected) << c.expected;
        const bool warned = log.contains("{0} e: <extensions> is empty.");
        EXPECT_EQ(warned, c.size == 0) << c.expected;
        if (warned) {
            EXPECT_EQ(log.level_of("{0} e: <extensions> is empty."), zb::logs::level_type::warning);
        }
    }
}

}  // namespace
