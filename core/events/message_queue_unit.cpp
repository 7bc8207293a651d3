/*
 * Cuts a message into numbered packs and runs each send beside a watchdog thread. A send clears
 * sent, packs the text, waits for any earlier watchdog, sets sending and starts a new one; the
 * watchdog polls sent and clears sending if it gives up, which lets the send mark the unit broken.
 * Since the watchdog works on a raw unit pointer and its name is shared by all units, create, send
 * and destroy each wait for that name. Without a handle, opening and receiving fail and a send
 * returns false.
 */
#include "core/events/message_queue_unit.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <system_error>
#include <thread>

#include "core/services/log.h"
#include "core/threads/qthread.h"

namespace zb::events {

// 4 + 2 + 2 + 8 + 4061 gives 4077, rounded up to the next multiple of 8.
static_assert(sizeof(sending_pack) == 4080, "a pack is 4077 bytes of fields padded to 4080");
static_assert(offsetof(sending_pack, index) == 4 && offsetof(sending_pack, count) == 6 &&
                  offsetof(sending_pack, size) == 8 && offsetof(sending_pack, data) == 16,
              "pack field offsets");

namespace {

// Identifier of the last message cut into packs, process-wide.
std::atomic<std::uint32_t> last_message_id{0};

std::uint32_t take_message_id() {
    std::uint32_t previous = last_message_id.load();
    // On failure the exchange reloads previous and the next value is worked out again, so two
    // threads cannot take the same step of the counter. Afterwards previous holds the value that
    // was replaced, and the return repeats the sum that was stored.
    while (!last_message_id.compare_exchange_weak(previous, message_queue_unit::next_message_id(previous))) {
    }
    return message_queue_unit::next_message_id(previous);
}

threads::i_thread_manager* current_thread_manager() {
    global_root* root = global_root::s_instance;
    return root != nullptr ? root->thread_manager() : nullptr;
}

}  // namespace

message_queue_unit::message_queue_unit(const std::string& queue_name) : name(queue_name), full_name(queue_name) {}

message_queue_unit::~message_queue_unit() { destroy(); }

std::uint32_t message_queue_unit::next_message_id(std::uint32_t previous) {
    return previous >= 4294967294u ? 0u : previous + 1u;
}

void message_queue_unit::wait_for_watchdog(bool silent) {
    threads::i_thread_manager* manager = current_thread_manager();
    if (manager != nullptr) manager->waiting_thread_end(watchdog_name, silent);
}

bool message_queue_unit::create() {
    wait_for_watchdog(false);
    if (handle != nullptr) {
        handle.reset();
        handler = nullptr;
    }
    opened = check_only();
    return opened;
}

bool message_queue_unit::create_and_open(const std::function<bool(const char*)>& message_handler) {
    if (!create()) return false;
    handler = message_handler;
    return true;
}

bool message_queue_unit::open_only(const std::function<bool(const char*)>& message_handler) {
    if (handle == nullptr) return false;
    handler = message_handler;
    opened = true;
    return true;
}

bool message_queue_unit::destroy() {
    // The watchdog may still read sent and write sending through its pointer to this unit, so it
    // has to end before the unit goes away.
    wait_for_watchdog(false);
    handle.reset();
    handler = nullptr;
    opened = false;
    return true;
}

bool message_queue_unit::create_send_pack_list(const std::string& message, zb_vector<sending_pack>& packs) {
    // Cleared before the checks, so a refused message leaves an empty list.
    packs.clear();
    if (message.empty()) {
        ZB_LOG_CORE(error, "P message sending error: sending data is empty.");
        return false;
    }
    const std::size_t length = message.size();
    // Rounds up: 4060 bytes give 8119 / 4060 = 1 pack, 4061 give 8120 / 4060 = 2.
    const std::size_t count = (length + text_capacity - 1) / text_capacity;
    if (count >= pack_limit) {
        ZB_LOG_CORE(error, "P message sending error: sending data is too large (%zd).",
                    static_cast<std::ptrdiff_t>(length));
        return false;
    }
    // Taken after both checks, so a refused message uses up no identifier.
    const std::uint32_t id = take_message_id();
    packs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = i * text_capacity;
        // A full pack except for the remainder at the end: of 8121 bytes the third pack starts at
        // 8120 and takes 1.
        const std::size_t bytes = length - offset < text_capacity ? length - offset : text_capacity;
        sending_pack& pack = packs.emplace_back();
        pack.message_id = id;
        pack.index = static_cast<std::uint16_t>(i + 1);
        pack.count = static_cast<std::uint16_t>(count);
        pack.size = bytes;
        std::memcpy(pack.data, message.data() + offset, bytes);
    }
    return true;
}

bool message_queue_unit::send(const std::string& message, std::uint64_t poll_ms) {
    // A true left from the last send would make the new watchdog return at once.
    sent = false;
    zb_vector<sending_pack> packs;
    if (!create_send_pack_list(message, packs)) return false;

    // Only one watchdog thread exists at a time: all units share its name.
    wait_for_watchdog(true);
    // Set before the thread starts; set later, it could overwrite the watchdog's decision to give
    // up.
    sending = true;
    threads::qthread* watchdog = nullptr;
    threads::i_thread_manager* manager = current_thread_manager();
    if (manager != nullptr) {
        try {
            watchdog = manager->create_thread(
                watchdog_name, true,
                threads::create_work_function(&message_queue_unit::sending_verification, this, full_name, poll_ms));
        } catch (const std::system_error&) {
            watchdog = nullptr;
        }
    }
    if (watchdog == nullptr) ZB_LOG_CORE(warning, "Unable to create thread <%s>", watchdog_name);

    // No transport takes the packs, so the send ends here.
    sent = true;
    if (!sending.load()) broken = true;
    if (handle == nullptr) {
        ZB_LOG_CORE(warning,
                    "P message sending error: IMS queue <%s> has no transport. Message [size=%zd] was not delivered.",
                    full_name, static_cast<std::ptrdiff_t>(message.size()));
        return false;
    }
    return sending.load();
}

void message_queue_unit::sending_verification(message_queue_unit* unit, std::string queue_full_name,
                                              std::uint64_t poll_ms) {
    if (unit->sent.load()) return;
    // With poll_ms 5 this lasts at least 2001 * 5 ms, about 10 seconds. The last poll skips the
    // test of sent, so the error is logged even if the send ends during it; the check after the
    // error then still spares sending.
    for (int poll = 0; poll < 2001; ++poll) {
        if (poll_ms != 0) std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
        if (poll < 2000 && unit->sent.load()) return;
    }
    ZB_LOG_CORE(error,
                "Message sending verification: Error in blocking of sending thread. Waiting for result failed. ___ IMS "
                "queue: <%s>",
                queue_full_name);
    if (unit->sent.load()) return;
    unit->sending = false;
    ZB_LOG_CORE(warning, "Message sending verification: Sending thread will be reset. ___ IMS queue: <%s>",
                queue_full_name);
}

bool message_queue_unit::receive(std::string& text, std::uint64_t timeout) {
    if (handle == nullptr) {
        ZB_LOG_CORE(error, "P message receiving error. Such queue does not exist.");
        return false;
    }
    text.clear();
    return false;
}

bool message_queue_unit::receive_and_call(std::uint64_t timeout) {
    if (handle == nullptr) {
        ZB_LOG_CORE(error, "P message receiving error. Such queue does not exist.");
        return false;
    }
    return false;
}

// Calling an empty std::function would throw, so a missing handler counts as false.
bool message_queue_unit::call_handler(std::string& text) { return handler ? handler(text.c_str()) : false; }

bool message_queue_unit::generate_queue_full_name(std::string& out) const {
    out = name;
    return !out.empty();
}

}  // namespace zb::events
