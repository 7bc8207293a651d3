/*
 * Drives the parameter manager through registration, reads, writes, clamping, resets, listing and
 * cloning, and checks both the returned values and the exact log text. The tests take the manager,
 * the log and a set of sample parameters from a shared fixture, and some merge extra descriptors
 * under ids of their own. Rejected calls mostly show up as a neutral result plus a message, so a
 * test clears the log before a step whose message or message count must stand alone. Because
 * expected messages are compared as literals, a change of wording or number format in the manager
 * breaks tests here.
 */
#include "core/store/param_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/store/tests/store_fixture.h"

namespace zb::store::testing {
namespace {

using param_manager_fixture = store_fixture;

constexpr double inf = std::numeric_limits<double>::infinity();

// Lookup and the placeholder ---------------------------------------------------

TEST_F(param_manager_fixture, unregistered_ids_resolve_to_the_placeholder) {
    // An id with no registration still yields a usable descriptor: the lookup hands back the
    // placeholder, which is a read-only string, and logs the id that was asked for.
    const param_desc& desc = manager.get_param_desc(5);
    EXPECT_EQ(desc.name, "un-known");
    EXPECT_EQ(desc.type, value_type::string_type);
    EXPECT_TRUE(desc.read_only);
    EXPECT_TRUE(logged("Unregistered parameter: <5>"));

    // The name lookup differs from the descriptor lookup: an unregistered id gives an empty name
    // here, not "un-known".
    EXPECT_EQ(manager.get_param_name(5), "");
    EXPECT_TRUE(logged("Unable to get name for unknown parameter: <5>"));

    // Id 0 belongs to the placeholder itself and gets its own wording, "Unknown parameter" rather
    // than "Unregistered parameter", so the log shows which of the two cases occurred.
    log.reset();
    EXPECT_EQ(manager.get_param_desc(0).name, "un-known");
    EXPECT_TRUE(logged("Unknown parameter: <0>"));
    EXPECT_EQ(manager.get_param_name(count_id), "t.count");
}

TEST_F(param_manager_fixture, the_placeholder_cannot_be_set) {
    // The text setter stops at the read-only flag, while the string setter reports id 0 as missing
    // from the string map although the placeholder is of string type. The two refusals therefore
    // log different messages.
    EXPECT_FALSE(manager.set_value_from_string(0, "x"));
    EXPECT_TRUE(logged("Parameter <un-known>(0) has read_only mode."));
    EXPECT_FALSE(manager.set_string(0, "x"));
    EXPECT_TRUE(logged("This setting parameter <un-known>(0) is missing in map of <string>."));
    // The internal setter gets past read-only mode for ordinary parameters, yet it must still
    // refuse id 0. The clone then exposes the stored string directly, without going through a
    // getter, to show it is still empty.
    EXPECT_FALSE(manager.set_string_internal(0, "x", false));
    EXPECT_EQ(manager.clone_store([](param) { return false; })->string_values.at(0), "");
}

TEST_F(param_manager_fixture, names_map_to_ids) {
    EXPECT_EQ(manager.get_inverse_param("t.ratio"), ratio_id);
    // A result of 0 is ambiguous: it is the placeholder's real id and also the answer for a name
    // that is not found. The log tells them apart, so the silence check has to come before the
    // failing lookup. Matching is case-sensitive, which is why the upper-case name fails.
    EXPECT_EQ(manager.get_inverse_param("un-known"), 0u);
    EXPECT_EQ(message_count(), 0u);
    EXPECT_EQ(manager.get_inverse_param("T.RATIO"), 0u);
    EXPECT_TRUE(logged("Unregistered parameter: T.RATIO"));
}

TEST_F(param_manager_fixture, a_second_init_reregisters_the_placeholder) {
    // Repeating init is harmless to the existing name mapping, but it is not silent: the
    // placeholder's name is already taken, and that one collision is the whole output.
    manager.init();
    EXPECT_TRUE(logged("Such key(un-known) already exists in inverse map. Value<0> will not be added."));
    EXPECT_EQ(message_count(), 1u);
    EXPECT_EQ(manager.get_inverse_param("un-known"), 0u);
}

// Registration -----------------------------------------------------------------

TEST_F(param_manager_fixture, a_repeated_id_keeps_the_first_descriptor_and_value) {
    // The value 9 differs from both defaults in play, 5 from the first descriptor and 1 from the
    // rejected one, so reading 9 afterwards proves that the merge neither replaced nor reset the
    // stored value.
    manager.set_int64(count_id, 9);
    // A merge is not all-or-nothing. The false result reports the refused entry for 101, yet id
    // 200 from the same call is registered and holds its default of 2.
    const bool complete = manager.merge_map({
        {count_id, param_desc("t.other", "1", "0", "3", value_type::int_type, "")},
        {200, param_desc("t.new", "2", "0", "3", value_type::int_type, "")},
    });
    EXPECT_FALSE(complete);
    EXPECT_TRUE(logged("Such key(101) already exists in map. Value<t.other> will not be added."));
    EXPECT_EQ(message_count(), 1u);
    EXPECT_EQ(manager.get_param_name(count_id), "t.count");
    EXPECT_EQ(manager.get_int64(count_id), 9);
    EXPECT_EQ(manager.get_int64(200), 2);
    EXPECT_TRUE(manager.merge_map({{201, param_desc("t.fresh", "1", "0", "3", value_type::int_type, "")}}));
}

TEST_F(param_manager_fixture, a_repeated_name_stays_with_the_first_id) {
    // Names, unlike ids, may repeat. The reverse lookup keeps pointing at 210, so 211 can be
    // reached by id but not by its name.
    manager.merge_map({
        {210, param_desc("t.twin", "1", "0", "9", value_type::int_type, "")},
        {211, param_desc("t.twin", "2", "0", "9", value_type::int_type, "")},
    });
    EXPECT_TRUE(logged("Such key(t.twin) already exists in inverse map. Value<211> will not be added."));
    EXPECT_EQ(manager.get_inverse_param("t.twin"), 210u);
    // Both ids are registered and hold their defaults.
    EXPECT_EQ(manager.get_int64(211), 2);
}

TEST_F(param_manager_fixture, defaults_pass_through_the_bounds) {
    // Each entry sends its default down a different path: clamped, unparsable, refused as a
    // string, of an unhandled kind, and infinite. Defaults follow the same bounds rules and log
    // the same messages as later writes.
    manager.merge_map({
        {220, param_desc("t.low", "-4", "0", "10", value_type::int_type, "")},
        {221, param_desc("t.bad", "abc", "1", "10", value_type::int_type, "")},
        {222, param_desc("t.min", "a", "b", "", value_type::string_type, "")},
        {223, param_desc("t.odd", "x", "", "", static_cast<value_type>(9), "")},
        {224, param_desc("t.inf", "-1e300", "-1e300", "1e300", value_type::double_type, "")},
    });
    EXPECT_EQ(manager.get_int64(220), 0);
    EXPECT_TRUE(logged("Setting <int> parameter <t.low>: value <-4> is less than minimum <0>. Value will be equal to minimum."));
    // A default that does not scan counts as 0, then clamps.
    EXPECT_EQ(manager.get_int64(221), 1);
    // The descriptor for 222 is registered but its default was refused, since "a" sorts before
    // "b". A registered string parameter can therefore be without a value.
    EXPECT_FALSE(manager.is_value_exist(222, value_type::string_type));
    EXPECT_TRUE(logged("Setting <string> parameter <t.min>: value <a> is less than minimum <b>. Value will not be set."));
    EXPECT_TRUE(logged("Unable to set default value for unregistered parameter: id: <223>, name: <t.odd>"));
    // The text -1e300 is read as minus infinity, not as the finite number, and the equally
    // infinite minimum lets it through.
    EXPECT_EQ(manager.get_double(224), -inf);
}

// Kind checks --------------------------------------------------------------------

TEST_F(param_manager_fixture, reads_of_the_wrong_kind_give_neutral_values) {
    struct read_case {
        const char* label;
        // The read is wrapped in a callable so that it runs inside the loop, after the log is
        // cleared. Calling it while the table is built would log the message too early and the
        // reset would discard it.
        std::function<bool()> neutral;
        const char* message;
    };
    // The 32-bit unsigned read reports the integer map, so it shares storage with the 64-bit read.
    // For id 999 the message combines the placeholder's name with the id that was requested.
    const read_case cases[] = {
        {"bool of integer", [&] { return !manager.get_bool(count_id); },
         "This parameter <t.count>(101) is missing in map of <boolean>."},
        {"int of double", [&] { return manager.get_int64(ratio_id) == 0; },
         "This parameter <t.ratio>(102) is missing in map of <integer>."},
        {"double of string", [&] { return manager.get_double(name_id) == 0.0; },
         "This parameter <t.name>(103) is missing in map of <double>."},
        {"string of bool", [&] { return manager.get_string(flag_id).empty(); },
         "This parameter <t.flag>(100) is missing in map of <string>."},
        {"uint of bool", [&] { return manager.get_uint(flag_id) == 0u; },
         "This parameter <t.flag>(100) is missing in map of <integer>."},
        {"unregistered", [&] { return !manager.get_bool(999); },
         "This parameter <un-known>(999) is missing in map of <boolean>."},
    };
    for (const auto& c : cases) {
        log.reset();
        EXPECT_TRUE(c.neutral()) << c.label;
        EXPECT_TRUE(logged(c.message)) << c.label;
        EXPECT_EQ(log.level_of(c.message), logs::level_type::warning) << c.label;
    }
    EXPECT_EQ(manager.get_int64(count_id), 5);
}

TEST_F(param_manager_fixture, writes_of_the_wrong_kind_store_nothing) {
    // A setter of another kind neither converts the value nor creates a second entry: the integer
    // stays 5 and no boolean appears under the same id.
    EXPECT_FALSE(manager.set_bool(count_id, true));
    EXPECT_TRUE(logged("This setting parameter <t.count>(101) is missing in map of <boolean>."));
    EXPECT_FALSE(manager.set_double(count_id, 1.0));
    EXPECT_FALSE(manager.set_string(count_id, "x"));
    EXPECT_EQ(manager.get_int64(count_id), 5);
    EXPECT_FALSE(manager.is_value_exist(count_id, value_type::bool_type));

    log.reset();
    EXPECT_FALSE(manager.set_bool(0, true));
    EXPECT_TRUE(logged("Unknown parameter: <0>"));
    EXPECT_TRUE(logged("This setting parameter <un-known>(0) is missing in map of <boolean>."));
    // Exactly two messages are expected because the descriptor lookup complains about id 0 first
    // and the kind check then logs its own refusal.
    EXPECT_EQ(message_count(), 2u);
}

TEST_F(param_manager_fixture, value_existence_needs_the_registered_kind) {
    EXPECT_TRUE(manager.is_value_exist(count_id, value_type::int_type));
    EXPECT_FALSE(manager.is_value_exist(count_id, value_type::double_type));
    EXPECT_FALSE(manager.is_value_exist(count_id, static_cast<value_type>(7)));
    // The kind test itself stays silent.
    EXPECT_EQ(message_count(), 0u);
}

// Clamping -----------------------------------------------------------------------

TEST_F(param_manager_fixture, integers_clamp_to_their_bounds) {
    struct clamp_case {
        std::int64_t value, stored;
        const char* message;
    };
    // The bounds are 0 and 10 and both are inclusive, so 0 and 10 are stored silently while -5
    // becomes 0 and 99 becomes 10. INT64_MIN guards against comparing by subtraction, which would
    // overflow.
    const clamp_case cases[] = {
        {-5, 0, "Setting <int> parameter <t.count>: value <-5> is less than minimum <0>. Value will be equal to minimum."},
        {99, 10, "Setting <int> parameter <t.count>: value <99> is greater than maximum <10>. Value will be equal to maximum."},
        {INT64_MIN, 0, "Setting <int> parameter <t.count>: value <-9223372036854775808> is less than minimum <0>. Value will be equal to minimum."},
        {10, 10, nullptr},
        {0, 0, nullptr},
    };
    for (const auto& c : cases) {
        log.reset();
        // Clamping counts as success: the setter returns true even when the stored value differs
        // from the one passed in, and the log is what reveals the change.
        EXPECT_TRUE(manager.set_int64(count_id, c.value)) << c.value;
        EXPECT_EQ(manager.get_int64(count_id), c.stored) << c.value;
        // A null message means the value was in range, and the case then demands a completely
        // silent write.
        if (c.message != nullptr) {
            EXPECT_TRUE(logged(c.message)) << c.value;
        } else {
            EXPECT_EQ(message_count(), 0u) << c.value;
        }
    }
}

TEST_F(param_manager_fixture, doubles_clamp_to_their_bounds_and_1e300_means_infinity) {
    struct clamp_case {
        param id;
        double value, stored;
        const char* message;
    };
    // The first parameter has the finite range 0 to 1, so infinity is cut to 1. The second has
    // bounds of -1e300 and 1e300, which act as no limit: 1e308 exceeds 1e300 and is still stored
    // unchanged, as are both infinities.
    const clamp_case cases[] = {
        {ratio_id, -0.5, 0.0, "Setting <double> parameter <t.ratio>: value <-0.500000> is less than minimum <0.000000>. Value will be equal to minimum."},
        {ratio_id, 2.0, 1.0, "Setting <double> parameter <t.ratio>: value <2.000000> is greater than maximum <1.000000>. Value will be equal to maximum."},
        {ratio_id, inf, 1.0, "Setting <double> parameter <t.ratio>: value <inf> is greater than maximum <1.000000>. Value will be equal to maximum."},
        {ratio_id, 0.25, 0.25, nullptr},
        {wide_id, 1e308, 1e308, nullptr},
        {wide_id, inf, inf, nullptr},
        {wide_id, -inf, -inf, nullptr},
    };
    for (const auto& c : cases) {
        log.reset();
        EXPECT_TRUE(manager.set_double(c.id, c.value)) << c.value;
        EXPECT_EQ(manager.get_double(c.id), c.stored) << c.value;
        if (c.message != nullptr) {
            EXPECT_TRUE(logged(c.message)) << c.value;
        } else {
            EXPECT_EQ(message_count(), 0u) << c.value;
        }
    }
    // NaN is neither less than the minimum nor greater than the maximum, so it passes both checks
    // and is stored. It has to be tested with isnan because NaN never compares equal to itself.
    EXPECT_TRUE(manager.set_double(ratio_id, std::nan("")));
    EXPECT_TRUE(std::isnan(manager.get_double(ratio_id)));
}

TEST_F(param_manager_fixture, strings_below_their_minimum_are_refused) {
    // The default equals the minimum and is accepted, so the lower bound is inclusive. Strings are
    // refused instead of clamped, which is why the value is still "m" after "l" and the empty
    // string have been tried.
    manager.merge_map({{230, param_desc("t.word", "m", "m", "", value_type::string_type, "")}});
    EXPECT_FALSE(manager.set_string(230, "l"));
    EXPECT_TRUE(logged("Setting <string> parameter <t.word>: value <l> is less than minimum <m>. Value will not be set."));
    EXPECT_FALSE(manager.set_string(230, ""));
    EXPECT_EQ(manager.get_string(230), "m");
    // Byte-wise: bytes above 127 order after ASCII letters; max is not applied.
    EXPECT_TRUE(manager.set_string(230, "\xc3\xa9"));
    EXPECT_TRUE(manager.set_string(230, "mm"));
    EXPECT_EQ(manager.get_string(230), "mm");
}

TEST_F(param_manager_fixture, integer_reads_narrow_to_32_bits) {
    // The bounds reach beyond the 32-bit range on purpose. With narrower ones the clamp would
    // alter the large value before the narrowing could be observed.
    manager.merge_map({{240, param_desc("t.huge", "0", "-10000000000", "10000000000", value_type::int_type, "")}});
    manager.set_int64(240, -1);
    EXPECT_EQ(manager.get_int(240), -1);
    // The narrow reads keep the low 32 bits: -1 read as unsigned gives 2^32 - 1, and 2^32 + 7
    // gives 7. The stored 64-bit value is not changed by this.
    EXPECT_EQ(manager.get_uint(240), 4294967295u);
    manager.set_int64(240, 4294967296 + 7);
    EXPECT_EQ(manager.get_int64(240), 4294967303);
    EXPECT_EQ(manager.get_int(240), 7);
}

// Read-only ---------------------------------------------------------------------

TEST_F(param_manager_fixture, read_only_parameters_refuse_public_setters_only) {
    // Read-only mode does not block registration, so the default 3 is stored. After that the typed
    // setter and the text setter each refuse, with slightly different wording that the expected
    // strings must keep apart.
    manager.merge_map({{250, param_desc("t.fixed", "3", "0", "9", value_type::int_type, "", true)}});
    EXPECT_EQ(manager.get_int64(250), 3);
    EXPECT_FALSE(manager.set_int64(250, 4));
    EXPECT_TRUE(logged("Parameter <t.fixed>(250) has <read_only> mode."));
    EXPECT_FALSE(manager.set_value_from_string(250, "4"));
    EXPECT_TRUE(logged("Parameter <t.fixed>(250) has read_only mode."));
    EXPECT_EQ(manager.get_int64(250), 3);
    // The internal setter is the way to change a read-only parameter, so code calling it must
    // decide for itself whether the write is allowed.
    EXPECT_TRUE(manager.set_int64_internal(250, 4, false));
    EXPECT_EQ(manager.get_int64(250), 4);
}

// Resets and text ---------------------------------------------------------------

TEST_F(param_manager_fixture, resets_restore_defaults) {
    manager.set_bool(flag_id, false);
    manager.set_int64(count_id, 1);
    manager.set_string(name_id, "zz");
    EXPECT_TRUE(manager.reset_to_default_value(count_id));
    EXPECT_EQ(manager.get_int64(count_id), 5);
    // The flag is still false at this point, which proves that the single reset left the other
    // parameters alone. The full reset after it restores them.
    EXPECT_FALSE(manager.get_bool(flag_id));
    manager.reset_all_to_default();
    EXPECT_TRUE(manager.get_bool(flag_id));
    EXPECT_EQ(manager.get_string(name_id), "abc");
    EXPECT_FALSE(manager.reset_to_default_value(999));
}

TEST_F(param_manager_fixture, values_as_text) {
    // Text output uses six decimals, so 1e-10 becomes "0.000000". Writing that text back would
    // therefore lose the value.
    manager.set_double(ratio_id, 1e-10);
    struct text_case {
        param id;
        const char* text;
    };
    const text_case cases[] = {
        {flag_id, "true"}, {count_id, "5"}, {ratio_id, "0.000000"}, {name_id, "abc"}, {path_id, ""},
    };
    // The output string starts with leftover text to show that it is replaced and not appended to,
    // even when the parameter's own value is empty.
    std::string out = "stale";
    for (const auto& c : cases) {
        EXPECT_TRUE(manager.get_value_as_string(c.id, out)) << c.id;
        EXPECT_EQ(out, c.text) << c.id;
    }
    out = "stale";
    // An unregistered id also returns true, because it is handled as the placeholder's string kind
    // and reads as empty text. Callers cannot detect a bad id from the result; the log message is
    // the sign.
    EXPECT_TRUE(manager.get_value_as_string(999, out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(logged("This parameter <un-known>(999) is missing in map of <string>."));
}

// Listing -----------------------------------------------------------------------

TEST_F(param_manager_fixture, listing_lines_mark_changed_values) {
    manager.set_int64(count_id, 7);
    manager.set_double(ratio_id, 0.25);
    manager.set_string(path_id, "x");
    struct line_case {
        param id;
        bool with_description;
        const char* line;
    };
    // A changed value is followed by its default in parentheses and a star, so 7 against a default
    // of 5 shows as "7 (5)*" with padding between. Unchanged values leave that column blank. The
    // padding is part of the expected text, so altering a column width means updating these
    // strings.
    const line_case cases[] = {
        {flag_id, true, "[ 100] t.flag                           = true               \t# A switch"},
        {count_id, false, "[ 101] t.count                          = 7          (5)*   [0, 10]"},
        {ratio_id, false, "[ 102] t.ratio                          = 0.25       (0.5)*   [0, 1]"},
        {wide_id, false, "[ 104] t.wide                           = 0             [-1e300, 1e+300]"},
        // An empty default never shows the marker.
        {path_id, false, "[ 105] t.path                           = x          "},
    };
    // One buffer serves all cases, so each call must replace the previous line entirely or the
    // remains would show up in the comparison.
    static_string_t<2042> line;
    for (const auto& c : cases) {
        manager.print_one_value(c.id, manager.get_param_desc(c.id), line, c.with_description);
        EXPECT_STREQ(line.c_str(), c.line);
    }
}

TEST_F(param_manager_fixture, listing_in_the_log) {
    manager.set_double(wide_id, std::nan(""));
    manager.print_values(false);
    const auto entries = log.entries();
    const std::string header = "[index] <name>" + std::string(26, ' ') + "= <value>" + std::string(4, ' ') +
                               "(default_value)*=<changed> [min, max] # description";
    const std::string rule(100, '-');
    // The total is a title, a header, a rule, six parameter lines, a second rule and the
    // statistics. The assertion ends the test here on a mismatch, before the indexing below can
    // run past the end.
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0].text, "Parameter values (count = 7):");
    EXPECT_EQ(entries[1].text, header);
    EXPECT_EQ(entries[2].text, rule);
    EXPECT_EQ(entries[3].text.substr(0, 13), "[ 100] t.flag");
    // A NaN always differs from its default.
    EXPECT_EQ(entries[7].text, "[ 104] t.wide                           = nan        (0)*   [-1e300, 1e+300]");
    EXPECT_EQ(entries[9].text, rule);
    // The kinds add up to the key count: 3 strings, 1 integer, 1 boolean and 2 doubles make 7. The
    // third string is the placeholder, which is counted here and in the title but gets no line of
    // its own in the listing.
    EXPECT_EQ(entries[10].text,
              "Statistics of Parameter Manager values (amount): key params:[7], string values:<3>, int values:<1>, "
              "bool values:<1>, double values:<2>. Last raw params:<0>");
    for (const auto& e : entries) EXPECT_EQ(e.level, logs::level_type::info) << e.text;

    log.reset();
    manager.print_value(count_id);
    // Printing an unregistered id logs the complaint and no value line, which keeps the total at
    // two messages.
    manager.print_value(999);
    ASSERT_EQ(message_count(), 2u);
    EXPECT_EQ(log.entries()[0].text, "[ 101] t.count                          = 5             [0, 10]");
    EXPECT_TRUE(logged("Unregistered parameter: <999>"));
}

// Clones ------------------------------------------------------------------------

TEST_F(param_manager_fixture, clones_take_core_values_and_the_filtered_rest) {
    manager.merge_map({{7, param_desc("core.seven", "true", "false", "true", value_type::bool_type, "")}});
    // The filter rejects everything, yet ids 7 and 0 are copied all the same. The filter thus
    // decides about ids such as 101 but cannot keep those core entries out.
    auto core_only = manager.clone_store([](param) { return false; });
    EXPECT_TRUE(core_only->is_value_exist(7, value_type::bool_type));
    EXPECT_TRUE(core_only->is_value_exist(0, value_type::string_type));
    EXPECT_FALSE(core_only->is_value_exist(count_id, value_type::int_type));

    auto counted = manager.clone_store([](param id) { return id == count_id; });
    EXPECT_EQ(counted->get_int64(count_id), 5);
    EXPECT_FALSE(counted->is_value_exist(flag_id, value_type::bool_type));

    // The copy does not follow later changes.
    manager.set_int64(count_id, 8);
    // The manager now holds 8 while the clone still reads 5, so a clone can serve as a snapshot.
    EXPECT_EQ(counted->get_int64(count_id), 5);
}

}  // namespace
}  // namespace zb::store::testing
