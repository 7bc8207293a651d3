// linh_solver's infeasibility analyses: the elasticity filter (feasibility
// relaxation, and the infeasible rows that start an IIS search) and the
// search for an irreducible infeasible subsystem.
#include <algorithm>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgKkt.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// An int index becomes the unsigned type that the standard containers take. A negative index would
// wrap to a huge value, so callers must pass 0 or more.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Strategies are sums of bits, and each bit is tested on its own: hasBit(6, 2) and hasBit(6, 4)
// are true, hasBit(6, 16) is false.
bool hasBit(int strategy, int bit) { return (strategy & bit) != 0; }

// Bits of options_.iis_strategy, free to combine. A value of 22 = 2 + 4 + 16 runs the elasticity
// filter with integrality relaxed and then hands its rows to the deletion search. The values must
// stay distinct powers of two.
constexpr int kIisStrategyElasticity = 2;
constexpr int kIisStrategyDeletion = 4;
constexpr int kIisStrategyRelaxIntegrality = 16;

}  // namespace

// Runs the elasticity filter for one solve, without the search for infeasible rows. Where a
// penalty array is null, the default for that kind applies to each column or row; a negative
// penalty keeps that bound or row hard.
HgStatus linh_solver::feasibilityRelaxation(double default_lower_penalty, double default_upper_penalty,
                                            double default_row_penalty, const double* lower_penalties,
                                            const double* upper_penalties, const double* row_penalties) {
    return elasticityFilter(default_lower_penalty, default_upper_penalty, default_row_penalty, lower_penalties,
                            upper_penalties, row_penalties, false);
}

// Solves the current elastic LP with output off and adds the time and simplex iterations of this
// one solve to the working IIS. The caller has to look at model_status_ as well, since an
// infeasible LP is an expected outcome in the filter's later passes.
HgStatus linh_solver::elasticitySolve(HgIis& working) {
    const bool output_flag = options_.output_flag;
    setOptionValue("output_flag", false);
    const double time0 = getRunTime();
    const int iterations0 = info_.simplex_iteration_count;
    const HgStatus status = optimizeLp();
    // Both figures are differences against the values read before the solve, so repeated solves
    // don't count earlier work again.
    working.info_.update(getRunTime() - time0, info_.simplex_iteration_count - iterations0);
    setOptionValue("output_flag", output_flag);
    return status;
}

// Column relaxation: a bound row [l, u] per relaxed column, holding the
// column and its elastic columns (+1 relaxes the lower bound, -1 the upper).
void linh_solver::elasticColumnRelaxation(const ElasticEntry& entry, double default_lower_penalty,
                                          double default_upper_penalty, const double* lower_penalties,
                                          const double* upper_penalties, bool has_col_names,
                                          std::vector<int>& col_of_elastic) {
    // Example with 5 own columns: column 2 in [1, 4], both penalties 1, relaxed first. The elastic
    // columns become 5 and 6, and the new row is 1 <= x2 + x5 - x6 <= 4, stored as indices {2, 5,
    // 6}, values {1, 1, -1} and starts {0, 3}. The column's own bounds become infinite, so that
    // only this row holds it to the range, at a price.
    HgLp& lp = model_.lp_;
    const int num_col = entry.num_col;
    const int num_row = entry.num_row;
    // Copies are edited here because entry keeps the own bounds for elasticityFilterReturn to put
    // back.
    std::vector<double> new_lower = entry.lower, new_upper = entry.upper;
    std::vector<double> e_cost, bound_lower, bound_upper;
    std::vector<int> bound_start{0}, bound_index;
    std::vector<double> bound_value;
    std::vector<std::string> e_names, bound_names;
    for (int col = 0; col < num_col; col++) {
        const auto j = at(col);
        const double lower = entry.lower[j];
        const double upper = entry.upper[j];
        const double lower_penalty = lower_penalties != nullptr ? lower_penalties[j] : default_lower_penalty;
        const double upper_penalty = upper_penalties != nullptr ? upper_penalties[j] : default_upper_penalty;
        // A free column has no bound to relax. The next two tests drop a column whose only finite
        // bound has a negative penalty, so it keeps its bound and gets no row.
        if (lower == -kHgInf && upper == kHgInf) continue;
        if (lower_penalty < 0 && upper == kHgInf) continue;
        if (lower == -kHgInf && upper_penalty < 0) continue;
        const std::string name = has_col_names ? lp.col_names_[j] : std::string();
        bound_lower.push_back(lower);
        bound_upper.push_back(upper);
        bound_names.push_back("row_" + std::to_string(col) + "_" + name + "_erow");
        bound_index.push_back(col);
        bound_value.push_back(1.0);
        if (lower != -kHgInf && lower_penalty >= 0) {
            col_of_elastic.push_back(col);
            e_cost.push_back(lower_penalty);
            e_names.push_back("col_" + std::to_string(col) + "_" + name + "_lower");
            // e_cost has already grown by one, so its size minus 1 is the number of this elastic
            // column among the new ones. Adding num_col gives its index in the LP once the columns
            // are added.
            bound_index.push_back(num_col + static_cast<int>(e_cost.size()) - 1);
            bound_value.push_back(1.0);
            // Only the side that got an elastic column is opened. A side with a negative penalty
            // keeps its bound on the column itself.
            new_lower[j] = -kHgInf;
        }
        if (upper != kHgInf && upper_penalty >= 0) {
            col_of_elastic.push_back(col);
            e_cost.push_back(upper_penalty);
            e_names.push_back("col_" + std::to_string(col) + "_" + name + "_upper");
            bound_index.push_back(num_col + static_cast<int>(e_cost.size()) - 1);
            bound_value.push_back(-1.0);
            new_upper[j] = kHgInf;
        }
        // Closes the row just built: its entries end where the next row's begin, so bound_start
        // holds one more value than there are rows.
        bound_start.push_back(static_cast<int>(bound_index.size()));
    }
    // The own columns occupy 0 to num_col - 1, and an empty LP has no such interval, hence the
    // test.
    if (num_col > 0) changeColsBounds(0, num_col - 1, new_lower.data(), new_upper.data());
    const int num_e = static_cast<int>(e_cost.size());
    const std::vector<double> e_lower(at(num_e), 0.0), e_upper(at(num_e), kHgInf);
    // The elastic columns go in without matrix entries; their coefficients arrive with the bound
    // rows. They must be added before those rows, which refer to them by index.
    addCols(num_e, e_cost.data(), e_lower.data(), e_upper.data(), 0, nullptr, nullptr, nullptr);
    const int num_bound_row = static_cast<int>(bound_lower.size());
    addRows(num_bound_row, bound_lower.data(), bound_upper.data(), static_cast<int>(bound_index.size()),
            bound_start.data(), bound_index.data(), bound_value.data());
    if (has_col_names) {
        for (int k = 0; k < num_e; k++) passColName(num_col + k, e_names[at(k)]);
        for (int k = 0; k < num_bound_row; k++) passRowName(num_row + k, bound_names[at(k)]);
    }
}

// Row relaxation: per relaxed own row, elastic columns +1 (lower) and -1
// (upper) in that row.
void linh_solver::elasticRowRelaxation(const ElasticEntry& entry, double default_row_penalty,
                                       const double* row_penalties, bool has_row_names,
                                       std::vector<int>& row_of_elastic, std::vector<bool>& elastic_is_lower) {
    // Row 0 in [2, 8] and row 1 >= 3 give three elastic columns: row_of_elastic is {0, 0, 1} and
    // elastic_is_lower is {true, false, true}. The two vectors run parallel to the added columns,
    // and later steps use them to get from an elastic column back to its row and side.
    HgLp& lp = model_.lp_;
    const int num_row = entry.num_row;
    // Read before anything is added here, so it lies past any elastic columns from the column
    // relaxation. With 4 own columns and 2 of those, the first row elastic is column 6.
    // elasticityFilter takes the same value just before its call, and the two must agree.
    const int first_row_elastic = lp.num_col_;
    std::vector<double> e_cost;
    std::vector<int> e_start{0}, e_index;
    std::vector<double> e_value;
    std::vector<std::string> e_names;
    for (int row = 0; row < num_row; row++) {
        const auto i = at(row);
        const double penalty = row_penalties != nullptr ? row_penalties[i] : default_row_penalty;
        if (penalty < 0) continue;
        const std::string name = has_row_names ? lp.row_names_[i] : std::string();
        // Lower comes before upper, which keeps the two elastic columns of a row next to each
        // other. The listing of infeasible rows in elasticityFilter depends on that.
        for (const bool lower_side : {true, false}) {
            const double bound = lower_side ? lp.row_lower_[i] : lp.row_upper_[i];
            // An infinite side can't be violated and gets no elastic column; a free row gets none
            // at all.
            if (bound == (lower_side ? -kHgInf : kHgInf)) continue;
            row_of_elastic.push_back(row);
            elastic_is_lower.push_back(lower_side);
            e_cost.push_back(penalty);
            e_index.push_back(row);
            e_value.push_back(lower_side ? 1.0 : -1.0);
            // Each elastic column has a single entry, in its own row, so the starts simply count
            // up: 0, 1, 2 and so on.
            e_start.push_back(static_cast<int>(e_index.size()));
            e_names.push_back("row_" + std::to_string(row) + "_" + name + (lower_side ? "_lower" : "_upper"));
        }
    }
    const int num_e = static_cast<int>(e_cost.size());
    const std::vector<double> e_lower(at(num_e), 0.0), e_upper(at(num_e), kHgInf);
    addCols(num_e, e_cost.data(), e_lower.data(), e_upper.data(), static_cast<int>(e_index.size()), e_start.data(),
            e_index.data(), e_value.data());
    if (has_row_names)
        for (int k = 0; k < num_e; k++) passColName(first_row_elastic + k, e_names[at(k)]);
}

// Turns the model in place into an elastic LP, solves it and restores the model through
// elasticityFilterReturn on each way out after the model is changed. With find_infeasible_rows
// false it stops after the first solve and leaves the relaxed solution; otherwise it goes on
// fixing elastic columns until a set of rows is shown to conflict. The result goes to iis_.
HgStatus linh_solver::elasticityFilter(double default_lower_penalty, double default_upper_penalty,
                                       double default_row_penalty, const double* lower_penalties,
                                       const double* upper_penalties, const double* row_penalties,
                                       bool find_infeasible_rows) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // Everything the restore needs is recorded before the first change. The model status is among
    // it, so it has to be read ahead of invalidateSolverData.
    ElasticEntry entry;
    entry.model_name = lp.model_name_;
    entry.model_status = model_status_;
    entry.num_col = lp.num_col_;
    entry.num_row = lp.num_row_;
    entry.cost = lp.col_cost_;
    entry.lower = lp.col_lower_;
    entry.upper = lp.col_upper_;
    entry.integrality = lp.integrality_;
    const int num_col = entry.num_col;
    const int num_row = entry.num_row;
    // Results build up in this local copy because iis_ itself is cleared further down. Starting
    // from iis_ keeps what it already holds, such as the time and iterations of a solve made by
    // getIisInterface.
    HgIis working = iis_;
    invalidateSolverData();

    lp.model_name_ = entry.model_name + "_elastic";
    // With the own costs at zero, only the elastic columns carry cost, so the solve minimizes the
    // penalized violation and not the user's objective.
    if (num_col > 0) {
        const std::vector<double> zero(at(num_col), 0.0);
        changeColsCost(0, num_col - 1, zero.data());
    }
    // Integrality is dropped only for the row search, and only if the strategy asks for it.
    // elasticityFilterReturn tests the same strategy bit to put it back, so the option must not
    // change in between.
    if (find_infeasible_rows && lp.isMip() && hasBit(options_.iis_strategy, kIisStrategyRelaxIntegrality) &&
        num_col > 0) {
        const std::vector<HgVarType> continuous(at(num_col), HgVarType::kContinuous);
        changeColsIntegrality(0, num_col - 1, continuous.data());
    }
    const bool has_col_names = !lp.col_names_.empty();
    const bool has_row_names = !lp.row_names_.empty();
    std::vector<int> col_of_elastic;
    // An array counts as a request to relax even if its entries turn out negative; those are
    // sorted out column by column. Defaults of -1 with null arrays leave the column bounds hard.
    const bool relax_cols = lower_penalties != nullptr || upper_penalties != nullptr || default_lower_penalty >= 0 ||
                            default_upper_penalty >= 0;
    if (relax_cols)
        elasticColumnRelaxation(entry, default_lower_penalty, default_upper_penalty, lower_penalties, upper_penalties,
                                has_col_names, col_of_elastic);
    std::vector<int> row_of_elastic;
    std::vector<bool> elastic_is_lower;
    // Column relaxation may have added columns, so this must be read after it and before the row
    // elastics are added.
    const int first_row_elastic = lp.num_col_;
    const bool relax_rows = row_penalties != nullptr || default_row_penalty >= 0;
    if (relax_rows)
        elasticRowRelaxation(entry, default_row_penalty, row_penalties, has_row_names, row_of_elastic,
                             elastic_is_lower);

    if (find_infeasible_rows)
        hgLogUser(log_options, HgLogType::kInfo,
                  "Running elasticity filter to identify an infeasible subset of rows\n");
    iis_.clear();

    // Common exit for a solve that failed. It separates running out of time from other causes,
    // because getIisInterface skips the deletion search after a time limit but still tries it
    // after an unknown status.
    auto fail = [&]() {
        if (model_status_ == HgModelStatus::kTimeLimit) {
            working.status_ = kIisTimeLimit;
            if (find_infeasible_rows)
                hgLogUser(log_options, HgLogType::kError, "Elasticity filter failed because time limit was reached\n");
        } else {
            working.status_ = kIisUnknown;
            if (find_infeasible_rows)
                hgLogUser(log_options, HgLogType::kError,
                          "Elasticity filter failed because it encountered an unknown model status\n");
        }
        working.valid_ = false;
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kError, entry);
    };
    if (elasticitySolve(working) != HgStatus::kOk) return fail();
    working.valid_ = true;
    // A positive objective means that some elastic column had to be used, so the rows and bounds
    // conflict as they stand. How far the conflict can be narrowed down is still open, hence
    // reducible.
    working.status_ = info_.objective_function_value > 0 ? kIisReducible : kIisFeasible;
    if (!find_infeasible_rows) {
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kOk, entry);
    }

    // Fix every elastic column in use at zero until the LP is infeasible: the
    // rows whose elastic columns were fixed cannot all be satisfied.
    const double tolerance = options_.primal_feasibility_tolerance;
    // Marks rows already counted. A range row can have its two elastic columns fixed in different
    // passes, and num_fixed_row must count it once.
    std::vector<bool> row_fixed(at(num_row), false);
    int num_fixed_row = 0;
    int pass = 0;
    // Example with x free, row 0: x >= 5 and row 1: x <= 3, penalties 1. The first solve needs a
    // total of 2, say all in the elastic column of row 0. Pass 0 fixes that column, and the next
    // solve puts 2 into the one of row 1. Fixing this too makes the LP infeasible, and the loop
    // ends after 2 passes with 2 rows.
    for (;;) {
        int num_fixed = 0;
        for (std::size_t k = 0; k < col_of_elastic.size(); k++) {
            const int col = num_col + static_cast<int>(k);
            // Values up to the feasibility tolerance count as zero, so rounding noise doesn't draw
            // a row into the subset.
            if (solution_.col_value[at(col)] > tolerance) {
                changeColBounds(col, 0, 0);
                num_fixed++;
            }
        }
        for (std::size_t k = 0; k < row_of_elastic.size(); k++) {
            const int col = first_row_elastic + static_cast<int>(k);
            if (solution_.col_value[at(col)] > tolerance) {
                changeColBounds(col, 0, 0);
                if (!row_fixed[at(row_of_elastic[k])]) num_fixed_row++;
                row_fixed[at(row_of_elastic[k])] = true;
                num_fixed++;
            }
        }
        working.reportIteration(options_, pass, num_fixed_row, pass == 0);
        pass++;
        // No elastic column is in use any more, so the current solution meets the relaxed rows
        // within the tolerance and there is no conflict to report.
        if (num_fixed == 0) {
            working.status_ = kIisFeasible;
            break;
        }
        if (elasticitySolve(working) != HgStatus::kOk) {
            // Only a status other than infeasible is a failure here.
            if (model_status_ != HgModelStatus::kInfeasible) return fail();
        }
        if (model_status_ == HgModelStatus::kInfeasible) break;
    }
    working.reportIteration(options_, pass, num_fixed_row, true);
    if (relax_rows) {
        for (std::size_t k = 0; k < row_of_elastic.size(); k++) {
            const int col = first_row_elastic + static_cast<int>(k);
            // Elastic columns start with an infinite upper bound, so an upper bound of 0 marks
            // those that the loop fixed.
            if (lp.col_upper_[at(col)] != 0) continue;
            // The elastic columns of a row are adjacent, so comparing with the last entry is
            // enough to list each row once, in ascending order.
            if (working.row_index_.empty() || working.row_index_.back() != row_of_elastic[k])
                working.row_index_.push_back(row_of_elastic[k]);
        }
    }
    hgLogUser(log_options, HgLogType::kInfo,
              "Elasticity filter after %d passes found an infeasible subset of %d rows\n", pass, num_fixed_row);
    working.valid_ = true;
    working.strategy_ = options_.iis_strategy;
    if (working.status_ == kIisFeasible) {
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kOk, entry);
    }
    // Must run before elasticityFilterReturn, which deletes the elastic columns whose bounds are
    // read there.
    completeElasticIis(working, entry, row_of_elastic, elastic_is_lower, first_row_elastic);
    iis_ = working;
    return elasticityFilterReturn(HgStatus::kOk, entry);
}

// The columns of the rows the elasticity filter listed, with their bounds,
// and which bounds of those rows take part.
void linh_solver::completeElasticIis(HgIis& working, const ElasticEntry& entry, const std::vector<int>& row_of_elastic,
                                     const std::vector<bool>& elastic_is_lower, int first_row_elastic) {
    HgLp& lp = model_.lp_;
    const int num_col = entry.num_col;
    const int num_row = entry.num_row;
    // Inverse of row_index_: where a row stands in the subset, or -1 if it isn't in it. Rows {1,
    // 3} out of 4 give {-1, 0, -1, 1}.
    std::vector<int> position(at(num_row), -1);
    for (std::size_t k = 0; k < working.row_index_.size(); k++)
        position[at(working.row_index_[k])] = static_cast<int>(k);
    // The loop below walks the entries of each column through start_, which needs the matrix
    // stored by columns.
    lp.a_matrix_.ensureColwise();
    const HgSparseMatrix& a = lp.a_matrix_;
    for (int col = 0; col < num_col; col++) {
        bool in_subset = false;
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            const int row = a.index_[at(k)];
            // The elastic LP is still in place, so the matrix may hold added bound rows. The test
            // against num_row comes first and keeps them from indexing past the end of position.
            if (row < num_row && position[at(row)] >= 0) in_subset = true;
        }
        // A column without an entry in the listed rows plays no part in their conflict and is left
        // out.
        if (!in_subset) continue;
        const bool has_lower = lp.col_lower_[at(col)] != -kHgInf;
        const bool has_upper = lp.col_upper_[at(col)] != kHgInf;
        working.col_index_.push_back(col);
        working.col_bound_.push_back(has_lower ? (has_upper ? kIisBoundBoxed : kIisBoundLower)
                                               : (has_upper ? kIisBoundUpper : kIisBoundFree));
    }
    // Each row starts as dropped, and the fixed elastic columns then fill in its sides.
    working.row_bound_.assign(working.row_index_.size(), kIisBoundDropped);
    for (std::size_t k = 0; k < row_of_elastic.size(); k++) {
        const int col = first_row_elastic + static_cast<int>(k);
        if (lp.col_upper_[at(col)] != 0) continue;
        int& bound = working.row_bound_[at(position[at(row_of_elastic[k])])];
        // The first fixed side replaces dropped with lower or upper; a second one for the same row
        // finds it no longer dropped and makes it boxed. A range row with only its lower elastic
        // fixed therefore stays lower.
        bound = bound == kIisBoundDropped ? (elastic_is_lower[k] ? kIisBoundLower : kIisBoundUpper) : kIisBoundBoxed;
    }
}

// Takes the elastic LP back to the recorded model. On kOk the relaxed solution is kept for the own
// columns, with row activities and infeasibilities worked out anew; on an error no solution is put
// back.
HgStatus linh_solver::elasticityFilterReturn(HgStatus status, const ElasticEntry& entry) {
    // The IIS, the objective and the column values are copied before the model is edited and
    // written back at the end, so the edits can't cost the caller the result.
    const HgIis kept_iis = iis_;
    const double objective = info_.objective_function_value;
    std::vector<double> col_value = solution_.col_value;
    // Cuts off the values of the elastic columns, which come after the own ones.
    col_value.resize(at(entry.num_col), 0.0);
    HgLp& lp = model_.lp_;
    // Added rows and columns sit behind the own ones, so deleting the tail leaves the own indices
    // unchanged. The checks avoid an empty interval when nothing was added.
    if (lp.num_row_ > entry.num_row) deleteRows(entry.num_row, lp.num_row_ - 1);
    if (lp.num_col_ > entry.num_col) deleteCols(entry.num_col, lp.num_col_ - 1);
    invalidateBasis();
    if (entry.num_col > 0) {
        changeColsCost(0, entry.num_col - 1, entry.cost.data());
        changeColsBounds(0, entry.num_col - 1, entry.lower.data(), entry.upper.data());
        if (hasBit(options_.iis_strategy, kIisStrategyRelaxIntegrality) && !entry.integrality.empty())
            changeColsIntegrality(0, entry.num_col - 1, entry.integrality.data());
    }
    lp.model_name_ = entry.model_name;
    invalidateSolverData();
    if (status == HgStatus::kOk) {
        solution_.col_value = col_value;
        // Row activities come from the own matrix alone. For a relaxed row they can lie outside
        // the row's bounds, by the amount its elastic column took up.
        lp.a_matrix_.productQuad(solution_.row_value, solution_.col_value);
        solution_.value_valid = true;
        info_.objective_function_value = objective;
        // The own bounds are back by now, so the failures are measured against the model as the
        // user gave it, not against the relaxed one.
        getKktFailures(options_, false, lp, lp.col_cost_, solution_, info_, false);
        info_.valid = true;
    }
    // The status of the elastic solve says nothing about the user's model, so the recorded one
    // returns.
    model_status_ = entry.model_status;
    iis_ = kept_iis;
    return status;
}

// ---- the IIS search ----

HgStatus linh_solver::getIis(HgIis& iis) {
    // The copy is handed out whatever the status, so on a warning or an error the caller can still
    // read why from the IIS status.
    const HgStatus status = getIisInterface();
    iis = iis_;
    return status;
}

// Goes from cheap to costly: a known feasible status, an IIS already held, the light tests, and
// only then the search with its solves. Each exit passes through getIisInterfaceReturn, which
// checks the result and brings back options and callbacks.
HgStatus linh_solver::getIisInterface() {
    const HgLogOptions& log_options = options_.log_options;
    std::vector<bool> own_flags(kNumCallbackType);
    for (int type = 0; type < kNumCallbackType; type++) own_flags[at(type)] = callback_.active[at(type)];
    if (model_status_ == HgModelStatus::kOptimal || model_status_ == HgModelStatus::kUnbounded) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "Calling linh_solver::getIis for a model that is known to be feasible\n");
        iis_.clear();
        iis_.valid_ = true;
        iis_.status_ = kIisFeasible;
        return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    }
    // A valid IIS is reused, so calling getIis and then writeIisModel needn't repeat the search.
    if (iis_.valid_) return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    iis_.clear();
    HgLp& lp = model_.lp_;
    if (iis_.trivial(lp, options_)) return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    // Without rows a conflict could only lie in the column bounds, which the trivial test has just
    // looked at.
    if (lp.num_row_ == 0) {
        iis_.valid_ = true;
        return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    }
    if (iis_.rowValueBounds(lp, options_)) return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    const int strategy = options_.iis_strategy;
    if (strategy == 0) {
        // The light tests found nothing and no search is asked for: no
        // result, every column and row maybe a member.
        iis_.invalid(lp);
        return getIisInterfaceReturn(HgStatus::kOk, options_, own_flags);
    }
    iis_.clear();
    // The search runs under its own limits, with only the log callbacks
    // active and the clocks from zero; every exit puts the options and
    // callbacks back.
    const HgOptions saved_options = options_;
    const std::vector<bool> saved_flags = own_flags;
    for (int type = kCallbackMin + 2; type <= kCallbackMax; type++)
        if (callback_.active[at(type)]) stopCallback(type);
    for (int clock = 0; clock < timer_.num_clock; clock++) {
        timer_.call_count[at(clock)] = 0;
        timer_.start_time[at(clock)] = timer_.initial_start;
        timer_.total_time[at(clock)] = 0;
    }
    // With the clocks at zero, time spent in earlier solves doesn't eat into the limit of the
    // search.
    setOptionValue("time_limit", options_.iis_time_limit);
    setOptionValue("simplex_iteration_limit", 2147483647);
    setOptionValue("objective_bound", kHgInf);
    // Together with the lifted iteration limit and objective bound, this steers a new solve
    // towards a definite infeasible or unbounded instead of one of the open statuses tested below.
    setOptionValue("allow_unbounded_or_infeasible", false);
    const HgModelStatus status0 = model_status_;
    // These statuses leave infeasibility open, so the model is solved again first. An infeasible
    // status goes straight to the search.
    if (status0 == HgModelStatus::kNotset || status0 == HgModelStatus::kUnboundedOrInfeasible ||
        status0 == HgModelStatus::kObjectiveBound || status0 == HgModelStatus::kTimeLimit ||
        status0 == HgModelStatus::kIterationLimit || status0 == HgModelStatus::kInterrupt) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "Model status is %s. Resolving to establish infeasibility before computing IIS\n",
                  modelStatusToString(status0).c_str());
        const double time0 = getRunTime();
        const int iterations0 = info_.simplex_iteration_count;
        optimizeLp();
        iis_.info_.update(getRunTime() - time0, info_.simplex_iteration_count - iterations0);
    }
    HgStatus result = HgStatus::kOk;
    switch (model_status_) {
        case HgModelStatus::kOptimal:
        case HgModelStatus::kUnbounded:
            hgLogUser(log_options, HgLogType::kInfo, "Model became feasible\n");
            iis_.valid_ = true;
            iis_.status_ = kIisFeasible;
            break;
        case HgModelStatus::kTimeLimit:
            hgLogUser(log_options, HgLogType::kError, "Time limit reached prior to establishing infeasibility\n");
            iis_.status_ = kIisTimeLimit;
            result = HgStatus::kError;
            break;
        case HgModelStatus::kInfeasible: {
            if (hasBit(strategy, kIisStrategyElasticity))
                result = elasticityFilter(-1.0, -1.0, 1.0, nullptr, nullptr, nullptr, true);
            if (hasBit(strategy, kIisStrategyDeletion) && iis_.status_ != kIisTimeLimit) {
                // Every row is a candidate unless the elasticity filter named
                // some: an empty list would give an empty "irreducible" IIS.
                if (!iis_.valid_ || iis_.row_index_.empty()) {
                    iis_.valid_ = true;
                    iis_.status_ = kIisReducible;
                    iis_.row_index_.resize(at(lp.num_row_));
                    iis_.row_bound_.assign(at(lp.num_row_), kIisBoundNull);
                    for (int row = 0; row < lp.num_row_; row++) iis_.row_index_[at(row)] = row;
                }
                lp.a_matrix_.ensureColwise();
                result = iis_.deduce(lp, options_, callback_, basis_);
            }
            return getIisInterfaceReturn(result, saved_options, saved_flags);
        }
        default:
            hgLogUser(log_options, HgLogType::kError, "Can not compute IIS for a model with status %s\n",
                      modelStatusToString(model_status_).c_str());
            result = HgStatus::kError;
            break;
    }
    iis_.strategy_ = strategy;
    return getIisInterfaceReturn(result, saved_options, saved_flags);
}

// Common exit of the search. It restores the settings, then checks the IIS against the model
// before reporting it, so a subset that fails the checks doesn't come back as kOk.
HgStatus linh_solver::getIisInterfaceReturn(HgStatus status, const HgOptions& options,
                                            const std::vector<bool>& callback_flags) {
    // Exits before the search pass options_ itself. Equal addresses mean that nothing was changed,
    // and the restore is skipped.
    if (&options != &options_) restoreOptions(options);
    for (int type = kCallbackMin; type <= kCallbackMax; type++)
        if (callback_flags[at(type)] && !callback_.active[at(type)]) startCallback(type);
    if (status == HgStatus::kError) {
        iis_.reportFinal(options_);
        return HgStatus::kError;
    }
    // Relies on the order of the IIS status values: those above unknown are taken to mean that
    // infeasibility was established.
    if (iis_.status_ > kIisUnknown) model_status_ = HgModelStatus::kInfeasible;
    // The checks work with a copy whose limits are lifted, so a tight user limit can't cut them
    // short and make a correct IIS look wrong. options_ stays as it is.
    HgOptions check_options = options_;
    check_options.time_limit = kHgInf;
    check_options.simplex_iteration_limit = 2147483647;
    check_options.objective_bound = kHgInf;
    const HgLp& lp = model_.lp_;
    if (!iis_.col_index_.empty() || !iis_.row_index_.empty()) {
        // Builds the model of the subset, which the two checks below test and iisModel later
        // returns.
        iis_.setLp(lp);
        if (!iis_.lpDataOk(lp, check_options)) {
            iis_.reportFinal(options_);
            return HgStatus::kError;
        }
        if (!iis_.lpOk(check_options)) {
            // Clearing the flag makes the next getIis search again instead of reusing this result.
            // A time limit status is kept, as it tells the caller more than unknown does.
            iis_.valid_ = false;
            if (iis_.status_ != kIisTimeLimit) iis_.status_ = kIisUnknown;
            iis_.reportFinal(options_);
            return HgStatus::kWarning;
        }
    }
    iis_.setStatus(lp);
    const bool status_ok = iis_.indexStatusOk(lp);
    iis_.reportFinal(options_);
    return status_ok ? status : HgStatus::kError;
}

// Returns a copy, so changes to it don't reach the stored IIS.
HgModel linh_solver::iisModel() const { return iis_.model_; }

// Finds the IIS first, or reuses a valid one. Only an error stops the writing; after a warning the
// model is still written, and the worse of the two statuses is returned.
HgStatus linh_solver::writeIisModel(const std::string& filename) {
    const HgStatus status = getIisInterface();
    if (status == HgStatus::kError) return status;
    HgModel model = iisModel();
    return worseStatus(status, writeLocalModel(model, filename));
}

// Reads the stored IIS without starting a search, so getIis has to come first. Null arrays are
// skipped while the counts are set regardless: a first call with four nulls gives the sizes to
// allocate, a second one fills the arrays.
HgStatus linh_solver::extractIis(int& col_count, int& row_count, int* cols, int* rows, int* col_bounds,
                                 int* row_bounds) const {
    col_count = static_cast<int>(iis_.col_index_.size());
    row_count = static_cast<int>(iis_.row_index_.size());
    for (int k = 0; k < col_count; k++) {
        if (cols != nullptr) cols[k] = iis_.col_index_[at(k)];
        if (col_bounds != nullptr) col_bounds[k] = iis_.col_bound_[at(k)];
    }
    for (int k = 0; k < row_count; k++) {
        if (rows != nullptr) rows[k] = iis_.row_index_[at(k)];
        if (row_bounds != nullptr) row_bounds[k] = iis_.row_bound_[at(k)];
    }
    return HgStatus::kOk;
}

}  // namespace linh
