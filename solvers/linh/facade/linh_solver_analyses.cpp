// linh_solver's analyses of the incumbent model and its last solve: ranging,
// the fixed LP of a MIP, the dual objective, the standard form, and several
// linear objectives, blended or by priority.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgRangingData.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/lp/HgScaleAssess.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Derives data from the incumbent model and its last solve, and runs solves over several linear
// objectives. The standard form is built on first request and kept in the sf_ members while
// sf_valid_ holds, so later queries copy it out. Objectives collect in multi_linear_objective_;
// multiobjectiveSolve either sums them by weight into one cost vector and solves once, or solves
// them by descending priority, adding a row after a stage to hold the value reached. That second
// mode has to end through returnFromLexicographicOptimization, which takes the added rows and the
// last costs out again.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

}  // namespace

// ---- ranging ----

HgStatus linh_solver::getRanging(HgRanging& ranging) {
    // The copy is made whatever the status, so after an error the caller receives ranging_ in the
    // state the computation left it.
    const HgStatus status = getRangingInterface();
    ranging = ranging_;
    return status;
}

HgStatus linh_solver::getRangingInterface() {
    HgLpSolverObject solver_object(model_.lp_, basis_, solution_, info_, *kernel_, callback_, options_, timer_,
                                   sub_solver_call_time_);
    // The constructor does not take the model status, so it has to be set by hand before the
    // ranging code sees the object.
    solver_object.model_status = model_status_;
    return getRangingData(ranging_, solver_object);
}

// ---- other queries ----

HgStatus linh_solver::getFixedLp(HgLp& lp) const {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& incumbent = model_.lp_;
    if (!incumbent.isMip()) {
        hgLogUser(log_options, HgLogType::kError, "Incumbent model is not a MIP, so cannot form fixed LP\n");
        return HgStatus::kError;
    }
    // The fixing values are read from solution_.col_value, so without a valid primal solution
    // there is nothing to fix at.
    if (!solution_.value_valid) {
        hgLogUser(log_options, HgLogType::kError,
                  "Incumbent model does not have a valid solution, so cannot form fixed LP\n");
        return HgStatus::kError;
    }
    // The LP is built in a copy and moved into lp at the end, so both refusals above leave the
    // caller's lp as it was. Clearing integrality_ makes the copy a pure LP, which is why the loop
    // reads the variable types from the incumbent.
    HgLp fixed = incumbent;
    fixed.integrality_.clear();
    int num_fractional = 0;
    double max_fractionality = 0;
    for (int col = 0; col < incumbent.num_col_; col++) {
        const auto j = at(col);
        const double x = solution_.col_value[j];
        const HgVarType type = incumbent.integrality_[j];
        // A semi-continuous column is fixed when its value lies nearer to zero than to its lower
        // bound. With lower bound 4, x = 0 gives 4 - 0 > 0 and is fixed at 0, while x = 5 gives 4
        // - 5 > 5, which is false, so the column keeps its interval.
        const bool fix = type == HgVarType::kInteger || type == HgVarType::kSemiInteger ||
                         (type == HgVarType::kSemiContinuous && fixed.col_lower_[j] - x > x);
        if (!fix) continue;
        // The value goes in unrounded: 2.9999999 becomes the bounds [2.9999999, 2.9999999].
        // Rounding here would move the point away from the row activities of the incumbent
        // solution.
        fixed.col_lower_[j] = x;
        fixed.col_upper_[j] = x;
        const double fractionality = std::fabs(x - std::round(x));
        if (fractionality > options_.mip_feasibility_tolerance) {
            num_fractional++;
            max_fractionality = std::max(max_fractionality, fractionality);
        }
    }
    lp = std::move(fixed);
    // By now lp has been filled, so a caller that gets the warning still holds a usable fixed LP
    // with the fractional values in its bounds.
    if (num_fractional > 0) {
        hgLogUser(log_options, HgLogType::kWarning, "Fixed LP has %d variables fixed at max fractional value of %g\n",
                  num_fractional, max_fractionality);
        return HgStatus::kWarning;
    }
    return HgStatus::kOk;
}

HgStatus linh_solver::getDualObjectiveValue(double& dual_objective_value) const {
    std::vector<double> gradient;
    // For a QP the dual objective depends on the gradient at the current point, so it is evaluated
    // at col_value first. For an LP a null gradient is passed instead.
    const bool has_hessian = model_.hessian_.dim_ > 0;
    if (has_hessian) model_.objectiveGradient(solution_.col_value, gradient);
    const bool ok =
        computeDualObjectiveValue(has_hessian ? gradient.data() : nullptr, model_.lp_, solution_, dual_objective_value);
    return ok ? HgStatus::kOk : HgStatus::kError;
}

HgStatus linh_solver::getObjectiveBoundScaling(int& suggested_objective_scale, int& suggested_bound_scale) {
    logHeader();
    // The results leave through the two suggested scales; the return value is kOk whatever the
    // assessment finds.
    HgUserScaleData data;
    initialiseUserScaleData(options_, data);
    assessExcessiveObjectiveBoundScaling(options_.log_options, model_, data);
    suggested_objective_scale = data.suggested_user_objective_scale;
    suggested_bound_scale = data.suggested_user_bound_scale;
    return HgStatus::kOk;
}

HgStatus linh_solver::assessPrimalSolution(bool& valid, bool& integral, bool& feasible) const {
    return assessLpPrimalSolution("", options_, model_.lp_, solution_, valid, integral, feasible);
}

void linh_solver::zeroIterationCounts() {
    info_.simplex_iteration_count = 0;
    info_.ipm_iteration_count = 0;
    info_.crossover_iteration_count = 0;
    info_.pdlp_iteration_count = 0;
    info_.qp_iteration_count = 0;
}

// ---- standard form ----

HgStatus linh_solver::getStandardFormLp(int& num_col, int& num_row, int& num_nz, double& offset, double* cost,
                                        double* rhs, int* start, int* index, double* value) {
    logHeader();
    // The form is built when no valid one is held. A caller can pass null for the five arrays to
    // learn the sizes, allocate, and call again; the second call then copies the same data.
    if (!sf_valid_) formStandardFormLp();
    num_col = static_cast<int>(sf_cost_.size());
    num_row = static_cast<int>(sf_rhs_.size());
    num_nz = sf_matrix_.start_[at(num_col)];
    offset = sf_offset_;
    if (cost != nullptr) std::copy_n(sf_cost_.begin(), num_col, cost);
    if (rhs != nullptr) std::copy_n(sf_rhs_.begin(), num_row, rhs);
    // The start array needs room for num_col + 1 entries, the last one being the number of
    // nonzeros.
    if (start != nullptr) std::copy_n(sf_matrix_.start_.begin(), num_col + 1, start);
    if (index != nullptr) std::copy_n(sf_matrix_.index_.begin(), num_nz, index);
    if (value != nullptr) std::copy_n(sf_matrix_.value_.begin(), num_nz, value);
    return HgStatus::kOk;
}

// Rewrites the LP as minimise c'x + offset subject to Ax = b, x >= 0. The columns come out in this
// order: the LP's columns, a slack per bound row, the negative parts of the free columns, and the
// row slacks. Rows are settled before columns, because a column's entries need the final row
// numbers. The pushes below rely on sf_cost_ and sf_rhs_ being empty after the clear.
HgStatus linh_solver::formStandardFormLp() {
    clearStandardFormLp();
    HgLp& lp = model_.lp_;
    // append_lp_column walks the matrix by column through start_, so the storage has to be
    // column-wise before it runs.
    lp.a_matrix_.ensureColwise();
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    // A maximisation is turned into a minimisation by negating offset and costs, so its
    // standard-form objective is the negative of the LP's.
    const double sense = lp.sense_ == ObjSense::kMinimize ? 1.0 : -1.0;
    // The standard-form rows of each LP row (none, one, or two for a boxed
    // row), with the slack each row gets (-1, +1, or none).
    std::vector<int> first_sf_row(at(num_row), 0), num_sf_rows(at(num_row), 0);
    std::vector<int> slack_row;
    std::vector<double> slack_sign;
    int num_free_row = 0, num_lower_row = 0, num_upper_row = 0, num_boxed_row = 0, num_equal_row = 0;
    for (int row = 0; row < num_row; row++) {
        const auto i = at(row);
        const double lower = lp.row_lower_[i];
        const double upper = lp.row_upper_[i];
        // The standard-form rows of one LP row are consecutive, so the first position and the
        // count are enough to find them. A free row keeps a count of 0, and its entries are
        // dropped when columns are appended.
        first_sf_row[i] = static_cast<int>(sf_rhs_.size());
        auto add_row = [&](double b, double sign) {
            if (sign != 0) {
                // The size is read before the right-hand side is pushed, so it is the number of
                // the row being added.
                slack_row.push_back(static_cast<int>(sf_rhs_.size()));
                slack_sign.push_back(sign);
            }
            sf_rhs_.push_back(b);
            num_sf_rows[i]++;
        };
        // Equality is tested before the one-sided and boxed cases, so an equation becomes one row
        // without slack rather than two rows with slacks.
        if (lower == -kHgInf && upper == kHgInf) {
            num_free_row++;
        } else if (lower == upper) {
            num_equal_row++;
            add_row(upper, 0);
        } else if (upper == kHgInf) {
            num_lower_row++;
            add_row(lower, -1);
        } else if (lower == -kHgInf) {
            num_upper_row++;
            add_row(upper, 1);
        } else {
            // A boxed row is written twice. For 2 <= ax <= 8 the rows are ax - s = 2 and ax + t =
            // 8, with s and t nonnegative.
            num_boxed_row++;
            add_row(lower, -1);
            add_row(upper, 1);
        }
    }
    // One bound row per column with both bounds finite.
    std::vector<int> bound_row(at(num_col), -1);
    for (int col = 0; col < num_col; col++) {
        const auto j = at(col);
        // Fixed columns pass this test too and get a bound row. The right-hand side starts as the
        // upper bound and is shifted by the lower bound later, when the column itself is appended.
        if (lp.col_lower_[j] == -kHgInf || lp.col_upper_[j] == kHgInf) continue;
        bound_row[j] = static_cast<int>(sf_rhs_.size());
        sf_rhs_.push_back(lp.col_upper_[j]);
    }

    sf_offset_ = sense * lp.offset_;
    // This fills the first num_col costs in column order. The column loop reads and overwrites
    // sf_cost_[j], so no other cost may be pushed before them.
    for (int col = 0; col < num_col; col++) sf_cost_.push_back(sense * lp.col_cost_[at(col)]);
    std::vector<int>& sf_start = sf_matrix_.start_;
    std::vector<int>& sf_index = sf_matrix_.index_;
    std::vector<double>& sf_value = sf_matrix_.value_;
    // The leading 0 is the start of the first column; end_column then records where a column
    // stops, which is also where the next one starts.
    sf_start.assign(1, 0);
    sf_index.clear();
    sf_value.clear();
    auto end_column = [&]() { sf_start.push_back(static_cast<int>(sf_index.size())); };
    // Appends column `col`'s entries times `factor`, each in every standard-form
    // row of its LP row.
    auto append_lp_column = [&](int col, double factor) {
        const HgSparseMatrix& a = lp.a_matrix_;
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            const auto i = at(a.index_[at(k)]);
            for (int t = 0; t < num_sf_rows[i]; t++) {
                sf_index.push_back(first_sf_row[i] + t);
                sf_value.push_back(factor * a.value_[at(k)]);
            }
        }
    };
    // Subtracts a * shift from the right-hand side of every row of column
    // `col`'s entries from entry `from` on.
    auto shift_rhs = [&](std::size_t from, double shift) {
        for (std::size_t k = from; k < sf_index.size(); k++) sf_rhs_[at(sf_index[k])] -= sf_value[k] * shift;
    };
    int num_free_col = 0, num_lower_col = 0, num_upper_col = 0, num_boxed_col = 0, num_fixed_col = 0;
    std::vector<int> free_col;
    for (int col = 0; col < num_col; col++) {
        const auto j = at(col);
        const double lower = lp.col_lower_[j];
        const double upper = lp.col_upper_[j];
        const double c = sf_cost_[j];
        // Remembers where this column's entries begin, so that the shift and the sign change below
        // touch no earlier column.
        const std::size_t from = sf_index.size();
        append_lp_column(col, 1.0);
        // The bound-row entry is appended before the shift, so the shift reaches the bound row as
        // well. For bounds [2, 5] its right-hand side goes from 5 to 5 - 1 * 2 = 3, the width of
        // the interval; for a fixed column it becomes 0.
        if (bound_row[j] >= 0) {
            sf_index.push_back(bound_row[j]);
            sf_value.push_back(1.0);
        }
        if (lower != -kHgInf) {
            if (upper == kHgInf) {
                num_lower_col++;
            } else if (lower != upper) {
                num_boxed_col++;
            } else {
                num_fixed_col++;
            }
            // Substitutes x = lower + x' with x' >= 0, which moves the constant part into the
            // offset and the right-hand sides. A zero lower bound needs no change.
            if (lower != 0) {
                sf_offset_ += c * lower;
                shift_rhs(from, lower);
            }
        } else if (upper == kHgInf) {
            num_free_col++;
            free_col.push_back(col);
        } else {
            // Substitutes x = upper - x'. With upper bound 4, cost 3, an entry 2 and right-hand
            // side 10, the offset grows by 12, the cost becomes -3, the right-hand side becomes 10
            // - 2 * 4 = 2 and the entry -2. The shift has to come before the entries are negated,
            // or it would move the right-hand side the wrong way.
            num_upper_col++;
            sf_offset_ += c * upper;
            sf_cost_[j] = -c;
            shift_rhs(from, upper);
            for (std::size_t k = from; k < sf_index.size(); k++) sf_value[k] = -sf_value[k];
        }
        end_column();
    }
    // Gives a bound row its slack, turning x' <= width into x' + s = width.
    for (int col = 0; col < num_col; col++) {
        if (bound_row[at(col)] < 0) continue;
        sf_cost_.push_back(0);
        sf_index.push_back(bound_row[at(col)]);
        sf_value.push_back(1.0);
        end_column();
    }
    // A free column is split as x = p - q with p, q >= 0. The column already appended serves as p;
    // this one is q, with cost and entries negated.
    for (const int col : free_col) {
        sf_cost_.push_back(-sf_cost_[at(col)]);
        append_lp_column(col, -1.0);
        end_column();
    }
    for (std::size_t k = 0; k < slack_row.size(); k++) {
        sf_cost_.push_back(0);
        sf_index.push_back(slack_row[k]);
        sf_value.push_back(slack_sign[k]);
        end_column();
    }
    sf_matrix_.format_ = MatrixFormat::kColwise;
    // Both sizes are taken from the finished vectors, after the slacks and negative parts have
    // been added.
    sf_matrix_.num_col_ = static_cast<int>(sf_cost_.size());
    sf_matrix_.num_row_ = static_cast<int>(sf_rhs_.size());
    sf_valid_ = true;
    hgLogUser(options_.log_options, HgLogType::kInfo,
              "Standard form LP obtained for LP with (free / lower / upper / boxed / fixed) variables"
              " (%d / %d / %d / %d / %d) and constraints (%d / %d / %d / %d / %d) \n",
              num_free_col, num_lower_col, num_upper_col, num_boxed_col, num_fixed_col, num_free_row, num_lower_row,
              num_upper_row, num_boxed_row, num_equal_row);
    return HgStatus::kOk;
}

// ---- several linear objectives ----

HgStatus linh_solver::passLinearObjectives(int num_linear_objective, const HgLinearObjective* linear_objective) {
    // A negative count is accepted and leaves the stored objectives alone, whereas a count of 0
    // clears them.
    if (num_linear_objective < 0) return HgStatus::kOk;
    if (num_linear_objective > 0 && linear_objective == nullptr) return HgStatus::kError;
    clearLinearObjectives();
    // The objectives before a refused one stay.
    for (int k = 0; k < num_linear_objective; k++)
        if (addLinearObjective(linear_objective[k], k) != HgStatus::kOk) return HgStatus::kError;
    return HgStatus::kOk;
}

// Appends a copy after validation. iObj is the position named in the size message; a negative
// value leaves the position blank there.
HgStatus linh_solver::addLinearObjective(const HgLinearObjective& linear_objective, int iObj) {
    if (model_.isQp()) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot define additional linear objective for QP");
        return HgStatus::kError;
    }
    if (!validLinearObjective(linear_objective, iObj)) return HgStatus::kError;
    multi_linear_objective_.push_back(linear_objective);
    return HgStatus::kOk;
}

HgStatus linh_solver::clearLinearObjectives() {
    multi_linear_objective_.clear();
    return HgStatus::kOk;
}

bool linh_solver::validLinearObjective(const HgLinearObjective& linear_objective, int iObj) const {
    const HgLogOptions& log_options = options_.log_options;
    const int num_col = model_.lp_.num_col_;
    const int size = static_cast<int>(linear_objective.coefficients.size());
    if (size != num_col) {
        const std::string position = iObj >= 0 ? std::to_string(iObj) : std::string();
        hgLogUser(log_options, HgLogType::kError,
                  "Coefficient vector for linear objective %s has size %d != %d = lp.num_col_\n", position.c_str(),
                  size, num_col);
        return false;
    }
    // Blending does not look at priorities, so repeats are let through here. The option can change
    // before the solve, which is why multiobjectiveSolve checks the priorities again.
    if (options_.blend_multi_objectives) return true;
    if (hasRepeatedLinearObjectivePriorities(&linear_objective)) {
        hgLogUser(log_options, HgLogType::kError, "Repeated priorities for lexicographic optimization is illegal\n");
        return false;
    }
    return true;
}

// Tests the stored objectives against one another and, if a candidate is given, against the
// candidate too. A null argument checks the stored ones alone.
bool linh_solver::hasRepeatedLinearObjectivePriorities(const HgLinearObjective* linear_objective) const {
    const std::size_t count = multi_linear_objective_.size();
    for (std::size_t a = 0; a < count; a++) {
        const int priority = multi_linear_objective_[a].priority;
        if (linear_objective != nullptr && priority == linear_objective->priority) return true;
        for (std::size_t b = a + 1; b < count; b++)
            if (multi_linear_objective_[b].priority == priority) return true;
    }
    return false;
}

namespace {

// " + (c) x[j]" per column for models of at most 9 columns.
std::string objectiveTerms(const HgLp& lp) {
    std::string text;
    if (lp.num_col_ > 9) return text;
    // The offset comes first. Minimising with offset 2 and costs 3 and -1 gives ": min 2 + (3)
    // x[0] + (-1) x[1]".
    text += hgFormatToString(": %s %g", lp.sense_ == ObjSense::kMinimize ? "min" : "max", lp.offset_);
    for (int col = 0; col < lp.num_col_; col++) text += hgFormatToString(" + (%g) x[%d]", lp.col_cost_[at(col)], col);
    return text;
}

}  // namespace

void linh_solver::setLinearObjective(double offset, const std::vector<double>& cost, ObjSense sense) {
    // Through the edits, so that the solver data depending on the costs are
    // invalidated.
    changeObjectiveOffset(offset);
    const int num_col = model_.lp_.num_col_;
    // Without columns the interval 0 to num_col - 1 would end at -1, so the cost edit is skipped.
    if (num_col > 0) changeColsCost(0, num_col - 1, cost.data());
    changeObjectiveSense(sense);
}

// Runs the stored objectives in one of two modes. Both overwrite the model's own objective, and
// the lexicographic one also appends rows while it works.
HgStatus linh_solver::multiobjectiveSolve() {
    const HgLogOptions& log_options = options_.log_options;
    // This is a reference to the live model, so lp.col_cost_, lp.sense_, lp.offset_ and
    // lp.num_row_ below reflect the edits made stage by stage.
    HgLp& lp = model_.lp_;
    const int num_col = lp.num_col_;
    const int num_objective = static_cast<int>(multi_linear_objective_.size());
    // Sizes were checked when the objectives were added, but the model may have gained or lost
    // columns since then.
    for (int k = 0; k < num_objective; k++) {
        if (static_cast<int>(multi_linear_objective_[at(k)].coefficients.size()) != num_col) {
            hgLogUser(log_options, HgLogType::kError,
                      "Multiple linear objective coefficient vector %d has size incompatible with model\n", k);
            return HgStatus::kError;
        }
    }
    const bool blend = options_.blend_multi_objectives;
    hgLogUser(log_options, HgLogType::kInfo, "Solving with %d multiple linear objectives, %s\n", num_objective,
              blend ? "blending objectives by weight" : "using lexicographic optimization by priority");
    hgLogUser(log_options, HgLogType::kInfo, "Ix      weight      offset     abs_tol     rel_tol    priority%s\n",
              num_col < 10 ? "   coefficients" : "");
    for (int k = 0; k < num_objective; k++) {
        const HgLinearObjective& o = multi_linear_objective_[at(k)];
        std::string line = hgFormatToString("%2d %11.6g %11.6g %11.6g %11.6g %11d  ", k, o.weight, o.offset, o.abs_tol,
                                            o.rel_tol, o.priority);
        if (num_col > 0 && num_col < 10)
            for (int col = 0; col < num_col; col++)
                line += hgFormatToString("%s c_{%1d} = %g", col == 0 ? "" : ",", col, o.coefficients[at(col)]);
        line += "\n";
        hgLogUser(log_options, HgLogType::kInfo, "%s", line.c_str());
    }
    clearSolverDualData();

    if (blend) {
        double offset = 0;
        std::vector<double> cost(at(num_col), 0.0);
        for (const HgLinearObjective& o : multi_linear_objective_) {
            offset += o.weight * o.offset;
            for (int col = 0; col < num_col; col++) cost[at(col)] += o.weight * o.coefficients[at(col)];
        }
        // The blend is minimised whatever the model's sense, so a negative weight acts as
        // maximisation: weight -2 on coefficient 3 adds -6 to the cost.
        setLinearObjective(offset, cost, ObjSense::kMinimize);
        hgLogUser(log_options, HgLogType::kInfo, "%s",
                  ("Solving with blended objective" + objectiveTerms(lp) + "\n").c_str());
        // This path skips the lexicographic clean-up, so nothing here takes the blended costs out
        // of the model again.
        return calledOptimizeModel();
    }

    if (num_objective > 1 && model_.hessian_.dim_ > 0) {
        hgLogUser(log_options, HgLogType::kError, "Cannot perform non-trivial lexicographic optimization for QP\n");
        return HgStatus::kError;
    }
    if (hasRepeatedLinearObjectivePriorities()) {
        hgLogUser(log_options, HgLogType::kError, "Repeated priorities for lexicographic optimization is illegal\n");
        return HgStatus::kError;
    }
    std::vector<int> order(at(num_objective));
    std::iota(order.begin(), order.end(), 0);
    // Higher priority numbers are solved first: priorities 1, 5, 3 give the order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return multi_linear_objective_[at(a)].priority > multi_linear_objective_[at(b)].priority;
    });
    setLinearObjective(0, std::vector<double>(at(num_col), 0.0), lp.sense_);
    // Rows from this index on are the objective rows added below, and they are deleted at the end.
    const int base_num_row = lp.num_row_;
    HgSolution saved_solution;
    std::vector<int> nz_index;
    std::vector<double> nz_value;
    for (std::size_t stage = 0; stage < order.size(); stage++) {
        const int k = order[stage];
        const HgLinearObjective& o = multi_linear_objective_[at(k)];
        // In this mode just the sign of the weight counts: positive minimises, zero or negative
        // maximises. Its size has no effect.
        setLinearObjective(o.offset, o.coefficients, o.weight > 0 ? ObjSense::kMinimize : ObjSense::kMaximize);
        // From the second stage on, a MIP starts from the point found by the stage before. Just
        // the column values are saved, so setSolution recomputes the row values, including that of
        // the objective row added since.
        if (lp.isMip() && saved_solution.value_valid) {
            if (setSolution(saved_solution) == HgStatus::kError) {
                hgLogUser(log_options, HgLogType::kError,
                          "Failure to use one MIP to provide an integer feasible solution of the next\n");
                return returnFromLexicographicOptimization(HgStatus::kError, base_num_row);
            }
            bool valid = false, integral = false, feasible = false;
            assessPrimalSolution(valid, integral, feasible);
            if (!(valid && integral && feasible))
                hgLogUser(log_options, HgLogType::kWarning,
                          "Failure to use one MIP to provide an integer feasible solution of the next: status is "
                          "valid = %s, integral = %s, feasible = %s\n",
                          hgBoolToString(valid).c_str(), hgBoolToString(integral).c_str(),
                          hgBoolToString(feasible).c_str());
        }
        hgLogUser(log_options, HgLogType::kInfo, "%s",
                  ("Solving with objective " + std::to_string(k) + objectiveTerms(lp) + "\n").c_str());
        if (calledOptimizeModel() == HgStatus::kError)
            return returnFromLexicographicOptimization(HgStatus::kError, base_num_row);
        // Without an optimum there is no value to hold, so the remaining objectives are not solved
        // and the run ends with a warning.
        if (model_status_ != HgModelStatus::kOptimal) {
            hgLogUser(log_options, HgLogType::kWarning, "After priority %d solve, model status is %s\n", o.priority,
                      modelStatusToString(model_status_).c_str());
            return returnFromLexicographicOptimization(HgStatus::kWarning, base_num_row);
        }
        // No later stage would use a row for the last objective, so the loop leaves before
        // building one.
        if (stage + 1 == order.size()) return returnFromLexicographicOptimization(HgStatus::kOk, base_num_row);
        if (lp.isMip()) {
            saved_solution.col_value = solution_.col_value;
            saved_solution.value_valid = true;
        }
        nz_index.clear();
        nz_value.clear();
        for (int col = 0; col < num_col; col++) {
            if (lp.col_cost_[at(col)] == 0) continue;
            nz_index.push_back(col);
            nz_value.push_back(lp.col_cost_[at(col)]);
        }
        // Takes the value just reached and turns it into a limit for the later stages. A negative
        // tolerance switches its test off, and when both apply the tighter limit wins: minimising
        // with f = 10, a = 1 and r = 0.05 gives min(11, 10.5) = 10.5.
        const double f = info_.objective_function_value;
        const double a = o.abs_tol;
        const double r = o.rel_tol;
        double lower = -kHgInf;
        double upper = kHgInf;
        if (lp.sense_ == ObjSense::kMinimize) {
            if (a >= 0) upper = f + a;
            // The factor depends on the sign of f so that the limit loosens in both cases. For f =
            // -10 and r = 0.1 it is -10 * 0.9 = -9, whereas 1 + r would give -11 and cut off the
            // optimum.
            if (r >= 0) upper = std::min(upper, f >= 0 ? f * (1 + r) : f * (1 - r));
            // A row holds no constant term, so the objective's offset is taken off the limit. A
            // limit of 10.5 with offset 2 becomes 8.5 on the row.
            upper -= lp.offset_;
        } else {
            if (a >= 0) lower = f - a;
            if (r >= 0) lower = std::max(lower, f >= 0 ? f * (1 - r) : f * (1 + r));
            lower -= lp.offset_;
        }
        // With both tolerances negative the row is still added, but with infinite bounds, so it
        // restricts nothing.
        if (lower == -kHgInf && upper == kHgInf)
            hgLogUser(log_options, HgLogType::kWarning,
                      "After priority %d solve, no objective constraint due to absolute tolerance being %g < 0, and "
                      "relative tolerance being %g < 0\n",
                      o.priority, a, r);
        std::string text = "Add constraint for objective " + std::to_string(k) + ": ";
        const int n = static_cast<int>(nz_index.size());
        if (n > 9) {
            text += hgFormatToString("Bounds [%g, %g]\n", lower, upper);
        } else {
            text += hgFormatToString("%g <= ", lower);
            for (int t = 0; t < n; t++)
                text += hgFormatToString("%s(%g) x[%d]", t == 0 ? "" : " + ", nz_value[at(t)], nz_index[at(t)]);
            text += hgFormatToString(" <= %g\n", upper);
        }
        hgLogUser(log_options, HgLogType::kInfo, "%s", text.c_str());
        const HgStatus add_status = addRow(lower, upper, n, nz_index.data(), nz_value.data());
        if (add_status == HgStatus::kError) return returnFromLexicographicOptimization(HgStatus::kError, base_num_row);
    }
    // Reached when there are no objectives, since the last stage returns from inside the loop.
    return returnFromLexicographicOptimization(HgStatus::kOk, base_num_row);
}

// Ends a lexicographic run by removing its rows and costs while keeping the status and info of the
// last solve. With one objective or none no row was added, so it returns at once and a single
// objective stays in the model.
HgStatus linh_solver::returnFromLexicographicOptimization(HgStatus return_status, int base_num_row) {
    if (multi_linear_objective_.size() <= 1) return return_status;
    const HgModelStatus model_status = model_status_;
    const HgInfo info = info_;
    const int num_row = model_.lp_.num_row_;
    if (num_row > base_num_row) deleteRows(base_num_row, num_row - 1);
    // The costs go through the edits too; the status and info of the last
    // solve are put back after all edits.
    const int num_col = model_.lp_.num_col_;
    if (num_col > 0) {
        const std::vector<double> zero(at(num_col), 0.0);
        changeColsCost(0, num_col - 1, zero.data());
    }
    model_status_ = model_status;
    info_ = info;
    info_.objective_function_value = 0;
    // The basis and dual measures came from a model with the stage's costs and possibly its extra
    // rows, so they are marked as no longer describing the model.
    info_.basis_validity = 0;
    info_.invalidateDualKkt();
    solution_.value_valid = true;
    return return_status;
}

}  // namespace linh
