#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"

using zb::data_block_t;
using zb::fs::access_mode;
using zb::fs::file_mode;
using zb::fs::file_system;
using zb::logs::level_type;
using zb::testing::file_size_cap;
using zb::testing::log_capture;
using zb::testing::read_bytes;
using zb::testing::temp_dir;
using zb::testing::write_bytes;
namespace stdfs = std::filesystem;

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

data_block_t<unsigned char> block_of(const std::string& bytes) {
    data_block_t<unsigned char> block;
    EXPECT_TRUE(block.allocate(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block.data());
    return block;
}

// Names in `dir` other than those listed: leftovers such as temporary files.
std::vector<std::string> other_entries(const std::string& dir, const std::vector<std::string>& expected) {
    std::vector<std::string> others;
    for (const auto& entry : stdfs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
    }
    return others;
}

}  // namespace

TEST(file_system, verify_dir_path_normalises_separators_and_ends_with_one_slash) {
    struct row {
        std::string in;
        std::string out;
    };
    const row rows[] = {
        {"a\\b//c", "a/b/c/"},  {"/", "/"},          {"//srv\\\\share", "/srv/share/"},
        {"dir/", "dir/"},       {"x", "x/"},         {"\\", "/"},
        {"a///b\\/", "a/b/"},
    };
    file_system fs;
    for (const row& r : rows) {
        SCOPED_TRACE(r.in);
        std::string out = "old";
        EXPECT_TRUE(fs.verify_dir_path(out, r.in));
        EXPECT_EQ(out, r.out);
        std::string same = r.in;  // in and out may be one object
        EXPECT_TRUE(fs.verify_dir_path(same, same));
        EXPECT_EQ(same, r.out);
    }
    std::string out = "old";
    EXPECT_FALSE(fs.verify_dir_path(out, ""));
    EXPECT_EQ(out, "");
}

TEST(file_system, root_dir_is_normalised_and_emptied_by_an_empty_name) {
    file_system fs;
    EXPECT_EQ(fs.get_root_dir(), "");
    EXPECT_TRUE(fs.set_root_dir("logs\\\\today"));
    EXPECT_EQ(fs.get_root_dir(), "logs/today/");
    EXPECT_FALSE(fs.set_root_dir(""));
    EXPECT_EQ(fs.get_root_dir(), "");
}

TEST(file_system, log_files_open_for_appending_below_the_root_dir) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    write_bytes(dir / "run.log", "first|");
    ASSERT_TRUE(fs.set_root_dir(dir.path()));
    auto file = fs.open_log_file("run.log");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->get_file_name(), dir.path() + "/run.log");
    EXPECT_EQ(file->get_mode(), file_mode::append);
    EXPECT_EQ(file->write_buf("second", 6), 6u);
    file.reset();
    EXPECT_EQ(read_bytes(dir / "run.log"), "first|second");

    file_system no_root;
    auto direct = no_root.open_log_file(dir / "direct.log");
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->get_file_name(), dir / "direct.log");
    EXPECT_TRUE(log.entries().empty());

    // A log file's failures stay off the log itself, and no folder is made.
    EXPECT_EQ(no_root.open_log_file(dir / "missing/x.log"), nullptr);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, level_type::console_only);
    EXPECT_FALSE(stdfs::exists(dir / "missing"));
}

TEST(file_system, opening_an_empty_name_is_refused) {
    file_system fs;
    struct row {
        const char* operation;
        std::shared_ptr<zb::fs::i_file> (file_system::*open)(const std::string&);
    };
    const row rows[] = {
        {"open_read_file", &file_system::open_read_file},
        {"open_write_file", &file_system::open_write_file},
        {"open_append_file", &file_system::open_append_file},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.operation);
        log_capture log;
        EXPECT_EQ((fs.*r.open)(""), nullptr);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].text, "File name is empty !");
        EXPECT_EQ(log.entries()[0].level, level_type::error);
        EXPECT_EQ(log.entries()[0].function, r.operation);
    }
}

TEST(file_system, write_and_append_create_missing_folders_and_treat_contents_as_their_mode_says) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string name = dir / "one/two/file.txt";
    auto created = fs.open_write_file(name);
    ASSERT_NE(created, nullptr);
    created->write_buf("hello", 5);
    created.reset();

    auto appended = fs.open_append_file(name);
    ASSERT_NE(appended, nullptr);
    appended->write_buf(" world", 6);
    appended.reset();
    EXPECT_EQ(read_bytes(name), "hello world");

    auto truncated = fs.open_write_file(name);
    ASSERT_NE(truncated, nullptr);
    EXPECT_EQ(truncated->get_file_size(), 0u);
    truncated.reset();
    EXPECT_EQ(read_bytes(name), "");

    EXPECT_NE(fs.open_append_file(dir / "three/four/new.txt"), nullptr);
    EXPECT_TRUE(stdfs::is_regular_file(dir / "three/four/new.txt"));
    EXPECT_TRUE(log.entries().empty());
}

TEST(file_system, open_for_writing_fails_quietly_when_a_folder_cannot_be_made) {
    temp_dir dir;
    write_bytes(dir / "plain", "x");
    log_capture log;
    file_system fs;
    EXPECT_EQ(fs.open_write_file(dir / "plain/sub/f"), nullptr);  // a file blocks the folder
    EXPECT_TRUE(log.entries().empty());
}

TEST(file_system, whole_files_load_as_blocks_and_texts) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string bytes("\x00\x01binary\xff\n", 10);
    const std::string name = dir / "data.bin";
    write_bytes(name, bytes);

    data_block_t<unsigned char> block;
    ASSERT_TRUE(fs.load_from_file(name, block));
    ASSERT_EQ(block.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), block.size()), bytes);

    // A block of another size is resized, larger or smaller.
    write_bytes(name, "abc");
    ASSERT_TRUE(fs.load_from_file(name, block));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()), block.size()), "abc");
    write_bytes(name, std::string(5000, 'z'));
    ASSERT_TRUE(fs.load_from_file(name, block));
    EXPECT_EQ(block.size(), 5000u);
    EXPECT_EQ(block[4999], 'z');

    std::string text = "previous text that is longer than the file";
    write_bytes(name, bytes);
    ASSERT_TRUE(fs.load_str_from_file(name, text));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(log.entries().empty());
}

TEST(file_system, loading_an_empty_or_missing_file_fails_with_its_message) {
    temp_dir dir;
    file_system fs;
    const std::string empty = dir / "empty";
    write_bytes(empty, "");
    {
        log_capture log;
        data_block_t<unsigned char> block;
        EXPECT_FALSE(fs.load_from_file(empty, block));
        EXPECT_EQ(log.log().level_of("Input data size = 0!   File: <" + empty + ">"), level_type::error);
        std::string text = "kept";
        EXPECT_FALSE(fs.load_str_from_file(empty, text));
        EXPECT_EQ(log.entries().size(), 2u);
        EXPECT_EQ(log.entries()[1].function, "load_str_from_file");
    }
    const std::string missing = dir / "missing";
    {
        log_capture log;
        data_block_t<unsigned char> block;
        EXPECT_FALSE(fs.load_from_file(missing, block));
        // Only the file object reports a failed open here.
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].text, "Cannot open file: <" + missing + "> ");
    }
    {
        log_capture log;
        std::string text;
        EXPECT_FALSE(fs.load_str_from_file(missing, text));
        EXPECT_TRUE(log.contains("Cannot open file: <" + missing + "> "));
        EXPECT_EQ(log.log().level_of("Cannot open file: <" + missing + "> (load_str_from_file)."), level_type::error);
    }
}

TEST(file_system, a_folder_is_not_opened_as_a_file) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    EXPECT_EQ(fs.open_read_file(dir.path()), nullptr);
    EXPECT_EQ(log.log().level_of("Cannot open file: <" + dir.path() + "> "), level_type::error);
    data_block_t<unsigned char> block;
    EXPECT_FALSE(fs.load_from_file(dir.path(), block));
    std::string text;
    EXPECT_FALSE(fs.load_str_from_file(dir.path(), text));
    EXPECT_FALSE(fs.copy_file(dir.path(), dir / "copy"));
    EXPECT_FALSE(stdfs::exists(dir / "copy"));
}

TEST(file_system, empty_data_is_refused_without_creating_the_file) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string name = dir / "sub/never";
    data_block_t<unsigned char> empty;
    EXPECT_FALSE(fs.write_to_file(name, empty));
    EXPECT_FALSE(fs.write_str_to_file(name, ""));
    EXPECT_FALSE(stdfs::exists(name));
    EXPECT_EQ(log.log().level_of("Data is empty. File: <" + name + ">"), level_type::error);
    EXPECT_EQ(log.log().level_of("Data (string) is empty. File: <" + name + ">"), level_type::error);
}

TEST(file_system, whole_file_writes_replace_contents_and_create_folders) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string text_name = dir / "a/b/text.txt";
    ASSERT_TRUE(fs.write_str_to_file(text_name, "a much longer first version"));
    ASSERT_TRUE(fs.write_str_to_file(text_name, "short"));
    EXPECT_EQ(read_bytes(text_name), "short");

    const std::string bytes("\0\1\2\3", 4);
    const std::string block_name = dir / "c/block.bin";
    ASSERT_TRUE(fs.write_to_file(block_name, block_of(bytes)));
    EXPECT_EQ(read_bytes(block_name), bytes);

    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(other_entries(dir / "a/b", {"text.txt"}).empty());  // no temporary file left behind
}

TEST(file_system, whole_file_writes_keep_permissions_and_links_of_the_destination) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string target = dir / "target.txt";
    write_bytes(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(fs.write_str_to_file(target, "new"));
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Writing through a symbolic link replaces the target and keeps the link.
    const std::string link = dir / "link.txt";
    stdfs::create_symlink(target, link);
    ASSERT_TRUE(fs.write_str_to_file(link, "via link"));
    EXPECT_TRUE(stdfs::is_symlink(link));
    EXPECT_EQ(read_bytes(target), "via link");

    // A file with a second hard link is written in place, so both names
    // still show the same contents.
    const std::string twin = dir / "twin.txt";
    stdfs::create_hard_link(target, twin);
    ASSERT_TRUE(fs.write_str_to_file(target, "shared"));
    EXPECT_EQ(read_bytes(twin), "shared");
    EXPECT_TRUE(log.entries().empty());
}

TEST(file_system, whole_file_write_that_cannot_open_reports_it) {
    temp_dir dir;
    stdfs::create_directory(dir / "folder");
    log_capture log;
    file_system fs;
    EXPECT_FALSE(fs.write_str_to_file(dir / "folder", "text"));
    EXPECT_EQ(log.log().level_of("Cannot open for writing to file  <" + (dir / "folder") + ">"), level_type::error);
    EXPECT_FALSE(fs.write_to_file(dir / "folder", block_of("x")));
    EXPECT_TRUE(stdfs::is_directory(dir / "folder"));
}

TEST(file_system, short_whole_file_write_fails_and_keeps_the_old_file) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string name = dir / "kept.txt";
    write_bytes(name, "old contents");
    const std::string big(64 * 1024, 'n');
    {
        file_size_cap cap(1024);
        EXPECT_FALSE(fs.write_str_to_file(name, big));
        EXPECT_FALSE(fs.write_to_file(name, block_of(big)));
    }
    EXPECT_EQ(read_bytes(name), "old contents");
    EXPECT_EQ(log.log().level_of("Cannot write data (string) to file <" + name + "> (size = 65536)"),
              level_type::error);
    EXPECT_TRUE(other_entries(dir.path(), {"kept.txt"}).empty());
}

TEST(file_system, copy_file_copies_bytes_into_a_new_folder) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    const std::string bytes("\x7f\x00copy\xfe", 7);
    write_bytes(dir / "src.bin", bytes);
    ASSERT_TRUE(fs.copy_file(dir / "src.bin", dir / "out/dst.bin"));
    EXPECT_EQ(read_bytes(dir / "out/dst.bin"), bytes);
    // Onto itself: the contents survive.
    ASSERT_TRUE(fs.copy_file(dir / "src.bin", dir / "src.bin"));
    EXPECT_EQ(read_bytes(dir / "src.bin"), bytes);
    EXPECT_TRUE(log.entries().empty());
    EXPECT_TRUE(other_entries(dir.path(), {"src.bin", "out"}).empty());
}

TEST(file_system, copy_file_failures_keep_the_old_destination) {
    temp_dir dir;
    file_system fs;
    const std::string dst = dir / "dst.txt";
    write_bytes(dir / "empty.txt", "");
    write_bytes(dir / "big.txt", std::string(64 * 1024, 'b'));
    struct row {
        std::string source;
        std::string message;
    };
    const row rows[] = {
        {dir / "missing.txt", "File <" + (dir / "missing.txt") + "> does not exist !"},
        {dir / "empty.txt", "Cannot read file <" + (dir / "empty.txt") + "> !"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.source);
        write_bytes(dst, "precious");
        log_capture log;
        EXPECT_FALSE(fs.copy_file(r.source, dst));
        EXPECT_EQ(log.log().level_of(r.message), level_type::error);
        EXPECT_EQ(read_bytes(dst), "precious");

        // Without an old destination, a failed copy leaves no file behind.
        stdfs::remove(dst);
        EXPECT_FALSE(fs.copy_file(r.source, dst));
        EXPECT_FALSE(stdfs::exists(dst));
    }
    {
        // A write that runs short, as on a full disk.
        write_bytes(dst, "precious");
        log_capture log;
        file_size_cap cap(1024);
        EXPECT_FALSE(fs.copy_file(dir / "big.txt", dst));
    }
    EXPECT_EQ(read_bytes(dst), "precious");
    EXPECT_TRUE(other_entries(dir.path(), {"dst.txt", "empty.txt", "big.txt"}).empty());
}

TEST(file_system, copy_file_makes_only_the_last_folder_of_the_destination) {
    temp_dir dir;
    log_capture log;
    file_system fs;
    write_bytes(dir / "src", "x");
    EXPECT_FALSE(fs.copy_file(dir / "src", dir / "a/b/dst"));
    EXPECT_FALSE(stdfs::exists(dir / "a"));
    EXPECT_TRUE(log.entries().empty());
}

TEST(file_system, create_directory_is_true_when_the_folder_exists_afterwards) {
    temp_dir dir;
    write_bytes(dir / "file", "x");
    stdfs::create_directory(dir / "old");
    struct row {
        std::string name;
        bool result;
    };
    const row rows[] = {
        {dir / "new", true},
        {dir / "old", true},
        {dir / "old/", true},
        {dir / "missing/child", false},
        {dir / "file", false},
        {"", false},
    };
    file_system fs;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fs.create_directory(r.name), r.result);
    }
    EXPECT_TRUE(stdfs::is_directory(dir / "new"));
}

TEST(file_system, create_path_makes_every_missing_parent) {
    temp_dir dir;
    file_system fs;
    EXPECT_TRUE(fs.create_path(dir / "p/q/r/"));
    EXPECT_TRUE(stdfs::is_directory(dir / "p/q/r"));
    EXPECT_TRUE(fs.create_path(dir / "p/q"));  // already there
    write_bytes(dir / "f", "x");
    EXPECT_FALSE(fs.create_path(dir / "f/sub"));
}

TEST(file_system, rename_and_remove_items) {
    temp_dir dir;
    file_system fs;
    write_bytes(dir / "a", "A");
    write_bytes(dir / "b", "B");
    EXPECT_TRUE(fs.rename_item(dir / "a", dir / "b"));  // replaces an existing file
    EXPECT_EQ(read_bytes(dir / "b"), "A");
    EXPECT_FALSE(fs.rename_item(dir / "a", dir / "c"));

    stdfs::create_directories(dir / "tree/sub");
    write_bytes(dir / "tree/sub/leaf", "x");
    EXPECT_FALSE(fs.remove_item(dir / "tree"));  // not empty
    EXPECT_TRUE(fs.remove_item(dir / "b"));
    EXPECT_TRUE(fs.remove_item(dir / "b"));  // already gone
    EXPECT_TRUE(fs.remove_all(dir / "tree"));
    EXPECT_FALSE(stdfs::exists(dir / "tree"));
    EXPECT_TRUE(fs.remove_all(dir / "never-existed"));
}

TEST(file_system, access_tests_existence_and_permissions) {
    temp_dir dir;
    file_system fs;
    write_bytes(dir / "f", "x");
    for (access_mode mode : {access_mode::exists, access_mode::writable, access_mode::readable}) {
        EXPECT_TRUE(fs.access_to_file_or_dir(dir / "f", mode));
        EXPECT_TRUE(fs.access_to_file_or_dir(dir.path(), mode));
        EXPECT_FALSE(fs.access_to_file_or_dir(dir / "missing", mode));
    }
}

TEST(file_system, get_items_lists_one_level_by_kind) {
    temp_dir dir;
    file_system fs;
    write_bytes(dir / "f1", "x");
    write_bytes(dir / "f2", "y");
    stdfs::create_directories(dir / "d1/inner");
    write_bytes(dir / "d1/deep", "z");
    stdfs::create_directory_symlink(dir / "d1", dir / "link_to_dir");
    stdfs::create_symlink(dir / "gone", dir / "dangling");

    struct row {
        bool files;
        bool dirs;
        std::vector<std::string> expected;
    };
    const row rows[] = {
        {true, false, {"dangling", "f1", "f2"}},
        {false, true, {"d1", "link_to_dir"}},
        {true, true, {"d1", "dangling", "f1", "f2", "link_to_dir"}},
        {false, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.files << r.dirs);
        std::vector<std::string> out{"stale"};
        EXPECT_TRUE(fs.get_items(out, dir.path(), r.files, r.dirs));
        EXPECT_EQ(sorted(out), r.expected);
        // A file's name lists the folder that holds it.
        out = {"stale"};
        EXPECT_TRUE(fs.get_items(out, dir / "f1", r.files, r.dirs));
        EXPECT_EQ(sorted(out), r.expected);
    }

    std::vector<std::string> out{"stale"};
    EXPECT_FALSE(fs.get_items(out, dir / "missing", true, true));
    EXPECT_TRUE(out.empty());
}

TEST(file_system, get_items_of_a_bare_file_name_cannot_list_its_folder) {
    temp_dir dir;
    write_bytes(dir / "bare.txt", "x");
    const stdfs::path saved = stdfs::current_path();
    stdfs::current_path(dir.path());
    file_system fs;
    std::vector<std::string> out{"stale"};
    const bool listed = fs.get_items(out, "bare.txt", true, true);
    stdfs::current_path(saved);
    EXPECT_FALSE(listed);
    EXPECT_TRUE(out.empty());
}

TEST(file_system, folder_size_adds_regular_files_of_the_whole_tree) {
    temp_dir dir;
    file_system fs;
    write_bytes(dir / "a", std::string(100, 'a'));
    stdfs::create_directories(dir / "s/t");
    write_bytes(dir / "s/b", std::string(20, 'b'));
    write_bytes(dir / "s/t/c", std::string(3, 'c'));
    stdfs::create_directories(dir / "outside");
    write_bytes(dir / "outside/big", std::string(5000, 'x'));
    stdfs::create_directory_symlink(dir / "outside", dir / "s/link_dir");
    stdfs::create_symlink(dir / "outside/big", dir / "s/link_file");

    EXPECT_EQ(fs.get_folder_size(dir / "s"), 23u);
    EXPECT_EQ(fs.get_folder_size(dir.path()), 5123u);
    EXPECT_EQ(fs.get_folder_size(dir / "missing"), 0u);
}

TEST(file_system, current_dir_ends_with_a_slash) {
    file_system fs;
    const std::string expected = stdfs::current_path().string() + "/";
    EXPECT_EQ(fs.get_current_dir(), expected == "//" ? "/" : expected);
}

TEST(file_system, disk_space_of_a_path_or_its_nearest_existing_parent) {
    temp_dir dir;
    file_system fs;
    std::uint64_t total = 0;
    const std::uint64_t free_here = fs.get_disk_free_space(dir.path(), total);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free_here, total);

    std::uint64_t total_below = 0;
    fs.get_disk_free_space(dir / "not/yet/made.txt", total_below);
    EXPECT_EQ(total_below, total);  // measured on the folder that exists

    struct row {
        std::string path;
    };
    const row rows[] = {{"no_separator_at_all"}, {""}, {"missing_first_level/x"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::uint64_t untouched = 12345;
        EXPECT_EQ(fs.get_disk_free_space(r.path, untouched), 0u);
        EXPECT_EQ(untouched, 12345u);
    }
}

TEST(file_system, dot_names_are_not_valid_item_names) {
    file_system fs;
    EXPECT_FALSE(fs.is_valid_name("."));
    EXPECT_FALSE(fs.is_valid_name(".."));
    EXPECT_TRUE(fs.is_valid_name("..."));
    EXPECT_TRUE(fs.is_valid_name(".hidden"));
    EXPECT_TRUE(fs.is_valid_name(""));
}
