// The shared parameter-table helper: the compile-time id check, row lookup,
// registration and the readers' one fallback rule.

#include "core/store/param_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/store/tests/store_fixture.h"
#include "core/testing/param_table_sweep.h"

namespace zb::store::testing {
namespace {

constexpr std::array c_rows = {
    bool_row(200, "t2.flag", "true", "A switch"),
    int_row(201, "t2.count", "-7", "-10", "10", "A count"),
    double_row(202, "t2.limit", "1e300", "0.0", "1e+300", "A limit, infinite by default"),
    string_row(203, "t2.name", "abc", "A name"),
    int_row(205, "t2.wide", "4000000000", "0", "5000000000", "Beyond 32 bits"),
};

static_assert(ids_contiguous(c_rows, std::array<param, 1>{204}));
static_assert(!ids_contiguous(c_rows), "204 is missing");
static_assert(!ids_contiguous(c_rows, std::array<param, 2>{204, 206}), "a gap past the end is refused");
static_assert(ids_contiguous(std::array<param_row, 0>{}));
static_assert(!ids_contiguous(std::array{bool_row(5, "a", "true", "h"), bool_row(5, "b", "true", "h")}),
              "a repeated id is refused");
static_assert(!ids_contiguous(std::array{bool_row(6, "a", "true", "h"), bool_row(5, "b", "true", "h")}),
              "ids in falling order are refused");

// A component's own id enumeration names rows directly, as a plain id does.
enum class sample_id : param { first = 300, second = 301 };
constexpr std::array c_enum_rows = {
    bool_row(sample_id::first, "t3.flag", "false", "A switch"),
    int_row(sample_id::second, "t3.count", "1", "0", "9", "A count"),
};
static_assert(c_enum_rows[0].id == 300 && c_enum_rows[1].id == 301);
static_assert(ids_contiguous(c_enum_rows));

TEST(param_table, enum_ids_read_like_plain_ids) {
    EXPECT_FALSE(read_bool(c_enum_rows, 300));
    EXPECT_EQ(read_int(c_enum_rows, static_cast<param>(sample_id::second)), 1);
    zb::testing::sweep_param_table(c_enum_rows, "t3.");
}

TEST(param_table, sample_table_passes_the_sweep) {
    const param gaps[] = {204};
    zb::testing::sweep_param_table(c_rows, "t2.", gaps);
}

TEST(param_table, rows_are_found_by_id_across_gaps) {
    EXPECT_EQ(find_row(c_rows, 200), &c_rows[0]);
    EXPECT_EQ(find_row(c_rows, 203), &c_rows[3]);
    EXPECT_EQ(find_row(c_rows, 205), &c_rows[4]);
    EXPECT_EQ(find_row(c_rows, 204), nullptr);
    EXPECT_EQ(find_row(c_rows, 199), nullptr);
    EXPECT_EQ(find_row(c_rows, 206), nullptr);
    EXPECT_EQ(find_row(param_rows{}, 200), nullptr);
}

// The values every reader gives for the sample rows when they come from the
// row defaults.
void expect_defaults() {
    EXPECT_TRUE(read_bool(c_rows, 200));
    EXPECT_EQ(read_int(c_rows, 201), -7);
    EXPECT_EQ(read_int64(c_rows, 201), -7);
    EXPECT_EQ(read_uint(c_rows, 201), static_cast<std::uint32_t>(-7));
    EXPECT_TRUE(std::isinf(read_double(c_rows, 202)));
    EXPECT_EQ(read_string(c_rows, 203), "abc");
    EXPECT_EQ(read_int64(c_rows, 205), 4000000000);
    EXPECT_EQ(read_int(c_rows, 205), static_cast<std::int32_t>(4000000000));
    // An id outside the table reads as the empty default.
    EXPECT_FALSE(read_bool(c_rows, 204));
    EXPECT_EQ(read_int(c_rows, 204), 0);
    EXPECT_EQ(read_double(c_rows, 204), 0.0);
    EXPECT_EQ(read_string(c_rows, 204), "");
}

TEST(param_table, without_a_root_the_readers_use_the_defaults) { expect_defaults(); }

TEST(param_table, without_a_manager_the_readers_use_the_defaults) {
    zb::testing::log_capture log;
    expect_defaults();
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(store_fixture, unregistered_ids_read_as_defaults) {
    // The sample table of the fixture is registered, this one is not; the
    // manager's lookup warns about the unknown ids.
    expect_defaults();
    EXPECT_TRUE(logged("Unregistered parameter: <200>"));
}

TEST_F(store_fixture, a_registered_id_of_another_type_reads_as_the_default) {
    // 200 registered as an integer: the bool reader keeps to the row.
    manager.merge_map({{200, param_desc("t2.other", "0", "0", "9", value_type::int_type, "Other")}});
    EXPECT_TRUE(read_bool(c_rows, 200));
    EXPECT_EQ(manager.get_int(200), 0);
    EXPECT_EQ(message_count(), 0u);
}

TEST_F(store_fixture, registered_rows_read_the_managers_values) {
    EXPECT_TRUE(register_rows(manager, c_rows));
    ASSERT_TRUE(manager.set_bool(200, false));
    ASSERT_TRUE(manager.set_int64(201, 3));
    ASSERT_TRUE(manager.set_double(202, 2.5));
    ASSERT_TRUE(manager.set_string(203, "xyz"));
    EXPECT_FALSE(read_bool(c_rows, 200));
    EXPECT_EQ(read_int(c_rows, 201), 3);
    EXPECT_EQ(read_uint(c_rows, 201), 3u);
    EXPECT_EQ(read_double(c_rows, 202), 2.5);
    EXPECT_EQ(read_string(c_rows, 203), "xyz");
    EXPECT_EQ(read_int64(c_rows, 205), 4000000000);
    // A second registration adds nothing and keeps the values.
    log.reset();
    EXPECT_FALSE(register_rows(manager, c_rows));
    EXPECT_EQ(message_count(), c_rows.size());
    EXPECT_EQ(read_int(c_rows, 201), 3);
}

// A word row takes its words (in any letter case, or exactly as listed)
// from every text input and refuses any other text, naming the key and the
// words; the value stays as it was. Code that sets it directly is not checked.
TEST_F(store_fixture, a_word_row_refuses_a_word_it_does_not_list) {
    constexpr std::array words = {
        word_row(400, "t4.rule", "fast", "fast|slow", "A rule"),
        word_row(401, "t4.level", "info", "info|debug", "A level", false),
        word_row(402, "t4.mode", "on", "on|off|", "A mode, or none"),
    };
    zb::testing::sweep_param_table(words, "t4.");
    ASSERT_TRUE(register_rows(manager, words));
    const struct {
        const char* key;
        const char* value;
        const char* kept;
        const char* refusal;
    } cases[] = {
        {"t4.rule", "SLOW", "SLOW", nullptr},
        {"t4.rule", "medium", "fast", "invalid value <medium> for parameter <t4.rule>: it takes one of fast, slow"},
        {"t4.rule", "", "fast", "invalid value <> for parameter <t4.rule>: it takes one of fast, slow"},
        {"t4.level", "debug", "debug", nullptr},
        {"t4.level", "Debug", "info", "invalid value <Debug> for parameter <t4.level>: it takes one of info, debug"},
        // An empty word in the list takes the empty text; the refusal lists
        // the other words.
        {"t4.mode", "", "", nullptr},
        {"t4.mode", "auto", "on", "invalid value <auto> for parameter <t4.mode>: it takes one of on, off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        manager.reset_all_to_default();
        manager.clear_refused_values();
        EXPECT_EQ(manager.set_values_from_str_map({{c.key, c.value}}), c.refusal == nullptr ? 1u : 0u);
        EXPECT_EQ(manager.get_string(manager.get_inverse_param(c.key)), c.kept);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(manager.get_refused_values().empty());
        } else {
            EXPECT_EQ(manager.get_refused_values(), std::vector<std::string>{c.refusal});
        }
    }
}

// A table two components read is registered by whichever comes first; the
// other registers nothing and no one is warned.
TEST_F(store_fixture, a_shared_table_is_registered_once_without_a_warning) {
    log.reset();
    EXPECT_TRUE(register_rows_once(manager, c_rows));
    EXPECT_EQ(message_count(), 0u);
    EXPECT_EQ(read_int(c_rows, 201), -7);
    ASSERT_TRUE(manager.set_int64(201, 3));
    EXPECT_TRUE(register_rows_once(manager, c_rows));
    EXPECT_EQ(message_count(), 0u);
    EXPECT_EQ(read_int(c_rows, 201), 3) << "a value set since stays";
    EXPECT_EQ(manager.get_inverse_param("t2.limit"), 202u);
    // The owner registered first: the table stays as the owner left it.
    EXPECT_TRUE(register_rows(manager, c_enum_rows));
    ASSERT_TRUE(manager.set_bool(300, true));
    EXPECT_TRUE(register_rows_once(manager, c_enum_rows));
    EXPECT_EQ(message_count(), 0u);
    EXPECT_TRUE(read_bool(c_enum_rows, 300));
}

}  // namespace
}  // namespace zb::store::testing
