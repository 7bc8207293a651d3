#include "core/logs/stream_redirect.h"

#include <fcntl.h>
#include <unistd.h>

namespace zb::logs {

bool stream_redirect::redirect_to(const std::string& file_name) {
    if (file_name.empty()) return false;
    const int file = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return false;
    std::fflush(m_stream);
    const bool first = m_saved < 0;
    if (first) {
        // Keep the original descriptor above the standard three so a later
        // redirection of another stream cannot land on it.
        m_saved = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 3);
        if (m_saved < 0) {
            ::close(file);
            return false;
        }
    }
    const bool switched = ::dup2(file, m_descriptor) >= 0;
    ::close(file);
    if (!switched && first) {
        ::close(m_saved);
        m_saved = -1;
    }
    return switched;
}

bool stream_redirect::restore() {
    if (m_saved < 0) return false;
    std::fflush(m_stream);
    const bool restored = ::dup2(m_saved, m_descriptor) >= 0;
    ::close(m_saved);
    m_saved = -1;
    std::clearerr(m_stream);
    return restored;
}

}  // namespace zb::logs
