#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "core/base/ssb.h"
#include "core/net/network_manager.h"
#include "core/net/tests/loopback_peer.h"
#include "core/testing/test_root.h"

namespace {

using zb::logs::level_type;
using zb::net::network_manager;
using zb::net::socket_desc;
using zb::net::socket_info;
using namespace zb::net::testing;

bool accept_timeout(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
bool accept_nothing(int) { return false; }

bool descriptor_is_open(int fd) { return fd >= 0 && ::fcntl(fd, F_GETFD) != -1; }

std::string text_of(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class network_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.init()); }
    void TearDown() override {
        for (socket_info* info : opened)
            if (info->socket != -1) ::close(info->socket);
    }

    // A record opened on loopback; closed after the test if still open.
    void open(socket_info& info, std::uint16_t port, const socket_desc& desc) {
        info.init("127.0.0.1", port, desc);
        ASSERT_TRUE(net.open_socket(info)) << info.to_string();
        opened.push_back(&info);
    }

    bool logged(const std::string& text, level_type level, const char* function) const {
        for (const auto& e : log.entries())
            if (e.text == text) return e.level == level && e.function == function &&
                                       e.module == zb::logs::module_type::core && e.verbosity == 0;
        return false;
    }

    zb::testing::log_capture log;
    network_manager net;
    std::vector<socket_info*> opened;
};

// ---- life cycle -----------------------------------------------------------

TEST_F(network_test, operations_refuse_until_initialized) {
    network_manager fresh;
    socket_info info;
    info.init("127.0.0.1", 9, socket_desc::default_udp());
    std::vector<unsigned char> out;

    EXPECT_FALSE(fresh.get_address_info(info));
    EXPECT_TRUE(logged("Network service is not initialized (get address_info)", level_type::warning,
                       "get_address_info"));
    EXPECT_FALSE(fresh.open_socket(info));
    EXPECT_TRUE(logged("Network service is not initialized", level_type::warning, "open_socket"));
    EXPECT_FALSE(fresh.send_data(info, std::string("x")));
    EXPECT_TRUE(logged("Network service is not initialized (send_data)", level_type::warning, "send_data"));
    EXPECT_FALSE(fresh.receive_data(info, out, accept_timeout));
    EXPECT_TRUE(logged("Network service is not initialized (receive data)", level_type::warning, "receive_data"));
    EXPECT_EQ(info.socket, -1);
}

TEST_F(network_test, clear_refuses_new_work_but_leaves_open_sockets_alone) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    net.clear();
    EXPECT_FALSE(net.is_initialized());
    EXPECT_FALSE(net.send_data(info, std::string("late")));
    EXPECT_TRUE(descriptor_is_open(info.socket));
    EXPECT_TRUE(net.close_socket(info)) << "closing does not need the service";
    ASSERT_TRUE(net.init());
}

// ---- resolving ------------------------------------------------------------

TEST_F(network_test, resolves_numeric_and_passive_addresses) {
    socket_info numeric;
    numeric.init("127.0.0.1", 5000, socket_desc::default_udp());
    ASSERT_TRUE(net.get_address_info(numeric));
    EXPECT_EQ(numeric.address.get_ip_str(), "127.0.0.1");
    EXPECT_EQ(numeric.address.get_port(), 5000);

    // Empty host: the any-local address; port 0 is a real port.
    socket_info passive;
    passive.init("", 0, socket_desc::default_tcp());
    ASSERT_TRUE(net.get_address_info(passive));
    EXPECT_EQ(passive.address.get_ip_str(), "0.0.0.0");
    EXPECT_EQ(passive.address.get_port(), 0);

    // Raw sockets are resolved without a service.
    socket_info raw;
    raw.init("127.0.0.1", 0, socket_desc::default_icmp());
    ASSERT_TRUE(net.get_address_info(raw));
    EXPECT_EQ(raw.address.get_ip_str(), "127.0.0.1");

    socket_info v6;
    v6.init("::1", 80, {AF_INET6, SOCK_STREAM, IPPROTO_TCP});
    ASSERT_TRUE(net.get_address_info(v6));
    EXPECT_EQ(v6.address.get_ip_str(), "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(v6.address.get_port(), 80);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(network_test, answers_of_another_kind_fail_silently_and_keep_the_address) {
    socket_info info;
    info.init("127.0.0.1", 53, socket_desc::default_udp());
    ASSERT_TRUE(net.get_address_info(info));
    const std::string before = info.address.to_string();

    // The resolver answers for IPv4 only, which matches no unset family.
    info.desc = {AF_UNSPEC, SOCK_DGRAM, IPPROTO_UDP};
    EXPECT_FALSE(net.get_address_info(info));
    EXPECT_EQ(info.address.to_string(), before);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(network_test, resolver_errors_are_reported_and_open_clears_the_address) {
    socket_info info;
    info.init("127.0.0.1", 53, {AF_INET, SOCK_DGRAM, IPPROTO_TCP});
    info.address.set("\x02\x00\x00\x35\x7f\x00\x00\x01", 8);
    EXPECT_FALSE(net.open_socket(info));
    EXPECT_TRUE(logged(zb::ssb("Network: get_addr_info returns error: %d", EAI_SOCKTYPE).to_std_string(),
                       level_type::warning, "get_address_info"))
        << (log.entries().empty() ? "" : log.entries()[0].text);
    EXPECT_TRUE(logged("Network manager failed to get address by host: 127.0.0.1", level_type::error, "open_socket"));
    EXPECT_FALSE(info.address.is_valid());
    EXPECT_EQ(info.socket, -1);
}

// ---- opening and closing --------------------------------------------------

// Lowers the limit of open descriptors so that no new one can be made.
class descriptor_limit {
public:
    descriptor_limit() {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        m_active = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
    }
    ~descriptor_limit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    bool m_active = false;
};

TEST_F(network_test, socket_creation_failure_is_reported_with_the_record) {
#if defined(__SANITIZE_ADDRESS__)
    // With no descriptor left, the sanitizer runtime cannot make the pipe it
    // probes memory with, and reports every virtual call as invalid.
    GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
    socket_info info;
    info.init("127.0.0.1", 9, socket_desc::default_udp());
    bool opened_anyway;
    int error_number;
    {
        descriptor_limit limit;
        if (!limit.active()) GTEST_SKIP() << "cannot lower the descriptor limit";
        opened_anyway = net.open_socket(info);
        error_number = EMFILE;
    }
    EXPECT_FALSE(opened_anyway);
    EXPECT_EQ(info.socket, -1);
    EXPECT_TRUE(logged(zb::ssb("Network socket creation failed with error: %d (-1).  Socket_data:{ host='127.0.0.1', "
                               "port=9, desc{family=2(inet_v4), type=2(datagram), protocol=17(UDP)}, "
                               "ip=127.0.0.1, socket=-1 }",
                               error_number)
                           .to_std_string(),
                       level_type::error, "open_socket"))
        << (log.entries().empty() ? "" : log.entries()[0].text);
}

TEST_F(network_test, refused_tcp_connection_is_reported_and_the_socket_closed) {
    std::uint16_t port;
    {
        tcp_listener gone;
        port = gone.port();
    }
    socket_info info;
    info.init("127.0.0.1", port, socket_desc::default_tcp());
    EXPECT_FALSE(net.open_socket(info));
    EXPECT_EQ(info.socket, -1);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, level_type::error);
    EXPECT_EQ(entries[0].function, "open_socket");
    const std::string prefix = zb::ssb("Network socket connection failed with error: %d (-1).  Socket_data:{ "
                                       "host='127.0.0.1', port=%d, desc{family=2(inet_v4), type=1(stream), "
                                       "protocol=6(TCP)}, ip=127.0.0.1, socket=",
                                       ECONNREFUSED, port)
                                   .to_std_string();
    EXPECT_EQ(entries[0].text.rfind(prefix, 0), 0u) << entries[0].text;
}

TEST_F(network_test, close_socket_without_descriptor_succeeds_and_a_failed_close_keeps_it) {
    socket_info none;
    EXPECT_TRUE(net.close_socket(none));

    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    const int fd = info.socket;
    EXPECT_TRUE(net.close_socket(info));
    EXPECT_EQ(info.socket, -1);
    EXPECT_FALSE(descriptor_is_open(fd));
    EXPECT_TRUE(log.entries().empty());

    // A descriptor that is no longer open cannot be closed: kept for a retry.
    info.socket = fd;
    EXPECT_FALSE(net.close_socket(info));
    EXPECT_EQ(info.socket, fd);
    EXPECT_TRUE(logged(zb::ssb("Network socket closing error: %d (-1).  Socket_data:%s", EBADF, info.to_string())
                           .to_std_string(),
                       level_type::warning, "close_socket"));
    info.socket = -1;
}

TEST_F(network_test, reopen_gives_a_working_socket_and_stops_when_closing_fails) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    ASSERT_TRUE(net.reopen_socket(info));
    EXPECT_TRUE(descriptor_is_open(info.socket));
    ASSERT_TRUE(net.send_data(info, std::string("after reopen")));
    EXPECT_EQ(text_of(peer.receive()), "after reopen");

    const int fd = info.socket;
    ::close(fd);
    EXPECT_FALSE(net.reopen_socket(info));
    EXPECT_EQ(info.socket, fd);
    EXPECT_TRUE(log.contains_part("Network socket closing error: "));
    info.socket = -1;
}

// ---- sending --------------------------------------------------------------

TEST_F(network_test, every_send_form_delivers_its_bytes_over_udp) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    EXPECT_EQ(info.address.get_port(), peer.port());

    const std::string with_zero("a\0b", 3);
    EXPECT_TRUE(net.send_data(info, std::string("plain text")));
    EXPECT_EQ(text_of(peer.receive()), "plain text");
    EXPECT_TRUE(net.send_data(info, zb::static_string_t<2042>("static text")));
    EXPECT_EQ(text_of(peer.receive()), "static text");
    EXPECT_TRUE(net.send_data(info, std::vector<unsigned char>{0, 1, 2, 255}));
    EXPECT_EQ(peer.receive(), (std::vector<unsigned char>{0, 1, 2, 255}));
    EXPECT_TRUE(net.send_data(info, with_zero.data(), with_zero.size()));
    EXPECT_EQ(text_of(peer.receive()), with_zero);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(network_test, sending_on_a_fresh_record_is_refused) {
    const socket_info fresh;
    EXPECT_FALSE(net.send_data(fresh, std::string("x")));
    EXPECT_TRUE(logged("Sending: socket data is invalid: { host='', port=65535, desc{family=0(unspecified), "
                       "type=0(unknown), protocol=0(Hop-by-Hop_v6)}, ip=[none], socket=-1 }",
                       level_type::warning, "send_data"));
}

TEST_F(network_test, sending_on_a_closed_descriptor_reports_the_system_error) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    ::close(info.socket);
    EXPECT_FALSE(net.send_data(info, std::string("x")));
    EXPECT_TRUE(logged(zb::ssb("Network sending failed with error: %d (-1).  Socket_data:%s", EBADF,
                               info.to_string())
                           .to_std_string(),
                       level_type::error, "send_data"));
    info.socket = -1;
}

TEST_F(network_test, tcp_send_to_a_closed_peer_fails_without_ending_the_process) {
    tcp_listener listener;
    socket_info info;
    open(info, listener.port(), socket_desc::default_tcp());
    const int server = listener.accept();
    ASSERT_GE(server, 0);
    ::close(server);
    // The first send may still be taken; a later one meets the reset peer.
    bool failed = false;
    for (int i = 0; i < 50 && !failed; ++i) {
        failed = !net.send_data(info, std::string(1000, 'x'));
        if (!failed) ::usleep(10000);
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(log.contains_part("Network sending failed with error: "));
}

TEST_F(network_test, a_short_send_is_a_failure) {
    tcp_listener listener;
    socket_info info;
    open(info, listener.port(), socket_desc::default_tcp());
    const int server = listener.accept();
    ASSERT_GE(server, 0);
    // A non-blocking sender whose peer does not read takes only part of a
    // large block.
    ::fcntl(info.socket, F_SETFL, ::fcntl(info.socket, F_GETFL) | O_NONBLOCK);
    const std::vector<unsigned char> block(32u << 20, 'z');
    EXPECT_FALSE(net.send_data(info, block));
    ::close(server);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    const std::string& text = entries[0].text;
    if (text.rfind("Network sending failed with error: ", 0) == 0) GTEST_SKIP() << "nothing taken: " << text;
    EXPECT_EQ(text.rfind("Network sending failed: sent_bytes(", 0), 0u) << text;
    EXPECT_NE(text.find(") != data_size(33554432).  Socket_data:{ host='127.0.0.1'"), std::string::npos) << text;
    EXPECT_EQ(entries[0].level, level_type::warning);
}

// ---- receiving ------------------------------------------------------------

class receive_test : public network_test {
protected:
    void SetUp() override {
        network_test::SetUp();
        open(info, peer.port(), socket_desc::default_udp());
        ASSERT_EQ(net.set_socket_timeout(info.socket, SO_RCVTIMEO, 200), 0);
        // The peer learns our address from a first datagram.
        ASSERT_TRUE(net.send_data(info, std::string("hello")));
        ASSERT_EQ(text_of(peer.receive()), "hello");
    }
    udp_peer peer;
    socket_info info;
};

TEST_F(receive_test, a_datagram_is_read_and_the_record_names_its_sender) {
    const std::string message = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // byte 6 has no fragment flag
    ASSERT_TRUE(peer.reply(std::vector<unsigned char>(message.begin(), message.end())));
    info.host = "changed below";
    info.port = 1;
    std::vector<unsigned char> out{9, 9};
    ASSERT_TRUE(net.receive_data(info, out, accept_timeout));
    EXPECT_EQ(text_of(out), message);
    EXPECT_EQ(info.port, peer.port());
    EXPECT_EQ(info.host, info.address.get_host());
    EXPECT_EQ(info.address.get_ip_str(), "127.0.0.1");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(receive_test, chunks_are_joined_while_they_look_like_a_partial_packet) {
    struct join_case {
        const char* name;
        std::vector<std::string> datagrams;
        std::string expected;
    };
    const join_case cases[] = {
        // At most 20 bytes, then the accepted time-out ends the read.
        {"short chunk then time-out", {"ABCDEFGHIJ"}, "ABCDEFGHIJ"},
        {"two short chunks", {"ABCDEFGHIJ", "KLMNOPQRST"}, "ABCDEFGHIJKLMNOPQRST"},
        {"more-fragments flag in byte 6", {"ABCDEF BCDEFGHIJKLMNOPQRSTU", "VWXYZ0ABCDEFGHIJKLMNOPQRST"},
         "ABCDEF BCDEFGHIJKLMNOPQRSTUVWXYZ0ABCDEFGHIJKLMNOPQRST"},
        {"no flag: one chunk only", {"ABCDEFGHIJKLMNOPQRSTU", "left for later"}, "ABCDEFGHIJKLMNOPQRSTU"},
    };
    for (const auto& c : cases) {
        for (const auto& d : c.datagrams) ASSERT_TRUE(peer.reply(std::vector<unsigned char>(d.begin(), d.end())));
        std::vector<unsigned char> out;
        ASSERT_TRUE(net.receive_data(info, out, accept_timeout)) << c.name;
        EXPECT_EQ(text_of(out), c.expected) << c.name;
        // Drain what a case left behind.
        std::vector<unsigned char> rest;
        net.receive_data(info, rest, accept_timeout);
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(receive_test, a_time_out_that_is_not_accepted_is_reported) {
    std::vector<unsigned char> out;
    EXPECT_FALSE(net.receive_data(info, out, accept_nothing));
    const std::string expected =
        zb::ssb("Received data failed with error: %d (-1).  Socket_data:%s", EAGAIN, info.to_string()).to_std_string();
    EXPECT_TRUE(logged(expected, level_type::warning, "receive_data"));

    // Without a callback nothing is accepted; it must not crash.
    log.log().reset();
    EXPECT_FALSE(net.receive_data(info, out, nullptr));
    EXPECT_TRUE(log.contains(expected));
}

TEST_F(receive_test, nothing_received_before_an_accepted_time_out_is_a_silent_failure) {
    const std::string host_before = info.host;
    std::vector<unsigned char> out{1};
    EXPECT_FALSE(net.receive_data(info, out, accept_timeout));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(info.host, host_before);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(network_test, receiving_without_a_socket_is_refused) {
    socket_info info;
    info.init("127.0.0.1", 9, socket_desc::default_udp());
    std::vector<unsigned char> out;
    EXPECT_FALSE(net.receive_data(info, out, accept_timeout));
    EXPECT_TRUE(logged("Receiving: socket data is invalid: " + info.to_string(), level_type::warning,
                       "receive_data"));
}

TEST_F(network_test, tcp_exchange_with_a_local_peer) {
    tcp_listener listener;
    socket_info info;
    open(info, listener.port(), socket_desc::default_tcp());
    const int server = listener.accept();
    ASSERT_GE(server, 0);

    ASSERT_TRUE(net.send_data(info, std::string("question")));
    char buffer[64] = {};
    ASSERT_EQ(::recv(server, buffer, sizeof buffer, 0), 8);
    EXPECT_STREQ(buffer, "question");

    const std::string answer = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_EQ(::send(server, answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
    std::vector<unsigned char> out;
    ASSERT_TRUE(net.receive_data(info, out, accept_timeout));
    EXPECT_EQ(text_of(out), answer);
    EXPECT_EQ(info.host, "127.0.0.1") << "a stream names no sender";
    EXPECT_EQ(info.port, listener.port());

    // The peer closes before sending anything more: a silent failure.
    ::close(server);
    EXPECT_FALSE(net.receive_data(info, out, accept_timeout));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(log.entries().empty());
}

// ---- waiting and time-outs ------------------------------------------------

TEST_F(network_test, wait_socket_reports_ready_timed_out_and_errors) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());

    EXPECT_EQ(net.wait_socket(info.socket, 0, true, false), 0) << "nothing to read";
    EXPECT_GT(net.wait_socket(info.socket, 1000, false, true), 0) << "writable at once";

    ASSERT_TRUE(net.send_data(info, std::string("ping")));
    ASSERT_EQ(text_of(peer.receive()), "ping");
    ASSERT_TRUE(peer.reply({1, 2, 3}));
    EXPECT_GT(net.wait_socket(info.socket, 1000, true, false), 0) << "data waiting";

    EXPECT_EQ(net.wait_socket(-1, 10, true, false), -1);
    const int closed = ::dup(info.socket);
    ::close(closed);
    EXPECT_EQ(net.wait_socket(closed, 10, true, false), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(network_test, wait_socket_keeps_the_millisecond_part_of_its_time_out) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.wait_socket(info.socket, 250, true, false), 0);
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 240);
    EXPECT_LT(waited, 1000);
}

TEST_F(network_test, socket_time_outs_keep_their_millisecond_part) {
    udp_peer peer;
    socket_info info;
    open(info, peer.port(), socket_desc::default_udp());
    const struct {
        std::uint64_t ms;
        long seconds, microseconds;
    } cases[] = {{1500, 1, 500000}, {1000, 1, 0}, {300, 0, 300000}};
    for (const auto& c : cases) {
        ASSERT_EQ(net.set_socket_timeout(info.socket, SO_RCVTIMEO, c.ms), 0);
        timeval read_back{};
        socklen_t length = sizeof read_back;
        ASSERT_EQ(::getsockopt(info.socket, SOL_SOCKET, SO_RCVTIMEO, &read_back, &length), 0);
        EXPECT_EQ(read_back.tv_sec, c.seconds) << c.ms;
        // The kernel may round to its clock tick.
        EXPECT_NEAR(static_cast<double>(read_back.tv_usec), static_cast<double>(c.microseconds), 10000.0) << c.ms;
    }
    EXPECT_EQ(net.set_socket_timeout(-1, SO_RCVTIMEO, 100), -1);
}

// ---- own addresses --------------------------------------------------------

TEST_F(network_test, own_addresses_are_distinct_ipv4_texts) {
    std::vector<std::string> out{"stale"};
    if (!net.get_my_ip(out, true)) {
        EXPECT_TRUE(out.empty());
        GTEST_SKIP() << "the host name does not resolve here";
    }
    ASSERT_FALSE(out.empty());
    for (std::size_t i = 0; i < out.size(); ++i) {
        in_addr parsed{};
        EXPECT_EQ(::inet_pton(AF_INET, out[i].c_str(), &parsed), 1) << out[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(out[i], out[j]);
    }
    std::vector<std::string> again;
    EXPECT_TRUE(net.get_my_ip(again, false));
    EXPECT_EQ(again, out) << "the flag does not change the result";
}

}  // namespace
