#pragma once
// ls_mip: one local search over the LS-MIP model. It starts from the value of
// smallest magnitude within each variable's bounds, repairs violated
// constraints by weighted tight moves and, once the assignment is feasible,
// keeps improving the objective (constraint 0, whose bound is best -
// optimal_tol) by lift moves that stay feasible. When no move improves the
// weighted score the weights of the violated constraints grow (or, rarely,
// all weights are smoothed) and a random tight move is made. It never
// branches and never solves an LP.
//
// A run ends when the time since the last improvement passes
// relative_cutoff, the total time passes absolute_cutoff, the average
// improvement speed over the last measurements is not above speed_lb, or the
// best objective reaches the target. The model and the settings must outlive
// the object; one object serves one run (clear before the next).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/random.h"
#include "core/events/timer.h"
#include "solvers/linh/mip/ls_mip/Common.h"
#include "solvers/linh/mip/ls_mip/LocalCon.h"
#include "solvers/linh/mip/ls_mip/LocalVar.h"
#include "solvers/linh/mip/ls_mip/ModelCon.h"
#include "solvers/linh/mip/ls_mip/ModelVar.h"

namespace linh {

class ls_mip {
public:
    ls_mip(const model_con_util* modelCons, const model_var_util* modelVars, const common_settings* settings);

    // One complete run; true when a feasible point was found and verified.
    bool LocalSearch(std::size_t seed, double target);

    void Allocate(std::size_t seed);
    void InitSolution();
    void InitState();
    void UpdateBestSolution();
    void ApplyMove(std::size_t var, double delta);
    void Restart();
    void UpdateWeight();
    void SmoothWeight();
    // The best point against the bounds, the constraints and its objective.
    bool VerifySolution();

    // One value per column of the loaded LP; nothing unless a verified
    // feasible point exists.
    void get_solution(std::vector<double>& out) const;
    // Objective values in the sense of the loaded LP (its offset excluded).
    double get_obj_value() const { return GetObjValue(bestOBJ); }
    double GetObjValue(double x) const { return (x + modelVars->objBias) * modelCons->MIN; }
    bool timeout() const;
    int mt() const { return randomGen.generate_int(); }

    void PrintSol() const;
    void print() const;
    void clear();

    // Moves: each builds candidates (variable, delta), scores them and applies
    // the best through ApplyMove.
    // The change of term k's variable that makes the constraint tight
    // (integral for integer kinds); true when it stays within the bounds.
    bool TightDelta(local_con& con, const model_con& mcon, std::size_t k, double& delta);
    // Weighted gain of moving var by delta; leaves the tie breaker in subscore.
    std::int64_t TightScore(const model_var& var, double delta);
    bool LiftMoveWithoutBreak();
    bool UnsatTightMove();
    bool SatTightMove(std::vector<bool>& scoreTable, std::vector<std::size_t>& visited);
    bool FlipMove(std::vector<bool>& scoreTable, std::vector<std::size_t>& visited);
    void RandomTightMove();

    const model_con_util* modelCons;
    const model_var_util* modelVars;
    const common_settings* settings;
    local_var_util localVars;
    local_con_util localCons;
    std::size_t curStep = 0;
    zb::random_generator randomGen;
    std::size_t smoothProbability = 0;
    std::size_t tabuBase = 0;
    std::size_t tabuVariation = 0;
    bool isFoundFeasible = false;
    bool isVerified = false;
    bool isBest = false;
    std::size_t liftStep = 0;
    std::size_t breakStep = 0;
    std::size_t tightStepUnsat = 0;
    std::size_t tightStepSat = 0;
    std::size_t flipStep = 0;
    std::size_t randomStep = 0;
    std::size_t lastImproveStep = 0;
    std::size_t restartTimes = 0;
    bool isBin = false;
    bool isKeepFeas = false;
    std::size_t sampleUnsat = 0;
    std::size_t bmsUnsatInfeas = 0;
    std::size_t bmsUnsatFeas = 0;
    std::size_t sampleSat = 0;
    std::size_t bmsSat = 0;
    std::size_t bmsFlip = 0;
    std::size_t bmsRandom = 0;
    std::size_t restartStep = 0;
    double bestOBJ;
    std::int64_t subscore = 0;
    double lastImproveTime = 0.0;
    statistics stats;
    zb::events::timer timer;

private:
    // r mod n: a draw widened with its sign, taken unsigned.
    std::size_t randomIndex(std::size_t n) const;
    double startValue(const model_var& var) const;
    double elapsedSeconds() const;
    // The time and speed tests of the main loop; true when the run must end.
    bool mustStop(const char* prefix);
    // Candidate of term k of a constraint: its tight delta, else the move to
    // the bound that lowers (raise = false) or raises its activity.
    double candidateDelta(local_con& con, const model_con& mcon, std::size_t k, bool raise);
    bool tabuAllows(std::size_t var, double delta) const;
    // The candidates of every term of a constraint that the tabu marks allow.
    void addTightCandidates(std::size_t con, bool raise);
    void addCandidate(std::size_t var, double delta);
    // Shuffles the first `limit` candidates into place when there are more;
    // returns how many to examine.
    std::size_t sampleCandidates(std::size_t limit);
    // The best of the first `count` candidates by score then subscore;
    // binaries already marked in scoreTable are skipped when it is given.
    bool pickCandidate(std::size_t count, std::int64_t floor, std::vector<bool>* scoreTable,
                       std::vector<std::size_t>* visited, std::size_t& bestVar, double& bestDelta,
                       std::int64_t& bestScore);
    void computeLiftRange(std::size_t objTerm);
    double activity(std::size_t con, bool best) const;

    std::vector<std::size_t> visitedVars;  // binaries scored in the current step
};

}  // namespace linh
