#pragma once
// One check for every parameter table: each row registers in a fresh
// manager with its own descriptor, carries the component's key prefix and a
// help text, has a default that scans as its type and lies within its
// bounds, is found again by its key, and reads the same through the typed
// readers with the manager present and without one. The ids must run
// contiguously from the first row except for the listed gaps.
//
//   TEST(my_param, every_row_is_sound) { zb::testing::sweep_param_table(my_param::rows(), "my."); }
//
// Link velmar::testing_param_tables to use it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/base/stru.h"
#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "core/store/param_table.h"
#include "core/store/value_text.h"
#include "core/testing/test_root.h"

namespace zb::testing {

namespace detail {

inline bool scans_as_int(const char* text, std::int64_t& value) {
    bool error = false;
    value = static_cast<std::int64_t>(zb::stru::scan_int64(text, error));
    return !error;
}

inline bool scans_as_double(const char* text, double& value) {
    bool error = false;
    value = zb::store::detail::scan_double_text(text);
    zb::stru::scan_double(text, error);
    return !error && *text != '\0';
}

// The default's text form checks of one row; the value checks follow in
// the sweep.
inline void check_row_texts(const zb::store::param_row& row) {
    using zb::store::value_type;
    switch (row.type) {
        case value_type::bool_type: {
            const std::string value = row.default_value;
            EXPECT_TRUE(value == "true" || value == "false") << "default <" << value << ">";
            EXPECT_STREQ(row.min, "false");
            EXPECT_STREQ(row.max, "true");
            break;
        }
        case value_type::int_type: {
            std::int64_t value = 0, low = 0, high = 0;
            ASSERT_TRUE(scans_as_int(row.default_value, value)) << "default <" << row.default_value << ">";
            ASSERT_TRUE(scans_as_int(row.min, low)) << "min <" << row.min << ">";
            ASSERT_TRUE(scans_as_int(row.max, high)) << "max <" << row.max << ">";
            EXPECT_LE(low, value);
            EXPECT_LE(value, high);
            break;
        }
        case value_type::double_type: {
            double value = 0, low = 0, high = 0;
            ASSERT_TRUE(scans_as_double(row.default_value, value)) << "default <" << row.default_value << ">";
            ASSERT_TRUE(scans_as_double(row.min, low)) << "min <" << row.min << ">";
            ASSERT_TRUE(scans_as_double(row.max, high)) << "max <" << row.max << ">";
            EXPECT_LE(low, value);
            EXPECT_LE(value, high);
            break;
        }
        case value_type::string_type:
            // The lower bound is byte-wise; the upper one is carried unused.
            EXPECT_GE(std::string(row.default_value), std::string(row.min));
            // A word row's default is one of its words.
            if (row.words != nullptr) {
                EXPECT_TRUE(zb::store::is_listed_word(row.words, row.default_value, row.words_any_case))
                    << "words <" << row.words << ">";
            }
            break;
    }
}

// The registered value of a row as text, read through the manager when
// `manager` is set, else through the table's readers.
inline std::string value_text(zb::store::param_rows rows, const zb::store::param_row& row,
                              const zb::store::param_manager* manager) {
    using zb::store::value_type;
    switch (row.type) {
        case value_type::bool_type:
            return (manager ? manager->get_bool(row.id) : zb::store::read_bool(rows, row.id)) ? "true" : "false";
        case value_type::int_type:
            return std::to_string(manager ? manager->get_int64(row.id) : zb::store::read_int64(rows, row.id));
        case value_type::double_type:
            return zb::store::detail::shortest_double_text(manager ? manager->get_double(row.id)
                                                                   : zb::store::read_double(rows, row.id));
        case value_type::string_type:
            return manager ? manager->get_string(row.id) : zb::store::read_string(rows, row.id);
    }
    return "?";
}

}  // namespace detail

// `prefix`: the component's key prefix, e.g. "glcs."; empty for the core,
// whose keys carry no prefix at all. `gaps`: ids inside the table's range
// that it leaves out, ascending.
inline void sweep_param_table(zb::store::param_rows rows, const std::string& prefix,
                              std::span<const zb::store::param> gaps = {}) {
    ASSERT_FALSE(rows.empty());
    capture_log_manager log;
    zb::store::param_manager manager;
    manager.init();
    service_table with_manager;
    with_manager.log_manager = &log;
    with_manager.param_manager = &manager;
    const test_root root(with_manager);
    EXPECT_TRUE(zb::store::register_rows(manager, rows)) << "every row is newly registered";

    zb::store::param expected_id = rows.front().id;
    std::size_t gap = 0;
    for (const zb::store::param_row& row : rows) {
        SCOPED_TRACE(row.key);
        while (gap < gaps.size() && gaps[gap] == expected_id) {
            ++gap;
            ++expected_id;
        }
        EXPECT_EQ(row.id, expected_id) << "ids run contiguously";
        expected_id = row.id + 1;

        const std::string key = row.key;
        if (prefix.empty()) {
            EXPECT_EQ(key.find('.'), std::string::npos) << "core keys carry no prefix";
            EXPECT_FALSE(key.empty());
        } else {
            EXPECT_EQ(key.rfind(prefix, 0), 0u) << "key prefix " << prefix;
            EXPECT_GT(key.size(), prefix.size());
        }
        EXPECT_GT(std::strlen(row.help), 0u) << "a help text";
        EXPECT_EQ(zb::store::find_row(rows, row.id), &row);

        const zb::store::param_desc& desc = manager.get_param_desc(row.id);
        EXPECT_EQ(desc.name, key);
        EXPECT_EQ(desc.type, row.type);
        EXPECT_EQ(desc.default_value, row.default_value);
        EXPECT_EQ(desc.min, row.min);
        EXPECT_EQ(desc.max, row.max);
        EXPECT_EQ(desc.description, row.help);
        EXPECT_FALSE(desc.read_only);
        EXPECT_EQ(manager.get_inverse_param(key), row.id) << "inverse lookup";
        EXPECT_TRUE(manager.is_value_exist(row.id, row.type));

        detail::check_row_texts(row);
        // With the manager in place the readers give what it holds.
        EXPECT_EQ(detail::value_text(rows, row, nullptr), detail::value_text(rows, row, &manager));
    }
    EXPECT_EQ(gap, gaps.size()) << "every gap lies inside the table";
    EXPECT_TRUE(log.problems().empty()) << "registration and reads log no warning";

    // Without a parameter manager the readers fall back to the rows and give
    // what the manager holds after registration.
    service_table without_manager;
    without_manager.log_manager = &log;
    const test_root bare(without_manager);
    for (const zb::store::param_row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(detail::value_text(rows, row, nullptr), detail::value_text(rows, row, &manager));
    }
}

}  // namespace zb::testing
