#pragma once
// Loopback peers for the network tests, written straight on the socket
// interface so they do not depend on the code under test. Every blocking
// call has a time-out, so a fault fails a test instead of hanging it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zb::net::testing {

inline sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline void set_receive_timeout(int fd, int ms) {
    timeval timeout{};
    timeout.tv_sec = ms / 1000;
    timeout.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

// The port the kernel gave a socket bound to port 0.
inline std::uint16_t bound_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A UDP socket on 127.0.0.1 with a free port.
class udp_peer {
public:
    udp_peer() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        const sockaddr_in address = loopback_address(0);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        m_port = bound_port(m_fd);
        set_receive_timeout(m_fd, 2000);
    }
    ~udp_peer() {
        if (m_fd >= 0) ::close(m_fd);
    }
    udp_peer(const udp_peer&) = delete;
    udp_peer& operator=(const udp_peer&) = delete;

    std::uint16_t port() const { return m_port; }
    int fd() const { return m_fd; }

    // One datagram (empty after the time-out); remembers its sender.
    std::vector<unsigned char> receive() {
        std::vector<unsigned char> buffer(65536);
        m_sender_length = sizeof m_sender;
        const ssize_t r =
            ::recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&m_sender), &m_sender_length);
        buffer.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
        return buffer;
    }
    // Sends to the sender of the last datagram received.
    bool reply(const std::vector<unsigned char>& bytes) {
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&m_sender),
                        m_sender_length) == static_cast<ssize_t>(bytes.size());
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
    sockaddr_in m_sender{};
    socklen_t m_sender_length = 0;
};

// A TCP listener on 127.0.0.1 with a free port.
class tcp_listener {
public:
    tcp_listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const sockaddr_in address = loopback_address(0);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        m_port = bound_port(m_fd);
        set_receive_timeout(m_fd, 2000);  // bounds accept as well
    }
    ~tcp_listener() { close(); }
    tcp_listener(const tcp_listener&) = delete;
    tcp_listener& operator=(const tcp_listener&) = delete;

    std::uint16_t port() const { return m_port; }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    // The accepted connection (with a receive time-out), or -1.
    int accept() {
        const int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd >= 0) set_receive_timeout(fd, 2000);
        return fd;
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

}  // namespace zb::net::testing
