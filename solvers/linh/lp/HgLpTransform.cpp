/*
 * Reshapes an LP and logs how far presolve shrank it. Semi-continuous and semi-integer columns are
 * replaced by ordinary columns, each tied to a new binary column by two new rows, and a valid
 * solution is moved along so that its row values stay consistent. Rows with a single entry are
 * folded into column bounds and dropped, after which the matrix is rebuilt column by column. The
 * size report and the semi transform read start_ as column starts, so they need a column-wise
 * matrix.
 */
#include <algorithm>
#include <limits>

#include "core/base/integer_bounds.h"

#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

bool isSemi(HgVarType type) { return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger; }

// The difference is after minus before, so a reduction prints as a negative number, and the
// percentage is the share that remains. For example, 200 rows cut to 50 print 200, -150, 50 and
// 25.0 %.
void reportReduction(const HgLogOptions& log_options, const char* format, int before, int after) {
    const float percent = static_cast<float>(after) * 100.0f / static_cast<float>(before);
    hgLogUser(log_options, HgLogType::kInfo, format, before, after - before, after, static_cast<double>(percent));
}
}  // namespace

void reportPresolveReductions(const HgLogOptions& log_options, HgPresolveStatus presolve_status, const HgLp& lp,
                              const HgLp& presolve_lp, const std::string& name) {
    const int num_row = lp.num_row_;
    const int num_col = lp.num_col_;
    // The last column start doubles as the entry count.
    const int num_nz = lp.a_matrix_.start_[static_cast<std::size_t>(num_col)];
    int reduced_row = 0;
    int reduced_col = 0;
    int reduced_nz = 0;
    const char* tag = "";
    switch (presolve_status) {
        case HgPresolveStatus::kNotReduced:
            // The original sizes serve as the reduced ones, so presolve_lp is not read for this
            // status.
            reduced_row = num_row;
            reduced_col = num_col;
            reduced_nz = num_nz;
            tag = "- Not reduced";
            break;
        case HgPresolveStatus::kReduced:
        case HgPresolveStatus::kTimeout:
            reduced_row = presolve_lp.num_row_;
            reduced_col = presolve_lp.num_col_;
            reduced_nz = presolve_lp.a_matrix_.start_[static_cast<std::size_t>(presolve_lp.num_col_)];
            tag = presolve_status == HgPresolveStatus::kTimeout ? "- Timeout" : "";
            break;
        // The reduced counts keep their initial zeros for this status.
        case HgPresolveStatus::kReducedToEmpty: tag = "- Reduced to empty"; break;
        // Other statuses leave before the header line, so nothing is logged for them.
        default: return;
    }
    hgLogUser(log_options, HgLogType::kInfo,
              " Presolve ended : orig model |      diff |(=) reduced model | compression %s  { %s }", tag,
              name.c_str());
    reportReduction(log_options, "     rows       : %10d | %9d | %16d | %5.1f %%", num_row, reduced_row);
    reportReduction(log_options, "     columns    : %10d | %9d | %16d | %5.1f %%", num_col, reduced_col);
    reportReduction(log_options, "     A nonzeros : %10d | %9d | %16d | %5.1f %%", num_nz, reduced_nz);
}

// A semi column x with limits lower and upper gets a binary y and the rows x - lower * y >= 0 and
// x - upper * y <= 0, while its own lower bound drops to 0. With limits 2 and 10, y = 1 gives 2 <=
// x <= 10 and y = 0 forces x = 0. The LP is edited as a copy, but solution is changed in place.
HgLp withoutSemiVariables(const HgLp& lp_in, HgSolution& solution, double primal_feasibility_tolerance,
                          double integer_tolerance) {
    HgLp lp = lp_in;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    int num_semi = 0;
    for (int col = 0; col < num_col; col++)
        if (isSemi(lp.integrality_[static_cast<std::size_t>(col)])) num_semi++;
    // Without semi columns the plain copy goes back and solution stays as it was.
    if (num_semi == 0) return lp;
    HgSparseMatrix& matrix = lp.a_matrix_;
    std::vector<int>& start = matrix.start_;
    std::vector<int>& index = matrix.index_;
    std::vector<double>& value = matrix.value_;
    const int num_nz = start[static_cast<std::size_t>(num_col)];
    // This makes room only for the two extra entries in each existing semi column. The binary
    // columns append two entries each later, for num_nz + 4 * num_semi in total.
    const int new_num_nz = num_nz + 2 * num_semi;
    index.resize(static_cast<std::size_t>(new_num_nz));
    value.resize(static_cast<std::size_t>(new_num_nz));
    // Walk the columns from last to first so that every semi column ends with two free slots for its new rows.
    int semi_seen = num_semi;
    int to_el = new_num_nz;
    start[static_cast<std::size_t>(num_col)] = new_num_nz;
    for (int col = num_col - 1; col >= 0; col--) {
        const auto ucol = static_cast<std::size_t>(col);
        if (isSemi(lp.integrality_[ucol])) {
            semi_seen--;
            // semi_seen is now the number of semi columns further left, so this row pair agrees
            // with the one the forward loop derives from semi. With 3 rows and 2 semi columns, the
            // last semi column gets rows 5 and 6, the first one rows 3 and 4.
            const int row = num_row + 2 * semi_seen;
            to_el--;
            index[static_cast<std::size_t>(to_el)] = row + 1;
            value[static_cast<std::size_t>(to_el)] = 1.0;
            to_el--;
            index[static_cast<std::size_t>(to_el)] = row;
            value[static_cast<std::size_t>(to_el)] = 1.0;
        }
        // The old extent must come from lp_in, because the start of the column to the right has
        // already been overwritten in the copy.
        const int from_begin = lp_in.a_matrix_.start_[ucol];
        for (int el = lp_in.a_matrix_.start_[ucol + 1] - 1; el >= from_begin; el--) {
            to_el--;
            index[static_cast<std::size_t>(to_el)] = lp_in.a_matrix_.index_[static_cast<std::size_t>(el)];
            value[static_cast<std::size_t>(to_el)] = lp_in.a_matrix_.value_[static_cast<std::size_t>(el)];
        }
        start[ucol] = to_el;
    }
    // The new row slots must exist before the loop below assigns them by row number.
    if (solution.value_valid)
        solution.row_value.resize(solution.row_value.size() + 2 * static_cast<std::size_t>(num_semi), 0);
    const bool have_col_names = !lp.col_names_.empty();
    const bool have_row_names = !lp.row_names_.empty();
    int semi = 0;
    for (int col = 0; col < num_col; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        if (!isSemi(lp.integrality_[ucol])) continue;
        double lower = lp.col_lower_[ucol];
        double upper = lp.col_upper_[ucol];
        if (lp.integrality_[ucol] == HgVarType::kSemiInteger) {
            // A semi-integer column's limits follow the integer columns' rule.
            lower = zb::integer_lower_bound(lower, integer_tolerance);
            upper = zb::integer_upper_bound(upper, integer_tolerance);
            // Only the upper limit is stored back: the column's lower bound becomes 0 below, and
            // the rounded lower limit survives as a coefficient of the binary.
            lp.col_upper_[ucol] = upper;
        }
        const int row = num_row + 2 * semi;
        lp.col_cost_.push_back(0);
        lp.col_lower_.push_back(0);
        lp.col_upper_.push_back(1);
        lp.row_lower_.push_back(0);
        lp.row_upper_.push_back(kInf);
        if (have_col_names) lp.col_names_.push_back("semi_binary_" + std::to_string(semi));
        if (have_row_names) lp.row_names_.push_back("semi_lb_" + std::to_string(semi));
        // The arrays end at the last finished column, so this entry and the one for row + 1 form
        // the binary's column, which the new start then closes.
        index.push_back(row);
        value.push_back(-lower);
        if (solution.value_valid) {
            const double x_value = solution.col_value[ucol];
            double x = 0;
            double y = 0;
            // A value at or below the tolerance, negative ones included, switches the column off
            // with x = 0 and y = 0. A larger value switches it on and is lifted to lower if it
            // falls short: with lower 2, a value of 1.5 becomes x = 2 and y = 1.
            if (x_value > primal_feasibility_tolerance) {
                x = std::max(x_value, lower);
                y = 1;
            }
            if (x != x_value) {
                // Rows containing the column move by coefficient times shift. The column already
                // has its entries in the two new rows, so those change as well, but the
                // assignments after this block overwrite them.
                for (int el = start[ucol]; el < start[ucol + 1]; el++)
                    solution.row_value[static_cast<std::size_t>(index[static_cast<std::size_t>(el)])] +=
                        value[static_cast<std::size_t>(el)] * (x - x_value);
                solution.col_value[ucol] = x;
            }
            solution.row_value[static_cast<std::size_t>(row)] = x - lower * y;
            solution.row_value[static_cast<std::size_t>(row) + 1] = x - upper * y;
            solution.col_value.push_back(y);
        }
        lp.row_lower_.push_back(-kInf);
        lp.row_upper_.push_back(0);
        if (have_row_names) lp.row_names_.push_back("semi_ub_" + std::to_string(semi));
        index.push_back(row + 1);
        value.push_back(-upper);
        start.push_back(static_cast<int>(index.size()));
        lp.integrality_.push_back(HgVarType::kInteger);
        // The type may change only after the semi-integer test above has read it. The loop bound
        // is the old column count, so the appended binaries are not visited.
        lp.integrality_[ucol] =
            lp.integrality_[ucol] == HgVarType::kSemiContinuous ? HgVarType::kContinuous : HgVarType::kInteger;
        lp.col_lower_[ucol] = 0;
        semi++;
    }
    lp.num_col_ += num_semi;
    lp.num_row_ += 2 * num_semi;
    matrix.num_col_ = lp.num_col_;
    matrix.num_row_ = lp.num_row_;
    lp.mods_.clear();
    return lp;
}

// A row with one entry a on column x limits x alone, so its range divided by a can replace it.
// Taking max and min keeps tighter existing bounds and lets several such rows on one column
// combine. Rows without entries are kept.
void removeRowsOfCountOne(const HgLogOptions& log_options, HgLp& lp) {
    HgSparseMatrix row_wise;
    // The row-wise copy gives each row's count directly and stays intact while lp.a_matrix_ is
    // rebuilt.
    row_wise.createRowwise(lp.a_matrix_);
    const int num_row = lp.num_row_;
    const bool have_names = !lp.row_names_.empty();
    std::vector<int> kept_start = {0};
    std::vector<int> kept_index;
    std::vector<double> kept_value;
    int num_kept = 0;
    int num_removed = 0;
    for (int row = 0; row < num_row; row++) {
        const auto urow = static_cast<std::size_t>(row);
        const int begin = row_wise.start_[urow];
        const int end = row_wise.start_[urow + 1];
        if (end - begin == 1) {
            const auto ucol = static_cast<std::size_t>(row_wise.index_[static_cast<std::size_t>(begin)]);
            const double a = row_wise.value_[static_cast<std::size_t>(begin)];
            const double row_lower = lp.row_lower_[urow];
            const double row_upper = lp.row_upper_[urow];
            if (a > 0) {
                // An infinite side sets no limit and is skipped. With a = 2 and the row range [4,
                // 10], x is held to [2, 5].
                if (row_lower != -kInf) lp.col_lower_[ucol] = std::max(lp.col_lower_[ucol], row_lower / a);
                if (row_upper != kInf) lp.col_upper_[ucol] = std::min(lp.col_upper_[ucol], row_upper / a);
            } else {
                // Dividing by a negative number swaps the sides: a = -2 with the range [4, 10]
                // gives the upper bound -2 and the lower bound -5.
                if (row_lower != -kInf) lp.col_upper_[ucol] = std::min(lp.col_upper_[ucol], row_lower / a);
                if (row_upper != kInf) lp.col_lower_[ucol] = std::max(lp.col_lower_[ucol], row_upper / a);
            }
            num_removed++;
            continue;
        }
        // Kept rows slide down in place. num_kept never exceeds row, so no row is overwritten
        // before it has been read.
        const auto to = static_cast<std::size_t>(num_kept);
        lp.row_lower_[to] = lp.row_lower_[urow];
        lp.row_upper_[to] = lp.row_upper_[urow];
        if (have_names) lp.row_names_[to] = lp.row_names_[urow];
        for (int el = begin; el < end; el++) {
            kept_index.push_back(row_wise.index_[static_cast<std::size_t>(el)]);
            kept_value.push_back(row_wise.value_[static_cast<std::size_t>(el)]);
        }
        kept_start.push_back(static_cast<int>(kept_index.size()));
        num_kept++;
    }
    lp.num_row_ = num_kept;
    lp.row_lower_.resize(static_cast<std::size_t>(num_kept));
    lp.row_upper_.resize(static_cast<std::size_t>(num_kept));
    if (have_names) lp.row_names_.resize(static_cast<std::size_t>(num_kept));
    // Rebuild the column-wise arrays from the kept rows; the row numbers are the kept positions.
    const int num_col = lp.num_col_;
    std::vector<int> col_count(static_cast<std::size_t>(num_col), 0);
    for (int col : kept_index) col_count[static_cast<std::size_t>(col)]++;
    std::vector<int>& start = lp.a_matrix_.start_;
    // A running sum turns counts into starts: counts of 2, 0 and 1 give starts 0, 2, 2, 3.
    start.assign(static_cast<std::size_t>(num_col) + 1, 0);
    for (int col = 0; col < num_col; col++)
        start[static_cast<std::size_t>(col) + 1] =
            start[static_cast<std::size_t>(col)] + col_count[static_cast<std::size_t>(col)];
    // next tracks the free slot in each column while start stays unchanged. Rows are visited in
    // rising order, so the row indices within a column come out sorted.
    std::vector<int> next(start.begin(), start.end() - 1);
    lp.a_matrix_.index_.assign(kept_index.size(), 0);
    lp.a_matrix_.value_.assign(kept_value.size(), 0);
    for (int row = 0; row < num_kept; row++) {
        for (int el = kept_start[static_cast<std::size_t>(row)]; el < kept_start[static_cast<std::size_t>(row) + 1];
             el++) {
            const auto col = static_cast<std::size_t>(kept_index[static_cast<std::size_t>(el)]);
            const auto to = static_cast<std::size_t>(next[col]++);
            lp.a_matrix_.index_[to] = row;
            lp.a_matrix_.value_[to] = kept_value[static_cast<std::size_t>(el)];
        }
    }
    hgLogUser(log_options, HgLogType::kWarning, "Removed %d rows of count 1\n", num_removed);
}

}  // namespace linh
