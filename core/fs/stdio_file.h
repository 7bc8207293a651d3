#pragma once
// zb::fs::stdio_file: an open file over one buffered binary stream of the C
// library, handed out by the file-system service as a shared i_file.
//
// Modes: read "rb" (the file must exist), write "wb" (created or truncated),
// append "ab" (created if missing, every write at the end). Misuse and
// failures are logged under module core and reported by the result; nothing
// throws. With silent logging on (the log manager's own files) the open,
// flush, write-mode, close and clear failures go to the console only, so a
// broken log file cannot feed messages back into itself.
//
// One object must not be used from two threads at once. The stream closes
// when the object is destroyed.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/services/i_file_system.h"

namespace zb::fs {

class stdio_file : public i_file {
public:
    stdio_file() = default;
    ~stdio_file() override;
    stdio_file(const stdio_file&) = delete;
    stdio_file& operator=(const stdio_file&) = delete;

    // Closes any open stream, then opens `name`; on failure the previous name
    // and mode are kept. Measures the size of the file at open.
    bool open(const std::string& name, file_mode mode) override;
    bool flush() override;
    // False without a stream (silently) or when the C library reports an
    // error; the stream is released either way.
    bool close() override;
    // Re-opens the same name in write mode, so the file is empty afterwards.
    void clear() override;
    bool set_position(std::uint64_t position) override;
    bool set_position_to_end() override;
    std::int64_t get_position() const override;
    bool is_open() const override { return m_stream != nullptr; }
    const std::string& get_file_name() const override { return m_name; }
    // Read mode: the size measured at open. Write and append mode: measured
    // again now.
    std::uint64_t get_file_size() const override;
    file_mode get_mode() const override { return m_mode; }
    std::uint64_t write_buf(const void* data, std::uint64_t size) override;
    std::uint64_t read_buf(void* buffer, std::uint64_t size) const override;
    void set_silent_logging(bool silent) override { m_silent = silent; }

private:
    // Size of the open stream: seek to the end and back. 0 when the stream
    // cannot seek.
    std::uint64_t measure_size() const;

    std::FILE* m_stream = nullptr;
    file_mode m_mode = file_mode::read;
    bool m_silent = false;
    mutable std::uint64_t m_size = 0;
    std::string m_name;
};

}  // namespace zb::fs
