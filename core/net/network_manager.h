#pragma once
// zb::net::network_manager: the process-wide network service, a thin layer
// over the BSD socket interface. It resolves a host and port into an address,
// opens, closes and reopens sockets described by caller-owned socket_info
// records, sends and receives bytes, waits for a socket to become ready,
// lists the host's own IPv4 addresses and checks whether a host answers ICMP
// echo requests.
//
// Every operation reports success as a bool (or the platform's integer
// result) and describes each failure in the log (module core). The manager
// takes no lock and owns no socket: each caller closes what it opened, and
// one record must not be used by two threads at once.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/ping_packet.h"
#include "core/net/socket_info.h"
#include "core/services/i_network_manager.h"

namespace zb::net {

class network_manager : public i_network_manager {
public:
    network_manager() = default;
    ~network_manager() override = default;
    network_manager(const network_manager&) = delete;
    network_manager& operator=(const network_manager&) = delete;

    bool init() override;
    // Marks the service as not initialized; open sockets are not touched.
    void clear() override;

    // Resolves the record's address and creates its socket; a TCP socket is
    // also connected. UDP and ICMP sockets name the destination on each send.
    bool open_socket(socket_info& info) override;
    // True at once for a record without socket; a failed close keeps the
    // descriptor in the record so the caller can retry.
    bool close_socket(socket_info& info) override;
    bool reopen_socket(socket_info& info) override;

    bool send_data(const socket_info& info, const std::string& data) override;
    bool send_data(const socket_info& info, const static_string_t<2042>& data) override;
    bool send_data(const socket_info& info, const std::vector<unsigned char>& data) override;
    // Sends all `size` bytes in one call; a short send is a failure.
    bool send_data(const socket_info& info, const char* data, std::uint64_t size) override;

    // Reads chunks of up to 2048 bytes into `out`. Another chunk is read
    // after one of at most 20 bytes or one whose leading IPv4 header has the
    // more-fragments flag set, so a caller that reads small messages sets a
    // receive time-out and accepts it. A failure for which
    // `accept_error(errno)` is true ends the read quietly. After a datagram
    // the record names the sender (address, host and port).
    bool receive_data(socket_info& info, std::vector<unsigned char>& out, bool (*accept_error)(int)) override;

    // Positive: ready; 0: timed out; -1: error (errno set).
    int wait_socket(int socket, std::uint64_t timeout_ms, bool read, bool write) override;

    // The IPv4 addresses the host's own name resolves to; `flag` is unused.
    bool get_my_ip(std::vector<std::string>& out, bool flag) override;

    // True when each of `count` echo requests to `host` got a matching reply.
    bool ping(const std::string& host, bool quiet, std::uint64_t count, std::uint64_t delay_ms) override;

    // Resolves the record's host and port for its kind into its address.
    bool get_address_info(socket_info& info);
    // setsockopt(SOL_SOCKET, option) with a time-out of timeout_ms.
    int set_socket_timeout(const int& socket, int option, std::uint64_t timeout_ms);
    // The calling thread's last system error number.
    int get_cur_error_code() const;

    // One echo and its reply; on success packet.time holds the round trip
    // in microseconds.
    bool ping_one(socket_info& target, ping_packet& packet, socket_info& reply, bool quiet, std::uint16_t seq);

    bool is_initialized() const { return m_initialized.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_initialized{false};
};

}  // namespace zb::net
