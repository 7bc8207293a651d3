#pragma once
// HgMipAnalysis: the MIP solver's timing clocks and sub-solver time records.
// The analysis is present but switched off: `analyseMipTime` stays false, so
// every clock start and stop does nothing and the solving report shows zero
// phase times. The clock identifiers name the places the solver brackets.
#include <string>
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
    kMipClockProbingImplications = 74,
};

class HgMipAnalysis {
public:
    // Attaches the analysis to the solver's timer and call-time record.
    void setup(const HgLp& lp, const HgOptions& options) {}
    void mipTimerStart(int clock) const {}
    void mipTimerStop(int clock) const {}
    bool mipTimerRunning(int clock) const { return false; }
    double mipTimerRead(int clock) const { return 0.0; }
    // The clock of a named separator, -1 while the analysis is off.
    int getSepaClockIndex(const std::string& name) const { return -1; }
    // Adds an LP sub-solver's call times to the MIP statistics.
    void addSubSolverCallTime(const HgSubSolverCallTime& record, bool analytic_centre) const {}
    void mipTimerUpdate(const HgSubSolverCallTime& record, bool valid_basis, bool presolve,
                        bool analytic_centre) const {}

    HgTimer* timer = nullptr;
    HgSubSolverCallTime* subSolverCallTime = nullptr;
    std::string modelName;
    bool analyseMipTime = false;
    bool analyseLpSolveTime = false;
};

}  // namespace linh
