// Objective propagation: the objective cutoff as a constraint over the domain, with the binary cost columns of
// each clique partition bounded by their best possible literal, kept in a red-black tree per partition.
#include <algorithm>
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/domain/HgObjectiveFunction.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

using Propagation = HgDomain::ObjectivePropagation;

// The possible literals of one partition: the largest contribution first, ties by the smaller column.
class ObjectiveContributionTree : public linhg::CacheMinRbTree<ObjectiveContributionTree, int> {
public:
    // Binds to the partition's stored pair, so a tree object is a short-lived view: links made
    // through one object are seen by the next one built for the same partition.
    ObjectiveContributionTree(Propagation& prop, int partition)
        : CacheMinRbTree(prop.partitionTrees[partition].first, prop.partitionTrees[partition].second),
          nodes(prop.contributions) {}

    linhg::RbTreeLinks<int>& getRbTreeLinks(int node) { return nodes[node].links; }
    const linhg::RbTreeLinks<int>& getRbTreeLinks(int node) const { return nodes[node].links; }
    // The order puts the largest contribution at first() and the smallest at last(). The column
    // tie-break keeps equal contributions apart, so the order is total within a partition.
    bool lessThan(int a, int b) const {
        const Propagation::ObjectiveContribution& x = nodes[a];
        const Propagation::ObjectiveContribution& y = nodes[b];
        return x.contribution > y.contribution || (x.contribution == y.contribution && x.column < y.column);
    }
    // An empty tree has kNoLink as its first node. Counting that as 0 lets callers add or subtract
    // the best contribution without testing for an empty partition.
    double contribution(int node) const { return node == kNoLink ? 0.0 : nodes[node].contribution; }

private:
    HgDomain::IntVector<Propagation::ObjectiveContribution>& nodes;
};

double cutoffOf(const HgDomain& dom) { return dom.mipsolver->mipData->cutoffBound; }

void setObjectiveInfeasible(HgDomain& dom) { dom.setInfeasible(HgDomain::Reason::objectiveBound()); }

// Margin an accepted tightening must take off a column's range (as for rows).
double rangeTimesCost(const HgDomain& dom, int column, double range, double cost) {
    // An infinite range has to leave early: for a continuous column the margin would be infinite
    // too, and the difference would be NaN.
    if (range == kHgInf) return kHgInf;
    // For example, a continuous column with range 10 and cost 2 has margin 3 and gives 14; an
    // integral one loses just the tolerance and gives almost 20.
    return std::fabs(cost) * (range - dom.boundRangeMargin(column, range));
}

}  // namespace

// Rebuilds the whole state from the current bounds, so nothing from earlier incremental updates
// survives.
void HgDomain::setupObjectivePropagation() { objProp = ObjectivePropagation(this); }

double HgDomain::getObjectiveLowerBound() const {
    // With an infinite contribution the stored value is the sum of the finite parts alone, which
    // is no bound on the objective.
    if (!objProp.isActive() || objProp.numInfContrib > 0) return -kHgInf;
    return objProp.objLowerBound.value();
}

// Builds the objective's minimal activity from the domain's current bounds. Positions below
// partitionEnd belong to partitions and are handled through trees, the later ones through their
// plain bounds. Note that cost is indexed by column, while values is indexed by position in the
// cost column list.
HgDomain::ObjectivePropagation::ObjectivePropagation(HgDomain* dom)
    : domain(dom), objFunction(&dom->mipData().objectiveFunction), cost(dom->model().col_cost_.data()) {
    const HgObjectiveFunction& obj = *objFunction;
    const auto& columns = obj.getCostColumns();
    const auto& values = obj.getCostValues();
    const auto& partitionStart = obj.getPartitionStart();
    const int numPartitions = obj.getNumPartitions();
    const int partitionEnd = partitionStart.back();
    if (numPartitions > 0) {
        // getPropagationConstraint rewrites the partition entries of this copy; the entries behind
        // the partitions keep the plain costs set here.
        constraintBuffer.assign(values.begin(), values.end());
        partitionData.resize(static_cast<std::size_t>(numPartitions));
    }
    contributions.resize(static_cast<std::size_t>(partitionEnd));
    partitionTrees.assign(static_cast<std::size_t>(numPartitions), {-1, -1});

    for (int p = 0; p < numPartitions; ++p) {
        ObjectiveContributionTree tree(*this, p);
        // Becomes 1 minus the number of positive costs: at most one literal holds, and a literal x
        // = 0 enters the clique row as 1 - x, whose constant moves to the right-hand side.
        partitionData[p].cliqueRhs = 1;
        for (int j = partitionStart[p]; j < partitionStart[p + 1]; ++j) {
            const int c = columns[j];
            const double v = values[j];
            ObjectiveContribution& node = contributions[j];
            node.column = c;
            node.partition = p;
            bool possible;
            if (v > 0) {
                // A positive cost is first charged in full, and its literal x = 0 then saves v.
                // With costs 5 and 3 the charge is 8 and the best saving 5, so the partition
                // contributes 3.
                objLowerBound += v;
                node.contribution = v;
                --partitionData[p].cliqueRhs;
                possible = dom->colLower[c] == 0.0;
            } else {
                node.contribution = -v;
                possible = dom->colUpper[c] == 1.0;
            }
            if (possible) tree.link(j);
        }
        // At most one literal of the partition can hold, so just the largest saving is taken off.
        // This has to follow the loop, when all possible literals are linked.
        objLowerBound -= tree.contribution(tree.first());
    }
    for (std::size_t j = static_cast<std::size_t>(partitionEnd); j < columns.size(); ++j) {
        const int c = columns[j];
        const double v = values[j];
        const double bound = v > 0 ? dom->colLower[c] : dom->colUpper[c];
        // Infinite contributions are counted rather than summed, so that one of them can later be
        // removed again without recomputing the finite rest.
        if (std::isinf(bound))
            ++numInfContrib;
        else
            objLowerBound += HgCDouble(bound) * v;
    }
    recomputeCapacityThreshold();
}

// Finds the largest slack at which propagate could still tighten something. Updates in between can
// only raise the value, so it takes this full pass to bring it down after ranges have shrunk.
void HgDomain::ObjectivePropagation::recomputeCapacityThreshold() {
    const HgObjectiveFunction& obj = *objFunction;
    const auto& columns = obj.getCostColumns();
    const auto& partitionStart = obj.getPartitionStart();
    const double tol = domain->feastol();
    // If nothing is left to tighten, this start value remains, and propagation is due only once
    // the objective bound exceeds the cutoff by at least the tolerance.
    capacityThreshold = -tol;
    for (int p = 0; p < obj.getNumPartitions(); ++p) {
        ObjectiveContributionTree tree(*this, p);
        const int first = tree.first();
        if (first == -1 || domain->isFixed(contributions[first].column)) continue;
        const int last = tree.last(tree.root());
        // The worst literal is excluded when the slack is below best minus worst, and a lone
        // literal is forced when the slack is below its own contribution. Contributions 5 and 3
        // give a span of 2.
        const double span =
            last == first ? tree.contribution(first) : tree.contribution(first) - tree.contribution(last);
        capacityThreshold = std::max(capacityThreshold, span * (1.0 - tol));
    }
    for (std::size_t j = static_cast<std::size_t>(partitionStart.back()); j < columns.size(); ++j) {
        const int c = columns[j];
        capacityThreshold =
            std::max(capacityThreshold, rangeTimesCost(*domain, c, domain->colUpper[c] - domain->colLower[c], cost[c]));
    }
}

namespace {

// The incremental update after a bound of a cost column moved. A lower bound enters the objective bound for
// cost > 0, an upper bound for cost < 0; a partition literal is possible while the bound is 0 (lower) or 1 (upper).
template <HgBoundType type>
void updateObjective(Propagation& prop, int column, double oldBound, double newBound) {
    constexpr bool lowerBound = type == HgBoundType::kLower;
    HgDomain& dom = *prop.domain;
    const double v = prop.cost[column];
    const bool relaxed = lowerBound ? newBound < oldBound : newBound > oldBound;
    // The sign of the cost decides which bound the minimal objective uses: the lower one for v >
    // 0, the upper one for v < 0.
    const bool enters = lowerBound ? v > 0 : v < 0;
    // The objective bound does not depend on this side. A tightening just shrinks the range, so
    // the old threshold still covers it; a relaxation widens the range and may make propagation
    // worthwhile again.
    if (!enters) {
        if (relaxed && v != 0.0) {
            const double range = lowerBound ? dom.colUpper[column] - newBound : newBound - dom.colLower[column];
            prop.capacityThreshold = std::max(prop.capacityThreshold, rangeTimesCost(dom, column, range, v));
            prop.propagated = false;
        }
        return;
    }
    prop.propagated = false;
    const double tol = dom.feastol();
    const double cutoff = cutoffOf(dom);
    const int node = prop.objFunction->getColPartitionPos()[column];
    if (node != -1) {
        ObjectiveContributionTree tree(prop, prop.contributions[node].partition);
        const double literalBound = lowerBound ? 0.0 : 1.0;
        if (newBound != literalBound) {
            // Losing the best literal raises the bound by its distance to the next one: with
            // contributions 5 and 3, 5 is added and 3 subtracted. The old contribution must be
            // added before unlink changes first().
            if (node == tree.first()) {
                prop.objLowerBound += tree.contribution(node);
                tree.unlink(node);
                prop.objLowerBound -= tree.contribution(tree.first());
            } else {
                tree.unlink(node);
            }
            // The domain is marked infeasible and the update is then undone, so the data match the
            // bounds before the change. The reversed call takes the linking branch below, which
            // has no cutoff check, so the recursion ends there.
            if (prop.numInfContrib == 0 && cutoff < prop.objLowerBound.value()) {
                setObjectiveInfeasible(dom);
                updateObjective<type>(prop, column, newBound, oldBound);
            }
            return;
        }
        // Must be read before linking, since the new node may take over the first place.
        const int oldFirst = tree.first();
        tree.link(node);
        double span;
        // A new best literal lowers the bound by the difference: 5 replacing 3 takes off 2. An
        // equal contribution leaves the bound alone and falls to the other branch with a span of
        // 0.
        if (tree.first() == node && tree.contribution(node) != tree.contribution(oldFirst)) {
            prop.objLowerBound += tree.contribution(oldFirst);
            prop.objLowerBound -= tree.contribution(node);
            const int last = tree.last(tree.root());
            span = last == node ? tree.contribution(node) : tree.contribution(node) - tree.contribution(last);
        } else {
            span = tree.contribution(oldFirst) - tree.contribution(node);
        }
        prop.capacityThreshold = std::max(prop.capacityThreshold, (1.0 - tol) * span);
        return;
    }

    const double infinity = lowerBound ? -kHgInf : kHgInf;
    // The old contribution is removed and the new one added separately, because either may be
    // infinite and then moves the counter instead of the sum.
    if (oldBound == infinity)
        --prop.numInfContrib;
    else
        prop.objLowerBound -= HgCDouble(oldBound) * v;
    if (newBound == infinity)
        ++prop.numInfContrib;
    else
        prop.objLowerBound += HgCDouble(newBound) * v;
    if (relaxed) {
        prop.capacityThreshold = std::max(prop.capacityThreshold,
                                          rangeTimesCost(dom, column, dom.colUpper[column] - dom.colLower[column], v));
        return;
    }
    // Same scheme as for the partitions: the reversed call is a relaxation and returns before it
    // reaches this check.
    if (prop.numInfContrib == 0 && cutoff < prop.objLowerBound.value()) {
        setObjectiveInfeasible(dom);
        updateObjective<type>(prop, column, newBound, oldBound);
    }
}

}  // namespace

// HgDomain calls this before it updates the rows, and calls it again with swapped bounds if the
// rows or pools then turn out infeasible.
void HgDomain::ObjectivePropagation::updateActivityLbChange(int column, double oldBound, double newBound) {
    updateObjective<HgBoundType::kLower>(*this, column, oldBound, newBound);
}

void HgDomain::ObjectivePropagation::updateActivityUbChange(int column, double oldBound, double newBound) {
    updateObjective<HgBoundType::kUpper>(*this, column, oldBound, newBound);
}

bool HgDomain::ObjectivePropagation::shouldBePropagated() const {
    // With two or more infinite contributions, each column still faces an infinite one from
    // another column, so no bound can be derived.
    if (propagated || numInfContrib > 1 || domain->infeasible) return false;
    const double cutoff = cutoffOf(*domain);
    if (cutoff == kHgInf) return false;
    // The slack left under the cutoff is compared with the largest slack that still allows a
    // tightening.
    return (HgCDouble(cutoff) - objLowerBound).value() <= capacityThreshold;
}

void HgDomain::ObjectivePropagation::propagate() {
    if (!shouldBePropagated()) return;
    HgDomain& dom = *domain;
    const double cutoff = cutoffOf(dom);
    if (numInfContrib == 0 && cutoff < objLowerBound.value()) {
        setObjectiveInfeasible(dom);
        return;
    }
    const HgObjectiveFunction& obj = *objFunction;
    const auto& columns = obj.getCostColumns();
    const auto& values = obj.getCostValues();
    const int partitionEnd = obj.getPartitionStart().back();
    const double tol = dom.feastol();
    const Reason reason = Reason::objectiveBound();
    HgCDouble slack = HgCDouble(cutoff) - objLowerBound;

    if (numInfContrib == 1) {
        // Just the column with the infinite contribution can be bounded, as the others still see
        // it in their residual. The finite rest leaves it v * x <= slack: slack 12 and v = 3 give
        // x <= 4, and v = -3 gives x >= -4.
        for (std::size_t j = static_cast<std::size_t>(obj.getNumBinaryCosts()); j < columns.size(); ++j) {
            const int c = columns[j];
            const double v = values[j];
            if (v > 0 && dom.colLower[c] == -kHgInf) {
                dom.checkChangeBound(HgBoundType::kUpper, c, slack / v, reason);
                break;
            }
            if (v < 0 && dom.colUpper[c] == kHgInf) {
                dom.checkChangeBound(HgBoundType::kLower, c, slack / v, reason);
                break;
            }
        }
    } else {
        // Passes repeat because a tightening raises objLowerBound. Within a pass the slack may be
        // out of date, but then it is too large, which makes the deductions weaker and not wrong.
        while (true) {
            int numChanges = 0;
            for (int p = 0; p < obj.getNumPartitions() && !dom.infeasible; ++p) {
                ObjectiveContributionTree tree(*this, p);
                int first = tree.first();
                if (first == -1) continue;
                double h = tree.contribution(first);
                const int second = tree.successor(first);
                // Giving up the best literal costs its lead over the second, or all of it when it
                // stands alone. With contributions 5 and 3 and slack 1, the test 1 < 2 forces the
                // best literal.
                if ((second == -1 && slack < h) || (second != -1 && slack < h - tree.contribution(second))) {
                    // The best literal must hold: fix its column to the literal's value.
                    const int c = contributions[first].column;
                    // The test for an already fixed column keeps numChanges at 0 when nothing
                    // moves; otherwise the outer loop would not end.
                    if (cost[c] > 0 && dom.colUpper[c] != 0.0) {
                        dom.changeBound(HgBoundType::kUpper, c, 0.0, reason);
                        ++numChanges;
                    } else if (cost[c] < 0 && dom.colLower[c] != 1.0) {
                        dom.changeBound(HgBoundType::kLower, c, 1.0, reason);
                        ++numChanges;
                    }
                    continue;
                }
                int last = tree.last(tree.root());
                // Taking the last literal instead of the first costs their difference. With
                // contributions 5, 3 and 1 and slack 3, the literal worth 1 goes since 3 < 4, and
                // 3 stays since 3 < 2 fails. The loop relies on changeBound unlinking the node
                // through updateObjective.
                while (last != first && slack < h - tree.contribution(last)) {
                    // This literal would cost more than the slack: exclude it.
                    const int c = contributions[last].column;
                    if (cost[c] > 0)
                        dom.changeBound(HgBoundType::kLower, c, 1.0, reason);
                    else
                        dom.changeBound(HgBoundType::kUpper, c, 0.0, reason);
                    ++numChanges;
                    if (dom.infeasible || tree.empty()) break;
                    first = tree.first();
                    last = tree.last(tree.root());
                    h = tree.contribution(first);
                }
            }
            for (std::size_t j = static_cast<std::size_t>(partitionEnd); j < columns.size() && !dom.infeasible; ++j) {
                const int c = columns[j];
                const double v = values[j];
                bool accept;
                // The cutoff and the objective's bound of 1e10 carry more
                // round-off than the tolerance: an integral bound rounds past it.
                const double magnitude = std::fabs(cutoff) + std::fabs(objLowerBound.value());
                if (v > 0) {
                    // The objective bound already contains v times the lower bound, so that share
                    // is given back first: slack 6, v = 2 and lower bound 1 give x <= 4.
                    const HgCDouble bound = (slack + HgCDouble(dom.colLower[c]) * v) / v;
                    // For so large a bound, double precision is coarser than the feasibility
                    // tolerance; with a tolerance of 1e-6 this drops bounds beyond 1e8.
                    if (std::fabs(bound.value() * 1e-14) > tol) continue;
                    const double ub = dom.adjustedUb(c, bound, accept, HgDomain::derivedBoundRoundOff(magnitude, v));
                    if (!accept) continue;
                    dom.changeBound(HgBoundType::kUpper, c, ub, reason);
                } else {
                    // Dividing by the negative cost turns the inequality round: slack 6, v = -2
                    // and upper bound 3 give x >= 0.
                    const HgCDouble bound = (slack + HgCDouble(dom.colUpper[c]) * v) / v;
                    if (std::fabs(bound.value() * 1e-14) > tol) continue;
                    const double lb = dom.adjustedLb(c, bound, accept, HgDomain::derivedBoundRoundOff(magnitude, v));
                    if (!accept) continue;
                    dom.changeBound(HgBoundType::kLower, c, lb, reason);
                }
                ++numChanges;
            }
            if (dom.infeasible || numChanges == 0) break;
            slack = HgCDouble(cutoff) - objLowerBound;
        }
    }
    recomputeCapacityThreshold();
    // Has to come last, because the bound changes made above clear the flag through
    // updateObjective.
    propagated = true;
}

// Presents the objective as one row, activity <= rhs, that holds at stackPos. Each partition adds
// its clique row times the best contribution: costs 5 and 3 with cutoff 10 become coefficients 0
// and -2 with rhs 5. The returned arrays stay owned by this object or the objective function, and
// a later call may overwrite the buffer.
void HgDomain::ObjectivePropagation::getPropagationConstraint(int stackPos, const double*& values, const int*& indices,
                                                              int& length, double& rhs, int skipColumn) {
    const HgObjectiveFunction& obj = *objFunction;
    const auto& columns = obj.getCostColumns();
    const auto& costValues = obj.getCostValues();
    const auto& partitionStart = obj.getPartitionStart();
    indices = columns.data();
    length = static_cast<int>(columns.size());
    const double cutoff = cutoffOf(*domain);
    if (obj.getNumPartitions() == 0) {
        values = costValues.data();
        rhs = cutoff;
        return;
    }
    HgCDouble rhsSum = cutoff;
    for (int p = 0; p < obj.getNumPartitions(); ++p) {
        // Stays 0 if no literal is possible at stackPos, which leaves the partition with its plain
        // costs. skipColumn is left out, so its own literal does not influence the multiplier.
        double best = 0.0;
        for (int j = partitionStart[p]; j < partitionStart[p + 1]; ++j) {
            const int c = columns[j];
            if (c == skipColumn) continue;
            const double v = costValues[j];
            int pos;
            const bool possible =
                v > 0 ? domain->getColLowerPos(c, stackPos, pos) < 1.0 : domain->getColUpperPos(c, stackPos, pos) > 0.0;
            if (possible) best = std::max(best, std::fabs(v));
        }
        // The buffer still holds the coefficients for the last multiplier, so they are rewritten
        // only when it differs.
        if (best != partitionData[p].maxContribution) {
            partitionData[p].maxContribution = best;
            for (int j = partitionStart[p]; j < partitionStart[p + 1]; ++j)
                constraintBuffer[j] = costValues[j] - std::copysign(best, costValues[j]);
        }
        // Needed for unchanged partitions as well, since the sum starts again from the cutoff on
        // each call.
        rhsSum += best * partitionData[p].cliqueRhs;
    }
    values = constraintBuffer.data();
    rhs = rhsSum.value();
}

}  // namespace linh
