/*
 * Keeps cuts as rows of a sparse matrix, with side arrays under the same index, and moves them
 * between waiting, in the LP and deleted. addCut sorts and hashes a cut, refuses duplicates, may
 * link it for propagation and tells the propagators. separate scores the waiting cuts against a
 * point and moves a selection into the LP, and lpCutRemoved brings a cut back. Age -1 stands for
 * in the LP or deleted; other ages are mirrored in ageCount_ and ageEntries_, and linked cuts also
 * sit in propagatingCuts_ under their age. changeAge keeps these in step, while deleteCut relies
 * on its caller to have cleared them.
 */
#include "solvers/linh/mip/pools/HgCutPool.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// Hash of a cut from its sorted columns and its values scaled by the largest
// magnitude: the columns as words, and per value the binary exponent and the
// leading 15 bits of the mantissa of value / maxAbs times the golden ratio.
uint64_t computeCutHash(const int* index, const double* value, double maxAbs, int len) {
    if (len <= 0) return 0;
    std::vector<uint32_t> codes(static_cast<std::size_t>(len));
    const double scale = maxAbs > 0.0 ? 1.0 / maxAbs : 0.0;
    for (int i = 0; i < len; ++i) {
        int exponent = 0;
        // The factor keeps a value of exactly maxAbs away from a power of two, where rounding
        // noise would flip the exponent. Such a value scales to 0.618..., giving exponent 0 and
        // mantissa 20251; half of it gives the same mantissa with exponent -1.
        double scaled = value[i] * scale * 0.6180339887498948;
        if (!std::isfinite(scaled)) scaled = 0.0;  // a value the hash cannot split codes as zero
        const double fraction = std::frexp(scaled, &exponent);
        const auto mantissa = static_cast<int32_t>(std::ldexp(fraction, 15));
        // The mantissa lies strictly between -32768 and 32768, so its low 16 bits keep the sign
        // and values of opposite sign get different codes.
        codes[static_cast<std::size_t>(i)] =
            (static_cast<uint32_t>(exponent) << 16) | (static_cast<uint32_t>(mantissa) & 0xffffu);
    }
    const auto n = static_cast<std::size_t>(len);
    return HgHashHelpers::vector_hash(index, n) ^ (HgHashHelpers::vector_hash(codes.data(), n) >> 32);
}

}  // namespace

// The number of cuts is read from cutIndices, so that must be filled before the call. Only newly
// added rowLower elements are set here.
void HgCutSet::resize(int nnz) {
    const std::size_t numCuts = cutIndices.size();
    rowLower.resize(numCuts, -kHgInf);
    rowUpper.resize(numCuts);
    rowStart.resize(numCuts + 1);
    rowIndex.resize(static_cast<std::size_t>(nnz));
    rowValue.resize(static_cast<std::size_t>(nnz));
}

void HgCutSet::clear() {
    cutIndices.clear();
    rowStart.clear();
    rowIndex.clear();
    rowValue.clear();
    rowUpper.clear();
}

// The age table holds max(ageLimit, 1) + 1 counters: an age limit of 0 is
// allowed, and a cut the LP drops comes back with age 1.
HgCutPool::HgCutPool(int numCol, int ageLimit, int softLimit)
    : cutMatrix_(numCol),
      lengthLimitBase_(0.1 * numCol),
      ageLimit_(ageLimit),
      softLimit_(softLimit),
      ageCount_(static_cast<std::size_t>(std::max(ageLimit, 1)) + 1, 0),
      ageEntries_(ageCount_.size(), 0) {}

HgCutPool::~HgCutPool() {
    for (HgDomain::CutpoolPropagation* propagator : propagators_) propagator->cutPool = nullptr;
}

void HgCutPool::removePropagationDomain(HgDomain::CutpoolPropagation* propagator) {
    for (auto it = propagators_.rbegin(); it != propagators_.rend(); ++it) {
        if (*it == propagator) {
            // The base of a reverse iterator lies one past its element, so the next one's base is
            // the element to erase.
            propagators_.erase(std::next(it).base());
            return;
        }
    }
}

// The hash only narrows the search. A duplicate must have the same columns, which works because
// both sides are sorted, and a cosine of at least 0.999999. Scaling does not matter: (1, 2) and
// (2, 4) give 10 / (sqrt(5) * sqrt(20)) = 1. Opposite vectors give -1 and are not duplicates. The
// right-hand side takes no part.
bool HgCutPool::isDuplicate(uint64_t hash, double normInverse, const int* index, const double* value, int len,
                            double /*rhs*/) const {
    auto range = hashIndex_.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        const int cut = it->second;
        const int start = cutMatrix_.getRowStart(cut);
        if (start == -1 || cutMatrix_.getRowEnd(cut) - start != len) continue;
        const int* cutIndex = cutMatrix_.getARindex() + start;
        if (!std::equal(index, index + len, cutIndex)) continue;
        const double* cutValue = cutMatrix_.getARvalue() + start;
        double dot = 0.0;
        for (int i = 0; i < len; ++i) dot += cutValue[i] * value[i];
        if (dot * cutNormInverse_[static_cast<std::size_t>(cut)] * normInverse >= 0.999999) return true;
    }
    return false;
}

double HgCutPool::getParallelism(int cut1, int cut2) const {
    int i = cutMatrix_.getRowStart(cut1);
    const int end1 = cutMatrix_.getRowEnd(cut1);
    int j = cutMatrix_.getRowStart(cut2);
    const int end2 = cutMatrix_.getRowEnd(cut2);
    const int* index = cutMatrix_.getARindex();
    const double* value = cutMatrix_.getARvalue();
    double dot = 0.0;
    // Merges the two rows in one pass, which needs both sorted by column, as addCut leaves them.
    // Rows without a common column give 0.
    while (i < end1 && j < end2) {
        if (index[i] < index[j])
            ++i;
        else if (index[j] < index[i])
            ++j;
        else
            dot += value[i++] * value[j++];
    }
    return dot * cutNormInverse_[static_cast<std::size_t>(cut1)] * cutNormInverse_[static_cast<std::size_t>(cut2)];
}

int HgCutPool::effectiveAgeLimit(int floor) const {
    int limit = ageLimit_;
    int waiting = cutMatrix_.getNumLiveRows() - numLpCuts_;
    int64_t waitingEntries = 0;
    for (const int64_t entries : ageEntries_) waitingEntries += entries;
    // Drops the oldest age class until both the number of waiting cuts and their entries fit, or
    // the floor is reached. With an age limit of 30, a soft limit of 200 and 250 waiting cuts, 40
    // of age 30 and 20 of age 29, waiting falls to 210 and then 190, and the result is 28. The
    // floor must not be negative, as limit indexes the tables.
    while ((waiting > softLimit_ || waitingEntries > entrySoftLimit_) && limit > floor) {
        waiting -= ageCount_[static_cast<std::size_t>(limit)];
        waitingEntries -= ageEntries_[static_cast<std::size_t>(limit)];
        --limit;
    }
    return limit;
}

void HgCutPool::countAge(int cut, int age, int delta) {
    if (age < 0) return;
    const std::size_t a = static_cast<std::size_t>(age);
    ageCount_[a] += delta;
    // The length is read from the matrix, so the row must be present: count after addRow and
    // before removeRow.
    ageEntries_[a] += delta * static_cast<int64_t>(cutMatrix_.getRowEnd(cut) - cutMatrix_.getRowStart(cut));
}

uint64_t HgCutPool::cutHash(int cut) const {
    const int start = cutMatrix_.getRowStart(cut);
    // The hash is not stored per cut but computed again, so it matches the key from addCut only
    // while the row and its maximum coefficient stay as they were stored.
    return computeCutHash(cutMatrix_.getARindex() + start, cutMatrix_.getARvalue() + start,
                          cutMaxAbsCoef_[static_cast<std::size_t>(cut)], cutMatrix_.getRowEnd(cut) - start);
}

// Removes a cut outside the LP whose age entry was already taken out of
// the age counts and propagatingCuts, and its hash entry.
void HgCutPool::deleteCut(int cut) {
    // Needs the row's entries, so it comes before removeRow.
    const uint64_t hash = cutHash(cut);
    auto range = hashIndex_.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        // Different cuts may share a hash, so only the entry of this cut is erased, not the whole
        // key.
        if (it->second == cut) {
            hashIndex_.erase(it);
            break;
        }
    }
    for (HgDomain::CutpoolPropagation* propagator : propagators_) propagator->cutDeleted(cut, false);
    // Only linked cuts count towards the propagation totals, and their length can be read only
    // until the row is removed.
    if (cutMatrix_.columnsLinked(cut)) {
        propagatingNnz_ -= cutMatrix_.getRowEnd(cut) - cutMatrix_.getRowStart(cut);
        --numPropagatingCuts_;
    }
    cutMatrix_.removeRow(cut);
    cutAge_[static_cast<std::size_t>(cut)] = -1;
}

// Moves a cut to a new age (-1: into the LP), keeping ageCount and the
// ordered set of linked cuts in step.
void HgCutPool::changeAge(int cut, int newAge) {
    const std::size_t c = static_cast<std::size_t>(cut);
    const int oldAge = cutAge_[c];
    // countAge ignores -1, so a move into the LP only subtracts and a move out of it only adds.
    countAge(cut, oldAge, -1);
    countAge(cut, newAge, 1);
    if (cutMatrix_.columnsLinked(cut)) {
        // The age is part of the set's key, so the old pair has to go before the new one is
        // inserted. An LP cut that is linked stays in the set under -1.
        propagatingCuts_.erase({oldAge, cut});
        propagatingCuts_.emplace(newAge, cut);
    }
    cutAge_[c] = static_cast<int16_t>(newAge);
}

int HgCutPool::addCut(const HgMipSolver& mipsolver, int* index, double* value, int len, double rhs, bool integral,
                      bool propagate, bool extractCliques, bool isConflict) {
    // Runs before the duplicate test, so a cut that is then refused has been checked as well.
    if (HgKnownPoint* known = mipsolver.mipData ? mipsolver.mipData->knownPoint.get() : nullptr;
        known != nullptr && known->checking())
        known->checkCut(index, value, len, rhs,
                        isConflict ? "a conflict cut added to the cut pool" : "a cut added to the cut pool");
    sortBuffer_.resize(static_cast<std::size_t>(len));
    HgCDouble normSquare = 0.0;
    double maxAbs = 0.0;
    for (int i = 0; i < len; ++i) {
        sortBuffer_[static_cast<std::size_t>(i)] = {index[i], value[i]};
        normSquare += value[i] * value[i];
        maxAbs = std::max(maxAbs, std::abs(value[i]));
    }
    std::sort(sortBuffer_.begin(), sortBuffer_.end(),
              [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
    for (int i = 0; i < len; ++i) {
        index[i] = sortBuffer_[static_cast<std::size_t>(i)].first;
        value[i] = sortBuffer_[static_cast<std::size_t>(i)].second;
    }

    const uint64_t hash = computeCutHash(index, value, maxAbs, len);
    // Kept per cut so that later cosine tests need only a dot product. At least one coefficient
    // must be nonzero for it to be finite.
    const double normInverse = 1.0 / std::sqrt(normSquare.value());
    if (isDuplicate(hash, normInverse, index, value, len, rhs)) return -1;

    const HgLp& model = *mipsolver.model;
    const int modelNnz = model.a_matrix_.numNz();
    // A model of 500 nonzeros gets the minimum of 100000 entries, one of 5000 gets 500000. Until
    // the first cut is stored the limit is INT64_MAX and has no effect.
    entrySoftLimit_ = std::max(kEntrySoftLimitMin, kEntrySoftLimitPerNonzero * modelNnz);
    bool linked = false;
    if (propagate) {
        // With a base of 100 and a model of 6000 nonzeros in 200 rows, the limit is max(100, 60) =
        // 100.
        const double lengthLimit = std::max(lengthLimitBase_, 2.0 * modelNnz / std::max(model.num_row_, 1));
        // A conflict is judged by the average length of the linked cuts including itself, so a
        // long one may pass while the others are short. With 9 linked cuts of 900 nonzeros and a
        // limit of 100, a conflict of length 100 is linked (1000 / 10) and one of length 150 is
        // not (1050 / 10). Other cuts are judged by their own length.
        if (isConflict)
            linked = (propagatingNnz_ + len) / (numPropagatingCuts_ + 1.0) <= lengthLimit;
        else
            linked = len < lengthLimit;
        if (linked) {
            ++numPropagatingCuts_;
            propagatingNnz_ += len;
        }
    }

    // Keep the linked cuts within twice the model's nonzeros: the oldest
    // lose their links first (LP cuts, age -1, last).
    int excess = propagatingNnz_ - 2 * modelNnz;
    // The new cut already counts in the excess but is not in the set yet, so this loop cannot
    // unlink it. Among cuts of equal age the highest index goes first.
    while (excess > 0 && !propagatingCuts_.empty()) {
        auto last = std::prev(propagatingCuts_.end());
        const int cut = last->second;
        const int cutLen = cutMatrix_.getRowEnd(cut) - cutMatrix_.getRowStart(cut);
        excess -= cutLen;
        propagatingNnz_ -= cutLen;
        --numPropagatingCuts_;
        cutMatrix_.unlinkColumns(cut);
        // The flag is true here, where the row stays in the pool without its links, and false in
        // deleteCut, where the row itself goes.
        for (HgDomain::CutpoolPropagation* propagator : propagators_) propagator->cutDeleted(cut, true);
        propagatingCuts_.erase(last);
    }

    const int cut = cutMatrix_.addRow(index, value, len, linked);
    hashIndex_.emplace(hash, cut);
    const std::size_t c = static_cast<std::size_t>(cut);
    // A fresh row index equals the size of the side arrays, which then grow by one; a reused index
    // finds its old slot and is overwritten below.
    if (c == cutRhs_.size()) {
        cutRhs_.push_back(0.0);
        cutAge_.push_back(0);
        cutNormInverse_.push_back(0.0);
        cutMaxAbsCoef_.push_back(0.0);
        cutIntegral_.push_back(0);
    }
    // New cuts start close to the limit and have to prove useful soon. With an age limit of 30
    // they start at 25, so at the full limit the sixth performAging call in a row without a reset
    // deletes them. Limits of 5 or less start at 0.
    const int age = std::max(ageLimit_, 5) - 5;
    cutRhs_[c] = rhs;
    cutAge_[c] = static_cast<int16_t>(age);
    countAge(cut, age, 1);
    cutIntegral_[c] = integral ? 1 : 0;
    if (linked) propagatingCuts_.emplace(age, cut);
    cutNormInverse_[c] = normInverse;
    cutMaxAbsCoef_[c] = maxAbs;

    // Comes after the row and its side arrays are filled, so that a propagator can read the
    // complete cut.
    for (HgDomain::CutpoolPropagation* propagator : propagators_) propagator->cutAdded(cut, linked);

    // Limited to short cuts and to the solver's own main cut pool; cuts added to other pools yield
    // no cliques here.
    if (extractCliques && len <= 100 && mipsolver.mipData && this == &mipsolver.mipData->cutPool)
        mipsolver.mipData->cliqueTable.extractCliquesFromCut(mipsolver, index, value, len, rhs);
    return cut;
}

void HgCutPool::lpCutRemoved(int cut) {
    // The cut must be in the LP at this point, since its age of -1 is what keeps changeAge from
    // subtracting it from an age class.
    --numLpCuts_;
    changeAge(cut, 1);
}

void HgCutPool::resetAge(int cut) {
    // Cuts in the LP and deleted cuts have age -1 and must keep it.
    if (cutAge_[static_cast<std::size_t>(cut)] > 0) changeAge(cut, 0);
}

void HgCutPool::performAging() {
    // The soft limits can lower the age limit to 5 at the least, so a limit below 6 is used
    // unchanged.
    const int limit = ageLimit_ >= 6 ? effectiveAgeLimit(5) : ageLimit_;
    const int numRows = cutMatrix_.getNumRows();
    for (int cut = 0; cut < numRows; ++cut) {
        const int age = cutAge_[static_cast<std::size_t>(cut)];
        if (age < 0) continue;
        if (age + 1 > limit) {
            // deleteCut expects the cut to be out of the age counts and the ordered set, and both
            // steps need the row and its old age. Deleting frees the row index without shifting
            // the others, so the loop can go on.
            countAge(cut, age, -1);
            if (cutMatrix_.columnsLinked(cut)) propagatingCuts_.erase({age, cut});
            deleteCut(cut);
        } else {
            changeAge(cut, age + 1);
        }
    }
}

void HgCutPool::separate(const std::vector<double>& sol, HgDomain& domain, HgCutSet& cutset, double feastol) {
    // Here the soft limits may push the limit down to 1, further than in performAging.
    const int limit = ageLimit_ >= 2 ? effectiveAgeLimit(1) : ageLimit_;
    const int numRows = cutMatrix_.getNumRows();
    // These pointers stay in use to the end of the method, which adds no rows.
    const int* index = cutMatrix_.getARindex();
    const double* value = cutMatrix_.getARvalue();

    std::vector<std::pair<double, int>> candidates;
    for (int cut = 0; cut < numRows; ++cut) {
        const std::size_t c = static_cast<std::size_t>(cut);
        const int age = cutAge_[c];
        if (age < 0) continue;
        const int start = cutMatrix_.getRowStart(cut);
        const int end = cutMatrix_.getRowEnd(cut);
        // Activity minus right-hand side: 2x + y <= 3 at the point (1.5, 1) gives -3 + 3 + 1 = 1.
        double violation = -cutRhs_[c];
        for (int p = start; p < end; ++p) violation += value[p] * sol[static_cast<std::size_t>(index[p])];

        if (violation <= feastol) {
            // Stricter by one than performAging: with a limit of 30, a satisfied cut of age 29 is
            // deleted here, while performAging would still let it reach 30.
            if (age + 1 < limit) {
                changeAge(cut, age + 1);
            } else {
                countAge(cut, age, -1);
                if (cutMatrix_.columnsLinked(cut)) propagatingCuts_.erase({age, cut});
                deleteCut(cut);
            }
            continue;
        }

        // Score: violation over the norm of the coefficients of the columns
        // that can still move to reduce the activity, times their number.
        HgCDouble movableSquare = 0.0;
        int numMovable = 0;
        for (int p = start; p < end; ++p) {
            const int col = index[p];
            const double x = sol[static_cast<std::size_t>(col)];
            // A positive coefficient lowers the activity when its column falls, which needs room
            // above the lower bound; a negative one needs room below the upper bound.
            const bool movable =
                value[p] > 0.0 ? x > domain.colLower[col] + feastol : x < domain.colUpper[col] - feastol;
            if (!movable) continue;
            ++numMovable;
            movableSquare += value[p] * value[p];
        }
        changeAge(cut, 0);
        // A violation of 1 with movable coefficients 3 and 4 scores 1 / (5 * 2) = 0.1. When no
        // column can move, the score is infinite and the cut sorts to the front.
        const double score = numMovable == 0 ? kHgInf : violation / (std::sqrt(movableSquare.value()) * numMovable);
        candidates.emplace_back(score, cut);
    }
    if (candidates.empty()) return;

    const auto numCandidates = static_cast<uint32_t>(candidates.size());
    // Breaks ties between equal scores in a scattered but reproducible order, so that low indices
    // are not preferred. The index decides last, which makes the order total.
    auto tieHash = [numCandidates](int cut) {
        return HgHashHelpers::hash(std::make_pair(numCandidates, static_cast<uint32_t>(cut)));
    };
    std::sort(candidates.begin(), candidates.end(),
              [&](const std::pair<double, int>& a, const std::pair<double, int>& b) {
                  if (a.first != b.first) return a.first > b.first;
                  const uint64_t ha = tieHash(a.second);
                  const uint64_t hb = tieHash(b.second);
                  if (ha != hb) return ha > hb;
                  return a.second > b.second;
              });

    // The best score and the factor carry over between calls, so the threshold also depends on
    // earlier rounds.
    bestScore_ = std::max(bestScore_, candidates.front().first);
    const double minScore = scoreFactor_ * bestScore_;
    std::size_t keep = static_cast<std::size_t>(
        std::partition_point(candidates.begin(), candidates.end(),
                             [&](const std::pair<double, int>& cand) { return cand.first >= minScore; }) -
        candidates.begin());
    const std::size_t n = candidates.size();
    // The factor adapts to the yield. With 40 candidates and at most 2 above the threshold, 20 are
    // kept and the factor becomes the 20th score over the best. If all pass, it is set by the
    // worst score: with a best of 1 and a worst of 0.95 it rises from 0.9 to 0.95.
    if (keep <= n / 20) {
        keep = n >= 2 ? n / 2 : 1;
        scoreFactor_ = candidates[keep - 1].first / bestScore_;
    } else if (keep == n) {
        scoreFactor_ = candidates.back().first / bestScore_;
    }
    candidates.resize(keep);

    int numEntries = 0;
    for (const std::pair<double, int>& cand : candidates) {
        const int cut = cand.second;
        bool parallel = false;
        // Greedy choice in score order: a candidate is compared only with the better ones already
        // taken. Cuts pointing away from each other have a negative cosine and do not exclude one
        // another.
        for (int chosen : cutset.cutIndices) {
            if (getParallelism(cut, chosen) > 0.1) {
                parallel = true;
                break;
            }
        }
        if (parallel) continue;
        // Takes the cut out of the age counts, so that it no longer ages while it is in the LP.
        changeAge(cut, -1);
        ++numLpCuts_;
        cutset.cutIndices.push_back(cut);
        numEntries += cutMatrix_.getRowEnd(cut) - cutMatrix_.getRowStart(cut);
    }

    // Must follow the selection, since resize reads the number of cuts from cutIndices.
    cutset.resize(numEntries);
    int offset = 0;
    for (int k = 0; k < cutset.numCuts(); ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const int cut = cutset.cutIndices[kk];
        cutset.rowStart[kk] = offset;
        cutset.rowUpper[kk] = cutRhs_[static_cast<std::size_t>(cut)];
        for (int p = cutMatrix_.getRowStart(cut); p < cutMatrix_.getRowEnd(cut); ++p) {
            cutset.rowIndex[static_cast<std::size_t>(offset)] = index[p];
            cutset.rowValue[static_cast<std::size_t>(offset)] = value[p];
            ++offset;
        }
    }
    // The closing offset marks the end of the last row and equals numEntries.
    cutset.rowStart[static_cast<std::size_t>(cutset.numCuts())] = offset;
}

void HgCutPool::separateLpCutsAfterRestart(HgCutSet& cutset) {
    const int numRows = cutMatrix_.getNumRows();
    cutset.cutIndices.resize(static_cast<std::size_t>(numRows));
    // Row k of the set is cut k, which requires that the pool has no freed rows and that none of
    // its cuts is in the LP yet.
    for (int cut = 0; cut < numRows; ++cut) cutset.cutIndices[static_cast<std::size_t>(cut)] = cut;
    cutset.resize(cutMatrix_.getNumEntries());
    // After resize rowStart has one element even without cuts, and it must hold 0 for a valid
    // empty matrix.
    if (numRows == 0) {
        cutset.rowStart[0] = 0;
        return;
    }
    const int* index = cutMatrix_.getARindex();
    const double* value = cutMatrix_.getARvalue();
    int offset = 0;
    for (int cut = 0; cut < numRows; ++cut) {
        const std::size_t c = static_cast<std::size_t>(cut);
        // As in separate, age and LP count change together, so that the number of waiting cuts
        // stays right.
        changeAge(cut, -1);
        ++numLpCuts_;
        cutset.rowStart[c] = offset;
        cutset.rowUpper[c] = cutRhs_[c];
        for (int p = cutMatrix_.getRowStart(cut); p < cutMatrix_.getRowEnd(cut); ++p) {
            cutset.rowIndex[static_cast<std::size_t>(offset)] = index[p];
            cutset.rowValue[static_cast<std::size_t>(offset)] = value[p];
            ++offset;
        }
    }
    cutset.rowStart[static_cast<std::size_t>(numRows)] = offset;
}

}  // namespace linh
