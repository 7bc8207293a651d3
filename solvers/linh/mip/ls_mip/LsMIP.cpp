/*
 * Drives the local search from start values to a verified best point. Setup copies the settings
 * and right-hand sides, computes the activities and lists the violated constraints; the main loop
 * then alternates between recording feasible points, lifting the objective and repairing
 * violations. Changes to a variable during the loop go through ApplyMove, which keeps activities,
 * the violated list and the tabu marks consistent. The objective is record 0: its bound tightens
 * with each recorded point, and it never enters the violated list.
 */
#include "solvers/linh/mip/ls_mip/LsMIP.h"

#include <cmath>
#include <limits>

#include "core/base/ssb.h"
#include "core/base/time.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {
constexpr std::size_t kStatsWindow = 10;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// The settings are read right here, so that pointer must already be valid, whereas the two model
// pointers are just stored.
ls_mip::ls_mip(const model_con_util* modelCons_, const model_var_util* modelVars_, const common_settings* settings_)
    : modelCons(modelCons_),
      modelVars(modelVars_),
      settings(settings_),
      bestOBJ(std::numeric_limits<double>::max()),
      stats(settings_->speed_lb, kStatsWindow) {}

// n must not be zero. A negative draw becomes a huge unsigned number before the remainder is
// taken, so the result still lies in 0 to n - 1: a draw of -1 turns into 2^64 - 1, which gives 5
// for n = 10.
std::size_t ls_mip::randomIndex(std::size_t n) const {
    const auto draw = static_cast<std::uint64_t>(static_cast<std::int64_t>(mt()));
    return static_cast<std::size_t>(draw % n);
}

// Bounds [2, 5] give 2, [-7, -3] give -3, and [-1, 4] give 0.
double ls_mip::startValue(const model_var& var) const {
    if (var.lowerBound > 0.0) return var.lowerBound;
    if (var.upperBound < 0.0) return var.upperBound;
    return 0.0;
}

double ls_mip::elapsedSeconds() const { return static_cast<double>(timer.elapsed_us()) / 1e6; }

// The sum is rebuilt over the whole row instead of being adjusted by a difference, so rounding
// errors do not pile up over many moves. The cost is one pass over the row per call.
double ls_mip::activity(std::size_t con, bool best) const {
    const model_con& mcon = modelCons->conSet[con];
    double lhs = 0.0;
    for (std::size_t t = 0; t < mcon.coeffSet.size(); ++t) {
        const local_var& lv = localVars.varSet[mcon.varIdxSet[t]];
        lhs += mcon.coeffSet[t] * (best ? lv.bestValue : lv.nowValue);
    }
    return lhs;
}

// Must start from cleared containers, since resizing keeps old records and binaryIdx is appended
// to. lastImproveTime is not reset here but in clear.
void ls_mip::Allocate(std::size_t seed) {
    liftStep = tightStepUnsat = tightStepSat = flipStep = randomStep = restartTimes = lastImproveStep = 0;
    isFoundFeasible = isVerified = isBest = isKeepFeas = false;
    isBin = modelVars->isBin;
    breakStep = settings->break_step;
    smoothProbability = settings->smooth_probability;
    tabuBase = settings->tabu_base;
    tabuVariation = settings->tabu_variation;
    sampleUnsat = settings->sample_unsat;
    bmsUnsatInfeas = settings->bms_unsat_infeas;
    bmsUnsatFeas = settings->bms_unsat_feas;
    sampleSat = settings->sample_sat;
    bmsSat = settings->bms_sat;
    bmsFlip = settings->bms_flip;
    bmsRandom = settings->bms_random;
    bestOBJ = kInf;
    stats.clear();
    localVars.Allocate(modelVars->varNum, modelCons->conSet[0].coeffSet.size());
    localCons.Allocate(modelCons->conNum);
    for (std::size_t i = 0; i < modelCons->conNum; ++i) {
        local_con& con = localCons.conSet[i];
        con.tolerance = settings->feasibility_tol;
        // The objective has no right-hand side of its own; InitState and UpdateBestSolution set
        // its bound.
        if (i > 0) con.RHS = modelCons->conSet[i].RHS;
    }
    for (std::size_t v = 0; v < modelVars->varNum; ++v)
        if (modelVars->varSet[v].type == binary) localVars.binaryIdx.push_back(v);
    randomGen.set_seed(static_cast<unsigned>(seed & 0xffffffffu));
}

void ls_mip::InitSolution() {
    for (std::size_t v = 0; v < modelVars->varNum; ++v) localVars.varSet[v].nowValue = startValue(modelVars->varSet[v]);
}

// Needs the values from InitSolution and an empty violated list, because it inserts without
// checking for duplicates.
void ls_mip::InitState() {
    for (std::size_t i = 1; i < modelCons->conNum; ++i) {
        local_con& con = localCons.conSet[i];
        con.LHS = activity(i, false);
        if (con.UNSAT()) localCons.insertUnsat(i);
    }
    local_con& obj = localCons.conSet[0];
    // An infinite bound keeps the objective satisfied until a first feasible point supplies a real
    // one.
    obj.RHS = kInf;
    obj.LHS = activity(0, false);
}

// lastImproveTime is 0 until a point is recorded, so before that the relative limit counts from
// the start of the run.
bool ls_mip::timeout() const {
    const double e = elapsedSeconds();
    return e - lastImproveTime > settings->relative_cutoff || e > settings->absolute_cutoff;
}

bool ls_mip::mustStop(const char* prefix) {
    if (timeout()) {
        inner_log_d(zb::ssb("%s: Timeout", prefix).c_str());
        stats.print();
        return true;
    }
    // Speed is not judged before the window is full. The negated comparison also ends the run when
    // the average is not a number.
    if (stats.get_stat_size() >= stats.window_size && !(stats.avg_speed > stats.speed_lb)) {
        inner_log_d(
            zb::ssb("%s: speed is too slow, speed = %f < %f. Stopping LM.", prefix, stats.avg_speed, stats.speed_lb)
                .c_str());
        stats.print();
        return true;
    }
    return false;
}

bool ls_mip::LocalSearch(std::size_t seed, double target) {
    Allocate(seed);
    InitSolution();
    InitState();
    curStep = 0;
    timer.reset();
    timer.start();
    std::size_t iterations = 1;
    std::size_t solutionsFound = 0;
    for (;;) {
        if (localCons.unsatConIdxs.empty()) {
            const local_con& obj = localCons.conSet[0];
            // The first feasible point is taken whatever its objective; a later one must reach the
            // bound that UpdateBestSolution left in the objective's RHS.
            if (!isFoundFeasible || obj.RHS >= obj.LHS) {
                ++solutionsFound;
                UpdateBestSolution();
                if (solutionsFound % 1000000 == 0) stats.print();
                lastImproveTime = elapsedSeconds();
                isFoundFeasible = true;
            }
            // The lift changes current values after the best point was saved, so its gain is
            // recorded on the next pass. The target test below therefore still sees the objective
            // of the saved point.
            const bool lifted = LiftMoveWithoutBreak();
            if (target >= get_obj_value()) {
                isBest = true;
                break;
            }
            ++curStep;
            if (mustStop("LM_1")) break;
            // A lift keeps every constraint satisfied, so the loop goes straight back to record
            // the better point. Without a lift the point cannot be improved that way, and the
            // tight moves below take over.
            if (lifted) {
                ++iterations;
                continue;
            }
        }
        if (mustStop("LM_2")) break;
        if (!UnsatTightMove()) {
            // Draws run from 0 to 9999, so a smoothProbability of 3 smooths on the draws 0, 1, 2
            // and 3. The weights change before the random move, which is then scored with the new
            // ones.
            if (randomIndex(10000) <= smoothProbability)
                SmoothWeight();
            else
                UpdateWeight();
            RandomTightMove();
        }
        ++curStep;
        ++iterations;
    }
    // The check works on the saved best values, not on the current ones, which may have moved on
    // or be infeasible by now.
    isVerified = VerifySolution();
    inner_log_i(zb::ssb("LM: global iters = %zu, feasible solutions found = %zu, steps = %zu", iterations,
                        solutionsFound, curStep)
                    .c_str());
    return isFoundFeasible && isVerified;
}

void ls_mip::UpdateBestSolution() {
    lastImproveStep = curStep;
    for (std::size_t v = 0; v < modelVars->varNum; ++v) localVars.varSet[v].bestValue = localVars.varSet[v].nowValue;
    local_con& obj = localCons.conSet[0];
    bestOBJ = obj.LHS;
    // With a best of 10 and an optimal_tol of 0.5, the next point must come down to 9.5. bestOBJ
    // has to be set before the measurement below, since get_obj_value reads it.
    obj.RHS = bestOBJ - settings->optimal_tol;
    stats.add_measurement(get_obj_value(), elapsedSeconds());
    stats.calc_stats();
}

// The variable changes first because activity reads its current value. Each constraint's old state
// is then tested before its LHS is overwritten; comparing old and new state means an index is
// listed once at most and removed only while listed.
void ls_mip::ApplyMove(std::size_t var, double delta) {
    local_var& lv = localVars.varSet[var];
    lv.nowValue += delta;
    const model_var& mvar = modelVars->varSet[var];
    for (const std::size_t c : mvar.conIdxSet) {
        local_con& con = localCons.conSet[c];
        const double newLHS = activity(c, false);
        if (c != 0) {
            const bool wasSat = con.SAT();
            const bool isSat = con.RHS + settings->feasibility_tol > newLHS;
            if (wasSat && !isSat)
                localCons.insertUnsat(c);
            else if (!wasSat && isSat)
                localCons.RemoveUnsat(c);
        }
        con.LHS = newLHS;
    }
    // A zero variation would divide by zero: the random part is then empty.
    const std::size_t tenure = tabuBase + randomIndex(tabuVariation > 0 ? tabuVariation : 1);
    // The tabu mark blocks the opposite direction. With tabuBase 3 and tabuVariation 10, the
    // tenure is 3 to 12, so an increase at step 100 forbids a decrease until some step from 103 to
    // 112.
    if (delta > 0) {
        lv.lastIncStep = curStep;
        lv.allowDecStep = curStep + tenure;
    } else {
        lv.lastDecStep = curStep;
        lv.allowIncStep = curStep + tenure;
    }
}

// The objective gains weight only when nothing is violated, so the pressure to improve does not
// grow while feasibility is still being repaired.
void ls_mip::UpdateWeight() {
    for (const std::size_t c : localCons.unsatConIdxs) ++localCons.conSet[c].weight;
    if (localCons.unsatConIdxs.empty() && isFoundFeasible) ++localCons.conSet[0].weight;
}

// Violated constraints keep their weight. The test against zero matters because the weight is
// unsigned and would wrap around; a weight of 0 leaves the constraint without influence on the
// scores.
void ls_mip::SmoothWeight() {
    for (local_con& con : localCons.conSet)
        if (con.SAT() && con.weight > 0) --con.weight;
}

void ls_mip::Restart() {
    lastImproveStep = curStep;
    ++restartTimes;
    // The list is emptied up front because all values change at once and the violated constraints
    // are inserted afresh below.
    localCons.unsatConIdxs.clear();
    for (std::size_t v = 0; v < modelVars->varNum; ++v) {
        const model_var& mvar = modelVars->varSet[v];
        local_var& lv = localVars.varSet[v];
        if (mvar.type == binary) {
            lv.nowValue = static_cast<double>(randomIndex(2));
        } else if (mvar.type == integer && -1e15 < mvar.lowerBound && mvar.upperBound < 1e15) {
            // The limits of 1e15 keep the bounds well inside the 64-bit integer range and exactly
            // representable as doubles. Bounds 2 and 5 give randomIndex(4), hence a value from 2
            // to 5.
            const auto lb = static_cast<std::int64_t>(mvar.lowerBound);
            const auto ub = static_cast<std::int64_t>(mvar.upperBound);
            lv.nowValue = mvar.lowerBound + static_cast<double>(randomIndex(static_cast<std::size_t>(ub - lb + 1)));
        } else {
            lv.nowValue = startValue(mvar);
        }
        if (isFoundFeasible && mt() % 100 > 50) lv.nowValue = lv.bestValue;
        lv.lastIncStep = lv.lastDecStep = curStep;
        lv.allowIncStep = lv.allowDecStep = 0;
    }
    for (std::size_t i = 1; i < modelCons->conNum; ++i) {
        local_con& con = localCons.conSet[i];
        con.LHS = activity(i, false);
        if (con.UNSAT()) localCons.insertUnsat(i);
        con.weight = 1;
    }
    local_con& obj = localCons.conSet[0];
    obj.LHS = activity(0, false);
    obj.weight = 1;
}

// Activities are rebuilt from the best values rather than taken from the search state. If no
// feasible point was recorded, bestOBJ is still infinite and the last comparison fails for a
// finite tolerance.
bool ls_mip::VerifySolution() {
    for (std::size_t v = 0; v < modelVars->varNum; ++v)
        if (!modelVars->varSet[v].InBound(localVars.varSet[v].bestValue)) return false;
    for (std::size_t i = 1; i < modelCons->conNum; ++i) {
        const double lhs = activity(i, true);
        const double rhs = modelCons->conSet[i].RHS;
        if (lhs > rhs + settings->feasibility_tol) {
            inner_log_i(zb::ssb("LM: lhs = %f;  rhs = %f", lhs, rhs).c_str());
            return false;
        }
    }
    return settings->verify_tol > std::fabs(activity(0, true) - bestOBJ);
}

// Without a verified point, out is left exactly as the caller passed it.
void ls_mip::get_solution(std::vector<double>& out) const {
    if (!isFoundFeasible || !isVerified) return;
    inner_log_i("LM: LsMIP found feasible solution: ");
    const std::size_t numCol = modelVars->col2var.size();
    out.assign(numCol, 0.0);
    double objVal = 0.0;
    for (std::size_t j = 0; j < numCol; ++j) {
        const std::size_t v = modelVars->col2var[j];
        // SIZE_MAX marks a column that has no model variable; its value comes from unusedColValue
        // instead.
        const double value = v == SIZE_MAX ? modelVars->unusedColValue[j] : localVars.varSet[v].bestValue;
        // Negative zero compares equal to zero and is replaced by plain zero.
        out[j] = value == 0.0 ? 0.0 : value;
        objVal += modelVars->colCost[j] * out[j];
    }
    // The comparison is exact, so plain rounding can trigger the warning; the solution is returned
    // either way.
    if (objVal != get_obj_value())
        inner_log_w(
            zb::ssb("LM: Different objective values obj_val = %f, ObjVal = %f ", objVal, get_obj_value()).c_str());
}

// Variables at zero are left out, so a name that does not appear has the value zero.
void ls_mip::PrintSol() const {
    inner_log_i("LM: best-found solution:");
    inner_log_i(zb::ssb("LM: %-50s        %s", "Variable name", "Variable value").c_str());
    for (std::size_t v = 0; v < modelVars->varNum; ++v) {
        const double value = localVars.varSet[v].bestValue;
        if (value != 0.0) inner_log_i(zb::ssb("LM: %-50s        %f", modelVars->varSet[v].name, value).c_str());
    }
}

void ls_mip::print() const {
    inner_log_i(zb::ssb("curStep = %zu", curStep).c_str());
    inner_log_i(zb::ssb("smoothProbability = %zu", smoothProbability).c_str());
    inner_log_i(zb::ssb("tabuBase = %zu", tabuBase).c_str());
    inner_log_i(zb::ssb("tabuVariation = %zu", tabuVariation).c_str());
    inner_log_i(zb::ssb("liftStep = %zu", liftStep).c_str());
    inner_log_i(zb::ssb("breakStep = %zu", breakStep).c_str());
    inner_log_i(zb::ssb("tightStepUnsat = %zu", tightStepUnsat).c_str());
    inner_log_i(zb::ssb("tightStepSat = %zu", tightStepSat).c_str());
    inner_log_i(zb::ssb("flipStep = %zu", flipStep).c_str());
    inner_log_i(zb::ssb("randomStep = %zu", randomStep).c_str());
    inner_log_i(zb::ssb("lastImproveStep = %zu", lastImproveStep).c_str());
    inner_log_i(zb::ssb("restartTimes = %zu", restartTimes).c_str());
    inner_log_i(zb::ssb("sampleUnsat = %zu", sampleUnsat).c_str());
    inner_log_i(zb::ssb("bmsUnsatInfeas = %zu", bmsUnsatInfeas).c_str());
    inner_log_i(zb::ssb("bmsUnsatFeas = %zu", bmsUnsatFeas).c_str());
    inner_log_i(zb::ssb("sampleSat = %zu", sampleSat).c_str());
    inner_log_i(zb::ssb("bmsSat = %zu", bmsSat).c_str());
    inner_log_i(zb::ssb("bmsFlip = %zu", bmsFlip).c_str());
    inner_log_i(zb::ssb("bmsRandom = %zu", bmsRandom).c_str());
    inner_log_i(zb::ssb("restartStep = %zu", restartStep).c_str());
    inner_log_i(zb::ssb("bestOBJ = %f", bestOBJ).c_str());
    inner_log_i(zb::ssb("subscore = %d", static_cast<int>(subscore)).c_str());
    inner_log_i(zb::ssb("isFoundFeasible = %d", static_cast<int>(isFoundFeasible)).c_str());
    inner_log_i(zb::ssb("isVerified = %d", static_cast<int>(isVerified)).c_str());
    inner_log_i(zb::ssb("isBest = %d", static_cast<int>(isBest)).c_str());
    inner_log_i(zb::ssb("isBin = %d", static_cast<int>(isBin)).c_str());
    inner_log_i(zb::ssb("isKeepFeas = %d", static_cast<int>(isKeepFeas)).c_str());
    localVars.print();
    localCons.print();
}

// Emptying the lists is what lets Allocate and InitState append to them in another run, and
// resetting lastImproveTime keeps the next run's relative time limit from using an old time. The
// model and settings pointers stay in place.
void ls_mip::clear() {
    localVars.clear();
    localCons.clear();
    curStep = 0;
    smoothProbability = tabuBase = tabuVariation = 0;
    isFoundFeasible = isVerified = isBest = isBin = isKeepFeas = false;
    liftStep = breakStep = tightStepUnsat = tightStepSat = flipStep = randomStep = 0;
    lastImproveStep = restartTimes = 0;
    sampleUnsat = bmsUnsatInfeas = bmsUnsatFeas = sampleSat = bmsSat = bmsFlip = bmsRandom = restartStep = 0;
    bestOBJ = kInf;
    subscore = 0;
    lastImproveTime = 0.0;
    stats.clear();
    timer.stop();
}

}  // namespace linh
