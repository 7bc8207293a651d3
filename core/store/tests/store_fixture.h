#pragma once
// A process-wide root over a capturing log, a parameter manager and a real
// file system, with a small table of parameters of every kind registered.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"

namespace zb::store::testing {

// Ids of the sample table.
inline constexpr param flag_id = 100;   // bool, default true
inline constexpr param count_id = 101;  // integer in [0, 10], default 5
inline constexpr param ratio_id = 102;  // double in [0, 1], default 0.5
inline constexpr param name_id = 103;   // string, default "abc"
inline constexpr param wide_id = 104;   // double with infinite bounds, default 0
inline constexpr param path_id = 105;   // string, empty default

inline std::map<param, param_desc> sample_table() {
    return {
        {flag_id, param_desc("t.flag", "true", "false", "true", value_type::bool_type, "A switch")},
        {count_id, param_desc("t.count", "5", "0", "10", value_type::int_type, "A count")},
        {ratio_id, param_desc("t.ratio", "0.5", "0", "1", value_type::double_type, "A ratio")},
        {name_id, param_desc("t.name", "abc", "", "", value_type::string_type, "A name")},
        {wide_id, param_desc("t.wide", "0", "-1e300", "1e+300", value_type::double_type, "Unbounded")},
        {path_id, param_desc("t.path", "", "", "", value_type::string_type, "A path")},
    };
}

class store_fixture : public ::testing::Test {
protected:
    store_fixture() : root(make_table()) {
        manager.init();
        manager.merge_map(sample_table());
        log.reset();
    }

    bool logged(const std::string& text) const { return log.contains(text); }
    std::size_t message_count() const { return log.entries().size(); }

    zb::testing::capture_log_manager log;
    param_manager manager;
    fs::file_system files;

private:
    service_table make_table() {
        service_table table;
        table.log_manager = &log;
        table.param_manager = &manager;
        table.file_system = &files;
        return table;
    }

    zb::testing::test_root root;
};

}  // namespace zb::store::testing
