// What the QP solver's tests share: a model given densely and a solve of
// it through the QP driver, with the answer's point and status.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/qp/QpCholeskyFactor.h"
#include "solvers/linh/qp/QpConjugateGradient.h"
#include "solvers/linh/qp/QpDriver.h"
#include "solvers/linh/qp/QpEntry.h"
#include "solvers/linh/qp/QpPricing.h"
#include "solvers/linh/qp/QpRatiotest.h"
#include "solvers/linh/qp/Quass.h"
#include "solvers/testing/linh_lp.h"

namespace linh::qp::qp_testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline size_t sz(int value) { return static_cast<size_t>(value); }

// A model given densely: the lower triangle of Q is taken, A by rows.
struct DenseQp {
    std::vector<std::vector<double>> q;
    std::vector<double> c;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<std::vector<double>> a;
    std::vector<double> row_lower;
    std::vector<double> row_upper;
    ObjSense sense = ObjSense::kMinimize;
};

inline HgModel makeModel(const DenseQp& qp) {
    HgModel model;
    model.lp_ = linh::testing::denseLp(qp.c, qp.lower, qp.upper, qp.row_lower, qp.row_upper, qp.a);
    model.lp_.sense_ = qp.sense;
    const int n = model.lp_.num_col_;
    HgHessian& h = model.hessian_;
    h.dim_ = n;
    h.start_.assign(1, 0);
    for (int j = 0; j < n; j++) {
        for (int i = j; i < n; i++) {
            const double v = qp.q[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (v == 0.0 && i != j) continue;
            h.index_.push_back(i);
            h.value_.push_back(v);
        }
        h.start_.push_back(static_cast<int>(h.index_.size()));
    }
    return model;
}

struct Solved {
    HgStatus status;
    HgModelStatus model_status;
    std::vector<double> x;
    double objective;
};

// A regularisation or null-space limit below 0 leaves the option at its
// default.
inline Solved solve(const DenseQp& qp, bool quiet = true, double regularisation = -1.0, int nullspace_limit = -1) {
    linh_solver solver({.qp = &qpSolverEntry()});
    solver.setOptionValue("output_flag", !quiet);
    solver.setOptionValue("time_limit", 60.0);
    if (regularisation >= 0.0) solver.setOptionValue("qp_regularization_value", regularisation);
    if (nullspace_limit >= 0) solver.setOptionValue("qp_nullspace_limit", nullspace_limit);
    EXPECT_NE(solver.passModel(makeModel(qp)), HgStatus::kError);
    const HgStatus status = solver.run();
    return {status, solver.getModelStatus(), solver.getSolution().col_value, solver.getInfo().objective_function_value};
}

}  // namespace linh::qp::qp_testing

// The tests name these unqualified.
namespace linh::qp {
namespace {
using qp_testing::DenseQp;
using qp_testing::kInf;
using qp_testing::makeModel;
using qp_testing::solve;
using qp_testing::Solved;
using qp_testing::sz;
}  // namespace
}  // namespace linh::qp
