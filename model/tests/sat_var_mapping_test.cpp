#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/var_mapping.h"

using zb::var_mapping;

namespace {

using entries = std::vector<std::pair<std::string, unsigned long long>>;

void register_all(var_mapping& mapping, const entries& names) {
    for (const auto& [name, number] : names) mapping.add_var(name, number);
}

}  // namespace

TEST(var_mapping, inverse_map_needs_every_number_from_zero) {
    struct row {
        const char* name;
        entries names;
        bool built;
        std::vector<std::string> inverse;
        bool complete;
    };
    const row rows[] = {
        {"complete from 0", {{"a", 0}, {"b", 1}, {"c", 2}}, true, {"a", "b", "c"}, true},
        {"no number 0", {{"a", 1}, {"b", 2}}, false, {}, false},
        {"two names share a number", {{"a", 0}, {"b", 0}, {"c", 2}}, true, {}, false},
        {"nothing registered", {}, false, {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        var_mapping mapping;
        register_all(mapping, r.names);
        EXPECT_FALSE(mapping.check_inverse_map());
        EXPECT_EQ(mapping.build_inverse_map(), r.built);
        if (!r.inverse.empty()) {
            EXPECT_EQ(mapping.get_inverse_map(), r.inverse);
        }
        EXPECT_EQ(mapping.check_inverse_map(), r.complete);
    }
}

TEST(var_mapping, texts_by_number_and_by_name) {
    var_mapping mapping;
    register_all(mapping, {{"a", 0}, {"b", 1}, {"c", 2}});
    std::string text = "head\n";
    mapping.to_string(text, true);
    EXPECT_EQ(text, "head\n");  // nothing before the inverse map is built
    ASSERT_TRUE(mapping.build_inverse_map());
    mapping.to_string(text, true);
    EXPECT_EQ(text, "head\n0 = a\n1 = b\n2 = c\n");

    var_mapping single;
    single.add_var("x[1]", 7);
    std::string by_name;
    single.to_string(by_name, false);
    EXPECT_EQ(by_name, "x[1] = 7\n");

    std::string name;
    EXPECT_TRUE(mapping.get_var_index_name(2, name));
    EXPECT_EQ(name, "c");
    EXPECT_FALSE(mapping.get_var_index_name(5, name));
    EXPECT_EQ(name, "");
}

TEST(var_mapping, replaced_number_keeps_the_recorded_maximum) {
    var_mapping mapping;
    mapping.add_var("a", 5);
    mapping.add_var("a", 1);
    EXPECT_EQ(mapping.get_var_map().at("a"), 1u);
    EXPECT_EQ(mapping.get_serial_count(), 1u);
    // One name, yet the maximum is still 5.
    EXPECT_FALSE(mapping.build_inverse_map());
}

TEST(var_mapping, set_var_map_replaces_unless_empty) {
    var_mapping mapping;
    register_all(mapping, {{"a", 0}, {"b", 1}, {"c", 2}});
    mapping.set_var_map({});
    EXPECT_EQ(mapping.get_serial_count(), 3u);

    mapping.set_var_map({{"x", 0}, {"y", 1}});
    EXPECT_EQ(mapping.get_var_map(), (std::unordered_map<std::string, zb::u64>{{"x", 0}, {"y", 1}}));
    ASSERT_TRUE(mapping.build_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map(), (std::vector<std::string>{"x", "y"}));

    // Its own map given back changes nothing.
    mapping.set_var_map(mapping.get_var_map());
    EXPECT_EQ(mapping.get_serial_count(), 2u);

    // A number outside the map cannot be placed: the build is refused and
    // the inverse map stays as it was.
    mapping.set_var_map({{"p", 0}, {"q", 7}});
    EXPECT_FALSE(mapping.build_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map(), (std::vector<std::string>{"x", "y"}));

    mapping.clear_data();
    EXPECT_EQ(mapping.get_serial_count(), 0u);
    EXPECT_TRUE(mapping.get_inverse_map().empty());
    mapping.add_var("z", 0);
    EXPECT_TRUE(mapping.build_inverse_map());
}

TEST(var_mapping, names_registered_from_several_threads_all_arrive) {
    var_mapping mapping;
    constexpr unsigned threads = 4;
    constexpr unsigned per_thread = 500;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&mapping, t] {
            for (unsigned i = 0; i < per_thread; ++i) {
                const unsigned number = t * per_thread + i;
                mapping.add_var("v" + std::to_string(number), number);
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(mapping.get_serial_count(), threads * per_thread);
    ASSERT_TRUE(mapping.build_inverse_map());
    EXPECT_TRUE(mapping.check_inverse_map());
    EXPECT_EQ(mapping.get_inverse_map()[1234], "v1234");
}
