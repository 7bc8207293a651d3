#include "solvers/plps/plps_algorithm.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/services/global_root.h"
#include "core/services/log.h"
#include "math/certificate.h"
#include "model/answer_verdict.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/plps/plps_algorithm_impl.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/problem/status.h"

namespace plps {

namespace {

zb::lp::answer_claim plps_claim() {
    zb::lp::answer_claim claim;
    claim.lp_tolerance = plps_param::get_double(plps_param::feasibility_tolerance);
    claim.mip_tolerance = claim.lp_tolerance;
    claim.module = zb::logs::module_type::plps;
    return claim;
}

// The first row whose activity over the columns' bounds stays off its sides
// (the reach of presolve's own proof of infeasibility), or -1: its unit
// multiplier is a Farkas ray.
std::int64_t row_out_of_reach(const zb::math::lp_view& lp) {
    if (lp.cells == nullptr || lp.rows == 0) return -1;
    std::vector<double> low(lp.rows, 0.0);
    std::vector<double> high(lp.rows, 0.0);
    lp.cells->visit([&](std::size_t row, std::size_t column, double value) {
        if (row >= lp.rows || column >= lp.cols || value == 0.0) return;
        const double least = value > 0.0 ? lp.lower[column] : lp.upper[column];
        const double most = value > 0.0 ? lp.upper[column] : lp.lower[column];
        low[row] += value * least;
        high[row] += value * most;
    });
    for (std::size_t i = 0; i < lp.rows; ++i) {
        // An infinite bound leaves the activity open on that side (a NaN of
        // two opposite infinities too).
        const bool above = !std::isnan(low[i]) && low[i] > lp.row_upper[i];
        const bool below = !std::isnan(high[i]) && high[i] < lp.row_lower[i];
        if (above || below) return static_cast<std::int64_t>(i);
    }
    return -1;
}

// A point to start an unbounded ray from: each column at the value of its
// bounds nearest 0; the verdict checks that it keeps every row.
std::vector<double> point_nearest_zero(const zb::math::lp_view& lp) {
    std::vector<double> x(lp.cols, 0.0);
    for (std::size_t j = 0; j < lp.cols; ++j) x[j] = std::min(std::max(0.0, lp.lower[j]), lp.upper[j]);
    return x;
}

}  // namespace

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
        return finish(certified_answer(zb::result_status::infeasible));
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
    return finish(certified_answer(answer_without_model(static_cast<PresolveStatus>(m_wrapper.last_status()))));
}

zb::result_status plps_algorithm_impl::certified_answer(zb::result_status status) {
    const bool either = status == zb::result_status::unknown;
    if (status != zb::result_status::infeasible && status != zb::result_status::unbounded && !either) return status;
    const zb::lp::answer_claim claim = plps_claim();
    const zb::lp::certificate_data data(*m_lp_model);
    const zb::math::lp_view& lp = data.view();
    zb::lp::answer_certificate proof;
    zb::result_status claimed = status;
    if (status != zb::result_status::unbounded) {
        // Crossed bounds, a row whose sides cross, or a row without entries
        // whose sides leave out 0 prove it alone; else a row whose activity
        // cannot reach its sides.
        const std::int64_t row = row_out_of_reach(lp);
        if (row >= 0) {
            proof.farkas.assign(lp.rows, 0.0);
            proof.farkas[static_cast<std::size_t>(row)] = 1.0;
        }
        if (zb::math::check_exact_infeasibility(lp).holds || row >= 0) claimed = zb::result_status::infeasible;
    }
    if (status != zb::result_status::infeasible && claimed != zb::result_status::infeasible) {
        // A column in no row whose cost improves toward an infinite bound,
        // from a point that keeps every row.
        const std::int64_t column = zb::math::improving_column_in_no_row(lp);
        if (column >= 0) {
            proof.point = point_nearest_zero(lp);
            proof.ray.assign(lp.cols, 0.0);
            const auto j = static_cast<std::size_t>(column);
            proof.ray[j] = zb::math::improving_direction(lp.cost[j], lp.maximize);
            claimed = zb::result_status::unbounded;
        }
    }
    if (claimed == zb::result_status::unknown) {
        ZB_LOG_TO(plps, notice,
                  "PLPS's presolve finds model <%s> unbounded or infeasible and no certificate tells which: the "
                  "answer is unknown.",
                  m_lp_storage->get_model_name());
        return zb::result_status::unknown;
    }
    m_lp_model->reset_solution();
    const zb::result_status settled = zb::lp::settle_answer(*m_lp_model, claimed, claim, &proof);
    if (m_lp_model->get_solution_info().certified)
        ZB_LOG_TO(plps, notice, "The %s answer of PLPS's presolve holds by its certificate on the model as read.",
                  zb::get_lp_result_status_name(settled));
    return settled;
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
