#pragma once
// File fixtures for tests: a fresh folder under /tmp removed with everything
// in it when the test ends (or one named after the running test), whole-file
// helpers that bypass the code under test, and a cap on file sizes that makes
// writes run short as on a full disk.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zb::testing {

// A folder "/tmp/<tag>_XXXXXX" made afresh; a failure to make it fails the
// test. Removed with its content when the object goes.
class temp_dir {
public:
    explicit temp_dir(const std::string& tag = "velmar") {
        std::string pattern = "/tmp/" + tag + "_XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr) << "cannot make a folder " << pattern;
        if (made != nullptr) m_path = made;
    }
    ~temp_dir() {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    // The folder, without a final slash.
    const std::string& path() const { return m_path; }
    // The folder joined with a relative name.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// A folder named after the running test and the process, "<tag>_<pid>_<test>"
// in the system's temporary folder, made empty afresh; for fixtures that make
// it in SetUp and remove it in TearDown.
inline std::filesystem::path make_test_folder(const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (tag + "_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Whole-file helpers that bypass the code under test.
inline void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole content of a file; empty when it cannot be read.
inline std::string read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a text file, without their line feeds.
inline std::vector<std::string> read_lines(const std::string& name) {
    std::vector<std::string> lines;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Caps the size of any file this process writes, so that a write runs short
// as on a full disk. The cap and the signal disposition are restored when the
// object goes.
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

}  // namespace zb::testing
