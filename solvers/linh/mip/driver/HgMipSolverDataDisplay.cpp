// The progress table of a MIP solve, the solution-source letters, the
// primal-dual integral and the reports of an improving solution.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

struct SourceName {
    const char* code;
    const char* name;
};

// The position of an entry is its source number, since solutionSourceToString indexes the table
// directly. Reordering the source constants without this table would attach wrong letters, and a
// missing trailing entry would leave null pointers.
constexpr std::array<SourceName, kSolutionSourceCount> c_source_names = {{
    {"B", "Branching"},     {"C", "Central rounding"}, {"F", "Feasibility pump"},
    {"H", "Heuristic"},     {"I", "Shifting"},         {"J", "Feasibility jump"},
    {"L", "Sub-MIP"},       {"P", "Empty MIP"},        {"R", "Randomized rounding"},
    {"M", "Local MIP"},     {"S", "Solve LP"},         {"T", "Evaluate node"},
    {"U", "Unbounded"},     {"X", "User solution"},    {"Y", "LINH solution"},
    {"Z", "ZI Round"},      {"l", "Trivial lower"},    {"p", "Trivial point"},
    {"u", "Trivial upper"}, {"z", "Trivial zero"},     {" ", ""},
}};

// A count with a k or m suffix once it has 7 or 10 digits.
std::string countText(int64_t n) {
    // One less than the number of digits: 999999 gives 5 and prints in full, 1234567 gives 6 and
    // prints as 1234k, cut rather than rounded. The clamp to 1 keeps the logarithm defined for
    // zero and negative counts.
    const int k = static_cast<int>(std::log10(static_cast<double>(std::max<int64_t>(n, 1))));
    std::array<char, 32> text{};
    if (k < 6)
        std::snprintf(text.data(), text.size(), "%lld", static_cast<long long>(n));
    else if (k < 9)
        std::snprintf(text.data(), text.size(), "%lldk", static_cast<long long>(n / 1000));
    else
        std::snprintf(text.data(), text.size(), "%lldm", static_cast<long long>(n / 1000000));
    return text.data();
}

// A bound with as many digits as its magnitude allows in the column.
std::string boundText(double value, const char* suffix) {
    std::array<char, 64> text{};
    const char* format = "%.10g%s";
    // Infinity and NaN keep the default format, because the cast of their logarithm to int would
    // be undefined.
    if (std::isfinite(value)) {
        // The cast truncates toward zero, so 0.5 still gives 0 and gets 10 digits, while 0.05
        // gives -1 and falls to 9. 123456.789 gives 5 and gets 12 digits; from 1e11 on, 9 digits
        // force the exponent form. The floor of 1e-6 covers a value of 0.
        const int k = static_cast<int>(std::log10(std::max(std::fabs(value), 1e-6)));
        if (k >= 0 && k <= 3)
            format = "%.10g%s";
        else if (k == 4)
            format = "%.11g%s";
        else if (k == 5)
            format = "%.12g%s";
        else if (k >= 6 && k <= 10)
            format = "%.13g%s";
        else
            format = "%.9g%s";
    }
    std::snprintf(text.data(), text.size(), format, value, suffix);
    return text.data();
}

}  // namespace

// Returns the table letter when code is true, else the long name. A source outside the table is
// logged and shown as "*", yet its name reads "None", the same as for no source.
std::string HgMipSolverData::solutionSourceToString(int solutionSource, bool code) const {
    if (solutionSource == kSolutionSourceNone) return code ? " " : "None";
    if (solutionSource < 0 || solutionSource >= kSolutionSourceCount) {
        hgLogDev(mipSolver.options->log_options, HgLogType::kInfo,
                 "MipSolverData solution sourceToString: Unknown source = %d\n", solutionSource);
        return code ? "*" : "None";
    }
    const SourceName& entry = c_source_names[static_cast<std::size_t>(solutionSource)];
    return code ? entry.code : entry.name;
}

void HgMipSolverData::printSolutionSourceKey() const {
    std::string line = "Source: ";
    // Stops before kSolutionSourceCleanup, so sources numbered from there on get no entry in the
    // key.
    for (int source = 0; source < kSolutionSourceCleanup; ++source) {
        if (source > 0) line += "; ";
        line += "[" + solutionSourceToString(source, true) + "]" + solutionSourceToString(source, false);
    }
    hgLogDev(mipSolver.options->log_options, HgLogType::kInfo, "%s\n", line.c_str());
}

void HgMipSolverData::printDisplayLine(int solutionSource) {
    const HgOptions& options = *mipSolver.options;
    const HgLogOptions& log_options = options.log_options;
    if (!options.output_flag) return;
    // With timeless_log the clock is a count of calls, which makes the printed lines independent
    // of machine speed; the logging interval below is then measured in calls too.
    if (options.timeless_log)
        displayTime += 1;
    else
        displayTime = mipSolver.timer.read(HgTimer::kRunClock);
    // Only lines without a solution source are held back by the interval; a line that announces a
    // solution goes through. Returning here also skips the logging callback at the end.
    if (solutionSource == kSolutionSourceNone && displayTime - lastDisplayTime < options.mip_min_logging_interval)
        return;
    lastDisplayTime = displayTime;

    if (numDisplayLines % 50 == 0) {
        if (numDisplayLines == 0) printSolutionSourceKey();
        hgLogUser(log_options, HgLogType::kInfo,
                  "\n|Src  Nodes InQueue |B&B.Leavs  Explr |   Cuts   InLp  Confl | LpIters | BestBound       "
                  "BestSolution          Gap | Solver name\n");
        hgLogUser(log_options, HgLogType::kInfo,
                  "|-------------------|-----------------|----------------------|---------|------------------------"
                  "-------------------|------------\n");
    }
    ++numDisplayLines;

    const std::string nodes = countText(numNodes);
    const std::string queued = countText(nodeQueue.openNodeCount());
    const std::string leaves = countText(numLeaves - numLeavesBeforeRun);
    const std::string iterations = countText(totalLpIterations);
    const double explored = 100.0 * static_cast<double>(prunedTreeWeight);
    const int cuts = cutPool.getNumCuts();
    const int lpRows = lpRelaxation.numRows();
    // Rows of the LP beyond those of the model, so 120 LP rows over 100 model rows show 20. An LP
    // without rows shows 0 instead of a negative count.
    const int inLp = lpRows > 0 ? lpRows - mipSolver.model->num_row_ : 0;
    const int conflicts = conflictPool.getNumConflicts();

    double dual = 0;
    double primal = 0;
    // Fills dual and primal with the offset included and dual capped at primal. The call may also
    // raise gapReference, which later gaps use when the lower bound is 0.
    const double gap = limitsToGap(lowerBound, upperBound, dual, primal);
    std::array<char, 32> gapText{};
    // The gap is a ratio, so 0.0123 prints as 1.230% and anything from 9900% up, infinity
    // included, as Big.
    if (gap >= 99.0)
        std::snprintf(gapText.data(), gapText.size(), "Big");
    else
        std::snprintf(gapText.data(), gapText.size(), "%.3f%%", 100.0 * gap);
    // The bounds are held in minimisation sense; the sign turns them back for a maximisation
    // model.
    const double sense = mipSolver.origModel->sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    // A star marks that the column shows the objective_bound option because it is below the
    // incumbent's value.
    const bool boundCuts = options.objective_bound < primal;
    const std::string bestBound = boundText(mipSolver.userObjective(dual * sense), "");
    const std::string bestSolution =
        boundText(mipSolver.userObjective(std::min(options.objective_bound, primal) * sense), boundCuts ? "*" : "");
    const std::string letter = solutionSourceToString(solutionSource, true);

    hgLogUser(log_options, HgLogType::kInfo, "| %s %7s %7s   %7s %6.2f%%   %6d %6d %6d   %7s   %-15s %-15s %9s | %s\n",
              letter.c_str(), nodes.c_str(), queued.c_str(), leaves.c_str(), explored, cuts, inLp, conflicts,
              iterations.c_str(), bestBound.c_str(), bestSolution.c_str(), gapText.data(),
              mipSolver.solverName.c_str());

    limitsToGap(lowerBound, upperBound, dual, primal);

    HgCallback& callback = *mipSolver.callback;
    callback.clearHgCallbackOutput();
    if (callback.user_callback && callback.callbackActive(kCallbackMipLogging)) {
        setCallbackDataOut(mipSolver.solutionObjective);
        callback.callbackAction(kCallbackMipLogging, "MIP logging");
    }
}

// Minus infinity marks an integral not yet started; the first update replaces it with 0.
void HgPrimaDualIntegral::initialise() { value = -kHgInf; }

// Adds the area under the gap as a step function: each update closes the rectangle of the gap
// stored by the previous one. The two unnamed flags have no effect.
void HgMipSolverData::updatePrimalDualIntegral(double fromLowerBound, double toLowerBound, double fromUpperBound,
                                               double toUpperBound, bool, bool) {
    double fromDual = 0;
    double fromPrimal = 0;
    const double prevGap = limitsToGap(fromLowerBound, fromUpperBound, fromDual, fromPrimal);
    double dual = 0;
    double primal = 0;
    const double gap = limitsToGap(toLowerBound, toUpperBound, dual, primal);
    HgPrimaDualIntegral& integral = primalDualIntegral;
    if (integral.value == -kHgInf) {
        integral.value = 0;
    } else if (gap < kHgInf) {
        const double time = mipSolver.timer.read(HgTimer::kRunClock);
        if (prevGap < kHgInf) integral.value += (time - integral.prevTime) * integral.prevGap;
        integral.prevTime = time;
    }
    integral.prevLowerBound = dual;
    integral.prevUpperBound = primal;
    integral.prevGap = gap;
}

// Reports mipSolver.solution and its objective, not the incumbent vector, so both must be up to
// date before the call.
void HgMipSolverData::saveReportMipSolution(double newUpperLimit) {
    // addIncumbent calls this before it stores the new cutoff. Were cutoffBound updated first, the
    // comparison would hold every time and no solution would be reported.
    if (mipSolver.submip || newUpperLimit >= cutoffBound) return;
    const HgOptions& options = *mipSolver.options;
    HgCallback& callback = *mipSolver.callback;
    if (callback.user_callback && callback.callbackActive(kCallbackMipImprovingSolution)) {
        // Cleared before the fields are filled, so that no output of an earlier callback remains;
        // clearing later would wipe the solution.
        callback.clearHgCallbackOutput();
        callback.data_out.mip_solution = mipSolver.solution;
        setCallbackDataOut(mipSolver.solutionObjective);
        callback.callbackAction(kCallbackMipImprovingSolution, "Improving solution");
    }
    if (options.mip_improving_solution_save) {
        HgObjectiveSolution record;
        record.objective = mipSolver.solutionObjective;
        record.col_value = mipSolver.solution;
        mipSolver.savedObjectiveAndSolution.push_back(std::move(record));
    }
    if (mipSolver.improvingSolutionFile != nullptr) {
        writeLpObjective(mipSolver.improvingSolutionFile, options.log_options, *mipSolver.origModel,
                         mipSolver.solution);
        writePrimalSolution(mipSolver.improvingSolutionFile, options.log_options, *mipSolver.origModel,
                            mipSolver.solution, options.mip_improving_solution_report_sparse);
    }
}

}  // namespace linh
