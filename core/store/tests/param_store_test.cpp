/*
 * Checks how param_store answers typed reads, keeps values in one map per kind and copies them
 * from store to store. The fixture tests run under a root with a capturing log, so they can match
 * the warning texts; the plain tests run without that root. Values are put straight into the
 * public maps, so the reads and copies are tested apart from any setter.
 */
#include "core/store/param_store.h"

#include <gtest/gtest.h>

#include "core/store/tests/store_fixture.h"

namespace zb::store::testing {
namespace {

using param_store_fixture = store_fixture;

TEST_F(param_store_fixture, missing_values_read_as_neutral_with_a_warning_naming_the_parameter) {
    param_store store;
    // The registered integer count_id has no value in this store under any kind.
    EXPECT_EQ(store.get_string(count_id), "");
    EXPECT_FALSE(store.get_bool(count_id));
    EXPECT_EQ(store.get_int64(count_id), 0);
    EXPECT_EQ(store.get_double(count_id), 0.0);
    // The fixture empties the log after registering its table, so these texts must come from the
    // reads above.
    for (const char* text : {"String value with name <t.count>(101) does not exist!",
                             "Boolean value with name <t.count>(101) does not exist!",
                             "Integer value with name <t.count>(101) does not exist!",
                             "Double value with name <t.count>(101) does not exist!"}) {
        EXPECT_TRUE(logged(text)) << text;
        EXPECT_EQ(log.level_of(text), logs::level_type::warning) << text;
    }
}

TEST_F(param_store_fixture, reading_an_integer_as_text_gives_the_empty_text) {
    param_store store;
    // No conversion is expected: 7 stays readable as an integer, while the text read answers as if
    // the id had no value at all.
    store.int_values[count_id] = 7;
    EXPECT_EQ(store.get_string(count_id), "");
    EXPECT_TRUE(logged("String value with name <t.count>(101) does not exist!"));
    EXPECT_EQ(store.get_int64(count_id), 7);
}

TEST_F(param_store_fixture, an_unregistered_id_is_named_un_known_after_the_lookup_warning) {
    param_store store;
    // 555 lies outside the fixture's ids 100 to 105, so two messages are expected: one for the
    // failed name lookup and one for the missing value.
    EXPECT_FALSE(store.get_bool(555));
    EXPECT_TRUE(logged("Unregistered parameter: <555>"));
    EXPECT_TRUE(logged("Boolean value with name <un-known>(555) does not exist!"));
}

TEST(param_store, getters_without_any_root_still_answer) {
    param_store store;
    store.double_values[3] = 2.5;
    EXPECT_EQ(store.get_double(3), 2.5);
    // This read misses, which logs a warning under the fixture; without a root it must still
    // return the empty text.
    EXPECT_EQ(store.get_string(3), "");
}

TEST(param_store, value_exists_only_in_the_map_of_its_kind) {
    param_store store;
    EXPECT_TRUE(store.is_empty());
    // A stored false still counts as a value: the entry in the map matters, not what it holds.
    store.bool_values[4] = false;
    EXPECT_FALSE(store.is_empty());
    EXPECT_TRUE(store.is_value_exist(4, value_type::bool_type));
    EXPECT_FALSE(store.is_value_exist(4, value_type::int_type));
    EXPECT_FALSE(store.is_value_exist(4, static_cast<value_type>(7)));
}

// Ids 0 and 28 must be copied whatever the filter says, while 29, 300 and 301 depend on it; 28 and
// 29 pin the boundary from both sides.
param_store filled_source() {
    param_store source;
    source.string_values[0] = "";
    source.bool_values[28] = true;
    source.int_values[29] = 29;
    source.double_values[300] = 3.5;
    source.string_values[301] = "x";
    return source;
}

TEST(param_store, copy_always_takes_core_ids_and_the_filter_picks_the_rest) {
    struct filter_case {
        const char* label;
        std::function<bool(param)> filter;
        bool has_29, has_300, has_301;
    };
    const filter_case cases[] = {
        {"rejects all", [](param) { return false; }, false, false, false},
        {"accepts all", [](param) { return true; }, true, true, true},
        {"accepts 300 only", [](param id) { return id == 300; }, false, true, false},
        // A missing filter selects no component id instead of throwing.
        {"empty filter", std::function<bool(param)>(), false, false, false},
    };
    for (const auto& c : cases) {
        param_store target;
        // True is expected even when the filter rejects everything, because ids 0 and 28 are
        // copied anyway.
        EXPECT_TRUE(target.copy_data_from(filled_source(), c.filter)) << c.label;
        EXPECT_TRUE(target.is_value_exist(0, value_type::string_type)) << c.label;
        EXPECT_TRUE(target.is_value_exist(28, value_type::bool_type)) << c.label;
        EXPECT_EQ(target.is_value_exist(29, value_type::int_type), c.has_29) << c.label;
        EXPECT_EQ(target.is_value_exist(300, value_type::double_type), c.has_300) << c.label;
        EXPECT_EQ(target.is_value_exist(301, value_type::string_type), c.has_301) << c.label;
    }
}

TEST(param_store, copy_overwrites_held_values_and_keeps_the_others) {
    param_store target;
    // Id 29 is in both stores and must change from -1 to 29; id 40 is only in the target and must
    // survive.
    target.int_values[29] = -1;
    target.int_values[40] = 40;
    EXPECT_TRUE(target.copy_data_from(filled_source(), [](param) { return true; }));
    EXPECT_EQ(target.int_values.at(29), 29);
    EXPECT_EQ(target.int_values.at(40), 40);

    // An empty source copies nothing, so the result is false and the target keeps ids 29 and 40.
    EXPECT_FALSE(target.copy_data_from(param_store(), [](param) { return true; }));
    EXPECT_EQ(target.int_values.size(), 2u);
}

TEST(param_store, copy_reports_nothing_when_the_filter_rejects_every_entry) {
    param_store source;
    // Id 50 is not among the ids copied unconditionally, so the filter alone decides.
    source.int_values[50] = 1;
    param_store target;
    EXPECT_FALSE(target.copy_data_from(source, [](param) { return false; }));
    EXPECT_TRUE(target.is_empty());
}

}  // namespace
}  // namespace zb::store::testing
