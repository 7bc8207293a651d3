// The infeasibility analyses of linh_solver: the feasibility relaxation
// (least weighted violation, the incumbent restored) and the irreducible
// infeasible subsystem, checked by re-solves of the subsystem.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/facade/tests/solve_fixture.h"
#include "solvers/linh/lp/tests/lp_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// x + y >= 10 with 0 <= x <= 2, 0 <= y <= 3: five units short.
HgLp shortLp() { return denseLp({1, 1}, {0, 0}, {2, 3}, {10}, {kInf}, {{1, 1}}); }
// x >= 3 and x <= 1 as rows, x >= 0.
HgLp crossingRowsLp() { return denseLp({1}, {0}, {kInf}, {3, -kInf}, {kInf, 1}, {{1}, {1}}); }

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
    const HgLp original = lp;
    ASSERT_EQ(solver.passModel(std::move(lp)), HgStatus::kOk);
    const HgLp before = solver.getLp();
    const HgModelStatus status_before = solver.getModelStatus();
    const HgStatus status = solver.feasibilityRelaxation(c.lower_penalty, c.upper_penalty, c.row_penalty, nullptr,
                                                         c.upper_penalties.empty() ? nullptr : c.upper_penalties.data(),
                                                         c.row_penalties.empty() ? nullptr : c.row_penalties.data());
    ASSERT_EQ(status, HgStatus::kOk);
    EXPECT_NEAR(solver.getInfo().objective_function_value, c.violation, 1e-9);
    // The solves leave their scale factors on the LP; its data are those of entry.
    EXPECT_TRUE(solver.getLp().equalButForScalingAndNames(before)) << "the incumbent model is restored";
    EXPECT_TRUE(solver.getLp().equalNames(before));
    EXPECT_EQ(solver.getLp().model_name_, "relaxed");
    EXPECT_EQ(solver.getModelStatus(), status_before);
    ASSERT_EQ(solver.getSolution().col_value.size(), at(original.num_col_));
    EXPECT_TRUE(solver.getSolution().value_valid);
    EXPECT_EQ(solver.getIisRecord().status, c.violation > 0 ? IisModelStatus::kReducible : IisModelStatus::kFeasible);
    // The row values are those of the relaxed solution's columns.
    for (int row = 0; row < original.num_row_; row++) {
        double activity = 0;
        const HgSparseMatrix& a = original.a_matrix_;
        for (int col = 0; col < original.num_col_; col++)
            for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++)
                if (a.index_[at(k)] == row) activity += a.value_[at(k)] * solver.getSolution().col_value[at(col)];
        EXPECT_NEAR(solver.getSolution().row_value[at(row)], activity, 1e-9);
    }
    // The model solves as before afterwards.
    solver.run();
    EXPECT_EQ(solver.getModelStatus(), c.violation > 0 ? HgModelStatus::kInfeasible : HgModelStatus::kOptimal);
}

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
         return denseLp({0, 0}, {-kInf, -kInf}, {kInf, kInf}, {-kInf, 2, 0, -kInf, -50}, {1, kInf, kInf, 100, kInf},
                        {{1, 1}, {1, -1}, {0, 1}, {1, 2}, {3, -1}});
     }},
    // x + y = 1 and x + y = 3, beside z - x = 0.
    {"two_equalities",
     [] {
         return denseLp({0, 0, 0}, {-kInf, -kInf, -kInf}, {kInf, kInf, kInf}, {1, 3, 0}, {1, 3, 0},
                        {{1, 1, 0}, {1, 1, 0}, {-1, 0, 1}});
     }},
    // x + y <= 1 and x - 2y >= 3 need y's lower bound 0.
    {"with_a_column_bound",
     [] {
         return denseLp({0, 0}, {0, 0}, {kInf, kInf}, {-kInf, 3, -kInf}, {1, kInf, 100}, {{1, 1}, {1, -2}, {5, 1}});
     }},
    // A column whose bounds cross.
    {"crossing_column_bounds",
     [] {
         return denseLp({0, 0}, {0, 2}, {1, 1}, {-kInf}, {5}, {{1, 1}});
     }},
};

// The subsystem as an LP: the listed rows and columns with the bounds their
// statuses keep; other columns of the listed rows are free.
HgLp subsystemLp(const HgLp& lp, const HgIis& iis) {
    std::vector<double> col_lower(at(lp.num_col_), -kInf), col_upper(at(lp.num_col_), kInf);
    auto keeps_lower = [](IisBoundStatus s) { return s == IisBoundStatus::kLower || s == IisBoundStatus::kBoxed; };
    auto keeps_upper = [](IisBoundStatus s) { return s == IisBoundStatus::kUpper || s == IisBoundStatus::kBoxed; };
    for (std::size_t k = 0; k < iis.col_index.size(); k++) {
        const auto j = at(iis.col_index[k]);
        if (keeps_lower(iis.col_bound[k])) col_lower[j] = lp.col_lower_[j];
        if (keeps_upper(iis.col_bound[k])) col_upper[j] = lp.col_upper_[j];
    }
    std::vector<double> row_lower, row_upper;
    std::vector<std::vector<double>> dense;
    HgSparseMatrix a = lp.a_matrix_;
    a.ensureColwise();
    for (std::size_t k = 0; k < iis.row_index.size(); k++) {
        const int row = iis.row_index[k];
        row_lower.push_back(keeps_lower(iis.row_bound[k]) ? lp.row_lower_[at(row)] : -kInf);
        row_upper.push_back(keeps_upper(iis.row_bound[k]) ? lp.row_upper_[at(row)] : kInf);
        std::vector<double> entries(at(lp.num_col_), 0.0);
        for (int col = 0; col < lp.num_col_; col++)
            for (int e = a.start_[at(col)]; e < a.start_[at(col) + 1]; e++)
                if (a.index_[at(e)] == row) entries[at(col)] = a.value_[at(e)];
        dense.push_back(entries);
    }
    return denseLp(std::vector<double>(at(lp.num_col_), 0.0), col_lower, col_upper, row_lower, row_upper, dense);
}

class linh_iis : public ::testing::TestWithParam<std::tuple<IisCase, int>> {};

TEST_P(linh_iis, is_infeasible_and_every_member_is_needed) {
    const IisCase& c = std::get<0>(GetParam());
    const int strategy = std::get<1>(GetParam());
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", strategy);
    const HgLp original = c.make();
    HgLp lp = original;
    ASSERT_NE(solver.passModel(std::move(lp)), HgStatus::kError);
    solver.run();
    const HgLp before = solver.getLp();
    HgIis iis;
    ASSERT_NE(solver.getIis(iis), HgStatus::kError);
    ASSERT_TRUE(iis.valid);
    EXPECT_EQ(iis.status, IisModelStatus::kIrreducible);
    EXPECT_FALSE(iis.row_index.empty() && iis.col_index.empty());
    // The model's data and names are untouched; its scale record is the
    // simplex's own (a presolved run leaves it empty, the filter's solves
    // of the whole model fill it).
    EXPECT_TRUE(solver.getLp().equalButForScalingAndNames(before) && solver.getLp().equalNames(before))
        << "the incumbent model is untouched";

    HgLp sub = subsystemLp(original, iis);
    EXPECT_EQ(testing::solveFresh(sub).model_status, HgModelStatus::kInfeasible);
    // Drop each member bound in turn: the rest is feasible.
    int members = 0;
    for (const bool rows : {true, false}) {
        const int count = rows ? sub.num_row_ : sub.num_col_;
        for (int k = 0; k < count; k++) {
            for (const bool lower_side : {true, false}) {
                HgLp dropped = sub;
                std::vector<double>& bounds = rows ? (lower_side ? dropped.row_lower_ : dropped.row_upper_)
                                                   : (lower_side ? dropped.col_lower_ : dropped.col_upper_);
                const double infinite = lower_side ? -kHgInf : kHgInf;
                if (bounds[at(k)] == infinite) continue;
                bounds[at(k)] = infinite;
                members++;
                SCOPED_TRACE(std::string(rows ? "row " : "column ") + std::to_string(k) +
                             (lower_side ? " lower" : " upper"));
                EXPECT_EQ(testing::solveFresh(std::move(dropped)).model_status, HgModelStatus::kOptimal);
            }
        }
    }
    EXPECT_GT(members, 0);
    // A second query computes nothing new.
    const int solves = solver.getIisRecord().info.solve_count;
    HgIis again;
    EXPECT_EQ(solver.getIis(again), HgStatus::kOk);
    EXPECT_EQ(again.row_index, iis.row_index);
    EXPECT_EQ(solver.getIisRecord().info.solve_count, solves);
}

INSTANTIATE_TEST_SUITE_P(cases, linh_iis, ::testing::Combine(::testing::ValuesIn(kIisCases), ::testing::Values(4, 6)),
                         [](const ::testing::TestParamInfo<std::tuple<IisCase, int>>& param_info) {
                             return std::string(std::get<0>(param_info.param).name) + "_strategy_" +
                                    std::to_string(std::get<1>(param_info.param));
                         });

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
        EXPECT_TRUE(iis.valid);
        EXPECT_EQ(iis.status, IisModelStatus::kFeasible);
        EXPECT_TRUE(iis.row_index.empty());
        EXPECT_TRUE(iis.col_index.empty());
    }
}

TEST(linh_iis_edges, strategy_zero_stops_after_the_cheap_tests) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    ASSERT_EQ(solver.passModel(kIisCases[1].make()), HgStatus::kOk);
    solver.run();
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kInfeasible);
    HgIis iis;
    EXPECT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_FALSE(iis.valid);
    EXPECT_TRUE(iis.row_index.empty());
    int col_count = -1, row_count = -1;
    EXPECT_EQ(solver.extractIis(col_count, row_count, nullptr, nullptr, nullptr, nullptr), HgStatus::kOk);
    EXPECT_EQ(col_count, 0);
    EXPECT_EQ(row_count, 0);
}

TEST(linh_iis_edges, an_edit_drops_the_record) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", 4);
    ASSERT_EQ(solver.passModel(kIisCases[2].make()), HgStatus::kOk);
    solver.run();
    HgIis iis;
    ASSERT_EQ(solver.getIis(iis), HgStatus::kOk);
    ASSERT_TRUE(iis.valid);
    ASSERT_EQ(solver.changeRowBounds(1, 1, 1), HgStatus::kOk);
    EXPECT_FALSE(solver.getIisRecord().valid);
    EXPECT_EQ(solver.getIis(iis), HgStatus::kOk);
    EXPECT_EQ(iis.status, IisModelStatus::kFeasible) << "the edited model is feasible";
}

TEST(linh_iis_edges, run_writes_the_subsystem_model_which_reads_back_infeasible) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("linh_iis_" + std::to_string(::getpid()) + ".lp");
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("iis_strategy", 4);
    solver.setOptionValue("write_iis_model_file", file.string());
    ASSERT_EQ(solver.passModel(kIisCases[1].make()), HgStatus::kOk);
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

}  // namespace
}  // namespace linh
