#pragma once
// HgTaskExecutor: LINH's work-stealing task executor. Every worker owns one
// HgSplitDeque; idle workers sleep on their semaphore and are woken by an
// owner that shares work, then steal it; a worker waiting for a task a thief
// took runs tasks of that thief meanwhile, then steals at random, and only
// then blocks. Every wait spins only briefly before it blocks: the tasks are
// short, and a spinning thread takes a core that a loaded machine needs for
// the work itself.
//
// The executor is per thread: the thread that creates it (createGlobal) is
// worker 0, workers 1 to n-1 are threads of their own, started when worker 0
// first shares a task (a solve that never spawns one starts no thread; a
// thread the platform refuses then leaves its share of the work to the
// others, worker 0 included), and a thread-local,
// reference-counted handle keeps it alive across runs until its thread
// resets it (stopWorkerThreads, then dispose) or exits. In a child process
// made by fork the forking thread's executor is dropped (its workers do not
// exist there); the next createGlobal there makes a fresh one.
//
// A task body that throws on a worker thread never ends the process: the
// exception is kept and rethrown to the thread that waits for the task.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "solvers/linh/util/HgSplitDeque.h"

namespace linh {

class alignas(64) HgTaskExecutor {
public:
    struct ExecutorHandle {
        HgTaskExecutor* executor = nullptr;
        bool ownsThreads = false;

        ExecutorHandle() = default;
        ExecutorHandle(const ExecutorHandle&) = delete;
        ExecutorHandle& operator=(const ExecutorHandle&) = delete;
        ~ExecutorHandle() { dispose(); }
        // Lets go of the executor (stopping its workers when this thread
        // created them); the last handle frees it.
        void dispose();
    };

    // At least one worker, at most what the idle stack can name.
    static constexpr int kMaxWorkers = (1 << 20) - 1;

    explicit HgTaskExecutor(int num_threads);
    ~HgTaskExecutor();
    HgTaskExecutor(const HgTaskExecutor&) = delete;
    HgTaskExecutor& operator=(const HgTaskExecutor&) = delete;

    // Creates the calling thread's executor with `num_threads` workers in all
    // (values below 1 give one worker) unless the thread has one already.
    static void createGlobal(int num_threads);
    // The calling thread's deque; null on a thread that is no worker.
    static HgSplitDeque*& threadLocalWorkerDequePtr();
    static HgSplitDeque* currentDeque() { return threadLocalWorkerDequePtr(); }
    static ExecutorHandle& globalExecutorHandle();
    // Ends the workers of the calling thread's executor (once): joins them
    // when blocking and this thread created them, else detaches them.
    static void stopWorkerThreads(bool blocking);
    // Completes a task that pop reported stolen: helps its runner, steals
    // elsewhere, then blocks until it finished; rethrows its exception.
    static void sync_stolen_task(HgSplitDeque* deque, HgTask* task);

    int workerCount() const { return static_cast<int>(dequePointers.size()); }
    // Worker threads started so far (0 until the first task is shared).
    int startedThreads() const;
    // Starts workers 1 to n-1 once, unless the executor was stopped; called
    // by the first publication of a shared task.
    void startWorkers();

private:
    friend class HgSplitDeque;

    static void run_worker(int worker_id, HgTaskExecutor* executor);
    // Makes the deque of worker `worker_id`.
    void addDeque(int worker_id);
    static HgTask* random_steal_loop(HgSplitDeque* deque);

    std::atomic<int> refCount{0};
    std::atomic<bool> stopped{false};
    std::shared_ptr<HgSplitDeque::WorkerBunk> bunk;
    std::vector<HgSplitDeque*> dequePointers;
    std::vector<std::unique_ptr<HgSplitDeque>> workerDeques;
    std::vector<std::thread> workerThreads;
    // Guards the start of the workers against a stop.
    mutable std::mutex threadsLock;
};

}  // namespace linh
