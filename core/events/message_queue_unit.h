#pragma once
// zb::events::message_queue_unit: the end point of one named outside (IMS)
// message queue as the dispatcher uses it. This build has no transport to
// outside queues: a queue can never be created or opened, nothing is ever
// received, and a send checks the message, cuts it into packs of at most
// 4060 text bytes, watches itself through a watchdog thread and then reports
// that nothing was delivered (false with a warning).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/base/zb_vector.h"

namespace zb::events {

// One pack of a message: 4077 bytes of fields, 4080 with alignment.
struct sending_pack {
    std::uint32_t message_id;
    std::uint16_t index;   // counted from 1
    std::uint16_t count;   // packs of the message
    std::uint64_t size;    // text bytes in this pack
    char data[4061];       // at most text_capacity used
};

// Handle of an outside queue; no transport exists, so it is never set.
struct outside_queue;

class message_queue_unit {
public:
    static constexpr std::size_t text_capacity = 4060;
    // Packs per message must stay below this.
    static constexpr std::size_t pack_limit = 65535;
    static constexpr const char* watchdog_thread_name = "message_queue_sending_verification_function";

    explicit message_queue_unit(const std::string& queue_name);
    message_queue_unit(const message_queue_unit&) = delete;
    message_queue_unit& operator=(const message_queue_unit&) = delete;
    // Closes the unit as destroy does.
    ~message_queue_unit();

    // Whether an outside queue handle is present.
    bool check_only() const { return handle != nullptr; }
    // Waits for the send watchdog, then tries to create the outside queue.
    bool create();
    bool create_and_open(const std::function<bool(const char*)>& message_handler);
    bool open_only(const std::function<bool(const char*)>& message_handler);
    // Waits for the send watchdog, drops handle and handler; true.
    bool destroy();
    // Checks and packs the message under a watchdog; true only when the
    // message was delivered, which without a transport never happens.
    bool send(const std::string& message, std::uint64_t poll_ms);
    bool receive(std::string& text, std::uint64_t timeout);
    bool receive_and_call(std::uint64_t timeout);
    bool call_handler(std::string& text);
    // Cuts a message into packs under a new message identifier; false for
    // an empty message or one of pack_limit packs or more.
    bool create_send_pack_list(const std::string& message, zb_vector<sending_pack>& packs);
    bool generate_queue_full_name(std::string& out) const;

    // The identifier that follows `previous`: 1, 2, ..., 4294967294, 0, 1, ...
    static std::uint32_t next_message_id(std::uint32_t previous);
    // Watchdog of a send: waits up to 2001 polls of poll_ms for `sent`, then
    // gives up by clearing `sending`. Runs on the watchdog thread.
    static void sending_verification(message_queue_unit* unit, std::string queue_full_name, std::uint64_t poll_ms);

    const std::string& get_name() const { return name; }
    const std::string& get_full_name() const { return full_name; }
    bool is_opened() const { return opened; }
    bool has_handler() const { return static_cast<bool>(handler); }
    bool is_broken() const { return broken; }
    bool is_sending() const { return sending.load(); }
    std::uint64_t get_max_queue_count() const { return max_queue_count; }
    void set_max_queue_count(std::uint64_t count) { max_queue_count = count; }
    std::uint64_t get_max_message_size() const { return max_message_size; }

    // Flags shared between a send and its watchdog.
    std::atomic<bool> sent{false};
    std::atomic<bool> sending{false};

private:
    void wait_for_watchdog(bool silent);

    std::string name;
    std::string full_name;
    std::shared_ptr<outside_queue> handle;
    std::function<bool(const char*)> handler;
    std::uint64_t max_queue_count = 64;
    std::uint64_t max_message_size = 4077;
    bool opened = false;
    bool broken = false;
    std::string watchdog_name = watchdog_thread_name;
};

}  // namespace zb::events
