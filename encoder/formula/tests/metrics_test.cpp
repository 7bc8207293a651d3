// The metrics of an encoding run (level names, the store's bookkeeping, the
// exact JSON and CSV layouts, the encoder's recording) and the encoder's other
// diagnostics: debug files beside the log file and the stage messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "encoder/formula/compiler/compiler.h"
#include "encoder/formula/metrics/metrics_store.h"
#include "encoder/formula/tests/formula_test_util.h"
#include "model/var_mapping.h"

namespace zb::enc::testing {
namespace {

using json = nlohmann::ordered_json;

// Binary mode keeps line ends unchanged for the exact comparisons. A file that cannot be opened
// gives an empty string.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts with one piece, so n separators give n + 1 pieces and an empty text gives one empty
// piece. Two lines that both end in a line end split into three pieces, which is why the line
// counts expected below are one higher than the number of lines.
std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> out(1);
    for (const char c : text) {
        if (c == by) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Makes an iteration record with nothing set but its clause histogram: the key is a clause length,
// the value the number of clauses of that length, so {{2, 5}} stands for five clauses of two
// literals. The key is const because the list is assigned straight to a std::map.
std::shared_ptr<constraint_iteration_metric> record(std::initializer_list<std::pair<const int, int>> histogram) {
    auto r = std::make_shared<constraint_iteration_metric>();
    r->clauses.lengths = histogram;
    return r;
}

TEST(metrics_level_names, are_matched_whole_with_only_ascii_capitals_lowered) {
    const std::pair<const char*, metrics_level> cases[] = {
        {"DEBUG", metrics_level::debug},          {"Debug", metrics_level::debug},
        {"deep_debug", metrics_level::deep_debug}, {"generation_info", metrics_level::generation_info},
        {"generation", metrics_level::none},      {"", metrics_level::none},
        {" debug", metrics_level::none},          {"generation_deep", metrics_level::generation_deep},
    };
    for (const auto& [text, level] : cases) EXPECT_EQ(get_metrics_level_from_string(text), level) << text;
}

TEST(metrics_store_bookkeeping, ids_counts_histograms_and_summary_passes) {
    metrics_store store(metrics_level::generation_info);
    // The extents 3 and 4 make 3 * 4 = 12 business variables. A block without extents still takes
    // the next id but adds nothing, so the total stays 12.
    EXPECT_EQ(store.create_variable_metric("x", zb_vector<int>{3, 4}), 0U);
    EXPECT_EQ(store.create_variable_metric("none", zb_vector<int>{}), 1U);
    EXPECT_EQ(store.common.business_vars, 12);

    EXPECT_EQ(store.create_constraint_metric("a", "fa"), 0U);
    EXPECT_EQ(store.create_constraint_metric("b", "fb"), 1U);
    EXPECT_EQ(store.common.number_of_constraints, 2);
    EXPECT_EQ(store.get_constraint_metric(2), nullptr);

    auto first = store.get_constraint_metric(0);
    auto second = store.get_constraint_metric(1);
    first->append_iteration_metric(record({{3, 1}}));
    auto with_literals = record({{2, 2}});
    with_literals->vars.positive_bx = 2;
    with_literals->vars.negative_pb = 1;
    with_literals->vars.positive_business = 4;
    second->append_iteration_metric(with_literals);
    second->append_iteration_metric(record({{3, 1}}));
    EXPECT_EQ(second->clauses.calc_all_clauses_sum(), 3);

    // The pass sums over both constraints: 1 + 2 + 1 = 4 clauses and 1 + 2 = 3 iterations. Length
    // 3 occurs in both but is listed once. The auxiliary literals, 2 bx + 1 pb = 3, go to
    // extra_vars, the 4 business literals to used_business_vars.
    store.update_constraint_metrics();
    EXPECT_EQ(store.common.clauses_sizes, (zb_vector<int>{3, 2}));
    EXPECT_EQ(store.common.number_of_clauses, 4);
    EXPECT_EQ(store.common.number_of_iterations, 3);
    EXPECT_EQ(store.common.extra_vars, 3);
    EXPECT_EQ(store.common.used_business_vars, 4);
    // Nothing is cleared: a second pass adds everything again.
    store.update_constraint_metrics();
    // The listed lengths do not double, but the clause total goes from 4 to 8 and extra_vars grows
    // by 6, not by another 3. Plain totals therefore need a single pass, made after the last
    // iteration has been appended.
    EXPECT_EQ(store.common.clauses_sizes, (zb_vector<int>{3, 2}));
    EXPECT_EQ(store.common.number_of_clauses, 8);
    EXPECT_EQ(store.common.extra_vars, 3 + 6);
}

TEST(metrics_store_bookkeeping, histograms_of_iterations_add_up) {
    metrics_store store(metrics_level::generation_info);
    auto metric = store.get_constraint_metric(store.create_constraint_metric("c", "f"));
    metric->append_iteration_metric(record({{2, 3}}));
    metric->append_iteration_metric(record({{2, 1}, {3, 5}}));
    // Equal lengths are merged: 3 + 1 = 4 clauses of length 2, while length 3 enters with its 5,
    // so the sum is 9.
    EXPECT_EQ(metric->clauses.lengths, (std::map<int, int>{{2, 4}, {3, 5}}));
    EXPECT_EQ(metric->clauses.calc_all_clauses_sum(), 9);
}

TEST(metrics_json, level_none_is_null_and_an_empty_run_has_null_lists) {
    metrics_store none(metrics_level::none);
    EXPECT_EQ(none.json_text(), "null");
    EXPECT_EQ(none.csv_text(), "\n");

    metrics_store info(metrics_level::generation_info);
    const json doc = json::parse(info.json_text());
    ASSERT_EQ(doc.size(), 2U);
    EXPECT_TRUE(doc["constraints_info"].is_null());
    const json& common = doc["common_info"];
    std::vector<std::string> keys;
    // The alias json is nlohmann's ordered_json, which keeps members in insertion order, so this
    // list checks the layout as written. The library's default type would sort the keys and hide a
    // change of order.
    for (const auto& item : common.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"number_of_constraints", "number_of_iterations", "number_of_clauses",
                                              "clauses_sizes", "business_vars", "used_business_vars", "bx_vars",
                                              "pb_vars", "extra_vars", "start_time", "finish_time", "duration_ms"}));
    EXPECT_EQ(common["clauses_sizes"], json::array());
    EXPECT_EQ(common["number_of_clauses"], 0);
    EXPECT_EQ(common["finish_time"].get<std::string>().size(), 19U);
    // Two pieces mean one line and the empty rest after its line end. The trailing underscore in
    // the text searched next tells the columns for single clause lengths apart from the plain
    // summary heading clauses_sizes.
    EXPECT_EQ(split(info.csv_text(), '\n').size(), 2U);
    EXPECT_EQ(info.csv_text().find("clauses_sizes_"), std::string::npos);
}

TEST(metrics_json, a_constraint_object_has_its_members_in_order_with_truncated_durations) {
    metrics_store store(metrics_level::deep_debug);
    store.create_variable_metric("x", zb_vector<int>{2, 3});
    auto metric = store.get_constraint_metric(store.create_constraint_metric("x[i]", "Foralls: {i: range(2)}"));
    // The raw values are a thousand times finer than the milliseconds written out. 1999 gives 1
    // and 600 gives 0, but the total is cut after adding: 1999 + 600 + 600 = 3199 gives 3, where
    // adding the cut values would give 1.
    metric->generated_ast = 1999;
    metric->check_ast = 600;
    metric->generated_foralls = 600;
    auto r = std::make_shared<constraint_iteration_metric>();
    r->known_indexes = {{"i", 0}};
    metric->append_iteration_metric(r);
    metric->ineqs.push_back(std::make_shared<inequality_metric>(inequality_metric{"e", "p", 2}));

    const json doc = json::parse(store.json_text());
    const json& c = doc["constraints_info"][0];
    std::vector<std::string> keys;
    for (const auto& item : c.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "constraint", "foralls", "common_clauses", "common_extra_vars",
                                              "duration_ms", "var_metrics", "clause_metrics", "ast", "template",
                                              "iteration", "ineqs"}));
    EXPECT_EQ(c["duration_ms"]["generated_ast"], 1);
    EXPECT_EQ(c["duration_ms"]["check_ast"], 0);
    EXPECT_EQ(c["duration_ms"]["total"], 3);
    EXPECT_TRUE(c["clause_metrics"]["clauses_sizes"].is_null());
    EXPECT_EQ(c["iteration"][0], (json{{"id", 0}, {"iteration", nullptr}, {"known_indexes", "i: 0 "}}));
    EXPECT_EQ(c["ineqs"][0], (json{{"expr", "e"}, {"pb_const", "p"}, {"added_pb", 2}}));
    EXPECT_EQ(c["var_metrics"]["summary_variables"],
              (json{{"all_positive_vars", 0}, {"all_negative_vars", 0}, {"all_variables", 0}}));
    EXPECT_EQ(doc["variables"], (json{{"x", {{"dims", {2, 3}}, {"count", 6}}}}));
}

TEST(metrics_csv, columns_follow_the_summary_lengths_and_only_the_first_line_has_the_summary) {
    metrics_store store(metrics_level::generation_detail);
    auto a = store.get_constraint_metric(store.create_constraint_metric("a", "fa"));
    auto b = store.get_constraint_metric(store.create_constraint_metric("b", "fb"));
    a->append_iteration_metric(record({{3, 1}}));
    auto r = record({{2, 5}});
    r->vars.positive_business = 3;
    r->vars.negative_bx = 1;
    b->append_iteration_metric(r);
    b->generated_ast = 600;
    b->generated_constraints = 600;
    // Fills common.clauses_sizes with 3 and 2, which gives the two length columns in the heading
    // line and their order.
    store.update_constraint_metrics();

    const std::vector<std::string> lines = split(store.csv_text(), '\n');
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[0],
              "id\tconstraint\tforalls\ttime_execute\tcommon_clauses\tcommon_extra_vars\ttime_generated_ast\t"
              "time_check_ast\ttime_generated_foralls\ttime_generated_templates\ttime_generated_offsets\t"
              "time_generated_constraints\tclauses_sizes_3\tclauses_sizes_2\tpositive_business_vars\t"
              "negative_business_vars\ttotal_business_vars\tpositive_bx_vars\tnegative_bx_vars\ttotal_bx_vars\t"
              "positive_pb_vars\tnegative_pb_vars\ttotal_pb_vars\tall_positive_vars\tall_negative_vars\t"
              "all_variables\tconstraints\titerations\tclauses\tclauses_sizes\tbusiness_vars\tused_business_vars\t"
              "extra_vars\tpb_vars\tbx_vars\tstart_time\tfinish_time\tduration_ms\t");
    // Row b: 600 + 600 = 1200 cut to 1, 5 clauses, 1 auxiliary literal, six stage times of 0, then
    // no clause of length 3 and 5 of length 2. Literals follow as positive, negative and total for
    // business (3 0 3), bx (0 1 1), pb (0 0 0) and all kinds (3 1 4). The row stops after these 26
    // columns and is not padded to the width of the heading line.
    EXPECT_EQ(lines[2], "1\tb\tfb\t1\t5\t1\t0\t0\t0\t0\t0\t0\t0\t5\t3\t0\t3\t0\t1\t1\t0\t0\t0\t3\t1\t4\t");
    const std::vector<std::string> first = split(lines[1], '\t');
    // Each of the 38 columns ends with a tab, the last one included, so the split leaves an empty
    // piece at index 38.
    ASSERT_EQ(first.size(), 39U);
    EXPECT_EQ(first[12], "1");
    EXPECT_EQ(first[13], "0");
    EXPECT_EQ(first[26], "2");   // constraints
    EXPECT_EQ(first[29], "3 2 ");  // clauses_sizes
    EXPECT_EQ(first[38], "");
}

class encoder_metrics : public formula_fixture {};

TEST_F(encoder_metrics, a_run_records_durations_clauses_and_literals_into_both_files) {
    env.params().set_string(encoder_param::metrics_log_level, "Debug");
    reinit();
    // i takes 0 and 1, giving the clauses x[0] or not y[0, 0], and x[1] or not y[1, 0]. Hence two
    // clauses of length 2 and, over both, two positive and two negative business literals.
    encoder.add_constraint("bx.or_s([x[i], ~y[i, 0]])", "Foralls: {i: range(0, 2)}");
    ASSERT_TRUE(encoder.generate_cnf());
    const std::string json_path = env.path("m/metrics.json");
    const std::string csv_path = env.path("m/metrics.csv");
    encoder.save_metrics_json(json_path);
    encoder.save_metrics_csv(csv_path);
    EXPECT_TRUE(env.logged_part("Writing metrics to JSON file <" + json_path + "> was successful."));
    EXPECT_TRUE(env.logged_part("Writing metrics to CSV file <" + csv_path + "> was successful."));

    const json doc = json::parse(read_text(json_path));
    const json& c = doc["constraints_info"][0];
    EXPECT_EQ(c["constraint"], "bx.or_s([x[i], ~y[i, 0]])");
    EXPECT_EQ(c["clause_metrics"]["clauses_sizes"], (json{{"2", 2}}));
    EXPECT_EQ(c["var_metrics"]["business_vars"], (json{{"positive", 2}, {"negative", 2}, {"total", 4}}));
    EXPECT_FALSE(c["template"]["template"]["text"].get<std::string>().empty());
    EXPECT_EQ(c["ast"]["lexical_ast"]["text"].get<std::string>().rfind("(file_input", 0), 0U);
    // Declared blocks count in full, 3 + 2 * 2 = 7, although the constraint touches just four of
    // these variables.
    EXPECT_EQ(doc["common_info"]["business_vars"], 7);  // x[3] and y[2,2]
    EXPECT_EQ(doc["common_info"]["number_of_clauses"], 2);
    EXPECT_EQ(doc["variables"]["y"]["count"], 4);
    EXPECT_EQ(split(read_text(csv_path), '\n').size(), 3U);
}

TEST_F(encoder_metrics, constraints_added_before_a_new_initialisation_enter_its_store) {
    encoder.add_constraint("x[0]", "");
    env.params().set_string(encoder_param::metrics_log_level, "generation_info");
    reinit();
    encoder.add_constraint("x[1]", "");
    ASSERT_TRUE(encoder.generate_cnf());
    const std::string path = env.path("again.json");
    encoder.save_metrics_json(path);
    const json doc = json::parse(read_text(path));
    // x[0] was added before the level was set, x[1] after the new initialisation. Both are in the
    // store, numbered in the order of adding, and each contributes one clause to the total of 2.
    ASSERT_EQ(doc["constraints_info"].size(), 2U);
    EXPECT_EQ(doc["constraints_info"][0]["constraint"], "x[0]");
    EXPECT_EQ(doc["constraints_info"][1]["id"], 1);
    EXPECT_EQ(doc["common_info"]["number_of_clauses"], 2);
}

TEST_F(encoder_metrics, a_compiler_keeps_its_metric_id_only_with_a_store) {
    env.params().set_string(encoder_param::metrics_log_level, "generation_info");
    auto store = std::make_shared<metrics_store>();
    const std::uint64_t id = store->create_constraint_metric("x[0]", "");
    compiler item(type_expr::hard);
    // Without a store the id leads to no metric. The store has to be set first and the id after
    // it, as the next lines do.
    item.set_constraint_metric_id(id);
    EXPECT_EQ(item.get_constraint_metric(), nullptr);
    item.set_metrics_store(store);
    item.set_constraint_metric_id(id);
    ASSERT_NE(item.get_constraint_metric(), nullptr);
    EXPECT_EQ(item.get_constraint_metric(), store->get_constraint_metric(id));
    // A new store forgets the id of the old one.
    item.set_metrics_store(std::make_shared<metrics_store>());
    EXPECT_EQ(item.get_constraint_metric(), nullptr);
}

TEST_F(encoder_metrics, at_level_none_no_store_is_made_and_no_file_written) {
    encoder.add_constraint("x[0]", "");
    ASSERT_TRUE(encoder.generate_cnf());
    encoder.save_metrics_json(env.path("none.json"));
    encoder.save_metrics_csv(env.path("none.csv"));
    EXPECT_FALSE(std::ifstream(env.path("none.json")).good());
    EXPECT_FALSE(std::ifstream(env.path("none.csv")).good());
}

}  // namespace
}  // namespace zb::enc::testing

namespace zb::enc::testing {
namespace {

class encoder_diagnostics : public formula_fixture {};

TEST_F(encoder_diagnostics, debug_files_beside_the_log_file_hold_texts_templates_and_ranges) {
    // The base has no extension because each debug file appends its own suffix to it. The log file
    // name and the switches are set before reinit.
    const std::string base = env.path("logs/run");
    env.log().set_file_name(base);
    env.params().set_bool(encoder_param::result_to_file, true);
    env.params().set_bool(encoder_param::var_indexes_to_file, true);
    env.params().set_bool(encoder_param::constraint_ids_to_file, true);
    reinit();
    encoder.add_constraint("x[i]", "Foralls: {i: range(0, 2)}");
    encoder.add_constraint("~x[k]", "Foralls: {k: [2]}");
    ASSERT_TRUE(encoder.generate_cnf());
    EXPECT_EQ(read_text(base + "_constraint_ids.txt"),
              "x[i] ___ Foralls: {i: range(0, 2)}\n~x[k] ___ Foralls: {k: [2]}\n");
    EXPECT_EQ(split(read_text(base + "_result.txt"), '\n').size(), 3U);
    // A range is written back as range(0, 2), an explicit list as range[2]. Each entry ends with a
    // semicolon and a blank, and each constraint has its own line.
    EXPECT_EQ(read_text(base + "_var_indexes.txt"), "i=range(0, 2); \nk=range[2]; \n");
}

TEST_F(encoder_diagnostics, debug_files_without_a_log_file_name_are_refused_with_a_warning) {
    env.params().set_bool(encoder_param::result_to_file, true);
    reinit();
    encoder.add_constraint("x[0]", "");
    // The message is there before generate_cnf runs, and generation still succeeds: the missing
    // name costs the debug file, not the run.
    EXPECT_TRUE(env.logged("Log file name is empty! Unable to create file name for result."));
    EXPECT_TRUE(encoder.generate_cnf());
}

TEST_F(encoder_diagnostics, auxiliary_variables_are_named_in_the_map_only_when_asked) {
    // Reduces the auxiliary names in the variable map to their kinds. Both prefixes are 10
    // characters long, so substr(0, 10) cuts off the indexes. Sorting has to come first, since
    // std::unique drops equal names only where they are neighbours.
    const auto aux_names = [this] {
        std::vector<std::string> names;
        for (const auto& [name, number] : encoder.get_var_mapping()->get_var_map())
            if (name.rfind("_bxpr_aux[", 0) == 0 || name.rfind("_pbct_aux[", 0) == 0) {
                EXPECT_GT(number, 7U) << name;  // after the business variables
                names.push_back(name.substr(0, 10));
            }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    };
    // ASSERT_TRUE returns from the function around it, which must therefore return void. A failure
    // here ends this lambda, and the test body goes on.
    const auto run = [this] {
        // The conjunction inside the or needs a bx auxiliary, and the bound of 2 over five
        // variables needs pb ones. The second run confirms both kinds by name.
        encoder.add_constraint("bx.or_s([bx.and_s([x[0], x[1]]), x[2]])", "");
        encoder.add_constraint("FormulaPB(x[0] + x[1] + x[2] + y[0, 0] + y[1, 1], pb.Comparator_type.LEQ, 2)", "");
        ASSERT_TRUE(encoder.generate_cnf());
    };
    run();
    EXPECT_TRUE(aux_names().empty());
    env.params().set_bool(encoder_param::create_aux_var_names, true);
    reinit();
    run();
    EXPECT_EQ(aux_names(), (std::vector<std::string>{"_bxpr_aux[", "_pbct_aux["}));
}

TEST_F(encoder_diagnostics, stages_report_their_counts_and_offsets_their_progress) {
    // Five good constraints and one that does not parse make six compilers. The run as a whole
    // fails, yet all seven stages still report.
    for (int k = 0; k < 5; ++k) encoder.add_constraint("x[i]", "Foralls: {i: range(0, 3)}");
    encoder.add_constraint("x[", "");
    EXPECT_FALSE(encoder.generate_cnf());
    // The first two stages count the 5 constraints that parsed, the later ones all 6. The texts
    // break off before thread counts and durations, which vary between runs. max vars is 3 because
    // range(0, 3) ends at x[2], variable number 3.
    for (const char* part : {
             "[1]         AST generation completed (items = 5): parsing of all python constraints completed [fail]. "
             "{threads = ",
             "[2]       AST verification completed (items = 5): [fail]. {threads = ",
             "[3]     Foralls generation completed (items = 6). Non-empty foralls = 5. {threads = ",
             "[4]   Templates generation completed (items = 6). {threads = ",
             "[5]     Offsets generation completed (items = 6). Duration = ",
             "[6] Constraints generation completed (items = 6). {threads = ",
             "[7] CNF storage generation completed (items = 6): max vars = 3. Duration = ",
         })
        EXPECT_TRUE(env.logged_part(part)) << part;
    // Five steps over six compilers: 20, 40, 60 and 80 percent, never 100.
    for (const char* step : {"20 %", "40 %", "60 %", "80 %"}) EXPECT_TRUE(env.logged(step)) << step;
    EXPECT_FALSE(env.logged("100 %"));
}

}  // namespace
}  // namespace zb::enc::testing
