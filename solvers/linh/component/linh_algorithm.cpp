#include "solvers/linh/component/linh_algorithm.h"

#include <cstdint>
#include <new>
#include <string>

#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_param.h"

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

const char* sense_text(bool maximise) { return maximise ? "max" : "min"; }

}  // namespace

// ---- facade

linh_algorithm::linh_algorithm() : zb::algorithm_base(std::make_shared<linh_algorithm_impl>()) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->param_manager() != nullptr) linh_param::init_map(*root->param_manager());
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

bool linh_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    m_lp_readers.reset();
    try {
        m_lp_readers = std::make_shared<zb::kova::lp_parser_system>();
    } catch (const std::bad_alloc&) {
        m_lp_readers.reset();
    }
    if (!m_lp_readers) {
        ZB_LOG_TO(linh, error, "Memory allocation error for LP parser system!");
        return false;
    }
    m_lp_model.reset();
    try {
        m_lp_model = std::make_shared<zb::lp::lp_model>();
    } catch (const std::bad_alloc&) {
        m_lp_model.reset();
    }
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
    if (!wrapper.init(false) || !wrapper.solver) {
        ZB_LOG_TO(linh, error, "Unable to get LINH solver from LINH wrapper!");
        return false;
    }
    wrapper.set_solver_name("LINH_A");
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
        if (!solver || solver->readModel(name) == linh::HgStatus::kError ||
            !hg_zb_converter().read_lp_model_from_hg_model(solver->getModel(), name, *m_lp_model)) {
            ZB_LOG_TO(linh, error, "Load LP model from file failed: file <%s>", name);
            return false;
        }
        m_lp_storage = m_lp_model->get_storage();
        if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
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
    m_lp_storage = m_lp_readers->load_file_data(name);
    if (!m_lp_storage) {
        ZB_LOG_TO(linh, error, "Unable to load data in LP storage from file <%s>", name);
        return false;
    }
    if (!m_lp_model->init_from_storage(m_lp_storage, true)) return false;
    if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
    if (!wrapper.set_model_from_lp_model(*m_lp_model)) {
        ZB_LOG_TO(linh, error, "Load model into wrapper from LP storage failed: file <%s>", name);
        return false;
    }
    return true;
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
    const linh::HgLp& lp = solver->getLp();
    ZB_LOG_TO(linh, info,
              "checking solver : model has rows = %d, colums = %d, non-zero cells = %d; obj_sense = %s, non-zero obj "
              "coefs = %d (ints = %d)",
              lp.num_row_, lp.num_col_, lp.a_matrix_.numNz(), sense_text(lp.sense_ != linh::ObjSense::kMinimize),
              lp.non_zero_cost_count(false), lp.non_zero_cost_count(true));
    // LINH's writers write the model the solver holds.
    const std::string model_file = linh_param::get_string(linh_param::write_model_file);
    if (!model_file.empty() && solver->writeModel(model_file) == linh::HgStatus::kError) {
        ZB_LOG_TO(linh, error, "Write LP model to file failed: file <%s>", model_file);
        return false;
    }
    return true;
}

int linh_algorithm_impl::finish(zb::result_status status) {
    m_result_status = status;
    return status_code(status);
}

bool linh_algorithm_impl::solve() {
    ZB_LOG_TO(linh, info, "LINH time limit : %.3f (sec); presolve = <%s>;",
              linh_param::get_double(linh_param::time_limit), linh_param::get_string(linh_param::presolve));
    // The solve runs on this thread; the executor it may use is made here,
    // with the workers "linh.threads" asks for (0: the solver's own choice,
    // about half the cores), so that the parallel dual gets them.
    if (!executor_made) {
        const int threads = static_cast<int>(linh_param::get_int64(linh_param::threads));
        linh::HgTaskExecutor::createGlobal(threads > 0 ? threads : linh::linh_solver::defaultThreadCount());
        executor_made = true;
    }
    stopwatch watch;
    watch.begin();
    const bool success = wrapper.do_solve();
    watch.end();
    m_result_status = wrapper.get_result_status_from_model();
    wrapper.fill_lp_solution(*m_lp_model);
    zb::lp::lp_solution_info& info = m_lp_model->solution_info();
    info.result_status = m_result_status;
    info.solving_time = static_cast<double>(watch.duration()) / 1000000.0;
    info.total_iterations = wrapper.get_simplex_total_iteration_count();
    const zb::lp::lp_solution& solution = m_lp_model->get_solution();
    ZB_LOG_TO(linh, info,
              "solution result : %ssolution has %zd values; model objective value = %.9f {obj_sense=%s}; common "
              "solving time = %s",
              "", static_cast<std::size_t>(solution.get_x_size()), solution.get_objective_value(),
              sense_text(m_lp_model->get_maximization()), zb::duration_text(watch.duration()));
    return success;
}

int linh_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    if (usable(m_lp_storage)) {
        m_lp_file_name = m_lp_storage->get_model_name();
        if (!m_lp_model->init_from_storage(m_lp_storage, true) || m_lp_model->is_empty()) {
            ZB_LOG_TO(linh, error, "LP model is empty for solving.");
            return finish(zb::result_status::error);
        }
        if (linh_param::get_bool(linh_param::show_input_data)) m_lp_model->show_data(false);
        if (!wrapper.set_model_from_lp_model(*m_lp_model)) {
            ZB_LOG_TO(linh, error, "Set model for wrapper from LP storage failed: file <%s>", m_lp_file_name);
            return finish(zb::result_status::error);
        }
    } else if (!load_file_data_to_storage()) {
        return finish(zb::result_status::error);
    }
    if (!check_storage()) return finish(zb::result_status::error);
    if (m_lp_storage->input_infeasible) {
        ZB_LOG_TO(linh, notice,
                  "Model <%s> is infeasible by its input data (contradictory bounds or borders): solving is not "
                  "started.",
                  m_lp_file_name);
        return finish(zb::result_status::infeasible);
    }

    stopwatch run_watch;
    run_watch.begin();
    const bool ok = solve();
    if (!ok) ZB_LOG_TO(linh, warning, "Unable to solve LP model: %s", m_lp_storage->to_string());
    run_watch.end();
    m_lp_model->solution_info().solving_time = static_cast<double>(run_watch.duration()) / 1000000.0;
    if (ok && (m_result_status == zb::result_status::optimum || m_result_status == zb::result_status::feasible)) {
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
        const std::string folder = linh_param::get_string(linh_param::write_solution_dir);
        if (!folder.empty())
            m_lp_model->save_solution(folder, linh_param::get_string(linh_param::write_solution_prefix),
                                      linh_param::get_bool(linh_param::solut_only_non_zeros));
    }
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->application() != nullptr) root->application()->save_app_statistics();
    save_linh_statistics();
    return finish(m_result_status);
}

bool linh_algorithm_impl::save_linh_statistics() {
    if (!linh_param::get_bool(linh_param::saving_statistics)) return false;
    const std::string name = m_name;
    if (!m_lp_model || !m_lp_model->save_output_statistics(name)) return false;
    zb::global_root* root = zb::global_root::s_instance;
    zb::stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (profiler == nullptr) return false;
    zb::stat::statistical_unit& unit = profiler->stat(name);
    if (!wrapper.is_mip_model()) {
        const simplex_result_info counts = wrapper.get_simplex_result_info();
        unit.int_values[zb::stat::ist::prim_ph1_iters] = static_cast<std::int64_t>(counts.primal_phase1_iterations);
        unit.int_values[zb::stat::ist::prim_ph2_iters] = static_cast<std::int64_t>(counts.primal_phase2_iterations);
        unit.int_values[zb::stat::ist::dual_ph1_iters] = static_cast<std::int64_t>(counts.dual_phase1_iterations);
        unit.int_values[zb::stat::ist::dual_ph2_iters] = static_cast<std::int64_t>(counts.dual_phase2_iterations);
    }
    ZB_LOG_TO(linh, info, "statistics data : for <%s> algorithm has been successfully filled in.", name);
    const std::string folder = linh_param::get_string(linh_param::statistics_dir);
    if (!folder.empty()) profiler->save_to_file(folder, linh_param::get_string(linh_param::statistics_prefix), name);
    return true;
}

}  // namespace linhg
