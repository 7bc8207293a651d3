#pragma once
// Unpacking the gzip files of the benchmark corpus for the tests: "gzip -dc"
// run directly (no shell, so a path is never read as a command), into a file
// or into memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace zb::testing {

namespace detail {

// Starts "gzip -dc from" with `actions` (which it releases); 0 when it
// could not start.
inline pid_t spawn_gzip(const std::string& from, posix_spawn_file_actions_t& actions) {
    char arg0[] = "gzip";
    char arg1[] = "-dc";
    std::string source = from;
    char* argv[] = {arg0, arg1, source.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "gzip", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0;
}

// True when the started gzip ends with exit code 0.
inline bool gzip_succeeded(pid_t pid) {
    int status = 0;
    if (pid == 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace detail

// Unpacks the gzip file `from` into the file `to`.
inline bool gunzip(const std::string& from, const std::string& to) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    return detail::gzip_succeeded(detail::spawn_gzip(from, actions));
}

// The unpacked bytes of the gzip file `from`; empty when it cannot be read.
inline std::string gunzip_bytes(const std::string& from) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    const pid_t pid = detail::spawn_gzip(from, actions);
    // Only gzip holds the write end now, so the reads end when it does.
    ::close(fds[1]);
    std::string bytes;
    if (pid != 0) {
        char buffer[1 << 16];
        ssize_t n = 0;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    return detail::gzip_succeeded(pid) ? bytes : std::string();
}

}  // namespace zb::testing
