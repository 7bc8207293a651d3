/*
 * Checks zb::json_box from outside, pairing the result of a call with the lines it logs. The
 * helpers messages() and dump() turn a log_capture and a box into plain values, so a whole log or
 * a whole printed text is compared in one expression. Many tests walk a table of rows under
 * SCOPED_TRACE, which names the failing row, and start each row with a new or reset log so that
 * counts begin at zero. The round-trip tests dump one box, parse that text into a second and read
 * it back through the getters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/json/json_box.h"
#include "core/testing/test_root.h"

using zb::json_box;
using zb::logs::level_type;
using zb::testing::log_capture;

namespace {

// The texts and levels logged, in order.
std::vector<std::pair<std::string, level_type>> messages(const log_capture& log) {
    // Comparing this vector as a whole also proves that no further message was logged. The
    // function name is not carried over, so a test that cares about it reads log.entries() itself.
    std::vector<std::pair<std::string, level_type>> out;
    for (const auto& e : log.entries()) out.emplace_back(e.text, e.level);
    return out;
}

// Uses EXPECT_TRUE because the fatal ASSERT macros of gtest can only be used in functions
// returning void. When the dump fails, `text` stays empty and the caller's own comparison fails as
// well.
std::string dump(const json_box& box) {
    std::string text;
    EXPECT_TRUE(box.get_dump(text));
    return text;
}

using message_list = std::vector<std::pair<std::string, level_type>>;

}  // namespace

TEST(json_box, parsed_members_keep_their_order_and_convert_by_type) {
    log_capture log;
    json_box box(R"({"b": 1, "a": "2"})");
    std::vector<std::string> keys;
    ASSERT_TRUE(box.get_key_list(keys));
    // The members are written in reverse alphabetical order on purpose: a container that sorts its
    // keys would give a, b here.
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));

    int number = 0;
    EXPECT_TRUE(box.get_int("a", number, false));  // a numeric text is scanned
    EXPECT_EQ(number, 2);
    double real = -1;
    EXPECT_FALSE(box.get_double("b", real, false));  // an integer is not a double
    // A refusal by kind stores nothing, so the preset -1 survives. The successful scan of "a"
    // above logs nothing either, which is why one message is the whole log.
    EXPECT_EQ(real, -1);
    EXPECT_EQ(messages(log), (message_list{{"Json: type of key <b> is not double!", level_type::warning}}));
}

TEST(json_box, syntax_errors_leave_the_box_without_a_value) {
    struct row {
        std::string text;
    };
    // The rows cover an unquoted name, an empty text, both comment styles, an array left open and
    // a surplus closing brace. The line comment and the surplus brace follow a complete object, so
    // they show that the parser must reach the end of the text and not just the end of the first
    // value.
    const row rows[] = {{"{a: 1}"}, {""}, {"{\"a\": 1} // comment"}, {"/* c */ {}"}, {"[1, 2"}, {"{\"a\": 1}}"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        log_capture log;
        json_box box;
        EXPECT_FALSE(box.parse(r.text));
        // The message quotes the complete input and not the parser's own diagnosis; for the empty
        // text it ends right after "Message: ".
        EXPECT_EQ(messages(log), (message_list{{"JSON format error! Message: " + r.text, level_type::error}}));

        // Every later operation reports the missing value, quiet or not.
        log.log().reset();
        EXPECT_FALSE(box.check("a", true));
        // The old entry shows that the list is emptied even when the call fails, whereas get_dump
        // below leaves its output as it was.
        std::vector<std::string> keys{"stale"};
        EXPECT_FALSE(box.get_key_list(keys));
        EXPECT_TRUE(keys.empty());
        std::string text = "unchanged";
        EXPECT_FALSE(box.get_dump(text));
        EXPECT_EQ(text, "unchanged");
        EXPECT_FALSE(box.set_int64("a", 1));
        // One entry for each of the four calls since the reset: check, get_key_list, get_dump and
        // set_int64. Another box call placed in between changes this count and the indexes used
        // below.
        EXPECT_EQ(log.entries().size(), 4u);
        for (const auto& e : log.entries()) {
            EXPECT_EQ(e.text, "Json system is invalid!");
            EXPECT_EQ(e.level, level_type::error);
        }
        EXPECT_EQ(log.entries()[0].function, "check");
        EXPECT_EQ(log.entries()[3].function, "set_int64");
    }
}

TEST(json_box, any_json_text_parses_and_lists_its_keys_by_kind) {
    struct row {
        std::string text;
        std::vector<std::string> keys;
        bool listed;
    };
    // Listing goes by presence: "z" is listed although its value is null, while check() would
    // refuse it. The last two rows parse well and still list nothing, so a false from get_key_list
    // does not by itself mean a failed parse.
    const row rows[] = {
        {R"({"z": null, "y": {}})", {"z", "y"}, true},
        {"[10, 20, 30]", {"0", "1", "2"}, true},
        {"42", {""}, true},
        {"\"text\"", {""}, true},
        {"true", {""}, true},
        {"null", {}, false},
        {"{}", {}, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        log_capture log;
        json_box box;
        ASSERT_TRUE(box.parse(r.text));
        // Must vanish in each row, including those that expect an empty list.
        std::vector<std::string> keys{"stale"};
        EXPECT_EQ(box.get_key_list(keys), r.listed);
        EXPECT_EQ(keys, r.keys);
        // Members are looked up only in an object root.
        EXPECT_FALSE(box.check("0", true));
        // For the array row "0" was just listed as an index, yet it is no member name. With a
        // value present, a quiet lookup on a root of another kind is silent, unlike one on a box
        // without a value.
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST(json_box, check_reports_missing_and_null_members_unless_quiet) {
    json_box box(R"({"x": 1, "n": null, "Key": 0})");
    struct row {
        std::string key;
        bool result;
        std::string message;
    };
    const row rows[] = {
        {"x", true, ""},
        {"missing", false, "Json: key <missing> not found!"},
        {"n", false, "Json: key <n> is null!"},
        {"key", false, "Json: key <key> not found!"},  // names are case-sensitive
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        log_capture log;
        // The quiet call comes first on the same capture: it must leave the log empty, so a
        // message found after the second call can only come from that one.
        EXPECT_EQ(box.check(r.key, true), r.result);
        EXPECT_TRUE(log.entries().empty());
        EXPECT_EQ(box.check(r.key, false), r.result);
        if (r.message.empty())
            EXPECT_TRUE(log.entries().empty());
        else
            EXPECT_EQ(messages(log), (message_list{{r.message, level_type::warning}}));
    }
    // Getters stop at the same check and leave their output alone.
    log_capture log;
    std::string text = "untouched";
    EXPECT_FALSE(box.get_string("n", text, false));
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(messages(log), (message_list{{"Json: key <n> is null!", level_type::warning}}));
}

TEST(json_box, scalar_getters_accept_their_kinds_and_scan_texts) {
    // "big" is 2^32 + 1 and "umax" is 2^64 - 1, the largest value an unsigned 64-bit integer
    // holds; both are integers too wide for an int and exist to show what the narrower getters
    // keep of them.
    json_box box(R"({
        "int": -7, "big": 4294967297, "umax": 18446744073709551615, "real": 2.5,
        "yes": true, "s_int": " +42 ", "s_bad": "12abc", "s_neg": "-1", "s_real": "1e3",
        "s_word": "x", "s_yes": "YES", "s_two": "2", "s_huge": "1e999", "text": "hello"
    })");
    // Each case: call, expected result, expected stored value as text, and
    // the warning (empty when none).
    struct row {
        const char* name;
        // Runs one getter and writes what its output variable holds afterwards as text, so getters
        // with different output types fit in one table.
        std::function<bool(std::string&)> call;
        bool result;
        std::string value;
        std::string warning;
    };
    // The inner lambda outlives this call, so it takes `key` by value; a reference to the
    // parameter would dangle by the time the row runs. `box` lives until the end of the test and
    // can be captured by reference.
    auto as_int = [&](const char* key) {
        return [&box, key](std::string& v) {
            // 99 marks an output that was not written. A member of the wrong kind leaves it in
            // place, while a text that fails to scan replaces it: "12abc" gives 12 and "x" read as
            // unsigned gives 0.
            int out = 99;
            const bool ok = box.get_int(key, out, false);
            v = std::to_string(out);
            return ok;
        };
    };
    auto as_uint = [&](const char* key) {
        return [&box, key](std::string& v) {
            unsigned out = 99;
            const bool ok = box.get_uint(key, out, false);
            v = std::to_string(out);
            return ok;
        };
    };
    auto as_int64 = [&](const char* key) {
        return [&box, key](std::string& v) {
            long long out = 99;
            const bool ok = box.get_int64(key, out, false);
            v = std::to_string(out);
            return ok;
        };
    };
    auto as_double = [&](const char* key) {
        return [&box, key](std::string& v) {
            double out = 99;
            const bool ok = box.get_double(key, out, false);
            // std::to_string prints six decimals, hence 2.500000 for 2.5 and 99.000000 for an
            // untouched output.
            v = std::to_string(out);
            return ok;
        };
    };
    auto as_bool = [&](const char* key) {
        return [&box, key](std::string& v) {
            // A bool has no spare value to mark an untouched output, so the refused rows rest on
            // the result and the warning.
            bool out = false;
            const bool ok = box.get_bool(key, out, false);
            v = out ? "true" : "false";
            return ok;
        };
    };
    auto as_string = [&](const char* key) {
        return [&box, key](std::string& v) {
            // The getter writes straight into `v`, so the marker is preset here as text.
            v = "99";
            return box.get_string(key, v, false);
        };
    };
    // Integer members are converted by keeping low bits, without a range check: 4294967297 is 2^32
    // + 1 and becomes 1 as an int, -7 becomes 2^32 - 7 = 4294967289 as an unsigned, and 2^64 - 1
    // has all bits set and reads as -1 in 64 signed bits. Texts are stricter: blanks around the
    // number and a plus sign pass, but leftover characters, a minus sign for get_uint or an
    // overflow such as 1e999 make the result false.
    const row rows[] = {
        {"int from integer", as_int("int"), true, "-7", ""},
        {"int keeps low bits", as_int("big"), true, "1", ""},
        {"int from text", as_int("s_int"), true, "42", ""},
        {"int from bad text", as_int("s_bad"), false, "12", "Json: in key <s_bad> value <12abc> is not integer!"},
        {"int from real", as_int("real"), false, "99", "Json: type of key <real> is not integer!"},
        {"uint wraps negative", as_uint("int"), true, "4294967289", ""},
        {"uint from text", as_uint("s_int"), true, "42", ""},
        {"uint refuses negative text", as_uint("s_neg"), false, "0",
         "Json: in key <s_neg> value <-1> is not (un-signed) integer!"},
        {"uint from word", as_uint("s_word"), false, "0", "Json: in key <s_word> value <x> is not (un-signed) integer!"},
        {"uint from boolean", as_uint("yes"), false, "99", "Json: type of key <yes> is not integer!"},
        {"int64 from unsigned keeps bits", as_int64("umax"), true, "-1", ""},
        {"int64 from big", as_int64("big"), true, "4294967297", ""},
        {"int64 from bad text", as_int64("s_bad"), false, "12",
         "Json: in key <s_bad> value <12abc> is not (un-signed) 64-bit-integer !"},
        {"int64 from real", as_int64("real"), false, "99", "Json: type of key <real> is not big integer!"},
        {"double from real", as_double("real"), true, "2.500000", ""},
        {"double from text", as_double("s_real"), true, "1000.000000", ""},
        {"double from word", as_double("s_word"), false, "0.000000", "Json: in key <s_word> value <x> is not double!"},
        {"double from overflowing text", as_double("s_huge"), false, "inf",
         "Json: in key <s_huge> value <1e999> is not double!"},
        {"double from integer", as_double("int"), false, "99.000000", "Json: type of key <int> is not double!"},
        {"bool from boolean", as_bool("yes"), true, "true", ""},
        {"bool from text", as_bool("s_yes"), true, "true", ""},
        {"bool from bad text", as_bool("s_two"), false, "false", "Json: in key <s_two> value <2> is not boolean!"},
        {"bool from integer", as_bool("int"), false, "false", "Json: type of key <int> is not boolean!"},
        {"string from string", as_string("text"), true, "hello", ""},
        {"string from integer", as_string("int"), false, "99", "Json: type of key <int> is not string!"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        log_capture log;
        std::string value;
        EXPECT_EQ(r.call(value), r.result);
        EXPECT_EQ(value, r.value);
        if (r.warning.empty())
            EXPECT_TRUE(log.entries().empty());
        else
            EXPECT_EQ(messages(log), (message_list{{r.warning, level_type::warning}}));
    }
}

TEST(json_box, arrays_round_trip_and_refuse_other_kinds) {
    log_capture log;
    json_box box;
    ASSERT_TRUE(box.set_int_array("ints", zb::zb_vector<int>{3, -1, std::numeric_limits<int>::min()}));
    ASSERT_TRUE(box.set_str_array("strs", {"a", "", "ü"}));
    // An empty array must still create its member; the search for "none": [] further down checks
    // that it is printed as an array and not left out or written as null.
    ASSERT_TRUE(box.set_int_array("none", zb::zb_vector<int>{}));
    json_box back(dump(box));

    zb::zb_vector<int> ints{42};
    ASSERT_TRUE(back.get_int_array("ints", ints));
    EXPECT_EQ(ints, (zb::zb_vector<int>{3, -1, std::numeric_limits<int>::min()}));
    std::vector<std::string> strs{"old"};
    ASSERT_TRUE(back.get_str_array("strs", strs));
    EXPECT_EQ(strs, (std::vector<std::string>{"a", "", "ü"}));
    // `ints` still holds the three numbers read before, so this also checks that an empty array
    // clears the output.
    ASSERT_TRUE(back.get_int_array("none", ints));
    EXPECT_TRUE(ints.empty());
    EXPECT_NE(dump(box).find("\"none\": []"), std::string::npos);
    EXPECT_TRUE(log.entries().empty());

    // Each member breaks the array getters in its own way: no array at all, a text among numbers,
    // an array inside an array, fractions, and a number far outside the range of int.
    json_box mixed(R"({"scalar": 5, "mixed": [1, "2"], "nested": [[1]], "reals": [1.9, -2.5], "huge": [1e300]})");
    struct row {
        std::string key;
        bool int_ok;
        bool str_ok;
    };
    const row rows[] = {{"scalar", false, false}, {"mixed", false, false}, {"nested", false, false},
                        {"reals", true, false},   {"huge", false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.key);
        // One capture serves all rows, and contains() would otherwise be satisfied by a message
        // from an earlier row.
        log.log().reset();
        zb::zb_vector<int> out_ints{7};
        EXPECT_EQ(mixed.get_int_array(r.key, out_ints), r.int_ok);
        if (!r.int_ok) {
            // Nothing partial is stored: "mixed" starts with a usable 1, yet the output keeps its
            // 7.
            EXPECT_EQ(out_ints, zb::zb_vector<int>{7});
            EXPECT_TRUE(log.contains("Json: type of key <" + r.key + "> is not int array!"));
        }
        std::vector<std::string> out_strs{"keep"};
        EXPECT_EQ(mixed.get_str_array(r.key, out_strs), r.str_ok);
        // Checked without a condition because no row expects success as strings; a row that does
        // would need its own expected value.
        EXPECT_EQ(out_strs, std::vector<std::string>{"keep"});
        EXPECT_TRUE(log.contains("Json: type of key <" + r.key + "> is not string array!"));
    }
    zb::zb_vector<int> reals;
    ASSERT_TRUE(mixed.get_int_array("reals", reals));
    // Real elements are cut towards zero and not rounded: 1.9 gives 1 and -2.5 gives -2.
    EXPECT_EQ(reals, (zb::zb_vector<int>{1, -2}));
}

TEST(json_box, setters_keep_member_order_and_dump_indents_by_four) {
    log_capture log;
    json_box box;
    ASSERT_TRUE(box.set_int64("n", 5));
    ASSERT_TRUE(box.set_string("s", "text"));
    ASSERT_TRUE(box.set_int64("n", 6));  // replaced in place
    ASSERT_TRUE(box.set_bool("b", false));
    ASSERT_TRUE(box.set_double("d", 0.1));
    // "n" shows its second value in its first place, and 0.1 is printed in its short form, not
    // with the digits of its binary approximation.
    EXPECT_EQ(dump(box), "{\n    \"n\": 6,\n    \"s\": \"text\",\n    \"b\": false,\n    \"d\": 0.1\n}");
    EXPECT_TRUE(log.entries().empty());
}

TEST(json_box, children_and_items_are_deep_copies) {
    log_capture log;
    json_box child;
    child.set_int64("x", 1);
    json_box root;
    ASSERT_TRUE(root.add_child("c", child));
    child.set_int64("x", 2);  // the copy in root does not follow
    // A newly built box holds a JSON null, which is a value and can be added; compare the
    // destroyed box at the end of this test.
    json_box empty_child;
    ASSERT_TRUE(root.add_child("null_child", empty_child));
    // The copy is taken from the root as it was before the call, so the nested object has "c" and
    // "null_child" but no "self" of its own.
    ASSERT_TRUE(root.add_child("self", root));
    EXPECT_EQ(dump(root),
              "{\n    \"c\": {\n        \"x\": 1\n    },\n    \"null_child\": null,\n    \"self\": {\n        \"c\": {\n"
              "            \"x\": 1\n        },\n        \"null_child\": null\n    }\n}");

    json_box list;
    json_box one("1");
    json_box two("2");
    ASSERT_TRUE(list.push_back(one));
    ASSERT_TRUE(list.push_back(two));
    EXPECT_EQ(dump(list), "[\n    1,\n    2\n]");
    EXPECT_TRUE(log.entries().empty());

    json_box gone;
    gone.destroy();
    // The receiving boxes do hold a value here; it is the argument without one that causes the
    // refusal, with one message per call.
    EXPECT_FALSE(root.add_child("g", gone));
    EXPECT_FALSE(list.push_back(gone));
    EXPECT_EQ(messages(log), (message_list{{"Json system is invalid!", level_type::error},
                                           {"Json system is invalid!", level_type::error}}));
}

TEST(json_box, building_on_a_root_of_the_wrong_kind_is_refused) {
    json_box array("[1]");
    json_box scalar("3");
    json_box object(R"({"k": 1})");
    json_box item("true");
    log_capture log;
    EXPECT_FALSE(array.set_string("k", "v"));
    EXPECT_FALSE(scalar.add_child("k", item));
    EXPECT_FALSE(object.push_back(item));
    EXPECT_EQ(dump(array), "[\n    1\n]");
    EXPECT_EQ(dump(scalar), "3");
    EXPECT_EQ(dump(object), "{\n    \"k\": 1\n}");
    // dump() adds no entries, so three entries mean one per refused call. Just their number and
    // level are fixed here, not their wording.
    ASSERT_EQ(log.entries().size(), 3u);
    for (const auto& e : log.entries()) EXPECT_EQ(e.level, level_type::error);
}

TEST(json_box, create_and_destroy_switch_between_null_and_no_value) {
    log_capture log;
    json_box box(R"({"a": 1})");
    box.destroy();
    EXPECT_FALSE(box.check("a", true));
    EXPECT_TRUE(box.create());
    EXPECT_EQ(dump(box), "null");
    EXPECT_FALSE(box.check("a", true));
    ASSERT_TRUE(box.push_back(json_box("5")));  // null becomes an array
    EXPECT_EQ(dump(box), "[\n    5\n]");
    // The single message comes from the check() after destroy(). The same quiet check after
    // create() meets a null root and logs nothing.
    EXPECT_EQ(messages(log), (message_list{{"Json system is invalid!", level_type::error}}));
}

TEST(json_box, dump_refuses_text_that_is_not_utf8) {
    struct row {
        std::string key;
        std::string value;
        std::string fault;
    };
    // The index counts bytes from 0 within the faulty string, not within the printed text: in the
    // second row the lead byte at 2 is accepted and the byte at 3, which should continue it, is
    // reported. A sequence cut off by the end of the string gets the "incomplete" wording instead.
    // The last row puts the bad byte in a member name, since names are checked as well.
    const row rows[] = {
        {"k", "a\xff", "invalid UTF-8 byte at index 1: 0xFF"},
        {"k", "ok\xc3\x28", "invalid UTF-8 byte at index 3: 0x28"},
        {"k", "\xe0\x80\x80", "invalid UTF-8 byte at index 1: 0x80"},  // overlong
        {"k", "\xed\xa0\x80", "invalid UTF-8 byte at index 1: 0xA0"},  // surrogate
        {"k", "\xc0\xaf", "invalid UTF-8 byte at index 0: 0xC0"},
        {"k", "end\xe2\x82", "incomplete UTF-8 string; last byte: 0x82"},
        {"bad\xfe", "fine", "invalid UTF-8 byte at index 3: 0xFE"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.fault);
        json_box box;
        // This member is printed before the faulty one, so an unchanged `text` shows that a
        // half-finished dump is not handed out.
        box.set_string("first", "ok");
        json_box child;
        // The setter takes the bytes unchecked; the fault shows up only when the box is dumped,
        // here one level below the root.
        child.set_string(r.key, r.value);
        box.add_child("child", child);
        log_capture log;
        std::string text = "unchanged";
        EXPECT_FALSE(box.get_dump(text));
        EXPECT_EQ(text, "unchanged");
        // The bracketed prefix and the fault are the exception text of nlohmann/json, so a library
        // update that rewords it breaks this comparison.
        EXPECT_EQ(messages(log), (message_list{{"Json dump error: [json.exception.type_error.316] " + r.fault,
                                                level_type::error}}));
    }
}

TEST(json_box, valid_utf8_is_printed_as_it_is) {
    log_capture log;
    json_box box;
    // Mixes ASCII with sequences of two, three and four bytes.
    const std::string text = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf";
    box.set_string("t", text);
    EXPECT_EQ(dump(box), "{\n    \"t\": \"" + text + "\"\n}");
    json_box back(dump(box));
    std::string out;
    ASSERT_TRUE(back.get_string("t", out));
    EXPECT_EQ(out, text);
    EXPECT_TRUE(log.entries().empty());
}

TEST(json_box, numbers_survive_a_dump_and_parse) {
    log_capture log;
    json_box box;
    // Includes values without an exact binary form, very large and very small magnitudes, and
    // 5e-324, the smallest positive double.
    const double reals[] = {0.1, 1.0 / 3.0, 1e300, -2.5e-300, 5e-324, 123456789.125};
    for (std::size_t i = 0; i < std::size(reals); ++i) box.set_double("r" + std::to_string(i), reals[i]);
    box.set_int64("max", std::numeric_limits<long long>::max());
    box.set_int64("min", std::numeric_limits<long long>::min());
    json_box back(dump(box));
    for (std::size_t i = 0; i < std::size(reals); ++i) {
        double out = 0;
        ASSERT_TRUE(back.get_double("r" + std::to_string(i), out));
        // Exact equality is intended: the dump has to print enough digits for the parser to find
        // the same double again.
        EXPECT_EQ(out, reals[i]);
    }
    long long big = 0;
    ASSERT_TRUE(back.get_int64("max", big));
    EXPECT_EQ(big, std::numeric_limits<long long>::max());
    ASSERT_TRUE(back.get_int64("min", big));
    EXPECT_EQ(big, std::numeric_limits<long long>::min());
    double whole = 0;
    // Has to be printed as 2.0. Printed as 2 it would come back as an integer, which get_double
    // refuses.
    box.set_double("whole", 2.0);  // stays a real number through the text
    json_box again(dump(box));
    EXPECT_TRUE(again.get_double("whole", whole));
    EXPECT_EQ(whole, 2.0);
    EXPECT_TRUE(log.entries().empty());
}
