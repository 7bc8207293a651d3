/*
 * Measures how well a point fits an LP and checks that solutions, bases and user arrays have a
 * usable shape. Row activity is computed in two ways: plain sums of the given column values, used
 * to test the row values a solution states, and sums over settled column values, which the shared
 * row rule judges against the row bounds. The full assessment combines both with per-column bound
 * and integrality checks, logs the violations and returns three flags. The remaining helpers
 * compute column duals, bring a matrix or column type into the form the row rule takes, or reset
 * status fields.
 */
#include "solvers/linh/lp/HgLpUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/row_rule.h"
#include "solvers/linh/lp/HgLpSolverObject.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

bool isIntegerLike(HgVarType type) { return type == HgVarType::kInteger || type == HgVarType::kSemiInteger; }

// Types count only when integrality_ has one entry per column; otherwise the column is settled as
// a continuous one. Semi-integer columns are settled as integers too.
zb::math::settled_value settleColumn(const HgLp& lp, std::size_t j, double x) {
    const bool integral =
        lp.integrality_.size() == static_cast<std::size_t>(lp.num_col_) && isIntegerLike(lp.integrality_[j]);
    return zb::math::settle(x, integral, lp.col_lower_[j], lp.col_upper_[j]);
}

namespace {
bool isSemi(HgVarType type) { return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger; }

// Rounds to the nearest integer, halves away from zero.
double roundHalfAway(double value) {
    const double sign = std::signbit(value) ? -1.0 : 1.0;
    // The constant is the largest double below 0.5. Adding 0.5 itself to 0.49999999999999994 would
    // round up to 1, whereas this sum stays below 1 and truncates to 0. An exact half still moves
    // outward: 2.5 gives 3 and -2.5 gives -3.
    return std::trunc(value + sign * 0.49999999999999994);
}

// A count, maximum and sum of one kind of violation; a warning is logged when a counted value more than doubles
// the largest seen so far.
struct ViolationTally {
    // Only violations beyond the tolerance are counted here, while max and sum also take in
    // smaller ones, so num can be 0 beside a nonzero sum.
    int num = 0;
    double max = 0;
    double sum = 0;
};
}  // namespace

// Walks the matrix by column and adds each product to its row's sum. A col_value of the wrong
// length or a matrix that is not column-wise returns kError and leaves row_value untouched.
HgStatus calculateRowValuesQuad(const HgLp& lp, const std::vector<double>& col_value, std::vector<double>& row_value,
                                int report_row) {
    if (static_cast<int>(col_value.size()) != lp.num_col_ || !lp.a_matrix_.isColwise()) return HgStatus::kError;
    const HgSparseMatrix& matrix = lp.a_matrix_;
    // The sums stay in HgCDouble until every column has been added and are rounded to double once
    // at the end, so rounding error does not build up at each addition.
    std::vector<HgCDouble> row_sum(static_cast<std::size_t>(lp.num_row_), HgCDouble(0.0));
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        for (int k = matrix.start_[ucol]; k < matrix.start_[ucol + 1]; k++) {
            const auto uk = static_cast<std::size_t>(k);
            const int row = matrix.index_[uk];
            HgCDouble& sum = row_sum[static_cast<std::size_t>(row)];
            sum += col_value[ucol] * matrix.value_[uk];
            // A report_row that matches no row index, such as a negative one, turns this tracing
            // off.
            if (row == report_row)
                hgLogLine(inner_log_i,
                          hgFormatToString("calculateRowValuesQuad: Row %d becomes %g due to contribution of "
                                           "col_value[%d] = %g",
                                           row, static_cast<double>(sum), col, col_value[ucol])
                              .c_str());
        }
    }
    row_value.resize(static_cast<std::size_t>(lp.num_row_));
    for (std::size_t row = 0; row < row_sum.size(); row++) row_value[row] = static_cast<double>(row_sum[row]);
    return HgStatus::kOk;
}

// Replaces the solution's stated row values with ones computed from its column values; on kError
// the stated ones remain.
HgStatus calculateRowValuesQuad(const HgLp& lp, HgSolution& solution, int report_row) {
    return calculateRowValuesQuad(lp, solution.col_value, solution.row_value, report_row);
}

// Works for either matrix orientation. Unlike calculateRowValuesQuad, it accepts a col_value of a
// different length: surplus values are ignored and columns without a value add nothing to the
// sums.
void calculateRowSums(const HgLp& lp, const std::vector<double>& col_value, std::vector<zb::math::row_sum>& sums) {
    const auto rows = static_cast<std::size_t>(lp.num_row_);
    sums.assign(rows, zb::math::row_sum());
    const auto cols = static_cast<std::size_t>(lp.num_col_);
    // The settled columns: integer ones at their nearest integers, and the
    // columns fixed by their bounds.
    std::vector<zb::math::settled_value> value(std::min(cols, col_value.size()));
    // Each column is settled once up front, so all its entries use the same settled value.
    for (std::size_t j = 0; j < value.size(); ++j) value[j] = settleColumn(lp, j, col_value[j]);
    const HgSparseMatrix& matrix = lp.a_matrix_;
    const bool colwise = matrix.isColwise();
    const int vectors = colwise ? lp.num_col_ : lp.num_row_;
    for (int v = 0; v < vectors; ++v) {
        const auto uv = static_cast<std::size_t>(v);
        for (int k = matrix.start_[uv]; k < matrix.start_[uv + 1]; ++k) {
            const auto uk = static_cast<std::size_t>(k);
            const auto other = static_cast<std::size_t>(matrix.index_[uk]);
            // The outer index is the column in a column-wise matrix and the row in a row-wise one;
            // the stored index is the other of the two.
            const std::size_t row = colwise ? other : uv;
            const std::size_t col = colwise ? uv : other;
            if (col >= value.size()) continue;
            sums[row].add(matrix.value_[uk], value[col]);
        }
    }
}

// Fills the primal infeasibility fields of info from scratch. Columns are tested against their
// bounds at the values given, while rows are judged at the settled values, so an integer column
// slightly off its integer does not by itself disturb a row. The distance to the nearest integer
// is not counted here.
void countMipPrimalInfeasibilities(const HgLp& lp, const std::vector<double>& col_value, double tolerance,
                                   HgInfo& info) {
    info.num_primal_infeasibilities = 0;
    info.max_primal_infeasibility = 0;
    info.sum_primal_infeasibilities = 0;
    const auto record = [&](double violation, double limit) {
        if (!(violation > limit)) return;
        ++info.num_primal_infeasibilities;
        info.max_primal_infeasibility = std::max(info.max_primal_infeasibility, violation);
        info.sum_primal_infeasibilities += violation;
    };
    const bool typed = lp.integrality_.size() == static_cast<std::size_t>(lp.num_col_);
    for (std::size_t j = 0; j < static_cast<std::size_t>(lp.num_col_) && j < col_value.size(); ++j) {
        const double value = col_value[j];
        const HgVarType type = typed ? lp.integrality_[j] : HgVarType::kContinuous;
        const bool semi = type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger;
        // Zero is allowed for a semi column even when its lower bound is positive. With bounds [2,
        // 10], a value of 0 is skipped, but 0.5 is recorded as a violation of 1.5.
        if (semi && std::fabs(value) <= tolerance) continue;
        record(std::max(lp.col_lower_[j] - value, value - lp.col_upper_[j]), tolerance);
    }
    std::vector<zb::math::row_sum> sums;
    calculateRowSums(lp, col_value, sums);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const zb::math::row_judgement j = zb::math::judge_row(sums[i], lp.row_lower_[i], lp.row_upper_[i], tolerance);
        // judge_row has already been given the tolerance, so the limit here is 0. An excess that
        // is not a number is recorded as kHgInf, which makes the row count and keeps the sum from
        // turning into NaN.
        if (j.broken) record(std::isnan(j.excess) ? kHgInf : std::fabs(j.excess), 0.0);
    }
    info.primal_solution_status =
        info.num_primal_infeasibilities == 0 ? kSolutionStatusFeasible : kSolutionStatusInfeasible;
}

// The returned reference points either into lp or at copy, so both must outlive its use. copy is
// filled only when a conversion is needed, which spares copying a matrix that is already
// column-wise.
const HgSparseMatrix& colwiseMatrix(const HgLp& lp, HgSparseMatrix& copy) {
    if (lp.a_matrix_.isColwise()) return lp.a_matrix_;
    copy = lp.a_matrix_;
    copy.ensureColwise();
    return copy;
}

zb::math::column_kind columnKind(const HgLp& lp, std::size_t j) {
    // An integrality_ of any other length means untyped columns, the same reading as in
    // settleColumn.
    if (lp.integrality_.size() != static_cast<std::size_t>(lp.num_col_)) return zb::math::column_kind::continuous;
    switch (lp.integrality_[j]) {
        case HgVarType::kInteger: return zb::math::column_kind::integer;
        case HgVarType::kSemiContinuous: return zb::math::column_kind::semi_continuous;
        case HgVarType::kSemiInteger: return zb::math::column_kind::semi_integer;
        case HgVarType::kContinuous:
        // Implicit integers are passed on as continuous, so the row rule is not asked to hold them
        // to integers.
        case HgVarType::kImplicitInteger: break;
    }
    return zb::math::column_kind::continuous;
}

// Hands the whole judgement to point_holds after building the column-wise view and the column
// kinds it takes. A point of the wrong length fails at once.
bool pointHoldsByRowRule(const HgLp& lp, const std::vector<double>& x, double tolerance) {
    if (x.size() != static_cast<std::size_t>(lp.num_col_)) return false;
    // Declared at function scope because matrix may refer to it until point_holds returns.
    HgSparseMatrix copy;
    const HgSparseMatrix& matrix = colwiseMatrix(lp, copy);
    std::vector<zb::math::column_kind> kinds(static_cast<std::size_t>(lp.num_col_));
    for (std::size_t j = 0; j < kinds.size(); ++j) kinds[j] = columnKind(lp, j);
    const zb::math::column_model model{matrix.start_, matrix.index_, matrix.value_, lp.col_lower_,
                                       lp.col_upper_, lp.row_lower_, lp.row_upper_};
    return zb::math::point_holds(model, x, tolerance, kinds);
}

// Computes each column dual as the cost plus the sum of row dual times coefficient. With cost 3
// and a single entry -1 in a row whose dual is 2, the result is 3 - 2 = 1. A row_dual of the wrong
// length or a matrix that is not column-wise returns kError before col_dual is resized.
HgStatus calculateColDualsQuad(const HgLp& lp, HgSolution& solution) {
    if (static_cast<int>(solution.row_dual.size()) != lp.num_row_ || !lp.a_matrix_.isColwise()) return HgStatus::kError;
    const HgSparseMatrix& matrix = lp.a_matrix_;
    solution.col_dual.resize(static_cast<std::size_t>(lp.num_col_));
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        HgCDouble sum(0.0);
        for (int k = matrix.start_[ucol]; k < matrix.start_[ucol + 1]; k++) {
            const auto uk = static_cast<std::size_t>(k);
            sum += solution.row_dual[static_cast<std::size_t>(matrix.index_[uk])] * matrix.value_[uk];
        }
        sum += lp.col_cost_[ucol];
        solution.col_dual[ucol] = static_cast<double>(sum);
    }
    return HgStatus::kOk;
}

void assessColPrimalSolution(const HgOptions& options, double value, double lower, double upper, HgVarType type,
                             double& col_infeasibility, double& integer_infeasibility) {
    const double tolerance = options.primal_feasibility_tolerance;
    col_infeasibility = 0;
    // Within the tolerance the violation is reported as 0; beyond it, the full distance to the
    // bound is reported. With lower 1 and tolerance 0.1, a value of 0.95 gives 0 and 0.8 gives
    // 0.2.
    if (value < lower - tolerance)
        col_infeasibility = lower - value;
    else if (value > upper + tolerance)
        col_infeasibility = value - upper;
    integer_infeasibility = isIntegerLike(type) ? std::fabs(value - roundHalfAway(value)) : 0;
    // A semi column outside its bounds may still be at its allowed zero, which clears the
    // violation. A value in the gap below lower is also a failure of the on-off choice, so it
    // raises the integer violation as well: with bounds [2, 10], 1.5 gives at least 0.5 for both.
    // A value above upper stays a plain bound violation.
    if (isSemi(type) && col_infeasibility > 0) {
        if (std::fabs(value) <= options.mip_feasibility_tolerance)
            col_infeasibility = 0;
        else if (value < upper)
            integer_infeasibility = std::max(integer_infeasibility, col_infeasibility);
    }
}

// Sets valid when the stated row values match the computed ones, integral when the integer checks
// pass as well, and feasible when bounds and rows hold too. kOk needs all three, kWarning means
// the assessment ran but something failed, and kError leaves all three flags false.
HgStatus assessLpPrimalSolution(const std::string& message, const HgOptions& options, const HgLp& lp,
                                const HgSolution& solution, bool& valid, bool& integral, bool& feasible) {
    valid = false;
    integral = false;
    feasible = false;
    const HgLogOptions& log_options = options.log_options;
    const bool is_mip = lp.isMip();
    // A MIP has its column and row violations counted against the MIP tolerance, an LP against the
    // primal one.
    const double tolerance = is_mip ? options.mip_feasibility_tolerance : options.primal_feasibility_tolerance;
    hgLogUser(log_options, HgLogType::kInfo, "%sAssessing feasibility of %s tolerance of %.4f\n", message.c_str(),
              is_mip ? "MIP using primal feasibility and integrality" : "LP using primal feasibility", tolerance);
    if (!solution.value_valid) return HgStatus::kError;
    // Names are shown only when there is one for each column, so suffix can index them directly;
    // the row names follow the same rule.
    const bool have_col_names = static_cast<int>(lp.col_names_.size()) == lp.num_col_ && lp.num_col_ > 0;
    const bool have_row_names = static_cast<int>(lp.row_names_.size()) == lp.num_row_ && lp.num_row_ > 0;
    auto suffix = [](bool have_names, const std::vector<std::string>& names, int index) {
        return have_names ? " (" + names[static_cast<std::size_t>(index)] + ")" : std::string();
    };
    ViolationTally col_tally;
    ViolationTally integer_tally;
    ViolationTally row_tally;
    ViolationTally residual_tally;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        const HgVarType type = lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[ucol];
        const double lower = lp.col_lower_[ucol];
        const double upper = lp.col_upper_[ucol];
        const double value = solution.col_value[ucol];
        double col_infeasibility = 0;
        double integer_infeasibility = 0;
        assessColPrimalSolution(options, value, lower, upper, type, col_infeasibility, integer_infeasibility);
        if (col_infeasibility > 0) {
            if (col_infeasibility > tolerance) {
                // Comparing with twice the running maximum keeps the log short. Given violations
                // of 1, 1.5 and 2.5 in that order, all three are counted but only the first is
                // logged, since the maximum is already 1.5 when 2.5 arrives.
                if (col_infeasibility > 2 * col_tally.max)
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Col %6d%s has         infeasibility of %.4f from [lower, value, upper] = [%15.8g; "
                              "%15.8g; %15.8g]\n",
                              col, suffix(have_col_names, lp.col_names_, col).c_str(), col_infeasibility, lower, value,
                              upper);
                col_tally.num++;
            }
            col_tally.max = std::max(col_tally.max, col_infeasibility);
            col_tally.sum += col_infeasibility;
        }
        if (integer_infeasibility > 0) {
            if (integer_infeasibility > options.mip_feasibility_tolerance) {
                if (integer_infeasibility > 2 * integer_tally.max)
                    hgLogUser(log_options, HgLogType::kWarning, "Col %6d%s has integer infeasibility of %.f\n", col,
                              suffix(have_col_names, lp.col_names_, col).c_str(), integer_infeasibility);
                integer_tally.num++;
            }
            integer_tally.max = std::max(integer_tally.max, integer_infeasibility);
            integer_tally.sum += integer_infeasibility;
        }
    }
    std::vector<double> row_value;
    // These sums use the column values exactly as given and serve the residual test, whereas the
    // settled sums below serve the feasibility test.
    if (calculateRowValuesQuad(lp, solution.col_value, row_value) != HgStatus::kOk) return HgStatus::kError;
    // The rows are judged by the row rule at the point's columns (a MIP's
    // integer columns at their integers), not at the row values it states:
    // those are held to the computed ones by the residual count below.
    std::vector<zb::math::row_sum> sums;
    calculateRowSums(lp, solution.col_value, sums);
    for (int row = 0; row < lp.num_row_; row++) {
        const auto urow = static_cast<std::size_t>(row);
        const double value = solution.row_value[urow];
        const double lower = lp.row_lower_[urow];
        const double upper = lp.row_upper_[urow];
        const zb::math::row_judgement judged = zb::math::judge_row(sums[urow], lower, upper, tolerance);
        // The excess is taken as a magnitude, and one that is not a number becomes kHgInf. A row
        // that is not broken can still add a small excess to max and sum, but not to num.
        double row_infeasibility = std::isnan(judged.excess) ? kHgInf : std::fabs(judged.excess);
        if (row_infeasibility > 0) {
            if (judged.broken) {
                if (row_infeasibility > 2 * row_tally.max)
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Row %6d%s has         infeasibility of %.4f from [lower, value, upper] = [%15.8g; "
                              "%15.8g; %15.8g]\n",
                              row, suffix(have_row_names, lp.row_names_, row).c_str(), row_infeasibility, lower, value,
                              upper);
                row_tally.num++;
            }
            row_tally.max = std::max(row_tally.max, row_infeasibility);
            row_tally.sum += row_infeasibility;
        }
        const double residual = std::fabs(value - row_value[urow]);
        // Residuals are held to the primal tolerance for a MIP as well, not to the MIP tolerance
        // chosen above.
        if (residual > options.primal_feasibility_tolerance) {
            if (residual > 2 * residual_tally.max)
                hgLogUser(log_options, HgLogType::kWarning, "Row %6d%s has         residual      of %.4f\n", row,
                          suffix(have_row_names, lp.row_names_, row).c_str(), residual);
            residual_tally.num++;
        }
        residual_tally.max = std::max(residual_tally.max, residual);
        residual_tally.sum += residual;
    }
    hgLogUser(log_options, HgLogType::kInfo, "Solution has               num          max          sum\n");
    hgLogUser(log_options, HgLogType::kInfo, "Col     infeasibilities %6d  %.4f  %.4f\n", col_tally.num, col_tally.max,
              col_tally.sum);
    if (is_mip)
        hgLogUser(log_options, HgLogType::kInfo, "Integer infeasibilities %6d  %.4f  %.4f\n", integer_tally.num,
                  integer_tally.max, integer_tally.sum);
    hgLogUser(log_options, HgLogType::kInfo, "Row     infeasibilities %6d  %.4f  %.4f\n", row_tally.num, row_tally.max,
              row_tally.sum);
    hgLogUser(log_options, HgLogType::kInfo, "Row     residuals       %6d  %.4f  %.4f\n", residual_tally.num,
              residual_tally.max, residual_tally.sum);
    // Validity concerns residuals alone: a point that breaks bounds but states matching row values
    // is valid and not feasible. Since feasible also requires the integer count to be 0, a
    // feasible point is integral too.
    valid = residual_tally.num == 0;
    integral = valid && integer_tally.num == 0;
    feasible = valid && col_tally.num == 0 && row_tally.num == 0 && integer_tally.num == 0;
    return integral && feasible ? HgStatus::kOk : HgStatus::kWarning;
}

bool isColDataNull(const HgLogOptions& log_options, const double* usr_col_cost, const double* usr_col_lower,
                   const double* usr_col_upper) {
    bool null_data = doubleUserDataNotNull(log_options, usr_col_cost, "column costs");
    // The call stands before the || so that it runs even when an earlier array has already set the
    // flag; with the order reversed, short-circuiting would skip the later checks. The row and
    // matrix versions below depend on the same order.
    null_data = doubleUserDataNotNull(log_options, usr_col_lower, "column lower bounds") || null_data;
    null_data = doubleUserDataNotNull(log_options, usr_col_upper, "column upper bounds") || null_data;
    return null_data;
}

bool isRowDataNull(const HgLogOptions& log_options, const double* usr_row_lower, const double* usr_row_upper) {
    bool null_data = doubleUserDataNotNull(log_options, usr_row_lower, "row lower bounds");
    null_data = doubleUserDataNotNull(log_options, usr_row_upper, "row upper bounds") || null_data;
    return null_data;
}

bool isMatrixDataNull(const HgLogOptions& log_options, const int* usr_matrix_start, const int* usr_matrix_index,
                      const double* usr_matrix_value) {
    bool null_data = intUserDataNotNull(log_options, usr_matrix_start, "matrix starts");
    null_data = intUserDataNotNull(log_options, usr_matrix_index, "matrix indices") || null_data;
    null_data = doubleUserDataNotNull(log_options, usr_matrix_value, "matrix values") || null_data;
    return null_data;
}

// Accepts an LP whose entries are all 1 or -1, with at most 24 entries in any column and at most 6
// per column on average. The first column that breaks the entry rule or the column limit ends the
// scan, and then nothing is logged. For example, 4 columns holding 20 unit entries average 5 and
// pass.
bool isLessInfeasibleDSECandidate(const HgLogOptions& log_options, const HgLp& lp) {
    constexpr int kMaxAllowedColNumEn = 24;
    constexpr double kMaxAverageColNumEn = 6.0;
    const HgSparseMatrix& matrix = lp.a_matrix_;
    int max_col_num_en = 0;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        const int col_num_en = matrix.start_[ucol + 1] - matrix.start_[ucol];
        if (col_num_en > kMaxAllowedColNumEn) return false;
        for (int k = matrix.start_[ucol]; k < matrix.start_[ucol + 1]; k++)
            if (std::fabs(matrix.value_[static_cast<std::size_t>(k)]) != 1) return false;
        max_col_num_en = std::max(max_col_num_en, col_num_en);
    }
    const double average_col_num_en = static_cast<double>(matrix.numNz()) / lp.num_col_;
    const bool candidate = average_col_num_en <= kMaxAverageColNumEn;
    hgLogDev(log_options, HgLogType::kInfo,
             "LP %s has all |entries|=1; max column count = %d (limit %d); average column count = %0.2g (limit %g): "
             "LP is%s a candidate for LiDSE\n",
             lp.model_name_.c_str(), max_col_num_en, kMaxAllowedColNumEn, average_col_num_en, kMaxAverageColNumEn,
             candidate ? "" : " not");
    return candidate;
}

bool isBasisRightSize(const HgLp& lp, const HgBasis& basis) {
    return static_cast<int>(basis.col_status.size()) == lp.num_col_ &&
           static_cast<int>(basis.row_status.size()) == lp.num_row_;
}

// A basis needs exactly one basic variable per row, counted over columns and rows together. With 3
// rows, one basic column and two basic rows pass. Sizes are tested first, since a count over
// arrays of the wrong length would mean nothing. Whether the chosen columns are independent is not
// tested.
bool isBasisConsistent(const HgLp& lp, const HgBasis& basis) {
    if (!isBasisRightSize(lp, basis)) return false;
    const auto basic = [](HgBasisStatus status) { return status == HgBasisStatus::kBasic; };
    const auto num_basic = std::count_if(basis.col_status.begin(), basis.col_status.end(), basic) +
                           std::count_if(basis.row_status.begin(), basis.row_status.end(), basic);
    return num_basic == lp.num_row_;
}

// Like the other size tests below, this compares lengths only and does not look at value_valid or
// the values themselves.
bool isColPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return static_cast<int>(solution.col_value.size()) == lp.num_col_;
}

bool isRowPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return static_cast<int>(solution.row_value.size()) == lp.num_row_;
}

bool isPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return isColPrimalSolutionRightSize(lp, solution) && isRowPrimalSolutionRightSize(lp, solution);
}

bool isColDualSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return static_cast<int>(solution.col_dual.size()) == lp.num_col_;
}

bool isRowDualSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return static_cast<int>(solution.row_dual.size()) == lp.num_row_;
}

bool isDualSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return isColDualSolutionRightSize(lp, solution) && isRowDualSolutionRightSize(lp, solution);
}

// Needs both primal and dual arrays at full length, so a solution carrying only primal values
// fails; use the primal test for those.
bool isSolutionRightSize(const HgLp& lp, const HgSolution& solution) {
    return isPrimalSolutionRightSize(lp, solution) && isDualSolutionRightSize(lp, solution);
}

// Puts status and info back to the state before a solve, so that results from an earlier model are
// not taken for current ones. The objective becomes 0, so it is the status fields that tell
// whether a solution exists.
void resetModelStatusAndHgInfo(HgModelStatus& model_status, HgInfo& info) {
    model_status = HgModelStatus::kNotset;
    info.objective_function_value = 0;
    info.primal_solution_status = kSolutionStatusNone;
    info.dual_solution_status = kSolutionStatusNone;
    info.invalidateKkt();
}

void resetModelStatusAndHgInfo(HgLpSolverObject& solver_object) {
    resetModelStatusAndHgInfo(solver_object.model_status, solver_object.info);
}

}  // namespace linh
