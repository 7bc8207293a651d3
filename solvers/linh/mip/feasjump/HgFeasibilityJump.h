#pragma once
// Feasibility jump: a primal heuristic for mixed-integer programs that needs
// no LP solve. Every constraint carries a penalty weight; each step moves one
// variable to its jump value, the value that minimises the weighted
// violation of the variable's constraints while all other variables stay
// put. When no move improves, the weights of the violated constraints (or,
// at a feasible point, the weight of the objective) grow. Every feasible
// point that improves the objective by a relative margin goes to a callback,
// which also decides when to stop; the search counts its work in effort units
// (coefficient visits), not in time.
//
// Use: build a solver, addVar for every variable, addConstraint for every
// row, then solve once. The objective is minimised.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgIO.h"

namespace external_feasibilityjump {

enum class VarType : int { kContinuous = 0, kInteger = 1 };
// kLte reads lhs <= rhs, kGte lhs >= rhs.
enum class RowType : int { kEqual = 0, kLte = 1, kGte = 2 };
enum class CallbackControlFlow : int { kStop = 0, kContinue = 1 };

// A constraint index inside a variable's column, or a variable index inside a
// constraint's row.
struct IdxCoeff {
    uint32_t idx;
    double coeff;
};

struct Var {
    VarType var_type;
    double lb;
    double ub;
    double objective_coeff;
    std::vector<IdxCoeff> coeffs;  // one entry per constraint the variable occurs in
};

struct Constraint {
    RowType sense;
    double rhs;
    std::vector<IdxCoeff> coeffs;
    double weight;
    double incumbent_lhs;  // activity under the current assignment
    int32_t violated_pos;  // position in the violated list, -1 when satisfied

    // How far the activity `lhs` lies outside the constraint.
    double violation(double lhs) const;
};

// How far the activity `lhs` lies outside a row of sense `Sense` with
// right-hand side `rhs`; Constraint::violation with the sense known at
// compile time.
template <RowType Sense>
inline double rowViolation(double rhs, double lhs) {
    if constexpr (Sense == RowType::kLte)
        return std::max(lhs - rhs, 0.0);
    else if constexpr (Sense == RowType::kGte)
        return std::max(rhs - lhs, 0.0);
    else
        return std::fabs(lhs - rhs);
}

inline double Constraint::violation(double lhs) const {
    switch (sense) {
        case RowType::kLte: return rowViolation<RowType::kLte>(rhs, lhs);
        case RowType::kGte: return rowViolation<RowType::kGte>(rhs, lhs);
        case RowType::kEqual: break;
    }
    return rowViolation<RowType::kEqual>(rhs, lhs);
}

struct Problem;

struct Move {
    double value = 0.0;  // jump value
    double score = 0.0;  // positive: the move lowers the weighted violation plus objective
};

// The jump values of all variables and the scratch list of one jump-value
// computation.
struct JumpMove {
    double tolerance;  // integer rounding tolerance
    std::vector<Move> moves;
    std::vector<std::pair<double, double>> breakpoints;  // (value, slope change)

    explicit JumpMove(double rounding_tolerance) : tolerance(rounding_tolerance) {}
    // Recomputes the jump value of variable `var` at the current assignment.
    void updateValue(const Problem& problem, uint32_t var);
};

struct Problem {
    double equality_tolerance;
    double violation_tolerance;
    std::vector<Var> vars;
    std::vector<Constraint> constraints;
    std::vector<double> assignment;
    std::vector<uint32_t> violated;
    bool used_relax_continuous = false;
    std::size_t num_nonzeros = 0;
    double objective = std::numeric_limits<double>::quiet_NaN();

    Problem(double violation_tol, double equality_tol)
        : equality_tolerance(equality_tol), violation_tolerance(violation_tol) {}

    // Appends a variable starting at its lower bound; returns its index.
    int addVar(VarType type, double lb, double ub, double objective_coeff);
    // Appends a row over `count` (variable, coefficient) pairs. A positive
    // `relax` drops the continuous variables, moving each to the bound that
    // makes the row easiest to satisfy (an equality with continuous variables
    // becomes an at-least and an at-most row). Returns the new constraint's
    // index; a row left without coefficients is not stored, and the result is
    // then INT32_MAX when 0 satisfies it, INT32_MIN when not.
    int addConstraint(RowType sense, double rhs, int count, const int* idxs, const double* coeffs, int relax);
    // Takes `values` as the assignment when given, then recomputes the
    // objective, every activity and the violated list.
    void resetIncumbent(const double* values);
    bool isViolated(const Constraint& c, double lhs) const { return c.violation(lhs) > violation_tolerance; }
    // Moves variable `var` to `value`, keeping the objective, the activities
    // and the violated list current; `onRow(constraint, oldLhs, newLhs)` is
    // called for every row of the variable's column once its activity has
    // moved. Returns the total length of the rows visited.
    template <typename OnRow>
    std::size_t setValue(uint32_t var, double value, OnRow&& onRow);
};

// What the callback is told.
struct FJStatus {
    uint64_t total_effort;
    uint64_t effort_since_improvement;
    int32_t num_vars;
    double objective_value;
    const double* solution;  // the improving assignment, or null
};

using FJCallback = std::function<CallbackControlFlow(FJStatus)>;

// The effort a run on a MIP with `nnz` nonzeros may spend since its last
// improvement and in total (the MIP solver's run stops past either).
struct EffortLimits {
    uint64_t stall;
    uint64_t total;
};
EffortLimits effortLimits(uint64_t nnz, bool submip);

class FeasibilityJumpSolver {
public:
    // verbosity: 0 silent, above 0 progress lines, above 1 also developer
    // lines on `log_options`.
    FeasibilityJumpSolver(const linh::HgLogOptions& log_options, int seed, int verbosity, double weight_update_decay,
                          double rounding_tolerance, double violation_tolerance, double equality_tolerance);

    int addVar(VarType type, double lb, double ub, double objective_coeff);
    int addConstraint(RowType sense, double rhs, int count, const int* idxs, const double* coeffs, int relax) {
        return problem.addConstraint(sense, rhs, count, idxs, coeffs, relax);
    }
    // Runs the search from `start_values` (one per variable, or null for
    // every variable at its lower bound) until the callback says stop, the
    // problem has no variables or the step count runs out. Returns 0.
    int solve(const double* start_values, const FJCallback& callback);

    const Problem& getProblem() const { return problem; }
    uint64_t totalEffort() const { return total_effort; }
    uint64_t weightBumps() const { return weight_bumps; }

private:
    void init(const double* start_values);
    // Jump value, score and good-set membership of one variable afresh.
    void refreshVar(uint32_t var);
    double scoreOf(uint32_t var) const;
    // Puts the variable into the good set when its score is positive and
    // takes it out otherwise; the test is inline, the change is not.
    void updateGoodMoves(uint32_t var) {
        if ((jump_move.moves[var].score > 0) != (good_pos[var] >= 0)) changeGoodMove(var);
    }
    void changeGoodMove(uint32_t var);
    // Moves the variable to its jump value; returns the length of the rows visited.
    std::size_t doVariableMove(uint32_t var);
    // The score changes of the variables of row `c` (all but `moved`) after
    // its activity went from `oldLhs` to `newLhs`; the row's sense is the
    // template argument, so the loop over its entries does not test it.
    template <RowType Sense>
    void rescoreRow(const Constraint& c, uint32_t moved, double oldLhs, double newLhs);
    // Adds `increment` times the change of row `c`'s violation under each of
    // its variables' jumps to that variable's score (a weight bump).
    template <RowType Sense>
    void bumpRowScores(const Constraint& c, double increment);
    // The variable to move, or -1 when none has a usable score.
    int64_t selectVariable();
    void updateWeights();
    bool user_terminate(const FJCallback& callback, const double* solution);
    double uniformReal();
    uint32_t uniformIndex(std::size_t n);

    int verbosity;
    Problem problem;
    JumpMove jump_move;
    std::vector<uint32_t> good_vars;
    std::vector<int32_t> good_pos;
    std::mt19937 rng;
    double best_objective = std::numeric_limits<double>::infinity();
    double objective_weight = 0.0;
    uint64_t best_violation_count = std::numeric_limits<uint64_t>::max();
    uint64_t effort_at_last_callback = 0;
    uint64_t effort_at_last_improvement = 0;
    int64_t effort_at_last_log = 0;
    uint64_t total_effort = 0;
    double weight_update_decay;
    double weight_increment = 1.0;
    uint64_t weight_bumps = 0;
    bool print_header = true;
    double random_good_probability = 0.001;
    double random_violated_probability = 0.01;
    std::size_t good_sample_size = 25;
    int32_t log_step_interval = 100000;
    int32_t log_header_lines = 50;
    int64_t log_effort_interval = 50000000;
    double min_relative_improvement = 0.0001;
    linh::HgLogOptions log_options;
    int32_t header_line_count = 0;
};

template <typename OnRow>
std::size_t Problem::setValue(uint32_t var, double value, OnRow&& onRow) {
    const double old = assignment[var];
    const double delta = value - old;
    assignment[var] = value;
    objective += vars[var].objective_coeff * delta;
    std::size_t visited = 0;
    for (const IdxCoeff& cell : vars[var].coeffs) {
        Constraint& c = constraints[cell.idx];
        const double oldLhs = c.incumbent_lhs;
        const double newLhs = oldLhs + cell.coeff * delta;
        c.incumbent_lhs = newLhs;
        const bool nowViolated = isViolated(c, newLhs);
        if (nowViolated && c.violated_pos < 0) {
            c.violated_pos = static_cast<int32_t>(violated.size());
            violated.push_back(cell.idx);
        } else if (!nowViolated && c.violated_pos >= 0) {
            const uint32_t last = violated.back();
            violated[static_cast<std::size_t>(c.violated_pos)] = last;
            constraints[last].violated_pos = c.violated_pos;
            violated.pop_back();
            c.violated_pos = -1;
        }
        onRow(c, oldLhs, newLhs);
        visited += c.coeffs.size();
    }
    return visited;
}

}  // namespace external_feasibilityjump
