/*
 * Translates an LP into the form the interior point solver takes and translates its answers back.
 * On the way in, free rows are dropped, a row with two different finite bounds becomes an equation
 * with an extra slack column, and maximisation becomes minimisation by negating costs. On the way
 * back, both converters walk the original rows in order with two cursors, one over the kept rows
 * and one over the slack columns, undoing each step. Nothing records the mapping between the two
 * forms, so both directions must skip rows and number slacks by the same rules and from the same
 * LP.
 */
#include "solvers/linh/lp/HgIptConvert.h"

#include <limits>

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

// The free test has to come before the one-sided tests, because a row with bounds -inf and inf
// would otherwise pass as kLowerOnly. Bounds [3, inf] give kLowerOnly, [5, 5] kEquation and [2, 8]
// kRanged.
IptRowClass classifyRow(double lower, double upper) {
    if (lower == -kInf && upper == kInf) return IptRowClass::kFree;
    if (lower == upper) return IptRowClass::kEquation;
    if (upper == kInf) return IptRowClass::kLowerOnly;
    if (lower == -kInf) return IptRowClass::kUpperOnly;
    // Both bounds finite (or a contradictory infinite one) and different: a
    // row with lower above upper lands here too, and its slack's bounds make
    // the solver refuse the model as an invalid vector.
    return IptRowClass::kRanged;
}

bool isFreeRow(const HgLp& lp, std::size_t row) { return lp.row_lower_[row] == -kInf && lp.row_upper_[row] == kInf; }
// Picks out the rows whose value is held in a slack column. It must agree with the kRanged rows
// given a slack by fillInIptData, as it does whenever lower is below upper; otherwise the slack
// cursor of the converters would drift.
bool isBoxedRow(const HgLp& lp, std::size_t row) {
    return lp.row_lower_[row] != -kInf && lp.row_upper_[row] != kInf && lp.row_lower_[row] < lp.row_upper_[row];
}

// Resizing keeps old entries, so the callers must go on to write every column and row.
void resizeSolution(const HgLp& lp, HgSolution& solution) {
    solution.col_value.resize(static_cast<std::size_t>(lp.num_col_));
    solution.col_dual.resize(static_cast<std::size_t>(lp.num_col_));
    solution.row_value.resize(static_cast<std::size_t>(lp.num_row_));
    solution.row_dual.resize(static_cast<std::size_t>(lp.num_row_));
}

// Row activities A x from the first num_col entries of x.
std::vector<double> activities(const HgLp& lp, const std::vector<double>& x) {
    // Entries add up per row, so a row without nonzeros stays at 0. Slack columns beyond num_col
    // in x are ignored.
    std::vector<double> activity(static_cast<std::size_t>(lp.num_row_), 0.0);
    const HgSparseMatrix& matrix = lp.a_matrix_;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        for (int el = matrix.start_[ucol]; el < matrix.start_[ucol + 1]; el++) {
            const auto uel = static_cast<std::size_t>(el);
            activity[static_cast<std::size_t>(matrix.index_[uel])] += matrix.value_[uel] * x[ucol];
        }
    }
    return activity;
}

// The solver minimised the negated costs, so its duals carry the opposite sign to those of the
// original problem. Primal values are unaffected.
void negateDualsOfMaximisation(const HgLp& lp, HgSolution& solution) {
    if (lp.sense_ != ObjSense::kMaximize) return;
    for (double& dual : solution.col_dual) dual = -dual;
    for (double& dual : solution.row_dual) dual = -dual;
}
}  // namespace

IptRowClass rowClass(const HgLp& lp, int row) {
    const auto r = static_cast<std::size_t>(row);
    return classifyRow(lp.row_lower_[r], lp.row_upper_[r]);
}

// Handles an interior solution that has no basis. Bound duals arrive as separate lower and upper
// parts and are merged into one signed value: zl = 0 and zu = 2 give a column dual of -2.
HgStatus iptSolutionToHgSolution(const HgOptions& /*options*/, const HgLp& lp, const std::vector<double>& rhs,
                                 const std::vector<char>& /*constraint_type*/, int /*ipt_num_col*/, int ipt_num_row,
                                 const std::vector<double>& ipt_x, const std::vector<double>& ipt_slack,
                                 const std::vector<double>& ipt_y, const std::vector<double>& ipt_zl,
                                 const std::vector<double>& ipt_zu, HgSolution& solution) {
    resizeSolution(lp, solution);
    // Fewer solver rows than LP rows means that free rows were dropped, and the solver returns
    // nothing for those. Only then is the matrix product needed; otherwise the vector stays empty
    // and is not read.
    const std::vector<double> activity = ipt_num_row < lp.num_row_ ? activities(lp, ipt_x) : std::vector<double>();
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        solution.col_value[ucol] = ipt_x[ucol];
        solution.col_dual[ucol] = ipt_zl[ucol] - ipt_zu[ucol];
    }
    // k counts kept rows and b the slack columns, which start right after the LP's own columns.
    // Free rows advance neither. With 4 columns and rows free, boxed, lower-only, the boxed row
    // uses k = 0 and b = 4, the last row k = 1.
    std::size_t k = 0;
    auto b = static_cast<std::size_t>(lp.num_col_);
    for (int row = 0; row < lp.num_row_; row++) {
        const auto urow = static_cast<std::size_t>(row);
        if (isFreeRow(lp, urow)) {
            solution.row_value[urow] = activity[urow];
            solution.row_dual[urow] = 0;
            continue;
        }
        if (isBoxedRow(lp, urow)) {
            solution.row_value[urow] = ipt_x[b];
            // The slack has cost 0 and coefficient -1 in its row, so its reduced cost equals the
            // dual of that row.
            solution.row_dual[urow] = ipt_zl[b] - ipt_zu[b];
            b++;
        } else {
            // The slack is rhs minus activity: rhs 10 with slack 4 gives a row value of 6.
            solution.row_value[urow] = rhs[k] - ipt_slack[k];
            solution.row_dual[urow] = ipt_y[k];
        }
        k++;
    }
    negateDualsOfMaximisation(lp, solution);
    solution.value_valid = true;
    solution.dual_valid = true;
    return HgStatus::kOk;
}

// Converts a vertex solution together with its basis. On an unrecognised status it returns kError
// with the vectors partly written and the valid flags as they were on entry, so the caller must
// check the status before using either result.
HgStatus iptBasicSolutionToHgBasicSolution(const HgLogOptions& log_options, const HgLp& lp,
                                           const std::vector<double>& rhs, const std::vector<char>& constraint_type,
                                           const IptSolution& ipt, HgBasis& basis, HgSolution& solution) {
    resizeSolution(lp, solution);
    basis.col_status.resize(static_cast<std::size_t>(lp.num_col_));
    basis.row_status.resize(static_cast<std::size_t>(lp.num_row_));
    const bool form_activities = ipt.ipt_num_row < lp.num_row_;
    std::vector<double> activity;
    if (form_activities) activity = activities(lp, ipt.ipt_x);
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        const int code = ipt.ipt_col_status[ucol];
        solution.col_value[ucol] = ipt.ipt_x[ucol];
        solution.col_dual[ucol] = ipt.ipt_z[ucol];
        switch (code) {
            case kIptBasic:
                basis.col_status[ucol] = HgBasisStatus::kBasic;
                // Basic variables have zero reduced cost by definition, so any rounding residue
                // from the solver is replaced by an exact 0.
                solution.col_dual[ucol] = 0;
                break;
            case kIptNonbasicLower: basis.col_status[ucol] = HgBasisStatus::kLower; break;
            case kIptNonbasicUpper: basis.col_status[ucol] = HgBasisStatus::kUpper; break;
            case kIptNonbasicFree: basis.col_status[ucol] = HgBasisStatus::kZero; break;
            default:
                hgLogDev(log_options, HgLogType::kError,
                         "Error in IPM conversion: Unrecognised value ipt_col_status[%2d] = %d ", col, code);
                hgLogDev(log_options, HgLogType::kError, "Bounds [%11.4g, %11.4g]\n", lp.col_lower_[ucol],
                         lp.col_upper_[ucol]);
                hgLogDev(log_options, HgLogType::kError,
                         "Col %2d ipt_col_status[%2d] = %2d; x[%2d] = %11.4g; z[%2d] = %11.4g\n", col, col, code, col,
                         ipt.ipt_x[ucol], col, ipt.ipt_z[ucol]);
                hgLogUser(log_options, HgLogType::kError, "Unrecognised ipt_col_status value from IPM\n");
                return HgStatus::kError;
        }
    }
    int num_boxed_rows = 0;
    int num_boxed_rows_basic = 0;
    int num_boxed_row_slacks_basic = 0;
    std::size_t k = 0;
    auto b = static_cast<std::size_t>(lp.num_col_);
    for (int row = 0; row < lp.num_row_; row++) {
        const auto urow = static_cast<std::size_t>(row);
        // Shared exit for rows that cannot be mapped. It captures by reference, so it logs the
        // values of k and the row at the point of failure.
        auto rowFailure = [&]() {
            hgLogDev(log_options, HgLogType::kError, "Bounds [%11.4g, %11.4g]\n", lp.row_lower_[urow],
                     lp.row_upper_[urow]);
            hgLogDev(log_options, HgLogType::kError,
                     "Row %2d ipt_row_status[%2d] = %2d; s[%2d] = %11.4g; y[%2d] = %11.4g\n", row, static_cast<int>(k),
                     ipt.ipt_row_status[k], static_cast<int>(k), ipt.ipt_slack[k], static_cast<int>(k), ipt.ipt_y[k]);
            hgLogUser(log_options, HgLogType::kError, "Unrecognised ipt_row_status value from IPM2\n");
            return HgStatus::kError;
        };
        if (isFreeRow(lp, urow)) {
            // A basis needs as many basic variables as rows. The solver's basis covers only the
            // kept rows, so each dropped row supplies its own: with 3 rows of which 1 is free, 2
            // basics come from the solver and 1 from here.
            basis.row_status[urow] = HgBasisStatus::kBasic;
            solution.row_value[urow] = activity[urow];
            solution.row_dual[urow] = 0;
            continue;
        }
        if (isBoxedRow(lp, urow)) {
            solution.row_value[urow] = ipt.ipt_x[b];
            if (ipt.ipt_row_status[k] == kIptBasic) {
                basis.row_status[urow] = HgBasisStatus::kBasic;
                solution.row_dual[urow] = 0;
                num_boxed_rows_basic++;
            } else {
                // The row's real bounds sit on the slack column, as the solver's row is just an
                // equation with rhs 0. The slack's status therefore tells which bound is active,
                // and its reduced cost is the row dual.
                solution.row_dual[urow] = ipt.ipt_z[b];
                const int code = ipt.ipt_col_status[b];
                if (code == kIptNonbasicUpper) {
                    basis.row_status[urow] = HgBasisStatus::kUpper;
                } else if (code == kIptNonbasicLower) {
                    basis.row_status[urow] = HgBasisStatus::kLower;
                } else if (code == kIptBasic) {
                    basis.row_status[urow] = HgBasisStatus::kBasic;
                    solution.row_dual[urow] = 0;
                    num_boxed_row_slacks_basic++;
                } else {
                    hgLogDev(log_options, HgLogType::kError,
                             "Error in IPM conversion: Row %2d (IPM row %2d) has unrecognised value "
                             "ipt_col_status[%2d] = %d ",
                             row, static_cast<int>(k), static_cast<int>(b), code);
                    return rowFailure();
                }
            }
            num_boxed_rows++;
            b++;
        } else {
            solution.row_value[urow] = rhs[k] - ipt.ipt_slack[k];
            if (ipt.ipt_row_status[k] == kIptBasic) {
                basis.row_status[urow] = HgBasisStatus::kBasic;
                solution.row_dual[urow] = 0;
            } else {
                solution.row_dual[urow] = ipt.ipt_y[k];
                const char type = constraint_type[k];
                // A nonbasic one-sided row can only rest on its finite bound, which is the upper
                // one for '<' and the lower one for '>'.
                if (type == '<') {
                    basis.row_status[urow] = HgBasisStatus::kUpper;
                } else if (type == '>') {
                    basis.row_status[urow] = HgBasisStatus::kLower;
                } else if (type == '=') {
                    // Both bounds coincide, so the sign of the dual picks the side: y = -2 gives
                    // kUpper, y = 0 or 3 gives kLower. The sign is taken in the solver's
                    // minimisation sense, before the duals are negated for a maximisation.
                    basis.row_status[urow] = ipt.ipt_y[k] < 0 ? HgBasisStatus::kUpper : HgBasisStatus::kLower;
                } else {
                    hgLogDev(log_options, HgLogType::kError,
                             "Error in IPM conversion: Row %2d: cannot handle constraint_type[%2d] = %d ", row,
                             static_cast<int>(k), static_cast<int>(type));
                    return rowFailure();
                }
            }
        }
        k++;
    }
    // Must follow the row loop, which reads the solver's own signs.
    negateDualsOfMaximisation(lp, solution);
    if (num_boxed_rows > 0)
        hgLogDev(log_options, HgLogType::kInfo, "Of %d boxed rows: %d are basic and %d have basic slacks\n",
                 num_boxed_rows, num_boxed_rows_basic, num_boxed_row_slacks_basic);
    // Set only once both loops have finished, so a failed conversion does not mark its partial
    // results as valid.
    solution.value_valid = true;
    solution.dual_valid = true;
    basis.valid = true;
    basis.useful = true;
    return HgStatus::kOk;
}

// Appends one entry per kept row in LP row order, so both vectors must be empty on entry for index
// k to mean the k-th kept row.
void fillInRhsAndConstraints(const HgLp& lp, std::vector<double>& rhs, std::vector<char>& constraint_type) {
    for (int row = 0; row < lp.num_row_; row++) {
        const auto r = static_cast<std::size_t>(row);
        switch (rowClass(lp, row)) {
            case IptRowClass::kFree: break;
            case IptRowClass::kLowerOnly:
                rhs.push_back(lp.row_lower_[r]);
                constraint_type.push_back('>');
                break;
            case IptRowClass::kUpperOnly:
                rhs.push_back(lp.row_upper_[r]);
                constraint_type.push_back('<');
                break;
            case IptRowClass::kEquation:
                rhs.push_back(lp.row_upper_[r]);
                constraint_type.push_back('=');
                break;
            case IptRowClass::kRanged:
                // A row 2 <= a x <= 8 is passed as a x - s = 0, with 2 <= s <= 8 held as bounds on
                // the slack column.
                rhs.push_back(0);
                constraint_type.push_back('=');
                break;
        }
    }
}

// Builds the whole solver model. Ai, Ax, obj, rhs and constraint_type are appended to without
// being cleared, so they must arrive empty.
void fillInIptData(const HgLp& lp, int& num_col, int& num_row, double& offset, std::vector<double>& obj,
                   std::vector<double>& col_lb, std::vector<double>& col_ub, std::vector<int>& Ap, std::vector<int>& Ai,
                   std::vector<double>& Ax, std::vector<double>& rhs, std::vector<char>& constraint_type) {
    const int n = lp.num_col_, m = lp.num_row_;
    // row_map takes an LP row to its solver row, with -1 for dropped rows. Rows free, ranged,
    // lower-only map to -1, 0, 1 and leave num_row at 2.
    std::vector<int> ranged_rows, row_map(static_cast<std::size_t>(m), -1);
    int kept = 0;
    for (int row = 0; row < m; row++) {
        const IptRowClass c = rowClass(lp, row);
        if (c == IptRowClass::kFree) continue;
        if (c == IptRowClass::kRanged) ranged_rows.push_back(row);
        row_map[static_cast<std::size_t>(row)] = kept++;
    }
    fillInRhsAndConstraints(lp, rhs, constraint_type);
    num_row = kept;
    num_col = n + static_cast<int>(ranged_rows.size());

    const HgSparseMatrix& a = lp.a_matrix_;
    // Column starts have one entry more than there are columns: a leading 0, then the running
    // entry count after each column. A column whose entries all lie in free rows just repeats the
    // previous start.
    Ap.assign(1, 0);
    for (int col = 0; col < n; col++) {
        const auto c = static_cast<std::size_t>(col);
        for (int el = a.start_[c]; el < a.start_[c + 1]; el++) {
            const auto e = static_cast<std::size_t>(el);
            const int mapped = row_map[static_cast<std::size_t>(a.index_[e])];
            if (mapped < 0) continue;
            Ai.push_back(mapped);
            Ax.push_back(a.value_[e]);
        }
        Ap.push_back(static_cast<int>(Ai.size()));
    }
    // One slack column per ranged row, in ascending row order; the converters' slack cursor relies
    // on that order. With 4 LP columns and ranged rows 1 and 5, their slacks are columns 4 and 5.
    for (int row : ranged_rows) {
        Ai.push_back(row_map[static_cast<std::size_t>(row)]);
        Ax.push_back(-1.0);
        Ap.push_back(static_cast<int>(Ai.size()));
    }

    // Maximising c x is the same as minimising -c x, so the offset and costs are both negated:
    // costs 3 and -1 become -3 and 1.
    const double sense = lp.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    col_lb.assign(lp.col_lower_.begin(), lp.col_lower_.end());
    col_ub.assign(lp.col_upper_.begin(), lp.col_upper_.end());
    // Must visit the ranged rows in the same order as the matrix loop above, so that each slack
    // gets the bounds of its own row.
    for (int row : ranged_rows) {
        col_lb.push_back(lp.row_lower_[static_cast<std::size_t>(row)]);
        col_ub.push_back(lp.row_upper_[static_cast<std::size_t>(row)]);
    }
    offset = sense * lp.offset_;
    for (double cost : lp.col_cost_) obj.push_back(sense * cost);
    // Pads the objective with zeros for the slack columns, which must not affect the cost.
    obj.resize(static_cast<std::size_t>(num_col), 0.0);
}

}  // namespace linh
