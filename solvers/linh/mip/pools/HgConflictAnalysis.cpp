// Conflict analysis: explains an infeasibility of a local domain (or a
// violated proof row) by local bound changes, resolves those changes by
// their reasons depth level by depth level, and stores one conflict per
// level where that succeeds, plus a reconvergence conflict where a single
// change of the level remains. Also coefficient tightening of a row.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "solvers/linh/mip/pools/HgConflictPool.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

using LocalDomChg = HgDomain::ConflictSet::LocalDomChg;

// Hands out mutable solver data even for a const domain, which is how the analysis can update
// pseudocost scores while it only reads the domain.
HgMipSolverData& dataOf(const HgDomain& domain) { return *domain.mipsolver->mipData; }

// A branching entry that moved its bound starts a depth level of its own.
bool branchingChangedBound(const HgDomain& domain, int pos) {
    // prevBounds holds the bound from just before the entry. Branching to x <= 3 when the upper
    // bound is already 3 gives equal values, so that entry opens no level and the entries after it
    // count towards the level before.
    return domain.changeStack[pos].boundValue != domain.prevBounds[pos].first;
}

// The local bound in force after the stack entries up to and including
// stackPos, with the position of the entry that set it (-1: none).
double boundAt(const HgDomain& domain, HgBoundType type, int column, int stackPos, int& pos) {
    // A position of -1 means that no stack entry set the bound, so there is no local change that
    // could be put into an explanation.
    return type == HgBoundType::kLower ? domain.getColLowerPos(column, stackPos, pos)
                                       : domain.getColUpperPos(column, stackPos, pos);
}

// True if a bound is at least as tight as value: a lower bound of 4 satisfies 3, and an upper
// bound of 2 satisfies 3. Equality counts, without tolerance.
bool satisfies(HgBoundType type, double bound, double value) {
    return type == HgBoundType::kLower ? bound >= value : bound <= value;
}

// The earliest entry of the bound's history from which value holds.
int earliestSupport(const HgDomain& domain, HgBoundType type, int pos, double value) {
    // Walks the chain of previous bounds backwards. If a lower bound went from 0 to 2 at position
    // 4 and to 5 at position 9, then value 2 asked from position 9 gives 4, while value 3 stays at
    // 9. The walk ends at an entry without a predecessor. The caller must pass a position where
    // value already holds.
    while (true) {
        const std::pair<double, int>& prev = domain.prevBounds[pos];
        if (prev.second == -1 || !satisfies(type, prev.first, value)) return pos;
        pos = prev.second;
    }
}

// Open nodes of the queue that carry a change of the same bound kind.
double openNodesWithChange(const HgDomain& domain, HgBoundType type, int column) {
    const HgNodeQueue& queue = dataOf(domain).nodeQueue;
    return static_cast<double>(type == HgBoundType::kLower ? queue.numNodesUp(column) : queue.numNodesDown(column));
}

// Inserts an element into a frontier; an element already at the same stack
// position keeps the stronger of the two values (two entries of one conflict
// can rest on the same change). Returns the element and whether it is new.
std::pair<HgDomain::ConflictSet::Frontier::iterator, bool> insertStronger(HgDomain::ConflictSet::Frontier& frontier,
                                                                          const LocalDomChg& element) {
    // The set is keyed by stack position alone, so the bound value of a stored element can be
    // changed in place without disturbing the order.
    auto inserted = frontier.insert(element);
    if (!inserted.second) {
        HgDomainChange& kept = inserted.first->change;
        // The stronger value is the smaller one for an upper bound and the larger one for a lower
        // bound. Keeping the weaker one would leave one of the two explanations that rest on this
        // change unproved.
        if (kept.boundType == HgBoundType::kUpper)
            kept.boundValue = std::min(kept.boundValue, element.change.boundValue);
        else
            kept.boundValue = std::max(kept.boundValue, element.change.boundValue);
    }
    // The flag tells resolveDepth whether to queue the element; a merged one was dealt with when
    // it first came in and must not be queued twice.
    return inserted;
}

void insertAll(HgDomain::ConflictSet::Frontier& frontier, const std::vector<LocalDomChg>& elements) {
    for (const LocalDomChg& element : elements) insertStronger(frontier, element);
}

// The limit is 100 elements plus 0.3 per integral column: with 1000 integral columns, an
// explanation of 400 elements passes and one of 401 is dropped. Longer explanations cost much to
// resolve and give weak conflicts.
bool tooLong(const HgDomain& domain, std::size_t explanationSize) {
    return 10.0 * static_cast<double>(explanationSize) >
           3.0 * static_cast<double>(dataOf(domain).integralCols.size()) + 1000.0;
}

}  // namespace

HgDomain::ConflictSet::ConflictSet(HgDomain& localdom)
    : localDomain(localdom),
      globalDomain(localdom.mipsolver->mipData->domain),
      pendingQueue(localdom.conflictBuffers.pendingQueue),
      explanation(localdom.conflictBuffers.explanation),
      candidates(localdom.conflictBuffers.candidates) {
    // The buffers belong to the local domain and may still hold entries of an earlier analysis,
    // including queue iterators into a frontier that is gone.
    pendingQueue.clear();
    explanation.clear();
    candidates.clear();
    explanation.reserve(localdom.changeStack.size());
}

// A branching decision or a change of unspecified origin has no reason to replace it with, so such
// an element stays in the frontier once it is there.
bool HgDomain::ConflictSet::resolvable(int stackPos) const {
    const int type = localDomain.changeReasons[stackPos].type;
    return type != Reason::kBranching && type != Reason::kUnspecified;
}

// The queue is a heap with the largest stack position on top, so the newest change is resolved
// first. Reasons only use older entries, so a change that has been resolved does not come back
// later. The queue stores iterators, which is why an element must be popped before it is erased
// from its frontier.
void HgDomain::ConflictSet::pushQueue(Frontier::iterator element) {
    pendingQueue.push_back(element);
    std::push_heap(pendingQueue.begin(), pendingQueue.end(),
                   [](Frontier::iterator a, Frontier::iterator b) { return a->stackPos < b->stackPos; });
}

// The queue must not be empty; resolveDepth returns before this call when it is.
HgDomain::ConflictSet::Frontier::iterator HgDomain::ConflictSet::popQueue() {
    std::pop_heap(pendingQueue.begin(), pendingQueue.end(),
                  [](Frontier::iterator a, Frontier::iterator b) { return a->stackPos < b->stackPos; });
    const Frontier::iterator top = pendingQueue.back();
    pendingQueue.pop_back();
    return top;
}

// ------------------------------------------------------------ linear rows

bool HgDomain::ConflictSet::resolveLinearLeq(HgCDouble activity, double rhs, const double* vals) {
    // Takes candidates in sorted order, adding what each contributes to the minimal activity,
    // until the activity reaches rhs; then gives back what was taken too much. Returns false if
    // all candidates together do not reach rhs. With activity 3, rhs 8 and contributions 4, 3 and
    // 2, the first two are taken and the activity ends at 10.
    explanation.clear();
    // The row already proves the claim with the starting bounds, so the empty explanation is a
    // valid result and not a failure.
    if ((activity - rhs).value() >= 0.0) return true;
    std::size_t taken = 0;
    for (const ResolveCandidate& cand : candidates) {
        // explanation[k] and candidates[k] describe the same change from here on; the relaxation
        // loop relies on these matching indices.
        explanation.push_back({cand.stackPos, localDomain.changeStack[cand.stackPos]});
        activity += cand.activityDelta;
        ++taken;
        if ((activity - rhs).value() >= 0.0) break;
    }
    if ((activity - rhs).value() < 0.0) return false;

    // An activity that passes rhs by no more than feastol has no slack left to weaken an element
    // with.
    const double feastol = localDomain.feastol();
    if ((activity - rhs).value() <= feastol) return true;
    // Relax: weaken the elements, newest candidate first, as far as the
    // row still proves the infeasibility.
    for (std::size_t k = taken; k-- > 0;) {
        // Going from the last index down keeps the pairing intact: relaxElement fills a removed
        // slot with the last element, which has been visited already, and leaves the lower indices
        // alone.
        const ResolveCandidate& cand = candidates[k];
        if (relaxElement(k, cand, activity, rhs, vals[cand.entryIndex]) && (activity - rhs).value() <= feastol) break;
    }
    return true;
}

// Mirror image of resolveLinearLeq for a >= row: the maximal activity starts above rhs, each
// candidate lowers it, and the proof holds once it is at or below rhs.
bool HgDomain::ConflictSet::resolveLinearGeq(HgCDouble activity, double rhs, const double* vals) {
    explanation.clear();
    if ((activity - rhs).value() <= 0.0) return true;
    std::size_t taken = 0;
    for (const ResolveCandidate& cand : candidates) {
        explanation.push_back({cand.stackPos, localDomain.changeStack[cand.stackPos]});
        activity += cand.activityDelta;
        ++taken;
        if ((activity - rhs).value() <= 0.0) break;
    }
    if ((activity - rhs).value() > 0.0) return false;

    const double feastol = localDomain.feastol();
    // The signs are turned round here: slack is how far the activity lies below rhs, so weakening
    // an element raises the activity back towards rhs.
    if ((activity - rhs).value() >= -feastol) return true;
    for (std::size_t k = taken; k-- > 0;) {
        const ResolveCandidate& cand = candidates[k];
        if (relaxElement(k, cand, activity, rhs, vals[cand.entryIndex]) && (activity - rhs).value() >= -feastol) break;
    }
    return true;
}

// Weakens explanation element k to the value at which it alone just closes
// the gap; removes it when that value is within epsilon of its reference.
// Returns whether the element changed.
bool HgDomain::ConflictSet::relaxElement(std::size_t k, const ResolveCandidate& cand, HgCDouble& activity, double rhs,
                                         double coef) {
    LocalDomChg& element = explanation[k];
    const HgBoundType type = element.change.boundType;
    const int column = element.change.column;
    const double current = element.change.boundValue;
    const double feastol = localDomain.feastol();
    const double epsilon = localDomain.epsilon();
    // Solves for the bound that makes the activity equal rhs with all other elements unchanged.
    // With coefficient 2, reference 0, current lower bound 5, activity 13 and rhs 8, the others
    // give 3 and the result is (8 - 3) / 2 = 2.5.
    HgCDouble relaxedValue = (HgCDouble(rhs) - (activity - cand.activityDelta)) / coef + cand.referenceBound;
    const bool integral = localDomain.isIntegral(column);
    double v;
    bool keep;
    if (type == HgBoundType::kUpper) {
        // An integral bound is rounded to the tighter side, so that the row still proves the
        // claim: an upper bound goes down, a lower bound goes up. The 2.5 of a lower bound becomes
        // 3, and the activity drops from 13 to 9, still at least 8.
        v = integral ? floor(relaxedValue).value() : relaxedValue.value();
        // The computed value is not weaker than the current one by more than the tolerance, so the
        // element stays as it is.
        if (v - current <= feastol) return false;
        keep = v - cand.referenceBound < -epsilon;
    } else {
        v = integral ? ceil(relaxedValue).value() : relaxedValue.value();
        if (v - current >= -feastol) return false;
        keep = v - cand.referenceBound > epsilon;
    }
    if (keep) {
        element.change.boundValue = v;
        // A weaker value may have held since an earlier entry. Moving the element there can place
        // it in a lower depth level, which shortens the work on this level.
        element.stackPos = earliestSupport(localDomain, type, element.stackPos, v);
        activity += HgCDouble(v - current) * coef;
    } else {
        // Moves the last element into the freed slot instead of shifting the rest. The reference
        // bound, global or already in the frontier, covers this column, so its whole contribution
        // leaves the activity.
        element = explanation.back();
        explanation.pop_back();
        activity -= cand.activityDelta;
    }
    return true;
}

// Candidates of a row: local bounds tighter than the global ones (or than
// the frontier's value at the same position) that move the activity bound.
// kMin selects the minimal activity (a <= row), else the maximal one.
template <bool kMin>
static void collectCandidates(HgDomain::ConflictSet& cs, const HgDomain::ConflictSet::Frontier* frontier, int limitPos,
                              int skipColumn, const int* inds, const double* vals, int len, HgCDouble& activity,
                              double& skippedCoef) {
    // Fills the candidates in descending use to the resolve methods and adjusts activity for what
    // the frontier already grants. With kMin, a positive coefficient takes the lower bound and a
    // negative one the upper bound; without it, the other way round.
    cs.candidates.clear();
    cs.candidates.reserve(static_cast<std::size_t>(len));
    const HgDomain& local = cs.localDomain;
    const HgDomain& global = cs.globalDomain;
    for (int i = 0; i < len; ++i) {
        const int col = inds[i];
        const double a = vals[i];
        if (col == skipColumn) {
            // The column whose change is being explained cannot explain itself. Its coefficient
            // goes back to the caller, which leaves it at 0 when the row does not contain the
            // column.
            skippedCoef = a;
            continue;
        }
        const HgBoundType type = (a > 0.0) == kMin ? HgBoundType::kLower : HgBoundType::kUpper;
        int pos;
        const double l = boundAt(local, type, col, limitPos, pos);
        if (pos == -1) continue;
        const double g = type == HgBoundType::kLower ? global.colLower[col] : global.colUpper[col];
        auto tighter = [type](double x, double than) { return type == HgBoundType::kLower ? x > than : x < than; };
        if (!tighter(l, g)) continue;
        double reference = g;
        if (frontier != nullptr) {
            // The lookup passes an empty change, so it needs the frontier to be ordered by stack
            // position alone.
            auto it = frontier->find(HgDomain::ConflictSet::LocalDomChg{pos, {}});
            if (it != frontier->end()) {
                const double h = it->change.boundValue;
                // What the frontier holds already costs nothing extra, so its part goes straight
                // into the activity. With a = 2, global bound 0, frontier value 3 and local bound
                // 5, the activity gains 6 and the candidate offers only the remaining (5 - 3) * 2
                // = 4.
                if (h != g) activity += HgCDouble(h - g) * a;
                if (!tighter(l, h)) continue;
                reference = h;
            }
        }
        // The score multiplies the move from the global bound by the open node count plus one, so
        // a column without open nodes still has a score above zero. With n = 4, a = 2 and l - g =
        // 3 it is 5 * 6 = 30.
        const double n = openNodesWithChange(local, type, col);
        cs.candidates.push_back(
            {(HgCDouble(l - reference) * a).value(), reference, std::abs((n + 1.0) * a * (l - g)), pos, i});
    }
    std::sort(cs.candidates.begin(), cs.candidates.end());
}

bool HgDomain::ConflictSet::explainInfeasibilityLeq(const int* inds, const double* vals, int len, double rhs,
                                                    const HgCDouble& minActivity) {
    // An infinite global activity gives no finite start from which contributions could be added
    // up, so the row cannot be explained this way.
    if (minActivity.value() == -kHgInf) return false;
    // Entries after the point of infeasibility did not contribute to it. If the domain is not
    // marked infeasible, as can happen with a proof row, the whole stack may be used.
    const int limit = localDomain.infeasible ? localDomain.infeasiblePos : INT_MAX;
    HgCDouble activity = minActivity;
    double unused = 0.0;
    collectCandidates<true>(*this, nullptr, limit, -1, inds, vals, len, activity, unused);
    // The activity has to pass the side by a margin that grows with it, so that round-off is not
    // taken for a proof. With a feastol of 1e-6, a side of 100 becomes 100.0001 and a side of 2
    // becomes 2.00001.
    return resolveLinearLeq(activity, rhs + std::max(std::abs(rhs), 10.0) * localDomain.feastol(), vals);
}

bool HgDomain::ConflictSet::explainInfeasibilityGeq(const int* inds, const double* vals, int len, double rhs,
                                                    const HgCDouble& maxActivity) {
    if (maxActivity.value() == kHgInf) return false;
    const int limit = localDomain.infeasible ? localDomain.infeasiblePos : INT_MAX;
    HgCDouble activity = maxActivity;
    double unused = 0.0;
    collectCandidates<false>(*this, nullptr, limit, -1, inds, vals, len, activity, unused);
    // For a >= row the margin is subtracted, because the maximal activity has to fall below the
    // side.
    return resolveLinearGeq(activity, rhs - std::max(std::abs(rhs), 10.0) * localDomain.feastol(), vals);
}

namespace {

// Right-hand side that the other columns' activity must pass so that the
// changed column could not go one step beyond the change.
double boundChangeRhs(const HgDomain& local, const LocalDomChg& change, double rhs, double coef) {
    // For an integral column the next value is a full unit away, less a small tolerance, so the
    // row needs to exclude only that value. For a continuous column just past the bound is enough.
    const double step = local.isIntegral(change.change.column) ? 1.0 - 10.0 * local.feastol() : local.epsilon();
    const double beyond = change.change.boundType == HgBoundType::kUpper ? change.change.boundValue + step
                                                                         : change.change.boundValue - step;
    // With 2x + 3y <= 10 and the change x <= 2, beyond is about 3 and the result about 4. If y >=
    // 2 gives 6, that is past 4, so x = 3 is impossible and the change is explained.
    return (HgCDouble(rhs) - HgCDouble(coef) * beyond).value();
}

}  // namespace

bool HgDomain::ConflictSet::explainBoundChangeLeq(const Frontier& frontier, const LocalDomChg& change, const int* inds,
                                                  const double* vals, int len, double rhs,
                                                  const HgCDouble& minActivity) {
    // Explains a bound change by asking why the value just beyond it would violate the row. The
    // changed column is taken out of the activity and moved to the right-hand side, which leaves
    // an infeasibility question about the other columns.
    if (minActivity.value() == -kHgInf) return false;
    HgCDouble activity = minActivity;
    double coef = 0.0;
    collectCandidates<true>(*this, &frontier, change.stackPos, change.change.column, inds, vals, len, activity, coef);
    // A zero coefficient means that the column was not met in the row, so the row cannot be the
    // reason for this change.
    if (coef == 0.0) return false;
    const int col = change.change.column;
    // Subtracts exactly the term that the global minimal activity contains for this column: the
    // lower bound for a positive coefficient, the upper bound for a negative one. With the other
    // bound, the remaining activity would be wrong.
    activity -= HgCDouble(coef) * (coef > 0.0 ? globalDomain.colLower[col] : globalDomain.colUpper[col]);
    return resolveLinearLeq(activity, boundChangeRhs(localDomain, change, rhs, coef), vals);
}

bool HgDomain::ConflictSet::explainBoundChangeGeq(const Frontier& frontier, const LocalDomChg& change, const int* inds,
                                                  const double* vals, int len, double rhs,
                                                  const HgCDouble& maxActivity) {
    if (maxActivity.value() == kHgInf) return false;
    HgCDouble activity = maxActivity;
    double coef = 0.0;
    collectCandidates<false>(*this, &frontier, change.stackPos, change.change.column, inds, vals, len, activity, coef);
    if (coef == 0.0) return false;
    const int col = change.change.column;
    // The maximal activity contains the opposite bounds from the <= case, so the choice is swapped
    // here.
    activity -= HgCDouble(coef) * (coef > 0.0 ? globalDomain.colUpper[col] : globalDomain.colLower[col]);
    return resolveLinearGeq(activity, boundChangeRhs(localDomain, change, rhs, coef), vals);
}

// ------------------------------------------------------------ conflicts

bool HgDomain::ConflictSet::explainInfeasibilityConflict(const HgDomainChange* entries, int len) {
    // A stored conflict says that its entries cannot all hold at once. The infeasibility is
    // therefore explained by the entries that hold only locally; those that hold globally need no
    // explanation.
    explanation.clear();
    for (int i = 0; i < len; ++i) {
        const HgDomainChange& entry = entries[i];
        const double global = entry.boundType == HgBoundType::kLower ? globalDomain.colLower[entry.column]
                                                                     : globalDomain.colUpper[entry.column];
        if (satisfies(entry.boundType, global, entry.boundValue)) continue;
        int pos;
        const double local = boundAt(localDomain, entry.boundType, entry.column, localDomain.infeasiblePos, pos);
        // If an entry does not hold at the point of infeasibility, the conflict does not explain
        // it. The partly filled explanation is left behind, and the callers do not read it after
        // false.
        if (pos == -1 || !satisfies(entry.boundType, local, entry.boundValue)) return false;
        // Stores the entry's own value and not the tighter one from the stack, since the conflict
        // needs no more than that.
        explanation.push_back({earliestSupport(localDomain, entry.boundType, pos, entry.boundValue), entry});
    }
    return true;
}

bool HgDomain::ConflictSet::explainBoundChangeConflict(const LocalDomChg& change, const HgDomainChange* entries,
                                                       int len) {
    // When all entries but one hold, the remaining one must be violated, and that forces the
    // change. The method looks for that one entry on the opposite side of the changed column and
    // explains the change by the others.
    explanation.clear();
    const HgDomainChange& x = change.change;
    const double feastol = localDomain.feastol();
    const bool integral = localDomain.isIntegral(x.column);
    bool foundPropagating = false;
    for (int i = 0; i < len; ++i) {
        const HgDomainChange& entry = entries[i];
        if (!foundPropagating && entry.column == x.column && entry.boundType != x.boundType) {
            // The negated entry must imply the change. For an integral x >= 3 the limit is floor(3
            // - feastol) = 2, so the entry x <= 2 qualifies, while x <= 1 would force only x >= 2
            // and does not.
            const bool propagates =
                x.boundType == HgBoundType::kLower
                    ? entry.boundValue >= (integral ? std::floor(x.boundValue - feastol) : x.boundValue - feastol)
                    : entry.boundValue <= (integral ? std::ceil(x.boundValue + feastol) : x.boundValue + feastol);
            if (propagates) {
                foundPropagating = true;
                continue;
            }
        }
        const double global = entry.boundType == HgBoundType::kLower ? globalDomain.colLower[entry.column]
                                                                     : globalDomain.colUpper[entry.column];
        if (satisfies(entry.boundType, global, entry.boundValue)) continue;
        int pos;
        // Only entries strictly before the change can have caused it, hence the position minus
        // one.
        const double local = boundAt(localDomain, entry.boundType, entry.column, change.stackPos - 1, pos);
        if (pos == -1 || !satisfies(entry.boundType, local, entry.boundValue)) return false;
        const int support = earliestSupport(localDomain, entry.boundType, pos, entry.boundValue);
        explanation.push_back({support, localDomain.changeStack[support]});
    }
    // Without an entry that forces the change, the others alone do not prove it.
    return foundPropagating;
}

// ------------------------------------------------------------ reasons

namespace {

// The linear row behind a reason: a pool cut, a model row or the objective
// cutoff row, with the global domain's activity bound on the side it
// propagated (minimal for a <= row, maximal for a >= row).
struct ReasonRow {
    // The arrays are borrowed from the cut pool, the model or the objective propagation, and are
    // meant to be read at once, before anything is added to or changed in their owner.
    const int* inds = nullptr;
    const double* vals = nullptr;
    int len = 0;
    double rhs = 0.0;
    HgCDouble activity;
    // Stays true for pool cuts and the objective row; only a model row that propagated through its
    // lower side clears it.
    bool leq = true;
};

// The literals of a conflict-pool reason; false when the conflict is gone.
bool conflictEntries(const HgDomain& local, HgDomain::Reason reason, const HgDomainChange*& entries, int& len) {
    // Reason types below the number of cut pools are cut pools, and conflict pools follow. With
    // two cut pools, type 3 means conflict pool 1.
    const int numCutpools = static_cast<int>(local.cutpoolPropagation.size());
    const HgDomain::ConflictPoolPropagation& prop =
        local.conflictPoolPropagation[static_cast<std::size_t>(reason.type - numCutpools)];
    if (prop.conflictFlags[reason.index] & 8) return false;
    const std::pair<int, int> block = prop.conflictPool->getConflictRanges()[static_cast<std::size_t>(reason.index)];
    if (block.first == -1) return false;
    // The pointer leads into the pool's own entry vector, so it must be used up before a new
    // conflict is added to that pool.
    entries = prop.conflictPool->getConflictEntryVector().data() + block.first;
    len = block.second - block.first;
    return true;
}

// The row of a cut-pool, model-row or objective reason; false for any other
// reason and for a removed cut. skipColumn is left out of the objective
// row's clique strengthening.
bool reasonRow(HgDomain& local, const HgDomain& global, HgDomain::Reason reason, int stackPos, int skipColumn,
               ReasonRow& row) {
    // This branch takes the type as an index of a cut pool. Callers must sort out conflict-pool
    // reasons with isConflictPoolReason first, or the index would run past the cut pools.
    if (reason.isPool()) {
        const HgCutPool& pool = *local.cutpoolPropagation[static_cast<std::size_t>(reason.type)].cutPool;
        const HgDynamicRowMatrix& matrix = pool.getMatrix();
        const int start = matrix.getRowStart(reason.index);
        if (start == -1) return false;
        row.inds = matrix.getARindex() + start;
        row.vals = matrix.getARvalue() + start;
        row.len = matrix.getRowEnd(reason.index) - start;
        row.rhs = pool.getRhs()[static_cast<std::size_t>(reason.index)];
        row.activity = global.getMinCutActivity(pool, reason.index);
        return true;
    }
    if (reason.type == HgDomain::Reason::kObjectiveBound) {
        // The objective row is asked for as of stackPos, so the explanation does not rest on a
        // later state.
        local.objProp.getPropagationConstraint(stackPos, row.vals, row.inds, row.len, row.rhs, skipColumn);
        int numInf;
        global.computeMinActivity(0, row.len, row.inds, row.vals, numInf, row.activity);
        // Infinite contributions are marked as an infinite activity, which the explain methods
        // answer with false.
        if (numInf != 0) row.activity = -kHgInf;
        return true;
    }
    if (reason.type != HgDomain::Reason::kRowUpper && reason.type != HgDomain::Reason::kRowLower) return false;
    const HgMipSolverData& data = dataOf(local);
    const int r = reason.index;
    const std::size_t rr = static_cast<std::size_t>(r);
    const int start = data.rowStart[rr];
    row.inds = data.rowIndex.data() + start;
    row.vals = data.rowValue.data() + start;
    row.len = data.rowStart[rr + 1] - start;
    row.leq = reason.type == HgDomain::Reason::kRowUpper;
    if (row.leq) {
        row.rhs = local.mipsolver->model->row_upper_[rr];
        // The stored activity is usable only when no term is infinite; otherwise infinity takes
        // its place, as for the objective row.
        row.activity = global.activityMinInf[r] == 0 ? global.activityMin[r] : HgCDouble(-kHgInf);
    } else {
        row.rhs = local.mipsolver->model->row_lower_[rr];
        row.activity = global.activityMaxInf[r] == 0 ? global.activityMax[r] : HgCDouble(kHgInf);
    }
    return true;
}

bool isConflictPoolReason(const HgDomain& local, HgDomain::Reason reason) {
    return reason.isPool() && reason.type >= static_cast<int>(local.cutpoolPropagation.size());
}

}  // namespace

bool HgDomain::ConflictSet::explainInfeasibility() {
    const Reason reason = localDomain.infeasibleReason;
    if (isConflictPoolReason(localDomain, reason)) {
        const HgDomainChange* entries;
        int len;
        return conflictEntries(localDomain, reason, entries, len) && explainInfeasibilityConflict(entries, len);
    }
    if (reason.type == Reason::kBoundConflict) {
        // Here the reason's index is the stack position of the change that crossed the opposite
        // bound. The two bounds together are the whole explanation.
        const int pos = reason.index;
        const HgDomainChange& crossing = localDomain.changeStack[pos];
        explanation.clear();
        explanation.push_back({pos, crossing});
        const HgBoundType other = crossing.boundType == HgBoundType::kLower ? HgBoundType::kUpper : HgBoundType::kLower;
        int otherPos;
        boundAt(localDomain, other, crossing.column, pos, otherPos);
        // Without a stack position the opposite bound is global and needs no element of its own.
        if (otherPos != -1) explanation.push_back({otherPos, localDomain.changeStack[otherPos]});
        return true;
    }
    ReasonRow row;
    if (!reasonRow(localDomain, globalDomain, reason, localDomain.infeasiblePos, -1, row)) return false;
    return row.leq ? explainInfeasibilityLeq(row.inds, row.vals, row.len, row.rhs, row.activity)
                   : explainInfeasibilityGeq(row.inds, row.vals, row.len, row.rhs, row.activity);
}

bool HgDomain::ConflictSet::explainBoundChange(const Frontier& frontier, const LocalDomChg& change) {
    const Reason reason = localDomain.changeReasons[change.stackPos];
    if (isConflictPoolReason(localDomain, reason)) {
        const HgDomainChange* entries;
        int len;
        return conflictEntries(localDomain, reason, entries, len) && explainBoundChangeConflict(change, entries, len);
    }
    if (reason.type == Reason::kCliqueImplication) {
        // The index packs the column and the side: 13 means column 6 with its lower bound, 12
        // means column 6 with its upper bound. That one bound is the whole explanation, and it is
        // left empty if no stack entry set it.
        const int col = reason.index >> 1;
        const HgBoundType type = (reason.index & 1) ? HgBoundType::kLower : HgBoundType::kUpper;
        int pos;
        boundAt(localDomain, type, col, change.stackPos, pos);
        explanation.clear();
        if (pos != -1) explanation.push_back({pos, localDomain.changeStack[pos]});
        return true;
    }
    ReasonRow row;
    if (!reasonRow(localDomain, globalDomain, reason, change.stackPos, change.change.column, row)) return false;
    return row.leq ? explainBoundChangeLeq(frontier, change, row.inds, row.vals, row.len, row.rhs, row.activity)
                   : explainBoundChangeGeq(frontier, change, row.inds, row.vals, row.len, row.rhs, row.activity);
}

// ------------------------------------------------------------ resolution

int HgDomain::ConflictSet::resolveDepth(Frontier& frontier, int depthLevel, int stopSize, int minResolve,
                                        bool increaseConflictScore) {
    // Replaces queued changes of one level by their reasons, newest first, until at most stopSize
    // remain and at least minResolve were resolved, or none is left. Returns the number resolved,
    // or -1 if the level has no element. The queue is cleared first because an earlier call may
    // have left iterators into another frontier.
    clearQueue();
    const int numBranchings = localDomain.branchPos.ssize();
    const int start = depthLevel == 0 ? 0 : localDomain.branchPos[depthLevel - 1] + 1;
    int end = INT_MAX;
    // Branchings that did not move their bound are skipped, so their entries belong to this level.
    // On the deepest level no later branching is found and the end stays open.
    for (int k = depthLevel; k < numBranchings; ++k) {
        if (branchingChangedBound(localDomain, localDomain.branchPos[k])) {
            end = localDomain.branchPos[k];
            break;
        }
    }
    if (end != INT_MAX && frontier.empty()) return -1;

    bool levelHasElements = false;
    for (auto it = frontier.lower_bound(LocalDomChg{start, {}}); it != frontier.end() && it->stackPos <= end; ++it) {
        // Elements that cannot be resolved still count as part of the level, though they are not
        // queued. This keeps a return of 0, nothing resolved, apart from -1, nothing there.
        levelHasElements = true;
        if (resolvable(it->stackPos)) pushQueue(it);
    }
    if (!levelHasElements) return -1;

    HgPseudocost& pseudocost = dataOf(localDomain).pseudocost;
    int resolved = 0;
    while (true) {
        if (queueSize() <= stopSize && (resolved >= minResolve || queueSize() == 0)) return resolved;
        const Frontier::iterator pos = popQueue();
        // A change that cannot be explained simply stays in the frontier. The frontier remains a
        // valid explanation, only a less general one, and the count does not go up.
        if (!explainBoundChange(frontier, *pos)) continue;
        // Erased only now, because the explanation reads the element through a reference to it.
        frontier.erase(pos);
        for (const LocalDomChg& element : explanation) {
            const auto inserted = insertStronger(frontier, element);
            if (!inserted.second) continue;
            if (increaseConflictScore) {
                const HgDomainChange& stackChange = localDomain.changeStack[element.stackPos];
                pseudocost.bumpConflictScore(stackChange.column, stackChange.boundType == HgBoundType::kLower ? 0 : 1);
            }
            // Older elements stay in the frontier for their own level, which analyseExplanation
            // reaches later.
            if (element.stackPos >= start && resolvable(element.stackPos)) pushQueue(inserted.first);
        }
        ++resolved;
    }
}

int HgDomain::ConflictSet::computeCuts(int depthLevel, HgConflictPool& conflictPool) {
    const int numBranchings = localDomain.branchPos.ssize();
    // The deepest level must resolve at least one change, even if only one is queued; other levels
    // may stop at once when they already have a single one. Scores are raised only in this pass.
    const int resolved = resolveDepth(conflictFrontier, depthLevel, 1, depthLevel == numBranchings ? 1 : 0, true);
    if (resolved == -1) return -1;
    int numCuts = 0;
    if (resolved > 0) {
        conflictPool.addConflictCut(localDomain, conflictFrontier);
        ++numCuts;
    }
    if (queueSize() == 1) {
        // Copied by value, since the change is needed after the queue has been cleared and used
        // again.
        const LocalDomChg single = *popQueue();
        clearQueue();
        reconvergenceSet.clear();
        reconvergenceSet.insert(single);
        const int reconverged = resolveDepth(reconvergenceSet, depthLevel, 0, 0, false);
        // The set now implies the single change by older ones. If the change is still in the set,
        // it could not be resolved and the cut would merely restate it.
        if (reconverged > 0 && reconvergenceSet.count(single) == 0) {
            conflictPool.addReconvergenceCut(localDomain, reconvergenceSet, single.change);
            ++numCuts;
        }
    }
    return numCuts;
}

void HgDomain::ConflictSet::conflictAnalysis(HgConflictPool& conflictPool) {
    if (!explainInfeasibility()) return;
    analyseExplanation(conflictPool);
}

void HgDomain::ConflictSet::conflictAnalysis(const int* proofinds, const double* proofvals, int len, double proofrhs,
                                             HgConflictPool& conflictPool) {
    int numInf;
    HgCDouble activity;
    globalDomain.computeMinActivity(0, len, proofinds, proofvals, numInf, activity);
    // With an infinite term the proof row has no finite global activity to start from.
    if (numInf != 0) return;
    if (!explainInfeasibilityLeq(proofinds, proofvals, len, proofrhs, activity)) return;
    analyseExplanation(conflictPool);
}

void HgDomain::ConflictSet::analyseExplanation(HgConflictPool& conflictPool) {
    HgPseudocost& pseudocost = dataOf(localDomain).pseudocost;
    // The weight is raised before the scores, so that these bumps already use the new weight. They
    // happen even when the explanation is too long to be stored.
    pseudocost.bumpConflictWeight();
    for (const LocalDomChg& element : explanation)
        pseudocost.bumpConflictScore(element.change.column, element.change.boundType == HgBoundType::kLower ? 0 : 1);
    if (tooLong(localDomain, explanation.size())) return;

    conflictFrontier.clear();
    insertAll(conflictFrontier, explanation);

    const int numBranchings = localDomain.branchPos.ssize();
    int totalCuts = 0;
    int processed = 0;
    // Works from the deepest level to the root on one shared frontier, so each level starts from
    // what the deeper ones left. Levels whose branching moved nothing are skipped, as their
    // entries are handled with the level below.
    for (int depth = numBranchings; depth >= 0; --depth) {
        if (depth > 0 && !branchingChangedBound(localDomain, localDomain.branchPos[depth - 1])) continue;
        const int numCuts = computeCuts(depth, conflictPool);
        // A level without elements counts neither as processed nor as a failure.
        if (numCuts == -1) continue;
        totalCuts += numCuts;
        // Stops when the first level with elements yields nothing, or when a level yields nothing
        // after at least four have been processed. In the first case the frontier itself is
        // stored, so that the analysis does not end without a conflict.
        if (totalCuts == 0 || (numCuts == 0 && processed >= 4)) {
            if (processed == 0) conflictPool.addConflictCut(localDomain, conflictFrontier);
            return;
        }
        ++processed;
    }
    // Reached with no level processed when none had an element; the frontier is then stored as it
    // is.
    if (processed == 0) conflictPool.addConflictCut(localDomain, conflictFrontier);
}

void HgDomain::ConflictSet::conflictAnalyzeReconvergence(const HgDomainChange& change, const int* proofinds,
                                                         const double* proofvals, int len, double proofrhs,
                                                         HgConflictPool& conflictPool) {
    int numInf;
    HgCDouble activity;
    globalDomain.computeMinActivity(0, len, proofinds, proofvals, numInf, activity);
    if (numInf != 0) return;
    reconvergenceSet.clear();
    // The change is not on the stack yet, so it gets the position just past the end, and the whole
    // stack may serve to explain it.
    const LocalDomChg implied{localDomain.changeStack.ssize(), change};
    if (!explainBoundChangeLeq(reconvergenceSet, implied, proofinds, proofvals, len, proofrhs, activity)) return;
    if (tooLong(localDomain, explanation.size())) return;
    insertAll(reconvergenceSet, explanation);
    int depth = localDomain.branchPos.ssize();
    while (depth > 0 && !branchingChangedBound(localDomain, localDomain.branchPos[depth - 1])) --depth;
    // A stop size of 0 resolves as much of the deepest effective level as possible, leaving mainly
    // changes of earlier levels as the reason for the implied change.
    resolveDepth(reconvergenceSet, depth, 0, 0, false);
    conflictPool.addReconvergenceCut(localDomain, reconvergenceSet, change);
}

// ------------------------------------------------------------ domain entry points

namespace {

// The least excess of a row's maximal activity over its side, relative to
// the row's largest term, that coefficient tightening acts on: well above
// the relative round-off of doubles (1e-16) summed over a long row.
constexpr double kTightenRelativeExcess = 1e-9;

// Analysis needs a local domain and a feasible, propagated global domain.
bool globalReady(HgDomain& local) {
    HgDomain& global = local.mipsolver->mipData->domain;
    if (&local == &global || global.infeasible) return false;
    // Global bounds and activities are the baseline of all explanations, so they must be up to
    // date before a ConflictSet reads them. Propagation can itself find the problem infeasible,
    // hence the second test.
    global.propagate();
    return !global.infeasible;
}

}  // namespace

void HgDomain::conflictAnalysis(HgConflictPool& conflictPool) {
    HgDomain& global = mipsolver->mipData->domain;
    if (this == &global || global.infeasible || !infeasible) return;
    if (!globalReady(*this)) return;
    ConflictSet conflictSet(*this);
    conflictSet.conflictAnalysis(conflictPool);
}

void HgDomain::conflictAnalysis(const int* proofinds, const double* proofvals, int len, double proofrhs,
                                HgConflictPool& conflictPool) {
    // Unlike the overload without a row, this one does not ask for an infeasible domain, since the
    // proof row supplies the contradiction.
    if (!globalReady(*this)) return;
    ConflictSet conflictSet(*this);
    conflictSet.conflictAnalysis(proofinds, proofvals, len, proofrhs, conflictPool);
}

void HgDomain::conflictAnalyzeReconvergence(const HgDomainChange& change, const int* proofinds, const double* proofvals,
                                            int len, double proofrhs, HgConflictPool& conflictPool) {
    if (!globalReady(*this)) return;
    ConflictSet conflictSet(*this);
    conflictSet.conflictAnalyzeReconvergence(change, proofinds, proofvals, len, proofrhs, conflictPool);
}

// Shrinks large coefficients of integral columns in a <= row without losing integer solutions. For
// 5x + y <= 6 with x in [0,1] and y in [0,3], the maximal activity is 8 and the excess 2, which
// gives 2x + y <= 3: still y <= 1 at x = 1, but now y <= 3 instead of 6 at x = 0.
void HgDomain::tightenCoefficients(int* inds, double* vals, int len, double& rhs) const {
    HgCDouble maxActivity = 0.0;
    // The largest of the side and the terms at the maximal activity: the
    // scale of the round-off the row carries.
    double magnitude = std::abs(rhs);
    for (int i = 0; i < len; ++i) {
        const double bound = vals[i] > 0.0 ? colUpper[inds[i]] : colLower[inds[i]];
        // With an infinite maximal activity the excess is infinite too, so no coefficient can
        // exceed it and the row stays unchanged.
        if (std::isinf(bound)) return;
        maxActivity += HgCDouble(vals[i]) * bound;
        magnitude = std::max(magnitude, std::abs(vals[i] * bound));
    }
    // Each reduction lowers the maximal activity and the side by the same amount, so the excess
    // stays the same and one pass with a fixed d is enough.
    const HgCDouble excess = maxActivity - rhs;
    const double d = excess.value();
    // An excess within the round-off of the row's own terms says nothing: a
    // proof of terms of 1e11 holds its side to about 1e-5 in doubles, and
    // shrinking its coefficients to an excess of that size would turn the
    // round-off into the row.
    if (len == 0 || d <= std::max(feastol(), kTightenRelativeExcess * magnitude)) return;
    HgCDouble newRhs = rhs;
    bool changed = false;
    for (int i = 0; i < len; ++i) {
        if (!isIntegral(inds[i])) continue;
        if (vals[i] > d) {
            // The side drops by what the column loses at its upper bound, so the row is unchanged
            // there: from 5 to 2 at an upper bound of 1 takes 3 off the side.
            newRhs -= (HgCDouble(vals[i]) - d) * colUpper[inds[i]];
            vals[i] = d;
            changed = true;
        } else if (vals[i] < -d) {
            // A negative coefficient reaches its maximum at the lower bound, so that bound
            // corrects the side. Going from -5 to -2 at a lower bound of 1 adds 3 to the side.
            newRhs += (HgCDouble(-d) - vals[i]) * colLower[inds[i]];
            vals[i] = -d;
            changed = true;
        }
    }
    if (changed) rhs = newRhs.value();
}

}  // namespace linh
