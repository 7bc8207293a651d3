#include "solvers/linh/component/linh_algorithm.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "core/base/stru.h"
#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "core/store/param_table.h"
#include "formats/lp_parser_system.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_for_solver.h"
#include "model/lp_storage.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/plps/plps_wrapper.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/pmip/pm_controller.h"

namespace linhg {

namespace {

constexpr int status_code(zb::result_status status) { return static_cast<int>(status); }

// Start and stop readings of one stage, in microseconds.
struct stopwatch {
    std::uint64_t start = 0;
    std::uint64_t stop = 0;
    void begin() { start = stop = zb::get_system_time(); }
    void end() { stop = zb::get_system_time(); }
    std::uint64_t duration() const { return stop >= start ? stop - start : 0; }
};

bool usable(const std::shared_ptr<zb::lp::lp_storage>& storage) { return storage && !storage->is_empty(); }

// No integer, binary or semi-continuous column: the model is an LP (or a QP).
bool floating_only(const zb::lp::lp_storage& storage) {
    return storage.calc_vars_by_type_count(zb::lp::var_type::floating) == storage.get_col_count();
}

const char* sense_text(bool maximise) { return maximise ? "max" : "min"; }

// The gap of the point PLPS's postsolve gives, against the bound the
// reduced model's solve proved (a bound on the model as read): the gap
// printed is never smaller than that point's, and a point farther from the
// bound than the gap tolerances allow is no proven optimum.
zb::result_status hold_gap_to_postsolved_point(zb::lp::lp_model& model, zb::result_status status) {
    zb::lp::lp_solution_info& info = model.solution_info();
    if (!std::isfinite(info.dual_bound)) return status;
    const double objective = model.get_objective_value();
    const double gap = zb::lp::relative_gap(objective, info.dual_bound);
    if (!(gap <= info.solve_gap)) info.solve_gap = gap;
    const double rel_tolerance = linh_param::get_double(linh_param::mip_rel_gap);
    const double abs_tolerance = linh_param::get_double(linh_param::mip_abs_gap);
    const double slack = 1e-9;
    const bool proven = gap <= rel_tolerance + slack || std::fabs(objective - info.dual_bound) <= abs_tolerance;
    if (status != zb::result_status::optimum || proven) return status;
    ZB_LOG_TO(linh, warning,
              "PLPS's postsolved point has the objective %.12g, %g %% from the proven bound %.12g: result status "
              "OPTIMUM becomes FEASIBLE.",
              objective, gap * 100.0, info.dual_bound);
    return zb::result_status::feasible;
}

constexpr const char* c_plps_wrapper = "PLPS wrapper";
constexpr const char* c_pmip_controller = "PMIP controller";
constexpr const char* c_presolved_file_name = "plps";

// Creates one per-run object; empty when memory runs out.
template <typename T>
std::shared_ptr<T> make_or_empty() {
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

// "linh.pmip_use": "true" takes the parallel path, "auto" takes it for a
// MIP, anything else (also "false") the direct path.
bool wants_parallel_path(const std::string& lowered, bool mip) {
    if (lowered == "true") return true;
    if (lowered == "auto") return mip;
    return false;
}

bool is_readable_file(const std::string& name) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    std::ifstream file(name, std::ios::binary);
    return file.good();
}

zb::logs::i_log_manager* log_manager() {
    zb::global_root* root = zb::global_root::s_instance;
    return root != nullptr ? root->log_manager() : nullptr;
}

}  // namespace

// ---- facade

linh_algorithm::linh_algorithm() : zb::algorithm_base(std::make_shared<linh_algorithm_impl>()) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return;
    linh_param::init_map(*root->param_manager());
    // The component runs PLPS itself ("linh.plps_use"), so PLPS's settings
    // must be known also where no plps component registered them.
    zb::store::register_rows_once(*root->param_manager(), plps::plps_param::rows());
}

bool linh_algorithm::is_enabled() const { return is_enable(); }

bool linh_algorithm::is_enable() { return linh_param::get_bool(linh_param::algorithm_enable); }

std::string linh_algorithm::get_name() { return linh_algorithm_impl::get_name(); }

// ---- implementation

linh_algorithm_impl::linh_algorithm_impl() : zb::algorithm_general("LINH") {}

linh_algorithm_impl::~linh_algorithm_impl() = default;

std::string linh_algorithm_impl::get_full_name() const { return "Linear Solver H (LP, MIP, QP, IPM, PDLP)"; }

std::string linh_algorithm_impl::get_lib_version() const { return "1.1.145"; }

std::string linh_algorithm_impl::get_copyright() const { return "LINH linear solver, part of velmar"; }

std::vector<zb::refused_setting> linh_algorithm_impl::check_settings() const {
    std::vector<zb::refused_setting> refused;
    for (refused_option& option : refused_options()) refused.push_back({option.key, std::move(option.reason)});
    // The files the solver reads at the start of its run: one it cannot
    // read would end the run without an answer, as a missing model does.
    for (const auto& [id, kind] :
         {std::pair{linh_param::read_solution_file, "solution"}, std::pair{linh_param::read_basis_file, "basis"},
          std::pair{linh_param::mip_known_point_file, "known point"}}) {
        const std::string file = linh_param::get_string(id);
        if (file.empty() || is_readable_file(file)) continue;
        const std::string key = zb::store::find_row(linh_param::rows(), id)->key;
        refused.push_back({key, "cannot read the " + std::string(kind) + " file <" + file + "> (-" + key + ")"});
    }
    return refused;
}

bool linh_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    m_lp_readers = make_or_empty<zb::kova::lp_parser_system>();
    if (!m_lp_readers) {
        ZB_LOG_TO(linh, error, "Memory allocation error for LP parser system!");
        return false;
    }
    presolver = make_or_empty<plps::plps_wrapper>();
    if (!presolver) {
        ZB_LOG_TO(linh, error, "Memory allocation error for <%s>!", c_plps_wrapper);
        return false;
    }
    controller = make_or_empty<zb::kova::pmip::pm_controller>();
    if (!controller) {
        ZB_LOG_TO(linh, error, "Memory allocation error for <%s>!", c_pmip_controller);
        return false;
    }
    m_lp_model = make_or_empty<zb::lp::lp_model>();
    if (!m_lp_model) {
        ZB_LOG_TO(linh, error, "Memory allocation error for <%s>!", "LP model");
        return false;
    }
    return true;
}

bool linh_algorithm_impl::init() {
    if (!m_lp_readers) {
        ZB_LOG_TO(linh, error, "Parser system is not initialized");
        return false;
    }
    if (!m_lp_readers->init()) {
        ZB_LOG_TO(linh, error, "Parser system initialization error!");
        return false;
    }
    // Each run gets a solver of its own: the solver's run clock, which its
    // time limit is held to, counts on over its solves, and its status,
    // basis and options would carry a stop or an error of the run before
    // into this one.
    wrapper.solver = std::make_shared<linh::linh_solver>(linhg::solver_entries());
    if (!wrapper.init(false) || !wrapper.solver) {
        ZB_LOG_TO(linh, error, "Unable to get LINH solver from LINH wrapper!");
        return false;
    }
    wrapper.set_solver_name("LINH_A");
    pmip_in_use = false;
    m_running.exchange(true);
    return true;
}

void linh_algorithm_impl::destroy() {
    wrapper.clear_solver_model();
    m_lp_readers.reset();
    // The executor belongs to the thread that ran the solve, which is the
    // thread that stops the manager.
    if (executor_made) {
        linh::HgTaskExecutor::stopWorkerThreads(true);
        linh::HgTaskExecutor::globalExecutorHandle().dispose();
        executor_made = false;
    }
    m_running.exchange(false);
}

bool linh_algorithm_impl::load_file_data_to_storage() {
    const std::string name = m_lp_file_name;
    if (name.empty()) {
        ZB_LOG_TO(linh, warning, "{%s} Input LP file name is empty!", get_name());
        return false;
    }
    ZB_LOG_TO(linh, notice, "  input LP file : %s", name);
    stopwatch watch;
    watch.begin();
    if (!linh_param::get_bool(linh_param::use_zb_reader)) {
        // LINH's own readers read the file into the solver; the portfolio's
        // model made of it carries the results.
        const std::shared_ptr<linh::linh_solver> solver = wrapper.solver;
        stopwatch reading;
        reading.begin();
        const bool read = solver && solver->readModel(name) != linh::HgStatus::kError;
        // What the reader tells the user reaches standard error, as the
        // system reader's notes do.
        if (solver)
            for (const std::string& note : solver->getReadNotes()) add_user_note(note);
        reading.end();
        m_foreign.reading += reading.duration();
        if (!read || !hg_zb_converter().read_lp_model_from_hg_model(solver->getModel(), name, *m_lp_model)) {
            ZB_LOG_TO(linh, error, "Load LP model from file failed: file <%s>", name);
            return false;
        }
        m_lp_storage = m_lp_model->get_storage();
        if (m_lp_storage) m_lp_storage->set_file_name(name);
        if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
        record_input_statistics();
    } else if (!load_with_zb_reader(name)) {
        return false;
    }
    watch.end();
    std::string short_name = name;
    zb::stru::get_file_name_from_path(name, short_name);
    ZB_LOG_TO(linh, info, "   loading data : from file <%s> to LP model completed. Duration = %s", short_name,
              zb::duration_text(watch.duration()));
    return true;
}

bool linh_algorithm_impl::load_with_zb_reader(const std::string& name) {
    if (!m_lp_readers) {
        ZB_LOG_TO(linh, error, "Parser system is not initialized");
        return false;
    }
    stopwatch reading;
    reading.begin();
    m_lp_storage = zb::lp::for_solver(m_lp_readers->load_file_data(name, m_read_name_map));
    add_reader_notes();
    reading.end();
    m_foreign.reading += reading.duration();
    if (!m_lp_storage) {
        ZB_LOG_TO(linh, error, "Unable to load data in LP storage from file <%s>", name);
        return false;
    }
    // Of the component's own steps only the parallel MIP looks columns up
    // by name.
    if (!m_read_name_map && !floating_only(*m_lp_storage)) m_lp_storage->build_var_map();
    record_input_statistics();
    if (!m_lp_model->init_from_storage(m_lp_storage, true)) return false;
    if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
    if (!wrapper.set_model_from_lp_model(*m_lp_model)) {
        ZB_LOG_TO(linh, error, "Load model into wrapper from LP storage failed: file <%s>", name);
        return false;
    }
    solver_holds_model = true;
    release_model_matrix();
    return true;
}

void linh_algorithm_impl::release_model_matrix() {
    // PLPS presolves the component's model, and a model with integer or
    // semi-continuous columns may go to the parallel MIP or be settled
    // anew from it; both read its matrix.
    // Crossed input is not solved: its claim is settled on the matrix.
    if (linh_param::get_bool(linh_param::plps_use) || !m_lp_storage || !floating_only(*m_lp_storage) ||
        m_lp_storage->input_infeasible)
        return;
    if (m_lp_model->release_constraint_matrix())
        ZB_LOG_TO(linh, info, "   model matrix : released (the solver holds its own; %zd cells)",
                  m_lp_model->get_cells());
}

void linh_algorithm_impl::record_input_statistics() const {
    if (!m_lp_storage || !linh_param::get_bool(linh_param::saving_statistics)) return;
    ZB_LOG_TO(linh, info, "statistics data : of LP storage has been %s filled in.",
              m_lp_storage->save_input_statistics() ? "successfully" : "unsuccessfully");
}

void linh_algorithm_impl::note_dropped_small_entries() {
    // The solver drops matrix entries of magnitude at most
    // linh.small_matrix_value whose terms cannot pass its feasibility
    // tolerance within their columns' bounds (zb::math::entry_counts): the
    // model it solves is another one, so the user is told on the terminal
    // which rows lose entries, and how many: the entries the solver itself
    // dropped as it took the model, no other.
    const std::shared_ptr<linh::linh_solver> solver = wrapper.solver;
    if (!solver) return;
    const double small = linh_param::get_double(linh_param::small_matrix_value);
    std::map<zb::u64, zb::u64> dropped;  // row -> entries dropped
    for (const int row : solver->getDroppedEntryRows()) ++dropped[static_cast<zb::u64>(row)];
    if (dropped.empty()) return;
    zb::u64 total = 0;
    std::string rows;
    std::size_t listed = 0;
    for (const auto& [row, count] : dropped) {
        total += count;
        if (listed++ < 5)
            rows += zb::ssb("%s<%s> (%llu)", rows.empty() ? "" : ", ", m_lp_storage->get_row_name(row),
                            static_cast<unsigned long long>(count))
                        .c_str();
    }
    if (dropped.size() > 5) rows += ", ...";
    add_user_note(zb::ssb("LINH: %llu matrix entr%s of magnitude at most %g (linh.small_matrix_value) %s dropped, "
                          "which changes the model: in %zu row%s: %s",
                          static_cast<unsigned long long>(total), total == 1 ? "y" : "ies", small,
                          total == 1 ? "is" : "are", dropped.size(), dropped.size() == 1 ? "" : "s", rows)
                      .c_str());
}

bool linh_algorithm_impl::check_storage() {
    if (!usable(m_lp_storage)) {
        ZB_LOG_TO(linh, error, "LP storage is empty: file <%s>", m_lp_file_name);
        return false;
    }
    if (!m_lp_model || m_lp_model->is_empty()) {
        ZB_LOG_TO(linh, error, "LP model is empty: file <%s>", m_lp_file_name);
        return false;
    }
    const std::shared_ptr<linh::linh_solver> solver = wrapper.solver;
    if (!solver) {
        ZB_LOG_TO(linh, error, "Check: %s solver is not initialized!", get_name());
        return false;
    }
    note_dropped_small_entries();
    const linh::HgLp& lp = solver->getLp();
    ZB_LOG_TO(linh, info,
              "checking solver : model has rows = %d, colums = %d, non-zero cells = %d; obj_sense = %s, non-zero obj "
              "coefs = %d (ints = %d)",
              lp.num_row_, lp.num_col_, lp.a_matrix_.numNz(), sense_text(lp.sense_ != linh::ObjSense::kMinimize),
              lp.non_zero_cost_count(false), lp.non_zero_cost_count(true));
    // LINH's writers write the model the solver holds.
    const std::string model_file = linh_param::get_string(linh_param::write_model_file);
    // A file that cannot be written ends the run with its key after the
    // answer, as the solution and statistics files do.
    if (!model_file.empty()) {
        const bool written = solver->writeModel(model_file) != linh::HgStatus::kError;
        for (const std::string& note : solver->getWriteNotes()) add_user_note(note);
        if (!written) {
            ZB_LOG_TO(linh, error, "Write LP model to file failed: file <%s>", model_file);
            add_unwritten_output("model", model_file, "linh.write_model_file");
        }
    }
    const std::string presolved_file = linh_param::get_string(linh_param::write_presolved_model_file);
    if (!presolved_file.empty()) write_presolved_model(presolved_file);
    return true;
}

void linh_algorithm_impl::write_presolved_model(const std::string& file) {
    const std::shared_ptr<linh::linh_solver> solver = wrapper.solver;
    const char* key = "linh.write_presolved_model_file";
    // The solver's presolve on the model it holds; its run presolves anew.
    if (solver->presolve() == linh::HgStatus::kError) {
        add_unwritten_output("presolved model", file, key, "LINH's presolve failed on this model (see the log)");
        return;
    }
    switch (solver->getPresolveStatus()) {
        case linh::HgPresolveStatus::kInfeasible:
            add_unwritten_output("presolved model", file, key, "LINH's presolve found the model infeasible");
            return;
        case linh::HgPresolveStatus::kUnboundedOrInfeasible:
            add_unwritten_output("presolved model", file, key,
                                 "LINH's presolve found the model infeasible or unbounded");
            return;
        default: break;
    }
    if (solver->writePresolvedModel(file) == linh::HgStatus::kError) {
        ZB_LOG_TO(linh, error, "Write presolved LP model to file failed: file <%s>", file);
        add_unwritten_output("presolved model", file, key);
    }
}

int linh_algorithm_impl::finish(zb::result_status status) {
    m_result_status = status;
    return status_code(status);
}

bool linh_algorithm_impl::presolve() {
    if (!m_lp_model) {
        ZB_LOG_TO(linh, error, "Input LP model is empty.");
        return false;
    }
    // With "linh.solve_relaxation" the solver answers the LP relaxation, so
    // PLPS presolves that relaxation, not the MIP.
    presolver->load_from_lp_model(m_lp_model, linh_param::get_bool(linh_param::solve_relaxation));
    stopwatch watch;
    watch.begin();
    // The cycles of an LP keep what maps the solve's duals back too: the
    // certificate of its optimum comes from PLPS's postsolve.
    work_model = presolver->run_presolver(true);
    watch.end();
    m_foreign.plps += watch.duration();
    if (!work_model) {
        ZB_LOG_TO(linh, error, "PLPS presolve failed. Presolve duration = %s", zb::duration_text(watch.duration()));
        return false;
    }
    // A model reduced entirely carries no rows for the solver: the original
    // model is solved instead.
    if (work_model->is_empty()) {
        ZB_LOG_TO(linh, notice, "PLPS presolve left no rows or columns to solve. Presolve duration = %s",
                  zb::duration_text(watch.duration()));
        work_model.reset();
        return false;
    }
    ZB_LOG_TO(linh, notice, "PLPS presolve result  = OK. Presolve duration = %s; solution LP model: %s",
              zb::duration_text(watch.duration()), work_model->get_storage()->to_string_ex());
    return true;
}

bool linh_algorithm_impl::solve() {
    stopwatch watch;
    watch.begin();
    const std::shared_ptr<zb::lp::lp_storage>& storage = work_model->get_storage();
    const bool presolved = storage && storage->get_file_name() == c_presolved_file_name;
    const bool mip = storage && storage->is_mip();
    const std::string lowered = lower_case(linh_param::get_string(linh_param::pmip_use));
    pmip_in_use = wants_parallel_path(lowered, mip);
    ZB_LOG_TO(linh, info, "  LP model type : %s; <pmip_use> parameter = <%s> (starting value = <%s>)",
              mip ? "MIP" : "not MIP", pmip_in_use ? "true" : "false", lowered);
    if (pmip_in_use && !mip) {
        ZB_LOG_TO(linh, info,
                  "Input LP model does not have integer variables; so <pmip_use> parameter will be disabled (false).");
        pmip_in_use = false;
    }
    // The parallel MIP solves linear models: LINH itself refuses an MIQP with
    // its reason.
    if (pmip_in_use && storage->is_objective_quadratic()) {
        ZB_LOG_TO(linh, info,
                  "Input LP model has a quadratic objective; so <pmip_use> parameter will be disabled (false).");
        pmip_in_use = false;
    }
    bool success = false;
    if (pmip_in_use) {
        success = solve_parallel();
    } else if (!(solver_holds_model && work_model == m_lp_model) && !wrapper.set_model_from_lp_model(*work_model)) {
        ZB_LOG_TO(linh, warning, "Unable to set model in LINH wrapper from solution LP model");
        return false;
    } else {
        success = solve_direct();
    }
    watch.end();
    const zb::lp::lp_solution& solution = work_model->get_solution();
    ZB_LOG_TO(linh, info,
              "solution result : %ssolution has %zd values; model objective value = %.9f {obj_sense=%s}; common "
              "solving time = %s",
              presolved ? "presolved " : "", static_cast<std::size_t>(solution.get_x_size()),
              solution.get_objective_value(), sense_text(work_model->get_maximization()),
              zb::duration_text(watch.duration()));
    return success;
}

bool linh_algorithm_impl::solve_parallel() {
    if (linh_param::get_bool(linh_param::pmip_solver_solo_file)) {
        zb::logs::i_log_manager* logs = log_manager();
        if (logs != nullptr) logs->mark_individual_file(zb::logs::module_type::linh);
    }
    auto threads = static_cast<std::uint32_t>(linh_param::get_int64(linh_param::pmip_threads));
    if (threads == 0) {
        threads = zb::user_and_system_info().get_cpu_cores();
        ZB_LOG_TO(linh, info, "Number of MIP threads (LINH) will be set to %d (= CPU cores) <-- due to automatic mode",
                  static_cast<int>(threads));
        zb::global_root* root = zb::global_root::s_instance;
        if (root != nullptr && root->param_manager() != nullptr)
            root->param_manager()->set_int64(linh_param::pmip_threads, static_cast<std::int64_t>(threads));
    }
    zb::kova::pmip::work_desc desc;
    desc.thread_count = threads;
    desc.time_limit = linh_param::get_double(linh_param::time_limit);
    desc.mip_rel_gap = linh_param::get_double(linh_param::mip_rel_gap);
    desc.mip_abs_gap = linh_param::get_double(linh_param::mip_abs_gap);
    desc.gap_threshold = linh_param::get_double(linh_param::pmip_gap_threshold);
    const auto unsigned_value = [](zb::store::param id) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(linh_param::get_int64(id)));
    };
    desc.node_limit = unsigned_value(linh_param::pmip_node_limit);
    desc.iteration_limit = unsigned_value(linh_param::pmip_iteration_limit);
    desc.total_iter_limit = unsigned_value(linh_param::pmip_total_iter_limit);
    desc.mip_log_iter_limit = unsigned_value(linh_param::pmip_mip_log_iter_limit);
    desc.gap_best_use = linh_param::get_bool(linh_param::gap_best_use);
    controller->init(desc);
    // The settings the parallel MIP raised or lowered: the run is not quite
    // the one asked for, and the user is told.
    for (const std::string& note : controller->get_adjustments()) add_user_note("LINH: " + note);
    controller->set_model(work_model);
    set_start_files_aside("the parallel MIP starts from none");
    stopwatch watch;
    watch.begin();
    m_result_status = controller->optimize();
    watch.end();
    m_foreign.solver += watch.duration();
    return m_result_status == zb::result_status::feasible || m_result_status == zb::result_status::optimum ||
           m_result_status == zb::result_status::timeout;
}

bool linh_algorithm_impl::solve_direct() {
    const zb::lp::lp_solution& start = work_model->get_input_solution();
    if (linh_param::get_bool(linh_param::use_warm_start) && start.is_valid()) {
        ZB_LOG_TO(linh, info,
                  "LINH warm start: seeding preliminary solution (X count = %zd, non-zeros = %zd, obj = %.f)",
                  static_cast<std::size_t>(start.get_x_size()), static_cast<std::size_t>(start.calc_non_zero_x_count()),
                  start.get_objective_value());
        if (!wrapper.set_preliminary_solution(start))
            ZB_LOG_TO(linh, warning, "LINH warm start: failed to seed preliminary solution; continuing cold");
    }
    ZB_LOG_TO(linh, info, "LINH time limit : %.3f (sec); presolve = <%s>;",
              linh_param::get_double(linh_param::time_limit), linh_param::get_string(linh_param::presolve));
    // The solve runs on this thread; the executor it may use is made here,
    // with the workers "linh.threads" asks for (0: the solver's own choice,
    // about half the cores), so that the parallel dual gets them. LINH makes
    // the same executor at the start of its run when there is none, so its
    // start counts as the solver's time.
    stopwatch watch;
    watch.begin();
    if (!executor_made) {
        const int threads = static_cast<int>(linh_param::get_int64(linh_param::threads));
        linh::HgTaskExecutor::createGlobal(threads > 0 ? threads : linh::linh_solver::defaultThreadCount());
        executor_made = true;
    }
    // The basis is written after the run by the component, so that a file
    // that cannot be written ends the run with its key after the answer
    // (the solver's own write would turn the whole run into an error).
    const std::string basis_file = linh_param::get_string(linh_param::write_basis_file);
    if (!basis_file.empty()) wrapper.solver->setOptionValue("write_basis_file", std::string());
    read_start_files();
    bool ran = wrapper.run_loaded_model();
    const linh::HgModelStatus ended = wrapper.solver->getModelStatus();
    if (ended == linh::HgModelStatus::kUnknown || ended == linh::HgModelStatus::kSolveError) {
        stopwatch so_far = watch;
        so_far.end();
        ran = solve_again_at_default_tolerances(static_cast<double>(so_far.duration()) / 1000000.0) || ran;
        // Where the simplex takes over, the note waits for its answer.
        if (road_without_answer() && !simplex_takes_over())
            note_road_without_answer(wrapper.solver->getOptions().solver);
    }
    if (!basis_file.empty()) {
        wrapper.solver->setOptionValue("write_basis_file", basis_file);
        if (ran && wrapper.solver->writeBasis(basis_file) == linh::HgStatus::kError)
            add_unwritten_output("basis", basis_file, "linh.write_basis_file");
    }
    watch.end();
    m_foreign.solver += watch.duration();
    m_result_status = wrapper.get_result_status_from_model();
    const bool success = ran && wrapper.fill_lp_solution(*work_model);
    // LINH's run settles an open status itself (a proof of either wins over
    // linh.allow_unbounded_or_infeasible); what it leaves open stays so.
    zb::lp::lp_solution_info& info = work_model->solution_info();
    info.result_status = m_result_status;
    info.solving_time = static_cast<double>(watch.duration()) / 1000000.0;
    return success;
}

bool simplex_road(const linh::HgOptions& options) {
    return options.solver == linh::kSimplexString || options.solver == linh::kHgAutoString;
}

namespace {

// The proof of `status` the solver holds, for the model it solved.
zb::lp::answer_certificate certificate_of(linh::linh_solver& solver, zb::result_status status) {
    zb::lp::answer_certificate proof;
    const linh::HgLp& lp = solver.getLp();
    const linh::HgSolution& solution = solver.getSolution();
    const auto cols = static_cast<std::size_t>(lp.num_col_);
    const auto rows = static_cast<std::size_t>(lp.num_row_);
    if (status == zb::result_status::optimum) {
        if (solution.dual_valid && solution.row_dual.size() == rows) proof.row_duals = solution.row_dual;
        proof.qp_proof = solver.getQpBoundProof();
    } else if (status == zb::result_status::unbounded) {
        bool has_ray = false;
        std::vector<double> ray(cols, 0.0);
        if (solver.getPrimalRay(has_ray, ray.data()) != linh::HgStatus::kError && has_ray) {
            proof.ray = std::move(ray);
        } else {
            proof.ray = solver.getOpenStatusRay();  // the improving column in no row
        }
        if (solution.value_valid && solution.col_value.size() == cols)
            proof.point = solution.col_value;
        else if (solver.getZeroObjectivePoint().size() == cols)
            proof.point = solver.getZeroObjectivePoint();
    } else if (status == zb::result_status::infeasible && rows != 0) {
        // Without a ray of its own the solver finds one by solving again with
        // a zero objective and no presolve: a matter of seconds for the
        // simplex, of the whole limit for a first-order method, which is left
        // to the second solve by the simplex instead.
        bool has_ray = false;
        const bool search = simplex_road(solver.getOptions());
        if (!search && (solver.getDualRay(has_ray, nullptr) == linh::HgStatus::kError || !has_ray)) return proof;
        std::vector<double> ray(rows, 0.0);
        if (solver.getDualRay(has_ray, ray.data()) != linh::HgStatus::kError && has_ray) proof.farkas = std::move(ray);
    }
    return proof;
}

}  // namespace

zb::lp::answer_certificate solver_certificate(linh::linh_solver& solver, zb::result_status status) {
    return certificate_of(solver, status);
}

bool linh_algorithm_impl::postsolve() {
    if (!work_model) {
        ZB_LOG_TO(linh, error, "Postsolve of <%s> failed because solution LP model is empty!", c_plps_wrapper);
        return false;
    }
    if (!work_model->is_solution_valid()) {
        ZB_LOG_TO(linh, warning, "Postsolve of <%s> failed because LP model solution is invalid!", c_plps_wrapper);
        return false;
    }
    if (!m_lp_model) {
        ZB_LOG_TO(linh, error, "Postsolve of <%s> failed because finished LP model is empty!", c_plps_wrapper);
        return false;
    }
    // The row duals and reduced costs of the solve of the reduced model go
    // with its point where the solver holds that model and has them.
    const linh::linh_solver* solver = wrapper.solver.get();
    const std::vector<double>* row_duals = nullptr;
    const std::vector<double>* reduced_costs = nullptr;
    if (solver != nullptr && !pmip_in_use && m_result_status == zb::result_status::optimum) {
        const linh::HgSolution& solution = solver->getSolution();
        if (solution.dual_valid && solution.row_dual.size() == work_model->get_rows() &&
            solution.col_dual.size() == work_model->get_cols()) {
            row_duals = &solution.row_dual;
            reduced_costs = &solution.col_dual;
        }
    }
    stopwatch watch;
    watch.begin();
    const bool ok = presolver->run_postsolver(work_model->get_solution(), row_duals, reduced_costs);
    watch.end();
    m_foreign.plps += watch.duration();
    ZB_LOG_TO(linh, notice, "PLPS postsolve result = <%s>. Postsolve duration = %s; full solution size = %zd",
              ok ? "OK" : "Fail", zb::duration_text(watch.duration()),
              static_cast<std::size_t>(m_lp_model->get_solution().get_x_size()));
    return ok;
}

bool linh_algorithm_impl::reduced_model_claims_no_point() const {
    if (m_result_status == zb::result_status::infeasible || m_result_status == zb::result_status::unbounded)
        return true;
    return m_result_status == zb::result_status::unknown && work_model &&
           work_model->get_solution_info().cause == zb::lp::end_cause::infeasible_or_unbounded;
}

void linh_algorithm_impl::run_pipeline() {
    stopwatch run_watch;
    run_watch.begin();
    bool presolved = false;
    if (linh_param::get_bool(linh_param::plps_use)) {
        // PLPS reads the component's model; the solver gets whichever model
        // it leaves to solve passed anew.
        solver_holds_model = false;
        presolved = presolve();
        if (!presolved)
            ZB_LOG_TO(linh, warning, "Unable to presolve model. Original LP model will be used: %s",
                      m_lp_storage->to_string_ex());
    }
    if (!presolved) work_model = m_lp_model;
    if (presolved && !linh_param::get_string(linh_param::mip_known_point_file).empty() && wrapper.solver) {
        // The known point is a point of the model read; the solver gets PLPS's reduced model instead.
        ZB_LOG_TO(linh, warning, "The MIP known point check is off: PLPS changed the model the solver gets");
        wrapper.solver->setOptionValue("mip_known_point_file", std::string());
    }
    // A first-order solve of the reduced LP leaves the model as read half the time.
    const bool first_order_reduced = presolved && first_order_on_reduced_lp();
    const double solver_limit = first_order_reduced ? wrapper.solver->getOptions().time_limit : 0.0;
    if (first_order_reduced) share_time_with_model_as_read();
    bool ok = solve();
    if (first_order_reduced) wrapper.solver->setOptionValue("time_limit", solver_limit);
    if (presolved && reduced_model_claims_no_point()) {
        // PLPS's reductions keep an optimum, but some of them may turn an
        // unbounded model into a bounded one or an integer-infeasible one
        // into an unbounded one: the status is decided on the model itself.
        ZB_LOG_TO(linh, notice, "The model PLPS reduced ends %s: the original model is solved to decide its status.",
                  zb::get_lp_result_status_name(m_result_status));
        presolved = false;
        work_model = m_lp_model;
        m_result_status = zb::result_status::unknown;
        ok = solve();
    }
    if (!ok) ZB_LOG_TO(linh, warning, "Unable to solve LP model: %s", m_lp_storage->to_string());
    // A solve that left no solution on the presolved model has nothing to
    // map back: its status (timeout, unknown, infeasible) stays.
    if (ok && presolved && work_model->is_solution_valid()) {
        if (!postsolve()) {
            m_result_status = zb::result_status::error;
        } else if (work_model != m_lp_model) {
            m_lp_model->set_solution_info(work_model->get_solution_info());
            if (wrapper.is_mip_model()) m_result_status = hold_gap_to_postsolved_point(*m_lp_model, m_result_status);
        }
    }
    if (presolved && (postsolved_point_fails() || (first_order_reduced && reduced_lp_without_answer()))) {
        // The model as read is solved as if PLPS were off, its answer held
        // to its own certificate through the repair ladder.
        presolved = false;
        ok = solve_model_as_read();
    }
    run_watch.end();
    m_lp_model->solution_info().solving_time = static_cast<double>(run_watch.duration()) / 1000000.0;
    m_lp_model->solution_info().result_status = m_result_status;
    m_lp_model->solution_info().cause = work_model->get_solution_info().cause;
    // A claim of no point or of an unbounded objective comes without a
    // solution: its certificate is judged all the same; so is an LP the
    // solver left infeasible or unbounded, for a proof of either.
    if (!ok && (m_result_status == zb::result_status::infeasible || m_result_status == zb::result_status::unbounded ||
                open_lp(presolved)))
        m_result_status = settle_certified(presolved, static_cast<double>(run_watch.duration()) / 1000000.0);
    // An LP solve that ended without an answer is solved again by the
    // simplex; an answer it proves goes on as any other.
    const bool taken_over = !ok && !presolved && simplex_takes_over() && lp_without_answer();
    if (taken_over) {
        m_result_status = settle_certified(presolved, static_cast<double>(run_watch.duration()) / 1000000.0);
        ok = m_lp_model->is_solution_valid();
    }
    if (!ok) return;
    // The one verdict on the answer (the solver's, PLPS's postsolved point or
    // the parallel MIP's): a claimed point that fails the check is an error,
    // an unclaimed one is dropped.
    if (!taken_over) {
        polish_mip_answer(static_cast<double>(run_watch.duration()) / 1000000.0);
        m_result_status = settle_certified(presolved, static_cast<double>(run_watch.duration()) / 1000000.0);
    }
    // The check the log reports, at the key's tolerance; the verdict above
    // decided the answer, so its result is not used.
    if (m_lp_model->is_solution_valid())
        m_lp_model->solution_verification(false, linh_param::get_double(linh_param::constraint_check_tolerance));
    const zb::lp::lp_solution& solution = m_lp_model->get_solution();
    const zb::lp::lp_solution_info& info = m_lp_model->get_solution_info();
    ZB_LOG_TO(linh, notice,
              "  full solution : has %zd values; model objective value = %.12f {obj_sense=%s}; final gap = %f %%; "
              "dual_bound = %f; total time = %s; total LP iterations = %zd; model name = <%s>",
              static_cast<std::size_t>(solution.get_x_size()), solution.get_objective_value(),
              sense_text(m_lp_model->get_maximization()), info.solve_gap * 100.0, info.dual_bound,
              zb::duration_text(run_watch.duration()), static_cast<std::size_t>(info.total_iterations),
              m_lp_storage->get_model_name());
    // A run without a point has no solution file to write.
    const std::string folder = linh_param::get_string(linh_param::write_solution_dir);
    if (!folder.empty() &&
        !m_lp_model->save_solution(folder, linh_param::get_string(linh_param::write_solution_prefix),
                                   linh_param::get_bool(linh_param::solut_only_non_zeros)) &&
        m_lp_model->is_solution_valid())
        add_unwritten_file("solution", folder, "linh.write_solution_dir");
}

int linh_algorithm_impl::app_main() {
    stopwatch app_watch;
    app_watch.begin();
    m_foreign = foreign_times{};
    solver_holds_model = false;
    m_result_status = zb::result_status::unknown;
    // LINH would drop such a value and solve with its default: the run
    // would not be the one asked for.
    const std::vector<zb::refused_setting> refused = check_settings();
    if (!refused.empty()) {
        for (const zb::refused_setting& setting : refused) ZB_LOG_TO(linh, error, "%s", setting.reason);
        return finish(zb::result_status::error);
    }
    // A model of columns alone, or without an objective, is solved as a copy
    // with a free row and a zero objective.
    m_lp_storage = zb::lp::for_solver(m_lp_storage);
    if (usable(m_lp_storage)) {
        m_lp_file_name = m_lp_storage->get_model_name();
        record_input_statistics();
        if (!m_lp_model->init_from_storage(m_lp_storage, true) || m_lp_model->is_empty()) {
            ZB_LOG_TO(linh, error, "LP model is empty for solving.");
            return finish(zb::result_status::error);
        }
        if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
        if (!wrapper.set_model_from_lp_model(*m_lp_model)) {
            ZB_LOG_TO(linh, error, "Set model for wrapper from LP storage failed: file <%s>", m_lp_file_name);
            return finish(zb::result_status::error);
        }
        solver_holds_model = true;
        release_model_matrix();
    } else if (!load_file_data_to_storage()) {
        return finish(zb::result_status::error);
    }
    if (!check_storage()) return finish(zb::result_status::error);
    if (m_lp_storage->input_infeasible) return finish(settle_input_infeasible());
    run_pipeline();
    save_linh_statistics();
    app_watch.end();
    log_own_time(app_watch.duration());
    return finish(m_result_status);
}

zb::result_status linh_algorithm_impl::settle_input_infeasible() {
    zb::lp::answer_claim claim = linh_param::claim_of_answers();
    claim.relaxation = false;
    const zb::lp::answer_certificate no_multipliers;
    const zb::result_status settled =
        zb::lp::settle_answer(*m_lp_model, zb::result_status::infeasible, claim, &no_multipliers);
    if (settled == zb::result_status::infeasible)
        ZB_LOG_TO(linh, notice,
                  "Model <%s> is infeasible by its input data (contradictory bounds or borders): solving is not "
                  "started.",
                  m_lp_file_name);
    return settled;
}

void linh_algorithm_impl::log_own_time(std::uint64_t total) const {
    const std::uint64_t foreign = m_foreign.reading + m_foreign.solver + m_foreign.plps;
    const std::uint64_t own = total > foreign ? total - foreign : 0;
    const std::uint64_t solving = m_foreign.solver + m_foreign.plps;
    const double share = solving > 0 ? 100.0 * static_cast<double>(own) / static_cast<double>(solving) : 0.0;
    ZB_LOG_TO(linh, info,
              "component time : own work = %.6f s of %.6f s (solver = %.6f s, PLPS = %.6f s, file reading = %.6f s); "
              "own share of the solve time = %.3f %%",
              static_cast<double>(own) / 1e6, static_cast<double>(total) / 1e6,
              static_cast<double>(m_foreign.solver) / 1e6, static_cast<double>(m_foreign.plps) / 1e6,
              static_cast<double>(m_foreign.reading) / 1e6, share);
}

bool linh_algorithm_impl::save_linh_statistics() {
    if (!linh_param::get_bool(linh_param::saving_statistics)) return false;
    // The application's record (memory peak, cores) is read from the system
    // only for a statistics file.
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->application() != nullptr) root->application()->save_app_statistics();
    const std::string name = pmip_in_use ? "PMIP+" + m_name : m_name;
    if (!m_lp_model || !m_lp_model->save_output_statistics(name)) return false;
    zb::stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (profiler == nullptr) return false;
    zb::stat::statistical_unit& unit = profiler->stat(name);
    if (pmip_in_use) {
        unit.int_values[zb::stat::ist::pmip_threads] = linh_param::get_int64(linh_param::pmip_threads);
        unit.int_values[zb::stat::ist::pmip_nodes] = static_cast<std::int64_t>(controller->get_mip_node_count());
        unit.int_values[zb::stat::ist::pmip_best_node] = static_cast<std::int64_t>(controller->get_best_mip_node_id());
    } else if (!wrapper.is_mip_model()) {
        const simplex_result_info counts = wrapper.get_simplex_result_info();
        unit.int_values[zb::stat::ist::prim_ph1_iters] = static_cast<std::int64_t>(counts.primal_phase1_iterations);
        unit.int_values[zb::stat::ist::prim_ph2_iters] = static_cast<std::int64_t>(counts.primal_phase2_iterations);
        unit.int_values[zb::stat::ist::dual_ph1_iters] = static_cast<std::int64_t>(counts.dual_phase1_iterations);
        unit.int_values[zb::stat::ist::dual_ph2_iters] = static_cast<std::int64_t>(counts.dual_phase2_iterations);
    }
    ZB_LOG_TO(linh, info, "statistics data : for <%s> algorithm has been successfully filled in.", name);
    const std::string folder = linh_param::get_string(linh_param::statistics_dir);
    if (!folder.empty() && !profiler->save_to_file(folder, linh_param::get_string(linh_param::statistics_prefix), name))
        add_unwritten_file("statistics", folder, "linh.statistics_dir");
    return true;
}

}  // namespace linhg
