/*
 * Validates and normalises a linear model before a solve and adjusts bounds that a solver could
 * not use as given. assessLp checks dimensions first, because the later steps index the vectors
 * without further checks, then costs, column bounds, row bounds and finally the matrix, whose
 * assessment uses the normalised column bounds. assessSemiVariables and relaxSemiVariables change
 * semi-variables and record the old data in lp.mods_, from which HgLp::unapplyMods restores them.
 * The modified upper bounds have to be tested against a solution before that restoration. Statuses
 * are merged so that an error outranks a warning.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/integer_bounds.h"
#include "solvers/linh/la/HgMatrixAssess.h"
#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Ten times a semi-variable's lower bound must not exceed kMaxSemiVariableUpper for its upper bound to be lowered.
constexpr double kLowerBoundMultiplier = 10.0;

bool isSemi(HgVarType type) { return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger; }

// Selects all indices from 0 to dimension - 1. The callers here ask for it only when the dimension
// is positive, as zero would give an interval ending at -1.
HgIndexCollection interval(int dimension) {
    HgIndexCollection collection;
    create(collection, 0, dimension - 1, dimension);
    return collection;
}
}  // namespace

// Reports each failure it finds instead of stopping at the first, so one call shows the whole
// list. Vectors may be longer than the dimension but not shorter.
bool lpDimensionsOk(const std::string& message, const HgLp& lp, const HgLogOptions& log_options) {
    const char* name = message.c_str();
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    bool ok = true;
    if (num_col < 0) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on num_col = %d >= 0\n", name,
                  num_col);
        ok = false;
    }
    if (num_row < 0) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on num_row = %d >= 0\n", name,
                  num_row);
        ok = false;
    }
    // The remaining checks compare sizes against these counts, which makes no sense when a count
    // is negative.
    if (!ok) return false;
    auto check_size = [&](const std::vector<double>& values, const char* what, int dimension, const char* dim_name) {
        const int size = static_cast<int>(values.size());
        if (size >= dimension) return;
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on %s.size() = %d < %d = %s\n",
                  name, what, size, dimension, dim_name);
        ok = false;
    };
    check_size(lp.col_cost_, "col_cost", num_col, "num_col");
    check_size(lp.col_lower_, "col_lower", num_col, "num_col");
    check_size(lp.col_upper_, "col_upper", num_col, "num_col");
    const HgSparseMatrix& matrix = lp.a_matrix_;
    if (matrix.format_ != MatrixFormat::kColwise && matrix.format_ != MatrixFormat::kRowwise) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on a_matrix_.format\n", name);
        ok = false;
    }
    // A column-wise matrix has one vector per column, a row-wise one has one per row.
    const int num_vec = matrix.isColwise() ? num_col : num_row;
    const std::vector<int> no_end;
    if (assessMatrixDimensions(log_options, num_vec, false, matrix.start_, no_end, matrix.index_, matrix.value_) !=
        HgStatus::kOk) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on a_matrix dimensions\n", name);
        ok = false;
    }
    check_size(lp.row_lower_, "row_lower", num_row, "num_row");
    check_size(lp.row_upper_, "row_upper", num_row, "num_row");
    if (matrix.num_col_ != num_col) {
        hgLogUser(log_options, HgLogType::kError,
                  "LP dimension validation (%s) fails on a_matrix.num_col_ = %d != %d = num_col\n", name,
                  matrix.num_col_, num_col);
        ok = false;
    }
    if (matrix.num_row_ != num_row) {
        hgLogUser(log_options, HgLogType::kError,
                  "LP dimension validation (%s) fails on a_matrix.num_row_ = %d != %d = num_row\n", name,
                  matrix.num_row_, num_row);
        ok = false;
    }
    const HgScale& scale = lp.scale_;
    if (scale.scale_strategy < 0) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on scale_.scale_strategy\n",
                  name);
        ok = false;
    }
    // Without scaling, the counts must be zero and the factor vectors empty, as HgLp::clearScale
    // leaves them. With scaling, the counts must equal the model's dimensions and the factors must
    // cover them, since HgLp::applyScale reads a factor for each column and row.
    const int expected_col = scale.has_scaling ? num_col : 0;
    const int expected_row = scale.has_scaling ? num_row : 0;
    if (scale.num_col != expected_col) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on scale_.num_col = %d != %d\n",
                  name, scale.num_col, expected_col);
        ok = false;
    }
    if (scale.num_row != expected_row) {
        hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails on scale_.num_row = %d != %d\n",
                  name, scale.num_row, expected_row);
        ok = false;
    }
    const int col_size = static_cast<int>(scale.col.size());
    const int row_size = static_cast<int>(scale.row.size());
    const bool col_size_ok = scale.has_scaling ? col_size >= num_col : col_size == 0;
    const bool row_size_ok = scale.has_scaling ? row_size >= num_row : row_size == 0;
    const char* relation = scale.has_scaling ? ">=" : "==";
    if (!col_size_ok) {
        hgLogUser(log_options, HgLogType::kError,
                  "LP dimension validation (%s) fails on scale_.col.size() = %d %s %d\n", name, col_size, relation,
                  expected_col);
        ok = false;
    }
    if (!row_size_ok) {
        hgLogUser(log_options, HgLogType::kError,
                  "LP dimension validation (%s) fails on scale_.row.size() = %d %s %d\n", name, row_size, relation,
                  expected_row);
        ok = false;
    }
    if (!ok) hgLogUser(log_options, HgLogType::kError, "LP dimension validation (%s) fails\n", name);
    return ok;
}

// Replaces large costs by true infinities. With infinite_cost 1e20, a cost of 3e20 becomes
// +Infinity and -1e20 becomes -Infinity. Costs that are already infinite are counted in the
// message too. An infinite cost is not an error here; it is signalled through has_infinite_cost.
HgStatus assessCosts(const HgOptions& options, int /*ml_ix_os*/, const HgIndexCollection& index_collection,
                     std::vector<double>& cost, bool& has_infinite_cost, double infinite_cost) {
    int num_infinite_cost = 0;
    forSelection(index_collection, [&](std::size_t usr_ix, int) {
        double& value = cost[usr_ix];
        if (value >= infinite_cost) {
            value = kInf;
            num_infinite_cost++;
        } else if (value <= -infinite_cost) {
            value = -kInf;
            num_infinite_cost++;
        }
    });
    if (num_infinite_cost > 0) {
        // The flag is raised but not lowered here, so a value of true from an earlier assessment
        // survives. A caller that has replaced the costs must reset it.
        has_infinite_cost = true;
        hgLogUser(options.log_options, HgLogType::kInfo,
                  "%d |cost| values greater than or equal to %12g are treated as Infinity\n", num_infinite_cost,
                  infinite_cost);
    }
    return HgStatus::kOk;
}

// usr_ix finds the entry in the given vectors, while ml_ix plus ml_ix_os is the position shown in
// messages. A null integrality means that no entry is treated as a semi-variable. Bounds are
// changed in place, also when the result is an error.
HgStatus assessBounds(const HgOptions& options, const char* type, int ml_ix_os,
                      const HgIndexCollection& index_collection, std::vector<double>& lower, std::vector<double>& upper,
                      double infinite_bound, const HgVarType* integrality) {
    HgStatus return_status = HgStatus::kOk;
    int num_infinite_lower = 0;
    int num_infinite_upper = 0;
    const HgLogOptions& log_options = options.log_options;
    forSelection(index_collection, [&](std::size_t usr_ix, int ml_ix) {
        double& l = lower[usr_ix];
        double& u = upper[usr_ix];
        // Bounds that are infinite already are left out, so the message counts only values that
        // were really changed.
        if (l != -kInf && l <= -infinite_bound) {
            l = -kInf;
            num_infinite_lower++;
        }
        if (u != kInf && u >= infinite_bound) {
            u = kInf;
            num_infinite_upper++;
        }
        const bool semi = integrality != nullptr && isSemi(integrality[usr_ix]);
        // Crossed bounds such as [5, 3] give a warning only: the model is infeasible but well
        // formed. Semi-variables are exempt because assessSemiVariables deals with their crossed
        // bounds. The negated comparison is also true for NaN, which the next two tests then turn
        // into an error.
        if (!semi && !(u >= l)) {
            hgLogUser(log_options, HgLogType::kWarning, "%3s  %12d has inconsistent bounds [%12g, %12g]\n", type,
                      ml_ix_os + ml_ix, l, u);
            return_status = worseStatus(return_status, HgStatus::kWarning);
        }
        // A lower bound of +Infinity, or an upper bound of -Infinity below, admits no finite value
        // and is an error. Written as a negation so that a NaN bound fails too.
        if (!(l < infinite_bound)) {
            hgLogUser(log_options, HgLogType::kError, "%3s  %12d has lower bound of %12g >= %12g\n", type,
                      ml_ix_os + ml_ix, l, infinite_bound);
            return_status = HgStatus::kError;
        }
        if (!(u > -infinite_bound)) {
            hgLogUser(log_options, HgLogType::kError, "%3s  %12d has upper bound of %12g <= %12g\n", type,
                      ml_ix_os + ml_ix, u, -infinite_bound);
            return_status = HgStatus::kError;
        }
    });
    if (num_infinite_lower > 0)
        hgLogUser(log_options, HgLogType::kInfo,
                  "%3ss:%12d lower bounds    less than or equal to %12g are treated as -Infinity\n", type,
                  num_infinite_lower, -infinite_bound);
    if (num_infinite_upper > 0)
        hgLogUser(log_options, HgLogType::kInfo,
                  "%3ss:%12d upper bounds greater than or equal to %12g are treated as +Infinity\n", type,
                  num_infinite_upper, infinite_bound);
    return return_status;
}

// Changes lp as it goes: costs and bounds may become infinite, and the matrix may lose entries. An
// error stops the sequence at once and leaves the earlier changes in place, while a warning is
// carried along to the end.
HgStatus assessLp(HgLp& lp, const HgOptions& options, std::vector<int>* droppedRows) {
    const HgLogOptions& log_options = options.log_options;
    HgStatus return_status =
        interpretCallStatus(log_options, lpDimensionsOk("assessLp", lp, log_options) ? HgStatus::kOk : HgStatus::kError,
                            HgStatus::kOk, "assessLpDimensions");
    if (return_status == HgStatus::kError) return return_status;
    if (lp.num_col_ > 0) {
        const HgIndexCollection cols = interval(lp.num_col_);
        HgStatus call_status =
            assessCosts(options, 0, cols, lp.col_cost_, lp.has_infinite_cost_, options.infinite_cost);
        return_status = interpretCallStatus(log_options, call_status, return_status, "assessCosts");
        if (return_status == HgStatus::kError) return return_status;
        // Types are passed on only for a model with some non-continuous column, so that bounds of
        // semi-variables can be told apart.
        call_status = assessBounds(options, "Col", 0, cols, lp.col_lower_, lp.col_upper_, options.infinite_bound,
                                   lp.isMip() ? lp.integrality_.data() : nullptr);
        return_status = interpretCallStatus(log_options, call_status, return_status, "assessBounds");
        if (return_status == HgStatus::kError) return return_status;
    }
    if (lp.num_row_ > 0) {
        const HgIndexCollection rows = interval(lp.num_row_);
        const HgStatus call_status =
            assessBounds(options, "Row", 0, rows, lp.row_lower_, lp.row_upper_, options.infinite_bound);
        return_status = interpretCallStatus(log_options, call_status, return_status, "assessBounds");
        if (return_status == HgStatus::kError) return return_status;
    }
    // Without columns there are no matrix entries to assess. The result is then kOk, even if the
    // row bounds gave a warning.
    if (lp.num_col_ == 0) return HgStatus::kOk;
    // A tiny entry whose term can pass the feasibility tolerance within its
    // column's bounds is kept: dropping it would solve another model.
    SmallEntryColumns columns;
    // These pointers refer to the model's own vectors, which must not be resized until the matrix
    // has been assessed. They are taken after assessBounds, so huge bounds already read as
    // infinite.
    columns.lower = lp.col_lower_.data();
    columns.upper = lp.col_upper_.data();
    columns.tolerance = options.primal_feasibility_tolerance;
    columns.droppedRows = droppedRows;
    const HgStatus call_status =
        lp.a_matrix_.assess(log_options, "LP", options.small_matrix_value, options.large_matrix_value, &columns);
    return_status = interpretCallStatus(log_options, call_status, return_status, "assessMatrix");
    if (return_status == HgStatus::kError) return return_status;
    HgSparseMatrix& matrix = lp.a_matrix_;
    const auto num_nz = static_cast<std::size_t>(matrix.numNz());
    // The index and value vectors may be longer than the number of entries in use, for instance
    // after entries were dropped. Cutting them makes their sizes agree with numNz.
    if (matrix.index_.size() > num_nz) matrix.index_.resize(num_nz);
    if (matrix.value_.size() > num_nz) matrix.value_.resize(num_nz);
    if (return_status != HgStatus::kOk) {
        hgLogDev(log_options, HgLogType::kInfo, "assessLp returns HgStatus = %s\n",
                 hgStatusToString(return_status).c_str());
        return return_status;
    }
    return HgStatus::kOk;
}

// Works in two phases. The loop only classifies columns and records candidates in lp.mods_; the
// model is changed afterwards, and only if no semi-variable has illegal bounds. The semi-variable
// records must be empty on entry, because the counts below are taken from their sizes and the
// changes run over all their entries.
HgStatus assessSemiVariables(HgLp& lp, const HgOptions& options, bool& made_semi_variable_mods) {
    made_semi_variable_mods = false;
    if (lp.integrality_.empty()) return HgStatus::kOk;
    const HgLogOptions& log_options = options.log_options;
    if (lp.num_col_ <= 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "No semi-integer/integer variables in model with non-empty integrality\n");
        return HgStatus::kWarning;
    }
    HgStatus return_status = HgStatus::kOk;
    HgLpMods& mods = lp.mods_;
    int num_discrete = 0;
    int num_negative_lower = 0;
    int num_unmovable_upper = 0;
    bool had_zero_lower = false;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        const HgVarType type = lp.integrality_[ucol];
        const double lower = lp.col_lower_[ucol];
        const double upper = lp.col_upper_[ucol];
        if (!isSemi(type)) {
            if (type == HgVarType::kInteger) num_discrete++;
            continue;
        }
        // A semi-variable is either zero or within its bounds. With crossed bounds only zero is
        // left, so it will become a continuous column fixed at zero and does not count as
        // discrete. This test comes before the one for a zero lower bound, so that [0, -1] is
        // treated as crossed.
        if (lower > upper) {
            mods.inconsistent_semi_index.push_back(col);
            mods.inconsistent_semi_lower.push_back(lower);
            mods.inconsistent_semi_upper.push_back(upper);
            mods.inconsistent_semi_type.push_back(type);
            continue;
        }
        // With bounds [0, u] the extra choice of zero adds nothing, so the column can become
        // plainly continuous or integer. Its upper bound then needs no limit, which is why the
        // test further down is skipped.
        if (lower == 0) {
            mods.zero_lower_semi_index.push_back(col);
            had_zero_lower = true;
            if (type == HgVarType::kSemiInteger) num_discrete++;
            continue;
        }
        num_discrete++;
        if (lower < 0) {
            num_negative_lower++;
        } else if (upper > kMaxSemiVariableUpper) {
            // If the limit were 1000, bounds [2, 5000] could be tightened to [2, 1000], as 10 * 2
            // is within it. With [200, 5000], 10 * 200 = 2000 exceeds it, so the upper bound is
            // not lowered and the column counts as an error.
            if (kLowerBoundMultiplier * lower > kMaxSemiVariableUpper) {
                num_unmovable_upper++;
            } else {
                mods.tightened_semi_upper_index.push_back(col);
                // Holds the new bound for now. The swap below puts it into the model and leaves
                // the original bound here, which is the value HgLp::unapplyMods writes back.
                mods.tightened_semi_upper_value.push_back(kMaxSemiVariableUpper);
            }
        }
    }
    const int num_inconsistent = static_cast<int>(mods.inconsistent_semi_index.size());
    const int num_zero_lower = static_cast<int>(mods.zero_lower_semi_index.size());
    if (num_inconsistent > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "%d semi-continuous/integer variable(s) have inconsistent bounds so are fixed at zero\n",
                  num_inconsistent);
        return_status = HgStatus::kWarning;
    }
    if (num_zero_lower > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "%d semi-continuous/integer variable(s) have zero lower bound so are continuous/integer\n",
                  num_zero_lower);
        return_status = HgStatus::kWarning;
    }
    if (num_discrete == 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "No semi-integer/integer variables in model with non-empty integrality\n");
        return_status = HgStatus::kWarning;
    }
    // Once any column is illegal, nothing is changed and the records are dropped. Keeping them
    // would make HgLp::unapplyMods alter a model that was not modified, for example by writing the
    // limit over a true upper bound.
    const bool illegal_bounds = num_negative_lower > 0 || num_unmovable_upper > 0;
    bool tightened = false;
    const int num_tightened = static_cast<int>(mods.tightened_semi_upper_index.size());
    if (num_tightened > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "%d semi-continuous/integer variable(s) have upper bounds exceeding %g that can be tightened to "
                  "%g > %g*lower)\n",
                  num_tightened, kMaxSemiVariableUpper, kMaxSemiVariableUpper, kLowerBoundMultiplier);
        return_status = HgStatus::kWarning;
        if (illegal_bounds) {
            mods.tightened_semi_upper_index.clear();
            mods.tightened_semi_upper_value.clear();
        } else {
            for (int k = 0; k < num_tightened; k++) {
                const auto uk = static_cast<std::size_t>(k);
                std::swap(lp.col_upper_[static_cast<std::size_t>(mods.tightened_semi_upper_index[uk])],
                          mods.tightened_semi_upper_value[uk]);
            }
            tightened = true;
        }
    }
    bool fixed = false;
    if (num_inconsistent > 0) {
        if (illegal_bounds) {
            mods.inconsistent_semi_index.clear();
            mods.inconsistent_semi_lower.clear();
            mods.inconsistent_semi_upper.clear();
            mods.inconsistent_semi_type.clear();
        } else {
            for (int col : mods.inconsistent_semi_index) {
                const auto ucol = static_cast<std::size_t>(col);
                lp.col_lower_[ucol] = 0;
                lp.col_upper_[ucol] = 0;
                lp.integrality_[ucol] = HgVarType::kContinuous;
            }
            fixed = true;
        }
    }
    if (num_zero_lower > 0) {
        if (illegal_bounds) {
            mods.zero_lower_semi_index.clear();
        } else {
            for (int col : mods.zero_lower_semi_index) {
                auto& type = lp.integrality_[static_cast<std::size_t>(col)];
                // Only the index is recorded, as this mapping can be reversed: HgLp::unapplyMods
                // turns continuous back into semi-continuous and integer into semi-integer.
                type = type == HgVarType::kSemiContinuous ? HgVarType::kContinuous : HgVarType::kInteger;
            }
        }
    }
    // The error cases come after the warnings because the status is assigned, not merged: the last
    // assignment decides the result.
    if (num_negative_lower > 0) {
        hgLogUser(log_options, HgLogType::kError, "%d semi-continuous/integer variable(s) have negative lower bounds\n",
                  num_negative_lower);
        return_status = HgStatus::kError;
    }
    if (num_unmovable_upper > 0) {
        hgLogUser(log_options, HgLogType::kError,
                  "%d semi-continuous/integer variables have upper bounds exceeding %g that cannot be modified due "
                  "to large lower bounds\n",
                  num_unmovable_upper, kMaxSemiVariableUpper);
        return_status = HgStatus::kError;
    }
    made_semi_variable_mods = tightened || fixed || had_zero_lower;
    return return_status;
}

// Lowers the lower bound of each semi-variable to zero, so that bounds [2, 10] become [0, 10] and
// cover the choice of zero as well. The column keeps its semi type. The change must be undone by
// HgLp::unapplyMods before another call; otherwise the zero would be saved after the true bound
// and win on restoration.
void relaxSemiVariables(HgLp& lp, bool& made_semi_variable_mods) {
    made_semi_variable_mods = false;
    if (lp.integrality_.empty()) return;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        if (!isSemi(lp.integrality_[ucol])) continue;
        lp.mods_.relaxed_semi_lower_index.push_back(col);
        lp.mods_.relaxed_semi_lower_value.push_back(lp.col_lower_[ucol]);
        lp.col_lower_[ucol] = 0;
    }
    made_semi_variable_mods = !lp.mods_.relaxed_semi_lower_index.empty();
}

// Counts the solution values that lie at a lowered upper bound, and finds the smallest gap among
// the others. The model must still hold the lowered bounds, so this has to run before
// HgLp::unapplyMods.
ModifiedUpperBoundUse modifiedUpperBoundUse(const HgOptions& options, const HgLp& lp,
                                            const std::vector<double>& col_value) {
    ModifiedUpperBoundUse use;
    for (int col : lp.mods_.tightened_semi_upper_index) {
        const auto ucol = static_cast<std::size_t>(col);
        // Columns without a solution value are passed over, so an empty solution yields no active
        // bounds.
        if (ucol >= col_value.size()) continue;
        const double upper = lp.col_upper_[ucol];
        const double value = col_value[ucol];
        // With an upper bound of 1000 and a tolerance of 1e-6, a value of 999.9999999 is active,
        // while 990 is not and gives a margin of 10.
        if (value > upper - options.primal_feasibility_tolerance)
            use.num_active++;
        else
            use.min_margin = std::min(use.min_margin, upper - value);
    }
    return use;
}

// True means that the solution rests on a bound the original model does not have, so it cannot be
// taken as that model's optimum. False is no proof either: the lowered bounds may have steered the
// search even if none is active at the end, hence the warning with the margin.
bool activeModifiedUpperBounds(const HgOptions& options, const HgLp& lp, const std::vector<double>& col_value) {
    if (lp.mods_.tightened_semi_upper_index.empty()) return false;
    const ModifiedUpperBoundUse use = modifiedUpperBoundUse(options, lp, col_value);
    if (use.num_active > 0) {
        hgLogUser(options.log_options, HgLogType::kError, "%d semi-variables are active at modified upper bounds\n",
                  use.num_active);
        return true;
    }
    hgLogUser(options.log_options, HgLogType::kWarning,
              "No semi-variables are active at modified upper bounds: a large minimum margin (%g) suggests "
              "optimality, but there is no guarantee\n",
              use.min_margin);
    return false;
}

// Tightens the bounds of integer columns and returns the first column whose bounds then cross, or
// -1 if there is none. A column bounded by [1.2, 1.8] contains no integer and rounds to [2, 1],
// which shows that the model is infeasible. Semi-integer columns are left as they are.
int roundIntegerBoundsInward(HgLp& lp, double tolerance) {
    if (lp.integrality_.empty()) return -1;
    int crossing = -1;
    for (int col = 0; col < lp.num_col_; col++) {
        const auto ucol = static_cast<std::size_t>(col);
        if (lp.integrality_[ucol] != HgVarType::kInteger) continue;
        double& lower = lp.col_lower_[ucol];
        double& upper = lp.col_upper_[ucol];
        lower = zb::integer_lower_bound(lower, tolerance);
        upper = zb::integer_upper_bound(upper, tolerance);
        // The loop goes on after a crossing, so the remaining columns are rounded as well and the
        // crossed bounds stay in the model.
        if (lower > upper && crossing < 0) crossing = col;
    }
    return crossing;
}

// Repairs bounds that cross by no more than the primal feasibility tolerance, first for columns,
// then for rows. With a tolerance of 1e-6, [3.0000001, 3] has a residual of 1e-7 and both bounds
// become 3.00000005.
HgStatus cleanBounds(const HgOptions& options, HgLp& lp) {
    double max_residual = 0;
    int num_change = 0;
    for (int pass = 0; pass < 2; pass++) {
        const bool columns = pass == 0;
        std::vector<double>& lower = columns ? lp.col_lower_ : lp.row_lower_;
        std::vector<double>& upper = columns ? lp.col_upper_ : lp.row_upper_;
        const int dimension = columns ? lp.num_col_ : lp.num_row_;
        for (int k = 0; k < dimension; k++) {
            const auto uk = static_cast<std::size_t>(k);
            const double residual = lower[uk] - upper[uk];
            if (residual > options.primal_feasibility_tolerance) {
                if (columns)
                    hgLogUser(options.log_options, HgLogType::kError,
                              "Column %d has inconsistent bounds [%g, %g] (residual = %g) after presolve\n", k,
                              lower[uk], upper[uk], residual);
                else
                    hgLogUser(options.log_options, HgLogType::kError,
                              "Row %d has inconsistent bounds [%g, %g] (residual = %g) after presolve\n", k, lower[uk],
                              upper[uk], residual);
                // A larger crossing counts as real infeasibility and ends the work at once; pairs
                // repaired before it keep their new values.
                return HgStatus::kError;
            }
            if (residual > 0) {
                // The midpoint moves each bound by half the residual, so neither shifts by more
                // than half the tolerance, and setting both to the same number leaves no crossing.
                const double mid = (lower[uk] + upper[uk]) * 0.5;
                lower[uk] = mid;
                upper[uk] = mid;
                num_change++;
                max_residual = std::max(max_residual, residual);
            }
        }
    }
    if (num_change == 0) return HgStatus::kOk;
    hgLogUser(options.log_options, HgLogType::kWarning,
              "Resolved %d inconsistent bounds (maximum residual = %9.4g) after presolve\n", num_change, max_residual);
    return HgStatus::kWarning;
}

}  // namespace linh
