#include "core/fs/stdio_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <limits>

#include "core/services/log.h"

namespace zb::fs {

namespace {

const char* stream_mode(file_mode mode) {
    switch (mode) {
        case file_mode::read:
            return "rb";
        case file_mode::write:
            return "wb";
        case file_mode::append:
            return "ab";
    }
    return "";
}

}  // namespace

stdio_file::~stdio_file() { stdio_file::close(); }

bool stdio_file::open(const std::string& name, file_mode mode) {
    close();
    const char* smode = stream_mode(mode);
    std::FILE* stream = *smode != 0 && !name.empty() ? std::fopen(name.c_str(), smode) : nullptr;
    // The C library opens a directory for reading, but it has no bytes to
    // read and may report a bogus size: it is refused like a missing file.
    struct stat info {};
    if (stream != nullptr && ::fstat(::fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
    }
    if (stream == nullptr) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::error, logs::module_type::core, 0,
               "Cannot open file: <%s> ", name);
        return false;
    }
    m_stream = stream;
    m_mode = mode;
    m_name = name;
    m_size = measure_size();
    return true;
}

std::uint64_t stdio_file::measure_size() const {
    const off_t position = ftello(m_stream);
    if (position < 0 || fseeko(m_stream, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(m_stream);
    if (fseeko(m_stream, position, SEEK_SET) != 0 || end < 0) return 0;
    return static_cast<std::uint64_t>(end);
}

std::uint64_t stdio_file::get_file_size() const {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened for get_file_size()! File: <%s>", m_name);
        return 0;
    }
    if (m_mode != file_mode::read) m_size = measure_size();
    return m_size;
}

void stdio_file::clear() {
    if (!open(m_name, file_mode::write))
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::warning, logs::module_type::core, 0,
               "Cannot clear the file: <%s>", m_name);
}

bool stdio_file::flush() {
    if (m_stream == nullptr) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::error, logs::module_type::core, 0,
               "File was not be opened for flushing! File: <%s>", m_name);
        return false;
    }
    const int code = std::fflush(m_stream);
    if (code != 0) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::error, logs::module_type::core, 0,
               "Cannot flush file <%s>. Error: <%d>", m_name, code);
        return false;
    }
    return true;
}

bool stdio_file::close() {
    if (m_stream == nullptr) return false;
    // The C library releases the stream whether or not the close succeeds.
    const int code = std::fclose(m_stream);
    m_stream = nullptr;
    if (code != 0) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::warning, logs::module_type::core, 0,
               "Cannot close file <%s>. Error: <%d>", m_name, code);
        return false;
    }
    return true;
}

bool stdio_file::set_position(std::uint64_t position) {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened for set_pos! File: <%s>", m_name);
        return false;
    }
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    return fseeko(m_stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool stdio_file::set_position_to_end() {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened for set_position_to_end()! File: <%s>", m_name);
        return false;
    }
    return fseeko(m_stream, 0, SEEK_END) == 0;
}

std::int64_t stdio_file::get_position() const {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened for get_pos! File: <%s>", m_name);
        return 0;
    }
    return static_cast<std::int64_t>(ftello(m_stream));
}

std::uint64_t stdio_file::write_buf(const void* data, std::uint64_t size) {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened !");
        return 0;
    }
    if (m_mode == file_mode::read) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::error, logs::module_type::core, 0,
               "File <%s> was opened in read-only mode !", m_name);
        return 0;
    }
    if (size == 0 || data == nullptr) return 0;
    return std::fwrite(data, 1, static_cast<std::size_t>(size), m_stream);
}

std::uint64_t stdio_file::read_buf(void* buffer, std::uint64_t size) const {
    if (m_stream == nullptr) {
        ZB_LOG_CORE(error, "File was not be opened !");
        return 0;
    }
    if (m_mode != file_mode::read) {
        ZB_LOG(m_silent ? logs::level_type::console_only : logs::level_type::error, logs::module_type::core, 0,
               "File has write-only mode !");
        return 0;
    }
    if (size == 0 || buffer == nullptr) return 0;
    return std::fread(buffer, 1, static_cast<std::size_t>(size), m_stream);
}

}  // namespace zb::fs
