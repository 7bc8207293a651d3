#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/fs/stdio_file.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"

using zb::fs::file_mode;
using zb::fs::stdio_file;
using zb::logs::level_type;
using zb::testing::log_capture;
using zb::testing::read_bytes;
using zb::testing::temp_dir;
using zb::testing::write_bytes;

namespace {

// The single message logged, as (text, level); fails the test when the
// count differs.
std::pair<std::string, level_type> only_message(const log_capture& log) {
    const auto entries = log.entries();
    EXPECT_EQ(entries.size(), 1u);
    if (entries.empty()) return {"", level_type::unknown};
    EXPECT_EQ(entries[0].module, zb::logs::module_type::core);
    EXPECT_EQ(entries[0].verbosity, 0);
    return {entries[0].text, entries[0].level};
}

}  // namespace

TEST(stdio_file, open_of_missing_file_for_reading_fails_and_creates_it_for_writing_or_appending) {
    temp_dir dir;
    log_capture log;
    stdio_file file;
    const std::string name = dir / "missing.bin";
    EXPECT_FALSE(file.open(name, file_mode::read));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(only_message(log), std::make_pair("Cannot open file: <" + name + "> ", level_type::error));
    EXPECT_EQ(log.entries()[0].function, "open");

    for (file_mode mode : {file_mode::write, file_mode::append}) {
        const std::string created = dir / ("created" + std::to_string(static_cast<int>(mode)));
        stdio_file writer;
        ASSERT_TRUE(writer.open(created, mode));
        EXPECT_TRUE(writer.is_open());
        EXPECT_EQ(writer.get_mode(), mode);
        EXPECT_EQ(writer.get_file_name(), created);
        EXPECT_TRUE(std::filesystem::exists(created));
    }
}

TEST(stdio_file, failed_open_keeps_name_and_mode_of_the_previous_open) {
    temp_dir dir;
    log_capture log;
    stdio_file file;
    const std::string first = dir / "first";
    ASSERT_TRUE(file.open(first, file_mode::append));
    EXPECT_FALSE(file.open(dir / "missing", file_mode::read));
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.get_file_name(), first);
    EXPECT_EQ(file.get_mode(), file_mode::append);
}

TEST(stdio_file, open_with_unknown_mode_value_fails) {
    temp_dir dir;
    log_capture log;
    stdio_file file;
    const std::string name = dir / "x";
    EXPECT_FALSE(file.open(name, static_cast<file_mode>(3)));
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(only_message(log), std::make_pair("Cannot open file: <" + name + "> ", level_type::error));
}

TEST(stdio_file, size_is_measured_at_open_for_reading_and_on_request_for_writing) {
    temp_dir dir;
    log_capture log;
    const std::string name = dir / "sized";
    stdio_file writer;
    ASSERT_TRUE(writer.open(name, file_mode::write));
    EXPECT_EQ(writer.write_buf("0123456789", 10), 10u);
    EXPECT_EQ(writer.get_file_size(), 10u);
    EXPECT_EQ(writer.get_position(), 10);
    ASSERT_TRUE(writer.flush());

    stdio_file reader;
    ASSERT_TRUE(reader.open(name, file_mode::read));
    EXPECT_EQ(reader.get_file_size(), 10u);
    EXPECT_EQ(reader.get_position(), 0);  // measuring does not move the position
    EXPECT_EQ(writer.write_buf("abc", 3), 3u);
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(reader.get_file_size(), 10u);
    EXPECT_EQ(writer.get_file_size(), 13u);
    EXPECT_TRUE(log.entries().empty());
}

TEST(stdio_file, reads_seek_and_stop_at_the_end) {
    temp_dir dir;
    log_capture log;
    const std::string name = dir / "data";
    write_bytes(name, std::string("ab\0cdef", 7));
    stdio_file file;
    ASSERT_TRUE(file.open(name, file_mode::read));
    char buffer[16] = {};
    ASSERT_TRUE(file.set_position(2));
    EXPECT_EQ(file.read_buf(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), std::string("\0cd", 3));
    EXPECT_EQ(file.read_buf(buffer, sizeof buffer), 2u);  // only "ef" is left
    ASSERT_TRUE(file.set_position_to_end());
    EXPECT_EQ(file.get_position(), 7);
    EXPECT_TRUE(log.entries().empty());
}

TEST(stdio_file, append_mode_keeps_contents_and_writes_at_the_end) {
    temp_dir dir;
    log_capture log;
    const std::string name = dir / "log.txt";
    write_bytes(name, "old|");
    stdio_file file;
    ASSERT_TRUE(file.open(name, file_mode::append));
    EXPECT_EQ(file.get_file_size(), 4u);
    file.set_position(0);  // appending ignores the position
    EXPECT_EQ(file.write_buf("new", 3), 3u);
    ASSERT_TRUE(file.close());
    EXPECT_EQ(read_bytes(name), "old|new");
}

TEST(stdio_file, clear_empties_the_file_and_leaves_it_in_write_mode) {
    temp_dir dir;
    log_capture log;
    const std::string name = dir / "cleared";
    write_bytes(name, "previous contents");
    stdio_file file;
    ASSERT_TRUE(file.open(name, file_mode::append));
    file.clear();
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(file.get_mode(), file_mode::write);
    EXPECT_EQ(file.get_file_size(), 0u);
    EXPECT_EQ(file.write_buf("xy", 2), 2u);
    ASSERT_TRUE(file.close());
    EXPECT_EQ(read_bytes(name), "xy");
    EXPECT_TRUE(log.entries().empty());
}

TEST(stdio_file, clear_that_cannot_reopen_warns_and_leaves_no_stream) {
    temp_dir dir;
    const std::string sub = dir / "sub";
    const std::string name = sub + "/f";
    std::filesystem::create_directory(sub);
    write_bytes(name, "abc");
    stdio_file file;
    ASSERT_TRUE(file.open(name, file_mode::read));
    std::filesystem::remove_all(sub);  // the name can no longer be created

    log_capture log;
    file.clear();
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(log.log().level_of("Cannot open file: <" + name + "> "), level_type::error);
    EXPECT_EQ(log.log().level_of("Cannot clear the file: <" + name + ">"), level_type::warning);
}

TEST(stdio_file, second_close_returns_false_without_a_message) {
    temp_dir dir;
    log_capture log;
    stdio_file file;
    ASSERT_TRUE(file.open(dir / "c", file_mode::write));
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.close());
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.get_file_name(), dir / "c");  // the name stays after closing
    EXPECT_TRUE(log.entries().empty());
}

TEST(stdio_file, transfer_in_the_wrong_mode_is_refused) {
    temp_dir dir;
    const std::string name = dir / "f";
    write_bytes(name, "abc");
    struct row {
        file_mode mode;
        bool silent;
        bool write;  // write_buf, else read_buf
        std::string text;
        level_type level;
    };
    const row rows[] = {
        {file_mode::read, false, true, "File <" + name + "> was opened in read-only mode !", level_type::error},
        {file_mode::read, true, true, "File <" + name + "> was opened in read-only mode !", level_type::console_only},
        {file_mode::append, false, false, "File has write-only mode !", level_type::error},
        {file_mode::write, true, false, "File has write-only mode !", level_type::console_only},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text + (r.silent ? " (silent)" : ""));
        log_capture log;
        stdio_file file;
        file.set_silent_logging(r.silent);
        ASSERT_TRUE(file.open(name, r.mode));
        char buffer[4] = {'x', 'y', 'z', 0};
        EXPECT_EQ(r.write ? file.write_buf(buffer, 3) : file.read_buf(buffer, 3), 0u);
        EXPECT_EQ(only_message(log), std::make_pair(r.text, r.level));
    }
}

TEST(stdio_file, operations_after_close_are_refused_with_their_messages) {
    temp_dir dir;
    const std::string name = dir / "closed";
    struct row {
        const char* operation;
        std::function<bool(stdio_file&)> fails;  // true when the call gave its failure value
        std::string text;
        level_type level;
        level_type silent_level;
    };
    char buffer[4] = {};
    const row rows[] = {
        {"flush", [](stdio_file& f) { return !f.flush(); }, "File was not be opened for flushing! File: <" + name + ">",
         level_type::error, level_type::console_only},
        {"set_position", [](stdio_file& f) { return !f.set_position(1); },
         "File was not be opened for set_pos! File: <" + name + ">", level_type::error, level_type::error},
        {"set_position_to_end", [](stdio_file& f) { return !f.set_position_to_end(); },
         "File was not be opened for set_position_to_end()! File: <" + name + ">", level_type::error,
         level_type::error},
        {"get_position", [](stdio_file& f) { return f.get_position() == 0; },
         "File was not be opened for get_pos! File: <" + name + ">", level_type::error, level_type::error},
        {"get_file_size", [](stdio_file& f) { return f.get_file_size() == 0; },
         "File was not be opened for get_file_size()! File: <" + name + ">", level_type::error, level_type::error},
        {"write_buf", [&](stdio_file& f) { return f.write_buf(buffer, 2) == 0; }, "File was not be opened !",
         level_type::error, level_type::error},
        {"read_buf", [&](stdio_file& f) { return f.read_buf(buffer, 2) == 0; }, "File was not be opened !",
         level_type::error, level_type::error},
    };
    for (const row& r : rows) {
        for (bool silent : {false, true}) {
            SCOPED_TRACE(std::string(r.operation) + (silent ? " (silent)" : ""));
            stdio_file file;
            file.set_silent_logging(silent);
            ASSERT_TRUE(file.open(name, file_mode::write));
            ASSERT_TRUE(file.close());
            log_capture log;
            EXPECT_TRUE(r.fails(file));
            const auto entries = log.entries();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].text, r.text);
            EXPECT_EQ(entries[0].level, silent ? r.silent_level : r.level);
            EXPECT_EQ(entries[0].function, r.operation);
        }
    }
}

TEST(stdio_file, silent_logging_sends_a_failed_open_to_the_console_only) {
    temp_dir dir;
    log_capture log;
    stdio_file file;
    file.set_silent_logging(true);
    const std::string name = dir / "missing/deeper";
    EXPECT_FALSE(file.open(name, file_mode::append));
    EXPECT_EQ(only_message(log), std::make_pair("Cannot open file: <" + name + "> ", level_type::console_only));
}
