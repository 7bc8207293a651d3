// Filters, console lines and settings of the log manager.

#include "core/logs/log_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/base/system_info.h"
#include "core/logs/log_levels.h"
#include "core/logs/tests/log_test_support.h"
#include "core/store/core_params.h"
#include "core/testing/test_root.h"

namespace zb::logs {
namespace {

using testing::fake_params;
using testing::stream_capture;

// A root whose log manager records the manager's own messages and whose
// parameter manager holds the settings the test gives.
class log_manager_fixture : public ::testing::Test {
protected:
    // make_table takes the addresses of m_messages and m_params, so both are declared before
    // m_root and exist by the time it runs.
    log_manager_fixture() : m_root(make_table()) {}

    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &m_messages;
        table.param_manager = &m_params;
        return table;
    }

    // Logs text and tells whether its builder ran.
    bool log(level_type level, module_type module, const char* text, int verbosity = 0) {
        bool built = false;
        // The builder captures by reference, which works because print_log calls it, if at all,
        // before it returns. A message that is filtered out leaves built false.
        m_logs.print_log(level, module, verbosity, "caller", 7, [&]() {
            built = true;
            return text;
        });
        return built;
    }

    // What print_log writes to standard output while it runs.
    std::string console_of(level_type level, module_type module, const char* text) {
        // Descriptor 1 and stdout name the same stream, and the capture needs both: one to
        // redirect, the other to flush.
        stream_capture capture(1, stdout);
        log(level, module, text);
        return capture.release();
    }

    // The order of these members matters. The services come first, then the root that points to
    // them, then the manager under test, so destruction runs the other way and m_logs goes while
    // its root still stands. The root's table holds m_messages, not m_logs, so messages sent
    // through the root are recorded apart from the lines being tested.
    zb::testing::capture_log_manager m_messages;
    fake_params m_params;
    zb::testing::test_root m_root;
    log_manager m_logs;
};

// One row gives the three output levels, a message and the module's settings. Here verbosity
// belongs to the message, and module_verbosity is the limit set for its module.
struct filter_case {
    const char* name;
    level_type console, file, syslog;
    level_type level;
    module_type module;
    int verbosity;
    int module_verbosity;
    module_mask mask;
    bool passes;
};

// Shorthand for the tables below. The cast also lets a row use numbers without a named module,
// such as M(40) or M(70).
constexpr level_type L(unsigned v) { return static_cast<level_type>(v); }
constexpr module_type M(unsigned v) { return static_cast<module_type>(v); }
constexpr module_mask all = ~module_mask{0};

// A message needs its module's mask bit and a level that at least one output accepts: with levels
// 3, 7 and 3, a message of level 7 passes through the file level alone. Levels 9 and 10 pass even
// when the outputs are set to 1, while 11 is compared like a plain number and fails against 8. For
// debug, level 7, the message's verbosity must also not exceed the module's, so 2 against 1 fails
// and 1 against 1 passes. The mask without value 8 lacks bit 3, which drops module 3 but not
// module 4.
const filter_case c_filters[] = {
    {"debug above every output", L(6), L(6), L(6), L(7), M(1), 0, 0, all, false},
    {"info at every output", L(6), L(6), L(6), L(6), M(1), 0, 0, all, true},
    {"console_only whatever the levels", L(1), L(1), L(1), L(9), M(1), 0, 0, all, true},
    {"file_only whatever the levels", L(1), L(1), L(1), L(10), M(1), 0, 0, all, true},
    {"empty level is just a number", L(8), L(8), L(8), L(11), M(1), 0, 0, all, false},
    {"the syslog level counts though syslog is off", L(3), L(3), L(8), L(8), M(1), 0, 0, all, true},
    {"the file level alone", L(3), L(7), L(3), L(7), M(1), 0, 0, all, true},
    {"debug verbosity above the module's", L(8), L(8), L(8), L(7), M(6), 2, 1, all, false},
    {"debug verbosity equal to the module's", L(8), L(8), L(8), L(7), M(6), 1, 1, all, true},
    {"debug verbosity zero", L(8), L(8), L(8), L(7), M(6), 0, 1, all, true},
    {"debug verbosity negative", L(8), L(8), L(8), L(7), M(6), -4, 1, all, true},
    {"verbosity matters only for debug", L(8), L(8), L(8), L(8), M(6), 9, 0, all, true},
    {"module masked out", L(8), L(8), L(8), L(1), M(3), 0, 0, all & ~module_mask{8}, false},
    {"other module of the same mask", L(8), L(8), L(8), L(1), M(4), 0, 0, all & ~module_mask{8}, true},
    {"module above 18 with its bit", L(8), L(8), L(8), L(6), M(40), 0, 0, all, true},
    {"module without a mask bit", L(8), L(8), L(8), L(6), M(70), 0, 0, all, false},
    {"debug of a module without verbosity", L(8), L(8), L(8), L(7), M(40), 1, 0, all, false},
};

TEST_F(log_manager_fixture, filters_decide_before_the_builder_runs) {
    // With these outputs off, and syslog off from the start, rows still pass: the filter looks at
    // the levels and not at the switches.
    m_logs.enable_console_output(false);
    m_logs.enable_file_output(false);
    // The manager keeps its settings from one row to the next, so each row sets the three levels,
    // the mask and its module's verbosity anew.
    for (const filter_case& c : c_filters) {
        m_logs.set_console_output_level(c.console);
        m_logs.set_file_output_level(c.file);
        m_logs.set_syslog_output_level(c.syslog);
        m_logs.set_module_filter(c.mask);
        m_logs.set_module_verbose(c.module, c.module_verbosity);
        EXPECT_EQ(m_logs.filter_log(c.level, c.module, c.verbosity), c.passes) << c.name;
        // The builder must run exactly when the filter lets the message through. This is what
        // spares callers the cost of building text nobody wants.
        EXPECT_EQ(log(c.level, c.module, "x", c.verbosity), c.passes) << c.name;
    }
}

TEST_F(log_manager_fixture, builder_runs_once_for_a_message_that_goes_everywhere_it_can) {
    m_logs.enable_console_output(false);
    int calls = 0;
    // Counting the calls matters because a builder may have side effects or be costly. The text
    // has to be built once and shared by the outputs.
    m_logs.print_log(level_type::error, module_type::core, 0, "f", 1, [&]() {
        ++calls;
        return "m";
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(log_manager_fixture, empty_builder_raises_bad_function_call) {
    m_logs.enable_console_output(false);
    // An empty std::function throws when it is called, so the exception shows that the message got
    // as far as its builder. Level error passes the initial info levels, while trace, 8 against 6,
    // does not.
    EXPECT_THROW(m_logs.print_log(level_type::error, module_type::core, 0, "f", 1, {}), std::bad_function_call);
    // Filtered out, the missing builder is never touched.
    EXPECT_NO_THROW(m_logs.print_log(level_type::trace, module_type::core, 0, "f", 1, {}));
}

TEST_F(log_manager_fixture, console_line_form) {
    const std::string out = console_of(level_type::info, module_type::core, "abc");
    // The pattern must match the whole output, so nothing may stand before the time or after the
    // text. The raw string ends with a real line break, which stands for the newline of the log
    // line.
    EXPECT_THAT(out, ::testing::MatchesRegex(R"(\([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\)\{INFOR\}\|\[core\] abc
)"));
}

TEST_F(log_manager_fixture, console_line_carries_the_thread_marker_when_set) {
    m_params.bools[core_param::log_thread_id] = true;
    m_logs.set_log_file("");  // reads the line settings, names no file
    const std::string out = console_of(level_type::warning, module_type::kova, "abc");
    char marker[64];
    // The id is padded to five characters, so 42 gives "[th:   42]". The marker stands between the
    // label and the bar before the module name.
    std::snprintf(marker, sizeof marker, "[th:%5zu]",
                  static_cast<std::size_t>(user_and_system_info().get_cur_thread_id()));
    EXPECT_NE(out.find(std::string("{WARNG}") + marker + "|[kova] abc\n"), std::string::npos) << out;
}

TEST_F(log_manager_fixture, elapsed_time_counts_from_construction) {
    // The fixture's own manager already exists, so this pause separates its start from that of the
    // fresh one. A time counted from anything earlier would be at least 60 ms too long and break
    // the upper bound below.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::uint64_t before_construction = get_system_time();
    log_manager fresh;
    const std::uint64_t after_construction = get_system_time();
    EXPECT_GE(fresh.get_start_time(), before_construction);
    EXPECT_LE(fresh.get_start_time(), after_construction);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));

    stream_capture capture(1, stdout);
    const std::uint64_t before_line = get_system_time();
    fresh.print_log(level_type::info, module_type::core, 0, "f", 1, [] { return "t"; });
    const std::uint64_t after_line = get_system_time();
    const std::string out = capture.release();

    // The matches point into the captured string, so that string has to stay alive and unchanged
    // while they are read.
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(out, parts, std::regex(R"(^\(([0-9]{2}):([0-9]{2}):([0-9]{2})\.([0-9]{3})\))")))
        << out;
    // Turns the printed time back into milliseconds: 01:02:03.004 becomes ((1 * 60 + 2) * 60 + 3)
    // * 1000 + 4 = 3723004.
    const std::uint64_t shown_ms = ((std::stoull(parts[1]) * 60 + std::stoull(parts[2])) * 60 + std::stoull(parts[3])) *
                                       1000 +
                                   std::stoull(parts[4]);
    // The clock counts in microseconds, hence the division. The exact moments of construction and
    // printing are unknown but lie between the readings around them, so the shortest and longest
    // possible spans bound the shown time without a guessed tolerance.
    EXPECT_GE(shown_ms, (before_line - after_construction) / 1000);
    EXPECT_LE(shown_ms, (after_line - before_construction) / 1000);
}

// A row with marked set gives the module its own log file before the message is logged.
struct console_case {
    const char* name;
    level_type console_level;
    level_type level;
    bool marked;
    const char* expected;  // empty: nothing printed
};

// Level 9 goes to the console even when that is set to 1, but 10 is compared as usual and needs a
// console level of at least 10. The individual-file mark comes before both: it silences the module
// on the console even for level 9.
const console_case c_console[] = {
    {"console_only prints whatever the console level", L(1), L(9), false, "{VERB}|[core] m"},
    {"file_only stays off the console below level 10", L(8), L(10), false, ""},
    {"file_only reaches a console set to 10", L(10), L(10), false, "{CONSL}|[core] m"},
    {"level above the console level", L(4), L(5), false, ""},
    {"level at the console level", L(4), L(4), false, "{WARNG}|[core] m"},
    {"individual-file module never prints", L(8), L(1), true, ""},
    {"individual-file module, console_only", L(8), L(9), true, ""},
};

TEST_F(log_manager_fixture, console_stage_by_level_and_individual_file) {
    for (const console_case& c : c_console) {
        m_logs.set_console_output_level(c.console_level);
        if (c.marked) {
            m_logs.mark_individual_file(module_type::core);
        } else {
            // A mark outlives its row, so it has to be taken back for rows that expect output. The
            // result is ignored because there may be nothing to remove.
            m_logs.unmark_individual_file(module_type::core);
        }
        const std::string out = console_of(c.level, module_type::core, "m");
        if (*c.expected == 0) {
            EXPECT_EQ(out, "") << c.name;
        } else {
            // The elapsed time in front differs from run to run, so only the tail is compared. The
            // added newline makes sure nothing follows the text.
            EXPECT_NE(out.find(std::string(c.expected) + "\n"), std::string::npos) << c.name << ": " << out;
        }
    }
}

TEST_F(log_manager_fixture, console_switches) {
    m_logs.enable_console_output(false);
    EXPECT_EQ(console_of(level_type::error, module_type::core, "off"), "");
    // The debug-output switch alone adds no output of its own.
    m_logs.enable_vs_output(true);
    EXPECT_EQ(console_of(level_type::error, module_type::core, "vs"), "");
    EXPECT_TRUE(m_logs.get_vs_output_status());
    m_logs.enable_console_output(true);
    EXPECT_NE(console_of(level_type::error, module_type::core, "on").find("{ERROR}|[core] on"), std::string::npos);
}

TEST_F(log_manager_fixture, console_lines_go_to_standard_error_when_asked) {
    m_logs.set_console_to_stderr(true);
    {
        // The two captures redirect different descriptors and can therefore be nested. The inner
        // one proves that standard output stays empty while the outer one collects the line.
        stream_capture errors(2, stderr);
        EXPECT_EQ(console_of(level_type::error, module_type::core, "moved"), "");
        EXPECT_NE(errors.release().find("[core] moved"), std::string::npos);
    }
    m_logs.set_console_to_stderr(false);
    EXPECT_NE(console_of(level_type::error, module_type::core, "back").find("[core] back"), std::string::npos);
}

TEST_F(log_manager_fixture, the_first_and_the_latest_errors_are_kept_whatever_the_outputs) {
    m_logs.enable_console_output(false);
    m_logs.enable_file_output(false);
    // Levels up to error, 1 to 3, are kept, so the warning and the info that follow leave neither
    // a text nor a count. The kept text is the bare message, without time, label or module.
    log(level_type::critical, module_type::core, "critical 0");
    log(level_type::warning, module_type::core, "a warning");
    log(level_type::info, module_type::core, "an info");
    EXPECT_EQ(m_logs.get_recent_errors(), std::vector<std::string>{"critical 0"});
    EXPECT_EQ(m_logs.get_error_count(), 1u);
    // Past the limit the oldest texts after the first give way; the first,
    // most often the cause of the others, stays, and the order stays.
    std::vector<std::string> expected = {"critical 0"};
    // With a limit of 5 this would log errors 1 to 8 and keep 4 to 8 beside "critical 0". The
    // limit thus covers the latest texts, and the first one comes on top of it.
    for (std::size_t i = 1; i <= log_manager::c_recent_error_limit + 3; ++i) {
        const std::string text = "error " + std::to_string(i);
        log(level_type::error, module_type::core, text.c_str());
        if (i > 3) expected.push_back(text);
    }
    EXPECT_EQ(m_logs.get_recent_errors(), expected);
    // The count includes texts that have already given way: the first error plus the limit + 3
    // from the loop.
    EXPECT_EQ(m_logs.get_error_count(), log_manager::c_recent_error_limit + 4);
    m_logs.clear_recent_errors();
    EXPECT_TRUE(m_logs.get_recent_errors().empty());
    EXPECT_EQ(m_logs.get_error_count(), 0u);
    // Clearing also frees the place of the first error, which the next one then takes.
    log(level_type::alert, module_type::core, "after clearing");
    EXPECT_EQ(m_logs.get_recent_errors(), std::vector<std::string>{"after clearing"});
}

TEST_F(log_manager_fixture, module_mask_operations) {
    m_logs.set_module_filter(0);
    m_logs.add_module_filter(module_bit(module_type::core) | module_bit(module_type::linh));
    // Ids 1 and 14 give 2 + 16384 = 16386. Adding and deleting change the given bits and leave the
    // others as they were.
    EXPECT_EQ(m_logs.get_module_filter(), module_mask{(1u << 1) | (1u << 14)});
    m_logs.del_module_filter(module_bit(module_type::core));
    EXPECT_EQ(m_logs.get_module_filter(), module_mask{1u << 14});
    // Both calls use the same level, which the initial settings accept, so the mask alone makes
    // the difference.
    EXPECT_FALSE(m_logs.filter_log(level_type::error, module_type::core, 0));
    EXPECT_TRUE(m_logs.filter_log(level_type::error, module_type::linh, 0));
}

TEST_F(log_manager_fixture, module_verbosity_is_kept_per_module_and_reset_by_init) {
    m_logs.set_module_verbose(module_type::ksat, 3);
    m_logs.set_module_verbose(module_type::scip, -2);
    EXPECT_EQ(m_logs.get_module_verbose(module_type::ksat), 3);
    EXPECT_EQ(m_logs.get_module_verbose(module_type::scip), -2);
    EXPECT_EQ(m_logs.get_module_verbose(module_type::linh), 0);
    // Modules outside the table have no verbosity to write or read.
    m_logs.set_module_verbose(M(19), 5);
    m_logs.set_module_verbose(M(255), 5);
    EXPECT_EQ(m_logs.get_module_verbose(M(19)), 0);
    EXPECT_EQ(m_logs.get_module_verbose(M(255)), 0);
    EXPECT_TRUE(m_logs.init());
    EXPECT_EQ(m_logs.get_module_verbose(module_type::ksat), 0);
    EXPECT_EQ(m_logs.get_module_verbose(module_type::scip), 0);
}

TEST_F(log_manager_fixture, individual_file_marks) {
    EXPECT_FALSE(m_logs.is_marked_individual_file(module_type::linh));
    EXPECT_FALSE(m_logs.unmark_individual_file(module_type::linh));
    m_logs.mark_individual_file(module_type::linh);
    // Marking twice equals marking once: a single unmark below removes the mark, and the second
    // unmark returns false because nothing is left.
    m_logs.mark_individual_file(module_type::linh);
    // Marks are not bound to the 64 mask bits or to the named modules, so id 200 can carry one. It
    // is also unaffected when another module's mark is removed.
    m_logs.mark_individual_file(M(200));
    EXPECT_TRUE(m_logs.is_marked_individual_file(module_type::linh));
    EXPECT_TRUE(m_logs.is_marked_individual_file(M(200)));
    EXPECT_FALSE(m_logs.is_marked_individual_file(module_type::cdst));
    EXPECT_TRUE(m_logs.unmark_individual_file(module_type::linh));
    EXPECT_FALSE(m_logs.unmark_individual_file(module_type::linh));
    EXPECT_TRUE(m_logs.is_marked_individual_file(M(200)));
}

TEST_F(log_manager_fixture, initial_settings) {
    EXPECT_EQ(m_logs.get_console_output_level(), level_type::info);
    EXPECT_EQ(m_logs.get_file_output_level(), level_type::info);
    EXPECT_EQ(m_logs.get_syslog_output_level(), level_type::info);
    EXPECT_EQ(m_logs.get_module_filter(), all);
    EXPECT_TRUE(m_logs.get_console_output_status());
    EXPECT_TRUE(m_logs.get_file_output_status());
    EXPECT_FALSE(m_logs.get_syslog_output_status());
    EXPECT_FALSE(m_logs.get_vs_output_status());
    EXPECT_EQ(m_logs.get_log_file_name(), "");
    // With no name set, the full name is just the extension.
    EXPECT_EQ(m_logs.get_full_log_file_name(), ".log");
    // A null status pointer is allowed and asks only whether syslog can be used.
    EXPECT_FALSE(m_logs.get_syslog_availability(nullptr));
}

TEST_F(log_manager_fixture, console_level_from_settings_takes_error_to_trace_only) {
    struct level_setting {
        const char* word;
        level_type expected;
    };
    // The order of the rows is part of the test, since a refused word is recognised by the level
    // of the row before. "empty" must leave the 8 that "trace" set, and "console_only" the 6 that
    // "info" set.
    const level_setting cases[] = {
        {"debug", L(7)}, {"error", L(3)}, {"trace", L(8)},
        // Outside error..trace, and unknown words, keep the previous level.
        {"empty", L(8)}, {"critical", L(8)}, {"Info", L(8)}, {"info", L(6)}, {"console_only", L(6)},
    };
    for (const level_setting& c : cases) {
        m_params.strings[core_param::log_console_output_level] = c.word;
        // The console level is read from the settings during this call, even though an empty name
        // opens no log file.
        m_logs.set_log_file("");
        EXPECT_EQ(m_logs.get_console_output_level(), c.expected) << c.word;
    }
}

TEST_F(log_manager_fixture, works_under_a_root_without_services) {
    // Without a parameter manager the default line settings hold, and lines
    // still print.
    zb::service_table empty;
    // Created before the log manager, so the manager is built, used and destroyed while the root
    // without services is in place.
    zb::testing::test_root bare(empty);
    log_manager logs;
    EXPECT_FALSE(logs.set_log_file(""));
    stream_capture capture(1, stdout);
    logs.print_log(level_type::notice, module_type::pyth, 0, "f", 1, [] { return "alone"; });
    // Twelve characters are the exact length of a time such as 00:00:00.000.
    EXPECT_THAT(capture.release(), ::testing::MatchesRegex(R"(\([0-9:.]{12}\)\{NOTIC\}\|\[pyth\] alone
)"));
}

}  // namespace
}  // namespace zb::logs
