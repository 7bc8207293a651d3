// The parser frame: file kinds by extension, the parser system's load and
// save roads with their messages, and the shared steps of the parser base
// (number words, the placeholder row, output file names).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "formats/lp_parser_base.h"
#include "formats/lp_parser_system.h"
#include "formats/lp_text_parser.h"
#include "formats/tests/lp_text_test_env.h"
#include "model/lp_storage.h"

namespace {

using zb::kova::lp_parser_base;
using zb::kova::lp_parser_system;
using zb::kova::parser_type;
using zb::lp::c_infinity;

// A parser that only offers the base's steps.
class probe_parser : public lp_parser_base {
public:
    // Loads the text and parses nothing, so the tests see the state that the base leaves behind.
    bool parse_file_data(const std::string& file_name) override { return load_data(file_name); }
    bool save_data_to_file(const std::string& file_name) override {
        // basic_saving_to_file may write a generated name into its argument, so it needs a string
        // it can change and not the caller's constant one.
        std::string name = file_name;
        return basic_saving_to_file(name, "probe");
    }
};

// A small complete model: two rows, two columns, three cells, an objective.
std::shared_ptr<zb::lp::lp_storage> small_storage() {
    // Rows and columns are numbered in the order they are added: x and y are columns 0 and 1, c1
    // and c2 are rows 0 and 1. The calls below use these numbers, so a change in the order changes
    // the model.
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name("m");
    storage->add_var("x");
    storage->add_var("y");
    storage->add_row_info(zb::lp::ineq_type::less_equal, "c1");
    storage->add_row_info(zb::lp::ineq_type::greater_equal, "c2");
    storage->set_row_rhs(0, 4);
    storage->set_row_rhs(1, 1);
    storage->add_cell(0, 0, 1);
    storage->add_cell(0, 1, 1);
    storage->add_cell(1, 0, 2);
    // The objective is needed by the save tests: a storage with an empty objective counts as empty
    // there and is refused.
    storage->add_objective_item(0, 3);
    storage->add_objective_item(1, 1);
    return storage;
}

// The same model as small_storage, as LP text: two rows, two columns and three cells. Tests
// compare the file size with the length of this string, so it can be edited without touching them,
// but the counts in the logged summary cannot.
const char* const small_lp = "minimize\n obj: 3 x + y\nsubject to\n c1: x + y <= 4\n c2: 2 x >= 1\nend\n";

// The extension is kept as written; the file kind is known in any case.
TEST(parser_frame, extension_selects_the_file_kind_in_any_letter_case) {
    struct row {
        const char* path;
        const char* extension;
        parser_type type;
    };
    // The last dot after the last separator decides, with both kinds of slash as separators:
    // "dir\\m.tar.lp" gives "lp", while the dot in "a.lp/model" belongs to a folder and gives
    // nothing. A name that only starts with a dot, such as ".lp", has no extension, and neither
    // has one that ends in a dot. Both mps and qps lead to the same kind.
    const row rows[] = {
        {"m.lp", "lp", parser_type::lp},          {"dir/m.mps", "mps", parser_type::mps},
        {"m.qps", "qps", parser_type::mps},       {"m.mpsc", "mpsc", parser_type::mpsc},
        {"m.mtx", "mtx", parser_type::mtx},       {"a.b/m.zblp", "zblp", parser_type::zblp},
        {"dir\\m.tar.lp", "lp", parser_type::lp}, {"model.MPS", "MPS", parser_type::mps},
        {"model.Lp", "Lp", parser_type::lp},      {"model.ZbLp", "ZbLp", parser_type::zblp},
        {"model", "", parser_type::unknown},      {"model.", "", parser_type::unknown},
        {".lp", "", parser_type::unknown},        {"dir/.lp", "", parser_type::unknown},
        {"a.lp/model", "", parser_type::unknown}, {"m.txt", "txt", parser_type::unknown},
    };
    for (const row& r : rows) {
        // The old content shows that a path without an extension clears the string and does not
        // leave it as it was.
        std::string extension = "stale";
        zb::kova::get_path_extension(r.path, extension);
        EXPECT_EQ(extension, r.extension) << r.path;
        EXPECT_EQ(zb::kova::get_parser_type(extension), r.type) << r.path;
    }
}

TEST(parser_frame, type_names_serve_values_zero_to_four_only) {
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::mtx), "mtx");
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::mps), "mps");
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::mpsc), "mpsc");
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::lp), "lp");
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::zblp), "zblp");
    // The two values that stand for no format share one fallback text, which also turns up in the
    // message for a parser that cannot be created.
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::none), "(unknown_LP_parser)");
    EXPECT_STREQ(zb::kova::get_parser_type_name(parser_type::unknown), "(unknown_LP_parser)");
    // A number with no enumerator must get the fallback as well and not be used to look up a name.
    EXPECT_STREQ(zb::kova::get_parser_type_name(static_cast<parser_type>(200)), "(unknown_LP_parser)");
}

TEST(parser_frame, each_kind_gets_its_parser_with_name_and_comment_character) {
    struct row {
        parser_type type;
        const char* name;
        char comment;
    };
    // The comment characters differ between the formats, so the shared steps of the base depend on
    // each parser setting its own.
    const row rows[] = {
        {parser_type::mtx, "MTX", '%'},  {parser_type::mps, "MPS", '*'},   {parser_type::mpsc, "MPSC", ':'},
        {parser_type::lp, "CPLX_LP", '\\'}, {parser_type::zblp, "ZBLP", '#'},
    };
    for (const row& r : rows) {
        const auto parser = zb::kova::create_linear_parser(r.type);
        // The parser is used right after this, so a null pointer has to end the test here.
        ASSERT_NE(parser, nullptr) << static_cast<int>(r.type);
        EXPECT_EQ(parser->parser_name, r.name);
        EXPECT_EQ(parser->comment_char, r.comment) << r.name;
    }
    // Null is the answer for a kind without a parser; create_parser turns it into a failure with a
    // message, as the init test checks.
    EXPECT_EQ(zb::kova::create_linear_parser(parser_type::none), nullptr);
    EXPECT_EQ(zb::kova::create_linear_parser(parser_type::unknown), nullptr);
}

TEST(parser_frame, init_creates_five_parsers_and_a_second_init_replaces_them) {
    zb::testing::lp_text_env env;
    lp_parser_system system;
    // The constructor creates no parsers. A system that was never initialised therefore finds
    // none, which the load and save tests use for their "was not found" messages.
    EXPECT_TRUE(system.parsers.empty());
    ASSERT_TRUE(system.init());
    ASSERT_EQ(system.parsers.size(), 5u);
    // Kept for the comparison after the second init: the count is five both times, so only a
    // different pointer shows that the parser was replaced.
    const auto first_lp = system.parsers[parser_type::lp];
    ASSERT_TRUE(system.init());
    EXPECT_EQ(system.parsers.size(), 5u);
    EXPECT_NE(system.parsers[parser_type::lp], first_lp);

    // A kind without a parser is reported with the words for a failed allocation, because the null
    // result is all that create_parser has to go by.
    EXPECT_FALSE(system.create_parser(parser_type::unknown));
    EXPECT_TRUE(env.logged("Memory allocation error for <(unknown_LP_parser)> parser!"));
}

TEST(parser_frame, load_refuses_names_it_cannot_dispatch) {
    zb::testing::lp_text_env env;
    const std::string empty_lp = env.file("empty.lp", "");
    const std::string upper = env.file("model.MPS", "NAME m\n");
    // With init set to false the system is left without parsers, so even a known extension cannot
    // be served.
    struct row {
        std::string name;
        bool init;
        std::string message;
    };
    // The number in parentheses is the value of the parser type, 1 for mps and 3 for lp, next to
    // the extension as it was written. The file missing.lp stands here twice because one failed
    // load logs two messages: one about opening the file and one from the system about the failed
    // parse.
    const row rows[] = {
        {"", true, "Input LP file name is empty! (Parser system)"},
        // Extensions in any case: the file is read by the MPS reader, which
        // finds no model in it.
        {upper, true, "Failed parse data from <MPS>(1) file: <" + upper + ">"},
        {env.path("model.Lp"), true, "Unable to open and read file: <" + env.path("model.Lp") + ">"},
        {env.path("model"), true,
         "Model file <" + env.path("model") +
             "> has no extension: the formats are known by theirs (.mps, .qps, .mpsc, .lp, .mtx and .zblp, in any "
             "case)."},
        {env.path(".lp"), true,
         "Model file <" + env.path(".lp") +
             "> has no extension: the formats are known by theirs (.mps, .qps, .mpsc, .lp, .mtx and .zblp, in any "
             "case)."},
        {env.path("m.lp"), false, "This LP parser for extension <lp>(3) was not found!"},
        {empty_lp, true, "CPLX_LP file <" + empty_lp + ">: the file is empty."},
        {env.path("missing.lp"), true, "Unable to open and read file: <" + env.path("missing.lp") + ">"},
        {env.path("missing.lp"), true, "Failed parse data from <lp>(3) file: <" + env.path("missing.lp") + ">"},
    };
    for (const row& r : rows) {
        // Without the reset, a message from an earlier row could satisfy the check of this one.
        env.log().reset();
        lp_parser_system system;
        if (r.init) {
            ASSERT_TRUE(system.init());
        }
        // Whatever the reason, the caller sees the same null pointer; only the log tells the cases
        // apart.
        EXPECT_EQ(system.load_file_data(r.name), nullptr) << r.name;
        EXPECT_TRUE(env.logged(r.message)) << r.message;
    }
}

TEST(parser_frame, load_hands_over_a_checked_storage_and_keeps_no_reference) {
    zb::testing::lp_text_env env;
    const std::string path = env.file("small.lp", small_lp);
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    const auto storage = system.load_file_data(path);
    ASSERT_NE(storage, nullptr);
    // The caller is the sole owner. A parser that held on to the storage would raise this count
    // and could still change a model already handed over.
    EXPECT_EQ(storage.use_count(), 1);
    EXPECT_EQ(system.parsers[parser_type::lp]->storage, nullptr);
    EXPECT_EQ(storage->get_var_index_by_full_name("y"), 1u);
    // The file name keeps the whole path, while the model name is only "small", without folder and
    // extension.
    EXPECT_EQ(storage->get_file_name(), path);
    EXPECT_EQ(storage->get_model_name(), "small");
    EXPECT_EQ(storage->get_file_size(), std::string(small_lp).size());
    EXPECT_TRUE(env.logged_part("     LP storage : <small>[rows=2; cols=2]"));
}

// Without its name map the storage is the same (columns, names, checks),
// and a look-up by name finds nothing until the map is built.
TEST(parser_frame, load_without_a_name_map_reads_the_same_storage) {
    zb::testing::lp_text_env env;
    const std::string path = env.file("small.lp", small_lp);
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    const auto with_map = system.load_file_data(path);
    // The second argument switches the name map off; the call above leaves it out and gets the
    // map.
    const auto without = system.load_file_data(path, false);
    ASSERT_NE(with_map, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(without->get_var_map().empty());
    // A missing map is not an error: the look-up answers as it does for an unknown name, with
    // c_no_index.
    EXPECT_EQ(without->get_var_index_by_full_name("y"), zb::c_no_index);
    // Both texts are put into strings so that their content is compared.
    EXPECT_EQ(std::string(without->to_string_ex()), std::string(with_map->to_string_ex()));
    // Names belong to the columns and not to the map, so going from index to name works without
    // it.
    EXPECT_STREQ(without->get_var_name(1), "y");
    EXPECT_EQ(without->get_cell_count(), with_map->get_cell_count());
    // The map can be built later from the stored columns, after which the look-up gives the usual
    // index.
    ASSERT_TRUE(without->build_var_map());
    EXPECT_EQ(without->get_var_index_by_full_name("y"), 1u);
}

TEST(parser_frame, load_reports_statistics_when_asked) {
    zb::testing::lp_text_env env;
    // Set before the load, which is the step that reports the statistics.
    env.params().set_bool(zb::kova::c_param_saving_statistics, true);
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    // Statistics are an extra: the load must succeed even though they cannot be filled in.
    ASSERT_NE(system.load_file_data(env.file("small.lp", small_lp)), nullptr);
    // The test root has no profiler, so the statistics cannot be kept.
    EXPECT_TRUE(env.logged("statistics data : of LP storage has been unsuccessfully filled in."));
}

TEST(parser_frame, failed_load_leaves_the_partial_storage_with_the_parser) {
    zb::testing::lp_text_env env;
    // The row with "=<" stops the read when column x and row c1 are already stored, which gives
    // the counts rows=1 and cols=1 in the summary below.
    const std::string path = env.file("bad.lp", "minimize\n obj: x\nsubject to\n c1: x =< 4\nend\n");
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    EXPECT_EQ(system.load_file_data(path), nullptr);
    EXPECT_TRUE(env.logged("Failed parse data from <lp>(3) file: <" + path + ">"));
    EXPECT_TRUE(env.logged_part("     LP storage : <bad>[rows=1; cols=1]"));
    // After a good load this pointer is null; after a failed one the parser keeps what it had
    // read, although the caller gets nothing.
    EXPECT_NE(system.parsers[parser_type::lp]->storage, nullptr);
}

TEST(parser_frame, parse_double_reads_one_word_per_call) {
    zb::testing::lp_text_env env;
    probe_parser parser;
    // Blanks at 0 and 1, "12" at 2 and 3, two more blanks and "7" at 6. The position therefore
    // goes from 0 to 4, just behind the first word, and then to 7, the end of the line.
    const std::string line = "  12  7";
    zb::u64 pos = 0;
    double value = -1;
    // Starts as true so that the successful call has to clear it.
    bool error = true;
    ASSERT_TRUE(parser.parse_double(value, line, pos, error));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(pos, 4u);
    ASSERT_TRUE(parser.parse_double(value, line, pos, error));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(pos, 7u);
    // At the end of the line the result is false but the error flag is false too. Callers need
    // both to tell "no more words" from "a bad word". The value is set to 0 and the position
    // stays.
    EXPECT_FALSE(parser.parse_double(value, line, pos, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(pos, 7u);
}

TEST(parser_frame, parse_double_tells_numbers_from_other_words) {
    zb::testing::lp_text_env env;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The read flag and the error flag are separate columns because a blank line gives false for
    // both. line_pos is the start of the bad word and is compared only for rows with an error.
    struct row {
        const char* line;
        bool read;
        double value;
        bool error;
        const char* error_text;
        zb::u64 line_pos;
    };
    // Infinity has to be spelled out: "1e999" is too large for a double and is refused, not turned
    // into infinity. Whole numbers must fit 64 bits with sign, so 9223372036854775807 is read with
    // a minus and the longer 12345678901234567890 is an error. A line that starts with "#" ends
    // like a blank one, without an error. The comma in " 1,5" spoils the whole word, reported at
    // position 1, and no part of it is used as 1.
    const row rows[] = {
        {"+7", true, 7, false, "", 0},
        {"1e3", true, 1000, false, "", 0},
        {" -0.5", true, -0.5, false, "", 0},
        {".5", true, 0.5, false, "", 0},
        {"2E4", true, 20000, false, "", 0},
        {"-9223372036854775807", true, -9223372036854775807.0, false, "", 0},
        {"   ", false, 0, false, "", 0},
        {"# 12", false, 0, false, "", 0},
        {" 1,5", false, 0, true, "Double parsing error in '1,5' ", 1},
        {"x inf", false, 0, true, "Double parsing error in 'x' ", 0},
        // The words of infinity, in any case and with either sign.
        {"  inf", true, inf, false, "", 0},
        {"Infinity", true, inf, false, "", 0},
        {"+INF", true, inf, false, "", 0},
        {"-inf", true, -inf, false, "", 0},
        {"-InFiNiTy", true, -inf, false, "", 0},
        {"infinit", false, 0, true, "Double parsing error in 'infinit' ", 0},
        {"infx", false, 0, true, "Double parsing error in 'infx' ", 0},
        {"--inf", false, 0, true, "Double parsing error in '--inf' ", 0},
        {"nan", false, 0, true, "Double parsing error in 'nan' ", 0},
        {"nan(e)", false, 0, true, "Double parsing error in 'nan(e)' ", 0},
        {"0x1F", false, 0, true, "Double parsing error in '0x1F' ", 0},
        {"12abc", false, 0, true, "Double parsing error in '12abc' ", 0},
        {"12345678901234567890", false, 0, true, "Double parsing error in '12345678901234567890' ", 0},
        {"1e999", false, 0, true, "Double parsing error in '1e999' ", 0},
        {"+", false, 0, true, "Double parsing error in '+' ", 0},
        // One sign at most.
        {"+-3", false, 0, true, "Double parsing error in '+-3' ", 0},
        {"+-inf", false, 0, true, "Double parsing error in '+-inf' ", 0},
        {"-+3", false, 0, true, "Double parsing error in '-+3' ", 0},
    };
    for (const row& r : rows) {
        probe_parser parser;
        // Set by hand, as no load has run here; the call must clear it on a bad word and leave it
        // alone otherwise.
        parser.is_ok = true;
        zb::u64 pos = 0;
        double value = -1;
        // Starts as the opposite of what is expected, so a call that does not write the flag fails
        // the check.
        bool error = !r.error;
        EXPECT_EQ(parser.parse_double(value, r.line, pos, error), r.read) << r.line;
        EXPECT_EQ(value, r.value) << r.line;
        EXPECT_EQ(error, r.error) << r.line;
        // Rows without an error expect an empty text: a good word must not leave a message behind.
        EXPECT_EQ(parser.error_text, r.error_text) << r.line;
        EXPECT_EQ(parser.is_ok, !r.error) << r.line;
        if (r.error) {
            EXPECT_EQ(parser.line_pos, r.line_pos) << r.line;
        }
    }
}

TEST(parser_frame, parse_int_reads_signed_64_bit_words) {
    zb::testing::lp_text_env env;
    probe_parser parser;
    std::int64_t value = 0;
    bool error = false;
    zb::u64 pos = 0;
    // The same line is passed each time and only the position moves on, so three calls read three
    // words.
    ASSERT_TRUE(parser.parse_int(value, " -42 +9223372036854775807 1.5", pos, error));
    EXPECT_EQ(value, -42);
    ASSERT_TRUE(parser.parse_int(value, " -42 +9223372036854775807 1.5", pos, error));
    // The largest signed 64-bit value, with an explicit plus, is still within range.
    EXPECT_EQ(value, 9223372036854775807LL);
    // A fraction is not cut to 1: "1.5" is an error as a whole.
    EXPECT_FALSE(parser.parse_int(value, " -42 +9223372036854775807 1.5", pos, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(parser.error_text, "Integer parsing error");
    // The bad word starts at 26: one blank, three characters of "-42", a blank, twenty characters
    // of the signed number and one more blank.
    EXPECT_EQ(parser.line_pos, 26u);
}

TEST(parser_frame, empty_model_gets_one_free_placeholder_row) {
    probe_parser parser;
    // The storage is put in place by hand, since the step looks only at the model and not at any
    // file.
    parser.storage = std::make_shared<zb::lp::lp_storage>();
    for (const char* name : {"a", "b", "c"}) parser.storage->add_var(name);
    EXPECT_TRUE(parser.check_for_empty_rows());
    ASSERT_EQ(parser.storage->get_row_count(), 1u);
    const zb::lp::row_info& row = parser.storage->get_row_info(0);
    EXPECT_STREQ(row.name.c_str(), "dummy_row");
    // The type says less-or-equal, but with both borders infinite the row holds for any values of
    // the columns. It adds a cell to the matrix without changing the solutions.
    EXPECT_EQ(row.ineq_type, zb::lp::ineq_type::less_equal);
    EXPECT_EQ(row.left_border, -c_infinity);
    EXPECT_EQ(row.right_border, c_infinity);
    // One cell is enough, in the first column; b and c get none.
    ASSERT_EQ(parser.storage->get_cell_count(), 1u);
    EXPECT_EQ(parser.storage->get_cell(0).row, 0u);
    EXPECT_EQ(parser.storage->get_cell(0).col, 0u);
    EXPECT_EQ(parser.storage->get_cell(0).value, 1.0);

    // With a row, or without columns, nothing changes.
    EXPECT_TRUE(parser.check_for_empty_rows());
    EXPECT_EQ(parser.storage->get_row_count(), 1u);
    // Rows none of which has an entry (`0 x >= 1`) stay with their sides; the
    // free row after them gives the matrix its entry.
    parser.storage = std::make_shared<zb::lp::lp_storage>();
    parser.storage->add_var("x");
    parser.storage->add_row_info(zb::lp::ineq_type::greater_equal, "c1");
    // This gives the sides of `0 x >= 1`, a row that no value of x can meet. Its left border must
    // survive the call, or an infeasible model would turn into a feasible one.
    parser.storage->set_row_borders(0, 1.0, c_infinity);
    EXPECT_TRUE(parser.check_for_empty_rows());
    ASSERT_EQ(parser.storage->get_row_count(), 2u);
    EXPECT_EQ(parser.storage->get_row_info(0).left_border, 1.0);
    EXPECT_STREQ(parser.storage->get_row_info(1).name.c_str(), "dummy_row");
    EXPECT_EQ(parser.storage->get_row_info(1).left_border, -c_infinity);
    EXPECT_EQ(parser.storage->get_row_info(1).right_border, c_infinity);
    ASSERT_EQ(parser.storage->get_cell_count(), 1u);
    // The cell goes into the new row 1, not into c1, which would otherwise become a real limit on
    // x.
    EXPECT_EQ(parser.storage->get_cell(0).row, 1u);
    EXPECT_EQ(parser.storage->get_cell(0).col, 0u);
    // Without columns a cell would have no place to go, so no row is added.
    parser.storage = std::make_shared<zb::lp::lp_storage>();
    EXPECT_TRUE(parser.check_for_empty_rows());
    EXPECT_EQ(parser.storage->get_row_count(), 0u);
    // A missing storage is also answered with true: the step has nothing to do and reports no
    // failure.
    parser.storage.reset();
    EXPECT_TRUE(parser.check_for_empty_rows());
}

TEST(parser_frame, output_name_is_kept_or_made_from_log_and_model_names) {
    zb::testing::lp_text_env env;
    // The given name is both input and output, so the expected name is a column of its own. A null
    // message means that the row checks none.
    struct row {
        const char* given;
        const char* log_name;
        const char* model_name;
        bool result;
        const char* name;
        const char* message;
    };
    // A given name is kept as it is. An empty one becomes log name, "_(", model name, ")_out." and
    // the format. An empty model name only adds a message, while an empty log name is a failure
    // and leaves the name empty. In "../../up/x\\y" both kinds of slash turn into "_" and the dots
    // stay, which gives ".._.._up_x_y".
    const row rows[] = {
        {"out.lp", "", "m", true, "out.lp", nullptr},
        {"", "run", "m", true, "run_(m)_out.mps", nullptr},
        {"", "run", "", true, "run_()_out.mps", "Model name from <mps> saving is empty!"},
        {"", "", "m", false, "", "Log file name is empty! Unable to create file name for <mps>."},
        // Separators and control characters of the model name cannot lead
        // the generated file out of the log folder (every writer goes here).
        {"", "run", "../../up/x\\y", true, "run_(.._.._up_x_y)_out.mps", nullptr},
        {"", "run", "a\tb\nc", true, "run_(a_b_c)_out.mps", nullptr},
    };
    for (const row& r : rows) {
        env.log().reset();
        // The log name is the first part of the generated name, so it has to be set before the
        // call.
        env.log().set_file_name(r.log_name);
        probe_parser parser;
        parser.storage = small_storage();
        parser.storage->set_model_name(r.model_name);
        std::string name = r.given;
        EXPECT_EQ(parser.basic_saving_to_file(name, "mps"), r.result) << r.given;
        EXPECT_EQ(name, r.name);
        if (r.message != nullptr) {
            EXPECT_TRUE(env.logged(r.message)) << r.message;
        }
    }
}

TEST(parser_frame, output_name_is_refused_for_an_empty_model) {
    zb::testing::lp_text_env env;
    env.log().set_file_name("run");
    probe_parser parser;
    std::string name = "out.lp";
    // No storage has been set yet, so this is the refusal for a null pointer, even with a usable
    // output name.
    EXPECT_FALSE(parser.basic_saving_to_file(name, "lp"));
    parser.storage = small_storage();
    // Rows, columns and cells are still there; an empty objective is enough for the model to count
    // as empty.
    parser.storage->objective.clear();
    EXPECT_FALSE(parser.basic_saving_to_file(name, "lp"));
    EXPECT_TRUE(env.logged("LP storage for <lp> file is empty! (saving to file: <out.lp>)"));
}

TEST(parser_frame, save_takes_the_format_from_the_extension_before_the_type) {
    zb::testing::lp_text_env env;
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    const auto storage = small_storage();
    const std::string path = env.path("out.lp");
    // Name and type disagree on purpose: the name says lp, the type says mps, and the extension
    // wins.
    ASSERT_TRUE(system.save_to_file(storage, path, parser_type::mps));
    // The backslash is the comment character of the LP format, so this first line proves which
    // writer was used.
    EXPECT_EQ(env.read(path).rfind("\\ name m", 0), 0u);
    // The parser gives the storage up after a save, just as it does after a load.
    EXPECT_EQ(system.parsers[parser_type::lp]->storage, nullptr);
    // Saving changes the model: its file name is now the output path. A later save without a name
    // starts from there.
    EXPECT_EQ(storage->get_file_name(), path);
    EXPECT_TRUE(env.logged_part("     LP storage : was saved - <m>"));
}

TEST(parser_frame, save_without_a_name_derives_it_from_the_model_file) {
    zb::testing::lp_text_env env;
    lp_parser_system system;
    ASSERT_TRUE(system.init());
    const auto storage = small_storage();
    // With no output name, the folder and the stem come from this path and the extension from the
    // type: a.mps saved as lp becomes a.lp in the same folder.
    storage->set_file_name(env.path("a.mps"));
    ASSERT_TRUE(system.save_to_file(storage, "", parser_type::lp));
    EXPECT_FALSE(env.read(env.path("a.lp")).empty());
}

TEST(parser_frame, save_refusals) {
    zb::testing::lp_text_env env;
    const auto good = small_storage();
    const auto no_objective = small_storage();
    // Cleared so that a non-null storage reaches the same refusal as the null pointer in the first
    // row.
    no_objective->objective.clear();
    // A complete model whose file name was never set, so there is nothing to derive an output name
    // from.
    const auto no_file = small_storage();
    struct row {
        std::shared_ptr<zb::lp::lp_storage> storage;
        std::string name;
        parser_type type;
        bool init;
        std::string message;
    };
    // The order of the checks shows in the messages. A type cannot rescue an unknown extension:
    // x.txt is refused although lp is given. With an empty name the type is looked at first, so
    // the rows with unknown and none stop there, and only a known type gets as far as the missing
    // file name of the storage.
    const row rows[] = {
        {nullptr, "x.lp", parser_type::lp, true, "LP storage for saving file <x.lp> is empty!"},
        {no_objective, "x.lp", parser_type::lp, true, "LP storage for saving file <x.lp> is empty!"},
        {good, "x.txt", parser_type::lp, true,
         "Model file <x.txt> has the extension <txt>, which names no model format (the extensions are .mps, .qps, "
         ".mpsc, .lp, .mtx and .zblp, in any case)."},
        {good, "", parser_type::unknown, true, "File name to save is empty and parser type is unknown!"},
        {good, "", parser_type::none, true, "File name to save is empty and parser type is unknown!"},
        {no_file, "", parser_type::lp, true, "File name from LP storage is empty!"},
        {good, "x.lp", parser_type::lp, false, "Such LP parser for extension <lp>(3) was not found!"},
    };
    for (const row& r : rows) {
        env.log().reset();
        // A new system for each row, so that the row with init set to false has no parsers left
        // over from the one before.
        lp_parser_system system;
        if (r.init) {
            ASSERT_TRUE(system.init());
        }
        EXPECT_FALSE(system.save_to_file(r.storage, r.name, r.type)) << r.message;
        EXPECT_TRUE(env.logged(r.message)) << r.message;
    }
}

TEST(parser_frame, load_data_names_the_storage_after_the_file) {
    zb::testing::lp_text_env env;
    // Has to be set before the load, which copies the parameter into verbose_mode.
    env.params().set_bool(zb::kova::c_param_linear_parser_verbose_mode, true);
    const std::string path = env.file("model.v1.lp", "minimize\n");
    probe_parser parser;
    ASSERT_TRUE(parser.load_data(path));
    EXPECT_TRUE(parser.verbose_mode);
    EXPECT_FALSE(parser.show_load_info);
    ASSERT_NE(parser.storage, nullptr);
    // Only the last extension is removed, so the dot inside "model.v1" stays.
    EXPECT_EQ(parser.storage->get_model_name(), "model.v1");
    EXPECT_EQ(parser.storage->get_file_size(), 9u);
    // The text stays in the parser after load_data, ready for the parse step; this probe has none.
    EXPECT_EQ(parser.file_data, "minimize\n");
    EXPECT_TRUE(env.logged("LP storage name = <model.v1>"));
    // The log shows the file name without its folder, although the load was given the full path.
    EXPECT_TRUE(env.logged(" data from file : <model.v1.lp>. File size = 9 bytes. Begin data:\nminimize\n"));

    EXPECT_FALSE(parser.load_data(""));
    EXPECT_TRUE(env.logged("File name is empty"));
}

TEST(parser_frame, load_data_shows_at_most_256_characters) {
    zb::testing::lp_text_env env;
    // Longer than the limit of 256, so the shown text and the reported size must differ: the
    // message holds 256 characters but still says 300 bytes.
    const std::string text(300, 'a');
    probe_parser parser;
    ASSERT_TRUE(parser.load_data(env.file("long.lp", text)));
    EXPECT_TRUE(env.logged(" data from file : <long.lp>. File size = 300 bytes. Begin data:\n" + text.substr(0, 256)));
}

TEST(parser_frame, final_check_reports_the_storage) {
    zb::testing::lp_text_env env;
    probe_parser parser;
    // A null storage is a failure here, unlike in check_for_empty_rows, which accepts it.
    EXPECT_FALSE(parser.final_check());
    EXPECT_TRUE(env.logged("Matrix storage is null when final check."));
    parser.storage = small_storage();
    parser.storage->set_file_name("f.lp");
    // The number of bytes read is taken from data_pos, so any value set here must come back in the
    // message.
    parser.data_pos = 77;
    EXPECT_TRUE(parser.final_check());
    EXPECT_TRUE(env.logged("Number of bytes that were read from file <f.lp> = 77"));
}

TEST(parser_frame, position_text_names_line_positions_and_error) {
    probe_parser parser;
    parser.line_number = 3;
    parser.line_pos = 4;
    // The position in the file is the sum of data_pos and line_pos, 100 + 4 = 104. In this text
    // data_pos therefore stands for the start of the current line, not for the character at fault.
    parser.data_pos = 100;
    parser.current_line = "c1: x <= y";
    parser.error_text = "Bound parsing error";
    EXPECT_STREQ(parser.get_position_text(),
                 "{Line number <3>; pos in line <4>; file global pos <104>; line data \"c1: x <= y\"; err desc "
                 "<Bound parsing error> }");
}

TEST(parser_frame, duration_text_takes_the_largest_unit_that_fits) {
    struct row {
        std::uint64_t microseconds;
        const char* text;
    };
    // A unit is left only when its limit is passed: 1000 microseconds still print as 1000.000
    // (mks), while 1500 become 1.500 (ms). In the same way 1000000 stay at 1000.000 (ms). Seconds
    // last longer: 180 are still seconds, and 240 are shown as 4.000 (min).
    const row rows[] = {
        {500, "500.000 (mks)"},        {1000, "1000.000 (mks)"},     {1500, "1.500 (ms)"},
        {1000000, "1000.000 (ms)"},    {2500000, "2.500 (sec)"},     {180000000, "180.000 (sec)"},
        {240000000, "4.000 (min)"},
    };
    for (const row& r : rows) EXPECT_STREQ(zb::kova::get_duration_text(r.microseconds).c_str(), r.text);
}

}  // namespace
