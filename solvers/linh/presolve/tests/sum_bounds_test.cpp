/*
 * Checks that the lower and upper bounds of linear sums stay right while terms, variable bounds
 * and implied bounds change. The first tests drive HgLinearSumBounds directly through SumFamily:
 * they write the bound arrays, add terms, and after a later change to an array pass the old value
 * to the object. The last test changes a presolve store at random and, after each step, compares
 * its row activity bounds with sums built again from the matrix entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "solvers/linh/presolve/HgLinearSumBounds.h"
#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;
using testing::kInf;

// A family of sums over variables whose bound arrays the fixture owns.
struct SumFamily {
    // The sums object is given raw pointers into these vectors. Tests may assign new values to the
    // vectors, but a list longer than numVar would reallocate the storage and leave those pointers
    // dangling.
    explicit SumFamily(int numVar, int numSums)
        : lower(static_cast<std::size_t>(numVar), 0.0), upper(static_cast<std::size_t>(numVar), 0.0) {
        implLower.assign(static_cast<std::size_t>(numVar), -kInf);
        implUpper.assign(static_cast<std::size_t>(numVar), kInf);
        lowerSource.assign(static_cast<std::size_t>(numVar), -1);
        upperSource.assign(static_cast<std::size_t>(numVar), -1);
        sums.setBoundArrays(lower.data(), upper.data(), implLower.data(), implUpper.data(), lowerSource.data(),
                            upperSource.data());
        sums.setNumSums(numSums);
    }
    std::vector<double> lower, upper, implLower, implUpper;
    std::vector<int> lowerSource, upperSource;
    HgLinearSumBounds sums;
};

TEST(presolve_sum_bounds, one_infinite_term_leaves_a_finite_residual_for_its_variable) {
    SumFamily f(2, 1);
    f.lower = {0, 0};
    f.upper = {1, kInf};
    f.sums.add(0, 0, 1.0);
    f.sums.add(0, 1, 1.0);
    // The upper sum of x0 + x1 is 1 plus one infinite term. Leaving out x1 removes that term and
    // gives 1, while leaving out x0 keeps it and gives infinity.
    EXPECT_EQ(f.sums.getSumUpper(0), kInf);
    EXPECT_EQ(f.sums.getNumInfSumUpper(0), 1);
    EXPECT_EQ(f.sums.getResidualSumUpper(0, 1, 1.0), 1.0);
    EXPECT_EQ(f.sums.getResidualSumUpper(0, 0, 1.0), kInf);
    EXPECT_EQ(f.sums.getSumLower(0), 0.0);
}

TEST(presolve_sum_bounds, a_bound_implied_by_a_sum_is_not_used_in_that_sum) {
    SumFamily f(1, 2);
    f.lower = {0};
    f.upper = {5};
    // The implied upper bound 2 is marked as coming from sum 0. Sum 0 must keep using 5, or the
    // bound would support itself, while sum 1 may use the tighter 2.
    f.implUpper = {2};
    f.upperSource = {0};
    f.sums.add(0, 0, 1.0);
    f.sums.add(1, 0, 1.0);
    EXPECT_EQ(f.sums.getSumUpper(0), 5.0);
    EXPECT_EQ(f.sums.getSumUpper(1), 2.0);
    // Withdrawing the implied bound changes sum 0 not at all.
    f.implUpper = {kInf};
    f.upperSource = {-1};
    // The arrays are changed first, and the calls then pass the old implied bound 2 and its old
    // source 0. That source tells that sum 0 had used 5, so only sum 1 has to move, from 2 to 5.
    f.sums.updatedImplVarUpper(0, 0, 1.0, 2.0, 0);
    f.sums.updatedImplVarUpper(1, 0, 1.0, 2.0, 0);
    EXPECT_EQ(f.sums.getSumUpper(0), 5.0);
    EXPECT_EQ(f.sums.getSumUpper(1), 5.0);
}

TEST(presolve_sum_bounds, large_and_small_contributions_cancel_exactly) {
    SumFamily f(2, 1);
    f.lower = {1e20, 1};
    f.upper = {1e20, 1};
    f.sums.add(0, 0, 1.0);
    f.sums.add(0, 1, 1.0);
    // In plain doubles 1e20 + 1 rounds back to 1e20, so taking both terms away again would end at
    // -1 and not at 0.
    f.sums.remove(0, 0, 1.0);
    f.sums.remove(0, 1, 1.0);
    EXPECT_EQ(f.sums.getSumLower(0), 0.0);
    EXPECT_EQ(f.sums.getSumUpperOrig(0), 0.0);
    EXPECT_EQ(f.sums.getNumInfSumLower(0), 0);
    // Compensation: 1e20 + 1 - 1e20 leaves the 1.
    f.sums.add(0, 0, 1.0);
    f.sums.add(0, 1, 1.0);
    f.lower[0] = 0;
    f.sums.updatedVarLower(0, 0, 1.0, 1e20);
    EXPECT_EQ(f.sums.getSumLower(0), 1.0);
}

TEST(presolve_sum_bounds, negative_scaling_swaps_sums_and_counts) {
    SumFamily f(2, 1);
    f.lower = {1, 0};
    f.upper = {3, kInf};
    f.sums.add(0, 0, 1.0);
    // The sums are 1 and 3 before this. Times -2, the old upper sum becomes the lower one, -6, and
    // the old lower sum becomes the upper one, -2.
    f.sums.sumScaled(0, -2.0);
    EXPECT_EQ(f.sums.getSumLower(0), -6.0);
    EXPECT_EQ(f.sums.getSumUpper(0), -2.0);
    f.sums.add(0, 1, -1.0);  // an infinite contribution to the lower sum
    f.sums.sumScaled(0, -1.0);
    EXPECT_EQ(f.sums.getNumInfSumUpper(0), 1);
    EXPECT_EQ(f.sums.getNumInfSumLower(0), 0);
}

TEST(presolve_sum_bounds, replacing_a_bound_by_its_own_value_changes_no_residual) {
    SumFamily f(3, 1);
    f.lower = {0, -1, 2};
    f.upper = {4, 1, 3};
    for (int j = 0; j < 3; ++j) f.sums.add(0, j, j == 1 ? -2.0 : 1.0);
    const double plain = f.sums.getResidualSumLowerOrig(0, 0, 1.0);
    EXPECT_EQ(f.sums.getResidualSumLowerOrig(0, 0, 1.0, 1, -2.0, 1.0), plain);
    // Sum without x0: -2 * 1 + 2 = 0; with x1's bound replaced by -1: 4.
    EXPECT_EQ(plain, 0.0);
    EXPECT_EQ(f.sums.getResidualSumLowerOrig(0, 0, 1.0, 1, -2.0, -1.0), 4.0);
}

TEST(presolve_sum_bounds, shrink_moves_kept_sums_down) {
    SumFamily f(1, 3);
    f.lower = {1};
    f.upper = {1};
    for (int i = 0; i < 3; ++i) f.sums.add(i, 0, i + 1.0);
    // The vector gives each old sum its new index, with -1 for a dropped one: of the sums 1, 2 and
    // 3, the last two move to places 0 and 1.
    f.sums.shrink({-1, 0, 1}, 2);
    EXPECT_EQ(f.sums.numSums(), 2);
    EXPECT_EQ(f.sums.getSumLower(0), 2.0);
    EXPECT_EQ(f.sums.getSumLower(1), 3.0);
}

// The activity sums of the store, updated change by change, against sums
// recomputed from the live entries and the current bounds.
class presolve_sums_follow_changes : public presolve_store {
protected:
    void expectSumsRecomputed() {
        auto s = inspect();
        for (int row = 0; row < lp.num_row_; ++row) {
            if (s.rowDeleted()[row]) continue;
            double lo = 0, up = 0, loOrig = 0, upOrig = 0;
            int infLo = 0, infUp = 0, infLoOrig = 0, infUpOrig = 0;
            for (const HgSliceEntry e : store->getRowVector(row)) {
                const int col = e.index();
                const double a = e.value();
                const double l = lp.col_lower_[static_cast<std::size_t>(col)];
                const double u = lp.col_upper_[static_cast<std::size_t>(col)];
                // The row is passed along with the column because the implied bound that counts
                // can differ from row to row: a sum does not use a bound it implied itself.
                const double il = s.rowActivityBounds().getImplVarLower(row, col);
                const double iu = s.rowActivityBounds().getImplVarUpper(row, col);
                auto addTerm = [](double bound, double coef, double& sum, int& inf) {
                    if (std::isinf(bound))
                        ++inf;
                    else
                        sum += bound * coef;
                };
                // The sign of the coefficient picks the bound. With a = -2 and bounds [1, 3], the
                // lower sum takes 3 and gets -6, and the upper sum takes 1 and gets -2.
                addTerm(a > 0 ? l : u, a, loOrig, infLoOrig);
                addTerm(a > 0 ? u : l, a, upOrig, infUpOrig);
                addTerm(a > 0 ? il : iu, a, lo, infLo);
                addTerm(a > 0 ? iu : il, a, up, infUp);
            }
            const HgLinearSumBounds& b = s.rowActivityBounds();
            ASSERT_EQ(b.getNumInfSumLowerOrig(row), infLoOrig) << "row " << row;
            ASSERT_EQ(b.getNumInfSumUpperOrig(row), infUpOrig) << "row " << row;
            ASSERT_EQ(b.getNumInfSumLower(row), infLo) << "row " << row;
            ASSERT_EQ(b.getNumInfSumUpper(row), infUp) << "row " << row;
            // Finite values are compared only when no term is infinite. The tolerance allows for
            // rounding, since the two sides may add the terms in different orders.
            if (infLoOrig == 0) {
                ASSERT_NEAR(b.getSumLowerOrig(row), loOrig, 1e-9) << "row " << row;
            }
            if (infUpOrig == 0) {
                ASSERT_NEAR(b.getSumUpperOrig(row), upOrig, 1e-9) << "row " << row;
            }
            if (infLo == 0) {
                ASSERT_NEAR(b.getSumLower(row), lo, 1e-9) << "row " << row;
            }
            if (infUp == 0) {
                ASSERT_NEAR(b.getSumUpper(row), up, 1e-9) << "row " << row;
            }
        }
    }
};

TEST_F(presolve_sums_follow_changes, through_random_bound_coefficient_and_implied_bound_changes) {
    const int n = 8;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::uniform_real_distribution<double> real(-3.0, 3.0);
    std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
    for (auto& row : dense)
        for (double& v : row) v = pick(rng) < 4 ? std::round(real(rng) * 4) / 4 : 0.0;
    std::vector<double> lower(n), upper(n);
    for (int j = 0; j < n; ++j) {
        lower[static_cast<std::size_t>(j)] = j % 3 == 0 ? -kInf : -1.0 - j;
        upper[static_cast<std::size_t>(j)] = j % 4 == 1 ? kInf : 2.0 + j;
    }
    load(denseLp(std::vector<double>(n, 1), lower, upper, std::vector<double>(n, -10), std::vector<double>(n, 10),
                 dense));
    expectSumsRecomputed();
    for (int step = 0; step < 400; ++step) {
        const int row = pick(rng), col = pick(rng);
        switch (step % 5) {
            case 0: store->addToMatrix(row, col, std::round(real(rng) * 4) / 4); break;
            // The two bound cases widen a finite bound by 0.5 or replace an infinite one by -5 or
            // 7, so these steps never make a column's bounds cross.
            case 1: {
                const double v = lp.col_lower_[static_cast<std::size_t>(col)];
                (void)store->changeColLower(col, std::isinf(v) ? -5.0 : v - 0.5);
                break;
            }
            case 2: {
                const double v = lp.col_upper_[static_cast<std::size_t>(col)];
                (void)store->changeColUpper(col, std::isinf(v) ? 7.0 : v + 0.5);
                break;
            }
            case 3: (void)store->updateColImpliedBounds(row); break;
            case 4: {
                const int pos = store->findNonzero(row, col);
                if (pos != -1) store->unlink(pos);
                break;
            }
        }
        expectSumsRecomputed();
        // A failed ASSERT returns only from expectSumsRecomputed, so the loop has to stop itself
        // here.
        if (HasFatalFailure()) FAIL() << "after step " << step;
    }
}

}  // namespace
}  // namespace linh::presolve
