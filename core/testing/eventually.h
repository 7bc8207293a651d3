#pragma once
// Bounded waiting for tests of threaded code.

#include <chrono>
#include <thread>

namespace zb::testing {

// Polls `condition` every millisecond for up to five seconds; false when it
// never held.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace zb::testing
