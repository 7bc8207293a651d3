// The progress table of the loops and the solve reports: exact texts,
// levels, counted lines and the headers they bring.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/kova/simplex/tests/simplex_test_support.h"

namespace zb::kova::testing {
namespace {

// Compared with whole log entries by equality, so one dash more or less in the table's rule breaks
// the header test. A header is the title line between two of these.
const char* const separator = "|----------------------------------------------------------------------------|------------";

// Columns are {lower, upper, cost} and rows {left, right, cells}: x0 + 2 x1 <= 4 and x0 + x1 = 3
// with both columns at least 0. The report test's counts and its infeasibility of 3 follow from
// these numbers.
tiny_lp small_lp() {
    // Row 1 is an equality: its logical is fixed.
    return tiny_lp{false,
                   {{0, inf, -1}, {0, inf, -2}},
                   {{-inf, 4, {{0, 1}, {1, 2}}}, {3, 3, {{0, 1}, {1, 1}}}}};
}

// Returns copies, so a result stays usable after the log is reset. Entries of other modules are
// dropped, which lets the tests demand exact entry counts.
std::vector<zb::testing::log_entry> kova_entries(kova_env& env) {
    std::vector<zb::testing::log_entry> out;
    for (const auto& e : env.log().entries())
        if (e.module == zb::logs::module_type::kova) out.push_back(e);
    return out;
}

TEST(simplex_log, header_then_lines_at_their_levels) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}, {"kova.iter_display_frequency", "3"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, small_lp()));
    solver.phase = 1;
    env.log().reset();
    // ~0ull stands for no variable in either index argument. The last argument forces a header,
    // which gives three entries but raises the line count by one.
    solver.print_iteration(2, ~0ull, ~0ull, "", true);
    std::vector<zb::testing::log_entry> lines = kova_entries(env);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, separator);
    EXPECT_EQ(lines[1].text, "| iteration |      infeasibilities_sum |   leave_var |   enter_var |   phase | reason");
    EXPECT_EQ(lines[2].text, separator);
    EXPECT_EQ(solver.log_line_count, 1u);

    struct line_case {
        // The cases share one solver and count_after is cumulative, starting from the 1 left by
        // the header, so their order matters. Iteration 1 is no multiple of 3 and leaves the count
        // at 1; iteration 3 raises it to 2.
        unsigned long long iteration;
        unsigned long long leaving;
        const char* reason;
        zb::logs::level_type level;
        unsigned long long count_after;
    };
    // Frequency 3: iterations 0 and 3 and refresh lines (leaving -1) are counted.
    const line_case cases[] = {
        {1, 4, "", zb::logs::level_type::debug, 1},
        {3, 4, "", zb::logs::level_type::info, 2},
        {4, ~0ull, "norm", zb::logs::level_type::info, 3},
    };
    solver.phase = 2;
    for (const line_case& c : cases) {
        // Emptied for each case, so that a size of 1 means this call wrote a line and no header
        // came with it.
        env.log().reset();
        solver.iteration_count = c.iteration;
        solver.print_iteration(2, c.leaving, 1, c.reason, false);
        lines = kova_entries(env);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        EXPECT_EQ(solver.log_line_count, c.count_after);
    }
    // The vector still holds the entry of the last case: iteration 4, the missing leaving variable
    // shown as -1, entering variable 1. Loop argument 2 in phase 2 gives "dual-2".
    EXPECT_EQ(lines[0].text, std::string("|         4                0.000000000            -1             1    dual-2 | norm"));
    // Primal phase-one lines carry the loop text "prim" and phase 1.
    env.log().reset();
    solver.phase = 1;
    solver.iteration_count = 6;
    solver.print_iteration(1, 2, 3, "", false);
    lines = kova_entries(env);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("    prim-1 | "), std::string::npos);
}

TEST(simplex_log, a_header_every_thirty_counted_lines) {
    kova_env env;
    // With frequency 1 each iteration number is a multiple of it, so all 60 calls below advance
    // the count that triggers headers.
    env.set({{"kova.iter_display_frequency", "1"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, small_lp()));
    solver.phase = 2;
    env.log().reset();
    solver.print_iteration(2, ~0ull, ~0ull, "", true);
    for (unsigned long long k = 0; k < 60; ++k) {
        solver.iteration_count = k;
        solver.print_iteration(2, 3, 1, "", false);
    }
    // Counted lines 1..61: headers at counts 0, 30 and 60 (each header counts too).
    std::size_t headers = 0;
    // rfind from position 0 is a prefix test. The rules around a title do not match it, so a
    // header adds one, not three.
    for (const auto& e : kova_entries(env))
        if (e.text.rfind("| iteration |", 0) == 0) ++headers;
    EXPECT_EQ(headers, 3u);
}

TEST(simplex_log, nothing_is_written_without_solution_progress) {
    kova_env env;
    env.set({{"kova.show_solution_progress", "false"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, small_lp()));
    env.log().reset();
    // A forced header and a refresh line are the two kinds of call that would be counted at any
    // iteration number; with progress off, neither writes or moves the count.
    solver.print_iteration(2, ~0ull, ~0ull, "", true);
    solver.print_iteration(2, ~0ull, ~0ull, "check", false);
    EXPECT_TRUE(kova_entries(env).empty());
    EXPECT_EQ(solver.log_line_count, 0u);
}

TEST(simplex_log, variable_names_come_from_the_storage) {
    kova_env env;
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, small_lp()));
    EXPECT_STREQ(solver.get_variable_name(1).c_str(), "x1");
    // Two columns and two logicals make four variables, so index 12 lies past them and gets a name
    // built from the index.
    EXPECT_STREQ(solver.get_variable_name(12).c_str(), "var_12");
}

TEST(simplex_log, reports_of_the_prepared_model) {
    kova_env env;
    env.set({{"kova.initial_basis_rule", "none"}});
    simplex_solver solver;
    ASSERT_TRUE(prepare(solver, small_lp()));
    env.log().reset();
    solver.section("solving");
    EXPECT_TRUE(env.contains("----- ------------------------------ [SECTION = solving] -----------------------------------"));
    solver.log_basic_variable_statistics();
    // All-logical basis at x = 0: the logical of row 0 lies inside [-4, +inf);
    // the equality row's logical is fixed at -3 and sits at 0.
    EXPECT_TRUE(env.contains("A matrix: 2 rows, 2 (4) columns, 4 non-zero cells"));
    EXPECT_TRUE(env.contains("Basic slack variables     = 2"));
    EXPECT_TRUE(env.contains("Basic fixed variables     = 1"));
    // The equality row's logical should be -3 but sits at 0. It therefore counts as fixed and as
    // infeasible, and not as at its bound; the other logical, 0 against a lower bound of -4, is
    // strictly inside.
    EXPECT_TRUE(env.contains("Basic infeasibl variables = 1"));
    EXPECT_TRUE(env.contains("Basic variables at bound  = 0"));
    EXPECT_TRUE(env.contains("Basic free variables      = 0"));
    EXPECT_TRUE(env.contains("Super-basic variables     = 0"));
    solver.problem_status = problem_status_type::init;
    solver.show_deviations();
    EXPECT_TRUE(env.contains("Current status            = init (7)"));
    // The violation is |0 - (-3)| = 3. The residual below is a separate measure and is 0, because
    // x = 0 with zero logicals satisfies the row equations exactly.
    EXPECT_TRUE(env.contains("Primal infeasib (bounds)  = 3.000000000000e+00"));
    EXPECT_TRUE(env.contains("Primal residual           = 0.000000000000e+00"));
}

}  // namespace
}  // namespace zb::kova::testing
