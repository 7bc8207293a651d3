#pragma once
// A test environment for code that reads files and parameters through the
// process-wide root: a root over a capturing log manager (which reports a
// log file name a test may set), the real file system and a parameter
// manager with the core table and any extra rows registered, plus a scratch
// folder for fixture files. Link velmar::testing_services to use it.

#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/store/param_table.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"

namespace zb::testing {

class service_env {
public:
    // `extra`: rows of a component's table that the code under test reads
    // (a whole table, or the few rows a test needs).
    explicit service_env(store::param_rows extra = {}, const std::string& folder_tag = "velmar") : m_dir(folder_tag) {
        m_params.init();
        core_param::init_map(m_params);
        if (!extra.empty()) store::register_rows(m_params, extra);
        service_table table;
        table.file_system = &m_files;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        m_root = std::make_unique<test_root>(table);
        m_log.reset();
    }
    service_env(const service_env&) = delete;
    service_env& operator=(const service_env&) = delete;

    // Writes `bytes` to a file of the scratch folder and returns its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string full = m_dir / name;
        write_bytes(full, bytes);
        return full;
    }
    // A name in the scratch folder.
    std::string path(const std::string& name) const { return m_dir / name; }
    // The scratch folder, without a final slash.
    const std::string& folder() const { return m_dir.path(); }

    named_capture_log& log() { return m_log; }
    const named_capture_log& log() const { return m_log; }
    store::param_manager& params() { return m_params; }
    fs::file_system& files() { return m_files; }
    // Withdraws the root: from now on the code under test finds no services.
    void drop_root() { m_root.reset(); }

    bool logged(const std::string& text) const { return m_log.contains(text); }
    bool logged_part(const std::string& part) const { return m_log.contains_part(part); }
    logs::level_type level_of(const std::string& text) const { return m_log.level_of(text); }
    std::size_t count_of(const std::string& text) const { return m_log.count(text); }
    // Texts of the messages at warning level or more severe.
    std::vector<std::string> problems() const { return m_log.problems(); }

private:
    named_capture_log m_log;
    fs::file_system m_files;
    store::param_manager m_params;
    temp_dir m_dir;
    // Declared last: withdrawn first, while the services still exist.
    std::unique_ptr<test_root> m_root;
};

}  // namespace zb::testing
