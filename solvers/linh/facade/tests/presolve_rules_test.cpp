// Each presolve rule on a tiny LP built to trigger it: the rule must leave
// its record on the postsolve stack, and the reduced LP's optimum carried
// back must be optimal in the original LP with a basis that the simplex
// method accepts without an iteration.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "solvers/linh/facade/tests/presolve_round_trip.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using presolve::HgPostsolveStack;
using Reduction = HgPostsolveStack::ReductionType;
using testing::denseLp;
using testing::kInf;

// Runs a table of tiny LPs through presolve, simplex and postsolve, one parameterized test per
// entry. An entry pairs an LP with the record type expected on the stack and a hook that adjusts
// the options before presolve runs. The test parameter is an index into the table, which is
// rebuilt on each call, so its order must stay the same between calls. The expected type only has
// to be among the records, and a presolve status other than reduced or reduced to empty stops the
// test before the optimality checks.
struct RuleCase {
    const char* name;
    HgLp lp;
    Reduction expected;
    std::function<void(HgOptions&)> setOptions;
};

std::vector<RuleCase> ruleCases() {
    std::vector<RuleCase> cases;
    auto none = [](HgOptions&) {};
    // The zero row has activity 0, which lies within [0, 1], so it holds for every x and y.
    cases.push_back({"empty_row", denseLp({1, 2}, {0, 0}, {4, 4}, {0, 2}, {1, kInf}, {{0, 0}, {1, 1}}),
                     Reduction::kRedundantRow, none});
    // 2x <= 4 involves x alone, so it is the same as the bound x <= 2, tighter than the column's
    // own 10.
    cases.push_back({"singleton_row", denseLp({-1, 1}, {0, 0}, {10, 10}, {-kInf, 1}, {4, kInf}, {{2, 0}, {1, 1}}),
                     Reduction::kSingletonRow, none});
    // With both columns in [0, 1] the first row reaches at most 2, far below 100.
    cases.push_back({"redundant_row", denseLp({1, 1}, {0, 0}, {1, 1}, {-kInf, 1}, {100, kInf}, {{1, 1}, {1, 2}}),
                     Reduction::kRedundantRow, none});
    // The third column is in no row and costs 1, so it settles at its lower bound 1.
    cases.push_back({"empty_column", denseLp({1, 2, 1}, {0, 0, 1}, {5, 5, 3}, {1}, {kInf}, {{1, 1, 0}}),
                     Reduction::kFixedCol, none});
    cases.push_back({"fixed_column", denseLp({1, 1}, {2, 0}, {2, 10}, {3, -5}, {kInf, 5}, {{1, 1}, {1, -1}}),
                     Reduction::kFixedCol, none});
    // Raising the first column costs 1 and tightens both rows, so its lower bound 0 is optimal.
    cases.push_back({"dominated_column",
                     denseLp({1, -1, 1}, {0, 0, 0}, {5, 3, 5}, {-kInf, 1}, {4, kInf}, {{1, 1, 1}, {-1, 1, 2}}),
                     Reduction::kFixedCol, none});
    // x + y >= 2 is met only with both columns at their upper bound 1, so the row fixes them.
    cases.push_back({"forcing_row",
                     denseLp({1, 1, -1}, {0, 0, 0}, {1, 1, 10}, {2, -kInf, -kInf}, {kInf, 5, 8},
                             {{1, 1, 0}, {1, 0, -1}, {0, 1, 1}}),
                     Reduction::kForcingRow, none});
    // The free third column costs nothing and appears only in the equality, which gives it as 3 -
    // x - y.
    cases.push_back({"free_column_substitution",
                     denseLp({1, 1, 0}, {0, 0, -kInf}, {3, 3, kInf}, {3, 1}, {3, kInf}, {{1, 1, 1}, {1, 2, 0}}),
                     Reduction::kFreeColSubstitution, none});
    // The equality x - y = 0 has two entries, so one column can replace the other.
    cases.push_back({"doubleton_equation",
                     denseLp({1, 1, 1}, {0, 0, 0}, {kInf, kInf, kInf}, {0, 4, 1}, {0, kInf, kInf},
                             {{1, -1, 0}, {0, 1, 1}, {0, 0, 1}}),
                     Reduction::kDoubletonEquation, none});
    // The third equation is the sum of the first two, on the left (2, 0, 2) and on the right 3 = 2
    // + 1.
    cases.push_back({"dependent_equations",
                     denseLp({1, 2, 3}, {0, 0, 0}, {5, 5, 5}, {2, 1, 3}, {2, 1, 3}, {{1, 1, 1}, {1, -1, 1}, {2, 0, 2}}),
                     Reduction::kRedundantRow, [](HgOptions& o) { o.presolve_rule_off = 1 << 13; }});
    // The last column appears in two rows, but the equality keeps it at 5 - x - y, within [-1, 5],
    // so its bounds of -100 and 100 never bind.
    cases.push_back({"aggregator",
                     denseLp({1, 1, 1, 0.5}, {0, 0, 0, -100}, {3, 3, 3, 100}, {5, 1, -2}, {5, kInf, 2},
                             {{1, 1, 0, 1}, {2, 0, -1, 1}, {1, -1, 1, 0}}),
                     Reduction::kFreeColSubstitution, none});
    // The second row is twice the first; scaled down it reads x + y <= 3, which is tighter than 4.
    cases.push_back({"parallel_rows",
                     denseLp({-1, -2}, {0, 0}, {10, 10}, {-kInf, -kInf, 2}, {4, 6, kInf}, {{1, 1}, {2, 2}, {1, 3}}),
                     Reduction::kDuplicateRow, none});
    // The first two columns agree in cost and entries, so only their sum, within [0, 6], matters.
    cases.push_back({"parallel_columns",
                     denseLp({-1, -1, 0.5}, {0, 0, 0}, {3, 3, 5}, {-kInf, 1}, {4, kInf}, {{1, 1, 1}, {2, 2, -1}}),
                     Reduction::kDuplicateColumn, none});
    // Subtracting the equality from the second row cancels three entries and creates one, leaving
    // two nonzeros instead of four.
    cases.push_back({"sparsify",
                     denseLp({1, 2, 1, 1, -1}, {0, 0, 0, 0, 0}, {4, 4, 4, 4, 3}, {4, -kInf, 3}, {4, 6, kInf},
                             {{1, 1, 1, 1, 0}, {1, 1, 1, 0, 2}, {1, 2, 3, 4, 5}}),
                     Reduction::kEqualityRowAdditions,
                     [](HgOptions& o) { o.lp_presolve_requires_basis_postsolve = false; }});
    // The first two columns appear only in the first row. The cheaper one goes to its bound 4, and
    // the other takes the remaining 6 of the 10.
    cases.push_back(
        {"column_stuffing_rule_test",
         denseLp({-3, -1, 0.5, 1}, {0, 0, 0, 0}, {4, 8, 2, 5}, {-kInf, 1}, {10, kInf}, {{1, 1, 1, 0}, {0, 0, 1, 1}}),
         Reduction::kFixedCol, [](HgOptions& o) { o.presolve_rule_test = 18; }});
    // The third column is a costless slack in [0, 1], so x + y - z = 4 becomes 4 <= x + y <= 5.
    cases.push_back({"slack_removal",
                     denseLp({1, 2, 0, 1}, {0, 0, 0, 0}, {5, 5, 1, 5}, {4, 1, 0}, {4, 3, 4},
                             {{1, 1, -1, 0}, {1, 0, 0, -1}, {0, 1, 0, 2}}),
                     Reduction::kSlackColSubstitution, [](HgOptions& o) {
                         o.presolve_remove_slacks = true;
                         o.presolve_rule_off = (1 << 8) | (1 << 12);
                     }});
    // Here the slack's coefficient scales its range: x + y = 4 - 2z gives 2 <= x + y <= 4.
    cases.push_back({"slack_removal_with_coefficient_2",
                     denseLp({1, 2, 0, 1}, {0, 0, 0, 0}, {5, 5, 1, 5}, {4, 1, 0}, {4, 3, 4},
                             {{1, 1, 2, 0}, {1, 0, 0, -1}, {0, 1, 0, 2}}),
                     Reduction::kSlackColSubstitution, [](HgOptions& o) {
                         o.presolve_remove_slacks = true;
                         o.presolve_rule_off = (1 << 8) | (1 << 12);
                     }});
    return cases;
}

class presolve_rule : public ::testing::TestWithParam<size_t> {};

TEST_P(presolve_rule, leaves_its_record_and_postsolves_to_an_optimal_basis) {
    linh::testing::linh_log_root root;
    const RuleCase c = ruleCases()[GetParam()];
    HgOptions options;
    options.output_flag = false;
    options.time_limit = 60;
    c.setOptions(options);
    const testing::RoundTrip trip = testing::presolveAndPostsolve(c.lp, options);
    ASSERT_TRUE(trip.presolveStatus == HgPresolveStatus::kReduced ||
                trip.presolveStatus == HgPresolveStatus::kReducedToEmpty);
    std::string recorded;
    for (const Reduction type : trip.reductions) recorded += std::to_string(static_cast<int>(type)) + " ";
    EXPECT_TRUE(trip.hasReductionType(c.expected)) << "records: " << recorded;
    // Fresh options keep the case's presolve settings out of the direct and clean-up solves.
    HgOptions solveOptions;
    solveOptions.output_flag = false;
    testing::expectOptimalInOriginal(c.lp, trip, solveOptions);
}

INSTANTIATE_TEST_SUITE_P(rules, presolve_rule, ::testing::Range<size_t>(0, ruleCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             // GoogleTest builds the test name from this, so case names must be
                             // unique and use only letters, digits and underscores.
                             return std::string(ruleCases()[param.param].name);
                         });

}  // namespace
}  // namespace linh
