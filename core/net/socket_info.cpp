#include "core/net/socket_info.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "core/base/ssb.h"

namespace zb::net {

// ---- socket_desc ----------------------------------------------------------

socket_desc socket_desc::default_udp() { return {AF_INET, SOCK_DGRAM, IPPROTO_UDP}; }
socket_desc socket_desc::default_tcp() { return {AF_INET, SOCK_STREAM, IPPROTO_TCP}; }
socket_desc socket_desc::default_icmp() { return {AF_INET, SOCK_RAW, IPPROTO_ICMP}; }

bool socket_desc::is_udp_mode() const { return type == SOCK_DGRAM && protocol == IPPROTO_UDP; }
bool socket_desc::is_tcp_mode() const { return type == SOCK_STREAM && protocol == IPPROTO_TCP; }
bool socket_desc::is_icmp_mode() const {
    return type == SOCK_RAW && (protocol == IPPROTO_ICMP || protocol == IPPROTO_ICMPV6);
}

const char* socket_desc::family_to_str(int family) {
    switch (family) {
        case AF_UNSPEC: return "unspecified";
        case AF_UNIX: return "unix_local";
        case AF_INET: return "inet_v4";
        case AF_INET6: return "inet_v6";
        default: break;
    }
    // These two are named by number, whatever the platform calls them.
    if (family == 32) return "bluetooth";
    if (family == 34) return "Hyper-V";
    return "*";
}

const char* socket_desc::type_to_str(int type) {
    switch (type) {
        case 0: return "unknown";
        case SOCK_STREAM: return "stream";
        case SOCK_DGRAM: return "datagram";
        case SOCK_RAW: return "raw";
        case SOCK_RDM: return "reliably-delivered_message";
        case SOCK_SEQPACKET: return "sequenced_packet_stream";
        default: return "-";
    }
}

const char* socket_desc::protocol_to_str(int protocol) {
    switch (protocol) {
        case 0: return "Hop-by-Hop_v6";
        case 1: return "ICMP";
        case 4: return "IP_v4";
        case 6: return "TCP";
        case 17: return "UDP";
        case 22: return "IDP";
        case 27: return "RDP";
        case 41: return "IP_v6";
        default: return "#";
    }
}

std::string socket_desc::to_string() const {
    return ssb("family=%d(%s), type=%d(%s), protocol=%d(%s)", family, family_to_str(family), type,
               type_to_str(type), protocol, protocol_to_str(protocol))
        .to_std_string();
}

// ---- socket_address_type --------------------------------------------------

void socket_address_type::clear() {
    std::memset(storage, 0, capacity);
    storage_len = 0;
}

void socket_address_type::set(const void* bytes, std::uint32_t n) {
    clear();
    if (bytes == nullptr) return;
    const std::uint32_t m = n < capacity ? n : capacity;
    std::memcpy(storage, bytes, m);
    storage_len = m;
}

void socket_address_type::assign(const socket_address_type& other) {
    set(other.storage, other.storage_len);
}

bool socket_address_type::is_valid() const {
    if (storage_len == 0) return false;
    for (unsigned char byte : storage)
        if (byte != 0) return true;
    return false;
}

int socket_address_type::get_family() const {
    sockaddr address{};
    static_assert(sizeof(sockaddr) <= capacity);
    std::memcpy(&address, storage, sizeof address);
    return address.sa_family;
}

std::uint16_t socket_address_type::get_port() const {
    static_assert(sizeof(sockaddr_in6) <= capacity);
    switch (get_family()) {
        case AF_INET: {
            sockaddr_in v4{};
            std::memcpy(&v4, storage, sizeof v4);
            return ntohs(v4.sin_port);
        }
        case AF_INET6: {
            sockaddr_in6 v6{};
            std::memcpy(&v6, storage, sizeof v6);
            return ntohs(v6.sin6_port);
        }
        default: return 0;
    }
}

std::string socket_address_type::get_ip_str() const {
    switch (get_family()) {
        case AF_INET: {
            sockaddr_in v4{};
            std::memcpy(&v4, storage, sizeof v4);
            unsigned char b[4];
            std::memcpy(b, &v4.sin_addr, 4);
            return ssb("%d.%d.%d.%d", b[0], b[1], b[2], b[3]).to_std_string();
        }
        case AF_INET6: {
            sockaddr_in6 v6{};
            std::memcpy(&v6, storage, sizeof v6);
            unsigned char b[16];
            std::memcpy(b, &v6.sin6_addr, 16);
            return ssb("%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x", b[0], b[1], b[2],
                       b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15])
                .to_std_string();
        }
        default: return "[none]";
    }
}

std::string socket_address_type::get_host() const {
    const int family = get_family();
    const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : family == AF_INET6 ? sizeof(sockaddr_in6) : 0;
    sockaddr_storage address{};
    std::memcpy(&address, storage, capacity);
    char host[1025] = {};
    char service[32] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service, sizeof service,
                    NI_NUMERICSERV) != 0)
        return "[none]";
    return host;
}

std::string socket_address_type::to_string() const {
    return ssb("fam=%d, port=%d, ip=%s, host='%s'", get_family(), static_cast<int>(get_port()), get_ip_str(),
               get_host())
        .to_std_string();
}

bool socket_address_type::compare_address(const socket_address_type& other) const {
    switch (get_family()) {
        case AF_INET: {
            sockaddr_in a{}, b{};
            std::memcpy(&a, storage, sizeof a);
            std::memcpy(&b, other.storage, sizeof b);
            return std::memcmp(&a.sin_addr, &b.sin_addr, sizeof a.sin_addr) == 0;
        }
        case AF_INET6: {
            sockaddr_in6 a{}, b{};
            std::memcpy(&a, storage, sizeof a);
            std::memcpy(&b, other.storage, sizeof b);
            return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
        }
        default: return false;
    }
}

// ---- socket_info ----------------------------------------------------------

void socket_info::init(const std::string& new_host, std::uint16_t new_port, const socket_desc& new_desc) {
    socket = -1;
    host = new_host;
    port = new_port;
    address.clear();
    desc = new_desc;
}

std::string socket_info::to_string() const {
    return ssb("{ host='%s', port=%d, desc{%s}, ip=%s, socket=%d }", host, static_cast<int>(port), desc.to_string(),
               address.get_ip_str(), socket)
        .to_std_string();
}

bool socket_info::fill_host_and_port_from_address() {
    if (!address.is_valid()) return false;
    host = address.get_host();
    port = address.get_port();
    return true;
}

bool socket_info::is_usable() const {
    return socket != -1 && !host.empty() && port != 65535 && address.is_valid() && desc.family != 0 &&
           desc.type != 0 && desc.protocol != 0;
}

bool socket_info::operator==(const socket_info& other) const {
    // Two records without an address have equal addresses; the byte
    // comparison alone would make such a record unequal to itself.
    const bool same_address = address.compare_address(other.address) ||
                              (!address.is_valid() && !other.address.is_valid());
    return socket == other.socket && host == other.host && port == other.port && same_address &&
           desc.family == other.desc.family && desc.type == other.desc.type && desc.protocol == other.desc.protocol;
}

}  // namespace zb::net
