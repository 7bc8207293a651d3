// SimplexDataK: consistency checks of the basis, the work arrays and the
// iterate, and the developer report switches. The checks log through the
// developer log and return debug statuses; their running state lives in
// the kernel, so kernels never see each other's state.
#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"
#include "solvers/linh/util/HgValueAnalysis.h"

namespace linh {

namespace {
// Above this a basic dual is reported as excessive, with status kError; between kLargeBasicDual
// and this it gives a warning.
constexpr double kExcessiveBasicDual = 1e-6;
// Shared by the primal and the dual residuals in debugSimplexResiduals.
constexpr double kExcessiveResidualError = 1e-6;
// Allowed difference between a recorded and a recounted infeasibility maximum
// or sum.
constexpr double kInfeasibilityRecordTolerance = 0.001;
// Despite the name, this is the lower limit for the residuals as well, since debugReportMaxMeasure
// applies it to whatever it is given.
constexpr double kLargeBasicDual = 1e-12;
// The relative error is the absolute one divided by max(1, |computed dual|), so it is not larger
// than the absolute error. A difference of 1e-8 at a dual of 1 passes the small absolute limit but
// fails this one, and counts as small, not as OK.
constexpr double kUpdatedDualSmallRelativeError = 1e-12;
constexpr double kUpdatedDualSmallAbsoluteError = 1e-6;
// Exceeding either this or the large absolute limit is enough for kLargeError.
constexpr double kUpdatedDualLargeRelativeError = 1e-6;
constexpr double kUpdatedDualLargeAbsoluteError = 1e-3;
// Compared with the counter as it stood before debugInitialise adds one, while the log prints the
// number after adding one.
constexpr int kSolveReportCall = -13;
constexpr double kSolveReportTick = 445560;
constexpr int kTimeReportCall = -2;
constexpr int kBasisReportId = -999;
// A bit of analysis_level. It is set by addition after testing that it is absent: 4 becomes 12,
// and 12 stays 12. Adding it twice would carry into the next bit.
constexpr int kSimplexTimeBit = 8;
}  // namespace

// Counts the solve and decides which reports are switched on for it. The build tick is recorded so
// that debugDualSteepestEdgeWeights can name the solve in its log line.
void SimplexDataK::debugInitialise() {
    const int call_num = debug_solve_call_num_;
    debug_solve_call_num_ = call_num + 1;
    debug_initial_build_synthetic_tick_ = static_cast<int>(build_synthetic_tick_);
    // Four ranges follow from kSolveReportCall = -13. At -14 and below the flag is cleared, at -13
    // it depends on the tick, at -12 and -11 it keeps its value, and from -10 it is cleared again.
    // A report once switched on thus covers three calls.
    if (call_num <= kSolveReportCall - 1)
        debug_solve_report_ = false;
    else if (call_num == kSolveReportCall)
        debug_solve_report_ = build_synthetic_tick_ == kSolveReportTick;
    else if (call_num >= kSolveReportCall + 3)
        debug_solve_report_ = false;
    time_report_ = call_num == kTimeReportCall;
    debug_basis_report_ = basis_.debug_id == kBasisReportId;
    if (debug_solve_report_) {
        inner_log_d(zb::ssb("solve call %d\n", call_num + 1).c_str());
        // The save has to come before the raise in the next line. In the other order the raised
        // settings would be saved, and a later restore would bring those back.
        debugReporting(-1);
        debugReporting(0, 3);
    }
    if (time_report_) {
        // Stored before the bit is added, so that timeReporting can put back the level the caller
        // had.
        saved_time_analysis_level_ = options_->analysis_level;
        if (!(options_->analysis_level & kSimplexTimeBit)) options_->analysis_level += kSimplexTimeBit;
    }
    if (debug_basis_report_) inner_log_d(zb::ssb("solve basis %d\n", kBasisReportId).c_str());
}

// Mode -1 saves the report settings, mode 0 raises them, and other modes restore them. A restore
// writes back whatever saved_report_ holds, so a save must have come first. The settings are
// changed in options_ itself, so other readers of those options see them too.
void SimplexDataK::debugReporting(int mode, int log_dev_level) {
    if (mode == -1) {
        saved_report_.output_flag = options_->output_flag;
        saved_report_.log_dev_level = options_->log_dev_level;
        saved_report_.debug_level = options_->debug_level;
        saved_report_.analysis_level = options_->analysis_level;
        saved_report_.analyse_simplex_runtime_data = analysis_.analyse_report_details;
    } else if (mode == 0) {
        options_->output_flag = true;
        options_->log_dev_level = log_dev_level;
        options_->debug_level = 2;
        options_->analysis_level = 4;
        // The detailed analysis is tied to level 3. With a lower level the flag keeps its current
        // value instead of being cleared.
        if (log_dev_level == 3) analysis_.analyse_report_details = true;
    } else {
        options_->output_flag = saved_report_.output_flag;
        options_->log_dev_level = saved_report_.log_dev_level;
        options_->debug_level = saved_report_.debug_level;
        options_->analysis_level = saved_report_.analysis_level;
        analysis_.analyse_report_details = saved_report_.analyse_simplex_runtime_data;
    }
}

// Modes follow debugReporting: -1 saves, 0 raises, and others restore. Restoring here also prints
// the clocks collected in between and, if that printed something, the phase iteration report.
void SimplexDataK::timeReporting(int mode) {
    if (mode == -1) {
        saved_time_analysis_level_ = options_->analysis_level;
        return;
    }
    if (mode == 0) {
        // The test reads the saved level, not the current one, so this mode belongs after a save
        // and once per save. A saved 4 gives 12; a second call would add 8 again and give 20, in
        // which the timing bit is no longer set.
        if (!(saved_time_analysis_level_ & kSimplexTimeBit)) options_->analysis_level += kSimplexTimeBit;
        return;
    }
    // The level is restored before reporting, so it is back in place even when there are no clocks
    // to report.
    options_->analysis_level = saved_time_analysis_level_;
    bool reported = false;
    if (!analysis_.thread_simplex_clocks.empty() && timer_) {
        // The inner operations of the simplex, as the analysis names them.
        static const std::vector<int> kSimplexInner = {initialiseSimplexCostBoundsClock,
                                                       allocateSimplexArraysClock,
                                                       initialiseSimplexCostBoundsClock,
                                                       setNonbasicMoveClock,
                                                       DevexIzClock,
                                                       DseIzClock,
                                                       ComputeDualClock,
                                                       CorrectDualClock,
                                                       ComputePrimalClock,
                                                       CollectPrIfsClock,
                                                       ComputePrIfsClock,
                                                       ComputeDuIfsClock,
                                                       ComputeDuObjClock,
                                                       ComputePrObjClock,
                                                       InvertClock,
                                                       ReportRebuildClock,
                                                       PermWtClock,
                                                       ChuzcPrimalClock,
                                                       ChuzcHyperInitialiselClock,
                                                       ChuzcHyperBasicFeasibilityChangeClock,
                                                       ChuzcHyperDualClock,
                                                       ChuzcHyperClock,
                                                       Chuzc0Clock,
                                                       Chuzc1Clock,
                                                       Chuzc2Clock,
                                                       Chuzc3Clock,
                                                       Chuzc4Clock,
                                                       Chuzc5Clock,
                                                       FtranClock,
                                                       ChuzrDualClock,
                                                       Chuzr1Clock,
                                                       Chuzr2Clock,
                                                       BtranClock,
                                                       PriceClock,
                                                       BtranBasicFeasibilityChangeClock,
                                                       PriceBasicFeasibilityChangeClock,
                                                       UpdateDualBasicFeasibilityChangeClock,
                                                       FtranBfrtClock,
                                                       FtranDseClock,
                                                       BtranPseClock,
                                                       BtranFullClock,
                                                       PriceFullClock,
                                                       DevexWtClock,
                                                       UpdateDualDevexWeightClock,
                                                       UpdateDualSteepestEdgeWeightClock,
                                                       UpdatePrimalClock,
                                                       UpdateDualClock,
                                                       UpdatePivotsClock,
                                                       UpdateFactorClock,
                                                       UpdateMatrixClock};
        // Reads the clocks of the first thread alone.
        const HgTimerClock& clocks = analysis_.thread_simplex_clocks[0];
        // Without a timer, or with a clock table too short to hold UpdateMatrixClock, nothing is
        // reported, and the phase iteration report below is skipped with it.
        if (clocks.timer_pointer_ && clocks.clock_.size() > static_cast<size_t>(UpdateMatrixClock)) {
            std::vector<int> timer_clocks;
            // The list holds the simplex's own clock numbers; clock_ maps them to the numbers the
            // timer knows.
            for (const int clock : kSimplexInner) timer_clocks.push_back(clocks.clock_[static_cast<size_t>(clock)]);
            // The total simplex time is the reference against which the inner operations are
            // reported.
            const double ideal = clocks.timer_pointer_->read(clocks.clock_[SimplexTotalClock]);
            reported = clocks.timer_pointer_->reportOnTolerance("SimplexInner", timer_clocks, ideal, 20.0);
        }
    }
    // The analysis keeps its own copy of the bit, which has to follow the level restored above.
    analysis_.analyse_simplex_time = (options_->analysis_level & kSimplexTimeBit) != 0;
    if (reported) {
        // The phase iteration report, written to the log at developer level 3.
        HgLogOptions log_options = options_->log_options;
        // The log options hold pointers, so the copy is aimed at these locals and the caller's
        // settings stay untouched. The locals must outlive the report call below, which is why
        // they are declared in the same block.
        bool output_flag = true;
        bool log_to_console = false;
        int log_dev_level = 3;
        log_options.output_flag = &output_flag;
        log_options.log_to_console = &log_to_console;
        log_options.log_dev_level = &log_dev_level;
        reportSimplexPhaseIterations(log_options, iteration_count_, info_, false);
    }
}

// A basis has exactly one basic variable per row, so the zero flags are counted and compared with
// num_row. A wrong size and a wrong count are both logged before returning.
HgDebugStatus SimplexDataK::debugNonbasicFlagConsistent() const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    const int num_row = lp_.num_row_;
    const int num_tot = lp_.num_col_ + num_row;
    HgDebugStatus return_status = HgDebugStatus::kOk;
    if (static_cast<int>(basis_.nonbasicFlag_.size()) != num_tot) {
        hgLogDev(log_options, HgLogType::kError, "nonbasicFlag size error\n");
        return_status = HgDebugStatus::kLogicalError;
    }
    // The shorter length bounds the loop, so a vector of the wrong size is still counted without
    // reading past its end.
    const int to = std::min(num_tot, static_cast<int>(basis_.nonbasicFlag_.size()));
    int num_basic = 0;
    for (int v = 0; v < to; v++)
        if (basis_.nonbasicFlag_[static_cast<size_t>(v)] == 0) num_basic++;
    if (num_basic != num_row) {
        hgLogDev(log_options, HgLogType::kError, "nonbasicFlag has %d, not %d basic variables\n", num_basic, num_row);
        return_status = HgDebugStatus::kLogicalError;
    }
    return return_status;
}

// Beyond the flag count, checks that basicIndex_ names variables flagged basic and names none of
// them twice. It goes on after an error, so one call logs the faulty entries together.
HgDebugStatus SimplexDataK::debugBasisConsistent() const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    const int num_row = lp_.num_row_;
    HgDebugStatus return_status = HgDebugStatus::kOk;
    if (debugNonbasicFlagConsistent() == HgDebugStatus::kLogicalError) {
        hgLogDev(log_options, HgLogType::kError, "nonbasicFlag inconsistent\n");
        return_status = HgDebugStatus::kLogicalError;
    }
    if (static_cast<int>(basis_.basicIndex_.size()) != num_row) {
        hgLogDev(log_options, HgLogType::kError, "basicIndex size error\n");
        return_status = HgDebugStatus::kLogicalError;
    }
    // A copy, because the loop below marks the variables it has visited.
    std::vector<int8_t> flag = basis_.nonbasicFlag_;
    const int flag_size = static_cast<int>(flag.size());
    for (size_t i = 0; i < basis_.basicIndex_.size(); i++) {
        const int variable = basis_.basicIndex_[i];
        // Entries outside the flag vector are reported, never read.
        if (variable < 0 || variable >= flag_size) {
            hgLogDev(log_options, HgLogType::kError, "Entry basicIndex_[%d] = %d is not basic\n", static_cast<int>(i),
                     variable);
            return_status = HgDebugStatus::kLogicalError;
            continue;
        }
        // The old mark tells the cases apart: 0 is a basic variable met for the first time, 1 a
        // nonbasic one, and -1 one already listed. With basicIndex_ = {4, 4} and flag 0 for
        // variable 4, the first entry passes and the second finds -1.
        const int8_t previous = flag[static_cast<size_t>(variable)];
        flag[static_cast<size_t>(variable)] = -1;
        if (previous == 1) {
            hgLogDev(log_options, HgLogType::kError, "Entry basicIndex_[%d] = %d is not basic\n", static_cast<int>(i),
                     variable);
            return_status = HgDebugStatus::kLogicalError;
        } else if (previous == -1) {
            hgLogDev(log_options, HgLogType::kError, "Entry basicIndex_[%d] = %d is already basic\n",
                     static_cast<int>(i), variable);
            return_status = HgDebugStatus::kLogicalError;
        }
    }
    return return_status;
}

// Checks that the move of each nonbasic variable fits its bounds in the given LP, or in the
// kernel's own LP when lp is null. Values are not looked at here;
// debugOneNonbasicMoveVsWorkArraysOk does that.
HgDebugStatus SimplexDataK::debugNonbasicMove(const HgLp* lp) const {
    if (options_->debug_level < 2) return HgDebugStatus::kNotChecked;
    const HgLp& use_lp = lp ? *lp : lp_;
    const HgLogOptions& log_options = options_->log_options;
    const int num_col = use_lp.num_col_;
    const int num_tot = num_col + use_lp.num_row_;
    if (static_cast<int>(basis_.nonbasicMove_.size()) != num_tot) {
        hgLogDev(log_options, HgLogType::kError, "nonbasicMove size error\n");
        return HgDebugStatus::kLogicalError;
    }
    // The loop reads a flag for every variable, so a short flag vector ends the check here.
    if (static_cast<int>(basis_.nonbasicFlag_.size()) < num_tot) return HgDebugStatus::kLogicalError;
    int num_free_error = 0, num_lower_error = 0, num_upper_error = 0, num_boxed_error = 0, num_fixed_error = 0;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        if (!basis_.nonbasicFlag_[v]) continue;
        double lower, upper;
        if (variable < num_col) {
            lower = use_lp.col_lower_[v];
            upper = use_lp.col_upper_[v];
        } else {
            // Row bounds are negated and swapped, as in initialiseLpRowBound. A row with just a
            // lower bound of 2 becomes a variable with just an upper bound of -2, and so needs
            // move -1.
            lower = -use_lp.row_upper_[v - static_cast<size_t>(num_col)];
            upper = -use_lp.row_lower_[v - static_cast<size_t>(num_col)];
        }
        const int move = basis_.nonbasicMove_[v];
        const bool lower_finite = !hg_isInfinity(-lower);
        const bool upper_finite = !hg_isInfinity(upper);
        // The expected moves are 1 with just a lower bound, -1 with just an upper bound, 0 when
        // free or fixed, and either 1 or -1 when boxed. Errors are counted per kind so that one
        // log line sums them up.
        if (lower_finite && !upper_finite) {
            if (move != 1) num_lower_error++;
        } else if (!lower_finite && upper_finite) {
            if (move != -1) num_upper_error++;
        } else if (!lower_finite) {
            if (move != 0) num_free_error++;
        } else if (lower != upper) {
            if (move != 1 && move != -1) num_boxed_error++;
        } else if (move != 0) {
            num_fixed_error++;
        }
    }
    const int num_error = num_free_error + num_lower_error + num_upper_error + num_boxed_error + num_fixed_error;
    if (!num_error) return HgDebugStatus::kOk;
    hgLogDev(log_options, HgLogType::kError,
             "There are %d nonbasicMove errors: %d free; %d lower; %d upper; %d boxed; %d fixed\n", num_error,
             num_free_error, num_lower_error, num_upper_error, num_boxed_error, num_fixed_error);
    return HgDebugStatus::kLogicalError;
}

// Level 1 checks flags and indices; level 2 adds the moves. The consistency check goes first
// because debugNonbasicMove relies on the flags it has verified.
HgDebugStatus SimplexDataK::debugBasisCorrect(const HgLp* lp) const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    if (debugBasisConsistent() == HgDebugStatus::kLogicalError) {
        hgLogDev(log_options, HgLogType::kError, "Supposed to be a Simplex basis, but not consistent\n");
        return HgDebugStatus::kLogicalError;
    }
    if (options_->debug_level >= 2 && debugNonbasicMove(lp) == HgDebugStatus::kLogicalError) {
        hgLogDev(log_options, HgLogType::kError, "Supposed to be a Simplex basis, but nonbasicMove is incorrect\n");
        return HgDebugStatus::kLogicalError;
    }
    return HgDebugStatus::kOk;
}

// Checks what the kernel has kept against an LP supplied by the caller, not against lp_. Basis and
// invert are tested separately, and only if the status says they exist, so a bad basis does not
// hide a bad invert.
HgDebugStatus SimplexDataK::debugRetainedDataOk(const HgLp& lp) const {
    if (!status_.initialised_for_new_lp || options_->debug_level < 2) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    HgDebugStatus return_status = HgDebugStatus::kOk;
    if (status_.has_basis && debugBasisCorrect(&lp) == HgDebugStatus::kLogicalError) {
        hgLogDev(log_options, HgLogType::kError, "Supposed to be a Simplex basis, but incorrect\n");
        return_status = HgDebugStatus::kLogicalError;
    }
    if (status_.has_invert) {
        const HgDebugStatus invert_status = simplex_nla_.debugCheckInvert("debugRetainedDataOk", -1);
        // The check's result is reduced to a general status first, so findings that do not map to
        // kError are accepted.
        if (debugDebugToHgStatus(invert_status) == HgStatus::kError) {
            hgLogDev(log_options, HgLogType::kError, "Supposed to be a simplex basis inverse, but too inaccurate\n");
            return_status = HgDebugStatus::kLogicalError;
        }
    }
    return return_status;
}

HgDebugStatus SimplexDataK::debugNlaCheckInvert(const std::string& message, int alt_debug_level) const {
    return simplex_nla_.debugCheckInvert(message, alt_debug_level);
}

// Compares addresses, not scale factors: the factor code must point at this very LP's scale_, or
// hold null when the LP is unscaled. An equal copy of the LP does not pass.
bool SimplexDataK::debugNlaScalingOk(const HgLp& lp) const {
    return simplex_nla_.scale_ == (lp.scale_.has_scaling ? &lp.scale_ : nullptr);
}

HgDebugStatus SimplexDataK::debugOkForSolve(SimplexAlgorithm algorithm, int phase) const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    if (!(status_.has_basis && status_.has_ar_matrix && status_.has_nla && status_.has_invert)) {
        if (!status_.has_basis)
            hgLogDev(log_options, HgLogType::kError, "Not OK to solve since status.has_basis = %d\n", 0);
        if (!status_.has_ar_matrix)
            hgLogDev(log_options, HgLogType::kError, "Not OK to solve since status.has_ar_matrix = %d\n", 0);
        if (!status_.has_nla)
            hgLogDev(log_options, HgLogType::kError, "Not OK to solve since status.has_nla = %d\n", 0);
        if (!status_.has_dual_steepest_edge_weights)
            hgLogDev(log_options, HgLogType::kError,
                     "Not OK to solve since status.has_dual_steepest_edge_weights = %d\n", 0);
        if (!status_.has_invert)
            hgLogDev(log_options, HgLogType::kError, "Not OK to solve since status.has_invert = %d\n", 0);
    }
    // Level 1 stops here. The comparisons below run over whole arrays and start at level 2.
    if (options_->debug_level == 1) return HgDebugStatus::kOk;
    // This must pass before the loop below, which indexes nonbasicFlag_ by variable and relies on
    // its size.
    if (debugBasisConsistent() == HgDebugStatus::kLogicalError) return HgDebugStatus::kLogicalError;
    if (!debugWorkArraysOk(algorithm, phase)) return HgDebugStatus::kLogicalError;
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    for (int v = 0; v < num_tot; v++)
        if (!debugOneNonbasicMoveVsWorkArraysOk(v)) return HgDebugStatus::kLogicalError;
    return HgDebugStatus::kOk;
}

// Compares the work arrays with the LP they were built from, by exact equality since the bounds
// are plain copies. Bounds and costs are checked separately, and each part is skipped in states
// where the solver replaces them on purpose. The first mismatch ends the check.
bool SimplexDataK::debugWorkArraysOk(SimplexAlgorithm algorithm, int phase) const {
    const HgLogOptions& log_options = options_->log_options;
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    const HgSimplexInfo& info = info_;
    // Dual phase 1 works on the boxes from initialiseBound, and perturbed bounds differ from the
    // LP's by design, so neither can be compared.
    if (!(algorithm == kSimplexAlgorithmDual && phase == 1) && !info.bounds_perturbed) {
        for (int iCol = 0; iCol < num_col; iCol++) {
            const size_t j = static_cast<size_t>(iCol);
            // Infinite work bounds are passed over; just finite ones are compared with the LP.
            if (!hg_isInfinity(-info.workLower_[j]) && info.workLower_[j] != lp_.col_lower_[j]) {
                hgLogDev(log_options, HgLogType::kError, "For col %d, info.workLower_ should be %g but is %g\n", iCol,
                         lp_.col_lower_[j], info.workLower_[j]);
                return false;
            }
            if (!hg_isInfinity(info.workUpper_[j]) && info.workUpper_[j] != lp_.col_upper_[j]) {
                hgLogDev(log_options, HgLogType::kError, "For col %d, info.workUpper_ should be %g but is %g\n", iCol,
                         lp_.col_upper_[j], info.workUpper_[j]);
                return false;
            }
        }
        for (int iRow = 0; iRow < num_row; iRow++) {
            const size_t i = static_cast<size_t>(iRow);
            const size_t v = static_cast<size_t>(num_col + iRow);
            // Matches the negation and swap done by initialiseLpRowBound.
            if (!hg_isInfinity(-info.workLower_[v]) && info.workLower_[v] != -lp_.row_upper_[i]) {
                hgLogDev(log_options, HgLogType::kError, "For row %d, info.workLower_ should be %g but is %g\n", iRow,
                         -lp_.row_upper_[i], info.workLower_[v]);
                return false;
            }
            if (!hg_isInfinity(info.workUpper_[v]) && info.workUpper_[v] != -lp_.row_lower_[i]) {
                hgLogDev(log_options, HgLogType::kError, "For row %d, info.workUpper_ should be %g but is %g\n", iRow,
                         -lp_.row_lower_[i], info.workUpper_[v]);
                return false;
            }
        }
        for (int variable = 0; variable < num_col + num_row; variable++) {
            const size_t v = static_cast<size_t>(variable);
            const double range = info.workUpper_[v] - info.workLower_[v];
            // Two bounds at the same infinity give a NaN range, and NaN is not equal to itself. A
            // NaN on both sides is therefore accepted, while a NaN on one side is an error.
            if (!(info.workRange_[v] == range) && !(std::isnan(range) && std::isnan(info.workRange_[v]))) {
                hgLogDev(log_options, HgLogType::kError,
                         "For variable %d, info.workRange_ should be %g = %g - %g but is %g\n", variable, range,
                         info.workUpper_[v], info.workLower_[v], info.workRange_[v]);
                return false;
            }
        }
    }
    // Primal phase 1 replaces the costs by infeasibility directions, as debugSimplexBasic shows,
    // and shifts or perturbations alter them too. The comparison with the LP makes sense in none
    // of these states.
    if (!(algorithm == kSimplexAlgorithmPrimal && phase == 1) && model_status_ != HgModelStatus::kInfeasible &&
        !info.costs_perturbed && !info.costs_shifted) {
        const double sense = static_cast<int>(lp_.sense_);
        for (int iCol = 0; iCol < num_col; iCol++) {
            const size_t j = static_cast<size_t>(iCol);
            if (info.workCost_[j] != sense * lp_.col_cost_[j]) {
                hgLogDev(log_options, HgLogType::kError, "For col %d, info.workCost_ should be %g but is %g\n", iCol,
                         sense * lp_.col_cost_[j], info.workCost_[j]);
                return false;
            }
        }
        for (int iRow = 0; iRow < num_row; iRow++) {
            const double cost = info.workCost_[static_cast<size_t>(num_col + iRow)];
            if (cost != 0) {
                hgLogDev(log_options, HgLogType::kError, "For row %d, info.workCost_ should be zero but is %g\n", iRow,
                         cost);
                return false;
            }
        }
    }
    return true;
}

// Tests one nonbasic variable against the rule that initialiseNonbasicValueAndMove establishes:
// bounds fix the move, and move and bounds fix the value. Basic variables pass at once, since
// their value lives in baseValue_.
bool SimplexDataK::debugOneNonbasicMoveVsWorkArraysOk(int variable) const {
    const size_t v = static_cast<size_t>(variable);
    if (!basis_.nonbasicFlag_[v]) return true;
    const HgLogOptions& log_options = options_->log_options;
    const int num_col = lp_.num_col_;
    const double lower = info_.workLower_[v];
    const double upper = info_.workUpper_[v];
    const double value = info_.workValue_[v];
    const int move = basis_.nonbasicMove_[v];
    const bool lower_finite = !hg_isInfinity(-lower);
    const bool upper_finite = !hg_isInfinity(upper);
    if (!lower_finite && !upper_finite) {
        if (move != 0) {
            hgLogDev(log_options, HgLogType::kError,
                     "Free variable %d (lp.num_col_ = %d) [%11g, %11g, %11g] so nonbasic move should be zero but is  "
                     "%d\n",
                     variable, num_col, lower, value, upper, move);
            return false;
        }
        // A free variable has no bound to rest on, so zero is its agreed nonbasic value.
        if (value != 0) {
            hgLogDev(log_options, HgLogType::kError,
                     "Free variable %d (lp.num_col_ = %d) so work value should be zero but is %g\n", variable, num_col,
                     value);
            return false;
        }
    } else if (!lower_finite) {
        if (move != -1) {
            hgLogDev(log_options, HgLogType::kError,
                     "Finite upper bound and infinite lower bound variable %d (lp.num_col_ = %d) [%11g, %11g, %11g] so "
                     "nonbasic move should be down but is  %d\n",
                     variable, num_col, lower, value, upper, move);
            return false;
        }
        // Exact comparison is right here because the value is a copy of the bound, not a computed
        // number. After changing a work bound, workValue_ must be set again.
        if (value != upper) {
            hgLogDev(log_options, HgLogType::kError,
                     "Finite upper bound and infinite lower bound variable %d (lp.num_col_ = %d) so work value should "
                     "be %g but is %g\n",
                     variable, num_col, upper, value);
            return false;
        }
    } else if (!upper_finite) {
        if (move != 1) {
            hgLogDev(log_options, HgLogType::kError,
                     "Finite lower bound and infinite upper bound variable %d (lp.num_col_ = %d) [%11g, %11g, %11g] so "
                     "nonbasic move should be up=%2d but is  %d\n",
                     variable, num_col, lower, value, upper, 1, move);
            return false;
        }
        if (value != lower) {
            hgLogDev(log_options, HgLogType::kError,
                     "Finite lower bound and infinite upper bound variable %d (lp.num_col_ = %d) so work value should "
                     "be %g but is %g\n",
                     variable, num_col, lower, value);
            return false;
        }
    } else if (lower == upper) {
        // With both bounds equal there is no direction to move in, so a leftover 1 or -1 is an
        // error.
        if (move != 0) {
            hgLogDev(log_options, HgLogType::kError,
                     "Fixed variable %d (lp.num_col_ = %d) [%11g, %11g, %11g] so nonbasic move should be zero but is "
                     "%d\n",
                     variable, num_col, lower, value, upper, move);
            return false;
        }
        if (value != lower) {
            hgLogDev(log_options, HgLogType::kError,
                     "Fixed variable %d (lp.num_col_ = %d) so info.work value should be %g but is %g\n", variable,
                     num_col, lower, value);
            return false;
        }
    } else {
        if (move != 1 && move != -1) {
            hgLogDev(log_options, HgLogType::kError,
                     "Boxed variable %d (lp.num_col_ = %d) [%11g, %11g, %11g] range %g so nonbasic move should be "
                     "up/down but is  %d\n",
                     variable, num_col, lower, value, upper, upper - lower, move);
            return false;
        }
        // For a boxed variable the move is what records the side: with bounds [0, 4], move 1
        // requires value 0 and move -1 requires value 4.
        if (move == 1 && value != lower) {
            hgLogDev(log_options, HgLogType::kError,
                     "Boxed variable %d (lp.num_col_ = %d) with kNonbasicMoveUp so work value should be %g but is %g\n",
                     variable, num_col, lower, value);
            return false;
        }
        if (move == -1 && value != upper) {
            hgLogDev(log_options, HgLogType::kError,
                     "Boxed variable %d (lp.num_col_ = %d) with kNonbasicMoveDn so work value should be %g but is %g\n",
                     variable, num_col, upper, value);
            return false;
        }
    }
    return true;
}

// Grades a measure as OK, large or excessive, with the log type rising along with the grade. The
// returned status depends on this measure alone, even when nothing is logged.
HgDebugStatus SimplexDataK::debugReportMaxMeasure(const std::string& message, const char* measure, double max_measure,
                                                  double excessive, double& running_max) const {
    HgDebugStatus return_status = HgDebugStatus::kOk;
    const char* adjective = "OK";
    HgLogType report_type = HgLogType::kVerbose;
    if (max_measure > excessive) {
        adjective = "Excessive";
        report_type = HgLogType::kInfo;
        return_status = HgDebugStatus::kError;
    } else if (max_measure > kLargeBasicDual) {
        adjective = "Large";
        report_type = HgLogType::kDetailed;
        return_status = HgDebugStatus::kWarning;
    }
    // Logs just when the measure has more than doubled since the last log, which keeps a slowly
    // growing error from filling the log. After 1e-8, a value of 1.5e-8 is silent and 3e-8 is
    // logged and becomes the new mark. From a mark of 0, any positive measure is logged.
    if (max_measure > 2 * running_max) {
        hgLogDev(options_->log_options, report_type, "debugSimplex - %s: Iteration %d %-9s %s = %9.4g\n",
                 message.c_str(), iteration_count_, adjective, measure, max_measure);
        // Writes through the caller's reference into debug_state_, so the mark lasts until
        // debugSimplex is called with initialise.
        running_max = max_measure;
    }
    return return_status;
}

HgDebugStatus SimplexDataK::debugReportMaxBasicDual(const std::string& message, double max_basic_dual) {
    return debugReportMaxMeasure(message, "max   basic dual", max_basic_dual, kExcessiveBasicDual,
                                 debug_state_.max_max_basic_dual);
}

// Puts the current iterate back into the LP's equations, without using the invert, and measures
// what is left over. This exposes errors in the factor or its updates that the stored values alone
// do not show.
HgDebugStatus SimplexDataK::debugSimplexResiduals(const std::string& message) {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    const size_t num_tot = static_cast<size_t>(num_col + num_row);
    // Primal values with the basic variables' values put in; dual values
    // with minus the cost for basic variables.
    std::vector<double> primal = info_.workValue_;
    std::vector<double> dual = info_.workDual_;
    // Short arrays are filled with zeros, so the loops below can index by variable without further
    // tests.
    primal.resize(num_tot, 0);
    dual.resize(num_tot, 0);
    for (int iRow = 0; iRow < num_row; iRow++) {
        const size_t v = static_cast<size_t>(basis_.basicIndex_[static_cast<size_t>(iRow)]);
        // computePrimal stores basic values in baseValue_ alone, so workValue_ cannot be used for
        // them.
        primal[v] = info_.baseValue_[static_cast<size_t>(iRow)];
        // The dual of a nonbasic row variable is its cost minus the row's multiplier. For a basic
        // one the dual is zero and the multiplier equals the cost, so minus the cost takes that
        // place in the sums below.
        dual[v] = -info_.workCost_[v];
    }
    std::vector<double> row_activity(static_cast<size_t>(num_row), 0);
    double max_dual_residual = 0;
    const HgSparseMatrix& a = lp_.a_matrix_;
    for (int iCol = 0; iCol < num_col; iCol++) {
        const size_t j = static_cast<size_t>(iCol);
        // Cost minus dual should be cancelled by the column's entries times the row duals. With
        // cost 5, dual 1 and a single entry 2 in a row whose dual is -2, the sum is 5 - 1 - 4 = 0.
        double dual_sum = info_.workCost_[j] - info_.workDual_[j];
        // One pass over the column serves both checks: it adds to the row activities and finishes
        // the dual sum.
        for (int k = a.start_[j]; k < a.start_[j + 1]; k++) {
            const int iRow = a.index_[static_cast<size_t>(k)];
            const double value = a.value_[static_cast<size_t>(k)];
            row_activity[static_cast<size_t>(iRow)] += value * primal[j];
            dual_sum += value * dual[static_cast<size_t>(num_col + iRow)];
        }
        max_dual_residual = std::max(max_dual_residual, std::fabs(dual_sum));
    }
    // Activity and row variable should add up to zero: a row activity of 7 needs a row variable of
    // -7.
    double max_primal_residual = 0;
    for (int iRow = 0; iRow < num_row; iRow++)
        max_primal_residual = std::max(max_primal_residual, std::fabs(row_activity[static_cast<size_t>(iRow)] +
                                                                      primal[static_cast<size_t>(num_col + iRow)]));
    const HgDebugStatus primal_status =
        debugReportMaxMeasure(message, "max primal residual", max_primal_residual, kExcessiveResidualError,
                              debug_state_.max_max_primal_residual);
    const HgDebugStatus dual_status = debugReportMaxMeasure(
        message, "max   dual residual", max_dual_residual, kExcessiveResidualError, debug_state_.max_max_dual_residual);
    // Both residuals are measured and logged before the worse status is returned, so a primal
    // error does not hide a dual one.
    return debugWorseStatus(primal_status, dual_status);
}

// The tolerance affects just the count; the maximum and the sum take in smaller positive amounts
// as well. With tolerance 1e-7, adding 5e-8 and 2e-7 gives num 1, max 2e-7 and sum 2.5e-7.
void HgInfeasibilityRecount::add(double infeasibility, double tolerance) {
    if (infeasibility <= 0) return;
    if (infeasibility > tolerance) num++;
    max = std::max(max, infeasibility);
    sum += infeasibility;
}

// Walks over the nonbasic variables, derives the expected move from where the value lies, and
// recounts the dual infeasibilities on the way. It stops at the first error, so dual_recount is
// complete only when true is returned.
bool SimplexDataK::debugSimplexNonbasic(const char* text, HgInfeasibilityRecount& dual_recount) const {
    const HgLogOptions& log_options = options_->log_options;
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        const int flag = basis_.nonbasicFlag_[v];
        if (flag != 0 && flag != 1) {
            hgLogDev(log_options, HgLogType::kError,
                     "debugSimplex - %s: Iteration %d Variable %d has nonbasic flag = %d\n", text, iteration_count_,
                     variable, flag);
            return false;
        }
        if (!flag) continue;
        const double lower = info_.workLower_[v];
        const double upper = info_.workUpper_[v];
        const double value = info_.workValue_[v];
        const double dual = info_.workDual_[v];
        int expected_move;
        double primal_error = 0, dual_infeasibility;
        // Tested first because a fixed variable also satisfies value == lower. Its dual may have
        // either sign, so it has no dual infeasibility.
        if (lower == upper) {
            expected_move = 0;
            primal_error = std::fabs(lower - value);
            dual_infeasibility = 0;
        } else if (value == lower) {
            // At the lower bound a negative dual means the objective could still improve: a dual
            // of -0.3 counts as 0.3 and +0.3 as nothing.
            expected_move = 1;
            dual_infeasibility = std::max(0.0, -dual);
        } else if (value == upper) {
            // At the upper bound the sign rule is the reverse of that at the lower bound.
            expected_move = -1;
            dual_infeasibility = std::max(0.0, dual);
        } else {
            // Off both bounds the variable is treated as free: the value itself is the primal
            // error, and a dual of either sign is infeasible. A variable in [1, 4] with value 2
            // therefore fails with a primal error of 2.
            expected_move = 0;
            primal_error = std::fabs(value);
            dual_infeasibility = std::fabs(dual);
        }
        if (primal_error) {
            hgLogDev(log_options, HgLogType::kError,
                     "debugSimplex - %s: Iteration %d Nonbasic variable %d has primal error = %g for [%g, %g, %g]\n",
                     text, iteration_count_, variable, primal_error, lower, value, upper);
            return false;
        }
        if (basis_.nonbasicMove_[v] != expected_move) {
            hgLogDev(
                log_options, HgLogType::kError,
                "debugSimplex - %s: Iteration %d Nonbasic variable %d has move error [%d <> %d] for [%g, %g, %g]\n",
                text, iteration_count_, variable, expected_move, basis_.nonbasicMove_[v], lower, value, upper);
            return false;
        }
        dual_recount.add(dual_infeasibility, options_->dual_feasibility_tolerance);
    }
    return true;
}

// The counterpart of debugSimplexNonbasic for the basic variables. It compares flag, move and
// bounds by position with the base arrays, recounts the primal infeasibilities, and collects the
// largest basic dual for debugSimplex to grade.
bool SimplexDataK::debugSimplexBasic(const char* text, SimplexAlgorithm algorithm, int phase,
                                     HgInfeasibilityRecount& primal_recount, double& max_basic_dual) const {
    const HgLogOptions& log_options = options_->log_options;
    const double primal_tolerance = options_->primal_feasibility_tolerance;
    for (int iRow = 0; iRow < lp_.num_row_; iRow++) {
        const size_t i = static_cast<size_t>(iRow);
        const int variable = basis_.basicIndex_[i];
        const size_t v = static_cast<size_t>(variable);
        if (basis_.nonbasicFlag_[v] == 1) {
            hgLogDev(log_options, HgLogType::kError,
                     "debugSimplex - %s: Iteration %d Basic variable %d has nonbasicFlag = %d\n", text,
                     iteration_count_, variable, 1);
            return false;
        }
        // Basic variables carry move 0, as initialiseNonbasicValueAndMove sets it; a variable
        // entering the basis must have its move cleared.
        if (basis_.nonbasicMove_[v]) {
            hgLogDev(log_options, HgLogType::kError,
                     "debugSimplex - %s: Iteration %d Basic variable %d has nonbasicMove = %d\n", text,
                     iteration_count_, variable, basis_.nonbasicMove_[v]);
            return false;
        }
        // The base bounds are copies and must match exactly. Code that changes the bounds of a
        // basic variable has to write both arrays.
        if (info_.workLower_[v] != info_.baseLower_[i] || info_.workUpper_[v] != info_.baseUpper_[i]) {
            hgLogDev(log_options, HgLogType::kError,
                     "debugSimplex - %s: Iteration %d Basic variable %d (in row %d) has baseBound [%g, %g] and "
                     "workBound [%g, %g]\n",
                     text, iteration_count_, variable, iRow, info_.baseLower_[i], info_.baseUpper_[i],
                     info_.workLower_[v], info_.workUpper_[v]);
            return false;
        }
        const double value = info_.baseValue_[i];
        double infeasibility = 0;
        int direction = 0;
        // Within the tolerance the infeasibility stays 0, but beyond it the full distance to the
        // bound counts. With lower bound 0 and tolerance 1e-7, a value of -5e-8 gives 0 and -3e-7
        // gives 3e-7 with direction -1.
        if (value < info_.baseLower_[i] - primal_tolerance) {
            infeasibility = info_.baseLower_[i] - value;
            direction = -1;
        } else if (value > info_.baseUpper_[i] + primal_tolerance) {
            infeasibility = value - info_.baseUpper_[i];
            direction = 1;
        }
        if (algorithm == kSimplexAlgorithmPrimal && phase == 1) {
            // Phase 1 of the primal prices a basic variable by the direction
            // of its infeasibility, perturbed when the multiplier asks for it.
            double expected_cost = direction;
            // The random value is taken by row position i, not by variable. For direction 1,
            // random value 0.5 and multiplier 1 the cost is 1 + 0.5 * 5e-7 = 1.00000025.
            const double multiplier = info_.primal_simplex_phase1_cost_perturbation_multiplier;
            if (multiplier != 0) expected_cost *= 1 + info_.numTotRandomValue_[i] * multiplier * 5e-7;
            // Compared exactly, so the formula above must agree in its order of operations with
            // the code that sets these costs. Rearranging either one can fail the check by a
            // rounding error.
            if (info_.workCost_[v] != expected_cost) {
                hgLogDev(log_options, HgLogType::kError,
                         "debugSimplex - %s: Iteration %d Basic variable %d (in row %d) has primal phase 1 cost %g "
                         "for [%g, %g, %g]\n",
                         text, iteration_count_, variable, iRow, info_.workCost_[v], info_.baseLower_[i], value,
                         info_.baseUpper_[i]);
                return false;
            }
        }
        primal_recount.add(infeasibility, primal_tolerance);
        // Basic duals should be zero, so their largest magnitude shows how far the duals have
        // drifted.
        max_basic_dual = std::max(max_basic_dual, std::fabs(info_.workDual_[v]));
    }
    return true;
}

// Compares the infeasibilities stored in info_ with a fresh recount. The kind is used just in the
// messages, so primal and dual share the code.
bool SimplexDataK::debugSimplexRecords(const char* text, const char* kind, int recorded_num, double recorded_max,
                                       double recorded_sum, const HgInfeasibilityRecount& recount) const {
    // Each record is compared only when it is known; maxima and sums may
    // differ by rounding.
    const HgLogOptions& log_options = options_->log_options;
    // A negative count stands for unknown and is skipped; a known one must match exactly.
    if (recorded_num >= 0 && recorded_num != recount.num) {
        hgLogDev(log_options, HgLogType::kError,
                 "debugSimplex - %s: Iteration %d Should have %d not %d %s infeasibilities\n", text, iteration_count_,
                 recount.num, recorded_num, kind);
        return false;
    }
    // An infinite or NaN record stands for unknown. Otherwise the difference is absolute, not
    // relative: 0.0105 against 0.0100 passes and 0.012 against 0.010 does not.
    if (std::isfinite(recorded_max) && std::fabs(recorded_max - recount.max) > kInfeasibilityRecordTolerance) {
        hgLogDev(log_options, HgLogType::kError,
                 "debugSimplex - %s: Iteration %d Should have %g not %g max %s infeasibility\n", text, iteration_count_,
                 recount.max, recorded_max, kind);
        return false;
    }
    if (std::isfinite(recorded_sum) && std::fabs(recorded_sum - recount.sum) > kInfeasibilityRecordTolerance) {
        hgLogDev(log_options, HgLogType::kError,
                 "debugSimplex - %s: Iteration %d Should have %g not %g sum %s infeasibilities\n", text,
                 iteration_count_, recount.sum, recorded_sum, kind);
        return false;
    }
    return true;
}

// Checks a whole iterate in steps: structure, the recorded infeasibilities, the feasibility the
// phase requires, and from level 2 the residuals. Errors in the first three end the check with
// kLogicalError; numerical findings are carried on in the status.
HgDebugStatus SimplexDataK::debugSimplex(const std::string& message, SimplexAlgorithm algorithm, int phase,
                                         bool initialise) {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    if (initialise) {
        // An initialising call resets the marks for debugReportMaxMeasure and checks nothing, so
        // that measures of an earlier solve do not silence the log of this one.
        debug_state_.max_max_basic_dual = 0;
        debug_state_.max_max_primal_residual = 0;
        debug_state_.max_max_dual_residual = 0;
        return HgDebugStatus::kOk;
    }
    const HgLogOptions& log_options = options_->log_options;
    const char* text = message.c_str();
    HgInfeasibilityRecount primal, dual;
    double max_basic_dual = 0;
    // Both recounts must be complete before they are compared below. The basic variables are not
    // visited if a nonbasic one has failed.
    if (!debugSimplexNonbasic(text, dual) || !debugSimplexBasic(text, algorithm, phase, primal, max_basic_dual))
        return HgDebugStatus::kLogicalError;
    HgDebugStatus return_status = debugReportMaxBasicDual(message, max_basic_dual);
    // This comes before the feasibility tests: it shows that the records the solver acts on agree
    // with the iterate.
    if (!debugSimplexRecords(text, "primal", info_.num_primal_infeasibilities, info_.max_primal_infeasibility,
                             info_.sum_primal_infeasibilities, primal) ||
        !debugSimplexRecords(text, "dual", info_.num_dual_infeasibilities, info_.max_dual_infeasibility,
                             info_.sum_dual_infeasibilities, dual))
        return HgDebugStatus::kLogicalError;
    // The primal simplex keeps primal feasibility outside phase 1. The dual simplex gains it at
    // the end, so for that one it is demanded just with phase 0.
    if (primal.num > 0 &&
        ((algorithm == kSimplexAlgorithmPrimal && phase != 1) || (algorithm == kSimplexAlgorithmDual && phase == 0))) {
        hgLogDev(log_options, HgLogType::kError,
                 "debugSimplex - %s: Iteration %d Should be primal feasible, but num / max / sum primal infeasibility "
                 "is %d / %g / %g\n",
                 text, iteration_count_, primal.num, primal.max, primal.sum);
        return HgDebugStatus::kLogicalError;
    }
    // Phase 0 demands dual feasibility of both algorithms. During the dual simplex it is demanded
    // just after a fresh rebuild and with cost perturbation allowed, so infeasibilities in other
    // states are not an error.
    if (dual.num > 0 && (phase == 0 || (algorithm == kSimplexAlgorithmDual && status_.has_fresh_rebuild &&
                                        info_.allow_cost_perturbation))) {
        hgLogDev(log_options, HgLogType::kError,
                 "debugSimplex - %s: Iteration %d Should be dual feasible, but num / max / sum dual infeasibility is "
                 "%d / %g / %g; Phase = %d; status = %s\n",
                 text, iteration_count_, dual.num, dual.max, dual.sum, phase,
                 utilModelStatusToString(model_status_).c_str());
        return HgDebugStatus::kLogicalError;
    }
    // Left to the end because it visits the whole matrix; its status is merged with the one from
    // the basic duals.
    if (options_->debug_level >= 2) return_status = debugWorseStatus(return_status, debugSimplexResiduals(message));
    return return_status;
}

// Reports a pivot whose value from the column disagrees with that from the row. It only logs:
// whether to reinvert has been decided by the caller and comes in as a flag.
void SimplexDataK::debugReportReinvertOnNumericalTrouble(const std::string& method_name,
                                                         double numerical_trouble_measure, double alpha_from_col,
                                                         double alpha_from_row, double numerical_trouble_tolerance,
                                                         bool reinvert) const {
    if (options_->debug_level < 1) return;
    const double abs_alpha_from_col = std::fabs(alpha_from_col);
    const double abs_alpha_from_row = std::fabs(alpha_from_row);
    // The difference of the magnitudes leaves the sign out: 2 and -2 show a Diff of 0. The
    // separate line on signs below covers that case.
    const double abs_alpha_diff = std::fabs(abs_alpha_from_col - abs_alpha_from_row);
    // A zero on either side counts as a wrong sign too.
    const bool wrong_sign = alpha_from_col * alpha_from_row <= 0;
    // Silent unless the measure comes within a factor of ten of the tolerance or the signs
    // disagree. With tolerance 1e-7, a measure of 2e-8 is reported as almost exceeding and 5e-9 is
    // not reported.
    if (!(10 * numerical_trouble_measure > numerical_trouble_tolerance) && !wrong_sign) return;
    // The last wording is reached through a wrong sign alone, because the return above has removed
    // the other small measures.
    const char* adjective = numerical_trouble_measure > numerical_trouble_tolerance        ? "       exceeds"
                            : 10 * numerical_trouble_measure > numerical_trouble_tolerance ? "almost exceeds"
                                                                                           : "clearly satisfies";
    const HgLogOptions& log_options = options_->log_options;
    hgLogDev(log_options, HgLogType::kWarning,
             "%s (%s) [Iter %d; Update %d] Col: %11.4g; Row: %11.4g; Diff = %11.4g: Measure %11.4g %s %11.4g\n",
             method_name.c_str(), lp_.model_name_.c_str(), iteration_count_, info_.update_count, abs_alpha_from_col,
             abs_alpha_from_row, abs_alpha_diff, numerical_trouble_measure, adjective, numerical_trouble_tolerance);
    if (wrong_sign)
        hgLogDev(log_options, HgLogType::kWarning, "   Incompatible signs for Col: %11.4g and Row: %11.4g\n",
                 alpha_from_col, alpha_from_row);
    if ((wrong_sign || numerical_trouble_measure > numerical_trouble_tolerance) && !reinvert)
        hgLogDev(log_options, HgLogType::kWarning, "   Numerical trouble or wrong sign and not reinverting\n");
}

// Grades the difference between a dual carried along by updates and one computed afresh. The
// status reflects size and sign; the log type follows the size unless the signs disagree.
HgDebugStatus SimplexDataK::debugUpdatedDual(double updated_dual, double computed_dual) const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const double absolute_error = std::fabs(updated_dual - computed_dual);
    // Dividing by at least 1 keeps the relative error from growing out of proportion for duals
    // near zero.
    const double relative_error = absolute_error / std::max(1.0, std::fabs(computed_dual));
    // A product of zero counts as well, so a pair containing a zero dual does not take the quick
    // return below.
    const bool sign_error = updated_dual * computed_dual <= 0;
    if (!sign_error && absolute_error <= kUpdatedDualSmallAbsoluteError &&
        relative_error <= kUpdatedDualSmallRelativeError)
        return HgDebugStatus::kOk;
    const char* adjective;
    HgLogType report_type;
    HgDebugStatus return_status;
    // One limit is enough. For 1.00001 against 1 both errors are about 1e-5, which is below the
    // absolute limit of 1e-3 but above the relative limit of 1e-6, so the error is large.
    if (relative_error > kUpdatedDualLargeRelativeError || absolute_error > kUpdatedDualLargeAbsoluteError) {
        adjective = "Large";
        report_type = HgLogType::kInfo;
        return_status = HgDebugStatus::kLargeError;
    } else if (absolute_error > kUpdatedDualSmallAbsoluteError || relative_error > kUpdatedDualSmallRelativeError) {
        adjective = "Small";
        report_type = HgLogType::kDetailed;
        return_status = HgDebugStatus::kSmallError;
    } else {
        // Errors within both small limits get here just through the sign test, since the quick
        // return has taken the others.
        adjective = "OK";
        report_type = HgLogType::kVerbose;
        return_status = HgDebugStatus::kOk;
    }
    const HgLogOptions& log_options = options_->log_options;
    if (sign_error) {
        hgLogDev(log_options, HgLogType::kInfo,
                 "UpdatedDual:  %-9s absolute (%9.4g) or relative (%9.4g) error in updated dual value", adjective,
                 absolute_error, relative_error);
        // Continues the line begun by the call before, whose text has no line break. Something
        // logged between the two would split the message.
        hgLogDev(log_options, HgLogType::kInfo, ": Also sign error with (%9.4g, %9.4g)\n", updated_dual, computed_dual);
        // A sign error outranks the size: it is returned as large even when the difference itself
        // was small.
        return HgDebugStatus::kLargeError;
    }
    hgLogDev(log_options, report_type,
             "UpdatedDual:  %-9s absolute (%9.4g) or relative (%9.4g) error in updated dual value", adjective,
             absolute_error, relative_error);
    return return_status;
}

HgDebugStatus SimplexDataK::devDebugDualSteepestEdgeWeights(const std::string& message) {
    return debugDualSteepestEdgeWeights(-1);
}

// Level 2 recomputes a few weights picked at random; higher levels recompute them all. A
// nonnegative alt_debug_level replaces the level from the options, so a caller can force or
// suppress the check.
HgDebugStatus SimplexDataK::debugDualSteepestEdgeWeights(int alt_debug_level) {
    const int use_debug_level = alt_debug_level >= 0 ? alt_debug_level : options_->debug_level;
    if (use_debug_level < 2) return HgDebugStatus::kNotChecked;
    const int num_row = lp_.num_row_;
    double weight_norm = 0;
    double weight_error = 0;
    int num_check;
    if (use_debug_level == 2) {
        // The norm runs over all the rows, while the error below is summed over the sampled rows.
        for (int iRow = 0; iRow < num_row; iRow++)
            weight_norm += std::fabs(dual_edge_weight_[static_cast<size_t>(iRow)]);
        // One row in ten, at least 1 and at most 10: 5 rows give 1 check, 50 give 5, and 100 or
        // more give 10.
        num_check = num_row >= 100 ? 10 : std::max(1, num_row / 10);
        HgVectorBase<double> row_ep;
        row_ep.setup(num_row);
        for (int k = 0; k < num_check; k++) {
            // Rows are drawn with replacement, so one may be checked twice. The draws come from
            // the kernel's own random_ and advance the sequence that
            // initialiseSimplexLpRandomVectors uses.
            const int iRow = num_row <= 1 ? 0 : static_cast<int>(random_.integer(static_cast<unsigned>(num_row)));
            weight_error +=
                std::fabs(dual_edge_weight_[static_cast<size_t>(iRow)] - computeDualSteepestEdgeWeight(iRow, row_ep));
        }
    } else {
        // The recomputation writes into dual_edge_weight_, so the solver's weights are saved first
        // and put back below. Without that, switching on the check would change the weights the
        // solve goes on with.
        const std::vector<double> saved = dual_edge_weight_;
        computeDualSteepestEdgeWeights(false);
        for (int iRow = 0; iRow < num_row; iRow++) {
            const size_t i = static_cast<size_t>(iRow);
            weight_error += std::fabs(saved[i] - dual_edge_weight_[i]);
            weight_norm += std::fabs(dual_edge_weight_[i]);
        }
        dual_edge_weight_ = saved;
        num_check = num_row;
    }
    // With no weights, or with all of them zero, the ratio would be undefined, so it is taken as
    // 0.
    const double relative_error = weight_norm > 0 ? weight_error / weight_norm : 0;
    // The largest relative error reported so far gates both the log and the kLargeError result.
    // After 2e-3 has been reported, the next report needs more than 2e-2.
    if (relative_error > 10 * debug_max_relative_dual_steepest_edge_weight_error_) {
        const HgLogOptions& log_options = options_->log_options;
        hgLogDev(log_options, HgLogType::kInfo, "Call %2d; Tick %8d: ", debug_solve_call_num_,
                 debug_initial_build_synthetic_tick_);
        hgLogDev(log_options, HgLogType::kInfo,
                 "debugDualSteepestEdgeWeights   Iteration %5d: Checked %2d weights: error = %10.4g; norm = %10.4g; "
                 "relative error = %10.4g\n",
                 iteration_count_, num_check, weight_error, weight_norm, relative_error);
        debug_max_relative_dual_steepest_edge_weight_error_ = relative_error;
        if (relative_error > 1e-3) return HgDebugStatus::kLargeError;
    }
    return HgDebugStatus::kOk;
}

// Works as a pair of calls around a recomputation of the duals. The first, with initialise set,
// stores workDual_; the second compares the new duals with the stored ones and logs how far they
// moved. The status is kOk either way, as the result is for reading.
HgDebugStatus SimplexDataK::debugComputeDual(bool initialise) {
    if (initialise) {
        debug_state_.previous_dual = info_.workDual_;
        return HgDebugStatus::kOk;
    }
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    std::vector<double>& previous = debug_state_.previous_dual;
    // Without stored duals for this many variables there is nothing to compare with.
    if (static_cast<int>(previous.size()) < num_tot) return HgDebugStatus::kOk;
    // A copy, because basic entries are zeroed below and workDual_ must not change. The stored
    // vector is a reference and is altered in place.
    std::vector<double> current = info_.workDual_;
    double basic_costs_norm = 0;
    double nonbasic_costs_norm = 0;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        // Shifts are included because computeDual works with the shifted costs.
        const double cost = std::fabs(info_.workCost_[v] + info_.workShift_[v]);
        if (basis_.nonbasicFlag_[v])
            nonbasic_costs_norm = std::max(nonbasic_costs_norm, cost);
        else
            basic_costs_norm = std::max(basic_costs_norm, cost);
    }
    // Differences at rounding level are ignored, with the level taken from the mean of the two
    // largest costs. Norms of 300 and 100 give 200 * 1e-16 = 2e-14, and small costs fall back to
    // 1e-16.
    const double zero_delta_dual = std::max(1e-16, 0.5 * (basic_costs_norm + nonbasic_costs_norm) * 1e-16);
    std::vector<double> delta_duals;
    int num_dual_sign_change = 0;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        // Basic duals should be zero in both vectors, so their residues are kept out of the
        // statistics.
        if (!basis_.nonbasicFlag_[v]) {
            previous[v] = 0;
            current[v] = 0;
            continue;
        }
        const double delta = current[v] - previous[v];
        if (std::fabs(delta) < zero_delta_dual) continue;
        delta_duals.push_back(delta);
        const double tolerance = options_->dual_feasibility_tolerance;
        // A sign change counts just when both values exceed the feasibility tolerance. Going from
        // -1e-9 to 1e-9 has no bearing on feasibility at a tolerance of 1e-7.
        if (std::fabs(previous[v]) > tolerance && std::fabs(current[v]) > tolerance && previous[v] * current[v] < 0)
            num_dual_sign_change++;
    }
    if (!delta_duals.empty()) {
        inner_log_d(zb::ssb("debugComputeDual Iteration %d: Number of dual sign changes = %d", iteration_count_,
                            num_dual_sign_change)
                        .c_str());
        inner_log_d(zb::ssb("   |cB| = %g; |cN| = %g; zero delta dual = %g\n", basic_costs_norm, nonbasic_costs_norm,
                            zero_delta_dual)
                        .c_str());
        analyseVectorValues(&options_->log_options, "Delta duals", static_cast<int>(delta_duals.size()), delta_duals,
                            false, "Unknown");
    }
    return HgDebugStatus::kOk;
}

// Not a pure report: it recomputes the dual infeasibilities, so the records in info_ are
// overwritten with fresh values. The status is kOk even when infeasibilities are found.
HgDebugStatus SimplexDataK::debugSimplexDualInfeasible(const std::string& message, bool force_report) {
    computeSimplexDualInfeasible();
    if (info_.num_dual_infeasibilities || force_report)
        inner_log_d(zb::ssb("Iteration %6d: %s num / max / sum dual infeasibilities is %d / %g / %g\n",
                            iteration_count_, message.c_str(), info_.num_dual_infeasibilities,
                            info_.max_dual_infeasibility, info_.sum_dual_infeasibilities)
                        .c_str());
    return HgDebugStatus::kOk;
}

// Tells whether the final model status rests on unaltered data. Infeasibility is a statement about
// the bounds, so costs may still be perturbed; unbounded or infeasible depends on the costs;
// optimality needs both to be clean. Other statuses make no demand.
bool SimplexDataK::debugNoShiftsOrPerturbations() const {
    switch (model_status_) {
        case HgModelStatus::kUnboundedOrInfeasible: return !info_.costs_shifted && !info_.costs_perturbed;
        case HgModelStatus::kInfeasible: return !info_.bounds_shifted && !info_.bounds_perturbed;
        case HgModelStatus::kOptimal:
            return !info_.costs_shifted && !info_.costs_perturbed && !info_.bounds_shifted && !info_.bounds_perturbed;
        default: return true;
    }
}

// Checks the set of nonbasic free variables against the basis and the work bounds. The expected
// num_free_col covers basic free variables as well, and row variables are counted in spite of the
// name.
HgDebugStatus SimplexDataK::debugNonbasicFreeColumnSet(int num_free_col, HgSet nonbasic_free_col_set) const {
    if (options_->debug_level < 1) return HgDebugStatus::kNotChecked;
    const HgLogOptions& log_options = options_->log_options;
    const int num_tot = lp_.num_col_ + lp_.num_row_;
    int num_free = 0;
    int num_nonbasic_free = 0;
    for (int variable = 0; variable < num_tot; variable++) {
        const size_t v = static_cast<size_t>(variable);
        // Freedom is judged by the work bounds. In dual phase 1 free variables have the box
        // [-1000, 1000] and do not count as free here.
        if (hg_isInfinity(-info_.workLower_[v]) && hg_isInfinity(info_.workUpper_[v])) {
            num_free++;
            if (basis_.nonbasicFlag_[v]) num_nonbasic_free++;
        }
    }
    if (num_free != num_free_col) {
        hgLogDev(log_options, HgLogType::kInfo, "NonbasicFreeColumnData: Number of free columns should be %d, not %d\n",
                 num_free, num_free_col);
        return HgDebugStatus::kLogicalError;
    }
    // With no free variables the set is not inspected, so it need not have been set up.
    if (!num_free) return HgDebugStatus::kOk;
    // The set tests its own structure before its count and entries are relied on below.
    if (!nonbasic_free_col_set.debug()) {
        hgLogDev(log_options, HgLogType::kInfo, "NonbasicFreeColumnData: HgSet error\n");
        return HgDebugStatus::kLogicalError;
    }
    // Equal counts and the membership test below work together: if the entries are distinct,
    // belong to nonbasic free variables and are as many as these, none is missing.
    if (num_nonbasic_free != nonbasic_free_col_set.count()) {
        hgLogDev(log_options, HgLogType::kInfo, "NonbasicFreeColumnData: Set should have %d entries, not %d\n",
                 num_nonbasic_free, nonbasic_free_col_set.count());
        return HgDebugStatus::kLogicalError;
    }
    for (int k = 0; k < nonbasic_free_col_set.count(); k++) {
        const int variable = nonbasic_free_col_set.entry()[static_cast<size_t>(k)];
        const size_t v = static_cast<size_t>(variable);
        const bool free = hg_isInfinity(-info_.workLower_[v]) && hg_isInfinity(info_.workUpper_[v]);
        if (!basis_.nonbasicFlag_[v] || !free) {
            hgLogDev(log_options, HgLogType::kInfo,
                     "NonbasicFreeColumnData: Variable %d in nonbasic free set has nonbasicFlag = %d and bounds [%g, "
                     "%g]\n",
                     variable, basis_.nonbasicFlag_[v], info_.workLower_[v], info_.workUpper_[v]);
            return HgDebugStatus::kLogicalError;
        }
    }
    return HgDebugStatus::kOk;
}

// Logs a table of how many columns and rows are basic or nonbasic at each kind of bound. It reads
// moves and work bounds, so initialiseBound and initialiseNonbasicValueAndMove should have run.
void SimplexDataK::debugReportInitialBasis() {
    const int num_col = lp_.num_col_;
    const int num_row = lp_.num_row_;
    const HgLogOptions& log_options = options_->log_options;
    // Small LPs, up to 24 variables in total, also get one line per variable.
    const bool report = num_col + num_row <= 24;
    // [0] columns, [1] rows: lower, upper, fixed, free, basic.
    int count[2][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    for (int variable = 0; variable < num_col + num_row; variable++) {
        const size_t v = static_cast<size_t>(variable);
        const int kind = variable < num_col ? 0 : 1;
        int* c = count[kind];
        // The order of the tests matters: the move settles lower and upper, and a nonbasic
        // variable with move 0 is fixed if its bounds agree and free otherwise.
        if (!basis_.nonbasicFlag_[v])
            c[4]++;
        else if (basis_.nonbasicMove_[v] > 0)
            c[0]++;
        else if (basis_.nonbasicMove_[v] < 0)
            c[1]++;
        else if (info_.workLower_[v] == info_.workUpper_[v])
            c[2]++;
        else
            c[3]++;
        // The last four numbers on the line are running totals for columns or rows up to this
        // variable, so the variable's own class is the one that went up by one. For a basic
        // variable none of them changes.
        if (report)
            hgLogDev(log_options, HgLogType::kInfo, "%s %3d [%11.4g, %11.4g, %11.4g] %3d %3d %3d %3d\n",
                     kind == 0 ? "Col" : "Row", kind == 0 ? variable : variable - num_col, info_.workLower_[v],
                     info_.workValue_[v], info_.workUpper_[v], c[0], c[1], c[2], c[3]);
    }
    // The nonbasic figures are derived by subtraction: 10 columns of which 3 are basic show 7. The
    // last line adds up columns and rows, and in a consistent basis its basic total equals the
    // number of rows.
    hgLogDev(log_options, HgLogType::kInfo,
             "For %d columns and %d rows\n   NonBasic |  Lower  Upper  Fixed   Free |    Basic\nCol %7d |%7d%7d%7d%7d "
             "|  %7d\nRow %7d |%7d%7d%7d%7d |  %7d\n----------------------------------------------------\n    %7d "
             "|%7d%7d%7d%7d |  %7d\n",
             num_col, num_row, num_col - count[0][4], count[0][0], count[0][1], count[0][2], count[0][3], count[0][4],
             num_row - count[1][4], count[1][0], count[1][1], count[1][2], count[1][3], count[1][4],
             num_col + num_row - count[0][4] - count[1][4], count[0][0] + count[1][0], count[0][1] + count[1][1],
             count[0][2] + count[1][2], count[0][3] + count[1][3], count[0][4] + count[1][4]);
}

}  // namespace linh
