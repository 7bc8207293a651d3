#pragma once
// A process-wide root over a capturing log, a real thread manager and a real
// dispatcher, for tests of code that reaches those services through the root.

#include <gtest/gtest.h>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "core/threads/thread_manager.h"

namespace zb::events::testing_support {

// The name the send watchdog's thread is registered under.
constexpr const char* watchdog = "message_queue_sending_verification_function";

class service_fixture : public ::testing::Test {
protected:
    service_fixture() : root(make_table()) {}
    // Queues are dropped while the root still names the thread manager, so
    // each waits for its send watchdog.
    ~service_fixture() override { events.stop(); }

    bool logged(const std::string& text) const { return log.contains(text); }
    logs::level_type level_of(const std::string& text) const { return log.level_of(text); }
    std::size_t count_of(const std::string& text) const { return log.count(text); }

    zb::testing::capture_log_manager log;
    threads::thread_manager threads;
    dispatcher events;

private:
    service_table make_table() {
        service_table table;
        table.log_manager = &log;
        table.thread_manager = &threads;
        table.dispatcher = &events;
        return table;
    }

    // Declared last: unpublished first, while the services still exist.
    zb::testing::test_root root;
};

}  // namespace zb::events::testing_support
