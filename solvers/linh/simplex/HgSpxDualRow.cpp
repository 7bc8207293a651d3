#include "solvers/linh/simplex/HgSpxDualRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "solvers/linh/la/HgSparseMatrix.h"

namespace linh {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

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
    workCount = 0;
    for (int i = 0; i < packedCount; i++) {
        const int j = pack_index[i];
        const double alpha = pack_value[i] * sign * move[j];
        if (alpha > Ta) {
            data[workCount++] = std::make_pair(j, alpha);
            const double relax = move[j] * dual[j] + Td;
            if (dualStep * alpha > relax) dualStep = relax / alpha;
        }
    }
}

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

    // Coarse reduction: admit break points within ten times the relaxed
    // bound, growing tenfold per pass, until the admitted ranges cover the
    // leaving infeasibility. Admitted entries are swapped to the front.
    const int full = workCount;
    workCount = 0;
    double total = 0;
    const double target = std::fabs(leavingDelta);
    double selectTheta = 10 * dualStep + 1e-7;
    while (full > 0) {
        for (int i = workCount; i < full; i++) {
            const int j = data[i].first;
            const double alpha = data[i].second;
            if (selectTheta * alpha >= move[j] * dual[j]) {
                std::swap(data[i], data[workCount++]);
                total += alpha * range[j];
            }
        }
        if (total >= target || workCount == full) break;
        selectTheta *= 10;
    }
    num_quad_chuzc++;
    sum_quad_chuzc_size += workCount;
    max_quad_chuzc_size = std::max(max_quad_chuzc_size, workCount);

    if (!chooseFinalWorkGroupQuad()) return -1;

    int breakIndex = -1;
    int breakGroup = -1;
    chooseFinalLargeAlpha(breakIndex, breakGroup, workCount, workData, workGroup);
    if (breakIndex < 0) return -1;

    const int q = data[breakIndex].first;
    enteringVariable = q;
    enteringAlpha = direction() * data[breakIndex].second * move[q];
    dualStep = move[q] * dual[q] > 0 ? dual[q] / enteringAlpha : 0;

    // The groups passed before the break group flip to their other bound.
    const int num_flip = workGroup.data()[breakGroup];
    for (int i = 0; i < num_flip; i++) {
        const int j = data[i].first;
        data[i] = std::make_pair(j, move[j] * range[j]);
    }
    workCount = dualStep == 0 ? 0 : num_flip;
    std::sort(data, data + workCount);
    return 0;
}

bool HgSpxDualRow::chooseFinalWorkGroupQuad() {
    const int8_t* move = views.nonbasic_move->data();
    const double* dual = views.work_dual->data();
    const double* range = views.work_range->data();
    const double Td = views.dual_feasibility_tolerance;
    Candidate* data = workData.data();
    const int full = workCount;
    workCount = 0;
    double selectTheta = dualStep;
    const double target = std::fabs(leavingDelta);
    double total = 1e-12;
    double previousRemain = 1e100;
    int previousCount = 0;
    workGroup.clear();
    workGroup.push_back(0);
    while (selectTheta < 1e18) {
        double remainTheta = 1e100;
        for (int i = workCount; i < full; i++) {
            const int j = data[i].first;
            const double alpha = data[i].second;
            const double slack = move[j] * dual[j];
            if (selectTheta * alpha >= slack) {
                std::swap(data[i], data[workCount++]);
                total += alpha * range[j];
            } else if (remainTheta * alpha > slack + Td) {
                remainTheta = (slack + Td) / alpha;
            }
        }
        workGroup.push_back(workCount);
        // No progress: the same admitted set and the same next break point.
        if (workCount == previousCount && selectTheta == remainTheta && previousRemain == remainTheta) return false;
        if (total >= target) break;
        selectTheta = remainTheta;
        previousRemain = remainTheta;
        previousCount = workCount;
        if (workCount == full) break;
    }
    return workGroup.size() > 1;
}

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
        change += dual[j] * c * cost_scale;
        move[j] = -move[j];
        value[j] = move[j] == 1 ? lower[j] : upper[j];
        views.a_matrix->collectAj(*column, j, c);
    }
    *views.updated_dual_objective_value += change;
}

void HgSpxDualRow::updateDual(double theta) {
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
}

void HgSpxDualRow::createFreelist() {
    freelist.clear();
    const int8_t* flag = views.nonbasic_flag->data();
    const double* lower = views.work_lower->data();
    const double* upper = views.work_upper->data();
    const int num_tot = views.numTot();
    for (int j = 0; j < num_tot; j++)
        if (flag[j] && -lower[j] >= kInf && upper[j] >= kInf) freelist.insert(j);
}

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

void HgSpxDualRow::deleteFreemove() {
    int8_t* move = views.nonbasic_move->data();
    for (const int j : freelist) move[j] = 0;
}

void HgSpxDualRow::deleteFreelist(int variable) { freelist.erase(variable); }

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
