// The syslog sender and the log manager's syslog stage, received by a UDP
// listener on a free loopback port.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>

#include "core/base/system_info.h"
#include "core/logs/log_manager.h"
#include "core/logs/syslog_sender.h"
#include "core/logs/tests/log_test_support.h"
#include "core/net/network_manager.h"
#include "core/net/socket_info.h"
#include "core/store/core_params.h"
#include "core/testing/test_root.h"

namespace zb::logs {
namespace {

using testing::fake_params;
using testing::named_application;
using testing::udp_listener;

// Provides the services the sender uses, together with a real local receiver. The sender under
// test is created in each test.
class syslog_fixture : public ::testing::Test {
protected:
    // The network manager is started in the body, when the root with its services is complete.
    // Before init it refuses to open sockets.
    syslog_fixture() : m_root(make_table()) { m_network.init(); }

    zb::service_table make_table() {
        zb::service_table table;
        table.application = &m_application;
        table.log_manager = &m_messages;
        table.param_manager = &m_params;
        table.network_manager = &m_network;
        return table;
    }

    // "[tarviner^app][pid:<pid>]_": what the sender puts before every line.
    static std::string body_prefix() {
        // The process id is padded to five characters, so 42 gives "[pid:   42]_". The 64
        // characters leave room for longer ids.
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "[tarviner^app][pid:%5d]_",
                      static_cast<int>(user_and_system_info().get_cur_process_id()));
        return prefix;
    }

    named_application m_application{"app"};
    zb::testing::capture_log_manager m_messages;
    fake_params m_params;
    net::network_manager m_network;
    // Declared after the services its table points to, so it is destroyed before them.
    zb::testing::test_root m_root;
    udp_listener m_listener;
};

TEST_F(syslog_fixture, sender_port_defaults_to_514) {
    // Zero and negative ports fall back to 514, the standard syslog port, while a positive one is
    // used as given. Nobody has to listen on it, because opening a UDP socket does not contact the
    // other side.
    const std::pair<int, int> cases[] = {{0, 514}, {-7, 514}, {1514, 1514}, {m_listener.port(), m_listener.port()}};
    for (const auto& [given, used] : cases) {
        syslog_sender sender;
        ASSERT_TRUE(sender.init("127.0.0.1", given)) << given;
        net::socket_info status;
        EXPECT_TRUE(sender.get_status(status));
        EXPECT_EQ(status.port, used) << given;
        EXPECT_NE(status.socket, -1);
        EXPECT_TRUE(status.desc.is_udp_mode());
        EXPECT_TRUE(sender.close());
    }
}

TEST_F(syslog_fixture, sender_sends_priority_and_tagged_body) {
    syslog_sender sender;
    ASSERT_TRUE(sender.init("127.0.0.1", m_listener.port()));
    // The number in angle brackets is 8 + level, where 8 is the syslog code for user-level
    // messages: warning 4 gives 12, info 6 gives 14 and level 0 gives 8.
    EXPECT_TRUE(sender.send(4, std::string("warning line")));
    EXPECT_TRUE(sender.send(6, static_string_t<2042>("info line")));
    // The last argument is the length of the text, and "emergency line" has 14 characters.
    EXPECT_TRUE(sender.send_inner(0, "emergency line", 14));
    const auto received = m_listener.receive();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], "<12>" + body_prefix() + "warning line");
    EXPECT_EQ(received[1], "<14>" + body_prefix() + "info line");
    EXPECT_EQ(received[2], "<8>" + body_prefix() + "emergency line");
    sender.close();
}

TEST_F(syslog_fixture, long_bodies_go_out_in_pieces_of_895) {
    syslog_sender sender;
    ASSERT_TRUE(sender.init("127.0.0.1", m_listener.port()));
    const std::string prefix = body_prefix();

    // Together with the prefix this makes a body of exactly 896 characters, one more than fits
    // into a piece. The closing Z must therefore arrive alone in the second datagram.
    const std::string text_896 = std::string(896 - prefix.size() - 1, 'a') + "Z";
    ASSERT_TRUE(sender.send(6, text_896));
    auto received = m_listener.receive();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], "<14>" + (prefix + text_896).substr(0, 895));
    // Each piece repeats the priority, but the prefix is part of the body and so appears in the
    // first piece only.
    EXPECT_EQ(received[1], "<14>Z");

    // The body is cut after 2042 characters: 895 + 895 + 252.
    const std::string text_long(3000, 'b');
    ASSERT_TRUE(sender.send(3, text_long));
    received = m_listener.receive();
    ASSERT_EQ(received.size(), 3u);
    // The 4 is the length of "<11>", which comes on top of the 895 characters of a piece. The
    // limit of 2042 includes the prefix, so fewer than 2042 of the 3000 characters of text are
    // sent.
    EXPECT_EQ(received[0].size(), 4u + 895u);
    EXPECT_EQ(received[1].size(), 4u + 895u);
    EXPECT_EQ(received[2].size(), 4u + 252u);
    for (const std::string& datagram : received) EXPECT_EQ(datagram.substr(0, 4), "<11>");
    sender.close();
}

TEST_F(syslog_fixture, sender_refuses_to_send_when_not_ready_or_empty) {
    syslog_sender sender;
    EXPECT_FALSE(sender.send(6, std::string("no socket")));
    ASSERT_TRUE(sender.init("127.0.0.1", m_listener.port()));
    EXPECT_FALSE(sender.send(6, std::string()));
    // The given length decides, not the text: a length of 0 counts as empty even though the text
    // is not.
    EXPECT_FALSE(sender.send_inner(6, "text", 0));
    EXPECT_TRUE(sender.close());
    // close tells whether there was a socket to close, so the second call returns false.
    EXPECT_FALSE(sender.close());
    EXPECT_FALSE(sender.send(6, std::string("closed")));
    // Confirms that the refused calls really sent nothing. Nothing is due, so a shorter wait is
    // enough.
    EXPECT_TRUE(m_listener.receive(100).empty());
}

TEST_F(syslog_fixture, empty_host_keeps_the_open_socket) {
    syslog_sender sender;
    ASSERT_TRUE(sender.init("127.0.0.1", m_listener.port()));
    // The host is checked before the old socket is given up, so a bad setting does not cost a
    // working connection. The status below must still show the listener's port and not 1514.
    EXPECT_FALSE(sender.init("", 1514));
    EXPECT_TRUE(m_messages.contains("Syslog sender cannot be initialized: host empty."));
    EXPECT_EQ(m_messages.level_of("Syslog sender cannot be initialized: host empty."), level_type::error);
    net::socket_info status;
    EXPECT_TRUE(sender.get_status(status));
    EXPECT_EQ(status.port, m_listener.port());
    EXPECT_TRUE(sender.send(6, std::string("still here")));
    EXPECT_EQ(m_listener.receive().size(), 1u);
    sender.close();
}

TEST_F(syslog_fixture, socket_that_cannot_open_is_reported) {
    net::network_manager idle;  // never initialised: refuses to open sockets
    zb::service_table table;
    table.log_manager = &m_messages;
    table.network_manager = &idle;
    // Puts the idle network manager in place of the fixture's for this test. It is declared before
    // the sender, so the sender is gone when the root ends.
    zb::testing::test_root root(table);
    syslog_sender sender;
    EXPECT_FALSE(sender.init("127.0.0.1", m_listener.port()));
    // Only the start of the message is compared, since more socket data follows the port.
    EXPECT_TRUE(m_messages.contains_part("Syslog sender cannot open socket.  Socket_data: { host='127.0.0.1', port=" +
                                         std::to_string(m_listener.port())));
    net::socket_info status;
    // A failed init leaves no socket behind, so there is neither a status to read nor anything to
    // close.
    EXPECT_FALSE(sender.get_status(status));
    EXPECT_FALSE(sender.close());
}

// The log manager's syslog stage.
class syslog_stage_fixture : public syslog_fixture {
protected:
    // Console and file are turned off so that syslog is the only output left. init has to run too,
    // because the manager sends nothing to syslog before it.
    syslog_stage_fixture() {
        m_logs.enable_console_output(false);
        m_logs.enable_file_output(false);
        m_logs.init();
    }
    // Closes the socket while the network manager still exists. That one belongs to the base class
    // and is destroyed after this body and m_logs.
    ~syslog_stage_fixture() override { m_logs.close_network(); }

    void connect() {
        // A failed assertion here only returns from connect. The test itself goes on and then
        // fails when it finds no datagrams.
        ASSERT_TRUE(m_logs.set_syslog_server("127.0.0.1", m_listener.port()));
        m_logs.enable_syslog_output(true);
    }
    void log(level_type level, const std::string& text) {
        // The pointer from c_str stays valid because text outlives the call and the builder runs
        // inside it.
        m_logs.print_log(level, module_type::core, 0, "f", 1, [&]() { return text.c_str(); });
    }

    log_manager m_logs;
};

TEST_F(syslog_stage_fixture, lines_reach_the_server_as_datagrams) {
    connect();
    log(level_type::warning, "hello");
    log(level_type::info, "world");
    const auto received = m_listener.receive();
    ASSERT_EQ(received.size(), 2u);
    // A syslog line starts with the date and time in square brackets, followed by the elapsed time
    // in parentheses that console lines carry as well.
    const std::string stamp = R"(\[[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\])"
                              R"(\([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}\))";
    // Brackets and the caret have a meaning in regular expressions. Each gets a backslash, so
    // "[pid:" becomes "\[pid:" and matches as plain text.
    const std::string prefix = std::regex_replace(body_prefix(), std::regex(R"([\[\]\^])"), R"(\$&)");
    EXPECT_TRUE(std::regex_match(received[0], std::regex("<12>" + prefix + stamp + R"(\{WARNG\}\|\[core\] hello)")))
        << received[0];
    EXPECT_TRUE(std::regex_match(received[1], std::regex("<14>" + prefix + stamp + R"(\{INFOR\}\|\[core\] world)")))
        << received[1];
}

TEST_F(syslog_stage_fixture, levels_that_never_reach_syslog) {
    connect();
    // Sets the level to 11, above the three levels logged next. Their absence is then due to the
    // levels themselves and not to the syslog threshold.
    m_logs.set_syslog_output_level(level_type::empty);
    log(level_type::trace, "trace is buffered, then dropped");
    log(level_type::console_only, "console only");
    log(level_type::file_only, "file only");
    EXPECT_TRUE(m_listener.receive(150).empty());
    // Shows that the silence before was no broken connection. Alert is level 1, so the priority is
    // 8 + 1 = 9.
    log(level_type::alert, "alert");
    const auto received = m_listener.receive();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], ::testing::StartsWith("<9>"));
    EXPECT_THAT(received[0], ::testing::EndsWith("{ALERT}|[core] alert"));
}

TEST_F(syslog_stage_fixture, syslog_level_filters_and_output_switch) {
    connect();
    m_logs.set_syslog_output_level(level_type::warning);
    // Notice is 5 and the threshold is 4, so the line is held back. The error after it would pass
    // the level and is stopped by the switch alone.
    log(level_type::notice, "above the level");
    m_logs.enable_syslog_output(false);
    log(level_type::error, "switched off");
    EXPECT_TRUE(m_listener.receive(150).empty());
    EXPECT_FALSE(m_logs.get_syslog_output_status());
}

TEST_F(syslog_stage_fixture, nothing_is_sent_before_init_or_after_destroy) {
    // Uses its own manager because the fixture has already initialised m_logs.
    log_manager fresh;
    fresh.enable_console_output(false);
    fresh.enable_file_output(false);
    ASSERT_TRUE(fresh.set_syslog_server("127.0.0.1", m_listener.port()));
    fresh.enable_syslog_output(true);
    fresh.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "before init"; });
    EXPECT_TRUE(m_listener.receive(150).empty());
    ASSERT_TRUE(fresh.init());
    fresh.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "running"; });
    // Exactly one datagram: the line logged before init was dropped and not kept for later, unlike
    // lines that wait for a connection after init.
    EXPECT_EQ(m_listener.receive().size(), 1u);
    fresh.destroy();
    // destroy also closes the socket, so syslog is no longer available.
    EXPECT_FALSE(fresh.get_syslog_availability(nullptr));
    fresh.print_log(level_type::error, module_type::core, 0, "f", 1, [] { return "after destroy"; });
    EXPECT_TRUE(m_listener.receive(150).empty());
}

TEST_F(syslog_stage_fixture, lines_wait_until_the_sender_can_send) {
    m_logs.enable_syslog_output(true);
    log(level_type::error, "first");
    log(level_type::warning, "second");
    // With no open socket the flush returns false and must leave the lines in place, as the second
    // flush has to deliver them in their original order.
    EXPECT_FALSE(m_logs.flush_syslog());
    connect();
    EXPECT_TRUE(m_logs.flush_syslog());
    const auto received = m_listener.receive();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_THAT(received[0], ::testing::EndsWith("{ERROR}|[core] first"));
    EXPECT_THAT(received[1], ::testing::EndsWith("{WARNG}|[core] second"));
    EXPECT_FALSE(m_logs.flush_syslog());  // nothing left
}

TEST_F(syslog_stage_fixture, waiting_lines_are_bounded) {
    m_logs.enable_syslog_output(true);
    const std::size_t limit = log_manager::c_unsent_syslog_line_limit;
    // Logs 300 lines more than may wait. The oldest are kept and the later ones dropped, so the
    // datagrams end with line limit - 1. The list of recent errors works the other way and lets
    // older texts give way.
    for (std::size_t i = 0; i < limit + 300; ++i) log(level_type::error, "line " + std::to_string(i));
    connect();
    ASSERT_TRUE(m_logs.flush_syslog());
    const auto received = m_listener.receive();
    ASSERT_EQ(received.size(), limit);
    EXPECT_THAT(received.front(), ::testing::EndsWith("] line 0"));
    EXPECT_THAT(received.back(), ::testing::EndsWith("] line " + std::to_string(limit - 1)));
}

TEST_F(syslog_stage_fixture, close_network_closes_the_socket_and_later_lines_wait) {
    connect();
    net::socket_info status;
    // With a pointer given, the call also fills in the data of the open socket.
    EXPECT_TRUE(m_logs.get_syslog_availability(&status));
    EXPECT_EQ(status.port, m_listener.port());
    EXPECT_EQ(status.host, "127.0.0.1");
    m_logs.close_network();
    EXPECT_FALSE(m_logs.get_syslog_availability(nullptr));
    // Closing the network does not turn the output off, so this line waits in memory and goes out
    // after the next connect and flush.
    log(level_type::error, "after close");
    EXPECT_TRUE(m_listener.receive(150).empty());
    connect();
    EXPECT_TRUE(m_logs.flush_syslog());
    EXPECT_EQ(m_listener.receive().size(), 1u);
}

TEST_F(syslog_stage_fixture, syslog_server_settings) {
    struct level_setting {
        const char* word;
        level_type expected;
    };
    // Only warning to trace are taken from the setting.
    const level_setting cases[] = {{"debug", level_type::debug},   {"error", level_type::debug},
                                   {"warning", level_type::warning}, {"trace", level_type::trace},
                                   {"empty", level_type::trace},   {"Debug", level_type::trace}};
    for (const level_setting& c : cases) {
        m_params.strings[core_param::log_syslog_output_level] = c.word;
        // The level setting is read each time the server is set, so this call is what makes the
        // new word take effect.
        ASSERT_TRUE(m_logs.set_syslog_server("127.0.0.1", m_listener.port()));
        EXPECT_EQ(m_logs.get_syslog_output_level(), c.expected) << c.word;
    }
    // Setting the server does not switch the output on.
    EXPECT_FALSE(m_logs.get_syslog_output_status());

    // Port -1 means the syslog port; a failed server keeps the level.
    ASSERT_TRUE(m_logs.set_syslog_server("127.0.0.1", -1));
    net::socket_info status;
    m_logs.get_syslog_availability(&status);
    EXPECT_EQ(status.port, 514);
    m_params.strings[core_param::log_syslog_output_level] = "info";
    // The empty host makes the call fail before "info" is taken over, so the level stays at trace.
    EXPECT_FALSE(m_logs.set_syslog_server("", -1));
    EXPECT_EQ(m_logs.get_syslog_output_level(), level_type::trace);
}

// A message logged while the sender is sending (here: the network code
// reporting failed sends) must not come back into the syslog stage, neither
// from a line being logged nor from an explicit flush.
TEST_F(syslog_stage_fixture, messages_of_the_send_path_do_not_reenter_syslog) {
    zb::service_table table;
    table.application = &m_application;
    // Here the manager under test is also the one the services log to, so a message from the
    // network manager comes straight back into m_logs while it is sending.
    table.log_manager = &m_logs;
    table.param_manager = &m_params;
    table.network_manager = &m_network;
    zb::testing::test_root self(table);

    m_logs.enable_syslog_output(true);
    // Logged before the connection exists, so that the flush below has a waiting line to send.
    log(level_type::error, "waits for the socket");
    connect();
    m_network.clear();  // sends now fail, and the network manager logs why
    // Runs on another thread so that the test can notice a flush that waits for itself instead of
    // hanging with it.
    auto flushed = std::async(std::launch::async, [&] { return m_logs.flush_syslog(); });
    if (flushed.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: flush_syslog blocked on the network manager's message\n");
        // Leaves the process at once. Returning would destroy the future, whose destructor waits
        // for the blocked thread and would hang the run for good.
        std::_Exit(1);
    }
    // True means that waiting lines were handed to the sender, not that they arrived. The sends
    // fail here and the line is not kept for another try.
    EXPECT_TRUE(flushed.get());
    log(level_type::error, "cannot go out");
    EXPECT_FALSE(m_logs.flush_syslog());  // its failure messages were not buffered
    m_network.init();
    log(level_type::error, "goes out");
    const auto received = m_listener.receive();
    // One datagram shows that neither the two lines that failed nor the messages about them were
    // sent later.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], ::testing::EndsWith("{ERROR}|[core] goes out"));
}

}  // namespace
}  // namespace zb::logs
