/*
 * Checks the value container for an LP solution and the record that describes how a solve ended.
 * Small tables of cases or short call sequences drive each object, and the results are compared
 * with exact values, log entries or texts. A solution counts as usable only when its flag, its
 * values and its objective are all present, so several tests change one of the three and ask
 * again. Two local helpers turn plain lists into the library's vector and back, which lets whole
 * contents be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "model/lp_solution.h"
#include "model/tests/special_values.h"

using zb::result_status;
using zb::lp::lp_solution;
using zb::lp::lp_solution_info;
using zb::testing::inf;
using zb::testing::qnan;

namespace {

zb::math::vec_t<double> vec(const std::vector<double>& values) {
    zb::math::vec_t<double> v(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) v.set(i, values[i]);
    return v;
}

// Copies the entries out through the raw data pointer, so the result stays as it was when the
// solution changes later.
std::vector<double> values_of(const lp_solution& s) {
    const auto& x = s.get_full_x();
    return std::vector<double>(x.get_data(), x.get_data() + x.size());
}

}  // namespace

TEST(lp_solution, fresh_solution_is_empty_and_not_usable) {
    const lp_solution s;
    EXPECT_EQ(s.get_x_size(), 0u);
    EXPECT_FALSE(s.is_valid());
    EXPECT_EQ(s.get_objective_value(), inf);
    EXPECT_EQ(lp_solution::zero, 0.0);
}

TEST(lp_solution, usability_needs_flag_values_and_objective) {
    struct valid_case {
        const char* what;
        unsigned long long size;
        bool flag;
        double objective;
        bool usable;
    };
    // Only +inf stands for a missing objective. The values -inf and NaN leave the solution usable,
    // so a check for a finite objective would break the last two rows.
    const std::vector<valid_case> cases = {
        {"all set", 3, true, 1.5, true},
        {"flag missing", 3, false, 1.5, false},
        {"no values", 0, true, 1.5, false},
        {"no objective", 3, true, inf, false},
        {"objective -inf", 3, true, -inf, true},
        {"objective NaN", 3, true, qnan, true},
    };
    for (const valid_case& c : cases) {
        lp_solution s;
        s.init(c.size);
        s.set_objective_value(c.objective);
        s.set_valid(c.flag);
        EXPECT_EQ(s.is_valid(), c.usable) << c.what;
    }
}

TEST(lp_solution, non_zero_count_uses_two_epsilon) {
    struct count_case {
        std::vector<double> x;
        unsigned long long non_zero;
    };
    // The limit is 2 * 2^-52 = 2^-51, about 4.44e-16, compared by magnitude. So 1e-16 is zero,
    // -5e-16 counts, and a value exactly on the limit is still zero. NaN counts as non-zero.
    const std::vector<count_case> cases = {
        {{}, 0},
        {{0, 0, 0}, 0},
        {{0, 1e-16, -5e-16, 3}, 2},
        {{0x1p-51, -0x1p-51}, 0},
        {{qnan, inf, -1}, 3},
    };
    for (const count_case& c : cases) {
        lp_solution s;
        s.set_full_x(vec(c.x));
        EXPECT_EQ(s.calc_non_zero_x_count(), c.non_zero) << c.x.size();
    }
}

TEST(lp_solution, life_cycle_of_values_flag_and_objective) {
    lp_solution s;
    s.init(3);
    EXPECT_EQ(values_of(s), (std::vector<double>{0, 0, 0}));
    s.set_objective_value(1.5);
    s.set_valid(true);
    EXPECT_TRUE(s.is_valid());
    // Being usable says nothing about the values: three zeros with a flag and an objective make a
    // valid solution.
    EXPECT_EQ(s.calc_non_zero_x_count(), 0u);

    // Entry 1 goes 0, 3, then 3 + 2 = 5, then 5 * 2 = 10.
    s.set_x(1, 3);
    s.add_x(1, 2);
    EXPECT_EQ(s.get_x(1), 5);
    s.mul_x(1, 2);
    EXPECT_EQ(s.get_x(1), 10);

    // Growing appends zeros and shrinking cuts the tail; neither touches the kept entries or the
    // objective.
    s.resize_x(5);
    EXPECT_EQ(values_of(s), (std::vector<double>{0, 10, 0, 0, 0}));
    EXPECT_TRUE(s.is_valid());
    s.resize_x(2);
    EXPECT_EQ(values_of(s), (std::vector<double>{0, 10}));
    EXPECT_EQ(s.get_objective_value(), 1.5);

    // The write to the copy must not reach the source, so entry 0 of the source still reads 0.
    lp_solution copy(s);
    copy.set_x(0, 7);
    EXPECT_EQ(s.get_x(0), 0);
    lp_solution assigned;
    assigned.set(copy);
    EXPECT_EQ(values_of(assigned), (std::vector<double>{7, 10}));
    EXPECT_TRUE(assigned.is_valid());
    // Assigning an object to itself must not empty it before the values are read.
    assigned.set(assigned);
    EXPECT_EQ(values_of(assigned), (std::vector<double>{7, 10}));

    s.clear();
    EXPECT_EQ(s.get_x_size(), 0u);
    EXPECT_EQ(s.get_objective_value(), inf);
    EXPECT_FALSE(s.is_valid());

    // set_full_x marks the values valid but keeps the missing objective value.
    s.init(2);
    s.set_full_x(vec({1, 2}));
    EXPECT_EQ(values_of(s), (std::vector<double>{1, 2}));
    EXPECT_FALSE(s.is_valid());
    // Zero is a real objective value, unlike +inf, so this call is what completes the solution.
    s.set_objective_value(0.0);
    EXPECT_TRUE(s.is_valid());
}

TEST(lp_solution, entry_access_beyond_the_size_is_refused_and_logged) {
    zb::testing::log_capture log;
    lp_solution s;
    s.init(2);
    s.set_x(1, 4);
    // With two entries, index 2 is the first one outside. The read answers 0.0 and the refused
    // writes below leave the values at 0 and 4.
    EXPECT_EQ(s.get_x(2), 0.0);
    s.set_x(2, 9);
    s.add_x(5, 1);
    // The largest 64-bit index would wrap to 0 in a check written as index + 1 > size.
    s.mul_x(~0ull, 3);
    EXPECT_EQ(values_of(s), (std::vector<double>{0, 4}));
    const auto entries = log.entries();
    // Stops the test here on a wrong count, because the lines below index the four entries
    // directly.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].function, "get_x");
    EXPECT_EQ(entries[0].text, "get_x: solution index (2) >= solution size (2)");
    EXPECT_EQ(entries[1].function, "set_x");
    EXPECT_EQ(entries[2].function, "add_x");
    EXPECT_EQ(entries[3].function, "mul_x");
    for (const auto& entry : entries) EXPECT_EQ(entry.level, zb::logs::level_type::error);
}

TEST(lp_solution, entry_access_beyond_the_size_without_a_root_is_safe) {
    // No log capture is created here, yet a refused read still answers 0.0 and a refused write
    // does not grow the vector.
    lp_solution s;
    EXPECT_EQ(s.get_x(0), 0.0);
    s.set_x(0, 1);
    EXPECT_EQ(s.get_x_size(), 0u);
}

TEST(lp_solution_info, defaults_reset_and_copy) {
    lp_solution_info info;
    EXPECT_EQ(info.result_status, result_status::unknown);
    EXPECT_EQ(info.solving_time, 0.0);
    EXPECT_EQ(info.solve_gap, inf);
    EXPECT_EQ(info.dual_bound, -inf);
    EXPECT_EQ(info.total_iterations, 0u);

    info.result_status = result_status::optimum;
    info.solving_time = 2;
    info.solve_gap = 0.1;
    info.dual_bound = 4;
    info.total_iterations = 9;
    lp_solution_info copy;
    copy.set(info);
    EXPECT_EQ(copy.result_status, result_status::optimum);
    EXPECT_EQ(copy.total_iterations, 9u);
    EXPECT_EQ(copy.dual_bound, 4);

    // Resetting the source after the copy shows that the copy holds its own fields: its solving
    // time is still 2 at the end.
    info.reset();
    EXPECT_EQ(info.result_status, result_status::unknown);
    EXPECT_EQ(info.solve_gap, inf);
    EXPECT_EQ(info.dual_bound, -inf);
    EXPECT_EQ(info.total_iterations, 0u);
    EXPECT_EQ(copy.solving_time, 2);
}

TEST(lp_solution_info, summary_line) {
    struct summary_case {
        result_status status;
        double time;
        double gap;
        double bound;
        unsigned long long iterations;
        std::string text;
    };
    // Time is rounded to three decimals, so 1.23456 becomes 1.235. Gap and bound print whole
    // numbers bare (-7) and other numbers with nine decimals (12.5 as 12.500000000). Infinities
    // carry a sign, and a status without a name still shows its number.
    const std::vector<summary_case> cases = {
        {result_status::unknown, 0, inf, -inf, 0,
         "result_status = 0 (UNKNOWN); solving_time = 0.000 (sec); solve_gap = +inf; dual_bound = -inf; "
         "total_LP_iters = 0"},
        {result_status::optimum, 1.23456, 0, 12.5, 40,
         "result_status = 30 (OPTIMUM); solving_time = 1.235 (sec); solve_gap = 0; dual_bound = 12.500000000; "
         "total_LP_iters = 40"},
        {result_status::infeasible, 0.5, 1e-4, -7, 3,
         "result_status = 20 (INFEASIBLE); solving_time = 0.500 (sec); solve_gap = 0.000100000; dual_bound = -7; "
         "total_LP_iters = 3"},
        {static_cast<result_status>(5), 0, qnan, 0, 0,
         "result_status = 5 (wrong_status); solving_time = 0.000 (sec); solve_gap = nan; dual_bound = 0; "
         "total_LP_iters = 0"},
    };
    for (const summary_case& c : cases) {
        lp_solution_info info;
        info.result_status = c.status;
        info.solving_time = c.time;
        info.solve_gap = c.gap;
        info.dual_bound = c.bound;
        info.total_iterations = c.iterations;
        EXPECT_EQ(std::string(info.to_string()), c.text);
    }
}

TEST(lp_solution_info, status_names) {
    // Numbers between and beyond the known ones, such as 5 and 255, must give the fallback text.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "UNKNOWN"},   {10, "FEASIBLE"}, {20, "INFEASIBLE"}, {21, "UNSAT_CORE"}, {22, "UNBOUNDED"},
        {30, "OPTIMUM"},  {101, "ERROR"},   {102, "TIMEOUT"},   {103, "ABORT"},     {5, "wrong_status"},
        {255, "wrong_status"},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(std::string(zb::get_lp_result_status_name(static_cast<result_status>(value))), name) << value;
}
