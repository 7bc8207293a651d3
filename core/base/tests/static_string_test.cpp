#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_map>

#include "core/base/static_string.h"

using zb::static_string_t;

TEST(static_string, taking_text_cuts_at_capacity_and_maximum) {
    struct row {
        const char* name;
        const char* text;
        unsigned int max;
        unsigned int expected_count;
        const char* expected;
    };
    const std::string fifty(50, 'q');
    const row rows[] = {
        {"longer_than_capacity", fifty.c_str(), 0xFFFFFFFFu, 42, nullptr},
        {"maximum_two", "abc", 2, 2, "ab"},
        {"maximum_zero", "abc", 0, 0, ""},
        {"empty", "", 0xFFFFFFFFu, 0, ""},
        {"null", nullptr, 0xFFFFFFFFu, 0, ""},
    };
    for (const auto& r : rows) {
        static_string_t<42> s;
        EXPECT_EQ(s.set(r.text, r.max), r.expected_count) << r.name;
        EXPECT_EQ(s.size(), r.expected_count) << r.name;
        EXPECT_EQ(s.c_str()[s.size()], 0) << r.name;
        if (r.expected) {
            EXPECT_STREQ(s.c_str(), r.expected) << r.name;
        }
    }
    static_string_t<42> cut(fifty);
    EXPECT_EQ(cut.to_std_string(), fifty.substr(0, 42));
}

TEST(static_string, setn_counts_zero_characters_but_reads_to_first_zero) {
    static_string_t<42> s;
    EXPECT_EQ(s.setn("ab", 5), 5u);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(s.to_std_string(), "ab");
    EXPECT_EQ(s.compare("ab"), 0);
}

TEST(static_string, append_stops_at_capacity_and_handles_self) {
    static_string_t<42> s(std::string(38, 'a'));
    s.append("0123456789");
    EXPECT_EQ(s.size(), 42u);
    EXPECT_EQ(s.to_std_string(), std::string(38, 'a') + "0123");
    s.append("x");
    s.push_back('y');
    EXPECT_EQ(s.size(), 42u);
    EXPECT_EQ(s.c_str()[42], 0);

    static_string_t<10> self("abcd");
    self.append(self);
    EXPECT_STREQ(self.c_str(), "abcdabcd");
    self.append(self);
    EXPECT_STREQ(self.c_str(), "abcdabcdab");
    self.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(self.size(), 10u);
}

TEST(static_string, resize_and_set_char) {
    static_string_t<42> s("abc");
    EXPECT_EQ(s.resize(100), 42u);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.resize(1), 1u);
    EXPECT_STREQ(s.c_str(), "a");

    static_string_t<42> t("abc");
    EXPECT_FALSE(t.set_char(5, 'x', false));
    EXPECT_EQ(t.size(), 3u);
    EXPECT_TRUE(t.set_char(5, 'x', true));
    EXPECT_EQ(t.size(), 6u);
    EXPECT_STREQ(t.c_str(), "abc");
    EXPECT_FALSE(t.set_char(45, 'x', true));
    EXPECT_EQ(t.size(), 42u);
}

TEST(static_string, number_setters_and_combine) {
    static_string_t<42> s;
    EXPECT_STREQ(s.set_int(-17).c_str(), "-17");
    EXPECT_EQ(s.size(), 3u);
    EXPECT_STREQ(s.set_uint64(18446744073709551615ull).c_str(), "18446744073709551615");
    EXPECT_STREQ(s.set_int64(-9223372036854775807ll - 1).c_str(), "-9223372036854775808");
    EXPECT_STREQ(s.set_uint(4000000000u).c_str(), "4000000000");

    const std::string sixty(60, 'z');
    s.combine("%s", sixty);
    EXPECT_EQ(s.size(), 42u);
    EXPECT_EQ(s.to_std_string(), std::string(42, 'z'));
    const char* p = s.combine(nullptr);
    EXPECT_EQ(p, s.c_str());
    EXPECT_TRUE(s.empty());

    static_string_t<250> name("row7");
    s.combine("%s=%d", name, 3);
    EXPECT_STREQ(s.c_str(), "row7=3");
}

TEST(static_string, access_compare_case_and_hash) {
    static_string_t<42> empty;
    EXPECT_EQ(empty.front(), 0);
    EXPECT_EQ(empty.back(), 0);
    static_string_t<42> abc("abc");
    EXPECT_EQ(abc.back(), 'c');
    EXPECT_EQ(abc.get_char(7), 0);
    EXPECT_EQ(abc.compare("abc"), 0);
    EXPECT_LT(abc.compare("abd"), 0);
    EXPECT_GT(abc.compare("ab"), 0);
    EXPECT_LT(static_string_t<42>("a").compare("\xe0"), 0);  // bytes compare unsigned

    static_string_t<42> mixed("AbC-Z9");
    mixed.do_lower_case();
    EXPECT_STREQ(mixed.c_str(), "abc-z9");

    std::unordered_map<static_string_t<250>, unsigned long long> index;
    index[static_string_t<250>("x1")] = 4;
    EXPECT_EQ(index.at(static_string_t<250>("x1")), 4u);
    EXPECT_EQ(std::hash<static_string_t<42>>{}(abc), std::hash<std::string_view>{}("abc"));
}

TEST(static_string, clear_and_set_zero) {
    static_string_t<8> s("abcdefgh");
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.c_str()[1], 'b');  // clear only moves the terminator
    s.set("abcdefgh");
    s.set_zero();
    for (unsigned i = 0; i <= 8; ++i) EXPECT_EQ(s.c_str()[i], 0);
}
