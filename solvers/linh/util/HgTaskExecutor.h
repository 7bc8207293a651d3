#pragma once
// HgTaskExecutor: LINH's work-stealing task executor, one per calling
// thread. The thread that creates it is worker 0.

#include "solvers/linh/util/HgSplitDeque.h"

namespace linh {

class HgTaskExecutor {
public:
    // The calling thread's worker deque; null on a thread that is no worker.
    static HgSplitDeque*& threadLocalWorkerDequePtr();
};

}  // namespace linh
