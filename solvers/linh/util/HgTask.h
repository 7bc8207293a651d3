#pragma once
// HgTask: one task slot of the task executor, exactly one cache line: the
// callable, constructed in place, and the task's state word.
//
// State word: 0 pushed (not started, not cancelled); bit 0 finished; bit 1
// cancelled; the remaining bits the address of a deque (deques are 64-byte
// aligned): first the worker running a claimed task, later possibly the
// owner that waits for it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace linh {

class HgSplitDeque;

class alignas(64) HgTask {
public:
    // Thrown out of a task body whose task was cancelled; the executor
    // catches it where a claimed task is run.
    struct Interrupt {};

    static constexpr std::uint64_t kFinished = 1;
    static constexpr std::uint64_t kCancelled = 2;
    static constexpr std::uint64_t kFlagBits = 3;

    class CallableBase {
    public:
        virtual void operator()() = 0;

    protected:
        ~CallableBase() = default;
    };

    template <typename F>
    class Callable final : public CallableBase {
    public:
        explicit Callable(F&& f) : m_f(std::forward<F>(f)) {}
        void operator()() override { m_f(); }

    private:
        F m_f;
    };

    static constexpr std::size_t kCallableSize = 56;

    // Stores the callable and clears the state. Task bodies capture
    // references and a few numbers: nothing to destroy when the slot is
    // reused.
    template <typename F>
    void setTaskData(F&& f) {
        using Stored = Callable<std::decay_t<F>>;
        static_assert(sizeof(Stored) <= kCallableSize, "task callables must fit in one slot");
        static_assert(std::is_trivially_destructible_v<Stored>, "task callables must own nothing");
        ::new (static_cast<void*>(m_callable)) Stored(std::decay_t<F>(std::forward<F>(f)));
        taskState.store(0, std::memory_order_relaxed);
    }

    void run() { (*std::launder(reinterpret_cast<CallableBase*>(m_callable)))(); }

    bool isFinished() const { return (taskState.load(std::memory_order_acquire) & kFinished) != 0; }
    bool isCancelled() const { return (taskState.load(std::memory_order_acquire) & kCancelled) != 0; }
    void cancel() { taskState.fetch_or(kCancelled); }

    std::atomic<std::uint64_t> taskState{0};

private:
    alignas(8) unsigned char m_callable[kCallableSize];
};

static_assert(sizeof(HgTask) == 64, "a task is one cache line");

}  // namespace linh
