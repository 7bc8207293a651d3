#pragma once
// File-system service and the open-file interface it hands out.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/services/types.h"

namespace zb::fs {

class i_file {
public:
    virtual bool open(const std::string& name, file_mode mode) = 0;
    virtual bool flush() = 0;
    virtual bool close() = 0;
    virtual void clear() = 0;
    virtual bool set_position(std::uint64_t position) = 0;
    virtual bool set_position_to_end() = 0;
    virtual std::int64_t get_position() const = 0;
    virtual bool is_open() const = 0;
    virtual const std::string& get_file_name() const = 0;
    virtual std::uint64_t get_file_size() const = 0;
    virtual file_mode get_mode() const = 0;
    virtual std::uint64_t write_buf(const void* data, std::uint64_t size) = 0;
    virtual std::uint64_t read_buf(void* buffer, std::uint64_t size) const = 0;
    virtual void set_silent_logging(bool silent) = 0;
    virtual ~i_file() = default;
};

class i_file_system {
public:
    virtual bool init() = 0;
    virtual bool set_root_dir(const std::string& dir) = 0;
    virtual const std::string& get_root_dir() const = 0;
    virtual std::shared_ptr<i_file> open_read_file(const std::string& name) = 0;
    virtual std::shared_ptr<i_file> open_write_file(const std::string& name) = 0;
    virtual std::shared_ptr<i_file> open_append_file(const std::string& name) = 0;
    virtual std::shared_ptr<i_file> open_log_file(const std::string& name) = 0;
    virtual bool copy_file(const std::string& source, const std::string& destination) = 0;
    virtual bool load_from_file(const std::string& name, data_block_t<unsigned char>& block) = 0;
    virtual bool load_str_from_file(const std::string& name, std::string& text) = 0;
    virtual bool write_to_file(const std::string& name, const data_block_t<unsigned char>& block) = 0;
    virtual bool write_str_to_file(const std::string& name, const std::string& text) = 0;
    virtual bool create_directory(const std::string& dir) = 0;
    virtual bool create_path(const std::string& dir) = 0;
    virtual bool rename_item(const std::string& old_name, const std::string& new_name) = 0;
    virtual bool remove_item(const std::string& name) = 0;
    virtual bool remove_all(const std::string& name) = 0;
    virtual bool access_to_file_or_dir(const std::string& name, access_mode mode) const = 0;
    virtual bool get_items(std::vector<std::string>& out, const std::string& dir, bool include_non_directories,
                           bool include_directories) const = 0;
    virtual std::uint64_t get_folder_size(const std::string& dir) const = 0;
    virtual bool verify_dir_path(std::string& out, const std::string& in) = 0;
    virtual const std::string& get_current_dir() = 0;
    virtual std::uint64_t get_disk_free_space(const std::string& path, std::uint64_t& total) = 0;
    virtual ~i_file_system() = default;
};

}  // namespace zb::fs
