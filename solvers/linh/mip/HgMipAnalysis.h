#pragma once
// HgMipAnalysis: the MIP solver's timing clocks and sub-solver time records.
// The clock switches `analyseMipTime` and `analyseLpSolveTime` are cleared by
// every setup and nothing sets them, so every clock start and stop does
// nothing and the solving report shows zero phase times; the sub-solver call
// times are always accumulated. The clock identifiers name the places the
// solver brackets. Clock tables go to the log, never to standard output.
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
};

class HgMipAnalysis {
public:
    HgMipAnalysis() = default;
    ~HgMipAnalysis() = default;

    // Takes the model's name, re-initialises the sub-solver record and
    // clears the clock switch.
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

// The MIP clock tables of a clock set.
namespace MipTimer {
void reportMipCoreClock(const HgTimerClock& mipClocks);
bool reportMipClockList(const char* grepStamp, const std::vector<int>& mipClockList, const HgTimerClock& mipClocks,
                        int mipClockIdealTime, double toleranceReport);
}  // namespace MipTimer

}  // namespace linh
