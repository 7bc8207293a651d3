#pragma once
// HgLpRelaxation: the LP relaxation of a MIP. It owns one linh_solver that
// holds the model rows (integrality dropped, column bounds of some domain)
// followed by cut rows taken from the MIP's cut pool. Every LP row records
// its origin (model row or pool cut) and, for cuts, how many aging passes it
// has been inactive, so that stale cuts go back to the pool. The relaxation
// moves a domain's bound changes into the LP, solves and re-solves it warm
// started from the current basis, turns infeasible and cut-off LPs into dual
// proofs for conflict analysis, raises the duals of degenerate basic integer
// columns for reduced-cost fixing and estimates the objective of a node.
//
//   HgLpRelaxation lp(mipsolver);
//   lp.loadModel();
//   lp.setObjectiveLimit(cutoff);
//   if (HgLpRelaxation::scaledOptimal(lp.resolveLp(&domain))) ... lp.getFractionalIntegers() ...

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgSparseVectorSum.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgMipSolver;
class HgDomain;
class HgCutSet;
class HgPseudocost;

class HgLpRelaxation {
public:
    // Result of a solve of the relaxation.
    enum class Status : int32_t {
        kNotSet = 0,
        kOptimal = 1,
        kInfeasible = 2,          // infeasible, or the objective reached the cutoff bound
        kDualFeasibleOnly = 3,    // primal infeasibility above the MIP tolerance
        kPrimalFeasibleOnly = 4,  // dual infeasibility above the MIP tolerance
        kNeitherFeasible = 5,
        kUnbounded = 6,
        kError = 7,
    };

    // Where one LP row comes from.
    struct LpRow {
        enum Origin : int32_t {
            kModel = 0,
            kCutPool = 1,
        };
        Origin origin = kModel;
        int index = 0;  // model row, or cut index in the MIP's cut pool
        int age = 0;    // aging passes in which the cut was basic; 0 for model rows

        static LpRow cut(int index) { return LpRow{kCutPool, index, 0}; }
        static LpRow model(int index) { return LpRow{kModel, index, 0}; }

        // The row's entries (left unchanged for an unknown origin).
        void get(const HgMipSolver& mipsolver, int& len, const int*& inds, const double*& vals) const;
        // Number of entries; -1 for an unknown origin.
        int getRowLen(const HgMipSolver& mipsolver) const;
        // Whether the activity is integral at every integral point.
        bool isIntegral(const HgMipSolver& mipsolver) const;
        // Largest absolute coefficient; 0 for an unknown origin.
        double getMaxAbsVal(const HgMipSolver& mipsolver) const;
    };

    // Scratch state of strong branching: the first use saves the simplex
    // iterate of the relaxation's LP solver (the caller marks it active);
    // the destructor, when it was used, restores that iterate and solves the
    // relaxation once more with recovery on errors.
    class Playground {
    public:
        explicit Playground(HgLpRelaxation* lp) : lp_(lp) {}
        Playground(const Playground&) = delete;
        Playground& operator=(const Playground&) = delete;
        Playground(Playground&& other) noexcept : lp_(other.lp_), active_(other.active_) { other.active_ = false; }
        Playground& operator=(Playground&&) = delete;
        ~Playground();

        bool isActive() const { return active_; }
        void setActive(bool active) { active_ = active; }
        HgLpRelaxation* relaxation() const { return lp_; }
        // Restores the saved iterate and runs the relaxation when active;
        // the playground is inactive afterwards.
        void restore();

    private:
        HgLpRelaxation* lp_;
        bool active_ = false;
    };

    explicit HgLpRelaxation(const HgMipSolver& mipsolver);
    HgLpRelaxation(const HgLpRelaxation& other);
    HgLpRelaxation& operator=(const HgLpRelaxation&) = delete;
    ~HgLpRelaxation();

    // ---- model, rows and cuts ----
    // Loads the MIP model as a pure LP with the global domain's column bounds.
    void loadModel();
    // Moves out the sides of the rows of `lp` (the model's rows over the
    // global domain) whose activity's round-off exceeds the LP's feasibility
    // tolerance, by that round-off.
    void widenRowsByRoundOff(HgLp& lp) const;
    // LP column bounds back to the global domain's.
    void resetToGlobalDomain();
    // Appends the set's cuts as LP rows and empties the set (but its lower sides).
    void addCuts(HgCutSet& cutset);
    // Deletes the LP rows marked 1 in deletemask (one entry per LP row),
    // carrying the basis over and solving again; the pool is not told.
    void removeCuts(int ndelcuts, std::vector<int>& deletemask);
    // Whether this relaxation tells the cut pool of the cuts it drops: only
    // the MIP data's own relaxation does. The pool counts the cuts of that
    // relaxation as LP cuts and never ages them; a heuristic's copy that
    // dropped one of them must leave it so, or the pool would age out and
    // delete a cut that is still a row of the main LP (whose row would then
    // read an empty or another cut's entries).
    bool tellsPool() const;
    // Deletes every cut row and, when it tells the pool, tells it.
    void removeCuts();
    // Deletes every cut row that is basic.
    void removeObsoleteRows(bool notifyPool = true);
    void performAging(bool useBasis = true);
    void resetAges();
    // Moves the domain's changed column bounds into the LP; for a local
    // domain without continuous only the integer columns' changes.
    void flushDomain(HgDomain& domain, bool continuous = false);
    // Bounds on the activity of an LP row.
    double slackLower(int row) const;
    double slackUpper(int row) const;
    // Exports the cut rows: bounds per cut and a row-wise matrix.
    void getCutPool(int& num_col, int& num_cut, std::vector<double>& cut_lower, std::vector<double>& cut_upper,
                    HgSparseMatrix& cut_matrix) const;

    // ---- basis and objective bound ----
    void recoverBasis();
    void setObjectiveLimit(double objlim);
    // Saves a shared copy of the LP solver's basis unless one is saved already.
    void storeBasis();
    void setStoredBasis(std::shared_ptr<const HgBasis> basis);
    Playground playground() { return Playground(this); }

    // ---- solving ----
    Status run(bool resolve_on_error = true);
    Status resolveLp(HgDomain* domain = nullptr);

    // ---- dual proofs, degenerate duals and estimates ----
    // The bound the LP's duals prove over the LP's column bounds; -inf when
    // a reduced cost beyond the tolerance faces an infinite bound.
    double computeDualBound() const;
    bool computeDualProof(const HgDomain& globaldomain, double upperbound, std::vector<int>& inds,
                          std::vector<double>& vals, double& rhs, bool extractCliques = true) const;
    bool computeDualInfProof(const HgDomain& globaldomain, std::vector<int>& inds, std::vector<double>& vals,
                             double& rhs) const;
    void storeDualInfProof();
    bool storeDualUBProof();
    bool checkDualProof() const;
    void computeBasicDegenerateDuals(double threshold, HgDomain* localdom = nullptr);
    double computeLPDegneracy(const HgDomain& localdomain) const;
    double computeBestEstimate(const HgPseudocost& ps) const;

    // ---- status helpers ----
    // kOptimal, kDualFeasibleOnly, kPrimalFeasibleOnly, kNeitherFeasible: the LP holds a solution.
    static bool scaledOptimal(Status status) {
        return status == Status::kOptimal || status == Status::kDualFeasibleOnly ||
               status == Status::kPrimalFeasibleOnly || status == Status::kNeitherFeasible;
    }
    // kOptimal and kDualFeasibleOnly: the objective is a valid bound.
    static bool unscaledDualFeasible(Status status) {
        return status == Status::kOptimal || status == Status::kDualFeasibleOnly;
    }
    static bool unscaledPrimalFeasible(Status status) {
        return status == Status::kOptimal || status == Status::kPrimalFeasibleOnly;
    }

    // ---- access ----
    const HgMipSolver& getMipSolver() const { return mipsolver; }
    linh_solver& getLpSolver() { return lpSolver; }
    const linh_solver& getLpSolver() const { return lpSolver; }
    const HgLp& getLp() const { return lpSolver.getLp(); }
    const HgSolution& getSolution() const { return lpSolver.getSolution(); }
    int numRows() const { return lpSolver.getLp().num_row_; }
    int numCols() const { return lpSolver.getLp().num_col_; }
    int getNumModelRows() const;
    int numCuts() const { return numRows() - getNumModelRows(); }
    const LpRow& getLpRow(int row) const { return lpRows[static_cast<size_t>(row)]; }
    const std::vector<LpRow>& getLpRows() const { return lpRows; }
    Status getStatus() const { return status; }
    double getObjective() const { return objective; }
    const std::vector<std::pair<int, double>>& getFractionalIntegers() const { return fractionalIntegers; }
    std::vector<std::pair<int, double>>& getFractionalIntegers() { return fractionalIntegers; }
    int64_t getNumLpIterations() const { return lpIterationCount; }
    double getAvgSolveIters() const { return averageSolveIterations; }
    int64_t getNumCountedSolves() const { return countedSolves; }
    int getMaxFractionalCount() const { return maxFractionalCount; }
    const std::shared_ptr<const HgBasis>& getStoredBasis() const { return storedBasis; }
    bool isBasisSaved() const { return basisSaved; }
    bool hasStoredDualProof() const { return hasDualProof; }
    double getDualProofRhs() const { return dualProofRhs; }
    const std::vector<int>& getDualProofColumns() const { return dualProofColumns; }
    const std::vector<double>& getDualProofValues() const { return dualProofValues; }
    bool getMapToOrbitopeBranching() const { return mapToOrbitopeBranching; }
    void setMapToOrbitopeBranching(bool value) { mapToOrbitopeBranching = value; }
    bool getFirstSolveTimed() const { return firstSolveTimed; }
    void setFirstSolveTimed(bool value) { firstSolveTimed = value; }
    // Whether column col is an integer column of the MIP model.
    bool isColIntegral(int col) const;

private:
    const HgMipSolver& mipsolver;
    linh_solver lpSolver;
    std::vector<LpRow> lpRows;
    std::vector<std::pair<int, double>> fractionalIntegers;
    std::vector<double> dualProofValues;
    std::vector<int> dualProofColumns;
    std::vector<double> colLowerBuffer;
    std::vector<double> colUpperBuffer;
    HgVectorBase<double> dualRayVector;
    HgSparseVectorSum proofAccumulator;
    double dualProofRhs = kHgInf;
    bool hasDualProof = false;
    double objective = -kHgInf;
    std::shared_ptr<const HgBasis> storedBasis;
    bool basisSaved = false;
    int64_t lpIterationCount = 0;
    int64_t lastAgingIterations = 0;
    double averageSolveIterations = 0.0;
    int64_t countedSolves = 0;
    uint64_t agingPasses = 0;
    int maxFractionalCount = 0;
    Status status = Status::kNotSet;
    bool mapToOrbitopeBranching = true;
    bool firstSolveTimed = true;

    // Sizes dualRayVector, proofAccumulator and the proof vectors for the current LP.
    void sizeProofScratch();
    // Clears proofAccumulator, sparsely when few entries are listed.
    void clearProofAccumulator();
    // The interior-point start after a simplex iteration limit.
    Status runIpmStart();
    // Steps of resolveLp. The fractional integer columns of the LP solution, each listed under the column
    // that substitutes it; with a domain, a substituted column whose substitute is fixed in the LP is fixed
    // too (the list stays empty then, for another solve). False when that made the domain infeasible.
    bool collectFractionalIntegers(HgDomain* domain, bool& roundable, bool& brokenAtFixed);
    // Offers the LP solution with every fractional column rounded towards its unlocked side.
    void offerRoundedPoint();
    // Installs the LP solution pushed into its bounds and rounded when the MIP accepts it.
    void repairPrimalSolution();
};

}  // namespace linh
