#include "core/fs/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "core/base/stru.h"
#include "core/fs/stdio_file.h"
#include "core/services/log.h"

namespace zb::fs {

namespace {

// Joins a directory and an entry name with exactly the separator needed.
std::string join_path(const std::string& dir, const char* entry) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += entry;
    return path;
}

// Writes one whole file. When it can, it writes into a new temporary file in
// the destination's folder and renames that over the destination only after
// every byte is written and the file closed, so a failure leaves an existing
// destination untouched. Destinations that a rename would change in kind (a
// device, a pipe, a file with several hard links) and folders where no
// temporary file can be made are written in place, as the file-system
// service's open_write_file does. A symbolic link is followed: its target is
// replaced and the link stays.
class whole_file_writer {
public:
    whole_file_writer(file_system& fs, const std::string& name) : m_fs(fs), m_name(name) {}
    ~whole_file_writer() { discard(); }
    whole_file_writer(const whole_file_writer&) = delete;
    whole_file_writer& operator=(const whole_file_writer&) = delete;

    // Creates the missing folders and the temporary file; false only when
    // the folders cannot be made. Opens nothing in place yet.
    bool prepare() {
        m_prepared = true;
        // An empty name is left to open_write_file, which reports it.
        if (m_name.empty()) return true;
        std::string dir;
        if (stru::get_directory_from_path(m_name, dir) && !m_fs.create_path(dir)) return false;
        make_temporary();
        return true;
    }

    // True when the bytes go straight into the destination.
    bool in_place() const { return m_fd < 0; }

    // Ready to take bytes: the temporary file, else the destination opened in
    // place (created or truncated; its open logs why it fails).
    bool open() {
        if (!m_prepared && !prepare()) return false;
        if (m_fd >= 0) return true;
        if (m_file == nullptr) m_file = m_fs.open_write_file(m_name);
        return m_file != nullptr && m_file->is_open();
    }

    std::uint64_t write(const void* data, std::uint64_t size) {
        if (m_fd < 0) return m_file != nullptr ? m_file->write_buf(data, size) : 0;
        const char* bytes = static_cast<const char*>(data);
        std::uint64_t written = 0;
        while (written < size) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size - written, 1u << 30));
            const ssize_t n = ::write(m_fd, bytes + written, chunk);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
        }
        return written;
    }

    // Makes the written bytes the destination's contents. False when the
    // data could not be flushed, closed or moved into place.
    bool commit() {
        if (m_fd < 0) {
            if (m_file == nullptr) return false;
            const bool flushed = m_file->flush();
            const bool closed = m_file->close();
            m_file.reset();
            return flushed && closed;
        }
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 || std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
            return false;
        }
        m_temp.clear();
        return true;
    }

    // Drops the temporary file; a destination opened in place is just closed.
    void discard() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_temp.empty()) {
            ::unlink(m_temp.c_str());
            m_temp.clear();
        }
        m_file.reset();
    }

private:
    void make_temporary() {
        m_target = m_name;
        struct stat link_info {};
        if (::lstat(m_name.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
            char* resolved = ::realpath(m_name.c_str(), nullptr);
            if (resolved == nullptr) return;  // a dangling link: write through it in place
            m_target = resolved;
            std::free(resolved);
        }
        struct stat info {};
        const bool exists = ::stat(m_target.c_str(), &info) == 0;
        if (exists && (!S_ISREG(info.st_mode) || info.st_nlink > 1)) return;
        if (!exists && errno != ENOENT) return;

        static std::atomic<unsigned> s_counter{0};
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string temp = m_target + ".tmp" + std::to_string(::getpid()) + "_" +
                               std::to_string(s_counter.fetch_add(1, std::memory_order_relaxed));
            // 0666 lets the umask decide, as for any newly created file.
            const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno == EEXIST) continue;
                return;
            }
            if (exists) ::fchmod(fd, info.st_mode & 07777);
            m_fd = fd;
            m_temp = std::move(temp);
            return;
        }
    }

    file_system& m_fs;
    const std::string m_name;
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    bool m_prepared = false;
    std::shared_ptr<i_file> m_file;
};

}  // namespace

bool file_system::set_root_dir(const std::string& dir) { return verify_dir_path(m_root_dir, dir); }

std::shared_ptr<i_file> file_system::open_file(const std::string& name, file_mode mode, bool silent) {
    auto file = std::make_shared<stdio_file>();
    file->set_silent_logging(silent);
    if (!file->open(name, mode)) return {};
    return file;
}

std::shared_ptr<i_file> file_system::open_read_file(const std::string& name) {
    if (name.empty()) {
        ZB_LOG_CORE(error, "File name is empty !");
        return {};
    }
    return open_file(name, file_mode::read, false);
}

std::shared_ptr<i_file> file_system::open_write_file(const std::string& name) {
    if (name.empty()) {
        ZB_LOG_CORE(error, "File name is empty !");
        return {};
    }
    std::string dir;
    if (stru::get_directory_from_path(name, dir) && !create_path(dir)) return {};
    return open_file(name, file_mode::write, false);
}

std::shared_ptr<i_file> file_system::open_append_file(const std::string& name) {
    if (name.empty()) {
        ZB_LOG_CORE(error, "File name is empty !");
        return {};
    }
    std::string dir;
    if (stru::get_directory_from_path(name, dir) && !create_path(dir)) return {};
    return open_file(name, file_mode::append, false);
}

std::shared_ptr<i_file> file_system::open_log_file(const std::string& name) {
    return open_file(m_root_dir + name, file_mode::append, true);
}

bool file_system::copy_file(const std::string& source, const std::string& destination) {
    std::string dir;
    if (stru::get_directory_from_path(destination, dir) && !create_directory(dir)) return false;

    std::shared_ptr<i_file> in = open_read_file(source);
    if (in == nullptr) {
        ZB_LOG_CORE(error, "File <%s> does not exist !", source);
        return false;
    }
    whole_file_writer out(*this, destination);
    // A destination written in place is opened only once the source has been
    // read, so a source that cannot be read never empties it.
    if (!out.prepare() || (!out.in_place() && !out.open())) {
        ZB_LOG_CORE(error, "Cannot create file <%s> !", destination);
        return false;
    }

    const std::uint64_t size = in->get_file_size();
    data_block_t<unsigned char> buffer;
    std::uint64_t read = 0;
    if (size > 0 && buffer.allocate(static_cast<std::size_t>(size))) read = in->read_buf(buffer.data(), size);
    if (read == 0 || read < size) {
        ZB_LOG_CORE(error, "Cannot read file <%s> !", source);
        return false;
    }
    if (!out.open()) {
        ZB_LOG_CORE(error, "Cannot create file <%s> !", destination);
        return false;
    }
    if (out.write(buffer.data(), size) != size) return false;
    if (!out.commit()) {
        ZB_LOG_CORE(error, "Cannot create file <%s> !", destination);
        return false;
    }
    return true;
}

bool file_system::load_from_file(const std::string& name, data_block_t<unsigned char>& block) {
    std::shared_ptr<i_file> file = open_read_file(name);
    if (file == nullptr) return false;
    if (!file->is_open()) {
        ZB_LOG_CORE(error, "Cannot open file: <%s> (load from file).", name);
        return false;
    }
    const std::uint64_t size = file->get_file_size();
    if (size == 0) {
        ZB_LOG_CORE(error, "Input data size = 0!   File: <%s>", name);
        return false;
    }
    if (size > SIZE_MAX || !block.resize(static_cast<std::size_t>(size))) {
        block.free();
        ZB_LOG_CORE(error, "Creation of byte block error. (block size = %zd).  For file: <%s>",
                    static_cast<ssize_t>(size), name);
        return false;
    }
    return file->read_buf(block.data(), size) == size;
}

bool file_system::load_str_from_file(const std::string& name, std::string& text) {
    std::shared_ptr<i_file> file = open_read_file(name);
    if (file == nullptr || !file->is_open()) {
        ZB_LOG_CORE(error, "Cannot open file: <%s> (load_str_from_file).", name);
        return false;
    }
    const std::uint64_t size = file->get_file_size();
    if (size == 0) {
        ZB_LOG_CORE(error, "Input data size = 0!   File: <%s>", name);
        return false;
    }
    try {
        text.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        // A size that no string can hold (for instance the bogus size of a
        // directory opened as a file) is reported as a failed allocation.
        text.clear();
        text.shrink_to_fit();
    }
    if (text.empty()) {
        ZB_LOG_CORE(error, "Creation of string error. (size = %zd).  For file: <%s>", static_cast<ssize_t>(size),
                    name);
        return false;
    }
    return file->read_buf(text.data(), size) == size;
}

bool file_system::write_to_file(const std::string& name, const data_block_t<unsigned char>& block) {
    if (block.size() == 0 || block.data() == nullptr) {
        ZB_LOG_CORE(error, "Data is empty. File: <%s>", name);
        return false;
    }
    whole_file_writer out(*this, name);
    if (!out.open()) {
        ZB_LOG_CORE(error, "Cannot open for writing to file  <%s>", name);
        return false;
    }
    if (out.write(block.data(), block.size()) != block.size()) return false;
    return out.commit();
}

bool file_system::write_str_to_file(const std::string& name, const std::string& text) {
    if (text.empty()) {
        ZB_LOG_CORE(error, "Data (string) is empty. File: <%s>", name);
        return false;
    }
    whole_file_writer out(*this, name);
    if (!out.open()) {
        ZB_LOG_CORE(error, "Cannot open for writing to file  <%s>", name);
        return false;
    }
    if (out.write(text.data(), text.size()) != text.size() || !out.commit()) {
        ZB_LOG_CORE(error, "Cannot write data (string) to file <%s> (size = %zd)", name,
                    static_cast<ssize_t>(text.size()));
        return false;
    }
    return true;
}

bool file_system::create_directory(const std::string& dir) {
    if (dir.empty()) return false;
    if (::mkdir(dir.c_str(), 0777) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat info {};
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool file_system::create_path(const std::string& dir) {
    if (access_to_file_or_dir(dir, access_mode::writable)) return true;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    return access_to_file_or_dir(dir, access_mode::writable);
}

bool file_system::rename_item(const std::string& old_name, const std::string& new_name) {
    return std::rename(old_name.c_str(), new_name.c_str()) == 0;
}

bool file_system::remove_item(const std::string& name) {
    std::error_code error;
    std::filesystem::remove(name, error);
    return !error;
}

bool file_system::remove_all(const std::string& name) {
    std::error_code error;
    std::filesystem::remove_all(name, error);
    return !error;
}

bool file_system::access_to_file_or_dir(const std::string& name, access_mode mode) const {
    return ::access(name.c_str(), static_cast<int>(mode)) == 0;
}

bool file_system::get_items(std::vector<std::string>& out, const std::string& dir, bool include_non_directories,
                            bool include_directories) const {
    out.clear();
    if (!access_to_file_or_dir(dir, access_mode::exists)) return false;
    std::string listed = dir;
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        // A file stands for the directory that holds it.
        listed = dir.substr(0, stru::get_directory_name_pos(dir));
    }
    DIR* handle = listed.empty() ? nullptr : ::opendir(listed.c_str());
    if (handle == nullptr) return false;
    const int dir_fd = ::dirfd(handle);
    while (const dirent* entry = ::readdir(handle)) {
        const std::string entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        struct stat entry_info {};
        const bool is_directory = ::fstatat(dir_fd, entry->d_name, &entry_info, 0) == 0 && S_ISDIR(entry_info.st_mode);
        if (is_directory ? include_directories : include_non_directories) out.push_back(entry_name);
    }
    ::closedir(handle);
    return true;
}

std::uint64_t file_system::get_folder_size(const std::string& dir) const {
    if (!access_to_file_or_dir(dir, access_mode::exists)) return 0;
    std::uint64_t total = 0;
    // Iterative walk, so a deep tree cannot exhaust the stack.
    std::vector<std::string> pending{dir};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        DIR* handle = ::opendir(current.c_str());
        if (handle == nullptr) continue;
        const int dir_fd = ::dirfd(handle);
        while (const dirent* entry = ::readdir(handle)) {
            const char* entry_name = entry->d_name;
            if (std::string_view(entry_name) == "." || std::string_view(entry_name) == "..") continue;
            struct stat info {};
            if (::fstatat(dir_fd, entry_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISREG(info.st_mode))
                total += static_cast<std::uint64_t>(info.st_size);
            else if (S_ISDIR(info.st_mode))
                pending.push_back(join_path(current, entry_name));
        }
        ::closedir(handle);
    }
    return total;
}

bool file_system::verify_dir_path(std::string& out, const std::string& in) {
    if (&out != &in) out.clear();
    if (in.empty()) return false;
    std::string path = in;
    std::replace(path.begin(), path.end(), '\\', '/');
    path.erase(std::unique(path.begin(), path.end(), slash_pred), path.end());
    if (path.back() != '/') path += '/';
    out = std::move(path);
    return true;
}

const std::string& file_system::get_current_dir() {
    m_current_dir.clear();
    std::vector<char> buffer(PATH_MAX);
    while (true) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            m_current_dir = buffer.data();
            break;
        }
        if (errno != ERANGE || buffer.size() > (1u << 20)) break;
        buffer.resize(buffer.size() * 2);
    }
    if (!m_current_dir.empty() && m_current_dir.back() != '/' && m_current_dir.back() != '\\') m_current_dir += '/';
    return m_current_dir;
}

std::uint64_t file_system::get_disk_free_space(const std::string& path, std::uint64_t& total) {
    // The space is that of the file system holding the path itself, or its
    // nearest existing parent. Only parents that still contain a separator
    // are tried, so a relative path whose first folder is missing gives 0.
    std::string probe = path;
    while (true) {
        if (stru::get_directory_name_pos(probe) == 0) return 0;
        if (access_to_file_or_dir(probe, access_mode::exists)) break;
        std::string stripped = probe;
        while (!stripped.empty() && (stripped.back() == '/' || stripped.back() == '\\')) stripped.pop_back();
        std::string parent = stripped.substr(0, stru::get_directory_name_pos(stripped));
        if (parent.size() >= probe.size()) return 0;
        probe = std::move(parent);
    }
    struct statvfs info {};
    if (::statvfs(probe.c_str(), &info) != 0) return 0;
    total = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace zb::fs
