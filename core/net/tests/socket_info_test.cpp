#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

#include "core/net/socket_info.h"

namespace {

using zb::net::socket_address_type;
using zb::net::socket_desc;
using zb::net::socket_info;

socket_address_type ipv4_address(const char* ip, std::uint16_t port) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    inet_pton(AF_INET, ip, &v4.sin_addr);
    socket_address_type address;
    address.set(&v4, sizeof v4);
    return address;
}

socket_address_type ipv6_address(const char* ip, std::uint16_t port) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    inet_pton(AF_INET6, ip, &v6.sin6_addr);
    socket_address_type address;
    address.set(&v6, sizeof v6);
    return address;
}

struct mode_case {
    socket_desc desc;
    bool udp, tcp, icmp;
};

TEST(socket_desc, factories_and_mode_predicates) {
    const mode_case cases[] = {
        {socket_desc::default_udp(), true, false, false},
        {socket_desc::default_tcp(), false, true, false},
        {socket_desc::default_icmp(), false, false, true},
        {{AF_INET6, SOCK_RAW, 58}, false, false, true},
        {{AF_INET6, SOCK_DGRAM, 17}, true, false, false},
        {{AF_INET, SOCK_DGRAM, 6}, false, false, false},
        {{AF_INET, SOCK_RAW, 17}, false, false, false},
        {{}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desc.to_string());
        EXPECT_EQ(c.desc.is_udp_mode(), c.udp);
        EXPECT_EQ(c.desc.is_tcp_mode(), c.tcp);
        EXPECT_EQ(c.desc.is_icmp_mode(), c.icmp);
    }
    EXPECT_EQ(socket_desc::default_icmp().family, AF_INET);
    EXPECT_EQ(socket_desc::default_tcp().family, AF_INET);
}

TEST(socket_desc, names_of_families_types_and_protocols) {
    const std::pair<int, const char*> families[] = {{AF_UNSPEC, "unspecified"}, {AF_UNIX, "unix_local"},
                                                    {AF_INET, "inet_v4"},       {AF_INET6, "inet_v6"},
                                                    {32, "bluetooth"},          {34, "Hyper-V"},
                                                    {99, "*"}};
    for (const auto& [value, name] : families) EXPECT_STREQ(socket_desc::family_to_str(value), name) << value;

    const std::pair<int, const char*> types[] = {{0, "unknown"},
                                                 {SOCK_STREAM, "stream"},
                                                 {SOCK_DGRAM, "datagram"},
                                                 {SOCK_RAW, "raw"},
                                                 {SOCK_RDM, "reliably-delivered_message"},
                                                 {SOCK_SEQPACKET, "sequenced_packet_stream"},
                                                 {77, "-"}};
    for (const auto& [value, name] : types) EXPECT_STREQ(socket_desc::type_to_str(value), name) << value;

    const std::pair<int, const char*> protocols[] = {{0, "Hop-by-Hop_v6"}, {1, "ICMP"}, {4, "IP_v4"}, {6, "TCP"},
                                                     {17, "UDP"},          {22, "IDP"}, {27, "RDP"}, {41, "IP_v6"},
                                                     {58, "#"}};
    for (const auto& [value, name] : protocols) EXPECT_STREQ(socket_desc::protocol_to_str(value), name) << value;

    EXPECT_EQ(socket_desc::default_udp().to_string(), "family=2(inet_v4), type=2(datagram), protocol=17(UDP)");
}

TEST(socket_address_type, reads_family_port_and_text_of_ipv4_and_ipv6) {
    const socket_address_type v4 = ipv4_address("192.168.1.20", 8080);
    EXPECT_TRUE(v4.is_valid());
    EXPECT_EQ(v4.storage_len, sizeof(sockaddr_in));
    EXPECT_EQ(v4.get_family(), AF_INET);
    EXPECT_EQ(v4.get_port(), 8080);
    EXPECT_EQ(v4.get_ip_str(), "192.168.1.20");

    // IPv6 prints eight full groups, never shortened.
    const socket_address_type loop6 = ipv6_address("::1", 443);
    EXPECT_EQ(loop6.get_family(), AF_INET6);
    EXPECT_EQ(loop6.get_port(), 443);
    EXPECT_EQ(loop6.get_ip_str(), "0000:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(ipv6_address("2001:db8::ff00:42:8329", 0).get_ip_str(), "2001:0db8:0000:0000:0000:ff00:0042:8329");

    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::strcpy(local.sun_path, "/tmp/x");
    socket_address_type other;
    other.set(&local, 20);
    EXPECT_TRUE(other.is_valid());
    EXPECT_EQ(other.get_ip_str(), "[none]");
    EXPECT_EQ(other.get_port(), 0);
    EXPECT_EQ(other.get_host(), "[none]");
}

TEST(socket_address_type, validity_needs_a_length_and_a_non_zero_byte) {
    socket_address_type empty;
    EXPECT_FALSE(empty.is_valid());

    const unsigned char zeros[16] = {};
    socket_address_type all_zero;
    all_zero.set(zeros, sizeof zeros);
    EXPECT_EQ(all_zero.storage_len, 16u);
    EXPECT_FALSE(all_zero.is_valid());

    socket_address_type no_length = ipv4_address("10.0.0.1", 1);
    no_length.set(no_length.storage, 0);
    EXPECT_FALSE(no_length.is_valid());

    // More than the capacity keeps only the first 32 bytes.
    unsigned char long_bytes[40];
    std::memset(long_bytes, 7, sizeof long_bytes);
    socket_address_type cut;
    cut.set(long_bytes, sizeof long_bytes);
    EXPECT_EQ(cut.storage_len, 32u);
}

TEST(socket_address_type, assignment_leaves_no_bytes_of_a_longer_previous_address) {
    socket_address_type address = ipv6_address("2001:db8::1", 9);
    address = ipv4_address("10.1.2.3", 7);
    EXPECT_EQ(address.storage_len, sizeof(sockaddr_in));
    for (unsigned i = sizeof(sockaddr_in); i < socket_address_type::capacity; ++i)
        EXPECT_EQ(address.storage[i], 0) << "byte " << i;
    EXPECT_EQ(address.get_ip_str(), "10.1.2.3");
    EXPECT_EQ(address.get_port(), 7);

    const socket_address_type copy(address);
    EXPECT_EQ(std::memcmp(copy.storage, address.storage, socket_address_type::capacity), 0);
}

TEST(socket_address_type, compare_address_looks_at_address_bytes_only) {
    EXPECT_TRUE(ipv4_address("127.0.0.1", 1).compare_address(ipv4_address("127.0.0.1", 2)));
    EXPECT_FALSE(ipv4_address("127.0.0.1", 1).compare_address(ipv4_address("127.0.0.2", 1)));
    EXPECT_TRUE(ipv6_address("fe80::1", 1).compare_address(ipv6_address("fe80::1", 5)));
    EXPECT_FALSE(ipv6_address("fe80::1", 1).compare_address(ipv6_address("fe80::2", 1)));
    socket_address_type none;
    EXPECT_FALSE(none.compare_address(none));
}

TEST(socket_address_type, loopback_has_a_host_name) {
    const socket_address_type loop = ipv4_address("127.0.0.1", 80);
    const std::string host = loop.get_host();
    EXPECT_FALSE(host.empty());
    EXPECT_NE(host, "[none]");
    EXPECT_EQ(loop.to_string(), "fam=2, port=80, ip=127.0.0.1, host='" + host + "'");
}

TEST(socket_info, fresh_record_and_its_text) {
    const socket_info info;
    EXPECT_EQ(info.socket, -1);
    EXPECT_TRUE(info.host.empty());
    EXPECT_EQ(info.port, 65535);
    EXPECT_EQ(info.address.storage_len, 0u);
    EXPECT_EQ(info.to_string(),
              "{ host='', port=65535, desc{family=0(unspecified), type=0(unknown), protocol=0(Hop-by-Hop_v6)}, "
              "ip=[none], socket=-1 }");
}

TEST(socket_info, init_resets_descriptor_and_address) {
    socket_info info;
    info.socket = 12;
    info.address = ipv4_address("10.0.0.1", 5);
    info.init("example", 514, socket_desc::default_udp());
    EXPECT_EQ(info.socket, -1);
    EXPECT_EQ(info.host, "example");
    EXPECT_EQ(info.port, 514);
    EXPECT_FALSE(info.address.is_valid());
    EXPECT_TRUE(info.desc.is_udp_mode());
    EXPECT_EQ(info.to_string(),
              "{ host='example', port=514, desc{family=2(inet_v4), type=2(datagram), protocol=17(UDP)}, ip=[none], "
              "socket=-1 }");
}

TEST(socket_info, fill_host_and_port_needs_a_valid_address) {
    socket_info info;
    info.init("kept", 10, socket_desc::default_udp());
    EXPECT_FALSE(info.fill_host_and_port_from_address());
    EXPECT_EQ(info.host, "kept");
    EXPECT_EQ(info.port, 10);

    info.address = ipv4_address("127.0.0.1", 4321);
    EXPECT_TRUE(info.fill_host_and_port_from_address());
    EXPECT_EQ(info.port, 4321);
    EXPECT_EQ(info.host, info.address.get_host());
}

TEST(socket_info, usable_only_with_every_field_set) {
    socket_info usable;
    usable.init("127.0.0.1", 0, socket_desc::default_udp());  // port 0 is a real port
    usable.socket = 3;
    usable.address = ipv4_address("127.0.0.1", 0);
    EXPECT_TRUE(usable.is_usable());

    struct breaker {
        const char* name;
        void (*apply)(socket_info&);
    };
    const breaker breakers[] = {
        {"no socket", [](socket_info& i) { i.socket = -1; }},
        {"no host", [](socket_info& i) { i.host.clear(); }},
        {"port unset", [](socket_info& i) { i.port = 65535; }},
        {"no address", [](socket_info& i) { i.address.clear(); }},
        {"no family", [](socket_info& i) { i.desc.family = 0; }},
        {"no type", [](socket_info& i) { i.desc.type = 0; }},
        {"no protocol", [](socket_info& i) { i.desc.protocol = 0; }},
    };
    for (const auto& b : breakers) {
        socket_info broken = usable;
        b.apply(broken);
        EXPECT_FALSE(broken.is_usable()) << b.name;
    }
    EXPECT_FALSE(socket_info().is_usable());
}

TEST(socket_info, equality_compares_every_field_and_is_reflexive_without_address) {
    EXPECT_TRUE(socket_info() == socket_info());

    socket_info a;
    a.init("h", 7, socket_desc::default_tcp());
    a.socket = 5;
    a.address = ipv4_address("10.0.0.1", 7);
    EXPECT_TRUE(a == a);

    socket_info other_port_in_address = a;
    other_port_in_address.address = ipv4_address("10.0.0.1", 8);
    EXPECT_TRUE(a == other_port_in_address);

    struct change {
        const char* name;
        void (*apply)(socket_info&);
    };
    const change changes[] = {
        {"socket", [](socket_info& i) { i.socket = 6; }},
        {"host", [](socket_info& i) { i.host = "g"; }},
        {"port", [](socket_info& i) { i.port = 8; }},
        {"address", [](socket_info& i) { i.address = ipv4_address("10.0.0.2", 7); }},
        {"no address", [](socket_info& i) { i.address.clear(); }},
        {"family", [](socket_info& i) { i.desc.family = AF_INET6; }},
        {"type", [](socket_info& i) { i.desc.type = SOCK_DGRAM; }},
        {"protocol", [](socket_info& i) { i.desc.protocol = 17; }},
    };
    for (const auto& c : changes) {
        socket_info b = a;
        c.apply(b);
        EXPECT_FALSE(a == b) << c.name;
        EXPECT_TRUE(a != b) << c.name;
    }
}

}  // namespace
