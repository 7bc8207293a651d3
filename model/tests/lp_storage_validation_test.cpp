// Whole-model checks of an LP storage: validation with its repairs and
// messages, the column name map and the input statistics.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/stat/profiler.h"
#include "core/testing/test_root.h"
#include "model/lp_storage.h"
#include "model/tests/special_values.h"

namespace {

using zb::logs::level_type;
using zb::lp::c_infinity;
using zb::lp::column_info;
using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::name_string;
using zb::lp::var_type;
using zb::testing::inf;
using zb::testing::nan_value;

// This and the three constants below have to match the library's text character for character.
// Binary_warning and the two contradiction texts are prefixes to which the tests append the text
// of the column concerned; corrected is a whole message that closes a run which changed or
// objected to something without finding the model infeasible.
const std::string binary_warning = "Validation of LP storage for binary variable: ";
const std::string corrected = "Validation of LP storage was completed and corrected.";
const std::string bounds_contradict = "Model is infeasible: variable has contradictory bounds [lower > upper]: ";
const std::string binary_contradicts = "Model is infeasible: binary variable has no value 0 or 1 within its bounds: ";

// Builds the closing message of a run that ends with the infeasible verdict. It takes the place of
// corrected, so a run logs one or the other, never both.
std::string infeasible_model(const std::string& name) {
    return "Validation of LP storage: model <" + name + "> is infeasible by its input data.";
}

// Runs validate_data on a model of one column per case and compares the return value, the
// infeasible flag, the column left behind and the exact log.
TEST(lp_storage_validation, column_repairs_and_contradictions) {
    struct column_case {
        const char* label;
        var_type kind;
        double lower, upper;
        var_type new_kind;
        double new_lower, new_upper;
        // False covers two outcomes: a binary column repaired with a warning, and a contradiction.
        // The infeasible field below tells them apart. A silent repair, such as binary [0, inf]
        // becoming [0, 1], still returns true.
        bool result;
        bool infeasible;
        // Column messages (each followed by the column's text as it was).
        std::vector<std::string> column_messages;
    };
    // A binary column is cut to the whole values inside its bounds: [0.5, 5] has its lower bound
    // raised to 1 and its upper bound lowered to 1, giving [1, 1]. With [0.3, 0.7] the same
    // rounding gives 1 and 0, so no value is left and the model is infeasible. Infeasible columns
    // keep their kind and bounds as they were entered, which is why integer [1, 0] does not turn
    // binary. A NaN lower bound is replaced by 0 on a binary column but counts as a contradiction
    // on a floating one.
    const column_case cases[] = {
        {"integer 0/1 becomes binary", var_type::integer, 0, 1, var_type::binary, 0, 1, true, false, {}},
        {"integer fixed at 0 becomes binary", var_type::integer, 0, 0, var_type::binary, 0, 0, true, false, {}},
        {"integer fixed at 1 becomes binary", var_type::integer, 1, 1, var_type::binary, 1, 1, true, false, {}},
        {"integer [1, 0] contradicts", var_type::integer, 1, 0, var_type::integer, 1, 0, false, true,
         {bounds_contradict}},
        {"integer [0, 2] stays", var_type::integer, 0, 2, var_type::integer, 0, 2, true, false, {}},
        {"binary without upper bound", var_type::binary, 0, inf, var_type::binary, 0, 1, true, false, {}},
        {"binary free", var_type::binary, -inf, inf, var_type::binary, 0, 1, true, false, {}},
        {"binary [-3, 1]", var_type::binary, -3, 1, var_type::binary, 0, 1, false, false, {binary_warning}},
        {"binary [0, 5]", var_type::binary, 0, 5, var_type::binary, 0, 1, false, false, {binary_warning}},
        {"binary [0.5, 5] rounds inward", var_type::binary, 0.5, 5, var_type::binary, 1, 1, false, false,
         {binary_warning}},
        {"binary NaN lower", var_type::binary, nan_value, 1, var_type::binary, 0, 1, false, false,
         {binary_warning}},
        {"binary [2, 3] has no value", var_type::binary, 2, 3, var_type::binary, 2, 3, false, true,
         {binary_contradicts}},
        {"binary [-2, -1] has no value", var_type::binary, -2, -1, var_type::binary, -2, -1, false, true,
         {binary_contradicts}},
        {"binary [0.3, 0.7] has no value", var_type::binary, 0.3, 0.7, var_type::binary, 0.3, 0.7, false, true,
         {binary_contradicts}},
        {"binary [1, 0] contradicts", var_type::binary, 1, 0, var_type::binary, 1, 0, false, true,
         {bounds_contradict}},
        {"floating [5, 1]", var_type::floating, 5, 1, var_type::floating, 5, 1, false, true, {bounds_contradict}},
        {"floating NaN bound", var_type::floating, nan_value, 1, var_type::floating, nan_value, 1, false, true,
         {bounds_contradict}},
        {"floating free", var_type::floating, -inf, inf, var_type::floating, -inf, inf, true, false, {}},
        {"semi [2, 2]", var_type::semi, 2, 2, var_type::semi, 2, 2, true, false, {}},
    };
    for (const auto& c : cases) {
        // A new capture and a new storage for each case keep messages and the infeasible flag from
        // leaking into the next one.
        zb::testing::log_capture logs;
        lp_storage storage;
        storage.set_model_name("m");
        storage.add_var(name_string("v"));
        storage.col_info(0).var_type = c.kind;
        storage.set_var_bound_info(0, c.lower, c.upper);
        // The text has to be taken before validation, because the messages quote the column as it
        // was entered and a repair changes it. Binary [-3, 1], for example, is reported with -3
        // although the column then holds 0.
        const std::string column_text = storage.get_col_info(0).to_string();

        EXPECT_EQ(storage.validate_data(), c.result) << c.label;
        EXPECT_EQ(storage.input_infeasible, c.infeasible) << c.label;
        const column_info& column = storage.get_col_info(0);
        EXPECT_EQ(column.var_type, c.new_kind) << c.label;
        // NaN compares unequal to itself, so EXPECT_EQ would fail even when the bound was left
        // untouched.
        if (std::isnan(c.new_lower))
            EXPECT_TRUE(std::isnan(column.lower_var_bound)) << c.label;
        else
            EXPECT_EQ(column.lower_var_bound, c.new_lower) << c.label;
        EXPECT_EQ(column.upper_var_bound, c.new_upper) << c.label;

        // Rebuilds the log in the order it must appear: the column messages first, then one
        // closing line. Binary [0, 5] expects two entries, the warning and corrected; binary [2,
        // 3] expects the contradiction and the infeasible line; a true result expects none.
        std::vector<std::string> expected;
        for (const auto& prefix : c.column_messages) expected.push_back(prefix + column_text);
        if (c.infeasible)
            expected.push_back(infeasible_model("m"));
        else if (!c.result)
            expected.push_back(corrected);
        const auto logged = logs.entries();
        // The sizes are asserted, not just expected, because the loop below indexes logged by the
        // length of expected. A mismatch ends the whole test, so later cases do not run.
        ASSERT_EQ(logged.size(), expected.size()) << c.label;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(logged[k].text, expected[k]) << c.label;
            EXPECT_EQ(logged[k].level, level_type::warning) << c.label;
            EXPECT_EQ(logged[k].function, "validate_data") << c.label;
        }
    }
}

// Validation must not stop at the first contradiction, and the verdict it sets must outlive the
// data that caused it.
TEST(lp_storage_validation, every_contradiction_is_reported_and_infeasibility_sticks) {
    zb::testing::log_capture logs;
    lp_storage storage;
    storage.set_model_name("plant");
    storage.add_var(name_string("a"));
    storage.add_var(name_string("b"));
    storage.set_var_bound_info(0, 5.0, 1.0);
    storage.set_var_bound_info(1, 4.0, 2.0);
    storage.add_row_info(ineq_type::less_equal, name_string("r"));
    storage.set_row_borders(0, 3.0, 1.0);
    const std::string row_text = storage.get_row_info(0).to_string();

    EXPECT_FALSE(storage.validate_data());
    EXPECT_TRUE(storage.input_infeasible);
    // Two columns, one row and the closing line make four entries.
    EXPECT_EQ(logs.entries().size(), 4u);
    EXPECT_TRUE(logs.contains("Model is infeasible: row has contradictory borders [left > right]: " + row_text));
    EXPECT_TRUE(logs.contains(infeasible_model("plant")));

    // Correcting the data does not clear the verdict; only reset_data does.
    storage.set_var_bound_info(0, 0.0, 1.0);
    storage.set_var_bound_info(1, 0.0, 1.0);
    storage.set_row_borders(0, 0.0, 1.0);
    // Drops the four earlier entries, so that the size check below counts the second run alone.
    logs.log().reset();
    // The bounds and borders are now consistent, so no contradiction is logged again. The false
    // result and the single closing line come from the verdict kept in the storage.
    EXPECT_FALSE(storage.validate_data());
    EXPECT_TRUE(logs.contains(infeasible_model("plant")));
    EXPECT_EQ(logs.entries().size(), 1u);

    storage.reset_data();
    EXPECT_TRUE(storage.validate_data());
}

// The quadratic part should be a square matrix with as many rows and columns as the model has
// columns. Validation enlarges a smaller one, but does not cut a larger one down.
TEST(lp_storage_validation, quadratic_objective_is_fitted_to_the_columns) {
    struct quad_case {
        const char* label;
        unsigned long long quad_rows, quad_cols;
        bool result;
        unsigned long long new_rows, new_cols;
        std::vector<std::string> messages;
    };
    // The model has five columns in each case. A 2 by 3 matrix is logged as not square yet is
    // brought to 5 by 5 and still counts as valid, without the closing line. A 6 by 6 matrix keeps
    // its size, and validation returns false.
    const quad_case cases[] = {
        {"smaller square grows", 3, 3, true, 5, 5, {}},
        {"equal square stays", 5, 5, true, 5, 5, {}},
        {"not square", 2, 3, true, 5, 5,
         {"Validation of quadratic coefficients of objective function in LP storage failed: quad_cols (3) != "
          "quad_rows (2)"}},
        {"more columns than the model", 6, 6, false, 6, 6,
         {"Number of quadratic coefficients of objective function (6) in LP storage > variable count (5)", corrected}},
    };
    for (const auto& c : cases) {
        zb::testing::log_capture logs;
        lp_storage storage;
        storage.resize_col_infos_memory(5);
        // The five columns share one name, and the cases with no messages show that validate_data
        // does not object to duplicates. They are reported by build_var_map.
        for (unsigned j = 0; j < 5; ++j) storage.set_col_name_by_index(j, name_string("c"));
        storage.objective_quad.init(0, c.quad_rows, c.quad_cols);
        // The cell makes the matrix non-empty, without which its size would not be looked at.
        // Index (1, 1) fits even the smallest case, 2 by 3.
        storage.objective_quad.set_cell_value(1, 1, 2.0, false);
        EXPECT_EQ(storage.validate_data(), c.result) << c.label;
        EXPECT_EQ(storage.get_objective_quad().get_rows(), c.new_rows) << c.label;
        EXPECT_EQ(storage.get_objective_quad().get_cols(), c.new_cols) << c.label;
        // Resizing has to keep the coefficients already stored.
        EXPECT_EQ(storage.get_objective_quad_item(1, 1), 2.0) << c.label;
        const auto logged = logs.entries();
        ASSERT_EQ(logged.size(), c.messages.size()) << c.label;
        for (std::size_t k = 0; k < logged.size(); ++k) EXPECT_EQ(logged[k].text, c.messages[k]) << c.label;
    }

    // An empty quadratic objective is not examined.
    zb::testing::log_capture logs;
    lp_storage storage;
    storage.add_var(name_string("x"));
    // With a cell set, 9 columns against 1 variable would be the failing case above. No cell is
    // set here, so the size stays 9 and nothing is logged.
    storage.objective_quad.init(0, 9, 9);
    EXPECT_TRUE(storage.validate_data());
    EXPECT_EQ(storage.get_objective_quad().get_cols(), 9u);
    EXPECT_TRUE(lp_storage().validate_data());
    EXPECT_TRUE(logs.entries().empty());
}

// Duplicate names are a warning and not a failure: the map is still built and the call returns
// true. Only a storage without columns makes it return false, with an error.
TEST(lp_storage_var_map, build_var_map_keeps_first_index_of_duplicates) {
    zb::testing::log_capture logs;
    lp_storage storage;
    EXPECT_FALSE(storage.build_var_map());
    EXPECT_TRUE(logs.contains("Failed build variable map because column info list is empty"));
    EXPECT_EQ(logs.log().level_of("Failed build variable map because column info list is empty"),
              level_type::error);

    storage.add_var(name_string("a"));
    storage.add_var(name_string("b"));
    storage.add_var(name_string("a"));
    // Removes the error of the empty storage, so that the single entry counted below is the
    // duplicate warning.
    logs.log().reset();
    EXPECT_TRUE(storage.build_var_map());
    // The name a stands at columns 0 and 2, and the lookup must give the first.
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string("a")), 0u);
    EXPECT_EQ(storage.get_var_index_by_full_name(name_string("b")), 1u);
    ASSERT_EQ(logs.entries().size(), 1u);
    EXPECT_EQ(logs.entries()[0].text,
              "Column info has duplicate variable names (a): first column index = 0; second index = 2");
    EXPECT_EQ(logs.entries()[0].level, level_type::warning);

    // Block columns are in the map already and each meets itself.
    lp_storage blocks;
    // One dimension of size 2 creates the columns x[0] and x[1].
    blocks.create_variable_block(name_string("x"), {2}, var_type::floating, 0, 1);
    logs.log().reset();
    EXPECT_TRUE(blocks.build_var_map());
    EXPECT_TRUE(logs.contains(
        "Column info has duplicate variable names (x[0]): first column index = 0; second index = 0"));
    EXPECT_TRUE(logs.contains(
        "Column info has duplicate variable names (x[1]): first column index = 1; second index = 1"));
}

// A profiler whose records are all unavailable.
class closed_profiler : public zb::stat::i_profiler {
public:
    bool init() override { return true; }
    void clear() override {}
    // Both lookups return the same unit whatever name is asked for, so the caller does get a
    // record and must notice by itself that it is unavailable.
    const zb::stat::statistical_unit& get_stat(const std::string&) const override { return unit; }
    zb::stat::statistical_unit& stat(const std::string&) override { return unit; }
    bool save_to_file(const std::string&, const std::string&, const std::string&) const override { return false; }
    // Public so that the test can check that nothing was written into it.
    zb::stat::statistical_unit unit{"input_model", false};
};

// Fills one small model whose counts can be checked by hand, saves its statistics and reads them
// back from the profiler under the name input_model.
TEST(lp_storage_statistics, records_the_input_model) {
    zb::testing::capture_log_manager log;
    zb::stat::profiler profiler;
    zb::service_table table;
    table.log_manager = &log;
    table.profiler = &profiler;
    // The table holds plain pointers to log and profiler. The root is declared after them and is
    // therefore destroyed first, while both still exist.
    zb::testing::test_root root(table);

    lp_storage storage;
    storage.set_file_name("dir/model.mps");
    storage.set_model_name("model");
    storage.set_file_size(1234);
    storage.add_row_info(ineq_type::greater_equal, name_string("r0"));
    storage.add_row_info(ineq_type::less_equal, name_string("r1"));
    // Of the four borders, 2.0 is the one that is finite and not zero. Infinite and zero borders
    // are not counted, which gives nz_lhs 1 and nz_rhs 0 below.
    storage.set_row_borders(0, 2.0, c_infinity);
    storage.set_row_borders(1, -c_infinity, 0.0);
    // The block supplies columns 0 and 1 as integers; y becomes column 2 and is made binary. Hence
    // int_vars is 2 and bin_vars is 1, so a binary column is not counted among the integers.
    storage.create_variable_block(name_string("x"), {2}, var_type::integer, 0, 10);
    storage.add_var(name_string("y"));
    storage.set_spec_var_type(2, var_type::binary);
    storage.add_cell(0, 0, 1.5);
    storage.add_cell(1, 2, -3.0);
    storage.add_objective_item(1, 2.0);
    storage.set_objective_quad_item(0, 1, 0.25);
    storage.set_objective_offset(4.0);
    storage.set_maximization(true);

    ASSERT_TRUE(storage.save_input_statistics());
    const auto& unit = profiler.get_stat("input_model");
    using zb::stat::dst;
    using zb::stat::ist;
    using zb::stat::sst;
    // The path is kept as given, while lp_file holds just the part after the last slash.
    EXPECT_EQ(unit.get(sst::lp_path), "dir/model.mps");
    EXPECT_EQ(unit.get(sst::lp_file), "model.mps");
    EXPECT_EQ(unit.get(sst::model_name), "model");
    EXPECT_EQ(unit.get(sst::obj_sense), "max");
    const std::pair<ist, long long> ints[] = {
        {ist::file_size, 1234}, {ist::rows, 2},     {ist::cols, 3},         {ist::nz_cells, 2},
        {ist::int_vars, 2},     {ist::bin_vars, 1}, {ist::nz_objs, 1},      {ist::nz_quad_objs, 1},
        {ist::nz_lhs, 1},       {ist::nz_rhs, 0},   {ist::var_bounds, 3},   {ist::var_block_infos, 1},
    };
    // The at call throws if a key was never written, so a missing statistic fails the test and is
    // not taken for zero.
    for (const auto& [key, value] : ints) EXPECT_EQ(unit.int_values.at(key), value) << static_cast<int>(key);
    // Two cells are filled out of 2 rows times 3 columns.
    EXPECT_EQ(unit.double_values.at(dst::occupancy), 2.0 / 6.0);
    EXPECT_EQ(unit.double_values.at(dst::obj_offet), 4.0);
    EXPECT_EQ(unit.double_values.at(dst::obj_scale), 1.0);
    // The extremes are signed values, not magnitudes, so -3.0 is the minimum. The maximum of 2.0
    // is above the largest cell, 1.5, so more than the matrix is examined; the offset 4.0 and the
    // upper bound 10 are left out.
    EXPECT_EQ(unit.double_values.at(dst::min_value), -3.0);
    EXPECT_EQ(unit.double_values.at(dst::max_value), 2.0);

    lp_storage rowless;
    rowless.add_var(name_string("x"));
    ASSERT_TRUE(rowless.save_input_statistics());
    // Without rows the matrix has no places at all, and 0 divided by 0 would give NaN. The record
    // must hold 0.0 instead.
    EXPECT_EQ(profiler.get_stat("input_model").double_values.at(dst::occupancy), 0.0);
    EXPECT_EQ(profiler.get_stat("input_model").get(sst::lp_file), "");
}

// Saving must return false and log the same message whether the record is unavailable or there is
// no profiler to supply one.
TEST(lp_storage_statistics, refused_without_an_available_record) {
    {
        zb::testing::capture_log_manager log;
        closed_profiler profiler;
        zb::service_table table;
        table.log_manager = &log;
        table.profiler = &profiler;
        zb::testing::test_root root(table);
        EXPECT_FALSE(lp_storage().save_input_statistics());
        EXPECT_TRUE(log.contains("Statistical unit <input_model> not found."));
        // The refusal has to come before any value is stored.
        EXPECT_TRUE(profiler.unit.int_values.empty());
    }
    {
        // A root without a profiler, and no root at all.
        zb::testing::log_capture logs;
        EXPECT_FALSE(lp_storage().save_input_statistics());
        EXPECT_TRUE(logs.contains("Statistical unit <input_model> not found."));
    }
    // Both roots above have gone out of scope. This makes sure that the calls below really run
    // without one, where there is no log manager to take their messages.
    ASSERT_EQ(zb::current_root(), nullptr);
    lp_storage storage;
    storage.add_var(name_string("v"));
    storage.set_var_bound_info(0, 1.0, 0.0);
    EXPECT_FALSE(lp_storage().save_input_statistics());
    // Logging is optional for validation: without a root the contradiction [1, 0] must still give
    // false and set the flag.
    EXPECT_FALSE(storage.validate_data());
    EXPECT_TRUE(storage.input_infeasible);
}

}  // namespace
