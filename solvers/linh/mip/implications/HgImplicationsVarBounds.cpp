// HgImplications: variable bounds (adding with integer rounding, choosing the best one at an LP solution, cleanup
// against the global bounds, restating for a transformed column, remapping after presolve) and the implied-bound
// cut separation.
#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

// Smallest and largest right-hand side of a variable bound over y in {0, 1}.
double minRhs(const HgImplications::VarBound& vb) { return vb.constant + std::min(vb.coef, 0.0); }
double maxRhs(const HgImplications::VarBound& vb) { return vb.constant + std::max(vb.coef, 0.0); }

// Parts near 0 or 1 are refused because rounding by a tiny f gains almost nothing, while an f
// close to 1 makes the division by 1 - f in strengthenVarBound magnify numerical error.
bool fractionalPartRoundable(double f) { return f >= 0.005 && f <= 0.995; }

// A column's reduced cost at the solution, 0 without dual values.
double reducedCost(const HgSolution& sol, int col) {
    return static_cast<std::size_t>(col) < sol.col_dual.size() ? sol.col_dual[static_cast<std::size_t>(col)] : 0.0;
}

double solValue(const HgSolution& sol, int col) { return sol.col_value[static_cast<std::size_t>(col)]; }

}  // namespace

// Mixed-integer rounding for an integral x and a binary y. Either kind of bound is first written
// as s * x + c * y <= t; then t is rounded down and c becomes floor(c) + max(0, frac(c) - f) / (1
// - f). For x <= 2.5 y + 3.5 this means f = 0.5, c = -2.5 and h = -3, which gives x <= 3 y + 3:
// still 6 at y = 1, but 3 instead of 3.5 at y = 0.
void HgImplications::strengthenVarBound(VarBound& bound, int direction) const {
    if (!std::isfinite(bound.coef) || !std::isfinite(bound.constant)) return;
    const double s = direction;
    const double t = bound.constant * s;
    const double f = t - std::floor(t);
    if (!fractionalPartRoundable(f)) return;
    const double c = bound.coef * -s;
    // The small shift keeps a c that round-off left just below an integer from dropping a whole
    // unit. The difference c - h may then be slightly negative, which the max with 0 below
    // absorbs.
    const double h = std::floor(c + 1e-14);
    bound.coef = -s * (std::max(0.0, (c - h) - f) / (1.0 - f) + h);
    bound.constant = s * std::floor(t);
}

// Takes x <= vubcoef * y + vubconstant into the store if it can beat currentUb for at least one
// value of y. Once maxVarBounds is reached the call does nothing, not even for a pair that is
// already stored.
void HgImplications::addVUB(int col, int vubcol, double vubcoef, double vubconstant, double currentUb, bool integral) {
    if (numVarBounds >= maxVarBounds) return;
    VarBound rounded{vubcoef, vubconstant};
    if (integral) {
        strengthenVarBound(rounded, 1);
        // Rounding can remove the dependence on y: x <= -0.3 y + 2.5 has f = 0.5 and c = 0.3, so
        // the new coefficient is 0 and what remains is the plain bound x <= 2, which has no place
        // in this store.
        if (rounded.coef == 0.0) return;
    }
    const double feastol = mipsolver->mipData->feasibilityTolerance;
    const double m = minRhs(rounded);
    // The smallest right-hand side is the tightest limit the bound can reach. If even that does
    // not undercut the column's upper bound, the variable bound says nothing new.
    if (m >= currentUb - feastol) return;

    // The tree holds one upper bound per pair of column and binary. For a known pair insert hands
    // back the stored entry, and numVarBounds must not grow.
    auto [stored, isNew] = upperVarBounds[col].insert(vubcol, rounded);
    if (isNew) {
        ++numVarBounds;
    } else if (m < minRhs(*stored) - feastol) {
        *stored = VarBound{vubcoef, vubconstant};
    }
}

// Mirror image of addVUB: a lower bound is strongest at its largest right-hand side, so that value
// has to exceed currentLb, and the rounding runs with direction -1.
void HgImplications::addVLB(int col, int vlbcol, double vlbcoef, double vlbconstant, double currentLb, bool integral) {
    if (numVarBounds >= maxVarBounds) return;
    VarBound rounded{vlbcoef, vlbconstant};
    if (integral) {
        strengthenVarBound(rounded, -1);
        if (rounded.coef == 0.0) return;
    }
    const double feastol = mipsolver->mipData->feasibilityTolerance;
    const double M = maxRhs(rounded);
    if (M <= currentLb + feastol) return;

    auto [stored, isNew] = lowerVarBounds[col].insert(vlbcol, rounded);
    if (isNew) {
        ++numVarBounds;
    } else if (M > maxRhs(*stored) + feastol) {
        *stored = VarBound{vlbcoef, vlbconstant};
    }
}

// Shorthand that judges the bound against the global domain. Callers that already hold the
// column's bound and integrality use the longer overload.
void HgImplications::addVUB(int col, int vubcol, double vubcoef, double vubconstant) {
    const HgDomain& globaldom = mipsolver->mipData->domain;
    addVUB(col, vubcol, vubcoef, vubconstant, globaldom.colUpper[col], globaldom.isIntegral(col));
}

void HgImplications::addVLB(int col, int vlbcol, double vlbcoef, double vlbconstant) {
    const HgDomain& globaldom = mipsolver->mipData->domain;
    addVLB(col, vlbcol, vlbcoef, vlbconstant, globaldom.colLower[col], globaldom.isIntegral(col));
}

// Scans one tree of col for the bound that serves best at sol; direction is 1 for upper and -1 for
// lower bounds, and multiplying by s lets one set of comparisons serve both. On entry bound is the
// value that strength is first compared with; on return it is the chosen bound's value at the
// solution. If nothing qualifies, bound stays as it was and the returned column is -1.
std::pair<int, HgImplications::VarBound> HgImplications::bestVarBound(int col, const HgSolution& sol, double& bound,
                                                                      int direction) const {
    const HgMipSolverData& mipdata = *mipsolver->mipData;
    const HgDomain& globaldom = mipdata.domain;
    const double feastol = mipdata.feasibilityTolerance;
    const double range = globaldom.colUpper[col] - globaldom.colLower[col];
    // Slacks are measured relative to the width of the column's domain, so that feastol means the
    // same for wide and narrow columns. An unbounded domain leaves them unscaled.
    const double scale = range == kHgInf ? 1.0 : 1.0 / range;
    const double x = solValue(sol, col);
    const int queueCols = mipdata.nodeQueue.getNumCol();
    const double s = direction;

    // The choice: the smallest slack at the point first, then the bound on the binary that most open nodes tighten
    // towards the bound's tight end, then the strongest bound, then the better reduced-cost ratio.
    double bestSlack = kHgInf;
    std::int64_t bestNodes = 0;
    double bestExtreme = bound;
    double bestRcRatio = 0.0;
    std::pair<int, VarBound> result{-1, VarBound{0.0, s * kHgInf}};
    const HgHashTree<int, VarBound>& bounds = direction == 1 ? upperVarBounds[col] : lowerVarBounds[col];
    bounds.for_each([&](int y, const VarBound& vb) {
        const double a = vb.coef;
        // A coefficient that is infinite in the loose direction gives no usable limit at a
        // fractional y, and a fixed binary turns the bound into a constant.
        if (a == s * kHgInf || globaldom.isFixed(y)) return;
        const double ySol = solValue(sol, y);
        const double value = a * ySol + vb.constant;
        // Whether the bound on x tightens as y rises.
        const bool tightensAsYRises = (a > 0) != (direction == 1);
        // A bound that the point violates counts as having slack 0, the same as a tight one.
        double slack = std::max(0.0, s * (value - x));
        const double dist = (tightensAsYRises ? ySol : 1.0 - ySol) + feastol;
        // Compares the distance from the point to the line x = a * y + constant with the distance
        // of y to its weak end, squared to avoid the root. With a = 3 and y = 0.5, the right side
        // is about 0.25 * 10 = 2.5, so a slack above roughly 1.58 drops the bound. This test needs
        // the unscaled slack, hence the scaling afterwards.
        if (slack * slack > dist * dist * (a * a + 1.0)) return;
        slack *= scale;
        if (slack > bestSlack + feastol) return;
        std::int64_t nodes = 0;
        // The node queue may know fewer columns than the domain; a binary beyond its range counts
        // as having no nodes.
        if (y < queueCols)
            nodes = tightensAsYRises ? mipdata.nodeQueue.numNodesUp(y) : mipdata.nodeQueue.numNodesDown(y);
        const double extreme = direction == 1 ? minRhs(vb) : maxRhs(vb);
        const double rcRatio = reducedCost(sol, y) / a;

        bool take;
        if (slack < bestSlack - feastol)
            take = true;
        else if (nodes != bestNodes)
            take = nodes > bestNodes;
        else if (s * extreme < s * bestExtreme - feastol)
            take = true;
        else if (s * extreme > s * bestExtreme + feastol)
            take = false;
        else
            take = result.first != -1 && s * (rcRatio - bestRcRatio) > feastol;
        // All five records move together with the result, since later candidates are compared
        // field by field with the current winner.
        if (!take) return;
        bound = value;
        bestExtreme = extreme;
        result = {y, vb};
        bestNodes = nodes;
        bestSlack = slack;
        bestRcRatio = rcRatio;
    });
    return result;
}

std::pair<int, HgImplications::VarBound> HgImplications::getBestVub(int col, const HgSolution& sol,
                                                                    double& bound) const {
    return bestVarBound(col, sol, bound, 1);
}

std::pair<int, HgImplications::VarBound> HgImplications::getBestVlb(int col, const HgSolution& sol,
                                                                    double& bound) const {
    return bestVarBound(col, sol, bound, -1);
}

// Fits a stored upper bound to the column's bound ub. With ub = 10, x <= 8 y + 5 becomes x <= 5 y
// + 5, and x <= -8 y + 13 becomes x <= -5 y + 10: the strong end stays in place and the weak end
// comes down to ub, which tightens the relaxation for fractional y. The caller has to erase the
// entry when redundant is set.
void HgImplications::cleanupVub(int col, int vubCol, VarBound& vub, double ub, bool& redundant, bool& infeasible,
                                bool allowBoundChanges) const {
    redundant = false;
    infeasible = false;
    // A column of -1 is what bestVarBound returns when it finds nothing, so its result can be
    // passed on directly.
    if (vubCol == -1) return;
    const HgMipSolverData& mipdata = *mipsolver->mipData;
    const double m = minRhs(vub);
    if (m >= ub - mipdata.feasibilityTolerance) {
        redundant = true;
        return;
    }
    const double M = maxRhs(vub);
    if (M > ub + mipdata.zeroTolerance) {
        if (vub.coef > 0) {
            vub.coef = ub - m;
        } else {
            // With a coefficient that is not positive the weak end lies at y = 0, so the constant
            // takes the value ub and the coefficient is rebuilt to keep m at y = 1.
            vub.constant = ub;
            vub.coef = m - ub;
        }
    } else if (allowBoundChanges && M < ub - mipdata.zeroTolerance) {
        // Both values of y keep x at or below M, so M holds as a global upper bound. The change
        // goes through the solver's domain, which is why a const method can make it.
        HgDomain& globaldom = mipsolver->mipData->domain;
        globaldom.changeBound(HgBoundType::kUpper, col, M, HgDomain::Reason::unspecified());
        infeasible = globaldom.infeasible;
    }
}

// Mirror of cleanupVub: the strong end is the maximum M, and the weak end m is lifted to lb. With
// lb = 0, x >= 8 y - 3 becomes x >= 5 y, still 5 at y = 1.
void HgImplications::cleanupVlb(int col, int vlbCol, VarBound& vlb, double lb, bool& redundant, bool& infeasible,
                                bool allowBoundChanges) const {
    redundant = false;
    infeasible = false;
    if (vlbCol == -1) return;
    const HgMipSolverData& mipdata = *mipsolver->mipData;
    const double M = maxRhs(vlb);
    if (M <= lb + mipdata.feasibilityTolerance) {
        redundant = true;
        return;
    }
    const double m = minRhs(vlb);
    if (m < lb - mipdata.zeroTolerance) {
        if (vlb.coef < 0) {
            vlb.coef = lb - M;
        } else {
            vlb.constant = lb;
            vlb.coef = M - lb;
        }
    } else if (allowBoundChanges && m > lb + mipdata.zeroTolerance) {
        // Here x is at least m whichever value y takes, so m becomes the global lower bound.
        HgDomain& globaldom = mipsolver->mipData->domain;
        globaldom.changeBound(HgBoundType::kLower, col, m, HgDomain::Reason::unspecified());
        infeasible = globaldom.infeasible;
    }
}

// Brings the stored bounds of col in line with its global bounds and keeps numVarBounds equal to
// the number of entries left. It may tighten the global bounds of col on the way.
void HgImplications::cleanupVarbounds(int col) {
    if (col >= upperVarBounds.ssize()) return;
    const HgDomain& globaldom = mipsolver->mipData->domain;
    HgHashTree<int, VarBound>& vubs = upperVarBounds[col];
    HgHashTree<int, VarBound>& vlbs = lowerVarBounds[col];
    // Variable bounds on a fixed column carry no information, so both trees are emptied and their
    // sizes are taken off the count first.
    if (globaldom.isFixed(col)) {
        numVarBounds -= static_cast<std::int64_t>(vubs.size() + vlbs.size());
        vubs.clear();
        vlbs.clear();
        return;
    }
    const double ub = globaldom.colUpper[col];
    const double lb = globaldom.colLower[col];
    // Cleans the bounds of one kind against the column's bound and drops the redundant ones.
    std::vector<int> redundantCols;
    auto cleanup = [&](HgHashTree<int, VarBound>& tree, bool upper) {
        redundantCols.clear();
        tree.for_each([&](int y, VarBound& vb) {
            bool redundant = false;
            bool infeasible = false;
            if (upper)
                cleanupVub(col, y, vb, ub, redundant, infeasible, true);
            else
                cleanupVlb(col, y, vb, lb, redundant, infeasible, true);
            if (redundant) redundantCols.push_back(y);
        });
        // Erasing waits until the traversal is over, so that the tree does not change while
        // for_each walks it.
        for (const int y : redundantCols) tree.erase(y);
        numVarBounds -= static_cast<std::int64_t>(redundantCols.size());
    };
    cleanup(vubs, true);
    cleanup(vlbs, false);
}

// Restates the bounds on col itself; bounds of other columns that use col as their binary are not
// touched. The scale must not be zero. For x = -2 x' + 4, the bound x <= 6 y + 10 turns into x' >=
// -3 y - 3.
void HgImplications::columnTransformed(int col, double scale, double constant) {
    if (col >= upperVarBounds.ssize()) return;
    // x = scale * x' + constant turns x <= coef * y + c into
    // scale * x' <= coef * y + (c - constant): divided by scale, a bound of
    // the same kind for a positive scale and of the other kind for a
    // negative one. An infinite coefficient keeps its meaning, as its sign
    // flips with the kind.
    const double inverse = 1.0 / scale;
    auto restate = [&](int, VarBound& vb) {
        vb.coef *= inverse;
        vb.constant = (vb.constant - constant) * inverse;
    };
    upperVarBounds[col].for_each(restate);
    lowerVarBounds[col].for_each(restate);
    // Both trees are restated before the swap, so each entry is converted exactly once.
    if (scale < 0) std::swap(upperVarBounds[col], lowerVarBounds[col]);
}

// Carries the bounds over to the reduced problem, where cIndex gives each old column its new index
// or -1. Every surviving bound goes through addVUB or addVLB again and is therefore measured
// against the present global bounds.
void HgImplications::rebuild(int ncols, const std::vector<int>& cIndex, const std::vector<int>&) {
    // The old trees are moved aside first, because the loop below reads them while it fills the
    // new store.
    IntVector<HgHashTree<int, VarBound>> oldUpper = std::move(upperVarBounds);
    IntVector<HgHashTree<int, VarBound>> oldLower = std::move(lowerVarBounds);
    resetStore(ncols);

    const HgMipSolverData& mipdata = *mipsolver->mipData;
    const HgDomain& globaldom = mipdata.domain;
    const presolve::HgPostsolveStack& stack = mipdata.postsolveStack;
    const int numDomainCols = globaldom.colLower.ssize();
    // A column of the reduced problem that may carry a variable bound: present, within the domain, and not merged
    // with another column.
    auto kept = [&](int newCol) {
        return newCol != -1 && newCol < numDomainCols && stack.isColTransformable(stack.originalCol(newCol));
    };
    // The bounding column must still be binary, since minRhs and maxRhs look at y = 0 and y = 1
    // alone.
    auto keptBinary = [&](int newCol) { return kept(newCol) && globaldom.isBinary(newCol); };

    const int numOld = std::min(oldUpper.ssize(), static_cast<int>(cIndex.size()));
    for (int i = 0; i < numOld; ++i) {
        const int c = cIndex[static_cast<std::size_t>(i)];
        if (!kept(c)) continue;
        const bool integral = globaldom.isIntegral(c);
        oldUpper[i].for_each([&](int k, const VarBound& vb) {
            const int y = static_cast<std::size_t>(k) < cIndex.size() ? cIndex[static_cast<std::size_t>(k)] : -1;
            if (keptBinary(y)) addVUB(c, y, vb.coef, vb.constant, globaldom.colUpper[c], integral);
        });
        oldLower[i].for_each([&](int k, const VarBound& vb) {
            const int y = static_cast<std::size_t>(k) < cIndex.size() ? cIndex[static_cast<std::size_t>(k)] : -1;
            if (keptBinary(y)) addVLB(c, y, vb.coef, vb.constant, globaldom.colLower[c], integral);
        });
    }
}

// Copies bounds from another store without remapping, so both must number their columns alike. The
// loop stays within the smallest of the three column counts, and the same limit is applied to y.
void HgImplications::buildFrom(const HgImplications& init) {
    const HgDomain& globaldom = mipsolver->mipData->domain;
    const int numCol = std::min({upperVarBounds.ssize(), init.upperVarBounds.ssize(), globaldom.colLower.ssize()});
    for (int i = 0; i < numCol; ++i) {
        const bool integral = globaldom.isIntegral(i);
        init.upperVarBounds[i].for_each([&](int y, const VarBound& vb) {
            if (y < numCol && globaldom.isBinary(y))
                addVUB(i, y, vb.coef, vb.constant, globaldom.colUpper[i], integral);
        });
        init.lowerVarBounds[i].for_each([&](int y, const VarBound& vb) {
            if (y < numCol && globaldom.isBinary(y))
                addVLB(i, y, vb.coef, vb.constant, globaldom.colLower[i], integral);
        });
    }
}

// Runs in two stages: first it probes fractional binaries whose implications are not cached, then
// it turns cached implications into two-variable cuts that the LP point violates.
void HgImplications::separateImpliedBounds(const HgLpRelaxation& lpRelaxation, const std::vector<double>& sol,
                                           HgCutPool& cutpool, double feastol) {
    HgMipSolverData& mipdata = *mipsolver->mipData;
    if (mipdata.checkLimits()) return;
    HgDomain& globaldom = mipdata.domain;
    HgCliqueTable& cliquetable = mipdata.cliqueTable;
    const std::vector<std::pair<int, double>>& fractional = lpRelaxation.getFractionalIntegers();

    if (cliquetable.getNumEntries() < cliquetable.getMaxEntries()) {
        const int entriesBefore = cliquetable.getNumEntries();
        // Queries made while probing here are taken out of the counter again at the end of the
        // block.
        const std::int64_t queriesBefore = cliquetable.getNumQueries();
        // Probes here, over the whole solve, derive at most about as many
        // bound changes as presolve's probing may: where each probe fixes a
        // large share of the columns that bound ends them.
        const std::int64_t changeLimit = 500000 + mipsolver->model->a_matrix_.numNz();
        int numReductions = 0;
        for (const auto& [col, value] : fractional) {
            if (mipdata.checkLimits()) return;
            if (separationProbedChanges > changeLimit) break;
            // Tested anew for each column, because an earlier probe in this loop may have fixed it
            // or filled its cache.
            if (globaldom.isBinary(col) && !(implicationsCached(col, true) && implicationsCached(col, false))) {
                mipsolver->analysis.mipTimerStart(kMipClockProbingImplications);
                const std::int64_t changesBefore = numProbedChanges;
                const bool probed = runProbing(col, numReductions);
                separationProbedChanges += numProbedChanges - changesBefore;
                mipsolver->analysis.mipTimerStop(kMipClockProbingImplications);
                if (probed && globaldom.infeasible) return;
            }
            if (cliquetable.getNumEntries() >= cliquetable.getMaxEntries()) break;
        }
        // The budget shrinks by the clique entries that probing added. Once it is used up the
        // cliques are merged and a new budget is set, so merging runs after substantial growth and
        // not on every call.
        mergeBudget -= std::max(0, cliquetable.getNumEntries() - entriesBefore);
        if (mergeBudget < 0) {
            cliquetable.runCliqueMerging(globaldom);
            mergeBudget = std::min(cliquetable.getNumEntries(), mipdata.numCliqueEntriesAfterFirstPresolve);
        }
        cliquetable.addNumQueries(queriesBefore - cliquetable.getNumQueries());
    }

    int inds[2];
    double vals[2];
    for (const auto& [col, value] : fractional) {
        if (mipdata.checkLimits()) break;
        if (!globaldom.isBinary(col)) continue;
        const double xc = sol[static_cast<std::size_t>(col)];
        for (const bool up : {true, false}) {
            if (!implicationsCached(col, up)) continue;
            // Probing, merging or adding cuts may have changed the domain; an infeasible one makes
            // further cuts pointless.
            if (globaldom.infeasible) return;
            // Each column has two slots, 2 * col for fixing to 0 and 2 * col + 1 for fixing to 1.
            // Every entry is a bound change on column j that follows from that fixing.
            for (const HgDomainChange& chg : implications[2 * col + (up ? 1 : 0)].implics) {
                const int j = chg.column;
                const double lb = globaldom.colLower[j];
                const double ub = globaldom.colUpper[j];
                const double w = chg.boundValue;
                double u;
                double t;
                double r;
                // A cut needs the column's other bound; without it the implication gives no finite cut.
                if (chg.boundType == HgBoundType::kUpper) {
                    // An implied bound that is no tighter than the global one gives no cut.
                    if (ub <= w + feastol || ub == kHgInf) continue;
                    u = 1.0;
                    // The cut is u * x_j + t * x_col <= r. If x_col = 1 implies x_j <= 4 and ub is
                    // 10, it reads x_j + 6 x_col <= 10; if x_col = 0 implies it, it reads x_j - 6
                    // x_col <= 4. Each gives 4 on the implied side and 10 on the other.
                    t = up ? ub - w : w - ub;
                    r = up ? ub : w;
                } else {
                    if (lb >= w - feastol || lb == -kHgInf) continue;
                    u = -1.0;
                    // The same construction for x_j >= w, negated into <= form: with lb = 0 and w
                    // = 3 the up case reads -x_j + 3 x_col <= 0.
                    t = up ? w - lb : lb - w;
                    r = up ? -lb : -w;
                }
                const double xj = sol[static_cast<std::size_t>(j)];
                // For x_j + 6 x_col <= 10, the point x_j = 8, x_col = 0.5 gives 8 + 3 - 10 = 1 and
                // is cut off; points within feastol add nothing.
                if (u * xj + t * xc - r <= feastol) continue;
                inds[0] = j;
                inds[1] = col;
                vals[0] = u;
                vals[1] = t;
                cutpool.addCut(*mipsolver, inds, vals, 2, r, globaldom.isIntegral(j), false, false, false);
            }
        }
    }
}

}  // namespace linh
