/*
 * Drives the translation of textual constraints into a CNF or weighted CNF. The public class
 * forwards to formula_encoder_impl, which keeps one compiler per constraint, a variable dictionary
 * shared by them and the resulting clause storage. init_encoder comes first, then variables and
 * constraints are added, then generate_cnf takes the compilers through seven stages: parsing,
 * checking, foralls, templates, offsets, constraints and storage. Five stages may spread over a
 * thread pool; offsets and storage go through the constraints one by one in order. A constraint
 * that fails is marked and counted while the others go on.
 */
#include "encoder/formula/formula_encoder.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <mutex>
#include <thread>

#include "core/base/time.h"
#include "encoder/formula/ast/bst_ptree.h"
#include "core/services/log.h"
#include "encoder/formula/metrics/metrics_store.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"

namespace zb::enc {

namespace {

unsigned hardware_threads() {
    // The standard lets the count be 0 when it is unknown; 1 keeps the limit in run_stage from
    // reducing the workers to none.
    const unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1U : count;
}

std::string duration_text(std::uint64_t microseconds) {
    const double t = static_cast<double>(microseconds);
    if (t / 1000 / 1000 / 60 > 3) return ssb("%.3f (%s)", t / 1000 / 1000 / 60, "min").c_str();
    if (t / 1000 / 1000 > 1) return ssb("%.3f (%s)", t / 1000 / 1000, "sec").c_str();
    if (t / 1000 > 1) return ssb("%.3f (%s)", t / 1000, "ms").c_str();
    return ssb("%.3f (%s)", t, "mks").c_str();
}

// True when the text is valid UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned c = s[i];
        // The lead byte sets the sequence length, the first payload bits and the smallest code
        // point that needs this length; a smaller result is an overlong form.
        std::size_t len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) { ++i; continue; }
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC grows from 0x2 over 0x82 to 0x20AC,
            // which is above the three-byte minimum of 0x800.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

}  // namespace

namespace util {

bool append_text_to_file(const std::string& file_name, const std::string& text) {
    // An empty file name is how the constraint dumps are switched off, so this returns without a
    // message.
    if (file_name.empty() || text.empty()) return false;
    global_root* root = global_root::s_instance;
    if (root == nullptr || root->file_system() == nullptr) return false;
    // Compilers of several pool tasks append to the same debug files.
    static std::mutex append_lock;
    const std::lock_guard<std::mutex> hold(append_lock);
    // The file handle is declared after the lock and therefore goes first, so the next writer
    // opens the file only once this one is done with it.
    auto file = root->file_system()->open_append_file(file_name);
    if (!file) {
        ZB_LOG_TO(encd, warning, "Failed to open file <%s> for writing", file_name);
        return false;
    }
    if (file->write_buf(text.data(), text.size()) < text.size()) {
        ZB_LOG_TO(encd, error, "Cannot write data in file: <%s>", file_name);
        return false;
    }
    return true;
}

}  // namespace util

class formula_encoder_impl {
public:
    bool force_wcnf_mode = false;
    bool show_expression = false;
    bool clear_compiles_after_generation = true;
    bool multithreading_auto = true;
    // "encd.debug_mode_use", or a debug build: extra messages and checks.
    bool debug_mode = false;
    std::uint32_t stage_number = 0;
    // Thread counts as configured; generate_cnf may raise three of them in automatic mode, and
    // run_stage limits them to the hardware.
    std::uint32_t generate_ast_threads = 1;
    std::uint32_t checking_ast_threads = 1;
    std::uint32_t generate_forall_threads = 1;
    std::uint32_t generate_template_threads = 1;
    std::uint32_t generate_constraint_threads = 1;
    std::string model_name;
    // The position in this list is the index given to each compiler, and generate_offsets numbers
    // auxiliaries in this order.
    std::vector<std::shared_ptr<compiler>> compilers;
    std::shared_ptr<var_dictionary> dictionary;
    std::shared_ptr<sat::wcnf_storage> storage;
    // Literals from the caller that build_cnf_storage adds as unit clauses and
    // check_another_witness compares with `witness`.
    std::vector<int> another_witness;
    std::vector<int> witness;
    compiler_init_param compiler_params;
    // Both names stay empty while their settings are off, which makes append_text_to_file skip the
    // writing.
    std::string hard_constr_file;
    std::string soft_constr_file;
    // Texts refused when they were added (invalid UTF-8), counted as failures.
    std::size_t refused_texts = 0;
    // Kept apart from the compilers because generate_cnf may clear them before the caller asks.
    std::size_t failed_count = 0;
    // Metrics of the run; empty when the metrics level is "none". Each
    // compiler holds the id of its constraint's metric.
    std::shared_ptr<metrics_store> metrics;

    bool init_params();
    // The metric of compiler k when the store records at `wanted` or above.
    std::shared_ptr<constraint_metric> metric_for(std::size_t k, metrics_level wanted) const;
    void record_duration(std::uint32_t stage, std::size_t k, std::uint64_t microseconds) const;
    void record_results();
    std::shared_ptr<compiler> add_base_constraint(type_expr kind, const std::string& expression, const std::string& foralls);
    void run_stage(std::uint32_t stage, std::uint32_t threads, const char* prefix,
                   const std::function<void(compiler&)>& work);
    // The stages of one generation, in the order they run.
    void parse_all_python_constraint();
    void check_all_python_constraint();
    void compile_foralls();
    void compile_templates();
    void generate_offsets();
    void generate_constraints();
    void build_cnf_storage();
    bool generate_cnf();
};

// Reads the settings once, so a change in the parameter store takes effect at the next
// init_encoder. The caller has already made sure that the global root exists.
bool formula_encoder_impl::init_params() {
    global_root* root = global_root::s_instance;
    const std::string log_file = root->log_manager() != nullptr ? root->log_manager()->get_log_file_name() : std::string();
    const bool hard_file = encoder_param::get_bool(encoder_param::hard_constr_to_file);
    const bool soft_file = encoder_param::get_bool(encoder_param::soft_constr_to_file);
    show_expression = encoder_param::get_bool(encoder_param::show_expression);
    clear_compiles_after_generation = encoder_param::get_bool(encoder_param::clear_compiles_after_generat);
    multithreading_auto = encoder_param::get_bool(encoder_param::multithreading_auto);
    debug_mode = encoder_param::get_bool(encoder_param::debug_mode_use) ||
                 (root->param_manager() != nullptr && root->param_manager()->is_debug_build());
    generate_ast_threads = encoder_param::get_uint(encoder_param::generate_ast_threads);
    checking_ast_threads = encoder_param::get_uint(encoder_param::checking_ast_threads);
    generate_forall_threads = encoder_param::get_uint(encoder_param::generate_forall_threads);
    generate_template_threads = encoder_param::get_uint(encoder_param::generate_template_threads);
    generate_constraint_threads = encoder_param::get_uint(encoder_param::generate_constraint_threads);
    // The dump files are named after the log file, so asking for one without a log name makes the
    // initialisation fail.
    if ((hard_file || soft_file) && log_file.empty()) {
        ZB_LOG_TO(encd, warning, "Log file name is empty! Unable to create file name for hard or soft constraints.");
        return false;
    }
    hard_constr_file = hard_file ? log_file + "_hard_constr.txt" : std::string();
    soft_constr_file = soft_file ? log_file + "_soft_constr.txt" : std::string();
    compiler_params.fill_from_param_mng();
    return true;
}

// Creates the compiler of one constraint and appends it. A text that is not valid UTF-8 is still
// appended, marked as failed, so that generate_cnf counts it and reports the run as incomplete.
std::shared_ptr<compiler> formula_encoder_impl::add_base_constraint(type_expr kind, const std::string& expression,
                                                                    const std::string& foralls) {
    if (show_expression) {
        ZB_LOG_TO(encd, notice, "expression: %s", expression);
        ZB_LOG_TO(encd, notice, "   foralls: %s", foralls);
    }
    auto item = std::make_shared<compiler>(kind);
    item->set_metrics_store(metrics);
    item->save_var_dict(dictionary);
    // The size before push_back is the new item's own position, 0 for the first.
    item->init(compilers.size(), compiler_params);
    item->set_expr_info({expression, foralls});
    if (!valid_utf8(expression) || !valid_utf8(foralls)) item->set_failure("the constraint text is not valid UTF-8");
    compilers.push_back(item);
    // record_results reads the parse text and the inequality records after the stages, so they
    // have to be requested before parsing.
    if (metrics && metrics->at_least(metrics_level::generation_info)) {
        item->set_keep_parse_text(true);
        item->set_keep_inequalities(true);
    }
    if (metrics && metrics->at_least(metrics_level::generation_info))
        item->set_constraint_metric_id(metrics->create_constraint_metric(expression, foralls));
    return item;
}

// Applies `work` to each compiler, in place or on the pool, and returns only when all are done, so
// the next stage finds complete results. A failure does not stop the run: it is recorded in the
// compiler, and the later stages still follow.
void formula_encoder_impl::run_stage(std::uint32_t stage, std::uint32_t threads, const char* prefix,
                                     const std::function<void(compiler&)>& work) {
    stage_number = stage;
    // Never more workers than the machine has threads.
    threads = std::min(std::max(threads, 1U), hardware_threads());
    // An exception is caught inside the task, so it marks one constraint as failed and leaves the
    // others and the pool thread running. The duration is recorded only when the work returns
    // normally.
    auto guarded = [this, &work, stage](compiler& item, std::size_t k) {
        const std::uint64_t began = get_system_time();
        try {
            work(item);
            record_duration(stage, k, get_system_time() - began);
        } catch (const std::exception& e) {
            item.set_failure(std::string("exception: ") + e.what());
        } catch (...) {
            item.set_failure("unknown exception");
        }
    };
    threads::i_qthread_pool* pool = nullptr;
    global_root* root = global_root::s_instance;
    // Without a thread manager, or with one thread, the pool stays null and the compilers run one
    // after another on the calling thread.
    if (threads > 1 && root != nullptr && root->thread_manager() != nullptr) pool = root->thread_manager()->pool();
    const std::uint64_t start = get_system_time();
    std::uint64_t completed = 0;
    if (pool == nullptr || compilers.empty()) {
        for (std::size_t k = 0; k < compilers.size(); ++k) guarded(*compilers[k], k);
        threads = 1;
    } else {
        pool->init(threads, "");
        for (std::size_t k = 0; k < compilers.size(); ++k) {
            std::shared_ptr<compiler> item = compilers[k];
            // The task holds its own reference to the compiler and a copy of `guarded`, but that
            // copy still refers to the caller's `work`; this holds because wait_all comes before
            // the return.
            pool->add_task(prefix + std::to_string(k), [item, guarded, k]() { guarded(*item, k); });
        }
        pool->start();
        pool->wait_all();
        completed = pool->get_completed_task_count();
    }
    const std::size_t n = compilers.size();
    const std::string took = duration_text(get_system_time() - start);
    const int t = static_cast<int>(threads);
    const auto done = static_cast<std::size_t>(completed);
    // Counts the compilers for which the given flag method returns true; stages 1 and 2 print ok
    // only when that count equals the number of constraints.
    const auto count = [this](bool (compiler::*flag)() const) {
        int c = 0;
        for (const auto& item : compilers)
            if (((*item).*flag)()) ++c;
        return c;
    };
    switch (stage) {
        case 1: {
            const int parsed = count(&compiler::check_formulas);
            ZB_LOG_TO(encd, info,
                      "[%d]         AST generation completed (items = %d): parsing of all python constraints "
                      "completed [%s]. {threads = %d (%zd)} Duration = %s",
                      1, parsed, static_cast<std::size_t>(parsed) == n ? "ok" : "fail", t, done, took);
            break;
        }
        case 2: {
            const int checked_count = count(&compiler::ast_checked);
            ZB_LOG_TO(encd, info,
                      "[%d]       AST verification completed (items = %d): [%s]. {threads = %d (%zd)} Duration = %s", 2,
                      checked_count, static_cast<std::size_t>(checked_count) == n ? "ok" : "fail", t, done, took);
            break;
        }
        case 3: {
            int non_empty = 0;
            for (const auto& item : compilers)
                if (!item->get_forall_ranges().empty()) ++non_empty;
            ZB_LOG_TO(encd, info,
                      "[%d]     Foralls generation completed (items = %zd). Non-empty foralls = %d. {threads = %d "
                      "(%zd)} Duration = %s",
                      3, n, non_empty, t, done, took);
            break;
        }
        case 4:
            ZB_LOG_TO(encd, info, "[%d]   Templates generation completed (items = %zd). {threads = %d (%zd)} Duration = %s",
                      4, n, t, done, took);
            break;
        default:
            ZB_LOG_TO(encd, info, "[%d] Constraints generation completed (items = %d). {threads = %d (%zd)} Duration = %s",
                      static_cast<int>(stage), static_cast<int>(n), t, done, took);
            break;
    }
}

// Gives each constraint the sum of the offset() values of those before it, so that their auxiliary
// numbers do not overlap. If the first two report 5 and 3, the second starts at 5 and the third at
// 8. The first keeps its initial offset.
void formula_encoder_impl::generate_offsets() {
    stage_number = 5;
    if (compilers.empty()) return;
    const std::uint64_t start = get_system_time();
    const std::size_t n = compilers.size();
    int last = 0;
    // Wider than the int offsets, so that a sum beyond their range can be seen instead of
    // wrapping.
    std::int64_t base = 0;
    // The last value is not added, since no constraint follows it; this also keeps n - 1 above
    // zero in the percentage.
    for (std::size_t k = 0; k + 1 < compilers.size(); ++k) {
        const std::uint64_t began = get_system_time();
        base += compilers[k]->offset();
        record_duration(5, k + 1, get_system_time() - began);
        // Progress in whole percent, logged only when it grows.
        const int g = static_cast<int>(static_cast<float>(k) / static_cast<float>(n - 1) * 100.0F);
        // With 5 constraints the steps are 0, 25, 50 and 75, and the 0 is not logged.
        if (g > last) {
            last = g;
            ZB_LOG_TO(encd, info, "%d %%", g);
        }
        if (base > std::numeric_limits<int>::max()) {
            compilers[k + 1]->set_failure("the auxiliary variables of all constraints exceed the 32-bit range");
            continue;
        }
        compilers[k + 1]->set_offset_bx(static_cast<int>(base));
    }
    ZB_LOG_TO(encd, info, "[%d]     Offsets generation completed (items = %zd). Duration = %s", 5, n,
              duration_text(get_system_time() - start));
}

// Collects the literals of the compilers into one new storage. Targets and failed constraints are
// left out, which is why a run with failures has incomplete clauses.
void formula_encoder_impl::build_cnf_storage() {
    stage_number = 7;
    const std::uint64_t start = get_system_time();
    if (debug_mode && dictionary &&
        (!dictionary->mapping->build_inverse_map() || !dictionary->mapping->check_inverse_map()))
        ZB_LOG_AS(encd, warning, "build_cnf_storage", "Invalid inverse map in var dictionary");
    storage = std::make_shared<sat::wcnf_storage>();
    storage->set_model_name(model_name);
    // Holds the clause being read and is emptied at each 0, so a literal list has to end with a 0;
    // otherwise its rest would run into the next constraint.
    std::vector<int> clause;
    for (const auto& item : compilers) {
        if (item->get_type() == type_expr::target || item->failed()) continue;
        const std::vector<int>& lits = item->get_result_lits();
        const bool soft = item->get_type() == type_expr::soft;
        const double w = static_cast<double>(item->get_weight());
        for (const soft_unit& unit : item->get_soft_units()) storage->add_soft_clause(zb_vector<int>{unit.literal}, unit.weight);
        for (const int lit : lits) {
            // The list is flat with 0 as the end mark: 3 -5 0 7 0 holds the clauses {3, -5} and
            // {7}.
            if (lit != 0) {
                clause.push_back(lit);
                continue;
            }
            if (soft) {
                // An empty soft clause, or one without a positive weight, is dropped.
                if (w > 0 && !clause.empty()) storage->add_soft_clause(zb_vector<int>(clause.begin(), clause.end()), w);
            } else {
                // Sorting by variable number does not change the meaning of a clause; {-5, 3} is
                // stored as 3 -5 0.
                std::sort(clause.begin(), clause.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
                // An empty hard clause stays: it marks an unsatisfiable constraint.
                for (const int l : clause) storage->add_int(l);
                storage->add_int(0);
            }
            clause.clear();
        }
    }
    const std::int64_t business = static_cast<std::int64_t>(dictionary->business_count());
    for (const int lit : another_witness) {
        // Only business variables are fixed, since auxiliary numbers start at the business count:
        // with a count of 10, literals from 1 to 9 in either sign become unit clauses. Widening
        // before abs keeps the smallest int from overflowing.
        if (std::abs(static_cast<std::int64_t>(lit)) < business && lit != 0) {
            storage->add_int(lit);
            storage->add_int(0);
        }
    }
    // Both totals are read from what the storage received, so they have to be set after the last
    // clause, witness units included.
    storage->set_variable_count(storage->get_received_variable_max_value());
    storage->set_clause_count(storage->get_received_clause_count());
    ZB_LOG_TO(encd, info, "[%d] CNF storage generation completed (items = %zd): max vars = %zd. Duration = %s", 7,
              compilers.size(), static_cast<std::size_t>(storage->get_received_variable_max_value()),
              duration_text(get_system_time() - start));
}

// A null result tells the callers to record nothing, for instance because metrics are off, the
// level is too low or the index is past the list.
std::shared_ptr<constraint_metric> formula_encoder_impl::metric_for(std::size_t k, metrics_level wanted) const {
    if (!metrics || !metrics->at_least(wanted) || k >= compilers.size()) return nullptr;
    return compilers[k]->get_constraint_metric();
}

void formula_encoder_impl::record_duration(std::uint32_t stage, std::size_t k, std::uint64_t microseconds) const {
    // The offsets stage is recorded from the detail level on.
    const auto metric = metric_for(k, stage == 5 ? metrics_level::generation_detail : metrics_level::generation_info);
    if (!metric) return;
    switch (stage) {
        case 1: metric->generated_ast = microseconds; break;
        case 2: metric->check_ast = microseconds; break;
        case 3: metric->generated_foralls = microseconds; break;
        case 4: metric->generated_templates = microseconds; break;
        case 5: metric->generated_offsets = microseconds; break;
        case 6: metric->generated_constraints = microseconds; break;
        default: break;
    }
}

// Copies the texts and counts kept by the compilers into the metrics. It has to run while the
// compilers still exist, before generate_cnf clears them.
void formula_encoder_impl::record_results() {
    for (std::size_t k = 0; k < compilers.size(); ++k) {
        const auto metric = metric_for(k, metrics_level::generation_info);
        if (!metric) continue;
        metric->lexical_ast = compilers[k]->get_parse_text();
        metric->ineqs = compilers[k]->get_inequality_records();
        // The tree may be absent, for example after a failed parse; its dumps are then skipped.
        if (const auto& made = compilers[k]->get_mission(); made && made->expression_statement) {
            bst_ptree full;
            made->expression_statement->fill_tree(full);
            if (!full.get_dump(metric->logical_ast)) metric->logical_ast.clear();
            bst_ptree compact;
            made->expression_statement->fill_short_tree(compact);
            if (!compact.get_dump(metric->logical_ast_short)) metric->logical_ast_short.clear();
        }
        if (metrics->at_least(metrics_level::debug)) {
            metric->template_non_simply = compilers[k]->template_text();
            metric->template_text = metric->template_non_simply;
        }
        auto record = std::make_shared<constraint_iteration_metric>();
        compilers[k]->count_results(record->clauses, record->vars);
        metric->append_iteration_metric(record);
    }
}

void formula_encoder_impl::parse_all_python_constraint() {
    run_stage(1, generate_ast_threads, "parse_py_constraint_thread_", [](compiler& c) { c.parse_python_constraint(); });
}

void formula_encoder_impl::check_all_python_constraint() {
    run_stage(2, checking_ast_threads, "check_py_constrain_thread_", [](compiler& c) { c.check_ast(); });
}

void formula_encoder_impl::compile_foralls() {
    run_stage(3, generate_forall_threads, "compile_foralls_thread_", [](compiler& c) { c.generate_foralls(); });
}

void formula_encoder_impl::compile_templates() {
    run_stage(4, generate_template_threads, "compile_templates_thread_", [](compiler& c) { c.compile(); });
}

void formula_encoder_impl::generate_constraints() {
    run_stage(6, generate_constraint_threads, "gen_constraint_thread_", [](compiler& c) { c.generate_all_constraints(); });
}

// Runs the stages in their fixed order, each working on what the one before left in the compilers.
// Returns true only when no constraint failed and a storage exists.
bool formula_encoder_impl::generate_cnf() {
    if (!dictionary) {
        ZB_LOG_TO(encd, error, "formula encoder : init_encoder must run before CNF generation.");
        return false;
    }
    ZB_LOG_TO(encd, notice, "formula encoder : CNF generation is starting.");
    if (multithreading_auto) {
        const std::uint64_t n = compilers.size();
        const std::uint64_t h = n / 2;
        std::uint64_t q = 0;
        // Automatic mode looks at the number of constraints: with 20 of them, half is 10, the next
        // power of two is 16 and q is 8. On 12 hardware threads t is max(6, 8) = 8, and the
        // constraint stage gets at least 4. Below four constraints q stays 0 and the hardware
        // decides.
        if (n >= 4) {
            std::uint64_t p = 1;
            while (p < h) p <<= 1;
            q = p / 2;
        }
        const auto t = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(hardware_threads() / 2, q), hardware_threads()));
        // The maximum lets automatic mode raise a configured count but not lower it.
        generate_ast_threads = std::max(generate_ast_threads, t);
        generate_template_threads = std::max(generate_template_threads, t);
        generate_constraint_threads = std::max(generate_constraint_threads, t / 2);
    }
    const std::uint64_t start = get_system_time();
    dictionary->mapping->build_inverse_map();
    // run_stage handles the exceptions of single constraints; one that arrives here concerns the
    // run as a whole, so all constraints are marked as failed.
    try {
        parse_all_python_constraint();
        check_all_python_constraint();
        compile_foralls();
        compile_templates();
        generate_offsets();
        generate_constraints();
        build_cnf_storage();
        record_results();
    } catch (const std::exception& e) {
        ZB_LOG_TO(encd, error, "Exception: %s", e.what());
        for (auto& item : compilers) item->set_failure(std::string("exception: ") + e.what());
    } catch (...) {
        ZB_LOG_TO(encd, error, "Unknown exception: %d", 0);
        for (auto& item : compilers) item->set_failure("unknown exception");
    }
    // Counted at this point because the failure flags go away with the compilers that may be
    // cleared below.
    failed_count = refused_texts;
    for (const auto& item : compilers)
        if (item->failed()) ++failed_count;
    if (metrics && metrics->at_least(metrics_level::generation_info)) metrics->update_constraint_metrics();
    if (clear_compiles_after_generation) compilers.clear();
    ZB_LOG_TO(encd, notice, "formula encoder : CNF generation completed. Duration = %s",
              duration_text(get_system_time() - start));
    if (failed_count > 0)
        ZB_LOG_TO(encd, error, "formula encoder : %zd constraint(s) failed; the clauses are incomplete.", failed_count);
    return failed_count == 0 && storage != nullptr;
}

formula_encoder::formula_encoder() : impl(std::make_shared<formula_encoder_impl>()) {}

// Starts with a new, empty dictionary and reads the settings again, so it has to succeed before
// variables are declared.
bool formula_encoder::init_encoder(const std::string& name) {
    if (global_root::s_instance == nullptr) return false;
    impl->model_name = name;
    try {
        impl->dictionary = std::make_shared<var_dictionary>();
    } catch (const std::bad_alloc&) {
        impl->dictionary.reset();
    }
    if (!impl->dictionary) {
        ZB_LOG_TO(encd, error, "Unable to allocate memory for %s", "business_vars or wordbook");
        return false;
    }
    // Declared before any variable of the caller, so it takes the first place in the dictionary.
    // It counts as a business variable, which is why check_another_witness works with the business
    // count less one.
    impl->dictionary->add_new_variable("dummy_var", zb_vector<int>{1});
    if (!impl->init_params()) {
        ZB_LOG_TO(encd, warning, "formula encoder failed to initialize.");
        return false;
    }
    // A new store per initialisation; the constraints kept from before are
    // entered into it again so that their metrics match the new run.
    auto store = std::make_shared<metrics_store>();
    // With level none the pointer stays null, and the tests of `metrics` elsewhere then skip the
    // recording.
    impl->metrics = store->level != metrics_level::none ? store : nullptr;
    for (const auto& item : impl->compilers) {
        item->set_metrics_store(impl->metrics);
        if (impl->metrics) {
            item->set_keep_parse_text(true);
            item->set_keep_inequalities(true);
            const expression_info& info = item->get_expr_info();
            item->set_constraint_metric_id(impl->metrics->create_constraint_metric(info.expression, info.foralls));
        }
    }
    return true;
}

void formula_encoder::set_force_wcnf_mode(bool force) { impl->force_wcnf_mode = force; }
std::string formula_encoder::get_model_name() const { return impl->model_name; }
std::shared_ptr<sat::wcnf_storage> formula_encoder::get_cnf_storage() const { return impl->storage; }
void formula_encoder::set_witness(const zb_vector<int>& witness) { impl->witness.assign(witness.begin(), witness.end()); }
void formula_encoder::set_another_witness(const zb_vector<int>& witness) {
    impl->another_witness.assign(witness.begin(), witness.end());
}

// Returns an empty string on success and the reason for the refusal otherwise. The dictionary
// decides about name and shape, and a metric is created only for an accepted variable.
std::string formula_encoder::create_variables(const std::string& name, const zb_vector<int>& shape) {
    if (!impl->dictionary) {
        const std::string refusal = "formula encoder : init_encoder must run before variables are declared.";
        ZB_LOG_TO(encd, error, "%s", refusal);
        return refusal;
    }
    if (impl->debug_mode) {
        std::string extents;
        for (std::size_t k = 0; k < shape.size(); ++k) extents += (k > 0 ? ", " : "") + std::to_string(shape[k]);
        ZB_LOG_TO(encd, info, "    add new var : %s[%s]", name, extents);
    }
    std::string refusal;
    if (!impl->dictionary->add_new_variable(name, shape, &refusal)) return refusal;
    if (impl->metrics && impl->metrics->at_least(metrics_level::generation_info))
        impl->metrics->create_variable_metric(name, shape);
    return {};
}

std::uint64_t formula_encoder::get_business_var_count() const {
    return impl->dictionary ? impl->dictionary->business_count() : 0;
}

void formula_encoder::append_hard_constraint_str_to_file(const std::string& expression, const std::string& foralls) {
    util::append_text_to_file(impl->hard_constr_file, expression + "\n" + foralls + "\n");
}

// Writes expression, foralls, weight and direction, each starting on a new line. Two special
// weights are written by name; the others are printed as signed numbers, so one above the signed
// 64-bit range appears negative.
void formula_encoder::append_soft_constraint_str_to_file(const std::string& expression, const std::string& foralls,
                                                         std::uint64_t weight, bool minimize) {
    std::string w;
    if (weight == ~0ULL) w = "weight_max";
    else if (weight == 0x7FFFFFFFFFFFFFFFULL) w = "hard_weight";
    else w = std::to_string(static_cast<std::int64_t>(weight));
    util::append_text_to_file(impl->soft_constr_file, expression + "\n" + foralls + "\n" + w + "\n" +
                                                          (minimize ? "min = true" : "min = false") + "\n");
}

void formula_encoder::add_to_file_constraint(const std::string& file, const std::string& expression,
                                             const std::string& foralls) {
    util::append_text_to_file(file, expression + "\n" + foralls + "\n");
}

void formula_encoder::add_constraint(const std::string& expression, const std::string& foralls) {
    impl->add_base_constraint(type_expr::hard, expression, foralls);
}

// A target passes through the same stages as a constraint, but build_cnf_storage adds no clauses
// for it.
void formula_encoder::add_target(const std::string& expression) {
    impl->add_base_constraint(type_expr::target, expression, "Foralls: {}");
}

// Weight and direction are set on the compiler that add_base_constraint has already put in the
// list; build_cnf_storage reads the weight later.
void formula_encoder::add_soft_constraint(const std::string& expression, const std::string& foralls,
                                          std::uint64_t weight, bool minimize) {
    auto item = impl->add_base_constraint(type_expr::soft, expression, foralls);
    item->set_weight(weight);
    item->set_minimize(minimize);
    impl->force_wcnf_mode = true;
}

bool formula_encoder::generate_cnf() { return impl->generate_cnf(); }

// Compares the two witnesses over the business variables. Their full lengths must agree, but
// differing values in the auxiliary part do not matter.
bool formula_encoder::check_another_witness() {
    const std::uint64_t business = get_business_var_count();
    if (impl->witness.size() != impl->another_witness.size()) {
        ZB_LOG_TO(encd, warning, "Count witness cpp != python");
        return false;
    }
    // The test for 0 comes first because business - 1 would wrap in unsigned arithmetic.
    if (business == 0 || impl->witness.size() < business - 1) {
        ZB_LOG_TO(encd, warning, "Number of business var cpp (%zd) > witness cpp size (%zd)",
                  static_cast<std::size_t>(business), impl->witness.size());
        return false;
    }
    if (impl->another_witness.empty()) return true;
    // With a business count of 10 this compares the entries 0 to 8.
    for (std::uint64_t j = 0; j + 1 < business; ++j)
        if (impl->witness[j] != impl->another_witness[j]) {
            ZB_LOG_TO(encd, warning, "Witness python != witness cpp");
            return false;
        }
    return true;
}

// Reads the whole file and hands it to a compiler of its own that is not put in the list, so the
// text adds no clauses to the CNF.
bool formula_encoder::run_print(const std::string& file) {
    if (file.empty()) {
        ZB_LOG_TO(encd, warning, "run print: Eval (python) file name is empty.");
        return false;
    }
    global_root* root = global_root::s_instance;
    auto handle = root != nullptr && root->file_system() != nullptr ? root->file_system()->open_read_file(file) : nullptr;
    if (!handle || handle->get_file_size() == 0) {
        ZB_LOG_TO(encd, warning, "Unable to open and read eval(python) file: <%s>", file);
        return false;
    }
    std::string text(handle->get_file_size(), '\0');
    if (handle->read_buf(text.data(), text.size()) < text.size() || text.empty()) {
        ZB_LOG_TO(encd, warning, "Unable to read all data from eval(python) file: <%s>", file);
        return false;
    }
    if (!valid_utf8(text)) {
        ZB_LOG_TO(encd, warning, "Unable to read all data from eval(python) file: <%s>", file);
        return false;
    }
    compiler temporary(type_expr::hard);
    temporary.save_var_dict(impl->dictionary);
    temporary.init(0, impl->compiler_params);
    return temporary.create_mission(text);
}

// Clears the constraints and clauses but keeps the dictionary, settings and metrics, so new
// constraints can use the variables already declared. The storage is reset in place, which a
// holder of the pointer from get_cnf_storage sees too.
void formula_encoder::reset() {
    if (impl->storage) impl->storage->reset_data();
    impl->compilers.clear();
    impl->another_witness.clear();
    impl->refused_texts = 0;
}

// Writes nothing when the metrics level was none at init_encoder.
void formula_encoder::save_metrics_json(const std::string& file) {
    if (impl->metrics) impl->metrics->save_json(file);
}

void formula_encoder::save_metrics_csv(const std::string& file) {
    if (impl->metrics) impl->metrics->save_csv(file);
}

std::shared_ptr<var_mapping> formula_encoder::get_var_mapping() const {
    return impl->dictionary ? impl->dictionary->mapping : nullptr;
}

// Refers to the last generate_cnf that got past its dictionary test; reset leaves the number
// unchanged.
std::size_t formula_encoder::get_failed_count() const { return impl->failed_count; }

}  // namespace zb::enc
