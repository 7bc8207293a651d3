// The library's optimum of a MIP with a switch of a big M checked by a solve
// without the library's cuts.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

// The library's rounds of cuts, at the root and at the other nodes (0: none).
constexpr char c_library_cut_rounds[] = "separating/maxrounds";
constexpr char c_library_root_cut_rounds[] = "separating/maxroundsroot";

bool is_integer_kind(zb::lp::var_type kind) {
    return kind == zb::lp::var_type::integer || kind == zb::lp::var_type::binary || kind == zb::lp::var_type::semi_int;
}

}  // namespace

bool scip_algorithm_impl::has_big_m_row(double tolerance) const {
    const std::shared_ptr<zb::lp::lp_storage>& storage = m_lp_model->get_storage();
    if (!storage || !(tolerance > 0.0)) return false;
    const std::size_t rows = m_lp_model->get_rows();
    std::vector<double> smallest(rows, std::numeric_limits<double>::infinity());
    std::vector<double> largest_integer(rows, 0.0);
    for (const auto& cell : storage->get_cells()) {
        if (cell.row >= rows || cell.col >= m_lp_model->get_cols() || cell.value == 0.0) continue;
        const double entry = std::fabs(cell.value);
        smallest[cell.row] = std::min(smallest[cell.row], entry);
        if (is_integer_kind(m_lp_model->get_var_type(cell.col)))
            largest_integer[cell.row] = std::max(largest_integer[cell.row], entry);
    }
    // An integer column's term that outweighs the row's smallest by 1 /
    // tolerance: the library's tolerance on that row, relative to its
    // sides, reaches beyond the row's small terms.
    for (std::size_t i = 0; i < rows; ++i)
        if (largest_integer[i] * tolerance >= smallest[i]) return true;
    return false;
}

zb::result_status scip_algorithm_impl::check_big_m_optimum(zb::result_status status) {
    if (status != zb::result_status::optimum || !m_lp_model->is_solution_valid() || !has_big_m_row(m_claim_tolerance))
        return status;
    if (wrapper->param_set_by_user(c_library_cut_rounds) || wrapper->param_set_by_user(c_library_root_cut_rounds))
        return status;
    int rounds = 0;
    int root_rounds = 0;
    if (!wrapper->get_int_param(c_library_cut_rounds, rounds) ||
        !wrapper->get_int_param(c_library_root_cut_rounds, root_rounds))
        return status;
    const zb::lp::lp_solution first = m_lp_model->get_solution();
    const zb::lp::answer_claim claimed = claim();
    ZB_LOG_TO(scip, info,
              "The model has a row whose integer column's entry outweighs its smallest by more than 1 / %g (a big M): "
              "the library's optimum %.12g is checked by a solve without its cuts.",
              m_claim_tolerance, first.get_objective_value());
    const scip_wrapper::solve_figures figures = wrapper->get_figures();
    bool solved = wrapper->load_model(*m_lp_model) && wrapper->set_int_param(c_library_cut_rounds, 0) &&
                  wrapper->set_int_param(c_library_root_cut_rounds, 0);
    const zb::result_status again = solved ? solve_again() : zb::result_status::unknown;
    zb::lp::lp_solution solution;
    solved = solved && (again == zb::result_status::optimum || again == zb::result_status::feasible) &&
             wrapper->get_solution(solution);
    zb::result_status second = again;
    if (solved) {
        // The second point is held to the verdict as the first was: repaired
        // where it misses a row within the library's tolerance only.
        m_lp_model->set_solution(solution, true);
        repair_point(second, wrapper->get_dual_bound());
        if (m_tolerance_changed) wrapper->set_real_param(c_library_feasibility_tolerance, m_claim_tolerance);
        m_tolerance_changed = false;
        second = settle_answer(second);
    }
    // A repair above solves without cuts too.
    wrapper->set_int_param(c_library_cut_rounds, rounds);
    wrapper->set_int_param(c_library_root_cut_rounds, root_rounds);
    const double sense = m_lp_model->get_maximization() ? -1.0 : 1.0;
    const double before = first.get_objective_value();
    const double margin = claimed.optimality_tolerance * std::max(1.0, std::fabs(before));
    const bool better = solved && m_lp_model->is_solution_valid() &&
                        (second == zb::result_status::optimum || second == zb::result_status::feasible) &&
                        sense * (m_lp_model->calc_own_objective_value() - before) < -margin;
    if (!better) {
        // The library's first answer stands, with its own figures.
        m_lp_model->set_solution(first, true);
        wrapper->set_figures(figures);
        ZB_LOG_TO(scip, info, "The solve without cuts finds no better point: result status OPTIMUM stands.");
        return status;
    }
    ZB_LOG_TO(scip, notice,
              "The library's optimum %.12g of a model with a big M is beaten by %.12g of its solve without cuts (its "
              "cuts of such a row cut off points of the model): result status %s.",
              before, m_lp_model->calc_own_objective_value(), zb::get_lp_result_status_name(second));
    return second;
}

}  // namespace scipa
