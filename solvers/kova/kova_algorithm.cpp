#include "solvers/kova/kova_algorithm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "core/stat/profiler.h"
#include "formats/lp_parser_system.h"
#include "math/certificate.h"
#include "model/answer_verdict.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "model/lp_for_solver.h"
#include "model/lp_storage.h"
#include "solvers/kova/kova_algorithm_impl.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova {

namespace {

// The status app_main hands to its integer caller, and prints.
constexpr int status_code(zb::result_status status) { return static_cast<int>(status); }

constexpr int c_error = status_code(zb::result_status::error);

// Start and stop readings of one stage, in microseconds.
struct stopwatch {
    std::uint64_t start = 0;
    std::uint64_t stop = 0;
    void begin() { start = stop = zb::get_system_time(); }
    void end() { stop = zb::get_system_time(); }
    std::uint64_t duration() const { return stop >= start ? stop - start : 0; }
};

// Name of row i (column j) of the storage, or the empty text.
std::string row_name(const zb::lp::lp_storage& storage, std::size_t i) {
    return i < storage.get_row_count() ? std::string(storage.get_row_info(i).name.c_str()) : std::string();
}
std::string column_name(const zb::lp::lp_storage& storage, std::size_t j) {
    return j < storage.get_col_count() ? std::string(storage.get_col_info(j).name.c_str()) : std::string();
}

// Every objective coefficient and matrix cell must be finite, and a row
// border must be a number.
bool check_model_numbers(const zb::lp::lp_model& model, const zb::lp::lp_storage& storage) {
    const std::size_t n = model.get_cols();
    const std::size_t m = model.get_rows();
    for (std::size_t j = 0; j < n; ++j) {
        const double c = model.get_objective_coef(j);
        if (std::isfinite(c)) continue;
        ZB_LOG_TO(kova, error, "Objective coefficient of column <%s> (%zd) is not a finite number (%g). (%d)",
               column_name(storage, j), j, c, c_error);
        return false;
    }
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < columns.size(); ++j) {
        for (const auto& cell : columns[j].cells) {
            if (std::isfinite(cell.value)) continue;
            ZB_LOG_TO(kova, error, "Matrix cell of row <%s> (%zd) and column <%s> (%zd) is not a finite number (%g). (%d)",
                   row_name(storage, cell.row), static_cast<std::size_t>(cell.row), column_name(storage, j), j,
                   cell.value, c_error);
            return false;
        }
    }
    for (std::size_t i = 0; i < m; ++i) {
        const double left = model.get_left_border(i);
        const double right = model.get_right_border(i);
        if (!std::isnan(left) && !std::isnan(right)) continue;
        ZB_LOG_TO(kova, error, "Row <%s> (%zd) has a border that is not a usable number: [%g, %g]. (%d)",
               row_name(storage, i), i, left, right, c_error);
        return false;
    }
    return true;
}

// Bounds and borders of this magnitude or more mean infinity, as the model
// file readers read bounds: the simplex cannot work with such numbers.
constexpr double c_infinite_bound = 1e20;

double as_bound(double value) {
    if (value >= c_infinite_bound) return zb::lp::c_infinity;
    if (value <= -c_infinite_bound) return -zb::lp::c_infinity;
    return value;
}

// Reads the bounds and borders of the model at or beyond c_infinite_bound
// as infinite. The order of the values stays, so no pair is made to
// contradict.
void read_large_values_as_infinite(zb::lp::lp_model& model) {
    for (std::size_t j = 0; j < model.get_cols(); ++j) {
        model.set_lower_limit(j, as_bound(model.get_lower_limit(j)));
        model.set_upper_limit(j, as_bound(model.get_upper_limit(j)));
    }
    for (std::size_t i = 0; i < model.get_rows(); ++i) {
        model.set_left_border(i, as_bound(model.get_left_border(i)));
        model.set_right_border(i, as_bound(model.get_right_border(i)));
    }
}

// KOVA solves the relaxation of a model whose columns are semi-continuous or
// semi-integer: each such column takes any value between 0 and its limits
// (the smallest box that holds 0 and them), as a continuous column.
void relax_semi_columns(zb::lp::lp_model& model, const zb::lp::lp_storage& storage) {
    for (std::size_t j = 0; j < model.get_cols(); ++j) {
        const zb::lp::var_type kind = storage.get_var_type(j);
        if (kind != zb::lp::var_type::semi && kind != zb::lp::var_type::semi_int) continue;
        model.set_lower_limit(j, std::min(model.get_lower_limit(j), 0.0));
        model.set_upper_limit(j, std::max(model.get_upper_limit(j), 0.0));
    }
}

// A lower bound or left border of +infinity, an upper bound or right border
// of -infinity: no finite value meets it (checked after the contradictions,
// which make a model infeasible).
bool check_infinite_sides(const zb::lp::lp_model& model, const zb::lp::lp_storage& storage) {
    constexpr double inf = zb::lp::c_infinity;
    const std::size_t n = model.get_cols();
    // Index k below n is column k, any other row k - n.
    for (std::size_t k = 0; k < n + model.get_rows(); ++k) {
        const bool column = k < n;
        const double low = column ? model.get_lower_limit(k) : model.get_left_border(k - n);
        const double high = column ? model.get_upper_limit(k) : model.get_right_border(k - n);
        if (low != inf && high != -inf) continue;
        if (column) {
            ZB_LOG_TO(kova, error, "Column <%s> (%zd) has a bound that is not a usable number: [%g, %g]. (%d)",
                      column_name(storage, k), k, low, high, c_error);
        } else {
            ZB_LOG_TO(kova, error, "Row <%s> (%zd) has a border that is not a usable number: [%g, %g]. (%d)",
                      row_name(storage, k - n), k - n, low, high, c_error);
        }
        return false;
    }
    return true;
}

// KOVA answers a model with integer or semi-continuous columns by its LP
// relaxation: its answers are judged as the relaxation's (bounds and rows)
// at "kova.solut_feasib_tolerance".
zb::lp::answer_claim kova_claim() {
    zb::lp::answer_claim claim;
    claim.mip_tolerance = kova_param::get_double(kova_param::solut_feasib_tolerance);
    claim.lp_tolerance = claim.mip_tolerance;
    claim.relaxation = true;
    claim.module = zb::logs::module_type::kova;
    return claim;
}

// The refinement steps that make the low part of the duals in double length.
constexpr int c_double_length_steps = 2;

// One column's cells: (row, coefficient).
using column_cells = std::vector<std::pair<std::size_t, double>>;

// The multiplier a row that does not bind at `x` takes to cancel the
// reduced cost `r` of column j through its coefficient `a` (a multiplier
// whose sign selects an open side bounds nothing); 0 where none does.
struct slack_row_pick {
    std::size_t row = 0;
    double multiplier = 0.0;
    double loss = std::numeric_limits<double>::infinity();
};

slack_row_pick cheapest_slack_row(const zb::math::lp_view& lp, const column_cells& cells, double r,
                                  const std::vector<long double>& activity, const std::vector<double>& w) {
    slack_row_pick pick;
    for (const auto& [i, a] : cells) {
        if (w[i] != 0.0) continue;
        const double multiplier = r / a;
        const double side = multiplier > 0.0 ? lp.row_lower[i] : lp.row_upper[i];
        if (!std::isfinite(multiplier) || multiplier == 0.0 || !std::isfinite(side)) continue;
        // What the multiplier costs the bound: its share of the row's slack.
        const double loss = std::fabs(multiplier) * std::fabs(static_cast<double>(activity[i] - side));
        if (loss < pick.loss) pick = {i, multiplier, loss};
    }
    return pick;
}

// The multipliers `y` with the reduced cost of each column taken up by a
// row that does not bind at the point `x`, where that costs the bound less
// than the reduced cost does over the distance to the column's bound (or
// where the bound is infinite). The multipliers of the binding rows are
// large and cannot cancel a basic column's cost below their round-off
// (1e-10 beside 1e6, charged over a range of 1e9); a row without a
// multiplier takes up that remainder with a small one, which costs the
// bound only its share of the row's slack.
std::vector<double> slack_row_multipliers(const zb::math::lp_view& lp, const double* x, const std::vector<double>& y) {
    const double sense = lp.maximize ? -1.0 : 1.0;
    std::vector<column_cells> columns(lp.cols);
    // Each row's cells as (column, coefficient).
    std::vector<column_cells> rows(lp.rows);
    std::vector<long double> activity(lp.rows, 0.0L);
    lp.cells->visit([&](std::size_t i, std::size_t j, double a) {
        if (i >= lp.rows || j >= lp.cols || a == 0.0) return;
        columns[j].emplace_back(i, a);
        rows[i].emplace_back(j, a);
        activity[i] += static_cast<long double>(a) * static_cast<long double>(x[j]);
    });
    std::vector<double> w(lp.rows, 0.0);
    for (std::size_t i = 0; i < lp.rows; ++i) w[i] = sense * y[i];
    // The remainders to take up are those the certificate sees, to the last
    // digit: summed as it sums them (a long double sum misses them by 1e-13
    // beside terms of 1e7).
    std::vector<double> reduced = zb::math::reduced_costs_of_multipliers(lp, y.data());
    if (reduced.size() != lp.cols) return y;
    for (double& r : reduced) r *= sense;
    for (std::size_t j = 0; j < lp.cols; ++j) {
        const double r = reduced[j];
        if (r == 0.0 || !std::isfinite(r)) continue;
        const double bound = r > 0.0 ? lp.lower[j] : lp.upper[j];
        const double charged =
            std::isfinite(bound) ? std::fabs(r) * std::fabs(x[j] - bound) : std::numeric_limits<double>::infinity();
        const slack_row_pick pick = cheapest_slack_row(lp, columns[j], r, activity, w);
        if (!(pick.loss < charged)) continue;
        w[pick.row] = pick.multiplier;
        // The row's other columns see their reduced costs move with it.
        for (const auto& [k, a] : rows[pick.row]) reduced[k] = k == j ? 0.0 : reduced[k] - a * pick.multiplier;
    }
    std::vector<double> out(lp.rows, 0.0);
    for (std::size_t i = 0; i < lp.rows; ++i) out[i] = sense * w[i];
    return out;
}

}  // namespace

// ---- facade

kova_algorithm::kova_algorithm(zb::parallel_mip_factory make_pmip_controller)
    : zb::algorithm_base(std::make_shared<kova_algorithm_impl>(std::move(make_pmip_controller))) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->param_manager() != nullptr) kova_param::init_map(*root->param_manager());
}

bool kova_algorithm::is_enabled() const { return kova_param::get_bool(kova_param::algorithm_enable); }

bool kova_algorithm::is_enable() const { return is_enabled(); }

std::string kova_algorithm::get_name() const { return m_impl ? m_impl->get_name() : "KOVA"; }

// ---- implementation

kova_algorithm_impl::kova_algorithm_impl(zb::parallel_mip_factory make_pmip_controller)
    : zb::algorithm_general("KOVA"), pmip_factory(std::move(make_pmip_controller)) {}

kova_algorithm_impl::~kova_algorithm_impl() {
    solver.reset();
    pmip_controller.reset();
}

std::string kova_algorithm_impl::get_full_name() const { return "KOVA simplex LP solver"; }

std::string kova_algorithm_impl::get_lib_version() const { return "0.3.1"; }

std::string kova_algorithm_impl::get_copyright() const { return "KOVA simplex LP solver, part of velmar"; }

bool kova_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    m_lp_readers.reset();
    try {
        m_lp_readers = std::make_shared<lp_parser_system>();
    } catch (const std::bad_alloc&) {
        m_lp_readers.reset();
    }
    if (!m_lp_readers) {
        ZB_LOG_TO(kova, error, "Memory allocation error for <%s>!", "LP parser system");
        return false;
    }
    pmip_controller.reset();
    try {
        if (pmip_factory) pmip_controller = pmip_factory();
    } catch (const std::bad_alloc&) {
        pmip_controller.reset();
    }
    if (!pmip_controller) {
        ZB_LOG_TO(kova, error, "Memory allocation error for <%s>!", "PMIP controller");
        return false;
    }
    if (solver) ZB_LOG_TO(kova, info, "Previous <simplex_solver> will be destroyed.");
    solver.reset();
    try {
        solver = std::make_shared<simplex_solver>();
    } catch (const std::bad_alloc&) {
        solver.reset();
    }
    if (!solver) {
        ZB_LOG_TO(kova, error, "Memory allocation error for <%s>!", "simplex_solver");
        return false;
    }
    return true;
}

bool kova_algorithm_impl::init() {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->log_manager() != nullptr)
        root->log_manager()->set_module_verbose(zb::logs::module_type::kova,
                                                kova_param::get_int(kova_param::verbose_level));
    if (!m_lp_readers) {
        ZB_LOG_TO(kova, error, "Parser system is not initialized");
        return false;
    }
    if (!m_lp_readers->init()) {
        ZB_LOG_TO(kova, error, "Parser system initialization error!");
        return false;
    }
    if (!solver) {
        ZB_LOG_TO(kova, error, "Simplex solver is not initialized");
        return false;
    }
    if (!solver->init()) {
        ZB_LOG_TO(kova, error, "Simplex solver initialization error!");
        return false;
    }
    m_running.exchange(true);
    return true;
}

void kova_algorithm_impl::destroy() {
    solver.reset();
    m_lp_readers.reset();
    m_running.exchange(false);
}

bool kova_algorithm_impl::parse_input() {
    const std::string name = m_lp_file_name;
    if (name.empty()) {
        ZB_LOG_TO(kova, error, "Input LP file name is empty.");
        return false;
    }
    ZB_LOG_TO(kova, notice, "  input LP file : %s", name);
    ZB_LOG_TO(kova, info, "----- ------------------------------ [SECTION = parsing] -------------------------------------------");
    if (!m_lp_readers) {
        ZB_LOG_TO(kova, error, "Parser system is not initialized");
        return false;
    }
    stopwatch watch;
    watch.begin();
    m_lp_storage = m_lp_readers->load_file_data(name);
    add_reader_notes();
    watch.end();
    ZB_LOG_TO(kova, info, "parsing LP file : finished. Parsing duration = %s", duration_text(watch.duration()));
    if (!m_lp_storage) {
        ZB_LOG_TO(kova, error, "Parsing LP file failed: <%s>", name);
        return false;
    }
    return true;
}

int kova_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    if (!solver) {
        ZB_LOG_TO(kova, error, "Simplex solver is missing!");
        m_result_status = zb::result_status::error;
        return c_error;
    }
    m_lp_storage = zb::lp::for_solver(m_lp_storage);
    if (!m_lp_storage || m_lp_storage->is_empty()) {
        if (!parse_input()) {
            ZB_LOG_TO(kova, error, "Error parsing input data from LP storage. Returned (%d)", c_error);
            m_result_status = zb::result_status::error;
            return c_error;
        }
        m_lp_storage = zb::lp::for_solver(m_lp_storage);
    }
    if (!m_lp_storage) {
        ZB_LOG_TO(kova, error, "LP storage is empty. (%d)", c_error);
        m_result_status = zb::result_status::error;
        return c_error;
    }

    stopwatch load_watch;
    load_watch.begin();
    if (!solver->load_from_storage(m_lp_storage)) {
        ZB_LOG_TO(kova, error, "Unable to load data from LP storage: %s", m_lp_storage->to_string());
        m_result_status = zb::result_status::error;
        return c_error;
    }
    load_watch.end();
    ZB_LOG_TO(kova, info, "   loading data : from LP storage to LP model completed. Duration = %s",
                    duration_text(load_watch.duration()));

    // Numbers the simplex cannot work with, and a quadratic objective, are
    // refused before anything is solved: an answer would look valid and be
    // wrong.
    if (!solver->input_model || !check_model_numbers(*solver->input_model, *m_lp_storage)) {
        m_result_status = zb::result_status::error;
        return c_error;
    }
    read_large_values_as_infinite(*solver->input_model);
    relax_semi_columns(*solver->input_model, *m_lp_storage);
    if (solver->input_model->get_objective_quad_count() != 0) {
        ZB_LOG_TO(kova, error, "Model <%s> has a quadratic objective part (%zd cells): KOVA solves linear models only. (%d)",
               m_lp_storage->get_model_name(), solver->input_model->get_objective_quad_count(), c_error);
        m_result_status = zb::result_status::error;
        return c_error;
    }
    // Validation marks contradictory bounds and borders when the storage is
    // read or loaded, whichever way it was built. An integer column whose
    // bounds hold no integer leaves the relaxation KOVA solves a point: it
    // solves on, and says that the model with its integrality has none.
    zb::lp::lp_model& input = *solver->input_model;
    if (m_lp_storage->input_infeasible || input.has_contradictory_relaxation()) {
        m_result_status = settle_input_infeasible(input);
        return status_code(m_result_status);
    }
    if (const std::size_t j = input.get_integer_column_without_value(); j != zb::c_no_index)
        add_user_note(ssb("integer column <%s> has no integer value within its bounds [%.12g, %.12g]: the model is "
                          "infeasible with its integrality; KOVA answers its LP relaxation",
                          column_name(*m_lp_storage, j), input.get_lower_limit(j), input.get_upper_limit(j))
                          .c_str());
    if (!check_infinite_sides(*solver->input_model, *m_lp_storage)) {
        m_result_status = zb::result_status::error;
        return c_error;
    }

    stopwatch solve_watch;
    solve_watch.begin();
    zb::result_status outcome = solver->solve();
    solver->section("result");
    m_lp_model = solver->input_model;
    solve_watch.end();
    if (m_lp_model) outcome = settle_certified(outcome);
    // A search its iteration limit stopped ends as one its time limit
    // stopped: TIMEOUT, the limit named as the cause, as on every LP road.
    const bool iteration_limit_stop = solver->iteration_limit_reached && outcome == zb::result_status::unknown;
    if (iteration_limit_stop) outcome = zb::result_status::timeout;
    m_result_status = outcome;

    // The time of every solve of the run (a second solve counts on from the
    // first one's).
    const std::uint64_t solver_duration = solver->accumulated_time;
    const unsigned long long total_iterations = solver->phase_one_iterations + solver->phase_two_iterations;
    if (m_lp_model) {
        zb::lp::lp_solution_info& info = m_lp_model->solution_info();
        info.solving_time = static_cast<double>(solver_duration) / 1000000.0;
        info.result_status = m_result_status;
        info.total_iterations = total_iterations;
        info.iteration_limit_reached = iteration_limit_stop;
        if (iteration_limit_stop) info.cause = zb::lp::end_cause::iteration_limit;
    }

    if (m_lp_model && (outcome == zb::result_status::optimum || outcome == zb::result_status::feasible)) {
        const zb::lp::lp_solution& solution = m_lp_model->get_solution();
        ZB_LOG_TO(kova, info, "objective value : %f", solution.get_objective_value());
        ZB_LOG_TO(kova, info, " total LP iters : %zd  (phase-1 iters = %zd; phase-2 iters = %zd)",
                        static_cast<std::size_t>(total_iterations), static_cast<std::size_t>(solver->phase_one_iterations),
                        static_cast<std::size_t>(solver->phase_two_iterations));
        m_lp_model->solution_verification(true, kova_param::get_double(kova_param::constraint_check_tolerance));
        const zb::lp::lp_solution_info& info = m_lp_model->get_solution_info();
        const zb::lp::lp_storage* storage = m_lp_model->get_storage().get();
        ZB_LOG_TO(kova, notice,
                        "  full solution : has %zd values; model objective value = %.12f {obj_sense=%s}; final gap = %f %%; "
                        "dual_bound = %f; total time = %s; total LP iterations = %zd; model name = <%s>",
                        static_cast<std::size_t>(solution.get_x_size()), solution.get_objective_value(),
                        m_lp_model->get_maximization() ? "max" : "min", info.solve_gap * 100.0, info.dual_bound,
                        duration_text(solve_watch.duration()), static_cast<std::size_t>(info.total_iterations),
                        storage != nullptr ? storage->get_model_name() : std::string());
        const std::string folder = kova_param::get_string(kova_param::write_solution_dir);
        const std::string prefix = kova_param::get_string(kova_param::write_solution_prefix);
        if (!folder.empty() &&
            !m_lp_model->save_solution(folder, prefix, kova_param::get_bool(kova_param::solut_only_non_zeros)))
            add_unwritten_file("solution", folder, "kova.write_solution_dir");
    }
    ZB_LOG_TO(kova, info, "%s solve time : %s", m_name, duration_text(solver_duration));
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->application() != nullptr) root->application()->save_app_statistics();
    save_kova_statistics();
    return status_code(outcome);
}

zb::lp::answer_certificate kova_algorithm_impl::certificate_of(zb::result_status outcome,
                                                               const zb::lp::answer_claim& claim) const {
    zb::lp::answer_certificate proof = solver->certificate(outcome);
    if (outcome != zb::result_status::optimum || !m_lp_model || proof.row_duals.empty()) return proof;
    const zb::lp::certificate_data data(*m_lp_model);
    const zb::lp::lp_model::vec_type& x = m_lp_model->get_solution().get_full_x();
    if (proof.row_duals.size() != data.view().rows || x.size() != data.view().cols) return proof;
    const auto holds = [&](const zb::lp::answer_certificate& p) {
        const bool low = !p.row_duals_low.empty();
        return (!low || p.row_duals_low.size() == data.view().rows) &&
               zb::math::check_dual_bound(data.view(), x.get_data(), p.row_duals.data(),
                                          low ? p.row_duals_low.data() : nullptr, claim.optimality_tolerance,
                                          claim.dual_tolerance)
                   .holds;
    };
    // The duals of the final basis refined on the model as read (the
    // certificate refines them further and decides exactly where it can).
    if (holds(proof)) return proof;
    // A basic column's reduced cost is zero in exact arithmetic, but the
    // duals in doubles leave it at the round-off of its terms, which the
    // bound charges over the distance to the column's bound (1e-10 over a
    // range of 1e9): a row that does not bind takes that remainder up.
    zb::lp::answer_certificate taken_up = proof;
    taken_up.row_duals = slack_row_multipliers(data.view(), x.get_data(), proof.row_duals);
    if (holds(taken_up)) return taken_up;
    // Where every row binds with a large dual, no duals in doubles cancel a
    // basic column's cost closely enough over a range of 2e9: the duals in
    // double length do, their low part the corrections of two refinement
    // steps whose residuals are summed in compensated arithmetic.
    zb::lp::answer_certificate doubled = proof;
    doubled.row_duals_low.assign(proof.row_duals.size(), 0.0);
    for (int step = 0; step < c_double_length_steps; ++step) {
        const std::vector<double> reduced =
            zb::math::reduced_costs_of_multipliers(data.view(), doubled.row_duals.data(), doubled.row_duals_low.data());
        const std::vector<double> low = solver->dual_low_part(doubled.row_duals, doubled.row_duals_low, reduced);
        if (low.size() != doubled.row_duals_low.size()) break;
        for (std::size_t i = 0; i < low.size(); ++i) doubled.row_duals_low[i] += low[i];
        if (holds(doubled)) return doubled;
    }
    return proof;
}

zb::result_status kova_algorithm_impl::settle_input_infeasible(zb::lp::lp_model& input) {
    // Contradictory bounds or borders are a fault of the model as given,
    // with its integrality (a binary column with no 0 or 1 in its bounds
    // contradicts only with it): the claim is read so, and an LP's is held
    // to the exact argument of its crossed bounds or borders.
    zb::lp::answer_claim claim = kova_claim();
    claim.relaxation = false;
    const zb::lp::answer_certificate no_multipliers;
    const zb::result_status settled =
        zb::lp::settle_answer(input, zb::result_status::infeasible, claim, &no_multipliers);
    if (settled == zb::result_status::infeasible)
        ZB_LOG_TO(kova, notice,
                  "Model <%s> is infeasible by its input data (contradictory bounds or borders): solving is not "
                  "started.",
                  m_lp_storage->get_model_name());
    return settled;
}

zb::result_status kova_algorithm_impl::settle_certified(zb::result_status outcome) {
    const zb::lp::answer_claim claim = kova_claim();
    zb::lp::answer_certificate proof = certificate_of(outcome, claim);
    const zb::result_status settled = zb::lp::settle_answer(*m_lp_model, outcome, claim, &proof);
    const bool failed = settled == zb::result_status::unknown && outcome != zb::result_status::unknown;
    if (!failed) return settled;
    // The second solve runs within what is left of the run's time limit.
    const std::uint64_t spent = solver->accumulated_time;
    if (solver->time_limit_us != 0 && spent >= solver->time_limit_us) {
        ZB_LOG_TO(kova, warning,
                  "The %s claim fails its certificate and the time limit (%s) leaves no time to solve again: the "
                  "run ends at its time limit.",
                  zb::get_lp_result_status_name(outcome), duration_text(solver->time_limit_us));
        // Only the point of a claimed optimum keeps its rows; no other
        // claim's point is an answer.
        if (outcome != zb::result_status::optimum) solver->withdraw_solution();
        return zb::result_status::timeout;
    }
    ZB_LOG_TO(kova, warning, "The %s claim fails its certificate: solving again with scaling %s.",
              zb::get_lp_result_status_name(outcome), solver->use_scaling ? "off" : "on");
    solver->use_scaling = !solver->use_scaling;
    const zb::result_status again = solver->solve(spent);
    solver->use_scaling = !solver->use_scaling;
    m_lp_model = solver->input_model;
    if (!m_lp_model) return zb::result_status::unknown;
    proof = certificate_of(again, claim);
    const zb::result_status second = zb::lp::settle_answer(*m_lp_model, again, claim, &proof);
    if (second == zb::result_status::unknown && again != zb::result_status::unknown)
        ZB_LOG_TO(kova, warning, "The second solve's %s claim fails its certificate too: the answer is unknown.",
                  zb::get_lp_result_status_name(again));
    return second;
}

bool kova_algorithm_impl::save_kova_statistics() {
    if (!kova_param::get_bool(kova_param::saving_statistics)) return false;
    const std::string name = m_name;
    if (!m_lp_model || !m_lp_model->save_output_statistics(name)) return false;
    zb::global_root* root = zb::global_root::s_instance;
    zb::stat::i_profiler* profiler = root != nullptr ? root->profiler() : nullptr;
    if (profiler == nullptr) return false;
    zb::stat::statistical_unit& unit = profiler->stat(name);
    if (solver) {
        unit.int_values[zb::stat::ist::prim_ph1_iters] = 0;
        unit.int_values[zb::stat::ist::prim_ph2_iters] = 0;
        unit.int_values[zb::stat::ist::dual_ph1_iters] = static_cast<std::int64_t>(solver->phase_one_iterations);
        unit.int_values[zb::stat::ist::dual_ph2_iters] = static_cast<std::int64_t>(solver->phase_two_iterations);
    }
    ZB_LOG_TO(kova, info, "statistics data : for <%s> algorithm has been successfully filled in.", name);
    const std::string folder = kova_param::get_string(kova_param::statistics_dir);
    const std::string prefix = kova_param::get_string(kova_param::statistics_prefix);
    if (!folder.empty() && !profiler->save_to_file(folder, prefix, name))
        add_unwritten_file("statistics", folder, "kova.statistics_dir");
    return true;
}

}  // namespace zb::kova
