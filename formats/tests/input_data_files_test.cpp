// Input files of a SAT component: the three loaders, PCS regions, solution
// value lines and the outcome words of solution files.

#include <gtest/gtest.h>

#include "test_data_dir.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/input_data.h"
#include "formats/tests/input_data_test_env.h"

namespace {

using zb::input_data;
using zb::result_status;
using zb::logs::level_type;
using zb::store::param_desc;
using zb::store::value_type;

// ---- loaders ---------------------------------------------------------------

struct loader_case {
    const char* name;
    // Sets the path (or not) and calls the loader.
    std::function<bool(input_data&, const std::string& path)> load;
    // Returns a reference to the member itself, so the checks after clear_data see the member's
    // own size and capacity. The lambdas spell out the reference return type: without it they
    // would return a copy, and the std::function would hand back a dangling reference.
    std::function<const std::string&(const input_data&)> text;
    const char* empty_path;
    // Holds one %s, which fill replaces with the path. The same text is expected for a missing
    // file and for a file of zero bytes.
    const char* cannot_open;
    const char* opened;
};

// Gives one row per loader, so the test body can run the same steps on the three. They differ in
// how the path gets in: the CNF and solution loaders read it from a member, the PCS loader takes
// it as an argument.
std::vector<loader_case> loader_cases() {
    return {
        {"cnf",
         [](input_data& d, const std::string& p) {
             // The loader has no parameter, so the path must be in the member before the call.
             d.cnf_file = p;
             return d.read_cnf_data_from_file();
         },
         [](const input_data& d) -> const std::string& { return d.cnf_data; }, "Input CNF path is empty.",
         "Unable to open and read CNF file: <%s>", "CNF file opened successfully: <%s>"},
        {"solution",
         [](input_data& d, const std::string& p) {
             d.solution_file = p;
             return d.read_solution_from_file();
         },
         [](const input_data& d) -> const std::string& { return d.solution_data; }, "Input Solution path is empty.",
         "Unable to open and read solution file: <%s>", "Solution file opened successfully: <%s>"},
        {"pcs", [](input_data& d, const std::string& p) { return d.read_region_from_file(p); },
         [](const input_data& d) -> const std::string& { return d.pcs_data; }, "Input PCS path is empty.",
         "Unable to open and read PCS file: <%s>", "PCS file opened successfully: <%s>"},
    };
}

// Puts the path in place of the first %s: with a.cnf, "CNF file opened successfully: <%s>" ends in
// <a.cnf>. The format must contain %s, because std::string::replace throws std::out_of_range when
// find returns npos.
std::string fill(const char* format, const std::string& path) {
    std::string text(format);
    text.replace(text.find("%s"), 2, path);
    return text;
}

// Takes one input_data through an empty path, a missing file, an empty file and a good file, so
// the last load also shows that the failures before it leave nothing behind in the text.
TEST(input_data_loaders, load_whole_files_and_report_each_failure) {
    for (const loader_case& c : loader_cases()) {
        SCOPED_TRACE(c.name);
        // A new environment per loader keeps the messages of one case from satisfying the checks
        // of the next.
        zb::testing::formats_env env;
        // The length is given because the constructor from a plain literal stops at the NUL, after
        // 14 bytes. The 19 bytes are 10 for the first line, 4 for the second, the NUL and 4 for
        // "tail".
        const std::string good = env.file("good.txt", std::string("p cnf 1 1\n1 0\n\0tail", 19));
        const std::string empty = env.file("empty.txt", "");
        const std::string missing = env.path("missing.txt");

        input_data data;
        EXPECT_FALSE(c.load(data, ""));
        EXPECT_EQ(env.level_of(c.empty_path), level_type::error);

        EXPECT_FALSE(c.load(data, missing));
        EXPECT_EQ(env.level_of(fill(c.cannot_open, missing)), level_type::warning);

        // A file that opens but holds nothing counts as a failed load, with the same warning as a
        // missing one. An empty path, by contrast, is an error.
        EXPECT_FALSE(c.load(data, empty));
        EXPECT_EQ(env.level_of(fill(c.cannot_open, empty)), level_type::warning);

        ASSERT_TRUE(c.load(data, good));
        EXPECT_EQ(env.level_of(fill(c.opened, good)), level_type::info);
        // Byte for byte, an embedded NUL included.
        EXPECT_EQ(c.text(data), std::string("p cnf 1 1\n1 0\n\0tail", 19));

        data.clear_data();
        EXPECT_TRUE(c.text(data).empty());
        // An empty string may still hold its old buffer, since std::string::clear normally keeps
        // the capacity. Comparing with a fresh string checks that clear_data gives the memory back
        // too.
        EXPECT_EQ(c.text(data).capacity(), std::string().capacity());
    }
}

TEST(input_data_loaders, pcs_path_is_replaced_by_every_call) {
    zb::testing::formats_env env;
    input_data data;
    const std::string path = env.file("a.pcs", "p1 {1,2} [1]\n");
    EXPECT_TRUE(data.read_region_from_file(path));
    EXPECT_EQ(data.pcs_file, path);
    // The call fails but still takes over the path. If the old path stayed, later messages that
    // quote pcs_file would name the wrong file.
    EXPECT_FALSE(data.read_region_from_file(""));
    EXPECT_TRUE(data.pcs_file.empty());
    EXPECT_TRUE(env.logged("Input PCS path is empty."));
}

// ---- PCS regions -------------------------------------------------------------

class pcs_fixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The names carry the prefix that parse passes on: "p1" in a PCS line is looked up as
        // "ksat.p1" and yields id 2001. The bounds 0 and 100000 are those quoted in the range
        // messages below.
        env.params().merge_map({
            {2001, param_desc("ksat.p1", "100", "0", "100000", value_type::int_type, "")},
            {2002, param_desc("ksat.flag", "false", "", "", value_type::bool_type, "")},
        });
        // Comes after the registration, so that nothing logged there can count in a test that
        // compares the whole list of problems.
        env.log().reset();
    }
    // Parses `text` with the prefix "ksat.".
    bool parse(const std::string& text) {
        // The text goes straight into the member that read_region_from_file would fill. pcs_file
        // is left as it is, so a test that checks messages sets it itself.
        data.pcs_data = text;
        return data.parse_pcs_data("ksat.");
    }
    // Declared before data, so it is constructed first and destroyed last, and the environment is
    // there for the whole life of the object under test.
    zb::testing::formats_env env;
    input_data data;
};

struct pcs_case {
    const char* line;
    // Both the expected return value and the switch for the rest: when false, no region may exist
    // and the three fields below are not compared.
    bool read;
    std::uint32_t id;
    std::vector<std::int64_t> values;
    std::int64_t default_value;
};

TEST_F(pcs_fixture, a_line_gives_one_region_or_is_passed_over) {
    // Empty items in a list are dropped, so {1,,2,} gives 1 and 2. For a bool parameter the list
    // has no effect on the values, which come out as {0, 1} even for {anything}; just the default
    // is read, with on as 1 and off as 0. A name must be set off by white space: "p1{1} [1]" gives
    // no region.
    const pcs_case cases[] = {
        {"p1 {10, 100, 1000} [100]", true, 2001, {10, 100, 1000}, 100},
        {"  p1\t{5} [ 7 ] trailing text", true, 2001, {5}, 7},
        {"p1 {1,,2,} [2]", true, 2001, {1, 2}, 2},
        {"p1 {x} [y]", false, 0, {}, 0},
        {"flag {true,false} [on]", true, 2002, {0, 1}, 1},
        {"flag {anything} [off]", true, 2002, {0, 1}, 0},
        {"p1 [1,100] [10]", false, 0, {}, 0},
        {"p1 {} [1]", false, 0, {}, 0},
        {"p1 {1,2}", false, 0, {}, 0},
        {"p1 {1,2} []", false, 0, {}, 0},
        {"p1 [5] {1,2}", false, 0, {}, 0},
        {"p1 {", false, 0, {}, 0},
        {"p1{1} [1]", false, 0, {}, 0},
        {"# p1 {1} [1]", false, 0, {}, 0},
        {"// p1 {1} [1]", false, 0, {}, 0},
        {"p1", false, 0, {}, 0},
    };
    for (const pcs_case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parse(c.line), c.read);
        // Fatal, because units[0] is read below. The rows share one object, so a size of 0 after a
        // refused line also shows that the region of an earlier row is gone.
        ASSERT_EQ(data.regions->units.size(), c.read ? 1u : 0u);
        if (!c.read) continue;
        const zb::region_unit& unit = data.regions->units[0];
        EXPECT_EQ(unit.param_id, c.id);
        EXPECT_EQ(unit.values, c.values);
        EXPECT_EQ(unit.default_value, c.default_value);
    }
}

// A line of a known key that cannot be used fails the read with the line
// (and the column of a syntax fault); lines of other names are passed over.
TEST_F(pcs_fixture, a_line_of_a_known_key_that_cannot_be_used_says_why) {
    struct refused_case {
        const char* text;
        // The part after "PCS file <k.pcs> ", which the loop puts in front.
        const char* error;
    };
    const refused_case cases[] = {
        {"p1 {-5,0} [1]",
         "line 1: value <-5> of \"ksat.p1\" is outside its range: it takes a whole number from 0 to "
         "100000"},
        {"p1 {1,100001} [1]",
         "line 1: value <100001> of \"ksat.p1\" is outside its range: it takes a whole number "
         "from 0 to 100000"},
        {"p1 {a,b} [a]", "line 1: value <a> of \"ksat.p1\" is not a whole number from 0 to 100000"},
        {"p1 {1.5} [1]", "line 1: value <1.5> of \"ksat.p1\" is not a whole number from 0 to 100000"},
        {"p1 {3, 3} [3]",
         "line 1: value <3> of \"ksat.p1\" is given twice: the values are distinct, each a whole "
         "number from 0 to 100000"},
        {"p1 {1,2} [-1]",
         "line 1: default value <-1> of \"ksat.p1\" is outside its range: it takes a whole number "
         "from 0 to 100000"},
        {"c\n\nnope {1} [1]\np1 {1,2,5 [1]", "line 4, column 4: the value list of \"ksat.p1\" has no closing \"}\""},
        {"p1 {1,2} [1", "line 1, column 10: the default value of \"ksat.p1\" has no closing \"]\""},
        {"p1 {1,2}", "line 1, column 9: expected \"[\" and the default value of \"ksat.p1\""},
        {"p1 {} [1]", "line 1, column 4: the value list of \"ksat.p1\" is empty"},
        {"p1 {,} [1]", "line 1: the value list of \"ksat.p1\" holds no value"},
        {"p1", "line 1, column 3: expected \"{\" and the value list of \"ksat.p1\""},
    };
    // Set by hand, since parse loads no file and the messages quote this name.
    data.pcs_file = "k.pcs";
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(parse(c.text));
        EXPECT_TRUE(data.regions->units.empty());
        EXPECT_EQ(data.pcs_error, std::string("PCS file <k.pcs> ") + c.error);
    }
    // A usable file leaves no reason behind.
    EXPECT_TRUE(parse("p1 {1,2} [1]\n"));
    EXPECT_TRUE(data.pcs_error.empty());
    // The shapes this reader does not read are passed over, not refused:
    // a numeric range, a condition, a forbidden combination.
    for (const char* other : {"p1 [1,100] [10]", "p1 | flag in {true}", "{p1=1, flag=true}"}) {
        SCOPED_TRACE(other);
        // A false result has two meanings, nothing usable found or a line refused. pcs_error tells
        // them apart: it stays empty in the first case.
        EXPECT_FALSE(parse(other));
        EXPECT_TRUE(data.pcs_error.empty());
    }
    // A passed-over line does not block a later line of the same name.
    EXPECT_TRUE(parse("p1 [1,100] [10]\np1 {1,2} [1]\n"));
    ASSERT_EQ(data.regions->units.size(), 1u);
}

TEST_F(pcs_fixture, regions_are_rebuilt_in_file_order_and_unknown_names_warned_by_the_store) {
    EXPECT_TRUE(parse("p1 {1} [1]\nflag {a} [yes]\r\n\nnope {1,2} [1]\np1 {3,4} [4]\n"));
    // The two p1 lines give two regions, in file order: a repeated parameter is neither merged nor
    // replaced. The CRLF line end and the blank line do no harm.
    ASSERT_EQ(data.regions->units.size(), 3u);
    EXPECT_EQ(data.regions->units[0].values, (std::vector<std::int64_t>{1}));
    EXPECT_EQ(data.regions->units[1].param_id, 2002u);
    EXPECT_EQ(data.regions->units[2].values, (std::vector<std::int64_t>{3, 4}));
    // Compares the whole list, so the unknown name must be the sole complaint. It is quoted with
    // the prefix, as it was looked up.
    EXPECT_EQ(env.problems(), std::vector<std::string>{"Unregistered parameter: ksat.nope"});

    // A later parse starts from an empty list.
    EXPECT_FALSE(parse("p1 [1] [1]\n"));
    EXPECT_TRUE(data.regions->units.empty());

    // Text of zero length gets a warning of its own, unlike text in which no region is found.
    data.pcs_data.clear();
    EXPECT_FALSE(data.parse_pcs_data("ksat."));
    EXPECT_EQ(env.level_of("PCS data is empty."), level_type::warning);
}

TEST_F(pcs_fixture, the_fixture_file_reads_with_its_regions) {
    const std::string folder = zb::testing::formats_test_data_dir() / "cnf";
    ASSERT_TRUE(data.read_region_from_file(folder + "/regions.pcs"));
    ASSERT_TRUE(data.parse_pcs_data("ksat."));
    ASSERT_EQ(data.regions->units.size(), 2u);
    EXPECT_EQ(data.regions->units[0].values, (std::vector<std::int64_t>{10, 100, 1000}));
    EXPECT_EQ(data.regions->units[1].default_value, 1);

    data.solution_file = folder + "/witness.sol";
    ASSERT_TRUE(data.read_solution_from_file());
    zb::zb_vector<std::int8_t> signs;
    // The count 4 covers the indexes 0 to 3. Variables start at 1, so entry 0 stays 0 and the
    // entries after it are the signs of variables 1, 2 and 3.
    ASSERT_TRUE(data.parse_solution_data(4, signs));
    EXPECT_EQ(std::vector<std::int8_t>(signs.begin(), signs.end()), (std::vector<std::int8_t>{0, 1, -1, 1}));
}

// Shows that a call adds to the values already there: 3, -4 and 5 from the first list, then 6. The
// empty item between the two commas is skipped, and an empty text returns false.
TEST(region_unit, fill_region_appends_the_comma_separated_integers) {
    zb::region_unit unit;
    EXPECT_FALSE(unit.fill_region(""));
    EXPECT_TRUE(unit.fill_region("3,-4,,5"));
    EXPECT_TRUE(unit.fill_region("6"));
    EXPECT_EQ(unit.values, (std::vector<std::int64_t>{3, -4, 5, 6}));
}

// ---- solution values ---------------------------------------------------------

struct solution_case {
    const char* name;
    const char* text;
    // Number of entries wanted in the result, index 0 included: 4 leaves room for the variables 1
    // to 3.
    std::uint64_t count;
    bool result;
    // Indexed by variable: 1 for a positive value, -1 for a negative one, 0 where the text gives
    // none.
    std::vector<std::int8_t> signs;
    // The complete list of expected problems, so an empty one demands silence.
    std::vector<std::string> problems;
};

TEST(input_data_solution, value_lines_set_the_signs_of_their_variables) {
    // A token counts when something follows it, so the 3 in "v 1 -2 3" is lost without the closing
    // 0; a 0 in mid-line does not end the line. Growth goes to the variable plus one: variable 7
    // makes 8 entries, though the message says 7. The limit in the skip messages equals the length
    // of the text: "v 1 2000000000 0" with its newline has 17 bytes. It keeps one huge number from
    // forcing a huge vector.
    const solution_case cases[] = {
        {"closed value line", "s SATISFIABLE\nv 1 -2 3 0\n", 4, true, {0, 1, -1, 1}, {}},
        {"the last token is not read", "v 1 -2 3\n", 4, true, {0, 1, -1, 0}, {}},
        {"values over several lines", "c comment\nV -1\t2 \nv 3 0\n", 4, true, {0, -1, 1, 1}, {}},
        {"unreadable values carry nothing", "v 1 x 2.5 0 -3 0\n", 4, true, {0, 1, 0, -1}, {}},
        {"status and short lines change nothing", "s UNSAT\nv\nx 1 2 0\n#v 1 0\n//v 1 0\n", 3, true, {0, 0, 0}, {}},
        {"growth for a larger variable", "v 1 7 0\n", 4, true, {0, 1, 0, 0, 0, 0, 0, 1},
         {"Solution vector will increase from <4> to <7>"}},
        {"a variable beyond what the text can name", "v 1 2000000000 0\n", 3, true, {0, 1, 0},
         {"Solution value <2000000000> is beyond the variable limit <17>; it is skipped."}},
        {"the smallest int is refused, not negated into a wrong index", "v -2147483648 0\n", 2, true, {0, 0},
         {"Solution value <-2147483648> is beyond the variable limit <16>; it is skipped."}},
        {"zero count", "v 1 0\n", 0, false, {}, {"Var count is zero."}},
        {"no data", "", 3, false, {}, {"Solution data is empty."}},
    };
    for (const solution_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::formats_env env;
        input_data data;
        data.solution_data = c.text;
        zb::zb_vector<std::int8_t> signs;
        EXPECT_EQ(data.parse_solution_data(c.count, signs), c.result);
        EXPECT_EQ(std::vector<std::int8_t>(signs.begin(), signs.end()), c.signs);
        EXPECT_EQ(env.problems(), c.problems);
    }
}

TEST(input_data_solution, entries_below_the_count_keep_their_values) {
    zb::testing::formats_env env;
    input_data data;
    data.solution_data = "v 2 0\n";
    // Longer than the count on purpose: the six entries are cut to four, entry 2 takes its sign
    // from the text, and entries 1 and 3 keep -1 and 1.
    zb::zb_vector<std::int8_t> signs{0, -1, 0, 1, 1, 1};
    EXPECT_TRUE(data.parse_solution_data(4, signs));
    EXPECT_EQ(std::vector<std::int8_t>(signs.begin(), signs.end()), (std::vector<std::int8_t>{0, -1, 1, 1}));
}

// ---- outcome words -----------------------------------------------------------

TEST(result_status_by_name, outcome_words_match_in_any_letter_case) {
    // The whole word must match: "sat " with its blank and "satisfied" both fall to unknown. Since
    // "unknown" is also a word of its own, a caller cannot tell it from an unrecognised one by the
    // result.
    const std::pair<const char*, result_status> cases[] = {
        {"SAT", result_status::sat},
        {"Sat", result_status::sat},
        {"satisfiable", result_status::sat},
        {"UNSATISFIABLE", result_status::unsat},
        {"unsat", result_status::unsat},
        {"Unsat_Core", result_status::unsat_core},
        {"unsatisfiable_core", result_status::unsat_core},
        {"unbounded", result_status::unbounded},
        {"optimum_found", result_status::optimum},
        {"OPTIMUM", result_status::optimum},
        {"error", result_status::error},
        {"TimeOut", result_status::timeout},
        {"abort", result_status::abort},
        {"unknown", result_status::unknown},
        {"sat ", result_status::unknown},
        {"", result_status::unknown},
        {"satisfied", result_status::unknown},
    };
    for (const auto& [word, status] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(zb::get_result_status_by_name(word), status);
    }
}

}  // namespace
