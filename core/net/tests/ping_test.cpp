#include <algorithm>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/net/network_manager.h"
#include "core/net/tests/loopback_peer.h"
#include "core/testing/test_root.h"

namespace {

using zb::logs::level_type;
using zb::net::network_manager;
using zb::net::ping_packet;
using zb::net::socket_desc;
using zb::net::socket_info;
using namespace zb::net::testing;

bool raw_sockets_permitted() {
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

class ping_test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(net.init()); }
    zb::testing::log_capture log;
    network_manager net;
};

TEST_F(ping_test, refuses_before_the_service_is_initialized) {
    network_manager fresh;
    EXPECT_FALSE(fresh.ping("127.0.0.1", true, 1, 0));
    EXPECT_TRUE(log.contains("Network service is not initialized"));
}

TEST_F(ping_test, loopback_answers_every_echo) {
    if (!raw_sockets_permitted()) GTEST_SKIP() << "raw sockets are not permitted";
    EXPECT_TRUE(net.ping("127.0.0.1", false, 3, 0));
    EXPECT_TRUE(net.ping("127.0.0.1", true, 2, 1));
    for (const auto& e : log.entries()) ADD_FAILURE() << e.function << ": " << e.text;
}

TEST_F(ping_test, count_zero_sends_nothing_and_succeeds) {
    if (!raw_sockets_permitted()) GTEST_SKIP() << "raw sockets are not permitted";
    EXPECT_TRUE(net.ping("127.0.0.1", false, 0, 0));
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(ping_test, a_host_that_cannot_be_resolved_fails_through_opening) {
    EXPECT_FALSE(net.ping("", false, 1, 0));
    EXPECT_TRUE(log.contains("Network manager failed to get address by host: "));
}

// A UDP stand-in for a host answering echo requests: each reply is what a
// raw socket would deliver (a 20-byte IPv4 header, then the echo message),
// shaped by the test.
class echo_peer {
public:
    using shaper = std::function<std::vector<unsigned char>(std::vector<unsigned char>)>;

    explicit echo_peer(shaper shape) : m_shape(std::move(shape)) {
        m_thread = std::thread([this] {
            const std::vector<unsigned char> request = m_peer.receive();
            if (request.size() != sizeof(ping_packet)) return;
            std::vector<unsigned char> reply(20 + request.size(), 0);
            reply[0] = 0x45;
            std::copy(request.begin(), request.end(), reply.begin() + 20);
            reply[20] = 0;  // echo reply
            reply = m_shape(reply);
            if (!reply.empty()) m_peer.reply(reply);
        });
    }
    ~echo_peer() { m_thread.join(); }
    std::uint16_t port() const { return m_peer.port(); }

private:
    udp_peer m_peer;
    shaper m_shape;
    std::thread m_thread;
};

class ping_one_test : public ping_test {
protected:
    // Runs one echo against a peer that shapes its reply.
    bool run(const echo_peer::shaper& shape, bool quiet, ping_packet& packet) {
        echo_peer peer(shape);
        socket_info target;
        target.init("127.0.0.1", peer.port(), socket_desc::default_udp());
        EXPECT_TRUE(net.open_socket(target));
        EXPECT_EQ(net.set_socket_timeout(target.socket, SO_RCVTIMEO, 1000), 0);
        socket_info reply;
        reply.init("", 0, socket_desc::default_udp());
        reply.socket = target.socket;
        packet.fill_const(4660);
        const bool ok = net.ping_one(target, packet, reply, quiet, 7);
        net.close_socket(target);
        return ok;
    }
};

TEST_F(ping_one_test, accepts_both_reply_types_and_measures_the_round_trip) {
    for (const std::uint8_t type : {std::uint8_t{0}, std::uint8_t{69}}) {
        ping_packet packet;
        const bool ok = run(
            [type](std::vector<unsigned char> r) {
                r[20] = type;
                return r;
            },
            false, packet);
        EXPECT_TRUE(ok) << int(type);
        EXPECT_EQ(packet.header.seq, 7);
        EXPECT_LT(packet.time, 5'000'000u) << "round trip in microseconds";
    }
    for (const auto& e : log.entries()) ADD_FAILURE() << e.function << ": " << e.text;
}

TEST_F(ping_one_test, rejected_replies_and_their_messages_with_and_without_quiet) {
    struct reject_case {
        const char* name;
        echo_peer::shaper shape;
        std::vector<std::string> loud;   // messages without quiet
        std::vector<std::string> quiet;  // messages with quiet
    };
    const reject_case cases[] = {
        {"too short",
         [](std::vector<unsigned char> r) {
             r.resize(50);
             return r;
         },
         {"Ping: too few bytes in received packet = 50,   min = 84"},
         {"Ping: too few bytes in received packet = 50,   min = 84"}},
        {"wrong sequence",
         [](std::vector<unsigned char> r) {
             r[26] = 8;
             return r;
         },
         {"Ping: wrong sequence = 8 (right sequence = 7)", "Ping: received data is invalid."},
         {"Ping: wrong sequence = 8 (right sequence = 7)"}},
        {"own request echoed back",
         [](std::vector<unsigned char> r) {
             r[20] = 8;
             return r;
         },
         {"Ping: wrong icmp type = 8 (right types = 0 or 69)", "Ping: received data is invalid."},
         {"Ping: wrong icmp type = 8 (right types = 0 or 69)"}},
        {"no answer", [](std::vector<unsigned char>) { return std::vector<unsigned char>{}; }, {}, {}},
    };
    for (const auto& c : cases) {
        for (const bool quiet : {false, true}) {
            log.log().reset();
            ping_packet packet;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(run(c.shape, quiet, packet)) << c.name;
            const auto waited = std::chrono::steady_clock::now() - start;
            EXPECT_LT(waited, std::chrono::milliseconds(2500)) << c.name;
            std::vector<std::string> texts;
            for (const auto& e : log.entries()) texts.push_back(e.text);
            EXPECT_EQ(texts, quiet ? c.quiet : c.loud) << c.name << (quiet ? " (quiet)" : "");
        }
    }
}

}  // namespace
