// The echo check of the network manager: ICMP echo requests over a raw IPv4
// socket, each matched against its reply.

#include <linux/icmp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/net/network_manager.h"
#include "core/services/log.h"

namespace zb::net {

namespace {

constexpr std::uint64_t c_wait_reply_ms = 900;

bool accept_receive_timeout(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// A raw ICMP socket receives every ICMP message the host takes in; on the
// loopback device that includes our own echo requests, which would be read
// in place of the replies. Let the kernel pass only echo replies (types
// above 31 cannot be filtered and always pass).
void pass_only_echo_replies(int socket) {
    icmp_filter filter{};
    filter.data = ~(1u << c_icmp_echo_reply1);
    ::setsockopt(socket, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
}

}  // namespace

bool network_manager::ping(const std::string& host, bool quiet, std::uint64_t count, std::uint64_t delay_ms) {
    socket_info target;
    target.init(host, 0, socket_desc::default_icmp());
    socket_info reply;
    reply.init("", 0, socket_desc::default_icmp());

    if (!open_socket(target)) return false;
    reply.socket = target.socket;

    const int timeout_sec = static_cast<int>(c_receive_timeout_ms / 1000);
    const struct {
        int option;
        const char* name;
    } timeouts[] = {{SO_RCVTIMEO, "SO_RCVTIMEO, receive timeout"}, {SO_SNDTIMEO, "SO_SNDTIMEO, send timeout"}};
    for (const auto& timeout : timeouts) {
        if (set_socket_timeout(target.socket, timeout.option, c_receive_timeout_ms) != 0) {
            const int error = errno;
            if (!quiet)
                ZB_LOG_CORE(error, "Setting socket option (%s) failed: %d,   value = %d (seconds)", timeout.name,
                            error, timeout_sec);
            close_socket(target);
            return false;
        }
    }
    pass_only_echo_replies(target.socket);

    const auto id = static_cast<std::uint16_t>(user_and_system_info().get_cur_process_id() & 0xFFFFu);
    ping_packet packet{};
    packet.fill_const(id);

    wait_socket(target.socket, c_wait_reply_ms, true, true);

    std::uint64_t successes = 0;
    for (std::uint64_t seq = 0; seq < count; ++seq) {
        if (ping_one(target, packet, reply, quiet, static_cast<std::uint16_t>(seq))) ++successes;
        if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    }
    close_socket(target);
    return successes == count;
}

bool network_manager::ping_one(socket_info& target, ping_packet& packet, socket_info& reply, bool quiet,
                               std::uint16_t seq) {
    packet.fill_var(seq);
    if (!send_data(target, reinterpret_cast<const char*>(&packet), sizeof packet)) {
        const int error = errno;
        if (!quiet) ZB_LOG_CORE(error, "Ping: data sending error: %d,   pack{ %s }", error, packet.to_string());
        return false;
    }

    const int ready = wait_socket(target.socket, c_wait_reply_ms, true, false);
    if (ready == 0) return false;
    if (ready < 0) {
        const int error = errno;
        ZB_LOG_CORE(error, "Waiting data from socket failed: %d", error);
        return false;
    }

    std::vector<unsigned char> bytes;
    const bool received = receive_data(reply, bytes, accept_receive_timeout);
    const int receive_error = errno;
    const std::uint64_t received_at = get_system_time();
    if (!received) {
        if (!quiet) ZB_LOG_CORE(error, "Ping: data receiving error: %d", receive_error);
        return false;
    }

    if (!reply.is_usable() ||
        (reply.host != target.host && !reply.address.compare_address(target.address))) {
        if (!quiet) ZB_LOG_CORE(warning, "Ping: received socket info is invalid: %s", reply.to_string());
        return false;
    }

    if (bytes.size() < c_recv_ping_packet_size) {
        const int n = static_cast<int>(bytes.size());
        ZB_LOG_CORE(warning, "Ping: too few bytes in received packet = %d,   min = %d", n,
                    static_cast<int>(c_recv_ping_packet_size));
        return false;
    }

    recv_ping_packet answer{};
    answer.set_all(bytes.data(), static_cast<unsigned>(bytes.size()));
    if (!answer.compare(packet)) {
        if (!quiet) ZB_LOG_CORE(warning, "Ping: received data is invalid.");
        return false;
    }
    packet.time = received_at - packet.time;
    return true;
}

}  // namespace zb::net
