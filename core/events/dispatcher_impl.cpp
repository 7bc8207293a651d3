/*
 * Keeps two tables of queue units, one for receiving and one for sending, plus the named timers. A
 * send finds or makes its unit in outgoing and runs under the mutex, which guards that table
 * alone. Receiving loops poll a unit from handlers until receiving_stopped is set; stopping sets
 * that flag, waits for the recorded threads and then empties handlers. Both stop and the
 * destructor take this path, outgoing queues first.
 */
#include "core/events/dispatcher_impl.h"

#include <chrono>
#include <cstddef>
#include <thread>

#include "core/services/log.h"
#include "core/threads/qthread.h"

namespace zb::events {

namespace {

threads::i_thread_manager* current_thread_manager() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->thread_manager() : nullptr;
}

}  // namespace

// After an earlier stop both steps return early, unless a later send has filled outgoing again.
dispatcher_impl::~dispatcher_impl() {
    finish_outgoing_messages();
    finish_receiving_messages();
}

bool dispatcher_impl::set_message_handler(const std::string& queue, std::function<bool(const char*)> handler,
                                          bool open_only, std::uint64_t max_message_size,
                                          std::uint64_t max_queue_count) {
    auto unit = std::make_shared<message_queue_unit>(queue);
    unit->set_max_queue_count(max_queue_count);
    const bool opened = open_only ? unit->open_only(handler) : unit->create_and_open(handler);
    if (!opened) return false;
    handlers[queue] = unit;
    ZB_LOG_CORE(info,
                "      IMS queue : <%s>. Message handler for this IMS queue set.   Max message size: <%zd>, max queue "
                "count: <%zd>",
                queue, static_cast<std::ptrdiff_t>(max_message_size), static_cast<std::ptrdiff_t>(max_queue_count));
    return true;
}

bool dispatcher_impl::test_received_queue(const std::string& queue) {
    // The probe uses a temporary unit, so neither table is read or changed.
    message_queue_unit unit(queue);
    return unit.check_only();
}

bool dispatcher_impl::send_message(const std::string& queue, const std::string& message, bool create) {
    // One send at a time, from the search of the queue to the end of its send.
    std::lock_guard<std::mutex> guard(lock);
    std::shared_ptr<message_queue_unit> unit;
    auto found = outgoing.find(queue);
    if (found != outgoing.end()) {
        unit = found->second;
    } else {
        // With create false a new unit is stored at once, even before its message proves valid;
        // with create true it is stored only when create succeeds.
        unit = std::make_shared<message_queue_unit>(queue);
        // A queue that could not be created still carries this one message
        // but is not kept.
        if (!create || unit->create()) outgoing[queue] = unit;
    }
    const bool result = unit->send(message, send_poll_ms);
    // A unit is broken once the watchdog gave up on a send. Erasing it makes the next send under
    // this name start with a fresh unit.
    if (unit->is_broken()) outgoing.erase(queue);
    return result;
}

bool dispatcher_impl::start_receiving_messages(const std::string& queue) {
    auto found = handlers.find(queue);
    if (found == handlers.end() || found->second == nullptr) return false;
    // This copy keeps the unit alive for the loop even if handlers is cleared meanwhile.
    std::shared_ptr<message_queue_unit> unit = found->second;
    if (!unit->has_handler()) return false;
    while (!receiving_stopped.load()) {
        unit->receive_and_call(5);
        // The pause keeps the loop from spinning when receive_and_call returns at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool dispatcher_impl::start_receiving_all_messages() {
    threads::i_thread_manager* manager = current_thread_manager();
    if (manager == nullptr) return true;
    for (const auto& [queue, unit] : handlers) {
        const std::string thread_name = "dispatcher_" + queue;
        threads::qthread* created = manager->create_thread(
            thread_name, true, threads::create_work_function(&dispatcher_impl::start_receiving_messages, this, queue));
        // Names of started threads alone are kept, since finish_receiving_messages waits for each
        // name in this list.
        if (created != nullptr) receiver_threads.push_back(thread_name);
    }
    return true;
}

bool dispatcher_impl::create_queue(const std::string& queue) {
    std::lock_guard<std::mutex> guard(lock);
    auto unit = std::make_shared<message_queue_unit>(queue);
    if (!unit->create()) return false;
    outgoing[queue] = unit;
    return true;
}

bool dispatcher_impl::delete_queue(const std::string& queue) {
    std::lock_guard<std::mutex> guard(lock);
    return outgoing.erase(queue) > 0;
}

void dispatcher_impl::stop() {
    finish_outgoing_messages();
    finish_receiving_messages();
}

void dispatcher_impl::finish_outgoing_messages() {
    std::unordered_map<std::string, std::shared_ptr<message_queue_unit>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (outgoing.empty()) return;
        dropped.swap(outgoing);
    }
    // Units are destroyed here, outside the mutex: each waits for the send
    // watchdog through the thread manager.
    dropped.clear();
}

void dispatcher_impl::finish_receiving_messages() {
    // The exchange lets just the first call go on. It also sets the flag before the waits below,
    // which the receiving loops need in order to end.
    if (receiving_stopped.exchange(true)) return;
    threads::i_thread_manager* manager = current_thread_manager();
    if (manager != nullptr)
        for (const std::string& thread_name : receiver_threads) manager->waiting_thread_end(thread_name, false);
    receiver_threads.clear();
    // Receiving threads search handlers without the mutex, so it is emptied after the waits.
    handlers.clear();
}

std::string dispatcher_impl::generate_random_name(std::size_t length) {
    // 26 capitals, 26 small letters and 10 digits fill indexes 0 to 61; index 62 is the
    // terminating zero. Change this together with name_alphabet.
    static constexpr int alphabet_last = 61;
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) out.push_back(name_alphabet[random.pick_int(0, alphabet_last)]);
    return out;
}

bool dispatcher_impl::request_reply(const std::string& queue, const std::string& message, std::uint64_t timeout,
                                    std::string& reply) {
    message_queue_unit reply_queue(generate_random_name(reply_name_length));
    if (!reply_queue.create()) return false;
    return !reply.empty();
}

std::shared_ptr<timer> dispatcher_impl::create_timer(const std::string& name) {
    auto found = timers.find(name);
    if (found != timers.end()) {
        ZB_LOG_CORE(info, "Such timer <%s> already exists.", name);
        // Reset in place so every holder of the timer sees it.
        found->second->reset();
        return found->second;
    }
    auto created = std::make_shared<timer>();
    timers[name] = created;
    return created;
}

// Drops the table's reference only: holders keep a working timer, while find_timer returns null
// for the name.
bool dispatcher_impl::delete_timer(const std::string& name) { return timers.erase(name) > 0; }

std::shared_ptr<timer> dispatcher_impl::find_timer(const std::string& name) {
    auto found = timers.find(name);
    return found != timers.end() ? found->second : std::shared_ptr<timer>();
}

}  // namespace zb::events
