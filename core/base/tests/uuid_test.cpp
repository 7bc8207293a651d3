/*
 * Checks how uuid parses, prints, hashes and generates identifiers. Parsing is verified by
 * printing the value again and comparing it with the canonical lower-case form, so set() and
 * to_string() are tested together. The hash is pinned to exact numbers, and generated values are
 * checked for their fixed digits and for repeats, from one thread and from several.
 */
#include "core/base/uuid.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

const std::string canonical = "0123abcd-4567-89ef-0123-456789abcdef";

TEST(uuid, text_forms_parse_to_one_value) {
    const std::vector<std::string> forms = {
        canonical,
        "{0123ABCD-4567-89EF-0123-456789ABCDEF}",
        "(0123abcd-4567-89ef-0123-456789abcdef)",
        "[0123abcd-4567-89ef-0123-456789abcdef]",
        "0123abcd456789ef0123456789abcdef",
        " 0123abcd 4567 89ef 0123 456789abcdef ",
        "0123abcd456789ef0123456789abcdef-and-more",  // characters after the 32nd are ignored
    };
    for (const std::string& form : forms) {
        zb::uuid id;
        EXPECT_TRUE(id.set(form)) << form;
        EXPECT_EQ(id.to_string(), canonical) << form;
    }
}

TEST(uuid, odd_digits_and_short_texts) {
    zb::uuid id;
    // A character that is not a hexadecimal digit counts as 0.
    ASSERT_TRUE(id.set("g123abcd-4567-89ef-0123-456789abcdez"));
    EXPECT_EQ(id.to_string(), "0123abcd-4567-89ef-0123-456789abcde0");

    // 31 characters: rejected, the previous value stays.
    ASSERT_TRUE(id.set(canonical));
    EXPECT_FALSE(id.set(std::string(31, 'f')));
    EXPECT_EQ(id.to_string(), canonical);

    // 32 characters of which only 31 are digits: the last one fills a high half.
    ASSERT_TRUE(id.set("{0123abcd456789ef0123456789abcde}"));
    // The braces lift the text over the 32-character minimum, but 31 digits remain once they are
    // dropped. The final e becomes the high half of the last byte and its low half is 0, giving
    // e0.
    EXPECT_EQ(id.to_string(), "0123abcd-4567-89ef-0123-456789abcde0");

    // All zero is no identifier.
    EXPECT_FALSE(id.set("{00000000-0000-0000-0000-000000000000}"));
    // Unlike the short text above, this one was stored: false here reports a zero value, not an
    // unchanged one.
    EXPECT_TRUE(id.is_nil());
    EXPECT_EQ(id.to_string(), "00000000-0000-0000-0000-000000000000");
}

TEST(uuid, hash_combines_the_bytes_in_order) {
    zb::uuid id;
    // Each byte's step adds a constant, so the nil value does not hash to 0.
    EXPECT_EQ(id.hash(), 17562157925649023279ull);
    ASSERT_TRUE(id.set("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(id.hash(), 675333482814459171ull);
}

TEST(uuid, generated_values_are_random_version_4) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        zb::uuid id;
        ASSERT_TRUE(id.generate_new_uuid());
        const std::string text = id.to_string();
        ASSERT_EQ(text.size(), 36u);
        // Digit 12 stands at index 14, after two dashes, and holds the version. Digit 16 stands at
        // index 19, after three, and must be 8, 9, a or b.
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(uuid, concurrent_generation_gives_distinct_values) {
    std::mutex mutex;
    std::set<std::string> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                zb::uuid id;
                id.generate_uuid();
                // Taken only after the identifier is generated, so the threads can really meet
                // inside generate_uuid(); the lock protects the shared set.
                std::lock_guard<std::mutex> lock(mutex);
                seen.insert(id.to_string());
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(seen.size(), 400u);
}

}  // namespace
