/*
 * Packs the nonzeros of one pivotal row, filters them down to ratio-test candidates and picks the
 * entering variable together with the bound flips that go with it. The packed arrays survive the
 * whole iteration, because updateDual and computeDevexWeight read them again after the choice. The
 * candidate array is reused: it holds sign-adjusted pivots up to the choice in chooseFinal, and
 * afterwards its first workCount entries hold bound changes for updateFlip. leavingDelta must be
 * set before candidates are selected, since its sign orients every pivot and its size decides how
 * many break points can be passed. dualStep likewise changes meaning, from a relaxed bound in
 * choosePossible to the signed step in chooseFinal.
 */
#include "solvers/linh/simplex/HgSpxDualRow.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>

#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/simplex/HgSimplex.h"
#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgSort.h"

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

// The arrays are sized once for the largest possible row, and the pack and join loops write
// without bounds checks. The entries packed between two calls of clear must therefore not exceed
// size.
void HgSpxDualRow::setupSlice(const HgSpxDualViews& views_, int size) {
    views = views_;
    sliceSize = size;
    packedCount = 0;
    workCount = 0;
    const size_t capacity = static_cast<size_t>(size);
    packedIndex.resize(capacity);
    packedValue.resize(capacity);
    workData.resize(capacity);
}

void HgSpxDualRow::setup(const HgSpxDualViews& views_) {
    setupSlice(views_, views_.numTot());
    freelist.clear();
}

// Appends at packedCount without resetting it, so several parts of a row can be packed one after
// another following clear. The value is read at the unshifted index and stored under the shifted
// variable: with offset 100, row entry 3 becomes variable 103.
void HgSpxDualRow::chooseMakepack(const HgVectorBase<double>* row, int offset) {
    const int row_count = row->count;
    const int* row_index = row->index.data();
    const double* row_array = row->array.data();
    int* pack_index = packedIndex.data();
    double* pack_value = packedValue.data();
    for (int i = 0; i < row_count; i++) {
        const int index = row_index[i];
        pack_index[packedCount] = index + offset;
        pack_value[packedCount] = row_array[index];
        packedCount++;
    }
}

void HgSpxDualRow::choosePossible() {
    const double Ta = pivotTolerance();
    const double Td = views.dual_feasibility_tolerance;
    const int sign = direction();
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    const int* pack_index = packedIndex.data();
    const double* pack_value = packedValue.data();
    Candidate* data = workData.data();
    dualStep = kInf;
    // The candidates first, branch-free: whether an entry qualifies is
    // unpredictable. The store past the last candidate stays inside the
    // work data, which holds every packed entry.
    int num_candidates = 0;
    for (int i = 0; i < packedCount; i++) {
        const int j = pack_index[i];
        // Positive alpha means that the step pushes move * dual down towards zero. With sign -1,
        // move 1 and a packed value of -0.5, alpha is 0.5. A variable whose move is 0 gets alpha 0
        // and drops out.
        const double alpha = pack_value[i] * sign * move[j];
        data[num_candidates] = std::make_pair(j, alpha);
        num_candidates += alpha > Ta;
    }
    workCount = num_candidates;
    // Then the smallest relaxed ratio over the candidates, in their order.
    for (int k = 0; k < num_candidates; k++) {
        const int j = data[k].first;
        const double alpha = data[k].second;
        const double relax = move[j] * dual[j] + Td;
        // Multiplying first avoids a division unless the bound improves. With move * dual = 1,
        // alpha = 0.5 and a tolerance of 1e-7, the bound becomes 2.0000002. Without candidates
        // dualStep stays infinite.
        if (dualStep * alpha > relax) dualStep = relax / alpha;
    }
}

// Joins only the candidates and the bound, not the packed entries, so each instance still has to
// update the duals of its own part. The receiving work array must have room for both candidate
// lists; taking the minimum gives the same bound as one pass over the whole row.
void HgSpxDualRow::chooseJoinpack(const HgSpxDualRow* other) {
    std::copy(other->workData.data(), other->workData.data() + other->workCount, workData.data() + workCount);
    workCount += other->workCount;
    dualStep = std::min(dualStep, other->dualStep);
}

int HgSpxDualRow::chooseFinal() {
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    const double* range = views.work_range->data();
    Candidate* data = workData.data();

    startClock(Chuzc3Clock);
    // Coarse reduction: admit break points within ten times the relaxed
    // bound, growing tenfold per pass, until the admitted ranges cover the
    // leaving infeasibility. Admitted entries are swapped to the front.
    const int full = workCount;
    workCount = 0;
    double total = 0;
    const double target = std::fabs(leavingDelta);
    // The added 1e-7 keeps the bound positive when dualStep is 0, as multiplying zero by ten would
    // never admit more. For dualStep 0.02 the passes use about 0.2, then 2, then 20.
    double selectTheta = 10 * dualStep + 1e-7;
    while (full > 0) {
        for (int i = workCount; i < full; i++) {
            const int j = data[i].first;
            const double alpha = data[i].second;
            if (selectTheta * alpha >= move[j] * dual[j]) {
                // The entry swapped back to position i has already failed the test in this pass,
                // so moving it behind the scan skips nothing. The admitted entries stay contiguous
                // at the front.
                std::swap(data[i], data[workCount++]);
                total += alpha * range[j];
            }
        }
        if (total >= target || workCount == full) break;
        selectTheta *= 10;
    }
    stopClock(Chuzc3Clock);
    if (HgSimplexAnalysis* analysis = views.analysis) {
        analysis->num_quad_chuzc++;
        analysis->sum_quad_chuzc_size += workCount;
        analysis->max_quad_chuzc_size = std::max(analysis->max_quad_chuzc_size, workCount);
    }

    startClock(Chuzc4Clock);
    startClock(Chuzc4a0Clock);
    // Regroups the coarsely admitted candidates by exact passes, starting again from the relaxed
    // bound in dualStep. That is why dualStep must not be overwritten before this call.
    const bool grouped = chooseFinalWorkGroupQuad();
    stopClock(Chuzc4a0Clock);
    if (!grouped) {
        stopClock(Chuzc4Clock);
        return -1;
    }

    startClock(Chuzc4bClock);
    int breakIndex = -1;
    int breakGroup = -1;
    chooseFinalLargeAlpha(breakIndex, breakGroup, workCount, workData, workGroup);
    stopClock(Chuzc4bClock);
    if (breakIndex < 0) {
        stopClock(Chuzc4Clock);
        return -1;
    }

    startClock(Chuzc4cClock);
    const int q = data[breakIndex].first;
    enteringVariable = q;
    // Multiplying by the same two signs again undoes choosePossible, which gives back the entry's
    // packed value with its own sign.
    enteringAlpha = direction() * data[breakIndex].second * move[q];
    // The step takes the entering dual exactly to zero: a dual of -2 with move -1 and
    // enteringAlpha 4 gives -0.5. If the dual is already zero or on the infeasible side, the step
    // is 0 rather than one in the wrong direction.
    dualStep = move[q] * dual[q] > 0 ? dual[q] / enteringAlpha : 0;
    stopClock(Chuzc4cClock);

    // The groups passed before the break group flip to their other bound.
    startClock(Chuzc4dClock);
    // The start of the break group is also the number of candidates in all earlier groups. The
    // other members of the break group do not flip.
    const int num_flip = workGroup.data()[breakGroup];
    for (int i = 0; i < num_flip; i++) {
        const int j = data[i].first;
        // From here the second member is the change of the variable's value, no longer a pivot:
        // plus the range when moving up from the lower bound, minus the range when moving down
        // from the upper.
        data[i] = std::make_pair(j, move[j] * range[j]);
    }
    // A zero step changes no dual, so no bound flip is called for.
    workCount = dualStep == 0 ? 0 : num_flip;
    stopClock(Chuzc4dClock);
    startClock(Chuzc4eClock);
    // The swaps above leave the flips in an order that depends on the passes. Sorting by variable
    // index gives updateFlip an order fixed by the set of flips alone.
    std::sort(data, data + workCount);
    stopClock(Chuzc4eClock);
    stopClock(Chuzc4Clock);
    return 0;
}

namespace {
// These overloads let the template below make its comparisons in double whichever type carries the
// sums.
double value(double x) { return x; }
double value(const HgCDouble& x) { return x.value(); }

// (numerator + addend) / denominator in the precision of Real; the
// double-double quotient carries one correction of its rounding.
template <typename Real>
Real quotient(double numerator, double addend, double denominator);
template <>
double quotient<double>(double numerator, double addend, double denominator) {
    return (numerator + addend) / denominator;
}
template <>
HgCDouble quotient<HgCDouble>(double numerator, double addend, double denominator) {
    const HgCDouble sum = HgCDouble(numerator) + addend;
    const double q = sum.value() / denominator;
    // The residual is what the rounded quotient q leaves over, sum - q * denominator; dividing it
    // by the denominator again gives the correction added to q.
    const HgCDouble residual = sum + HgCDouble(q) * (-denominator);
    return HgCDouble(q) + residual.value() / denominator;
}

// The unnamed last argument only selects the overload by the type of the running total. In the
// second one alpha is widened before the multiplication, so the product is not first rounded to
// double.
double product(double alpha, double range, double) { return alpha * range; }
HgCDouble product(double alpha, double range, const HgCDouble&) { return HgCDouble(alpha) * range; }
}  // namespace

// Each pass admits every candidate whose break point is at most the current
// theta; the next theta is the smallest relaxed break point of those left.
// The groups are the successive admitted sets; the search stops once the
// admitted ranges cover the leaving infeasibility.
template <typename Real>
bool HgSpxDualRow::buildWorkGroups() {
    // Suppose both alphas are 1, the slacks 1 and 3, the ranges 2 and 5, and the target 4. The
    // first pass admits the first candidate for a total of 2; the next theta is just above 3, and
    // the second pass brings the total to 7. workGroup is then 0, 1, 2, so group g covers
    // positions workGroup[g] up to but excluding workGroup[g + 1].
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    const double* range = views.work_range->data();
    const double Td = views.dual_feasibility_tolerance;
    Candidate* data = workData.data();
    const int full = workCount;
    workCount = 0;
    Real selectTheta = dualStep;
    const double target = std::fabs(leavingDelta);
    Real total = 1e-12;
    Real previousRemain = 1e100;
    int previousCount = 0;
    workGroup.clear();
    workGroup.push_back(0);
    while (value(selectTheta) < 1e18) {
        // If no remaining candidate lowers this value, it ends the loop through the 1e18 limit on
        // the next test.
        Real remainTheta = 1e100;
        for (int i = workCount; i < full; i++) {
            const int j = data[i].first;
            const double alpha = data[i].second;
            const double slack = move[j] * dual[j];
            if (value(selectTheta * alpha) >= slack) {
                std::swap(data[i], data[workCount++]);
                total += product(alpha, range[j], total);
            } else if (value(remainTheta * alpha) > slack + Td) {
                // The tolerance is added here but not in the admission test, so the next pass also
                // takes candidates whose exact break points lie slightly beyond the one that set
                // theta.
                remainTheta = quotient<Real>(slack, Td, alpha);
            }
        }
        workGroup.push_back(workCount);
        // No progress: the same admitted set and the same next break point.
        if (workCount == previousCount && value(selectTheta) == value(remainTheta) &&
            value(previousRemain) == value(remainTheta)) {
            // Another pass would repeat this one exactly, so the loop would never end; failure is
            // reported instead.
            if (views.options)
                debugDualChuzcFailQuad0(*views.options, workCount, workData, views.numTot(), dual, value(remainTheta),
                                        value(remainTheta), true);
            return false;
        }
        if (value(total) >= target) break;
        selectTheta = remainTheta;
        previousRemain = remainTheta;
        previousCount = workCount;
        if (workCount == full) break;
    }
    // Only the initial 0 is present if the starting theta was already 1e18 or more and no pass
    // ran.
    if (workGroup.size() > 1) return true;
    if (views.options)
        debugDualChuzcFailQuad1(*views.options, workCount, workData, views.numTot(), dual, value(selectTheta), true);
    return false;
}

bool HgSpxDualRow::chooseFinalWorkGroupQuad() { return buildWorkGroups<double>(); }

bool HgSpxDualRow::quadChooseFinalWorkGroupQuad() { return buildWorkGroups<HgCDouble>(); }

// Builds the same kind of groups from one sorted sequence instead of repeated passes. On entry
// heapCount is the number of entries in heapInput, whose alphas must be positive because they are
// divisors; on return it is the number accepted into heapData, with the group limits in heapGroup.
bool HgSpxDualRow::chooseFinalWorkGroupHeap() {
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    const double* range = views.work_range->data();
    const double Td = views.dual_feasibility_tolerance;
    // Break points below 1e18, 1-based for the heap sort.
    std::vector<double> ratio(1);
    std::vector<int> position(1);
    for (int i = 0; i < heapCount; i++) {
        const auto& [j, alpha] = heapInput[static_cast<size_t>(i)];
        const double break_point = move[j] * dual[j] / alpha;
        if (break_point < 1e18) {
            ratio.push_back(break_point);
            position.push_back(i);
        }
    }
    const int num_sorted = static_cast<int>(ratio.size()) - 1;
    heapCount = 0;
    heapGroup.assign(1, 0);
    if (num_sorted == 0) {
        if (views.options) debugDualChuzcFailHeap(*views.options, 0, heapInput, views.numTot(), dual, dualStep, true);
        return false;
    }
    // The positions are permuted along with the ratios, so each sorted break point still leads to
    // its candidate.
    maxheapsort(ratio.data(), position.data(), num_sorted);
    heapData.resize(static_cast<size_t>(num_sorted));
    const double target = std::fabs(leavingDelta);
    double total = 1e-12;
    double selectTheta = dualStep;
    int group_start = 0;
    for (int k = 1; k <= num_sorted; k++) {
        const auto& [j, alpha] = heapInput[static_cast<size_t>(position[static_cast<size_t>(k)])];
        const double slack = move[j] * dual[j];
        // A candidate beyond the current theta closes the group. The total is tested only at this
        // boundary, so a group is never cut in the middle, and the new theta includes the
        // tolerance so that near ties join the new group.
        if (slack > selectTheta * alpha) {
            heapGroup.push_back(heapCount);
            if (total >= target) return true;
            group_start = heapCount;
            selectTheta = (slack + Td) / alpha;
        }
        heapData[static_cast<size_t>(heapCount)] = std::make_pair(j, alpha);
        total += alpha * range[j];
        heapCount++;
    }
    // Closes the last group when the candidates run out before the target is covered.
    if (heapCount > group_start) heapGroup.push_back(heapCount);
    return true;
}

// Searches from the last group backwards, because a later group allows a longer step, but falls
// back to an earlier one rather than accept a small pivot. A largest alpha of 5 sets the threshold
// at 0.5, and one of 40 caps it at 1. Equal alphas are decided by the smaller permutation value,
// so the choice does not depend on their order within the group. The alphas must be positive for
// the starting value of -1 to work.
void HgSpxDualRow::chooseFinalLargeAlpha(int& breakIndex, int& breakGroup, int count,
                                         const std::vector<Candidate>& candidates,
                                         const std::vector<int>& group_list) const {
    const Candidate* data = candidates.data();
    const int* groups = group_list.data();
    breakIndex = -1;
    breakGroup = -1;
    double largest = 0;
    for (int i = 0; i < count; i++) largest = std::max(largest, data[i].second);
    const double finalCompare = std::min(0.1 * largest, 1.0);
    const int* permutation = views.variable_permutation ? views.variable_permutation->data() : nullptr;
    for (int g = static_cast<int>(group_list.size()) - 2; g >= 0; g--) {
        double best = -1;
        int bestIndex = -1;
        for (int i = groups[g]; i < groups[g + 1]; i++) {
            const double alpha = data[i].second;
            if (alpha > best) {
                best = alpha;
                bestIndex = i;
            } else if (alpha == best && permutation &&
                       permutation[data[i].first] < permutation[data[bestIndex].first]) {
                bestIndex = i;
            }
        }
        if (bestIndex >= 0 && best > finalCompare) {
            breakIndex = bestIndex;
            breakGroup = g;
            return;
        }
    }
}

void HgSpxDualRow::updateFlip(HgVectorBase<double>* column) {
    column->clear();
    int8_t* move = views.nonbasic_move->data();
    double* value = views.work_value->data();
    const double* dual = views.work_dual->data();
    const double* lower = views.work_lower->data();
    const double* upper = views.work_upper->data();
    const double cost_scale = *views.cost_scale;
    const Candidate* data = workData.data();
    double change = 0;
    for (int i = 0; i < workCount; i++) {
        const int j = data[i].first;
        const double c = data[i].second;
        // Charges the value change at the current dual, while updateDual charges the dual change
        // at the current value. Together they match the change of value * dual: for a value going
        // from 0 to 4 and a dual from 3 to -1, unscaled, 12 - 16 = -4.
        change += dual[j] * c * cost_scale;
        move[j] = -move[j];
        // The move has just been negated, so 1 now means that the variable rests at its lower
        // bound and can rise.
        value[j] = move[j] == 1 ? lower[j] : upper[j];
        views.a_matrix->collectAj(*column, j, c);
    }
    *views.updated_dual_objective_value += change;
}

// Works from the packed entries rather than the candidates, since the dual of each variable in the
// row moves, whether or not it could have entered. The flag factor keeps basic variables out of
// the objective change.
void HgSpxDualRow::updateDual(double theta) {
    startClock(UpdateDualClock);
    double* dual = views.work_dual->data();
    const double* value = views.work_value->data();
    const int8_t* flag = views.nonbasic_flag->data();
    const double cost_scale = *views.cost_scale;
    const int* pack_index = packedIndex.data();
    const double* pack_value = packedValue.data();
    double change = 0;
    for (int i = 0; i < packedCount; i++) {
        const int j = pack_index[i];
        dual[j] -= pack_value[i] * theta;
        change -= pack_value[i] * theta * value[j] * flag[j] * cost_scale;
    }
    *views.updated_dual_objective_value += change;
    stopClock(UpdateDualClock);
}

void HgSpxDualRow::startClock(int clock) const {
    if (views.analysis) views.analysis->simplexTimerStart(clock);
}

void HgSpxDualRow::stopClock(int clock) const {
    if (views.analysis) views.analysis->simplexTimerStop(clock);
}

// Collects the nonbasic variables with no finite bound on either side. The set is ordered, so
// later loops visit them by ascending index.
void HgSpxDualRow::createFreelist() {
    freelist.clear();
    const int8_t* flag = views.nonbasic_flag->data();
    const double* lower = views.work_lower->data();
    const double* upper = views.work_upper->data();
    const int num_tot = views.numTot();
    for (int j = 0; j < num_tot; j++)
        if (flag[j] && -lower[j] >= kInf && upper[j] >= kInf) freelist.insert(j);
}

// Needs leavingDelta and must run before choosePossible. The temporary move matches the sign of
// the row entry, so alpha becomes its absolute value and a free variable can qualify whichever
// sign its entry has. Entries within the pivot tolerance leave the move as it was.
void HgSpxDualRow::createFreemove(const HgVectorBase<double>* row_ep) {
    if (freelist.empty()) return;
    const double Ta = pivotTolerance();
    const int sign = direction();
    int8_t* move = views.nonbasic_move->data();
    for (const int j : freelist) {
        const double dot = views.a_matrix->computeDot(row_ep->array, j);
        if (std::fabs(dot) > Ta) move[j] = dot * sign > 0 ? 1 : -1;
    }
}

// Takes back the temporary directions, which hold only for the row they were computed from.
void HgSpxDualRow::deleteFreemove() {
    int8_t* move = views.nonbasic_move->data();
    for (const int j : freelist) move[j] = 0;
}

void HgSpxDualRow::deleteFreelist(int variable) { freelist.erase(variable); }

// Sums squares over this instance's packed entries only, so with a sliced row the result is one
// share of the full weight. Basic variables and those with a zero reference entry add nothing.
void HgSpxDualRow::computeDevexWeight() {
    const int8_t* flag = views.nonbasic_flag->data();
    const int* reference = views.devex_index->data();
    const int* pack_index = packedIndex.data();
    const double* pack_value = packedValue.data();
    devexWeight = 0;
    for (int i = 0; i < packedCount; i++) {
        const int j = pack_index[i];
        if (!flag[j]) continue;
        const double p = reference[j] * pack_value[i];
        if (p != 0) devexWeight += p * p;
    }
}

}  // namespace linh

namespace linh {

int HgSpxDualRow::debugChooseColumnInfeasibilities() const {
    if (!views.options || views.options->debug_level < 1) return 0;
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    // Spreads the packed row over all variables so that each candidate's entry can be looked up by
    // index; variables that were not packed read as 0.
    std::vector<double> row_value(static_cast<size_t>(views.numTot()), 0);
    for (int i = 0; i < packedCount; i++)
        row_value[static_cast<size_t>(packedIndex[static_cast<size_t>(i)])] = packedValue[static_cast<size_t>(i)];
    int num_infeasibilities = 0;
    for (int i = 0; i < workCount; i++) {
        const int j = workData[static_cast<size_t>(i)].first;
        const double v = row_value[static_cast<size_t>(j)];
        const double delta = dualStep * v;
        const double new_dual = dual[j] - delta;
        const double infeasibility = -move[j] * new_dual;
        if (infeasibility < -views.dual_feasibility_tolerance) {
            printf(
                "%3d: iCol = %4d; dual = %11.4g; value = %11.4g; move = %2d; delta = %11.4g; new_dual = %11.4g; "
                "infeasibility = %11.4g: %d\n",
                i, j, dual[j], v, move[j], std::fabs(delta), new_dual, infeasibility, 1);
            num_infeasibilities++;
        }
    }
    return num_infeasibilities;
}

int HgSpxDualRow::debugFindInWorkData(int variable, int count, const std::vector<Candidate>& data) {
    for (int i = 0; i < count; i++)
        if (data[static_cast<size_t>(i)].first == variable) return i;
    return -1;
}

// A negative position prints the column headings instead of a row. The data must still hold
// pivots, not the bound changes that chooseFinal writes for the flips.
void HgSpxDualRow::debugReportBfrtVar(int position, const std::vector<Candidate>& data) const {
    if (position < 0) {
        printf("Ix iCol Mv       Lower      Primal       Upper       Value        Dual       Ratio      NwDual Ifs\n");
        return;
    }
    const auto& [j, alpha] = data[static_cast<size_t>(position)];
    const int move = views.nonbasic_move->data()[j];
    const double dual = views.work_dual->data()[j];
    // Combines the row direction with the move, so s * alpha is the original row entry and
    // new_dual is what updateDual would produce with dualStep.
    const double s = leavingDelta < 0 ? -move : move;
    const double new_dual = dual - s * dualStep * alpha;
    const bool infeasible = -views.dual_feasibility_tolerance > move * new_dual;
    printf("%2d %4d %2d %11.4g %11.4g %11.4g %11.4g %11.4g %11.4g %11.4g %3d\n", position, j, move,
           views.work_lower->data()[j], views.work_value->data()[j], views.work_upper->data()[j], alpha, dual,
           std::fabs(dual / alpha), new_dual, static_cast<int>(infeasible));
}

}  // namespace linh
