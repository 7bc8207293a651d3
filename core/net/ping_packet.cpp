#include "core/net/ping_packet.h"

#include <cstring>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/log.h"

namespace zb::net {

unsigned char s_payload_data[c_ping_payload_size] = {};

std::uint16_t ping_checksum(const std::uint16_t* words, unsigned length_in_bytes) {
    if (words == nullptr) length_in_bytes = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(words);
    std::uint32_t sum = 0;
    unsigned i = 0;
    for (; i + 1 < length_in_bytes; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    if (i < length_in_bytes) sum += bytes[i];
    sum = (sum & 0xFFFFu) + (sum >> 16);
    sum = (sum & 0xFFFFu) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFFu);
}

namespace {

// Leading bytes read as one number in host byte order.
template <typename T>
T payload_word(const unsigned char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

}  // namespace

std::string icmp_header::to_string() const {
    return ssb("type=%d, code=%d, id=%d, seq=%d, checksum=%d", type, code, id, seq, checksum).to_std_string();
}

void ping_packet::fill_payload_data() {
    for (unsigned i = 0; i + 1 < c_ping_payload_size; ++i) s_payload_data[i] = static_cast<unsigned char>(0x30 + i);
    s_payload_data[c_ping_payload_size - 1] = 0;
}

void ping_packet::fill_const(std::uint16_t id) {
    header.type = 8;
    header.code = 0;
    header.checksum = 0;
    header.id = id;
    header.seq = 0;
    std::memcpy(data, s_payload_data, c_ping_payload_size);
    time = 0;
}

void ping_packet::fill_var(std::uint16_t seq) {
    header.checksum = 0;
    header.seq = seq;
    time = get_system_time();
    unsigned char bytes[sizeof(ping_packet)];
    std::memcpy(bytes, this, sizeof bytes);
    std::uint16_t words[sizeof(ping_packet) / 2];
    std::memcpy(words, bytes, sizeof words);
    header.checksum = ping_checksum(words, sizeof(ping_packet));
}

std::string ping_packet::to_string() const {
    return ssb("icmp_header{%s}, time=%d, data=%lx", header.to_string(), static_cast<std::int32_t>(time),
               static_cast<unsigned long>(payload_word<std::uint64_t>(data)))
        .to_std_string();
}

std::string ipv4_header::to_string() const {
    return ssb("hdr_length=%d, v=%d, tos=%d, tl=%d, id=%d, flags_offset=%d, TTL=%d, protocol=%d, checksum=%d",
               version_and_length & 0x0F, version_and_length >> 4, tos, total_length, id, flags_offset, ttl,
               protocol, checksum)
        .to_std_string();
}

bool recv_ping_packet::set_all(const unsigned char* bytes, unsigned n) {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    if (bytes == nullptr || n < c_recv_ping_packet_size) return false;
    std::memcpy(static_cast<void*>(this), bytes, c_recv_ping_packet_size);
    return true;
}

std::uint64_t recv_ping_packet::get_time() const { return payload_word<std::uint64_t>(time_bytes); }

bool recv_ping_packet::compare(const ping_packet& packet) const {
    if (icmp.type != c_icmp_echo_reply1 && icmp.type != c_icmp_echo_reply2) {
        ZB_LOG_CORE(warning, "Ping: wrong icmp type = %d (right types = %d or %d)", icmp.type, c_icmp_echo_reply1,
                    c_icmp_echo_reply2);
        return false;
    }
    if (icmp.code != packet.header.code) {
        ZB_LOG_CORE(warning, "Ping: wrong icmp code = %d (right code = %d)", icmp.code, packet.header.code);
        return false;
    }
    if (icmp.id != packet.header.id) {
        ZB_LOG_CORE(warning, "Ping: wrong process id = %d (right id = %d)", icmp.id, packet.header.id);
        return false;
    }
    if (icmp.seq != packet.header.seq) {
        ZB_LOG_CORE(warning, "Ping: wrong sequence = %d (right sequence = %d)", icmp.seq, packet.header.seq);
        return false;
    }
    if (std::memcmp(data, packet.data, c_ping_payload_size) != 0) {
        const std::uint32_t first = payload_word<std::uint32_t>(data);
        ZB_LOG_CORE(warning, "Ping: wrong data = %x", first);
        return false;
    }
    return true;
}

std::string recv_ping_packet::to_string() const {
    return ssb("ip_header{%s}, icmp_header{%s}, time=%d, data=%lx", ip.to_string(), icmp.to_string(),
               static_cast<std::int32_t>(get_time()),
               static_cast<unsigned long>(payload_word<std::uint64_t>(data)))
        .to_std_string();
}

}  // namespace zb::net
