/*
 * Declares parallel arrays indexed by the Technique value: clocks, allowances in seconds and
 * removal counts. The expected order is startTimer and timePlan first, then startTechnique,
 * requestTime before each costly step, and stopTechnique at the end. Removals must be reported
 * before stopTechnique, as they are charged to currentTechnique.
 */
#pragma once
// mxpr::Log: which technique runs, how long each one ran, what each removed,
// and the time plan that shares the preprocessing time among the techniques
// of a technique string.

#include <string>

#include "core/base/zb_vector.h"
#include "core/events/timer.h"
#include "solvers/ziru/prepro/instance.h"

namespace mxpr {

struct LogT {
    int clauses = 0;
    int variables = 0;
    int literals = 0;
    int labels = 0;
    std::string to_string() const;
};

class Log {
public:
    // The values index the weight table in share as well as the arrays below, so renumbering them
    // shifts every weight.
    enum Technique : int {
        none = 0,
        bce = 1,
        up = 2,
        bve = 3,
        se = 4,
        ssr = 5,
        sle = 6,
        bcr = 7,
        sie = 8,
        big_e = 9,
        bva = 10,
        gsle = 11,
        flp = 12,
        big_h = 13,
        ls = 14,
        am1 = 15,
        tms = 16,
        bbtms = 17,
        label_red = 18,
        clause_red = 19,
        model_red = 20,
        uplit_red = 21,
        hard = 22,
        fle = 23,
    };
    static constexpr int c_technique_slots = 30;
    // In seconds. A budget above this counts as unlimited, and requestTime then grants everything
    // without recording the request.
    static constexpr double c_no_limit = 5e8;

    Log();

    static Technique charToTechnique(char c);
    static double share(Technique t);
    void timePlan(double seconds, const std::string& techniques);
    void startTimer() { runTimer.start(); }
    void stopTimer() { runTimer.stop(); }
    void startTechnique(Technique t);
    void stopTechnique(Technique t);
    bool requestTime(Technique t);
    void newRequest(Technique t);
    double allocatedTimeLeft(Technique t) const;
    void neverAgain(char c);
    bool isTimeLimit() const { return timeBudget < c_no_limit; }
    double getTime(Technique t) const;
    void removeClause(int n);
    void removeVariable(int n);
    void removeLiteral(int n);
    void removeLabel(int n);
    void printInfo() const {}

    vec<double> techniqueShare;
    vec<double> allocated;
    // Seconds given up through neverAgain and not yet claimed.
    double spareTime = 0.0;
    double timeBudget = 0.0;
    Technique currentTechnique = none;
    zb::events::timer runTimer;
    vec<LogT> removed;
    vec<zb::events::timer> timers;
    // Request history in order; requestTime skips immediate repeats, and newRequest walks it
    // backwards to find lenders.
    vec<Technique> requests;
    int gateCount = 0;
    int matchedLabels = 0;
    vec<weight_t> initialWeightSums;
    vec<weight_t> finalWeightSums;

private:
    double runTime() const;
    double alloc(Technique t) const;
};

}  // namespace mxpr
