// The linh parameter table: every row checked by the shared sweep, the
// layout of the block by type, the infinite defaults, clamping and a second
// registration.

#include "solvers/linh/wrapper/linh_param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/testing/param_table_sweep.h"
#include "core/testing/service_env.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace {

using linhg::linh_param;
using zb::store::value_type;

TEST(linh_param, every_row_is_sound) { zb::testing::sweep_param_table(linh_param::rows(), "linh."); }

// A numeric key whose range is its option's gets it from the option record
// of its name: a record renamed or retyped would leave the key without
// bounds, and every value would read as out of range or none would.
TEST(linh_param, every_numeric_key_has_both_bounds) {
    for (const zb::store::param_row& row : linh_param::rows()) {
        // Bool and text rows are skipped, as only the two numeric types must carry bounds here.
        if (row.type != value_type::int_type && row.type != value_type::double_type) continue;
        EXPECT_NE(std::string(row.min), "") << row.key;
        EXPECT_NE(std::string(row.max), "") << row.key;
    }
}

// A key that takes only some words names each of them in its help, so the
// listing tells what the reading takes.
TEST(linh_param, a_word_key_names_its_words_in_its_help) {
    // Counts the rows that have a word list. Without the final check on it, a table whose lists
    // had all gone would pass with nothing compared.
    std::size_t word_keys = 0;
    for (const zb::store::param_row& row : linh_param::rows()) {
        if (row.words == nullptr) continue;
        ++word_keys;
        const std::string words = row.words;
        std::size_t begin = 0;
        // Splits the list at each bar. For "a|bc" the first pass takes positions 0 to 1 and gives
        // "a", the second starts at 2, finds no further bar, ends at the length 4 and gives "bc";
        // begin is then 5 and the loop stops.
        while (begin < words.size()) {
            std::size_t end = words.find('|', begin);
            if (end == std::string::npos) end = words.size();
            // Two bars in a row, or one at the start, give an empty piece, which names no word and
            // is passed over.
            if (end > begin) {
                // The angle brackets make the search match whole words: <ipm> is not found inside
                // <ipm2>, while a bare "ipm" would be.
                const std::string word = "<" + words.substr(begin, end - begin) + ">";
                EXPECT_NE(std::string(row.help).find(word), std::string::npos) << row.key << " " << word;
            }
            begin = end + 1;
        }
    }
    EXPECT_GT(word_keys, 0u);
}

TEST(linh_param, the_block_is_laid_out_by_type) {
    // Both ends of a range belong to it, and each range starts right after the one before. The
    // order bool, int, double, string runs twice, over 18 ids and then over 136. A key added
    // inside a range moves all ids after it, so the later ranges must move too.
    const struct {
        zb::store::param first, last;
        value_type type;
    } c_ranges[] = {
        {5001, 5010, value_type::bool_type},   {5011, 5015, value_type::int_type},
        {5016, 5017, value_type::double_type}, {5018, 5018, value_type::string_type},
        {5019, 5050, value_type::bool_type},   {5051, 5101, value_type::int_type},
        {5102, 5137, value_type::double_type}, {5138, 5154, value_type::string_type},
    };
    // The ranges cover 10 + 5 + 2 + 1 + 32 + 51 + 36 + 17 = 154 ids. With the size equal to that
    // and every id found below, no row can lie outside the ranges.
    ASSERT_EQ(linh_param::rows().size(), 154u);
    for (const auto& range : c_ranges)
        for (zb::store::param id = range.first; id <= range.last; ++id) {
            const zb::store::param_row* row = zb::store::find_row(linh_param::rows(), id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(row->type, range.type) << row->key;
        }
}

// The feasibility, optimality and integrality tolerances: the key and the
// LINH option it sets end at one value, so that the help tells what the
// solver takes.
TEST(linh_param, a_tolerance_key_ends_where_its_option_ends) {
    // The names carry no "linh." prefix because each is used twice: with the prefix to find the
    // row, and bare to find the solver's option.
    const struct {
        const char* name;
        double end;
    } tolerances[] = {
        {"kkt_tolerance", 1.0},
        {"primal_feasibility_tolerance", 1.0},
        {"dual_feasibility_tolerance", 1.0},
        {"primal_residual_tolerance", 1.0},
        {"dual_residual_tolerance", 1.0},
        {"optimality_tolerance", 1.0},
        {"ipm_optimality_tolerance", 1.0},
        {"pdlp_optimality_tolerance", 1.0},
        {"mip_feasibility_tolerance", 0.1},
    };
    const linh::HgOptions options;
    const linh::HgLogOptions quiet;
    for (const auto& tolerance : tolerances) {
        SCOPED_TRACE(tolerance.name);
        const std::string key = std::string("linh.") + tolerance.name;
        const zb::store::param_row* row = nullptr;
        for (const zb::store::param_row& candidate : linh_param::rows())
            if (key == candidate.key) row = &candidate;
        ASSERT_NE(row, nullptr);
        // Both this bound and the option's are compared with the same literal, so changing one
        // side alone fails. Exact equality holds because the text "0.1" and the literal 0.1 round
        // to the same double.
        EXPECT_EQ(std::stod(row->max), tolerance.end);
        int index = 0;
        // Must stop the test on failure, since the index it fills in picks the record read next.
        ASSERT_EQ(linh::getOptionIndex(quiet, tolerance.name, options.records, index), linh::OptionStatus::kOk);
        // The cast is not checked at run time, so a name may join the list only if its option is
        // held as a double.
        EXPECT_EQ(
            static_cast<const linh::OptionRecordDouble&>(*options.records[static_cast<size_t>(index)]).upper_bound,
            tolerance.end);
    }
}

TEST(linh_param, registered_defaults_read_as_the_solver_expects) {
    // The static getters below take no environment as argument, so the rows have to be registered
    // before the first of them is called.
    zb::testing::service_env env(linh_param::rows());
    // The limits must read as a true infinity and not as a large number such as 1e300.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(linh_param::get_double(linh_param::time_limit), inf);
    EXPECT_EQ(linh_param::get_double(linh_param::objective_bound), inf);
    EXPECT_EQ(linh_param::get_double(linh_param::objective_target), -inf);
    EXPECT_EQ(linh_param::get_double(linh_param::mip_rel_gap), 1e-4);
    // This key holds text although its value looks like a bool, so it is read with get_string and
    // compared as a word.
    EXPECT_EQ(linh_param::get_string(linh_param::pmip_use), "false");
    EXPECT_EQ(linh_param::get_string(linh_param::write_solution_prefix), "solut");
    EXPECT_EQ(linh_param::get_string(linh_param::statistics_prefix), "stat");
    EXPECT_EQ(linh_param::get_int64(linh_param::pmip_threads), 0);
    EXPECT_FALSE(linh_param::get_bool(linh_param::algorithm_enable));
    EXPECT_EQ(env.params().get_inverse_param("linh.time_limit"), linh_param::time_limit);
}

TEST(linh_param, every_id_of_the_block_resolves_to_its_key_and_back) {
    zb::testing::service_env env(linh_param::rows());
    for (zb::store::param id = linh_param::first_id; id <= linh_param::last_id; ++id) {
        const std::string key = env.params().get_param_desc(id).name;
        // With a start position of 0, rfind can match only at the very beginning, so a result of 0
        // means the key has the prefix.
        ASSERT_EQ(key.rfind("linh.", 0), 0u) << id;
        // The way back also shows that names are unique: two ids sharing one name could not both
        // be returned for it.
        EXPECT_EQ(env.params().get_inverse_param(key), id) << key;
    }
    // The ids next to either end must find no row, which pins first_id and last_id to the real
    // ends of the table.
    EXPECT_EQ(zb::store::find_row(linh_param::rows(), linh_param::first_id - 1), nullptr);
    EXPECT_EQ(zb::store::find_row(linh_param::rows(), linh_param::last_id + 1), nullptr);
}

// Text keys with an empty default: the solver's file options pass when set,
// the adapter's own keys never reach the solver.
TEST(linh_param, text_keys_with_empty_defaults_pass_only_as_solver_file_options) {
    // The member pointer names the option expected to take the value; nullptr marks a key of the
    // adapter itself.
    const struct {
        const char* key;
        const char* value;
        std::string linh::HgOptions::*option;
    } cases[] = {
        {"linh.read_solution_file", "start.sol", &linh::HgOptions::read_solution_file},
        {"linh.read_basis_file", "start.bas", &linh::HgOptions::read_basis_file},
        {"linh.write_basis_file", "end.bas", &linh::HgOptions::write_basis_file},
        {"linh.write_presolved_model_file", "pre.mps", &linh::HgOptions::write_presolved_model_file},
        {"linh.mip_known_point_file", "known.sol", &linh::HgOptions::mip_known_point_file},
        {"linh.write_model_file", "model.mps", nullptr},
        {"linh.write_solution_dir", "out", nullptr},
        {"linh.statistics_dir", "stats", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new environment for each case keeps the value set by one case from showing up in the
        // next. The value is set before init, which is where the wrapper hands values to the
        // solver.
        zb::testing::service_env env(linh_param::rows());
        env.params().set_values_from_str_map({{c.key, c.value}});
        linhg::linh_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(false));
        const linh::HgOptions& options = wrapper.solver->getOptions();
        if (c.option != nullptr) {
            EXPECT_EQ(options.*c.option, c.value);
        } else {
            // The solver's options have a write_model_file of their own, so a value leaking
            // through that key would show here. A key whose name the solver does not know would
            // show in the log instead, hence the second check.
            EXPECT_EQ(options.write_model_file, linh::HgOptions().write_model_file);
            EXPECT_FALSE(env.logged_part("is unknown")) << "an adapter key reached the solver";
        }
    }
    // Left empty, nothing passes.
    zb::testing::service_env env(linh_param::rows());
    linhg::linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(false));
    EXPECT_EQ(wrapper.solver->getOptions().read_basis_file, linh::HgOptions().read_basis_file);
}

TEST(linh_param, values_outside_a_row_are_clamped) {
    zb::testing::service_env env(linh_param::rows());
    // Each value lies beyond a different end: 300 comes back as the upper bound 256, and -3 as the
    // lower bound 0. Refusing such values instead is a mode that has to be switched on with
    // set_refuse_out_of_range.
    env.params().set_values_from_str_map({{"linh.pmip_threads", "300"}, {"linh.simplex_strategy", "-3"}});
    EXPECT_EQ(linh_param::get_int64(linh_param::pmip_threads), 256);
    EXPECT_EQ(linh_param::get_int64(linh_param::simplex_strategy), 0);
}

TEST(linh_param, a_second_registration_keeps_the_values_and_warns_per_row) {
    zb::testing::service_env env(linh_param::rows());
    // A value unlike the infinite default, so that a second registration writing defaults again
    // would be noticed.
    env.params().set_values_from_str_map({{"linh.time_limit", "5"}});
    // Clears what was logged so far, so that the counts below cover the second registration alone.
    env.log().reset();
    linh_param::init_map(env.params());
    EXPECT_EQ(linh_param::get_double(linh_param::time_limit), 5.0);
    // The id is spelled out in the text: 5102 is the first double of the second group in the
    // layout test and changes if the block is renumbered.
    EXPECT_EQ(env.count_of("Such key(5102) already exists in map. Value<linh.time_limit> will not be added."), 1u);
    std::size_t duplicates = 0;
    for (const std::string& text : env.problems())
        if (text.find("already exists in map") != std::string::npos) ++duplicates;
    // One warning for each row of the table, so this number goes along with the table size in the
    // layout test.
    EXPECT_EQ(duplicates, 154u);
}

}  // namespace
