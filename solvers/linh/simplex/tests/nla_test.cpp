#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solvers/linh/simplex/HgSimplexNla.h"
#include "solvers/linh/simplex/tests/kernel_fixture.h"

namespace linh {
namespace {

using testing::kInf;

// A 4-row LP with column and row scale factors whose basis holds three
// structural columns and one logical.
struct ScaledBasis {
    HgLp lp;
    HgSparseMatrix scaled;
    std::vector<int> basic_index = {0, 5, 2, 3};  // variable 5 is the logical of row 1
    HgOptions options;
    HgTimer timer;
    HgSimplexNla nla;

    ScaledBasis() {
        lp = testing::denseLp({1, 1, 1, 1}, {0, 0, 0, 0}, {kInf, kInf, kInf, kInf},
                              {{4, 0, 1, 0}, {1, 3, 0, 2}, {0, 2, 5, 1}, {2, 0, 1, 3}}, {1, 1, 1, 1}, {9, 9, 9, 9});
        lp.scale_.has_scaling = true;
        lp.scale_.col = {0.5, 2, 0.25, 4};
        lp.scale_.row = {8, 0.125, 2, 0.5};
        scaled = lp.a_matrix_;
        scaled.applyScale(lp.scale_);
        options.setLogOptions();
        nla.setup(&lp, basic_index.data(), &options, &timer, nullptr, &scaled, 0.1);
        EXPECT_EQ(nla.invert(), 0);
    }

    // Column r of the unscaled basis matrix.
    std::vector<double> basisColumn(int r) const {
        std::vector<double> column(4, 0.0);
        const int variable = basic_index[static_cast<size_t>(r)];
        if (variable >= lp.num_col_) {
            column[static_cast<size_t>(variable - lp.num_col_)] = 1;
            return column;
        }
        const HgSparseMatrix& a = lp.a_matrix_;
        for (int k = a.start_[static_cast<size_t>(variable)]; k < a.start_[static_cast<size_t>(variable) + 1]; k++)
            column[static_cast<size_t>(a.index_[static_cast<size_t>(k)])] = a.value_[static_cast<size_t>(k)];
        return column;
    }
};

HgVectorBase<double> vectorOf(const std::vector<double>& values) {
    HgVectorBase<double> vector;
    vector.setup(static_cast<int>(values.size()));
    vector.clear();
    for (size_t i = 0; i < values.size(); i++) {
        if (values[i] == 0) continue;
        vector.array[i] = values[i];
        vector.index[static_cast<size_t>(vector.count++)] = static_cast<int>(i);
    }
    return vector;
}

// Right-hand sides with one entry (the scaling loops over the index list)
// and with every entry (they loop densely).
const std::vector<std::vector<double>> kRightHandSides = {{0, 3, 0, 0}, {1, -2, 0.5, 3}};

TEST(simplex_nla, ftran_solves_with_the_unscaled_basis_matrix) {
    ScaledBasis b;
    for (const auto& rhs : kRightHandSides) {
        HgVectorBase<double> x = vectorOf(rhs);
        b.nla.ftran(x, 0.5);
        // B x must give the right-hand side back.
        std::vector<double> product(4, 0.0);
        for (int r = 0; r < 4; r++) {
            const std::vector<double> column = b.basisColumn(r);
            for (int i = 0; i < 4; i++)
                product[static_cast<size_t>(i)] += column[static_cast<size_t>(i)] * x.array[static_cast<size_t>(r)];
        }
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(product[static_cast<size_t>(i)], rhs[static_cast<size_t>(i)], 1e-12) << i;
    }
}

TEST(simplex_nla, btran_solves_with_the_transposed_unscaled_basis_matrix) {
    ScaledBasis b;
    for (const auto& rhs : kRightHandSides) {
        HgVectorBase<double> y = vectorOf(rhs);
        b.nla.btran(y, 0.5);
        // Column r of B dotted with y must give entry r back.
        for (int r = 0; r < 4; r++) {
            const std::vector<double> column = b.basisColumn(r);
            double dot = 0;
            for (int i = 0; i < 4; i++) dot += column[static_cast<size_t>(i)] * y.array[static_cast<size_t>(i)];
            EXPECT_NEAR(dot, rhs[static_cast<size_t>(r)], 1e-12) << r;
        }
    }
}

TEST(simplex_nla, scale_factors_of_structurals_and_logicals) {
    ScaledBasis b;
    EXPECT_DOUBLE_EQ(b.nla.variableScaleFactor(1), 2);
    EXPECT_DOUBLE_EQ(b.nla.variableScaleFactor(5), 8);  // 1 / row factor 0.125
    EXPECT_DOUBLE_EQ(b.nla.basicColScaleFactor(1), 8);
    // An LP whose values are scaled already is not scaled again.
    b.lp.is_scaled_ = true;
    b.nla.setLpAndScalePointers(&b.lp);
    EXPECT_EQ(b.nla.scale_, nullptr);
    EXPECT_DOUBLE_EQ(b.nla.variableScaleFactor(1), 1);
}

TEST(simplex_nla, index_list_is_used_below_forty_percent_of_the_dimension) {
    struct Case {
        int count;
        int dim;
        bool sparse;
        int to_entry;
    };
    const Case cases[] = {
        {0, 10, true, 0},    {3, 10, true, 3},    {4, 10, false, 10},    {9, 10, false, 10},
        {-1, 10, false, 10}, {39, 100, true, 39}, {40, 100, false, 100},
    };
    HgSimplexNla nla;
    for (const Case& c : cases) {
        int to_entry = -7;
        EXPECT_EQ(nla.sparseLoopStyle(c.count, c.dim, to_entry), c.sparse) << c.count << "/" << c.dim;
        EXPECT_EQ(to_entry, c.to_entry) << c.count << "/" << c.dim;
    }
}

TEST(simplex_nla, row_scaling_over_a_sparse_list_touches_only_listed_rows) {
    ScaledBasis b;
    // One listed entry of four: the loop follows the list, so a stray value
    // in an unlisted position is left alone.
    HgVectorBase<double> v = vectorOf({0, 1, 0, 0});
    v.array[3] = 7;
    b.nla.applyBasisMatrixRowScale(v);
    EXPECT_DOUBLE_EQ(v.array[1], 0.125);
    EXPECT_DOUBLE_EQ(v.array[3], 7);
    b.nla.unapplyBasisMatrixRowScale(v);
    EXPECT_DOUBLE_EQ(v.array[1], 1);
}

TEST(simplex_nla, data_check_accepts_the_scaled_copy_and_refuses_another_matrix) {
    ScaledBasis b;
    EXPECT_EQ(b.nla.debugCheckData("scaled"), HgDebugStatus::kOk);
    // Without scale factors the factor must read the LP's own arrays.
    b.lp.scale_.has_scaling = false;
    b.nla.setLpAndScalePointers(&b.lp);
    EXPECT_EQ(b.nla.debugCheckData("unscaled"), HgDebugStatus::kLogicalError);
}

TEST(simplex_nla, invert_check_levels) {
    ScaledBasis b;
    b.options.debug_level = 1;
    EXPECT_EQ(b.nla.debugCheckInvert("level 1", -1), HgDebugStatus::kNotChecked);
    // Forced to the costly levels, an accurate factor passes.
    EXPECT_EQ(b.nla.debugCheckInvert("level 2", 2), HgDebugStatus::kOk);
    EXPECT_EQ(b.nla.debugCheckInvert("level 3", 3), HgDebugStatus::kOk);
}

TEST(simplex_nla, residual_error_classes) {
    ScaledBasis b;
    struct Case {
        double residual;
        HgDebugStatus status;
    };
    const Case cases[] = {{0, HgDebugStatus::kOk},
                          {1e-9, HgDebugStatus::kOk},
                          {5e-5, HgDebugStatus::kWarning},
                          {2e-4, HgDebugStatus::kError}};
    for (const Case& c : cases)
        EXPECT_EQ(b.nla.debugReportInvertSolutionError("test", false, 0, c.residual, false), c.status) << c.residual;
}

}  // namespace
}  // namespace linh
