#pragma once
// Fixtures of the clause storage, writer and witness tests: a process-wide
// root over a capturing log whose log file name can be set, a parameter
// manager holding the core table, a real file system and a fresh folder; a
// file that accepts only so many bytes and a cap on file sizes, to make
// writes run short.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/fs/file_system.h"
#include "core/services/i_file_system.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"

namespace zb::sat_testing {

class named_log : public zb::testing::capture_log_manager {
public:
    const std::string& get_log_file_name() const override { return file_name; }
    std::string file_name;
};

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// Root with log, parameters (core table registered) and files.
class sat_root : public ::testing::Test {
protected:
    sat_root() {
        char pattern[] = "/tmp/velmar_sat_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made != nullptr) dir = made;
        params.init();
        zb::core_param::init_map(params);
        zb::service_table table;
        table.log_manager = &log;
        table.param_manager = &params;
        table.file_system = &files;
        root = std::make_unique<zb::testing::test_root>(table);
        log.reset();
    }
    ~sat_root() override {
        root.reset();
        std::error_code error;
        if (!dir.empty()) std::filesystem::remove_all(dir, error);
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    bool logged(const std::string& text) const { return log.contains(text); }
    // Number of recorded messages equal to `text`.
    std::size_t count_of(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& entry : log.entries()) n += entry.text == text ? 1 : 0;
        return n;
    }
    zb::logs::level_type level_of(const std::string& text) const { return log.level_of(text); }

    std::string dir;
    named_log log;
    zb::store::param_manager params;
    zb::fs::file_system files;
    std::unique_ptr<zb::testing::test_root> root;
};

// An open file that takes at most `budget` bytes in all; later bytes are
// refused as on a full disk.
class limited_file : public zb::fs::i_file {
public:
    explicit limited_file(std::uint64_t budget) : m_budget(budget) {}

    std::uint64_t write_buf(const void* data, std::uint64_t size) override {
        const std::uint64_t taken = size < m_budget ? size : m_budget;
        m_text.append(static_cast<const char*>(data), taken);
        m_budget -= taken;
        return taken;
    }
    const std::string& text() const { return m_text; }

    bool open(const std::string&, zb::fs::file_mode) override { return true; }
    bool flush() override { return true; }
    bool close() override { return true; }
    void clear() override {}
    bool set_position(std::uint64_t) override { return false; }
    bool set_position_to_end() override { return false; }
    std::int64_t get_position() const override { return static_cast<std::int64_t>(m_text.size()); }
    bool is_open() const override { return true; }
    const std::string& get_file_name() const override { return m_name; }
    std::uint64_t get_file_size() const override { return m_text.size(); }
    zb::fs::file_mode get_mode() const override { return zb::fs::file_mode::write; }
    std::uint64_t read_buf(void*, std::uint64_t) const override { return 0; }
    void set_silent_logging(bool) override {}

private:
    std::uint64_t m_budget;
    std::string m_text;
    std::string m_name = "limited.cnf";
};

// Caps the size of every file the process writes, so writes past the cap
// run short as on a full disk; restored when the object goes.
class file_size_cap {
public:
    explicit file_size_cap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_saved;
        capped.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~file_size_cap() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }
    file_size_cap(const file_size_cap&) = delete;
    file_size_cap& operator=(const file_size_cap&) = delete;

private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = nullptr;
};

}  // namespace zb::sat_testing
