/*
 * Checks the lookup tables behind log levels and modules: setting word to level, level to printed
 * label, module id to short name, and module id to mask bit. An input that a table does not cover
 * must give a fixed fallback value, so callers need no range check of their own. The level table
 * here drives both the word lookup and the label lookup, while the module tests work on raw ids
 * cast to the enum type.
 */
#include "core/logs/log_levels.h"

#include <gtest/gtest.h>

namespace zb::logs {
namespace {

struct level_case {
    unsigned value;
    const char* word;
    const char* label;
};

// Words are what settings use; labels are what lines print. Levels 9 to 11
// print the labels of their neighbours' names, which log readers rely on.
const level_case c_levels[] = {
    {0, "unknown", "unknown"},   {1, "alert", "ALERT"},     {2, "critical", "CRITC"}, {3, "error", "ERROR"},
    {4, "warning", "WARNG"},     {5, "notice", "NOTIC"},    {6, "info", "INFOR"},     {7, "debug", "DEBUG"},
    {8, "trace", "TRACE"},       {9, "console_only", "VERB"}, {10, "file_only", "CONSL"}, {11, "empty", "FILE "},
};

TEST(log_levels, every_level_has_its_word_and_label) {
    for (const level_case& c : c_levels) {
        const auto level = static_cast<level_type>(c.value);
        EXPECT_EQ(get_level_type_from_string(c.word), level) << c.word;
        EXPECT_STREQ(get_level_label(level), c.label) << c.value;
    }
}

TEST(log_levels, words_match_exactly_or_give_unknown) {
    // The lookup ignores neither case nor spaces, and a partial word such as "console" does not
    // stand for "console_only".
    for (const char* text : {"Info", "INFO", " info", "info ", "", "console", "fatal"})
        EXPECT_EQ(get_level_type_from_string(text), level_type::unknown) << '"' << text << '"';
}

TEST(log_levels, values_outside_the_table_print_unknown) {
    // 12 is the first value after level 11, the last row of c_levels.
    for (unsigned value : {12u, 100u, 255u})
        EXPECT_STREQ(get_level_label(static_cast<level_type>(value)), "unknown") << value;
}

TEST(log_modules, names_by_id_and_a_blank_beyond_the_table) {
    const char* expected[] = {" ",    "core", "encd", "kova", "fctr", "appt", "cdst", "gsat", "ksat", "glcs",
                              "mxpr", "ziru", "pbct", "plps", "linh", "antl", "penc", "pyth", "scip"};
    for (unsigned id = 0; id < 19; ++id)
        EXPECT_STREQ(get_module_name(static_cast<module_type>(id)), expected[id]) << id;
    for (unsigned id : {19u, 64u, 255u}) EXPECT_STREQ(get_module_name(static_cast<module_type>(id)), " ") << id;
}

TEST(log_modules, mask_bits_exist_only_below_64) {
    EXPECT_EQ(module_bit(module_type::core), module_mask{2});
    EXPECT_EQ(module_bit(static_cast<module_type>(63)), module_mask{1} << 63);
    // Bit 63 is the highest the mask has. From id 64 on the result must be 0, since shifting a
    // 64-bit value by 64 or more is undefined.
    EXPECT_EQ(module_bit(static_cast<module_type>(64)), module_mask{0});
    EXPECT_EQ(module_bit(static_cast<module_type>(200)), module_mask{0});
}

}  // namespace
}  // namespace zb::logs
