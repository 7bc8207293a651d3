/*
 * Drives the callback object as a solver would: it fills the output data, triggers an action and
 * reads the user's answer back from the input data. The fixture links the callback to a
 * four-column LP, three continuous columns in [0, 1] and one integer column in [0, 10], against
 * which user solutions are checked. A solution must be set before it can be repaired, and the
 * repair's solve is replaced by a stub that records its bounds.
 */
#include <gtest/gtest.h>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;

class linh_callback : public ::testing::Test {
protected:
    linh_callback() {
        lp = denseLp({0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 10}, {}, {}, {});
        lp.integrality_ = {HgVarType::kContinuous, HgVarType::kContinuous, HgVarType::kContinuous, HgVarType::kInteger};
        // The model holds pointers to the fixture's LP and options, so both must outlive the
        // callback. They are declared before it and therefore destroyed after it.
        callback.model.lp = &lp;
        callback.model.options = &options;
        callback.clear();
    }
    testing::linh_log_root root;
    HgOptions options;
    HgLp lp;
    HgCallback callback;
    int calls = 0;
};

TEST_F(linh_callback, only_started_types_reach_the_user_and_the_interrupt_comes_back) {
    // The answer travels back through the input argument: the interrupt is requested from
    // iteration 10 on, and the action returns that request to its caller.
    callback.user_callback = [this](int type, const std::string& message, const HgCallbackOutput* out,
                                    HgCallbackInput* in, void*) {
        calls++;
        EXPECT_EQ(type, kCallbackSimplexInterrupt);
        EXPECT_EQ(message, "Simplex interrupt");
        in->user_interrupt = out->simplex_iteration_count >= 10;
    };
    EXPECT_FALSE(callback.callbackActive(kCallbackSimplexInterrupt));
    EXPECT_FALSE(callback.callbackAction(kCallbackSimplexInterrupt, "Simplex interrupt"));
    callback.active[kCallbackSimplexInterrupt] = true;
    // Types outside the range are refused before the user's function is reached, even though a
    // valid type is active by now.
    for (int type : {-1, 11}) EXPECT_FALSE(callback.callbackAction(type, "Simplex interrupt"));
    EXPECT_EQ(calls, 0);
    callback.data_out.simplex_iteration_count = 3;
    EXPECT_FALSE(callback.callbackAction(kCallbackSimplexInterrupt, "Simplex interrupt"));
    callback.data_out.simplex_iteration_count = 10;
    EXPECT_TRUE(callback.callbackAction(kCallbackSimplexInterrupt, "Simplex interrupt"));
    EXPECT_EQ(calls, 2);
    // Clearing also switches the types off, so they must be activated again afterwards.
    callback.clear();
    EXPECT_FALSE(callback.callbackActive(kCallbackSimplexInterrupt));
}

TEST_F(linh_callback, sparse_user_solutions) {
    // Index 2 occurs three times, which counts as two duplicates. They are accepted, and the last
    // value, 0.3, wins.
    const int duplicate_index[] = {2, 2, 2};
    const double duplicate_value[] = {0.1, 0.2, 0.3};
    EXPECT_EQ(callback.setSolution(3, duplicate_index, duplicate_value), HgStatus::kOk);
    EXPECT_EQ(callback.data_in.user_solution[2], 0.3);
    EXPECT_TRUE(root.log().contains("setSolution: User set of indices has 2 duplicates: last value used"));

    callback.clearHgCallbackInput();
    const int out_of_range[] = {4};
    const double value[] = {0.5};
    EXPECT_EQ(callback.setSolution(1, out_of_range, value), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("setSolution: User solution index 0 has value 4 out of range [0, 4)"));
    const int first[] = {0};
    // Column 0 has upper bound 1, so 2 is refused. Infinity is not tested against the bounds
    // because it marks an undefined value.
    const double infeasible[] = {2};
    EXPECT_EQ(callback.setSolution(1, first, infeasible), HgStatus::kError);
    const double undefined[] = {kInf};
    EXPECT_EQ(callback.setSolution(1, first, undefined), HgStatus::kOk);
    EXPECT_TRUE(callback.data_in.user_has_solution);

    callback.clearHgCallbackInput();
    // The dense form may be shorter than the column count: the two values fill the first columns
    // and the rest stay undefined. Five values for four columns are an error.
    const double dense[] = {0.25, 0.5};
    EXPECT_EQ(callback.setSolution(2, dense), HgStatus::kOk);
    EXPECT_EQ(callback.data_in.user_solution, (std::vector<double>{0.25, 0.5, kInf, kInf}));
    const double too_many[] = {0, 0, 0, 0, 0};
    EXPECT_EQ(callback.setSolution(5, too_many), HgStatus::kError);
}

TEST_F(linh_callback, repair_rounds_integers_within_tolerance_and_refuses_others) {
    std::vector<double> fixed_lower;
    // The stub returns the upper bounds as the solution and keeps the lower ones, so the test can
    // see which columns the repair fixed.
    callback.model.repair_solve = [&](const std::vector<double>& lower, const std::vector<double>& upper,
                                      std::vector<double>& col_value) {
        fixed_lower = lower;
        col_value = upper;
        return true;
    };
    EXPECT_EQ(callback.repairSolution(), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("repairSolution: No user solution has been set"));
    const int index[] = {3};
    // The value lies 1e-7 from 2, within tolerance, and the column is fixed at exactly 2.0 rather
    // than at the value given.
    const double near_integer[] = {2.0000001};
    ASSERT_EQ(callback.setSolution(1, index, near_integer), HgStatus::kOk);
    EXPECT_EQ(callback.repairSolution(), HgStatus::kOk);
    EXPECT_EQ(fixed_lower[3], 2.0);
    EXPECT_EQ(fixed_lower[0], 0.0);  // undefined values leave the column free
    // Setting 2.4 succeeds because it is within the bounds; integrality is tested by the repair. A
    // refused repair keeps the user's solution.
    const double fractional[] = {2.4};
    ASSERT_EQ(callback.setSolution(1, index, fractional), HgStatus::kOk);
    EXPECT_EQ(callback.repairSolution(), HgStatus::kError);
    EXPECT_TRUE(
        root.log().contains("repairSolution: User solution (index 3) is outside integrality tolerance (value "
                            "2.400000)"));
    EXPECT_TRUE(callback.data_in.user_has_solution);
}

TEST_F(linh_callback, plain_forms_share_the_arrays) {
    // An empty vector is passed as a null pointer with size 0. The plain form points into the
    // vector's storage, so it must be built again after the vector changes, as below.
    HgCallbackDataOut out = toDataOut(callback.data_out);
    EXPECT_EQ(out.mip_solution, nullptr);
    EXPECT_EQ(out.mip_solution_size, 0);
    callback.data_out.mip_solution = {1, 2};
    out = toDataOut(callback.data_out);
    EXPECT_EQ(out.mip_solution, callback.data_out.mip_solution.data());
    HgCallbackDataIn in = toDataIn(callback.data_in);
    // The plain form holds the interrupt as an integer, and any nonzero value such as 5 comes back
    // as true.
    in.user_interrupt = 5;
    fromDataIn(callback.data_in, in);
    EXPECT_TRUE(callback.data_in.user_interrupt);
}

}  // namespace
}  // namespace linh
