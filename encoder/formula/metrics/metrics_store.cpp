/*
 * Gathers stage times, literal counts and clause histograms for each constraint and turns them
 * into JSON or tab-separated text. Records are created through the store, filled from outside, and
 * summed into the common record by update_constraint_metrics. That step has to come before an
 * export, because it also collects the clause lengths that become CSV columns. The level, read
 * from the parameters when the store is made, decides which parts appear. Both exports build the
 * whole text in memory and then write it through the process root.
 */
#include "encoder/formula/metrics/metrics_store.h"

#include <algorithm>
#include <iterator>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/store/param_table.h"
#include "encoder/formula/encoder_param.h"

namespace zb::enc {

namespace {

// Longest variable name, in bytes, that create_variable_metric keeps; a longer one is cut, not
// refused.
constexpr std::size_t c_name_limit = 194;

std::string local_time_text() {
    date_and_time now;
    get_cur_date_time(now);
    return ssb("%04d-%02d-%02dT%02d:%02d:%02d", static_cast<int>(now.year), static_cast<int>(now.month),
               static_cast<int>(now.day), static_cast<int>(now.hour), static_cast<int>(now.minute),
               static_cast<int>(now.second))
        .c_str();
}

// Whole milliseconds, rounded down: 1999 microseconds give 1.
int ms32(std::uint64_t microseconds) { return static_cast<int>(microseconds / 1000); }

// The tab ends a field instead of separating two, so the parts of a row can be appended one after
// another without knowing whether something came before. A row therefore has a tab before its line
// end too.
void field(std::string& text, const char* value) {
    text += value;
    text += '\t';
}

void field(std::string& text, const std::string& value) {
    text += value;
    text += '\t';
}

void field_int(std::string& text, int value) { field(text, std::to_string(value)); }
void field_u64(std::string& text, std::uint64_t value) { field(text, std::to_string(value)); }

// Stores the two counts and their sum under one key, so 3 and 2 appear with a total of 5.
void set_pos_neg(bst_ptree& tree, const char* key, int positive, int negative) {
    bst_ptree part;
    part.set_int64("positive", positive);
    part.set_int64("negative", negative);
    part.set_int64("total", positive + negative);
    tree.add_child(key, part);
}

void set_text_node(bst_ptree& tree, const char* key, const std::string& text) {
    bst_ptree part;
    part.set_string("text", text);
    tree.add_child(key, part);
}

}  // namespace

metrics_level get_metrics_level_from_string(const std::string& text) {
    if (text.empty()) return metrics_level::none;
    std::string lower = text;
    // Only ASCII capitals are folded, without the locale, so "DEBUG" and "debug" are looked up
    // alike.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // The position in the name table becomes the enumerator's value, so the table and the enum
    // must keep the same order. An unknown name ends as none, like an empty text.
    for (std::size_t k = 0; k < std::size(c_metrics_levels_name); ++k)
        if (lower == c_metrics_levels_name[k]) return static_cast<metrics_level>(k);
    return metrics_level::none;
}

// ---- literal counts -------------------------------------------------------

void constraint_variables_metric::add(const constraint_variables_metric& other) {
    positive_business += other.positive_business;
    negative_business += other.negative_business;
    positive_bx += other.positive_bx;
    negative_bx += other.negative_bx;
    positive_pb += other.positive_pb;
    negative_pb += other.negative_pb;
}

void constraint_variables_metric::fill_tree(bst_ptree& tree) const {
    set_pos_neg(tree, "business_vars", positive_business, negative_business);
    set_pos_neg(tree, "bx_vars", positive_bx, negative_bx);
    set_pos_neg(tree, "pb_vars", positive_pb, negative_pb);
    bst_ptree summary;
    const int positive = positive_business + positive_bx + positive_pb;
    const int negative = negative_business + negative_bx + negative_pb;
    summary.set_int64("all_positive_vars", positive);
    summary.set_int64("all_negative_vars", negative);
    summary.set_int64("all_variables", positive + negative);
    tree.add_child("summary_variables", summary);
}

void constraint_variables_metric::create_csv_header2(std::string& text) {
    for (const char* name : {"positive_business_vars", "negative_business_vars", "total_business_vars",
                             "positive_bx_vars", "negative_bx_vars", "total_bx_vars", "positive_pb_vars",
                             "negative_pb_vars", "total_pb_vars", "all_positive_vars", "all_negative_vars",
                             "all_variables"})
        field(text, name);
}

void constraint_variables_metric::fill_csv(std::string& text) const {
    const int positive = positive_business + positive_bx + positive_pb;
    const int negative = negative_business + negative_bx + negative_pb;
    // The order must match create_csv_header2, as nothing else ties a value to its column.
    // Business 4 and 2, bx 1 and 3, pb 0 and 5 (positive, negative) give 4 2 6, 1 3 4, 0 5 5 and
    // then the sums 5 10 15.
    for (const int value : {positive_business, negative_business, positive_business + negative_business, positive_bx,
                            negative_bx, positive_bx + negative_bx, positive_pb, negative_pb, positive_pb + negative_pb,
                            positive, negative, positive + negative})
        field_int(text, value);
}

// ---- clause histogram -----------------------------------------------------

void clauses_metric::append_len_clause(int length, int count) { lengths[length] += count; }

void clauses_metric::append_clauses_iteration(const clauses_metric& other) {
    for (const auto& [length, count] : other.lengths) append_len_clause(length, count);
}

std::int64_t clauses_metric::calc_all_clauses_sum() const {
    std::int64_t sum = 0;
    for (const auto& entry : lengths) sum += entry.second;
    return sum;
}

void clauses_metric::fill_tree(bst_ptree& tree) const {
    bst_ptree sizes;
    for (const auto& [length, count] : lengths) sizes.set_int64(std::to_string(length), count);
    tree.add_child("clauses_sizes", sizes);
}

void clauses_metric::create_csv_header1(std::string& text, const zb_vector<int>& sizes) {
    for (const int length : sizes) field(text, ssb("clauses_sizes_%d", length).c_str());
}

void clauses_metric::fill_csv(std::string& text, const zb_vector<int>& sizes) const {
    // The columns come from the caller's list, not from this histogram, so that all rows line up.
    // A length this constraint lacks is written as 0: with sizes 2 and 3 and only five clauses of
    // length 3, the fields are 0 and 5.
    for (const int length : sizes) {
        const auto it = lengths.find(length);
        field_int(text, it == lengths.end() ? 0 : it->second);
    }
}

// ---- summary --------------------------------------------------------------

common_metric::common_metric() : start_us(get_system_time()), start_time(local_time_text()) {}

void common_metric::record_finish() {
    // Taken anew at each export, since create_tree and create_csv both call this first. The
    // duration thus runs from the construction of the record to the latest export, and a JSON and
    // a CSV text from the same store can show different finish times.
    finish_us = get_system_time();
    finish_time = local_time_text();
}

void common_metric::create_tree(bst_ptree& tree) {
    record_finish();
    tree.set_int64("number_of_constraints", number_of_constraints);
    tree.set_int64("number_of_iterations", number_of_iterations);
    tree.set_int64("number_of_clauses", number_of_clauses);
    tree.set_int_array("clauses_sizes", clauses_sizes);
    tree.set_int64("business_vars", business_vars);
    tree.set_int64("used_business_vars", used_business_vars);
    tree.set_int64("bx_vars", bx_vars);
    tree.set_int64("pb_vars", pb_vars);
    tree.set_int64("extra_vars", extra_vars);
    tree.set_string("start_time", start_time);
    tree.set_string("finish_time", finish_time);
    tree.set_int64("duration_ms", ms32(finish_us - start_us));
}

void common_metric::create_csv(std::string& text) {
    record_finish();
    // The order must match the last group of names in create_header, which differs from the key
    // order in create_tree: here extra_vars and pb_vars come before bx_vars.
    field_int(text, number_of_constraints);
    field_int(text, number_of_iterations);
    field_int(text, number_of_clauses);
    std::string sizes;
    // All lengths share one field, with a space after each: 2 and 3 give "2 3 ". The tab is added
    // only after the last one, so the column count does not depend on how many lengths there are.
    for (const int length : clauses_sizes) sizes += std::to_string(length) + " ";
    field(text, sizes);
    for (const int value : {business_vars, used_business_vars, extra_vars, pb_vars, bx_vars}) field_int(text, value);
    field(text, start_time);
    field(text, finish_time);
    field_int(text, ms32(finish_us - start_us));
}

// ---- single records -------------------------------------------------------

int variable_metric::count() const {
    // The product of no factors would be 1, so a block without dimensions is caught first and
    // counts 0. Dimensions {4, 4} count 16.
    if (dims.empty()) return 0;
    // 32-bit wrap-around like the counters it feeds, done in unsigned form.
    std::uint32_t product = 1;
    for (const int d : dims) product *= static_cast<std::uint32_t>(d);
    return static_cast<int>(product);
}

void variable_metric::fill_tree(bst_ptree& tree) const {
    bst_ptree block;
    block.set_int_array("dims", dims);
    block.set_int64("count", count());
    tree.add_child(name, block);
}

void inequality_metric::fill_tree(bst_ptree& tree) const {
    tree.set_string("expr", expr);
    tree.set_string("pb_const", pb_const);
    tree.set_int64("added_pb", added_pb);
}

void constraint_iteration_metric::fill_tree(bst_ptree& tree) const {
    tree.set_int64("id", id);
    bst_ptree texts;
    // The position serves as the key, so the first text is stored under "0".
    for (std::size_t k = 0; k < iteration.size(); ++k) texts.set_string(std::to_string(k), iteration[k]);
    tree.add_child("iteration", texts);
    std::string known;
    // Each pair is appended as name, colon, value and a space: i with value 2 gives "i: 2 ".
    for (const auto& [name, value] : known_indexes) known += name + ssb(": %d ", value).c_str();
    tree.set_string("known_indexes", known);
}

// ---- one constraint -------------------------------------------------------

void constraint_metric::append_iteration_metric(const std::shared_ptr<constraint_iteration_metric>& record) {
    // A null record is ignored, so the caller need not check for one.
    if (!record) return;
    iterations.push_back(record);
    // The counts are added to the constraint's totals at this moment. The record stays shared, but
    // later changes to its counts do not reach the totals, so it should be complete before it is
    // appended.
    vars.add(record->vars);
    clauses.append_clauses_iteration(record->clauses);
}

std::uint64_t constraint_metric::total_duration() const {
    // Summed in microseconds and converted only by the callers. Since each stage is rounded down
    // on its own, the total can exceed the sum of the printed stages: two stages of 1500
    // microseconds print as 1 and 1, the total as 3.
    return generated_ast + check_ast + generated_foralls + generated_templates + generated_offsets +
           generated_constraints;
}

void constraint_metric::fill_tree(bst_ptree& tree) const {
    // The level belongs to the store, not to the constraint. Without a parent store it is none,
    // which here and in fill_csv serves as the level for a metric that stands alone. The
    // comparisons below rely on the numeric order of the enumerators.
    const metrics_level level = parent_store != nullptr ? parent_store->level : metrics_level::none;
    if (level >= metrics_level::generation_info) {
        tree.set_int64("id", static_cast<int>(id));
        tree.set_string("constraint", constraint);
        tree.set_string("foralls", foralls);
    }
    if (level >= metrics_level::generation_detail) {
        tree.set_int64("common_clauses", clauses.calc_all_clauses_sum());
        tree.set_int64("common_extra_vars", vars.extra_vars());
    }
    if (level >= metrics_level::generation_info) {
        bst_ptree duration;
        duration.set_int64("check_ast", ms32(check_ast));
        duration.set_int64("generated_ast", ms32(generated_ast));
        duration.set_int64("generated_foralls", ms32(generated_foralls));
        duration.set_int64("generated_templates", ms32(generated_templates));
        duration.set_int64("generated_offsets", ms32(generated_offsets));
        duration.set_int64("generated_constraints", ms32(generated_constraints));
        duration.set_int64("total", ms32(total_duration()));
        tree.add_child("duration_ms", duration);
        bst_ptree var_metrics;
        vars.fill_tree(var_metrics);
        tree.add_child("var_metrics", var_metrics);
        bst_ptree clause_metrics;
        clauses.fill_tree(clause_metrics);
        tree.add_child("clause_metrics", clause_metrics);
    }
    if (level >= metrics_level::debug) {
        bst_ptree ast;
        set_text_node(ast, "lexical_ast", lexical_ast);
        set_text_node(ast, "logical_ast", logical_ast);
        set_text_node(ast, "logical_ast_short", logical_ast_short);
        tree.add_child("ast", ast);
        bst_ptree templ;
        set_text_node(templ, "template_non_simply", template_non_simply);
        set_text_node(templ, "template", template_text);
        tree.add_child("template", templ);
        // An empty list gets no key at all, so a reader of the JSON text has to expect
        // "iteration", and likewise "ineqs", to be absent.
        if (!iterations.empty()) {
            bst_ptree list;
            for (const auto& record : iterations) {
                bst_ptree item;
                record->fill_tree(item);
                list.push_back(item);
            }
            tree.add_child("iteration", list);
        }
    }
    if (level >= metrics_level::deep_debug && !ineqs.empty()) {
        bst_ptree list;
        for (const auto& record : ineqs) {
            bst_ptree item;
            record->fill_tree(item);
            list.push_back(item);
        }
        tree.add_child("ineqs", list);
    }
}

void constraint_metric::fill_csv(std::string& text, const zb_vector<int>& sizes) const {
    const metrics_level level = parent_store != nullptr ? parent_store->level : metrics_level::none;
    // The conditions and their order mirror create_header. The detail fields stand between two
    // groups of the info level, which is why that level is tested twice; a field added here needs
    // its name at the same place there.
    if (level >= metrics_level::generation_info) {
        field_u64(text, id);
        field(text, constraint);
        field(text, foralls);
        field_u64(text, total_duration() / 1000);
    }
    if (level >= metrics_level::generation_detail) {
        field(text, std::to_string(clauses.calc_all_clauses_sum()));
        field_int(text, vars.extra_vars());
    }
    if (level >= metrics_level::generation_info) {
        // Here generated_ast comes before check_ast, as in the header, while the JSON tree stores
        // them the other way round.
        for (const std::uint64_t d : {generated_ast, check_ast, generated_foralls, generated_templates,
                                      generated_offsets, generated_constraints})
            field_u64(text, d / 1000);
        clauses.fill_csv(text, sizes);
        vars.fill_csv(text);
    }
}

// ---- store ----------------------------------------------------------------

namespace {

metrics_level level_from_params(bool& to_file, bool& to_log) {
    // Without a root or parameter manager the two flags are not assigned, and the level is none.
    if (current_root() == nullptr || current_root()->param_manager() == nullptr) return metrics_level::none;
    to_file = encoder_param::get_bool(encoder_param::metrics_to_file);
    to_log = encoder_param::get_bool(encoder_param::metrics_to_log);
    return get_metrics_level_from_string(encoder_param::get_string(encoder_param::metrics_log_level));
}

}  // namespace

// The flags are filled through references while level is being initialised. They have to be
// declared before level in the class, or their own initialisation would come later and overwrite
// the values read here.
metrics_store::metrics_store() : level(level_from_params(metrics_to_file, metrics_to_log)) {}

std::uint64_t metrics_store::create_constraint_metric(const std::string& constraint, const std::string& foralls) {
    // The id is the position in the vector, and get_constraint_metric uses it as an index. Records
    // must therefore stay in place and may only be added at the end.
    const std::uint64_t new_id = constraints.size();
    // The metric is given this store, whose level fill_tree and fill_csv read through
    // parent_store, so the store has to be alive whenever a metric is written out.
    auto metric = std::make_shared<constraint_metric>(constraint, foralls, this);
    metric->id = new_id;
    constraints.push_back(std::move(metric));
    ++common.number_of_constraints;
    return new_id;
}

std::uint64_t metrics_store::create_variable_metric(const std::string& name, const zb_vector<int>& dims) {
    const std::uint64_t new_id = variables.size();
    auto metric = std::make_shared<variable_metric>();
    metric->id = new_id;
    metric->name = name.substr(0, c_name_limit);
    metric->dims = dims;
    // Added in unsigned form, so an overflow wraps instead of being undefined. This total grows as
    // blocks are declared and is not touched by update_constraint_metrics.
    common.business_vars = static_cast<int>(static_cast<std::uint32_t>(common.business_vars) +
                                            static_cast<std::uint32_t>(metric->count()));
    variables.push_back(std::move(metric));
    return new_id;
}

std::shared_ptr<constraint_metric> metrics_store::get_constraint_metric(std::uint64_t id) const {
    // An id that was not given out yields null, which the caller has to check.
    if (id >= constraints.size()) return nullptr;
    return constraints[id];
}

void metrics_store::update_constraint_metrics() {
    // The totals are added to and not cleared first, so a second call would count the same
    // constraints again. Call it once the iteration records have been appended, as later ones
    // would be left out.
    for (const auto& metric : constraints) {
        const constraint_variables_metric& v = metric->vars;
        common.used_business_vars += v.positive_business + v.negative_business;
        common.pb_vars += v.positive_pb + v.negative_pb;
        common.bx_vars += v.positive_bx + v.negative_bx;
        common.number_of_iterations += static_cast<int>(metric->iterations.size());
        for (const auto& [length, count] : metric->clauses.lengths) {
            // Keeps each length once, in the order of first appearance; that order becomes the
            // order of the CSV columns. If one constraint gives lengths 2 and 3 with 10 and 4
            // clauses, and the next gives 1 and 3 with 1 and 6, the list is 2, 3, 1 and the clause
            // total 21.
            if (std::find(common.clauses_sizes.begin(), common.clauses_sizes.end(), length) ==
                common.clauses_sizes.end())
                common.clauses_sizes.push_back(length);
            common.number_of_clauses += count;
        }
    }
    // Uses the sums the loop has just completed, so it has to stay after it.
    common.extra_vars += common.bx_vars + common.pb_vars;
}

void metrics_store::create_header(std::string& text) const {
    if (at_least(metrics_level::generation_info))
        for (const char* name : {"id", "constraint", "foralls", "time_execute"}) field(text, name);
    if (at_least(metrics_level::generation_detail))
        for (const char* name : {"common_clauses", "common_extra_vars"}) field(text, name);
    if (!at_least(metrics_level::generation_info)) return;
    for (const char* name : {"time_generated_ast", "time_check_ast", "time_generated_foralls",
                             "time_generated_templates", "time_generated_offsets", "time_generated_constraints"})
        field(text, name);
    // One column for each collected length; before update_constraint_metrics has run the list
    // lacks the constraints' lengths, and the rows, which use the same list, lack them as well.
    clauses_metric::create_csv_header1(text, common.clauses_sizes);
    constraint_variables_metric::create_csv_header2(text);
    for (const char* name : {"constraints", "iterations", "clauses", "clauses_sizes", "business_vars",
                             "used_business_vars", "extra_vars", "pb_vars", "bx_vars", "start_time", "finish_time",
                             "duration_ms"})
        field(text, name);
}

std::string metrics_store::json_text() {
    bst_ptree root;
    // Below this level neither section is added, and the dump is that of a tree without them.
    if (at_least(metrics_level::generation_info)) {
        bst_ptree list;
        for (const auto& metric : constraints) {
            bst_ptree item;
            metric->fill_tree(item);
            list.push_back(item);
        }
        root.add_child("constraints_info", list);
        bst_ptree summary;
        common.create_tree(summary);
        root.add_child("common_info", summary);
    }
    if (at_least(metrics_level::debug)) {
        bst_ptree blocks;
        // All blocks go into one tree, each under its variable's name.
        for (const auto& metric : variables) metric->fill_tree(blocks);
        root.add_child("variables", blocks);
    }
    std::string text;
    root.get_dump(text);
    return text;
}

std::string metrics_store::csv_text() {
    std::string text;
    text.reserve(2048);
    create_header(text);
    text += '\n';
    if (at_least(metrics_level::generation_info) && !constraints.empty()) {
        // The common fields describe the whole run, so they are appended to the first constraint's
        // row only and the rows after it are shorter. Without constraints there is no row to carry
        // them, and the text ends after the header line.
        constraints.front()->fill_csv(text, common.clauses_sizes);
        common.create_csv(text);
        text += '\n';
        for (std::size_t k = 1; k < constraints.size(); ++k) {
            constraints[k]->fill_csv(text, common.clauses_sizes);
            text += '\n';
        }
    }
    return text;
}

namespace {
// Writes `text` to `path` through the root's file-system service; false when
// there is no root or service, or the write fails.
bool write_through_root(const std::string& path, const std::string& text) {
    // The root and its file system are tested before use, so saving without a running root returns
    // false instead of dereferencing null.
    global_root* root = global_root::s_instance;
    return root != nullptr && root->file_system() != nullptr && root->file_system()->write_str_to_file(path, text);
}
}  // namespace

bool metrics_store::save_json(const std::string& path) {
    events::timer watch;
    watch.start();
    ZB_LOG_TO(encd, info, "Start generate metrics tree.");
    // The level shapes only the text: even with none, a file is written.
    const std::string text = json_text();
    ZB_LOG_TO(encd, info, "End generate metrics tree, time: %s", events::duration_text(watch.elapsed_us()));
    const bool written = write_through_root(path, text);
    // The timer has run on since before the text was built, so the time logged below covers
    // building and writing together, while the one above covers building alone.
    watch.stop();
    if (written)
        ZB_LOG_TO(encd, info, "Writing metrics to JSON file <%s> was successful. Elapsed time: %s", path,
                  events::duration_text(watch.elapsed_us()));
    return written;
}

bool metrics_store::save_csv(const std::string& path) {
    events::timer watch;
    watch.start();
    ZB_LOG_TO(encd, info, "Start generate metrics csv.");
    const std::string text = csv_text();
    ZB_LOG_TO(encd, info, "End generate metrics CSV, time: %s", events::duration_text(watch.elapsed_us()));
    // The result decides between the two log messages below and is also returned, so a caller can
    // react without reading the log.
    const bool written = write_through_root(path, text);
    watch.stop();
    if (written)
        ZB_LOG_TO(encd, info, "Writing metrics to CSV file <%s> was successful. Elapsed time: %s", path,
                  events::duration_text(watch.elapsed_us()));
    else
        ZB_LOG_TO(encd, error, "Cannot write data in CSV file: <%s>", path);
    return written;
}

}  // namespace zb::enc
