#pragma once
// Points one standard stream (standard output or error) at a file in append
// mode and back again. The stream's original descriptor is kept aside on the
// first redirection, so restore() always gives the process its stream back
// instead of leaving it closed or pointing into a stale file.

#include <cstdio>
#include <string>

namespace zb::logs {

class stream_redirect {
public:
    // descriptor: 1 for standard output, 2 for standard error; stream: the
    // matching C stream, flushed before every switch.
    stream_redirect(int descriptor, std::FILE* stream) : m_descriptor(descriptor), m_stream(stream) {}
    ~stream_redirect() { restore(); }
    stream_redirect(const stream_redirect&) = delete;
    stream_redirect& operator=(const stream_redirect&) = delete;

    // Sends the stream to the end of the named file (created when missing).
    // On failure the stream keeps pointing where it did before.
    bool redirect_to(const std::string& file_name);
    // Points the stream back at the descriptor it had before the first
    // redirection; false when it was not redirected.
    bool restore();
    bool is_redirected() const { return m_saved >= 0; }

private:
    int m_descriptor;
    std::FILE* m_stream;
    int m_saved = -1;
};

}  // namespace zb::logs
