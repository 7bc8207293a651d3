#include "solvers/linh/wrapper/linh_wrapper.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "core/base/stru.h"
#include "core/services/global_root.h"
#include "core/store/param_desc.h"
#include "core/services/log.h"
#include "solvers/linh/qp/QpEntry.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace linhg {

namespace {

using linh::HgModelStatus;
using linh::HgStatus;
using zb::result_status;

constexpr const char* c_prefix = "linh.";
constexpr std::size_t c_prefix_length = 5;

// A registered default of exactly +-1e+300 stands for an infinite one.
double default_double(const std::string& text) {
    bool error = false;
    const double value = zb::stru::scan_double(text, error);
    if (value == 1e300) return std::numeric_limits<double>::infinity();
    if (value == -1e300) return -std::numeric_limits<double>::infinity();
    return value;
}

std::uint64_t non_negative(int count) { return count < 0 ? 0 : static_cast<std::uint64_t>(count); }

std::string status_text(HgStatus status) { return linh::hgStatusToString(status); }

// The active-set QP solver behind LINH's QP entry, installed once.
void install_qp_solver() {
    static std::once_flag once;
    std::call_once(once, linh::installQpSolver);
}

}  // namespace

zb::result_status result_status_from_model_status(HgModelStatus status, bool has_values) {
    switch (status) {
        case HgModelStatus::kOptimal: return result_status::optimum;
        case HgModelStatus::kInfeasible: return result_status::infeasible;
        case HgModelStatus::kUnbounded: return result_status::unbounded;
        case HgModelStatus::kObjectiveTarget: return result_status::feasible;
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kIterationLimit:
        case HgModelStatus::kSolutionLimit: return result_status::timeout;
        case HgModelStatus::kInterrupt: return has_values ? result_status::timeout : result_status::error;
        case HgModelStatus::kLoadError:
        case HgModelStatus::kModelError:
        case HgModelStatus::kPresolveError:
        case HgModelStatus::kSolveError:
        case HgModelStatus::kPostsolveError:
        case HgModelStatus::kModelEmpty:
        case HgModelStatus::kMemoryLimit: return result_status::error;
        // Neither "infeasible or unbounded" nor a reached objective bound
        // proves infeasibility.
        case HgModelStatus::kUnboundedOrInfeasible:
        case HgModelStatus::kObjectiveBound:
        case HgModelStatus::kNotset:
        case HgModelStatus::kUnknown:
        case HgModelStatus::kInterruptedBySolver: return result_status::unknown;
    }
    return result_status::unknown;
}

bool model_status_takes_solution(HgModelStatus status, bool has_values) {
    switch (status) {
        case HgModelStatus::kOptimal:
        case HgModelStatus::kObjectiveTarget:
        case HgModelStatus::kTimeLimit:
        case HgModelStatus::kIterationLimit:
        case HgModelStatus::kSolutionLimit: return true;
        case HgModelStatus::kInterrupt: return has_values;
        default: return false;
    }
}

linh_wrapper::linh_wrapper() : solver(std::make_shared<linh::linh_solver>()) {}

linh_wrapper::~linh_wrapper() = default;

bool linh_wrapper::init(bool pmip_mode) {
    (void)pmip_mode;
    if (!solver) {
        ZB_LOG_TO(linh, error, "LINH solver is not initialized.");
        return false;
    }
    zb::global_root* root = zb::global_root::s_instance;
    zb::store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    for (const zb::store::param_row& row : linh_param::rows()) {
        if (row.id < linh_param::first_option_id) continue;
        // The registered descriptor, or the row itself without a manager.
        const std::string key = params != nullptr ? params->get_param_desc(row.id).name : std::string(row.key);
        const std::string default_text =
            params != nullptr ? params->get_param_desc(row.id).default_value : std::string(row.default_value);
        if (key.compare(0, c_prefix_length, c_prefix) != 0) {
            ZB_LOG_TO(linh, warning, "Parameter with key <%s> is invalid for linh solver (no prefix <%s>).", key,
                      c_prefix);
            continue;
        }
        const std::string name = key.substr(c_prefix_length);
        bool error = false;
        switch (row.type) {
            case zb::store::value_type::string_type: {
                const std::string value = linh_param::get_string(row.id);
                if (linh_param::text_option_passes(row.id, value, default_text)) solver->setOptionValue(name, value);
                break;
            }
            case zb::store::value_type::bool_type: {
                const bool value = linh_param::get_bool(row.id);
                if (value != zb::stru::scan_bool(default_text, error)) solver->setOptionValue(name, value);
                break;
            }
            case zb::store::value_type::int_type: {
                const int value = static_cast<int>(linh_param::get_int64(row.id));
                if (value != zb::stru::scan_int(default_text, error)) solver->setOptionValue(name, value);
                break;
            }
            case zb::store::value_type::double_type: {
                const double value = linh_param::get_double(row.id);
                if (!(value == default_double(default_text))) solver->setOptionValue(name, value);
                break;
            }
        }
    }
    return true;
}

void linh_wrapper::set_solver_name(const std::string& name) { solver->solver_name = name; }

void linh_wrapper::set_time_limit(double seconds) { solver->setOptionValue("time_limit", seconds); }

void linh_wrapper::clear_solver_model() { solver->clear(); }

bool linh_wrapper::set_model_from_lp_model(const zb::lp::lp_model& model) {
    linh::HgModel hg_model;
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, hg_model)) return false;
    return solver->passModel(std::move(hg_model)) != HgStatus::kError;
}

bool linh_wrapper::do_solve() {
    const linh::HgLp& lp = solver->getLp();
    if (lp.num_col_ == 0 && lp.num_row_ == 0) {
        ZB_LOG_TO(linh, warning, "Unable to solve model because LINH model is empty.");
        return false;
    }
    // Models with integer columns reach LINH's MIP solver, models with a
    // Hessian its QP solver, through the entries the facade declares; each is
    // installed once per process.
    linh::installMipSolver();
    install_qp_solver();
    const HgStatus status = solver->run();
    if (status == HgStatus::kError) {
        ZB_LOG_TO(linh, warning, "LINH solver <%s> solution status = %s (%d)", solver->solver_name, status_text(status),
                  static_cast<int>(status));
        return false;
    }
    return true;
}

bool linh_wrapper::fill_lp_solution(zb::lp::lp_model& model) const {
    const linh::HgSolution& hg_solution = solver->getSolution();
    const bool has_values = hg_solution.value_valid && !hg_solution.col_value.empty();
    const HgModelStatus status = solver->getModelStatus();
    const result_status result = result_status_from_model_status(status, has_values);
    model.solution_info().result_status = result;
    if (!model_status_takes_solution(status, has_values)) {
        ZB_LOG_TO(linh, warning, "Unable to get LP solution from LINH solver <%s>: result status = %s (%d).",
                  solver->solver_name, zb::get_result_status_name(result), static_cast<int>(result));
        return false;
    }
    zb::lp::lp_solution solution;
    if (!has_values || !hg_zb_converter().convert_to_lp_solution(hg_solution, solution)) {
        ZB_LOG_TO(linh, warning, "Unable to convert LINH solver <%s> solution to LP solution.", solver->solver_name);
        return false;
    }
    model.set_solution(solution, true);
    model.solution_info().total_iterations = get_simplex_total_iteration_count();
    const double v = model.get_solution().get_objective_value();
    const double h = solver->getInfo().objective_function_value;
    const double slack = std::fabs(1e-8 * v);
    if (!(h >= v - slack && h <= v + slack))
        ZB_LOG_TO(linh, warning, "Objective function value from LP model (%.9f) != HG objective value (%.9f)", v, h);
    return true;
}

int linh_wrapper::get_model_status() const { return static_cast<int>(solver->getModelStatus()); }

std::string linh_wrapper::get_model_status_str() const { return solver->modelStatusToString(solver->getModelStatus()); }

zb::result_status linh_wrapper::get_result_status_from_model() const {
    const linh::HgSolution& solution = solver->getSolution();
    return result_status_from_model_status(solver->getModelStatus(),
                                           solution.value_valid && !solution.col_value.empty());
}

bool linh_wrapper::is_optimal_incumbent() const { return solver->getModelStatus() == HgModelStatus::kOptimal; }

double linh_wrapper::get_objective_value() const { return solver->getInfo().objective_function_value; }

bool linh_wrapper::is_mip_model() const { return solver->getLp().isMip(); }

std::uint64_t linh_wrapper::get_simplex_total_iteration_count() const {
    return non_negative(solver->getInfo().simplex_iteration_count);
}

simplex_result_info linh_wrapper::get_simplex_result_info() const {
    simplex_result_info info;
    info.total_iterations = get_simplex_total_iteration_count();
    return info;
}

double linh_wrapper::get_run_time() const { return solver->getRunTime(); }

}  // namespace linhg
