#pragma once
// HgSplitDeque: the task deque of one worker of the task executor, a fixed
// array of task slots used like a stack. The newest tasks are private to
// the owner, who pushes and pops them without atomic operations; the oldest
// form a shared part from which other workers (thieves) claim one task at a
// time with a compare-and-swap on `thiefWord` (high half: the next slot a
// thief may claim; low half: the split point, the first slot thieves may not
// claim). Only the owner moves the split.
//
// A task that throws on another worker keeps its exception in its owner's
// deque; the owner rethrows it when it waits for the task.
//
// A slot and its exception holder are constructed when a push first reaches
// them: most deques hold a handful of tasks, and constructing all 8192 slots
// up front would make every page of the half-megabyte array resident.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "solvers/linh/util/HgBinarySemaphore.h"
#include "solvers/linh/util/HgRandom.h"
#include "solvers/linh/util/HgTask.h"

namespace linh {

class HgTaskExecutor;

class alignas(64) HgSplitDeque {
public:
    static constexpr std::uint32_t kTaskArraySize = 8192;

    // What pop found: nothing; the newest task, claimed by a thief (complete
    // it with HgTaskExecutor::sync_stolen_task); the newest task, back in
    // the owner's hands; a task that was run in place at push time.
    enum class Status { kEmpty, kStolen, kOwned, kOverflow };

    // Shared by the deques of one executor: the number of deques with tasks
    // to claim and the stack of idle workers (low 20 bits: worker id + 1 of
    // the top, 0 when empty; high bits: a tag that grows at every change).
    //
    // `awakeWorkers` counts the workers not asleep, the owner of worker 0
    // included; no more than `awakeLimit` (the cores the process may use,
    // at most the worker count) are woken, so that the executor never keeps
    // more threads busy than there are cores for them.
    struct WorkerBunk {
        alignas(64) std::atomic<int> busyWorkers{0};
        alignas(64) std::atomic<std::uint64_t> idleStack{0};
        alignas(64) std::atomic<int> awakeWorkers{0};
        int awakeLimit = 1;

        void pushIdle(HgSplitDeque* deque);
        HgSplitDeque* popIdle();
        // Wakes idle workers, one per task `deque` shares, within the awake
        // limit. A woken worker claims its task itself: a task is only ever
        // claimed by a thread that runs, so an owner never waits for a
        // worker that has yet to wake up; it takes unclaimed tasks back.
        void publishWork(HgSplitDeque* deque);
        // Wakes one idle worker (within the awake limit) to steal from
        // `source` first; false when none was woken.
        bool wakeOne(HgSplitDeque* source);
        // A deque with a task to claim, or null.
        HgSplitDeque* findSharedWork(int worker_count) const;

        HgSplitDeque** allDeques = nullptr;
        // The executor whose workers start at the first published task.
        HgTaskExecutor* executor = nullptr;
        std::atomic<bool> workersStarted{false};
    };

    HgSplitDeque(std::shared_ptr<WorkerBunk> bunk, HgSplitDeque** all_deques, int worker_id, int worker_count);
    HgSplitDeque(const HgSplitDeque&) = delete;
    ~HgSplitDeque();
    HgSplitDeque& operator=(const HgSplitDeque&) = delete;

    // Number of workers of the executor this deque belongs to.
    int getWorkerCount() const { return workerCount; }
    // Index of the worker owning this deque; 0 for the creating thread.
    int getWorkerId() const { return workerId; }
    std::uint32_t getTop() const { return top; }

    // Stores a task, or runs it at once when the deque is full.
    template <typename F>
    void push(F&& f) {
        if (top >= kTaskArraySize) {
            if (ownerSplit < kTaskArraySize && !ownerAllTaken) shareOnDemand(kTaskArraySize);
            ++top;
            f();
            return;
        }
        if (top == constructedSlots) constructSlot();
        slot(top)->setTaskData(std::forward<F>(f));
        const std::uint32_t old = top++;
        if (ownerAllTaken) {
            thiefWord.store((std::uint64_t{old} << 32) | (old + 1), std::memory_order_release);
            allTaken.store(false, std::memory_order_release);
            ownerSplit = old + 1;
            ownerAllTaken = false;
            splitWanted.store(false, std::memory_order_relaxed);
            const int busy = bunk->busyWorkers.fetch_add(1);
            if (busy < workerCount - 1) bunk->publishWork(this);
        } else {
            shareOnDemand(top);
        }
    }

    std::pair<Status, HgTask*> pop();

    // Runs a task claimed from another deque.
    void runStolenTask(HgTask* task);
    // Throws HgTask::Interrupt when the claimed task this worker runs was
    // cancelled.
    void throwIfCancelled() const;

    // Marks the tasks from slot `from` up to the top as cancelled.
    void cancelFrom(std::uint32_t from);

private:
    friend class HgTaskExecutor;
    friend struct WorkerBunk;

    // Moves the split up to `split` when idle workers want work (handing
    // them tasks) or a thief asked for it.
    void shareOnDemand(std::uint32_t split) {
        if (bunk->busyWorkers.load(std::memory_order_relaxed) != workerCount) {
            moveSplitUp(split);
            bunk->publishWork(this);
        } else if (splitWanted.load(std::memory_order_relaxed)) {
            moveSplitUp(split);
            splitWanted.store(false, std::memory_order_relaxed);
        }
    }
    void moveSplitUp(std::uint32_t split) {
        thiefWord.fetch_xor(std::uint64_t{ownerSplit ^ split});
        ownerSplit = split;
    }
    void markAllTaken();
    HgSplitDeque* chooseVictim();
    HgTask* trySteal(HgSplitDeque* victim);
    HgTask* randomSteal() { return workerCount > 1 ? trySteal(chooseVictim()) : nullptr; }
    // Claims a shared task of `victim` (null, or this deque: none), retrying
    // while other thieves win the race for one.
    HgTask* stealFrom(HgSplitDeque* victim);
    // True when `task` finished; otherwise `runner` is the worker running it.
    bool leapfrogStolenTask(HgTask* task, HgSplitDeque*& runner);
    void waitForTaskToFinish(HgTask* task, HgSplitDeque* runner);
    // Waits by spinning, then blocking, until a claimed task finished.
    void waitStolenTask(HgTask* task);
    // Cancels and drains the tasks pushed since `saved_top` after a body
    // left with an exception.
    void drainFrom(std::uint32_t saved_top);
    void notify() { semaphore.release(); }
    void storeTaskError(HgTask* task, std::exception_ptr error);
    std::exception_ptr takeTaskError(HgTask* task);

    // Storage for one object that is constructed on first use.
    template <typename T>
    union LazySlot {
        T value;
        LazySlot() {}
        ~LazySlot() {}
    };
    HgTask* slot(std::uint32_t i) { return &slots[i].value; }
    // Index of a slot of this deque, -1 for a task of another deque.
    std::ptrdiff_t slotIndex(const HgTask* task) const;
    // Constructs the slot at the top (the first push to reach it).
    void constructSlot();

    // Owner line.
    std::shared_ptr<WorkerBunk> bunk;
    HgSplitDeque** allDeques;
    HgRandom randomGen;
    std::uint32_t top = 0;
    std::uint32_t ownerSplit = 0;
    // Slots [0, constructedSlots) are constructed; top never exceeds it.
    std::uint32_t constructedSlots = 0;
    int workerCount;
    int workerId;
    HgTask* currentStolenTask = nullptr;
    bool ownerAllTaken = true;

    // Request line.
    alignas(64) std::atomic<bool> splitWanted{false};

    // Thief line.
    alignas(64) HgBinarySemaphore semaphore;
    // The deque whose shared tasks woke this worker: it steals there first.
    // Written before the semaphore's release, read after its acquire.
    HgSplitDeque* wakeSource = nullptr;
    std::atomic<std::uint64_t> thiefWord{0};
    std::atomic<bool> allTaken{true};

    // Idle line.
    // Read by other workers while the stack changes under them (a stale read
    // only makes their compare-and-swap fail), hence atomic.
    alignas(64) std::atomic<HgSplitDeque*> nextIdle{nullptr};
    int idleWorkerId;

    // Exceptions of this deque's tasks that were run by other workers.
    alignas(64) LazySlot<std::exception_ptr> taskErrors[kTaskArraySize];
    alignas(64) LazySlot<HgTask> slots[kTaskArraySize];
    static_assert(std::is_trivially_destructible_v<HgTask>, "task slots are never destroyed");
};

}  // namespace linh
