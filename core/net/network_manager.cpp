#include "core/net/network_manager.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/services/log.h"

namespace zb::net {

namespace {

constexpr std::size_t c_chunk_size = 2048;
// A reply shorter than an IPv4 header is taken as the start of a packet.
constexpr long c_short_chunk = 20;

// The address of a record as the socket calls expect it.
sockaddr_storage to_sockaddr(const socket_address_type& address) {
    sockaddr_storage result{};
    std::memcpy(&result, address.storage, socket_address_type::capacity);
    return result;
}

}  // namespace

bool network_manager::init() {
    clear();
    ping_packet::fill_payload_data();
    m_initialized.store(true, std::memory_order_release);
    return true;
}

void network_manager::clear() { m_initialized.store(false, std::memory_order_release); }

int network_manager::get_cur_error_code() const { return errno; }

bool network_manager::get_address_info(socket_info& info) {
    if (!is_initialized()) {
        ZB_LOG_CORE(warning, "Network service is not initialized (%s)", "get address_info");
        return false;
    }
    addrinfo hints{};
    hints.ai_family = info.desc.family;
    hints.ai_socktype = info.desc.type;
    hints.ai_protocol = info.desc.protocol;
    const char* node = nullptr;
    if (info.host.empty())
        hints.ai_flags = AI_PASSIVE;
    else
        node = info.host.c_str();
    // Raw sockets have no ports, and the resolver refuses any service name
    // for them.
    const std::string service = std::to_string(info.port);
    const char* service_name = info.desc.type == SOCK_RAW ? nullptr : service.c_str();

    addrinfo* list = nullptr;
    const int r = ::getaddrinfo(node, service_name, &hints, &list);
    if (r != 0) {
        ZB_LOG_CORE(warning, "Network: get_addr_info returns error: %d", r);
        return false;
    }
    bool found = false;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != info.desc.family || entry->ai_socktype != info.desc.type ||
            entry->ai_protocol != info.desc.protocol)
            continue;
        if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
        if (entry->ai_addr == nullptr || entry->ai_addrlen == 0) continue;
        info.address.set(entry->ai_addr, static_cast<std::uint32_t>(entry->ai_addrlen));
        found = true;
        break;
    }
    ::freeaddrinfo(list);
    return found;
}

bool network_manager::open_socket(socket_info& info) {
    if (!is_initialized()) {
        ZB_LOG_CORE(warning, "Network service is not initialized");
        return false;
    }
    if (!get_address_info(info)) {
        info.address.clear();
        ZB_LOG_CORE(error, "Network manager failed to get address by host: %s", info.host);
        return false;
    }
    const int fd = ::socket(info.desc.family, info.desc.type, info.desc.protocol);
    if (fd < 0) {
        const int error = errno;
        ZB_LOG_CORE(error, "Network socket creation failed with error: %d (%d).  Socket_data:%s", error, fd,
                    info.to_string());
        info.socket = -1;
        return false;
    }
    info.socket = fd;
    if (info.desc.is_tcp_mode()) {
        const sockaddr_storage target = to_sockaddr(info.address);
        const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&target), info.address.storage_len);
        if (r == -1) {
            const int error = errno;
            ZB_LOG_CORE(error, "Network socket connection failed with error: %d (%d).  Socket_data:%s", error, r,
                        info.to_string());
            close_socket(info);
            return false;
        }
    }
    return true;
}

bool network_manager::close_socket(socket_info& info) {
    if (info.socket == -1) return true;
    const int r = ::close(info.socket);
    if (r == -1) {
        const int error = errno;
        ZB_LOG_CORE(warning, "Network socket closing error: %d (%d).  Socket_data:%s", error, r, info.to_string());
        return false;
    }
    info.socket = -1;
    return true;
}

bool network_manager::reopen_socket(socket_info& info) {
    if (!close_socket(info)) return false;
    return open_socket(info);
}

bool network_manager::send_data(const socket_info& info, const std::string& data) {
    return send_data(info, data.data(), data.size());
}

bool network_manager::send_data(const socket_info& info, const static_string_t<2042>& data) {
    return send_data(info, data.c_str(), data.size());
}

bool network_manager::send_data(const socket_info& info, const std::vector<unsigned char>& data) {
    return send_data(info, reinterpret_cast<const char*>(data.data()), data.size());
}

bool network_manager::send_data(const socket_info& info, const char* data, std::uint64_t size) {
    if (!is_initialized()) {
        ZB_LOG_CORE(warning, "Network service is not initialized (%s)", "send_data");
        return false;
    }
    if (!info.is_usable()) {
        ZB_LOG_CORE(warning, "Sending: socket data is invalid: %s", info.to_string());
        return false;
    }
    // The whole size goes to the system call: cutting it to 32 bits would
    // send a part of the data and report success.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, SSIZE_MAX));
    // MSG_NOSIGNAL: a peer that has gone away must give an error, not end
    // the process with SIGPIPE.
    ssize_t sent;
    if (info.desc.is_udp_mode() || info.desc.is_icmp_mode()) {
        const sockaddr_storage target = to_sockaddr(info.address);
        sent = ::sendto(info.socket, data, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target),
                        info.address.storage_len);
    } else {
        sent = ::send(info.socket, data, n, MSG_NOSIGNAL);
    }
    if (sent == -1) {
        const int error = errno;
        ZB_LOG_CORE(error, "Network sending failed with error: %d (%d).  Socket_data:%s", error, -1,
                    info.to_string());
        errno = error;  // for the caller's own report
        return false;
    }
    if (static_cast<std::uint64_t>(sent) != size) {
        ZB_LOG_CORE(warning, "Network sending failed: sent_bytes(%lld) != data_size(%lld).  Socket_data:%s",
                    static_cast<long long>(sent), static_cast<long long>(n), info.to_string());
        return false;
    }
    return true;
}

bool network_manager::receive_data(socket_info& info, std::vector<unsigned char>& out, bool (*accept_error)(int)) {
    if (!is_initialized()) {
        ZB_LOG_CORE(warning, "Network service is not initialized (%s)", "receive data");
        return false;
    }
    if (info.socket == -1) {
        ZB_LOG_CORE(warning, "Receiving: socket data is invalid: %s", info.to_string());
        return false;
    }
    out.clear();
    const bool datagram = info.desc.is_udp_mode() || info.desc.is_icmp_mode();
    sockaddr_storage sender{};
    socklen_t sender_length = socket_address_type::capacity;
    std::vector<unsigned char> chunk;
    for (;;) {
        chunk.assign(c_chunk_size, 0);
        ssize_t r;
        if (datagram) {
            socklen_t length = socket_address_type::capacity;
            r = ::recvfrom(info.socket, chunk.data(), c_chunk_size, 0, reinterpret_cast<sockaddr*>(&sender), &length);
            if (r >= 0) sender_length = length;
        } else {
            r = ::recv(info.socket, chunk.data(), c_chunk_size, 0);
        }
        if (r == 0) break;
        if (r < 0) {
            const int error = errno;
            if (accept_error != nullptr && accept_error(error)) break;
            ZB_LOG_CORE(warning, "Received data failed with error: %d (%d).  Socket_data:%s", error,
                        static_cast<int>(r), info.to_string());
            errno = error;  // for the caller's own report
            return false;
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + r);
        // Read on while the data may be an incomplete IPv4 packet: shorter
        // than a header, or with the more-fragments flag of its header set.
        const bool more = r <= c_short_chunk || (chunk[6] & 0x20) != 0;
        if (!more) break;
    }
    if (out.empty()) return false;

    socket_address_type from;
    from.set(&sender, std::min<std::uint32_t>(sender_length, socket_address_type::capacity));
    if (from.is_valid()) {
        info.address = from;
        info.fill_host_and_port_from_address();
    }
    return true;
}

int network_manager::wait_socket(int socket, std::uint64_t timeout_ms, bool read, bool write) {
    if (socket < 0) {
        errno = EBADF;
        return -1;
    }
    pollfd entry{};
    entry.fd = socket;
    entry.events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
    // poll takes an int of milliseconds; longer waits go in slices.
    std::uint64_t remaining = timeout_ms;
    for (;;) {
        const int slice = remaining > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(remaining);
        entry.revents = 0;
        const int r = ::poll(&entry, 1, slice);
        if (r < 0) return -1;
        if (r > 0) {
            if ((entry.revents & POLLNVAL) != 0) {
                errno = EBADF;
                return -1;
            }
            return r;
        }
        remaining -= static_cast<std::uint64_t>(slice);
        if (remaining == 0) return 0;
    }
}

bool network_manager::get_my_ip(std::vector<std::string>& out, bool flag) {
    out.clear();
    char name[1000] = {};
    if (::gethostname(name, 999) != 0) return false;

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;  // one entry per address
    addrinfo* list = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
    int index = 0;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next, ++index) {
        if (entry->ai_family != AF_INET || entry->ai_addr == nullptr) continue;
        sockaddr_in v4{};
        std::memcpy(&v4, entry->ai_addr, std::min<std::size_t>(sizeof v4, entry->ai_addrlen));
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) == nullptr) {
            ZB_LOG_CORE(warning, "Cannot get my ip: <ip_string> is null (%d).", index);
            break;
        }
        if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
    }
    ::freeaddrinfo(list);
    return !out.empty();
}

int network_manager::set_socket_timeout(const int& socket, int option, std::uint64_t timeout_ms) {
    // The millisecond remainder is kept: a sub-second time-out cut to zero
    // would mean "wait forever".
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(timeout_ms / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((timeout_ms % 1000) * 1000);
    return ::setsockopt(socket, SOL_SOCKET, option, &timeout, sizeof timeout);
}

}  // namespace zb::net
