#pragma once
// ICMP echo messages: the 64-byte echo request the network manager sends,
// the 84-byte form of a reply as a raw IPv4 socket delivers it (IPv4 header
// followed by the echo message), and the Internet checksum.
//
// Identifier, sequence number and send time lie in host byte order; only the
// sender reads them back from the echoed reply, so their order on the wire
// does not matter.

#include <cstdint>
#include <string>

namespace zb::net {

constexpr unsigned c_recv_ping_packet_size = 84;  // smallest acceptable reply
constexpr std::uint8_t c_icmp_echo_reply1 = 0;
constexpr std::uint8_t c_icmp_echo_reply2 = 69;
constexpr std::uint64_t c_receive_timeout_ms = 1000;  // echo socket's send and receive time-out

constexpr unsigned c_ping_payload_size = 48;

// The process-wide echo payload: the characters "0" to "^" and one zero byte.
extern unsigned char s_payload_data[c_ping_payload_size];

// The Internet checksum of `length_in_bytes` bytes read as 16-bit words in
// memory order (an odd last byte counts on its own).
std::uint16_t ping_checksum(const std::uint16_t* words, unsigned length_in_bytes);

struct icmp_header {
    std::uint8_t type = 0;  // 8: echo request
    std::uint8_t code = 0;
    std::uint16_t checksum = 0;
    std::uint16_t id = 0;   // identifies the sending process
    std::uint16_t seq = 0;  // the echo's sequence number

    // "type=%d, code=%d, id=%d, seq=%d, checksum=%d"
    std::string to_string() const;
};
static_assert(sizeof(icmp_header) == 8);

// The echo request as sent.
struct ping_packet {
    icmp_header header;
    unsigned char data[c_ping_payload_size] = {};
    std::uint64_t time = 0;  // send time in microseconds; after a reply, the round trip

    // Echo request with this identifier, sequence 0, the payload, time 0.
    void fill_const(std::uint16_t id);
    // Sets the sequence number and send time, then the checksum.
    void fill_var(std::uint16_t seq);
    static void fill_payload_data();

    // "icmp_header{%s}, time=%d, data=%lx"
    std::string to_string() const;
};
static_assert(sizeof(ping_packet) == 64);

// The IPv4 header of a received packet (assumed to be 20 bytes long).
struct ipv4_header {
    std::uint8_t version_and_length = 0;  // version high 4 bits, header length low 4 bits
    std::uint8_t tos = 0;
    std::uint16_t total_length = 0;
    std::uint16_t id = 0;
    std::uint16_t flags_offset = 0;
    std::uint8_t ttl = 0;
    std::uint8_t protocol = 0;
    std::uint16_t checksum = 0;
    std::uint32_t source = 0;
    std::uint32_t destination = 0;

    // "hdr_length=%d, v=%d, tos=%d, tl=%d, id=%d, flags_offset=%d, TTL=%d, protocol=%d, checksum=%d"
    std::string to_string() const;
};
static_assert(sizeof(ipv4_header) == 20);

// One received echo reply in its wire layout.
struct recv_ping_packet {
    ipv4_header ip;
    icmp_header icmp;
    unsigned char data[c_ping_payload_size] = {};
    unsigned char time_bytes[8] = {};  // the echoed send time (unaligned in the wire layout)

    // Zeroes the record, then takes the first 84 bytes when there are at
    // least that many; returns whether there were.
    bool set_all(const unsigned char* bytes, unsigned n);
    // Checks the reply against the request sent; logs the first mismatch.
    bool compare(const ping_packet& packet) const;
    std::uint64_t get_time() const;

    // "ip_header{%s}, icmp_header{%s}, time=%d, data=%lx"
    std::string to_string() const;
};
static_assert(sizeof(recv_ping_packet) == c_recv_ping_packet_size);

}  // namespace zb::net
