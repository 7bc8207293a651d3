#include "solvers/linh/util/HgTaskExecutor.h"

namespace linh {

HgSplitDeque*& HgTaskExecutor::threadLocalWorkerDequePtr() {
    static thread_local HgSplitDeque* deque = nullptr;
    return deque;
}

}  // namespace linh
