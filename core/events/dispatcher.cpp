/*
 * Hands each public dispatcher call on to one dispatcher_impl, which is made with the dispatcher
 * and holds the queues, the named timers and the receiving state. Nothing is checked, locked or
 * cached on this side, so results and failures are those of the implementation.
 */
#include "core/events/dispatcher.h"

#include "core/events/dispatcher_impl.h"

namespace zb::events {

dispatcher::dispatcher() : impl(std::make_shared<dispatcher_impl>()) {}

// Lets go of the implementation. When this was the last reference, ~dispatcher_impl drops the
// outgoing queues and ends receiving, so no stop call is needed first.
dispatcher::~dispatcher() = default;

bool dispatcher::set_message_handler(const std::string& queue, std::function<bool(const char*)> handler,
                                     bool open_only, std::uint64_t max_message_size, std::uint64_t max_queue_count) {
    // The handler came in by value, so it is moved on rather than copied again.
    return impl->set_message_handler(queue, std::move(handler), open_only, max_message_size, max_queue_count);
}

bool dispatcher::test_received_queue(const std::string& queue) { return impl->test_received_queue(queue); }

bool dispatcher::send_message(const std::string& queue, const std::string& message, bool create) {
    return impl->send_message(queue, message, create);
}

bool dispatcher::start_receiving_messages(const std::string& queue) { return impl->start_receiving_messages(queue); }

bool dispatcher::start_receiving_all_messages() { return impl->start_receiving_all_messages(); }

bool dispatcher::create_queue(const std::string& queue) { return impl->create_queue(queue); }

bool dispatcher::delete_queue(const std::string& queue) { return impl->delete_queue(queue); }

void dispatcher::stop() { impl->stop(); }

bool dispatcher::request_reply(const std::string& queue, const std::string& message, std::uint64_t timeout,
                               std::string& reply) {
    return impl->request_reply(queue, message, timeout, reply);
}

std::shared_ptr<timer> dispatcher::create_timer(const std::string& name) { return impl->create_timer(name); }

bool dispatcher::delete_timer(const std::string& name) { return impl->delete_timer(name); }

std::shared_ptr<timer> dispatcher::find_timer(const std::string& name) { return impl->find_timer(name); }

}  // namespace zb::events
