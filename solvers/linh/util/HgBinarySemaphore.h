#pragma once
// HgBinarySemaphore: a signal a worker sleeps on. `count` is 1 when
// signalled, 0 when not, -1 when not signalled and a thread sleeps on it.
// Waiting spins briefly first (a tenth of a millisecond) and then blocks on
// the condition variable.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace linh {

class HgBinarySemaphore {
public:
    struct alignas(64) Data {
        alignas(64) std::atomic<int> count{0};
        alignas(64) std::mutex mutex;
        alignas(64) std::condition_variable condition;
    };

    HgBinarySemaphore() : m_data(std::make_unique<Data>()) {}

    void acquire();
    void release();
    // True when a signal was pending; takes it.
    bool tryAcquire() {
        int expected = 1;
        return m_data->count.compare_exchange_strong(expected, 0);
    }

    Data& data() { return *m_data; }

private:
    std::unique_ptr<Data> m_data;
};

}  // namespace linh
