#include "solvers/scip/scip_algorithm_impl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "formats/lp_parser_system.h"
#include "model/answer_verdict.h"
#include "math/certificate.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_param.h"
#include "solvers/scip/scip_recession.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

// Microseconds since `start`, a reading of the system clock.
std::uint64_t elapsed_since(std::uint64_t start) {
    const std::uint64_t now = zb::get_system_time();
    return now >= start ? now - start : 0;
}

template <typename T>
std::shared_ptr<T> make_or_null() {
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

scip_algorithm_impl::scip_algorithm_impl() : zb::algorithm_general("SCIP") {}

// The wrapper goes before the loader: releasing the library's objects calls
// into the library the loader holds.
scip_algorithm_impl::~scip_algorithm_impl() { wrapper.reset(); }

std::string scip_algorithm_impl::get_full_name() const { return "SCIP - Solving Constraint Integer Programs"; }

std::string scip_algorithm_impl::get_lib_version() const { return "10.0.1(156)"; }

std::string scip_algorithm_impl::get_copyright() const { return "SCIP: Copyright (c) Zuse Institute Berlin (ZIB)"; }

std::vector<zb::refused_setting> scip_algorithm_impl::check_settings() const {
    zb::global_root* root = zb::global_root::s_instance;
    if (!scip_param::get_bool(scip_param::algorithm_enable) || root == nullptr || root->param_manager() == nullptr)
        return {};
    std::vector<std::pair<std::string, std::string>> library_keys;
    for (const auto& [key, value] : root->param_manager()->get_last_config_params())
        if (key.size() > 5 && key.compare(0, 5, "scip_") == 0) library_keys.emplace_back(key.substr(5), value);
    if (library_keys.empty()) return {};
    zb::library_loader probe_loader;
    if (!probe_loader.load_dynamic_library(scip_param::get_string(scip_param::lib_scip_path))) return {};
    std::vector<zb::refused_setting> refused;
    // The instance goes before the library that holds its code.
    scip_wrapper probe;
    if (!probe.init(probe_loader)) return {};
    for (const auto& [name, value] : library_keys) {
        std::string reason = probe.check_param(name, value);
        if (!reason.empty()) refused.push_back({"scip_" + name, std::move(reason)});
    }
    probe.destroy_scip_objects();
    return refused;
}

bool scip_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    m_lp_readers = make_or_null<zb::kova::lp_parser_system>();
    if (!m_lp_readers) {
        ZB_LOG_TO(scip, error, "Memory allocation error for LP parser system!");
        return false;
    }
    m_lp_model = make_or_null<zb::lp::lp_model>();
    if (!m_lp_model) {
        ZB_LOG_TO(scip, error, "Memory allocation error for <%s>!", "LP model");
        return false;
    }
    if (wrapper) ZB_LOG_TO(scip, notice, "Previous <scip_wrapper> will be destroyed.");
    wrapper = make_or_null<scip_wrapper>();
    // Of the library's solutions, the verdict on the model as read says
    // which hold (a feasible point at the claim's tolerance).
    if (wrapper)
        wrapper->set_point_judge(
            [this](const std::vector<double>& x) { return zb::lp::holds_as_feasible(*m_lp_model, x, claim()); });
    if (!load_scip_library()) {
        ZB_LOG_TO(scip, warning, "Failed to load SCIP library!");
        return false;
    }
    return true;
}

bool scip_algorithm_impl::load_scip_library() {
    const std::string path = scip_param::get_string(scip_param::lib_scip_path);
    if (loader.load_dynamic_library(path)) return true;
    ZB_LOG_TO(scip, error, "Dynamic library <%s> loading error.", path);
    ZB_LOG_TO(scip, error, "%s. %s", loader.get_load_error(), c_lib_scip_path_hint);
    loader.free_library();
    return false;
}

bool scip_algorithm_impl::init() {
    if (!m_lp_readers) {
        ZB_LOG_TO(scip, error, "Parser system is not initialized");
        return false;
    }
    if (!m_lp_readers->init()) {
        ZB_LOG_TO(scip, error, "Parser system initialization error!");
        return false;
    }
    const bool ready = wrapper && wrapper->init(loader);
    m_running.exchange(true);
    return ready;
}

void scip_algorithm_impl::destroy() {
    if (wrapper) {
        wrapper->destroy_scip_objects();
        wrapper.reset();
    }
    m_lp_readers.reset();
    m_running.exchange(false);
}

bool scip_algorithm_impl::load_file_data_to_storage() {
    if (m_lp_file_name.empty()) {
        ZB_LOG_TO(scip, warning, "{%s} Input LP file name is empty!", "SCIP");
        if (m_lp_storage) ZB_LOG_TO(scip, error, "%s", c_model_files_only);
        return false;
    }
    ZB_LOG_TO(scip, notice, "  input LP file : %s", m_lp_file_name);
    m_lp_storage.reset();
    if (!m_lp_readers) {
        ZB_LOG_TO(scip, error, "Parser system is not initialized");
        return false;
    }
    const std::uint64_t start = zb::get_system_time();
    m_lp_storage = m_lp_readers->load_file_data(m_lp_file_name);
    add_reader_notes();
    ZB_LOG_TO(scip, info, "   loading data : from LP file to LP storage completed. Duration = %s",
              zb::duration_text(elapsed_since(start)));
    if (!m_lp_storage) {
        ZB_LOG_TO(scip, error, "LP storage is empty - loading from file <%s>", m_lp_file_name);
        return false;
    }
    return true;
}

int scip_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    if (!wrapper) {
        ZB_LOG_TO(scip, error, "There is not a single SCIP wrapper that is created and initialized.");
        m_result_status = zb::result_status::error;
        return static_cast<int>(m_result_status);
    }
    wrapper->set_scip_params();

    if (scip_param::get_bool(scip_param::use_zb_reader)) {
        if (!load_file_data_to_storage() || !m_lp_storage) {
            // A named file the readers refused, or a storage this road cannot
            // take, ends in an error with its reason in the log; without any
            // model there is nothing to answer.
            if (!m_lp_file_name.empty() || m_lp_storage) m_result_status = zb::result_status::error;
            return static_cast<int>(m_result_status);
        }
        // The readers record the input figures only under the LP readers'
        // own switch; the statistics file cannot be written without them.
        if (scip_param::get_bool(scip_param::saving_statistics)) record_input_statistics();
        if (!m_lp_model->init_from_storage(m_lp_storage, true) || m_lp_model->is_empty()) {
            ZB_LOG_TO(scip, error, "LP model is empty for solving.");
            m_result_status = zb::result_status::error;
            return static_cast<int>(m_result_status);
        }
        if (m_lp_storage->input_infeasible) {
            ZB_LOG_TO(scip, notice,
                      "Model <%s> is infeasible by its input data (contradictory bounds or borders): solving is not "
                      "started.",
                      m_lp_storage->get_model_name());
            // The claim goes through the verdict, which holds an LP's to the
            // exact argument of its crossed bounds or borders.
            const zb::lp::answer_certificate no_multipliers;
            m_result_status =
                zb::lp::settle_answer(*m_lp_model, zb::result_status::infeasible, claim(), &no_multipliers);
            return static_cast<int>(m_result_status);
        }
        if (!wrapper->load_model(*m_lp_model)) {
            m_result_status = zb::result_status::error;
            return static_cast<int>(m_result_status);
        }
    } else {
        // After a failed read the instance may hold no problem, or half of
        // one: nothing more is asked of it, the reason is in the log.
        if (!wrapper->load_model_from_file(m_lp_file_name)) {
            m_result_status = zb::result_status::error;
            return static_cast<int>(m_result_status);
        }
        ZB_LOG_TO(scip, info, "Loading data from file to SCIP system completed. File = %s", m_lp_file_name);
        m_lp_model->assign_from(wrapper->get_main_lp_model());
        if (const std::shared_ptr<zb::lp::lp_storage>& storage = m_lp_model->get_storage(); storage) {
            m_lp_storage = storage;
            m_lp_storage->set_file_name(m_lp_file_name);
        }
        if (scip_param::get_bool(scip_param::saving_statistics)) record_input_statistics();
    }
    m_result_status = solve_and_collect();
    return static_cast<int>(m_result_status);
}

void scip_algorithm_impl::record_input_statistics() {
    if (!m_lp_storage) return;
    const bool filled = m_lp_storage->save_input_statistics();
    ZB_LOG_TO(scip, info, "statistics data : of LP storage has been %s filled in.",
              filled ? "successfully" : "unsuccessfully");
}

zb::result_status scip_algorithm_impl::solve_and_collect() {
    const std::uint64_t start = zb::get_system_time();
    m_solve_start = start;
    zb::result_status status = first_solve();
    bool point = true;
    if (status == zb::result_status::unbounded && m_lp_model->get_objective_quad_count() > 0)
        status = check_unbounded_claim(point);
    const bool lp = point && is_lp();
    const std::uint64_t solve_duration = elapsed_since(start);

    zb::lp::lp_solution solution;
    bool collected = true;
    if (lp) {
        // The claim is the first solve's, also for an LP solved again.
        m_claim_tolerance = library_tolerance();
        status = certify_lp_answer(status);
        if (m_lp_model->is_solution_valid()) solution = m_lp_model->get_solution();
    } else if (!point) {
        // The library holds no point of the model (the direction LP, or no
        // answer that stands).
        collected = false;
    } else if (wrapper->get_solution(solution)) {
        m_lp_model->set_solution(solution, true);
        // The claim is the first solve's, also for a point solved again.
        m_claim_tolerance = library_tolerance();
        if (repair_point(status, wrapper->get_dual_bound())) solution = m_lp_model->get_solution();
        // A later run of the same instance starts from the run's own tolerance.
        if (m_tolerance_changed) wrapper->set_real_param(c_library_feasibility_tolerance, m_claim_tolerance);
        m_tolerance_changed = false;
        status = settle_qp_answer(status);
        status = check_big_m_optimum(status);
        status = check_small_costs(status);
        if (m_lp_model->is_solution_valid()) solution = m_lp_model->get_solution();
        status = unbounded_by_a_column_in_no_row(status);
    } else {
        collected = false;
        ZB_LOG_TO(scip, warning, "Failed to get solution from SCIP solver");
    }
    if (collected) {
        zb::lp::lp_solution_info& info = m_lp_model->solution_info();
        info.result_status = status;
        info.solving_time = wrapper->get_solving_time();
        info.solve_gap = wrapper->get_gap();
        info.dual_bound = wrapper->get_dual_bound();
        info.total_iterations = static_cast<std::uint64_t>(wrapper->get_lp_iterations());
    }
    // Also without a point: the command names the limit that stopped SCIP.
    m_lp_model->solution_info().cause = wrapper->get_stop_cause();

    // A point the verdict dropped has no line and no file.
    if (m_lp_model->is_solution_valid()) {
        const zb::lp::lp_solution_info& info = m_lp_model->get_solution_info();
        // A model read back without a storage (the library's problem could
        // not be converted) is named by the input file.
        const zb::lp::lp_storage* storage = m_lp_model->get_storage().get();
        const std::string model_name = storage != nullptr ? storage->get_model_name() : m_lp_file_name;
        ZB_LOG_TO(scip, notice,
                  "  full solution : has %zd values; model objective value = %.12f {obj_sense=%s}; final gap = %f %%; "
                  "dual_bound = %f; total time = %s; total LP iterations = %zd; model name = <%s>",
                  static_cast<std::size_t>(solution.get_x_size()), solution.get_objective_value(),
                  m_lp_model->get_maximization() ? "max" : "min", info.solve_gap * 100.0, info.dual_bound,
                  zb::duration_text(solve_duration), static_cast<std::size_t>(info.total_iterations), model_name);
        const std::string folder = scip_param::get_string(scip_param::write_solution_dir);
        const std::string prefix = scip_param::get_string(scip_param::write_solution_prefix);
        if (!folder.empty() &&
            !m_lp_model->save_solution(folder, prefix, scip_param::get_bool(scip_param::solut_only_non_zeros)))
            add_unwritten_file("solution", folder, "scip.write_solution_dir");
    }
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->application() != nullptr) root->application()->save_app_statistics();
    save_scip_statistics();
    return status;
}

double scip_algorithm_impl::library_tolerance() const {
    // SCIP's own feasibility tolerance, its default where the library does not give it.
    double tolerance = c_default_feasibility_tolerance;
    if (!wrapper->get_real_param(c_library_feasibility_tolerance, tolerance))
        tolerance = c_default_feasibility_tolerance;
    return tolerance;
}

zb::lp::answer_claim scip_algorithm_impl::claim() const {
    const double tolerance = m_claim_tolerance > 0 ? m_claim_tolerance : library_tolerance();
    zb::lp::answer_claim c;
    c.mip_tolerance = tolerance;
    c.lp_tolerance = tolerance;
    c.module = zb::logs::module_type::scip;
    return c;
}

zb::result_status scip_algorithm_impl::settle_answer(zb::result_status status) {
    // A QP's OPTIMUM is held to its dual bound as every road's is, by the
    // duals of the model's rows in the library's last LP (its objective is
    // a row of its own there); where it has none, or they prove nothing,
    // the verdict fits its own to the point. The verdict alone decides: a
    // point no multipliers prove goes out without the OPTIMUM claim.
    if (status == zb::result_status::optimum && m_lp_model->get_objective_quad_count() > 0 &&
        m_lp_model->is_solution_valid()) {
        const zb::lp::answer_certificate duals =
            wrapper->lp_certificate(status, m_lp_model->get_rows(), m_lp_model->get_cols());
        return zb::lp::settle_answer(*m_lp_model, status, claim(), &duals);
    }
    return zb::lp::settle_answer(*m_lp_model, status, claim());
}

bool scip_algorithm_impl::is_lp() const {
    if (m_lp_model->get_objective_quad_count() > 0) return false;
    // A problem the library read is an LP only with linear rows alone.
    if (!scip_param::get_bool(scip_param::use_zb_reader) && !wrapper->all_constraints_linear()) return false;
    for (std::size_t j = 0; j < m_lp_model->get_cols(); ++j) {
        const zb::lp::var_type t = m_lp_model->get_var_type(j);
        if (t == zb::lp::var_type::integer || t == zb::lp::var_type::binary || t == zb::lp::var_type::semi ||
            t == zb::lp::var_type::semi_int)
            return false;
    }
    return true;
}

std::int64_t scip_algorithm_impl::improving_column_at_point(zb::result_status status) {
    // A point that holds (the verdict kept it) and a column in no row that
    // improves the objective without end: the point and that column's unit
    // direction prove the model unbounded.
    if ((status != zb::result_status::optimum && status != zb::result_status::feasible) ||
        !m_lp_model->is_solution_valid())
        return -1;
    // A quadratic objective has rays of its own (the recession check).
    if (m_lp_model->get_objective_quad_count() > 0) return -1;
    const std::int64_t column = zb::math::improving_column_in_no_row(zb::lp::certificate_data(*m_lp_model).view());
    if (column < 0) return -1;
    ZB_LOG_TO(scip, notice,
              "The column <%s> is in no row, has the cost %g and no bound on the side that improves the objective: "
              "the model, feasible at the library's point, is unbounded along it; result status %s becomes "
              "UNBOUNDED (22).",
              m_lp_storage ? m_lp_storage->get_var_name(static_cast<zb::u64>(column)) : "?",
              m_lp_model->get_objective_coef(static_cast<std::size_t>(column)),
              status == zb::result_status::optimum ? "OPTIMUM (30)" : "FEASIBLE (10)");
    return column;
}

bool scip_algorithm_impl::save_scip_statistics() {
    if (!scip_param::get_bool(scip_param::saving_statistics)) return false;
    const std::string name = m_name;
    if (!m_lp_model || !m_lp_model->save_output_statistics(name)) return false;
    ZB_LOG_TO(scip, info, "statistics data : for <%s> algorithm has been successfully filled in.", name);
    const std::string folder = scip_param::get_string(scip_param::statistics_dir);
    const std::string prefix = scip_param::get_string(scip_param::statistics_prefix);
    zb::global_root* root = zb::global_root::s_instance;
    zb::stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (!folder.empty() && profiler != nullptr && !profiler->save_to_file(folder, prefix, name))
        add_unwritten_file("statistics", folder, "scip.statistics_dir");
    return true;
}

}  // namespace scipa
