/*
 * Drives the dispatcher through the fixture's events object and checks return values against the
 * captured log. delete_queue serves as the probe for the outgoing table, as it returns true only
 * for a queue that was kept. Timer tests hold several pointers to one named timer and check that a
 * change through one shows in the others.
 */
#include "core/events/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/events/dispatcher_impl.h"
#include "core/events/tests/service_fixture.h"

namespace {

using zb::events::testing_support::watchdog;
using zb::logs::level_type;

class dispatcher_test : public zb::events::testing_support::service_fixture {};

// create is false here, so the unit is stored without trying to create it and outlives the failed
// send. The JSON text is 8 bytes long, the size given in the warning.
TEST_F(dispatcher_test, send_to_new_queue_keeps_it_and_reports_no_delivery) {
    EXPECT_FALSE(events.send_message("common", "{\"k\": 1}", false));
    EXPECT_EQ(level_of("P message sending error: IMS queue <common> has no transport. Message [size=8] was not "
                       "delivered."),
              level_type::warning);
    EXPECT_TRUE(events.delete_queue("common"));  // kept in the outgoing table
    EXPECT_FALSE(events.delete_queue("common"));
}

// create is true and fails, so the message still reaches a temporary unit, as the warning shows,
// but delete_queue finds nothing. A direct create_queue fails likewise and stores nothing.
TEST_F(dispatcher_test, queue_that_cannot_be_created_carries_one_message_and_is_not_kept) {
    EXPECT_FALSE(events.send_message("created", "text", true));
    EXPECT_TRUE(log.contains_part("IMS queue <created> has no transport"));
    EXPECT_FALSE(events.delete_queue("created"));
    EXPECT_FALSE(events.create_queue("created"));
    EXPECT_FALSE(events.delete_queue("created"));
}

// The unit is stored before its message is checked, so it stays. Packing fails first, hence no
// transport warning.
TEST_F(dispatcher_test, empty_message_fails_and_the_queue_stays) {
    EXPECT_FALSE(events.send_message("q", "", false));
    EXPECT_EQ(level_of("P message sending error: sending data is empty."), level_type::error);
    EXPECT_FALSE(log.contains_part("has no transport"));
    EXPECT_TRUE(events.delete_queue("q"));
}

// Neither way of opening succeeds without a handle, so handlers stays empty: receiving on the name
// fails at once, receiving on all starts no thread, and the handler is never called.
TEST_F(dispatcher_test, receiving_side_has_no_queue_to_open) {
    int calls = 0;
    auto handler = [&](const char*) {
        ++calls;
        return true;
    };
    EXPECT_FALSE(events.set_message_handler("incoming", handler, true, 4060, 64));
    EXPECT_FALSE(events.set_message_handler("incoming", handler, false, 4060, 64));
    EXPECT_FALSE(log.contains_part("Message handler for this IMS queue set."));
    EXPECT_FALSE(events.test_received_queue("incoming"));
    EXPECT_FALSE(events.start_receiving_messages("incoming"));
    EXPECT_TRUE(events.start_receiving_all_messages());
    EXPECT_EQ(threads.get_thread_by_name("dispatcher_incoming", true), nullptr);

    std::string reply = "before";
    EXPECT_FALSE(events.request_reply("incoming", "question", 100, reply));
    EXPECT_EQ(reply, "before");
    EXPECT_EQ(calls, 0);
}

TEST_F(dispatcher_test, second_stop_without_new_sends_is_silent) {
    events.send_message("a", "x", false);
    events.send_message("b", "y", false);
    // Discards what the two sends logged, so the count covers stop alone.
    log.reset();
    events.stop();
    // Two queues are dropped: the first finds the watchdog of the last send,
    // the second reports it missing.
    EXPECT_EQ(count_of(std::string("Thread with name <") + watchdog + "> not found!"), 1u);
    EXPECT_TRUE(events.start_receiving_all_messages());  // receiving stays stopped
    log.reset();
    // outgoing is empty and receiving_stopped already set, so both halves of stop return before
    // any wait that could log.
    events.stop();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(events.delete_queue("a"));
}

TEST_F(dispatcher_test, reply_names_are_drawn_from_letters_and_digits) {
    zb::events::dispatcher_impl& impl = events.get_impl();
    const std::string alphabet = zb::events::dispatcher_impl::name_alphabet;
    ASSERT_EQ(alphabet.size(), 62u);
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string name = impl.generate_random_name(20);
        ASSERT_EQ(name.size(), 20u);
        EXPECT_EQ(name.find_first_not_of(alphabet), std::string::npos) << name;
        names.insert(name);
    }
    // With 62 characters in 20 places, a repeat among 20 names would point to a broken generator
    // rather than chance.
    EXPECT_EQ(names.size(), 20u);
    EXPECT_TRUE(impl.generate_random_name(0).empty());
}

TEST_F(dispatcher_test, named_timer_is_shared_and_recreating_resets_it) {
    auto created = events.create_timer("stage");
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->running);
    EXPECT_EQ(created->limit_us, 0u);
    // A limit of 1 with 10 already counted makes the timer expired without waiting.
    created->limit_us = 1;
    created->start();
    created->total_us = 10;  // already past the limit
    ASSERT_TRUE(created->is_expired());
    EXPECT_EQ(events.find_timer("stage"), created);

    auto again = events.create_timer("stage");
    EXPECT_EQ(again, created);
    EXPECT_EQ(level_of("Such timer <stage> already exists."), level_type::info);
    // Every holder sees the reset.
    EXPECT_FALSE(created->running);
    EXPECT_EQ(created->start_us, 0u);
    EXPECT_EQ(created->stop_us, 0u);
    EXPECT_EQ(created->total_us, 0u);
    EXPECT_EQ(created->limit_us, 0u);
    EXPECT_FALSE(created->is_expired());

    EXPECT_TRUE(events.delete_timer("stage"));
    EXPECT_FALSE(events.delete_timer("stage"));
    EXPECT_EQ(events.find_timer("stage"), nullptr);
    created->start();  // holders keep a working timer after deletion
    EXPECT_TRUE(created->running);
}

// The timer is created through the root and read through both the root and events, so this also
// proves that they share one timer table.
TEST_F(dispatcher_test, global_timer_set_by_one_component_stops_another) {
    // One component creates the global timer with its limit and starts it.
    {
        zb::events::i_dispatcher* dispatcher = zb::current_root()->dispatcher();
        auto global = dispatcher->create_timer("global_timer");
        global->limit_us = 3000000;
        global->start();
    }
    // Another finds it through the root and watches it.
    auto seen = zb::current_root()->dispatcher()->find_timer("global_timer");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->limit_us, 3000000u);
    EXPECT_TRUE(seen->running);
    EXPECT_FALSE(seen->is_expired());
    seen->total_us = 3000000;  // as if the limit's time has passed
    EXPECT_TRUE(events.find_timer("global_timer")->is_expired());
    events.find_timer("global_timer")->stop();
    // Stopping through one pointer is seen through the other, and a stopped timer is not expired
    // although its limit was reached.
    EXPECT_FALSE(seen->is_expired());
    EXPECT_EQ(events.find_timer("missing"), nullptr);
}

}  // namespace
