#pragma once
// HgSpxDualRHS: the primal infeasibilities of the basic variables and the
// dual simplex's leaving-row choice (CHUZR): the row of largest
// infeasibility relative to its edge weight. On large sparse LPs it keeps a
// short list of the rows whose merit is above a cut-off, rebuilt when the
// list decays; with too many infeasible rows it scans every row instead.

#include <vector>

#include "solvers/linh/simplex/HgSpxDualViews.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgSpxDualRHS {
public:
    HgSpxDualRHS() = default;

    void setup(const HgSpxDualViews& views);
    void createArrayOfPrimalInfeasibilities();
    // Rebuilds the list; a cut-off list only while FTRANs stay sparse.
    void createInfeasList(double column_density);
    // The leaving row, or -1 when no row is a candidate.
    void chooseNormal(int* chosen_row);
    // Up to limit rows of largest merit, best first; the rest of rows -1.
    void chooseMultiGlobal(int* rows, int* count, int limit);
    void chooseMultiHyperGraphAuto(int* rows, int* count, int limit) { chooseMultiGlobal(rows, count, limit); }
    // Basic values -= theta * column; false when one became excessive.
    bool updatePrimal(const HgVectorBase<double>* column, double theta);
    void updatePivots(int row, double value);
    void updateInfeasList(const HgVectorBase<double>* column);

    HgSpxDualViews views;
    // Merit threshold of the list; 0 when the list holds every infeasible row.
    double workCutoff = 0;
    // Rows in the list; -num_row in dense mode (every row is scanned).
    int workCount = 0;
    std::vector<char> workMark;
    std::vector<int> workIndex;
    std::vector<double> workInfeasibility;

private:
    double infeasibility(int row) const;
    // Scan positions of a choice: a random start and a wrap-around.
    int scanStart(int num_candidates) const;
};

}  // namespace linh
