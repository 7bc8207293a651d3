#pragma once
// zb::logs::syslog_sender: carries log lines to a remote syslog server as UDP
// datagrams. It holds the description of its socket and lets the process's
// network manager open, use and close it.
//
// Wire format: the body "[tarviner^<app>][pid:<pid, 5 columns>]_<line>" (cut
// after 2042 characters) goes out in datagrams "<priority>piece" of at most
// 895 body characters each, priority = 8 + level (facility user), with no
// terminating zero and no newline.

#include <cstdint>
#include <string>

#include "core/base/static_string.h"
#include "core/net/socket_info.h"

namespace zb::logs {

class syslog_sender {
public:
    static constexpr const char* c_tag_prefix = "tarviner^";
    static constexpr int c_default_port = 514;
    static constexpr unsigned c_piece_size = 895;

    syslog_sender();
    // Does not close the socket: the log manager closes it first.
    ~syslog_sender();
    syslog_sender(const syslog_sender&) = delete;
    syslog_sender& operator=(const syslog_sender&) = delete;

    // Opens a UDP socket to host:port (port 514 when port is not positive).
    // An open socket is closed first, so every successful call opens anew.
    bool init(const std::string& host, int port);
    // Clears ready; false when there is no socket to close.
    bool close();
    // Copies the socket record into out; true while the socket is open.
    bool get_status(net::socket_info& out) const;

    bool send(int level, const static_string_t<2042>& text);
    bool send(int level, const std::string& text);
    // text is zero-terminated; size only tells whether it is empty.
    bool send_inner(int level, const char* text, unsigned long long size);

private:
    net::socket_info m_socket;
    std::int32_t m_process_id = -1;
    std::string m_app_name;
    bool m_ready = false;
};

}  // namespace zb::logs
