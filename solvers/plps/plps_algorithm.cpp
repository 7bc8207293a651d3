#include "solvers/plps/plps_algorithm.h"

#include <memory>
#include <string>

#include "core/services/global_root.h"
#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/plps/plps_algorithm_impl.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/status.h"

namespace plps {

// ---- facade

plps_algorithm::plps_algorithm() : zb::algorithm_base(std::make_shared<plps_algorithm_impl>()) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->param_manager() != nullptr) plps_param::init_map(*root->param_manager());
}

plps_algorithm::~plps_algorithm() { destroy(); }

bool plps_algorithm::is_enabled() const { return is_enable(); }

bool plps_algorithm::is_enable() { return plps_param::get_bool(plps_param::algorithm_enable); }

// ---- implementation

plps_algorithm_impl::plps_algorithm_impl() : zb::algorithm_general("PLPS") {}

plps_algorithm_impl::~plps_algorithm_impl() = default;

std::string plps_algorithm_impl::get_full_name() const { return "Parallel Linear Pre-Solver"; }

std::string plps_algorithm_impl::get_lib_version() const { return "3.0.0"; }

std::string plps_algorithm_impl::get_copyright() const { return "PLPS parallel LP presolver, part of velmar"; }

bool plps_algorithm_impl::init_memory() { return zb::algorithm_general::init_memory(); }

bool plps_algorithm_impl::init() { return zb::algorithm_general::init(); }

void plps_algorithm_impl::destroy() {
    m_wrapper.free();
    zb::algorithm_general::destroy();
}

int plps_algorithm_impl::finish(zb::result_status status) {
    m_result_status = status;
    return static_cast<int>(status);
}

int plps_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    if (!m_lp_storage) {
        // The component presolves a handed-over storage only; say so, so that
        // the command can tell the user why the run gave an error.
        if (!m_lp_file_name.empty())
            ZB_LOG_TO(plps, error,
                      "PLPS presolves an input LP storage only: the input file <%s> is not read by this component.",
                      m_lp_file_name);
        else
            ZB_LOG_TO(plps, error, "PLPS has no input LP storage to presolve.");
        return finish(zb::result_status::error);
    }

    m_lp_model = std::make_shared<zb::lp::lp_model>();
    if (!m_lp_model->init_from_storage(m_lp_storage, true)) {
        ZB_LOG_TO(plps, error, "Input LP model is empty.");
        return finish(zb::result_status::unknown);
    }
    if (m_lp_storage->input_infeasible ||
        m_lp_model->get_solution_info().result_status == zb::result_status::infeasible) {
        ZB_LOG_TO(plps, notice,
                  "Model <%s> is infeasible by its input data (contradictory bounds or borders): solving is not "
                  "started.",
                  m_lp_storage->get_model_name());
        return finish(zb::result_status::infeasible);
    }
    if (!m_wrapper.load_from_lp_model(m_lp_model)) return finish(zb::result_status::unknown);

    std::shared_ptr<zb::lp::lp_model> presolved = m_wrapper.run_presolver();
    if (presolved) {
        // The reduced model and its storage are the component's answer: the
        // manager hands out the storage as this component's LP storage.
        m_lp_model = presolved;
        m_lp_storage = presolved->get_storage();
        return finish(zb::result_status::feasible);
    }
    return finish(answer_without_model(static_cast<PresolveStatus>(m_wrapper.last_status())));
}

zb::result_status plps_algorithm_impl::answer_without_model(PresolveStatus status) {
    switch (status) {
        case PresolveStatus::infeasible: return zb::result_status::infeasible;
        case PresolveStatus::unbounded: return zb::result_status::unbounded;
        case PresolveStatus::unbounded_or_infeasible: return zb::result_status::unknown;
        default: return zb::result_status::error;
    }
}

}  // namespace plps
