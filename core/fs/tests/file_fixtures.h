#pragma once
// File fixtures for tests: a fresh folder under /tmp removed with everything
// in it when the test ends, whole-file helpers that bypass the code under
// test, and a cap on file sizes that makes writes run short as on a full disk.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zb::testing {

class temp_dir {
public:
    temp_dir() {
        char pattern[] = "/tmp/velmar_fs_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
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

// Whole-file helpers that bypass the code under test.
inline void write_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
