// SimplexDataK: solving an LP through its explicit dual (dualize, then
// undualize with a primal solve from the mapped basis), and handing back
// solution, basis and unscaled work arrays.
#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// The sign is flipped so that one infinity test serves both helpers: a lower bound is missing when
// it is minus infinity, an upper bound when it is plus infinity.
bool isFiniteLower(double lower) { return !hg_isInfinity(-lower); }
bool isFiniteUpper(double upper) { return !hg_isInfinity(upper); }
}  // namespace

// Replaces lp_ by its dual in place. Primal column j becomes dual row j, and primal row i becomes
// dual column i. Each boxed column, then each boxed row, adds one extra column behind those, since
// a dual column carries just one of the two bounds as its cost. undualize() depends on exactly
// this order to map the basis back and to recover the matrix.
HgStatus SimplexDataK::dualize() {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    primal_num_col_ = num_col;
    primal_num_row_ = num_row;
    // The matrix itself is not saved, just its entry count: the dual's leading columns hold the
    // same entries, and undualize() cuts them out again by this count.
    primal_num_nz_ = lp_.a_matrix_.numNz();
    primal_offset_ = lp_.offset_;
    primal_sense_ = static_cast<int>(lp_.sense_);
    primal_col_cost_ = lp_.col_cost_;
    primal_col_lower_ = lp_.col_lower_;
    primal_col_upper_ = lp_.col_upper_;
    primal_row_lower_ = lp_.row_lower_;
    primal_row_upper_ = lp_.row_upper_;
    // The dual is formed for a minimisation: a maximisation's costs and
    // offset are negated first (max c'x = -min -c'x).
    const double sense_multiplier = primal_sense_ == -1 ? -1.0 : 1.0;

    lp_.col_cost_.reserve(static_cast<size_t>(num_row));
    lp_.col_lower_.reserve(static_cast<size_t>(num_row));
    lp_.col_upper_.reserve(static_cast<size_t>(num_row));
    lp_.row_lower_.reserve(static_cast<size_t>(num_col));
    lp_.row_upper_.reserve(static_cast<size_t>(num_col));
    // The vectors are rebuilt with push_back from here on, so the primal copies above must already
    // have been taken; the loops below read only those copies.
    lp_.col_cost_.clear();
    lp_.col_lower_.clear();
    lp_.col_upper_.clear();
    lp_.row_lower_.clear();
    lp_.row_upper_.clear();

    // The column-wise primal matrix read as row-wise is the dual's matrix.
    HgSparseMatrix dual_matrix = lp_.a_matrix_;
    // The arrays must be column-wise before the label is changed, because the relabelling moves no
    // data. Until the second ensureColwise() further down, start_[iCol] still delimits the entries
    // of primal column iCol, and the loops in between rely on that.
    dual_matrix.ensureColwise();
    dual_matrix.format_ = MatrixFormat::kRowwise;
    dual_matrix.num_col_ = num_row;
    dual_matrix.num_row_ = num_col;

    // Both lists are filled in ascending order, and that order fixes the positions of the extra
    // columns. They stay as members beyond this call, so entries of an earlier dualisation have to
    // go first.
    upper_bound_col_.clear();
    upper_bound_row_.clear();
    std::vector<std::pair<int, double>> shifts;
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        const double cost = sense_multiplier * primal_col_cost_[j];
        const double lower = primal_col_lower_[j];
        const double upper = primal_col_upper_[j];
        double dual_lower, dual_upper, shift;
        // Each column is measured from a finite bound, x = shift + x', so that x' has a bound of
        // zero. A column with x <= 7 and cost 3 gives a dual row >= 3 and shift 7; with x >= 2 it
        // gives a dual row <= 3 and shift 2. A fixed column leaves no x' to price, so its dual row
        // is free, while a free column forces equality with its cost.
        if (lower == upper) {
            dual_lower = -kHgInf;
            dual_upper = kHgInf;
            shift = lower;
        } else if (!isFiniteLower(lower) && !isFiniteUpper(upper)) {
            dual_lower = cost;
            dual_upper = cost;
            shift = 0;
        } else if (!isFiniteLower(lower)) {
            dual_lower = cost;
            dual_upper = kHgInf;
            shift = upper;
        } else {
            dual_lower = -kHgInf;
            dual_upper = cost;
            shift = lower;
            // A boxed column is treated as if it had a lower bound only; its upper bound enters
            // through an extra column. For 2 <= x <= 5 the shift is 2, and the extra column starts
            // with cost 5, which the correction below reduces to the width 3.
            if (isFiniteUpper(upper)) upper_bound_col_.push_back(iCol);
        }
        lp_.row_lower_.push_back(dual_lower);
        lp_.row_upper_.push_back(dual_upper);
        if (shift != 0) shifts.emplace_back(iCol, shift);
    }
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const double lower = primal_row_lower_[i];
        const double upper = primal_row_upper_[i];
        double cost, dual_lower, dual_upper;
        // The finite side of the row becomes the cost, and its direction the sign of the dual
        // variable: a row >= 4 gives cost 4 and bounds [0, inf), a row <= 4 gives cost 4 and
        // (-inf, 0]. An equality leaves the sign open. A free row still gets a column, fixed at 0,
        // so that dual column i keeps matching primal row i.
        if (lower == upper) {
            cost = lower;
            dual_lower = -kHgInf;
            dual_upper = kHgInf;
        } else if (!isFiniteLower(lower) && !isFiniteUpper(upper)) {
            cost = 0;
            dual_lower = 0;
            dual_upper = 0;
        } else if (!isFiniteLower(lower)) {
            cost = upper;
            dual_lower = -kHgInf;
            dual_upper = 0;
        } else {
            cost = lower;
            dual_lower = 0;
            dual_upper = kHgInf;
            if (isFiniteUpper(upper)) upper_bound_row_.push_back(iRow);
        }
        lp_.col_cost_.push_back(cost);
        lp_.col_lower_.push_back(dual_lower);
        lp_.col_upper_.push_back(dual_upper);
    }

    // Extra columns: a unit column per boxed primal column, the primal row
    // per boxed primal row.
    const int num_upper_bound_col = static_cast<int>(upper_bound_col_.size());
    const int num_upper_bound_row = static_cast<int>(upper_bound_row_.size());
    const int num_extra = num_upper_bound_col + num_upper_bound_row;
    // The extra columns are collected in a matrix of their own and appended at the end. start_
    // begins with a single 0 and gains one end position per column, so it has num_col_ + 1 entries
    // once both groups are in.
    HgSparseMatrix extra;
    extra.format_ = MatrixFormat::kColwise;
    extra.num_row_ = num_col;
    extra.num_col_ = 0;
    extra.start_.assign(1, 0);
    for (const int iCol : upper_bound_col_) {
        extra.index_.push_back(iCol);
        extra.value_.push_back(1.0);
        extra.start_.push_back(static_cast<int>(extra.index_.size()));
        extra.num_col_++;
        // The upper bound is the cost and the sign is nonpositive, the mirror image of the column
        // or logical that stands for the lower bound.
        lp_.col_cost_.push_back(primal_col_upper_[static_cast<size_t>(iCol)]);
        lp_.col_lower_.push_back(-kHgInf);
        lp_.col_upper_.push_back(0);
    }
    if (num_upper_bound_row) {
        // Transpose the boxed primal rows into extra columns.
        std::vector<int> extra_of_row(static_cast<size_t>(num_row), -1);
        // Maps a primal row to its place among the boxed rows, with -1 for the others, so that one
        // pass over the entries can pick out the wanted rows without a search.
        for (int k = 0; k < num_upper_bound_row; k++)
            extra_of_row[static_cast<size_t>(upper_bound_row_[static_cast<size_t>(k)])] = k;
        std::vector<int> count(static_cast<size_t>(num_upper_bound_row), 0);
        const HgSparseMatrix& a = dual_matrix;  // primal column-wise arrays
        const int num_nz = primal_num_nz_;
        for (int iEl = 0; iEl < num_nz; iEl++) {
            const int k = extra_of_row[static_cast<size_t>(a.index_[static_cast<size_t>(iEl)])];
            if (k >= 0) count[static_cast<size_t>(k)]++;
        }
        // The unit columns have one entry each, so the row entries start behind them. With base 4
        // and two boxed rows of 2 and 3 entries, the write positions are 4 and 6, and start_ gains
        // 6 and 9; the start of the first column is the end already stored last in start_.
        const size_t base = extra.index_.size();
        std::vector<size_t> position(static_cast<size_t>(num_upper_bound_row));
        size_t next = base;
        for (int k = 0; k < num_upper_bound_row; k++) {
            position[static_cast<size_t>(k)] = next;
            next += static_cast<size_t>(count[static_cast<size_t>(k)]);
            extra.start_.push_back(static_cast<int>(next));
        }
        extra.index_.resize(next);
        extra.value_.resize(next);
        // The second pass places the entries. Each write advances that row's position, and because
        // the primal columns are visited in ascending order, the indices within an extra column
        // ascend too.
        for (int iCol = 0; iCol < num_col; iCol++) {
            for (int iEl = a.start_[static_cast<size_t>(iCol)]; iEl < a.start_[static_cast<size_t>(iCol) + 1]; iEl++) {
                const int k = extra_of_row[static_cast<size_t>(a.index_[static_cast<size_t>(iEl)])];
                if (k < 0) continue;
                const size_t at = position[static_cast<size_t>(k)]++;
                extra.index_[at] = iCol;
                extra.value_[at] = a.value_[static_cast<size_t>(iEl)];
            }
        }
        extra.num_col_ += num_upper_bound_row;
        for (const int iRow : upper_bound_row_) {
            lp_.col_cost_.push_back(primal_row_upper_[static_cast<size_t>(iRow)]);
            lp_.col_lower_.push_back(-kHgInf);
            lp_.col_upper_.push_back(0);
        }
    }

    // Shift corrections: the dual of the shifted primal.
    double objective_constant = 0;
    // Substituting x = shift + x' moves a * shift to the right-hand side of each row the column
    // appears in. With shift 7 and coefficient 2, a cost of 20 drops to 6. The column of a free
    // row may pick up a cost here as well, but it is fixed at 0 and so adds nothing to the
    // objective.
    for (const auto& [iCol, shift] : shifts) {
        const HgSparseMatrix& a = dual_matrix;
        for (int iEl = a.start_[static_cast<size_t>(iCol)]; iEl < a.start_[static_cast<size_t>(iCol) + 1]; iEl++)
            lp_.col_cost_[static_cast<size_t>(a.index_[static_cast<size_t>(iEl)])] -=
                shift * a.value_[static_cast<size_t>(iEl)];
        objective_constant += sense_multiplier * primal_col_cost_[static_cast<size_t>(iCol)] * shift;
    }
    // The extra columns need the same correction, but they are indexed by primal column, hence the
    // dense copy of the sparse shift list. Their costs sit behind the num_row regular ones, at
    // num_row + k.
    if (num_extra && !shifts.empty()) {
        std::vector<double> dense_shift(static_cast<size_t>(num_col), 0.0);
        for (const auto& [iCol, shift] : shifts) dense_shift[static_cast<size_t>(iCol)] = shift;
        for (int k = 0; k < num_extra; k++) {
            double correction = 0;
            for (int iEl = extra.start_[static_cast<size_t>(k)]; iEl < extra.start_[static_cast<size_t>(k) + 1]; iEl++)
                correction += dense_shift[static_cast<size_t>(extra.index_[static_cast<size_t>(iEl)])] *
                              extra.value_[static_cast<size_t>(iEl)];
            lp_.col_cost_[static_cast<size_t>(num_row + k)] -= correction;
        }
    }
    // The constant part of the shifted objective goes into the offset. With offset 10 and one
    // column of cost 3 shifted by 2, a minimisation gets 10 + 6 = 16 and a maximisation -10 - 6 =
    // -16.
    lp_.offset_ = sense_multiplier * primal_offset_ + objective_constant;
    // This conversion has to wait until the loops above have finished with the primal column
    // starts, and it has to precede addCols(), so that the original entries stay in front of the
    // extra ones.
    dual_matrix.ensureColwise();
    lp_.a_matrix_ = std::move(dual_matrix);
    if (num_extra) lp_.a_matrix_.addCols(extra);
    lp_.num_col_ = num_row + num_extra;
    lp_.num_row_ = num_col;
    // The dual of a minimisation is a maximisation.
    lp_.sense_ = ObjSense::kMaximize;

    status_.is_dualized = true;
    status_.has_basis = false;
    status_.has_ar_matrix = false;
    status_.has_nla = false;

    const HgLogOptions& log_options = options_->log_options;
    // The message is built up by several calls and only the last one ends the line, for example
    // "Solving dual LP with 7 columns [2 extra from 1 boxed variable(s) and 1 boxed constraint(s)]
    // and 4 rows".
    hgLogUser(log_options, HgLogType::kInfo, "Solving dual LP with %d columns", lp_.num_col_);
    if (num_extra) {
        hgLogUser(log_options, HgLogType::kInfo, " [%d extra from", num_extra);
        if (num_upper_bound_col) hgLogUser(log_options, HgLogType::kInfo, " %d boxed variable(s)", num_upper_bound_col);
        if (num_upper_bound_col && num_upper_bound_row) hgLogUser(log_options, HgLogType::kInfo, " and");
        if (num_upper_bound_row)
            hgLogUser(log_options, HgLogType::kInfo, " %d boxed constraint(s)", num_upper_bound_row);
        hgLogUser(log_options, HgLogType::kInfo, "]");
    }
    hgLogUser(log_options, HgLogType::kInfo, " and %d rows\n", lp_.num_row_);
    return HgStatus::kOk;
}

// Maps the dual's basis to the primal by complementarity: a basic dual variable means that its
// primal partner is nonbasic at the matching bound, and a nonbasic one that the partner is basic.
// It then restores the primal LP, evens out the number of basic variables and solves again from
// that basis, returning that solve's status. Without a preceding dualize() it does nothing.
HgStatus SimplexDataK::undualize() {
    if (!status_.is_dualized) return HgStatus::kOk;
    const int dual_num_col = lp_.num_col_;
    // This must be a copy, because the flags are overwritten with the primal's a few lines below;
    // the dual's column count is likewise read before lp_ is restored.
    const std::vector<int8_t> dual_nonbasic_flag = basis_.nonbasicFlag_;
    const int primal_num_col = primal_num_col_;
    const int primal_num_row = primal_num_row_;
    const int primal_num_tot = primal_num_col + primal_num_row;

    basis_.nonbasicFlag_.assign(static_cast<size_t>(primal_num_tot), 1);
    basis_.nonbasicMove_.assign(static_cast<size_t>(primal_num_tot), 0);
    basis_.basicIndex_.clear();
    auto set_basic = [this](int variable) {
        basis_.nonbasicFlag_[static_cast<size_t>(variable)] = 0;
        basis_.nonbasicMove_[static_cast<size_t>(variable)] = 0;
        basis_.basicIndex_.push_back(variable);
    };
    auto set_nonbasic = [this](int variable, int8_t move) {
        basis_.nonbasicFlag_[static_cast<size_t>(variable)] = 1;
        basis_.nonbasicMove_[static_cast<size_t>(variable)] = move;
    };
    // Runs over the extra columns in the order dualize() appended them, boxed columns first and
    // boxed rows after. It must advance for each boxed entry whichever branch is taken, or all
    // later ones would read a wrong flag.
    int extra = primal_num_row;
    for (int iCol = 0; iCol < primal_num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        const double lower = primal_col_lower_[j];
        const double upper = primal_col_upper_[j];
        const bool logical_basic = dual_nonbasic_flag[static_cast<size_t>(dual_num_col + iCol)] == 0;
        if (lower == upper) {
            logical_basic ? set_nonbasic(iCol, 0) : set_basic(iCol);
        } else if (!isFiniteLower(lower) && !isFiniteUpper(upper)) {
            logical_basic ? set_nonbasic(iCol, 0) : set_basic(iCol);
        } else if (!isFiniteLower(lower)) {
            logical_basic ? set_nonbasic(iCol, -1) : set_basic(iCol);
        } else if (!isFiniteUpper(upper)) {
            logical_basic ? set_nonbasic(iCol, 1) : set_basic(iCol);
        } else {
            // The dual row's logical stands for the lower bound and the extra column for the upper
            // one. If both are basic the lower bound wins, which makes one variable nonbasic where
            // the dual had two basic.
            const bool extra_basic = dual_nonbasic_flag[static_cast<size_t>(extra)] == 0;
            extra++;
            if (logical_basic)
                set_nonbasic(iCol, 1);
            else if (extra_basic)
                set_nonbasic(iCol, -1);
            else
                set_basic(iCol);
        }
    }
    for (int iRow = 0; iRow < primal_num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const int variable = primal_num_col + iRow;
        const double lower = primal_row_lower_[i];
        const double upper = primal_row_upper_[i];
        // The moves are opposite to those of the columns, because a row's logical holds minus the
        // row activity. A row at its upper bound 8 has its logical at -8, which is the logical's
        // lower bound, so it can only move up: move 1.
        const bool column_basic = dual_nonbasic_flag[i] == 0;
        if (lower == upper) {
            column_basic ? set_nonbasic(variable, 0) : set_basic(variable);
        } else if (!isFiniteLower(lower) && !isFiniteUpper(upper)) {
            column_basic ? set_nonbasic(variable, 0) : set_basic(variable);
        } else if (!isFiniteLower(lower)) {
            column_basic ? set_nonbasic(variable, 1) : set_basic(variable);
        } else if (!isFiniteUpper(upper)) {
            column_basic ? set_nonbasic(variable, -1) : set_basic(variable);
        } else {
            const bool extra_basic = dual_nonbasic_flag[static_cast<size_t>(extra)] == 0;
            extra++;
            if (column_basic)
                set_nonbasic(variable, -1);
            else if (extra_basic)
                set_nonbasic(variable, 1);
            else
                set_basic(variable);
        }
    }

    // Restore the primal LP.
    lp_.sense_ = primal_sense_ == -1 ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp_.num_col_ = primal_num_col;
    lp_.num_row_ = primal_num_row;
    lp_.offset_ = primal_offset_;
    lp_.col_cost_ = primal_col_cost_;
    lp_.col_lower_ = primal_col_lower_;
    lp_.col_upper_ = primal_col_upper_;
    lp_.row_lower_ = primal_row_lower_;
    lp_.row_upper_ = primal_row_upper_;
    // Dual column i holds primal row i, so the leading num_row columns read as row-wise are the
    // primal matrix; the extra columns behind them are dropped. This needs lp_.a_matrix_ to be
    // column-wise still.
    HgSparseMatrix primal_matrix;
    primal_matrix.format_ = MatrixFormat::kRowwise;
    primal_matrix.num_col_ = primal_num_col;
    primal_matrix.num_row_ = primal_num_row;
    primal_matrix.start_.assign(lp_.a_matrix_.start_.begin(), lp_.a_matrix_.start_.begin() + primal_num_row + 1);
    primal_matrix.index_.assign(lp_.a_matrix_.index_.begin(), lp_.a_matrix_.index_.begin() + primal_num_nz_);
    primal_matrix.value_.assign(lp_.a_matrix_.value_.begin(), lp_.a_matrix_.value_.begin() + primal_num_nz_);
    primal_matrix.ensureColwise();
    lp_.a_matrix_ = std::move(primal_matrix);

    // With 3 columns and 2 rows the dual has 3 basic variables; each makes one primal variable
    // nonbasic, leaving 5 - 3 = 2 basic, as needed. A boxed pair with both members basic makes
    // only one nonbasic, which leaves 3.
    const int num_basic = static_cast<int>(basis_.basicIndex_.size());
    if (num_basic != primal_num_row) {
        inner_log_d(
            zb::ssb("SimplexDataK::undualize: Have %d basic variables, not %d\n", num_basic, primal_num_row).c_str());
        repairUndualizedBasis();
    }
    // Computed from scratch after any repair, since the repair changes basicIndex_ without
    // touching the hash.
    basis_.hash = 0;
    for (const int variable : basis_.basicIndex_) HgHashHelpers::sparse_combine(basis_.hash, variable);

    clearSpxDualize();
    // Cleared before the solve below, so lp_ counts as the primal again and a repeated undualize()
    // returns at once.
    status_.is_dualized = false;
    status_.has_basis = true;
    status_.has_ar_matrix = false;
    status_.has_nla = false;
    status_.has_invert = false;
    status_.has_fresh_invert = false;

    // The counter runs on from the dual solve, so the difference is what the primal solve alone
    // took: from 120 to 125, the message reports 5.
    const int iteration_count0 = iteration_count_;
    const HgStatus return_status = solve(false);
    hgLogUser(options_->log_options, HgLogType::kInfo,
              "Solving the primal LP (%s) using the optimal basis of its dual required %d simplex iterations\n",
              lp_.model_name_.c_str(), iteration_count_ - iteration_count0);
    return return_status;
}

// Works on the restored primal LP, whose sizes and bounds it reads, so it must run after lp_ has
// been put back. The caller rebuilds the basis hash afterwards.
void SimplexDataK::repairUndualizedBasis() {
    // Both members of a boxed pair basic in the dual leave one primal basic
    // variable too many. A surplus basic variable goes nonbasic at a bound
    // (free ones at zero), structural columns last; a shortfall is filled
    // with nonbasic logicals, so the basis always has num_row entries.
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    // Sets flag and move only; the caller must still take the variable out of basicIndex_. The
    // lower bound is tried first, so a variable in [2, 5] gets move 1, while fixed and free ones
    // get 0.
    auto rest_at_bound = [this](int variable) {
        double lower, upper;
        variableBounds(variable, lower, upper);
        int8_t move = 0;
        if (lower != upper) {
            if (isFiniteLower(lower))
                move = 1;
            else if (isFiniteUpper(upper))
                move = -1;
        }
        basis_.nonbasicFlag_[static_cast<size_t>(variable)] = 1;
        basis_.nonbasicMove_[static_cast<size_t>(variable)] = move;
    };
    std::vector<int>& basic = basis_.basicIndex_;
    while (static_cast<int>(basic.size()) > num_row) {
        // Prefer a logical: a row at its bound is the weaker assumption.
        auto it = std::find_if(basic.rbegin(), basic.rend(), [num_col](int v) { return v >= num_col; });
        // A reverse iterator's base() points one past its element, hence the step back. With
        // num_col 5 and basic {1, 7, 3}, the search finds 7, base() points at 3 and prev returns
        // to 7. When no logical is left, the last entry is taken.
        const auto at = it != basic.rend() ? std::prev(it.base()) : std::prev(basic.end());
        rest_at_bound(*at);
        basic.erase(at);
    }
    for (int iRow = num_row - 1; iRow >= 0 && static_cast<int>(basic.size()) < num_row; iRow--) {
        const int variable = num_col + iRow;
        if (!basis_.nonbasicFlag_[static_cast<size_t>(variable)]) continue;
        basis_.nonbasicFlag_[static_cast<size_t>(variable)] = 0;
        basis_.nonbasicMove_[static_cast<size_t>(variable)] = 0;
        basic.push_back(variable);
    }
}

// ---------------------------------------------------------------------------
// Solution, basis output, unscaling

HgSolution SimplexDataK::getSolution() {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    // The values of basic variables are kept by row in baseValue_. They are copied into workValue_
    // first, because the loops below read every variable from there; the call thus changes info_
    // as well as building a result.
    for (int iRow = 0; iRow < num_row; iRow++)
        info_.workValue_[static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(iRow)])] =
            info_.baseValue_[static_cast<size_t>(iRow)];
    zeroBasicDuals();
    HgSolution solution;
    solution.col_value.resize(static_cast<size_t>(num_col));
    solution.col_dual.resize(static_cast<size_t>(num_col));
    solution.row_value.resize(static_cast<size_t>(num_row));
    solution.row_dual.resize(static_cast<size_t>(num_row));
    solution.value_valid = false;
    solution.dual_valid = false;
    // The factor is -1 for a maximisation and turns the work duals into the sign of the LP's own
    // objective.
    const double sense = static_cast<int>(lp_.sense_);
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        solution.col_value[j] = info_.workValue_[j];
        solution.col_dual[j] = sense * info_.workDual_[j];
    }
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const size_t v = static_cast<size_t>(num_col + iRow);
        // A logical holds minus the row activity, so a logical at -8 reports a row value of 8; the
        // row dual takes the extra minus sign for the same reason.
        solution.row_value[i] = -info_.workValue_[v];
        solution.row_dual[i] = -sense * info_.workDual_[v];
    }
    solution.value_valid = true;
    solution.dual_valid = true;
    return solution;
}

// Sizes and bounds come from the argument, while sense, duals and basis come from this object, so
// `lp` must have the same columns and rows as the basis.
HgBasis SimplexDataK::getHgBasis(HgLp& lp) const {
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    HgBasis basis;
    basis.col_status.resize(static_cast<size_t>(num_col));
    basis.row_status.resize(static_cast<size_t>(num_row));
    const double sense = static_cast<int>(lp_.sense_);
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        HgBasisStatus status = HgBasisStatus::kNonbasic;
        if (!basis_.nonbasicFlag_[j]) {
            status = HgBasisStatus::kBasic;
        } else if (basis_.nonbasicMove_[j] == -1) {
            status = HgBasisStatus::kUpper;
        } else if (basis_.nonbasicMove_[j] == 1) {
            status = HgBasisStatus::kLower;
        } else if (basis_.nonbasicMove_[j] == 0) {
            // Move 0 covers two cases. With differing bounds the variable is free and rests at
            // zero. With equal bounds the sign of the dual picks the side: in a minimisation a
            // dual of 2 gives lower and -2 gives upper.
            if (lp.col_lower_[j] != lp.col_upper_[j])
                status = HgBasisStatus::kZero;
            else
                status = sense * info_.workDual_[j] >= 0 ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        }
        basis.col_status[j] = status;
    }
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const size_t v = static_cast<size_t>(num_col + iRow);
        HgBasisStatus status = HgBasisStatus::kNonbasic;
        if (!basis_.nonbasicFlag_[v]) {
            status = HgBasisStatus::kBasic;
        } else if (basis_.nonbasicMove_[v] == -1) {
            // Lower and upper are swapped against the columns, because the logical's upper bound
            // is the row's lower one.
            status = HgBasisStatus::kLower;
        } else if (basis_.nonbasicMove_[v] == 1) {
            status = HgBasisStatus::kUpper;
        } else if (basis_.nonbasicMove_[v] == 0) {
            if (lp.row_lower_[i] != lp.row_upper_[i])
                status = HgBasisStatus::kZero;
            else
                status = sense * info_.workDual_[v] >= 0 ? HgBasisStatus::kLower : HgBasisStatus::kUpper;
        }
        basis.row_status[i] = status;
    }
    basis.valid = true;
    basis.alien = false;
    basis.useful = true;
    basis.was_alien = false;
    basis.debug_id = static_cast<int>(build_synthetic_tick_ + total_synthetic_tick_);
    basis.debug_update_count = info_.update_count;
    basis.debug_origin_name = basis_.debug_origin_name;
    return basis;
}

// Takes the work and base arrays back to the unscaled space with the factors in `lp`. The flag
// checked first and cleared at the end keeps a second call from applying the factors twice.
void SimplexDataK::unscaleSimplex(const HgLp& lp) {
    if (!simplex_in_scaled_space_) return;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const std::vector<double>& col_scale = lp.scale_.col;
    const std::vector<double>& row_scale = lp.scale_.row;
    HgSimplexInfo& info = info_;
    // Opposite factors leave each product of cost and value unchanged: with factor 2, cost 6 and
    // value 4 become 3 and 8, and both pairs give 24.
    auto scale_variable = [&info](size_t v, double factor) {
        // Costs and duals take the inverse factor of values and bounds.
        info.workCost_[v] /= factor;
        info.workDual_[v] /= factor;
        info.workShift_[v] /= factor;
        info.workLower_[v] *= factor;
        info.workUpper_[v] *= factor;
        info.workRange_[v] *= factor;
        info.workValue_[v] *= factor;
        info.workLowerShift_[v] *= factor;
        info.workUpperShift_[v] *= factor;
    };
    for (int iCol = 0; iCol < num_col; iCol++)
        scale_variable(static_cast<size_t>(iCol), col_scale[static_cast<size_t>(iCol)]);
    // Logicals scale with the row activity, which takes the inverse of the row factor: with a row
    // scale of 4, a logical value of 12 becomes 3.
    for (int iRow = 0; iRow < num_row; iRow++)
        scale_variable(static_cast<size_t>(num_col + iRow), 1.0 / row_scale[static_cast<size_t>(iRow)]);
    // The base arrays are ordered by basis position, not by variable, so the factor is that of
    // whichever variable is basic there; row i's own scale would be wrong as soon as another
    // variable occupies position i.
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const int variable = basis_.basicIndex_[i];
        const double factor = variable < num_col ? col_scale[static_cast<size_t>(variable)]
                                                 : 1.0 / row_scale[static_cast<size_t>(variable - num_col)];
        info.baseLower_[i] *= factor;
        info.baseUpper_[i] *= factor;
        info.baseValue_[i] *= factor;
    }
    simplex_in_scaled_space_ = false;
}

}  // namespace linh
