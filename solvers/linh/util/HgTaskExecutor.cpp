#include "solvers/linh/util/HgTaskExecutor.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>

#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

using Clock = std::chrono::steady_clock;
// How long a waiting thread spins before it blocks, and how long an idle
// worker keeps stealing before it goes to sleep. The parallel dual's tasks
// last tens of microseconds, so a wake-up or a finish within this time is
// caught without a system call; spinning longer burns cores that a loaded
// machine needs for the solve itself (one spinning worker per task wait can
// take the core its thief should run on).
constexpr auto kSpinBeforeBlock = std::chrono::microseconds(100);
constexpr auto kIdleStealFor = std::chrono::microseconds(50);
// Pauses per spin round: rounds double from the first to the last count,
// and the clock is read once per round.
constexpr int kFirstSpinRound = 16;
constexpr int kLastSpinRound = 512;
constexpr std::uint64_t kThiefStep = std::uint64_t{1} << 32;
constexpr std::uint64_t kIdleIdBits = 20;
constexpr std::uint64_t kIdleIdMask = (std::uint64_t{1} << kIdleIdBits) - 1;
constexpr std::uint64_t kIdleTagStep = std::uint64_t{1} << kIdleIdBits;

inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until `done` holds or `limit` has passed; true when `done` held.
template <typename Done>
bool spinUntil(Clock::duration limit, Done done) {
    const auto start = Clock::now();
    for (int spins = kFirstSpinRound;; spins = std::min(2 * spins, kLastSpinRound)) {
        for (int i = 0; i < spins; ++i) {
            if (done()) return true;
            spinPause();
        }
        if (Clock::now() - start >= limit) return done();
    }
}

// The cores this process may run on (its affinity mask), at least one.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

inline std::uint32_t thiefIndex(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }
inline std::uint32_t splitPoint(std::uint64_t word) { return static_cast<std::uint32_t>(word); }

inline std::uint64_t dequeBits(const HgSplitDeque* deque) { return reinterpret_cast<std::uintptr_t>(deque); }
inline HgSplitDeque* dequeOf(std::uint64_t state) {
    return reinterpret_cast<HgSplitDeque*>(static_cast<std::uintptr_t>(state & ~HgTask::kFlagBits));
}

// In a child made by fork only the forking thread exists: its executor's
// workers are gone, so the executor is dropped (and deliberately leaked: its
// thread objects cannot be ended there).
void dropExecutorInForkChild() {
    HgTaskExecutor::ExecutorHandle& handle = HgTaskExecutor::globalExecutorHandle();
    handle.executor = nullptr;
    handle.ownsThreads = false;
    HgTaskExecutor::threadLocalWorkerDequePtr() = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- semaphore

void HgBinarySemaphore::acquire() {
    Data& d = *m_data;
    if (tryAcquire()) return;
    if (spinUntil(kSpinBeforeBlock,
                  [&d, this] { return d.count.load(std::memory_order_relaxed) == 1 && tryAcquire(); }))
        return;
    std::unique_lock<std::mutex> lock(d.mutex);
    if (d.count.exchange(-1) == 1) {
        d.count.store(0);
        return;
    }
    d.condition.wait(lock, [&d] { return d.count.load() == 1; });
    d.count.store(0);
}

void HgBinarySemaphore::release() {
    Data& d = *m_data;
    if (d.count.exchange(1) < 0) {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.condition.notify_one();
    }
}

// --------------------------------------------------------------- idle stack

void HgSplitDeque::WorkerBunk::pushIdle(HgSplitDeque* deque) {
    std::uint64_t word = idleStack.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t top_id = word & kIdleIdMask;
        deque->nextIdle.store(top_id == 0 ? nullptr : allDeques[top_id - 1], std::memory_order_relaxed);
        const std::uint64_t next =
            ((word & ~kIdleIdMask) + kIdleTagStep) | (static_cast<std::uint64_t>(deque->idleWorkerId) + 1);
        if (idleStack.compare_exchange_weak(word, next)) return;
    }
}

HgSplitDeque* HgSplitDeque::WorkerBunk::popIdle() {
    std::uint64_t word = idleStack.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t top_id = word & kIdleIdMask;
        if (top_id == 0) return nullptr;
        HgSplitDeque* top = allDeques[top_id - 1];
        const HgSplitDeque* below = top->nextIdle.load(std::memory_order_relaxed);
        const std::uint64_t below_id = below == nullptr ? 0 : static_cast<std::uint64_t>(below->idleWorkerId) + 1;
        const std::uint64_t next = ((word & ~kIdleIdMask) + kIdleTagStep) | below_id;
        if (idleStack.compare_exchange_weak(word, next)) {
            top->nextIdle.store(nullptr, std::memory_order_relaxed);
            return top;
        }
    }
}

bool HgSplitDeque::WorkerBunk::wakeOne(HgSplitDeque* source) {
    int awake = awakeWorkers.load(std::memory_order_relaxed);
    do {
        if (awake >= awakeLimit) return false;
    } while (!awakeWorkers.compare_exchange_weak(awake, awake + 1));
    HgSplitDeque* idle = popIdle();
    if (idle == nullptr) {
        awakeWorkers.fetch_sub(1);
        return false;
    }
    idle->wakeSource = source;
    idle->semaphore.release();
    return true;
}

void HgSplitDeque::WorkerBunk::publishWork(HgSplitDeque* deque) {
    if (!workersStarted.load(std::memory_order_acquire)) executor->startWorkers();
    // Pairs with the fence of a worker that joins the idle stack: either
    // this owner sees it there, or it sees the shared task.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const std::uint64_t word = deque->thiefWord.load();
    const std::uint32_t from = thiefIndex(word);
    const std::uint32_t to = splitPoint(word);
    for (std::uint32_t shared = to > from ? to - from : 0; shared > 0; --shared)
        if (!wakeOne(deque)) return;
}

HgSplitDeque* HgSplitDeque::WorkerBunk::findSharedWork(int worker_count) const {
    for (int i = 0; i < worker_count; ++i) {
        HgSplitDeque* deque = allDeques[i];
        if (deque->allTaken.load()) continue;
        const std::uint64_t word = deque->thiefWord.load();
        if (thiefIndex(word) < splitPoint(word)) return deque;
    }
    return nullptr;
}

// -------------------------------------------------------------------- deque

HgSplitDeque::HgSplitDeque(std::shared_ptr<WorkerBunk> worker_bunk, HgSplitDeque** all_deques, int worker_id,
                           int worker_count)
    : bunk(std::move(worker_bunk)),
      allDeques(all_deques),
      randomGen(static_cast<std::uint64_t>(worker_id)),
      workerCount(worker_count),
      workerId(worker_id),
      idleWorkerId(worker_id) {}

HgSplitDeque::~HgSplitDeque() {
    for (std::uint32_t i = 0; i < constructedSlots; ++i) taskErrors[i].value.~exception_ptr();
}

void HgSplitDeque::constructSlot() {
    ::new (static_cast<void*>(&slots[constructedSlots].value)) HgTask;
    ::new (static_cast<void*>(&taskErrors[constructedSlots].value)) std::exception_ptr;
    ++constructedSlots;
}

std::ptrdiff_t HgSplitDeque::slotIndex(const HgTask* task) const {
    // A union and its member share their address.
    const auto* held = reinterpret_cast<const LazySlot<HgTask>*>(task);
    if (held < slots || held >= slots + kTaskArraySize) return -1;
    return held - slots;
}

void HgSplitDeque::markAllTaken() {
    allTaken.store(true, std::memory_order_release);
    ownerAllTaken = true;
    bunk->busyWorkers.fetch_sub(1);
}

std::pair<HgSplitDeque::Status, HgTask*> HgSplitDeque::pop() {
    if (top == 0) return {Status::kEmpty, nullptr};
    if (top > kTaskArraySize) {
        --top;
        return {Status::kOverflow, nullptr};
    }
    if (ownerAllTaken) return {Status::kStolen, slot(top - 1)};
    if (ownerSplit == top) {
        // No private task left: take back half of the shared part.
        const std::uint32_t h = thiefIndex(thiefWord.load(std::memory_order_acquire));
        bool all_taken = h == top;
        if (!all_taken) {
            std::uint32_t split = (top + h) / 2;
            ownerSplit = split;
            const std::uint32_t h_now = thiefIndex(thiefWord.fetch_sub(std::uint64_t{top - split}));
            all_taken = h_now == top;
            if (!all_taken && split < h_now) {
                // Thieves got past the new split; none can succeed any more.
                split = (top + h_now) / 2;
                ownerSplit = split;
                thiefWord.store((std::uint64_t{h_now} << 32) | split, std::memory_order_release);
            }
        }
        if (all_taken) {
            markAllTaken();
            return {Status::kStolen, slot(top - 1)};
        }
    }
    const std::uint32_t t = --top;
    if (t == 0) {
        if (!ownerAllTaken) markAllTaken();
        return {Status::kOwned, slot(0)};
    }
    if (t != ownerSplit) shareOnDemand(t);
    return {Status::kOwned, slot(t)};
}

HgSplitDeque* HgSplitDeque::chooseVictim() {
    const unsigned others = static_cast<unsigned>(workerCount - 1);
    const unsigned r = workerCount < 3 ? 0u : randomGen.integer(others);
    const int index = static_cast<int>(r) + (static_cast<int>(r) >= workerId ? 1 : 0);
    return allDeques[index];
}

HgTask* HgSplitDeque::trySteal(HgSplitDeque* victim) {
    if (victim->allTaken.load(std::memory_order_acquire)) return nullptr;
    std::uint64_t word = victim->thiefWord.load(std::memory_order_acquire);
    std::uint32_t h = thiefIndex(word);
    if (h < splitPoint(word)) {
        if (victim->thiefWord.compare_exchange_strong(word, word + kThiefStep)) return victim->slot(h);
        h = thiefIndex(word);
        if (h < splitPoint(word)) return nullptr;
    }
    if (h < kTaskArraySize && !victim->splitWanted.load(std::memory_order_relaxed)) {
        victim->splitWanted.store(true, std::memory_order_relaxed);
    }
    return nullptr;
}

HgTask* HgSplitDeque::stealFrom(HgSplitDeque* victim) {
    if (victim == nullptr || victim == this) return nullptr;
    while (!victim->allTaken.load(std::memory_order_acquire)) {
        std::uint64_t word = victim->thiefWord.load(std::memory_order_acquire);
        const std::uint32_t h = thiefIndex(word);
        if (h >= splitPoint(word)) return nullptr;
        if (victim->thiefWord.compare_exchange_weak(word, word + kThiefStep)) return victim->slot(h);
    }
    return nullptr;
}

void HgSplitDeque::cancelFrom(std::uint32_t from) {
    const std::uint32_t end = std::min(top, kTaskArraySize);
    for (std::uint32_t i = from; i < end; ++i) slot(i)->cancel();
}

void HgSplitDeque::storeTaskError(HgTask* task, std::exception_ptr error) {
    for (int i = 0; i < workerCount; ++i) {
        HgSplitDeque* owner = allDeques[i];
        const std::ptrdiff_t index = owner->slotIndex(task);
        if (index >= 0) {
            owner->taskErrors[static_cast<std::size_t>(index)].value = std::move(error);
            return;
        }
    }
}

std::exception_ptr HgSplitDeque::takeTaskError(HgTask* task) {
    std::exception_ptr& error = taskErrors[static_cast<std::size_t>(slotIndex(task))].value;
    if (!error) return nullptr;
    return std::exchange(error, nullptr);
}

void HgSplitDeque::runStolenTask(HgTask* task) {
    HgTask* const saved = currentStolenTask;
    currentStolenTask = task;
    const std::uint32_t saved_top = top;
    const std::uint64_t previous = task->taskState.fetch_or(dequeBits(this));
    if (previous == 0) {
        std::exception_ptr error;
        try {
            task->run();
        } catch (const HgTask::Interrupt&) {
            drainFrom(saved_top);
        } catch (...) {
            error = std::current_exception();
            drainFrom(saved_top);
        }
        if (error) storeTaskError(task, std::move(error));
    }
    HgSplitDeque* const waiting = dequeOf(task->taskState.exchange(HgTask::kFinished));
    if (waiting != nullptr && waiting != this) waiting->notify();
    currentStolenTask = saved;
    if (saved != nullptr && saved->isCancelled()) {
        inner_log_d(hgFormatToString("Root task is cancelled: workers = %d", workerCount).c_str());
        throw HgTask::Interrupt();
    }
}

void HgSplitDeque::throwIfCancelled() const {
    if (currentStolenTask != nullptr && currentStolenTask->isCancelled()) {
        inner_log_d(hgFormatToString("Root task is cancelled: workers = %d", workerCount).c_str());
        throw HgTask::Interrupt();
    }
}

void HgSplitDeque::drainFrom(std::uint32_t saved_top) {
    cancelFrom(saved_top);
    while (top != saved_top) {
        const auto [status, task] = pop();
        if (status != Status::kStolen) continue;
        waitStolenTask(task);
        takeTaskError(task);
        --top;
        if (!ownerAllTaken) markAllTaken();
    }
}

void HgSplitDeque::waitStolenTask(HgTask* task) {
    std::uint64_t state = task->taskState.load(std::memory_order_acquire);
    if ((state & HgTask::kFinished) != 0) return;
    while (state == 0 || state == HgTask::kCancelled) {
        spinPause();
        state = task->taskState.load(std::memory_order_acquire);
    }
    if ((state & HgTask::kFinished) != 0) return;
    HgSplitDeque* const runner = dequeOf(state);
    if (!spinUntil(kSpinBeforeBlock, [task] { return task->isFinished(); })) waitForTaskToFinish(task, runner);
}

bool HgSplitDeque::leapfrogStolenTask(HgTask* task, HgSplitDeque*& runner) {
    std::uint64_t state = task->taskState.load(std::memory_order_acquire);
    while (state == 0 || state == HgTask::kCancelled) {
        spinPause();
        state = task->taskState.load(std::memory_order_acquire);
    }
    if ((state & HgTask::kFinished) != 0) {
        runner = nullptr;
        return true;
    }
    runner = dequeOf(state);
    if ((state & HgTask::kCancelled) != 0) return task->isFinished();
    while (!runner->allTaken.load(std::memory_order_acquire)) {
        std::uint64_t word = runner->thiefWord.load(std::memory_order_acquire);
        const std::uint32_t h = thiefIndex(word);
        if (h >= splitPoint(word)) {
            if (h < kTaskArraySize && !runner->splitWanted.load(std::memory_order_relaxed)) {
                runner->splitWanted.store(true, std::memory_order_relaxed);
            }
            return task->isFinished();
        }
        if (runner->thiefWord.compare_exchange_weak(word, word + kThiefStep)) {
            runStolenTask(runner->slot(h));
            if (task->isFinished()) return true;
        }
    }
    return task->isFinished();
}

void HgSplitDeque::waitForTaskToFinish(HgTask* task, HgSplitDeque* runner) {
    HgBinarySemaphore::Data& d = semaphore.data();
    std::unique_lock<std::mutex> lock(d.mutex);
    // Put this deque in place of the runner, so that the runner's finish
    // wakes this owner; the flag bits stay.
    std::uint64_t state = task->taskState.load();
    const std::uint64_t swap = dequeBits(runner) ^ dequeBits(this);
    bool registered = false;
    while ((state & HgTask::kFinished) == 0 && !registered)
        registered = task->taskState.compare_exchange_weak(state, state ^ swap);
    // Finished before this owner could register: nobody will signal it.
    if (!registered) return;
    // Once registered, the runner's finish signals this semaphore exactly
    // once, after it marked the task finished. Take signals until the task
    // is finished, so that this one is not left behind: a worker's idle
    // sleep would take it for a wake-up while it is still on the idle
    // stack. A stop's signal may come first; it only makes this look again.
    for (;;) {
        if (d.count.exchange(-1) != 1) d.condition.wait(lock, [&d] { return d.count.load() == 1; });
        d.count.store(0);
        if (task->isFinished()) return;
    }
}

// ----------------------------------------------------------------- executor

HgSplitDeque*& HgTaskExecutor::threadLocalWorkerDequePtr() {
    static thread_local HgSplitDeque* deque = nullptr;
    return deque;
}

HgTaskExecutor::ExecutorHandle& HgTaskExecutor::globalExecutorHandle() {
    static thread_local ExecutorHandle handle;
    return handle;
}

void HgTaskExecutor::ExecutorHandle::dispose() {
    if (executor == nullptr) return;
    if (ownsThreads) stopWorkerThreads(false);
    threadLocalWorkerDequePtr() = nullptr;
    HgTaskExecutor* const released = executor;
    executor = nullptr;
    if (released->refCount.fetch_sub(1) == 1) delete released;
}

HgTaskExecutor::HgTaskExecutor(int num_threads) {
    const int n = std::clamp(num_threads, 1, kMaxWorkers);
    const auto count = static_cast<std::size_t>(n);
    bunk = std::make_shared<HgSplitDeque::WorkerBunk>();
    bunk->awakeLimit = std::min(n, usableCores());
    // Every worker is awake until it first goes to sleep.
    bunk->awakeWorkers.store(n);
    dequePointers.resize(count, nullptr);
    bunk->allDeques = dequePointers.data();
    // Only the creating thread's deque now: the others (each a few hundred
    // kilobytes of task slots) come with their threads. Until then no one
    // reads them, as only workers and the owner of a stolen task do.
    workerDeques.reserve(count);
    addDeque(0);
    threadLocalWorkerDequePtr() = workerDeques[0].get();
    bunk->executor = this;
    // The creating thread's handle; every started worker adds its own.
    refCount.store(1);
    if (n == 1) bunk->workersStarted.store(true);
}

HgTaskExecutor::~HgTaskExecutor() = default;

void HgTaskExecutor::addDeque(int worker_id) {
    workerDeques.push_back(std::make_unique<HgSplitDeque>(bunk, dequePointers.data(), worker_id, workerCount()));
    dequePointers[static_cast<std::size_t>(worker_id)] = workerDeques.back().get();
}

int HgTaskExecutor::startedThreads() const {
    std::lock_guard<std::mutex> guard(threadsLock);
    return static_cast<int>(workerThreads.size());
}

void HgTaskExecutor::startWorkers() {
    std::lock_guard<std::mutex> guard(threadsLock);
    if (bunk->workersStarted.load() || stopped.load()) return;
    const int n = workerCount();
    try {
        for (int i = 1; i < n; ++i) addDeque(i);
        workerThreads.reserve(static_cast<std::size_t>(n - 1));
    } catch (const std::bad_alloc&) {
        // No room for the workers: the creating thread runs every task.
        bunk->awakeWorkers.fetch_sub(n - 1);
        bunk->workersStarted.store(true, std::memory_order_release);
        return;
    }
    for (int i = 1; i < n; ++i) {
        refCount.fetch_add(1);
        try {
            workerThreads.emplace_back(&HgTaskExecutor::run_worker, i, this);
        } catch (...) {
            // The platform refused a thread: the workers not started count
            // as asleep for good, and their tasks go to the others.
            refCount.fetch_sub(1);
            bunk->awakeWorkers.fetch_sub(n - i);
            break;
        }
    }
    bunk->workersStarted.store(true, std::memory_order_release);
}

void HgTaskExecutor::createGlobal(int num_threads) {
    static std::once_flag fork_handler;
    std::call_once(fork_handler, [] { pthread_atfork(nullptr, nullptr, &dropExecutorInForkChild); });
    ExecutorHandle& handle = globalExecutorHandle();
    if (handle.executor != nullptr) return;
    handle.ownsThreads = true;
    handle.executor = new HgTaskExecutor(num_threads);
}

void HgTaskExecutor::stopWorkerThreads(bool blocking) {
    ExecutorHandle& handle = globalExecutorHandle();
    HgTaskExecutor* const executor = handle.executor;
    if (executor == nullptr) return;
    std::lock_guard<std::mutex> guard(executor->threadsLock);
    if (executor->stopped.exchange(true)) return;
    for (const auto& deque : executor->workerDeques) deque->semaphore.release();
    for (std::thread& thread : executor->workerThreads) {
        if (!thread.joinable()) continue;
        if (blocking && handle.ownsThreads) {
            thread.join();
        } else {
            thread.detach();
        }
    }
}

void HgTaskExecutor::run_worker(int worker_id, HgTaskExecutor* executor) {
    ExecutorHandle& handle = globalExecutorHandle();
    handle.executor = executor;
    if (executor->stopped.load()) {
        handle.dispose();
        return;
    }
    HgSplitDeque* const deque = executor->workerDeques[static_cast<std::size_t>(worker_id)].get();
    threadLocalWorkerDequePtr() = deque;
    HgSplitDeque::WorkerBunk& bunk = *deque->bunk;
    for (;;) {
        bunk.awakeWorkers.fetch_sub(1);
        bunk.pushIdle(deque);
        // A task shared after this worker's last look but before it joined
        // the idle stack woke nobody: look once more, and wake an idle
        // worker (this one, when it is on top) for it.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (HgSplitDeque* source = bunk.findSharedWork(deque->workerCount)) bunk.wakeOne(source);
        // The stop's signal may have been taken by a wait for a task; the
        // flag is set before any signal is sent.
        if (!executor->stopped.load()) deque->semaphore.acquire();
        // Woken by a publishing owner (who counted this worker awake), or
        // by the stop: then the worker ends without running anything.
        if (executor->stopped.load()) {
            handle.dispose();
            return;
        }
        HgTask* task = deque->stealFrom(deque->wakeSource);
        if (task == nullptr) task = random_steal_loop(deque);
        while (task != nullptr) {
            deque->runStolenTask(task);
            task = random_steal_loop(deque);
        }
    }
}

HgTask* HgTaskExecutor::random_steal_loop(HgSplitDeque* deque) {
    if (deque->workerCount < 2) return nullptr;
    int attempts = 16 * (deque->workerCount - 1);
    const auto start = Clock::now();
    for (;;) {
        for (int i = 0; i < attempts; ++i) {
            HgTask* task = deque->randomSteal();
            if (task != nullptr) return task;
            spinPause();
        }
        if (deque->bunk->busyWorkers.load(std::memory_order_acquire) == 0) return nullptr;
        if (Clock::now() - start >= kIdleStealFor) return nullptr;
        attempts = std::min(2 * attempts, kLastSpinRound);
    }
}

void HgTaskExecutor::sync_stolen_task(HgSplitDeque* deque, HgTask* task) {
    HgSplitDeque* runner = nullptr;
    if (!deque->leapfrogStolenTask(task, runner)) {
        // Help elsewhere for a short while, then sleep until the runner's
        // finish wakes this owner.
        const bool finished = spinUntil(kSpinBeforeBlock, [deque, task] {
            if (task->isFinished()) return true;
            if (HgTask* stolen = deque->randomSteal()) deque->runStolenTask(stolen);
            return task->isFinished();
        });
        if (!finished) deque->waitForTaskToFinish(task, runner);
    }
    --deque->top;
    if (!deque->ownerAllTaken) deque->markAllTaken();
    if (std::exception_ptr error = deque->takeTaskError(task)) std::rethrow_exception(error);
}

}  // namespace linh
