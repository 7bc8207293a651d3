#pragma once
// Test environment of the model file readers: a process-wide root over a
// capturing log manager, the real file system and a parameter manager with
// the core table, plus a scratch folder for fixture files.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/fs/tests/file_fixtures.h"
#include "core/store/core_params.h"
#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"

namespace zb::testing {

class formats_env {
public:
    formats_env() {
        m_params.init();
        core_param::init_map(m_params);
        // The parser switch the LP readers look up, as the KOVA table registers it.
        m_params.merge_map({{304, store::param_desc("kova.linear_parser_verbose_mode", "false", "", "",
                                                    store::value_type::bool_type,
                                                    "Enable/disable verbose logging mode for all Linear parsers")}});
        service_table table;
        table.file_system = &m_files;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        m_root = std::make_unique<test_root>(table);
        m_log.reset();
    }

    // Writes `bytes` to a fixture file of the scratch folder and returns its path.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir / name;
        write_bytes(path, bytes);
        return path;
    }
    std::string path(const std::string& name) const { return m_dir / name; }

    store::param_manager& params() { return m_params; }
    capture_log_manager& log() { return m_log; }
    bool logged(const std::string& text) const { return m_log.contains(text); }
    bool logged_part(const std::string& part) const { return m_log.contains_part(part); }
    logs::level_type level_of(const std::string& text) const { return m_log.level_of(text); }
    // Messages at warning level or more severe.
    std::vector<std::string> problems() const {
        std::vector<std::string> texts;
        for (const log_entry& e : m_log.entries()) {
            if (e.level <= logs::level_type::warning) texts.push_back(e.text);
        }
        return texts;
    }

private:
    capture_log_manager m_log;
    fs::file_system m_files;
    store::param_manager m_params;
    temp_dir m_dir;
    std::unique_ptr<test_root> m_root;
};

}  // namespace zb::testing
