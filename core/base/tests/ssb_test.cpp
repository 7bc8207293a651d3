#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/base/ssb.h"

TEST(ssb, long_output_is_cut_at_2042_characters) {
    const std::string long_text(3000, 'm');
    const auto& slot = zb::ssb("%s", long_text);
    EXPECT_EQ(slot.size(), 2042u);
    EXPECT_EQ(slot.to_std_string(), long_text.substr(0, 2042));
}

TEST(ssb, empty_format_still_advances_the_ring) {
    const unsigned before = zb::sss.get_next_slot();
    const auto& slot = zb::ssb("");
    EXPECT_TRUE(slot.empty());
    EXPECT_EQ(zb::sss.get_next_slot(), (before + 1) % 250);
}

TEST(ssb, texts_survive_249_calls_and_the_251st_reuses_the_slot) {
    const auto& first = zb::ssb("first %d", 1);
    for (int i = 2; i <= 250; ++i) {
        zb::ssb("call %d", i);
        ASSERT_STREQ(first.c_str(), "first 1") << "after call " << i;
    }
    const auto& again = zb::ssb("again");
    EXPECT_EQ(&again, &first);
    EXPECT_STREQ(first.c_str(), "again");
}

TEST(ssb, strings_pass_as_character_pointers) {
    std::string s = "std";
    zb::static_string_t<250> n("name");
    EXPECT_STREQ(zb::ssb("%s/%s/%d/%.2f/%c", s, n, 7, 0.5, 'x').c_str(), "std/name/7/0.50/x");
    EXPECT_STREQ(zb::ssb("100%%").c_str(), "100%");
}

TEST(ssb, concurrent_callers_get_distinct_complete_slots) {
    const zb::static_string_t<2042>* a = nullptr;
    const zb::static_string_t<2042>* b = nullptr;
    std::string ta, tb;
    std::thread t1([&] { a = &zb::ssb("thread-a %d", 1); ta = a->to_std_string(); });
    std::thread t2([&] { b = &zb::ssb("thread-b %d", 2); tb = b->to_std_string(); });
    t1.join();
    t2.join();
    EXPECT_NE(a, b);
    EXPECT_EQ(ta, "thread-a 1");
    EXPECT_EQ(tb, "thread-b 2");
}
