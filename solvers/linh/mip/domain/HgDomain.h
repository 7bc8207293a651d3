#pragma once
// HgDomain: the column bounds of one mixed-integer program together with the history of how they got there.
//
// Every bound change goes through changeBound() with a reason and is recorded on a change stack; backtrack()
// undoes the stack down to the newest branching decision. The domain keeps, for every model row, the finite part
// of its minimal and maximal activity in double-double precision plus the number of infinite contributions, and
// updates them incrementally on every bound change, so that propagate() can derive implied bounds from the rows,
// the registered cut and conflict pools and the objective cutoff. While the domain is infeasible, bounds still
// change but the activity data stay at the bounds in force before `infeasiblePos`.
#include <cstdint>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/presolve/HgIntVector.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgRbTree.h"

namespace linh {

class HgMipSolver;
class HgMipSolverData;
class HgLp;
class HgCutPool;
class HgConflictPool;
class HgObjectiveFunction;
class HgKnownPoint;

enum class HgBoundType : int32_t { kLower = 0, kUpper = 1 };

// One bound change: the new value of a bound of a column.
struct HgDomainChange {
    double boundValue = 0.0;
    int column = -1;
    HgBoundType boundType = HgBoundType::kLower;

    friend bool operator==(const HgDomainChange& a, const HgDomainChange& b) {
        return a.column == b.column && a.boundType == b.boundType && a.boundValue == b.boundValue;
    }
    friend bool operator!=(const HgDomainChange& a, const HgDomainChange& b) { return !(a == b); }
};

class HgDomain {
public:
    template <typename T>
    using IntVector = presolve::HgIntVector<T>;

    // Why a bound changed. Negative types are fixed kinds; a type of 0 or more is the number of a registered
    // propagation pool (cut pools first, then conflict pools) and the index the cut or conflict in it.
    struct Reason {
        int type = kUnspecified;
        int index = 0;

        enum : int {
            kBranching = -1,
            kUnspecified = -2,
            kRowUpper = -3,
            kRowLower = -4,
            kCliqueImplication = -5,
            kBoundConflict = -6,
            kObjectiveBound = -7,
        };

        // True for a reason that names a cut or conflict pool (every type outside -7 .. -1).
        bool isPool() const { return static_cast<unsigned>(type) <= static_cast<unsigned>(-8); }

        static Reason branching() { return {kBranching, 0}; }
        static Reason unspecified() { return {kUnspecified, 0}; }
        static Reason rowUpper(int row) { return {kRowUpper, row}; }
        static Reason rowLower(int row) { return {kRowLower, row}; }
        static Reason cliqueImplication(int col, int val) { return {kCliqueImplication, 2 * col + val}; }
        static Reason boundConflict(int pos) { return {kBoundConflict, pos}; }
        static Reason objectiveBound() { return {kObjectiveBound, 0}; }
        static Reason pool(int poolNumber, int entry) { return {poolNumber, entry}; }

        friend bool operator==(const Reason& a, const Reason& b) { return a.type == b.type && a.index == b.index; }
        friend bool operator!=(const Reason& a, const Reason& b) { return !(a == b); }
    };

    // ---- pool propagation and conflict analysis (mip-pools) ----
    // Propagation of one cut pool in this domain: the minimal activity of every cut linked for propagation.
    class CutpoolPropagation {
    public:
        int cutpoolIndex = 0;
        HgDomain* domain = nullptr;
        HgCutPool* cutPool = nullptr;
        IntVector<HgCDouble> activityCuts;
        IntVector<int> activityCutsInf;
        IntVector<uint8_t> propagateCutFlags;
        IntVector<int> propagateCutInds;
        IntVector<double> capacityThreshold;

        CutpoolPropagation(int cutpoolIndex, HgDomain* domain, HgCutPool& cutPool);
        CutpoolPropagation(const CutpoolPropagation& other);
        CutpoolPropagation& operator=(const CutpoolPropagation& other);
        ~CutpoolPropagation();

        void cutAdded(int cut, bool propagate);
        void cutDeleted(int cut, bool onlyUnlinked);
        void markPropagateCut(int cut);
        void updateActivityLbChange(int column, double oldBound, double newBound);
        void updateActivityUbChange(int column, double oldBound, double newBound);
        void recomputeCapacityThreshold(int cut);
    };

    // Propagation of one conflict pool in this domain: two watched literals per conflict.
    class ConflictPoolPropagation {
    public:
        struct WatchedLiteral {
            HgDomainChange change;
            int prev = -1;
            int next = -1;
        };

        int conflictPoolIndex = 0;
        HgDomain* domain = nullptr;
        HgConflictPool* conflictPool = nullptr;
        IntVector<int> colLowerWatched;
        IntVector<int> colUpperWatched;
        IntVector<uint8_t> conflictFlags;
        IntVector<int> propagateConflictInds;
        IntVector<WatchedLiteral> watchedLiterals;

        ConflictPoolPropagation(int conflictPoolIndex, HgDomain* domain, HgConflictPool& conflictPool);
        ConflictPoolPropagation(const ConflictPoolPropagation& other);
        ConflictPoolPropagation& operator=(const ConflictPoolPropagation& other);
        ~ConflictPoolPropagation();

        void linkWatchedLiteral(int slot);
        void unlinkWatchedLiteral(int slot);
        void conflictAdded(int conflict);
        void conflictDeleted(int conflict);
        void markPropagateConflict(int conflict);
        void updateActivityLbChange(int column, double oldBound, double newBound);
        void updateActivityUbChange(int column, double oldBound, double newBound);
        void propagateConflict(int conflict);
    };

    // One conflict analysis of a local domain against the global domain: walks the change stack back level by
    // level, replacing bound changes by the changes that caused them, and stores the resulting conflicts.
    class ConflictSet {
    public:
        // A bound change of the local domain; its value may be weaker than the stack's change at stackPos.
        struct LocalDomChg {
            int stackPos = -1;
            // Not part of the ordering: a frontier may weaken an element's value in place.
            mutable HgDomainChange change;
            bool operator<(const LocalDomChg& other) const { return stackPos < other.stackPos; }
        };
        // A local bound that moves the activity bound of the row being explained.
        struct ResolveCandidate {
            double activityDelta = 0.0;
            double referenceBound = 0.0;
            double priority = 0.0;
            int stackPos = -1;
            int entryIndex = -1;
            // Highest priority first, then the earlier stack position.
            bool operator<(const ResolveCandidate& other) const {
                if (priority != other.priority) return priority > other.priority;
                return stackPos < other.stackPos;
            }
        };
        using Frontier = std::set<LocalDomChg>;

        explicit ConflictSet(HgDomain& localdom);

        void conflictAnalysis(HgConflictPool& conflictPool);
        void conflictAnalysis(const int* proofinds, const double* proofvals, int len, double proofrhs,
                              HgConflictPool& conflictPool);
        void conflictAnalyzeReconvergence(const HgDomainChange& change, const int* proofinds, const double* proofvals,
                                          int len, double proofrhs, HgConflictPool& conflictPool);

        bool explainInfeasibility();
        bool explainInfeasibilityLeq(const int* inds, const double* vals, int len, double rhs,
                                     const HgCDouble& minActivity);
        bool explainInfeasibilityGeq(const int* inds, const double* vals, int len, double rhs,
                                     const HgCDouble& maxActivity);
        bool explainInfeasibilityConflict(const HgDomainChange* entries, int len);
        bool explainBoundChange(const Frontier& frontier, const LocalDomChg& change);
        bool explainBoundChangeLeq(const Frontier& frontier, const LocalDomChg& change, const int* inds,
                                   const double* vals, int len, double rhs, const HgCDouble& minActivity);
        bool explainBoundChangeGeq(const Frontier& frontier, const LocalDomChg& change, const int* inds,
                                   const double* vals, int len, double rhs, const HgCDouble& maxActivity);
        bool explainBoundChangeConflict(const LocalDomChg& change, const HgDomainChange* entries, int len);
        bool resolveLinearLeq(HgCDouble activity, double rhs, const double* vals);
        bool resolveLinearGeq(HgCDouble activity, double rhs, const double* vals);
        // Resolves the frontier's elements of one depth level; the number resolved, -1 when the level is unusable.
        int resolveDepth(Frontier& frontier, int depthLevel, int stopSize, int minResolve = 0,
                         bool increaseConflictScore = false);
        // Conflicts stored for one depth level (0, 1 or 2), -1 when the level is unusable.
        int computeCuts(int depthLevel, HgConflictPool& conflictPool);

        void pushQueue(Frontier::iterator element);
        Frontier::iterator popQueue();
        void clearQueue() { pendingQueue.clear(); }
        int queueSize() const { return static_cast<int>(pendingQueue.size()); }
        bool resolvable(int stackPos) const;
        // Scores the explanation and runs the depth loop that stores the conflicts.
        void analyseExplanation(HgConflictPool& conflictPool);
        bool relaxElement(std::size_t k, const ResolveCandidate& cand, HgCDouble& activity, double rhs, double coef);

        // Scratch of the explain and resolve steps, kept by the domain across analyses and never copied.
        struct Buffers {
            std::vector<Frontier::iterator> pendingQueue;
            std::vector<LocalDomChg> explanation;
            std::vector<ResolveCandidate> candidates;

            Buffers() = default;
            Buffers(const Buffers&) {}
            Buffers& operator=(const Buffers&) { return *this; }
        };

        HgDomain& localDomain;
        HgDomain& globalDomain;
        Frontier conflictFrontier;
        Frontier reconvergenceSet;
        std::vector<Frontier::iterator>& pendingQueue;
        std::vector<LocalDomChg>& explanation;
        std::vector<ResolveCandidate>& candidates;
    };

    ConflictSet::Buffers conflictBuffers;

    void addCutpool(HgCutPool& cutpool);
    void addConflictPool(HgConflictPool& conflictPool);
    // Queues the cut or conflict a pool reason names; fixed kinds are ignored.
    void markPropagateCut(Reason reason);
    // Finite minimal activity of a cut in this domain, -inf when unknown, deleted or unbounded.
    double getMinCutActivity(const HgCutPool& cutpool, int cut) const;
    // Learns conflicts from the current infeasibility, or from an infeasible proof row sum vals*x <= rhs.
    void conflictAnalysis(HgConflictPool& conflictPool);
    void conflictAnalysis(const int* proofinds, const double* proofvals, int len, double proofrhs,
                          HgConflictPool& conflictPool);
    // Stores a reconvergence conflict for a bound change that the proof row implies in this domain.
    void conflictAnalyzeReconvergence(const HgDomainChange& change, const int* proofinds, const double* proofvals,
                                      int len, double proofrhs, HgConflictPool& conflictPool);
    // Coefficient tightening of the row sum vals*x <= rhs against this domain's bounds.
    void tightenCoefficients(int* inds, double* vals, int len, double& rhs) const;
    // ---- end of pool propagation and conflict analysis ----

    // Objective propagation: the objective cutoff as a constraint, with the binary cost columns that form
    // cliques of the clique table bounded together (only the best possible literal of each clique counts).
    class ObjectivePropagation {
    public:
        // One literal of a clique partition; node of the partition's red-black tree of possible literals.
        struct ObjectiveContribution {
            double contribution = 0.0;
            int column = 0;
            int partition = 0;
            linhg::RbTreeLinks<int> links;
        };
        struct PartitionCliqueData {
            double maxContribution = 0.0;
            int cliqueRhs = 0;
        };

        HgDomain* domain = nullptr;
        const HgObjectiveFunction* objFunction = nullptr;
        const double* cost = nullptr;
        HgCDouble objLowerBound;
        int numInfContrib = 0;
        double capacityThreshold = 0.0;
        bool propagated = false;
        IntVector<ObjectiveContribution> contributions;
        // Per partition: root node and cached first node of its tree, -1 when empty.
        IntVector<std::pair<int, int>> partitionTrees;
        IntVector<double> constraintBuffer;
        IntVector<PartitionCliqueData> partitionData;

        ObjectivePropagation() = default;
        explicit ObjectivePropagation(HgDomain* domain);

        bool isActive() const { return domain != nullptr; }
        void updateActivityLbChange(int column, double oldBound, double newBound);
        void updateActivityUbChange(int column, double oldBound, double newBound);
        bool shouldBePropagated() const;
        void propagate();
        void recomputeCapacityThreshold();
        // The objective cutoff row, strengthened by the partition cliques, valid at a stack position; the
        // literals of skipColumn are left out of the clique strengthening.
        void getPropagationConstraint(int stackPos, const double*& values, const int*& indices, int& length,
                                      double& rhs, int skipColumn = -1);
    };

    // ---- data (read by the rest of the MIP solver; bounds change only through changeBound) ----
    IntVector<uint8_t> changedColFlags;
    IntVector<int> changedCols;
    IntVector<std::pair<int, int>> propRowNumChanges;
    IntVector<HgDomainChange> changeStack;
    IntVector<Reason> changeReasons;
    // Per stack entry: the bound value before the entry and the position that had set that value (-1: start).
    IntVector<std::pair<double, int>> prevBounds;
    IntVector<HgCDouble> activityMin;
    IntVector<HgCDouble> activityMax;
    IntVector<int> activityMinInf;
    IntVector<int> activityMaxInf;
    IntVector<double> capacityThreshold;
    IntVector<uint8_t> propagateFlags;
    IntVector<int> propagateRows;
    ObjectivePropagation objProp;
    HgMipSolver* mipsolver = nullptr;
    std::deque<CutpoolPropagation> cutpoolPropagation;
    std::deque<ConflictPoolPropagation> conflictPoolPropagation;
    bool infeasible = false;
    Reason infeasibleReason;
    int infeasiblePos = 0;
    IntVector<int> colLowerPos;
    IntVector<int> colUpperPos;
    IntVector<int> branchPos;
    HgHashTable<int> redundantRows;
    bool trackRedundantRows = false;
    IntVector<double> colLower;
    IntVector<double> colUpper;
    // For the known-point check: the number of columns whose bounds exclude
    // the point, counted for the check's mapping knownPointGeneration (-1:
    // not counted; the count is made when a bound change needs it).
    int knownPointOutside = 0;
    int knownPointGeneration = -1;

    explicit HgDomain(HgMipSolver& mipsolver);
    HgDomain(const HgDomain& other);
    HgDomain& operator=(const HgDomain& other);
    ~HgDomain();

    // ---- bounds, the change stack and backtracking ----
    void changeBound(HgDomainChange change, Reason reason);
    void changeBound(HgBoundType type, int column, double value, Reason reason = Reason::unspecified()) {
        changeBound(HgDomainChange{value, column, type}, reason);
    }
    double doChangeBound(const HgDomainChange& change);
    bool checkChangeBound(HgBoundType type, int column, HgCDouble value, Reason reason);
    // A bound derived for the column, rounded for an integral one, and
    // whether it tightens enough to apply. `roundOff` is how far `value` may
    // be from the exact bound its data give (0: within the tolerance): an
    // integral column rounds past it, so that no integer the exact bound
    // keeps is cut off where the tolerance is below the data's round-off.
    double adjustedLb(int column, HgCDouble value, bool& accept, double roundOff = 0.0) const;
    double adjustedUb(int column, HgCDouble value, bool& accept, double roundOff = 0.0) const;
    // The round-off of a bound derived by one division by `coefficient` from
    // terms of the size `magnitude` (the sides and activities it stands on).
    static double derivedBoundRoundOff(double magnitude, double coefficient);
    HgDomainChange flip(const HgDomainChange& change) const;
    bool isFixing(const HgDomainChange& change) const;
    double feastol() const;
    double epsilon() const;
    double getColLowerPos(int column, int stackPos, int& pos) const;
    double getColUpperPos(int column, int stackPos, int& pos) const;
    void setDomainChangeStack(const std::vector<HgDomainChange>& changes);
    void setDomainChangeStack(const std::vector<HgDomainChange>& changes, const std::vector<int>& branchingPositions);
    HgDomainChange backtrack();
    void backtrackToGlobal();
    // The changes still in force, in stack order; positions of those stemming from branching are appended to
    // branchPositions.
    std::vector<HgDomainChange> getReducedDomainChangeStack(std::vector<int>& branchPositions) const;

    // ---- small queries ----
    // Whether every bound holds the known point of the check (counting anew
    // for a new mapping of the point).
    bool holdsKnownPoint(const HgKnownPoint& known);
    bool isFixed(int column) const { return colLower[column] == colUpper[column]; }
    bool isBinary(int column) const;
    bool isIntegral(int column) const;
    bool isGlobal() const;
    int numModelRows() const { return static_cast<int>(activityMin.size()); }
    void clearChangedCols();
    void clearChangedCols(int start);
    void setInfeasible(Reason reason);

    // ---- row activities and propagation ----
    void computeRowActivities();
    void computeMinActivity(int start, int end, const int* index, const double* value, int& numInf,
                            HgCDouble& activity) const;
    void computeMaxActivity(int start, int end, const int* index, const double* value, int& numInf,
                            HgCDouble& activity) const;
    void updateActivityLbChange(int column, double oldBound, double newBound);
    void updateActivityUbChange(int column, double oldBound, double newBound);
    void updateThresholdLbChange(int column, double newBound, double coefficient, double& threshold) const;
    void updateThresholdUbChange(int column, double newBound, double coefficient, double& threshold) const;
    // Margin by which an accepted tightening must shrink the column's range.
    double boundRangeMargin(int column, double range) const;
    void recomputeCapacityThreshold(int row);
    void markPropagate(int row);
    int propagateRowUpper(const int* index, const double* value, int length, double rhs, const HgCDouble& minActivity,
                          int minActivityInf, HgDomainChange* out) const;
    int propagateRowLower(const int* index, const double* value, int length, double lhs, const HgCDouble& maxActivity,
                          int maxActivityInf, HgDomainChange* out) const;
    void propagate();
    bool isRedundantRow(int row) const;
    double getRedundantRowValue(int row) const;
    void updateRedundantRows(int row);
    // Minimal (maximal) activity of a model row, -inf (+inf) when a contribution is infinite.
    double getMinActivity(int row) const;
    double getMaxActivity(int row) const;

    // ---- objective propagation ----
    void setupObjectivePropagation();
    // Lower bound of the objective (without offset) over this domain, -inf when unbounded or inactive.
    double getObjectiveLowerBound() const;

private:
    // The known-point check while it checks, else null.
    HgKnownPoint* knownPointToCheck() const;
    void trackKnownPoint(int column, double oldLower, double oldUpper);
    const HgLp& model() const;
    HgMipSolverData& mipData() const;
    bool hasPropagationWork() const;
    void repointPropagators();
    // Empties the stack, keeping the current bounds as its base.
    void forgetStack();
    void clearStack();
    void clearInfeasibility();
    // Undoes entries from the newest down, with stopAtBranching up to and including the newest branching entry,
    // whose position it returns (-1 when it undid everything); clears the infeasibility.
    int undoStack(bool stopAtBranching);
    // Undoes the stack entry at position k (restoring its position and bound) and clears an infeasibility found
    // at that position.
    void undoStackEntry(int k);
    void propagateConflictPools();
    void propagateModelRows();
    void propagateCutPools();
    // The change buffer with room for at least `room` changes.
    HgDomainChange* changeBuffer(std::size_t room);

    // Scratch of propagate(): the change buffer and the batches taken from the queues. Sized by the largest batch
    // propagated so far, kept across calls, never copied.
    IntVector<HgDomainChange> propagationBuffer;
    IntVector<int> rowBatch;
    IntVector<int> poolBatch;
};

// Change of one activity contribution when a bound moves from oldBound to newBound; infinity is the value a
// missing bound has (-inf for lower bounds, +inf for upper bounds), counted in numInf.
HgCDouble computeDelta(double coefficient, double oldBound, double newBound, double infinity, int& numInf);

}  // namespace linh
