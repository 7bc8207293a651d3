#pragma once
// zb::fs::file_system: the process-wide file-system service, owned by the
// root and reached through global_root::file_system().
//
// Opens files as shared i_file objects (an empty pointer means failure),
// reads and writes whole files in one call, creates, renames, removes, lists
// and measures directories and normalises directory names. Names go to the
// operating system exactly as given (relative to the working directory);
// only open_log_file puts the root directory in front of the name.
//
// Whole-file writes (write_to_file, write_str_to_file, copy_file) go through
// a temporary file next to the destination that is renamed over it once every
// byte is written, so a failed write leaves an existing file as it was.
//
// The service holds no lock and keeps no open files. set_root_dir and
// get_current_dir change member texts and must not race with readers of them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/data_block.h"
#include "core/services/i_file_system.h"

namespace zb::fs {

// True when two neighbouring characters are both "/": runs of slashes
// collapse to one in verify_dir_path.
inline bool slash_pred(char left, char right) { return left == '/' && right == '/'; }

class file_system : public i_file_system {
public:
    file_system() = default;
    file_system(const file_system&) = delete;
    file_system& operator=(const file_system&) = delete;

    bool init() override { return true; }
    // The root directory becomes the normalised `dir`; an empty `dir` empties
    // it and gives false.
    bool set_root_dir(const std::string& dir) override;
    const std::string& get_root_dir() const override { return m_root_dir; }

    std::shared_ptr<i_file> open_read_file(const std::string& name) override;
    // Creates the missing parent directories, then creates or truncates.
    std::shared_ptr<i_file> open_write_file(const std::string& name) override;
    // Creates the missing parent directories, then opens for appending.
    std::shared_ptr<i_file> open_append_file(const std::string& name) override;
    // Root directory + name, for appending, with silent logging.
    std::shared_ptr<i_file> open_log_file(const std::string& name) override;

    bool copy_file(const std::string& source, const std::string& destination) override;
    bool load_from_file(const std::string& name, data_block_t<unsigned char>& block) override;
    bool load_str_from_file(const std::string& name, std::string& text) override;
    bool write_to_file(const std::string& name, const data_block_t<unsigned char>& block) override;
    bool write_str_to_file(const std::string& name, const std::string& text) override;

    // True when the directory exists afterwards, made now or before.
    bool create_directory(const std::string& dir) override;
    // Creates the directory with every missing parent; true when it is
    // writable afterwards.
    bool create_path(const std::string& dir) override;
    bool rename_item(const std::string& old_name, const std::string& new_name) override;
    // A file or an empty directory; true also when nothing was there.
    bool remove_item(const std::string& name) override;
    // A file or a whole tree; true also when nothing was there.
    bool remove_all(const std::string& name) override;
    bool access_to_file_or_dir(const std::string& name, access_mode mode) const override;
    // Entry names (no directory part) of one directory level in the order the
    // system delivers them; a regular file's name lists its own directory.
    bool get_items(std::vector<std::string>& out, const std::string& dir, bool include_non_directories,
                   bool include_directories) const override;
    // Bytes of the regular files in the tree below `dir`; symbolic links are
    // neither counted nor followed.
    std::uint64_t get_folder_size(const std::string& dir) const override;
    // Backslashes become slashes, runs of slashes one slash, and the text
    // ends with one slash. `out` and `in` may be the same object.
    bool verify_dir_path(std::string& out, const std::string& in) override;
    // The working directory with a final "/"; empty when the system cannot
    // tell (for example after the directory was removed).
    const std::string& get_current_dir() override;
    // Free bytes (available to this user) of the file system that holds
    // `path`, or of its nearest existing parent; `total` receives the
    // capacity. 0 with `total` untouched for a path without a separator or
    // one whose parents do not exist.
    std::uint64_t get_disk_free_space(const std::string& path, std::uint64_t& total) override;

    // False for "." and "..", true for every other name.
    bool is_valid_name(const std::string& name) const { return name != "." && name != ".."; }

private:
    std::shared_ptr<i_file> open_file(const std::string& name, file_mode mode, bool silent);

    std::string m_root_dir;
    std::string m_current_dir;
};

}  // namespace zb::fs
