// The adapter's further solves after the run's first: the whole model at a
// tighter tolerance, with its integer columns fixed, the LP of the
// directions of recession, the quadratic objective as its sum of squares
// and with the library's presolve off. Each goes through solve_again, which
// gives it what the solves before it left of the run's time limit, so a run
// with all of them still ends within its limit.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "core/base/time.h"
#include "core/services/log.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_recession.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

// The least time a further solve within the run's time limit gets.
constexpr double c_least_solve_seconds = 0.01;

// Whether the verdict's fault is one the library's tolerance can cause: a
// row missed, or a column off its bound (the library holds bounds to its
// tolerance times the bound, as it holds rows to theirs).
bool tolerance_fault(const zb::lp::point_check_result& check) {
    return check.row || check.fault == zb::lp::point_fault::lower_limit ||
           check.fault == zb::lp::point_fault::upper_limit;
}

// While it lives, what the process writes to its standard error goes to a
// file of its own; then each line of it goes to the log. The library's LP
// solver writes its notes on the tolerances a further solve sets (that it
// cannot hold them without exact arithmetic) straight to standard error,
// past the library's message handler: they belong in the log, not on the
// terminal, which carries the answer and the command's own lines.
class standard_error_to_log {
public:
    standard_error_to_log() {
        std::fflush(stderr);
        std::cerr.flush();
        file = std::tmpfile();
        if (file == nullptr) return;
        saved = ::dup(STDERR_FILENO);
        if (saved < 0 || ::dup2(::fileno(file), STDERR_FILENO) < 0) {
            if (saved >= 0) ::close(saved);
            saved = -1;
        }
    }
    ~standard_error_to_log() {
        if (file == nullptr) return;
        if (saved >= 0) {
            std::fflush(stderr);
            std::cerr.flush();
            std::clog.flush();
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            std::rewind(file);
            char line[1024];
            while (std::fgets(line, sizeof(line), file) != nullptr) {
                std::string text(line);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                if (!text.empty()) ZB_LOG_TO(scip, info, "library: %s", text);
            }
        }
        std::fclose(file);
    }
    standard_error_to_log(const standard_error_to_log&) = delete;
    standard_error_to_log& operator=(const standard_error_to_log&) = delete;

private:
    std::FILE* file = nullptr;
    int saved = -1;
};

}  // namespace

zb::result_status scip_algorithm_impl::solve_again() {
    double limit = c_library_no_time_limit;
    const bool limited = wrapper->get_real_param(c_library_time_limit, limit) && limit < c_library_no_time_limit;
    if (limited) {
        const std::uint64_t now = zb::get_system_time();
        const double spent = now >= m_solve_start ? static_cast<double>(now - m_solve_start) / 1e6 : 0.0;
        wrapper->set_real_param(c_library_time_limit, std::max(limit - spent, c_least_solve_seconds));
    }
    zb::result_status status = zb::result_status::unknown;
    {
        const standard_error_to_log library_notes;
        status = wrapper->solve();
    }
    if (limited) wrapper->set_real_param(c_library_time_limit, limit);
    return status;
}

bool scip_algorithm_impl::solve_tighter(zb::result_status& status) {
    // The library holds a row to its tolerance times the row's side: a row of
    // integer columns with a side of 5e8 may miss it by 2 at 1e-6. Solved
    // again at a tolerance a thousand times smaller (not below 1e-9, where
    // the library's LP solver may already widen its own), its point is
    // judged at the first solve's.
    const double tighter = std::max(1e-9, m_claim_tolerance * 1e-3);
    if (!wrapper->load_model(*m_lp_model) || !wrapper->set_real_param(c_library_feasibility_tolerance, tighter))
        return false;
    m_tolerance_changed = true;
    const zb::result_status again = solve_again();
    zb::lp::lp_solution solution;
    if ((again != zb::result_status::optimum && again != zb::result_status::feasible) ||
        !wrapper->get_solution(solution))
        return false;
    const zb::lp::answer_verdict verdict = zb::lp::judge_answer(*m_lp_model, again, solution.get_full_x(), claim());
    if (!verdict.check.passed()) return false;
    m_lp_model->set_solution(solution, true);
    status = again;
    ZB_LOG_TO(scip, notice,
              "The answer was solved again at numerics/feastol = %g; its point is judged at %g: result status %s.",
              tighter, m_claim_tolerance, zb::get_lp_result_status_name(status));
    return true;
}

bool scip_algorithm_impl::repair_point(zb::result_status& status, double dual_bound) {
    const std::shared_ptr<zb::lp::lp_storage>& storage = m_lp_model->get_storage();
    if (!storage || !m_lp_model->is_solution_valid()) return false;
    const zb::lp::lp_model::vec_type x = m_lp_model->get_solution().get_full_x();
    const zb::lp::answer_verdict verdict = zb::lp::judge_answer(*m_lp_model, status, x, claim());
    if (verdict.reading != zb::lp::answer_reading::mip || verdict.check.passed() || !tolerance_fault(verdict.check) ||
        verdict.status != zb::result_status::error)
        return false;
    if (solve_tighter(status)) return true;
    // The integer columns at their printed integers, as continuous columns
    // fixed there: the library's presolve moves their terms to the sides and
    // solves the rest in its own scale.
    auto fixed = std::make_shared<zb::lp::lp_storage>(*storage);
    bool continuous = false;
    for (std::size_t j = 0; j < m_lp_model->get_cols() && j < x.size(); ++j) {
        const zb::lp::var_type t = m_lp_model->get_var_type(j);
        if (t != zb::lp::var_type::integer && t != zb::lp::var_type::binary && t != zb::lp::var_type::semi_int) {
            continuous = continuous || m_lp_model->get_lower_limit(j) != m_lp_model->get_upper_limit(j);
            continue;
        }
        const double value = std::round(x.get(j));
        fixed->set_spec_var_type(j, zb::lp::var_type::floating);
        fixed->set_var_bound_info(j, value, value);
    }
    if (!continuous) return false;
    zb::lp::lp_model repaired;
    if (!repaired.init_from_storage(fixed, true)) return false;
    ZB_LOG_TO(scip, notice,
              "The library's point fails the check (%s): it is solved again with the integer columns fixed at "
              "their printed values.",
              verdict.check.text);
    zb::lp::lp_solution solution;
    if (!wrapper->load_model(repaired) ||
        !wrapper->set_real_param(c_library_feasibility_tolerance, m_claim_tolerance) ||
        solve_again() != zb::result_status::optimum || !wrapper->get_solution(solution)) {
        ZB_LOG_TO(scip, warning, "The library gives no optimum with the integer columns fixed: the point is kept.");
        return false;
    }
    m_lp_model->set_solution(solution, true);
    // The point is optimal when it meets the first solve's dual bound.
    const double objective = solution.get_objective_value();
    const bool meets =
        std::fabs(objective - dual_bound) <= c_default_feasibility_tolerance * std::max(1.0, std::fabs(dual_bound));
    if (status == zb::result_status::optimum && !meets) status = zb::result_status::feasible;
    ZB_LOG_TO(scip, notice, "The repaired point has the objective %.12g (dual bound %.12g): result status %s.",
              objective, dual_bound, zb::get_lp_result_status_name(status));
    return true;
}

zb::result_status scip_algorithm_impl::check_unbounded_claim(bool& point) {
    point = false;
    const std::string failed = confirm_recession_direction();
    if (failed.empty()) return zb::result_status::unbounded;
    ZB_LOG_TO(scip, notice,
              "The library answered UNBOUNDED, but the quadratic objective has no direction of recession along which "
              "the objective falls (%s): the model is solved again.",
              failed);
    zb::result_status status = zb::result_status::unknown;
    // Each square a block of one column: the library's curvature check and
    // cuts meet the objective in another form than the block's one row.
    const std::size_t part_columns = wrapper->get_quadratic_part_columns();
    wrapper->set_quadratic_part_columns(0);
    const bool squares = solve_unbounded_again("with the quadratic objective as its sum of squares", status);
    wrapper->set_quadratic_part_columns(part_columns);
    if (squares) {
        point = true;
        return status;
    }
    int rounds = 0;
    if (wrapper->get_int_param(c_library_presolve_rounds, rounds) && rounds != 0 &&
        wrapper->set_int_param(c_library_presolve_rounds, 0)) {
        const bool plain = solve_unbounded_again("with the library's presolve off", status);
        wrapper->set_int_param(c_library_presolve_rounds, rounds);
        if (plain) {
            point = true;
            return status;
        }
    }
    ZB_LOG_TO(scip, error,
              "The library answered UNBOUNDED, but the quadratic objective has no direction of recession along which "
              "the objective falls (%s), and no second solve settles the model: result status UNBOUNDED becomes "
              "ERROR.",
              failed);
    return zb::result_status::error;
}

std::string scip_algorithm_impl::confirm_recession_direction() {
    const std::shared_ptr<zb::lp::lp_storage> storage = recession_direction_storage(*m_lp_model);
    zb::lp::lp_model directions;
    if (!storage || !directions.init_from_storage(storage, true)) return "the direction LP could not be built";
    if (!wrapper->load_model(directions)) return "the library did not take the direction LP";
    ZB_LOG_TO(scip, info,
              "The library answered UNBOUNDED for a quadratic objective: solving the LP of its directions of "
              "recession to check it.");
    const zb::result_status status = solve_again();
    zb::lp::lp_solution solution;
    if (status != zb::result_status::optimum || !wrapper->get_solution(solution))
        return std::string("the library answers the direction LP ") + zb::get_lp_result_status_name(status);
    const recession_check check = check_recession_direction(*m_lp_model, solution.get_full_x(), claim().lp_tolerance);
    if (!check.confirmed) {
        const recession_check curved = negative_curvature_direction(*m_lp_model);
        if (!curved.confirmed) return "the direction LP's best direction fails: " + check.text;
        ZB_LOG_TO(scip, notice,
                  "The library answered UNBOUNDED: the quadratic objective falls without end along a direction of "
                  "recession that moves %s: result status UNBOUNDED stands.",
                  curved.text);
        return {};
    }
    ZB_LOG_TO(scip, notice,
              "The library answered UNBOUNDED: a direction of recession keeps the quadratic objective constant and "
              "its linear part falls along it by %g: result status UNBOUNDED stands.",
              -check.slope);
    return {};
}

bool scip_algorithm_impl::solve_unbounded_again(const char* how, zb::result_status& status) {
    if (!wrapper->load_model(*m_lp_model)) return false;
    const zb::result_status again = solve_again();
    zb::lp::lp_solution solution;
    bool passed = again == zb::result_status::timeout;
    if (again == zb::result_status::optimum || again == zb::result_status::feasible)
        passed = wrapper->get_solution(solution) &&
                 zb::lp::judge_answer(*m_lp_model, again, solution.get_full_x(), claim()).check.passed();
    ZB_LOG_TO(scip, notice, "Solved again %s, the model's answer is %s: %s.", how, zb::get_lp_result_status_name(again),
              passed ? "it stands" : "it is not taken");
    if (passed) status = again;
    return passed;
}

}  // namespace scipa
