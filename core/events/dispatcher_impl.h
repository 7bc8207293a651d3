#pragma once
// zb::events::dispatcher_impl: the state behind the dispatcher: receiving
// queues with their handlers, the outgoing queues kept between sends, the
// named timers and the receiving threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/random.h"
#include "core/events/message_queue_unit.h"
#include "core/events/timer.h"

namespace zb::events {

class dispatcher_impl {
public:
    // Characters of generated reply-queue names.
    static constexpr const char* name_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
    static constexpr std::size_t reply_name_length = 20;
    // Poll interval of the send watchdog, in milliseconds.
    static constexpr std::uint64_t send_poll_ms = 5;

    dispatcher_impl() = default;
    dispatcher_impl(const dispatcher_impl&) = delete;
    dispatcher_impl& operator=(const dispatcher_impl&) = delete;
    // Finishes outgoing and receiving queues as stop does.
    ~dispatcher_impl();

    bool set_message_handler(const std::string& queue, std::function<bool(const char*)> handler, bool open_only,
                             std::uint64_t max_message_size, std::uint64_t max_queue_count);
    bool test_received_queue(const std::string& queue);
    bool send_message(const std::string& queue, const std::string& message, bool create);
    bool start_receiving_messages(const std::string& queue);
    bool start_receiving_all_messages();
    bool create_queue(const std::string& queue);
    bool delete_queue(const std::string& queue);
    void stop();
    bool request_reply(const std::string& queue, const std::string& message, std::uint64_t timeout,
                       std::string& reply);
    std::shared_ptr<timer> create_timer(const std::string& name);
    bool delete_timer(const std::string& name);
    std::shared_ptr<timer> find_timer(const std::string& name);

    // `length` characters drawn at random from name_alphabet.
    std::string generate_random_name(std::size_t length);

private:
    void finish_outgoing_messages();
    void finish_receiving_messages();

    std::unordered_map<std::string, std::shared_ptr<message_queue_unit>> handlers;
    std::unordered_map<std::string, std::shared_ptr<message_queue_unit>> outgoing;
    std::unordered_map<std::string, std::shared_ptr<timer>> timers;
    std::vector<std::string> receiver_threads;
    std::atomic<bool> receiving_stopped{false};
    std::mutex lock;
    random_generator random;
};

}  // namespace zb::events
