#pragma once
// HgSplitDeque: the task deque of one worker of the task executor.

namespace linh {

class HgSplitDeque {
public:
    HgSplitDeque(int worker_count, int worker_id) : workerCount(worker_count), workerId(worker_id) {}

    // Number of workers of the executor this deque belongs to.
    int getWorkerCount() const { return workerCount; }
    // Index of the worker owning this deque; 0 for the creating thread.
    int getWorkerId() const { return workerId; }

private:
    int workerCount;
    int workerId;
};

}  // namespace linh
