/*
 * Checks the profiler from both sides: records are filled through stat() and looked up through
 * get_stat(), then saved and compared with the bytes of the file, the log entries and the files
 * that must not appear. Tests that save set up a service fixture first, because save_to_file gets
 * its log and file system from there and not from an argument. fill_run and c_run_json belong
 * together: a change in one needs the matching change in the other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/fs/file_system.h"
#include "core/testing/file_fixtures.h"
#include "core/json/json_box.h"
#include "core/stat/profiler.h"
#include "core/testing/test_root.h"

using zb::logs::level_type;
using zb::stat::dst;
using zb::stat::ist;
using zb::stat::profiler;
using zb::stat::sst;
using zb::stat::statistical_unit;
using zb::testing::read_bytes;
using zb::testing::temp_dir;
using zb::testing::write_bytes;

namespace {

// A root whose services are a capturing log and a real file system.
class stat_services {
public:
    // Members are initialized in declaration order, so m_log and m_fs exist when table() takes
    // their addresses; m_root has to stay last. It is also destroyed first, before the services it
    // refers to.
    stat_services() : m_root(table()) {}
    zb::testing::capture_log_manager& log() { return m_log; }

private:
    zb::service_table table() {
        zb::service_table services;
        services.log_manager = &m_log;
        services.file_system = &m_fs;
        return services;
    }
    zb::testing::capture_log_manager m_log;
    zb::fs::file_system m_fs;
    zb::testing::test_root m_root;
};

// The records of a finished LP run: the input model, the application, the
// solver's own record "t" and one record that no file should show.
void fill_run(profiler& p) {
    // The reference is used only until the next stat() call that appends a record, which is why
    // the values of this record are set before "unrelated" is asked for.
    statistical_unit& model = p.stat("input_model");
    // Set out of key order on purpose: the file orders them.
    model.double_values[dst::max_value] = 8.5;
    model.int_values[ist::cols] = 3;
    model.str_values[sst::lp_file] = "/data/models/m.lp";
    model.int_values[ist::rows] = 2;
    model.str_values[sst::model_name] = "m";
    model.double_values[dst::obj_offet] = -0.1;
    // Created between two records that are saved, so a save that simply wrote the whole list would
    // show up in the comparison.
    p.stat("unrelated").int_values[ist::rows] = 99;
    p.stat("application").int_values[ist::cpu_cores] = 8;
    p.stat("t");  // a record without values
}

// The exact bytes for tag "t": four blanks per level, no line feed after the last brace, and null
// rather than {} for a record without values.
const char* const c_run_json =
    "{\n"
    "    \"input_model\": {\n"
    "        \"lp_file\": \"/data/models/m.lp\",\n"
    "        \"model_name\": \"m\",\n"
    "        \"rows\": 2,\n"
    "        \"cols\": 3,\n"
    "        \"obj_offet\": -0.1,\n"
    "        \"max_value\": 8.5\n"
    "    },\n"
    "    \"application\": {\n"
    "        \"cpu_cores\": 8\n"
    "    },\n"
    "    \"t\": null\n"
    "}";

}  // namespace

// The fallback is one shared object, which the address comparison shows: two different unknown
// names lead to the same record.
TEST(profiler, unknown_names_give_the_invalid_fallback_record) {
    profiler p;
    p.stat("known").str_values[sst::algorithm_name] = "kova";
    const statistical_unit& unknown = p.get_stat("unknown");
    EXPECT_EQ(unknown.name, "stat");
    EXPECT_FALSE(unknown.valid);
    EXPECT_TRUE(unknown.int_values.empty());
    EXPECT_TRUE(unknown.double_values.empty());
    EXPECT_TRUE(unknown.str_values.empty());
    // get() returns a reference, so for a missing key it needs an empty text that outlives the
    // call.
    EXPECT_EQ(unknown.get(sst::algorithm_name), "");
    EXPECT_EQ(&p.get_stat("Known"), &unknown);  // names are case-sensitive

    const statistical_unit& known = p.get_stat("known");
    EXPECT_TRUE(known.valid);
    EXPECT_EQ(known.get(sst::algorithm_name), "kova");
    EXPECT_EQ(known.get(sst::lp_file), "");
}

TEST(profiler, stat_returns_one_record_per_name_until_clear) {
    profiler p;
    statistical_unit& first = p.stat("a");
    first.int_values[ist::rows] = 1;
    EXPECT_EQ(&p.stat("a"), &first);
    EXPECT_TRUE(first.valid);
    EXPECT_EQ(first.name, "a");
    p.stat("b");
    // `first` is left alone from here on: appending "b" may have moved the records, so the value
    // is reached by name.
    EXPECT_EQ(p.stat("a").int_values.at(ist::rows), 1);
    p.clear();
    EXPECT_FALSE(p.get_stat("a").valid);
    EXPECT_TRUE(p.stat("a").int_values.empty());
}

// The last entry of each table is checked because the arrays have a fixed size: a name left out
// would shift the later ones down and leave a null pointer at the end, so index 23 of c_ist_name,
// for example, would no longer read "cpu_cores".
TEST(profiler, key_tables_name_every_key) {
    EXPECT_STREQ(zb::stat::c_sst_name[static_cast<int>(sst::obj_sense)], "obj_sense");
    EXPECT_STREQ(zb::stat::c_ist_name[static_cast<int>(ist::solution_nz_input_x)], "solution_nz_input_x");
    EXPECT_STREQ(zb::stat::c_ist_name[static_cast<int>(ist::cpu_cores)], "cpu_cores");
    EXPECT_STREQ(zb::stat::c_dst_name[static_cast<int>(dst::obj_offet)], "obj_offet");
    EXPECT_STREQ(zb::stat::c_dst_name[static_cast<int>(dst::max_cpu_freq)], "max_cpu_freq");
}

TEST(profiler, statistics_file_holds_the_selected_records_in_creation_order) {
    temp_dir dir;
    stat_services services;
    profiler p;
    fill_run(p);
    struct row {
        std::string directory;
        std::string prefix;
        std::string file;
    };
    // The directory comes without a separator, with one and with two. One is added only in the
    // first case, and the third keeps both in the path and in the log text. An empty prefix drops
    // the underscore too, giving m.json instead of p_m.json.
    const row rows[] = {
        {dir / "out", "p", dir / "out/p_m.json"},
        {dir / "out2/", "", dir / "out2/m.json"},
        {dir / "a/b//", "run", dir / "a/b//run_m.json"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.file);
        // The services are shared by the rows, so the log is emptied to let the count of one entry
        // speak for this save alone.
        services.log().reset();
        ASSERT_TRUE(p.save_to_file(r.directory, r.prefix, "t"));
        EXPECT_EQ(read_bytes(r.file), c_run_json);
        const auto entries = services.log().entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, "statistics file : saved in JSON format <" + r.file + ">");
        EXPECT_EQ(entries[0].level, level_type::notice);
        EXPECT_EQ(entries[0].function, "save_to_file");
    }
    // With no record named by the tag only the two fixed records appear.
    ASSERT_TRUE(p.save_to_file(dir / "out", "", "absent"));
    zb::json_box back(read_bytes(dir / "out/m.json"));
    std::vector<std::string> keys;
    ASSERT_TRUE(back.get_key_list(keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"input_model", "application"}));
}

TEST(profiler, statistics_values_read_back_exactly) {
    temp_dir dir;
    stat_services services;
    profiler p;
    statistical_unit& model = p.stat("input_model");
    model.str_values[sst::lp_file] = "C:\\models\\deep.name.mps";
    model.double_values[dst::occupancy] = 1.0 / 3.0;
    // This is 2^53 + 1, which a double cannot hold: a detour through double would print
    // 9007199254740992.
    model.int_values[ist::nz_cells] = 9007199254740993LL;
    ASSERT_TRUE(p.save_to_file(dir.path(), "", ""));

    // The file name comes from the last component of either separator kind,
    // without its last extension; numbers keep every digit.
    const std::string text = read_bytes(dir / "deep.name.json");
    EXPECT_NE(text.find("\"nz_cells\": 9007199254740993"), std::string::npos);
    EXPECT_NE(text.find("\"occupancy\": 0.3333333333333333"), std::string::npos);
}

TEST(profiler, failed_saves_report_why_and_write_nothing) {
    temp_dir dir;
    write_bytes(dir / "blocker", "a file where a folder is needed");
    struct row {
        const char* name;
        std::string directory;
        std::string lp_file;  // empty: no "input_model" record at all
        std::string message;
        level_type level;
    };
    const row rows[] = {
        {"empty directory", "", "m.lp", "File path for statistics saving is empty.", level_type::warning},
        {"no input model", dir / "o1", "", "Unable to get tag <input_model> for statistics file.", level_type::error},
        {"path ends in a separator", dir / "o2", "models/", "Failed to get file name from path: <models/>",
         level_type::warning},
        {"folder cannot be made", dir / "blocker/sub", "m.lp",
         "Failed to open statistics file <" + (dir / "blocker/sub/m.json") + "> for writing", level_type::warning},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        stat_services services;
        profiler p;
        if (!r.lp_file.empty()) p.stat("input_model").str_values[sst::lp_file] = r.lp_file;
        p.stat("application").int_values[ist::cpu_cores] = 4;
        EXPECT_FALSE(p.save_to_file(r.directory, "", "t"));
        const auto entries = services.log().entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text, r.message);
        EXPECT_EQ(entries[0].level, r.level);
        EXPECT_EQ(p.stat("application").int_values.at(ist::cpu_cores), 4);  // records untouched
    }
    // The missing record and the missing file name are found out without leaving an empty folder
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "o1"));
    EXPECT_FALSE(std::filesystem::exists(dir / "o2"));
}

// The record exists but has no lp_file text, so get() yields an empty name. That is a warning
// about the path <>, unlike the error for a missing record.
TEST(profiler, input_model_record_with_empty_file_name_is_refused) {
    temp_dir dir;
    stat_services services;
    profiler p;
    p.stat("input_model").int_values[ist::rows] = 1;
    EXPECT_FALSE(p.save_to_file(dir.path(), "", ""));
    EXPECT_EQ(services.log().level_of("Failed to get file name from path: <>"), level_type::warning);
}

TEST(profiler, a_record_that_cannot_be_printed_is_not_reported_as_saved) {
    temp_dir dir;
    stat_services services;
    profiler p;
    p.stat("input_model").str_values[sst::lp_file] = "m.lp";
    // The byte 0xff occurs in no valid UTF-8 text, so the JSON dump fails, and m.json must not be
    // left behind.
    p.stat("input_model").str_values[sst::model_name] = "bad\xff";
    EXPECT_FALSE(p.save_to_file(dir.path(), "", ""));
    EXPECT_FALSE(std::filesystem::exists(dir / "m.json"));
    EXPECT_TRUE(services.log().contains_part("Json dump error: "));
    EXPECT_FALSE(services.log().contains_part("statistics file : saved"));
}

TEST(profiler, a_write_that_does_not_reach_the_disk_is_reported) {
    temp_dir dir;
    stat_services services;
    profiler p;
    fill_run(p);
    const std::string path = dir / "m.json";
    {
        // Small enough to sit in the stream's buffer: the loss shows only
        // when the buffer is written out.
        zb::testing::file_size_cap cap(16);
        // The text is far longer than 16 bytes. The inner block ends the cap before the log is
        // checked.
        EXPECT_FALSE(p.save_to_file(dir.path(), "", "t"));
    }
    EXPECT_EQ(services.log().level_of("Cannot write data in statistics file: <" + path + ">"), level_type::error);
    EXPECT_FALSE(services.log().contains_part("statistics file : saved"));
}

// log_capture gives a log without a file system, and the missing service is reported with the same
// message and level as a file that cannot be opened.
TEST(profiler, without_a_file_system_service_the_file_cannot_be_opened) {
    temp_dir dir;
    zb::testing::log_capture log;
    profiler p;
    fill_run(p);
    EXPECT_FALSE(p.save_to_file(dir.path(), "", "t"));
    EXPECT_EQ(log.log().level_of("Failed to open statistics file <" + (dir / "m.json") + "> for writing"),
              level_type::warning);
}
