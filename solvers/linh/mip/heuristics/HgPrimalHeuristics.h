#pragma once
// HgPrimalHeuristics: the primal heuristics of the MIP solver. The large
// neighbourhoods fix integer columns (RENS and RINS by diving with a private
// search, the root reduced-cost heuristic by applying reduced-cost bounds)
// and solve what is left as a sub-MIP on the same thread;
// the cheap heuristics (rounding, ZI round, line search, shifting, the
// feasibility pump) turn fractional points into candidates. Every candidate
// goes to the solver data's incumbent check; infeasible fixings become
// conflicts; the LP iterations spent here are counted in `lpIterations` and
// handed to the solver data by `flushStatistics`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

class HgMipSolver;
class HgDomain;
class HgLp;
class HgBasis;

// The integer image of a rounded value: infinities and values beyond the
// int range saturate, NaN gives 0.
int heuristicIntImage(double value);

// The share of the integral columns fixed in a local domain, counted
// incrementally from the domain's bound-change stack.
class HeuristicNeighbourhood {
public:
    HeuristicNeighbourhood(HgMipSolver& mipsolver, HgDomain& localdom);

    // Fraction of the integral columns that were free at construction and
    // are fixed now; 0 without such columns.
    double getFixingRate();
    // Forgets the fixings seen after the domain backtracked.
    void backtracked();

    HgDomain& localdom;
    int numFixedAtStart;
    HgHashTable<int, void> fixedCols;
    std::size_t startCheckedChanges;
    std::size_t nCheckedChanges;
    int numTotal;
};

// The heuristics that hand a restriction of the model to a sub-MIP.
enum class HgSubMipKind : int { kRens = 0, kRins = 1, kRootReducedCost = 2 };
inline constexpr int kNumSubMipKinds = 3;
// The longest run of failures the back-off counts: after it, a sub-MIP of
// the kind runs on every 2^kMaxSubMipBackoff-th call.
inline constexpr int kMaxSubMipBackoff = 4;
// Sub-MIPs are started by the solve and by its own sub-MIPs only: a sub-MIP
// of a sub-MIP costs as much again at its root as the one above it and
// rarely finds what that one misses.
inline constexpr int kMaxSubMipLevel = 2;
const char* subMipKindName(HgSubMipKind kind);

// The share of the free integral columns the root reduced-cost heuristic
// fixes before its sub-MIP, given the nonzeros of those columns and of the
// model: half, or on a wide model as many more as keep the nonzeros of those
// left free within 50,000 (or a tenth of the model's, when that is more),
// estimated with the free columns' average length. Half of a wide model is a
// sub-MIP that costs about as much as the model's own presolve and root.
double rootRedcostTargetRate(std::int64_t freeNonzeros, std::int64_t modelNonzeros);

// What the sub-MIPs of one kind cost and found in one solve (the sub-MIPs
// nested inside them are part of their nodes, iterations and time).
struct HgSubMipRecord {
    std::int64_t calls = 0;
    // Calls passed over because the last sub-MIPs of the kind found nothing
    // (or, for the root reduced-cost kind, while its own point is the incumbent).
    std::int64_t skipped = 0;
    std::int64_t improving = 0;
    std::int64_t infeasible = 0;
    std::int64_t nodes = 0;
    std::int64_t lpIterations = 0;
    double seconds = 0.0;
    // Failures since the last improving sub-MIP, and the calls still to pass
    // over before the next one runs.
    int failures = 0;
    int toSkip = 0;
    // The solve's count of improving points right after the last improving
    // sub-MIP of the kind (-1 before one).
    int improvingMark = -1;
};

class HgPrimalHeuristics {
public:
    explicit HgPrimalHeuristics(HgMipSolver& solver);

    // Orders the integer columns for the rounding heuristics: most locked
    // first, then most clique implications, then a fixed pseudo-random order.
    void setupIntCols();
    // The fixing rate the next neighbourhood heuristic aims at (one draw).
    double determineTargetFixingRate();
    // Solves the model restricted to the given bounds with a nested solver;
    // false when the restriction was proved infeasible in fewer than 2
    // nodes or the nested solve was terminated.
    // `kind` names the record that takes its figures.
    bool solveSubMip(const HgLp& lp, const HgBasis& basis, double fixingRate, std::vector<double> colLower,
                     std::vector<double> colUpper, int maxleaves, int maxnodes, int stallnodes,
                     HgSubMipKind kind = HgSubMipKind::kRens);
    // Whether a heuristic of this kind may start a sub-MIP now: never at
    // sub-MIP level kMaxSubMipLevel or below, and after k sub-MIPs of the
    // kind in a row that found no better point (at most kMaxSubMipBackoff)
    // only on every 2^k-th call, every 2^(k-1)-th for a kind that found a
    // point before; a call passed over is counted.
    bool subMipAllowed(HgSubMipKind kind);
    // The record of one kind.
    HgSubMipRecord& subMipRecord(HgSubMipKind kind) { return subMipRecords[static_cast<std::size_t>(kind)]; }

    void RENS(const std::vector<double>& point);
    void RINS(const std::vector<double>& relaxationsol);
    void rootReducedCost();
    bool tryRoundedPoint(const std::vector<double>& point, int solutionSource);
    void ziRound(const std::vector<double>& point);
    bool linesearchRounding(const std::vector<double>& point1, const std::vector<double>& point2, int solutionSource);
    void randomizedRounding(const std::vector<double>& point);
    void centralRounding();
    void shifting(const std::vector<double>& point);
    void feasibilityPump();

    // Adds the heuristics' counters to the solve's and zeroes them.
    void flushStatistics();

    HgMipSolver& mipsolver;
    std::int64_t totalRepairLps;
    std::int64_t totalRepairLpsFeasible;
    std::int64_t totalRepairLpIterations;
    std::int64_t lpIterations;
    double successObservations;
    int numSuccessObservations;
    double infeasObservations;
    int numInfeasObservations;
    HgRandom randgen;
    std::vector<int> intcols;
    std::array<HgSubMipRecord, kNumSubMipKinds> subMipRecords{};

private:
    // The sub-MIP's outcome handed to the parent: counters, the learnt
    // fixing rates and its point; the value solveSubMip returns.
    bool solveSubMipOutcome(HgMipSolver& sub, const HgLp& restricted, double fixingRate);
    // A uniform double in [0, 1) from `randgen`.
    double uniformFraction();
    // Fixes `col` to `value` clipped into the domain (lower bound first,
    // each change propagated); false when the domain became infeasible.
    static bool fixColumn(HgDomain& domain, int col, double value);
    // RENS and RINS share the dive and the sub-MIP; `rins` selects the
    // fixing phases.
    void neighbourhoodDive(const std::vector<double>& relaxationsol, bool rins);
};

}  // namespace linh
