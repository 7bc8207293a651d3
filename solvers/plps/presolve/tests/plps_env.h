#pragma once
// The PLPS tests' process-wide root: a capturing log manager, a parameter
// manager holding the "plps." table (set by key like a user sets them), an
// event dispatcher for the run's stop timer and a file system for the tests
// that read model files.
//
//   plps::testing::plps_env env;
//   env.set({{"plps.max_threads", "1"}});
//   EXPECT_TRUE(env.contains("..."));

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/events/dispatcher.h"
#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps::testing {

class plps_env {
public:
    plps_env() : m_root(make_table()) {
        m_params.init();
        plps_param::init_map(m_params);
    }
    void set(const std::map<std::string, std::string>& values) { m_params.set_values_from_str_map(values); }
    zb::store::param_manager& params() { return m_params; }
    zb::testing::capture_log_manager& log() { return m_log; }
    zb::events::dispatcher& dispatcher() { return m_dispatcher; }
    bool contains(const std::string& text) const { return m_log.contains(text); }
    bool contains_part(const std::string& text) const { return m_log.contains_part(text); }
    // Texts of the messages that contain `part`, in order.
    std::vector<std::string> lines_with(const std::string& part) const { return m_log.lines_with(part); }
    // The level of the first message equal to `text`, or -1.
    int level_of(const std::string& text) const {
        for (const auto& entry : m_log.entries())
            if (entry.text == text) return static_cast<int>(entry.level);
        return -1;
    }

private:
    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        table.dispatcher = &m_dispatcher;
        table.file_system = &m_files;
        return table;
    }
    zb::testing::capture_log_manager m_log;
    zb::store::param_manager m_params;
    zb::events::dispatcher m_dispatcher;
    zb::fs::file_system m_files;
    zb::testing::test_root m_root;
};

}  // namespace plps::testing
