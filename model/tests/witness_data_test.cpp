/*
 * Checks witness_data, which holds a solver's status and its model as signed literals, and turns
 * them into report lines and a witness file. The tests fill the object, choose log output, file
 * output and the binary form, and then call print or witness_to_string with a sink that collects
 * the lines. File output takes its path from the name of the log file, so the file tests set that
 * name first through the sat_root fixture. The last tests make single steps fail and compare what
 * still reaches the sink, the log and the disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/tests/sat_test_support.h"
#include "model/witness_data.h"

using zb::result_status;
using zb::wit::witness_data;
using zb::sat_testing::file_exists;
using zb::sat_testing::sat_root;
using zb::testing::read_bytes;

namespace {

struct sink_lines {
    std::vector<std::string> lines;
    // The returned function keeps a pointer to this object, so the object must outlive each use of
    // it. The text is copied into a string, so the passed pointer need not stay valid after the
    // call.
    witness_data::line_sink sink() {
        return [this](const char* line) { lines.emplace_back(line); };
    }
};

// The count is set apart from the literals, so that a test can make the two disagree.
void fill(witness_data& w, const std::vector<int>& lits, unsigned long long count) {
    w.variable_count = count;
    for (int lit : lits) w.add_witness_item(lit);
}

// Gives 1, -2, 3, -4 and so on: position i holds variable i, negated when i is even.
std::vector<int> literals(int n) {
    std::vector<int> lits;
    for (int i = 1; i <= n; ++i) lits.push_back(i % 2 == 0 ? -i : i);
    return lits;
}

}  // namespace

TEST(witness_data, status_words) {
    struct row {
        unsigned value;
        const char* word;
    };
    const row rows[] = {{0, "UNKNOWN"},         {10, "SATISFIABLE"},     {20, "UNSATISFIABLE"},
                        {21, "UNSATISFIABLE_CORE"}, {22, "UNSAT_UNBOUNDED"}, {30, "OPTIMUM_FOUND"},
                        {101, "ERROR"},         {102, "TIMEOUT"},        {103, "ABORT"},
                        {42, "wrong_status"},   {255, "wrong_status"}};
    for (const row& r : rows) {
        EXPECT_STREQ(zb::wit::get_sat_result_status_name(static_cast<result_status>(r.value)), r.word) << r.value;
    }
}

TEST(witness_data, literal_list_checks) {
    struct row {
        const char* name;
        std::vector<int> lits;
        unsigned long long count;
        bool correct;
        bool empty;
    };
    // The literal at position i, counted from 1, must be i or -i, so {1, 3} fails at its second
    // place. The variable count plays no part in that check, but a count of 0 makes is_empty true
    // even when literals exist.
    const row rows[] = {
        {"nothing", {}, 0, false, true},
        {"literals without a variable count", {1, -2}, 0, true, true},
        {"count without literals", {}, 3, false, true},
        {"in order", {1, -2, 3}, 3, true, false},
        {"gap", {1, 3}, 2, false, false},
        {"wrong position", {-1, 3}, 2, false, false},
        {"unknown value", {1, 0, 3}, 3, false, false},
        {"most negative literal", {-2147483647 - 1}, 1, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        witness_data w;
        fill(w, r.lits, r.count);
        EXPECT_EQ(w.check_witness(), r.correct);
        EXPECT_EQ(w.is_empty(), r.empty);
    }
}

TEST(witness_data, reset_returns_every_field_to_its_start) {
    witness_data w;
    // Each field first gets a value other than its start value, otherwise a field that the reset
    // forgot would go unnoticed.
    w.set_log_output(true);
    w.set_file_output(true);
    w.set_binary_format(true);
    w.set_res_status(result_status::optimum);
    w.optimum_value = 7;
    w.input_file_name = "a.cnf";
    w.algorithm_name = "glcs";
    fill(w, {1}, 1);
    w.reset_data();
    EXPECT_FALSE(w.get_log_output());
    EXPECT_FALSE(w.get_file_output());
    EXPECT_FALSE(w.get_binary_format());
    EXPECT_EQ(w.get_res_status(), result_status::unknown);
    EXPECT_EQ(w.get_variable_count(), 0u);
    EXPECT_EQ(w.get_optimum_value(), -1);
    EXPECT_TRUE(w.get_witness().empty());
    EXPECT_EQ(w.get_input_file_name(), "");
    EXPECT_EQ(w.get_algorithm_name(), "");
}

TEST(witness_data, report_lines_through_the_sink) {
    struct row {
        const char* name;
        bool log_output;
        bool file_output;
        bool binary;
        std::vector<int> lits;
        unsigned long long count;
        std::vector<std::string> lines;
    };
    // The model stops at the smaller of the variable count and the number of literals: count 5
    // with two literals prints two, count 2 with three prints two. The literal form closes with 0,
    // while the binary form has one digit per variable and no closing mark. A variable count of 0
    // suppresses the status line too.
    const row rows[] = {
        {"literal form", true, false, false, {1, -2, 3}, 3,
         {"variable count = 3", "s SATISFIABLE", "v 1 -2 3 0"}},
        {"binary form", true, false, true, {1, -2, 3}, 3, {"variable count = 3", "s SATISFIABLE", "v 101"}},
        {"count beyond the literals", true, false, false, {1, -2}, 5,
         {"variable count = 5", "s SATISFIABLE", "v 1 -2 0"}},
        {"count below the literals", true, false, false, {1, -2, 3}, 2,
         {"variable count = 2", "s SATISFIABLE", "v 1 -2 0"}},
        {"no variable count with log output", true, true, false, {1}, 0, {}},
        {"no variable count with file output", false, true, false, {1}, 0, {}},
        {"no output asked", false, false, false, {1}, 1, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        zb::testing::log_capture capture;
        witness_data w;
        w.set_log_output(r.log_output);
        w.set_file_output(r.file_output);
        w.set_binary_format(r.binary);
        w.set_res_status(result_status::sat);
        fill(w, r.lits, r.count);
        sink_lines out;
        // No row gets as far as writing a file, so print returns false even where its lines came
        // out.
        EXPECT_FALSE(w.print(out.sink()));
        EXPECT_EQ(out.lines, r.lines);
    }
}

TEST(witness_data, model_lines_hold_at_most_one_hundred_values) {
    witness_data w;
    w.set_log_output(true);
    fill(w, literals(250), 250);
    sink_lines out;
    std::string text;
    ASSERT_TRUE(w.witness_to_string(text, out.sink(), "v ", true));
    ASSERT_EQ(out.lines.size(), 3u);
    std::string expected_text;
    for (int line = 0; line < 3; ++line) {
        std::string expected = "v ";
        // 250 values split into 1 to 100, 101 to 200 and 201 to 250; only the last line carries
        // the closing 0, and the text has no newline after it.
        const int last = line == 2 ? 250 : (line + 1) * 100;
        for (int i = line * 100 + 1; i <= last; ++i) expected += std::to_string(i % 2 == 0 ? -i : i) + " ";
        if (line == 2) expected += "0";
        EXPECT_EQ(out.lines[static_cast<std::size_t>(line)], expected);
        expected_text += expected + (line == 2 ? "" : "\n");
    }
    EXPECT_EQ(text, expected_text);

    // Without new lines the text runs on and later lines carry no prefix.
    std::string joined;
    sink_lines again;
    ASSERT_TRUE(w.witness_to_string(joined, again.sink(), "v ", false));
    ASSERT_EQ(again.lines.size(), 3u);
    EXPECT_EQ(again.lines[0], out.lines[0]);
    // substr(2) takes off the "v " that this line had in the first run.
    EXPECT_EQ(again.lines[1], out.lines[1].substr(2));
    EXPECT_EQ(joined, again.lines[0] + again.lines[1] + again.lines[2]);

    // Without log output nothing reaches the sink, the text is still built.
    w.set_log_output(false);
    sink_lines silent;
    std::string quiet;
    ASSERT_TRUE(w.witness_to_string(quiet, silent.sink(), "v ", true));
    EXPECT_TRUE(silent.lines.empty());
    EXPECT_EQ(quiet, expected_text);

    witness_data none;
    std::string untouched = "keep";
    // An empty witness returns false and leaves the caller's text as it was.
    EXPECT_FALSE(none.witness_to_string(untouched, silent.sink(), "v ", true));
    EXPECT_EQ(untouched, "keep");
}

TEST(witness_data, zero_literal_is_reported_and_marked_in_binary_form) {
    zb::testing::log_capture capture;
    witness_data w;
    w.set_log_output(true);
    w.set_binary_format(true);
    std::vector<int> lits = literals(102);
    // Index 4 counts from 0, so this removes the value of variable 5. That is the index in the log
    // message, and it is why the marker stands at the fifth place.
    lits[4] = 0;
    fill(w, lits, 102);
    sink_lines out;
    std::string text;
    ASSERT_TRUE(w.witness_to_string(text, out.sink(), "v ", true));
    EXPECT_TRUE(capture.contains("Variable value [index = 4] is zero!"));
    ASSERT_EQ(out.lines.size(), 2u);
    // 101 values counted on the first line: the marker does not count.
    std::string first = "v ";
    for (int i = 1; i <= 101; ++i) first += i == 5 ? "*" : (i % 2 == 0 ? "0" : "1");
    EXPECT_EQ(out.lines[0], first);
    // This 0 is the value of variable 102, which is negative, and not a closing zero.
    EXPECT_EQ(out.lines[1], "v 0");

    // In literal form the zero is left out.
    w.set_binary_format(false);
    sink_lines literal;
    std::string literal_text;
    ASSERT_TRUE(w.witness_to_string(literal_text, literal.sink(), "", true));
    EXPECT_EQ(literal.lines[0].substr(0, 14), "1 -2 3 -4 -6 7");
}

TEST(witness_data, print_tolerates_an_empty_sink) {
    witness_data w;
    w.set_log_output(true);
    fill(w, {1}, 1);
    // Calling an empty std::function throws std::bad_function_call, so print has to test the sink
    // before it sends a line.
    EXPECT_FALSE(w.print(witness_data::line_sink()));
}

class witness_file : public sat_root {
protected:
    // Log output stays off here, so a test that uses this object as it is sees no report lines in
    // the sink.
    witness_data answer(const char* input, const char* algorithm, long long optimum) {
        witness_data w;
        w.set_file_output(true);
        w.set_res_status(result_status::optimum);
        w.input_file_name = input;
        w.algorithm_name = algorithm;
        w.optimum_value = optimum;
        fill(w, {1, -2, 3}, 3);
        return w;
    }
};

TEST_F(witness_file, name_and_content_follow_the_log_file) {
    log.set_file_name(path("run.log"));
    struct row {
        const char* name;
        long long optimum;
        bool binary;
        std::string file;
        std::string content;
        std::string saved;
    };
    // The file name joins the log name without its extension, the algorithm in parentheses and the
    // input name. An optimum of -1 stands for none: it drops both the "@optim=" part and the
    // optimum line. The words after "successfully saved" show a fixed sample of the form, not the
    // model itself.
    const row rows[] = {
        {"with optimum", 12, false, "run_(glcs)_a.cnf@optim=12.wd",
         "c name a.cnf \nc optimum 12\nc vars 3\ns OPTIMUM_FOUND\nv 1 -2 3 0", "as indexes(-1 2 -3 4)"},
        {"without optimum", -1, true, "run_(glcs)_a.cnf.wd", "c name a.cnf \nc vars 3\ns OPTIMUM_FOUND\nv 101",
         "in binary format[0101]"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        witness_data w = answer("a.cnf", "glcs", r.optimum);
        w.set_binary_format(r.binary);
        sink_lines out;
        EXPECT_TRUE(w.print(out.sink()));
        EXPECT_EQ(read_bytes(path(r.file)), r.content);
        // Without log output the sink hears only of the saved file.
        EXPECT_EQ(out.lines,
                  std::vector<std::string>{"Witness file successfully saved " + r.saved + ": <" + path(r.file) + ">"});
    }
}

TEST_F(witness_file, names_from_outside_stay_inside_the_log_folder) {
    log.set_file_name(path("run.log"));
    // The input name is cut to its last part, a.cnf, while both kinds of slash in the algorithm
    // name become underscores.
    witness_data w = answer("/data/../sub/a.cnf", "g/x\\y", -1);
    sink_lines out;
    EXPECT_TRUE(w.print(out.sink()));
    EXPECT_TRUE(file_exists(path("run_(g_x_y)_a.cnf.wd")));
    // The header keeps the input name as given.
    EXPECT_EQ(read_bytes(path("run_(g_x_y)_a.cnf.wd")).substr(0, 27), "c name /data/../sub/a.cnf \n");
}

TEST_F(witness_file, missing_log_name_or_folder_gives_no_file_but_the_lines) {
    witness_data w = answer("a.cnf", "glcs", -1);
    w.set_log_output(true);
    sink_lines out;
    // The result is false for want of a file, yet the three report lines still come out, as log
    // output does not depend on the file.
    EXPECT_FALSE(w.print(out.sink()));
    EXPECT_TRUE(logged("Log file name is empty! Unable to create file name for witness."));
    EXPECT_EQ(out.lines, (std::vector<std::string>{"variable count = 3", "s OPTIMUM_FOUND", "v 1 -2 3 0"}));

    ASSERT_TRUE(files.write_str_to_file(path("blocker"), "x"));
    // blocker is a regular file, so no file can be opened below it. The same three lines are sent
    // again.
    log.set_file_name(path("blocker/run.log"));
    sink_lines again;
    EXPECT_FALSE(w.print(again.sink()));
    EXPECT_TRUE(logged("{glcs} Failed to open witness file <" + path("blocker/run_(glcs)_a.cnf.wd") + "> for writing"));
    EXPECT_EQ(again.lines.size(), 3u);
}

TEST_F(witness_file, short_write_of_the_model_sends_no_success_line) {
    log.set_file_name(path("run.log"));
    witness_data w = answer("a.cnf", "glcs", -1);
    // The three header lines take 42 bytes and fit under the cap of 100; 5000 literals do not, so
    // the write fails within the model.
    w.variable_count = 5000;
    w.witness.clear();
    for (int i = 1; i <= 5000; ++i) w.add_witness_item(i);
    sink_lines out;
    {
        zb::testing::file_size_cap cap(100);
        // The file could be opened, and print returns true. The failure shows in the log message
        // and in the missing saved line.
        EXPECT_TRUE(w.print(out.sink()));
    }
    EXPECT_TRUE(logged("{glcs} Writing witness to file <" + path("run_(glcs)_a.cnf.wd") + "> failed."));
    EXPECT_TRUE(out.lines.empty());
}
