#pragma once
// HgImplications: the implication store of one MIP. Probing a literal of a
// binary column (the column fixed to 0 or to 1 in the global domain, then
// propagated) yields its consequences: those on other binary columns become
// two-literal cliques of the clique table, those on other columns are kept as
// the literal's implication list and turned into variable bounds. Probing both
// literals of a column also yields global bound tightenings and column
// substitutions that presolve applies.
//
// Variable bounds: x <= coef * y + constant (upper) and x >= coef * y +
// constant (lower) for a column x and a binary column y, at most one of each
// kind per pair, kept per column in hash trees keyed by y. They come from
// probing, from presolve's variable-bound extraction and from clique
// extraction; the cut separators' transformed LP substitutes them for plain
// bounds, and the implied-bound separation turns implication lists into
// two-column cuts.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/presolve/HgIntVector.h"
#include "solvers/linh/util/HgHashTree.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

class HgMipSolver;
class HgLpRelaxation;
class HgCutPool;
struct HgSolution;

// A column replaced by an affine function of a binary column:
// substCol = offset + scale * keptCol.
struct HgSubstitution {
    int substCol;
    int keptCol;
    double scale;
    double offset;
};

class HgImplications {
public:
    // A variable bound of a column x on a binary y: x <= coef * y + constant
    // (upper) or x >= coef * y + constant (lower).
    struct VarBound {
        double coef;
        double constant;
    };

    // The implication list of one literal: changes on non-binary columns,
    // sorted by column, then bound type (lower first), then value; computed
    // once the literal was probed successfully.
    struct Implics {
        std::vector<HgDomainChange> implics;
        bool computed = false;
    };

    // Told about each model row that a probe made redundant: (row, probed
    // column, probed value, the row's redundancy value as seen from the probe).
    using ProbeCallback = std::function<void(int, int, int, double)>;

    template <typename T>
    using IntVector = presolve::HgIntVector<T>;

    explicit HgImplications(HgMipSolver& mipsolver);

    // ---- probing implications ----
    // Probes literal (col, val) on the global domain. True when the probe or the
    // domain turned out infeasible or the column is (or became) fixed; then no
    // list is stored.
    bool computeImplications(int col, bool val);
    // The literal's list, probing it first when it is not computed yet
    // (infeasible receives computeImplications' result then, else false).
    const std::vector<HgDomainChange>& getImplications(int col, bool val, bool& infeasible);
    // Probes both literals of an eligible binary column; false when the column
    // is not eligible (nothing happened). Adds its reductions to numReductions.
    bool runProbing(int col, int& numReductions);
    // Applies the stored list of literal (col, val) to the domain.
    void applyImplications(HgDomain& domain, int col, bool val);
    bool implicationsCached(int col, bool val) const { return implications[2 * col + (val ? 1 : 0)].computed; }
    std::int64_t getNumImplications() const { return numImplications; }
    // The bound changes that the probes so far derived (both literals, also
    // of probes that proved infeasible): the work probing did.
    std::int64_t getNumProbedChanges() const { return numProbedChanges; }

    // ---- variable bounds ----
    // Store a bound unless it is redundant against the current bound of x or
    // the store is full.
    void addVUB(int col, int vubcol, double vubcoef, double vubconstant, double currentUb, bool integral);
    void addVLB(int col, int vlbcol, double vlbcoef, double vlbconstant, double currentLb, bool integral);
    // The same with x's integrality from the model and its global bound.
    void addVUB(int col, int vubcol, double vubcoef, double vubconstant);
    void addVLB(int col, int vlbcol, double vlbcoef, double vlbconstant);
    // Integer rounding of a bound: direction +1 for an upper, -1 for a lower one.
    void strengthenVarBound(VarBound& bound, int direction) const;
    // The best variable upper bound of col at sol, or (-1, {0, +inf}) leaving
    // bound unchanged; bound receives the chosen bound's value at sol.
    std::pair<int, VarBound> getBestVub(int col, const HgSolution& sol, double& bound) const;
    // The best variable lower bound of col at sol, or (-1, {0, -inf}).
    std::pair<int, VarBound> getBestVlb(int col, const HgSolution& sol, double& bound) const;
    // Rewrites a variable upper bound of col on vubCol against the column's
    // upper bound ub: redundant when it never tightens ub; rescaled when it
    // exceeds ub; with allowBoundChanges it may lower the global bound of col.
    void cleanupVub(int col, int vubCol, VarBound& vub, double ub, bool& redundant, bool& infeasible,
                    bool allowBoundChanges = true) const;
    // The mirror image of cleanupVub for a variable lower bound against lb.
    void cleanupVlb(int col, int vlbCol, VarBound& vlb, double lb, bool& redundant, bool& infeasible,
                    bool allowBoundChanges = true) const;
    // Cleans all variable bounds of col against its global bounds.
    void cleanupVarbounds(int col);
    // Restates the variable bounds on col after presolve replaced the column
    // by scale * col + constant, so that they bound the new column.
    void columnTransformed(int col, double scale, double constant);
    // Remaps the store after presolve shrank the problem (index -1: removed).
    void rebuild(int ncols, const std::vector<int>& cIndex, const std::vector<int>& rIndex);
    // Takes over the variable bounds of another store over the same columns.
    void buildFrom(const HgImplications& init);
    // Adds violated implied-bound cuts to the pool, probing fractional binaries
    // first while the clique table has room.
    void separateImpliedBounds(const HgLpRelaxation& lpRelaxation, const std::vector<double>& sol, HgCutPool& cutpool,
                               double feastol);

    std::int64_t getNumVarBounds() const { return numVarBounds; }
    std::int64_t getMaxVarBounds() const { return maxVarBounds; }
    const HgHashTree<int, VarBound>& getVUBs(int col) const { return upperVarBounds[col]; }
    const HgHashTree<int, VarBound>& getVLBs(int col) const { return lowerVarBounds[col]; }

    int mergeBudget;
    IntVector<Implics> implications;
    std::int64_t numImplications;
    std::int64_t numVarBounds;
    std::int64_t maxVarBounds;
    std::int64_t numProbedChanges = 0;
    // The part of numProbedChanges that the probes of separateImpliedBounds derived.
    std::int64_t separationProbedChanges = 0;
    IntVector<HgHashTree<int, VarBound>> upperVarBounds;
    IntVector<HgHashTree<int, VarBound>> lowerVarBounds;
    HgMipSolver* mipsolver;
    // Filled by runProbing; presolve applies and then empties it.
    std::vector<HgSubstitution> probingSubstitutions;
    IntVector<std::uint8_t> probingSubstituted;
    // Set by presolve around its probing; may be empty.
    ProbeCallback probeCallback;

private:
    void resetStore(int ncols);
    void reportRedundantRows(HgDomain& globaldom, int col, bool val);
    // getBestVub (direction +1) and getBestVlb (-1).
    std::pair<int, VarBound> bestVarBound(int col, const HgSolution& sol, double& bound, int direction) const;
    bool isBinaryGlobally(int col) const;
};

}  // namespace linh
