#pragma once
// Fixtures of the clause storage, writer and witness tests: the shared
// service environment (capturing log with a settable log file name, core
// parameters, real file system, scratch folder) as a test fixture, and a
// file that accepts only so many bytes, to make writes run short.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/fs/file_system.h"
#include "core/services/i_file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/service_env.h"

namespace zb::sat_testing {

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

// Root with log, parameters (core table registered) and files.
class sat_root : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return env.path(name); }
    bool logged(const std::string& text) const { return env.logged(text); }
    // Number of recorded messages equal to `text`.
    std::size_t count_of(const std::string& text) const { return env.count_of(text); }
    zb::logs::level_type level_of(const std::string& text) const { return env.level_of(text); }

    zb::testing::service_env env{{}, "velmar_sat"};
    zb::testing::named_capture_log& log = env.log();
    zb::store::param_manager& params = env.params();
    zb::fs::file_system& files = env.files();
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

}  // namespace zb::sat_testing
