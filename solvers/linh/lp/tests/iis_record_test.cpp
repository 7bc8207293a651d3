// The IIS record without a solver: the trivial and row-activity finders with
// their statuses and log lines, the IIS LP formed from the lists and checked
// against the LP, the membership statuses and the reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgIis.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// Takes the LP by value, so the caller's copy keeps its column-wise matrix and the same case can
// run in both storage orders.
HgLp rowwise(HgLp lp) {
    lp.a_matrix_.ensureRowwise();
    return lp;
}

// One LP with the answer expected from the two finders. At most one of the flags is true, since
// the activity test runs after the trivial one has failed.
struct FinderCase {
    const char* name;
    HgLp lp;
    int strategy;
    bool trivial;   // found by the trivial test
    bool activity;  // found by the row-activity test
    // Indices and bound statuses run in parallel, and they are compared in order, so they must be
    // listed in the order in which the finder adds them. All are empty when nothing is found.
    std::vector<int> cols, col_bounds, rows, row_bounds;
    const char* line;  // the row-activity test's log line, or null
};

// Two columns x, y unless stated.
std::vector<FinderCase> finderCases() {
    // Column 1 and row 1 both have the bounds [1, 0], so the strategy alone decides which of the
    // two becomes the IIS.
    const HgLp crossing_column = denseLp({0, 0}, {0, 1}, {1, 0}, {-kInf, 1}, {kInf, 0}, {{1, 1}, {1, 0}});
    // With x and y at most 1 the row x + y reaches 2 and misses its lower bound 3. The conflict
    // takes both upper column bounds and the lower row bound.
    const HgLp short_row = denseLp({0, 0}, {0, 0}, {1, 1}, {3}, {kInf}, {{1, 1}});
    HgLp named_short_row = short_row;
    // The name changes the log line but not the entries found.
    named_short_row.row_names_ = {"cap"};
    // The least value of -x + y is -1 * 1 + 1 * 0 = -1, still above -5. The infinite upper bound
    // of y does no harm because a positive entry uses the lower bound for the minimum.
    const HgLp over_row = denseLp({0, 0}, {0, 0}, {1, kInf}, {-kInf}, {-5}, {{-1, 1}});
    return {
        // Row 1's bounds cross too; rows come first unless bit 8 is set.
        {"crossing_column_bounds_columns_first",
         crossing_column,
         8,
         true,
         false,
         {1},
         {kIisBoundBoxed},
         {},
         {},
         nullptr},
        {"crossing_row_bounds_rows_first", crossing_column, 0, true, false, {}, {}, {1}, {kIisBoundBoxed}, nullptr},
        {"crossing_within_twice_the_tolerance",
         denseLp({0}, {1 + 1.5e-7}, {1}, {}, {}, {}),
         0,
         false,
         false,
         {},
         {},
         {},
         {},
         nullptr},
        {"empty_row_above_zero",
         denseLp({0}, {0}, {1}, {0, 1}, {5, 2}, {{1}, {0}}),
         0,
         true,
         false,
         {},
         {},
         {1},
         {kIisBoundLower},
         nullptr},
        {"empty_row_below_zero",
         denseLp({0}, {0}, {1}, {-2}, {-1}, {{0}}),
         0,
         true,
         false,
         {},
         {},
         {0},
         {kIisBoundUpper},
         nullptr},
        {"empty_row_within_the_tolerance",
         denseLp({0}, {0}, {1}, {1e-8}, {kInf}, {{0}}),
         0,
         false,
         false,
         {},
         {},
         {},
         {},
         nullptr},
        {"row_below_its_lower_bound",
         short_row,
         0,
         false,
         true,
         {0, 1},
         {kIisBoundUpper, kIisBoundUpper},
         {0},
         {kIisBoundLower},
         "LP row 0 has maximum row value of 2, below lower bound of 3"},
        {"row_below_its_lower_bound_rowwise",
         rowwise(short_row),
         0,
         false,
         true,
         {0, 1},
         {kIisBoundUpper, kIisBoundUpper},
         {0},
         {kIisBoundLower},
         "LP row 0 has maximum row value of 2, below lower bound of 3"},
        {"named_row_below_its_lower_bound",
         named_short_row,
         0,
         false,
         true,
         {0, 1},
         {kIisBoundUpper, kIisBoundUpper},
         {0},
         {kIisBoundLower},
         "LP row 0 (cap)has maximum row value of 2, below lower bound of 3"},
        // -x + y <= -5 with 0 <= x <= 1, y >= 0: a negative entry takes the
        // other bound.
        {"row_above_its_upper_bound",
         over_row,
         0,
         false,
         true,
         {0, 1},
         {kIisBoundUpper, kIisBoundLower},
         {0},
         {kIisBoundUpper},
         "LP row 0 has minimum row value of -1, above upper bound of -5"},
        {"activity_range_meets_the_bounds",
         denseLp({0, 0}, {0, 0}, {1, 1}, {2}, {kInf}, {{1, 1}}),
         0,
         false,
         false,
         {},
         {},
         {},
         {},
         nullptr},
    };
}

// The log root is made anew for each case, so a line found in it was written by that case.
class linh_iis_finders : public ::testing::TestWithParam<FinderCase> {
protected:
    testing::linh_log_root root;
    HgOptions options;
};

TEST_P(linh_iis_finders, find_the_listed_entries_and_form_a_consistent_iis_lp) {
    const FinderCase& c = GetParam();
    options.iis_strategy = c.strategy;
    HgIis iis;
    // Must run first: the row-activity test is tried when this one finds nothing, and the record
    // is expected to be still invalid at that point.
    EXPECT_EQ(iis.trivial(c.lp, options), c.trivial);
    if (!c.trivial) {
        EXPECT_FALSE(iis.valid_);
        EXPECT_EQ(iis.rowValueBounds(c.lp, options), c.activity);
    }
    // Valid means that the finders have answered, not that an IIS exists: when both find nothing
    // the record is valid with status kIisUnknown.
    EXPECT_TRUE(iis.valid_);
    EXPECT_EQ(iis.strategy_, c.strategy);
    const bool found = c.trivial || c.activity;
    EXPECT_EQ(iis.status_, found ? kIisIrreducible : kIisUnknown);
    EXPECT_EQ(iis.col_index_, c.cols);
    EXPECT_EQ(iis.col_bound_, c.col_bounds);
    EXPECT_EQ(iis.row_index_, c.rows);
    EXPECT_EQ(iis.row_bound_, c.row_bounds);
    if (c.line != nullptr) {
        EXPECT_TRUE(root.log().contains(c.line));
    }

    // Forms the IIS LP from the lists, which lpDataOk then compares with the original. This also
    // runs with empty lists, where the two must agree as well.
    iis.setLp(c.lp);
    EXPECT_TRUE(iis.lpDataOk(c.lp, options));
    // Derives the membership statuses from the status and the lists, so it has to follow the
    // finders; indexStatusOk and the loops below read what it writes.
    iis.setStatus(c.lp);
    EXPECT_TRUE(iis.indexStatusOk(c.lp));
    // Listed entries are members of an irreducible IIS; the others are not,
    // or may be when nothing was found.
    for (int j = 0; j < c.lp.num_col_; j++) {
        const bool listed = std::find(c.cols.begin(), c.cols.end(), j) != c.cols.end();
        EXPECT_EQ(iis.col_status_[static_cast<std::size_t>(j)],
                  listed ? kIisMember : (found ? kIisNotMember : kIisMaybeMember))
            << "column " << j;
    }
    for (int i = 0; i < c.lp.num_row_; i++) {
        const bool listed = std::find(c.rows.begin(), c.rows.end(), i) != c.rows.end();
        EXPECT_EQ(iis.row_status_[static_cast<std::size_t>(i)],
                  listed ? kIisMember : (found ? kIisNotMember : kIisMaybeMember))
            << "row " << i;
    }
}

// The case name becomes part of the test name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(cases, linh_iis_finders, ::testing::ValuesIn(finderCases()),
                         [](const ::testing::TestParamInfo<FinderCase>& param_info) { return param_info.param.name; });

// The record is filled by hand, with the lists out of the LP's order, to show that the rows and
// columns of the IIS LP follow the lists. Both storage orders must give the same LP.
TEST(linh_iis_record, the_iis_lp_keeps_only_the_bounds_that_take_part) {
    for (const bool colwise : {true, false}) {
        SCOPED_TRACE(colwise ? "column-wise" : "row-wise");
        // Rows: 1 <= x + 2y <= 1 (an equation), -3 <= y - z <= 4, x + z >= 0.
        HgLp lp =
            denseLp({1, 2, 3}, {0, -1, 2}, {5, kInf, 3}, {1, -3, 0}, {1, 4, kInf}, {{1, 2, 0}, {0, 1, -1}, {1, 0, 1}});
        lp.model_name_ = "m";
        lp.col_names_ = {"x", "y", "z"};
        lp.row_names_ = {"r0", "r1", "r2"};
        if (!colwise) lp.a_matrix_.ensureRowwise();
        HgIis iis;
        // No finder runs here, so the test sets what a finder would have left.
        iis.valid_ = true;
        iis.status_ = kIisIrreducible;
        iis.addRow(1, kIisBoundUpper);
        iis.addRow(0, kIisBoundUpper);
        iis.addCol(2, kIisBoundLower);
        // Free means that y takes part through its matrix entries but with neither bound: its
        // lower bound -1 must turn into -infinity.
        iis.addCol(1, kIisBoundFree);
        iis.setLp(lp);
        const HgLp& sub = iis.model_.lp_;
        EXPECT_EQ(sub.model_name_, "m_IIS");
        EXPECT_EQ(sub.num_col_, 2);
        EXPECT_EQ(sub.num_row_, 2);
        // List order, not LP order: row 1 was added before row 0, and column 2 before column 1.
        // The bounds below are in the same order.
        EXPECT_EQ(sub.row_names_, (std::vector<std::string>{"r1", "r0"}));
        EXPECT_EQ(sub.col_names_, (std::vector<std::string>{"z", "y"}));
        // The equation keeps only its upper bound.
        EXPECT_EQ(sub.row_lower_, (std::vector<double>{-kInf, -kInf}));
        // The 4 belongs to r1, which loses its lower bound -3, and the 1 to the equation r0.
        EXPECT_EQ(sub.row_upper_, (std::vector<double>{4, 1}));
        // z keeps its lower bound 2 and loses its upper bound 3.
        EXPECT_EQ(sub.col_lower_, (std::vector<double>{2, -kInf}));
        EXPECT_EQ(sub.col_upper_, (std::vector<double>{kInf, kInf}));
        // Feasibility does not depend on the costs, so the 3 of z and the 2 of y are replaced by
        // zeros.
        EXPECT_EQ(sub.col_cost_, (std::vector<double>{0, 0}));
        EXPECT_EQ(sub.a_matrix_.isColwise(), colwise);
        // A copy is turned column-wise, so the IIS LP keeps its own storage order for the checks
        // further down.
        HgSparseMatrix m = sub.a_matrix_;
        m.ensureColwise();
        // z: -1 in r1; y: 1 in r1, 2 in r0.
        EXPECT_EQ(m.start_, (std::vector<int>{0, 1, 3}));
        // Spread into a dense 2 x 2 array, row by row, because the order of the entries within a
        // column may differ between the two storage orders. The entry in row i and column j goes
        // to 2 * i + j, so the 2 of y in r0 lands at 3.
        std::vector<double> dense(4, 0.0);
        for (int j = 0; j < 2; j++)
            for (int k = m.start_[static_cast<std::size_t>(j)]; k < m.start_[static_cast<std::size_t>(j) + 1]; k++)
                dense[static_cast<std::size_t>(2 * m.index_[static_cast<std::size_t>(k)] + j)] =
                    m.value_[static_cast<std::size_t>(k)];
        EXPECT_EQ(dense, (std::vector<double>{-1, 1, 0, 2}));
        const HgOptions options;
        EXPECT_TRUE(iis.lpDataOk(lp, options));

        // A changed value, a missing entry, a changed bound: each is caught.
        HgIis changed = iis;
        changed.model_.lp_.a_matrix_.value_[0] += 1;
        EXPECT_FALSE(changed.lpDataOk(lp, options));
        changed = iis;
        // Extends the list but not the LP formed earlier, so the two no longer have the same
        // number of columns.
        changed.addCol(0, kIisBoundLower);
        EXPECT_FALSE(changed.lpDataOk(lp, options)) << "the IIS LP lacks a column";
        changed = iis;
        // Row 1 of the IIS LP is r0, whose lower bound in the full LP is indeed 1. The value is
        // right, but r0 was listed with its upper bound alone, so it must still be refused.
        changed.model_.lp_.row_lower_[1] = 1;
        EXPECT_FALSE(changed.lpDataOk(lp, options)) << "a bound that takes no part";
        changed = iis;
        // Every ordered comparison with a NaN is false, so a check that asks whether a difference
        // exceeds a tolerance would let it pass.
        changed.model_.lp_.a_matrix_.value_[0] = std::nan("");
        EXPECT_FALSE(changed.lpDataOk(lp, options)) << "a NaN matches nothing";
    }
}

TEST(linh_iis_record, membership_statuses_follow_the_result) {
    const HgLp lp = denseLp({0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0}, {1, 1}, {{1, 1, 0}, {0, 1, 1}});
    struct MembershipCase {
        const char* name;
        int status;
        bool listed;
        // The status expected for listed entries, followed by the one for the rest. In a reducible
        // IIS a listed entry is just a possible member, as a smaller set may do without it.
        int member;
        int other;
    };
    const MembershipCase cases[] = {
        {"feasible", kIisFeasible, false, kIisNotMember, kIisNotMember},
        {"unknown", kIisUnknown, false, kIisMaybeMember, kIisMaybeMember},
        {"reducible", kIisReducible, true, kIisMaybeMember, kIisNotMember},
        {"irreducible", kIisIrreducible, true, kIisMember, kIisNotMember},
    };
    for (const MembershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        HgIis iis;
        iis.valid_ = true;
        iis.status_ = c.status;
        if (c.listed) {
            iis.addCol(1, kIisBoundLower);
            iis.addRow(0, kIisBoundUpper);
        }
        iis.setStatus(lp);
        EXPECT_TRUE(iis.indexStatusOk(lp));
        // Column 1 and row 0 are the listed ones; in the cases without lists all entries get the
        // same status.
        EXPECT_EQ(iis.col_status_, (std::vector<int>{c.other, c.listed ? c.member : c.other, c.other}));
        EXPECT_EQ(iis.row_status_, (std::vector<int>{c.listed ? c.member : c.other, c.other}));
        if (c.listed) {
            // Made for the listed cases alone: there member and other differ, so giving column 0
            // the status of a listed entry is a real error.
            HgIis wrong = iis;
            wrong.col_status_[0] = c.member;
            EXPECT_FALSE(wrong.indexStatusOk(lp)) << "an unlisted column marked as the listed ones";
        }
        HgIis short_status = iis;
        // The statuses must match the LP in length, two rows here, and not just in content.
        short_status.row_status_.pop_back();
        EXPECT_FALSE(short_status.indexStatusOk(lp));
    }
    // An invalid record keeps its statuses; invalid() makes every entry a
    // possible member.
    HgIis iis;
    // A new record is not valid, so setStatus leaves its statuses empty.
    iis.setStatus(lp);
    EXPECT_TRUE(iis.col_status_.empty());
    iis.invalid(lp);
    EXPECT_FALSE(iis.valid_);
    // The sizes come from the LP, three columns and two rows, though the record had no statuses
    // before.
    EXPECT_EQ(iis.col_status_, (std::vector<int>(3, kIisMaybeMember)));
    EXPECT_EQ(iis.row_status_, (std::vector<int>(2, kIisMaybeMember)));
}

TEST(linh_iis_record, lists_statistics_and_texts) {
    HgIis iis;
    iis.addCol(4, kIisBoundLower);
    iis.addCol(5, kIisBoundUpper);
    iis.addCol(6, kIisBoundBoxed);
    // The argument is a position in the list, not a column number. The last entry moves into the
    // gap, so 4, 5, 6 becomes 6, 5: the order is lost, and a loop that removes while walking
    // forward must look at the same position again.
    iis.removeCol(0);
    EXPECT_EQ(iis.col_index_, (std::vector<int>{6, 5}));
    EXPECT_EQ(iis.col_bound_, (std::vector<int>{kIisBoundBoxed, kIisBoundUpper}));

    // Takes the time and then the iterations of one solve. The first call must set the minima
    // itself, since minima starting from zero would never rise to 10 and 0.5.
    iis.info_.update(2.0, 10);
    iis.info_.update(0.5, 30);
    EXPECT_EQ(iis.info_.num_lp_solve, 2);
    EXPECT_EQ(iis.info_.sum_iterations, 40);
    EXPECT_EQ(iis.info_.min_iterations, 10);
    EXPECT_EQ(iis.info_.max_iterations, 30);
    EXPECT_EQ(iis.info_.sum_time, 2.5);
    EXPECT_EQ(iis.info_.min_time, 0.5);
    EXPECT_EQ(iis.info_.max_time, 2.0);
    iis.clearData();
    EXPECT_EQ(iis.info_.num_lp_solve, 2) << "clearData keeps the statistics";
    iis.clear();
    EXPECT_EQ(iis.info_.num_lp_solve, 0);
    EXPECT_EQ(iis.last_report_time_, -kInf);

    // The last argument is true for a row. A row without finite bounds constrains nothing and is
    // dropped, while such a column stays as free, since its entries still count in the rows.
    EXPECT_EQ(iis.determineBoundStatus(-kInf, kInf, true), kIisBoundDropped);
    EXPECT_EQ(iis.determineBoundStatus(-kInf, kInf, false), kIisBoundFree);
    EXPECT_EQ(iis.determineBoundStatus(1, kInf, false), kIisBoundLower);
    EXPECT_EQ(iis.determineBoundStatus(-kInf, 1, true), kIisBoundUpper);
    // Equal bounds count as boxed; there is no separate status for an equation.
    EXPECT_EQ(iis.determineBoundStatus(1, 1, true), kIisBoundBoxed);
    const std::vector<std::string> bound_texts = {"*****",   "Dropped", "   Null", "   Free",
                                                  "  Lower", "  Upper", "  Boxed", "*****"};
    // Runs one value past the known statuses at both ends, which must give the asterisks. The
    // offset 2 maps -2 to the first text, so the test also fixes the numeric order of the
    // statuses.
    for (int s = -2; s <= 5; s++)
        EXPECT_EQ(iis.iisBoundStatusToString(s), bound_texts[static_cast<std::size_t>(s + 2)]);
    const std::vector<std::string> model_texts = {"*****",     "Feasible",    "Unknown", "Time limit reached",
                                                  "Reducible", "Irreducible", "*****"};
    for (int s = -2; s <= 4; s++)
        EXPECT_EQ(iis.iisModelStatusToString(s), model_texts[static_cast<std::size_t>(s + 2)]);
}

TEST(linh_iis_record, reports) {
    testing::linh_log_root root;
    HgOptions options;
    HgIis iis;
    iis.status_ = kIisIrreducible;
    iis.addRow(0, kIisBoundLower);
    iis.addCol(0, kIisBoundUpper);
    // The times in the reports come from this recorded value and not from a clock, so the expected
    // lines can be exact.
    iis.info_.update(1.25, 3);
    iis.reportFinal(options);
    EXPECT_TRUE(root.log().contains("IIS status          : Irreducible"));
    EXPECT_TRUE(root.log().contains("Rows                : 1"));
    EXPECT_TRUE(root.log().contains("Columns             : 1"));
    EXPECT_TRUE(root.log().contains("LINH run time       : 1.250 sec"));

    // Progress lines: forced ones always, others at most every 5 seconds of
    // recorded solve time, with the header every 20 lines.
    iis.reportIteration(options, 0, 7, true);
    EXPECT_TRUE(root.log().contains("  Iteration                 Rows                 Runtime"));
    EXPECT_TRUE(root.log().contains("          0                    7                   1.25s"));
    const std::size_t written = root.log().entries().size();
    // The recorded time is still 1.25, no later than at the previous line, so an unforced line is
    // held back.
    iis.reportIteration(options, 1, 6, false);
    EXPECT_EQ(root.log().entries().size(), written) << "throttled";
    // Brings the recorded time to 6.25, exactly 5 seconds after the last line: reaching the
    // interval is enough.
    iis.info_.update(5.0, 1);
    iis.reportIteration(options, 2, 5, false);
    EXPECT_TRUE(root.log().contains("          2                    5                   6.25s"));
    // The header came with the first line and is not repeated for the second.
    EXPECT_EQ(root.log().count("  Iteration                 Rows                 Runtime"), 1u);

    // x <= 2 and x >= 1 are feasible together; the report prints the entries listed above and does
    // not judge them.
    const HgLp lp = denseLp({0}, {-kInf}, {2}, {1}, {kInf}, {{1}});
    iis.report(options, "after the filter", lp);
    EXPECT_TRUE(root.log().contains("IIS after the filter:"));
    EXPECT_TRUE(root.log().contains(" 0       Lower         1       inf"));
    EXPECT_TRUE(root.log().contains(std::string(44, '=')));
    // Clears the earlier lines so that the check for an empty log sees the next report alone.
    root.log().reset();
    // With row 0 from above this makes 11 rows. The LP has a single row, so the size must be
    // tested before any listed row is looked up in it.
    for (int i = 1; i <= 10; i++) iis.addRow(i, kIisBoundLower);
    iis.report(options, "too large", lp);
    EXPECT_TRUE(root.log().entries().empty()) << "an IIS with 11 rows is not shown";

    // Nothing is written with output off.
    root.output_flag = false;
    HgOptions silent;
    silent.output_flag = false;
    iis.reportFinal(silent);
    // Output switched off wins over a forced line.
    iis.reportIteration(silent, 3, 1, true);
    EXPECT_TRUE(root.log().entries().empty());
}

}  // namespace
}  // namespace linh
