// Reports of an lp_model: the model in the log, the column listing, the
// statistics of a solve and the LP solution file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_solution;
using zb::lp::lp_storage;
using zb::testing::inf;
using zb::testing::make_small_storage;
using zb::testing::make_solution;
using zb::testing::read_bytes;
using zb::testing::report_root;
using zb::testing::temp_dir;

// Columns named by `names`, one row with a cell per column, objective 1 on
// column 0; the model's solution is x with objective value `objective`.
lp_model make_solved_model(const std::string& file_name, const std::vector<std::string>& names,
                           const std::vector<double>& x, double objective) {
    // EXPECT is used in this helper instead of ASSERT because a fatal gtest assertion needs a
    // function that returns void. A failed load or store is recorded, and the caller still gets a
    // model.
    auto st = std::make_shared<lp_storage>();
    st->set_file_name(file_name);
    st->set_model_name("plant_model");
    for (const std::string& name : names) st->add_var(zb::name_string(name));
    st->add_row_info(ineq_type::less_equal, "r0");
    for (std::size_t j = 0; j < names.size(); ++j) st->add_cell(0, j, 1.0);
    st->add_objective_item(0, 1.0);
    lp_model m;
    EXPECT_TRUE(m.init_from_storage(st, false));
    lp_solution s;
    s.init(x.size());
    for (std::size_t j = 0; j < x.size(); ++j) s.x.set(j, x[j]);
    // The objective value is taken as given and need not match x: the first test passes 7.5 with
    // x0 = 3. The false given to set_solution below stops it from being recomputed.
    s.objective_value = objective;
    // Without recomputation set_solution takes only a solution already marked valid, so the flag
    // has to be set before the call.
    s.valid = true;
    EXPECT_TRUE(m.set_solution(s, false));
    // The status is written directly into the model's solution info. It comes out as "OPTIMUM
    // (30)" in the solution file and as the number 30 in the statistics.
    m.solution_info().result_status = zb::result_status::optimum;
    return m;
}

// Pins the layout of the file byte by byte. A whole value such as 3 is printed without decimals, a
// fractional one with nine, and the objective value with twelve even where fewer would do.
TEST(lp_model_solution_file, holds_a_header_and_one_line_per_value) {
    report_root root;
    temp_dir dir;
    const lp_model m = make_solved_model("/data/plant.mps", {"x1", "x2"}, {3, 0.25}, 7.5);
    ASSERT_TRUE(m.save_solution(dir.path(), "run1", false));
    // The comparison covers the whole file, so a changed blank line, a different order of the
    // header lines or another number of decimals fails here.
    EXPECT_EQ(read_bytes(dir / "run1_plant.sol"),
              "# File_name = plant\n"
              "# Model_name = plant_model\n"
              "# Result_status = OPTIMUM (30)\n"
              "\n"
              "Objective 7.500000000000\n"
              "# vars 2\n"
              "# non_zero_vars 2\n"
              "\n"
              "0 x1 3\n"
              "1 x2 0.250000000\n");
    // The message ends with a measured time, so only the part in front of it can be compared.
    EXPECT_TRUE(root.contains_part("    LP solution : saved to file <" + dir.path() + "/run1_plant.sol>; model name = "
                                   "<plant_model>; vars = 2 (non-zero 2); save time = "));
}

// The file name is the prefix and an underscore, then the model file's name without folder and
// last extension, then ".sol". An empty prefix also drops the underscore. Both kinds of slash
// count as separators, in the model's path as well as in the prefix.
TEST(lp_model_solution_file, is_named_after_the_model_file_inside_the_folder) {
    struct name_case {
        const char* name;
        std::string file_name;
        std::string folder_tail;  // appended to the temporary folder
        std::string prefix;
        std::string expected;     // relative to the temporary folder
        std::string first_line;
    };
    // In a prefix a separator becomes an underscore: "../up/" turns into ".._up_", and the joining
    // underscore then gives the double one in ".._up__plant.sol". Only the last extension is cut,
    // so "model.tar.lp" leaves "model.tar". The "/out" case names a folder that the test does not
    // create, so save_solution has to make it.
    const name_case cases[] = {
        {"folder with slash", "/data/plant.mps", "/", "run1", "run1_plant.sol", "# File_name = plant\n"},
        {"no prefix", "/data/plant.mps", "", "", "plant.sol", "# File_name = plant\n"},
        {"two extensions", "dir/model.tar.lp", "/out", "", "out/model.tar.sol", "# File_name = model.tar\n"},
        {"backslash path", "c:\\models\\big.mps", "", "p", "p_big.sol", "# File_name = big\n"},
        // Separators in the caller's prefix cannot lead out of the folder.
        {"prefix with separators", "/data/plant.mps", "", "../up/", ".._up__plant.sol", "# File_name = plant\n"},
        {"prefix with backslash", "/data/plant.mps", "", "a\\..\\b", "a_.._b_plant.sol", "# File_name = plant\n"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        // A new folder per case keeps the file count below at one; a shared folder would add up
        // the files of earlier cases.
        temp_dir dir;
        const lp_model m = make_solved_model(c.file_name, {"x1"}, {1}, 1);
        ASSERT_TRUE(m.save_solution(dir.path() + c.folder_tail, c.prefix, false));
        const std::string content = read_bytes(dir / c.expected);
        // Only the first line is compared, because the case table varies just the file name.
        EXPECT_EQ(content.substr(0, c.first_line.size()), c.first_line);
        // Nothing else was written anywhere in or next to the folder.
        std::size_t files = 0;
        // The walk goes down into subfolders and counts regular files only. In the "/out" case the
        // folder itself is therefore not counted, while the file inside it is.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file()) ++files;
        EXPECT_EQ(files, 1u);
    }
}

// The limit for a non-zero lies between the two small values: 4e-16 is dropped and -1e-15 is kept.
// The kept lines carry their original column indexes 2 and 3, and "# vars" still gives all 4
// columns.
TEST(lp_model_solution_file, non_zero_only_keeps_indexes_and_counts_all_values) {
    report_root root;
    temp_dir dir;
    const lp_model m = make_solved_model("m.lp", {"x0", "x1", "x2", "x3"}, {0, 4e-16, -1e-15, 2}, 0);
    ASSERT_TRUE(m.save_solution(dir.path(), "", true));
    const std::string content = read_bytes(dir / "m.sol");
    // The value -1e-15 counts as non-zero although nine decimals round it to zero; only its minus
    // sign survives in the text.
    EXPECT_NE(content.find("# vars 4\n# non_zero_vars 2\n\n2 x2 -0.000000000\n3 x3 2\n"), std::string::npos);
    EXPECT_EQ(content.find("0 x0"), std::string::npos);
    EXPECT_EQ(content.find("1 x1"), std::string::npos);
    EXPECT_FALSE(root.contains_part("number of non-zero solution values"));
}

// Whole values are printed as integers only as long as they fit: 1e18 does, while 1e19 is above
// the largest signed 64-bit integer, about 9.22e18, and gets nine decimals. Infinite values are
// written as "+inf" and "-inf".
TEST(lp_model_solution_file, prints_infinite_integral_and_fractional_values) {
    report_root root;
    temp_dir dir;
    const lp_model m = make_solved_model("m.lp", {"a", "b", "c", "d", "e"}, {inf, 1e18, 1e19, -2.5, -inf}, 1);
    ASSERT_TRUE(m.save_solution(dir.path(), "", false));
    const std::string content = read_bytes(dir / "m.sol");
    EXPECT_NE(content.find("\n0 a +inf\n1 b 1000000000000000000\n2 c 10000000000000000000.000000000\n"
                           "3 d -2.500000000\n4 e -inf\n"),
              std::string::npos);
}

// Each case breaks one precondition of save_solution and expects its own message and level. The
// two missing arguments, folder and storage, are errors; the other refusals are warnings.
TEST(lp_model_solution_file, refusals_write_no_file) {
    struct refusal_case {
        const char* name;
        std::string folder;  // "*" stands for the temporary folder
        std::string file_name;
        bool with_storage;
        bool valid;
        bool extra_column;
        const char* text;
        zb::logs::level_type level;
    };
    using zb::logs::level_type;
    const refusal_case cases[] = {
        {"empty folder", "", "m.lp", true, true, false, "File path for LP solution saving is empty.",
         level_type::error},
        {"no storage", "*", "m.lp", false, true, false, "LP storage for LP solution saving is null.",
         level_type::error},
        {"no file name", "*", "", true, true, false, "Failed to get file name from path: <>", level_type::warning},
        {"directory only", "*", "models/", true, true, false, "Failed to get file name from path: <models/>",
         level_type::warning},
        {"invalid solution", "*", "m.lp", true, false, false, "LP solution is invalid. File name: <m.lp>",
         level_type::warning},
        {"size mismatch", "*", "m.lp", true, true, true, "LP solution saving: column count (3) != solution size (2)",
         level_type::warning},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        temp_dir dir;
        lp_model m;
        if (c.with_storage) {
            m = make_solved_model(c.file_name, {"x0", "x1"}, {1, 2}, 1);
            // The helper can only build a model with a valid solution, so the invalid one is made
            // by dropping the solution afterwards.
            if (!c.valid) m.reset_solution();
            // The column is added to the shared storage after the solution was stored. The storage
            // then has 3 columns and the solution 2 values, the mismatch named in the message.
            if (c.extra_column) m.get_storage()->add_var("x2");
        } else {
            // init_memory gives the model one row and two columns without a storage behind it. The
            // solution fits those columns, so the missing storage is the only reason left to
            // refuse.
            ASSERT_TRUE(m.init_memory(1, 2, false));
            ASSERT_TRUE(m.set_solution(make_solution({1, 2}, 1, true), false));
        }
        // The empty folder case hands over the empty string itself; the star is replaced by the
        // temporary folder only here.
        EXPECT_FALSE(m.save_solution(c.folder == "*" ? dir.path() : c.folder, "", false));
        EXPECT_TRUE(root.contains(c.text));
        EXPECT_EQ(root.log().level_of(c.text), c.level);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

// The message holds the complete path, so the name was already built when opening failed. The
// temporary folder exists, which leaves the absent file system as the cause.
TEST(lp_model_solution_file, needs_a_file_system) {
    zb::testing::log_capture log;  // a root without file system
    temp_dir dir;
    const lp_model m = make_solved_model("m.lp", {"x0"}, {1}, 1);
    EXPECT_FALSE(m.save_solution(dir.path(), "", false));
    EXPECT_TRUE(log.contains("Failed to open LP solution file <" + dir.path() + "/m.sol> for writing"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(lp_model_solution_file, short_write_is_reported_and_fails) {
    report_root root;
    temp_dir dir;
    std::vector<std::string> names;
    std::vector<double> x;
    // The values are fractional so that each line carries nine decimals. The shortest line, "0
    // column_0 0.500000000" with its line break, takes 23 bytes, so 200 lines need at least 4600
    // bytes, far above the cap of 300.
    for (int j = 0; j < 200; ++j) {
        names.push_back("column_" + std::to_string(j));
        x.push_back(j + 0.5);
    }
    const lp_model m = make_solved_model("m.lp", names, x, 1);
    {
        // The inner block ends the life of the cap before the checks that follow.
        zb::testing::file_size_cap cap(300);
        EXPECT_FALSE(m.save_solution(dir.path(), "", false));
    }
    EXPECT_TRUE(root.contains("LP solution saving error: model_name <plant_model>"));
    // The line about the saved file is logged even when the write falls short; only the return
    // value and the error message tell the two outcomes apart.
    EXPECT_TRUE(root.contains_part("    LP solution : saved to file <"));
    // The cut file stays on disk with exactly the bytes that fitted under the cap.
    EXPECT_EQ(read_bytes(dir / "m.sol").size(), 300u);
}

// What save_solution writes, read_saved_solution reads back: every value as
// written (nine decimals), the columns a non-zero-only file leaves out at 0.
TEST(lp_model_solution_file, reads_back_what_it_wrote) {
    struct round_case {
        const char* name;
        std::vector<std::string> names;
        std::vector<double> x;
        bool non_zero_only;
        std::vector<double> read;
    };
    // Nine decimals turn 1/3 into 0.333333333 and 1e-12 into 0, which is why the expected values
    // are listed apart from x. The "non-zero only" file holds one value line, yet three values
    // have to come back.
    const round_case cases[] = {
        {"all values", {"x1", "x2", "x3"}, {3, 0.25, -2}, false, {3, 0.25, -2}},
        {"non-zero only", {"x1", "x2", "x3"}, {0, 1.5, 0}, true, {0, 1.5, 0}},
        {"nine decimals", {"a", "b"}, {1.0 / 3, 1e-12}, false, {0.333333333, 0}},
        {"no name", {"", "y"}, {1, 2}, false, {1, 2}},
    };
    for (const round_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        temp_dir dir;
        const lp_model m = make_solved_model("/data/plant.mps", c.names, c.x, 7.5);
        ASSERT_TRUE(m.save_solution(dir.path(), "", c.non_zero_only));
        const std::string path = dir / "plant.sol";
        EXPECT_TRUE(lp_model::is_saved_solution_file(path));
        std::vector<double> x;
        std::string reason;
        ASSERT_TRUE(m.read_saved_solution(path, x, reason)) << reason;
        // The exact comparison of doubles works because the decimal text in the file and the
        // literal in the table convert to the same double.
        EXPECT_EQ(x, c.read);
    }
}

TEST(lp_model_solution_file, refuses_a_file_for_another_model) {
    const std::string head = "# File_name = m\n# Model_name = m\n# Result_status = OPTIMUM (30)\n\nObjective 1\n";
    struct refusal_case {
        const char* name;
        std::string text;
        std::string reason;
    };
    const refusal_case cases[] = {
        {"not such a file", "Model status\nOptimal\n", "it does not start with \"# File_name = \""},
        {"no objective", "# File_name = m\n\n# vars 2\n", "line 3: \"Objective <value>\" expected"},
        {"no counts", head + "0 x0 1\n", "line 6: \"# vars <n>\" and \"# non_zero_vars <n>\" expected"},
        {"other column count", head + "# vars 3\n# non_zero_vars 3\n", "it is for 3 columns, not 2"},
        {"more non-zeros than columns", head + "# vars 2\n# non_zero_vars 5\n",
         "it counts 5 non-zero values of 2 columns"},
        {"other name", head + "# vars 2\n# non_zero_vars 2\n\n0 x0 1\n1 y 2\n",
         "line 10: column 1 is <x1> in the model, not <y>"},
        {"index out of range", head + "# vars 2\n# non_zero_vars 2\n\n2 x0 1\n",
         "line 9: column index 2 is out of range"},
        {"index twice", head + "# vars 2\n# non_zero_vars 2\n\n0 x0 1\n0 x0 1\n",
         "line 10: column index 0 is given twice"},
        {"infinite value", head + "# vars 2\n# non_zero_vars 1\n\n0 x0 +inf\n",
         "line 9: \"<index> <name> <finite value>\" expected"},
        {"no value", head + "# vars 2\n# non_zero_vars 1\n\n0 x0\n",
         "line 9: \"<index> <name> <finite value>\" expected"},
        {"cut short", head + "# vars 2\n# non_zero_vars 2\n\n0 x0 1\n",
         "it holds 1 values, neither all 2 nor the 2 non-zero ones"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        temp_dir dir;
        const lp_model m = make_solved_model("m.lp", {"x0", "x1"}, {1, 2}, 1);
        const std::string path = dir / "m.sol";
        zb::testing::write_bytes(path, c.text);
        // The preset value 9 shows that a refused read leaves the caller's vector as it was, even
        // when the fault comes after good lines, as in "index twice".
        std::vector<double> x{9.0};
        std::string reason;
        EXPECT_FALSE(m.read_saved_solution(path, x, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(x, std::vector<double>{9.0});
    }
    std::vector<double> x;
    std::string reason;
    EXPECT_FALSE(make_solved_model("m.lp", {"x0"}, {1}, 1).read_saved_solution("/no/such/file.sol", x, reason));
    EXPECT_EQ(reason, "it cannot be opened");
}

// An infinite gap or bound is left out of the statistics, while a gap that is not a number is
// recorded. A check by "is finite" would behave differently in the "nan" case.
TEST(lp_model_statistics, records_the_outcome_of_the_solve) {
    struct stat_case {
        const char* name;
        double gap, dual_bound;
        bool gap_recorded, bound_recorded;
    };
    const stat_case cases[] = {
        {"finite", 0.01, 12.5, true, true},
        {"infinite", inf, -inf, false, false},
        {"nan", std::nan(""), inf, true, false},
    };
    for (const stat_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        lp_model m = make_solved_model("m.lp", {"x0", "x1", "x2"}, {0, 2, 0}, 7.5);
        // This is a reference into the model, so the values set below reach the statistics without
        // being stored back.
        zb::lp::lp_solution_info& info = m.solution_info();
        info.solving_time = 1.25;
        info.solve_gap = c.gap;
        info.dual_bound = c.dual_bound;
        info.total_iterations = 40;
        ASSERT_TRUE(m.save_output_statistics("kova"));
        const zb::stat::statistical_unit& unit = root.profiler().get_stat("kova");
        ASSERT_TRUE(unit.valid);
        EXPECT_EQ(unit.get(zb::stat::sst::algorithm_name), "kova");
        EXPECT_EQ(unit.int_values.at(zb::stat::ist::solution_nz_x), 1);
        EXPECT_EQ(unit.int_values.at(zb::stat::ist::solution_result), 30);
        EXPECT_EQ(unit.int_values.at(zb::stat::ist::total_iters), 40);
        // No start solution was set, and its entry is then absent, not 0. The same holds for the
        // gap and bound below, where the count of the key tells whether it was recorded.
        EXPECT_EQ(unit.int_values.count(zb::stat::ist::solution_nz_input_x), 0u);
        EXPECT_DOUBLE_EQ(unit.double_values.at(zb::stat::dst::obj_value), 7.5);
        EXPECT_DOUBLE_EQ(unit.double_values.at(zb::stat::dst::solution_time), 1.25);
        EXPECT_EQ(unit.double_values.count(zb::stat::dst::solve_gap), c.gap_recorded ? 1u : 0u);
        EXPECT_EQ(unit.double_values.count(zb::stat::dst::dual_bound), c.bound_recorded ? 1u : 0u);
    }
}

TEST(lp_model_statistics, counts_a_usable_start_solution) {
    report_root root;
    lp_model m = make_solved_model("m.lp", {"x0", "x1"}, {1, 0}, 1);
    // The start solution has two non-zero values and the model's own solution one, so the expected
    // 2 cannot come from counting the wrong vector.
    ASSERT_TRUE(m.set_input_solution(make_solution({3, 4}, 2, true)));
    ASSERT_TRUE(m.save_output_statistics("linh"));
    EXPECT_EQ(root.profiler().get_stat("linh").int_values.at(zb::stat::ist::solution_nz_input_x), 2);
}

TEST(lp_model_statistics, refuses_without_storage_or_profiler) {
    {
        report_root root;
        lp_model m;
        EXPECT_FALSE(m.save_output_statistics("kova"));
        EXPECT_TRUE(root.contains("LP storage is null."));
        // Asking for a unit that was never filled gives one marked as not valid, so the refused
        // call left nothing behind.
        EXPECT_FALSE(root.profiler().get_stat("kova").valid);
    }
    {
        zb::testing::log_capture log;  // a root without profiler
        const lp_model m = make_solved_model("m.lp", {"x0"}, {1}, 1);
        EXPECT_FALSE(m.save_output_statistics("kova"));
        EXPECT_TRUE(log.contains("Statistical unit <kova> not found."));
    }
    // With no root at all nothing is logged and nothing breaks.
    const lp_model m = make_solved_model("m.lp", {"x0"}, {1}, 1);
    // The roots above ended with their blocks, so both calls run without one and must return false
    // on their own.
    EXPECT_FALSE(m.save_output_statistics("kova"));
    temp_dir dir;
    EXPECT_FALSE(m.save_solution(dir.path(), "", false));
}

// The type marks follow the column name: <i> for integer and <b> for binary. A quadratic part
// stands between the linear terms and the constant and carries no type marks.
TEST(lp_model_show_data, objective_text_skips_zero_terms_and_marks_types) {
    struct show_case {
        const char* name;
        bool show_all;
        bool quadratic;
        const char* objective_text;
    };
    // Objective x0 - 2 x2 + 5 with x1 integer and x2 binary.
    const show_case cases[] = {
        {"non-zero terms", false, false, "Objective funct = 1 * x0 -2 * x2<b> + 5"},
        {"all terms", true, false, "Objective funct = 1 * x0 + 0 * x1<i> -2 * x2<b> + 5"},
        {"with quadratic part", false, true, "Objective funct = 1 * x0 -2 * x2<b> + 3 * x0 * x1 -1.5 * x1 * x1 + 5"},
    };
    for (const show_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::log_capture log;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(make_small_storage(), false));
        if (c.quadratic) {
            m.set_objective_quad_item(0, 1, 3.0);
            m.set_objective_quad_item(1, 1, -1.5);
        }
        m.show_data(c.show_all);
        EXPECT_TRUE(log.contains(c.objective_text));
        // The line about the quadratic part must appear only in the quadratic case. Its numbers
        // follow from the two cells set above in a 2 by 2 block: 2 cells of 4 give an occupancy of
        // 0.5.
        EXPECT_EQ(log.contains("Quadratic coefficients of objective function info: [rows=2; cols=2]; cells=2; "
                               "{common=4; occupancy=0.5}"),
                  c.quadratic);
        EXPECT_TRUE(log.contains("LP part of objective: 1 0 -2"));
        // The heading is as wide as the closing rule: 53 dashes, 14 characters of text and 35
        // dashes make 102. Changing one of them means changing the other.
        EXPECT_TRUE(log.contains(std::string(53, '-') + " [by columns] " + std::string(35, '-')));
        EXPECT_TRUE(log.contains("name:      x0        x1        x2  "));
        EXPECT_TRUE(log.contains_part("  {c0} -inf <= 10"));
        EXPECT_TRUE(log.contains_part("  {c1} 3 = 3"));
        const auto logged = log.entries();
        // Taking the last entry of an empty list is undefined, so the test has to stop here if
        // nothing was logged.
        ASSERT_FALSE(logged.empty());
        EXPECT_EQ(logged.back().text, std::string(102, '-'));
        EXPECT_EQ(logged.back().function, "show_data");
    }
}

// Column x0 has no objective coefficient, so the text starts with x1. Its plus sign stays, unlike
// that of a term on column 0, which is printed as "1 * x0". The missing constant is still shown as
// "+ 0".
TEST(lp_model_show_data, first_shown_term_after_a_zero_keeps_its_plus_sign) {
    zb::testing::log_capture log;
    auto st = std::make_shared<lp_storage>();
    st->add_var("x0");
    st->add_var("x1");
    st->add_var("x2");
    st->add_row_info(ineq_type::greater_equal, "g");
    st->set_row_borders(0, 1.0, inf);
    st->add_cell(0, 0, 1.0);
    st->add_objective_item(1, 2.0);
    st->add_objective_item(2, -3.0);
    lp_model m;
    ASSERT_TRUE(m.init_from_storage(st, false));
    m.show_data(false);
    EXPECT_TRUE(log.contains("Objective funct = + 2 * x1 -3 * x2 + 0"));
    EXPECT_TRUE(log.contains_part("  {g} 1 <= +inf"));
}

// Without a storage a column is named by "v" and its index, counted from 0, so the coefficient on
// column 1 belongs to "v1". A row has neither name nor kind and is shown with empty braces and an
// underscore in place of the relation.
TEST(lp_model_show_data, without_storage_uses_generic_names) {
    zb::testing::log_capture log;
    lp_model m;
    ASSERT_TRUE(m.init_memory(1, 2, false));
    m.set_objective_coef(1, 4.0);
    m.set_right_border(0, 2.5);
    m.show_data(false);
    EXPECT_TRUE(log.contains("Objective funct = + 4 * v1 + 0"));
    EXPECT_TRUE(log.contains("LP storage is null (show data)."));
    EXPECT_TRUE(log.contains("LP storage is null."));
    EXPECT_TRUE(log.contains_part("  {} -inf _ 2.5"));

    std::string text = "kept";
    // The text is preset so that an untouched argument can be told from one that was cleared.
    m.column_info_to_string(text);
    EXPECT_EQ(text, "kept");
}

TEST(lp_model_show_data, average_cell_count_reports_only_an_empty_matrix) {
    zb::testing::log_capture log;
    lp_model empty;
    empty.calc_average_cell_count();
    EXPECT_TRUE(log.contains("A-matrix is empty (cols = 0; rows = 0)"));
    // Clears the message of the first model; otherwise the check for an empty log below would
    // fail.
    log.log().reset();
    lp_model m;
    // This matrix has 2 rows and 3 columns but no cell was set. It is not reported, so "empty"
    // here is about the dimensions and not about the cells.
    ASSERT_TRUE(m.init_memory(2, 3, false));
    m.calc_average_cell_count();
    EXPECT_TRUE(log.entries().empty());
}

// The optional length takes 8 bytes in front of the text and is part of the returned count: "abc"
// gives 3 + 8 = 11. An empty text with a length still writes those 8 bytes.
TEST(lp_model_file_write, writes_an_optional_length_before_the_text) {
    struct write_case {
        const char* name;
        std::string text;
        bool with_length;
        std::uint64_t written;
    };
    const write_case cases[] = {
        {"text", "abc", false, 3},
        {"text with length", "abc", true, 11},
        {"empty with length", "", true, 8},
        {"empty", "", false, 0},
    };
    for (const write_case& c : cases) {
        SCOPED_TRACE(c.name);
        report_root root;
        temp_dir dir;
        zb::fs::file_system fs;
        auto file = fs.open_write_file(dir / "out.bin");
        ASSERT_TRUE(file);
        EXPECT_EQ(zb::fs::write(*file, c.text, c.with_length), c.written);
        // The writer is released before the file is read back, so no bytes can remain in an open
        // file.
        file.reset();
        const std::string bytes = read_bytes(dir / "out.bin");
        ASSERT_EQ(bytes.size(), c.written);
        if (c.with_length) {
            std::uint64_t length = 0;
            // The size check above guarantees the 8 bytes that are copied here. Copying avoids
            // reading the number through a pointer that may not be aligned for it.
            std::memcpy(&length, bytes.data(), sizeof length);
            EXPECT_EQ(length, c.text.size());
            EXPECT_EQ(bytes.substr(8), c.text);
        } else {
            EXPECT_EQ(bytes, c.text);
        }
    }
}

}  // namespace
