/*
 * Improves a point of a linear MIP by holding some columns at their values and solving for the
 * others again, in up to two steps. polish_mip_point converts the model once; solve_rest works on
 * a copy of it per step, and polisher decides whether the new point replaces the best so far. The
 * second step starts from the polisher's current point, so it builds on whatever the first one
 * gained. Every exit goes through polisher::result, so the caller gets back at least its own point
 * with the objective computed here.
 */
#include "solvers/linh/wrapper/mip_polish.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <utility>

#include "math/objective_scale.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/wrapper/executor_scope.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace linhg {

namespace {

using linh::HgVarType;

// A column past the end of integrality_, or any column when it is empty, counts as continuous.
// Semi-continuous kinds would count as integral here, so polish_mip_point turns such models away
// first.
bool integral(const linh::HgLp& lp, std::size_t j) {
    return j < lp.integrality_.size() && lp.integrality_[j] != HgVarType::kContinuous;
}

// Holding a column by equal bounds would not pin a semi-continuous one, which may still take 0.
bool has_semi_columns(const linh::HgLp& lp) {
    for (const HgVarType kind : lp.integrality_)
        if (kind == HgVarType::kSemiContinuous || kind == HgVarType::kSemiInteger) return true;
    return false;
}

// The value a held column keeps: an integer column its nearest integer.
double held_value(const linh::HgLp& lp, std::size_t j, double x) { return integral(lp, j) ? std::round(x) : x; }

// `lp` with the columns of `held` at their values of `x` and without their
// costs, the others keeping their kinds and costs, solved within `seconds`
// (a MIP at the given gaps where integer columns are left). Its point, the
// held columns at exactly their values; empty when the solve gives none.
std::vector<double> solve_rest(const linh::HgLp& lp, const std::vector<double>& x, const std::vector<bool>& held,
                               double seconds, const mip_polish_limits& limits) {
    linh::HgLp rest = lp;
    bool integers_left = false;
    for (std::size_t j = 0; j < held.size(); ++j) {
        if (!held[j]) {
            integers_left = integers_left || integral(lp, j);
            continue;
        }
        // An integer column at 2.9999997 is held at 3, while a continuous one at 0.25 stays at
        // 0.25.
        const double value = held_value(lp, j, x[j]);
        rest.col_lower_[j] = value;
        rest.col_upper_[j] = value;
        // A held column adds a constant, so dropping its cost moves no optimum, but the solver's
        // objective is no longer the model's; polisher::offer computes it afresh.
        rest.col_cost_[j] = 0.0;
    }
    // The integer columns are all fixed at integers by now, so the rest can run as a plain LP.
    if (!integers_left) rest.integrality_.clear();
    linh::linh_solver solver(solver_entries());
    quiet_solver(solver, seconds);
    if (integers_left) {
        solver.setOptionValue("mip_rel_gap", limits.mip_rel_gap);
        solver.setOptionValue("mip_abs_gap", limits.mip_abs_gap);
    }
    if (solver.passModel(std::move(rest)) == linh::HgStatus::kError || solver.run() == linh::HgStatus::kError)
        return {};
    // The model status is not asked: a point from a solve stopped at a limit is returned too, and
    // polisher::offer judges it.
    const linh::HgSolution& solution = solver.getSolution();
    if (!solution.value_valid || solution.col_value.size() != x.size()) return {};
    // The solver may return a held column slightly off its bounds, so the exact values are written
    // back.
    std::vector<double> point = solution.col_value;
    for (std::size_t j = 0; j < held.size(); ++j)
        if (held[j]) point[j] = held_value(lp, j, x[j]);
    return point;
}

// Keeps the best point and its objective together. It holds references to the model and the claim,
// so both must outlive it.
class polisher {
public:
    polisher(const zb::lp::lp_model& model, const zb::lp::answer_claim& claim, std::vector<double> x)
        : m_model(model), m_claim(claim) {
        m_best.point = std::move(x);
        m_best.objective = objective_at(model, m_best.point);
    }

    // Takes `candidate` where it holds and is better than the best so far.
    void offer(std::vector<double> candidate, polish_step step) {
        // The empty vector of a failed solve_rest ends here.
        if (candidate.size() != m_best.point.size()) return;
        const double objective = objective_at(m_model, candidate);
        // The comparison is strict and follows the model's sense: a tie or a NaN objective keeps
        // the old point. It comes before the verdict, which then runs just for points worth
        // taking.
        const bool better = m_model.get_maximization() ? objective > m_best.objective : objective < m_best.objective;
        if (!better) return;
        if (!zb::lp::holds_as_feasible(m_model, candidate, m_claim)) return;
        m_best.point = std::move(candidate);
        m_best.objective = objective;
        m_best.improved = true;
        m_best.step = step;
    }

    const std::vector<double>& point() const { return m_best.point; }
    // Moves the best out, so the polisher is spent afterwards.
    mip_polish result() && { return std::move(m_best); }

private:
    const zb::lp::lp_model& m_model;
    const zb::lp::answer_claim& m_claim;
    mip_polish m_best;
};

}  // namespace

// The offset is added before scaling: offset 10, cost 2, value 3 and factor 0.5 give (10 + 6) *
// 0.5 = 8.
double objective_at(const zb::lp::lp_model& model, const std::vector<double>& x) {
    const zb::lp::lp_model::vec_type& costs = model.get_objective_vector();
    long double sum = model.get_objective_offset();
    for (std::size_t j = 0; j < costs.size() && j < x.size(); ++j)
        sum += static_cast<long double>(costs.get(j)) * static_cast<long double>(x[j]);
    return static_cast<double>(sum * static_cast<long double>(model.get_objective_scale_factor()));
}

mip_polish polish_mip_point(const zb::lp::lp_model& model, const std::vector<double>& x,
                            const zb::lp::answer_claim& claim, const mip_polish_limits& limits) {
    polisher polish(model, claim, x);
    // Written as a negation so that a NaN budget is refused along with zero and negative ones.
    if (model.get_objective_quad_count() != 0 || !(limits.seconds > 0.0)) return std::move(polish).result();
    const auto start = std::chrono::steady_clock::now();
    // Both steps draw on one budget: of 10 seconds, a first step that took 7 leaves 3. An infinite
    // budget stays infinite.
    const auto seconds_left = [&]() {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return limits.seconds - spent.count();
    };
    const executor_scope executor;
    linh::HgLp lp;
    // The read must succeed before lp is looked at, and the size check lets later loops index x
    // and the columns alike.
    if (!hg_zb_converter().read_hg_model_from_lp_model(model, lp) || has_semi_columns(lp) ||
        static_cast<std::size_t>(lp.num_col_) != x.size())
        return std::move(polish).result();

    const std::vector<bool> dominating = zb::math::seen_cost_columns(lp.col_cost_, limits.dual_tolerance);
    if (!dominating.empty())
        polish.offer(solve_rest(lp, polish.point(), dominating, seconds_left(), limits), polish_step::small_costs);

    std::vector<bool> integers(x.size(), false);
    bool continuous_open = false;
    // An LP over the continuous columns has something to move just when one of them has lower
    // bound below upper.
    for (std::size_t j = 0; j < x.size(); ++j) {
        integers[j] = integral(lp, j);
        continuous_open = continuous_open || (!integers[j] && lp.col_lower_[j] < lp.col_upper_[j]);
    }
    if (continuous_open && seconds_left() > 0.0)
        polish.offer(solve_rest(lp, polish.point(), integers, seconds_left(), limits), polish_step::continuous);
    return std::move(polish).result();
}

}  // namespace linhg
