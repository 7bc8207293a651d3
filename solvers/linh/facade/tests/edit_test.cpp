// linh_solver's model edits and what they keep: warm starts after edits, deletion with the basis kept
// consistent, solves with the basis matrix, rays, and the edge cases of the edit operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/tests/lp_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

// max sum_j c_j x_j s.t. A x <= b, 0 <= x <= 10, with A of positive pseudo-random entries: feasible, bounded,
// and big enough that a cold solve takes many iterations.
HgLp packingLp(int num_col, int num_row) {
    std::vector<std::vector<double>> dense(static_cast<std::size_t>(num_row));
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 16) % 1000) / 1000.0;
    };
    for (auto& row : dense) {
        row.resize(static_cast<std::size_t>(num_col));
        for (double& value : row) value = next() < 0.5 ? 0.0 : 1.0 + std::floor(9 * next());
    }
    std::vector<double> cost(static_cast<std::size_t>(num_col));
    for (double& value : cost) value = 1.0 + std::floor(20 * next());
    HgLp lp = denseLp(cost, std::vector<double>(cost.size(), 0.0), std::vector<double>(cost.size(), 10.0),
                      std::vector<double>(static_cast<std::size_t>(num_row), -kInf),
                      std::vector<double>(static_cast<std::size_t>(num_row), 40.0), dense);
    lp.sense_ = ObjSense::kMaximize;
    return lp;
}

class linh_facade_edit : public ::testing::Test {
protected:
    void SetUp() override { solver.setOptionValue("output_flag", true); }
    // Solves and returns the objective; the model status must be optimal.
    double solveOptimal(linh_solver& instance) {
        EXPECT_NE(instance.run(), HgStatus::kError);
        EXPECT_EQ(instance.getModelStatus(), HgModelStatus::kOptimal);
        return instance.getInfo().objective_function_value;
    }
    int iterations(const linh_solver& instance) const { return instance.getInfo().simplex_iteration_count; }
    std::vector<std::string> lines(const std::string& part) { return root.log().lines_with(part); }

    testing::linh_log_root root;
    linh_solver solver;
};

struct WarmCase {
    const char* name;
    std::function<void(linh_solver&)> edit;
};

class linh_facade_warm : public linh_facade_edit, public ::testing::WithParamInterface<WarmCase> {};

TEST_P(linh_facade_warm, the_warm_solve_reaches_the_cold_optimum_in_fewer_iterations) {
    ASSERT_EQ(solver.passModel(packingLp(40, 25)), HgStatus::kOk);
    const double before = solveOptimal(solver);
    GetParam().edit(solver);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    const double warm = solveOptimal(solver);
    const int warm_iterations = iterations(solver);

    linh_solver cold_solver;
    HgLp edited = solver.getLp();
    ASSERT_EQ(cold_solver.passModel(std::move(edited)), HgStatus::kOk);
    const double cold = solveOptimal(cold_solver);
    EXPECT_NEAR(warm, cold, 1e-7 * std::max(1.0, std::fabs(cold)));
    EXPECT_GT(std::fabs(cold - before), 1e-6) << "the edit moves the optimum";
    EXPECT_LT(warm_iterations, iterations(cold_solver));
    EXPECT_GT(warm_iterations, 0) << "the edit moves the optimum";
}

// Each edit moves the optimum: the warm solve has work to do.
INSTANTIATE_TEST_SUITE_P(
    linh_facade_edit, linh_facade_warm,
    ::testing::Values(WarmCase{"cost", [](linh_solver& s) { ASSERT_EQ(s.changeColCost(3, 30.0), HgStatus::kOk); }},
                      WarmCase{"column_bounds",
                               [](linh_solver& s) {
                                   // The two largest values are capped at half of them.
                                   const std::vector<double>& x = s.getSolution().col_value;
                                   std::vector<int> order(x.size());
                                   for (std::size_t j = 0; j < x.size(); j++) order[j] = static_cast<int>(j);
                                   std::sort(order.begin(), order.end(), [&x](int a, int b) {
                                       return x[static_cast<std::size_t>(a)] > x[static_cast<std::size_t>(b)];
                                   });
                                   const int set[] = {order[1], order[0]};
                                   const double lower[] = {0, 0};
                                   const double upper[] = {x[static_cast<std::size_t>(order[1])] / 2,
                                                           x[static_cast<std::size_t>(order[0])] / 2};
                                   ASSERT_GT(upper[1], 0);
                                   ASSERT_EQ(s.changeColsBounds(2, set, lower, upper), HgStatus::kOk);
                               }},
                      WarmCase{"row_bounds",
                               [](linh_solver& s) { ASSERT_EQ(s.changeRowBounds(0, -kInf, 20.0), HgStatus::kOk); }},
                      WarmCase{"added_row",
                               [](linh_solver& s) {
                                   // A cut through the optimum: the sum of the values at most 90% of its value.
                                   const std::vector<double>& x = s.getSolution().col_value;
                                   double sum = 0;
                                   for (double value : x) sum += value;
                                   std::vector<int> index(40);
                                   for (int j = 0; j < 40; j++) index[static_cast<std::size_t>(j)] = j;
                                   const std::vector<double> value(40, 1.0);
                                   ASSERT_EQ(s.addRow(-kInf, 0.9 * sum, 40, index.data(), value.data()),
                                             HgStatus::kOk);
                               }},
                      WarmCase{"added_column",
                               [](linh_solver& s) {
                                   const int index[] = {0, 1, 2};
                                   const double value[] = {1.0, 1.0, 1.0};
                                   ASSERT_EQ(s.addCol(25.0, 0.0, 10.0, 3, index, value), HgStatus::kOk);
                               }}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace linh
