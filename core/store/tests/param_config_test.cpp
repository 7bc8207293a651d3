/*
 * Exercises the manager's text formats in both directions: configuration files, name -> value maps
 * and JSON messages. Tests write small files into a temporary directory, feed them or a map or
 * message to the manager, and compare the resulting values, counts, notes and log messages. The
 * writing tests compare the exact bytes, or reset the parameters and read the output back. Values,
 * notes and log messages pile up within one manager, so loops over cases reset the state they
 * check before each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/store/tests/store_fixture.h"
#include "core/testing/file_fixtures.h"

namespace zb::store::testing {
namespace {

constexpr param short_id = 120;     // integer "x" in [0, 9], default 0
constexpr param external_id = 121;  // string "scip_gap", a registered name with the outside prefix

class param_config_fixture : public store_fixture {
protected:
    param_config_fixture() {
        manager.merge_map({
            {short_id, param_desc("x", "0", "0", "9", value_type::int_type, "Short")},
            {external_id, param_desc("scip_gap", "none", "", "", value_type::string_type, "Outside")},
        });
        // Drops whatever the registrations logged, so that a test can expect a message count of
        // zero, as the one for a missing file does.
        log.reset();
    }

    std::string path(const std::string& name) const { return m_dir / name; }

    // Writes the text byte for byte, so carriage returns, NUL characters and byte order marks
    // reach the parser unchanged, and returns the full path for direct use in init_config.
    std::string write_file(const std::string& name, const std::string& text) const {
        zb::testing::write_bytes(path(name), text);
        return path(name);
    }

    // Lists the bare names in the order the iterator gives them, which is unspecified; a
    // comparison with a fixed list therefore holds only for a single entry.
    std::vector<std::string> dir_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Gives every kind as text, so one table can check mixed kinds. Doubles come with six
    // decimals: 0.25 reads "0.250000" and 1e-10 would read "0.000000", so exact checks on doubles
    // use get_double instead.
    std::string value_of(param id) {
        std::string text;
        manager.get_value_as_string(id, text);
        return text;
    }

private:
    zb::testing::temp_dir m_dir{"velmar_store"};
};

// Reading the configuration file -------------------------------------------------

TEST_F(param_config_fixture, configuration_lines) {
    // Each case is a whole file and the values that must hold after reading it. Where the expected
    // text is the parameter's default, the case shows that the line was not applied.
    struct line_case {
        const char* label;
        std::string text;
        std::vector<std::pair<param, std::string>> expected;
    };
    // A line splits at its first equals sign, so "a=b" survives as a value. A hash ends an
    // unquoted value, as in "4#note", but not as its first character, as in "#x". The NUL case
    // passes its length of 15 because a string built from the bare literal would stop at the NUL.
    // For t.wide 1e300 already counts as infinite, while -1e+300 for t.ratio is clamped to the
    // minimum 0. The scip_gap line changes nothing although that name is registered, because its
    // prefix reserves it for the outside library.
    const line_case cases[] = {
        {"no blanks", "t.name=xyz", {{name_id, "xyz"}}},
        {"indented", "  \t t.name = xyz\n", {{name_id, "xyz"}}},
        {"hash comment", "# t.name = xyz", {{name_id, "abc"}}},
        {"indented comment", "   # t.name = xyz", {{name_id, "abc"}}},
        {"section", "[t.name = xyz]\n[section]\nt.count = 3", {{name_id, "abc"}, {count_id, "3"}}},
        {"slash comment", "// t.name = xyz", {{name_id, "abc"}}},
        {"three characters", "x=1\nx=", {{short_id, "1"}}},
        {"trailing note", "t.name = xyz # note\nt.count = 4#note", {{name_id, "xyz"}, {count_id, "4"}}},
        {"quoted", "t.name = \"a b # c\" tail", {{name_id, "a b # c"}}},
        {"open quote", "t.name = \"open end  ", {{name_id, "open end  "}}},
        {"equals in value", "t.name = a=b", {{name_id, "a=b"}}},
        {"value starts with hash", "t.name = #x", {{name_id, "#x"}}},
        {"name ends at blank", "t.name x = q", {{name_id, "q"}}},
        {"crlf", "t.name = one\r\nt.count = 7\r\n", {{name_id, "one"}, {count_id, "7"}}},
        {"empty quotes", "t.name = \"\"", {{name_id, "abc"}}},
        {"nothing after equals", "t.name =   \nt.count =", {{name_id, "abc"}, {count_id, "5"}}},
        {"bool upper case", "t.flag = off\nt.flag = YES", {{flag_id, "true"}}},
        {"clamped to the maximum", "t.count = 12", {{count_id, "10"}}},
        {"later line wins", "t.count = 1\nt.count = 3", {{count_id, "3"}}},
        {"infinities", "t.wide = 1e300\nt.ratio = -1e+300", {{wide_id, "inf"}, {ratio_id, "0.000000"}}},
        {"unknown name", "nope = 1\nt.count = 2", {{count_id, "2"}}},
        {"single slash is a name", "/t.count = 3", {{count_id, "5"}}},
        {"outside option", "scip_gap = 5", {{external_id, "none"}}},
        {"nul ends a line", std::string("t.name = ab\0cd\n", 15), {{name_id, "ab"}}},
        {"byte order mark", "\xEF\xBB\xBFt.name = xyz\n", {{name_id, "xyz"}}},
        {"byte order mark before a comment",
         "\xEF\xBB\xBF# t.name = xyz\nt.count = 2",
         {{name_id, "abc"}, {count_id, "2"}}},
    };
    for (const auto& c : cases) {
        // Without the reset a value set by an earlier case would still be there and hide a line
        // that was wrongly applied or ignored.
        manager.reset_all_to_default();
        EXPECT_TRUE(manager.init_config(write_file("case.cfg", c.text))) << c.label;
        for (const auto& [id, text] : c.expected) EXPECT_EQ(value_of(id), text) << c.label;
    }
}

// The record keeps the text of the file, not the stored value: t.count is recorded as "+12"
// although the parameter ends up at 10. Names of the outside library are recorded, the unknown
// name is not.
TEST_F(param_config_fixture, read_lines_are_recorded_raw) {
    const std::string file = write_file("a.cfg", "scip_limits/time = 5\nt.count = +12\nnope = 1\nt.flag = on\n");
    EXPECT_TRUE(manager.init_config(file));
    EXPECT_TRUE(logged("Unregistered parameter: nope"));
    EXPECT_TRUE(logged("Setting <int> parameter <t.count>: value <12> is greater than maximum <10>. Value will be equal to maximum."));
    const std::map<std::string, std::string> expected = {
        {"scip_limits/time", "5"}, {"t.count", "+12"}, {"t.flag", "on"}};
    EXPECT_EQ(manager.get_last_config_params(), expected);
    EXPECT_EQ(manager.get_config_file_name(), file);
    EXPECT_TRUE(manager.config_file_exist());

    // Every read starts a new record.
    EXPECT_TRUE(manager.init_config(write_file("b.cfg", "t.count = 2\n")));
    EXPECT_EQ(manager.get_last_config_params(), (std::map<std::string, std::string>{{"t.count", "2"}}));
}

// Three outcomes: a missing file fails without a message, an empty one fails with a message, and
// one holding only comments counts as read, although it sets nothing.
TEST_F(param_config_fixture, missing_empty_and_comment_only_files) {
    EXPECT_FALSE(manager.init_config(path("missing.cfg")));
    EXPECT_EQ(message_count(), 0u);
    EXPECT_FALSE(manager.config_file_exist());
    EXPECT_FALSE(manager.is_filled_data());

    const std::string empty = write_file("empty.cfg", "");
    EXPECT_FALSE(manager.init_config(empty));
    EXPECT_TRUE(logged("Unable to open and read CFG file: <" + empty + ">"));
    EXPECT_FALSE(manager.is_filled_data());

    EXPECT_TRUE(manager.init_config(write_file("notes.cfg", "# one\n// two\n[three]\n")));
    EXPECT_TRUE(manager.is_filled_data());
    EXPECT_TRUE(manager.get_last_config_params().empty());
}

// A value that does not read whole as its parameter's type sets nothing: the
// parameter keeps its value, the refusal names key, value and type, and the
// lines after it still apply.
TEST_F(param_config_fixture, values_that_do_not_read_as_their_type_are_refused) {
    // The kept text is the parameter's default as value_of prints it; the type is the word used in
    // the refusal text.
    struct value_case {
        const char* key;
        const char* value;
        param id;
        const char* kept;
        const char* type;
    };
    // "12abc", "2.5" and "0.25x" begin with a readable number, but the whole text has to read. The
    // twenty nines do not fit in 64 bits, whose signed maximum has nineteen digits. 1e999 is
    // beyond the range of a double and is refused, unlike 1e300 above, which reads as infinity.
    const value_case cases[] = {
        {"t.flag", "maybe", flag_id, "true", "boolean"},
        {"t.flag", "", flag_id, "true", "boolean"},
        {"t.count", "12abc", count_id, "5", "integer"},
        {"t.count", "2.5", count_id, "5", "integer"},
        {"t.count", "99999999999999999999", count_id, "5", "integer"},
        {"t.count", "abc", count_id, "5", "integer"},
        {"t.ratio", "abc", ratio_id, "0.500000", "double"},
        {"t.ratio", "nan", ratio_id, "0.500000", "double"},
        {"t.ratio", "0.25x", ratio_id, "0.500000", "double"},
        {"t.wide", "1e999", wide_id, "0.000000", "double"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        manager.reset_all_to_default();
        manager.clear_refused_values();
        log.reset();
        const std::string problem = std::string("invalid value <") + c.value + "> for parameter <" + c.key +
                                    "> of type <" + c.type + ">";
        // Through the key map (command line, manager keys) ...
        EXPECT_EQ(manager.set_values_from_str_map({{c.key, c.value}, {"t.name", "set"}}), 1u);
        EXPECT_EQ(value_of(c.id), c.kept);
        EXPECT_EQ(manager.get_string(name_id), "set");
        ASSERT_EQ(manager.get_refused_values().size(), 1u);
        EXPECT_EQ(manager.get_refused_values().front(), problem);
        EXPECT_TRUE(logged("Setting parameter: " + problem + ". Value will not be set."));
        // ... and through the configuration file, which still reads the rest.
        manager.reset_all_to_default();
        // Refusals add up over all sources, so without this call the one from the key map would be
        // counted again below.
        manager.clear_refused_values();
        EXPECT_TRUE(manager.init_config(write_file("bad.cfg", std::string(c.key) + " = \"" + c.value + "\"\nt.name = on\n")));
        EXPECT_EQ(value_of(c.id), c.kept);
        EXPECT_EQ(manager.get_string(name_id), "on");
        if (std::string(c.value).empty()) continue;  // an empty value is no line at all in a file
        ASSERT_EQ(manager.get_refused_values().size(), 1u);
        // A refused value is left out of the record of the last file as well, so the record does
        // not pass on a text that was never applied.
        EXPECT_EQ(manager.get_last_config_params().count(c.key), 0u);
    }
}

// Numbers that read are still clamped into their bounds, with the warning;
// the values outside the bounds are noted with the range, from a key map as
// from the configuration file, until the next clear.
TEST_F(param_config_fixture, readable_values_are_clamped_not_refused) {
    // A clamped value counts as set, so the result is 3. Blanks around "-3" do not stop it from
    // being read, and t.wide takes infinity as a value within its bounds.
    EXPECT_EQ(manager.set_values_from_str_map({{"t.count", " -3 "}, {"t.ratio", "7"}, {"t.wide", "inf"}}), 3u);
    EXPECT_TRUE(manager.get_refused_values().empty());
    EXPECT_EQ(manager.get_int64(count_id), 0);
    EXPECT_EQ(manager.get_double(ratio_id), 1.0);
    EXPECT_EQ(manager.get_double(wide_id), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(logged("Setting <int> parameter <t.count>: value <-3> is less than minimum <0>. Value will be equal to minimum."));
    // The notes follow the order of the map, which is sorted by name, so t.count comes before
    // t.ratio.
    const std::vector<std::string> noted = {
        "invalid value <-3> for parameter <t.count>: it takes an integer from 0 to 10",
        "invalid value <7> for parameter <t.ratio>: it takes a number from 0 to 1"};
    EXPECT_EQ(manager.get_out_of_range_values(), noted);
    EXPECT_EQ(manager.get_out_of_range_names(), (std::vector<std::string>{"t.count", "t.ratio"}));

    manager.clear_refused_values();
    // The bounds belong to the range: 10 for t.count is not noted, and of the three lines only
    // -0.5 is.
    EXPECT_TRUE(manager.init_config(write_file("range.cfg", "t.count = 10\nt.ratio = -0.5\nt.wide = -inf\n")));
    EXPECT_EQ(manager.get_out_of_range_values(),
              std::vector<std::string>{"invalid value <-0.5> for parameter <t.ratio>: it takes a number from 0 to 1"});
    EXPECT_EQ(manager.get_out_of_range_names(), std::vector<std::string>{"t.ratio"});
    manager.clear_refused_values();
    EXPECT_TRUE(manager.get_out_of_range_values().empty());
    EXPECT_TRUE(manager.get_out_of_range_names().empty());
}

// Names that name no parameter are noted with the file they came from; the
// outside library's names are its own.
TEST_F(param_config_fixture, unknown_keys_are_noted_with_their_origin) {
    const std::string file = write_file("names.cfg", "t.cuont = 1\nscip_limits/time = 5\nt.count = 2\n");
    EXPECT_TRUE(manager.init_config(file));
    // Only t.flag is counted: nope names no parameter, and scip_other belongs to the outside
    // library, which also keeps it out of the unknown names.
    EXPECT_EQ(manager.set_values_from_str_map({{"nope", "1"}, {"scip_other", "1"}, {"t.flag", "off"}}), 1u);
    // The file and the key map add to the same list, in the order in which they were read.
    ASSERT_EQ(manager.get_unknown_keys().size(), 2u);
    EXPECT_EQ(manager.get_unknown_keys()[0].name, "t.cuont");
    EXPECT_EQ(manager.get_unknown_keys()[0].file, file);
    EXPECT_EQ(manager.get_unknown_keys()[1].name, "nope");
    // An empty file name marks a key that came from a name -> value map.
    EXPECT_EQ(manager.get_unknown_keys()[1].file, "");
    EXPECT_EQ(unknown_key_text(manager, manager.get_unknown_keys()[0]),
              "unknown parameter <t.cuont> in the configuration file <" + file +
                  ">; the closest registered one is <t.count>");
    // The misspelt first line does not stop the reading; the correct line after it still applies.
    EXPECT_EQ(manager.get_int64(count_id), 2);
    manager.clear_refused_values();
    EXPECT_TRUE(manager.get_unknown_keys().empty());
}

// A key given on two lines keeps the later value, with a note naming both
// lines; lines are counted from 1 with blank and comment lines, and a byte
// order mark is no part of the first key. Each file starts afresh.
TEST_F(param_config_fixture, keys_given_twice_are_noted_with_both_lines) {
    struct repeat_case {
        const char* label;
        std::string text;
        std::int64_t count;  // t.count afterwards
        std::vector<std::string> notes;
    };
    // Fixed before the table because the expected notes contain the full path; every case then
    // rewrites this same file.
    const std::string file = path("twice.cfg");
    const repeat_case cases[] = {
        {"once each", "t.count = 3\nt.name = a\n", 3, {}},
        {"twice",
         "t.count = 1\nt.count = 3\n",
         3,
         {"configuration file <" + file +
          ">: <t.count> is given on line 1 and again on line 2: the value of line 2 "
          "is kept"}},
        {"three times, blank and comment lines between",
         "\xEF\xBB\xBFt.count = 1\n\n# note\n  t.count = 2\r\n\n\nt.count=4\n",
         4,
         {"configuration file <" + file +
              ">: <t.count> is given on line 1 and again on line 4: the value of line 4 "
              "is kept",
          "configuration file <" + file +
              ">: <t.count> is given on line 4 and again on line 7: the value of line 7 "
              "is kept"}},
        {"outside and unknown keys too",
         "scip_gap = 1\nnope = 1\nscip_gap = 2\nnope = 2\n",
         5,
         {"configuration file <" + file +
              ">: <scip_gap> is given on line 1 and again on line 3: the value of line 3 "
              "is kept",
          "configuration file <" + file +
              ">: <nope> is given on line 2 and again on line 4: the value of line 4 is "
              "kept"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        manager.reset_all_to_default();
        EXPECT_TRUE(manager.init_config(write_file("twice.cfg", c.text)));
        EXPECT_EQ(manager.get_int64(count_id), c.count);
        // Compares the whole list, so a note left over from the previous case's file would fail
        // here.
        EXPECT_EQ(manager.get_repeated_keys(), c.notes);
    }
}

// Only a close name is suggested: at most a third of the given name's
// characters (at least one, never all of them) edited.
TEST_F(param_config_fixture, the_closest_registered_name) {
    // The limit is the length divided by three, rounded down, but at least one. "t.cuont" has
    // seven characters and so allows two edits, which its two swapped letters use up; "t.cxxxt"
    // needs three. "xx" would get a limit of zero and is raised to one, while for "y" one edit
    // would replace the whole name.
    const struct {
        const char* given;
        const char* closest;
    } cases[] = {
        {"t.cuont", "t.count"},  // two edits of seven characters: the most allowed
        {"t.flags", "t.flag"},
        {"t.name", "t.name"},
        {"scip_gpa", "scip_gap"},
        {"xx", "x"},      // a short name may still differ in one character
        {"y", ""},        // but not in all of them
        {"t.cxxxt", ""},  // three edits of seven characters
        {"foo.bar", ""},  // shares a few letters with the names, no more
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(manager.get_closest_name(c.given), c.closest) << c.given;
}

// A path that exists is not enough: with nothing to read behind it init_config fails, and the
// manager is not marked as filled.
TEST_F(param_config_fixture, a_directory_is_not_a_configuration) {
    std::filesystem::create_directory(path("dir.cfg"));
    EXPECT_FALSE(manager.init_config(path("dir.cfg")));
    EXPECT_FALSE(manager.is_filled_data());
}

TEST_F(param_config_fixture, key_maps_set_and_count_parameters) {
    const std::map<std::string, std::string> values = {
        {"t.count", "3"}, {"nope", "1"}, {"t.flag", "off"}, {"t.name", ""}, {"scip_other", "1"}};
    // Counted are t.count, t.flag and t.name. The empty text is a real value for t.name here,
    // whereas a file line with nothing after the equals sign leaves the parameter alone.
    EXPECT_EQ(manager.set_values_from_str_map(values), 3u);
    EXPECT_EQ(manager.get_int64(count_id), 3);
    EXPECT_FALSE(manager.get_bool(flag_id));
    EXPECT_EQ(manager.get_string(name_id), "");
    EXPECT_TRUE(logged("Unregistered parameter: nope"));
    // A key of the outside SCIP library is kept for it, uncounted.
    EXPECT_FALSE(logged("Unregistered parameter: scip_other"));
    // The three parameters that were set plus scip_other; the unregistered nope is left out.
    EXPECT_EQ(manager.get_last_config_params().size(), 4u);
    EXPECT_EQ(manager.get_last_config_params().at("scip_other"), "1");
    // An empty map sets nothing and also leaves the earlier record in place, or the outside key
    // could not be found and forgotten below.
    EXPECT_EQ(manager.set_values_from_str_map({}), 0u);
    // A key the outside library refuses is forgotten, so it is not passed on.
    EXPECT_TRUE(manager.forget_config_param("scip_other"));
    EXPECT_FALSE(manager.forget_config_param("scip_other"));
    EXPECT_EQ(manager.get_last_config_params().count("scip_other"), 0u);
}

// Writing the configuration file ---------------------------------------------------

TEST_F(param_config_fixture, written_file_has_the_header_and_one_line_per_parameter) {
    // The folder "out" is not made beforehand, so the save has to create it.
    const std::string file = path("out/saved.cfg");
    EXPECT_TRUE(manager.save_config_file(file, false, {count_id, name_id}, false));
    EXPECT_EQ(zb::testing::read_bytes(file), "# configuration parameters\nt.count = 5\nt.name = \"abc\"\n");
    EXPECT_TRUE(logged("Parameter values (count = 2) have been successfully written to config file: <" + file + ">"));
    EXPECT_EQ(log.level_of("Parameter values (count = 2) have been successfully written to config file: <" + file + ">"),
              logs::level_type::info);

    EXPECT_TRUE(manager.save_config_file(file, true, {}, true));
    // With the last argument true the empty id set does not matter and every parameter is written,
    // in id order. The help text follows a tab and a hash, so it is cut off as a trailing note
    // when the file is read again.
    EXPECT_EQ(zb::testing::read_bytes(file),
              "# configuration parameters\n"
              "t.flag = true\t# A switch\n"
              "t.count = 5\t# A count\n"
              "t.ratio = 0.5\t# A ratio\n"
              "t.name = \"abc\"\t# A name\n"
              "t.wide = 0\t# Unbounded\n"
              "t.path = \"\"\t# A path\n"
              "x = 0\t# Short\n"
              "scip_gap = \"none\"\t# Outside\n");
    EXPECT_TRUE(logged("Parameter values (count = 0) have been successfully written to config file: <" + file + ">"));
}

TEST_F(param_config_fixture, written_values_read_back_exactly) {
    // The values are picked to expose lossy writing: with six decimals 1e-10 would turn into 0,
    // the sum 0.1 + 0.2 differs from 0.3 only in its last digits, and "a b#c" would be cut at the
    // hash if it were not quoted.
    manager.set_bool(flag_id, false);
    manager.set_int64(count_id, 7);
    manager.set_double(ratio_id, 1e-10);
    manager.set_double(wide_id, 0.1 + 0.2);
    manager.set_string(name_id, "a b#c");
    manager.set_string(path_id, "dir with blanks");
    const std::string file = path("round.cfg");
    ASSERT_TRUE(manager.save_config_file(file, true, {}, true));

    // Back to the defaults first, so that the values checked below can only come from the file.
    manager.reset_all_to_default();
    ASSERT_TRUE(manager.init_config(file));
    EXPECT_FALSE(manager.get_bool(flag_id));
    EXPECT_EQ(manager.get_int64(count_id), 7);
    EXPECT_EQ(manager.get_double(ratio_id), 1e-10);
    EXPECT_EQ(manager.get_double(wide_id), 0.1 + 0.2);
    EXPECT_EQ(manager.get_string(name_id), "a b#c");
    EXPECT_EQ(manager.get_string(path_id), "dir with blanks");

    for (double special : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        manager.set_double(wide_id, special);
        ASSERT_TRUE(manager.save_config_file(file, false, {wide_id}, false));
        // Puts t.wide back to 0, so an infinity found afterwards was read from the file.
        manager.reset_to_default_value(wide_id);
        ASSERT_TRUE(manager.init_config(file));
        EXPECT_EQ(manager.get_double(wide_id), special);
    }
}

TEST_F(param_config_fixture, config_text_is_appended) {
    std::string out = "kept\n";
    EXPECT_TRUE(manager.save_values_in_config_str(out, {flag_id}, false, false));
    EXPECT_EQ(out, "kept\nt.flag = true\n");
    // Id 999 is not registered, so there is no line to write: the call fails and the text already
    // in the string stays untouched.
    EXPECT_FALSE(manager.save_values_in_config_str(out, {999}, false, false));
    EXPECT_EQ(out, "kept\nt.flag = true\n");
}

TEST_F(param_config_fixture, an_empty_selection_writes_no_file) {
    // An empty id set selects nothing unless the last argument asks for all parameters; the save
    // gives up before a file appears.
    EXPECT_FALSE(manager.save_config_file(path("none.cfg"), true, {}, false));
    EXPECT_TRUE(logged("Value map for Config string is empty. Filtered parameter count = <0>"));
    EXPECT_FALSE(std::filesystem::exists(path("none.cfg")));
}

TEST_F(param_config_fixture, an_unopenable_file_is_reported) {
    // A plain file stands where the path needs a directory, so nothing can be opened below it,
    // whatever rights the test runs with.
    const std::string blocker = write_file("plain", "x");
    const std::string file = blocker + "/inside.cfg";
    EXPECT_FALSE(manager.save_config_file(file, false, {}, true));
    EXPECT_TRUE(logged("Cannot open for writing config file: <" + file + ">"));
}

TEST_F(param_config_fixture, a_failed_save_keeps_the_previous_file) {
    const std::string old_text = "t.count = 3\n";
    const std::string file = write_file("kept.cfg", old_text);
    bool saved = true;
    {
        // The header line alone takes 27 bytes, so a limit of 16 makes the write fail partway. The
        // inner block ends the limit before the checks and the second save below.
        zb::testing::file_size_cap limit(16);
        saved = manager.save_config_file(file, true, {}, true);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(logged("Cannot write parameters in config file: <" + file + ">"));
    EXPECT_EQ(log.level_of("Cannot write parameters in config file: <" + file + ">"), logs::level_type::error);
    EXPECT_EQ(zb::testing::read_bytes(file), old_text);
    // The old file must be the only entry: a temporary file left behind by the failed save would
    // show up here.
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"kept.cfg"});

    // Without the limit the same save replaces the file.
    EXPECT_TRUE(manager.save_config_file(file, false, {count_id}, false));
    EXPECT_EQ(zb::testing::read_bytes(file), "# configuration parameters\nt.count = 5\n");
    EXPECT_EQ(dir_entries(), std::vector<std::string>{"kept.cfg"});
}

// JSON messages -----------------------------------------------------------------

TEST_F(param_config_fixture, json_messages_set_parameters) {
    // A null message means that the case expects no particular log text, not that the log stays
    // empty.
    struct json_case {
        const char* label;
        const char* json;
        std::uint32_t count;
        std::vector<std::pair<param, std::string>> expected;
        const char* message;
    };
    // Native values must match the kind strictly: the integer 1 is refused for a double although
    // it would fit. Texts are scanned by the parameter's kind instead, so "0.75" is accepted.
    // "un-known" is the placeholder's own name and counts as unregistered. The size in the last
    // message is the length of the broken text, 12 characters.
    const json_case cases[] = {
        {"native values", R"({"t.flag": false, "t.count": 7, "t.ratio": 0.25, "t.name": "q"})", 4,
         {{flag_id, "false"}, {count_id, "7"}, {ratio_id, "0.250000"}, {name_id, "q"}}, nullptr},
        {"texts that scan", R"({"t.flag": "off", "t.count": "8", "t.ratio": "0.75"})", 3,
         {{flag_id, "false"}, {count_id, "8"}, {ratio_id, "0.750000"}}, nullptr},
        {"integer for a double", R"({"t.ratio": 1})", 0, {{ratio_id, "0.500000"}},
         "Json: type of key <t.ratio> is not double!"},
        {"number for a string", R"({"t.name": 5})", 0, {{name_id, "abc"}},
         "Json: type of key <t.name> is not string!"},
        {"bad bool text", R"({"t.flag": "maybe"})", 0, {{flag_id, "true"}},
         "Json: in key <t.flag> value <maybe> is not boolean!"},
        {"clamped", R"({"t.count": 99})", 1, {{count_id, "10"}}, nullptr},
        {"null member", R"({"t.count": null})", 0, {{count_id, "5"}}, "Json: key <t.count> is null!"},
        {"unknown names", R"({"nope": 1, "un-known": "x", "t.count": 2})", 1, {{count_id, "2"}}, nullptr},
        {"array", "[1, 2]", 0, {}, nullptr},
        {"not json", "{t.count: 1}", 0, {{count_id, "5"}},
         "JSON format parsing error: json box error in <set values from json>. (Message size = 12)"},
    };
    for (const auto& c : cases) {
        manager.reset_all_to_default();
        // Emptied for each case, so an expected message cannot come from an earlier one.
        log.reset();
        EXPECT_EQ(manager.set_values_from_json(c.json), c.count) << c.label;
        for (const auto& [id, text] : c.expected) EXPECT_EQ(value_of(id), text) << c.label;
        if (c.message != nullptr) {
            EXPECT_TRUE(logged(c.message)) << c.label;
        }
    }
    // Relies on the broken text being the last case, since the log is emptied at the start of each
    // case.
    EXPECT_EQ(log.level_of("JSON format parsing error: json box error in <set values from json>. (Message size = 12)"),
              logs::level_type::error);
}

TEST_F(param_config_fixture, json_written_for_chosen_parameters) {
    std::string out;
    EXPECT_TRUE(manager.save_values_in_json(out, false, {count_id, name_id}, false));
    EXPECT_EQ(out, "{\n    \"t.count\": 5,\n    \"t.name\": \"abc\"\n}");
    // The string still holds the previous output and is replaced, unlike the configuration text,
    // which is appended.
    EXPECT_TRUE(manager.save_values_in_json(out, true, {flag_id}, false));
    EXPECT_EQ(out, "{\n    \"t.flag\": true,\n    \"t.flag_desc\": \"A switch\"\n}");
}

TEST_F(param_config_fixture, json_written_reads_back) {
    manager.set_bool(flag_id, false);
    manager.set_int64(count_id, 9);
    manager.set_double(ratio_id, 0.1 + 0.2);
    manager.set_string(path_id, "p q");
    std::string out;
    // Asks for descriptions too, so the message also holds "_desc" members that reading has to
    // pass over.
    ASSERT_TRUE(manager.save_all_values_in_json(out, true));
    // The count expected below is 8: six sample parameters plus x and scip_gap. A JSON message
    // sets scip_gap like any registered name, while a configuration file leaves it to the outside
    // library.
    manager.reset_all_to_default();
    // Every parameter of the sample table and the fixture comes back; the
    // "_desc" members name no parameter and are skipped.
    EXPECT_EQ(manager.set_values_from_json(out), 8u);
    EXPECT_FALSE(manager.get_bool(flag_id));
    EXPECT_EQ(manager.get_int64(count_id), 9);
    // Compared exactly, so the JSON text has to carry enough digits to give back the same double.
    EXPECT_EQ(manager.get_double(ratio_id), 0.1 + 0.2);
    EXPECT_EQ(manager.get_string(path_id), "p q");
}

}  // namespace
}  // namespace zb::store::testing
