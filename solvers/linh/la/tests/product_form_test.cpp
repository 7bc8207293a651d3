// The product-form update over a frozen factor: solves with the changed basis
// against dense references, the update limit, the pivot check, and the
// placeholder of btran.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/ProductFormUpdate.h"
#include "solvers/linh/la/tests/dense_reference.h"

namespace {

using linh::HgFactor;
using linh::HgVectorBase;
using linh::ProductFormUpdate;

// Gives x times the i-th unit vector, listed even when x is tiny. Callers may append further
// entries, but must set the array slot and the index together to keep count right.
HgVectorBase<double> unitVector(int n, int i, double x = 1.0) {
    HgVectorBase<double> v;
    v.setup(n);
    v.array.data()[i] = x;
    v.index.data()[v.count++] = i;
    return v;
}

// A 4 x 4 tridiagonal basis of structural columns, plus spare columns.
struct Frozen {
    static constexpr int n = 4;
    // Column j occupies positions start[j] to start[j + 1] - 1, so spare column 4 is positions 10
    // and 11: 2 in row 0 and -1 in row 3.
    std::vector<int> start{0, 2, 5, 8, 10, 12, 14};
    std::vector<int> index{0, 1, 0, 1, 2, 1, 2, 3, 2, 3, 0, 3, 1, 2};
    std::vector<double> value{4, 1, 1, 4, 1, 1, 4, 1, 1, 4, 2, -1, 3, 5};
    std::vector<int> basic{0, 1, 2, 3};
    HgFactor factor;

    Frozen() {
        factor.setup(6, n, start.data(), index.data(), value.data(), basic.data());
        EXPECT_EQ(factor.build(), 0);
    }
    // Reads basic at the time of the call, so after a test swaps a column in, this is the changed
    // basis although the factor still holds the first one.
    linh_test::DenseMatrix dense() const {
        linh_test::DenseMatrix b(n, n);
        for (int p = 0; p < n; p++)
            for (int k = start.data()[basic.data()[p]]; k < start.data()[basic.data()[p] + 1]; k++)
                b.at(index.data()[k], p) = value.data()[k];
        return b;
    }
    HgVectorBase<double> column(int j) const {
        HgVectorBase<double> v;
        v.setup(n);
        for (int k = start.data()[j]; k < start.data()[j + 1]; k++) {
            v.array.data()[index.data()[k]] = value.data()[k];
            v.index.data()[v.count++] = index.data()[k];
        }
        return v;
    }
};

TEST(product_form_update, solves_follow_the_changed_basis) {
    Frozen f;
    ProductFormUpdate pf;
    pf.setup(Frozen::n, 0.5);
    struct Pivot {
        int entering;
        int row_out;
    };
    // The second pass shows why the order matters: column 5 goes through the frozen factor, then
    // through the update already stored for column 4. Without that second solve its pivot would
    // belong to the old basis.
    for (Pivot c : {Pivot{4, 0}, Pivot{5, 3}}) {
        HgVectorBase<double> col = f.column(c.entering);
        f.factor.ftranCall(col, 1.0);
        pf.ftran(col);
        int row_out = c.row_out;
        ASSERT_EQ(pf.update(&col, &row_out), 0);
        f.basic.data()[c.row_out] = c.entering;
    }
    const linh_test::DenseMatrix b = f.dense();
    const std::vector<double> rhs{1, -2, 3, 0.5};
    HgVectorBase<double> x;
    x.setup(Frozen::n);
    for (int i = 0; i < Frozen::n; i++) {
        x.array.data()[i] = rhs.data()[i];
        x.index.data()[x.count++] = i;
    }
    // Copied before the solves, because ftranCall and pf.ftran overwrite x in place.
    HgVectorBase<double> y = x;
    f.factor.ftranCall(x, 1.0);
    pf.ftran(x);
    EXPECT_LT(linh_test::relativeError(b.times(x.array), rhs), 1e-12);
    // The transposed solve runs in reverse. With the new basis B E, ftran applies the inverse of B
    // and then that of E, while btran must undo E transposed before B transposed.
    pf.btran(y);
    f.factor.btranCall(y, 1.0);
    EXPECT_LT(linh_test::relativeError(b.transposeTimes(y.array), rhs), 1e-12);
}

TEST(product_form_update, refuses_past_the_limit_and_small_pivots) {
    ProductFormUpdate pf;
    pf.setup(3, 0.1);
    int row = 1;
    struct Case {
        double pivot;
        int reason;
    };
    // Pins the pivot bound from both sides: 0.99e-8 is refused and 1e-8 itself is accepted.
    for (Case c : {Case{0.99e-8, linh::kProductFormPossiblySingularBasis}, Case{1e-8, linh::kProductFormOk}}) {
        auto col = unitVector(3, 1, c.pivot);
        EXPECT_EQ(pf.update(&col, &row), c.reason) << c.pivot;
    }
    // Starts from the current count, so the pivot accepted above uses up part of the limit.
    for (int k = pf.updateCount(); k < ProductFormUpdate::kUpdateLimit; k++) {
        auto col = unitVector(3, 1, 2.0);
        ASSERT_EQ(pf.update(&col, &row), linh::kProductFormOk);
    }
    auto col = unitVector(3, 1, 2.0);
    EXPECT_EQ(pf.update(&col, &row), linh::kProductFormUpdateLimitReached);
    EXPECT_EQ(pf.updateCount(), ProductFormUpdate::kUpdateLimit);
}

TEST(product_form_update, ftran_skips_negligible_pivots_and_btran_never_leaves_zero) {
    ProductFormUpdate pf;
    pf.setup(3, 0.1);
    // The stored column is (2, 0, 1) with its pivot 2 in row 0; the expected values below follow
    // from it.
    auto col = unitVector(3, 0, 2.0);
    col.array.data()[2] = 1.0;
    col.index.data()[col.count++] = 2;
    int row = 0;
    ASSERT_EQ(pf.update(&col, &row), 0);

    // A pivot entry of 1e-14 is cleared instead of divided, and row 2 gets no fill. The index
    // stays listed, so a listed entry may be zero.
    auto small = unitVector(3, 0, 1e-14);
    pf.ftran(small);
    EXPECT_EQ(small.array.data()[0], 0.0);
    EXPECT_EQ(small.array.data()[2], 0.0);
    EXPECT_EQ(small.count, 1);

    // Row 0 becomes 4 / 2 = 2, and row 2 becomes 0 - 2 * 1 = -2 and is newly listed.
    auto x = unitVector(3, 0, 4.0);
    pf.ftran(x);
    EXPECT_EQ(x.array.data()[0], 2.0);
    EXPECT_EQ(x.array.data()[2], -2.0);
    EXPECT_EQ(x.count, 2);

    // The new row 0 value is (0 - 1 * 0) / 2 = 0, stored as 1e-100 and listed, which raises the
    // count to 2.
    auto y = unitVector(3, 1, 1.0);
    pf.btran(y);
    EXPECT_EQ(y.array.data()[0], 1e-100);
    EXPECT_EQ(y.count, 2);

    // Without a setup call both solves must leave the vector as it was.
    ProductFormUpdate invalid;
    auto z = unitVector(3, 0, 4.0);
    invalid.ftran(z);
    invalid.btran(z);
    EXPECT_EQ(z.array.data()[0], 4.0);
    EXPECT_EQ(z.count, 1);
}

}  // namespace
