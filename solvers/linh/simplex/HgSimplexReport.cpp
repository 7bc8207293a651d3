// Progress lines of the simplex: a developer line per iteration and per
// rebuild, and a user line at most every few seconds of run time. Each line
// is composed from fixed-width column pieces in the record's report stream
// and sent as one message.
#include <cmath>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/simplex/HgSpx.h"

namespace linh {

namespace {

// The two limits give the same length: iterationReport() tests its count with >= 50 and
// invertReport() tests its own with > 49, so each repeats its header once 50 data lines have
// followed the last one. A limit and its comparison have to be changed together.
constexpr int kIterationLinesPerHeader = 50;
constexpr int kInvertLinesPerHeader = 49;
constexpr int kDevLevelIterationReport = 3;
constexpr int kNoDensityCode = 99;
// Values of simplex_strategy: 1 to 3 are the dual variants, 4 the primal.
constexpr int kStrategyDualPlain = 1;
constexpr int kStrategyDualMulti = 3;
constexpr int kStrategyPrimal = 4;

// The level is held by pointer and read again on each call. Null counts as 0, which silences
// iterationReport() and sends invertReport() to the user lines.
int devLevel(const HgLogOptions& log_options) {
    return log_options.log_dev_level != nullptr ? *log_options.log_dev_level : 0;
}

}  // namespace

// Gives two steps per power of ten, truncated toward zero: density 1 gives 0, 0.03 gives 3 (from
// 3.05) and 0.0005 gives 6 (from 6.60). Zero and negative densities have no logarithm and take
// kNoDensityCode instead.
int HgSimplexAnalysis::intLog10(double density) {
    if (density <= 0) return kNoDensityCode;
    return static_cast<int>(-2.0 * std::log10(density));
}

// Decides both the phase label and which index iterationReport() looks at to see whether a pivot
// took place. A strategy outside 1 to 3, including 0, counts as primal here.
bool HgSimplexAnalysis::dualAlgorithm() const {
    return simplex_strategy >= kStrategyDualPlain && simplex_strategy <= kStrategyDualMulti;
}

// Has to run before the column methods: they write through report_stream without checking it, and
// without a fresh stream their text would be appended to the previous line.
void HgSimplexAnalysis::newReportLine() { report_stream = std::make_unique<std::stringstream>(); }

void HgSimplexAnalysis::reportOneDensity(double density) {
    const int code = intLog10(density);
    if (code < -98)
        *report_stream << "     ";
    else
        *report_stream << hgFormatToString(" %4d", code);
}

void HgSimplexAnalysis::printOneDensity(double density) {
    const int code = intLog10(density);
    const std::string text = code < -98 ? std::string("     ") : hgFormatToString(" %4d", code);
    std::fputs(text.c_str(), stdout);
}

void HgSimplexAnalysis::reportAlgorithmPhase(bool header) {
    if (header)
        *report_stream << "           ";
    else
        *report_stream << hgFormatToString("%s_Phase%d", dualAlgorithm() ? "Dual" : "Prim", solve_phase);
}

// The units and the sense used here are set by SimplexDataK::initialiseAnalysis(). Without units
// the solver's own value is logged unchanged.
double HgSimplexAnalysis::loggedObjective() const {
    // Phase 1 minimises an infeasibility, no objective of the model's.
    if (objective_units == nullptr || solve_phase == 1) return objective_value;
    return objective_units->userObjective(objective_sense * objective_value);
}

void HgSimplexAnalysis::reportIterationObjective(bool header) {
    if (header)
        *report_stream << "  iteration |          objective |    out_index |    entering |   ";
    else
        *report_stream << hgFormatToString(" %10d %20.10g     %10d    %10d     ", iteration_count, loggedObjective(),
                                           leaving_row, entering_variable);
}

// The three branches are each nine characters wide, so the columns to the right stay aligned
// whether or not a concurrency is known.
void HgSimplexAnalysis::reportThreads(bool header) {
    if (header)
        *report_stream << " Concurr.";
    else if (num_concurrency > 0)
        *report_stream << hgFormatToString(" %2d|%2d|%2d", min_concurrency, num_concurrency, max_concurrency);
    else
        *report_stream << "   |  |  ";
}

// A negative fraction means there is no value, and gives seven blanks. The percentage is
// truncated, not rounded: 0.756 prints as 75%.
void HgSimplexAnalysis::reportMulti(bool header) {
    if (header)
        *report_stream << "  Multi";
    else if (average_fraction_performed >= 0)
        *report_stream << hgFormatToString("   %3d%%", static_cast<int>(100 * average_fraction_performed));
    else
        *report_stream << "       ";
}

void HgSimplexAnalysis::reportDensity(bool header) {
    const bool steepest_edge = edge_weight_mode == kEdgeWeightModeSteepestEdge;
    if (header) {
        *report_stream << " C_Aq R_Ep R_Ap" << (steepest_edge ? " S_Ed" : "     ");
        return;
    }
    reportOneDensity(col_aq_density);
    reportOneDensity(row_ep_density);
    reportOneDensity(row_ap_density);
    // The steepest edge density follows the algorithm: the primal shows col_PSE_density, the other
    // strategies show row_DSE_density.
    if (steepest_edge)
        reportOneDensity(simplex_strategy == kStrategyPrimal ? col_PSE_density : row_DSE_density);
    else
        reportOneDensity(0);
}

void HgSimplexAnalysis::reportIterationData(bool header) {
    if (header) {
        *report_stream << "     EnC     LvC     LvR        ThDu        ThPr        DlPr       NumCk          Aa";
        return;
    }
    // With no leaving row there is no pivot, so only the indices and the two step lengths are
    // printed; the padding fills the width of the last three columns.
    if (leaving_row < 0) {
        *report_stream << hgFormatToString(" %7d %7d %7d %11.4g %11.4g                                    ",
                                           entering_variable, leaving_variable, leaving_row, dual_step, primal_step);
        return;
    }
    *report_stream << hgFormatToString(" %7d %7d %7d", entering_variable, leaving_variable, leaving_row);
    // A row was chosen to leave but no variable to enter. Only the primal change is printed,
    // padded on both sides so that it lands under DlPr.
    if (entering_variable < 0)
        *report_stream << hgFormatToString("                         %11.4g                        ", primal_delta);
    else
        *report_stream << hgFormatToString(" %11.4g %11.4g %11.4g %11.4g %11.4g", dual_step, primal_step, primal_delta,
                                           numerical_trouble, pivot_value_from_column);
}

void HgSimplexAnalysis::reportInfeasibility(bool header) {
    if (header) {
        *report_stream << " infeasibility iterators (sum)";
        return;
    }
    // A negative count or an infinite sum means there are no figures, and the line goes without
    // them. The comparison is written negated so that a NaN sum is rejected too.
    if (num_primal_infeasibility < 0 || !(sum_primal_infeasibility < std::numeric_limits<double>::infinity())) return;
    *report_stream << hgFormatToString(solve_phase == 1 ? " Phs1 = %-6d(sum = %g)" : " Prim = %-6d(sum = %g)",
                                       num_primal_infeasibility, sum_primal_infeasibility);
    if (sum_dual_infeasibility > 0)
        *report_stream << hgFormatToString("; Dual = %-6d (sum = %g)", num_dual_infeasibility, sum_dual_infeasibility);
}

void HgSimplexAnalysis::reportInvert(bool header) {
    if (header) return;
    *report_stream << " " << rebuild_reason_text;
}

void HgSimplexAnalysis::reportRunTime(bool header, double run_time) {
    if (header) return;
    *report_stream << hgFormatToString(" %.1fs", run_time);
}

void HgSimplexAnalysis::iterationReport() {
    if (devLevel(log_options) < kDevLevelIterationReport) return;
    // The cast turns a negative count into a very large one, so the -1 left by invertReport()
    // forces a header just as a full block of 50 lines does.
    if (static_cast<unsigned>(iteration_lines_since_header) >= static_cast<unsigned>(kIterationLinesPerHeader)) {
        iterationReport(true);
        iteration_lines_since_header = 0;
    }
    // An iteration without a pivot gets no line: the dual needs a leaving row, the primal an
    // entering variable. The header above may still have been printed.
    const bool pivoted = dualAlgorithm() ? leaving_row >= 0 : entering_variable >= 0;
    if (pivoted) iterationReport(false);
}

void HgSimplexAnalysis::iterationReport(bool header) {
    newReportLine();
    reportAlgorithmPhase(header);
    reportIterationObjective(header);
    if (analyse_report_details) {
        reportDensity(header);
        reportIterationData(header);
        reportInfeasibility(header);
    }
    hgLogDev(log_options, HgLogType::kVerbose, "%s\n", report_stream->str().c_str());
    if (!header) ++iteration_lines_since_header;
}

void HgSimplexAnalysis::invertReport() {
    if (devLevel(log_options) == 0) {
        if (last_user_log_time < 0) userInvertReport(true, false);
        userInvertReport(false, false);
        return;
    }
    // A negative count is cast to a large one and asks for a header. A non-negative iteration
    // count asks for one too, since iteration lines may then stand between this line and the last
    // rebuild header.
    if (static_cast<unsigned>(invert_lines_since_header) > static_cast<unsigned>(kInvertLinesPerHeader) ||
        iteration_lines_since_header >= 0) {
        invertReport(true);
        invert_lines_since_header = 0;
    }
    invertReport(false);
    // Makes the next iterationReport() start with its header, and stops the iteration count from
    // forcing another header at the next rebuild.
    if (rebuild_reason == 0) iteration_lines_since_header = -1;
}

void HgSimplexAnalysis::invertReport(bool header) {
    newReportLine();
    reportAlgorithmPhase(header);
    reportIterationObjective(header);
    if (analyse_report_details) {
        if (simplex_strategy == kStrategyDualMulti) {
            reportThreads(header);
            reportMulti(header);
        }
        reportDensity(header);
    }
    reportInfeasibility(header);
    if (!header) *report_stream << " " << rebuild_reason_text;
    hgLogDev(log_options, HgLogType::kInfo, "%s\n", report_stream->str().c_str());
    if (!header) ++invert_lines_since_header;
}

void HgSimplexAnalysis::userInvertReport(bool force) {
    if (last_user_log_time < 0) userInvertReport(true, force);
    userInvertReport(false, force);
}

void HgSimplexAnalysis::userInvertReport(bool header, bool force) {
    // Without a usable clock each call counts as one unit of time, so the output does not depend
    // on the speed of the machine. The time advances even when no line is printed.
    const double time = timeless_log || timer == nullptr ? user_log_time + 1 : timer->read(HgTimer::kRunClock);
    user_log_time = time;
    // Header and data line pass the same test, because only the data line moves
    // last_user_log_time. If the header moved it, the line that belongs under it would be held
    // back.
    if (!force && time < last_user_log_time + user_log_interval) return;
    newReportLine();
    reportIterationObjective(header);
    reportInfeasibility(header);
    hgLogUser(log_options, HgLogType::kInfo, "%s\n", report_stream->str().c_str());
    if (!header) last_user_log_time = time;
    // Long runs log less often: with an interval of 5, a time above 1000 raises it to 50, and the
    // next rise comes above 10000.
    if (time > 200 * user_log_interval) user_log_interval *= 10;
}

// Works as a pair of calls around a solve: the first, with initialise set, stores the running
// counters, and the second reports the differences. SimplexDataK::solve() makes both calls.
void reportSimplexPhaseIterations(const HgLogOptions& log_options, int iteration_count, HgSimplexInfo& info,
                                  bool initialise) {
    if (info.run_quiet) return;
    if (initialise) {
        info.iteration_count0 = iteration_count;
        info.dual_phase1_iteration_count0 = info.dual_phase1_iteration_count;
        info.dual_phase2_iteration_count0 = info.dual_phase2_iteration_count;
        info.primal_phase1_iteration_count0 = info.primal_phase1_iteration_count;
        info.primal_phase2_iteration_count0 = info.primal_phase2_iteration_count;
        info.primal_bound_swap0 = info.primal_bound_swap;
        return;
    }
    const int delta_iteration = iteration_count - info.iteration_count0;
    const int delta_dual_phase1 = info.dual_phase1_iteration_count - info.dual_phase1_iteration_count0;
    const int delta_dual_phase2 = info.dual_phase2_iteration_count - info.dual_phase2_iteration_count0;
    const int delta_primal_phase1 = info.primal_phase1_iteration_count - info.primal_phase1_iteration_count0;
    const int delta_primal_phase2 = info.primal_phase2_iteration_count - info.primal_phase2_iteration_count0;
    const int delta_primal_bound_swap = info.primal_bound_swap - info.primal_bound_swap0;
    // Bound swaps are left out of this sum and have their own entry below. A mismatch is logged as
    // an error, but the summary still follows.
    const int phase_sum = delta_dual_phase1 + delta_dual_phase2 + delta_primal_phase1 + delta_primal_phase2;
    if (phase_sum != delta_iteration)
        hgLogUser(log_options, HgLogType::kError, "Iteration total error %d + %d + %d + %d = %d != %d\n",
                  delta_dual_phase1, delta_dual_phase2, delta_primal_phase1, delta_primal_phase2, phase_sum,
                  delta_iteration);
    std::string text;
    const std::pair<const char*, int> parts[] = {{"Dual Phase1 = ", delta_dual_phase1},
                                                 {"Dual Phase2 = ", delta_dual_phase2},
                                                 {"Prim Phase1 = ", delta_primal_phase1},
                                                 {"Prim Phase2 = ", delta_primal_phase2},
                                                 {"Prim Swap = ", delta_primal_bound_swap}};
    // Counts of zero are dropped: 40 and 80 dual iterations with nothing else give "Dual Phase1 =
    // 40; Dual Phase2 = 80; " and a total of 120.
    for (const auto& [label, count] : parts)
        if (count != 0) text += hgFormatToString("%s%d; ", label, count);
    hgLogUser(log_options, HgLogType::kInfo, "Simplex iterations    = {%s}, Total = %d\n", text.c_str(),
              delta_iteration);
}

}  // namespace linh
