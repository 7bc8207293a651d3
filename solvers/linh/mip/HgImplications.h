#pragma once
// HgImplications: probing implications and variable bounds of a MIP. Probing
// and the variable-bound store come with the MIP strengthening work; here the
// class keeps the interface its callers use and stores nothing, so that no
// variable bound is ever found.
#include <utility>
#include <vector>

#include "solvers/linh/util/HgOptions.h"

namespace linh {

class HgMipSolver;
class HgDomain;
class HgLpRelaxation;
class HgCutPool;
struct HgSolution;

class HgImplications {
public:
    // A variable bound of a column x on a binary y: x <= coef * y + constant
    // (upper) or x >= coef * y + constant (lower).
    struct VarBound {
        double coef;
        double constant;
    };

    explicit HgImplications(HgMipSolver& solver) : mipSolver(solver) {}

    // Takes over the variable bounds of another store (none here).
    void buildFrom(const HgImplications& init) {}
    // Applies the implications of fixing binary column col to val to the domain (none stored here).
    void applyImplications(HgDomain& domain, int col, bool val) {}
    // Checks the variable bounds of a column against its global bounds.
    void cleanupVarbounds(int col) {}
    // Adds violated implied-bound cuts to the pool (none without bounds).
    void separateImpliedBounds(const HgLpRelaxation& lpRelaxation, const std::vector<double>& sol, HgCutPool& cutpool,
                               double feastol) {}
    // The best variable upper bound of col at sol: column -1 when none.
    std::pair<int, VarBound> getBestVub(int col, const HgSolution& sol, double& bound) const {
        return {-1, VarBound{0.0, kHgInf}};
    }
    // The best variable lower bound of col at sol: column -1 when none.
    std::pair<int, VarBound> getBestVlb(int col, const HgSolution& sol, double& bound) const {
        return {-1, VarBound{0.0, -kHgInf}};
    }
    // Rewrites a variable upper bound of col on vubCol against the column's
    // upper bound ub; with no stored bounds there is nothing to rewrite.
    void cleanupVub(int col, int vubCol, VarBound& vub, double ub, bool& redundant, bool& infeasible,
                    bool allowBoundChanges = true) const {
        redundant = false;
        infeasible = false;
    }
    // The mirror image of cleanupVub for a variable lower bound against lb.
    void cleanupVlb(int col, int vlbCol, VarBound& vlb, double lb, bool& redundant, bool& infeasible,
                    bool allowBoundChanges = true) const {
        redundant = false;
        infeasible = false;
    }

    HgMipSolver& mipSolver;
};

}  // namespace linh
