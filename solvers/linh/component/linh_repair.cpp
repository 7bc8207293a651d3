// The repair of an LP answer of the road on which LINH solves the model as
// read, before the answer is UNKNOWN. A claim whose certificate fails, or an
// optimum whose point fails its check, is solved again in a ladder of ways,
// each within what is left of the time limit and each answer held to its
// own certificate, until one holds:
// - an optimum: from the final basis by the primal simplex at the tightest
//   feasibility tolerances (a reduced cost the first solve took as zero is
//   priced again), or for an interior or first-order method from the basis
//   a crossover finds from its point; then by the simplex from the start,
//   without presolve, and by the other simplex;
// - a claim of no point or of no lower end: by the simplex that ends in its
//   ray (the dual one in a Farkas ray, the primal one in an unbounded
//   direction) without presolve, then by the dual simplex without presolve;
// - an LP the solver left infeasible or unbounded where the open status is
//   not allowed (a road that may answer it all the same): by the primal
//   simplex and then the dual one without presolve, so that the solve ends
//   in a claim with its proof; the open status stays where neither holds;
// - an LP whose solve ended without an answer (unknown, or a solve error):
//   the ladder of an optimum; for an interior-point or first-order solve
//   from the crossover of the point it left where it left one, for the
//   simplex from its final basis.
// Before any solve, an optimum whose dual bound fails at a column whose
// reduced cost asks for an infinite bound is held as UNBOUNDED to its point
// and the edge of the final basis along that column.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/services/log.h"
#include "math/certificate.h"
#include "model/answer_verdict.h"
#include "model/lp_certificate.h"
#include "model/lp_model.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/wrapper/linh_param.h"
#include "solvers/linh/wrapper/linh_wrapper.h"
#include "solvers/linh/wrapper/open_verdict.h"

namespace linhg {

// One solve again: the options it sets, how it starts, and the words the
// log tells it by.
struct repair_way {
    std::string text;
    std::string solver = linh::kSimplexString;
    // Presolve as the road had it (else off).
    bool presolve = false;
    int strategy = static_cast<int>(linh::kSimplexStrategyPrimal);
    // From the final basis of the solve before (else from the start).
    bool warm = false;
    // From the basis a crossover finds from the answer's point.
    bool crossover = false;
    // At the tightest feasibility tolerances the solver takes.
    bool tight = false;
    // Whether the solve may end "infeasible or unbounded".
    bool allow_open = true;
};

namespace {

// Whether the verdict reads an answer of `model` as a MIP's (not an LP's or
// a relaxation's): it says so before it checks anything.
bool read_as_mip(const zb::lp::lp_model& model, const zb::lp::answer_claim& claim) {
    const zb::lp::lp_model::vec_type none;
    return zb::lp::judge_answer(model, zb::result_status::error, none, claim).reading == zb::lp::answer_reading::mip;
}

// The tightest primal and dual feasibility tolerance the solver takes.
constexpr double c_tight_tolerance = 1e-10;

bool presolve_on(const linh::HgOptions& options) {
    return options.presolve != linh::kHgFalseString && options.presolve != "off";
}

int other_strategy(int strategy) {
    return static_cast<int>(strategy == linh::kSimplexStrategyPrimal ? linh::kSimplexStrategyDualPlain
                                                                     : linh::kSimplexStrategyPrimal);
}

const char* strategy_name(int strategy) {
    return strategy == linh::kSimplexStrategyPrimal ? "the primal simplex" : "the dual simplex";
}

// The words of each way of `ways` name the default tolerances it runs at.
void mark_default_tolerances(std::vector<repair_way>& ways, const default_tolerances_scope& defaults) {
    if (defaults.loose().empty()) return;
    for (repair_way& way : ways) way.text += " at LINH's default tolerances (not " + defaults.text() + ")";
}

repair_way cold_way(std::string text, int strategy, bool presolve) {
    repair_way way;
    way.text = std::move(text);
    way.strategy = strategy;
    way.presolve = presolve;
    return way;
}

// The ladder of an optimum whose certificate or point failed.
std::vector<repair_way> optimum_ways(const linh::HgOptions& options, bool has_point) {
    const bool presolve = presolve_on(options);
    const int strategy = options.simplex_strategy;
    std::vector<repair_way> ways;
    repair_way tight;
    tight.tight = true;
    if (simplex_road(options)) {
        tight.text = "from the final basis by the primal simplex at feasibility tolerances of 1e-10";
        tight.warm = true;
        ways.push_back(tight);
    } else {
        if (has_point) {
            tight.text = "by the primal simplex from the crossover of its point at feasibility tolerances of 1e-10";
            tight.crossover = true;
            ways.push_back(tight);
        }
        ways.push_back(cold_way("by the simplex", strategy, presolve));
    }
    if (presolve)
        ways.push_back(cold_way("by " + std::string(strategy_name(strategy)) + " without presolve", strategy, false));
    const int other = other_strategy(strategy);
    ways.push_back(cold_way("by " + std::string(strategy_name(other)) + " without presolve", other, false));
    return ways;
}

// The ladder of a claim of no point or of no lower end whose certificate
// failed: the simplex for an interior or first-order method; the simplex
// that ends in its ray without presolve (the other one where that was the
// road); for an infeasibility claim the dual simplex without presolve last.
std::vector<repair_way> no_point_ways(const linh::HgOptions& options, zb::result_status claimed) {
    const bool simplex = simplex_road(options);
    const bool presolve = presolve_on(options);
    const bool primal = options.simplex_strategy == linh::kSimplexStrategyPrimal;
    std::vector<repair_way> ways;
    if (!simplex) ways.push_back(cold_way("by the simplex", options.simplex_strategy, presolve));
    const bool ray_road = claimed == zb::result_status::unbounded;  // the primal simplex ends in a ray
    const bool same = simplex && !presolve && primal == ray_road;
    const bool use_primal = same ? !ray_road : ray_road;
    const int strategy = static_cast<int>(use_primal ? linh::kSimplexStrategyPrimal : linh::kSimplexStrategyDualPlain);
    ways.push_back(cold_way("by " + std::string(strategy_name(strategy)) + " without presolve", strategy, false));
    if (claimed == zb::result_status::infeasible && use_primal)
        ways.push_back(
            cold_way("by the dual simplex without presolve", static_cast<int>(linh::kSimplexStrategyDualPlain), false));
    return ways;
}

// The ladder of an LP the solver left infeasible or unbounded.
std::vector<repair_way> open_ways() {
    std::vector<repair_way> ways{
        cold_way("by the primal simplex without presolve", static_cast<int>(linh::kSimplexStrategyPrimal), false),
        cold_way("by the dual simplex without presolve", static_cast<int>(linh::kSimplexStrategyDualPlain), false)};
    for (repair_way& way : ways) way.allow_open = false;
    return ways;
}

// The options a ladder changes, kept to be restored.
struct saved_options {
    explicit saved_options(const linh::HgOptions& options)
        : solver(options.solver),
          presolve(options.presolve),
          strategy(options.simplex_strategy),
          time_limit(options.time_limit),
          primal_tolerance(options.primal_feasibility_tolerance),
          dual_tolerance(options.dual_feasibility_tolerance),
          allow_open(options.allow_unbounded_or_infeasible) {}

    void restore(linh::linh_solver& s) const {
        s.setOptionValue("solver", solver);
        s.setOptionValue("presolve", presolve);
        s.setOptionValue(linh::kSimplexStrategyString, strategy);
        s.setOptionValue("time_limit", time_limit);
        s.setOptionValue("primal_feasibility_tolerance", primal_tolerance);
        s.setOptionValue("dual_feasibility_tolerance", dual_tolerance);
        s.setOptionValue("allow_unbounded_or_infeasible", allow_open);
    }

    std::string solver;
    std::string presolve;
    int strategy;
    double time_limit;
    double primal_tolerance;
    double dual_tolerance;
    bool allow_open;
};

// Sets the options of `way` (presolve and tolerances as `saved` had them
// unless the way changes them) and its start; false when its start cannot
// be had (no basis from the crossover).
bool apply_way(linh::linh_solver& solver, const repair_way& way, const saved_options& saved,
               const zb::lp::lp_model& model) {
    solver.setOptionValue("solver", way.solver);
    solver.setOptionValue("presolve", way.presolve ? saved.presolve : std::string(linh::kHgFalseString));
    solver.setOptionValue(linh::kSimplexStrategyString, way.strategy);
    solver.setOptionValue("primal_feasibility_tolerance", way.tight ? c_tight_tolerance : saved.primal_tolerance);
    solver.setOptionValue("dual_feasibility_tolerance", way.tight ? c_tight_tolerance : saved.dual_tolerance);
    solver.setOptionValue("allow_unbounded_or_infeasible", way.allow_open && saved.allow_open);
    if (way.crossover) {
        if (model.is_solution_valid()) return warm_start_from_point(solver, model);
        // A road that ended without an answer left its point in the solver
        // alone.
        const linh::HgSolution& left = solver.getSolution();
        return left.value_valid && warm_start_from_values(solver, left.col_value);
    }
    if (!way.warm) solver.clearSolver();
    return true;
}

// The ray along column `column` of the solver's final basis, `direction`
// (+1 or -1) its move: d_B = -B^-1 a_j direction keeps every row whose
// slack is nonbasic at its activity. Empty when the solver has no basis to
// solve with or the column is basic.
std::vector<double> edge_of_column(linh::linh_solver& solver, int column, double direction) {
    const int rows = solver.getLp().num_row_;
    const int cols = solver.getLp().num_col_;
    if (column < 0 || column >= cols) return {};
    std::vector<int> basic(static_cast<std::size_t>(rows), 0);
    if (rows > 0 && solver.getBasicVariables(basic.data()) != linh::HgStatus::kOk) return {};
    for (const int variable : basic)
        if (variable == column) return {};
    std::vector<double> along(static_cast<std::size_t>(rows), 0.0);
    if (rows > 0 && solver.getReducedColumn(column, along.data()) != linh::HgStatus::kOk) return {};
    std::vector<double> ray(static_cast<std::size_t>(cols), 0.0);
    ray[static_cast<std::size_t>(column)] = direction;
    for (std::size_t k = 0; k < basic.size(); ++k)
        if (basic[k] >= 0) ray[static_cast<std::size_t>(basic[k])] = -direction * along[k];
    return ray;
}

// The ray of an optimum's dual bound that failed at column `column`: the
// edge along it that holds as a ray of the model as read, of the two
// directions; empty when neither does.
std::vector<double> ray_of_open_column(linh::linh_solver& solver, const zb::lp::lp_model& model, std::size_t column) {
    const zb::lp::certificate_data data(model);
    if (column >= data.view().cols || static_cast<std::size_t>(solver.getLp().num_col_) != data.view().cols) return {};
    for (const double direction : {1.0, -1.0}) {
        std::vector<double> ray = edge_of_column(solver, static_cast<int>(column), direction);
        if (ray.empty()) return {};
        if (zb::math::check_ray(data.view(), ray.data()).holds) return ray;
    }
    return {};
}

// The Farkas ray of the rows and bounds of the model the solver holds, its
// objective dropped (a QP's infeasibility is a matter of its linear rows
// alone): that LP solved apart by the dual simplex without presolve, which
// ends in its ray, within `time_limit` seconds. Empty where it does not end
// infeasible with one.
std::vector<double> farkas_ray_of_rows(const linh::linh_solver& solver, double time_limit) {
    linh::HgLp lp = solver.getLp();
    lp.col_cost_.assign(lp.col_cost_.size(), 0.0);
    lp.offset_ = 0.0;
    const std::size_t rows = static_cast<std::size_t>(lp.num_row_);
    linh::linh_solver apart(solver_entries());
    apart.setOptionValue("output_flag", false);
    apart.setOptionValue("threads", solver.getOptions().threads);
    apart.setOptionValue("presolve", std::string(linh::kHgFalseString));
    apart.setOptionValue(linh::kSimplexStrategyString, static_cast<int>(linh::kSimplexStrategyDualPlain));
    if (time_limit < std::numeric_limits<double>::infinity()) apart.setOptionValue("time_limit", time_limit);
    if (rows == 0 || apart.passModel(std::move(lp)) == linh::HgStatus::kError ||
        apart.run() == linh::HgStatus::kError || apart.getModelStatus() != linh::HgModelStatus::kInfeasible)
        return {};
    bool has_ray = false;
    std::vector<double> ray(rows, 0.0);
    if (apart.getDualRay(has_ray, ray.data()) == linh::HgStatus::kError || !has_ray) return {};
    return ray;
}

}  // namespace

bool linh_algorithm_impl::settle_by_rows_farkas_ray(double left) {
    zb::lp::answer_certificate proof;
    proof.farkas = farkas_ray_of_rows(*wrapper.solver, left);
    if (proof.farkas.empty()) return false;
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    if (zb::lp::settle_answer(*m_lp_model, zb::result_status::infeasible, claim, &proof) !=
        zb::result_status::infeasible)
        return false;
    ZB_LOG_TO(linh, notice, "The INFEASIBLE claim holds by the Farkas ray of the model's rows, its objective dropped.");
    return true;
}

bool linh_algorithm_impl::simplex_takes_over() const {
    const linh::linh_solver* solver = wrapper.solver.get();
    return solver != nullptr && !pmip_in_use && !wrapper.is_mip_model() && work_model == m_lp_model &&
           m_lp_model->get_objective_quad_count() == 0;
}

zb::result_status linh_algorithm_impl::settle_without_answer(const default_tolerances_scope& defaults,
                                                             const std::function<double()>& time_left) {
    linh::linh_solver& solver = *wrapper.solver;
    const std::string road = solver.getOptions().solver;
    const linh::HgSolution& left = solver.getSolution();
    const bool has_point =
        left.value_valid && left.col_value.size() == static_cast<std::size_t>(solver.getLp().num_col_);
    const bool simplex = simplex_road(solver.getOptions());
    ZB_LOG_TO(linh, warning, "The %s solve ends without an answer: the simplex solves the LP%s.", road,
              simplex ? " again" : "");
    std::vector<repair_way> ways = optimum_ways(solver.getOptions(), has_point);
    mark_default_tolerances(ways, defaults);
    const zb::result_status answer = climb_ladder(ways, zb::result_status::unknown, repair_cause::no_answer, time_left);
    m_lp_model->solution_info().result_status = answer;
    if (answer == zb::result_status::unknown || answer == zb::result_status::error) {
        ZB_LOG_TO(linh, warning, "No simplex solve gives the LP an answer either.");
        if (!simplex) note_road_without_answer(road);
    }
    return answer;
}

bool linh_algorithm_impl::open_lp(bool presolved) const {
    // Where the open status is allowed, LINH's run has settled what it could
    // prove, and what it left open may be answered as such.
    if (wrapper.solver != nullptr && wrapper.solver->getOptions().allow_unbounded_or_infeasible) return false;
    return m_result_status == zb::result_status::unknown && !presolved && !pmip_in_use && !wrapper.is_mip_model() &&
           work_model == m_lp_model && m_lp_model->get_objective_quad_count() == 0 &&
           m_lp_model->get_solution_info().cause == zb::lp::end_cause::infeasible_or_unbounded;
}

zb::result_status linh_algorithm_impl::settle_solver_answer(zb::result_status status) {
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    linh::linh_solver& solver = *wrapper.solver;
    zb::lp::answer_certificate proof = solver_certificate(solver, status);
    const zb::result_status settled = zb::lp::settle_answer(*m_lp_model, status, claim, &proof);
    if (status != zb::result_status::optimum || settled != zb::result_status::unknown ||
        !m_lp_model->is_solution_valid())
        return settled;
    // The failed check names the column (judged again on this path only).
    const zb::lp::lp_model::vec_type& x = m_lp_model->get_solution().get_full_x();
    const zb::lp::answer_verdict v = zb::lp::judge_answer(*m_lp_model, status, x, claim, &proof);
    if (v.failed_check.fault != zb::math::certificate_fault::open_column_bound) return settled;
    zb::lp::answer_certificate edge;
    edge.ray = ray_of_open_column(solver, *m_lp_model, v.failed_check.index);
    if (edge.ray.empty()) return settled;
    ZB_LOG_TO(linh, notice,
              "The reduced cost %g of column %zd asks for its infinite bound: the OPTIMUM's point is held as "
              "UNBOUNDED along that column's edge of the final basis.",
              v.failed_check.value, v.failed_check.index);
    const zb::result_status along = zb::lp::settle_answer(*m_lp_model, zb::result_status::unbounded, claim, &edge);
    if (along == zb::result_status::unbounded) return along;
    m_lp_model->solution_info().result_status = settled;
    return settled;
}

zb::result_status linh_algorithm_impl::solve_another_way(const repair_way& way, zb::result_status claimed, double left,
                                                         repair_cause cause, bool& infeasible_without_ray) {
    linh::linh_solver* solver = wrapper.solver.get();
    if (cause == repair_cause::no_answer)
        ZB_LOG_TO(linh, warning, "The LP has no answer yet: solving it %s (%.3f s left of the time limit).", way.text,
                  left);
    else if (cause == repair_cause::open_status)
        ZB_LOG_TO(linh, warning,
                  "The solve leaves the LP infeasible or unbounded: solving again %s for a proof of either (%.3f s "
                  "left of the time limit).",
                  way.text, left);
    else
        ZB_LOG_TO(linh, warning, "The %s claim fails its %s: solving again %s (%.3f s left of the time limit).",
                  zb::get_lp_result_status_name(claimed), cause == repair_cause::point ? "point check" : "certificate",
                  way.text, left);
    // The solver's clock counts on over its runs: the run stops where the
    // time left of the component's limit ends.
    if (left < std::numeric_limits<double>::infinity())
        solver->setOptionValue("time_limit", solver->getRunTime() + left);
    const bool ran = wrapper.run_loaded_model();
    zb::result_status again = wrapper.get_result_status_from_model();
    m_lp_model->reset_solution();
    if (!ran || !wrapper.fill_lp_solution(*work_model)) {
        if (again == zb::result_status::optimum || !ran) again = zb::result_status::unknown;
    }
    const zb::result_status settled = settle_solver_answer(again);
    if (settled == zb::result_status::unknown && again != zb::result_status::unknown)
        ZB_LOG_TO(linh, warning, "The %s claim of the solve %s fails its certificate too.",
                  zb::get_lp_result_status_name(again), way.text);
    m_lp_model->solution_info().result_status = settled;
    infeasible_without_ray = again == zb::result_status::infeasible && settled == zb::result_status::unknown;
    return settled;
}

zb::result_status linh_algorithm_impl::climb_ladder(const std::vector<repair_way>& ways, zb::result_status claimed,
                                                    repair_cause cause, const std::function<double()>& time_left) {
    linh::linh_solver* solver = wrapper.solver.get();
    const saved_options saved(solver->getOptions());
    const double limit = linh_param::get_double(linh_param::time_limit);
    zb::result_status settled = zb::result_status::unknown;
    for (std::size_t k = 0; k < ways.size(); ++k) {
        const double left = time_left();
        if (!(left > 0.0)) {
            ZB_LOG_TO(linh, warning, "The time limit (%.3f s) leaves no time to solve again.", limit);
            settled = zb::result_status::timeout;
            m_lp_model->solution_info().result_status = settled;
            break;
        }
        if (!apply_way(*solver, ways[k], saved, *m_lp_model)) continue;
        bool infeasible_without_ray = false;
        const repair_cause why = cause == repair_cause::point && k > 0 ? repair_cause::certificate : cause;
        settled = solve_another_way(ways[k], claimed, left, why, infeasible_without_ray);
        // A claim that holds, a limit or an interrupt ends it.
        const linh::HgModelStatus ended = solver->getModelStatus();
        if (ended == linh::HgModelStatus::kInterrupt || ended == linh::HgModelStatus::kTimeLimit) break;
        if (settled != zb::result_status::unknown && settled != zb::result_status::error) break;
    }
    saved.restore(*solver);
    return settled;
}

zb::result_status linh_algorithm_impl::settle_certified(bool presolved, double elapsed) {
    linh::linh_solver* solver = wrapper.solver.get();
    // A MIP's UNBOUNDED (its search's, PLPS's reduced model's or the
    // parallel MIP's) is held to a point of the MIP and a ray of its
    // relaxation on the model as read.
    const zb::lp::answer_claim claim = linh_param::claim_of_answers();
    if (m_result_status == zb::result_status::unbounded && read_as_mip(*m_lp_model, claim)) {
        // The parallel MIP settles its UNBOUNDED on the model it was given;
        // where that is the model as read, its verdict stands.
        if (pmip_in_use && work_model == m_lp_model && m_lp_model->get_solution_info().certified)
            return m_result_status;
        const double limit = linh_param::get_double(linh_param::time_limit);
        return settle_unbounded_mip(*m_lp_model,
                                    limit > 0.0 ? limit - elapsed : std::numeric_limits<double>::infinity(), claim);
    }
    const bool direct = !presolved && !pmip_in_use && solver != nullptr && work_model == m_lp_model;
    if (!direct) {
        zb::result_status settled = zb::result_status::unknown;
        if (presolved && !pmip_in_use && settle_by_postsolved_duals(settled)) return settled;
        return settle_by_direct_solve(pmip_in_use ? "the parallel MIP" : "PLPS's reduced model", elapsed);
    }
    const zb::result_status claimed = m_result_status;
    const bool open = open_lp(presolved);
    const zb::result_status settled = settle_solver_answer(claimed);
    // Every solve again runs at LINH's default tolerances where the user's
    // are looser (put back when the ladder ends): a point a loose tolerance
    // let through may fail its check on any model.
    const default_tolerances_scope defaults(*solver);
    // An LP optimum whose point fails its check (ERROR) is repaired as well,
    // and so is any claimed point that fails at loose tolerances.
    const bool lp = !wrapper.is_mip_model() && m_lp_model->get_objective_quad_count() == 0;
    const bool point_failed = settled == zb::result_status::error && claimed != zb::result_status::error &&
                              ((claimed == zb::result_status::optimum && lp) || !defaults.loose().empty());
    // An interior-point or first-order solve that ended without an answer
    // (the solve again at default tolerances included) is solved by the
    // simplex.
    const bool no_answer = !open && simplex_takes_over() && lp_without_answer();
    const bool failed =
        !no_answer &&
        ((settled == zb::result_status::unknown && claimed != zb::result_status::unknown) || point_failed);
    if (!failed && !open && !no_answer) return settled;
    const double limit = linh_param::get_double(linh_param::time_limit);
    const auto settle_start = std::chrono::steady_clock::now();
    const auto time_left = [&]() {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - settle_start;
        return limit > 0.0 ? limit - elapsed - since.count() : std::numeric_limits<double>::infinity();
    };
    if (open) {
        const zb::result_status proven = climb_ladder(open_ways(), claimed, repair_cause::open_status, time_left);
        zb::lp::lp_solution_info& info = m_lp_model->solution_info();
        if (info.certified && (proven == zb::result_status::infeasible || proven == zb::result_status::unbounded)) {
            info.cause = zb::lp::end_cause::none;
            return proven;
        }
        if (proven == zb::result_status::timeout) return proven;
        ZB_LOG_TO(linh, warning, "No solve proves the LP infeasible or unbounded: the open status stays.");
        m_lp_model->reset_solution();
        info.result_status = zb::result_status::unknown;
        info.cause = zb::lp::end_cause::infeasible_or_unbounded;
        info.certified = false;
        return zb::result_status::unknown;
    }
    // A QP's solve gives no Farkas ray: the rows' own LP does.
    if (claimed == zb::result_status::infeasible && m_lp_model->get_objective_quad_count() != 0 &&
        settle_by_rows_farkas_ray(time_left()))
        return zb::result_status::infeasible;
    if (no_answer) return settle_without_answer(defaults, time_left);
    std::vector<repair_way> ways = claimed == zb::result_status::optimum
                                       ? optimum_ways(solver->getOptions(), m_lp_model->is_solution_valid())
                                       : no_point_ways(solver->getOptions(), claimed);
    mark_default_tolerances(ways, defaults);
    const repair_cause cause = settled == zb::result_status::error ? repair_cause::point : repair_cause::certificate;
    const zb::result_status second = climb_ladder(ways, claimed, cause, time_left);
    if (second == zb::result_status::unknown)
        ZB_LOG_TO(linh, warning, "No solve proves the %s claim: the answer is unknown.",
                  zb::get_lp_result_status_name(claimed));
    m_lp_model->solution_info().result_status = second;
    return second;
}

}  // namespace linhg
