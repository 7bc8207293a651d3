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

std::size_t at(int index) { return static_cast<std::size_t>(index); }

bool hasBit(int strategy, int bit) { return (strategy & bit) != 0; }

constexpr int kIisStrategyElasticity = 2;
constexpr int kIisStrategyDeletion = 4;
constexpr int kIisStrategyRelaxIntegrality = 16;

}  // namespace

HgStatus linh_solver::feasibilityRelaxation(double default_lower_penalty, double default_upper_penalty,
                                            double default_row_penalty, const double* lower_penalties,
                                            const double* upper_penalties, const double* row_penalties) {
    return elasticityFilter(default_lower_penalty, default_upper_penalty, default_row_penalty, lower_penalties,
                            upper_penalties, row_penalties, false);
}

HgStatus linh_solver::elasticitySolve(HgIis& working) {
    const bool output_flag = options_.output_flag;
    setOptionValue("output_flag", false);
    const double time0 = getRunTime();
    const int iterations0 = info_.simplex_iteration_count;
    const HgStatus status = optimizeLp();
    working.info.update(getRunTime() - time0, info_.simplex_iteration_count - iterations0);
    setOptionValue("output_flag", output_flag);
    return status;
}

// Column relaxation: a bound row [l, u] per relaxed column, holding the
// column and its elastic columns (+1 relaxes the lower bound, -1 the upper).
void linh_solver::elasticColumnRelaxation(const ElasticEntry& entry, double default_lower_penalty,
                                          double default_upper_penalty, const double* lower_penalties,
                                          const double* upper_penalties, bool has_col_names,
                                          std::vector<int>& col_of_elastic) {
    HgLp& lp = model_.lp_;
    const int num_col = entry.num_col;
    const int num_row = entry.num_row;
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
            bound_index.push_back(num_col + static_cast<int>(e_cost.size()) - 1);
            bound_value.push_back(1.0);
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
        bound_start.push_back(static_cast<int>(bound_index.size()));
    }
    if (num_col > 0) changeColsBounds(0, num_col - 1, new_lower.data(), new_upper.data());
    const int num_e = static_cast<int>(e_cost.size());
    const std::vector<double> e_lower(at(num_e), 0.0), e_upper(at(num_e), kHgInf);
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
    HgLp& lp = model_.lp_;
    const int num_row = entry.num_row;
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
        for (const bool lower_side : {true, false}) {
            const double bound = lower_side ? lp.row_lower_[i] : lp.row_upper_[i];
            if (bound == (lower_side ? -kHgInf : kHgInf)) continue;
            row_of_elastic.push_back(row);
            elastic_is_lower.push_back(lower_side);
            e_cost.push_back(penalty);
            e_index.push_back(row);
            e_value.push_back(lower_side ? 1.0 : -1.0);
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

HgStatus linh_solver::elasticityFilter(double default_lower_penalty, double default_upper_penalty,
                                       double default_row_penalty, const double* lower_penalties,
                                       const double* upper_penalties, const double* row_penalties,
                                       bool find_infeasible_rows) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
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
    HgIis working = iis_;
    invalidateSolverData();

    lp.model_name_ = entry.model_name + "_elastic";
    if (num_col > 0) {
        const std::vector<double> zero(at(num_col), 0.0);
        changeColsCost(0, num_col - 1, zero.data());
    }
    if (find_infeasible_rows && lp.isMip() && hasBit(options_.iis_strategy, kIisStrategyRelaxIntegrality) &&
        num_col > 0) {
        const std::vector<HgVarType> continuous(at(num_col), HgVarType::kContinuous);
        changeColsIntegrality(0, num_col - 1, continuous.data());
    }
    const bool has_col_names = !lp.col_names_.empty();
    const bool has_row_names = !lp.row_names_.empty();
    std::vector<int> col_of_elastic;
    const bool relax_cols = lower_penalties != nullptr || upper_penalties != nullptr || default_lower_penalty >= 0 ||
                            default_upper_penalty >= 0;
    if (relax_cols)
        elasticColumnRelaxation(entry, default_lower_penalty, default_upper_penalty, lower_penalties, upper_penalties,
                                has_col_names, col_of_elastic);
    std::vector<int> row_of_elastic;
    std::vector<bool> elastic_is_lower;
    const int first_row_elastic = lp.num_col_;
    const bool relax_rows = row_penalties != nullptr || default_row_penalty >= 0;
    if (relax_rows)
        elasticRowRelaxation(entry, default_row_penalty, row_penalties, has_row_names, row_of_elastic,
                             elastic_is_lower);

    if (find_infeasible_rows)
        hgLogUser(log_options, HgLogType::kInfo,
                  "Running elasticity filter to identify an infeasible subset of rows\n");
    iis_.clear();

    auto fail = [&]() {
        if (model_status_ == HgModelStatus::kTimeLimit) {
            working.status = IisModelStatus::kTimeLimit;
            if (find_infeasible_rows)
                hgLogUser(log_options, HgLogType::kError, "Elasticity filter failed because time limit was reached\n");
        } else {
            working.status = IisModelStatus::kUnknown;
            if (find_infeasible_rows)
                hgLogUser(log_options, HgLogType::kError,
                          "Elasticity filter failed because it encountered an unknown model status\n");
        }
        working.valid = false;
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kError, entry);
    };
    if (elasticitySolve(working) != HgStatus::kOk) return fail();
    working.valid = true;
    working.status = info_.objective_function_value > 0 ? IisModelStatus::kReducible : IisModelStatus::kFeasible;
    if (!find_infeasible_rows) {
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kOk, entry);
    }

    // Fix every elastic column in use at zero until the LP is infeasible: the
    // rows whose elastic columns were fixed cannot all be satisfied.
    const double tolerance = options_.primal_feasibility_tolerance;
    std::vector<bool> row_fixed(at(num_row), false);
    int num_fixed_row = 0;
    int pass = 0;
    for (;;) {
        int num_fixed = 0;
        for (std::size_t k = 0; k < col_of_elastic.size(); k++) {
            const int col = num_col + static_cast<int>(k);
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
        hgLogUser(log_options, HgLogType::kInfo, "Elasticity filter pass %d: %d rows fixed\n", pass, num_fixed_row);
        pass++;
        if (num_fixed == 0) {
            working.status = IisModelStatus::kFeasible;
            break;
        }
        if (elasticitySolve(working) != HgStatus::kOk) {
            // Only a status other than infeasible is a failure here.
            if (model_status_ != HgModelStatus::kInfeasible) return fail();
        }
        if (model_status_ == HgModelStatus::kInfeasible) break;
    }
    if (relax_rows) {
        for (std::size_t k = 0; k < row_of_elastic.size(); k++) {
            const int col = first_row_elastic + static_cast<int>(k);
            if (lp.col_upper_[at(col)] != 0) continue;
            if (working.row_index.empty() || working.row_index.back() != row_of_elastic[k])
                working.row_index.push_back(row_of_elastic[k]);
        }
    }
    hgLogUser(log_options, HgLogType::kInfo,
              "Elasticity filter after %d passes found an infeasible subset of %d rows\n", pass, num_fixed_row);
    working.valid = true;
    working.strategy = options_.iis_strategy;
    if (working.status == IisModelStatus::kFeasible) {
        iis_ = working;
        return elasticityFilterReturn(HgStatus::kOk, entry);
    }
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
    std::vector<int> position(at(num_row), -1);
    for (std::size_t k = 0; k < working.row_index.size(); k++) position[at(working.row_index[k])] = static_cast<int>(k);
    lp.a_matrix_.ensureColwise();
    const HgSparseMatrix& a = lp.a_matrix_;
    for (int col = 0; col < num_col; col++) {
        bool in_subset = false;
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            const int row = a.index_[at(k)];
            if (row < num_row && position[at(row)] >= 0) in_subset = true;
        }
        if (!in_subset) continue;
        const bool has_lower = lp.col_lower_[at(col)] != -kHgInf;
        const bool has_upper = lp.col_upper_[at(col)] != kHgInf;
        working.col_index.push_back(col);
        working.col_bound.push_back(has_lower ? (has_upper ? IisBoundStatus::kBoxed : IisBoundStatus::kLower)
                                              : (has_upper ? IisBoundStatus::kUpper : IisBoundStatus::kFree));
    }
    working.row_bound.assign(working.row_index.size(), IisBoundStatus::kDropped);
    for (std::size_t k = 0; k < row_of_elastic.size(); k++) {
        const int col = first_row_elastic + static_cast<int>(k);
        if (lp.col_upper_[at(col)] != 0) continue;
        IisBoundStatus& bound = working.row_bound[at(position[at(row_of_elastic[k])])];
        bound = bound == IisBoundStatus::kDropped
                    ? (elastic_is_lower[k] ? IisBoundStatus::kLower : IisBoundStatus::kUpper)
                    : IisBoundStatus::kBoxed;
    }
}

HgStatus linh_solver::elasticityFilterReturn(HgStatus status, const ElasticEntry& entry) {
    const HgIis kept_iis = iis_;
    const double objective = info_.objective_function_value;
    std::vector<double> col_value = solution_.col_value;
    col_value.resize(at(entry.num_col), 0.0);
    HgLp& lp = model_.lp_;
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
        lp.a_matrix_.productQuad(solution_.row_value, solution_.col_value);
        solution_.value_valid = true;
        info_.objective_function_value = objective;
        getKktFailures(options_, false, lp, lp.col_cost_, solution_, info_, false);
        info_.valid = true;
    }
    model_status_ = entry.model_status;
    iis_ = kept_iis;
    return status;
}

// ---- the IIS search ----

namespace {

// The sub-LP of the given rows and of the columns with an entry in them, with
// the bounds a member list keeps (the others infinite); columns in the
// sub-LP's order.
struct IisCandidate {
    std::vector<int> rows;
    std::vector<int> cols;
    std::vector<double> row_lower, row_upper, col_lower, col_upper;
};

HgLp candidateLp(const HgLp& lp, const IisCandidate& c) {
    HgLp sub;
    sub.num_col_ = static_cast<int>(c.cols.size());
    sub.num_row_ = static_cast<int>(c.rows.size());
    sub.col_cost_.assign(c.cols.size(), 0.0);
    sub.col_lower_ = c.col_lower;
    sub.col_upper_ = c.col_upper;
    sub.row_lower_ = c.row_lower;
    sub.row_upper_ = c.row_upper;
    std::vector<int> position(at(lp.num_row_), -1);
    for (std::size_t k = 0; k < c.rows.size(); k++) position[at(c.rows[k])] = static_cast<int>(k);
    HgSparseMatrix& m = sub.a_matrix_;
    m.num_col_ = sub.num_col_;
    m.num_row_ = sub.num_row_;
    m.start_.assign(1, 0);
    m.index_.clear();
    m.value_.clear();
    const HgSparseMatrix& a = lp.a_matrix_;
    for (const int col : c.cols) {
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            const int row = position[at(a.index_[at(k)])];
            if (row < 0) continue;
            m.index_.push_back(row);
            m.value_.push_back(a.value_[at(k)]);
        }
        m.start_.push_back(static_cast<int>(m.index_.size()));
    }
    return sub;
}

IisBoundStatus boundStatus(double lower, double upper) {
    const bool has_lower = lower != -kHgInf;
    const bool has_upper = upper != kHgInf;
    if (has_lower && has_upper) return IisBoundStatus::kBoxed;
    if (has_lower) return IisBoundStatus::kLower;
    if (has_upper) return IisBoundStatus::kUpper;
    return IisBoundStatus::kFree;
}

}  // namespace

bool linh_solver::iisTrivial() {
    const HgLp& lp = model_.lp_;
    const double tolerance = 2 * options_.primal_feasibility_tolerance;
    auto record = [this](bool column, int index, IisBoundStatus bound) {
        iis_.clear();
        (column ? iis_.col_index : iis_.row_index).push_back(index);
        (column ? iis_.col_bound : iis_.row_bound).push_back(bound);
        iis_.valid = true;
        iis_.status = IisModelStatus::kIrreducible;
        iis_.strategy = options_.iis_strategy;
        return true;
    };
    const bool cols_first = hasBit(options_.iis_strategy, 8);
    for (const bool column : {cols_first, !cols_first}) {
        const int count = column ? lp.num_col_ : lp.num_row_;
        const std::vector<double>& lower = column ? lp.col_lower_ : lp.row_lower_;
        const std::vector<double>& upper = column ? lp.col_upper_ : lp.row_upper_;
        for (int k = 0; k < count; k++)
            if (lower[at(k)] - upper[at(k)] > tolerance) return record(column, k, IisBoundStatus::kBoxed);
    }
    // An empty row whose bounds exclude 0.
    std::vector<int> row_count(at(lp.num_row_), 0);
    HgSparseMatrix a = lp.a_matrix_;
    a.ensureColwise();
    for (int k = 0; k < a.numNz(); k++) row_count[at(a.index_[at(k)])]++;
    for (int row = 0; row < lp.num_row_; row++) {
        if (row_count[at(row)] > 0) continue;
        const double lower = lp.row_lower_[at(row)];
        const double upper = lp.row_upper_[at(row)];
        if (lower > tolerance / 2) return record(false, row, IisBoundStatus::kLower);
        if (upper < -tolerance / 2) return record(false, row, IisBoundStatus::kUpper);
    }
    return false;
}

bool linh_solver::iisRowValueBounds() {
    HgLp& lp = model_.lp_;
    lp.a_matrix_.ensureRowwise();
    const HgSparseMatrix& a = lp.a_matrix_;
    const double tolerance = options_.primal_feasibility_tolerance;
    bool found = false;
    for (int row = 0; row < lp.num_row_ && !found; row++) {
        double min_value = 0, max_value = 0;
        for (int k = a.start_[at(row)]; k < a.start_[at(row) + 1]; k++) {
            const int col = a.index_[at(k)];
            const double value = a.value_[at(k)];
            const double lower = lp.col_lower_[at(col)];
            const double upper = lp.col_upper_[at(col)];
            min_value += value > 0 ? value * lower : value * upper;
            max_value += value > 0 ? value * upper : value * lower;
        }
        const std::string name = lp.row_names_.size() == at(lp.num_row_) ? lp.row_names_[at(row)] + " " : "";
        const bool below = max_value < lp.row_lower_[at(row)] - tolerance;
        const bool above = min_value > lp.row_upper_[at(row)] + tolerance;
        if (!below && !above) continue;
        if (below) {
            hgLogUser(options_.log_options, HgLogType::kInfo,
                      "LP row %d %shas maximum row value of %g, below lower bound of %g\n", row, name.c_str(),
                      max_value, lp.row_lower_[at(row)]);
        } else {
            hgLogUser(options_.log_options, HgLogType::kInfo,
                      "LP row %d %shas minimum row value of %g, above upper bound of %g\n", row, name.c_str(),
                      min_value, lp.row_upper_[at(row)]);
        }
        iis_.clear();
        iis_.row_index.push_back(row);
        iis_.row_bound.push_back(below ? IisBoundStatus::kLower : IisBoundStatus::kUpper);
        for (int k = a.start_[at(row)]; k < a.start_[at(row) + 1]; k++) {
            const int col = a.index_[at(k)];
            const double value = a.value_[at(k)];
            iis_.col_index.push_back(col);
            // The bound that gives the row its extreme value.
            iis_.col_bound.push_back((value > 0) == below ? IisBoundStatus::kUpper : IisBoundStatus::kLower);
        }
        iis_.valid = true;
        iis_.status = IisModelStatus::kIrreducible;
        iis_.strategy = options_.iis_strategy;
        found = true;
    }
    lp.a_matrix_.ensureColwise();
    return found;
}

HgStatus linh_solver::iisDeletionFilter() {
    hgLogUser(options_.log_options, HgLogType::kInfo, "\nRunning deletion filter to identify an IIS\n");
    const HgLp& lp = model_.lp_;
    IisCandidate c;
    c.rows = iis_.row_index;
    std::vector<bool> in_rows(at(lp.num_row_), false);
    for (const int row : c.rows) in_rows[at(row)] = true;
    const HgSparseMatrix& a = lp.a_matrix_;
    for (int col = 0; col < lp.num_col_; col++) {
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            if (!in_rows[at(a.index_[at(k)])]) continue;
            c.cols.push_back(col);
            break;
        }
    }
    for (const int row : c.rows) {
        c.row_lower.push_back(lp.row_lower_[at(row)]);
        c.row_upper.push_back(lp.row_upper_[at(row)]);
    }
    for (const int col : c.cols) {
        c.col_lower.push_back(lp.col_lower_[at(col)]);
        c.col_upper.push_back(lp.col_upper_[at(col)]);
    }
    // Every auxiliary solve runs on a private, silent solver: the incumbent
    // is never touched.
    linh_solver sub_solver;
    sub_solver.setOptionValue("output_flag", false);
    sub_solver.setOptionValue("time_limit", options_.time_limit);
    HgStatus status = HgStatus::kOk;
    auto infeasible = [&]() {
        sub_solver.passModel(candidateLp(lp, c));
        const double time0 = sub_solver.getRunTime();
        const HgStatus run_status = sub_solver.run();
        iis_.info.update(sub_solver.getRunTime() - time0, sub_solver.getInfo().simplex_iteration_count);
        const HgModelStatus model_status = sub_solver.getModelStatus();
        if (run_status == HgStatus::kError || model_status == HgModelStatus::kTimeLimit) status = HgStatus::kError;
        return model_status == HgModelStatus::kInfeasible;
    };
    if (!infeasible()) {
        hgLogUser(options_.log_options, HgLogType::kError, "The rows of the deletion filter are not infeasible\n");
        return HgStatus::kError;
    }
    // Each finite bound is a member: dropped for good when the rest stays
    // infeasible without it. Rows first, then columns.
    for (const bool rows : {true, false}) {
        std::vector<double>& lower = rows ? c.row_lower : c.col_lower;
        std::vector<double>& upper = rows ? c.row_upper : c.col_upper;
        for (std::size_t k = 0; k < lower.size() && status == HgStatus::kOk; k++) {
            for (const bool lower_side : {true, false}) {
                double& bound = lower_side ? lower[k] : upper[k];
                const double infinite = lower_side ? -kHgInf : kHgInf;
                if (bound == infinite) continue;
                const double kept = bound;
                bound = infinite;
                if (!infeasible()) bound = kept;
            }
        }
    }
    if (status != HgStatus::kOk) {
        iis_.status = IisModelStatus::kTimeLimit;
        return status;
    }
    const std::vector<int> rows = c.rows;
    const std::vector<int> cols = c.cols;
    iis_.row_index.clear();
    iis_.row_bound.clear();
    iis_.col_index.clear();
    iis_.col_bound.clear();
    std::vector<bool> kept_row(at(lp.num_row_), false);
    for (std::size_t k = 0; k < rows.size(); k++) {
        const IisBoundStatus bound = boundStatus(c.row_lower[k], c.row_upper[k]);
        if (bound == IisBoundStatus::kFree) continue;
        kept_row[at(rows[k])] = true;
        iis_.row_index.push_back(rows[k]);
        iis_.row_bound.push_back(bound);
    }
    for (std::size_t k = 0; k < cols.size(); k++) {
        const int col = cols[k];
        bool in_kept_row = false;
        for (int e = a.start_[at(col)]; e < a.start_[at(col) + 1]; e++) in_kept_row |= kept_row[at(a.index_[at(e)])];
        const IisBoundStatus bound = boundStatus(c.col_lower[k], c.col_upper[k]);
        if (!in_kept_row && bound == IisBoundStatus::kFree) continue;
        iis_.col_index.push_back(col);
        iis_.col_bound.push_back(bound);
    }
    iis_.valid = true;
    iis_.status = IisModelStatus::kIrreducible;
    iis_.strategy = options_.iis_strategy;
    return HgStatus::kOk;
}

HgStatus linh_solver::getIis(HgIis& iis) {
    const HgStatus status = getIisInterface();
    iis = iis_;
    return status;
}

HgStatus linh_solver::getIisInterface() {
    const HgLogOptions& log_options = options_.log_options;
    if (model_status_ == HgModelStatus::kOptimal || model_status_ == HgModelStatus::kUnbounded) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "Calling linh_solver::getIis for a model that is known to be feasible\n");
        iis_.clear();
        iis_.valid = true;
        iis_.status = IisModelStatus::kFeasible;
        return HgStatus::kOk;
    }
    if (iis_.valid) return HgStatus::kOk;
    iis_.clear();
    if (iisTrivial()) return HgStatus::kOk;
    HgLp& lp = model_.lp_;
    if (lp.num_row_ == 0) {
        iis_.valid = true;
        return HgStatus::kOk;
    }
    if (iisRowValueBounds()) return HgStatus::kOk;
    const int strategy = options_.iis_strategy;
    if (strategy == 0) return HgStatus::kOk;
    iis_.clear();
    // The search runs under its own limits; the options are put back on
    // every exit.
    const HgOptions saved_options = options_;
    setOptionValue("time_limit", options_.iis_time_limit);
    setOptionValue("simplex_iteration_limit", 2147483647);
    setOptionValue("objective_bound", kHgInf);
    setOptionValue("allow_unbounded_or_infeasible", false);
    auto finish = [&](HgStatus status) {
        restoreOptions(saved_options);
        if (status != HgStatus::kError && static_cast<int>(iis_.status) > 0) model_status_ = HgModelStatus::kInfeasible;
        return status;
    };
    const HgModelStatus status0 = model_status_;
    if (status0 == HgModelStatus::kNotset || status0 == HgModelStatus::kUnboundedOrInfeasible ||
        status0 == HgModelStatus::kObjectiveBound || status0 == HgModelStatus::kTimeLimit ||
        status0 == HgModelStatus::kIterationLimit || status0 == HgModelStatus::kInterrupt) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "Model status is %s. Resolving to establish infeasibility before computing IIS\n",
                  modelStatusToString(status0).c_str());
        const double time0 = getRunTime();
        const int iterations0 = info_.simplex_iteration_count;
        optimizeLp();
        iis_.info.update(getRunTime() - time0, info_.simplex_iteration_count - iterations0);
    }
    HgStatus result = HgStatus::kOk;
    switch (model_status_) {
        case HgModelStatus::kOptimal:
        case HgModelStatus::kUnbounded:
            hgLogUser(log_options, HgLogType::kInfo, "Model became feasible\n");
            iis_.valid = true;
            iis_.status = IisModelStatus::kFeasible;
            break;
        case HgModelStatus::kTimeLimit:
            hgLogUser(log_options, HgLogType::kError, "Time limit reached prior to establishing infeasibility\n");
            iis_.status = IisModelStatus::kTimeLimit;
            result = HgStatus::kError;
            break;
        case HgModelStatus::kInfeasible: {
            if (hasBit(strategy, kIisStrategyElasticity))
                result = elasticityFilter(-1.0, -1.0, 1.0, nullptr, nullptr, nullptr, true);
            if (hasBit(strategy, kIisStrategyDeletion) && iis_.status != IisModelStatus::kTimeLimit) {
                if (!iis_.valid || iis_.row_index.empty()) {
                    iis_.valid = true;
                    iis_.status = IisModelStatus::kReducible;
                    iis_.row_index.resize(at(lp.num_row_));
                    for (int row = 0; row < lp.num_row_; row++) iis_.row_index[at(row)] = row;
                }
                lp.a_matrix_.ensureColwise();
                result = iisDeletionFilter();
            }
            return finish(result);
        }
        default:
            hgLogUser(log_options, HgLogType::kError, "Can not compute IIS for a model with status %s\n",
                      modelStatusToString(model_status_).c_str());
            result = HgStatus::kError;
            break;
    }
    iis_.strategy = strategy;
    return finish(result);
}

HgModel linh_solver::iisModel() const {
    const HgLp& lp = model_.lp_;
    HgSparseMatrix a = lp.a_matrix_;
    a.ensureColwise();
    std::vector<int> position(at(lp.num_row_), -1);
    HgModel model;
    HgLp& sub = model.lp_;
    sub.model_name_ = lp.model_name_.empty() ? "iis" : lp.model_name_ + "_iis";
    sub.sense_ = lp.sense_;
    const bool col_names = lp.col_names_.size() == at(lp.num_col_);
    const bool row_names = lp.row_names_.size() == at(lp.num_row_);
    auto keeps_lower = [](IisBoundStatus s) { return s == IisBoundStatus::kLower || s == IisBoundStatus::kBoxed; };
    auto keeps_upper = [](IisBoundStatus s) { return s == IisBoundStatus::kUpper || s == IisBoundStatus::kBoxed; };
    for (std::size_t k = 0; k < iis_.row_index.size(); k++) {
        const int row = iis_.row_index[k];
        position[at(row)] = static_cast<int>(k);
        sub.row_lower_.push_back(keeps_lower(iis_.row_bound[k]) ? lp.row_lower_[at(row)] : -kHgInf);
        sub.row_upper_.push_back(keeps_upper(iis_.row_bound[k]) ? lp.row_upper_[at(row)] : kHgInf);
        if (row_names) sub.row_names_.push_back(lp.row_names_[at(row)]);
    }
    HgSparseMatrix& m = sub.a_matrix_;
    m.start_.assign(1, 0);
    m.index_.clear();
    m.value_.clear();
    for (std::size_t k = 0; k < iis_.col_index.size(); k++) {
        const int col = iis_.col_index[k];
        sub.col_cost_.push_back(lp.col_cost_[at(col)]);
        sub.col_lower_.push_back(keeps_lower(iis_.col_bound[k]) ? lp.col_lower_[at(col)] : -kHgInf);
        sub.col_upper_.push_back(keeps_upper(iis_.col_bound[k]) ? lp.col_upper_[at(col)] : kHgInf);
        if (col_names) sub.col_names_.push_back(lp.col_names_[at(col)]);
        for (int e = a.start_[at(col)]; e < a.start_[at(col) + 1]; e++) {
            const int row = position[at(a.index_[at(e)])];
            if (row < 0) continue;
            m.index_.push_back(row);
            m.value_.push_back(a.value_[at(e)]);
        }
        m.start_.push_back(static_cast<int>(m.index_.size()));
    }
    sub.num_col_ = static_cast<int>(iis_.col_index.size());
    sub.num_row_ = static_cast<int>(iis_.row_index.size());
    m.num_col_ = sub.num_col_;
    m.num_row_ = sub.num_row_;
    return model;
}

HgStatus linh_solver::writeIisModel(const std::string& filename) {
    const HgStatus status = getIisInterface();
    if (status == HgStatus::kError) return status;
    HgModel model = iisModel();
    return worseStatus(status, writeLocalModel(model, filename));
}

HgStatus linh_solver::extractIis(int& col_count, int& row_count, int* cols, int* rows, int* col_bounds,
                                 int* row_bounds) const {
    col_count = static_cast<int>(iis_.col_index.size());
    row_count = static_cast<int>(iis_.row_index.size());
    for (int k = 0; k < col_count; k++) {
        if (cols != nullptr) cols[k] = iis_.col_index[at(k)];
        if (col_bounds != nullptr) col_bounds[k] = static_cast<int>(iis_.col_bound[at(k)]);
    }
    for (int k = 0; k < row_count; k++) {
        if (rows != nullptr) rows[k] = iis_.row_index[at(k)];
        if (row_bounds != nullptr) row_bounds[k] = static_cast<int>(iis_.row_bound[at(k)]);
    }
    return HgStatus::kOk;
}

}  // namespace linh
