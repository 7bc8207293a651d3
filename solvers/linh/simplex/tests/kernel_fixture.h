#pragma once
// Small LPs and a kernel with its options, timer and callback for the
// simplex kernel's tests; the log goes to a capturing log manager.

#include <limits>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A column-wise LP from dense rows (zeros are left out).
inline HgLp denseLp(const std::vector<double>& cost, const std::vector<double>& col_lower,
                    const std::vector<double>& col_upper, const std::vector<std::vector<double>>& rows,
                    const std::vector<double>& row_lower, const std::vector<double>& row_upper,
                    ObjSense sense = ObjSense::kMinimize) {
    HgLp lp;
    lp.num_col_ = static_cast<int>(cost.size());
    lp.num_row_ = static_cast<int>(rows.size());
    lp.col_cost_ = cost;
    lp.col_lower_ = col_lower;
    lp.col_upper_ = col_upper;
    lp.row_lower_ = row_lower;
    lp.row_upper_ = row_upper;
    lp.sense_ = sense;
    HgSparseMatrix& a = lp.a_matrix_;
    a.format_ = MatrixFormat::kColwise;
    a.num_col_ = lp.num_col_;
    a.num_row_ = lp.num_row_;
    a.start_.assign(1, 0);
    for (int j = 0; j < lp.num_col_; j++) {
        for (int i = 0; i < lp.num_row_; i++) {
            const double value = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (value == 0) continue;
            a.index_.push_back(i);
            a.value_.push_back(value);
        }
        a.start_.push_back(static_cast<int>(a.index_.size()));
    }
    return lp;
}

// min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0: optimum (1.6, 1.2), -2.8.
inline HgLp twoByTwoLp(ObjSense sense = ObjSense::kMinimize) {
    const double c = sense == ObjSense::kMinimize ? -1.0 : 1.0;
    return denseLp({c, c}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}, sense);
}

// A kernel holding an LP, with the options, timer and callback it points at.
struct KernelEnv {
    linh_log_root root;
    HgOptions options;
    HgTimer timer;
    HgCallback callback;
    SimplexDataK kernel;

    KernelEnv() {
        options.setLogOptions();
        timer.start(HgTimer::kRunClock);
    }
    void load(const HgLp& lp) {
        kernel.clear();
        kernel.setPointers(&callback, &options, &timer);
        kernel.lp_ = lp;
        kernel.initialiseSpx();
    }
    // Basis, factor and a consistent iterate for the kernel's LP.
    void prepare(const HgLp& lp) {
        load(lp);
        kernel.initialiseAnalysis();
        kernel.initialiseForSolve();
    }
};

}  // namespace linh::testing
