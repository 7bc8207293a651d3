// The file side of the log manager: names, flushing, per-module files and
// redirection of the standard streams.

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "core/fs/file_system.h"
#include "core/logs/log_manager.h"
#include "core/logs/tests/log_test_support.h"
#include "core/store/core_params.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"

namespace zb::logs {
namespace {

using testing::fake_params;
using testing::stream_capture;
using zb::testing::read_bytes;
using zb::testing::read_lines;
using zb::testing::temp_dir;
using zb::testing::write_bytes;

// Groups are label, module and text: "(00:00:01.234){INFOR} |[core] abc" gives "INFOR", "core" and
// "abc". The single space before the bar stands where the function field would be, so lines logged
// with function names on do not match.
const std::regex c_default_file_line(R"(\([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\)\{([A-Z ]{4,5})\} \|\[([a-z ]{1,4})\] (.*))");

// A root with a real file system, settings from the test, and a log
// manager that records the messages of the manager under test.
class log_files_fixture : public ::testing::Test {
protected:
    log_files_fixture() : m_root(make_table()) {
        // Elapsed and flush times count from here, well below a minute.
        init_system_time();
        // Keeps the lines of the file tests off the console; tests that look at console lines
        // switch it on again themselves.
        m_logs.enable_console_output(false);
    }

    // Messages that the code under test logs about itself go to m_messages, not to m_logs, so
    // tests can check them without finding them among their own lines.
    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &m_messages;
        table.param_manager = &m_params;
        table.file_system = &m_files;
        return table;
    }

    // "writer" and 42 are the function name and line number that appear as "writer(42)" when
    // function names are switched on. The callable returns a pointer into text, which stays alive
    // until print_log() has returned.
    void log(level_type level, module_type module, const std::string& text) {
        m_logs.print_log(level, module, 0, "writer", 42, [&]() { return text.c_str(); });
    }

    // The name has no extension: the manager appends ".log", "_out.log", "_err.log" or a module
    // part such as "_[linh].log".
    std::string base() const { return m_folder / "app"; }

    // Declaration order matters. The first three members must exist before m_root is built from
    // their addresses, and m_logs comes last so that it is destroyed first, while the folder, the
    // root and its services are still there.
    zb::testing::capture_log_manager m_messages;
    fake_params m_params;
    fs::file_system m_files;
    zb::testing::test_root m_root;
    temp_dir m_folder{"velmar_logs"};
    log_manager m_logs;
};

TEST_F(log_files_fixture, file_names_derive_from_the_log_name) {
    const std::string name = m_folder / "logs/2026-01-01_app";
    ASSERT_TRUE(m_logs.set_log_file(name));
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "logs"));
    EXPECT_EQ(m_logs.get_log_file_name(), name);
    EXPECT_EQ(m_logs.get_full_log_file_name(), name + ".log");
    EXPECT_EQ(m_logs.get_solo_log_file_name(module_type::cdst), name + "_[cdst].log");
    // The value 30 stands for a module without a name of its own; its file name shows a blank
    // between the brackets.
    EXPECT_EQ(m_logs.get_solo_log_file_name(static_cast<module_type>(30)), name + "_[ ].log");
    // The names of the two stream files are filled in only while redirection is on, so they are
    // checked between the two switches and must be empty after the second.
    m_logs.enable_stdout_file(true);
    EXPECT_EQ(m_logs.get_stdout_file_name(), name + "_out.log");
    EXPECT_EQ(m_logs.get_stderr_file_name(), name + "_err.log");
    m_logs.enable_stdout_file(false);
    EXPECT_EQ(m_logs.get_stdout_file_name(), "");
    EXPECT_EQ(m_logs.get_stderr_file_name(), "");
}

TEST_F(log_files_fixture, set_log_file_refuses_names_it_cannot_use) {
    EXPECT_FALSE(m_logs.set_log_file(""));
    // A name without a folder part is refused just as quietly as an empty one: the checks below
    // find no stored name and no recorded message.
    EXPECT_FALSE(m_logs.set_log_file("bare_name"));
    EXPECT_EQ(m_logs.get_log_file_name(), "");
    EXPECT_TRUE(m_messages.entries().empty());

    // A folder below a regular file cannot be made.
    write_bytes(m_folder / "plain", "x");
    // "plain" is a regular file, so "plain/sub" cannot be created. Unlike the two refusals above,
    // this one is reported, as a warning with the full file name.
    const std::string name = m_folder / "plain/sub/app";
    EXPECT_FALSE(m_logs.set_log_file(name));
    EXPECT_EQ(m_logs.get_log_file_name(), "");
    EXPECT_TRUE(m_messages.contains("Unable to create folder for log file: <" + name + ".log>"));
    EXPECT_EQ(m_messages.level_of("Unable to create folder for log file: <" + name + ".log>"), level_type::warning);
}

TEST_F(log_files_fixture, flush_appends_buffered_lines_in_order) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    // Written after set_log_file() but before the first flush, to show that the flush appends to
    // what the file already holds instead of truncating it.
    write_bytes(base() + ".log", "earlier\n");
    log(level_type::info, module_type::core, "one");
    log(level_type::error, module_type::kova, "two");
    log(level_type::debug, module_type::core, "dropped by the file level");
    log(level_type::file_only, module_type::core, "three");
    EXPECT_TRUE(m_logs.flush_log_file());

    const auto lines = read_lines(base() + ".log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "earlier");
    // The debug line is missing because the default file level filters it out, while file_only
    // passes and carries the label CONSL. With "earlier" in front that makes four lines, hence the
    // i + 1 below.
    const std::pair<const char*, const char*> expected[] = {{"INFOR", "one"}, {"ERROR", "two"}, {"CONSL", "three"}};
    for (std::size_t i = 0; i < 3; ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(lines[i + 1], parts, c_default_file_line)) << lines[i + 1];
        EXPECT_EQ(parts[1], expected[i].first);
        EXPECT_EQ(parts[3], expected[i].second);
    }
    EXPECT_THAT(lines[2], ::testing::HasSubstr("|[kova] two"));
    // The buffer is empty afterwards.
    EXPECT_FALSE(m_logs.flush_log_file());
}

TEST_F(log_files_fixture, file_line_settings_are_read_when_the_file_is_set) {
    // Both settings must be in place before set_log_file(), which is where the layout for the
    // first lines is taken from.
    m_params.bools[core_param::log_func_name] = true;
    m_params.bools[core_param::log_global_time] = true;
    ASSERT_TRUE(m_logs.set_log_file(base()));
    m_logs.print_log(level_type::info, module_type::core, 0, "set_log_file", 250, [] { return "abc"; });
    ASSERT_TRUE(m_logs.flush_log_file());
    const auto lines = read_lines(base() + ".log");
    ASSERT_EQ(lines.size(), 1u);
    // "set_log_file(250)" has 17 characters, so 63 blanks fill the field to 80. The backslashes
    // only escape the parentheses for the regular expression and do not count.
    const std::string field = std::string(63, ' ') + R"(set_log_file\(250\))";
    EXPECT_TRUE(std::regex_match(
        lines[0], std::regex(R"(\[[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\])"
                             R"(\([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\)\{INFOR\})" +
                             field + R"(\|\[core\] abc)")))
        << lines[0];

    // A flush reads the settings again for the lines that follow.
    m_params.bools[core_param::log_func_name] = false;
    // A line gets its layout when it is logged, not when it is written. "plain" is therefore still
    // laid out the old way, and the flush that writes it picks up the new settings for "bare".
    m_params.bools[core_param::log_time] = false;
    log(level_type::info, module_type::core, "plain");
    ASSERT_TRUE(m_logs.flush_log_file());  // this line still has the old layout
    log(level_type::info, module_type::core, "bare");
    ASSERT_TRUE(m_logs.flush_log_file());
    const auto after = read_lines(base() + ".log");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_THAT(after[1], ::testing::EndsWith("writer(42)|[core] plain"));
    // The whole line can be compared because no time is left in it: log_global_time is still on,
    // but the date shows only together with the elapsed time.
    EXPECT_EQ(after[2], "{INFOR} |[core] bare");
}

TEST_F(log_files_fixture, file_level_comes_from_settings_when_the_file_is_set) {
    m_params.strings[core_param::log_file_output_level] = "debug";
    ASSERT_TRUE(m_logs.set_log_file(base()));
    EXPECT_EQ(m_logs.get_file_output_level(), level_type::debug);
    // With "alert" in the settings the call still succeeds, but the file level stays at the debug
    // set by the first call.
    m_params.strings[core_param::log_file_output_level] = "alert";
    ASSERT_TRUE(m_logs.set_log_file(base()));
    EXPECT_EQ(m_logs.get_file_output_level(), level_type::debug);
    // A name that fails leaves the file level alone.
    m_params.strings[core_param::log_file_output_level] = "error";
    EXPECT_FALSE(m_logs.set_log_file("bare"));
    EXPECT_EQ(m_logs.get_file_output_level(), level_type::debug);
}

TEST_F(log_files_fixture, module_marked_for_its_own_file) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    m_logs.mark_individual_file(module_type::linh);
    // The two modules' lines alternate on purpose: each file must keep its own lines in logging
    // order, and a line of the marked module must not appear in the main file as well.
    log(level_type::info, module_type::core, "a");
    log(level_type::info, module_type::linh, "b");
    log(level_type::info, module_type::plps, "c");
    log(level_type::info, module_type::linh, "d");
    ASSERT_TRUE(m_logs.flush_log_file());

    const auto main_lines = read_lines(base() + ".log");
    const auto linh_lines = read_lines(base() + "_[linh].log");
    ASSERT_EQ(main_lines.size(), 2u);
    ASSERT_EQ(linh_lines.size(), 2u);
    EXPECT_THAT(main_lines[0], ::testing::EndsWith("|[core] a"));
    EXPECT_THAT(main_lines[1], ::testing::EndsWith("|[plps] c"));
    EXPECT_THAT(linh_lines[0], ::testing::EndsWith("|[linh] b"));
    EXPECT_THAT(linh_lines[1], ::testing::EndsWith("|[linh] d"));
    EXPECT_EQ(read_bytes(base() + ".log").back(), '\n');
}

TEST_F(log_files_fixture, module_file_that_cannot_be_opened_falls_back_to_the_main_file) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    // A directory under the file's name makes opening it for writing fail for any user, whereas
    // permission bits would not stop a test run as root. The line must then end up in the main
    // file instead of being lost.
    std::filesystem::create_directory(base() + "_[linh].log");
    m_logs.mark_individual_file(module_type::linh);
    log(level_type::info, module_type::linh, "b");
    ASSERT_TRUE(m_logs.flush_log_file());
    const auto main_lines = read_lines(base() + ".log");
    ASSERT_EQ(main_lines.size(), 1u);
    EXPECT_THAT(main_lines[0], ::testing::EndsWith("|[linh] b"));
    const std::string message = "Error writing to individual log file: <" + base() + "_[linh].log>";
    EXPECT_TRUE(m_messages.contains(message));
    EXPECT_EQ(m_messages.level_of(message), level_type::console_only);
}

TEST_F(log_files_fixture, main_file_that_cannot_be_opened_drops_the_buffer_and_stops_file_output) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    // Blocks the main file with a directory. There is nothing to fall back to here, so the flush
    // fails, discards "lost" and switches file output off.
    std::filesystem::create_directory(base() + ".log");
    log(level_type::info, module_type::core, "lost");
    EXPECT_FALSE(m_logs.flush_log_file());
    EXPECT_FALSE(m_logs.get_file_output_status());
    const std::string message = "Error writing to log file: <" + base() + ".log>";
    EXPECT_TRUE(m_messages.contains(message));
    EXPECT_EQ(m_messages.level_of(message), level_type::console_only);

    // While file output is off nothing is buffered, at any level.
    log(level_type::alert, module_type::core, "not buffered");
    std::filesystem::remove(base() + ".log");
    // File output does not come back by itself once the obstacle is gone; it has to be enabled
    // again. The single line found at the end proves that neither "lost" nor "not buffered" was
    // kept.
    m_logs.enable_file_output(true);
    log(level_type::info, module_type::core, "kept");
    ASSERT_TRUE(m_logs.flush_log_file());
    const auto lines = read_lines(base() + ".log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], ::testing::EndsWith("] kept"));
}

TEST_F(log_files_fixture, flush_without_lines_or_without_a_file_opens_nothing) {
    EXPECT_FALSE(m_logs.flush_log_file());  // no file named
    // A flush without a file name returns false but keeps the buffer, so this line is still there
    // once a name is set.
    log(level_type::info, module_type::core, "waiting");
    EXPECT_FALSE(m_logs.flush_log_file());
    ASSERT_TRUE(m_logs.set_log_file(base()));
    // The line logged before the name was set goes to the new file.
    ASSERT_TRUE(m_logs.flush_log_file());
    EXPECT_EQ(read_lines(base() + ".log").size(), 1u);
    // With the file removed, a flush that opened it needlessly would create it again, and the
    // existence checks below would notice.
    std::filesystem::remove(base() + ".log");
    EXPECT_FALSE(m_logs.flush_log_file());
    EXPECT_FALSE(std::filesystem::exists(base() + ".log"));
    m_logs.enable_file_output(false);
    log(level_type::info, module_type::core, "off");
    EXPECT_FALSE(m_logs.flush_log_file());
    EXPECT_FALSE(std::filesystem::exists(base() + ".log"));
}

TEST_F(log_files_fixture, second_name_flushes_to_the_old_file_first) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    log(level_type::info, module_type::core, "old");
    // Setting a new name has to write the buffer out under the old name first; otherwise "old"
    // would land in next.log with the lines that follow.
    ASSERT_TRUE(m_logs.set_log_file(m_folder / "next"));
    log(level_type::info, module_type::core, "new");
    ASSERT_TRUE(m_logs.flush_log_file());
    EXPECT_THAT(read_bytes(base() + ".log"), ::testing::HasSubstr("] old\n"));
    EXPECT_THAT(read_bytes(m_folder / "next.log"), ::testing::HasSubstr("] new\n"));
    EXPECT_THAT(read_bytes(m_folder / "next.log"), ::testing::Not(::testing::HasSubstr("old")));
}

TEST_F(log_files_fixture, check_flush_writes_after_more_than_25_lines) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    for (int i = 0; i < 25; ++i) log(level_type::info, module_type::core, "line " + std::to_string(i));
    EXPECT_FALSE(m_logs.check_flush_log_file());
    EXPECT_FALSE(std::filesystem::exists(base() + ".log"));
    log(level_type::info, module_type::core, "line 25");
    EXPECT_TRUE(m_logs.check_flush_log_file());
    EXPECT_EQ(read_lines(base() + ".log").size(), 26u);
    // One line just after a flush is not due.
    log(level_type::info, module_type::core, "line 26");
    EXPECT_FALSE(m_logs.check_flush_log_file());
}

TEST_F(log_files_fixture, clear_log_file_empties_the_file) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    log(level_type::info, module_type::core, "gone");
    ASSERT_TRUE(m_logs.flush_log_file());
    ASSERT_FALSE(read_bytes(base() + ".log").empty());
    // The file is emptied, not deleted: it must still exist afterwards with a length of zero.
    m_logs.clear_log_file();
    EXPECT_TRUE(std::filesystem::exists(base() + ".log"));
    EXPECT_EQ(read_bytes(base() + ".log"), "");
}

TEST_F(log_files_fixture, buffer_without_a_log_file_is_bounded) {
    const std::size_t limit = log_manager::c_unnamed_file_line_limit;
    // Without a file name the buffer keeps the oldest lines and drops new ones once it is full, so
    // the last 500 are lost and the last line kept is number limit - 1.
    for (std::size_t i = 0; i < limit + 500; ++i)
        log(level_type::info, module_type::core, "line " + std::to_string(i));
    ASSERT_TRUE(m_logs.set_log_file(base()));
    ASSERT_TRUE(m_logs.flush_log_file());
    const auto lines = read_lines(base() + ".log");
    ASSERT_EQ(lines.size(), limit);
    EXPECT_THAT(lines.front(), ::testing::EndsWith("] line 0"));
    EXPECT_THAT(lines.back(), ::testing::EndsWith("] line " + std::to_string(limit - 1)));
    // Once a file is named, lines are no longer dropped before a flush.
    for (std::size_t i = 0; i < limit + 10; ++i) log(level_type::info, module_type::core, "more");
    ASSERT_TRUE(m_logs.flush_log_file());
    // The first flush wrote limit lines and the second appended limit + 10, none of them dropped
    // although the buffer went past the limit in between.
    EXPECT_EQ(read_lines(base() + ".log").size(), 2 * limit + 10);
}

TEST_F(log_files_fixture, destroy_flushes_and_forgets_the_names_once_initialised) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    log(level_type::info, module_type::core, "last words");
    m_logs.destroy();  // not initialised: nothing happens
    EXPECT_EQ(m_logs.get_log_file_name(), base());
    EXPECT_FALSE(std::filesystem::exists(base() + ".log"));
    // destroy() acts only after init(). The line buffered before init() must survive it, because
    // the second destroy() is what writes it to the file.
    ASSERT_TRUE(m_logs.init());
    m_logs.destroy();
    EXPECT_EQ(m_logs.get_log_file_name(), "");
    EXPECT_THAT(read_bytes(base() + ".log"), ::testing::HasSubstr("] last words\n"));
}

TEST_F(log_files_fixture, concurrent_logging_and_flushing_loses_no_line) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    constexpr int threads = 6;
    constexpr int per_thread = 400;
    std::atomic<bool> done{false};
    // Competes with the writers for the buffer. check_flush_log_file() writes only when enough has
    // gathered, so flushes fall at varying points among the 6 * 400 = 2400 lines.
    std::thread flusher([&] {
        while (!done.load()) {
            m_logs.check_flush_log_file();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i)
                log(level_type::info, module_type::core, "t" + std::to_string(t) + " " + std::to_string(i));
        });
    }
    // The writers must finish before the flusher is stopped, and both before the last flush, which
    // collects what is still buffered. Its result is not checked, since the flusher may already
    // have emptied the buffer.
    for (auto& writer : writers) writer.join();
    done.store(true);
    flusher.join();
    m_logs.flush_log_file();

    const auto lines = read_lines(base() + ".log");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threads * per_thread));
    // Holds the number expected next from each thread. Lines of different threads may mix freely,
    // but within one thread they must run 0, 1, 2 and so on. Together with the total above, this
    // rules out lost and repeated lines.
    std::vector<int> next(threads, 0);
    for (const std::string& line : lines) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, std::regex(R"(.*\|\[core\] t([0-9]+) ([0-9]+))"))) << line;
        const auto t = static_cast<std::size_t>(std::stoi(parts[1]));
        EXPECT_EQ(std::stoi(parts[2]), next[t]) << "lines of one thread keep their order";
        // Continues from the number actually read, so one gap is reported once and not again for
        // each later line of that thread.
        next[t] = std::stoi(parts[2]) + 1;
    }
}

// A log file whose writes fail: closing it reports the failure through the
// log manager that is flushing it. The flush must finish.
TEST_F(log_files_fixture, flush_finishes_when_closing_the_file_logs_a_failure) {
    // On Linux, /dev/full can be opened for writing but fails writes as if the disk were full.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    zb::service_table table;
    table.log_manager = &m_logs;
    table.param_manager = &m_params;
    table.file_system = &m_files;
    zb::testing::test_root self(table);

    ASSERT_TRUE(m_logs.set_log_file(base()));
    // The link lets the manager open its usual file name successfully while the data goes to the
    // device that refuses it, so the trouble shows up after the open.
    std::filesystem::create_symlink("/dev/full", base() + ".log");
    log(level_type::info, module_type::core, "cannot be written");

    m_logs.enable_console_output(true);
    stream_capture capture(1, stdout);
    // Runs on a second thread so that a flush blocked on itself turns into a timeout here instead
    // of hanging the test run.
    auto flushed = std::async(std::launch::async, [&] { return m_logs.flush_log_file(); });
    if (flushed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Standard output is captured and the flush holds it: report on
        // standard error and end the process, which cannot finish cleanly.
        std::fprintf(stderr, "FAILED: flush_log_file blocked on its own failure message\n");
        // Returning would not help: the destructor of a future from std::async waits for its task,
        // which would never end. _Exit() leaves without running destructors.
        std::_Exit(1);
    }
    // The flush counts as done even though closing failed; the failure is visible only as the
    // console line checked next.
    EXPECT_TRUE(flushed.get());
    EXPECT_THAT(capture.release(), ::testing::HasSubstr("{VERB}|[core] Cannot close file"));
}

class stream_redirect_fixture : public log_files_fixture {
protected:
    // Device and inode numbers together identify the open file, so equal pairs mean that a
    // descriptor points at the same file as before, even if it was duplicated and put back in
    // between.
    static std::pair<dev_t, ino_t> identity(int descriptor) {
        struct stat info {};
        ::fstat(descriptor, &info);
        return {info.st_dev, info.st_ino};
    }
};

TEST_F(stream_redirect_fixture, redirected_streams_go_to_their_files_and_come_back) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    m_logs.enable_console_output(true);
    // The captures take the place of the real streams first, and the identities are read after
    // that. "Before" therefore means the capture, and restoring must lead back to it.
    stream_capture outer_out(1, stdout);
    stream_capture outer_err(2, stderr);
    const auto out_before = identity(1);
    const auto err_before = identity(2);

    m_logs.enable_stdout_file(true);
    std::printf("program output\n");
    std::fprintf(stderr, "program error\n");
    // Console output is enabled, yet this line must not be printed while standard output goes to a
    // file; the exact comparison with "program output\n" below would reveal it.
    m_logs.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "not on the console"; });
    // A stream that goes to a file is usually buffered in full, so the text has to be flushed
    // before the files are read back.
    std::fflush(stdout);
    std::fflush(stderr);
    EXPECT_EQ(read_bytes(base() + "_out.log"), "program output\n");
    EXPECT_EQ(read_bytes(base() + "_err.log"), "program error\n");

    // Needed because destroy() does nothing on a manager that was not initialised, and the streams
    // would stay redirected.
    ASSERT_TRUE(m_logs.init());
    m_logs.destroy();
    EXPECT_EQ(identity(1), out_before);
    EXPECT_EQ(identity(2), err_before);
    std::printf("after\n");
    std::fprintf(stderr, "after err\n");
    // The exact match also shows that nothing printed during the redirection leaked to the outer
    // streams.
    EXPECT_EQ(outer_out.release(), "after\n");
    EXPECT_EQ(outer_err.release(), "after err\n");
}

TEST_F(stream_redirect_fixture, switching_redirection_off_gives_the_streams_back) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    stream_capture outer_out(1, stdout);
    const auto before = identity(1);
    m_logs.enable_stdout_file(true);
    EXPECT_NE(identity(1), before);
    m_logs.enable_stdout_file(false);
    EXPECT_EQ(identity(1), before);
    m_logs.enable_console_output(true);
    // Console lines are held back while standard output goes to a file; this one shows that they
    // print again after the switch back.
    m_logs.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "back"; });
    EXPECT_THAT(outer_out.release(), ::testing::HasSubstr("{ERROR}|[core] back\n"));
}

TEST_F(stream_redirect_fixture, redirection_needs_a_log_file) {
    stream_capture outer_out(1, stdout);
    const auto before = identity(1);
    // Without a log file name there is nothing to derive the stream file names from, so the
    // request changes nothing.
    m_logs.enable_stdout_file(true);
    EXPECT_EQ(m_logs.get_stdout_file_name(), "");
    EXPECT_EQ(identity(1), before);
}

TEST_F(stream_redirect_fixture, stream_that_cannot_be_redirected_stays_where_it_was) {
    ASSERT_TRUE(m_logs.set_log_file(base()));
    // Blocks only the file for standard output. The two streams are handled separately, so
    // standard error must still move to its own file.
    std::filesystem::create_directory(base() + "_out.log");
    stream_capture outer_out(1, stdout);
    stream_capture outer_err(2, stderr);
    const auto out_before = identity(1);
    const auto err_before = identity(2);
    m_logs.enable_stdout_file(true);
    EXPECT_EQ(identity(1), out_before);
    EXPECT_NE(identity(2), err_before);
    EXPECT_EQ(m_logs.get_stdout_file_name(), "");
    EXPECT_EQ(m_logs.get_stderr_file_name(), base() + "_err.log");
    const std::string message = "Unable to open file for stdout: <" + base() + "_out.log>";
    EXPECT_TRUE(m_messages.contains(message));
    EXPECT_EQ(m_messages.level_of(message), level_type::error);
    // With standard output not redirected, console lines print again.
    m_logs.enable_console_output(true);
    m_logs.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "visible"; });
    // Only standard error has to come back here, as standard output never left the capture.
    m_logs.enable_stdout_file(false);
    EXPECT_EQ(identity(2), err_before);
    EXPECT_THAT(outer_out.release(), ::testing::HasSubstr("|[core] visible\n"));
}

TEST_F(stream_redirect_fixture, log_manager_gone_without_destroy_still_gives_the_streams_back) {
    stream_capture outer_out(1, stdout);
    const auto before = identity(1);
    {
        // A local manager, because m_logs outlives the test body and its end could not be
        // observed. Neither init() nor destroy() is called, so giving the stream back is left to
        // destruction alone.
        log_manager logs;
        ASSERT_TRUE(logs.set_log_file(base()));
        logs.enable_stdout_file(true);
        EXPECT_NE(identity(1), before);
    }
    EXPECT_EQ(identity(1), before);
}

}  // namespace
}  // namespace zb::logs
