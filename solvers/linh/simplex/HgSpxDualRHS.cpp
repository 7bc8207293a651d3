/*
 * Keeps, for each row, how far its basic value lies outside its bounds, and picks the row or rows
 * with the largest merit, which is infeasibility divided by dual edge weight. After setup the
 * infeasibility array is filled first, then the candidate list is built from it, and the choosers
 * scan that list. updatePrimal refreshes the array as values move, and updateInfeasList must
 * follow to bring in rows that have become candidates. The sign of workCount links the methods:
 * positive is the list length, zero means no candidates, negative means there is no list and rows
 * are scanned directly.
 */
#include "solvers/linh/simplex/HgSpxDualRHS.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgRandom.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {
// Infeasibilities at or below this are not candidates.
constexpr double kHgCandidateInfeasibility = 1e-50;
// A basic value of this magnitude or more makes updatePrimal return false.
constexpr double kHgExcessivePrimal = 1e25;

// The amount by which a value lies outside its bounds (beyond the
// tolerance), squared when the rows keep squared infeasibilities.
// Both excesses are formed and one is selected, free of branches: which
// side a row violates, if any, is unpredictable.
inline double primalInfeasibility(double value, double lower, double upper, double tolerance, bool squared) {
    const double below = lower - value;
    const double above = value - upper;
    // The tolerance only decides whether a row counts; the excess itself is measured from the
    // bound. With bounds 0 and 3 and tolerance 1e-7, a value of 5 gives 2, or 4 when squared, and
    // an infinite bound is not selected.
    double infeas = hgSelect(value > upper + tolerance, above, 0.0);
    infeas = hgSelect(value < lower - tolerance, below, infeas);
    return squared ? infeas * infeas : infeas;
}
}  // namespace

void HgSpxDualRHS::setup(const HgSpxDualViews& views_) {
    views = views_;
    const size_t m = static_cast<size_t>(views.num_row);
    // One mark per row, set while the row is in workIndex. The marks keep the list free of
    // duplicates, so m entries are enough.
    workMark.assign(m, 0);
    workIndex.assign(m, 0);
    workInfeasibility.assign(m, 0);
    workCount = 0;
    workCutoff = 0;
}

// The squared flag is read through its pointer on each call, so a change affects new results while
// entries already stored keep their old form until recomputed.
double HgSpxDualRHS::infeasibility(int row) const {
    return primalInfeasibility(views.base_value->data()[row], views.base_lower->data()[row],
                               views.base_upper->data()[row], views.primal_feasibility_tolerance,
                               *views.store_squared_primal_infeasibility);
}

void HgSpxDualRHS::createArrayOfPrimalInfeasibilities() {
    double* infeas = workInfeasibility.data();
    for (int i = 0; i < views.num_row; i++) infeas[i] = infeasibility(i);
}

// Rebuilds the list from workInfeasibility, which must be current. A cut-off is applied only when
// the column density is low and the infeasible rows are many; a list that is still long afterwards
// is replaced by a scan of the rows.
void HgSpxDualRHS::createInfeasList(double column_density) {
    const int m = views.num_row;
    const double* weight = views.dual_edge_weight->data();
    const double* infeas = workInfeasibility.data();
    char* mark = workMark.data();
    int* list = workIndex.data();

    std::fill(workMark.begin(), workMark.end(), 0);
    workCount = 0;
    workCutoff = 0;
    for (int i = 0; i < m; i++) {
        if (infeas[i] != 0) {
            mark[i] = 1;
            list[workCount++] = i;
        }
    }

    if (column_density < 0.05 && workCount > std::max(500.0, 0.01 * m)) {
        // Always below workCount here, so the selection position is valid: 501 rows give 500, and
        // 600000 rows give 600.
        const int icutoff = static_cast<int>(std::max(500.0, 0.001 * workCount));
        // Negated merits in the scratch array, so that an ascending
        // selection puts the largest merits first.
        double* scratch = views.scattered_dual_edge_weight->data();
        // The scratch array is overwritten, so the scattered weights must hold nothing still
        // needed when the list is rebuilt.
        double max_merit = 0;
        for (int k = 0; k < workCount; k++) {
            const int i = list[k];
            const double merit = infeas[i] / weight[i];
            max_merit = std::max(max_merit, merit);
            scratch[k] = -merit;
        }
        std::nth_element(scratch, scratch + icutoff, scratch + workCount);
        const double cut_merit = -scratch[icutoff];
        // The first term keeps the cut-off below the best merit. If the merits were all equal to
        // 8, the second alone would give 8.00008 and reject every row.
        workCutoff = std::min(0.99999 * max_merit, 1.00001 * cut_merit);

        std::fill(workMark.begin(), workMark.end(), 0);
        workCount = 0;
        for (int i = 0; i < m; i++) {
            if (infeas[i] >= weight[i] * workCutoff) {
                list[workCount++] = i;
                mark[i] = 1;
            }
        }
        // Too many ties at the cut-off: keep the first icutoff rows and,
        // of the rest, only those strictly above the cut merit.
        if (workCount > icutoff * 1.5) {
            const int full = workCount;
            workCount = icutoff;
            for (int k = icutoff; k < full; k++) {
                const int i = list[k];
                if (infeas[i] > weight[i] * cut_merit)
                    list[workCount++] = i;
                else
                    mark[i] = 0;
            }
        }
    }

    // Going through an index list pays only while it is short. With 1000 rows, 201 candidates
    // switch to the direct scan, stored as -1000, and the cut-off goes to zero because no row is
    // left out any more.
    if (workCount > 0.2 * m) {
        workCount = -m;
        workCutoff = 0;
    }
}

// A random start stops ties from favouring low positions, since the choosers keep the first of
// equal merits they meet. With fewer than two candidates no random number is drawn.
int HgSpxDualRHS::scanStart(int num_candidates) const {
    return num_candidates < 2 ? 0 : static_cast<int>(views.random->integer(static_cast<unsigned>(num_candidates)));
}

void HgSpxDualRHS::chooseNormal(int* chosen_row) {
    if (workCount == 0) {
        *chosen_row = -1;
        return;
    }
    // The clock may already run (a rebuilt list chooses again).
    HgSimplexAnalysis* analysis = views.analysis;
    const bool time_it = analysis && !analysis->simplexTimerRunning(ChuzrDualClock);
    if (time_it) analysis->simplexTimerStart(ChuzrDualClock);
    chooseFromList(chosen_row);
    if (time_it) analysis->simplexTimerStop(ChuzrDualClock);
}

// Separate from chooseNormal so that the repeat after a rebuild does not touch the clock again.
void HgSpxDualRHS::chooseFromList(int* chosen_row) {
    if (workCount == 0) {
        *chosen_row = -1;
        return;
    }
    const double* weight = views.dual_edge_weight->data();
    const double* infeas = workInfeasibility.data();
    const int* list = workIndex.data();
    const bool dense = workCount < 0;
    const int num_candidates = dense ? -workCount : workCount;
    const int start = scanStart(num_candidates);

    double best_merit = 0;
    int best_row = -1;
    // Two passes cover the candidates once, wrapping round: with 10 candidates and start 7,
    // positions 7 to 9 come first, then 0 to 6.
    for (int pass = 0; pass < 2; pass++) {
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? num_candidates : start;
        for (int k = from; k < to; k++) {
            const int i = dense ? k : list[k];
            // Both tests in one branch, which is seldom taken: whether a
            // row is infeasible at all is unpredictable.
            const double v = infeas[i];
            // Comparing v with best_merit times the weight leaves the division to rows that
            // improve on the best.
            if ((v > kHgCandidateInfeasibility) & (v > best_merit * weight[i])) {
                best_merit = v / weight[i];
                best_row = i;
            }
        }
    }

    // A decayed list (or one with no candidate left under a cut-off) is
    // rebuilt and the choice made again from the new list.
    if (!dense && workCutoff > 0 && (best_row == -1 || best_merit <= 0.99 * workCutoff)) {
        createInfeasList(0.0);
        chooseFromList(chosen_row);
        return;
    }
    *chosen_row = best_row;
}

// Returns up to limit rows, best first, with unused entries set to -1. It reads the list as it
// stands and does not rebuild one that has decayed under a cut-off.
void HgSpxDualRHS::chooseMultiGlobal(int* rows, int* count, int limit) {
    *count = 0;
    if (limit <= 0) return;
    std::fill(rows, rows + limit, -1);
    if (workCount == 0) return;
    if (views.analysis) views.analysis->simplexTimerStart(ChuzrDualClock);
    const double* weight = views.dual_edge_weight->data();
    const double* infeas = workInfeasibility.data();
    const int* list = workIndex.data();
    const bool dense = workCount < 0;
    const int num_candidates = dense ? -workCount : workCount;
    const int start = scanStart(num_candidates);
    const size_t keep = static_cast<size_t>(limit);

    // (-merit, row): ascending order is best merit first, ties by row.
    std::vector<std::pair<double, int>> set;
    set.reserve(2 * keep);
    double cutoff_merit = 0;
    for (int pass = 0; pass < 2; pass++) {
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? num_candidates : start;
        for (int k = from; k < to; k++) {
            const int i = dense ? k : list[k];
            if (infeas[i] > kHgCandidateInfeasibility && infeas[i] > cutoff_merit * weight[i]) {
                set.emplace_back(-infeas[i] / weight[i], i);
                // Sorting only when the buffer is full keeps the cost per candidate low. With
                // limit 4, the eighth entry triggers a sort, the best four stay, and the fourth
                // merit becomes the bar that later rows must exceed.
                if (set.size() == 2 * keep) {
                    std::sort(set.begin(), set.end());
                    set.resize(keep);
                    cutoff_merit = -set.back().first;
                }
            }
        }
    }
    std::sort(set.begin(), set.end());
    if (set.size() > keep) set.resize(keep);
    *count = static_cast<int>(set.size());
    for (int k = 0; k < *count; k++) rows[k] = set[static_cast<size_t>(k)].second;
    if (views.analysis) views.analysis->simplexTimerStop(ChuzrDualClock);
}

// Subtracts theta times the column from the basic values and recomputes the infeasibility of the
// rows visited. The result is false if any updated value is excessive, but the update is completed
// even then.
bool HgSpxDualRHS::updatePrimal(const HgVectorBase<double>* column, double theta) {
    if (views.analysis) views.analysis->simplexTimerStart(UpdatePrimalClock);
    const int m = views.num_row;
    // A negative count means the indices are not usable; above 40% of the rows a straight pass
    // over the array is used instead.
    const bool sparse = column->count >= 0 && column->count <= 0.4 * m;
    const int to = sparse ? column->count : m;
    const int* index = column->index.data();
    const double* array = column->array.data();
    double* value = views.base_value->data();
    const double* lower = views.base_lower->data();
    const double* upper = views.base_upper->data();
    const double tolerance = views.primal_feasibility_tolerance;
    const bool squared = *views.store_squared_primal_infeasibility;
    double* infeas = workInfeasibility.data();
    int num_excessive = 0;
    for (int k = 0; k < to; k++) {
        const int i = sparse ? index[k] : k;
        const double updated = value[i] - theta * array[i];
        value[i] = updated;
        infeas[i] = primalInfeasibility(updated, lower[i], upper[i], tolerance, squared);
        num_excessive += std::fabs(updated) >= kHgExcessivePrimal;
    }
    if (views.analysis) views.analysis->simplexTimerStop(UpdatePrimalClock);
    return num_excessive == 0;
}

// The value must be stored first, because infeasibility reads it back. The candidate list is left
// unchanged.
void HgSpxDualRHS::updatePivots(int row, double value) {
    views.base_value->data()[row] = value;
    workInfeasibility.data()[row] = infeasibility(row);
}

// Expects the column just given to updatePrimal. Rows are only added: one that has become feasible
// stays listed with infeasibility zero, and the choosers pass over it.
void HgSpxDualRHS::updateInfeasList(const HgVectorBase<double>* column) {
    if (workCount < 0) return;
    if (views.analysis) views.analysis->simplexTimerStart(UpdatePrimalClock);
    const double* weight = views.dual_edge_weight->data();
    const double* infeas = workInfeasibility.data();
    char* mark = workMark.data();
    int* list = workIndex.data();
    const int* index = column->index.data();
    const bool sparse = column->count >= 0;
    const int to = sparse ? column->count : views.num_row;
    for (int k = 0; k < to; k++) {
        const int i = sparse ? index[k] : k;
        if (mark[i]) continue;
        // Without a cut-off any infeasible row qualifies; with one, the merit must exceed it,
        // tested without division.
        const bool add = workCutoff <= 0 ? infeas[i] != 0 : infeas[i] > weight[i] * workCutoff;
        if (add) {
            list[workCount++] = i;
            mark[i] = 1;
        }
    }
    if (views.analysis) views.analysis->simplexTimerStop(UpdatePrimalClock);
}

// Prints the stored infeasibility count and maximum beside the kernel's freshly computed ones, as
// a consistency check; it changes nothing in the list or the array.
void HgSpxDualRHS::assessOptimality() {
    if (!kernel) return;
    int num_infeasibilities = 0;
    double max_infeasibility = 0;
    for (const double infeasibility : workInfeasibility) {
        if (infeasibility <= kHgCandidateInfeasibility) continue;
        num_infeasibilities++;
        max_infeasibility = std::max(max_infeasibility, infeasibility);
    }
    kernel->computeSimplexPrimalInfeasible();
    const HgSimplexInfo& info = kernel->info_;
    // The root puts the stored maximum on the same scale as the kernel's figure: a stored 4 is
    // reported as 2.
    if (*views.store_squared_primal_infeasibility) max_infeasibility = std::sqrt(max_infeasibility);
    printf("assessOptimality: %d rows infeasible (largest %g); the kernel counts %d (largest %g)%s\n",
           num_infeasibilities, max_infeasibility, info.num_primal_infeasibilities, info.max_primal_infeasibility,
           num_infeasibilities == info.num_primal_infeasibilities ? "" : ": they differ");
}

}  // namespace linh
