#pragma once
// The cut pool: every cutting plane of a MIP solve, each stored once as a
// row  sum a_j x_j <= rhs. Near-duplicates (same columns, almost parallel)
// are refused. Short cuts are linked for domain propagation within a budget
// of twice the model's nonzeros; the registered propagators of the domains
// learn of every added and deleted cut. Cuts outside the LP age and are
// deleted when too old, sooner while more of them wait than the soft limit
// or their entries pass the entry budget (kEntrySoftLimitPerNonzero times
// the model's nonzeros, at least kEntrySoftLimitMin): dense cuts would
// otherwise fill the pool with many times the model's size. separate() picks
// violated, mutually non-parallel cuts for the LP relaxation into an
// HgCutSet.
#include <cstddef>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/pools/HgDynamicRowMatrix.h"

namespace linh {

class HgMipSolver;

// A batch of pool cuts in compressed row form, as the LP relaxation adds it.
struct HgCutSet {
    std::vector<int> cutIndices;
    std::vector<int> rowStart;
    std::vector<int> rowIndex;
    std::vector<double> rowValue;
    std::vector<double> rowLower;  // always minus infinity
    std::vector<double> rowUpper;

    int numCuts() const { return static_cast<int>(cutIndices.size()); }
    bool empty() const { return cutIndices.empty(); }
    // Sizes the per-cut arrays to numCuts() (rowStart one more) and the
    // entry arrays to nnz.
    void resize(int nnz);
    // Empties everything but rowLower, which keeps its minus infinities.
    void clear();
};

class HgCutPool {
public:
    static constexpr int64_t kEntrySoftLimitMin = 100000;
    static constexpr int64_t kEntrySoftLimitPerNonzero = 100;

    HgCutPool(int numCol, int ageLimit, int softLimit);
    HgCutPool(const HgCutPool&) = delete;
    HgCutPool& operator=(const HgCutPool&) = delete;
    HgCutPool(HgCutPool&&) = default;
    // The domains' propagation objects still registered forget the pool, so
    // that either may go first.
    ~HgCutPool();
    // Installs a fresh pool in place of this one (presolve at a restart);
    // the registered propagators are moved along.
    HgCutPool& operator=(HgCutPool&&) = default;

    // Stores a cut and returns its index, or -1 for a duplicate. The arrays
    // are sorted by column in place either way.
    int addCut(const HgMipSolver& mipsolver, int* index, double* value, int len, double rhs, bool integral = false,
               bool propagate = true, bool extractCliques = true, bool isConflict = false);
    bool isDuplicate(uint64_t hash, double normInverse, const int* index, const double* value, int len,
                     double rhs) const;
    // Cosine of the angle between two cuts' coefficient vectors.
    double getParallelism(int cut1, int cut2) const;

    // The LP relaxation dropped a cut row: the cut is back outside the LP.
    void lpCutRemoved(int cut);
    // One aging step for all cuts outside the LP.
    void performAging();
    // The cut was useful in propagation: a positive age becomes 0.
    void resetAge(int cut);
    // Fills the (empty) cut set with violated pool cuts for the LP.
    void separate(const std::vector<double>& sol, HgDomain& domain, HgCutSet& cutset, double feastol);
    // After a restart: every cut of the freshly refilled pool goes to the LP.
    void separateLpCutsAfterRestart(HgCutSet& cutset);

    // Registration of the domains' propagation objects.
    void addPropagationDomain(HgDomain::CutpoolPropagation* propagator) { propagators_.push_back(propagator); }
    void removePropagationDomain(HgDomain::CutpoolPropagation* propagator);

    const HgDynamicRowMatrix& getMatrix() const { return cutMatrix_; }
    const std::vector<double>& getRhs() const { return cutRhs_; }
    bool cutIsIntegral(int cut) const { return cutIntegral_[static_cast<std::size_t>(cut)] != 0; }
    double getMaxAbsCutCoef(int cut) const { return cutMaxAbsCoef_[static_cast<std::size_t>(cut)]; }
    // Age of a cut; -1 in the LP or deleted.
    int getCutAge(int cut) const { return cutAge_[static_cast<std::size_t>(cut)]; }
    int getAgeLimit() const { return ageLimit_; }
    int getSoftLimit() const { return softLimit_; }
    // Live cuts: row indices handed out minus the free ones.
    int getNumCuts() const { return cutMatrix_.getNumLiveRows(); }
    int getNumLpCuts() const { return numLpCuts_; }
    int getNumPropagatingCuts() const { return numPropagatingCuts_; }
    int getPropagatingNnz() const { return propagatingNnz_; }
    // Live cuts outside the LP per age (index = age).
    const std::vector<int>& getAgeCount() const { return ageCount_; }
    double getBestScore() const { return bestScore_; }
    double getScoreFactor() const { return scoreFactor_; }

private:
    // Live cuts outside the LP counted per age; the oldest classes count as
    // over age while more than the soft limit wait outside the LP or their
    // entries pass the entry budget.
    int effectiveAgeLimit(int floor) const;
    // Adds delta to the count and the entries of the cut's age class (none
    // for an LP cut, age -1).
    void countAge(int cut, int age, int delta);
    void deleteCut(int cut);
    void changeAge(int cut, int newAge);
    uint64_t cutHash(int cut) const;

    HgDynamicRowMatrix cutMatrix_;
    std::vector<double> cutRhs_;
    std::vector<int16_t> cutAge_;
    std::vector<double> cutNormInverse_;
    std::vector<double> cutMaxAbsCoef_;
    std::vector<uint8_t> cutIntegral_;
    std::unordered_multimap<uint64_t, int> hashIndex_;
    std::vector<HgDomain::CutpoolPropagation*> propagators_;
    std::set<std::pair<int, int>> propagatingCuts_;
    double bestScore_ = 0.0;
    double scoreFactor_ = 0.9;
    double lengthLimitBase_;
    int ageLimit_;
    int softLimit_;
    int numLpCuts_ = 0;
    int propagatingNnz_ = 0;
    int numPropagatingCuts_ = 0;
    std::vector<int> ageCount_;
    std::vector<int64_t> ageEntries_;
    int64_t entrySoftLimit_ = INT64_MAX;
    std::vector<std::pair<int, double>> sortBuffer_;
};

}  // namespace linh
