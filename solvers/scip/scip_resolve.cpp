// The adapter's further solves after the run's first: the model with a zero
// objective that settles the library's "infeasible or unbounded", an LP
// whose answer holds by none of the library's proofs solved on from its
// final basis at a tighter tolerance or again another way, the whole
// model at a tighter tolerance, with its integer columns fixed, the LP of
// the directions of recession, the quadratic objective as its sum of
// squares and with the library's presolve off, and a QP whose optimum
// holds by no certificate without the presolve and propagation at tighter
// tolerances. Each goes through
// solve_within_run_limit, which gives it what the solves before it left of
// the run's time limit, so a run with all of them still ends within its
// limit.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/time.h"
#include "core/services/log.h"
#include "math/certificate.h"
#include "model/answer_verdict.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_recession.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

// The least time a further solve within the run's time limit gets.
constexpr double c_least_solve_seconds = 0.01;

// The library's check that its LP solver's solutions keep the rows to the
// library's feasibility tolerance: on an LP with an entry of 1e-9 beside a
// bound of 1e10 it refuses every solution the LP solver gives, and the
// library ends its solve in an error.
constexpr char c_library_lp_primal_check[] = "lp/checkprimfeas";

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

// The unit direction of column `column`, the way its cost improves the
// objective.
std::vector<double> unit_ray(const zb::lp::lp_model& model, std::size_t column) {
    std::vector<double> ray(model.get_cols(), 0.0);
    if (column < ray.size())
        ray[column] = zb::math::improving_direction(model.get_objective_coef(column), model.get_maximization());
    return ray;
}

// The multipliers of the rows of one entry: the library keeps such a row as
// a bound of its column, not as a row of its LP, and reads 0 for its dual.
// The column's reduced cost that the other rows' duals leave goes to the
// row where its sign asks for the row's finite side and that side bounds
// the objective more than the column's own bound does (the row is the
// bound the library held). For Farkas multipliers (`farkas`) the costs are
// zero and the multipliers those of a minimisation: its dual bound above
// zero is their proof.
void complete_bound_row_duals(const zb::lp::lp_model& model, std::vector<double>& y, bool farkas = false) {
    const zb::lp::certificate_data data(model);
    const zb::math::lp_view& lp = data.view();
    if (y.size() != lp.rows) return;
    std::vector<std::size_t> entries(lp.rows, 0);
    std::vector<std::size_t> column(lp.rows, 0);
    std::vector<double> coefficient(lp.rows, 0.0);
    std::vector<long double> reduced(lp.cols, 0.0L);
    if (!farkas) reduced.assign(lp.cost, lp.cost + lp.cols);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || a == 0.0) return;
        ++entries[i];
        column[i] = j;
        coefficient[i] = a;
        reduced[j] -= static_cast<long double>(a) * static_cast<long double>(y[i]);
    });
    // Per column, the row of one entry whose side bounds the objective
    // most, in the minimising form: the row's term w * side against the
    // column's r * bound.
    const double sense = lp.maximize && !farkas ? -1.0 : 1.0;
    std::vector<std::int64_t> best_row(lp.cols, -1);
    std::vector<double> best_term(lp.cols, -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < lp.rows; ++i) {
        if (entries[i] != 1 || y[i] != 0.0) continue;
        const std::size_t j = column[i];
        const double share = static_cast<double>(reduced[j]) / coefficient[i];
        if (share == 0.0 || !std::isfinite(share)) continue;
        const double w = sense * share;
        const double side = w > 0.0 ? lp.row_lower[i] : lp.row_upper[i];
        if (!std::isfinite(side) || !(w * side > best_term[j])) continue;
        best_term[j] = w * side;
        best_row[j] = static_cast<std::int64_t>(i);
    }
    for (std::size_t j = 0; j < lp.cols; ++j) {
        if (best_row[j] < 0) continue;
        const double r = sense * static_cast<double>(reduced[j]);
        const double bound = r > 0.0 ? lp.lower[j] : lp.upper[j];
        if (std::isfinite(bound) && !(best_term[j] > r * bound)) continue;
        const auto i = static_cast<std::size_t>(best_row[j]);
        y[i] = static_cast<double>(reduced[j]) / coefficient[i];
    }
}

// The library's Farkas multipliers `farkas` with those of the rows of one
// entry completed (complete_bound_row_duals), taken either way round; empty
// where neither proves the model infeasible (check_farkas_ray at
// `zero_share`).
std::vector<double> completed_farkas(const zb::lp::lp_model& model, const std::vector<double>& farkas,
                                     double zero_share) {
    const zb::lp::certificate_data data(model);
    if (farkas.size() != data.view().rows || farkas.empty()) return {};
    for (const double orientation : {1.0, -1.0}) {
        std::vector<double> y(farkas);
        for (double& v : y) v *= orientation;
        complete_bound_row_duals(model, y, true);
        if (zb::math::check_farkas_ray(data.view(), y.data(), zero_share).holds) return y;
    }
    return {};
}

// The elastic LP of `model`: its columns at cost 0 within their bounds, and
// each row with a finite side, as read, with a slack of each sign at cost 1;
// `model_rows` names the model's row of each of its rows.
std::shared_ptr<zb::lp::lp_storage> elastic_storage(const zb::lp::lp_model& model,
                                                    std::vector<std::size_t>& model_rows) {
    const zb::lp::certificate_data data(model);
    const zb::math::lp_view& lp = data.view();
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name("elastic");
    for (std::size_t j = 0; j < lp.cols; ++j) {
        storage->add_var(zb::lp::name_string("x" + std::to_string(j)));
        storage->set_var_bound_info(j, lp.lower[j], lp.upper[j]);
    }
    std::vector<std::int64_t> elastic_row(lp.rows, -1);
    model_rows.clear();
    for (std::size_t i = 0; i < lp.rows; ++i) {
        const bool left = std::isfinite(lp.row_lower[i]);
        const bool right = std::isfinite(lp.row_upper[i]);
        if (!left && !right) continue;
        // A ranged row keeps both its borders.
        const zb::lp::ineq_type kind = lp.row_lower[i] == lp.row_upper[i] ? zb::lp::ineq_type::equality
                                       : left                             ? zb::lp::ineq_type::greater_equal
                                                                          : zb::lp::ineq_type::less_equal;
        const std::uint64_t row = storage->add_row_info(kind, zb::lp::name_string("r" + std::to_string(i)));
        storage->set_row_borders(row, lp.row_lower[i], lp.row_upper[i]);
        elastic_row[i] = static_cast<std::int64_t>(row);
        model_rows.push_back(i);
    }
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i < lp.rows && j < lp.cols && elastic_row[i] >= 0 && a != 0.0)
            storage->add_cell(static_cast<std::uint64_t>(elastic_row[i]), j, a);
    });
    const std::size_t slacks = lp.cols;
    for (std::size_t k = 0; k < model_rows.size(); ++k) {
        for (const double sign : {1.0, -1.0}) {
            const std::uint64_t column = storage->add_var(
                zb::lp::name_string(std::string(sign > 0 ? "up" : "down") + std::to_string(model_rows[k])));
            storage->set_var_bound_info(column, 0.0, zb::lp::c_infinity);
            storage->add_cell(k, column, sign);
        }
    }
    storage->update_objective_size(slacks + 2 * model_rows.size());
    for (std::size_t j = slacks; j < slacks + 2 * model_rows.size(); ++j) storage->add_objective_item(j, 1.0);
    storage->validate_data();
    storage->build_var_map();
    return storage;
}

// The tightest dual feasibility tolerance a further solve asks for.
constexpr double c_least_dual_tolerance = 1e-9;

// A dual feasibility tolerance a hundred times tighter than the library's
// own `tolerance` (not below 1e-9), whose reduced costs keep their signs
// closer.
double tighter_dual_tolerance(double tolerance) { return std::max(c_least_dual_tolerance, tolerance * 1e-2); }

// tighter_dual_tolerance of the library's dual feasibility tolerance as
// `library` reads it (`read`, into `tolerance`), its default where unread.
double tighter_dual_tolerance(const scip_wrapper& library, bool& read, double& tolerance) {
    read = library.get_real_param(c_library_dual_tolerance, tolerance);
    return tighter_dual_tolerance(read ? tolerance : c_default_dual_tolerance);
}

// The library's relative gap at which it stops.
constexpr char c_library_relative_gap[] = "limits/gap";

// One of the library's real parameters, its value read before a solve and
// set back after it.
struct saved_real {
    const char* name;
    bool read;
    double value;
};

// The ways an LP is solved again from the start: without the library's
// presolve and propagation (whose removed and changed rows leave no proof),
// and that also by the primal simplex at the tighter dual feasibility
// tolerance (tighter_dual_tolerance).
enum class solve_way : std::uint8_t { search_off, tighter_simplex };

// While it lives, the library solves an LP the way `way` says; restore (or
// the end of its life) sets the library's own values back.
class another_way {
public:
    another_way(scip_wrapper& library, solve_way way) : wrapper(library) {
        for (const char* name : c_search_rounds) {
            int rounds = 0;
            const bool read = wrapper.get_int_param(name, rounds);
            saved_rounds.push_back({name, read, rounds});
            wrapper.set_int_param(name, 0);
        }
        how = "without the library's presolve, propagation and symmetry handling";
        if (way == solve_way::search_off) return;
        algorithm_read = wrapper.get_char_param(c_library_initial_lp_algorithm, algorithm);
        wrapper.set_char_param(c_library_initial_lp_algorithm, c_primal_simplex);
        const double tighter = tighter_dual_tolerance(wrapper, tolerance_read, tolerance);
        wrapper.set_real_param(c_library_dual_tolerance, tighter);
        char text[128];
        std::snprintf(text, sizeof text, ", by its primal simplex at %s = %g", c_library_dual_tolerance, tighter);
        how += text;
    }
    ~another_way() { restore(); }
    another_way(const another_way&) = delete;
    another_way& operator=(const another_way&) = delete;
    // Whether the library's presolve, propagation or symmetry handling runs.
    static bool searching(const scip_wrapper& library) {
        for (const char* name : c_search_rounds) {
            int rounds = 0;
            if (library.get_int_param(name, rounds) && rounds != 0) return true;
        }
        return false;
    }
    // Whether the user set the library's presolve, propagation or symmetry handling.
    static bool set_by_user(const scip_wrapper& library) {
        return std::any_of(c_search_rounds.begin(), c_search_rounds.end(),
                           [&](const char* name) { return library.param_set_by_user(name); });
    }
    const std::string& text() const { return how; }
    void restore() {
        // The library takes its symmetry handling back only before a
        // problem is solved: the next problem loaded starts with it
        // (scip_wrapper::settle_symmetry).
        for (const auto& saved : saved_rounds)
            if (saved.read && std::strcmp(saved.name, c_library_symmetry) != 0)
                wrapper.set_int_param(saved.name, saved.value);
        saved_rounds.clear();
        if (algorithm_read) wrapper.set_char_param(c_library_initial_lp_algorithm, algorithm);
        algorithm_read = false;
        if (tolerance_read) wrapper.set_real_param(c_library_dual_tolerance, tolerance);
        tolerance_read = false;
    }

private:
    // The library's presolve and propagation rounds and its symmetry
    // handling, each off at 0. The rows the symmetry handling adds to the LP
    // are none of the model's, and their duals are lost to the proof.
    static constexpr std::array<const char*, 4> c_search_rounds = {
        c_library_presolve_rounds, c_library_propagation_rounds, c_library_root_propagation_rounds, c_library_symmetry};
    static constexpr char c_primal_simplex = 'p';
    struct saved_int {
        const char* name;
        bool read;
        int value;
    };
    scip_wrapper& wrapper;
    std::vector<saved_int> saved_rounds;
    bool algorithm_read = false;
    char algorithm = 's';
    bool tolerance_read = false;
    double tolerance = 0.0;
    std::string how;
};

}  // namespace

double scip_algorithm_impl::seconds_left() const {
    double limit = c_library_no_time_limit;
    if (!wrapper->get_real_param(c_library_time_limit, limit) || limit >= c_library_no_time_limit)
        return std::numeric_limits<double>::infinity();
    const std::uint64_t now = zb::get_system_time();
    const double spent = now >= m_solve_start ? static_cast<double>(now - m_solve_start) / 1e6 : 0.0;
    return limit - spent;
}

zb::result_status scip_algorithm_impl::solve_within_run_limit() {
    double limit = c_library_no_time_limit;
    const bool limited = wrapper->get_real_param(c_library_time_limit, limit) && limit < c_library_no_time_limit;
    if (limited) wrapper->set_real_param(c_library_time_limit, std::max(seconds_left(), c_least_solve_seconds));
    zb::result_status status = zb::result_status::unknown;
    {
        const standard_error_to_log library_notes;
        status = wrapper->solve();
    }
    if (limited) wrapper->set_real_param(c_library_time_limit, limit);
    return status;
}

zb::result_status scip_algorithm_impl::settle_open_answer(zb::result_status status) {
    if (!wrapper->open_answer()) return status;
    const bool ready = wrapper->prepare_zero_objective();
    if (ready) solve_within_run_limit();
    return wrapper->finish_zero_objective(ready);
}

zb::result_status scip_algorithm_impl::first_solve() {
    m_first_solve_search_off = false;
    if (!is_lp() || !another_way::searching(*wrapper) || another_way::set_by_user(*wrapper))
        return settle_open_answer(wrapper->solve());
    // The library's own LP solver reduces the LP as it solves it and gives
    // its duals for every row; the library's presolve costs about what it
    // saves there. The library's dual tolerance stands: a tighter one from
    // the start costs an infeasible LP many times over (netlib gosh: 4.9 s
    // for 0.8 s), and the rare optimum whose reduced costs keep a wrong
    // sign beyond the proof's round-off is solved again warm
    // (certify_lp_answer).
    another_way way(*wrapper, solve_way::search_off);
    ZB_LOG_TO(scip, info, "The model is an LP: it is solved %s, whose removed and changed rows leave no proof.",
              way.text());
    m_first_solve_search_off = true;
    return settle_open_answer(wrapper->solve());
}

zb::result_status scip_algorithm_impl::solve_again() { return settle_open_answer(solve_within_run_limit()); }

bool scip_algorithm_impl::take_library_point() {
    zb::lp::lp_solution solution;
    if (wrapper->get_solution(solution)) {
        m_lp_model->set_solution(solution, true);
        return true;
    }
    m_lp_model->reset_solution();
    return false;
}

zb::lp::answer_certificate scip_algorithm_impl::lp_proof(zb::result_status& status) {
    zb::lp::answer_certificate proof = library_proof(status);
    if (m_proof_filter) m_proof_filter(status, proof);
    return proof;
}

zb::result_status scip_algorithm_impl::unbounded_by_a_column_in_no_row(zb::result_status status) {
    const std::int64_t column = improving_column_at_point(status);
    if (column < 0) return status;
    // The kept point and the column's unit direction are the claim's
    // certificate: the verdict holds the point to the model's demands (a
    // MIP's integrality too) and the direction to its rows and objective.
    zb::lp::answer_certificate proof;
    proof.ray = unit_ray(*m_lp_model, static_cast<std::size_t>(column));
    return zb::lp::settle_answer(*m_lp_model, zb::result_status::unbounded, claim(), &proof);
}

zb::lp::answer_certificate scip_algorithm_impl::library_proof(zb::result_status& status) {
    if (const std::int64_t column = improving_column_at_point(status); column >= 0) {
        status = zb::result_status::unbounded;
        zb::lp::answer_certificate proof;
        proof.ray = unit_ray(*m_lp_model, static_cast<std::size_t>(column));
        return proof;
    }
    zb::lp::answer_certificate proof = wrapper->lp_certificate(status, m_lp_model->get_rows(), m_lp_model->get_cols());
    if (!proof.row_duals.empty()) complete_bound_row_duals(*m_lp_model, proof.row_duals);
    // The library keeps no Farkas multipliers of the rows where its LP was
    // not the one that ended infeasible (its presolve found it), and none of
    // the rows of one entry it keeps as bounds: the elastic LP gives them
    // where the library's, completed, prove nothing.
    if (status == zb::result_status::infeasible &&
        !zb::math::check_exact_infeasibility(zb::lp::certificate_data(*m_lp_model).view()).holds) {
        std::vector<double> farkas = completed_farkas(*m_lp_model, proof.farkas, claim().dual_tolerance);
        proof.farkas = farkas.empty() ? elastic_farkas() : std::move(farkas);
    }
    if (status != zb::result_status::unbounded) return proof;
    if (!m_lp_model->is_solution_valid()) proof.point = wrapper->get_zero_objective_point();
    if (proof.ray.empty()) {
        const std::int64_t column = zb::math::improving_column_in_no_row(zb::lp::certificate_data(*m_lp_model).view());
        if (column >= 0) proof.ray = unit_ray(*m_lp_model, static_cast<std::size_t>(column));
    }
    return proof;
}

std::vector<double> scip_algorithm_impl::elastic_farkas() {
    std::vector<std::size_t> model_rows;
    const std::shared_ptr<zb::lp::lp_storage> storage = elastic_storage(*m_lp_model, model_rows);
    zb::lp::lp_model elastic;
    if (!storage || !elastic.init_from_storage(storage, true)) return {};
    const scip_wrapper::solve_figures kept = wrapper->get_figures();
    std::vector<double> farkas;
    if (wrapper->load_model(elastic)) {
        ZB_LOG_TO(scip, info,
                  "The library answered INFEASIBLE without Farkas multipliers of the rows that prove it: solving "
                  "the model's elastic LP for them.");
        another_way way(*wrapper, solve_way::search_off);
        const zb::result_status status = solve_again();
        const std::vector<double> duals =
            status == zb::result_status::optimum
                ? wrapper->lp_certificate(status, elastic.get_rows(), elastic.get_cols()).row_duals
                : std::vector<double>();
        if (duals.size() == model_rows.size()) {
            farkas.assign(m_lp_model->get_rows(), 0.0);
            for (std::size_t k = 0; k < duals.size(); ++k) farkas[model_rows[k]] = duals[k];
        }
    }
    wrapper->load_model(*m_lp_model);
    wrapper->set_figures(kept);
    return farkas;
}

zb::result_status scip_algorithm_impl::solve_past_library_error() {
    bool check = false;
    if (wrapper->param_set_by_user(c_library_lp_primal_check) ||
        !wrapper->get_bool_param(c_library_lp_primal_check, check) || !check || !wrapper->load_model(*m_lp_model))
        return zb::result_status::unknown;
    another_way way(*wrapper, solve_way::search_off);
    ZB_LOG_TO(scip, notice,
              "The library ends the LP's solve in an error: the LP is solved again %s and without the library's check "
              "of its LP solutions' rows (\"%s\"), and that answer is held to its own proof.",
              way.text(), c_library_lp_primal_check);
    wrapper->set_bool_param(c_library_lp_primal_check, false);
    const zb::result_status again = solve_again();
    wrapper->set_bool_param(c_library_lp_primal_check, true);
    return again;
}

zb::result_status scip_algorithm_impl::certify_lp_answer(zb::result_status status) {
    if (status == zb::result_status::unknown && wrapper->ended_in_error() && seconds_left() >= c_least_solve_seconds)
        status = solve_past_library_error();
    if (!take_library_point()) ZB_LOG_TO(scip, warning, "Failed to get solution from SCIP solver");
    zb::lp::answer_certificate proof = lp_proof(status);
    const zb::lp::lp_model::vec_type none;
    const zb::lp::answer_verdict first = zb::lp::judge_answer(
        *m_lp_model, status, m_lp_model->is_solution_valid() ? m_lp_model->get_solution().get_full_x() : none, claim(),
        &proof);
    if (!first.certificate_failed) return zb::lp::settle_answer(*m_lp_model, status, claim(), &proof);
    if (seconds_left() < c_least_solve_seconds) {
        ZB_LOG_TO(scip, warning,
                  "The %s answer holds by none of the library's proofs and the time limit leaves no time to solve "
                  "again: the run ends at its time limit.",
                  zb::get_lp_result_status_name(status));
        // Only the point of a claimed optimum keeps its rows; no other
        // claim's point is an answer.
        if (status != zb::result_status::optimum) m_lp_model->reset_solution();
        return zb::lp::settle_answer(*m_lp_model, zb::result_status::timeout, claim());
    }
    const bool searched = another_way::searching(*wrapper) && !m_first_solve_search_off;
    // An optimum of the LP as given whose dual bound fails (a reduced cost
    // of a wrong sign beyond the proof's round-off, within the library's
    // dual tolerance): first solved on from its final basis at the tighter
    // tolerance, which takes a few pivots where a solve from the start
    // takes the whole time again.
    if (status == zb::result_status::optimum && !searched && solve_warm(first.text, proof)) {
        const zb::lp::answer_verdict warm =
            zb::lp::judge_answer(*m_lp_model, status, m_lp_model->get_solution().get_full_x(), claim(), &proof);
        if (!warm.certificate_failed) return zb::lp::settle_answer(*m_lp_model, status, claim(), &proof);
        ZB_LOG_TO(scip, notice, "%s: the warm solve's answer fails its certificate too.",
                  warm.text.substr(0, warm.text.find("; result status")));
        take_library_point();
    }
    // Without presolve and propagation first where they run (they leave no
    // proof of the rows they remove or change), then, where that answer
    // fails its proof too or they were off, once by the tighter simplex.
    std::vector<solve_way> ways;
    if (searched) ways.push_back(solve_way::search_off);
    ways.push_back(solve_way::tighter_simplex);
    std::string reason = first.text;
    zb::result_status settled = status;
    for (std::size_t k = 0; k < ways.size(); ++k) {
        if (!wrapper->load_model(*m_lp_model)) break;
        another_way way(*wrapper, ways[k]);
        // The verdict's reason, without the change it would make.
        ZB_LOG_TO(scip, notice, "%s: the LP is solved again %s, and that answer is held to its own proof.",
                  reason.substr(0, reason.find("; result status")), way.text());
        zb::result_status again = solve_again();
        take_library_point();
        proof = lp_proof(again);
        way.restore();
        const zb::lp::answer_verdict verdict = zb::lp::judge_answer(
            *m_lp_model, again, m_lp_model->is_solution_valid() ? m_lp_model->get_solution().get_full_x() : none,
            claim(), &proof);
        status = again;
        if (!verdict.certificate_failed || k + 1 == ways.size()) {
            settled = zb::lp::settle_answer(*m_lp_model, again, claim(), &proof);
            if (settled == zb::result_status::unknown && again != zb::result_status::unknown)
                ZB_LOG_TO(scip, warning,
                          "The %s answer of the solve %s fails its certificate too: the answer is unknown.",
                          zb::get_lp_result_status_name(again), way.text());
            return settled;
        }
        reason = verdict.text;
    }
    return zb::lp::settle_answer(*m_lp_model, status, claim(), &proof);
}

bool scip_algorithm_impl::solve_warm(const std::string& reason, zb::lp::answer_certificate& proof) {
    if (!m_lp_model->is_solution_valid()) return false;
    bool read = false;
    double tolerance = 0.0;
    const double tighter = tighter_dual_tolerance(*wrapper, read, tolerance);
    zb::lp::lp_solution solution = m_lp_model->get_solution();
    zb::math::vec_t<double> x = solution.get_full_x();
    std::vector<double> point(x.get_item_count(), 0.0);
    for (std::size_t j = 0; j < point.size(); ++j) point[j] = x.get(j);
    std::vector<double> duals;
    ZB_LOG_TO(scip, notice,
              "%s: the LP is solved on from the library's final basis by its LP solver's primal simplex at a dual "
              "feasibility tolerance of %g, and that answer is held to its own proof.",
              reason.substr(0, reason.find("; result status")), tighter);
    bool solved = false;
    {
        const standard_error_to_log library_notes;
        solved = wrapper->resolve_lp_warm(tighter, std::max(seconds_left(), c_least_solve_seconds),
                                          m_lp_model->get_rows(), m_lp_model->get_cols(), point, duals);
    }
    if (!solved) {
        ZB_LOG_TO(scip, notice, "The library's LP gives no optimum solved on warm: it is solved again from the start.");
        return false;
    }
    for (std::size_t j = 0; j < point.size(); ++j) x.set(j, point[j]);
    solution.set_full_x(x);
    m_lp_model->set_solution(solution, true);
    zb::result_status status = zb::result_status::optimum;
    proof = zb::lp::answer_certificate();
    proof.row_duals = std::move(duals);
    complete_bound_row_duals(*m_lp_model, proof.row_duals);
    if (m_proof_filter) m_proof_filter(status, proof);
    return true;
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
    const recession_check check = check_recession_direction(*m_lp_model, solution.get_full_x());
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

zb::result_status scip_algorithm_impl::settle_qp_answer(zb::result_status status) {
    if (status != zb::result_status::optimum || m_lp_model->get_objective_quad_count() == 0 ||
        !m_lp_model->is_solution_valid())
        return settle_answer(status);
    const zb::lp::answer_certificate duals =
        wrapper->lp_certificate(status, m_lp_model->get_rows(), m_lp_model->get_cols());
    const zb::lp::answer_verdict first =
        zb::lp::judge_answer(*m_lp_model, status, m_lp_model->get_solution().get_full_x(), claim(), &duals);
    if (!first.certificate_failed || seconds_left() < c_least_solve_seconds)
        return zb::lp::settle_answer(*m_lp_model, status, claim(), &duals);

    std::array<saved_real, 4> saved = {{{c_library_feasibility_tolerance, false, 0.0},
                                        {c_library_dual_tolerance, false, 0.0},
                                        {c_library_relative_gap, false, 0.0},
                                        {c_library_absolute_gap, false, 0.0}}};
    for (saved_real& p : saved) p.read = wrapper->get_real_param(p.name, p.value);
    if (!std::all_of(saved.begin(), saved.end(), [](const saved_real& p) { return p.read; }) ||
        !wrapper->load_model(*m_lp_model))
        return zb::lp::settle_answer(*m_lp_model, status, claim(), &duals);
    std::optional<another_way> way;
    if (!another_way::set_by_user(*wrapper)) way.emplace(*wrapper, solve_way::search_off);
    const double feasibility = std::max(c_least_dual_tolerance, saved[0].value * 1e-2);
    const double dual = tighter_dual_tolerance(saved[1].value);
    ZB_LOG_TO(scip, notice,
              "%s: the QP is solved again%s%s at %s = %g, %s = %g and no gap, and that answer is held to its own "
              "certificate.",
              first.text.substr(0, first.text.find("; result status")), way ? " " : "", way ? way->text().c_str() : "",
              saved[0].name, feasibility, saved[1].name, dual);
    const zb::lp::lp_solution kept = m_lp_model->get_solution();
    const scip_wrapper::solve_figures figures = wrapper->get_figures();
    bool solved = wrapper->set_real_param(saved[0].name, feasibility) && wrapper->set_real_param(saved[1].name, dual) &&
                  wrapper->set_real_param(saved[2].name, 0.0) && wrapper->set_real_param(saved[3].name, 0.0);
    const zb::result_status again = solved ? solve_again() : zb::result_status::unknown;
    zb::lp::lp_solution solution;
    solved = solved && again == zb::result_status::optimum && wrapper->get_solution(solution) &&
             m_lp_model->set_solution(solution, true);
    zb::lp::answer_certificate second;
    bool proved = false;
    std::string why = solved ? "" : "it gives no optimum";
    if (solved) {
        second = wrapper->lp_certificate(again, m_lp_model->get_rows(), m_lp_model->get_cols());
        const zb::lp::answer_verdict verdict =
            zb::lp::judge_answer(*m_lp_model, again, solution.get_full_x(), claim(), &second);
        proved = verdict.certified && verdict.status == zb::result_status::optimum;
        why = verdict.text.substr(0, verdict.text.find("; result status"));
    }
    for (const saved_real& p : saved) wrapper->set_real_param(p.name, p.value);
    if (way) way->restore();
    if (proved) {
        ZB_LOG_TO(scip, notice, "The QP's solve at the tighter tolerances proves its OPTIMUM.");
        return zb::lp::settle_answer(*m_lp_model, again, claim(), &second);
    }
    ZB_LOG_TO(scip, warning,
              "The QP's solve at the tighter tolerances proves no OPTIMUM either (%s): the first answer is judged.",
              why);
    m_lp_model->set_solution(kept, true);
    wrapper->set_figures(figures);
    return zb::lp::settle_answer(*m_lp_model, status, claim(), &duals);
}

}  // namespace scipa
