#pragma once
// HgSpxDualRow: the pivotal row of one dual simplex iteration and the choice
// of the entering column from it (CHUZC). The row's nonzeros are packed,
// nonbasic variables whose duals the step can drive to zero become
// candidates, and the bound-flipping ratio test passes over groups of break
// points until flipping the boxed variables of the passed groups would use
// up the leaving variable's infeasibility; the entering variable is a large
// pivot of the last group, and the variables of the earlier groups flip.
//
// Usage per iteration: clear, set leavingDelta, chooseMakepack (once per
// priced part of the row), choosePossible, chooseFinal; when the caller
// accepts the choice, updateFlip and updateDual.

#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/simplex/HgSpxDualViews.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgSpxDualRow {
public:
    using Candidate = std::pair<int, double>;

    HgSpxDualRow() = default;

    // Sizes the pack and candidate arrays for `size` variables and binds the
    // views (a slice instance: no tie-break permutation is used).
    void setupSlice(const HgSpxDualViews& views, int size);
    // The whole-row instance: all variables, with the tie-break permutation.
    void setup(const HgSpxDualViews& views);
    void clear() {
        packedCount = 0;
        workCount = 0;
    }

    // Appends the row's listed entries, their variables shifted by offset.
    void chooseMakepack(const HgVectorBase<double>* row, int offset);
    // Keeps the packed variables whose dual the step moves towards zero
    // and sets dualStep to the smallest relaxed break point.
    void choosePossible();
    // Appends another instance's candidates (sliced pricing).
    void chooseJoinpack(const HgSpxDualRow* other);
    // 0 with enteringVariable, enteringAlpha, dualStep and the flips in
    // workData; -1 when the break point groups could not be built.
    int chooseFinal();
    bool chooseFinalWorkGroupQuad();
    // The large-pivot step: the last group whose largest alpha exceeds
    // min(0.1 * largest alpha, 1), and its entry; both -1 when none.
    void chooseFinalLargeAlpha(int& breakIndex, int& breakGroup, int count, const std::vector<Candidate>& candidates,
                               const std::vector<int>& group_list) const;

    // Flips the chosen bounds and collects the flipped columns (scaled by
    // each value change) into column.
    void updateFlip(HgVectorBase<double>* column);
    // Moves the packed variables' duals by the dual step theta.
    void updateDual(double theta);

    void createFreelist();
    // Gives each free variable a temporary move from its row_ep product.
    void createFreemove(const HgVectorBase<double>* row_ep);
    void deleteFreemove();
    void deleteFreelist(int variable);

    void computeDevexWeight();

    int sliceSize = -1;
    HgSpxDualViews views;
    std::set<int> freelist;

    int packedCount = 0;
    std::vector<int> packedIndex;
    std::vector<double> packedValue;
    double devexWeight = 0;

    // Infeasibility of the leaving variable: negative below its lower
    // bound, positive above its upper bound; its sign is the row's direction.
    double leavingDelta = 0;
    double enteringAlpha = 0;
    double dualStep = 0;
    int enteringVariable = -1;

    int workCount = 0;
    std::vector<Candidate> workData;
    std::vector<int> workGroup;

    // Statistics of the coarse reduction of the candidates.
    int num_quad_chuzc = 0;
    double sum_quad_chuzc_size = 0;
    int max_quad_chuzc_size = 0;

private:
    int direction() const { return leavingDelta < 0 ? -1 : 1; }
    double pivotTolerance() const { return dualPivotTolerance(*views.update_count); }
};

}  // namespace linh
