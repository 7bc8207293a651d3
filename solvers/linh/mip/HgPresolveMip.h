#pragma once
// The MIP solver's side of LINH's presolve: HgPresolveMip loads a MIP into a
// presolve store and implements the MIP-only steps that the presolve driver
// calls on it; they work on the store's data and on the MIP solver's.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"

namespace linh::presolve {

// Whether a probing pass ends because the probes since the last one that
// deleted a column derived more bound changes than the model has nonzeros
// (at least 200,000): in long set partitioning rows probes delete nothing.
inline bool probingPassIdle(int64_t changesSinceDeletion, int64_t liveNonzeros) {
    return changesSinceDeletion > std::max<int64_t>(200000, liveNonzeros);
}

// The rows of an equation over integer columns that no integer point meets
// within `tolerance` (fixed columns of any type move to the side): scaled to
// coprime integer coefficients, its side is no integer. The equation is one
// of the model's, or a combination of its equations that cancels their
// continuous columns (then all its rows, ascending). Empty when no such
// equation is found; the search for combinations is bounded in work, and
// rows whose coefficients have no integral scale take no part.
std::vector<int> integerEquationWithoutPoint(const HgLp& model, double tolerance);

class HgPresolveMip final : public HgPresolveMipRules {
public:
    // The one instance (it holds no state of its own).
    static const HgPresolveMip& instance();

    // Loads the MIP solver's current model (through its presolved-model
    // copy) into the store with the MIP's options, timer and limit, and
    // points the store's MIP steps here.
    bool okSetInput(HgPresolve& presolve, HgMipSolver& mipSolver, int presolveReductionLimit) const;

    Result runProbing(HgPresolve& presolve, HgPostsolveStack& postsolve) const override;
    Result applyConflictGraphSubstitutions(HgPresolve& presolve, HgPostsolveStack& postsolve,
                                           int& numSubstituted) const override;
    Result dominatedColumns(HgPresolve& presolve, HgPostsolveStack& postsolve) const override;
    Result enumerateSolutions(HgPresolve& presolve, HgPostsolveStack& postsolve) const override;
    void extractVarBounds(HgPresolve& presolve, int row) const override;
    void beginPresolve(HgPresolve& presolve) const override;
    void finishRun(HgPresolve& presolve, HgPostsolveStack& postsolveStack) const override;
    bool emptyModelInfeasible(HgPresolve& presolve) const override;
    bool interruptRequested(HgPresolve& presolve) const override;
    int cliqueCount(const HgPresolve& presolve) const override;
    void rebuildAfterShrink(HgPresolve& presolve, HgPostsolveStack& postsolveStack, const std::vector<int>& newColIndex,
                            const std::vector<int>& newRowIndex) const override;
    void columnTransformed(HgPresolve& presolve, int col, double scale, double constant) const override;
    double integralScale(const double* values, int numValues, double deltaDown, double deltaUp) const override;
    void checkKnownPoint(const HgPresolve& presolve, HgPostsolveStack& postsolveStack) const override;

    // The steps of a probing or enumeration pass: the domain, cliques and
    // bounds set up before it, its findings handed to the store after it,
    // a column's probing score and the lifting of rows after probing.
    Result prepareProbing(HgPresolve& presolve, HgPostsolveStack& postsolve, bool& firstCall) const;
    Result finaliseProbing(HgPresolve& presolve, HgPostsolveStack& postsolve, bool firstCall, int& numFixed,
                           int& numBoundChanges, int& numSubstituted, int& numCliqueEntries) const;
    std::pair<int64_t, int> computeProbingScore(HgPresolve& presolve, int col) const;
    Result liftingForProbing(HgPresolve& presolve, HgPostsolveStack& postsolve) const;
};

}  // namespace linh::presolve
