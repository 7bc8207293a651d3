/*
 * Keeps the time accounts and removal counts of the preprocessing techniques. timePlan turns a
 * total in seconds into an allowance per technique. requestTime compares that allowance with the
 * technique's own clock; when the requester changes, newRequest may first borrow from others, and
 * a used-up allowance is then topped up from the pool that neverAgain fills. startTechnique and
 * stopTechnique bracket a run and set currentTechnique, to which the remove functions charge their
 * counts.
 */
#include "solvers/ziru/prepro/log.h"

#include <algorithm>
#include <set>

#include "core/base/ssb.h"
#include "core/base/time.h"

namespace mxpr {

std::string LogT::to_string() const {
    return zb::ssb("%d %d %d %d", clauses, variables, literals, labels).c_str();
}

Log::Log() {
    // The 30 slots cover all Technique values (0 to 23), so indexing by technique stays in range.
    // The allowances stay empty until timePlan or a request sizes them.
    removed.resize(c_technique_slots);
    timers.resize(c_technique_slots);
}

Log::Technique Log::charToTechnique(char c) {
    switch (c) {
        case 'b': return bce;
        case 'u': return up;
        case 'v': return bve;
        case 's': return se;
        case 'r': return ssr;
        case 'l': return sle;
        case 'c': return bcr;
        case 'i': return sie;
        case 'e': return big_e;
        case 'a': return bva;
        case 'g': return gsle;
        case 'p': return flp;
        case 'h': return big_h;
        case 't': return ls;
        // Four letters share one technique, so timePlan, which collects techniques in a set,
        // weighs "mG" once.
        case 'm':
        case 'G':
        case 'S':
        case 'Q': return am1;
        case 'T': return tms;
        case 'V': return bbtms;
        case 'd': return label_red;
        case 'D': return clause_red;
        case 'M': return model_red;
        case 'L': return uplit_red;
        case 'H': return hard;
        case 'R':
        case 'U': return fle;
        default: return none;
    }
}

// Relative weights, indexed by the enum value; they need not add up to 1 because timePlan divides
// by their sum. A new technique needs an entry here, a larger bound, and a longer loop in
// timePlan.
double Log::share(Technique t) {
    static constexpr double shares[24] = {0,    0.05, 0.03, 0.3,  0.2,  0.15, 0.03,  0.03,
                                          0.05, 0.15, 0.15, 0.08, 0.15, 0.15, 0.15,  0.01,
                                          0.01, 0.07, 0.001, 0.01, 0.001, 0.01, 0.005, 0.03};
    const int i = static_cast<int>(t);
    return i >= 0 && i < 24 ? shares[i] : 0.0;
}

// Splits the seconds in proportion to the weights of the distinct techniques named. For 70 s and
// "bvb", bce (0.05) and bve (0.3) get 10 s and 60 s. Budget and allowances add up over repeated
// calls.
void Log::timePlan(double seconds, const std::string& techniques) {
    techniqueShare.resize(c_technique_slots, 0.0);
    for (int t = 1; t <= 23; ++t) techniqueShare[static_cast<std::size_t>(t)] = share(static_cast<Technique>(t));
    std::set<int> used;
    for (char c : techniques) {
        if (c == '#' || c == '[' || c == ']') continue;
        used.insert(static_cast<int>(charToTechnique(c)));
    }
    const double x = std::max(0.0, seconds);
    timeBudget += x;
    double w = 0.0;
    for (int t : used) w += techniqueShare[static_cast<std::size_t>(t)];
    allocated.resize(techniqueShare.size(), 0.0);
    if (used.empty()) return;
    for (int t : used) {
        const auto i = static_cast<std::size_t>(t);
        // Letters that map to none weigh 0, so a string of only such letters would otherwise
        // divide by zero.
        if (w < 1e-9) {
            allocated[i] = 0.0;
        } else {
            allocated[i] += techniqueShare[i] * x / w;
        }
    }
}

void Log::startTechnique(Technique t) {
    currentTechnique = t;
    zb::events::timer& tm = timers[static_cast<std::size_t>(t)];
    tm.start_us = tm.stop_us = zb::get_system_time();
    tm.total_us = 0;
    tm.running = true;
}

// Stops whatever currentTechnique names, not the argument. Removals reported afterwards are
// charged to slot 0.
void Log::stopTechnique(Technique /*t*/) {
    zb::events::timer& tm = timers[static_cast<std::size_t>(currentTechnique)];
    if (tm.running) {
        tm.stop_us = zb::get_system_time();
        tm.total_us += tm.stop_us - tm.start_us;
        tm.running = false;
    }
    currentTechnique = none;
}

double Log::getTime(Technique t) const {
    const zb::events::timer& tm = timers[static_cast<std::size_t>(t)];
    const std::uint64_t end = tm.running ? zb::get_system_time() : tm.stop_us.load();
    // The times are unsigned, so an end before the start would wrap to a huge value; it counts as
    // 0 instead.
    return end >= tm.start_us ? static_cast<double>(end - tm.start_us) / 1e6 : 0.0;
}

double Log::runTime() const {
    const std::uint64_t end = runTimer.running ? zb::get_system_time() : runTimer.stop_us.load();
    return end >= runTimer.start_us ? static_cast<double>(end - runTimer.start_us) / 1e6 : 0.0;
}

double Log::alloc(Technique t) const {
    const auto i = static_cast<std::size_t>(t);
    return i < allocated.size() ? allocated[i] : 0.0;
}

bool Log::requestTime(Technique t) {
    if (timeBudget > c_no_limit) return true;
    if (requests.empty() || requests.back() != t) newRequest(t);
    if (runTime() > timeBudget) return false;
    if (alloc(t) > getTime(t)) return true;
    if (static_cast<std::size_t>(t) >= allocated.size()) allocated.resize(c_technique_slots, 0.0);
    // The first technique to run out takes the whole pool, not a part of it.
    allocated[static_cast<std::size_t>(t)] += spareTime;
    spareTime = 0.0;
    return alloc(t) > getTime(t);
}

// Records the request and, if t has used up its allowance, borrows from the techniques requested
// since t last asked, or since the beginning. Each distinct one gives a third of its unused time:
// with 9 s left it hands over 3 s.
void Log::newRequest(Technique t) {
    requests.push_back(t);
    if (runTime() > timeBudget || alloc(t) > getTime(t)) return;
    if (allocated.size() < static_cast<std::size_t>(c_technique_slots)) allocated.resize(c_technique_slots, 0.0);
    std::set<int> seen;
    vec<std::pair<Technique, double>> noted;
    for (std::size_t i = requests.size() - 1; i-- > 0;) {
        const Technique u = requests[i];
        if (u == t) break;
        if (!seen.insert(static_cast<int>(u)).second) continue;
        const double left = alloc(u) - getTime(u);
        if (left > 0) noted.emplace_back(u, left);
    }
    for (const auto& [u, d] : noted) {
        allocated[static_cast<std::size_t>(t)] += d / 3;
        allocated[static_cast<std::size_t>(u)] -= d / 3;
    }
}

// Turns negative once a technique has overrun by more than the pool holds; callers must allow for
// that.
double Log::allocatedTimeLeft(Technique t) const {
    if (timeBudget > c_no_limit) return 1e9;
    return alloc(t) - getTime(t) + spareTime;
}

void Log::neverAgain(char c) {
    const Technique t = charToTechnique(c);
    spareTime += std::max(0.0, alloc(t) - getTime(t));
}

void Log::removeClause(int n) {
    if (n != 0) removed[static_cast<std::size_t>(currentTechnique)].clauses += n;
}
void Log::removeVariable(int n) {
    if (n != 0) removed[static_cast<std::size_t>(currentTechnique)].variables += n;
}
void Log::removeLiteral(int n) {
    if (n != 0) removed[static_cast<std::size_t>(currentTechnique)].literals += n;
}
void Log::removeLabel(int n) {
    if (n != 0) removed[static_cast<std::size_t>(currentTechnique)].labels += n;
}

}  // namespace mxpr
