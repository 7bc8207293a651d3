// linh_solver's ill-conditioning analysis: how close the basis matrix is to
// singularity, and which rows or basic variables make it so, read from the
// solution of an auxiliary LP solved on a private, silent solver.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// Estimates how near the basis matrix is to singularity by minimising the 1-norm of B'y over
// multipliers y that sum to 1, then dividing by the 1-norm of y. The basis columns or their
// transpose are gathered first, built into one of two auxiliary LPs and solved by a second
// linh_solver with its output off. The significant multipliers become the records of the result
// and are logged against the model's own rows or basic variables. A multiplier is identified by
// its position in the auxiliary solution, so the y columns must come first in both LPs.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

using SparseColumn = std::vector<std::pair<int, double>>;

// Appends one column to a column-wise LP under construction.
void appendColumn(HgLp& lp, double cost, double lower, double upper, const SparseColumn& entries) {
    // The caller must have put the leading 0 into start_ already, because a column adds its end
    // alone: from {0}, a column of three entries gives {0, 3}.
    lp.col_cost_.push_back(cost);
    lp.col_lower_.push_back(lower);
    lp.col_upper_.push_back(upper);
    for (const auto& [row, value] : entries) {
        lp.a_matrix_.index_.push_back(row);
        lp.a_matrix_.value_.push_back(value);
    }
    lp.a_matrix_.start_.push_back(static_cast<int>(lp.a_matrix_.index_.size()));
}

// Takes the column count from the costs appended so far, so it has to come after the last
// appendColumn. The row bounds are set by the caller and must match num_row.
void finishLp(HgLp& lp, int num_row) {
    lp.num_col_ = static_cast<int>(lp.col_cost_.size());
    lp.num_row_ = num_row;
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = lp.num_col_;
    lp.a_matrix_.num_row_ = num_row;
}

// "+ 0", "", "+ ", "-", "- ", or the signed coefficient and a space.
std::string termText(double c, bool first) {
    std::ostringstream text;
    // Coefficients are compared within 1e-8, so a value that is 1 or -1 up to rounding prints as a
    // bare sign. Otherwise the magnitude follows the sign: -2.5 gives "-2.5 " as the first term
    // and "- 2.5 " later on.
    if (std::fabs(c) < 1e-8) return "+ 0";
    if (std::fabs(c - 1) < 1e-8) return first ? "" : "+ ";
    if (std::fabs(c + 1) < 1e-8) return first ? "-" : "- ";
    if (c < 0) {
        text << (first ? "-" : "- ") << std::fabs(c) << " ";
    } else {
        text << (first ? "" : "+ ") << c << " ";
    }
    return text.str();
}

}  // namespace

// The columns of B' (B in the column view, its transpose in the constraint
// view) and the basic-variable list.
void linh_solver::illConditioningMatrix(std::vector<SparseColumn>& columns, std::vector<int>& basic_variables,
                                        bool constraint) {
    HgLp& lp = model_.lp_;
    // The loop below reads start_ as column starts, and so does the column view of
    // reportIllConditioning later, which relies on this call having been made.
    lp.a_matrix_.ensureColwise();
    const HgSparseMatrix& a = lp.a_matrix_;
    std::vector<SparseColumn> basis_columns;
    for (int col = 0; col < lp.num_col_; col++) {
        if (basis_.col_status[at(col)] != HgBasisStatus::kBasic) continue;
        // basic_variables runs parallel to basis_columns: its entry k is the variable whose column
        // sits at basis position k. Structural variables come first, in column order, followed by
        // the basic rows.
        basic_variables.push_back(col);
        SparseColumn column;
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++)
            column.emplace_back(a.index_[at(k)], a.value_[at(k)]);
        basis_columns.push_back(std::move(column));
    }
    for (int row = 0; row < lp.num_row_; row++) {
        if (basis_.row_status[at(row)] != HgBasisStatus::kBasic) continue;
        // Row variables are numbered after the columns: with 5 columns, row 2 is variable 7. The
        // column of such a variable is minus the unit vector of its row.
        basic_variables.push_back(lp.num_col_ + row);
        basis_columns.push_back({{row, -1.0}});
    }
    if (!constraint) {
        columns = std::move(basis_columns);
        return;
    }
    // The transpose is built by handing each entry (row, value) of basis column k to column "row"
    // as (k, value). The multipliers then belong to the model's rows, and the rows of the
    // auxiliary LP to basis positions.
    columns.assign(at(lp.num_row_), SparseColumn());
    for (std::size_t k = 0; k < basis_columns.size(); k++)
        for (const auto& [row, value] : basis_columns[k]) columns[at(row)].emplace_back(static_cast<int>(k), value);
}

// Minimises the sum of u and w subject to B'y + u - w = 0 and sum(y) = 1. At an optimum u + w is
// the absolute value of B'y row by row, so the objective is its 1-norm. The basis must hold as
// many basic variables as the model has rows, since m columns are read.
void linh_solver::formIllConditioningLp0(HgLp& ill_lp, std::vector<int>& basic_variables, bool constraint) {
    std::vector<SparseColumn> columns;
    illConditioningMatrix(columns, basic_variables, constraint);
    const int m = model_.lp_.num_row_;
    ill_lp.a_matrix_.start_.assign(1, 0);
    for (int k = 0; k < m; k++) {
        SparseColumn column = columns[at(k)];
        // Row m holds the normalisation sum(y) = 1; without it y = 0 would solve the LP at no
        // cost.
        column.emplace_back(m, 1.0);
        appendColumn(ill_lp, 0, -kHgInf, kHgInf, column);
    }
    for (int k = 0; k < m; k++) {
        // A pair of nonnegative columns with entries 1 and -1 absorbs a residual of either sign:
        // if B'y is -0.3 in row k, the first takes 0.3 and the second stays 0.
        appendColumn(ill_lp, 1, 0, kHgInf, {{k, 1.0}});
        appendColumn(ill_lp, 1, 0, kHgInf, {{k, -1.0}});
    }
    ill_lp.row_lower_.assign(at(m), 0.0);
    ill_lp.row_upper_.assign(at(m), 0.0);
    ill_lp.row_lower_.push_back(1);
    ill_lp.row_upper_.push_back(1);
    finishLp(ill_lp, m + 1);
}

// Turns the question of the first LP round: the residual 1-norm is capped by the bound and the
// 1-norm of y is minimised. Rows 0 to m-1 hold B'y - s + t = 0, rows m to 2m-1 y - u + w = 0, rows
// 2m to 3m-1 u + w - IfsPlus + IfsMinus = 0, row 3m sum(y) = 1, and row 3m+1 sum(s + t) within the
// bound. If no y summing to 1 has so small a residual, the LP is infeasible.
void linh_solver::formIllConditioningLp1(HgLp& ill_lp, std::vector<int>& basic_variables, bool constraint,
                                         double ill_conditioning_bound) {
    std::vector<SparseColumn> columns;
    illConditioningMatrix(columns, basic_variables, constraint);
    const int m = model_.lp_.num_row_;
    ill_lp.a_matrix_.start_.assign(1, 0);
    auto named = [&](const std::string& prefix, int k) { ill_lp.col_names_.push_back(prefix + std::to_string(k)); };
    for (int k = 0; k < m; k++) {
        SparseColumn column = columns[at(k)];
        column.emplace_back(m + k, 1.0);
        column.emplace_back(3 * m, 1.0);
        appendColumn(ill_lp, 0, -kHgInf, kHgInf, column);
        named("y_", k);
    }
    for (int k = 0; k < m; k++) {
        // Both columns of the pair enter row 2m+k with +1, so that row sees u + w, which is the
        // absolute value of y_k when one of the two is zero.
        appendColumn(ill_lp, 0, 0, kHgInf, {{m + k, -1.0}, {2 * m + k, 1.0}});
        named("u_", k);
        appendColumn(ill_lp, 0, 0, kHgInf, {{m + k, 1.0}, {2 * m + k, 1.0}});
        named("w_", k);
    }
    for (int k = 0; k < m; k++) {
        appendColumn(ill_lp, 0, 0, kHgInf, {{k, -1.0}, {3 * m + 1, 1.0}});
        named("s_", k);
        appendColumn(ill_lp, 0, 0, kHgInf, {{k, 1.0}, {3 * m + 1, 1.0}});
        named("t_", k);
    }
    for (int k = 0; k < m; k++) {
        // These columns carry the whole cost. As u + w is nonnegative, the minimum has IfsPlus
        // equal to it and IfsMinus at 0, which makes the objective the 1-norm of y.
        appendColumn(ill_lp, 1, 0, kHgInf, {{2 * m + k, -1.0}});
        named("IfsPlus_", k);
        appendColumn(ill_lp, 1, 0, kHgInf, {{2 * m + k, 1.0}});
        named("IfsMinus_", k);
    }
    ill_lp.row_lower_.assign(at(3 * m), 0.0);
    ill_lp.row_upper_.assign(at(3 * m), 0.0);
    ill_lp.row_lower_.push_back(1);
    ill_lp.row_upper_.push_back(1);
    // The residual row has no lower bound; its activity is read back in computeIllConditioning as
    // the residual sum.
    ill_lp.row_lower_.push_back(-kHgInf);
    ill_lp.row_upper_.push_back(ill_conditioning_bound);
    finishLp(ill_lp, 3 * m + 2);
}

// The check comes first because the basis statuses are indexed by column and row afterwards, which
// needs a basis that belongs to the model.
HgStatus linh_solver::getIllConditioning(HgIllConditioning& ill_conditioning, bool constraint, int method,
                                         double ill_conditioning_bound) {
    if (!basis_.valid) {
        hgLogUser(options_.log_options, HgLogType::kError, "Cannot get ill-conditioning without a valid basis\n");
        return HgStatus::kError;
    }
    return computeIllConditioning(ill_conditioning, constraint, method, ill_conditioning_bound);
}

HgStatus linh_solver::computeIllConditioning(HgIllConditioning& ill_conditioning, bool constraint, int method,
                                             double ill_conditioning_bound) {
    const HgLogOptions& log_options = options_.log_options;
    const char* view = constraint ? "Constraint" : "Column";
    // Clearing at the start means that a failed solve or an insufficient bound leaves an empty
    // record for the caller.
    ill_conditioning.clear();
    // A separate instance keeps this object's solution, basis and options out of the auxiliary
    // solve.
    linh_solver ill_solver;
    ill_solver.setOptionValue("output_flag", false);
    HgLp ill_lp;
    std::vector<int> basic_variables;
    if (method == 0) {
        formIllConditioningLp0(ill_lp, basic_variables, constraint);
    } else {
        formIllConditioningLp1(ill_lp, basic_variables, constraint, ill_conditioning_bound);
    }
    const int m = model_.lp_.num_row_;
    ill_solver.passModel(std::move(ill_lp));
    const HgStatus run_status = ill_solver.run();
    const HgModelStatus model_status = ill_solver.getModelStatus();
    // With method 1 an infeasible LP is an answer about the bound and not a failure, so it gets
    // past this test and is dealt with below.
    const bool failed =
        run_status != HgStatus::kOk || (method == 0 && model_status != HgModelStatus::kOptimal) ||
        (method == 1 && model_status != HgModelStatus::kOptimal && model_status != HgModelStatus::kInfeasible);
    if (failed) {
        hgLogUser(log_options, HgLogType::kInfo, "\n%s view ill-conditioning analysis has failed\n", view);
        return HgStatus::kError;
    }
    // The call still returns kOk, with no records. The message suggests ten times the bound: 0.5
    // leads to "try 5".
    if (method == 1 && model_status == HgModelStatus::kInfeasible) {
        hgLogUser(log_options, HgLogType::kInfo,
                  "\n%s view ill-conditioning bound of %g is insufficient for analysis: try %g\n", view,
                  ill_conditioning_bound, 10 * ill_conditioning_bound);
        return HgStatus::kOk;
    }
    const HgSolution& solution = ill_solver.getSolution();
    double g = 0;
    // The first m values are y. Since they sum to 1, g is at least 1 up to the solver's tolerance,
    // so the divisions below are well defined.
    for (int k = 0; k < m; k++) g += std::fabs(solution.col_value[at(k)]);
    // Dividing by g rescales y to 1-norm one. For y = (3, -2), g is 5, and a residual of 0.01
    // gives a distance of 0.002.
    const double residual =
        method == 0 ? ill_solver.getInfo().objective_function_value : solution.row_value[at(3 * m + 1)];
    hgLogUser(log_options, HgLogType::kInfo,
              "\n%s view ill-conditioning analysis: 1-norm distance of basis matrix from singularity is estimated to "
              "be %g\n",
              view, residual / g);
    std::vector<std::pair<double, int>> pairs;
    for (int k = 0; k < m; k++) {
        const double value = std::fabs(solution.col_value[at(k)]) / g;
        // Multipliers of at most 1e-6 after scaling are dropped as having no real part in the
        // near-dependency.
        if (value > 1e-6) pairs.emplace_back(value, k);
    }
    std::sort(pairs.begin(), pairs.end());
    // The ascending sort is walked backwards, so the records run from the largest magnitude to the
    // smallest. The magnitude serves for the order alone: the stored multiplier keeps its sign.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        ill_conditioning.record.push_back({it->second, solution.col_value[at(it->second)] / g});
    reportIllConditioning(ill_conditioning, basic_variables, constraint);
    return HgStatus::kOk;
}

// The index of a record is a model row in the constraint view and a basis position in the column
// view, where basic_variables turns it into a variable.
void linh_solver::reportIllConditioning(const HgIllConditioning& ill_conditioning,
                                        const std::vector<int>& basic_variables, bool constraint) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // Names are used when there is one for each column or row; otherwise an index such as 3 prints
    // as C3 or R3.
    const bool col_names = lp.col_names_.size() == at(lp.num_col_);
    const bool row_names = lp.row_names_.size() == at(lp.num_row_);
    auto col_name = [&](int j) { return col_names ? lp.col_names_[at(j)] : "C" + std::to_string(j); };
    auto row_name = [&](int i) { return row_names ? lp.row_names_[at(i)] : "R" + std::to_string(i); };
    auto log_line = [&](std::ostringstream& line) {
        hgLogUser(log_options, HgLogType::kInfo, "%s\n", line.str().c_str());
        line.str("");
    };
    // A row has at most num_col_ nonzeros, so these buffers hold the result of any getRow call
    // below.
    std::vector<int> index(at(std::max(lp.num_col_, 1)));
    std::vector<double> value(at(std::max(lp.num_col_, 1)));
    for (const HgIllConditioningRecord& entry : ill_conditioning.record) {
        std::ostringstream line;
        line << "(Mu=" << entry.multiplier << ")";
        if (constraint) {
            const int row = entry.index;
            const double lower = lp.row_lower_[at(row)];
            const double upper = lp.row_upper_[at(row)];
            line << row_name(row) << ": ";
            // An equality row leaves its lower bound out here and ends in "= " and the value. A
            // row between 1 and 4 prints as "1 <= ... <= 4", and an infinite bound is omitted.
            if (lower != -kHgInf && lower != upper) line << lower << " <= ";
            int num_nz = 0;
            lp.a_matrix_.getRow(row, num_nz, index.data(), value.data());
            for (int k = 0; k < num_nz; k++) {
                // The buffer is empty here only after a wrap, so the indent marks a continuation
                // line.
                if (line.str().empty()) line << "  ";
                line << termText(value[at(k)], k == 0) << col_name(index[at(k)]) << " ";
                if (line.str().size() > 72 && k + 1 < num_nz) log_line(line);
            }
            if (upper != kHgInf) line << (lower == upper ? "= " : "<= ") << upper;
        } else {
            const int variable = basic_variables[at(entry.index)];
            if (variable < lp.num_col_) {
                line << col_name(variable) << ": ";
                const HgSparseMatrix& a = lp.a_matrix_;
                const int start = a.start_[at(variable)];
                const int end = a.start_[at(variable) + 1];
                for (int k = start; k < end; k++) {
                    // Entries of a column are separated by bars and do not form a sum, so each is
                    // formatted as a first term, without a leading plus.
                    line << termText(a.value_[at(k)], true) << row_name(a.index_[at(k)]);
                    if (k + 1 < end) {
                        if (line.str().size() > 72) {
                            line << " | ";
                            log_line(line);
                            line << "  ";
                        } else {
                            line << " | ";
                        }
                    }
                }
            } else {
                const int row = variable - lp.num_col_;
                line << (row_names ? "Slack_" + lp.row_names_[at(row)] : "Slack_R" + std::to_string(row)) << ": ";
            }
        }
        if (!line.str().empty()) log_line(line);
    }
}

}  // namespace linh
