#include "module/base_factory.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/logs/log_levels.h"
#include "core/services/log.h"
#include "core/services/i_param_manager.h"
#include "core/store/core_params.h"
#include "core/store/param_desc.h"
#include "core/store/param_store.h"
#include "model/cnf_storage.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/wcnf_storage.h"
#include "model/witness_data.h"
#include "model/witness_interpreter.h"
#include "formats/cnf_parser.h"
#include "module/components.h"
#include "module/witness_check.h"
#include "solvers/cdst/facade/parse.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/parse_utils.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"
#include "solvers/ziru/formula/opb_reader.h"
#include "solvers/ziru/formula/wcnf_reader.h"
#include "solvers/ziru/param/ziru_param.h"

namespace zb {

namespace {

constexpr const char* c_module_name = "brisel";

// Set by request_interrupt, possibly from a signal handler.
std::atomic<bool> s_interrupt_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Serialises init, run and stop of all managers of the process: each of
// them may make its root the process-wide one, which the components of a
// running manager read.
std::mutex& activity_mutex() {
    static std::mutex mutex;
    return mutex;
}

// A CNF storage handed over is a model even without clauses: the empty
// formula, which is satisfiable, and a weighted one of soft clauses only is a
// MaxSAT model all the same.
bool is_empty_storage(const std::shared_ptr<sat::cnf_storage>& storage) { return !storage; }

// An LP storage holds a model when it has a column: bounds and an objective
// without any row are a model the LP solvers answer.
bool is_empty_storage(const std::shared_ptr<lp::lp_storage>& storage) {
    return !storage || storage->get_col_count() == 0;
}

// An LP component's OPTIMUM, UNBOUNDED or INFEASIBLE that the verdict held
// to its certificate, of the model itself (not of its relaxation).
bool holds_certified_answer(const algorithm_base& algorithm) {
    const result_status status = algorithm.get_result_status();
    if (status != result_status::optimum && status != result_status::unbounded && status != result_status::infeasible)
        return false;
    const std::shared_ptr<lp::lp_model> model = algorithm.get_lp_model();
    return model != nullptr && model->get_solution_info().certified && !model->get_solution_info().relaxation_answer;
}

}  // namespace

const char* get_algorithm_type_name(algorithm_type type) {
    return logs::get_module_name(get_algorithm_log_module(type));
}

// A manager made while another one works (on another thread, say) leaves
// that one's root the process-wide one: its own becomes it with its init.
base_factory::base_factory() : application(false) { set_app_name(c_module_name); }

base_factory::~base_factory() {
    // This manager's root stays the process-wide one until it is freed, so
    // the services' own shutdown also reaches this manager's log.
    teardown(false);
    formula_encoders.clear();
    witness_interpreter.reset();
    algorithms.clear();
}

bool base_factory::init(const key_map& keys) {
    std::lock_guard<std::mutex> lock(activity_mutex());
    activate();
    const global_root::hold_scope hold(m_root);
    if (m_initialised.load()) {
        ZB_LOG_TO(fctr, warning,
                  "The manager is already initialised: nothing of this init was applied (use set_params).");
        return true;
    }
    if (!main_init()) {
        ZB_LOG_TO(fctr, error, "Unable to main init!");
        return false;
    }
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    if (get_app_name() == c_module_name && params != nullptr) params->set_bool(core_param::py_module_mode, true);
    if (!create_algorithms()) {
        ZB_LOG_TO(fctr, error, "Unable to create algorithms!");
        return false;
    }
    if (algorithms.empty()) {
        ZB_LOG_TO(fctr, error, "No algorithm has been created!");
        return false;
    }
    if (params != nullptr) enc::encoder_param::init_map(*params);
    // What every parameter held before the keys and the file came: a value
    // refused later goes back to it (withdraw_refused_values).
    m_values_before_init = params != nullptr ? params->clone_store([](store::param) { return true; }) : nullptr;
    if (params != nullptr) params->set_refuse_out_of_range(m_refuse_out_of_range);
    const bool applied = init_from_parameters(keys);
    if (params != nullptr) params->set_refuse_out_of_range(false);
    m_parameters_applied.store(applied);
    // A caller that takes the refused values back (withdraw_refused_values)
    // runs with the earlier values; for any other the refused values are
    // named in the log and the manager stays uninitialised, so init can be
    // called again with corrected keys.
    if (!applied && !m_refuse_out_of_range) {
        ZB_LOG_TO(fctr, error, "Parameter values were refused: the manager is not initialised.");
        return false;
    }
    m_initialised.store(true);
    return true;
}

bool base_factory::init_arg(int argc, char** argv) {
    key_map keys;
    stru::parse_cmd_args(argc, argv, keys);
    return init(keys);
}

bool base_factory::create_algorithms() {
    std::lock_guard<std::mutex> results_lock(m_results_mutex);
    m_kept_results.clear();
    bool created = true;
    for (unsigned value = 0; value <= static_cast<unsigned>(algorithm_type::scip); ++value) {
        const auto type = static_cast<algorithm_type>(value);
        std::shared_ptr<algorithm_base> component = create_component(type);
        created = created && component != nullptr;
        if (component) algorithms[type] = std::move(component);
    }
    return created;
}

bool base_factory::set_params(const key_map& keys) { return change_params(keys); }

std::vector<std::string> base_factory::set_params_checked(const key_map& keys) {
    // No lock here: withdraw_refused_values asks the components under it.
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    // Before init the components have registered no parameter: nothing could be set.
    if (params == nullptr || !m_initialised.load())
        return {"the manager is not initialised: call init() before set_params(); nothing was set"};
    // What every parameter held before these keys: a refused value goes back to it.
    m_values_before_init = params->clone_store([](store::param) { return true; });
    params->clear_refused_values();
    params->set_refuse_out_of_range(true);
    change_params(keys);
    params->set_refuse_out_of_range(false);
    std::vector<std::string> texts;
    for (const store::unknown_key& unknown : params->get_unknown_keys())
        texts.push_back(store::unknown_key_text(*params, unknown) + ": nothing was set for it");
    for (std::string& text : withdraw_refused_values()) texts.push_back(std::move(text));
    return texts;
}

bool base_factory::set_params_from_json(const std::string& json_text) { return change_params_from_json(json_text); }

bool base_factory::save_config_file(const std::string& config_file_name, bool show_param_help) {
    if (m_root == nullptr || m_root->param_manager() == nullptr) return false;
    return m_root->param_manager()->save_config_file(config_file_name, show_param_help, {}, true);
}

void base_factory::use_witness_interpreter(bool use) {
    if (m_root != nullptr && m_root->param_manager() != nullptr)
        m_root->param_manager()->set_bool(core_param::witness_interpreter_use, use);
}

std::shared_ptr<enc::formula_encoder> base_factory::create_formula_encoder(const std::string& name) {
    // The encoder reads this manager's parameters through the process-wide root.
    std::lock_guard<std::mutex> lock(activity_mutex());
    activate();
    const global_root::hold_scope hold(m_root);
    auto encoder = std::make_shared<enc::formula_encoder>();
    if (!encoder->init_encoder(name)) {
        ZB_LOG_TO(fctr, error, "Unable to initialize formula encoder <%s>!", name);
        return nullptr;
    }
    formula_encoders[name] = encoder;
    return encoder;
}

std::shared_ptr<enc::formula_encoder> base_factory::get_formula_encoder(const std::string& name) const {
    auto it = formula_encoders.find(name);
    return it != formula_encoders.end() ? it->second : nullptr;
}

bool base_factory::send_common_message(const std::string& text) {
    return send_message_to_queue(get_common_ims_queue_name(), text);
}

bool base_factory::start() { return application::start(); }

void base_factory::stop() {
    // A run on another thread holds the lock until it ends: the request
    // reaches it first, through the control thread, as an interrupt does.
    if (m_run_active.load()) m_stop_requested.store(true);
    teardown(true);
}

void base_factory::teardown(bool restore_current) {
    std::lock_guard<std::mutex> lock(activity_mutex());
    // The closing lines and the parameters read on the way belong to this
    // manager: while another manager's root is the process-wide one they
    // would reach that manager's console and its parameter store.
    global_root* previous = current_root();
    activate();
    {
        const global_root::hold_scope hold(m_root);
        // A run that this stop ended keeps its answers readable: its caller
        // reads them after run() returns, which may be after this teardown.
        const bool keep_results = m_stop_requested.exchange(false);
        std::lock_guard<std::mutex> results_lock(m_results_mutex);
        m_kept_results.clear();
        for (auto& [type, algorithm] : algorithms) {
            if (!algorithm) continue;
            if (keep_results) m_kept_results[type] = results_of(*algorithm);
            algorithm->destroy();
        }
        algorithms.clear();
        witness_interpreter.reset();
        formula_encoders.clear();
        application::stop();
    }
    // The application's stop does nothing while it is already stopped (no run
    // since the last stop); the manager is uninitialised after every stop all
    // the same, so the next init makes new components.
    m_initialised.store(false);
    m_parameters_applied.store(false);
    if (restore_current && previous != m_root) global_root::make_current_if_alive(previous);
}

int base_factory::run() {
    std::lock_guard<std::mutex> lock(activity_mutex());
    activate();
    const global_root::hold_scope hold(m_root);
    // Components made by an init that then failed (a refused parameter value)
    // would run with settings the caller did not ask for.
    if (!m_initialised.load() && !algorithms.empty()) {
        ZB_LOG_TO(fctr, error, "The last init failed: nothing is run until init succeeds.");
        return static_cast<int>(result_status::error);
    }
    if (!start()) return -5;
    return run_all_solvers();
}

std::string base_factory::get_run_blocker() const {
    if (!m_initialised.load()) return "The manager is not initialised: call init() before run().";
    if (!is_empty_storage(m_input_cnf_storage) || !is_empty_storage(m_input_lp_storage) || !m_cnf_file.empty() ||
        !m_lp_file.empty())
        return {};
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    if (params != nullptr && (!params->get_string(core_param::input_cnf_file).empty() ||
                              !params->get_string(core_param::input_lp_file).empty()))
        return {};
    return "The manager has no model: set a CNF or LP file or storage before run().";
}

int base_factory::run_checked() {
    const std::string blocker = get_run_blocker();
    if (blocker.empty()) return run();
    m_interrupted.store(false);
    ZB_LOG_TO(fctr, error, "%s", blocker);
    return static_cast<int>(result_status::error);
}

void base_factory::request_interrupt() noexcept { s_interrupt_requested.store(true); }

bool base_factory::is_interrupt_requested() noexcept { return s_interrupt_requested.load(); }

void base_factory::clear_interrupt() noexcept { s_interrupt_requested.store(false); }

void base_factory::activate() {
    if (m_root == nullptr) return;
    const global_root* current = current_root();
    if (current == nullptr || current->param_manager() != m_root->param_manager()) m_root->make_current();
}

void base_factory::tick() {
    application::tick();
    apply_interrupt();
}

void base_factory::apply_interrupt() {
    const bool signalled = is_interrupt_requested();
    if ((!signalled && !m_stop_requested.load()) || m_interrupted.exchange(true)) return;
    m_stopped_by_request.store(!signalled);
    if (signalled) {
        ZB_LOG_TO(fctr, warning, "Interrupted: the solvers are asked to stop.");
    } else {
        ZB_LOG_TO(fctr, warning, "Stop requested: the solvers are asked to stop.");
    }
    expire_stop_timer();
}

void base_factory::expire_stop_timer() {
    if (events::timer* expiring = m_stop_timer.get()) {
        // Written in an order that never shows a running timer without its
        // limit: start, accumulated time, limit, then the running flag. Two
        // threads that expire it at once leave it expired all the same.
        expiring->start_us = get_system_time();
        expiring->total_us = 0;
        expiring->limit_us = 1;
        expiring->running = true;
    }
}

void base_factory::run_lp_component(lp_run& run, bool beside_others) {
    run.ran = run_component(*run.algorithm);
    if (run.ran && holds_certified_answer(*run.algorithm)) {
        // The first certified answer stops the others; one that ends after
        // it is weighed against it by the winner rule. Alone, it stops none.
        const char* name = get_algorithm_type_name(run.type);
        const char* status = get_lp_result_status_name(run.algorithm->get_result_status());
        if (!beside_others) {
            ZB_LOG_TO(fctr, info, "<%s> answers %s with its certificate.", name, status);
        } else if (!m_ended_by_certificate.exchange(true)) {
            ZB_LOG_TO(fctr, info, "<%s> answers %s with its certificate: the other solvers are stopped.", name, status);
            expire_stop_timer();
        }
        return;
    }
    run.stopped_by_certificate = m_ended_by_certificate.load();
}

void base_factory::run_side_by_side(std::vector<lp_run>& runs) {
    std::vector<std::exception_ptr> failures(runs.size());
    std::vector<std::thread> threads;
    threads.reserve(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        auto body = [this, &runs, &failures, i] {
            try {
                run_lp_component(runs[i], true);
            } catch (...) {
                // The run fails with it, as on the caller's thread: the
                // others need not go on.
                failures[i] = std::current_exception();
                expire_stop_timer();
            }
        };
        try {
            threads.emplace_back(body);
        } catch (const std::system_error&) {
            // No thread to be had: this one runs here, beside those started.
            body();
        }
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

bool base_factory::run_component(algorithm_base& algorithm) {
    // The application's runner answers -1 when set-up failed; otherwise the
    // component's own status (never negative).
    return algorithm.is_enabled() && run_algorithm_solvers(algorithm) >= 0;
}

bool base_factory::get_core_flag(store::param id) const {
    return m_root != nullptr && m_root->param_manager() != nullptr && m_root->param_manager()->get_bool(id);
}

void base_factory::run_components(algorithm_map& contenders, std::vector<lp_run>& lp_runs) {
    apply_interrupt();
    control_thread_run();
    // A component's status counts only when it ran now: one disabled since an
    // earlier run, or whose set-up failed, keeps an old status that must not
    // compete. The SAT-side components one after the other; the LP ones (the
    // types after them) side by side.
    for (auto& [type, algorithm] : algorithms) {
        if (!algorithm || !algorithm->is_enabled()) continue;
        if (!is_sat_algorithm_type(type)) {
            lp_runs.push_back({type, algorithm});
            continue;
        }
        if (m_interrupted.load()) break;
        if (run_component(*algorithm)) contenders.emplace(type, algorithm);
    }
    if (!m_interrupted.load() && lp_runs.size() == 1) {
        run_lp_component(lp_runs.front(), false);
    } else if (!m_interrupted.load() && !lp_runs.empty()) {
        run_side_by_side(lp_runs);
    }
}

void base_factory::end_run(events::i_dispatcher* dispatcher, bool own_timer, const events::timer& timer_before,
                           bool failed) {
    stop_running();
    m_run_active.store(false);
    if (m_root != nullptr && m_root->thread_manager() != nullptr)
        m_root->thread_manager()->waiting_thread_end(m_control_thread_name, true);
    if (own_timer && dispatcher != nullptr) dispatcher->delete_timer("global_timer");
    // A timer the run did not make is given back as it found it when only
    // the run itself expired it (a certified answer, or a component that
    // failed): a later run must not start stopped.
    if (!own_timer && m_stop_timer && (m_ended_by_certificate.load() || failed) && !m_interrupted.load())
        *m_stop_timer = timer_before;
    m_stop_timer.reset();
    // The request is answered by this run.
    if (m_interrupted.load() && !m_stopped_by_request.load()) clear_interrupt();
}

namespace {

// Where the component of `type` writes its solution file: the folder and
// the prefix its parameters name, and whether it writes non-zero values
// only; an empty folder when it writes none.
struct solution_file_setting {
    std::string folder;
    std::string prefix;
    bool non_zero_only = false;
};

solution_file_setting solution_file_of(const store::i_param_manager& params, algorithm_type type) {
    const std::string name = get_algorithm_type_name(type);
    // Not every component writes solution files.
    const store::param folder = params.find_param(name + ".write_solution_dir");
    const store::param prefix = params.find_param(name + ".write_solution_prefix");
    const store::param non_zeros = params.find_param(name + ".solut_only_non_zeros");
    solution_file_setting setting;
    if (folder == 0) return setting;
    setting.folder = params.get_string(folder);
    while (setting.folder.size() > 1 && setting.folder.back() == '/') setting.folder.pop_back();
    if (prefix != 0) setting.prefix = params.get_string(prefix);
    if (non_zeros != 0) setting.non_zero_only = params.get_bool(non_zeros);
    return setting;
}

}  // namespace

void base_factory::keep_answer_file(const std::vector<lp_run>& lp_runs) {
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    const algorithm_type type = m_last_outcome.type;
    if (params == nullptr || m_last_outcome.status == result_status::unknown || is_sat_algorithm_type(type)) return;
    const solution_file_setting winner = solution_file_of(*params, type);
    if (winner.folder.empty()) return;
    const bool shared = std::any_of(lp_runs.begin(), lp_runs.end(), [&](const lp_run& run) {
        if (!run.ran || run.type == type) return false;
        const solution_file_setting other = solution_file_of(*params, run.type);
        return other.folder == winner.folder && other.prefix == winner.prefix;
    });
    auto it = algorithms.find(type);
    if (!shared || it == algorithms.end() || !it->second) return;
    const std::shared_ptr<lp::lp_model> model = it->second->get_lp_model();
    if (!model || !model->is_solution_valid()) return;
    if (model->save_solution(winner.folder, winner.prefix, winner.non_zero_only))
        ZB_LOG_TO(fctr, info, "The solution file in <%s> holds the run's answer, <%s>'s.", winner.folder,
                  get_algorithm_type_name(type));
}

int base_factory::run_all_solvers() {
    // The solvers watch the dispatcher's "global_timer"; an interrupt expires
    // it. One made here is dropped again after the run, so a later run does
    // not start expired.
    m_interrupted.store(false);
    m_stopped_by_request.store(false);
    // A stop() on another thread asks this run to end from now on; one that
    // came before the run belongs to the run that was.
    m_stop_requested.store(false);
    m_run_active.store(true);
    m_stop_timer.reset();
    events::i_dispatcher* dispatcher = m_root != nullptr ? m_root->dispatcher() : nullptr;
    bool own_timer = false;
    if (dispatcher != nullptr) {
        m_stop_timer = dispatcher->find_timer("global_timer");
        if (!m_stop_timer) {
            m_stop_timer = dispatcher->create_timer("global_timer");
            own_timer = true;
        }
    }
    const events::timer timer_before = m_stop_timer ? *m_stop_timer : events::timer{};
    m_last_contenders.clear();
    m_ended_by_certificate.store(false);
    algorithm_map contenders;
    std::vector<lp_run> lp_runs;
    try {
        run_components(contenders, lp_runs);
    } catch (...) {
        // A component that throws ends the run all the same: the control
        // thread joined, the stop timer dropped or given back, so that the
        // next run starts as this one did.
        end_run(dispatcher, own_timer, timer_before, true);
        m_last_outcome = run_outcome{};
        throw;
    }
    for (const auto& [type, algorithm] : contenders) m_last_contenders.push_back(type);
    for (const lp_run& run : lp_runs) {
        if (!run.ran) continue;
        m_last_contenders.push_back(run.type);
        // What a component stopped by another's certificate answers is where
        // the stop found it: only a certified answer of its own competes.
        if (!run.stopped_by_certificate || holds_certified_answer(*run.algorithm)) {
            contenders.emplace(run.type, run.algorithm);
            continue;
        }
        ZB_LOG_TO(fctr, info, "<%s> was stopped by that certificate: its result status %s does not compete.",
                  get_algorithm_type_name(run.type), get_lp_result_status_name(run.algorithm->get_result_status()));
    }
    end_run(dispatcher, own_timer, timer_before, false);

    m_last_outcome = choose_run_outcome(contenders, sat_answer_cost());
    const result_status status = m_last_outcome.status;
    const algorithm_type type = m_last_outcome.type;
    for (const std::string& note : m_last_outcome.notes) ZB_LOG_TO(fctr, warning, "%s", note);
    keep_answer_file(lp_runs);
    // No SAT, MaxSAT or pseudo-Boolean answer goes out on any road without
    // its witness checked against the model's clauses.
    m_witness_failure.clear();
    if (is_sat_algorithm_type(type) && (status == result_status::sat || status == result_status::optimum)) {
        std::string broken;
        try {
            broken = check_sat_answer(type);
        } catch (const std::bad_alloc&) {
            // An answer that cannot be checked is not given out as one.
            broken = "Memory allocation error: the witness could not be checked";
        }
        if (!broken.empty()) {
            ZB_LOG_TO(fctr, error,
                      "The answer of <%s> fails the witness check: %s; result status %d becomes ERROR (%d).",
                      get_algorithm_type_name(type), broken, static_cast<int>(status),
                      static_cast<int>(result_status::error));
            m_last_outcome.status = result_status::error;
            m_witness_failure = broken;
            return static_cast<int>(result_status::error);
        }
        if (m_checked_rows || m_checked_clauses)
            ZB_LOG_TO(fctr, info, "The answer of <%s> passes the witness check against the model's %s.",
                      get_algorithm_type_name(type), m_checked_rows ? "rows" : "clauses");
    }
    if (!get_core_flag(core_param::witness_interpreter_use)) return static_cast<int>(status);
    if (is_sat_algorithm_type(type)) {
        apply_sat_witness_data(status, type);
    } else {
        apply_lp_solution_data(status, type);
    }
    return static_cast<int>(status);
}

namespace {

// The forms of the DIMACS reader that read the model file for `type`: a
// solver told to use its own reader takes those its reader declares.
sat::cnf_leniency reader_leniency(algorithm_type type) {
    if (type == algorithm_type::glcs && !glcs::glcs_param::get_bool(glcs::glcs_param::univ_cnf_parser_use))
        return glcs::c_own_dimacs_forms;
    if (type == algorithm_type::ziru && !omsat::ziru_param::get_bool(omsat::ziru_param::univ_wcnf_parser_use))
        return omsat::c_own_dimacs_forms;
    if (type == algorithm_type::cdst && !cdst::cdst_param::get_bool(cdst::param_id::univ_cnf_parser_use))
        return cdst::c_own_dimacs_forms;
    if (type == algorithm_type::ksat && !kis::ksat_param::get_bool(kis::param_id::univ_cnf_parser_use))
        return kis::c_own_dimacs_forms;
    return {};
}

// The reader that read the model file for `type`, for a message.
std::string solver_reading(algorithm_type type, const char* format) {
    return ssb("<%s>'s %s reading", get_algorithm_type_name(type), format).c_str();
}

}  // namespace

std::string base_factory::cnf_model_file() const {
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    return !m_cnf_file.empty() ? m_cnf_file
           : params != nullptr ? params->get_string(core_param::input_cnf_file)
                               : std::string();
}

std::shared_ptr<sat::cnf_storage> base_factory::read_model_clauses() const {
    if (m_input_cnf_storage) return m_input_cnf_storage;
    const std::string file = cnf_model_file();
    if (file.empty()) return nullptr;
    sat::cnf_parser parser;
    parser.cnf_file = file;
    return parser.parse_cnf_data() ? parser.storage : nullptr;
}

answer_cost_fn base_factory::sat_answer_cost() {
    auto clauses = std::make_shared<std::optional<std::shared_ptr<sat::cnf_storage>>>();
    return [this, clauses](algorithm_type type) -> std::optional<double> {
        if (!clauses->has_value()) *clauses = read_model_clauses();
        const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(clauses->value().get());
        const std::shared_ptr<wit::witness_data> data = get_witness_data(type);
        if (weighted == nullptr || weighted->get_soft_clause_count() == 0 || !data || data->is_empty())
            return std::nullopt;
        std::string failure;
        std::uint64_t whole = 0;
        bool exact = true;
        const double cost = witness_cost(*weighted, data->get_witness(), failure, whole, exact);
        if (!failure.empty()) return std::nullopt;
        return cost;
    };
}

std::string base_factory::check_sat_answer(algorithm_type type) {
    m_checked_clauses.reset();
    m_checked_rows.reset();
    const std::shared_ptr<wit::witness_data> data = get_witness_data(type);
    // A model without variables (only empty soft clauses) has no values.
    if (!data || data->is_empty()) return {};
    std::shared_ptr<sat::cnf_storage> clauses = m_input_cnf_storage;
    if (!clauses) {
        const std::string file = cnf_model_file();
        if (file.empty()) return {};
        // ZIRU told to read OPB read the file as OPB: check it as such.
        if (type == algorithm_type::ziru && omsat::ziru_param::get_int(omsat::ziru_param::wbo_formula_type) != 0)
            return check_pb_answer(file, *data, type);
        sat::cnf_parser parser;
        parser.cnf_file = file;
        parser.leniency = reader_leniency(type);
        const bool read = parser.parse_cnf_data() && parser.storage;
        // The solver's reader read the file, the check's reading refuses it:
        // one of the two readers is wrong, and the answer is no answer.
        if (!read && !parser.lenient_refusal.empty())
            return ssb("%s read the model file <%s>, but the check's DIMACS reading refuses it: %s",
                       solver_reading(type, "DIMACS"), file, parser.lenient_refusal)
                .c_str();
        // A file that is no DIMACS text may be an OPB model: its rows.
        if (!read) return check_pb_answer(file, *data, type, parser.err_desc.c_str());
        clauses = parser.storage;
    }
    m_checked_clauses = clauses;
    std::uint64_t checked = 0;
    std::string broken = find_broken_clause(*clauses, data->get_witness(), checked);
    // A weighted model's answer holds its reported cost too.
    const auto* weighted = dynamic_cast<const sat::wcnf_storage*>(clauses.get());
    if (broken.empty() && weighted != nullptr && weighted->get_soft_clause_count() != 0 && data->has_optimum_value()) {
        std::string cost_text;
        broken = find_wrong_cost(*weighted, data->get_witness(), data->get_optimum_value(), cost_text);
    }
    return broken;
}

std::string base_factory::check_pb_answer(const std::string& file, const wit::witness_data& data, algorithm_type type,
                                          const char* dimacs_error) {
    std::string error;
    // ZIRU's is the one solver's own OPB reader: an OPB model is read again
    // with the forms it declares.
    std::shared_ptr<pb_rows> model = read_pb_rows(file, omsat::c_own_opb_forms, error);
    if (!model) {
        // The solver's reader read the file, the check's reading refuses it:
        // one of the two readers is wrong, and the answer is no answer.
        if (dimacs_error != nullptr)
            return ssb("%s read the model file <%s>, but the check reads it neither as DIMACS (%s) nor as OPB (%s)",
                       solver_reading(type, "model file"), file, *dimacs_error != 0 ? dimacs_error : "see the log",
                       error)
                .c_str();
        return ssb("%s read the model file <%s>, but the check's OPB reading refuses it: %s",
                   solver_reading(type, "OPB"), file, error)
            .c_str();
    }
    m_checked_rows = model;
    std::optional<std::int64_t> objective;
    if (data.has_optimum_value()) objective = data.get_optimum_value();
    std::uint64_t checked = 0;
    return find_broken_row(*model, data.get_witness(), objective, checked);
}

bool base_factory::apply_sat_witness_data(result_status status, algorithm_type type) {
    if (!witness_interpreter) {
        ZB_LOG_TO(fctr, warning, "Witness interpreter not specified (apply SAT).");
        return false;
    }
    const std::shared_ptr<wit::witness_data> data = get_witness_data(type);
    if (!data || data->is_empty()) {
        ZB_LOG_TO(fctr, warning, "Witness data of algorithm <%s>(%d) is empty.", get_algorithm_type_name(type),
                  static_cast<int>(type));
        return false;
    }
    if (status == result_status::unknown) {
        ZB_LOG_TO(fctr, error, "Result code SAT solver is unknown (%d).", static_cast<int>(status));
        return false;
    }
    const bool applied = witness_interpreter->apply_sat_witness(data);
    ZB_LOG_TO(fctr, info,
              "Global witness interpreter uses SAT witness data (vars = %d; result = %d) from <%s>(%d) algorithm (%s).",
              static_cast<int>(data->get_variable_count()), static_cast<int>(status), get_algorithm_type_name(type),
              static_cast<int>(type), applied ? "OK" : "fail");
    return applied;
}

bool base_factory::apply_lp_solution_data(result_status status, algorithm_type type) {
    if (!witness_interpreter) {
        ZB_LOG_TO(fctr, warning, "Witness interpreter not specified (apply LP).");
        return false;
    }
    const std::shared_ptr<lp::lp_storage> input = get_input_lp_storage();
    if (is_empty_storage(input)) {
        ZB_LOG_TO(fctr, warning, "Input LP storage is empty.");
        return false;
    }
    const std::shared_ptr<lp::lp_solution> solution = get_lp_solution(type);
    if (!solution || !solution->is_valid()) {
        ZB_LOG_TO(fctr, warning, "LP solution of algorithm <%s>(%d) is empty or invalid.",
                  get_algorithm_type_name(type), static_cast<int>(type));
        return false;
    }
    if (status == result_status::unknown) {
        ZB_LOG_TO(fctr, error, "Result code from LP solver is unknown (%d).", static_cast<int>(status));
        return false;
    }
    const bool applied = witness_interpreter->apply_lp_solution(input, solution);
    ZB_LOG_TO(fctr, info,
              "Global witness interpreter uses LP solution data (vars = %zd; obj_value = %f; result = %d) from "
              "algorithm <%s>(%d) ---> %s",
              static_cast<std::ptrdiff_t>(solution->get_x_size()), solution->get_objective_value(),
              static_cast<int>(status), get_algorithm_type_name(type), static_cast<int>(type), applied ? "OK" : "Fail");
    return applied;
}

std::vector<std::string> base_factory::check_settings() {
    std::vector<std::string> texts;
    for (refused_setting& refused : refused_settings()) texts.push_back(std::move(refused.reason));
    return texts;
}

std::vector<refused_setting> base_factory::refused_settings() {
    // The components read the values through the process-wide root.
    std::lock_guard<std::mutex> lock(activity_mutex());
    activate();
    const global_root::hold_scope hold(m_root);
    std::vector<refused_setting> refused;
    for (const auto& [type, algorithm] : algorithms) {
        if (!algorithm) continue;
        for (refused_setting& setting : algorithm->check_settings()) refused.push_back(std::move(setting));
    }
    return refused;
}

bool base_factory::restore_value(const std::string& key) {
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    if (params == nullptr || key.empty()) return false;
    const store::param id = params->get_inverse_param(key);
    if (id == 0) return params->forget_config_param(key);
    if (!m_values_before_init) return false;
    const store::param_store& before = *m_values_before_init;
    switch (params->get_param_desc(id).type) {
        case store::value_type::string_type:
            return before.is_value_exist(id, store::value_type::string_type) &&
                   params->set_string(id, before.get_string(id));
        case store::value_type::bool_type:
            return before.is_value_exist(id, store::value_type::bool_type) && params->set_bool(id, before.get_bool(id));
        case store::value_type::int_type:
            return before.is_value_exist(id, store::value_type::int_type) &&
                   params->set_int64(id, before.get_int64(id));
        case store::value_type::double_type:
            return before.is_value_exist(id, store::value_type::double_type) &&
                   params->set_double(id, before.get_double(id));
    }
    return false;
}

std::vector<std::string> base_factory::withdraw_refused_values() {
    std::vector<std::string> texts;
    store::i_param_manager* params = m_root != nullptr ? m_root->param_manager() : nullptr;
    if (params == nullptr) return texts;
    constexpr const char* c_kept = ": it was not applied, the parameter keeps its earlier value";
    // A value that does not read as its type was never stored.
    for (const std::string& text : params->get_refused_values()) texts.push_back(text + c_kept);
    // Copies: restoring a value goes through the store, which may note anew.
    const std::vector<std::string> out_of_range = params->get_out_of_range_values();
    const std::vector<std::string> names = params->get_out_of_range_names();
    for (std::size_t i = 0; i < out_of_range.size(); ++i) {
        const bool restored = i < names.size() && restore_value(names[i]);
        texts.push_back(out_of_range[i] + (restored ? c_kept : ""));
    }
    if (!m_initialised.load()) return texts;
    for (const refused_setting& refused : refused_settings())
        texts.push_back(refused.reason + (restore_value(refused.key) ? c_kept : ""));
    return texts;
}

namespace {

std::shared_ptr<lp::lp_solution> solution_copy(const algorithm_base& algorithm) {
    const std::shared_ptr<lp::lp_model> model = algorithm.get_lp_model();
    return model ? std::make_shared<lp::lp_solution>(model->get_solution()) : nullptr;
}

}  // namespace

base_factory::kept_result base_factory::results_of(const algorithm_base& algorithm) {
    return {algorithm.get_witness_data(), algorithm.get_lp_storage(), solution_copy(algorithm)};
}

const base_factory::kept_result* base_factory::find_kept(algorithm_type type) const {
    auto it = m_kept_results.find(type);
    return it != m_kept_results.end() ? &it->second : nullptr;
}

std::shared_ptr<wit::witness_data> base_factory::get_witness_data(algorithm_type type) const {
    std::lock_guard<std::mutex> results_lock(m_results_mutex);
    if (auto it = algorithms.find(type); it != algorithms.end())
        return it->second ? it->second->get_witness_data() : nullptr;
    const kept_result* kept = find_kept(type);
    return kept != nullptr ? kept->witness : nullptr;
}

std::shared_ptr<lp::lp_storage> base_factory::get_lp_storage(algorithm_type type) const {
    std::lock_guard<std::mutex> results_lock(m_results_mutex);
    if (auto it = algorithms.find(type); it != algorithms.end())
        return it->second ? it->second->get_lp_storage() : nullptr;
    const kept_result* kept = find_kept(type);
    return kept != nullptr ? kept->storage : nullptr;
}

std::shared_ptr<lp::lp_solution> base_factory::get_lp_solution(algorithm_type type) const {
    std::lock_guard<std::mutex> results_lock(m_results_mutex);
    if (auto it = algorithms.find(type); it != algorithms.end())
        return it->second ? solution_copy(*it->second) : nullptr;
    // A copy as well: the caller may change it.
    const kept_result* kept = find_kept(type);
    return kept != nullptr && kept->solution ? std::make_shared<lp::lp_solution>(*kept->solution) : nullptr;
}

void base_factory::log(const std::string& text) {
    ZB_LOG(logs::level_type::info, logs::module_type::pyth, 0, "%s", text);
}

void base_factory::logl(const std::string& text, logs::level_type level) {
    ZB_LOG(level, logs::module_type::pyth, 0, "%s", text);
}

void base_factory::log_py_encoder(const std::string& text, logs::level_type level) {
    ZB_LOG(level, logs::module_type::penc, 0, "%s", text);
}

}  // namespace zb
