#pragma once
// HgMipAnalysis: the MIP solver's timing clocks and sub-solver time records.
// The clock switch `analyseMipTime` follows the bit kAnalyseMipTime of the
// option analysis_level at every setup of a top-level MIP; while it is off
// every clock start and stop does nothing and the solving report shows zero
// phase times. `analyseLpSolveTime` is cleared by every setup and nothing
// sets it. The sub-solver call times are always accumulated. The clock
// identifiers name the places the solver brackets. Clock tables go to the
// log, never to standard output.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

class HgLp;
class HgOptions;

// Identifiers of the MIP clocks that the solver starts and stops.
enum HgMipClock : int {
    kMipClockTotal = 0,
    kMipClockPresolve = 1,
    kMipClockSolve = 2,
    kMipClockPostsolve = 3,
    kMipClockInit = 4,
    kMipClockRunPresolve = 5,
    kMipClockRunSetup = 6,
    kMipClockFeasibilityJump = 7,
    kMipClockLsMip = 8,
    kMipClockTrivialHeuristics = 9,
    kMipClockEvaluateRootNode = 10,
    kMipClockPerformAging0 = 11,
    kMipClockSearch = 12,
    kMipClockProbingPresolve = 13,
    kMipClockEnumerationPresolve = 14,
    kMipClockPerformAging1 = 15,
    kMipClockDive = 16,
    kMipClockOpenNodesToQueue0 = 17,
    kMipClockDomainPropgate = 18,
    kMipClockPruneInfeasibleNodes = 19,
    kMipClockUpdateLocalDomain = 20,
    kMipClockNodeSearch = 21,
    kMipClockDiveEvaluateNode = 41,
    kMipClockDivePrimalHeuristics = 42,
    kMipClockTheDive = 43,
    kMipClockBacktrackPlunge = 44,
    kMipClockPerformAging2 = 45,
    kMipClockDiveRandomizedRounding = 46,
    kMipClockDiveRens = 47,
    kMipClockDiveRins = 48,
    kMipClockNodeToQueue = 49,
    kMipClockNodePrunedLoop = 51,
    kMipClockOpenNodesToQueue1 = 52,
    kMipClockEvaluateNode1 = 53,
    kMipClockNodeSearchSeparation = 54,
    kMipClockStoreBasis = 55,
    kMipClockSubMipSolve = 56,
    kMipClockProbingImplications = 74,
    // Every primal heuristic of the root and the search, sub-MIPs included.
    kMipClockPrimalHeuristics = 75,
    // The symmetry detection task's own run, added when the root joins it.
    kMipClockSymmetryDetection = 76,
};

// The bit of analysis_level that switches the MIP clocks and their table on.
constexpr int kAnalyseMipTime = 64;

class HgMipAnalysis {
public:
    HgMipAnalysis() = default;
    ~HgMipAnalysis() = default;

    // Takes the model's name, re-initialises the sub-solver record and sets
    // the clock switch from the options, defining the MIP clocks on `timer`
    // the first time it is set.
    void setup(const HgLp& lp, const HgOptions& options);
    void setupMipTime(const HgOptions& options);

    // Clock operations: nothing while `analyseMipTime` is off.
    void mipTimerStart(int clock) const;
    void mipTimerStop(int clock) const;
    void mipTimerAdd(int clock, int numCall, double time) const;
    bool mipTimerRunning(int clock) const;
    double mipTimerRead(int clock) const;
    int mipTimerNumCall(int clock) const;
    // The clock of a named separator, -1 when the list has none.
    int getSepaClockIndex(const std::string& name) const;
    // Adds an LP sub-solver's call times to the MIP's record (always).
    void addSubSolverCallTime(const HgSubSolverCallTime& record, bool analytic_centre) const;
    void mipTimerUpdate(const HgSubSolverCallTime& record, bool valid_basis, bool presolve, bool analytic_centre) const;

    // Consistency check and reports; they act only while the switches are on.
    void checkSubSolverCallTime(const HgSubSolverCallTime& record) const;
    void reportMipSolveLpClock(bool header) const;
    void reportMipTimer() const;

    HgTimer* timer = nullptr;
    HgSubSolverCallTime* subSolverCallTime = nullptr;
    std::string modelName;
    HgTimerClock mipClocks;
    bool analyseMipTime = false;
    bool analyseLpSolveTime = false;
    std::vector<double> diveTimes;
    std::vector<double> nodeSearchTimes;
    std::vector<std::pair<std::string, int>> separatorClocks;

private:
    // The analytic-centre task adds its record from a worker thread while
    // the MIP thread adds the records of its own LP solves.
    mutable std::mutex recordMutex;
};

// Times a stretch of work on one MIP clock. A clock that already runs (a
// heuristic called from inside another) is left to the outer scope, so
// nested calls count once.
class HgMipClockScope {
public:
    HgMipClockScope(const HgMipAnalysis& analysis, int clock)
        : analysis_(analysis), clock_(clock), owner_(analysis.analyseMipTime && !analysis.mipTimerRunning(clock)) {
        if (owner_) analysis_.mipTimerStart(clock_);
    }
    ~HgMipClockScope() {
        if (owner_) analysis_.mipTimerStop(clock_);
    }
    HgMipClockScope(const HgMipClockScope&) = delete;
    HgMipClockScope& operator=(const HgMipClockScope&) = delete;

private:
    const HgMipAnalysis& analysis_;
    int clock_;
    bool owner_;
};

// The MIP clock tables of a clock set.
namespace MipTimer {
void reportMipCoreClock(const HgTimerClock& mipClocks);
// The table of the solve's phases, heuristics and symmetry detection.
void reportMipSolveClock(const HgTimerClock& mipClocks);
bool reportMipClockList(const char* grepStamp, const std::vector<int>& mipClockList, const HgTimerClock& mipClocks,
                        int mipClockIdealTime, double toleranceReport);
}  // namespace MipTimer

}  // namespace linh
