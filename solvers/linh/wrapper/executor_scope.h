#pragma once
// linhg::executor_scope: a solve the wrapper runs beside the road's own (the
// settling of an open status, the polish of a MIP's answer) runs on the
// caller's thread with its LINH executor: the one it has (a solver must ask
// for that one's size), else one of a single worker, made for the scope and
// removed afterwards. quiet_solver sets such a solve's solver up.

#include <algorithm>
#include <limits>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"

namespace linhg {

class executor_scope {
public:
    executor_scope() {
        if (linh::HgTaskExecutor::globalExecutorHandle().executor != nullptr) return;
        linh::HgTaskExecutor::createGlobal(1);
        made = true;
    }
    ~executor_scope() {
        if (!made) return;
        linh::HgTaskExecutor::stopWorkerThreads(true);
        linh::HgTaskExecutor::globalExecutorHandle().dispose();
    }
    executor_scope(const executor_scope&) = delete;
    executor_scope& operator=(const executor_scope&) = delete;

private:
    bool made = false;
};

// A solver of such a solve: silent, on the thread's executor, within
// `time_limit` seconds (infinite: none).
inline void quiet_solver(linh::linh_solver& solver, double time_limit) {
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("threads", linh::HgTaskExecutor::globalExecutorHandle().executor->workerCount());
    if (time_limit < std::numeric_limits<double>::infinity())
        solver.setOptionValue("time_limit", std::max(time_limit, 0.0));
}

}  // namespace linhg
