// The moves of the LS-MIP search: tight moves that make a constraint exactly
// tight (from violated constraints, from sampled satisfied ones, or from one
// random violated constraint), binary flips, and the lift move that improves
// the objective while every constraint stays satisfied.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "solvers/linh/mip/ls_mip/LsMIP.h"

namespace linh {

namespace {
// Lies below any realistic subscore, so the first candidate whose score merely equals the floor is
// still accepted.
constexpr std::int64_t kNoSubscore = std::numeric_limits<std::int64_t>::min() + 1;
// Far below zero, so a random move may also worsen the weighted score.
constexpr std::int64_t kRandomMoveFloor = -100000000000LL;
}  // namespace

// Rounding goes towards the lower activity, so the constraint is not overshot. With RHS 10 and LHS
// 15, a coefficient of 2 gives -2.5, rounded to -3, and a coefficient of -2 gives 2.5, rounded to
// 3; both bring the activity to 9. The coefficient must not be zero, and delta is written even
// when the result is false.
bool ls_mip::TightDelta(local_con& con, const model_con& mcon, std::size_t k, double& delta) {
    const double a = mcon.coeffSet[k];
    const model_var& var = modelVars->varSet[mcon.varIdxSet[k]];
    delta = (con.RHS - con.LHS) / a;
    if (var.type != real) delta = a > 0 ? std::floor(delta) : std::ceil(delta);
    return var.InBound(localVars.varSet[var.idx].nowValue + delta);
}

double ls_mip::candidateDelta(local_con& con, const model_con& mcon, std::size_t k, bool raise) {
    double delta = 0.0;
    if (TightDelta(con, mcon, k, delta)) return delta;
    const model_var& var = modelVars->varSet[mcon.varIdxSet[k]];
    // A negative coefficient reverses the direction: to lower the activity, a term with
    // coefficient -2 moves its variable to the upper bound. That bound may be infinite, in which
    // case addCandidate drops the move.
    const bool toUpper = (mcon.coeffSet[k] > 0) == raise;
    return (toUpper ? var.upperBound : var.lowerBound) - localVars.varSet[var.idx].nowValue;
}

bool ls_mip::tabuAllows(std::size_t var, double delta) const {
    const local_var& lv = localVars.varSet[var];
    if (delta < 0 && curStep < lv.allowDecStep) return false;
    if (delta > 0 && curStep < lv.allowIncStep) return false;
    // Changes smaller than the feasibility tolerance are refused too, which removes variables that
    // already sit at their target.
    return !(settings->feasibility_tol > std::fabs(delta));
}

// A variable that occurs in several examined constraints can be added more than once, with
// different deltas.
void ls_mip::addTightCandidates(std::size_t con, bool raise) {
    const model_con& mcon = modelCons->conSet[con];
    for (std::size_t k = 0; k < mcon.coeffSet.size(); ++k) {
        const double delta = candidateDelta(localCons.conSet[con], mcon, k, raise);
        if (tabuAllows(mcon.varIdxSet[k], delta)) addCandidate(mcon.varIdxSet[k], delta);
    }
}

void ls_mip::addCandidate(std::size_t var, double delta) {
    // A move to an infinite bound would poison every activity it touches.
    if (!std::isfinite(delta)) return;
    localVars.tempVarIdxs.push_back(var);
    localVars.tempDeltas.push_back(delta);
}

std::size_t ls_mip::sampleCandidates(std::size_t limit) {
    std::vector<std::size_t>& vars = localVars.tempVarIdxs;
    std::vector<double>& deltas = localVars.tempDeltas;
    const std::size_t m = vars.size();
    if (m <= limit) return m;
    // A partial Fisher-Yates shuffle: position j receives a random entry from j to m - 1, so only
    // limit swaps are needed. Both lists swap the same positions, which keeps each variable paired
    // with its delta.
    for (std::size_t j = 0; j < limit; ++j) {
        const std::size_t other = j + randomIndex(m - j);
        std::swap(vars[j], vars[other]);
        std::swap(deltas[j], deltas[other]);
    }
    return limit;
}

// The outputs for variable and delta are written only when a candidate is accepted. One that
// scores exactly the floor counts as accepted, so callers that want a real gain test the score
// again. When scoreTable is given, visited must be given as well.
bool ls_mip::pickCandidate(std::size_t count, std::int64_t floor, std::vector<bool>* scoreTable,
                           std::vector<std::size_t>* visited, std::size_t& bestVar, double& bestDelta,
                           std::int64_t& bestScore) {
    bestScore = floor;
    std::int64_t bestSub = kNoSubscore;
    bool remembered = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t v = localVars.tempVarIdxs[i];
        const double delta = localVars.tempDeltas[i];
        if (scoreTable != nullptr && modelVars->varSet[v].type == binary) {
            // A binary has a single nonzero move within its bounds, so scoring it again in the
            // same step would only repeat the work. The entry in visited lets UnsatTightMove take
            // the mark back.
            if ((*scoreTable)[v]) continue;
            (*scoreTable)[v] = true;
            visited->push_back(v);
        }
        const std::int64_t score = TightScore(modelVars->varSet[v], delta);
        // TightScore leaves its tie breaker in the member subscore, which the next call
        // overwrites, so it is read here at once.
        if (score > bestScore || (score == bestScore && subscore > bestSub)) {
            bestScore = score;
            bestSub = subscore;
            bestVar = v;
            bestDelta = delta;
            remembered = true;
        }
    }
    return remembered;
}

// Nothing is applied: the new activities are worked out from the stored ones and the coefficient
// found through posInCon, which runs parallel to conIdxSet.
std::int64_t ls_mip::TightScore(const model_var& var, double delta) {
    subscore = 0;
    std::int64_t score = 0;
    const double tol = settings->feasibility_tol;
    for (std::size_t p = 0; p < var.conIdxSet.size(); ++p) {
        const std::size_t c = var.conIdxSet[p];
        const double a = modelCons->conSet[c].coeffSet[var.posInCon[p]];
        const local_con& con = localCons.conSet[c];
        // The weight is unsigned; the signed copy allows it to be negated and subtracted.
        const auto weight = static_cast<std::int64_t>(con.weight);
        const double newLHS = a * delta + con.LHS;
        if (c != 0) {
            // Repairing a constraint earns its full weight and breaking it costs the same. One
            // that stays violated counts half, rounded down: with RHS 10, LHS 15, weight 5 and
            // coefficient 2, a delta of -1 reaches 13 and earns 2, while -3 reaches 9 and earns 5.
            const bool wasSat = con.SAT();
            const bool isSat = con.RHS + tol > newLHS;
            if (!wasSat && isSat)
                score += weight;
            else if (wasSat && !isSat)
                score -= weight;
            else if (!wasSat)
                score += newLHS < con.LHS ? weight / 2 : -(weight / 2);
            // The tie breaker favours slack: falling below the right-hand side by more than the
            // tolerance earns the weight, and losing that slack costs it.
            const double margin = con.RHS - tol;
            if (con.LHS >= margin && newLHS < margin)
                subscore += weight;
            else if (con.LHS < margin && newLHS >= margin)
                subscore -= weight;
        } else if (isFoundFeasible) {
            // The objective counts only once a feasible point exists. Any decrease earns its
            // weight, and anything else costs it; the subscore then rewards crossing the
            // improvement bound.
            score += newLHS < con.LHS ? weight : -weight;
            if (con.RHS <= con.LHS && newLHS < con.RHS)
                subscore += weight;
            else if (con.RHS > con.LHS && newLHS >= con.RHS)
                subscore -= weight;
        }
    }
    return score;
}

// Tries sources of candidates in turn and applies at most one move, the first with a positive
// score. False tells LocalSearch that no such move was found, which leads to the weight change and
// the random move.
bool ls_mip::UnsatTightMove() {
    localVars.tempVarIdxs.clear();
    localVars.tempDeltas.clear();
    visitedVars.clear();
    const std::vector<std::size_t>& unsat = localCons.unsatConIdxs;
    const std::size_t n = unsat.size();
    if (n > 0) {
        const std::size_t* examined = unsat.data();
        std::size_t count = n;
        if (sampleUnsat < n) {
            std::vector<std::size_t>& sample = localCons.tempUnsatConIdxs;
            // The shuffle works on a copy, because reordering unsatConIdxs itself would break the
            // positions stored in the constraint records.
            sample.assign(unsat.begin(), unsat.end());
            for (std::size_t j = 0; j < sampleUnsat; ++j) std::swap(sample[j], sample[j + randomIndex(n - j)]);
            examined = sample.data();
            count = sampleUnsat;
        }
        // A violated constraint has too much activity, so the fallback direction is to lower it.
        for (std::size_t i = 0; i < count; ++i) addTightCandidates(examined[i], false);
    }
    // After the first feasible point, an objective that misses its bound is treated like one more
    // violated constraint.
    if (isFoundFeasible && localCons.conSet[0].UNSAT()) addTightCandidates(0, false);
    const std::size_t count = sampleCandidates(isFoundFeasible ? bmsUnsatFeas : bmsUnsatInfeas);
    bool result = false;
    std::size_t bestVar = 0;
    double bestDelta = 0.0;
    std::int64_t best = 0;
    if (count > 0 && pickCandidate(count, 0, &localVars.scoreTable, &visitedVars, bestVar, bestDelta, best) &&
        best > 0) {
        ++tightStepUnsat;
        ApplyMove(bestVar, bestDelta);
        result = true;
    } else if (isFoundFeasible) {
        // The fallbacks share the marks, so binaries already scored above are not scored again in
        // this step.
        result = SatTightMove(localVars.scoreTable, visitedVars) || FlipMove(localVars.scoreTable, visitedVars);
    } else {
        result = FlipMove(localVars.scoreTable, visitedVars);
    }
    // Only the marks set in this step are undone, which avoids a pass over all variables. Every
    // path has to come through here, or those binaries would be skipped in later steps.
    for (const std::size_t v : visitedVars) localVars.scoreTable[v] = false;
    return result;
}

bool ls_mip::SatTightMove(std::vector<bool>& scoreTable, std::vector<std::size_t>& visited) {
    // With the objective alone, the draw below would take a remainder by zero.
    if (modelCons->conNum < 2) return false;
    localVars.tempVarIdxs.clear();
    localVars.tempDeltas.clear();
    localCons.tempSatConIdxs.clear();
    localCons.sampleSet.clear();
    for (std::size_t s = 0; s < sampleSat; ++s) {
        const std::size_t c = 1 + randomIndex(modelCons->conNum - 1);
        // Draws may repeat, so the set drops duplicates and fewer than sampleSat constraints may
        // be examined.
        if (localCons.sampleSet.count(c) != 0) continue;
        if (localCons.conSet[c].SAT() && !modelCons->conSet[c].inferSAT) {
            localCons.sampleSet.insert(c);
            localCons.tempSatConIdxs.push_back(c);
        }
    }
    // These constraints have room left, so the candidates raise the activity to use it up.
    for (const std::size_t c : localCons.tempSatConIdxs) addTightCandidates(c, true);
    const std::size_t count = sampleCandidates(bmsSat);
    if (count == 0) return false;
    std::size_t bestVar = 0;
    double bestDelta = 0.0;
    std::int64_t best = 0;
    if (!pickCandidate(count, 0, &scoreTable, &visited, bestVar, bestDelta, best) || best <= 0) return false;
    ++tightStepSat;
    ApplyMove(bestVar, bestDelta);
    return true;
}

bool ls_mip::FlipMove(std::vector<bool>& scoreTable, std::vector<std::size_t>& visited) {
    const std::vector<std::size_t>& binaries = localVars.binaryIdx;
    // An empty list would make randomIndex divide by zero.
    if (binaries.empty() || bmsFlip == 0) return false;
    localVars.tempVarIdxs.clear();
    localVars.tempDeltas.clear();
    for (std::size_t s = 0; s < bmsFlip; ++s) {
        const std::size_t v = binaries[randomIndex(binaries.size())];
        if (scoreTable[v]) continue;
        scoreTable[v] = true;
        visited.push_back(v);
        const local_var& lv = localVars.varSet[v];
        double delta = 1.0;
        // The comparison with 0.5 tells 1 from 0 even if the stored value carries a small rounding
        // error.
        if (lv.nowValue > 0.5) {
            if (curStep < lv.allowDecStep) continue;
            delta = -1.0;
        } else if (curStep < lv.allowIncStep) {
            continue;
        }
        addCandidate(v, delta);
    }
    // Binaries were marked as drawn: the list is scored without the marks.
    std::size_t bestVar = 0;
    double bestDelta = 0.0;
    std::int64_t best = 0;
    if (!pickCandidate(localVars.tempVarIdxs.size(), 0, nullptr, nullptr, bestVar, bestDelta, best) || best <= 0)
        return false;
    ++flipStep;
    ApplyMove(bestVar, bestDelta);
    return true;
}

// Picks the best-scoring candidate of one random violated constraint and accepts it even at a
// loss, which lets the search leave a point where no move gains. The tabu rule is looser here than
// in tabuAllows for that constraint's terms, while the objective's candidates still obey the full
// one.
void ls_mip::RandomTightMove() {
    localVars.tempVarIdxs.clear();
    localVars.tempDeltas.clear();
    const std::size_t n = localCons.unsatConIdxs.size();
    if (n > 0) {
        const std::size_t c = localCons.unsatConIdxs[randomIndex(n)];
        const model_con& mcon = modelCons->conSet[c];
        for (std::size_t k = 0; k < mcon.coeffSet.size(); ++k) {
            const std::size_t v = mcon.varIdxSet[k];
            const double delta = candidateDelta(localCons.conSet[c], mcon, k, false);
            const local_var& lv = localVars.varSet[v];
            // A move that undoes the variable's move of the previous step is dropped.
            if (delta < 0 && curStep == lv.lastIncStep + 1) continue;
            if (delta > 0 && curStep == lv.lastDecStep + 1) continue;
            if (settings->feasibility_tol > std::fabs(delta)) continue;
            addCandidate(v, delta);
        }
    }
    if (isFoundFeasible && localCons.conSet[0].UNSAT()) addTightCandidates(0, false);
    const std::size_t count = sampleCandidates(bmsRandom);
    if (count == 0) return;
    std::size_t bestVar = 0;
    double bestDelta = 0.0;
    std::int64_t best = 0;
    if (pickCandidate(count, kRandomMoveFloor, nullptr, nullptr, bestVar, bestDelta, best) && bestDelta != 0.0) {
        ++randomStep;
        ApplyMove(bestVar, bestDelta);
    }
}

// Expects all constraints to be satisfied. It starts from the distance to the bounds and narrows
// it by each constraint of the variable. With value 2, bounds [0, 10], coefficient 3, RHS 12 and
// LHS 6, the range starts as -2 to 8 and the constraint cuts the upper end to 2.
void ls_mip::computeLiftRange(std::size_t objTerm) {
    const model_var& var = modelVars->varSet[modelCons->conSet[0].varIdxSet[objTerm]];
    const double now = localVars.varSet[var.idx].nowValue;
    double lo = var.lowerBound - now;
    double up = var.upperBound - now;
    const double tol = settings->feasibility_tol;
    for (std::size_t p = 0; p < var.conIdxSet.size(); ++p) {
        const std::size_t c = var.conIdxSet[p];
        if (c == 0) continue;
        const model_con& mcon = modelCons->conSet[c];
        const std::size_t pos = var.posInCon[p];
        const double a = mcon.coeffSet[pos];
        local_con& con = localCons.conSet[c];
        // A constraint that is already tight allows no further rise in activity, so the end of the
        // range that would raise it becomes zero.
        if (std::fabs(con.LHS - con.RHS) < tol) {
            if (a > 0)
                up = 0.0;
            else
                lo = 0.0;
        } else {
            double d = 0.0;
            // If the tight change leaves the variable's bounds, the bounds are the stricter limit
            // and the range stays as it is.
            if (TightDelta(con, mcon, pos, d)) {
                if (a > 0 && d < up) up = d;
                if (a < 0 && d > lo) lo = d;
            }
        }
        // Once the range has collapsed, further constraints cannot open it again.
        if (lo >= up) break;
    }
    localVars.lowerDeltaInLiftMove[objTerm] = lo;
    localVars.upperDeltaInLifiMove[objTerm] = up;
}

bool ls_mip::LiftMoveWithoutBreak() {
    const model_con& obj = modelCons->conSet[0];
    const std::size_t terms = obj.coeffSet.size();
    // After a lift the stored ranges are still valid, because the refresh at the end covers the
    // terms whose constraints changed. Otherwise other moves may have come in between and all
    // ranges are rebuilt.
    if (!isKeepFeas)
        for (std::size_t k = 0; k < terms; ++k) computeLiftRange(k);
    double bestChange = 0.0;
    std::size_t bestLast = SIZE_MAX;
    bool remembered = false;
    std::size_t bestVar = 0;
    double bestDelta = 0.0;
    for (std::size_t k = 0; k < terms; ++k) {
        double& lo = localVars.lowerDeltaInLiftMove[k];
        double& up = localVars.upperDeltaInLifiMove[k];
        if (lo == up) continue;
        const std::size_t v = obj.varIdxSet[k];
        const model_var& var = modelVars->varSet[v];
        const local_var& lv = localVars.varSet[v];
        // The moved variable is not refreshed below if the objective is its only row, so its old
        // range can point outside the bounds. After moving from 3 to 0 by a lo of -3, repeating it
        // would reach -3, so lo is set to zero.
        if (!var.InBound(lv.nowValue + lo)) lo = 0.0;
        if (!var.InBound(lv.nowValue + up)) up = 0.0;
        const double c = obj.coeffSet[k];
        // A positive coefficient improves by lowering the variable and a negative one by raising
        // it: coefficient 2 with lo = -3 changes the objective by -6.
        const double delta = c > 0 ? lo : up;
        const double change = c * delta;
        const std::size_t last = delta < 0 ? lv.lastDecStep : lv.lastIncStep;
        // Among changes that are equal within optimal_tol, the variable that moved in that
        // direction longest ago wins, which spreads the moves.
        if (change < bestChange || (change < bestChange + settings->optimal_tol && last < bestLast)) {
            bestVar = v;
            bestDelta = delta;
            bestChange = change;
            bestLast = last;
            remembered = true;
        }
    }
    // A zero change can win through the tie rule, so the delta is tested too. Clearing isKeepFeas
    // forces a full rebuild next time, since tight moves will now alter activities.
    if (!remembered || bestDelta == 0.0) {
        isKeepFeas = false;
        return false;
    }
    ++liftStep;
    ApplyMove(bestVar, bestDelta);
    isKeepFeas = true;
    // Changed activities affect every variable that shares a constraint with the moved one. The
    // set removes duplicates, and the refresh must follow ApplyMove because it reads the new
    // values and activities.
    localVars.affectedVar.clear();
    const model_var& moved = modelVars->varSet[bestVar];
    for (const std::size_t c : moved.conIdxSet) {
        if (c == 0) continue;
        for (const std::size_t w : modelCons->conSet[c].varIdxSet) localVars.affectedVar.insert(w);
    }
    for (const std::size_t w : localVars.affectedVar) {
        // SIZE_MAX means the variable has no objective term and therefore no range to refresh.
        const std::size_t objIdx = modelVars->varIdx2ObjIdx[w];
        if (objIdx != SIZE_MAX) computeLiftRange(objIdx);
    }
    return true;
}

}  // namespace linh
