#pragma once
// Environment of the fuzz targets of the SAT input, zblp and Matrix Market
// readers: a process-wide root over the real file system and a log manager
// that formats every message (so the message code runs) and keeps none, and
// a scratch file for readers that only read from files.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/fs/file_system.h"
#include "core/testing/test_root.h"

namespace zb::fuzzing {

class dropping_log_manager : public zb::testing::capture_log_manager {
public:
    void print_log(logs::level_type, logs::module_type, int, const char*, int,
                   const std::function<const char*()>& builder) override {
        const char* text = builder();
        if (text != nullptr) m_length += std::char_traits<char>::length(text);
    }

private:
    std::size_t m_length = 0;
};

class fuzz_env {
public:
    explicit fuzz_env(store::i_param_manager* params = nullptr) {
        service_table table;
        table.file_system = &m_files;
        table.log_manager = &m_log;
        table.param_manager = params;
        m_root = std::make_unique<zb::testing::test_root>(table);
        m_scratch = "/tmp/velmar_fuzz_" + std::to_string(::getpid());
    }
    ~fuzz_env() {
        if (!m_written.empty()) std::remove(m_written.c_str());
    }

    // Writes the input to the scratch file with the given extension.
    std::string write(const std::uint8_t* data, std::size_t size, const std::string& extension) {
        const std::string path = scratch(extension);
        m_written = path;
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            if (size != 0) std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
        return path;
    }

private:
    std::string scratch(const std::string& extension) const { return m_scratch + "." + extension; }

    fs::file_system m_files;
    dropping_log_manager m_log;
    std::unique_ptr<zb::testing::test_root> m_root;
    std::string m_scratch;
    std::string m_written;
};

}  // namespace zb::fuzzing
