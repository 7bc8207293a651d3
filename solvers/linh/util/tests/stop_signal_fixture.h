#pragma once
// The process's stop signal already given, for LINH's tests of it: a
// dispatcher whose "global_timer" has run past its limit, installed with the
// log and parameters of a linh_log_root for the life of the object.

#include <chrono>
#include <memory>
#include <thread>

#include "core/events/dispatcher.h"
#include "core/testing/test_root.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh::testing {

class expired_global_timer {
public:
    explicit expired_global_timer(linh_log_root& root) {
        zb::service_table table;
        table.log_manager = &root.log();
        table.param_manager = &root.params();
        table.dispatcher = &m_events;
        m_root = std::make_unique<zb::testing::test_root>(table);
        auto global = m_events.create_timer("global_timer");
        global->limit_us = 1;
        global->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    zb::events::dispatcher m_events;
    std::unique_ptr<zb::testing::test_root> m_root;
};

}  // namespace linh::testing
