/*
 * Tests a queue unit directly, without a dispatcher: how messages are cut and numbered, how a send
 * and its watchdog share the flags sent and sending, and what fails without a transport. The
 * fixture supplies the thread manager that runs the watchdog and the log that is searched; the
 * last test goes without it.
 */
#include "core/events/message_queue_unit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/events/tests/service_fixture.h"

namespace {

using zb::events::message_queue_unit;
using zb::events::sending_pack;
using zb::events::testing_support::watchdog;
using zb::logs::level_type;

constexpr const char* not_delivered_prefix = "P message sending error: IMS queue <";

class message_queue_test : public zb::events::testing_support::service_fixture {};

// Repeats a to z. Because 4060 leaves 4 when divided by 26, the second pack starts with e instead
// of a, so swapped or repeated packs would spoil the joined text.
std::string patterned(std::size_t length) {
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST_F(message_queue_test, message_is_cut_into_packs_of_4060_bytes) {
    struct pack_case {
        std::size_t length;
        std::vector<std::uint64_t> sizes;
    };
    // Lengths on both sides of one and two full packs: 8120 fills two exactly, and one byte more
    // needs a third.
    const std::vector<pack_case> cases = {
        {1, {1}},
        {4059, {4059}},
        {4060, {4060}},
        {4061, {4060, 1}},
        {8120, {4060, 4060}},
        {8121, {4060, 4060, 1}},
    };
    message_queue_unit unit("packs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string message = patterned(c.length);
        zb::zb_vector<sending_pack> packs;
        ASSERT_TRUE(unit.create_send_pack_list(message, packs));
        ASSERT_EQ(packs.size(), c.sizes.size());
        std::string joined;
        for (std::size_t i = 0; i < packs.size(); ++i) {
            EXPECT_EQ(packs[i].message_id, packs[0].message_id);
            EXPECT_EQ(packs[i].index, i + 1);
            EXPECT_EQ(packs[i].count, packs.size());
            EXPECT_EQ(packs[i].size, c.sizes[i]);
            joined.append(packs[i].data, packs[i].size);
        }
        EXPECT_EQ(joined, message);
    }
}

// Identifiers are compared with each other, not with fixed numbers, because the counter is shared
// by the whole process and other tests move it. The 9000-byte message makes three packs yet takes
// one identifier.
TEST_F(message_queue_test, each_message_takes_the_next_identifier) {
    message_queue_unit unit("ids");
    zb::zb_vector<sending_pack> first;
    zb::zb_vector<sending_pack> second;
    ASSERT_TRUE(unit.create_send_pack_list("one", first));
    ASSERT_TRUE(unit.create_send_pack_list(patterned(9000), second));
    EXPECT_EQ(second[0].message_id, message_queue_unit::next_message_id(first[0].message_id));

    zb::zb_vector<sending_pack> refused;
    ASSERT_FALSE(unit.create_send_pack_list("", refused));  // a refused message takes no identifier
    zb::zb_vector<sending_pack> third;
    ASSERT_TRUE(unit.create_send_pack_list("three", third));
    EXPECT_EQ(third[0].message_id, message_queue_unit::next_message_id(second[0].message_id));
}

TEST(message_queue_ids, identifiers_run_up_to_4294967294_then_restart_at_0) {
    // 4294967295 itself is never handed out, but as a previous value it leads to 0 as well.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
        {0, 1}, {1, 2}, {4294967293u, 4294967294u}, {4294967294u, 0}, {4294967295u, 0},
    };
    for (const auto& [previous, next] : cases) EXPECT_EQ(message_queue_unit::next_message_id(previous), next);
}

TEST_F(message_queue_test, empty_message_is_refused_without_a_watchdog) {
    message_queue_unit unit("empty");
    zb::zb_vector<sending_pack> packs(2);
    EXPECT_FALSE(unit.create_send_pack_list("", packs));
    EXPECT_TRUE(packs.empty());
    EXPECT_EQ(level_of("P message sending error: sending data is empty."), level_type::error);

    // send returns once packing fails, before sending is set or a thread is made, so neither a
    // watchdog nor the broken flag can appear.
    EXPECT_FALSE(unit.send("", 5));
    EXPECT_EQ(threads.get_thread_by_name(watchdog, true), nullptr);
    EXPECT_FALSE(unit.is_broken());
}

// 65534 packs of 4060 bytes hold 266068040 bytes. One byte more would need 65535 packs, which
// equals pack_limit and is refused.
TEST_F(message_queue_test, largest_message_is_65534_packs) {
    message_queue_unit unit("large");
    zb::zb_vector<sending_pack> packs;
    {
        // The block frees this string of about 266 MB before the next one and its packs, another
        // 267 MB, are built.
        const std::string too_large(266068041, 'x');
        EXPECT_FALSE(unit.create_send_pack_list(too_large, packs));
        EXPECT_TRUE(packs.empty());
        EXPECT_EQ(level_of("P message sending error: sending data is too large (266068041)."), level_type::error);
    }
    const std::string largest(266068040, 'y');
    ASSERT_TRUE(unit.create_send_pack_list(largest, packs));
    ASSERT_EQ(packs.size(), 65534u);
    EXPECT_EQ(packs.back().index, 65534u);
    EXPECT_EQ(packs.back().count, 65534u);
    EXPECT_EQ(packs.back().size, 4060u);
}

TEST_F(message_queue_test, send_without_transport_reports_nothing_delivered) {
    message_queue_unit unit("nowhere");
    EXPECT_FALSE(unit.send("hello", 5));
    const auto entries = log.entries();
    // A single entry means the watchdog started and the wait for an earlier one stayed silent.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, level_type::warning);
    EXPECT_EQ(entries[0].text,
              "P message sending error: IMS queue <nowhere> has no transport. Message [size=5] was not delivered.");
    EXPECT_FALSE(unit.is_broken());  // the watchdog saw the send complete
    // Only a watchdog that gives up clears sending, so it stays true after a finished send.
    EXPECT_TRUE(unit.is_sending());
    EXPECT_TRUE(unit.sent.load());
}

TEST_F(message_queue_test, consecutive_sends_keep_a_single_watchdog) {
    message_queue_unit first("q1");
    message_queue_unit second("q2");
    EXPECT_FALSE(first.send("a", 5));
    EXPECT_NE(threads.get_thread_by_name(watchdog, true), nullptr);
    // This send waits for the first unit's watchdog before starting its own, so the shared name is
    // free again and no duplicate is reported.
    EXPECT_FALSE(second.send("b", 5));
    EXPECT_NE(threads.get_thread_by_name(watchdog, true), nullptr);
    EXPECT_FALSE(logged(std::string("Thread <") + watchdog + "> already exists!"));

    // The first close after a send finds the watchdog; later ones report it missing.
    log.reset();
    // Either unit can collect the watchdog, as the name is shared; here second does, and first
    // then finds none.
    EXPECT_TRUE(second.destroy());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(threads.get_thread_by_name(watchdog, true), nullptr);
    EXPECT_TRUE(first.destroy());
    EXPECT_EQ(level_of(std::string("Thread with name <") + watchdog + "> not found!"), level_type::warning);
    EXPECT_EQ(level_of(std::string("Thread <") + watchdog + "> does not exist and cannot be stopped!"),
              level_type::warning);
}

TEST_F(message_queue_test, watchdog_gives_up_on_a_send_that_never_completes) {
    message_queue_unit unit("stuck");
    unit.sent = false;
    unit.sending = true;
    // Runs the watchdog on the test's own thread. A poll of 0 skips the sleep, so the 2001 rounds
    // pass quickly.
    message_queue_unit::sending_verification(&unit, "stuck_full", 0);
    EXPECT_FALSE(unit.is_sending());
    EXPECT_EQ(level_of("Message sending verification: Error in blocking of sending thread. Waiting for result "
                       "failed. ___ IMS queue: <stuck_full>"),
              level_type::error);
    EXPECT_EQ(level_of("Message sending verification: Sending thread will be reset. ___ IMS queue: <stuck_full>"),
              level_type::warning);

    log.reset();
    // Now the check at the very start returns, leaving sending as it was and logging nothing.
    unit.sent = true;
    unit.sending = true;
    message_queue_unit::sending_verification(&unit, "stuck_full", 0);
    EXPECT_TRUE(unit.is_sending());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(message_queue_test, queues_cannot_be_created_opened_or_received_from) {
    message_queue_unit unit("closed");
    int calls = 0;
    auto handler = [&](const char*) {
        ++calls;
        return true;
    };
    EXPECT_FALSE(unit.check_only());
    EXPECT_FALSE(unit.create());
    EXPECT_FALSE(unit.create_and_open(handler));
    EXPECT_FALSE(unit.open_only(handler));
    EXPECT_FALSE(unit.is_opened());
    EXPECT_FALSE(unit.has_handler());
    std::string text = "untouched";
    EXPECT_FALSE(unit.call_handler(text));
    EXPECT_EQ(calls, 0);

    log.reset();
    EXPECT_FALSE(unit.receive(text, 5));
    EXPECT_FALSE(unit.receive_and_call(5));
    // Both calls stop at the missing handle, before receive clears the text.
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(count_of("P message receiving error. Such queue does not exist."), 2u);
    EXPECT_EQ(level_of("P message receiving error. Such queue does not exist."), level_type::error);

    std::string full;
    EXPECT_TRUE(unit.generate_queue_full_name(full));
    EXPECT_EQ(full, "closed");
    // An empty name is copied out as well, but the result is false.
    EXPECT_FALSE(message_queue_unit("").generate_queue_full_name(full));
    EXPECT_EQ(unit.get_max_message_size(), 4077u);
    EXPECT_EQ(unit.get_max_queue_count(), 64u);
}

// With no fixture there is no thread manager, so the send goes on unwatched and warns twice: about
// the thread, then about the delivery.
TEST(message_queue_alone, send_without_thread_manager_reports_the_missing_watchdog) {
    zb::testing::log_capture log;
    message_queue_unit unit("lonely");
    EXPECT_FALSE(unit.send("text", 5));
    EXPECT_EQ(log.log().level_of("Unable to create thread <message_queue_sending_verification_function>"),
              level_type::warning);
    EXPECT_TRUE(log.contains_part(not_delivered_prefix));
}

}  // namespace
