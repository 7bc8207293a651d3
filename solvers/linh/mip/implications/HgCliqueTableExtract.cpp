// Clique extraction: cliques (and variable bounds for the implication store) from capacity constraints over
// binary literals, from the model rows, from single cuts and proofs (with bound tightening) and from the objective
// cutoff.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

using CliqueVar = HgCliqueTable::CliqueVar;

// Sorts positions by weight, largest first, equal weights by larger position first.
void sortByWeight(int* first, int* last, const std::function<double(int)>& weight) {
    std::sort(first, last, [&](int a, int b) {
        const double wa = weight(a);
        const double wb = weight(b);
        // Breaking ties by position makes the order total, so std::sort, which is not stable, has
        // only one possible result.
        return wa > wb || (wa == wb && a > b);
    });
}

// Offers the cliques of a constraint whose literals at sorted positions perm[0..n) have weights w, where two
// literals conflict when their weights sum above threshold: for i from the back, the longest prefix of
// perm[0..i) conflicting with perm[i], together with perm[i]. Stops when a clique covers the whole prefix, when
// the domain becomes infeasible or when the table reaches entryLimit entries.
void offerPrefixCliques(HgCliqueTable& table, const HgMipSolver& mipsolver, const HgDomain& domain, const int* perm,
                        int n, const std::function<double(int)>& weight, const std::function<CliqueVar(int)>& literal,
                        double threshold, int entryLimit, std::vector<CliqueVar>& clique) {
    // With sorted weights 5, 4, 3, 2 and threshold 6, i = 3 offers {5, 2}, then i = 2 offers {5,
    // 4, 3} and stops. Members of a prefix also conflict with each other, because each weighs at
    // least as much as perm[i]. The entry limit is tested before each clique, so the last one may
    // pass it.
    for (int i = n - 1; i >= 1 && table.getNumEntries() < entryLimit; --i) {
        const double v = threshold - weight(perm[i]);
        // The binary search needs the weights in descending order, which sortByWeight provides.
        const int k =
            static_cast<int>(std::partition_point(perm, perm + i, [&](int pos) { return weight(pos) > v; }) - perm);
        if (k == 0) continue;
        clique.clear();
        for (int p = 0; p < k; ++p) clique.push_back(literal(perm[p]));
        clique.push_back(literal(perm[i]));
        table.addClique(mipsolver, clique.data(), static_cast<int>(clique.size()), false, HgCliqueTable::kNoRow);
        // Once the whole prefix is covered, a smaller i could only give subsets of this clique.
        if (domain.infeasible || k == i) return;
    }
}

}  // namespace

// Expects the constraint as sum of vals * y <= rhs with positive vals, where y is the column's
// distance from its lower bound for complementation 1 and from its upper bound for -1. For a
// binary column y is then a literal. It first derives variable bounds for the non-binary columns,
// then cliques among the binary ones. perm and clique are scratch space whose old contents are
// lost.
void HgCliqueTable::extractCliques(const HgMipSolver& mipsolver, std::vector<int>& inds, std::vector<double>& vals,
                                   std::vector<signed char>& complementation, double rhs, int, std::vector<int>& perm,
                                   std::vector<CliqueVar>& clique, double feastol) {
    HgMipSolverData& mipdata = *mipsolver.mipData;
    HgDomain& globaldom = mipdata.domain;
    HgImplications& implications = mipdata.implications;
    const int len = static_cast<int>(inds.size());
    auto col = [&](int pos) { return inds[static_cast<std::size_t>(pos)]; };
    auto coef = [&](int pos) { return vals[static_cast<std::size_t>(pos)]; };
    auto sign = [&](int pos) { return complementation[static_cast<std::size_t>(pos)]; };

    perm.resize(inds.size());
    std::iota(perm.begin(), perm.end(), 0);
    // From here on perm[0..n) holds the binary positions and perm[n..len) the rest. Sorting later
    // touches only the first part.
    const int n = static_cast<int>(
        std::partition(perm.begin(), perm.end(), [&](int pos) { return globaldom.isBinary(col(pos)); }) - perm.begin());

    // A true literal of i uses up coef(i) of the capacity, and what remains limits each non-binary
    // term. This needs at least one column of each kind.
    if (n > 0 && n < len) {
        for (int bi = 0; bi < n; ++bi) {
            if (implications.getNumVarBounds() >= implications.getMaxVarBounds()) break;
            const int i = perm[static_cast<std::size_t>(bi)];
            for (int bj = n; bj < len; ++bj) {
                const int j = perm[static_cast<std::size_t>(bj)];
                const int cj = col(j);
                if (globaldom.isFixed(cj)) continue;
                // The largest value of j's term while the literal of i is true.
                HgCDouble bound = (HgCDouble(rhs) - coef(i)) / coef(j);
                // Adding the tolerance before rounding down keeps a bound such as 2.9999999 at 3
                // instead of losing a whole unit.
                if (globaldom.isIntegral(cj)) bound = floor(bound + feastol);
                const double range = globaldom.colUpper[cj] - globaldom.colLower[cj];
                // An unbounded term gives no finite variable bound.
                if (range == kHgInf || !(range - feastol > bound.value())) continue;
                // The term y of j: y <= vbCoef * x_i + vbConstant.
                const double vbCoef = sign(i) == 1 ? (bound - range).value() : (range - bound).value();
                // With rhs 10, coefficients 4 for i and 2 for j and a range of 5, the bound is 3.
                // If the literal is x_i = 1, this gives y <= 5 - 2 * x_i; if it is x_i = 0, it
                // gives y <= 3 + 2 * x_i.
                const double vbConstant = sign(i) == 1 ? range : bound.value();
                // Translates the limit on y back to the column: y = x - lower turns it into an
                // upper bound, y = upper - x into a lower bound with the signs reversed.
                if (sign(j) == 1)
                    implications.addVUB(cj, col(i), vbCoef, vbConstant + globaldom.colLower[cj]);
                else
                    implications.addVLB(cj, col(i), -vbCoef, globaldom.colUpper[cj] - vbConstant);
            }
        }
    }

    if (n <= 1) return;
    auto weight = [&](int pos) { return coef(pos); };
    auto literal = [&](int pos) { return CliqueVar(col(pos), sign(pos) == 1 ? 1 : 0); };
    sortByWeight(perm.data(), perm.data() + n, weight);
    // If even the two heaviest literals fit together, no pair conflicts and there is no clique to
    // find.
    if (rhs + feastol >= coef(perm[0]) + coef(perm[1])) return;
    // If twice the smallest weight exceeds the capacity, every pair does too, so all n literals
    // form a single clique and the prefix search is not needed.
    if (2.0 * coef(perm[static_cast<std::size_t>(n - 1)]) - feastol > rhs) {
        clique.clear();
        for (int p = 0; p < n; ++p) clique.push_back(literal(perm[static_cast<std::size_t>(p)]));
        addClique(mipsolver, clique.data(), n, false, kNoRow);
        return;
    }
    offerPrefixCliques(*this, mipsolver, globaldom, perm.data(), n, weight, literal, rhs + feastol,
                       std::numeric_limits<int>::max(), clique);
}

// Goes through the model rows that stem from the original model. Rows that are cliques as written
// are added directly; the others are rewritten over their substituted columns and passed to the
// overload above, once for each finite side. It stops as soon as the global domain is infeasible.
void HgCliqueTable::extractCliques(HgMipSolver& mipsolver, bool transformRows) {
    HgMipSolverData& mipdata = *mipsolver.mipData;
    HgDomain& globaldom = mipdata.domain;
    const HgLp& model = *mipsolver.model;
    const presolve::HgPostsolveStack& stack = mipdata.postsolveStack;
    const int userRows = mipsolver.origModel->num_row_;
    // The postsolve stack is asked only about rows it has an index for.
    const int numRow = std::min(model.num_row_, static_cast<int>(stack.getOrigRowsIndex().size()));
    const double feastol = mipdata.feasibilityTolerance;
    const double epsilon = mipdata.zeroTolerance;

    // Accumulation of a row over the columns its entries resolve to, in order of first appearance.
    std::vector<double> accumulated(static_cast<std::size_t>(model.num_col_), 0.0);
    // Entries can cancel to an accumulated value of 0, so that value cannot tell whether a column
    // has appeared before; a separate flag does.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(model.num_col_), 0);
    std::vector<int> touched;
    std::vector<int> inds;
    std::vector<double> vals;
    std::vector<signed char> complementation;
    std::vector<int> perm;
    std::vector<CliqueVar> clique;

    for (int r = 0; r < numRow; ++r) {
        // Ends the whole scan rather than skipping one row, so rows of the original model must
        // come before all others.
        if (stack.originalRow(r) >= userRows) break;
        const std::size_t rr = static_cast<std::size_t>(r);
        const int start = mipdata.rowStart[rr];
        const int end = mipdata.rowStart[rr + 1];
        const double rowLower = model.row_lower_[rr];
        const double rowUpper = model.row_upper_[rr];

        // A row x1 + x2 + ... <= 1 over binaries with unit coefficients is itself a clique and
        // needs no sorting. Columns fixed at 0 take no part and do not spoil the pattern.
        if (rowUpper == 1.0) {
            clique.clear();
            bool setPacking = true;
            for (int k = start; k < end; ++k) {
                const int c = mipdata.rowIndex[static_cast<std::size_t>(k)];
                if (globaldom.colLower[c] == 0.0 && globaldom.colUpper[c] == 0.0) continue;
                if (!globaldom.isBinary(c) || mipdata.rowValue[static_cast<std::size_t>(k)] != 1.0) {
                    setPacking = false;
                    break;
                }
                clique.emplace_back(c, 1);
            }
            if (setPacking) {
                if (clique.size() >= 2) {
                    // If the lower side is 1 as well, exactly one literal must be true, so the
                    // clique is passed on as an equality, together with its row.
                    addClique(mipsolver, clique.data(), static_cast<int>(clique.size()), rowLower == 1.0, r);
                    if (globaldom.infeasible) return;
                }
                // The row is finished even with fewer than two literals left, since a lone literal
                // conflicts with nothing.
                continue;
            }
        }
        if (!transformRows || numEntries >= maxEntries) continue;

        HgCDouble offset = 0.0;
        touched.clear();
        for (int k = start; k < end; ++k) {
            int c = mipdata.rowIndex[static_cast<std::size_t>(k)];
            double val = mipdata.rowValue[static_cast<std::size_t>(k)];
            double off = 0.0;
            // May replace the column and its coefficient and yield a constant. Several entries of
            // a row can end up on the same column, hence the accumulation.
            resolveSubstitution(c, val, off);
            offset += off;
            const std::size_t cc = static_cast<std::size_t>(c);
            if (!seen[cc]) {
                seen[cc] = 1;
                touched.push_back(c);
            }
            accumulated[cc] += val;
        }

        // The lower side is handled as a <= constraint by negating the row: 2x >= 3 becomes -2x <=
        // -3. An infinite side restricts nothing and is skipped.
        for (const int direction : {1, -1}) {
            const double side = direction == 1 ? rowUpper : rowLower;
            if (direction * side == kHgInf) continue;
            HgCDouble capacity = direction * (HgCDouble(side) - offset);
            inds.clear();
            vals.clear();
            complementation.clear();
            int nbin = 0;
            bool usable = true;
            for (const int c : touched) {
                const double g = direction * accumulated[static_cast<std::size_t>(c)];
                // Leaves out columns whose entries have cancelled each other after substitution.
                if (std::abs(g) < epsilon) continue;
                if (globaldom.isBinary(c)) ++nbin;
                // A negative term is rewritten over the distance from the upper bound: for -2x
                // with x <= 3 and capacity 5, the weight is 2 on 3 - x and the capacity becomes
                // 11. Without a finite bound there is no such distance, and this side of the row
                // is given up.
                if (g < 0) {
                    if (globaldom.colUpper[c] == kHgInf) {
                        usable = false;
                        break;
                    }
                    inds.push_back(c);
                    vals.push_back(-g);
                    complementation.push_back(-1);
                    capacity -= g * globaldom.colUpper[c];
                } else {
                    if (globaldom.colLower[c] == -kHgInf) {
                        usable = false;
                        break;
                    }
                    inds.push_back(c);
                    vals.push_back(g);
                    complementation.push_back(1);
                    capacity -= g * globaldom.colLower[c];
                }
            }
            if (usable && nbin > 0)
                extractCliques(mipsolver, inds, vals, complementation, capacity.value(), nbin, perm, clique, feastol);
            if (globaldom.infeasible) break;
        }

        // Resets only the columns this row has touched, so the work depends on the row length and
        // not on the number of columns. The next row relies on both arrays being clear.
        for (const int c : touched) {
            accumulated[static_cast<std::size_t>(c)] = 0.0;
            seen[static_cast<std::size_t>(c)] = 0;
        }
        if (globaldom.infeasible) return;
    }
}

// Reads the cut as sum of vals * x <= rhs. From the slack over its minimal activity it tightens
// integer columns, then derives variable bounds, then cliques. Tightening comes first so that the
// later steps work with the new bounds.
void HgCliqueTable::extractCliquesFromCut(const HgMipSolver& mipsolver, const int* inds, const double* vals, int len,
                                          double rhs) {
    if (numEntries >= maxEntries) return;
    HgMipSolverData& mipdata = *mipsolver.mipData;
    HgDomain& globaldom = mipdata.domain;
    HgImplications& implications = mipdata.implications;
    const double feastol = mipdata.feasibilityTolerance;

    HgCDouble minActivity = 0.0;
    for (int k = 0; k < len; ++k) {
        const double bound = vals[k] > 0 ? globaldom.colLower[inds[k]] : globaldom.colUpper[inds[k]];
        // With an infinite contribution the minimal activity is not finite, and the cut implies
        // nothing of use here.
        if (std::abs(bound) == kHgInf) return;
        minActivity += vals[k] * bound;
    }
    // A cut violated even at its minimal activity would give a negative slack; it is treated as 0.
    const double slack = std::max(0.0, (HgCDouble(rhs) - minActivity).value());

    // The cut bounds each integer column's distance from the bound its minimal activity uses.
    const double domainTol = globaldom.feastol();
    // The bound tightened here is the one opposite to that used in the minimal activity, so these
    // changes leave the slack as it was.
    for (int k = 0; k < len; ++k) {
        const int c = inds[k];
        if (!globaldom.isIntegral(c)) continue;
        if (vals[k] > 0) {
            // With lower bound 0, slack 7 and coefficient 2, the column can rise by 3.5, so its
            // upper bound becomes 3.
            const double ub = std::floor(globaldom.colLower[c] + slack / vals[k] + domainTol);
            if (ub < globaldom.colUpper[c])
                globaldom.changeBound(HgBoundType::kUpper, c, ub, HgDomain::Reason::unspecified());
        } else {
            // The quotient is negative here: with upper bound 5, slack 7 and coefficient -2, the
            // result is 1.5, rounded up to a lower bound of 2.
            const double lb = std::ceil(globaldom.colUpper[c] + slack / vals[k] - domainTol);
            if (lb > globaldom.colLower[c])
                globaldom.changeBound(HgBoundType::kLower, c, lb, HgDomain::Reason::unspecified());
        }
        if (globaldom.infeasible) return;
    }

    std::vector<int> perm(static_cast<std::size_t>(len));
    std::iota(perm.begin(), perm.end(), 0);
    // Classified only now because tightening can change which columns count as binary.
    const int n = static_cast<int>(
        std::partition(perm.begin(), perm.end(), [&](int pos) { return globaldom.isBinary(inds[pos]); }) -
        perm.begin());
    if (n < 2) return;

    if (n < len) {
        for (int bi = 0; bi < n; ++bi) {
            const int i = perm[static_cast<std::size_t>(bi)];
            const int ci = inds[i];
            // The slack left while the literal of i ((ci, 1) for a positive, (ci, 0) for a negative coefficient)
            // is true.
            const double r = slack - std::abs(vals[i]);
            for (int bj = n; bj < len; ++bj) {
                const int j = perm[static_cast<std::size_t>(bj)];
                const int cj = inds[j];
                if (globaldom.isFixed(cj)) continue;
                const double lb = globaldom.colLower[cj];
                const double ub = globaldom.colUpper[cj];
                const bool integral = globaldom.isIntegral(cj);
                if (vals[j] > 0) {
                    // With x_j in [0, 10], slack 8 and coefficients 3 for i and 2 for j, r is 5
                    // and u is 2.5, or 2 for an integer column. The stored bound is then x_j <= 10
                    // - 8 * x_i.
                    double u = lb + r / vals[j];
                    if (integral) u = std::floor(u + feastol);
                    if (!(u < ub - feastol)) continue;
                    // For a negative coefficient the literal is true at x_i = 0, so u becomes the
                    // constant and the old bound applies at x_i = 1. For a positive one it is the
                    // other way round.
                    if (vals[i] < 0)
                        implications.addVUB(cj, ci, ub - u, u);
                    else if (ub != kHgInf)
                        implications.addVUB(cj, ci, u - ub, ub);
                } else {
                    // The mirror case: r / vals[j] is negative or zero for r >= 0, so u is a lower
                    // bound measured down from ub, and integer columns round it up.
                    double u = ub + r / vals[j];
                    if (integral) u = std::ceil(u - feastol);
                    if (!(u > lb + feastol)) continue;
                    if (vals[i] < 0)
                        implications.addVLB(cj, ci, lb - u, u);
                    else if (lb != -kHgInf)
                        implications.addVLB(cj, ci, u - lb, lb);
                }
            }
        }
    }

    auto weight = [&](int pos) { return std::abs(vals[pos]); };
    auto literal = [&](int pos) { return CliqueVar(inds[pos], vals[pos] > 0 ? 1 : 0); };
    sortByWeight(perm.data(), perm.data() + n, weight);
    if (feastol + slack >= weight(perm[0]) + weight(perm[1])) return;
    // One cut may add about ten entries per binary literal, and the table as a whole stays bounded
    // by the size of the matrix. With 5000 entries and n = 20, the search stops at 5200 unless the
    // overall limit is lower. The sums use 64 bits so that they cannot overflow an int.
    const std::int64_t sizeLimit = 4 * static_cast<std::int64_t>(mipsolver.model->a_matrix_.numNz()) +
                                   mipdata.numCliqueEntriesAfterPresolve + 100000;
    const int entryLimit = static_cast<int>(
        std::min(static_cast<std::int64_t>(numEntries) + 10 * static_cast<std::int64_t>(n), sizeLimit));
    std::vector<CliqueVar> clique;
    offerPrefixCliques(*this, mipsolver, globaldom, perm.data(), n, weight, literal, feastol + slack, entryLimit,
                       clique);
}

// Treats the objective cutoff as one more capacity constraint and offers the cliques among its
// binary columns: two literals conflict when their costs together exceed the slack left by the
// cutoff.
void HgCliqueTable::extractObjCliques(HgMipSolver& mipsolver) {
    HgMipSolverData& mipdata = *mipsolver.mipData;
    HgDomain& globaldom = mipdata.domain;
    const int numBinaryCosts = mipdata.objectiveFunction.getNumBinaryCosts();
    HgDomain::ObjectivePropagation& objProp = globaldom.objProp;
    // Fewer than two binary costs can give no pair, and without a finite lower bound on the
    // objective there is no slack to measure.
    if (numBinaryCosts < 2 || !objProp.isActive() || objProp.numInfContrib != 0 ||
        !(objProp.objLowerBound.value() > -kHgInf))
        return;

    const double* vals = nullptr;
    const int* inds = nullptr;
    int len = 0;
    double capacity = 0.0;
    objProp.getPropagationConstraint(globaldom.changeStack.ssize(), vals, inds, len, capacity, -1);

    // Only the leading numBinaryCosts positions are searched for literals, so the constraint must
    // list its binary columns first.
    std::vector<int> perm(static_cast<std::size_t>(std::min(numBinaryCosts, len)));
    std::iota(perm.begin(), perm.end(), 0);
    // A zero coefficient never conflicts, and a fixed column is already part of the minimal
    // activity, so both are left out.
    const int n =
        static_cast<int>(std::partition(perm.begin(), perm.end(),
                                        [&](int pos) { return vals[pos] != 0.0 && !globaldom.isFixed(inds[pos]); }) -
                         perm.begin());
    if (n <= 1) return;

    auto weight = [&](int pos) { return std::abs(vals[pos]); };
    auto literal = [&](int pos) { return CliqueVar(inds[pos], vals[pos] < 0 ? 0 : 1); };
    sortByWeight(perm.data(), perm.data() + n, weight);
    int numInf = 0;
    HgCDouble minActivity = 0.0;
    // Runs over the whole constraint and not just the literals, because the other columns use up
    // capacity too.
    globaldom.computeMinActivity(0, len, inds, vals, numInf, minActivity);
    if (numInf != 0) return;
    const double slack = (HgCDouble(capacity) - minActivity).value();
    const double feastol = mipdata.feasibilityTolerance;
    if (feastol + slack >= weight(perm[0]) + weight(perm[1])) return;
    std::vector<CliqueVar> clique;
    // The weights are absolute costs above the minimal activity, so the slack plus tolerance
    // serves as threshold. There is no limit on entries here, unlike for single cuts.
    offerPrefixCliques(*this, mipsolver, globaldom, perm.data(), n, weight, literal, feastol + slack,
                       std::numeric_limits<int>::max(), clique);
}

}  // namespace linh
