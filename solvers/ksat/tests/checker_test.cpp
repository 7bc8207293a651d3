// The internal clause checker: its own propagation, storing and removal of
// lines, growth of its tables, and the checks it makes while a solver
// instance runs in debug mode.

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "core/testing/test_root.h"
#include "solvers/ksat/core/checker.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace {

using ksat_test::clauses;
using kis::stat_id;

struct checker_fixture : ::testing::Test {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    std::unique_ptr<zb::testing::test_root> root;
    std::unique_ptr<kis::checker_t> checker;

    void SetUp() override {
        services.log_manager = &log;
        root = std::make_unique<zb::testing::test_root>(services);
        std::array<std::uint32_t, 32> nonces{};
        for (std::uint32_t k = 0; k < nonces.size(); ++k) nonces[k] = 2654435761u * (k + 1) | 1u;
        checker = std::make_unique<kis::checker_t>(nonces);
    }
    void line(const std::vector<int>& lits) {
        checker->begin_line();
        for (int e : lits) checker->push_external(e);
    }
    void add(const std::vector<int>& lits) {
        line(lits);
        checker->add_line();
    }
    bool check_and_add(const std::vector<int>& lits) {
        line(lits);
        return checker->check_and_add_line();
    }
    bool remove(const std::vector<int>& lits) {
        line(lits);
        return checker->remove_current_line();
    }
    std::int8_t value(int e) const { return checker->value(kis::checker_t::import_lit(e)); }
};

TEST_F(checker_fixture, literal_encoding_round_trips) {
    for (int e : {1, -1, 2, -7, 1000000, -2147483647}) {
        EXPECT_EQ(kis::checker_t::export_lit(kis::checker_t::import_lit(e)), e);
    }
    EXPECT_EQ(kis::checker_t::import_lit(-3), 5u);
}

TEST_F(checker_fixture, derived_lines_are_checked_by_propagation) {
    add({1, 2});
    add({-2, 3});
    add({-1, 3});
    EXPECT_TRUE(check_and_add({3}));  // both cases of 1 or 2 give 3
    EXPECT_EQ(value(3), 1);           // a unit is assigned at the root, not stored
    EXPECT_EQ(checker->hashed, 3u);

    EXPECT_FALSE(check_and_add({-3, 4}));
    EXPECT_TRUE(log.contains("Failed to check clause: { -3 4 }"));
    EXPECT_EQ(checker->failed, 1u);
    // The failed check left the assignment as it was and still stored the line.
    EXPECT_EQ(value(4), 1);  // (-3 4) with 3 true propagates at the root
    EXPECT_EQ(value(1), 0);
    EXPECT_EQ(value(2), 0);
    EXPECT_EQ(checker->checked, 2u);
    EXPECT_EQ(checker->unchecked, 3u);
}

TEST_F(checker_fixture, lines_are_found_in_any_order_and_removed_once) {
    add({1, 2, 3});
    add({-1, 4, 5});
    EXPECT_TRUE(remove({3, 1, 2}));
    EXPECT_EQ(checker->removed, 1u);
    EXPECT_EQ(checker->hashed, 1u);
    EXPECT_FALSE(remove({2, 3, 1}));
    EXPECT_TRUE(log.contains("Error: trying to remove non-existing clause [size = 3]: { 1 2 3 }"));
    // The removed line no longer propagates: -4 and -5 force -1 only.
    EXPECT_FALSE(check_and_add({2, 3, -4}));
}

// A line the solver holds twice (a duplicate original clause, or a clause
// derived again) is two stored copies: removing one leaves the other found,
// watched and propagating, whichever literals each copy watches by then.
TEST_F(checker_fixture, a_line_stored_twice_survives_removal_of_one_copy) {
    add({1, 2, 3});
    line({1, 4});
    EXPECT_FALSE(checker->check_line());  // -1 moves the first copy's watch away from 1
    add({3, 2, 1});
    EXPECT_EQ(checker->hashed, 2u);
    EXPECT_TRUE(remove({2, 1, 3}));
    // Any two false literals of the remaining copy force the third, and each
    // of its literals implies 5.
    add({-1, 5});
    add({-2, 5});
    add({-3, 5});
    for (const std::vector<int>& implied : {std::vector<int>{1, 2, 5}, {1, 3, 5}, {2, 3, 5}, {1, 2, 3}}) {
        line(implied);
        EXPECT_TRUE(checker->check_line()) << implied[0] << " " << implied[1] << " " << implied[2];
    }
    EXPECT_TRUE(remove({1, 2, 3}));
    EXPECT_EQ(checker->hashed, 3u);
    EXPECT_FALSE(remove({1, 2, 3}));
    EXPECT_TRUE(log.contains("Error: trying to remove non-existing clause [size = 3]: { 1 2 3 }"));
    line({1, 2, 5});
    EXPECT_FALSE(checker->check_line());
}

TEST_F(checker_fixture, tautologies_and_satisfied_lines_are_not_stored) {
    add({1});
    add({2, -2, 3});
    add({1, 4});
    EXPECT_EQ(checker->hashed, 0u);
    const std::size_t before = log.entries().size();
    EXPECT_TRUE(remove({2, -2, 3}));
    EXPECT_TRUE(remove({4, 1}));
    EXPECT_EQ(log.entries().size(), before);
    EXPECT_FALSE(remove({5}));
    EXPECT_TRUE(log.contains("checker can not remove unassigned unit 5"));
    EXPECT_FALSE(remove({-1}));
    EXPECT_TRUE(log.contains("consistent checker can not remove falsified unit -1"));
}

TEST_F(checker_fixture, empty_line_not_implied_fails_with_a_warning) {
    add({1, 2});
    EXPECT_FALSE(check_and_add({}));
    EXPECT_TRUE(log.contains("Failed to check clause: { }"));
    EXPECT_TRUE(checker->inconsistent);  // stored all the same: nothing else is checked
}

TEST_F(checker_fixture, root_conflict_makes_the_checker_inconsistent) {
    add({1, 2});
    add({-1, 3});
    add({-1, -3});
    add({-2});
    EXPECT_FALSE(checker->inconsistent);
    const std::size_t before = log.entries().size();
    // Propagation at the root finds the conflict: implied, but answered false.
    EXPECT_FALSE(check_and_add({}));
    EXPECT_TRUE(checker->inconsistent);
    EXPECT_EQ(log.entries().size(), before);
    EXPECT_FALSE(check_and_add({1}));
    EXPECT_TRUE(remove({1, 2}));  // nothing is removed any more
    EXPECT_EQ(checker->removed, 0u);
    EXPECT_EQ(checker->hashed, 3u);
}

TEST_F(checker_fixture, tables_grow_by_doubling) {
    add({1, 2});
    EXPECT_EQ(checker->size, 2u);
    add({3, 4});
    EXPECT_EQ(checker->size, 4u);
    add({-5, 1});
    EXPECT_EQ(checker->size, 8u);
    EXPECT_EQ(checker->vars, 5u);
    add({40, 1});
    EXPECT_EQ(checker->size, 64u);
    EXPECT_EQ(checker->vars, 40u);
}

TEST(ksat_checker, off_without_debug_mode_or_check_level) {
    auto plain = ksat_test::make_solver({{"ksat.check_level", "2"}});
    EXPECT_FALSE(plain->checker());
    EXPECT_TRUE(plain->ksat_check_and_add_empty());
    EXPECT_TRUE(plain->ksat_check_satisfying_assignment());

    auto unchecked = ksat_test::make_solver({{"ksat.debug_mode_use", "true"}});
    ASSERT_TRUE(unchecked->checker());
    ASSERT_TRUE(ksat_test::load(*unchecked, {{1, 2}, {-1}}));
    EXPECT_TRUE(unchecked->ksat_check_and_add_unit(0));
    EXPECT_EQ(unchecked->checker()->added + unchecked->checker()->unchecked, 0u);
}

TEST(ksat_checker, model_check_of_the_original_clauses) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    const std::map<std::string, std::string> checking = {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "1"}};

    auto sat = ksat_test::make_solver(checking);
    ASSERT_TRUE(ksat_test::load(*sat, {{1, 2}, {-1}, {3, -3}, {2, 2, 4}}));
    ASSERT_EQ(sat->ksat_solve(), 10);
    EXPECT_TRUE(sat->ksat_check_satisfying_assignment());
    EXPECT_TRUE(log.contains("Assignment satisfies all original clauses = 4"));

    // An empty input clause is falsified; a tautology over unassigned variables is not.
    auto unsolved = ksat_test::make_solver(checking);
    ASSERT_TRUE(ksat_test::load(*unsolved, {{5, -5}, {1}, {}}));
    EXPECT_FALSE(unsolved->ksat_check_satisfying_assignment());
    EXPECT_TRUE(log.contains("Error: unsatisfied clause (index = <3>): { }"));
}

// Every learned clause of seeded random runs in every mode passes the
// checker; unsatisfiable runs leave it inconsistent, models satisfy the input.
TEST(ksat_checker, learned_clauses_of_random_runs_are_implied) {
    std::mt19937 rng(77);
    int runs = 0;
    for (std::uint8_t mode = 0; mode <= 5; ++mode) {
        for (int round = 0; round < 5; ++round) {
            const clauses cnf = ksat_test::random_3cnf(rng, 40, 172);
            auto solver = ksat_test::make_solver(
                {{"ksat.debug_mode_use", "true"}, {"ksat.check_level", "1"}, {"ksat.reduce_init_interval", "10"},
                 {"ksat.shrink", std::to_string(round % 4)}},
                mode);
            ASSERT_TRUE(ksat_test::load(*solver, cnf));
            const std::uint8_t result = solver->ksat_solve();
            const kis::checker_t& c = *solver->checker();
            EXPECT_EQ(c.failed, 0u) << int{mode} << " " << round;
            EXPECT_EQ(c.unchecked, cnf.size());
            EXPECT_GE(c.checked, solver->stats().value(stat_id::clauses_learned));
            if (result == 10) {
                EXPECT_TRUE(solver->ksat_check_satisfying_assignment());
            } else {
                ASSERT_EQ(result, 20);
                EXPECT_TRUE(c.inconsistent);
            }
            ++runs;
        }
    }
    EXPECT_EQ(runs, 30);
}

}  // namespace
