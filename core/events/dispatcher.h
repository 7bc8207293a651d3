#pragma once
// zb::events::dispatcher: the process-wide service for messages to and from
// named outside (IMS) queues and for named timers shared between
// components. Reach it through zb::global_root::dispatcher().
//
//   auto t = dispatcher->create_timer("global_timer");
//   t->limit_us = limit;
//   t->start();
//   ...                                        // elsewhere:
//   auto g = dispatcher->find_timer("global_timer");
//   if (g && g->is_expired()) stop_search();
//
// Outside queues have no transport in this build: they cannot be created,
// opened or received from, and sends report that nothing was delivered.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/events/timer.h"
#include "core/services/i_dispatcher.h"

namespace zb::events {

class dispatcher_impl;

class dispatcher : public i_dispatcher {
public:
    dispatcher();
    dispatcher(const dispatcher&) = delete;
    dispatcher& operator=(const dispatcher&) = delete;
    ~dispatcher() override;

    bool set_message_handler(const std::string& queue, std::function<bool(const char*)> handler, bool open_only,
                             std::uint64_t max_message_size, std::uint64_t max_queue_count) override;
    bool test_received_queue(const std::string& queue) override;
    // True only when the message was delivered to the queue.
    bool send_message(const std::string& queue, const std::string& message, bool create) override;
    // Receives on the calling thread until stop; false for a queue without handler.
    bool start_receiving_messages(const std::string& queue) override;
    bool start_receiving_all_messages() override;
    bool create_queue(const std::string& queue) override;
    bool delete_queue(const std::string& queue) override;
    // Drops the outgoing queues, then ends receiving for good.
    void stop() override;
    bool request_reply(const std::string& queue, const std::string& message, std::uint64_t timeout,
                       std::string& reply) override;
    // A zeroed timer under the name; an existing one is reset and shared.
    std::shared_ptr<timer> create_timer(const std::string& name) override;
    bool delete_timer(const std::string& name) override;
    std::shared_ptr<timer> find_timer(const std::string& name) override;

    dispatcher_impl& get_impl() { return *impl; }

private:
    std::shared_ptr<dispatcher_impl> impl;
};

}  // namespace zb::events
