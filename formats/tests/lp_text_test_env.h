#pragma once
// Test environment of the LP parser frame and the LP text reader and writer:
// a process-wide root over a capturing log manager (whose log file name a
// test may set), the real file system and a parameter manager with the core
// table and the parser switches of the simplex component, plus a scratch
// folder for fixture files.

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
#include "formats/lp_parser_base.h"

namespace zb::testing {

class named_log_manager : public capture_log_manager {
public:
    const std::string& get_log_file_name() const override { return log_file_name; }
    std::string log_file_name;
};

class lp_text_env {
public:
    lp_text_env() {
        m_params.init();
        core_param::init_map(m_params);
        m_params.merge_map({
            {kova::c_param_linear_parser_verbose_mode,
             store::param_desc("kova.linear_parser_verbose_mode", "false", "false", "true",
                               store::value_type::bool_type, "Verbose LP parsers")},
            {kova::c_param_saving_statistics,
             store::param_desc("kova.saving_statistics", "false", "false", "true", store::value_type::bool_type,
                               "Input statistics")},
        });
        service_table table;
        table.file_system = &m_files;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        m_root = std::make_unique<test_root>(table);
        m_log.reset();
    }

    // Writes `bytes` to a fixture file of the scratch folder; its path.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string full = m_dir / name;
        write_bytes(full, bytes);
        return full;
    }
    std::string path(const std::string& name) const { return m_dir / name; }
    std::string read(const std::string& full) const { return read_bytes(full); }

    store::param_manager& params() { return m_params; }
    named_log_manager& log() { return m_log; }
    bool logged(const std::string& text) const { return m_log.contains(text); }
    bool logged_part(const std::string& part) const { return m_log.contains_part(part); }
    // The texts of the messages at warning level or more severe.
    std::vector<std::string> problems() const {
        std::vector<std::string> texts;
        for (const log_entry& e : m_log.entries()) {
            if (e.level <= logs::level_type::warning) texts.push_back(e.text);
        }
        return texts;
    }
    // The first message that begins with `prefix`, or the empty text.
    std::string message_starting(const std::string& prefix) const {
        for (const log_entry& e : m_log.entries()) {
            if (e.text.rfind(prefix, 0) == 0) return e.text;
        }
        return {};
    }

private:
    named_log_manager m_log;
    fs::file_system m_files;
    store::param_manager m_params;
    temp_dir m_dir;
    std::unique_ptr<test_root> m_root;
};

}  // namespace zb::testing
