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
    f.implUpper = {2};
    f.upperSource = {0};
    f.sums.add(0, 0, 1.0);
    f.sums.add(1, 0, 1.0);
    EXPECT_EQ(f.sums.getSumUpper(0), 5.0);
    EXPECT_EQ(f.sums.getSumUpper(1), 2.0);
    // Withdrawing the implied bound changes sum 0 not at all.
    f.implUpper = {kInf};
    f.upperSource = {-1};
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
    f.sums.shrink({-1, 0, 1}, 2);
    EXPECT_EQ(f.sums.numSums(), 2);
    EXPECT_EQ(f.sums.getSumLower(0), 2.0);
    EXPECT_EQ(f.sums.getSumLower(1), 3.0);
}

// The activity sums of the store, updated change by change, against sums
// recomputed from the live entries and the current bounds.
// Both activity-sum tables of the store, updated change by change, against
// sums recomputed from the live entries and the current bounds: the row sums
// over column bounds and the column sums over row-dual bounds.
class presolve_sums_follow_changes : public presolve_store {
protected:
    struct Sums {
        double lo = 0, up = 0, loOrig = 0, upOrig = 0;
        int infLo = 0, infUp = 0, infLoOrig = 0, infUpOrig = 0;
        void add(double a, double l, double u, double il, double iu) {
            term(a > 0 ? l : u, a, loOrig, infLoOrig);
            term(a > 0 ? u : l, a, upOrig, infUpOrig);
            term(a > 0 ? il : iu, a, lo, infLo);
            term(a > 0 ? iu : il, a, up, infUp);
        }
        static void term(double bound, double coef, double& sum, int& inf) {
            if (std::isinf(bound))
                ++inf;
            else
                sum += bound * coef;
        }
    };

    static void expectEqual(const HgLinearSumBounds& b, int i, const Sums& e) {
        ASSERT_EQ(b.getNumInfSumLowerOrig(i), e.infLoOrig) << i;
        ASSERT_EQ(b.getNumInfSumUpperOrig(i), e.infUpOrig) << i;
        ASSERT_EQ(b.getNumInfSumLower(i), e.infLo) << i;
        ASSERT_EQ(b.getNumInfSumUpper(i), e.infUp) << i;
        if (e.infLoOrig == 0) {
            ASSERT_NEAR(b.getSumLowerOrig(i), e.loOrig, 1e-9) << i;
        }
        if (e.infUpOrig == 0) {
            ASSERT_NEAR(b.getSumUpperOrig(i), e.upOrig, 1e-9) << i;
        }
        if (e.infLo == 0) {
            ASSERT_NEAR(b.getSumLower(i), e.lo, 1e-9) << i;
        }
        if (e.infUp == 0) {
            ASSERT_NEAR(b.getSumUpper(i), e.up, 1e-9) << i;
        }
    }

    void expectSumsRecomputed() {
        auto s = inspect();
        const HgLinearSumBounds& rows = s.rowActivityBounds();
        for (int row = 0; row < lp.num_row_; ++row) {
            if (s.rowDeleted()[row]) continue;
            Sums e;
            for (const HgSliceEntry nz : store->getRowVector(row)) {
                const int col = nz.index();
                e.add(nz.value(), lp.col_lower_[static_cast<std::size_t>(col)],
                      lp.col_upper_[static_cast<std::size_t>(col)], rows.getImplVarLower(row, col),
                      rows.getImplVarUpper(row, col));
            }
            expectEqual(rows, row, e);
        }
        const HgLinearSumBounds& cols = s.colDualActivityBounds();
        for (int col = 0; col < lp.num_col_; ++col) {
            if (s.colDeleted()[col]) continue;
            Sums e;
            for (const HgSliceEntry nz : store->getColumnVector(col)) {
                const int row = nz.index();
                e.add(nz.value(), s.rowDualLower()[row], s.rowDualUpper()[row], cols.getImplVarLower(col, row),
                      cols.getImplVarUpper(col, row));
            }
            expectEqual(cols, col, e);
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
    // Columns and rows with one or two finite sides; a row without a side
    // gets an explicit dual bound 0.
    std::vector<double> lower(n), upper(n), rowLower(n), rowUpper(n);
    for (int j = 0; j < n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        lower[k] = j % 3 == 0 ? -kInf : -1.0 - j;
        upper[k] = j % 4 == 1 ? kInf : 2.0 + j;
        rowLower[k] = j % 3 == 0 ? -kInf : -10;
        rowUpper[k] = j % 3 == 1 ? kInf : 10;
    }
    load(denseLp(std::vector<double>(n, 1), lower, upper, rowLower, rowUpper, dense));
    expectSumsRecomputed();
    for (int step = 0; step < 400; ++step) {
        const int row = pick(rng), col = pick(rng);
        switch (step % 7) {
            case 0: store->addToMatrix(row, col, std::round(real(rng) * 4) / 4); break;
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
            case 5: store->updateRowDualImpliedBounds(col); break;
            case 6:
                if (step % 2 == 0)
                    store->changeRowDualLower(row, -kInf);
                else
                    store->changeRowDualUpper(row, kInf);
                break;
        }
        expectSumsRecomputed();
        if (HasFatalFailure()) FAIL() << "after step " << step;
    }
}

}  // namespace
}  // namespace linh::presolve
