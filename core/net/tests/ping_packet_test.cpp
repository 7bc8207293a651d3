#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/net/ping_packet.h"
#include "core/testing/test_root.h"

namespace {

using zb::net::ping_packet;
using zb::net::recv_ping_packet;

std::uint16_t checksum_of(const std::vector<unsigned char>& bytes) {
    std::vector<std::uint16_t> words(bytes.size() / 2 + 1, 0);
    if (!bytes.empty()) std::memcpy(words.data(), bytes.data(), bytes.size());
    return zb::net::ping_checksum(words.data(), static_cast<unsigned>(bytes.size()));
}

TEST(ping_checksum, internet_checksum_of_words_in_memory_order) {
    struct checksum_case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::uint16_t expected;
    };
    // Words are read in host (little-endian) order; the sum of the example
    // from the checksum's definition is 0xddf2 in network order.
    const checksum_case cases[] = {
        {"empty", {}, 0xFFFF},
        {"definition example", {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}, 0x0d22},
        {"odd last byte counts on its own", {0x01, 0x02, 0x03}, 0xFDFB},
        {"carry folded twice", {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00}, 0xFFFE},
    };
    for (const auto& c : cases) EXPECT_EQ(checksum_of(c.bytes), c.expected) << c.name;
}

class ping_packet_test : public ::testing::Test {
protected:
    void SetUp() override { ping_packet::fill_payload_data(); }
    zb::testing::log_capture log;
};

TEST_F(ping_packet_test, payload_is_the_characters_0_to_caret_and_a_zero) {
    const std::string expected = "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^";
    ASSERT_EQ(expected.size(), 47u);
    EXPECT_EQ(std::memcmp(zb::net::s_payload_data, expected.data(), 47), 0);
    EXPECT_EQ(zb::net::s_payload_data[47], 0);
}

TEST_F(ping_packet_test, fill_const_builds_an_echo_request_and_its_text) {
    ping_packet packet;
    packet.header.seq = 9;
    packet.time = 77;
    packet.fill_const(4660);
    EXPECT_EQ(packet.header.type, 8);
    EXPECT_EQ(packet.header.seq, 0);
    EXPECT_EQ(packet.time, 0u);
    EXPECT_EQ(std::memcmp(packet.data, zb::net::s_payload_data, sizeof packet.data), 0);
    // data= shows the characters 0 to 7 read as one little-endian number.
    EXPECT_EQ(packet.to_string(),
              "icmp_header{type=8, code=0, id=4660, seq=0, checksum=0}, time=0, data=3736353433323130");
}

TEST_F(ping_packet_test, fill_var_stamps_sequence_and_time_and_a_checksum_that_verifies) {
    ping_packet packet;
    packet.fill_const(0x1234);
    packet.fill_var(5);
    EXPECT_EQ(packet.header.seq, 5);
    EXPECT_NE(packet.time, 0u);
    EXPECT_NE(packet.header.checksum, 0);

    std::vector<unsigned char> bytes(sizeof packet);
    std::memcpy(bytes.data(), &packet, sizeof packet);
    EXPECT_EQ(checksum_of(bytes), 0) << "sum over the 64 bytes with the checksum in place";

    // A second stamp recomputes the checksum from scratch.
    packet.fill_var(6);
    std::memcpy(bytes.data(), &packet, sizeof packet);
    EXPECT_EQ(checksum_of(bytes), 0);
}

// The bytes a raw socket would deliver for `packet`: a 20-byte IPv4 header
// followed by the echo message with the reply's type.
std::vector<unsigned char> reply_bytes(const ping_packet& packet, std::uint8_t type) {
    std::vector<unsigned char> bytes(20 + sizeof packet, 0);
    const unsigned char header[20] = {0x45, 0x00, 0x54, 0x00, 0x12, 0x34, 0x40, 0x00, 0x40, 0x01,
                                      0xab, 0xcd, 127,  0,    0,    1,    127,  0,    0,    1};
    std::memcpy(bytes.data(), header, 20);
    std::memcpy(bytes.data() + 20, &packet, sizeof packet);
    bytes[20] = type;
    return bytes;
}

TEST_F(ping_packet_test, set_all_takes_84_bytes_or_nothing) {
    ping_packet packet;
    packet.fill_const(3);
    packet.time = 0x0102030405060708ull;
    std::vector<unsigned char> bytes = reply_bytes(packet, 0);
    bytes.push_back(0xEE);  // beyond 84: ignored

    recv_ping_packet reply;
    EXPECT_FALSE(reply.set_all(bytes.data(), 83));
    recv_ping_packet zero{};
    EXPECT_EQ(std::memcmp(&reply, &zero, sizeof reply), 0) << "a short reply leaves the record zeroed";

    ASSERT_TRUE(reply.set_all(bytes.data(), static_cast<unsigned>(bytes.size())));
    EXPECT_EQ(reply.icmp.id, 3);
    EXPECT_EQ(reply.get_time(), 0x0102030405060708ull);
    EXPECT_EQ(reply.to_string(),
              "ip_header{hdr_length=5, v=4, tos=0, tl=84, id=13330, flags_offset=64, TTL=64, protocol=1, "
              "checksum=52651}, icmp_header{type=0, code=0, id=3, seq=0, checksum=0}, time=84281096, "
              "data=3736353433323130");
}

TEST_F(ping_packet_test, compare_checks_type_code_id_sequence_and_payload_in_order) {
    ping_packet sent;
    sent.fill_const(4660);
    sent.fill_var(2);

    struct compare_case {
        const char* name;
        void (*change)(std::vector<unsigned char>&);
        const char* message;  // null: the reply matches
    };
    const compare_case cases[] = {
        {"echo reply", [](std::vector<unsigned char>&) {}, nullptr},
        {"type 69", [](std::vector<unsigned char>& b) { b[20] = 69; }, nullptr},
        {"checksum and time play no part",
         [](std::vector<unsigned char>& b) {
             b[22] ^= 0xFF;
             b[80] ^= 0xFF;
         },
         nullptr},
        {"echo request", [](std::vector<unsigned char>& b) { b[20] = 8; },
         "Ping: wrong icmp type = 8 (right types = 0 or 69)"},
        {"type wins over sequence",
         [](std::vector<unsigned char>& b) {
             b[20] = 3;
             b[26] = 9;
         },
         "Ping: wrong icmp type = 3 (right types = 0 or 69)"},
        {"code", [](std::vector<unsigned char>& b) { b[21] = 1; }, "Ping: wrong icmp code = 1 (right code = 0)"},
        {"id", [](std::vector<unsigned char>& b) { b[24] = 0x35; },
         "Ping: wrong process id = 4661 (right id = 4660)"},
        {"sequence", [](std::vector<unsigned char>& b) { b[26] = 3; },
         "Ping: wrong sequence = 3 (right sequence = 2)"},
        {"payload", [](std::vector<unsigned char>& b) { b[28] = 'x'; }, "Ping: wrong data = 33323178"},
        {"last payload byte", [](std::vector<unsigned char>& b) { b[75] = 1; }, "Ping: wrong data = 33323130"},
    };
    for (const auto& c : cases) {
        log.log().reset();
        std::vector<unsigned char> bytes = reply_bytes(sent, 0);
        c.change(bytes);
        recv_ping_packet reply;
        ASSERT_TRUE(reply.set_all(bytes.data(), static_cast<unsigned>(bytes.size())));
        EXPECT_EQ(reply.compare(sent), c.message == nullptr) << c.name;
        const auto entries = log.entries();
        if (c.message == nullptr) {
            EXPECT_TRUE(entries.empty()) << c.name;
        } else {
            ASSERT_EQ(entries.size(), 1u) << c.name;
            EXPECT_EQ(entries[0].text, c.message) << c.name;
            EXPECT_EQ(entries[0].level, zb::logs::level_type::warning);
            EXPECT_EQ(entries[0].module, zb::logs::module_type::core);
            EXPECT_EQ(entries[0].function, "compare");
        }
    }
}

}  // namespace
