/*
 * Declares socket access without state of its own: one socket_info record goes through open, send,
 * receive and close, and init and clear bracket that use. zb::finish_services calls clear after
 * the threads have been destroyed and before the log manager is.
 */
#pragma once
// Network access: sockets described by caller-owned socket_info records.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/static_string.h"
#include "core/services/types.h"

namespace zb::net {

class i_network_manager {
public:
    virtual bool init() = 0;
    virtual void clear() = 0;
    virtual bool open_socket(socket_info& info) = 0;
    virtual bool close_socket(socket_info& info) = 0;
    virtual bool reopen_socket(socket_info& info) = 0;
    virtual bool send_data(const socket_info& info, const std::string& data) = 0;
    virtual bool send_data(const socket_info& info, const static_string_t<2042>& data) = 0;
    virtual bool send_data(const socket_info& info, const std::vector<unsigned char>& data) = 0;
    virtual bool send_data(const socket_info& info, const char* data, std::uint64_t size) = 0;
    // accept_error is a plain function pointer, so a lambda passed here must capture nothing.
    virtual bool receive_data(socket_info& info, std::vector<unsigned char>& out, bool (*accept_error)(int)) = 0;
    virtual int wait_socket(int socket, std::uint64_t timeout_ms, bool read, bool write) = 0;
    virtual bool get_my_ip(std::vector<std::string>& out, bool flag) = 0;
    virtual bool ping(const std::string& host, bool quiet, std::uint64_t count, std::uint64_t delay_ms) = 0;
    virtual ~i_network_manager() = default;
};

}  // namespace zb::net
