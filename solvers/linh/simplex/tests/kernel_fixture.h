#pragma once
// Small LPs and a kernel with its options, timer and callback for the
// simplex kernel's tests; the log goes to a capturing log manager.

#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh::testing {

// An LP from dense rows with the given sense.
inline HgLp lpFromRows(const std::vector<double>& cost, const std::vector<double>& col_lower,
                       const std::vector<double>& col_upper, const std::vector<std::vector<double>>& rows,
                       const std::vector<double>& row_lower, const std::vector<double>& row_upper,
                       ObjSense sense = ObjSense::kMinimize) {
    HgLp lp = denseLp(cost, col_lower, col_upper, row_lower, row_upper, rows);
    lp.sense_ = sense;
    return lp;
}

// min -x - y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0: optimum (1.6, 1.2), -2.8.
inline HgLp twoByTwoLp(ObjSense sense = ObjSense::kMinimize) {
    const double c = sense == ObjSense::kMinimize ? -1.0 : 1.0;
    return lpFromRows({c, c}, {0, 0}, {kInf, kInf}, {{1, 2}, {3, 1}}, {-kInf, -kInf}, {4, 6}, sense);
}

// A fresh executor of the calling thread for one test, reset at its end.
class executor_scope {
public:
    explicit executor_scope(int threads) { HgTaskExecutor::createGlobal(threads); }
    ~executor_scope() {
        HgTaskExecutor::stopWorkerThreads(true);
        HgTaskExecutor::globalExecutorHandle().dispose();
    }
    executor_scope(const executor_scope&) = delete;
    executor_scope& operator=(const executor_scope&) = delete;
};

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
