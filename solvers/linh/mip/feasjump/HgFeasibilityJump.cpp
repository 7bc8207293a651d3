// Feasibility jump search: jump values by a walk over the breakpoints of the
// weighted violation, incremental score updates along the moved variable's
// rows, weight bumps at local minima.
#include "solvers/linh/mip/feasjump/HgFeasibilityJump.h"

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgUtils.h"

namespace external_feasibilityjump {

namespace {

// Marks the open end of an activity range and the score below all others.
constexpr double kInf = std::numeric_limits<double>::infinity();
// A weight beyond this limit triggers a rescale of all weights by the factor below, so 2e20
// becomes 2. A common factor leaves the ranking of the moves unchanged.
constexpr double kWeightLimit = 1e20;
constexpr double kWeightRescale = 1e-20;

// A NaN score never wins a comparison.
double comparableScore(double score) { return std::isnan(score) ? -kInf : score; }

}  // namespace

// The variable starts at its lower bound; that value stays the starting point when init() is given
// no start values.
int Problem::addVar(VarType type, double lb, double ub, double objective_coeff) {
    vars.push_back(Var{type, lb, ub, objective_coeff, {}});
    assignment.push_back(lb);
    return static_cast<int>(vars.size() - 1);
}

// Any nonzero relax is recorded, but only a positive one removes the continuous variables from the
// row, by moving their most favourable contribution to the right-hand side.
int Problem::addConstraint(RowType sense, double rhs, int count, const int* idxs, const double* coeffs, int relax) {
    if (relax != 0) used_relax_continuous = true;
    if (relax > 0 && sense == RowType::kEqual) {
        bool hasContinuous = false;
        for (int k = 0; k < count && !hasContinuous; ++k)
            hasContinuous = vars[static_cast<std::size_t>(idxs[k])].var_type == VarType::kContinuous;
        if (hasContinuous) {
            // An equality needs the continuous terms at opposite extremes for its two directions,
            // so it is split: the recursive call adds the kGte half, and the rest of this call
            // goes on with the kLte half.
            addConstraint(RowType::kGte, rhs, count, idxs, coeffs, relax);
            sense = RowType::kLte;
        }
    }
    std::vector<IdxCoeff> row;
    row.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        const Var& v = vars[static_cast<std::size_t>(idxs[k])];
        const double a = coeffs[k];
        if (relax > 0 && v.var_type == VarType::kContinuous) {
            // Picks the bound that makes the row easiest to satisfy. For x + 2y <= 8 with y in [1,
            // 5], y = 1 leaves x <= 6; for x + 2y >= 8, y = 5 leaves x >= -2. No feasible point is
            // lost this way.
            const bool lower = sense == RowType::kLte ? a >= 0 : a < 0;
            rhs -= a * (lower ? v.lb : v.ub);
            continue;
        }
        row.push_back(IdxCoeff{static_cast<uint32_t>(idxs[k]), a});
    }
    // A row without terms is not stored: it compares 0 with the right-hand side, and the two
    // extreme int values tell the caller whether it holds. They cannot be mistaken for an ordinary
    // index.
    if (row.empty()) {
        bool satisfied = false;
        switch (sense) {
            case RowType::kLte: satisfied = rhs + equality_tolerance >= 0; break;
            case RowType::kGte: satisfied = equality_tolerance >= rhs; break;
            case RowType::kEqual: satisfied = equality_tolerance > std::fabs(rhs); break;
        }
        return satisfied ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    const auto index = static_cast<uint32_t>(constraints.size());
    // The matrix is kept twice: in a variable's list idx is a row, in a constraint's list it is a
    // variable. Both must agree, since moves walk the columns and rescoring walks the rows.
    for (const IdxCoeff& cell : row) vars[cell.idx].coeffs.push_back(IdxCoeff{index, cell.coeff});
    num_nonzeros += row.size();
    // The row is moved away here, so its size has to be read before. The activity stays NaN until
    // resetIncumbent() computes it.
    constraints.push_back(Constraint{sense, rhs, std::move(row), 1.0, std::numeric_limits<double>::quiet_NaN(), -1});
    return static_cast<int>(index);
}

// Recomputes objective, activities and the violated list from scratch; a null pointer keeps the
// current assignment. Otherwise values must hold one entry per variable.
void Problem::resetIncumbent(const double* values) {
    if (values != nullptr) std::copy(values, values + vars.size(), assignment.begin());
    double sum = 0.0;
    for (std::size_t j = 0; j < vars.size(); ++j) sum += vars[j].objective_coeff * assignment[j];
    objective = sum;
    violated.clear();
    for (std::size_t i = 0; i < constraints.size(); ++i) {
        Constraint& c = constraints[i];
        double lhs = 0.0;
        for (const IdxCoeff& cell : c.coeffs) lhs += cell.coeff * assignment[cell.idx];
        c.incumbent_lhs = lhs;
        if (isViolated(c, lhs)) {
            // Each violated row remembers its place in the list, so that it can be found there
            // without a search; -1 means that it is not in the list.
            c.violated_pos = static_cast<int32_t>(violated.size());
            violated.push_back(static_cast<uint32_t>(i));
        } else {
            c.violated_pos = -1;
        }
    }
}

// Sets only the jump value, by minimising a piecewise linear penalty over this one variable while
// the others stay fixed. The score has to be computed afterwards, because it depends on this
// value.
void JumpMove::updateValue(const Problem& problem, uint32_t var) {
    const Var& v = problem.vars[var];
    const double x = problem.assignment[var];
    const bool integer = v.var_type == VarType::kInteger;
    breakpoints.clear();
    // Starts as the slope at the left end of the variable's domain; each breakpoint then adds its
    // change during the walk.
    double slope = 0.0;
    // One activity range [p, q] of a constraint, turned into the values of
    // the variable that keep the activity inside it.
    const auto addRange = [&](double p, double q, double residual, double a, double w) {
        const double inverse = 1.0 / a;
        double lo = (p - residual) * inverse;
        double hi = (q - residual) * inverse;
        // An activity that overflowed gives no range.
        if (std::isnan(lo) || std::isnan(hi)) return;
        // A negative coefficient turns the range around.
        if (lo > hi) std::swap(lo, hi);
        if (integer) {
            // Integers are rounded into the range, with the tolerance forgiving small errors:
            // [1.2, 3.9] becomes [2, 3], while [1.2, 1.8] becomes [2, 1], which is empty and
            // dropped below.
            lo = std::ceil(lo - tolerance);
            hi = std::floor(hi + tolerance);
        }
        if (lo > hi) return;
        // Left of the range the penalty falls towards it, hence the negative slope, and at lo that
        // fall ends. A lo at or beyond the upper bound is never reached and needs no breakpoint.
        // The slope uses the weight alone, not the size of the coefficient.
        if (lo > v.lb) {
            slope -= w;
            if (lo < v.ub) breakpoints.emplace_back(lo, w);
        }
        // If the whole range lies at or below the lower bound, the penalty rises from the start;
        // otherwise it begins to rise at hi.
        if (v.lb >= hi)
            slope += w;
        else if (hi < v.ub)
            breakpoints.emplace_back(hi, w);
    };
    for (const IdxCoeff& cell : v.coeffs) {
        const Constraint& c = problem.constraints[cell.idx];
        const double a = cell.coeff;
        // The activity without this variable: with activity 11, coefficient 2 and x = 3 it is 5,
        // so a kLte row with right-hand side 9 allows values up to 2.
        const double residual = c.incumbent_lhs - a * x;
        const double w = c.weight;
        switch (c.sense) {
            case RowType::kLte: addRange(-kInf, c.rhs, residual, a, w); break;
            case RowType::kGte: addRange(c.rhs, kInf, residual, a, w); break;
            case RowType::kEqual:
                // Together the three ranges give slope -2w before the target and +2w after it. For
                // an integer variable with target 2.5 the middle range is empty, and the other two
                // leave 2 and 3 equally good.
                addRange(-kInf, c.rhs, residual, a, w);
                addRange(c.rhs, c.rhs, residual, a, w);
                addRange(c.rhs, kInf, residual, a, w);
                break;
        }
    }
    // Finite bounds join with no slope change, so that they are candidates for the jump even where
    // no row has a breakpoint.
    if (std::isfinite(v.lb)) breakpoints.emplace_back(v.lb, 0.0);
    if (std::isfinite(v.ub)) breakpoints.emplace_back(v.ub, 0.0);
    Move& move = moves[var];
    // A free variable without any breakpoint has nowhere to jump and keeps its value.
    if (breakpoints.empty()) {
        move.value = x;
        return;
    }
    std::sort(breakpoints.begin(), breakpoints.end());
    // A jump must leave the current value, so candidates this close to x are accepted only as
    // placeholders.
    const auto nearX = [&](double value) { return std::fabs(value - x) < tolerance; };
    double best = breakpoints.front().first;
    double bestTotal = 0.0;
    double total = 0.0;
    double previous = best;
    for (const auto& [value, change] : breakpoints) {
        total += (value - previous) * slope;
        previous = value;
        // A placeholder is replaced by the next breakpoint even if that one costs more. With x =
        // 0, bounds [0, 10] and a row that allows at most 4, the walk passes 0, takes 4 and stops
        // there.
        if (nearX(best)) {
            best = value;
            bestTotal = total;
        } else if (!nearX(value) && total < bestTotal) {
            best = value;
            bestTotal = total;
        }
        slope += change;
        // The penalty is convex, so once the slope is no longer negative no later breakpoint can
        // be better.
        if (slope >= 0 && !nearX(best)) break;
    }
    move.value = best;
}

FeasibilityJumpSolver::FeasibilityJumpSolver(const linh::HgLogOptions& log_options_, int seed, int verbosity_,
                                             double weight_update_decay_, double rounding_tolerance,
                                             double violation_tolerance, double equality_tolerance)
    : verbosity(verbosity_),
      problem(violation_tolerance, equality_tolerance),
      jump_move(rounding_tolerance),
      rng(static_cast<std::mt19937::result_type>(seed)),
      weight_update_decay(weight_update_decay_),
      log_options(log_options_) {}

int FeasibilityJumpSolver::addVar(VarType type, double lb, double ub, double objective_coeff) {
    // good_pos grows along with the variables, so that a variable's index is valid in both.
    good_pos.push_back(-1);
    return problem.addVar(type, lb, ub, objective_coeff);
}

// The weighted drop in violation plus the weighted gain in objective if the variable jumps;
// positive means better. For 2x <= 8 with weight 1, a jump from 6 to 4 lowers the violation from 4
// to 0 and scores 4.
double FeasibilityJumpSolver::scoreOf(uint32_t var) const {
    const Var& v = problem.vars[var];
    const double x = problem.assignment[var];
    const double value = jump_move.moves[var].value;
    const double d = value - x;
    double score = objective_weight * v.objective_coeff * (x - value);
    for (const IdxCoeff& cell : v.coeffs) {
        const Constraint& c = problem.constraints[cell.idx];
        score += c.weight * (c.violation(c.incumbent_lhs) - c.violation(c.incumbent_lhs + cell.coeff * d));
    }
    return score;
}

// Keeps good_vars equal to the set of variables with a positive score, in any order, with good_pos
// as the index into it. A NaN score compares false and so is not good.
void FeasibilityJumpSolver::changeGoodMove(uint32_t var) {
    const bool good = jump_move.moves[var].score > 0;
    int32_t& pos = good_pos[var];
    if (good && pos < 0) {
        pos = static_cast<int32_t>(good_vars.size());
        good_vars.push_back(var);
    } else if (!good && pos >= 0) {
        // Removal fills the gap with the last entry: taking 7 out of [7, 3, 9] leaves [9, 3]. The
        // position is set to -1 last, which also makes it right when the removed variable is
        // itself the last entry.
        const uint32_t last = good_vars.back();
        good_vars[static_cast<std::size_t>(pos)] = last;
        good_pos[last] = pos;
        good_vars.pop_back();
        pos = -1;
    }
}

// The order matters: the score needs the new value, and the list needs the new score.
void FeasibilityJumpSolver::refreshVar(uint32_t var) {
    jump_move.updateValue(problem, var);
    jump_move.moves[var].score = scoreOf(var);
    updateGoodMoves(var);
}

void FeasibilityJumpSolver::init(const double* start_values) {
    // Must come first, because the jump values and scores below read the row activities it
    // computes.
    problem.resetIncumbent(start_values);
    jump_move.moves.assign(problem.vars.size(), Move{});
    total_effort += problem.num_nonzeros;
    good_vars.clear();
    for (uint32_t j = 0; j < problem.vars.size(); ++j) {
        total_effort += problem.vars[j].coeffs.size();
        refreshVar(j);
    }
}

// Swaps this row's old share in the scores of its other variables for the new one, instead of
// recomputing them over all their rows. The jump values themselves are not changed here. The row
// type is a template argument, so it is chosen once per row and not once per entry.
template <RowType Sense>
void FeasibilityJumpSolver::rescoreRow(const Constraint& c, uint32_t moved, double oldLhs, double newLhs) {
    const double rhs = c.rhs;
    const double oldViolation = rowViolation<Sense>(rhs, oldLhs);
    const double newViolation = rowViolation<Sense>(rhs, newLhs);
    for (const IdxCoeff& entry : c.coeffs) {
        // The moved variable needs a new jump value as well, which solve() gives it through
        // refreshVar().
        if (entry.idx == moved) continue;
        Move& move = jump_move.moves[entry.idx];
        const double shift = entry.coeff * (move.value - problem.assignment[entry.idx]);
        // If a row with right-hand side 4 and weight 1 goes from activity 6 to 3, a variable whose
        // jump shifts it by -2 had a gain of 2 before and has 0 now, so its score drops by 2.
        const double after = newViolation - rowViolation<Sense>(rhs, newLhs + shift);
        const double before = oldViolation - rowViolation<Sense>(rhs, oldLhs + shift);
        move.score += c.weight * (after - before);
        updateGoodMoves(entry.idx);
    }
}

// setValue() reports each affected row with its old and new activity, and the row's other
// variables are rescored from these. The returned count goes into the effort.
std::size_t FeasibilityJumpSolver::doVariableMove(uint32_t var) {
    const double value = jump_move.moves[var].value;
    return problem.setValue(var, value, [&](const Constraint& c, double oldLhs, double newLhs) {
        switch (c.sense) {
            case RowType::kLte: rescoreRow<RowType::kLte>(c, var, oldLhs, newLhs); return;
            case RowType::kGte: rescoreRow<RowType::kGte>(c, var, oldLhs, newLhs); return;
            case RowType::kEqual: rescoreRow<RowType::kEqual>(c, var, oldLhs, newLhs); return;
        }
    });
}

// Joins two 32-bit draws into one 64-bit number and scales it to the unit interval. Separate
// statements fix the order of the draws, which keeps a run repeatable for a given seed.
double FeasibilityJumpSolver::uniformReal() {
    const double g1 = static_cast<double>(rng());
    const double g2 = static_cast<double>(rng());
    return (g1 + g2 * 4294967296.0) * 5.421010862427522e-20;  // 2^-64
}

// n must not be zero; the callers make sure that the container has entries.
uint32_t FeasibilityJumpSolver::uniformIndex(std::size_t n) { return static_cast<uint32_t>(rng() % n); }

// Returns the variable to move, or -1 when no entry of the chosen row has a usable score. Besides
// choosing, it changes the weights when no good move is left.
int64_t FeasibilityJumpSolver::selectVariable() {
    if (!good_vars.empty()) {
        if (uniformReal() < random_good_probability) return good_vars[uniformIndex(good_vars.size())];
        // Scores only a bounded sample, drawn with replacement, so a step stays cheap when many
        // moves are good.
        const std::size_t n = std::min(good_vars.size(), good_sample_size);
        total_effort += n;
        int64_t best = -1;
        double bestScore = -kInf;
        for (std::size_t s = 0; s < n; ++s) {
            const uint32_t var = good_vars[uniformIndex(good_vars.size())];
            const double score = comparableScore(jump_move.moves[var].score);
            if (best < 0 || score > bestScore) {
                best = var;
                bestScore = score;
            }
        }
        return best;
    }
    // With no improving move the search is at a local minimum; raising weights changes the scores,
    // so that a step out of it becomes attractive.
    updateWeights();
    if (problem.violated.empty()) return uniformIndex(problem.vars.size());
    const Constraint& c = problem.constraints[problem.violated[uniformIndex(problem.violated.size())]];
    if (uniformReal() < random_violated_probability) return c.coeffs[uniformIndex(c.coeffs.size())].idx;
    int64_t best = -1;
    double bestScore = -kInf;
    // Unlike the sampling above, the first entry is not taken unconditionally: if every score is
    // NaN or minus infinity, best stays -1.
    for (const IdxCoeff& cell : c.coeffs) {
        const double score = comparableScore(jump_move.moves[cell.idx].score);
        if (score > bestScore) {
            best = cell.idx;
            bestScore = score;
        }
    }
    return best;
}

// Only the weight has changed, so each score grows by the increment times the violation that the
// jump would remove. With violation 4, a jump that clears the row and an increment of 1, that is
// 4.
template <RowType Sense>
void FeasibilityJumpSolver::bumpRowScores(const Constraint& c, double increment) {
    const double lhs = c.incumbent_lhs;
    const double lhsViolation = rowViolation<Sense>(c.rhs, lhs);
    for (const IdxCoeff& cell : c.coeffs) {
        Move& move = jump_move.moves[cell.idx];
        const double shift = cell.coeff * (move.value - problem.assignment[cell.idx]);
        move.score += increment * (lhsViolation - rowViolation<Sense>(c.rhs, lhs + shift));
        updateGoodMoves(cell.idx);
    }
}

void FeasibilityJumpSolver::updateWeights() {
    if (verbosity > 1)
        linh::hgLogDev(log_options, linh::HgLogType::kDetailed, "Feasibilty Jump : Reached a local minimum.\n");
    ++weight_bumps;
    uint64_t effort = 0;
    bool rescale = false;
    // While rows are violated their weights grow; with none violated the objective weight grows
    // instead, which pushes the search towards better objective values.
    if (problem.violated.empty()) {
        objective_weight += weight_increment;
        for (uint32_t j = 0; j < problem.vars.size(); ++j)
            jump_move.moves[j].score +=
                weight_increment * problem.vars[j].objective_coeff * (problem.assignment[j] - jump_move.moves[j].value);
        weight_increment /= weight_update_decay;
        effort = problem.vars.size();
        rescale = objective_weight > kWeightLimit;
    } else {
        for (const uint32_t ci : problem.violated) {
            Constraint& c = problem.constraints[ci];
            c.weight += weight_increment;
            rescale = rescale || c.weight > kWeightLimit;
            switch (c.sense) {
                case RowType::kLte: bumpRowScores<RowType::kLte>(c, weight_increment); break;
                case RowType::kGte: bumpRowScores<RowType::kGte>(c, weight_increment); break;
                case RowType::kEqual: bumpRowScores<RowType::kEqual>(c, weight_increment); break;
            }
            effort += c.coeffs.size();
        }
        // Changed only after the loop, so all violated rows get the same increment. With a decay
        // of 0.5 the increments run 1, 2, 4, so recent bumps outweigh older ones without touching
        // every weight.
        weight_increment /= weight_update_decay;
    }
    // All weights and the increment shrink by the same factor, which keeps their proportions. The
    // scores were summed up at the old scale, so every variable has to be refreshed.
    if (rescale) {
        weight_increment *= kWeightRescale;
        objective_weight *= kWeightRescale;
        for (Constraint& c : problem.constraints) c.weight *= kWeightRescale;
        effort += problem.constraints.size();
        for (uint32_t j = 0; j < problem.vars.size(); ++j) {
            total_effort += problem.vars[j].coeffs.size();
            refreshVar(j);
        }
    }
    total_effort += effort;
}

bool FeasibilityJumpSolver::user_terminate(const FJCallback& callback, const double* solution) {
    constexpr uint64_t kCallbackEffort = 500000;
    // A null solution is a routine poll and passes only after enough effort since the last
    // callback; a new solution is always reported.
    if (solution == nullptr && total_effort - effort_at_last_callback <= kCallbackEffort) return false;
    if (verbosity > 1)
        linh::hgLogDev(log_options, linh::HgLogType::kDetailed, "Feasibilty Jump : calling user termination.\n");
    effort_at_last_callback = total_effort;
    const FJStatus status{total_effort, total_effort - effort_at_last_improvement,
                          static_cast<int32_t>(problem.vars.size()), problem.objective, solution};
    // Any answer other than kContinue stops the solve.
    if (callback(status) == CallbackControlFlow::kContinue) return false;
    if (verbosity > 1) linh::hgLogDev(log_options, linh::HgLogType::kDetailed, "Feasibilty Jump : quitting.\n");
    return true;
}

// Solutions leave only through the callback; the return value is 0 however the loop ends. The
// usual step chooses a variable, moves it, and refreshes its own jump.
int FeasibilityJumpSolver::solve(const double* start_values, const FJCallback& callback) {
    if (verbosity > 0)
        linh::hgLogLine(linh::inner_log_i,
                        zb::ssb("Feasibilty Jump : starting solve weightUpdateDecay = %g, relaxContinuous = %d\n",
                                weight_update_decay, static_cast<int>(problem.used_relax_continuous))
                            .c_str());
    init(start_values);
    // Set one interval below zero so that the first log line does not wait for a full interval of
    // effort.
    effort_at_last_log = -log_effort_interval;
    for (int step = 0; step < std::numeric_limits<int>::max(); ++step) {
        if (user_terminate(callback, nullptr)) break;
        if (step % log_step_interval == 0 &&
            static_cast<int64_t>(total_effort) > effort_at_last_log + log_effort_interval && verbosity > 0) {
            if (print_header) {
                linh::hgLogLine(linh::inner_log_i,
                                "Feasibilty Jump :        step  violations     good    bumps       effort (per step)  "
                                "        Objective\n");
                header_line_count = 1;
            } else {
                ++header_line_count;
            }
            const uint64_t perStep = step == 0 ? 0 : total_effort / static_cast<uint64_t>(step);
            linh::hgLogLine(linh::inner_log_i,
                            zb::ssb("Feasibilty Jump :  %10d    %8zd   %6zd %8zd %12zd    %6zd          %10.4g\n", step,
                                    problem.violated.size(), good_vars.size(), weight_bumps, total_effort, perStep,
                                    problem.objective)
                                .c_str());
            effort_at_last_log = static_cast<int64_t>(total_effort);
            print_header = header_line_count == log_header_lines;
        }
        // Fewer violated rows than ever before count as progress, so the callback sees a fresh
        // effort count even while no feasible point is known.
        if (problem.violated.size() < best_violation_count) {
            best_violation_count = problem.violated.size();
            effort_at_last_improvement = total_effort;
        }
        // The gain is relative, with a divisor of at least 1 so that objectives near zero cause no
        // trouble: from 100 to 99.9 it is about 0.001. Smaller gains than the threshold are not
        // reported.
        if (problem.violated.empty() && problem.objective < best_objective &&
            (best_objective - problem.objective) / std::max(std::fabs(problem.objective), 1.0) >
                min_relative_improvement) {
            effort_at_last_improvement = total_effort;
            best_objective = problem.objective;
            // Without variables there is no assignment to report.
            if (user_terminate(callback, problem.vars.empty() ? nullptr : problem.assignment.data())) break;
            if (verbosity > 0) print_header = true;
        }
        // Placed after the report, so a problem without variables can still deliver its objective
        // once; selectVariable() could not draw from an empty set.
        if (problem.vars.empty()) break;
        const int64_t selected = selectVariable();
        // At a local minimum every variable of the chosen row may carry an
        // unusable score, and a move may have no finite value: the step is
        // then skipped, the weight bump it made stands.
        if (selected < 0) continue;
        const auto var = static_cast<uint32_t>(selected);
        if (!std::isfinite(jump_move.moves[var].value)) continue;
        total_effort += doVariableMove(var) + problem.vars[var].coeffs.size();
        // The variable now sits at its jump value, so it needs a new target, and rescoreRow() has
        // left its score untouched.
        refreshVar(var);
    }
    return 0;
}

}  // namespace external_feasibilityjump
