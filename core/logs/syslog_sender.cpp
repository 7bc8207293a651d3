/*
 * Turns one log line into one or more UDP datagrams, which leave through the network manager of
 * the global root. A successful init() leaves an open socket record, the process id and the
 * application name in the members. Both send() overloads meet in send_inner(), which sends nothing
 * until init() has succeeded. After close() the sender stays silent until the next successful
 * init().
 */
#include "core/logs/syslog_sender.h"

#include <cstring>

#include "core/base/system_info.h"
#include "core/services/log.h"

namespace zb::logs {

namespace {

// Looked up anew on each use rather than kept, so callers must handle null, which comes back when
// there is no global root.
net::i_network_manager* network() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->network_manager() : nullptr;
}

std::string application_name() {
    global_root* root = global_root::s_instance;
    i_application* application = root != nullptr ? root->application() : nullptr;
    return application != nullptr ? application->get_app_name() : std::string();
}

}  // namespace

syslog_sender::syslog_sender() = default;

syslog_sender::~syslog_sender() = default;

bool syslog_sender::init(const std::string& host, int port) {
    if (host.empty()) {
        ZB_LOG_CORE(error, "Syslog sender cannot be initialized: host empty.");
        return false;
    }
    net::socket_info record;
    record.init(host, static_cast<std::uint16_t>(port > 0 ? port : c_default_port), net::socket_desc::default_udp());
    // Must run before m_socket is overwritten below, since that record is what close() hands to
    // the network manager.
    if (m_ready) close();

    m_process_id = static_cast<std::int32_t>(user_and_system_info().get_cur_process_id());
    m_app_name = application_name();

    m_socket = record;
    net::i_network_manager* manager = network();
    if (manager != nullptr && manager->open_socket(m_socket)) {
        m_ready = true;
        return true;
    }
    ZB_LOG_CORE(error, "Syslog sender cannot open socket.  Socket_data: %s", m_socket.to_string());
    return false;
}

bool syslog_sender::close() {
    m_ready = false;
    if (m_socket.socket == -1) return false;
    net::i_network_manager* manager = network();
    return manager != nullptr && manager->close_socket(m_socket);
}

bool syslog_sender::get_status(net::socket_info& out) const {
    out = m_socket;
    return m_ready;
}

bool syslog_sender::send(int level, const static_string_t<2042>& text) {
    return send_inner(level, text.c_str(), text.size());
}

bool syslog_sender::send(int level, const std::string& text) { return send_inner(level, text.c_str(), text.size()); }

bool syslog_sender::send_inner(int level, const char* text, unsigned long long size) {
    if (text == nullptr || size == 0 || !m_ready) return false;
    net::i_network_manager* manager = network();
    if (manager == nullptr) return false;

    static_string_t<2042> body;
    body.combine("[%s%s][pid:%5d]_%s", c_tag_prefix, m_app_name, m_process_id, text);

    const int priority = 8 + level;
    bool any_sent = false;
    static_string_t<c_piece_size> piece;
    static_string_t<2042> datagram;
    // Starts fall at 0, 895 and 1790, so a full body of 2042 characters needs three datagrams.
    // Each repeats the priority, for example <11> for level 3. One accepted piece is enough for a
    // true result.
    for (unsigned start = 0; start < body.size(); start += c_piece_size) {
        piece.set(body.c_str() + start, c_piece_size);
        datagram.combine("<%d>%s", priority, piece);
        if (manager->send_data(m_socket, datagram.c_str(), datagram.size())) any_sent = true;
    }
    return any_sent;
}

}  // namespace zb::logs
