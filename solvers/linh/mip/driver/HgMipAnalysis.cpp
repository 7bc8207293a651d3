// The MIP timing analysis: clock operations behind the `analyseMipTime`
// switch, the accumulation of sub-solver call times, and the clock tables.
#include "solvers/linh/mip/driver/HgMipAnalysis.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// The timer clock behind a MIP clock identifier, -1 when it has none.
int timerClock(const HgTimerClock& clocks, int clock) {
    // A set that defineMipClocks has not filled has a null timer pointer. The sign test comes
    // before the cast because a negative identifier would turn into a huge index.
    if (clocks.timer_pointer_ == nullptr || clock < 0) return -1;
    const auto k = static_cast<std::size_t>(clock);
    // Identifiers inside the table but without a name hold the -1 of the initial fill:
    // kMipClockDive (16) is in range and still has no clock.
    return k < clocks.clock_.size() ? clocks.clock_[k] : -1;
}

// Ties a clock identifier to its table name. An entry here is what brings a clock to life: starts,
// stops and additions on an identifier without one are silently dropped.
struct MipClockName {
    int clock;
    const char* name;
};

// The clocks the solver brackets, with their names in the tables.
constexpr std::array kMipClockNames = {
    MipClockName{kMipClockPresolve, "MIP presolve"},
    MipClockName{kMipClockSolve, "MIP solve"},
    MipClockName{kMipClockPostsolve, "MIP postsolve"},
    MipClockName{kMipClockInit, "Initialise"},
    MipClockName{kMipClockRunPresolve, "Run presolve"},
    MipClockName{kMipClockRunSetup, "Run setup"},
    MipClockName{kMipClockProbingPresolve, "Probing - presolve"},
    MipClockName{kMipClockEnumerationPresolve, "Enumeration - presolve"},
    MipClockName{kMipClockTrivialHeuristics, "Trivial heuristics"},
    MipClockName{kMipClockFeasibilityJump, "Feasibility jump"},
    MipClockName{kMipClockLsMip, "LS-MIP"},
    MipClockName{kMipClockEvaluateRootNode, "Evaluate root node"},
    MipClockName{kMipClockSymmetryDetection, "Symmetry detection"},
    MipClockName{kMipClockPerformAging0, "Perform aging"},
    MipClockName{kMipClockSearch, "Search"},
    MipClockName{kMipClockPrimalHeuristics, "Primal heuristics"},
    MipClockName{kMipClockSubMipSolve, "Sub-MIP solve"},
    MipClockName{kMipClockProbingImplications, "Probing - implications"},
};

// The clocks of the solve table, in the order the solve reaches them.
constexpr std::array kMipSolveClocks = {
    kMipClockInit,
    kMipClockRunPresolve,
    kMipClockProbingPresolve,
    kMipClockEnumerationPresolve,
    kMipClockRunSetup,
    kMipClockTrivialHeuristics,
    kMipClockFeasibilityJump,
    kMipClockLsMip,
    kMipClockEvaluateRootNode,
    kMipClockSymmetryDetection,
    kMipClockPerformAging0,
    kMipClockSearch,
    kMipClockPrimalHeuristics,
    kMipClockSubMipSolve,
    kMipClockProbingImplications,
};

// Defines the named MIP clocks on the timer; the total is the run clock.
void defineMipClocks(HgTimerClock& clocks, HgTimer& timer) {
    // The largest identifier sizes the table, since the identifiers have gaps: the highest named
    // one is 76, which gives 77 slots.
    int last = kMipClockTotal;
    for (const MipClockName& entry : kMipClockNames) last = std::max(last, entry.clock);
    // This pointer also marks the set as defined: setupMipTime compares it with its own timer to
    // decide whether to define the clocks again.
    clocks.timer_pointer_ = &timer;
    clocks.clock_.assign(static_cast<std::size_t>(last) + 1, -1);
    // The total shares the timer's run clock instead of defining one, so the tables measure the
    // phases against the whole run.
    clocks.clock_[kMipClockTotal] = HgTimer::kRunClock;
    for (const MipClockName& entry : kMipClockNames)
        clocks.clock_[static_cast<std::size_t>(entry.clock)] = timer.clock_def(entry.name);
}

}  // namespace

// `timer` and `subSolverCallTime` must be set before this call, because setupMipTime reads both;
// without a timer the clocks stay off.
void HgMipAnalysis::setup(const HgLp& lp, const HgOptions& options) {
    modelName = lp.model_name_;
    setupMipTime(options);
}

void HgMipAnalysis::setupMipTime(const HgOptions& options) {
    // The record is reset whatever the switch says, since addSubSolverCallTime also adds to it
    // while the clocks are off.
    if (subSolverCallTime != nullptr) subSolverCallTime->initialise();
    // A bit test, not a level comparison: an analysis_level of 68 (64 + 4) switches the clocks on,
    // 63 does not.
    analyseMipTime = timer != nullptr && (options.analysis_level & kAnalyseMipTime) != 0;
    // The clocks are defined once per timer; a later run adds to them.
    if (analyseMipTime && mipClocks.timer_pointer_ != timer) defineMipClocks(mipClocks, *timer);
}

void HgMipAnalysis::mipTimerStart(int clock) const {
    if (!analyseMipTime) return;
    const int c = timerClock(mipClocks, clock);
    if (c >= 0) mipClocks.timer_pointer_->start(c);
}

void HgMipAnalysis::mipTimerStop(int clock) const {
    if (!analyseMipTime) return;
    const int c = timerClock(mipClocks, clock);
    if (c >= 0) mipClocks.timer_pointer_->stop(c);
}

// Books time measured elsewhere by writing to the timer's counters directly, so the clock itself
// is not started or stopped.
void HgMipAnalysis::mipTimerAdd(int clock, int numCall, double time) const {
    if (!analyseMipTime) return;
    const int c = timerClock(mipClocks, clock);
    if (c < 0) return;
    const auto k = static_cast<std::size_t>(c);
    mipClocks.timer_pointer_->call_count[k] += numCall;
    mipClocks.timer_pointer_->total_time[k] += time;
}

// Also false for an identifier without a clock. HgMipClockScope then takes ownership, and its
// start and stop come to nothing.
bool HgMipAnalysis::mipTimerRunning(int clock) const {
    if (!analyseMipTime) return false;
    const int c = timerClock(mipClocks, clock);
    return c >= 0 && mipClocks.timer_pointer_->running(c);
}

double HgMipAnalysis::mipTimerRead(int clock) const {
    if (!analyseMipTime) return 0.0;
    const int c = timerClock(mipClocks, clock);
    return c >= 0 ? mipClocks.timer_pointer_->read(c) : 0.0;
}

int HgMipAnalysis::mipTimerNumCall(int clock) const {
    if (!analyseMipTime) return 0;
    const int c = timerClock(mipClocks, clock);
    return c >= 0 ? mipClocks.timer_pointer_->call_count[static_cast<std::size_t>(c)] : 0;
}

// A linear search by name; with duplicate names the first entry wins.
int HgMipAnalysis::getSepaClockIndex(const std::string& name) const {
    for (const auto& [sepaName, clock] : separatorClocks)
        if (sepaName == name) return clock;
    return -1;
}

void HgMipAnalysis::addSubSolverCallTime(const HgSubSolverCallTime& record, bool analytic_centre) const {
    // Without a record the times are dropped. The pointer is tested before locking; the mutex
    // guards the addition itself.
    if (subSolverCallTime == nullptr) return;
    const std::lock_guard<std::mutex> lock(recordMutex);
    subSolverCallTime->add(record, analytic_centre);
}

void HgMipAnalysis::mipTimerUpdate(const HgSubSolverCallTime& /*record*/, bool /*valid_basis*/, bool /*presolve*/,
                                   bool /*analytic_centre*/) const {}

void HgMipAnalysis::checkSubSolverCallTime(const HgSubSolverCallTime& /*record*/) const {}

void HgMipAnalysis::reportMipSolveLpClock(bool /*header*/) const {}

void HgMipAnalysis::reportMipTimer() const {
    if (!analyseMipTime) return;
    MipTimer::reportMipCoreClock(mipClocks);
    MipTimer::reportMipSolveClock(mipClocks);
}

namespace MipTimer {

// The three core phases are set against the run clock, with a report tolerance of 0.
void reportMipCoreClock(const HgTimerClock& mipClocks) {
    const std::vector<int> core = {kMipClockPresolve, kMipClockSolve, kMipClockPostsolve};
    reportMipClockList("MipCore_", core, mipClocks, kMipClockTotal, 0.0);
}

void reportMipSolveClock(const HgTimerClock& mipClocks) {
    const std::vector<int> solve(kMipSolveClocks.begin(), kMipSolveClocks.end());
    reportMipClockList("MipSolve_", solve, mipClocks, kMipClockTotal, 0.0);
}

// Translates MIP identifiers into timer clocks and leaves the table to the timer, whose result it
// returns. Identifiers without a clock are left out of the list, and a set without a timer gives
// false.
bool reportMipClockList(const char* grepStamp, const std::vector<int>& mipClockList, const HgTimerClock& mipClocks,
                        int mipClockIdealTime, double toleranceReport) {
    HgTimer* timer = mipClocks.timer_pointer_;
    if (timer == nullptr) return false;
    std::vector<int> clockList;
    for (const int clock : mipClockList) {
        const int c = timerClock(mipClocks, clock);
        if (c >= 0) clockList.push_back(c);
    }
    // The time the listed clocks are compared with; it is 0 when the ideal identifier has no
    // clock.
    const int idealClock = timerClock(mipClocks, mipClockIdealTime);
    const double idealSumTime = idealClock >= 0 ? timer->read(idealClock) : 0.0;
    return timer->reportOnTolerance(grepStamp, clockList, idealSumTime, toleranceReport);
}

}  // namespace MipTimer

}  // namespace linh
