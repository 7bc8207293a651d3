/*
 * Lets the logging tests supply settings and an application name directly, and observe what leaves
 * the process. Tests write settings into public maps, which the code under test then reads through
 * the normal parameter interface. Output is caught at the descriptor or socket, so it is checked
 * in the form a terminal or a syslog server would get it. Both catchers hold on to what arrives,
 * so a test can log first and collect afterwards on the same thread.
 */
#pragma once
// Fixtures of the logging tests: a parameter manager holding the core log
// settings, an application that only has a name, capture of a standard
// stream, and a UDP listener on a free loopback port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/global_root.h"
#include "core/store/param_desc.h"

namespace zb::logs::testing {

// Holds string and bool values by id; everything else is inert.
class fake_params : public store::i_param_manager {
public:
    // Tests fill these maps directly, at any time before the code under test reads them. An id
    // that is absent counts as not set.
    std::map<store::param, std::string> strings;
    std::map<store::param, bool> bools;

    // Existence depends on the type: an id stored as a string does not exist as a bool, and types
    // other than these two never exist.
    bool is_value_exist(store::param id, store::value_type type) const override {
        if (type == store::value_type::string_type) return strings.count(id) != 0;
        if (type == store::value_type::bool_type) return bools.count(id) != 0;
        return false;
    }
    // Returns a reference into the map, or to m_empty for an unknown id. A later change of the
    // same setting shows through the reference, and erasing the entry would leave it dangling.
    const std::string& get_string(store::param id) const override {
        auto it = strings.find(id);
        return it != strings.end() ? it->second : m_empty;
    }
    // A missing id and a stored false both give false. Callers that must tell them apart have to
    // ask is_value_exist first.
    bool get_bool(store::param id) const override {
        auto it = bools.find(id);
        return it != bools.end() && it->second;
    }

    bool init() override { return true; }
    bool merge_map(const std::map<store::param, store::param_desc>&) override { return true; }
    bool init_config(const std::string&) override { return false; }
    const std::string& get_config_file_name() const override { return m_empty; }
    const std::map<std::string, std::string>& get_last_config_params() const override { return m_no_values; }
    store::param get_inverse_param(const std::string&) const override { return 0; }
    store::param find_param(const std::string&) const override { return 0; }
    const std::string& get_param_name(store::param) const override { return m_empty; }
    const store::param_desc& get_param_desc(store::param) const override { return m_no_desc; }
    std::int32_t get_int(store::param) const override { return 0; }
    std::uint32_t get_uint(store::param) const override { return 0; }
    std::int64_t get_int64(store::param) const override { return 0; }
    double get_double(store::param) const override { return 0.0; }
    // Writes to the same map the tests fill, so a value set through the interface can be read back
    // and replaces what the test put there.
    bool set_string(store::param id, const std::string& value) override {
        strings[id] = value;
        return true;
    }
    bool set_bool(store::param id, bool value) override {
        bools[id] = value;
        return true;
    }
    // Numbers have no storage here, so setting one is refused, which agrees with is_value_exist
    // and with the zeros the numeric getters return.
    bool set_int64(store::param, std::int64_t) override { return false; }
    bool set_double(store::param, double) override { return false; }
    bool reset_to_default_value(store::param) override { return false; }
    void reset_all_to_default() override {}
    bool get_value_as_string(store::param, std::string&) override { return false; }
    bool config_file_exist() const override { return false; }
    bool is_debug_build() const override { return false; }
    bool is_filled_data() const override { return true; }
    void print_statistics() const override {}
    void print_values(bool) const override {}
    void print_value(store::param) const override {}
    std::uint32_t set_values_from_json(const std::string&) override { return 0; }
    bool save_values_in_json(std::string&, bool, const std::set<store::param>&, bool) override { return false; }
    bool save_all_values_in_json(std::string&, bool) override { return false; }
    bool save_values_in_config_str(std::string&, const std::set<store::param>&, bool, bool) override { return false; }
    bool save_config_file(const std::string&, bool, const std::set<store::param>&, bool) override { return false; }
    std::uint32_t set_values_from_str_map(const std::map<std::string, std::string>&) override { return 0; }
    // There is no store behind this class to copy, so callers get a null pointer whatever the
    // filter selects.
    std::shared_ptr<store::param_store> clone_store(std::function<bool(store::param)>) const override {
        return nullptr;
    }
    const std::vector<std::string>& get_refused_values() const override { return m_no_texts; }
    const std::vector<std::string>& get_out_of_range_values() const override { return m_no_texts; }
    const std::vector<std::string>& get_out_of_range_names() const override { return m_no_texts; }
    bool forget_config_param(const std::string&) override { return false; }
    const std::vector<store::unknown_key>& get_unknown_keys() const override { return m_no_keys; }
    const std::vector<std::string>& get_repeated_keys() const override { return m_no_texts; }
    const std::vector<std::string>& get_refused_lines() const override { return m_no_texts; }
    void clear_refused_values() override {}
    std::string get_closest_name(const std::string&) const override { return {}; }

private:
    // The interface returns these by reference, so the empty values must be members that live as
    // long as the object. Returning a local would leave callers with a dead reference.
    std::vector<std::string> m_no_texts;
    std::vector<store::unknown_key> m_no_keys;
    std::string m_empty;
    std::map<std::string, std::string> m_no_values;
    store::param_desc m_no_desc;
};

// An application that has nothing but its name.
class named_application : public i_application {
public:
    explicit named_application(std::string name) : m_name(std::move(name)) {}
    const std::string& get_app_name() const override { return m_name; }

    void set_arg_app_path(const std::string&) override {}
    void set_config_file(const std::string&) override {}
    void set_cnf_file(const std::string&) override {}
    void set_lp_file(const std::string&) override {}
    void set_input_cnf_storage(const std::shared_ptr<sat::cnf_storage>&) override {}
    // No input is ever loaded, so both storages are null, and the setters drop what they are
    // given.
    std::shared_ptr<sat::cnf_storage> get_input_cnf_storage() const override { return nullptr; }
    void set_input_lp_storage(const std::shared_ptr<lp::lp_storage>&) override {}
    std::shared_ptr<lp::lp_storage> get_input_lp_storage() const override { return nullptr; }
    // Starting and configuring report failure, because this application is there to be asked for
    // its name and not to be run.
    bool main_init() override { return false; }
    bool init_from_parameters(const std::map<std::string, std::string>&) override { return false; }
    bool init_config() override { return false; }
    bool init_uuid(const std::string&, bool) override { return false; }
    bool start() override { return false; }
    void stop() override {}
    bool is_configured() const override { return false; }
    void simple_start() override {}
    void stop_running() override {}
    bool is_running() const override { return false; }
    void control_thread_run() override {}
    void tick() override {}
    void wait_for_destroy_completion() override {}
    void save_app_statistics() override {}
    const std::string& get_program_data_product_dir() const override { return m_empty; }
    const std::string& get_uuid_str() const override { return m_empty; }
    const std::string& get_common_ims_queue_name() const override { return m_empty; }
    const std::string& get_arg_app_path() const override { return m_empty; }
    const std::string& get_app_full_path() const override { return m_empty; }
    const std::string& get_app_full_dir() const override { return m_empty; }
    const std::string& get_app_exec_name() const override { return m_empty; }
    const std::string& get_current_dir() const override { return m_empty; }
    const std::string& get_user_name() const override { return m_empty; }
    const std::string& get_domain_name() const override { return m_empty; }

private:
    std::string m_name;
    // Shared by the getters of paths and names that return references to a text this application
    // does not have.
    std::string m_empty;
};

// Sends one standard stream into a temporary file while it lives.
class stream_capture {
public:
    stream_capture(int descriptor, std::FILE* stream) : m_descriptor(descriptor), m_stream(stream) {
        // Text still in the stream's buffer belongs to the time before the capture. Flushing it
        // first sends it to the old target and keeps it out of the result.
        std::fflush(m_stream);
        // The temporary file has no name to clean up and disappears when it is closed.
        m_file = std::tmpfile();
        // Keeps the original target open under a second descriptor, so that release can put it
        // back. A value of 0 or more also means that the capture is running.
        m_saved = ::dup(m_descriptor);
        ::dup2(::fileno(m_file), m_descriptor);
    }
    // Restores the stream even when a failed assertion leaves the test before release was called.
    ~stream_capture() { release(); }
    // Ends the capture and returns what was written.
    std::string release() {
        // A further call returns the same text again and does not touch the descriptors, which is
        // what lets the destructor call release unconditionally.
        if (m_saved < 0) return m_text;
        // This must come before the descriptor is switched back, or buffered text would go to the
        // real stream and be missing from the result.
        std::fflush(m_stream);
        ::dup2(m_saved, m_descriptor);
        ::close(m_saved);
        m_saved = -1;
        // The writes left the file position at the end, so reading has to start over from the
        // beginning.
        std::rewind(m_file);
        // The result is held in an int because EOF lies outside the range of byte values. Stored
        // in a char, a byte of 255 could look like the end.
        for (int c; (c = std::fgetc(m_file)) != EOF;) m_text.push_back(static_cast<char>(c));
        std::fclose(m_file);
        return m_text;
    }

private:
    int m_descriptor;
    std::FILE* m_stream;
    std::FILE* m_file = nullptr;
    int m_saved = -1;
    std::string m_text;
};

// A UDP socket bound to a free port of 127.0.0.1.
class udp_listener {
public:
    udp_listener() {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Asks for 4 MiB, as tests send whole bursts before they start to read. Datagrams that do
        // not fit into the receive buffer are lost without an error.
        int size = 4 * 1024 * 1024;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // The choice is read back below.
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        // Socket addresses hold the port in network byte order, so it is converted before use.
        m_port = ntohs(address.sin_port);
    }
    ~udp_listener() { ::close(m_socket); }
    int port() const { return m_port; }

    // The datagrams that arrive until none came for timeout_ms.
    std::vector<std::string> receive(int timeout_ms = 300) {
        std::vector<std::string> out;
        // The timeout starts again for each datagram. A call therefore lasts until the last
        // arrival plus timeout_ms, and a test that expects silence waits the full time.
        for (;;) {
            pollfd waiting{m_socket, POLLIN, 0};
            // Zero means that the time ran out and a negative value is an error. Both end the wait
            // with what has come so far.
            if (::poll(&waiting, 1, timeout_ms) <= 0) break;
            char buffer[4096];
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n < 0) break;
            // One recv takes one datagram, so the entries keep the boundaries and the order in
            // which the socket delivered them.
            out.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int m_socket = -1;
    int m_port = 0;
};

}  // namespace zb::logs::testing
