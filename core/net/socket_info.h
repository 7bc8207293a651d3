#pragma once
// Socket records of the network service.
//
// A caller describes each socket with a zb::net::socket_info record that it
// owns and passes to every operation of the network manager; the manager
// keeps no list of sockets. The record holds the descriptor, the host and
// port to resolve, the resolved (or, after a receive, the sender's) address
// and the kind of socket (family, type, protocol).

#include <cstdint>
#include <string>

namespace zb::net {

// The kind of a socket: address family, socket type and IP protocol, as the
// platform's socket interface numbers them. All three 0 means "not set".
struct socket_desc {
    std::int32_t family = 0;
    std::int32_t type = 0;
    std::int32_t protocol = 0;

    static socket_desc default_udp();   // IPv4 datagram, UDP
    static socket_desc default_tcp();   // IPv4 stream, TCP
    static socket_desc default_icmp();  // IPv4 raw, ICMP

    bool is_udp_mode() const;
    bool is_tcp_mode() const;
    bool is_icmp_mode() const;  // raw with ICMP or ICMPv6

    static const char* family_to_str(int family);
    static const char* type_to_str(int type);
    static const char* protocol_to_str(int protocol);

    // "family=%d(%s), type=%d(%s), protocol=%d(%s)"
    std::string to_string() const;
};

// A socket address as the socket interface returns it (IPv4 or IPv6),
// byte for byte, with the count of meaningful bytes (0: no address).
struct socket_address_type {
    static constexpr std::uint32_t capacity = 32;

    alignas(8) unsigned char storage[capacity];
    std::uint32_t storage_len = 0;

    socket_address_type() { clear(); }
    socket_address_type(const socket_address_type& other) { assign(other); }
    socket_address_type& operator=(const socket_address_type& other) {
        if (this != &other) assign(other);
        return *this;
    }

    void clear();
    // Clears, then keeps the first min(n, 32) bytes.
    void set(const void* bytes, std::uint32_t n);
    // Has a length and at least one non-zero byte.
    bool is_valid() const;

    int get_family() const;
    // The port in host byte order; 0 for a family without ports.
    std::uint16_t get_port() const;
    // Dotted IPv4, eight full groups of hexadecimal IPv6, else "[none]".
    std::string get_ip_str() const;
    // The host name found by a reverse lookup, "[none]" when it fails.
    std::string get_host() const;
    // "fam=%d, port=%d, ip=%s, host='%s'"
    std::string to_string() const;
    // Compares the address bytes of this address's family (ports ignored);
    // false for a family other than IPv4 and IPv6.
    bool compare_address(const socket_address_type& other) const;

private:
    void assign(const socket_address_type& other);
};

// The caller-owned socket record.
struct socket_info {
    std::int32_t socket = -1;     // descriptor, -1: none
    std::string host;             // name or numeric address; empty: any local address
    std::uint16_t port = 65535;   // host byte order; 65535: not set
    socket_address_type address;  // resolved address, or the sender's after a receive
    socket_desc desc;

    // Descriptor -1, the given host, port and kind, no address.
    void init(const std::string& new_host, std::uint16_t new_port, const socket_desc& new_desc);

    // "{ host='%s', port=%d, desc{%s}, ip=%s, socket=%d }"
    std::string to_string() const;

    // Names the record after its address (host by reverse lookup, port);
    // false when the address is not valid.
    bool fill_host_and_port_from_address();

    // Open, with host, port, address and kind all set: required for sending.
    bool is_usable() const;

    bool operator==(const socket_info& other) const;
    bool operator!=(const socket_info& other) const { return !(*this == other); }
};

}  // namespace zb::net
