// The infeasibility analyses of linh_solver: the feasibility relaxation
// (least weighted violation, the incumbent restored) and the irreducible
// infeasible subsystem, checked by re-solves of the subsystem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/solve_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::at;
using testing::denseLp;
using testing::kInf;

// x + y >= 10 with 0 <= x <= 2, 0 <= y <= 3: five units short.
HgLp shortLp() { return denseLp({1, 1}, {0, 0}, {2, 3}, {10}, {kInf}, {{1, 1}}); }
// x >= 3 and x <= 1 as rows, x >= 0.
HgLp crossingRowsLp() { return denseLp({1}, {0}, {kInf}, {3, -kInf}, {kInf, 1}, {{1}, {1}}); }

// One relaxation problem and the least weighted violation it must reach. A negative penalty keeps
// that kind of bound hard. A non-empty per-column or per-row list is passed beside the scalar,
// which those cases leave at -1. The violation is penalty times distance, not bare distance: with
// rows at 0.5, five missing units cost 2.5.
struct RelaxCase {
    const char* name;
    std::function<HgLp()> make;
    double lower_penalty;
    double upper_penalty;
    double row_penalty;
    std::vector<double> upper_penalties;
    std::vector<double> row_penalties;
    double violation;
};

// In shortLp the columns reach at most 2 + 3 = 5 of the 10 required, so five units must be bought
// at the cheapest price allowed. Upper penalties {1, 10} push x to 7 for 5 * 1 = 5, while {4, 2}
// push y to 8 for 5 * 2 = 10. In crossingRowsLp the gap between 3 and 1 is 2, so row penalties {1,
// 3} cost 2 * 1 = 2 and {4, 3} cost 2 * 3 = 6.
const RelaxCase kRelaxCases[] = {
    {"rows_only", shortLp, -1, -1, 1, {}, {}, 5},
    {"column_upper_bounds_only", shortLp, -1, 1, -1, {}, {}, 5},
    {"columns_cheaper_than_rows", shortLp, -1, 1, 3, {}, {}, 5},
    {"rows_cheaper_than_columns", shortLp, -1, 1, 0.5, {}, {}, 2.5},
    {"per_column_penalties_pick_x", shortLp, -1, -1, -1, {1, 10}, {}, 5},
    {"per_column_penalties_pick_y", shortLp, -1, -1, -1, {4, 2}, {}, 10},
    {"crossing_rows", crossingRowsLp, -1, -1, 1, {}, {}, 2},
    {"per_row_penalties", crossingRowsLp, -1, -1, -1, {}, {1, 3}, 2},
    {"per_row_penalties_other_side", crossingRowsLp, -1, -1, -1, {}, {4, 3}, 6},
    {"feasible_model", [] { return testing::smallLp(); }, 1, 1, 1, {}, {}, 0},
};

class linh_feasibility_relaxation : public ::testing::TestWithParam<RelaxCase> {};

TEST_P(linh_feasibility_relaxation, finds_the_least_violation_and_restores_the_model) {
    const RelaxCase& c = GetParam();
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    HgLp lp = c.make();
    lp.model_name_ = "relaxed";
    // The LP is moved into the solver below, so this copy supplies the sizes and the matrix for
    // the later checks.
    const HgLp original = lp;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    // Taken from the solver after passModel, so the later comparison is against what it held just
    // before the relaxation. No run has happened yet, so the status saved next is that of an
    // unsolved model and must come back as such.
    const HgLp before = solver.getLp();
    const HgModelStatus status_before = solver.getModelStatus();
    // An empty list becomes a null pointer, which leaves the scalar penalty in force. None of the
    // cases has per-column penalties for lower bounds, so that argument is null throughout.
    const HgStatus status = solver.feasibilityRelaxation(c.lower_penalty, c.upper_penalty, c.row_penalty, nullptr,
                                                         c.upper_penalties.empty() ? nullptr : c.upper_penalties.data(),
                                                         c.row_penalties.empty() ? nullptr : c.row_penalties.data());
    ASSERT_EQ(status, HgStatus::kOk);
    // The objective reported is the weighted violation, not the model's own cost:
    // rows_cheaper_than_columns expects 2.5 although its point x = 2, y = 3 costs 5 in the model.
    EXPECT_NEAR(solver.getInfo().objective_function_value, c.violation, 1e-9);
    // The solves leave their scale factors on the LP; its data are those of entry.
    EXPECT_TRUE(solver.getLp().equalButForScalingAndNames(before)) << "the incumbent model is restored";
    // Names need their own check because the comparison above leaves them out.
    EXPECT_TRUE(solver.getLp().equalNames(before));
    EXPECT_EQ(solver.getLp().model_name_, "relaxed");
    EXPECT_EQ(solver.getModelStatus(), status_before);
    // The solution is sized to the caller's columns, so any helper columns used to measure
    // violation must not show in it.
    ASSERT_EQ(solver.getSolution().col_value.size(), at(original.num_col_));
    EXPECT_TRUE(solver.getSolution().value_valid);
    // A positive least violation proves infeasibility without isolating a minimal subsystem, hence
    // reducible and not irreducible. A violation of zero proves the model feasible.
    EXPECT_EQ(solver.getIisRecord().status_, c.violation > 0 ? kIisReducible : kIisFeasible);
    // The row values are those of the relaxed solution's columns.
    for (int row = 0; row < original.num_row_; row++) {
        // Recomputed from the matrix, reading start_ as column starts, so the original must be
        // stored column-wise. In rows_only x = 2 and y = 3 give 5, and the row value must be that
        // 5, not the bound 10 it falls short of.
        double activity = 0;
        const HgSparseMatrix& a = original.a_matrix_;
        for (int col = 0; col < original.num_col_; col++)
            for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++)
                if (a.index_[at(k)] == row) activity += a.value_[at(k)] * solver.getSolution().col_value[at(col)];
        EXPECT_NEAR(solver.getSolution().row_value[at(row)], activity, 1e-9);
    }
    // The model solves as before afterwards.
    solver.run();
    // A relaxed bound or helper column left behind would make an infeasible case optimal here.
    EXPECT_EQ(solver.getModelStatus(), c.violation > 0 ? HgModelStatus::kInfeasible : HgModelStatus::kOptimal);
}

// The case name becomes the test's suffix, so it must be unique in the table and hold only
// letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(cases, linh_feasibility_relaxation, ::testing::ValuesIn(kRelaxCases),
                         [](const ::testing::TestParamInfo<RelaxCase>& param_info) { return param_info.param.name; });

struct IisCase {
    const char* name;
    std::function<HgLp()> make;
};

// Columns free unless stated.
const IisCase kIisCases[] = {
    // Found by the row activity test.
    {"short_row", shortLp},
    // x + y <= 1, x - y >= 2, y >= 0 and two rows that play no part.
    {"three_rows_of_five",
     [] {
         // The first two rows give 2 + y <= x <= 1 - y, so y <= -0.5, which clashes with y >= 0.
         // Without y >= 0 the point x = 1.5, y = -0.5 satisfies the other four rows, so no smaller
         // subset clashes.
         return denseLp({0, 0}, {-kInf, -kInf}, {kInf, kInf}, {-kInf, 2, 0, -kInf, -50}, {1, kInf, kInf, 100, kInf},
                        {{1, 1}, {1, -1}, {0, 1}, {1, 2}, {3, -1}});
     }},
    // x + y = 1 and x + y = 3, beside z - x = 0.
    {"two_equalities",
     [] {
         // One side of each equality is enough: x + y <= 1 against x + y >= 3. A record that kept
         // both sides would fail the drop test, since removing x + y >= 1 changes nothing. The
         // third row can be met for whatever x is, because z is free.
         return denseLp({0, 0, 0}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, {1, 3, 0}, {1, 3, 0},
                        {{1, 1, 0}, {1, 1, 0}, {-1, 0, 1}});
     }},
    // x + y <= 1 and x - 2y >= 3 need y's lower bound 0.
    {"with_a_column_bound",
     [] {
         // The rows give 3 + 2y <= x <= 1 - y, so y <= -2/3. With y's bound gone, x = 5/3 and y =
         // -2/3 fit the rest, including x >= 0, so x's own bound must not be kept.
         return denseLp({0, 0}, {0, 0}, {kInf, kInf}, {-kInf, 3, -kInf}, {1, kInf, 100}, {{1, 1}, {1, -2}, {5, 1}});
     }},
    // A column whose bounds cross.
    {"crossing_column_bounds",
     [] {
         // The second column asks for 2 <= y <= 1, which is infeasible with no row involved.
         return denseLp({0, 0}, {0, 2}, {1, 1}, {-kInf}, {5}, {{1, 1}});
     }},
};

// The subsystem as an LP: the listed rows and columns with the bounds their
// statuses keep; other columns of the listed rows are free.
HgLp subsystemLp(const HgLp& lp, const HgIis& iis) {
    // The full column count is kept, so column indices stay those of the original LP, while rows
    // are renumbered by their place in row_index_. Columns start free and regain just the sides
    // recorded for them.
    std::vector<double> col_lower(at(lp.num_col_), -kInf), col_upper(at(lp.num_col_), kInf);
    // A boxed status keeps both sides. A free status keeps neither, which is how a column can be
    // listed for its matrix entries alone.
    auto keeps_lower = [](int s) { return s == kIisBoundLower || s == kIisBoundBoxed; };
    auto keeps_upper = [](int s) { return s == kIisBoundUpper || s == kIisBoundBoxed; };
    for (std::size_t k = 0; k < iis.col_index_.size(); k++) {
        const auto j = at(iis.col_index_[k]);
        if (keeps_lower(iis.col_bound_[k])) col_lower[j] = lp.col_lower_[j];
        if (keeps_upper(iis.col_bound_[k])) col_upper[j] = lp.col_upper_[j];
    }
    std::vector<double> row_lower, row_upper;
    std::vector<std::vector<double>> dense;
    // The scan below reads start_ by column, so the orientation is fixed first, on a copy because
    // the LP is const.
    HgSparseMatrix a = lp.a_matrix_;
    a.ensureColwise();
    for (std::size_t k = 0; k < iis.row_index_.size(); k++) {
        const int row = iis.row_index_[k];
        row_lower.push_back(keeps_lower(iis.row_bound_[k]) ? lp.row_lower_[at(row)] : -kInf);
        row_upper.push_back(keeps_upper(iis.row_bound_[k]) ? lp.row_upper_[at(row)] : kInf);
        std::vector<double> entries(at(lp.num_col_), 0.0);
        for (int col = 0; col < lp.num_col_; col++)
            for (int e = a.start_[at(col)]; e < a.start_[at(col) + 1]; e++)
                if (a.index_[at(e)] == row) entries[at(col)] = a.value_[at(e)];
        dense.push_back(entries);
    }
    // Costs are zero so that a feasible subsystem solves to optimal. With the original costs,
    // dropping a bound could make it unbounded, and the caller's test for kOptimal would fail for
    // the wrong reason.
    return denseLp(std::vector<double>(at(lp.num_col_), 0.0), col_lower, col_upper, row_lower, row_upper, dense);
}

// Each case is paired with a strategy value, and the same properties must hold under both values.
// Which members are found is not fixed here; linh_iis_filter compares exact lists.
class linh_iis : public ::testing::TestWithParam<std::tuple<IisCase, int>> {};

TEST_P(linh_iis, is_infeasible_and_every_member_is_needed) {
    const IisCase& c = std::get<0>(GetParam());
    const int strategy = std::get<1>(GetParam());
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", strategy);
    const HgLp original = c.make();
    HgLp lp = original;
    // Just an error stops the test, because crossing_column_bounds hands over a column with lower
    // bound 2 and upper bound 1.
    ASSERT_NE(solver.passModel(std::move(lp)), HgStatus::kError);
    solver.run();
    const HgLp before = solver.getLp();
    HgIis iis;
    ASSERT_NE(solver.getIis(iis), HgStatus::kError);
    ASSERT_TRUE(iis.valid_);
    EXPECT_EQ(iis.status_, kIisIrreducible);
    // One of the lists may be empty by itself: a column whose own bounds cross needs no row.
    EXPECT_FALSE(iis.row_index_.empty() && iis.col_index_.empty());
    // The model's data and names are untouched; its scale record is the
    // simplex's own (a presolved run leaves it empty, the filter's solves
    // of the whole model fill it).
    EXPECT_TRUE(solver.getLp().equalButForScalingAndNames(before) && solver.getLp().equalNames(before))
        << "the incumbent model is untouched";

    // Rebuilt from the caller's LP and the index lists, so this check does not lean on the LP
    // stored inside the record.
    HgLp sub = subsystemLp(original, iis);
    EXPECT_EQ(testing::solveFresh(sub).model_status, HgModelStatus::kInfeasible);
    // Drop each member bound in turn: the rest is feasible.
    int members = 0;
    // For short_row the members are x + y >= 10, x <= 2 and y <= 3. Dropping x <= 2, for instance,
    // admits x = 7, y = 3. A bound whose removal still leaves the LP infeasible would show that
    // the subsystem is not irreducible.
    for (const bool rows : {true, false}) {
        const int count = rows ? sub.num_row_ : sub.num_col_;
        for (int k = 0; k < count; k++) {
            for (const bool lower_side : {true, false}) {
                // A fresh copy for each side, so exactly one bound is missing in each solve.
                HgLp dropped = sub;
                std::vector<double>& bounds = rows ? (lower_side ? dropped.row_lower_ : dropped.row_upper_)
                                                   : (lower_side ? dropped.col_lower_ : dropped.col_upper_);
                const double infinite = lower_side ? -kHgInf : kHgInf;
                // An infinite side is no member: it was infinite in the model, or its status did
                // not keep it. This also skips columns outside the subsystem, which are free in
                // sub.
                if (bounds[at(k)] == infinite) continue;
                bounds[at(k)] = infinite;
                members++;
                SCOPED_TRACE(std::string(rows ? "row " : "column ") + std::to_string(k) +
                             (lower_side ? " lower" : " upper"));
                EXPECT_EQ(testing::solveFresh(std::move(dropped)).model_status, HgModelStatus::kOptimal);
            }
        }
    }
    // Without this, a subsystem with no finite bounds would skip the loop body and pass unnoticed.
    EXPECT_GT(members, 0);

    // One membership status per LP column and row.
    ASSERT_EQ(iis.col_status_.size(), at(original.num_col_));
    // The status arrays are indexed by LP column and row, unlike the index lists, which hold
    // members alone. The two views must agree whatever order the lists have.
    ASSERT_EQ(iis.row_status_.size(), at(original.num_row_));
    for (int j = 0; j < original.num_col_; j++) {
        const bool listed = std::find(iis.col_index_.begin(), iis.col_index_.end(), j) != iis.col_index_.end();
        EXPECT_EQ(iis.col_status_[at(j)], listed ? kIisMember : kIisNotMember) << "column " << j;
    }
    for (int i = 0; i < original.num_row_; i++) {
        const bool listed = std::find(iis.row_index_.begin(), iis.row_index_.end(), i) != iis.row_index_.end();
        EXPECT_EQ(iis.row_status_[at(i)], listed ? kIisMember : kIisNotMember) << "row " << i;
    }
    // The record's own IIS LP holds only the listed rows and columns.
    const HgLp& iis_lp = iis.model_.lp_;
    EXPECT_EQ(iis_lp.num_col_, static_cast<int>(iis.col_index_.size()));
    EXPECT_EQ(iis_lp.num_row_, static_cast<int>(iis.row_index_.size()));
    // A subsystem LP without columns is not solved here; its size checks above still apply.
    if (iis_lp.num_col_ > 0) {
        EXPECT_EQ(testing::solveFresh(iis_lp).model_status, HgModelStatus::kInfeasible);
    }
    // A second query computes nothing new.
    const int solves = solver.getIisRecord().info_.num_lp_solve;
    // Asking with a new object shows that the answer comes from the solver's stored record: the
    // rows match and the count of LP solves has not moved.
    HgIis again;
    EXPECT_EQ(solver.getIis(again), HgStatus::kOk);
    EXPECT_EQ(again.row_index_, iis.row_index_);
    EXPECT_EQ(solver.getIisRecord().info_.num_lp_solve, solves);
}

// The strategy is part of the test name because each case appears once per strategy, and names
// must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(cases, linh_iis, ::testing::Combine(::testing::ValuesIn(kIisCases), ::testing::Values(4, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<IisCase, int>>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_strategy_" +
                                    std::to_string(std::get<1>(param_info.param));
                         });

// The unsolved pass matters as much as the solved one: getIis must then find out for itself that
// the model is feasible. A feasible model still yields a valid record, with status kIisFeasible
// and empty lists.
TEST(linh_iis_edges, a_feasible_model_has_none) {
    for (const bool solve_first : {true, false}) {
        SCOPED_TRACE(solve_first ? "solved" : "not solved");
        linh_solver solver;
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("iis_strategy", 4);
        ASSERT_EQ(solver.passModel(testing::smallLp()), HgStatus::kOk);
        if (solve_first) solver.run();
        HgIis iis;
        EXPECT_EQ(solver.getIis(iis), HgStatus::kOk);
        EXPECT_TRUE(iis.valid_);
        EXPECT_EQ(iis.status_, kIisFeasible);
        EXPECT_TRUE(iis.row_index_.empty());
        EXPECT_TRUE(iis.col_index_.empty());
    }
}

// iis_strategy is left at its default. The chosen case needs three rows together to clash, so no
// single row's activity range exposes it, and the result stays unknown although run has already
// proved infeasibility.
TEST(linh_iis_edges, strategy_zero_stops_after_the_cheap_tests) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(kIisCases[1].make()), HgStatus::kOk);
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    HgIis iis;
    EXPECT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_FALSE(iis.valid_);
    EXPECT_EQ(iis.status_, kIisUnknown);
    EXPECT_TRUE(iis.row_index_.empty());
    EXPECT_EQ(iis.col_status_, std::vector<int>(2, kIisMaybeMember)) << "every column may be a member";
    EXPECT_EQ(iis.row_status_, std::vector<int>(5, kIisMaybeMember));
    // Started at -1 so that the zeros expected below must have been written by extractIis. The
    // array arguments are null because just the counts are wanted.
    int col_count = -1, row_count = -1;
    EXPECT_EQ(solver.extractIis(col_count, row_count, nullptr, nullptr, nullptr, nullptr), HgStatus::kOk);
    EXPECT_EQ(col_count, 0);
    EXPECT_EQ(row_count, 0);
}

// The case is x + y = 1 against x + y = 3. Changing row 1 to x + y = 1 makes the two rows agree,
// so a record that survived the edit would report a conflict that no longer exists. The record
// must be invalid straight after the edit, and the next getIis must work without another run.
TEST(linh_iis_edges, an_edit_drops_the_record) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", 4);
    ASSERT_EQ(solver.passModel(kIisCases[2].make()), HgStatus::kOk);
    solver.run();
    HgIis iis;
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    ASSERT_TRUE(iis.valid_);
    ASSERT_EQ(solver.changeRowBounds(1, 1, 1), HgStatus::kOk);
    EXPECT_FALSE(solver.getIisRecord().valid_);
    EXPECT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_EQ(iis.status_, kIisFeasible) << "the edited model is feasible";
}

TEST(linh_iis_edges, run_writes_the_subsystem_model_which_reads_back_infeasible) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("linh_iis_" + std::to_string(::getpid()) + ".lp");
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", 4);
    solver.setOptionValue("write_iis_model_file", file.string());
    ASSERT_EQ(solver.passModel(kIisCases[1].make()), HgStatus::kOk);
    // There is no getIis call: with write_iis_model_file set, run itself must find the subsystem
    // and write it. The second solver then reads three of the model's five rows, so the file holds
    // the subsystem and not the whole model.
    EXPECT_NE(solver.run(), HgStatus::kError);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    ASSERT_TRUE(std::filesystem::exists(file));
    linh_solver reader;
    reader.setOptionValue("output_flag", false);
    ASSERT_NE(reader.readModel(file.string()), HgStatus::kError);
    EXPECT_EQ(reader.getLp().num_row_, 3) << "the three rows that clash";
    reader.run();
    EXPECT_EQ(reader.getModelStatus(), HgModelStatus::kInfeasible);
    std::filesystem::remove(file);
}

// The exact record expected from one strategy. cols pairs with col_bounds and rows with row_bounds
// by position, and the comparison is ordered, so a change in the order of the lists fails the test
// too.
struct FilterCase {
    const char* name;
    std::function<HgLp()> make;
    int strategy;
    std::vector<int> cols, col_bounds, rows, row_bounds;
};

// x >= 1 and x <= 0 beside x + y <= 5, x and y free.
HgLp clashLp() {
    // Rows 0 and 1 clash by one unit on x alone. Row 2 adds nothing to the conflict but is the one
    // place where y occurs, which tells the strategies apart by whether y stays listed.
    return denseLp({0, 0}, {-kInf, -kInf}, {kInf, kInf}, {1, -kInf, -kInf}, {kInf, 0, 5}, {{1, 0}, {1, 0}, {1, 1}});
}

const FilterCase kFilterCases[] = {
    // The third row leaves, then y, whose only entry lay in it.
    {"rows_first_drops_the_free_column", clashLp, 4, {0}, {kIisBoundFree}, {0, 1}, {kIisBoundLower, kIisBoundUpper}},
    // Columns first: the free columns are never tested and stay.
    {"columns_first_keeps_the_free_columns",
     clashLp,
     12,
     {0, 1},
     {kIisBoundFree, kIisBoundFree},
     {0, 1},
     {kIisBoundLower, kIisBoundUpper}},
    // 1 <= x + y <= 10 needs its lower bound against x + y <= 0: recorded
    // as a lower bound, its upper bound untested.
    {"boxed_row_needs_its_lower_bound",
     [] {
         return denseLp({0, 0}, {-kInf, -kInf}, {kInf, kInf}, {1, -kInf}, {10, 0}, {{1, 1}, {1, 1}});
     },
     4,
     {0, 1},
     {kIisBoundFree, kIisBoundFree},
     {0, 1},
     {kIisBoundLower, kIisBoundUpper}},
    // x + y <= 1 and x - y >= 3 with y >= 0: y's lower bound takes part.
    {"a_column_bound_takes_part",
     [] {
         // The rows give 3 + y <= x <= 1 - y, so y <= -1 against y >= 0. x is listed as free
         // because the rows use it but it has no bound to contribute.
         return denseLp({0, 0}, {-kInf, 0}, {kInf, kInf}, {-kInf, 3}, {1, kInf}, {{1, 1}, {1, -1}});
     },
     4,
     {0, 1},
     {kIisBoundFree, kIisBoundLower},
     {0, 1},
     {kIisBoundUpper, kIisBoundLower}},
};

class linh_iis_filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(linh_iis_filter, keeps_exactly_the_bounds_the_infeasibility_needs) {
    const FilterCase& c = GetParam();
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", c.strategy);
    // getIis is called without a run before it, so it must establish infeasibility itself and
    // leave that status on the solver, as checked below.
    ASSERT_EQ(solver.passModel(c.make()), HgStatus::kOk);
    HgIis iis;
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    EXPECT_TRUE(iis.valid_);
    EXPECT_EQ(iis.status_, kIisIrreducible);
    EXPECT_EQ(iis.strategy_, c.strategy);
    EXPECT_EQ(iis.col_index_, c.cols);
    EXPECT_EQ(iis.col_bound_, c.col_bounds);
    EXPECT_EQ(iis.row_index_, c.rows);
    EXPECT_EQ(iis.row_bound_, c.row_bounds);
    EXPECT_GT(iis.info_.num_lp_solve, 1) << "the filter's solves are recorded";
    // Relaxing any one one-sided bound of the IIS LP makes it feasible.
    const HgLp& iis_lp = iis.model_.lp_;
    EXPECT_EQ(testing::solveFresh(iis_lp).model_status, HgModelStatus::kInfeasible);
    for (const bool rows : {true, false}) {
        // Position k in these lists is also the row or column number in iis_lp, which has its own
        // numbering, so k indexes the relaxed bounds directly.
        const std::vector<int>& bounds = rows ? iis.row_bound_ : iis.col_bound_;
        for (std::size_t k = 0; k < bounds.size(); k++) {
            // Free entries have no bound to relax, and boxed ones are not one-sided, so both are
            // passed over.
            if (bounds[k] != kIisBoundLower && bounds[k] != kIisBoundUpper) continue;
            HgLp relaxed = iis_lp;
            if (bounds[k] == kIisBoundLower)
                (rows ? relaxed.row_lower_ : relaxed.col_lower_)[k] = -kInf;
            else
                (rows ? relaxed.row_upper_ : relaxed.col_upper_)[k] = kInf;
            EXPECT_EQ(testing::solveFresh(std::move(relaxed)).model_status, HgModelStatus::kOptimal)
                << (rows ? "row " : "column ") << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(cases, linh_iis_filter, ::testing::ValuesIn(kFilterCases),
                         [](const ::testing::TestParamInfo<FilterCase>& param_info) { return param_info.param.name; });

// The model is solved before the zero limit is set, so infeasibility is known and just the filter
// runs out of time. No deletion is completed, so both columns and the three rows remain. The
// record is still valid, but getIis warns and the rows are marked as possible members.
TEST(linh_iis_edges, a_filter_out_of_time_keeps_every_entry) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(clashLp()), HgStatus::kOk);
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    solver.setOptionValue("iis_strategy", 4);
    solver.setOptionValue("iis_time_limit", 0.0);
    HgIis iis;
    EXPECT_EQ(solver.getIis(iis), HgStatus::kWarning);
    EXPECT_TRUE(iis.valid_);
    EXPECT_EQ(iis.status_, kIisTimeLimit);
    EXPECT_EQ(iis.col_index_, (std::vector<int>{0, 1}));
    EXPECT_EQ(iis.row_index_, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(iis.row_status_, std::vector<int>(3, kIisMaybeMember)) << "a reducible result";
    // The search's limits are lifted again.
    EXPECT_EQ(solver.getOptions().time_limit, kInf);
    // The caller's own limit must survive the search, while the general time limit must be
    // infinite again, or later solves would stop at once.
    EXPECT_EQ(solver.getOptions().iis_time_limit, 0.0);
}

// The records are built by hand, so lpOk is tested apart from the search. Each claim is checked by
// relaxing its bounds: with x >= 1, x <= 0 and x <= -1 claimed, dropping x >= 1 leaves a feasible
// LP, but dropping x <= 0 leaves 1 against -1, so row 1 is named.
TEST(linh_iis_edges, the_iis_lp_check_names_the_first_bound_not_needed) {
    // Rows x >= 1, x <= 0 and x <= -1, and the column bound x >= 1: claimed
    // subsystems with a member that is not needed.
    const HgLp lp = denseLp({0}, {1}, {kInf}, {1, -kInf, -kInf}, {kInf, 0, -1}, {{1}, {1}, {1}});
    // A null line means that no message is looked for, and level then goes unused.
    struct CheckCase {
        const char* name;
        std::vector<int> col_bound, rows, row_bounds;
        int status;
        bool ok;
        const char* line;
        zb::logs::level_type level;
    };
    // In column_bound_not_needed the row x >= 1 duplicates the column bound, so either could go,
    // yet the expected message names the column. The levels differ as well: error for a row bound,
    // warning for a column bound. The reducible case repeats the claim of row_bound_not_needed and
    // passes, because that status does not promise that its members are needed.
    const CheckCase cases[] = {
        {"irreducible",
         {kIisBoundFree},
         {0, 1},
         {kIisBoundLower, kIisBoundUpper},
         kIisIrreducible,
         true,
         nullptr,
         zb::logs::level_type::info},
        {"row_bound_not_needed",
         {kIisBoundFree},
         {0, 1, 2},
         {kIisBoundLower, kIisBoundUpper, kIisBoundUpper},
         kIisIrreducible,
         false,
         "HgIis: IIS row 1 (LP row 1): relaxing upper bound of 0 yield IIS LP with status Infeasible",
         zb::logs::level_type::error},
        {"column_bound_not_needed",
         {kIisBoundLower},
         {0, 1},
         {kIisBoundLower, kIisBoundUpper},
         kIisIrreducible,
         false,
         "HgIis: IIS column 0 (LP column 0): relaxing lower bound of 1 yield IIS LP with status Infeasible",
         zb::logs::level_type::warning},
        {"reducible_is_only_checked_for_infeasibility",
         {kIisBoundFree},
         {0, 1, 2},
         {kIisBoundLower, kIisBoundUpper, kIisBoundUpper},
         kIisReducible,
         true,
         nullptr,
         zb::logs::level_type::info},
        {"not_infeasible",
         {kIisBoundFree},
         {1},
         {kIisBoundUpper},
         kIisIrreducible,
         false,
         "HgIis: Failed to prove infeasibility for IIS LP",
         zb::logs::level_type::warning},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case has its own log root and a message from an
        // earlier case is not taken for this one's.
        testing::linh_log_root root;
        HgOptions options;
        HgIis iis;
        iis.valid_ = true;
        iis.status_ = c.status;
        // Members are added before setLp receives the full LP, and lpDataOk must accept the result
        // before lpOk solves anything with it.
        iis.addCol(0, c.col_bound[0]);
        for (std::size_t k = 0; k < c.rows.size(); k++) iis.addRow(c.rows[k], c.row_bounds[k]);
        iis.setLp(lp);
        ASSERT_TRUE(iis.lpDataOk(lp, options));
        EXPECT_EQ(iis.lpOk(options), c.ok);
        if (c.line != nullptr) {
            EXPECT_TRUE(root.log().contains(c.line));
            EXPECT_EQ(root.log().level_of(c.line), c.level);
        }
    }
}

// Setting an option to the value it already has must not cost the stored result. A changed
// strategy must, because the answer can differ: for clashLp, strategy 4 lists column 0 alone and
// 12 lists both.
TEST(linh_iis_edges, a_new_strategy_or_an_edit_clears_the_record) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", 4);
    ASSERT_EQ(solver.passModel(clashLp()), HgStatus::kOk);
    HgIis iis;
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    ASSERT_TRUE(solver.getIisRecord().valid_);
    solver.setOptionValue("iis_strategy", 4);
    solver.setOptionValue("output_flag", false);
    EXPECT_TRUE(solver.getIisRecord().valid_) << "the same strategy keeps it";
    solver.setOptionValue("iis_strategy", 12);
    EXPECT_FALSE(solver.getIisRecord().valid_) << "another strategy clears it";
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_EQ(iis.strategy_, 12);
    EXPECT_EQ(iis.col_index_, (std::vector<int>{0, 1})) << "found again with columns first";
    // Row 2 is outside the subsystem and the looser bound 6 leaves the conflict in place, yet the
    // record goes: an edit is not weighed for its effect.
    ASSERT_EQ(solver.changeRowBounds(2, -kInf, 6), HgStatus::kOk);
    EXPECT_FALSE(solver.getIisRecord().valid_) << "an edit clears it";
}

// Output is switched on here because the messages are what is tested. The filter starts from three
// rows and the summary reports two rows and one column, since x + y <= 5 and then y have dropped
// out.
TEST(linh_iis_edges, the_filter_and_the_result_are_reported) {
    testing::linh_log_root root;
    linh_solver solver;
    solver.setOptionValue("output_flag", true);
    solver.setOptionValue("iis_strategy", 4);
    ASSERT_EQ(solver.passModel(clashLp()), HgStatus::kOk);
    HgIis iis;
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_EQ(root.log().lines_with("Running deletion filter to identify an IIS").size(), 1u);
    EXPECT_TRUE(root.log().contains("  Iteration                 Rows                 Runtime"));
    EXPECT_EQ(root.log().lines_with("          0                    3").size(), 1u) << "three rows to start with";
    EXPECT_TRUE(root.log().contains("IIS status          : Irreducible"));
    EXPECT_TRUE(root.log().contains("Rows                : 2"));
    EXPECT_TRUE(root.log().contains("Columns             : 1"));
}

}  // namespace
}  // namespace linh
